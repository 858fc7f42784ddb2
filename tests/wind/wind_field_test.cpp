// Gridded wind and pressure on the cells: the snapshot sequence of a single file in time, the
// validity window of the grid-to-cell interpolation, the stress of each frame and file kind,
// and the pressure gradient.
//
// Flow grid: columns of 10 m from x = 0, rows of 10 m from y = 0. Wind grid: rows at y = 10 r
// from the top row down to y = 0 (row 1 on top), columns at x = 0, 10, ..: every cell centre
// lies in the middle of a wind-grid cell, where each corner weighs 1/4.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "discretisation/der_def.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "grid/proj_def.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wind/feature.h"
#include "wind/wind_grid.h"

namespace zor {
namespace {

using PointValue = std::function<float(int i, int j, int k)>;

class WindField : public ::testing::Test {
 protected:
  void SetUp() override { diag_set_path(dir.path() / "ZOR_DIAG.txt"); }
  void TearDown() override { diag_set_path({}); }

  // ncol x nrow cells of 10 m; the wind grid has nrow + 1 rows and ncol + 1 columns.
  void make(int ncol, int nrow) {
    test::make_cartesian(std::vector<double>(ncol, 10.0), std::vector<double>(nrow, 10.0));
    auto& g = grid_def;
    g.xglobal = g.x;
    g.yglobal = g.y;
    INTP_SETUP();
    DERIV_DEFAULTS();
    DERIV_INIT();
    // Still water over every cell: the air-pressure head's gradient is formed beside the level.
    auto& f = flow_def;
    f = FlowDef{};
    f.iwet.resize(g.ncellstot, 0);
    for (int i = 1; i <= g.ncells; ++i) f.iwet(i) = 1;
    for (auto* a : {&f.p, &f.dpx, &f.dpy}) a->resize(g.ncellstot, 0.0f);
    f.pk.resize(g.ncellstot, g.nmaxfaces, 0.0f);
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    hydro_def = HydroDef{};
    WIND_DEFAULTS();
    auto& w = wind_def;
    w.niwnd = nrow + 1;
    w.njwnd = ncol + 1;
    w.wndgrd = {10.0f * nrow, 0.0f, 10.0f, 10.0f};
  }

  // A single file (kind 6, or 7 for stress) of `n` snapshots, one line "u v p" per point.
  void single_file(int n, const PointValue& u, const PointValue& v, const PointValue& p,
                   int kind = kWndWindPressure) {
    auto& w = wind_def;
    std::string s;
    for (int k = 0; k < n; ++k)
      for (int i = 1; i <= w.niwnd; ++i)
        for (int j = 1; j <= w.njwnd; ++j)
          s += std::to_string(u(i, j, k)) + " " + std::to_string(v(i, j, k)) + " " +
               std::to_string(p(i, j, k)) + "\n";
    test::write_file(dir / "met.dat", s);
    w.wndfile = "met.dat";
    w.wndfldon = w.presfldon = true;
    w.wndfldkind = kind;
    w.dtwnd = 1.0;
  }

  // An Oceanweather wind file of nw snapshots and pressure file of np snapshots, hourly from
  // 00:00 on 17 June 2013 (day 41442 after 30 December 1899, the run's start), on the wind grid
  // of make(3, 2) as geographic coordinates; the flow grid is taken as geographic too.
  void oceanweather_files(int nw, int np, const PointValue& wind, const PointValue& pres) {
    auto& w = wind_def;
    w.niwnd = w.njwnd = 0;
    run_def.jdaystart = 41442.0;
    run_def.jhrsstart = 41442.0 * 24.0;
    // Header columns: 6-9 rows, 16-19 columns, 23-28 and 32-37 spacings, 44-49 y of the
    // southern row, 58-63 x of the western column, 69-80 date and time.
    const auto header = [](int hour) {
      return "iLat=   3iLong=   4DX=10.000DY=10.000SWLat=0.000000SWLon=0.000000DT=2013061" +
             std::string(hour < 10 ? "70" : "7") + std::to_string(hour) + "00\n";
    };
    // i fastest: column by column, rows from the north.
    const auto field = [](const PointValue& f, int k) {
      std::string s;
      for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 3; ++i) s += " " + std::to_string(f(i, j, k));
      return s + "\n";
    };
    std::string wtext = "Oceanweather WIN/PRE Format\n", ptext = wtext;
    for (int k = 0; k < nw; ++k) wtext += header(k) + field(wind, k) + field(wind, k);
    for (int k = 0; k < np; ++k) ptext += header(k) + field(pres, k);
    test::write_file(dir / "storm.win", wtext);
    test::write_file(dir / "storm.pre", ptext);
    w.wndfile = "storm.win";
    w.presfile = "storm.pre";
    w.wndfldon = w.presfldon = true;
    w.wndfldkind = kWndOceanweather;
    grid_def.gridproj = proj_type{kDatumNad83, kSysGeographic, 0, kUnitDegrees, 9, 2, 0.0f};
  }

  // A fleet file (kind 3) of two snapshots, dated 00:00 and 01:00 on 17 June 2013, for the 12
  // points of make(3, 2): a date line, then 12 speeds of 10 m/s and 12 directions (`dir0` in the
  // first snapshot, `dir1` in the second), one a line. Line `swap_line` (counted from 1), when
  // given, reads `swap_text` in place of its value.
  void fleet_file(const std::string& dir0 = "90.0", const std::string& dir1 = "90.0",
                  int swap_line = 0, const std::string& swap_text = "") {
    std::string text;
    int line = 0;
    const auto put = [&](const std::string& value) {
      text += (++line == swap_line ? swap_text : value) + "\n";
    };
    for (int k = 0; k < 2; ++k) {
      put("201306170" + std::to_string(k));
      for (int n = 0; n < 12; ++n) put("10.0");
      for (int n = 0; n < 12; ++n) put(k == 0 ? dir0 : dir1);
    }
    test::write_file(dir / "fleet.dat", text);
    // The run starts with the file, at 00:00 on 17 June 2013 (day 41442).
    run_def.jdaystart = 41442.0;
    run_def.jhrsstart = 41442.0 * 24.0;
    auto& w = wind_def;
    w.wndfile = "fleet.dat";
    w.wndfldon = true;
    w.presfldon = false;
    w.wndfldkind = kWndFleet;
  }

