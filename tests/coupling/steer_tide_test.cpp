// The tide level of the steering: the mean over the water-level boundaries of their ramp-blended
// forced level at the middle cell of each string, for every kind of water-level boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/feature.h"
#include "coupling/steer_lib.h"
#include "support/bnd_records.h"
#include "support/test_constants.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::kDeg;

class TideLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    bnd_def = BndDef{};
    run_def = RunDef{};
    run_def.ramp = 1.0f;
  }
  void TearDown() override { SetUp(); }
  static float level_at(double seconds) {
    float level = -99.0f;
    TIDE_ELEV_AT_TIME(seconds, level);
    return level;
  }
  // The boundary update's own values at `hours` with the current ramp and start of year.
  static void boundary_update(double hours) {
    run_def.timehrs = hours;
    BND_STRING_LIST();
    BND_UPDATE();
  }
  // A single-level record of n cells: constant `value` (or a curve set by the caller).
  static wse_bnd_type& add_level(int n, float value, double offset) {
    bnd_grow(bnd_def.wsebnd, bnd_def.nwsebnd);
    auto& r = bnd_def.wsebnd(bnd_def.nwsebnd);
    test::bnd_string_cells(r, n);
    r.gradterm.resize(n, 0.0f);
    r.wseconst = value;
    r.offset = offset;
    return r;
  }
  // A record whose series (times 0, 1, .. npts - 1 hours) give cell j the value f(t, j).
  template <class R, class F>
  static void series(R& r, Array2<float>& values, int npts, int order, F&& f) {
    r.npts = npts;
    r.order = order;
    r.times.resize(npts);
    values.resize(npts, r.ncells);
    for (int k = 1; k <= npts; ++k) {
      r.times(k) = k - 1;
      for (int j = 1; j <= r.ncells; ++j) values(k, j) = f(double(k - 1), j);
    }
  }
};

TEST_F(TideLevel, WithoutAWaterLevelBoundaryTheLevelIsZero) {
  // A flux boundary forces no level.
  bnd_grow(bnd_def.fluxbnd, bnd_def.nfluxbnd);
  bnd_def.fluxbnd(1).fluxconst = 50.0f;
  run_def.ramp = 0.7f;
  EXPECT_EQ(level_at(0.0), 0.0f);
  EXPECT_EQ(level_at(5.0e5), 0.0f);
}

TEST_F(TideLevel, HarmonicLevelIsTheCosineOfTimeMinusPhase) {
  struct Case {
    const char* what;
    float amp;
    double speed, phase, offset, seconds, expect;
  };
  // 0.1 + cos(0.5 rad/h x 1 h) = 0.97758; 1 m of 28.9841042 deg/h lagging by 30 deg at 2 h:
  // cos(57.9682084 - 30 deg) = 0.88321 (the phase added instead would give 0.0355).
  const std::vector<Case> cases = {
      {"0.5 rad/h at 0 s", 1.0f, 0.5, 0.0, 0.1, 0.0, 1.1},
      {"0.5 rad/h at 3600 s", 1.0f, 0.5, 0.0, 0.1, 3600.0, 0.97758},
      {"M2 lagging by 30 deg at 2 h", 1.0f, 28.9841042 * kDeg, 30.0 * kDeg, 0.0, 7200.0, 0.88321},
  };
  for (const Case& c : cases) {
    SetUp();
    run_def.tstartyrhrs = 777.0;  // the start of the year plays no part for harmonics
    auto& r = test::add_tidal_record(3, false, c.amp, c.speed, c.phase);
    r.offset = c.offset;
    EXPECT_NEAR(level_at(c.seconds), c.expect, 1e-5) << c.what;
  }
}

