// Derivative stencils and whole-field gradients on Cartesian, telescoping and mesh fixtures:
// linear fields, wet/dry options, the reconstruction correction and the slope limiters.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/console.h"
#include "base/fatal.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"

namespace zor {
namespace {

using test::cart_cell;
using test::field_of;

double lin(double x, double y) { return 3 * x - 2 * y; }

void setup_method(int ideriv, int islopelim = 0) {
  INTP_SETUP();
  DERIV_DEFAULTS();
  der_def.ideriv = ideriv;
  der_def.islopelim = islopelim;
  DERIV_INIT();
}

void expect_stencils_sum_to_zero() {
  const auto& g = grid_def;
  const auto& d = der_lib;
  for (int i = 1; i <= g.ncells; ++i) {
    float sx = 0, mx = 0, sy = 0, my = 0;
    for (int j = 1; j <= d.nderx(i); ++j) {
      sx += d.cderx(i, j);
      mx = std::max(mx, std::fabs(d.cderx(i, j)));
    }
    for (int j = 1; j <= d.ndery(i); ++j) {
      sy += d.cdery(i, j);
      my = std::max(my, std::fabs(d.cdery(i, j)));
    }
    EXPECT_LE(std::fabs(sx), 1e-6f * mx + 1e-12f) << "x stencil of cell " << i;
    EXPECT_LE(std::fabs(sy), 1e-6f * my + 1e-12f) << "y stencil of cell " << i;
  }
}

// Sets up method ideriv on the current grid and checks that the stencils sum to zero and
// that phi = 3x - 2y gets its gradient (3, -2) at the given cells (all active cells when
// none are given).
void expect_linear_gradient(int ideriv, float tol, std::vector<int> cells = {}) {
  setup_method(ideriv);
  expect_stencils_sum_to_zero();
  const auto& g = grid_def;
  const Array1<float> phi = field_of(lin);
  Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
  GRADXY(flow_def.iwet, phi, 0, ideriv, 0, gx, gy);
  if (cells.empty())
    for (int i = 1; i <= g.ncells; ++i) cells.push_back(i);
  for (int i : cells) {
    EXPECT_NEAR(gx(i), 3.0f, tol) << "cell " << i;
    EXPECT_NEAR(gy(i), -2.0f, tol) << "cell " << i;
  }
}

TEST(LinearField, ExactOnCartesianGridsWithGreenGauss) {
  for (const auto& widths : {std::vector<double>{1, 1, 1}, std::vector<double>{1, 2, 3}}) {
    test::make_cartesian(widths, {1, 1.5, 2, 1});
    expect_linear_gradient(1, 2e-5f);
  }
}

TEST(LinearField, PlainGreenGaussOnATelescopingGridIsOffOnlyAtTheSmallJointCells) {
  // Method 1 on every cell. Exact on regular cells and on the coarse cells, whose two small
  // east neighbours lie symmetrically about the centre line. A unit cell beside a 2 x 2 cell
  // interpolates its west face value (weights 1/3 coarse, 2/3 small) at a third of the way
  // from its own centre level to the coarse one, 1/6 off the face centre: for phi = 3x - 2y
  // the face value is off by -/+ 2/6 and dphi/dx = 3 -/+ 1/3 (upper / lower small cell).
  const int coarse = test::make_telescoping();
  setup_method(1);
  expect_stencils_sum_to_zero();
  const auto& g = grid_def;
  const Array1<float> phi = field_of(lin);
  Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
  GRADXY(flow_def.iwet, phi, 0, 1, 0, gx, gy);
  int small_beside_coarse = 0;
  for (int i = 1; i <= g.ncells; ++i) {
    float expect_x = 3.0f;
    if (g.dx(i) == 1.0f && g.x(i) == 6.5f) {  // the column east of the coarse cells
      const float coarse_y = 2.0f * std::floor(g.y(i) / 2.0f) + 1.0f;
      expect_x = g.y(i) > coarse_y ? 3.0f - 1.0f / 3 : 3.0f + 1.0f / 3;
      ++small_beside_coarse;
    }
    EXPECT_NEAR(gx(i), expect_x, 2e-5f) << "cell " << i << " at " << g.x(i) << ", " << g.y(i);
    EXPECT_NEAR(gy(i), -2.0f, 2e-5f) << "cell " << i;
  }
  EXPECT_EQ(small_beside_coarse, 6);
  EXPECT_NEAR(gx(coarse), 3.0f, 2e-5f);
}

TEST(LinearField, MethodTwoIsExactAtEveryCellOfATelescopingGrid) {
  // The correction moves every face value to the face centre: iterated from zero, method 2
  // settles on the exact gradient at every cell, small cells beside the coarse ones included.
  test::make_telescoping();
  setup_method(2);
  ASSERT_EQ(der_def.ideriv, 2);
  const auto& g = grid_def;
  const Array1<float> phi = field_of(lin);
  Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
  for (int call = 1; call <= 10; ++call) GRADXY(flow_def.iwet, phi, 0, 2, 0, gx, gy);
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_NEAR(gx(i), 3.0f, 2e-5f) << "cell " << i << " at " << g.x(i) << ", " << g.y(i);
    EXPECT_NEAR(gy(i), -2.0f, 2e-5f) << "cell " << i;
  }
}

TEST(LinearField, ExactOnAPerturbedTriangleMeshWithLeastSquares) {
  test::make_perturbed_triangles();
  expect_linear_gradient(6, 1e-4f);
}

TEST(LinearField, MeshReconstructionCorrectionIsExactFromExactGradients) {
  // Given the exact gradient as the previous one, the corrected face values are the edge
  // midpoint values, so the Green-Gauss sum is exact at every cell; at the boundary too, since
  // a ghost cell lies on the normal through its face midpoint.
  test::make_perturbed_triangles();
  setup_method(2);
  ASSERT_EQ(der_def.ideriv, 2);
  const auto& g = grid_def;
  const Array1<float> phi = field_of(lin);
  Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
  GRADXY(flow_def.iwet, phi, 0, 1, 0, gx, gy);
  int off = 0;
  for (int i = 1; i <= g.ncells; ++i) off += std::fabs(gx(i) - 3.0f) > 1e-3f;
  EXPECT_GT(off, 0);  // skewed faces: plain Green-Gauss is not exact here

  gx.fill(3.0f);
  gy.fill(-2.0f);
  GRADXY(flow_def.iwet, phi, 0, 2, 0, gx, gy);
  int boundary = 0;
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_NEAR(gx(i), 3.0f, 1e-4f) << "cell " << i;
    EXPECT_NEAR(gy(i), -2.0f, 1e-4f) << "cell " << i;
    boundary += !test::interior(i);
  }
  EXPECT_GT(boundary, 0);
}

