// Cost of the per-step wind evaluations on a 1000 x 1000 Cartesian grid of 10 m cells (10^6
// cells), on 1, 2 and all threads, against one GRADXY of the grid (plain Green-Gauss):
//   - METSTA_EVAL with 10 met stations around the grid (station interpolation in time, the
//     weighted sum of the station winds per cell, and in the Eulerian frame the stress per
//     cell; the Lagrangian frame stops at the cell wind);
//   - WIND_LAGRANGIAN_UPDATE with the wind of the stations in every cell and a current field.
// Each reports ns per cell and call, the allocations per call, and (for the wind routines)
// whether the result differs from the one-thread result.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/intp_face_lib.h"
#include "util/run_def.h"
#include "wind/feature.h"

namespace {

using namespace zor;

constexpr int kN = 1000;
constexpr int kStations = 10;

// Allocations per call while the loop body runs.
struct AllocCount {
  AllocCount() {
    g_allocs = 0;
    g_counting = true;
  }
  double stop(benchmark::State& state) {
    g_counting = false;
    return static_cast<double>(g_allocs.load()) / static_cast<double>(state.iterations());
  }
};

// One-thread results of the wind routines, to compare the multi-thread runs with.
std::vector<float> ref_tau, ref_drag;

// The grid, a current field, 10 stations with hourly series over a day (weights built by the
// station loader's weight step on data filled in memory), and the cell wind arrays.
void build() {
  static bool built = false;
  if (built) return;
  built = true;
  GRID_DEFAULTS();
  std::vector<float> ci(kN), cj(kN);
  for (int i = 0; i < kN; ++i) ci[i] = cj[i] = 10.0f * (i + 1);
  std::vector<int> types(kN * kN, 1);
  std::vector<float> depth(kN * kN, 5.0f);
  grid_build_cart(ci, cj, types, depth, "benchmark grid");
  GRID_GEOMETRY_CART();
  auto& g = grid_def;
  g.xglobal = g.x;
  g.yglobal = g.y;
  auto& f = flow_def;
  const int nt = g.ncellstot;
  for (auto* a : {&f.u, &f.v, &f.us, &f.vs}) a->resize(nt, 0.0f);
  f.iwet.resize(nt, 1);
  for (int i = 1; i <= nt; ++i) {
    f.u(i) = 0.3f * std::sin(0.001f * g.x(i));
    f.v(i) = 0.2f * std::cos(0.001f * g.y(i));
  }
  INTP_SETUP();
  DERIV_DEFAULTS();
  DERIV_INIT();

  run_def = RunDef{};
  run_def.ramp = 1.0f;
  WIND_DEFAULTS();
  auto& w = wind_def;
  w.metstaon = true;
  w.nmetsta = kStations;
  w.metsta.resize(kStations);
  for (int j = 0; j < kStations; ++j) {
    auto& s = w.metsta[static_cast<std::size_t>(j)];
    s.name = "S" + std::to_string(j + 1);
    const double a = 0.6283 * j;
    s.x = static_cast<float>(5000.0 + 6000.0 * std::cos(a));
    s.y = static_cast<float>(5000.0 + 6000.0 * std::sin(a));
    s.power = 1.0f + 0.4f * static_cast<float>(j % 5);
    s.nrec = 25;
    s.times.resize(25);
    s.speed.resize(25);
    s.dir.resize(25);
    for (int m = 1; m <= 25; ++m) {
      s.times(m) = m - 1.0;
      s.speed(m) = 8.0f + 4.0f * std::sin(0.3f * m + j);  // x component
      s.dir(m) = 3.0f * std::cos(0.2f * m - j);           // y component
    }
  }
  // The weights as the station loader makes them (inverse distance, normalised per cell).
  w.metwgt.resize(kStations, g.ncells, 0.0f);
  for (int i = 1; i <= g.ncells; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= kStations; ++j) {
      const auto& s = w.metsta[static_cast<std::size_t>(j - 1)];
      const double d = std::hypot(s.x - g.xglobal(i), s.y - g.yglobal(i));
      w.metwgt(j, i) = static_cast<float>(std::pow(d, -static_cast<double>(s.power)));
      sum += w.metwgt(j, i);
    }
    for (int j = 1; j <= kStations; ++j) w.metwgt(j, i) = static_cast<float>(w.metwgt(j, i) / sum);
  }
  for (auto* a : {&w.wndx, &w.wndy, &w.tauwindx, &w.tauwindy}) a->resize(nt, 0.0f);
  w.wdragimp.resize(nt, 0.001f);
}

