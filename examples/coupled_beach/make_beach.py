#!/usr/bin/env python3
"""Writes the wave model's input files of the coupled_beach example: a plane beach of slope 1:50
falling from 10 m at the offshore side (x = 0) and dry beyond x = 500 m, on a wave grid of 5 m
cells that covers the flow grid exactly, and five JONSWAP records of Hs 1 m and Tp 8 s from
20 degrees, one for the start and one for each of the four steering times of the 2 h run.

It also writes the files of the quick run (beach_quick.zrcards): the same beach on grids twice
as coarse (flow cells of 20 m, wave cells of 10 m), a spectrum every 0.02 Hz and three records,
for the start and the two steering times of its half hour.

Run it in this folder: python3 make_beach.py
Given the path of zor_make_grid it also writes the flow grids beach_grid.h5 and
beach_quick_grid.h5 (replacing them):
python3 make_beach.py ../../build/release/tools/zor_make_grid"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from wave_spectrum_shapes import write_spectrum_file  # noqa: E402

# Flow grid: 60 x 40 cells of 10 m (600 m across the shore, 400 m along it), depth (m, positive
# down) 10 - 0.02 x at each cell centre x.
FLOW_NI, FLOW_NJ, FLOW_DX = 60, 40, 10.0
D0, SLOPE_X = 10.0, -0.02
# Wave grid: the same 600 m x 400 m with its origin at the flow grid's origin and no turn, so
# each flow cell holds 2 x 2 wave cells; the same plane at the wave cell centres.
NI, NJ, DX = 120, 80, 5.0
FREQS = [0.04 + 0.01 * k for k in range(37)]  # 0.04 .. 0.40 Hz
ND = 35  # direction bins of 5 degrees, -85 .. 85 degrees
HS, TP, GAMMA, DIRECTION = 1.0, 8.0, 3.3, 20.0
CASES = 5  # wave runs at 0, 0.5, 1, 1.5 and 2 h
# The quick run: flow grid 30 x 20 cells of 20 m, wave grid 60 x 40 cells of 10 m (each flow
# cell holds 2 x 2 wave cells), frequencies every 0.02 Hz, wave runs at 0, 0.25 and 0.5 h.
QUICK_FLOW_NI, QUICK_FLOW_NJ, QUICK_FLOW_DX = 30, 20, 20.0
QUICK_NI, QUICK_NJ, QUICK_DX = 60, 40, 10.0
QUICK_FREQS = [0.04 + 0.02 * k for k in range(19)]  # 0.04 .. 0.40 Hz
QUICK_CASES = 3


def write_sim(sim="beach.sim", out="beach", dep="beach.dep", spc="beach.spc"):
    # Origin (0, 0) and azimuth 0: the wave grid lies on the flow grid. The wave fields go to
    # files named after `out`, so that the runs of the folder keep their own.
    with open(sim, "w") as f:
        f.write("ZOR       0.0 0.0 0.0\n")
        for key, name in [("OPTS", "beach.opt"), ("DEP", dep), ("SPEC", spc),
                          ("WAVE", f"{out}_wavfld.dat"), ("BREAK", f"{out}_break.dat"),
                          ("RADS", f"{out}_radstress.dat")]:
            f.write(f"{key:<6}{name}\n")


def write_options():
    # Radiation stresses on (irs 1: the forces the flow needs) and the breaking flags (ibre 1:
    # where the flow takes them); no selected or nesting output cells; text outputs (iplov 0).
    options = [("1", "iprp"), ("0", "icur"), ("1", "ibre"), ("1", "irs"), ("0", "kout"),
               ("0", "ibnd"), ("0", "iwet"), ("0", "ibf"), ("0", "iark"), ("0", "iarkr"),
               ("1.0", "akap"), ("0.0", "bf"), ("0.5", "ark"), ("0.3", "arkr"), ("2", "iwvb"),
               ("0", "nonln"), ("0", "igrav"), ("0", "irunu"), ("0", "imud"), ("0", "iwnd"),
               ("0", "isolv"), ("0", "iplov"), ("1", "iproc"), ("0", "iview"), ("0", "iroll"),
               ("0", "inest")]
    with open("beach.opt", "w") as f:
        for value, tag in options:
            f.write(f"{value:<8}!{tag}\n")


def write_depth(name="beach.dep", ni=NI, nj=NJ, dx=DX):
    # Column i has its centre at x = (i - 1/2) dx: with 5 m cells 9.95 m at i = 1, 0.05 m at
    # i = 100, then dry land (negative depth) from x = 500 m on. Rows j = nj down to 1, all
    # alike.
    with open(name, "w") as f:
        f.write(f"{ni} {nj} {dx:g}\n")
        row = " ".join(f"{D0 + SLOPE_X * (i - 0.5) * dx:.2f}" for i in range(1, ni + 1))
        for _ in range(nj):
            f.write(row + "\n")


def write_spectra(name="beach.spc", freqs=FREQS, cases=CASES):
    records = [(k, DIRECTION) for k in range(1, cases + 1)]
    write_spectrum_file(name, freqs, ND, HS, TP, GAMMA, records)


def write_grid(make_grid, name="beach_grid.h5", ni=FLOW_NI, nj=FLOW_NJ, dx=FLOW_DX):
    # An argument list, not a shell line: the tool's path is passed as it stands.
    subprocess.run([make_grid, "--out", name, "--ni", str(ni), "--nj", str(nj), "--dx",
                    f"{dx:g}", "--dy", f"{dx:g}", "--depth", f"{D0:g}", "--slope-x",
                    f"{SLOPE_X:g}", "--force"], check=True)


if __name__ == "__main__":
    write_sim()
    # The run with the surface roller (beach_roller.zrcards); its roller datasets go to
    # beach_roller_radstress_out.h5, named after the sim file's last line.
    write_sim("beach_roller.sim", "beach_roller")
    write_options()
    write_depth()
    write_spectra()
    # The quick run (beach_quick.zrcards) on the coarser grids.
    write_sim("beach_quick.sim", "beach_quick", "beach_quick.dep", "beach_quick.spc")
    write_depth("beach_quick.dep", QUICK_NI, QUICK_NJ, QUICK_DX)
    write_spectra("beach_quick.spc", QUICK_FREQS, QUICK_CASES)
    if len(sys.argv) > 1:
        write_grid(sys.argv[1])
        write_grid(sys.argv[1], "beach_quick_grid.h5", QUICK_FLOW_NI, QUICK_FLOW_NJ,
                   QUICK_FLOW_DX)
