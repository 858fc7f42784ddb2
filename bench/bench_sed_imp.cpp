// Cost of the sediment step SED_IMP on a 1000 x 1000 Cartesian grid of 10 m cells (10^6 cells),
// 2 m deep, under a prescribed steady current of 1 m/s along x: the face fluxes, depths and
// velocities are set directly (no flow solve), the water entering through the west edge (a
// flux boundary) and leaving through the east edge (a water-level boundary). One size class of
// 0.2 mm, capacity after van Rijn, constant total-load correction, bed change on, clear water at
// the inflow, a hard bottom at the bed under the middle third of the columns, dt 60 s.
// Every timed call starts from the same state: the cold start of the run (concentrations 0, the
// bed of the grid), so each call makes the same outer iterations.
//
// For 1, 2, 4 threads and all the machine's processors:
//   - SED_IMP: time per call and per outer iteration, the outer iterations, and the heap
//     allocations per call by the routine that made them (console and diagnostic lines apart);
//   - its phases: the formula phase (sed_formula_phase), the outer iterations
//     (sed_outer_iterations) and what follows them (sed_after_iterations); the outer iterations
//     then repeated routine by routine from the same state: assembly (COEFFSOURCESINK_C and
//     SED_BNDTERMS), the higher-order correction, SOLVE (equation 4), the concentration
//     gradients (GRADXY) and the bed change (BEDCHANGE, STRUCT_SEDBED, SED_HARDBOTTOM_CAPAC);
//     and the driver's own pass after each solve (residual maxima and clipping);
//   - the speed-up over one thread of the whole step and of the step without its solves;
//   - whether the bed and the concentrations after a call equal those of one thread.
// Each figure is the fastest of the benchmark's repetitions (the machine may be shared).
// Usage: bench_sed_imp [Google Benchmark flags] [--cells N, cells per side, default 1000]
// Bind the threads (OMP_WAIT_POLICY=passive OMP_PROC_BIND=close OMP_PLACES=cores).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_count.h"
#include "alloc_stacks.h"
#include "base/console.h"
#include "discretisation/advection_weights.h"
#include "discretisation/deferred_corrections.h"
#include "discretisation/der_def.h"
#include "discretisation/feature.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "physics/feature.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "sediment/feature.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "solvers/solvers.h"
#include "structures/feature.h"
#include "util/run_def.h"

