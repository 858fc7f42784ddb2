// Constant waves of the sediment cards: the wavelength and orbital velocity of the explicit
// dispersion approximation against linear wave theory solved exactly, and the wave fields of
// the flow grid that the sediment initialisation fills in run mode 5 (every one finite, dry
// and ghost cells included), which the steering start leaves alone.
#include "sediment/sed_const_waves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "coupling/feature.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "structures/struct_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr double kWavePi = 3.14159265358979;
constexpr double kWaveG = 9.81;

// Wavelength of linear theory: omega^2 = g k tanh(k h), solved by Newton's method from the
// deep-water wave number.
double exact_wavelength(double T, double h) {
  const double w2 = std::pow(2.0 * kWavePi / T, 2);
  double k = w2 / kWaveG;
  for (int it = 0; it < 100; ++it) {
    const double t = std::tanh(k * h);
    const double f = kWaveG * k * t - w2;
    const double df = kWaveG * t + kWaveG * k * h / std::pow(std::cosh(k * h), 2);
    k -= f / df;
  }
  return 2.0 * kWavePi / k;
}

TEST(SedConstWaveFormulas, WithinTwoAndAHalfPercentOfLinearTheory) {
  struct Case {
    double T, h;
  };
  // From shallow (kh ~ 0.2) to nearly deep water (kh ~ 2.2).
  const Case cases[] = {{8, 5}, {8, 0.5}, {8, 1}, {8, 2}, {15, 10}, {15, 20}, {4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "T " << c.T << " s, h " << c.h << " m");
    const double L = exact_wavelength(c.T, c.h);
    const double ub = kWavePi * 1.0 / (c.T * std::sinh(2.0 * kWavePi * c.h / L));
    const float Lc = const_wave_length(static_cast<float>(c.T), static_cast<float>(c.h));
    const float ubc =
        const_wave_orbital(1.0f, static_cast<float>(c.T), static_cast<float>(c.h), Lc);
    EXPECT_NEAR(Lc, L, 0.025 * L);
    EXPECT_NEAR(ubc, ub, 0.025 * ub);
  }
  // The case of the textbook: H 1 m, T 8 s, h 5 m gives L = 53.08 m, u_b = 0.626 m/s.
  EXPECT_NEAR(exact_wavelength(8, 5), 53.08, 0.01);
  const float L = const_wave_length(8.0f, 5.0f);
  EXPECT_NEAR(L, 53.08f, 0.025f * 53.08f);
  EXPECT_NEAR(const_wave_orbital(1.0f, 8.0f, 5.0f, L), 0.626f, 0.025f * 0.626f);
  // Deep water: the deep-water length g T^2 / (2 pi), and kh held at 20 keeps u_b finite.
  EXPECT_NEAR(const_wave_length(8.0f, 500.0f), 99.92f, 0.01f);
  const float deep = const_wave_orbital(1.0f, 8.0f, 5000.0f, const_wave_length(8.0f, 5000.0f));
  EXPECT_TRUE(std::isfinite(deep));
  EXPECT_LT(deep, 1e-7f);
}

