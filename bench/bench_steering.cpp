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
//   - GETWAVE with the default smoothing (3 passes of the breaking field, 1 of the forces, 4 of
//     the period): ns per wave point and call, allocations per call, and whether the next set
//     on the flow cells equals that of one thread.
// Before those, once each, the pair of weight caches: computed and saved (no cache file there)
// against read back (the files of the previous run there), in a scratch folder.
// Last, the per-step steering between two wave runs (WAVEINTERPOL without a wave run: the
// fields interpolated in time, ramped, capped and masked, wave length, orbital velocities and
// the wave mass-flux velocity) on flow grids of 316 x 316 and 1000 x 1000 cells (10^5 and 10^6)
// on 1, 2, 4, 8 threads: ns per cell, allocations per step, and the cost of one
// DISPERSION_CURRENT call timed in the same run beside it.
//
// Usage: bench_steering [Google Benchmark flags] [--flow N] [--wave M] [--cells S]
//   N flow cells per side (default 316), M wave points per side (default 500), S flow cells per
//   side of the per-step steering (default 316 and 1000); CI runs a small case
//   (scripts/run-benchmarks).
// Bind the threads (OMP_WAIT_POLICY=passive OMP_PROC_BIND=close OMP_PLACES=cores).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "alloc_count.h"
#include "base/console.h"
#include "base/diag.h"
#include "boundary/bnd_def.h"
#include "coupling/feature.h"
#include "coupling/steer_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/intp_coef_lib.h"
#include "physics/q3d_def.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_formulas.h"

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
  // The same four strings as open boundaries of the run, where the weight caches find them.
  bnd_def.nbndstr = 4;
  bnd_def.bndstr.resize(4);
  for (int k = 1; k <= 4; ++k) {
    auto& str = bnd_def.bndstr(k);
    const auto& cells = bndcells[k - 1];
    str.ncells = static_cast<int>(cells.size());
    str.cells.resize(str.ncells);
    for (int c = 1; c <= str.ncells; ++c) str.cells(c) = cells[c - 1];
  }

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
  const float a = kGridAngle * kDegToRad, b = kWaveAzim * kDegToRad;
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
  const WaveGridAxes axes = steer_wave_axes();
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

// ---- GETWAVE

// Results of a wave case in the layout of its pass (imod 0: the wave grid's own): a height of
// 1.5 m falling to 0.5 m shorewards, periods of 6 to 9 s, directions of 10 to 30 degrees, and a
// surf zone (breaking flag 1 with its dissipation and forces) in the last fifth of the columns.
void fill_wave_results() {
  auto& w = wave_def;
  const int m = g_case.m;
  for (auto* a : {&w.wvfx, &w.wvfy, &w.wvhgt, &w.wvper, &w.wvdir, &w.wvdiss}) a->resize(m, m, 0.0f);
  w.wvbrk.resize(m, m, 0);
  w.imod = 0;
  w.wvindex = 2026121412;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      const float si = static_cast<float>(i) / m, sj = static_cast<float>(j) / m;
      const bool surf = si > 0.8f;
      w.wvhgt(i, j) = 1.5f - si;
      w.wvper(i, j) = 6.0f + 3.0f * sj;
      w.wvdir(i, j) = 10.0f + 20.0f * sj;
      w.wvbrk(i, j) = surf ? 1 : 0;
      w.wvdiss(i, j) = surf ? -50.0f * (1.0f + sj) : 0.0f;
      w.wvfx(i, j) = surf ? 0.02f * si : 0.0f;
      w.wvfy(i, j) = surf ? 0.005f * sj : 0.0f;
    }
}

// The next set on the flow cells after one call.
struct GetWaveResult {
  std::vector<float> next;
  bool operator==(const GetWaveResult& o) const { return next == o.next; }
};

GetWaveResult getwave_once() {
  {
    ConsoleCapture quiet;
    GETWAVE();
  }
  const auto& s = steer_def;
  GetWaveResult r;
  for (const auto* a : {&s.wavestrx2, &s.wavestry2, &s.Whgt2, &s.Wper2, &s.wunitx2, &s.wunity2,
                        &s.Wbrk2, &s.Wdiss2})
    r.next.insert(r.next.end(), a->data(), a->data() + a->size());
  return r;
}

