// Flow statistics: the statistics of synthetic flow states per cell, the sampling and writing
// clock of a window (0-24 h every hour; 1-5 h every 2 h), the datasets on a Cartesian grid and
// on a mesh, and results that do not depend on the number of threads. The statistics file is
// read back through the PLOV reader.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "discretisation/der_def.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "output/feature.h"
#include "output/stat_def.h"
#include "plov/plov_binding.h"
#include "support/plov_records.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr double kHour = 3600.0;

// Every flow dataset of a Cartesian grid, in the order they are written; the ones marked
// `sizes` are left out on a mesh.
struct DatasetName {
  const char* name;
  const char* units;
  bool sizes;
};
const DatasetName kDatasets[] = {
    {"Current_Max", "m/s", false},
    {"Current_Max_Mag", "m/s", false},
    {"Water_Level_Max", "m", false},
    {"Current_Residual", "m/s", false},
    {"Current_Residual_Mag", "m/s", false},
    {"Flow_Curvature", "1/m", false},
    {"Hydroperiod", "none", false},
    {"Water_Level_Grad_Max_Mag", "none", false},
    {"Cur_Grad_Max_Mag", "1/s", false},
    {"Grid_Qual_Smoothness", "none", true},
    {"Grid_Qual_Courant_X", "none", true},
    {"Grid_Qual_Courant_Y", "none", true},
    {"Grid_Qual_Froude_X", "none", true},
    {"Grid_Qual_Froude_Y", "none", true},
    {"Vx_Norm_Res_Avg", "none", false},
    {"Vy_Norm_Res_Avg", "none", false},
    {"Pres_Norm_Res_Avg", "none", false},
    {"Vx_Norm_Res_Max", "none", false},
    {"Vy_Norm_Res_Max", "none", false},
    {"Pres_Norm_Res_Max", "none", false},
    {"Courant_Max_X", "none", true},
    {"Courant_Max_Y", "none", true},
    {"Froude_Max_X", "none", true},
    {"Froude_Max_Y", "none", true},
    {"dudx_Max", "1/s", false},
    {"dudy_Max", "1/s", false},
    {"dvdx_Max", "1/s", false},
    {"dvdy_Max", "1/s", false},
};

class FlowStat : public ::testing::Test {
 protected:
  void SetUp() override {
    diag_set_path(dir / "ZOR_DIAG.txt");
    run_def = RunDef{};
    stat_def = StatDef{};
    stat_def.statpath = "Sim/";
    use_file("case_stat.h5");
  }
  void TearDown() override {
    diag_set_path({});
    stat_def = StatDef{};
    run_def = RunDef{};
    test::reset_modules();
  }

  void use_file(const std::string& name) { stat_def.statfile = (dir / name).string(); }

  // Derivative stencils, the flow fields the statistics read and the flow accumulators (zero),
  // for the grid in grid_def; a Cartesian or telescoping grid numbers its full-grid cells as
  // its active ones.
  void grid_ready() {
    auto& g = grid_def;
    if (!g.is_mesh()) {
      g.idactive.resize_bounds(0, g.ncellsfull, 0);
      for (int n = 1; n <= g.ncellsfull; ++n) g.idactive(n) = n;
    }
    INTP_SETUP();
    DERIV_DEFAULTS();
    DERIV_INIT();
    auto& f = flow_def;
    for (auto* a : {&f.u, &f.v, &f.uv, &f.eta, &f.h, &f.dux, &f.duy, &f.dvx, &f.dvy, &f.dpx, &f.dpy,
                    &f.rsu, &f.rsv, &f.rspp})
      a->resize(g.ncellstot, 0.0f);
    f.h.fill(1.0f);
    f.iwet.resize(g.ncellstot, 1);
    f.iwet.fill(1);
    for (auto& acc : stat_accumulators()) acc.values->resize(g.ncellstot, 0.0f);
  }

  // Flow window from t0 to t1 every dt (hours).
  static void window(double t0, double t1, double dt) {
    auto& w = stat_def.flow;
    w.on = true;
    w.tstart = t0 * kHour;
    w.tend = t1 * kHour;
    w.tinterval = dt * kHour;
  }

