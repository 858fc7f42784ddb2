#include "grid/intp_face_lib.h"

#include <algorithm>
#include <cmath>

#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"

namespace zor {

namespace {

// Calls body(k, n, kk) for every face k that cell i owns, with n the neighbour across it and
// kk the same face seen from n.
template <class Body>
inline void for_owned_faces(int i, Body&& body) {
  const auto& g = grid_def;
  for (int j = 1; j <= g.nfaceown(i); ++j) {
    const int k = g.kfaceown(i, j);
    body(k, g.cell2cell(i, k), g.llec2llec(i, k));
  }
}

// v bounded by the two cell values of a face.
inline float within(float v, float phi_i, float phi_n) {
  return std::clamp(v, std::min(phi_i, phi_n), std::max(phi_i, phi_n));
}

// Face value between two wet polygon cells i and n, with the neighbour's weight f and each
// side's gradient taken along its offset rp from the point of the centres' line (a = grad phi_i
// . rp(i,k), b = grad phi_n . rp(n,kk)) and to the face centre (ea = grad phi_i . r(i,k),
// eb = grad phi_n . r(n,kk)):
//   v = phi_i + f (phi_n - phi_i) + (1 - f) a + f b,
// which a linear field gives exactly at the face centre (f |r_n| = (1 - f) |r_i|, so the offsets
// along the normal cancel). Measured from phi_i, a level surface (no gradient, phi_n = phi_i)
// gives phi_i exactly. v is bounded only against a gross overshoot: by the values the stencil
// spans (the two cell values and the face values each side extrapolates to, e_i = phi_i + ea,
// e_n = phi_n + eb), widened by the size of the correction's terms (|phi_n - phi_i|,
// |ea|, |eb| and the sides' disagreement |e_i - e_n|), so that a gradient at odds with its
// neighbour's cannot carry the face value far past both. A linear field, and a smooth one,
// lies well inside. Bounded by the two cell values alone, the correction vanished where the
// centres' line runs along the level lines (the level's operator was 5 to 33 % off for a
// sloping plane in most triangles); a bound that a smooth level touches switches on and off
// with the rounding of the levels, and a mirror-symmetric basin drifted from its mirror.
inline float skew_corrected(float phi_i, float phi_n, float f, float a, float b, float ea,
                            float eb) {
  const float v = phi_i + (f * (phi_n - phi_i) + (1.0f - f) * a + f * b);
  const float e_i = phi_i + ea, e_n = phi_n + eb;
  const float slack =
      std::fabs(phi_n - phi_i) + std::fabs(ea) + std::fabs(eb) + std::fabs(e_i - e_n);
  return std::clamp(v, std::min({phi_i, phi_n, e_i, e_n}) - slack,
                    std::max({phi_i, phi_n, e_i, e_n}) + slack);
}

}  // namespace

// Face weights. A later rule overwrites an earlier one.
//   regular cells (faces 1-4 = N, E, S, W):  f(i,k) = h(i) / (h(c_k) + h(i)), h = dy on
//       north and south faces, dx on east and west faces: the neighbour's weight grows with
//       the distance of the face from the cell's own centre;
//   joint cells, every face:                 the same by the face direction;
//   polygon cells, owned faces:              f(i,k) = |rn(i,k)| / (|rn(n,kk)| + |rn(i,k)|),
//                                            f(n,kk) = 1 - f(i,k).
void INTP_FACE_WEIGHTS() {
  const auto& g = grid_def;
  auto& fintp = intp_lib.fintp;
  fintp.resize(g.ncellstot, g.nmaxfaces, 0.0f);

  for (int m = 1; m <= g.ncellsreg; ++m) {
    const int i = g.idreg(m);
    const auto nb = [&](int k) { return g.cell2cell(i, k); };
    fintp(i, 1) = g.dy(i) / (g.dy(nb(1)) + g.dy(i));
    fintp(i, 2) = g.dx(i) / (g.dx(nb(2)) + g.dx(i));
    fintp(i, 3) = g.dy(i) / (g.dy(nb(3)) + g.dy(i));
    fintp(i, 4) = g.dx(i) / (g.dx(nb(4)) + g.dx(i));
  }
  for (int m = 1; m <= g.ncellsjnt; ++m) {
    const int i = g.idjnt(m);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      const int d = g.idirface(i, k);
      fintp(i, k) = (d == kEast || d == kWest) ? g.dx(i) / (g.dx(n) + g.dx(i))
                                               : g.dy(i) / (g.dy(n) + g.dy(i));
    }
  }
  for (int i = 1; i <= g.ncellspoly; ++i) {
    for_owned_faces(i, [&](int k, int n, int kk) {
      const float a = std::hypot(g.rnx(i, k), g.rny(i, k));
      const float b = std::hypot(g.rnx(n, kk), g.rny(n, kk));
      // Both centres on the face line only in a degenerate cell; take the mean there.
      const float f = (a + b) > 0.0f ? a / (b + a) : 0.5f;
      fintp(i, k) = f;
      fintp(n, kk) = 1.0f - f;
    });
  }
}

