// Whole runs with salinity: card files read by the program, grids made by the grid maker,
// boundary-ID files with their salinity series written by the test, and the state the run
// leaves behind checked against conservation, a uniform field, the erfc solution of a
// diffusing step and a salt front carried by a channel flow.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "forcing/bnd_file_fixtures.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "run/feature_table.h"
#include "run/program.h"
#include "salinity/sal_def.h"
#include "support/cart_grid.h"
#include "support/last_record.h"
#include "support/run_fixture.h"
#include "support/salt_basin.h"

namespace zor {
namespace {

const char* const kSchemes[9] = {"NONE",  "HYBRID",  "POWERLAW", "EXPONENTIAL", "HLPA",
                                 "GAMMA", "CUBISTA", "ALVSMART", "HOAB"};

class SalRun : public test::OneThreadRunTest {
 protected:
  // An ni x nj grid of 10 m cells, `depth` deep, with the dataset "Salinity" of one value per
  // column.
  void grid(int ni, int nj, float depth, const std::vector<float>& column_salinity) {
    std::string text;
    for (int j = 1; j <= nj; ++j) {
      for (int i = 1; i <= ni; ++i) text += std::to_string(column_salinity[i - 1]) + " ";
      text += "\n";
    }
    test::write_file(d + "sal.txt", text);
    ConsoleCapture con;
    ASSERT_EQ(grid_make_main({"--out", d + "ch_grid.h5", "--ni", std::to_string(ni), "--nj",
                              std::to_string(nj), "--dx", "10", "--dy", "10", "--depth",
                              std::to_string(depth), "--dataset", "Salinity", d + "sal.txt"}),
              0)
        << con.output();
  }

  // Boundary-ID file: the west column (river) and the east column (sea) of an ni x nj grid,
  // each with a constant salinity series.
  void strings(int ni, int nj, float river, float sea) {
    std::vector<int> west, east;
    for (int j = 1; j <= nj; ++j) {
      west.push_back((j - 1) * ni + 1);
      east.push_back(j * ni);
    }
    test::PlovWriter w(d + "ch_bid.h5");
    w.group(0, "River", {{"Sal_Times", {0, 1000}}, {"Salinity", {river, river}}},
            {{"Cells", west}});
    w.group(0, "Sea", {{"Sal_Times", {0, 1000}}, {"Salinity", {sea, sea}}}, {{"Cells", east}});
  }

  int run(const std::string& extra, double hours, double dt) {
    const std::string cards =
        "GRID_FILE ch_grid.h5\n"
        "BATHYMETRY_DATASET ch_grid.h5 \"Grid/Datasets/Depth\"\n"
        "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
        "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
        "DURATION_RUN " +
        std::to_string(hours) + " hrs\nHYDRO_TIMESTEP " + std::to_string(dt) +
        " sec\nDURATION_RAMP " + std::to_string(dt) +
        " sec\n"
        "MANNINGS_N_CONSTANT 0.025\n"
        "CALC_SALINITY ON\n"
        "SALINITY_IC_DATASET ch_grid.h5 \"Grid/Datasets/Salinity\"\n" +
        extra + "END_PARAMETERS\n";
    test::write_file(d + "ch.zrcards", cards);
    return test::run_program(d + "ch.zrcards", console);
  }

  // Salt (ppt m^3) of a basin at rest of the given depth: the run frees the flow arrays at
  // its end, and at rest the depth is the grid's.
  static double total_salt(double depth) {
    const auto& g = grid_def;
    double m = 0.0;
    for (int i = 1; i <= g.ncells; ++i) m += double(sal_def.sal(i)) * depth * g.areap(i);
    return m;
  }

