// Preparation of the boundary spectrum of a pass, between the set-up of the case grid and the
// propagation: the 1-D spectrum and its peak, a seed for an empty spectrum, the wind sea under
// wind, the folding of the weak tails into the peak without wind, the merging of fine frequency
// bins in threes around the peak, the extra bins under wind, the conversion of the densities
// E(f, theta) (m^2/(Hz rad)) into the energy of each bin E dtheta df (m^2), and the wind-wave
// limit of the height. Every step prints its result on the console.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "coupling/steer_def.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_spectrum.h"

namespace zor {

namespace {

// A label followed by the values i1..i2, each times `scale`.
std::string values_line(const char* label, const Array1<float>& v, int i1, int i2,
                        float scale = 1.0f) {
  std::string s = label;
  for (int i = i1; i <= i2; ++i) s += fmt::format(" {:.4f}", v(i) * scale);
  return s;
}

float inverse_or_one(float x) { return x > 0.0f ? 1.0f / x : 1.0f; }

std::string peak_line(const char* label, int p, float f) {
  return fmt::format("{} {} {:.4f}", label, p, f);
}

// Seed of an empty spectrum: 1e-4 at the top frequency, in the centre bin of the case or, under
// wind, in the bin the wind blows along (wvwd still in degrees here).
void seed_empty_at_top() {
  auto& w = wave_def;
  if (!(static_cast<double>(w.wvhs0) < 1.0e-4)) return;
  int kb = (wave_plane_bins() + 1) / 2;
  if (w.wvws >= 0.1f) kb = static_cast<int>((w.wvwd * w.pi / 180.0f + w.pi2) / w.wvdtheta);
  kb = std::max(std::min(kb, w.wvnd), w.wvnd1);
  w.bspec(w.wvnf, kb) = 1.0e-4f;
  w.wvfp = w.wvfreq(w.wvnf);
}

// The 1-D spectrum E1(i) = sum over the bins of E(i, k) and its peak p (the first of equal
// largest values; the top bin when everything is zero).
int one_d_spectrum_and_peak() {
  auto& w = wave_def;
  int p = w.wvnf;
  float emax = 0.0f;
  for (int i = 1; i <= w.wvnf; ++i) {
    float s = 0.0f;
    for (int k = w.wvnd1; k <= w.wvnd; ++k) s += w.bspec(i, k);
    w.wvspec1d(i) = s;
    if (s > emax) {
      emax = s;
      p = i;
    }
  }
  const std::vector<std::string> lines = {
      fmt::format("Total frequency bin = {}", w.wvnf),
      values_line("exist frequency bin =", w.wvfreq, 1, w.wvnf),
      values_line("Normalized 1-D spec =", w.wvspec1d, 1, w.wvnf, inverse_or_one(emax)),
      fmt::format("Peak Index= {} {:.4f} {:.4f}", p, w.wvfp, w.wvfreq(p))};
  con_lines(lines);
  if (run_def.runmode == 3 && steer_def.nsteer == 1) diag_append(lines);
  if (w.wvfp == 0.0f) w.wvfp = w.wvfreq(p);
  return p;
}

// Directional weights of the wind sea around the wind direction thw = wvwd + pi/2 (in the
// frame of the bins): cos^40 of the angle from the wind when it blows into the grid, the broad
// cos^4 of half the angle when it blows out of it.
void wind_sea_weights() {
  auto& w = wave_def;
  const float g = w.grav, dth = w.wvdtheta;
  w.wvomp = std::min(w.twopi, 0.9f * g / w.wvws);
  const float thw = w.wvwd + w.pi2 + (wave_opts.iview >= 1 ? dth / 2.0f : 0.0f);
  const bool into_grid = std::cos(w.wvwd) >= 0.0f;
  for (int k = w.wvnd1; k <= w.wvnd; ++k) {
    const float x = static_cast<float>(k) * dth - thw;
    if (into_grid) {
      if (std::fabs(x) < w.pi2) w.wvwdist(k) = 0.0016f * g / w.pi * std::pow(std::cos(x), 40.0f);
    } else {
      w.wvwdist(k) = 2.666e-4f * g / w.pi * std::pow(std::cos(x / 2.0f), 4.0f);
    }
  }
}

// A whole wind-sea spectrum for a nearly calm incident sea:
//   E(f, k) = 2000 g W(k) / D(f),  D(f) = w^5 exp(0.74 min((fc / f)^4, 10)) / (dtheta df_top),
// w = 2 pi f, fc = min(0.33, 3 omp / 2 pi).
void wind_sea_spectrum() {
  auto& w = wave_def;
  const float g = w.grav, dth = w.wvdtheta;
  const int nf = w.wvnf;
  const float fc = std::min(0.33f, 3.0f * w.wvomp / w.twopi);
  const float dftop = w.wvfreq(nf) - w.wvfreq(std::max(nf - 1, 1));
  for (int i = 1; i <= nf; ++i) {
    const float f = w.wvfreq(i), om = w.twopi * f;
    const float d = std::pow(om, 5.0f) * std::exp(0.74f * std::min(std::pow(fc / f, 4.0f), 10.0f)) /
                    (dth * dftop);
    for (int k = w.wvnd1; k <= w.wvnd; ++k)
      if (std::fabs(static_cast<float>(k) * dth - w.pi2 - (w.wvwd + dth) / 2.0f) < w.pi2)
        w.bspec(i, k) = 2000.0f * g * w.wvwdist(k) / d;
  }
}

// Moves the bins j1..j2 (frequency, width, 1-D and 2-D values) down to 1..j2 - j1 + 1 and
// clears the rows left behind.
void keep_bins(int j1, int j2) {
  auto& w = wave_def;
  const int n = j2 - j1 + 1;
  for (int i = 1; i <= n; ++i) {
    const int s = i + j1 - 1;
    w.wvfreq(i) = w.wvfreq(s);
    w.wvdf(i) = w.wvdf(s);
    w.wvspec1d(i) = w.wvspec1d(s);
    for (int k = 1; k <= w.wvnd0; ++k) w.bspec(i, k) = w.bspec(s, k);
  }
  for (int i = n + 1; i <= w.wvnf; ++i)
    for (int k = 1; k <= w.wvnd0; ++k) w.bspec(i, k) = 0.0f;
  w.wvnf = n;
}

// Without wind, the tails below 5 % of the peak are folded into the peak bin: a bin i of the
// tail adds E(i, k) df(i) / df(p) to E(p, k), so its energy stays in the spectrum, and is cut.
void fold_tails(int& p) {
  auto& w = wave_def;
  auto& e1 = w.wvspec1d;
  const int nf = w.wvnf;
  const float emax = e1(p);
  const auto fold = [&](int i) {
    const float r = w.wvdf(i) / w.wvdf(p);
    for (int k = w.wvnd1; k <= w.wvnd; ++k) w.bspec(p, k) += r * w.bspec(i, k);
    return r * e1(i);
  };
  float low = 0.0f, high = 0.0f;
  int j1 = 1;
  for (int i = 1; i <= p - 2; ++i) {
    if (e1(i) > 0.05f * emax) break;
    low += fold(i);
    j1 = i + 1;
  }
  if (j1 == p) j1 = p - 1;
  if (j1 < 1) j1 = 1;
  const float emax2 = emax + low;
  int j2 = nf;
  for (int i = nf; i >= p + 2; --i) {
    if (e1(i) > 0.05f * emax2) break;
    high += fold(i);
    j2 = i - 1;
  }
  if (j2 == p) j2 = p + 1;
  if (j2 > nf) j2 = nf;
  e1(p) = emax + low + high;

  if (j2 - j1 + 1 >= nf) {
    con_line("NO CHANGE OF INPUT SPECTRUM");
    return;
  }
  con_lines({" ", fmt::format("Renew frequency bin = {}", j2 - j1 + 1),
             values_line("Write frequency bin =", w.wvfreq, j1, j2),
             values_line("Normalized 1-D spec =", e1, j1, j2, inverse_or_one(e1(p))),
             peak_line("New Peak Index=", p - j1 + 1, w.wvfreq(p))});
  if (wave_opts.ibnd >= 1) w.wvfp = w.wvfreq(p);
  double e = 0.0;
  for (int i = j1; i <= j2; ++i)
    for (int k = w.wvnd1; k <= w.wvnd; ++k) e += static_cast<double>(w.bspec(i, k)) * w.wvdf(i);
  con_line(fmt::format("Truncated 4*sqrt(E) = {:.4f} m",
                       4.0 * std::sqrt(std::max(0.0, w.wvdtheta * e))));
  keep_bins(j1, j2);
  p = p - j1 + 1;
}

// Fine frequency bins are merged in threes, the groups centred so that the peak bin is a
// centre. A group of three takes the mean of its bins weighted by their shares of the group's
// frequency range,
//   v = (Id v(c-1) + Ic v(c) + Ih v(c+1)) / (Id + Ic + Ih),
//   Ic = (f(c+1) - f(c-1)) / 2, Id = (f(c) - f(c-2)) / 2, Ih = (f(c+2) - f(c)) / 2,
// (Id = Ic for the centre 2, Ih = Ic when c + 2 is beyond the top); a group of two at either end
// takes a third of its sum; a top bin left over joins the last group with the weight Ih.
void merge_in_threes(int& p) {
  auto& w = wave_def;
  auto& f = w.wvfreq;
  auto& e1 = w.wvspec1d;
  const int nf = w.wvnf, nd0 = w.wvnd0;
  const int a = p % 3 == 0 ? 3 : p % 3;
  if (a == 3) {
    for (int k = 1; k <= nd0; ++k) w.bspec(2, k) += w.bspec(1, k);
    e1(2) += e1(1);
  }
  const int ngroups = (nf - a + 3) / 3;
  std::array<float, kWaveMaxBins> row{};
  float wsum = 1.0f, ih = 0.0f;  // weights of the last three-bin group
  for (int m = 1; m <= ngroups; ++m) {
    const int c = a + 3 * (m - 1);
    float fc = f(c), v1;
    if (c == 1 || c == nf) {
      const int i1 = c == 1 ? 1 : nf - 1;
      for (int k = 1; k <= nd0; ++k) row[k - 1] = (w.bspec(i1, k) + w.bspec(i1 + 1, k)) / 3.0f;
      v1 = (e1(i1) + e1(i1 + 1)) / 3.0f;
    } else {
      const float ic = (f(c + 1) - f(c - 1)) / 2.0f;
      const float id = c == 2 ? ic : (f(c) - f(c - 2)) / 2.0f;
      ih = c + 2 <= nf ? (f(c + 2) - f(c)) / 2.0f : ic;
      wsum = id + ic + ih;
      for (int k = 1; k <= nd0; ++k)
        row[k - 1] = (id * w.bspec(c - 1, k) + ic * w.bspec(c, k) + ih * w.bspec(c + 1, k)) / wsum;
      v1 = (id * e1(c - 1) + ic * e1(c) + ih * e1(c + 1)) / wsum;
    }
    if (m == ngroups && c == nf - 2) {
      for (int k = 1; k <= nd0; ++k) row[k - 1] += ih * w.bspec(nf, k) / wsum;
      v1 += ih * e1(nf) / wsum;
    }
    for (int k = 1; k <= nd0; ++k) w.bspec(m, k) = row[k - 1];
    e1(m) = v1;
    f(m) = fc;
  }
  for (int i = ngroups + 1; i <= nf; ++i)
    for (int k = 1; k <= nd0; ++k) w.bspec(i, k) = 0.0f;
  w.wvnf = ngroups;
  p = std::min((p - a) / 3 + 1, ngroups);
  con_lines({" ", fmt::format("New group total frequency bin = {}", ngroups),
             values_line("New group fixed frequency bin =", f, 1, ngroups),
             values_line("Normalized 1-D spec =", e1, 1, ngroups, inverse_or_one(e1(p))),
             peak_line("New Peak Index=", p, f(p))});
  if (wave_opts.ibnd >= 1) w.wvfp = f(p);
}

// Under wind the spectrum gets one bin above its top (half the top bin's density) for the wind
// sea to grow into, and under a storm (25 m/s or more) one empty bin below its first.
void extend_under_wind(int& p) {
  auto& w = wave_def;
  auto& f = w.wvfreq;
  auto& e1 = w.wvspec1d;
  const int nd0 = w.wvnd0;
  int nf = w.wvnf;
  for (int k = 1; k <= nd0; ++k) w.bspec(nf + 1, k) = 0.5f * w.bspec(nf, k);
  f(nf + 1) = 2.0f * f(nf) - f(nf - 1);
  ++nf;
  e1(nf) = 0.5f * e1(nf - 1);
  if (w.wvws >= 25.0f) {
    const float f0 = 2.0f * f(1) - f(2);
    if (f0 > 0.001f && f(1) > 0.1f) {
      for (int i = nf; i >= 1; --i) {
        f(i + 1) = f(i);
        e1(i + 1) = e1(i);
        for (int k = 1; k <= nd0; ++k) w.bspec(i + 1, k) = w.bspec(i, k);
      }
      f(1) = f0;
      for (int k = 1; k <= nd0; ++k) w.bspec(1, k) = 0.0f;
      ++nf;
      ++p;
    }
  }
  w.wvnf = nf;
  con_lines({" ", fmt::format("Final total frequency bin = {}", nf),
             values_line("Final fixed frequency bin =", f, 1, nf),
             values_line("Normalized 1-D spec =", e1, 1, nf, inverse_or_one(e1(p))),
             peak_line("New Peak Index=", p, f(p))});
  if (wave_opts.ibnd >= 1) w.wvfp = f(p);
}

// Densities become bin energies E dtheta df; Hs = 4 sqrt(sum of the bin energies).
// Returns the sums of the energies times cos and sin of their directions.
std::array<double, 2> energy_per_bin() {
  auto& w = wave_def;
  double e = 0.0, sx = 0.0, sy = 0.0;
  for (int i = 1; i <= w.wvnf; ++i)
    for (int k = w.wvnd1; k <= w.wvnd; ++k) {
      float& v = w.bspec(i, k);
      v = w.wvdtheta * v * w.wvdf(i);
      e += v;
      sx += static_cast<double>(v) * w.wvcosth(k);
      sy += static_cast<double>(v) * w.wvsinth(k);
    }
  w.wvhs0 = 4.0f * static_cast<float>(std::sqrt(std::max(0.0, e)));
  con_lines({" ", fmt::format("Check 4*sqrt(E) = {:.4f} m", w.wvhs0)});
  return {sx, sy};
}

// Wind-wave limit: a sea smaller than the local wind can make is raised to
//   Hw = U^1.5 / (17.8 sqrt(g fp)) cos(wd - thm) |sin wd|,
// thm the mean wave direction; the boundary rows get the factor (d / dmax)^(1/4) of their
// depth, so shallower rows of the offshore column carry less of the raised energy.
void wind_wave_limit(const std::array<double, 2>& s) {
  auto& w = wave_def;
  const float thm = static_cast<float>(std::atan2(s[1], s[0]));
  const float hw = std::pow(w.wvws, 1.5f) / (17.8f * std::sqrt(w.grav * w.wvfp)) *
                   std::cos(w.wvwd - thm) * std::fabs(std::sin(w.wvwd));
  if (!(hw > w.wvhs0)) return;
  con_lines({fmt::format("Max Windwave(m) = {:.4f} m, wind speed = {:.4f}", hw, w.wvws),
             "*** Inflat incident wave ***"});
  const float r = (hw / w.wvhs0) * (hw / w.wvhs0);
  for (std::size_t n = 0; n < w.bspec.size(); ++n) w.bspec.data()[n] *= r;
  w.wvhs0 = hw;
  float dmax = w.wvdcase(1, 1);
  for (int j = 1; j <= w.wvnj; ++j) dmax = std::max(dmax, w.wvdcase(1, j));
  if (!(dmax > 0.0f)) return;
  for (int j = 1; j <= w.wvnj; ++j)
    w.wvbfac(j) *= std::pow(std::fabs(w.wvdcase(1, j)) / dmax, 0.25f);
}

}  // namespace

void wave_prepare_spectrum() {
  auto& w = wave_def;
  const float hs_in = w.wvhs0;  // the incident height as the case grid reported it

  seed_empty_at_top();
  int p = one_d_spectrum_and_peak();
  if (w.wvws > 10.0f || w.windfound != 0) wave_opts.iwvbk = 2;
  w.wvwd *= w.deg2rad;
  if (w.wvws >= 0.1f) {
    wind_sea_weights();
    if (static_cast<double>(hs_in) < 0.05) wind_sea_spectrum();
  } else {
    fold_tails(p);
  }
  if (w.wvnf >= 18 && w.wvdf(2) <= 2.0f) merge_in_threes(p);
  if (w.wvws >= 0.1f) extend_under_wind(p);
  wave_bin_widths(w.wvfreq, w.wvnf, w.wvdf);
  const auto s = energy_per_bin();
  if (hs_in > 0.01f && wave_opts.ibnd == 0 && w.wvws >= 5.0f) wind_wave_limit(s);
}

}  // namespace zor
