// Face fluxes of the pressure-correction step by momentum interpolation, for every cell class,
// and a variant built from the cell velocities. The pressure-correction assembly computes its
// predicted fluxes with the first two; all of them can also be called on their own, on the
// pseudo-velocities uhat, vhat and the coefficient dcoef the arrays hold.
//
// Momentum interpolation (Rhie and Chow 1983) of face k of cell i with neighbour nb:
//
//   F = ds hk (uhat_f . n - hk dcoef_f (q_nb - q_i)/dn)
//
// with q the driving level (DrivingLevel: the water level p, plus the air-pressure head under
// an air-pressure field), carried along the face by its gradient where the centres are offset
// (under a wind, the gradient with the stress the cells' operator leaves out).
//
// the velocity without its pressure-gradient part interpolated to the face, and the pressure
// gradient across the face taken from the compact difference of the two cells. F = 0 on a face
// between a wet and a dry cell; the owner of a face writes F on its side and -F on the
// neighbour's.

#include <algorithm>
#include <cmath>
#include <limits>

#include "boundary/feature.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"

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
  bool tangent_y;                 // the tangent is y (east/west faces), else x
  const Array2<float>& rp;        // tangential offset of the cell at the face: rpy or rpx
  const Array1<float>& size;      // cell size along the face: dy or dx
  const Array2<float>& fn;        // fnx or fny
  float e;                        // half the smallest cell size along the normal (dx or dy)
};

// uhat, vhat and dcoef continue unchanged across the boundary (zero gradient): their ghost
// entries take the values of their cells before any face value or gradient reads them, so the
// skewness gradients of a cell at an open boundary are not formed against zero.
void pseudo_velocity_ghosts() {
  auto& f = flow_def;
  fill_ghosts_from_cells(f.uhat, f.vhat, f.dcoef);
}

// Predicted flux through the owned faces of one direction of a regular cell (centres
// aligned across the face):
//   F = ds hk (uhat_f n - hk dcoef_f (p_nb - p_i)/dn)
// Here and below `rules`: whether face_dcoef's rule can act on any face (face_dcoef_rule_acts);
// where it cannot, dcoef_f is the interpolated coefficient, which face_dcoef would return.
void regular_fluxes(int i, const FaceAxis& ax, bool rules) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& fintp = intp_lib.fintp;
  const DrivingLevel q = driving_level();
  for (int j = 1; j <= ax.nface(i); ++j) {
    const int k = ax.nface_list(i, j);
    const int nb = g.cell2cell(i, k);
    float F = 0.0f;
    if (wet_face(i, nb)) {
      const float fw = fintp(i, k);
      const float hk = f.hk(i, k);
      const float U = face_value(ax.uhat, i, nb, fw);
      const float D_f = face_value(f.dcoef, i, nb, fw);
      const float D = rules ? face_dcoef(D_f, i, k, nb, fw) : D_f;
      const float ws = joint_wind_stress_share(i, k, nb, fw, ax.e);
      F = g.ds(i, k) * hk * (U * ax.fn(i, k) + ws - hk * D * (q.at(nb) - q.at(i)) / g.dn(i, k));
    }
    set_flux(i, k, nb, F);
  }
}

// Predicted flux through the owned faces of one direction of a joint cell. Where the two
// centres are offset along the face, the values of the larger cell are carried along the
// tangent to the face's normal line (skew_side), by its offset r = rp(i,k) or s = rp(nb,l):
//   own side:        dp = (p_nb - p_i - dp/dt_i r)/dn,   phi_i -> phi_i + dphi/dt_i r
//   neighbour side:  dp = (p_nb + dp/dt_nb s - p_i)/dn,  phi_nb -> phi_nb + dphi/dt_nb s
// Ghost faces take the regular form.
void joint_fluxes(int i, const FaceAxis& ax, bool rules) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& fintp = intp_lib.fintp;
  const DrivingLevel q = driving_level();
  const auto p = [&q](int c) { return q.at(c); };
  const auto dp_t = [&ax, &q](int c) { return ax.tangent_y ? q.dy(c) : q.dx(c); };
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
      float dp, D, U, ws = 0.0f;
      if (nb > ncells) {
        dp = (p(nb) - p(i)) / dn;
        D = dcoef(i);
        U = uhat(i);
      } else {
        const int l = g.llec2llec(i, k);
        const float r = ax.rp(i, k);
        const float s = ax.rp(nb, l);
        const SkewSide side = skew_side(i, k, nb, l, ax.rp, ax.size);
        if (side == SkewSide::own) {
          dp = (p(nb) - p(i) - dp_t(i) * r) / dn;
          D = fw * dcoef(nb) + (1.0f - fw) * (dcoef(i) + ax.dcoef_t(i) * r);
          U = fw * uhat(nb) + (1.0f - fw) * (uhat(i) + ax.duhat_t(i) * r);
        } else if (side == SkewSide::neighbour) {
          dp = (p(nb) + dp_t(nb) * s - p(i)) / dn;
          D = fw * (dcoef(nb) + ax.dcoef_t(nb) * s) + (1.0f - fw) * dcoef(i);
          U = fw * (uhat(nb) + ax.duhat_t(nb) * s) + (1.0f - fw) * uhat(i);
        } else {
          dp = (p(nb) - p(i)) / dn;
          D = fw * dcoef(nb) + (1.0f - fw) * dcoef(i);
          U = fw * uhat(nb) + (1.0f - fw) * uhat(i);
        }
        if (rules) D = face_dcoef(D, i, k, nb, fw);
        ws = joint_wind_stress_share(i, k, nb, fw, ax.e);
      }
      F = g.ds(i, k) * hk * (U * ax.fn(i, k) + ws - hk * D * dp);
    }
    set_flux(i, k, nb, F);
  }
}

