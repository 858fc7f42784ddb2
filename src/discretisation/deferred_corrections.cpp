// Deferred corrections of the transport equations, after Khosla and Rubin (1974).
// HLPA: Zhu (1991).
#include "discretisation/deferred_corrections.h"

#include <algorithm>
#include <cmath>

#include "discretisation/der_lib.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"

namespace zor {

namespace {

enum class Conv { none, hlpa, gamma };
enum class Cls { regular, joint, polygon };

// One transported component: its field (not needed for the skewness-only forms), its
// gradients, its source and its per-face correction scratch.
struct Comp {
  const Array1<float>* phi;
  const Array1<float>* gx;
  const Array1<float>* gy;
  Array1<float>* s;
  Array2<float>* ds;
};

// Correction c of the outflow of cell i through its face k (neighbour n, back face kk),
// F = flux(i,k), a = acoef(i,k), w = fintp(i,k). In the low-order outflow (a + F) multiplies
// phi_i and -a multiplies phi_n.
//
// Skewness S and corrected values phi' (gradients along the face, rp), on the side of the
// larger cell along the face (skew_side):
//   joint, east/west face:  i larger:  S = (a + F) dphi/dy_i rpy(i,k),
//                                      phi'_i = phi_i + dphi/dy_i rpy(i,k)
//                           n larger:  S = -a dphi/dy_n rpy(n,kk),
//                                      phi'_n = phi_n + dphi/dy_n rpy(n,kk)
//   joint, north/south face: the same with dx, rpx and dphi/dx
//   polygon:  g1 = grad phi_i . rp(i,k),  g2 = grad phi_n . rp(n,kk),
//             S = (a + F) g1 - a g2,  phi'_i = phi_i + g1,  phi'_n = phi_n + g2
// Convection, with C the upwind and D the downwind cell (by the sign of F), (c, kc) the
// upwind face and dn the centre-to-centre vector along the normal:
//   x = 1 - (phi'_D - phi'_C) / (2 grad phi_C . dn(c,kc))    normalised upwind value, the
//       divisor kept at least 1e-6 in magnitude with its sign
//   for 0 < x < 1:  HLPA   Delta = F (phi'_D - phi'_C) x
//                   NVD    Delta = F psi(x) (phi_L - phi'_C),  phi_L = (1 - w) phi'_i + w phi'_n
// c = S + Delta.
//
// Bounded (a transported concentration, kBounded): the convected face value phi_f stays within
// what the cells hold, as it does on a uniform grid, where U, C and D are cells. The skewness
// corrected values are extrapolations and the far-upwind value above is made up, so on a mesh
// a face could carry a value beyond every cell's, and a cell gain salt beyond its waters:
//   phi_U = phi_D - 2 grad phi_C . (x_D - x_C)   from C's gradient along the centres' line,
//           kept between the least and greatest value of C and its wet neighbours (the
//           limiter's bounds: a C that holds an extremum of them gets x outside (0, 1));
//   x = (phi_C - phi_U) / (phi_D - phi_U)        from the values the cells hold;
//   0 < x < 1:  phi_f = phi'_C + (phi'_D - phi'_C) x  (HLPA),  phi'_C + psi(x) (phi_L - phi'_C)
//               (NVD), kept between phi_C and phi_D;
//   else:       phi_f = phi_C (upwind: an extremum is convected as it stands);
//   c = a ((phi'_i - phi_i) - (phi'_n - phi_n)) + F (phi_f - phi_C),
// the skewness of the diffusive part kept (S less its convected part), that of the convected
// part replaced by phi_f.
// A linear field with its exact gradient gives x = 1/2, as in the unbounded form.
template <Conv kConv, bool kBounded>
inline float face_correction(Cls cls, bool ew, PsiFunction psi, const Comp& c,
                             const Array1<int>& iwet, int i, int k, int n, int kk, float F, float a,
                             float w) {
  const auto& g = grid_def;
  const auto& gx = *c.gx;
  const auto& gy = *c.gy;
  // S, and the increments ei, en of phi'_i, phi'_n over phi_i, phi_n
  float S = 0.0f, pi = 0.0f, pn = 0.0f, ei = 0.0f, en = 0.0f;
  if constexpr (kConv != Conv::none) {
    pi = (*c.phi)(i);
    pn = (*c.phi)(n);
  }
  if (cls == Cls::joint) {
    const auto& rp = ew ? g.rpy : g.rpx;
    const auto& gr = ew ? gy : gx;
    const SkewSide side = skew_side(i, k, n, kk, rp, ew ? g.dy : g.dx);
    if (side == SkewSide::own) {
      const float r1 = rp(i, k);
      S = (a + F) * gr(i) * r1;
      ei = gr(i) * r1;
      pi += ei;
    } else if (side == SkewSide::neighbour) {
      const float r2 = rp(n, kk);
      S = -a * gr(n) * r2;
      en = gr(n) * r2;
      pn += en;
    }
  } else if (cls == Cls::polygon) {
    const float g1 = gx(i) * g.rpx(i, k) + gy(i) * g.rpy(i, k);
    const float g2 = gx(n) * g.rpx(n, kk) + gy(n) * g.rpy(n, kk);
    S = (a + F) * g1 - a * g2;
    ei = g1;
    en = g2;
    pi += g1;
    pn += g2;
  }
  if constexpr (kConv == Conv::none) {
    return S;
  } else if constexpr (kBounded) {
    const auto& phi = *c.phi;
    const bool fwd = F > 0.0f;
    const int cc = fwd ? i : n, cd = fwd ? n : i;
    const float vc = phi(cc), vd = phi(cd);
    const float pc = fwd ? pi : pn, pd = fwd ? pn : pi;
    // the limiter's bounds: C and its wet neighbours
    float lo = vc, hi = vc;
    for (int m = 1; m <= g.ncface(cc); ++m) {
      const int nb = g.cell2cell(cc, m);
      if (iwet(nb) == 0) continue;
      lo = std::min(lo, phi(nb));
      hi = std::max(hi, phi(nb));
    }
    const float ddx = static_cast<float>(centre_x(cd) - centre_x(cc));
    const float ddy = static_cast<float>(centre_y(cd) - centre_y(cc));
    const float phi_u = std::clamp(vd - 2.0f * (gx(cc) * ddx + gy(cc) * ddy), lo, hi);
    const float x = (vc - phi_u) / (vd - phi_u);
    float face = vc;
    if (x > 0.0f && x < 1.0f) {
      if constexpr (kConv == Conv::hlpa)
        face = pc + (pd - pc) * x;
      else
        face = pc + psi(x) * ((1.0f - w) * pi + w * pn - pc);
      face = std::clamp(face, std::min(vc, vd), std::max(vc, vd));
    }
    return a * (ei - en) + F * (face - vc);
  } else {
    const bool fwd = F > 0.0f;
    const int cc = fwd ? i : n, kc = fwd ? k : kk;
    const float phi_c = fwd ? pi : pn, phi_d = fwd ? pn : pi;
    float rise;
    if (cls == Cls::polygon)
      rise = gx(cc) * g.dnx(cc, kc) + gy(cc) * g.dny(cc, kc);
    else if (ew)
      rise = gx(cc) * g.dnx(cc, kc);
    else
      rise = gy(cc) * g.dny(cc, kc);
    // The guard keeps the sign of the rise, so that a profile falling towards the downwind
    // cell is treated as the mirror image of a rising one.
    const float guarded = rise < 0.0f ? std::min(rise, -kTiny) : std::max(rise, kTiny);
    const float x = 1.0f - 0.5f * (phi_d - phi_c) / guarded;
    float delta = 0.0f;
    if (x > 0.0f && x < 1.0f) {
      if constexpr (kConv == Conv::hlpa) {
        delta = F * (phi_d - phi_c) * x;
      } else {
        const float phi_l = (1.0f - w) * pi + w * pn;
        delta = F * psi(x) * (phi_l - phi_c);
      }
    }
    return S + delta;
  }
}

// Two-cell form on a uniform Cartesian grid, with U the cell upwind of C:
//   F >= 0: C = i, D = n, U = the cell behind i;  F < 0: C = n, D = i, U = the cell beyond n;
//   x = (phi_C - phi_U) / (phi_D - phi_U); outside 0 < x < 1 (a non-finite x included) no
//   correction; HLPA Delta = F (phi_D - phi_C) x; NVD Delta = F psi(x) (phi_L - phi_C).
template <Conv kConv>
inline float two_cell_correction(PsiFunction psi, const Array1<float>& phi, int i, int k, int n,
                                 float F, float w) {
  const auto& g = grid_def;
  if (k > 4) return 0.0f;  // only the four faces of a Cartesian cell have an opposite
  const bool fwd = F >= 0.0f;
  const int cc = fwd ? i : n, cd = fwd ? n : i;
  const int cu = fwd ? g.cell2cell(i, g.idiropp(k)) : g.cell2cell(n, k);
  const float phi_c = phi(cc), phi_d = phi(cd), phi_u = phi(cu);
  const float x = (phi_c - phi_u) / (phi_d - phi_u);
  if (!(x > 0.0f && x < 1.0f)) return 0.0f;
  if constexpr (kConv == Conv::hlpa) {
    return F * (phi_d - phi_c) * x;
  } else {
    const float phi_l = (1.0f - w) * phi(i) + w * phi(n);
    return F * psi(x) * (phi_l - phi_c);
  }
}

enum class Form { skew_only, gradient, two_cell };

// Rows the corrections clear and sum: all active cells, or the joint and polygon cells.
template <class Body>
void for_rows(bool all_cells, const Body& body) {
  const auto& g = grid_def;
  if (all_cells) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= g.ncells; ++i) body(i);
  } else {
#pragma omp parallel for schedule(static)
    for (int m = 1; m <= g.ncellsjnt; ++m) body(g.idjnt(m));
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= g.ncellspoly; ++i) body(i);
  }
}

