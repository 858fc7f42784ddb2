#!/usr/bin/env python3
"""Check that every text input of the program is read through the one line source.

The item rules of a line (a lone slash, an empty item, a units word or a value left over, a
decimal comma) are kept where a line is read and split: the record reader (util/record_read)
for the text inputs, the card file (util/card_file) for card lines, both on the splitter of
util/list_read. A reader that opened a text file itself and read its lines with std::getline,
or called the checks one by one, could leave a rule out; this check finds such a reader.

The end checks of a line (LineCursor's taken_whole, read_whole, left_over_stop,
last_value_whole and comma_line_stop) belong to the line sources of util alone, which end every
line they give a reader: a reader elsewhere that ended its lines itself could end one without
them. A call of one of them outside util is found whatever it is called on (a cursor, a
pointer, the entry detail::LineEnd).

Finds, in every .cpp and .h under SRC, the calls below outside the files allowed for each, and
prints "<file>:<line>: <call> outside the line source (<why the call is kept there>)". Comments
and string literals are not looked at. Exit status 1 when a call is found, 0 otherwise.

Usage: check_line_sources.py --src DIR
"""

import argparse
import re
import sys
from pathlib import Path

# The files of the line source, which may read and check lines themselves.
LINE_SOURCE = {
    "util/list_read.cpp": "the splitter and the item rules",
    "util/list_read.h": "the splitter and the item rules",
    "util/record_read.cpp": "the record reader, the line source of every text input",
    "util/record_read.h": "the record reader, the line source of every text input",
    "util/card_file.cpp": "the card file, the line source of every card line",
    "base/text_input.cpp": "the opening of a text input",
    "base/text_input.h": "the opening of a text input",
}

# Calls that read or check a line by hand, and the files besides the line source that may make
# them, each with its reason.
CALLS = {
    "std::getline": {
        "base/console.cpp": "the console's answers and text split in memory, no input file",
        "output/ascii_dsets.cpp": "reads back the run's own output file to continue it",
        "output/obs_series.cpp": "reads back the run's own output file to continue it",
    },
    "text_input": {},
    "open_text_input": {},
    "line_items_check": {},
    "item_rules_check": {},
    "item_rule_breach": {
        "grid/grid_make.cpp": "the grid tool says a row's fault and exits, without the run's stop",
    },
    "value_after": {},
    "items_before": {},
    "line_taken_whole": {
        "output/obs_cells_read.cpp": "lines of a card block, which come from the card file",
    },
}

CALL = re.compile(r"(?<![\w:.>])(" + "|".join(re.escape(c) for c in CALLS) + r")\s*\(")

# The end checks of a line, and the files outside util that may call a function of the same name
# that is none of them, each with its reason.
END_CHECKS = {
    "taken_whole": {},
    "read_whole": {
        "plov/source/plov_private_access.cpp": "its own read of an HDF5 dataset whole, no line",
        "output/restart_group.cpp": "its own read of a restart group's arrays whole, no line",
    },
    "left_over_stop": {},
    "last_value_whole": {},
    "comma_line_stop": {},
}

# A call of an end check, as a member (cursor.taken_whole, cur->taken_whole), through a scope
# (detail::LineEnd::taken_whole) or alone; not a longer name that ends so (line_taken_whole).
END_CALL = re.compile(r"(?<!\w)(" + "|".join(re.escape(c) for c in END_CHECKS) + r")\s*\(")


def code_only(text):
    """The text with comments and string and character literals blanked (newlines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # a digit separator (1'000)
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(" " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def findings(src):
    src = Path(src)
    found = []
    for path in sorted(list(src.rglob("*.cpp")) + list(src.rglob("*.h"))):
        rel = path.relative_to(src).as_posix()
        if rel in LINE_SOURCE:
            continue
        code = code_only(path.read_text(encoding="utf-8", errors="replace"))
        checks = [(CALL, CALLS)] + ([] if rel.startswith("util/") else [(END_CALL, END_CHECKS)])
        for pattern, allowed in checks:
            for m in pattern.finditer(code):
                call = m.group(1)
                if rel not in allowed[call]:
                    found.append((rel, code.count("\n", 0, m.start()) + 1, call))
    found.sort()
    return found


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", required=True)
    args = parser.parse_args(argv)
    found = findings(args.src)
    for rel, line, call in found:
        print(f"{rel}:{line}: {call} outside the line source: read the file's lines through "
              f"RecordReader (util/record_read.h), which holds them to the item rules and "
              f"refuses a record's rest")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
