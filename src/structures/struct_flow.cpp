// The structures in the flow equations: discharges from the current levels, the transfer of
// those discharges between the cells on either side of a structure (continuity and momentum),
// the friction of wetting gates and weirs, the porous flow of rubble mounds, and the velocity
// correction beside gates and weirs at the end of a step.
//
// Transfer: a discharge-formula gate or weir cell is dry; per unit face length the discharge q
// leaves the neighbours on the upstream side and enters those on the downstream side, and a
// culvert's discharge Q leaves its first cell and enters its second. The discharge is one term
// of both sides' levels, linearised about the levels of the iteration (a_o, a_d: its slopes with
// respect to the o-side and d-side levels, pp the correction of p = g eta):
//
//   q* = q + (a_o pp_o + a_d pp_d) / g
//
// and in every outer iteration q* L leaves the one side and enters the other: the rows of the
// cells on both sides take q L in their sources and the slopes of q* L to every cell on either
// side, on their diagonals (sp) and as couplings with the cells across the structure
// (struct_def.pplinks, which the solver takes beside the faces), with opposite signs on the two
// sides, so the solved correction moves the same water out of the one and into the other. In
// the momentum rows the entering water brings its
// momentum sign(l) L q^2 / h(nb), the leaving water an implicit loss L |q|, and the coupling to
// the dry structure cell is removed.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "flow/feature.h"
#include "flow/hydro_def.h"
#include "structures/feature.h"
#include "structures/struct_discharge.h"
#include "structures/struct_lib.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

using structures::face_sign;
using structures::for_each_formula_cell;
using structures::FormulaCell;
using structures::is_u_face;
using structures::side_levels;
using structures::SideLevels;

