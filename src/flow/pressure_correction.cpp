// The pressure-correction equation of the implicit flow step: from the momentum coefficients
// just solved, the SIMPLEC face coefficients of the correction pp of p = g eta, the predicted
// face fluxes by momentum interpolation, and the continuity source of every cell.

#include <cmath>

#include "boundary/feature.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// The fields of one face direction of a Cartesian or telescoping grid: for east/west faces
// the x component and the offsets and gradients along y (the face's tangent), for
// north/south faces the y component and the offsets and gradients along x.
struct FaceAxis {
  const Array2<int>& nface_list;  // kxface or kyface
  const Array1<int>& nface;       // nxface or nyface
  const Array1<float>& uhat;      // uhat or vhat
  const Array1<float>& duhat_t;   // its tangential gradient: duhaty or dvhatx
  const Array1<float>& dcoef_t;   // dcoefy or dcoefx
  const Array1<float>& dp_t;      // dpy or dpx
  const Array2<float>& rp;        // tangential offset of the cell at the face: rpy or rpx
  const Array2<float>& fn;        // fnx or fny
};

// Linear face value phi_f = f phi(nb) + (1 - f) phi(i); the cell's own value at a ghost face.
inline float face_value(const Array1<float>& phi, int i, int nb, float f, int ncells) {
  return nb <= ncells ? f * phi(nb) + (1.0f - f) * phi(i) : phi(i);
}

inline bool wet_face(int i, int nb) { return flow_def.iwet(i) * flow_def.iwet(nb) != 0; }

// Writes F on the owner's side of face k of cell i and -F on the neighbour's side.
inline void set_flux(int i, int k, int nb, float F) {
  flow_def.flux(i, k) = F;
  flow_def.flux(nb, grid_def.llec2llec(i, k)) = -F;
}

// Predicted flux through the owned faces of one direction of a regular cell (centres
// aligned across the face):
//   F = ds hk (uhat_f n - hk dcoef_f (p_nb - p_i)/dn)
void regular_fluxes(int i, const FaceAxis& ax) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& fintp = intp_lib.fintp;
  const int ncells = g.ncells;
  for (int j = 1; j <= ax.nface(i); ++j) {
    const int k = ax.nface_list(i, j);
    const int nb = g.cell2cell(i, k);
    float F = 0.0f;
    if (wet_face(i, nb)) {
      const float fw = fintp(i, k);
      const float hk = f.hk(i, k);
      const float U = face_value(ax.uhat, i, nb, fw, ncells);
      const float D = face_value(f.dcoef, i, nb, fw, ncells);
      F = g.ds(i, k) * hk * (U * ax.fn(i, k) - hk * D * (f.p(nb) - f.p(i)) / g.dn(i, k));
    }
    set_flux(i, k, nb, F);
  }
}

// Predicted flux through the owned faces of one direction of a joint cell. Where the two
// centres are offset along the face, the values are carried along the tangent to the face's
// normal line, on the side whose offset r is non-zero:
//   own side:        dp = (p_nb - p_i - dp/dt_i r)/dn,   phi_i -> phi_i + dphi/dt_i r
//   neighbour side:  dp = (p_nb + dp/dt_nb s - p_i)/dn,  phi_nb -> phi_nb + dphi/dt_nb s
// Ghost faces take the regular form.
void joint_fluxes(int i, const FaceAxis& ax) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& fintp = intp_lib.fintp;
  const auto& p = f.p;
  const auto& dcoef = f.dcoef;
  const auto& uhat = ax.uhat;
  const int ncells = g.ncells;
  for (int j = 1; j <= ax.nface(i); ++j) {
    const int k = ax.nface_list(i, j);
    const int nb = g.cell2cell(i, k);
    float F = 0.0f;
    if (wet_face(i, nb)) {
      const float fw = fintp(i, k);
      const float hk = f.hk(i, k);
      const float dn = g.dn(i, k);
      float dp, D, U;
      if (nb > ncells) {
        dp = (p(nb) - p(i)) / dn;
        D = dcoef(i);
        U = uhat(i);
      } else {
        const float r = ax.rp(i, k);
        const float s = ax.rp(nb, g.llec2llec(i, k));
        if (std::fabs(r) > 1.0e-6f) {
          dp = (p(nb) - p(i) - ax.dp_t(i) * r) / dn;
          D = fw * dcoef(nb) + (1.0f - fw) * (dcoef(i) + ax.dcoef_t(i) * r);
          U = fw * uhat(nb) + (1.0f - fw) * (uhat(i) + ax.duhat_t(i) * r);
        } else if (std::fabs(s) > 1.0e-6f) {
          dp = (p(nb) + ax.dp_t(nb) * s - p(i)) / dn;
          D = fw * (dcoef(nb) + ax.dcoef_t(nb) * s) + (1.0f - fw) * dcoef(i);
          U = fw * (uhat(nb) + ax.duhat_t(nb) * s) + (1.0f - fw) * uhat(i);
        } else {
          dp = (p(nb) - p(i)) / dn;
          D = fw * dcoef(nb) + (1.0f - fw) * dcoef(i);
          U = fw * uhat(nb) + (1.0f - fw) * uhat(i);
        }
      }
      F = g.ds(i, k) * hk * (U * ax.fn(i, k) - hk * D * dp);
    }
    set_flux(i, k, nb, F);
  }
}

