#!/usr/bin/env python3
"""Check that every error and warning the program can print is described in the messages doc.

Finds every C++ string literal in SRC/**/*.cpp and SRC/**/*.h that begins with "ERROR: " or
"WARNING: " (adjacent literals, which the compiler joins into one, count as one literal). The
fixed text of a message is the literal up to the first point where the program inserts a
value: the end of the literal, or a format placeholder inside it ("{}", "{:.3f}", "%d", ...).
After the prefix is stripped and runs of blanks are made single, a text of at least 8
characters must appear in DOC (blank-normalised the same way). Each missing text is printed as
"<src file>:<line>: <text>"; the exit status is 1 if any is missing, 0 otherwise.

Usage: check_messages.py --src DIR --doc FILE
"""

import argparse
import re
import sys
from pathlib import Path

PREFIXES = ("ERROR: ", "WARNING: ")
MIN_LENGTH = 8

SIMPLE_ESCAPES = {
    "n": "\n", "t": "\t", "r": "\r", "v": "\v", "f": "\f", "a": "\a", "b": "\b",
    "\\": "\\", '"': '"', "'": "'", "?": "?",
}

# A {fmt} replacement field: "{}", "{0}", "{name}", "{:>8.3f}", "{0:g}".
FMT_FIELD = re.compile(r"\{(?:[0-9]+|[A-Za-z_][A-Za-z0-9_]*)?(?::[^{}]*)?\}")
# A printf conversion: "%d", "%5.2f", "%-10s", "%lld", "%zu".
PRINTF_CONVERSION = re.compile(
    r"%[-+ #0]*(?:[0-9]+|\*)?(?:\.(?:[0-9]+|\*))?(?:hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcsp]")


def decode_escapes(body):
    """The characters an ordinary C++ string literal's body stands for."""
    out = []
    i = 0
    n = len(body)
    while i < n:
        c = body[i]
        if c != "\\" or i + 1 >= n:
            out.append(c)
            i += 1
            continue
        e = body[i + 1]
        if e in SIMPLE_ESCAPES:
            out.append(SIMPLE_ESCAPES[e])
            i += 2
        elif e in "01234567":
            j = i + 1
            while j < n and j < i + 4 and body[j] in "01234567":
                j += 1
            out.append(chr(int(body[i + 1:j], 8)))
            i = j
        elif e == "x":
            j = i + 2
            while j < n and body[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(chr(int(body[i + 2:j] or "0", 16)))
            i = j
        else:
            out.append(e)
            i += 2
    return "".join(out)


IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# A preprocessing number, digit separators included (1'000'000, 0x1p-3, 1.5e+3f).
PP_NUMBER = re.compile(r"\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z_]|[0-9A-Za-z_.])*")
ENCODING_PREFIXES = ("u8", "u", "U", "L")


def string_literals(text):
    """Yield (line, value) for each string literal of a C++ source text, adjacent literals
    (separated only by blanks and comments) joined into one."""
    i = 0
    n = len(text)
    line = 1
    group = []  # (line, value) of the adjacent literals seen so far

    def take_group():
        nonlocal group
        done = (group[0][0], "".join(v for _, v in group)) if group else None
        group = []
        return done

    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c in " \t\r\f\v":
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"' and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            group.append((line, decode_escapes(text[i + 1:min(j, n)])))
            i = min(n, j + 1)
        elif c == "'":
            # A character literal ends a group like any other code.
            done = take_group()
            if done:
                yield done
            j = i + 1
            while j < n and text[j] != "'" and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = min(n, j + 1)
        else:
            m = IDENTIFIER.match(text, i) or PP_NUMBER.match(text, i)
            word = m.group(0) if m else c
            after = i + len(word)
            if m and text.startswith('"', after):
                if word in ENCODING_PREFIXES:
                    i = after  # the prefix of an ordinary literal: the group goes on
                    continue
                if word.endswith("R") and word[:-1] in ENCODING_PREFIXES + ("",):
                    # Raw string: R"delim( ... )delim"
                    open_paren = text.find("(", after + 1)
                    open_paren = n if open_paren < 0 else open_paren
                    delim = text[after + 1:open_paren]
                    close = text.find(")" + delim + '"', open_paren + 1)
                    close = n if close < 0 else close
                    group.append((line, text[open_paren + 1:close]))
                    end = min(n, close + len(delim) + 2)
                    line += text.count("\n", i, end)
                    i = end
                    continue
            done = take_group()
            if done:
                yield done
            i = after
    done = take_group()
    if done:
        yield done


def fixed_text(value):
    """The literal's text up to its first format placeholder ("{{" and "%%" are not ones)."""
    i = 0
    n = len(value)
    while i < n:
        c = value[i]
        if c == "{":
            if value.startswith("{{", i):
                i += 2
                continue
            if FMT_FIELD.match(value, i):
                return value[:i]
        elif c == "%":
            if value.startswith("%%", i):
                i += 2
                continue
            if PRINTF_CONVERSION.match(value, i):
                return value[:i]
        i += 1
    return value


def normalise(text):
    return re.sub(r"\s+", " ", text).strip()


def messages(src):
    """Yield (path, line, text) for each checked message literal under src."""
    files = sorted(p for p in Path(src).rglob("*") if p.is_file() and p.suffix in (".cpp", ".h"))
    for path in files:
        text = path.read_text(encoding="utf-8", errors="replace")
        for line, value in string_literals(text):
            prefix = next((p for p in PREFIXES if value.startswith(p)), None)
            if prefix is None:
                continue
            body = normalise(fixed_text(value)[len(prefix):])
            if len(body) >= MIN_LENGTH:
                yield path, line, body


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--src", required=True, help="source folder to scan")
    parser.add_argument("--doc", required=True, help="the messages document")
    args = parser.parse_args(argv)

    if not Path(args.src).is_dir():
        print(f"check_messages: {args.src} is not a folder", file=sys.stderr)
        return 2
    try:
        doc = normalise(Path(args.doc).read_text(encoding="utf-8"))
    except OSError as e:
        print(f"check_messages: cannot read {args.doc}: {e.strerror}", file=sys.stderr)
        return 2

    checked = 0
    missing = 0
    for path, line, body in messages(args.src):
        checked += 1
        if body not in doc:
            missing += 1
            print(f"{path}:{line}: {body}")
    print(f"check_messages: {checked} message texts checked, {missing} missing from {args.doc}",
          file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
