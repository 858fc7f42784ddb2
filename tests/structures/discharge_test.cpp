// Gate, weir and culvert discharges against hand calculations from the textbook laws
// (orifice, broad-crested weir with submergence, culvert energy balance), and their analytic
// level derivatives against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "structures/struct_discharge.h"
#include "support/test_constants.h"

namespace zor {
namespace {

using test::kG;

// ---- Tide gates ----

struct GateCase {
  const char* name;
  float eta_o, eta_d, zb, sill, height, c_dir, c_opp, cellfac, wet;
  double q;  // hand value, m^2/s
};

// q = C a sqrt(2 g dH) with a the wetted opening, reduced by depth/(eta_up - sill) when the
// cell bed lies above the sill.
const GateCase kGateCases[] = {
    // 1 m opening under water, bed at the sill, dH 0.5 m: 0.6 * 1 * sqrt(19.62 * 0.5)
    {"submerged", 1.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.6f, 0.6f, 1.0f, 1.0f, 1.8793},
    // against the gate: second coefficient, negative discharge; 0.3 sqrt(19.62 * 0.5)
    {"reverse", 1.0f, 1.5f, 0.0f, 0.0f, 1.0f, 0.6f, 0.3f, 1.0f, 1.0f, -0.93963},
    // opening only half wetted: a = 0.5 m, dH 0.2: 0.6 * 0.5 * sqrt(19.62 * 0.2)
    {"half wetted opening", 0.5f, 0.3f, 0.0f, 0.0f, 1.0f, 0.6f, 0.6f, 1.0f, 1.0f, 0.59427},
    // bed 0.5 m above the sill: depth 1, head over the sill 1.5: 0.6 * 1 * (1/1.5) sqrt(19.62*.5)
    {"bed above sill", 1.5f, 1.0f, 0.5f, 0.0f, 2.0f, 0.6f, 0.6f, 1.0f, 1.0f, 1.25284},
    {"cell factor", 1.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.6f, 0.6f, 0.5f, 1.0f, 0.5 * 1.8793},
    {"dry neighbour", 1.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.6f, 0.6f, 1.0f, 0.0f, 0.0},
    {"water below the bed", -0.5f, -1.0f, 0.0f, 0.0f, 1.0f, 0.6f, 0.6f, 1.0f, 1.0f, 0.0},
};

TEST(StructDischarge, GateMatchesOrificeLaw) {
  for (const auto& c : kGateCases) {
    const auto r = gate_discharge(c.eta_o, c.eta_d, c.zb, c.sill, c.height, c.c_dir, c.c_opp,
                                  c.cellfac, c.wet);
    EXPECT_NEAR(r.q, c.q, 2e-4) << c.name;
    if (c.q == 0.0) {
      EXPECT_EQ(r.dqup, 0.0f) << c.name;
      EXPECT_EQ(r.dqdown, 0.0f) << c.name;
    }
  }
}

TEST(StructDischarge, GateSlopeIsBoundedNearEqualLevels) {
  // K = 0.6 sqrt(2g) for a 1 m opening. Below a head of 1e-4 m the law leaves sqrt(dH) for
  // K dH / 0.01 (1.5 - 0.5 dH / 1e-4): slope 1.5 K / 0.01 at equal levels, not 0.5 K 1e15.
  const double k = 0.6 * std::sqrt(2.0 * kG);
  const auto eq = gate_discharge(1.5f, 1.5f, 0.0f, 0.0f, 1.0f, 0.6f, 0.6f, 1.0f, 1.0f);
  EXPECT_EQ(eq.q, 0.0f);
  EXPECT_NEAR(eq.dqup, 1.5 * k / 0.01, 1e-3 * k / 0.01);
  EXPECT_NEAR(eq.dqdown, -1.5 * k / 0.01, 1e-3 * k / 0.01);
  // The two branches meet with equal value and slope at 1e-4 m; at half of it the curve
  // gives K 0.5e-4 / 0.01 (1.5 - 0.25).
  auto gate = [](double dh) {
    return gate_discharge(static_cast<float>(1.0 + dh), 1.0f, 0.0f, 0.0f, 1.0f, 0.6f, 0.6f, 1.0f,
                          1.0f);
  };
  EXPECT_NEAR(gate(0.5e-4).q, k * 0.5e-4 / 0.01 * 1.25, 2e-3 * k * 0.01);
  const auto below = gate(0.99e-4), above = gate(1.01e-4);
  EXPECT_NEAR(below.q, k * 0.01, 0.02 * k * 0.01);
  EXPECT_NEAR(above.q, k * 0.01, 0.02 * k * 0.01);
  EXPECT_NEAR(below.dqup, 0.5 * k / 0.01, 0.03 * k / 0.01);
  EXPECT_NEAR(above.dqup, 0.5 * k / 0.01, 0.03 * k / 0.01);
}

TEST(StructDischarge, GateFallsShortOfTheOrificeLawOnlyBelowATenthOfAMillimetre) {
  // q = K x / sqrt(h0) (1.5 - 0.5 x / h0) against K sqrt(x) for x < h0 = 1e-4 m: the
  // shortfall sqrt(x) - x (1.5 - 0.5 x / h0) / sqrt(h0) peaks where 2 s^3 - 3 s + 1 = 0 with
  // s = sqrt(x / h0), i.e. s = (sqrt(3) - 1) / 2, x = 0.134 h0, at 0.1740 sqrt(h0).
  const double k = 0.6 * std::sqrt(2.0 * kG), h0 = 1.0e-4;
  double worst = 0.0, at = 0.0;
  for (int n = 0; n <= 200; ++n) {
    const double x = h0 * n / 200.0;
    const auto r =
        gate_discharge(static_cast<float>(2.0 + x), 2.0f, 0.0f, 0.0f, 1.0f, 0.6f, 0.6f, 1.0f, 1.0f);
    // The levels are floats near 2 m (steps of 2.4e-7 m): x is taken as the levels give it.
    const double dh = static_cast<double>(static_cast<float>(2.0 + x)) - 2.0;
    const double shortfall = k * std::sqrt(dh) - r.q;
    EXPECT_GE(shortfall, -1e-6 * k) << "dH " << dh;
    if (shortfall > worst) worst = shortfall, at = dh;
  }
  EXPECT_NEAR(worst, 0.1740 * k * std::sqrt(h0), 2e-3 * k * std::sqrt(h0));
  EXPECT_NEAR(at, 0.134 * h0, 0.02 * h0);
}

// ---- Weirs ----

TEST(StructDischarge, WeirFreeAndSubmergedFlow) {
  const double cg = 0.8 * std::sqrt(kG);  // C sqrt(g), h = 1 m over the crest
  // Free flow (downstream far below): q = C sqrt(g) h^1.5.
  EXPECT_NEAR(weir_discharge(1.0f, -5.0f, 0.0f, 0.8f, 0.8f, 1.0f, 1.0f).q, cg, 1e-5);
  // dH/h = 0.1: submergence factor 1 - exp(-0.85) = 0.5726.
  const auto sub = weir_discharge(1.0f, 0.9f, 0.0f, 0.8f, 0.8f, 1.0f, 1.0f);
  EXPECT_NEAR(sub.q / cg, 0.5726, 1e-4);
  // Equal levels: no flow, derivatives -+8.5 G h / e = -+8.5 C sqrt(g h) for h = 1.
  const auto eq = weir_discharge(1.0f, 1.0f, 0.0f, 0.8f, 0.8f, 1.0f, 1.0f);
  EXPECT_EQ(eq.q, 0.0f);
  EXPECT_NEAR(eq.dqdown, -8.5 * cg, 1e-4);
  EXPECT_NEAR(eq.dqup, 8.5 * cg, 1e-4);
  // Dry neighbour: nothing.
  const auto dry = weir_discharge(1.0f, 0.5f, 0.0f, 0.8f, 0.8f, 1.0f, 0.0f);
  EXPECT_EQ(dry.q, 0.0f);
  EXPECT_EQ(dry.dqup, 0.0f);
}

TEST(StructDischarge, WeirIsAntisymmetric) {
  const float levels[][2] = {{1.0f, 0.9f}, {0.7f, 0.2f}, {2.0f, -1.0f}, {0.31f, 0.3f}};
  for (const auto& l : levels) {
    const auto a = weir_discharge(l[0], l[1], 0.0f, 0.7f, 0.7f, 1.0f, 1.0f);
    const auto b = weir_discharge(l[1], l[0], 0.0f, 0.7f, 0.7f, 1.0f, 1.0f);
    EXPECT_GT(a.q, 0.0f);
    EXPECT_FLOAT_EQ(a.q, -b.q) << l[0] << " " << l[1];
    EXPECT_FLOAT_EQ(a.dqup, -b.dqup);
    EXPECT_FLOAT_EQ(a.dqdown, -b.dqdown);
  }
}

// ---- Derivatives of gates and weirs against central differences ----

// Central difference of f at x with step 1e-4 m.
double central(const std::function<double(double)>& f, double x) {
  const double h = 1.0e-4;
  return (f(x + h) - f(x - h)) / (2.0 * h);
}

struct LevelPair {
  float eta_o, eta_d;
};

TEST(StructDischarge, GateAndWeirDerivativesMatchCentralDifferences) {
  // Gate states with the opening under water and the bed at the sill, where the coefficient
  // does not depend on the levels; both flow directions.
  const LevelPair gate_levels[] = {{1.5f, 1.0f}, {1.0f, 1.5f}, {2.0f, 1.99f}, {1.2f, 1.8f}};
  for (const auto& l : gate_levels) {
    auto q = [&](double o, double d) {
      return gate_discharge(static_cast<float>(o), static_cast<float>(d), 0.0f, 0.0f, 1.0f, 0.6f,
                            0.5f, 1.0f, 1.0f)
          .q;
    };
    const auto r = gate_discharge(l.eta_o, l.eta_d, 0.0f, 0.0f, 1.0f, 0.6f, 0.5f, 1.0f, 1.0f);
    const double dq_do = central([&](double x) { return q(x, l.eta_d); }, l.eta_o);
    const double dq_dd = central([&](double x) { return q(l.eta_o, x); }, l.eta_d);
    const bool along = l.eta_o >= l.eta_d;
    const double up = along ? dq_do : dq_dd, down = along ? dq_dd : dq_do;
    EXPECT_NEAR(r.dqup, up, 5e-3 * std::fabs(up)) << "gate " << l.eta_o << " " << l.eta_d;
    EXPECT_NEAR(r.dqdown, down, 5e-3 * std::fabs(down)) << "gate " << l.eta_o << " " << l.eta_d;
  }
  const LevelPair weir_levels[] = {{1.0f, 0.9f}, {1.0f, 0.3f}, {0.4f, 1.2f}, {1.5f, 1.45f}};
  for (const auto& l : weir_levels) {
    auto q = [&](double o, double d) {
      return weir_discharge(static_cast<float>(o), static_cast<float>(d), 0.1f, 0.9f, 0.7f, 1.0f,
                            1.0f)
          .q;
    };
    const auto r = weir_discharge(l.eta_o, l.eta_d, 0.1f, 0.9f, 0.7f, 1.0f, 1.0f);
    const double dq_do = central([&](double x) { return q(x, l.eta_d); }, l.eta_o);
    const double dq_dd = central([&](double x) { return q(l.eta_o, x); }, l.eta_d);
    const bool along = l.eta_o >= l.eta_d;
    const double up = along ? dq_do : dq_dd, down = along ? dq_dd : dq_do;
    EXPECT_NEAR(r.dqup, up, 5e-3 * std::fabs(up) + 1e-3) << "weir " << l.eta_o << " " << l.eta_d;
    EXPECT_NEAR(r.dqdown, down, 5e-3 * std::fabs(down) + 1e-3)
        << "weir " << l.eta_o << " " << l.eta_d;
  }
}

// ---- Culverts ----

CulvertBarrel circular(float r, float length) {
  CulvertBarrel b;
  b.type = 1;
  b.radius = r;
  b.width = 2.0f * r;
  b.height = 2.0f * r;
  b.length = length;
  return b;
}

CulvertBarrel box(float w, float d, float length) {
  CulvertBarrel b;
  b.type = 2;
  b.width = w;
  b.radius = 0.5f * w;
  b.height = d;
  b.length = length;
  return b;
}

TEST(StructDischarge, CulvertMatchesEnergyBalance) {
  struct Case {
    const char* name;
    CulvertBarrel b;
    float eta1, eta2;
    double q;
    CulvertFlowCase flow;
  };
  CulvertBarrel out = circular(0.5f, 20.0f);  // A = pi/4, R = 0.25, f L/(4R) = 0.8
  CulvertBarrel lossless = out;
  lossless.entry1 = lossless.exit2 = 0.0f;
  CulvertBarrel inlet = box(2.0f, 1.0f, 20.0f);  // A = 2, R = 1/3, f L/(4R) = 0.6
  CulvertBarrel part = box(2.0f, 1.0f, 100.0f);
  part.manning = 0.02f;
  CulvertBarrel reversed = out;  // losses of the other ends in play for flow from cell 2
  reversed.entry1 = reversed.exit2 = 3.0f;
  const Case cases[] = {
      // dH 0.5 = (0.5 + 0.5 + 0.8) V^2/2g, Q = (pi/4) V
      {"outlet control", out, 2.0f, 1.5f, 1.8335, CulvertFlowCase::outlet_control},
      {"outlet control without minor losses", lossless, 2.0f, 1.5f, 2.7503,
       CulvertFlowCase::outlet_control},
      {"outlet control from the second cell", reversed, 1.5f, 2.0f, -1.8335,
       CulvertFlowCase::outlet_control},
      // head over the outlet crown 1 m = (0.5 + 1 + 0.6) V^2/2g, Q = 2 V
      {"inlet control", inlet, 2.0f, -1.0f, 6.1132, CulvertFlowCase::inlet_control},
      // y = 0.7, A = 1.4, R = 1.4/3.4: 0.2 = (0.5 + 0.5) V^2/2g + n^2 V^2 L / R^(4/3)
      {"part full", part, 0.9f, 0.7f, 1.4695, CulvertFlowCase::part_full_friction},
  };
  for (const auto& c : cases) {
    const auto r = culvert_discharge(c.b, c.eta1, c.eta2, 0.05f, 1, 1);
    EXPECT_NEAR(r.d.q, c.q, 1e-3 * std::fabs(c.q)) << c.name;
    EXPECT_EQ(r.flow, c.flow) << c.name;
  }
}

TEST(StructDischarge, CulvertCriticalFlowOfBoxAndCircularSections) {
  // Free outfall and a low head: critical depth y = 0.6666 (eta_u - z_u) at the inlet,
  // Q = A sqrt(g A / T). Circular sections from the segment angle phi: A = r^2 (phi -
  // sin phi) / 2, T = 2 sqrt(y (2r - y)).
  struct Case {
    const char* name;
    CulvertBarrel b;
    float eta1;
  };
  const Case cases[] = {{"box", box(2.0f, 1.0f, 20.0f), 0.9f},
                        {"circular below the centre", circular(0.5f, 20.0f), 0.6f},
                        {"circular above the centre", circular(0.5f, 20.0f), 1.2f}};
  for (const auto& c : cases) {
    const double y = 0.6666 * c.eta1;
    double a = 0.0, t = 0.0;
    if (c.b.type == 2) {
      a = c.b.width * y;
      t = c.b.width;
    } else {
      const double r = c.b.radius;
      const double phi = 2.0 * std::acos((r - y) / r);
      a = r * r * (phi - std::sin(phi)) / 2.0;
      t = 2.0 * std::sqrt(y * (2.0 * r - y));
    }
    const auto r = culvert_discharge(c.b, c.eta1, -1.0f, 0.05f, 1, 1);
    EXPECT_EQ(r.flow, CulvertFlowCase::critical) << c.name;
    EXPECT_NEAR(r.d.q, a * std::sqrt(kG * a / t), 1e-4) << c.name;
    EXPECT_NEAR(r.vel, std::sqrt(kG * a / t), 1e-4) << c.name;
  }
}

TEST(StructDischarge, CulvertNoFlowFlapAndDryEnds) {
  const CulvertBarrel b = circular(0.5f, 20.0f);
  // Upstream level within hmin of the higher invert: nothing, even with a dry end.
  CulvertBarrel raised = b;
  raised.invert2 = 1.0f;
  const auto none = culvert_discharge(raised, 1.04f, 0.5f, 0.05f, 1, 0);
  EXPECT_EQ(none.d.q, 0.0f);
  EXPECT_EQ(none.d.dqup, 0.0f);
  EXPECT_EQ(none.vel, 0.0f);
  EXPECT_EQ(none.flow, CulvertFlowCase::none);
  // Flap gate: no flow from the second cell to the first, ordinary flow the other way.
  CulvertBarrel flap = b;
  flap.flap = true;
  EXPECT_EQ(culvert_discharge(flap, 1.5f, 2.0f, 0.05f, 1, 1).d.q, 0.0f);
  EXPECT_NEAR(culvert_discharge(flap, 2.0f, 1.5f, 0.05f, 1, 1).d.q, 1.8335, 2e-3);
  // A dry end stores no discharge, but the barrel velocity keeps its value:
  // V = sqrt(2 g 0.5 / 1.8).
  const auto dry = culvert_discharge(b, 2.0f, 1.5f, 0.05f, 1, 0);
  EXPECT_EQ(dry.d.q, 0.0f);
  EXPECT_EQ(dry.d.dqup, 0.0f);
  EXPECT_EQ(dry.d.dqdown, 0.0f);
  EXPECT_NEAR(dry.vel, std::sqrt(2.0 * kG * 0.5 / 1.8), 1e-3);
}

TEST(StructDischarge, InletControlWithoutHeadOverTheOutletCrownCarriesNothing) {
  // Submerged inlet (1.6 m over an invert of 0, barrel 1 m high) but the outlet crown at
  // 0.8 + 1 = 1.8 m stands above the upstream level: no head drives a full barrel.
  CulvertBarrel b = box(2.0f, 1.0f, 20.0f);
  b.invert2 = 0.8f;
  const auto r = culvert_discharge(b, 1.6f, -1.0f, 0.05f, 1, 1);
  EXPECT_EQ(r.flow, CulvertFlowCase::inlet_control);
  EXPECT_EQ(r.d.q, 0.0f);
  EXPECT_TRUE(std::isfinite(r.d.dqup));
  EXPECT_TRUE(std::isfinite(r.vel));
}

TEST(StructDischarge, CulvertSwitchesToInletControlAboveOneAndAHalfHeights) {
  const CulvertBarrel b = box(2.0f, 1.0f, 20.0f);
  EXPECT_EQ(culvert_discharge(b, 1.49f, -1.0f, 0.05f, 1, 1).flow, CulvertFlowCase::critical);
  EXPECT_EQ(culvert_discharge(b, 1.51f, -1.0f, 0.05f, 1, 1).flow, CulvertFlowCase::inlet_control);
}

TEST(StructDischarge, CulvertDerivativesMatchCentralDifferences) {
  struct Case {
    const char* name;
    CulvertBarrel b;
    float eta1, eta2;
    bool check_down;  // the downstream derivative holds the part-full section fixed
    double factor;    // documented factor between dQ/d(eta_up) and dqup
  };
  CulvertBarrel part = box(2.0f, 1.0f, 100.0f);
  const Case cases[] = {
      {"outlet control", circular(0.5f, 20.0f), 2.0f, 1.5f, true, 1.0},
      {"outlet control reverse", circular(0.5f, 20.0f), 1.2f, 1.9f, true, 1.0},
      {"inlet control", box(2.0f, 1.0f, 20.0f), 2.0f, -1.0f, true, 1.0},
      {"inlet control reverse", box(2.0f, 1.0f, 20.0f), -1.0f, 1.8f, true, 1.0},
      // section depth from the downstream level: K fixed against the upstream level
      {"part full friction", part, 0.9f, 0.7f, false, 1.0},
      // critical depth 0.6666 (eta_u - z_u): dqup is dQc/dy
      {"critical box", box(2.0f, 1.0f, 20.0f), 0.9f, -1.0f, true, 0.6666},
      {"critical circular", circular(0.5f, 20.0f), 1.2f, -1.0f, true, 0.6666},
      {"critical circular reverse", circular(0.5f, 20.0f), -1.0f, 0.6f, true, 0.6666},
  };
  for (const auto& c : cases) {
    auto q = [&](double e1, double e2) {
      return culvert_discharge(c.b, static_cast<float>(e1), static_cast<float>(e2), 0.05f, 1, 1)
          .d.q;
    };
    const auto r = culvert_discharge(c.b, c.eta1, c.eta2, 0.05f, 1, 1);
    const double d1 = central([&](double x) { return q(x, c.eta2); }, c.eta1);
    const double d2 = central([&](double x) { return q(c.eta1, x); }, c.eta2);
    const bool forward = c.eta1 >= c.eta2;
    const double up = forward ? d1 : d2, down = forward ? d2 : d1;
    EXPECT_NEAR(c.factor * r.d.dqup, up, 5e-3 * std::fabs(up) + 1e-3) << c.name;
    if (c.check_down) {
      EXPECT_NEAR(r.d.dqdown, down, 5e-3 * std::fabs(down) + 1e-3) << c.name;
    }
  }
}

TEST(StructDischarge, SquareRootLawsGiveTheTextbookDischargeAtOneMillimetre) {
  // A head difference of 1 mm lies above the 0.1 mm below which the square-root laws are
  // smoothed: discharge and slope are the textbook ones.
  const double dh = 1.0e-3;
  // Gate, 1 m opening under water, C = 0.6: q = C a sqrt(2 g dH), dq/d(eta_up) = q / (2 dH).
  const double qg = 0.6 * 1.0 * std::sqrt(2.0 * kG * dh);  // 0.084043 m^2/s
  const auto gate = gate_discharge(1.001f, 1.0f, 0.0f, 0.0f, 1.0f, 0.6f, 0.6f, 1.0f, 1.0f);
  EXPECT_NEAR(gate.q, qg, 1e-4 * qg);
  EXPECT_NEAR(gate.dqup, qg / (2.0 * dh), 1e-4 * qg / (2.0 * dh));
  EXPECT_NEAR(gate.dqdown, -qg / (2.0 * dh), 1e-4 * qg / (2.0 * dh));
  // Against the gate direction with the second coefficient 0.3.
  const auto back = gate_discharge(1.0f, 1.001f, 0.0f, 0.0f, 1.0f, 0.6f, 0.3f, 1.0f, 1.0f);
  EXPECT_NEAR(back.q, -0.5 * qg, 1e-4 * qg);

  // Box culvert 2 m x 1 m, 20 m long, both ends under water: dH = (k_en + k_ex + f L / 4R)
  // V^2 / 2g with k_en = 0.5, k_ex = 1, f = 0.04, R = A / P = 2 / 6 m: Q = 2 V.
  CulvertBarrel full = box(2.0f, 1.0f, 20.0f);
  full.exit2 = 1.0f;
  const double qf = 2.0 * std::sqrt(2.0 * kG * dh / (0.5 + 1.0 + 0.04 * 20.0 / (4.0 / 3.0)));
  const auto rf = culvert_discharge(full, 2.001f, 2.0f, 0.05f, 1, 1);
  EXPECT_EQ(rf.flow, CulvertFlowCase::outlet_control);
  EXPECT_NEAR(rf.d.q, qf, 1e-4 * qf);
  EXPECT_NEAR(rf.d.dqup, qf / (2.0 * dh), 1e-4 * qf / (2.0 * dh));

  // The same barrel half full (levels 0.501 and 0.5 m over the inverts), Manning n = 0.02:
  // y = 0.5, A = 1, P = 3, dH = (k_en + k_ex + 2 g n^2 L / R^(4/3)) V^2 / 2g, Q = A V.
  const double r = 1.0 / 3.0;
  const double qp =
      1.0 * std::sqrt(2.0 * kG * dh /
                      (0.5 + 1.0 + 2.0 * kG * 0.02 * 0.02 * 20.0 / std::cbrt(r * r * r * r)));
  const auto rp = culvert_discharge(full, 0.501f, 0.5f, 0.05f, 1, 1);
  EXPECT_EQ(rp.flow, CulvertFlowCase::part_full_friction);
  EXPECT_NEAR(rp.d.q, qp, 2e-4 * qp);
  EXPECT_NEAR(rp.d.dqup, qp / (2.0 * dh), 2e-4 * qp / (2.0 * dh));
}

}  // namespace
}  // namespace zor
