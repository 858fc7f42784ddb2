// The lagged reconstruction correction of method 2 as its callers use it: each call is fed the
// gradient of the previous call, so repeated calls are a fixed-point iteration. On every grid
// kind the iteration must settle, from zero and from a disturbed start, on a fixed point that
// is exact for linear fields at every computational cell (boundary cells included), and its
// error for a smooth field must shrink with the mesh spacing.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/diag.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "discretisation/grid_fixtures.h"
#include "grid/grid_lib.h"
#include "grid/grid_tel_read.h"
#include "support/tel_fixtures.h"
#include "support/test_support.h"

namespace zor {
namespace {

using test::MeshKind;

constexpr double kAx = 3.0, kAy = -2.0;  // phi = 3x - 2y
const double kGradNorm = std::hypot(kAx, kAy);

void setup_iteration_method(int ideriv) {
  INTP_SETUP();
  DERIV_DEFAULTS();
  der_def.ideriv = ideriv;
  DERIV_INIT();
}

struct Worst {
  double err = 0;  // largest |gx - 3| + |gy + 2| over the computational cells
  int cell = 0;
};

Worst linear_error(const Array1<float>& gx, const Array1<float>& gy) {
  Worst w;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    const double e = std::fabs(gx(i) - kAx) + std::fabs(gy(i) - kAy);
    if (!(e <= w.err)) {  // NaN counts as the worst
      w.err = std::isfinite(e) ? e : 1e30;
      w.cell = i;
    }
  }
  return w;
}

struct GridCase {
  std::string name;
  std::function<void()> make;
};

std::vector<GridCase> grid_table() {
  std::vector<GridCase> t;
  t.push_back({"Cartesian, columns stretched by 1.3 and rows by 1.2", [] {
                 std::vector<double> w, h;
                 for (int k = 0; k < 6; ++k) w.push_back(10 * std::pow(1.3, k));
                 for (int k = 0; k < 5; ++k) h.push_back(8 * std::pow(1.2, k));
                 test::make_cartesian(w, h);
               }});
  t.push_back({"telescoping, two 20 m cells beside two columns of 10 m cells",
               [] { test::make_refined_blocks(2, 2, 10.0, [](int bx, int) { return bx >= 1; }); }});
  t.push_back({"telescoping, 2:1 in x",
               [] { test::make_refined_blocks(4, 4, 10.0, [](int bx, int) { return bx >= 2; }); }});
  t.push_back({"telescoping, 2:1 in y",
               [] { test::make_refined_blocks(4, 4, 10.0, [](int, int by) { return by >= 2; }); }});
  t.push_back({"telescoping, 2:1 at a corner", [] {
                 test::make_refined_blocks(4, 4, 10.0,
                                           [](int bx, int by) { return bx >= 2 && by >= 2; });
               }});
  const struct {
    MeshKind kind;
    const char* name;
  } kinds[] = {{MeshKind::triangles, "triangles"},
               {MeshKind::quads, "quadrilaterals"},
               {MeshKind::mixed, "mixed"}};
  const struct {
    double jitter;
    std::uint64_t seed;
  } jitters[] = {{0.0, 1}, {0.10, 11}, {0.20, 21}, {0.25, 25}, {0.25, 26}};
  for (const auto& k : kinds)
    for (const auto& j : jitters)
      t.push_back({std::string(k.name) + ", nodes moved by up to " +
                       std::to_string(static_cast<int>(j.jitter * 100)) + " % (seed " +
                       std::to_string(j.seed) + ")",
                   [k, j] { test::make_lattice_mesh(k.kind, 12, 12, 10.0, j.jitter, j.seed); }});
  return t;
}

TEST(LaggedCorrection, SettlesOnTheExactGradientOfALinearFieldOnEveryGridKind) {
  const double tol = 1e-4 * kGradNorm;
  for (const auto& c : grid_table()) {
    SCOPED_TRACE(c.name);
    c.make();
    setup_iteration_method(2);
    const auto& g = grid_def;
    const Array1<float> phi = test::field_of([](double x, double y) { return kAx * x + kAy * y; });

    // From zero, as the flow model starts its gradient arrays.
    Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
    for (int call = 1; call <= 100; ++call) GRADXY(flow_def.iwet, phi, 0, 2, 0, gx, gy);
    Worst w = linear_error(gx, gy);
    EXPECT_LT(w.err, tol) << "from zero, after 100 calls: cell " << w.cell << " gets ("
                          << gx(w.cell) << ", " << gy(w.cell) << ")";

    // From the exact gradient disturbed by up to 1 %, ghost entries included.
    test::Jitter noise(99);
    for (int i = 1; i <= g.ncellstot; ++i) {
      gx(i) = static_cast<float>(kAx * (1 + 0.01 * noise.next()));
      gy(i) = static_cast<float>(kAy * (1 + 0.01 * noise.next()));
    }
    double prev = linear_error(gx, gy).err;
    double worst_growth = 0;
    int worst_call = 0;
    for (int call = 1; call <= 200; ++call) {
      GRADXY(flow_def.iwet, phi, 0, 2, 0, gx, gy);
      const double e = linear_error(gx, gy).err;
      // Growth is judged only while the error is above single-precision round-off.
      if (prev > 1e-5 && e / prev > worst_growth) {
        worst_growth = e / prev;
        worst_call = call;
      }
      prev = e;
    }
    w = linear_error(gx, gy);
    EXPECT_LT(w.err, tol) << "from noise, after 200 calls: cell " << w.cell;
    EXPECT_LE(worst_growth, 1.5) << "the error grew by " << worst_growth << " at call "
                                 << worst_call;

    // Least squares is exact for linear fields in one call.
    setup_iteration_method(6);
    Array1<float> lx(g.ncellstot, 0.0f), ly(g.ncellstot, 0.0f);
    GRADXY(flow_def.iwet, phi, 0, 6, 0, lx, ly);
    w = linear_error(lx, ly);
    EXPECT_LT(w.err, tol) << "least squares: cell " << w.cell;
  }
}

TEST(LaggedCorrection, ExactOnATelescopingFileWithAHalfSizeGhost) {
  // The grid reader's own geometry: a 20 m cell A with two 10 m cells B, C on its east side,
  // a land cell and a 10 m cell E on its north side, so A's north side has a half-size ghost
  // over its north-west half. The ghosts hold the linear field at their centres.
  //
  //        +-----+-----+
  //        | gh  | [E] |
  //        +-----+-----+-----+
  //        |           | [B] |
  //        |    [A]    +-----+
  //        |           | [C] |
  //        +-----------+-----+
  test::reset_modules();
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  grid_def.telfile = (dir / "grid.tel").string();
  test::write_file(grid_def.telfile, test::kRefinedTel);
  GRID_READ_TEL();
  GRID_GEOMETRY_CART();
  diag_set_path({});
  test::size_flow_state();
  const auto& g = grid_def;
  ASSERT_EQ(g.ncells, 4);
  ASSERT_EQ(g.ncellsjnt, 4);
  setup_iteration_method(2);
  const Array1<float> phi = test::field_of([](double x, double y) { return kAx * x + kAy * y; });
  Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
  GRADXY(flow_def.iwet, phi, 0, 1, 0, gx, gy);
  EXPECT_GT(linear_error(gx, gy).err, 0.1);  // plain Green-Gauss is off here
  for (int call = 1; call <= 20; ++call) GRADXY(flow_def.iwet, phi, 0, 2, 0, gx, gy);
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_NEAR(gx(i), kAx, 1e-4) << "cell " << i;
    EXPECT_NEAR(gy(i), kAy, 1e-4) << "cell " << i;
  }
}

