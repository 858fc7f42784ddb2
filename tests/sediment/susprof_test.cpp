// Suspended-load velocity factor tables of the total-load correction: the exponential closed
// form and the Rouse quadrature against an independent quadrature (tanh-sinh on the depth
// coordinate itself) and against values of an arbitrary-precision integrator; the tables
// against the published rows; their shape; and the look-ups at nodes, between them and beyond
// the axes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "sediment/susprof_def.h"

namespace zor {
namespace {

constexpr double kSpHalfPi = 1.5707963267948966;

// Tanh-sinh rule on [lo, 1]: int f(eta, 1 - eta) deta, with 1 - eta formed without
// cancellation next to the surface (where the Rouse profile has its end-point singularity).
double sp_tanh_sinh(double lo, const std::function<double(double, double)>& f) {
  constexpr double h = 1.0 / 32.0;
  double sum = 0.0;
  for (int k = -128; k <= 128; ++k) {
    const double t = k * h;
    const double u = kSpHalfPi * std::sinh(t);
    const double one_minus_x = 2.0 / (1.0 + std::exp(2.0 * u));
    const double one_plus_x = 2.0 / (1.0 + std::exp(-2.0 * u));
    const double half = 0.5 * (1.0 - lo);
    const double eta = lo + half * one_plus_x;
    const double rest = half * one_minus_x;  // 1 - eta
    if (!(eta > lo) || !(rest > 0.0)) continue;
    const double cu = std::cosh(u);
    sum += h * kSpHalfPi * std::cosh(t) / (cu * cu) * half * f(eta, rest);
  }
  return sum;
}

// Concentration-weighted mean of ln(eta / a) over [30 a, 1] divided by ln(1 / a) - 1, not
// clamped, for the concentration profile conc(eta, 1 - eta).
double sp_profile_factor(double a, const std::function<double(double, double)>& conc) {
  const double L = std::log(1.0 / a);
  const double num =
      sp_tanh_sinh(30.0 * a, [&](double e, double r) { return conc(e, r) * std::log(e / a); });
  const double den = sp_tanh_sinh(30.0 * a, conc);
  return num / den / (L - 1.0);
}

double sp_exp_by_quadrature(double a, double c) {
  return sp_profile_factor(a, [c](double e, double) { return std::exp(-c * e); });
}

double sp_rouse_by_quadrature(double a, double z) {
  const double K = 30.0 * a / (1.0 - 30.0 * a);
  return sp_profile_factor(a, [K, z](double e, double r) { return std::pow(r / e * K, z); });
}

double sp_clamp(double v) { return std::fmin(std::fmax(v, 0.1), 1.0); }

double sp_node_a(int i) { return 1.0e-4 * i; }
double sp_node_c(int j) { return 0.01 + (j - 1) * 1.01; }
double sp_node_z(int j) { return 0.001 + (j - 1) * 0.05; }

// A table built for the correction mode itlcorr (1 exponential, 2 Rouse).
const Array2<float>& sp_build_table(int itlcorr) {
  sed_def = SedDef{};
  sed_def.itlcorr = itlcorr;
  susprof_def = SusprofDef{};
  SUSPROF_TABLE_INIT();
  return itlcorr == 1 ? susprof_def.texp : susprof_def.trouse;
}

// The unclamped factor at nodes of both profiles, from an arbitrary-precision adaptive
// integration of the two integrals (30 digits, split at 30 a, 60 a, 120 a, 0.1, 0.5, 0.9).
struct SpReferenceNode {
  bool rouse;
  int i, j;
  double value;
};
constexpr SpReferenceNode kSpReferenceNodes[] = {
    {false, 1, 100, 0.563159720214}, {false, 10, 11, 0.781461751288},
    {false, 30, 51, 0.74570879569},  {false, 5, 21, 0.699469248622},
    {false, 1, 2, 0.970900781843},   {true, 1, 11, 0.880345924036},
    {true, 1, 51, 0.492998744002},   {true, 10, 51, 0.669067396297},
    {true, 30, 100, 0.750808267477}, {true, 10, 2, 1.00822417234},
    {true, 60, 21, 0.982508185142},
};

TEST(SusprofFactors, ClosedFormAgreesWithQuadratureOfItsIntegral) {
  // Three nodes well inside (0.1, 1): smooth bed, mid table, rough bed and steep profile.
  const struct { int i, j; } nodes[] = {{1, 100}, {10, 11}, {30, 51}};
  for (const auto& n : nodes) {
    const double a = sp_node_a(n.i), c = sp_node_c(n.j);
    const double quad = sp_exp_by_quadrature(a, c);
    ASSERT_GT(quad, 0.1);
    ASSERT_LT(quad, 1.0);
    EXPECT_NEAR(susprof_exp_closed_form(a, c), quad, 1.0e-4) << "a " << a << " c " << c;
  }
}

TEST(SusprofFactors, BothProfilesMatchArbitraryPrecisionIntegrals) {
  for (const auto& n : kSpReferenceNodes) {
    const double a = sp_node_a(n.i);
    const double got = n.rouse ? susprof_rouse_quadrature(a, sp_node_z(n.j))
                               : susprof_exp_closed_form(a, sp_node_c(n.j));
    EXPECT_NEAR(got, sp_clamp(n.value), 1.0e-6)
        << (n.rouse ? "Rouse" : "exponential") << " row " << n.i << " column " << n.j;
  }
}

TEST(SusprofFactors, ClosedFormStaysFiniteAtTheAxisEnds) {
  // Smallest c (cancellation in both integrals) and largest c over the roughest bed
  // (e^(30 a c) = e^36 in the unscaled form).
  for (int i : {1, 60, 120})
    for (int j : {1, 100}) {
      const double v = susprof_exp_closed_form(sp_node_a(i), sp_node_c(j));
      EXPECT_TRUE(std::isfinite(v)) << "row " << i << " column " << j;
      EXPECT_NEAR(v, sp_clamp(sp_exp_by_quadrature(sp_node_a(i), sp_node_c(j))), 1.0e-4)
          << "row " << i << " column " << j;
    }
}

TEST(SusprofTables, RouseTableAgreesWithASecondQuadratureRule) {
  const auto& t = sp_build_table(2);
  for (int i : {1, 2, 3, 5, 10, 20, 40, 60, 80, 100, 114, 115, 120})
    for (int j = 1; j <= SusprofDef::nb; ++j) {
      const double want = sp_clamp(sp_rouse_by_quadrature(sp_node_a(i), sp_node_z(j)));
      ASSERT_NEAR(t(i, j), want, 1.0e-3) << "Rouse table row " << i << " column " << j;
    }
}

TEST(SusprofTables, ExponentialTableHoldsTheClosedFormAtEveryNode) {
  const auto& t = sp_build_table(1);
  ASSERT_EQ(t.size(1), 120);
  ASSERT_EQ(t.size(2), 100);
  EXPECT_TRUE(susprof_def.trouse.empty());
  for (int i : {1, 7, 50, 120})
    for (int j : {1, 2, 50, 99, 100})
      EXPECT_NEAR(t(i, j), sp_clamp(sp_exp_by_quadrature(sp_node_a(i), sp_node_c(j))), 1.0e-4)
          << "row " << i << " column " << j;
}

// Published rows (columns 1, 2, 11, 21, 51, 100): the tables agree to 0.02 (exponential) and
// 0.025 (Rouse) from a = 0.001 on, and to 0.075 and 0.11 at a = 1e-4.
TEST(SusprofTables, MeetThePublishedRows) {
  const int cols[6] = {1, 2, 11, 21, 51, 100};
  const struct {
    int mode, row;
    double tol;
    double v[6];
  } rows[] = {
      {1, 1, 0.075, {0.999, 0.966, 0.763, 0.677, 0.565, 0.492}},
      {1, 10, 0.02, {1.0, 0.980, 0.771, 0.701, 0.633, 0.601}},
      {1, 30, 0.02, {1.0, 1.0, 0.833, 0.781, 0.737, 0.720}},
      {1, 120, 0.02, {1.0, 1.0, 1.0, 1.0, 1.0, 0.999}},
      {2, 1, 0.11, {0.998, 0.988, 0.844, 0.612, 0.422, 0.414}},
      {2, 10, 0.025, {1.0, 1.0, 0.906, 0.801, 0.645, 0.595}},
      {2, 30, 0.025, {1.0, 1.0, 0.964, 0.896, 0.790, 0.741}},
      {2, 115, 0.025, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
  };
  for (int mode : {1, 2}) {
    const auto& t = sp_build_table(mode);
    for (const auto& r : rows) {
      if (r.mode != mode) continue;
      for (int m = 0; m < 6; ++m)
        EXPECT_NEAR(t(r.row, cols[m]), r.v[m], r.tol)
            << (mode == 1 ? "exponential" : "Rouse") << " row " << r.row << " column " << cols[m];
    }
  }
}

TEST(SusprofTables, RowsNonIncreasingWithinBoundsAndRouseTopRowsOne) {
  for (int mode : {1, 2}) {
    const auto& t = sp_build_table(mode);
    for (int i = 1; i <= SusprofDef::na; ++i)
      for (int j = 1; j <= SusprofDef::nb; ++j) {
        ASSERT_GE(t(i, j), 0.1f) << "mode " << mode << " row " << i << " column " << j;
        ASSERT_LE(t(i, j), 1.0f) << "mode " << mode << " row " << i << " column " << j;
        if (j > 1) {
          ASSERT_LE(t(i, j), t(i, j - 1)) << "mode " << mode << " row " << i << " column " << j;
        }
      }
  }
  const auto& rouse = sp_build_table(2);
  for (int i = 115; i <= 120; ++i)
    for (int j = 1; j <= SusprofDef::nb; ++j)
      EXPECT_EQ(rouse(i, j), 1.0f) << "Rouse row " << i << " column " << j;
}

// Look-ups in a table of known bilinear form T(i, j) = 0.1 + 0.003 i + 0.005 j, where the
// interpolation is exact: T at the continuous positions p = a / 1e-4 and q = (x - s) / d + 1.
class SusprofLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    susprof_def = SusprofDef{};
    for (auto* t : {&susprof_def.texp, &susprof_def.trouse}) {
      t->resize(SusprofDef::na, SusprofDef::nb);
      for (int i = 1; i <= SusprofDef::na; ++i)
        for (int j = 1; j <= SusprofDef::nb; ++j) (*t)(i, j) = plane(i, j);
    }
  }
  static float plane(double p, double q) { return static_cast<float>(0.1 + 0.003 * p + 0.005 * q); }
};

TEST_F(SusprofLookup, NodesAndBetweenNodes) {
  for (int i : {1, 2, 57, 119, 120})
    for (int j : {1, 2, 64, 99, 100}) {
      const auto a = static_cast<float>(sp_node_a(i));
      EXPECT_NEAR(SUSPROF_LOOKUP_EXP(a, static_cast<float>(sp_node_c(j))), plane(i, j), 2.0e-6)
          << "node " << i << ", " << j;
      EXPECT_NEAR(SUSPROF_LOOKUP_ROUSE(a, static_cast<float>(sp_node_z(j))), plane(i, j), 2.0e-6)
          << "node " << i << ", " << j;
    }
  // Between nodes: a = 2.55e-3 (p = 25.5), c = 3.0400 (q = 4.0), z = 0.3635 (q = 8.25).
  EXPECT_NEAR(SUSPROF_LOOKUP_EXP(2.55e-3f, 3.04f), plane(25.5, 4.0), 2.0e-6);
  EXPECT_NEAR(SUSPROF_LOOKUP_ROUSE(2.55e-3f, 0.3635f), plane(25.5, 8.25), 2.0e-6);
}

TEST_F(SusprofLookup, BeyondTheAxesTheEndValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float a, x;
    double p, q;  // the node whose value is expected
  } cases[] = {
      {0.0f, 49.5f, 1, 50},         // smooth bed below the first row (c = 49.5, column 50)
      {0.05f, 0.01f, 120, 1},       // rough bed above the last row
      {0.012f, 100.0f, 120, 100},   // the last node exactly
      {1.0e-3f, 1.0e23f, 10, 100},  // vanishing diffusivity: the last column
      {1.0e-3f, inf, 10, 100},      // zero diffusivity
      {1.0e-3f, -5.0f, 10, 1},      // below the first column
      {-inf, inf, 1, 100},          // both beyond
      {nan, nan, 1, 1},             // not a number: the first node
  };
  for (const auto& c : cases)
    EXPECT_NEAR(SUSPROF_LOOKUP_EXP(c.a, c.x), plane(c.p, c.q), 2.0e-6)
        << "a " << c.a << " c " << c.x;
  EXPECT_NEAR(SUSPROF_LOOKUP_ROUSE(1.0e-3f, 1.0e30f), plane(10, 100), 2.0e-6);
  EXPECT_NEAR(SUSPROF_LOOKUP_ROUSE(1.0e-3f, inf), plane(10, 100), 2.0e-6);
  EXPECT_NEAR(SUSPROF_LOOKUP_ROUSE(0.5f, 0.0f), plane(120, 1), 2.0e-6);
}

TEST(SusprofTables, InitBuildsTheTableOfTheModeOnly) {
  sp_build_table(1);
  susprof_def.trouse.resize(3, 3, 0.5f);  // left from an earlier set-up
  sed_def.itlcorr = 1;
  SUSPROF_TABLE_INIT();
  EXPECT_TRUE(susprof_def.trouse.empty());
  EXPECT_EQ(susprof_def.texp.size(), 12000u);
  sed_def.itlcorr = 2;
  SUSPROF_TABLE_INIT();
  EXPECT_TRUE(susprof_def.texp.empty());
  EXPECT_EQ(susprof_def.trouse.size(), 12000u);
  // A look-up of the Rouse table at a node returns the node's value.
  EXPECT_NEAR(
      SUSPROF_LOOKUP_ROUSE(static_cast<float>(sp_node_a(10)), static_cast<float>(sp_node_z(51))),
      susprof_def.trouse(10, 51), 1.0e-5);
}

}  // namespace
}  // namespace zor
