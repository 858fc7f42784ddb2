// What a failed flow step says about the structures beside the cell where it failed: a gate,
// weir, culvert or mound drives its cells and their neighbours by its own law, and three
// set-ups make it swing the outer iterations apart: a structure that opens at once between
// unequal levels (no ramp), a cell factor far from 1, and a time step too long for the
// discharge it carries.
#include <fmt/format.h>

#include <cmath>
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

// The lines about one structure: what it is and where its card stands, then the likely causes.
// factor: the cell factor farthest from 1 among its cells (1 for kinds without factors) and
// factor_cell its full-grid cell.
void add_structure(std::vector<std::string>& out, int full, const std::string& what,
                   const std::string& card, const std::string& place, float factor,
                   int factor_cell) {
  out.push_back(fmt::format(" Cell {} lies at or beside {} (card {}):", full, what, card));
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

}  // namespace

std::vector<std::string> struct_divergence_notes(int i) {
  std::vector<std::string> out;
  const auto& s = struct_def;
  const int full = full_id(i);
  auto beside = [i](const Array1<int>& cells, int m0, int m1) {
    for (int m = m0; m <= m1; ++m)
      if (at_or_beside(i, cells(m))) return true;
    return false;
  };
  // Gates and weirs: structure t holds cells cum(t - 1) + 1 .. cum(t), each with its factor.
  auto gates_or_weirs = [&](int n, const auto& cum, const auto& cells, const auto& facs,
                            const char* kind, const char* card, const std::string& place) {
    for (int t = 1; t <= n; ++t) {
      const int m0 = cum(t - 1) + 1, m1 = cum(t);
      if (!beside(cells, m0, m1)) continue;
      float fac = 1.0f;
      int at = 0;
      farthest_factor(facs, cells, m0, m1, fac, at);
      add_structure(out, full, fmt::format("{} {}", kind, t), card, place, fac, at);
    }
  };
  gates_or_weirs(s.ntidegate, s.tgcellcum, s.tgcell, s.tgcellfac, "tide gate", "TIDE_GATE",
                 s.tgplace);
  gates_or_weirs(s.nweir, s.wrcellcum, s.wrcell, s.wrcellfac, "weir", "WEIR", s.wrplace);
  for (int k = 1; k <= s.nculvert; ++k) {
    if (!at_or_beside(i, s.cvcell(k, 1)) && !at_or_beside(i, s.cvcell(k, 2))) continue;
    const bool block = s.cvplace.find("CULVERT_BEGIN") != std::string::npos;
    add_structure(out, full, fmt::format("culvert {}", k), block ? "CULVERT_BEGIN" : "CULVERT",
                  s.cvplace, 1.0f, 0);
  }
  for (int r = 1; r <= s.nrubmound; ++r) {
    if (!beside(s.rmcell, s.rmcellcum(r - 1) + 1, s.rmcellcum(r))) continue;
    add_structure(out, full, fmt::format("rubble mound {}", r), "RUBBLE_MOUND", s.rmplace, 1.0f, 0);
  }
  return out;
}

}  // namespace zor