TEST(Stencils, UniformCellKeepsItsTwoNeighbours) {
  test::make_cartesian({10, 10, 10}, {10, 10, 10, 10});
  setup_method(1);
  const int i = cart_cell(2, 2);
  const auto& d = der_lib;
  ASSERT_EQ(d.nderx(i), 2);
  EXPECT_EQ(d.iderx(i, 1), grid_def.cell2cell(i, 2));  // east
  EXPECT_FLOAT_EQ(d.cderx(i, 1), 0.05f);
  EXPECT_EQ(d.iderx(i, 2), grid_def.cell2cell(i, 4));  // west
  EXPECT_FLOAT_EQ(d.cderx(i, 2), -0.05f);
}

TEST(Stencils, UnequalColumnsKeepTheCellItselfFirst) {
  // Middle column 2 wide between columns 1 and 4 wide: east weight 2/6, west weight 2/3, so
  // per unit height the coefficients over A = 2 are: cell (2/3 - 1/3)/2 = 1/6, east
  // (1/3)/2 = 1/6, west -(2/3)/2 = -1/3.
  test::make_cartesian({1, 2, 4}, {3, 3, 3});
  setup_method(1);
  const int i = cart_cell(2, 2);
  const auto& d = der_lib;
  ASSERT_EQ(d.nderx(i), 3);
  EXPECT_EQ(d.iderx(i, 1), i);
  EXPECT_NEAR(d.cderx(i, 1), 1.0f / 6, 1e-7f);
  EXPECT_EQ(d.iderx(i, 2), cart_cell(3, 2));
  EXPECT_NEAR(d.cderx(i, 2), 1.0f / 6, 1e-7f);
  EXPECT_EQ(d.iderx(i, 3), cart_cell(1, 2));
  EXPECT_NEAR(d.cderx(i, 3), -1.0f / 3, 1e-7f);
}

