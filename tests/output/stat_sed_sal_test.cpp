// Sediment, salinity and wave statistics driven step by step on the 3 x 3 grid, read back from
// the statistics file with h5dump; and the stored statistics read back at a hot start.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/input_files.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/output_test_util.h"
#include "output/stat_def.h"
#include "output/stat_test_util.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::h5_numbers;
using test::h5_text;

constexpr int kStatCells = 8;
// The full-grid order of per-cell values of the 3 x 3 fixture: computational cells 1..4 are
// full cells 1..4, full cell 5 (the centre) is inactive, cells 5..8 are full cells 6..9.
std::vector<double> full(const std::function<double(int)>& cell) {
  std::vector<double> v;
  for (int i = 1; i <= 4; ++i) v.push_back(cell(i));
  v.push_back(kNullValue);
  for (int i = 5; i <= 8; ++i) v.push_back(cell(i));
  return v;
}
std::vector<double> full_vec(const std::function<double(int)>& x,
                             const std::function<double(int)>& y) {
  std::vector<double> v;
  const auto fx = full(x), fy = full(y);
  for (std::size_t k = 0; k < fx.size(); ++k) {
    v.push_back(fx[k]);
    v.push_back(fy[k]);
  }
  return v;
}
std::vector<double> concat(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
double zero(int) { return 0.0; }

void expect_values(const std::vector<double>& got, const std::vector<double>& want,
                   const std::string& what, double tol = 1e-6) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < want.size(); ++k)
    EXPECT_NEAR(got[k], want[k], tol * std::max(1.0, std::fabs(want[k]))) << what << " entry " << k;
}

class StatSampling : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
    test::start_statistics_run(dir.path());
    out_def.reftime = 2456460.5;
    sed_def = SedDef{};
    sed_def.sedtrans = true;
    for (Array1<float>* a : {&sed_def.qtx, &sed_def.qty, &sed_def.resCtkmax}) a->resize(kStatCells);
    sal_def = SalDef{};
    sal_def.saltrans = true;
    sal_def.sal.resize(kStatCells);
    sal_def.ressal.resize(kStatCells);
    steer_def = SteerDef{};
    STAT_DEFAULTS();
  }
  void TearDown() override {
    card_file_close();
    clear_input_files();
    diag_set_path({});
  }
  // The cards, then the set-up of the run.
  void start(const std::string& cards) {
    const auto unclaimed = test::offer_cards(STAT_CARDS, dir / "bay.zrcards", cards);
    ASSERT_TRUE(unclaimed.empty());
    ConsoleCapture con;
    STAT_INIT();
    setup_console = con.output();
  }
  // The model time moved to t hours, the state set for it, then the statistics routine.
  void step(double hours, const std::function<void(double)>& state, void (*routine)()) {
    run_def.timehrs = hours;
    run_def.timesec = hours * 3600.0;
    state(hours);
    routine();
  }
  std::vector<double> values(const std::string& dataset) const {
    return h5_numbers(statfile(), "/Bay/" + dataset + "/Values");
  }
  std::vector<double> times(const std::string& dataset) const {
    return h5_numbers(statfile(), "/Bay/" + dataset + "/Times");
  }
  std::string statfile() const { return (dir / "bay_stat.h5").string(); }

  test::TempDir dir;
  std::string setup_console;
};