  // Calls FLOW_STAT after every step of dt seconds from 0 until `until` hours (both included),
  // `state` setting the flow state of the step first; returns the console output.
  static std::string run(double dt, double until, const std::function<void(double)>& state) {
    ConsoleCapture con;
    run_def.dtime = dt;
    for (int n = 0; n * dt <= until * kHour + 1e-6; ++n) {
      run_def.timesec = n * dt;
      run_def.timehrs = run_def.timesec / kHour;
      state(run_def.timehrs);
      FLOW_STAT();
    }
    return con.output();
  }

  static std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto k = text.find(what); k != std::string::npos; k = text.find(what, k + 1)) ++n;
    return n;
  }

  static test::Records dataset(const std::string& name) {
    return test::read_records(stat_def.statfile, "Sim/" + name);
  }

  // Value of cell i (full-grid number) at step k (1-based) of a scalar dataset, or component c
  // of a vector dataset.
  static float at(const test::Records& r, int k, int i, int c = 0) {
    const int nv = grid_def.ncellsfull;
    const int nc = static_cast<int>(r.values.size()) / (nv * static_cast<int>(r.times.size()));
    return r.values[static_cast<std::size_t>((k - 1) * nv * nc + (i - 1) * nc + c)];
  }

  // The units stored with a dataset, through the PLOV reader.
  static std::string units_of(const std::string& name) {
    hid_t f = -1, g = -1;
    if (plov::pvOpenFile(stat_def.statfile.c_str(), &f, true) < 0) return "(no file)";
    std::string units = "(no dataset)";
    if (plov::pvOpenGroup(f, ("Sim/" + name).c_str(), &g) >= 0) {
      char text[128] = {};
      units = plov::pvReadDatasetUnits(g, text, sizeof text) >= 0 ? text : "(no units)";
      units.erase(units.find_last_not_of(' ') + 1);
      plov::pvCloseGroup(g);
    }
    plov::pvCloseFile(f);
    return units;
  }

  test::TempDir dir;
};