// Clear the per-face corrections, evaluate every owned face once (both sides), sum into the
// sources: su(i) -= sum_k dsu(i,k).
template <Conv kConv, int N, bool kBounded = false>
void defcor(const FlowFaces& ff, Form form, PsiFunction psi, Comp (&comps)[N]) {
  const auto& g = grid_def;
  const auto& iwet = ff.iwet;
  const auto& flux = ff.flux;
  // The implicit coefficients of the system being assembled (momentum, salinity or sediment),
  // read after its assembly and before its solve.
  const auto& acoef = ff.acoef;
  const auto& fintp = intp_lib.fintp;
  DER_SCRATCH_INIT();
  const bool all_cells = form != Form::skew_only;

  for_rows(all_cells, [&](int i) {
    for (auto& c : comps)
      for (int k = 1; k <= g.ncface(i); ++k) (*c.ds)(i, k) = 0.0f;
  });

  const auto face = [&](Cls cls, bool ew, int i, int k) {
    const int n = g.cell2cell(i, k);
    if (n > g.ncells || iwet(n) == 0) return;  // boundary faces and dry neighbours: none
    const int kk = g.llec2llec(i, k);
    const float F = flux(i, k), a = acoef(i, k), w = fintp(i, k);
    for (auto& c : comps) {
      const float corr =
          form == Form::two_cell
              ? two_cell_correction<kConv>(psi, *c.phi, i, k, n, F, w)
              : face_correction<kConv, kBounded>(cls, ew, psi, c, iwet, i, k, n, kk, F, a, w);
      (*c.ds)(i, k) = corr;
      (*c.ds)(n, kk) = -corr;
    }
  };
  // Regular and joint cells: owned east/west faces, then owned north/south faces.
  const auto axis_faces = [&](Cls cls, int i) {
    if (iwet(i) == 0) return;
    for (int j = 1; j <= g.nxface(i); ++j) face(cls, true, i, g.kxface(i, j));
    for (int j = 1; j <= g.nyface(i); ++j) face(cls, false, i, g.kyface(i, j));
  };
  const auto owned_faces = [&](Cls cls, int i) {
    if (iwet(i) == 0) return;
    for (int j = 1; j <= g.nfaceown(i); ++j) face(cls, false, i, g.kfaceown(i, j));
  };

  if (form == Form::two_cell) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= g.ncells; ++i) owned_faces(Cls::regular, i);
  } else {
    if (form == Form::gradient) {
#pragma omp parallel for schedule(static)
      for (int m = 1; m <= g.ncellsreg; ++m) axis_faces(Cls::regular, g.idreg(m));
    }
#pragma omp parallel for schedule(static)
    for (int m = 1; m <= g.ncellsjnt; ++m) axis_faces(Cls::joint, g.idjnt(m));
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= g.ncellspoly; ++i) owned_faces(Cls::polygon, i);
  }

  for_rows(all_cells, [&](int i) {
    for (auto& c : comps) {
      float sum = 0.0f;
      for (int k = 1; k <= g.ncface(i); ++k) sum += (*c.ds)(i, k);
      (*c.s)(i) -= sum;
    }
  });
}

}  // namespace