// A constant transport q = (0.3 i, -0.4 i) in cell i, |q| = 0.5 i, sampled at 0, 1 and 2 h:
// the time means are q and |q| (not 1.5 q), the maxima q. Values between the sampling times
// (1000 kg/m/s) never enter. The concentration residual 0.01, 0.02, 0.03 averages to 0.02.
TEST_F(StatSampling, SedimentTransportMeansAndMaxima) {
  start("SED_STATISTICS 0 2 1");
  auto& s = sed_def;
  ConsoleCapture con;
  int k = 0;
  for (double t : {0.0, 0.5, 1.0, 1.5, 2.0}) {
    const bool sampled = t == static_cast<int>(t);
    if (sampled) ++k;
    step(
        t,
        [&](double) {
          for (int i = 1; i <= kStatCells; ++i) {
            s.qtx(i) = sampled ? 0.3f * i : 1000.0f;
            s.qty(i) = sampled ? -0.4f * i : 1000.0f;
            s.resCtkmax(i) = sampled ? 0.01f * k : 1000.0f;
          }
        },
        SED_STAT);
  }
  EXPECT_NE(con.output().find("\nWriting Sediment Statistics at:    2.00 hrs\n"), std::string::npos)
      << con.output();
  const auto& w = stat_def.sed;
  EXPECT_FALSE(w.on);
  EXPECT_EQ(w.nsample, 3);
  EXPECT_EQ(w.tstart, 0.0);
  EXPECT_EQ(w.tend, 2.0);
  EXPECT_EQ(w.tinterval, 1.0);

  auto qx = [](int i) { return 0.3 * i; };
  auto qy = [](int i) { return -0.4 * i; };
  auto mag = [](int i) { return 0.5 * i; };
  for (const char* d : {"Sed_Transp_Max", "Sed_Transp_Net"}) {
    expect_values(values(d), concat(full_vec(zero, zero), full_vec(qx, qy)), d);
    EXPECT_EQ(h5_text(statfile(), std::string("/Bay/") + d + "/DatasetUnits"), "kg/m/s");
    EXPECT_EQ(times(d), (std::vector<double>{0.0, 2.0}));
  }
  for (const char* d : {"Sed_Transp_Max_Mag", "Sed_Transp_Net_Mag", "Sed_Transp_Gross_Mag"})
    expect_values(values(d), concat(full(zero), full(mag)), d);
  expect_values(values("Conc_Norm_Res"), concat(full(zero), full([](int) { return 0.02; })),
                "Conc_Norm_Res");
  EXPECT_EQ(h5_text(statfile(), "/Bay/Conc_Norm_Res/DatasetUnits"), "none");
  const auto ones = full([](int) { return 1.0; });
  EXPECT_EQ(values("Ones"), concat(ones, ones));
  EXPECT_EQ(times("Ones"), (std::vector<double>{0.0, 2.0}));
}

// The maximum keeps the sample of largest magnitude with its sign; the gross transport is the
// mean magnitude while the net one cancels.
TEST_F(StatSampling, SedimentMaximumKeepsTheSign) {
  start("SED_STATISTICS 0 2 1");
  auto& s = sed_def;
  const float xs[] = {0.2f, -0.5f, 0.3f};
  const float ys[] = {-0.1f, 0.05f, 0.4f};
  ConsoleCapture con;
  for (int k = 0; k < 3; ++k)
    step(
        k,
        [&](double) {
          s.qtx.fill(xs[k]);
          s.qty.fill(ys[k]);
          s.resCtkmax.fill(0.0f);
        },
        SED_STAT);
  const auto& a = stat_def.sedacc;
  for (int i = 1; i <= kStatCells; ++i) {
    EXPECT_FLOAT_EQ(a.qmax_x(i), -0.5f);
    EXPECT_FLOAT_EQ(a.qmax_y(i), 0.4f);
    EXPECT_NEAR(a.qnet_x(i), 0.0, 1e-7);
    EXPECT_NEAR(a.qnet_y(i), 0.35 / 3.0, 1e-7);
    const double gross =
        (std::hypot(0.2, -0.1) + std::hypot(-0.5, 0.05) + std::hypot(0.3, 0.4)) / 3;
    EXPECT_NEAR(a.qgross_mag(i), gross, 1e-6);
  }
}

// Window 1 to 5 h sampled every 2 h: the samples fall at 2 and 4 h (multiples of the interval
// from time 0); 5 h is no sampling time, so the set-up warns, and the window is written at the
// first step at or after 5 h (5.5 h) from those two samples, with the window's times.
TEST_F(StatSampling, WindowEndBetweenSamplingTimes) {
  start("SED_STATISTICS 1 5 2");
  EXPECT_NE(setup_console.find(" WARNING: Sediment statistics window end 5.00 hrs is no sampling "
                               "time"),
            std::string::npos)
      << setup_console;
  auto& s = sed_def;
  auto state = [&](double t) {
    s.qtx.fill(static_cast<float>(t));
    s.qty.fill(0.0f);
    s.resCtkmax.fill(0.0f);
  };
  ConsoleCapture con;
  for (double t : {0.0, 1.0, 2.0, 3.0, 4.0, 4.75}) step(t, state, SED_STAT);
  EXPECT_TRUE(stat_def.sed.on);
  EXPECT_FALSE(std::filesystem::exists(statfile()));
  step(5.5, state, SED_STAT);
  EXPECT_NE(con.output().find("Writing Sediment Statistics at:    5.50 hrs"), std::string::npos);
  EXPECT_EQ(stat_def.sed.nsample, 2);
  step(6.0, state, SED_STAT);  // a sampling time, but the window is closed
  EXPECT_EQ(stat_def.sed.nsample, 2);
  EXPECT_EQ(times("Sed_Transp_Net"), (std::vector<double>{1.0, 5.0}));
  expect_values(values("Sed_Transp_Net"),
                concat(full_vec(zero, zero), full_vec([](int) { return 3.0; }, zero)),
                "Sed_Transp_Net");
}

