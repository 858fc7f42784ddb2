// Five-point solvers for Cartesian grids without joint cells: the strongly implicit procedure,
// incomplete-Cholesky conjugate gradients and incomplete-Cholesky BiCGSTAB.
// Strongly implicit procedure: Stone (1968).
// Incomplete-Cholesky conjugate gradients: Meijerink and van der Vorst (1977).
// BiCGSTAB: van der Vorst (1992).
//
// They use the Cartesian face order (faces 1 N, 2 E, 3 S, 4 W) with cells numbered row by row
// from the south-west, so the south and west neighbours of a cell are numbered below it (or are
// ghost cells): they form the lower triangle, north and east the upper one. The system in the
// usual form A_P*phi_P + sum A_nb*phi_nb = Q has A_P = ap(i), A_N = -acoef(i,1),
// A_E = -acoef(i,2), A_S = -acoef(i,3), A_W = -acoef(i,4), Q = su(i).
// Factorisations and triangular passes are recurrences over the cell order and run on the
// calling thread; residuals, products, inner products and updates are parallel loops.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "grid/grid_def.h"
#include "solvers/par_sum.h"
#include "solvers/solver_def.h"
#include "solvers/solvers.h"

namespace zor {

namespace {

constexpr int kN = 1, kE = 2, kS = 3, kW = 4;

// R(i) = su(i) + sum_{k=1..4} acoef(i,k)*phi(nb_k) - ap(i)*phi(i); returns sum R^2 (squares)
// or sum |R| (abs).
enum class Norm { squares, abs };
double five_point_residual(Norm norm, const Array2<float>& acoef, const Array1<float>& ap,
                           const Array1<float>& su, const Array1<float>& phi, Array1<float>& R) {
  const auto& c2c = grid_def.cell2cell;
  return detail::par_sum(1, grid_def.ncells, [&](int i) {
    float r = su(i) - ap(i) * phi(i);
    for (int k = 1; k <= 4; ++k) r += acoef(i, k) * phi(c2c(i, k));
    R(i) = r;
    return norm == Norm::squares ? double(r) * double(r) : std::fabs(double(r));
  });
}

// Product of the matrix with x (x zero at ghost cells): y = A*x.
void five_point_product(const Array2<float>& acoef, const Array1<float>& ap, const Array1<float>& x,
                        Array1<float>& y) {
  const auto& c2c = grid_def.cell2cell;
  const int n = grid_def.ncells;
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
  for (int i = 1; i <= n; ++i) {
    float s = ap(i) * x(i);
    for (int k = 1; k <= 4; ++k) s -= acoef(i, k) * x(c2c(i, k));
    y(i) = s;
  }
}

void zero_range(Array1<float>& a, int lo, int hi) {
#pragma omp parallel for schedule(static) if (hi - lo >= 1000)
  for (int i = lo; i <= hi; ++i) a(i) = 0.0f;
}

// Incomplete-Cholesky diagonal of the five-point matrix:
//   D(i) = 1 / max(ap(i) - acoef(i,W)^2*D(w) - acoef(i,S)^2*D(s), 1e-15)
void ic_diagonal(const Array2<float>& acoef, const Array1<float>& ap, Array1<float>& D) {
  const auto& c2c = grid_def.cell2cell;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    const int s = c2c(i, kS), w = c2c(i, kW);
    const float piv =
        ap(i) - acoef(i, kW) * acoef(i, kW) * D(w) - acoef(i, kS) * acoef(i, kS) * D(s);
    D(i) = 1.0f / std::max(piv, 1e-15f);
  }
}

// Z := M^-1 x with M the incomplete-Cholesky factor: forward pass, scaling, backward pass.
void ic_apply(const Array2<float>& acoef, const Array1<float>& D, const Array1<float>& x,
              Array1<float>& Z) {
  const auto& c2c = grid_def.cell2cell;
  const int n = grid_def.ncells;
  for (int i = 1; i <= n; ++i)
    Z(i) = (acoef(i, kS) * Z(c2c(i, kS)) + acoef(i, kW) * Z(c2c(i, kW)) + x(i)) * D(i);
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
  for (int i = 1; i <= n; ++i) Z(i) = Z(i) / D(i);
  for (int i = n; i >= 1; --i)
    Z(i) = (acoef(i, kN) * Z(c2c(i, kN)) + acoef(i, kE) * Z(c2c(i, kE)) + Z(i)) * D(i);
}

// Keeps a denominator of the factorisation away from zero, with its sign.
float guard(float d) {
  if (std::fabs(d) >= 1e-10f) return d;
  return d < 0.0f ? -1e-10f : 1e-10f;
}

}  // namespace