void DEFCORPARAGRAD(const FlowFaces& ff, const Array1<float>& dphix, const Array1<float>& dphiy,
                    Array1<float>& su) {
  Comp c[1] = {{nullptr, &dphix, &dphiy, &su, &der_lib.dsu}};
  defcor<Conv::none>(ff, Form::skew_only, nullptr, c);
}

void DEFCORPARAGRADVEC(const FlowFaces& ff, const Array1<float>& dux, const Array1<float>& duy,
                       const Array1<float>& dvx, const Array1<float>& dvy, Array1<float>& su,
                       Array1<float>& sv) {
  Comp c[2] = {{nullptr, &dux, &duy, &su, &der_lib.dsu}, {nullptr, &dvx, &dvy, &sv, &der_lib.dsv}};
  defcor<Conv::none>(ff, Form::skew_only, nullptr, c);
}

// Gradients by the joint-cell recomputation (all cells on meshes), from zero.
void DEFCORPARA(const FlowFaces& ff, const Array1<float>& phi, Array1<float>& su) {
  DER_SCRATCH_INIT();
  auto& gx = der_lib.gradx_work;
  auto& gy = der_lib.grady_work;
  gx.fill(0.0f);
  gy.fill(0.0f);
  GRADXYRECON(ff.iwet, phi, 1, gx, gy);
  DEFCORPARAGRAD(ff, gx, gy, su);
}

