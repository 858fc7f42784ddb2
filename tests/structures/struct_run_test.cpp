// Whole runs with structures: grids made by the grid maker, a channel fed by a flux inflow at
// its west end and held at a level at its east end, with a culvert through a dike or a gate
// across it; and two closed basins joined by a culvert. Steady states are checked against the
// hand discharge laws, the basins against volume conservation and the common final level.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "flow/flow_def.h"
#include "forcing/bnd_file_fixtures.h"
#include "grid/grid_def.h"
#include "output/initcond_file.h"
#include "salinity/sal_def.h"
#include "structures/feature.h"
#include "support/last_record.h"
#include "support/run_fixture.h"
#include "support/salt_basin.h"
#include "support/test_constants.h"

namespace zor {
namespace {

// The first cards of every run on the closed channel: its grid and start (ch_grid.h5 and
// ch_init.h5, made by the grid tool in the test's folder).
const std::string kClosedChannelHead =
    "GRID_FILE ch_grid.h5\n"
    "BATHYMETRY_DATASET ch_grid.h5 \"Grid/Datasets/Depth\"\n"
    "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
    "INITIAL_CONDITION_FILE ch_init.h5\n"
    "INITIAL_CONDITION_TIME 0.0\n"
    "STARTING_DATE_TIME 2013-06-17 00:00:00\n";

using test::kG;

// Channel of 9 x 2 cells of 10 m, 3 m deep; full-grid ids row by row from the south-west:
//
//   10 11 12 13 14 15 16 17 18
//    1  2  3  4  5  6  7  8  9
//   flux in                 level 0 m
//
// Column 5 is the structure: a dike (inactive) with a culvert from 4 to 6, or a gate.
class StructRun : public test::OneThreadRunTest {
 protected:
  void TearDown() override {
    struct_report_close();
    OneThreadRunTest::TearDown();
  }

  // The channel, with column 5 inactive when dike is set, and an initial-condition file with
  // the water 0.04 m higher west of column 5 when head is set; a boundary-ID file with the west
  // and east columns and 30 ppt series.
  void channel(bool dike, bool head = false) {
    std::string depths;
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= 9; ++i) depths += (dike && i == 5) ? "-999 " : "3.0 ";
      depths += "\n";
    }
    test::write_file(d + "depth.txt", depths);
    ConsoleCapture con;
    ASSERT_EQ(grid_make_initcond_main({"--out",
                                       d + "ch_grid.h5",
                                       "--ni",
                                       "9",
                                       "--nj",
                                       "2",
                                       "--dx",
                                       "10",
                                       "--dy",
                                       "10",
                                       "--depth-file",
                                       d + "depth.txt",
                                       "--force",
                                       "--dataset",
                                       "Salinity",
                                       "30",
                                       "--init-file",
                                       d + "ch_init.h5",
                                       "--level-step",
                                       "45",
                                       head ? "0.04" : "0.0",
                                       "0.0"}),
              0)
        << con.output();
    test::PlovWriter w(d + "ch_bid.h5");
    w.group(0, "River", {{"Sal_Times", {0, 1000}}, {"Salinity", {30, 30}}}, {{"Cells", {1, 10}}});
    w.group(0, "Sea", {{"Sal_Times", {0, 1000}}, {"Salinity", {30, 30}}}, {{"Cells", {9, 18}}});
  }

  int run(const std::string& extra, double inflow, int steps, double dt) {
    const std::string cards =
        "GRID_FILE ch_grid.h5\n"
        "BATHYMETRY_DATASET ch_grid.h5 \"Grid/Datasets/Depth\"\n"
        "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
        "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
        "DURATION_RUN " +
        std::to_string(steps * dt) + " sec\nHYDRO_TIMESTEP " + std::to_string(dt) +
        " sec\nDURATION_RAMP " + std::to_string(10 * dt) +
        " sec\n"
        "MANNINGS_N_CONSTANT 0.025\n"
        "BOUNDARY_BEGIN\n NAME river\n CELLSTRING ch_bid.h5 \"River\"\n FLUX_BEGIN\n"
        "  FLUX_CONSTANT " +
        std::to_string(inflow) +
        " m^3/s\n FLUX_END\nBOUNDARY_END\n"
        "BOUNDARY_BEGIN\n NAME sea\n CELLSTRING ch_bid.h5 \"Sea\"\n WSE_BEGIN\n"
        "  WSE_CONSTANT 0.0 m\n WSE_END\nBOUNDARY_END\n" +
        extra + "END_PARAMETERS\n";
    return run_cards(cards);
  }

  int run_cards(const std::string& cards) {
    test::write_file(d + "ch.zrcards", cards);
    return test::run_program(d + "ch.zrcards", console);
  }

  // The levels of the last record of the run's solution file (the flow arrays are freed at
  // the end of the run).
  void load_levels() {
    std::string error;
    eta = test::last_record(d + "ch_sol.h5", "Simulation/Water_Elevation", 1, error);
    ASSERT_EQ(error, "");
  }
  // Level of computational cell i (the file holds the full grid).
  double level(int i) const { return eta[static_cast<std::size_t>(grid_def.idfull(i) - 1)]; }

  // Text series of the observation cells: the rows (time, values...) of a file.
  std::vector<std::vector<double>> series(const std::string& name) const {
    std::ifstream in(d + name);
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '%') continue;
      std::istringstream ls(line);
      std::vector<double> row;
      double x = 0;
      while (ls >> x) row.push_back(x);
      rows.push_back(row);
    }
    return rows;
  }

  // Lines of a report file.
  int line_count(const std::string& name) const {
    std::ifstream in(d + name);
    int n = 0;
    std::string line;
    while (std::getline(in, line))
      if (!line.empty()) ++n;
    return n;
  }

  std::string console;
  std::vector<float> eta;
};

// Water levels written at the end of a run of the given length.
std::string levels_at_end(double hours) {
  return "TIME_LIST_1 1 0.0 " + std::to_string(hours) + " " + std::to_string(hours) +
         "\nWSE_OUT_TIMES_LIST 1\n";
}

