// Face weights, face values under every option, the skewness correction and node weights,
// on small synthetic grids, against values worked out by hand.

#include "grid/intp_face_lib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"

namespace zor {
namespace {

using test::cart_cell;
using test::field_of;

TEST(FaceWeights, UniformCartesianIsOneHalfAndOptionZeroIsTheMean) {
  test::make_cartesian({10, 10, 10}, {5, 5, 5, 5});
  INTP_SETUP();
  const auto& g = grid_def;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(intp_lib.fintp(i, k), 0.5f) << i << "," << k;

  const Array1<float> phi = field_of([](double x, double y) { return x * x + 3 * y; });
  Array2<float> phik(g.ncellstot, g.nmaxfaces, -1.0f);
  INTP_CELL2FACE(flow_def.iwet, phi, 0, phik);
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= 4; ++k) {
      const int n = g.cell2cell(i, k);
      EXPECT_FLOAT_EQ(phik(i, k), 0.5f * (phi(i) + phi(n))) << "cell " << i << " face " << k;
      EXPECT_EQ(phik(n, g.llec2llec(i, k)), phik(i, k)) << "ghost/neighbour side " << n;
    }
}

TEST(FaceWeights, TelescopingFaceWeighsTheNeighbourByDistance) {
  const int coarse = test::make_telescoping();
  INTP_SETUP();
  const auto& g = grid_def;
  const auto& f = intp_lib.fintp;
  int checked = 0;
  for (int k = 1; k <= g.ncface(coarse); ++k) {
    const int n = g.cell2cell(coarse, k);
    if (n > g.ncells) {
      EXPECT_FLOAT_EQ(f(coarse, k), 0.5f);  // ghost of the same size
      continue;
    }
    if (g.idirface(coarse, k) != kEast) {
      EXPECT_FLOAT_EQ(f(coarse, k), 0.5f) << "face " << k;  // coarse neighbour
      continue;
    }
    // Coarse cell of width 2 against a unit cell: the face is 1 from the coarse centre and
    // 0.5 from the small one, so the small cell's value weighs 1/1.5 = 2/3 from the large side.
    EXPECT_FLOAT_EQ(f(coarse, k), 2.0f / 3) << "face " << k;
    EXPECT_FLOAT_EQ(f(n, g.llec2llec(coarse, k)), 1.0f / 3) << "small side of face " << k;
    ++checked;
  }
  EXPECT_EQ(checked, 2);  // two small neighbours on the east side
}

TEST(FaceWeights, MeshSidesOfAFaceSumToOne) {
  test::make_perturbed_triangles();
  INTP_SETUP();
  const auto& g = grid_def;
  const auto& f = intp_lib.fintp;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k), kk = g.llec2llec(i, k);
      EXPECT_NEAR(f(i, k) + f(n, kk), 1.0f, 1e-6f) << "cell " << i << " face " << k;
      const float a = std::hypot(g.rnx(i, k), g.rny(i, k));
      const float b = std::hypot(g.rnx(n, kk), g.rny(n, kk));
      EXPECT_NEAR(f(i, k), a / (a + b), 1e-6f);
      if (n > g.ncells) {
        EXPECT_NEAR(f(i, k), 0.5f, 1e-6f);  // mirrored ghost
      }
    }
}

// A 4 x 1 strip, cells 1..4 west to east, phi = 10, 20, 30, 40; cell 3 dry; ghosts hold
// 100 + their number. Faces: 2|3 (wet|dry), 3|4 (dry|wet), 4|east ghost, 3|north ghost.
class StripOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_cartesian({1, 1, 1, 1}, {1});
    INTP_SETUP();
    const auto& g = grid_def;
    phi.resize(g.ncellstot, 0.0f);
    for (int i = 1; i <= 4; ++i) phi(i) = 10.0f * i;
    for (int i = 5; i <= g.ncellstot; ++i) phi(i) = 100.0f + i;
    flow_def.iwet(3) = 0;
    gx.resize(g.ncellstot, 0.0f);
    gy.resize(g.ncellstot, 0.0f);
  }
  Array1<float> phi, gx, gy;
};

