// Tide-gate operation: the open flags of the gate cells from each gate's schedule, the wet
// flags of gate and weir cells, and the structure cells' part in the flood fill of the
// wetting and drying.
//
//   mode 1  periodic: start s1 (h), period s2 (h), open for s3 (h) at the start of each period
//   mode 2  windows:  pairs (opening time, duration) in hours, both ends included
//   mode 3  level:    open while the mean level on the o side is above that on the d side
//   mode 4  always open; any other mode never opens
#include <cmath>

#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "structures/feature.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Mode 3: the mean levels over the neighbours of all cells of gate t on its two sides.
bool open_by_levels(int t) {
  const auto& s = struct_def;
  const auto& g = grid_def;
  const auto& p = flow_def.p;
  double sum_opp = 0.0, sum_dir = 0.0;
  int n_opp = 0, n_dir = 0;
  for (int m = s.tgcellcum(t - 1) + 1; m <= s.tgcellcum(t); ++m) {
    const int c = s.tgcell(m);
    for (int k = 1; k <= g.ncface(c); ++k) {
      const int nb = g.cell2cell(c, k);
      if (nb < 1) continue;
      if (g.idirface(c, k) == s.tgdiropp(t)) {
        sum_opp += p(nb) / kGravD;
        ++n_opp;
      } else if (g.idirface(c, k) == s.tgdir(t)) {
        sum_dir += p(nb) / kGravD;
        ++n_dir;
      }
    }
  }
  if (n_opp == 0 || n_dir == 0) return false;
  return sum_opp / n_opp > sum_dir / n_dir;
}

// A cell of a wetting structure becomes wet from a wet neighbour whose water reaches the
// drying depth over the cell's bed, as a wetting front opens a dry cell.
bool wetted_by_neighbour(int c) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  for (int k = 1; k <= g.ncface(c); ++k) {
    const int nb = g.cell2cell(c, k);
    if (nb < 1) continue;
    if (cell_wet(nb) && passes_depth_test(f.p(nb), g.zb(c))) return true;
  }
  return false;
}

}  // namespace

bool gate_schedule_open(int mode, const float* vals, int nval, double thours) {
  switch (mode) {
    case 1: {
      if (nval < 3) return false;
      const double q = (thours - vals[0]) / vals[1];
      return vals[2] >= (q - std::trunc(q)) * vals[1];
    }
    case 2:
      for (int j = 0; j + 1 < nval; j += 2)
        if (thours >= vals[j] && thours <= vals[j] + vals[j + 1]) return true;
      return false;
    case 4:
      return true;
    default:
      return false;
  }
}

void STRUCT_GATE_STATE() {
  auto& s = struct_def;
  auto& iwet = flow_def.iwet;
  for (int m = 1; m <= (s.ntidegate > 0 ? s.tgcellcum(s.ntidegate) : 0); ++m) s.tgopen(m) = 0;
  for (int t = 1; t <= s.ntidegate; ++t) {
    const int first = s.tgschcum(t - 1);
    const int nval = s.tgschcum(t) - first;
    const float* vals = nval > 0 ? &s.tgschval(first + 1) : nullptr;
    const bool open = s.tgschmode(t) == 3
                          ? open_by_levels(t)
                          : gate_schedule_open(s.tgschmode(t), vals, nval, run_def.timehrs);
    if (!open) continue;
    for (int m = s.tgcellcum(t - 1) + 1; m <= s.tgcellcum(t); ++m) s.tgopen(m) = 1;
  }
  // Discharge-formula structures keep their cells dry; wetting ones wet an open cell from its
  // neighbours.
  for (int t = 1; t <= s.ntidegate; ++t) {
    for (int m = s.tgcellcum(t - 1) + 1; m <= s.tgcellcum(t); ++m) {
      const int c = s.tgcell(m);
      iwet(c) = 0;
      if (s.tgopen(m) != 0 && s.tgkind(t) == 2 && wetted_by_neighbour(c)) iwet(c) = 1;
    }
  }
  for (int w = 1; w <= s.nweir; ++w) {
    for (int m = s.wrcellcum(w - 1) + 1; m <= s.wrcellcum(w); ++m) {
      const int c = s.wrcell(m);
      iwet(c) = 0;
      if (s.wrkind(w) == 2 && wetted_by_neighbour(c)) iwet(c) = 1;
    }
  }
}

void STRUCT_COPYFLAG(const Array1<int>& source, Array1<int>& target) {
  const auto& s = struct_def;
  const auto& g = grid_def;
  const auto copy_around = [&](int c) {
    target(c) = source(c);
    for (int k = 1; k <= g.ncface(c); ++k) {
      const int nb = g.cell2cell(c, k);
      if (nb >= 1) target(nb) = source(nb);
    }
  };
  for (int m = 1; m <= (s.ntidegate > 0 ? s.tgcellcum(s.ntidegate) : 0); ++m)
    copy_around(s.tgcell(m));
  for (int m = 1; m <= (s.nweir > 0 ? s.wrcellcum(s.nweir) : 0); ++m) copy_around(s.wrcell(m));
  for (int k = 1; k <= s.nculvert; ++k) {
    target(s.cvcell(k, 1)) = source(s.cvcell(k, 1));
    target(s.cvcell(k, 2)) = source(s.cvcell(k, 2));
  }
}

}  // namespace zor