// Four hourly samples of synthetic states on a 3 x 3 grid of 10 m cells, written at 3 h. The
// states of the half hours between the samples (every value 100) must not be sampled. Each
// expected value is the statistic's definition evaluated on the four samples:
//   u  0.5 -1.2 0.8 0.3 (cell 1: -0.3 -0.6 -0.9 -0.45),  v  0.2 0.4 -0.2 0.6,  speed |(u, v)|
//   h  1 2 1 0.5, c = sqrt(9.81 h);  eta -0.5 always;  the centre cell 5 dry at the third sample
//   grad p = (0.3, 0.4) 9.81 (k + 1) at sample k = 0..3;  residuals u: k+1, v: 0.1 (4 - k),
//   p': 0.01 (k+1)^2;  du/dx = 0.1 x, du/dy = 0.2 y, dv/dx = 0.3 x, dv/dy = 0.4 y (constant).
TEST_F(FlowStat, SyntheticStatesGiveTheStatisticsOfEachCell) {
  test::make_cartesian({10, 10, 10}, {10, 10, 10});
  grid_ready();
  auto& g = grid_def;
  auto& f = flow_def;
  const double us[] = {0.5, -1.2, 0.8, 0.3}, u1[] = {-0.3, -0.6, -0.9, -0.45};
  const double vs[] = {0.2, 0.4, -0.2, 0.6}, hs[] = {1.0, 2.0, 1.0, 0.5};
  const int wet5[] = {1, 1, 0, 1};
  const int centre = 5;
  for (int i = 1; i <= g.ncellstot; ++i) {
    f.dux(i) = 0.1f * g.x(i);
    f.duy(i) = 0.2f * g.y(i);
    f.dvx(i) = 0.3f * g.x(i);
    f.dvy(i) = 0.4f * g.y(i);
  }
  // A grid-quality maximum starts from its set-up value and never falls below it.
  stat_def.flowacc.gq_courant_x(centre) = 1.0f;
  window(0, 3, 1);
  const double dt = 1800.0;
  const std::string out = run(dt, 3.5, [&](double t) {
    const double kk = std::round(t);
    const bool sample = std::fabs(t - kk) < 1e-9;
    const int k = static_cast<int>(kk);
    for (int i = 1; i <= g.ncells; ++i) {
      const double u = i == 1 ? u1[k % 4] : us[k % 4];
      f.u(i) = sample ? static_cast<float>(u) : 100.0f;
      f.v(i) = sample ? static_cast<float>(vs[k % 4]) : 100.0f;
      f.uv(i) = std::hypot(f.u(i), f.v(i));
      f.h(i) = sample ? static_cast<float>(hs[k % 4]) : 100.0f;
      f.eta(i) = sample ? -0.5f : 100.0f;
      f.iwet(i) = i == centre && sample ? wet5[k % 4] : 1;
      f.dpx(i) = sample ? static_cast<float>(0.3 * 9.81 * (k + 1)) : 100.0f;
      f.dpy(i) = sample ? static_cast<float>(0.4 * 9.81 * (k + 1)) : 100.0f;
      f.rsu(i) = sample ? static_cast<float>(k + 1) : 100.0f;
      f.rsv(i) = sample ? static_cast<float>(0.1 * (4 - k)) : 100.0f;
      f.rspp(i) = sample ? static_cast<float>(0.01 * (k + 1) * (k + 1)) : 100.0f;
    }
  });
  EXPECT_EQ(count_of(out, "Writing Flow Statistics at: "), 1u) << out;
  EXPECT_NE(out.find("Writing Flow Statistics at:    3.00 hrs"), std::string::npos) << out;
  const auto& w = stat_def.flow;
  EXPECT_FALSE(w.on);
  EXPECT_EQ(w.nsample, 4);
  EXPECT_DOUBLE_EQ(w.tstart, 0.0);
  EXPECT_DOUBLE_EQ(w.tend, 3.0);
  EXPECT_DOUBLE_EQ(w.tinterval, 1.0);

  // The statistics of cell i from its four samples.
  struct Expected {
    double cur_max_x, cur_max_y, cur_max_mag, wse_max, res_x, res_y, curvature, hydro, wse_grad,
        cur_grad, gq_cx, gq_cy, gq_fx, gq_fy, cx, cy, fx, fy;
  };
  const auto expected = [&](int i) {
    Expected e{};
    const double dux = 0.1 * g.x(i), duy = 0.2 * g.y(i), dvx = 0.3 * g.x(i), dvy = 0.4 * g.y(i);
    double big = 0;
    e.wse_max = -0.5;
    e.fx = e.fy = -1e30;
    for (int k = 0; k < 4; ++k) {
      const double u = i == 1 ? u1[k] : us[k], v = vs[k], c = std::sqrt(9.81 * hs[k]);
      const double s = std::hypot(u, v), dx = 10.0;
      if (std::fabs(u) > big) big = std::fabs(u), e.cur_max_x = u;
      e.cur_max_y = 0.6;
      e.cur_max_mag = std::max(e.cur_max_mag, s);
      e.res_x += u / 4;
      e.res_y += v / 4;
      // streamline curvature (1/m): the speed cubed below, the kernel given the squared speed
      e.curvature += (u * u * dvx + u * v * (dvy - dux) - v * v * duy) / (s * s * s) / 4;
      e.hydro += (i == centre ? wet5[k] : 1) / 4.0;
      e.wse_grad = std::max(e.wse_grad, 0.5 * (k + 1));
      e.cur_grad = std::max({e.cur_grad, std::hypot(dux, duy), std::hypot(dvx, dvy)});
      e.gq_cx = std::max(e.gq_cx, (dx / dt) / (std::fabs(u) + c));
      e.gq_cy = std::max(e.gq_cy, (dx / dt) / (std::fabs(v) + c));
      e.gq_fx = std::max(e.gq_fx, std::fabs(u) * (dx / dt) / c);
      e.gq_fy = std::max(e.gq_fy, std::fabs(v) * (dx / dt) / c);
      e.cx = std::max(e.cx, (std::fabs(u) + c) * dt / dx);
      e.cy = std::max(e.cy, (std::fabs(v) + c) * dt / dx);
      e.fx = std::max(e.fx, u / c);
      e.fy = std::max(e.fy, v / c);
    }
    if (i == centre) e.gq_cx = 1.0;
    return e;
  };

  struct Check {
    const char* name;
    int component;  // 0 scalar (or x), 1 y
    std::function<double(const Expected&)> value;
    bool both_steps;  // the field at both times (grid quality)
  };
  const Check checks[] = {
      {"Current_Max", 0, [](const Expected& e) { return e.cur_max_x; }, false},
      {"Current_Max", 1, [](const Expected& e) { return e.cur_max_y; }, false},
      {"Current_Max_Mag", 0, [](const Expected& e) { return e.cur_max_mag; }, false},
      {"Water_Level_Max", 0, [](const Expected& e) { return e.wse_max; }, false},
      {"Current_Residual", 0, [](const Expected& e) { return e.res_x; }, false},
      {"Current_Residual", 1, [](const Expected& e) { return e.res_y; }, false},
      {"Current_Residual_Mag", 0, [](const Expected& e) { return std::hypot(e.res_x, e.res_y); },
       false},
      {"Flow_Curvature", 0, [](const Expected& e) { return e.curvature; }, false},
      {"Hydroperiod", 0, [](const Expected& e) { return e.hydro; }, false},
      {"Water_Level_Grad_Max_Mag", 0, [](const Expected& e) { return e.wse_grad; }, false},
      {"Cur_Grad_Max_Mag", 0, [](const Expected& e) { return e.cur_grad; }, false},
      {"Grid_Qual_Courant_X", 0, [](const Expected& e) { return e.gq_cx; }, true},
      {"Grid_Qual_Courant_Y", 0, [](const Expected& e) { return e.gq_cy; }, true},
      {"Grid_Qual_Froude_X", 0, [](const Expected& e) { return e.gq_fx; }, true},
      {"Grid_Qual_Froude_Y", 0, [](const Expected& e) { return e.gq_fy; }, true},
      {"Vx_Norm_Res_Avg", 0, [](const Expected&) { return 2.5; }, false},
      {"Vy_Norm_Res_Avg", 0, [](const Expected&) { return 0.25; }, false},
      {"Pres_Norm_Res_Avg", 0, [](const Expected&) { return 0.075; }, false},
      {"Vx_Norm_Res_Max", 0, [](const Expected&) { return 4.0; }, false},
      {"Vy_Norm_Res_Max", 0, [](const Expected&) { return 0.4; }, false},
      {"Pres_Norm_Res_Max", 0, [](const Expected&) { return 0.16; }, false},
      {"Courant_Max_X", 0, [](const Expected& e) { return e.cx; }, false},
      {"Courant_Max_Y", 0, [](const Expected& e) { return e.cy; }, false},
      {"Froude_Max_X", 0, [](const Expected& e) { return e.fx; }, false},
      {"Froude_Max_Y", 0, [](const Expected& e) { return e.fy; }, false},
  };
  for (const auto& ch : checks) {
    SCOPED_TRACE(ch.name);
    const auto r = dataset(ch.name);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.times, (std::vector<double>{0.0, 3.0}));
    for (int i = 1; i <= g.ncells; ++i) {
      const double want = ch.value(expected(i));
      const float first = at(r, 1, i, ch.component), second = at(r, 2, i, ch.component);
      EXPECT_NEAR(second, want, 1e-5 * std::max(1.0, std::fabs(want))) << "cell " << i;
      if (ch.both_steps) {
        EXPECT_EQ(first, second) << "cell " << i;
      } else {
        EXPECT_EQ(first, 0.0f) << "cell " << i;
      }
    }
  }
  // The spelled-out cases: the sample of largest |u| with its sign, the wet fraction, a level
  // below datum, a westward current's Froude number, the mean current.
  EXPECT_FLOAT_EQ(at(dataset("Current_Max"), 2, centre, 0), -1.2f);
  EXPECT_FLOAT_EQ(at(dataset("Current_Max"), 2, 1, 0), -0.9f);
  EXPECT_FLOAT_EQ(at(dataset("Hydroperiod"), 2, centre), 0.75f);
  EXPECT_FLOAT_EQ(at(dataset("Water_Level_Max"), 2, centre), -0.5f);
  EXPECT_NEAR(at(dataset("Froude_Max_X"), 2, 1), -0.3 / std::sqrt(9.81), 1e-6);
  EXPECT_NEAR(at(dataset("Current_Residual"), 2, centre, 0), 0.1, 1e-6);
  // Second derivatives of the linear gradient fields at the centre cell, whose neighbours
  // are all active: 0.1, 0.2, 0.3, 0.4 (1/m/s), kept through the dry sample.
  const double second[] = {0.1, 0.2, 0.3, 0.4};
  const char* names[] = {"dudx_Max", "dudy_Max", "dvdx_Max", "dvdy_Max"};
  for (int m = 0; m < 4; ++m) {
    const auto r = dataset(names[m]);
    ASSERT_EQ(r.error, "") << names[m];
    EXPECT_NEAR(at(r, 2, centre), second[m], 1e-6) << names[m];
    EXPECT_EQ(at(r, 1, centre), 0.0f) << names[m];
  }

  // Written once: later calls leave the file as it is.
  const auto before = test::read_all_records(stat_def.statfile);
  run_def.timesec = 4 * kHour;
  run_def.timehrs = 4;
  FLOW_STAT();
  EXPECT_EQ(dataset("Hydroperiod").times.size(), 2u);
  EXPECT_EQ(test::read_all_records(stat_def.statfile).size(), before.size());
}