// Circular barrel r 0.5 m, 20 m long, Darcy 0.04, entry and exit losses 0.5, inverts -2 m
// (crown -1 m, below the downstream level): full barrel, Q = K sqrt(dH) with
// K = A sqrt(2g / (0.5 + 0.5 + f L / (4 R))), A = pi r^2, R = r / 2.
const char* const kCulvert =
    "CULVERT_BEGIN\n"
    "  NUMBER_CULVERTS 1\n"
    "  CELLS 4 6\n"
    "  TYPE CIRCULAR\n"
    "  RADIUS 0.5\n"
    "  HEIGHT 1.0\n"
    "  LENGTH 20\n"
    "  DARCY_FRICTION_FACTOR 0.04\n"
    "  INVERT_ELEVATIONS -2 -2\n"
    "  OUTFLOW_ANGLES 0 0\n"
    "CULVERT_END\n";

// Always-open discharge-formula gate across column 5 flowing east: C 0.6, opening 1 m with
// the sill at the bed, q = C a sqrt(2 g dH) per metre of gate.
const char* const kGate =
    "TIDE_GATE 1  2  5 14  1 1  2 0.6 0.6 1.0 -3.0 1\n"
    "TIDE_GATE_OPERATION_SCHEDULE 4 0\n";

TEST_F(StructRun, CulvertUnderOutletControlCarriesTheInflowAtTheHandHead) {
  channel(true);
  ASSERT_EQ(run(std::string(kCulvert) + levels_at_end(0.75), 1.0, 270, 10.0), 0) << console;
  load_levels();
  const double a = std::acos(-1.0) * 0.25;
  const double k = a * std::sqrt(2 * kG / (1.0 + 0.04 * 20 / (4 * 0.25)));
  const double dh = std::pow(1.0 / k, 2);  // 0.1487 m
  EXPECT_NEAR(dh, 0.1487, 1e-4);
  EXPECT_NEAR(struct_def.cvq(1), 1.0, 1e-3);
  EXPECT_NEAR(level(struct_def.cvcell(1, 1)) - level(struct_def.cvcell(1, 2)), dh, 0.02 * dh);
  // One culvert line per step on the console
  int lines = 0;
  for (std::size_t at = console.find("   Culvert    1 Flow"); at != std::string::npos;
       at = console.find("   Culvert    1 Flow", at + 1))
    ++lines;
  EXPECT_EQ(lines, run_def.ntime);
  EXPECT_NE(console.find("    Number of Culverts:  1"), std::string::npos);
}

TEST_F(StructRun, OpenGatePassesTheInflowAtTheHandHeadAndSettles) {
  // 10 m^3/s over the 20 m gate: q = 0.5 m^2/s at dH = (0.5 / 0.6)^2 / (2 g) = 0.0354 m.
  // The water starts 0.04 m higher west of the gate, near the final head.
  channel(false, true);
  ASSERT_EQ(run(std::string(kGate) + levels_at_end(200 * 5.0 / 3600) +
                    "TIME_SERIES_INCREMENT 500\nELEV_OBS_CELLS_BEGIN\n4\n6\n13\n15\n"
                    "ELEV_OBS_CELLS_END\nINITIAL_CONDITION_FILE ch_init.h5\n"
                    "INITIAL_CONDITION_TIME 0.0\n",
                10.0, 200, 5.0),
            0)
      << console;
  load_levels();
  const double dh = std::pow(0.5 / 0.6, 2) / (2 * kG);
  EXPECT_NEAR(dh, 0.0354, 1e-4);
  for (int m = 1; m <= 2; ++m) EXPECT_NEAR(struct_def.tgq(m), 0.5, 1e-3) << m;
  EXPECT_NEAR(0.5 * (level(4) + level(13)) - 0.5 * (level(6) + level(15)), dh, 0.02 * dh);
  // the flow next to the gate no longer changes between steps 100 and 200 (rows at 0, 500
  // and 1000 s)
  const auto u = series("ch_u.txt");
  ASSERT_EQ(u.size(), 3u);
  for (std::size_t c = 1; c <= 4; ++c) EXPECT_NEAR(u[2][c], u[1][c], 1e-3) << c;
  // one report line per step with the gate's total of 10 m^3/s
  EXPECT_EQ(line_count("fort.107"), run_def.ntime);
  std::ifstream in(d + "fort.107");
  double t = 0, q = 0, tl = 0, ql = 0;
  while (in >> t >> q) {
    tl = t;
    ql = q;
  }
  EXPECT_NEAR(tl, 200 * 5.0 / 3600, 1e-5);
  EXPECT_NEAR(ql, 10.0, 0.01);
}

TEST_F(StructRun, UniformSalinityStaysUniformThroughGateAndCulvert) {
  const std::string sal =
      "CALC_SALINITY ON\nSALINITY_IC_DATASET ch_grid.h5 \"Grid/Datasets/Salinity\"\n";
  struct Case {
    const char* name;
    bool dike;
    const char* cards;
    double inflow;
  };
  // a gate of coefficient 0.2: it starts from equal levels without time-step reductions
  const char* const gate02 =
      "TIDE_GATE 1  2  5 14  1 1  2 0.2 0.2 1.0 -3.0 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n";
  const Case cases[] = {{"open channel", false, "", 10.0},
                        {"gate", false, gate02, 10.0},
                        {"culvert", true, kCulvert, 1.0}};
  for (const auto& c : cases) {
    channel(c.dike);
    ASSERT_EQ(run(sal + c.cards, c.inflow, 60, 5.0), 0) << console;
    for (int i = 1; i <= grid_def.ncells; ++i)
      EXPECT_NEAR(sal_def.sal(i), 30.0f, 1e-4) << c.name << " cell " << i;
  }
}

