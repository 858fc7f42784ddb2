// Size classes of the bed: diameters and limits from the class input (mm), the classes spread
// over a log-normal distribution, the single-size diameter, and the fall velocity and threshold
// of motion of every class, with the stops on missing or impossible input.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "sediment/sedform_lib.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

using ClassLines = std::vector<std::string>;

// Quartz (2650 kg/m^3) in fresh water (1000 kg/m^3, nu 1.0e-6 m^2/s):
// D* = d ((s - 1) g / nu^2)^(1/3) = d cbrt(1.65 9.81) / 1e-4 = 2.5296e4 d (d in m).
constexpr double kClsRhoS = 2650.0;
constexpr double kClsRhoW = 1000.0;
constexpr double kClsNu = 1.0e-6;
const double kClsDstarFac = std::cbrt(1.65 * 9.81) / 1.0e-4;

sed_class_type by_diameter(float d_mm) {
  sed_class_type c;
  c.idiam = 1;
  c.dclass = d_mm;
  return c;
}

sed_class_type by_limits(float lo_mm, float up_mm) {
  sed_class_type c;
  c.idiam = 2;
  c.dlower = lo_mm;
  c.dupper = up_mm;
  return c;
}

class SedClasses : public ::testing::Test {
 protected:
  void SetUp() override {
    sed_def = SedDef{};
    grid_def = GridDef{};
    hydro_def = HydroDef{};
    grid_def.ncells = 3;
    grid_def.ncellstot = 5;
    hydro_def.rhow = static_cast<float>(kClsRhoW);
    hydro_def.viscos = static_cast<float>(kClsNu);
    sed_def.rhosed = static_cast<float>(kClsRhoS);
    sed_def.dstarfac = static_cast<float>(kClsDstarFac);
    run_def = RunDef{};
    run_def.flowfile = "bay.zrcards";
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    diag_set_path({});
    run_def = RunDef{};
    sed_def = SedDef{};
    grid_def = GridDef{};
    hydro_def = HydroDef{};
  }

  // The class table of a multi-size bed, with diam and diamlim allocated as the bed set-up
  // leaves them.
  void multi(const std::vector<sed_class_type>& rows) {
    auto& s = sed_def;
    s.singlesize = false;
    s.nsed = static_cast<int>(rows.size());
    SED_SIZECLASS_RESIZE();
    for (int k = 1; k <= s.nsed; ++k) s.sedclass(k) = rows[static_cast<std::size_t>(k - 1)];
    s.diam.resize(s.nsed, -7.0f);
    s.diamlim.resize(s.nsed + 1, -7.0f);
  }

  // Classes with diameters in m for the property loop.
  void with_diameters(const std::vector<sed_class_type>& rows, const std::vector<float>& d_m) {
    multi(rows);
    for (int k = 1; k <= sed_def.nsed; ++k) sed_def.diam(k) = d_m[static_cast<std::size_t>(k - 1)];
  }

  // Runs a routine that must stop; returns the console lines.
  template <class F>
  ClassLines stops(F&& f) {
    ConsoleCapture cap;
    EXPECT_THROW(f(), FatalStop);
    return cap.lines();
  }

  test::TempDir dir;
};