// Predicted flux through the owned faces of a polygon cell: every value is carried to the
// face's normal line on both sides, phi* = phi + dphi/dx rpx + dphi/dy rpy, then
//   F = ds hk (U fnx + V fny - hk D (p*_nb - p*_i)/dn).
void polygon_fluxes(int i, bool rules) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& fintp = intp_lib.fintp;
  const DrivingLevel q = driving_level();
  const OldFaceTerms old = old_face_terms();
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
             f.dcoef(i) * hk * (q.at(nb) - q.at(i)) / g.dn(i, k));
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
        const float D_f = fw * at_nb(f.dcoef, f.dcoefx, f.dcoefy) +
                          (1.0f - fw) * at_i(f.dcoef, f.dcoefx, f.dcoefy);
        const float D = rules ? face_dcoef(D_f, i, k, nb, fw) : D_f;
        const float q_i = q.at(i) + q.dx(i) * rxi + q.dy(i) * ryi;
        const float q_nb = q.at(nb) + q.dx(nb) * rxn + q.dy(nb) * ryn;
        const float dp = (q_nb - q_i) / g.dn(i, k);
        const float hds = g.ds(i, k) * hk;
        const float o = old.on ? old_face_velocity_share(i, k, nb, fw, hds, old) : 0.0f;
        F = hds * (U * g.fnx(i, k) + V * g.fny(i, k) + o - hk * D * dp);
      }
    }
    set_flux(i, k, nb, F);
  }
}

}  // namespace

// With the skewness correction: the gradients of uhat, vhat and dcoef, then regular cells
// (only uhat on east/west faces, only vhat on north/south faces), joint cells and polygon
// cells, the last two with their values carried along the face to its normal line.
void FLOW_IMP_FLUX_SKEW(bool dcoef_rule) {
  pseudo_velocity_ghosts();
  const auto& g = grid_def;
  const auto& dd = der_def;
  auto& f = flow_def;
  const auto& uhat = f.uhat;
  const auto& vhat = f.vhat;
  // Only joint and polygon cells carry values along their faces; a grid of regular cells
  // alone needs no gradients.
  if (g.ncellsjnt > 0 || g.is_mesh()) {
    GRADXYVEC(f.iwet, uhat, vhat, 1, dd.ideriv, dd.islopelim, f.duhatx, f.duhaty, f.dvhatx,
              f.dvhaty);
    // dcoef, about dt/h, grows without bound as a cell's water thins. Beside a cell that the
    // wetting front has just opened, an unlimited gradient would carry a deep cell's
    // coefficient along a skewed face to below zero, and a face with a negative coefficient
    // drives water up the level gradient. Without a limiter chosen for the gradients, the
    // max-min limiter keeps the carried coefficient within the values of the cell and its
    // neighbours.
    GRADXY(f.iwet, f.dcoef, 1, dd.ideriv, dd.islopelim == 0 ? kMaxMinLimiter : dd.islopelim,
           f.dcoefx, f.dcoefy);
  }
  // Half the smallest cell size along each axis, for the wind's share at the joints.
  const auto [ex, ey] = g.ncellsjnt > 0 ? half_smallest_cell() : std::pair<float, float>{0, 0};
  const FaceAxis xaxis{g.kxface, g.nxface, uhat, f.duhaty, f.dcoefy, true, g.rpy, g.dy, g.fnx, ex};
  const FaceAxis yaxis{g.kyface, g.nyface, vhat, f.dvhatx, f.dcoefx, false, g.rpx, g.dx, g.fny, ey};
  // A mesh lists no east/west and north/south faces: all its cells are polygon cells.
  const bool structured = !g.is_mesh();
#pragma omp parallel
  {
    if (structured) {
#pragma omp for schedule(static)
      for (int m = 1; m <= g.ncellsreg; ++m) {
        regular_fluxes(g.idreg(m), xaxis, dcoef_rule);
        regular_fluxes(g.idreg(m), yaxis, dcoef_rule);
      }
#pragma omp for schedule(static)
      for (int m = 1; m <= g.ncellsjnt; ++m) {
        joint_fluxes(g.idjnt(m), xaxis, dcoef_rule);
        joint_fluxes(g.idjnt(m), yaxis, dcoef_rule);
      }
    }
#pragma omp for schedule(static)
    for (int i = 1; i <= g.ncellspoly; ++i) polygon_fluxes(i, dcoef_rule);
  }
}

