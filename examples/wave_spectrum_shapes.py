"""Spectrum shapes and the spectrum file shared by the generators of the wave examples
(make_beach.py, make_bay.py, make_harbour.py)."""

import math


def widths(freqs):
    # Bin widths as the model takes them: central differences, the end bins copy their
    # neighbours.
    n = len(freqs)
    df = [0.0] * n
    for k in range(1, n - 1):
        df[k] = (freqs[k + 1] - freqs[k - 1]) / 2.0
    df[0], df[-1] = df[1], df[-2]
    return df


def jonswap(f, fp, gamma):
    # JONSWAP shape (Hasselmann et al., 1973) with peak enhancement gamma; its level is set by
    # the caller from the height.
    sigma = 0.07 if f <= fp else 0.09
    r = math.exp(-((f - fp) ** 2) / (2.0 * sigma**2 * fp**2))
    return f**-5 * math.exp(-1.25 * (fp / f) ** 4) * gamma**r


def write_spectrum_file(name, freqs, nd, hs, tp, gamma, records):
    """Writes a spectrum file of JONSWAP records with cos^2 spreading over nd bins (-90 .. 90
    degrees): the header (frequencies, bins), then for each (stamp, mean direction in degrees)
    of `records` its value line and the densities, 7 to a line."""
    fp = 1.0 / tp
    df = widths(freqs)
    dtheta = math.radians(180.0 / (nd + 1))
    theta = [math.radians(-90.0 + 180.0 / (nd + 1) * k) for k in range(1, nd + 1)]
    shape = [jonswap(f, fp, gamma) for f in freqs]
    # Scaled by quadrature so that m0 = sum S df = Hs^2 / 16.
    scale = hs**2 / 16.0 / sum(s * d for s, d in zip(shape, df))
    s1d = [scale * s for s in shape]
    with open(name, "w") as f:
        f.write(f"{len(freqs)} {nd}\n")
        f.write(" ".join(f"{x:.2f}" for x in freqs) + "\n")
        for stamp, mean in records:
            # cos^2 spreading about the mean direction, normalised over the bins of the file so
            # that the sum of D dtheta is 1.
            d = [math.cos(t - math.radians(mean)) ** 2
                 if abs(t - math.radians(mean)) < math.pi / 2 else 0.0 for t in theta]
            norm = sum(d) * dtheta
            f.write(f"{stamp} 0.0 0.0 {fp:.4f} 0.0\n")
            for s in s1d:
                # Densities far below single precision's range are written as 0.
                vals = [s * x / norm if s * x / norm > 1e-20 else 0.0 for x in d]
                for k in range(0, nd, 7):
                    f.write(" ".join(f"{v:.6e}" for v in vals[k:k + 7]) + "\n")
