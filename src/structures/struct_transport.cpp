// The structures in the salinity and sediment equations and in the bed.
//
// Salt and suspended sediment go through discharge-formula gates and weirs and through
// culverts with the water. The rows these terms go into take the advective form (storage on
// the old depth, upwind face coefficients; STRUCT_TRANSPORT_ROWS names them for the sediment
// equation, which takes the conservative form elsewhere), where continuity has already taken
// the water out of the cell it leaves: a cell receiving the discharge Q from upstream water of
// concentration phi_up gets
//   su += Q phi_up,  sp -= Q,
// and the cell the water leaves gets no term for salt, so that a uniform field stays uniform.
// Sediment leaves with its suspended share X only; the bed-load share 1 - X stays behind:
//   sp += Q (1 - X) in the cell the water leaves.
// Per unit face length for gates and weirs (times the face length L), volume fluxes for
// culverts.
//
// The bed of every gate and weir cell is held: the sediment step reads these cells from the
// list STRUCT_SED_BED_CELLS makes, and the water over such a cell (one that wets, kind 2)
// exchanges nothing with that bed, nor does any transport of the bed cross its faces (sand taken
// up there would be made from the structure, sand settling there lost); the load passes over the
// structure with the water. STRUCT_SEDBED then keeps its bed change at 0.
//
// The sand that settles in a rubble mound fills the pores between the rocks only: one metre of
// sand (its thickness as on open bed, the bed change dzb that the budget and the layers count)
// raises the bed of a mound cell by 1 / porosity metres.
#include <algorithm>
#include <cmath>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "structures/feature.h"
#include "structures/struct_lib.h"

