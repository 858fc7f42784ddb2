// Wave fields read record by record from datasets of the grid file: a 3 x 2 grid whose grid file
// the test writes with the five wave datasets (height, period, direction, dissipation, force).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "output/out_def.h"
#include "plov/plov_binding.h"
#include "plov/source/plov_private.h"
#include "run/feature.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "support/wave_datasets_file.h"
#include "support/wave_theory.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::TempDir;
using test::WaveRecords;
using test::write_wave_datasets;

// Three records at 0, 1 and 2 h.
WaveRecords three_records() {
  WaveRecords w;
  w.times = {0.0, 1.0, 2.0};
  w.hgt = {0.5f, 1.0f, 1.5f};
  w.per = {6.0f, 8.0f, 10.0f};
  w.dir = {0.0f, 90.0f, 180.0f};
  w.diss = {0.0f, 10.0f, 20.0f};
  w.fx = {1e-4f, 0.0f, -3e-4f};
  w.fy = {0.0f, 2e-4f, 0.0f};
  return w;
}

std::size_t stds_occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class SteerDatasets : public ::testing::Test {
 protected:
  void SetUp() override {
    steer_def = SteerDef{};
    run_def = RunDef{};
    hydro_def = HydroDef{};
    grid_def = GridDef{};
    diag_set_path(dir / "ZOR_DIAG.txt");
    int st = 0;
    PV_INITIALIZE(st);
    open_ids_ = plov::pvpCountOpenIdentifiers();
    // A 3 x 2 grid of active cells with two ghost cells, 2 m deep.
    auto& g = grid_def;
    g.igridtype = 0;
    g.ncellsfull = 6;
    g.ncells = 6;
    g.ncellstot = 8;
    g.ncellspoly = 0;
    g.idactive.resize_bounds(0, 6, 0);
    for (int n = 1; n <= 6; ++n) g.idactive(n) = n;
    g.zb.resize(8, -2.0f);
    g.gridfile = (dir / "bay_grid.h5").string();
    auto& r = run_def;
    r.runmode = 4;
    r.waveflag = true;
    r.flowpath = dir.path().string() + "/";
    r.wavdsethgt = "Waves/Height";
    r.wavdsetper = "Waves/Period";
    r.wavdsetdir = "Waves/Direction";
    r.wavdsetdiss = "Waves/Dissipation";
    r.wavdsetstr = "Waves/Force";
    for (auto* w : {&r.wavfilehgt, &r.wavfileper, &r.wavfiledir, &r.wavfilediss, &r.wavfilestr})
      *w = "bay_grid.h5";
  }
  void TearDown() override {
    diag_set_path({});
    EXPECT_EQ(plov::pvpCountOpenIdentifiers(), open_ids_) << "HDF5 identifiers left open";
    steer_def = SteerDef{};
    run_def = RunDef{};
    grid_def = GridDef{};
  }

  // The start, then the next record at each flow time; what the console showed.
  std::string start_and_step(const std::vector<double>& times) {
    ConsoleCapture con("\n");
    steer_start_datasets();
    for (double t : times) {
      run_def.timesec = t;
      steer_next_dataset_record();
    }
    return con.output();
  }

  // The run stops; the console text.
  std::string stopped(const std::vector<double>& times) {
    ConsoleCapture con("\n");
    EXPECT_THROW(
        {
          steer_start_datasets();
          for (double t : times) {
            run_def.timesec = t;
            steer_next_dataset_record();
          }
        },
        FatalStop);
    return con.output();
  }

  // The set (1 or 2) holds the record's values on every cell, ghosts included.
  static void expect_set(int which, float hgt, float per, float diss, float fx, float fy, float ux,
                         float uy, const std::string& what) {
    const auto& s = steer_def;
    const bool one = which == 1;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      EXPECT_FLOAT_EQ((one ? s.Whgt1 : s.Whgt2)(i), hgt) << what << " cell " << i;
      EXPECT_FLOAT_EQ((one ? s.Wper1 : s.Wper2)(i), per) << what << " cell " << i;
      EXPECT_FLOAT_EQ((one ? s.Wdiss1 : s.Wdiss2)(i), diss) << what << " cell " << i;
      EXPECT_FLOAT_EQ((one ? s.wavestrx1 : s.wavestrx2)(i), fx) << what << " cell " << i;
      EXPECT_FLOAT_EQ((one ? s.wavestry1 : s.wavestry2)(i), fy) << what << " cell " << i;
      EXPECT_NEAR((one ? s.wunitx1 : s.wunitx2)(i), ux, 1e-6) << what << " cell " << i;
      EXPECT_NEAR((one ? s.wunity1 : s.wunity2)(i), uy, 1e-6) << what << " cell " << i;
      EXPECT_EQ((one ? s.Wbrk1 : s.Wbrk2)(i), 0.0f) << what << " cell " << i;
    }
  }

  TempDir dir;
  int64_t open_ids_ = 0;
};