TEST_F(StripOptions, OptionTable) {
  const auto& g = grid_def;
  const int east4 = g.cell2cell(4, 2), north3 = g.cell2cell(3, 1);
  flow_def.iwet(east4) = 0;  // dry ghost east of cell 4
  flow_def.iwet(north3) = 0;
  const float pe = phi(east4), pn3 = phi(north3);
  struct Case {
    int iopt, i, k;
    float expected;
    const char* what;
  };
  const Case cases[] = {
      {0, 2, 2, 25, "linear across wet|dry"},
      {0, 4, 2, 0.5f * (40 + pe), "linear to a dry ghost"},
      {1, 2, 2, 20, "wet side next to a dry cell"},
      {1, 3, 2, 40, "wet neighbour of a dry owner"},
      {1, 1, 2, 15, "two wet cells"},
      {1, 3, 1, 0.5f * (30 + pn3), "two dry cells: mean"},
      {1, 4, 2, 40, "wet cell to a dry ghost"},
      {2, 2, 2, 25, "dry active neighbour stays linear"},
      {2, 4, 2, 40, "dry ghost: own value"},
      {2, 3, 1, 30, "dry owner, dry ghost: own value"},
      {2, 3, 2, 35, "dry owner, wet active neighbour"},
      {3, 2, 2, 0, "dry side gives 0"},
      {3, 3, 2, 0, "dry owner gives 0"},
      {3, 1, 2, 15, "two wet cells"},
  };
  for (const auto& c : cases) {
    Array2<float> phik(g.ncellstot, g.nmaxfaces, -7.0f);
    INTP_CELL2FACE(flow_def.iwet, phi, c.iopt, phik);
    const int n = g.cell2cell(c.i, c.k), kk = g.llec2llec(c.i, c.k);
    EXPECT_FLOAT_EQ(phik(c.i, c.k), c.expected) << "iopt " << c.iopt << ": " << c.what;
    EXPECT_FLOAT_EQ(phik(n, kk), c.expected) << "other side, iopt " << c.iopt << ": " << c.what;
  }
}

TEST_F(StripOptions, ExtrapolationOptionClipsOnlyBetweenWetCells) {
  const auto& g = grid_def;
  gx(1) = 30;  // extrapolated east face of cell 1: 10 + 30 * 0.5 = 25, beyond phi(2) = 20
  gx(2) = 4;   // cell 2 towards the dry cell 3: 20 + 4 * 0.5 = 22, not clipped
  flow_def.iwet(g.cell2cell(3, 1)) = 0;
  Array2<float> phik(g.ncellstot, g.nmaxfaces, -7.0f);
  INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, phi, -1, phik, gx, gy);
  // Face 1|2: (1 - f) E1 + f E2 = 0.5 * 25 + 0.5 * (20 - 4 * 0.5) = 21.5, clipped to 20.
  EXPECT_FLOAT_EQ(phik(1, 2), 20.0f);
  EXPECT_FLOAT_EQ(phik(2, 2), 22.0f);
  EXPECT_FLOAT_EQ(phik(3, 1), 0.5f * (30 + phi(g.cell2cell(3, 1))));  // both dry: mean
  // Face 3|4 owned by the dry cell 3: the wet side's extrapolation E(4, west) = 40 - gx(4)/2,
  // not clipped to [30, 40].
  gx(4) = -30;
  INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, phi, -1, phik, gx, gy);
  EXPECT_FLOAT_EQ(phik(3, 2), 55.0f);
  EXPECT_FLOAT_EQ(phik(4, 4), 55.0f);
}

TEST_F(StripOptions, UnknownOptionKeepsFaceValues) {
  const auto& g = grid_def;
  Array2<float> phik(g.ncellstot, g.nmaxfaces, -7.0f);
  INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, phi, 4, phik, gx, gy);
  for (int i = 1; i <= g.ncellstot; ++i)
    for (int k = 1; k <= g.nmaxfaces; ++k) EXPECT_EQ(phik(i, k), -7.0f);
}

// The face of the telescoping fixture's coarse cell (centre (5, 3)) towards its north-east
// neighbour, the unit cell centred at (6.5, 3.5).
int north_east_face(int coarse) {
  const auto& g = grid_def;
  for (int k = 1; k <= g.ncface(coarse); ++k)
    if (g.idirface(coarse, k) == kEast && g.y(g.cell2cell(coarse, k)) > 3.0f) return k;
  return 0;
}