namespace {

// Stores a gate or weir cell discharge: zero without neighbours on one side, the previous
// values when a level is not a number. The formula is taken as the caller's own callable (not a
// std::function, whose captured references would go to the heap for every cell and iteration).
template <class Formula>
void store_cell_discharge(const SideLevels& s, const Formula& formula, float& q, float& dqdown,
                          float& dqup) {
  if (!s.both_sides()) {
    q = dqdown = dqup = 0.0f;
    return;
  }
  if (!std::isfinite(s.eta_o) || !std::isfinite(s.eta_d)) return;
  const StructDischarge r = formula();
  q = r.q;
  dqdown = r.dqdown;
  dqup = r.dqup;
}

// Momentum terms of one open discharge-formula cell c with discharge q in direction dir:
// jet momentum on the flow line, outflow loss and decoupling on every face.
void transfer_momentum(int c, float q, int dir, int opp) {
  const auto& g = grid_def;
  auto& f = flow_def;
  for (int k = 1; k <= g.ncface(c); ++k) {
    const int nb = g.cell2cell(c, k);
    if (nb < 1) continue;
    const int kk = g.llec2llec(c, k);
    const int l = g.idirface(c, k);
    const float len = g.ds(c, k);
    const bool u_face = is_u_face(l);
    float e = 0.0f;  // unit discharge entering nb along the flow line
    if (l == opp) e = std::max(0.0f, -q);
    if (l == dir) e = std::max(0.0f, q);
    if (e > 0.0f) {
      const float jet = face_sign(l) * len * e * e / f.h(nb);
      (u_face ? f.su(nb) : f.sv(nb)) += jet;
    }
    (u_face ? f.spu(nb) : f.spv(nb)) -= len * std::fabs(q);
    (u_face ? f.spv(nb) : f.spu(nb)) -= f.acoef(nb, kk);
    f.acoef(nb, kk) = 0.0f;
  }
}

// Manning-type resistance uv A g n^2 / h^(1/3) of a wet computational cell j (0 otherwise).
float resistance(int j, float n) {
  const auto& f = flow_def;
  if (j < 1 || j > grid_def.ncells || !cell_wet(j) || !(f.h(j) > 0.0f)) return 0.0f;
  return f.uv(j) * grid_def.areap(j) * kGrav * n * n / std::pow(f.h(j), 0.33333f);
}

// Resistance n on a wetting cell c and on its neighbours in directions dir and opp.
void wetting_friction(int c, float n, int dir, int opp) {
  const auto& g = grid_def;
  auto& f = flow_def;
  const float fc = resistance(c, n);
  f.spu(c) -= fc;
  f.spv(c) -= fc;
  for (int k = 1; k <= g.ncface(c); ++k) {
    const int l = g.idirface(c, k);
    if (l != dir && l != opp) continue;
    const int nb = g.cell2cell(c, k);
    if (nb < 1) continue;
    const float fn = resistance(nb, n);
    f.spu(nb) -= fn;
    f.spv(nb) -= fn;
  }
}

// Slopes of a signed discharge q with respect to the levels of its two sides (o and d for a
// gate or weir, first and second cell for a culvert), from the derivatives with respect to the
// upstream and downstream levels (the upstream side is o while q >= 0). The discharge rises
// with the o-side level and falls with the d-side level; a slope of the other sign, which no law
// here gives, is taken as 0, so that the rows stay diagonally dominant.
struct SideSlopes {
  float a_o = 0.0f, a_d = 0.0f;
};
SideSlopes side_slopes(float q, float dqdown, float dqup) {
  const float a_o = q >= 0.0f ? dqup : dqdown, a_d = q >= 0.0f ? dqdown : dqup;
  return {std::max(a_o, 0.0f), std::min(a_d, 0.0f)};
}

using structures::Sides;
using structures::sides_of;

bool computational(int c) { return c >= 1 && c <= grid_def.ncells; }

// Adds w to the coefficient of pp(j) on the right-hand side of row i (both computational
// cells): the row's coupling with j, or for j = i its diagonal source sp (the diagonal
// sum a - sp then grows by -w).
void add_coupling(int i, int j, float w) {
  auto& L = struct_def.pplinks;
  if (!computational(i) || !computational(j)) return;
  if (i == j) {
    flow_def.sp(i) += w;
    return;
  }
  for (int m = L.start(i); m < L.start(i + 1); ++m)
    if (L.col(m) == j) {
      L.coef(m) += w;
      return;
    }
}

// Calls fn(i, j) for every pair of cells whose pressure-correction rows a structure couples
// (i != j): the cells on either side of each discharge-formula gate or weir cell among each
// other, and the two cells of each culvert.
template <class Fn>
void for_each_coupled_pair(Fn fn) {
  const auto& s = struct_def;
  auto cell_pairs = [&](int c, int dir, int opp) {
    const Sides sd = sides_of(c, dir, opp);
    int all[2 * Sides::kMax];
    int n = 0;
    for (int m = 0; m < sd.n_o; ++m) all[n++] = sd.o[m];
    for (int m = 0; m < sd.n_d; ++m) all[n++] = sd.d[m];
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y)
        if (all[x] != all[y] && computational(all[x]) && computational(all[y])) fn(all[x], all[y]);
  };
  for_each_formula_cell([&](const FormulaCell& x) { cell_pairs(x.c, x.dir, x.opp); });
  for (int k = 1; k <= s.nculvert; ++k) {
    const int c1 = s.cvcell(k, 1), c2 = s.cvcell(k, 2);
    if (c1 != c2 && computational(c1) && computational(c2)) {
      fn(c1, c2);
      fn(c2, c1);
    }
  }
}

}  // namespace

// Each row's coupled cells in increasing order, each once; rows without couplings are empty.
// The pressure correction and the transport rows couple the same cells.
void struct_coupling_pattern() {
  auto& L = struct_def.pplinks;
  const int n = grid_def.ncells;
  std::vector<std::vector<int>> rows(static_cast<std::size_t>(std::max(n, 0)) + 1);
  int total = 0;
  for_each_coupled_pair([&](int i, int j) { rows[static_cast<std::size_t>(i)].push_back(j); });
  for (auto& r : rows) {
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    total += static_cast<int>(r.size());
  }
  L = CellLinks{};
  L.start.resize(n + 1);
  L.col.resize(total);
  L.coef.resize(total, 0.0f);
  int m = 1;
  for (int i = 1; i <= n; ++i) {
    L.start(i) = m;
    for (const int j : rows[static_cast<std::size_t>(i)]) L.col(m++) = j;
  }
  L.start(n + 1) = m;
  struct_def.translinks = L;
}