// Node value = sum over the active cells c around the node of w_c phi(c), w_c = raw_c / sum.
namespace {
template <class RawWeight>
void node_weights(int nnodes, const Array1<int>& nncell, int nmaxcellnode,
                  const Array2<int>& node2cell, int ncells, Array2<float>& w, RawWeight raw) {
  for (int j = 1; j <= nnodes; ++j) {
    for (int m = 1; m <= nmaxcellnode; ++m) w(j, m) = 0.0f;
    float sum = 0.0f;
    for (int m = 1; m <= nncell(j); ++m) {
      const int c = node2cell(j, m);
      if (c >= 1 && c <= ncells) {
        w(j, m) = raw(j, c);
        sum += w(j, m);
      }
    }
    // A node without an active cell around it keeps zero weights.
    if (sum != 0.0f)
      for (int m = 1; m <= nmaxcellnode; ++m) w(j, m) /= sum;
  }
}
}  // namespace

void INTP_NODE_WEIGHTS(int nnodes, const Array1<int>& nncell, int nmaxcellnode,
                       const Array2<int>& node2cell, int ncells, int /*ncellstot*/,
                       const Array1<float>& areap, Array2<float>& w) {
  node_weights(nnodes, nncell, nmaxcellnode, node2cell, ncells, w,
               [&](int, int c) { return 1.0f / areap(c); });
}

void INTP_NODE_WEIGHTS_IDW(int nnodes, const Array1<int>& nncell, int nmaxcellnode,
                           const Array2<int>& node2cell, const Array1<float>& xnode,
                           const Array1<float>& ynode, int ncells, int /*ncellstot*/,
                           const Array1<float>& xc, const Array1<float>& yc, float power,
                           Array2<float>& w) {
  node_weights(nnodes, nncell, nmaxcellnode, node2cell, ncells, w, [&](int j, int c) {
    const float d = std::hypot(xnode(j) - xc(c), ynode(j) - yc(c));
    return std::pow(d, -power);
  });
  // A centre on the node (d = 0, infinite raw weight) takes the node's value alone.
  for (int j = 1; j <= nnodes; ++j) {
    int on_node = 0;
    for (int m = 1; m <= nncell(j) && on_node == 0; ++m) {
      const int c = node2cell(j, m);
      if (c >= 1 && c <= ncells && xnode(j) == xc(c) && ynode(j) == yc(c)) on_node = m;
    }
    if (on_node == 0) continue;
    for (int m = 1; m <= nmaxcellnode; ++m) w(j, m) = (m == on_node) ? 1.0f : 0.0f;
  }
}