TEST(SkewCorrection, JointFaceOfATelescopingGrid) {
  const int coarse = test::make_telescoping();
  INTP_SETUP();
  const auto& g = grid_def;
  // phi = 3x - 2y with its exact gradient.
  const Array1<float> phi = field_of([](double x, double y) { return 3 * x - 2 * y; });
  Array1<float> gx(g.ncellstot, 3.0f), gy(g.ncellstot, -2.0f);
  Array2<float> plain(g.ncellstot, g.nmaxfaces, 0.0f), corr(g.ncellstot, g.nmaxfaces, 0.0f);
  flow_def.skewcor = false;
  INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, phi, 0, plain, gx, gy);
  flow_def.skewcor = true;
  INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, phi, 0, corr, gx, gy);

  // East face of the coarse cell (centre (5, 3), phi 9) to the unit cell at (6.5, 3.5),
  // phi 12.5: f = 2/3, L = 9/3 + 25/3 = 34/3, the value at (6, 10/3) on the line between the
  // centres. The face centre (6, 3.5) lies across from the small cell's centre; the coarse cell
  // is carried there by rpy = +0.5: v' = L + (1/3)(-2)(0.5) = 33/3 = 3 * 6 - 2 * 3.5. (Carried
  // by the small side's rpy = -0.5 as well, to the point across from the coarse centre, the
  // face stood at 35/3.)
  const int k_ne = north_east_face(coarse);
  ASSERT_GT(k_ne, 0);
  EXPECT_NEAR(plain(coarse, k_ne), 34.0f / 3, 1e-5f);
  EXPECT_NEAR(corr(coarse, k_ne), 11.0f, 1e-5f);
  // Every joint face of the linear field takes its value at the face centre: the centre of
  // the smaller cell's side (of either side where both are alike) moved to the face line.
  for (int m = 1; m <= g.ncellsjnt; ++m) {
    const int i = g.idjnt(m);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      if (n > g.ncells) continue;
      const bool ew = g.idirface(i, k) == kEast || g.idirface(i, k) == kWest;
      const int small = (ew ? g.dy(n) < g.dy(i) : g.dx(n) < g.dx(i)) ? n : i;
      const double xc = ew ? g.x(i) + g.rnx(i, k) : g.x(small);
      const double yc = ew ? g.y(small) : g.y(i) + g.rny(i, k);
      EXPECT_NEAR(corr(i, k), 3 * xc - 2 * yc, 1e-5) << "cell " << i << " face " << k << " to " << n
                                                     << ", centre (" << xc << ", " << yc << ")";
    }
  }

  // Every corrected face of a joint cell stays within its two cell values; faces between
  // regular cells are not touched.
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      const float lo = std::min(phi(i), phi(n)), hi = std::max(phi(i), phi(n));
      if (corr(i, k) != plain(i, k)) {
        EXPECT_GE(corr(i, k), lo - 1e-5f);
        EXPECT_LE(corr(i, k), hi + 1e-5f);
      }
    }
  for (int m = 1; m <= g.ncellsreg; ++m) {
    const int i = g.idreg(m);
    bool next_to_joint = false;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      for (int j = 1; j <= g.ncellsjnt; ++j) next_to_joint |= g.idjnt(j) == n;
    }
    if (next_to_joint) continue;
    for (int k = 1; k <= g.ncface(i); ++k) EXPECT_EQ(corr(i, k), plain(i, k));
  }
}

TEST(SkewCorrection, UnknownOptionKeepsValuesButStillCorrectsJointFaces) {
  const int coarse = test::make_telescoping();
  INTP_SETUP();
  const auto& g = grid_def;
  const Array1<float> phi = field_of([](double x, double y) { return 3 * x - 2 * y; });
  Array1<float> gx(g.ncellstot, 3.0f), gy(g.ncellstot, -2.0f);
  Array2<float> phik(g.ncellstot, g.nmaxfaces, 10.0f);
  INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, phi, 7, phik, gx, gy);
  // North-east face of the coarse cell (phi 9 | 12.5, f = 2/3, the coarse side's rpy +0.5):
  // the kept value 10 is shifted by (1/3)(-2)(0.5) = -1/3.
  const int k_ne = north_east_face(coarse);
  ASSERT_GT(k_ne, 0);
  EXPECT_NEAR(phik(coarse, k_ne), 10.0f - 1.0f / 3, 1e-5f);
  // Only faces of joint cells change; the others keep the value they had.
  std::vector<bool> joint(g.ncellstot + 1, false);
  for (int m = 1; m <= g.ncellsjnt; ++m) joint[g.idjnt(m)] = true;
  int kept = 0;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      if (phik(i, k) == 10.0f) {
        ++kept;
        continue;
      }
      EXPECT_TRUE(joint[i] || joint[g.cell2cell(i, k)]) << "cell " << i << " face " << k;
    }
  EXPECT_GT(kept, 0);
}

