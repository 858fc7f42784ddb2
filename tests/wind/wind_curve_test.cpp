// The spatially uniform wind curve and the atmospheric pressure curve: reading, the turn into
// grid components, the evaluation in time, and the raise of the boundary water levels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "flow/hydro_def.h"
#include "forcing/bnd_file_fixtures.h"
#include "grid/grid_def.h"
#include "support/test_support.h"
#include "util/date_lib.h"
#include "util/run_def.h"
#include "wind/feature.h"
#include "wind/log_law_drag.h"

namespace zor {
namespace {

using test::log_law_drag;

class WindCurve : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    run_def.jdaystart = DATE_TIME_TO_JULIAN(2005, 6, 1, 0, 0, 0);
    run_def.jhrsstart = 24.0 * run_def.jdaystart;
    run_def.durationhrs = 48.0;
    run_def.ramp = 1.0f;
    grid_def = GridDef{};
    hydro_def = HydroDef{};
    hydro_def.rhow = 1025.0f;
    bnd_def = BndDef{};
    WIND_DEFAULTS();
    wind_def.wndcurvon = true;
  }
  void TearDown() override { bnd_def = BndDef{}; }

  // A series file of speed and direction (10 m/s from north, east, south, an hour apart).
  void write_tsd(const std::string& name, const std::string& when = "06/01/2005 00:00:00") {
    test::write_file(dir / name, "TIME_SERIES\n\"Wind\" \"speed direction\" 3 3 \"" + when +
                                     "\"\n0 10 0\n3600 10 90\n7200 10 180\n");
  }
  void read(const std::string& file) {
    wind_def.wndfile = file;
    ConsoleCapture con;
    WIND_CURVE_READ();
  }
  void eval_at(double t, float ramp = 1.0f) {
    run_def.timehrs = t;
    run_def.ramp = ramp;
    WIND_CURVE_EVAL();
  }
  test::TempDir dir;
};

TEST_F(WindCurve, DirectionIsWhereTheWindComesFrom) {
  write_tsd("wind.tsd");
  read("wind.tsd");
  const auto& w = wind_def;
  ASSERT_EQ(w.nwndcurv, 3);
  struct Rec {
    double t;
    float u, v;
  };
  // From the north the wind blows towards -y, from the east towards -x.
  for (const Rec r : {Rec{0.0, 0.0f, -10.0f}, Rec{1.0, -10.0f, 0.0f}, Rec{2.0, 0.0f, 10.0f}}) {
    SCOPED_TRACE(r.t);
    const int m = static_cast<int>(r.t) + 1;
    EXPECT_NEAR(w.wndcurvtime(m), r.t, 1e-9);
    EXPECT_NEAR(w.wndcurvu(m), r.u, 1e-5);
    EXPECT_NEAR(w.wndcurvv(m), r.v, 1e-5);
  }
}

TEST_F(WindCurve, GridAngleReferenceDateHeightAndFactorAppliedOnce) {
  // The reference date 1 h before the start moves every record 1 h earlier.
  write_tsd("early.tsd", "05/31/2005 23:00:00");
  grid_def.gridangle = 90.0f;  // a wind from the north blows along the grid's -x axis
  auto& w = wind_def;
  w.anemoheight = 5.0f;  // (10 / 5)^(1/7) = 1.1041
  w.wndfac = 1.2f;
  read("early.tsd");
  EXPECT_NEAR(w.wndcurvtime(1), -1.0, 1e-9);
  EXPECT_NEAR(w.wndcurvtime(3), 1.0, 1e-9);
  const double s = 10.0 * 1.104090 * 1.2;
  EXPECT_NEAR(w.wndcurvu(1), -s, 1e-4);
  EXPECT_NEAR(w.wndcurvv(1), 0.0, 1e-4);
  // The factor is not applied again when the curve is evaluated (the last record: from the
  // south, along the grid's +x axis).
  eval_at(50.0);
  EXPECT_NEAR(w.uwcurv, s, 1e-4);
  EXPECT_NEAR(w.vwcurv, 0.0, 1e-4);
}