int threads_of(const benchmark::State& state) {
  return state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
}

void per_cell(benchmark::State& state, int threads, double allocs) {
  state.counters["threads"] = threads;
  state.counters["allocs_per_call"] = allocs;
  state.counters["ns_per_cell"] = benchmark::Counter(
      static_cast<double>(grid_def.ncells) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// Largest difference of a result array from its one-thread result (stored on the first run).
double differs(std::vector<float>& ref, const Array1<float>& a) {
  const int n = grid_def.ncells;
  if (ref.empty()) {
    ref.assign(a.data() + 0, a.data() + n);
    return 0.0;
  }
  double d = 0.0;
  for (int i = 1; i <= n; ++i) d = std::max(d, static_cast<double>(std::abs(a(i) - ref[i - 1])));
  return d;
}

void BM_GradXY(benchmark::State& state) {
  build();
  const int threads = threads_of(state);
  omp_set_num_threads(threads);
  static Array1<float> phi, gx, gy;
  const auto& g = grid_def;
  phi.resize(g.ncellstot, 0.0f);
  for (int i = 1; i <= g.ncellstot; ++i)
    phi(i) = std::sin(0.003f * g.x(i)) * std::cos(0.002f * g.y(i));
  gx.resize(g.ncellstot, 0.0f);
  gy.resize(g.ncellstot, 0.0f);
  GRADXY(phi, 0, der_def.ideriv, 0, gx, gy);
  AllocCount allocs;
  for (auto _ : state) {
    GRADXY(phi, 0, der_def.ideriv, 0, gx, gy);
    benchmark::DoNotOptimize(gx.data());
  }
  per_cell(state, threads, allocs.stop(state));
}

void BM_MetStaEval(benchmark::State& state) {
  build();
  const int threads = threads_of(state);
  omp_set_num_threads(threads);
  run_def.timehrs = 7.5;
  wind_def.windframe = static_cast<int>(state.range(1));
  METSTA_EVAL();
  AllocCount allocs;
  for (auto _ : state) {
    METSTA_EVAL();
    benchmark::DoNotOptimize(wind_def.wndx.data());
  }
  per_cell(state, threads, allocs.stop(state));
  if (wind_def.windframe == 0)
    state.counters["max_diff_1thread"] = differs(ref_tau, wind_def.tauwindx);
  state.SetLabel(wind_def.windframe == 0 ? "cell wind and stress" : "cell wind only");
}

void BM_WindLagrangianUpdate(benchmark::State& state) {
  build();
  const int threads = threads_of(state);
  omp_set_num_threads(threads);
  run_def.timehrs = 7.5;
  wind_def.windframe = 0;
  METSTA_EVAL();  // the station wind in wndx, wndy
  wind_def.windframe = 1;
  WIND_LAGRANGIAN_UPDATE();
  AllocCount allocs;
  for (auto _ : state) {
    WIND_LAGRANGIAN_UPDATE();
    benchmark::DoNotOptimize(wind_def.wdragimp.data());
  }
  per_cell(state, threads, allocs.stop(state));
  state.counters["max_diff_1thread"] = differs(ref_drag, wind_def.wdragimp);
}

}  // namespace

BENCHMARK(BM_GradXY)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MetStaEval)
    ->ArgsProduct({{1, 2, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WindLagrangianUpdate)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
