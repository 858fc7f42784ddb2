// Whole runs continued from a hot-start file on a grid other than the one that wrote it, and
// at a start time other than the file's. The file is written by a closed basin of 20 x 3 cells
// of 10 m, its bed 1 m below the datum, the water at rest 0.2 m above the datum; the
// continuation runs on a copy of the grid with another bed, or on the grid turned by a right
// angle (3 x 20 cells), or with INITIAL_CONDITION_TIME.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "support/cart_grid.h"
#include "support/h5_damage.h"
#include "support/plov_records.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

using test::read_records;
using test::Records;

constexpr float kLevel = 0.2f;   // m above the datum, the basin's water at rest
constexpr double kArea = 100.0;  // m^2, a cell of 10 m x 10 m

class GridContinuation : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    omp_set_num_threads(1);
    first = dir.path().string() + "/first/";
    next = dir.path().string() + "/next/";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(next);
  }

  // The card file of a run on `grid` from `init` to `hours`, a record every 0.005 h.
  static std::string cards(const std::string& grid, const std::string& init,
                           const std::string& hours, const std::string& more = "") {
    return test::grid_card_lines(grid) +
           "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
           "HYDRO_TIMESTEP 3.6 sec\n"
           "MANNINGS_N_CONSTANT 0.025\n"
           "TIME_LIST_1 1 0 1 0.005\n"
           "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nTOTAL_DEPTH_OUTPUT ON\n" +
           more + "INITIAL_CONDITION_FILE " + init + "\nDURATION_RUN " + hours +
           " hrs\nEND_PARAMETERS\n";
  }

  int run(const std::string& d, const std::string& text) {
    test::write_file(d + "basin.zrcards", text);
    return test::run_program(d + "basin.zrcards", console);
  }

  // The first run: the basin at rest to 0.01 h, its hot-start file written then, which the
  // next run's folder gets a copy of.
  void write_hot_start() {
    ASSERT_EQ(
        grid_write_cart_file(first + "basin_grid.h5", test::square_cell_grid(20, 3, 10.0, 1.0f)),
        "");
    LevelDescription still;
    still.l0 = kLevel;
    ASSERT_EQ(initcond_write_file(first + "init.h5", initcond_levels(20, 3, 10.0, 10.0, still)),
              "");
    ASSERT_EQ(run(first, cards("basin_grid.h5", "init.h5", "0.01", "HOT_START_TIME 0.01\n")), 0)
        << console;
    std::filesystem::copy_file(first + "Hot_Start.h5", next + "Hot_Start.h5");
  }

  std::string first, next, console;
};

// The same 20 x 3 cells on another bed: the restart group (the depths, fluxes and friction of
// the water on the file's bed) is not applied, with a warning, and the run starts from the
// file's water level, 0.2 m, on its own bed. Its first record holds 60 cells of 100 m^2 at the
// depth 0.2 m + the bed's depth below the datum: 60 x 100 x 2.2 = 13,200 m^3 on a bed 2 m deep,
// 60 x 100 x 0.7 = 4,200 m^3 on one 0.5 m deep (the file's 1.2 m would give 7,200 m^3), and
// the water stays at rest at 0.2 m.
TEST_F(GridContinuation, AnotherBedStartsFromTheFilesLevelsOnTheRunsOwnBed) {
  write_hot_start();
  struct Row {
    float depth;    // m, the continuation's bed below the datum
    double volume;  // m^3, worked above
  };
  for (const Row row : {Row{2.0f, 13200.0}, Row{0.5f, 4200.0}}) {
    SCOPED_TRACE(row.depth);
    std::filesystem::remove(next + "basin_grid.h5");
    std::filesystem::remove(next + "basin_sol.h5");
    ASSERT_EQ(grid_write_cart_file(next + "basin_grid.h5",
                                   test::square_cell_grid(20, 3, 10.0, row.depth)),
              "");
    ASSERT_EQ(run(next, cards("basin_grid.h5", "Hot_Start.h5", "0.02")), 0) << console;
    EXPECT_NE(console.find("WARNING: The restart group of " + next +
                           "Hot_Start.h5 is ignored: it was written on another bed"),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find("Restored the restart state"), std::string::npos);
    const Records depth = read_records(next + "basin_sol.h5", "Simulation/Total_Water_Depth");
    const Records level = read_records(next + "basin_sol.h5", "Simulation/Water_Elevation");
    const Records vel = read_records(next + "basin_sol.h5", "Simulation/Current_Velocity");
    ASSERT_EQ(depth.error, "") << console;
    ASSERT_EQ(level.error, "");
    ASSERT_EQ(vel.error, "");
    ASSERT_EQ(depth.times, (std::vector<double>{0.01, 0.015, 0.02}));
    ASSERT_EQ(depth.values.size(), 3u * 60u);
    double volume = 0.0;
    for (std::size_t c = 0; c < 60; ++c) volume += kArea * depth.values[c];
    EXPECT_NEAR(volume, row.volume, 1e-3);
    for (std::size_t k = 0; k < level.values.size(); ++k)
      EXPECT_NEAR(level.values[k], kLevel, 1e-5) << "entry " << k;
    for (const float u : vel.values) EXPECT_NEAR(u, 0.0f, 1e-5f);
  }
}

