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
//      per width over the string's length, carried by the water entering through the string's
//      faces (INFLOW_RATE);
//   2. every string with an inflow series (kg/s): the series at the model time, shared over the
//      size classes and carried by the water entering through the string's faces, replaces
//      the ghosts' capacities of stage 1, so that the string brings in that rate. The specified
//      and the carried totals are reported per string.
// What a face brings in is its entering water times the ghost's concentration, -F C_g, into a
// wet cell as into a dry one (which lays it on its bed: sed_inflow_onto_dry_cells). So a
// string's rate R over the water W entering through its faces in the step is
//   C_g = R / W   at every face where water enters,   sum over those faces of -F C_g = R,
// whatever the current in the boundary cells and however many of them are wet. A string
// through which no water enters, or so little that C_g would pass the concentration limit,
// brings in less than its rate: warned once per string, with the size of the shortfall. Such
// a face brings in its rate by advection alone: the concentration equation adds no diffusion
// between the ghost and the cell beside it (inflow_carries_rate), which would bring in more.
//
// Units: concentrations kg/m^3, SEDIMENT_INFLOW_TRANSPORT_RATE kg/m/s, series rates kg/s.
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "util/num_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Smallest top-layer fraction of a class a ghost's potential capacity is scaled up by; below
// it the class is taken as absent and its potential capacity as 0.
constexpr float kMinTopLayerFraction = 1e-6f;
// Share of its rate a string may fall short by in a step without a warning (rounding).
constexpr double kShortfallTolerance = 1e-4;

// The water entering the grid through the open faces of a string in this step (m^3/s): the
// sum of -F over its faces with F < 0, dry cells included.
template <class Str>
double entering_water(const Str& str) {
  const auto& flux = flow_def.flux;
  double W = 0.0;
  for (int c = 1; c <= str.ncells; ++c) {
    const float F = flux(str.cells(c), str.faces(c));
    if (F < 0.0f) W -= F;
  }
  return W;
}

// The length of a string's open faces (m).
template <class Str>
double string_length(const Str& str) {
  const auto& ds = grid_def.ds;
  double L = 0.0;
  for (int c = 1; c <= str.ncells; ++c) L += ds(str.cells(c), str.faces(c));
  return L;
}

// The concentration that carries the rate R (kg/s) in the entering water W (m^3/s), held at
// the concentration limit; 0 when no water enters.
float carried_concentration(double R, double W) {
  if (!(W > 0.0)) return 0.0f;
  return static_cast<float>(std::min(R / W, static_cast<double>(kMaxConcentration)));
}

// The rate the string's inflow faces bring in with the ghosts' potential capacities as they
// stand (kg/s): sum over the faces and classes of -F p_i,k CtstarP_g,k, the concentration the
// concentration equation takes at the face (SED_BNDTERMS).
template <class Str>
double carried_rate(const Str& str) {
  const auto& s = sed_def;
  const auto& flux = flow_def.flux;
  const auto& cell2cell = grid_def.cell2cell;
  double q = 0.0;
  for (int c = 1; c <= str.ncells; ++c) {
    const int i = str.cells(c), k = str.faces(c);
    const float F = flux(i, k);
    if (!(F < 0.0f)) continue;
    const int g = cell2cell(i, k);
    for (int ks = 1; ks <= s.nsed; ++ks)
      q += -static_cast<double>(F) * s.pbk(i, ks, 1) * s.CtstarP(g, ks);
  }
  return q;
}

// A string brings in less than its rate.
bool falls_short(double specified, double carried) {
  return carried < (1.0 - kShortfallTolerance) * specified;
}

// The warning of the first step in which a string brings in less than its rate: the string,
// the two rates and why. `densest` is the largest concentration the rate of a class asks of
// the entering water W (kg/m^3).
void warn_shortfall(const std::string& label, const char* given, double specified, double carried,
                    double W, double densest) {
  std::string why;
  if (!(W > 0.0))
    why = "  No water entered the grid through its faces";
  else if (densest > kMaxConcentration)
    why = fmt::format(
        "  The {:.7g} m^3/s of water entering would carry it at {:.7g} kg/m^3, "
        "above the limit of {:g} kg/m^3",
        W, densest, kMaxConcentration);
  else
    why = "  A size class of the rate is absent from the top layer of the cells the water enters";
  warn({fmt::format(" WARNING: Sediment inflow at boundary {} fell short of {} at {:.4f} h", label,
                    given, run_def.timehrs),
        fmt::format("  {:.7g} of {:.7g} kg/sec entered ({:.7g} kg/sec short)", carried, specified,
                    specified - carried),
        why, "  Later shortfalls of this boundary are not warned"});
}

