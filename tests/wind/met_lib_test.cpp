// The wind drag law and the meteorological formulas beside it, the implicit drag of the
// current-relative frame, the face-sum pressure gradient, and the reader of the yearly
// met-station text files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "support/test_support.h"
#include "util/date_lib.h"
#include "util/run_def.h"
#include "wind/feature.h"

namespace zor {
namespace {

// Drag coefficient of the log law up to 30 m/s with numerator c, and of the storm branch.
double drag(double u, double c = 0.4) {
  if (u <= 30.0) return std::pow(c / (14.56 - 2.0 * std::log(std::max(u, 0.01))), 2);
  return std::max(0.00386 - 4e-5 * u, 0.0015);
}

TEST(WindDrag, SpeedLawAgainstHandValuesAndTheLinearFit) {
  WIND_DEFAULTS();
  struct Case {
    float u;
    double hand;  // worked by hand to five digits
  };
  for (const Case c : {Case{5.0f, 1.2440e-3}, Case{10.0f, 1.6146e-3}, Case{20.0f, 2.1792e-3},
                       Case{30.0f, 2.6587e-3}}) {
    SCOPED_TRACE(c.u);
    const double cd = WINDDRAG_SPEED(c.u);
    EXPECT_NEAR(cd, drag(c.u), 1e-6 * drag(c.u));
    EXPECT_NEAR(cd, c.hand, 5e-5 * c.hand);
    // Within 12 % of the linear fit (0.8 + 0.065 U) 1e-3 to measured open-sea drag.
    const double fit = (0.8 + 0.065 * c.u) * 1e-3;
    EXPECT_LT(std::abs(cd - fit), 0.12 * fit);
  }
  // Calm air counts as 0.01 m/s; above 30 m/s the drag falls linearly to its floor.
  EXPECT_NEAR(WINDDRAG_SPEED(0.0f), 2.832e-4, 0.0005e-4);
  EXPECT_NEAR(WINDDRAG_SPEED(0.0f), drag(0.01), 1e-6 * drag(0.01));
  EXPECT_FLOAT_EQ(WINDDRAG_SPEED(0.0f), WINDDRAG_SPEED(0.01f));
  EXPECT_NEAR(WINDDRAG_SPEED(30.5f), 0.00386 - 4e-5 * 30.5, 1e-9);
  EXPECT_NEAR(WINDDRAG_SPEED(40.0f), 2.26e-3, 1e-9);
  EXPECT_NEAR(WINDDRAG_SPEED(60.0f), 1.5e-3, 1e-9);
  EXPECT_NEAR(WINDDRAG_SPEED(100.0f), 1.5e-3, 1e-9);
}

TEST(WindDrag, LawHoldsAcrossTheWholeRangeOfSpeeds) {
  WIND_DEFAULTS();
  // Speeds from calm to storm, across every binary exponent the logarithm meets.
  for (double u = 0.001; u < 120.0; u *= 1.07) {
    SCOPED_TRACE(u);
    const auto uf = static_cast<float>(u);
    EXPECT_NEAR(WINDDRAG_SPEED(uf), drag(uf), 1e-6 * drag(uf));
  }
  for (float u : {1.0f, 2.0f, 1.41421f, 1.41422f, 16.0f, 29.999f, 30.0f, 30.001f})
    EXPECT_NEAR(WINDDRAG_SPEED(u), drag(u), 1e-6 * drag(u)) << u;
}

TEST(WindDrag, ScaleFactorActsUpToThirtyMetresPerSecondOnly) {
  WIND_DEFAULTS();
  wind_def.wdragcoef = 0.4f * 2.0f;  // a drag scale factor of 2
  EXPECT_NEAR(WINDDRAG_SPEED(10.0f), 6.4582e-3, 5e-5 * 6.4582e-3);
  EXPECT_NEAR(WINDDRAG_SPEED(10.0f), 4.0 * drag(10.0), 1e-6 * 4.0 * drag(10.0));
  EXPECT_NEAR(WINDDRAG_SPEED(40.0f), 2.26e-3, 1e-9);
}

TEST(WindDrag, RoughnessRatioDependsOnTheSpeedAlone) {
  WIND_DEFAULTS();
  // exp(1 - 0.4 / sqrt(Cd(10))) with Cd(10) = 1.6146e-3.
  EXPECT_NEAR(WINDDRAG_VECTOR(10.0f, 0.0f), 1.2911e-4, 5e-5 * 1.2911e-4);
  EXPECT_FLOAT_EQ(WINDDRAG_VECTOR(6.0f, -8.0f), WINDDRAG_VECTOR(10.0f, 0.0f));
  EXPECT_NEAR(WINDDRAG_VECTOR(0.0f, 40.0f), std::exp(1.0 - 0.4 / std::sqrt(2.26e-3)), 1e-9);
}

TEST(WindDrag, TwoParameterLawAndLinearRamp) {
  // (0.4 / (16.11 - 2.48 ln 10 - 0.5 ln 0.1))^2 = (0.4 / 11.55086)^2.
  EXPECT_NEAR(winddrag_two_param(10.0f, 0.1f), 1.19919e-3, 1e-5 * 1.19919e-3);
  // Both arguments have floors: 0.01 and 0.001.
  EXPECT_NEAR(winddrag_two_param(0.0f, 0.0f), 1.66658e-4, 1e-5 * 1.66658e-4);
  EXPECT_FLOAT_EQ(winddrag_two_param(-3.0f, -1.0f), winddrag_two_param(0.01f, 0.001f));

  struct Case {
    float x, expect;
  };
  for (const Case c : {Case{-1.0f, 2.0f}, Case{0.0f, 2.0f}, Case{2.5f, 3.0f}, Case{5.0f, 4.0f},
                       Case{10.0f, 6.0f}, Case{11.0f, 6.0f}}) {
    SCOPED_TRACE(c.x);
    EXPECT_FLOAT_EQ(linear_ramp(c.x, 0.0f, 2.0f, 10.0f, 6.0f), c.expect);
  }
}

// A 3 x 1 grid of 10 m cells with the flow state the Lagrangian drag reads.
class LagrangianDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_cartesian({10, 10, 10}, {10});
    WIND_DEFAULTS();
    run_def = RunDef{};
    run_def.ramp = 1.0f;
    auto& f = flow_def;
    const int nt = grid_def.ncellstot;
    for (auto* a : {&f.u, &f.v, &f.us, &f.vs}) a->resize(nt, 0.0f);
    auto& w = wind_def;
    w.windframe = 1;
    w.wdragimp.resize(nt, 0.001f);
    w.wndx.resize(nt, 0.0f);
    w.wndy.resize(nt, 0.0f);
  }
  // ramp rhoair2w Cd(S) S A for a relative wind speed S on a 100 m^2 cell.
  static double expect(double s, double ramp = 1.0) { return ramp * 0.0012 * drag(s) * s * 100.0; }
};