TEST_F(TideLevel, BoundariesAreAveragedAndBlendedWithTheirStartLevelsByTheRamp) {
  // Harmonic 0.1 + 1 m cos(0) = 1.1 m and a constant level 0.3 + 0.2 = 0.5 m; start levels
  // at the middle cells 0.2 m (cell 2 of 4) and 0.6 m (the one cell).
  auto& h = test::add_tidal_record(4, false, 1.0f, 0.5, 0.0);
  h.offset = 0.1;
  for (int j = 1; j <= 4; ++j) h.eta0(j) = 0.1f * j;
  auto& w = add_level(1, 0.3f, 0.2);
  w.eta0(1) = 0.6f;
  struct Case {
    float ramp;
    double seconds, expect;
  };
  const std::vector<Case> cases = {
      {1.0f, 0.0, (1.1 + 0.5) / 2},
      {0.5f, 0.0, (0.5 * 0.2 + 0.5 * 1.1 + 0.5 * 0.6 + 0.5 * 0.5) / 2},
      {0.0f, 0.0, (0.2 + 0.6) / 2},
      {0.0f, 12345.0, (0.2 + 0.6) / 2},  // before the ramp the time plays no part
  };
  for (const Case& c : cases) {
    run_def.ramp = c.ramp;
    EXPECT_NEAR(level_at(c.seconds), c.expect, 1e-6) << "ramp " << c.ramp;
  }
}

