// The point formulas of the wave march's source terms and refraction speed, checked against
// values worked out by hand (a calculator in double precision) from the written formulas, with
// the limits that matter: calm wind, waves outrunning the wind, the friction factor cap, deep
// water, the two forms of mud damping, a spectrum flat in direction and a flat bed at rest.
// g = 9.806 m/s^2 throughout (the wave model's gravity).
#include "wave/wave_sources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zor {
namespace {

constexpr float kSrcPi = std::numbers::pi_v<float>;

// |got - want| within a relative 1e-5 (single-precision arithmetic against the hand values).
void expect_src_rel(float got, double want, const char* what) {
  EXPECT_NEAR(got, want, 1e-5 * std::fabs(want) + 1e-30) << what;
}

// ---- wind input

TEST(WaveSources, WindGrowthCoefficientFallsOnLongRows) {
  struct Row {
    float omega, dtheta, dx;
    double want;
    const char* working;
  } rows[] = {
      // 2e-5 / (0.03 * 9.806 * 0.1) = 2e-5 / 0.029418 = 6.798559e-4
      {1.0f, 0.1f, 100.0f, 6.798559e-4, "omega 1, dx 100"},
      // omega^2 = 4: 4 * 6.798559e-4 = 2.719423e-3; dx = 300 is not above 300 m
      {2.0f, 0.1f, 300.0f, 2.719423e-3, "omega 2, dx 300"},
      // sqrt(300 / 1200) = 0.5: 3.399279e-4
      {1.0f, 0.1f, 1200.0f, 3.399279e-4, "omega 1, dx 1200"},
  };
  for (const Row& r : rows)
    expect_src_rel(wind_growth_coef(r.omega, r.dtheta, r.dx), r.want, r.working);
}

TEST(WaveSources, WindSeaLevelIsThePiersonMoskowitzShape) {
  // x = min(1.25, 3 * 0.25) / 1 = 0.75, r = 0.75^4 = 0.3164063,
  // P = exp(0.74 * 0.3164063) * 1^5 / (0.03 * 0.1) = 1.263822 / 0.003 = 421.2741
  expect_src_rel(wind_sea_level(0.25f, 1.0f, 0.1f), 421.2741, "x below the caps");
  // x = min(1.25, 3) / 0.5 = 2.5, x^4 = 39.06 capped at r = 10,
  // P = exp(7.4) * 0.5^5 / 0.003 = 1635.984 * 0.03125 / 0.003 = 17041.50
  expect_src_rel(wind_sea_level(1.0f, 0.5f, 0.1f), 17041.50, "both caps");
}

// A wind of 10 m/s along the bin over waves of Cg = 2.5 m/s in 20 m of water on row 1.
WindInputArgs src_wind_base() {
  return {.coef = 1e-3f,
          .ueff = 10.0f,
          .wspd = 10.0f,
          .dphi = 0.0f,
          .cg = 2.5f,
          .depth = 20.0f,
          .depth_prev = 20.0f,
          .qcap = 0.0f,
          .a2 = 1.0f,
          .fs = 1.0f,
          .level = 1000.0f,
          .wdist = 0.01f,
          .nonlinear = false,
          .first_row = true,
          .second_spectrum = false};
}

TEST(WaveSources, WindInputAndWindSeaFloor) {
  struct Row {
    const char* working;
    WindInputArgs a;
    double source, floor;
  } rows[] = {
      // du+ = 10 - 2.5 = 7.5, wr = 10 / 2.5 = 4, S = 1e-3 * 7.5 * log10(4) / 4 = 1.128862e-3;
      // W = 7.5 * 0.01 / 4 / 1000 = 1.875e-5
      {"row 1, deep water", src_wind_base(), 1.128862e-3, 1.875e-5},
      // h = 2 < 5: du+ = 7.5 * (2 - tanh(1)) = 7.5 * 1.238406 = 9.288044;
      // S = 1e-3 * 9.288044 * 0.150515 = 1.397990e-3, W = 9.288044 * 0.01 / 4 / 1000
      {"row 1, shallow water",
       [] {
         auto a = src_wind_base();
         a.depth = 2.0f;
         return a;
       }(),
       1.397990e-3, 2.322011e-5},
      // later row, same depth: B = 0.5 (1 - tanh(4)) + 0.8 = 0.8003354, a1 = 1:
      // S = 1.128862e-3 / 0.8003354 = 1.410487e-3
      {"same depth as the previous row",
       [] {
         auto a = src_wind_base();
         a.first_row = false;
         return a;
       }(),
       1.410487e-3, 1.875e-5},
      // dphi = 0.4: du+ = 10 cos(0.4) - 2.5 = 6.710610, S0 = 1e-3 * 6.710610 * 0.150515 =
      // 1.010047e-3; depth 20 != 25: (a1 a2)^50 = (cos 0.2 cos 0.1)^50 = 0.2844618;
      // S = S0 / 0.8003354 * 0.2844618 = 3.589994e-4; W = 6.710610 * 0.01 / 4 / 1000
      {"narrowed about the wind behind a different depth",
       [] {
         auto a = src_wind_base();
         a.first_row = false;
         a.dphi = 0.4f;
         a.depth_prev = 25.0f;
         a.a2 = std::cos(0.1f);
         return a;
       }(),
       3.589994e-4, 1.677652e-5},
      // as above with q = 1, Fs = 0.25 and a second spectrum: B = 0.0003354 + 0.8 + 3 tanh(1) =
      // 3.085118; S = 1.010047e-3 / 3.085118 * 0.2844618 * sqrt(0.25) = 4.656546e-5;
      // W = 6.710610 * 0.01 / 4 / 1000 * 0.25 * 0.2844618 = 1.193070e-6
      {"wind height limit, spread factor and second spectrum",
       [] {
         auto a = src_wind_base();
         a.first_row = false;
         a.dphi = 0.4f;
         a.depth_prev = 25.0f;
         a.a2 = std::cos(0.1f);
         a.qcap = 1.0f;
         a.fs = 0.25f;
         a.second_spectrum = true;
         return a;
       }(),
       4.656546e-5, 1.193070e-6},
      // behind a previous-row depth of 0.05 m (< 0.1) the floor is 0; S as for same depth's B
      // with 25 != 0.05: (a1 a2)^50 = 1 at dphi = 0, S = 1.410487e-3
      {"no floor behind a dry cell",
       [] {
         auto a = src_wind_base();
         a.first_row = false;
         a.depth_prev = 0.05f;
         return a;
       }(),
       1.410487e-3, 0.0},
      // no level: no floor
      {"no wind-sea level",
       [] {
         auto a = src_wind_base();
         a.level = 0.0f;
         return a;
       }(),
       1.128862e-3, 0.0},
      // U_eff = 1: du = 1 - 2.5 < 0, du+ = 1 with the nonlinear exchange:
      // S = 1e-3 * 1 * 0.150515 = 1.505150e-4, W = 1 * 0.01 / 4 / 1000 = 2.5e-6
      {"nonlinear exchange keeps du+ at 1 m/s",
       [] {
         auto a = src_wind_base();
         a.ueff = 1.0f;
         a.nonlinear = true;
         return a;
       }(),
       1.505150e-4, 2.5e-6},
      // the same without the exchange: du+ = 0, no input and no floor
      {"wind slower along the bin than the waves",
       [] {
         auto a = src_wind_base();
         a.ueff = 1.0f;
         return a;
       }(),
       0.0, 0.0},
      // U = 5 < Cg = 8: wr = 1, log10(1) = 0, no input; the floor stays:
      // du+ = max(1, 5 - 8) = 1, W = 1 * 0.01 / 1 / 1000 = 1e-5
      {"waves outrun the wind",
       [] {
         auto a = src_wind_base();
         a.ueff = 5.0f;
         a.wspd = 5.0f;
         a.cg = 8.0f;
         a.nonlinear = true;
         return a;
       }(),
       0.0, 1e-5},
      // calm: U = 0.05 < 0.1, neither input nor floor even with du+ >= 1
      {"calm",
       [] {
         auto a = src_wind_base();
         a.wspd = 0.05f;
         a.nonlinear = true;
         return a;
       }(),
       0.0, 0.0},
  };
  for (const Row& r : rows) {
    const WindInput got = wind_input(r.a);
    expect_src_rel(got.source, r.source, r.working);
    expect_src_rel(got.floor, r.floor, r.working);
  }
}

// ---- whitecapping

TEST(WaveSources, WhitecapCoefficientFallsOnLongRows) {
  // 0.01 / (9.806 * 0.1 * 0.01) = 1.019784
  expect_src_rel(whitecap_coef(1.0f, 0.1f, 0.01f, 100.0f), 1.019784, "omega 1");
  // 2^3.5 = 11.31371: 11.53754
  expect_src_rel(whitecap_coef(2.0f, 0.1f, 0.01f, 100.0f), 11.53754, "omega 2");
  // (300 / 1200)^0.6 = 0.4352753: 0.4438867
  expect_src_rel(whitecap_coef(1.0f, 0.1f, 0.01f, 1200.0f), 0.4438867, "dx 1200");
}

// N = 0.25 at omega = 1 and C = 2: s = 2 sqrt(0.25) / 2 = 0.5, s^1.5 = 0.3535534; Cg = 1.5,
// kh = 1 (tanh 1 = 0.7615942), G_wc = 1.
WhitecapArgs src_whitecap_base() {
  return {.coef = 1.0f,
          .omega = 1.0f,
          .action = 0.25f,
          .c = 2.0f,
          .cg = 1.5f,
          .wspd = 0.0f,
          .dphi = 0.0f,
          .kh = 1.0f,
          .qcap = 0.0f,
          .forward = false};
}

TEST(WaveSources, WhitecappingBySteepnessAndWind) {
  struct Row {
    const char* working;
    WhitecapArgs a;
    double want;
  } rows[] = {
      // backward sweep, U = 0: r_w = 1 / sqrt(2.25 + 0.1) = 0.6523281;
      // D = 1.5 * 0.6523281 * 0.3535534 / 0.7615942 = 0.4542435
      {"no wind, backward sweep", src_whitecap_base(), 0.4542435},
      // forward, U = 10 against the waves (dphi = pi): sqrt(100 - 30 + 2.25 + 0.1) = 8.505880,
      // r_w = 4 / 8.505880 = 0.4702629; D = 1.5 * 0.4702629 * 0.3535534 / 0.7615942 = 0.3274639
      {"wind against the waves",
       [] {
         auto a = src_whitecap_base();
         a.forward = true;
         a.wspd = 10.0f;
         a.dphi = kSrcPi;
         return a;
       }(),
       0.3274639},
      // Cg = U = 10 against each other: sqrt(0.1) = 0.3162, r_w = 4 / 0.3162 capped at 2;
      // q = 1: D = 10 * 2 * 0.3535534 / 0.7615942 / (1 + 5 tanh 1) = 9.284458 / 4.807971
      // = 1.931077
      {"r_w capped at 2, wind height limit",
       [] {
         auto a = src_whitecap_base();
         a.forward = true;
         a.wspd = 10.0f;
         a.dphi = kSrcPi;
         a.cg = 10.0f;
         a.qcap = 1.0f;
         return a;
       }(),
       1.931077},
      {"forward march in a calm (U < 0.01)",
       [] {
         auto a = src_whitecap_base();
         a.forward = true;
         a.wspd = 0.005f;
         return a;
       }(),
       0.0},
      {"empty bin",
       [] {
         auto a = src_whitecap_base();
         a.action = 0.0f;
         return a;
       }(),
       0.0},
      {"negative action counts as empty",
       [] {
         auto a = src_whitecap_base();
         a.action = -0.25f;
         return a;
       }(),
       0.0},
  };
  for (const Row& r : rows) expect_src_rel(whitecapping(r.a), r.want, r.working);
}

// ---- bottom friction and mud

TEST(WaveSources, FrictionScale) {
  // 0.5 * 2^2 / sqrt(9.806) = 2 / 3.131453 = 0.6386811
  expect_src_rel(friction_coef(2.0f), 0.6386811, "omega 2");
}

TEST(WaveSources, BottomFrictionWithItsCapAndDeepWaterFloor) {
  struct Row {
    float hs, fw, tp, af, kh;
    double want;
    const char* working;
  } rows[] = {
      // sinh^2(1) = 1.381098: 0.4 * 1 * 0.1 / 1.381098 = 0.02896247 (Hs <= 0.5: no cap)
      {0.4f, 0.1f, 10.0f, 1.0f, 1.0f, 0.02896247, "small waves, fw not capped"},
      // Hs = 0.5 is not above 0.5: 0.5 * 2 * 0.1 / 1.381098 = 0.07240617
      {0.5f, 0.1f, 6.0f, 2.0f, 1.0f, 0.07240617, "Hs at the cap's threshold"},
      // fw' = 0.08 + 0.02 * 0.5 = 0.09: 0.09 / 1.381098 = 0.06516555
      {1.0f, 0.1f, 6.0f, 1.0f, 1.0f, 0.06516555, "cap, Tp < 8 s"},
      // fw' = 0.08 + 0.02 * 0.25 = 0.085: 0.085 / 1.381098 = 0.06154524
      {1.0f, 0.1f, 10.0f, 1.0f, 1.0f, 0.06154524, "cap, Tp >= 8 s"},
      // fw = 0.05 <= 0.08: 0.05 / 1.381098 = 0.03620308
      {1.0f, 0.05f, 6.0f, 1.0f, 1.0f, 0.03620308, "fw below the cap"},
      // deep water: sinh^2(min(5, kh)) = sinh^2(5) = 5506.116: 0.05 / 5506.116 = 9.080810e-6
      {1.0f, 0.05f, 6.0f, 1.0f, 5.0f, 9.080810e-6, "kh = 5"},
      {1.0f, 0.05f, 6.0f, 1.0f, 20.0f, 9.080810e-6, "kh = 20 as kh = 5"},
      {1.0f, 0.0f, 6.0f, 1.0f, 1.0f, 0.0, "no friction factor"},
  };
  for (const Row& r : rows)
    expect_src_rel(bottom_friction(r.hs, r.fw, r.tp, r.af, r.kh), r.want, r.working);
}

TEST(WaveSources, MudParameterOfBothForms) {
  // mu = min(1, 1 / (4 + 0.01)) = 0.2493766: 0.01 * 0.2493766 = 2.493766e-3
  expect_src_rel(mud_layer(0.01f, false, 2.0f, 1.0f, 4.0f), 2.493766e-3, "viscous mud");
  expect_src_rel(mud_layer(0.01f, false, 2.0f, 1.0f, -4.0f), 2.493766e-3, "|h| of a dry cell");
  // Stokes layer sqrt(2 * 1e-6 / 2) = 1e-3; mu = min(1, 10 / 4.01) = 1
  expect_src_rel(mud_layer(1e-6f, true, 2.0f, 10.0f, 4.0f), 1e-3, "viscous layer");
}

TEST(WaveSources, MudDampingOfBothForms) {
  struct Row {
    MudArgs a;
    double want;
    const char* working;
  } rows[] = {
      // 4 * 2^2 / 4^2 * 0.01 = 0.01, i.e. 4 nu k^2 with k = omega / C = 0.5
      // (the layer's depth, wavenumbers and group speeds do not enter)
      {{.mp = 0.01f,
        .omega = 2.0f,
        .c = 4.0f,
        .h = 2.0f,
        .k1 = 0.2f,
        .k2 = 0.3f,
        .kbar = 0.25f,
        .cg1 = 3.0f,
        .cg2 = 5.0f,
        .viscous_layer = false},
       0.01,
       "viscous mud"},
      // kh2 = 2 * (0.2 + 0.3) = 1: 0.25^2 * (1e-3 / 2) * (3 + 5) / (1 + sinh 1)
      // = 2.5e-4 / 2.175201 = 1.149319e-4
      {{.mp = 1e-3f,
        .omega = 2.0f,
        .c = 4.0f,
        .h = 2.0f,
        .k1 = 0.2f,
        .k2 = 0.3f,
        .kbar = 0.25f,
        .cg1 = 3.0f,
        .cg2 = 5.0f,
        .viscous_layer = true},
       1.149319e-4,
       "viscous layer"},
      // kh2 = 20 * 0.5 = 10, sinh(min(5, 10)) = 74.20321:
      // 0.0625 * 5e-4 * 4 / (10 + 74.20321) = 1.25e-4 / 84.20321 = 1.484504e-6
      {{.mp = 1e-3f,
        .omega = 2.0f,
        .c = 4.0f,
        .h = 20.0f,
        .k1 = 0.25f,
        .k2 = 0.25f,
        .kbar = 0.25f,
        .cg1 = 2.0f,
        .cg2 = 2.0f,
        .viscous_layer = true},
       1.484504e-6,
       "viscous layer, deep water"},
  };
  for (const Row& r : rows) expect_src_rel(mud_damping(r.a), r.want, r.working);
}

// ---- breaking

// Waves breaking all the way across the row: the larger of breaking and whitecapping acts.
TEST(WaveSources, BreakingAndWhitecappingAreNotAdded) {
  EXPECT_EQ(breaking_dissipation(0.3f, 0.1f, 1.0f), 0.3f);
  EXPECT_EQ(breaking_dissipation(0.1f, 0.3f, 1.0f), 0.3f);
  EXPECT_EQ(breaking_dissipation(0.0f, 0.0f, 1.0f), 0.0f);
}

// Waves breaking on a share s of the row at the rate Db / s, whitecapping D_wc all the way: the
// mean over the row of the larger of the two. Db = 0.05, s = 0.1 (rate 0.5 while breaking):
// with D_wc = 0.2, 0.1 x 0.5 + 0.9 x 0.2 = 0.23; with D_wc = 0.8 (above the breaking rate),
// 0.8 all the way; without breaking, D_wc whatever s.
TEST(WaveSources, BreakingOnPartOfTheRowAveragesWithWhitecapping) {
  EXPECT_FLOAT_EQ(breaking_dissipation(0.05f, 0.2f, 0.1f), 0.23f);
  EXPECT_FLOAT_EQ(breaking_dissipation(0.05f, 0.8f, 0.1f), 0.8f);
  EXPECT_FLOAT_EQ(breaking_dissipation(0.0f, 0.2f, 0.3f), 0.2f);
  EXPECT_FLOAT_EQ(breaking_dissipation(0.05f, 0.0f, 0.1f), 0.05f);
}

// ---- nonlinear exchange

TEST(WaveSources, NonlinearScales) {
  // dtheta = 1 / (2 pi), so (2 pi dtheta)^2 = 1; df^3 = 1e-3: 2 / (1e-3 * 9.806) = 203.9568
  const float dth = 1.0f / (2.0f * kSrcPi);
  expect_src_rel(nonlinear_dir_coef(1.0f, dth, 0.1f), 203.9568, "A_dir, omega 1");
  // omega^8 = 256: 52212.93
  expect_src_rel(nonlinear_dir_coef(2.0f, dth, 0.1f), 52212.93, "A_dir, omega 2");
  // (2 pi)^2 = 39.47842, df^4 = 1e-4: 0.5 / (39.47842 * 1e-4 * 9.806) = 12.91571
  expect_src_rel(nonlinear_freq_coef(1.0f, 0.1f), 12.91571, "A_freq, omega 1");
  // omega^5 = 32: 413.3028
  expect_src_rel(nonlinear_freq_coef(2.0f, 0.1f), 413.3028, "A_freq, omega 2");
}

TEST(WaveSources, NonlinearCellFactor) {
  struct Row {
    float rho, rhomax, depth, omega;
    double want;
    const char* working;
  } rows[] = {
      // tanh(10^2) = 1; omega^2 h / g = 102 capped at 9.424: cosh(9.424) / 6200 = 6191.006 / 6200
      // = 0.9985493; chi = 1: 0.9985493^2 = 0.9971007
      {1.0f, 10.0f, 1000.0f, 1.0f, 0.9971007, "deep water"},
      // chi = min(1.5, 2) = 1.5, 1.5^12 = 129.7463: 129.7463 * 0.9971007 = 129.3702
      {2.0f, 1.5f, 1000.0f, 1.0f, 129.3702, "rho capped at rho_max"},
      // tanh(0.5^2) = 0.2449187; cosh(50 / 9.806 = 5.098919) / 6200 = 0.01321377;
      // 0.9^12 = 0.2824295: 0.2824295 * 0.01321377^2 = 4.931328e-5
      {0.9f, 10.0f, 50.0f, 1.0f, 4.931328e-5, "intermediate depth"},
      {0.9f, 10.0f, -50.0f, 1.0f, 4.931328e-5, "|h| of a dry cell"},
      // tanh(0.1^2) = 9.999667e-3 below cosh(9 * 10 / 9.806) / 6200 = 0.78: 9.999333e-5
      {1.0f, 10.0f, 10.0f, 3.0f, 9.999333e-5, "shallow water"},
  };
  for (const Row& r : rows)
    expect_src_rel(nonlinear_cell_factor(r.rho, r.rhomax, r.depth, r.omega), r.want, r.working);
}

TEST(WaveSources, NonlinearExchangeBetweenDirections) {
  // A spectrum flat in direction exchanges nothing, in shallow and in deep water.
  for (const float e : {0.0f, 0.3f, 1.7f})
    for (const float kh : {0.5f, 3.0f, 4.0f})
      EXPECT_EQ(nonlinear_dir_exchange(2.0f, 0.5f, 0.8f, kh, 2.0f, e, e, e), 0.0f)
          << "e " << e << " kh " << kh;
  // kh >= pi: none even from a peaked spectrum.
  EXPECT_EQ(nonlinear_dir_exchange(1.0f, 1.0f, 1.0f, 3.2f, 1.0f, 0.0f, 1.0f, 0.0f), 0.0f);
  // n = 1, kh = 0.5: G = ((cosh(1) + 1) / 2 - 1) = 0.2715403; e: 0, 1, 0 gives -2 / (1 + 1e-10):
  // S = 1 * 1 * 0.2715403 * 1 * -2 = -0.5430806
  expect_src_rel(nonlinear_dir_exchange(1.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f), -0.5430806,
                 "peak of a single bin");
  // n = 0.8, kh = 1, omega = 2: G = ((((0.6^2 cosh 2 + 1) / 2) / 0.64 - 1) / 0.8 / 2
  // = ((1.177195 / 0.64 - 1) / 0.8) / 2 = 0.5246047; e^3 terms 0.008 - 0.25 + 0.064 = -0.178,
  // / 0.5 = -0.356: S = 2 * 0.125 * 0.5246047 * 0.4096 * -0.356 = -0.01912415
  expect_src_rel(nonlinear_dir_exchange(2.0f, 0.5f, 0.8f, 1.0f, 2.0f, 0.2f, 0.5f, 0.4f),
                 -0.01912415, "uneven neighbours");
}

TEST(WaveSources, NonlinearExchangeBetweenFrequencies) {
  // 3 * 1 / (1 + 1e-10) = 3
  expect_src_rel(nonlinear_freq_exchange(1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f), 3.0,
                 "energy above only");
  // 0.1 * 2^3 * 0.5^5 = 0.025; 3 * 0.008 - 0.001 - 2 * 0.027 = -0.031, / 0.5: S = -0.00155
  expect_src_rel(nonlinear_freq_exchange(0.1f, 2.0f, 0.5f, 0.1f, 0.3f, 0.2f, 0.5f), -0.00155,
                 "uneven neighbours");
  // an empty bin divides by 1e-10: 3 * 1e-9 / 1e-10 = 30
  expect_src_rel(nonlinear_freq_exchange(1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1e-3f, 0.0f), 30.0,
                 "empty bin");
  // the weights 3, -1, -2 sum to zero: a spectrum flat in frequency exchanges nothing
  EXPECT_EQ(nonlinear_freq_exchange(1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f), 0.0f);
}

// ---- refraction

TEST(WaveSources, RefractionScale) {
  expect_src_rel(refraction_scale(false, 0.1f, 1.0f, 10.0f, 0.25f), 4.0, "1 / dtheta");
  // tanh(5 * 0.1 * 1) = 0.4621172; sqrt(9.806) / 10.01 = 0.3128325, tanh = 0.3030117;
  // 0.4621172 * 0.3030117 / 0.25 = 0.5601077
  expect_src_rel(refraction_scale(true, 0.1f, 1.0f, 10.0f, 0.25f), 0.5601077, "height and wind");
  // without wind tanh(sqrt(9.806) / 0.01) = 1: 0.4621172 / 0.25 = 1.848469
  expect_src_rel(refraction_scale(true, 0.1f, 1.0f, 0.0f, 0.25f), 1.848469, "no wind");
}

TEST(WaveSources, RefractionSpeedAtABinEdge) {
  // k = 0.1, h = 10 (kh = 1), sigma = 0.5: R = 9.806 * 0.01 / (2 * 0.5 * cosh^2 1)
  // = 0.09806 / 2.381098 = 0.04118268; dx = 20, dy = 10.
  const RefractionCell rest{.dux = 0.0f,
                            .dvx = 0.0f,
                            .dvy = 0.0f,
                            .duy = 0.0f,
                            .ddx = 0.0f,
                            .ddy = 0.0f,
                            .dx = 20.0f,
                            .dy = 10.0f,
                            .h = 10.0f,
                            .scale = 1.0f};
  // A flat bed without current turns no ray, whatever the direction.
  for (const float th : {-1.2f, 0.0f, 0.3f, 1.5f})
    EXPECT_EQ(refraction_speed(rest, th, 0.1f, 0.5f), 0.0f) << "theta " << th;

  struct Row {
    RefractionCell r;
    float theta;
    double want;
    const char* working;
  } rows[] = {
      // theta = 0, deeper toward +y (dDy = 1): W = -R dDy / dy / k = -0.04118268 * 0.1 / 0.1:
      // the ray turns toward the shallower side
      {[&] {
         auto r = rest;
         r.ddy = 1.0f;
         return r;
       }(),
       0.0f, -0.04118268, "depth across the ray"},
      // theta = pi/2, deeper toward +x (dDx = 2): W = R dDx / dx / k = 0.04118268 * 0.1 / 0.1
      {[&] {
         auto r = rest;
         r.ddx = 2.0f;
         return r;
       }(),
       kSrcPi / 2.0f, 0.04118268, "depth across a ray along y"},
      // theta = 0, current shear dUy = 0.5: W = -dUy / dy = -0.05
      {[&] {
         auto r = rest;
         r.duy = 0.5f;
         return r;
       }(),
       0.0f, -0.05, "current shear"},
      // theta = pi/2, dVx = 0.4, F = 2: W = 2 * 0.4 / 20 = 0.04
      {[&] {
         auto r = rest;
         r.dvx = 0.4f;
         r.scale = 2.0f;
         return r;
       }(),
       kSrcPi / 2.0f, 0.04, "current shear along a ray along y, scaled"},
      // theta = pi/4 (s = c = 0.7071068), everything at once, F = 1.5:
      // (0.2 * 0.5 + 0.4 * 0.5) / 20 - (0.3 * 0.5 + 0.5 * 0.5) / 10 = 0.015 - 0.04 = -0.025;
      // R (2 * 0.7071068 / 20 - 0.5 * 0.7071068 / 10) / 0.1 = 0.04118268 * 0.3535534 = 0.01456028;
      // W = 1.5 * (-0.025 + 0.01456028) = -0.01565958
      {[&] {
         auto r = rest;
         r.dux = 0.2f;
         r.dvx = 0.4f;
         r.dvy = 0.3f;
         r.duy = 0.5f;
         r.ddx = 2.0f;
         r.ddy = 0.5f;
         r.scale = 1.5f;
         return r;
       }(),
       kSrcPi / 4.0f, -0.01565958, "currents and depths at 45 degrees"},
      // deep water: kh = 100 capped at 10: R = 0.09806 / (2 * 0.5 * cosh^2 10) = 8.084669e-10
      {[&] {
         auto r = rest;
         r.ddy = 1.0f;
         r.h = 1000.0f;
         return r;
       }(),
       0.0f, -8.084669e-10, "deep water"},
  };
  for (const Row& r : rows)
    expect_src_rel(refraction_speed(r.r, r.theta, 0.1f, 0.5f), r.want, r.working);
}

}  // namespace
}  // namespace zor
