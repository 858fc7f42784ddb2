// Cost of the wave-flow exchange on a coupled case of working size: a Cartesian flow grid of
// n x n cells of 10 m (default 316 x 316, about 10^5 cells) turned by 30 degrees, under a wave
// grid of m x m points (default 500 x 500) turned by -15 degrees that covers the flow grid and
// reaches 10% of its side beyond it on every side. The weights of both directions come from
// the grid library's builders (no cache file), the boundary strings are the four edges.
// The flow state: levels, a current and a bed that vary smoothly over the grid, every cell wet;
// the transfer methods are the defaults (level with the tide change, the mean current, the bed).
//
// Timed, on 1, 2, 4 threads (those the machine has):
//   - SETWAVE: ns per wave point and call, the allocations per call (the console lines only),
//     and whether the exchange arrays equal those of one thread.
//
// Usage: bench_steering [Google Benchmark flags] [--flow N] [--wave M]
//   N flow cells per side (default 316), M wave points per side (default 500); CI runs a small
//   case (scripts/run-benchmarks).
// Bind the threads (OMP_WAIT_POLICY=passive OMP_PROC_BIND=close OMP_PLACES=cores).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "alloc_count.h"
#include "base/console.h"
#include "coupling/steer_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/intp_coef_lib.h"
#include "physics/q3d_def.h"
#include "util/gravity.h"
#include "util/run_def.h"
#include "wave/wave_def.h"

namespace {

using namespace zor;

// ---- The coupled case. Built once into the model's modules (grid_def, flow_def, wave_def,
// steer_def); a benchmark of another exchange routine (GETWAVE, the weight caches) reuses it
// as it stands: the wave-to-flow weights are built too, and the wave-grid results are there to
// be filled.
struct SteeringCase {
  int n = 316;  // flow cells per side
  int m = 500;  // wave points per side
  static constexpr float kCell = 10.0f;
  static constexpr float kGridAngle = 30.0f, kWaveAzim = -15.0f;
  static constexpr float kXorigin = 5000.0f, kYorigin = 2000.0f;
  double build_s = 0.0;       // time to build the weights of both directions (s)
  Array2<float> wvdep_start;  // the wave depth before any transfer
  std::vector<std::vector<int>> bndcells;

