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
// direction and stresses are brought as near as the bins allow, together, the energy kept (a
// sea too narrow for the wide bins, within the outermost, keeps its direction and has only its
// stresses brought near):
//   minimise |w - w0|^2 + sum over g_2 .. g_4 of mu_r (sum_m w_m g_r - b_r)^2,
// the weights mu_r making each error count in units of 0.2 degree of direction and 1 % of each
// deep-water stress (near_weights), over every set of bins left free (at most 2^7 small
// solves a frequency, once a case). Where that turns the direction by more than half a degree
// the direction is held half a degree off and only the stresses brought near; a sea wholly
// beyond the outermost bins, which cannot come even that near its direction, goes to the
// outermost bin, as the linear share puts it.
//
// Whether the bins hold a row is judged on what they carry: the mean direction within half a
// degree and, for a row with more than 1 % of its energy beyond the outermost bins, each
// deep-water stress within 3 %. A spread sea about 60 degrees or more (its mean beyond about 48
// degrees as cos^2, 58 as cos^10) is turned by the half degree and keeps its stresses no nearer
// than 6-7 %, and a sea whose mean lies beyond the outermost bin cannot be held at all (every share
// of bins at
// +-60 degrees points within 60 degrees): a cos^10 sea about 80 degrees, its mean at 70.5,
// would leave at 58.5 with its longshore stress half as large again. The caller keeps the
// narrow bins for such a sea.
#include "wave/wave_fast_bins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "util/math_const.h"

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
  std::array<double, kMoments> mu{};            // weights of the moments brought near
  std::vector<double> w0;                       // the linear share
  double energy = 0.0;
};

// The errors of a sea's mean direction and of its radiation stresses, where the wide bins
// cannot keep them all, are weighed against each other in these units: 0.2 degree of direction
// as much as 1 % of each stress (the stresses in deep water, E cos^2 / 2, E sin^2 / 2 and
// E sin cos / 2, where an error of the moments weighs most). A sum of squares lets its largest
// term run past its unit: with these units a cos^2 sea about 45 degrees turns by 0.45 degree
// and its stresses come within 1.1 %, where the direction kept exactly left them 2.3 % out. An
// error of one unit weighs as much as moving the whole energy kNearWeight times over from the
// linear share, so that the errors, not the share, decide.
constexpr double kDirectionUnit = 0.2 * kDegToRadD;
constexpr double kStressUnit = 0.01;
constexpr double kNearWeight = 1.0e4;
constexpr double kDirectionLimit = 0.5 * kDegToRadD;
// The largest error of a deep-water stress of a row that reaches beyond the outermost bins
// with which the bins still hold it (of the stress, or of 1 % of the energy where smaller),
// and the share of the row's energy beyond them above which it counts as reaching there (the
// tail of a narrow sea, such as a cos^20 sea about 10 degrees, does not).
constexpr double kStressLimit = 0.03;
constexpr double kOutsideShare = 0.01;

// The weights mu of the moments g_2 (direction), g_3 (Sxy) and g_4 (Sxx, Syy), from the
// narrow bins' moments b and the length of their mean vector `length` (energy units): an
// error of the sum of e sin(theta - phi) of d turns the direction by d / length, one of the
// sums of e sin cos and e cos^2 of d changes Sxy by d / b_3, Sxx by d / b_4 and Syy by
// -d / (E - b_4). The stress moments are taken no smaller than 1 % of the energy.
void near_weights(Problem& p, double length) {
  const double e = p.energy, floor = 0.01 * e;
  const auto inv2 = [](double x) { return 1.0 / (x * x); };
  p.mu[1] = kNearWeight * e * e * inv2(kDirectionUnit * std::max(length, floor));
  p.mu[2] = kNearWeight * e * e * inv2(kStressUnit * std::max(std::fabs(p.b[2]), floor));
  p.mu[3] = kNearWeight * e * e *
            (inv2(kStressUnit * std::max(p.b[3], floor)) +
             inv2(kStressUnit * std::max(e - p.b[3], floor)));
}

// Most unknowns of the active set's system: the wide bins and the moments kept.
constexpr int kMaxWide = 12;
constexpr int kMaxSystem = kMaxWide + kMoments;