TEST(SkewCorrection, MeshFaceNextToADryCellExtrapolatesFromTheWetSide) {
  // Option 0 gives L = (1 - f) phi_i + f phi_n; the correction adds the wet side's full
  // extrapolation grad phi . r to it, and nothing when both sides are dry.
  test::make_perturbed_triangles();
  INTP_SETUP();
  const auto& g = grid_def;
  const Array1<float> phi = field_of([](double x, double y) { return 3 * x - 2 * y; });
  Array1<float> gx(g.ncellstot, 3.0f), gy(g.ncellstot, -2.0f);
  int i = 0, k = 0;
  for (int c = 1; c <= g.ncells && i == 0; ++c)
    if (g.nfaceown(c) > 0 && g.cell2cell(c, g.kfaceown(c, 1)) <= g.ncells) {
      i = c;
      k = g.kfaceown(c, 1);
    }
  ASSERT_GT(i, 0);
  const int n = g.cell2cell(i, k), kk = g.llec2llec(i, k);
  const float f = intp_lib.fintp(i, k);
  const float L = (1 - f) * phi(i) + f * phi(n);
  struct Case {
    int wet_i, wet_n;
    float expected;
  };
  const Case cases[] = {
      {1, 0, L + 3 * g.rx(i, k) - 2 * g.ry(i, k)},
      {0, 1, L + 3 * g.rx(n, kk) - 2 * g.ry(n, kk)},
      {0, 0, L},
  };
  for (const auto& c : cases) {
    flow_def.iwet(i) = c.wet_i;
    flow_def.iwet(n) = c.wet_n;
    Array2<float> phik(g.ncellstot, g.nmaxfaces, 0.0f);
    INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, phi, 0, phik, gx, gy);
    EXPECT_NEAR(phik(i, k), c.expected, 1e-5f) << "wet " << c.wet_i << "|" << c.wet_n;
    EXPECT_EQ(phik(n, kk), phik(i, k));
  }
}

TEST(SkewCorrection, CartesianGridIsUnchangedAndNoGradientsMeansNoCorrection) {
  test::make_cartesian({1, 2, 3}, {1, 1, 2, 1});
  INTP_SETUP();
  const auto& g = grid_def;
  ASSERT_EQ(g.ncellsjnt, 0);
  const Array1<float> phi = field_of([](double x, double y) { return x * y; });
  Array1<float> gx(g.ncellstot, 5.0f), gy(g.ncellstot, -5.0f);
  Array2<float> a(g.ncellstot, g.nmaxfaces, 0.0f), b(g.ncellstot, g.nmaxfaces, 0.0f);
  INTP_CELL2FACE(flow_def.iwet, phi, 1, a);
  INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, phi, 1, b, gx, gy);
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(a(i, k), b(i, k));
}

TEST(SkewCorrection, MeshFaceValueOfALinearFieldIsItsMidpointValue) {
  // With exact gradients the corrected value (1 - f)(phi_i + g.rp_i) + f(phi_n + g.rp_n) is
  // the value at the edge midpoint, also where it lies outside the two cell values (the line
  // between the centres running nearly along the level lines: between cells 11 and 12 a bound
  // by the two cell values gave 4.49 for the midpoint's 4.5733).
  test::make_perturbed_triangles();
  INTP_SETUP();
  const auto& g = grid_def;
  const auto lin = [](double x, double y) { return 3 * x - 2 * y; };
  const Array1<float> phi = field_of(lin);
  Array1<float> gx(g.ncellstot, 3.0f), gy(g.ncellstot, -2.0f);
  Array2<float> phik(g.ncellstot, g.nmaxfaces, 0.0f);
  INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, phi, 0, phik, gx, gy);
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      const double mx = g.x(i) + g.rx(i, k), my = g.y(i) + g.ry(i, k);
      EXPECT_NEAR(phik(i, k), lin(mx, my), 2e-5f)
          << "cell " << i << " face " << k << " between values " << phi(i) << " and " << phi(n);
    }
}

