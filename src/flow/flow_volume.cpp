// The water of a finished flow step: each cell gives no more than it holds, and its level
// follows from the water that crossed its faces and passed its structures.
//
// The outer iterations end with face fluxes F (m^3/s, positive out of the cell, the same
// number with opposite signs on the two sides of a face) and the discharges the structures
// moved; their continuity residual is what the last pressure-correction solve left. The level of
// every computational cell is then set from those transfers, in the storage form of the
// pressure-correction equation:
//
//   s (p - p*) = In - Out,    s = c phi A / (g dt),    p* = (c1 p1 - c2 p2) / c
//
// (two levels: c = c1 = 1, c2 = 0, so p* = p1; three levels: c = ctl, c1 = ctl1, c2 = ctl2;
// phi the porosity of a wet rubble-mound cell, 1 elsewhere). What leaves one cell enters its
// neighbour to the last bit, whatever residual the step ended with: the convergence limits
// govern the accuracy of the step, not its water.
//
// Before that, the outflow of each cell is bounded by the water it holds, W (m^3/s over the
// step, in the time scheme's measure: see storage_of); its outflows are scaled by one share
// theta, on every face and structure it gives through, so that
//
//   theta Out <= W + In_lb,        theta = min(1, max(0, W + In_lb) / Out),
//
// In_lb being a lower bound of what flows in: a first pass counts no inflow from other cells;
// then the cells still below 1 are swept in flow order, each taking the inflow of each giving
// neighbour scaled by that neighbour's share as it stands, until a sweep raises no share. Where
// no ring of limited cells passes water round, one sweep finds every share with its givers'
// final shares, whatever the volume Courant number (a step that carries many cells' water
// through a cell). Shares only grow, so the inflow each cell finally receives is at least In_lb
// and no cell ends below its bed (the draining time step of Bollermann et al. 2011, passed on
// from cell to cell). A structure takes the least share of the cells it takes water from, so
// that the water each of them gives through it is one discharge per unit face length, as the
// salinity and the sediment carry it.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/fatal.h"
#include "boundary/feature.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "structures/feature.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Multiple of eps (single precision) times the size of a continuity's terms within which its
// single-precision evaluation can close: a few roundings of the sum of the face fluxes and of
// the storage term.
constexpr double kContinuityRounding = 4.0;

// Sweeps of the shares in flow order at most. Each sweep visits every cell still below its
// share of 1 after the givers it waits for, so without structures and without a ring of
// limited cells passing water round (an eddy) the first sweep reaches the end and the second
// only confirms it; every structure in series and every turn of such a ring asks one more. Every
// sweep gives safe shares, so a cell past the last gives no more than it holds, only perhaps less
// than it could, and the run says so.
constexpr int kShareSweeps = 1000;

// Scratch of the closure: the flow module's, sized by size_flow_scratch.
VolumeWork& vwork = flow_def.volumework;

// Takes the rubble mounds' porosity as the structures stand.
void take_pore_shares() {
  vwork.pores.fill(1.0f);
  STRUCT_PORE_SHARE(vwork.pores);
}

// Storage of cell i: s = c phi A / (g dt), its level with no net transfer, p*, and the water it
// holds for the step in the time scheme's own measure (m^3/s over the step):
//
//   W = (phi A / (g dt)) (c p1 - c2 p2 - g zb)      (two levels: phi A (p1/g - zb) / dt)
//
// With three levels the scheme keeps W = c V_n - c2 V_(n-1) (V the volume over the bed), not V
// itself: a cell whose faces all close goes on changing by c2/c of its last change until V
// reaches W. Keeping W >= 0 keeps V >= 0 at every later level: V_n = (W_n + c2 V_(n-1))/c.
// The first step of such a run, which takes two levels, therefore gives at most the share
// 1 - c2/c of what the cell holds, V_n >= (c2/c) V_(n-1), so that the three-level step after it
// starts from W >= 0: a cell emptied by a two-level step would otherwise be carried below its
// bed by the next step's extrapolation of its fall.
// A step that takes the share r < 1 of the memory M (the level shift's rule) releases r M and
// carries (1 - r) M: the kept water is V + M, and a cell whose memory falls (M < 0) gives at
// most V1 + M, the share (1 - r) M = c2 (p2 - pmem) below what the step's own p2 holds.
struct Storage {
  double s, p_star, held;
};
Storage storage_of(int i) {
  const auto& f = flow_def;
  const auto& hy = hydro_def;
  const bool three = run_def.ntlev != 1;
  const double c = three ? hy.ctl : 1.0;
  const double c2 = three ? hy.ctl2 : 0.0;
  const double phi = f.iwet(i) == 1 ? vwork.pores(i) : 1.0;
  const double a = phi * grid_def.areap(i) / (kGrav * run_def.dtime);
  const double p1 = f.p1(i);
  const double p2 = three ? static_cast<double>(f.p2(i)) : 0.0;
  const double p_star = level_with_no_transfer(i);
  const double p_bed = kGrav * static_cast<double>(grid_def.zb(i));
  double held = three ? a * (c * p1 - c2 * p2 - p_bed)
                      : a * (1.0 - static_cast<double>(hy.ctl2) / hy.ctl) * (p1 - p_bed);
  if (three && hy.tlshare < 1.0f) held += a * c2 * std::min(0.0, p2 - f.pmem(i));
  return {c * a, p_star, held};
}

}  // namespace

