// Cross-shore boundaries: open lateral boundaries running from deep water towards the shore in
// runs with waves. Neither the level nor the current across the boundary is given; both follow
// from the forcing along the string.
//
// A string whose open faces point east or west runs along y: its normal current is u, driven by
// the x forcing, and its level follows the y forcing. A string with north or south faces runs
// along x: normal current v, y forcing; level along x, x forcing. The open face of the middle
// entry max(1, n/2) decides.
#include <algorithm>

#include "boundary/feature.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "physics/fricform_lib.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// The string runs along y (its open faces point east or west).
bool along_y(const xshore_bnd_type& b) {
  const int m = std::max(1, b.ncells / 2);
  const int dir = grid_def.idirface(b.cells(m), b.faces(m));
  return dir == kEast || dir == kWest;
}

// Lateral exchange of entry k with its neighbour entry q through the eddy viscosity,
//   c = 0.5 (vis_k + vis_q) (h_k + h_q) / (d_k (d_k + d_q)),
// d the cell size along the string; nothing passes from a dry neighbour.
float lateral(const xshore_bnd_type& b, const Array1<float>& d, int k, int q) {
  const auto& f = flow_def;
  const int i = b.cells(k), iq = b.cells(q);
  if (f.iwet(iq) == 0) return 0.0f;
  return 0.5f * (f.vis(i) + f.vis(iq)) * (f.h(i) + f.h(iq)) / (d(i) * (d(i) + d(iq)));
}

// Smallest speed at which the bed friction of the balance is evaluated (m/s). At rest and
// without waves the linearised friction vanishes, and the first relaxed update would divide the
// forcing by nothing; from this speed the update comes down to the balance in a few sweeps.
constexpr float kMinFrictionSpeed = 0.01f;

// S half-relaxed Gauss-Seidel sweeps of the balance along the string, normal current A,
//   cb(A) A = F + sum_q c_q (A_q - A),
//   A_k <- 0.5 iwet_k ((F_k + sum_q c_q A_q) / (cb + sum_q c_q) + A_k),
// cb the wave-current bed friction per unit velocity of the string's current A and the ghost's
// current along the string. A dry entry gets 0.
void solve_normal_current(xshore_bnd_type& b, bool y_string, int sweeps) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& fr = fric_def;
  const auto& st = steer_def;
  const int n = b.ncells;
  Array1<float>& A = y_string ? b.xsu : b.xsv;
  (y_string ? b.xsv : b.xsu).fill(0.0f);
  const Array1<float>& d = y_string ? g.dy : g.dx;
  auto& F = bnd_def.bndfx;
  for (int k = 1; k <= n; ++k)
    F(k) = y_string ? BND_FORCING_X(b.cells(k)) : BND_FORCING_Y(b.cells(k));
  for (int s = 1; s <= sweeps; ++s) {
    for (int k = 1; k <= n; ++k) {
      const int i = b.cells(k);
      const int gh = g.cell2cell(i, b.faces(k));
      float csum = 0.0f, cA = 0.0f;
      for (int q : {k - 1, k + 1}) {
        if (q < 1 || q > n) continue;
        const float c = lateral(b, d, k, q);
        csum += c;
        cA += c * A(q);
      }
      const float U = y_string ? A(k) : f.u(gh);
      const float V = y_string ? f.v(gh) : A(k);
      const float cb = std::max(
          FRIC_WAVE_CURRENT_STRESS(f.h(i), fr.cfrict(i), fr.zrough(i), U, V, f.us(i), f.vs(i),
                                   st.Worb(i), st.Worbrep(i), st.Wper(i), st.Wang(i)),
          fr.cfrict(i) * kMinFrictionSpeed);
      A(k) = 0.5f * static_cast<float>(f.iwet(i)) * ((F(k) + cA) / (cb + 1.0e-15f + csum) + A(k));
    }
  }
}

// The ghost cell whose level is the sea's at the string's deep end. Where the first cell, or an
// active cell beside it, lies on a string of a level kind (the corner where the string meets
// an offshore boundary), the ghost behind that string's face: its level is the one that
// boundary holds, tide and all. Otherwise the ghost behind the string's own first face, whose
// level the string holds from the start (the still level of a basin the string alone opens):
// starting from the first cell's own level instead would let the basin's level carry the
// string's with it, and a string whose set-up differs a little from the cells inside would
// fill or drain the basin without end.
int sea_ghost(const xshore_bnd_type& b) {
  const auto& g = grid_def;
  const auto& bd = bnd_def;
  const int first = b.cells(1);
  for (int pass = 1; pass <= 2; ++pass) {
    for (int s = 1; s <= bd.nbndstr; ++s) {
      const auto& str = bd.bndstr(s);
      if (str.code == kBndFlux || str.code == kBndXshore) continue;
      for (int k = 1; k <= str.ncells; ++k) {
        const int c = str.cells(k);
        bool beside = c == first;
        for (int m = 1; pass == 2 && !beside && m <= g.ncface(first); ++m)
          beside = g.cell2cell(first, m) == c;
        if (beside) return g.cell2cell(c, str.faces(k));
      }
    }
  }
  return g.cell2cell(first, b.faces(1));
}

}  // namespace

// The sweeps continue from the values of the previous call, fewer as the outer iterations of
// a step go on: max(5, 30 - iter^2), so 29, 26, 21, 14 and then 5.
void BND_WAVE_VELOCITY() {
  auto& bd = bnd_def;
  if (bd.nxshorebnd == 0) return;
  if (run_def.runmode < 3) {
    for (int r = 1; r <= bd.nxshorebnd; ++r) {
      auto& b = bd.xshorebnd(r);
      if (b.ncells > 0 && along_y(b)) b.xsu.fill(0.0f);
    }
    return;
  }
  const int it = flow_def.iterout;
  const int sweeps = std::max(5, 30 - it * it);
  for (int r = 1; r <= bd.nxshorebnd; ++r) {
    auto& b = bd.xshorebnd(r);
    if (b.ncells < 1) continue;
    bnd_work_reserve(b.ncells);
    solve_normal_current(b, along_y(b), sweeps);
  }
}

// Level along the string from the sea's level at its deep end (sea_ghost), with the trapezoidal
// step of the along-string set-up, g h d(eta)/ds = F.
void BND_XSHORE_WSE() {
  const auto& g = grid_def;
  const auto& f = flow_def;
  auto& bd = bnd_def;
  for (int r = 1; r <= bd.nxshorebnd; ++r) {
    auto& b = bd.xshorebnd(r);
    const int n = b.ncells;
    if (n < 1) continue;
    auto& W = b.xswse;
    if (b.seaghost == 0) b.seaghost = sea_ghost(b);
    W(1) = level_of(f.p(b.seaghost));
    const bool y_string = along_y(b);
    const Array1<float>& s = y_string ? g.y : g.x;
    float F_prev = y_string ? BND_FORCING_Y(b.cells(1)) : BND_FORCING_X(b.cells(1));
    for (int k = 2; k <= n; ++k) {
      const int i = b.cells(k), ip = b.cells(k - 1);
      const float F_k = y_string ? BND_FORCING_Y(i) : BND_FORCING_X(i);
      W(k) = W(k - 1) + (F_k + F_prev) * (s(i) - s(ip)) / (f.h(i) + f.h(ip)) / kGrav;
      F_prev = F_k;
    }
  }
}

}  // namespace zor