TEST(LaggedCorrection, SmoothFieldErrorHalvesWithTheMeshSpacing) {
  // phi = sin(x/50) cos(y/70) on 160 m squares of 8, 16 and 32 cells a side, nodes moved by up
  // to 20 %: at the fixed point each face value is off by O(h^2), so the gradient by O(h).
  const auto exact = [](double x, double y) {
    return std::make_pair(std::cos(x / 50) * std::cos(y / 70) / 50,
                          -std::sin(x / 50) * std::sin(y / 70) / 70);
  };
  for (MeshKind kind : {MeshKind::triangles, MeshKind::mixed}) {
    std::vector<double> errs;
    for (int n : {8, 16, 32}) {
      test::make_lattice_mesh(kind, n + 1, n + 1, 160.0 / n, 0.20, 5);
      setup_iteration_method(2);
      const auto& g = grid_def;
      const Array1<float> phi =
          test::field_of([](double x, double y) { return std::sin(x / 50) * std::cos(y / 70); });
      Array1<float> gx(g.ncellstot, 0.0f), gy(g.ncellstot, 0.0f);
      for (int call = 1; call <= 60; ++call) GRADXY(flow_def.iwet, phi, 0, 2, 0, gx, gy);
      double worst = 0;
      for (int i = 1; i <= g.ncells; ++i) {
        const auto [ex, ey] = exact(g.x(i), g.y(i));
        worst = std::max(worst, std::hypot(gx(i) - ex, gy(i) - ey));
      }
      errs.push_back(worst);
    }
    for (std::size_t l = 1; l < errs.size(); ++l) {
      const double ratio = errs[l - 1] / errs[l];
      EXPECT_GT(ratio, 1.6) << "kind " << static_cast<int>(kind) << ", mesh " << l << ": "
                            << errs[l - 1] << " -> " << errs[l];
      EXPECT_LT(ratio, 2.6) << "kind " << static_cast<int>(kind) << ", mesh " << l;
    }
  }
}

}  // namespace
}  // namespace zor