namespace {

// Every owned face of every cell in turn, in parallel over the cells: the flux that
// face_flux(i, k, nb) gives on a face between wet cells, zero on any other, written on both
// sides by the owner.
template <class FaceFlux>
void owned_face_fluxes(FaceFlux face_flux) {
  const auto& g = grid_def;
  const int ncells = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    for (int j = 1; j <= g.nfaceown(i); ++j) {
      const int k = g.kfaceown(i, j);
      const int nb = g.cell2cell(i, k);
      set_flux(i, k, nb, wet_face(i, nb) ? face_flux(i, k, nb) : 0.0f);
    }
  }
}

}  // namespace

// Without the skewness correction, every owned face of every cell alike:
//   F = ds hk (uhat_f fnx + vhat_f fny - hk dcoef_f (p_nb - p_i)/dn)
// with the face values interpolated by the face weight (the ghosts hold their cells' values).
void FLOW_IMP_FLUX_NOSKEW(bool dcoef_rule) {
  pseudo_velocity_ghosts();
  const ImpFluxTerms t = imp_flux_terms();
  owned_face_fluxes([&t, dcoef_rule](int i, int k, int nb) {
    const float fw = intp_lib.fintp(i, k);
    const float D_f = face_value(flow_def.dcoef, i, nb, fw);
    return imp_face_flux(i, k, nb, fw, dcoef_rule ? face_dcoef(D_f, i, k, nb, fw) : D_f, t);
  });
}

// From the cell velocities and the cell pressure gradients instead of the pseudo-velocities:
// the interpolated pressure gradient G_f of the cells is replaced by the compact difference
// across the face,
//   F = ds hk (U_f + hk d_f (G_f - (q_nb - q_i)/dn)),  U = u fnx + v fny,  G = grad q . n
// with the normal of the face seen from cell i for both cells, d = dcoef and q the driving
// level.
void FLOW_IMP_FLUX_NOSKEW_RC() {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& fintp = intp_lib.fintp;
  const auto& u = f.u;
  const auto& v = f.v;
  const DrivingLevel q = driving_level();
  const auto& dcoef = f.dcoef;
  const int ncells = g.ncells;
  owned_face_fluxes([&](int i, int k, int nb) {
    const float nx = g.fnx(i, k), ny = g.fny(i, k);
    const float w = nb <= ncells ? fintp(i, k) : 0.0f;
    const float U_i = u(i) * nx + v(i) * ny, U_nb = u(nb) * nx + v(nb) * ny;
    const float G_i = q.dx(i) * nx + q.dy(i) * ny, G_nb = q.dx(nb) * nx + q.dy(nb) * ny;
    const float U_f = w * U_nb + (1.0f - w) * U_i;
    const float G_f = w * G_nb + (1.0f - w) * G_i;
    const float d_f = face_dcoef(w * dcoef(nb) + (1.0f - w) * dcoef(i), i, k, nb, w);
    const float H = f.hk(i, k);
    return g.ds(i, k) * H * (U_f + H * d_f * (G_f - (q.at(nb) - q.at(i)) / g.dn(i, k)));
  });
}

// The face fluxes of the pressure-correction step from the pseudo-velocities as they stand,
// with or without the skewness correction, then the flux boundaries' own inflow.
void FLOW_IMP_FLUX() {
  if (flow_def.skewcor)
    FLOW_IMP_FLUX_SKEW();
  else
    FLOW_IMP_FLUX_NOSKEW();
  FLUXBND_FACEFLUX();
}

}  // namespace zor
