// Cost of the flow step's outer iteration on a 1000 x 1000 basin (1 m cells, 2 m deep) whose
// level is tilted by 1 cm over the basin, on 1, 2, 4 and 8 threads:
//   - time per cell and outer iteration, whole and without the three linear solves, with the
//     speed-up over one thread, per kernel;
//   - heap allocations during whole flow steps (counted by a replaced operator new);
//   - the start-up time at 10^6 cells against 2.5 10^5 cells;
//   - bytes each kernel streams per cell (counted from the arrays it reads and writes) and the
//     achieved bandwidth, beside a plain copy of two large arrays measured in the same run.
// Usage: bench_flow_step [cells per side, default 1000]
//
// With --steps, the whole flow step instead, on a closed basin of 2000 x 500 cells of 5 m x 4 m,
// 10 m deep, without bed friction, GMRES, dt 2 s, whose level rises by 1e-5 per m eastward: for
// 1, 2, 4 and 8 threads, with the incomplete factors kept within the step and factorised and
// swept in tasks of rows side by side (the solver defaults) and with the factorisation at every
// solve over the whole matrix on one thread (the solver before them), each from a fresh start
// and after one warm-up step:
//   - time per cell and step, outer iterations per step, the shares of the factorisation, the
//     triangular solves and the rest, the speed-up over one thread and the ratio of the two;
//   - the pressure-correction solve alone, freshly factorised and reusing its factors;
//   - heap allocations during the timed steps, by the routine that made them, the console and
//     diagnostic lines apart from the rest;
//   - OpenMP parallel regions and barriers per step and per outer iteration (omp_count.h);
//   - the load average at the start and at the end.
// Usage: bench_flow_step --steps [steps timed, default 4] [--cells NIxNJ, default 2000x500]
//                        [--threads 1,8 (default 1,2,4,8)] [--new-only]
// Bind the threads (OMP_WAIT_POLICY=passive OMP_PROC_BIND=close OMP_PLACES=cores).
#include <fmt/format.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_count.h"
#include "alloc_stacks.h"
#include "base/console.h"
#include "base/cost_timer.h"
#include "boundary/feature.h"
#include "discretisation/deferred_corrections.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "omp_count.h"
#include "output/initcond_file.h"
#include "physics/feature.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "solvers/solvers.h"
#include "util/run_def.h"

