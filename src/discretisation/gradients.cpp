// Whole-field gradients: stencil sums at every active cell, the lagged reconstruction
// correction of method 2, and slope limiting.

#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "discretisation/slope_limiters.h"
#include "grid/grid_def.h"

namespace zor {

namespace {

// One field whose gradient is taken: its values, its derivatives (written), and the copies
// of the derivatives it held on entry (the previous gradient of method 2).
struct Field {
  const Array1<float>& phi;
  Array1<float>& gx;
  Array1<float>& gy;
  Array1<float>& gxo;
  Array1<float>& gyo;
};

// Base derivative dphi/dx(i) = sum_j c(i,j) phi(id(i,j)) at the cells of a list (all active
// cells when list is null). The cell whose value an entry naming nb contributes:
//   iopt 0: nb;  1: nb if nb is wet, else i (dry cells get 0);
//   iopt 2: i for a dry ghost cell, else nb.
// Since each stencil sums to zero, substituting phi(i) removes the difference across that
// face from the derivative. The wet test is made once per entry for all fields.
template <int Opt, int N>
void base_sums(const Array1<int>& iwet, Field (&fields)[N], const Array1<int>* list, int count) {
  const auto& g = grid_def;
  const auto& d = der_lib;
  const int ncells = g.ncells;
  const auto source = [&](int i, int nb) {
    if constexpr (Opt == 0)
      return nb;
    else if constexpr (Opt == 1)
      return iwet(nb) == 1 ? nb : i;
    else
      return (nb > ncells && iwet(nb) != 1) ? i : nb;
  };
#pragma omp parallel for schedule(static)
  for (int m = 1; m <= count; ++m) {
    const int i = list ? (*list)(m) : m;
    if (Opt == 1 && iwet(i) != 1) {
      for (auto& f : fields) f.gx(i) = f.gy(i) = 0.0f;
      continue;
    }
    float sx[N] = {}, sy[N] = {};
    for (int j = 1; j <= d.nderx(i); ++j) {
      const int nb = source(i, d.iderx(i, j));
      for (int c = 0; c < N; ++c) sx[c] += d.cderx(i, j) * fields[c].phi(nb);
    }
    for (int j = 1; j <= d.ndery(i); ++j) {
      const int nb = source(i, d.idery(i, j));
      for (int c = 0; c < N; ++c) sy[c] += d.cdery(i, j) * fields[c].phi(nb);
    }
    for (int c = 0; c < N; ++c) {
      fields[c].gx(i) = sx[c];
      fields[c].gy(i) = sy[c];
    }
  }
}

template <int N>
void base_sums(const Array1<int>& iwet, int iopt, Field (&fields)[N], const Array1<int>* list,
               int count) {
  switch (iopt) {
    case 0:
      base_sums<0>(iwet, fields, list, count);
      break;
    case 1:
      base_sums<1>(iwet, fields, list, count);
      break;
    case 2:
      base_sums<2>(iwet, fields, list, count);
      break;
    default:
      break;  // no base derivative
  }
}

// Reconstruction correction from the derivatives saved on entry (gxo, gyo):
//   joint cells:    dphi/dx(i) += sum_j crecxy(i,j) gyo(irecx(i,j))
//                   dphi/dy(i) += sum_j crecyx(i,j) gxo(irecy(i,j))
//   polygon cells:  bx = dphi/dx(i) + sum_j crecxx gxo + crecxy gyo,
//                   by = dphi/dy(i) + sum_j crecyx gxo + crecyy gyo,
//                   (dphi/dx, dphi/dy)(i) = (recixx recixy; reciyx reciyy) (bx, by)
// over wet cells i and wet computational entries only. The polygon stencils name the
// neighbours; the matrix takes the cell's own terms with the new gradient.
template <int N>
void correct(const Array1<int>& iwet, Field (&fields)[N], bool joint_only) {
  const auto& g = grid_def;
  const auto& d = der_lib;
  if (d.nrecx.size() < g.ncellstot) return;  // no correction stencils on this grid
  const auto usable = [&](int nb) { return nb <= g.ncells && iwet(nb) == 1; };

#pragma omp parallel for schedule(static)
  for (int m = 1; m <= g.ncellsjnt; ++m) {
    const int i = g.idjnt(m);
    if (iwet(i) != 1) continue;
    for (int j = 1; j <= d.nrecx(i); ++j) {
      const int nb = d.irecx(i, j);
      if (!usable(nb)) continue;
      for (auto& f : fields) f.gx(i) += d.crecxy(i, j) * f.gyo(nb);
    }
    for (int j = 1; j <= d.nrecy(i); ++j) {
      const int nb = d.irecy(i, j);
      if (!usable(nb)) continue;
      for (auto& f : fields) f.gy(i) += d.crecyx(i, j) * f.gxo(nb);
    }
  }
  if (joint_only || !g.is_mesh()) return;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncellspoly; ++i) {
    if (iwet(i) != 1) continue;
    for (auto& f : fields) {
      float bx = f.gx(i), by = f.gy(i);
      for (int j = 1; j <= d.nrecx(i); ++j) {
        const int nb = d.irecx(i, j);
        if (usable(nb)) bx += d.crecxx(i, j) * f.gxo(nb) + d.crecxy(i, j) * f.gyo(nb);
      }
      for (int j = 1; j <= d.nrecy(i); ++j) {
        const int nb = d.irecy(i, j);
        if (usable(nb)) by += d.crecyx(i, j) * f.gxo(nb) + d.crecyy(i, j) * f.gyo(nb);
      }
      f.gx(i) = d.recixx(i) * bx + d.recixy(i) * by;
      f.gy(i) = d.reciyx(i) * bx + d.reciyy(i) * by;
    }
  }
}

// The unlimited gradient steps: save the incoming derivatives (method 2), base sums over
// all active cells or the joint cells only, then the lagged correction (method 2).
template <int N>
void gradient_steps(const Array1<int>& iwet, int iopt, int ider, Field (&fields)[N],
                    bool joint_only) {
  const auto& g = grid_def;
  if (ider == 2) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= g.ncells; ++i)
      for (auto& f : fields) {
        f.gxo(i) = f.gx(i);
        f.gyo(i) = f.gy(i);
      }
  }
  if (joint_only)
    base_sums(iwet, iopt, fields, &g.idjnt, g.ncellsjnt);
  else
    base_sums(iwet, iopt, fields, nullptr, g.ncells);
  if (ider == 2) correct(iwet, fields, joint_only);
}

}  // namespace