// The energies nearest to w0 over the bins `free` (the others 0) that keep the moments `keep`
// and bring the moments `near` as near as they can, into w (some may be negative); false when
// the system is singular. Over the free bins F the optimum solves
//   [ Q   G^T ] [ w      ]   [ c ]      Q = I + sum_near mu_r g_r g_r^T,
//   [ G   0   ] [ lambda ] = [ b ],     c = w0 + sum_near mu_r b_r g_r,
// G the kept moments' rows.
bool solve_on(const Problem& p, const std::vector<int>& keep, const std::vector<int>& near,
              const std::vector<bool>& free, std::vector<double>& w) {
  const int nw = static_cast<int>(p.w0.size()), nc = static_cast<int>(keep.size());
  std::array<int, kMaxWide> idx{};
  int nf = 0;
  for (int m = 0; m < nw; ++m)
    if (free[m]) idx[nf++] = m;
  if (nf < nc) return false;
  const int n = nf + nc;
  std::array<std::array<double, kMaxSystem>, kMaxSystem> K{};
  std::array<double, kMaxSystem> r{};
  for (int a = 0; a < nf; ++a) {
    const auto& ga = p.g[idx[a]];
    K[a][a] = 1.0;
    r[a] = p.w0[idx[a]];
    for (int q : near) {
      r[a] += p.mu[q] * p.b[q] * ga[q];
      for (int c = 0; c < nf; ++c) K[a][c] += p.mu[q] * ga[q] * p.g[idx[c]][q];
    }
    for (int k = 0; k < nc; ++k) K[a][nf + k] = K[nf + k][a] = ga[keep[k]];
  }
  for (int k = 0; k < nc; ++k) r[nf + k] = p.b[keep[k]];
  // Singular at the scale of the identity: the weights mu make Q's other entries large, and
  // with them the system's pivots small where a kept moment runs along a near one.
  if (!solve_small(K, r, n, 1.0)) return false;
  std::fill(w.begin(), w.end(), 0.0);
  for (int a = 0; a < nf; ++a) w[idx[a]] = r[a];
  return true;
}

// The energies >= 0 nearest to w0 that keep the moments `keep`, into w; false when there are
// none (as far as the active set finds): bins driven negative are held at zero and the solve
// repeated.
bool project(const Problem& p, const std::vector<int>& keep, std::vector<double>& w) {
  const int nw = static_cast<int>(p.w0.size());
  const double tie = 1.0e-9 * p.energy;
  std::vector<bool> free(static_cast<std::size_t>(nw), true);
  for (;;) {
    if (!solve_on(p, keep, {}, free, w)) return false;
    const double lowest = std::min(0.0, *std::min_element(w.begin(), w.end()));
    if (lowest >= -tie) {
      for (double& x : w) x = std::max(x, 0.0);
      return true;
    }
    for (int m = 0; m < nw; ++m)
      if (free[m] && w[m] <= lowest + tie) free[m] = false;
  }
}

// The energies >= 0 that keep the moments `keep` and bring the moments `near` nearest, into w;
// false when there are none: the least of the weighted errors (with the distance from w0) over
// every set of bins left free, each solved as above; bins outside the set hold 0.
bool project_nearest(const Problem& p, const std::vector<int>& keep, const std::vector<int>& near,
                     std::vector<double>& w) {
  const int nw = static_cast<int>(p.w0.size());
  const double tie = 1.0e-9 * p.energy;
  std::vector<bool> free(static_cast<std::size_t>(nw));
  std::vector<double> trial(static_cast<std::size_t>(nw));
  double best = -1.0;
  for (unsigned set = 1; set < (1u << nw); ++set) {
    for (int m = 0; m < nw; ++m) free[m] = (set >> m) & 1u;
    if (!solve_on(p, keep, near, free, trial)) continue;
    if (*std::min_element(trial.begin(), trial.end()) < -tie) continue;
    double cost = 0.0;
    for (int m = 0; m < nw; ++m) cost += (trial[m] - p.w0[m]) * (trial[m] - p.w0[m]);
    for (int q : near) {
      double d = -p.b[q];
      for (int m = 0; m < nw; ++m) d += trial[m] * p.g[m][q];
      cost += p.mu[q] * d * d;
    }
    if (best < 0.0 || cost < best) {
      best = cost;
      for (int m = 0; m < nw; ++m) w[m] = std::max(trial[m], 0.0);
    }
  }
  return best >= 0.0;
}

