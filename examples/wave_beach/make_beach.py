#!/usr/bin/env python3
"""Writes the input files of the wave_beach example: a plane beach of slope 1:50 falling from
10 m depth at the offshore boundary, and two JONSWAP sea states of Hs 1 m and Tp 8 s arriving
at 0 and 20 degrees. Run it in this folder: python3 make_beach.py"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from wave_spectrum_shapes import write_spectrum_file  # noqa: E402

NI, NJ, DX = 60, 20, 10.0  # cells along the beach profile (i) and along the shore (j), m
SLOPE, D0 = 1.0 / 50.0, 10.0  # bed slope and the depth of the offshore column (m)
FREQS = [0.04 + 0.01 * k for k in range(37)]  # 0.04 .. 0.40 Hz
ND = 35  # direction bins of 5 degrees, -85 .. 85 degrees
HS, TP, GAMMA = 1.0, 8.0, 3.3
RECORDS = [(1, 0.0), (2, 20.0)]  # case number and mean direction (degrees)


def write_sim():
    with open("beach.sim", "w") as f:
        f.write("ZOR       0.0 0.0 0.0\n")
        for key, name in [("OPTS", "beach.opt"), ("DEP", "beach.dep"), ("SPEC", "beach.spc"),
                          ("WAVE", "beach_wavfld.dat"), ("PLOV", "beach.h5")]:
            f.write(f"{key:<6}{name}\n")
    # The same case with the PLOV output (iplov 1): the fields of both records go to
    # beach_plov_out.h5, named after the last line, in place of the wave-field text file.
    with open("beach_plov.sim", "w") as f:
        f.write("ZOR       0.0 0.0 0.0\n")
        for key, name in [("OPTS", "beach_plov.opt"), ("DEP", "beach.dep"), ("SPEC", "beach.spc"),
                          ("PLOV", "beach_plov.h5")]:
            f.write(f"{key:<6}{name}\n")


# Selected output cells (spec.out, selhts.out) and nesting output cells (nest.out), each i j:
# two cells on the middle row, in 6.2 m and 2.2 m of water, and two cells of the column in
# 6 m of water, a quarter of the beach from either side.
OUTPUT_CELLS = [(20, 10), (40, 10)]
NEST_CELLS = [(21, 5), (21, 15)]


def write_options():
    options = [("1", "iprp"), ("0", "icur"), ("1", "ibre"), ("0", "irs"),
               (str(len(OUTPUT_CELLS)), "kout"), ("0", "ibnd"), ("0", "iwet"), ("0", "ibf"),
               ("0", "iark"), ("0", "iarkr"),
               ("1.0", "akap"), ("0.0", "bf"), ("0.5", "ark"), ("0.3", "arkr"), ("2", "iwvb"),
               ("0", "nonln"), ("0", "igrav"), ("0", "irunu"), ("0", "imud"), ("0", "iwnd"),
               ("0", "isolv"), ("0", "iplov"), ("1", "iproc"), ("0", "iview"), ("0", "iroll"),
               (str(len(NEST_CELLS)), "inest")]
    cells = {"kout": OUTPUT_CELLS, "inest": NEST_CELLS}
    with open("beach.opt", "w") as f:
        for value, tag in options:
            f.write(f"{value:<8}!{tag}\n")
            for i, j in cells.get(tag, []):
                f.write(f"{i} {j}\n")


def write_depth():
    # Depth of column i: 10 m at the offshore column, 0.2 m shallower per 10 m cell; the last
    # columns are dry land (negative depth).
    with open("beach.dep", "w") as f:
        f.write(f"{NI} {NJ} {DX:g}\n")
        row = " ".join(f"{D0 - SLOPE * DX * i:.2f}" for i in range(NI))
        for _ in range(NJ):  # rows j = NJ down to 1, all alike
            f.write(row + "\n")




def write_spectra():
    write_spectrum_file("beach.spc", FREQS, ND, HS, TP, GAMMA, RECORDS)


def write_plov_options():
    # beach.opt with the PLOV output switched on (iplov 1).
    with open("beach.opt") as f:
        lines = f.read().splitlines()
    with open("beach_plov.opt", "w") as f:
        for line in lines:
            f.write(("1       !iplov" if line.endswith("!iplov") else line) + "\n")


if __name__ == "__main__":
    write_sim()
    write_options()
    write_depth()
    write_spectra()
    write_plov_options()