TEST(Stencils, CellsTwentyKilometresWideKeepTheirGradients) {
  // 0.5/dx = 2.5e-5 1/m: a size-independent threshold keeps these coefficients.
  test::make_cartesian({20000, 20000, 20000}, {20000, 20000, 20000});
  setup_method(1);
  const auto& g = grid_def;
  const Array1<float> phi = field_of([](double x, double y) { return 1e-4 * x + 2e-4 * y; });
  Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
  GRADXY(flow_def.iwet, phi, 0, 1, 0, gx, gy);
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_NEAR(gx(i), 1e-4f, 1e-9f) << i;
    EXPECT_NEAR(gy(i), 2e-4f, 1e-9f) << i;
  }
}

TEST(Stencils, LeastSquaresOnAUniformGridIsCentralDifference) {
  test::make_cartesian({10, 10, 10}, {10, 10, 10, 10});
  setup_method(6);
  const int i = cart_cell(2, 2);
  const auto& d = der_lib;
  ASSERT_EQ(d.nderx(i), 2);
  EXPECT_NEAR(d.cderx(i, 1), 0.05f, 1e-7f);
  EXPECT_NEAR(d.cderx(i, 2), -0.05f, 1e-7f);
}

// Uniform 4 x 3 grid of 2 m cells; phi = x^2 + y.
class WetDry : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_cartesian({2, 2, 2, 2}, {2, 2, 2});
    setup_method(1);
    phi = field_of([](double x, double y) { return x * x + y; });
    gx.resize(grid_def.ncellstot, 7.0f);
    gy.resize(grid_def.ncellstot, 7.0f);
  }
  Array1<float> phi, gx, gy;
};

TEST_F(WetDry, OptionOneDryCellsAndDryNeighbours) {
  const auto& g = grid_def;
  const int i = cart_cell(2, 2), e = cart_cell(3, 2), w = cart_cell(1, 2);
  flow_def.iwet(e) = 0;
  flow_def.iwet(cart_cell(4, 3)) = 0;
  GRADXY(flow_def.iwet, phi, 1, 1, 0, gx, gy);
  // East neighbour dry: (phi_i - phi_W) / (2 dx), half the one-sided difference.
  EXPECT_FLOAT_EQ(gx(i), (phi(i) - phi(w)) / 4);
  EXPECT_FLOAT_EQ(gx(e), 0.0f);
  EXPECT_FLOAT_EQ(gy(e), 0.0f);
  // A wet cell whose neighbours are all dry gets zero.
  for (int k = 1; k <= 4; ++k) flow_def.iwet(g.cell2cell(cart_cell(1, 1), k)) = 0;
  GRADXY(flow_def.iwet, phi, 1, 1, 0, gx, gy);
  EXPECT_EQ(gx(cart_cell(1, 1)), 0.0f);
  EXPECT_EQ(gy(cart_cell(1, 1)), 0.0f);
  for (int n = g.ncells + 1; n <= g.ncellstot; ++n) EXPECT_EQ(gx(n), 7.0f);  // ghosts untouched
}

TEST_F(WetDry, OptionTwoAndOtherOptions) {
  const auto& g = grid_def;
  const int i = cart_cell(4, 2), w = cart_cell(3, 2), ghost_e = g.cell2cell(i, 2);
  flow_def.iwet(w) = 0;        // dry active neighbour: its own value
  flow_def.iwet(ghost_e) = 0;  // dry ghost: the cell's value
  GRADXY(flow_def.iwet, phi, 2, 1, 0, gx, gy);
  EXPECT_FLOAT_EQ(gx(i), (phi(i) - phi(w)) / 4);
  Array1<float> before = gx;
  GRADXY(flow_def.iwet, phi, 5, 1, 0, gx, gy);  // unknown option: nothing computed
  for (int n = 1; n <= g.ncellstot; ++n) EXPECT_EQ(gx(n), before(n));
}

