// The radiation-stress sums of a row against linear theory (Sxx = E (2n - 1/2) along the waves,
// Syy = E (n - 1/2) across them, Sxy = n E sin cos) for one bin at a time and for a spread
// spectrum, the backward sweep, shallow cells and the edge copies; the three breaking laws of
// the row assembly against values worked out by hand from their formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "support/wave_input_fixture.h"
#include "support/wave_theory.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace wave_breaking_test {
namespace {

constexpr double kPiB = 3.14159265358979323846;
constexpr double kG = 9.806;

// Group-to-phase speed ratio of linear waves of wavenumber k in depth h.
double n_ratio(double k, double h) {
  const double x = 2.0 * k * h;
  return 0.5 * (1.0 + x / std::sinh(x));
}

// ---- radiation stresses of a row

// A 3 x 5 pass, 2 frequencies, 3 direction bins (bins 1..3 at 0, 45 and 90 degrees); every
// spectrum value 0 until a test fills it; row 2 is the row summed, 10 m deep. The stored sums
// start at values no result has, so that an untouched cell shows.
class RadStressRowTest : public ::testing::Test {
 protected:
  static constexpr float kFill = -77.0f;
  void SetUp() override {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    test::size_wave_case(3, 5, 2, 3);
    wave_alloc_march();
    auto& w = wave_def;
    w.wvnf = 2;
    w.wvnd1 = 1;
    w.wvnd = 3;
    for (int m = 1; m <= 3; ++m) {
      const double th = (m - 1) * 45.0 * kPiB / 180.0;
      w.wvtheta(m) = static_cast<float>(th);
      w.wvcosth(m) = static_cast<float>(std::cos(th));
      w.wvsinth(m) = static_cast<float>(std::sin(th));
    }
    w.wvdcase.fill(10.0f);
    w.wvspec.fill(0.0f);
    w.wvk.fill(0.0f);
    for (auto* a : {&w.wsxx, &w.wsyy, &w.wsxy}) a->fill(kFill);
  }
  // One bin m of frequency f filled with energy e and wavenumber k in every cell of the row.
  static void put_bin(int f, int m, float k, float e) {
    for (int j = 1; j <= wave_def.nj; ++j) {
      wave_def.wvk(j, f, m) = k;
      wave_def.wvspec(j, f, m) = e;
    }
  }
  static void expect_sums(int j, double sxx, double syy, double sxy, const char* what) {
    const auto& w = wave_def;
    const double tol = 1e-5 * (std::fabs(sxx) + std::fabs(syy) + std::fabs(sxy)) + 1e-6;
    EXPECT_NEAR(w.wsxx(2, j), sxx, tol) << what << " j=" << j;
    EXPECT_NEAR(w.wsyy(2, j), syy, tol) << what << " j=" << j;
    EXPECT_NEAR(w.wsxy(2, j), sxy, tol) << what << " j=" << j;
  }
  static void expect_other_rows_untouched() {
    for (int i : {1, 3})
      for (int j = 1; j <= 5; ++j) {
        EXPECT_EQ(wave_def.wsxx(i, j), kFill) << i << "," << j;
        EXPECT_EQ(wave_def.wsyy(i, j), kFill) << i << "," << j;
        EXPECT_EQ(wave_def.wsxy(i, j), kFill) << i << "," << j;
      }
  }
};

// One bin against linear theory: shallow water (n = 1: Sxx = 1.5 E, Syy = 0.5 E), deep water
// (n = 1/2: 0.5 E and 0, also far past the point where sinh of 2kh overflows a float), an
// intermediate depth (2kh = 1), and the directions 45 and 90 degrees.
TEST_F(RadStressRowTest, OneBinAgainstLinearTheory) {
  struct Case {
    const char* what;
    int m;       // bin: 1 at 0 degrees, 2 at 45, 3 at 90
    float k;     // wavenumber (1/m) in 10 m of water
    double n;    // group-to-phase ratio by hand
    double cxx;  // Sxx / E, Syy / E, Sxy / E by hand
    double cyy;
    double cxy;
  };
  const double ni = n_ratio(0.05, 10.0);  // 2kh = 1: n = (1 + 1 / sinh 1) / 2 = 0.9254590
  const Case cases[] = {
      {"shallow, along", 1, 1.0e-7f, 1.0, 1.5, 0.5, 0.0},
      {"deep, along", 1, 2.0f, 0.5, 0.5, 0.0, 0.0},
      {"very deep, along", 1, 50.0f, 0.5, 0.5, 0.0, 0.0},
      {"2kh = 1, along", 1, 0.05f, ni, 2.0 * ni - 0.5, ni - 0.5, 0.0},
      {"shallow, 45 degrees", 2, 1.0e-7f, 1.0, 1.0, 1.0, 0.5},
      {"2kh = 1, 45 degrees", 2, 0.05f, ni, 1.5 * ni - 0.5, 1.5 * ni - 0.5, ni / 2.0},
      {"deep, 45 degrees", 2, 2.0f, 0.5, 0.25, 0.25, 0.25},
      {"2kh = 1, across", 3, 0.05f, ni, ni - 0.5, 2.0 * ni - 0.5, 0.0},
  };
  EXPECT_NEAR(ni, 0.9254590, 1e-6);
  const float E = 0.3f;
  for (const auto& c : cases) {
    SetUp();
    put_bin(2, c.m, c.k, E);
    RADSTRESS_ROW(2);
    for (int j = 1; j <= 5; ++j)
      expect_sums(j, kG * c.cxx * E, kG * c.cyy * E, kG * c.cxy * E, c.what);
    expect_other_rows_untouched();
  }
}

// A spread spectrum sums its bins and frequencies; a bin without a wavenumber (k = 0, as on a
// blocked bin) adds nothing even when it holds energy.
TEST_F(RadStressRowTest, SumsOverFrequenciesAndBins) {
  auto& w = wave_def;
  put_bin(1, 1, 0.05f, 0.2f);
  put_bin(1, 2, 0.05f, 0.1f);
  put_bin(2, 3, 2.0f, 0.4f);
  put_bin(2, 1, 0.0f, 5.0f);
  RADSTRESS_ROW(2);
  const double n1 = n_ratio(0.05, 10.0);
  const double sxx = (2.0 * n1 - 0.5) * 0.2 + (1.5 * n1 - 0.5) * 0.1 + (0.5 - 0.5) * 0.4;
  const double syy = (n1 - 0.5) * 0.2 + (1.5 * n1 - 0.5) * 0.1 + (1.0 - 0.5) * 0.4;
  const double sxy = n1 * 0.1 / 2.0;
  for (int j = 1; j <= 5; ++j) expect_sums(j, kG * sxx, kG * syy, kG * sxy, "spread");
  EXPECT_TRUE(std::isfinite(w.wsxx(2, 3)));
}

// The backward-reflection sweep adds the reflected waves' Sxx and Syy to the stored sums and
// subtracts their Sxy; a cell shallower than 1 mm gets zero sums in the forward march and keeps
// its stored sums in the sweep.
TEST_F(RadStressRowTest, BackwardSweepAndShallowCells) {
  auto& w = wave_def;
  put_bin(1, 2, 0.05f, 0.3f);  // 45 degrees, 2kh = 1
  const double n = n_ratio(0.05, 10.0);
  const double sxx = kG * (1.5 * n - 0.5) * 0.3, sxy = kG * n / 2.0 * 0.3;
  w.wvdcase(2, 3) = 0.0009f;
  RADSTRESS_ROW(2);
  expect_sums(2, sxx, sxx, sxy, "forward");
  expect_sums(3, 0.0, 0.0, 0.0, "forward, shallow");
  expect_sums(4, sxx, sxx, sxy, "forward");

  for (int j = 1; j <= 5; ++j) {
    w.wsxx(2, j) = 1.0f;
    w.wsyy(2, j) = 2.0f;
    w.wsxy(2, j) = 3.0f;
  }
  w.isweep1 = w.isweep2 = 1;
  RADSTRESS_ROW(2);
  for (int j : {1, 2, 4, 5}) expect_sums(j, 1.0 + sxx, 2.0 + sxx, 3.0 - sxy, "backward");
  expect_sums(3, 1.0, 2.0, 3.0, "backward, shallow");
  expect_other_rows_untouched();
}

// The edge cells copy their neighbours: (i, 1) takes (i, 2), (i, nj) takes (i, nj - 1), in the
// forward march and in the sweep. A row of two cells has no interior cell: both take the
// stored values of cell 2.
TEST_F(RadStressRowTest, EdgeCopies) {
  auto& w = wave_def;
  // Different energies per cell: the edges must show their neighbour's value.
  for (int j = 1; j <= 5; ++j) {
    w.wvk(j, 1, 1) = 1.0e-7f;
    w.wvspec(j, 1, 1) = 0.1f * static_cast<float>(j);
  }
  RADSTRESS_ROW(2);
  expect_sums(1, kG * 1.5 * 0.2, kG * 0.5 * 0.2, 0.0, "edge 1");
  expect_sums(5, kG * 1.5 * 0.4, kG * 0.5 * 0.4, 0.0, "edge nj");

  w.nj = 2;
  w.wsxx(2, 1) = 7.0f;
  w.wsxx(2, 2) = 5.0f;
  w.wsyy(2, 2) = 6.0f;
  w.wsxy(2, 2) = -1.0f;
  RADSTRESS_ROW(2);
  for (int j : {1, 2}) expect_sums(j, 5.0, 6.0, -1.0, "two cells");
}

// ---- breaking routines

// Share of Rayleigh heights above x times the breaker scale; 0 once x^2 exceeds 25.
double q_rayleigh(double x) {
  if (x * x > 25.0) return 0.0;
  const double a = kPiB / 4.0 * x * x;
  return (1.0 + a) * std::exp(-a);
}
// Rate of breaking within a step of length dx for a limit going from Hb - dHb to Hb + dHb.
double rate(double Hb, double dHb, double H, double c, double dx) {
  const double lo = q_rayleigh(1.6 * (Hb - dHb) / H), hi = q_rayleigh(1.6 * (Hb + dHb) / H);
  return (lo - hi) / (1.0 - hi) * c / dx;
}

// A cell 2 m deep, slope 0.02, 20 m waves at 4 m/s, a 10 m step; deep-water wavelength 100 m,
// peak period 8 s; no current, no travel time across the row.
class BreakingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wave_opts = WaveOpts{};
    c = CellWaves{};
    c.h = 2.0f;
    c.slope = 0.02f;
    c.len = 20.0f;
    c.cel = 4.0f;
    c.sigma = static_cast<float>(2.0 * kPiB / 5.0);
    c.dx = 10.0f;
    c.l0 = 100.0f;
    c.tp = 8.0f;
    c.code = 1;
  }
  void set_hrms(double hrms) { c.height = static_cast<float>(hrms * std::sqrt(2.0)); }
  static void expect_cell(const CellBreaking& got, int flag, double diss, double Db,
                          const char* what) {
    EXPECT_EQ(got.flag, flag) << what;
    EXPECT_NEAR(got.diss, diss, 2e-4 * std::fabs(diss) + 1e-12) << what;
    EXPECT_NEAR(got.rate, Db, 2e-4 * std::fabs(Db) + 1e-12) << what;
    EXPECT_EQ(got.share, 1.0f) << what;
  }
  CellWaves c;
};

