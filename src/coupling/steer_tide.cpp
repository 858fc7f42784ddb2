// Tide level at a time: one water level standing for the open boundaries, used by the steering
// to shift the level it hands to the wave model by the change the boundaries expect over a
// steering interval. It is the mean over every water-level boundary of its forced level at the
// string's middle cell m, blended with that cell's start level by the ramp r of the current flow
// step:
//   level = (1 / N) sum_b [ (1 - r) eta0_b(m) + r v_b(t) ],   m = max(1, n / 2),   0 when N = 0
// with v_b the boundary's own forcing at t (hours of model time):
//   tidal, harmonic and tidal-database strings: offset + the constituent sum of cell m, evaluated
//     by the boundary update's own routine (nodal factors, equilibrium arguments, phase lags);
//   single level: the curve at t (the constant without a curve) + offset;
//   level series per cell: the middle cell's series at t + offset.
// The along-string level gradient is zero at the middle cell, from which it is measured.
// Curves and series are interpolated with at most three Lagrange weights (quadratic at most),
// the search starting from the position the boundary update keeps; that position is left as it
// is, so the flow's own boundary update is not disturbed.
#include <algorithm>
#include <span>

#include "boundary/feature.h"
#include "coupling/steer_lib.h"
#include "util/num_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// sum_{j=0..d} w_j y(k + j) over the window of at most three points holding th, searched from
// a copy of the stored position ipt.
template <class Y>
double series_at(const Array1<double>& times, int npts, int order, int ipt, double th, Y&& y) {
  double w[3] = {0.0, 0.0, 0.0};
  int d = -1;
  int k = ipt;
  plagr_fit(std::span<const double>(times.data(), static_cast<std::size_t>(std::max(npts, 0))), th,
            std::span<double>(w, 3), order, d, &k);
  double s = 0.0;
  for (int j = 0; j <= d; ++j) s += w[j] * y(k + j);
  return s;
}

}  // namespace

void TIDE_ELEV_AT_TIME(double t, float& level) {
  auto& b = bnd_def;
  const double th = t / 3600.0;
  const double t0 = run_def.tstartyrhrs;
  const double r = run_def.ramp;
  double sum = 0.0;
  int count = 0;
  const auto blend = [&](const Array1<float>& eta0, int m, double v) {
    sum += (1.0 - r) * eta0(m) + r * v;
    ++count;
  };

  for (int ib = 1; ib <= b.ntidebnd; ++ib) {
    auto& s = b.tidebnd(ib);
    const int m = bnd_middle_cell(s.ncells);
    BND_TIDAL_TERMS(s, th, t0, b.camp, b.samp);
    blend(s.eta0, m, BND_TIDAL_CELL_SUM(s, m, b.camp, b.samp) + s.offset);
  }
  for (int ib = 1; ib <= b.nwsebnd; ++ib) {
    const auto& s = b.wsebnd(ib);
    const int m = bnd_middle_cell(s.ncells);
    double v = s.wseconst;
    if (s.npts > 0)
      v = series_at(s.times, s.npts, s.order, s.ipt, th, [&](int k) { return s.values(k); });
    blend(s.eta0, m, v + s.offset);
  }
  for (int ib = 1; ib <= b.nmwsebnd; ++ib) {
    const auto& s = b.mwsebnd(ib);
    const int m = bnd_middle_cell(s.ncells);
    const double v =
        series_at(s.times, s.npts, s.order, s.ipt, th, [&](int k) { return s.values(k, m); });
    blend(s.eta0, m, v + s.offset);
  }
  for (int ib = 1; ib <= b.nmwsevelbnd; ++ib) {
    const auto& s = b.mwsevelbnd(ib);
    const int m = bnd_middle_cell(s.ncells);
    const double v =
        series_at(s.times, s.npts, s.order, s.ipt, th, [&](int k) { return s.wsevalues(k, m); });
    blend(s.eta0, m, v + s.offset);
  }
  for (int ib = 1; ib <= b.ntdbwsebnd; ++ib) {
    const auto& s = b.tdbwsebnd(ib);
    const int m = bnd_middle_cell(s.ncells);
    blend(s.eta0, m, s.offset + BND_TDB_LEVEL_SUM(s, m, th + t0));
  }
  for (int ib = 1; ib <= b.ntdbwsevelbnd; ++ib) {
    const auto& s = b.tdbwsevelbnd(ib);
    const int m = bnd_middle_cell(s.ncells);
    blend(s.eta0, m, s.offset + BND_TDB_LEVEL_SUM(s, m, th + t0));
  }
  level = static_cast<float>(sum / std::max(count, 1));
}

}  // namespace zor
