// Global output: when the groups write (the output-time test) and what they write, on the
// 3 x 3 fixture grid (one inactive cell, one dry cell), read back through h5dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/input_files.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/output_test_util.h"
#include "physics/fric_def.h"
#include "sediment/sed_def.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

using test::h5_numbers;

// ---- the output-time test ----

// One group following `times`, stepped through the model times `clock` with step dt (s);
// returns the model times at which it wrote.
struct Schedule {
  std::vector<double> writes;
  std::string console;
};
Schedule run_schedule(double dt, const std::vector<double>& times,
                      const std::vector<double>& clock) {
  out_def = OutDef{};
  auto& g = out_def.outgrp(kGrpWse);
  g.on = true;
  g.ntimes = static_cast<int>(times.size());
  g.times.resize(g.ntimes);
  for (int i = 1; i <= g.ntimes; ++i) g.times(i) = times[static_cast<std::size_t>(i - 1)];
  run_def.dtime = dt;
  run_def.timeend = clock.empty() ? 0.0 : 3600.0 * clock.back();
  Schedule s;
  ConsoleCapture con;
  for (double t : clock) {
    run_def.timehrs = t;
    run_def.timesec = 3600.0 * t;
    if (OUTPUT_TIME_CHECK(kGrpWse)) s.writes.push_back(run_def.timehrs);
    // the output never moves the model clock
    EXPECT_EQ(run_def.timehrs, t);
    EXPECT_EQ(run_def.timesec, 3600.0 * t);
  }
  s.console = con.output();
  return s;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto k = text.find(what); k != std::string::npos; k = text.find(what, k + 1)) ++n;
  return n;
}