namespace {

using namespace zor;
namespace fs = std::filesystem;

// A rectangular closed basin: ni x nj cells of dx x dy, one depth, a level tilted along x, and
// the cards after the grid and initial-condition cards.
struct Basin {
  int ni, nj;
  double dx, dy;
  float depth;
  double level_slope;  // level rise per metre eastward
  std::string cards;
};

// Writes the basin (grid, tilted level, card file) into dir; returns the card file.
std::string write_basin(const fs::path& dir, const Basin& b) {
  fs::create_directories(dir);
  CartGridDescription grid;
  for (int i = 1; i <= b.ni; ++i) grid.coordsi.push_back(b.dx * i);
  for (int j = 1; j <= b.nj; ++j) grid.coordsj.push_back(b.dy * j);
  grid.celltypes.assign(static_cast<std::size_t>(b.ni) * b.nj, 1);
  grid.depth.assign(static_cast<std::size_t>(b.ni) * b.nj, b.depth);
  if (auto e = grid_write_cart_file(dir / "basin_grid.h5", grid); !e.empty())
    throw std::runtime_error(e);
  LevelDescription level;
  level.sx = b.level_slope;
  if (auto e = initcond_write_file(dir / "basin_init.h5",
                                   initcond_levels(b.ni, b.nj, b.dx, b.dy, level));
      !e.empty())
    throw std::runtime_error(e);
  std::string cards;
  for (const auto& l : grid_cart_cards("basin_grid.h5", "Grid")) cards += l + "\n";
  cards += "INITIAL_CONDITION_FILE basin_init.h5\n" + b.cards + "END_PARAMETERS\n";
  const fs::path card = dir / "basin.zrcards";
  std::ofstream f(card);
  f << cards;
  if (!f.flush()) throw std::runtime_error("cannot write " + card.string());
  return card.string();
}

// The basin of the outer-iteration mode: n x n cells of 1 m, 2 m deep, the level 1 cm higher
// in the east.
std::string write_basin(const fs::path& dir, int n) {
  return write_basin(dir, {n, n, 1.0, 1.0, 2.0f, 0.01 / n,
                           "WATER_PONDING ON\nSTARTING_DATE_TIME 2013-06-17 00:00:00\n"
                           "DURATION_RUN 1.0 hrs\nHYDRO_TIMESTEP 10.0 sec\n"});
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
      {"u solve", [&f] { flow_solve(f.su, f.spu, f.rsu, f.u, 2); }, 0, true},
      {"v solve", [&f] { flow_solve(f.sv, f.spv, f.rsv, f.v, 3); }, 0, true},
      {"pressure-correction assembly", [] { COEFSOURCESINK_PP(); }, 20 * c + 6 * fc, false},
      {"pressure-correction boundaries", [] { BOUND_PP(); }, 1 * c, false},
      {"p' solve", [&f] { flow_solve(f.su, f.sp, f.rspp, f.pp, 1); }, 0, true},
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

// ---------------------------------------------------------------------------------------------
// Whole-step mode.

// The closed basin of the whole-step mode: ni x nj cells of 5 m x 4 m, 10 m deep, no bed
// friction, the level rising by 1e-5 per metre eastward, GMRES, steps of 2 s.
std::string write_step_basin(const fs::path& dir, int ni, int nj) {
  return write_basin(dir, {ni, nj, 5.0, 4.0, 10.0f, 1.0e-5,
                           "INITIAL_CONDITION_TIME 0.0\nWATER_PONDING ON\n"
                           "MANNINGS_N_CONSTANT 0.0\nSTARTING_DATE_TIME 2013-06-17 00:00:00\n"
                           "DURATION_RUN 1.0 hrs\nHYDRO_TIMESTEP 2.0 sec\nMATRIX_SOLVER GMRES\n"});
}

// The two ways of solving the flow's linear systems that the mode compares.
struct SolverPath {
  const char* name;
  bool ilu_reuse;
  int ilu_blocks;
};
constexpr SolverPath kNewPath{"new", true, 0};             // the solver defaults
constexpr SolverPath kPreviousPath{"previous", false, 1};  // factorised at every solve, serial

// The routine of the program that made an allocation: the innermost named frame of the
// program's own code (see alloc_stacks.h).
std::string allocating_routine(const AllocStack& s) {
  const auto names = program_frames(s, reinterpret_cast<void*>(&write_step_basin));
  return names.empty() ? "(no named routine)" : names[0];
}

// Routines of the step that make its console and diagnostic lines: the strings of the lines,
// the list of lines handed over, the diagnostic file opened for each block and the captured
// console output growing. FLOW_IMP stands for the header of the step, made in its start.
// Routines are compared by name, without their arguments.
bool makes_lines(std::string_view routine) {
  constexpr std::string_view kLineRoutines[] = {"zor::FLOW_IMP",
                                                "zor::FLOW_TIME_ADVANCE",
                                                "zor::flow_residual_report",
                                                "zor::flow_residual_line",
                                                "zor::FLOW_STEP_STAT",
                                                "zor::FLOW_CONVERGENCE",
                                                "zor::con_line",
                                                "zor::con_lines",
                                                "zor::diag_append",
                                                "zor::report"};
  const std::string_view name = routine.substr(0, routine.find_first_of("(["));
  return name.starts_with("zor::fmt_") ||
         std::find(std::begin(kLineRoutines), std::end(kLineRoutines), name) !=
             std::end(kLineRoutines);
}

struct AllocCount {
  long total = 0, lines = 0;
  std::map<std::string, long> by_routine;
  long other() const { return total - lines; }
};

// Resolves the stacks recorded since g_nstacks was last reset (allocations past the storage
// count as "(not recorded)").
AllocCount resolve_allocs(long total) {
  AllocCount c;
  c.total = total;
  const int n = std::min(g_nstacks.load(), kMaxStacks);
  for (int k = 0; k < n; ++k) {
    const std::string r = allocating_routine(g_stacks[k]);
    c.by_routine[r] += 1;
    if (makes_lines(r)) c.lines += 1;
  }
  if (total > n) c.by_routine["(not recorded)"] += total - n;
  return c;
}

std::string alloc_list(const AllocCount& c, bool lines) {
  std::string s;
  for (const auto& [r, k] : c.by_routine)
    if (makes_lines(r) == lines)
      s += fmt::format("\n    {:>5}  {}", k, r.substr(0, r.find_first_of("([")));
  return s.empty() ? " none" : s;
}

std::string load_average() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return f ? a + " " + b + " " + c : "(unknown)";
}

// Outer iterations of the last flow step.
int outer_iterations_done() { return std::min(flow_def.iterout, run_def.maxit); }

// One flow step as the time loop does it, outputs off.
void whole_step() {
  FLOW_TIME_ADVANCE();
  FLOW_IMP();
  UPDATE();
}

struct StepResult {
  double step_seconds = 0.0;  // per step
  double iterations = 0.0;    // per step
  double factor_share = 0.0, trisolve_share = 0.0;
  double factorisations = 0.0;                // per step
  bool dt_changed = false;                    // a step ran with other than the base time step
  AllocCount allocs;                          // over the timed steps
  double psolve_fresh = 0.0;                  // s, factorised at the solve
  double psolve_reused = 0.0;                 // s, factors of an earlier solve of it (new path)
  double psolve_reused_factorisations = 0.0;  // per solve
  OmpCounts omp;                              // over the timed steps
  std::vector<std::pair<std::string, std::pair<long, long>>> omp_sites;  // (regions, barriers)
  long outer_iterations = 0;                                             // over the timed steps
};

constexpr int kPsolveReps = 3;

// Times the pressure-correction solve alone: the system of the first outer iteration of the
// next step, assembled once, solved kPsolveReps times from the same source and start (best of
// them).
void time_psolve(const SolverPath& path, StepResult& res) {
  auto& f = flow_def;
  auto& sd = solver_def;
  FLOW_TIME_ADVANCE();
  f.iterout = 1;
  FLUX_DISTRIBUTE();
  COEFFSOURCESINK_UV(momentum_face_coefficient(f.advscheme));
  momentum_deferred_correction(flow_faces(), f.skewcor, f.advscheme, f.u, f.v, f.dux, f.duy, f.dvx,
                               f.dvy, f.su, f.sv);
  BOUND_UV();
  flow_solve(f.su, f.spu, f.rsu, f.u, 2);
  flow_solve(f.sv, f.spv, f.rsv, f.v, 3);
  COEFSOURCESINK_PP();
  BOUND_PP();
  const Array1<float> su0 = f.su, pp0 = f.pp;  // SOLVE overwrites the source and the solution
  auto best_of = [&](int reps) {
    double best = 1e30;
    for (int r = 0; r < reps; ++r) {
      f.su = su0;
      f.pp = pp0;
      const double t0 = omp_get_wtime();
      flow_solve(f.su, f.sp, f.rspp, f.pp, 1);
      best = std::min(best, omp_get_wtime() - t0);
    }
    return best;
  };
  sd.ilu_reuse = false;
  res.psolve_fresh = best_of(kPsolveReps);
  if (path.ilu_reuse) {
    sd.ilu_reuse = true;
    best_of(1);  // factors for the timed solves
    sd.stats = {};
    res.psolve_reused = best_of(kPsolveReps);
    res.psolve_reused_factorisations = double(sd.stats.factorisations) / kPsolveReps;
  }
  sd.ilu_reuse = path.ilu_reuse;
}

// One thread count and one path, from a fresh start of the run.
StepResult run_steps(const std::string& card, const SolverPath& path, int threads, int nsteps) {
  init_run(card);
  omp_set_num_threads(threads);
  auto& sd = solver_def;
  sd.ilu_reuse = path.ilu_reuse;
  sd.ilu_blocks = path.ilu_blocks;
  StepResult res;
  ConsoleCapture quiet;
  whole_step();  // warm-up
  quiet.clear();

  sd.stats = {};
  g_allocs = 0;
  g_nstacks = 0;
  g_alloc_hook = record_alloc_stack;
  double seconds = 0.0;
  long iterations = 0;
  const OmpCounts omp0 = omp_counts();
  omp_count_sites_clear();
  g_omp_sites_on = true;
  for (int s = 0; s < nsteps; ++s) {
    g_counting = true;
    const double t0 = omp_get_wtime();
    whole_step();
    seconds += omp_get_wtime() - t0;
    g_counting = false;
    iterations += outer_iterations_done();
    res.dt_changed = res.dt_changed || run_def.dtime != run_def.dtime0;
    quiet.clear();
  }
  g_alloc_hook = nullptr;
  const OmpCounts omp1 = omp_counts();
  g_omp_sites_on = false;
  res.omp_sites = omp_count_sites();
  res.omp = {omp1.regions - omp0.regions, omp1.barriers - omp0.barriers};
  res.outer_iterations = iterations;
  const auto st = sd.stats;
  res.allocs = resolve_allocs(g_allocs.load());
  res.step_seconds = seconds / nsteps;
  res.iterations = double(iterations) / nsteps;
  res.factor_share = st.factor_seconds / seconds;
  res.trisolve_share = st.trisolve_seconds / seconds;
  res.factorisations = double(st.factorisations) / nsteps;

  time_psolve(path, res);
  HYDRO_DEALLOC();
  return res;
}

int step_usage() {
  std::fputs(
      "usage: bench_flow_step --steps [steps timed, default 4] [--cells NIxNJ] [--threads 1,8] "
      "[--new-only]\n",
      stderr);
  return 2;
}

int whole_step_main(int argc, char** argv) {
  int nsteps = 4, ni = 2000, nj = 500;
  std::vector<int> thread_counts = {1, 2, 4, 8};
  int npaths = 2;
  for (int a = 2; a < argc; ++a) {
    const std::string_view arg = argv[a];
    if (arg == "--new-only") {
      npaths = 1;
    } else if (arg == "--threads" && a + 1 < argc) {
      thread_counts.clear();
      for (const char* c = argv[++a]; *c;) {
        char* end = nullptr;
        const long t = std::strtol(c, &end, 10);
        if (end == c || t < 1 || (*end != ',' && *end != 0)) return step_usage();
        thread_counts.push_back(static_cast<int>(t));
        c = *end ? end + 1 : end;
      }
      if (std::find(thread_counts.begin(), thread_counts.end(), 1) == thread_counts.end())
        return step_usage();  // speed-ups are over one thread
    } else if (arg == "--cells" && a + 1 < argc) {
      char tail = 0;
      if (std::sscanf(argv[++a], "%dx%d%c", &ni, &nj, &tail) != 2 || ni < 2 || nj < 2)
        return step_usage();
    } else if (a == 2 && !arg.empty() && arg.find_first_not_of("0123456789") == arg.npos) {
      nsteps = std::atoi(argv[a]);
      if (nsteps < 1) return step_usage();
    } else {
      return step_usage();
    }
  }
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return fmt::format("{}={}", name, v ? v : "(unset)");
  };
  fmt::print("whole flow step, {} x {} cells of 5 m x 4 m, {} steps timed after one warm-up\n", ni,
             nj, nsteps);
  fmt::print("{} {} {}\nload average at the start: {}\n", env("OMP_WAIT_POLICY"),
             env("OMP_PROC_BIND"), env("OMP_PLACES"), load_average());
  std::fflush(stdout);