GetWaveResult g_getwave_ref;

void BM_GetWave(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  double allocs = 0.0;
  for (auto _ : state) {
    ConsoleCapture quiet;
    g_allocs = 0;
    g_counting = true;
    GETWAVE();
    g_counting = false;
    allocs += static_cast<double>(g_allocs.load());
    benchmark::DoNotOptimize(steer_def.Whgt2.data());
  }
  const double points = static_cast<double>(g_case.m) * g_case.m;
  state.counters["ns_per_point"] =
      benchmark::Counter(points * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_call"] = allocs / static_cast<double>(state.iterations());
  state.counters["same_as_1_thread"] = getwave_once() == g_getwave_ref ? 1 : 0;
  omp_set_num_threads(omp_get_num_procs());
}

// ---- The weight caches: both directions computed and saved, then read back.

double time_caches() {
  const auto t0 = std::chrono::steady_clock::now();
  {
    ConsoleCapture quiet;
    STEER_COEF_FLOW2WAVE();
    STEER_COEF_WAVE2FLOW();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void run_cache_pair() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / fmt::format("bench_steering_{}", ::getpid());
  fs::create_directories(dir);
  diag_set_path(dir / kDiagFileName);
  run_def.flowpath = run_def.wavpath = dir.string() + "/";
  {
    // The geometry copies are needed again (the weights' builders read them).
    ConsoleCapture quiet;
    g_case.restart_depth();
    STEER_COEF_SETUP();
  }
  const double build = time_caches();
  const auto bytes = fs::file_size(steer_def.flwavfile) + fs::file_size(steer_def.wavflfile);
  const double read = time_caches();
  fmt::print(
      "Weight caches ({:.1f} MB): computed and saved in {:.3f} s, read in {:.3f} s ({:.1f}x "
      "faster)\n",
      static_cast<double>(bytes) / 1.0e6, build, read, build / std::max(read, 1e-9));
  std::error_code ec;
  fs::remove_all(dir, ec);
  diag_set_path({});
}

// ---- WAVEINTERPOL between two wave runs

// A flow grid of side x side cells of 10 m alone (no wave grid: no wave run happens), 2 to 6 m
// deep, with a current, the two sets of wave fields filled and the model time a quarter of the
// way between the two wave times. Built when the side changes.
int g_interp_side = 0;
std::vector<int> g_interp_sides = {316, 1000};
double g_dispersion_ns = 0.0;

void build_interp_case(int side) {
  if (g_interp_side == side) return;
  g_interp_side = side;
  GRID_DEFAULTS();
  std::vector<float> ci(side), cj(side);
  for (int k = 0; k < side; ++k) ci[k] = cj[k] = 10.0f * (k + 1);
  std::vector<float> depth(static_cast<std::size_t>(side) * side);
  for (std::size_t c = 0; c < depth.size(); ++c)
    depth[c] = 2.0f + 4.0f * static_cast<float>(c % side) / side;
  grid_build_cart(ci, cj, std::vector<int>(depth.size(), 1), depth, "benchmark grid");
  GRID_GEOMETRY_CART();
  const auto& g = grid_def;
  const int nt = g.ncellstot;
  auto& f = flow_def;
  for (auto* a : {&f.h, &f.u, &f.v, &f.us, &f.vs}) a->resize(nt, 0.0f);
  f.iwet.resize(nt, 1);
  for (int c = 1; c <= nt; ++c) {
    f.h(c) = std::max(-g.zb(c), 0.1f);
    f.u(c) = 0.2f + 0.1f * std::sin(0.01f * c);
    f.v(c) = 0.1f * std::cos(0.013f * c);
  }
  run_def.runmode = 3;
  hydro_def.wavemassflux = true;
  STEER_ALLOC_FLOWGRID();
  auto& s = steer_def;
  for (int c = 1; c <= nt; ++c) {
    const float a = 0.001f * c;
    s.Whgt1(c) = 0.8f + 0.2f * std::sin(a);
    s.Whgt2(c) = 1.0f + 0.2f * std::cos(a);
    s.Wper1(c) = 7.0f;
    s.Wper2(c) = 8.0f + std::sin(a);
    s.wunitx1(c) = std::cos(a);
    s.wunity1(c) = std::sin(a);
    s.wunitx2(c) = std::cos(a + 0.2f);
    s.wunity2(c) = std::sin(a + 0.2f);
    s.wavestrx1(c) = s.wavestrx2(c) = 1e-4f;
    s.Wbrk2(c) = 0.5f;
    s.Wdiss2(c) = 10.0f;
  }
  s.tsteer1 = 0.0;
  s.tsteer2 = 1800.0;
  run_def.timesec = 450.0;
  run_def.ramp = 0.8f;

  // One DISPERSION_CURRENT call per cell on one thread, with the cells' own inputs.
  const int n = g.ncells;
  float sink = 0.0f;
  const auto t0 = std::chrono::steady_clock::now();
  for (int c = 1; c <= n; ++c) {
    float C = 0.0f, Cg = 0.0f, sigma = 0.0f, k = 0.0f;
    DISPERSION_CURRENT(0.3f, f.h(c), f.u(c), f.v(c), kTwoPi / s.Wper2(c), C, Cg, sigma, k);
    sink += k;
  }
  g_dispersion_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / n;
  benchmark::DoNotOptimize(sink);
}

void BM_WaveInterpol(benchmark::State& state) {
  build_interp_case(static_cast<int>(state.range(0)));
  const int threads = static_cast<int>(state.range(1));
  omp_set_num_threads(threads);
  double allocs = 0.0;
  for (auto _ : state) {
    g_allocs = 0;
    g_counting = true;
    WAVEINTERPOL();
    g_counting = false;
    allocs += static_cast<double>(g_allocs.load());
    benchmark::DoNotOptimize(steer_def.Whgt.data());
  }
  const double cells = grid_def.ncells;
  state.counters["ns_per_cell"] =
      benchmark::Counter(cells * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["dispersion_ns"] = g_dispersion_ns;
  state.counters["allocs_per_step"] = allocs / static_cast<double>(state.iterations());
  omp_set_num_threads(omp_get_num_procs());
}

int usage() {
  std::fputs("usage: bench_steering [benchmark flags] [--flow N] [--wave M] [--cells S]\n", stderr);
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
    } else if (arg == "--cells" && a + 1 < argc) {
      // Side of the flow grid of the per-step steering (default 316 and 1000).
      g_interp_sides = {std::atoi(argv[++a])};
      if (g_interp_sides[0] < 2) return usage();
    } else if (arg == "--wave" && a + 1 < argc) {
      g_case.m = std::atoi(argv[++a]);
      if (g_case.m < 2) return usage();
    } else {
      return usage();
    }
  }
  g_case.build();
  run_cache_pair();
  fmt::print(
      "Flow grid {} x {} cells of {} m at {} deg ({} cells), wave grid {} x {} points at {} "
      "deg; weights of both directions built in {:.2f} s\n",
      g_case.n, g_case.n, SteeringCase::kCell, SteeringCase::kGridAngle, grid_def.ncells, g_case.m,
      g_case.m, SteeringCase::kWaveAzim, g_case.build_s);
  std::fflush(stdout);
  omp_set_num_threads(1);
  g_setwave_ref = setwave_once();
  fill_wave_results();
  g_getwave_ref = getwave_once();
  omp_set_num_threads(omp_get_num_procs());

  std::vector<int> thread_counts;
  for (int t : {1, 2, 4})
    if (t <= omp_get_num_procs()) thread_counts.push_back(t);
  for (int t : thread_counts)
    benchmark::RegisterBenchmark("SETWAVE", BM_SetWave)
        ->Arg(t)
        ->ArgName("threads")
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  for (int t : thread_counts)
    benchmark::RegisterBenchmark("GETWAVE", BM_GetWave)
        ->Arg(t)
        ->ArgName("threads")
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  std::vector<int> interp_threads;
  for (int t : {1, 2, 4, 8})
    if (t <= omp_get_num_procs()) interp_threads.push_back(t);
  for (int side : g_interp_sides)
    for (int t : interp_threads)
      benchmark::RegisterBenchmark("WAVEINTERPOL", BM_WaveInterpol)
          ->Args({side, t})
          ->ArgNames({"side", "threads"})
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
