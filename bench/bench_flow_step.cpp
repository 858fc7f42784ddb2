// Cost of the flow step's outer iteration on a 1000 x 1000 basin (1 m cells, 2 m deep) whose
// level is tilted by 1 cm over the basin, on 1, 2, 4 and 8 threads:
//   - time per cell and outer iteration, whole and without the three linear solves, with the
//     speed-up over one thread, per kernel;
//   - heap allocations during whole flow steps (counted by a replaced operator new);
//   - the start-up time at 10^6 cells against 2.5 10^5 cells;
//   - bytes each kernel streams per cell (counted from the arrays it reads and writes) and the
//     achieved bandwidth, beside a plain copy of two large arrays measured in the same run.
// Usage: bench_flow_step [cells per side, default 1000]
#include <fmt/format.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "base/console.h"
#include "boundary/feature.h"
#include "discretisation/deferred_corrections.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "physics/feature.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "solvers/solvers.h"
#include "util/run_def.h"

namespace {

using namespace zor;
namespace fs = std::filesystem;

// Writes the basin (grid, tilted level, card file) into dir; returns the card file.
std::string write_basin(const fs::path& dir, int n) {
  fs::create_directories(dir);
  CartGridDescription grid;
  for (int i = 1; i <= n; ++i) grid.coordsi.push_back(i);
  grid.coordsj = grid.coordsi;
  grid.celltypes.assign(static_cast<std::size_t>(n) * n, 1);
  grid.depth.assign(static_cast<std::size_t>(n) * n, 2.0f);
  if (auto e = grid_write_cart_file(dir / "basin_grid.h5", grid); !e.empty())
    throw std::runtime_error(e);
  LevelDescription level;
  level.sx = 0.01 / n;
  if (auto e = initcond_write_file(dir / "basin_init.h5", initcond_levels(n, n, 1.0, 1.0, level));
      !e.empty())
    throw std::runtime_error(e);
  std::string cards;
  for (const auto& l : grid_cart_cards("basin_grid.h5", "Grid")) cards += l + "\n";
  cards +=
      "INITIAL_CONDITION_FILE basin_init.h5\nWATER_PONDING ON\n"
      "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 1.0 hrs\nHYDRO_TIMESTEP 10.0 sec\n"
      "END_PARAMETERS\n";
  const fs::path card = dir / "basin.zrcards";
  FILE* f = std::fopen(card.c_str(), "w");
  std::fputs(cards.c_str(), f);
  std::fclose(f);
  return card.string();
}

// Seconds spent in each call of the flow initialisation, by name.
std::vector<std::pair<std::string, double>> g_init_times;

// The model's feature table with every initialisation call timed.
FeatureTable timed_table() {
  FeatureTable t = flow_feature_table();
  auto wrap = [](FeatureCall& c) {
    if (!c.run) return;
    auto run = c.run;
    const std::string name(c.name);
    c.run = [run, name] {
      const double t0 = omp_get_wtime();
      run();
      g_init_times.push_back({name, omp_get_wtime() - t0});
    };
  };
  for (auto* list : {&t.defaults, &t.module_init, &t.summaries, &t.start_state, &t.state_completion,
                     &t.start_files, &t.start_output})
    for (auto& c : *list) wrap(c);
  for (auto& c : t.grid_read) wrap(c);
  wrap(t.grid_geometry_cart);
  wrap(t.flow_wetdry);
  return t;
}

// Program set-up and flow initialisation of a card file; returns the seconds it took.
double init_run(const std::string& card) {
  const char* argv[] = {"zor", card.c_str()};
  ConsoleCapture quiet;
  RUN_MODE_SETUP(2, argv);
  BANNER_PRINT();
  g_init_times.clear();
  const FeatureTable t = timed_table();
  const double t0 = omp_get_wtime();
  flow_init(t);
  return omp_get_wtime() - t0;
}

// The start-up calls that took longest.
void print_init_times(const char* label) {
  auto v = g_init_times;
  std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  fmt::print("  {}:", label);
  for (std::size_t i = 0; i < std::min<std::size_t>(6, v.size()); ++i)
    fmt::print(" {} {:.2f} s;", v[i].first, v[i].second);
  fmt::print("\n");
}

struct Kernel {
  const char* name;
  std::function<void()> run;
  double bytes_per_cell;  // arrays read and written, per computational cell
  bool solve;
  double seconds = 0.0;
};

// The outer iteration of the flow step, one kernel at a time. Bytes: 4 per float or int per
// cell, 16 per (cell, 4 faces) array; reads of neighbour values counted once (they come from
// cache on a structured numbering).
std::vector<Kernel> outer_iteration() {
  auto& f = flow_def;
  constexpr double c = 4.0, fc = 16.0;
  return {
      {"momentum assembly", [&f] { COEFFSOURCESINK_UV(momentum_face_coefficient(f.advscheme)); },
       18 * c + 8 * fc, false},
      {"deferred correction",
       [&f] {
         momentum_deferred_correction(flow_faces(), flow_def.skewcor, f.advscheme, f.u, f.v, f.dux,
                                      f.duy, f.dvx, f.dvy, f.su, f.sv);
       },
       8 * c + 2 * fc, false},
      {"momentum boundaries", [] { BOUND_UV(); }, 6 * c, false},
      {"u solve", [&f] { SOLVE(flow_def.iwet, f.acoef, f.su, f.spu, f.rsu, f.u, 2); }, 0, true},
      {"v solve", [&f] { SOLVE(flow_def.iwet, f.acoef, f.sv, f.spv, f.rsv, f.v, 3); }, 0, true},
      {"pressure-correction assembly", [] { COEFSOURCESINK_PP(); }, 20 * c + 6 * fc, false},
      {"pressure-correction boundaries", [] { BOUND_PP(); }, 1 * c, false},
      {"p' solve", [&f] { SOLVE(flow_def.iwet, f.acoef, f.su, f.sp, f.rspp, f.pp, 1); }, 0, true},
      {"face coupling", [] { PVFC(); }, 14 * c + 3 * fc, false},
      {"gradients, face values", [] { flow_face_values(); }, 14 * c + 5 * fc, false},
      {"flux boundaries",
       [] {
         FLUX_DISTRIBUTE();
         FLUXBND_FACEFLUX();
       },
       0, false},
      {"friction", [] { FRIC_EVAL(); }, 10 * c, false},
      {"eddy viscosity", [] { FLOW_EDDYVIS(); }, 10 * c + 2 * fc, false},
      {"extremes, convergence",
       [] {
         FLOW_STEP_STAT(0);
         FLOW_CONVERGENCE();
       },
       4 * c, false},
  };
}

// Copy bandwidth of two arrays of n floats (read + write), GB/s.
double copy_bandwidth(int n) {
  std::vector<float> a(static_cast<std::size_t>(n), 1.0f), b(static_cast<std::size_t>(n));
  double best = 1e30;
  for (int r = 0; r < 5; ++r) {
    const double t0 = omp_get_wtime();
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) b[i] = a[i];
    best = std::min(best, omp_get_wtime() - t0);
  }
  return 8.0 * n / best / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const fs::path root = fs::temp_directory_path() / fmt::format("zor_bench_flow_{}", getpid());

