// Whole runs of a basin of 400 x 600 m (grid zoo, support/grid_zoo.h), 2 m deep, filled through
// its west side by a level of 0.3 m with the set-up along the string on, under a wind of 20 m/s
// from the south that blows along the string, on a Cartesian grid, a telescoping grid and a
// triangle mesh. With a bar 0.5 m above the datum across the string's middle third (and the
// column behind it), the string's wet cells either side of the dry bar stand at the card's level
// and the basin gains the card's water; on a flat bed the string's set-up is the theory's tilt.
//
// (Where the set-up was integrated through the dry cells at their working depth of a few
// centimetres, the string stood 0.13-0.16 m south of the bar and 0.61-0.63 m north of it.)
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/bnd_def.h"
#include "flow/flow_def.h"
#include "flow/grid_zoo_run.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "support/grid_zoo.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/gravity.h"

namespace zor {
namespace {

constexpr double kBarLevel = 0.3;  // the string's card (m)

// The bar: 0.5 m above the datum on the two western columns of 50 m, 200 m < y < 400 m (cell
// centres and mesh nodes alike; a mesh's nodes on the bar's edges belong to it).
double bar_depth(double x, double y) { return x < 110.0 && y > 190.0 && y < 410.0 ? -0.5 : 2.0; }
double flat_depth(double, double) { return 2.0; }

class SetupAcrossABar : public test::OneThreadRunTest {
 protected:
  // One string entry at the end of the run: where it lies along the string, whether its cell
  // is wet, the cell's level and the set-up added to the card there.
  struct Entry {
    double y, eta, setup;
    bool wet;
  };
  struct End {
    std::vector<Entry> string;
    double gained = 0.0, card = 0.0;  // the basin's water gained, and the card's (m^3)
  };

