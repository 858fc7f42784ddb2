// Whole-field gradients: stencil sums at every active cell, the lagged reconstruction
// correction of method 2, and slope limiting.

#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "discretisation/slope_limiters.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"

namespace zor {

namespace {

// Value an entry naming cell nb contributes to the stencil sum of cell i:
//   iopt 0: phi(nb);  1: phi(nb) if nb is wet, else phi(i);
//   iopt 2: phi(i) for a dry ghost cell, else phi(nb).
// Since each stencil sums to zero, substituting phi(i) removes the difference across that
// face from the derivative.
template <int Opt>
inline float entry_value(const Array1<float>& phi, const Array1<int>& iwet, int ncells, int i,
                         int nb) {
  if constexpr (Opt == 0) {
    return phi(nb);
  } else if constexpr (Opt == 1) {
    return iwet(nb) == 1 ? phi(nb) : phi(i);
  } else {
    return (nb > ncells && iwet(nb) != 1) ? phi(i) : phi(nb);
  }
}

// Base derivative dphi/dx(i) = sum_j c(i,j) phi(id(i,j)) at the cells of a list (all active
// cells when list is null).
template <int Opt>
void base_scalar(const Array1<float>& phi, Array1<float>& dphix, Array1<float>& dphiy,
                 const Array1<int>* list, int count) {
  const auto& g = grid_def;
  const auto& d = der_lib;
  const auto& iwet = flow_def.iwet;
  const int ncells = g.ncells;
#pragma omp parallel for schedule(static)
  for (int m = 1; m <= count; ++m) {
    const int i = list ? (*list)(m) : m;
    if (Opt == 1 && iwet(i) != 1) {
      dphix(i) = 0.0f;
      dphiy(i) = 0.0f;
      continue;
    }
    float sx = 0.0f, sy = 0.0f;
    for (int j = 1; j <= d.nderx(i); ++j)
      sx += d.cderx(i, j) * entry_value<Opt>(phi, iwet, ncells, i, d.iderx(i, j));
    for (int j = 1; j <= d.ndery(i); ++j)
      sy += d.cdery(i, j) * entry_value<Opt>(phi, iwet, ncells, i, d.idery(i, j));
    dphix(i) = sx;
    dphiy(i) = sy;
  }
}

void base_scalar(const Array1<float>& phi, int iopt, Array1<float>& dphix, Array1<float>& dphiy,
                 const Array1<int>* list, int count) {
  switch (iopt) {
    case 0:
      base_scalar<0>(phi, dphix, dphiy, list, count);
      break;
    case 1:
      base_scalar<1>(phi, dphix, dphiy, list, count);
      break;
    case 2:
      base_scalar<2>(phi, dphix, dphiy, list, count);
      break;
    default:
      break;  // no base derivative
  }
}

// The same for two fields sharing the stencils; the wet test serves both.
template <int Opt>
void base_vector(const Array1<float>& u, const Array1<float>& v, Array1<float>& dux,
                 Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy,
                 const Array1<int>* list, int count) {
  const auto& g = grid_def;
  const auto& d = der_lib;
  const auto& iwet = flow_def.iwet;
  const int ncells = g.ncells;
  const auto own = [&](int i, int nb) {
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
      dux(i) = duy(i) = dvx(i) = dvy(i) = 0.0f;
      continue;
    }
    float sux = 0.0f, svx = 0.0f, suy = 0.0f, svy = 0.0f;
    for (int j = 1; j <= d.nderx(i); ++j) {
      const int nb = own(i, d.iderx(i, j));
      sux += d.cderx(i, j) * u(nb);
      svx += d.cderx(i, j) * v(nb);
    }
    for (int j = 1; j <= d.ndery(i); ++j) {
      const int nb = own(i, d.idery(i, j));
      suy += d.cdery(i, j) * u(nb);
      svy += d.cdery(i, j) * v(nb);
    }
    dux(i) = sux;
    duy(i) = suy;
    dvx(i) = svx;
    dvy(i) = svy;
  }
}

void base_vector(const Array1<float>& u, const Array1<float>& v, int iopt, Array1<float>& dux,
                 Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy,
                 const Array1<int>* list, int count) {
  switch (iopt) {
    case 0:
      base_vector<0>(u, v, dux, duy, dvx, dvy, list, count);
      break;
    case 1:
      base_vector<1>(u, v, dux, duy, dvx, dvy, list, count);
      break;
    case 2:
      base_vector<2>(u, v, dux, duy, dvx, dvy, list, count);
      break;
    default:
      break;
  }
}

void save_active(const Array1<float>& a, Array1<float>& old) {
  const int n = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) old(i) = a(i);
}