// Breaker height from the deep-water wavelength and the slope: sb = 1 + 15 s^(4/3) = 1.0814325,
// E0 = exp(-1.5 pi h sb / L0) = 0.9030994, Hb = 0.17 L0 (1 - E0) = 1.6473096,
// dHb = 0.1275 pi dx sb s E0 = 0.0782393; with H = 1.5 m the rate is 0.0530474 1/s and the
// dissipation -Db g Hrms^2 / 8 = -0.0731507.
TEST_F(BreakingTest, GodaBreakerHeightAndCurrentFactor) {
  c.height = 1.5f;
  expect_cell(BREAK_GODA(c), 1, -0.0731507, 0.0530474, "no current");

  // A following current (u > 0) leaves the breaker height alone.
  c.u = 3.0f;
  c.v = 2.0f;
  expect_cell(BREAK_GODA(c), 1, -0.0731507, 0.0530474, "following current");

  // Opposing currents: rc = |U| L0 s^(1/4) / (g^2 T^3) = 0.00076384 |U| gives Kc = 1 below
  // 0.0005, 1.13 - 260 rc on the ramp and 0.506 from 0.0024 on. The factor scales Hb and dHb,
  // so the rate equals that of the height H / Kc without current.
  const double sb = 1.0 + 15.0 * std::pow(0.02, 4.0 / 3.0);
  const double e0 = std::exp(-1.5 * kPiB * 2.0 * sb / 100.0);
  const double Hb = 0.17 * 100.0 * (1.0 - e0), dHb = kPiB * 0.1275 * 10.0 * sb * 0.02 * e0;
  struct Case {
    float u, v;
    double kc;
  };
  const Case cases[] = {
      {-0.6f, 0.0f, 1.0},                           // rc = 0.00045830
      {-0.6f, 0.8f, 1.13 - 260.0 * 0.00076384245},  // |U| = 1
      {-4.0f, 0.0f, 0.506},                         // rc = 0.0030554
  };
  for (const auto& k : cases) {
    c.u = k.u;
    c.v = k.v;
    const double r = rate(k.kc * Hb, k.kc * dHb, 1.5, 4.0, 10.0);
    expect_cell(BREAK_GODA(c), 1, -r * kG * 1.125 / 8.0, r, "opposing current");
    EXPECT_NEAR(r, rate(Hb, dHb, 1.5 / k.kc, 4.0, 10.0), 1e-9);
  }
}