// The window 0 to 24 h sampled every hour with 10-minute steps: written once, at 24 h, from the
// 25 samples of hours 0 to 24; every dataset holds two steps, at 0 and 24 h. A Cartesian grid
// has all 28 datasets, with their units.
TEST_F(FlowStat, DayWindowWrittenOnceAtItsEndFromTwentyFiveSamples) {
  test::make_cartesian({10, 20, 10}, {10, 10});
  grid_ready();
  auto& f = flow_def;
  window(0, 24, 1);
  // u is the hour at each sampling time and 50 in between; cell 3 is dry at the hours 0, 5,
  // 10, 15 and 20.
  const std::string out = run(600.0, 25.0, [&](double t) {
    const bool whole = std::fabs(t - std::round(t)) < 1e-9;
    f.u.fill(whole ? static_cast<float>(t) : 50.0f);
    f.iwet.fill(1);
    if (whole && static_cast<int>(std::round(t)) % 5 == 0) f.iwet(3) = 0;
  });
  EXPECT_EQ(count_of(out, "Writing Flow Statistics at: "), 1u) << out;
  EXPECT_NE(out.find("Writing Flow Statistics at:   24.00 hrs"), std::string::npos) << out;
  EXPECT_EQ(stat_def.flow.nsample, 25);

  const auto all = test::read_all_records(stat_def.statfile);
  ASSERT_EQ(all.count(""), 0u) << all.at("").error;
  std::set<std::string> want;
  for (const auto& d : kDatasets) want.insert(std::string("Sim/") + d.name);
  std::set<std::string> got;
  for (const auto& [path, r] : all) got.insert(path);
  EXPECT_EQ(got, want);
  EXPECT_EQ(all.size(), 28u);
  for (const auto& [path, r] : all) EXPECT_EQ(r.times, (std::vector<double>{0.0, 24.0})) << path;
  EXPECT_FLOAT_EQ(at(dataset("Current_Residual"), 2, 1, 0), 12.0f);  // mean of 0 .. 24
  EXPECT_FLOAT_EQ(at(dataset("Hydroperiod"), 2, 3), 0.8f);           // wet at 20 of 25
  EXPECT_FLOAT_EQ(at(dataset("Hydroperiod"), 2, 1), 1.0f);
  for (const auto& d : kDatasets) EXPECT_EQ(units_of(d.name), d.units) << d.name;
}