// Lagged reconstruction correction from the derivatives saved on entry (gxo, gyo):
//   joint cells:    dphi/dx(i) += sum_j crecxy(i,j) gyo(irecx(i,j))
//                   dphi/dy(i) += sum_j crecyx(i,j) gxo(irecy(i,j))
//   polygon cells:  dphi/dx(i) += sum_j crecxx gxo + crecxy gyo,
//                   dphi/dy(i) += sum_j crecyx gxo + crecyy gyo
// over wet cells i and wet computational entries only.
struct Field {
  const Array1<float>& gxo;
  const Array1<float>& gyo;
  Array1<float>& gx;
  Array1<float>& gy;
};

template <int N>
void correct(Field (&fields)[N], bool joint_only) {
  const auto& g = grid_def;
  const auto& d = der_lib;
  const auto& iwet = flow_def.iwet;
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
  if (joint_only || g.ncellspoly == 0) return;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncellspoly; ++i) {
    if (iwet(i) != 1) continue;
    for (int j = 1; j <= d.nrecx(i); ++j) {
      const int nb = d.irecx(i, j);
      if (!usable(nb)) continue;
      for (auto& f : fields) f.gx(i) += d.crecxx(i, j) * f.gxo(nb) + d.crecxy(i, j) * f.gyo(nb);
    }
    for (int j = 1; j <= d.nrecy(i); ++j) {
      const int nb = d.irecy(i, j);
      if (!usable(nb)) continue;
      for (auto& f : fields) f.gy(i) += d.crecyx(i, j) * f.gxo(nb) + d.crecyy(i, j) * f.gyo(nb);
    }
  }
}

}  // namespace

void GRADXY(const Array1<float>& phi, int iopt, int ider, int ilim, Array1<float>& dphix,
            Array1<float>& dphiy) {
  const auto& g = grid_def;
  auto& d = der_lib;
  if (g.ncells == 0) return;
  DER_SCRATCH_INIT();
  if (ider == 2) {
    save_active(dphix, d.dphixold);
    save_active(dphiy, d.dphiyold);
  }
  base_scalar(phi, iopt, dphix, dphiy, nullptr, g.ncells);
  if (ider == 2) {
    Field f[1] = {{d.dphixold, d.dphiyold, dphix, dphiy}};
    correct(f, false);
  }
  SLOPELIM(phi, ilim, dphix, dphiy);
}

void GRADXYRECON(const Array1<float>& phi, int iopt, Array1<float>& dphix, Array1<float>& dphiy) {
  const auto& g = grid_def;
  auto& d = der_lib;
  const int ider = der_def.ideriv;
  if (g.ncellspoly > 0) {
    GRADXY(phi, iopt, ider, der_def.islopelim, dphix, dphiy);
    return;
  }
  if (g.ncellsjnt == 0) return;
  DER_SCRATCH_INIT();
  if (ider == 2) {
    save_active(dphix, d.dphixold);
    save_active(dphiy, d.dphiyold);
  }
  base_scalar(phi, iopt, dphix, dphiy, &g.idjnt, g.ncellsjnt);
  if (ider == 2) {
    Field f[1] = {{d.dphixold, d.dphiyold, dphix, dphiy}};
    correct(f, true);
  }
}

void GRADXYVEC(const Array1<float>& u, const Array1<float>& v, int iopt, int ider, int ilim,
               Array1<float>& dux, Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy) {
  const auto& g = grid_def;
  auto& d = der_lib;
  if (g.ncells == 0) return;
  DER_SCRATCH_INIT();
  if (ider == 2) {
    save_active(dux, d.duxold);
    save_active(duy, d.duyold);
    save_active(dvx, d.dvxold);
    save_active(dvy, d.dvyold);
  }
  base_vector(u, v, iopt, dux, duy, dvx, dvy, nullptr, g.ncells);
  if (ider == 2) {
    Field f[2] = {{d.duxold, d.duyold, dux, duy}, {d.dvxold, d.dvyold, dvx, dvy}};
    correct(f, false);
  }
  SLOPELIMVEC(u, v, ilim, dux, duy, dvx, dvy);
}

void GRADXYVECRECON(const Array1<float>& u, const Array1<float>& v, int iopt, int ider, int ilim,
                    Array1<float>& dux, Array1<float>& duy, Array1<float>& dvx,
                    Array1<float>& dvy) {
  const auto& g = grid_def;
  auto& d = der_lib;
  if (g.ncellspoly > 0) {
    GRADXYVEC(u, v, iopt, ider, ilim, dux, duy, dvx, dvy);
    return;
  }
  if (g.ncellsjnt == 0) return;
  DER_SCRATCH_INIT();
  if (ider == 2) {
    save_active(dux, d.duxold);
    save_active(duy, d.duyold);
    save_active(dvx, d.dvxold);
    save_active(dvy, d.dvyold);
  }
  base_vector(u, v, iopt, dux, duy, dvx, dvy, &g.idjnt, g.ncellsjnt);
  if (ider == 2) {
    Field f[2] = {{d.duxold, d.duyold, dux, duy}, {d.dvxold, d.dvyold, dvx, dvy}};
    correct(f, true);
  }
}

}  // namespace zor