// Records at 0, 1, 2 h in any unit of time: the start holds records 1 and 2 over [0, 3600 s];
// the flow reaching 3600 s reads nothing (the next wave time must be passed); just past it
// record 3 moves in over [3600, 7200 s]; past 7200 s the height has no record 4: one warning,
// the fields hold record 3 and nothing more is read.
TEST_F(SteerDatasets, RecordsFollowTheFlowTimeInEveryTimeUnit) {
  const struct {
    const char* tunits;
    double per_hour;  // record times of 0, 1, 2 h written in the unit
  } cases[] = {{"Hours", 1.0}, {"Seconds", 3600.0}, {"minutes", 60.0}, {"days", 1.0 / 24.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tunits);
    steer_def = SteerDef{};
    std::filesystem::remove(grid_def.gridfile);
    WaveRecords w = three_records();
    w.tunits = c.tunits;
    for (double& t : w.times) t *= c.per_hour;
    write_wave_datasets(grid_def.gridfile, w, 6);
    run_def.timesec = 0.0;

    const std::string start = start_and_step({});
    EXPECT_EQ(start.find("WARNING"), std::string::npos) << start;
    auto& s = steer_def;
    EXPECT_EQ(s.nsteer, 2);
    EXPECT_NEAR(s.tsteer1, 0.0, 1e-9);
    EXPECT_NEAR(s.tsteer2, 3600.0, 1e-6);
    expect_set(1, 0.5f, 6.0f, 0.0f, 1e-4f, 0.0f, 1.0f, 0.0f, "record 1");
    expect_set(2, 1.0f, 8.0f, 10.0f, 0.0f, 2e-4f, 0.0f, 1.0f, "record 2");

    run_def.timesec = 3600.0;
    steer_next_dataset_record();
    EXPECT_EQ(s.nsteer, 2);
    EXPECT_NEAR(s.tsteer2, 3600.0, 1e-6);

    run_def.timesec = 3600.5;
    steer_next_dataset_record();
    EXPECT_EQ(s.nsteer, 3);
    EXPECT_NEAR(s.tsteer1, 3600.0, 1e-6);
    EXPECT_NEAR(s.tsteer2, 7200.0, 1e-6);
    expect_set(1, 1.0f, 8.0f, 10.0f, 0.0f, 2e-4f, 0.0f, 1.0f, "record 2 moved back");
    expect_set(2, 1.5f, 10.0f, 20.0f, -3e-4f, 0.0f, -1.0f, 0.0f, "record 3");

    ConsoleCapture con;
    for (double t : {7200.0, 7201.0, 8000.0, 10800.0}) {
      run_def.timesec = t;
      steer_next_dataset_record();
    }
    const std::string out = con.output();
    EXPECT_EQ(stds_occurrences(out, "WARNING: "), 1u) << out;
    EXPECT_NE(out.find("WARNING: The wave height dataset has no record 4"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Dataset: Waves/Height"), std::string::npos) << out;
    EXPECT_EQ(s.nsteer, 3);
    EXPECT_NEAR(s.tsteer1, 3600.0, 1e-6);
    EXPECT_NEAR(s.tsteer2, 7200.0, 1e-6);
    expect_set(2, 1.5f, 10.0f, 20.0f, -3e-4f, 0.0f, -1.0f, 0.0f, "record 3 held");
  }
}

// The records fill the sets by the list of the fields with sets: every listed field that the
// datasets give takes its part of each record on every active cell (exactly, but
// for the unit vector of the directions 60 and -30 degrees, (1/2, sqrt(3)/2) and
// (sqrt(3)/2, -1/2), to round-off); the field they do not give keeps its start value. No part
// equals a start value (0, or a period of 1 s), so a listed field the reader left out shows.
TEST_F(SteerDatasets, EveryListedFieldTakesItsPartOfEachRecord) {
  WaveRecords w;
  w.times = {0.0, 1.0};
  w.hgt = {0.5f, 1.25f};
  w.per = {6.0f, 8.5f};
  w.dir = {60.0f, -30.0f};
  w.diss = {10.0f, 20.5f};
  w.fx = {0.125f, -0.25f};
  w.fy = {-0.375f, 0.75f};
  write_wave_datasets(grid_def.gridfile, w, 6);
  const double root3 = std::sqrt(3.0);
  const double ux[] = {0.5, root3 / 2.0}, uy[] = {root3 / 2.0, -0.5};
  // The value record r (0, 1) of the wave datasets gives a field, by the dataset the field
  // is filled from.
  auto from_record = [&](const SteerSetField& f, int r) -> double {
    switch (f.dataset) {
      case SteerDataset::height:
        return w.hgt[r];
      case SteerDataset::period:
        return w.per[r];
      case SteerDataset::dissipation:
        return w.diss[r];
      case SteerDataset::force_x:
        return w.fx[r];
      case SteerDataset::force_y:
        return w.fy[r];
      case SteerDataset::direction_x:
        return ux[r];
      case SteerDataset::direction_y:
        return uy[r];
      case SteerDataset::none:
        break;
    }
    return f.initial;
  };
  start_and_step({});
  for (const auto& f : steer_set_fields()) {
    const bool direction =
        f.dataset == SteerDataset::direction_x || f.dataset == SteerDataset::direction_y;
    const double tol = direction ? 1e-6 : 0.0;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      EXPECT_NEAR((*f.prev)(i), from_record(f, 0), tol) << f.prev_name << ", cell " << i;
      EXPECT_NEAR((*f.next)(i), from_record(f, 1), tol) << f.next_name << ", cell " << i;
    }
  }
}

// A dataset whose time zero lies 1.5 days after the run's start (Julian days 2456461.5, the
// run's 17 June 2013 00:00, and 2456463.0, 18 June 12:00): its records at 0, 1 and 2 h are
// at 36, 37 and 38 h of the run. The flow at 36.5 h has records 1 and 2 about it.
TEST_F(SteerDatasets, ReferenceTimeOfTheDatasetsMovesTheirRecords) {
  out_def.reftime = 2456461.5;
  WaveRecords w = three_records();
  w.reftime = 2456463.0;
  write_wave_datasets(grid_def.gridfile, w, 6);
  run_def.timesec = 36.5 * 3600.0;
  start_and_step({});
  const auto& s = steer_def;
  EXPECT_EQ(s.nsteer, 2);
  EXPECT_NEAR(s.tsteer1, 36.0 * 3600.0, 1e-3);
  EXPECT_NEAR(s.tsteer2, 37.0 * 3600.0, 1e-3);
  run_def.timesec = 37.5 * 3600.0;
  steer_next_dataset_record();
  EXPECT_EQ(s.nsteer, 3);
  EXPECT_NEAR(s.tsteer2, 38.0 * 3600.0, 1e-3);
  expect_set(2, 1.5f, 10.0f, 20.0f, -3e-4f, 0.0f, -1.0f, 0.0f, "record 3");
  out_def = OutDef{};
}

// Directions are degrees counter-clockwise from the projection's x axis, towards where the
// waves travel; on a grid turned by gridangle the unit vector is (cos, sin) of the difference.
TEST_F(SteerDatasets, DirectionsTurnIntoTheGridFrame) {
  const double r2 = std::sqrt(0.5);
  const struct {
    float gridangle, dir;
    double ux, uy;
  } cases[] = {
      {0.0f, 0.0f, 1.0, 0.0},
      {0.0f, 90.0f, 0.0, 1.0},
      {0.0f, 225.0f, -r2, -r2},
      {30.0f, 30.0f, 1.0, 0.0},
      {30.0f, 120.0f, 0.0, 1.0},
      {-45.0f, 0.0f, r2, r2},
      {90.0f, 0.0f, 0.0, -1.0},
      {350.0f, 10.0f, std::cos(20.0 * M_PI / 180), std::sin(20.0 * M_PI / 180)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "grid " << c.gridangle << ", waves " << c.dir);
    steer_def = SteerDef{};
    std::filesystem::remove(grid_def.gridfile);
    WaveRecords w = three_records();
    w.dir = {c.dir, c.dir, c.dir};
    write_wave_datasets(grid_def.gridfile, w, 6);
    grid_def.gridangle = c.gridangle;
    start_and_step({});
    expect_set(1, 0.5f, 6.0f, 0.0f, 1e-4f, 0.0f, static_cast<float>(c.ux), static_cast<float>(c.uy),
               "record 1");
    expect_set(2, 1.0f, 8.0f, 10.0f, 0.0f, 2e-4f, static_cast<float>(c.ux),
               static_cast<float>(c.uy), "record 2");
  }
}

// A dataset of one record: both sets hold it, the window runs from the earlier to the later of
// the record's time and the start time, and the end of the records is told once.
TEST_F(SteerDatasets, OneRecordHoldsTheWavesFromTheStart) {
  const struct {
    double record_h, start_s, t1, t2;
  } cases[] = {{0.0, 1800.0, 0.0, 1800.0}, {1.0, 0.0, 0.0, 3600.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "record at " << c.record_h << " h, start " << c.start_s);
    steer_def = SteerDef{};
    std::filesystem::remove(grid_def.gridfile);
    WaveRecords w;
    w.times = {c.record_h};
    w.hgt = {0.8f};
    w.per = {7.0f};
    w.dir = {90.0f};
    w.diss = {4.0f};
    w.fx = {2e-4f};
    w.fy = {-1e-4f};
    write_wave_datasets(grid_def.gridfile, w, 6);
    run_def.timesec = c.start_s;
    const std::string out = start_and_step({c.t2 + 1.0, c.t2 + 600.0});
    EXPECT_EQ(stds_occurrences(out, "WARNING: "), 1u) << out;
    EXPECT_NE(out.find("WARNING: The wave height dataset has no record 2"), std::string::npos)
        << out;
    auto& s = steer_def;
    EXPECT_NEAR(s.tsteer1, c.t1, 1e-6);
    EXPECT_NEAR(s.tsteer2, c.t2, 1e-6);
    for (int set : {1, 2}) expect_set(set, 0.8f, 7.0f, 4.0f, 2e-4f, -1e-4f, 0.0f, 1.0f, "held");
  }
}

// What stops the run, always naming the grid file, the dataset and the record.
TEST_F(SteerDatasets, UnreadableDatasetsStopTheRunNamingFilePathAndRecord) {
  const struct {
    const char* what;
    std::string RunDef::*path;  // path changed (nullptr: none)
    const char* value;
    const char* tunits;
    int nper;                   // records of the period dataset
    std::vector<double> steps;  // flow times after the start
    std::vector<std::string> expected;
  } cases[] = {
      {"wrong path",
       &RunDef::wavdsethgt,
       "Waves/Hight",
       "Hours",
       -1,
       {},
       {"ERROR: Could not open the wave dataset in the grid file", "Dataset: Waves/Hight",
        "Record: 1"}},
      {"wrong force path",
       &RunDef::wavdsetstr,
       "Waves/Missing",
       "Hours",
       -1,
       {},
       {"ERROR: Could not open the wave dataset", "Dataset: Waves/Missing", "Record: 1"}},
      {"no record 1",
       nullptr,
       "",
       "Hours",
       0,
       {},
       {"ERROR: The wave dataset has no record", "Dataset: Waves/Period", "Record: 1"}},
      {"period ends before the height",
       nullptr,
       "",
       "Hours",
       2,
       {1800.0, 3601.0},
       {"ERROR: The wave dataset has fewer records than the wave height dataset",
        "Dataset: Waves/Period", "Record: 3", "The dataset holds 2 records"}},
      {"no unit of time",
       nullptr,
       "",
       "fortnights",
       -1,
       {},
       {"ERROR: The record times of the wave dataset are not in a unit of time",
        "Dataset: Waves/Height", "TimeUnits: \"fortnights\""}},
      {"length is no time",
       nullptr,
       "",
       "m",
       -1,
       {},
       {"not in a unit of time", "TimeUnits: \"m\""}},
      {"times do not increase",
       nullptr,
       "",
       "Hours",
       -1,
       {1800.0, 3601.0},
       {"ERROR: The record times of the wave dataset do not increase", "Dataset: Waves/Height",
        "Record: 3", "Record 2 is at 1 h of the run, record 3 at 1 h"}},
      {"card missing",
       &RunDef::wavdsetdiss,
       "",
       "Hours",
       -1,
       {},
       {"ERROR: Wave fields read from datasets need the card WAVE_DISS_DATASET"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    WaveRecords w = three_records();
    w.tunits = c.tunits;
    w.nper = c.nper;
    if (std::string(c.what) == "times do not increase") w.times[2] = w.times[1];
    write_wave_datasets(grid_def.gridfile, w, 6);
    if (c.path) run_def.*c.path = c.value;
    const std::string out = stopped(c.steps);
    for (const auto& e : c.expected) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
    if (c.path == nullptr || *c.value != '\0') {
      EXPECT_NE(out.find("File: " + grid_def.gridfile), std::string::npos) << out;
    }
    EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find(c.expected[0]), std::string::npos);
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    std::filesystem::remove(grid_def.gridfile);
  }
}

// The datasets are always read from the grid file: a card naming another file is told so at the
// start, once per card; the grid file's own name, bare or with its folder, is not.
TEST_F(SteerDatasets, ACardNamingAnotherFileWarnsThatTheGridFileIsRead) {
  write_wave_datasets(grid_def.gridfile, three_records(), 6);
  run_def.wavfileper = "forecast.h5";
  run_def.wavfilestr = (dir / "bay_grid.h5").string();
  run_def.wavfiledir = "";
  const std::string out = start_and_step({});
  EXPECT_EQ(stds_occurrences(out, "WARNING: "), 1u) << out;
  EXPECT_NE(out.find("WARNING: WAVE_PERIOD_DATASET names the file forecast.h5"), std::string::npos)
      << out;
  EXPECT_NE(
      out.find("The wave dataset Waves/Period is read from the grid file " + grid_def.gridfile),
      std::string::npos)
      << out;
  expect_set(2, 1.0f, 8.0f, 10.0f, 0.0f, 2e-4f, 0.0f, 1.0f, "record 2");
}

// ---- Whole runs: a closed lake 5 m deep, 10 x 6 cells of 10 m, the wave datasets in its grid
// file, records at 0, 1 and 2 h.
class SteerDatasetRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    CartGridDescription grid = test::square_cell_grid(10, 6, 10.0, 5.0f);
    ASSERT_EQ(grid_write_cart_file(d + "lake_grid.h5", grid), "");
  }

  // The lake's card file with the five dataset cards; `hgtpath` the height's dataset path.
  std::string write_cards(double hours, const std::string& hgtpath = "Waves/Height") {
    std::string cards = test::grid_card_lines("lake_grid.h5");
    cards += "STARTING_DATE_TIME 2024-06-01 00:00:00\n" +
             fmt::format("DURATION_RUN {} hrs\n", hours) +
             "HYDRO_TIMESTEP 60 sec\nDURATION_RAMP 0.1 hrs\nMANNINGS_N_CONSTANT 0.025\n"
             "WATER_PONDING ON\n"
             "WAVE_HEIGHT_DATASET lake_grid.h5 \"" +
             hgtpath +
             "\"\n"
             "WAVE_PERIOD_DATASET lake_grid.h5 \"Waves/Period\"\n"
             "WAVE_DIRECTION_DATASET lake_grid.h5 \"Waves/Direction\"\n"
             "WAVE_DISS_DATASET lake_grid.h5 \"Waves/Dissipation\"\n"
             "WAVE_RSTRESS_DATASET lake_grid.h5 \"Waves/Force\"\n"
             "END_PARAMETERS\n";
    test::write_file(d + "lake.zrcards", cards);
    return d + "lake.zrcards";
  }

  // Starts the run of the card file; `check` sees every step after the flow step's steering.
  template <class Check>
  std::string run(const std::string& card, Check check) {
    ConsoleCapture con("\n");
    test::set_up_program(card);
    auto& r = run_def;
    while (r.timeend > r.timesec) {
      FLOW_TIME_ADVANCE();
      FLOW_IMP();
      check(r.timehrs);
      UPDATE();
    }
    return con.output();
  }

  // The acceptance's records: H 0.5, 1, 1 m; T 6, 8, 8 s; 0, 90, 90 deg; forces (1, 0), (0, 2),
  // (0, 2) x 1e-4; dissipation 0, 10, 10.
  static WaveRecords acceptance_records(const std::string& tunits, double per_hour) {
    WaveRecords w;
    w.tunits = tunits;
    w.times = {0.0, 1.0 * per_hour, 2.0 * per_hour};
    w.hgt = {0.5f, 1.0f, 1.0f};
    w.per = {6.0f, 8.0f, 8.0f};
    w.dir = {0.0f, 90.0f, 90.0f};
    w.diss = {0.0f, 10.0f, 10.0f};
    w.fx = {1e-4f, 0.0f, 0.0f};
    w.fy = {0.0f, 2e-4f, 2e-4f};
    return w;
  }

  std::string d;
};