// Spin-up steps hold the clock at the start time while the state moves on: the start time is
// one sample, of the state of the first call (the initial state).
TEST_F(FlowStat, TimeHeldByTheSpinUpIsSampledOnce) {
  test::make_cartesian({10, 10}, {10});
  grid_ready();
  window(0, 1, 1);
  auto& f = flow_def;
  ConsoleCapture con;
  run_def.dtime = 600.0;
  for (const double t : {0.0, 0.0, 0.0, 3600.0}) {
    run_def.timesec = t;
    run_def.timehrs = t / kHour;
    f.u.fill(t > 0.0 ? 3.0f : 1.0f + f.u(1));  // 1, 2, 3 at 0 h; 3 at 1 h
    FLOW_STAT();
  }
  EXPECT_EQ(stat_def.flow.nsample, 2);
  EXPECT_FLOAT_EQ(at(dataset("Current_Residual"), 2, 1, 0), 2.0f);  // (1 + 3) / 2
}

// On a mesh the datasets that need the Cartesian cell sizes, and the smoothness, are left out:
// 19 datasets.
TEST_F(FlowStat, MeshGetsNineteenDatasets) {
  test::make_perturbed_triangles();
  grid_ready();
  window(0, 1, 1);
  run(1800.0, 1.0, [](double) {});
  const auto all = test::read_all_records(stat_def.statfile);
  ASSERT_EQ(all.count(""), 0u) << all.at("").error;
  std::set<std::string> want;
  for (const auto& d : kDatasets)
    if (!d.sizes) want.insert(std::string("Sim/") + d.name);
  std::set<std::string> got;
  for (const auto& [path, r] : all) got.insert(path);
  EXPECT_EQ(got, want);
  EXPECT_EQ(all.size(), 19u);
  EXPECT_EQ(stat_def.flow.nsample, 2);
}