  const fs::path root = fs::temp_directory_path() / fmt::format("zor_bench_step_{}", getpid());
  const std::string card = write_step_basin(root, ni, nj);
  void* warm[4];
  backtrace(warm, 4);  // loads the unwinder before any allocation is recorded

  const SolverPath paths[] = {kNewPath, kPreviousPath};
  // Paths alternate at each thread count, so that a change in the machine's load falls on both.
  std::map<std::pair<int, int>, StepResult> res;  // (path, threads)
  const int ncells = ni * nj;
  for (int t : thread_counts)
    for (int p = 0; p < npaths; ++p) {
      const double t0 = omp_get_wtime();
      res[{p, t}] = run_steps(card, paths[p], t, nsteps);
      fmt::print("  {} path, {} thread{}: {:.1f} s\n", paths[p].name, t, t > 1 ? "s" : "",
                 omp_get_wtime() - t0);
      std::fflush(stdout);
    }

  fmt::print(
      "\nwhole step: time per cell and step, outer iterations, shares of the step, "
      "factorisations per step, speed-up over one thread of the path, previous/new at the same "
      "threads, heap allocations in the {} timed steps (console and diagnostic lines / other)\n",
      nsteps);
  fmt::print("{:<9} {:>7} {:>10} {:>9} {:>10} {:>10} {:>6} {:>8} {:>8} {:>12} {:>12}\n", "path",
             "threads", "ns/cell", "outer it", "factorise", "tri-solve", "rest", "ILU/step",
             "speed-up", "previous/new", "allocations");
  // The shares of the factorisation and the triangular sweeps come from the cost timers, which
  // only a build with ZOR_COST_TIMERS has.
  auto share = [](double x) { return kCostTimers ? fmt::format("{:.1f}%", 100.0 * x) : "-"; };
  for (int p = 0; p < npaths; ++p)
    for (int t : thread_counts) {
      const StepResult& r = res[{p, t}];
      const double ratio = npaths > 1 ? res[{1, t}].step_seconds / res[{0, t}].step_seconds : 0.0;
      fmt::print(
          "{:<9} {:>7} {:>10.0f} {:>9.1f} {:>10} {:>10} {:>6} {:>8.1f} {:>8.2f} {:>12} {:>12}{}\n",
          paths[p].name, t, r.step_seconds * 1e9 / ncells, r.iterations, share(r.factor_share),
          share(r.trisolve_share), share(1.0 - r.factor_share - r.trisolve_share), r.factorisations,
          res[{p, 1}].step_seconds / r.step_seconds,
          p == 0 && npaths > 1 ? fmt::format("{:.2f}", ratio) : "",
          fmt::format("{} / {}", r.allocs.lines, r.allocs.other()),
          r.dt_changed ? "  (time step changed)" : "");
    }

