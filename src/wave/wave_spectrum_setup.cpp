// Set-up of the incident spectrum of a pass, right after its densities are read: the width and
// the directions of the direction bins, the widths of the frequency bins, the significant
// height, the calm-sea rules (a calm sea under wind starts at 0.1 Hz, light winds are lifted to
// 4 m/s, an empty spectrum gets a seed of energy), the fast mode, the spectrum points of a
// nesting record and the turn into a child grid (wave_spectrum_points.cpp), the peak direction
// and the cap of the height by the depth of the offshore column (or, nesting, its setting to the
// rms of the points' heights).
//
// Direction bin k of n bins lies at k dtheta - 90 deg with dtheta = 180 / (n + 1) deg, so that
// no bin lies along the offshore boundary; with two passes per case (full plane) dtheta =
// 180 / n deg and the bins sit half a bin further on. Heights are Hs = 4 sqrt(m0) with
// m0 = dtheta sum_i sum_k E(f_i, theta_k) df_i, E in m^2/(Hz rad).
#include <algorithm>
#include <cmath>

#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_spectrum.h"
#include "wave/wave_spectrum_combine.h"

namespace zor {

namespace {

// Calm sea: a spectrum without energy peaks at 0.04 Hz; under wind a calm sea starts at
// 0.1 Hz (the frequencies below go, 0.1 Hz itself is put in front when missing). The densities
// stay in their rows: the wind-sea shape of the preparation replaces them.
void calm_sea() {
  auto& w = wave_def;
  if (w.wvhs0 < 0.01f && w.wvfp > w.wvfreq(1)) w.wvfp = 0.04f;
  if (wave_opts.ibnd > 0 || !(w.wvhs0 < 0.02f && w.wvws >= 0.1f)) return;
  auto& f = w.wvfreq;
  int i0 = 1;
  for (int i = 1; i <= w.wvnf; ++i)
    if (f(i) >= 0.1f) {
      i0 = i;
      break;
    }
  if (i0 > 1) {
    for (int i = i0; i <= w.wvnf; ++i) f(i - i0 + 1) = f(i);
    w.wvnf -= i0 - 1;
  }
  if (f(1) != 0.1f) {
    for (int i = w.wvnf; i >= 1; --i) f(i + 1) = f(i);
    f(1) = 0.1f;
    ++w.wvnf;
  }
  wave_bin_widths(f, w.wvnf, w.wvdf);
}

// Light winds on a calm sea are taken as 4 m/s, so that the wind sea can grow.
void light_wind() {
  auto& w = wave_def;
  const auto light = [&] { return std::fabs(w.wvws - 2.0f) < 1.99f; };
  if (w.wvhs0 < 0.01f && light()) w.wvws = 4.0f;
  if (wave_opts.iview >= 1 && light()) w.wvws = 4.0f;
}

void bin_directions() {
  auto& w = wave_def;
  const float offset = w.pi2 + (wave_opts.iview >= 1 ? w.wvdtheta / 2.0f : 0.0f);
  for (int k = 1; k <= w.wvnd; ++k) {
    w.wvtheta(k) = static_cast<float>(k) * w.wvdtheta - offset;
    w.wvcosth(k) = std::cos(w.wvtheta(k));
    w.wvsinth(k) = std::sin(w.wvtheta(k));
  }
}

// An empty spectrum gets 1e-4 in the middle direction bin at the first frequency above the
// wind-sea value min(0.9 g / U, 0.36), from which the propagation grows the wind sea.
void seed_empty() {
  auto& w = wave_def;
  double sum = 0.0;
  for (int i = 1; i <= w.wvnf; ++i)
    for (int k = w.wvnd1; k <= w.wvnd; ++k) sum += w.bspec(i, k);
  if (!(sum < 1.0e-4)) return;
  w.wvomp = w.wvws > 0.0f ? std::min(0.9f * w.grav / w.wvws, 0.36f) : 0.36f;
  int i1 = w.wvnf;
  for (int i = 1; i <= w.wvnf; ++i)
    if (w.wvfreq(i) > w.wvomp) {
      i1 = i;
      break;
    }
  w.bspec(i1, (w.wvnd1 + w.wvnd) / 2) = 1.0e-4f;
}

// The direction bin holding the most energy (the first of equal ones).
void peak_direction() {
  auto& w = wave_def;
  int kp = 1;
  double best = 0.0;
  for (int k = w.wvnd1; k <= w.wvnd; ++k) {
    double s = 0.0;
    for (int i = 1; i <= w.wvnf; ++i) s += w.bspec(i, k);
    if (s > best) {
      best = s;
      kp = k;
    }
  }
  w.wvpdir = w.wvtheta(kp);
}

// The incident height is capped at wvhsmax (0.78 of the deepest depth of the offshore column);
// a run without that cap takes the first height as its cap. A nesting record's spectrum is set
// to the rms of its points' heights.
void cap_height(bool nested) {
  auto& w = wave_def;
  if (w.wvhsmax < 1.0e-4f) w.wvhsmax = w.wvhs0;
  if (!(nested || w.wvhs0 > w.wvhsmax) || !(w.wvhs0 > 0.0f)) return;
  const float s = (w.wvhsmax / w.wvhs0) * (w.wvhsmax / w.wvhs0);
  for (int i = 1; i <= w.bspec.size(1); ++i)
    for (int k = w.wvnd1; k <= w.wvnd; ++k) w.bspec(i, k) *= s;
  w.wvhs0 = w.wvhsmax;
}

}  // namespace

void wave_spectrum_setup() {
  auto& w = wave_def;
  if (w.ipass == 2 && w.spec2found == 0) {
    // A second pass without its own spectrum starts from an empty one; the bin width and the
    // frequency widths stay those of the first pass.
    w.wvhs0 = 0.0f;
  } else {
    const float dtheta_deg = wave_opts.iview >= 1 ? 180.0f / static_cast<float>(w.wvnd0)
                                                  : 180.0f / static_cast<float>(w.wvnd0 + 1);
    w.wvdtheta = dtheta_deg * w.deg2rad;
    if (w.wvwd > 270.0f) w.wvwd -= 360.0f;
    if (w.wvwd < -270.0f) w.wvwd += 360.0f;
    wave_bin_widths(w.wvfreq0, w.wvnf, w.wvdf);
    w.wvhs0 = wave_density_hs(w.wvnf, 1, w.wvnd0);
  }
  calm_sea();
  light_wind();
  wave_fast_mode();
  bin_directions();
  seed_empty();
  float turn_bins = 0.0f;
  const bool nested = wave_nest_points(turn_bins);
  wave_child_turn(turn_bins);
  peak_direction();
  wave_bin_widths(w.wvfreq, w.wvnf, w.wvdf);
  w.wvhs0 = wave_density_hs(w.wvnf, w.wvnd1, w.wvnd);
  cap_height(nested);
}

}  // namespace zor
