// What a failed flow step says about the structures beside the cell where it failed, or about
// the nearest one when none is beside it: a gate, weir, culvert or mound drives its cells and
// their neighbours by its own law, and three
// set-ups make it swing the outer iterations apart: a structure that opens at once between
// unequal levels (no ramp), a cell factor far from 1, and a time step too long for the
// discharge it carries.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "grid/grid_def.h"
#include "structures/feature.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Cell factors outside this range are far from 1: they scale a discharge or a friction tenfold
// or more.
constexpr float kFactorLow = 0.1f, kFactorHigh = 10.0f;

// Whether computational cell i is cell c or one of its face neighbours.
bool at_or_beside(int i, int c) {
  const auto& g = grid_def;
  if (c < 1 || c > g.ncells) return false;
  if (i == c) return true;
  for (int k = 1; k <= g.ncface(c); ++k)
    if (g.cell2cell(c, k) == i) return true;
  return false;
}

// Full-grid number of computational cell c.
int full_id(int c) {
  const auto& g = grid_def;
  return c >= 1 && c <= g.idfull.ubound() ? g.idfull(c) : c;
}

// The lines about one structure: `where` (the cell and the structure, with its card), where its
// card stands, then the likely causes. factor: the cell factor farthest from 1 among its cells
// (1 for kinds without factors) and factor_cell its full-grid cell.
void add_structure(std::vector<std::string>& out, std::string where, const std::string& what,
                   const std::string& place, float factor, int factor_cell) {
  out.push_back(std::move(where));
  if (!place.empty()) out.push_back(place);
  out.emplace_back("  Likely causes:");
  // The ramp takes effect over more than one step (the set-up raises a shorter one to a step).
  if (run_def.rampdur * 3600.0 < 2.0 * run_def.dtime0)
    out.push_back(
        fmt::format("   - no ramp (no DURATION_RAMP card): the {} takes the levels on "
                    "its two sides at once",
                    what));
  if (factor < kFactorLow || factor > kFactorHigh)
    out.push_back(
        fmt::format("   - a cell factor far from 1: {:g} at cell {}", factor, factor_cell));
  out.push_back(fmt::format("   - a time step too long for it: {:g} s (card HYDRO_TIMESTEP)",
                            run_def.dtime0));
}

// The factor of cells m0..m1 farthest from 1 (by ratio) and its cell, 1 and 0 without cells.
void farthest_factor(const Array1<float>& fac, const Array1<int>& cells, int m0, int m1,
                     float& factor, int& cell) {
  factor = 1.0f;
  cell = 0;
  double most = 0.0;
  for (int m = m0; m <= m1; ++m) {
    const double d = fac(m) > 0.0f ? std::fabs(std::log(double(fac(m)))) : 1e30;
    if (d > most) {
      most = d;
      factor = fac(m);
      cell = full_id(cells(m));
    }
  }
}

// One structure as a failed step names it: what it is, its card and the card's place, the cell
// factor farthest from 1 and its cell, and its computational cells.
struct NamedStructure {
  std::string what;
  const char* card = "";
  const std::string* place = nullptr;
  float factor = 1.0f;
  int factor_cell = 0;
  std::vector<int> cells;
};

// Every structure of the grid, in the order gates, weirs, culverts, mounds.
std::vector<NamedStructure> every_structure() {
  std::vector<NamedStructure> out;
  const auto& s = struct_def;
  auto cells_of = [](const Array1<int>& cells, int m0, int m1) {
    std::vector<int> c;
    for (int m = m0; m <= m1; ++m) c.push_back(cells(m));
    return c;
  };
  // Gates and weirs: structure t holds cells cum(t - 1) + 1 .. cum(t), each with its factor.
  auto gates_or_weirs = [&](int n, const auto& cum, const auto& cells, const auto& facs,
                            const char* kind, const char* card, const std::string& place) {
    for (int t = 1; t <= n; ++t) {
      const int m0 = cum(t - 1) + 1, m1 = cum(t);
      float factor = 1.0f;
      int at = 0;
      farthest_factor(facs, cells, m0, m1, factor, at);
      out.push_back(
          {fmt::format("{} {}", kind, t), card, &place, factor, at, cells_of(cells, m0, m1)});
    }
  };
  gates_or_weirs(s.ntidegate, s.tgcellcum, s.tgcell, s.tgcellfac, "tide gate", "TIDE_GATE",
                 s.tgplace);
  gates_or_weirs(s.nweir, s.wrcellcum, s.wrcell, s.wrcellfac, "weir", "WEIR", s.wrplace);
  const bool block = s.cvplace.find("CULVERT_BEGIN") != std::string::npos;
  for (int k = 1; k <= s.nculvert; ++k)
    out.push_back({fmt::format("culvert {}", k),
                   block ? "CULVERT_BEGIN" : "CULVERT",
                   &s.cvplace,
                   1.0f,
                   0,
                   {s.cvcell(k, 1), s.cvcell(k, 2)}});
  for (int r = 1; r <= s.nrubmound; ++r)
    out.push_back({fmt::format("rubble mound {}", r), "RUBBLE_MOUND", &s.rmplace, 1.0f, 0,
                   cells_of(s.rmcell, s.rmcellcum(r - 1) + 1, s.rmcellcum(r))});
  return out;
}

// Distance (m) between the centres of computational cells i and c; infinite for a cell that
// is not one.
double centre_distance(int i, int c) {
  const auto& g = grid_def;
  if (c < 1 || c > g.ncells || c > g.x.ubound() || i > g.x.ubound())
    return std::numeric_limits<double>::infinity();
  return std::hypot(double(g.x(c)) - g.x(i), double(g.y(c)) - g.y(i));
}

}  // namespace

std::vector<std::string> struct_divergence_notes(int i) {
  std::vector<std::string> out;
  const auto& g = grid_def;
  if (i < 1 || i > g.ncells) return out;
  const int full = full_id(i);
  const auto structures = every_structure();
  for (const auto& t : structures) {
    if (std::none_of(t.cells.begin(), t.cells.end(), [i](int c) { return at_or_beside(i, c); }))
      continue;
    add_structure(out,
                  fmt::format(" Cell {} lies at or beside {} (card {}):", full, t.what, t.card),
                  t.what, *t.place, t.factor, t.factor_cell);
  }
  if (!out.empty()) return out;
  // None at or beside the cell: the one whose nearest cell centre lies closest to the cell's
  // (the first of equals), which may drive it through the cells between.
  const NamedStructure* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const auto& t : structures)
    for (const int c : t.cells)
      if (const double dist = centre_distance(i, c); dist < best) {
        best = dist;
        nearest = &t;
      }
  if (nearest == nullptr) return out;
  add_structure(out,
                fmt::format(" Cell {} lies {:g} m from {}, the structure nearest it (card {}):",
                            full, best, nearest->what, nearest->card),
                nearest->what, *nearest->place, nearest->factor, nearest->factor_cell);
  return out;
}

}  // namespace zor