// Predicted flux through the owned faces of a polygon cell: every value is carried to the
// face's normal line on both sides, phi* = phi + dphi/dx rpx + dphi/dy rpy, then
//   F = ds hk (U fnx + V fny - hk D (p*_nb - p*_i)/dn).
void polygon_fluxes(int i) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& fintp = intp_lib.fintp;
  const int ncells = g.ncells;
  for (int j = 1; j <= g.nfaceown(i); ++j) {
    const int k = g.kfaceown(i, j);
    const int nb = g.cell2cell(i, k);
    float F = 0.0f;
    if (wet_face(i, nb)) {
      const float hk = f.hk(i, k);
      if (nb > ncells) {
        F = g.ds(i, k) * hk *
            (f.uhat(i) * g.fnx(i, k) + f.vhat(i) * g.fny(i, k) -
             f.dcoef(i) * hk * (f.p(nb) - f.p(i)) / g.dn(i, k));
      } else {
        const int l = g.llec2llec(i, k);
        const float rxi = g.rpx(i, k), ryi = g.rpy(i, k);
        const float rxn = g.rpx(nb, l), ryn = g.rpy(nb, l);
        const auto at_i = [&](const Array1<float>& a, const Array1<float>& ax,
                              const Array1<float>& ay) { return a(i) + ax(i) * rxi + ay(i) * ryi; };
        const auto at_nb = [&](const Array1<float>& a, const Array1<float>& ax,
                               const Array1<float>& ay) {
          return a(nb) + ax(nb) * rxn + ay(nb) * ryn;
        };
        const float fw = fintp(i, k);
        const float U =
            fw * at_nb(f.uhat, f.duhatx, f.duhaty) + (1.0f - fw) * at_i(f.uhat, f.duhatx, f.duhaty);
        const float V =
            fw * at_nb(f.vhat, f.dvhatx, f.dvhaty) + (1.0f - fw) * at_i(f.vhat, f.dvhatx, f.dvhaty);
        const float D = fw * at_nb(f.dcoef, f.dcoefx, f.dcoefy) +
                        (1.0f - fw) * at_i(f.dcoef, f.dcoefx, f.dcoefy);
        const float dp = (at_nb(f.p, f.dpx, f.dpy) - at_i(f.p, f.dpx, f.dpy)) / g.dn(i, k);
        F = g.ds(i, k) * hk * (U * g.fnx(i, k) + V * g.fny(i, k) - hk * D * dp);
      }
    }
    set_flux(i, k, nb, F);
  }
}

// Deferred skewness term of the correction on the owned faces of one direction of a wet
// joint cell, from the gradient of the previous correction (dpp/dt = dppy or dppx):
//   own offset r:        t = -dpp/dt_i a r
//   neighbour offset s:  t =  dpp/dt_nb a s
void joint_skew_terms(int i, const Array2<int>& list, const Array1<int>& n, const Array2<float>& rp,
                      const Array1<float>& dpp_t) {
  const auto& g = grid_def;
  auto& f = flow_def;
  for (int j = 1; j <= n(i); ++j) {
    const int k = list(i, j);
    const int nb = g.cell2cell(i, k);
    if (f.iwet(nb) == 0) continue;
    const int l = g.llec2llec(i, k);
    const float r = rp(i, k), s = rp(nb, l);
    float t;
    if (std::fabs(r) > 1.0e-6f)
      t = -dpp_t(i) * f.acoef(i, k) * r;
    else if (std::fabs(s) > 1.0e-6f)
      t = f.acoef(i, k) * dpp_t(nb) * s;
    else
      continue;
    f.ppskew(i, k) = t;
    f.ppskew(nb, l) = -t;
  }
}

}  // namespace

