// A mesh cell's velocity rebuilt from its face fluxes (velocity_from_face_fluxes): for a
// velocity given at every point, u(x) = U + G (x - x0), each face of each cell carries
// F = hk ds u(m) . n at its midpoint m, the cell holds the gradient G, and the velocity rebuilt
// must be u at the cell's centroid on every mesh of the zoo, whatever the cells' shapes and
// whatever depth each face carries.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flow/flow_def.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "support/grid_zoo.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace zor {
namespace {

class FaceVelocity : public test::RunTest {
 protected:
  // Sets the program up on the zoo's mesh `name`, 2 m deep.
  void set_up_mesh(const std::string& name) {
    const test::ZooGrid g =
        test::write_zoo_grid(dir.path(), test::zoo_kind(name),
                             test::ZooBasin{160.0, 80.0, 10.0, [](double, double) { return 2.0; }});
    test::write_file(dir.path() / "zoo.zrcards",
                     g.cards +
                         "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 1 hrs\n"
                         "HYDRO_TIMESTEP 10 sec\nEND_PARAMETERS\n");
    ConsoleCapture quiet;
    test::set_up_program((dir.path() / "zoo.zrcards").string());
  }
};

// A velocity field u = U + G (x - x0) (m/s, x in m from x0 = (80, 40)).
struct LinearField {
  const char* name;
  double U[2];
  double G[2][2];  // G[a][b] = d u_a / d x_b
};

TEST_F(FaceVelocity, EveryLinearVelocityComesBackOnEveryMesh) {
  const LinearField fields[] = {
      {"uniform", {0.3, -0.2}, {{0.0, 0.0}, {0.0, 0.0}}},
      {"sheared", {0.1, 0.05}, {{0.002, -0.003}, {0.004, 0.001}}},
      {"rotating", {0.0, 0.0}, {{0.0, -0.01}, {0.01, 0.0}}},
  };
  for (const char* mesh :
       {"triangles /", "triangles alternating", "rows shifted 129 deg", "nodes jittered",
        "nodes jittered turned 180", "quadrilaterals", "mixed turned 90"}) {
    set_up_mesh(mesh);
    auto& g = grid_def;
    auto& f = flow_def;
    ASSERT_TRUE(g.is_mesh()) << mesh;
    const double x0 = g.xcentre(1), y0 = g.ycentre(1);
    for (const LinearField& lf : fields) {
      const auto at = [&lf, x0, y0](double x, double y, int a) {
        return lf.U[a] + lf.G[a][0] * (x - x0) + lf.G[a][1] * (y - y0);
      };
      for (int i = 1; i <= g.ncells; ++i) {
        f.dux(i) = static_cast<float>(lf.G[0][0]);
        f.duy(i) = static_cast<float>(lf.G[0][1]);
        f.dvx(i) = static_cast<float>(lf.G[1][0]);
        f.dvy(i) = static_cast<float>(lf.G[1][1]);
        for (int k = 1; k <= g.ncface(i); ++k) {
          const double mx = g.xcentre(i) + g.rx(i, k), my = g.ycentre(i) + g.ry(i, k);
          const double un = at(mx, my, 0) * g.fnx(i, k) + at(mx, my, 1) * g.fny(i, k);
          f.hk(i, k) = 1.0f + 0.1f * static_cast<float>(k + i % 7);
          f.flux(i, k) = static_cast<float>(f.hk(i, k) * g.ds(i, k) * un);
        }
      }
      double worst = 0.0;
      int worst_cell = 0;
      for (int i = 1; i <= g.ncells; ++i) {
        float u = 99.0f, v = 99.0f;
        ASSERT_TRUE(velocity_from_face_fluxes(i, u, v)) << mesh << ": cell " << i;
        const double e = std::hypot(u - at(g.xcentre(i), g.ycentre(i), 0),
                                    v - at(g.xcentre(i), g.ycentre(i), 1));
        if (e > worst) {
          worst = e;
          worst_cell = i;
        }
      }
      // The field's speeds reach 0.5 m/s; single-precision sums leave a few 1e-7 of them.
      EXPECT_LT(worst, 2e-6) << mesh << ", " << lf.name << ": cell " << worst_cell << " off by "
                             << worst << " m/s";
    }
  }
}

}  // namespace
}  // namespace zor
