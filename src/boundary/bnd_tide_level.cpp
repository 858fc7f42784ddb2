// The tide level at a time: one water level standing for the open boundaries. It is the mean
// over every water-level boundary of its forced level at the string's middle cell m, blended
// with that cell's start level by the ramp r:
//   level = (1 / N) sum_b [ (1 - r) eta0_b(m) + r v_b(t) ],   m = max(1, n / 2),   0 when N = 0
// with v_b the boundary's own forcing at t (hours of model time):
//   tidal, harmonic and tidal-database strings: offset + the constituent sum of cell m, evaluated
//     by the boundary update's own routines (nodal factors, equilibrium arguments, phase lags);
//   single level: the curve at t (the constant without a curve) + offset;
//   level series per cell: the middle cell's series at t + offset.
// The along-string level gradient is zero at the middle cell, from which it is measured.
// Curves and series are interpolated with at most three Lagrange weights (quadratic at most),
// the search starting from the position the boundary update keeps; that position is left as it
// is, so the flow's own boundary update is not disturbed.
//
// The kinds are walked through the kind table (bnd_each_kind), in kind order and each kind in
// record order; a kind forces a level when it has a forced_level below.
#include <algorithm>
#include <span>

#include "boundary/feature.h"
#include "util/num_lib.h"
#include "util/run_def.h"

namespace zor {

namespace bnd_tide {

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

// The forced level v_b(th) at middle cell m of a string of each water-level kind; t0 is the
// start's hours from 1 January of its year. The tidal terms go through the boundaries' work
// arrays camp, samp.
double forced_level(tidal_bnd_type& s, int m, double th, double t0) {
  auto& b = bnd_def;
  BND_TIDAL_TERMS(s, th, t0, b.camp, b.samp);
  return BND_TIDAL_CELL_SUM(s, m, b.camp, b.samp) + s.offset;
}

double forced_level(const wse_bnd_type& s, int, double th, double) {
  double v = s.wseconst;
  if (s.npts > 0)
    v = series_at(s.times, s.npts, s.order, s.ipt, th, [&](int k) { return s.values(k); });
  return v + s.offset;
}

double forced_level(const mwse_bnd_type& s, int m, double th, double) {
  const double v =
      series_at(s.times, s.npts, s.order, s.ipt, th, [&](int k) { return s.values(k, m); });
  return v + s.offset;
}

double forced_level(const mwsevel_bnd_type& s, int m, double th, double) {
  const double v =
      series_at(s.times, s.npts, s.order, s.ipt, th, [&](int k) { return s.wsevalues(k, m); });
  return v + s.offset;
}

double forced_level(const tdb_wse_bnd_type& s, int m, double th, double t0) {
  return s.offset + BND_TDB_LEVEL_SUM(s, m, th + t0);
}

double forced_level(const tdb_wsevel_bnd_type& s, int m, double th, double t0) {
  return s.offset + BND_TDB_LEVEL_SUM(s, m, th + t0);
}

}  // namespace bnd_tide

float bnd_tide_level(double th, double r) {
  const double t0 = run_def.tstartyrhrs;
  double sum = 0.0;
  int count = 0;
  bnd_each_kind(bnd_def, [&](int, auto& recs, int n) {
    if constexpr (requires { bnd_tide::forced_level(recs(1), 1, th, t0); }) {
      for (int ib = 1; ib <= n; ++ib) {
        auto& s = recs(ib);
        const int m = bnd_middle_cell(s.ncells);
        const double v = bnd_tide::forced_level(s, m, th, t0);
        sum += (1.0 - r) * s.eta0(m) + r * v;
        ++count;
      }
    }
  });
  return static_cast<float>(sum / std::max(count, 1));
}

}  // namespace zor