// The turn (radians) of the mean direction of the energies w from the narrow bins'.
double direction_error(const Problem& p, const std::vector<double>& w) {
  double along = 0.0, across = 0.0;
  for (std::size_t m = 0; m < w.size(); ++m) {
    along += w[m] * p.g[m][4];
    across += w[m] * p.g[m][1];
  }
  return std::atan2(across, along);
}

// The largest relative error of the deep-water stresses of the energies w against the narrow
// bins', each over the stress or 1 % of the energy, whichever is larger: Sxy from the sum of
// e sin cos, Sxx from e cos^2, Syy from e - e cos^2.
double stress_error(const Problem& p, const std::vector<double>& w) {
  double sc = 0.0, cc = 0.0, e = 0.0;
  for (std::size_t m = 0; m < w.size(); ++m) {
    e += w[m];
    sc += w[m] * p.g[m][2];
    cc += w[m] * p.g[m][3];
  }
  const double floor = 0.01 * p.energy;
  const auto rel = [floor](double got, double want) {
    return std::fabs(got - want) / std::max(std::fabs(want), floor);
  };
  return std::max({rel(sc, p.b[2]), rel(cc, p.b[3]), rel(e - cc, p.energy - p.b[3])});
}

}  // namespace fast_bins

bool fast_wide_bins(std::span<const float> narrow, const DirectionBins& nb, std::span<float> wide,
                    const DirectionBins& wb) {
  using namespace fast_bins;
  const int nn = static_cast<int>(narrow.size()), nw = static_cast<int>(wide.size());
  Problem p;
  p.w0.assign(static_cast<std::size_t>(nw), 0.0);
  double sx = 0.0, sy = 0.0;
  bool negative = false, beyond = false;
  double outside = 0.0;  // energy beyond the outermost wide bins
  for (int k = 1; k <= nn; ++k) {
    const double e = narrow[k - 1], th = nb.at(k);
    negative = negative || e < 0.0;
    if (e > 0.0 && (th < wb.at(1) || th > wb.at(nw))) {
      beyond = true;
      outside += e;
    }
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
  bool held = true;
  if (!negative && p.energy > 0.0 && nw > 1 && nw <= kMaxWide) {
    const double phi = std::atan2(sy, sx);
    for (int k = 1; k <= nn; ++k) {
      const auto g = moments_of(nb.at(k), phi);
      for (int r = 0; r < kMoments; ++r) p.b[r] += narrow[k - 1] * g[r];
    }
    for (int m = 1; m <= nw; ++m) p.g.push_back(moments_of(wb.at(m), phi));
    near_weights(p, std::hypot(sx, sy));
    // All five moments kept, or the four of energy, direction and stresses. Where the bins
    // cannot keep them, a sea within the outermost bins (one too narrow for them) keeps its
    // energy and direction and has its stresses brought near; a sea reaching beyond them keeps
    // its energy and has direction and stresses brought near together, the direction turned by
    // kDirectionLimit at most. A sea that cannot keep even that (one wholly beyond the
    // outermost bins) keeps the linear share.
    std::vector<double> trial(static_cast<std::size_t>(nw));
    if (project(p, {0, 1, 2, 3, 4}, trial) || project(p, {0, 1, 2, 3}, trial)) {
      w = trial;
    } else if (!beyond) {
      if (project_nearest(p, {0, 1}, {2, 3}, trial)) w = trial;
    } else if (project_nearest(p, {0}, {1, 2, 3}, trial)) {
      const double turn = direction_error(p, trial);
      if (std::fabs(turn) <= kDirectionLimit) {
        w = trial;
      } else {
        // The direction held at the limit, turned the way the balanced share turns it, and the
        // stresses brought near.
        Problem q = p;
        const double held = phi + std::copysign(kDirectionLimit, turn);
        q.b[1] = 0.0;  // sum_m w_m sin(theta_m - held) vanishes
        for (int m = 1; m <= nw; ++m) q.g[m - 1][1] = std::sin(wb.at(m) - held);
        if (project_nearest(q, {0, 1}, {2, 3}, trial)) w = trial;
      }
    }
    // A small allowance over the limit: the held direction comes back from the solves within
    // rounding of it.
    held = std::fabs(direction_error(p, w)) <= kDirectionLimit * (1.0 + 1.0e-6) &&
           (outside <= kOutsideShare * p.energy || stress_error(p, w) <= kStressLimit);
  }
  for (int m = 0; m < nw; ++m) wide[m] = static_cast<float>(w[m]);
  return held;
}

}  // namespace zor
