#include "util/water_lib.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zor {
namespace {

TEST(WaterDensity, Eos80CheckValues) {
  // UNESCO (1983) check values at p = 0; (0, 35) and (10, 35) from the same equation.
  struct Case {
    float t, s;
    double rho;
  } cases[] = {
      {5, 0, 999.96675},   {5, 35, 1027.67547},  {25, 35, 1023.34306},
      {0, 35, 1028.10633}, {10, 35, 1026.95241}, {0, 0, 999.8426},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(DENSITY_EOS80(c.t, c.s), c.rho, 1e-4) << c.t << " " << c.s;
    EXPECT_NEAR(DENSITY_EOS80_B(c.t, c.s), c.rho, 1e-4) << c.t << " " << c.s;
  }
  EXPECT_NEAR(DENSITY_EOS80(4, 0), 999.975, 1e-3);  // fresh water near its maximum density
  // The second copy differs by 5e-10 T^3, within single-precision rounding (6e-5 here).
  EXPECT_NEAR(DENSITY_EOS80_B(40, 30), DENSITY_EOS80(40, 30), 1e-4);
}

TEST(WaterDensity, Eckart) {
  // 1000 P0 / (lambda + 0.698 P0) with P0 = 6395, lambda = 2040.75 - 136.5 at (10, 35).
  EXPECT_NEAR(DENSITY_ECKART(10, 35), 1026.87704, 1e-3);
  EXPECT_NEAR(DENSITY_ECKART(4, 0), 1000.0, 0.1);
}

TEST(WaterDensity, SalinityFromDensity) {
  // Root of rho_EOS80(15, S) = 1025: 33.73819.
  EXPECT_NEAR(salinity_from_density(15, 1025), 33.738, 2e-3);
  // Round trip through the equation of state.
  for (float s : {0.5f, 10.0f, 20.0f, 35.0f, 40.0f}) {
    for (float t : {2.0f, 15.0f, 28.0f})
      EXPECT_NEAR(salinity_from_density(t, DENSITY_EOS80(t, s)), s, 2e-3) << t << " " << s;
  }
}

TEST(WaterViscosity, AgainstTables) {
  EXPECT_NEAR(VISCOSITY_KINEMATIC(0), 1.793e-6, 1e-12);
  EXPECT_NEAR(VISCOSITY_KINEMATIC(20), 1.004e-6, 1e-9);  // tables: 1.0034e-6
  EXPECT_NEAR(VISCOSITY_KINEMATIC(10), 1.306e-6, 3e-9);  // tables: 1.3059e-6
  // Dynamic viscosity: fresh water 1.002e-3 and seawater (S = 35) 1.08e-3 at 20 C, to 1 %.
  EXPECT_NEAR(VISCOSITY_DYNAMIC_SEAWATER(20, 0), 1.002e-3, 1e-5);
  EXPECT_NEAR(VISCOSITY_DYNAMIC_SEAWATER(20, 35), 1.08e-3, 1.1e-5);
  EXPECT_NEAR(VISCOSITY_DYNAMIC_SEAWATER(0, 0), 0.001802863, 1e-9);
}

TEST(Curvature, StillUniformAndTurningFlows) {
  EXPECT_EQ(CURVATURE_KERNEL(1.0f, 0.5f, 1.25f, 0, 0, 0, 0), 0.0f);     // uniform flow
  EXPECT_EQ(CURVATURE_KERNEL(0, 0, 0, 0.3f, -0.2f, 0.1f, 0.4f), 0.0f);  // still water
  // Solid-body rotation u = -y w, v = x w: curvature 1/R, negative when turning clockwise.
  struct Case {
    float x, y, w;
  } cases[] = {{30, 40, 0.2f}, {-3, 4, 1.5f}, {100, 0, -0.01f}, {0, -7, 0.05f}};
  for (const auto& c : cases) {
    const float u = -c.y * c.w, v = c.x * c.w;
    const float r = std::hypot(c.x, c.y);
    const float k = CURVATURE_KERNEL(u, v, u * u + v * v, 0, -c.w, c.w, 0);
    EXPECT_NEAR(k, std::copysign(1.0f, c.w) / r, 1e-6f / r) << c.x << " " << c.y;
  }
}

}  // namespace
}  // namespace zor