// Half-way between the records of 0 and 1 h the fields are their means on every cell: 0.75 m,
// 7 s, the direction half-way (45 degrees, unit vector (0.7071, 0.7071)), forces (0.5, 1) x 1e-4,
// dissipation 5; the wavelength and orbital velocity are linear wave theory's for 0.75 m, 7 s
// and 5 m of water. At 3 h the fields hold record 3 with one warning. Record times written in
// hours or in seconds give the same run.
TEST_F(SteerDatasetRun, TheLakeFollowsTheRecordsAndHoldsTheLast) {
  const double k = test::dispersion_root(2.0 * M_PI / 7.0, 5.0, 0.0, 9.81);
  const double wlen = 2.0 * M_PI / k;                            // 45.655 m
  const double worb = M_PI * 0.75 / (7.0 * std::sinh(k * 5.0));  // 0.4526 m/s
  const double r2 = std::sqrt(0.5);
  for (const auto& [tunits, per_hour] : {std::pair{"Hours", 1.0}, std::pair{"Seconds", 3600.0}}) {
    SCOPED_TRACE(tunits);
    SetUp();
    write_wave_datasets(d + "lake_grid.h5", acceptance_records(tunits, per_hour), 60);
    int at_half = 0, at_three = 0;
    const std::string out = run(write_cards(3.0), [&](double t) {
      const auto& s = steer_def;
      const int n = grid_def.ncells;
      if (std::abs(t - 0.5) < 1e-9) {
        ++at_half;
        for (int i = 1; i <= n; ++i) {
          EXPECT_NEAR(s.Whgt(i), 0.75, 1e-5) << "cell " << i;
          EXPECT_NEAR(s.Wper(i), 7.0, 1e-5) << "cell " << i;
          EXPECT_NEAR(s.wunitx(i), r2, 1e-5) << "cell " << i;
          EXPECT_NEAR(s.wunity(i), r2, 1e-5) << "cell " << i;
          EXPECT_NEAR(s.Wang(i), M_PI / 4.0, 1e-5) << "cell " << i;
          EXPECT_NEAR(s.wavestrx(i), 0.5e-4, 1e-9) << "cell " << i;
          EXPECT_NEAR(s.wavestry(i), 1.0e-4, 1e-9) << "cell " << i;
          EXPECT_NEAR(s.Wdiss(i), 5.0, 1e-5) << "cell " << i;
          EXPECT_NEAR(s.Wlen(i), wlen, 2e-3 * wlen) << "cell " << i;
          EXPECT_NEAR(s.Worb(i), worb, 2e-3 * worb) << "cell " << i;
        }
      }
      if (std::abs(t - 3.0) < 1e-9) {
        ++at_three;
        EXPECT_EQ(s.nsteer, 3);
        for (int i = 1; i <= n; ++i) {
          EXPECT_NEAR(s.Whgt(i), 1.0, 1e-5) << "cell " << i;
          EXPECT_NEAR(s.Wper(i), 8.0, 1e-5) << "cell " << i;
          EXPECT_NEAR(s.wunitx(i), 0.0, 1e-6) << "cell " << i;
          EXPECT_NEAR(s.wunity(i), 1.0, 1e-6) << "cell " << i;
          EXPECT_NEAR(s.wavestrx(i), 0.0, 1e-9) << "cell " << i;
          EXPECT_NEAR(s.wavestry(i), 2e-4, 1e-9) << "cell " << i;
          EXPECT_NEAR(s.Wdiss(i), 10.0, 1e-5) << "cell " << i;
        }
      }
    });
    EXPECT_EQ(at_half, 1);
    EXPECT_EQ(at_three, 1);
    EXPECT_EQ(stds_occurrences(out, "WARNING: "), 1u) << out;
    EXPECT_NE(out.find("WARNING: The wave height dataset has no record 4"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  }
}

// Waves without forces do not move the water: a lake at rest stays at rest.
TEST_F(SteerDatasetRun, WavesWithoutForcesKeepALakeAtRest) {
  WaveRecords w = acceptance_records("Hours", 1.0);
  w.fx = {0.0f, 0.0f, 0.0f};
  w.fy = {0.0f, 0.0f, 0.0f};
  write_wave_datasets(d + "lake_grid.h5", w, 60);
  double vmax = 0.0;
  int steps = 0;
  run(write_cards(1.0), [&](double) {
    ++steps;
    for (int i = 1; i <= grid_def.ncells; ++i)
      vmax = std::max({vmax, std::abs(double(flow_def.u(i))), std::abs(double(flow_def.v(i)))});
    EXPECT_GT(steer_def.Whgt(1), 0.0f);
  });
  EXPECT_EQ(steps, 60);
  EXPECT_LT(vmax, 1e-6);
}

// A dataset path that is not in the grid file stops the run at its start, naming it.
TEST_F(SteerDatasetRun, AWrongPathStopsTheRunNamingIt) {
  write_wave_datasets(d + "lake_grid.h5", acceptance_records("Hours", 1.0), 60);
  std::string out;
  EXPECT_EQ(test::run_program(write_cards(1.0, "Waves/Wave Height"), out), 1);
  EXPECT_NE(out.find("ERROR: Could not open the wave dataset in the grid file"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Dataset: Waves/Wave Height"), std::string::npos) << out;
  EXPECT_NE(out.find("File: " + d + "lake_grid.h5"), std::string::npos) << out;
}

}  // namespace
}  // namespace zor
