// Whole runs with nested boundaries, started by the flow initialisation and stepped by the time
// loop's own steps: a child bay of 4 x 2 cells of 100 m takes its west-side level from
//   - a parent run of this model (6 x 4 cells of 200 m, same start date) whose PLOV solution
//     holds hourly levels eta = 0.1 + 1e-4 x + 0.002 t^2 (x in m, t in h);
//   - an ADCIRC parent of 4 nodes and 2 triangles in UTM (NAD83, zone 18) with hourly levels
//     eta = 0.2 + 1e-4 (x - 500000) and currents (0.3, 0) east, the child turned 90 degrees.
// Both levels are linear in space, so the parent interpolation is exact, and at most quadratic
// in time, which the default second-order time interpolation follows exactly.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "plov/plov_binding.h"
#include "run/feature.h"
#include "support/cart_grid.h"
#include "support/plov_records.h"
#include "support/run_fixture.h"
#include "util/run_def.h"

namespace zor {
namespace {

class NestedRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    d = dir.path().string() + "/";
    omp_set_num_threads(1);
    test::write_file(d + "bay.bid", "1\n2\n1 5\n");  // west side of the 4 x 2 child
  }

  // Cartesian grid file of ni x nj cells of size s, 2 m deep; its card lines.
  std::string cart_grid(const std::string& name, int ni, int nj, double s) {
    CartGridDescription grid = test::square_cell_grid(ni, nj, s, 2.0f);
    EXPECT_EQ(grid_write_cart_file(d + name, grid), "");
    std::string cards = test::grid_card_lines(name);
    return cards;
  }

  void start(const std::string& gridcards, const std::string& blocks) {
    const std::string cards = gridcards +
                              "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                              "DURATION_RUN 2 hrs\nHYDRO_TIMESTEP 300 sec\n"
                              "DURATION_RAMP 600 sec\n" +
                              blocks + "END_PARAMETERS\n";
    test::write_file(d + "bay.zrcards", cards);
    const std::string card = d + "bay.zrcards";
    ConsoleCapture quiet;
    test::set_up_program(card);
  }

  // Steps to the end; after each fully ramped step `check` sees the state.
  template <class Check>
  void run(Check check) {
    test::step_to_end(check);
  }

  // Parent: 6 x 4 cells of 200 m at the origin; cell k = (j - 1) 6 + i has its centre at
  // x = 200 i - 100. Its run starts at `start` and stores hourly levels at 0 .. 6 h.
  void plov_parent(const std::string& start) {
    const std::string pcards = cart_grid("parent_grid.h5", 6, 4, 200.0);
    test::write_file(d + "parent.zrcards",
                     pcards + "STARTING_DATE_TIME " + start + "\nEND_PARAMETERS\n");
    hid_t fid = -1, hs = 0, ds = -1;
    int st = 0;
    PV_CREATE_FILE(d + "parent_wse.h5", 1, fid, hs);
    PV_CREATE_SCALAR_DATASET(fid, "Simulation/Water_Elevation", "m", "hours", -1, ds, hs);
    for (int rec = 0; rec <= 6; ++rec) {
      std::vector<float> v;
      for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 6; ++i)
          v.push_back(static_cast<float>(0.1 + 1e-4 * (200.0 * i - 100.0) + 0.002 * rec * rec));
      PV_WRITE_SCALAR_TIMESTEP(ds, double(rec), 24, v, st);
      EXPECT_GE(st, 0);
    }
    PV_CLOSE_GROUP(ds, st);
    PV_CLOSE_FILE(fid, st);
  }
  static constexpr const char* kPlovBlock =
      "BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n WSE_BEGIN\n  WSE_OFFSET 0.05\n WSE_END\n"
      " PARENT_BEGIN\n  CONTROL_FILE parent.zrcards\n"
      "  WSE_FILE parent_wse.h5 Simulation/Water_Elevation\n PARENT_END\nBOUNDARY_END\n";

  std::string d;
};

TEST_F(NestedRun, APlovParentDrivesTheLevelOfAKindSevenBoundary) {
  plov_parent("2013-06-17 00:00:00");
  start(cart_grid("bay_grid.h5", 4, 2, 100.0) + "GRID_ORIGIN_X 400\nGRID_ORIGIN_Y 300\n",
        kPlovBlock);
  ASSERT_EQ(bnd_def.nnestwsebnd, 1);
  const auto& b = bnd_def.nestwsebnd(1);
  ASSERT_EQ(b.ncells, 2);
  EXPECT_EQ(bnd_def.parentsim(1).ptype, 1);
  run([&](double t) {
    for (int k = 1; k <= 2; ++k)
      EXPECT_NEAR(b.wsebc(k), 0.1 + 1e-4 * 450.0 + 0.002 * t * t + 0.05, 1e-4)
          << "cell " << k << " at " << t << " h";
  });
}