namespace {

// Pressure-correction terms of one discharge-formula cell c: per unit face length the discharge
// q* = q + (a_o pp_o + a_d pp_d)/g (pp_o, pp_d the mean corrections of the n_o and n_d
// neighbours on each side) leaves each o-side neighbour x across its face of length L_x and
// enters each d-side neighbour. Row x takes q L_x in its source and, for every neighbour y of
// either side, the slope of L_x q* to pp_y: w = a_o L_x/(g n_o) for y on the o side, a_d L_x/(g
// n_d) on the d side, with the sign of the transfer (- leaving, + entering) as a coupling with
// y, or on its own diagonal when y = x. What the o-side rows lose the d-side rows gain, term by
// term.
void transfer_continuity(int c, float q, float dqdown, float dqup, int dir, int opp) {
  auto& f = flow_def;
  const SideSlopes a = side_slopes(q, dqdown, dqup);
  const Sides sd = sides_of(c, dir, opp);
  if (sd.n_o == 0 || sd.n_d == 0) return;
  const float wo = a.a_o / (kGrav * static_cast<float>(sd.n_o));
  const float wd = a.a_d / (kGrav * static_cast<float>(sd.n_d));
  auto rows = [&](const int* xs, const float* len, int nx, float sign) {
    for (int m = 0; m < nx; ++m) {
      const int x = xs[m];
      f.su(x) += sign * q * len[m];
      for (int k = 0; k < sd.n_o; ++k) add_coupling(x, sd.o[k], sign * wo * len[m]);
      for (int k = 0; k < sd.n_d; ++k) add_coupling(x, sd.d[k], sign * wd * len[m]);
    }
  };
  rows(sd.o, sd.len_o, sd.n_o, -1.0f);
  rows(sd.d, sd.len_d, sd.n_d, 1.0f);
}

// The coupled discharge q* of one discharge-formula cell c after the solve of the correction
// (ghost neighbours, whose levels are known, count with no correction).
float coupled_discharge(int c, float q, float dqdown, float dqup, int dir, int opp) {
  const auto& pp = flow_def.pp;
  const SideSlopes a = side_slopes(q, dqdown, dqup);
  const Sides sd = sides_of(c, dir, opp);
  if (sd.n_o == 0 || sd.n_d == 0) return q;
  double sum_o = 0.0, sum_d = 0.0;
  for (int k = 0; k < sd.n_o; ++k)
    if (computational(sd.o[k])) sum_o += pp(sd.o[k]);
  for (int k = 0; k < sd.n_d; ++k)
    if (computational(sd.d[k])) sum_d += pp(sd.d[k]);
  return q +
         (a.a_o * static_cast<float>(sum_o / sd.n_o) + a.a_d * static_cast<float>(sum_d / sd.n_d)) /
             kGrav;
}

// Marks the cells of rubble mound r with value (1 while its momentum is assembled, then 0
// again); the marks are sized to the grid once.
void mark_mound(int r, int value) {
  auto& s = struct_def;
  auto& mark = s.rmmark;
  if (mark.size() != grid_def.ncellstot) mark.resize(grid_def.ncellstot, 0);
  for (int m = s.rmcellcum(r - 1) + 1; m <= s.rmcellcum(r); ++m) mark(s.rmcell(m)) = value;
}

// Porous flow in the cells of mound r: storage and pressure gradient only, Forchheimer
// resistance (a + b |U|) g h A in the cell and half of it in the outside neighbours.
void mound_momentum(int r) {
  const auto& s = struct_def;
  const auto& g = grid_def;
  const auto& hy = hydro_def;
  auto& f = flow_def;
  const float a = s.rma(r), b = s.rmb(r);
  const float dt = static_cast<float>(run_def.dtime);
  mark_mound(r, 1);
  for (int m = s.rmcellcum(r - 1) + 1; m <= s.rmcellcum(r); ++m) {
    const int c = s.rmcell(m);
    const float area = g.areap(c);
    if (!momentum_three_levels()) {
      const float t = f.h1(c) * area / dt;
      f.sp0(c) = -t;
      f.su0(c) = f.u1(c) * t;
      f.sv0(c) = f.v1(c) * t;
    } else {
      const float t1 = hy.ctl1 * f.h1(c) * area / dt;
      const float t2 = hy.ctl2 * f.h2(c) * area / dt;
      f.sp0(c) = t2 - t1;
      f.su0(c) = f.u1(c) * t1 - f.u2(c) * t2;
      f.sv0(c) = f.v1(c) * t1 - f.v2(c) * t2;
    }
    f.su(c) = f.su0(c) - f.dpx(c) * f.h(c) * area;
    f.sv(c) = f.sv0(c) - f.dpy(c) * f.h(c) * area;
    const float d = (b * f.uv(c) + a) * kGrav * f.h(c) * area * static_cast<float>(f.iwet(c));
    f.spu(c) -= d;
    f.spv(c) -= d;
    for (int k = 1; k <= g.ncface(c); ++k) {
      const int nb = g.cell2cell(c, k);
      if (nb < 1 || nb > g.ncells || s.rmmark(nb) == 1) continue;
      const float dh = (b * f.uv(nb) + a) * 0.5f * kGrav * f.h(nb) * g.areap(nb) *
                       static_cast<float>(f.iwet(nb));
      f.spu(nb) -= dh;
      f.spv(nb) -= dh;
    }
  }
  mark_mound(r, 0);
}

}  // namespace

