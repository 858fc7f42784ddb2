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


class LineSources(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.src = Path(self.tmp.name) / "src"

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, rel, text):
        path = self.src / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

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


if __name__ == "__main__":
    unittest.main()
