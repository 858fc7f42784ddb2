#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "flow/hydro_def.h"

namespace zor {
namespace {

constexpr double kFluxTestG = 9.806;          // gravity of the wave model's dispersion
constexpr double kFluxTestEnergy = 0.613125;  // g H^2 / 16 with g = 9.81, over rho and H^2
constexpr double kFluxTestPi = 3.14159265358979323846;

// Wavenumber of linear theory, omega^2 = g k tanh(k h), by Newton's method in double.
double flux_test_wavenumber(double period, double h) {
  const double w = 2.0 * kFluxTestPi / period;
  double k = w * w / kFluxTestG;  // deep water start
  if (k * h < 1.0) k = w / std::sqrt(kFluxTestG * h);
  for (int it = 0; it < 100; ++it) {
    const double t = std::tanh(k * h);
    const double f = kFluxTestG * k * t - w * w;
    const double df = kFluxTestG * (t + k * h * (1.0 - t * t));
    const double dk = f / df;
    k -= dk;
    if (std::fabs(dk) < 1e-15 * k) break;
  }
  return k;
}

// Ratio n of group to phase speed of linear theory.
double flux_test_n(double k, double h) { return 0.5 + k * h / std::sinh(2.0 * k * h); }

// A wave grid of wni x wnj points 1 m apart (x = i - 1, y = j - 1), deep calm water, no current,
// waves along +x; spans set as the roller storage defines them from the centres.
class WaveFluxStress : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    steer_def = SteerDef{};
    roller_def = RollerDef{};
    hydro_def = HydroDef{};
  }

  static void grid(int wni, int wnj) {
    auto& s = steer_def;
    s.wni = wni;
    s.wnj = wnj;
    s.wnij = wni * wnj;
    STEER_ALLOC_WAVEGRID();
    STEER_ALLOC_FLWAV();
    hydro_def.rhow = 1025.0f;
    for (int i = 1; i <= wni; ++i) s.xwave(i) = static_cast<float>(i - 1);
    for (int j = 1; j <= wnj; ++j) s.ywave(j) = static_cast<float>(j - 1);
    s.dxwave.fill(1.0f);
    s.dywave.fill(1.0f);
    spans(s.xwave, s.dxwave, roller_def.rolldxc, roller_def.rolldxf);
    spans(s.ywave, s.dywave, roller_def.rolldyc, roller_def.rolldyf);
    auto& r = roller_def;
    for (auto* a : {&r.rollmxx, &r.rollmyy, &r.rollmxy}) a->resize(wni, wnj, 0.0f);
    s.wgh.fill(10.0f);
    s.wgper.fill(8.0f);
    s.wgunitx.fill(1.0f);
    s.wgunity.fill(0.0f);
    s.wghgt.fill(0.5f);
    s.wgbrk.fill(1.0f);
  }

  // Central spans x(i+1) - x(i-1), one-sided at the ends, the width of a lone cell; forward
  // spacings with the last repeated.
  static void spans(const Array1<float>& x, const Array1<float>& w, Array1<float>& c,
                    Array1<float>& f) {
    const int n = x.size();
    c.resize(n);
    f.resize(n);
    if (n == 1) {
      c(1) = f(1) = w(1);
      return;
    }
    for (int i = 1; i <= n; ++i) {
      c(i) = x(std::min(i + 1, n)) - x(std::max(i - 1, 1));
      f(i) = i < n ? x(i + 1) - x(i) : x(n) - x(n - 1);
    }
  }

  static void fill_point(Array2<float>& a, const std::function<float(int, int)>& v) {
    for (int i = 1; i <= steer_def.wni; ++i)
      for (int j = 1; j <= steer_def.wnj; ++j) a(i, j) = v(i, j);
  }
};

