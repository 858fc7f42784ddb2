// Sediment entering the model through the open boundaries: the capacity concentrations of the
// ghost cells behind the inflow faces, which the concentration equation takes as the incoming
// sediment.
//
//        boundary cell i       ghost g = cell2cell(i, k)
//   +-------------------+- - - - - - -+
//   |                   |             |     inflow face: flux(i, k) < 0
//   |   h, uv, Ctkstar  k   Ctkstar_g |     (water enters cell i through face k, length ds)
//   |                   |             |
//   +-------------------+- - - - - - -+
//
// Two stages:
//   1. every open boundary string, every inflow face: the ghost's capacity is the boundary
//      cell's times the loading factor (CAPACITY, CLEAR_WATER), or the one given transport rate
//      per width carried by the unit discharge entering through the face (INFLOW_RATE);
//   2. every string with an inflow series (kg/s): the series at the model time, shared over the
//      size classes and over the string's wet inflow faces in proportion to their lengths,
//      replaces the ghosts' capacities of stage 1, so that the string carries exactly that rate.
//      The specified and the carried totals are reported per string.
//
// Units: concentrations kg/m^3, SEDIMENT_INFLOW_TRANSPORT_RATE kg/m/s, series rates kg/s.
#include <fmt/format.h>

#include <algorithm>

#include "base/console.h"
#include "base/diag.h"
#include "boundary/bnd_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "util/num_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Smallest unit discharge (m^2/s) a rate per width is divided by: still or nearly still water
// at an inflow face gives a large but finite concentration, not an infinite one.
constexpr float kMinUnitDischarge = 1e-5f;
// Smallest top-layer fraction of a class a ghost's potential capacity is scaled up by; below
// it the class is taken as absent and its potential capacity as 0.
constexpr float kMinTopLayerFraction = 1e-6f;

float unit_discharge(int i) { return std::max(flow_def.h(i) * flow_def.uv(i), kMinUnitDischarge); }

// Stage 1. At an inflow face k of boundary cell i, ghost g, flux F < 0 (m^3/s) through the
// face of length ds:
//   CAPACITY, CLEAR_WATER:  CtstarP_g,k = f_load CtstarP_i,k      (f_load 0 for clear water)
//   INFLOW_RATE:            CtstarP_g,k = q_in / max(-F / ds, 1e-5)  (q_in in kg/m/s)
// The rate is carried by the water that enters through the face, its unit discharge -F / ds,
// so that the face brings q_in ds kg/s, as the card gives, into a wet cell as into a dry one
// (which lays it on its bed). The cell's own unit discharge h U would not: a cross current or
// a tide in the cell has nothing to do with what enters, and a dry cell has none.
// Outflow and still faces keep their ghosts as they are.
void inflow_condition_ghosts() {
  const auto& s = sed_def;
  const auto& b = bnd_def;
  const auto& cell2cell = grid_def.cell2cell;
  const auto& flux = flow_def.flux;
  const auto& ds = grid_def.ds;
  auto& CtstarP = sed_def.CtstarP;
  if (s.isedinflow != 1 && s.isedinflow != 2) return;
  for (int n = 1; n <= b.nbndstr; ++n) {
    const auto& str = b.bndstr(n);
    for (int c = 1; c <= str.ncells; ++c) {
      const int i = str.cells(c), k = str.faces(c);
      if (!(flux(i, k) < 0.0f)) continue;
      const int g = cell2cell(i, k);
      if (s.isedinflow == 1) {
        for (int ks = 1; ks <= s.nsed; ++ks) CtstarP(g, ks) = s.sedloadfac * CtstarP(i, ks);
      } else {
        const float C_in = s.qsedinflow / std::max(-flux(i, k) / ds(i, k), kMinUnitDischarge);
        for (int ks = 1; ks <= s.nsed; ++ks) CtstarP(g, ks) = C_in;
      }
    }
  }
}

// Rate of column ks of record r at the series point p.
float series_rate(const sed_bnd_type& r, int ks, const SeriesPoint& p) {
  return static_cast<float>((1.0 - p.w) * r.rates(p.lo, ks) + p.w * r.rates(p.hi, ks));
}

