// Whole runs in which a river floods dry land: every drop that enters stays in the basin. A
// dry cell stands with its level on its bed, so the storage of a cell that the wetting front
// opens counts only the water that comes in, whatever level the cell had before.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/console.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "run/feature.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "util/run_def.h"

namespace zor {
namespace {

// A closed basin of 8 x 3 cells of 10 m: the west half's bed 1 m below the datum, the east
// half's bed 0.2 m above it. A river of 1 m^3/s enters through the west faces of the west
// column. Three rows keep the front cells from being taken for a two-cell-wide sliver.
constexpr int kNi = 8, kNj = 3;
constexpr double kDx = 10.0;
constexpr float kWestBed = -1.0f, kEastBed = 0.2f;
constexpr double kRiver = 1.0;  // m^3/s

class FloodVolume : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    omp_set_num_threads(1);
  }
  // Writes the grid and, when `east_level` is given, an initial-condition file with the level
  // 0 in the west half and `east_level` in the east half; returns the card file's text.
  std::string write_case(const float* east_level) {
    const std::string d = dir.path().string() + "/";
    CartGridDescription grid;
    for (int i = 1; i <= kNi; ++i) grid.coordsi.push_back(kDx * i);
    for (int j = 1; j <= kNj; ++j) grid.coordsj.push_back(kDx * j);
    grid.celltypes.assign(kNi * kNj, 1);
    for (int j = 1; j <= kNj; ++j)
      for (int i = 1; i <= kNi; ++i) grid.depth.push_back(i <= kNi / 2 ? -kWestBed : -kEastBed);
    EXPECT_EQ(grid_write_cart_file(d + "flood_grid.h5", grid), "");
    test::write_file(d + "river.bid", "1\n3\n1 9 17\n");
    std::string cards = test::grid_card_lines("flood_grid.h5");
    cards +=
        "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
        "DURATION_RUN 20 min\nHYDRO_TIMESTEP 20 sec\nDURATION_RAMP 0 hrs\n"
        "BOUNDARY_BEGIN\n NAME river\n CELLSTRING river.bid 1\n FLUX_BEGIN\n"
        "  FLUX_CONSTANT 1.0 m^3/s\n FLUX_END\nBOUNDARY_END\n";
    if (east_level) {
      LevelDescription dam;
      dam.step = true;
      dam.xstep = kDx * kNi / 2;
      dam.west = 0.0;
      dam.east = *east_level;
      EXPECT_EQ(initcond_write_file(d + "flood_init.h5", initcond_levels(kNi, kNj, kDx, kDx, dam)),
                "");
      cards += "INITIAL_CONDITION_FILE flood_init.h5\n";
    }
    return cards + "END_PARAMETERS\n";
  }

  // Reads the card file and sets up the run; returns what the start-up printed.
  std::string start(const std::string& cards) {
    const std::string card = dir.path().string() + "/flood.zrcards";
    test::write_file(card, cards);
    ConsoleCapture con;
    test::set_up_program(card);
    return con.output();
  }

  // Water in the wet cells, sum of depth x area, and in the dry cells, the water a dry cell
  // holds above its bed (m^3).
  static double wet_volume() { return volume(1); }
  static double dry_volume() { return volume(0); }
  static double volume(int wet) {
    const auto& g = grid_def;
    const auto& f = flow_def;
    double v = 0.0;
    for (int i = 1; i <= g.ncells; ++i)
      if (f.iwet(i) == wet) v += std::max(0.0, f.p(i) / 9.81 - g.zb(i)) * g.areap(i);
    return v;
  }

  // Wet cells whose level lies below their bed, by cell number ("" when none).
  static std::string wet_cells_below_bed() {
    const auto& g = grid_def;
    const auto& f = flow_def;
    std::string s;
    for (int i = 1; i <= g.ncells; ++i)
      if (f.iwet(i) == 1 && f.p(i) / 9.81f < g.zb(i))
        s += " cell " + std::to_string(i) + " level " + std::to_string(f.p(i) / 9.81f) + " bed " +
             std::to_string(g.zb(i));
    return s;
  }
};

// The water in the basin equals the start volume plus the river's inflow Q t after every step,
// from a cold start (level 0: the east half is dry land 0.2 m above the water) and from an
// initial-condition file that gives the dry east half a level 0.5 m below its bed. The water
// is the depth x area of the wet cells plus what a dry cell holds above its bed (a front cell
// may hold less than the drying depth and stand dry for a step); no wet cell's level is below
// its bed. The west half holds 1 m of water over 1200 m^2 at the start; the river raises it to
// the east half's bed plus the drying depth in 300 s, and by the end of the 20 minutes the
// whole basin is wet and its wet cells hold all the water.
TEST_F(FloodVolume, RiverFloodingLandKeepsItsWater) {
  const float below_bed = kEastBed - 0.5f;
  struct Case {
    const char* name;
    const float* east_level;
  };
  const Case cases[] = {{"cold start", nullptr}, {"initial-condition file", &below_bed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunTest::SetUp();
    const std::string startup = start(write_case(c.east_level));
    const double area = kDx * kDx;
    const double v0 = (kNi / 2) * kNj * area * (0.0 - kWestBed);
    EXPECT_NEAR(wet_volume(), v0, 1e-6 * v0);
    for (int i = kNi / 2 + 1; i <= kNi; ++i) EXPECT_EQ(flow_def.iwet(i), 0) << "cell " << i;
    if (c.east_level) {
      // The twelve east cells read below their bed: one warning that names their number and
      // the file.
      const std::string w = "WARNING: 12 cells have a water level below their bed in ";
      const auto at = startup.find(w);
      ASSERT_NE(at, std::string::npos) << startup;
      EXPECT_NE(startup.find("flood_init.h5", at), std::string::npos) << startup;
      EXPECT_EQ(startup.find("below their bed", at + w.size()), std::string::npos) << startup;
    } else {
      EXPECT_EQ(startup.find("below their bed"), std::string::npos) << startup;
    }

    auto& r = run_def;
    ConsoleCapture quiet;
    double worst = 0.0, t_worst = 0.0, v_worst = 0.0;
    std::string below;  // the first wet cells found below their bed
    while (r.timeend > r.timesec) {
      FLOW_TIME_ADVANCE();
      FLOW_IMP();
      const double t = r.timesec - r.timestart;
      const double v = wet_volume() + dry_volume();
      const double error = std::fabs(v - (v0 + kRiver * t)) / (v0 + kRiver * t);
      if (error > worst) {
        worst = error;
        t_worst = t;
        v_worst = v;
      }
      if (below.empty() && !wet_cells_below_bed().empty())
        below = "t = " + std::to_string(t) + " s:" + wet_cells_below_bed();
      UPDATE();
    }
    EXPECT_EQ(quiet.output().find("ERROR"), std::string::npos);
    EXPECT_LT(worst, 1e-4) << "volume " << v_worst << " m^3 at t = " << t_worst << " s, expected "
                           << v0 + kRiver * t_worst;
    EXPECT_EQ(below, "");
    // The land is flooded to the east wall, and the wet cells hold all the water.
    int nwet = 0;
    for (int i = 1; i <= grid_def.ncells; ++i) nwet += flow_def.iwet(i);
    EXPECT_EQ(nwet, kNi * kNj);
    const double vend = v0 + kRiver * (r.timesec - r.timestart);
    EXPECT_NEAR(wet_volume(), vend, 1e-4 * vend);
  }
}

}  // namespace
}  // namespace zor