  std::string console;
};

std::string river_and_sea(const char* flux) {
  return std::string(
             "BOUNDARY_BEGIN\n NAME river\n CELLSTRING ch_bid.h5 \"River\"\n FLUX_BEGIN\n"
             "  FLUX_CONSTANT ") +
         flux +
         " m^3/s\n FLUX_END\nBOUNDARY_END\n"
         "BOUNDARY_BEGIN\n NAME sea\n CELLSTRING ch_bid.h5 \"Sea\"\n WSE_BEGIN\n"
         "  WSE_CONSTANT 0.0 m\n WSE_END\nBOUNDARY_END\n";
}

// Every advection scheme, one run each.
class SalRunScheme : public SalRun, public ::testing::WithParamInterface<int> {
 protected:
  std::string scheme_card() const {
    return std::string("ADVECTION_SCHEME ") + kSchemes[GetParam()] + "\n";
  }
};

TEST_P(SalRunScheme, ClosedBasinAtRestKeepsItsSalt) {
  // 12 x 4 cells of 10 m, 2 m deep, salinity 11 .. 22 ppt from west to east: the total salt
  // is 2 m x 100 m^2 x 4 rows x (11 + ... + 22) = 800 x 198.
  std::vector<float> col;
  for (int i = 1; i <= 12; ++i) col.push_back(10.0f + i);
  grid(12, 4, 2.0f, col);
  const double m0 = 800.0 * 198.0;
  ASSERT_EQ(
      run(scheme_card() + "TURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 0.5\n", 1.0, 36.0), 0)
      << console;
  EXPECT_EQ(run_def.ntime, 100);
  EXPECT_NEAR(total_salt(2.0), m0, 1e-5 * m0);
  // Diffusion has worked on the field: the ends moved towards each other.
  EXPECT_GT(sal_def.sal(1), 11.0f);
  EXPECT_LT(sal_def.sal(12), 22.0f);
  // The summary and the per-step lines of the salinity step.
  EXPECT_NE(console.find("Salinity Transport:             ON"), std::string::npos);
  EXPECT_NE(console.find(" Salinity: itersal  ResidueSal"), std::string::npos);
  EXPECT_NE(console.find("   salavg="), std::string::npos);
}

TEST_P(SalRunScheme, UniformSalinityStaysUniformUnderChannelFlow) {
  grid(30, 3, 2.0f, std::vector<float>(30, 30.0f));
  strings(30, 3, 30.0f, 30.0f);
  ASSERT_EQ(run(scheme_card() + river_and_sea("6.0"), 0.1, 10.0), 0) << console;
  float lo = 1e9f, hi = -1e9f;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    lo = std::min(lo, sal_def.sal(i));
    hi = std::max(hi, sal_def.sal(i));
  }
  EXPECT_NEAR(lo, 30.0f, 1e-4);
  EXPECT_NEAR(hi, 30.0f, 1e-4);
}

TEST_P(SalRunScheme, ClosedBasinUnderWindKeepsItsSalt) {
  // The basin of the test above driven by a 15 m/s wind for 200 steps: the salt in the
  // water, sum of salinity x depth x 100 m^2 with the depth from the written water levels,
  // stays 800 x 198.
  std::vector<float> col;
  for (int i = 1; i <= 12; ++i) col.push_back(10.0f + i);
  grid(12, 4, 2.0f, col);
  test::write_file(d + "wind.tsd",
                   "\"Wind\" \"Basin\" 3 2 \"06/17/2013 00:00:00\"\n"
                   "0.0 15.0 250.0\n7200.0 15.0 250.0\n");
  ASSERT_EQ(run(scheme_card() +
                    "WIND_CURVE_BEGIN\n  WIND_FILE wind.tsd\nWIND_CURVE_END\n"
                    "TIME_LIST_1 1 0.0 1.0 1.0\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n",
                1.0, 18.0),
            0)
      << console;
  EXPECT_EQ(run_def.ntime, 200);
  std::string error;
  const auto wse = test::last_record(d + "ch_sol.h5", "Simulation/Water_Elevation", 2, error);
  const auto sal = test::last_record(d + "ch_sol.h5", "Simulation/Salinity", 2, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(wse.size(), 48u);
  ASSERT_EQ(sal.size(), 48u);
  double m = 0.0, tilt = 0.0;
  for (std::size_t k = 0; k < 48; ++k) {
    m += double(sal[k]) * (2.0 + wse[k]) * 100.0;
    tilt = std::max(tilt, std::fabs(double(wse[k])));
  }
  EXPECT_GT(tilt, 1e-4);  // the wind has moved the water
  const double m0 = 800.0 * 198.0;
  EXPECT_NEAR(m, m0, 1e-4 * m0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, SalRunScheme, ::testing::Range(0, 9),
                         [](const auto& info) { return std::string(kSchemes[info.param]); });

TEST_F(SalRun, DiffusingStepFollowsTheErfcSolution) {
  // 30 | 0 ppt at x = 300 m of a closed 600 m basin at rest, K = 1 m^2/s, 3600 s:
  // s(x) = 15 erfc((x - 300) / (2 sqrt(K t))).
  std::vector<float> col;
  for (int i = 1; i <= 60; ++i) col.push_back(i <= 30 ? 30.0f : 0.0f);
  grid(60, 2, 2.0f, col);
  ASSERT_EQ(run("TURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 1.0\n", 1.0, 60.0), 0)
      << console;
  const double L = 2.0 * std::sqrt(1.0 * 3600.0);
  for (int i = 1; i <= 60; ++i) {
    const double x = 5.0 + 10.0 * (i - 1);
    EXPECT_NEAR(sal_def.sal(i), 15.0 * std::erfc((x - 300.0) / L), 0.2) << "cell " << i;
  }
  // 60 m into the fresh side: 15 erfc(0.5) = 7.19 ppt, between the cells at 55 m and 65 m.
  const double s60 = 0.5 * (sal_def.sal(36) + sal_def.sal(37));
  EXPECT_NEAR(s60, 7.19, 0.2);
}

TEST_F(SalRun, HotStartWithoutRestartGroupContinuesFromTheStoredSalinity) {
  // A closed basin diffusing 11 .. 22 ppt for 0.5 h writes its hot-start file; the continuation
  // with another time step cannot use the restart group and starts from the datasets. Its
  // first step must start from the stored field, not from the initial condition.
  std::vector<float> col;
  for (int i = 1; i <= 12; ++i) col.push_back(10.0f + i);
  grid(12, 4, 2.0f, col);
  const std::string mix = "TURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 0.5\n";
  ASSERT_EQ(run(mix + "HOT_START_INTERVAL 0.5\n", 0.5, 36.0), 0) << console;
  const float b1 = sal_def.sal(1);
  ASSERT_GT(b1, 11.5f);  // well away from the initial 11 ppt
  ASSERT_EQ(run(mix + "INITIAL_CONDITION_FILE Hot_Start.h5\n", 0.51, 30.0), 0) << console;
  EXPECT_NE(console.find("Read salinity concentrations"), std::string::npos) << console;
  EXPECT_NE(console.find("is ignored"), std::string::npos) << console;
  // Two steps of 30 s move the end cell by a small part of its distance from 11 ppt.
  EXPECT_NEAR(sal_def.sal(1), b1, 0.25 * (b1 - 11.0)) << b1;
}

TEST_F(SalRun, InitialConditionFileWithoutSalinityKeepsTheSalinityOfTheCards) {
  // The basin of 12 x 4 cells at rest, 2 m deep, 11 .. 22 ppt from SALINITY_IC_DATASET; the
  // initial-condition file holds only the water level (0 m). The salt of the dataset stays:
  // 2 m x 100 m^2 x 4 rows x (11 + ... + 22) = 800 x 198 ppt m^3, not fresh water.
  std::vector<float> col;
  for (int i = 1; i <= 12; ++i) col.push_back(10.0f + i);
  grid(12, 4, 2.0f, col);
  ASSERT_EQ(initcond_write_file(d + "ic.h5", initcond_levels(12, 4, 10.0, 10.0, {})), "");
  ASSERT_EQ(run("INITIAL_CONDITION_FILE ic.h5\n", 0.02, 36.0), 0) << console;
  EXPECT_NE(console.find(" WARNING: Unable to find initial salinity concentrations\n"
                         "    Keeping the initial salinity of the salinity cards\n"),
            std::string::npos)
      << console;
  EXPECT_NEAR(total_salt(2.0), 800.0 * 198.0, 800.0 * 198.0 * 1e-4);
  EXPECT_NEAR(sal_def.sal(1), 11.0f, 0.5f);
  EXPECT_NEAR(sal_def.sal(12), 22.0f, 0.5f);
}

// Position (m from the west end) where the salinity first rises through 15 ppt going east.
double front(int ni) {
  for (int i = 1; i < ni; ++i) {
    const double a = sal_def.sal(i), b = sal_def.sal(i + 1);
    if (a < 15.0 && b >= 15.0) return 5.0 + 10.0 * (i - 1) + 10.0 * (15.0 - a) / (b - a);
  }
  return -1.0;
}

// Width (m) of the front between 10 % and 90 % of the 30 ppt.
double front_width(int ni) {
  double x10 = -1.0, x90 = -1.0;
  for (int i = 1; i <= ni; ++i) {
    const double x = 5.0 + 10.0 * (i - 1);
    if (x10 < 0.0 && sal_def.sal(i) >= 3.0f) x10 = x;
    if (x90 < 0.0 && sal_def.sal(i) >= 27.0f) x90 = x;
  }
  return x90 - x10;
}

TEST_F(SalRun, SaltFrontMovesWithTheFlow) {
  // 400 m of 10 m cells, three cells (30 m) wide, 5 m deep, 30 ppt at the start: 15 m^3/s
  // of fresh water gives U = 0.1 m/s, and the 15 ppt point moves U x 1500 s = 150 m between
  // 1000 s and 2500 s. The higher-order scheme keeps the front narrower than upwind.
  grid(40, 3, 5.0f, std::vector<float>(40, 30.0f));
  strings(40, 3, 0.0f, 30.0f);
  double width[2] = {0.0, 0.0};
  int k = 0;
  for (const char* scheme : {"NONE", "HLPA"}) {
    SCOPED_TRACE(scheme);
    const std::string cards = std::string("ADVECTION_SCHEME ") + scheme +
                              "\nTURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 0.01\n" +
                              river_and_sea("15.0");
    ASSERT_EQ(run(cards, 1000.0 / 3600.0, 50.0), 0) << console;
    const double x1 = front(40);
    ASSERT_EQ(run(cards, 2500.0 / 3600.0, 50.0), 0) << console;
    const double x2 = front(40);
    EXPECT_NEAR(x2 - x1, 150.0, 10.0) << x1 << " " << x2;
    width[k++] = front_width(40);
  }
  EXPECT_LT(width[1], width[0]) << width[0] << " " << width[1];
}

// A river onto dry cells brings its own salinity and makes none. A closed basin of 20 x 5 cells
// of 100 m, the bed rising from 2 m below the datum in the west to 0.97 m above it in the east,
// still water at the datum: the river (5 m^3/s on the five east cells, dry at the start) first
// fills its cells, then runs down into the basin, for 1 h of 10 s steps. The basin's salt,
// summed from the model's state over every cell, wet or dry (phi A d S, d the water a cell
// holds), changes by what the river's water carries, Q S_river t = 5 x 3600 x S_river, to
// 0.3 % of the salt that water would carry at the higher of the two salinities:
//  - 10 ppt into fresh water: +180,000 ppt m^3 (the water that filled the dry cells to the
//    drying depth, 2,500 m^3, came in fresh, 14 % short, where the cells took it at their own
//    salinity);
//  - fresh water into 30 ppt: no salt made (those 2,500 m^3 came in at 30 ppt, +75,000).
// The rows show what they claim: the river's cells stood dry in some steps, wet in others.
TEST_F(SalRun, ARiverOntoDryCellsBringsItsSaltAndMakesNone) {
  constexpr int ni = 20, nj = 5;
  CartGridDescription g = test::square_cell_grid(ni, nj, 100.0, 0.0f);
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i)
      g.depth[static_cast<std::size_t>((j - 1) * ni + i - 1)] =
          static_cast<float>(2.0 - 2.97 * (i - 1) / 19.0);
  ASSERT_EQ(grid_write_cart_file(d + "dry_grid.h5", g), "");
  std::vector<int> east;
  for (int j = 1; j <= nj; ++j) east.push_back(j * ni);
  struct Row {
    float river, basin;  // ppt
  };
  for (const Row row : {Row{10.0f, 0.0f}, Row{0.0f, 30.0f}}) {
    SCOPED_TRACE(fmt::format("river {} ppt into {} ppt", row.river, row.basin));
    SetUp();
    {
      test::PlovWriter w(d + "dry_bid.h5");
      w.group(0, "River", {{"Sal_Times", {0, 1000}}, {"Salinity", {row.river, row.river}}},
              {{"Cells", east}});
    }
    test::write_file(d + "dry.zrcards",
                     test::grid_card_lines("dry_grid.h5") +
                         "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 1.0 hrs\n"
                         "DURATION_RAMP 0 hrs\nHYDRO_TIMESTEP 10 sec\nCALC_SALINITY ON\n"
                         "WATER_SALINITY " +
                         fmt::format("{}", row.basin) +
                         " ppt\nBOUNDARY_BEGIN\n CELLSTRING dry_bid.h5 \"River\"\n FLUX_BEGIN\n"
                         "  FLUX_CONSTANT 5.0 m^3/s\n FLUX_END\nBOUNDARY_END\nEND_PARAMETERS\n");
    // At the start the basin holds still water at the datum at the basin's salinity.
    double salt0 = 0.0, salt = 0.0;
    for (int i = 1; i <= ni; ++i)
      salt0 += nj * 1e4 * std::max(0.0, 2.0 - 2.97 * (i - 1) / 19.0) * row.basin;
    int dry_steps = 0, steps = 0;
    const int status = test::run_program_with(d + "dry.zrcards", console, [&](FeatureTable& t) {
      t.step_output.push_back(FeatureCall{"salt of the step", [&] {
                                            salt = test::basin_budget_of_state().salt;
                                            bool dry = false;
                                            for (int c : east) dry = dry || flow_def.iwet(c) == 0;
                                            dry_steps += dry ? 1 : 0;
                                            ++steps;
                                          }});
    });
    ASSERT_EQ(status, 0) << console.substr(0, 3000);
    const double carried = 5.0 * 3600.0 * row.river;
    EXPECT_NEAR(salt - salt0, carried, 0.003 * 5.0 * 3600.0 * std::max(row.river, row.basin));
    EXPECT_GT(dry_steps, 0);
    EXPECT_LT(dry_steps, steps);
  }
}

// Salinity where flats flood and drain. A closed basin of 30 x 15 cells of 100 m, the bed rising
// eastward from 1.5 m below the datum to 0.5 m above it (above the datum east of x = 2225 m);
// salt water of 30 ppt stands 0.4 m above the datum west of x = 1500 m, fresh water at the
// datum east of it. Released, the salt water runs up the flats and back, and cells empty to
// their bed (the default drying depth, 1 h). After every step, with two and three time levels
// and steps of 30 and 60 s, every cell's salinity, wet or dry, lies within what the basin held,
// 0 to 30 ppt (to the rounding of single precision; with the advection schemes' corrections,
// three levels at 60 s, to 0.01 ppt), and the basin keeps its salt (phi A d S over every cell)
// within 1e-5 of that after the first step. The rows show what they claim: some cell held less
// than 1e-6 m of water over its bed after a step. HOAB's face values, up to 3.5 times the
// normalised upwind value, pass what an implicit step bounds at Courant numbers above 0.29; with
// three levels the storage's time correction adds to them, and unlimited on this uniform grid
// they took the flats to 30.04 ppt. With two levels they leave -5e-4 ppt.
TEST_F(SalRun, FlatsThatFloodAndDrainKeepEverySalinityWithinWhatTheyHeld) {
  std::string sal;
  for (int j = 1; j <= 15; ++j) {
    for (int i = 1; i <= 30; ++i) sal += i <= 15 ? "30 " : "0 ";
    sal += "\n";
  }
  test::write_file(d + "fl_sal.txt", sal);
  {
    ConsoleCapture con;
    const std::vector<std::string> args = {"--out",
                                           d + "fl_grid.h5",
                                           "--ni",
                                           "30",
                                           "--nj",
                                           "15",
                                           "--dx",
                                           "100",
                                           "--dy",
                                           "100",
                                           "--depth",
                                           "1.53448",
                                           "--slope-x",
                                           "-0.00068966",
                                           "--dataset",
                                           "Salinity",
                                           d + "fl_sal.txt",
                                           "--init-file",
                                           d + "fl_init.h5",
                                           "--level-step",
                                           "1500",
                                           "0.4",
                                           "0.0"};
    ASSERT_EQ(grid_make_initcond_main(args), 0) << con.output();
  }
  struct Row {
    const char* scheme;
    int dt;
    const char* advection;  // the ADVECTION_SCHEME card's word, or none
    double beyond;          // how far past 0..30 ppt a salinity may lie
  };
  const Row rows[] = {
      {"TWO-LEVEL", 30, nullptr, 1e-4},      {"TWO-LEVEL", 60, nullptr, 1e-4},
      {"THREE-LEVEL", 30, nullptr, 1e-4},    {"THREE-LEVEL", 60, nullptr, 1e-4},
      {"THREE-LEVEL", 60, "NONE", 0.01},     {"THREE-LEVEL", 60, "HYBRID", 0.01},
      {"THREE-LEVEL", 60, "POWERLAW", 0.01}, {"THREE-LEVEL", 60, "EXPONENTIAL", 0.01},
      {"THREE-LEVEL", 60, "HLPA", 0.01},     {"THREE-LEVEL", 60, "GAMMA", 0.01},
      {"THREE-LEVEL", 60, "CUBISTA", 0.01},  {"THREE-LEVEL", 60, "ALVSMART", 0.01},
      {"THREE-LEVEL", 60, "HOAB", 0.01},     {"TWO-LEVEL", 60, "HOAB", 0.01}};
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{}, {} s, {}", row.scheme, row.dt,
                             row.advection != nullptr ? row.advection : "default advection"));
    const std::string advection =
        row.advection != nullptr ? "ADVECTION_SCHEME " + std::string(row.advection) + "\n" : "";
    test::write_file(d + "fl.zrcards",
                     test::grid_card_lines("fl_grid.h5") +
                         "INITIAL_CONDITION_FILE fl_init.h5\nINITIAL_CONDITION_TIME 0.0\n"
                         "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 1.0 hrs\n"
                         "DURATION_RAMP 0 hrs\nMANNINGS_N_CONSTANT 0.025\nHYDRO_TIMESTEP " +
                         std::to_string(row.dt) + " sec\nTEMPORAL_SCHEME " + row.scheme + "\n" +
                         advection +
                         "CALC_SALINITY ON\n"
                         "SALINITY_IC_DATASET fl_grid.h5 \"Grid/Datasets/Salinity\"\n"
                         "END_PARAMETERS\n");
    double lowest = 0.0, highest = 30.0, salt0 = -1.0, worst = 0.0, least = 1.0;
    const auto look = [&] {
      for (int i = 1; i <= grid_def.ncells; ++i) {
        lowest = std::min(lowest, static_cast<double>(sal_def.sal(i)));
        highest = std::max(highest, static_cast<double>(sal_def.sal(i)));
      }
      const test::BasinBudget b = test::basin_budget_of_state();
      least = std::min(least, b.least_depth);
      if (salt0 < 0.0) salt0 = b.salt;
      worst = std::max(worst, std::fabs(b.salt / salt0 - 1.0));
    };
    const int status = test::run_program_with(d + "fl.zrcards", console, [&](FeatureTable& t) {
      t.step_output.push_back(FeatureCall{"salinity of the step", look});
    });
    ASSERT_EQ(status, 0) << console.substr(0, 3000);
    EXPECT_GE(lowest, -row.beyond);
    EXPECT_LE(highest, 30.0 + row.beyond);
    EXPECT_LE(worst, 1e-5);
    EXPECT_LT(least, 1e-6);
  }
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// The bundled example, shortened to a few steps: its grid, boundary-ID file and cards are
// read, the river freshens the west end and the salinity output is written.
// Salinities no water has stop the run where they are read, before the first step, naming the
// value, and the card and line or the file, property and entry: a river series above any brine
// or below 0 (entry 2 of "Salinity"), and a card's constant below 0.
TEST_F(SalRun, SalinitiesNoWaterHasStopWhereTheyAreRead) {
  grid(12, 4, 2.0f, std::vector<float>(12, 30.0f));
  const struct {
    float river;
    std::string extra;
    std::vector<std::string> said;
  } rows[] = {
      {1.0e8f,
       "",
       {"ERROR: Value 1e+08 is out of range", "  Entry 1 of property River/Salinity",
        "  File: " + d + "ch_bid.h5", "  A salinity must lie between 0 and 500 ppt"}},
      {-1.0e6f,
       "",
       {"ERROR: Value -1e+06 is out of range", "  Entry 1 of property River/Salinity",
        "  File: " + d + "ch_bid.h5", "  A salinity must lie between 0 and 500 ppt"}},
      {0.0f,
       "WATER_SALINITY -5 ppt\n",
       {"ERROR: Invalid value -5 ppt for card WATER_SALINITY",
        "  A salinity must lie between 0 and 500 ppt",
        "  Line 11 of " + d + "ch.zrcards: WATER_SALINITY -5 ppt"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.river);
    strings(12, 4, row.river, 30.0f);
    EXPECT_EQ(run(row.extra + river_and_sea("2.0"), 0.1, 36.0), 1) << console;
    std::size_t from = 0;
    for (const auto& line : row.said) {
      const auto at = console.find(line + "\n", from);
      EXPECT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n" << console;
      if (at != std::string::npos) from = at;
    }
    EXPECT_EQ(console.find("ntime="), std::string::npos) << console;
  }
}

// A salinity dataset is held to the salinity's range as a card is: -5 or 600 ppt in a cell of
// the initial condition stops the run naming the dataset's entry, the file and the range.
TEST_F(SalRun, SalinityDatasetsNoWaterHasStop) {
  for (const float bad : {-5.0f, 600.0f}) {
    SCOPED_TRACE(bad);
    std::vector<float> columns(12, 30.0f);
    columns[2] = bad;
    std::filesystem::remove(d + "ch_grid.h5");
    grid(12, 4, 2.0f, columns);
    strings(12, 4, 0.0f, 30.0f);
    EXPECT_EQ(run(river_and_sea("2.0"), 0.1, 36.0), 1) << console;
    for (const std::string& line :
         {fmt::format("ERROR: Value {:g} is out of range", bad),
          std::string("  Entry 3 of dataset Grid/Datasets/Salinity, time step 1"),
          "  File: " + d + "ch_grid.h5",
          std::string("  A salinity must lie between 0 and 500 ppt")})
      EXPECT_NE(console.find(line + "\n"), std::string::npos) << line << "\n" << console;
    EXPECT_EQ(console.find("ntime="), std::string::npos) << console;
  }
}

TEST_F(SalRun, ExampleRuns) {
  const std::filesystem::path src =
      (std::filesystem::path(ZOR_TEST_DATA_DIR) / "../../examples/salinity").lexically_normal();
  for (const auto& e : std::filesystem::directory_iterator(src))
    std::filesystem::copy_file(e.path(), dir.path() / e.path().filename());
  std::string cards = test::read_file(src / "salinity.zrcards");
  const auto at = cards.find("DURATION_RUN 6.0 hrs");
  ASSERT_NE(at, std::string::npos);
  cards.replace(at, 20, "DURATION_RUN 0.5 hrs");
  test::write_file(d + "salinity.zrcards", cards);
  const std::string card = d + "salinity.zrcards";
  const char* argv[] = {"zor", card.c_str()};
  ConsoleCapture con;
  ASSERT_EQ(zor_main(2, argv), 0) << con.output();
  EXPECT_LT(sal_def.sal(1), 29.0f);
  EXPECT_NEAR(sal_def.sal(100), 30.0f, 1e-3);
  std::string error;
  test::last_record(d + "salinity_sol.h5", "Simulation/Salinity", 2, error);
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace zor