// Window 1 to 5 h, sampled every 2 h: the samples fall at 2 and 4 h (multiples of the interval
// from time 0), and the window is written at the first call at or after 5 h, which is not a
// sampling time and adds no sample. The steps carry the window's start and end, 1 and 5 h.
TEST_F(FlowStat, WindowEndingBetweenSamplesIsWrittenAtTheFirstCallAfterIt) {
  struct Case {
    double dt;            // s
    const char* written;  // the console's time
  };
  const Case cases[] = {{1800.0, "5.00"}, {2400.0, "5.33"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    test::make_cartesian({10, 10}, {10});
    grid_ready();
    stat_def.flow = stat_window_type{};
    use_file(std::string("window_") + c.written + ".h5");
    window(1, 5, 2);
    // u is the model time in hours: the mean of the samples at 2 and 4 h is 3.
    const std::string out =
        run(c.dt, 6.0, [](double t) { flow_def.u.fill(static_cast<float>(t)); });
    EXPECT_EQ(count_of(out, "Writing Flow Statistics at: "), 1u) << out;
    EXPECT_NE(out.find(std::string("Writing Flow Statistics at:    ") + c.written + " hrs"),
              std::string::npos)
        << out;
    EXPECT_EQ(stat_def.flow.nsample, 2);
    const auto r = dataset("Current_Residual");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.times, (std::vector<double>{1.0, 5.0}));
    EXPECT_FLOAT_EQ(at(r, 2, 1, 0), 3.0f);
    EXPECT_FLOAT_EQ(at(dataset("Current_Max"), 2, 1, 0), 4.0f);
  }
}

// The same window on 1 and on 3 threads gives the same file, bit for bit, on a graded grid.
TEST_F(FlowStat, SameFileOnOneAndSeveralThreads) {
  const int threads = omp_get_max_threads();
  test::RunRecords files[2];
  const int counts[] = {1, 3};
  for (int m = 0; m < 2; ++m) {
    omp_set_num_threads(counts[m]);
    test::make_cartesian({4, 8, 16, 32, 16, 8, 4, 4, 4}, {5, 10, 20, 20, 10, 5, 5});
    grid_ready();
    auto& g = grid_def;
    stat_def.flow = stat_window_type{};
    const std::string name = "threads_" + std::to_string(counts[m]) + ".h5";
    use_file(name);
    window(0, 2, 0.5);
    run(900.0, 2.0, [&](double t) {
      auto& f = flow_def;
      for (int i = 1; i <= g.ncellstot; ++i) {
        const float s = static_cast<float>(std::sin(0.1 * i + t));
        f.u(i) = 0.7f * s;
        f.v(i) = -0.3f * s * s;
        f.uv(i) = std::hypot(f.u(i), f.v(i));
        f.h(i) = 1.5f + s;
        f.eta(i) = 0.2f * s;
        f.dux(i) = 0.01f * g.x(i) * s;
        f.duy(i) = 0.02f * g.y(i);
        f.dvx(i) = -0.01f * g.y(i) * s;
        f.dvy(i) = 0.03f * g.x(i);
        f.dpx(i) = s;
        f.dpy(i) = 2 * s;
        f.rsu(i) = s * s;
        f.rsv(i) = 1 - s;
        f.rspp(i) = 0.5f * s;
        f.iwet(i) = s > -0.8f ? 1 : 0;
      }
    });
    files[m]["statistics"] = test::read_all_records(stat_def.statfile);
  }
  omp_set_num_threads(threads);
  test::expect_same_records(files[0], files[1]);
}

}  // namespace
}  // namespace zor