// Stage 1. At an inflow face k of boundary cell i, ghost g, flux F < 0 (m^3/s):
//   CAPACITY, CLEAR_WATER:  CtstarP_g,k = f_load CtstarP_i,k      (f_load 0 for clear water)
//   INFLOW_RATE:            CtstarP_g,k = min(q_in L / W, C_max)
// with q_in the card's rate per width (kg/m/s), L the length of the string's open faces and
// W the water entering through them (m^3/s): the string brings in q_in L kg/s, as the card
// gives, shared over the faces by the water each takes, however many of its cells are wet or
// take water. The cell's own unit discharge h U would not: a cross current or a tide in the
// cell has nothing to do with what enters, and a dry cell has none.
// Outflow and still faces keep their ghosts as they are.
void inflow_condition_ghosts() {
  auto& s = sed_def;
  const auto& b = bnd_def;
  const auto& cell2cell = grid_def.cell2cell;
  const auto& flux = flow_def.flux;
  auto& CtstarP = s.CtstarP;
  if (s.isedinflow != 1 && s.isedinflow != 2) return;
  const bool by_rate = s.isedinflow == 2;
  if (by_rate && static_cast<int>(s.inflow_short_warned.size()) != b.nbndstr)
    s.inflow_short_warned.assign(static_cast<std::size_t>(b.nbndstr), 0);
  for (int n = 1; n <= b.nbndstr; ++n) {
    const auto& str = b.bndstr(n);
    const double specified = by_rate ? s.qsedinflow * string_length(str) : 0.0;
    const double W = by_rate ? entering_water(str) : 0.0;
    const float C_in = by_rate ? carried_concentration(specified, W) : 0.0f;
    for (int c = 1; c <= str.ncells; ++c) {
      const int i = str.cells(c), k = str.faces(c);
      if (!(flux(i, k) < 0.0f)) continue;
      const int g = cell2cell(i, k);
      for (int ks = 1; ks <= s.nsed; ++ks)
        CtstarP(g, ks) = by_rate ? C_in : s.sedloadfac * CtstarP(i, ks);
      s.inflow_rate_ghost[static_cast<std::size_t>(g - 1)] = by_rate ? 1 : 0;
    }
    if (!by_rate) continue;
    // A string with an inflow series is warned of by the series.
    bool series = false;
    for (int j = 1; j <= s.nsedbnd; ++j)
      series = series || (s.sedbnd(j).bndkind == str.code && s.sedbnd(j).bndrec == str.rec);
    if (series) continue;
    char& warned = s.inflow_short_warned[static_cast<std::size_t>(n - 1)];
    const double carried = carried_rate(str);
    if (warned != 0 || !falls_short(specified, carried)) continue;
    warned = 1;
    std::string label = std::to_string(n);
    bnd_kind_records(b, str.code, [&](const auto& recs, int count) {
      if (str.rec >= 1 && str.rec <= count) label = bnd_label(recs(str.rec));
    });
    warn_shortfall(label, "SEDIMENT_INFLOW_TRANSPORT_RATE", specified, carried, W,
                   W > 0.0 ? specified / W : 0.0);
  }
}

// Rate of column ks of record r over the step: the series' mean over the step, so that a string
// brings in the sand its series gives whatever the steps' lengths.
float series_rate(const sed_bnd_type& r, int ks) {
  return static_cast<float>(series_step_mean({r.times.data(), static_cast<std::size_t>(r.ntimes)},
                                             run_def.timehrs, run_def.stephrs,
                                             [&](int k) { return r.rates(k, ks); }));
}

// The rate of every class of record j over the step, ramp and loading factor applied,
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

  if (r.imode != 1) {
    float total = 0.0f;
    for (int ks = 1; ks <= s.nsed; ++ks) {
      rate(j, ks) = load * series_rate(r, ks);
      total += rate(j, ks);
    }
    return total;
  }

  const float total = load * series_rate(r, 1);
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