  void build();
  // Puts the wave model's depth back to its start (SETWAVE updates it).
  void restart_depth() const { wave_def.wvdep = wvdep_start; }
};

SteeringCase g_case;

void SteeringCase::build() {
  // Flow grid: cell (i, j) of the full grid is (j-1) n + i, all active, 5 to 15 m deep.
  GRID_DEFAULTS();
  std::vector<float> ci(n), cj(n);
  for (int k = 0; k < n; ++k) ci[k] = cj[k] = kCell * (k + 1);
  std::vector<float> depth(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      depth[static_cast<std::size_t>(j) * n + i] = 5.0f + 10.0f * (i + 0.5f) / n;
  auto& g = grid_def;
  g.gridangle = kGridAngle;
  g.xorigin = kXorigin;
  g.yorigin = kYorigin;
  grid_build_cart(ci, cj, std::vector<int>(depth.size(), 1), depth, "benchmark grid");
  GRID_GEOMETRY_CART();
  std::vector<int> west, south, east, north;
  for (int j = 1; j <= n; ++j) {
    west.push_back(g.idactive((j - 1) * n + 1));
    east.push_back(g.idactive((j - 1) * n + n));
  }
  for (int i = 1; i <= n; ++i) {
    south.push_back(g.idactive(i));
    north.push_back(g.idactive((n - 1) * n + i));
  }
  bndcells = {west, south, east, north};

  // Flow state: level 0 to 0.5 m along y, a current of 0.3 to 0.8 m/s, a wave mass flux of a
  // tenth of it; every cell wet.
  auto& f = flow_def;
  const int nt = g.ncellstot;
  for (auto* a : {&f.p, &f.u, &f.v, &f.us, &f.vs}) a->resize(nt, 0.0f);
  f.iwet.resize(nt, 1);
  for (int c = 1; c <= nt; ++c) {
    const float sx = g.x(c) / (n * kCell), sy = g.y(c) / (n * kCell);
    f.p(c) = kGrav * 0.5f * sy;
    f.u(c) = 0.3f + 0.5f * sx;
    f.v(c) = 0.2f * sy;
    f.us(c) = 0.1f * f.u(c);
    f.vs(c) = 0.1f * f.v(c);
  }
  run_def.runmode = 3;
  run_def.iwavwse = 3;
  run_def.iwavvel = 1;
  run_def.iwavzb = 1;
  q3d_def.iq3dwavvel = 1;

  // Wave grid: m x m square cells over the flow grid and a tenth of its side beyond it, turned
  // about the flow grid's centre; 8 m deep (the depth file's) until the flow's bed replaces it.
  auto& w = wave_def;
  const float side = 1.2f * n * kCell, h = side / static_cast<float>(m);
  const float a = kGridAngle * 0.017453292f, b = kWaveAzim * 0.017453292f;
  const float half = 0.5f * n * kCell;
  const float xc = kXorigin + half * (std::cos(a) - std::sin(a));
  const float yc = kYorigin + half * (std::sin(a) + std::cos(a));
  w.wvni = w.wvnj = m;
  w.wvdx.resize(m, h);
  w.wvdy.resize(m, h);
  w.wvdep.resize(m, m, 8.0f);
  for (auto* arr : {&w.wveta, &w.wvu, &w.wvv}) arr->resize(m, m, 0.0f);
  w.wvx0 = xc - 0.5f * side * (std::cos(b) - std::sin(b));
  w.wvy0 = yc - 0.5f * side * (std::sin(b) + std::cos(b));
  w.wvazim = kWaveAzim;
  STEER_COEF_SETUP();
  auto& s = steer_def;
  s.tideflow = 0.1f;
  s.tidewave = 0.3f;
  s.extrapflow = 2.0f * kCell;
  s.extrapwave = 2.0f * h;

  // The weights, built as the steering start builds them when no cache file matches.
  WaveGridAxes axes;
  axes.ni = s.wni;
  axes.nj = s.wnj;
  axes.x0w = s.wx0;
  axes.y0w = s.wy0;
  axes.thetaw = s.wazim;
  axes.xw = s.xwave;
  axes.yw = s.ywave;
  axes.dxw = s.dxwave;
  axes.dyw = s.dywave;
  const auto t0 = std::chrono::steady_clock::now();
  {
    ConsoleCapture quiet;
    INTP_COEF_MESH2PTS(g.ncells, g.ncellstot, g.nmaxfaces, g.xorigin, g.yorigin, g.gridangle, g.x,
                       g.y, g.dx, g.dy, g.cell2cell, g.idirface, g.ncface, axes, s.extrapflow,
                       bndcells, s.iflwav, s.cflwav);
    INTP_COEF_WAV2FLOW(axes, g.ncells, g.ncellstot, g.xorigin, g.yorigin, g.gridangle, g.x, g.y,
                       s.extrapwave, s.iwavfl, s.cwavfl);
  }
  build_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  STEER_FREE_TEMP();
  wvdep_start = w.wvdep;
}

// ---- SETWAVE

// The exchange arrays after one call from the start depth, on one thread.
struct SetWaveResult {
  Array2<float> wvdep, wveta, wvu, wvv;
  bool operator==(const SetWaveResult& o) const {
    auto same = [](const Array2<float>& x, const Array2<float>& y) {
      return std::equal(x.data(), x.data() + x.size(), y.data(), y.data() + y.size());
    };
    return same(wvdep, o.wvdep) && same(wveta, o.wveta) && same(wvu, o.wvu) && same(wvv, o.wvv);
  }
};

SetWaveResult setwave_once() {
  g_case.restart_depth();
  {
    ConsoleCapture quiet;
    SETWAVE();
  }
  const auto& w = wave_def;
  return {w.wvdep, w.wveta, w.wvu, w.wvv};
}

SetWaveResult g_setwave_ref;

void BM_SetWave(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  g_case.restart_depth();
  double allocs = 0.0;
  for (auto _ : state) {
    ConsoleCapture quiet;
    g_allocs = 0;
    g_counting = true;
    SETWAVE();
    g_counting = false;
    allocs += static_cast<double>(g_allocs.load());
    benchmark::DoNotOptimize(wave_def.wvdep.data());
  }
  const double points = static_cast<double>(g_case.m) * g_case.m;
  state.counters["ns_per_point"] =
      benchmark::Counter(points * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_call"] = allocs / static_cast<double>(state.iterations());
  state.counters["same_as_1_thread"] = setwave_once() == g_setwave_ref ? 1 : 0;
  omp_set_num_threads(omp_get_num_procs());
}

int usage() {
  std::fputs("usage: bench_steering [benchmark flags] [--flow N] [--wave M]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int a = 1; a < argc; ++a) {
    const std::string_view arg = argv[a];
    if (arg == "--flow" && a + 1 < argc) {
      g_case.n = std::atoi(argv[++a]);
      if (g_case.n < 2) return usage();
    } else if (arg == "--wave" && a + 1 < argc) {
      g_case.m = std::atoi(argv[++a]);
      if (g_case.m < 2) return usage();
    } else {
      return usage();
    }
  }
  g_case.build();
  fmt::print(
      "Flow grid {} x {} cells of {} m at {} deg ({} cells), wave grid {} x {} points at {} "
      "deg; weights of both directions built in {:.2f} s\n",
      g_case.n, g_case.n, SteeringCase::kCell, SteeringCase::kGridAngle, grid_def.ncells, g_case.m,
      g_case.m, SteeringCase::kWaveAzim, g_case.build_s);
  std::fflush(stdout);
  omp_set_num_threads(1);
  g_setwave_ref = setwave_once();
  omp_set_num_threads(omp_get_num_procs());

  // Benchmarks of the other exchange routines register here, on the same case and threads.
  std::vector<int> thread_counts;
  for (int t : {1, 2, 4})
    if (t <= omp_get_num_procs()) thread_counts.push_back(t);
  for (int t : thread_counts)
    benchmark::RegisterBenchmark("SETWAVE", BM_SetWave)
        ->Arg(t)
        ->ArgName("threads")
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