// Limiters on a uniform 6 x 1 strip of unit cells.
class StripLimiter : public ::testing::Test {
 protected:
  void make(std::vector<float> values, int islopelim) {
    test::make_cartesian({1, 1, 1, 1, 1, 1}, {1});
    setup_method(1, islopelim);
    const auto& g = grid_def;
    phi.resize(g.ncellstot, 0.0f);
    for (int i = 1; i <= 6; ++i) phi(i) = values[i - 1];
    for (int n = 7; n <= g.ncellstot; ++n) {  // ghosts copy their cell
      for (int k = 1; k <= 4; ++k)
        if (g.cell2cell(n, k) > 0) phi(n) = phi(g.cell2cell(n, k));
    }
    gx.resize(g.ncellstot, 0.0f);
    gy.resize(g.ncellstot, 0.0f);
    GRADXY(flow_def.iwet, phi, 0, 1, islopelim, gx, gy);
  }
  Array1<float> phi, gx, gy;
};

TEST_F(StripLimiter, HandWorkedFactorsAtCellTwo) {
  // phi = 0, 1, 1.2, ...: central slope 0.6 at cell 2, backward 1, forward 0.2.
  struct Case {
    int code;
    float expected;
    const char* why;
  };
  const Case cases[] = {
      {0, 0.6f, "unlimited"},
      {1, 0.2f, "minmod: the smaller one-sided slope"},
      {2, 0.6f * 4 * 0.2f / 1.44f, "van Leer 4r/(1+r)^2, r = 0.2"},
      {3, 0.6f * 0.4f / 1.04f, "van Albada 2r/(r^2+1)"},
      {4, 0.4f, "MUSCL: twice the smaller slope"},
      {5, 0.4f, "BJ: east increment 0.3 against the room 0.2"},
      {7, 0.4f, "LCD: east increment 0.3 against the difference 0.2"},
      {9, 0.6f, "code above 8: no limiter"},
      {-1, 0.6f, "negative code: no limiter"},
  };
  for (const auto& c : cases) {
    make({0, 1, 1.2f, 3, 4, 5}, c.code);
    EXPECT_NEAR(gx(2), c.expected, 1e-6f) << "code " << c.code << ": " << c.why;
  }
}

TEST_F(StripLimiter, LinearFieldKeepsItsSlopeAndExtremaLoseIt) {
  for (int code = 1; code <= 4; ++code) {
    make({0, 1, 2, 3, 4, 5}, code);
    for (int i = 2; i <= 5; ++i) EXPECT_FLOAT_EQ(gx(i), 1.0f) << "code " << code;
    make({0, 1, 3, 1, 0, 0}, code);  // local maximum at cell 3
    EXPECT_EQ(gx(3), 0.0f) << "code " << code;
  }
}

TEST_F(StripLimiter, FlatFieldAndStepGiveFiniteBoundedFactors) {
  for (int code = 1; code <= 8; ++code) {
    make({2, 2, 2, 2, 2, 2}, code);
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(gx(i), 0.0f) << "code " << code;
      EXPECT_EQ(gy(i), 0.0f) << "code " << code;
    }
    const std::vector<float> step = {0, 0, 0, 1, 1, 1};
    make(step, 0);
    const Array1<float> raw = gx;
    make(step, code);
    for (int i = 1; i <= 6; ++i) {
      ASSERT_TRUE(std::isfinite(gx(i))) << "code " << code << " cell " << i;
      EXPECT_GE(gx(i) * raw(i), 0.0f);
      EXPECT_LE(std::fabs(gx(i)), std::fabs(raw(i)) + 1e-7f) << "code " << code;
    }
    EXPECT_EQ(gx(3), code <= 4 ? 0.0f : gx(3));  // r = +inf (flat behind): ratio limiters give 0
  }
}