// Strongly implicit procedure: an approximate LU factorisation with partial cancellation
// (alpha = 0.92), made once, then residual corrections L*U*delta = R, phi := phi + delta.
//   L_S = A_S/(1 + a*U_E(s)),  L_W = A_W/(1 + a*U_N(w)),
//   P_S = a*U_E(s)*L_S,        P_W = a*U_N(w)*L_W,
//   L_P = 1/max(A_P + P_S + P_W - L_S*U_N(s) - L_W*U_E(w), 1e-10),
//   U_E = (A_E - P_S)*L_P,     U_N = (A_N - P_W)*L_P.
// Stops once past half the iterations with the rms residual below 0.001 of the first one;
// a residual more than tenfold the first one, or not finite, is divergence (status 0). The
// residual of an iteration is the one its correction starts from.
SolveOutcome SIP5(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                  const Array1<float>& su, Array1<float>& phi) {
  SOLVER_WORK_ALLOC();
  auto& sd = solver_def;
  const auto& c2c = grid_def.cell2cell;
  const int n = grid_def.ncells;
  const int ntot = grid_def.ncellstot;
  auto& LS = sd.w1;
  auto& LW = sd.w2;
  auto& LP = sd.w3;
  auto& UN = sd.w4;
  auto& UE = sd.w5;
  auto& R = sd.w6;
  auto& D = sd.w7;
  constexpr float alpha = 0.92f;

  for (auto* a : {&LS, &LW, &LP, &UN, &UE, &D}) zero_range(*a, n + 1, ntot);

  for (int i = 1; i <= n; ++i) {
    const int s = c2c(i, kS), w = c2c(i, kW);
    const float AN = -acoef(i, kN), AE = -acoef(i, kE);
    const float AS = -acoef(i, kS), AW = -acoef(i, kW);
    LS(i) = AS / guard(1.0f + alpha * UE(s));
    LW(i) = AW / guard(1.0f + alpha * UN(w));
    const float PS = alpha * UE(s) * LS(i);
    const float PW = alpha * UN(w) * LW(i);
    const float d = PS + PW + ap(i) - LS(i) * UN(s) - LW(i) * UE(w);
    LP(i) = 1.0f / std::max(d, 1e-10f);
    UE(i) = (AE - PS) * LP(i);
    UN(i) = (AN - PW) * LP(i);
  }

  SolveOutcome out;
  double rms0 = 0.0;
  for (int it = 1; it <= niter; ++it) {
    out.iterations = it;
    const double ssq = five_point_residual(Norm::squares, acoef, ap, su, phi, R);
    const float rms = static_cast<float>(std::sqrt(ssq / std::max(n, 1)));
    if (it == 1) rms0 = rms;
    for (int i = 1; i <= n; ++i)
      D(i) = (R(i) - LS(i) * D(c2c(i, kS)) - LW(i) * D(c2c(i, kW))) * LP(i);
    for (int i = n; i >= 1; --i) D(i) = D(i) - UN(i) * D(c2c(i, kN)) - UE(i) * D(c2c(i, kE));
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
    for (int i = 1; i <= n; ++i) phi(i) += D(i);
    const float ratio = rms / std::max(static_cast<float>(rms0), 1e-6f);
    out.reduction = ratio;
    if (!std::isfinite(ratio) || static_cast<double>(ratio) > 10.0) {
      out.status = 0;
      return out;
    }
    if (it > niter / 2 && static_cast<double>(ratio) < 0.001) return out;
  }
  return out;
}

// Conjugate gradients preconditioned by the incomplete-Cholesky diagonal factor of the
// five-point matrix (no fill). Residuals are sums of absolute values. Stops once past half the
// iterations with the residual below 0.001 of the first one; a residual more than tenfold the
// first one, or not finite, is divergence (status 0).
SolveOutcome ICCG5(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                   const Array1<float>& su, Array1<float>& phi) {
  SOLVER_WORK_ALLOC();
  auto& sd = solver_def;
  const int n = grid_def.ncells;
  const int ntot = grid_def.ncellstot;
  auto& D = sd.w1;
  auto& Z = sd.w2;
  auto& P = sd.w3;
  auto& R = sd.w4;
  for (auto* a : {&D, &Z, &P}) zero_range(*a, 1, ntot);

  const double res0 = five_point_residual(Norm::abs, acoef, ap, su, phi, R);
  ic_diagonal(acoef, ap, D);

  SolveOutcome out;
  double s_old = 1e20;
  for (int it = 1; it <= niter; ++it) {
    out.iterations = it;
    ic_apply(acoef, D, R, Z);
    const double s = detail::par_sum(1, n, [&](int i) { return double(R(i)) * Z(i); });
    const float beta = static_cast<float>(s / std::max(s_old, 1e-10));
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
    for (int i = 1; i <= n; ++i) P(i) = Z(i) + beta * P(i);
    five_point_product(acoef, ap, P, Z);
    const double pz = detail::par_sum(1, n, [&](int i) { return double(P(i)) * Z(i); });
    const float alpha = static_cast<float>(s / std::max(pz, 1e-10));
    const double res = detail::par_sum(1, n, [&](int i) {
      phi(i) += alpha * P(i);
      R(i) -= alpha * Z(i);
      return std::fabs(double(R(i)));
    });
    const float ratio = static_cast<float>(res / std::max(res0, 1e-10));
    out.reduction = ratio;
    s_old = s;
    if (!std::isfinite(ratio) || static_cast<double>(ratio) > 10.0) {
      out.status = 0;
      return out;
    }
    if (it > niter / 2 && static_cast<double>(ratio) < 0.001) return out;
  }
  return out;
}

