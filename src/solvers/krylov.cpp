// Krylov solvers of the cell system on any grid, preconditioned from the right with ILUTP:
// restarted GMRES (restart length 3) and BiCGSTAB.
// GMRES: Saad and Schultz (1986).
// BiCGSTAB: van der Vorst (1992).
//
// The operator applied to a vector x that is zero at the ghost cells is
//   (A*x)(i) = ap(i)*x(i) - sum_k acoef(i,k)*x(cell2cell(i,k)),
// and the residual of phi is r(i) = su(i) - ap(i)*phi(i) + sum_k acoef(i,k)*phi(cell2cell(i,k)),
// which brings the known ghost values in. Couplings between cells that share no face (CellLinks)
// add their sum_m coef(m)*x(col(m)) to the neighbours' sum. Products use acoef, the couplings and
// ap directly; the CSR matrix, which holds the couplings beside the faces, serves only the
// factorisation.
//
// Both solvers run through the solvers' team executor (solver_team.h) on the same course
// (krylov_course below): a first team runs the start loop (SOLVE's relaxation and start residual
// with the solver's own start residual, in one loop) and, when the factor reuse policy
// (factor_reuse.h) lets the solve keep the factors of an earlier one, the run with them; when
// that does not end the solve, the matrix is factorised and a second team runs the iterations
// with the fresh factors. Within a team every thread computes the small scalar arithmetic
// itself from the same sums, so all take the same decisions, and the cell loops are shared out.
// Loops that read the same vectors are fused, each vector operation's arithmetic unchanged;
// the sums keep their fixed chunks (detail::TeamSum), so the results are those of the loops
// one at a time, on any number of threads.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "grid/grid_def.h"
#include "solvers/csr_lib.h"
#include "solvers/factor_reuse.h"
#include "solvers/ilu_lib.h"
#include "solvers/par_sum.h"
#include "solvers/solve_start.h"
#include "solvers/solver_def.h"
#include "solvers/solver_team.h"
#include "solvers/solvers.h"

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
                                       const Array1<float>& ap, const Array1<float>& phi,
                                       const CellLinks& links) {
  const auto& ncface = grid_def.ncface;
  const auto& c2c = grid_def.cell2cell;
  const float own = ap(i) * phi(i);
  CellResidual out{su_i - own, std::fabs(su_i) + std::fabs(own)};
  for (int k = 1; k <= ncface(i); ++k) {
    const float t = acoef(i, k) * phi(c2c(i, k));
    out.r += t;
    out.m += std::fabs(t);
  }
  if (links.none()) return out;
  for (int m = links.start(i); m < links.start(i + 1); ++m) {
    const float t = links.coef(m) * phi(links.col(m));
    out.r += t;
    out.m += std::fabs(t);
  }
  return out;
}

// Cell i's part of a start loop: its residual into r1 and the squares of the residual and of
// its round-off terms onto the sums sr and sm.
inline void add_cell_residual(int i, const Array1<float>& su, const Array2<float>& acoef,
                              const Array1<float>& ap, const Array1<float>& phi,
                              const CellLinks& links, float* r1, double& sr, double& sm) {
  const CellResidual c = residual_and_terms(i, su(i), acoef, ap, phi, links);
  r1[i - 1] = c.r;
  sr += double(c.r) * c.r;
  sm += double(c.m) * c.m;
}

// Makes sure the CSR storage and the work vectors exist for the current grid.
void krylov_storage() {
  SOLVER_WORK_ALLOC();
  if (!solver_def.csr_ready) solver_csr_alloc();
}

// Factorises the matrix of the system into f: its values in compressed-row form, then ILUTP.
void factorise(IluFactors& f, const Array2<float>& acoef, const Array1<float>& ap,
               const CellLinks& links) {
  CSR_LINKS(links);
  COEF2CSR(acoef, ap, links);
  ilutp_factorise(f, grid_def.ncells);
}

// The cell system a Krylov method solves (diagonal ap, neighbour coefficients acoef, source su,
// solution phi), its iteration limit, its preconditioner's factors M and the reduction of the
// first residual at which it stops.
struct KrylovSystem {
  int niter;
  const Array2<float>& acoef;
  const Array1<float>& ap;
  const Array1<float>& su;
  Array1<float>& phi;
  const IluFactors& M;
  const CellLinks& links;
  const float reduction;
  const int n = grid_def.ncells;
  const int ntot = grid_def.ncellstot;
};

