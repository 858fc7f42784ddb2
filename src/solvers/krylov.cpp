// Krylov solvers of the cell system on any grid, preconditioned from the right with ILUTP:
// restarted GMRES (restart length 3) and BiCGSTAB.
// GMRES: Saad and Schultz (1986).
// BiCGSTAB: van der Vorst (1992).
//
// The operator applied to a vector x that is zero at the ghost cells is
//   (A*x)(i) = ap(i)*x(i) - sum_k acoef(i,k)*x(cell2cell(i,k)),
// and the residual of phi is r(i) = su(i) - ap(i)*phi(i) + sum_k acoef(i,k)*phi(cell2cell(i,k)),
// which brings the known ghost values in. Products use acoef and ap directly; the CSR matrix
// serves only the factorisation.
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "grid/grid_def.h"
#include "solvers/csr_lib.h"
#include "solvers/ilu_lib.h"
#include "solvers/par_sum.h"
#include "solvers/solve_start.h"
#include "solvers/solver_def.h"
#include "solvers/solver_team.h"
#include "solvers/solvers.h"
#include "solvers/vec_lib.h"

namespace zor {

namespace {

constexpr float kEps = 1e-15f;

// Round-off floor of a residual. Evaluated in single precision, with phi stored in single
// precision, r(i) = su(i) - ap(i) phi(i) + sum_k acoef(i,k) phi(nb) is uncertain by up to a few
// units in the last place of its largest terms, eps m(i) with
//   m(i) = |su(i)| + |ap(i) phi(i)| + sum_k |acoef(i,k) phi(nb)|,
// the size of the right-hand side and of the products of the stored unknowns. The errors of
// many cells partly cancel, and a solve can still bring the residual down to about eps |m|
// (the velocity residual of a fast current must reach VELOCITY_MIN_RESIDUAL there), so the
// floor lies well below that: a residual at or below kRoundoff |m| (Euclidean norm for GMRES,
// sum of absolute values for BiCGSTAB) holds nothing a further iteration could remove, and the
// solve stops whatever its relative target; a zero right-hand side with a zero start value at
// once, without any work.
constexpr float kRoundoff = std::numeric_limits<float>::epsilon() / 256.0f;

// The residual r(i) = su_i - ap(i) phi(i) + sum_k acoef(i,k) phi(nb) and m(i) of its round-off
// floor, in one pass over the cell's faces that forms each product once (BiCGSTAB adds the
// guard kEps to su).
struct CellResidual {
  float r = 0.0f, m = 0.0f;
};
inline CellResidual residual_and_terms(int i, float su_i, const Array2<float>& acoef,
                                       const Array1<float>& ap, const Array1<float>& phi) {
  const auto& ncface = grid_def.ncface;
  const auto& c2c = grid_def.cell2cell;
  const float own = ap(i) * phi(i);
  CellResidual out{su_i - own, std::fabs(su_i) + std::fabs(own)};
  for (int k = 1; k <= ncface(i); ++k) {
    const float t = acoef(i, k) * phi(c2c(i, k));
    out.r += t;
    out.m += std::fabs(t);
  }
  return out;
}

// Cell i's part of a start loop: its residual into r1 and the squares of the residual and of
// its round-off terms onto the sums sr and sm.
inline void add_cell_residual(int i, const Array1<float>& su, const Array2<float>& acoef,
                              const Array1<float>& ap, const Array1<float>& phi, float* r1,
                              double& sr, double& sm) {
  const CellResidual c = residual_and_terms(i, su(i), acoef, ap, phi);
  r1[i - 1] = c.r;
  sr += double(c.r) * c.r;
  sm += double(c.m) * c.m;
}

// Makes sure the CSR storage and the work vectors exist for the current grid.
void krylov_storage() {
  SOLVER_WORK_ALLOC();
  if (!solver_def.csr_ready) solver_csr_alloc();
}

// r(i) = su(i) - ap(i)*phi(i) + sum_k acoef(i,k)*phi(nb); returns sum r^2, and in floor the
// round-off floor of |r| (kRoundoff times the Euclidean norm of the terms m).
double residual_sq(const Array2<float>& acoef, const Array1<float>& ap, const Array1<float>& su,
                   const Array1<float>& phi, float* r1, float& floor) {
  double rr = 0.0, mm = 0.0;
  detail::par_sum2(
      1, grid_def.ncells,
      [&](int i, double& sr, double& sm) { add_cell_residual(i, su, acoef, ap, phi, r1, sr, sm); },
      rr, mm);
  floor = static_cast<float>(kRoundoff * std::sqrt(mm));
  return rr;
}

// Factorises the matrix of the system into f: its values in compressed-row form, then ILUTP.
void factorise(IluFactors& f, const Array2<float>& acoef, const Array1<float>& ap) {
  COEF2CSR(acoef, ap);
  ilutp_factorise(f, grid_def.ncells);
}

// Outcome of a run of iterations with one set of factors.
struct KrylovRun {
  int work = 0;             // Arnoldi steps (GMRES) or iterations (BiCGSTAB) done
  bool converged = false;   // the residual reached its target
  bool failed = false;      // the residual or the update is not finite (status 0)
  float reduction = -1.0f;  // last residual over the first of the solve (-1: none measured)
};

// A residual formed before a run of GMRES cycles (held in v_1): its sum of squares and its
// round-off floor, valid while `have` holds (phi unchanged since).
struct ResidualHeld {
  bool have = false;
  double rr = 0.0;
  float floor = 0.0f;
  // The start value solves the system to round-off.
  bool at_floor() const { return have && std::sqrt(rr) <= floor; }
};

// Reuse of an equation's factors. A solve with factors kept from an earlier matrix may take at
// most a little more work than the first solve after their factorisation took; when that is not
// enough it factorises the present matrix and goes on from where it stands with the full
// number of iterations, so that it meets the same target as a solve with fresh factors. A
// reused solve that needed clearly more work than the fresh one leaves the factors to be
// renewed at the next solve. `slack` is that margin of work. The outcome counts the work of
// both runs.
//
// The course after the run with kept factors, `kept` (null when none was made): it ends the
// solve, or the matrix is factorised and fresh(-1) runs the full number of iterations.
template <class Run>
SolveOutcome finish_with_reuse(IluFactors& M, const Array2<float>& acoef, const Array1<float>& ap,
                               int slack, const KrylovRun* kept, Run fresh) {
  SolveOutcome out;
  auto add = [&out](const KrylovRun& r) {
    out.iterations += r.work;
    out.reduction = r.reduction;
    if (r.failed) out.status = 0;
  };
  if (kept != nullptr) {
    add(*kept);
    if (kept->failed) return out;
    if (kept->converged) {
      if (kept->work > M.fresh_work + slack / 2) M.current = false;
      return out;
    }
  }
  factorise(M, acoef, ap);
  const KrylovRun r = fresh(-1);
  add(r);
  M.fresh_work = r.work;
  M.current = solver_def.ilu_reuse && !r.failed;
  return out;
}

// The whole course: run(maxsteps) runs the cycles with the factors M holds.
template <class Run>
SolveOutcome solve_with_reuse(IluFactors& M, const Array2<float>& acoef, const Array1<float>& ap,
                              int slack, Run run) {
  if (M.current && solver_def.ilu_reuse) {
    const KrylovRun r = run(M.fresh_work + slack);
    return finish_with_reuse(M, acoef, ap, slack, &r, run);
  }
  return finish_with_reuse(M, acoef, ap, slack, nullptr, run);
}

}  // namespace

// Restarted GMRES(3) with right preconditioning M = ILUTP factors of A:
//   per cycle: v1 = r/|r|, Arnoldi with modified Gram-Schmidt on A*M^-1, Givens rotations
//   reduce the Hessenberg matrix H, y solves the triangle H*y = g, phi := phi + M^-1*(V*y).
// The target max(0.001*|r0|, round-off floor of r0) is fixed in the first cycle; the cycles
// stop once the residual estimate |g(j+1)| reaches it, or when the true residual at the start
// of a cycle lies at its round-off floor; the reduction reported is the estimate over the first
// |r|. A start value whose residual is at its floor already (a zero right-hand side with
// phi = 0) returns at once: no factorisation, no iteration, reduction 1.
// A residual that is not finite ends the solve as a divergence (status 0) without touching
// phi.
// With the equation's own factor set M, the factors of an earlier solve are reused while they
// pay (solve_with_reuse); its work measure is the number of Arnoldi steps.
//
// A run of cycles keeps one team of threads (one parallel region): every thread computes the
// small Hessenberg arithmetic itself from the same sums, so all take the same decisions, and
// the cell loops are shared out. Loops that read the same vectors are fused, with each vector
// operation's arithmetic unchanged:
//   - the scaling of v_j by 1/h(j,j-1) (1/|r| for v_1) is done as the preconditioner's forward
//     sweep reads v_j, and the basis combination V*y is formed as the sweep reads it;
//   - the product w = A*M^-1 v_j gives (v_1, w) in the same loop, and each Gram-Schmidt update
//     w := w - h(i,j)*v_i gives the next product (v_(i+1), w), or (w, w) after the last;
//   - the correction phi := phi + M^-1*(V*y) is added as the backward sweep finishes a row.
// The sums keep their fixed chunks (detail::TeamSum), so the results are those of the loops
// one at a time, on any number of threads.
namespace {

// A GMRES solve of one system with the factor set M: the state that the runs of cycles of the
// solve share.
struct GmresSolve {
  int niter;
  const Array2<float>& acoef;
  const Array1<float>& ap;
  const Array1<float>& su;
  Array1<float>& phi;
  IluFactors& M;
  const int n = grid_def.ncells;
  const int ntot = grid_def.ncellstot;
  float* z1 = solver_def.w1.data();
  float target = -1.0f;  // fixed in the first cycle of the solve
  float beta0 = -1.0f;   // |r| at the start of the solve
  // The residual of the present phi in v_1, its sum of squares and its round-off floor, formed
  // before a run (the start loop of SOLVE, or PGMRES's own start) and taken over by the run's
  // first cycle.
  ResidualHeld held{};

