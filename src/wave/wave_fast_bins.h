// The fast mode's wide direction bins: one frequency row of a spectrum's narrow bins shared out
// over fewer, wider bins so that the sea keeps its mean direction and its radiation stresses.
#pragma once

#include <span>

namespace zor {

// A set of evenly spaced direction bins: bin k (1-based) points at first + (k - 1) step
// (radians, from the march axis).
struct DirectionBins {
  double first;
  double step;
  double at(int k) const { return first + (k - 1) * step; }
};

// Shares the energies e_k of the narrow bins (narrow.size() of them, directions nb) out over
// the wide bins (wide.size() of them, directions wb): wide[m] = sum_k a_km e_k with a_km >= 0.
// The shares keep, in this order of precedence, the energy sum_k e_k, the mean direction
// atan2(sum e sin, sum e cos), the moments sum e sin cos (Sxy) and sum e cos^2 (Sxx, Syy) of the
// radiation stresses, and the length of the mean vector; where energies >= 0 cannot keep them
// all (a sea reaching beyond the outermost wide bins) the direction and the stresses are
// brought as near as the bins allow together, the direction turned by half a degree at most.
// Among the shares that keep them, it takes the one nearest to sharing each narrow
// bin between the two wide bins beside it, linearly in angle. At most 12 wide bins; rows with
// negative densities get the linear share.
//
// Returns whether the wide bins hold the row: its mean direction turned by half a degree at
// most and, for a row with more than 1 % of its energy beyond the outermost wide bins, each of
// its deep-water radiation stresses (E cos^2 / 2, E sin^2 / 2, E sin cos / 2) within 3 % (of
// the stress, or of 1 % of the energy where the stress is smaller). An empty row and one with
// negative densities are held.
bool fast_wide_bins(std::span<const float> narrow, const DirectionBins& nb, std::span<float> wide,
                    const DirectionBins& wb);

}  // namespace zor