TEST_F(WindCurve, EvaluationInterpolatesHoldsEndsAndSearchesBackAfterARestart) {
  write_tsd("wind.tsd");
  read("wind.tsd");
  const auto& w = wind_def;
  struct Case {
    double t;
    float u, v;
  };
  ConsoleCapture con;
  for (const Case c :
       {Case{-3.0, 0.0f, -10.0f}, Case{0.5, -5.0f, -5.0f}, Case{1.5, -5.0f, 5.0f},
        Case{9.0, 0.0f, 10.0f}, Case{0.25, -2.5f, -7.5f}, Case{1.0 - 5e-7, -10.0f, 0.0f}}) {
    SCOPED_TRACE(c.t);
    eval_at(c.t);
    EXPECT_NEAR(w.uwcurv, c.u, 1e-4);
    EXPECT_NEAR(w.vwcurv, c.v, 1e-4);
  }
  EXPECT_EQ(con.output().find("WARNING"), std::string::npos);
}

TEST_F(WindCurve, StressCarriesTheRampOnlyInTheEulerianFrame) {
  write_tsd("wind.tsd");
  read("wind.tsd");
  auto& w = wind_def;
  // 0.0012 x Cd(10) x 10 x 10 = 1.937e-4 m^2/s^2 towards -y.
  eval_at(0.0);
  EXPECT_NEAR(w.tauycurv, -1.9375e-4, 1e-3 * 1.9375e-4);
  EXPECT_NEAR(w.tauycurv, -0.0012 * log_law_drag(10.0) * 100.0, 1e-5 * 1.9375e-4);
  EXPECT_NEAR(w.tauxcurv, 0.0, 1e-9);
  eval_at(0.0, 0.5);
  EXPECT_NEAR(w.tauycurv, -0.5 * 0.0012 * log_law_drag(10.0) * 100.0, 1e-5 * 1.9375e-4);
  eval_at(0.0, 0.0);  // start of the ramp: full wind, no stress
  EXPECT_NEAR(w.vwcurv, -10.0, 1e-5);
  EXPECT_EQ(w.tauycurv, 0.0f);

  w.windframe = 1;  // Lagrangian: the stress is left alone
  w.tauxcurv = w.tauycurv = 7.0f;
  eval_at(1.0);
  EXPECT_NEAR(w.uwcurv, -10.0, 1e-5);
  EXPECT_EQ(w.tauxcurv, 7.0f);
  EXPECT_EQ(w.tauycurv, 7.0f);
}

TEST_F(WindCurve, PlovSeriesOfEqualLengthOnly) {
  test::PlovHandleCheck handles;
  {
    test::PlovWriter pv(dir / "met.h5");
    pv.group(
        0, "Wind",
        {{"Times", {0.0f, 2.0f}}, {"Magnitude", {5.0f, 7.0f}}, {"Direction", {270.0f, 270.0f}}});
    pv.group(0, "Short",
             {{"Times", {0.0f, 2.0f}}, {"Magnitude", {5.0f, 7.0f}}, {"Direction", {270.0f}}});
    pv.group(0, "Back",
             {{"Times", {0.0f, 2.0f, 1.0f}},
              {"Magnitude", {5.0f, 7.0f, 6.0f}},
              {"Direction", {270.0f, 270.0f, 270.0f}}});
  }
  wind_def.wndpath = "Wind";
  read("met.h5");
  ASSERT_EQ(wind_def.nwndcurv, 2);
  eval_at(1.0);
  EXPECT_NEAR(wind_def.uwcurv, 6.0, 1e-5);  // from the west, towards +x
  EXPECT_NEAR(wind_def.vwcurv, 0.0, 1e-5);

  wind_def.wndpath = "Short";
  wind_def.wndfile = "met.h5";
  ConsoleCapture con("\n");
  EXPECT_THROW(WIND_CURVE_READ(), FatalStop);
  EXPECT_NE(con.output().find("met.h5"), std::string::npos) << con.output();
  EXPECT_NE(con.output().find("Direction 1"), std::string::npos) << con.output();

  // Times that go back stop naming the file, the series and the two times.
  wind_def.wndpath = "Back";
  ConsoleCapture back("\n");
  EXPECT_THROW(WIND_CURVE_READ(), FatalStop);
  EXPECT_NE(back.output().find("ERROR: Times do not increase in met.h5\n"
                               "  the wind curve: record 3 at 1 h is not after record 2 at 2 h"),
            std::string::npos)
      << back.output();
}

