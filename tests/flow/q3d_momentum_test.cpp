// Quasi-3D dispersion terms in the momentum equations, on the 3 x 4 Cartesian grid of
// 2 m x 1 m cells: cells 5 and 8 are interior (column 2, rows 2 and 3; area 2 m^2).
#include <gtest/gtest.h>

#include "discretisation/advection_weights.h"
#include "flow/step_fixture.h"
#include "physics/q3d_def.h"

namespace zor {
namespace {

class Q3dMomentum : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_step_grid(test::GridKind::cartesian);
    auto& q = q3d_def;
    q = Q3dDef{};
    q.q3dmode = true;
    const int nt = grid_def.ncellstot;
    for (auto* a : {&q.f3dxx, &q.f3dxy, &q.f3dyy, &q.f3du, &q.f3dv}) a->resize(nt, 0.0f);
    // Linear coefficients: Fxx = 0.3 x, Fxy = 0.2 x - 0.5 y, Fyy = 0.7 y, so
    // dFxx/dx + dFxy/dy = 0.3 - 0.5 and dFxy/dx + dFyy/dy = 0.2 + 0.7.
    for (int i = 1; i <= nt; ++i) {
      const float x = grid_def.x(i), y = grid_def.y(i);
      q.f3dxx(i) = 0.3f * x;
      q.f3dxy(i) = 0.2f * x - 0.5f * y;
      q.f3dyy(i) = 0.7f * y;
    }
    run_def.ramp = 0.5f;
  }
  void TearDown() override { q3d_def = Q3dDef{}; }
};

TEST_F(Q3dMomentum, DivergenceOfTheCoefficientsIsARampedSource) {
  auto& f = flow_def;
  auto& q = q3d_def;
  q.q3dtoflow = false;
  q.f3du.fill(9.0f);
  COEFFSOURCESINK_UV(AP_UPWIND);
  const float su0 = f.su(5), sv0 = f.sv(5), su8 = f.su(8);
  EXPECT_EQ(q.f3du(5), 9.0f);  // not coupled: the terms are left alone
  q.q3dtoflow = true;
  for (int pass = 1; pass <= 2; ++pass) {  // a second assembly accumulates nothing
    COEFFSOURCESINK_UV(AP_UPWIND);
    for (int i : {5, 8}) {
      EXPECT_NEAR(q.f3du(i), 0.2f, 1e-5f);
      EXPECT_NEAR(q.f3dv(i), -0.9f, 1e-5f);
    }
    EXPECT_NEAR(f.su(5), su0 - 0.5f * 2.0f * (-0.2f), 1e-5f);
    EXPECT_NEAR(f.sv(5), sv0 - 0.5f * 2.0f * 0.9f, 1e-5f);
    EXPECT_NEAR(f.su(8), su8 + 0.2f, 1e-5f);
  }
}

}  // namespace
}  // namespace zor
