#!/usr/bin/python3
"""Runs the shell blocks of the project's markdown files as written and checks the figures they
promise.

Every fenced block with the info string `sh` is run with bash (-euo pipefail) from the root of a
scratch copy of the repository, unless its first line begins with "# illustrative". The blocks
of one file run in order and share the scratch copy. The programs the blocks name under
build/release/ are links to the programs given with --programs, so the commands run as a user
types them after `make run`.

A block of `make run EXAMPLE=...` lines (the Makefile builds the Release tree, then runs
scripts/run-example on the files) is not run again here: each file must exist, and the README of
the example's folder must run the same files with scripts/run-example, so the example's own test
runs them.

A figure the user should see is followed in the markdown by a comment
    <!-- check: file=PATH key=value ... expect=NUMBER tol=NUMBER -->
which is evaluated against the file PATH (relative to the repository root) after the blocks have
run, and whose `expect` must also stand, digit for digit, in the text outside the comments:
  HDF5 file:  dataset=GROUP (holding Times and Values)  time=HOURS|last
              cell=N (1-based, the file's order) | reduce=max|min|mean (values that are not -999)
              component=x|y|speed for a vector dataset
  text file:  line=REGEX [occurrence=first|last]  column=N (1-based blank-separated field)
Exits 1 naming the file and line of each block or check that failed.
"""
import argparse
import math
import os
import re
import shlex
import shutil
import subprocess
import sys
import time

NULL_VALUE = -999.0


