// Boundary values of a step: ramped fluxes, tidal and harmonic sums with their phase lags,
// level curves, per-cell series, tidal-database currents in the grid frame, and a restarted
// step that goes back in time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/feature.h"
#include "support/bnd_records.h"
#include "support/test_constants.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::kDeg;
using test::kPi;

class BndUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    bnd_def = BndDef{};
    run_def = RunDef{};
    run_def.ramp = 1.0f;
  }
  static void at(double hours, float ramp = 1.0f, double t0 = 0.0) {
    run_def.timehrs = hours;
    run_def.ramp = ramp;
    run_def.tstartyrhrs = t0;
  }
  // The values at the time set by at(), the records made here joining the string list first.
  static void update() {
    BND_STRING_LIST();
    BND_UPDATE();
  }
  template <class R>
  static void cells(R& r, int n) {
    test::bnd_string_cells(r, n);
  }
  // A discharge curve of the given records and interpolation order on flux record q.
  static void set_curve(flux_bnd_type& q, const std::vector<double>& t, const std::vector<float>& v,
                        int order) {
    q.fluxtype = 2;
    q.npts = static_cast<int>(t.size());
    q.times.resize(q.npts);
    q.values.resize(q.npts);
    for (int k = 1; k <= q.npts; ++k) q.times(k) = t[k - 1], q.values(k) = v[k - 1];
    q.order = order;
    q.ipt = 1;
  }
  // A tidal or harmonic record of n cells and one constituent.
  static tidal_bnd_type& tidal(int n, bool is_tidal, float amp, double speed, double phase) {
    return test::add_tidal_record(n, is_tidal, amp, speed, phase);
  }
};

TEST_F(BndUpdate, HarmonicLevelIsTheRampedCosineSum) {
  // 1 m, 28.9841042 deg/h, phase 30 deg: at 2 h cos(57.9682084 - 30 deg) = 0.88321.
  auto& r = tidal(3, false, 1.0f, 28.9841042 * kDeg, 30.0 * kDeg);
  r.offset = 0.1;
  r.gradterm(3) = 0.05f;
  r.eta0.fill(0.2f);
  at(2.0, 1.0f, 1234.0);  // the start of the year plays no part for harmonics
  update();
  EXPECT_NEAR(r.wsebc(1), 0.88321 + 0.1, 1e-5);
  EXPECT_NEAR(r.wsebc(3), 0.88321 + 0.15, 1e-5);
  at(2.0, 0.25f);
  update();
  EXPECT_NEAR(r.wsebc(1), 0.75 * 0.2 + 0.25 * 0.98321, 1e-5);
  at(2.0, 0.0f);
  update();
  EXPECT_FLOAT_EQ(r.wsebc(2), 0.2f) << "no forcing before the ramp starts";
}

TEST_F(BndUpdate, TidalLevelUsesTheYearStartNodalFactorAndArgumentAndEachCellsLag) {
  const double w = 30.0 * kDeg, g = 40.0 * kDeg;
  auto& r = tidal(2, true, 0.5f, w, g);
  r.nodalf(1) = 1.1f;
  r.eqarg(1) = 200.0 * kDeg;
  r.incdir = 0.0;  // given: the lags apply
  r.lag(2, 1) = 0.3;
  at(5.0, 1.0f, 48.0);
  update();
  // 30 deg/h x 53 h = 1590 deg; + 200 - 40 = 1750 deg = 310 deg.
  EXPECT_NEAR(r.wsebc(1), 0.55 * std::cos(310.0 * kDeg), 1e-6);
  EXPECT_NEAR(r.wsebc(2), 0.55 * std::cos(310.0 * kDeg + 0.3), 1e-6);

  // The same constituent as a harmonic ignores t0, f and V.
  auto& h = tidal(1, false, 0.5f, w, g);
  h.nodalf(1) = 1.1f;
  h.eqarg(1) = 200.0 * kDeg;
  update();
  EXPECT_NEAR(h.wsebc(1), 0.5 * std::cos(110.0 * kDeg), 1e-6);
}

