// Face coefficients, NVD weights and TVD limiters against hand-worked values and the
// published forms of the schemes.

#include "discretisation/advection_weights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/test_constants.h"

namespace zor {
namespace {

using test::kInf;
using test::kNaN;

// A negative F is flow into the cell across the face. Except for AP_ZERO, the expected value is a
// diffusive part that depends on |F| plus the inflow max(0, -F), so turning the flow round adds
// |F|: the hybrid at D = 1 gives 0.25 for F = 1.5 and 0.25 + 1.5 = 1.75 for F = -1.5.
struct ApCase {
  const char* name;
  ApFunction fn;
  float D, F, expected;
};

TEST(FaceCoefficient, HandWorkedValues) {
  const float e1 = 1.0f / (std::exp(1.0f) - 1.0f);  // D/(e - 1) per unit D at the Peclet cap
  const ApCase cases[] = {
      // No diffusion, no flux: nothing couples the face.
      {"ZERO", AP_ZERO, 0, 0, 0},
      {"UPWIND", AP_UPWIND, 0, 0, 0},
      {"HYBRID", AP_HYBRID, 0, 0, 0},
      {"POWERLAW", AP_POWERLAW, 0, 0, 0},
      {"EXPONENTIAL", AP_EXPONENTIAL, 0, 0, 0},
      // Pure convection: the inflow max(0, -F) alone.
      {"UPWIND", AP_UPWIND, 0, -2, 2},
      {"HYBRID", AP_HYBRID, 0, -2, 2},
      {"POWERLAW", AP_POWERLAW, 0, -2, 2},
      {"EXPONENTIAL", AP_EXPONENTIAL, 0, -2, 2},
      {"UPWIND out", AP_UPWIND, 0, 2, 0},
      {"HYBRID out", AP_HYBRID, 0, 2, 0},
      {"POWERLAW out", AP_POWERLAW, 0, 2, 0},
      {"EXPONENTIAL out", AP_EXPONENTIAL, 0, 2, 0},
      {"ZERO conv", AP_ZERO, 3, -2, 0},
      // Pure diffusion: D for every scheme (the exponential by its limit c/(e^c - 1) -> 1).
      {"UPWIND", AP_UPWIND, 3, 0, 3},
      {"HYBRID", AP_HYBRID, 3, 0, 3},
      {"POWERLAW", AP_POWERLAW, 3, 0, 3},
      {"EXPONENTIAL", AP_EXPONENTIAL, 3, 0, 3},
      // Hybrid: central part D (1 - |F|/2D) below |F| = 2D, upwind from there on.
      {"HYBRID Pe 1.5", AP_HYBRID, 1, 1.5f, 0.25f},
      {"HYBRID Pe 1.5 in", AP_HYBRID, 1, -1.5f, 1.75f},
      {"HYBRID Pe 2", AP_HYBRID, 1, -2, 2},
      {"HYBRID Pe 3", AP_HYBRID, 1, -3, 3},
      {"HYBRID Pe 3 out", AP_HYBRID, 1, 3, 0},
      // Power law D (1 - c^5), c = |F|/D capped at 1: c = 0.5 gives D * 31/32.
      {"POWERLAW c 0.5", AP_POWERLAW, 2, 1, 2 * 31.0f / 32.0f},
      {"POWERLAW c 0.5 in", AP_POWERLAW, 2, -1, 2 * 31.0f / 32.0f + 1},
      {"POWERLAW capped", AP_POWERLAW, 1, 1.5f, 0},
      {"POWERLAW capped in", AP_POWERLAW, 1, -1.5f, 1.5f},
      // Exponential D c/(e^c - 1): c = 0.5 gives 0.5/(e^0.5 - 1) = 0.770747...
      {"EXPONENTIAL c 0.5", AP_EXPONENTIAL, 2, 1, 2 * 0.77074704f},
      {"EXPONENTIAL capped", AP_EXPONENTIAL, 1, 1.5f, e1},
      {"EXPONENTIAL capped in", AP_EXPONENTIAL, 1, -1.5f, 1.5f + e1},
      {"EXPONENTIAL tiny flux", AP_EXPONENTIAL, 1, 1e-8f, 1},
  };
  for (const auto& c : cases) {
    // The tolerance is absolute near zero and relative for larger values: 1e-5 where 0 is
    // expected, 4e-5 where 3 is. A purely relative one would demand an exact match in the zero
    // rows.
    EXPECT_NEAR(c.fn(c.D, c.F), c.expected, 1e-5f * (1 + std::fabs(c.expected)))
        << c.name << " D=" << c.D << " F=" << c.F;
  }
}

TEST(FaceCoefficient, ExponentialIsContinuousTowardsZeroFlux) {
  // c/(e^c - 1) = 1 - c/2 + c^2/12 - ...: no jump as the flux vanishes.
  for (float F : {1e-3f, 1e-5f, 1e-7f, 1e-9f}) {
    // The divisor is the D passed below, so c here equals F.
    const float c = F / 1.0f;
    // The dropped term c^2/12 is at most 8.3e-8, at F = 1e-3, well inside the tolerance. A plain
    // c/(exp(c) - 1) in single precision would fail: at 1e-7 the denominator rounds to 1.19e-7,
    // giving about 0.84, and at 1e-9 it is zero.
    EXPECT_NEAR(AP_EXPONENTIAL(1.0f, F), 1.0f - c / 2, 1e-6f) << "F=" << F;
  }
}

TEST(FaceCoefficient, NeverBelowInflowAndMonotoneInD) {
  // AP_ZERO is left out because it returns 0 even for inflow, which breaks the lower bound checked
  // here.
  const ApFunction fns[] = {AP_UPWIND, AP_HYBRID, AP_POWERLAW, AP_EXPONENTIAL};
  for (auto fn : fns) {
    for (float F : {-5.0f, -1.0f, 0.0f, 1.0f, 5.0f}) {
      // Starting from D = 0 makes pure convection the first value the rising diffusion is compared
      // with.
      float prev = fn(0, F);
      EXPECT_FLOAT_EQ(prev, std::max(0.0f, -F));
      // The values of D must ascend, since each result is compared with the one before it.
      for (float D : {0.1f, 0.5f, 1.0f, 2.0f, 10.0f}) {
        const float a = fn(D, F);
        EXPECT_GE(a, std::max(0.0f, -F)) << "D=" << D << " F=" << F;
        // Equality has to be allowed: for F = 1 the hybrid stays at 0 for D = 0.1 and 0.5, then
        // gives D - |F|/2, that is 0.5 at D = 1 and 1.5 at D = 2.
        EXPECT_GE(a, prev) << "D=" << D << " F=" << F;
        prev = a;
      }
    }
  }
}

// Momentum and transport differ only for code 0, where momentum gets no face coefficient and
// transport falls back to upwind. Codes 5 to 8 share the upwind coefficient and are told apart by
// their NVD weight alone; a null weight marks a scheme without one.
TEST(SchemeSelection, FaceCoefficientAndNvdWeightOfEachCode) {
  struct Case {
    int code;
    ApFunction momentum, transport;
    PsiFunction psi;
  };
  const Case cases[] = {
      {0, AP_ZERO, AP_UPWIND, nullptr},       {1, AP_HYBRID, AP_HYBRID, nullptr},
      {2, AP_POWERLAW, AP_POWERLAW, nullptr}, {3, AP_EXPONENTIAL, AP_EXPONENTIAL, nullptr},
      {4, AP_UPWIND, AP_UPWIND, nullptr},     {5, AP_UPWIND, AP_UPWIND, PSI_GAMMA},
      {6, AP_UPWIND, AP_UPWIND, PSI_CUBISTA}, {7, AP_UPWIND, AP_UPWIND, PSI_ALVSMART},
      {8, AP_UPWIND, AP_UPWIND, PSI_HOAB},
  };
  for (const auto& c : cases) {
    // Function addresses are compared, so another function that happened to return the same values
    // would still fail.
    EXPECT_EQ(momentum_face_coefficient(c.code), c.momentum) << kAdvSchemeNames[c.code];
    EXPECT_EQ(transport_face_coefficient(c.code), c.transport) << kAdvSchemeNames[c.code];
    EXPECT_EQ(scheme_nvd_weight(c.code), c.psi) << kAdvSchemeNames[c.code];
  }
}

// The rows sit on and between the joins of the piecewise weights. HOAB, for instance, follows
// 0.5/(1 - x) from 0.5 to 0.75: 0.6 gives 0.5/0.4 = 1.25 and 0.75 gives 2, where the constant
// piece takes over.
TEST(NvdWeight, BreakpointsAndRangeEnds) {
  struct Case {
    const char* name;
    PsiFunction fn;
    float x, expected;
  };
  // The next float after 0.25 lands on the far side of the ALVSMART join; both sides must give
  // 5/6, so the weight has no jump there.
  const float above_quarter = std::nextafter(0.25f, 1.0f);
  const Case cases[] = {
      {"GAMMA", PSI_GAMMA, 0.25f, 0.5f},
      {"GAMMA", PSI_GAMMA, 0.5f, 1},
      {"GAMMA", PSI_GAMMA, 0.8f, 1},
      {"GAMMA", PSI_GAMMA, 1, 1},
      {"CUBISTA", PSI_CUBISTA, 0.375f, 0.9f},
      {"CUBISTA", PSI_CUBISTA, 0.75f, 1.5f},
      {"CUBISTA", PSI_CUBISTA, 1, 1.5f},
      {"ALVSMART", PSI_ALVSMART, 0.25f, 5.0f / 6},
      {"ALVSMART", PSI_ALVSMART, above_quarter, 5.0f / 6},
      {"ALVSMART", PSI_ALVSMART, 0.5f, 2.0f / 2},
      {"ALVSMART", PSI_ALVSMART, 0.9f, 1.5f},
      {"HOAB", PSI_HOAB, 0.1f, 0.5f / 0.9f},
      {"HOAB", PSI_HOAB, 0.3f, 1},
      {"HOAB", PSI_HOAB, 0.5f, 1},
      {"HOAB", PSI_HOAB, 0.6f, 1.25f},
      {"HOAB", PSI_HOAB, 0.75f, 2},
      {"HOAB", PSI_HOAB, 0.9f, 2},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.fn(c.x), c.expected, 2e-6f) << c.name << " x=" << c.x;

  const PsiFunction all[] = {PSI_GAMMA, PSI_CUBISTA, PSI_ALVSMART, PSI_HOAB};
  for (auto fn : all) {
    // The weight acts on (0, 1] only: x = 1 still has a nonzero weight in the table above, while 0
    // and 1.0001 must give exactly 0. A NaN that leaked through would fail, as it equals nothing.
    for (float x : {0.0f, -0.5f, -kInf, 1.0001f, 2.0f, kInf, kNaN})
      EXPECT_EQ(fn(x), 0.0f) << "x=" << x;
  }
}

TEST(NvdWeight, HoabFirstBreakpointIsSinglePrecision0p1667) {
  // Just above 0.1667f the weight is 1, just below it 5x/(1 - x) = 1.0003 (not 1/6 exactly).
  const float b = 0.1667f;
  // The comparison is exact because the middle piece is the constant 1.
  EXPECT_EQ(PSI_HOAB(std::nextafter(b, 1.0f)), 1.0f);
  EXPECT_NEAR(PSI_HOAB(b), 5.0 * b / (1.0 - b), 1e-6);
  // This pins the breakpoint: 0.1667 lies above 1/6, so a switch at 1/6 would already return 1
  // here.
  EXPECT_GT(PSI_HOAB(b), 1.0f);
}

TEST(NvdWeight, CubistaNormalisedFaceValueFollowsItsDiagram) {
  // On a uniform grid the normalised face value is x + psi(x) (1 - x) / 2, which for CUBISTA
  // is 1.75x on (0, 3/8], 0.75x + 0.375 on (3/8, 3/4] and 0.25x + 0.75 on (3/4, 1).
  for (int m = 1; m < 100; ++m) {
    // The samples stay strictly inside (0, 1); m = 75 hits the upper join exactly, while 0.375
    // falls between two samples.
    const float x = m / 100.0f;
    const float face = x + 0.5f * PSI_CUBISTA(x) * (1 - x);
    // Neighbouring pieces agree at the joins, 0.65625 at x = 0.375 and 0.9375 at x = 0.75, so it
    // does not matter which one owns the breakpoint.
    const float diagram =
        x <= 0.375f ? 1.75f * x : (x <= 0.75f ? 0.75f * x + 0.375f : 0.25f * x + 0.75f);
    EXPECT_NEAR(face, diagram, 2e-6f) << "x=" << x;
  }
}

// Rows for the piecewise limiters aim at different branches. SUPERBEE, max(0, min(2r, 1), min(r,
// 2)), gives 2r = 0.5 at r = 0.25, the plateau 1 at 0.75, r itself at 1.5 and the cap 2 at 3; the
// SMART rows likewise take 2r, 0.75r + 0.25 and the cap 4.
TEST(TvdLimiter, HandWorkedValues) {
  struct Case {
    const char* name;
    TvdFunction fn;
    float r, expected;
  };
  const Case cases[] = {
      {"SUPERBEE", TVD_SUPERBEE, 0.25f, 0.5f},
      {"SUPERBEE", TVD_SUPERBEE, 0.75f, 1},
      {"SUPERBEE", TVD_SUPERBEE, 1.5f, 1.5f},
      {"SUPERBEE", TVD_SUPERBEE, 3, 2},
      {"SUPERBEE", TVD_SUPERBEE, -1, 0},
      {"MINMOD", TVD_MINMOD, 0.5f, 0.5f},
      {"MINMOD", TVD_MINMOD, 2, 1},
      {"MINMOD", TVD_MINMOD, -2, 0},
      {"CLIP2", TVD_CLIP2, 1.5f, 1.5f},
      {"CLIP2", TVD_CLIP2, 3, 2},
      {"VANLEER", TVD_VANLEER, 3, 1.5f},
      {"VANLEER", TVD_VANLEER, -3, 0},
      {"CHARM", TVD_CHARM, 2, 14.0f / 9},
      {"CHARM", TVD_CHARM, -1, 0},
      {"HCUS", TVD_HCUS, 2, 1.5f},
      {"HCUS", TVD_HCUS, -2, 0},
      {"HQUICK", TVD_HQUICK, 3, 2},
      {"HQUICK", TVD_HQUICK, -3, 0},
      {"OSPRE", TVD_OSPRE, 2, 9.0f / 7},
      {"KOREN", TVD_KOREN, 0.25f, 0.5f},
      {"KOREN", TVD_KOREN, 3, 5.0f / 3},
      {"KOREN", TVD_KOREN, 5, 2},
      {"VANALBADA", TVD_VANALBADA, 2, 1.2f},
      {"SMART", TVD_SMART, 0.1f, 0.2f},
      {"SMART", TVD_SMART, 3, 2.5f},
      {"SMART", TVD_SMART, 10, 4},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.fn(c.r), c.expected, 2e-6f) << c.name << " r=" << c.r;

  const TvdFunction all[] = {TVD_SUPERBEE, TVD_MINMOD,    TVD_CLIP2,  TVD_VANLEER,
                             TVD_CHARM,    TVD_HCUS,      TVD_HQUICK, TVD_OSPRE,
                             TVD_KOREN,    TVD_VANALBADA, TVD_SMART};
  for (auto fn : all) {
    // A tolerance is allowed at r = 1, where a quotient may round, but r = 0 must give exactly 0.
    EXPECT_NEAR(fn(1.0f), 1.0f, 1e-6f);  // second-order consistency: psi(1) = 1
    EXPECT_EQ(fn(0.0f), 0.0f);
    // An infinite ratio gives 0, not the limit for large r: SUPERBEE returns 2 at r = 3 yet must
    // return 0 at infinity.
    for (float r : {kInf, -kInf, kNaN}) EXPECT_EQ(fn(r), 0.0f) << "r=" << r;
  }
}

}  // namespace
}  // namespace zor
