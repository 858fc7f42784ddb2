// Small helpers of the incident spectrum shared by its set-up and its preparation.
#pragma once

#include "base/array.h"

namespace zor {

// Widths of the frequency bins 1..nf from their centres: centred differences inside, each end
// bin takes the width of its neighbour.
void wave_bin_widths(const Array1<float>& freq, int nf, Array1<float>& df);

// Significant wave height 4 sqrt(E) of the density spectrum over the frequencies 1..nf and the
// direction bins kd1..kd2: E = dtheta * sum of spec(i, k) df(i).
float wave_density_hs(int nf, int kd1, int kd2);

}  // namespace zor
