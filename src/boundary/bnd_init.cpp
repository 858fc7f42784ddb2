// Boundary set-up after the grid is built: the list of all boundary strings and the wall
// faces that close the grid where no boundary string opens it.
#include <vector>

#include "boundary/feature.h"
#include "grid/grid_def.h"

namespace zor {

namespace {}  // namespace

void BND_CELL_LIST(int& n, int code, int ncells, const Array1<int>& cells,
                   const Array1<int>& faces) {
  auto& s = bnd_def.bndstr(++n);
  s.code = code;
  s.ncells = ncells;
  s.cells.resize(std::max(ncells, 0));
  s.faces.resize(std::max(ncells, 0));
  for (int k = 1; k <= ncells; ++k) {
    s.cells(k) = cells(k);
    s.faces(k) = faces(k);
  }
}

namespace {

template <class Records>
void append_kind(int& n, int code, int count, const Records& recs) {
  for (int b = 1; b <= count; ++b)
    BND_CELL_LIST(n, code, recs(b).ncells, recs(b).cells, recs(b).faces);
}

// Every string of every kind, in kind order 1..10, each kind in record order.
void build_string_list() {
  auto& b = bnd_def;
  b.nbndstr = b.nfluxbnd + b.ntidebnd + b.nwsebnd + b.nmwsebnd + b.nmwsevelbnd + b.nxshorebnd +
              b.nnestwsebnd + b.nnestwsevelbnd + b.ntdbwsebnd + b.ntdbwsevelbnd;
  b.bndstr.resize(b.nbndstr);
  int n = 0;
  append_kind(n, 1, b.nfluxbnd, b.fluxbnd);
  append_kind(n, 2, b.ntidebnd, b.tidebnd);
  append_kind(n, 3, b.nwsebnd, b.wsebnd);
  append_kind(n, 4, b.nmwsebnd, b.mwsebnd);
  append_kind(n, 5, b.nmwsevelbnd, b.mwsevelbnd);
  append_kind(n, 6, b.nxshorebnd, b.xshorebnd);
  append_kind(n, 7, b.nnestwsebnd, b.nestwsebnd);
  append_kind(n, 8, b.nnestwsevelbnd, b.nestwsevelbnd);
  append_kind(n, 9, b.ntdbwsebnd, b.tdbwsebnd);
  append_kind(n, 10, b.ntdbwsevelbnd, b.tdbwsevelbnd);
}

// A face of a computational cell that leads to a ghost cell behind no boundary string is a
// wall face. Listed in ascending cell order, then face order.
void build_wall_faces() {
  const auto& g = grid_def;
  auto& b = bnd_def;
  std::vector<char> closed(static_cast<std::size_t>(g.ncellstot) + 1, 1);
  for (int s = 1; s <= b.nbndstr; ++s) {
    const auto& str = b.bndstr(s);
    for (int k = 1; k <= str.ncells; ++k) closed[g.cell2cell(str.cells(k), str.faces(k))] = 0;
  }
  auto is_wall = [&](int i, int f) {
    const int nb = g.cell2cell(i, f);
    return nb > g.ncells && closed[nb];
  };
  b.nwallface = 0;
  for (int i = 1; i <= g.ncells; ++i)
    for (int f = 1; f <= g.ncface(i); ++f)
      if (is_wall(i, f)) ++b.nwallface;
  b.wallcell.resize(b.nwallface);
  b.wallface.resize(b.nwallface);
  int n = 0;
  for (int i = 1; i <= g.ncells; ++i)
    for (int f = 1; f <= g.ncface(i); ++f)
      if (is_wall(i, f)) {
        ++n;
        b.wallcell(n) = i;
        b.wallface(n) = f;
      }
}

}  // namespace

void BND_INIT() {
  build_string_list();
  build_wall_faces();
}

}  // namespace zor
