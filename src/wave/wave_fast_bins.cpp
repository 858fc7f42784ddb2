// The fast mode's wide direction bins.
//
// Summing neighbouring narrow bins and putting the sum at a wide bin's direction moves energy:
// seven 5-degree bins centred at 35 degrees put at a 30-degree bin turn every direction by
// about 6/7. Instead each narrow bin's energy e_k at theta_k is shared out over the wide bins
// theta_m, wide_m = sum_k a_km e_k, a_km >= 0, so that the wide set keeps the sea's moments
//   g_1 = 1                      energy
//   g_2 = sin(theta - phi)       mean direction phi (the sum vanishes along it)
//   g_3 = sin theta cos theta    the shear stress Sxy
//   g_4 = cos^2 theta            the normal stresses Sxx, Syy (sin^2 = 1 - cos^2)
//   g_5 = cos(theta - phi)       the length of the mean vector
// sum_m wide_m g_r(theta_m) = sum_k e_k g_r(theta_k). The radiation stresses of a bin are
// E ((cos^2 + 1) n - 1/2), E ((sin^2 + 1) n - 1/2) and E n sin cos, so a frequency row that
// keeps g_1 .. g_4 keeps its stresses whatever its depth.
//
// Of the energies that keep the moments, the one nearest (least squares) to the linear share
// w0, each narrow bin split between the two wide bins beside it in proportion to its angular
// distance, is found by an active set: the energies of the free bins solve
//   minimise |w - w0|^2 subject to sum_m w_m g_r(theta_m) = b_r for the kept moments r,
// and bins driven negative are held at zero and the solve repeated. Bins that go negative
// together by the same amount (a sea's mirror images) are held together, so a mirrored sea
// gets mirrored bins. A sea reaching beyond the outermost wide bins (a spread sea about 45
// degrees puts a sixth of its energy beyond 75 degrees, out of reach of bins at +-60) may have
// no energies >= 0 that keep all five; the length of the mean vector is let go first, and then
// the two stress moments are no longer kept exactly but brought as near as the bins allow:
//   minimise |w - w0|^2 + mu sum over the stress moments of (sum_m w_m g_r - b_r)^2,
// with energy and mean direction kept to the last (a sea wholly beyond the outermost bins goes
// to the outermost bin, as the linear share puts it).
#include "wave/wave_fast_bins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zor {

namespace fast_bins {

constexpr int kMoments = 5;

// The moments g_1 .. g_5 of a direction theta about the mean direction phi.
std::array<double, kMoments> moments_of(double theta, double phi) {
  const double c = std::cos(theta), s = std::sin(theta);
  return {1.0, std::sin(theta - phi), s * c, c * c, std::cos(theta - phi)};
}

// Solves the n x n system G x = r (Gaussian elimination with partial pivoting) in place;
// false when G is singular at the scale `scale` of its entries.
template <std::size_t N>
bool solve_small(std::array<std::array<double, N>, N>& G, std::array<double, N>& r, int n,
                 double scale) {
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int q = c + 1; q < n; ++q)
      if (std::fabs(G[q][c]) > std::fabs(G[p][c])) p = q;
    if (!(std::fabs(G[p][c]) > 1.0e-12 * scale)) return false;
    std::swap(G[p], G[c]);
    std::swap(r[p], r[c]);
    for (int q = c + 1; q < n; ++q) {
      const double f = G[q][c] / G[c][c];
      for (int k = c; k < n; ++k) G[q][k] -= f * G[c][k];
      r[q] -= f * r[c];
    }
  }
  for (int c = n - 1; c >= 0; --c) {
    for (int k = c + 1; k < n; ++k) r[c] -= G[c][k] * r[k];
    r[c] /= G[c][c];
  }
  return true;
}

struct Problem {
  std::vector<std::array<double, kMoments>> g;  // moments of each wide bin
  std::array<double, kMoments> b{};             // moments of the narrow bins
  std::vector<double> w0;                       // the linear share
  double energy = 0.0;
};

// Weight of the stress moments brought near rather than kept: an error of 1 % of the energy
// weighs as much as moving the whole energy from the linear share.
constexpr double kNearWeight = 1.0e4;

// Most unknowns of the active set's system: the wide bins and the moments kept.
constexpr int kMaxWide = 12;
constexpr int kMaxSystem = kMaxWide + kMoments;