// Fields that must stay bitwise as they were: uniform waves over uniform depth, a grid too
// narrow for a central difference, and zero wave heights over a slope.
TEST_F(WaveFluxStress, CasesThatAddNothingLeaveTheForcesBitwise) {
  struct Case {
    const char* name;
    int wni, wnj;
    bool slope;
    float height;
  };
  const Case cases[] = {
      {"uniform waves and depth", 6, 5, false, 0.5f},
      {"two columns", 2, 5, true, 0.5f},
      {"two rows", 6, 2, true, 0.5f},
      {"zero heights", 6, 5, true, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    grid(c.wni, c.wnj);
    auto& s = steer_def;
    s.wghgt.fill(c.height);
    s.wgunitx.fill(0.8f);
    s.wgunity.fill(0.6f);
    if (c.slope) fill_point(s.wgh, [](int i, int j) { return 1.0f + 0.3f * i + 0.1f * j; });
    fill_point(s.wgstrx, [](int i, int j) { return 0.01f * i - 0.003f * j; });
    fill_point(s.wgstry, [](int i, int j) { return -0.02f * i + 0.007f * j; });
    const auto fx = s.wgstrx, fy = s.wgstry;
    WAVE_FLUX_STRESS();
    for (int i = 1; i <= c.wni; ++i) {
      for (int j = 1; j <= c.wnj; ++j) {
        EXPECT_EQ(s.wgstrx(i, j), fx(i, j)) << i << "," << j;
        EXPECT_EQ(s.wgstry(i, j), fy(i, j)) << i << "," << j;
      }
    }
  }
}

// Waves along +x over h = 2 + 0.01 x: at interior points wgstrx gains -(M(i+1) - M(i-1)) / 2,
// M = h Ux^2, Ux = 9.81 H^2 / (16 c h), c = L / T of linear theory; wgstry gains nothing and the
// outermost points nothing. A period of 0 (a calm point of the wave model) counts as 1 s.
TEST_F(WaveFluxStress, MassFluxMomentumOverASlopeMatchesLinearTheory) {
  struct Case {
    float period;      // as the wave model gives it
    double effective;  // the period the flux uses
  };
  for (const Case c : {Case{8.0f, 8.0}, Case{0.0f, 1.0}, Case{0.4f, 1.0}}) {
    SCOPED_TRACE(c.period);
    reset();
    const int ni = 12, nj = 4;
    grid(ni, nj);
    auto& s = steer_def;
    s.wgper.fill(c.period);
    const auto depth = [](int i) { return 2.0 + 0.01 * (i - 1); };
    fill_point(s.wgh, [&](int i, int) { return static_cast<float>(depth(i)); });
    // a force of the size of the gain, so its float spacing does not mask the gain
    const float base = 2.0e-6f;
    s.wgstrx.fill(base);
    s.wgstry.fill(-0.125f);
    const auto momentum = [&](int i) {
      const double h = depth(i), hgt = 0.5;
      const double k = flux_test_wavenumber(c.effective, h);
      const double cel = (2.0 * kFluxTestPi / k) / c.effective;
      const double ux = 9.81 * hgt * hgt / (16.0 * cel * h);
      return h * ux * ux;
    };
    WAVE_FLUX_STRESS();
    for (int i = 1; i <= ni; ++i) {
      for (int j = 1; j <= nj; ++j) {
        ASSERT_TRUE(std::isfinite(s.wgstrx(i, j)));
        EXPECT_EQ(s.wgstry(i, j), -0.125f) << i << "," << j;
        const bool interior = i > 1 && i < ni && j > 1 && j < nj;
        if (!interior) {
          EXPECT_EQ(s.wgstrx(i, j), base) << i << "," << j;
          continue;
        }
        const double gain = -(momentum(i + 1) - momentum(i - 1)) / 2.0;
        ASSERT_GT(std::fabs(gain), 0.0);
        EXPECT_NEAR(s.wgstrx(i, j) - double{base}, gain, 1e-3 * std::fabs(gain)) << i << "," << j;
      }
    }
  }
}

// A point shallower than 0.01 m carries no momentum flux, and its neighbour's central
// difference uses that zero: with a dry first column over uniform water, column 2 gains
// -M / 2 of the wet points and the other interior columns nothing.
TEST_F(WaveFluxStress, DryPointCountsAsZeroFluxInItsNeighboursDifference) {
  const int ni = 5, nj = 3;
  grid(ni, nj);
  auto& s = steer_def;
  s.wgh.fill(3.0f);
  for (int j = 1; j <= nj; ++j) s.wgh(1, j) = 0.005f;
  const double k = flux_test_wavenumber(8.0, 3.0);
  const double cel = (2.0 * kFluxTestPi / k) / 8.0;
  const double ux = 9.81 * 0.25 / (16.0 * cel * 3.0);
  const double m = 3.0 * ux * ux;
  WAVE_FLUX_STRESS();
  EXPECT_NEAR(s.wgstrx(2, 2), -m / 2.0, 1e-4 * m);
  EXPECT_EQ(s.wgstrx(3, 2), 0.0f);
  EXPECT_EQ(s.wgstrx(4, 2), 0.0f);
  for (int i = 1; i <= ni; ++i) EXPECT_EQ(s.wgstry(i, 2), 0.0f) << i;
}

// Radiation stresses of linear theory for waves along x at T 8 s over h 5 m (n = 0.8998) with
// H^2 growing linearly in x: the force -dSxx/dx / rhow with Sxx = E (2n - 1/2) is uniform, the
// clamped ends included (a one-sided difference of a linear field is exact); nothing along y.
// Uniform waves give no force; the routine replaces the previous forces.
TEST_F(WaveFluxStress, RadiationStressGradientOfLinearTheory) {
  const int ni = 6, nj = 4;
  const double k = flux_test_wavenumber(8.0, 5.0);
  const double n = flux_test_n(k, 5.0);
  ASSERT_NEAR(n, 0.8998, 1e-4);
  const double slope = 0.04;  // d(H^2)/dx, m^2 per m
  struct Case {
    const char* name;
    double h2_slope;
    float period;
  };
  const Case cases[] = {
      {"H^2 linear in x", slope, 8.0f},
      {"uniform waves", 0.0, 8.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    grid(ni, nj);
    auto& s = steer_def;
    s.wgh.fill(5.0f);
    s.wgper.fill(c.period);
    fill_point(s.wghgt, [&](int i, int) {
      return static_cast<float>(std::sqrt(0.25 + c.h2_slope * (i - 1)));
    });
    s.wgstrx.fill(7.0f);
    s.wgstry.fill(-7.0f);
    WAVE_RADSTRESS_GRADIENT();
    const double force = -kFluxTestEnergy * (2.0 * n - 0.5) * c.h2_slope;
    for (int i = 1; i <= ni; ++i) {
      for (int j = 1; j <= nj; ++j) {
        if (c.h2_slope == 0.0)
          EXPECT_EQ(s.wgstrx(i, j), 0.0f) << i << "," << j;
        else
          EXPECT_NEAR(s.wgstrx(i, j), force, 1e-3 * std::fabs(force)) << i << "," << j;
        EXPECT_EQ(s.wgstry(i, j), 0.0f) << i << "," << j;
      }
    }
  }
}

// The energy flux F = E Cg: uniform waves give no dissipation (replacing what was there); with
// H^2 linear in x over uniform depth, |dF/dx| times the breaking field, so a row without
// breaking gets 0.
TEST_F(WaveFluxStress, FluxDissipationFromTheEnergyFluxDivergence) {
  const int ni = 6, nj = 3;
  const double h = 4.0, period = 6.0;
  const double k = flux_test_wavenumber(period, h);
  const double cg = (2.0 * kFluxTestPi / k) / period * flux_test_n(k, h);
  for (const double h2_slope : {0.0, -0.03}) {
    SCOPED_TRACE(h2_slope);
    reset();
    grid(ni, nj);
    auto& s = steer_def;
    s.wgh.fill(static_cast<float>(h));
    s.wgper.fill(static_cast<float>(period));
    fill_point(s.wghgt,
               [&](int i, int) { return static_cast<float>(std::sqrt(0.5 + h2_slope * (i - 1))); });
    for (int i = 1; i <= ni; ++i) s.wgbrk(i, 3) = 0.0f;
    s.wgdiss.fill(5.0f);
    WAVE_FLUX_DISSIPATION();
    const double diss = std::fabs(cg * kFluxTestEnergy * 1025.0 * h2_slope);
    for (int i = 1; i <= ni; ++i) {
      for (int j = 1; j <= nj; ++j) {
        if (h2_slope == 0.0 || j == 3)
          EXPECT_EQ(s.wgdiss(i, j), 0.0f) << i << "," << j;
        else
          EXPECT_NEAR(s.wgdiss(i, j), diss, 1e-3 * diss) << i << "," << j;
      }
    }
  }
}

// A zero period (a calm point of the wave model) counts as 1 s in the offered routines too:
// their results equal those of a 1 s period and are finite.
TEST_F(WaveFluxStress, OfferedRoutinesTakeAZeroPeriodAsOneSecond) {
  const int ni = 5, nj = 3;
  const auto run = [&](float period, Array2<float>& fx, Array2<float>& fy, Array2<float>& dis) {
    reset();
    grid(ni, nj);
    auto& s = steer_def;
    s.wgper.fill(period);
    fill_point(s.wgh, [](int i, int) { return 0.5f + 0.25f * i; });
    fill_point(s.wghgt, [](int i, int) { return 0.1f * i; });
    WAVE_RADSTRESS_GRADIENT();
    WAVE_FLUX_DISSIPATION();
    fx = s.wgstrx;
    fy = s.wgstry;
    dis = s.wgdiss;
  };
  Array2<float> fx0, fy0, d0, fx1, fy1, d1;
  run(0.0f, fx0, fy0, d0);
  run(1.0f, fx1, fy1, d1);
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      ASSERT_TRUE(std::isfinite(fx0(i, j)) && std::isfinite(d0(i, j)));
      EXPECT_EQ(fx0(i, j), fx1(i, j));
      EXPECT_EQ(fy0(i, j), fy1(i, j));
      EXPECT_EQ(d0(i, j), d1(i, j));
    }
  }
  EXPECT_GT(std::fabs(fx1(2, 2)), 0.0f);
  EXPECT_GT(d1(2, 2), 0.0f);
}

}  // namespace
}  // namespace zor