// The run's start lies 2 h or 3 h after the parent's: its records at 0 .. 6 h lie at -2 .. 4 h
// or -3 .. 3 h of the run. The run to 2 h interpolates in time at order 2, so it needs the
// first record after 2 h (3 h) and one more: the parent started 2 h before carries it to its
// end; the one started 3 h before stops before the first step is computed, naming the file,
// the dataset, its last record (6 h, 3 h of the run) and the run's end.
TEST_F(NestedRun, APlovParentThatDoesNotReachTheRunsEndStopsBeforeTheFirstStep) {
  const std::string grid =
      cart_grid("bay_grid.h5", 4, 2, 100.0) + "GRID_ORIGIN_X 400\nGRID_ORIGIN_Y 300\n";
  plov_parent("2013-06-16 22:00:00");
  start(grid, kPlovBlock);
  EXPECT_NEAR(bnd_def.parentsim(1).toffset, -2.0, 1e-6);
  run([](double) {});
  plov_parent("2013-06-16 21:00:00");
  start(grid, kPlovBlock);
  ConsoleCapture con("\n");
  EXPECT_THROW(
      {
        FLOW_TIME_ADVANCE();
        FLOW_IMP();
      },
      FatalStop);
  EXPECT_NE(con.output().find("ERROR: The parent file does not reach the end of the run\n"
                              "  File: " +
                              d +
                              "parent_wse.h5\n  Dataset: Simulation/Water_Elevation\n"
                              "  Its last record is at 6 h (3 h of the run); the run ends at 2 h\n"
                              "  The time interpolation of order 2 needs 8 records up to the "
                              "run's end; the dataset holds 7"),
            std::string::npos)
      << con.output();
  EXPECT_EQ(bnd_def.parentsim(1).wserec, 0);
}

TEST_F(NestedRun, AnAdcircParentDrivesLevelsAndCurrentsTurnedIntoTheGrid) {
  const std::string utm =
      "HORIZONTAL_PROJECTION_BEGIN\nCOORDINATE_DATUM NAD83\nCOORDINATE_SYSTEM UTM\n"
      "COORDINATE_ZONE 18\nHORIZONTAL_PROJECTION_END\n";
  test::write_file(d + "fort.14",
                   "parent\n2 4\n1 500000.0 4500000.0 5.0\n2 501000.0 4500000.0 5.0\n"
                   "3 501000.0 4501000.0 5.0\n4 500000.0 4501000.0 5.0\n1 3 1 2 3\n2 3 1 3 4\n");
  test::write_file(d + "fort.15", "parent control\n");
  std::string f63 = "levels\n4 4 3600.0 3600 1\n", f64 = "currents\n4 4 3600.0 3600 1\n";
  const double xs[] = {500000.0, 501000.0, 501000.0, 500000.0};
  for (int rec = 0; rec <= 4; ++rec) {
    f63 += std::to_string(3600.0 * rec) + " " + std::to_string(rec + 1) + "\n";
    f64 += std::to_string(3600.0 * rec) + " " + std::to_string(rec + 1) + "\n";
    for (int k = 1; k <= 4; ++k) {
      f63 += std::to_string(k) + " " + std::to_string(0.2 + 1e-4 * (xs[k - 1] - 500000.0)) + "\n";
      f64 += std::to_string(k) + " 0.3 0.0\n";
    }
  }
  test::write_file(d + "fort.63", f63);
  test::write_file(d + "fort.64", f64);
  start(cart_grid("bay_grid.h5", 4, 2, 100.0) +
            "GRID_ORIGIN_X 500500\nGRID_ORIGIN_Y 4500500\nGRID_ANGLE 90\n" + utm,
        "BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n WSE_BEGIN\n WSE_END\n VEL_BEGIN\n VEL_END\n"
        " PARENT_BEGIN\n  GRID_FILE fort.14\n  WSE_FILE fort.63\n  VEL_FILE fort.64\n"
        "  RELATIVE_START_TIME 0\n" +
            utm + " PARENT_END\nBOUNDARY_END\n");
  ASSERT_EQ(bnd_def.nnestwsevelbnd, 1);
  const auto& b = bnd_def.nestwsevelbnd(1);
  ASSERT_EQ(b.ncells, 2);
  EXPECT_EQ(bnd_def.parentsim(1).ptype, 2);
  run([&](double) {
    for (int k = 1; k <= 2; ++k) {
      EXPECT_NEAR(b.wsebc(k), 0.2 + 1e-4 * (b.xbnd(k) - 500000.0), 1e-4) << "cell " << k;
      EXPECT_NEAR(b.ubc(k), 0.0f, 1e-5) << "cell " << k;
      EXPECT_NEAR(b.vbc(k), 0.3f, 1e-5) << "cell " << k;
    }
  });
}