TEST_F(StructRun, ClosedBasinsJoinedByACulvertLevelOut) {
  // 7 x 2 cells of 10 m, bed -2 m, column 4 a dike; the west basin starts at 1.0 m, the east
  // one at 0.0 m. Box barrel 1 x 1 m, inverts -1.5 m, 10 m long: both end at 0.5 m.
  std::string depths;
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 7; ++i) depths += i == 4 ? "-999 " : "2.0 ";
    depths += "\n";
  }
  test::write_file(d + "depth.txt", depths);
  {
    ConsoleCapture con;
    ASSERT_EQ(
        grid_make_initcond_main({"--out", d + "ch_grid.h5", "--ni", "7", "--nj", "2", "--dx", "10",
                                 "--dy", "10", "--depth-file", d + "depth.txt", "--init-file",
                                 d + "ch_init.h5", "--level-step", "35", "1.0", "0.0"}),
        0)
        << con.output();
  }
  const std::string cards =
      kClosedChannelHead + "DURATION_RUN 900 sec\nHYDRO_TIMESTEP 5 sec\n" + levels_at_end(0.25) +
      "MANNINGS_N_CONSTANT 0.025\n"
      "CULVERT_BEGIN\n NUMBER_CULVERTS 1\n CELLS 3 5\n TYPE BOX\n WIDTH 1\n HEIGHT 1\n"
      " LENGTH 10\n INVERT_ELEVATIONS -1.5 -1.5\n OUTFLOW_ANGLES 0 180\nCULVERT_END\n"
      "END_PARAMETERS\n";
  ASSERT_EQ(run_cards(cards), 0) << console;
  load_levels();
  const auto& g = grid_def;
  ASSERT_EQ(g.ncells, 12);
  double volume = 0.0;
  for (int i = 1; i <= g.ncells; ++i) volume += (level(i) - g.zb(i)) * g.areap(i);
  const double v0 = 600.0 * 3.0 + 600.0 * 2.0;
  EXPECT_NEAR(volume, v0, 1e-5 * v0);
  for (int i = 1; i <= g.ncells; ++i) EXPECT_NEAR(level(i), 0.5, 1e-3) << i;
}

// A closed basin of 7 x 2 cells of 10 m, bed -2 m, with a structure across column 4 (full
// ids 4 and 11; a dike with a culvert from 3 to 5): the water starts 0.3 m high west of it
// and at 0 m east of it, and runs through the structure with no boundary to enter or leave
// by. Whatever the structure and the step, the basin ends with the water it started with:
// sum over the cells of phi A (eta - zb), phi the pore fraction (the porosity in a mound, 1
// elsewhere), over the cells that hold water (a discharge-formula gate or weir cell is dry
// by construction and carries its water by its formula alone). A run that cannot keep it
// stops naming the structure and the time step instead.
TEST_F(StructRun, ClosedBasinKeepsItsWaterThroughEveryStructureKindAtShortAndLongSteps) {
  struct Case {
    const char* name;
    const char* cards;
    bool dike;           // column 4 inactive
    bool dry_structure;  // the structure cells hold no water
    float porosity;      // pore fraction of the structure cells
  };
  const Case cases[] = {
      {"discharge-formula tide gate",
       "TIDE_GATE 1  2  4 11  1 1  2 0.6 0.6 1.0 -2.0 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n", false,
       true, 1.0f},
      {"wetting tide gate",
       "TIDE_GATE 1  2  4 11  1 1  2 0.03 0.03 1.0 -2.0 2\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n",
       false, false, 1.0f},
      {"discharge-formula weir", "WEIR 1  2  4 11  1 1  2 1 1.0 1.0 -1.0 1\n", false, true, 1.0f},
      {"wetting weir", "WEIR 1  2  4 11  1 1  2 1 0.03 0.03 -1.0 2\n", false, false, 1.0f},
      {"culvert",
       "CULVERT_BEGIN\n NUMBER_CULVERTS 1\n CELLS 3 5\n TYPE BOX\n WIDTH 1\n HEIGHT 1\n"
       " LENGTH 10\n INVERT_ELEVATIONS -1.5 -1.5\n OUTFLOW_ANGLES 0 180\nCULVERT_END\n",
       true, false, 1.0f},
      {"rubble mound", "RUBBLE_MOUND 1  2  4 11  0.5 0.4 1\n", false, false, 0.4f},
  };
  const double steps[] = {5.0, 60.0};
  for (const auto& c : cases) {
    std::string depths;
    for (int j = 1; j <= 2; ++j) {
      for (int i = 1; i <= 7; ++i) depths += (c.dike && i == 4) ? "-999 " : "2.0 ";
      depths += "\n";
    }
    test::write_file(d + "depth.txt", depths);
    {
      ConsoleCapture con;
      ASSERT_EQ(grid_make_initcond_main({"--out", d + "ch_grid.h5", "--ni", "7", "--nj", "2",
                                         "--dx", "10", "--dy", "10", "--depth-file",
                                         d + "depth.txt", "--force", "--init-file",
                                         d + "ch_init.h5", "--level-step", "30", "0.3", "0.0"}),
                0)
          << con.output();
    }
    for (const double dt : steps) {
      const int nsteps = 6;
      const std::string cards = kClosedChannelHead + "DURATION_RUN " + std::to_string(nsteps * dt) +
                                " sec\nHYDRO_TIMESTEP " + std::to_string(dt) +
                                " sec\nMANNINGS_N_CONSTANT 0.025\n"
                                "TIME_LIST_1 1 0.0 " +
                                std::to_string(nsteps * dt / 3600) + " " +
                                std::to_string(nsteps * dt / 3600) + "\nWSE_OUT_TIMES_LIST 1\n" +
                                c.cards + "END_PARAMETERS\n";
      const std::string what = std::string(c.name) + " at " + std::to_string(dt) + " s";
      ASSERT_EQ(run_cards(cards), 0) << what << console;
      const auto& g = grid_def;
      auto volume = [&](int record) {
        std::string error;
        const auto eta =
            test::scalar_record(d + "ch_sol.h5", "Simulation/Water_Elevation", record, 2, error);
        EXPECT_EQ(error, "") << what;
        double v = 0.0;
        for (int i = 1; i <= g.ncells && error.empty(); ++i) {
          const int full = g.idfull(i);
          const bool structure = full == 4 || full == 11;
          if (structure && c.dry_structure) continue;
          const double e = eta[static_cast<std::size_t>(full - 1)];
          const double phi = structure ? c.porosity : 1.0;
          if (e > g.zb(i)) v += phi * (e - g.zb(i)) * g.areap(i);
        }
        return v;
      };
      const double v0 = volume(1), v1 = volume(0);
      ASSERT_GT(v0, 0.0) << what;
      EXPECT_NEAR(v1 / v0, 1.0, 1e-6)
          << what << ": the basin's water went from " << v0 << " to " << v1 << " m^3";
    }
  }
}