TEST_F(LagrangianDrag, CurveWindRelativeToTheCurrentWithoutItsWaveMassFlux) {
  auto& w = wind_def;
  auto& f = flow_def;
  w.wndcurvon = true;
  w.uwcurv = 3.0f;
  w.vwcurv = 4.0f;
  f.u(1) = 0.0f;  // still water: S = 5
  f.u(2) = 1.0f;  // S = |(2, 4)|
  f.v(2) = 0.0f;
  f.u(3) = 3.5f;  // the current less its wave part equals the wind: S = 0
  f.v(3) = 4.0f;
  f.us(3) = 0.5f;
  w.wndx(1) = 20.0f;  // the curve takes precedence over the cell wind
  WIND_LAGRANGIAN_UPDATE();
  EXPECT_NEAR(w.wdragimp(1), expect(5.0), 1e-5 * expect(5.0));
  EXPECT_NEAR(w.wdragimp(2), expect(std::sqrt(20.0)), 1e-5 * expect(std::sqrt(20.0)));
  EXPECT_NEAR(w.wdragimp(3), 0.0, 1e-12);
  // Ghost cells keep their start value.
  for (int i = grid_def.ncells + 1; i <= grid_def.ncellstot; ++i) EXPECT_EQ(w.wdragimp(i), 0.001f);

  run_def.ramp = 0.0f;
  WIND_LAGRANGIAN_UPDATE();
  for (int i = 1; i <= grid_def.ncells; ++i) EXPECT_EQ(w.wdragimp(i), 0.0f);
}