  // The cycles of one run, by every thread of the team; tgt, b0 and hd are the thread's copies
  // of target, beta0 and held.
  KrylovRun cycles(int maxcycles, SolverTeam& team, float& tgt, float& b0, ResidualHeld& hd) {
    auto& sd = solver_def;
    const auto& ncface = grid_def.ncface;
    const auto& c2c = grid_def.cell2cell;
    auto V = [&sd](int j) { return &sd.kv(j, 1); };
    KrylovRun out;
    // z = M^-1 x is written on the active cells only; the products read its ghost cells as 0.
    team.loop_nowait(n + 1, ntot, [&](int i) { z1[i - 1] = 0.0f; });
    auto none = [](int, float) {};
    float H[5][4] = {};  // H(i,j), i = 1..4, j = 1..3
    float c[4] = {}, s[4] = {}, g[5] = {}, y[4] = {};
    for (int cycle = 1; cycle <= maxcycles; ++cycle) {
      float* v1 = V(1);
      double rr = hd.rr;
      float floor = hd.floor;
      if (!hd.have) {
        double mm = 0.0;
        team.sum.sum2(
            1, n,
            [&](int i, double& sr, double& sm) {
              add_cell_residual(i, su, acoef, ap, phi, v1, sr, sm);
            },
            rr, mm);
        floor = static_cast<float>(kRoundoff * std::sqrt(mm));
      }
      hd.have = false;
      // |r| unguarded: a guard of fixed size would swamp the residual of a system whose
      // values are small (velocities of 1e-12 m/s in water at rest), and a zero residual has
      // returned at the floor test below before anything divides by it.
      const float beta = static_cast<float>(std::sqrt(rr));
      if (b0 < 0.0f) b0 = beta;
      out.reduction = beta / b0;
      if (!std::isfinite(beta)) {
        out.failed = true;
        return out;
      }
      if (tgt < 0.0f) tgt = std::max(0.001f * beta, floor);
      if (std::sqrt(rr) <= floor) {  // nothing left above round-off
        out.converged = true;
        return out;
      }
      float scale = 1.0f / beta;  // of v_j, applied as the sweep reads it
      g[1] = beta;

      int J = 0;
      float e = beta;
      for (int j = 1; j <= 3; ++j) {
        // v_j := scale*v_j (0 for a zero scale, whatever v_j holds); z := M^-1 v_j.
        float* vj = V(j);
        team.ilu_solve(
            M, n, z1,
            [vj, scale](int i) {
              const float v = scale == 0.0f ? 0.0f : scale * vj[i - 1];
              vj[i - 1] = v;
              return v;
            },
            none);
        // w := A*z with (v_1, w); then for i = 1..j: w := w - h(i,j)*v_i with (v_(i+1), w),
        // or (w, w) after the last (a zero h(i,j) leaves w as it is).
        float* w = V(j + 1);
        double h = team.sum.sum(1, n, [&](int i) {
          float t = ap(i) * z1[i - 1];
          for (int k = 1; k <= ncface(i); ++k) t -= acoef(i, k) * z1[c2c(i, k) - 1];
          w[i - 1] = t;
          return double(v1[i - 1]) * double(t);
        });
        for (int i = 1; i <= j; ++i) {
          H[i][j] = static_cast<float>(h);
          const float m = -H[i][j];
          const float* vi = V(i);
          const float* vnext = i < j ? V(i + 1) : w;
          h = team.sum.sum(0, n - 1, [&](int k) {
            if (m != 0.0f) w[k] = m * vi[k] + w[k];
            return double(vnext[k]) * double(w[k]);
          });
        }
        H[j + 1][j] = std::sqrt(static_cast<float>(h) + kEps);
        scale = 1.0f / std::max(H[j + 1][j], kEps);
        for (int i = 1; i <= j - 1; ++i) {
          const float h1 = c[i] * H[i][j] + s[i] * H[i + 1][j];
          const float h2 = c[i] * H[i + 1][j] - s[i] * H[i][j];
          H[i][j] = h1;
          H[i + 1][j] = h2;
        }
        float rho = std::sqrt(H[j][j] * H[j][j] + H[j + 1][j] * H[j + 1][j]);
        if (rho == 0.0f) rho = kEps;
        c[j] = H[j][j] / rho;
        s[j] = H[j + 1][j] / rho;
        g[j + 1] = -s[j] * g[j];
        g[j] = c[j] * g[j];
        H[j][j] = c[j] * H[j][j] + s[j] * H[j + 1][j];
        e = std::fabs(g[j + 1]);
        J = j;
        ++out.work;
        if (!(e > tgt)) break;
      }
      out.reduction = e / b0;

      // y solves the upper triangle H(1:J,1:J)*y = g(1:J).
      bool finite = true;
      for (int i = J; i >= 1; --i) {
        float t = g[i];
        for (int m = i + 1; m <= J; ++m) t -= H[i][m] * y[m];
        y[i] = t / H[i][i];
        if (!std::isfinite(y[i])) finite = false;
      }
      if (!finite || !std::isfinite(e)) {
        out.failed = true;
        return out;
      }
      // phi := phi + M^-1*(V*y).
      team.ilu_solve(
          M, n, z1,
          [&](int i) {
            float t = 0.0f;
            for (int m = 1; m <= J; ++m) t += y[m] * sd.kv(m, i);
            return t;
          },
          [&](int i, float v) { phi(i) = phi(i) + v; });
      if (tgt >= e) {
        out.converged = true;
        return out;
      }
    }
    return out;
  }

