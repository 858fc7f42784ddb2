// Output cards, time lists, the output initialisation (groups, files, reference time, removal
// of an earlier run's files) and the "Global Output" summary.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "coupling/roller_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/out_def.h"
#include "output/output_test_util.h"
#include "salinity/feature.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/list_read.h"
#include "util/run_def.h"
#include "wind/feature.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

std::vector<double> list_times(int n) {
  std::vector<double> v;
  const auto& tl = out_def.timelist(n);
  for (int i = 1; i <= tl.count; ++i) v.push_back(tl.times(i));
  return v;
}

class OutputSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    run_def.flowname = "bay";
    run_def.inpversion = 3.8f;
    hydro_def = HydroDef{};
    sed_def = SedDef{};
    sal_def = SalDef{};
    wind_def = WindDef{};
    roller_def = RollerDef{};
    flow_def = FlowDef{};
    hot_def = HotDef{};
    clear_input_files();
    diag_set_path(dir / "ZOR_DIAG.txt");
    OUTPUT_DEFAULTS();
  }
  void TearDown() override {
    card_file_close();
    clear_input_files();
  }
  // Offers every line's first word to the output cards; returns the words not claimed.
  std::vector<std::string> run_cards(const std::string& text) {
    return test::offer_cards(OUTPUT_CARDS, dir / "bay.zrcards", text);
  }
  std::string file(const std::string& name) { return (dir / name).string(); }
  test::TempDir dir;
};

// ---- time lists ----

