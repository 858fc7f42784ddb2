#!/usr/bin/env python3
"""Writes the input files of the wave_harbour example: a plane beach of slope 1:50 falling from
10 m depth at the offshore boundary, a floating breakwater (draft 2 m) across part of it, a
harbour basin dredged to 6 m along the upper side that ends at a vertical quay, a bottom-friction
field (rougher in the basin), one ebb-current field, and a JONSWAP sea of Hs 1 m and Tp 8 s
arriving square to the beach. The quay reflects waves back offshore (backward reflection).
Run it in this folder: python3 make_harbour.py"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from wave_spectrum_shapes import write_spectrum_file  # noqa: E402

NI, NJ, DX = 60, 40, 10.0  # cells across the shore (i, the march) and along it (j), m
SLOPE, D0 = 1.0 / 50.0, 10.0  # bed slope and the depth of the offshore column (m)
BASIN_J = range(31, NJ + 1)  # rows of the harbour basin
BASIN_I = range(21, 36)  # its columns, dredged flat to 6 m; land (the quay) behind
BASIN_DEPTH, QUAY_LAND = 6.0, -2.0
BREAKWATER_I, BREAKWATER_J, DRAFT = 18, range(8, 25), 2.0  # floating breakwater cells (m)
FREQS = [0.04 + 0.02 * k for k in range(19)]  # 0.04 .. 0.40 Hz, every 0.02 Hz
ND = 35  # direction bins of 5 degrees, -85 .. 85 degrees
HS, TP, GAMMA = 1.0, 8.0, 3.3
U_EBB, V_ALONG = -0.1, 0.05  # current (m/s) along i (offshore) and along j
# Selected output cells (i, j; spec.out and selhts.out): the offshore column, the open beach
# beside the breakwater, its lee, and the basin before the quay.
OUTPUT_CELLS = [(1, 4), (20, 4), (20, 16), (34, 36)]


def depth(i, j):
    """Depth (m, positive down; negative is land) of cell (i, j)."""
    if j in BASIN_J and i >= BASIN_I.start:
        return BASIN_DEPTH if i in BASIN_I else QUAY_LAND
    return D0 - SLOPE * DX * (i - 1)


def write_sim():
    with open("harbour.sim", "w") as f:
        f.write("ZOR       0.0 0.0 0.0\n")
        for key, name in [("OPTS", "harbour.opt"), ("DEP", "harbour.dep"),
                          ("SPEC", "harbour.spc"), ("CURR", "harbour.cur"),
                          ("STRUC", "harbour.str"), ("FRIC", "harbour.fric"),
                          ("WAVE", "harbour_wavfld.dat"), ("PLOV", "harbour.h5")]:
            f.write(f"{key:<6}{name}\n")


def write_options():
    options = [("1", "iprp"), ("1", "icur"), ("1", "ibre"), ("0", "irs"),
               (str(len(OUTPUT_CELLS)), "kout"),
               ("0", "ibnd"), ("0", "iwet"), ("1", "ibf"), ("0", "iark"), ("1", "iarkr"),
               ("1.0", "akap"), ("0.006", "bf"), ("0.5", "ark"), ("0.5", "arkr"), ("2", "iwvb"),
               ("0", "nonln"), ("0", "igrav"), ("0", "irunu"), ("0", "imud"), ("0", "iwnd"),
               ("0", "isolv"), ("0", "iplov"), ("1", "iproc"), ("0", "iview"), ("0", "iroll"),
               ("0", "inest")]
    with open("harbour.opt", "w") as f:
        for value, tag in options:
            f.write(f"{value:<8}!{tag}\n")
            if tag == "kout":
                for i, j in OUTPUT_CELLS:
                    f.write(f"{i} {j}\n")


def write_rows(f, value):
    """Rows j = NJ down to 1 of a field, each with the values of i = 1..NI."""
    for j in range(NJ, 0, -1):
        f.write(" ".join(value(i, j) for i in range(1, NI + 1)) + "\n")


def write_depth():
    with open("harbour.dep", "w") as f:
        f.write(f"{NI} {NJ} {DX:g}\n")
        write_rows(f, lambda i, j: f"{depth(i, j):.2f}")


def write_structures():
    # One record per cell: i, j, type (3: floating breakwater), average draft (m).
    cells = [(BREAKWATER_I, j) for j in BREAKWATER_J]
    with open("harbour.str", "w") as f:
        f.write(f"{len(cells)}\n")
        for i, j in cells:
            f.write(f"{i} {j} 3 {DRAFT:.1f}\n")


def write_friction():
    # Friction coefficients: 0.006 on the open beach, 0.009 on the basin's muddy bed.
    with open("harbour.fric", "w") as f:
        f.write(f"{NI} {NJ}\n")
        write_rows(f, lambda i, j: "0.009" if j in BASIN_J and i in BASIN_I else "0.006")


def write_current():
    # One field: the grid's size, an index line, then per row the (u, v) pair of every cell;
    # no current on land.
    with open("harbour.cur", "w") as f:
        f.write(f"{NI} {NJ}\n")
        f.write("1\n")
        write_rows(f, lambda i, j: (f"{U_EBB:.2f} {V_ALONG:.2f}" if depth(i, j) > 0.0
                                    else "0.00 0.00"))


def write_spectra():
    write_spectrum_file("harbour.spc", FREQS, ND, HS, TP, GAMMA, [(1, 0.0)])


if __name__ == "__main__":
    write_sim()
    write_options()
    write_depth()
    write_structures()
    write_friction()
    write_current()
    write_spectra()
