// Grid defaults and the copies between active-cell and full-grid arrays.
#include "grid/grid_def.h"

#include <string>
#include <utility>

#include "base/fatal.h"

namespace zor {

namespace {

// The full grid of a Cartesian or telescoping grid is its cells, active or not; that of a mesh
// is its nodes (ncellsfull = nnodes), which no cell-to-cell copy can fill: mesh values pass
// between cells and nodes through the node weights. A mesh reaching these copies is refused.
void refuse_mesh(const char* routine) {
  const auto& g = grid_def;
  if (g.igridtype != 2 && !g.is_mesh()) return;
  fatal_stop({std::string("ERROR: ") + routine +
                  " copies between cells and a full grid of cells; the full grid of a mesh is "
                  "its nodes",
              "  Mesh values pass between cells and nodes through the node weights"});
}
}  // namespace

void GRID_DEFAULTS() {
  // The run control has already named the default grid and telescoping files after the card
  // file; they survive the reset.
  std::string gridfile = std::move(grid_def.gridfile);
  std::string telfile = std::move(grid_def.telfile);
  grid_def = GridDef{};
  auto& g = grid_def;
  g.gridfile = std::move(gridfile);
  g.telfile = std::move(telfile);
  // Opposite direction and outward-normal sign of north, east, south, west.
  const int opp[4] = {kSouth, kWest, kNorth, kEast};
  const float sign[4] = {1.0f, 1.0f, -1.0f, -1.0f};
  for (int d = 1; d <= 4; ++d) {
    g.idiropp(d) = opp[d - 1];
    g.dirsign(d) = sign[d - 1];
  }
  // LOCAL datum and system, metres, LOCAL vertical datum in metres, no offset, zone 0.
  g.gridproj = proj_type{};
}

void MAP_TO_FULL(const Array1<int>& iwet, const Array1<float>& src, Array1<float>& dst, int mode) {
  refuse_mesh("MAP_TO_FULL");
  const auto& g = grid_def;
  dst.resize(g.ncellsfull, kNullValue);
  dst.fill(kNullValue);
  for (int n = 1; n <= g.ncellsfull; ++n) {
    const int i = g.idactive(n);
    if (i == 0) continue;
    if (mode == 1 || iwet(i) == 1) dst(n) = src(i);
  }
}

void MAP_TO_FULL_VEC(const Array1<int>& iwet, const Array1<float>& srcx, const Array1<float>& srcy,
                     Array2<float>& dst, int mode) {
  refuse_mesh("MAP_TO_FULL_VEC");
  const auto& g = grid_def;
  dst.resize(g.ncellsfull, 2, kNullValue);
  dst.fill(kNullValue);
  for (int n = 1; n <= g.ncellsfull; ++n) {
    const int i = g.idactive(n);
    if (i == 0) continue;
    if (mode == 1 || iwet(i) == 1) {
      dst(n, 1) = srcx(i);
      dst(n, 2) = srcy(i);
    }
  }
}

void MAP_TO_ACTIVE(const Array1<float>& src, Array1<float>& dst) {
  refuse_mesh("MAP_TO_ACTIVE");
  const auto& g = grid_def;
  for (int n = 1; n <= g.ncellsfull; ++n) {
    const int i = g.idactive(n);
    if (i != 0) dst(i) = src(n);
  }
}

void MAP_TO_ACTIVE_VEC(const Array2<float>& src, Array1<float>& dstx, Array1<float>& dsty) {
  refuse_mesh("MAP_TO_ACTIVE_VEC");
  const auto& g = grid_def;
  for (int n = 1; n <= g.ncellsfull; ++n) {
    const int i = g.idactive(n);
    if (i != 0) {
      dstx(i) = src(n, 1);
      dsty(i) = src(n, 2);
    }
  }
}

}  // namespace zor