TEST_F(BndUpdate, ManyConstituentsOverLongTimesStayWithinATenthOfAMillimetre) {
  // 37 constituents, a year into the run: the sum is compared with a direct double sum.
  auto& r = tidal(4, true, 0.0f, 0.0, 0.0);
  const int m = 37;
  r.ncons = m;
  r.amp.resize(m);
  r.speed.resize(m);
  r.phase.resize(m);
  r.nodalf.resize(m);
  r.eqarg.resize(m);
  r.lag.resize(4, m, 0.0);
  r.incdir = 1.0;
  for (int k = 1; k <= m; ++k) {
    r.amp(k) = 0.05f * k / m;
    r.speed(k) = (13.0 + 0.9 * k) * kDeg;
    r.phase(k) = 7.0 * k * kDeg;
    r.nodalf(k) = 0.9f + 0.005f * k;
    r.eqarg(k) = 11.0 * k * kDeg;
    for (int j = 1; j <= 4; ++j) r.lag(j, k) = 0.01 * j * k;
  }
  const double t = 8760.25, t0 = 4000.0;
  at(t, 1.0f, t0);
  update();
  for (int j = 1; j <= 4; ++j) {
    double s = 0.0;
    for (int k = 1; k <= m; ++k)
      s += double(r.amp(k)) * r.nodalf(k) *
           std::cos(r.speed(k) * (t + t0) + r.eqarg(k) - r.phase(k) + r.lag(j, k));
    EXPECT_NEAR(r.wsebc(j), s, 1e-5) << "cell " << j;
  }
}

TEST_F(BndUpdate, SeriesAreInterpolatedAndRampedAndARestartedStepGoesBack) {
  bnd_grow(bnd_def.fluxbnd, bnd_def.nfluxbnd);
  auto& q = bnd_def.fluxbnd(1);
  set_curve(q, {0.0, 2.0, 4.0}, {0.0f, 20.0f, 10.0f}, 1);

  bnd_grow(bnd_def.wsebnd, bnd_def.nwsebnd);
  auto& w = bnd_def.wsebnd(1);
  cells(w, 2);
  w.gradterm.resize(2, 0.0f);
  w.gradterm(2) = 0.01f;
  w.offset = 0.5;
  w.npts = 2;
  w.times.resize(2);
  w.values.resize(2);
  w.times(1) = 1.0, w.times(2) = 3.0;
  w.values(1) = 1.0f, w.values(2) = 2.0f;

  struct Case {
    double t;
    float ramp;
    float flux, level1, level2;
  };
  // Before the first time the first value holds; a step back to 1 h after 3.5 h re-searches.
  const Case cases[] = {{-1.0, 1.0f, 0.0f, 1.5f, 1.51f},
                        {1.0, 0.5f, 5.0f, 0.75f, 0.755f},
                        {3.5, 1.0f, 12.5f, 2.5f, 2.51f},
                        {1.0, 1.0f, 10.0f, 1.5f, 1.51f},
                        {9.0, 1.0f, 10.0f, 2.5f, 2.51f}};
  ConsoleCapture cap;
  for (const auto& c : cases) {
    at(c.t, c.ramp);
    update();
    EXPECT_NEAR(q.fluxcur, c.flux, 1e-5) << "t " << c.t;
    EXPECT_NEAR(w.wsebc(1), c.level1, 1e-6) << "t " << c.t;
    EXPECT_NEAR(w.wsebc(2), c.level2, 1e-6) << "t " << c.t;
  }
  EXPECT_EQ(cap.output().find("WARNING"), std::string::npos) << cap.output();

  // A constant flux and a constant level.
  q.fluxtype = 1;
  q.fluxconst = 7.0f;
  w.npts = 0;
  w.wseconst = -0.25f;
  at(2.0, 0.5f);
  update();
  EXPECT_FLOAT_EQ(q.fluxcur, 3.5f);
  EXPECT_NEAR(w.wsebc(1), 0.5 * (-0.25 + 0.5), 1e-6);
}