TEST_F(StripLimiter, OwnedFaceLimitingOfRegularCellsIsOneSided) {
  // Cell 2 owns only its east face: BJ sees the east neighbour only (factor 2/3). In the
  // mirrored field the same cell (now cell 5) owns its east face towards the far side and is
  // not limited: the limited slope is 0.4 against 0.6, half as large again when mirrored.
  make({0, 1, 1.2f, 3, 4, 5}, 5);
  EXPECT_NEAR(gx(2), 0.4f, 1e-6f);
  make({5, 4, 3, 1.2f, 1, 0}, 5);
  EXPECT_NEAR(gx(5), -0.6f, 1e-6f);
}

TEST(Limiters, JointAndPolygonCells) {
  // Coarse cell with two east neighbours of different values: the ratio limiter takes the
  // one deviating most from the cell value.
  const int coarse = test::make_telescoping();
  setup_method(1, 1);
  const auto& g = grid_def;
  Array1<float> phi = field_of([](double x, double) { return x; });
  int ke1 = 0, ke2 = 0;
  for (int k = 1; k <= g.ncface(coarse); ++k)
    if (g.idirface(coarse, k) == kEast) (ke1 ? ke2 : ke1) = k;
  phi(g.cell2cell(coarse, ke1)) = 6.0f;  // phi(C) = 5, west neighbour 3
  phi(g.cell2cell(coarse, ke2)) = 8.0f;
  Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
  gx(coarse) = 1.0f;
  LIMITSLOPE(SLOPEFN_MINMOD, phi, gx, gy);
  // q = (8 - 5)/(5 - 3) * dxratio, dxratio = (5 - 3)/(6.5 - 5) = 4/3: q = 2, minmod 2/(1+2).
  EXPECT_NEAR(gx(coarse), 2.0f / 3, 1e-6f);

  // Polygon cells: not limited by the ratio limiter, limited by BJ at a local maximum.
  test::make_perturbed_triangles();
  setup_method(6);
  const auto& m = grid_def;
  phi = field_of([](double x, double y) { return -(x - 1.5) * (x - 1.5) - (y - 1.5) * (y - 1.5); });
  Array1<float> ux(m.ncellstot, 1.0f), uy(m.ncellstot, 1.0f);
  LIMITSLOPE(SLOPEFN_MINMOD, phi, ux, uy);
  for (int i = 1; i <= m.ncells; ++i) EXPECT_EQ(ux(i), 1.0f);
  int peak = 1;
  for (int i = 1; i <= m.ncells; ++i)
    if (phi(i) > phi(peak)) peak = i;
  BJLIM(SLOPEFN_CLIP, phi, ux, uy);
  EXPECT_EQ(ux(peak), 0.0f);  // every increment leads above the cell's own maximum
  EXPECT_EQ(uy(peak), 0.0f);
}

TEST(Limiters, JointCellsOfTheScalarLcdTestTheFixedThreshold) {
  // phi = x with gradient (1, 0) at the coarse cell C (phi 5): east increments d = 1 against
  // the differences D = 1.5 to the two small cells, west increment -1 against D = -2.
  // The scalar form tests d > 1e-6 and takes SMOOTH(1.5/1) = 5.251/5.751 from the east faces
  // (SMOOTH(2) = 1 from the west face); the two-field form tests d > Dp, d < Dm, which no
  // face meets, and keeps the gradient.
  const int c = test::make_telescoping();
  setup_method(1);
  const auto& g = grid_def;
  const Array1<float> phi = field_of([](double x, double) { return x; });
  Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
  gx(c) = 1.0f;
  Array1<float> ux = gx, uy = gy, vx = gx, vy = gy;
  LCDLIM(SLOPEFN_SMOOTH, phi, gx, gy);
  EXPECT_NEAR(gx(c), 5.251f / 5.751f, 1e-6f);
  LCDLIMVEC(SLOPEFN_SMOOTH, phi, phi, ux, uy, vx, vy);
  EXPECT_EQ(ux(c), 1.0f);
  EXPECT_EQ(vx(c), 1.0f);
}