// Stage 2 for record j: the rate Q_k of each class carried by the water W entering through
// the string's faces (m^3/s), at every face where water enters, wet cell or dry:
//   C_k = min(Q_k / W, C_max),   Ctkstar_g,k = C_k,   CtstarP_g,k = C_k / p_i,k
// (p the boundary cell's top-layer fraction), so that the faces bring in sum -F C_k = Q_k. A
// dry cell lays what enters through its face on its bed (sed_inflow_onto_dry_cells). The ghost
// behind a wet outflow face copies its boundary cell.
void spread_over_faces(int j) {
  auto& s = sed_def;
  const auto& r = s.sedbnd(j);
  const auto& cell2cell = grid_def.cell2cell;
  const auto& flux = flow_def.flux;
  const auto& iwet = flow_def.iwet;
  const auto& pbk = s.pbk;
  auto& Ctkstar = s.Ctkstar;
  auto& CtstarP = s.CtstarP;

  const double W = entering_water(r);
  for (int c = 1; c <= r.ncells; ++c) {
    const int i = r.cells(c), k = r.faces(c);
    const int g = cell2cell(i, k);
    if (flux(i, k) < 0.0f) {
      s.inflow_rate_ghost[static_cast<std::size_t>(g - 1)] = 1;
      for (int ks = 1; ks <= s.nsed; ++ks) {
        const float C = carried_concentration(s.sedbndrate(j, ks), W);
        const float p_i = pbk(i, ks, 1);
        Ctkstar(g, ks) = C;
        CtstarP(g, ks) = p_i >= kMinTopLayerFraction ? C / p_i : 0.0f;
      }
    } else if (iwet(i) != 0) {
      for (int ks = 1; ks <= s.nsed; ++ks) {
        Ctkstar(g, ks) = Ctkstar(i, ks);
        CtstarP(g, ks) = CtstarP(i, ks);
      }
    }
  }
}

// The marks of the faces whose entering water brings a prescribed rate, cleared at every
// string's ghosts for the step's inflow conditions and series to set.
void clear_rate_marks() {
  auto& s = sed_def;
  const auto& b = bnd_def;
  const auto& cell2cell = grid_def.cell2cell;
  auto& mark = s.inflow_rate_ghost;
  if (static_cast<int>(mark.size()) != grid_def.ncellstot)
    mark.assign(static_cast<std::size_t>(grid_def.ncellstot), 0);
  for (int n = 1; n <= b.nbndstr; ++n) {
    const auto& str = b.bndstr(n);
    for (int c = 1; c <= str.ncells; ++c)
      mark[static_cast<std::size_t>(cell2cell(str.cells(c), str.faces(c)) - 1)] = 0;
  }
  for (int j = 1; j <= s.nsedbnd; ++j) {
    const auto& r = s.sedbnd(j);
    for (int c = 1; c <= r.ncells; ++c)
      mark[static_cast<std::size_t>(cell2cell(r.cells(c), r.faces(c)) - 1)] = 0;
  }
}

}  // namespace

void SED_INFLOW() {
  auto& s = sed_def;
  clear_rate_marks();
  inflow_condition_ghosts();
  for (int j = 1; j <= s.nsedbnd; ++j) {
    const float specified = string_rates(j);
    con_line(
        fmt::format(" Specified Total Inflow Sediment Transport Rate: {:.7g} kg/sec", specified));
    spread_over_faces(j);
    auto& r = s.sedbnd(j);
    const double carried = carried_rate(r);
    report({fmt::format(" Calculated Total Inflow Sediment Transport Rate: {:.7g} kg/sec",
                        static_cast<float>(carried))});
    if (r.short_warned || !falls_short(specified, carried)) continue;
    r.short_warned = true;
    const double W = entering_water(r);
    double densest = 0.0;
    for (int ks = 1; ks <= s.nsed; ++ks)
      densest = std::max(densest, W > 0.0 ? s.sedbndrate(j, ks) / W : 0.0);
    warn_shortfall(r.label, "its series", specified, carried, W, densest);
  }
}

}  // namespace zor
