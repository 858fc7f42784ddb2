// Boundary values at the model time t (hours from the start of the run), once per flow step:
//   flux          fluxcur = mean of r F over the step (t - span, t): a discharge is a rate,
//                 and the step passes its volume, ramp included (a level below is a state,
//                 taken at t)
//   tidal         S_j = offset + sum_k f_k A_k cos(w_k (t + t0) + V_k - g_k + lag_jk)
//   harmonic      S_j = offset + sum_k A_k cos(w_k t - g_k + lag_jk)
//                 wsebc_j = (1 - r) eta0_j + r (S_j + gradterm_j)
//   level         wsebc_j = (1 - r) eta0_j + r (F(t) + offset + gradterm_j)
//   per-cell      wsebc_j = (1 - r) eta0_j + r (F_j(t) + offset), velocities likewise from
//                 ubc0, vbc0 without offset
//   database      S_j = offset + sum_k f_k A_jk cos(w_k (t + t0) + V_k - g_jk), currents
//                 likewise, turned into the grid frame
// r is the ramp and t0 the hours from 1 January of the start year to the start of the run.
// Series are interpolated with Lagrange weights of the record's order over at most four points;
// a level is then held within the two records the time lies between (a quadratic through a
// turn of the curve would otherwise overshoot it, or leave a flat stretch).
//
// The constituent sums use cos(a_k + lag_jk) = cos a_k cos lag_jk - sin a_k sin lag_jk: the
// phase a_k is the same for every cell of a string, so a step costs one cosine and one sine per
// constituent and a multiply-add per cell and constituent.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "boundary/feature.h"
#include "forcing/feature.h"
#include "solvers/series_lib.h"
#include "util/feature.h"
#include "util/math_const.h"
#include "util/num_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Interpolation window of a series at t: weights w(1..d+1) over times(k..k+d). A time earlier
// than the window kept from the last call (a restarted step) searches again from the start.
struct Window {
  double w[4] = {0.0, 0.0, 0.0, 0.0};
  int d = -1;
  int k = 1;
};

Window series_window(const Array1<double>& times, int npts, int order, int& ipt, double t) {
  Window win;
  if (npts <= 0) return win;
  if (ipt < 1 || ipt > npts || t < times(ipt)) ipt = 1;
  plagr_fit(std::span<const double>(times.data(), static_cast<std::size_t>(npts)), t,
            std::span<double>(win.w, 4), order, win.d, &ipt);
  win.k = ipt;
  return win;
}

double eval(const Window& win, const Array1<float>& v) {
  double s = 0.0;
  for (int j = 0; j <= win.d; ++j) s += win.w[j] * v(win.k + j);
  return s;
}

double eval_column(const Window& win, const Array2<float>& v, int cell) {
  double s = 0.0;
  for (int j = 0; j <= win.d; ++j) s += win.w[j] * v(win.k + j, cell);
  return s;
}

// The interpolated level held within the two records of the window that t lies between.
double level_at(const Window& win, const Array1<double>& times, double t, const Array1<float>& v) {
  return held_within_records(times, win.k, win.k + win.d, t, eval(win, v),
                             [&](int j) { return double(v(j)); });
}

double level_at(const Window& win, const Array1<double>& times, double t, const Array2<float>& v,
                int cell) {
  return held_within_records(times, win.k, win.k + win.d, t, eval_column(win, v, cell),
                             [&](int j) { return double(v(j, cell)); });
}

