// Cost of the cell gradient GRADXY on a 1000 x 1000 Cartesian grid of 10 m cells (10^6
// cells): the plain Green-Gauss sum, the wet/dry form, and the form with a slope limiter
// (MINMOD and BJ); and on a triangle mesh of about 10^6 cells with its nodes moved off the
// lattice: method 2 (Green-Gauss with the lagged reconstruction correction, as the flow model
// calls it every outer iteration) against plain Green-Gauss on the same stencils. Each with
// 1, 2 and all threads.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/grid_mesh.h"
#include "grid/intp_face_lib.h"

namespace {

constexpr int kNx = 1000, kNy = 1000;

// Which grid grid_def holds: the benchmarks share the one grid module.
enum class Built { none, cartesian, mesh };
Built built = Built::none;

struct Fields {
  zor::Array1<float> phi, gx, gy;
};

// A smooth field on the grid in grid_def and room for its gradient.
void fill_fields(Fields& f) {
  const auto& g = zor::grid_def;
  f.phi.resize(g.ncellstot, 0.0f);
  for (int i = 1; i <= g.ncellstot; ++i)
    f.phi(i) = std::sin(0.003f * g.x(i)) * std::cos(0.002f * g.y(i));
  f.gx.resize(g.ncellstot, 0.0f);
  f.gy.resize(g.ncellstot, 0.0f);
}

Fields& setup(int islopelim) {
  static Fields f;
  static int built_for = -1;
  auto& g = zor::grid_def;
  if (built_for != islopelim || built != Built::cartesian) {
    if (built_for < 0 || built != Built::cartesian) {
      built = Built::cartesian;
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
    fill_fields(f);
    built_for = islopelim;
  }
  return f;
}

void run(benchmark::State& state, int iopt, int ilim) {
  Fields& f = setup(ilim);
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  for (auto _ : state) {
    zor::GRADXY(zor::flow_def.iwet, f.phi, iopt, zor::der_def.ideriv, ilim, f.gx, f.gy);
    benchmark::DoNotOptimize(f.gx.data());
  }
  state.counters["threads"] = threads;
  state.SetItemsProcessed(state.iterations() * zor::grid_def.ncells);
}

// Triangle mesh on a 708 x 708 lattice of nodes 10 m apart (999 698 cells), every square cut
// along alternating diagonals and the interior nodes moved by up to +-20 % of the spacing in x
// and y (a fixed linear congruential sequence), built in memory through the mesh reader's
// connectivity and geometry steps.
Fields& setup_mesh() {
  static Fields f;
  if (built == Built::mesh) return f;
  built = Built::mesh;
  constexpr int n = 708;
  constexpr double h = 10.0, jitter = 0.2;
  auto& g = zor::grid_def;
  zor::GRID_DEFAULTS();
  g.igridtype = 2;
  g.nnodes = n * n;
  g.ncells = 2 * (n - 1) * (n - 1);
  g.ncellspoly = g.ncells;
  g.ncellsreg = g.ncellsjnt = 0;
  g.nmaxfaces = 3;
  g.ncellstot = g.ncells;
  for (auto* a : {&g.xnode, &g.ynode, &g.zbnode}) a->resize(g.nnodes, 0.0f);
  for (auto* a : {&g.xnoded, &g.ynoded}) a->resize(g.nnodes, 0.0);
  std::uint64_t state = 12345;
  const auto next = [&state] {  // uniform in [-1, 1)
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  };
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int j = r * n + c + 1;
      double x = c * h, y = r * h;
      const double jx = next(), jy = next();
      if (r > 0 && r < n - 1 && c > 0 && c < n - 1) {
        x += jitter * h * jx;
        y += jitter * h * jy;
      }
      g.xnoded(j) = x;
      g.ynoded(j) = y;
      g.xnode(j) = static_cast<float>(x);
      g.ynode(j) = static_cast<float>(y);
      g.zbnode(j) = -5.0f;
    }
  g.cell2node.resize(g.ncellstot, 3, 0);
  g.ncface.resize(g.ncellstot, 3);
  int i = 0;
  const auto id = [](int c, int r) { return r * n + c + 1; };
  const auto add = [&](int a, int b, int c) {
    ++i;
    g.cell2node(i, 1) = a;
    g.cell2node(i, 2) = b;
    g.cell2node(i, 3) = c;
  };
  for (int r = 0; r < n - 1; ++r)
    for (int c = 0; c < n - 1; ++c) {
      const int sw = id(c, r), se = id(c + 1, r), ne = id(c + 1, r + 1), nw = id(c, r + 1);
      if ((r + c) % 2 == 0) {
        add(sw, se, ne);
        add(sw, ne, nw);
      } else {
        add(sw, se, nw);
        add(se, ne, nw);
      }
    }
  zor::mesh_source = zor::MeshSource{};
  zor::mesh_source.cellline.assign(static_cast<std::size_t>(g.ncellstot) + 1, 0);
  zor::MESH_STRING_GHOSTS();
  zor::MESH_NODE2CELL(false);
  zor::MESH_CELL2CELL();
  zor::MESH_BOUNDARY_GHOSTS(false, false);
  zor::MESH_NODE2CELL(false);
  zor::MESH_LLEC2LLEC();
  zor::mesh_source.cellline.resize(static_cast<std::size_t>(g.ncellstot) + 1, 0);
  g.ncellsfull = g.nnodes;
  zor::GRID_GEOMETRY_2DM(false);
  zor::flow_def.iwet.resize(g.ncellstot, 1);
  zor::INTP_SETUP();
  zor::DERIV_DEFAULTS();
  zor::DERIV_INIT();
  fill_fields(f);
  return f;
}

void run_mesh(benchmark::State& state, int ider) {
  Fields& f = setup_mesh();
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  for (auto _ : state) {
    zor::GRADXY(zor::flow_def.iwet, f.phi, 1, ider, 0, f.gx, f.gy);
    benchmark::DoNotOptimize(f.gx.data());
  }
  state.counters["threads"] = threads;
  state.counters["cells"] = zor::grid_def.ncells;
  state.SetItemsProcessed(state.iterations() * zor::grid_def.ncells);
}

void BM_GradxyPlain(benchmark::State& s) { run(s, 0, 0); }
void BM_GradxyWetDry(benchmark::State& s) { run(s, 1, 0); }
void BM_GradxyMinmod(benchmark::State& s) { run(s, 1, 1); }
void BM_GradxyBJ(benchmark::State& s) { run(s, 1, 5); }
void BM_GradxyMeshCbggcr(benchmark::State& s) { run_mesh(s, 2); }
void BM_GradxyMeshCbgg(benchmark::State& s) { run_mesh(s, 1); }

}  // namespace

BENCHMARK(BM_GradxyPlain)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradxyWetDry)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradxyMinmod)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradxyBJ)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradxyMeshCbggcr)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GradxyMeshCbgg)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