TEST_F(WindCurve, OneRecordHoldsAtAllTimes) {
  test::write_file(dir / "calm.tsd",
                   "\"Wind\" \"speed direction\" 3 1 \"06/01/2005 00:00:00\"\n3600 4 270\n");
  read("calm.tsd");
  for (double t : {0.0, 1.0, 30.0}) {
    SCOPED_TRACE(t);
    eval_at(t);
    EXPECT_NEAR(wind_def.uwcurv, 4.0, 1e-5);  // from the west, blowing towards +x
    EXPECT_NEAR(wind_def.vwcurv, 0.0, 1e-5);
  }
}

TEST_F(WindCurve, CurvesWithoutUsableRecordsStopNamingTheFile) {
  struct Case {
    std::string name, text, expect;
  };
  const Case cases[] = {
      {"wind.dat", "0 10 0\n", "wind.dat"},
      {"empty.tsd", "\"Wind\" \"speed direction\" 3 0 \"06/01/2005 00:00:00\"\n", "empty.tsd"},
      {"back.tsd", "\"W\" \"s d\" 3 2 \"06/01/2005 00:00:00\"\n7200 5 0\n3600 5 0\n", "back.tsd"},
      {"station.txt", "", "station.txt"},  // not <station>h<year>.txt
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::write_file(dir / c.name, c.text);
    wind_def.wndfile = c.name;
    ConsoleCapture con("\n");
    EXPECT_THROW(WIND_CURVE_READ(), FatalStop);
    EXPECT_NE(con.output().find("ERROR: "), std::string::npos) << con.output();
    EXPECT_NE(con.output().find(c.expect), std::string::npos) << con.output();
  }
}

TEST_F(WindCurve, StationNameReadsTheYearlyFilesOfTheRun) {
  // The station "chx" holds an "h" of its own; the year in a txt name does not matter.
  test::write_file(dir / "chxh2005.txt",
                   "header\nheader\n"
                   "2005 06 01 00 00 270 6.0 0 0 0 0 0 0\n"
                   "2005 06 02 00 00 270 8.0 0 0 0 0 0 0\n");
  for (const std::string name : {"chx", "chxh1999.txt"}) {
    SCOPED_TRACE(name);
    wind_def.wndpath = dir.path().string();
    read(name);
    ASSERT_EQ(wind_def.nwndcurv, 2);
    eval_at(12.0);
    EXPECT_NEAR(wind_def.uwcurv, 7.0, 1e-5);
    EXPECT_NEAR(wind_def.vwcurv, 0.0, 1e-5);
  }
}

class PressureCurve : public WindCurve {
 protected:
  void SetUp() override {
    WindCurve::SetUp();
    auto& w = wind_def;
    w.wndcurvon = false;
    w.prescurvon = true;
    auto& b = bnd_def;
    b.ntidebnd = 1;
    b.tidebnd.resize(1);
    b.tidebnd(1).ncells = 2;
    b.tidebnd(1).wsebc.resize(2, 0.5f);
    b.nwsebnd = 1;
    b.wsebnd.resize(1);
    b.wsebnd(1).ncells = 1;
    b.wsebnd(1).wsebc.resize(1, 0.5f);
    b.nmwsebnd = 1;
    b.mwsebnd.resize(1);
    b.mwsebnd(1).ncells = 1;
    b.mwsebnd(1).wsebc.resize(1, 0.5f);
  }
  // Levels back to what the boundary update gives, then the pressure curve at time t.
  void eval_at(double t, float ramp) {
    auto& b = bnd_def;
    b.tidebnd(1).wsebc.fill(0.5f);
    b.wsebnd(1).wsebc.fill(0.5f);
    b.mwsebnd(1).wsebc.fill(0.5f);
    run_def.timehrs = t;
    run_def.ramp = ramp;
    ATMPRES_CURVE_EVAL();
  }
};