// No breaking: a bed falling along the waves, and waves far below the limit (both Rayleigh
// arguments above 5 count as Q = 0). Just below the limit only the upper argument passes 5:
// the rate is then Q(x-) c / dx alone.
TEST_F(BreakingTest, GodaWithoutBreakingAndRayleighCut) {
  c.height = 1.5f;
  c.slope = -0.01f;
  expect_cell(BREAK_GODA(c), 0, 0.0, 0.0, "falling bed");

  c.slope = 0.02f;
  c.height = 0.3f;
  expect_cell(BREAK_GODA(c), 0, 0.0, 0.0, "small waves");

  // Hb - dHb = 1.5690703, Hb + dHb = 1.7255489: H = 1.6 x 1.5690703 / 4.9 gives x- = 4.9
  // (Q = 19.8571 exp(-18.8571) = 1.28308e-7) and x+ = 5.3883; the rate is 4 / 10 Q(4.9).
  c.height = static_cast<float>(1.6 * 1.5690703 / 4.9);
  const CellBreaking got = BREAK_GODA(c);
  const double a = kPiB / 4.0 * 4.9 * 4.9;
  const double q = (1.0 + a) * std::exp(-a);
  EXPECT_NEAR(q, 1.28308e-7, 0.00001e-7);
  EXPECT_NEAR(got.rate, 0.4 * q, 2e-3 * 0.4 * q);
  EXPECT_EQ(got.flag, 1);
}

