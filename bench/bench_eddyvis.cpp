// Cost of the eddy viscosity and of the wall distance.
//   - FLOW_EDDYVIS on a 1000 x 1000 Cartesian grid of 10 m cells (10^6 cells, the wall ghosts
//     dry, and none or 5 % of the cells dry at random), each turbulence model with the wave
//     terms off, on 1 and 8 threads, in ns per cell and call; and the same call with a model
//     index outside the table, which runs everything but the model step (ghost copy, the
//     gathering of the wall and narrow cells, the serial wall and narrow-cell steps, the face
//     values). With no dry cell inside, the serial steps see only the 4000 edge cells, so the
//     difference between the two grids is about the cost of the serial steps.
//   - DISTANCE2WALL's search, indexed against exhaustive, on square grids of 10^3, 10^4 and
//     10^5 cells with 10 % of them dry at random, on one thread (the indexed one also on 8);
//     the indexed search once with the wet flags unchanged between calls and once with one flag
//     changed before every call (the index refilled).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "boundary/bnd_def.h"
#include "coupling/steer_def.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/intp_face_lib.h"
#include "physics/distance2wall.h"
#include "physics/feature.h"
#include "util/run_def.h"

namespace {

using namespace zor;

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

int built_n = 0;          // cells per side of the grid in grid_def
double built_dry = -1.0;  // and its fraction of dry cells

// An n x n grid of 10 m cells with the flow state the eddy viscosity reads: a shear flow, the
// given fraction of cells dry at random, the wall ghosts dry, the corner flags set.
void build(int n, double dryfrac) {
  if (built_n == n && built_dry == dryfrac) return;
  built_n = n;
  built_dry = dryfrac;
  GRID_DEFAULTS();
  std::vector<float> ci(n), cj(n);
  for (int i = 0; i < n; ++i) ci[i] = cj[i] = 10.0f * (i + 1);
  std::vector<int> types(static_cast<std::size_t>(n) * n, 1);
  std::vector<float> depth(static_cast<std::size_t>(n) * n, 5.0f);
  grid_build_cart(ci, cj, types, depth, "benchmark grid");
  GRID_GEOMETRY_CART();
  const auto& g = grid_def;
  run_def = RunDef{};
  run_def.runmode = 2;
  hydro_def = HydroDef{};
  hydro_def.iturb = 4;  // so that the wall distance is allocated
  hydro_def.cvisharea = hydro_def.cvishor * hydro_def.cvishor * 100.0f;
  hydro_def.cvisharea2 = hydro_def.cvisharea * hydro_def.cvisharea;
  bnd_def = BndDef{};
  steer_def = SteerDef{};
  flow_def = FlowDef{};
  HYDRO_ALLOC();
  INTP_SETUP();
  const int nt = g.ncellstot;
  auto& f = flow_def;
  auto& fr = fric_def;
  for (auto* a : {&fr.ustar, &fr.cfrict}) a->resize(nt, 0.0f);
  std::mt19937 rng(42);
  std::bernoulli_distribution dry(dryfrac);
  for (int i = 1; i <= nt; ++i) {
    f.iwet(i) = i > g.ncells || dry(rng) ? 0 : 1;
    f.h(i) = 2.0f;
    f.uv(i) = 0.5f;
    f.duy(i) = 1e-3f * std::sin(0.01f * g.x(i));
    f.dux(i) = 1e-4f;
    fr.ustar(i) = 0.03f;
    fr.cfrict(i) = 0.003f;
  }
  for (int i = 1; i <= g.ncells; ++i) {
    int ndry = 0;
    for (int k = 1; k <= g.ncface(i); ++k) ndry += f.iwet(g.cell2cell(i, k)) == 0 ? 1 : 0;
    f.iwetdry2(i) = f.iwet(i) == 1 && ndry >= 2 ? 1 : 0;
  }
}

void BM_EddyVis(benchmark::State& state) {
  const int model = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const double dryfrac = static_cast<double>(state.range(2)) / 100.0;
  build(1000, dryfrac);
  DISTANCE2WALL(flow_def.dwall);
  hydro_def.iturb = model;
  omp_set_num_threads(threads);
  FLOW_EDDYVIS();  // the work lists sized
  AllocCount allocs;
  for (auto _ : state) {
    FLOW_EDDYVIS();
    benchmark::DoNotOptimize(flow_def.visk.data());
  }
  state.counters["allocs_per_call"] = allocs.stop(state);
  const double cells = grid_def.ncells;
  state.counters["ns_per_cell"] = benchmark::Counter(
      cells * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
  state.SetLabel((model > 5 ? std::string("no model step") : "model " + std::to_string(model)) +
                 ", " + std::to_string(state.range(2)) + " % dry");
}

void BM_Distance(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int mode = static_cast<int>(state.range(1));  // 0 exhaustive, 1 indexed, 2 refilled
  const int threads = static_cast<int>(state.range(2));
  build(n, 0.10);
  omp_set_num_threads(threads);
  Array1<float> d(grid_def.ncellstot, 0.0f);
  distance2wall_indexed(d);  // the index sized and filled once
  auto& iwet = flow_def.iwet;
  const int flip = grid_def.ncells / 2;
  AllocCount allocs;
  for (auto _ : state) {
    if (mode == 2) iwet(flip) = 1 - iwet(flip);
    if (mode == 0)
      distance2wall_exhaustive(d);
    else
      distance2wall_indexed(d);
    benchmark::DoNotOptimize(d.data());
  }
  state.counters["allocs_per_call"] = allocs.stop(state);
  state.SetLabel(std::string(mode == 0   ? "exhaustive"
                             : mode == 1 ? "indexed"
                                         : "indexed, refilled") +
                 ", " + std::to_string(threads) + " threads");
  state.counters["cells"] = grid_def.ncells;
}

}  // namespace

BENCHMARK(BM_EddyVis)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 7}, {1, 8}, {0, 5}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Distance)
    ->ArgsProduct({{32, 100, 316}, {0, 1, 2}, {1}})
    ->ArgsProduct({{32, 100, 316}, {1, 2}, {8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
