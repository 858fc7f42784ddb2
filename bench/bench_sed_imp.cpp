// Cost of the sediment step SED_IMP on a 1000 x 1000 Cartesian grid of 10 m cells (10^6 cells),
// 2 m deep, under a prescribed steady current of 1 m/s along x: the face fluxes, depths and
// velocities are set directly (no flow solve), the water entering through the west edge (a
// flux boundary) and leaving through the east edge (a water-level boundary). Bed change on,
// clear water at the inflow, a hard bottom at the bed under the middle third of the columns,
// dt 60 s. Two cases:
//   single size (the default): one size class of 0.2 mm, capacity after van Rijn, constant
//     total-load correction;
//   graded (--graded): five size classes of 0.1 to 0.7 mm in five bed layers, the mixing layer
//     log-normal (geometric standard deviation 1.5) about a median of 0.2 mm in the west half
//     and 0.3 mm in the east half, LUND-TEVO capacity with its default total-load correction,
//     Wu's hiding and exposure, the bed-slope term, avalanching (relaxation 0.5, up to 1000
//     iterations) and the global sediment budget on.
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
//     and the driver's own passes around each solve (the source kept; residual maxima,
//     clipping and the bed source of what the solve left of the equation);
//   - the speed-up over one thread of the whole step and of the step without its solves;
//   - whether the bed and the concentrations (graded: and the bed composition) after a call
//     equal those of one thread;
//   - the heap memory SED_INIT adds at start-up.
// The graded case also times, from the state after a call, each routine of the graded bed
// (MIXING_LAYER, HIDEXPWU, BEDCHANGESORT, BEDSLOPE, BEDGRAD, SEDPERCENTILE, SED_TOTAL,
// SED_STEP_STAT, SED_BUDGET) with its allocations, and AVALANCHE on a 45-degree bank 30 m high
// across the grid (iterations until no face is steeper than the repose slope, time per call
// and per iteration, the bed against one thread).
// Each figure is the fastest of the benchmark's repetitions (the machine may be shared).
// Usage: bench_sed_imp [Google Benchmark flags] [--cells N, cells per side, default 1000]
//        [--graded]
// Bind the threads (OMP_WAIT_POLICY=passive OMP_PROC_BIND=close OMP_PLACES=cores).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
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
// The bank of the avalanching case: 45 degrees (one cell height per cell), kBankCells cells high.
constexpr int kBankCells = 3;

bool g_graded = false;  // the graded case

// The sediment cards of the case.
std::string sediment_cards() {
  if (!g_graded)
    return "SEDIMENT_GRAIN_SIZE 0.2 mm\n"
           "TRANSPORT_FORMULA VAN_RIJN\n"
           "TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.3\n";
  return "MULTIPLE_GRAIN_SIZES 5 0.1 0.15 0.25 0.4 0.7\n"
         "BED_LAYER_BEGIN\n"
         "  LAYER 1\n"
         "  THICKNESS 0.1\n"
         "  COMPOSITION D50_SIGMA\n"
         "  SIGMA 1.5\n"
         "  D50_DATASET sed_grid.h5 \"Grid/Datasets/D50\"\n"
         "BED_LAYER_END\n"
         "TRANSPORT_FORMULA LUND-TEVO\n"
         "HIDING_EXPOSURE_FORMULA WU\n"
         "USE_AVALANCHING ON\n"
         "AVALANCHE_RELAX 0.5\n"
         "AVALANCHE_MAX_ITERATIONS 1000\n"
         "GLOBAL_SEDIMENT_BUDGET ON\n";
}

