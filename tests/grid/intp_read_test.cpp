// Transfers through precomputed weights: structured source grid onto targets with validity
// window and fallback, flow cells onto mesh nodes, and the cosine taper.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "grid/intp_read_lib.h"

namespace {

using zor::Array1;
using zor::Array2;

// A 3 x 3 source grid; the targets lie in source cell (1, 1) unless a case says otherwise.
// Corner weights, in the order (1,1), (2,1), (1,2), (2,2): 0.1, 0.2, 0.3, 0.4.
struct Curv {
  Array2<float> f1 = Array2<float>(3, 3, 5.0f), f2 = Array2<float>(3, 3, 5.0f);
  Array2<int> idx = Array2<int>(1, 2, 1);
  Array2<float> w = Array2<float>(1, 4);
  Curv(float a, float b, float c, float d) {
    f1(1, 1) = a;
    f1(2, 1) = b;
    f1(1, 2) = c;
    f1(2, 2) = d;
    const float ws[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int m = 1; m <= 4; ++m) w(1, m) = ws[m - 1];
  }
};

constexpr float kNull = -9999.0f, kMin = -100.0f, kMax = 100.0f, kFall = -1.0f;

TEST(IntpCurv2Tel, ValidCornersAreRenormalised) {
  struct Case {
    const char* what;
    float a, b, c, d;
    int i, j;
    float want;
  };
  const std::vector<Case> cases = {
      // (0.1*10 + 0.2*20 + 0.3*30 + 0.4*40) / 1.0
      {"all valid", 10, 20, 30, 40, 1, 1, 30.0f},
      // (1 + 4 + 9) / 0.6
      {"null corner dropped", 10, 20, 30, kNull, 1, 1, 14.0f / 0.6f},
      // a value at the upper bound is outside the open window: (4 + 9 + 16) / 0.9
      {"value equal to vmax dropped", kMax, 20, 30, 40, 1, 1, 29.0f / 0.9f},
      // likewise at the lower bound: (1 + 9 + 16) / 0.8
      {"value equal to vmin dropped", 10, kMin, 30, 40, 1, 1, 26.0f / 0.8f},
      {"NaN dropped", 10, 20, NAN, 40, 1, 1, 21.0f / 0.7f},
      {"all four dropped", kNull, kMax, kMin, 250, 1, 1, kFall},
      {"no source cell: idx (0, 5)", 10, 20, 30, 40, 0, 5, kFall},
      {"no source cell: idx (2, 0)", 10, 20, 30, 40, 2, 0, kFall},
      {"cell beyond the source grid", 10, 20, 30, 40, 3, 1, kFall},
  };
  for (const auto& c : cases) {
    Curv s(c.a, c.b, c.c, c.d);
    s.idx(1, 1) = c.i;
    s.idx(1, 2) = c.j;
    Array1<float> out(1, 123.0f);
    zor::INTP_CURV2PTS(3, 3, 1, s.idx, s.w, kNull, kMin, kMax, kFall, s.f1, out);
    EXPECT_NEAR(out(1), c.want, 1e-4f) << c.what;
    Array1<float> out2(1, 123.0f);
    zor::INTP_CURV2TEL(3, 3, 1, 1, s.idx, s.w, kNull, kMin, kMax, kFall, s.f1, out2);
    EXPECT_EQ(out2(1), out(1)) << c.what;
  }
}

// A field that is uniform over the source cell comes out exactly uniform, whatever the weights'
// rounding: bilinear weights of targets spread over the cell, formed in single precision, whose
// sum is 1 only to rounding, on a pressure of about 1e5 Pa (a unit in its last place is
// 0.008 Pa, a force over a cell of 10 m), with all four corners and with one dropped.
TEST(IntpCurv2Tel, AUniformFieldComesOutExactlyUniform) {
  const int n = 400;
  Array2<int> idx(n, 2, 1);
  Array2<float> w(n, 4);
  for (int p = 1; p <= n; ++p) {
    const float a = static_cast<float>((p * 37) % 101) / 101.0f;
    const float b = static_cast<float>((p * 53) % 97) / 97.0f;
    w(p, 1) = (1.0f - a) * (1.0f - b);
    w(p, 2) = a * (1.0f - b);
    w(p, 3) = (1.0f - a) * b;
    w(p, 4) = a * b;
  }
  for (const float value : {101325.0f, 101000.0f, 99873.7f, 1013.25f}) {
    for (const bool drop : {false, true}) {
      Array2<float> f(3, 3, value);
      if (drop) f(2, 2) = kNull;
      Array1<float> out(n);
      zor::INTP_CURV2PTS(3, 3, n, idx, w, kNull, 0.0f, 2e5f, kFall, f, out);
      int off = 0;
      for (int p = 1; p <= n; ++p) off += out(p) != value ? 1 : 0;
      EXPECT_EQ(off, 0) << value << (drop ? " with a corner dropped" : "");
    }
  }
}

TEST(IntpCurv2Tel, TwoComponentsShareTheValidityTest) {
  Curv s(10, 20, 30, 40);
  s.f2(1, 1) = -1;
  s.f2(2, 1) = kNull;  // only the second component is invalid at corner (2,1)
  s.f2(1, 2) = -3;
  s.f2(2, 2) = -4;
  Array1<float> o1(1), o2(1);
  zor::INTP_CURV2PTS(3, 3, 1, s.idx, s.w, kNull, kMin, kMax, kFall, s.f1, o1, s.f2, o2);
  // Corner (2,1) is dropped for both: weights 0.1, 0.3, 0.4 (sum 0.8).
  EXPECT_NEAR(o1(1), (1.0f + 9.0f + 16.0f) / 0.8f, 1e-4f);
  EXPECT_NEAR(o2(1), (-0.1f - 0.9f - 1.6f) / 0.8f, 1e-5f);

  // Every corner invalid in one component: both get the fallback.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) s.f2(i, j) = 1000.0f;
  zor::INTP_CURV2PTS(3, 3, 1, s.idx, s.w, kNull, kMin, kMax, kFall, s.f1, o1, s.f2, o2);
  EXPECT_EQ(o1(1), kFall);
  EXPECT_EQ(o2(1), kFall);
}

TEST(IntpCurv2Tel, OnlyTheFirstNptsTargetsAreComputed) {
  // Four targets of extent 5 in the four cells of the 3 x 3 grid, with a bilinear field
  // f = i + 10 j and weights of the cell centre (1/4 each): the centre value
  // i + 0.5 + 10 (j + 0.5). The fifth target is beyond npts and keeps its value.
  Array2<float> f(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) f(i, j) = i + 10.0f * j;
  Array2<int> idx(5, 2, 1);
  Array2<float> w(5, 4, 0.25f);
  const int ci[4] = {1, 2, 1, 2}, cj[4] = {1, 1, 2, 2};
  for (int p = 1; p <= 4; ++p) {
    idx(p, 1) = ci[p - 1];
    idx(p, 2) = cj[p - 1];
  }
  Array1<float> out(5, 42.0f);
  zor::INTP_CURV2TEL(3, 3, 5, 4, idx, w, kNull, kMin, kMax, kFall, f, out);
  for (int p = 1; p <= 4; ++p)
    EXPECT_NEAR(out(p), ci[p - 1] + 0.5f + 10.0f * (cj[p - 1] + 0.5f), 1e-5f) << p;
  EXPECT_EQ(out(5), 42.0f);
}

class IntpOut : public ::testing::Test {
 protected:
  // Three nodes; active cells 1 and 2, ghost cell 3.
  //   node 1: cells 1 (w 0.25) and 2 (w 0.75)
  //   node 2: cells 2 (w 1.0) and ghost 3 (w 0)
  //   node 3: ghost 3 only (w 0): no active cell around it
  void SetUp() override {
    auto& g = zor::grid_def;
    zor::GRID_DEFAULTS();
    g.nnodes = 3;
    g.ncells = 2;
    g.ncellstot = 3;
    g.nmaxcellnode = 2;
    g.nncell.resize(3);
    g.node2cell.resize(3, 2, 0);
    wnode.resize(3, 2, 0.0f);
    g.nncell(1) = 2;
    g.node2cell(1, 1) = 1;
    g.node2cell(1, 2) = 2;
    wnode(1, 1) = 0.25f;
    wnode(1, 2) = 0.75f;
    g.nncell(2) = 2;
    g.node2cell(2, 1) = 2;
    g.node2cell(2, 2) = 3;
    wnode(2, 1) = 1.0f;
    g.nncell(3) = 1;
    g.node2cell(3, 1) = 3;
    zor::flow_def.iwet.resize(3, 1);
    phi(1) = 4.0f;
    phi(2) = 8.0f;
    phi(3) = 100.0f;
    phiy(1) = -1.0f;
    phiy(2) = 3.0f;
    phiy(3) = 50.0f;
  }
  void TearDown() override {
    zor::grid_def = zor::GridDef{};
    zor::flow_def = zor::FlowDef{};
    zor::intp_lib = zor::IntpLib{};
  }
  Array2<float> wnode;
  Array1<float> phi = Array1<float>(3), phiy = Array1<float>(3);
};

TEST_F(IntpOut, NodeValuesFromTheCellsAround) {
  struct Case {
    const char* what;
    int iopt;
    int wet2;  // wet flag of cell 2
    float n1, n2, n3;
    float m1, m2, m3;  // second component
  };
  const std::vector<Case> cases = {
      // All cells weigh: node 1 = 0.25*4 + 0.75*8 = 7, node 2 = 8; dry cells count too.
      {"option 1, all wet", 1, 1, 7.0f, 8.0f, -999.0f, 2.0f, 3.0f, -999.0f},
      {"option 1, cell 2 dry", 1, 0, 7.0f, 8.0f, -999.0f, 2.0f, 3.0f, -999.0f},
      // Wet active cells only, divided by their weight: node 1 = 7 / 1.0.
      {"option 0, all wet", 0, 1, 7.0f, 8.0f, -999.0f, 2.0f, 3.0f, -999.0f},
      // Cell 2 dry: node 1 = 0.25*4 / 0.25 = 4; node 2 has no wet weight.
      {"option 0, cell 2 dry", 0, 0, 4.0f, -999.0f, -999.0f, -1.0f, -999.0f, -999.0f},
      {"option 2, cell 2 dry", 2, 0, 4.0f, -999.0f, -999.0f, -1.0f, -999.0f, -999.0f},
  };
  for (const auto& c : cases) {
    zor::flow_def.iwet(2) = c.wet2;
    Array1<float> node;
    zor::INTP_OUT_SCAL(zor::flow_def.iwet, wnode, phi, node, c.iopt);
    ASSERT_EQ(node.size(), 3) << c.what;
    EXPECT_FLOAT_EQ(node(1), c.n1) << c.what;
    EXPECT_FLOAT_EQ(node(2), c.n2) << c.what;
    EXPECT_FLOAT_EQ(node(3), c.n3) << c.what;
    // The same through the flow grid's own node weights.
    zor::intp_lib.wnode = wnode;
    Array1<float> node_own(1, 5.0f);
    zor::INTP_OUT_SCAL(zor::flow_def.iwet, phi, node_own, c.iopt);
    ASSERT_EQ(node_own.size(), 3) << c.what;
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(node_own(j), node(j)) << c.what;
    Array2<float> pairs_own;
    zor::INTP_OUT_VEC(zor::flow_def.iwet, phi, phiy, pairs_own, c.iopt);
    Array2<float> pairs;
    zor::INTP_OUT_VEC(zor::flow_def.iwet, wnode, phi, phiy, pairs, c.iopt);
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(pairs_own(j, k), pairs(j, k)) << c.what;
    ASSERT_EQ(pairs.size(1), 3) << c.what;
    EXPECT_FLOAT_EQ(pairs(1, 1), c.n1) << c.what;
    EXPECT_FLOAT_EQ(pairs(2, 1), c.n2) << c.what;
    EXPECT_FLOAT_EQ(pairs(3, 1), c.n3) << c.what;
    EXPECT_FLOAT_EQ(pairs(1, 2), c.m1) << c.what;
    EXPECT_FLOAT_EQ(pairs(2, 2), c.m2) << c.what;
    EXPECT_FLOAT_EQ(pairs(3, 2), c.m3) << c.what;
  }
}

TEST(CosTaper, OneAtTheStartHalfWayHalfZeroBeyond) {
  struct Case {
    float d, L, want;
  };
  const std::vector<Case> cases = {
      {0.0f, 200.0f, 1.0f},
      {100.0f, 200.0f, 0.5f},
      {50.0f, 200.0f, 0.5f + 0.5f * std::sqrt(0.5f)},  // cos(pi/4)
      {200.0f, 200.0f, 0.0f},
      {350.0f, 200.0f, 0.0f},
      {0.0f, 0.0f, 0.0f},  // no taper length: at or beyond it
  };
  for (const auto& c : cases)
    EXPECT_NEAR(zor::COS_TAPER(c.d, c.L), c.want, 1e-6f) << c.d << " " << c.L;
}

}  // namespace