// Pseudo-Laplacian weights: with (dx, dy) = node minus cell centre and, over the node's
// active cells, Rx = sum dx, Ry = sum dy, Ixx = sum dx^2, Iyy = sum dy^2, Ixy = sum dx dy,
// D = Ixx Iyy - Ixy^2, the weights 1 + lx dx + ly dy with
//     lx = (Ixy Ry - Iyy Rx) / D,   ly = (Ixy Rx - Ixx Ry) / D
// satisfy sum w dx = sum w dy = 0, so a linear field is exact at the node. With D = 0 (fewer
// than three cells, or cells in a line) the weights are equal.
void INTP_NODE_WEIGHTS_LIN(int nnodes, const Array1<int>& nncell, int nmaxcellnode,
                           const Array2<int>& node2cell, const Array1<float>& xnode,
                           const Array1<float>& ynode, int ncells, int /*ncellstot*/,
                           const Array1<float>& xc, const Array1<float>& yc, Array2<float>& w) {
  for (int j = 1; j <= nnodes; ++j) {
    double rx = 0, ry = 0, ixx = 0, iyy = 0, ixy = 0;
    for (int m = 1; m <= nncell(j); ++m) {
      const int c = node2cell(j, m);
      if (c < 1 || c > ncells) continue;
      const double ddx = xnode(j) - xc(c), ddy = ynode(j) - yc(c);
      rx += ddx;
      ry += ddy;
      ixx += ddx * ddx;
      iyy += ddy * ddy;
      ixy += ddx * ddy;
    }
    const double det = ixx * iyy - ixy * ixy;
    const double scale = std::max(ixx * iyy, 1e-300);
    double lx = 0, ly = 0;
    if (std::fabs(det) > 1e-9 * scale) {
      lx = (ixy * ry - iyy * rx) / det;
      ly = (ixy * rx - ixx * ry) / det;
    }
    for (int m = 1; m <= nmaxcellnode; ++m) w(j, m) = 0.0f;
    double sum = 0;
    for (int m = 1; m <= nncell(j); ++m) {
      const int c = node2cell(j, m);
      if (c < 1 || c > ncells) continue;
      const double raw = 1 + lx * (xnode(j) - xc(c)) + ly * (ynode(j) - yc(c));
      w(j, m) = static_cast<float>(raw);
      sum += raw;
    }
    if (sum != 0)
      for (int m = 1; m <= nmaxcellnode; ++m) w(j, m) = static_cast<float>(w(j, m) / sum);
  }
}

void INTP_SETUP() {
  const auto& g = grid_def;
  INTP_FACE_WEIGHTS();
  size_dset_read_scratch();
  if (g.is_mesh()) {
    intp_lib.wnode.resize(g.nnodes, g.nmaxcellnode, 0.0f);
    INTP_NODE_WEIGHTS(g.nnodes, g.nncell, g.nmaxcellnode, g.node2cell, g.ncells, g.ncellstot,
                      g.areap, intp_lib.wnode);
  }
}

namespace {

// Face value of one face under option iopt; returns false when the option computes nothing.
// L = (1 - f) phi_i + f phi_n; E(c,k) = phi_c + grad phi_c . r(c,k) the value extrapolated
// from cell c to its face k.
inline bool option_value(const Array1<int>& iwet, int iopt, int i, int k, int n, int kk, float f,
                         const Array1<float>& phi, const Array1<float>* dphix,
                         const Array1<float>* dphiy, float& v) {
  const auto& g = grid_def;
  const float phi_i = phi(i), phi_n = phi(n);
  const float L = (1.0f - f) * phi_i + f * phi_n;
  const bool wet_i = iwet(i) == 1, wet_n = iwet(n) == 1;
  switch (iopt) {
    case 0:
      v = L;
      return true;
    case 1:
      v = (wet_i && wet_n) ? L : wet_i ? phi_i : wet_n ? phi_n : 0.5f * (phi_i + phi_n);
      return true;
    case 2:
      v = (!wet_n && n > g.ncells) ? phi_i : L;
      return true;
    case 3:
      v = (wet_i && wet_n) ? L : 0.0f;
      return true;
    case -1: {
      const auto& gx = *dphix;
      const auto& gy = *dphiy;
      const float e_i = phi_i + gx(i) * g.rx(i, k) + gy(i) * g.ry(i, k);
      const float e_n = phi_n + gx(n) * g.rx(n, kk) + gy(n) * g.ry(n, kk);
      if (wet_i && wet_n) {
        v = within((1.0f - f) * e_i + f * e_n, phi_i, phi_n);
      } else if (wet_i) {
        v = e_i;
      } else if (wet_n) {
        v = e_n;
      } else {
        v = 0.5f * (phi_i + phi_n);
      }
      return true;
    }
    default:
      return false;
  }
}

// The value of option Opt (option_value) on every owned face, written on both sides. The option
// is a template argument so that the face loop holds its own rule alone.
template <int Opt>
void option_faces(const Array1<int>& iwet, const Array1<float>& phi, Array2<float>& phik,
                  const Array1<float>* dphix, const Array1<float>* dphiy) {
  const auto& g = grid_def;
  const auto& fintp = intp_lib.fintp;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncells; ++i) {
    for_owned_faces(i, [&](int k, int n, int kk) {
      float v;
      if (option_value(iwet, Opt, i, k, n, kk, fintp(i, k), phi, dphix, dphiy, v))
        phik(i, k) = phik(n, kk) = v;
    });
  }
}

