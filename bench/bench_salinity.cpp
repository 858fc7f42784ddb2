// Cost of the salinity transport step on Cartesian grids of 10 m cells, 316 x 316 (about 10^5
// cells) and 1000 x 1000 (10^6), with a circulating flow, a constant eddy viscosity and a
// salinity field varying in x and y, for upwind (scheme 0) and HLPA (scheme 4) and 1, 2 and
// all threads:
//   - the assembly COEFFSOURCESINK_SAL plus BOUND_SAL against GRADXY of the same grid;
//   - one deferred correction, one SOLVE, and a whole SAL_IMP with its iteration count;
//   - heap allocations of the assembly, the correction and the solve (none expected);
//   - whether the assembled system is the same bit for bit with 1 thread and with all.
// Each figure is the fastest of several repetitions (the machine may be shared).
// Usage: bench_salinity [reps [cells per side]]
#include <fmt/format.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "alloc_count.h"
#include "base/console.h"
#include "discretisation/deferred_corrections.h"
#include "discretisation/der_def.h"
#include "discretisation/feature.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/intp_face_lib.h"
#include "salinity/feature.h"
#include "solvers/feature.h"
#include "solvers/solvers.h"
#include "util/run_def.h"

using namespace zor;

namespace {

void build(int n) {
  GRID_DEFAULTS();
  std::vector<float> ci(n), cj(n);
  for (int i = 0; i < n; ++i) ci[i] = cj[i] = 10.0f * (i + 1);
  std::vector<int> types(n * n, 1);
  std::vector<float> depth(n * n, 5.0f);
  grid_build_cart(ci, cj, types, depth, "benchmark grid");
  GRID_GEOMETRY_CART();
  const auto& g = grid_def;
  const int nt = g.ncellstot, mf = g.nmaxfaces;
  auto& f = flow_def;
  f = FlowDef{};
  f.iwet.resize(nt, 1);
  for (int i = g.ncells + 1; i <= nt; ++i) f.iwet(i) = 0;
  INTP_SETUP();
  DERIV_DEFAULTS();
  DERIV_INIT();

  run_def = RunDef{};
  run_def.dtime = 60.0;
  run_def.ntlev = 1;
  hydro_def = HydroDef{};
  SOLVER_DEFAULTS();
  SOLVER_ALLOC();
  solver_def.niterslv(5) = solver_def.niterslvset(5) = 3;

  for (auto* a : {&f.h, &f.h1, &f.h2, &f.su, &f.sp}) a->resize(nt, 5.0f);
  // Levels (pressure, m^2/s^2) at the datum over a bed 5 m down: the water the cells hold.
  for (auto* a : {&f.p, &f.p1, &f.p2}) a->resize(nt, 0.0f);
  for (auto* a : {&f.hk, &f.visk0, &f.flux, &f.acoef}) a->resize(nt, mf, 0.0f);
  // Face fluxes from a stream function on the cell corners: a gyre filling the basin.
  const double L = 10.0 * n;
  auto psi = [&](double x, double y) {
    return 20.0 * std::sin(M_PI * x / L) * std::sin(M_PI * y / L);
  };
  for (int i = 1; i <= g.ncells; ++i) {
    const double x0 = g.x(i) - 5.0, x1 = g.x(i) + 5.0, y0 = g.y(i) - 5.0, y1 = g.y(i) + 5.0;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const float fnx = g.fnx(i, k), fny = g.fny(i, k);
      double q = 0.0;
      if (fnx > 0.5f) q = psi(x1, y1) - psi(x1, y0);
      if (fnx < -0.5f) q = -(psi(x0, y1) - psi(x0, y0));
      if (fny > 0.5f) q = -(psi(x1, y1) - psi(x0, y1));
      if (fny < -0.5f) q = psi(x1, y0) - psi(x0, y0);
      f.flux(i, k) = static_cast<float>(q);
      f.hk(i, k) = 5.0f;
      f.visk0(i, k) = 0.5f;
    }
  }

  SAL_DEFAULTS();
  auto& s = sal_def;
  s.saltrans = true;
  for (auto* a : {&s.sal, &s.sal1, &s.sal2, &s.susal, &s.dsalx, &s.dsaly, &s.ressal})
    a->resize(nt, 0.0f);
  size_sal_scratch();
  for (int i = 1; i <= nt; ++i)
    s.sal(i) = s.sal1(i) = 20.0f + 10.0f * std::sin(g.x(i) / 700.0f) * std::cos(g.y(i) / 900.0f);
}

