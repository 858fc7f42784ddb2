// Ghost-cell values across the open faces of boundary strings.
#include <algorithm>

#include "boundary/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"

namespace zor {

// The ghost carries the unit discharge of its boundary cell: q_g = q_i h_i / max(h_g, hmin),
// zero when the boundary cell is dry.
void BND_GHOST_FLUX(int n, const Array1<int>& cells, const Array1<int>& faces) {
  auto& f = flow_def;
  for (int j = 1; j <= n; ++j) {
    const int i = cells(j);
    const int gh = grid_def.cell2cell(i, faces(j));
    const float scale = f.h(i) / std::max(f.h(gh), hydro_def.hmin) * static_cast<float>(f.iwet(i));
    f.u(gh) = f.u(i) * scale;
    f.v(gh) = f.v(i) * scale;
  }
}

void BND_GHOST_COPY(Array1<float>& a) {
  const auto& b = bnd_def;
  for (int s = 1; s <= b.nbndstr; ++s) {
    const auto& str = b.bndstr(s);
    for (int k = 1; k <= str.ncells; ++k)
      a(grid_def.cell2cell(str.cells(k), str.faces(k))) = a(str.cells(k));
  }
}

}  // namespace zor