// Cell velocity answering a pressure gradient, from the momentum system (relaxation alpha of
// the velocity, ap = sum a - sp):
//
//   u = uhat - dcoef h dp/dx,   dcoef = alpha A / ap,   uhat = u + dcoef h dp/dx
//   anbratio = alpha sum a / ap;  dcoef/(1 - anbratio) is the SIMPLEC coefficient.
//
// Face coefficient of the correction (numerator and denominator interpolated separately):
//
//   a_f = hk^2 ds / dn * dcoef_f / (1 - anbratio_f)
//
// Predicted face flux (momentum interpolation), and the continuity source of the cell with
// the storage of the level change (two levels: sp = -A/(g dt), supp0 = A p1/(g dt)):
//
//   F = ds hk (uhat_f . n - hk dcoef_f (p_nb - p_i)/dn)
//   sp = spp0,   su = c sp p + supp0 - sum_k F_k   (c = 1, or ctl with three levels)
//
// plus, with the skewness correction, 0.2 of the deferred skewness terms of the faces of
// joint and polygon cells (the full term is applied by the correction of the fluxes).
void COEFSOURCESINK_PP() {
  const auto& g = grid_def;
  const auto& r = run_def;
  const auto& dd = der_def;
  auto& f = flow_def;
  const auto& ncface = g.ncface;
  const auto& cell2cell = g.cell2cell;
  const auto& llec2llec = g.llec2llec;
  const auto& areap = g.areap;
  const auto& ds = g.ds;
  const auto& dn = g.dn;
  const auto& fintp = intp_lib.fintp;
  const auto& iwet = f.iwet;
  const auto& u = f.u;
  const auto& v = f.v;
  const auto& h = f.h;
  const auto& p = f.p;
  const auto& dpx = f.dpx;
  const auto& dpy = f.dpy;
  const auto& hk = f.hk;
  auto& acoef = f.acoef;
  auto& su = f.su;
  auto& sp = f.sp;
  auto& flux = f.flux;
  auto& dcoef = f.dcoef;
  auto& anbratio = f.anbratio;
  auto& uhat = f.uhat;
  auto& vhat = f.vhat;
  const int ncells = g.ncells;
  const float relax = f.relaxslv(2);

#pragma omp parallel
  {
    // Coefficients of the cell velocity; dry cells get 0.
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      float S = 0.0f;
      for (int k = 1; k <= ncface(i); ++k) S += acoef(i, k);
      const float gi = static_cast<float>(iwet(i)) * relax / std::max(S - sp(i), 1.0e-6f);
      dcoef(i) = areap(i) * gi;
      anbratio(i) = S * gi;
      uhat(i) = static_cast<float>(iwet(i)) * (u(i) + dcoef(i) * h(i) * dpx(i));
      vhat(i) = static_cast<float>(iwet(i)) * (v(i) + dcoef(i) * h(i) * dpy(i));
    }
    // Face coefficients, by the owner of each face, on both sides.
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      for (int j = 1; j <= g.nfaceown(i); ++j) {
        const int k = g.kfaceown(i, j);
        const int nb = cell2cell(i, k);
        float a = 0.0f;
        if (wet_face(i, nb)) {
          const float geo = hk(i, k) * hk(i, k) * ds(i, k);
          if (nb > ncells) {
            a = geo * dcoef(i) / (1.0f - anbratio(i)) / dn(i, k);
          } else {
            const float fw = fintp(i, k);
            a = geo * (fw * dcoef(nb) + (1.0f - fw) * dcoef(i)) /
                (1.0f - fw * anbratio(nb) - (1.0f - fw) * anbratio(i)) / dn(i, k);
          }
        }
        acoef(i, k) = a;
        acoef(nb, llec2llec(i, k)) = a;
      }
    }
  }

  // Predicted face fluxes.
  const bool skew = f.skewcor && g.ncellsreg >= 1;
  if (skew) {
    // Only joint and polygon cells carry values along their faces; a grid of regular cells
    // alone needs no gradients.
    if (g.ncellsjnt > 0 || g.ncellspoly > 0) {
      GRADXYVEC(uhat, vhat, 1, dd.ideriv, dd.islopelim, f.duhatx, f.duhaty, f.dvhatx, f.dvhaty);
      GRADXY(dcoef, 1, dd.ideriv, dd.islopelim, f.dcoefx, f.dcoefy);
    }
    const FaceAxis xaxis{g.kxface, g.nxface, uhat, f.duhaty, f.dcoefy, dpy, g.rpy, g.fnx};
    const FaceAxis yaxis{g.kyface, g.nyface, vhat, f.dvhatx, f.dcoefx, dpx, g.rpx, g.fny};
    // A mesh lists no east/west and north/south faces: all its cells are polygon cells.
    const bool structured = g.ncellspoly == 0;
#pragma omp parallel
    {
      if (structured) {
#pragma omp for schedule(static)
        for (int m = 1; m <= g.ncellsreg; ++m) {
          regular_fluxes(g.idreg(m), xaxis);
          regular_fluxes(g.idreg(m), yaxis);
        }
#pragma omp for schedule(static)
        for (int m = 1; m <= g.ncellsjnt; ++m) {
          joint_fluxes(g.idjnt(m), xaxis);
          joint_fluxes(g.idjnt(m), yaxis);
        }
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= g.ncellspoly; ++i) polygon_fluxes(i);
    }
  } else {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      for (int j = 1; j <= g.nfaceown(i); ++j) {
        const int k = g.kfaceown(i, j);
        const int nb = cell2cell(i, k);
        float F = 0.0f;
        if (wet_face(i, nb)) {
          const float fw = fintp(i, k);
          const float U = face_value(uhat, i, nb, fw, ncells);
          const float V = face_value(vhat, i, nb, fw, ncells);
          const float D = face_value(dcoef, i, nb, fw, ncells);
          F = ds(i, k) * hk(i, k) *
              (U * g.fnx(i, k) + V * g.fny(i, k) - hk(i, k) * D * (p(nb) - p(i)) / dn(i, k));
        }
        set_flux(i, k, nb, F);
      }
    }
  }

  // Flux boundaries impose their own inflow.
  FLUXBND_FACEFLUX();

  // Continuity sources.
  const float c = r.ntlev == 1 ? 1.0f : hydro_def.ctl;
  const auto& spp0 = f.spp0;
  const auto& supp0 = f.supp0;
  // The skewness term of each face of the joint and polygon cells.
  auto& ppskew = f.ppskew;