void STRUCT_FLUX() {
  auto& s = struct_def;
  const auto& f = flow_def;
  const auto& zb = grid_def.zb;
  for (int gt = 1; gt <= s.ntidegate; ++gt) {
    if (s.tgkind(gt) != 1) continue;
    const int dir = s.tgdir(gt), opp = s.tgdiropp(gt);
    for (int m = s.tgcellcum(gt - 1) + 1; m <= s.tgcellcum(gt); ++m) {
      const int c = s.tgcell(m);
      if (s.tgopen(m) != 1) {
        s.tgq(m) = s.tgdqdown(m) = s.tgdqup(m) = 0.0f;
        continue;
      }
      const SideLevels sl = side_levels(c, dir, opp);
      store_cell_discharge(
          sl,
          [&] {
            return gate_discharge(sl.eta_o, sl.eta_d, zb(c), s.tgsill(gt), s.tgheight(gt),
                                  s.tgcoef(gt, 1), s.tgcoef(gt, 2), s.tgcellfac(m), sl.wet);
          },
          s.tgq(m), s.tgdqdown(m), s.tgdqup(m));
    }
  }
  for (int w = 1; w <= s.nweir; ++w) {
    if (s.wrkind(w) != 1) continue;
    const int dir = s.wrdir(w), opp = s.wrdiropp(w);
    for (int m = s.wrcellcum(w - 1) + 1; m <= s.wrcellcum(w); ++m) {
      const int c = s.wrcell(m);
      const SideLevels sl = side_levels(c, dir, opp);
      store_cell_discharge(
          sl,
          [&] {
            return weir_discharge(sl.eta_o, sl.eta_d, zb(c), s.wrcoef(w, 1), s.wrcoef(w, 2),
                                  s.wrcellfac(m), sl.wet);
          },
          s.wrq(m), s.wrdqdown(m), s.wrdqup(m));
    }
  }
  const float hmin = hydro_def.hmin;
  for (int k = 1; k <= s.nculvert; ++k) {
    const int c1 = s.cvcell(k, 1), c2 = s.cvcell(k, 2);
    const float eta1 = level_of(f.p(c1)), eta2 = level_of(f.p(c2));
    if (std::isfinite(eta1) && std::isfinite(eta2)) {
      const CulvertDischarge r =
          culvert_discharge(culvert_barrel(k), eta1, eta2, hmin, f.iwet(c1), f.iwet(c2));
      s.cvq(k) = r.d.q;
      s.cvdqdown(k) = r.d.dqdown;
      s.cvdqup(k) = r.d.dqup;
      s.cvvel(k) = r.vel;
    } else {
      const float wet = static_cast<float>(f.iwet(c1) * f.iwet(c2));
      s.cvq(k) *= wet;
      s.cvdqdown(k) *= wet;
      s.cvdqup(k) *= wet;
    }
  }
}

