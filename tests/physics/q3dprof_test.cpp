// Assumed vertical current profiles: every closed-form dispersion coefficient and surface
// deviation against a fine midpoint quadrature of the level profile it belongs to; the
// constant-viscosity profile against its stress boundary conditions; the weighted and sediment
// integrals against quadrature; the limits and guards of the linear-viscosity profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "flow/hydro_def.h"
#include "physics/q3d_def.h"
#include "physics/q3dprof_lib.h"

namespace zor {
namespace {

constexpr int kN = 100000;  // midpoint-rule points over the depth
constexpr double kRho = 1025.0;

// Depth means of a level profile by the midpoint rule (levels (j - 1/2)/kN).
struct Moments {
  double mu = 0, mv = 0;          // <du>, <dv>
  double uu = 0, uv = 0, vv = 0;  // <du du>, <du dv>, <dv dv>
};

// eval(n, sig, u, v) fills the current at n levels; U, V the depth-averaged current.
Moments midpoint_moments(const std::function<void(int, const float*, float*, float*)>& eval,
                         double U, double V) {
  static std::vector<float> sig(kN), u(kN), v(kN);
  for (int j = 0; j < kN; ++j) sig[j] = static_cast<float>((j + 0.5) / kN);
  eval(kN, sig.data(), u.data(), v.data());
  Moments m;
  for (int j = 0; j < kN; ++j) {
    const double du = u[j] - U, dv = v[j] - V;
    m.mu += du;
    m.mv += dv;
    m.uu += du * du;
    m.uv += du * dv;
    m.vv += dv * dv;
  }
  m.mu /= kN;
  m.mv /= kN;
  m.uu /= kN;
  m.uv /= kN;
  m.vv /= kN;
  return m;
}

// The dispersion coefficients (xx, xy, yy) of a profile of depth h against h <du du> ... of the
// quadrature to 1e-3 relative (xy relative to sqrt(xx yy), its Cauchy-Schwarz bound), and a
// depth-mean deviation below 1e-3 of the rms deviation.
void expect_dispersion(const Moments& m, double h, float xx, float xy, float yy,
                       const std::string& what) {
  const double rxx = h * m.uu, rxy = h * m.uv, ryy = h * m.vv;
  EXPECT_NEAR(xx, rxx, 1e-3 * rxx) << what;
  EXPECT_NEAR(yy, ryy, 1e-3 * ryy) << what;
  EXPECT_NEAR(xy, rxy, 1e-3 * std::sqrt(rxx * ryy)) << what;
  EXPECT_LT(std::fabs(m.mu), 1e-3 * std::sqrt(m.uu)) << what;
  EXPECT_LT(std::fabs(m.mv), 1e-3 * std::sqrt(m.vv)) << what;
}

// Surface deviation against the profile at the surface level minus the mean current, to 1e-3
// of the size of the deviation vector plus the rms deviation.
void expect_surface(double sx, double sy, double rx, double ry, const Moments& m,
                    const std::string& what) {
  const double tol = 1e-3 * (std::hypot(rx, ry) + std::sqrt(m.uu + m.vv));
  EXPECT_NEAR(sx, rx, tol) << what;
  EXPECT_NEAR(sy, ry, tol) << what;
}

// The log level profile starts its bed layer at the lowest level it is asked for when that lies
// below the roughness factor sigb (so that no level sees a reversed current). The depth
// integrals of the analytic shape run from the bed: ask first for the level sigb itself, so that
// every level follows the log law of sigb.
void log_eval_from_roughness(int n, const float* s, float U, float V, float Tx, float Ty, float sb,
                             float Wx, float Wy, float ss, float* u, float* v) {
  static std::vector<float> s1, u1, v1;
  s1.assign(1, sb);
  s1.insert(s1.end(), s, s + n);
  u1.resize(n + 1);
  v1.resize(n + 1);
  Q3D_LOG_EVAL(n + 1, s1.data(), U, V, Tx, Ty, sb, Wx, Wy, ss, u1.data(), v1.data());
  std::copy(u1.begin() + 1, u1.end(), u);
  std::copy(v1.begin() + 1, v1.end(), v);
}

class VerticalProfiles : public ::testing::Test {
 protected:
  void SetUp() override {
    hydro_def = HydroDef{};
    hydro_def.rhow = static_cast<float>(kRho);
    hydro_def.viscos = 1.1812e-6f;
    q3d_def = Q3dDef{};
  }
  std::mt19937 rng{20261213};
  double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
  double loguni(double a, double b) { return std::exp(uni(std::log(a), std::log(b))); }
};

// ---- the quadrature gate: 100 random parameter sets per profile ----

TEST_F(VerticalProfiles, LogProfileDispersionAndSurfaceMatchItsLevelProfile) {
  for (int t = 0; t < 100; ++t) {
    const float h = uni(0.1, 20), U = uni(-2, 2), V = uni(-2, 2), Tx = uni(-0.3, 0.3),
                Ty = uni(-0.3, 0.3), sb = loguni(1e-6, 1e-2), Wx = uni(-20, 20), Wy = uni(-20, 20),
                ss = loguni(5e-6, 5e-3);
    const std::string what = "set " + std::to_string(t);
    const Moments m = midpoint_moments(
        [&](int n, const float* s, float* u, float* v) {
          log_eval_from_roughness(n, s, U, V, Tx, Ty, sb, Wx, Wy, ss, u, v);
        },
        U, V);
    float xx, xy, yy;
    Q3D_LOG_DISP(h, U, V, Tx, Ty, sb, Wx, Wy, ss, xx, xy, yy);
    expect_dispersion(m, h, xx, xy, yy, what);
    // The log wind layer is singular at the surface: it is taken at 1 - 1e-5.
    const float top = 1.0f - 1.0e-5f;
    float ut, vt, sx, sy;
    Q3D_LOG_EVAL(1, &top, U, V, Tx, Ty, sb, Wx, Wy, ss, &ut, &vt);
    Q3D_LOG_SURF(U, V, Tx, Ty, sb, Wx, Wy, ss, sx, sy);
    expect_surface(sx, sy, ut - U, vt - V, m, what);
  }
}

TEST_F(VerticalProfiles, PowerProfileDispersionAndSurfaceMatchItsLevelProfile) {
  for (int t = 0; t < 100; ++t) {
    const float h = uni(0.1, 20), U = uni(-2, 2), V = uni(-2, 2), Tx = uni(-0.3, 0.3),
                Ty = uni(-0.3, 0.3), nb = uni(2, 10), Wx = uni(-20, 20), Wy = uni(-20, 20),
                ns = uni(2, 10);
    const std::string what = "set " + std::to_string(t);
    const Moments m = midpoint_moments(
        [&](int n, const float* s, float* u, float* v) {
          Q3D_POWER_EVAL(n, s, U, V, Tx, Ty, nb, Wx, Wy, ns, u, v);
        },
        U, V);
    float xx, xy, yy;
    Q3D_POWER_DISP(h, U, V, Tx, Ty, nb, Wx, Wy, ns, xx, xy, yy);
    expect_dispersion(m, h, xx, xy, yy, what);
    const float top = 1.0f;
    float ut, vt, sx, sy;
    Q3D_POWER_EVAL(1, &top, U, V, Tx, Ty, nb, Wx, Wy, ns, &ut, &vt);
    Q3D_POWER_SURF(U, V, Tx, Ty, nb, Wx, Wy, sx, sy);
    expect_surface(sx, sy, ut - U, vt - V, m, what);
  }
}

TEST_F(VerticalProfiles, QuadraticProfileDispersionAndSurfaceMatchItsLevelProfile) {
  for (int t = 0; t < 100; ++t) {
    const float h = uni(0.1, 10), U = uni(-2, 2), V = uni(-2, 2), tsx = uni(-2, 2),
                tsy = uni(-2, 2), tbx = uni(-2, 2), tby = uni(-2, 2), nut = loguni(1e-3, 0.1);
    const std::string what = "set " + std::to_string(t);
    float Ax, Ay, Bx, By;
    Q3D_QUAD_COEF(h, tsx, tsy, tbx, tby, nut, Ax, Ay, Bx, By);
    const Moments m =
        midpoint_moments([&](int n, const float* s, float* u,
                             float* v) { Q3D_QUAD_EVAL(n, s, U, V, Ax, Ay, Bx, By, u, v); },
                         U, V);
    float xx, xy, yy;
    Q3D_QUAD_DISP(h, Ax, Ay, Bx, By, xx, xy, yy);
    expect_dispersion(m, h, xx, xy, yy, what);
    const float top = 1.0f;
    float ut, vt, sx, sy;
    Q3D_QUAD_EVAL(1, &top, U, V, Ax, Ay, Bx, By, &ut, &vt);
    Q3D_QUAD_SURF(Ax, Ay, Bx, By, sx, sy);
    expect_surface(sx, sy, ut - U, vt - V, m, what);
  }
}

TEST_F(VerticalProfiles, LinearViscosityProfileDispersionAndSurfaceMatchItsLevelProfile) {
  for (int t = 0; t < 100; ++t) {
    const float h = uni(0.1, 10), U = uni(-2, 2), V = uni(-2, 2), tsx = uni(-2, 2),
                tsy = uni(-2, 2), tbx = uni(-2, 2), tby = uni(-2, 2), nub = loguni(1e-4, 1e-2);
    // m = h s / nub from 0.03 to 1e4; below, the coefficients A and B of order 1/m^2 times the
    // deviation no longer resolve it in single precision.
    const float s = static_cast<float>(loguni(0.03, 1e4) * nub / h);
    const std::string what = "set " + std::to_string(t);
    float Ax, Ay, Bx, By, Mx, My, mm;
    Q3D_LINVIS_COEF(h, tsx, tsy, tbx, tby, nub, s, Ax, Ay, Bx, By, Mx, My, mm);
    ASSERT_GT(mm, 0.0f) << what;
    const Moments m = midpoint_moments(
        [&](int n, const float* sg, float* u, float* v) {
          Q3D_LINVIS_EVAL(n, sg, U, V, Ax, Ay, Bx, By, Mx, My, mm, u, v);
        },
        U, V);
    float xx, xy, yy;
    Q3D_LINVIS_DISP(h, Ax, Ay, Bx, By, Mx, My, mm, xx, xy, yy);
    expect_dispersion(m, h, xx, xy, yy, what);
    const float top = 1.0f;
    float ut, vt, sx, sy;
    Q3D_LINVIS_EVAL(1, &top, U, V, Ax, Ay, Bx, By, Mx, My, mm, &ut, &vt);
    Q3D_LINVIS_SURF(Ax, Ay, Bx, By, Mx, My, mm, sx, sy);
    expect_surface(sx, sy, ut - U, vt - V, m, what);
  }
}

// ---- stress boundary conditions of the surf-zone profiles ----

// nu(z) du/dz at the bed and the surface from the level profile (second-order one-sided
// differences of width d in sigma), for a profile of depth h with the current zero on average.
void stress_at_ends(const std::function<void(int, const float*, float*, float*)>& eval, double h,
                    double nu_bed, double nu_top, double out[4]) {
  const float d = 1.0e-3f;
  const float s[6] = {0.0f, d, 2 * d, 1.0f - 2 * d, 1.0f - d, 1.0f};
  float u[6], v[6];
  eval(6, s, u, v);
  auto fwd = [&](const float* f) { return (-3.0 * f[0] + 4.0 * f[1] - f[2]) / (2.0 * d); };
  auto bwd = [&](const float* f) { return (3.0 * f[5] - 4.0 * f[4] + f[3]) / (2.0 * d); };
  out[0] = nu_bed * fwd(u) / h;
  out[1] = nu_bed * fwd(v) / h;
  out[2] = nu_top * bwd(u) / h;
  out[3] = nu_top * bwd(v) / h;
}

TEST_F(VerticalProfiles, SurfZoneProfilesCarryTheBedAndSurfaceStress) {
  struct Case {
    float h, tsx, tsy, tbx, tby;
  };
  const Case cases[] = {{2.0f, 0.1f, 0.3f, 0.5f, -0.2f}, {0.5f, -1.2f, 0.0f, 0.05f, 0.4f}};
  for (const auto& c : cases) {
    // Constant viscosity 0.01 m^2/s.
    const float nut = 0.01f;
    float Ax, Ay, Bx, By;
    Q3D_QUAD_COEF(c.h, c.tsx, c.tsy, c.tbx, c.tby, nut, Ax, Ay, Bx, By);
    double st[4];
    stress_at_ends([&](int n, const float* s, float* u,
                       float* v) { Q3D_QUAD_EVAL(n, s, 0.0f, 0.0f, Ax, Ay, Bx, By, u, v); },
                   c.h, nut, nut, st);
    const double ref[4] = {c.tbx / kRho, c.tby / kRho, c.tsx / kRho, c.tsy / kRho};
    double scale = 0;
    for (double r : ref) scale = std::max(scale, std::fabs(r));
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(st[k], ref[k], 2e-3 * scale) << k;
    // Viscosity growing from nub = 0.004 at the bed with slope 0.01 1/s: m = h s / nub.
    const float nub = 0.004f, sl = 0.01f;
    float Mx, My, m;
    Q3D_LINVIS_COEF(c.h, c.tsx, c.tsy, c.tbx, c.tby, nub, sl, Ax, Ay, Bx, By, Mx, My, m);
    EXPECT_NEAR(m, c.h * sl / nub, 1e-6 * m);
    stress_at_ends(
        [&](int n, const float* s, float* u, float* v) {
          Q3D_LINVIS_EVAL(n, s, 0.0f, 0.0f, Ax, Ay, Bx, By, Mx, My, m, u, v);
        },
        c.h, nub, nub + sl * c.h, st);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(st[k], ref[k], 2e-3 * scale) << k;
  }
}

TEST_F(VerticalProfiles, QuadraticProfileWithoutSurfaceStressOrWithoutAnyStress) {
  // h = 2 m, nut = 0.01 m^2/s: h/(rho nut) = 0.195122; tau_b = (0.5, -0.2) Pa gives
  // B = (0.0975610, -0.0390244) and, without surface stress, the surface deviation B/6.
  float Ax, Ay, Bx, By, sx, sy;
  Q3D_QUAD_COEF(2.0f, 0.0f, 0.0f, 0.5f, -0.2f, 0.01f, Ax, Ay, Bx, By);
  EXPECT_NEAR(Bx, 0.0975610, 1e-6);
  EXPECT_NEAR(By, -0.0390244, 1e-6);
  EXPECT_NEAR(Ax, -0.5 * 0.0975610, 1e-6);
  Q3D_QUAD_SURF(Ax, Ay, Bx, By, sx, sy);
  EXPECT_NEAR(sx, 0.0975610 / 6, 1e-7);
  EXPECT_NEAR(sy, -0.0390244 / 6, 1e-7);
  // No stress at all: no coefficients, no dispersion, the mean current at every level.
  Q3D_QUAD_COEF(2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.01f, Ax, Ay, Bx, By);
  float xx, xy, yy;
  Q3D_QUAD_DISP(2.0f, Ax, Ay, Bx, By, xx, xy, yy);
  EXPECT_EQ(xx, 0.0f);
  EXPECT_EQ(xy, 0.0f);
  EXPECT_EQ(yy, 0.0f);
  const float s[3] = {0.0f, 0.4f, 1.0f};
  float u[3], v[3];
  Q3D_QUAD_EVAL(3, s, 0.7f, -0.3f, Ax, Ay, Bx, By, u, v);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(u[k], 0.7f);
    EXPECT_EQ(v[k], -0.3f);
  }
}

// ---- linear-viscosity limits and the slope of the viscosity ----

TEST_F(VerticalProfiles, NearlyConstantLinearViscosityGivesTheQuadraticProfile) {
  const float h = 3.0f, nub = 0.02f, tsx = 0.3f, tsy = -0.1f, tbx = 0.8f, tby = 0.2f;
  float qa[4], la[4], Mx, My, m;
  Q3D_QUAD_COEF(h, tsx, tsy, tbx, tby, nub, qa[0], qa[1], qa[2], qa[3]);
  float qd[3], ld[3];
  Q3D_QUAD_DISP(h, qa[0], qa[1], qa[2], qa[3], qd[0], qd[1], qd[2]);
  // No slope (m = 0) and a slope below the 1e-4 limit of m: the constant-viscosity profile.
  for (float s : {0.0f, 1.0e-4f * nub / h / 2}) {
    Q3D_LINVIS_COEF(h, tsx, tsy, tbx, tby, nub, s, la[0], la[1], la[2], la[3], Mx, My, m);
    EXPECT_EQ(m, 0.0f);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(la[k], qa[k]) << k;
    Q3D_LINVIS_DISP(h, la[0], la[1], la[2], la[3], Mx, My, m, ld[0], ld[1], ld[2]);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(ld[k], qd[k]) << k;
    float sx, sy, qx, qy;
    Q3D_LINVIS_SURF(la[0], la[1], la[2], la[3], Mx, My, m, sx, sy);
    Q3D_QUAD_SURF(qa[0], qa[1], qa[2], qa[3], qx, qy);
    EXPECT_FLOAT_EQ(sx, qx);
    EXPECT_FLOAT_EQ(sy, qy);
  }
}

TEST_F(VerticalProfiles, SlopeOfTheEddyViscosityWithAndWithoutWaves) {
  // h = 2 m, H = 1 m, nut = 0.5 m^2/s: breaking term 0.05 + 0.0085 sqrt(19.62)/(0.7071 * 0.5)
  // = 0.156492 1/s, below 2 (0.5 - 1.1812e-6)/2, so nub = 0.5 - 0.156492.
  float nub, s;
  Q3D_VISSLOPE(2.0f, 1.0f, 0.5f, nub, s);
  EXPECT_NEAR(s, 0.156492, 2e-6);
  EXPECT_NEAR(nub, 0.343508, 2e-6);
  // No waves: the slope that brings the bed value down to the kinematic viscosity.
  Q3D_VISSLOPE(2.0f, 0.0f, 0.01f, nub, s);
  EXPECT_TRUE(std::isfinite(s));
  EXPECT_NEAR(s, (0.01 - 1.1812e-6), 1e-8);
  EXPECT_NEAR(nub, 1.1812e-6, 1e-9);
}

TEST_F(VerticalProfiles, TransverseCoefficientsLieAcrossTheCurrentWhateverItsDirection) {
  // sigb = 0.01: a = ln 100 = 4.60517, g = 6.25 (1.5 - 3/3.60517) = 4.17413. The secondary flow
  // T (2 sigma - 1) lies across the current, its near-bed part (-T) towards the centre of
  // curvature, of size h g |kappa |U| + f/2|: with f = 1e-4 1/s, h = 10 m and |U| = 1 m/s,
  // kappa = 0.01 1/m (a left bend) gives 10 g 0.01005, kappa = -0.01 (a right bend)
  // 10 g 0.00995 the other way.
  const double g = 4.17413;
  float Tx, Ty;
  // Still water has no direction and no secondary flow.
  Q3D_TRANS_COEF(10.0f, 0.0f, 0.0f, 1.0e-4f, 0.01f, 0.0f, Tx, Ty);
  EXPECT_EQ(Tx, 0.0f);
  EXPECT_EQ(Ty, 0.0f);
  const struct {
    const char* name;
    float kappa;
    double left_bend;  // +1 towards the left of the current near the bed, -1 to the right
  } bends[] = {{"left bend", 0.01f, 1.0}, {"right bend", -0.01f, -1.0}};
  for (const auto& b : bends) {
    const double size = 10.0 * g * std::fabs(b.kappa + 0.5e-4);
    for (const double deg : {0.0, 30.0, 90.0, 180.0, 225.0, 270.0, 333.0}) {
      const double c = std::cos(deg * M_PI / 180.0), s = std::sin(deg * M_PI / 180.0);
      Q3D_TRANS_COEF(10.0f, static_cast<float>(c), static_cast<float>(s), 1.0e-4f, 0.01f, b.kappa,
                     Tx, Ty);
      // Near bed -T, against the left normal (-s, c) of the current for a left bend.
      EXPECT_NEAR(-Tx, b.left_bend * size * -s, 1e-5) << b.name << ", current at " << deg;
      EXPECT_NEAR(-Ty, b.left_bend * size * c, 1e-5) << b.name << ", current at " << deg;
    }
  }
  // A current along +x whose V is a rounding's size gets no shear along the current from the
  // Coriolis part, whatever the sign of that V: only -h g f/2 across it.
  for (const float v : {1e-9f, -1e-9f, 0.0f}) {
    Q3D_TRANS_COEF(10.0f, 1.0f, v, 1.0e-4f, 0.01f, 0.0f, Tx, Ty);
    EXPECT_NEAR(Tx, 0.0, 1e-9) << "V = " << v;
    EXPECT_NEAR(Ty, -0.5e-4 * 10 * g, 1e-7) << "V = " << v;
  }
}

TEST_F(VerticalProfiles, LogLevelProfileStartsAtTheLowestLevelAboveTheRoughness) {
  // Roughness factor 0.05 above the lowest level 0.02: the bed layer starts at 0.02, where the
  // streamwise current is zero; without wind or transverse part the profile is
  // U ln(sigma/0.02)/(ln 50 - 1).
  const float s[3] = {0.02f, 0.5f, 0.98f};
  float u[3], v[3];
  Q3D_LOG_EVAL(3, s, 1.0f, -0.5f, 0.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.001f, u, v);
  const double A = std::log(50.0) - 1.0;
  for (int k = 0; k < 3; ++k) {
    const double r = std::log(s[k] / 0.02) / A;
    EXPECT_NEAR(u[k], r, 1e-6);
    EXPECT_NEAR(v[k], -0.5 * r, 1e-6);
  }
  // A still current without wind has no dispersion.
  float xx, xy, yy;
  Q3D_LOG_DISP(3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.01f, 0.0f, 0.0f, 0.001f, xx, xy, yy);
  EXPECT_EQ(xx, 0.0f);
  EXPECT_EQ(xy, 0.0f);
  EXPECT_EQ(yy, 0.0f);
}

// ---- weighted deviations and the sediment flux ----

// <w du> with w = kappa cosh(kappa sigma)/sinh(kappa), kappa = min(2 k h, cap), by quadrature.
void weighted_mean(const std::function<void(int, const float*, float*, float*)>& eval, double U,
                   double V, double kappa, double& x, double& y) {
  static std::vector<float> sig(kN), u(kN), v(kN);
  for (int j = 0; j < kN; ++j) sig[j] = static_cast<float>((j + 0.5) / kN);
  eval(kN, sig.data(), u.data(), v.data());
  x = y = 0;
  for (int j = 0; j < kN; ++j) {
    const double s = (j + 0.5) / kN;
    const double w = kappa * std::cosh(kappa * s) / std::sinh(kappa);
    x += w * (u[j] - U);
    y += w * (v[j] - V);
  }
  x /= kN;
  y /= kN;
}

TEST_F(VerticalProfiles, WaveWeightedDeviationsMatchQuadrature) {
  const float h = 4.0f, U = 0.6f, V = -0.4f;
  float Ax, Ay, Bx, By, Mx, My, m;
  // Wavenumbers of kappa = 2 k h = 0.05, 1.2, 6 and 60 (capped at 20, or 10 for the log profile).
  for (double kappa : {0.05, 1.2, 6.0, 60.0}) {
    const float k = static_cast<float>(kappa / (2 * h));
    const std::string what = "kappa " + std::to_string(kappa);
    double rx, ry;
    float x, y;
    Q3D_QUAD_COEF(h, 0.4f, 0.1f, 0.9f, -0.3f, 0.02f, Ax, Ay, Bx, By);
    weighted_mean([&](int n, const float* s, float* u,
                      float* v) { Q3D_QUAD_EVAL(n, s, U, V, Ax, Ay, Bx, By, u, v); },
                  U, V, std::min(kappa, 20.0), rx, ry);
    Q3D_QUAD_WAVEWEIGHT(h, k, Ax, Ay, Bx, By, x, y);
    EXPECT_NEAR(x, rx, 1e-3 * std::hypot(rx, ry)) << what;
    EXPECT_NEAR(y, ry, 1e-3 * std::hypot(rx, ry)) << what;
    for (float slope : {0.002f, 2.0f}) {  // m = 0.4 and 400
      Q3D_LINVIS_COEF(h, 0.4f, 0.1f, 0.9f, -0.3f, 0.02f, slope, Ax, Ay, Bx, By, Mx, My, m);
      weighted_mean([&](int n, const float* s, float* u,
                        float* v) { Q3D_LINVIS_EVAL(n, s, U, V, Ax, Ay, Bx, By, Mx, My, m, u, v); },
                    U, V, std::min(kappa, 20.0), rx, ry);
      Q3D_LINVIS_WAVEWEIGHT(h, k, Ax, Ay, Bx, By, Mx, My, m, x, y);
      EXPECT_NEAR(x, rx, 1e-3 * std::hypot(rx, ry)) << what << " m " << m;
      EXPECT_NEAR(y, ry, 1e-3 * std::hypot(rx, ry)) << what << " m " << m;
    }
    weighted_mean(
        [&](int n, const float* s, float* u, float* v) {
          log_eval_from_roughness(n, s, U, V, 0.05f, -0.02f, 0.003f, 8.0f, -5.0f, 0.0015f, u, v);
        },
        U, V, std::min(kappa, 10.0), rx, ry);
    Q3D_LOG_WAVEWEIGHT(h, k, U, V, 0.05f, -0.02f, 0.003f, 8.0f, -5.0f, 0.0015f, x, y);
    // The midpoint rule misses about 3e-6 of <ln sigma> in the first cell at the bed.
    const double tol = 1e-3 * std::hypot(rx, ry) + 1e-6;
    EXPECT_NEAR(x, rx, tol) << what;
    EXPECT_NEAR(y, ry, tol) << what;
  }
  // Without waves (k = 0) the weight is uniform and the deviations average to nothing.
  float x, y;
  Q3D_QUAD_COEF(h, 0.4f, 0.1f, 0.9f, -0.3f, 0.02f, Ax, Ay, Bx, By);
  Q3D_QUAD_WAVEWEIGHT(h, 0.0f, Ax, Ay, Bx, By, x, y);
  EXPECT_NEAR(x, 0.0f, 1e-7);
  EXPECT_NEAR(y, 0.0f, 1e-7);
  Q3D_LOG_WAVEWEIGHT(h, 0.0f, U, V, 0.05f, -0.02f, 0.003f, 8.0f, -5.0f, 0.0015f, x, y);
  EXPECT_NEAR(x, 0.0f, 1e-6);
  EXPECT_NEAR(y, 0.0f, 1e-6);
}

TEST_F(VerticalProfiles, SedimentFluxOfTheProfileDeviationsMatchesQuadrature) {
  // Concentration cref exp(-b sigma), b = a ws / eps, over the quadratic deviations.
  const float Ax = 0.12f, Ay = -0.05f, Bx = 0.3f, By = 0.07f, cref = 2.5f;
  for (double b : {0.0, 1e-3, 0.03, 1.0, 7.0, 60.0}) {
    double rx = 0, ry = 0;
    for (int j = 0; j < kN; ++j) {
      const double s = (j + 0.5) / kN, c = cref * std::exp(-b * s);
      rx += c * (Ax * (s * s - 1.0 / 3) + Bx * (s - 0.5));
      ry += c * (Ay * (s * s - 1.0 / 3) + By * (s - 0.5));
    }
    rx /= kN;
    ry /= kN;
    float qx, qy;
    // a = 2 m, ws = b/2 * 0.01 m/s, eps = 0.01 m^2/s.
    Q3D_SED_EXP_FLUX(2.0f, static_cast<float>(b * 0.005), 0.01f, cref, Ax, Ay, Bx, By, qx, qy);
    const double tol = 1e-4 * std::hypot(rx, ry) + 1e-9;
    EXPECT_NEAR(qx, rx, tol) << "b " << b;
    EXPECT_NEAR(qy, ry, tol) << "b " << b;
  }
  // At b = 1 the flux of a unit quadratic part is e^-1 (2 (e - 1) - 2 - (2 + e)/3) = -0.050105.
  float qx, qy;
  Q3D_SED_EXP_FLUX(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, qx, qy);
  EXPECT_NEAR(qx, -0.050105, 2e-6);
  EXPECT_EQ(qy, 0.0f);
}

}  // namespace
}  // namespace zor