// Restarted GMRES(3) with right preconditioning M = ILUTP factors of A:
//   per cycle: v1 = r/|r|, Arnoldi with modified Gram-Schmidt on A*M^-1, Givens rotations
//   reduce the Hessenberg matrix H, y solves the triangle H*y = g, phi := phi + M^-1*(V*y).
// The target max(reduction*|r0|, round-off floor of r0) is fixed in the first cycle; the cycles
// stop once the residual estimate |g(j+1)| reaches it, or when the true residual at the start
// of a cycle lies at its round-off floor; the reduction reported is the estimate over the first
// |r|. A start value whose residual is at its floor already (a zero right-hand side with
// phi = 0) returns at once: no factorisation, no iteration, reduction 1.
// A residual that is not finite ends the solve as a divergence (status 0) without touching
// phi. The work measure of factor reuse is the number of Arnoldi steps.
// Fused loops of a cycle:
//   - the scaling of v_j by 1/h(j,j-1) (1/|r| for v_1) is done as the preconditioner's forward
//     sweep reads v_j, and the basis combination V*y is formed as the sweep reads it;
//   - the product w = A*M^-1 v_j gives (v_1, w) in the same loop, and each Gram-Schmidt update
//     w := w - h(i,j)*v_i gives the next product (v_(i+1), w), or (w, w) after the last;
//   - the correction phi := phi + M^-1*(V*y) is added as the backward sweep finishes a row.
struct Gmres : KrylovSystem {
  // Arnoldi steps a run with kept factors may take beyond the first solve with them.
  static constexpr int kSlack = 3;
  float* z1 = solver_def.w1.data();
  float* v1 = &solver_def.kv(1, 1);

  // What the teams of a solve hand on to each other.
  struct State {
    float target = -1.0f;  // fixed in the first cycle of the solve
    float beta0 = -1.0f;   // |r| at the start of the solve
    // The residual of the present phi in v_1, its sum of squares and its round-off floor, formed
    // in the start loop and taken over by the first cycle that follows (have).
    bool have = false;
    double rr = 0.0;
    float floor = 0.0f;
  };

  // Cell i of the start loop: its residual into v_1, the squares of the residual and of its
  // round-off terms onto s1 and s2; then the state from the two sums.
  void start_cell(int i, double& s1, double& s2) const {
    add_cell_residual(i, su, acoef, ap, phi, links, v1, s1, s2);
  }
  void started(State& st, double s1, double s2) const {
    st.have = true;
    st.rr = s1;
    st.floor = static_cast<float>(kRoundoff * std::sqrt(s2));
  }
  // The start value solves the system to round-off.
  bool at_floor(const State& st) const { return st.have && std::sqrt(st.rr) <= st.floor; }

  // Cycles of a run of at most maxsteps Arnoldi steps (all niter cycles with maxsteps < 0), and
  // the passes of the task progress they take at most: a cycle takes at most four sweeps of two
  // passes each; no run may take more passes than the counter holds (kMaxCycles cycles of a
  // 4-million-cell grid would take years).
  int most(int maxsteps) const {
    constexpr int kMaxCycles = std::numeric_limits<int>::max() / 16;
    return std::min(kMaxCycles, maxsteps < 0 ? niter : std::min(niter, (maxsteps + 2) / 3));
  }
  static long long passes(int cycles) { return 8LL * cycles; }

  // The cycles of one run, by every thread of the team; st is the thread's copy of the state.
  KrylovRun iterate(SolverTeam& team, int maxcycles, State& st) const {
    auto& sd = solver_def;
    const bool coupled = !links.none();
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
      double rr = st.rr;
      float floor = st.floor;
      if (!st.have) {
        double mm = 0.0;
        team.sum.sum2(
            1, n, [&](int i, double& sr, double& sm) { start_cell(i, sr, sm); }, rr, mm);
        floor = static_cast<float>(kRoundoff * std::sqrt(mm));
      }
      st.have = false;
      // |r| unguarded: a guard of fixed size would swamp the residual of a system whose
      // values are small (velocities of 1e-12 m/s in water at rest), and a zero residual has
      // returned at the floor test below before anything divides by it.
      const float beta = static_cast<float>(std::sqrt(rr));
      if (st.beta0 < 0.0f) st.beta0 = beta;
      out.reduction = beta / st.beta0;
      if (!std::isfinite(beta)) {
        out.failed = true;
        return out;
      }
      if (st.target < 0.0f) st.target = std::max(reduction * beta, floor);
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
          if (coupled) t -= links.row_sum(i, [&](int c) { return z1[c - 1]; });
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
        if (!(e > st.target)) break;
      }
      out.reduction = e / st.beta0;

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
      if (st.target >= e) {
        out.converged = true;
        return out;
      }
    }
    return out;
  }
};