TEST_F(SedClasses, DiametersAndLimitsFromTheClassInput) {
  const double r2 = std::sqrt(2.0);
  // Limits class 2 then diameter 0.8: sqrt(0.8 sqrt(0.08)) replaces 0.4; class 1's outer limit
  // mirrors the inner one written by class 2: 0.1^2 / 0.2.
  const double b3_mixed = std::sqrt(0.8 * std::sqrt(0.08));
  // Limits 0.1-0.2 then diameter 0.6: sqrt(0.6 sqrt(0.08)) replaces 0.4.
  const double b3_lim_diam = std::sqrt(0.6 * std::sqrt(0.08));
  struct Case {
    const char* what;
    std::vector<sed_class_type> rows;
    std::vector<double> diam;  // mm, by hand
    std::vector<double> lim;   // mm, by hand
  };
  const Case cases[] = {
      {"three diameters: geometric means inside, mirrored at both ends",
       {by_diameter(0.1f), by_diameter(0.2f), by_diameter(0.4f)},
       {0.1, 0.2, 0.4},
       {0.1 / r2, 0.1 * r2, 0.2 * r2, 0.4 * r2}},
      {"three pairs of limits",
       {by_limits(0.1f, 0.2f), by_limits(0.2f, 0.4f), by_limits(0.4f, 0.8f)},
       {0.1 * r2, 0.2 * r2, 0.4 * r2},
       {0.1, 0.2, 0.4, 0.8}},
      {"limits, limits, then a diameter",
       {by_limits(0.1f, 0.2f), by_limits(0.2f, 0.4f), by_diameter(0.6f)},
       {0.1 * r2, 0.2 * r2, 0.6},
       {0.1, 0.2, b3_lim_diam, 0.36 / b3_lim_diam}},
      {"diameter, limits, diameter",
       {by_diameter(0.1f), by_limits(0.2f, 0.4f), by_diameter(0.8f)},
       {0.1, 0.2 * r2, 0.8},
       {0.05, 0.2, b3_mixed, 0.64 / b3_mixed}},
      // Class 1's own limits are written after the inner limits, so they stand.
      {"limits, then a diameter",
       {by_limits(0.1f, 0.2f), by_diameter(0.3f)},
       {0.1 * r2, 0.3},
       {0.1, 0.2, 0.45}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    multi(c.rows);
    SED_SIZECLASS_DIAMETERS();
    for (int k = 1; k <= sed_def.nsed; ++k)
      EXPECT_NEAR(sed_def.diam(k), c.diam[static_cast<std::size_t>(k - 1)], 1e-6) << "class " << k;
    for (int k = 1; k <= sed_def.nsed + 1; ++k)
      EXPECT_NEAR(sed_def.diamlim(k), c.lim[static_cast<std::size_t>(k - 1)], 1e-6)
          << "limit " << k;
  }
  // The first case's limits to four decimals as the user would read them.
  SetUp();
  multi({by_diameter(0.1f), by_diameter(0.2f), by_diameter(0.4f)});
  SED_SIZECLASS_DIAMETERS();
  const double shown[] = {0.0707, 0.1414, 0.2828, 0.5657};
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(sed_def.diamlim(k), shown[k - 1], 5e-5);
}

// The message names the class, the card that set the number of classes (when a card did),
// the cards that give diameters and the card file.
TEST_F(SedClasses, AClassWithoutDiameterStops) {
  const std::string give =
      " a diameter in bay.zrcards: give it one with MULTIPLE_GRAIN_SIZES, "
      "SEDIMENT_SIZE_CLASS_DIAMETERS, SEDIMENT_SIZE_CLASS_LIMITS or a SEDIMENT_SIZE_CLASS_BEGIN "
      "block (DIAMETER or DIAMETER_LIMITS)";
  const std::string counted = "  Line 3 of bay.zrcards: SEDIMENT_SIZE_CLASS_NUMBER 3";
  struct Case {
    const char* what;
    std::vector<sed_class_type> rows;
    int nsed;               // classes the bed has (may exceed the rows of the table)
    std::string nsedplace;  // the card that set nsed
    ClassLines lines;
  };
  const Case cases[] = {
      {"class 2 gives nothing",
       {by_diameter(0.1f), sed_class_type{}, by_diameter(0.4f)},
       3,
       "",
       {"ERROR: Missing grain size for size class: 2", "  No card gives class 2" + give}},
      {"more classes than rows, the number from a card",
       {by_diameter(0.1f), by_diameter(0.2f)},
       3,
       counted,
       {"ERROR: Missing grain size for size class: 3",
        "  The bed has 3 size classes, their number set on", counted,
        "  No card gives class 3" + give}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    multi(c.rows);
    sed_def.nsed = c.nsed;
    sed_def.nsedplace = c.nsedplace;
    sed_def.diam.resize(c.nsed);
    sed_def.diamlim.resize(c.nsed + 1);
    const ClassLines out = stops([] { SED_SIZECLASS_DIAMETERS(); });
    ClassLines want = c.lines;
    want.emplace_back("  Press any key to continue.");
    EXPECT_EQ(out, want);
    EXPECT_FALSE(std::filesystem::exists(dir / "ZOR_DIAG.txt"));
  }
}

TEST_F(SedClasses, LognormalLimitsCoverTheQuantilesOfEveryCell) {
  // Standard normal quantiles from tables: Phi^-1(0.001) = -3.090232, Phi^-1(0.98) = 2.053749.
  const double z_lo = -3.0902323;
  const double z_hi = 2.0537489;
  struct Case {
    const char* what;
    std::vector<float> d50;  // mm: three active cells, then two ghosts the routine must skip
    float sigma_g;
    int n;
    double lo, hi;  // diameters of the first and last class (mm), by hand
  };
  const Case cases[] = {
      // D50 0.3 mm everywhere, sigma_g 1.5: 0.3 1.5^-3.0902 = 0.08570 mm up to
      // 0.3 1.5^2.0537 = 0.6899 mm.
      {"uniform d50",
       {0.3f, 0.3f, 0.3f, 50.0f, 0.001f},
       1.5f,
       15,
       0.3 * std::pow(1.5, z_lo),
       0.3 * std::pow(1.5, z_hi)},
      // Finest cell 0.1 mm with sigma_g 2: 0.1 2^-3.09 = 0.0117 mm, held at 0.05 mm; the
      // coarsest, 0.5 mm, reaches 0.5 2^2.0537 = 2.0759 mm.
      {"varying d50, lower end held at 0.05 mm",
       {0.3f, 0.1f, 0.5f, 50.0f, 0.001f},
       2.0f,
       4,
       0.05,
       0.5 * std::pow(2.0, z_hi)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Array1<float> d50(5);
    for (int i = 1; i <= 5; ++i) d50(i) = c.d50[static_cast<std::size_t>(i - 1)];
    Array1<float> lim(c.n + 1, -1.0f);
    SIZECLASS_LIMITS_LOGNORMAL(c.n, d50, c.sigma_g, lim);
    // Equal steps in ln d, half a step beyond the first and last diameter.
    const double step = std::log(c.hi / c.lo) / (c.n - 1);
    for (int k = 1; k <= c.n + 1; ++k) {
      const double want = c.lo * std::exp((k - 1.5) * step);
      EXPECT_NEAR(lim(k) / want, 1.0, 2e-5) << "limit " << k << " want " << want;
    }
    Array1<float> diam(c.n);
    SIZECLASS_DIAM(c.n, lim, diam);
    EXPECT_NEAR(diam(1) / c.lo, 1.0, 2e-5);
    EXPECT_NEAR(diam(c.n) / c.hi, 1.0, 2e-5);
  }
}

TEST_F(SedClasses, FallVelocityAndThresholdInEveryMode) {
  // 0.2 mm quartz in fresh water, D* = 5.059. By hand:
  //   Soulsby ws = 5e-3 (sqrt(107.33 + 1.049 5.059^3) - 10.36) = 0.02617 m/s;
  //   Soulsby-Whitehouse theta = 0.3 / (1 + 1.2 5.059) + 0.055 (1 - exp(-0.1012)) = 0.04772;
  //   piecewise (1.5 <= D* < 10) theta = 0.131 5.059^-0.55 = 0.05371;
  //   a stress of 0.2 Pa: theta = 0.2 / (1650 9.81 2e-4) = 0.06178.
  const float d = 2.0e-4f;
  const double ds = kClsDstarFac * d;
  // Wu and Wang with the class's own shape factor 0.5 (the fill value coreysf is 0.7).
  const double sf = 0.5;
  const double m = 53.5 * std::exp(-0.65 * sf), nn = 5.65 * std::exp(-2.5 * sf);
  const double ne = 0.7 + 0.9 * sf;
  const double ws_wu =
      m * kClsNu / (nn * d) *
      std::pow(std::sqrt(0.25 + std::pow(4.0 * nn / (3.0 * m * m) * ds * ds * ds, 1.0 / ne)) - 0.5,
               ne);
  struct Case {
    const char* what;
    int ifall;
    float wsvalue;
    int icrit;
    float shields, tcrit;
    double ws, theta;  // by hand
    double tol_ws, tol_theta;
  };
  const Case cases[] = {
      {"not given: Soulsby both", 0, -1.0f, 0, -1.0f, -1.0f, 0.02617, 0.04772, 2e-4, 1e-4},
      {"Soulsby named", 2, -1.0f, 3, -1.0f, -1.0f, 0.02617, 0.04772, 2e-4, 1e-4},
      {"given values", 1, 0.015f, 1, 0.045f, -1.0f, 0.015, 0.045, 1e-7, 1e-7},
      {"given stress", 1, 0.0f, 2, -1.0f, 0.2f, 0.0, 0.2 / (1650.0 * 9.81 * 2e-4), 1e-7, 1e-6},
      {"Wu and Wang, piecewise Shields", 3, -1.0f, 4, -1.0f, -1.0f, ws_wu, 0.05371, 1e-6, 1e-4},
      {"zero Shields value passes", 2, -1.0f, 1, 0.0f, -1.0f, 0.02617, 0.0, 2e-4, 0.0},
      {"zero stress passes", 2, -1.0f, 2, -1.0f, 0.0f, 0.02617, 0.0, 2e-4, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    sed_class_type row = by_diameter(0.2f);
    row.ifall = c.ifall;
    row.wsvalue = c.wsvalue;
    row.icrit = c.icrit;
    row.shields = c.shields;
    row.tcrit = c.tcrit;
    row.shapefac = 0.5f;
    with_diameters({row}, {d});
    SED_CLASS_PROPERTIES();
    const auto& s = sed_def;
    EXPECT_NEAR(s.dstar(1), 5.059, 1e-3);
    EXPECT_NEAR(s.wsfall(1), c.ws, c.tol_ws);
    EXPECT_NEAR(s.thetacr(1), c.theta, c.tol_theta);
    EXPECT_NEAR(s.taucr(1), (kClsRhoS - kClsRhoW) * 9.81 * d * s.thetacr(1), 1e-6 * s.taucr(1));
    EXPECT_FLOAT_EQ(s.corey(1), 0.5f);
  }
}

TEST_F(SedClasses, SoulsbyNamedOrNotGivenAgreeInEveryClass) {
  // Five classes from silt to gravel, each mode pair on the same diameters.
  const std::vector<float> d = {2e-5f, 1e-4f, 5e-4f, 2e-3f, 1e-2f};
  auto run = [&](int ifall, int icrit) {
    SetUp();
    std::vector<sed_class_type> rows;
    for (std::size_t k = 0; k < d.size(); ++k) {
      sed_class_type c = by_diameter(d[k] * 1000.0f);
      c.ifall = ifall;
      c.icrit = icrit;
      c.shapefac = 0.4f + 0.1f * static_cast<float>(k);
      rows.push_back(c);
    }
    with_diameters(rows, d);
    SED_CLASS_PROPERTIES();
    return std::vector<Array1<float>>{sed_def.wsfall, sed_def.thetacr, sed_def.taucr,
                                      sed_def.corey};
  };
  const auto named = run(2, 3);
  const auto unset = run(0, 0);
  for (int k = 1; k <= 5; ++k) {
    for (std::size_t q = 0; q < named.size(); ++q) EXPECT_EQ(named[q](k), unset[q](k)) << k;
    EXPECT_FLOAT_EQ(named[3](k), 0.4f + 0.1f * static_cast<float>(k - 1));
    EXPECT_NEAR(named[2](k),
                (kClsRhoS - kClsRhoW) * 9.81 * d[static_cast<std::size_t>(k - 1)] * named[1](k),
                1e-6 * named[2](k));
  }
  // Fine grains stop at theta 0.3 and settle by Stokes, gravel at 0.055 and by drag.
  EXPECT_GT(named[1](1), named[1](5));
  EXPECT_NEAR(named[0](1), 1.65 * 9.81 * 2e-5 * 2e-5 / (19.7 * kClsNu), 0.03 * named[0](1));
}

TEST_F(SedClasses, TaucrFollowsTheDiameterInEveryModeAndClass) {
  // Three classes per threshold mode; the invariant tau = (rho_s - rho_w) g d theta holds
  // whichever of the two was given.
  const std::vector<float> d = {1.5e-4f, 6e-4f, 3e-3f};
  for (int icrit = 0; icrit <= 4; ++icrit) {
    SCOPED_TRACE("icrit " + std::to_string(icrit));
    SetUp();
    std::vector<sed_class_type> rows;
    for (float dk : d) {
      sed_class_type c = by_diameter(dk * 1000.0f);
      c.icrit = icrit;
      c.shields = 0.06f;
      c.tcrit = 0.35f;
      rows.push_back(c);
    }
    with_diameters(rows, d);
    SED_CLASS_PROPERTIES();
    for (int k = 1; k <= 3; ++k) {
      const double dk = d[static_cast<std::size_t>(k - 1)];
      const double want = (kClsRhoS - kClsRhoW) * 9.81 * dk * sed_def.thetacr(k);
      EXPECT_NEAR(sed_def.taucr(k), want, 1e-6 * want) << "class " << k;
      if (icrit == 1) {
        EXPECT_FLOAT_EQ(sed_def.thetacr(k), 0.06f);
      }
      if (icrit == 2) {
        EXPECT_FLOAT_EQ(sed_def.taucr(k), 0.35f);
      }
    }
  }
}

// The message names the class, its value, how the class got it and the inputs of the formula;
// with no card behind the choice, the cards that make it and the card file.
TEST_F(SedClasses, NegativeOrUndefinedPropertiesStop) {
  const std::string fall = "ERROR: Problem specifying sediment fall velocity of size class 2: ";
  const std::string crit = "ERROR: Problem specifying incipient motion of size class 2: ";
  const std::string quartz = "sediment density 2650 kg/m^3, water density 1000 kg/m^3";
  const std::string no_fall_card =
      "  No card chooses it for class 2 in bay.zrcards: SEDIMENT_FALL_VELOCITY, "
      "SEDIMENT_FALL_VELOCITIES, SEDIMENT_FALL_VELOCITY_FORMULA or FALL_VELOCITY in a "
      "SEDIMENT_SIZE_CLASS_BEGIN block would (without, Soulsby's formula is taken)";
  const std::string no_crit_card =
      "  No card chooses it for class 2 in bay.zrcards: SHIELDS_PARAMETER, CRITICAL_SHEAR_STRESS "
      "or CRITICAL_SHEAR_FORMULA in a SEDIMENT_SIZE_CLASS_BEGIN block would (without, the "
      "Soulsby and Whitehouse curve is taken)";
  struct Case {
    const char* what;
    int ifall;
    float wsvalue;
    int icrit;
    float shields, tcrit;
    float d_m;
    std::string first;  // the first line
    std::string how;    // the third line
    bool fall;          // a fall-velocity stop (else a threshold stop)
  };
  // (rho_s - rho_w) g d = 1650 9.81 2e-4 = 3.2373 Pa per unit Shields parameter.
  const Case cases[] = {
      {"Shields value left unset", 0, -1.0f, 1, -1.0f, -1.0f, 2e-4f,
       crit + "critical Shields parameter -1, critical shear stress -3.237 Pa",
       "  The critical Shields parameter given for the class", false},
      {"critical stress left unset", 0, -1.0f, 2, -1.0f, -1.0f, 2e-4f,
       crit + "critical Shields parameter -0.3089, critical shear stress -1 Pa",
       "  The critical shear stress given for the class, diameter 0.2 mm, " + quartz, false},
      {"negative Shields value", 0, -1.0f, 1, -0.01f, -1.0f, 2e-4f,
       crit + "critical Shields parameter -0.01, critical shear stress -0.03237 Pa",
       "  The critical Shields parameter given for the class", false},
      {"fall velocity left unset", 1, -1.0f, 0, -1.0f, -1.0f, 2e-4f, fall + "-1 m/s",
       "  The fall velocity given for the class", true},
      {"negative fall velocity", 1, -0.002f, 0, -1.0f, -1.0f, 2e-4f, fall + "-0.002 m/s",
       "  The fall velocity given for the class", true},
      // A zero diameter gives no settling velocity and no Shields parameter from a stress
      // (x / 0): nothing to run with.
      {"zero diameter, Soulsby", 0, -1.0f, 0, -1.0f, -1.0f, 0.0f, fall + "NaN m/s",
       "  Soulsby formula, diameter 0 mm, " + quartz, true},
      {"zero diameter, Wu and Wang", 3, -1.0f, 0, -1.0f, -1.0f, 0.0f, fall + "NaN m/s",
       "  Wu and Wang formula, Corey shape factor 0.7, diameter 0 mm, " + quartz, true},
      {"zero diameter, given stress", 1, 0.01f, 2, -1.0f, 0.3f, 0.0f,
       crit + "critical Shields parameter inf, critical shear stress 0.3 Pa",
       "  The critical shear stress given for the class, diameter 0 mm, " + quartz, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The bad class is the second: the first is sound.
    sed_class_type bad = by_diameter(c.d_m * 1000.0f);
    bad.ifall = c.ifall;
    bad.wsvalue = c.wsvalue;
    bad.icrit = c.icrit;
    bad.shields = c.shields;
    bad.tcrit = c.tcrit;
    with_diameters({by_diameter(0.1f), bad}, {1e-4f, c.d_m});
    const ClassLines want = {c.first, " Check input file", c.how,
                             c.fall ? no_fall_card : no_crit_card, " Press any key to continue."};
    EXPECT_EQ(stops([] { SED_CLASS_PROPERTIES(); }), want);
    EXPECT_FALSE(std::filesystem::exists(dir / "ZOR_DIAG.txt"));
  }
}

// A grain no denser than the water: the message names the card lines of the choice, the
// diameter and the density, and says what is wrong with the density.
//   900 kg/m^3: gred = -0.1 9.81, D* = -cbrt(0.981) / 1e-4 2e-4 = -1.98725, and Soulsby's
//   ws = (1e-6 / 2e-4) (sqrt(10.36^2 + 1.049 D*^3) - 10.36) = -0.002026 m/s.
//   1000 kg/m^3 with a given stress of 0.3 Pa: theta_cr = 0.3 / (0 g d) = inf.
TEST_F(SedClasses, GrainNoDenserThanWaterNamesTheDensityCard) {
  const std::string diam = "  Line 2 of bay.zrcards: SEDIMENT_GRAIN_SIZE 0.2";
  const std::string dense =
      "  A grain no denser than the water neither settles nor rests on the "
      "bed: the sediment density must be above the water's";
  struct Case {
    const char* what;
    float rhosed;
    int ifall, icrit;
    std::string choice;  // the card line that chose the property
    ClassLines lines;    // after the density's card line
  };
  const Case cases[] = {
      {"Soulsby's fall velocity",
       900.0f,
       2,
       0,
       "  Line 4 of bay.zrcards: SEDIMENT_FALL_VELOCITY_FORMULA SOULSBY",
       {"ERROR: Problem specifying sediment fall velocity of size class 1: -0.002026 m/s",
        " Check input file",
        "  Soulsby formula, diameter 0.2 mm, sediment density 900 kg/m^3, water density 1000 "
        "kg/m^3"}},
      {"critical stress given",
       1000.0f,
       1,
       2,
       "  Line 5 of bay.zrcards: CRITICAL_SHEAR_STRESS 0.3 Pa",
       {"ERROR: Problem specifying incipient motion of size class 1: critical Shields parameter "
        "inf, critical shear stress 0.3 Pa",
        " Check input file",
        "  The critical shear stress given for the class, diameter 0.2 mm, sediment density 1000 "
        "kg/m^3, water density 1000 kg/m^3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    auto& s = sed_def;
    s.rhosed = c.rhosed;
    s.rhosedplace = fmt::format("  Line 3 of bay.zrcards: SEDIMENT_DENSITY {}", c.rhosed);
    const double gred = (c.rhosed / kClsRhoW - 1.0) * 9.81;
    s.dstarfac = static_cast<float>(std::cbrt(gred) / std::cbrt(kClsNu * kClsNu));
    sed_class_type one = by_diameter(0.2f);
    one.diamplace = diam;
    one.ifall = c.ifall;
    one.wsvalue = 0.01f;
    one.fallplace = c.ifall == 2 ? c.choice : "";
    one.icrit = c.icrit;
    one.tcrit = 0.3f;
    one.critplace = c.icrit == 2 ? c.choice : "";
    with_diameters({one}, {2e-4f});
    ClassLines want = c.lines;
    for (const auto& l : {c.choice, diam, s.rhosedplace, dense}) want.push_back(l);
    want.emplace_back(" Press any key to continue.");
    EXPECT_EQ(stops([] { SED_CLASS_PROPERTIES(); }), want);
  }
}

TEST_F(SedClasses, SingleSizeDiameterFromClassOne) {
  auto& s = sed_def;
  s.nsed = 2;
  SED_SIZECLASS_RESIZE();
  s.sedclass(1).dclass = 0.25f;
  s.sedclass(2).dclass = 0.8f;
  s.vard50 = true;
  s.d50.resize(5, 1.0e-3f);  // not used: a class exists
  SED_SINGLESIZE_DIAMETER();
  ASSERT_EQ(s.diam.size(), 2);
  EXPECT_FLOAT_EQ(s.diam(1), 2.5e-4f);
  EXPECT_FLOAT_EQ(s.diam(2), 2.5e-4f);
  EXPECT_EQ(s.nsed, 2);
  EXPECT_FALSE(s.grainfromd50);
}

TEST_F(SedClasses, SingleSizeWithoutClassTakesTheMeanD50) {
  auto& s = sed_def;
  // A bed-layer block named the D50 dataset; the bed set-up read it (m).
  s.nlay = 1;
  SED_BEDLAYER_RESIZE();
  s.bedlay(1).pct[6].file = "d50.h5";
  s.vard50 = true;
  s.d50.resize(5);
  const float cells[] = {2e-4f, 3e-4f, 4.6e-4f, 5.0f, 5.0f};  // the ghosts do not count
  for (int i = 1; i <= 5; ++i) s.d50(i) = cells[i - 1];
  SED_SINGLESIZE_DIAMETER();
  EXPECT_EQ(s.nsed, 1);
  EXPECT_EQ(s.nlay, 1);
  ASSERT_EQ(s.sedclass.size(), 1);
  ASSERT_EQ(s.bedlay.size(), 1);
  EXPECT_EQ(s.bedlay(1).pct[6].file, "d50.h5");
  EXPECT_TRUE(s.grainfromd50);
  EXPECT_NEAR(s.sedclass(1).dclass, 0.32, 1e-5);  // mm
  ASSERT_EQ(s.diam.size(), 1);
  EXPECT_NEAR(s.diam(1), 3.2e-4, 1e-8);
}

TEST_F(SedClasses, SingleSizeWithoutClassOrD50Stops) {
  auto& s = sed_def;
  s.vard50 = false;
  s.d50.resize(5, 0.0f);
  const ClassLines out = stops([] { SED_SINGLESIZE_DIAMETER(); });
  EXPECT_EQ(out, (ClassLines{"ERROR: Cannot determine sediment size class diameters",
                             "  No card gives the grain size and no D50 dataset is named in "
                             "bay.zrcards: give one with SEDIMENT_GRAIN_SIZE, CONSTANT_GRAIN_SIZE, "
                             "TRANSPORT_GRAIN_SIZE, MULTIPLE_GRAIN_SIZES or D50_DATASET",
                             " Press any key to continue."}));
  EXPECT_EQ(s.nsed, 0);
  EXPECT_EQ(s.sedclass.size(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "ZOR_DIAG.txt"));
}

}  // namespace
}  // namespace zor