  End run(const char* kind, double (*depth)(double, double)) {
    const test::ZooBasin b{400.0, 600.0, 50.0, depth};
    const test::ZooGrid g = test::write_zoo_grid(dir.path(), test::zoo_kind(kind), b);
    // A wind of 20 m/s from the south (180 degrees) for the whole run.
    test::write_file(d + "wind.tsd",
                     "\"Wind\"  \"Buoy\"  3  2  \"06/17/2013 00:00:00\"\n"
                     "0.0 20.0 180.0\n36000.0 20.0 180.0\n");
    test::write_file(
        d + "bar.zrcards",
        g.cards + "WIND_INPUT_CURVE wind.tsd\n" +
            "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 1.5 hrs\n"
            "DURATION_RAMP 0.5 hrs\nHYDRO_TIMESTEP 30 sec\n"
            "MANNINGS_N_CONSTANT 0.025\nWATER_DENSITY 1025 kg/m^3\n"
            "BOUNDARY_BEGIN\n" +
            g.west +
            fmt::format(" WSE_BEGIN\n  WSE_CONSTANT {} m\n WSE_END\nBOUNDARY_END\n", kBarLevel) +
            "END_PARAMETERS\n");
    {
      ConsoleCapture quiet;
      test::set_up_program(d + "bar.zrcards");
    }
    std::vector<double> start(static_cast<std::size_t>(grid_def.ncells));
    for (int i = 1; i <= grid_def.ncells; ++i)
      start[static_cast<std::size_t>(i - 1)] = water_held(i);
    test::step_quietly_to_end();

    End e;
    const auto& gd = grid_def;
    for (int i = 1; i <= gd.ncells; ++i) {
      e.gained += (water_held(i) - start[static_cast<std::size_t>(i - 1)]) * gd.areap(i);
      e.card += (held_depth_of(static_cast<float>(kGravD * kBarLevel), gd.zb(i)) -
                 start[static_cast<std::size_t>(i - 1)]) *
                gd.areap(i);
    }
    EXPECT_EQ(bnd_def.nwsebnd, 1) << kind;
    if (bnd_def.nwsebnd != 1) return e;
    const auto& s = bnd_def.wsebnd(1);
    EXPECT_TRUE(s.adjust) << kind;
    for (int k = 1; k <= s.ncells; ++k) {
      const int i = s.cells(k);
      e.string.push_back({g.basin({gd.x(i), gd.y(i)})[1], flow_def.p(i) / kGravD,
                          s.wseadj(k) - s.wsebc(k), cell_wet(i)});
    }
    std::sort(e.string.begin(), e.string.end(),
              [](const Entry& a, const Entry& c) { return a.y < c.y; });
    return e;
  }
};

const std::vector<const char*> kBarKinds = {"cartesian", "telescoping", "triangles /"};

TEST_F(SetupAcrossABar, TheWetCellsEitherSideStandAtTheCard) {
  for (const char* kind : kBarKinds) {
    SetUp();
    const End e = run(kind, bar_depth);
    int south = 0, north = 0, bar = 0;
    double lo = 1e9, hi = -1e9;
    for (const Entry& en : e.string) {
      if (en.y > 200.0 && en.y < 400.0) {
        EXPECT_FALSE(en.wet) << kind << ": the string's cell at y = " << en.y << " is on the bar";
        ++bar;
        continue;
      }
      if (!en.wet) continue;
      (en.y < 200.0 ? south : north) += 1;
      lo = std::min(lo, en.eta);
      hi = std::max(hi, en.eta);
      EXPECT_NEAR(en.eta, kBarLevel, 0.05) << kind << ": string cell at y = " << en.y;
    }
    EXPECT_GT(south, 0) << kind;
    EXPECT_GT(north, 0) << kind;
    EXPECT_GT(bar, 0) << kind;
    EXPECT_LT(hi - lo, 0.05) << kind << ": the string's wet cells from " << lo << " to " << hi;
    // The set-up of the wet water alone: 20 m/s, tau / rho = 1.046e-3 m^2/s^2, over at most
    // 2 x 200 m of wet string about 2.3 m deep, 1.046e-3 x 400 / (9.81 x 2.3) = 0.019 m.
    const double most = test::zoo_wind_stress_over_rho(20.0) * 400.0 / (9.81 * 2.3);
    double slo = 1e9, shi = -1e9;
    for (const Entry& en : e.string) {
      slo = std::min(slo, en.setup);
      shi = std::max(shi, en.setup);
    }
    EXPECT_LT(shi - slo, most) << kind;
    // Across the bar the set-up carries over: the last wet cell south of it and the first
    // north of it take the same.
    double south_edge = 0.0, north_edge = 0.0;
    bool north_seen = false;
    for (const Entry& en : e.string) {
      if (!en.wet) continue;
      if (en.y < 200.0) south_edge = en.setup;
      if (en.y > 400.0 && !north_seen) {
        north_edge = en.setup;
        north_seen = true;
      }
    }
    EXPECT_NEAR(north_edge, south_edge, 1e-6) << kind;
    EXPECT_NEAR(e.gained, e.card, 0.05 * e.card) << kind;
  }
}

TEST_F(SetupAcrossABar, OnAFlatBedTheStringTiltsAsTheTheorySays) {
  // g h d(eta)/dy = tau / rho along the string: between its end cells (550 m apart on 50 m
  // cells, 500 m on the telescoping grid's 100 m cells, the mesh's west triangles 550 m) about
  // 2.3 m deep, 1.046e-3 x 550 / (9.81 x 2.3) = 0.0255 m.
  for (const char* kind : kBarKinds) {
    SetUp();
    const End e = run(kind, flat_depth);
    ASSERT_GE(e.string.size(), 2u) << kind;
    const Entry& first = e.string.front();
    const Entry& last = e.string.back();
    const double want = test::zoo_wind_stress_over_rho(20.0) * (last.y - first.y) / (9.81 * 2.3);
    EXPECT_NEAR(last.setup - first.setup, want, 0.05 * want) << kind;
    for (const Entry& en : e.string) EXPECT_TRUE(en.wet) << kind << " y = " << en.y;
    EXPECT_NEAR(e.gained, e.card, 0.05 * e.card) << kind;
  }
}

}  // namespace
}  // namespace zor
