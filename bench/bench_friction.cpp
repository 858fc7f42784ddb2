// Cost of the bottom-friction evaluation FRIC_EVAL at 10^6 cells from a Manning's n: without
// waves and with each of the seven wave-current models, on 1, 2, 4 and 8 threads.
// Reports ns per cell and the heap allocations made during the timed calls (counted by a
// replaced operator new); the inputs (depths, currents, waves) vary from cell to cell.
// Usage: bench_friction [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <omp.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "alloc_count.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "util/run_def.h"

namespace {

using namespace zor;
constexpr int kCells = 1000000;

// 10^6 cells 0.1 to 12 m deep with currents up to 1.5 m/s in all directions and waves of 2 to
// 14 s with orbital velocities up to 1.5 m/s; Manning's n 0.025.
void set_up(int model) {
  static bool filled = false;
  auto& g = grid_def;
  g.ncells = g.ncellstot = kCells;
  run_def.runmode = model == 0 ? 2 : 3;
  hydro_def.rhow = 1025.0f;
  hydro_def.viscos = 1.1812e-6f;
  fric_def = FricDef{};
  FRIC_DEFAULTS();
  fric_def.ifric = 2;
  fric_def.fricconst = true;
  fric_def.fricval = 0.025f;
  fric_def.iwavcur = model == 0 ? 1 : model;
  g.ncface.resize(kCells, 0);
  FRIC_INIT();
  if (filled) return;
  filled = true;
  auto& f = flow_def;
  auto& w = steer_def;
  for (auto* a : {&f.h, &f.u, &f.v, &f.us, &f.vs, &f.uv, &w.Worb, &w.Worbrep, &w.Wper, &w.Wang})
    a->resize(kCells, 0.0f);
  for (int i = 1; i <= kCells; ++i) {
    const float s = std::sin(0.001f * static_cast<float>(i));
    const float c = std::cos(0.0007f * static_cast<float>(i));
    f.h(i) = 0.1f + 6.0f * (1.0f + s);
    f.u(i) = 1.5f * c;
    f.v(i) = 1.5f * s * c;
    f.us(i) = 0.05f * s;
    f.vs(i) = 0.05f * c;
    w.Worb(i) = w.Worbrep(i) = 0.75f * (1.0f + c);
    w.Wper(i) = 8.0f + 6.0f * s;
    w.Wang(i) = 3.0f * c;
  }
}

void BM_FricEval(benchmark::State& state) {
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  const int model = static_cast<int>(state.range(1));
  omp_set_num_threads(threads);
  set_up(model);
  FRIC_EVAL();  // first touch outside the timing
  g_allocs = 0;
  g_counting = true;
  for (auto _ : state) {
    FRIC_EVAL();
    benchmark::ClobberMemory();
  }
  g_counting = false;
  static const char* names[] = {"no waves", "QUAD", "DATA2", "DATA13",
                                "HT91",     "F84",  "DSK88", "GM79"};
  state.SetLabel(names[model]);
  state.counters["threads"] = threads;
  state.counters["allocs"] = static_cast<double>(g_allocs.load());
  state.counters["ns/cell"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kCells,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void args(benchmark::internal::Benchmark* b) {
  for (int model = 0; model <= 7; ++model)
    for (int threads : {1, 2, 4, 8}) b->Args({threads, model});
}

}  // namespace

BENCHMARK(BM_FricEval)->Apply(args)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