TEST_F(PressureCurve, DeficitRaisesTidalAndSingleLevelBoundariesOnly) {
  test::write_file(dir / "pres.txt",
                   "pressure 0 3\n0.0 1010.0\n1.0, 1009.0\n3.0 1000.0  ! storm\n");
  wind_def.presfile = "pres.txt";
  ATMPRES_CURVE_READ();
  const auto& b = bnd_def;
  // 100 Pa per mbar over rhow g = 1025 x 9.81: 0.0099451 m per mbar.
  struct Case {
    double t;
    float ramp;
    double raise;
  };
  ConsoleCapture con;
  for (const Case c :
       {Case{0.0, 1.0f, 0.0}, Case{1.0, 0.5f, 0.5 * 0.0099451}, Case{2.0, 1.0f, 5.5 * 0.0099451},
        Case{10.0, 1.0f, 10.0 * 0.0099451}, Case{1.0, 1.0f, 0.0099451}, Case{-1.0, 1.0f, 0.0}}) {
    SCOPED_TRACE(c.t);
    eval_at(c.t, c.ramp);
    EXPECT_NEAR(b.tidebnd(1).wsebc(1), 0.5 + c.raise, 2e-6);
    EXPECT_NEAR(b.tidebnd(1).wsebc(2), 0.5 + c.raise, 2e-6);
    EXPECT_NEAR(b.wsebnd(1).wsebc(1), 0.5 + c.raise, 2e-6);
    EXPECT_EQ(b.mwsebnd(1).wsebc(1), 0.5f);
  }
  // Going back in time (a restarted step) is no fault.
  EXPECT_EQ(con.output().find("WARNING"), std::string::npos);
}

TEST_F(PressureCurve, OneRecordHoldsAtAllTimes) {
  test::write_file(dir / "one.txt", "p 0 1\n5.0 1008.0\n");
  wind_def.presfile = "one.txt";
  wind_def.pamb = 1013.0f;
  ATMPRES_CURVE_READ();
  for (double t : {0.0, 5.0, 40.0}) {
    eval_at(t, 1.0f);
    EXPECT_NEAR(bnd_def.wsebnd(1).wsebc(1), 0.5 + 5.0 * 0.0099451, 2e-6);
  }
}

// A record whose values are separated by a comma alone is a list of two values, not a decimal
// comma, whether the numbers hold a point or are whole: 1013 - 1010 = 3 mbar and 1013 - 1000 =
// 13 mbar below the ambient pressure raise the level by 3 and 13 x 0.0099451 m; 1005 mbar at 1 h,
// halfway between, is 8 mbar below.
TEST_F(PressureCurve, ValuesSeparatedByACommaAloneAreAList) {
  for (const char* text : {"p,0,2\n0.0,1010.0\n2.0,1000.0\n", "p,0,2\n0,1010\n2,1000\n"}) {
    SCOPED_TRACE(text);
    test::write_file(dir / "csv.txt", text);
    wind_def.presfile = "csv.txt";
    wind_def.pamb = 1013.0f;
    ATMPRES_CURVE_READ();
    ASSERT_EQ(wind_def.nprescurv, 2);
    EXPECT_EQ(wind_def.prescurvtime(2), 2.0);
    EXPECT_NEAR(wind_def.prescurveta(1), 3.0 * 0.0099451, 2e-6);
    EXPECT_NEAR(wind_def.prescurveta(2), 13.0 * 0.0099451, 2e-6);
    eval_at(1.0, 1.0f);
    EXPECT_NEAR(bnd_def.wsebnd(1).wsebc(1), 0.5 + 8.0 * 0.0099451, 2e-6);
  }
}