// Velocities beside discharge-formula gates and weirs at the end of a step. The end-of-step
// velocity bound of the flow step leaves the faces towards dry cells out, so the neighbours
// of a dry structure cell already carry the velocity of the water passing the structure, not
// the mean of that velocity and the closed structure face. Doubling their component across
// the structure would carry twice the through-flow velocity into the next step, and in a
// steady channel it drives the cells beside the gate into a growing cross-channel imbalance;
// the velocities are therefore left as the flow step set them.
// The discharges of the finished step are those that moved its water: the coupled discharges of
// its last outer iteration (the salinity and the report read them).
void STRUCT_FLUXBND() {
  auto& s = struct_def;
  for_each_formula_cell([](const FormulaCell& x) { x.q = x.qmoved; });
  for (int k = 1; k <= s.nculvert; ++k) s.cvq(k) = s.cvqmoved(k);
}

void STRUCT_MOMENTUM() {
  const auto& s = struct_def;
  auto& f = flow_def;
  for (int gt = 1; gt <= s.ntidegate; ++gt) {
    const int dir = s.tgdir(gt), opp = s.tgdiropp(gt);
    for (int m = s.tgcellcum(gt - 1) + 1; m <= s.tgcellcum(gt); ++m) {
      if (s.tgopen(m) != 1) continue;
      const int c = s.tgcell(m);
      if (s.tgkind(gt) == 1) {
        transfer_momentum(c, s.tgq(m), dir, opp);
      } else if (s.tgkind(gt) == 2) {
        // The resistance against the gate's direction is set by the levels at the start of the
        // step: taken from the iterate, it switched on and off from one outer iteration to the
        // next once the levels of the two sides crossed, and the iterations cycled between the
        // two states without converging at any step length.
        const SideLevels sl = side_levels(c, dir, opp, f.p1);
        if (sl.both_sides() && sl.eta_o < sl.eta_d)
          wetting_friction(c, s.tgcellfac(m) * s.tgcoef(gt, 2), dir, opp);
      }
    }
  }
  for (int w = 1; w <= s.nweir; ++w) {
    const int dir = s.wrdir(w), opp = s.wrdiropp(w);
    for (int m = s.wrcellcum(w - 1) + 1; m <= s.wrcellcum(w); ++m) {
      const int c = s.wrcell(m);
      if (s.wrkind(w) == 1) {
        transfer_momentum(c, s.wrq(m), dir, opp);
      } else if (s.wrkind(w) == 2) {
        const SideLevels sl = side_levels(c, dir, opp);
        const bool against = sl.both_sides() && sl.eta_o < sl.eta_d;
        wetting_friction(c, s.wrcellfac(m) * s.wrcoef(w, against ? 2 : 1), dir, opp);
      }
    }
  }
  // Culverts: the water leaving the barrel enters the receiving cell along its outflow angle
  // (anticlockwise from east, 0 to 2 pi) with the barrel velocity.
  for (int k = 1; k <= s.nculvert; ++k) {
    const float q = s.cvq(k);
    const int end = q >= 0.0f ? 2 : 1;
    const int c = s.cvcell(k, end);
    const float theta = s.cvangle(k, end);
    if (!(std::fabs(theta - std::numbers::pi_v<float>) <= std::numbers::pi_v<float>)) continue;
    const float mom = std::fabs(s.cvvel(k) * q);
    f.su(c) += mom * std::cos(theta);
    f.sv(c) += mom * std::sin(theta);
    f.spu(c) -= std::fabs(q);
    f.spv(c) -= std::fabs(q);
  }
  for (int r = 1; r <= s.nrubmound; ++r) mound_momentum(r);
}