TEST(VectorGradients, MethodTwoCorrectsEachComponentWithItsOwnPreviousGradient) {
  test::make_telescoping();
  setup_method(2);
  const auto& g = grid_def;
  const Array1<float> a = field_of([](double x, double y) { return x * x - y; });
  const Array1<float> b = field_of([](double x, double y) { return std::cos(x) * y; });
  // Different previous gradients for the two components.
  const Array1<float> pax = field_of([](double x, double) { return 2 * x; });
  const Array1<float> pay = field_of([](double x, double y) { return x * y; });
  const Array1<float> pbx = field_of([](double x, double y) { return -std::sin(x) * y; });
  const Array1<float> pby = field_of([](double x, double y) { return y - x; });
  Array1<float> dux = pax, duy = pay, dvx = pbx, dvy = pby;
  GRADXYVEC(flow_def.iwet, a, b, 1, 2, 0, dux, duy, dvx, dvy);
  Array1<float> ax = pax, ay = pay, bx = pbx, by = pby;
  GRADXY(flow_def.iwet, a, 1, 2, 0, ax, ay);
  GRADXY(flow_def.iwet, b, 1, 2, 0, bx, by);
  int corrected = 0;
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_FLOAT_EQ(dux(i), ax(i)) << i;
    EXPECT_FLOAT_EQ(duy(i), ay(i)) << i;
    EXPECT_FLOAT_EQ(dvx(i), bx(i)) << i;
    EXPECT_FLOAT_EQ(dvy(i), by(i)) << i;
  }
  // The correction is there: zero previous gradients give other values at joint cells.
  Array1<float> zx(g.ncellstot, 0.0f), zy = zx;
  GRADXY(flow_def.iwet, b, 1, 2, 0, zx, zy);
  for (int m = 1; m <= g.ncellsjnt; ++m) corrected += zx(g.idjnt(m)) != bx(g.idjnt(m));
  EXPECT_GT(corrected, 0);
}

TEST(VectorGradients, ComponentsAreIndependent) {
  test::make_cartesian({1, 1, 1, 1, 1}, {1, 1, 1});
  setup_method(1);
  const auto& g = grid_def;
  const Array1<float> a = field_of([](double x, double y) { return std::sin(x) + y * y; });
  const Array1<float> b = field_of([](double x, double y) { return 2 * x - y; });
  for (int code = 0; code <= 8; ++code) {
    Array1<float> dux(g.ncellstot, 0.0f), duy = dux, dvx = dux, dvy = dux;
    GRADXYVEC(flow_def.iwet, a, b, 1, 1, code, dux, duy, dvx, dvy);
    Array1<float> ax(g.ncellstot, 0.0f), ay = ax, bx = ax, by = ax;
    GRADXY(flow_def.iwet, a, 1, 1, code >= 7 ? 0 : code, ax, ay);
    GRADXY(flow_def.iwet, b, 1, 1, code >= 7 ? 0 : code, bx, by);
    for (int i = 1; i <= g.ncells; ++i) {
      // Each component as the scalar operator gives it (codes 7 and 8 unlimited).
      EXPECT_FLOAT_EQ(dux(i), ax(i)) << "code " << code;
      EXPECT_FLOAT_EQ(duy(i), ay(i)) << "code " << code;
      EXPECT_FLOAT_EQ(dvx(i), bx(i)) << "code " << code;
      EXPECT_FLOAT_EQ(dvy(i), by(i)) << "code " << code;
    }
    // Swapping the components swaps the results.
    Array1<float> sux(g.ncellstot, 0.0f), suy = sux, svx = sux, svy = sux;
    GRADXYVEC(flow_def.iwet, b, a, 1, 1, code, sux, suy, svx, svy);
    for (int i = 1; i <= g.ncells; ++i) {
      EXPECT_EQ(sux(i), dvx(i));
      EXPECT_EQ(svy(i), duy(i));
    }
  }
}

