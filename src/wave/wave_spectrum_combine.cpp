// The fast mode, the spectrum points of a nesting record and the child-grid turn of the
// incident spectrum.
//
// Fast mode. With D_k = sum_i E(f_i, k) the energy of bin k at theta_k = k dtheta - pi/2, the
// mean direction and the directional spread of the spectrum are
//   theta_m = sum_k D_k theta_k / sum_k D_k,
//   sigma = sqrt(sum_k D_k theta_k^2 / sum_k D_k - theta_m^2).
// A narrow spectrum (sigma < 0.2 rad) without wind is carried by the seven bins around its mean
// direction and the bins from them to the one along the march, into which it refracts on its
// way to the shore, scaled so that they hold the whole height. Any other is regrouped into n
// wide bins (n + 1 to the half plane as the narrow ones): each frequency row's energy is shared
// out over them so that the row keeps its mean direction and its radiation stresses
// (wave_fast_bins.cpp), and the densities (per radian) are scaled by the ratio of the bin
// widths, so that the energy is kept. A spectrum the wide bins cannot hold so (one reaching far
// beyond the outermost wide bin) keeps its 35 bins, with a warning.
//
// Nesting. A record of a nesting run gives the spectra of several points of the parent grid's
// output along the child grid's offshore column. The pass propagates their mean spectrum; each
// offshore cell scales it by its energy factor and turns it by its direction shift, both taken
// from the points: the values of a point within 5 m of the cell, or else the means over all
// points weighted by the inverse square distance,
//   v_j = sum_p v_p / d_pj^2 / sum_p 1 / d_pj^2.
// Two points are added at the ends of the offshore column, each with the values of the point
// nearest to it, so that the ends take the values of their nearest point rather than a mean.
//
// Child-grid turn. Directions of the parent's spectra are measured from the parent grid's
// axes; a child grid whose azimuth lies delta degrees below the parent's sees them turned by
// delta, that is by R = delta / dtheta bins.
#include "wave/wave_spectrum_combine.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "base/console.h"
#include "base/fatal.h"
#include "wave/wave_def.h"
#include "wave/wave_fast_bins.h"
#include "wave/wave_lib.h"
#include "wave/wave_spectrum.h"

