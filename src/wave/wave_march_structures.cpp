// Structures in the march: the open edges beside blocked cells, the transmission of the waves
// through the breakwaters of a row, and the water carried over the bottom mounds behind a row.
//
// Transmission through a thin (floating) barrier of draft c in depth h, over the cell width
// Delta, for the wavenumber k of the cell's mean period and direction:
//   X = sinh(k h) Delta k / cosh(k |h - c|),   E_t = E / (1 + X^2)
// (both hyperbolic arguments capped at 10). Through a mound structure of height Hp arriving,
//   Kt = 0.64 (Hp / Delta)^0.31 + 0.4 max(0, v) / (Hp + 0.01),  clipped to 0.01..0.99,
//   E_t = E Kt^2,
// unless the cell's height already exceeds the arriving one (the structure is overtopped).
#include <algorithm>
#include <cmath>

#include "util/math_const.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"

namespace zor {

namespace {

// Copies the spectrum and the total energy of cell `from` of the row to cell `to`.
void mstruc_copy_cell(int to, int from) {
  auto& w = wave_def;
  for (int k = 1; k <= w.wvnf; ++k)
    for (int m = w.wvnd1; m <= w.wvnd; ++m) w.wvspec(to, k, m) = w.wvspec(from, k, m);
  w.erow(to, 0) = w.erow(from, 0);
}

// Divides the energy of cell j of the row, total and per bin, by `div`.
void mstruc_divide_cell(int j, float div) {
  auto& w = wave_def;
  const float f = 1.0f / div;
  w.erow(j, 0) *= f;
  for (int k = 1; k <= w.wvnf; ++k)
    for (int m = w.wvnd1; m <= w.wvnd; ++m) w.wvspec(j, k, m) *= f;
}

// Frequency bin nearest to f; on a tie the peak bin, then the lowest bin, is kept.
int mstruc_freq_bin(float f) {
  const auto& w = wave_def;
  int best = std::clamp(w.ipeak, 1, w.wvnf);
  float dbest = std::fabs(w.wvfreq(best) - f);
  for (int k = 1; k <= w.wvnf; ++k) {
    const float d = std::fabs(w.wvfreq(k) - f);
    if (d < dbest) {
      dbest = d;
      best = k;
    }
  }
  return best;
}

// Direction bin nearest to the direction a (radians from the march direction).
int mstruc_dir_bin(float a) {
  const auto& w = wave_def;
  const int m = static_cast<int>((a + kPi / 2.0f - w.wvdtheta) / w.wvdtheta + 1.5f);
  return std::clamp(m, std::max(w.wvnd1, 1), w.wvnd);
}

}  // namespace

void wave_blocked_edges(int i) {
  auto& w = wave_def;
  const auto& mask = w.wvmask;
  for (int j = 5; j <= w.nj - 4; ++j) {
    if (mask(i, j) != 2) continue;
    if (mask(i, j + 1) == 0) mstruc_copy_cell(j, j - 1);
    if (mask(i, j - 1) == 0) mstruc_copy_cell(j, j + 1);
  }
}

void wave_row_structures(int i) {
  auto& w = wave_def;
  for (int n = 1; n <= w.nbw; ++n) {
    int li = 0, j = 0;
    wave_local_cell(w.ibw(n), w.jbw(n), li, j);
    if (li != i) continue;
    const int type = w.kbw(n);
    if (type >= 8) continue;
    const float delta = (w.imod == 0 || w.imod == 2) ? w.wvdxc(i) : w.wvdyc(j);
    if (type <= 5) {
      const float period = i >= 2 ? w.wvper(i - 1, j) : w.wvtp;
      const int kb = mstruc_freq_bin(1.0f / period);
      const int mb = mstruc_dir_bin(w.thmean(j));
      const float k = std::fabs(w.wvk(j, kb, mb));
      const float h = w.wvdcase(i, j);
      const float x = std::sinh(std::min(k * h, 10.0f)) * delta * k /
                      std::cosh(std::min(std::fabs(h - w.dbw(n)) * k, 10.0f));
      mstruc_divide_cell(j, 1.0f + x * x);
    } else {
      // The height arriving at the structure; the offshore row takes the incident height.
      const float hp = i >= 2 ? w.wvhgt1(i - 1, j) : w.wvhs0;
      const float kt = std::clamp(
          0.64f * std::pow(hp / delta, 0.31f) + 0.4f * std::max(0.0f, w.hbw0(n)) / (hp + 0.01f),
          0.01f, 0.99f);
      float div = 1.0f / (kt * kt);
      const float r = w.wvhfac * std::sqrt(w.erow(j, 0)) / (hp + 0.01f);
      if (type == 6 && r > 0.9f) div = 1.25f * r * r;
      if (type == 7 && r > 1.01f) div = 1.5f * r * r;
      mstruc_divide_cell(j, div);
    }
  }
}

void wave_row_overtopping(int i) {
  auto& w = wave_def;
  const int ni = w.ni;
  auto& d = w.wvdcase;
  auto& node = w.wvdnode;
  // Dry cells of the pass have no depth (land below 0); a mound crest above the water holds the
  // marker depth 0.01.
  auto dry = [](float depth) { return depth <= 0.01f; };
  for (int n = 1; n <= w.nmound; ++n) {
    int li = 0, j = 0;
    wave_local_cell(w.imound(n), w.jmound(n), li, j);
    if (li != i + 1) continue;
    const bool kind4 = w.kmound(n) == 4;
    const float lev = w.wvsetup(i, j) + w.hmound(n);
    const float h = w.wvhgt1(i, j);
    float& dl = d(i + 1, j);
    if (dl == 0.01f) {
      float v = (kind4 ? 0.89f : 0.73f) * h + lev;
      if (v < 0.01f) {
        const float r = std::fabs(lev) / (h + 0.01f);
        v = r > 0.5f ? (kind4 ? h / 5.0f / r : h / 20.0f / r) : 0.01f;
      }
      dl = v;
    } else {
      // The rise is at most half the height; over a crest above the water (no depth) it is
      // the whole half height.
      const float wt = dl > 0.0f ? std::min(1.0f, 0.5f * h / dl) : 1.0f;
      dl += 0.5f * h * wt;
      if (i + 2 <= ni && d(i + 2, j) <= dl && w.fmound(n) == 0) d(i + 2, j) = dl;
    }
    // The corners between the crest and the cell behind it; a dry cell counts with the marker
    // depth 0.01 there, as at the nodes of the pass.
    auto wet_depth = [](float depth) { return std::max(depth, 0.01f); };
    const float mean = i + 2 <= ni ? 0.5f * (wet_depth(d(i + 1, j)) + wet_depth(d(i + 2, j)))
                                   : wet_depth(d(i + 1, j));
    node(i + 1, j) = mean;
    node(i + 1, j + 1) = mean;
    node(i + 2, j) = std::max(node(i + 2, j), mean);
    node(i + 2, j + 1) = std::max(node(i + 2, j + 1), mean);
    // The water spills into the dry cells behind.
    const float spill = (kind4 ? 0.38f : 0.27f) * h;
    for (int r = i + 2; r <= std::min(i + 31, ni); ++r) {
      if (!dry(d(r, j))) break;
      d(r, j) = spill;
    }
  }
}

}  // namespace zor
