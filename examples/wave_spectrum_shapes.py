"""Spectrum shapes shared by the generators of the wave examples (make_beach.py, make_bay.py)."""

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
