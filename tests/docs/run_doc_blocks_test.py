#!/usr/bin/python3
"""The checks of the docs test runner on hand-made files: a runner that passed a wrong figure
would let every example README drift from what the program does.

    run_doc_blocks_test.py WORK_DIR
"""
import os
import shutil
import sys
import unittest

import h5py
import numpy as np

WORK = os.path.abspath(sys.argv[1])
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_doc_blocks as rdb  # noqa: E402


def setUpModule():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    with h5py.File(os.path.join(WORK, "r.h5"), "w") as f:
        g = f.create_group("Simulation/Water_Elevation")
        g["Times"] = np.array([0.0, 0.5, 1.0])
        g["Values"] = np.array([[0.0, 0.1, -999.0], [1.0, 2.0, 3.0], [4.0, -999.0, 6.0]],
                               dtype=np.float32)
        v = f.create_group("Simulation/Current_Velocity")
        v["Times"] = np.array([0.0, 1.0])
        v["Values"] = np.array([[[3.0, 4.0], [-999.0, -999.0]], [[0.0, -1.0], [1.0, 1.0]]],
                               dtype=np.float32)
    with open(os.path.join(WORK, "t.txt"), "w") as f:
        f.write("header\n  WSE( 1)= 0.50\n  WSE( 2)= 0.75\n")


def value(**s):
    path = os.path.join(WORK, s.pop("file"))
    return rdb.h5_value(path, s) if path.endswith(".h5") else rdb.text_value(path, s)


class Values(unittest.TestCase):
    def test_cells_times_and_reductions(self):
        cases = [  # settings, value
            (dict(time="0.5", cell="1"), 1.0),
            (dict(time="0.505", cell="3"), 3.0),      # nearest output within 0.01 h
            (dict(time="last", cell="3"), 6.0),
            (dict(time="1", reduce="max"), 6.0),
            (dict(time="0", reduce="min"), 0.0),      # -999 is not a value
            (dict(time="0", reduce="mean"), 0.05),
        ]
        for s, want in cases:
            with self.subTest(**s):
                got = value(file="r.h5", dataset="/Simulation/Water_Elevation", **s)
                self.assertAlmostEqual(got, want, places=6)

    def test_vectors(self):
        cases = [(dict(time="0", cell="1", component="speed"), 5.0),
                 (dict(time="1", cell="1", component="y"), -1.0),
                 (dict(time="1", cell="2", component="x"), 1.0),
                 (dict(time="0", reduce="max", component="speed"), 5.0)]
        for s, want in cases:
            with self.subTest(**s):
                got = value(file="r.h5", dataset="/Simulation/Current_Velocity", **s)
                self.assertAlmostEqual(got, want, places=6)

    def test_text_lines(self):
        self.assertEqual(value(file="t.txt", line=r"WSE\(", column="3"), 0.5)
        self.assertEqual(value(file="t.txt", line=r"WSE\(", column="3", occurrence="last"), 0.75)

    def test_what_cannot_be_read_is_an_error(self):
        cases = [
            dict(file="r.h5", dataset="/Simulation/Water_Elevation", time="0.7", cell="1"),
            dict(file="r.h5", dataset="/Simulation/Water_Elevation", time="0", cell="4"),
            dict(file="r.h5", dataset="/Simulation/Water_Elevation", time="0", cell="0"),
            dict(file="r.h5", dataset="/Simulation/Current_Velocity", time="0", cell="1"),
            dict(file="r.h5", dataset="/Simulation/Nothing", time="0", cell="1"),
            dict(file="r.h5", dataset="/Simulation/Water_Elevation", time="0"),
            dict(file="t.txt", line="absent", column="1"),
            dict(file="t.txt", line="header", column="2"),
        ]
        for s in cases:
            with self.subTest(**s), self.assertRaises((ValueError, KeyError)):
                value(**s)


class Checks(unittest.TestCase):
    SETTINGS = dict(file="r.h5", dataset="/Simulation/Water_Elevation", time="1", cell="1",
                    tol="0.05")

    def test_a_figure_must_match_the_output_and_stand_in_the_text(self):
        ok = dict(self.SETTINGS, expect="4.0")
        self.assertEqual(rdb.run_check(WORK, ok, "the level reaches 4.0 m"), 4.0)
        with self.assertRaisesRegex(ValueError, "expected 3.9"):
            rdb.run_check(WORK, dict(self.SETTINGS, expect="3.9"), "it reaches 3.9 m")
        with self.assertRaisesRegex(ValueError, "does not stand in the text"):
            rdb.run_check(WORK, ok, "the level reaches 4.05 m or 14.0 m")

    def test_the_markdown_reader(self):
        page = os.path.join(WORK, "p.md")
        with open(page, "w") as f:
            f.write("# p\n\n```sh\necho one\n```\n\n```sh\n# illustrative: yours\nfalse\n```\n"
                    "\n```\nplain\n```\n\nWe see 4.0 m.\n"
                    "<!-- check: file=r.h5 dataset=/Simulation/Water_Elevation time=1 cell=1 "
                    "expect=4.0 tol=0.01 -->\n<!-- a note with 7.5 -->\n"
                    "```\n<!-- check: file=shown.h5 expect=1 tol=1 -->\n```\n")
        blocks, checks, prose = rdb.parse_markdown(page)
        self.assertEqual(blocks, [(3, "echo one\n")])
        self.assertEqual(len(checks), 1)
        self.assertEqual(checks[0][0], 17)
        self.assertEqual(checks[0][1]["expect"], "4.0")
        self.assertNotIn("7.5", prose)

    def test_make_run_lines(self):
        self.assertEqual(rdb.make_run_files("make run\n"), [[rdb.DEFAULT_EXAMPLE]])
        self.assertEqual(rdb.make_run_files('# a comment\nmake run EXAMPLE="a/b.sim a/c.sim"\n'),
                         [["a/b.sim", "a/c.sim"]])
        self.assertIsNone(rdb.make_run_files("make run EXAMPLE=a/b.sim\nls\n"))

    def test_a_make_run_needs_the_example_readme_to_run_the_same_files(self):
        src = os.path.join(WORK, "repo")
        os.makedirs(os.path.join(src, "examples", "x"), exist_ok=True)
        for name in ("x.zrcards", "y.zrcards"):
            open(os.path.join(src, "examples", "x", name), "w").close()
        with open(os.path.join(src, "examples", "x", "README.md"), "w") as f:
            f.write("```sh\nscripts/run-example build/release/zor examples/x/x.zrcards \\\n"
                    "    examples/x/y.zrcards\n```\n")
        rdb.check_make_run(src, ["examples/x/x.zrcards", "examples/x/y.zrcards"])
        for files in (["examples/x/x.zrcards"], ["examples/x/z.zrcards"],
                      ["examples/x/README.md"]):
            with self.subTest(files=files), self.assertRaises(ValueError):
                rdb.check_make_run(src, files)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
