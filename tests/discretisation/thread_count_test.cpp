// Results of the gradient, face-value and correction operators do not depend on the number
// of threads: every face is written by one owner and no sum is split between threads.

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <tuple>

#include "discretisation/deferred_corrections.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"

namespace zor {
namespace {

// What one pass through the operators leaves behind. Keeping a whole set per thread count lets two
// passes be compared after both have finished.
struct Results {
  Array1<float> gx, gy, ux, uy, vx, vy, su, sv;
  Array2<float> phik;
};

// Needs the grid, the wet flags, the fluxes and the derivative setup in place. The thread count it
// sets stays in force after it returns. The order of calls matters: the face values and the
// deferred corrections read the gradients computed just before them.
Results run_all(int threads, const Array1<float>& phi, const Array1<float>& psi) {
  omp_set_num_threads(threads);
  const auto& g = grid_def;
  Results r;
  r.gx.resize(g.ncellstot, 0.0f);
  r.gy = r.gx;
  r.ux = r.gx;
  r.uy = r.gx;
  r.vx = r.gx;
  r.vy = r.gx;
  r.su.resize(g.ncellstot, 1.0f);
  r.sv = r.su;
  r.phik.resize(g.ncellstot, g.nmaxfaces, 0.0f);
  GRADXY(flow_def.iwet, phi, 1, der_def.ideriv, 6, r.gx, r.gy);
  GRADXY(flow_def.iwet, phi, 1, der_def.ideriv, 6, r.gx, r.gy);  // second call: lagged correction
  GRADXYVEC(flow_def.iwet, phi, psi, 1, der_def.ideriv, 1, r.ux, r.uy, r.vx, r.vy);
  INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, phi, -1, r.phik, r.gx, r.gy);
  DEFCORGAMMAGRADVEC(flow_faces(), PSI_CUBISTA, phi, psi, r.ux, r.uy, r.vx, r.vy, r.su, r.sv);
  return r;
}

// Compares exactly, with no tolerance, since a sum split differently between threads could differ
// in its last bits alone.
void expect_same(const Array1<float>& a, const Array1<float>& b, const char* what) {
  for (int i = 1; i <= a.size(); ++i) ASSERT_EQ(a(i), b(i)) << what << " cell " << i;
}

TEST(ThreadCount, SameResultsWithOneAndThreeThreads) {
  // Outside a parallel region omp_get_num_threads would give 1, so the setting is read through the
  // maximum.
  const int saved = omp_get_max_threads();
  for (int kind = 0; kind < 2; ++kind) {
    if (kind == 0)
      test::make_telescoping();
    else
      test::make_perturbed_triangles();
    INTP_SETUP();
    DERIV_DEFAULTS();
    DERIV_INIT();
    const auto& g = grid_def;
    for (int i = 1; i <= g.ncells; ++i) {
      // The remainder keeps k within 1..ncface(i): cell 6 with 4 faces takes face 3.
      const int k = 1 + i % g.ncface(i);
      const int n = g.cell2cell(i, k), kk = g.llec2llec(i, k);
      flow_def.flux(i, k) = 0.3f * std::sin(1.0f * i);
      // The same face seen from the neighbour carries the opposite flux, so both sides agree on
      // what crosses it.
      flow_def.flux(n, kk) = -flow_def.flux(i, k);
      flow_def.acoef(i, k) = 0.1f;
    }
    // One dry cell among wet ones brings the wet flags into the comparison.
    flow_def.iwet(4) = 0;
    const Array1<float> phi = test::field_of([](double x, double y) { return std::sin(x) * y; });
    const Array1<float> psi = test::field_of([](double x, double y) { return x * x - y; });
    const Results a = run_all(1, phi, psi), b = run_all(3, phi, psi);
    for (auto [x, y, w] : {std::tuple{&a.gx, &b.gx, "gx"},
                           {&a.gy, &b.gy, "gy"},
                           {&a.ux, &b.ux, "ux"},
                           {&a.vy, &b.vy, "vy"},
                           {&a.su, &b.su, "su"},
                           {&a.sv, &b.sv, "sv"}})
      expect_same(*x, *y, w);
    for (int i = 1; i <= g.ncellstot; ++i)
      for (int k = 1; k <= g.nmaxfaces; ++k) ASSERT_EQ(a.phik(i, k), b.phik(i, k));
  }
  // The last run_all left the count at three.
  omp_set_num_threads(saved);
}

}  // namespace
}  // namespace zor
