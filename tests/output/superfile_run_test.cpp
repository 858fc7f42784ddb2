// A whole run with super files on: a dam break in a closed basin of 8 x 3 cells of 10 m, the
// flow datasets written at 0, 60 s and 120 s. Every ASCII dataset of the global output is made,
// listed once in the super file, and holds at each output time the values of the PLOV dataset
// of the same time on the wet cells (vectors rotated by the grid angle here, in the test).
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "output/feature.h"
#include "output/initcond_file.h"
#include "output/out_def.h"
#include "output/output_test_util.h"
#include "run/feature.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "util/run_def.h"

namespace zor {
namespace {

// The blocks of an ASCII dataset file: per "TS" line, its time and the values (x, y pairs of a
// vector in turn).
struct AsciiDataset {
  std::string name;
  bool vector = false;
  std::vector<double> times;
  std::vector<std::vector<double>> values;
};

AsciiDataset read_ascii(const std::string& file) {
  AsciiDataset d;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("NAME \"", 0) == 0) d.name = line.substr(6, line.size() - 7);
    if (line == "BEGVEC") d.vector = true;
    if (line.rfind("TS 0 ", 0) == 0) {
      d.times.push_back(std::stod(line.substr(5)));
      d.values.emplace_back();
      continue;
    }
    if (line == "ENDDS" || d.values.empty()) continue;
    std::istringstream w(line);
    double v = 0.0;
    while (w >> v) d.values.back().push_back(v);
  }
  return d;
}

// Compares the values of one ASCII time step (the computational cells in turn, vectors rotated
// by the grid angle into the global frame) with time step k of the PLOV dataset of the same
// values (the full grid in turn, vectors in the grid frame), on every cell that the PLOV
// dataset gives a value (-999: a dry cell of a wet-cells dataset, counted in `nulls`). Returns
// the number of cells compared.
int compare_ascii_step(const std::vector<double>& av, const std::vector<double>& plov,
                       std::size_t k, bool vector, int& nulls) {
  const auto& g = grid_def;
  const double a = g.gridangle * 0.017453292;
  const std::size_t comp = vector ? 2 : 1;
  const std::size_t per = static_cast<std::size_t>(g.ncellsfull) * comp;
  int compared = 0;
  for (int full = 1; full <= g.ncellsfull; ++full) {
    const int c = g.idactive(full);
    if (c < 1) continue;
    const std::size_t fp = k * per + static_cast<std::size_t>(full - 1) * comp;
    if (plov[fp] == kNullValue) {
      ++nulls;
      continue;
    }
    const std::size_t cp = static_cast<std::size_t>(c - 1) * comp;
    if (!vector) {
      EXPECT_NEAR(av[cp], plov[fp], 6e-6 * std::max(1.0, std::fabs(plov[fp])));
    } else {
      const double u = plov[fp], v = plov[fp + 1];
      EXPECT_NEAR(av[cp], u * std::cos(a) - v * std::sin(a), 1e-5);
      EXPECT_NEAR(av[cp + 1], u * std::sin(a) + v * std::cos(a), 1e-5);
    }
    ++compared;
  }
  return compared;
}

class SuperFileRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
    omp_set_num_threads(1);
  }
};