TEST_F(PressureCurve, MissingOrMalformedFilesStop) {
  {
    wind_def.presfile = "none.txt";
    ConsoleCapture con("\n");
    EXPECT_THROW(ATMPRES_CURVE_READ(), FatalStop);
    const std::string expect =
        "ERROR: Atmospheric Pressure Curve File: " + (dir / "none.txt").string() + " not found";
    EXPECT_NE(con.output().find(expect), std::string::npos) << con.output();
    EXPECT_NE(con.output().find("  Press any key to continue."), std::string::npos);
  }
  struct Case {
    std::string text, line;
  };
  for (const Case& c :
       {Case{"p 0 2\n0 1010\n1 abc\n", "Line 3"},
        // the header's count governs its records: a record fewer or more stops naming the count
        Case{"p 0 3\n0 1010\n1 1009\n",
             "counts 3 records on line 1 but holds 2: it ends after line 3"},
        Case{"PRESSURE 0 2\n0 1010\n2 1005\n4 995\n6 990\n",
             "counts 2 records on line 1 but holds more: line 4 goes on after them: \"4 995\""},
        Case{"p 0\n", "Line 1"}, Case{"p 0 2\n1 1010\n1 1009\n", "pres"},
        // the header takes a word, an integer and the count: a number more, or a decimal comma
        Case{"PRESSURE 0 2 7\n0 1010\n1 1009\n", "The header on line 1 of "},
        Case{"PRESSURE 0,5 2\n0 1010\n1 1009\n", "The header on line 1 of "},
        // a lone slash once ended the record and left the pressure at 0 (505 mbar at 1 h of a
        // curve 1010 / 1005 mbar); an empty item kept the record before; a units word was taken
        // for a comment
        Case{"p 0 2\n0.0 1010.0\n2.0 / 1005.0\n", "Item 2 of line 3 of "},
        Case{"p 0 2\n0.0 1010.0\n2.0,,1005.0\n", "Item 2 of line 3 of "},
        Case{"p 0 2\n0.0 1010.0\n2.0 1005.0 kpa\n", "Record 2 on line 3 of "}}) {
    SCOPED_TRACE(c.text);
    test::write_file(dir / "pres.txt", c.text);
    wind_def.presfile = "pres.txt";
    ConsoleCapture con("\n");
    EXPECT_THROW(ATMPRES_CURVE_READ(), FatalStop);
    EXPECT_NE(con.output().find("pres.txt"), std::string::npos) << con.output();
    EXPECT_NE(con.output().find(c.line), std::string::npos) << con.output();
  }
}

