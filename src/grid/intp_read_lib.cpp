// Transfers through precomputed weights: structured source grids onto cells or points, flow
// cells onto mesh nodes, and the cosine taper.
#include "grid/intp_read_lib.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"

namespace zor {

namespace {

// Whether a source value takes part: not the null value and strictly inside (vmin, vmax).
inline bool valid(float f, float nullval, float vmin, float vmax) {
  return std::fabs(f - nullval) > 0.001f && f > vmin && f < vmax;
}

// Weighted mean over the valid corners of the source cell of each target:
//   out(p) = sum_c w(p,c) F_c / sum_c w(p,c)     over corners c with a valid F_c,
// the fallback when the target lies in no source cell or no corner is valid (sum <= 1e-6).
// The mean is taken as the first valid corner's value plus the weighted mean of the others'
// differences from it, F_r + sum_c w_c (F_c - F_r) / sum_c w_c: the same sum, but a field
// that is uniform over the cell comes out exactly uniform, where the plain sum leaves the
// rounding of the weights' sum on the value (a unit in the last place of an air pressure of
// 1e5 Pa, 0.008 Pa, varying from cell to cell: a force where the field exerts none).
// With a second field a corner counts only when both components are valid. Returns the number
// of targets inside a source cell that took the fallback for want of a valid corner.
int curv_to_targets(int nx, int ny, int npts, const Array2<int>& idx, const Array2<float>& w,
                    float nullval, float vmin, float vmax, float fallback, const Array2<float>& f1,
                    Array1<float>& out1, const Array2<float>* f2, Array1<float>* out2) {
  const int da[4] = {0, 1, 0, 1}, db[4] = {0, 0, 1, 1};
  int invalid = 0;
#pragma omp parallel for schedule(static) reduction(+ : invalid)
  for (int p = 1; p <= npts; ++p) {
    const int i = idx(p, 1), j = idx(p, 2);
    float wsum = 0.0f, s1 = 0.0f, s2 = 0.0f;
    float r1 = 0.0f, r2 = 0.0f;  // the first valid corner's values
    bool first = true;
    const bool inside = i >= 1 && j >= 1 && i < nx && j < ny;
    if (inside) {
      for (int c = 0; c < 4; ++c) {
        const float F1 = f1(i + da[c], j + db[c]);
        if (!valid(F1, nullval, vmin, vmax)) continue;
        float F2 = 0.0f;
        if (f2) {
          F2 = (*f2)(i + da[c], j + db[c]);
          if (!valid(F2, nullval, vmin, vmax)) continue;
        }
        if (first) {
          r1 = F1;
          r2 = F2;
          first = false;
        }
        const float wc = w(p, c + 1);
        wsum += wc;
        s1 += wc * (F1 - r1);
        s2 += wc * (F2 - r2);
      }
    }
    if (wsum <= 1e-6f) {
      out1(p) = fallback;
      if (out2) (*out2)(p) = fallback;
      if (inside) ++invalid;
    } else {
      out1(p) = r1 + s1 / wsum;
      if (out2) (*out2)(p) = r2 + s2 / wsum;
    }
  }
  return invalid;
}

// Node j of the mesh from the cell values around it; see INTP_OUT_SCAL.
template <int NC>
void cells_to_nodes(const Array1<int>& iwet, const Array2<float>& wnode,
                    const Array1<float>* const phi[NC], float* out, int j, int iopt) {
  const auto& g = grid_def;
  float s[NC] = {};
  float wsum = 0.0f;
  bool has_active = false;
  for (int m = 1; m <= g.nncell(j); ++m) {
    const int c = g.node2cell(j, m);
    if (c < 1) continue;
    const bool active = c <= g.ncells;
    has_active = has_active || active;
    if (iopt != 1 && !(active && iwet(c) == 1)) continue;
    const float wm = wnode(j, m);
    for (int k = 0; k < NC; ++k) s[k] += wm * (*phi[k])(c);
    wsum += wm;
  }
  const bool missing = !has_active || (iopt != 1 && wsum <= 0.001f);
  for (int k = 0; k < NC; ++k) {
    if (missing)
      out[k] = kNullValue;
    else
      out[k] = iopt == 1 ? s[k] : s[k] / wsum;
  }
}

}  // namespace

int INTP_CURV2TEL(int nx, int ny, int ntot, int npts, const Array2<int>& idx,
                  const Array2<float>& w, float nullval, float vmin, float vmax, float fallback,
                  const Array2<float>& f1, Array1<float>& out1) {
  (void)ntot;
  return curv_to_targets(nx, ny, npts, idx, w, nullval, vmin, vmax, fallback, f1, out1, nullptr,
                         nullptr);
}

int INTP_CURV2TEL(int nx, int ny, int ntot, int npts, const Array2<int>& idx,
                  const Array2<float>& w, float nullval, float vmin, float vmax, float fallback,
                  const Array2<float>& f1, Array1<float>& out1, const Array2<float>& f2,
                  Array1<float>& out2) {
  (void)ntot;
  return curv_to_targets(nx, ny, npts, idx, w, nullval, vmin, vmax, fallback, f1, out1, &f2, &out2);
}

void INTP_CURV2PTS(int nx, int ny, int npts, const Array2<int>& idx, const Array2<float>& w,
                   float nullval, float vmin, float vmax, float fallback, const Array2<float>& f1,
                   Array1<float>& out1) {
  (void)curv_to_targets(nx, ny, npts, idx, w, nullval, vmin, vmax, fallback, f1, out1, nullptr,
                        nullptr);
}

void INTP_CURV2PTS(int nx, int ny, int npts, const Array2<int>& idx, const Array2<float>& w,
                   float nullval, float vmin, float vmax, float fallback, const Array2<float>& f1,
                   Array1<float>& out1, const Array2<float>& f2, Array1<float>& out2) {
  (void)curv_to_targets(nx, ny, npts, idx, w, nullval, vmin, vmax, fallback, f1, out1, &f2, &out2);
}

void INTP_OUT_SCAL(const Array1<int>& iwet, const Array2<float>& wnode, const Array1<float>& phi,
                   Array1<float>& node, int iopt) {
  const int nnodes = grid_def.nnodes;
  if (static_cast<int>(node.size()) != nnodes) node.resize(nnodes);
  const Array1<float>* fields[1] = {&phi};
  for (int j = 1; j <= nnodes; ++j) cells_to_nodes<1>(iwet, wnode, fields, &node(j), j, iopt);
}

void INTP_OUT_VEC(const Array1<int>& iwet, const Array2<float>& wnode, const Array1<float>& phix,
                  const Array1<float>& phiy, Array2<float>& node, int iopt) {
  const int nnodes = grid_def.nnodes;
  if (node.size(1) != nnodes || node.size(2) != 2) node.resize(nnodes, 2);
  const Array1<float>* fields[2] = {&phix, &phiy};
  for (int j = 1; j <= nnodes; ++j) cells_to_nodes<2>(iwet, wnode, fields, &node(j, 1), j, iopt);
}

void INTP_OUT_SCAL(const Array1<int>& iwet, const Array1<float>& phi, Array1<float>& node,
                   int iopt) {
  INTP_OUT_SCAL(iwet, intp_lib.wnode, phi, node, iopt);
}

void INTP_OUT_VEC(const Array1<int>& iwet, const Array1<float>& phix, const Array1<float>& phiy,
                  Array2<float>& node, int iopt) {
  INTP_OUT_VEC(iwet, intp_lib.wnode, phix, phiy, node, iopt);
}

float COS_TAPER(float d, float L) {
  if (d >= L) return 0.0f;
  if (L <= 0.0f) return 1.0f;
  return 0.5f + 0.5f * std::cos(std::numbers::pi_v<float> * std::min(d, L) / L);
}

}  // namespace zor