// Mean of the interpolated series over the step (t - span, t), its integral over the step
// divided by the span:
//   q = (1 / span) integral_{t - span}^{t} F(s) ds,
// so that the volume a discharge curve passes is the curve's own on any sequence of steps
// (the value at the step's end would miss it wherever the steps change length on a rising or
// falling curve). Between two records the interpolant is one polynomial of degree at most 3,
// and before and after the records a constant: the step is cut at the records it spans and
// each piece is integrated with three-point Gauss-Legendre quadrature, exact to degree 5
// (Abramowitz and Stegun 1964, 25.4.29). A step that holds the time (span 0) takes F(t).
template <class Weight>
double series_mean(const Array1<double>& times, int npts, int order, int& ipt,
                   const Array1<float>& v, double t, double span, Weight weight) {
  if (!(span > 0.0)) return weight(t) * eval(series_window(times, npts, order, ipt, t), v);
  const double t0 = t - span;
  // Gauss-Legendre nodes +-sqrt(3/5) and 0 on [-1, 1], weights 5/9 and 8/9.
  constexpr double kNode = 0.7745966692414834;
  constexpr double kOuter = 5.0 / 9.0, kMiddle = 8.0 / 9.0;
  if (ipt < 1 || ipt > npts || t0 < times(ipt)) ipt = 1;
  const auto at = [&](double s) {
    return weight(s) * eval(series_window(times, npts, order, ipt, s), v);
  };
  const std::span<const double> all(npts > 0 ? &times(1) : nullptr, static_cast<std::size_t>(npts));
  // In time order: the window only moves forward.
  return mean_over_step(all, t, span, [&](double a, double b, std::size_t) {
    const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
    const double fl = at(mid - kNode * half);
    const double fm = at(mid);
    const double fr = at(mid + kNode * half);
    return half * (kOuter * (fl + fr) + kMiddle * fm);
  });
}

// A river's discharge over the step: the mean of r F over the step (t - span, t). Past the ramp
// (or without one) r = 1, the ramp the step ends with. A step that holds the time (span 0)
// takes r F at t.
void update_flux(flux_bnd_type& b, double t, double span, float r, double ramp_hours) {
  const auto whole = [](double) { return 1.0; };
  const auto ramp = [ramp_hours](double s) { return ramp_at(s, ramp_hours); };
  const bool series = b.fluxtype == 2;
  const auto mean = [&](double end, double length, auto weight) {
    return series ? series_mean(b.times, b.npts, b.order, b.ipt, b.values, end, length, weight)
                  : weight(end) * b.fluxconst;
  };
  if (!(ramp_hours > 0.0 && t - span < ramp_hours)) {
    b.fluxcur = static_cast<float>(r * mean(t, span, whole));
    return;
  }
  if (!(span > 0.0)) {
    b.fluxcur = static_cast<float>(mean(t, 0.0, ramp));
    return;
  }
  if (!series) {
    b.fluxcur = static_cast<float>(ramp_mean(t, span, ramp_hours) * b.fluxconst);
    return;
  }
  // The step cut at the ramp's end, where the ramp's curvature jumps, so that each part's
  // quadrature takes a smooth function.
  const double t0 = t - span, tr = std::min(t, ramp_hours);
  double volume = (tr - t0) * mean(tr, tr - t0, ramp);
  if (t > tr) volume += (t - tr) * mean(t, t - tr, whole);
  b.fluxcur = static_cast<float>(volume / span);
}

void make_lag_terms(tidal_bnd_type& b) {
  const int n = b.ncells, m = b.ncons;
  if (b.coslag.size(1) == n && b.coslag.size(2) == m) return;
  b.coslag.resize(n, m);
  b.sinlag.resize(n, m);
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= m; ++k) {
      b.coslag(j, k) = std::cos(b.lag(j, k));
      b.sinlag(j, k) = std::sin(b.lag(j, k));
    }
}

bool is_lagged(const tidal_bnd_type& b) { return b.incdir > -900.0 && b.ncons > 0; }

void update_tidal(tidal_bnd_type& b, double t, double t0, float r) {
  auto& camp = bnd_def.camp;
  auto& samp = bnd_def.samp;
  BND_TIDAL_TERMS(b, t, t0, camp, samp);
  for (int j = 1; j <= b.ncells; ++j) {
    double s = BND_TIDAL_CELL_SUM(b, j, camp, samp);
    s += b.offset + b.gradterm(j);
    b.wsebc(j) = static_cast<float>((1.0 - r) * b.eta0(j) + r * s);
  }
}

void update_wse(wse_bnd_type& b, double t, float r) {
  double f = b.wseconst;
  if (b.npts > 0)
    f = level_at(series_window(b.times, b.npts, b.order, b.ipt, t), b.times, t, b.values);
  for (int j = 1; j <= b.ncells; ++j)
    b.wsebc(j) = static_cast<float>((1.0 - r) * b.eta0(j) + r * (f + b.offset + b.gradterm(j)));
}