// The case: grid file with its hard-bottom (and for a graded bed median) dataset, the two
// boundary cell strings and the card file, in dir. Cells are numbered by rows from the
// south-west corner, columns fastest.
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
  if (g_graded) {
    std::vector<float> d50(cells);
    for (std::size_t c = 0; c < cells; ++c) d50[c] = static_cast<int>(c % n) < n / 2 ? 0.2f : 0.3f;
    grid.datasets.push_back({"D50", std::move(d50)});
  }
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
      "{}"
      "HARDBOTTOM_DATASET sed_grid.h5 \"Grid/Datasets/Hardbottom\"\n"
      "SEDIMENT_INFLOW_BC CLEAR_WATER\n"
      "BOUNDARY_BEGIN\n  NAME \"West\"\n  CELLSTRING sed_bench.bid 1\n"
      "  FLUX_BEGIN\n    FLUX_CONSTANT {:.1f} m^3/s\n  FLUX_END\nBOUNDARY_END\n"
      "BOUNDARY_BEGIN\n  NAME \"East\"\n  CELLSTRING sed_bench.bid 2\n"
      "  WSE_BEGIN\n    WSE_CONSTANT 0.0 m\n  WSE_END\nBOUNDARY_END\n"
      "END_PARAMETERS\n",
      sediment_cards(), inflow);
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