// Salinity sampled every 5 h over 0 to 10 h, the model stepping every hour: the means of the
// samples at 0, 5 and 10 h.
TEST_F(StatSampling, SalinityTimeMeans) {
  start("SALINITY_STATISTICS 0 10 5");
  auto state = [](double t) {
    for (int i = 1; i <= kStatCells; ++i) {
      sal_def.sal(i) = static_cast<float>(10.0 + t * t + i);
      sal_def.ressal(i) = static_cast<float>(t);
    }
  };
  ConsoleCapture con;
  for (int t = 0; t <= 10; ++t) step(t, state, SAL_STAT);
  EXPECT_NE(con.output().find("\nWriting Salinity Statistics at:   10.00 hrs\n"),
            std::string::npos);
  EXPECT_FALSE(stat_def.sal.on);
  EXPECT_EQ(stat_def.sal.nsample, 3);
  // (10 + 35 + 110) / 3 + i and (0 + 5 + 10) / 3
  expect_values(values("Salinity_Avg"),
                concat(full(zero), full([](int i) { return 155.0 / 3.0 + i; })), "Salinity_Avg");
  expect_values(values("Salinity_Norm_Res"), concat(full(zero), full([](int) { return 5.0; })),
                "Salinity_Norm_Res");
  EXPECT_EQ(times("Salinity_Avg"), (std::vector<double>{0.0, 10.0}));
  EXPECT_EQ(h5_text(statfile(), "/Bay/Salinity_Avg/DatasetUnits"), "none");
}

// Wave maxima by hand, cell 1 (the others hold a tenth of its height): (H, L, h, D) at the
// three samples (1, 10, 2, 5), (2, 8, 4, 3), (1.5, 20, 2, 4): largest H 2, largest D 5, Ursell
// H L^2 / h^3 = 12.5, 2, 75, so 75.
TEST_F(StatSampling, WaveMaxima) {
  run_def.runmode = 3;
  start("WAVE_STATISTICS 0 2 1");
  auto& s = steer_def;
  for (Array1<float>* a : {&s.Whgt, &s.Wlen, &s.Wdiss}) a->resize(kStatCells);
  struct Sample {
    float H, L, h, D;
  };
  const Sample samples[] = {{1, 10, 2, 5}, {2, 8, 4, 3}, {1.5f, 20, 2, 4}};
  ConsoleCapture con;
  for (int k = 0; k < 3; ++k)
    step(
        k,
        [&](double) {
          const Sample& m = samples[k];
          for (int i = 1; i <= kStatCells; ++i) {
            const float f = i == 1 ? 1.0f : 0.1f;
            s.Whgt(i) = f * m.H;
            s.Wlen(i) = m.L;
            s.Wdiss(i) = f * m.D;
            flow_def.h(i) = m.h;
          }
        },
        WAVE_STAT);
  EXPECT_NE(con.output().find("Writing Wave Statistics at:    2.00 hrs"), std::string::npos);
  auto cell = [](double first, double rest) {
    return [=](int i) { return i == 1 ? first : rest; };
  };
  expect_values(values("Wave_Height_Max"), concat(full(zero), full(cell(2.0, 0.2))),
                "Wave_Height_Max");
  expect_values(values("Wave_Breaking_Max"), concat(full(zero), full(cell(5.0, 0.5))),
                "Wave_Breaking_Max");
  expect_values(values("Ursell_Max"), concat(full(zero), full(cell(75.0, 7.5))), "Ursell_Max");
  EXPECT_EQ(h5_text(statfile(), "/Bay/Ursell_Max/DatasetUnits"), "none");
  EXPECT_EQ(times("Ursell_Max"), (std::vector<double>{0.0, 2.0}));
}

// In steering mode without a coupled wave model there are no wave fields: nothing is sampled,
// and the window still closes.
TEST_F(StatSampling, WaveStatisticsWithoutWaveFields) {
  run_def.runmode = 3;
  start("WAVE_STATISTICS 0 1 1");
  ConsoleCapture con;
  for (int t = 0; t <= 1; ++t)
    step(
        t, [](double) {}, WAVE_STAT);
  EXPECT_EQ(stat_def.wave.nsample, 0);
  EXPECT_FALSE(stat_def.wave.on);
  expect_values(values("Wave_Height_Max"), concat(full(zero), full(zero)), "Wave_Height_Max");
}

// ---- stored statistics at a hot start ----