void update_mwse(mwse_bnd_type& b, double t, float r) {
  const Window win = series_window(b.times, b.npts, b.order, b.ipt, t);
  for (int j = 1; j <= b.ncells; ++j)
    b.wsebc(j) = static_cast<float>((1.0 - r) * b.eta0(j) +
                                    r * (level_at(win, b.times, t, b.values, j) + b.offset));
}

void update_mwsevel(mwsevel_bnd_type& b, double t, float r) {
  const Window win = series_window(b.times, b.npts, b.order, b.ipt, t);
  for (int j = 1; j <= b.ncells; ++j) {
    b.wsebc(j) = static_cast<float>((1.0 - r) * b.eta0(j) +
                                    r * (level_at(win, b.times, t, b.wsevalues, j) + b.offset));
    b.ubc(j) = static_cast<float>((1.0 - r) * b.ubc0(j) + r * eval_column(win, b.uvalues, j));
    b.vbc(j) = static_cast<float>((1.0 - r) * b.vbc0(j) + r * eval_column(win, b.vvalues, j));
  }
}

// sum_k f_k A_jk cos(w_k (t + t0) + V_k - g_jk) of one cell of a tidal-database string (levels
// and currents alike).
template <class Rec>
double database_sum(const Rec& b, const Array2<float>& amp, const Array2<double>& phase, int j,
                    double tt) {
  double s = 0.0;
  for (int k = 1; k <= b.ncons; ++k)
    s += static_cast<double>(amp(j, k)) * b.nodalf(k) *
         std::cos(b.speed(k) * tt + b.eqarg(k) - phase(j, k));
  return s;
}

void update_tdbwse(tdb_wse_bnd_type& b, double tt, float r) {
  for (int j = 1; j <= b.ncells; ++j) {
    const double s = b.offset + BND_TDB_LEVEL_SUM(b, j, tt);
    b.wsebc(j) = static_cast<float>(r * s + (1.0 - r) * b.eta0(j));
  }
}

void update_tdbwsevel(tdb_wsevel_bnd_type& b, double tt, float r) {
  for (int j = 1; j <= b.ncells; ++j) {
    const double s = b.offset + BND_TDB_LEVEL_SUM(b, j, tt);
    b.wsebc(j) = static_cast<float>(r * s + (1.0 - r) * b.eta0(j));
    b.ubc(j) = static_cast<float>(database_sum(b, b.uamp, b.uphase, j, tt));
    b.vbc(j) = static_cast<float>(database_sum(b, b.vamp, b.vphase, j, tt));
  }
  ROTATE_VECTOR(b.ncells, b.ncells, static_cast<float>(b.vecangle * 180.0 / kPiD), b.ubc, b.vbc);
  for (int j = 1; j <= b.ncells; ++j) {
    b.ubc(j) = r * b.ubc(j) + (1.0f - r) * b.ubc0(j);
    b.vbc(j) = r * b.vbc(j) + (1.0f - r) * b.vbc0(j);
  }
}

// The time of the evaluation: hours from the start of the run, the start's hours from the
// start of its year, the hours the step spans (back from t), and the ramp.
struct UpdateTime {
  double t, t0, span;
  float r;
  double ramp_hours;  // the ramp's duration (h); 0 without a ramp
};

void update_string(flux_bnd_type& b, const UpdateTime& c) {
  update_flux(b, c.t, c.span, c.r, c.ramp_hours);
}
void update_string(tidal_bnd_type& b, const UpdateTime& c) { update_tidal(b, c.t, c.t0, c.r); }
void update_string(wse_bnd_type& b, const UpdateTime& c) { update_wse(b, c.t, c.r); }
void update_string(mwse_bnd_type& b, const UpdateTime& c) { update_mwse(b, c.t, c.r); }
void update_string(mwsevel_bnd_type& b, const UpdateTime& c) { update_mwsevel(b, c.t, c.r); }
// Cross-shore values are integrated along the string within the flow step.
void update_string(xshore_bnd_type&, const UpdateTime&) {}