double seconds(const std::function<void()>& fn, int reps) {
  double best = 1e30;
  for (int r = 0; r < reps; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

void assemble() {
  COEFFSOURCESINK_SAL(transport_face_coefficient(flow_def.advscheme));
  BOUND_SAL();
}

void correct() {
  auto& f = flow_def;
  const auto& s = sal_def;
  for (int i = 1; i <= grid_def.ncells; ++i) f.su(i) = s.susal(i);
  transport_deferred_correction(flow_faces(), flow_def.skewcor, f.advscheme, s.sal, s.dsalx,
                                s.dsaly, f.su);
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int all = omp_get_num_procs();
  fmt::print("{:>8} {:>7} {:>7} {:>10} {:>10} {:>7} {:>10} {:>10} {:>10} {:>5} {:>8}\n", "cells",
             "scheme", "threads", "asm ms", "gradxy ms", "ratio", "defcor ms", "solve ms",
             "step ms", "iter", "speedup");
  std::vector<int> sides = {316, 1000};
  if (argc > 2) sides = {std::max(2, std::atoi(argv[2]))};
  for (int n : sides) {
    build(n);
    const int ncells = grid_def.ncells;
    auto& s = sal_def;
    const std::vector<float> start(s.sal.data(), s.sal.data() + s.sal.size());
    for (int scheme : {0, 4}) {
      flow_def.advscheme = scheme;
      double asm1 = 0.0;
      std::vector<float> acoef1, sp1, susal1;
      for (int threads : {1, 2, all}) {
        omp_set_num_threads(threads);
        const double ta = seconds(assemble, reps);
        if (threads == 1) {
          asm1 = ta;
          acoef1.assign(flow_def.acoef.data(), flow_def.acoef.data() + flow_def.acoef.size());
          sp1.assign(flow_def.sp.data(), flow_def.sp.data() + flow_def.sp.size());
          susal1.assign(s.susal.data(), s.susal.data() + s.susal.size());
        } else if (!std::equal(acoef1.begin(), acoef1.end(), flow_def.acoef.data()) ||
                   !std::equal(sp1.begin(), sp1.end(), flow_def.sp.data()) ||
                   !std::equal(susal1.begin(), susal1.end(), s.susal.data())) {
          fmt::print("assembly with {} threads differs from 1 thread\n", threads);
        }
        const auto& dd = der_def;
        const double tg = seconds(
            [&] { GRADXY(flow_def.iwet, s.sal, 1, dd.ideriv, dd.islopelim, s.dsalx, s.dsaly); },
            reps);
        const double tc = seconds(correct, reps);
        const double ts = seconds(
            [&] {
              std::copy(start.begin(), start.end(), s.sal.data());
              (void)SOLVE(flow_def.iwet, flow_def.acoef, flow_def.su, flow_def.sp, s.ressal, s.sal,
                          5);
            },
            reps);
        int iters = 0;
        const double tstep = seconds(
            [&] {
              std::copy(start.begin(), start.end(), s.sal.data());
              ConsoleCapture quiet;
              SAL_IMP();
              iters = 0;
              for (const auto& l : quiet.lines())
                if (l.size() > 15 && l.rfind("     ", 0) == 0)
                  iters = std::atoi(l.substr(5, 10).c_str());
            },
            std::max(1, reps / 2));
        fmt::print(
            "{:>8} {:>7} {:>7} {:>10.3f} {:>10.3f} {:>7.2f} {:>10.3f} {:>10.3f} {:>10.1f} {:>5} "
            "{:>8.2f}\n",
            ncells, scheme == 0 ? "upwind" : "HLPA", threads, 1e3 * ta, 1e3 * tg, ta / tg, 1e3 * tc,
            1e3 * ts, 1e3 * tstep, iters, asm1 / ta);
      }
      // Allocations of the quiet parts of one iteration.
      g_allocs = 0;
      g_counting = true;
      assemble();
      correct();
      (void)SOLVE(flow_def.iwet, flow_def.acoef, flow_def.su, flow_def.sp, s.ressal, s.sal, 5);
      g_counting = false;
      fmt::print("heap allocations in assembly, correction and solve: {}\n", g_allocs.load());
    }
  }
  return 0;
}
