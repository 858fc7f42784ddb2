#!/usr/bin/env python3
"""Writes the input files of the wave_bay example: a flat bay of 40 x 60 cells of 50 m, 15 m
deep, and two cases on it.

bay_wind.sim: a calm record (no incident waves) with a wind of 12 m/s blowing toward +j, and
option iprp 2, so the model turns the grid to march the waves along the wind from the row
j = 1 ("*** Set Local Lower-Right Corner as Origin"); the wind sea grows downwind.

bay_full.sim: the full plane (option iview 2), no wind. Two records; in each, waves of Hs 1 m
enter from the column i = 1 (the spectrum file bay_full.spc) and waves of Hs 0.5 m from the
opposite side, i = 40 (the second spectrum file bay_full2.spc): in the first record straight
across the bay, in the second at 30 degrees to the second pass's march. Over the flat bed both
trains keep their heights, and they add up in energy: sqrt(1 + 0.25) = 1.118 m.

Run it in this folder: python3 make_bay.py"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from wave_spectrum_shapes import jonswap, widths  # noqa: E402

NI, NJ, DX, DEPTH = 40, 60, 50.0, 15.0
FREQS = [0.04 + 0.02 * k for k in range(24)]  # 0.04 .. 0.50 Hz
GAMMA = 3.3
SPREAD = 10  # cos^SPREAD directional spreading about the mean direction
# One pass per case (iview 0): 35 bins of 5 degrees, -85 .. 85. Two passes (iview >= 1): 36
# bins of 5 degrees centred on -87.5 .. 87.5.
ND_HALF, ND_FULL = 35, 36
# bay_full's records: case number, peak period (s), height entering from i = 1 (m), height
# entering from the opposite side (m) and its mean direction in the frame of the second pass
# (degrees from the march along -i toward -j).
FULL_RECORDS = [(1, 8.0, 1.0, 0.5, 0.0), (2, 10.0, 1.0, 0.5, 30.0)]


def write_sim(stem, spec2=None):
    keys = [("OPTS", f"{stem}.opt"), ("DEP", "bay.dep"), ("SPEC", f"{stem}.spc")]
    if spec2:
        keys.append(("SPEC2", spec2))
    keys += [("WAVE", f"{stem}_wavfld.dat"), ("PLOV", f"{stem}.h5")]
    with open(f"{stem}.sim", "w") as f:
        f.write("ZOR       0.0 0.0 0.0\n")
        for key, name in keys:
            f.write(f"{key:<6}{name}\n")


def write_options(stem, iprp, iview):
    options = [(iprp, "iprp"), (0, "icur"), (0, "ibre"), (0, "irs"), (0, "kout"), (0, "ibnd"),
               (0, "iwet"), (0, "ibf"), (0, "iark"), (0, "iarkr"), ("1.0", "akap"),
               ("0.0", "bf"), ("0.5", "ark"), ("0.3", "arkr"), (2, "iwvb"), (0, "nonln"),
               (0, "igrav"), (0, "irunu"), (0, "imud"), (0, "iwnd"), (0, "isolv"),
               (0, "iplov"), (1, "iproc"), (iview, "iview"), (0, "iroll"), (0, "inest")]
    with open(f"{stem}.opt", "w") as f:
        for value, tag in options:
            f.write(f"{str(value):<8}!{tag}\n")


def write_depth():
    # Rows j = NJ down to 1, all at the same depth.
    with open("bay.dep", "w") as f:
        f.write(f"{NI} {NJ} {DX:g}\n")
        row = " ".join(f"{DEPTH:g}" for _ in range(NI))
        for _ in range(NJ):
            f.write(row + "\n")




def densities(hs, tp, nd, full_plane, mean=0.0):
    """E(f, theta) in m^2/(Hz rad), frequency by frequency, with 4 sqrt(sum E df dtheta) = hs
    in the model's own quadrature; cos^SPREAD spreading about the mean direction (degrees from
    the march direction), cut at 90 degrees from it."""
    if hs <= 0.0:
        return [[0.0] * nd for _ in FREQS]
    dtheta = math.pi / nd if full_plane else math.pi / (nd + 1)
    theta = [(k - 0.5) * dtheta - math.pi / 2 if full_plane else k * dtheta - math.pi / 2
             for k in range(1, nd + 1)]
    m = math.radians(mean)
    d = [math.cos(t - m) ** SPREAD if abs(t - m) < math.pi / 2 else 0.0 for t in theta]
    norm = sum(d) * dtheta
    d = [x / norm for x in d]
    shape = [jonswap(f, 1.0 / tp, GAMMA) for f in FREQS]
    scale = hs**2 / 16.0 / sum(s * w for s, w in zip(shape, widths(FREQS)))
    return [[scale * s * x for x in d] for s in shape]


def write_density(f, rows):
    for row in rows:
        # Densities far below single precision's range are written as 0.
        vals = [v if v > 1e-20 else 0.0 for v in row]
        for k in range(0, len(vals), 9):
            f.write(" ".join(f"{v:.6e}" for v in vals[k:k + 9]) + "\n")


def write_head(f, nd, second=False):
    f.write(f"{len(FREQS)} {nd}" + (" 1" if second else "") + "\n")
    f.write(" ".join(f"{x:.2f}" for x in FREQS) + "\n")


def write_wind_case():
    write_sim("bay_wind")
    write_options("bay_wind", 2, 0)
    with open("bay_wind.spc", "w") as f:
        write_head(f, ND_HALF)
        # Stamp, wind speed (m/s), wind direction (degrees, toward +j), peak frequency (Hz),
        # water level (m); then an empty spectrum.
        f.write("1 12.0 90.0 0.2000 0.0\n")
        write_density(f, densities(0.0, 5.0, ND_HALF, False))


def write_full_case():
    write_sim("bay_full", "bay_full2.spc")
    write_options("bay_full", 0, 2)
    with open("bay_full.spc", "w") as f, open("bay_full2.spc", "w") as g:
        write_head(f, ND_FULL)
        write_head(g, ND_FULL, second=True)
        for stamp, tp, hs1, hs2, mean2 in FULL_RECORDS:
            # Stamp, wind speed, wind direction, peak frequency, water level.
            f.write(f"{stamp} 0.0 0.0 {1.0 / tp:.4f} 0.0\n")
            write_density(f, densities(hs1, tp, ND_FULL, True))
            # The second file's line: stamp, wind speed, wind direction, peak frequency, a
            # value not used, and the point's x, y and height.
            g.write(f"{stamp} 0.0 0.0 {1.0 / tp:.4f} 0.0 0.0 0.0 {hs2:.2f}\n")
            write_density(g, densities(hs2, tp, ND_FULL, True, mean2))


if __name__ == "__main__":
    write_depth()
    write_wind_case()
    write_full_case()