namespace {

using namespace zor;
namespace fs = std::filesystem;

constexpr double kCell = 10.0;    // cell size (m)
constexpr float kDepth = 2.0f;    // water depth (m)
constexpr float kCurrent = 1.0f;  // current along x (m/s)
constexpr int kSedimentEquation = 4;

// The case: grid file with its hard-bottom dataset, the two boundary cell strings and the card
// file, in dir. Cells are numbered by rows from the south-west corner, columns fastest.
std::string write_case(const fs::path& dir, int n) {
  fs::create_directories(dir);
  CartGridDescription grid;
  for (int i = 1; i <= n; ++i) {
    grid.coordsi.push_back(kCell * i);
    grid.coordsj.push_back(kCell * i);
  }
  const std::size_t cells = static_cast<std::size_t>(n) * n;
  grid.celltypes.assign(cells, 1);
  grid.depth.assign(cells, kDepth);
  // Hard bottom at the bed (depth 2 m below the datum) under columns n/3 + 1 .. 2n/3.
  std::vector<float> hard(cells, -999.0f);
  for (int j = 0; j < n; ++j)
    for (int i = n / 3; i < 2 * n / 3; ++i) hard[static_cast<std::size_t>(j) * n + i] = kDepth;
  grid.datasets.push_back({"Hardbottom", std::move(hard)});
  if (auto e = grid_write_cart_file(dir / "sed_grid.h5", grid); !e.empty())
    throw std::runtime_error(e);

  // Cell strings: 1 the west column, 2 the east column.
  {
    std::ofstream b(dir / "sed_bench.bid");
    b << "2\n" << n << "\n";
    for (int j = 0; j < n; ++j) b << j * n + 1 << (j + 1 < n ? ' ' : '\n');
    b << n << "\n";
    for (int j = 0; j < n; ++j) b << (j + 1) * n << (j + 1 < n ? ' ' : '\n');
    if (!b.flush()) throw std::runtime_error("cannot write the cell strings");
  }

  const double inflow = double(kCurrent) * kDepth * kCell * n;  // m^3/s
  std::string cards;
  for (const auto& l : grid_cart_cards("sed_grid.h5", "Grid")) cards += l + "\n";
  cards += fmt::format(
      "STARTING_DATE_TIME 2024-03-01 00:00:00\n"
      "DURATION_RUN 1.0 hrs\n"
      "HYDRO_TIMESTEP 60.0 sec\n"
      "MANNINGS_N_CONSTANT 0.025\n"
      "CALC_SEDIMENT_TRANSPORT ON\n"
      "SEDIMENT_GRAIN_SIZE 0.2 mm\n"
      "HARDBOTTOM_DATASET sed_grid.h5 \"Grid/Datasets/Hardbottom\"\n"
      "TRANSPORT_FORMULA VAN_RIJN\n"
      "TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.3\n"
      "SEDIMENT_INFLOW_BC CLEAR_WATER\n"
      "BOUNDARY_BEGIN\n  NAME \"West\"\n  CELLSTRING sed_bench.bid 1\n"
      "  FLUX_BEGIN\n    FLUX_CONSTANT {:.1f} m^3/s\n  FLUX_END\nBOUNDARY_END\n"
      "BOUNDARY_BEGIN\n  NAME \"East\"\n  CELLSTRING sed_bench.bid 2\n"
      "  WSE_BEGIN\n    WSE_CONSTANT 0.0 m\n  WSE_END\nBOUNDARY_END\n"
      "END_PARAMETERS\n",
      inflow);
  const fs::path card = dir / "sed_bench.zrcards";
  std::ofstream f(card);
  f << cards;
  if (!f.flush()) throw std::runtime_error("cannot write " + card.string());
  return card.string();
}

// The flow the step reads: level 0 over the 2 m bed, u = 1 m/s and v = 0 in every cell, the
// face fluxes U hk ds nx out of each cell (none through the closed north and south edges), the
// friction and the eddy viscosity of that flow, the previous level equal to the current one.
void prescribe_flow() {
  const auto& g = grid_def;
  auto& f = flow_def;
  const int nt = g.ncellstot, nc = g.ncells;
  for (int i = 1; i <= nt; ++i) {
    f.u(i) = f.u1(i) = kCurrent;
    f.v(i) = f.v1(i) = 0.0f;
    f.uv(i) = kCurrent;
    f.h(i) = f.h1(i) = kDepth;
  }
  for (int i = 1; i <= nc; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      f.hk(i, k) = kDepth;
      f.flux(i, k) = f.iwet(nb) == 1 ? kCurrent * kDepth * g.ds(i, k) * g.fnx(i, k) : 0.0f;
      f.flux1(i, k) = f.flux(i, k);
    }
  FRIC_EVAL();
  FLOW_EDDYVIS();
  for (int i = 1; i <= nc; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) f.visk0(i, k) = f.visk(i, k);
}

// The state a sediment step changes and the next call reads: the concentrations (their start
// values for the solves), the bed and its change, the depths.
struct StepState {
  std::vector<float> Ctk, zb, dzb, h;
  void save() {
    auto copy = [](const auto& a, std::vector<float>& v) {
      v.assign(a.data(), a.data() + a.size());
    };
    copy(sed_def.Ctk.column(1), Ctk);  // one size class
    copy(grid_def.zb, zb);
    copy(sed_def.dzb, dzb);
    copy(flow_def.h, h);
  }
  void restore() const {
    std::copy(Ctk.begin(), Ctk.end(), sed_def.Ctk.column(1).data());
    std::copy(zb.begin(), zb.end(), grid_def.zb.data());
    std::copy(dzb.begin(), dzb.end(), sed_def.dzb.data());
    std::copy(h.begin(), h.end(), flow_def.h.data());
  }
};

StepState g_start;  // the cold start of the run
int g_ncells = 0;

// ---------------------------------------------------------------------------------------------
// Where the step allocates: call stacks recorded by the allocation hook into storage of their
// own (recording must not allocate), resolved into routine names afterwards.

// Routines that make console and diagnostic lines.
bool makes_lines(std::string_view routine) {
  constexpr std::string_view kLineRoutines[] = {"zor::con_line", "zor::con_lines",
                                                "zor::diag_append", "zor::report",
                                                "zor::sed_iteration_line"};
  return routine.starts_with("zor::fmt_") ||
         std::find(std::begin(kLineRoutines), std::end(kLineRoutines), routine) !=
             std::end(kLineRoutines);
}

// Allocations since the counter was reset, by "routine <- caller"; those with a line-making
// routine on their stack apart.
struct AllocReport {
  long total = 0, lines = 0;
  std::map<std::string, long> by_routine;
};

AllocReport resolve_allocs(long total) {
  AllocReport r;
  r.total = total;
  const int n = std::min(g_nstacks.load(), kMaxStacks);
  for (int k = 0; k < n; ++k) {
    const auto names = program_frames(g_stacks[k], reinterpret_cast<void*>(&write_case));
    const bool lines = std::any_of(names.begin(), names.end(), makes_lines);
    if (lines) ++r.lines;
    std::string where = names.empty() ? "(no named routine)" : names[0];
    if (names.size() > 1) where += " <- " + names[1];
    r.by_routine[(lines ? "line: " : "other: ") + where] += 1;
  }
  if (total > n) r.by_routine["(not recorded)"] += total - n;
  return r;
}

void start_counting() {
  g_allocs = 0;
  g_nstacks = 0;
  g_counting = true;
}

// ---------------------------------------------------------------------------------------------
// Results per thread count, gathered for the summary; each the fastest of the repetitions.

struct StepFigures {
  double step = 1e30;  // SED_IMP (s)
  int iterations = 0;
  long allocs = -1;
  AllocReport alloc_report;
  double formula = 1e30, outer = 1e30, after = 1e30;  // phases (s)
  // Outer iterations routine by routine, summed over the iterations of one call (s).
  double assembly = 1e30, correction = 1e30, solve = 1e30, gradients = 1e30, bed = 1e30;
  double bndterms = 1e30;  // SED_BNDTERMS, part of the assembly
  double driver = 1e30;    // the driver's loops between the routines
  long routine_allocs = 0;
  float max_dzb_diff = 0.0f, max_ctk_diff = 0.0f;  // against one thread
};
std::map<int, StepFigures> g_fig;
std::vector<std::string> g_lines;  // console lines of the last call
std::vector<float> g_zb1, g_ctk1;  // after a call on one thread

double seconds_of(auto&& fn) {
  const double t0 = omp_get_wtime();
  fn();
  return omp_get_wtime() - t0;
}

float max_diff(const std::vector<float>& a, const float* b) {
  float d = 0.0f;
  for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

void BM_SedImp(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  auto& fig = g_fig[threads];
  ConsoleCapture quiet;
  long allocs = 0;
  for (auto _ : state) {
    g_start.restore();
    quiet.clear();
    start_counting();
    g_alloc_hook = record_alloc_stack;
    const double t = seconds_of([] { SED_IMP(); });
    g_counting = false;
    g_alloc_hook = nullptr;
    state.SetIterationTime(t);
    fig.step = std::min(fig.step, t);
    allocs = g_allocs.load();
    fig.alloc_report = resolve_allocs(allocs);
    for (const auto& l : quiet.lines())
      if (l.size() > 15 && l.starts_with("     "))
        fig.iterations = std::atoi(l.substr(5, 10).c_str());
  }
  fig.allocs = allocs;
  g_lines = quiet.lines();
  const auto& zb = grid_def.zb;
  const auto& ctk = sed_def.Ctk.column(1);
  if (threads == 1) {
    g_zb1.assign(zb.data(), zb.data() + zb.size());
    g_ctk1.assign(ctk.data(), ctk.data() + ctk.size());
  } else if (!g_zb1.empty()) {
    fig.max_dzb_diff = max_diff(g_zb1, zb.data());
    fig.max_ctk_diff = max_diff(g_ctk1, ctk.data());
  }
  state.counters["outer_iterations"] = fig.iterations;
  state.counters["ms_per_iteration"] = 1e3 * fig.step / std::max(fig.iterations, 1);
  state.counters["allocs_per_call"] = static_cast<double>(allocs);
  state.counters["allocs_outside_line_routines"] =
      static_cast<double>(allocs - fig.alloc_report.lines);
  state.counters["ns_per_cell"] = 1e9 * fig.step / g_ncells;
  if (threads > 1 && g_fig[1].step < 1e29) state.counters["speedup"] = g_fig[1].step / fig.step;
}

// The outer iterations of one call again, routine by routine, from the state after the
// formula phase. Each routine's figure is its fastest call times the iterations (every call
// does the same work; on a shared machine a thread that loses its core stalls a whole parallel
// loop); SOLVE, whose work changes from one iteration to the next, counts in full.
void routines_of_iterations(int n, StepFigures& fig, long& allocs) {
  auto& f = flow_def;
  auto& s = sed_def;
  const auto& dd = der_def;
  double b_asm = 1e30, b_bnd = 1e30, b_cor = 1e30, b_grad = 1e30, b_bed = 1e30, b_drv = 1e30,
         t_solve = 0.0;
  auto keep = [](double& best, double t) { best = std::min(best, t); };
  const ApFunction fn = transport_face_coefficient(f.advscheme);
  start_counting();
  for (int iter = 1; iter <= n; ++iter) {
    double t_asm = 0, t_bnd = 0, t_cor = 0, t_grad = 0, t_drv = 0;
    for (int ks = 1; ks <= s.nsed; ++ks) {
      auto& c = s.Ctk.column(ks);
      auto& dcx = s.dCtkx.column(ks);
      auto& dcy = s.dCtky.column(ks);
      t_asm += seconds_of([&] { COEFFSOURCESINK_C(fn, ks); });
      t_cor += seconds_of([&] {
        transport_deferred_correction(flow_faces(), f.skewcor, f.advscheme, c, dcx, dcy, f.su);
      });
      t_bnd += seconds_of([&] { SED_BNDTERMS(ks); });
      t_solve +=
          seconds_of([&] { SOLVE(f.iwet, f.acoef, f.su, f.sp, s.resCtk, c, kSedimentEquation); });
      t_drv += seconds_of([&] { sed_fold_residual_and_clip(ks); });
      t_grad += seconds_of([&] { GRADXY(f.iwet, c, 1, dd.ideriv, dd.islopelim, dcx, dcy); });
    }
    keep(b_bed, seconds_of([] {
           BEDCHANGE();
           STRUCT_SEDBED();
           SED_HARDBOTTOM_CAPAC();
         }));
    keep(b_asm, t_asm + t_bnd);
    keep(b_bnd, t_bnd);
    keep(b_cor, t_cor);
    keep(b_grad, t_grad);
    keep(b_drv, t_drv);
  }
  g_counting = false;
  allocs += g_allocs.load();
  keep(fig.assembly, n * b_asm);
  keep(fig.bndterms, n * b_bnd);
  keep(fig.correction, n * b_cor);
  keep(fig.solve, t_solve);
  keep(fig.gradients, n * b_grad);
  keep(fig.bed, n * b_bed);
  keep(fig.driver, n * b_drv);
}

void BM_SedPhases(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  auto& fig = g_fig[threads];
  ConsoleCapture quiet;
  long allocs = 0;
  for (auto _ : state) {
    g_start.restore();
    quiet.clear();
    // The step in its three phases.
    const double tf = seconds_of([] { sed_formula_phase(); });
    int n = 0;
    const double to = seconds_of([&n] { n = sed_outer_iterations(); });
    const double ta = seconds_of([n] { sed_after_iterations(n); });
    fig.formula = std::min(fig.formula, tf);
    fig.outer = std::min(fig.outer, to);
    fig.after = std::min(fig.after, ta);
    // Its outer iterations routine by routine.
    g_start.restore();
    sed_formula_phase();
    allocs = 0;
    routines_of_iterations(n, fig, allocs);
    state.SetIterationTime(tf + to + ta);
  }
  fig.routine_allocs = allocs;
  const int n = std::max(fig.iterations, 1);
  auto ms = [n](double t) { return 1e3 * t / n; };
  state.counters["formula_ms"] = 1e3 * fig.formula;
  state.counters["after_ms"] = 1e3 * fig.after;
  state.counters["iteration_ms"] = ms(fig.outer);
  state.counters["assembly_ms/it"] = ms(fig.assembly);
  state.counters["bndterms_ms/it"] = ms(fig.bndterms);
  state.counters["correction_ms/it"] = ms(fig.correction);
  state.counters["solve_ms/it"] = ms(fig.solve);
  state.counters["gradxy_ms/it"] = ms(fig.gradients);
  state.counters["bedchange_ms/it"] = ms(fig.bed);
  state.counters["driver_ms/it"] = ms(fig.driver);
  state.counters["routine_allocs"] = static_cast<double>(allocs);
}

// ---------------------------------------------------------------------------------------------

void print_summary(std::vector<int> thread_counts) {
  // Thread counts whose step and phases both ran (a benchmark filter may leave some out).
  std::erase_if(thread_counts, [](int t) { return g_fig[t].step > 1e29 || g_fig[t].outer > 1e29; });
  if (thread_counts.empty() || thread_counts[0] != 1) {
    fmt::print("\n(no summary: it needs the step and its phases on one thread)\n");
    return;
  }
  fmt::print("\nconsole lines of the last call:\n");
  for (const auto& l : g_lines) fmt::print("  |{}\n", l);
  const auto& one = g_fig[1];
  // The step's own loops: everything but the solves, summed from the routines timed one by
  // one (formula phase, the routines of the iterations, the phase after them).
  auto own = [](const StepFigures& x) {
    return x.formula + x.assembly + x.correction + x.gradients + x.bed + x.driver + x.after;
  };
  fmt::print(
      "\nSED_IMP on {} cells: time per call, outer iterations, per iteration; the step's own "
      "loops (all but SOLVE, summed from the routines) and its solves; speed-up over one "
      "thread in brackets\n",
      g_ncells);
  fmt::print("{:>7} {:>16} {:>5} {:>10} {:>18} {:>18}\n", "threads", "SED_IMP ms", "iter",
             "ms/iter", "own loops ms", "SOLVE ms");
  for (int t : thread_counts) {
    const auto& x = g_fig[t];
    fmt::print(
        "{:>7} {:>9.1f} ({:>4.2f}) {:>5} {:>10.1f} {:>10.1f} ({:>5.2f}) {:>10.1f} ({:>5.2f})\n", t,
        1e3 * x.step, one.step / x.step, x.iterations, 1e3 * x.step / std::max(x.iterations, 1),
        1e3 * own(x), own(one) / own(x), 1e3 * x.solve, one.solve / x.solve);
  }
  fmt::print(
      "\nphases (ms per call) and the outer iteration routine by routine (ms per iteration; "
      "assembly = COEFFSOURCESINK_C + SED_BNDTERMS, bed change = BEDCHANGE + STRUCT_SEDBED + "
      "SED_HARDBOTTOM_CAPAC, driver = the driver's pass after each solve: residual maxima and "
      "clipping)\n");
  fmt::print("{:>7} {:>14} {:>15} {:>14} | {:>14} {:>14} {:>14} {:>14} {:>14} {:>14} {:>14}\n",
             "threads", "formula", "outer", "after", "assembly", "of it bnd", "correction", "SOLVE",
             "GRADXY", "bed change", "driver");
  for (int t : thread_counts) {
    const auto& x = g_fig[t];
    const double n = std::max(x.iterations, 1);
    auto cell = [](double v, double v1) { return fmt::format("{:.2f} ({:.2f})", v, v1 / v); };
    auto per = [&](double StepFigures::*m) { return cell(1e3 * x.*m / n, 1e3 * one.*m / n); };
    fmt::print("{:>7} {:>14} {:>15} {:>14} | {:>14} {:>14} {:>14} {:>14} {:>14} {:>14} {:>14}\n", t,
               cell(1e3 * x.formula, 1e3 * one.formula), cell(1e3 * x.outer, 1e3 * one.outer),
               cell(1e3 * x.after, 1e3 * one.after), per(&StepFigures::assembly),
               per(&StepFigures::bndterms), per(&StepFigures::correction), per(&StepFigures::solve),
               per(&StepFigures::gradients), per(&StepFigures::bed), per(&StepFigures::driver));
  }
  fmt::print("\nheap allocations per SED_IMP call, by routine <- caller:\n");
  for (int t : thread_counts) {
    const auto& x = g_fig[t];
    fmt::print(
        "  {} thread{}: {} ({} making console and diagnostic lines); in the routines of the "
        "iterations: {}\n",
        t, t > 1 ? "s" : "", x.allocs, x.alloc_report.lines, x.routine_allocs);
    if (t == 1)
      for (const auto& [r, k] : x.alloc_report.by_routine) fmt::print("    {:>4}  {}\n", k, r);
  }
  fmt::print("\nlargest difference from one thread after a call:\n");
  for (int t : thread_counts)
    if (t > 1)
      fmt::print("  {} threads: zb {:.3g} m, Ctk {:.3g} kg/m^3\n", t, g_fig[t].max_dzb_diff,
                 g_fig[t].max_ctk_diff);
}

std::string load_average() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return f ? a + " " + b + " " + c : "(unknown)";
}

int usage() {
  std::fputs("usage: bench_sed_imp [benchmark flags] [--cells N]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  int n = 1000;
  for (int a = 1; a < argc; ++a) {
    const std::string_view arg = argv[a];
    if (arg == "--cells" && a + 1 < argc) {
      n = std::atoi(argv[++a]);
      if (n < 4) return usage();
    } else {
      return usage();
    }
  }
  const fs::path root = fs::temp_directory_path() / fmt::format("zor_bench_sed_{}", getpid());
  const std::string card = write_case(root, n);
  {
    const char* args[] = {"zor", card.c_str()};
    ConsoleCapture quiet;
    RUN_MODE_SETUP(2, args);
    BANNER_PRINT();
    flow_init(flow_feature_table());
  }
  prescribe_flow();
  g_start.save();
  g_ncells = grid_def.ncells;
  void* warm[4];
  backtrace(warm, 4);  // loads the unwinder before any allocation is recorded
  fmt::print("SED_IMP, {} x {} cells of {} m, {} m deep, U {} m/s; load average {}\n", n, n, kCell,
             kDepth, kCurrent, load_average());
  std::fflush(stdout);

  std::vector<int> thread_counts = {1, 2, 4};
  const int all = omp_get_num_procs();
  thread_counts.erase(
      std::remove_if(thread_counts.begin(), thread_counts.end(), [all](int t) { return t > all; }),
      thread_counts.end());
  if (all > 4) thread_counts.push_back(all);
  for (int t : thread_counts) {
    benchmark::RegisterBenchmark("SED_IMP", BM_SedImp)
        ->Arg(t)
        ->ArgName("threads")
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("SED_IMP_phases", BM_SedPhases)
        ->Arg(t)
        ->ArgName("threads")
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  benchmark::RunSpecifiedBenchmarks();
  print_summary(thread_counts);
  fmt::print("\nload average at the end: {}\n", load_average());
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