// Miche-type limit in 1.5 m: as = 5 s + 0.8 = 0.9, x = 7.14 as h / L = 0.48195, Hb = 0.14 L tanh x
// = 1.2538510, dHb = 0.5 s dx as / cosh^2 x = 0.0719524. Hrms = 1.5 breaks at 0.1205620 1/s
// (dissipation -0.3325025); Hrms = 1 keeps breaking at 0.0892456 (-0.1093928) only where the
// cell of the previous row broke.
TEST_F(BreakingTest, MicheLimitAndPreviousRow) {
  c.h = 1.5f;
  set_hrms(1.5);
  expect_cell(BREAK_MICHE(c), 1, -0.3325025, 0.1205620, "above the limit");
  c.brk_before = 1;
  expect_cell(BREAK_MICHE(c), 1, -0.3325025, 0.1205620, "above the limit, broke before");

  set_hrms(1.0);
  struct Case {
    int before;  // flag of the previous row's cell
    int flag;
    double diss, Db;
  };
  const Case cases[] = {
      {1, 1, -0.1093928, 0.0892456}, {0, 0, 0.0, 0.0}, {7, 0, 0.0, 0.0},  // only a flag of 1 counts
  };
  for (const auto& k : cases) {
    c.brk_before = k.before;
    expect_cell(BREAK_MICHE(c), k.flag, k.diss, k.Db, "below the limit");
  }
}