#pragma omp parallel
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      sp(i) = spp0(i);
      float out = 0.0f;
      for (int k = 1; k <= ncface(i); ++k) out += flux(i, k);
      su(i) = c * sp(i) * p(i) + supp0(i) - out;
    }
    if (f.skewcor) {
      // Deferred skewness terms of joint and polygon cells from the previous correction's
      // gradient; a face owned by a regular cell contributes none.
#pragma omp for schedule(static)
      for (int m = 1; m <= g.ncellsjnt; ++m) {
        const int i = g.idjnt(m);
        for (int k = 1; k <= ncface(i); ++k) ppskew(i, k) = 0.0f;
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= g.ncellspoly; ++i)
        for (int k = 1; k <= ncface(i); ++k) ppskew(i, k) = 0.0f;
#pragma omp for schedule(static)
      for (int m = 1; m <= g.ncellsjnt; ++m) {
        const int i = g.idjnt(m);
        if (iwet(i) == 0) continue;
        joint_skew_terms(i, g.kxface, g.nxface, g.rpy, f.dppy);
        joint_skew_terms(i, g.kyface, g.nyface, g.rpx, f.dppx);
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= g.ncellspoly; ++i) {
        if (iwet(i) == 0) continue;
        for (int j = 1; j <= g.nfaceown(i); ++j) {
          const int k = g.kfaceown(i, j);
          const int nb = cell2cell(i, k);
          if (iwet(nb) == 0) continue;
          const int l = llec2llec(i, k);
          const float t = acoef(i, k) * (f.dppx(nb) * g.rpx(nb, l) + f.dppy(nb) * g.rpy(nb, l) -
                                         f.dppx(i) * g.rpx(i, k) - f.dppy(i) * g.rpy(i, k));
          ppskew(i, k) = t;
          ppskew(nb, l) = -t;
        }
      }
#pragma omp for schedule(static)
      for (int m = 1; m <= g.ncellsjnt; ++m) {
        const int i = g.idjnt(m);
        float s = 0.0f;
        for (int k = 1; k <= ncface(i); ++k) s += ppskew(i, k);
        su(i) += 0.2f * s;
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= g.ncellspoly; ++i) {
        float s = 0.0f;
        for (int k = 1; k <= ncface(i); ++k) s += ppskew(i, k);
        su(i) += 0.2f * s;
      }
    }
  }
}

}  // namespace zor