// BiCGSTAB with right preconditioning M = ILUTP factors of A:
//   rho = (r^, r), beta = (rho/rho_prev)*(alpha/omega), p = r + beta*(p - omega*v),
//   v = A*M^-1*p, alpha = rho/(r^, v), s = r - alpha*v, t = A*M^-1*s,
//   omega = (t, s)/(t, t), phi += alpha*M^-1*p + omega*M^-1*s, r = s - omega*t.
// Residuals are sums of absolute values; stops when |r|/|r0| < reduction or |r| reaches the
// round-off floor of the start's residual (kRoundoff sum m(i), plus the guard kEps of every
// cell's source); a start value at that floor returns without iterating. A breakdown
// ((r^, v) = 0, rho = 0 or omega = 0) ends the iterations; a residual that is not finite ends
// them as a divergence (status 0). The reduction reported is the last |r|/|r0|. The work
// measure of factor reuse is the number of iterations; a run with fresh factors after a run
// with kept ones restarts from the true residual and keeps the first |r0|.
// Fused loops of an iteration:
//   - the update of p is made as the forward sweep of z := M^-1 p reads p;
//   - the updates phi := phi + alpha*z, r := r - alpha*v as the forward sweep of z := M^-1 r
//     reads r (each row's old z is read before the sweep writes it).
struct Bicgstab : KrylovSystem {
  // Iterations a run with kept factors may take beyond the first solve with them.
  static constexpr int kSlack = 2;
  Array1<float>& r = solver_def.w1;   // the running residual (also the intermediate s)
  Array1<float>& rh = solver_def.w2;  // the fixed shadow residual r^
  Array1<float>& p = solver_def.w3;
  Array1<float>& v = solver_def.w4;
  Array1<float>& t = solver_def.w5;
  Array1<float>& z = solver_def.w6;  // (ncellstot) 0 at the ghost cells

  // What the teams of a solve hand on to each other.
  struct State {
    double R0 = -1.0;  // |r0| of the solve's start value
    // The residual of the present phi in r and r^ (p = v = t = 0), its size R and its round-off
    // floor, formed in the start loop and taken over by the run that follows (have).
    bool have = false;
    double R = 0.0, floor = 0.0;
  };

  // Cell i of the start loop: its residual into r and r^, p, v and t cleared, |r(i)| and the
  // magnitude of its terms onto s1 and s2; then the state from the two sums.
  void start_cell(int i, double& s1, double& s2) const {
    const CellResidual cr = residual_and_terms(i, su(i) + kEps, acoef, ap, phi, links);
    r(i) = cr.r;
    rh(i) = cr.r;
    p(i) = 0.0f;
    v(i) = 0.0f;
    t(i) = 0.0f;
    s1 += std::fabs(double(cr.r));
    s2 += cr.m;
  }
  void started(State& st, double s1, double s2) const {
    st.have = true;
    st.R = s1;
    st.floor = kRoundoff * s2 + n * double(kEps);
  }
  bool at_floor(const State& st) const { return st.have && st.R <= st.floor; }

  // Iterations of a run of at most maxits (all niter with maxits < 0), and the passes of the task
  // progress they take at most (two sweeps of two passes each).
  int most(int maxits) const {
    constexpr int kMaxIts = std::numeric_limits<int>::max() / 8;
    return std::min(kMaxIts, maxits < 0 ? niter : std::min(niter, maxits));
  }
  static long long passes(int its) { return 4LL * its; }

