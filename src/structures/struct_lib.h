// Helpers of the structure hooks: the two sides of a gate or weir cell and the per-face
// quantities the hooks share, and the loop over the cells of the discharge-formula gates and
// weirs. Used only inside the structures folder.
//
//              d side (structure direction d)
//          +--------+
//          |   nb   |   faces of c with idirface = d lead to the d side,
//          +--------+   faces with idirface = o (the opposite) to the o side;
//          |   c    |   the other faces are side faces
//          +--------+
//          |   nb   |
//          +--------+
//              o side
#pragma once

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "structures/struct_def.h"
#include "util/gravity.h"

namespace zor::structures {

// Mean water levels of the two sides of cell c (of the level `p`, the current iterate unless
// given) and whether all their neighbours are wet.
struct SideLevels {
  float eta_o = 0.0f, eta_d = 0.0f;  // m; 0 on a side without neighbours
  int n_o = 0, n_d = 0;              // neighbours on each side
  float wet = 1.0f;                  // 0 when a neighbour on either side is dry
  bool both_sides() const { return n_o > 0 && n_d > 0; }
};

inline SideLevels side_levels(int c, int dir, int opp, const Array1<float>& p = flow_def.p) {
  const auto& g = grid_def;
  const auto& iwet = flow_def.iwet;
  SideLevels s;
  double sum_o = 0.0, sum_d = 0.0;
  for (int k = 1; k <= g.ncface(c); ++k) {
    const int l = g.idirface(c, k);
    if (l != opp && l != dir) continue;
    const int nb = g.cell2cell(c, k);
    if (nb < 1) continue;
    if (l == opp) {
      sum_o += level_of(p(nb));
      ++s.n_o;
    } else {
      sum_d += level_of(p(nb));
      ++s.n_d;
    }
    if (iwet(nb) == 0) s.wet = 0.0f;
  }
  if (s.n_o > 0) s.eta_o = static_cast<float>(sum_o / s.n_o);
  if (s.n_d > 0) s.eta_d = static_cast<float>(sum_d / s.n_d);
  return s;
}

// The neighbours of a discharge-formula cell c on its o and d sides, with the lengths of the
// faces they share with it.
struct Sides {
  static constexpr int kMax = 8;  // neighbours per side a grid can give a cell
  int o[kMax] = {}, d[kMax] = {};
  float len_o[kMax] = {}, len_d[kMax] = {};
  int n_o = 0, n_d = 0;
};
inline Sides sides_of(int c, int dir, int opp) {
  const auto& g = grid_def;
  Sides s;
  for (int k = 1; k <= g.ncface(c); ++k) {
    const int nb = g.cell2cell(c, k);
    const int l = g.idirface(c, k);
    if (nb < 1) continue;
    if (l == opp && s.n_o < Sides::kMax) {
      s.o[s.n_o] = nb;
      s.len_o[s.n_o++] = g.ds(c, k);
    } else if (l == dir && s.n_d < Sides::kMax) {
      s.d[s.n_d] = nb;
      s.len_d[s.n_d++] = g.ds(c, k);
    }
  }
  return s;
}

// Adds w to the coupling of row i with cell j in L (a pair of the pattern, both computational
// cells); returns false, adding nothing, where the pattern has no such coupling.
inline bool add_link(CellLinks& L, int i, int j, float w) {
  if (i < 1 || i > grid_def.ncells || j < 1 || j > grid_def.ncells || L.none()) return false;
  for (int m = L.start(i); m < L.start(i + 1); ++m)
    if (L.col(m) == j) {
      L.coef(m) += w;
      return true;
    }
  return false;
}

// +1 for north and east faces, -1 for south and west faces.
inline float face_sign(int l) { return l == kNorth || l == kEast ? 1.0f : -1.0f; }
// East and west faces carry u across them, north and south faces v.
inline bool is_u_face(int l) { return l == kEast || l == kWest; }

// One cell of a discharge-formula gate or weir: its discharge per unit face length (q, its
// derivatives and the discharge that moved the water, qmoved), the structure's directions and
// whether it is open (a weir always is).
struct FormulaCell {
  int c, dir, opp;
  bool open;
  float &q, &dqdown, &dqup, &qmoved;
};

// Calls fn(FormulaCell) for every cell of every discharge-formula gate (shut ones too), then of
// every discharge-formula weir, in cell order.
template <class Fn>
inline void for_each_formula_cell(Fn fn) {
  auto& s = struct_def;
  for (int gt = 1; gt <= s.ntidegate; ++gt)
    if (s.tgkind(gt) == 1)
      for (int m = s.tgcellcum(gt - 1) + 1; m <= s.tgcellcum(gt); ++m)
        fn(FormulaCell{s.tgcell(m), s.tgdir(gt), s.tgdiropp(gt), s.tgopen(m) == 1, s.tgq(m),
                       s.tgdqdown(m), s.tgdqup(m), s.tgqmoved(m)});
  for (int w = 1; w <= s.nweir; ++w)
    if (s.wrkind(w) == 1)
      for (int m = s.wrcellcum(w - 1) + 1; m <= s.wrcellcum(w); ++m)
        fn(FormulaCell{s.wrcell(m), s.wrdir(w), s.wrdiropp(w), true, s.wrq(m), s.wrdqdown(m),
                       s.wrdqup(m), s.wrqmoved(m)});
}

}  // namespace zor::structures