TEST_F(OutputSettings, TimeListsMergeTheirRanges) {
  struct Case {
    const char* cards;
    int list;
    std::vector<double> times;
  };
  const Case cases[] = {
      // 6 h is in both ranges and is kept once
      {"TIME_LIST_1 2 0 10 2 5 7 1", 1, {0, 2, 4, 5, 6, 7, 8, 10}},
      // (0.3 - 0) / 0.1 is just below 3 in floating point; the end time is still listed
      {"TIME_LIST_1 1 0 0.3 0.1", 1, {0, 0.1, 0.2, 0.3}},
      // a range of one time: its end is its start, whatever the increment
      {"TIME_LIST_2 1 3 3 0", 2, {3}},
      {"TIME_LIST_3 0", 3, {}},
      // times 0.0005 h apart: the smaller is kept
      {"TIME_LIST_1 2 1 1 0 1.0005 1.0005 0", 1, {1.0}},
      // -1 h lies within 0.001 h of the merge's starting value and is dropped
      {"TIME_LIST_1 1 -1 1 1", 1, {0, 1}},
      // the ranges continue on the next line
      {"TIME_LIST_2 2 0 1 1\n  5 6 1", 2, {0, 1, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    OUTPUT_DEFAULTS();
    EXPECT_TRUE(run_cards(c.cards).empty());
    const auto got = list_times(c.list);
    ASSERT_EQ(got.size(), c.times.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.times[i], 1e-12);
  }
}

// Times within 0.001 h of the last time kept are merged into it, every pair alike however the
// decimal times round in the machine, with one warning naming the card and the count.
TEST_F(OutputSettings, TimesWithin0001HourAreMergedAlikeWithOneWarning) {
  const auto every = [](double start, double step, int n) {
    std::vector<double> v;
    for (int k = 0; k < n; ++k) v.push_back(start + k * step);
    return v;
  };
  struct Case {
    const char* cards;
    std::vector<double> times;
    int merged;  // 0: no warning
  };
  const Case cases[] = {
      // 101 times 0.001 h apart: each odd one lies exactly 0.001 h after the even one kept
      // before it, each even one 0.002 h after it: 0, 0.002, ..., 0.1 (51 kept, 50 merged)
      {"TIME_LIST_1 1 0 0.1 0.001", every(0.0, 0.002, 51), 50},
      // the same far from zero, where the sums round differently: 1000, 1000.002, ...,
      // 1000.01 (6 kept of 11)
      {"TIME_LIST_1 1 1000 1000.01 0.001", every(1000.0, 0.002, 6), 5},
      // 0.0007 h apart, 15 times up to 0.0098 h: every second one is 0.0014 h after the last
      // kept, the others 0.0007 h (8 kept, 7 merged)
      {"TIME_LIST_1 1 0 0.01 0.0007", every(0.0, 0.0014, 8), 7},
      // a second range 0.0009 h after the first: 0.0009 and 0.5009 go into 0 and 0.5
      {"TIME_LIST_1 2 0 1 0.5 0.0009 1 0.5", {0.0, 0.5, 1.0}, 2},
      // 0.0011 h apart: nothing merged, 10 times up to 0.0099 h
      {"TIME_LIST_1 1 0 0.01 0.0011", every(0.0, 0.0011, 10), 0},
      // overlapping ranges give 6 h twice: one time, no merge to report
      {"TIME_LIST_1 2 0 10 2 5 7 1", {0, 2, 4, 5, 6, 7, 8, 10}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    OUTPUT_DEFAULTS();
    ConsoleCapture con;
    EXPECT_TRUE(run_cards(c.cards).empty());
    const auto got = list_times(1);
    ASSERT_EQ(got.size(), c.times.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.times[i], 1e-9) << i;
    const std::string out = con.output();
    std::size_t warnings = 0;
    for (auto at = out.find("WARNING: "); at != std::string::npos;
         at = out.find("WARNING: ", at + 1))
      ++warnings;
    if (c.merged == 0) {
      EXPECT_EQ(warnings, 0u) << out;
      continue;
    }
    EXPECT_EQ(warnings, 1u) << out;
    EXPECT_NE(
        out.find("WARNING: " + std::to_string(c.merged) + " output times of card TIME_LIST_1"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("line 1 of"), std::string::npos) << out;
  }
}

TEST_F(OutputSettings, TimeSeriesTakesItsTimesFromFollowingLinesAndTheLoopGoesOn) {
  EXPECT_TRUE(run_cards("TIME_SERIES_4 3 1.0 2.0\n3.0\nSIMULATION_LABEL Bay_Run\n").empty());
  EXPECT_EQ(list_times(4), (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(out_def.simlabel, "Bay_Run");
}

TEST_F(OutputSettings, LaterListCardReplacesTheList) {
  run_cards("TIME_LIST_1 1 0 4 1\nTIME_SERIES_1 2 7 9\n");
  EXPECT_EQ(list_times(1), (std::vector<double>{7, 9}));
}

TEST_F(OutputSettings, BadListCardsStopNamingTheCard) {
  struct Case {
    const char* cards;
    const char* says;
  };
  const Case cases[] = {
      {"WSE_OUT_TIMES_LIST 7", "WSE_OUT_TIMES_LIST"},
      {"VEL_OUT_TIMES_LIST -1", "VEL_OUT_TIMES_LIST"},
      {"TIME_LIST_1 1 0 8760 1e-6", "TIME_LIST_1"},
      {"TIME_LIST_2 1 0 x 1", "x"},
      // ranges that give their start alone, or nothing, and a card without its count
      {"TIME_LIST_2 1 3 9 0", "Range 1 of card TIME_LIST_2 from 3 h to 9 h has the increment 0 h"},
      {"TIME_LIST_4 2 0 1 1 5 2 1",
       "Range 2 of card TIME_LIST_4 ends at 2 h, before its start at 5 h"},
      {"TIME_LIST_1 0.0 24.0 1.0", "Numbers after the last range of card TIME_LIST_1: 24.0 1.0"},
      {"TIME_SERIES_3 3 1.0 2.0\n", "TIME_SERIES_3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    ConsoleCapture con;
    EXPECT_THROW(run_cards(c.cards), FatalStop);
    EXPECT_NE(con.output().find("ERROR: "), std::string::npos);
    EXPECT_NE(con.output().find(c.says), std::string::npos);
  }
}

TEST_F(OutputSettings, GroupListNumbersZeroToFourAreTaken) {
  run_cards(
      "WSE_OUT_TIMES_LIST 4\nEDDY_VISCOSITY_OUT_TIMES_LIST 0\nWAVES_OUT_TIMES_LIST 2\n"
      "BED_SHEAR_STRESS_OUT_TIMES_LIST 3\n");
  EXPECT_EQ(out_def.outgrp(kGrpWse).itlist, 4);
  EXPECT_EQ(out_def.outgrp(kGrpVisc).itlist, 0);
  EXPECT_EQ(out_def.outgrp(kGrpWave).itlist, 2);
  EXPECT_EQ(out_def.outgrp(kGrpBedShear).itlist, 3);
}

// ---- files ----

TEST_F(OutputSettings, FileDefaultsFollowTheInputVersion) {
  const std::string p = run_def.flowpath + "bay";
  EXPECT_EQ(out_def.outgrp(kGrpWse).file, p + "_wse.h5");
  EXPECT_EQ(out_def.outgrp(kGrpWave).file, p + "_wave.h5");
  EXPECT_EQ(out_def.outgrp(kGrpWaveDet).file, p + "_wave.h5");
  EXPECT_EQ(out_def.outgrp(kGrpBedShear).file, p + "_bedshear.h5");
  EXPECT_EQ(out_def.solfile, p + "_sol.h5");
  EXPECT_EQ(out_def.diagh5file, p + "_diag.h5");
  EXPECT_EQ(out_def.tecfilehis, p + "_tecplot.his");
  for (float version : {0.0f, 3.7f}) {
    run_def.inpversion = version;
    OUTPUT_DEFAULTS();
    for (int g = 1; g <= kNumOutGroups; ++g) EXPECT_EQ(out_def.outgrp(g).file, p + "_sol.h5");
    // a file card wins over that default
    run_cards("VEL_OUT_FILE v.h5\n");
    EXPECT_EQ(out_def.outgrp(kGrpVel).file, "v.h5");
  }
}

TEST_F(OutputSettings, WaterLevelFileCardAlsoSetsTheEddyViscosityFile) {
  run_cards("EDDY_OUT_FILE a.h5\nWSE_OUT_FILE b.h5\n");
  EXPECT_EQ(out_def.outgrp(kGrpWse).file, "b.h5");
  EXPECT_EQ(out_def.outgrp(kGrpVisc).file, "b.h5");
  OUTPUT_DEFAULTS();
  run_cards("GLOBAL_WATER_LEVEL_OUTPUT b.h5\nVISC_SOL_FILE a.h5\n");
  EXPECT_EQ(out_def.outgrp(kGrpVisc).file, "a.h5");
}

TEST_F(OutputSettings, LongNamesAreKeptWhole) {
  const std::string label(150, 'L');
  const std::string name = "out/" + std::string(230, 'f') + ".h5";
  run_cards("SIMULATION_LABEL " + label + "\nWSE_OUT_FILE " + name + "\n");
  EXPECT_EQ(out_def.simlabel, label);
  EXPECT_EQ(out_def.outgrp(kGrpWse).file, name);
}

// ---- switches and other cards ----

TEST_F(OutputSettings, SwitchCardsAndTheirAliases) {
  struct Case {
    const char* card;
    bool OutDef::*sw;
  };
  const Case cases[] = {
      {"TOTAL_DEPTH_OUTPUT", &OutDef::outdepth},
      {"OUTPUT_WATER_DEPTH", &OutDef::outdepth},
      {"OUTPUT_CELL_AREA", &OutDef::outcellarea},
      {"CELL_TO_CELL_OUTPUT", &OutDef::outcell2cell},
      {"OUTPUT_CELL_TO_NODE", &OutDef::outcell2node},
      {"NODE_TO_CELL_OUTPUT", &OutDef::outnode2cell},
      {"GEO_CELLS_OUTPUT", &OutDef::outgeo},
      {"GLOBAL_SUPER_ASCII", &OutDef::superfiles},
      {"GLOBAL_TECPLOT_FILES", &OutDef::tecfiles},
      {"WAVE_OUTPUT_DETAILS", &OutDef::outwavedetails},
      {"TOTAL_FLUX_VEL_MAG_OUTPUT", &OutDef::outtotvelmag},
      {"OUTPUT_PRESSURE_CORRECTION_GRADIENT", &OutDef::outprescorgrad},
      {"WAVE_FLUX_VEL_MAG_OUTPUT", &OutDef::outwavevelmag},
      {"OUTPUT_ATM_PRES", &OutDef::outatmpres},
      {"STREAMWISE_CURVATURE_OUTPUT", &OutDef::outstreamcurv},
      {"CELL_FROM_CELL_OUTPUT", &OutDef::outcellfromcell},
      {"WRITE_ASCII_INPUT_FILES", &OutDef::asciiinput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    OUTPUT_DEFAULTS();
    EXPECT_TRUE(run_cards(std::string(c.card) + " ON\n").empty());
    EXPECT_TRUE(out_def.*c.sw);
    run_cards(std::string(c.card) + " OFF\n");
    EXPECT_FALSE(out_def.*c.sw);
  }
  // defaults on
  OUTPUT_DEFAULTS();
  EXPECT_TRUE(out_def.outvelmag && out_def.outconc && out_def.outcapac && out_def.outmorph);
  run_cards("VELOCITY_MAGNITUDE_OUTPUT OFF\n");
  EXPECT_FALSE(out_def.outvelmag);
}

TEST_F(OutputSettings, PlovCompressionTakesOnAndOffInCapitalsOnly) {
  run_cards("PLOV_COMPRESSION ON\n");
  EXPECT_EQ(out_def.plovcomp, 1);
  run_cards("PLOV_COMPRESSION on\n");
  EXPECT_EQ(out_def.plovcomp, 1);
  run_cards("PLOV_COMPRESSION OFF\n");
  EXPECT_EQ(out_def.plovcomp, 0);
}

TEST_F(OutputSettings, SavePointJoinsEveryGroupItNames) {
  run_cards(
      "HYDRO_OUTPUT_INTERVAL 30 min\n"
      "SAVE_POINT 'Pier 1' 1204 512.5 830.0 HYDRO SED\n"
      "SAVE_POINT Buoy 7 1.0 2.0 hydro\n");
  EXPECT_TRUE(out_def.savepts);
  for (int g : {1, 2}) {
    const auto& s = out_def.saveptgrp(g);
    ASSERT_EQ(s.npts, 1) << g;
    EXPECT_EQ(s.ptnames(1), "\"Pier 1\"");
    EXPECT_EQ(s.ids(1), 1204);
    EXPECT_FLOAT_EQ(s.x(1), 512.5f);
    EXPECT_FLOAT_EQ(s.y(1), 830.0f);
  }
  EXPECT_EQ(out_def.saveptgrp(3).npts, 0);
  const auto& h = out_def.saveptgrp(1);
  EXPECT_FLOAT_EQ(h.interval, 0.5f);
  ASSERT_EQ(h.nvar, 3);
  EXPECT_EQ(h.varnames(2), "uv");
  EXPECT_EQ(h.varunits(3), "m^2/sec");
  EXPECT_EQ(h.vartypes(3), 2);
  // an interval card after the points keeps them
  run_cards("SEDIMENT_OUTPUT_INTERVAL 2\n");
  EXPECT_EQ(out_def.saveptgrp(2).npts, 1);
  EXPECT_FLOAT_EQ(out_def.saveptgrp(2).interval, 2.0f);
}

TEST_F(OutputSettings, ObservationBlockFillsItsGroup) {
  EXPECT_TRUE(run_cards("FLOW_RATE_INCREMENT 900\n"
                        "FLOW_OBS_CELLS_BEGIN\n12\n57\nFLOW_OBS_CELLS_END\n"
                        "TIME_SERIES_INCREMENT 60\n")
                  .empty());
  const auto& o = out_def.obsgrp(2);
  EXPECT_TRUE(o.on);
  EXPECT_TRUE(out_def.tseries);
  EXPECT_EQ(o.label, "Flow_Rate");
  ASSERT_EQ(o.nvar, 2);
  EXPECT_EQ(o.varnames(1), "Qx");
  EXPECT_EQ(o.varnames(2), "Qy");
  ASSERT_EQ(o.ncells, 2);
  EXPECT_EQ(o.cells(1), 12);
  EXPECT_EQ(o.cells(2), 57);
  EXPECT_FLOAT_EQ(o.increment, 900.0f);
  EXPECT_FLOAT_EQ(out_def.obsgrp(1).increment, 60.0f);
  EXPECT_FALSE(out_def.obsgrp(1).on);
}

TEST_F(OutputSettings, IgnoredCardsAreClaimedAndOthersLeft) {
  const auto left = run_cards(
      "U_TIME_SERIES_OUTPUT ON\nQY_TRANS_RATE_OUTPUT\nBED_OBS_CELLS_END\n"
      "MANNINGS_N 0.02\nwse_out_file a.h5\n");
  EXPECT_EQ(left, (std::vector<std::string>{"MANNINGS_N", "wse_out_file"}));
}

// ---- initialisation ----

class OutputInit : public OutputSettings {
 protected:
  void SetUp() override {
    OutputSettings::SetUp();
    run_cards("TIME_LIST_1 1 0 4 1\nTIME_LIST_2 1 0 10 5\n");
    for (int g = 1; g <= kNumOutGroups; ++g) out_def.outgrp(g).itlist = 1;
  }
  std::vector<int> groups_on() {
    std::vector<int> on;
    for (int g = 1; g <= kNumOutGroups; ++g)
      if (out_def.outgrp(g).on) on.push_back(g);
    return on;
  }
  void init() {
    ConsoleCapture con;
    OUTPUT_INIT();
    console = con.output();
  }
  std::string console;
};

TEST_F(OutputInit, GroupsFollowWhatTheRunComputes) {
  struct Case {
    const char* what;
    std::function<void()> set;
    std::vector<int> on;
  };
  const Case cases[] = {
      // the bed shear stress comes with the flow, whatever else the run computes
      {"flow only", [] {}, {1, 2, 3, 13}},
      {"sediment, one size", [] { sed_def.sedtrans = true; }, {1, 2, 3, 4, 5, 9, 13}},
      {"sediment, several sizes",
       [] {
         sed_def.sedtrans = true;
         sed_def.singlesize = false;
       },
       {1, 2, 3, 4, 5, 9, 10, 11, 13}},
      {"salinity", [] { sal_def.saltrans = true; }, {1, 2, 3, 6, 9, 13}},
      {"waves", [] { run_def.waveflag = true; }, {1, 2, 3, 7, 12, 13}},
      {"wind curve", [] { wind_def.wndcurvon = true; }, {1, 2, 3, 8, 13}},
      {"met stations", [] { wind_def.metstaon = true; }, {1, 2, 3, 8, 13}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.set();
    init();
    EXPECT_EQ(groups_on(), c.on);
  }
}

TEST_F(OutputInit, GroupsBorrowTimesAndFilesOfOthers) {
  // bed composition follows morphology
  sed_def.sedtrans = true;
  sed_def.singlesize = false;
  out_def.outgrp(kGrpBedComp).itlist = 0;
  out_def.outgrp(kGrpMorph).itlist = 2;
  // sediment and salinity follow transport
  sal_def.saltrans = true;
  out_def.outgrp(kGrpSed).itlist = 0;
  out_def.outgrp(kGrpSalt).itlist = 0;
  out_def.outgrp(kGrpTrans).itlist = 2;
  // wave details follow waves
  run_def.waveflag = true;
  out_def.outwavedetails = true;
  out_def.outgrp(kGrpWaveDet).itlist = 0;
  out_def.outgrp(kGrpWave).file = "w.h5";
  init();
  const auto& od = out_def;
  EXPECT_TRUE(od.outgrp(kGrpBedComp).on);
  EXPECT_EQ(od.outgrp(kGrpBedComp).file, od.outgrp(kGrpMorph).file);
  EXPECT_EQ(od.outgrp(kGrpBedComp).ntimes, 3);  // 0, 5, 10
  EXPECT_TRUE(od.outgrp(kGrpSed).on);
  EXPECT_EQ(od.outgrp(kGrpSed).file, run_def.flowpath + "bay_trans.h5");
  EXPECT_TRUE(od.outgrp(kGrpSalt).on);
  EXPECT_EQ(od.outgrp(kGrpSalt).file, run_def.flowpath + "bay_trans.h5");
  EXPECT_TRUE(od.outgrp(kGrpWaveDet).on);
  EXPECT_EQ(od.outgrp(kGrpWaveDet).file, run_def.flowpath + "w.h5");
  EXPECT_EQ(od.outgrp(kGrpWaveDet).ntimes, 5);
  // the wave-detail switches come on, but the roller ones need the roller
  EXPECT_TRUE(od.outwavediss && od.outwavebrk && od.outwaverad && od.outwaveorb && od.outwavelen);
  EXPECT_FALSE(od.outrollenergy || od.outrollstress);
}

TEST_F(OutputInit, SwitchesOfProcessesNotRunAreCleared) {
  auto& od = out_def;
  od.outwavediss = od.outwavevel = od.outtotvel = od.outtotvelmag = true;
  od.outwindstress = od.outatmpres = true;
  od.outpreddepth = od.outpredvel = true;
  init();
  EXPECT_FALSE(od.outwavediss || od.outwavevel || od.outtotvel || od.outtotvelmag);
  EXPECT_FALSE(od.outwindstress || od.outatmpres);
  EXPECT_FALSE(od.outpreddepth || od.outpredvel);
  EXPECT_NE(console.find("WARNING: Predicted"), std::string::npos);
  // with waves, the mass flux and a pressure curve the switches stay
  SetUp();
  run_def.waveflag = true;
  hydro_def.wavemassflux = true;
  wind_def.prescurvon = true;
  od.outwavevel = od.outtotvel = od.outtotvelmag = od.outatmpres = true;
  init();
  EXPECT_TRUE(od.outwavevel && od.outtotvel && od.outtotvelmag && od.outatmpres);
  // the predictor card on and the predicted arrays allocated (they always are) still switch
  // the predicted outputs off: no time step fills them
  SetUp();
  run_def.predcor = true;
  flow_def.hpred.resize(4);
  flow_def.upred.resize(4);
  flow_def.vpred.resize(4);
  od.outpredvel = true;
  init();
  EXPECT_FALSE(od.outpredvel);
  EXPECT_NE(console.find("WARNING: Predicted"), std::string::npos);
}

TEST_F(OutputInit, TimesAlreadyPassedAndEmptyListsAndFileDirectories) {
  run_def.timehrs = 2.5;                // list 1 holds 0, 1, 2, 3, 4
  out_def.outgrp(kGrpVisc).itlist = 3;  // empty list
  out_def.outgrp(kGrpWse).file = "level.h5";
  out_def.outgrp(kGrpVel).file = "/elsewhere/vel.h5";
  init();
  const auto& w = out_def.outgrp(kGrpWse);
  EXPECT_EQ(w.ntimes, 5);
  EXPECT_EQ(w.inext, 4);
  EXPECT_FALSE(out_def.outgrp(kGrpVisc).on);
  EXPECT_EQ(w.file, run_def.flowpath + "level.h5");
  EXPECT_EQ(out_def.outgrp(kGrpVel).file, "/elsewhere/vel.h5");
  // every time passed: the group writes nothing more
  SetUp();
  run_def.timehrs = 9.0;
  init();
  EXPECT_EQ(out_def.outgrp(kGrpWse).inext, 6);
}

// Every group's time-list card, whichever reader takes it (the salinity and wind groups' cards
// are salinity and wind cards), stops on a list that no card fills, naming the card, the list
// and the card's line; and refuses a list number above 4 at its line.
TEST_F(OutputInit, EveryGroupsListCardNamesAListTheCardsFill) {
  const struct {
    const char* card;
    test::CardReaderFn reader;
    std::function<void()> set;  // the process whose output the group is
  } cases[] = {
      {"WSE_OUT_TIMES_LIST", OUTPUT_CARDS, [] {}},
      {"SED_OUT_TIMES_LIST", OUTPUT_CARDS, [] { sed_def.sedtrans = true; }},
      {"TRANS_OUT_TIMES_LIST", OUTPUT_CARDS, [] { sal_def.saltrans = true; }},
      {"SALT_OUT_TIMES_LIST", SAL_CARDS, [] { sal_def.saltrans = true; }},
      {"WIND_OUT_TIMES_LIST", WIND_CARDS, [] { wind_def.wndcurvon = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    SetUp();
    c.set();
    const std::string cards = file("bay.zrcards");
    EXPECT_TRUE(test::offer_cards(c.reader, cards, std::string(c.card) + " 3\n").empty());
    ConsoleCapture con;
    EXPECT_THROW(OUTPUT_INIT(), FatalStop);
    EXPECT_NE(con.output().find("ERROR: Card " + std::string(c.card) +
                                " asks for time list 3, which no card fills\n"),
              std::string::npos)
        << con.output();
    EXPECT_NE(con.output().find("  Line 1 of " + cards + ": " + c.card + " 3\n"), std::string::npos)
        << con.output();

    SetUp();
    con.clear();
    EXPECT_THROW(test::offer_cards(c.reader, cards, std::string("! list\n") + c.card + " 5\n"),
                 FatalStop);
    EXPECT_NE(
        con.output().find("ERROR: Invalid time list number 5 for card " + std::string(c.card) +
                          "\n  The number must be 0 (no output) or 1 to 4\n  Line 2 of " + cards +
                          ": " + c.card + " 5\n"),
        std::string::npos)
        << con.output();
  }
}

// A list whose times all miss the run (list 1: 0 to 4 h; list 2: 0, 5 and 10 h) warns, naming
// its card and the cards of the groups that follow it; a time at the start or inside the run
// keeps it quiet.
TEST_F(OutputInit, ListsGivingNoTimeInsideTheRunWarn) {
  const struct {
    double start, end;  // h
    std::vector<std::string> warned;
  } cases[] = {
      {5.5,
       6.0,
       {"WARNING: The output times of card TIME_LIST_1 (0 h to 4 h) give no time inside the run, "
        "from 5.5 h to 6 h\n"
        "  The outputs that follow the list write nothing in this run: WSE_OUT_TIMES_LIST, "
        "EDDY_OUT_TIMES_LIST\n"
        "  Line 1 of " +
            file("bay.zrcards") + ": TIME_LIST_1 1 0 4 1\n",
        "WARNING: The output times of card TIME_LIST_2 (0 h to 10 h) give no time inside the run, "
        "from 5.5 h to 6 h\n"
        "  The outputs that follow the list write nothing in this run: VEL_OUT_TIMES_LIST\n"}},
      {4.0, 4.5, {"WARNING: The output times of card TIME_LIST_2"}},
      {3.0, 6.0, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    for (int g = 1; g <= kNumOutGroups; ++g) out_def.outgrp(g).itlist = 0;
    run_cards("WSE_OUT_TIMES_LIST 1\nEDDY_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 2\n");
    run_def.timehrs = c.start;
    run_def.timeend = c.end * 3600.0;
    run_def.dtime0 = 60.0;
    init();
    ConsoleCapture con;
    output_lists_in_run_check();
    for (const auto& w : c.warned) {
      EXPECT_NE(con.output().find(w), std::string::npos) << c.start << "\n" << con.output();
      EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find(w), std::string::npos);
    }
    if (c.warned.empty()) {
      EXPECT_EQ(con.output().find("WARNING"), std::string::npos);
    }
    if (c.warned.size() == 1) {
      EXPECT_EQ(con.output().find("TIME_LIST_1"), std::string::npos) << con.output();
    }
  }
}

TEST_F(OutputInit, ReferenceTimeIsTheJulianDayOfTheStart) {
  run_def.iyrstart = 2013;
  run_def.imostart = 6;
  run_def.idaystart = 17;
  init();
  EXPECT_DOUBLE_EQ(out_def.reftime, 2456460.5);
  // 1 Jan 2000 12:00 is Julian day 2451545.0 (the J2000 epoch)
  SetUp();
  run_def.iyrstart = 2000;
  run_def.imostart = 1;
  run_def.idaystart = 1;
  run_def.ihrstart = 12;
  init();
  EXPECT_DOUBLE_EQ(out_def.reftime, 2451545.0);
  // no start date: the day-number origin, with a warning
  SetUp();
  init();
  EXPECT_DOUBLE_EQ(out_def.reftime, 2415018.5);
  EXPECT_NE(console.find("WARNING: No start date"), std::string::npos);
}

TEST_F(OutputInit, ColdStartRemovesOnlyOldPlovOutputs) {
  test::make_grid_3x3();
  Array1<float> a(8, 1.0f);
  PLOV_DSET_SCAL_WRITE(file("bay_wse.h5"), "Simulation/", "Water_Elevation", a, "m", 0.0, 1);
  PLOV_DSET_SCAL_WRITE(file("bay_diag.h5"), "Simulation/", "x", a, "m", 0.0, 1);
  ASSERT_TRUE(std::filesystem::exists(file("bay_wse.h5")));
  // a hot start keeps the outputs, but not the debug datasets
  hot_def.coldstart = false;
  init();
  EXPECT_TRUE(std::filesystem::exists(file("bay_wse.h5")));
  EXPECT_FALSE(std::filesystem::exists(file("bay_diag.h5")));
  SetUp();
  init();
  EXPECT_FALSE(std::filesystem::exists(file("bay_wse.h5")));
}

TEST_F(OutputInit, ColdStartLeavesInputsAndOtherFilesAndStops) {
  test::make_grid_3x3();
  Array1<float> a(8, 1.0f);
  const std::string grid = file("grid.h5");
  PLOV_DSET_SCAL_WRITE(grid, "Grid/", "Depth", a, "m", 0.0, 1);
  test::write_file(dir / "notes.txt", "field notes\n");
  test::write_file(dir / "bay.zrcards", "WSE_OUT_FILE notes.txt\n");
  const std::string grid_bytes = test::read_file(grid);
  struct Case {
    std::string target;
    const char* says;
  };
  const Case cases[] = {{grid, "input file"},
                        {file("notes.txt"), "not a PLOV file"},
                        {file("bay.zrcards"), "input file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    SetUp();
    register_input_file(grid);
    register_input_file(dir / "bay.zrcards");
    out_def.outgrp(kGrpWse).file = c.target;
    const std::string before = test::read_file(c.target);
    ConsoleCapture con;
    EXPECT_THROW(OUTPUT_INIT(), FatalStop);
    EXPECT_NE(con.output().find("ERROR: Could not access output file " + c.target),
              std::string::npos);
    EXPECT_NE(con.output().find(c.says), std::string::npos);
    EXPECT_NE(con.output().find("WSE_OUT_FILE"), std::string::npos);
    EXPECT_EQ(test::read_file(c.target), before);
  }
  EXPECT_EQ(test::read_file(grid), grid_bytes);
}

// ---- summary ----

TEST_F(OutputInit, SummaryListsTheActiveFiles) {
  run_cards(
      "SIMULATION_LABEL Bay\nELEV_OBS_CELLS_BEGIN\n5\nELEV_OBS_CELLS_END\n"
      "TIME_SERIES_INCREMENT 900\n");
  for (int g = kGrpVisc; g <= kNumOutGroups; ++g) out_def.outgrp(g).itlist = 0;
  init();
  ConsoleCapture con;
  OUTPUT_PRINT();
  const std::string expect = std::string("\nGlobal Output\n") +
                             "  Simulation Label:             Bay\n"
                             "  Water Level File:             bay_wse.h5\n"
                             "  Current Velocity File:        bay_vel.h5\n"
                             "Observation Cells\n"
                             "  Time series increment:       900.00 sec\n";
  EXPECT_EQ(con.output(), expect);
  EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find(expect.substr(1)), std::string::npos);
}

}  // namespace
}  // namespace zor