void GRADXY(const Array1<int>& iwet, const Array1<float>& phi, int iopt, int ider, int ilim,
            Array1<float>& dphix, Array1<float>& dphiy) {
  if (grid_def.ncells == 0) return;
  DER_SCRATCH_INIT();
  auto& d = der_lib;
  Field f[1] = {{phi, dphix, dphiy, d.dphixold, d.dphiyold}};
  gradient_steps(iwet, iopt, ider, f, false);
  SLOPELIM(phi, ilim, dphix, dphiy);
}

void GRADXYRECON(const Array1<int>& iwet, const Array1<float>& phi, int iopt, Array1<float>& dphix,
                 Array1<float>& dphiy) {
  const auto& g = grid_def;
  if (g.is_mesh()) {
    GRADXY(iwet, phi, iopt, der_def.ideriv, der_def.islopelim, dphix, dphiy);
    return;
  }
  if (g.ncellsjnt == 0) return;
  DER_SCRATCH_INIT();
  auto& d = der_lib;
  Field f[1] = {{phi, dphix, dphiy, d.dphixold, d.dphiyold}};
  gradient_steps(iwet, iopt, der_def.ideriv, f, true);
}

void GRADXYVEC(const Array1<int>& iwet, const Array1<float>& u, const Array1<float>& v, int iopt,
               int ider, int ilim, Array1<float>& dux, Array1<float>& duy, Array1<float>& dvx,
               Array1<float>& dvy) {
  if (grid_def.ncells == 0) return;
  DER_SCRATCH_INIT();
  auto& d = der_lib;
  Field f[2] = {{u, dux, duy, d.duxold, d.duyold}, {v, dvx, dvy, d.dvxold, d.dvyold}};
  gradient_steps(iwet, iopt, ider, f, false);
  SLOPELIMVEC(u, v, ilim, dux, duy, dvx, dvy);
}

void GRADXYVECRECON(const Array1<int>& iwet, const Array1<float>& u, const Array1<float>& v,
                    int iopt, int ider, int ilim, Array1<float>& dux, Array1<float>& duy,
                    Array1<float>& dvx, Array1<float>& dvy) {
  const auto& g = grid_def;
  if (g.is_mesh()) {
    GRADXYVEC(iwet, u, v, iopt, ider, ilim, dux, duy, dvx, dvy);
    return;
  }
  if (g.ncellsjnt == 0) return;
  DER_SCRATCH_INIT();
  auto& d = der_lib;
  Field f[2] = {{u, dux, duy, d.duxold, d.duyold}, {v, dvx, dvy, d.dvxold, d.dvyold}};
  gradient_steps(iwet, iopt, ider, f, true);
}

}  // namespace zor