// A discharge is a rate: a step takes the curve's mean over its span, so that any sequence of
// steps passes the curve's own volume. Means worked out from the integrals of the curves.
TEST_F(BndUpdate, ADischargeCurveGivesItsMeanOverTheStep) {
  bnd_grow(bnd_def.fluxbnd, bnd_def.nfluxbnd);
  auto& q = bnd_def.fluxbnd(1);
  struct Case {
    const char* what;
    int order;  // 1: 0, 20, 10 at 0, 2, 4 h; 2: t^2 and 3: t^3 at 0 .. 4 h
    double t, span;
    float ramp;
    double mean;
  };
  const Case cases[] = {
      {"a step that holds the time takes the value", 1, 1.0, 0.0, 1.0f, 10.0},
      {"within one stretch: the mid value", 1, 2.0, 2.0, 1.0f, 10.0},
      {"across a record: (15 + 17.5) / 2", 1, 3.0, 2.0, 1.0f, 16.25},
      {"past the last record the last value holds", 1, 6.0, 4.0, 1.0f, 12.5},
      {"before the first record the first value holds", 1, 0.0, 1.0, 1.0f, 0.0},
      {"ramped", 1, 2.0, 2.0, 0.5f, 5.0},
      {"quadratic: (3.5^3 - 0.5^3) / 3 / 3", 2, 3.5, 3.0, 1.0f, 4.75},
      {"cubic: (3.5^4 - 0.5^4) / 4 / 3", 3, 3.5, 3.0, 1.0f, 12.5},
  };
  for (const auto& c : cases) {
    if (c.order == 1)
      set_curve(q, {0.0, 2.0, 4.0}, {0.0f, 20.0f, 10.0f}, 1);
    else if (c.order == 2)
      set_curve(q, {0.0, 1.0, 2.0, 3.0, 4.0}, {0.0f, 1.0f, 4.0f, 9.0f, 16.0f}, 2);
    else
      set_curve(q, {0.0, 1.0, 2.0, 3.0, 4.0}, {0.0f, 1.0f, 8.0f, 27.0f, 64.0f}, 3);
    at(c.t, c.ramp);
    run_def.stephrs = c.span;
    update();
    EXPECT_NEAR(q.fluxcur, c.mean, 1e-5) << c.what;
  }

  // Steps of 0.5, 0.25, 0.25, 2 and 0.5 h pass the curve's own 37.5 + 6.875 units from 0 to
  // 3.5 h, where the values at the steps' ends would give 43.125.
  set_curve(q, {0.0, 2.0, 4.0}, {0.0f, 20.0f, 10.0f}, 1);
  double volume = 0.0, t = 0.0;
  for (const double span : {0.5, 0.25, 0.25, 2.0, 0.5}) {
    t += span;
    at(t);
    run_def.stephrs = span;
    update();
    volume += q.fluxcur * span;
  }
  EXPECT_NEAR(volume, 37.5 + 6.875, 1e-4);
}

// Within the ramp r(s) = (1 - cos(pi s / T)) / 2 a step passes the mean of r F over its span, so
// that any sequence of steps passes the ramped curve's own volume; from T on, r = 1. Volumes
// from 0 to 3 h with a ramp of T = 2 h, worked from the integrals:
//   a constant 100:         100 (3 - T / 2) = 200
//   F = 10 s (0..2 h), then 20 falling to 15 at 3 h:
//                           5 int_0^2 s ds - 5 int_0^2 s cos(pi s / 2) ds + 17.5
//                           = 10 + 40 / pi^2 + 17.5 = 31.5528
// where the ramp at each step's end gave more, the more so the longer the steps. A ramp of one
// step (the base step as long as the ramp) ends with that step, which takes the whole forcing.
TEST_F(BndUpdate, ARampedDischargePassesItsRampedVolumeOnAnySteps) {
  bnd_grow(bnd_def.fluxbnd, bnd_def.nfluxbnd);
  auto& q = bnd_def.fluxbnd(1);
  struct Case {
    const char* what;
    bool curve;
    std::vector<double> spans;  // h, adding up to 3
    double volume;
  };
  const double curve_volume = 10.0 + 40.0 / (kPi * kPi) + 17.5;
  const Case cases[] = {
      {"constant, equal steps", false, std::vector<double>(12, 0.25), 200.0},
      {"constant, halved steps and one across the ramp's end",
       false,
       {0.5, 0.25, 0.125, 0.125, 1.5, 0.5},
       200.0},
      {"curve, equal steps", true, std::vector<double>(12, 0.25), curve_volume},
      {"curve, halved steps and one across the ramp's end",
       true,
       {0.5, 0.25, 0.125, 0.125, 1.5, 0.5},
       curve_volume},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.curve) {
      set_curve(q, {0.0, 2.0, 4.0}, {0.0f, 20.0f, 10.0f}, 1);
    } else {
      q.fluxtype = 1;
      q.fluxconst = 100.0f;
    }
    run_def.dtime0 = 900.0;
    run_def.rampdur = 2.0;
    double volume = 0.0, t = 0.0;
    for (const double span : c.spans) {
      t += span;
      at(t, static_cast<float>(0.5 - 0.5 * std::cos(kPi * std::min(t, 2.0) / 2.0)));
      run_def.stephrs = span;
      update();
      volume += q.fluxcur * span;
    }
    EXPECT_NEAR(t, 3.0, 1e-12);
    EXPECT_NEAR(volume, c.volume, 2e-4 * c.volume);
  }

  // A ramp of one step of an hour: the step ending at 1 h passes the whole 100.
  q.fluxtype = 1;
  q.fluxconst = 100.0f;
  run_def.dtime0 = 3600.0;
  run_def.rampdur = 1.0;
  at(1.0, 1.0f);
  run_def.stephrs = 1.0;
  update();
  EXPECT_FLOAT_EQ(q.fluxcur, 100.0f);
}