// The header and every record of the pressure curve are taken through the record reader: a
// value left over, a decimal comma and a units word stop naming the record, the file and the
// line, with the rule the line breaks; a pressure beyond its range stops as it is taken, before
// the record's time is looked at. The stops' lines are worked out from those rules.
TEST_F(PressureCurve, RecordsAreTakenWholeByTheRecordReader) {
  const std::string comma =
      "  A number's decimal mark is a point (0.025): a comma separates two values";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> stop;  // "{f}" stands for the file
  };
  const Case cases[] = {
      {"a value more than a record takes",
       "p 0 2\n0 1010 7\n1 1009\n",
       {"ERROR: Record 1 on line 2 of {f} holds more values than it takes: 7",
        "  Line 2 of {f}: 0 1010 7"}},
      // "1,5" read as the time 1 and the pressure 5 leaves 1009 over: the comma is named, not
      // the pressure of 5 it made
      {"a decimal comma in the time",
       "p 0 2\n0 1010\n1,5 1009\n",
       {"ERROR: Record 2 on line 3 of {f} holds more values than it takes: 1009", comma,
        "  Line 3 of {f}: 1,5 1009"}},
      {"a decimal comma in the pressure",
       "p 0 2\n0 1010\n1 1009,5\n",
       {"ERROR: Record 2 on line 3 of {f} holds more values than it takes: 1009,5", comma,
        "  Line 3 of {f}: 1 1009,5"}},
      {"a units word after the pressure",
       "p 0 2\n0 1010\n1 1009 mbar\n",
       {"ERROR: Record 2 on line 3 of {f} takes no units word: mbar"}},
      {"a value more than the header takes",
       "p 0 2 5\n0 1010\n1 1009\n",
       {"ERROR: The header on line 1 of {f} holds more values than it takes: 5",
        "  Line 1 of {f}: p 0 2 5"}},
      // the time goes back too (5 h, then 1 h): the pressure is refused as it is taken
      {"a pressure in pascals in a record whose time goes back",
       "p 0 2\n5 1010\n1 101000\n",
       {"ERROR: The pressure of record 2 of {f} is out of range: 101000",
        "  Line 3 of {f}: 1 101000",
        "  A sea-level pressure must lie between 850 and 1100 mbar; 101000 reads as a pressure in "
        "Pa (1010.0 mbar): write it in mbar (hPa)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file(dir / "pres.txt", c.text);
    wind_def.presfile = "pres.txt";
    ConsoleCapture con("\n");
    EXPECT_THROW(ATMPRES_CURVE_READ(), FatalStop);
    const std::string file = (dir / "pres.txt").string();
    std::vector<std::string> expect = c.stop;
    for (std::string& line : expect)
      for (std::size_t at; (at = line.find("{f}")) != std::string::npos;) line.replace(at, 3, file);
    const std::vector<std::string> lines = con.lines();
    ASSERT_GE(lines.size(), expect.size()) << con.output();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expect.size()), expect);
  }
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// Each wind and pressure quantity offered to each curve reader just inside and just outside its
// bounds (the table of the manual: a wind speed 0 to 200 m/s, a direction -360 to 360 deg, a
// sea-level pressure 850 to 1100 mbar, a year 1 to 9999 and a day within its month): the inside
// value is read, the outside one stops naming the file, the line and the value as written. A
// pressure written in another unit is named in it: 101.0 kPa is 1010.0 mbar, 29.83 inHg is
// 29.83 x 33.8639 = 1010.2 mbar, 101000 Pa is 1010.0 mbar, 1.01 bar is 1010.0 mbar.
TEST_F(WindCurve, ValuesBeyondTheirQuantityStopAtTheirLine) {
  struct Case {
    std::string what, file, text;
    bool pressure;
    std::string stop;  // empty: read
  };
  const auto tsd = [](const std::string& rec, const std::string& when = "06/01/2005 00:00:00") {
    return "\"Wind\" \"speed direction\" 3 2 \"" + when + "\"\n0 10 0\n" + rec + "\n";
  };
  const auto station = [](const std::string& rec) {
    return "header\nheader\n2005 06 01 00 00 270 6.0 0 0 0 0 0 0\n" + rec + " 0 0 0 0 0 0\n";
  };
  const auto pres = [](const std::string& p) { return "p 0 2\n0 1010\n1 " + p + "\n"; };
  const std::string stop_speed = "  A wind speed must lie between 0 and 200 m/s";
  const std::string stop_dir = "  A direction must lie between -360 and 360 deg";
  const Case cases[] = {
      {"tsd speed 200", "w.tsd", tsd("3600 200 0"), false, ""},
      {"tsd speed 0", "w.tsd", tsd("3600 0 0"), false, ""},
      {"tsd speed -8", "w.tsd", tsd("3600 -8 0"), false,
       "ERROR: Value 1 of record 2 of {dir}w.tsd is out of range: -8\n  Line 3 of {dir}w.tsd: "
       "3600 -8 0\n" +
           stop_speed},
      {"tsd speed 200.5", "w.tsd", tsd("3600 200.5 0"), false,
       "is out of range: 200.5\n  Line 3 of {dir}w.tsd: 3600 200.5 0\n" + stop_speed},
      {"tsd direction -360", "w.tsd", tsd("3600 5 -360"), false, ""},
      {"tsd direction 360", "w.tsd", tsd("3600 5 360"), false, ""},
      {"tsd direction 360.5", "w.tsd", tsd("3600 5 360.5"), false,
       "ERROR: Value 2 of record 2 of {dir}w.tsd is out of range: 360.5\n" +
           std::string("  Line 3 of {dir}w.tsd: 3600 5 360.5\n") + stop_dir},
      {"tsd direction -360.5", "w.tsd", tsd("3600 5 -360.5"), false, "out of range: -360.5"},
      {"tsd header on 29 February of a common year", "w.tsd",
       tsd("3600 5 0", "02/29/2005 00:00:00"), false,
       "ERROR: The header's date and time of {dir}w.tsd is out of range: 02/29/2005 00:00:00\n"
       "  Line 1 of {dir}w.tsd: \"Wind\" \"speed direction\" 3 2 \"02/29/2005 00:00:00\"\n"
       "  2005-02 has days 1 to 28"},
      {"tsd header of year 0", "w.tsd", tsd("3600 5 0", "06/01/0000 00:00:00"), false,
       "  A year must lie between 1 and 9999"},
      {"station direction 1e30", "sth2005.txt", station("2005 06 02 00 00 1e30 8.0"), false,
       "ERROR: The direction of a station record of {dir}sth2005.txt is out of range: 1e30\n"
       "  Line 4 of {dir}sth2005.txt: 2005 06 02 00 00 1e30 8.0 0 0 0 0 0 0\n" +
           stop_dir + " (or lie below -900, a missing value)"},
      {"station speed 200.5", "sth2005.txt", station("2005 06 02 00 00 90 200.5"), false,
       "ERROR: The speed of a station record of {dir}sth2005.txt is out of range: 200.5"},
      {"station speed 200", "sth2005.txt", station("2005 06 02 00 00 90 200"), false, ""},
      {"station direction 999 marks a missing record", "sth2005.txt",
       station("2005 06 02 00 00 999 8.0"), false, ""},
      {"station year -2013", "sth2005.txt", station("-2013 06 02 00 00 90 8.0"), false,
       "ERROR: The date of a station record of {dir}sth2005.txt is out of range: -2013 06 02 00 "
       "00\n  Line 4 of {dir}sth2005.txt: -2013 06 02 00 00 90 8.0 0 0 0 0 0 0\n"
       "  A year must lie between 1 and 9999"},
      {"station 31 June", "sth2005.txt", station("2005 06 31 00 00 90 8.0"), false,
       "  2005-06 has days 1 to 30"},
      {"pressure 1100 mbar", "p.txt", pres("1100"), true, ""},
      {"pressure 850 mbar", "p.txt", pres("850"), true, ""},
      {"pressure in pascals", "p.txt", pres("101000"), true,
       "ERROR: The pressure of record 2 of {dir}p.txt is out of range: 101000\n"
       "  Line 3 of {dir}p.txt: 1 101000\n"
       "  A sea-level pressure must lie between 850 and 1100 mbar; 101000 reads as a pressure in "
       "Pa (1010.0 mbar): write it in mbar (hPa)"},
      {"pressure in kPa", "p.txt", pres("101.0"), true,
       "ERROR: The pressure of record 2 of {dir}p.txt is out of range: 101.0\n"
       "  Line 3 of {dir}p.txt: 1 101.0\n"
       "  A sea-level pressure must lie between 850 and 1100 mbar; 101 reads as a pressure in "
       "kPa (1010.0 mbar): write it in mbar (hPa)"},
      {"pressure in inHg", "p.txt", pres("29.83"), true,
       "  A sea-level pressure must lie between 850 and 1100 mbar; 29.83 reads as a pressure in "
       "inHg (1010.2 mbar): write it in mbar (hPa)"},
      {"pressure in bar", "p.txt", pres("1.01"), true,
       "  A sea-level pressure must lie between 850 and 1100 mbar; 1.01 reads as a pressure in "
       "bar or atm (1010.0 mbar): write it in mbar (hPa)"},
      {"pressure 849.5 mbar", "p.txt", pres("849.5"), true,
       "  A sea-level pressure must lie between 850 and 1100 mbar\n"},
      {"pressure 1100.5 mbar", "p.txt", pres("1100.5"), true,
       "  A sea-level pressure must lie between 850 and 1100 mbar\n"},
      {"pressure -0.5 mbar", "p.txt", pres("-0.5"), true, "is out of range: -0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WIND_DEFAULTS();
    test::write_file(dir / c.file, c.text);
    const bool station_file = c.file.ends_with(".txt") && !c.pressure;
    wind_def.wndfile = c.file;
    wind_def.wndpath = station_file ? dir.path().string() : "";
    wind_def.presfile = c.file;
    ConsoleCapture con("\n");
    const auto read_it = [&] {
      if (c.pressure)
        ATMPRES_CURVE_READ();
      else
        WIND_CURVE_READ();
    };
    if (c.stop.empty()) {
      EXPECT_NO_THROW(read_it()) << con.output();
      continue;
    }
    EXPECT_THROW(read_it(), FatalStop);
    std::string expect = c.stop;
    for (std::size_t at; (at = expect.find("{dir}")) != std::string::npos;)
      expect.replace(at, 5, (dir / "").string());
    EXPECT_NE(con.output().find(expect), std::string::npos) << con.output();
  }
}

}  // namespace
}  // namespace zor
