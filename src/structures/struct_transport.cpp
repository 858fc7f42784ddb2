// The structures in the salinity and sediment equations and in the bed.
//
// Salt and suspended sediment go through discharge-formula gates and weirs and through
// culverts with the water, Q per unit face length for gates and weirs (times the face length
// L), a volume flux for culverts.
//
// Salt. The salinity rows take the advective form (storage on the old depth, upwind face
// coefficients), where continuity has already taken the water out of the cell it leaves: a cell
// receiving the discharge Q from upstream water of salinity S_up gets
//   su += Q S_up,  sp -= Q,
// and the cell the water leaves gets no term, so that a uniform field stays uniform.
//
// Sediment. The concentration rows take the conservative form (storage of the water the cell
// holds at the new level, the net outflow of its faces on the diagonal), so the structure's
// transfer is written whole into both rows: the water carries its suspended share X of the
// load, the bed-load share 1 - X stays behind, and
//   receiving cell:  su += Q X_up C_up,    cell the water leaves:  sp -= Q X_up,
// the same coefficient on both sides, so that what the one cell gives the other takes. The cell
// the water leaves gives it out of what it holds: its row, h C A/dt + (outflows) C = (what it
// held) + (inflows), never gives more than it held and received.
//
// Whatever the structure's nominal direction, C_up and S_up are those of the cells the water
// leaves, taken at the values the solve finds (not those the step started from): the row of
// the cell the water enters couples with them (struct_def.translinks, which the solver takes
// beside the faces), so that the salt or sediment that leaves the one cell is what enters the
// other, also when the cell the water leaves changes within the step. Over a gate or weir cell
// with more than one neighbour on the side the water leaves, the value brought is their mean
// weighted by the lengths of the faces the water crosses, the share of the discharge each
// gives:
//   phi_up = sum_y L_y phi_y / sum_y L_y,
// and of sediment X_up the side's concentration-weighted suspended share
// sum_y C_y X_y / sum_y C_y; each cell y gives its share L_y / sum L of what enters. A
// neighbour outside the computational cells (a ghost) brings its value as a source.
//
// The bed of every gate and weir cell is held: the sediment step reads these cells from the
// list STRUCT_SED_BED_CELLS makes, and the water over such a cell (one that wets, kind 2)
// exchanges nothing with that bed, nor does any transport of the bed cross its faces (sand taken
// up there would be made from the structure, sand settling there lost); the load passes over the
// structure with the water. STRUCT_SEDBED then keeps its bed change at 0.
//
// The water in a rubble mound fills the pores between the rocks only (the flow's storage there
// is phi A h, phi the porosity), and with it the salt and the suspended sediment it holds: the
// salinity and concentration rows store phi A h per cell (STRUCT_PORE_SHARE gives phi). The sand
// that settles in a mound fills the pores too: one metre of sand (its thickness as on open bed,
// the bed change dzb that the budget and the layers count) raises the bed of a mound cell by
// 1 / porosity metres.
#include <algorithm>
#include <cmath>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "structures/feature.h"
#include "structures/struct_lib.h"