TEST_F(LagrangianDrag, StationWindPerCellAndNoSourceKeepsTheValues) {
  auto& w = wind_def;
  WIND_LAGRANGIAN_UPDATE();  // no wind source: nothing changes
  for (int i = 1; i <= grid_def.ncellstot; ++i) EXPECT_EQ(w.wdragimp(i), 0.001f);

  w.metstaon = true;
  run_def.ramp = 0.5f;
  w.wndx(1) = 6.0f;
  w.wndy(2) = -8.0f;
  flow_def.v(2) = 2.0f;
  WIND_LAGRANGIAN_UPDATE();
  EXPECT_NEAR(w.wdragimp(1), expect(6.0, 0.5), 1e-5 * expect(6.0, 0.5));
  EXPECT_NEAR(w.wdragimp(2), expect(10.0, 0.5), 1e-5 * expect(10.0, 0.5));
  EXPECT_NEAR(w.wdragimp(3), expect(0.0, 0.5), 1e-5 * expect(0.0, 0.5));
}

// Station text files of a window across the New Year, written into a private directory.
class MetStationFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
  }
  void write_year(const std::string& station, int year, const std::string& records) {
    test::write_file(
        dir / (station + "h" + std::to_string(year) + ".txt"),
        "Station " + station + "\nYR MO DA HR MN DIR SPD GST ATM DEW VIS TIDE X\n" + records);
  }
  test::TempDir dir;
};

TEST_F(MetStationFiles, WindowAcrossNewYearReadsBothYearsAndSkipsMissingRecords) {
  write_year("BUOY1", 2004,
             "2004 12 31 20 00 100 1.0 0 0 0 0 0 8.0\n"       // more than an hour early
             "2004 12 31 21 00 110 2.0 0 0 0 0 0 8.1\n"       // one hour early: time 0
             "2004 12 31 21 30 120 3.0 0 0 0 0 0 8.2\n"       // later, also time 0: kept
             "2004 12 31 23 00 999 4.0 0 0 0 0 0 8.3\n"       // direction missing
             "2004,12,31,23,30, 130, 5.0,0,0,0,0,0, 8.4\n");  // commas separate too
  write_year("BUOY1", 2005,
             "2005 01 01 00 00 140 99 0 0 0 0 0 8.5\n"  // speed missing
             "2005 01 01 01 00 150 6.0 0 0 0 0 0 8.6\n"
             "2005 01 01 02 00 160 7.0 0 0 0 0 0 8.7\n"
             "2005 01 01 03 30 170 8.0 0 0 0 0 0 8.8\n"  // past the window: ends the file
             "2005 01 01 02 30 180 9.0 0 0 0 0 0 8.9\n");
  const double t0 = DATE_TIME_TO_JULIAN(2004, 12, 31, 22, 0, 0);
  const double t1 = t0 + 4.0 / 24.0;
  int n = 0;
  Array1<double> times;
  Array1<float> speed, direction, extra;
  ConsoleCapture con;
  // The directory is given without its separator.
  METSTA_READ("BUOY1", dir.path().string(), t0, t1, n, times, speed, direction, &extra);
  ASSERT_EQ(n, 4);
  const double t[] = {0.0, 1.5, 3.0, 4.0};
  const float s[] = {3.0f, 5.0f, 6.0f, 7.0f}, d[] = {120.0f, 130.0f, 150.0f, 160.0f},
              e[] = {8.2f, 8.4f, 8.6f, 8.7f};
  for (int m = 1; m <= 4; ++m) {
    SCOPED_TRACE(m);
    EXPECT_NEAR(times(m), t[m - 1], 1e-6);
    EXPECT_EQ(speed(m), s[m - 1]);
    EXPECT_EQ(direction(m), d[m - 1]);
    EXPECT_EQ(extra(m), e[m - 1]);
  }
  const std::string out = con.output();
  EXPECT_NE(out.find("Reading Met Station File: "), std::string::npos);
  EXPECT_NE(out.find("BUOY1h2004.txt"), std::string::npos);
  EXPECT_NE(out.find("BUOY1h2005.txt"), std::string::npos);

  // A directory relative to the card file's directory.
  std::filesystem::create_directory(dir / "met");
  std::filesystem::copy_file(dir / "BUOY1h2004.txt", dir / "met" / "BUOY1h2004.txt");
  std::filesystem::copy_file(dir / "BUOY1h2005.txt", dir / "met" / "BUOY1h2005.txt");
  n = 0;
  METSTA_READ("BUOY1", "met", t0, t1, n, times, speed, direction);
  EXPECT_EQ(n, 4);
}