  // The iterations of one run, by every thread of the team; st is the thread's copy of the
  // state.
  KrylovRun iterate(SolverTeam& team, int maxit, State& st) const {
    const bool coupled = !links.none();
    const auto& ncface = grid_def.ncface;
    const auto& c2c = grid_def.cell2cell;
    float* z1 = z.data();
    KrylovRun out;
    // z = M^-1 x is written on the active cells only; the products read its ghost cells as 0.
    team.loop_nowait(n + 1, ntot, [&](int i) { z1[i - 1] = 0.0f; });
    if (!st.have) {
      std::array<double, 2> s{};
      team.sum.sums(
          1, n, [&](int i, std::array<double, 2>& a) { start_cell(i, a[0], a[1]); }, s);
      started(st, s[0], s[1]);
    }
    st.have = false;
    if (st.R0 < 0.0) st.R0 = st.R;
    out.reduction = static_cast<float>(st.R / st.R0);
    if (!std::isfinite(st.R)) {
      out.failed = true;
      return out;
    }
    if (st.R <= st.floor) {
      out.converged = true;
      return out;
    }
    auto none = [](int, float) {};
    double rho_prev = 1.0, alpha = 1.0, omega = 1.0;
    for (int it = 1; it <= maxit; ++it) {
      ++out.work;
      const double rho = team.sum.sum(1, n, [&](int i) { return double(rh(i)) * double(r(i)); });
      const double beta = (rho * alpha) / (omega * rho_prev + kEps);
      rho_prev = rho;
      const float bf = static_cast<float>(beta), of = static_cast<float>(omega);
      // p := r + beta*(p - omega*v); z := M^-1 p.
      team.ilu_solve(
          M, n, z1,
          [&](int i) {
            const float pi = r(i) + bf * (p(i) - of * v(i));
            p(i) = pi;
            return pi;
          },
          none);
      // v := A*z with (r^, v).
      const double sigma = team.sum.sum(1, n, [&](int i) {
        float s = ap(i) * z(i);
        for (int k = 1; k <= ncface(i); ++k) s -= acoef(i, k) * z(c2c(i, k));
        if (coupled) s -= links.row_sum(i, z);
        v(i) = s;
        return double(rh(i)) * s;
      });
      if (sigma == 0.0 || rho == 0.0) return out;  // breakdown: no further step is defined
      alpha = rho / sigma;
      const float af = static_cast<float>(alpha);
      // phi := phi + alpha*z, r := r - alpha*v; z := M^-1 r.
      team.ilu_solve(
          M, n, z1,
          [&](int i) {
            phi(i) += af * z(i);
            r(i) -= af * v(i);
            return r(i);
          },
          none);
      // t := A*z with (t, t) and (t, r).
      double tt = 0.0, ts = 0.0;
      team.sum.sum2(
          1, n,
          [&](int i, double& a, double& b) {
            float s = ap(i) * z(i);
            for (int k = 1; k <= ncface(i); ++k) s -= acoef(i, k) * z(c2c(i, k));
            if (coupled) s -= links.row_sum(i, z);
            t(i) = s;
            a += double(s) * s;
            b += double(s) * r(i);
          },
          tt, ts);
      omega = ts / std::max(tt, double(kEps));
      const float wf = static_cast<float>(omega);
      // phi := phi + omega*z, r := r - omega*t with |r|.
      const double R = team.sum.sum(1, n, [&](int i) {
        phi(i) += wf * z(i);
        r(i) -= wf * t(i);
        return std::fabs(double(r(i)));
      });
      const double ratio = R / st.R0;
      out.reduction = static_cast<float>(ratio);
      if (!std::isfinite(ratio)) {
        out.failed = true;
        return out;
      }
      if (ratio < reduction || R <= st.floor) {
        out.converged = true;
        return out;
      }
      if (omega == 0.0) return out;  // breakdown: the next beta would divide by zero
    }
    return out;
  }
};

// One team of a solve with method m: before(team, st) by every thread (it returns whether the
// iterations run), then at most m.most(maxwork) cycles or iterations, then after(team, run, st)
// by every thread. The state passes from one team of the solve to the next.
template <class Method, class Before, class After>
KrylovRun in_team(const Method& m, typename Method::State& state, int maxwork, Before before,
                  After after) {
  const int most = m.most(maxwork);
  KrylovRun result;
  typename Method::State next = state;
  SolverTeam::run(m.n >= detail::kParallelMin, Method::passes(std::max(most, 0)),
                  [&](SolverTeam& team) {
                    typename Method::State st = state;
                    KrylovRun out;
                    if (before(team, st) && m.n >= 1) out = m.iterate(team, most, st);
                    after(team, out, st);
                    if (team.first()) {
                      result = out;
                      next = st;
                    }
                  });
  state = next;
  return result;
}