namespace zor {

using structures::add_link;
using structures::Sides;
using structures::sides_of;

namespace {

// Calls fn(cell, q, dir, opp) for every open discharge-formula gate cell and every
// discharge-formula weir cell.
template <class Fn>
void for_each_transfer_cell(Fn fn) {
  structures::for_each_formula_cell([&](const structures::FormulaCell& x) {
    if (x.open) fn(x.c, x.q, x.dir, x.opp);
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

// The neighbours of a discharge-formula gate or weir cell c on the side the water leaves
// (from) and on the side it enters (to) for the discharge q per unit length (positive from the
// o side to the d side), with the lengths of the faces of c they lie across.
struct TransferSides {
  Sides s;
  bool forward;  // the water runs from the o side to the d side
  int n_from() const { return forward ? s.n_o : s.n_d; }
  const int* from() const { return forward ? s.o : s.d; }
  const float* len_from() const { return forward ? s.len_o : s.len_d; }
  int n_to() const { return forward ? s.n_d : s.n_o; }
  const int* to() const { return forward ? s.d : s.o; }
  const float* len_to() const { return forward ? s.len_d : s.len_o; }
  // The length of the faces the water leaves by.
  float len_from_total() const {
    float sum = 0.0f;
    for (int m = 0; m < n_from(); ++m) sum += len_from()[m];
    return sum;
  }
};

TransferSides transfer_sides(int c, float q, int dir, int opp) {
  return {sides_of(c, dir, opp), q >= 0.0f};
}

// Removes the coupling of the neighbours on both sides of gate or weir cell c with it: the water
// passes by the structure's own terms only.
void decouple_sides(int c, int dir, int opp) {
  const auto& g = grid_def;
  auto& acoef = flow_def.acoef;
  for (int k = 1; k <= g.ncface(c); ++k) {
    const int l = g.idirface(c, k);
    const int nb = g.cell2cell(c, k);
    if ((l == opp || l == dir) && nb >= 1) acoef(nb, g.llec2llec(c, k)) = 0.0f;
  }
}

// The couplings of the transport rows for the structures and grid in place, all 0.
CellLinks& transport_links() {
  auto& links = struct_def.translinks;
  if (links.start.size() != grid_def.ncells + 1) struct_coupling_pattern();
  links.coef.fill(0.0f);
  return links;
}

// Row `to` takes w times the value of cell `from` (the quantity the water brings from it):
// coupled with it, or as a source where `from` is not a computational cell.
template <class Field>
void bring(CellLinks& links, int to, int from, float w, const Field& phi, Array1<float>& su) {
  if (!add_link(links, to, from, w)) su(to) += w * phi(from);
}

// Concentration-weighted suspended share of class ks over the cells the water leaves:
// sum(C X) / (sum C + 1e-15).
float suspended_share(const TransferSides& t, int ks) {
  const auto& ctk = sed_def.Ctk;
  const auto& frac = sed_def.fracsusk;
  double sum_c = 0.0, sum_cx = 0.0;
  for (int m = 0; m < t.n_from(); ++m) {
    sum_c += ctk(t.from()[m], ks);
    sum_cx += static_cast<double>(ctk(t.from()[m], ks)) * frac(t.from()[m], ks);
  }
  return static_cast<float>(sum_cx / (sum_c + 1.0e-15));
}

}  // namespace

void STRUCT_SALBND() {
  const auto& s = struct_def;
  const auto& sal = sal_def.sal;
  auto& susal = sal_def.susal;
  auto& sp = flow_def.sp;
  CellLinks& links = transport_links();
  for_each_transfer_cell([&](int c, float q, int dir, int opp) {
    decouple_sides(c, dir, opp);
    const TransferSides t = transfer_sides(c, q, dir, opp);
    if (t.n_from() == 0) return;
    const float len_from = t.len_from_total();
    for (int r = 0; r < t.n_to(); ++r) {
      // Inflow into the receiving cell and the salt it brings from each cell it leaves.
      const float q_in = std::fabs(q) * t.len_to()[r];
      sp(t.to()[r]) -= q_in;
      for (int m = 0; m < t.n_from(); ++m)
        bring(links, t.to()[r], t.from()[m], q_in * t.len_from()[m] / len_from, sal, susal);
    }
  });
  for (int k = 1; k <= s.nculvert; ++k) {
    const int c1 = s.cvcell(k, 1), c2 = s.cvcell(k, 2);
    const float q = s.cvq(k);
    const int from = q > 0.0f ? c1 : c2, to = q > 0.0f ? c2 : c1;
    bring(links, to, from, std::fabs(q), sal, susal);
    sp(to) -= std::fabs(q);
  }
}

void STRUCT_SEDCOEF(int ks) {
  const auto& s = struct_def;
  const auto& ctk = sed_def.Ctk.column(ks);
  const auto& frac = sed_def.fracsusk;
  auto& su = flow_def.su;
  auto& sp = flow_def.sp;
  const int nc = grid_def.ncells;
  CellLinks& links = transport_links();
  // Row `to` takes w C_from, and the row of a computational cell `from` gives it.
  auto pass = [&](int to, int from, float w) {
    bring(links, to, from, w, ctk, su);
    if (from <= nc) sp(from) -= w;
  };
  for_each_transfer_cell([&](int c, float q, int dir, int opp) {
    decouple_sides(c, dir, opp);
    const TransferSides t = transfer_sides(c, q, dir, opp);
    if (t.n_from() == 0) return;
    const float len_from = t.len_from_total();
    const float x = suspended_share(t, ks), aq = std::fabs(q);
    for (int r = 0; r < t.n_to(); ++r) {
      const float q_in = aq * t.len_to()[r];
      for (int m = 0; m < t.n_from(); ++m)
        pass(t.to()[r], t.from()[m], q_in * x * t.len_from()[m] / len_from);
    }
  });
  for (int k = 1; k <= s.nculvert; ++k) {
    const int c1 = s.cvcell(k, 1), c2 = s.cvcell(k, 2);
    const float q = s.cvq(k);
    const int from = q > 0.0f ? c1 : c2, to = q > 0.0f ? c2 : c1;
    pass(to, from, std::fabs(q) * frac(from, ks));
  }
}

void STRUCT_PORE_SHARE(Array1<float>& pores) {
  const auto& s = struct_def;
  for (int r = 1; r <= s.nrubmound; ++r)
    for (int m = s.rmcellcum(r - 1) + 1; m <= s.rmcellcum(r); ++m)
      pores(s.rmcell(m)) = s.rmporos(r);
}

void STRUCT_SED_BED_CELLS(Array1<int>& held, Array1<float>& pores) {
  for_each_held_cell([&](int c, int) { held(c) = 1; });
  STRUCT_PORE_SHARE(pores);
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