// A closed basin of 24 x 3 cells of 10 m, bed -2 m (full ids 1..24 in the south row, 25..48,
// 49..72), the water `high` m (0.5 m) high west of x = x0 and at 0 m east of it, with a structure
// across one column (a dike of inactive cells there when `dike` is set). Writes ch_grid.h5 and
// ch_init.h5 in the test's folder.
void closed_basin_24x3(const std::string& d, int dike, double x0, double high = 0.5) {
  std::string depths;
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 24; ++i) depths += i == dike ? "-999 " : "2.0 ";
    depths += "\n";
  }
  test::write_file(d + "depth.txt", depths);
  ConsoleCapture con;
  ASSERT_EQ(grid_make_initcond_main({"--out", d + "ch_grid.h5", "--ni", "24", "--nj", "3", "--dx",
                                     "10", "--dy", "10", "--depth-file", d + "depth.txt", "--force",
                                     "--init-file", d + "ch_init.h5", "--level-step",
                                     std::to_string(x0), std::to_string(high), "0.0"}),
            0)
      << con.output();
}

// The step headers of a run's console, in order: (step, time step, time) of each attempt, and
// for each whether the attempt before it was recalculated.
struct StepHeader {
  int step = 0;
  double dt = 0.0, time = 0.0;
  bool retry = false;  // a "Recalculating" line stands between this header and the one before
};
std::vector<StepHeader> step_headers(const std::string& console) {
  std::vector<StepHeader> out;
  std::istringstream in(console);
  std::string line;
  bool retry = false;
  while (std::getline(in, line)) {
    if (line.find("Time Step Reduced. Recalculating ...") != std::string::npos) retry = true;
    if (line.rfind("ntime=", 0) != 0) continue;
    StepHeader h;
    if (std::sscanf(line.c_str(), "ntime=%d dt=%lf, time=%lf", &h.step, &h.dt, &h.time) != 3)
      continue;
    h.retry = retry;
    retry = false;
    out.push_back(h);
  }
  return out;
}

// A step that ends at the limit of its outer iterations with a residual above its maximum (1e-3
// for the pressure correction, card PRESSURE_MAX_RESIDUAL; 1e-2 for the velocities) has not
// converged, however far the residual fell from the step's second iteration. It is computed again
// from its start with half the step, and the closed basin keeps its water to 1e-6 of it. Accepted,
// such steps made water: the flap gate's first step ended at its limit at 1.08e-2 (+1.44e-4 of the
// water in 6 min), the always-open gate's sixth at 2.8e-3 (+1.28e-6), the culvert's first
// (+1.7e-6).
TEST_F(StructRun, StepEndingAtItsLimitAboveTheMaximumResidualIsRecalculatedAndKeepsTheWater) {
  struct Case {
    const char* name;
    int dike;           // the inactive column, 0 none
    double x0;          // the water is high west of it (m)
    int high_columns;   // the columns west of x0
    const char* cards;  // the structure
    int structure[3];   // its discharge-formula cells (dry, they hold no water), 0 none
    double dt;          // base step (s)
    int first_retried;  // the first step that is recalculated
  };
  const Case cases[] = {
      {"flap gate emptying two columns",
       0,
       22.0,
       2,
       "TIDE_GATE 1  3  3 27 51  1.0 1.0 1.0  2 0.6 0.6 1.0 -2.0 1\n"
       "TIDE_GATE_OPERATION_SCHEDULE 3 0\n",
       {3, 27, 51},
       60.0,
       1},
      {"always-open gate",
       0,
       72.0,
       7,
       "TIDE_GATE 1  3  8 32 56  1.0 1.0 1.0  2 0.6 0.6 1.0 -2.0 1\n"
       "TIDE_GATE_OPERATION_SCHEDULE 4 0\n",
       {8, 32, 56},
       10.0,
       6},
      {"box culvert through a dike",
       8,
       72.0,
       7,
       "CULVERT_BEGIN\n NUMBER_CULVERTS 1\n CELLS 7 9\n TYPE BOX\n WIDTH 1.5\n HEIGHT 1.0\n"
       " LENGTH 10.0\n INVERT_ELEVATIONS -1.8 -1.8\n ENTRY_HEAD_LOSSES 0.5 0.5\n"
       " EXIT_HEAD_LOSSES 1.0 1.0\n OUTFLOW_ANGLES 0 180\nCULVERT_END\n",
       {0, 0, 0},
       120.0,
       1},
  };
  const double hours = 0.1;
  for (const auto& c : cases) {
    closed_basin_24x3(d, c.dike, c.x0);
    const std::string cards = kClosedChannelHead + "DURATION_RUN " + std::to_string(hours) +
                              " hrs\nHYDRO_TIMESTEP " + std::to_string(c.dt) +
                              " sec\nMANNINGS_N_CONSTANT 0.025\n" + levels_at_end(hours) + c.cards +
                              "END_PARAMETERS\n";
    ASSERT_EQ(run_cards(cards), 0) << c.name << console;

    // Every recalculated attempt starts again at the start of the step it replaces, with half
    // its time step: same step number, time = old time - old step + new step.
    const auto headers = step_headers(console);
    ASSERT_FALSE(headers.empty()) << c.name << console;
    int first = 0;
    for (std::size_t k = 1; k < headers.size(); ++k) {
      const auto& h = headers[k];
      const auto& before = headers[k - 1];
      if (!h.retry) continue;
      if (first == 0) first = h.step;
      EXPECT_EQ(h.step, before.step) << c.name;
      EXPECT_DOUBLE_EQ(h.dt, before.dt / 2) << c.name << " step " << h.step;
      EXPECT_NEAR(h.time, before.time - before.dt + h.dt, 1e-3) << c.name << " step " << h.step;
    }
    EXPECT_EQ(first, c.first_retried) << c.name << console;
    EXPECT_NEAR(headers.back().time, hours * 3600, 1e-3) << c.name;
    // The halvings served the steps they repeated: after the last recalculated step the step
    // comes back to the base step.
    std::size_t last_retry = 0;
    for (std::size_t k = 0; k < headers.size(); ++k)
      if (headers[k].retry) last_retry = k;
    EXPECT_TRUE(std::any_of(headers.begin() + static_cast<std::ptrdiff_t>(last_retry),
                            headers.end(), [&](const StepHeader& h) { return h.dt == c.dt; }))
        << c.name << console;

    const auto& g = grid_def;
    auto volume = [&](int record) {
      std::string error;
      const auto eta =
          test::scalar_record(d + "ch_sol.h5", "Simulation/Water_Elevation", record, 2, error);
      EXPECT_EQ(error, "") << c.name;
      double v = 0.0;
      for (int i = 1; i <= g.ncells && error.empty(); ++i) {
        const int full = g.idfull(i);
        if (std::find(std::begin(c.structure), std::end(c.structure), full) !=
            std::end(c.structure))
          continue;
        const double e = eta[static_cast<std::size_t>(full - 1)];
        if (e > g.zb(i)) v += (e - g.zb(i)) * g.areap(i);
      }
      return v;
    };
    // 2 m of water in the 69 cells of 100 m^2 that hold water (not the three structure or dike
    // cells), 0.5 m more in the three cells of each column west of x0.
    const double v0 = 100.0 * (2.0 * 69 + 0.5 * 3 * c.high_columns);
    EXPECT_NEAR(volume(1), v0, 1e-6 * v0) << c.name;
    const double v1 = volume(0);
    EXPECT_NEAR(v1 / v0, 1.0, 1e-6)
        << c.name << ": the basin's water went from " << v0 << " to " << v1 << " m^3";
  }
}