namespace zor {

using structures::side_mean;

namespace {

// Calls fn(cell, q, dir, opp) for every discharge-formula gate cell, open ones only unless
// `shut_too`, and every discharge-formula weir cell.
template <class Fn>
void for_each_transfer_cell(Fn fn, bool shut_too = false) {
  structures::for_each_formula_cell([&](const structures::FormulaCell& x) {
    if (shut_too || x.open) fn(x.c, x.q, x.dir, x.opp);
  });
}

// Calls fn(cell, kind) for every cell of every gate, then of every weir (kind 1 a discharge
// formula, kind 2 a cell that wets): the cells whose bed the structure holds.
template <class Fn>
void for_each_held_cell(Fn fn) {
  const auto& s = struct_def;
  for (int gt = 1; gt <= s.ntidegate; ++gt)
    for (int m = s.tgcellcum(gt - 1) + 1; m <= s.tgcellcum(gt); ++m) fn(s.tgcell(m), s.tgkind(gt));
  for (int w = 1; w <= s.nweir; ++w)
    for (int m = s.wrcellcum(w - 1) + 1; m <= s.wrcellcum(w); ++m) fn(s.wrcell(m), s.wrkind(w));
}

// Suspended-load mean of class ks over the neighbours of c across faces of direction l:
// the plain mean concentration C and the concentration-weighted suspended fraction
// X = sum(C X) / (sum C + 1e-15).
struct SideLoad {
  float c = 0.0f, x = 0.0f;
};

SideLoad side_load(int c, int l, int ks) {
  const auto& g = grid_def;
  const auto& ctk = sed_def.Ctk;
  const auto& frac = sed_def.fracsusk;
  double sum_c = 0.0, sum_cx = 0.0;
  int n = 0;
  for (int k = 1; k <= g.ncface(c); ++k) {
    const int nb = g.cell2cell(c, k);
    if (g.idirface(c, k) != l || nb < 1) continue;
    sum_c += ctk(nb, ks);
    sum_cx += static_cast<double>(ctk(nb, ks)) * frac(nb, ks);
    ++n;
  }
  SideLoad r;
  if (n > 0) {
    r.c = static_cast<float>(sum_c / n);
    r.x = static_cast<float>(sum_cx / (sum_c + 1.0e-15));
  }
  return r;
}

}  // namespace

void STRUCT_SALBND() {
  const auto& g = grid_def;
  const auto& s = struct_def;
  const auto& sal = sal_def.sal;
  auto& susal = sal_def.susal;
  auto& sp = flow_def.sp;
  auto& acoef = flow_def.acoef;
  for_each_transfer_cell([&](int c, float q, int dir, int opp) {
    const float sal_o = side_mean(sal, c, opp), sal_d = side_mean(sal, c, dir);
    for (int k = 1; k <= g.ncface(c); ++k) {
      const int l = g.idirface(c, k);
      const int nb = g.cell2cell(c, k);
      if ((l != opp && l != dir) || nb < 1) continue;
      const float len = g.ds(c, k);
      // Inflow into nb per unit length and the salinity it brings from the other side.
      const float q_in = l == opp ? std::max(0.0f, -q) : std::max(0.0f, q);
      const float sal_up = l == opp ? sal_d : sal_o;
      susal(nb) += q_in * sal_up * len;
      sp(nb) -= q_in * len;
      acoef(nb, g.llec2llec(c, k)) = 0.0f;
    }
  });
  for (int k = 1; k <= s.nculvert; ++k) {
    const int c1 = s.cvcell(k, 1), c2 = s.cvcell(k, 2);
    const float q = s.cvq(k);
    const int from = q > 0.0f ? c1 : c2, to = q > 0.0f ? c2 : c1;
    susal(to) += sal(from) * std::fabs(q);
    sp(to) -= std::fabs(q);
  }
}

void STRUCT_TRANSPORT_ROWS(Array1<int>& rows) {
  const auto& g = grid_def;
  const auto& s = struct_def;
  // Every discharge-formula gate, open or shut, and every discharge-formula weir: the cell
  // and its neighbours on the two sides the water crosses.
  const bool shut_too = true;
  for_each_transfer_cell(
      [&](int c, float, int dir, int opp) {
        rows(c) = 1;
        for (int k = 1; k <= g.ncface(c); ++k) {
          const int l = g.idirface(c, k);
          const int nb = g.cell2cell(c, k);
          if ((l == opp || l == dir) && nb >= 1) rows(nb) = 1;
        }
      },
      shut_too);
  for (int k = 1; k <= s.nculvert; ++k) rows(s.cvcell(k, 1)) = rows(s.cvcell(k, 2)) = 1;
}

void STRUCT_SEDCOEF(int ks) {
  const auto& g = grid_def;
  const auto& s = struct_def;
  const auto& ctk = sed_def.Ctk;
  const auto& frac = sed_def.fracsusk;
  auto& su = flow_def.su;
  auto& sp = flow_def.sp;
  auto& acoef = flow_def.acoef;
  for_each_transfer_cell([&](int c, float q, int dir, int opp) {
    const SideLoad load_o = side_load(c, opp, ks), load_d = side_load(c, dir, ks);
    for (int k = 1; k <= g.ncface(c); ++k) {
      const int l = g.idirface(c, k);
      const int nb = g.cell2cell(c, k);
      if ((l != opp && l != dir) || nb < 1) continue;
      const float len = g.ds(c, k);
      const bool o_side = l == opp;
      const float q_in = o_side ? std::max(0.0f, -q) : std::max(0.0f, q);
      const float q_out = o_side ? std::max(0.0f, q) : std::max(0.0f, -q);
      const SideLoad& other = o_side ? load_d : load_o;
      const SideLoad& own = o_side ? load_o : load_d;
      su(nb) += other.c * other.x * len * q_in;
      sp(nb) += len * (q_out * (1.0f - own.x) - q_in);
      acoef(nb, g.llec2llec(c, k)) = 0.0f;
    }
  });
  for (int k = 1; k <= s.nculvert; ++k) {
    const int c1 = s.cvcell(k, 1), c2 = s.cvcell(k, 2);
    const float q = s.cvq(k);
    const int from = q > 0.0f ? c1 : c2, to = q > 0.0f ? c2 : c1;
    const float aq = std::fabs(q);
    sp(from) += aq * (1.0f - frac(from, ks));
    su(to) += ctk(from, ks) * frac(from, ks) * aq;
    sp(to) -= aq;
  }
}

void STRUCT_SED_BED_CELLS(Array1<int>& held, Array1<float>& pores) {
  const auto& s = struct_def;
  for_each_held_cell([&](int c, int) { held(c) = 1; });
  for (int r = 1; r <= s.nrubmound; ++r)
    for (int m = s.rmcellcum(r - 1) + 1; m <= s.rmcellcum(r); ++m)
      pores(s.rmcell(m)) = s.rmporos(r);
}

void STRUCT_SEDBED() {
  auto& sd = sed_def;
  for_each_held_cell([&](int c, int) {
    sd.dzb(c) = 0.0f;
    if (sd.nsed > 1)
      for (int ks = 1; ks <= sd.nsed; ++ks) sd.dzbk(c, ks) = 0.0f;
  });
}

void STRUCT_HARDBOTTOM() {
  const auto& s = struct_def;
  auto& hardbot = sed_def.hardbot;
  for (int gt = 1; gt <= s.ntidegate; ++gt)
    for (int m = s.tgcellcum(gt - 1) + 1; m <= s.tgcellcum(gt); ++m)
      hardbot(s.tgcell(m)) = std::max(hardbot(s.tgcell(m)), s.tgsill(gt));
}

}  // namespace zor