// A file written before the grid's layout and bed were kept (the group without them) is judged
// by its cell count, as such files always were: on another bed its group is restored.
TEST_F(GridContinuation, OlderFileOnAnotherBedIsJudgedByItsCellCount) {
  write_hot_start();
  ASSERT_EQ(test::damage_h5(next + "Hot_Start.h5", {{"Restart/PROPERTIES/Grid_Layout", 1, ""},
                                                    {"Restart/PROPERTIES/Grid_Links", 1, ""},
                                                    {"Restart/PROPERTIES/Grid_Bed", 1, ""}}),
            "");
  ASSERT_EQ(grid_write_cart_file(next + "basin_grid.h5", test::square_cell_grid(20, 3, 10.0, 2.0f)),
            "");
  ASSERT_EQ(run(next, cards("basin_grid.h5", "Hot_Start.h5", "0.01")), 0) << console;
  EXPECT_NE(console.find("Restored the restart state of " + next + "Hot_Start.h5"),
            std::string::npos)
      << console;
  EXPECT_EQ(console.find("another bed"), std::string::npos);
}

// The grid turned by a right angle has as many cells, 60, and every field of the file would lie
// on other cells: the run stops, naming both layouts and the file.
TEST_F(GridContinuation, TransposedGridStopsNamingBothLayouts) {
  write_hot_start();
  ASSERT_EQ(grid_write_cart_file(next + "basin_grid.h5", test::square_cell_grid(3, 20, 10.0, 1.0f)),
            "");
  EXPECT_EQ(run(next, cards("basin_grid.h5", "Hot_Start.h5", "0.02")), 1);
  EXPECT_NE(console.find("ERROR: Hot Start File " + next +
                         "Hot_Start.h5 was written on another grid: a Cartesian grid of 20 x 3 "
                         "cells (60 active)"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("This run's grid is a Cartesian grid of 3 x 20 cells (60 active)."),
            std::string::npos)
      << console;
  EXPECT_FALSE(std::filesystem::exists(next + "basin_sol.h5"));
}

// A bed the file cannot hold is a damaged file: it stops where it is read.
TEST_F(GridContinuation, DamagedBedStopsNamingTheArray) {
  write_hot_start();
  ASSERT_EQ(test::damage_h5(next + "Hot_Start.h5", {{"Restart/PROPERTIES/Grid_Bed", 7, "1e8"}}),
            "");
  std::filesystem::copy_file(first + "basin_grid.h5", next + "basin_grid.h5");
  EXPECT_EQ(run(next, cards("basin_grid.h5", "Hot_Start.h5", "0.02")), 1);
  EXPECT_NE(console.find("property Restart/PROPERTIES/Grid_Bed"), std::string::npos) << console;
  EXPECT_NE(console.find("ERROR: Value 1e+08 is out of range"), std::string::npos) << console;
}

// INITIAL_CONDITION_TIME gives the start: at 0 h the run reuses the state of the file of 0.01 h
// as a start at 0 h (records 0, 0.005, 0.01 h in new files); at 0.02 h it starts there
// (records 0.02, 0.025, 0.03 h). Either way the group of the step at 0.01 h is not applied,
// with a warning naming both times.
TEST_F(GridContinuation, StartTimeOfTheCardIsTheRunsStart) {
  write_hot_start();
  std::filesystem::copy_file(first + "basin_grid.h5", next + "basin_grid.h5");
  struct Row {
    const char* start;
    const char* end;
    std::vector<double> times;
  };
  for (const Row& row :
       {Row{"0", "0.01", {0.0, 0.005, 0.01}}, Row{"0.02", "0.03", {0.02, 0.025, 0.03}}}) {
    SCOPED_TRACE(row.start);
    std::filesystem::remove(next + "basin_sol.h5");
    ASSERT_EQ(run(next, cards("basin_grid.h5", "Hot_Start.h5", row.end,
                              std::string("INITIAL_CONDITION_TIME ") + row.start + "\n")),
              0)
        << console;
    EXPECT_NE(console.find("is ignored: it was written at 0.01 h, and INITIAL_CONDITION_TIME "
                           "starts the run at " +
                           std::string(row.start) + " h"),
              std::string::npos)
        << console;
    const Records level = read_records(next + "basin_sol.h5", "Simulation/Water_Elevation");
    ASSERT_EQ(level.error, "");
    ASSERT_EQ(level.times.size(), row.times.size());
    for (std::size_t k = 0; k < row.times.size(); ++k)
      EXPECT_NEAR(level.times[k], row.times[k], 1e-9);
    for (const float eta : level.values) EXPECT_NEAR(eta, kLevel, 1e-5f);
  }
}

// The card's start time equal to the file's continues the written step exactly, as without
// the card.
TEST_F(GridContinuation, StartTimeOfTheFileContinuesTheWrittenStep) {
  write_hot_start();
  std::filesystem::copy_file(first + "basin_grid.h5", next + "basin_grid.h5");
  ASSERT_EQ(
      run(next, cards("basin_grid.h5", "Hot_Start.h5", "0.02", "INITIAL_CONDITION_TIME 0.01\n")), 0)
      << console;
  EXPECT_NE(console.find("Restored the restart state of " + next + "Hot_Start.h5"),
            std::string::npos)
      << console;
  EXPECT_EQ(console.find("is ignored"), std::string::npos);
}

}  // namespace
}  // namespace zor