void cell2face(const Array1<int>& iwet, bool skewcor, const Array1<float>& phi, int iopt,
               Array2<float>& phik, const Array1<float>* dphix, const Array1<float>* dphiy) {
  const auto& g = grid_def;
  const auto& fintp = intp_lib.fintp;
  // Extrapolation needs the gradients; without them option -1 computes nothing (nor does an
  // option option_value does not know).
  switch (iopt) {
    case 0:
      option_faces<0>(iwet, phi, phik, dphix, dphiy);
      break;
    case 1:
      option_faces<1>(iwet, phi, phik, dphix, dphiy);
      break;
    case 2:
      option_faces<2>(iwet, phi, phik, dphix, dphiy);
      break;
    case 3:
      option_faces<3>(iwet, phi, phik, dphix, dphiy);
      break;
    case -1:
      if (dphix != nullptr) option_faces<-1>(iwet, phi, phik, dphix, dphiy);
      break;
    default:
      break;
  }

  if (!skewcor || dphix == nullptr) return;
  const auto& gx = *dphix;
  const auto& gy = *dphiy;
  // Under option 1 a face between a wet and a dry computational cell keeps the wet side's value,
  // as the option gives it: the dry cell closes the face until it wets, on joint and polygon
  // cells alike (why each, below).
  const bool dry_closes = iopt == 1;
  const auto closed_by_dry = [&](int i, int n) {
    return dry_closes && (iwet(i) == 1) != (iwet(n) == 1) && n <= g.ncells;
  };

  // Joint cells: the linear value lies on the line between the two centres, at
  //   t_L = t_i + f (t_n - t_i)
  // along the face (t = x on north/south faces, y on east/west faces), while the face centre
  // lies straight across from the centre of the smaller cell, which spans the whole face. The
  // larger cell's share is carried there by its gradient along the face (skew_side; its offset
  // rp runs to that point), as the face fluxes carry its values:
  //   larger cell i:  v' = v + (1 - f) dphi/dt(i) rp(i,k),  rp(i,k) = t_n - t_i
  //   larger cell n:  v' = v + f dphi/dt(n) rp(n,kk),        rp(n,kk) = t_i - t_n
  // which a linear field gives exactly at the face centre. The smaller cell's offset rp runs to
  // the point across from the larger centre, away from the face centre: carried by it too, a
  // face between a 20 m and a 10 m cell stood a third of the small cell off its centre, and
  // over a sloping bed the faces' bed (and with it their depth) was off by that much slope,
  // which kept still water under a steady wind circulating across the joints.
  // The value is bounded by the two cell values. A face the dry cell closes is not shifted: by
  // the dry cell's gradient (the step from its own level to the wet ones around it) the face
  // would stand off a flat wet level and push a lake at rest beside a dry bank.
#pragma omp parallel for schedule(static)
  for (int m = 1; m <= g.ncellsjnt; ++m) {
    const int i = g.idjnt(m);
    for_owned_faces(i, [&](int k, int n, int kk) {
      if (closed_by_dry(i, n)) return;
      const float f = fintp(i, k);
      const bool along_x = face_axis(g.fnx(i, k), g.fny(i, k)) != NormalAxis::x;
      const auto& rp = along_x ? g.rpx : g.rpy;
      const auto& gt = along_x ? gx : gy;
      float v = phik(i, k);
      switch (skew_side(i, k, n, kk, rp, along_x ? g.dx : g.dy)) {
        case SkewSide::own:
          v += (1.0f - f) * gt(i) * rp(i, k);
          break;
        case SkewSide::neighbour:
          v += f * gt(n) * rp(n, kk);
          break;
        case SkewSide::none:
          break;
      }
      phik(i, k) = phik(n, kk) = within(v, phi(i), phi(n));
    });
  }

  // Polygon cells: both wet -> v + (1 - f) grad phi_i . rp(i,k) + f grad phi_n . rp(n,kk),
  // bounded (skew_corrected); one side wet -> extrapolation from that side by its full r; neither
  // -> v. On a mesh the geometry sets rp = r - |r| n: it vanishes when r is normal to the face and
  // otherwise also holds a small part along the normal, not only the offset along the face.
  // A face the dry cell closes is not extrapolated: by the wet cell's own gradient the face
  // value would feed that gradient back into itself (over a closed polygon
  // sum_k (grad phi . r_k) ds_k n_k / A = grad phi), so that a cell whose faces lead to dry
  // cells but one kept whatever gradient it had, and the current it drove.
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncellspoly; ++i) {
    for_owned_faces(i, [&](int k, int n, int kk) {
      if (closed_by_dry(i, n)) return;
      const float f = fintp(i, k);
      const bool wet_i = iwet(i) == 1, wet_n = iwet(n) == 1;
      float v = phik(i, k);
      if (wet_i && wet_n)
        v = skew_corrected(phi(i), phi(n), f, gx(i) * g.rpx(i, k) + gy(i) * g.rpy(i, k),
                           gx(n) * g.rpx(n, kk) + gy(n) * g.rpy(n, kk),
                           gx(i) * g.rx(i, k) + gy(i) * g.ry(i, k),
                           gx(n) * g.rx(n, kk) + gy(n) * g.ry(n, kk));
      else if (wet_i)
        v += gx(i) * g.rx(i, k) + gy(i) * g.ry(i, k);
      else if (wet_n)
        v += gx(n) * g.rx(n, kk) + gy(n) * g.ry(n, kk);
      phik(i, k) = phik(n, kk) = v;
    });
  }
}

}  // namespace