TEST_F(SuperFileRun, EveryAsciiDatasetEqualsItsPlovDatasetOnTheWetCells) {
  const std::string d = dir.path().string() + "/";
  CartGridDescription grid = test::square_cell_grid(8, 3, 10.0, 1.0f);
  ASSERT_EQ(grid_write_cart_file(d + "bay_grid.h5", grid), "");
  LevelDescription dam;
  dam.step = true;
  dam.xstep = 40.0;
  dam.west = 0.5;
  dam.east = -1.0;  // dry bed east of the dam
  ASSERT_EQ(initcond_write_file(d + "bay_init.h5", initcond_levels(8, 3, 10.0, 10.0, dam)), "");
  std::string cards = "ZOR_VERSION 3.8\n";
  for (const auto& l : grid_cart_cards("bay_grid.h5", "Grid")) cards += l + "\n";
  cards +=
      "INITIAL_CONDITION_FILE bay_init.h5\nINITIAL_CONDITION_TIME 0.0\n"
      "WATER_PONDING ON\nMANNINGS_N_CONSTANT 0.025\n"
      "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
      "DURATION_RUN 2.0 min\nHYDRO_TIMESTEP 5.0 sec\n"
      "TIME_LIST_1 1 0.0 0.0333334 0.01666667\n"
      "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nEDDY_OUT_TIMES_LIST 1\n"
      "GLOBAL_SUPER_FILES ON\nPRESSURE_OUTPUT ON\nTOTAL_DEPTH_OUTPUT ON\n"
      "PRESSURE_GRADIENT_OUTPUT ON\nWATER_LEVEL_GRADIENT_OUTPUT ON\n"
      "PRESSURE_CORRECTION_OUTPUT ON\nPRESSURE_RESIDUALS_OUTPUT ON\n"
      "END_PARAMETERS\n";
  const std::string card = d + "bay.zrcards";
  test::write_file(card, cards);
  {
    std::string console;
    ASSERT_EQ(test::run_program(card, console), 0) << console;
    ASSERT_EQ(console.find("ERROR"), std::string::npos) << console;
  }

  struct Row {
    const char* tag;
    const char* file;
    const char* dataset;
    bool vector;
  };
  const Row rows[] = {
      {"eta", "bay_wse.h5", "Water_Elevation", false},
      {"rsp", "bay_wse.h5", "Pres_Norm_Res", false},
      {"p", "bay_wse.h5", "Pressure", false},
      {"h", "bay_wse.h5", "Total_Water_Depth", false},
      {"detax", "bay_wse.h5", "detax", false},
      {"detay", "bay_wse.h5", "detay", false},
      {"dpx", "bay_wse.h5", "dpx", false},
      {"dpy", "bay_wse.h5", "dpy", false},
      {"pp", "bay_wse.h5", "Pressure_Correction", false},
      {"vel", "bay_vel.h5", "Current_Velocity", true},
      {"vis", "bay_visc.h5", "Eddy_Viscosity", false},
  };
  const auto& g = grid_def;
  std::vector<std::string> listed;
  std::ifstream sup(d + "bay_sol.sup");
  for (std::string l; std::getline(sup, l);) listed.push_back(l);
  ASSERT_GE(listed.size(), 2u);
  EXPECT_EQ(listed[0], "SUPER");
  EXPECT_EQ(listed[1], "SCAT2D\t\"" + d + "bay.xy\"");
  EXPECT_EQ(listed.size(), 2u + std::size(rows));

  for (const auto& r : rows) {
    SCOPED_TRACE(r.tag);
    const std::string dat = d + "bay_" + r.tag + ".dat";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "DATA    \"" + dat + "\""), 1);
    const auto ascii = read_ascii(dat);
    EXPECT_EQ(ascii.name, r.dataset);
    EXPECT_EQ(ascii.vector, r.vector);
    const std::string path = std::string("/Simulation/") + r.dataset;
    const auto times = test::h5_numbers(d + r.file, path + "/Times");
    ASSERT_EQ(times.size(), 3u);
    ASSERT_EQ(ascii.times.size(), 3u);
    const auto plov = test::h5_numbers(d + r.file, path + "/Values");
    const std::size_t per = static_cast<std::size_t>(g.ncellsfull) * (r.vector ? 2 : 1);
    ASSERT_EQ(plov.size(), 3 * per);
    int wet_checked = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(ascii.times[k], times[k], 5e-5);
      const auto& av = ascii.values[k];
      ASSERT_EQ(av.size(), static_cast<std::size_t>(g.ncells) * (r.vector ? 2 : 1));
      int nulls = 0;
      wet_checked += compare_ascii_step(av, plov, k, r.vector, nulls);
    }
    EXPECT_GE(wet_checked, 3 * 12);
  }
  // The scatter points: one per computational cell.
  std::ifstream xy(d + "bay.xy");
  std::string l;
  for (int k = 0; k < 6; ++k) std::getline(xy, l);
  EXPECT_EQ(
      l, "IXY " + std::string(6 - std::to_string(g.ncells).size(), ' ') + std::to_string(g.ncells));
}