void DEFCORHLPA(const FlowFaces& ff, const Array1<float>& phi, Array1<float>& su) {
  Comp c[1] = {{&phi, nullptr, nullptr, &su, &der_lib.dsu}};
  defcor<Conv::hlpa>(ff, Form::two_cell, nullptr, c);
}

void DEFCORGAMMA(const FlowFaces& ff, PsiFunction psi, const Array1<float>& phi,
                 Array1<float>& su) {
  Comp c[1] = {{&phi, nullptr, nullptr, &su, &der_lib.dsu}};
  defcor<Conv::gamma>(ff, Form::two_cell, psi, c);
}

void DEFCORHLPAGRAD(const FlowFaces& ff, const Array1<float>& phi, const Array1<float>& dphix,
                    const Array1<float>& dphiy, Array1<float>& su) {
  Comp c[1] = {{&phi, &dphix, &dphiy, &su, &der_lib.dsu}};
  defcor<Conv::hlpa>(ff, Form::gradient, nullptr, c);
}

void DEFCORGAMMAGRAD(const FlowFaces& ff, PsiFunction psi, const Array1<float>& phi,
                     const Array1<float>& dphix, const Array1<float>& dphiy, Array1<float>& su) {
  Comp c[1] = {{&phi, &dphix, &dphiy, &su, &der_lib.dsu}};
  defcor<Conv::gamma>(ff, Form::gradient, psi, c);
}

void bounded_hlpa_correction(const FlowFaces& ff, const Array1<float>& phi,
                             const Array1<float>& dphix, const Array1<float>& dphiy,
                             Array1<float>& su) {
  Comp c[1] = {{&phi, &dphix, &dphiy, &su, &der_lib.dsu}};
  defcor<Conv::hlpa, 1, true>(ff, Form::gradient, nullptr, c);
}

void bounded_nvd_correction(const FlowFaces& ff, PsiFunction psi, const Array1<float>& phi,
                            const Array1<float>& dphix, const Array1<float>& dphiy,
                            Array1<float>& su) {
  Comp c[1] = {{&phi, &dphix, &dphiy, &su, &der_lib.dsu}};
  defcor<Conv::gamma, 1, true>(ff, Form::gradient, psi, c);
}