void STRUCT_COEF() {
  auto& s = struct_def;
  const auto& hy = hydro_def;
  auto& f = flow_def;
  if (s.pplinks.start.size() != grid_def.ncells + 1) struct_coupling_pattern();
  s.pplinks.coef.fill(0.0f);
  for_each_formula_cell([](const FormulaCell& x) {
    if (x.open) transfer_continuity(x.c, x.q, x.dqdown, x.dqup, x.dir, x.opp);
  });
  // Culverts: Q* = Q + (a_1 pp_1 + a_2 pp_2)/g leaves the first cell and enters the second.
  for (int k = 1; k <= s.nculvert; ++k) {
    const int c1 = s.cvcell(k, 1), c2 = s.cvcell(k, 2);
    const float q = s.cvq(k);
    const SideSlopes a = side_slopes(q, s.cvdqdown(k), s.cvdqup(k));
    f.su(c1) -= q;
    f.su(c2) += q;
    add_coupling(c1, c1, -a.a_o / kGrav);
    add_coupling(c1, c2, -a.a_d / kGrav);
    add_coupling(c2, c1, a.a_o / kGrav);
    add_coupling(c2, c2, a.a_d / kGrav);
  }
  // Rubble mounds store water in their pores only: the part 1 - porosity of the storage term
  // is taken out again.
  const float rdt = 1.0f / (static_cast<float>(run_def.dtime) * kGrav);
  for (int r = 1; r <= s.nrubmound; ++r) {
    for (int m = s.rmcellcum(r - 1) + 1; m <= s.rmcellcum(r); ++m) {
      const int c = s.rmcell(m);
      const float fr =
          static_cast<float>(f.iwet(c)) * grid_def.areap(c) * rdt * (1.0f - s.rmporos(r));
      if (run_def.ntlev == 1) {
        f.su(c) += (f.p(c) - f.p1(c)) * fr;
        f.sp(c) += fr;
      } else {
        f.su(c) += (hy.ctl * f.p(c) - hy.ctl1 * f.p1(c) + hy.ctl2 * f.p2(c)) * fr;
        f.sp(c) += hy.ctl * fr;
      }
    }
  }
}

void struct_moved_discharges() {
  auto& s = struct_def;
  const auto& pp = flow_def.pp;
  for_each_formula_cell([](const FormulaCell& x) {
    x.qmoved = x.open ? coupled_discharge(x.c, x.q, x.dqdown, x.dqup, x.dir, x.opp) : 0.0f;
  });
  for (int k = 1; k <= s.nculvert; ++k) {
    const int c1 = s.cvcell(k, 1), c2 = s.cvcell(k, 2);
    const SideSlopes a = side_slopes(s.cvq(k), s.cvdqdown(k), s.cvdqup(k));
    s.cvqmoved(k) = s.cvq(k) + (a.a_o * pp(c1) + a.a_d * pp(c2)) / kGrav;
  }
}

