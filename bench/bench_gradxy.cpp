// Cost of the cell gradient GRADXY on a 1000 x 1000 Cartesian grid of 10 m cells (10^6
// cells): the plain Green-Gauss sum, the wet/dry form, and the form with a slope limiter
// (MINMOD and BJ), each with 1, 2 and all threads.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <vector>

#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/intp_face_lib.h"

namespace {

constexpr int kNx = 1000, kNy = 1000;

struct Fields {
  zor::Array1<float> phi, gx, gy;
};

Fields& setup(int islopelim) {
  static Fields f;
  static int built_for = -1;
  auto& g = zor::grid_def;
  if (built_for != islopelim) {
    if (built_for < 0) {
      zor::GRID_DEFAULTS();
      std::vector<float> ci(kNx), cj(kNy);
      for (int i = 0; i < kNx; ++i) ci[i] = 10.0f * (i + 1);
      for (int j = 0; j < kNy; ++j) cj[j] = 10.0f * (j + 1);
      std::vector<int> types(kNx * kNy, 1);
      std::vector<float> depth(kNx * kNy, 5.0f);
      zor::grid_build_cart(ci, cj, types, depth, "benchmark grid");
      zor::GRID_GEOMETRY_CART();
      zor::flow_def.iwet.resize(g.ncellstot, 1);
      zor::INTP_SETUP();
    }
    zor::DERIV_DEFAULTS();
    zor::der_def.islopelim = islopelim;
    zor::DERIV_INIT();
    f.phi.resize(g.ncellstot, 0.0f);
    for (int i = 1; i <= g.ncellstot; ++i)
      f.phi(i) = std::sin(0.003f * g.x(i)) * std::cos(0.002f * g.y(i));
    f.gx.resize(g.ncellstot, 0.0f);
    f.gy.resize(g.ncellstot, 0.0f);
    built_for = islopelim;
  }
  return f;
}

void run(benchmark::State& state, int iopt, int ilim) {
  Fields& f = setup(ilim);
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  for (auto _ : state) {
    zor::GRADXY(f.phi, iopt, zor::der_def.ideriv, ilim, f.gx, f.gy);
    benchmark::DoNotOptimize(f.gx.data());
  }
  state.counters["threads"] = threads;
  state.SetItemsProcessed(state.iterations() * zor::grid_def.ncells);
}

void BM_GradxyPlain(benchmark::State& s) { run(s, 0, 0); }
void BM_GradxyWetDry(benchmark::State& s) { run(s, 1, 0); }
void BM_GradxyMinmod(benchmark::State& s) { run(s, 1, 1); }
void BM_GradxyBJ(benchmark::State& s) { run(s, 1, 5); }

}  // namespace

BENCHMARK(BM_GradxyPlain)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradxyWetDry)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradxyMinmod)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradxyBJ)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