TEST(Recon, OnlyJointCellsChangeAndNothingIsLimited) {
  test::make_telescoping();
  setup_method(2, 1);
  const auto& g = grid_def;
  const Array1<float> phi = field_of([](double x, double y) { return x * x - y; });
  Array1<float> gx(g.ncellstot, 9.0f), gy(g.ncellstot, 9.0f);
  GRADXYRECON(flow_def.iwet, phi, 1, gx, gy);
  Array1<float> fx(g.ncellstot, 9.0f), fy(g.ncellstot, 9.0f);
  GRADXY(flow_def.iwet, phi, 1, 2, 0, fx,
         fy);  // same method, unlimited, from the same previous values
  for (int m = 1; m <= g.ncellsreg; ++m) EXPECT_EQ(gx(g.idreg(m)), 9.0f);
  for (int m = 1; m <= g.ncellsjnt; ++m) {
    const int i = g.idjnt(m);
    EXPECT_FLOAT_EQ(gx(i), fx(i)) << i;
    EXPECT_FLOAT_EQ(gy(i), fy(i)) << i;
  }
}

TEST(CellDerivatives, NormalDerivativeOfALinearFieldOnAMesh) {
  // The two values reconstructed with the exact gradient lie |r_i| and |r_n| from the edge
  // midpoint along the normal, so the difference over dn = |r_i| + |r_n| is grad phi . n.
  test::make_perturbed_triangles();
  setup_method(6);
  const auto& g = grid_def;
  const Array1<float> phi = field_of(lin);
  const Array1<float> gx(g.ncellstot, 3.0f), gy(g.ncellstot, -2.0f);
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      if (g.cell2cell(i, k) > g.ncells) continue;
      EXPECT_NEAR(DERN_AT_FACE(i, k, phi, gx, gy), 3 * g.fnx(i, k) - 2 * g.fny(i, k), 2e-4f)
          << "cell " << i << " face " << k;
    }
}

TEST(Stencils, DegenerateCellsStopTheBuilder) {
  struct Case {
    const char* what;
    int method;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"zero area", 1, [] { grid_def.areap(5) = 0.0f; }},
      {"faces that do not close", 1, [] { grid_def.dsx(5, 2) *= 1.5f; }},
      {"two centres in one place", 6,
       [] {
         grid_def.x(6) = grid_def.x(5);
         grid_def.y(6) = grid_def.y(5);
       }},
  };
  for (const auto& c : cases) {
    test::make_cartesian({1, 1, 1}, {1, 1, 1});
    INTP_SETUP();
    c.spoil();
    DERIV_DEFAULTS();
    der_def.ideriv = c.method;
    ConsoleCapture cap("\n");
    EXPECT_THROW(DERIV_INIT(), FatalStop) << c.what;
    ASSERT_FALSE(cap.lines().empty()) << c.what;
    EXPECT_EQ(cap.lines().front(), "ERROR: Problem calculating gradient coefficients") << c.what;
  }
}