// The state a sediment step changes and the next call reads: the whole sediment module (the
// concentrations, their start values for the solves, the bed composition, the budget's sums),
// the bed and the depths. Restoring copies into the arrays in place.
struct StepState {
  SedDef sed;
  std::vector<float> zb, h;
  void save() {
    sed = sed_def;
    zb.assign(grid_def.zb.data(), grid_def.zb.data() + grid_def.zb.size());
    h.assign(flow_def.h.data(), flow_def.h.data() + flow_def.h.size());
  }
  void restore() const {
    sed_def = sed;
    std::copy(zb.begin(), zb.end(), grid_def.zb.data());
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
  constexpr std::string_view kLineRoutines[] = {
      "zor::con_line",           "zor::con_lines",          "zor::diag_append",     "zor::report",
      "zor::sed_iteration_line", "zor::sed_step_stat_line", "zor::sed_budget_lines"};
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
  double bedslope = 1e30;  // BEDSLOPE
  long routine_allocs = 0;
  float max_dzb_diff = 0.0f, max_ctk_diff = 0.0f, max_pbk_diff = 0.0f;  // against one thread
  // Graded bed: each routine of the graded bed alone (s) and its allocations outside lines.
  std::map<std::string, double> graded;
  std::map<std::string, long> graded_allocs;
  // AVALANCHE on the bank: time per call (s), iterations, allocations, bed against one thread.
  double aval = 1e30;
  int aval_iterations = 0;
  long aval_allocs = -1;
  float max_aval_diff = 0.0f;
};
std::map<int, StepFigures> g_fig;
std::vector<std::string> g_lines;          // console lines of the last call
std::vector<float> g_zb1, g_ctk1, g_pbk1;  // after a call on one thread
std::vector<float> g_bank, g_bank1;        // the bank before and after AVALANCHE on one thread
double g_sed_init_mb = 0.0;                // heap SED_INIT adds (MB)
struct BankCheck {
  double steepest = 0.0, volume_change = 0.0;
};
BankCheck g_bank_check;  // after AVALANCHE on one thread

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
    // The last iteration line (the budget's heading also starts with blanks).
    for (const auto& l : quiet.lines())
      if (l.size() > 15 && l.starts_with("     "))
        if (const int it = std::atoi(l.substr(5, 10).c_str()); it > 0) fig.iterations = it;
  }
  fig.allocs = allocs;
  g_lines = quiet.lines();
  const auto& zb = grid_def.zb;
  std::vector<float> ctk;  // every class
  for (int ks = 1; ks <= sed_def.nsed; ++ks) {
    const auto& c = sed_def.Ctk.column(ks);
    ctk.insert(ctk.end(), c.data(), c.data() + c.size());
  }
  const auto& pbk = sed_def.pbk;
  if (threads == 1) {
    g_zb1.assign(zb.data(), zb.data() + zb.size());
    g_ctk1 = ctk;
    g_pbk1.assign(pbk.data(), pbk.data() + pbk.size());
  } else if (!g_zb1.empty()) {
    fig.max_dzb_diff = max_diff(g_zb1, zb.data());
    fig.max_ctk_diff = max_diff(g_ctk1, ctk.data());
    fig.max_pbk_diff = max_diff(g_pbk1, pbk.data());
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
         b_slope = 1e30, t_solve = 0.0;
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
      t_drv += seconds_of([&] { sed_keep_source(ks); });
      t_solve += seconds_of(
          [&] { (void)SOLVE(f.iwet, f.acoef, f.su, f.sp, s.resCtk, c, kSedimentEquation); });
      t_drv += seconds_of([&] { sed_after_class_solve(ks); });
      t_grad += seconds_of([&] { GRADXY(f.iwet, c, 1, dd.ideriv, dd.islopelim, dcx, dcy); });
    }
    if (s.bedslopeterm) keep(b_slope, seconds_of([] { BEDSLOPE(); }));
    keep(b_bed, seconds_of([&s] {
           if (s.singlesize)
             BEDCHANGE();
           else
             BEDCHANGESORT();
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
  keep(fig.bedslope, s.bedslopeterm ? n * b_slope : 0.0);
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
  state.counters["bedslope_ms/it"] = ms(fig.bedslope);
  state.counters["routine_allocs"] = static_cast<double>(allocs);
}

// The routines of a graded bed one by one, from the state after a call: each the fastest of
// five calls, and its heap allocations outside console and diagnostic lines.
void BM_GradedRoutines(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  auto& fig = g_fig[threads];
  ConsoleCapture quiet;
  const std::pair<const char*, void (*)()> routines[] = {
      {"MIXING_LAYER", MIXING_LAYER},
      {"HIDEXPWU", HIDEXPWU},
      {"BEDCHANGESORT", BEDCHANGESORT},
      {"BEDSLOPE", BEDSLOPE},
      {"BEDGRAD", BEDGRAD},
      {"SEDPERCENTILE", [] { SEDPERCENTILE(50, sed_def.d50); }},
      {"SED_TOTAL", SED_TOTAL},
      {"SED_STEP_STAT", SED_STEP_STAT},
      {"SED_BUDGET", SED_BUDGET},
  };
  for (auto _ : state) {
    g_start.restore();
    SED_IMP();
    double total = 0.0;
    for (const auto& [name, fn] : routines) {
      double best = 1e30;
      long allocs = 0;
      for (int rep = 0; rep < 5; ++rep) {
        quiet.clear();
        start_counting();
        g_alloc_hook = record_alloc_stack;
        best = std::min(best, seconds_of(fn));
        g_counting = false;
        g_alloc_hook = nullptr;
        const auto r = resolve_allocs(g_allocs.load());
        allocs = std::max(allocs, r.total - r.lines);
      }
      auto& b = fig.graded.try_emplace(name, 1e30).first->second;
      b = std::min(b, best);
      fig.graded_allocs[name] = allocs;
      total += best;
    }
    state.SetIterationTime(total);
  }
  for (const auto& [name, t] : fig.graded) state.counters[name + "_ms"] = 1e3 * t;
}

BankCheck check_bank(const std::vector<float>& before);

// AVALANCHE on the bank, from the same bed each call.
void BM_Avalanche(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  auto& fig = g_fig[threads];
  auto& zb = grid_def.zb;
  ConsoleCapture quiet;
  for (auto _ : state) {
    std::copy(g_bank.begin(), g_bank.end(), zb.data());
    quiet.clear();
    start_counting();
    g_alloc_hook = record_alloc_stack;
    int n = 0;
    const double t = seconds_of([&n] { n = sed_avalanche(); });
    g_counting = false;
    g_alloc_hook = nullptr;
    const auto r = resolve_allocs(g_allocs.load());
    fig.aval_allocs = r.total - r.lines;
    fig.aval = std::min(fig.aval, t);
    fig.aval_iterations = n;
    state.SetIterationTime(t);
  }
  if (threads == 1) {
    g_bank1.assign(zb.data(), zb.data() + zb.size());
    g_bank_check = check_bank(g_bank);
  } else if (!g_bank1.empty())
    fig.max_aval_diff = max_diff(g_bank1, zb.data());
  state.counters["iterations"] = fig.aval_iterations;
  state.counters["ms_per_iteration"] = 1e3 * fig.aval / std::max(fig.aval_iterations, 1);
  state.counters["allocs_outside_lines"] = static_cast<double>(fig.aval_allocs);
}

// The 45-degree bank across the grid: the bed rises one cell size per cell over kBankCells
// cells west of column n/6 (a plateau kBankCells cell sizes high to the west of it), outside
// the hard bottom. The largest slope left over the faces after avalanching, and the relative
// change of the bed volume, for the summary.
void make_bank(int n) {
  const auto& g = grid_def;
  g_bank.assign(g.zb.data(), g.zb.data() + g.zb.size());
  const int toe = n / 6;
  for (int j = 0; j < n; ++j)
    for (int c = 0; c < n; ++c) {
      const int up = std::clamp(toe - c, 0, kBankCells);
      // Cell numbers are 1-based, by rows from the south-west corner.
      g_bank[static_cast<std::size_t>(j) * n + c + 1 - g.zb.lbound()] =
          -kDepth + static_cast<float>(kCell * up);
    }
}

BankCheck check_bank(const std::vector<float>& before) {
  const auto& g = grid_def;
  const auto& zb = g.zb;
  BankCheck r;
  double v0 = 0.0, v1 = 0.0;
  for (int i = 1; i <= g.ncells; ++i) {
    v0 += static_cast<double>(before[static_cast<std::size_t>(i - zb.lbound())]) * g.areap(i);
    v1 += static_cast<double>(zb(i)) * g.areap(i);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      if (nb <= g.ncells)
        r.steepest = std::max(r.steepest, std::fabs(double(zb(i)) - zb(nb)) / g.dcc(i, k));
    }
  }
  r.volume_change = (v1 - v0) / std::max(std::fabs(v0), 1e-30);
  return r;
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
    return x.formula + x.assembly + x.correction + x.gradients + x.bed + x.bedslope + x.driver +
           x.after;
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
      "assembly = COEFFSOURCESINK_C + SED_BNDTERMS, bed change = {} + STRUCT_SEDBED + "
      "SED_HARDBOTTOM_CAPAC, driver = the driver's passes around each solve: source kept, "
      "residual maxima, clipping and the bed source of what the solve left)\n",
      g_graded ? "BEDCHANGESORT" : "BEDCHANGE");
  fmt::print(
      "{:>7} {:>14} {:>15} {:>14} | {:>14} {:>14} {:>14} {:>14} {:>14} {:>14} {:>14} {:>14}\n",
      "threads", "formula", "outer", "after", "assembly", "of it bnd", "correction", "SOLVE",
      "GRADXY", "bed change", "BEDSLOPE", "driver");
  for (int t : thread_counts) {
    const auto& x = g_fig[t];
    const double n = std::max(x.iterations, 1);
    auto cell = [](double v, double v1) { return fmt::format("{:.2f} ({:.2f})", v, v1 / v); };
    auto per = [&](double StepFigures::*m) { return cell(1e3 * x.*m / n, 1e3 * one.*m / n); };
    fmt::print(
        "{:>7} {:>14} {:>15} {:>14} | {:>14} {:>14} {:>14} {:>14} {:>14} {:>14} {:>14} {:>14}\n", t,
        cell(1e3 * x.formula, 1e3 * one.formula), cell(1e3 * x.outer, 1e3 * one.outer),
        cell(1e3 * x.after, 1e3 * one.after), per(&StepFigures::assembly),
        per(&StepFigures::bndterms), per(&StepFigures::correction), per(&StepFigures::solve),
        per(&StepFigures::gradients), per(&StepFigures::bed), per(&StepFigures::bedslope),
        per(&StepFigures::driver));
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
      fmt::print("  {} threads: zb {:.3g} m, Ctk {:.3g} kg/m^3, pbk {:.3g}\n", t,
                 g_fig[t].max_dzb_diff, g_fig[t].max_ctk_diff, g_fig[t].max_pbk_diff);
  fmt::print("\nheap memory SED_INIT adds: {:.1f} MB ({:.0f} bytes per cell)\n", g_sed_init_mb,
             g_sed_init_mb * 1048576.0 / g_ncells);
  if (!g_graded || one.graded.empty()) return;

  fmt::print(
      "\nroutines of the graded bed alone, from the state after a call: ms per call (speed-up "
      "over one thread), and heap allocations outside console lines\n{:>14}",
      "routine");
  for (int t : thread_counts) fmt::print(" {:>16}", fmt::format("{} thr", t));
  fmt::print(" {:>7}\n", "allocs");
  for (const auto& [name, t1] : one.graded) {
    fmt::print("{:>14}", name);
    long allocs = 0;
    for (int t : thread_counts) {
      const auto& x = g_fig[t];
      const auto it = x.graded.find(name);
      if (it == x.graded.end()) {
        fmt::print(" {:>16}", "-");
        continue;
      }
      fmt::print(" {:>16}", fmt::format("{:.2f} ({:.2f})", 1e3 * it->second, t1 / it->second));
      allocs = std::max(allocs, x.graded_allocs.at(name));
    }
    fmt::print(" {:>7}\n", allocs);
  }

  if (one.aval > 1e29) return;
  fmt::print(
      "\nAVALANCHE on a 45-degree bank {} m high across the grid (relaxation {}, repose slope "
      "{:.4f}): iterations, time per call and per iteration (speed-up), allocations outside "
      "console lines, largest difference of zb from one thread\n",
      kBankCells * kCell, sed_def.avalrelax, sed_def.repose);
  for (int t : thread_counts) {
    const auto& x = g_fig[t];
    if (x.aval > 1e29) continue;
    fmt::print("{:>7} {:>6} {:>10.1f} ms ({:.2f}) {:>8.3f} ms/it {:>4} allocs  {:.3g} m\n", t,
               x.aval_iterations, 1e3 * x.aval, one.aval / x.aval,
               1e3 * x.aval / std::max(x.aval_iterations, 1), x.aval_allocs, x.max_aval_diff);
  }
  fmt::print("after it (one thread): steepest face {:.6f}, bed volume changed by {:.3g} relative\n",
             g_bank_check.steepest, g_bank_check.volume_change);
}

std::string load_average() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return f ? a + " " + b + " " + c : "(unknown)";
}