double level_with_no_transfer(int i) {
  const auto& f = flow_def;
  const auto& hy = hydro_def;
  const double p1 = f.p1(i);
  if (run_def.ntlev == 1) return p1;
  return (hy.ctl1 * p1 - static_cast<double>(hy.ctl2) * static_cast<double>(f.p2(i))) /
         static_cast<double>(hy.ctl);
}

namespace {

// Outflow of each computational cell through its faces and structures, and its inflow as far
// as the giving neighbour's share theta lets it come (a ghost cell's share is 1: what a
// boundary brings in is never held back).
void transfers() {
  const auto& g = grid_def;
  const auto& flux = flow_def.flux;
  auto& out = vwork.out;
  auto& in = vwork.in;
  const auto& theta = vwork.theta;
  const int nc = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    double o = 0.0, n = 0.0;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const double F = flux(i, k);
      if (F > 0.0)
        o += F;
      else
        n -= F * theta(g.cell2cell(i, k));
    }
    out(i) = o;
    in(i) = n;
  }
  struct_moved_volumes(out, in, &theta);
}

// theta = min(1, max(0, W + In) / Out) of computational cell i with the inflow In.
float share_of(int i, double in) {
  const double held = std::max(0.0, storage_of(i).held + in);
  const double out = vwork.out(i);
  return out > held ? static_cast<float>(held / out) : 1.0f;
}

// The share of every computational cell from the transfers; returns the number of cells whose
// share rose.
int shares() {
  auto& theta = vwork.theta;
  const auto& in = vwork.in;
  const int nc = grid_def.ncells;
  int rose = 0;
#pragma omp parallel for schedule(static) reduction(+ : rose)
  for (int i = 1; i <= nc; ++i) {
    const float share = share_of(i, in(i));
    if (share > theta(i)) {
      theta(i) = share;
      ++rose;
    }
  }
  return rose;
}

// Inflow of computational cell i: through its faces as its givers' shares stand, through the
// structures as the shares of the sweep before let it come.
double inflow_of(int i) {
  const auto& g = grid_def;
  const auto& flux = flow_def.flux;
  const auto& theta = vwork.theta;
  double n = 0.0;
  for (int k = 1; k <= g.ncface(i); ++k) {
    const double F = flux(i, k);
    if (F < 0.0) n -= F * theta(g.cell2cell(i, k));
  }
  return n + vwork.moved_in(i);
}

// One sweep of the limited cells (share below 1) in flow order: a cell is visited once every
// limited cell that gives to it through a face has been, so that its inflow is final for the
// sweep when its share is taken. Where no cell is ready, the next unvisited cell of the list is
// taken with its givers as they stand: it lies on a ring of limited cells passing water round,
// and the next sweep carries on what the ring gains. Returns the number of cells whose share
// rose.
int sweep_shares() {
  const auto& g = grid_def;
  const auto& flux = flow_def.flux;
  auto& theta = vwork.theta;
  auto& waiting = vwork.waiting;
  auto& ready = vwork.ready;
  const auto& limited = vwork.limited;
  const int nc = g.ncells;
  ready.clear();
  for (const int i : limited) {
    int w = 0;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      if (flux(i, k) < 0.0f && nb <= nc && theta(nb) < 1.0f) ++w;
    }
    waiting(i) = w;
    if (w == 0) ready.push_back(i);
  }
  // Every cell visited leaves waiting at -1, so that no later decrement reaches it; a cell
  // never limited keeps 0 or -1 from a sweep before.
  std::size_t head = 0, next = 0;
  int rose = 0;
  for (std::size_t visited = 0; visited < limited.size(); ++visited) {
    if (head == ready.size()) {
      while (waiting(limited[next]) < 0) ++next;
      ready.push_back(limited[next]);
    }
    const int i = ready[head++];
    waiting(i) = -1;
    const float share = share_of(i, inflow_of(i));
    if (share > theta(i)) {
      theta(i) = share;
      ++rose;
    }
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      if (flux(i, k) > 0.0f && nb <= nc && waiting(nb) > 0 && --waiting(nb) == 0)
        ready.push_back(nb);
    }
  }
  return rose;
}

// Reports the first step whose shares stop at the sweep limit, with the cells still below 1.
void report_share_limit(std::size_t cells) {
  auto& f = flow_def;
  f.sharecapsteps += 1;
  if (f.sharecapsteps > 1) return;
  warn({"WARNING: Outflow shares stopped at their sweep limit",
        fmt::format("  Time:            {:.4f} hrs", run_def.timehrs),
        fmt::format("  Limited Cells:   {}", cells),
        fmt::format("  After {} sweeps no cell gives more than it holds, but these may give less",
                    kShareSweeps),
        "  than they could; later steps that stop so are not reported"});
}