  std::string init(double t = 0.0, float ramp = 1.0f) {
    run_def.timehrs = t;
    run_def.ramp = ramp;
    ConsoleCapture con;
    WIND_INIT();
    return con.output();
  }
  std::string eval(double t, float ramp = 1.0f) {
    run_def.timehrs = t;
    run_def.ramp = ramp;
    ConsoleCapture con;
    WINDPRESFIELD_EVAL();
    return con.output();
  }

  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  test::TempDir dir;
};

// Snapshot k is uniform: u = 1 + k, v = -2 k, p = 1000 + k mbar, at time k hours.
TEST_F(WindField, SingleFileSnapshotsFollowModelTime) {
  make(3, 2);
  single_file(
      3, [](int, int, int k) { return 1.0f + k; }, [](int, int, int k) { return -2.0f * k; },
      [](int, int, int k) { return 1000.0f + k; });
  const auto& w = wind_def;
  const int c = 4;
  struct Step {
    double t;
    float ramp, u, v, p;  // expected cell values, p in Pa
    double t1, t2;
  };
  // t = 0: the first call reads snapshots 0 and 1 and gives ramp x snapshot 0 (the pressure
  // without the ramp: the ramp acts on its gradient). t = 0.5: their mean. t = 1: snapshot 2 is
  // read first, the field is snapshot 1. t = 2.5: the file ends, snapshot 2 is held (t1 = t2).
  // t = 4: still held.
  const Step steps[] = {{0.0, 0.5f, 0.5f, 0.0f, 100000.0f, 0.0, 1.0},
                        {0.5, 1.0f, 1.5f, -1.0f, 100050.0f, 0.0, 1.0},
                        {1.0, 1.0f, 2.0f, -2.0f, 100100.0f, 1.0, 2.0},
                        {2.5, 1.0f, 3.0f, -4.0f, 100200.0f, 2.0, 2.0},
                        {4.0, 1.0f, 3.0f, -4.0f, 100200.0f, 2.0, 2.0}};
  std::string out;
  for (const Step& s : steps) {
    SCOPED_TRACE("t = " + std::to_string(s.t));
    out += s.t == 0.0 ? init(s.t, s.ramp) : eval(s.t, s.ramp);
    EXPECT_DOUBLE_EQ(w.twnd1, s.t1);
    EXPECT_DOUBLE_EQ(w.twnd2, s.t2);
    EXPECT_DOUBLE_EQ(w.tpres1, s.t1);
    EXPECT_DOUBLE_EQ(w.tpres2, s.t2);
    EXPECT_FLOAT_EQ(w.wndx(c), s.u);
    EXPECT_FLOAT_EQ(w.wndy(c), s.v);
    EXPECT_FLOAT_EQ(w.pressatm(c), s.p);
  }
  // The end of the file is met once; the closed file is not read again.
  EXPECT_EQ(count(out, "End of Meteorologic Single File Reached"), 1) << out;
  EXPECT_TRUE(w.wndeof);
}

// Cell 1 (centre 5, 5) lies between the wind points (2,1), (2,2), (3,1), (3,2). Three of them
// hold u = 4, 4, 8, v = 1, 1, 1, p = 1000, 1000, 1004 mbar; the table sets point (2,1). A point
// counts when it differs from the undefined marker by more than 0.001 and lies strictly inside
// (-100, 100) m/s (both components) or (500, 1100) mbar, which holds every sea-level pressure
// (a winter high of 1085 mbar counts); the cell takes the mean over the points that count
// (equal weights).
struct Corner {
  const char* label;
  float marker;  // undefined marker of the wind (UNDEFINED_VELOCITY)
  float u, v, p;
  float want_u, want_p;  // want_p in Pa
};

class WindWindow : public WindField, public ::testing::WithParamInterface<Corner> {};

TEST_P(WindWindow, CornerCountsOnlyInsideTheWindow) {
  const Corner cs = GetParam();
  make(3, 2);
  const auto corner = [cs](int i, int j, float at21, float at32, float other) {
    if (i == 2 && j == 1) return at21;
    if (i == 3 && j == 2) return at32;
    return other;
  };
  single_file(
      2, [&](int i, int j, int) { return corner(i, j, cs.u, 8.0f, 4.0f); },
      [&](int i, int j, int) { return corner(i, j, cs.v, 1.0f, 1.0f); },
      [&](int i, int j, int) { return corner(i, j, cs.p, 1004.0f, 1000.0f); });
  wind_def.wndundef = cs.marker;
  init();
  EXPECT_NEAR(wind_def.wndx(1), cs.want_u, 1e-5f);
  EXPECT_NEAR(wind_def.pressatm(1), cs.want_p, 0.02f);
}

// Means: all four u = (x + 16) / 4, three u = 16 / 3; p (mbar) = (x + 3004) / 4 or 3004 / 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindWindow,
    ::testing::Values(
        Corner{"Valid", -9999.0f, 99.5f, 1.0f, 1049.0f, 115.5f / 4.0f, 101325.0f},
        Corner{"UndefinedMarker", -9999.0f, -9999.0f, 1.0f, -9999.0f, 16.0f / 3.0f, 100133.33f},
        Corner{"WithinMarkerTolerance", 50.0f, 50.0005f, 1.0f, 1000.0f, 16.0f / 3.0f, 100100.0f},
        Corner{"BeyondMarkerTolerance", 50.0f, 50.002f, 1.0f, 1000.0f, 66.002f / 4.0f, 100100.0f},
        Corner{"WinterHigh", -9999.0f, 99.5f, 1.0f, 1085.0f, 115.5f / 4.0f, 102225.0f},
        Corner{"AtUpperBound", -9999.0f, 100.0f, 1.0f, 1100.0f, 16.0f / 3.0f, 100133.33f},
        // the wind at its window's lower bound is left out; 850 mbar, the lowest sea-level
        // pressure read, lies inside the pressure window: (850 + 3004) / 4 = 963.5 mbar
        Corner{"AtLowerBound", -9999.0f, -100.0f, 1.0f, 850.0f, 16.0f / 3.0f, 96350.0f},
        Corner{"OtherComponentUndefined", -9999.0f, 99.5f, -9999.0f, 1049.0f, 16.0f / 3.0f,
               101325.0f}),
    [](const auto& info) { return std::string(info.param.label); });

