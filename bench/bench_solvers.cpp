// Cost of the linear solvers on a 1000 x 1000 Cartesian Poisson system (10^6 cells): one
// SOLVE with GMRES and ILUTP (20 restart cycles at most, stopping at 0.001 of the first
// residual), 100 Gauss-Seidel sweeps, the incomplete factorisation alone and one forward and
// backward sweep with its factors alone, each with 1, 2, 4 and all threads.
// With a gate across the basin (column 500, its cells coupled to each other across it, as the
// pressure correction of a structure run has them): the factorisations of a step of such a
// run, the face system's (momentum) and the coupled system's (pressure correction) one after
// the other, each with 1, 2, 4 and all threads; and the change of the compressed-row pattern
// between those two systems alone, on one thread.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "solvers/csr_lib.h"
#include "solvers/ilu_lib.h"
#include "solvers/solver_def.h"
#include "solvers/solvers.h"
#include "util/run_def.h"

namespace {

constexpr int kNx = 1000, kNy = 1000;

// Cartesian grid of unit cells numbered row by row from the south-west, one ghost per edge
// side, faces 1 N, 2 E, 3 S, 4 W.
void build_grid() {
  auto& g = zor::grid_def;
  if (g.ncells == kNx * kNy) return;
  g = zor::GridDef{};
  const int n = kNx * kNy;
  const int nghost = 2 * kNx + 2 * kNy;
  g.igridtype = 0;
  g.ncells = n;
  g.ncellstot = n + nghost;
  g.nmaxfaces = 4;
  g.ncface.resize(g.ncellstot, 4);
  g.cell2cell.resize(g.ncellstot, 4, 0);
  int ghost = n;
  auto id = [](int i, int j) { return j * kNx + i + 1; };
  for (int j = 0; j < kNy; ++j)
    for (int i = 0; i < kNx; ++i) {
      const int c = id(i, j);
      g.cell2cell(c, 1) = j + 1 < kNy ? id(i, j + 1) : ++ghost;
      g.cell2cell(c, 2) = i + 1 < kNx ? id(i + 1, j) : ++ghost;
      g.cell2cell(c, 3) = j > 0 ? id(i, j - 1) : ++ghost;
      g.cell2cell(c, 4) = i > 0 ? id(i - 1, j) : ++ghost;
    }
}

struct PoissonSystem {
  zor::Array2<float> acoef;
  zor::Array1<float> su, sp, res, phi;
  PoissonSystem() {
    const int nt = zor::grid_def.ncellstot;
    acoef.resize(nt, 4, 1.0f);
    su.resize(nt, 1.0f);
    sp.resize(nt, 0.0f);
    res.resize(nt, 0.0f);
    phi.resize(nt, 0.0f);
  }
};

// Runs a benchmark on the thread count of its argument and restores the count afterwards.
struct Threads {
  int saved = omp_get_max_threads();
  explicit Threads(const benchmark::State& state) {
    omp_set_num_threads(static_cast<int>(state.range(0)));
  }
  ~Threads() { omp_set_num_threads(saved); }
};

void setup_solver(int type) {
  build_grid();
  zor::SOLVER_DEFAULTS();
  zor::solver_def.solvertype = type;
  zor::SOLVER_ALLOC();
  zor::flow_def = zor::FlowDef{};
  zor::flow_def.iwet.resize(zor::grid_def.ncellstot, 1);
  zor::solver_def.relaxslv(1) = 1.0f;
}

void BM_GmresIlutpSolve(benchmark::State& state) {
  const Threads threads(state);
  setup_solver(zor::kSolverGMRES);
  zor::solver_def.niterslv(1) = 20;
  PoissonSystem s;
  for (auto _ : state) {
    s.phi.fill(0.0f);
    s.su.fill(1.0f);
    const zor::SolveOutcome out =
        zor::SOLVE(zor::flow_def.iwet, s.acoef, s.su, s.sp, s.res, s.phi, 1);
    if (out.status == 0) state.SkipWithError("the GMRES solve failed");
    benchmark::DoNotOptimize(s.phi.data());
  }
  state.counters["cells"] = zor::grid_def.ncells;
}

void BM_GaussSeidel100Sweeps(benchmark::State& state) {
  const Threads threads(state);
  setup_solver(zor::kSolverGaussSeidel);
  PoissonSystem s;
  zor::Array1<float> ap(zor::grid_def.ncells, 4.0f);
  for (auto _ : state) {
    zor::GAUSS_SEIDEL(100, s.acoef, ap, s.su, s.phi);
    benchmark::DoNotOptimize(s.phi.data());
  }
  state.counters["cells"] = zor::grid_def.ncells;
}

// The incomplete factorisation of the Poisson matrix and one forward and backward sweep with
// its factors, by themselves (the parts of a GMRES solve that work row after row).
void factorise_poisson(const PoissonSystem& s) {
  zor::Array1<float> ap(zor::grid_def.ncells, 4.0f);
  zor::COEF2CSR(s.acoef, ap);
  zor::ilutp_factorise(zor::solver_def.ilu[1], zor::grid_def.ncells);
}

void BM_IlutpFactorise(benchmark::State& state) {
  const Threads threads(state);
  setup_solver(zor::kSolverGMRES);
  PoissonSystem s;
  for (auto _ : state) factorise_poisson(s);
  state.counters["cells"] = zor::grid_def.ncells;
}

void BM_IluSolve(benchmark::State& state) {
  const Threads threads(state);
  setup_solver(zor::kSolverGMRES);
  PoissonSystem s;
  factorise_poisson(s);
  const int n = zor::grid_def.ncells;
  std::vector<float> x(n, 1.0f), y(n);
  for (auto _ : state) {
    zor::ilu_solve(zor::solver_def.ilu[1], n, x.data(), y.data());
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["cells"] = n;
}

// Couplings of a gate across the basin in column kGateColumn: in every row the cells west and
// east of the gate cell are coupled to each other both ways (the gate cell itself, dry, keeps
// its faces).
constexpr int kGateColumn = kNx / 2;
zor::CellLinks gate_links() {
  const int n = zor::grid_def.ncells;
  zor::CellLinks L;
  L.start.resize(n + 1);
  L.col.resize(2 * kNy);
  L.coef.resize(2 * kNy, 0.1f);
  int m = 1;
  for (int c = 1; c <= n; ++c) {
    L.start(c) = m;
    const int i = (c - 1) % kNx + 1;
    if (i == kGateColumn - 1) L.col(m++) = c + 2;
    if (i == kGateColumn + 1) L.col(m++) = c - 2;
  }
  L.start(n + 1) = m;
  return L;
}

// The two factorisations of a step of a structure run: the face system into the momentum's
// factors, then the coupled system into the pressure correction's.
void BM_FactoriseFacesThenCouplings(benchmark::State& state) {
  const Threads threads(state);
  setup_solver(zor::kSolverGMRES);
  PoissonSystem s;
  const zor::CellLinks links = gate_links();
  const int n = zor::grid_def.ncells;
  zor::Array1<float> ap(n, 4.0f), ap_linked(n, 4.0f);
  for (int c = 1; c <= n; ++c)
    for (int m = links.start(c); m < links.start(c + 1); ++m) ap_linked(c) += links.coef(m);
  zor::CSR_LINKS(links);  // built once, as a run's first pressure correction builds it
  for (auto _ : state) {
    zor::CSR_LINKS(zor::kNoLinks);
    zor::COEF2CSR(s.acoef, ap);
    zor::ilutp_factorise(zor::solver_def.ilu[2], n);
    zor::CSR_LINKS(links);
    zor::COEF2CSR(s.acoef, ap_linked, links);
    zor::ilutp_factorise(zor::solver_def.ilu[1], n);
  }
  state.counters["cells"] = n;
}

// The pattern's change from the face system to the coupled system and back, alone: the
// coupled pattern is built once, as a run's first pressure correction builds it.
void BM_CsrPatternFacesThenCouplings(benchmark::State& state) {
  const Threads threads(state);
  setup_solver(zor::kSolverGMRES);
  const zor::CellLinks links = gate_links();
  zor::CSR_LINKS(links);
  for (auto _ : state) {
    zor::CSR_LINKS(zor::kNoLinks);
    zor::CSR_LINKS(links);
    benchmark::DoNotOptimize(zor::solver_def.ja.data());
  }
  state.counters["cells"] = zor::grid_def.ncells;
}

void thread_args(benchmark::internal::Benchmark* b) {
  const int all = omp_get_num_procs();
  b->Arg(1)->Arg(2);
  if (all > 4) b->Arg(4);
  if (all > 2) b->Arg(all);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_GmresIlutpSolve)->Apply(thread_args);
BENCHMARK(BM_GaussSeidel100Sweeps)->Apply(thread_args);
BENCHMARK(BM_IlutpFactorise)->Apply(thread_args);
BENCHMARK(BM_IluSolve)->Apply(thread_args);
BENCHMARK(BM_FactoriseFacesThenCouplings)->Apply(thread_args);
BENCHMARK(BM_CsrPatternFacesThenCouplings)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