// The shares to their end: sweeps in flow order over the cells still below 1, until a sweep
// raises none (the least shares that pass on all the water the givers let through). A run whose
// sweeps reach their limit says so once; its shares are safe.
void settle_shares() {
  const int nc = grid_def.ncells;
  const auto& theta = vwork.theta;
  auto& limited = vwork.limited;
  limited.clear();
  for (int i = 1; i <= nc; ++i)
    if (theta(i) < 1.0f) limited.push_back(i);
  for (int sweep = 1; !limited.empty(); ++sweep) {
    if (sweep > kShareSweeps) {
      report_share_limit(limited.size());
      return;
    }
    vwork.moved_in.fill(0.0);
    vwork.moved_out.fill(0.0);
    struct_moved_volumes(vwork.moved_out, vwork.moved_in, &vwork.theta);
    if (sweep_shares() == 0) return;
    std::erase_if(limited, [&](int i) { return !(theta(i) < 1.0f); });
  }
}

}  // namespace

void close_step_volumes() {
  const auto& g = grid_def;
  auto& f = flow_def;
  take_pore_shares();
  auto& theta = vwork.theta;
  const int nc = g.ncells, nt = g.ncellstot;
  // Shares of the outflows: first against the water held and what the boundaries bring in
  // (every computational cell's share 0 for the count), then, in flow order, with the inflow
  // the givers' shares let through, until no share rises.
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nt; ++i) theta(i) = i <= nc ? 0.0f : 1.0f;
  transfers();
  shares();
  settle_shares();

  // Each face is scaled once, by its owner, with the share of the cell the water leaves.
  auto& flux = f.flux;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    for (int j = 1; j <= g.nfaceown(i); ++j) {
      const int k = g.kfaceown(i, j);
      const int nb = g.cell2cell(i, k);
      const float F = flux(i, k);
      const float share = F > 0.0f ? theta(i) : theta(nb);
      if (share == 1.0f) continue;
      flux(i, k) = F * share;
      flux(nb, g.llec2llec(i, k)) = -flux(i, k);
    }
  }
  struct_limit_moved(theta);

  // The levels from the transfers as applied. Where the continuity of the solved level already
  // closes within the rounding of its own single-precision terms, the solved level stands: the
  // face fluxes of a through-flow carry a rounding of eps |F| each (4 m^3/s: 2.4e-7 m^3/s), and
  // a level set from that rounding would only be noise (g dt/A times it, 1.8e-6 m^2/s^2 on
  // 20 m cells at 300 s steps) that the next step's first correction has to take out again.
  // Everywhere else (a share below 1, a step ended above the rounding of its continuity) the
  // level follows the fluxes. What a cell keeps from the solve is within that rounding, of
  // either sign: the water is kept to round-off. With three levels every level follows the
  // fluxes: the scheme carries what a level differs from its continuity on into the steps after
  // it (by half as much again, c2/(c - c2)), and the kept roundings, mostly of one sign where a
  // shelf drains, added up to 2e-6 of a basin's water in an hour. On a mesh of polygons alone,
  // whose correction carries no skewness terms, the solve closes within that rounding in many
  // cells, and what it keeps there lags the level the same way while the water
  // rises or falls: a tidal basin drifted by up to 7e-6 of its prism. There every level follows
  // the fluxes too.
  const bool keep_solved = run_def.ntlev == 1 && g.ncellsreg >= 1;
  auto& out = vwork.out;
  auto& in = vwork.in;
  out.fill(0.0);
  in.fill(0.0);
  struct_moved_volumes(out, in);
  const auto& zb = g.zb;
  const float hmin = hydro_def.hmin;
  constexpr double kEps = std::numeric_limits<float>::epsilon();
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    double net = 0.0, moved = out(i) + in(i);
    for (int k = 1; k <= g.ncface(i); ++k) {
      net += flux(i, k);
      moved += std::fabs(flux(i, k));
    }
    const Storage st = storage_of(i);
    const double p_solved = f.p(i);
    double p = st.p_star + (in(i)-out(i) - net) / st.s;
    if (keep_solved) {
      const double rounding = kContinuityRounding * kEps *
                              (moved + st.s * (std::fabs(p_solved) + std::fabs(st.p_star)));
      if (st.s * std::fabs(p - p_solved) <= rounding) continue;
    }
    // A cell emptied to its bed: the share leaves it within rounding of the bed, never below.
    const double p_bed = kGrav * static_cast<double>(zb(i));
    if (p < p_bed && st.held >= 0.0) p = p_bed;
    f.p(i) = static_cast<float>(p);
    f.h(i) = std::max(hmin, depth_of(f.p(i), zb(i)));
  }

  // An intake bounded by the water of its cells passes less than asked: the shortfall is kept.
  fluxbnd_record_shortfall();
}

}  // namespace zor