namespace {

// The cells a structure moves water between in the last outer iteration: the givers (the side
// the water leaves) and the takers, each with the share of the discharge that crosses it (the
// face length for a gate or weir cell, whose discharge is per unit length; 1 for a culvert),
// the discharge, positive from the givers to the takers, and the structure's own moved
// discharge, which a limit scales.
struct MovedWater {
  const int* give;
  const float* len_give;
  int n_give;
  const int* take;
  const float* len_take;
  int n_take;
  float q;       // >= 0, from the givers to the takers
  float& moved;  // the discharge the structure keeps for the step (signed)
};

// A culvert's discharge crosses each of its two cells whole.
constexpr float kWholeDischarge = 1.0f;

// Calls fn(MovedWater) for every open discharge-formula gate or weir cell and every culvert that
// moved water in the last outer iteration.
template <class Fn>
void for_each_moved(Fn fn) {
  auto& s = struct_def;
  for_each_formula_cell([&](const FormulaCell& x) {
    if (!x.open || x.qmoved == 0.0f) return;
    const Sides sd = sides_of(x.c, x.dir, x.opp);
    if (sd.n_o == 0 || sd.n_d == 0) return;
    if (x.qmoved > 0.0f)
      fn(MovedWater{sd.o, sd.len_o, sd.n_o, sd.d, sd.len_d, sd.n_d, x.qmoved, x.qmoved});
    else
      fn(MovedWater{sd.d, sd.len_d, sd.n_d, sd.o, sd.len_o, sd.n_o, -x.qmoved, x.qmoved});
  });
  for (int k = 1; k <= s.nculvert; ++k) {
    const float q = s.cvqmoved(k);
    if (q == 0.0f || s.cvcell(k, 1) == s.cvcell(k, 2)) continue;
    const int* c1 = &s.cvcell(k, 1);
    const int* c2 = &s.cvcell(k, 2);
    if (q > 0.0f)
      fn(MovedWater{c1, &kWholeDischarge, 1, c2, &kWholeDischarge, 1, q, s.cvqmoved(k)});
    else
      fn(MovedWater{c2, &kWholeDischarge, 1, c1, &kWholeDischarge, 1, -q, s.cvqmoved(k)});
  }
}

// The least share theta of the computational cells a structure takes water from.
float giving_share(const MovedWater& w, const Array1<float>& theta) {
  float least = 1.0f;
  for (int m = 0; m < w.n_give; ++m)
    if (computational(w.give[m])) least = std::min(least, theta(w.give[m]));
  return least;
}

}  // namespace

void struct_moved_volumes(Array1<double>& out, Array1<double>& in, const Array1<float>* theta) {
  for_each_moved([&](const MovedWater& w) {
    const double share = theta != nullptr ? giving_share(w, *theta) : 1.0;
    for (int m = 0; m < w.n_give; ++m)
      if (computational(w.give[m])) out(w.give[m]) += static_cast<double>(w.q) * w.len_give[m];
    for (int m = 0; m < w.n_take; ++m)
      if (computational(w.take[m]))
        in(w.take[m]) += share * static_cast<double>(w.q) * w.len_take[m];
  });
}

void struct_limit_moved(const Array1<float>& theta) {
  for_each_moved([&](const MovedWater& w) { w.moved *= giving_share(w, theta); });
}

void struct_mark_continuity_cells(Array1<int>& mark) {
  const auto& s = struct_def;
  for_each_coupled_pair([&](int i, int) { mark(i) = 1; });
  for (int r = 1; r <= s.nrubmound; ++r)
    for (int m = s.rmcellcum(r - 1) + 1; m <= s.rmcellcum(r); ++m)
      if (computational(s.rmcell(m))) mark(s.rmcell(m)) = 1;
}

void STRUCT_EDDYVIS() {
  const auto& s = struct_def;
  const auto& g = grid_def;
  auto& visk = flow_def.visk;
  for (int r = 1; r <= s.nrubmound; ++r) {
    for (int m = s.rmcellcum(r - 1) + 1; m <= s.rmcellcum(r); ++m) {
      const int c = s.rmcell(m);
      for (int k = 1; k <= g.ncface(c); ++k) {
        visk(c, k) = 0.0f;
        const int nb = g.cell2cell(c, k);
        if (nb >= 1) visk(nb, g.llec2llec(c, k)) = 0.0f;
      }
    }
  }
}

}  // namespace zor
