// Cost of the flow statistics: one sample of the flow state (FLOW_STAT at a sampling time) on
// a 1000 x 1000 Cartesian grid of 10 m cells (10^6 cells) with 1, 2 and all threads; and the
// grid smoothness field, written once per window, on graded telescoping grids (bands of cell
// sizes 1, 1/2, 1/4, 1/8, 1/4, 1/2, 1 of 64 m, 2:1 at every band edge) of 9 540 cells, by the
// plain comparison of every pair and by the k-d tree, and of 996 400 cells by the tree, with 1
// and all threads.
// Usage: bench_stat [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/array.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "fixtures/graded_tel.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/grid_tel_read.h"
#include "grid/intp_face_lib.h"
#include "output/feature.h"
#include "output/stat_def.h"
#include "output/stat_smoothness.h"
#include "util/run_def.h"

namespace {

using namespace zor;

// Which grid grid_def holds: the benchmarks share the one grid module.
int built = 0;  // 0 none, 1 the Cartesian grid, else the cells of the graded grid

int threads_of(const benchmark::State& state, int arg) {
  const int t = static_cast<int>(state.range(arg));
  return t == 0 ? omp_get_num_procs() : t;
}

// The Cartesian grid with a smooth flow state, the flow statistics on over a window that does
// not end, and every accumulator allocated.
void set_up_cartesian() {
  if (built == 1) return;
  built = 1;
  constexpr int nx = 1000, ny = 1000;
  GRID_DEFAULTS();
  std::vector<float> ci(nx), cj(ny);
  for (int i = 0; i < nx; ++i) ci[i] = 10.0f * (i + 1);
  for (int j = 0; j < ny; ++j) cj[j] = 10.0f * (j + 1);
  std::vector<int> types(nx * ny, 1);
  std::vector<float> depth(nx * ny, 5.0f);
  grid_build_cart(ci, cj, types, depth, "benchmark grid");
  GRID_GEOMETRY_CART();
  const auto& g = grid_def;
  auto& f = flow_def;
  f = FlowDef{};
  f.iwet.resize(g.ncellstot, 1);
  INTP_SETUP();
  DERIV_DEFAULTS();
  DERIV_INIT();
  for (auto* a : {&f.u, &f.v, &f.uv, &f.eta, &f.h, &f.dux, &f.duy, &f.dvx, &f.dvy, &f.dpx, &f.dpy,
                  &f.rsu, &f.rsv, &f.rspp})
    a->resize(g.ncellstot, 0.0f);
  for (int i = 1; i <= g.ncellstot; ++i) {
    const float s = std::sin(0.003f * g.x(i)) * std::cos(0.002f * g.y(i));
    f.u(i) = 0.8f * s;
    f.v(i) = 0.3f - 0.2f * s;
    f.uv(i) = std::hypot(f.u(i), f.v(i));
    f.eta(i) = 0.4f * s;
    f.h(i) = 5.0f + f.eta(i);
    f.dux(i) = 0.0024f * s;
    f.duy(i) = -0.001f * s;
    f.dvx(i) = 0.0005f * s;
    f.dvy(i) = 0.0011f * s;
    f.dpx(i) = 0.01f * s;
    f.dpy(i) = -0.02f * s;
    f.rsu(i) = 1e-4f * s * s;
    f.rsv(i) = 2e-4f * s * s;
    f.rspp(i) = 1e-3f * s * s;
    if (i % 97 == 0) f.iwet(i) = 0;
  }
  stat_def = StatDef{};
  for (auto& acc : stat_accumulators()) acc.values->resize(g.ncellstot, 0.0f);
  auto& w = stat_def.flow;
  w.on = true;
  w.tstart = 0.0;
  w.tend = -1.0;
  w.tinterval = 1.0;
  run_def.dtime = 1.0;
}

// The graded grid of ncols0 * m * 106 cells, written as a telescoping grid file and read.
void set_up_graded(int ncols0, int m) {
  const test::GradedBands b = test::graded_channel(ncols0, m, 64.0);
  const int n = test::graded_cell_count(b);
  if (built == n) return;
  built = n;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zor_bench_stat_" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(dir);
  GRID_DEFAULTS();
  grid_def.telfile = (dir / "graded.tel").string();
  {
    std::FILE* out = std::fopen(grid_def.telfile.c_str(), "w");
    const std::string text = test::graded_tel_text(b);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
  GRID_READ_TEL();
  GRID_GEOMETRY_CART();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void BM_FlowStatSample(benchmark::State& state) {
  set_up_cartesian();
  const int threads = threads_of(state, 0);
  omp_set_num_threads(threads);
  for (auto _ : state) {
    run_def.timesec += 1.0;  // every call is a sampling time
    run_def.timehrs = run_def.timesec / 3600.0;
    FLOW_STAT();
    benchmark::DoNotOptimize(stat_def.flowacc.cur_max_x.data());
  }
  state.counters["threads"] = threads;
  state.SetItemsProcessed(state.iterations() * grid_def.ncells);
}

// Arguments: ncols0, m (the grid), threads.
void run_smoothness(benchmark::State& state, bool tree) {
  set_up_graded(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const int threads = threads_of(state, 2);
  omp_set_num_threads(threads);
  Array1<float> s;
  for (auto _ : state) {
    if (tree) {
      smoothness_field(s);
    } else {
      smoothness_field_scan(s);
    }
    benchmark::DoNotOptimize(s.data());
  }
  state.counters["threads"] = threads;
  state.counters["cells"] = grid_def.ncells;
  state.SetItemsProcessed(state.iterations() * grid_def.ncells);
}

void BM_SmoothnessScan(benchmark::State& s) { run_smoothness(s, false); }
void BM_SmoothnessTree(benchmark::State& s) { run_smoothness(s, true); }

}  // namespace

BENCHMARK(BM_FlowStatSample)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothnessScan)
    ->Args({10, 9, 1})
    ->Args({10, 9, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SmoothnessTree)
    ->Args({10, 9, 1})
    ->Args({10, 9, 0})
    ->Args({100, 94, 1})
    ->Args({100, 94, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