// Cells whose corners are all undefined take wind 0 and the ambient pressure (1010 mbar by
// default), or DEFAULT_PRESSURE when given.
TEST_F(WindField, CellWithoutDataTakesTheDefaults) {
  for (float presdef : {-9999.0f, 1005.0f}) {
    SCOPED_TRACE(presdef);
    make(3, 2);
    single_file(
        2, [](int, int, int) { return -9999.0f; }, [](int, int, int) { return -9999.0f; },
        [](int, int, int) { return -9999.0f; });
    wind_def.presdef = presdef;
    init();
    const float want = presdef > 0.0f ? 100500.0f : 101000.0f;
    for (int c = 1; c <= grid_def.ncells; ++c) {
      EXPECT_EQ(wind_def.wndx(c), 0.0f);
      EXPECT_FLOAT_EQ(wind_def.pressatm(c), want) << "cell " << c;
      EXPECT_NEAR(wind_def.dpatmx(c), 0.0f, 1e-6f) << "cell " << c;
    }
  }
}

// Wind (6, 8) m/s, |W| = 10: in the Eulerian frame the stress is 0.0012 Cd(10) 10 (6, 8) with
// Cd(10) = (0.4 / (14.56 - 2 ln 10))^2; the Lagrangian frame leaves the stress to the implicit
// drag. A stress file (kind 7) holds the stress itself in N/m^2, tau/rhow = (6, 8)/1025 m^2/s^2,
// written whatever the frame.
TEST_F(WindField, StressByFrameAndFileKind) {
  const double cd = std::pow(0.4 / (14.56 - 2.0 * std::log(10.0)), 2.0);
  struct Case {
    int kind, frame;
    double taux, tauy;
  };
  const Case cases[] = {{kWndWindPressure, 0, 0.0012 * cd * 10 * 6, 0.0012 * cd * 10 * 8},
                        {kWndWindPressure, 1, 0.0, 0.0},
                        {kWndStressPressure, 0, 6.0 / 1025.0, 8.0 / 1025.0},
                        {kWndStressPressure, 1, 6.0 / 1025.0, 8.0 / 1025.0}};
  for (const Case& cs : cases) {
    SCOPED_TRACE("kind " + std::to_string(cs.kind) + " frame " + std::to_string(cs.frame));
    make(3, 2);
    single_file(
        2, [](int, int, int) { return 6.0f; }, [](int, int, int) { return 8.0f; },
        [](int, int, int) { return 1010.0f; }, cs.kind);
    wind_def.windframe = cs.frame;
    init();
    wind_def.windframe = cs.frame;  // a stress file has set the Eulerian frame
    eval(0.5);
    for (int c = 1; c <= grid_def.ncells; ++c) {
      EXPECT_NEAR(wind_def.tauwindx(c), cs.taux, 1e-6 * std::fabs(cs.taux) + 1e-12);
      EXPECT_NEAR(wind_def.tauwindy(c), cs.tauy, 1e-6 * std::fabs(cs.tauy) + 1e-12);
    }
  }
}