void INTP_CELL2FACE(const Array1<int>& iwet, const Array1<float>& phi, int iopt,
                    Array2<float>& phik) {
  cell2face(iwet, false, phi, iopt, phik, nullptr, nullptr);
}

void INTP_CELL2FACE(const Array1<int>& iwet, bool skewcor, const Array1<float>& phi, int iopt,
                    Array2<float>& phik, const Array1<float>& dphix, const Array1<float>& dphiy) {
  cell2face(iwet, skewcor, phi, iopt, phik, &dphix, &dphiy);
}

// Green-Gauss gradient from face values:
//   grad phi(i) = (1/A_i) sum_k phi_f(i,k) (dsx, dsy)(i,k),
//   phi_f = (1 - f) phi_i + f phi_n towards a wet neighbour, phi_i towards a dry one.
void INTERP2FACEGRAD(const Array1<int>& iwet, const Array1<float>& phi, Array1<float>& dphix,
                     Array1<float>& dphiy, Array2<float>& phik) {
  const auto& g = grid_def;
  const auto& fintp = intp_lib.fintp;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncells; ++i) {
    for_owned_faces(i, [&](int k, int n, int kk) {
      const float f = fintp(i, k);
      phik(i, k) = phik(n, kk) = iwet(n) == 1 ? (1.0f - f) * phi(i) + f * phi(n) : phi(i);
    });
  }
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncells; ++i) {
    float sx = 0.0f, sy = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) {
      sx += g.dsx(i, k) * phik(i, k);
      sy += g.dsy(i, k) * phik(i, k);
    }
    dphix(i) = sx / g.areap(i);
    dphiy(i) = sy / g.areap(i);
  }
}

}  // namespace zor
