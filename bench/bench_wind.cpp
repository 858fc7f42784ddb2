// Cost of the per-step wind evaluations on a 1000 x 1000 Cartesian grid of 10 m cells (10^6
// cells), on 1, 2 and all threads, against one GRADXY of the grid (plain Green-Gauss):
//   - METSTA_EVAL with 10 met stations around the grid (station interpolation in time, the
//     weighted sum of the station winds per cell, and in the Eulerian frame the stress per
//     cell; the Lagrangian frame stops at the cell wind);
//   - WIND_LAGRANGIAN_UPDATE with the wind of the stations in every cell and a current field;
//   - WINDPRESFIELD_EVAL between two snapshots of a wind-and-pressure file (time interpolation
//     of wind and pressure, the stress, the pressure gradient), against one GRADXY;
//   - the step that takes a new 400 x 400 snapshot onto the cells, against one INTP_CURV2TEL of
//     the two wind components;
//   - reading the cache of the wind-to-flow weights of the 10^6 cells.
// Each reports ns per cell and call, the allocations per call, and (for the wind routines)
// whether the result differs from the one-thread result.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/intp_coef_lib.h"
#include "grid/intp_face_lib.h"
#include "grid/intp_read_lib.h"
#include "util/run_def.h"
#include "wind/feature.h"
#include "wind/wind_coef_cache.h"
#include "wind/wind_field.h"
#include "wind/wind_grid.h"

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
  for (auto* a : {&f.u, &f.v, &f.us, &f.vs, &f.p, &f.dpx, &f.dpy}) a->resize(nt, 0.0f);
  f.pk.resize(nt, g.nmaxfaces, 0.0f);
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
  GRADXY(flow_def.iwet, phi, 0, der_def.ideriv, 0, gx, gy);
  AllocCount allocs;
  for (auto _ : state) {
    GRADXY(flow_def.iwet, phi, 0, der_def.ideriv, 0, gx, gy);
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

// A 400 x 400 wind grid over the model grid (rows from the north, 25.06 m apart), its weights,
// two snapshots of wind and pressure on the cells, and the first snapshot on the wind grid.
constexpr int kWind = 400;
std::vector<float> ref_field;

void build_field() {
  build();
  static bool built = false;
  if (built) return;
  built = true;
  auto& w = wind_def;
  auto& g = grid_def;
  const int nt = g.ncellstot;
  w.niwnd = w.njwnd = kWind;
  const float step = 10000.0f / (kWind - 1);
  w.xwnd.resize(kWind, kWind);
  w.ywnd.resize(kWind, kWind);
  w.uwndgrd.resize(kWind, kWind);
  w.vwndgrd.resize(kWind, kWind);
  w.pwndgrd.resize(kWind, kWind);
  for (int i = 1; i <= kWind; ++i)
    for (int j = 1; j <= kWind; ++j) {
      w.xwnd(i, j) = step * (j - 1);
      w.ywnd(i, j) = 10000.0f - step * (i - 1);
      w.uwndgrd(i, j) = 8.0f + 3.0f * std::sin(0.01f * j);
      w.vwndgrd(i, j) = -4.0f + 2.0f * std::cos(0.013f * i);
      w.pwndgrd(i, j) = 1000.0f + 0.02f * (i + j);
    }
  INTP_COEF_WIND2FLOW(kWind, kWind, w.xwnd, w.ywnd, nt, g.ncells, g.xglobal, g.yglobal, w.iwndcell,
                      w.wndwts);
  for (auto* a : {&w.uwnd1, &w.vwnd1, &w.uwnd2, &w.vwnd2, &w.patm1, &w.patm2, &w.pressatm,
                  &w.dpatmx, &w.dpatmy, &w.pahead, &w.qlevel, &w.gqx, &w.gqy})
    a->resize(nt, 0.0f);
  w.paheadk.resize(nt, g.nmaxfaces, 0.0f);
  for (int i = 1; i <= nt; ++i) {
    w.uwnd1(i) = 6.0f + 0.001f * g.x(i);
    w.vwnd1(i) = -3.0f;
    w.uwnd2(i) = 9.0f;
    w.vwnd2(i) = -1.0f - 0.0002f * g.y(i);
    w.patm1(i) = 101000.0f + 0.05f * g.x(i);
    w.patm2(i) = 100500.0f + 0.08f * g.y(i);
  }
}

// The field step between snapshots: the snapshot times are 7 h and 8 h, the time 7.5 h.
void BM_WindPresFieldEval(benchmark::State& state) {
  build_field();
  const int threads = threads_of(state);
  omp_set_num_threads(threads);
  auto& w = wind_def;
  w.wndfldon = w.presfldon = true;
  w.wndfldkind = 6;
  w.windframe = 0;
  w.wndeof = true;  // nothing more to read
  w.twnd1 = w.tpres1 = 7.0;
  w.twnd2 = w.tpres2 = 8.0;
  run_def.timehrs = 7.5;
  WINDPRESFIELD_EVAL();
  AllocCount allocs;
  for (auto _ : state) {
    WINDPRESFIELD_EVAL();
    benchmark::DoNotOptimize(w.dpatmx.data());
  }
  per_cell(state, threads, allocs.stop(state));
  state.counters["max_diff_1thread"] = differs(ref_field, w.tauwindx);
}

// A new snapshot of wind and pressure onto the cells (the reading of the file aside).
void BM_MetSnapshotStep(benchmark::State& state) {
  build_field();
  const int threads = threads_of(state);
  omp_set_num_threads(threads);
  wind_def.wndfac = 1.0f;
  met_snapshot_step(true);
  AllocCount allocs;
  for (auto _ : state) {
    met_snapshot_step(true);
    benchmark::DoNotOptimize(wind_def.patm2.data());
  }
  per_cell(state, threads, allocs.stop(state));
}

// One grid-to-cell interpolation of the two wind components, for comparison.
void BM_IntpCurv2Tel(benchmark::State& state) {
  build_field();
  const int threads = threads_of(state);
  omp_set_num_threads(threads);
  auto& w = wind_def;
  const auto& g = grid_def;
  AllocCount allocs;
  for (auto _ : state) {
    INTP_CURV2TEL(kWind, kWind, g.ncellstot, g.ncells, w.iwndcell, w.wndwts, -9999.0f, -100.0f,
                  100.0f, 0.0f, w.uwndgrd, w.uwnd2, w.vwndgrd, w.vwnd2);
    benchmark::DoNotOptimize(w.uwnd2.data());
  }
  per_cell(state, threads, allocs.stop(state));
}

// Reading the weights of the 10^6 cells from their cache file.
void BM_WindCoefCacheRead(benchmark::State& state) {
  build_field();
  auto& w = wind_def;
  const auto& g = grid_def;
  const std::string file = "bench_Intpcoef_wndfl.bin";
  WindCoefKey key{g.ncells, g.ncellstot, w.niwnd, w.njwnd, 0};
  key.fingerprint =
      wind_coef_fingerprint(w.niwnd, w.njwnd, w.xwnd, w.ywnd, g.ncells, g.xglobal, g.yglobal);
  std::string why;
  if (!wind_coef_cache_write(file, key, w.iwndcell, w.wndwts, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  Array2<int> ij(g.ncellstot, 2);
  Array2<float> wts(g.ncellstot, 4);
  for (auto _ : state) {
    key.fingerprint =
        wind_coef_fingerprint(w.niwnd, w.njwnd, w.xwnd, w.ywnd, g.ncells, g.xglobal, g.yglobal);
    if (!wind_coef_cache_read(file, key, ij, wts, why)) state.SkipWithError(why.c_str());
    benchmark::DoNotOptimize(ij.data());
  }
  std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_WindPresFieldEval)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MetSnapshotStep)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IntpCurv2Tel)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindCoefCacheRead)->Unit(benchmark::kMillisecond)->UseRealTime();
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
