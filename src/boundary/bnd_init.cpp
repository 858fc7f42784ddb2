// Boundary set-up after the grid is built: every record's string resolved into cells and open
// faces with its forcing made ready, then the list of all boundary strings and the wall faces
// that close the grid where no boundary string opens it.
#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/feature.h"
#include "forcing/feature.h"
#include "grid/grid_def.h"
#include "util/run_def.h"
#include "util/string_lib.h"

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

namespace {

// A per-cell water-level and velocity boundary leaves a per-cell water-level record of the same
// string behind: a water-level record naming the same file and string as a level-and-velocity
// record is dropped.
void drop_repeated_level_records() {
  auto& b = bnd_def;
  if (b.nmwsevelbnd == 0 || b.nmwsebnd == 0) return;
  auto repeated = [&](const mwse_bnd_type& r) {
    for (int k = 1; k <= b.nmwsevelbnd; ++k)
      if (b.mwsevelbnd(k).bidfile == r.bidfile && b.mwsevelbnd(k).bidpath == r.bidpath) return true;
    return false;
  };
  int keep = 0;
  for (int k = 1; k <= b.nmwsebnd; ++k)
    if (!repeated(b.mwsebnd(k))) ++keep;
  if (keep == b.nmwsebnd) return;
  Array1<mwse_bnd_type> kept(keep);
  int n = 0;
  for (int k = 1; k <= b.nmwsebnd; ++k)
    if (!repeated(b.mwsebnd(k))) kept(++n) = std::move(b.mwsebnd(k));
  b.mwsebnd = std::move(kept);
  b.nmwsebnd = keep;
}

// Older tidal cards give a string and its constituent list apart; both must have come.
void check_tidal_pairing() {
  auto& b = bnd_def;
  if (b.tread && !b.tide_read) {
    fatal_stop(
        {"ERROR: Missing tidal constituents for cell string",
         fmt::format("Tread= {}  Tide_read={}", b.tread ? "T" : "F", b.tide_read ? "T" : "F")});
  }
  if (b.tide_read && !b.tread) {
    // Only the record the unpaired list made is dropped (the last tidal record).
    warn({"WARNING: Missing cell string for tidal constituents",
          "         Tidal constituents will be ignored."});
    if (b.ntidebnd > 0) {
      Array1<tidal_bnd_type> kept(b.ntidebnd - 1);
      for (int k = 1; k < b.ntidebnd; ++k) kept(k) = std::move(b.tidebnd(k));
      b.tidebnd = std::move(kept);
      --b.ntidebnd;
    }
    b.tide_read = false;
  }
}

template <class Rec>
void resolve(Rec& r) {
  BNDID_RESOLVE(r.bidfile, r.bidpath, r.strtype, r.id, r.ncells, r.cells, r.faces);
}

// Cross-shore strings need the wave model and a structured grid, and run from deep water.
void cross_shore_strings() {
  auto& b = bnd_def;
  if (b.nxshorebnd == 0) return;
  if (!run_def.waveflag)
    fatal_stop({"ERROR: ZOR must be run in steering to use cross-shore boundary conditions"});
  if (grid_def.is_mesh())
    fatal_stop({"ERROR: Cross-shore boundary condition not supported", "  by unstructured meshes"},
               ToDiag::no, "  Press any key to continue.");
  for (int k = 1; k <= b.nxshorebnd; ++k) {
    auto& r = b.xshorebnd(k);
    resolve(r);
    if (r.ncells > 0 && grid_def.zb(r.cells(1)) > grid_def.zb(r.cells(r.ncells))) {
      std::reverse(r.cells.begin(), r.cells.end());
      std::reverse(r.faces.begin(), r.faces.end());
    }
    BND_XSHORE_SETUP(r);
  }
}

}  // namespace

void BND_INIT() {
  auto& b = bnd_def;
  drop_repeated_level_records();
  check_tidal_pairing();
  for (int k = 1; k <= b.nfluxbnd; ++k) {
    resolve(b.fluxbnd(k));
    BND_FLUX_SETUP(b.fluxbnd(k));
  }
  for (int k = 1; k <= b.ntidebnd; ++k) {
    resolve(b.tidebnd(k));
    BND_TIDAL_SETUP(b.tidebnd(k));
  }
  for (int k = 1; k <= b.nwsebnd; ++k) {
    resolve(b.wsebnd(k));
    BND_WSE_SETUP(b.wsebnd(k));
  }
  for (int k = 1; k <= b.nmwsebnd; ++k) {
    resolve(b.mwsebnd(k));
    BND_MWSE_SETUP(b.mwsebnd(k));
  }
  for (int k = 1; k <= b.nmwsevelbnd; ++k) {
    resolve(b.mwsevelbnd(k));
    BND_MWSEVEL_SETUP(b.mwsevelbnd(k));
  }
  cross_shore_strings();
  BND_NEST_INIT();
  BND_TDB_INIT();
  BND_STRING_LISTS();
  int longest = 0;
  for (int s = 1; s <= b.nbndstr; ++s) longest = std::max(longest, b.bndstr(s).ncells);
  bnd_work_reserve(longest);
}

void BND_STRING_LISTS() {
  build_string_list();
  build_wall_faces();
}

}  // namespace zor
