// Boundary set-up after the grid is built: every record's string resolved into cells and open
// faces with its forcing made ready, then the list of all boundary strings and the wall faces
// that close the grid where no boundary string opens it.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/feature.h"
#include "forcing/feature.h"
#include "grid/grid_def.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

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

void BND_STRING_LIST() {
  auto& b = bnd_def;
  b.nbndstr = 0;
  bnd_each_kind(b, [&](int, const auto&, int n) { b.nbndstr += n; });
  b.bndstr.resize(b.nbndstr);
  int n = 0;
  bnd_each_kind(b, [&](int kind, const auto& recs, int count) {
    for (int r = 1; r <= count; ++r) {
      BND_CELL_LIST(n, kind, recs(r).ncells, recs(r).cells, recs(r).faces);
      b.bndstr(n).rec = r;
    }
  });
}

namespace {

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
  auto vel = bnd_records<mwsevel_bnd_type>(bnd_def);
  auto lev = bnd_records<mwse_bnd_type>(bnd_def);
  if (vel.n == 0 || lev.n == 0) return;
  auto repeated = [&](const mwse_bnd_type& r) {
    for (int k = 1; k <= vel.n; ++k)
      if (vel.recs(k).bidfile == r.bidfile && vel.recs(k).bidpath == r.bidpath) return true;
    return false;
  };
  int keep = 0;
  for (int k = 1; k <= lev.n; ++k)
    if (!repeated(lev.recs(k))) ++keep;
  if (keep == lev.n) return;
  Array1<mwse_bnd_type> kept(keep);
  int n = 0;
  for (int k = 1; k <= lev.n; ++k)
    if (!repeated(lev.recs(k))) kept(++n) = std::move(lev.recs(k));
  lev.recs = std::move(kept);
  lev.n = keep;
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
    auto tide = bnd_records<tidal_bnd_type>(b);
    if (tide.n > 0) {
      Array1<tidal_bnd_type> kept(tide.n - 1);
      for (int k = 1; k < tide.n; ++k) kept(k) = std::move(tide.recs(k));
      tide.recs = std::move(kept);
      --tide.n;
    }
    b.tide_read = false;
  }
}

template <class Rec>
void resolve(Rec& r) {
  BNDID_RESOLVE(r.bidfile, r.bidpath, r.strtype, r.id, r.ncells, r.cells, r.faces);
}

void own_setup(flux_bnd_type& r) { BND_FLUX_SETUP(r); }
void own_setup(tidal_bnd_type& r) { BND_TIDAL_SETUP(r); }
void own_setup(wse_bnd_type& r) { BND_WSE_SETUP(r); }
void own_setup(mwse_bnd_type& r) { BND_MWSE_SETUP(r); }
void own_setup(mwsevel_bnd_type& r) { BND_MWSEVEL_SETUP(r); }

// Cross-shore strings need the wave model and a structured grid, and run from deep water.
void cross_shore_strings() {
  auto xs = bnd_records<xshore_bnd_type>(bnd_def);
  if (xs.n == 0) return;
  if (!run_def.waveflag)
    fatal_stop({"ERROR: ZOR must be run in steering to use cross-shore boundary conditions"});
  if (grid_def.is_mesh())
    fatal_stop({"ERROR: Cross-shore boundary condition not supported", "  by unstructured meshes"},
               ToDiag::no, "  Press any key to continue.");
  for (int k = 1; k <= xs.n; ++k) {
    auto& r = xs.recs(k);
    resolve(r);
    if (r.ncells > 0 && grid_def.zb(r.cells(1)) > grid_def.zb(r.cells(r.ncells))) {
      std::reverse(r.cells.begin(), r.cells.end());
      std::reverse(r.faces.begin(), r.faces.end());
    }
    BND_XSHORE_SETUP(r);
  }
}

// The record behind string s of the list of all strings.
const bnd_string_fields& string_record(int s) {
  const bnd_string_fields* rec = nullptr;
  const auto& str = bnd_def.bndstr(s);
  bnd_kind_records(bnd_def, str.code, [&](const auto& recs, int) { rec = &recs(str.rec); });
  return *rec;
}

// Every open face belongs to one boundary. Two boundaries on one string, or on strings that
// open a face of the same cell, would each set the ghost cell behind the face, and the one
// evaluated last would act: a tide overwritten by a constant level, two rivers where one
// arrives, a river and a level fighting over the cells. Strings that meet at a corner cell,
// each opening a face of its own there, are sound: each ghost cell takes its own boundary's
// value, face by face, as the boundary conditions are written.
void check_one_boundary_per_face() {
  const auto& g = grid_def;
  const auto& b = bnd_def;
  std::vector<int> owner(static_cast<std::size_t>(g.ncellstot) + 1, 0);  // string of a ghost
  for (int s = 1; s <= b.nbndstr; ++s) {
    const auto& str = b.bndstr(s);
    int first = 0;
    std::vector<int> shared;
    for (int k = 1; k <= str.ncells; ++k) {
      const int i = str.cells(k);
      const auto ghost = static_cast<std::size_t>(g.cell2cell(i, str.faces(k)));
      if (owner[ghost] == 0 || owner[ghost] == s) {
        owner[ghost] = s;
      } else if (first == 0 || owner[ghost] == first) {
        first = owner[ghost];
        shared.push_back(i <= g.idfull.size() ? g.idfull(i) : i);
      }
    }
    if (first == 0) continue;
    // Named in the order of the card file.
    int one = first, two = s;
    if (string_record(two).line < string_record(one).line) std::swap(one, two);
    const auto& a = string_record(one);
    const auto& c = string_record(two);
    std::vector<std::string> text{
        fmt::format("ERROR: Two boundaries open the same cells: {} boundary {} and {} boundary {}",
                    bnd_kind_name(b.bndstr(one).code), bnd_label(a),
                    bnd_kind_name(b.bndstr(two).code), bnd_label(c)),
        "  The first boundary:"};
    text.insert(text.end(), a.origin.begin(), a.origin.end());
    text.emplace_back("  The second boundary:");
    text.insert(text.end(), c.origin.begin(), c.origin.end());
    constexpr std::size_t kShown = 20;
    std::string cells;
    for (std::size_t k = 0; k < std::min(shared.size(), kShown); ++k)
      cells += " " + std::to_string(shared[k]);
    if (shared.size() > kShown) cells += fmt::format(" and {} more", shared.size() - kShown);
    text.push_back(fmt::format("  The cells they share ({}):{}", shared.size(), cells));
    text.emplace_back(
        "  A cell's open face belongs to one boundary: give each string one BOUNDARY block");
    fatal_stop(text);
  }
}

}  // namespace

void BND_INIT() {
  auto& b = bnd_def;
  drop_repeated_level_records();
  check_tidal_pairing();
  // Kinds whose forcing is set up from their own cards (a setup routine of their own), in
  // kind order; cross-shore, nested and database strings follow with their own checks.
  bnd_each_kind(b, [](int, auto& recs, int n) {
    for (int k = 1; k <= n; ++k)
      if constexpr (requires { own_setup(recs(k)); }) {
        resolve(recs(k));
        own_setup(recs(k));
      }
  });
  cross_shore_strings();
  BND_NEST_INIT();
  BND_TDB_INIT();
  BND_STRING_LISTS();
  check_one_boundary_per_face();
  int longest = 0;
  for (int s = 1; s <= b.nbndstr; ++s) longest = std::max(longest, b.bndstr(s).ncells);
  bnd_work_reserve(longest);
}

void BND_STRING_LISTS() {
  BND_STRING_LIST();
  build_wall_faces();
}

}  // namespace zor