  // One team (SolverTeam): before(team, hd) by every thread of the team (it returns whether the
  // cycles run, and may form the held residual hd), then up to maxsteps Arnoldi steps of cycles
  // (all niter cycles with maxsteps < 0), then after(team, run, hd) by every thread. Returns the
  // run (nothing done: not converged).
  template <class Before, class After>
  KrylovRun in_team(int maxsteps, Before before, After after) {
    KrylovRun result;
    // A cycle takes at most four sweeps of two passes each; no run may take more passes than
    // the counter holds (kMaxCycles cycles of a 4-million-cell grid would take years).
    constexpr int kMaxCycles = std::numeric_limits<int>::max() / 16;
    const int maxcycles =
        std::min(kMaxCycles, maxsteps < 0 ? niter : std::min(niter, (maxsteps + 2) / 3));
    SolverTeam::run(n >= detail::kParallelMin, 8LL * maxcycles, [&](SolverTeam& team) {
      float tgt = target, b0 = beta0;
      ResidualHeld hd = held;
      KrylovRun out;
      if (before(team, hd) && n >= 1) out = cycles(maxcycles, team, tgt, b0, hd);
      after(team, out, hd);
      if (team.first()) {
        result = out;
        target = tgt;
        beta0 = b0;
        held = hd;
      }
    });
    return result;
  }
};

}  // namespace

// Restarted GMRES(3) with right preconditioning M = ILUTP factors of A: the course described
// above GmresSolve. The residual of the start value is formed first; when it lies at its
// round-off floor the solve returns at once, before the factors are touched.
SolveOutcome PGMRES(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                    const Array1<float>& su, Array1<float>& phi, IluFactors& M) {
  krylov_storage();
  GmresSolve gm{niter, acoef, ap, su, phi, M};
  if (gm.n >= 1) {
    gm.held.rr = residual_sq(acoef, ap, su, phi, &solver_def.kv(1, 1), gm.held.floor);
    gm.held.have = true;
    if (gm.held.at_floor()) {
      SolveOutcome none;
      none.reduction = 1.0f;
      return none;
    }
  }
  auto all = [](SolverTeam&, ResidualHeld&) { return true; };
  auto no_more = [](SolverTeam&, const KrylovRun&, const ResidualHeld&) {};
  auto run = [&](int maxsteps) { return gm.in_team(maxsteps, all, no_more); };
  return solve_with_reuse(M, acoef, ap, 3, run);
}

// GMRES as SOLVE runs it, PGMRES's course with SOLVE's start loop and its final sum of |phi| in
// the regions of the runs: the first region runs the start loop, which forms the residual of
// the start value in the same loop, and, when the kept factors fit the new matrix and the
// residual is above its round-off floor, the run with them; when that does not end the solve,
// the matrix is factorised and a second region runs the cycles with the new factors.
SolveOutcome gmres_from_start(int niter, IluFactors& M, const SolveStart& start, double& ssq,
                              double& phi_abs) {
  krylov_storage();
  const auto& acoef = start.acoef;
  const auto& ap = start.ap;
  const auto& su = start.su;
  const auto& phi = start.phi;
  GmresSolve gm{niter, acoef, ap, su, start.phi, M};
  const int n = gm.n;
  constexpr int kSlack = 3;
  auto sum_abs_phi = [&](SolverTeam& team) {
    return team.sum.sum(1, n, [&](int i) { return std::fabs(double(phi(i))); });
  };
  if (!start.own) M.current = false;
  const bool reuse_allowed = solver_def.ilu_reuse && M.current;
  const int maxsteps = M.fresh_work + kSlack;
  double changed = 0.0;
  bool fit = false;
  // The start loop with the residual, and the run with the kept factors when they fit.
  const KrylovRun r = gm.in_team(
      maxsteps,
      [&](SolverTeam& team, ResidualHeld& hd) {
        float* v1 = &solver_def.kv(1, 1);
        std::array<double, 4> s{};  // sum res^2, changed cells, sum r^2, sum m^2
        team.sum.sums(
            1, n,
            [&](int i, std::array<double, 4>& a) {
              start(i, a[0], a[1]);
              add_cell_residual(i, su, acoef, ap, phi, v1, a[2], a[3]);
            },
            s);
        hd.have = n >= 1;
        hd.rr = s[2];
        hd.floor = static_cast<float>(kRoundoff * std::sqrt(s[3]));
        const bool f = reuse_allowed && start.factors_fit(s[1]);
        if (team.first()) {
          ssq = s[0];
          changed = s[1];
          fit = f;
        }
        return f && !hd.at_floor();
      },
      [&](SolverTeam& team, const KrylovRun& run, const ResidualHeld& hd) {
        const bool done = hd.at_floor() || (run.converged && !run.failed);
        const double a = done ? sum_abs_phi(team) : 0.0;
        if (team.first()) phi_abs = a;
      });
  if (!fit && start.own) {
    M.current = false;
    factors_made_for(M, start.iwet);
  }
  if (gm.held.at_floor()) {  // the start value solves the system to round-off
    SolveOutcome none;
    none.reduction = 1.0f;
    return none;
  }
  // Otherwise the matrix is factorised and a second region runs the cycles.
  auto fresh = [&](int maxsteps) {
    return gm.in_team(
        maxsteps, [](SolverTeam&, ResidualHeld&) { return true; },
        [&](SolverTeam& team, const KrylovRun& run, const ResidualHeld&) {
          const double a = !run.failed ? sum_abs_phi(team) : 0.0;
          if (team.first()) phi_abs = a;
        });
  };
  return finish_with_reuse(M, acoef, ap, kSlack, fit ? &r : nullptr, fresh);
}

SolveOutcome PGMRES(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                    const Array1<float>& su, Array1<float>& phi) {
  solver_def.ilu[0].current = false;
  return PGMRES(niter, acoef, ap, su, phi, solver_def.ilu[0]);
}

// BiCGSTAB with right preconditioning M = ILUTP factors of A:
//   rho = (r^, r), beta = (rho/rho_prev)*(alpha/omega), p = r + beta*(p - omega*v),
//   v = A*M^-1*p, alpha = rho/(r^, v), s = r - alpha*v, t = A*M^-1*s,
//   omega = (t, s)/(t, t), phi += alpha*M^-1*p + omega*M^-1*s, r = s - omega*t.
// Residuals are sums of absolute values; stops when |r|/|r0| < 0.001 or |r| reaches the
// round-off floor of the start's residual (kRoundoff sum m(i), plus the guard kEps of every
// cell's source); a start value at that floor returns without iterating. A breakdown
// ((r^, v) = 0, rho = 0 or omega = 0) ends the iterations; a residual that is not finite ends
// them as a divergence (status 0). The reduction reported is the last |r|/|r0|.
// With the equation's own factor set M, the factors of an earlier solve are reused while they
// pay (solve_with_reuse); its work measure is the number of iterations. A run with fresh
// factors after a reused run restarts from the true residual and keeps the first |r0|.
SolveOutcome PBICGSTAB(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                       const Array1<float>& su, Array1<float>& phi, IluFactors& M) {
  krylov_storage();
  auto& sd = solver_def;
  const auto& ncface = grid_def.ncface;
  const auto& c2c = grid_def.cell2cell;
  const int n = grid_def.ncells;
  const int ntot = grid_def.ncellstot;
  auto& r = sd.w1;
  auto& rh = sd.w2;
  auto& p = sd.w3;
  auto& v = sd.w4;
  auto& t = sd.w5;
  auto& z = sd.w6;
  float* z1 = z.data();

#pragma omp parallel for schedule(static) if (ntot >= detail::kParallelMin)
  for (int i = 1; i <= ntot; ++i) z(i) = 0.0f;

  double R0 = -1.0;  // |r0| of the solve's start value
  // The residual of the present phi into r and r^ (p = v = t = 0), its size Rstart and its
  // round-off floor.
  double Rstart = 0.0, floor = 0.0;
  auto start = [&]() {
    double M = 0.0;
    detail::par_sum2(
        1, n,
        [&](int i, double& sr, double& sm) {
          const CellResidual cr = residual_and_terms(i, su(i) + kEps, acoef, ap, phi);
          r(i) = cr.r;
          rh(i) = cr.r;
          p(i) = 0.0f;
          v(i) = 0.0f;
          t(i) = 0.0f;
          sr += std::fabs(double(cr.r));
          sm += cr.m;
        },
        Rstart, M);
    floor = kRoundoff * M + n * double(kEps);
  };
  bool have_start = false;  // r holds the residual of the present phi
  if (n >= 1) {
    start();
    if (Rstart <= floor) {  // the start value solves the system to round-off
      SolveOutcome nothing;
      nothing.reduction = 1.0f;
      return nothing;
    }
    have_start = true;
  }
  auto run = [&](int maxits) {
    KrylovRun out;
    if (n < 1) return out;
    if (!have_start) start();
    have_start = false;
    if (R0 < 0.0) R0 = Rstart;
    if (!std::isfinite(Rstart)) {
      out.reduction = static_cast<float>(Rstart / R0);
      out.failed = true;
      return out;
    }
    if (Rstart <= floor) {
      out.reduction = static_cast<float>(Rstart / R0);
      out.converged = true;
      return out;
    }
    out.reduction = static_cast<float>(Rstart / R0);
    const int maxit = maxits < 0 ? niter : std::min(niter, maxits);
    double rho_prev = 1.0, alpha = 1.0, omega = 1.0;
    for (int it = 1; it <= maxit; ++it) {
      ++out.work;
      const double rho = dot_d(n, rh.data(), r.data());
      const double beta = (rho * alpha) / (omega * rho_prev + kEps);
      rho_prev = rho;
      const float bf = static_cast<float>(beta), of = static_cast<float>(omega);
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
      for (int i = 1; i <= n; ++i) p(i) = r(i) + bf * (p(i) - of * v(i));
      ilu_solve(M, n, p.data(), z1);
      const double sigma = detail::par_sum(1, n, [&](int i) {
        float s = ap(i) * z(i);
        for (int k = 1; k <= ncface(i); ++k) s -= acoef(i, k) * z(c2c(i, k));
        v(i) = s;
        return double(rh(i)) * s;
      });
      if (sigma == 0.0 || rho == 0.0) return out;  // breakdown: no further step is defined
      alpha = rho / sigma;
      const float af = static_cast<float>(alpha);
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
      for (int i = 1; i <= n; ++i) {
        phi(i) += af * z(i);
        r(i) -= af * v(i);
      }
      ilu_solve(M, n, r.data(), z1);
      double tt = 0.0, ts = 0.0;
      detail::par_sum2(
          1, n,
          [&](int i, double& a, double& b) {
            float s = ap(i) * z(i);
            for (int k = 1; k <= ncface(i); ++k) s -= acoef(i, k) * z(c2c(i, k));
            t(i) = s;
            a += double(s) * s;
            b += double(s) * r(i);
          },
          tt, ts);
      omega = ts / std::max(tt, double(kEps));
      const float wf = static_cast<float>(omega);
      const double R = detail::par_sum(1, n, [&](int i) {
        phi(i) += wf * z(i);
        r(i) -= wf * t(i);
        return std::fabs(double(r(i)));
      });
      const double ratio = R / R0;
      out.reduction = static_cast<float>(ratio);
      if (!std::isfinite(ratio)) {
        out.failed = true;
        return out;
      }
      if (ratio < 0.001 || R <= floor) {
        out.converged = true;
        return out;
      }
      if (omega == 0.0) return out;  // breakdown: the next beta would divide by zero
    }
    return out;
  };
  return solve_with_reuse(M, acoef, ap, 2, run);
}

SolveOutcome PBICGSTAB(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                       const Array1<float>& su, Array1<float>& phi) {
  solver_def.ilu[0].current = false;
  return PBICGSTAB(niter, acoef, ap, su, phi, solver_def.ilu[0]);
}

}  // namespace zor