TEST_F(NestedRun, TwoBoundariesWritingSeriesUnderOneIdStopAtSetUp) {
  const std::string utm =
      "HORIZONTAL_PROJECTION_BEGIN\nCOORDINATE_DATUM NAD83\nCOORDINATE_SYSTEM UTM\n"
      "COORDINATE_ZONE 18\nHORIZONTAL_PROJECTION_END\n";
  test::write_file(d + "fort.14",
                   "parent\n1 3\n1 500000.0 4500000.0 5.0\n2 501000.0 4500000.0 5.0\n"
                   "3 500000.0 4501000.0 5.0\n1 3 1 2 3\n");
  test::write_file(d + "fort.63", "levels\n1 3 3600.0 3600 1\n");
  test::write_file(d + "fort.15", "parent control\n");
  const std::string block =
      "BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n WSE_BEGIN\n  WSE_OUTPUT ON\n WSE_END\n"
      " PARENT_BEGIN\n  GRID_FILE fort.14\n  WSE_FILE fort.63\n  RELATIVE_START_TIME 0\n" +
      utm + " PARENT_END\nBOUNDARY_END\n";
  std::string what;
  try {
    start(cart_grid("bay_grid.h5", 4, 2, 100.0) + "GRID_ORIGIN_X 500100\nGRID_ORIGIN_Y 4500100\n" +
              utm,
          block + block);
  } catch (const FatalStop& e) {
    what = e.what();
  }
  EXPECT_NE(what.find("Two nested boundaries with ID 1 write level series"), std::string::npos)
      << what;
}

// ---- A hot start while the parent's records are dry at the string ----
//
// The bay of the tests above (4 x 2 cells of 100 m, west side nested; its west half 2 m deep, its
// east half a flat 0.08 m deep, which dries as the level falls) in a parent whose
// records every 0.5 h give L(t) = -0.1 t at 0 .. 1 h, nothing (-999, dry) at 1.5 .. 3 h and
// -0.1 again at 3.5 and 4 h. From 1.5 h on the window of three records about the model time
// holds no valid record before it, so the string keeps the last level the parent gave it,
// L(1 h) = -0.1 m, until the window reaches 3.5 h (past the run's end, 2.5 h). Run A goes from
// 0 to 2.5 h; run B from 0 to 1.5 h, writing its hot-start file there, and run C continues it to
// 2.5 h. C keeps the level A keeps (a C that started its string from the start level, 0, held
// the bay 0.1 m above A), so it repeats A: every record bit for bit. Levels, and
// levels with the parent's (still) currents.
class NestedHotStart : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    omp_set_num_threads(1);
  }

  static float parent_level(int rec) {
    const double t = 0.5 * rec;
    if (t <= 1.0) return static_cast<float>(-0.1 * t);
    if (t <= 3.0) return kNullValue;
    return -0.1f;
  }

  // The bay, its west string and the parent (6 x 4 cells of 200 m, records at 0 .. 4 h) in
  // folder f.
  static std::string write_inputs(const std::string& f) {
    std::filesystem::create_directories(f);
    test::write_file(f + "bay.bid", "1\n2\n1 5\n");
    CartGridDescription bay = test::square_cell_grid(4, 2, 100.0, 2.0f);
    for (const std::size_t k : {2u, 3u, 6u, 7u}) bay.depth[k] = 0.08f;  // the flat
    EXPECT_EQ(grid_write_cart_file(f + "bay_grid.h5", bay), "");
    EXPECT_EQ(grid_write_cart_file(f + "parent_grid.h5", test::square_cell_grid(6, 4, 200.0, 2.0f)),
              "");
    test::write_file(f + "parent.zrcards", test::grid_card_lines("parent_grid.h5") +
                                               "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                                               "END_PARAMETERS\n");
    hid_t fid = -1, hs = 0, ds = -1, vs = -1;
    int st = 0;
    PV_CREATE_FILE(f + "parent_sol.h5", 1, fid, hs);
    PV_CREATE_SCALAR_DATASET(fid, "Simulation/Water_Elevation", "m", "hours", -1, ds, hs);
    PV_CREATE_VECTOR_DATASET(fid, "Simulation/Current_Velocity", "m/s", "hours", -1, vs, hs);
    for (int rec = 0; rec <= 8; ++rec) {
      const std::vector<float> eta(24, parent_level(rec)), uv(48, 0.0f);
      PV_WRITE_SCALAR_TIMESTEP(ds, 0.5 * rec, 24, eta, st);
      EXPECT_GE(st, 0);
      PV_WRITE_VECTOR_TIMESTEP(vs, 0.5 * rec, 24, 2, uv, st);
      EXPECT_GE(st, 0);
    }
    PV_CLOSE_GROUP(ds, st);
    PV_CLOSE_GROUP(vs, st);
    PV_CLOSE_FILE(fid, st);
    return test::grid_card_lines("bay_grid.h5") + "GRID_ORIGIN_X 400\nGRID_ORIGIN_Y 300\n";
  }

  // The card file of a run to `hours` from `start` in folder f; runs its program.
  int run(const std::string& f, const std::string& grid, double hours, const std::string& start,
          bool currents) {
    const std::string cards =
        grid + start + "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN " +
        std::to_string(hours) +
        " hrs\nHYDRO_TIMESTEP 300 sec\nDURATION_RAMP 0 hrs\nHOT_START_INTERVAL 1.5\n"
        "TIME_LIST_1 1 0 " +
        std::to_string(hours) +
        " 0.25\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"
        "BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n WSE_BEGIN\n WSE_END\n" +
        (currents ? " VEL_BEGIN\n VEL_END\n" : "") +
        " PARENT_BEGIN\n  CONTROL_FILE parent.zrcards\n"
        "  WSE_FILE parent_sol.h5 Simulation/Water_Elevation\n" +
        (currents ? "  VEL_FILE parent_sol.h5 Simulation/Current_Velocity\n" : "") +
        " PARENT_END\nBOUNDARY_END\nEND_PARAMETERS\n";
    test::write_file(f + "bay.zrcards", cards);
    return test::run_program(f + "bay.zrcards", console);
  }

  std::string console;
};