TEST(OutputTimeCheck, GroupWritesAtTheStepNearestItsTimes) {
  struct Case {
    const char* what;
    double dt;
    std::vector<double> times, clock, writes;
    std::size_t warnings;
  };
  const double h = 3000.0 / 3600.0;
  const Case cases[] = {
      // 1.2 h lies within half a step of 1.0 h: one write at 1.0 h for both, one warning
      {"hourly steps", 3600.0, {1.0, 1.2, 3.0}, {0, 1, 2, 3, 4}, {1.0, 3.0}, 1},
      // 1.0 h lies within half a step (0.4167 h) after 0.8333 h: written there, once
      {"50-minute steps", 3000.0, {1.0}, {0, h, 2 * h, 3 * h}, {h}, 0},
      // 10-minute steps: the step ending at 1.0 h writes, not the one at 0.8333 h
      {"10-minute steps", 600.0, {0.0, 1.0}, {0, 0.9, 1.0, 1.1}, {0.0, 1.0}, 0},
      // a listed time between two steps is written at the nearer, earlier step
      {"between steps", 3600.0, {1.4}, {0, 1, 2}, {1.0}, 0},
      // every time merged twice: reported once
      {"repeated merges", 3600.0, {1.0, 1.1, 2.0, 2.1}, {0, 1, 2, 3}, {1.0, 2.0}, 1},
      // a run's first test passes over times more than half a step back, silently
      {"hot start at 10 h", 3600.0, {2, 4, 6, 8, 10, 12}, {10, 11, 12, 13}, {10, 12}, 0},
      // after the last listed time the group stays quiet
      {"list ends", 3600.0, {1.0}, {0, 1, 2, 3}, {1.0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto s = run_schedule(c.dt, c.times, c.clock);
    ASSERT_EQ(s.writes.size(), c.writes.size());
    for (std::size_t i = 0; i < s.writes.size(); ++i) EXPECT_NEAR(s.writes[i], c.writes[i], 1e-12);
    EXPECT_EQ(count_of(s.console, "WARNING: "), c.warnings);
  }
}

// Outputs every half hour of a 25 h run in hourly steps: each time at the half hour lies midway
// between two steps and goes with the earlier one, whose whole-hour time is written. The one
// warning says so of all of them: 25 of the 51 times (0.5 h to 24.5 h) are not written.
TEST(OutputTimeCheck, TheWarningCountsEveryTimeNotWritten) {
  std::vector<double> times, clock;
  for (int k = 0; k <= 50; ++k) times.push_back(0.5 * k);
  for (int k = 0; k <= 25; ++k) clock.push_back(k);
  const auto s = run_schedule(3600.0, times, clock);
  EXPECT_EQ(s.writes, clock);
  EXPECT_EQ(count_of(s.console, "WARNING: "), 1u);
  EXPECT_NE(s.console.find("WARNING: Output times 0.0000, 0.5000 h of output group"),
            std::string::npos)
      << s.console;
  EXPECT_NE(s.console.find("At time steps of 3600 s, 25 of the group's 51 output times from "
                           "here to the end of the run share the step of an earlier one and are "
                           "not written (the first at 0.5000 h, the last at 24.5000 h)"),
            std::string::npos)
      << s.console;
}

TEST(OutputTimeCheck, GroupOffNeverWrites) {
  out_def = OutDef{};
  run_def.dtime = 600.0;
  run_def.timehrs = 0.0;
  EXPECT_FALSE(OUTPUT_TIME_CHECK(kGrpVel));
}

// ---- datasets ----

class GlobalOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    run_def.flowname = "bay";
    run_def.inpversion = 3.8f;
    run_def.dtime = 600.0;
    hydro_def = HydroDef{};
    sed_def = SedDef{};
    wind_def = WindDef{};
    steer_def = SteerDef{};
    hot_def = HotDef{};
    clear_input_files();
    diag_set_path(dir / "ZOR_DIAG.txt");
    OUTPUT_DEFAULTS();
    test::make_grid_3x3();
    auto& f = flow_def;
    for (auto* a :
         {&f.eta,  &f.h,    &f.u,   &f.v,   &f.uv,  &f.us,  &f.vs,   &f.p,   &f.pp,  &f.dpx, &f.dpy,
          &f.dppx, &f.dppy, &f.dux, &f.duy, &f.dvx, &f.dvy, &f.rspp, &f.rsu, &f.rsv, &f.vis})
      a->resize(8, 0.0f);
    // The depth written is the water over the bed: 1 m under the level 0 (p = 0) in every cell.
    grid_def.zb.resize(8, -1.0f);
    auto& w = steer_def;
    for (auto* a : {&w.Whgt, &w.Wper, &w.Wlen, &w.wavestrx, &w.wavestry, &w.Worb, &w.Wdiss, &w.Wbrk,
                    &w.wunitx, &w.wunity})
      a->resize(8, 0.0f);
    auto& wd = wind_def;
    for (auto* a : {&wd.wndx, &wd.wndy, &wd.tauwindx, &wd.tauwindy, &wd.pressatm})
      a->resize(8, 0.0f);
    // one list, one time (0 h), for every group
    out_def.timelist(1).count = 1;
    out_def.timelist(1).times.resize(1, 0.0);
  }
  void TearDown() override { clear_input_files(); }
  void follow(std::initializer_list<int> groups) {
    for (int g : groups) out_def.outgrp(g).itlist = 1;
  }
  std::string file(const std::string& suffix) { return run_def.flowpath + "bay" + suffix; }
  void write() {
    ConsoleCapture con;
    OUTPUT_INIT();
    GLOBAL_OUTPUT_WRITE();
    console = con.output();
  }
  // The datasets of the simulation label in a file, sorted by name (which may hold blanks).
  static std::vector<std::string> datasets(const std::string& file) {
    std::vector<std::string> names;
    std::istringstream in(test::run_command({"h5dump", "-n", file}));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string kind, path;
      words >> kind >> std::ws;
      if (kind != "group") continue;
      std::getline(words, path);
      const std::string top = "/Simulation/";
      if (path.rfind(top, 0) != 0) continue;
      const std::string rest = path.substr(top.size());
      if (rest.find('/') == std::string::npos) names.push_back(rest);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  test::TempDir dir;
  std::string console;
};

TEST_F(GlobalOutput, FlowGroupsWriteTheirDatasetsOnceWithOneBanner) {
  follow({kGrpWse, kGrpVel});
  out_def.outdepth = true;
  write();
  EXPECT_EQ(datasets(file("_wse.h5")), sorted({"Water_Elevation", "Total_Water_Depth"}));
  EXPECT_EQ(datasets(file("_vel.h5")), sorted({"Current_Magnitude", "Current_Velocity"}));
  EXPECT_EQ(count_of(console, "WRITING GLOBAL OUTPUT - "), 1u);
  EXPECT_NE(console.find("\n WRITING GLOBAL OUTPUT -     0.0000 hrs.\n"), std::string::npos);
  EXPECT_EQ(h5_numbers(file("_wse.h5"), "/Simulation/Water_Elevation/Times"),
            std::vector<double>{0.0});
}

TEST_F(GlobalOutput, WaveMassFluxAddsTheTotalFluxAndTheWaveVelocity) {
  follow({kGrpVel, kGrpWave});
  run_def.waveflag = true;
  hydro_def.wavemassflux = true;
  auto& od = out_def;
  od.outtotvel = od.outtotvelmag = od.outwavevel = true;
  auto& f = flow_def;
  f.u.fill(1.0f);
  f.us.fill(0.25f);
  f.v.fill(-0.5f);
  f.vs.fill(0.5f);
  write();
  EXPECT_EQ(datasets(file("_vel.h5")),
            sorted({"Current_Magnitude", "Current_Velocity", "Total_Flux_Velocity",
                    "Total_Flux_Velocity_Magnitude"}));
  EXPECT_EQ(datasets(file("_wave.h5")),
            sorted({"Wave_Height", "Wave_Period", "Wave_Height_Vec", "Wave_Flux_Velocity"}));
  // the current without the wave mass flux: (1 - 0.25, -0.5 - 0.5); full-grid cells 3 (dry)
  // and 5 (inactive) carry the null value
  std::vector<double> expect;
  for (int j = 1; j <= 9; ++j) {
    const bool null = j == 3 || j == 5;
    expect.push_back(null ? -999.0 : 0.75);
    expect.push_back(null ? -999.0 : -1.0);
  }
  EXPECT_EQ(h5_numbers(file("_vel.h5"), "/Simulation/Current_Velocity/Values"), expect);
}

TEST_F(GlobalOutput, WindFileOfStressAndPressureWritesNoWindVelocity) {
  follow({kGrpWind});
  auto& w = wind_def;
  w.wndfldon = w.presfldon = true;
  out_def.outwindstress = out_def.outatmpres = true;
  w.wndx.fill(3.0f);
  w.wndy.fill(4.0f);
  w.pressatm.fill(101325.0f);
  write();
  EXPECT_EQ(datasets(file("_wind.h5")),
            sorted({"Wind_Velocity", "Wind_Magnitude", "Wind_Stress", "Atm_Pressure"}));
  // every active cell, the dry one too: |(3, 4)| = 5; 101325 Pa = 1013.25 mbar
  const std::vector<double> five = {5, 5, 5, 5, -999, 5, 5, 5, 5};
  EXPECT_EQ(h5_numbers(file("_wind.h5"), "/Simulation/Wind_Magnitude/Values"), five);
  const auto p = h5_numbers(file("_wind.h5"), "/Simulation/Atm_Pressure/Values");
  ASSERT_EQ(p.size(), 9u);
  EXPECT_NEAR(p[2], 1013.25, 1e-3);

  std::filesystem::remove(file("_wind.h5"));
  w.wndfldkind = 7;
  write();
  EXPECT_EQ(datasets(file("_wind.h5")), sorted({"Wind_Stress", "Atm_Pressure"}));
}

TEST_F(GlobalOutput, WindStressIsWrittenInNewtonsPerSquareMetre) {
  follow({kGrpWind});
  auto& w = wind_def;
  w.metstaon = true;
  out_def.outwindstress = out_def.outwindstressmag = true;
  hydro_def.rhow = 1025.0f;
  // the cells hold the stress per unit water density (m^2/s^2)
  w.tauwindx.fill(3.0e-4f);
  w.tauwindy.fill(-4.0e-4f);
  write();
  // 1025 kg/m^3 x (3e-4, -4e-4) m^2/s^2 = (0.3075, -0.41) N/m^2, magnitude 0.5125
  const auto tau = h5_numbers(file("_wind.h5"), "/Simulation/Wind_Stress/Values");
  ASSERT_EQ(tau.size(), 18u);
  EXPECT_NEAR(tau[0], 0.3075, 1e-6);
  EXPECT_NEAR(tau[1], -0.41, 1e-6);
  const auto mag = h5_numbers(file("_wind.h5"), "/Simulation/Wind_Stress_Magnitude/Values");
  ASSERT_EQ(mag.size(), 9u);
  EXPECT_NEAR(mag[0], 0.5125, 1e-6);
}

// A record shows a cell wet when the water it holds reaches the drying depth (0.05 m). Under
// the level 0 (p = 0), beds by computational cell: 1 1 m below (1 m of water); 2 on the level
// (its step emptied it to its bed); 4 0.001 m below and 6 0.0499 m below (less than the drying
// depth: dry in the record, as the next step's depth test finds them, though their step
// computed them wet); 5 0.05 m below (exactly the drying depth: wet); 3 is dry. Full-grid
// cell 5 is inactive.
TEST_F(GlobalOutput, ACellHoldingLessThanTheDryingDepthIsDryInTheRecord) {
  follow({kGrpWse, kGrpVel});
  out_def.outdepth = true;
  hydro_def.hmin = 0.05f;
  auto& f = flow_def;
  auto& zb = grid_def.zb;
  zb(2) = 0.0f;
  zb(4) = -0.001f;
  zb(5) = -0.05f;
  zb(6) = -0.0499f;
  for (int i = 1; i <= 8; ++i) f.eta(i) = f.iwet(i) == 1 ? 0.0f : kNullValue;
  f.uv.fill(0.3f);
  write();
  // Full-grid cells 1..9 are computational 1 2 3 4 . 5 6 7 8.
  const double depth[] = {1, -999, -999, -999, -999, 0.05, -999, 1, 1};
  const double level[] = {0, -999, -999, -999, -999, 0, -999, 0, 0};
  const double speed[] = {0.3, -999, -999, -999, -999, 0.3, -999, 0.3, 0.3};
  const auto h = h5_numbers(file("_wse.h5"), "/Simulation/Total_Water_Depth/Values");
  const auto eta = h5_numbers(file("_wse.h5"), "/Simulation/Water_Elevation/Values");
  const auto uv = h5_numbers(file("_vel.h5"), "/Simulation/Current_Magnitude/Values");
  ASSERT_EQ(h.size(), 9u);
  ASSERT_EQ(eta.size(), 9u);
  ASSERT_EQ(uv.size(), 9u);
  for (std::size_t j = 0; j < 9; ++j) {
    SCOPED_TRACE(j + 1);
    EXPECT_NEAR(h[j], depth[j], 1e-6);
    EXPECT_NEAR(eta[j], level[j], 1e-6);
    EXPECT_NEAR(uv[j], speed[j], 1e-6);
  }
}

TEST_F(GlobalOutput, DerivedFlowDatasetsFollowTheirFormulas) {
  follow({kGrpWse, kGrpVel});
  auto& od = out_def;
  od.outwsegrad = od.outstreamcurv = true;
  auto& f = flow_def;
  // water-level slope = dpx / g
  f.dpx.fill(9.81f * 0.002f);
  // curvature (u^2 dv/dx + u v (dv/dy - du/dx) - v^2 du/dy) / |u|^3 with u = v = 1:
  // (0.4 + (0.6 - 0.2) - 0.1) / 2^1.5 = 0.7 / 2.828427 = 0.247487
  f.u.fill(1.0f);
  f.v.fill(1.0f);
  f.uv.fill(std::sqrt(2.0f));
  f.dux.fill(0.2f);
  f.duy.fill(0.1f);
  f.dvx.fill(0.4f);
  f.dvy.fill(0.6f);
  write();
  const auto slope = h5_numbers(file("_wse.h5"), "/Simulation/detax/Values");
  ASSERT_EQ(slope.size(), 9u);
  EXPECT_NEAR(slope[0], 0.002, 1e-7);
  EXPECT_EQ(slope[2], -999.0);
  const auto curv = h5_numbers(file("_vel.h5"), "/Simulation/Streamwise_Curvature/Values");
  ASSERT_EQ(curv.size(), 9u);
  EXPECT_NEAR(curv[0], 0.7 / std::pow(2.0, 1.5), 1e-6);
}

TEST_F(GlobalOutput, ATimeAlreadyInTheFileIsNotWrittenAgain) {
  follow({kGrpWse});
  write();
  // a hot start at the same model time continues the file: the time is not appended again
  hot_def.coldstart = false;
  write();
  EXPECT_EQ(h5_numbers(file("_wse.h5"), "/Simulation/Water_Elevation/Times"),
            std::vector<double>{0.0});
  EXPECT_NE(console.find("WARNING: "), std::string::npos);
}

// ---- sediment, morphology, bed composition, sediment mix, bed shear ----

// Values per full-grid cell 1..9 of the fixture from a value per computational cell: the
// inactive cell holds the null value, and so does the dry cell in a wet-cells dataset.
std::vector<double> per_full_cell(const std::function<double(int)>& value, bool wet) {
  const int active[10] = {0, 1, 2, 3, 4, 0, 5, 6, 7, 8};
  std::vector<double> v;
  for (int j = 1; j <= 9; ++j) {
    const int c = active[j];
    v.push_back(c == 0 || (wet && c == 3) ? -999.0 : value(c));
  }
  return v;
}

void expect_values(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << "entry " << i;
}

// Sediment on the fixture grid, three size classes in two bed layers; every value tells its
// cell i, class k and layer l, so that a swapped index shows.
class SedimentOutput : public GlobalOutput {
 protected:
  void SetUp() override {
    GlobalOutput::SetUp();
    if (IsSkipped()) return;
    fric_def = FricDef{};
    auto& s = sed_def;
    s.sedtrans = true;
    s.singlesize = false;
    s.isedmodel = 1;
    s.nsed = 3;
    s.nlay = 2;
    for (auto* a : {&s.Ct, &s.Ctstar, &s.qtx, &s.qty, &s.fracsus, &s.d50, &s.d90, &s.zb0})
      a->resize(8, 0.0f);
    s.bed_change_since_start.resize(8, 0.0);  // the bed as at the start
    s.Ctk.resize(8, 3);
    s.Ctkstar.resize(8, 3);
    s.db.resize(8, 2);
    s.pbk.resize(8, 3, 2);
    grid_def.zb.resize(8, 0.0f);
    fric_def.taub.resize(8, 0.0f);
    for (int i = 1; i <= 8; ++i) {
      s.Ct(i) = 1.0f * static_cast<float>(i);
      s.Ctstar(i) = 2.0f * static_cast<float>(i);
      s.qtx(i) = 0.01f * static_cast<float>(i);
      s.qty(i) = -0.02f * static_cast<float>(i);
      s.fracsus(i) = 0.1f * static_cast<float>(i);
      s.d50(i) = 1.0e-4f * static_cast<float>(i);
      s.d90(i) = 3.0e-4f * static_cast<float>(i);
      grid_def.zb(i) = -static_cast<float>(i);
      s.zb0(i) = grid_def.zb(i);
      fric_def.taub(i) = 0.5f * static_cast<float>(i);
      for (int k = 1; k <= 3; ++k) {
        s.Ctk(i, k) = conc(i, k);
        s.Ctkstar(i, k) = capac(i, k);
        for (int l = 1; l <= 2; ++l) s.pbk(i, k, l) = frac(i, k, l);
      }
      for (int l = 1; l <= 2; ++l) s.db(i, l) = thick(i, l);
    }
    // class bounds 0.1, 0.2, 0.4, 0.8 mm
    s.diamlim.resize(4);
    s.lndiamlim.resize(4);
    for (int k = 1; k <= 4; ++k) {
      s.diamlim(k) = 0.05e-3f * static_cast<float>(1 << k);
      s.lndiamlim(k) = std::log(s.diamlim(k));
    }
  }
  static float conc(int i, int k) { return static_cast<float>(10 * i + k); }
  static float capac(int i, int k) { return static_cast<float>(100 + 10 * i + k); }
  static float thick(int i, int l) { return 0.1f * static_cast<float>(l) + 0.01f * i; }
  static float frac(int i, int k, int l) { return 0.1f * k + 0.01f * l + 0.001f * i; }
  std::vector<double> values(const std::string& suffix, const std::string& name) {
    return h5_numbers(file(suffix), "/Simulation/" + name + "/Values");
  }
};

TEST_F(SedimentOutput, SedimentMixWritesEachClassThenEachLayerIntoItsOwnFile) {
  follow({kGrpSedFrac});
  // A completing call names the datasets it writes in the order it writes them.
  hot_def.coldstart = false;
  hot_def.hottime = 0.0;
  {
    ConsoleCapture con;
    OUTPUT_INIT();
    GLOBAL_OUTPUT_COMPLETE();
    console = con.output();
  }
  const std::vector<std::string> order = {
      "Concentration_01", "Capacity_01",     "Concentration_02", "Capacity_02",
      "Concentration_03", "Capacity_03",     "Thickness (1)",    "Fraction_01 (1)",
      "Fraction_02 (1)",  "Fraction_03 (1)", "Thickness (2)",    "Fraction_01 (2)",
      "Fraction_02 (2)",  "Fraction_03 (2)"};
  std::vector<std::string> written;
  std::istringstream in(console);
  const std::string at = "   Simulation/", in_file = " in " + file("_sedfrac.h5");
  for (std::string l; std::getline(in, l);) {
    if (l.rfind(at, 0) == 0 && l.size() > in_file.size() &&
        l.compare(l.size() - in_file.size(), in_file.size(), in_file) == 0)
      written.push_back(l.substr(at.size(), l.size() - at.size() - in_file.size()));
  }
  EXPECT_EQ(written, order) << console;
  EXPECT_EQ(datasets(file("_sedfrac.h5")), sorted(order));
  // never the wave-details file
  EXPECT_FALSE(std::filesystem::exists(file("_wave.h5")));
  // no banner for this group
  EXPECT_EQ(console.find("WRITING GLOBAL OUTPUT"), std::string::npos);

  // Concentrations and capacities on the wet cells, layers on every active cell.
  expect_values(values("_sedfrac.h5", "Concentration_02"),
                per_full_cell([](int i) { return conc(i, 2); }, true));
  expect_values(values("_sedfrac.h5", "Capacity_03"),
                per_full_cell([](int i) { return capac(i, 3); }, true));
  expect_values(values("_sedfrac.h5", "Thickness (2)"),
                per_full_cell([](int i) { return thick(i, 2); }, false));
  expect_values(values("_sedfrac.h5", "Fraction_03 (1)"),
                per_full_cell([](int i) { return frac(i, 3, 1); }, false));
  expect_values(values("_sedfrac.h5", "Fraction_01 (2)"),
                per_full_cell([](int i) { return frac(i, 1, 2); }, false));
}

TEST_F(SedimentOutput, CapacityFollowsTheFormulationAndTheTransportFileItsSwitch) {
  struct Case {
    const char* what;
    int isedmodel;
    bool outcapac;
    bool capacity;        // "Capacity" in the sediment file
    bool class_capacity;  // "Capacity_01" in the sediment-mix file
    bool transport_ascii;
  };
  const Case cases[] = {
      {"NET", 1, true, true, true, true},
      // no capacity concentration; the transport's ASCII file still follows the switch
      {"EXNER", 3, true, false, false, true},
      {"NET, capacity output off", 1, false, false, true, false},
      {"EXNER, capacity output off", 3, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().extension() != ".txt") std::filesystem::remove(e.path());
    follow({kGrpSed, kGrpSedFrac});
    out_def.superfiles = true;
    out_def.outcapac = c.outcapac;
    sed_def.isedmodel = c.isedmodel;
    write();
    const auto sed = datasets(file("_sed.h5"));
    const auto mix = datasets(file("_sedfrac.h5"));
    auto has = [](const std::vector<std::string>& v, const char* n) {
      return std::find(v.begin(), v.end(), n) != v.end();
    };
    EXPECT_EQ(has(sed, "Capacity"), c.capacity);
    EXPECT_EQ(has(mix, "Capacity_01"), c.class_capacity);
    EXPECT_EQ(has(mix, "Capacity_03"), c.class_capacity);
    EXPECT_TRUE(has(sed, "Total_Sediment_Transport"));
    EXPECT_EQ(std::filesystem::exists(file("_Qt.dat")), c.transport_ascii);
    EXPECT_TRUE(std::filesystem::exists(file("_Ct.dat")));
  }
}

TEST_F(SedimentOutput, SedimentGroupWritesItsDatasetsOnTheWetCells) {
  follow({kGrpSed});
  out_def.outfracsusp = true;
  write();
  EXPECT_EQ(datasets(file("_sed.h5")), sorted({"Concentration", "Capacity",
                                               "Total_Sediment_Transport", "Fraction_Suspended"}));
  EXPECT_EQ(count_of(console, "WRITING GLOBAL OUTPUT - "), 1u);
  expect_values(values("_sed.h5", "Concentration"),
                per_full_cell([](int i) { return 1.0f * static_cast<float>(i); }, true));
  expect_values(values("_sed.h5", "Fraction_Suspended"),
                per_full_cell([](int i) { return 0.1f * static_cast<float>(i); }, true));
  std::vector<double> q;
  for (double x : per_full_cell([](int i) { return 0.01f * static_cast<float>(i); }, true)) {
    q.push_back(x);
    q.push_back(x == -999.0 ? -999.0 : -2.0 * x);
  }
  expect_values(values("_sed.h5", "Total_Sediment_Transport"), q);
  EXPECT_EQ(test::h5_text(file("_sed.h5"), "/Simulation/Total_Sediment_Transport/DatasetUnits"),
            "kg/m/s");
}

TEST_F(SedimentOutput, WaveRelatedTransportIsTheClassSumAlongTheWaveDirection) {
  follow({kGrpSed});
  auto& s = sed_def;
  s.wavesedtrans = true;
  s.Qws.resize(8, 3);
  for (int i = 1; i <= 8; ++i) {
    s.Qws(i, 1) = 0.25f;
    s.Qws(i, 2) = -0.05f;
    s.Qws(i, 3) = 0.05f * static_cast<float>(i);
  }
  // cell 1 waves along x; the others along (0.6, 0.8)
  steer_def.wunitx.fill(0.6f);
  steer_def.wunity.fill(0.8f);
  steer_def.wunitx(1) = 1.0f;
  steer_def.wunity(1) = 0.0f;
  write();
  auto sum = [](int i) { return 0.2 + 0.05 * i; };
  expect_values(values("_sed.h5", "Wave_Sed_Trans_Onshore"), per_full_cell(sum, true));
  const auto v = values("_sed.h5", "Wave_Sed_Trans");
  ASSERT_EQ(v.size(), 18u);
  EXPECT_NEAR(v[0], 0.25, 1e-6);  // (s, 0) with s = 0.2 + 0.05
  EXPECT_EQ(v[1], 0.0);
  EXPECT_NEAR(v[2], 0.6 * sum(2), 1e-6);
  EXPECT_NEAR(v[3], 0.8 * sum(2), 1e-6);
  EXPECT_EQ(v[4], -999.0);  // the dry cell
  for (const char* d : {"Wave_Sed_Trans", "Wave_Sed_Trans_Onshore"})
    EXPECT_EQ(test::h5_text(file("_sed.h5"), std::string("/Simulation/") + d + "/DatasetUnits"),
              "kg/m/s");
}

TEST_F(SedimentOutput, MorphologyGivesTheDepthEverywhereAndTheBedChange) {
  follow({kGrpMorph});
  // computational cell 2 eroded by 0.2 m since the start, the dry cell 3 raised by 0.5 m: the
  // kept bed change and the bed that follows it
  sed_def.bed_change_since_start(2) = -0.2;
  sed_def.bed_change_since_start(3) = 0.5;
  grid_def.zb(2) -= 0.2f;
  grid_def.zb(3) += 0.5f;
  write();
  // the bed composition follows the morphology group's times and file when it has no list
  EXPECT_EQ(datasets(file("_morph.h5")), sorted({"Depth", "Morphology_Change", "D50"}));
  expect_values(values("_morph.h5", "Depth"),
                per_full_cell([](int i) { return -grid_def.zb(i); }, false));
  const auto dz = values("_morph.h5", "Morphology_Change");
  expect_values(dz, per_full_cell([](int i) { return i == 2 ? -0.2 : i == 3 ? 0.5 : 0.0; }, false));
  EXPECT_EQ(values("_morph.h5", "Depth")[2], 2.5);  // dry cell: -zb = 3 - 0.5

  std::filesystem::remove(file("_morph.h5"));
  out_def.outmorph = false;
  write();
  EXPECT_EQ(datasets(file("_morph.h5")), sorted({"Depth", "D50"}));
}

TEST_F(SedimentOutput, BedCompositionWritesTheFlaggedPercentilesInMillimetres) {
  struct Case {
    const char* what;
    std::vector<int> flagged;
    std::vector<std::string> datasets;
  };
  const Case cases[] = {
      {"no flag", {}, {"D50"}},
      {"5th percentile", {5}, {"D50", "D 5"}},
      {"90th percentile", {90}, {"D50", "D90"}},
      {"16, 50 and 84", {16, 50, 84}, {"D50", "D16", "D84"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file("_bedcomp.h5"));
    follow({kGrpBedComp});
    sed_def.pctout.fill(false);
    for (int p : c.flagged) {
      const auto& pct = SedDef::percentiles;
      sed_def.pctout[static_cast<std::size_t>(std::find(pct.begin(), pct.end(), p) - pct.begin())] =
          true;
    }
    write();
    EXPECT_EQ(datasets(file("_bedcomp.h5")), sorted(c.datasets));
    // 0.1 mm per cell number, on every active cell
    expect_values(values("_bedcomp.h5", "D50"),
                  per_full_cell([](int i) { return 0.1f * static_cast<float>(i); }, false));
    if (std::find(c.flagged.begin(), c.flagged.end(), 90) != c.flagged.end())
      expect_values(values("_bedcomp.h5", "D90"),
                    per_full_cell([](int i) { return 0.3f * static_cast<float>(i); }, false));
    // Percentiles other than 50 and 90 come from the mixing layer: the 5th lies in class 1
    // (0.1-0.2 mm), which holds f1 = frac(i, 1, 1), at a share 0.05 / f1 of its log width.
    const auto d5 = [](int i) { return 0.1 * std::pow(2.0, 0.05 / frac(i, 1, 1)); };
    if (std::find(c.flagged.begin(), c.flagged.end(), 5) != c.flagged.end())
      expect_values(values("_bedcomp.h5", "D 5"), per_full_cell(d5, false));
    EXPECT_EQ(test::h5_text(file("_bedcomp.h5"), "/Simulation/D50/DatasetUnits"), "mm");
  }
}

TEST_F(SedimentOutput, BedShearStressOnTheWetCells) {
  sed_def.sedtrans = false;  // the bed shear stress comes with the flow
  follow({kGrpBedShear});
  write();
  EXPECT_EQ(datasets(file("_bedshear.h5")), std::vector<std::string>{"Bed_Shear_Stress"});
  expect_values(values("_bedshear.h5", "Bed_Shear_Stress"),
                per_full_cell([](int i) { return 0.5f * static_cast<float>(i); }, true));
  EXPECT_EQ(test::h5_text(file("_bedshear.h5"), "/Simulation/Bed_Shear_Stress/DatasetUnits"), "Pa");
  // the set-up leaves the group on: no line says it is switched off
  EXPECT_EQ(console.find("Bed shear stress output"), std::string::npos);
}

TEST_F(SedimentOutput, OnlyTheGroupsWithoutBannerDueMeansNoBanner) {
  follow({kGrpBedComp, kGrpSedFrac, kGrpBedShear});
  write();
  EXPECT_EQ(console.find("WRITING GLOBAL OUTPUT"), std::string::npos);
  EXPECT_FALSE(datasets(file("_bedcomp.h5")).empty());
  EXPECT_FALSE(datasets(file("_sedfrac.h5")).empty());
  EXPECT_FALSE(datasets(file("_bedshear.h5")).empty());

  // with the morphology group due as well: one banner
  for (int g : {kGrpBedComp, kGrpSedFrac, kGrpBedShear})
    std::filesystem::remove(out_def.outgrp(g).file);
  follow({kGrpMorph});
  write();
  EXPECT_EQ(count_of(console, "WRITING GLOBAL OUTPUT - "), 1u);
}

}  // namespace
}  // namespace zor