// The attempts of a run's flow steps as its console shows them: the step, its time step, the
// residuals of the last residual line (pressure correction, u, v) and whether the attempt was
// recalculated.
struct Attempt {
  int step = 0;
  double dt = 0.0;
  double rp = -1.0, ru = -1.0, rv = -1.0;
  bool recalculated = false;
};
std::vector<Attempt> attempts(const std::string& console) {
  std::vector<Attempt> out;
  std::istringstream in(console);
  std::string line;
  while (std::getline(in, line)) {
    Attempt a;
    double time = 0.0;
    if (std::sscanf(line.c_str(), "ntime=%d dt=%lf, time=%lf", &a.step, &a.dt, &time) == 3) {
      out.push_back(a);
      continue;
    }
    if (out.empty()) continue;
    if (line.find("Time Step Reduced. Recalculating ...") != std::string::npos)
      out.back().recalculated = true;
    int iter = 0;
    double rp = 0, ru = 0, rv = 0;
    char rest = 0;
    if (std::sscanf(line.c_str(), " %d %lf %lf %lf %c", &iter, &rp, &ru, &rv, &rest) == 4 &&
        line.find("Flow") == std::string::npos) {
      out.back().rp = rp;
      out.back().ru = ru;
      out.back().rv = rv;
    }
  }
  return out;
}

// A step is judged at its outer-iteration limit whatever the limit. With HYDRO_MAX_ITERATIONS 1
// the basin's first step (the water 1 cm high in the west third) ends its only iteration at 10 s
// with residuals above their maxima (card PRESSURE_MAX_RESIDUAL 1e-3, VELOCITY_MAX_RESIDUAL
// 1e-2): it is recalculated with half the step until they are within them, and no accepted step
// has a residual above its maximum. Once, the control went on through the first five iterations
// and a limit of 1 accepted every step as it came.
TEST_F(StructRun, StepAtALimitOfOneIterationAboveTheMaximumIsRecalculatedNotAccepted) {
  closed_basin_24x3(d, 0, 72.0, 0.01);
  const std::string cards = kClosedChannelHead +
                            "DURATION_RUN 5 sec\nHYDRO_TIMESTEP 10 sec\n"
                            "HYDRO_MAX_ITERATIONS 1\nMANNINGS_N_CONSTANT 0.025\nEND_PARAMETERS\n";
  ASSERT_EQ(run_cards(cards), 0) << console;
  const auto all = attempts(console);
  ASSERT_FALSE(all.empty()) << console;
  EXPECT_EQ(all.front().step, 1);
  EXPECT_DOUBLE_EQ(all.front().dt, 10.0);
  EXPECT_TRUE(all.front().recalculated) << console;
  int accepted = 0;
  for (const auto& a : all) {
    ASSERT_GE(a.rp, 0.0) << "step " << a.step << " shows no residual line\n" << console;
    const bool above = a.rp > 1e-3 || std::max(a.ru, a.rv) > 1e-2;
    EXPECT_EQ(a.recalculated, above) << "step " << a.step << " at " << a.dt << " s: residuals "
                                     << a.rp << " " << a.ru << " " << a.rv;
    accepted += a.recalculated ? 0 : 1;
  }
  EXPECT_GT(accepted, 1);
}