// The wind factor scales every snapshot once; a grid turned by 90 degrees turns the wind
// (east wind u = 2 becomes v' = -2 in the grid's axes).
TEST_F(WindField, WindFactorAndGridAngle) {
  make(3, 2);
  single_file(
      3, [](int, int, int) { return 2.0f; }, [](int, int, int) { return 0.0f; },
      [](int, int, int) { return 1010.0f; });
  wind_def.wndfac = 1.5f;
  grid_def.gridangle = 90.0f;
  init();
  eval(1.5);
  EXPECT_NEAR(wind_def.wndx(2), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(wind_def.wndy(2), -3.0f);
}

// Pressure linear in x, 1000 mbar + 0.2 mbar/m x: the gradient is 20 Pa/m, so dpatmx =
// 20 / 1025 m/s^2 in the interior and dpatmy = 0. At the walls the level's operator takes the
// cell's own head on the wall face: the gradient there lies between 0 and the interior value
// instead of jumping by 1e5 Pa over a cell.
TEST_F(WindField, LinearPressureGivesItsSlopeWithoutEdgeSpikes) {
  make(5, 3);
  single_file(
      2, [](int, int, int) { return 0.0f; }, [](int, int, int) { return 0.0f; },
      [](int, int j, int) { return 1000.0f + 0.2f * 10.0f * (j - 1); });
  init();
  const auto& g = grid_def;
  const auto& w = wind_def;
  const float want = 20.0f / 1025.0f;
  for (int c = 1; c <= g.ncells; ++c) {
    SCOPED_TRACE("cell " + std::to_string(c) + " at x = " + std::to_string(g.x(c)));
    EXPECT_NEAR(w.pressatm(c), 100000.0f + 20.0f * g.x(c), 0.05f);
    EXPECT_NEAR(w.dpatmy(c), 0.0f, 1e-6f * want);
    if (g.x(c) > 10.0f && g.x(c) < 40.0f)
      EXPECT_NEAR(w.dpatmx(c), want, 1e-4f * want);
    else
      EXPECT_TRUE(w.dpatmx(c) >= 0.0f && w.dpatmx(c) <= want * 1.0001f) << w.dpatmx(c);
  }
}

// On a telescoping grid the air-pressure head's gradient is the level's own: a water level
// standing against the pressure, g eta = -(p_air - p_ambient)/rhow, gives the head a gradient
// that cancels the level's in every cell, the joint cell's included, so still water stays
// still. The pressure is 1000 mbar + 0.2 mbar/m x + 0.1 mbar/m y: about (20, 10) Pa/m / 1025 at
// the joint cell.
TEST_F(WindField, TelescopingGridHeadGradientCancelsTheLevelAgainstIt) {
  make(9, 6);  // the settings; the grid is replaced by the telescoping one, 9 m x 6 m
  const int joint = test::make_telescoping();
  auto& g = grid_def;
  g.xglobal = g.x;
  g.yglobal = g.y;
  INTP_SETUP();
  DERIV_DEFAULTS();
  DERIV_INIT();
  auto& f = flow_def;
  f.iwet.resize(g.ncellstot, 0);
  for (int i = 1; i <= g.ncells; ++i) f.iwet(i) = 1;
  for (auto* a : {&f.p, &f.dpx, &f.dpy}) a->resize(g.ncellstot, 0.0f);
  f.pk.resize(g.ncellstot, g.nmaxfaces, 0.0f);
  ASSERT_GT(g.ncellsjnt, 0);
  // Wind grid: 7 rows 1 m apart from y = 6, 10 columns 1 m apart from x = 0.
  auto& w = wind_def;
  w.niwnd = 7;
  w.njwnd = 10;
  w.wndgrd = {6.0f, 0.0f, 1.0f, 1.0f};
  single_file(
      2, [](int, int, int) { return 0.0f; }, [](int, int, int) { return 0.0f; },
      [](int i, int j, int) { return 1000.0f + 0.2f * (j - 1) + 0.1f * (6.0f - (i - 1)); });
  init();
  // The level against the head, and both gradients iterated to their fixed point as the outer
  // iterations of the steps do.
  for (int n = 0; n < 12; ++n) {
    for (int i = 1; i <= g.ncells; ++i) f.p(i) = -w.pahead(i);
    level_operator_gradient(f.p, f.pk, f.dpx, f.dpy);
    eval(0.5);
  }
  for (int c = 1; c <= g.ncells; ++c) {
    SCOPED_TRACE("cell " + std::to_string(c) + (c == joint ? " (joint)" : ""));
    EXPECT_NEAR(w.dpatmx(c) + f.dpx(c), 0.0f, 1e-8f);
    EXPECT_NEAR(w.dpatmy(c) + f.dpy(c), 0.0f, 1e-8f);
  }
  EXPECT_NEAR(w.dpatmx(joint), 20.0f / 1025.0f, 1e-3f * 20.0f / 1025.0f);
  EXPECT_NEAR(w.dpatmy(joint), 10.0f / 1025.0f, 1e-3f * 20.0f / 1025.0f);
}

// The same pressure field in mbar, p(i, j) = 1000 + 2 j + 1.5 i, and wind, given as an
// Oceanweather wind and pressure file pair and as a single file, gives the same pressure in Pa
// on the cells: linear in the point indices, so at a cell centre (x, y) (degrees here, the
// Oceanweather grid being geographic) p = 1000 + 2 (x/10 + 1) + 1.5 ((20 - y)/10 + 1) mbar.
// Two snapshots, at 00:00 and 01:00 on the start day 17 June 2013 (day 41442 after
// 30 December 1899), the second 4 mbar higher.
TEST_F(WindField, OceanweatherAndSingleFileGiveTheSamePressure) {
  const auto pres = [](int i, int j, int k) { return 1000.0f + 2.0f * j + 1.5f * i + 4.0f * k; };
  const auto wind = [](int i, int j, int k) { return 3.0f + 0.5f * i - 0.25f * j + k; };
  std::vector<float> single(6), owi(6);
  for (int kind : {kWndWindPressure, kWndOceanweather}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    make(3, 2);
    if (kind == kWndWindPressure) {
      single_file(2, wind, wind, pres);
    } else {
      oceanweather_files(2, 2, wind, pres);
    }
    init();
    eval(0.5);
    const auto& g = grid_def;
    ASSERT_EQ(wind_def.niwnd, 3);
    ASSERT_EQ(wind_def.njwnd, 4);
    EXPECT_DOUBLE_EQ(wind_def.tpres1, 0.0);
    EXPECT_DOUBLE_EQ(wind_def.tpres2, 1.0);
    for (int c = 1; c <= 6; ++c) {
      const float mbar = 1000.0f + 2.0f * (g.x(c) / 10.0f + 1.0f) +
                         1.5f * ((20.0f - g.y(c)) / 10.0f + 1.0f) + 2.0f;  // half of 4 mbar
      EXPECT_NEAR(wind_def.pressatm(c), 100.0f * mbar, 0.02f) << "cell " << c;
      (kind == kWndWindPressure ? single : owi)[c - 1] = wind_def.pressatm(c);
    }
  }
  for (int c = 0; c < 6; ++c) EXPECT_NEAR(owi[c], single[c], 0.01f) << "cell " << c + 1;
}

// The Oceanweather wind and pressure files keep their own snapshots and ends: with three
// hourly wind snapshots (u = 1 + k) and two pressure snapshots (1000 + 4 k mbar), the pressure
// file ends first and holds 1004 mbar while the wind goes on; each end is reported once.
TEST_F(WindField, OceanweatherFilesEndEachInTurn) {
  make(3, 2);
  oceanweather_files(
      3, 2, [](int, int, int k) { return 1.0f + k; },
      [](int, int, int k) { return 1000.0f + 4.0f * k; });
  const auto& w = wind_def;
  std::string out = init();
  struct Step {
    double t;
    float u, p;  // p in Pa
    double t1, t2, tp1, tp2;
    bool wind_end, pres_end;
  };
  const Step steps[] = {{0.5, 1.5f, 100200.0f, 0.0, 1.0, 0.0, 1.0, false, false},
                        {1.5, 2.5f, 100400.0f, 1.0, 2.0, 1.0, 1.0, false, true},
                        {2.5, 3.0f, 100400.0f, 2.0, 2.0, 1.0, 1.0, true, true},
                        {3.5, 3.0f, 100400.0f, 2.0, 2.0, 1.0, 1.0, true, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE("t = " + std::to_string(s.t));
    out += eval(s.t);
    EXPECT_FLOAT_EQ(w.wndx(3), s.u);
    EXPECT_FLOAT_EQ(w.wndy(3), s.u);
    EXPECT_FLOAT_EQ(w.pressatm(3), s.p);
    EXPECT_DOUBLE_EQ(w.twnd1, s.t1);
    EXPECT_DOUBLE_EQ(w.twnd2, s.t2);
    EXPECT_DOUBLE_EQ(w.tpres1, s.tp1);
    EXPECT_DOUBLE_EQ(w.tpres2, s.tp2);
    EXPECT_EQ(w.wndeof, s.wind_end);
    EXPECT_EQ(w.preseof, s.pres_end);
  }
  EXPECT_EQ(count(out, "WARNING: End of Oceanweather Wind File Reached"), 1) << out;
  EXPECT_EQ(count(out, "WARNING: End of Oceanweather Pressure File Reached"), 1) << out;
}

// A field of an Oceanweather file whose last line holds a number more than the field takes
// stops the set-up naming the file and the line: a decimal comma ("5,5" read as 5 and 5) or a
// number after the field, in any snapshot. Wind file: line 1 its header, then per snapshot a
// header line and the x and y fields a line each (lines 2-4, 5-7); pressure file: lines 2-3,
// 4-5.
TEST_F(WindField, OceanweatherFieldsAreTakenWhole) {
  struct Case {
    const char* file;
    int line;
    bool comma;  // else " 7" after the field
    const char* said;
  };
  for (const Case& c : {Case{"storm.win", 4, false, "Field 2 of snapshot 1 on line 4 of "},
                        Case{"storm.win", 6, true, "Field 1 of snapshot 2 on line 6 of "},
                        Case{"storm.pre", 5, false, "Field 1 of snapshot 2 on line 5 of "}}) {
    SCOPED_TRACE(c.said);
    make(3, 2);
    oceanweather_files(
        2, 2, [](int, int, int) { return 5.0f; }, [](int, int, int) { return 1000.0f; });
    std::string text = test::read_file(dir / c.file);
    std::size_t at = 0;
    for (int k = 1; k < c.line; ++k) at = text.find('\n', at) + 1;
    if (c.comma)
      text.replace(text.find(" 5.000000", at), 9, " 5,5");
    else
      text.insert(text.find('\n', at), " 7");
    test::write_file(dir / c.file, text);
    ConsoleCapture con;
    EXPECT_THROW(WIND_INIT(), FatalStop);
    const std::string out = con.output();
    EXPECT_NE(out.find(std::string(c.said) + (dir / c.file).string() +
                       " holds more values than it takes"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("decimal mark is a point") != std::string::npos, c.comma) << out;
  }
}

// A snapshot that cannot be read (a word where a number belongs, a field cut short) stops the
// run naming the file: holding the last snapshot would blow a wind the file does not give.
TEST_F(WindField, UnreadableSnapshotStopsTheRun) {
  // Two whole snapshots, at 0 and 1 h, then one that cannot be read.
  std::string fleet;
  for (const char* hour : {"00", "01"}) {
    fleet += std::string("20130617") + hour + "\n";
    for (int n = 0; n < 12; ++n) fleet += "10.0\n";
    for (int n = 0; n < 12; ++n) fleet += "90.0\n";
  }
  fleet += "2013061702\n10.0\nten\n";
  std::string single;
  for (int n = 0; n < 24; ++n) single += "1.0 2.0 1000.0\n";
  single += "1.0 2.0 1000.0\n1.0 x 1000.0\n";
  // Each file is read through at the set-up: the fleet file's third snapshot, and the single
  // file's 26th record (the second of the third snapshot), stop the run there, naming the file
  // and the line of the value.
  const struct {
    const std::string& text;
    int kind;
    std::string said;
  } cases[] = {
      {fleet, kWndFleet,
       "ERROR: Invalid format for Meteorologic Fleet File " + (dir / "met.dat").string() +
           "\n  Line 53: \"ten\" is not a number (Speed 2)"},
      {single, kWndWindPressure,
       "ERROR: Invalid format for Meteorologic Single File " + (dir / "met.dat").string() +
           "\n  Line 26: value 2 of point record 26 is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    wind_def = WindDef{};
    make(3, 2);
    run_def.jdaystart = 41442.0;
    run_def.jhrsstart = 41442.0 * 24.0;
    test::write_file(dir / "met.dat", c.text);
    auto& w = wind_def;
    w.wndfile = "met.dat";
    w.wndfldon = true;
    w.wndfldkind = c.kind;
    if (c.kind == kWndWindPressure) {
      w.presfldon = true;
      w.dtwnd = 1.0;
    }
    ConsoleCapture con("\n");
    EXPECT_THROW(WIND_INIT(), FatalStop);
    EXPECT_NE(con.output().find(c.said), std::string::npos) << con.output();
  }
}

// A fleet file (kind 3) gives dated wind snapshots and no pressure: 10 m/s from the east
// (90 deg: u = -10) at 00:00, from the north (0 deg: v = -10) at 01:00 on the start day, so at
// 00:30 the wind is (-5, -5); no pressure array is made.
TEST_F(WindField, FleetFileGivesWindOnly) {
  make(3, 2);
  run_def.jdaystart = 41442.0;
  run_def.jhrsstart = 41442.0 * 24.0;
  fleet_file("90.0", "0.0");
  auto& w = wind_def;
  init();
  eval(0.5);
  EXPECT_DOUBLE_EQ(w.twnd1, 0.0);
  EXPECT_DOUBLE_EQ(w.twnd2, 1.0);
  for (int c = 1; c <= grid_def.ncells; ++c) {
    EXPECT_NEAR(w.wndx(c), -5.0f, 1e-5f) << "cell " << c;
    EXPECT_NEAR(w.wndy(c), -5.0f, 1e-5f) << "cell " << c;
  }
  EXPECT_EQ(w.patm1.size(), 0);
  EXPECT_EQ(w.pwndgrd.size(), 0u);
}

// The snapshots of a fleet file are used in the order of their dates. Four snapshots of the 12
// points of make(3, 2), from the east (90 deg: u = -speed): 0 m/s, then 15 m/s in the other
// three. Dated 00, 01, 02, 03 the wind at 01:00 is the file's 15 m/s; dated 00, 02, 01, 03
// (or with a date written twice) the set-up stops at the third date line (line 51: each
// snapshot is a date line and 24 value lines) naming the file, where the snapshots in file
// order gave 7.5 m/s at 01:00, half way from 0 at 00 to 15 at 02.
TEST_F(WindField, FleetSnapshotsFollowTheirDates) {
  const auto fleet = [&](const std::vector<std::string>& hours) {
    std::string text;
    for (std::size_t k = 0; k < hours.size(); ++k) {
      text += "20130617" + hours[k] + "\n";
      for (int n = 0; n < 12; ++n) text += k == 0 ? "0.0\n" : "15.0\n";
      for (int n = 0; n < 12; ++n) text += "90.0\n";
    }
    test::write_file(dir / "fleet.dat", text);
    // The run starts with the file, at 00:00 on 17 June 2013 (day 41442).
    run_def.jdaystart = 41442.0;
    run_def.jhrsstart = 41442.0 * 24.0;
    auto& w = wind_def;
    w.wndfile = "fleet.dat";
    w.wndfldon = true;
    w.presfldon = false;
    w.wndfldkind = kWndFleet;
  };
  const auto start = [&] {
    make(3, 2);
    run_def.jdaystart = 41442.0;
    run_def.jhrsstart = 41442.0 * 24.0;
  };
  start();
  fleet({"00", "01", "02", "03"});
  init();
  eval(1.0);
  for (int c = 1; c <= grid_def.ncells; ++c) EXPECT_NEAR(wind_def.wndx(c), -15.0f, 1e-5f);
  const std::string file = (dir / "fleet.dat").string();
  for (const auto& [hours, says] :
       {std::pair<std::vector<std::string>, std::string>{
            {"00", "02", "01", "03"},
            "Line 51: snapshot 3 at 2013061701 is not after snapshot 2 of line 26 at 2013061702"},
        {{"00", "01", "01", "03"},
         "Line 51: snapshot 3 at 2013061701 is not after snapshot 2 of line 26 at 2013061701"}}) {
    SCOPED_TRACE(says);
    start();
    fleet(hours);
    ConsoleCapture con("\n");
    EXPECT_THROW(WIND_INIT(), FatalStop);
    EXPECT_NE(con.output().find("ERROR: Times do not increase in " + file + "\n  " + says),
              std::string::npos)
        << con.output();
  }
}

// GRID_PARAM rows and columns that the file does not hold stop the run before anything of
// that size is allocated, naming the file and the size. The files hold two snapshots of the
// 3 x 4 points of make(3, 2): a single file 24 point lines, a fleet file per snapshot a date
// line, 12 speed and 12 direction lines (50 lines in all).
TEST_F(WindField, GridSizeTheFileDoesNotHoldStops) {
  const struct {
    int kind, ni, nj;
    const char* says;
  } cases[] = {
      {kWndWindPressure, 100000, 100000,
       "GRID_PARAM: 100000 rows x 100000 columns = 10000000000 points per snapshot"},
      {kWndWindPressure, 1000, 1000, "One snapshot takes at least 6000000 bytes; the file has "},
      {kWndWindPressure, 5, 5, "The file holds 24 point records, fewer than one snapshot"},
      {kWndWindPressure, 4, 4,
       "The file holds 24 point records, not a whole number of snapshots (1 and 8 left over)"},
      {kWndStressPressure, 4, 5, "not a whole number of snapshots (1 and 4 left over)"},
      {kWndFleet, 40000, 40000, "One snapshot takes at least 6400000011 bytes"},
      // 15 points: the date line of the second snapshot stands where direction 10 belongs.
      {kWndFleet, 3, 5, "Line 26: the first snapshot holds 24 of its 30 speeds and directions"},
      {kWndFleet, 2, 4, "Line 18 follows the 16 speeds and directions of the first snapshot"},
      {kWndFleet, 5, 5, "Line 26: the first snapshot holds 24 of its 50 speeds and directions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    make(3, 2);
    if (c.kind == kWndFleet)
      fleet_file();
    else
      single_file(
          2, [](int, int, int) { return 0.0f; }, [](int, int, int) { return 0.0f; },
          [](int, int, int) { return 1010.0f; }, c.kind);
    auto& w = wind_def;
    w.niwnd = c.ni;
    w.njwnd = c.nj;
    ConsoleCapture con;
    EXPECT_THROW(WIND_INIT(), FatalStop);
    const std::string out = con.output();
    EXPECT_NE(out.find("ERROR: Wind grid size does not match the wind file " +
                       (dir / w.wndfile).string()),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find(c.says), std::string::npos);
    // Nothing of the grid's size was made.
    EXPECT_EQ(w.xwnd.size(), 0u);
    EXPECT_EQ(w.uwndgrd.size(), 0u);
    EXPECT_EQ(w.pwndgrd.size(), 0u);
  }
  // The sizes the files hold set up without a word.
  for (int kind : {kWndWindPressure, kWndFleet}) {
    make(3, 2);
    if (kind == kWndFleet)
      fleet_file();
    else
      single_file(
          2, [](int, int, int) { return 0.0f; }, [](int, int, int) { return 0.0f; },
          [](int, int, int) { return 1010.0f; });
    EXPECT_EQ(init().find("ERROR"), std::string::npos);
  }
}

// A speed or direction line of a fleet file holding a number more than it takes stops the
// set-up naming the file and the line: a decimal comma ("10,5" read as 10 and 5) or a second
// number on the line, in the first snapshot or a later one. The file holds two snapshots of
// 3 x 4 points: lines 1 and 26 the dates, 2-13 and 27-38 the speeds, 14-25 and 39-50 the
// directions.
TEST_F(WindField, FleetLinesAreTakenWhole) {
  struct Case {
    int line;
    const char* text;
    const char* said;
    bool comma;
  };
  for (const Case& c : {Case{3, "10,5", "Speed 2 on line 3 of ", true},
                        Case{3, "10.0 7", "Speed 2 on line 3 of ", false},
                        Case{40, "90,5", "Direction 2 on line 40 of ", true},
                        Case{28, "10.0 7", "Speed 2 on line 28 of ", false}}) {
    SCOPED_TRACE(c.said);
    make(3, 2);
    fleet_file("90.0", "90.0", c.line, c.text);
    ConsoleCapture con;
    EXPECT_THROW(WIND_INIT(), FatalStop);
    const std::string out = con.output();
    EXPECT_NE(out.find(std::string(c.said) + (dir / "fleet.dat").string() +
                       " holds more values than it takes"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("decimal mark is a point") != std::string::npos, c.comma) << out;
  }
}

// A fleet file's lines after the first snapshot are read as the first snapshot's are, and
// values beyond sense stop: each case stops the set-up naming the file and the line (the file
// holds two snapshots of 3 x 4 points: lines 1 and 26 the dates, 2-13 and 27-38 the speeds,
// 14-25 and 39-50 the directions).
TEST_F(WindField, FleetLinesAfterTheFirstSnapshotAndValuesBeyondSenseStop) {
  struct Case {
    int line;
    const char* text;
    const char* says;
  };
  for (const Case& c :
       {Case{30, "", "Line 30: the line of Speed 4 is empty (one value a line)"},
        Case{30, "10.0\n10.0",
             "Line 51 follows the 24 speeds and directions of snapshot 2 but is not a date line"},
        Case{28, "-10.0", "The value of speed 2 of "},
        Case{40, "1e30", "The value of direction 2 of "},
        Case{3, "-0.5", "The value of speed 2 of "},
        Case{26, "2013061701 5", "The date line on line 26 of "},
        Case{26, "2013136101",
             "Line 26 follows the 24 speeds and directions of the first snapshot but is not a "
             "date line: \"2013136101\""}}) {
    SCOPED_TRACE(c.says);
    make(3, 2);
    run_def.jdaystart = 41442.0;
    run_def.jhrsstart = 41442.0 * 24.0;
    fleet_file("90.0", "90.0", c.line, c.text);
    ConsoleCapture con("\n");
    EXPECT_THROW(WIND_INIT(), FatalStop);
    const std::string out = con.output();
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_NE(out.find((dir / "fleet.dat").string()), std::string::npos) << out;
  }
}

// The snapshot readers of the run hold a line to the set-up's rule: given the file's name and
// its line count, a value line holding a number more stops the run naming the file and the
// line, however the file came to hold it after the set-up.
TEST_F(WindField, SnapshotReadersOfTheRunTakeLinesWhole) {
  const auto file = (dir / "met.dat").string();
  struct Case {
    const char* what;
    const char* text;
    const char* says;
  };
  for (const Case& c : {Case{"single", "1 2 1000\n3 4 1000 7\n", "on line 2 of "},
                        Case{"fleet", "2013061700\n10\n10 7\n90\n90\n", "Speed 2 on line 3 of "}}) {
    SCOPED_TRACE(c.what);
    test::write_file(file, c.text);
    RecordReader unit;
    unit.open(file, std::string(c.what) == "single" ? "met-single" : "met-fleet");
    Array2<float> u(1, 2), v(1, 2), p(1, 2);
    double t = 0.0;
    SeriesTimes times("snapshot");
    int status = 0;
    ConsoleCapture con("\n");
    if (std::string(c.what) == "single")
      EXPECT_THROW(MET_SINGLE_READ(unit, 1, 2, t, u, v, p, 1.0, status), FatalStop);
    else
      EXPECT_THROW(MET_FLEET_READ(unit, 1, 2, t, u, v, status, times), FatalStop);
    EXPECT_NE(con.output().find(std::string(c.says) + file), std::string::npos) << con.output();
  }
}

// A pressure field needs a wind field.
TEST_F(WindField, PressureWithoutWindStops) {
  make(3, 2);
  single_file(
      2, [](int, int, int) { return 0.0f; }, [](int, int, int) { return 0.0f; },
      [](int, int, int) { return 1010.0f; });
  wind_def.wndfldon = false;
  ConsoleCapture con;
  EXPECT_THROW(WIND_INIT(), FatalStop);
  const std::string msg = "ERROR: Cannot have variable pressure field without variable wind field";
  EXPECT_NE(con.output().find(msg), std::string::npos);
  EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find(msg), std::string::npos);
}

// A single file without a time between snapshots, or one that does not exist, stops the run.
TEST_F(WindField, SingleFileSetUpErrors) {
  make(3, 2);
  single_file(
      2, [](int, int, int) { return 0.0f; }, [](int, int, int) { return 0.0f; },
      [](int, int, int) { return 1010.0f; });
  wind_def.dtwnd = 0.0;
  {
    ConsoleCapture con;
    EXPECT_THROW(WIND_INIT(), FatalStop);
    EXPECT_NE(con.output().find("WIND_TIME_INCREMENT"), std::string::npos) << con.output();
  }
  wind_def.dtwnd = 1.0;
  wind_def.wndfile = "gone.dat";
  ConsoleCapture con;
  EXPECT_THROW(WIND_INIT(), FatalStop);
  EXPECT_NE(
      con.output().find("ERROR: Wind/Pressure File: " + (dir / "gone.dat").string() + " not found"),
      std::string::npos)
      << con.output();
}

// A winter high of 1046 to 1055 mbar (3 mbar per 10 m column of the wind grid, columns at x =
// 0, 10, 20, 30 m) reaches the cells as it is: the cell centres at x = 5, 15 and 25 m take 1047.5,
// 1050.5 and 1053.5 mbar, the gradient 30 Pa/m, without a word. The cells hold the pressure
// whatever the ramp; the ramp scales its gradient alone (half of it at ramp 0.5).
TEST_F(WindField, WinterHighReachesTheCellsAndTheRampActsOnItsGradient) {
  make(3, 2);
  single_file(
      2, [](int, int, int) { return 0.0f; }, [](int, int, int) { return 0.0f; },
      [](int, int j, int) { return 1046.0f + 3.0f * static_cast<float>(j - 1); });
  const std::string out = init(0.0, 1.0f);
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  const float want[3] = {104750.0f, 105050.0f, 105350.0f};
  Array1<float> full(grid_def.ncells);
  for (int c = 1; c <= grid_def.ncells; ++c) {
    EXPECT_FLOAT_EQ(wind_def.pressatm(c), want[(c - 1) % 3]) << "cell " << c;
    full(c) = wind_def.dpatmx(c);
  }
  EXPECT_NEAR(full(2), 30.0f / 1025.0f, 1e-6f);  // the middle column's cells
  eval(0.0, 0.5f);
  for (int c = 1; c <= grid_def.ncells; ++c) {
    EXPECT_FLOAT_EQ(wind_def.pressatm(c), want[(c - 1) % 3]) << "cell " << c;
    EXPECT_NEAR(wind_def.dpatmx(c), 0.5f * full(c), 1e-7f) << "cell " << c;
  }
}

// Cells inside the wind grid whose four corners hold no valid pressure take the default and are
// counted: with the columns x = 20 and 30 m undefined, the two cells of the eastern column have
// no valid corner. The count is said once, and again when it changes (snapshot 2: every corner
// valid, no word; snapshot 3: the eastern column again).
TEST_F(WindField, CellsWithoutAValidCornerAreCounted) {
  make(3, 2);
  single_file(
      3, [](int, int, int) { return 0.0f; }, [](int, int, int) { return 0.0f; },
      [](int, int j, int k) { return (k != 1 && j >= 3) ? -9999.0f : 1012.0f; });
  std::string out = init(0.0);
  const std::string said =
      "WARNING: 2 of 6 cells have no valid pressure at a corner of their wind-grid cell";
  EXPECT_EQ(count(out, said), 1) << out;
  EXPECT_NE(out.find("they take the default pressure 1010 mbar"), std::string::npos) << out;
  EXPECT_FLOAT_EQ(wind_def.pressatm(3), 101000.0f);
  EXPECT_FLOAT_EQ(wind_def.pressatm(2), 101200.0f);
  out = eval(0.5);
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  out = eval(1.5);  // reads snapshot 3
  EXPECT_EQ(count(out, said), 1) << out;
}

// A fleet or Oceanweather file whose snapshots all lie outside the run (a day of 24 h from its
// start) stops the set-up naming the file, its first and last snapshot and the run's span: a
// year after the run, the day before it. A file that reaches into the run is taken: one whose
// snapshots start in the run, one that starts before the run and ends in it. The files hold
// snapshots at 00:00 and 01:00 on 17 June 2013; the run starts `start` hours from then.
TEST_F(WindField, SnapshotsOutsideTheRunStop) {
  struct Case {
    const char* what;
    double start;      // h after 2013-06-17 00:00
    const char* span;  // the file's first and last snapshot from the run's start, empty: taken
  };
  const Case cases[] = {
      {"a year after the run", -8760.0, "(8760 h) to "},
      {"the day before", 25.0, "(-25 h) to "},
      {"starting in the run", -3.0, ""},
      {"ending in the run", 1.0, ""},
  };
  for (const bool fleet : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(fleet ? "fleet file " : "Oceanweather files ") + c.what);
      make(3, 2);
      if (fleet)
        fleet_file();
      else
        oceanweather_files(
            2, 2, [](int, int, int) { return 1.0f; }, [](int, int, int) { return 1000.0f; });
      run_def.jhrsstart = 41442.0 * 24.0 + c.start;
      run_def.jdaystart = run_def.jhrsstart / 24.0;
      run_def.durationhrs = 24.0;
      run_def.timeend = 24.0 * 3600.0;
      ConsoleCapture con;
      if (!*c.span) {
        EXPECT_NO_THROW(WIND_INIT()) << con.output();
        continue;
      }
      EXPECT_THROW(WIND_INIT(), FatalStop);
      const std::string file = (dir / (fleet ? "fleet.dat" : "storm.win")).string();
      EXPECT_NE(con.output().find("ERROR: No record of " + file + " lies within the run"),
                std::string::npos)
          << con.output();
      EXPECT_NE(con.output().find(c.span), std::string::npos) << con.output();
      EXPECT_NE(con.output().find("The run goes from "), std::string::npos) << con.output();
    }
  }
}

// The time interpolation between two snapshots, times the ramp: linear in time between them,
// the previous snapshot before, the next after; and a value both snapshots hold is kept to the
// last bit at every time between them (an air pressure of about 1e5 Pa that varied by its
// rounding from step to step pushed the water).
TEST(MetTimeInterpolation, LinearBetweenSnapshotsAndExactWhereTheyAgree) {
  Array1<float> prev(2), next(2), out(2);
  prev(1) = 10.0f;
  next(1) = 30.0f;
  prev(2) = next(2) = 101325.0f;
  struct Case {
    double t;
    float ramp, want;
  };
  // Snapshots at 2 h and 6 h: at 3 h a quarter of the way, 10 + 0.25 * 20 = 15.
  for (const Case& c : {Case{1.0, 1.0f, 10.0f}, Case{2.0, 1.0f, 10.0f}, Case{3.0, 1.0f, 15.0f},
                        Case{5.0, 0.5f, 12.5f}, Case{6.0, 1.0f, 30.0f}, Case{7.0, 0.5f, 15.0f}}) {
    INTP_MET2HR(c.t, 2.0, 6.0, c.ramp, 2, 2, out, prev, next);
    EXPECT_NEAR(out(1), c.want, 1e-5f) << c.t << " h, ramp " << c.ramp;
  }
  int off = 0;
  for (int step = 0; step <= 720; ++step) {
    INTP_MET2HR(2.0 + step / 180.0, 2.0, 6.0, 1.0f, 2, 2, out, prev, next);
    off += out(2) != 101325.0f ? 1 : 0;
  }
  EXPECT_EQ(off, 0) << "times between the snapshots at which the shared value moved";
}

}  // namespace
}  // namespace zor