// The energies >= 0 nearest to w0 that keep the moments `keep` and bring the moments `near`
// as near as they can, into w; false when there are none (as far as the active set finds).
// Over the free bins F the optimum solves
//   [ Q   G^T ] [ w      ]   [ c ]      Q = I + mu sum_near g g^T,
//   [ G   0   ] [ lambda ] = [ b ],     c = w0 + mu sum_near b_r g_r,
// G the kept moments' rows.
bool project(const Problem& p, const std::vector<int>& keep, const std::vector<int>& near,
             std::vector<double>& w) {
  const int nw = static_cast<int>(p.w0.size()), nc = static_cast<int>(keep.size());
  const double tie = 1.0e-9 * p.energy, mu = kNearWeight;
  std::vector<bool> free(static_cast<std::size_t>(nw), true);
  for (;;) {
    std::array<int, kMaxWide> idx{};
    int nf = 0;
    for (int m = 0; m < nw; ++m)
      if (free[m]) idx[nf++] = m;
    if (nf < nc) return false;
    const int n = nf + nc;
    std::array<std::array<double, kMaxSystem>, kMaxSystem> K{};
    std::array<double, kMaxSystem> r{};
    double scale = 1.0;
    for (int a = 0; a < nf; ++a) {
      const auto& ga = p.g[idx[a]];
      K[a][a] = 1.0;
      r[a] = p.w0[idx[a]];
      for (int q : near) {
        r[a] += mu * p.b[q] * ga[q];
        for (int c = 0; c < nf; ++c) K[a][c] += mu * ga[q] * p.g[idx[c]][q];
      }
      for (int k = 0; k < nc; ++k) K[a][nf + k] = K[nf + k][a] = ga[keep[k]];
      scale = std::max(scale, std::fabs(K[a][a]));
    }
    for (int k = 0; k < nc; ++k) r[nf + k] = p.b[keep[k]];
    if (!solve_small(K, r, n, scale)) return false;
    double lowest = 0.0;
    std::fill(w.begin(), w.end(), 0.0);
    for (int a = 0; a < nf; ++a) {
      w[idx[a]] = r[a];
      lowest = std::min(lowest, r[a]);
    }
    if (lowest >= -tie) {
      for (double& x : w) x = std::max(x, 0.0);
      return true;
    }
    for (int a = 0; a < nf; ++a)
      if (r[a] <= lowest + tie) free[idx[a]] = false;
  }
}

}  // namespace fast_bins

void fast_wide_bins(std::span<const float> narrow, const DirectionBins& nb, std::span<float> wide,
                    const DirectionBins& wb) {
  using namespace fast_bins;
  const int nn = static_cast<int>(narrow.size()), nw = static_cast<int>(wide.size());
  Problem p;
  p.w0.assign(static_cast<std::size_t>(nw), 0.0);
  double sx = 0.0, sy = 0.0;
  bool negative = false;
  for (int k = 1; k <= nn; ++k) {
    const double e = narrow[k - 1], th = nb.at(k);
    negative = negative || e < 0.0;
    p.energy += e;
    sx += e * std::cos(th);
    sy += e * std::sin(th);
    // The linear share between the wide bins beside theta_k; beyond the outermost, all to it.
    const double x = std::clamp((th - wb.first) / wb.step, 0.0, static_cast<double>(nw - 1));
    const int m = std::min(static_cast<int>(x), nw - 2);
    const double f = nw > 1 ? x - m : 0.0;
    p.w0[m] += (1.0 - f) * e;
    if (nw > 1) p.w0[m + 1] += f * e;
  }
  std::vector<double> w = p.w0;
  if (!negative && p.energy > 0.0 && nw > 1 && nw <= kMaxWide) {
    const double phi = std::atan2(sy, sx);
    for (int k = 1; k <= nn; ++k) {
      const auto g = moments_of(nb.at(k), phi);
      for (int r = 0; r < kMoments; ++r) p.b[r] += narrow[k - 1] * g[r];
    }
    for (int m = 1; m <= nw; ++m) p.g.push_back(moments_of(wb.at(m), phi));
    // The moments kept and brought near, from all five kept down to energy and direction; a sea
    // that cannot keep even those (one wholly beyond the outermost bins) keeps the linear share.
    struct Level {
      std::vector<int> keep, near;
    };
    const Level levels[] = {{{0, 1, 2, 3, 4}, {}}, {{0, 1, 2, 3}, {}}, {{0, 1}, {2, 3}}};
    std::vector<double> trial(static_cast<std::size_t>(nw));
    for (const Level& l : levels)
      if (project(p, l.keep, l.near, trial)) {
        w = trial;
        break;
      }
  }
  for (int m = 0; m < nw; ++m) wide[m] = static_cast<float>(w[m]);
}

}  // namespace zor
