// The tide level standing for the open boundaries: which strings it takes (those of the
// water-level kinds, through the kind table) and which cell of each (the middle one).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/feature.h"
#include "util/run_def.h"

namespace zor {
namespace {

// A 3 x 4 grid, its cells numbered row by row from the south-west corner:
//
//   10  11  12
//    7   8   9
//    4   5   6
//    1   2   3
//
// Each string cell starts at the level of its own number (m), so that before the ramp (r = 0)
// the tide level is the mean of the numbers of the cells the routine takes, one per string.
struct TideString {
  int kind;
  std::vector<int> cells;
};

template <class R>
void place_tide_string(R& r, const std::vector<int>& cells) {
  const int n = static_cast<int>(cells.size());
  r.ncells = n;
  r.cells.resize(n, 0);
  r.faces.resize(n, 1);
  for (int j = 1; j <= n; ++j) r.cells(j) = cells[j - 1];
  if constexpr (requires { r.eta0; }) {
    r.eta0.resize(n, 0.0f);
    for (int j = 1; j <= n; ++j) r.eta0(j) = static_cast<float>(cells[j - 1]);
  }
}

// Appends a record of the string's kind with a finite forcing: one constituent for the tidal
// kind, a one-point series (level 0.5 m) for the series kinds, no constituent for the
// database kinds.
void add_tide_string(const TideString& s) {
  auto& b = bnd_def;
  const int n = static_cast<int>(s.cells.size());
  auto one_point = [](auto& r, auto& values) {
    r.npts = 1;
    r.times.resize(1, 0.0);
    values.resize(1, r.ncells, 0.5f);
  };
  switch (s.kind) {
    case kBndFlux:
      place_tide_string(bnd_append<flux_bnd_type>(b), s.cells);
      break;
    case kBndTidal: {
      auto& r = bnd_append<tidal_bnd_type>(b);
      place_tide_string(r, s.cells);
      r.ncons = 1;
      r.amp.resize(1, 1.0f);
      r.speed.resize(1, 0.5);
      r.phase.resize(1, 0.0);
      r.nodalf.resize(1, 1.0f);
      r.eqarg.resize(1, 0.0);
      r.lag.resize(n, 1, 0.0);
      break;
    }
    case kBndWse:
      place_tide_string(bnd_append<wse_bnd_type>(b), s.cells);
      break;
    case kBndMwse: {
      auto& r = bnd_append<mwse_bnd_type>(b);
      place_tide_string(r, s.cells);
      one_point(r, r.values);
      break;
    }
    case kBndMwsevel: {
      auto& r = bnd_append<mwsevel_bnd_type>(b);
      place_tide_string(r, s.cells);
      one_point(r, r.wsevalues);
      break;
    }
    case kBndXshore:
      place_tide_string(bnd_append<xshore_bnd_type>(b), s.cells);
      break;
    case kBndNestWse:
      place_tide_string(bnd_append<nest_wse_bnd_type>(b), s.cells);
      break;
    case kBndTdbWse:
      place_tide_string(bnd_append<tdb_wse_bnd_type>(b), s.cells);
      break;
    case kBndTdbWsevel:
      place_tide_string(bnd_append<tdb_wsevel_bnd_type>(b), s.cells);
      break;
    default:
      FAIL() << "kind " << s.kind;
  }
}

std::string describe(const std::vector<TideString>& strings) {
  std::string out;
  for (const auto& s : strings) {
    out += " kind " + std::to_string(s.kind) + ":";
    for (int c : s.cells) out += " " + std::to_string(c);
  }
  return out;
}

TEST(BndTideLevel, TakesTheMiddleCellOfEveryWaterLevelString) {
  struct Case {
    const char* label;
    std::vector<TideString> strings;
    std::vector<int> taken;  // the cells the level must stand on, by hand
  };
  const std::vector<Case> cases = {
      {"single level on the west edge: 4 cells, the second", {{kBndWse, {1, 4, 7, 10}}}, {4}},
      {"level series on the north edge: 3 cells, the first", {{kBndMwse, {10, 11, 12}}}, {10}},
      {"one-cell string", {{kBndWse, {5}}}, {5}},
      {"a string given from north to south keeps its own order",
       {{kBndMwsevel, {12, 9, 6, 3}}},
       {9}},
      {"the six water-level kinds, one string each",
       {{kBndTidal, {1, 2, 3}},
        {kBndWse, {1, 4, 7, 10}},
        {kBndMwse, {10, 11, 12}},
        {kBndMwsevel, {3, 6, 9, 12}},
        {kBndTdbWse, {7, 8, 9}},
        {kBndTdbWsevel, {4, 5, 6}}},
       {1, 4, 10, 6, 7, 4}},
      {"flux, cross-shore and nested strings force no level here",
       {{kBndFlux, {3, 6, 9, 12}},
        {kBndXshore, {1, 2, 3}},
        {kBndNestWse, {1, 4, 7, 10}},
        {kBndWse, {10, 11, 12}}},
       {10}},
      {"two strings of one kind", {{kBndWse, {1, 2, 3}}, {kBndWse, {3, 6, 9, 12}}}, {1, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + ":" + describe(c.strings));
    bnd_def = BndDef{};
    run_def = RunDef{};
    for (const auto& s : c.strings) add_tide_string(s);
    double sum = 0.0;
    for (int cell : c.taken) sum += cell;
    EXPECT_FLOAT_EQ(bnd_tide_level(1.0, 0.0), sum / static_cast<double>(c.taken.size()));
  }
  bnd_def = BndDef{};
  run_def = RunDef{};
}

// Without a water-level string the level is 0 at any ramp; with one, a full ramp gives its
// forced level (0.5 m of the one-point series plus the 0.25 m offset), half a ramp the mean of
// that and the start level of its middle cell (the west edge given from the north: cell 7, 7 m).
TEST(BndTideLevel, BlendsTheStartLevelWithTheForcingByTheRamp) {
  bnd_def = BndDef{};
  run_def = RunDef{};
  add_tide_string({kBndFlux, {3, 6, 9, 12}});
  for (double r : {0.0, 0.5, 1.0}) EXPECT_EQ(bnd_tide_level(2.0, r), 0.0f) << "ramp " << r;

  add_tide_string({kBndMwse, {10, 7, 4, 1}});
  bnd_def.mwsebnd(1).offset = 0.25;
  struct Case {
    double ramp, expect;
  };
  for (const Case& c : std::vector<Case>{{0.0, 7.0}, {0.5, 0.5 * 7.0 + 0.5 * 0.75}, {1.0, 0.75}})
    EXPECT_FLOAT_EQ(bnd_tide_level(2.0, c.ramp), c.expect) << "ramp " << c.ramp;
  bnd_def = BndDef{};
}

}  // namespace
}  // namespace zor