TEST_F(TideLevel, MiddleCellIsHalfTheStringRoundedDownButAtLeastTheFirst) {
  // Start level 10 j m at cell j; before the ramp the level is the middle cell's.
  struct Case {
    int n, cell;
  };
  for (const Case& c : std::vector<Case>{{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {7, 3}}) {
    SetUp();
    run_def.ramp = 0.0f;
    auto& r = test::add_tidal_record(c.n, false, 1.0f, 0.5, 0.0);
    for (int j = 1; j <= c.n; ++j) r.eta0(j) = 10.0f * j;
    EXPECT_FLOAT_EQ(level_at(3600.0), 10.0f * c.cell) << c.n << " cells";
  }
}

TEST_F(TideLevel, TidalStringGivesTheLevelItsBoundaryAppliesAtTheMiddleCell) {
  // Five cells, middle cell 2 with a phase lag of 0.2 rad: 0.5 m x nodal factor 1.1 at
  // 30 deg/h, 5 h into a run that starts 48 h into its year, equilibrium argument 200 deg,
  // phase 40 deg: 30 x 53 + 200 - 40 = 1750 deg = 310 deg.
  auto& r = test::add_tidal_record(5, true, 0.5f, 30.0 * kDeg, 40.0 * kDeg);
  r.nodalf(1) = 1.1f;
  r.eqarg(1) = 200.0 * kDeg;
  r.incdir = 0.0;  // an incident direction: the lags apply
  r.offset = 0.05;
  for (int j = 1; j <= 5; ++j) {
    r.lag(j, 1) = 0.1 * j;
    r.eta0(j) = 0.3f;
    r.gradterm(j) = 0.01f * (j - 2);  // measured from the middle cell
  }
  run_def.tstartyrhrs = 48.0;
  for (float ramp : {1.0f, 0.5f}) {
    run_def.ramp = ramp;
    const double forced = 0.05 + 0.55 * std::cos(310.0 * kDeg + 0.2);
    const float level = level_at(5.0 * 3600.0);
    EXPECT_NEAR(level, (1.0 - ramp) * 0.3 + ramp * forced, 1e-6) << "ramp " << ramp;
    boundary_update(5.0);
    EXPECT_NEAR(level, r.wsebc(2), 1e-6) << "ramp " << ramp;
  }
}

TEST_F(TideLevel, DatabaseStringsUseTheirMiddleCellsConstituents) {
  // tidal-database level, 3 cells (middle 1): 0.4 m x 1.5 at 30 deg/h, 1 h into a run that
  // starts 2 h into its year, phase 30 deg: 0.6 cos 60 deg = 0.3, + offset 0.05.
  // tidal-database level and velocity, 4 cells (middle 2): 0.2 m, argument 90 deg + 90 deg at
  // the same time and speed: -0.2. Cells other than the middle one carry 5 m.
  run_def.tstartyrhrs = 2.0;
  auto setup = [](auto& r, int n, int mid, float amp, double phase, float f, double eqarg) {
    test::bnd_string_cells(r, n);
    r.ncons = 1;
    r.amp.resize(n, 1, 5.0f);
    r.phase.resize(n, 1, 0.0);
    r.amp(mid, 1) = amp;
    r.phase(mid, 1) = phase;
    r.nodalf.resize(1, f);
    r.eqarg.resize(1, eqarg);
    r.speed.resize(1, 30.0 * kDeg);
  };
  bnd_grow(bnd_def.tdbwsebnd, bnd_def.ntdbwsebnd);
  auto& a = bnd_def.tdbwsebnd(1);
  setup(a, 3, 1, 0.4f, 30.0 * kDeg, 1.5f, 0.0);
  a.offset = 0.05;
  EXPECT_NEAR(level_at(3600.0), 0.35, 1e-6);

  bnd_grow(bnd_def.tdbwsevelbnd, bnd_def.ntdbwsevelbnd);
  auto& b = bnd_def.tdbwsevelbnd(1);
  setup(b, 4, 2, 0.2f, 0.0, 1.0f, 90.0 * kDeg);
  EXPECT_NEAR(level_at(3600.0), (0.35 - 0.2) / 2, 1e-6);
}

TEST_F(TideLevel, CurveIsInterpolatedAtMostQuadraticallyFromTheStoredPositionLeftUnchanged) {
  // Level t^3 at 0, 1, 2, 3 h, temporal order 3, at 1.5 h. From position 1 the window is 0, 1,
  // 2 h: Lagrange weights -0.125, 0.75, 0.375 give 0.75 + 3 = 3.75 (a cubic would give 3.375).
  // From position 2 the window is 1, 2, 3 h: weights 0.375, 0.75, -0.125 give 3.0.
  struct Case {
    int ipt;
    double expect;
  };
  for (const Case& c : std::vector<Case>{{1, 3.75}, {2, 3.0}}) {
    SetUp();
    auto& w = add_level(3, 0.0f, 0.25);
    w.wsebc.fill(-7.0f);
    w.npts = 4;
    w.order = 3;
    w.ipt = c.ipt;
    w.times.resize(4);
    w.values.resize(4);
    for (int k = 1; k <= 4; ++k) {
      w.times(k) = k - 1;
      w.values(k) = float((k - 1) * (k - 1) * (k - 1));
    }
    ConsoleCapture con;
    EXPECT_NEAR(level_at(1.5 * 3600.0), c.expect + 0.25, 1e-5) << "from " << c.ipt;
    EXPECT_EQ(w.ipt, c.ipt);
    EXPECT_EQ(w.wsebc(1), -7.0f) << "the boundary's own values stay";
    EXPECT_EQ(con.output(), "");
  }
}

TEST_F(TideLevel, LevelSeriesPerCellUseTheMiddleCellsSeriesAndTheBoundarysOffset) {
  // Five cells (middle 2) whose cell 2 follows 1 - t (t in hours), the others 9 m, offset
  // 0.1 m: at 0.5 h 0.6 m, the level the boundary itself applies there.
  bnd_grow(bnd_def.mwsebnd, bnd_def.nmwsebnd);
  auto& s = bnd_def.mwsebnd(1);
  test::bnd_string_cells(s, 5);
  s.offset = 0.1;
  series(s, s.values, 3, 2, [](double t, int j) { return j == 2 ? float(1.0 - t) : 9.0f; });
  const float level = level_at(1800.0);
  EXPECT_NEAR(level, 0.6, 1e-6);
  boundary_update(0.5);
  EXPECT_NEAR(level, s.wsebc(2), 1e-6);

  // With velocities, one cell following t^2 (quadratic: exact), at 1.5 h: 2.25 m.
  SetUp();
  bnd_grow(bnd_def.mwsevelbnd, bnd_def.nmwsevelbnd);
  auto& v = bnd_def.mwsevelbnd(1);
  test::bnd_string_cells(v, 1);
  series(v, v.wsevalues, 3, 2, [](double t, int) { return float(t * t); });
  EXPECT_NEAR(level_at(1.5 * 3600.0), 2.25, 1e-6);
}

}  // namespace
}  // namespace zor