def repository_files(source):
    """Tracked and untracked-but-not-ignored files of the repository, or every file outside
    build/ and .git/ when the source is not a git checkout."""
    try:
        out = subprocess.run(
            ["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            check=True, capture_output=True).stdout
        return [p for p in out.decode().split("\0") if p]
    except (subprocess.CalledProcessError, FileNotFoundError):
        files = []
        for root, dirs, names in os.walk(source):
            rel = os.path.relpath(root, source)
            dirs[:] = [d for d in dirs if not (rel == "." and d in ("build", ".git"))]
            files += [os.path.normpath(os.path.join(rel, n)) for n in names]
        return files


def make_scratch(source, programs, work):
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    for rel in repository_files(source):
        src = os.path.join(source, rel)
        if not os.path.isfile(src):
            continue  # a file deleted in the work tree but still tracked
        dst = os.path.join(work, rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst)
    release = os.path.join(work, "build", "release")
    os.makedirs(os.path.join(release, "tools"), exist_ok=True)
    for prog in ("zor", os.path.join("tools", "zor_make_grid")):
        target = os.path.abspath(os.path.join(programs, prog))
        if not os.path.isfile(target):
            sys.exit(f"run_doc_blocks: no program {target}")
        os.symlink(target, os.path.join(release, prog))


FENCE = re.compile(r"^(\s*)(```+|~~~+)\s*(\S*)")
CHECK = re.compile(r"<!--\s*check:(.*?)-->", re.S)


def parse_markdown(path):
    """The sh blocks (line number, text) and the checks (line number, settings) of a file, and
    its text outside the comments."""
    blocks, lines = [], open(path, encoding="utf-8").read().split("\n")
    fenced = set()  # line numbers inside fenced blocks: a check shown there is an example
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if m:
            fence, info, start = m.group(2), m.group(3), i + 1
            body = []
            i += 1
            while i < len(lines) and not lines[i].strip().startswith(fence):
                body.append(lines[i])
                fenced.add(i + 1)
                i += 1
            if info == "sh" and not (body and body[0].lstrip().startswith("# illustrative")):
                blocks.append((start, "\n".join(body) + "\n"))
        i += 1
    text = "\n".join(lines)
    checks = []
    for m in CHECK.finditer(text):
        line = text.count("\n", 0, m.start()) + 1
        if line in fenced:
            continue
        settings = {}
        for token in shlex.split(m.group(1)):
            key, sep, value = token.partition("=")
            if not sep:
                raise ValueError(f"{path}:{line}: '{token}' is not key=value")
            settings[key] = value
        checks.append((line, settings))
    prose = CHECK.sub("", text)
    prose = re.sub(r"<!--.*?-->", "", prose, flags=re.S)
    return blocks, checks, prose


MAKE_RUN = re.compile(r"^\s*make run(?:\s+EXAMPLE=(.*))?\s*$")
DEFAULT_EXAMPLE = "examples/dambreak/dambreak.zrcards"  # the Makefile's EXAMPLE


def joined_lines(text):
    return re.sub(r"\\\n\s*", " ", text).split("\n")


def make_run_files(body):
    """The example files of a block made only of `make run` lines (and comments), else None."""
    runs = []
    for line in joined_lines(body):
        code = line.split("#", 1)[0].strip()
        if not code:
            continue
        m = MAKE_RUN.match(code)
        if not m:
            return None
        # EXAMPLE="a.zrcards b.zrcards" is one make value holding several files
        runs.append(" ".join(shlex.split(m.group(1))).split() if m.group(1)
                    else [DEFAULT_EXAMPLE])
    return runs or None


def check_make_run(source, files):
    """The files exist in one example folder whose README runs the same files."""
    for f in files:
        if not os.path.isfile(os.path.join(source, f)):
            raise ValueError(f"make run names {f}, which is not in the repository")
        if not f.endswith((".zrcards", ".sim")):
            raise ValueError(f"{f} is not a card file or a sim file")
    folders = {os.path.dirname(f) for f in files}
    if len(folders) != 1:
        raise ValueError(f"make run names files of several folders: {files}")
    readme = os.path.join(source, folders.pop(), "README.md")
    if not os.path.isfile(readme):
        raise ValueError(f"{os.path.relpath(readme, source)} does not exist")
    blocks, _, _ = parse_markdown(readme)
    for _, body in blocks:
        for line in joined_lines(body):
            words = shlex.split(line.split("#", 1)[0]) if line.strip() else []
            if words[:2] == ["scripts/run-example", "build/release/zor"] and words[2:] == files:
                return
    raise ValueError(f"{os.path.relpath(readme, source)} does not run "
                     f"scripts/run-example build/release/zor {' '.join(files)}")


def h5_value(path, s):
    import h5py
    import numpy as np
    with h5py.File(path, "r") as f:
        if s["dataset"] not in f:
            raise ValueError(f"{path} has no dataset {s['dataset']}")
        group = f[s["dataset"]]
        times = group["Times"][:]
        values = group["Values"]
        if s.get("time", "last") == "last":
            row = len(times) - 1
        else:
            hours = float(s["time"])
            row = int(np.argmin(np.abs(times - hours)))
            if abs(times[row] - hours) > 0.01:
                raise ValueError(f"{path} {s['dataset']}: no output within 0.01 h of {hours} h "
                                 f"(times {list(np.round(times, 4))})")
        data = np.asarray(values[row], dtype=float)
        if data.ndim == 2:
            comp = s.get("component")
            if comp is None:
                raise ValueError(f"{s['dataset']} is a vector dataset: give component=x|y|speed")
            null = (data[:, 0] == NULL_VALUE)
            if comp == "x":
                data = data[:, 0].copy()
            elif comp == "y":
                data = data[:, 1].copy()
            elif comp == "speed":
                data = np.hypot(data[:, 0], data[:, 1])
            else:
                raise ValueError(f"component={comp}: x, y or speed")
            data[null] = NULL_VALUE
        if "cell" in s:
            cell = int(s["cell"])
            if not 1 <= cell <= data.size:
                raise ValueError(f"cell {cell} outside 1..{data.size}")
            return float(data[cell - 1])
        reduce = s.get("reduce")
        valid = data[data != NULL_VALUE]
        if valid.size == 0:
            raise ValueError("every value is the null value")
        if reduce == "max":
            return float(valid.max())
        if reduce == "min":
            return float(valid.min())
        if reduce == "mean":
            return float(valid.mean())
        raise ValueError("give cell=N or reduce=max|min|mean")


def text_value(path, s):
    pattern = re.compile(s["line"])
    found = [ln for ln in open(path, encoding="utf-8", errors="replace") if pattern.search(ln)]
    if not found:
        raise ValueError(f"no line of {path} matches {s['line']!r}")
    line = found[-1] if s.get("occurrence", "first") == "last" else found[0]
    fields = line.split()
    col = int(s["column"])
    if not 1 <= col <= len(fields):
        raise ValueError(f"column {col} outside the line {line.strip()!r}")
    return float(fields[col - 1].rstrip(","))


def run_check(root, s, prose):
    for key in ("file", "expect", "tol"):
        if key not in s:
            raise ValueError(f"the check has no {key}=")
    if not re.search(r"(?<![\d.])" + re.escape(s["expect"]) + r"(?![\d])", prose):
        raise ValueError(f"the figure {s['expect']} does not stand in the text")
    path = os.path.join(root, s["file"])
    if not os.path.isfile(path):
        raise ValueError(f"no file {s['file']}")
    got = h5_value(path, s) if path.endswith(".h5") else text_value(path, s)
    want, tol = float(s["expect"]), float(s["tol"])
    if not math.isfinite(got) or abs(got - want) > tol:
        raise ValueError(f"{s['file']}: {got:.6g}, expected {want} +- {tol}")
    return got


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--source", required=True, help="the repository's folder")
    ap.add_argument("--programs", required=True, help="folder holding zor and tools/zor_make_grid")
    ap.add_argument("--work", required=True, help="scratch folder (replaced)")
    ap.add_argument("--timeout", type=float, default=900, help="seconds per block")
    ap.add_argument("files", nargs="+", help="markdown files, relative to the repository")
    args = ap.parse_args()
    source = os.path.abspath(args.source)
    work = os.path.abspath(args.work)
    make_scratch(source, args.programs, work)
    failures = 0
    for rel in args.files:
        blocks, checks, prose = parse_markdown(os.path.join(source, rel))
        for line, body in blocks:
            print(f"--- {rel}:{line}\n{body}", end="", flush=True)
            runs = make_run_files(body)
            if runs is not None:
                try:
                    for files in runs:
                        check_make_run(source, files)
                    print("ok: the example's README runs the same files")
                except ValueError as e:
                    print(f"FAILED {rel}:{line}: {e}")
                    failures += 1
                continue
            start = time.monotonic()
            try:
                r = subprocess.run(["bash", "-euo", "pipefail", "-c", body], cwd=work,
                                   timeout=args.timeout, stdin=subprocess.DEVNULL,
                                   capture_output=True, text=True)
            except subprocess.TimeoutExpired:
                print(f"FAILED {rel}:{line}: still running after {args.timeout:.0f} s")
                failures += 1
                break
            if r.returncode != 0:
                print(r.stdout[-4000:] + r.stderr[-4000:])
                print(f"FAILED {rel}:{line}: exit status {r.returncode}")
                failures += 1
                break  # later blocks of the file build on this one
            print(f"ok ({time.monotonic() - start:.1f} s)")
        else:
            for line, s in checks:
                try:
                    got = run_check(work, s, prose)
                    print(f"ok {rel}:{line}: {got:.6g} (expected {s['expect']} +- {s['tol']})")
                except (ValueError, KeyError, OSError) as e:
                    print(f"FAILED {rel}:{line}: {e}")
                    failures += 1
    if failures:
        print(f"{failures} failure(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