void DEFCORHLPAGRADVEC(const FlowFaces& ff, const Array1<float>& u, const Array1<float>& v,
                       const Array1<float>& dux, const Array1<float>& duy, const Array1<float>& dvx,
                       const Array1<float>& dvy, Array1<float>& su, Array1<float>& sv) {
  Comp c[2] = {{&u, &dux, &duy, &su, &der_lib.dsu}, {&v, &dvx, &dvy, &sv, &der_lib.dsv}};
  defcor<Conv::hlpa>(ff, Form::gradient, nullptr, c);
}

void DEFCORGAMMAGRADVEC(const FlowFaces& ff, PsiFunction psi, const Array1<float>& u,
                        const Array1<float>& v, const Array1<float>& dux, const Array1<float>& duy,
                        const Array1<float>& dvx, const Array1<float>& dvy, Array1<float>& su,
                        Array1<float>& sv) {
  Comp c[2] = {{&u, &dux, &duy, &su, &der_lib.dsu}, {&v, &dvx, &dvy, &sv, &der_lib.dsv}};
  defcor<Conv::gamma>(ff, Form::gradient, psi, c);
}

namespace {

// Scales the corrections of der_lib.dsu (every row cleared before they were made, so rows
// without a correction hold 0), and the time correction where one is given, to the bounds, and
// takes what each row's sum lost from su.
void limit_to_bounds(const FlowFaces& ff, const Array1<float>& phi, const TransportBounds& b,
                     Array1<float>& su) {
  const auto& g = grid_def;
  const auto& iwet = ff.iwet;
  const auto& acoef = ff.acoef;
  auto& ds = der_lib.dsu;
  auto& up = der_lib.gradx_work;             // the share of its gains a cell allows
  auto& down = der_lib.grady_work;           // the share of its losses a cell allows
  auto& left_up = der_lib.room_up_work;      // the room a cell has left above its gains
  auto& left_down = der_lib.room_down_work;  // and below its losses
  const Array1<float>* tc = b.time_correction;
  const int nc = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    up(i) = 1.0f;
    down(i) = 1.0f;
    if (tc != nullptr) left_up(i) = left_down(i) = 0.0f;
    if (iwet(i) == 0) continue;
    double gains = 0.0, losses = 0.0, sum = 0.0, off = 0.0, ap = -static_cast<double>(b.sp(i));
    double lo = b.old1(i), hi = b.old1(i);
    if (b.old2 != nullptr) {
      lo = std::min(lo, static_cast<double>((*b.old2)(i)));
      hi = std::max(hi, static_cast<double>((*b.old2)(i)));
    }
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      const double a = acoef(i, k), v = phi(n);
      const double d = ds(i, k);
      sum += d;
      if (d < 0.0)
        gains -= d;
      else
        losses += d;
      ap += a;
      off += a * v;
      // what the wet neighbours held, and what an open boundary brings in
      const bool inflow = n > nc && ff.flux(i, k) < 0.0f;
      if (inflow || (n <= nc && iwet(n) != 0)) {
        const double held = inflow ? v : static_cast<double>(b.old1(n));
        lo = std::min(lo, held);
        hi = std::max(hi, held);
      }
    }
    // the time correction adds to su: a gain where positive
    const double t = tc != nullptr ? static_cast<double>((*tc)(i)) : 0.0;
    if (t > 0.0)
      gains += t;
    else
      losses -= t;
    if (gains == 0.0 && losses == 0.0 && tc == nullptr) continue;
    if (!(ap > 0.0)) {
      up(i) = down(i) = 0.0f;
      continue;
    }
    // the row's low-order source: su as it stands holds su_low + t - sum
    const double low = (off + static_cast<double>(su(i)) + sum - t) / ap;
    const double room_up = std::max(0.0, ap * (hi - low));
    const double room_down = std::max(0.0, ap * (low - lo));
    if (gains > room_up) up(i) = static_cast<float>(room_up / gains);
    if (losses > room_down) down(i) = static_cast<float>(room_down / losses);
    if (tc != nullptr) {
      // what the cell can still take once its own corrections are in, at most
      left_up(i) = static_cast<float>(std::max(0.0, room_up - up(i) * gains));
      left_down(i) = static_cast<float>(std::max(0.0, room_down - down(i) * losses));
    }
  }
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    if (tc != nullptr) (*b.time_cut)(i) = 0.0f;
    if (iwet(i) == 0) continue;
    double cut = 0.0;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      const float d = ds(i, k);
      if (d == 0.0f || n > nc) continue;
      // d > 0: i loses what n gains; d < 0: i gains what n loses
      const float f = d > 0.0f ? std::min(down(i), up(n)) : std::min(up(i), down(n));
      if (f < 1.0f) {
        cut += static_cast<double>(d) * (1.0 - f);
        ds(i, k) = f * d;
      }
    }
    if (tc != nullptr) {
      const float t = (*tc)(i);
      const float f = t > 0.0f ? up(i) : down(i);
      if (f < 1.0f) {
        const float taken = t - f * t;
        (*b.time_cut)(i) = taken;
        cut -= static_cast<double>(taken);
      }
    }
    if (cut != 0.0) su(i) = static_cast<float>(su(i) + cut);
  }
  if (tc == nullptr) return;
  // The time corrections taken, net, go to the cells with room left in their sense, in
  // proportion to it (in cell order, the same sums on any number of threads).
  double taken = 0.0, room = 0.0;
  for (int i = 1; i <= nc; ++i) taken += (*b.time_cut)(i);
  if (taken == 0.0) return;
  auto& left = taken > 0.0 ? left_up : left_down;
  for (int i = 1; i <= nc; ++i) room += left(i);
  if (!(room > 0.0)) return;
  const double share = std::min(1.0, std::fabs(taken) / room) * (taken > 0.0 ? 1.0 : -1.0);
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    if (left(i) == 0.0f) continue;
    const float given = static_cast<float>(share * left(i));
    su(i) += given;
    (*b.time_cut)(i) -= given;
  }
}

}  // namespace

