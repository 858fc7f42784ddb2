// Building flow -> wave interpolation weights: the bucket-grid searches against the plain
// scans over every cell. Regular flow grid of n x n cells of 10 m with boundary strings on its
// west and south edges; square wave grid of m x m points covering it with a 120 m margin.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/console.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/intp_coef_lib.h"

namespace {

struct Case {
  zor::WaveGridAxes w;
  std::vector<std::vector<int>> bnd;
};

// The flow grid is built into grid_def (full-grid cell (i, j) = (j-1) n + i, all active).
Case make_case(int n, int m) {
  Case c;
  zor::GRID_DEFAULTS();
  std::vector<float> ci(n), cj(n);
  for (int k = 0; k < n; ++k) ci[k] = cj[k] = 10.0f * (k + 1);
  zor::grid_build_cart(ci, cj, std::vector<int>(n * n, 1), std::vector<float>(n * n, 5.0f),
                       "benchmark grid");
  zor::GRID_GEOMETRY_CART();
  const auto& g = zor::grid_def;
  const float span = n * 10.0f + 240.0f, h = span / static_cast<float>(m);
  c.w.ni = c.w.nj = m;
  c.w.thetaw = 7.0f;
  c.w.xw.resize(m);
  c.w.yw.resize(m);
  for (int k = 1; k <= m; ++k) c.w.xw(k) = c.w.yw(k) = -120.0f + (k - 0.5f) * h;
  std::vector<int> west, south;
  for (int j = 1; j <= n; ++j) west.push_back(g.idactive((j - 1) * n + 1));
  for (int i = 1; i <= n; ++i) south.push_back(g.idactive(i));
  c.bnd = {west, south};
  return c;
}

void run(benchmark::State& state, zor::IntpSearch search) {
  const Case c = make_case(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto& g = zor::grid_def;
  zor::Array3<int> intp;
  zor::Array3<float> coef;
  for (auto _ : state) {
    zor::ConsoleCapture quiet;
    zor::INTP_COEF_MESH2PTS(g.ncells, g.ncellstot, g.nmaxfaces, 0.0f, 0.0f, 0.0f, g.x, g.y, g.dx,
                            g.dy, g.cell2cell, g.idirface, g.ncface, c.w, 200.0f, c.bnd, intp, coef,
                            search);
    benchmark::DoNotOptimize(intp.data());
  }
  state.counters["cells"] = g.ncells;
  state.counters["wave_points"] = static_cast<double>(c.w.ni) * c.w.nj;
}

void BM_Flow2WaveIndexed(benchmark::State& state) { run(state, zor::IntpSearch::indexed); }
void BM_Flow2WaveScan(benchmark::State& state) { run(state, zor::IntpSearch::scan); }

// Flow cells per side, wave points per side.
BENCHMARK(BM_Flow2WaveIndexed)->Args({100, 100})->Args({316, 500})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flow2WaveScan)->Args({100, 100})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
