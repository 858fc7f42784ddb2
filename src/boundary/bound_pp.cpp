// Boundary terms of the pressure-correction system: dry cells follow their neighbours.
#include "boundary/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"

namespace zor {

namespace {

// Row of a dry cell i, with p' solved so that p + p' follows the neighbours:
//   with nw wet active neighbours:  a_k = iwet(n_k) (ghosts with their own flag),
//                                   su = sum a_k p(n_k) - (sum a_k) p(i)
//   with none:                      a_k = dsxy(i,k) for active n_k, 0 for ghosts,
//                                   su likewise;                               sp = 0.
void dry_cell_row(int i) {
  const auto& g = grid_def;
  auto& f = flow_def;
  int nw = 0;
  for (int k = 1; k <= g.ncface(i); ++k) {
    const int n = g.cell2cell(i, k);
    if (n <= g.ncells && f.iwet(n) == 1) ++nw;
  }
  const float p_i = f.p(i);
  double sum_ap = 0.0, sum_a = 0.0;
  for (int k = 1; k <= g.ncface(i); ++k) {
    const int n = g.cell2cell(i, k);
    float a;
    if (nw > 0)
      a = f.iwet(n) == 1 ? 1.0f : 0.0f;
    else
      a = n <= g.ncells ? g.dsxy(i, k) : 0.0f;
    f.acoef(i, k) = a;
    sum_ap += a * f.p(n);
    sum_a += a;
  }
  f.su(i) = static_cast<float>(sum_ap - sum_a * p_i);
  f.sp(i) = 0.0f;
}

}  // namespace

void BOUND_PP() {
  const int ncells = grid_def.ncells;
  const auto& iwet = flow_def.iwet;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i)
    if (iwet(i) == 0) dry_cell_row(i);
}

}  // namespace zor