void transport_deferred_correction(const FlowFaces& ff, bool skewcor, int advscheme,
                                   const Array1<float>& phi, const Array1<float>& dphix,
                                   const Array1<float>& dphiy, Array1<float>& su,
                                   const TransportBounds* bounds) {
  const auto& g = grid_def;
  const bool uniform = g.ncellsreg == g.ncells;
  // On a uniform grid the face corrections of two levels are bounded as they stand (below); the
  // three-level time correction is not, and is limited with them.
  const bool limited = bounds != nullptr && (!uniform || bounds->time_correction != nullptr);
  if (limited) {
    DER_SCRATCH_INIT();
    der_lib.dsu.fill(0.0f);
  }
  const PsiFunction psi = scheme_nvd_weight(advscheme);
  // A concentration keeps within what the cells hold: the gradient form bounded (see
  // face_correction); the two-cell form is bounded as it stands.
  if (psi != nullptr) {
    if (uniform)
      DEFCORGAMMA(ff, psi, phi, su);
    else
      bounded_nvd_correction(ff, psi, phi, dphix, dphiy, su);
  } else if (advscheme == 4) {
    if (uniform)
      DEFCORHLPA(ff, phi, su);
    else
      bounded_hlpa_correction(ff, phi, dphix, dphiy, su);
  } else if (!uniform && skewcor) {
    DEFCORPARAGRAD(ff, dphix, dphiy, su);
  }
  if (limited) limit_to_bounds(ff, phi, *bounds, su);
}

void last_transport_correction(Array1<float>& su) {
  const auto& g = grid_def;
  const auto& ds = der_lib.dsu;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncells; ++i) {
    float sum = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) sum += ds(i, k);
    su(i) -= sum;
  }
}

void momentum_deferred_correction(const FlowFaces& ff, bool skewcor, int advscheme,
                                  const Array1<float>& u, const Array1<float>& v,
                                  const Array1<float>& dux, const Array1<float>& duy,
                                  const Array1<float>& dvx, const Array1<float>& dvy,
                                  Array1<float>& su, Array1<float>& sv) {
  const PsiFunction psi = scheme_nvd_weight(advscheme);
  if (psi != nullptr)
    DEFCORGAMMAGRADVEC(ff, psi, u, v, dux, duy, dvx, dvy, su, sv);
  else if (advscheme == 4)
    DEFCORHLPAGRADVEC(ff, u, v, dux, duy, dvx, dvy, su, sv);
  else if (advscheme >= 1 && advscheme <= 3 && skewcor)
    DEFCORPARAGRADVEC(ff, dux, duy, dvx, dvy, su, sv);
}

}  // namespace zor
