#!/usr/bin/env python3
"""Writes the input files of the wave_beach example: a plane beach of slope 1:50 falling from
10 m depth at the offshore boundary, and two JONSWAP sea states of Hs 1 m and Tp 8 s arriving
at 0 and 20 degrees. Run it in this folder: python3 make_beach.py"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from wave_spectrum_shapes import jonswap, widths  # noqa: E402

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


def write_options():
    options = [("1", "iprp"), ("0", "icur"), ("1", "ibre"), ("0", "irs"), ("0", "kout"),
               ("0", "ibnd"), ("0", "iwet"), ("0", "ibf"), ("0", "iark"), ("0", "iarkr"),
               ("1.0", "akap"), ("0.0", "bf"), ("0.5", "ark"), ("0.3", "arkr"), ("2", "iwvb"),
               ("0", "nonln"), ("0", "igrav"), ("0", "irunu"), ("0", "imud"), ("0", "iwnd"),
               ("0", "isolv"), ("0", "iplov"), ("1", "iproc"), ("0", "iview"), ("0", "iroll"),
               ("0", "inest")]
    with open("beach.opt", "w") as f:
        for value, tag in options:
            f.write(f"{value:<8}!{tag}\n")


def write_depth():
    # Depth of column i: 10 m at the offshore column, 0.2 m shallower per 10 m cell; the last
    # columns are dry land (negative depth).
    with open("beach.dep", "w") as f:
        f.write(f"{NI} {NJ} {DX:g}\n")
        row = " ".join(f"{D0 - SLOPE * DX * i:.2f}" for i in range(NI))
        for _ in range(NJ):  # rows j = NJ down to 1, all alike
            f.write(row + "\n")




def write_spectra():
    fp = 1.0 / TP
    df = widths(FREQS)
    dtheta = math.radians(180.0 / (ND + 1))
    theta = [math.radians(-90.0 + 180.0 / (ND + 1) * k) for k in range(1, ND + 1)]
    shape = [jonswap(f, fp, GAMMA) for f in FREQS]
    # Scaled by quadrature so that m0 = sum S df = Hs^2 / 16.
    scale = HS**2 / 16.0 / sum(s * d for s, d in zip(shape, df))
    s1d = [scale * s for s in shape]
    with open("beach.spc", "w") as f:
        f.write(f"{len(FREQS)} {ND}\n")
        f.write(" ".join(f"{x:.2f}" for x in FREQS) + "\n")
        for stamp, mean in RECORDS:
            # cos^2 spreading about the mean direction, normalised over the bins of the file so
            # that the sum of D dtheta is 1.
            d = [math.cos(t - math.radians(mean)) ** 2
                 if abs(t - math.radians(mean)) < math.pi / 2 else 0.0 for t in theta]
            norm = sum(d) * dtheta
            f.write(f"{stamp} 0.0 0.0 {fp:.4f} 0.0\n")
            for s in s1d:
                # Densities far below single precision's range are written as 0.
                vals = [s * x / norm if s * x / norm > 1e-20 else 0.0 for x in d]
                for k in range(0, ND, 7):
                    f.write(" ".join(f"{v:.6e}" for v in vals[k:k + 7]) + "\n")


if __name__ == "__main__":
    write_sim()
    write_options()
    write_depth()
    write_spectra()
