// Point-iterative sweeps: Gauss-Seidel and over-relaxed (SOR) sweeps and their symmetric forms.
//
//   S(i)       = sum_k acoef(i,k)*phi(cell2cell(i,k))          (ghost neighbours included)
//   Gauss-Seidel:  phi(i) := (S(i) + su(i)) / ap(i)
//   over-relaxed:  phi(i) := phi(i)*(1 - w) + (S(i) + su(i))*w / ap(i)
//
// A parallel sweep gives every thread one contiguous block of cells. Inside its block a thread
// reads the newest values (an exact Gauss-Seidel sweep); a neighbour in another thread's block
// is read from a copy of phi taken when the sweep begins. The result therefore depends only on
// the number of threads, and with one thread it is the sequential sweep. Short systems are swept
// on the calling thread.
#include <omp.h>

#include <cmath>

#include "grid/grid_def.h"
#include "solvers/par_sum.h"
#include "solvers/solver_def.h"
#include "solvers/solvers.h"

namespace zor {

namespace {

enum class Dir { forward, backward };

// One sweep with over-relaxation factor omega (omega 1 = Gauss-Seidel update).
void sweep(Dir dir, float omega, bool relaxed, const Array2<float>& acoef, const Array1<float>& ap,
           const Array1<float>& su, Array1<float>& phi) {
  const auto& g = grid_def;
  const auto& ncface = g.ncface;
  const auto& cell2cell = g.cell2cell;
  const int n = g.ncells;
  if (n < 1) return;
  const float omo = 1.0f - omega;

  auto update = [&](int i, int b, int e, const Array1<float>& old) {
    float s = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) {
      const int j = cell2cell(i, k);
      const float phi_j = (j > n || (j >= b && j <= e)) ? phi(j) : old(j);
      s += acoef(i, k) * phi_j;
    }
    if (relaxed)
      phi(i) = phi(i) * omo + (s + su(i)) * omega / ap(i);
    else
      phi(i) = (s + su(i)) / ap(i);
  };

  const int nthr = (n >= detail::kParallelMin) ? omp_get_max_threads() : 1;
  if (nthr <= 1) {
    if (dir == Dir::forward)
      for (int i = 1; i <= n; ++i) update(i, 1, n, phi);
    else
      for (int i = n; i >= 1; --i) update(i, 1, n, phi);
    return;
  }

  SOLVER_WORK_ALLOC();
  auto& old = solver_def.phi_old;
#pragma omp parallel num_threads(nthr)
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) old(i) = phi(i);
    // The implicit barrier of the loop above separates the copy from the sweep.
    const int t = omp_get_thread_num();
    const int nt = omp_get_num_threads();
    const int b = 1 + static_cast<int>(static_cast<long long>(n) * t / nt);
    const int e = static_cast<int>(static_cast<long long>(n) * (t + 1) / nt);
    if (dir == Dir::forward)
      for (int i = b; i <= e; ++i) update(i, b, e, old);
    else
      for (int i = e; i >= b; --i) update(i, b, e, old);
  }
}

}  // namespace

void GAUSS_SEIDEL(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                  const Array1<float>& su, Array1<float>& phi) {
  for (int it = 1; it <= niter; ++it) sweep(Dir::forward, 1.0f, false, acoef, ap, su, phi);
}

void GAUSS_SEIDEL_SOR(int niter, float omega, const Array2<float>& acoef, const Array1<float>& ap,
                      const Array1<float>& su, Array1<float>& phi) {
  for (int it = 1; it <= niter; ++it) sweep(Dir::forward, omega, true, acoef, ap, su, phi);
}

// The grouped sweeps give the result of the plain sweeps.
void GS(int niter, const Array2<float>& acoef, const Array1<float>& ap, const Array1<float>& su,
        Array1<float>& phi) {
  GAUSS_SEIDEL(niter, acoef, ap, su, phi);
}

void SOR(int niter, float omega, const Array2<float>& acoef, const Array1<float>& ap,
         const Array1<float>& su, Array1<float>& phi) {
  GAUSS_SEIDEL_SOR(niter, omega, acoef, ap, su, phi);
}

void SGS(int niter, const Array2<float>& acoef, const Array1<float>& ap, const Array1<float>& su,
         Array1<float>& phi) {
  for (int it = 1; it <= niter / 2; ++it) {
    sweep(Dir::forward, 1.0f, false, acoef, ap, su, phi);
    sweep(Dir::backward, 1.0f, false, acoef, ap, su, phi);
  }
}

void SSOR(int niter, float omega, const Array2<float>& acoef, const Array1<float>& ap,
          const Array1<float>& su, Array1<float>& phi) {
  for (int it = 1; it <= niter / 2; ++it) {
    sweep(Dir::forward, omega, true, acoef, ap, su, phi);
    sweep(Dir::backward, omega, true, acoef, ap, su, phi);
  }
}

// Symmetric over-relaxed sweeps with a rising factor w_m = 1 + 0.8*tanh(0.3*m).
void SSORAC(int niter, const Array2<float>& acoef, const Array1<float>& ap, const Array1<float>& su,
            Array1<float>& phi) {
  for (int m = 0; m < niter / 2; ++m) {
    const float omega = 1.0f + 0.8f * std::tanh(0.3f * static_cast<float>(m));
    sweep(Dir::forward, omega, true, acoef, ap, su, phi);
    sweep(Dir::backward, omega, true, acoef, ap, su, phi);
  }
}

}  // namespace zor