TEST_F(BndUpdate, PerCellSeriesGiveEachCellItsOwnLevelAndVelocity) {
  bnd_grow(bnd_def.mwsevelbnd, bnd_def.nmwsevelbnd);
  auto& r = bnd_def.mwsevelbnd(1);
  cells(r, 2);
  for (auto* a : {&r.ubc, &r.ubc0, &r.vbc, &r.vbc0}) a->resize(2, 0.0f);
  r.ubc0(2) = 1.0f;
  r.offset = 0.1;
  r.order = 2;
  r.npts = 3;
  r.times.resize(3);
  r.times(1) = 0.0, r.times(2) = 1.0, r.times(3) = 2.0;
  r.wsevalues.resize(3, 2);
  r.uvalues.resize(3, 2);
  r.vvalues.resize(3, 2);
  // Cell 1 level t^2, cell 2 level 1 - t; u = 2 t, v = -t on both.
  for (int k = 1; k <= 3; ++k) {
    const double t = k - 1;
    r.wsevalues(k, 1) = float(t * t);
    r.wsevalues(k, 2) = float(1 - t);
    for (int j = 1; j <= 2; ++j) {
      r.uvalues(k, j) = float(2 * t);
      r.vvalues(k, j) = float(-t);
    }
  }
  at(1.5, 0.5f);
  update();
  // Quadratic interpolation reproduces t^2 exactly.
  EXPECT_NEAR(r.wsebc(1), 0.5 * (2.25 + 0.1), 1e-6);
  EXPECT_NEAR(r.wsebc(2), 0.5 * (-0.5 + 0.1), 1e-6);
  EXPECT_NEAR(r.ubc(1), 0.5 * 3.0, 1e-6);
  EXPECT_NEAR(r.ubc(2), 0.5 * 1.0 + 0.5 * 3.0, 1e-6);
  EXPECT_NEAR(r.vbc(2), 0.5 * -1.5, 1e-6);
}

TEST_F(BndUpdate, DatabaseCurrentsAreTurnedIntoTheGridFrame) {
  bnd_grow(bnd_def.tdbwsevelbnd, bnd_def.ntdbwsevelbnd);
  auto& r = bnd_def.tdbwsevelbnd(1);
  r.ncells = 1;
  r.cells.resize(1, 1);
  r.faces.resize(1, 1);
  for (auto* a : {&r.eta0, &r.wsebc, &r.wseadj, &r.ubc0, &r.ubc, &r.vbc0, &r.vbc}) a->resize(1);
  r.ncons = 1;
  r.amp.resize(1, 1, 0.3f);
  r.uamp.resize(1, 1, 0.8f);
  r.vamp.resize(1, 1, 0.0f);
  r.phase.resize(1, 1, 0.0);
  r.uphase.resize(1, 1, 0.0);
  r.vphase.resize(1, 1, 0.0);
  r.nodalf.resize(1, 1.0f);
  r.eqarg.resize(1, 0.0);
  r.speed.resize(1, 0.0);
  r.offset = 0.05;
  struct Case {
    double angle_deg;
    float u, v;
  };
  // An eastward current of 0.8 m/s in a grid turned by 90 degrees points along -y.
  const Case cases[] = {{0.0, 0.8f, 0.0f}, {90.0, 0.0f, -0.8f}};
  for (const auto& c : cases) {
    r.vecangle = float(c.angle_deg * kDeg);
    at(3.0);
    update();
    EXPECT_NEAR(r.wsebc(1), 0.35, 1e-6);
    EXPECT_NEAR(r.ubc(1), c.u, 1e-6) << c.angle_deg;
    EXPECT_NEAR(r.vbc(1), c.v, 1e-6) << c.angle_deg;
  }
}

}  // namespace
}  // namespace zor