// Nested boundaries: each from its parent's records, read before the first of them.
void update_string(nest_wse_bnd_type& n, const UpdateTime& c) {
  const float r = c.r;
  NEST_BND_WSE(n, bnd_def.parentsim(n.parent));
  for (int j = 1; j <= n.ncells; ++j) n.wsebc(j) = r * n.wsecur(j) + (1.0f - r) * n.eta0(j);
}

void update_string(nest_wsevel_bnd_type& n, const UpdateTime& c) {
  const float r = c.r;
  const auto& par = bnd_def.parentsim(n.parent);
  NEST_BND_WSE(n, par);
  NEST_BND_VEL(n, par);
  for (int j = 1; j <= n.ncells; ++j) {
    n.wsebc(j) = r * n.wsecur(j) + (1.0f - r) * n.eta0(j);
    n.ubc(j) = r * n.ubc(j) + (1.0f - r) * n.ubc0(j);
    n.vbc(j) = r * n.vbc(j) + (1.0f - r) * n.vbc0(j);
  }
}

void update_string(tdb_wse_bnd_type& b, const UpdateTime& c) { update_tdbwse(b, c.t + c.t0, c.r); }
void update_string(tdb_wsevel_bnd_type& b, const UpdateTime& c) {
  update_tdbwsevel(b, c.t + c.t0, c.r);
}

}  // namespace

void BND_TIDAL_TERMS(tidal_bnd_type& b, double t, double t0, std::vector<double>& camp,
                     std::vector<double>& samp) {
  const int m = b.ncons;
  // Work arrays grown once to the most constituents, never per step.
  if (static_cast<int>(camp.size()) < m) camp.resize(static_cast<std::size_t>(m));
  if (static_cast<int>(samp.size()) < m) samp.resize(static_cast<std::size_t>(m));
  for (int k = 1; k <= m; ++k) {
    const double a =
        b.tidal ? b.speed(k) * (t + t0) + b.eqarg(k) - b.phase(k) : b.speed(k) * t - b.phase(k);
    const double amp = b.tidal ? static_cast<double>(b.amp(k)) * b.nodalf(k) : b.amp(k);
    camp[k - 1] = amp * std::cos(a);
    samp[k - 1] = amp * std::sin(a);
  }
  if (is_lagged(b)) make_lag_terms(b);
}

double BND_TIDAL_CELL_SUM(const tidal_bnd_type& b, int j, const std::vector<double>& camp,
                          const std::vector<double>& samp) {
  double s = 0.0;
  if (is_lagged(b)) {
    for (int k = 1; k <= b.ncons; ++k)
      s += camp[k - 1] * b.coslag(j, k) - samp[k - 1] * b.sinlag(j, k);
  } else {
    for (int k = 0; k < b.ncons; ++k) s += camp[k];
  }
  return s;
}

double BND_TDB_LEVEL_SUM(const tdb_wse_bnd_type& b, int j, double tt) {
  return database_sum(b, b.amp, b.phase, j, tt);
}

double BND_TDB_LEVEL_SUM(const tdb_wsevel_bnd_type& b, int j, double tt) {
  return database_sum(b, b.amp, b.phase, j, tt);
}

// Every string's values at the current model time, in the order of the string list; the
// parents' records are read after the strings forced by their own data, before the nested ones.
void BND_UPDATE() {
  auto& b = bnd_def;
  const auto& r = run_def;
  // A ramp of one step ends with that step: the step takes the whole forcing (as its ramp at
  // the step's end says), not the ramp's mean over it.
  const bool ramped = r.dtime0 > 0.0 && static_cast<long>(r.rampdur * 3600.0 / r.dtime0) > 1;
  const UpdateTime c{r.timehrs, r.tstartyrhrs, r.stephrs, r.ramp, ramped ? r.rampdur : 0.0};
  auto update = [&](auto& rec, const bnd_str_type&) { update_string(rec, c); };
  bnd_each_string(b, 1, kBndNestWse - 1, update);
  for (int p = 1; p <= b.nparentsim; ++p) {
    NEST_READ_WSE(b.parentsim(p));
    if (b.parentsim(p).readvel) NEST_READ_VEL(b.parentsim(p));
  }
  bnd_each_string(b, kBndNestWse, kBndKinds, update);
}

}  // namespace zor