TEST(FaceGradient, GreenGaussFromFaceValues) {
  test::make_cartesian({2, 2, 2}, {1, 1, 1, 1});
  INTP_SETUP();
  const auto& g = grid_def;
  const Array1<float> phi = field_of([](double x, double y) { return 3 * x - 2 * y; });
  Array1<float> gx(g.ncellstot, 9.0f), gy(g.ncellstot, 9.0f);
  Array2<float> phik(g.ncellstot, g.nmaxfaces, 0.0f);
  INTERP2FACEGRAD(flow_def.iwet, phi, gx, gy, phik);
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_NEAR(gx(i), 3.0f, 1e-5f) << i;
    EXPECT_NEAR(gy(i), -2.0f, 1e-5f) << i;
  }
  for (int i = g.ncells + 1; i <= g.ncellstot; ++i) EXPECT_EQ(gx(i), 9.0f);  // ghosts untouched
  // Cell 5 (column 2, row 2) next to a dry cell 6: the east face takes phi(5), so
  // dphi/dx = (phi5 - (phi4 + phi5)/2) / 2 = (phi5 - phi4) / 4 = 6 / 4.
  flow_def.iwet(cart_cell(3, 2)) = 0;
  INTERP2FACEGRAD(flow_def.iwet, phi, gx, gy, phik);
  EXPECT_NEAR(gx(cart_cell(2, 2)), 1.5f, 1e-5f);
}

TEST(NodeWeights, InverseAreaAndLinearVariants) {
  test::make_perturbed_triangles();
  INTP_SETUP();
  const auto& g = grid_def;
  const auto& w = intp_lib.wnode;
  for (int j = 1; j <= g.nnodes; ++j) {
    float sum = 0.0f, first = 0.0f;
    for (int m = 1; m <= g.nncell(j); ++m) {
      const int c = g.node2cell(j, m);
      sum += w(j, m);
      // w_m proportional to 1/area: w_m * area_m is the same for every cell of the node.
      if (m == 1) first = w(j, m) * g.areap(c);
      EXPECT_NEAR(w(j, m) * g.areap(c), first, 1e-6f) << "node " << j;
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f) << "node " << j;
  }

  // Pseudo-Laplacian weights reproduce a linear field at every node with three or more cells
  // around it.
  Array2<float> wl(g.nnodes, g.nmaxcellnode, 0.0f);
  INTP_NODE_WEIGHTS_LIN(g.nnodes, g.nncell, g.nmaxcellnode, g.node2cell, g.xnode, g.ynode, g.ncells,
                        g.ncellstot, g.x, g.y, wl);
  for (int j = 1; j <= g.nnodes; ++j) {
    if (g.nncell(j) < 3) continue;
    double v = 0;
    for (int m = 1; m <= g.nncell(j); ++m) {
      const int c = g.node2cell(j, m);
      v += wl(j, m) * (2.0 * g.x(c) + 5.0 * g.y(c));
    }
    EXPECT_NEAR(v, 2.0 * g.xnode(j) + 5.0 * g.ynode(j), 2e-4) << "node " << j;
  }

  // Inverse distance: a cell centre on the node takes all the weight.
  Array1<float> xc = g.x, yc = g.y;
  const int j = 6, c = g.node2cell(j, 2);
  xc(c) = g.xnode(j);
  yc(c) = g.ynode(j);
  Array2<float> wi(g.nnodes, g.nmaxcellnode, 0.0f);
  INTP_NODE_WEIGHTS_IDW(g.nnodes, g.nncell, g.nmaxcellnode, g.node2cell, g.xnode, g.ynode, g.ncells,
                        g.ncellstot, xc, yc, 2.0f, wi);
  for (int m = 1; m <= g.nncell(j); ++m) EXPECT_EQ(wi(j, m), m == 2 ? 1.0f : 0.0f);
  EXPECT_TRUE(std::isfinite(wi(1, 1)));
}

TEST(NodeWeights, NodeWithoutActiveCellHasZeroWeights) {
  Array1<int> nncell(2, 0);
  nncell(1) = 2;
  nncell(2) = 1;
  Array2<int> node2cell(2, 3, 0);
  node2cell(1, 1) = 1;
  node2cell(1, 2) = 2;
  node2cell(2, 1) = 3;  // a ghost cell only
  Array1<float> area(3, 0.0f);
  area(1) = 1;
  area(2) = 3;
  area(3) = 1;
  Array2<float> w(2, 3, 9.0f);
  INTP_NODE_WEIGHTS(2, nncell, 3, node2cell, 2, 3, area, w);
  EXPECT_FLOAT_EQ(w(1, 1), 0.75f);
  EXPECT_FLOAT_EQ(w(1, 2), 0.25f);
  EXPECT_EQ(w(1, 3), 0.0f);
  for (int m = 1; m <= 3; ++m) EXPECT_EQ(w(2, m), 0.0f);
}

}  // namespace
}  // namespace zor
