// Point formulas of the Lund-TEVO capacity against values worked out by hand (in double
// precision, term by term, from the formulas of each routine): roughness, shear stresses,
// suspended load and bed load of a current over 0.2 mm sand, the ripple pieces, the thresholds
// of motion, the undertow with its guards, the asymmetry factor on both sides of its breaks, the
// asymmetry bed load and the surf-zone taper.
#include "sediment/sedform_lundtevo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zor {
namespace {

// 0.2 mm quartz (2650 kg/m^3) in sea water (1025 kg/m^3, nu 1.1812e-6 m^2/s):
// s - 1 = 1.585366, D* = 2e-4 ((s - 1) 9.81 / nu^2)^(1/3) = 4.467664, fall velocity 0.02252 m/s,
// critical stress 0.1653 Pa.
constexpr float kLtRhos = 2650.0f, kLtRhow = 1025.0f, kLtD = 2.0e-4f, kLtWs = 0.02252f;
constexpr float kLtTcr = 0.1653f, kLtDstar = 4.467664f;
constexpr float kLtS1 = kLtRhos / kLtRhow - 1.0f;

double lt_rel(double got, double want) { return std::fabs(got / want - 1.0); }

#define EXPECT_REL(got, want) EXPECT_LT(lt_rel((got), (want)), 1e-3) << #got << " = " << (got)

// Current alone, h 2 m, U 1 m/s:
//  ripples lambda = 0.2 m, eta = 0.028571 m, krc = 7.5 eta^2 / lambda = 0.030612 m;
//  mobile bed Y = ln(1 / (1.585366 x 9.81 x 2)) = -3.437365, Q = (0.022333 Y + 1.376399) Y
//   - 3.95803 = -8.42534, ksc = 2 exp(Q) = 4.3848e-4 m; grains ks0 = 4e-4 m;
//  fc = 2 (0.4 / (1 + ln(0.0314506 / 60)))^2 = 0.0074504, tc = 0.5 x 1025 x fc = 3.8183 Pa;
//  fc' = 2 (0.4 / (1 + ln(8.3848e-4 / 60)))^2 = 0.0030889, tc' = 1.58306 Pa;
//  u*c = (fc / 2)^(1/2) = 0.061034, ws <= u*c: sc = 0.4 + 3.5 sin^2(pi 0.02252 / 0.122069)
//   = 1.449808, kc = 0.096654, eps = 2 (kc^3 tc u*c / 1025)^(1/3) = 0.011798 m^2/s;
//  G = 1625 x 9.81 x 2e-4 = 3.18825 Pa, theta_cr = 0.051847, theta = 1.197626,
//   cR = 0.0035 exp(-0.3 D*) theta exp(-4.5 theta_cr / theta) = 9.0302e-4;
//  qs = cR (eps / ws) (1 - exp(-ws 2 / eps)) = 4.6270e-4 m^2/s;
//  qb = 12 (tc' / 1025)^(1/2) tc' exp(-4.5 tcr / tc') / (1625 x 9.81) = 2.9273e-5 m^2/s.
TEST(LundTevoFormulas, CurrentAloneOverSandByHand) {
  const LundTevoRoughness r = lundtevo_roughness(true, 2.0f, 1.0f, 0.0f, 0.0f, kLtS1, kLtD);
  EXPECT_REL(r.krc, 0.030612);
  EXPECT_REL(r.ksc, 4.3848e-4);
  EXPECT_REL(r.ks0, 4.0e-4);
  EXPECT_EQ(r.krw, 0.0f);
  EXPECT_EQ(r.ksw, 0.0f);

  const LundTevoShear sh =
      lundtevo_shear(true, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f, kLtRhos, kLtRhow, kLtD);
  EXPECT_REL(sh.fc, 0.0074504);
  EXPECT_REL(sh.tc, 3.8183);
  EXPECT_REL(sh.tcp, 1.58306);
  EXPECT_EQ(sh.tcwm, sh.tc);
  EXPECT_EQ(sh.tcwx, sh.tc);
  EXPECT_EQ(sh.tcwmp, sh.tcp);
  EXPECT_EQ(sh.tcwxp, sh.tcp);
  EXPECT_EQ(sh.fw, 0.0f);
  EXPECT_EQ(sh.twm, 0.0f);
  EXPECT_EQ(sh.twx, 0.0f);
  EXPECT_EQ(sh.fcw, sh.fc);  // all weight on the current

  const LundTevoSuspended sus = lundtevo_suspended(2.0f, 1.0f, 0.0f, kLtRhos, kLtRhow, kLtD, kLtWs,
                                                   kLtDstar, sh, 0.0f, kLtTcr);
  EXPECT_REL(sus.ustarc, 0.061034);
  EXPECT_EQ(sus.ustarw, 0.0f);
  EXPECT_REL(sus.eps, 0.011798);
  EXPECT_REL(sus.cR, 9.0302e-4);
  EXPECT_REL(sus.qs, 4.6270e-4);
  EXPECT_REL(lundtevo_bedload(kLtRhos, kLtRhow, sh.tcp, sh.tcwmp, sh.tcwxp, kLtTcr), 2.9273e-5);

  // Without ripples the current sees ks0 + ksc only: fc = fc' = 0.0030889.
  const LundTevoShear flat =
      lundtevo_shear(false, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f, kLtRhos, kLtRhow, kLtD);
  EXPECT_REL(flat.fc, 0.0030889);
  EXPECT_EQ(flat.tc, flat.tcp);
}

// Thresholds of motion. Bed load: 0 at tcw,max' = 0.2 tcr exactly; just above it
// (1.01 x 0.2 tcr, tc' = tcw,m' = 1 Pa) 12 (1 / 1025)^(1/2) exp(-4.5 / 0.202) / 15941.25
// = 4.9707e-15. Suspended load of a slow current (0.05 m/s): tc = 0.5 x 1025 fc 0.0025 Pa is far
// below 0.2 tcr, so cR = 0 and qs = 0, with the diffusivity still positive.
TEST(LundTevoFormulas, ThresholdsOfMotion) {
  EXPECT_EQ(lundtevo_bedload(kLtRhos, kLtRhow, 1.0f, 1.0f, 0.2f * kLtTcr, kLtTcr), 0.0f);
  EXPECT_EQ(lundtevo_bedload(kLtRhos, kLtRhow, 1.0f, 1.0f, 0.0f, kLtTcr), 0.0f);
  EXPECT_REL(lundtevo_bedload(kLtRhos, kLtRhow, 1.0f, 1.0f, 1.01f * 0.2f * kLtTcr, kLtTcr),
             4.9707e-15);

  const LundTevoShear sh =
      lundtevo_shear(true, 2.0f, 0.05f, 0.0f, 0.0f, 0.0f, kLtRhos, kLtRhow, kLtD);
  ASSERT_LT(sh.tcwx, 0.2f * kLtTcr);
  const LundTevoSuspended sus = lundtevo_suspended(2.0f, 0.05f, 0.0f, kLtRhos, kLtRhow, kLtD, kLtWs,
                                                   kLtDstar, sh, 0.0f, kLtTcr);
  EXPECT_EQ(sus.cR, 0.0f);
  EXPECT_EQ(sus.qs, 0.0f);
  EXPECT_GT(sus.eps, 1.0e-6f);
  EXPECT_EQ(lundtevo_bedload(kLtRhos, kLtRhow, sh.tcp, sh.tcwmp, sh.tcwxp, kLtTcr), 0.0f);

  // Still water: no stress, the diffusivity at its floor.
  const LundTevoShear still =
      lundtevo_shear(true, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, kLtRhos, kLtRhow, kLtD);
  const LundTevoSuspended none = lundtevo_suspended(2.0f, 0.0f, 0.0f, kLtRhos, kLtRhow, kLtD, kLtWs,
                                                    kLtDstar, still, 0.0f, kLtTcr);
  EXPECT_EQ(none.eps, 1.0e-6f);
  EXPECT_EQ(none.qs, 0.0f);
}

// Wave ripples over the mobility psi = Uw^2 / ((s - 1) g d50), T 5 s, A = Uw T / (2 pi):
//  psi just below 10: eta = 0.22 A, lambda = 1.25 A, krw = 7.5 x 0.22^2 / 1.25 A = 0.2904 A;
//  psi 100: Uw = 0.557717, A = 0.443817, eta = 2.8e-13 x 150^5 A = 0.0212625 A,
//   lambda = 1.4e-6 x 150^2.5 A = 0.385804 A, krw = 7.5 eta^2 / lambda = 0.0039007 m;
//  psi 250 and above: flat bed, krw = 0. No current: krc = ksc = 0.
TEST(LundTevoFormulas, WaveRipplePieces) {
  struct Case {
    float psi;
    double krw_over_A;  // < 0: give krw in m instead
    double krw;
  };
  const Case cases[] = {{9.999f, 0.2904, 0.0}, {5.0f, 0.2904, 0.0},  {100.0f, -1.0, 0.0039007},
                        {250.0f, -1.0, 0.0},   {250.01f, -1.0, 0.0}, {400.0f, -1.0, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "psi " << c.psi);
    const float Uw = std::sqrt(c.psi * kLtS1 * 9.81f * kLtD);
    const float T = 5.0f;
    const float A = Uw * T / 6.2831855f;
    const LundTevoRoughness r = lundtevo_roughness(true, 2.0f, 0.0f, Uw, T, kLtS1, kLtD);
    EXPECT_EQ(r.krc, 0.0f);
    EXPECT_EQ(r.ksc, 0.0f);
    EXPECT_GT(r.ksw, 0.0f);
    if (c.krw_over_A > 0.0)
      EXPECT_REL(r.krw / A, c.krw_over_A);
    else if (c.krw > 0.0)
      EXPECT_REL(r.krw, c.krw);
    else
      EXPECT_LT(r.krw, 1.0e-30f);
    // Without the ripple flag no ripple roughness at all.
    const LundTevoRoughness flat = lundtevo_roughness(false, 2.0f, 0.5f, Uw, T, kLtS1, kLtD);
    EXPECT_EQ(flat.krw, 0.0f);
    EXPECT_EQ(flat.krc, 0.0f);
  }
}

// Waves and current, h 1.5 m, U 0.3 m/s, Uw 0.6 m/s, T 8 s, 0.5 rad between them (by hand):
//  A = 0.763944 m; psi = 115.74: krw from the middle piece; X = ln(0.6 / (1.585366 x 9.81 x 8))
//   = -5.33448, ksw = exp(P) A; fw = 0.016317, twx = 0.5 x 1025 fw 0.36 = 3.01055 Pa;
//  fc = 0.0081160, tc = 0.37435 Pa; tcw,m' = 1.08018 Pa, tcw,max' = 2.04165 Pa.
// At right angles the stresses add as vectors: tcw,max = (tc^2 + twx^2)^(1/2).
TEST(LundTevoFormulas, WaveCurrentShearByHand) {
  const LundTevoShear sh =
      lundtevo_shear(true, 1.5f, 0.3f, 0.6f, 8.0f, 0.5f, kLtRhos, kLtRhow, kLtD);
  EXPECT_REL(sh.fw, 0.016317);
  EXPECT_REL(sh.fc, 0.0081160);
  EXPECT_REL(sh.tc, 0.37435);
  EXPECT_REL(sh.twx, 3.01055);
  EXPECT_REL(sh.twm, 0.5 * 3.01055);
  EXPECT_REL(sh.tcwmp, 1.08018);
  EXPECT_REL(sh.tcwxp, 2.04165);
  EXPECT_REL(sh.fcw, (0.6 * 0.016317 + 0.3 * 0.0081160) / 0.9);

  const LundTevoShear across =
      lundtevo_shear(true, 1.5f, 0.3f, 0.6f, 8.0f, 1.5707964f, kLtRhos, kLtRhow, kLtD);
  EXPECT_REL(across.tcwx, std::sqrt(0.37435 * 0.37435 + 3.01055 * 3.01055));
  // Waves against the current combine as waves along it (|cos phi|).
  const LundTevoShear against =
      lundtevo_shear(true, 1.5f, 0.3f, 0.6f, 8.0f, 3.1415927f, kLtRhos, kLtRhow, kLtD);
  EXPECT_REL(against.tcwx, 0.37435 + 3.01055);
}

// Undertow of waves H 0.8 m (Hrms 0.565685 m), T 8 s, L 30 m over h 1.5 m with Qb 0.0171455
// (class and stresses as in the wave-current case: fc 0.0081160, tcw,m' 1.08018 Pa,
// tcw,max' 2.04165 Pa, cR 4.23881e-4, eps 4.93002e-3 m^2/s), by hand:
//  C = 3.75 m/s, t = 1.217157 m, Ur = (0.596448 Hrms^2 / C + 0.0896 C 1.17 Qb) / t = 0.047354;
//  Ur t / Hrms = 0.101889; qsu = 4.3773e-6, qsc = 1.2248e-7, qbu = 1.7039e-6 m^2/s.
// No undertow where the trough lies at or below tmin (h 0.3 m: t = 0.017157 m), at or below the
// bed (H 1.0 m: t = -0.053553 m, tmin 0), with no period or wavelength, or where Ur < 1e-4 (waves
// of 0.1 mm, none breaking).
TEST(LundTevoFormulas, UndertowByHandAndItsGuards) {
  const float fc = 0.0081160f, tm = 1.08018f, tx = 2.04165f, cR = 4.23881e-4f, eps = 4.93002e-3f;
  const LundTevoUndertow u = lundtevo_undertow(1.5f, 0.8f, 8.0f, 30.0f, 0.0171455f, kLtRhos,
                                               kLtRhow, kLtWs, fc, kLtTcr, tm, tx, cR, eps, 0.05f);
  EXPECT_REL(u.Ur, 0.047354);
  EXPECT_REL(u.ur_trough, 0.101889);
  EXPECT_REL(u.qsu, 4.3773e-6);
  EXPECT_REL(u.qsc, 1.2248e-7);
  EXPECT_REL(u.qbu, 1.7039e-6);

  struct Case {
    const char* what;
    float h, H, T, L, tmin, Qb;
  };
  const Case none[] = {{"trough within tmin", 0.3f, 0.8f, 8.0f, 30.0f, 0.05f, 0.0171455f},
                       {"trough below the bed", 0.3f, 1.0f, 8.0f, 30.0f, 0.0f, 0.0171455f},
                       {"trough at the bed", 0.5f, 1.4142135f, 8.0f, 30.0f, 0.0f, 0.0171455f},
                       {"no period", 1.5f, 0.8f, 0.0f, 30.0f, 0.05f, 0.0171455f},
                       {"no wavelength", 1.5f, 0.8f, 8.0f, 0.0f, 0.05f, 0.0171455f},
                       {"negative period", 1.5f, 0.8f, -8.0f, 30.0f, 0.05f, 0.0171455f},
                       {"still", 1.5f, 1.0e-4f, 8.0f, 30.0f, 0.05f, 0.0f}};
  for (const auto& c : none) {
    SCOPED_TRACE(c.what);
    const LundTevoUndertow z = lundtevo_undertow(c.h, c.H, c.T, c.L, c.Qb, kLtRhos, kLtRhow, kLtWs,
                                                 fc, kLtTcr, tm, tx, cR, eps, c.tmin);
    EXPECT_EQ(z.Ur, 0.0f);
    EXPECT_EQ(z.ur_trough, 0.0f);
    EXPECT_EQ(z.qsu, 0.0f);
    EXPECT_EQ(z.qsc, 0.0f);
    EXPECT_EQ(z.qbu, 0.0f);
  }
}

// The asymmetry factor's pieces, by hand from the two polynomials: Ru 100 (x 10) 0.225065,
// 289.9 (x 28.99) 0.245202; 290 (x 2.9) 0.244585, 1999.9 (x 19.999) 0.209598; 0.21 from 2000.
// Asymmetry bed load of Hrms 0.565685 m, T 8 s over 1.5 m, Uorb,rep 0.5 m/s, fw 0.016317,
// stresses as above: Ru = 9.81 Hrms 64 / 2.25 = 157.85, a = 0.237751 (first piece),
// qba = 6 (fw / 2)^(1/2) x 1.0 x (1 - 0.4 Hrms / 1.5) a tcw,m' exp(-4.5 tcr / tcw,max')
// / 15941.25 = 5.1501e-6 m^2/s.
TEST(LundTevoFormulas, AsymmetryPiecesAndBedLoad) {
  struct Case {
    float Ru;
    double g;
  };
  const Case cases[] = {{100.0f, 0.225065},  {289.9f, 0.245202}, {290.0f, 0.244585},
                        {1999.9f, 0.209598}, {2000.0f, 0.21},    {5.0e4f, 0.21}};
  for (const auto& c : cases) EXPECT_REL(wave_asymmetry_factor(c.Ru), c.g) << "Ru " << c.Ru;

  EXPECT_REL(SED_TRANSPORT_AUX(1.5f, 0.8f / 1.4142135f, 8.0f, 0.5f, kLtRhos, kLtRhow, 0.016317f,
                               kLtTcr, 1.08018f, 2.04165f),
             5.1501e-6);
  // No orbital motion, no asymmetry transport.
  EXPECT_EQ(SED_TRANSPORT_AUX(1.5f, 0.5f, 8.0f, 0.0f, kLtRhos, kLtRhow, 0.016317f, kLtTcr, 1.08018f,
                              2.04165f),
            0.0f);
}

// Surf-zone taper: 1 up to the wave height, half a cosine to 0 at three times it, 0 beyond;
// the height floored at 0.01 m.
TEST(LundTevoFormulas, SurfZoneTaper) {
  struct Case {
    float h, hnext;
    double a;
  };
  const Case cases[] = {{0.5f, 1.0f, 1.0},  {1.0f, 1.0f, 1.0},  {1.5f, 1.0f, 0.853553},
                        {2.0f, 1.0f, 0.5},  {3.0f, 1.0f, 0.0},  {4.0f, 1.0f, 0.0},
                        {0.02f, 0.0f, 0.5}, {0.005f, 0.0f, 1.0}};
  for (const auto& c : cases) {
    const float a = breaking_taper(c.h, c.hnext);
    EXPECT_NEAR(a, c.a, 1e-6) << "h " << c.h << ", height " << c.hnext;
  }
}

}  // namespace
}  // namespace zor