namespace zor {

namespace {

// Number of bins of the fast mode's spectra.
constexpr int kFastModeBins = 35;

// Bins that share the half plane: with one pass per case n bins lie inside it (the bin width is
// 180 / (n + 1) degrees), with two passes per case they fill it (180 / n degrees).
int spec_bins_per_half_plane(int nbins) { return wave_opts.iview >= 1 ? nbins : nbins + 1; }

// The directions of n bins over the half plane of the pass (wave_spectrum_setup.cpp's
// bin_directions).
DirectionBins half_plane_bins(int nbins) {
  const double step = wave_def.pi2 * 2.0 / spec_bins_per_half_plane(nbins);
  const double first = step - wave_def.pi2 - (wave_opts.iview >= 1 ? step / 2.0 : 0.0);
  return {first, step};
}

// Regroups the 35 bins of one frequency row into nd wide bins (the first nd entries of the
// row), each narrow bin's energy shared out so that the row keeps its mean direction and its
// radiation stresses (fast_wide_bins), and scales the whole row by the ratio of the old bin
// width to the new: densities per radian spread over bins g times as wide keep the energy.
template <class Row>
void fast_regroup_row(Row&& at, int nd) {
  std::array<float, kFastModeBins> narrow{};
  std::array<float, kFastModeBins> wide{};
  for (int k = 1; k <= kFastModeBins; ++k) narrow[k - 1] = at(k);
  fast_wide_bins(narrow, half_plane_bins(kFastModeBins),
                 std::span<float>(wide.data(), static_cast<std::size_t>(nd)), half_plane_bins(nd));
  for (int m = 1; m <= nd; ++m) at(m) = wide[m - 1];
  const float scale = static_cast<float>(spec_bins_per_half_plane(nd)) /
                      static_cast<float>(spec_bins_per_half_plane(kFastModeBins));
  for (int k = 1; k <= kFastModeBins; ++k) at(k) *= scale;
}

// Whether nd wide bins hold every frequency row of a spectrum of 35 bins (fast_wide_bins): each
// row's direction kept within half a degree and, for a row reaching beyond the outermost wide
// bins, its stresses within 3 %. Where they do not, `mean_deg` is the spectrum's mean direction
// (degrees), that of the sum of its energy vectors.
template <class Spec>
bool fast_spectrum_held(Spec&& at, int nf, int nd, double& mean_deg) {
  std::array<float, kFastModeBins> narrow{};
  std::array<float, kFastModeBins> wide{};
  const DirectionBins nb = half_plane_bins(kFastModeBins);
  bool held = true;
  for (int i = 1; i <= nf && held; ++i) {
    for (int k = 1; k <= kFastModeBins; ++k) narrow[k - 1] = at(i, k);
    held = fast_wide_bins(narrow, nb, std::span<float>(wide.data(), static_cast<std::size_t>(nd)),
                          half_plane_bins(nd));
  }
  if (held) return true;
  double s = 0.0, c = 0.0;
  for (int i = 1; i <= nf; ++i)
    for (int k = 1; k <= kFastModeBins; ++k) {
      s += at(i, k) * std::sin(nb.at(k));
      c += at(i, k) * std::cos(nb.at(k));
    }
  mean_deg = std::atan2(s, c) * kRadToDegD;
  return false;
}

// Whether nd wide bins hold the pass's spectrum and, in a nesting run, the further points'
// spectra that wave_nest_points regroups alike; `mean_deg` as above, of the first not held.
bool fast_wide_bins_hold(int nd, double& mean_deg) {
  const auto& w = wave_def;
  if (!fast_spectrum_held([&](int i, int k) { return w.bspec(i, k); }, w.bspec.size(1), nd,
                          mean_deg))
    return false;
  if (wave_opts.ibnd <= 0 || (w.ipass == 2 && w.spec2found == 0)) return true;
  for (int p = 2; p <= w.wvnspec; ++p)
    if (!fast_spectrum_held([&](int i, int k) { return w.wvnestspec(p, i, k); },
                            w.wvnestspec.size(2), nd, mean_deg))
      return false;
  return true;
}

// Energy (sum of the densities) and the sums of the densities times the sine and the cosine of
// their bin direction, over the frequencies and the bins of the pass.
struct PointSums {
  double e = 0.0, s = 0.0, c = 0.0;
};
template <class Spec>
PointSums nest_point_sums(Spec&& spec) {
  const auto& w = wave_def;
  PointSums r;
  for (int i = 1; i <= w.wvnf; ++i)
    for (int k = w.wvnd1; k <= w.wvnd; ++k) {
      const double e = spec(i, k);
      r.e += e;
      r.s += e * w.wvsinth(k);
      r.c += e * w.wvcosth(k);
    }
  return r;
}

// Positions of the offshore column of the pass: its first cell's corner and the unit vector
// along the column, in the flow model's frame, and the widths of its cells in pass order.
// The first (or only) pass propagates from the grid's column i = 1, starting at the grid's
// origin along its j axis (-sin az, cos az). The second pass runs on the grid turned by 180
// degrees: it starts at the grid's far corner (the end of the last column, i = ni, j = nj) and
// runs back along the j axis.
struct OffshoreColumn {
  double x0, y0, ux, uy;
  bool reversed;  // cells in the order j = nj .. 1 of the grid
};
OffshoreColumn nest_offshore_column() {
  const auto& w = wave_def;
  const double sn = w.wvsinaz, cs = w.wvcosaz;
  if (w.ipass != 2) return {w.wvx0, w.wvy0, -sn, cs, false};
  double xlen = 0.0, ylen = 0.0;
  for (int i = 1; i <= w.wvni; ++i) xlen += w.wvdx(i);
  for (int j = 1; j <= w.wvnj; ++j) ylen += w.wvdy(j);
  return {w.wvx0 + xlen * cs - ylen * sn, w.wvy0 + xlen * sn + ylen * cs, sn, -cs, true};
}

double nest_dist2(double x1, double y1, double x2, double y2) {
  return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}

// Energy factor and direction shift of every cell of the offshore column from the points
// 1..np + 2 (the last two added at the column's ends).
void nest_spread_offshore(int np) {
  auto& w = wave_def;
  const auto col = nest_offshore_column();
  double len = 0.0;
  for (int j = 1; j <= w.wvnj; ++j) len += w.wvdy(j);
  // Positions of the points; the added two at the ends of the column.
  const auto px = [&](int p) {
    return p <= np ? double{w.wvnestx(p)} : col.x0 + (p == np + 2 ? len * col.ux : 0.0);
  };
  const auto py = [&](int p) {
    return p <= np ? double{w.wvnesty(p)} : col.y0 + (p == np + 2 ? len * col.uy : 0.0);
  };
  for (int a = np + 1; a <= np + 2; ++a) {
    int near = 1;
    double dmin = nest_dist2(px(a), py(a), px(1), py(1));
    for (int p = 2; p <= np; ++p) {
      const double d = nest_dist2(px(a), py(a), px(p), py(p));
      if (d < dmin) {
        dmin = d;
        near = p;
      }
    }
    w.wvnestet(a) = w.wvnestet(near);
    w.wvnestdir(a) = w.wvnestdir(near);
  }

  double s = 0.0;  // distance of the cell's corner from the column's start
  for (int j = 1; j <= w.wvnj; ++j) {
    const double x = col.x0 + s * col.ux, y = col.y0 + s * col.uy;
    s += w.wvdy(col.reversed ? w.wvnj + 1 - j : j);
    int close = 0;
    double sw = 0.0, sf = 0.0, sd = 0.0;
    for (int p = 1; p <= np + 2; ++p) {
      const double d = nest_dist2(x, y, px(p), py(p));
      if (d < 25.0) {
        close = p;
      } else {
        sw += 1.0 / d;
        sf += w.wvnestet(p) / d;
        sd += w.wvnestdir(p) / d;
      }
    }
    if (close > 0) {
      w.wvbfac(j) = w.wvnestet(close);
      w.wvbdir(j) = w.wvnestdir(close);
    } else {
      w.wvbfac(j) = static_cast<float>(sf / sw);
      w.wvbdir(j) = static_cast<float>(sd / sw);
    }
  }
}

}  // namespace

void wave_fast_mode() {
  auto& w = wave_def;
  if (!(w.iprpc == -1 && w.wvnd0 == kFastModeBins)) return;
  con_lines({"********************** ", "* FAST MODE SELECTED * ", "********************** "});

  // Mean direction and spread of the 35 bins.
  const double dth = w.wvdtheta;
  double sd = 0.0, sdt = 0.0, sdt2 = 0.0;
  for (int k = 1; k <= kFastModeBins; ++k) {
    double d = 0.0;
    for (int i = 1; i <= w.wvnf; ++i) d += w.bspec(i, k);
    const double th = k * dth - w.pi2;
    sd += d;
    sdt += d * th;
    sdt2 += d * th * th;
  }
  const double mean = sdt / (sd + 1.0e-6);
  const double spread = std::sqrt(std::fabs(sdt2 / (sd + 1.0e-6) - mean * mean));

  if (spread < 0.2 && w.wvws < 0.1f) {
    // The seven bins around the mean direction (within the 35), reaching on to the bin along
    // the march, scaled to carry the whole height. The reference bin is the one nearest the
    // mean direction, counted from the middle bin 18 (along the march) so that halves round
    // alike on both sides: a direction and its mirror image keep mirrored bands. A sea that
    // crosses a slope turns toward the shore normal as it goes (a swell at 30 degrees from 20 m
    // reaches 3 m at 13 degrees, one at 80 degrees at 26): the bins between the sea's and the
    // normal carry it there. Seven bins about the sea's own lost what turned past their last
    // bin, 22 % of the height at 3 m for the swell at 30 degrees, 94 % for the one at 80.
    constexpr int middle = (kFastModeBins + 1) / 2;
    const double from_middle = (mean + w.pi2) / dth - middle;
    const int kbar =
        std::clamp(middle + static_cast<int>(std::lround(from_middle)), 1, kFastModeBins);
    w.wvnd1 = std::max(std::min(kbar - 3, middle), 1);
    w.wvnd = std::min(std::max(kbar + 3, middle), kFastModeBins);
    w.wvfast = 1;
    con_line(fmt::format("New Bin Indices = {} {}", w.wvnd1, w.wvnd));
    const float hband = wave_density_hs(w.wvnf, w.wvnd1, w.wvnd);
    if (hband > 0.01f) {
      const float r = (w.wvhs0 / hband) * (w.wvhs0 / hband);
      for (int i = 1; i <= w.wvnf; ++i)
        for (int k = w.wvnd1; k <= w.wvnd; ++k) w.bspec(i, k) *= r;
    }
    return;
  }

  // Wide bins: five on a calm sea, seven under wind. A sea the wide bins cannot hold (one
  // reaching far beyond the outermost, about 60 or 67.5 degrees) keeps the 35 bins.
  const int nd = w.wvws < 0.1f ? 5 : 7;
  double sea_deg = 0.0;
  if (!fast_wide_bins_hold(nd, sea_deg)) {
    warn(
        {fmt::format("WARNING: Fast mode: the {} wide bins cannot hold the sea about {:.1f} "
                     "degrees (its direction within 0.5 degree, its stresses within 3 %); it "
                     "keeps the {} bins",
                     nd, sea_deg, kFastModeBins)});
    return;
  }
  for (int i = 1; i <= w.bspec.size(1); ++i)
    fast_regroup_row([&](int k) -> float& { return w.bspec(i, k); }, nd);
  w.wvnd = nd;
  w.wvdtheta = 180.0f / static_cast<float>(spec_bins_per_half_plane(nd)) * w.deg2rad;
  w.wvfast = 2;
  con_line(fmt::format("New Total Direction Bins = {}", w.wvnd));
}

bool wave_nest_points(float& turn_bins) {
  auto& w = wave_def;
  turn_bins = 0.0f;
  // A second pass without its own spectrum file has no points: its calm spectrum is neither
  // scaled to the points' heights nor turned again (its wind is the first pass's, turned).
  if (wave_opts.ibnd <= 0 || (w.ipass == 2 && w.spec2found == 0)) return false;
  const int np = w.wvnspec;
  if (w.wvnestet.size() < np + 2) {
    w.wvnestet.resize(np + 2);
    w.wvnestdir.resize(np + 2);
  }

  // The first point's spectrum is the pass's; the others are added to it.
  const auto first = nest_point_sums([&](int i, int k) { return w.bspec(i, k); });
  w.wvnestet(1) = static_cast<float>(first.e);
  w.wvnestdir(1) = static_cast<float>(std::atan2(first.s, first.c));
  double ssum = first.s, csum = first.c;
  for (int p = 2; p <= np; ++p) {
    // The case's wind is the strongest of the points' (none in a run without wind input), its
    // peak frequency the lowest (the second file's last in the second pass), its water level
    // the highest.
    if (w.iprpc != 1) w.wvws = std::max(w.wvws, w.wvnestws(p));
    w.wvfp = w.ipass == 2 ? w.wvnestfp(p) : std::min(w.wvfp, w.wvnestfp(p));
    w.wvtide = std::max(w.wvtide, w.wvnesttide(p));

    if (w.wvfast == 2)
      for (int i = 1; i <= w.wvnestspec.size(2); ++i)
        fast_regroup_row([&](int k) -> float& { return w.wvnestspec(p, i, k); }, w.wvnd);
    for (int i = 1; i <= w.wvnf; ++i)
      for (int k = w.wvnd1; k <= w.wvnd; ++k) w.bspec(i, k) += w.wvnestspec(p, i, k);
    const auto pt = nest_point_sums([&](int i, int k) { return w.wvnestspec(p, i, k); });
    w.wvnestet(p) = static_cast<float>(pt.e);
    w.wvnestdir(p) = static_cast<float>(std::atan2(pt.s, pt.c));
    ssum += pt.s;
    csum += pt.c;
  }

  // The mean spectrum; each point's direction relative to the mean direction, in bins; its
  // energy relative to the points' mean energy.
  const float mean_dir = static_cast<float>(std::atan2(ssum, csum));
  const float inv_np = 1.0f / static_cast<float>(np);
  for (std::size_t n = 0; n < w.bspec.size(); ++n) w.bspec.data()[n] *= inv_np;
  double hs2 = 0.0, emean = 0.0;
  for (int p = 1; p <= np; ++p) {
    w.wvnestdir(p) = (w.wvnestdir(p) - mean_dir) / w.wvdtheta;
    hs2 += static_cast<double>(w.wvnesthsp(p)) * w.wvnesthsp(p);
    emean += w.wvnestet(p);
  }
  w.wvhsmax = static_cast<float>(std::sqrt(hs2 / np));
  emean /= np;
  if (emean > 0.0)
    for (int p = 1; p <= np; ++p) w.wvnestet(p) = static_cast<float>(w.wvnestet(p) / emean);

  nest_spread_offshore(np);

  // The parent grid's directions seen in the child grid.
  const float turn = w.wvnestaz - w.wvazim;
  w.wvwd += turn;
  float delta = turn;
  if (delta > 360.0f) delta -= 360.0f;
  if (delta < -360.0f) delta += 360.0f;
  const int nbins = spec_bins_per_half_plane(w.wvfast == 2 ? w.wvnd : w.wvnd0);
  turn_bins = static_cast<float>(nbins) * delta / 180.0f;
  return true;
}

void wave_child_turn(float turn_bins) {
  auto& w = wave_def;
  if (!(std::fabs(turn_bins) >= 0.01f)) return;
  con_lines(
      {" ", fmt::format("Child Grid total rotation bin(s) = {}", std::lround(turn_bins)), " "});
  const int d0 = w.wvnd1, nd = w.wvnd;
  const int n = static_cast<int>(turn_bins);  // truncated toward zero
  const float r = turn_bins - static_cast<float>(n);
  std::array<float, kWaveMaxBins + 2> old{};
  for (int i = 1; i <= w.wvnf; ++i) {
    if (n != 0) {
      // Whole bins; what is turned beyond the first or last bin piles up there.
      for (int k = d0; k <= nd; ++k) {
        old[k] = w.bspec(i, k);
        w.bspec(i, k) = 0.0f;
      }
      for (int k = d0; k <= nd; ++k) w.bspec(i, std::clamp(k + n, d0, nd)) += old[k];
    }
    if (std::fabs(r) >= 0.01f) {
      // The fraction of a bin; the share moved beyond the edge bin is dropped.
      for (int k = d0; k <= nd; ++k) old[k] = w.bspec(i, k);
      if (r > 0.0f) {
        w.bspec(i, d0) = (1.0f - r) * old[d0];
        for (int k = d0 + 1; k <= nd; ++k) w.bspec(i, k) = r * old[k - 1] + (1.0f - r) * old[k];
      } else {
        const float a = -r;
        for (int k = d0; k <= nd - 1; ++k) w.bspec(i, k) = (1.0f - a) * old[k] + a * old[k + 1];
        w.bspec(i, nd) = (1.0f - a) * old[nd];
      }
    }
  }
}

}  // namespace zor