TEST_F(MetStationFiles, MissingYearAndStationWithoutValidRecordsStop) {
  write_year("GULL", 2004, "2004 12 31 23 00 100 5.0 0 0 0 0 0 0\n");
  const double t0 = DATE_TIME_TO_JULIAN(2004, 12, 31, 22, 0, 0);
  int n = 0;
  Array1<double> times;
  Array1<float> speed, direction;
  {
    ConsoleCapture con("\n");
    EXPECT_THROW(METSTA_READ("GULL", "", t0, t0 + 0.5, n, times, speed, direction), FatalStop);
    const auto lines = con.lines();
    const auto at =
        std::find(lines.begin(), lines.end(), "ERROR: Could not find Met Station File:");
    ASSERT_NE(at, lines.end()) << con.output();
    ASSERT_NE(at + 1, lines.end());
    EXPECT_NE((at + 1)->find("GULLh2005.txt"), std::string::npos);
    EXPECT_NE(con.output().find("  Press any key to continue."), std::string::npos);
  }
  write_year("TERN", 2004,
             "2004 12 31 22 00 999 5.0 0 0 0 0 0 0\n"
             "2004 12 31 23 00 100 99.0 0 0 0 0 0 0\n");
  {
    ConsoleCapture con("\n");
    EXPECT_THROW(METSTA_READ("TERN", "", t0, t0 + 0.05, n, times, speed, direction), FatalStop);
    const auto lines = con.lines();
    const auto at =
        std::find(lines.begin(), lines.end(), "ERROR: No valid data found for Met Station:");
    ASSERT_NE(at, lines.end()) << con.output();
    EXPECT_EQ(*(at + 1), "TERN");
    EXPECT_EQ(*(at + 2), " Remove station or replace with another");
  }
}

TEST_F(MetStationFiles, RecordsOutOfTimeOrderStopNamingTheLine) {
  write_year("KITE", 2005,
             "2005 03 01 01 00 100 5.0 0 0 0 0 0 0\n"
             "2005 03 01 03 00 100 5.0 0 0 0 0 0 0\n"
             "2005 03 01 02 00 100 5.0 0 0 0 0 0 0\n");
  const double t0 = DATE_TIME_TO_JULIAN(2005, 3, 1, 0, 0, 0);
  int n = 0;
  Array1<double> times;
  Array1<float> speed, direction;
  ConsoleCapture con("\n");
  EXPECT_THROW(METSTA_READ("KITE", "", t0, t0 + 1.0, n, times, speed, direction), FatalStop);
  EXPECT_NE(con.output().find("Line 5"), std::string::npos) << con.output();
  EXPECT_NE(con.output().find("KITEh2005.txt"), std::string::npos);
}

}  // namespace
}  // namespace zor