// The slope factor is 1.3 above a slope of 0.1 (x = 0.9282, Hb = 2.0433100); in deep water
// the limit is 0.14 L: Hrms just below 2.8 m does not break, just above it does.
TEST_F(BreakingTest, MicheSlopeFactorAndDeepCap) {
  c.slope = 0.2f;
  set_hrms(2.2);
  const double x = 7.14 * 1.3 * 2.0 / 20.0;
  const double Hb = 2.8 * std::tanh(x), dHb = 0.5 * 0.2 * 10.0 * 1.3 / std::pow(std::cosh(x), 2);
  EXPECT_NEAR(Hb, 2.0433100, 1e-6);
  const double r = rate(Hb, dHb, 2.2 * std::sqrt(2.0), 4.0, 10.0);
  expect_cell(BREAK_MICHE(c), 1, -r * kG * 2.2 * 2.2 / 8.0, r, "steep slope");

  c.h = 500.0f;
  c.slope = 0.0f;
  struct Case {
    double hrms;
    int flag;
  };
  for (const Case k : {Case{2.79, 0}, Case{2.81, 1}}) {
    set_hrms(k.hrms);
    const CellBreaking got = BREAK_MICHE(c);
    EXPECT_EQ(got.flag, k.flag) << k.hrms;
    EXPECT_TRUE(std::isfinite(got.rate)) << k.hrms;
    EXPECT_GE(got.rate, 0.0f) << k.hrms;
    if (k.flag == 0) {
      EXPECT_EQ(got.rate, 0.0f);
    }
  }
}

// No Miche breaking without a wavelength, in the backward-reflection sweep or on structure
// cells (codes 6 and more), whatever the height and the previous row.
TEST_F(BreakingTest, MicheCellsThatDoNotBreak) {
  struct Case {
    const char* what;
    float plen;
    bool sweep;
    int code;
  };
  const Case cases[] = {{"no wavelength", 0.0f, false, 1},
                        {"negative wavelength", -5.0f, false, 1},
                        {"backward sweep", 20.0f, true, 1},
                        {"structure", 20.0f, false, 6},
                        {"structure 9", 20.0f, false, 9}};
  for (const auto& k : cases) {
    SetUp();
    c.len = k.plen;
    c.backward = k.sweep;
    c.code = k.code;
    c.brk_before = 1;
    set_hrms(2.0);
    expect_cell(BREAK_MICHE(c), 0, 0.0, 0.0, k.what);
  }
  // Code 5 still breaks.
  SetUp();
  set_hrms(2.0);
  c.code = 5;
  const CellBreaking got = BREAK_MICHE(c);
  EXPECT_EQ(got.flag, 1);
  EXPECT_GT(got.rate, 0.0f);
}

// Depth-limited Thornton-Guza law with gamma 0.6: k = 0.25, h = 2, Hrms = 0.5:
// t = k / tanh(kh) = 0.5409884, y = (Hrms t / 0.6)^2 + 1 = 1.2032419,
// D = 0.02116 k sqrt(g t) (t / 0.6)^2 (1 - y^-2.5) Hrms^5 = 1.146305e-4, Db = 8 D / (g Hrms^2)
// = 3.740745e-4. Small waves dissipate below 1e-6 and are not flagged; cells without a
// wavelength or without waves do not break.
TEST_F(BreakingTest, ThorntonGuzaDepthLimited) {
  c.len = static_cast<float>(2.0 * kPiB / 0.25);
  set_hrms(0.5);
  expect_cell(BREAK_TG_DEPTH(c), 1, -1.146305e-4, 3.740745e-4, "Hrms 0.5");

  // Hrms = 0.1: D = 1.98488e-9, Db = 1.61932e-7, below the flag's 1e-6.
  set_hrms(0.1);
  const double t = 0.25 / std::tanh(0.5), y = std::pow(0.1 * t / 0.6, 2) + 1.0;
  const double D = 0.25 * 0.02116 * std::sqrt(kG * t) * std::pow(t / 0.6, 2) *
                   (1.0 - std::pow(y, -2.5)) * std::pow(0.1, 5);
  EXPECT_NEAR(D, 1.98488e-9, 1e-13);
  expect_cell(BREAK_TG_DEPTH(c), 0, -D, 8.0 * D / (kG * 0.01), "small waves");

  for (float L : {0.0f, -3.0f}) {
    c.len = L;
    set_hrms(0.5);
    expect_cell(BREAK_TG_DEPTH(c), 0, 0.0, 0.0, "no wavelength");
  }
  c.len = 25.0f;
  c.height = 0.0f;
  expect_cell(BREAK_TG_DEPTH(c), 0, 0.0, 0.0, "calm cell");
}

}  // namespace
}  // namespace wave_breaking_test
}  // namespace zor