TEST(CellDerivatives, WetRulesAndFaceNormal) {
  test::make_cartesian({2, 2, 2, 2}, {2, 2, 2});
  setup_method(1);
  const auto& g = grid_def;
  const Array1<float> phi = field_of([](double x, double y) { return x * x + 3 * y; });
  const int i = cart_cell(2, 2), e = cart_cell(3, 2), w = cart_cell(1, 2);
  float out = -1;
  DERX_AT_CELL(flow_def.iwet, i, phi, out);
  EXPECT_FLOAT_EQ(out, (phi(e) - phi(w)) / 4);
  flow_def.iwet(e) = 0;
  DERX_AT_CELL(flow_def.iwet, i, phi, out);
  EXPECT_FLOAT_EQ(out, (phi(i) - phi(w)) / 4);
  DERY_AT_CELL(flow_def.iwet, e, phi, out);
  EXPECT_EQ(out, 0.0f);

  // Boundary cell 1 with a wet ghost to the west: the centre value stands in for the ghost in
  // DERX_AT_CELL, the ghost's own value in GRAD_AT_CELL and CURVXY.
  const int c1 = cart_cell(1, 2), gw = g.cell2cell(c1, 4);
  float gxx = 0, gyy = 0;
  DERX_AT_CELL(flow_def.iwet, c1, phi, out);
  GRAD_AT_CELL(flow_def.iwet, c1, phi, gxx, gyy);
  EXPECT_FLOAT_EQ(out, (phi(cart_cell(2, 2)) - phi(c1)) / 4);
  EXPECT_FLOAT_EQ(gxx, (phi(cart_cell(2, 2)) - phi(gw)) / 4);
  float ox = 0, oy = 0;
  DERXY_AT_CELL(flow_def.iwet, c1, phi, phi, ox, oy);
  EXPECT_FLOAT_EQ(ox, out);

  // Across a boundary face the normal derivative is the plain difference over dn.
  EXPECT_FLOAT_EQ(DERN_AT_FACE(c1, 4, phi, phi, phi), (phi(gw) - phi(c1)) / 2);

  Array1<float> ox1(g.ncellstot, 5.0f), oy1(g.ncellstot, 5.0f);
  CURVXY(flow_def.iwet, phi, phi, 3, ox1, oy1);
  for (int n = 1; n <= g.ncellstot; ++n) EXPECT_EQ(ox1(n), 5.0f);
  CURVXY(flow_def.iwet, phi, phi, 1, ox1, oy1);
  EXPECT_EQ(ox1(e), 0.0f);
  CURVXY(flow_def.iwet, phi, phi, 0, ox1, oy1);
  EXPECT_FLOAT_EQ(ox1(c1), (phi(cart_cell(2, 2)) - phi(gw)) / 4);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

TEST(Recon, LaggedJointCorrectionAimsAtTheFaceCentres) {
  // Coarse cell C (centre (5, 3), 2 x 2) with unit cells NE (6.5, 3.5) and SE (6.5, 2.5) on
  // its east side; the faces C-NE and C-SE have their centres level with NE and SE.
  // NE's west face: weight f = 1/3 on C, dsx = -1, A = 1; C's offset to the face centre is
  // +0.5 and NE's own 0, so dphi/dx(NE) takes f dsx 0.5 / A = -1/6 of dphi/dy(C); SE likewise
  // +1/6. C's own offsets (+0.5, -0.5) cancel over its two east faces and NE, SE have none,
  // so C takes no correction.
  const int c = test::make_telescoping();
  setup_method(2);
  const auto& g = grid_def;
  int ne = 0, se = 0;
  for (int k = 1; k <= g.ncface(c); ++k) {
    if (g.idirface(c, k) != kEast) continue;
    const int n = g.cell2cell(c, k);
    (g.y(n) > g.y(c) ? ne : se) = n;
  }
  ASSERT_GT(ne, 0);
  ASSERT_GT(se, 0);
  const Array1<float> phi(g.ncellstot, 0.0f);  // zero field: only the correction remains
  struct Out {
    float c, ne, se;
  };
  const auto run = [&](float dy_c, float dy_ne, float dy_se) {
    Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
    gy(c) = dy_c;
    gy(ne) = dy_ne;
    gy(se) = dy_se;
    GRADXY(flow_def.iwet, phi, 1, 2, 0, gx, gy);
    return Out{gx(c), gx(ne), gx(se)};
  };
  Out o = run(1, 0, 0);
  EXPECT_NEAR(o.ne, -1.0f / 6, 1e-6f);
  EXPECT_NEAR(o.se, 1.0f / 6, 1e-6f);
  EXPECT_NEAR(o.c, 0.0f, 1e-7f);
  o = run(0, 1, 5);  // the small cells' own y-slopes do not enter
  EXPECT_NEAR(o.c, 0.0f, 1e-7f);
  EXPECT_NEAR(o.ne, 0.0f, 1e-7f);
  flow_def.iwet(c) = 0;  // a dry entry adds nothing; a dry cell gets no derivative
  o = run(1, 0, 0);
  EXPECT_EQ(o.ne, 0.0f);
  EXPECT_EQ(o.c, 0.0f);
  flow_def.iwet(c) = 1;
  flow_def.iwet(ne) = 0;
  o = run(1, 0, 0);
  EXPECT_EQ(o.ne, 0.0f);
  EXPECT_NEAR(o.se, 1.0f / 6, 1e-6f);
}

}  // namespace
}  // namespace zor