// The rate of every class of record j at the current time, ramp and loading factor applied,
// into sedbndrate(j, .); returns their total (kg/s). A total-rate series is shared over the
// classes as the mean top-layer composition of the string's cells (wet or dry) at the previous
// level, and each ghost of the string takes its own cell's composition; a single-size bed has
// the one class, fraction 1.
float string_rates(int j) {
  auto& s = sed_def;
  auto& r = s.sedbnd(j);
  auto& rate = s.sedbndrate;
  const auto& cell2cell = grid_def.cell2cell;
  const float load = run_def.ramp * s.sedloadfac;
  const SeriesPoint w =
      series_point({r.times.data(), static_cast<std::size_t>(r.ntimes)}, r.inc, run_def.timehrs);

  if (r.imode != 1) {
    float total = 0.0f;
    for (int ks = 1; ks <= s.nsed; ++ks) {
      rate(j, ks) = load * series_rate(r, ks, w);
      total += rate(j, ks);
    }
    return total;
  }

  const float total = load * series_rate(r, 1, w);
  if (s.singlesize) {
    for (int ks = 1; ks <= s.nsed; ++ks) rate(j, ks) = total;
    return total;
  }
  const auto& pbk1 = s.pbk1;
  auto& fraction = s.mixing_fraction;
  for (int ks = 1; ks <= s.nsed; ++ks) {
    double sum = 0.0;
    for (int c = 1; c <= r.ncells; ++c) {
      const int i = r.cells(c);
      sum += pbk1(i, ks);
      fraction(cell2cell(i, r.faces(c)), ks) = s.mixing_fraction_prev(i, ks);
    }
    const float fr = r.ncells > 0 ? static_cast<float>(sum / r.ncells) : 0.0f;
    rate(j, ks) = fr * total;
  }
  return total;
}

// Stage 2 for record j: the rate Q_k of each class spread over the wet inflow faces of the
// string by their lengths, as the depth-averaged concentration the boundary cell's unit
// discharge carries through each face:
//   L = sum of ds over the wet inflow faces,   C_k = Q_k / (L max(h U, 1e-5)),
//   Ctkstar_g,k = C_k,   CtstarP_g,k = C_k / p_i,k  (p the boundary cell's top-layer fraction).
// The ghost behind a wet outflow face copies its boundary cell. A dry cell lays what enters
// through its face on its bed (sed_inflow_onto_dry_cells): the string's rate goes through its
// wet faces, so the ghost behind a dry inflow face brings none.
// Returns the rate the faces carry, sum of h U ds C_k (kg/s).
double spread_over_faces(int j) {
  auto& s = sed_def;
  const auto& r = s.sedbnd(j);
  const auto& cell2cell = grid_def.cell2cell;
  const auto& ds = grid_def.ds;
  const auto& flux = flow_def.flux;
  const auto& iwet = flow_def.iwet;
  const auto& h = flow_def.h;
  const auto& uv = flow_def.uv;
  const auto& pbk = s.pbk;
  auto& Ctkstar = s.Ctkstar;
  auto& CtstarP = s.CtstarP;

  double L = 0.0;
  for (int c = 1; c <= r.ncells; ++c) {
    const int i = r.cells(c), k = r.faces(c);
    if (iwet(i) != 0 && flux(i, k) < 0.0f) L += ds(i, k);
  }
  L = std::max(L, 1e-15);

  double carried = 0.0;
  for (int c = 1; c <= r.ncells; ++c) {
    const int i = r.cells(c), k = r.faces(c);
    const int g = cell2cell(i, k);
    if (iwet(i) == 0) {
      if (flux(i, k) < 0.0f)
        for (int ks = 1; ks <= s.nsed; ++ks) Ctkstar(g, ks) = CtstarP(g, ks) = 0.0f;
      continue;
    }
    if (!(flux(i, k) < 0.0f)) {
      for (int ks = 1; ks <= s.nsed; ++ks) {
        Ctkstar(g, ks) = Ctkstar(i, ks);
        CtstarP(g, ks) = CtstarP(i, ks);
      }
      continue;
    }
    const double hU = unit_discharge(i);
    for (int ks = 1; ks <= s.nsed; ++ks) {
      const float C = static_cast<float>(s.sedbndrate(j, ks) / (L * hU));
      const float p_i = pbk(i, ks, 1);
      Ctkstar(g, ks) = C;
      CtstarP(g, ks) = p_i >= kMinTopLayerFraction ? C / p_i : 0.0f;
      carried += static_cast<double>(h(i)) * uv(i) * ds(i, k) * C;
    }
  }
  return carried;
}

}  // namespace

void SED_INFLOW() {
  inflow_condition_ghosts();
  for (int j = 1; j <= sed_def.nsedbnd; ++j) {
    const float specified = string_rates(j);
    con_line(
        fmt::format(" Specified Total Inflow Sediment Transport Rate: {:.7g} kg/sec", specified));
    const float carried = static_cast<float>(spread_over_faces(j));
    report(
        {fmt::format(" Calculated Total Inflow Sediment Transport Rate: {:.7g} kg/sec", carried)});
  }
}

}  // namespace zor