class SedConstWaves : public ::testing::Test {
 protected:
  // Cells 1..4 with total depths 5, 1 and 0.2 m, the fourth dry (held at the drying depth,
  // 0.05 m); ghost 5 on an open boundary of cell 1, ghost 6 behind a wall (dry).
  void SetUp() override {
    run_def = RunDef{};
    run_def.runmode = 2;
    run_def.flowpath = dir.path().string() + "/";
    run_def.flowfile = (dir.path() / "waves.zrcards").string();
    grid_def = GridDef{};
    auto& g = grid_def;
    g.ncellsfull = g.ncells = 4;
    g.ncellstot = 6;
    g.idactive.resize_bounds(0, 4, 0);
    g.idfull.resize(4);
    for (int n = 1; n <= 4; ++n) g.idactive(n) = g.idfull(n) = n;
    g.zb.resize(6, -5.0f);
    g.areap.resize(6, 100.0f);
    hydro_def = HydroDef{};
    flow_def = FlowDef{};
    flow_def.h.resize(6);
    flow_def.iwet.resize(6);
    const float depth[6] = {5.0f, 1.0f, 0.2f, 0.05f, 5.0f, 0.05f};
    const int wet[6] = {1, 1, 1, 0, 1, 0};
    for (int i = 1; i <= 6; ++i) {
      flow_def.h(i) = depth[i - 1];
      flow_def.iwet(i) = wet[i - 1];
    }
    struct_def = StructDef{};
    steer_def = SteerDef{};
    SED_DEFAULTS();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  void TearDown() override { diag_set_path({}); }

  void cards(const std::string& text) {
    EXPECT_TRUE(test::offer_cards(SED_CARDS, dir.path() / "waves.zrcards", text).empty());
  }

  test::TempDir dir;
};

TEST_F(SedConstWaves, RunModeFiveFillsEveryWaveFieldOfTheFlowGrid) {
  ConsoleCapture con;
  cards(
      "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\nCONSTANT_WAVE_HEIGHT 1.0\n"
      "CONSTANT_WAVE_PERIOD 8.0\nCONSTANT_WAVE_DIRECTION 30.0\n");
  run_def.runmode = 3;  // a steering run too becomes a constant-wave run
  SED_INIT();
  EXPECT_EQ(run_def.runmode, 5);

  const auto& w = steer_def;
  const double dir30 = 30.0 * kWavePi / 180.0;
  // Height min(1, 0.78 h): 1 m at 5 m, 0.78 m at 1 m, 0.156 m at 0.2 m; none where dry.
  const float H[7] = {0, 1.0f, 0.78f, 0.156f, 0, 1.0f, 0};
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(testing::Message() << "cell " << i << ", depth " << flow_def.h(i));
    for (const auto* a :
         {&w.Whgt, &w.Whgt2, &w.Wper, &w.Wlen, &w.Worb, &w.Worbrep, &w.Wang, &w.wunitx, &w.wunity,
          &w.wavestrx, &w.wavestry, &w.Wdiss, &w.Wbrk, &w.Eroller}) {
      ASSERT_EQ(a->size(), 6);
      EXPECT_TRUE(std::isfinite((*a)(i)));
    }
    EXPECT_FLOAT_EQ(w.Whgt(i), H[i]);
    EXPECT_FLOAT_EQ(w.Whgt2(i), H[i]);
    EXPECT_EQ(w.Wper(i), 8.0f);
    EXPECT_NEAR(w.Wang(i), dir30, 1e-6);
    EXPECT_NEAR(w.wunitx(i), std::cos(dir30), 1e-6);
    EXPECT_NEAR(w.wunity(i), std::sin(dir30), 1e-6);
    for (const auto* a : {&w.wavestrx, &w.wavestry, &w.Wdiss, &w.Wbrk, &w.Eroller})
      EXPECT_EQ((*a)(i), 0.0f);
    EXPECT_GT(w.Wlen(i), 0.0f);
    EXPECT_EQ(w.Worbrep(i), w.Worb(i));
    if (H[i] == 0.0f) {
      EXPECT_EQ(w.Worb(i), 0.0f);
    }
  }
  // The 5 m cell: linear theory gives L = 53.08 m and u_b = 0.626 m/s.
  EXPECT_NEAR(w.Wlen(1), 53.08f, 0.025f * 53.08f);
  EXPECT_NEAR(w.Worb(1), 0.626f, 0.025f * 0.626f);
  // The 1 m cell, with the broken height: L from linear theory 24.79 m.
  const double L1 = exact_wavelength(8, 1);
  EXPECT_NEAR(w.Wlen(2), L1, 0.025 * L1);
  EXPECT_NEAR(w.Worb(2), kWavePi * 0.78 / (8 * std::sinh(2 * kWavePi / L1)), 0.02);

  // The steering start of a constant-wave run keeps these fields.
  STEERING_START();
  EXPECT_FLOAT_EQ(steer_def.Whgt(1), 1.0f);
  EXPECT_EQ(steer_def.Wper(1), 8.0f);
}

// Each call after the set-up takes the depths and wet flags as they stand: a deeper cell gets
// the smaller orbital velocity of linear theory, a cell that wets gets the waves, a cell that
// dries loses them.
TEST_F(SedConstWaves, FieldsFollowTheDepthAndTheWetCells) {
  ConsoleCapture con;
  cards(
      "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\nCONSTANT_WAVE_HEIGHT 1.0\n"
      "CONSTANT_WAVE_PERIOD 8.0\n");
  SED_INIT();
  auto& f = flow_def;
  f.h(1) = 2.0f;  // 5 m deep at the set-up
  f.h(4) = 0.5f;  // dry at the set-up
  f.iwet(4) = 1;
  f.iwet(3) = 0;  // 0.2 m at the set-up
  f.h(3) = 0.05f;
  sed_const_waves_depth();
  const auto& w = steer_def;
  struct Case {
    int cell;
    double h;
  };
  for (const Case c : {Case{1, 2.0}, Case{2, 1.0}, Case{4, 0.5}}) {
    SCOPED_TRACE(testing::Message() << "cell " << c.cell << ", depth " << c.h);
    const double H = std::min(1.0, 0.78 * c.h);
    const double L = exact_wavelength(8, c.h);
    const double ub = kWavePi * H / (8 * std::sinh(2 * kWavePi * c.h / L));
    EXPECT_NEAR(w.Whgt(c.cell), H, 1e-6);
    EXPECT_NEAR(w.Wlen(c.cell), L, 0.025 * L);
    EXPECT_NEAR(w.Worb(c.cell), ub, 0.025 * ub);
    EXPECT_EQ(w.Worbrep(c.cell), w.Worb(c.cell));
  }
  EXPECT_EQ(w.Whgt(3), 0.0f);
  EXPECT_EQ(w.Worb(3), 0.0f);
  EXPECT_EQ(w.Worbrep(3), 0.0f);
  EXPECT_TRUE(std::isfinite(w.Wlen(3)));
  EXPECT_GT(w.Wlen(3), 0.0f);
}