  fmt::print(
      "\npressure-correction solve alone (best of {}): factorised at the solve, and reusing the "
      "factors of an earlier solve, with factorisations per solve\n",
      kPsolveReps);
  fmt::print("{:<9} {:>7} {:>12} {:>9} {:>12} {:>9} {:>10}\n", "path", "threads", "factorised",
             "speed-up", "reused", "speed-up", "ILU/solve");
  for (int p = 0; p < npaths; ++p)
    for (int t : thread_counts) {
      const StepResult& r = res[{p, t}];
      const StepResult& r1 = res[{p, 1}];
      std::string reused =
          paths[p].ilu_reuse
              ? fmt::format("{:>9.1f} ms {:>9.2f} {:>10.2f}", r.psolve_reused * 1e3,
                            r1.psolve_reused / r.psolve_reused, r.psolve_reused_factorisations)
              : fmt::format("{:>12} {:>9} {:>10}", "-", "-", "-");
      fmt::print("{:<9} {:>7} {:>9.1f} ms {:>9.2f} {}\n", paths[p].name, t, r.psolve_fresh * 1e3,
                 r1.psolve_fresh / r.psolve_fresh, reused);
    }

  fmt::print(
      "\nOpenMP parallel regions and barriers inside them (each region ends in one more), per "
      "step and per outer iteration (the step's work outside its iterations included)\n");
  fmt::print("{:<9} {:>7} {:>12} {:>12} {:>14} {:>14}\n", "path", "threads", "regions/step",
             "barriers/step", "regions/outer", "barriers/outer");
  for (int p = 0; p < npaths; ++p)
    for (int t : thread_counts) {
      const StepResult& r = res[{p, t}];
      const double per_it = std::max<long>(r.outer_iterations, 1);
      fmt::print("{:<9} {:>7} {:>12.1f} {:>12.1f} {:>14.1f} {:>14.1f}\n", paths[p].name, t,
                 double(r.omp.regions) / nsteps, double(r.omp.barriers) / nsteps,
                 r.omp.regions / per_it, r.omp.barriers / per_it);
    }

  {
    const StepResult& r = res[{0, thread_counts.back()}];
    fmt::print("\nregions and barriers per step by routine, {} path, {} threads\n", paths[0].name,
               thread_counts.back());
    for (const auto& [name, c] : r.omp_sites)
      fmt::print("  {:>8.1f} {:>8.1f}  {}\n", double(c.first) / nsteps, double(c.second) / nsteps,
                 name);
  }

  for (int p = 0; p < npaths; ++p) {
    fmt::print("\nheap allocations in the {} timed steps, {} path, one thread, by routine\n",
               nsteps, paths[p].name);
    const AllocCount& c = res[{p, 1}].allocs;
    fmt::print("  console and diagnostic lines:{}\n  other:{}\n", alloc_list(c, true),
               alloc_list(c, false));
    for (int t : thread_counts)
      if (t > 1 && res[{p, t}].allocs.other() > 0)
        fmt::print("  other, {} threads:{}\n", t, alloc_list(res[{p, t}].allocs, false));
  }
  fmt::print("\nload average at the end: {}\n", load_average());
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--steps") return whole_step_main(argc, argv);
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
