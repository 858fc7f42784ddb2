#!/usr/bin/env python3
"""Tests of check_messages.py on small hand-written sources and docs.

Run: /usr/bin/python3 tests/docs/check_messages_test.py
"""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import check_messages  # noqa: E402

SOURCE = r'''// "ERROR: A message in a comment is not printed"
/* "WARNING: Nor is one in a block comment" */
int big = 1'000'000;
char quote = '"';
char apostrophe = '\'';
void f(const std::string& name, float a) {
  fatal_stop({fmt::format("ERROR: Invalid relaxation factor {:g} for card {}", a, name),
              "  Press any key"});
  warn({"WARNING: Joined over "  // the compiler joins these two
        "two \"lines\"   with   blanks"});
  fatal_stop({"ERROR: " + name + " does not exist"});
  fatal_stop({fmt::format("ERROR: Day {} is outside the year", 3)});
  std::string raw = R"(ERROR: A raw string literal)";
  std::string pct = std::string("WARNING: Printf style %5.2f cut here");
  std::string tab = "WARNING:\tNot the prefix: a tab follows the colon";
}
'''


def run_check(src_dir, doc_text):
    with tempfile.NamedTemporaryFile("w", suffix=".md", delete=False) as doc:
        doc.write(doc_text)
    result = subprocess.run(
        [sys.executable, str(HERE / "check_messages.py"), "--src", str(src_dir), "--doc", doc.name],
        capture_output=True, text=True)
    Path(doc.name).unlink()
    return result


class MessageTexts(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.src = Path(self.tmp.name) / "src"
        (self.src / "part").mkdir(parents=True)
        (self.src / "part" / "code.cpp").write_text(SOURCE)

    def tearDown(self):
        self.tmp.cleanup()

    def test_texts_found(self):
        found = [(p.name, line, text) for p, line, text in check_messages.messages(self.src)]
        self.assertEqual(found, [
            ("code.cpp", 7, "Invalid relaxation factor"),
            ("code.cpp", 9, 'Joined over two "lines" with blanks'),
            ("code.cpp", 13, "A raw string literal"),
            ("code.cpp", 14, "Printf style"),
        ])

    def test_complete_doc_passes(self):
        doc = ("- `ERROR: Invalid relaxation factor <value> for card <card>` — ...\n"
               "- `WARNING: Joined over two \"lines\" with blanks`\n"
               "- `ERROR: A raw   string\nliteral`\n"
               "- `WARNING: Printf style <value> cut here`\n")
        result = run_check(self.src, doc)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")

    def test_missing_entry_fails_and_names_it(self):
        doc = ("- `ERROR: Invalid relaxation factor <value> for card <card>`\n"
               "- `ERROR: A raw string literal`\n"
               "- `WARNING: Printf style <value>`\n")
        result = run_check(self.src, doc)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(),
                         [f"{self.src / 'part' / 'code.cpp'}:9: "
                          'Joined over two "lines" with blanks'])

    def test_fixed_text(self):
        self.assertEqual(check_messages.fixed_text("ERROR: a {} b"), "ERROR: a ")
        self.assertEqual(check_messages.fixed_text("ERROR: a {{b}} {0:>8.3f}"), "ERROR: a {{b}} ")
        self.assertEqual(check_messages.fixed_text("ERROR: 100%% of %d"), "ERROR: 100%% of ")
        self.assertEqual(check_messages.fixed_text("ERROR: no value here"), "ERROR: no value here")


if __name__ == "__main__":
    unittest.main()