// The sediment and morphology groups with super files on, on a grid turned by 30 degrees
// clockwise: the sediment fields are set by the test after the set-up (no sediment step runs).
// Each ASCII dataset is written under its switch and holds at each of its times the values of
// its PLOV dataset of that time, on the wet cells (vectors turned to the global frame).
TEST_F(SuperFileRun, SedimentAndMorphologyAsciiDatasetsEqualTheirPlovDatasets) {
  const std::string d = dir.path().string() + "/";
  {
    ConsoleCapture quiet;
    // 6 x 3 cells of 10 m, 1 m deep; water at the datum west of x = 30 m, dry east of it
    ASSERT_EQ(grid_make_initcond_main({"--out", d + "bay_grid.h5", "--ni", "6", "--nj", "3", "--dx",
                                       "10", "--dy", "10", "--depth", "1", "--init-file",
                                       d + "bay_init.h5", "--level-step", "30", "0", "-1"}),
              0)
        << quiet.output();
  }
  std::string cards = "ZOR_VERSION 3.8\n";
  for (const auto& l : grid_cart_cards("bay_grid.h5", "Grid")) cards += l + "\n";
  cards +=
      "GRID_ANGLE 30.0\n"
      "INITIAL_CONDITION_FILE bay_init.h5\nINITIAL_CONDITION_TIME 0.0\n"
      "WATER_PONDING ON\nMANNINGS_N_CONSTANT 0.025\n"
      "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
      "DURATION_RUN 2.0 min\nHYDRO_TIMESTEP 5.0 sec\n"
      "TIME_LIST_1 1 0.0 0.5 0.5\n"
      "SED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n"
      "GLOBAL_SUPER_FILES ON\n"
      "END_PARAMETERS\n";
  const std::string card = d + "bay.zrcards";
  test::write_file(card, cards);
  const auto& g = grid_def;
  auto& s = sed_def;
  auto fill = [&](float shift) {
    const int nt = g.ncellstot;
    for (auto* a : {&s.Ct, &s.Ctstar, &s.qtx, &s.qty, &s.fracsus, &s.zb0})
      if (a->size() != nt) a->resize(nt);
    for (int i = 1; i <= nt; ++i) {
      s.Ct(i) = shift + 0.5f * static_cast<float>(i);
      s.Ctstar(i) = 2.0f * s.Ct(i);
      s.qtx(i) = shift + 0.01f * static_cast<float>(i);
      s.qty(i) = -0.03f * static_cast<float>(i % 4);
      s.zb0(i) = g.zb(i) + shift + 0.05f * static_cast<float>(i % 3);
    }
    sed_bed_change_from_bed();  // the bed change since the start follows
  };
  {
    ConsoleCapture quiet;
    test::set_up_program(card);
    ASSERT_EQ(quiet.output().find("ERROR"), std::string::npos) << quiet.output();
    // The run's sediment: one size class, a formulation without capacity concentration.
    // The output set-up again, as with sediment on from the start: the groups get back the
    // list of their cards, which the set-up without sediment had taken from them.
    s.sedtrans = true;
    s.isedmodel = 3;
    out_def.outgrp(kGrpSed).itlist = out_def.outgrp(kGrpMorph).itlist = 1;
    OUTPUT_INIT();
    // 0 h: every switch on
    fill(0.0f);
    GLOBAL_OUTPUT_WRITE();
    // 0.5 h: concentration, capacity and bed change off; the depth is written all the same
    run_def.timehrs = 0.5;
    run_def.timesec = 1800.0;
    out_def.outconc = out_def.outcapac = out_def.outmorph = false;
    fill(1.0f);
    GLOBAL_OUTPUT_WRITE();
  }
  ASSERT_EQ(g.gridangle, 330.0f);  // kept counter-clockwise

  struct Row {
    const char* tag;
    const char* name;  // of the ASCII dataset
    const char* file;  // PLOV file and dataset of the same values
    const char* dataset;
    bool vector;
    std::vector<double> times;  // of the ASCII dataset
  };
  const Row rows[] = {
      {"Ct", "Concentration", "bay_sed.h5", "Concentration", false, {0.0}},
      {"Qt", "Sediment_Transport", "bay_sed.h5", "Total_Sediment_Transport", true, {0.0}},
      {"dep", "Depth", "bay_morph.h5", "Depth", false, {0.0, 0.5}},
      {"dzb", "Morphology_Change", "bay_morph.h5", "Morphology_Change", false, {0.0}},
  };
  std::vector<std::string> listed;
  std::ifstream sup(d + "bay_sol.sup");
  for (std::string l; std::getline(sup, l);) listed.push_back(l);
  EXPECT_EQ(listed.size(), 2u + std::size(rows));
  // no capacity dataset under this formulation
  EXPECT_EQ(test::h5_numbers(d + "bay_sed.h5", "/Simulation/Capacity/Times").size(), 0u);

  int dry_seen = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.tag);
    const std::string dat = d + "bay_" + r.tag + ".dat";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "DATA    \"" + dat + "\""), 1);
    const auto ascii = read_ascii(dat);
    EXPECT_EQ(ascii.name, r.name);
    EXPECT_EQ(ascii.vector, r.vector);
    ASSERT_EQ(ascii.times.size(), r.times.size());
    const std::string path = std::string("/Simulation/") + r.dataset;
    const auto times = test::h5_numbers(d + r.file, path + "/Times");
    const auto plov = test::h5_numbers(d + r.file, path + "/Values");
    const std::size_t comp = r.vector ? 2 : 1;
    const std::size_t per = static_cast<std::size_t>(g.ncellsfull) * comp;
    ASSERT_EQ(plov.size(), times.size() * per);
    int wet_checked = 0;
    for (std::size_t b = 0; b < r.times.size(); ++b) {
      EXPECT_NEAR(ascii.times[b], r.times[b], 5e-5);
      const auto step = std::find_if(times.begin(), times.end(),
                                     [&](double t) { return std::fabs(t - r.times[b]) < 5e-5; });
      ASSERT_NE(step, times.end());
      const std::size_t k = static_cast<std::size_t>(step - times.begin());
      const auto& av = ascii.values[b];
      ASSERT_EQ(av.size(), static_cast<std::size_t>(g.ncells) * comp);
      wet_checked += compare_ascii_step(av, plov, k, r.vector, dry_seen);
    }
    EXPECT_GE(wet_checked, 6);
  }
  EXPECT_GT(dry_seen, 0);  // the comparison left out dry cells: the grid has some
}

}  // namespace
}  // namespace zor