  // Start-up time at a quarter of the cells, then at the full size.
  const double tq = init_run(write_basin(root / "quarter", n / 2));
  print_init_times("quarter");
  HYDRO_DEALLOC();
  const double tf = init_run(write_basin(root / "full", n));
  print_init_times("full");
  const int ncells = grid_def.ncells;
  fmt::print("start-up: {:.2f} s at {} cells, {:.2f} s at {} cells, ratio {:.2f}\n", tq,
             (n / 2) * (n / 2), tf, ncells, tf / tq);

  // Heap allocations during two whole flow steps (after one to warm up).
  {
    ConsoleCapture quiet;
    run_def.maxit = 5;
    FLOW_TIME_ADVANCE();
    FLOW_IMP();
    UPDATE();
    g_allocs = 0;
    g_counting = true;
    for (int s = 0; s < 2; ++s) {
      FLOW_TIME_ADVANCE();
      FLOW_IMP();
      UPDATE();
    }
    g_counting = false;
  }
  fmt::print("heap allocations in 2 flow steps (console and diagnostic lines included): {}\n",
             g_allocs.load());
  // The step's routines that print nothing, one at a time.
  {
    long allocs = 0;
    const std::vector<std::function<void()>> quiet_routines = {
        [] { BND_UPDATE(); },      [] { FLOW_WETDRY(); },     [] { FLOW_SRCSNK_STATIC(); },
        [] { VELFACE_ETA(); },     [] { FLOW_STEP_STAT(0); }, [] { UPDATE(); },
        [] { FLOW_GRAD_INTERP(); }};
    for (const auto& routine : quiet_routines) {
      g_allocs = 0;
      g_counting = true;
      routine();
      g_counting = false;
      allocs += g_allocs.load();
    }
    fmt::print("heap allocations in the step's routines that print nothing: {}\n", allocs);
  }