class StatRead : public StatSampling {
 protected:
  void SetUp() override {
    StatSampling::SetUp();
    if (IsSkipped()) return;
    hot_def.coldstart = false;
    hot_def.initfile = (dir / "Hot_Start.h5").string();
    start("GLOBAL_STATISTICS 0 48 1");
  }
  // "The text" followed by the name in a 50-character field.
  static std::string warning(const std::string& text, const std::string& name) {
    std::string field = name.substr(0, 50);
    field.resize(50, ' ');
    return text + field + "\n";
  }
};

// Each restored maximum's last step is loaded: the statistic of the latest window written.
// A stored mean, a sum divided by a count the file lacks, is not: its sum and the sample count
// stay at zero together. A dataset missing from the file leaves its accumulator as it is; the
// file does not become one of the run's inputs.
TEST_F(StatRead, LoadsTheLastStoredMaximaAndNoMeans) {
  Array1<float> z(kStatCells, 0.0f), a(kStatCells), b(kStatCells), c(kStatCells), d(kStatCells);
  for (int i = 1; i <= kStatCells; ++i) {
    a(i) = 1.0f * i;
    b(i) = -2.0f * i;
    c(i) = 0.25f * i;
    d(i) = 10.0f + i;
  }
  const std::string f = statfile();
  for (auto [x, y, t] : {std::tuple{&z, &z, 0.0}, {&a, &b, 24.0}, {&b, &a, 30.0}}) {
    PLOV_DSET_VEC_WRITE(f, "Bay/", "Current_Max", *x, *y, "m/s", t, 1);
    PLOV_DSET_VEC_WRITE(f, "Bay/", "Sed_Transp_Max", *y, *x, "kg/m/s", t, 1);
    PLOV_DSET_VEC_WRITE(f, "Bay/", "Sed_Transp_Net", *y, *x, "kg/m/s", t, 1);
    PLOV_DSET_VEC_WRITE(f, "Bay/", "Current_Residual", *y, *x, "m/s", t, 1);
  }
  PLOV_DSET_SCAL_WRITE(f, "Bay/", "Hydroperiod", z, "none", 0.0, 1);
  PLOV_DSET_SCAL_WRITE(f, "Bay/", "Hydroperiod", c, "none", 24.0, 1);
  PLOV_DSET_SCAL_WRITE(f, "Bay/", "Sed_Transp_Gross_Mag", d, "kg/m/s", 24.0, 1);
  auto& fa = stat_def.flowacc;
  auto& sa = stat_def.sedacc;
  fa.wse_max.fill(7.0f);
  ConsoleCapture con;
  STAT_READ();
  EXPECT_EQ(con.output(), "");
  for (int i = 1; i <= kStatCells; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fa.cur_max_x(i), b(i));
    EXPECT_EQ(fa.cur_max_y(i), a(i));
    EXPECT_EQ(sa.qmax_x(i), a(i));
    EXPECT_EQ(sa.qmax_y(i), b(i));
    EXPECT_EQ(fa.wse_max(i), 7.0f);
    // The means: sums of no sample.
    EXPECT_EQ(sa.qnet_x(i), 0.0f);
    EXPECT_EQ(sa.qnet_y(i), 0.0f);
    EXPECT_EQ(fa.hydroperiod(i), 0.0f);
    EXPECT_EQ(sa.qgross_mag(i), 0.0f);
    EXPECT_EQ(fa.cur_res_x(i), 0.0f);
    EXPECT_EQ(fa.cur_res_y(i), 0.0f);
  }
  EXPECT_EQ(stat_def.flow.nsample, 0);
  EXPECT_EQ(stat_def.sed.nsample, 0);
  EXPECT_FALSE(is_input_file(f));
}

TEST_F(StatRead, WarnsWhenTheStatisticsAreMissing) {
  // no file
  {
    ConsoleCapture con;
    STAT_READ();
    const std::string expected = warning(" WARNING: Could not open file ", statfile());
    EXPECT_EQ(con.output(), expected);
    EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find(expected), std::string::npos);
  }
  // a file with the statistics of another simulation label
  Array1<float> a(kStatCells, 3.0f);
  PLOV_DSET_SCAL_WRITE(statfile(), "Other/", "Hydroperiod", a, "none", 24.0, 1);
  ConsoleCapture con;
  STAT_READ();
  const std::string expected = warning(" WARNING: Could not open sim stats ", "Bay");
  EXPECT_EQ(con.output(), expected);
  EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find(expected), std::string::npos);
  EXPECT_EQ(stat_def.flowacc.hydroperiod(1), 0.0f);
}

}  // namespace
}  // namespace zor