// The course of a solve with method m and the factors `reuse` chooses (see the top of the file).
// With SOLVE's start record, its start loop runs in the first team unless it has run already,
// and the teams measure start->phi_abs; a direct call (start null) forms the solver's start
// residual alone. The outcome counts the work of both runs.
template <class Method>
SolveOutcome krylov_course(const Method& m, FactorReuse& reuse, SolveStart* start) {
  using State = typename Method::State;
  const int n = m.n;
  auto sum_abs_phi = [&](SolverTeam& team) {
    return team.sum.sum(1, n, [&](int i) { return std::fabs(double(m.phi(i))); });
  };
  const bool fuse = start != nullptr && !start->formed;
  State state;
  bool kept = false;
  const KrylovRun first = in_team(
      m, state, reuse.kept_budget(Method::kSlack),
      [&](SolverTeam& team, State& st) {
        std::array<double, 4> s{};  // SOLVE's sum res^2 and changed cells, the method's two sums
        if (fuse) {
          team.sum.sums(
              1, n,
              [&](int i, std::array<double, 4>& a) {
                (*start)(i, a[0], a[1]);
                m.start_cell(i, a[2], a[3]);
              },
              s);
        } else {
          std::array<double, 2> own{};
          team.sum.sums(
              1, n, [&](int i, std::array<double, 2>& a) { m.start_cell(i, a[0], a[1]); }, own);
          s[2] = own[0];
          s[3] = own[1];
        }
        if (n >= 1) m.started(st, s[2], s[3]);
        const bool k = reuse.use_kept(fuse ? s[1] : (start != nullptr ? start->changed : 0.0));
        if (team.first()) {
          if (fuse) start->record(s[0], s[1]);
          kept = k;
        }
        return k && !m.at_floor(st);
      },
      [&](SolverTeam& team, const KrylovRun& run, const State& st) {
        if (start == nullptr) return;
        const bool done = m.at_floor(st) || (run.converged && !run.failed);
        const double a = done ? sum_abs_phi(team) : 0.0;
        if (team.first()) start->phi_abs = a;
      });
  reuse.decided(kept, start != nullptr ? &start->iwet : nullptr);
  if (m.at_floor(state)) {  // the start value solves the system to round-off
    SolveOutcome none;
    none.reduction = 1.0f;
    return none;
  }
  SolveOutcome out;
  auto add = [&out](const KrylovRun& r) {
    out.iterations += r.work;
    out.reduction = r.reduction;
    if (r.failed) out.status = 0;
  };
  if (kept) {
    add(first);
    if (reuse.kept_run_ends(first, Method::kSlack)) return out;
  }
  factorise(reuse.factors(), m.acoef, m.ap, m.links);
  const KrylovRun fresh = in_team(
      m, state, -1, [](SolverTeam&, State&) { return true; },
      [&](SolverTeam& team, const KrylovRun& run, const State&) {
        if (start == nullptr) return;
        const double a = !run.failed ? sum_abs_phi(team) : 0.0;
        if (team.first()) start->phi_abs = a;
      });
  add(fresh);
  reuse.fresh_run_done(fresh);
  return out;
}

}  // namespace

namespace {

// One Krylov method's solve: its storage, then the course of the solve with the kept factors
// of `reuse` (a solve of its own when there is no start record).
template <class Method>
SolveOutcome krylov_solve(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                          const Array1<float>& su, Array1<float>& phi, FactorReuse& reuse,
                          SolveStart* start) {
  krylov_storage();
  const CellLinks& links = start != nullptr ? *start->links : kNoLinks;
  const float reduction = start != nullptr ? start->reduction : kSolveReduction;
  const Method m{{niter, acoef, ap, su, phi, reuse.factors(), links, reduction}};
  return krylov_course(m, reuse, start);
}

}  // namespace

SolveOutcome PGMRES(int niter, SolveStart& start, FactorReuse& reuse) {
  return krylov_solve<Gmres>(niter, start.acoef, start.ap, start.su, start.phi, reuse, &start);
}

SolveOutcome PGMRES(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                    const Array1<float>& su, Array1<float>& phi) {
  FactorReuse reuse(0);
  return krylov_solve<Gmres>(niter, acoef, ap, su, phi, reuse, nullptr);
}

SolveOutcome PBICGSTAB(int niter, SolveStart& start, FactorReuse& reuse) {
  return krylov_solve<Bicgstab>(niter, start.acoef, start.ap, start.su, start.phi, reuse, &start);
}

SolveOutcome PBICGSTAB(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                       const Array1<float>& su, Array1<float>& phi) {
  FactorReuse reuse(0);
  return krylov_solve<Bicgstab>(niter, acoef, ap, su, phi, reuse, nullptr);
}

}  // namespace zor
