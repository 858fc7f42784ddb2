// Derivatives at single cells and second derivatives from gradient fields, by the stencils.

#include "discretisation/der_lib.h"
#include "grid/grid_def.h"

namespace zor {

namespace {

// Stencil sum at cell i where a neighbour contributes its own value only when it is wet
// (and, when computational_only, an active cell); otherwise the centre value, which removes
// the difference across that face since the stencil sums to zero.
inline float sum_at(const Array1<int>& iwet, int i, const Array1<float>& phi, const Array1<int>& n,
                    const Array2<int>& id, const Array2<float>& c, bool computational_only) {
  const int ncells = grid_def.ncells;
  float s = 0.0f;
  for (int j = 1; j <= n(i); ++j) {
    const int nb = id(i, j);
    const bool own = iwet(nb) == 1 && (!computational_only || nb <= ncells);
    s += c(i, j) * (own ? phi(nb) : phi(i));
  }
  return s;
}

}  // namespace

void DERX_AT_CELL(const Array1<int>& iwet, int i, const Array1<float>& phi, float& out) {
  const auto& d = der_lib;
  out = iwet(i) == 0 ? 0.0f : sum_at(iwet, i, phi, d.nderx, d.iderx, d.cderx, true);
}

void DERY_AT_CELL(const Array1<int>& iwet, int i, const Array1<float>& phi, float& out) {
  const auto& d = der_lib;
  out = iwet(i) == 0 ? 0.0f : sum_at(iwet, i, phi, d.ndery, d.idery, d.cdery, true);
}

void DERXY_AT_CELL(const Array1<int>& iwet, int i, const Array1<float>& phix,
                   const Array1<float>& phiy, float& outx, float& outy) {
  DERX_AT_CELL(iwet, i, phix, outx);
  DERY_AT_CELL(iwet, i, phiy, outy);
}

void GRAD_AT_CELL(const Array1<int>& iwet, int i, const Array1<float>& phi, float& outx,
                  float& outy) {
  const auto& d = der_lib;
  const bool wet = iwet(i) != 0;
  outx = wet ? sum_at(iwet, i, phi, d.nderx, d.iderx, d.cderx, false) : 0.0f;
  outy = wet ? sum_at(iwet, i, phi, d.ndery, d.idery, d.cdery, false) : 0.0f;
}

// Normal derivative at face k of cell i from the values reconstructed at the face on both
// sides with the gradient along the face:
//   dphi/dn = [phi_n + grad phi_n . rp(n,k') - phi_i - grad phi_i . rp(i,k)] / dn(i,k)
// and the plain difference across a boundary face.
float DERN_AT_FACE(int i, int k, const Array1<float>& phi, const Array1<float>& dphix,
                   const Array1<float>& dphiy) {
  const auto& g = grid_def;
  const int n = g.cell2cell(i, k);
  const float h = g.dn(i, k);
  if (n > g.ncells) return (phi(n) - phi(i)) / h;
  const int kp = g.llec2llec(i, k);
  return (phi(n) - phi(i) - g.rpx(i, k) * dphix(i) - g.rpy(i, k) * dphiy(i) +
          g.rpx(n, kp) * dphix(n) + g.rpy(n, kp) * dphiy(n)) /
         h;
}

void CURVXY(const Array1<int>& iwet, const Array1<float>& phix, const Array1<float>& phiy, int iopt,
            Array1<float>& outx, Array1<float>& outy) {
  const auto& g = grid_def;
  const auto& d = der_lib;
  if (iopt != 0 && iopt != 1) return;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncells; ++i) {
    if (iopt == 0) {
      float sx = 0.0f, sy = 0.0f;
      for (int j = 1; j <= d.nderx(i); ++j) sx += d.cderx(i, j) * phix(d.iderx(i, j));
      for (int j = 1; j <= d.ndery(i); ++j) sy += d.cdery(i, j) * phiy(d.idery(i, j));
      outx(i) = sx;
      outy(i) = sy;
    } else if (iwet(i) == 0) {
      outx(i) = 0.0f;
      outy(i) = 0.0f;
    } else {
      outx(i) = sum_at(iwet, i, phix, d.nderx, d.iderx, d.cderx, false);
      outy(i) = sum_at(iwet, i, phiy, d.ndery, d.idery, d.cdery, false);
    }
  }
}

}  // namespace zor
