// The momentum and pressure-correction kernels give bitwise the same results with one and with
// four threads on every grid kind: each cell row and each face is written by one owner.

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "discretisation/advection_weights.h"
#include "flow/step_fixture.h"

namespace zor {
namespace {

using test::GridKind;

// Named copies of the arrays after each kernel of two outer iterations.
struct Snapshot {
  // Entries are matched between runs by position, since names repeat ("static" labels five
  // arrays); the name only serves the failure message. A run yields 5 static entries plus 21 per
  // iteration, 47 in all.
  std::vector<std::pair<std::string, std::vector<float>>> arrays;
  // Copies the values, because the same global arrays are snapshotted again after later kernels.
  void take(const std::string& name, const float* data, std::size_t n) {
    arrays.emplace_back(name, std::vector<float>(data, data + n));
  }
  void take(const std::string& name, const Array1<float>& a) {
    take(name, a.data(), static_cast<std::size_t>(a.size()));
  }
  void take(const std::string& name, const Array2<float>& a) { take(name, a.data(), a.size()); }
};

// Rebuilds the grid and the whole starting state on each call, so that the thread count is the
// only input that differs between two runs of one kind.
Snapshot run_iterations(GridKind kind, int threads) {
  omp_set_num_threads(threads);
  test::make_step_grid(kind);
  const auto& g = grid_def;
  auto& f = flow_def;
  test::moving_state();
  f.visk.fill(0.1f);
  f.fc.fill(1.0e-4f);
  fric_def.cfrict.fill(0.003f);
  fric_def.uelwc.fill(0.2f);
  // Going through owned faces sets both sides of a face together with opposite signs: for i = 1, k
  // = 1 the owner gets 0.1 sin(1.7) = 0.0992 and the neighbour's side -0.0992.
  for (int i = 1; i <= g.ncells; ++i)
    for (int j = 1; j <= g.nfaceown(i); ++j) {
      const int k = g.kfaceown(i, j);
      f.flux(i, k) = 0.1f * std::sin(0.7f * i + k);
      f.flux(g.cell2cell(i, k), g.llec2llec(i, k)) = -f.flux(i, k);
    }
  Snapshot s;
  FLOW_SRCSNK_STATIC();
  for (const auto* a : {&f.su0, &f.sv0, &f.sp0, &f.spp0, &f.supp0}) s.take("static", *a);
  for (int it = 1; it <= 2; ++it) {
    COEFFSOURCESINK_UV(AP_HYBRID);
    s.take("momentum acoef", f.acoef);
    for (const auto* a : {&f.su, &f.sv, &f.sp}) s.take("momentum source", *a);
    COEFSOURCESINK_PP();
    s.take("correction acoef", f.acoef);
    s.take("predicted flux", f.flux);
    for (const auto* a : {&f.su, &f.sp, &f.dcoef, &f.anbratio, &f.omanbratio, &f.uhat, &f.vhat})
      s.take("correction system", *a);
    // No solver runs here: a prescribed correction, varying from cell to cell, gives PVFC the same
    // input in both runs.
    for (int i = 1; i <= g.ncells; ++i) f.pp(i) = 0.01f * std::sin(1.3f * i);
    PVFC();
    s.take("corrected flux", f.flux);
    for (const auto* a : {&f.u, &f.v, &f.p, &f.h, &f.pp, &f.dppx, &f.dppy})
      s.take("corrected state", *a);
  }
  return s;
}

TEST(StepThreads, KernelsGiveTheSameBitsWithOneAndFourThreads) {
  const int saved = omp_get_max_threads();
  for (GridKind kind :
       {GridKind::cartesian, GridKind::telescoping, GridKind::mesh, GridKind::mixed_mesh}) {
    const Snapshot one = run_iterations(kind, 1);
    const Snapshot four = run_iterations(kind, 4);
    // Equal counts and sizes must hold before the loops index the second run with the first one's
    // bounds.
    ASSERT_EQ(one.arrays.size(), four.arrays.size());
    for (std::size_t a = 0; a < one.arrays.size(); ++a) {
      const auto& x = one.arrays[a].second;
      const auto& y = four.arrays[a].second;
      ASSERT_EQ(x.size(), y.size());
      // Comparing bytes is stricter than ==: 0.0f and -0.0f count as different, while NaNs with
      // identical bits match.
      for (std::size_t n = 0; n < x.size(); ++n)
        ASSERT_EQ(std::memcmp(&x[n], &y[n], sizeof(float)), 0)
            << test::kind_name(kind) << ", " << one.arrays[a].first << " (array " << a
            << "), entry " << n << ": " << x[n] << " vs " << y[n];
    }
  }
  omp_set_num_threads(saved);
}

}  // namespace
}  // namespace zor