TEST_F(NestedHotStart, TheLevelANestedStringKeepsCarriesThroughAHotStart) {
  for (const bool currents : {false, true}) {
    SCOPED_TRACE(currents ? "levels and currents" : "levels");
    const std::string top = dir.path().string() + (currents ? "/wsevel/" : "/wse/");
    const std::string a = top + "a/", b = top + "b/";
    const std::string grid = write_inputs(a);
    write_inputs(b);
    ASSERT_EQ(run(a, grid, 2.5, "", currents), 0) << console;
    ASSERT_EQ(run(b, grid, 1.5, "", currents), 0) << console;
    ASSERT_EQ(run(b, grid, 2.5, "INITIAL_CONDITION_FILE Hot_Start.h5\n", currents), 0) << console;
    EXPECT_NE(console.find("Restored the restart state"), std::string::npos) << console;

    // The uninterrupted run keeps the parent's last level: at 2.5 h the bay's west half stands
    // near -0.1 m and the flat, its bed at -0.08 m, is dry.
    const test::Records level = test::read_records(a + "bay_sol.h5", "Simulation/Water_Elevation");
    ASSERT_EQ(level.error, "");
    ASSERT_EQ(level.times.size(), 11u);
    for (const std::size_t k : {0u, 1u, 4u, 5u})
      EXPECT_NEAR(level.values[10 * 8 + k], -0.1f, 0.01f) << "cell " << k + 1;
    for (const std::size_t k : {2u, 3u, 6u, 7u})
      EXPECT_EQ(level.values[10 * 8 + k], kNullValue) << "cell " << k + 1;

    // Every record, bit for bit; the largest difference of the levels for the message.
    const test::Records other = test::read_records(b + "bay_sol.h5", "Simulation/Water_Elevation");
    ASSERT_EQ(other.values.size(), level.values.size());
    float largest = 0.0f;
    for (std::size_t k = 0; k < level.values.size(); ++k)
      largest = std::max(largest, std::fabs(other.values[k] - level.values[k]));
    EXPECT_EQ(largest, 0.0f);
    test::expect_same_records({{"bay_sol.h5", test::read_all_records(a + "bay_sol.h5")}},
                              {{"bay_sol.h5", test::read_all_records(b + "bay_sol.h5")}});
  }
}

}  // namespace
}  // namespace zor