TEST_F(SedConstWaves, NoConstantWaveCardKeepsTheRunModeAndAllocatesNoWaves) {
  ConsoleCapture con;
  cards("CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\n");
  SED_INIT();
  EXPECT_EQ(run_def.runmode, 2);
  EXPECT_TRUE(steer_def.Worb.empty());
  EXPECT_TRUE(steer_def.Whgt.empty());
}

// The constant waves come with the sediment transport: without it each of the three cards is
// ignored with a warning (the flow gets no waves, run mode and wave fields stay as they are);
// with it, or without any of the cards, nothing is said.
TEST_F(SedConstWaves, CardsWithoutSedimentTransportAreIgnoredWithAWarning) {
  const std::string said =
      "WARNING: CONSTANT_WAVE_HEIGHT, CONSTANT_WAVE_PERIOD and CONSTANT_WAVE_DIRECTION are "
      "ignored without sediment transport";
  struct Case {
    std::string text;
    bool warned;
  };
  const Case cases[] = {
      {"CONSTANT_WAVE_HEIGHT 1.0\n", true},
      {"CONSTANT_WAVE_PERIOD 8\n", true},
      {"CONSTANT_WAVE_DIRECTION 30\n", true},
      {"CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\nCONSTANT_WAVE_HEIGHT 1.0\n", false},
      {"CALC_SEDIMENT_TRANSPORT OFF\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    ConsoleCapture con;
    cards(c.text);
    SED_CONST_WAVES_CHECK();
    EXPECT_EQ(con.output().find(said) != std::string::npos, c.warned) << con.output();
    EXPECT_EQ(run_def.runmode, 2);
    EXPECT_TRUE(steer_def.Worb.empty());
  }
}

// A negative height stops where the constant waves are set up; a period or a direction no wave
// has stops at its card.
TEST_F(SedConstWaves, NegativeHeightStopsAtTheSetUp) {
  ConsoleCapture con;
  cards("CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\nCONSTANT_WAVE_HEIGHT -0.5\n");
  EXPECT_THROW(SED_INIT(), FatalStop);
  const std::string out = con.output();
  EXPECT_NE(out.find("ERROR: Constant waves need a period above 0 s and a height of 0 m or more"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  CONSTANT_WAVE_HEIGHT: -0.5 m"), std::string::npos) << out;
  EXPECT_NE(out.find("  Card file: " + run_def.flowfile), std::string::npos) << out;
}

TEST_F(SedConstWaves, PeriodOrDirectionNoWaveHasStopsAtItsCard) {
  struct Case {
    const char* card;
    const char* rule;
  };
  const std::string period = "  A wave period must lie between 1 and 100 s";
  const std::string direction = "  A wave direction must lie between -360 and 360 degrees";
  const Case cases[] = {
      {"CONSTANT_WAVE_PERIOD 0.0", period.c_str()},
      {"CONSTANT_WAVE_PERIOD -4", period.c_str()},
      {"CONSTANT_WAVE_PERIOD 0.99", period.c_str()},
      {"CONSTANT_WAVE_PERIOD 100.01", period.c_str()},
      {"CONSTANT_WAVE_DIRECTION 360.01", direction.c_str()},
      {"CONSTANT_WAVE_DIRECTION -361", direction.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    SetUp();
    ConsoleCapture con;
    EXPECT_THROW(cards(std::string("CALC_SEDIMENT_TRANSPORT ON\n") + c.card + "\n"), FatalStop);
    const std::string out = con.output();
    const std::string value = std::string(c.card).substr(std::string(c.card).find(' ') + 1);
    const std::string word = std::string(c.card).substr(0, std::string(c.card).find(' '));
    EXPECT_NE(out.find("ERROR: Invalid value " + value + " for card " + word), std::string::npos)
        << out;
    EXPECT_NE(out.find(c.rule), std::string::npos) << out;
  }
  // The edges are taken.
  for (const char* edge : {"CONSTANT_WAVE_PERIOD 1\nCONSTANT_WAVE_DIRECTION -360\n",
                           "CONSTANT_WAVE_PERIOD 100\nCONSTANT_WAVE_DIRECTION 360\n"}) {
    SetUp();
    ConsoleCapture con;
    EXPECT_NO_THROW(cards(std::string("CALC_SEDIMENT_TRANSPORT ON\n") + edge)) << con.output();
  }
}

}  // namespace
}  // namespace zor
