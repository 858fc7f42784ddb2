#!/usr/bin/env python3
"""Tests of check_line_sources.py on small hand-written source trees.

Run: /usr/bin/python3 tests/docs/check_line_sources_test.py
"""

import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import check_line_sources  # noqa: E402

# A reader that reads its lines by hand: three calls the check must find (lines 4, 6 and 8),
# and the same names where they are no calls.
READER = r'''// A comment may say std::getline(in, line) or line_taken_whole(...).
/* So may a block: open_text_input(in, f, "x") */
void read(const std::string& file) {
  std::ifstream in = text_input(file, "wind-curve");
  std::string line, text = "std::getline(in, line)";
  while (std::getline(in, line)) {
    char q = '\'';
    line_taken_whole(line, 2, "Record", 1, file);
  }
  int big = 1'000'000;
  cursor.line_taken_whole_count(3);
  my_getline(in, line);
}
'''


class SourceTree(unittest.TestCase):
    """A source tree of planted files in a temporary folder."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.src = Path(self.tmp.name) / "src"

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, rel, text):
        path = self.src / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


class LineSources(SourceTree):

    def test_a_reader_that_reads_lines_itself_is_found(self):
        self.write("wind/wind_curves.cpp", READER)
        self.assertEqual(check_line_sources.findings(self.src), [
            ("wind/wind_curves.cpp", 4, "text_input"),
            ("wind/wind_curves.cpp", 6, "std::getline"),
            ("wind/wind_curves.cpp", 8, "line_taken_whole"),
        ])
        self.assertEqual(check_line_sources.main(["--src", str(self.src)]), 1)

    def test_the_line_source_and_the_named_exceptions_pass(self):
        self.write("util/record_read.cpp", READER)
        self.write("util/card_file.cpp", READER)
        self.write("base/console.cpp", "void f() { std::getline(std::cin, line); }\n")
        self.assertEqual(check_line_sources.findings(self.src), [])
        self.assertEqual(check_line_sources.main(["--src", str(self.src)]), 0)

    def test_an_exception_holds_for_its_call_alone(self):
        # The console may read a line, but not open a text input of the run.
        self.write("base/console.cpp", "void f() { auto in = text_input(name, \"cards\"); }\n")
        self.assertEqual(check_line_sources.findings(self.src),
                         [("base/console.cpp", 1, "text_input")])


# A reader that ends its lines itself: five end checks the check must find outside util (lines
# 4 to 8), and the same names where they are no calls of one (a comment, a text, a longer name,
# a name alone).
ENDS = r'''// cursor.taken_whole("Card A") ends a card line in util alone.
void read(LineCursor& cur, LineCursor* p, int status) {
  const char* text = "cur.read_whole(status, 2, x)";
  cur.taken_whole("Record 1", "A line holds one value");
  p->read_whole(status, 2, "The header");
  detail::LineEnd::last_value_whole(cur, "Record 1");
  cur.left_over_stop ("A station record");
  comma_line_stop(cur, "A record");
  line_taken_whole(line, 2, "Record", 1, file);
  record_left_over_stop(file, 3, "a pair", "7");
  bool whole = read_whole_file(file, bytes);
  auto taken_whole = 3;
}
'''


class LineEnds(SourceTree):

    def test_an_end_check_called_outside_util_is_found(self):
        self.write("wind/met_lib.cpp", ENDS)
        self.assertEqual(check_line_sources.findings(self.src), [
            ("wind/met_lib.cpp", 4, "taken_whole"),
            ("wind/met_lib.cpp", 5, "read_whole"),
            ("wind/met_lib.cpp", 6, "last_value_whole"),
            ("wind/met_lib.cpp", 7, "left_over_stop"),
            ("wind/met_lib.cpp", 8, "comma_line_stop"),
            ("wind/met_lib.cpp", 9, "line_taken_whole"),
        ])
        self.assertEqual(check_line_sources.main(["--src", str(self.src)]), 1)

    def test_the_line_sources_of_util_end_lines(self):
        # The card file's line readers and the record reader, and a cursor that only holds a
        # line's items outside util.
        for rel in ("util/card_lib.cpp", "util/card_list.cpp", "util/record_read.cpp",
                    "util/list_read.h"):
            self.write(rel, ENDS.replace("line_taken_whole", "list_items"))
        self.write("structures/struct_cards.cpp",
                   "void f() { LineCursor cur(line, 3, file); cur.seek(1); }\n")
        self.assertEqual(check_line_sources.findings(self.src), [])

    def test_a_read_whole_of_its_own_is_let_be_in_its_file_alone(self):
        own = "int read_whole(hid_t loc, const char* name) { return read_whole(loc, name); }\n"
        self.write("plov/source/plov_private_access.cpp", own)
        self.write("output/restart_group.cpp", "bool ok = g.read_whole(list, values);\n")
        self.write("output/obs_series.cpp", "bool ok = g.read_whole(list, values);\n")
        self.assertEqual(check_line_sources.findings(self.src),
                         [("output/obs_series.cpp", 1, "read_whole")])

if __name__ == "__main__":
    unittest.main()