// A run continued from a hot-start file written while halvings of recalculated steps are in
// force undoes them as the uninterrupted run does. The flap gate basin at 72 s steps: steps 1 and
// 2 are recalculated down to 18 s, step 3 ends at 72 s slow, with those two halvings in force;
// the hot start is written there (0.02 h). Read as halvings of slow steps, they would come back
// only after quiet steps. The continuation to 0.1 h takes the uninterrupted run's steps and ends
// with its levels, bit for bit.
TEST_F(StructRun, ContinuedRunUndoesTheHalvingsOfRecalculatedStepsAsTheWholeRun) {
  closed_basin_24x3(d, 0, 22.0);
  const std::string rest = "HYDRO_TIMESTEP 72 sec\nMANNINGS_N_CONSTANT 0.025\n" +
                           levels_at_end(0.1) +
                           "TIDE_GATE 1  3  3 27 51  1.0 1.0 1.0  2 0.6 0.6 1.0 -2.0 1\n"
                           "TIDE_GATE_OPERATION_SCHEDULE 3 0\n";
  ASSERT_EQ(run_cards(kClosedChannelHead + "DURATION_RUN 0.1 hrs\n" + rest + "END_PARAMETERS\n"), 0)
      << console;
  const auto whole = step_headers(console);
  std::string error;
  const auto eta_whole = test::last_record(d + "ch_sol.h5", "Simulation/Water_Elevation", 1, error);
  ASSERT_EQ(error, "");
  std::filesystem::remove(d + "ch_sol.h5");

  ASSERT_EQ(run_cards(kClosedChannelHead + "DURATION_RUN 0.02 hrs\nHOT_START_TIME 0.02\n" + rest +
                      "END_PARAMETERS\n"),
            0)
      << console;
  const auto first = step_headers(console);
  ASSERT_EQ(first.size(), 5u) << console;
  EXPECT_DOUBLE_EQ(first.back().dt, 18.0) << console;
  std::string head = kClosedChannelHead;
  for (const std::string line :
       {"INITIAL_CONDITION_FILE ch_init.h5\n", "INITIAL_CONDITION_TIME 0.0\n"})
    head.erase(head.find(line), line.size());
  ASSERT_EQ(run_cards(head + "INITIAL_CONDITION_FILE Hot_Start.h5\nDURATION_RUN 0.1 hrs\n" + rest +
                      "END_PARAMETERS\n"),
            0)
      << console;
  EXPECT_NE(console.find("Restored the restart state"), std::string::npos) << console;
  const auto continued = step_headers(console);
  std::vector<StepHeader> after;
  for (const auto& h : whole)
    if (h.step > first.back().step) after.push_back(h);
  ASSERT_EQ(continued.size(), after.size()) << console;
  for (std::size_t k = 0; k < after.size(); ++k) {
    EXPECT_EQ(continued[k].step, after[k].step) << k;
    EXPECT_DOUBLE_EQ(continued[k].dt, after[k].dt) << "step " << after[k].step;
    EXPECT_DOUBLE_EQ(continued[k].time, after[k].time) << "step " << after[k].step;
  }
  const auto eta = test::last_record(d + "ch_sol.h5", "Simulation/Water_Elevation", 1, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(eta, eta_whole);
}

// The flap gate basin at 7200 s steps: no attempt at the first step, down to 1/128 of the base
// step (56.25 s), ends below the maximum residual, and the next halving reaches 1/256 of the base
// step. The run stops there, in its first step, naming the pressure-correction residual over its
// card's limit, the cell of its largest part (50, beside gate cell 51 on the side the gate
// empties), the gate and its card line. Accepted, that attempt at 56.25 s let the run go on to a
// second step.
TEST_F(StructRun, StepThatCannotConvergeAtItsShortestStopsNamingTheGateAndItsResidual) {
  closed_basin_24x3(d, 0, 22.0);
  const std::string gate = "TIDE_GATE 1  3  3 27 51  1.0 1.0 1.0  2 0.6 0.6 1.0 -2.0 1";
  const std::string cards = kClosedChannelHead +
                            "DURATION_RUN 0.1 hrs\nHYDRO_TIMESTEP 7200 sec\n"
                            "MANNINGS_N_CONSTANT 0.025\n" +
                            gate + "\nTIDE_GATE_OPERATION_SCHEDULE 3 0\nEND_PARAMETERS\n";
  ASSERT_EQ(run_cards(cards), 1) << console;
  const auto headers = step_headers(console);
  ASSERT_EQ(headers.size(), 8u) << console;
  EXPECT_EQ(headers.back().step, 1);
  EXPECT_DOUBLE_EQ(headers.back().dt, 7200.0 / 128);
  const auto stop = console.find("ERROR: Model is divergent");
  ASSERT_NE(stop, std::string::npos) << console;
  const std::string tail = console.substr(stop);
  const std::string head = " The residual of the pressure correction reached ";
  const auto at = tail.find(head);
  ASSERT_NE(at, std::string::npos) << tail;
  EXPECT_GT(std::stod(tail.substr(at + head.size())), 1e-3) << tail;
  // the gate card is the 10th line of the card file
  for (const std::string& l : std::vector<std::string>{
           "(largest at cell 50), above its limit of 1.0000E-03 (card PRESSURE_MAX_RESIDUAL)",
           " Cell 50 lies at or beside tide gate 1 (card TIDE_GATE):", "  Line 10 of ",
           "ch.zrcards: " + gate})
    EXPECT_NE(tail.find(l), std::string::npos) << l << "\n" << tail;
}

// The closed basin with a wetting tide gate (kind 2) of Manning's n 0.6 across column 8, always
// open, at 30 s steps for an hour: the water runs through the gate, reverses when the levels on
// its two sides cross (about 32 s in), and the gate's resistance against its direction switches
// on there. The run reaches its end with the water it started with (the gate cells hold 2 m of
// it): 21 cells of 2.5 m and 51 of 2 m, 100 m^2 each.
TEST_F(StructRun, WettingGateBasinAtThirtySecondStepsRunsToItsEnd) {
  closed_basin_24x3(d, 0, 72.0);
  const std::string cards = kClosedChannelHead +
                            "DURATION_RUN 1.0 hrs\nHYDRO_TIMESTEP 30 sec\n"
                            "MANNINGS_N_CONSTANT 0.025\n" +
                            levels_at_end(1.0) +
                            "TIDE_GATE 1  3  8 32 56  1.0 1.0 1.0  2 0.6 0.6 1.0 -2.0 2\n"
                            "TIDE_GATE_OPERATION_SCHEDULE 4 0\nEND_PARAMETERS\n";
  ASSERT_EQ(run_cards(cards), 0) << console;
  const auto headers = step_headers(console);
  ASSERT_FALSE(headers.empty());
  EXPECT_NEAR(headers.back().time, 3600.0, 1e-3);
  EXPECT_DOUBLE_EQ(headers.back().dt, 30.0) << console;
  std::string error;
  const auto eta = test::scalar_record(d + "ch_sol.h5", "Simulation/Water_Elevation", 0, 2, error);
  ASSERT_EQ(error, "");
  const auto& g = grid_def;
  double water = 0.0;
  for (int i = 1; i <= g.ncells; ++i) {
    const double e = eta[static_cast<std::size_t>(g.idfull(i) - 1)];
    if (e > g.zb(i)) water += (e - g.zb(i)) * g.areap(i);
  }
  const double water0 = 100.0 * (21 * 2.5 + 51 * 2.0);
  EXPECT_NEAR(water / water0, 1.0, 1e-6) << water << " m^3 of " << water0;
}

// The closed basin of 24 x 3 cells of 10 m, bed -2 m, with a structure across column 8 (full
// ids 8, 32, 56; a dike with a culvert from 7 to 9): the water starts 0.5 m high and at 30 ppt
// west of it, at 0 m and 0 ppt from column 8 on, and sloshes through the structure for an hour
// without a ramp. Whatever the structure and the step, the basin keeps its water and its salt,
// both weighed by the share of a cell open to the water (the porosity in a mound, 1 elsewhere)
// over the cells that hold water: sum phi A (eta - zb) and sum phi A (eta - zb) S. A
// discharge-formula gate or weir cell is dry by construction. At the start the basin holds
//   water 21 x 100 m^2 x 2.5 m + 48 x 100 m^2 x 2 m, and the structure column's
//         3 x 100 m^2 x phi d (d its depth: 2 m, 1 m over the crest of the wetting weir),
//   salt  21 x 100 m^2 x 2.5 m x 30 ppt = 157500 ppt m^3 (the structure column holds none).
// A run that cannot keep them stops naming the structure instead.
TEST_F(StructRun, ClosedBasinKeepsItsSaltAndWaterThroughEveryStructureKindForAnHour) {
  struct Case {
    const char* name;
    const char* cards;
    bool dike;               // column 8 inactive
    bool dry_structure;      // the structure cells hold no water
    float porosity;          // pore fraction of the structure cells
    double structure_depth;  // m of water over the structure cells at the start
  };
  const char* const culvert =
      "CULVERT_BEGIN\n NUMBER_CULVERTS 1\n CELLS 7 9\n TYPE BOX\n WIDTH 1\n HEIGHT 1\n"
      " LENGTH 10\n INVERT_ELEVATIONS -1.5 -1.5\n OUTFLOW_ANGLES 0 180\nCULVERT_END\n";
  const Case cases[] = {
      {"no structure", "", false, false, 1.0f, 2.0},
      {"discharge-formula tide gate",
       "TIDE_GATE 1  3  8 32 56  1.0 1.0 1.0  2 0.6 0.6 1.0 -2.0 1\n"
       "TIDE_GATE_OPERATION_SCHEDULE 4 0\n",
       false, true, 1.0f, 2.0},
      {"flap tide gate",
       "TIDE_GATE 1  3  8 32 56  1.0 1.0 1.0  2 0.6 0.6 1.0 -2.0 1\n"
       "TIDE_GATE_OPERATION_SCHEDULE 3 0\n",
       false, true, 1.0f, 2.0},
      {"wetting tide gate",
       "TIDE_GATE 1  3  8 32 56  1.0 1.0 1.0  2 0.03 0.03 1.0 -2.0 2\n"
       "TIDE_GATE_OPERATION_SCHEDULE 4 0\n",
       false, false, 1.0f, 2.0},
      {"discharge-formula weir", "WEIR 1  3  8 32 56  1.0 1.0 1.0  2 1 0.6 0.6 -1.0 1\n", false,
       true, 1.0f, 2.0},
      {"wetting weir", "WEIR 1  3  8 32 56  1.0 1.0 1.0  2 1 0.03 0.03 -1.0 2\n", false, false,
       1.0f, 1.0},
      {"culvert", culvert, true, false, 1.0f, 2.0},
      {"rubble mound", "RUBBLE_MOUND 1  3  8 32 56  0.5 0.4 1\n", false, false, 0.4f, 2.0},
  };
  const double steps[] = {10.0, 30.0, 60.0, 120.0, 600.0};
  const char* const schemes[] = {"", "TEMPORAL_SCHEME THREE-LEVEL\n"};
  for (const auto& c : cases) {
    test::make_salt_basin_24x3(d, "ch", [&](int i) { return c.dike && i == 8 ? "-999" : "2.0"; });
    const double structure_water =
        c.dike || c.dry_structure ? 0.0 : 3 * 100.0 * c.structure_depth * c.porosity;
    const double water0 = 21 * 100.0 * 2.5 + 48 * 100.0 * 2.0 + structure_water;
    const double salt0 = 21 * 100.0 * 2.5 * 30.0;
    for (const char* scheme : schemes)
      for (const double dt : steps) {
        const std::string cards = kClosedChannelHead + "DURATION_RUN 1.0 hrs\nHYDRO_TIMESTEP " +
                                  std::to_string(dt) +
                                  " sec\nMANNINGS_N_CONSTANT 0.025\n"
                                  "CALC_SALINITY ON\n"
                                  "SALINITY_IC_DATASET ch_grid.h5 \"Grid/Datasets/Salinity\"\n" +
                                  scheme + levels_at_end(1.0) + c.cards + "END_PARAMETERS\n";
        const std::string what = std::string(c.name) + " at " + std::to_string(dt) + " s" +
                                 (scheme[0] != '\0' ? ", three levels" : "");
        ASSERT_EQ(run_cards(cards), 0) << what << console;
        const auto& g = grid_def;
        std::string error;
        const auto eta =
            test::scalar_record(d + "ch_sol.h5", "Simulation/Water_Elevation", 0, 2, error);
        ASSERT_EQ(error, "") << what;
        double water = 0.0, salt_mass = 0.0;
        for (int i = 1; i <= g.ncells; ++i) {
          const int full = g.idfull(i);
          const bool structure = (full - 1) % 24 == 7;
          if (structure && c.dry_structure) continue;
          const double e = eta[static_cast<std::size_t>(full - 1)];
          if (!(e > g.zb(i))) continue;
          const double v = (structure ? c.porosity : 1.0) * (e - g.zb(i)) * g.areap(i);
          water += v;
          salt_mass += v * sal_def.sal(i);
        }
        // Two levels keep the water to the rounding of the single-precision levels; three levels
        // carry each cell's rounding on in the memory of their time derivative (up to 5e-7 of
        // the basin in an hour here), and the salinity solve stops at its residual tolerance.
        const bool three = scheme[0] != '\0';
        EXPECT_NEAR(water / water0, 1.0, three ? 1e-6 : 1e-7)
            << what << ": the basin's water went from " << water0 << " to " << water << " m^3";
        EXPECT_NEAR(salt_mass / salt0, 1.0, three ? 2e-5 : 1e-5)
            << what << ": the basin's salt went from " << salt0 << " to " << salt_mass
            << " ppt m^3";
      }
  }
}

// The river channel of examples/structures, with its gate driven hard. Without the ramp (the
// gate opens at once between unequal levels) or with cell factors of 100 the gate's coupled
// discharge carries the channel through (these runs once ended as divergent beside the gate, at
// cells 7 and 57). With factors of 10000 and no ramp the run halves its step down to 1/256 and
// stops; the cell of the largest residual lies beside the gate (cell 7, west of gate cell 8),
// and the stop names the gate, its card line and the likely causes. With factors of 100 at 60 s
// steps it stops at cell 10, beside no structure, and names the gate as the nearest structure.
TEST_F(StructRun, DivergenceBesideAStructureNamesItsCardAndLikelyCauses) {
  namespace fs = std::filesystem;
  const fs::path example =
      (fs::path(ZOR_TEST_DATA_DIR) / "../../examples/structures").lexically_normal();
  const std::string gate_line = "TIDE_GATE 1  3  8 32 56  1.0 1.0 1.0  2 0.6 0.6 1.0 -2.0 1";
  const std::string ramp = "DURATION_RAMP 0.25 hrs\n", step = "HYDRO_TIMESTEP 10.0 sec";
  auto gate_factors = [&](const char* f) {
    return std::string("TIDE_GATE 1  3  8 32 56  ") + f + " " + f + " " + f +
           "  2 0.6 0.6 1.0 -2.0 1";
  };
  struct Edit {
    std::string from, to;
  };
  struct Case {
    const char* name;
    std::vector<Edit> edits;
    std::vector<std::string> expected;  // lines of the stop, none for a run that ends normally
  };
  const Case cases[] = {
      {"no ramp", {{ramp, ""}}, {}},
      {"cell factors 100", {{gate_line, gate_factors("100")}}, {}},
      // the largest residual in a cell beside the gate ({cell}: cell 7 beside gate cell 8, or 31
      // beside 32, as the roundings of the divergent run fall)
      {"cell factors 10000, no ramp",
       {{gate_line, gate_factors("1e4")}, {ramp, ""}},
       {"(largest at cell {cell})", " Cell {cell} lies at or beside tide gate 1 (card TIDE_GATE):",
        ".zrcards: " + gate_factors("1e4"), "  Likely causes:",
        "   - no ramp (no DURATION_RAMP card): the tide gate 1 takes the levels on its two sides "
        "at once",
        "   - a cell factor far from 1: 10000 at cell 8",
        "   - a time step too long for it: 10 s (card HYDRO_TIMESTEP)"}},
      // a divergence beside no structure names the nearest: cell 10 lies two columns of 10 m
      // east of gate cell 8
      {"cell factors 100, 75 s steps",
       {{gate_line, gate_factors("100")}, {step, "HYDRO_TIMESTEP 75 sec"}},
       {"(largest at cell 10)",
        " Cell 10 lies 20 m from tide gate 1, the structure nearest it (card TIDE_GATE):",
        ".zrcards: " + gate_factors("100"), "   - a cell factor far from 1: 100 at cell 8",
        "   - a time step too long for it: 75 s (card HYDRO_TIMESTEP)"}},
  };
  for (const auto& c : cases) {
    for (const char* f : {"structures.zrcards", "structures_grid.h5", "structures.bid"})
      fs::copy_file(example / f, fs::path(d) / f, fs::copy_options::overwrite_existing);
    std::string cards = test::read_file(d + "structures.zrcards");
    for (const auto& e : c.edits) {
      const auto at = cards.find(e.from);
      ASSERT_NE(at, std::string::npos) << c.name << ": " << e.from;
      cards.replace(at, e.from.size(), e.to);
    }
    // a few minutes of the run: the stops come within the first steps
    const std::string run_line = "DURATION_RUN 2.0 hrs";
    cards.replace(cards.find(run_line), run_line.size(), "DURATION_RUN 0.05 hrs");
    test::write_file(d + "structures.zrcards", cards);
    const int status = test::run_program(d + "structures.zrcards", console);
    if (c.expected.empty()) {
      EXPECT_EQ(status, 0) << c.name << console;
      EXPECT_EQ(console.find("Recalculating"), std::string::npos) << c.name << console;
      continue;
    }
    ASSERT_EQ(status, 1) << c.name << console;
    const auto stop = console.find("ERROR: Model is divergent");
    ASSERT_NE(stop, std::string::npos) << c.name << console;
    const std::string tail = console.substr(stop);
    // the gate card's line number in the edited file
    int line = 1;
    for (std::size_t i = 0; i < cards.find("TIDE_GATE 1 "); ++i) line += cards[i] == '\n';
    EXPECT_NE(tail.find("  Line " + std::to_string(line) + " of "), std::string::npos)
        << c.name << tail;
    // The cell of the largest residual, where the case leaves it open: one beside a gate cell.
    std::string cell;
    const auto largest = tail.find("(largest at cell ");
    if (largest != std::string::npos) {
      const auto from = largest + std::string("(largest at cell ").size();
      cell = tail.substr(from, tail.find(')', from) - from);
    }
    for (auto l : c.expected) {
      const auto mark = l.find("{cell}");
      if (mark != std::string::npos) {
        EXPECT_TRUE(cell == "7" || cell == "31" || cell == "55") << c.name << ": cell " << cell;
        l.replace(mark, 6, cell);
      }
      EXPECT_NE(tail.find(l), std::string::npos) << c.name << ": " << l << "\n" << tail;
    }
  }
}

}  // namespace
}  // namespace zor