int usage() {
  std::fputs("usage: bench_sed_imp [benchmark flags] [--cells N] [--graded]\n", stderr);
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
    } else if (arg == "--graded") {
      g_graded = true;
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
    // The flow initialisation with the heap SED_INIT adds measured around it.
    FeatureTable table = flow_feature_table();
    for (auto& call : table.module_init)
      if (call.name == "SED_INIT")
        call.run = [run = call.run] {
          auto in_use = [] {
            const auto m = mallinfo2();
            return static_cast<double>(m.uordblks) + static_cast<double>(m.hblkhd);
          };
          const double before = in_use();
          run();
          g_sed_init_mb = (in_use() - before) / 1048576.0;
        };
    flow_init(table);
  }
  prescribe_flow();
  // The per-thread rows of the sorting and of Wu's hiding factors for the most threads timed
  // (the set-up sized them for the threads of its own call).
  omp_set_num_threads(omp_get_num_procs());
  if (!sed_def.singlesize) sed_sortwork_fit();
  if (sed_def.ihidexp == 3) sed_pbkwu_fit();
  g_start.save();
  g_ncells = grid_def.ncells;
  void* warm[4];
  backtrace(warm, 4);  // loads the unwinder before any allocation is recorded
  if (g_graded) make_bank(n);
  fmt::print(
      "SED_IMP, {} x {} cells of {} m, {} m deep, U {} m/s, {} size class{}, {} bed layer{}; "
      "load average {}\n",
      n, n, kCell, kDepth, kCurrent, sed_def.nsed, sed_def.nsed > 1 ? "es" : "", sed_def.nlay,
      sed_def.nlay > 1 ? "s" : "", load_average());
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
        ->Iterations(g_graded ? 2 : 3);
    benchmark::RegisterBenchmark("SED_IMP_phases", BM_SedPhases)
        ->Arg(t)
        ->ArgName("threads")
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_graded ? 2 : 3);
    if (!g_graded) continue;
    benchmark::RegisterBenchmark("graded_routines", BM_GradedRoutines)
        ->Arg(t)
        ->ArgName("threads")
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("AVALANCHE_bank", BM_Avalanche)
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
