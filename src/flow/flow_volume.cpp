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
// Before that, the outflow of each cell is bounded by the water it holds. With no net transfer
// the cell would stand at p*, holding W = s (p* - g zb) (in m^3/s over the step); its outflows
// are scaled by one share theta, on every face and structure it gives through, so that
//
//   theta Out <= W + In_lb,        theta = min(1, max(0, W + In_lb) / Out),
//
// In_lb being a lower bound of what flows in: a first pass counts no inflow, a second counts
// the inflow of each giving neighbour scaled by that neighbour's first-pass share. Shares only
// grow from the first pass to the second, so the inflow each cell finally receives is at least
// In_lb and no cell ends below its bed (the draining time step of Bollermann et al. 2011, in
// its two-pass form). A structure takes the least share of the cells it takes water from, so
// that the water each of them gives through it is one discharge per unit face length, as the
// salinity and the sediment carry it.
#include <algorithm>
#include <cmath>
#include <limits>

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

// Scratch of the closure, sized to the grid at the first call.
struct VolumeWork {
  Array1<double> out, in;  // outflow and inflow of each cell (m^3/s)
  Array1<float> theta;     // share of its outflow a cell gives (1 for ghost cells)
  Array1<float> pores;     // share of a cell open to the water (rubble-mound porosity, else 1)
};
VolumeWork vwork;

void size_volume_work() {
  const int n = grid_def.ncellstot;
  if (vwork.theta.size() == n) return;
  vwork.out.resize(n, 0.0);
  vwork.in.resize(n, 0.0);
  vwork.theta.resize(n, 1.0f);
  vwork.pores.resize(n, 1.0f);
  vwork.pores.fill(1.0f);
  STRUCT_PORE_SHARE(vwork.pores);
}

// Storage coefficient s = c phi A / (g dt) of cell i and its level with no net transfer, p*.
struct Storage {
  double s, p_star;
};
Storage storage_of(int i) {
  const auto& f = flow_def;
  const auto& hy = hydro_def;
  const bool three = run_def.ntlev != 1;
  const double c = three ? hy.ctl : 1.0;
  const double phi = f.iwet(i) == 1 ? vwork.pores(i) : 1.0;
  const double s = c * phi * grid_def.areap(i) / (kGrav * run_def.dtime);
  const double p_star =
      three ? (hy.ctl1 * static_cast<double>(f.p1(i)) - hy.ctl2 * static_cast<double>(f.p2(i))) / c
            : static_cast<double>(f.p1(i));
  return {s, p_star};
}

// Outflow of each computational cell through its faces and structures; with `scaled`, the
// inflow counted only as far as the giving neighbour's share theta lets it come.
void transfers(bool scaled) {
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
        n -= scaled ? F * theta(g.cell2cell(i, k)) : F;
    }
    out(i) = o;
    in(i) = n;
  }
  struct_moved_volumes(out, in, scaled ? &theta : nullptr);
}

// theta = min(1, max(0, W + In) / Out) for every computational cell.
void shares() {
  auto& theta = vwork.theta;
  const auto& out = vwork.out;
  const auto& in = vwork.in;
  const auto& zb = grid_def.zb;
  const int nc = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    const Storage st = storage_of(i);
    const double held = std::max(0.0, st.s * (st.p_star - kGrav * static_cast<double>(zb(i))) + in(i));
    theta(i) = out(i) > held ? static_cast<float>(held / out(i)) : 1.0f;
  }
}

}  // namespace

void close_step_volumes() {
  const auto& g = grid_def;
  auto& f = flow_def;
  size_volume_work();
  auto& theta = vwork.theta;
  const int nc = g.ncells, nt = g.ncellstot;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nt; ++i) theta(i) = 1.0f;

  // Shares of the outflows: first against the water held alone, then with the inflow that the
  // first shares let through.
  transfers(false);
  shares();
  transfers(true);
  shares();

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
  // either sign: the water is kept to round-off.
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
    double p = st.p_star + (in(i) - out(i) - net) / st.s;
    const double rounding =
        kContinuityRounding * kEps * (moved + st.s * (std::fabs(p_solved) + std::fabs(st.p_star)));
    if (st.s * std::fabs(p - p_solved) <= rounding) continue;
    // A cell emptied to its bed: the share leaves it within rounding of the bed, never below.
    const double p_bed = kGrav * static_cast<double>(zb(i));
    if (p < p_bed && st.p_star >= p_bed) p = p_bed;
    f.p(i) = static_cast<float>(p);
    f.h(i) = std::max(hmin, depth_of(f.p(i), zb(i)));
  }
}

}  // namespace zor
