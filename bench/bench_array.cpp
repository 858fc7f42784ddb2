// Cost of a sweep over a (cell, face) array, the access pattern of the face loops.
#include <benchmark/benchmark.h>

#include "base/array.h"

static void BM_FaceSweep(benchmark::State& state) {
  const int ncells = static_cast<int>(state.range(0));
  zor::Array2<float> a(ncells, 4, 1.0f);
  for (auto _ : state) {
    float s = 0.f;
    for (int i = 1; i <= ncells; ++i)
      for (int k = 1; k <= 4; ++k) s += a(i, k);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * ncells * 4);
}
BENCHMARK(BM_FaceSweep)->Arg(10000)->Arg(1000000);

BENCHMARK_MAIN();