  // Kernels of the outer iteration per thread count.
  auto kernels = outer_iteration();
  // Each kernel keeps its fastest of `reps` outer iterations: on a shared machine a thread that
  // loses its core stalls a whole parallel loop.
  const int reps = 5;
  std::vector<double> whole1(1), rest1(1);
  fmt::print("\n{:>8} {:>14} {:>14} {:>9} {:>9} {:>10} {:>10}\n", "threads", "whole ns/cell",
             "no-solve ns/c", "speed-up", "no-solve", "GB/s", "copy GB/s");
  double whole_1 = 0.0, rest_1 = 0.0;
  std::vector<double> kernel_1(kernels.size(), 0.0);
  for (int threads : {1, 2, 4, 8}) {
    omp_set_num_threads(threads);
    ConsoleCapture quiet;
    for (auto& k : kernels) k.seconds = 1.0e30;
    long kernel_allocs = 0;
    for (int r = 0; r < reps; ++r) {
      flow_def.iterout = 3;
      for (auto& k : kernels) {
        g_allocs = 0;
        g_counting = true;
        const double t0 = omp_get_wtime();
        k.run();
        k.seconds = std::min(k.seconds, omp_get_wtime() - t0);
        g_counting = false;
        if (r > 0) kernel_allocs += g_allocs.load();
      }
    }
    if (threads == 1)
      fmt::print("heap allocations in the kernels of {} outer iterations: {}\n", reps - 1,
                 kernel_allocs);
    double whole = 0.0, rest = 0.0, bytes = 0.0;
    for (auto& k : kernels) {
      whole += k.seconds;
      if (!k.solve) {
        rest += k.seconds;
        bytes += k.bytes_per_cell;
      }
    }
    const double per = 1e9 / double(ncells);
    if (threads == 1) {
      whole_1 = whole;
      rest_1 = rest;
      for (std::size_t i = 0; i < kernels.size(); ++i) kernel_1[i] = kernels[i].seconds;
    }
    const double gbs = bytes * ncells / rest / 1e9;
    quiet.clear();
    const double copy = copy_bandwidth(ncells * 8);
    std::string line =
        fmt::format("{:>8} {:>14.2f} {:>14.2f} {:>9.2f} {:>9.2f} {:>10.2f} {:>10.2f}\n", threads,
                    whole * per, rest * per, whole_1 / whole, rest_1 / rest, gbs, copy);
    std::fputs(line.c_str(), stdout);
    {
      for (std::size_t i = 0; i < kernels.size(); ++i) {
        const auto& k = kernels[i];
        std::string kl =
            fmt::format("    {:<32} {:>9.2f} ns/cell  {:>6.0f} B/cell  speed-up {:>5.2f}\n", k.name,
                        k.seconds * per, k.bytes_per_cell, kernel_1[i] / k.seconds);
        std::fputs(kl.c_str(), stdout);
      }
    }
  }
  HYDRO_DEALLOC();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