// BiCGSTAB preconditioned by the incomplete-Cholesky diagonal factor of the five-point matrix.
// Residuals are sums of absolute values; stops as soon as the residual is below 0.001 of the
// first one. Not converged after niter iterations: one console line with the last residual
// and its ratio to the first. A residual that is not finite ends the iterations as a
// divergence (status 0); a breakdown (rho or the step denominator exactly 0) ends them.
SolveOutcome ICCGSTAB5(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                       const Array1<float>& su, Array1<float>& phi) {
  SOLVER_WORK_ALLOC();
  auto& sd = solver_def;
  const int n = grid_def.ncells;
  const int ntot = grid_def.ncellstot;
  auto& R = sd.w1;
  auto& Rh = sd.w2;
  auto& D = sd.w3;
  auto& P = sd.w4;
  auto& V = sd.w5;
  auto& Z = sd.w6;
  auto& T = sd.w7;

  const double res0 = five_point_residual(Norm::abs, acoef, ap, su, phi, R);
  zero_range(D, 1, ntot);
  ic_diagonal(acoef, ap, D);
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
  for (int i = 1; i <= n; ++i) Rh(i) = R(i);
  for (auto* a : {&P, &V, &Z, &T}) zero_range(*a, 1, ntot);

  SolveOutcome out;
  double rho_old = 1.0, alpha = 1.0, omega = 1.0;
  double res = res0, ratio = 0.0;
  for (int it = 1; it <= niter; ++it) {
    out.iterations = it;
    const double rho = detail::par_sum(1, n, [&](int i) { return double(R(i)) * Rh(i); });
    const double beta = (rho * alpha) / (omega * rho_old + 1e-20);
    rho_old = rho;
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
    for (int i = 1; i <= n; ++i)
      P(i) = R(i) + static_cast<float>(beta) * (P(i) - static_cast<float>(omega) * V(i));
    ic_apply(acoef, D, P, Z);
    five_point_product(acoef, ap, Z, V);
    const double vr = detail::par_sum(1, n, [&](int i) { return double(V(i)) * Rh(i); });
    if (rho == 0.0 || vr == 0.0) {
      // Breakdown, or a start value that already solves the system.
      ratio = res / std::max(res0, 1e-10);
      out.reduction = static_cast<float>(ratio);
      if (ratio < 0.001) return out;
      break;
    }
    alpha = rho / (vr + 1e-20);
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
    for (int i = 1; i <= n; ++i) {
      phi(i) += static_cast<float>(alpha) * Z(i);
      R(i) -= static_cast<float>(alpha) * V(i);
    }
    ic_apply(acoef, D, R, Z);
    five_point_product(acoef, ap, Z, T);
    double tr = 0.0, tt = 0.0;
    detail::par_sum2(
        1, n,
        [&](int i, double& a, double& b) {
          a += double(T(i)) * R(i);
          b += double(T(i)) * T(i);
        },
        tr, tt);
    omega = tr / (tt + 1e-20);
    res = detail::par_sum(1, n, [&](int i) {
      phi(i) += static_cast<float>(omega) * Z(i);
      R(i) -= static_cast<float>(omega) * T(i);
      return std::fabs(double(R(i)));
    });
    ratio = res / std::max(res0, 1e-10);
    out.reduction = static_cast<float>(ratio);
    if (!std::isfinite(ratio)) {
      out.status = 0;
      break;
    }
    if (ratio < 0.001) return out;
    if (omega == 0.0) break;  // breakdown: the next step would divide by zero
  }
  con_line(fmt::format("niter= {} ,resn=  {}  resm=  {}", std::max(niter, 0) + 1,
                       static_cast<float>(res), static_cast<float>(ratio)));
  return out;
}

}  // namespace zor
