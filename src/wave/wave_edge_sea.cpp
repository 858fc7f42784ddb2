// The sea outside an open lateral edge of the march.
//
// An open lateral edge lets waves leave the grid freely, and the waves that cross it into the
// grid are those the march would have met just outside it. Where the bed is laterally uniform
// at the edge (its depth contours run across the edge), the sea outside is that of the edge
// cell itself, and the edge takes the cell's own value. Where the bed slopes across the edge (a
// wave grid turned against the depth contours, a bay whose sides cross the edge), the cell's own
// sea is not the one outside: a sea crossing the edge over a depth that varies along it would
// bring in the wrong waves, and the error spreads along the rays into the grid.
//
// There the sea outside is taken as the offshore sea (the spectrum the first row holds at the
// edge), as it stands where the depth is that of the offshore row (the mean depth of its wet
// cells), refracted and shoaled over straight, parallel depth contours to the edge cell's
// depth. The contours' normal points down the local bed slope; for each frequency each bin's
// direction turns by Snell's law and its energy shoals,
//
//   k sin(theta - phi) = k0 sin(theta0 - phi),
//   E(theta) dtheta = E0(theta0) dtheta0 Cg0 cos(theta0 - phi) / (Cg cos(theta - phi)),
//
// phi the direction of the contours' normal, k0 and Cg0 at the offshore row's depth, k and Cg
// at the edge cell's (linear theory; Longuet-Higgins 1957, "On the transformation of a
// continuous spectrum by refraction", Proc. Camb. Phil. Soc. 53). The turned energy is shared
// between the two bins around its new direction. Energy turned back (sin >= 1) does not reach
// the edge. The rule holds without wind (a growing sea outside is not the offshore one) and
// where the edge cell does not break (a breaking sea outside is limited by the depth, as the
// cell's own is); elsewhere the edge keeps the cell's own value.
//
// The march counts the energy flux that enters through each edge over such a bed, against the
// flux entering through the offshore row, and warns when an edge brings in a share of it: the
// refracted sea is exact only over straight contours, and the edge's waves reach into the grid
// as far as the sea travels across it from the first such row.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/fatal.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"
#include "wave/wave_sources.h"

namespace zor {

namespace edge_sea {

constexpr float kFloorDepth = 0.01f;     // depth floor of the dispersion relation (m)
constexpr float kFlatSlope = 1.0e-4f;    // a bed slope across the edge below this is flat
constexpr float kAcrossShare = 0.02f;    // ... and so is one below this share of the slope along
constexpr float kLeastCos = 0.01f;       // cos of the angle to the normal at a caustic
constexpr double kWarnShare = 0.05;      // share of the entering flux that earns the warning
constexpr float kSteepest = 1.4835299f;  // 85 degrees: the steepest ray the margin follows

float depth(int i, int j) { return std::max(kFloorDepth, wave_def.wvdcase(i, j)); }
bool wet(int i, int j) {
  const auto& w = wave_def;
  return w.wvdcase(i, j) >= kFloorDepth && w.wvmask(i, j) >= 1;
}

// Wavenumber and group speed of frequency f (Hz index) in depth h, without current.
void speeds(int f, float h, float& k, float& cg) {
  const auto& w = wave_def;
  float c = 0.0f, s = 0.0f;
  DISPERSION_CURRENT(0.0f, h, 0.0f, 0.0f, w.twopi * w.wvfreq(f), c, cg, s, k);
}

// Direction (rad, from the march toward +j) of the normal to the depth contours at the edge
// cell je of row i, pointing down the bed toward shallower water; false where the bed is flat
// across the edge (the cell's own sea is then the one outside).
bool contour_normal(int i, int je, int jin, float& phi) {
  const auto& w = wave_def;
  if (!wet(i, jin)) return false;
  const float dy = 0.5f * (w.wvdyc(je) + w.wvdyc(jin));
  const float sy = (depth(i, jin) - depth(i, je)) / dy * (jin > je ? 1.0f : -1.0f);
  const int ni = w.ni;
  const int ia = i > 1 && wet(i - 1, je) ? i - 1 : i;
  const int ib = i < ni && wet(i + 1, je) ? i + 1 : i;
  float sx = 0.0f;
  if (ib > ia) {
    float dx = 0.0f;
    for (int r = ia; r < ib; ++r) dx += 0.5f * (w.wvdxc(r) + w.wvdxc(r + 1));
    sx = (depth(ib, je) - depth(ia, je)) / dx;
  }
  if (!(std::fabs(sy) > std::max(kFlatSlope, kAcrossShare * std::fabs(sx)))) return false;
  phi = std::atan2(-sy, -sx);
  return true;
}

}  // namespace edge_sea

bool wave_edge_refracts(int i, int je, float& phi) {
  const auto& w = wave_def;
  const int nj = w.nj;
  if (i < 2 || nj < 2 || w.isweep1 != 0) return false;
  if (w.wvws >= kCalmWind || w.windfound != 0) return false;
  if (w.wvmask(i, je) != 2 || w.wvbrk(i, je) != 0) return false;
  return edge_sea::contour_normal(i, je, je == 1 ? 2 : nj - 1, phi);
}

void wave_edge_sea(int i, int je, float phi, int f, float* e) {
  const auto& w = wave_def;
  const int d0 = w.wvnd1, nd = w.wvnd, side = je == 1 ? 1 : 2;
  for (int m = d0; m <= nd; ++m) e[m] = 0.0f;
  float k0 = 0.0f, cg0 = 0.0f, k = 0.0f, cg = 0.0f;
  edge_sea::speeds(f, w.wvedgedep0, k0, cg0);
  edge_sea::speeds(f, edge_sea::depth(i, je), k, cg);
  if (!(k > 0.0f) || !(cg > 0.0f)) return;
  const float lo = w.wvtheta(d0), dth = w.wvdtheta;
  for (int m = d0; m <= nd; ++m) {
    const float e0 = w.wvedgespec(f, m, side);
    if (!(e0 > 0.0f)) continue;
    const float a0 = w.wvtheta(m) - phi;
    const float s = k0 / k * std::sin(a0);
    if (!(std::fabs(s) < 1.0f)) continue;  // turned back before the edge
    const float c0 = std::cos(a0);
    const float c = std::copysign(std::sqrt(1.0f - s * s), c0);
    if (std::fabs(c) < edge_sea::kLeastCos || std::fabs(c0) < edge_sea::kLeastCos) continue;
    float t = phi + std::atan2(s, c);
    if (t > w.pi) t -= w.twopi;
    if (t <= -w.pi) t += w.twopi;
    const float x = (t - lo) / dth;                                     // bin position from d0
    if (x < -0.5f || x > static_cast<float>(nd - d0) + 0.5f) continue;  // leaves the half plane
    const float en = e0 * (cg0 * c0) / (cg * c);
    const float xc = std::clamp(x, 0.0f, static_cast<float>(nd - d0));
    const int b = std::min(static_cast<int>(xc), nd - d0);
    const float r = xc - static_cast<float>(b);
    e[d0 + b] += (1.0f - r) * en;
    if (r > 0.0f) e[d0 + b + 1] += r * en;
  }
}

void wave_edge_start() {
  auto& w = wave_def;
  const int nj = w.nj, nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  for (int side = 1; side <= 2; ++side) {
    const int je = side == 1 ? 1 : nj;
    for (int f = 1; f <= nf; ++f)
      for (int m = d0; m <= nd; ++m) w.wvedgespec(f, m, side) = w.wvspec(je, f, m);
    w.wvedgeflux[side - 1] = 0.0;
    w.wvedgefirst[side - 1] = 0;
    w.wvedgereach[side - 1] = 0.0f;
    w.wvedgedir[side - 1] = 0.0f;
  }
  // The depth at which the incident sea holds: the mean depth of the offshore row's wet cells.
  double sum = 0.0;
  int n = 0;
  for (int j = 1; j <= nj; ++j)
    if (w.wvdcase(1, j) > edge_sea::kFloorDepth) {
      sum += w.wvdcase(1, j);
      ++n;
    }
  w.wvedgedep0 = n > 0 ? static_cast<float>(sum / n) : edge_sea::depth(1, 1);
  // The flux entering through the offshore row: E Cg cos(theta) across each cell's width.
  double in = 0.0;
  for (int j = 1; j <= nj; ++j) {
    const float h = edge_sea::depth(1, j);
    for (int f = 1; f <= nf; ++f) {
      float k = 0.0f, cg = 0.0f;
      edge_sea::speeds(f, h, k, cg);
      double s = 0.0;
      for (int m = d0; m <= nd; ++m) s += static_cast<double>(w.wvspec(j, f, m)) * w.wvcosth(m);
      in += s * cg * w.wvdyc(j);
    }
  }
  w.wvedgein = std::max(0.0, in);
}

void wave_edge_tally(int i) {
  auto& w = wave_def;
  const int nj = w.nj, nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  float e[kWaveMaxBins + 2];
  for (int side = 1; side <= 2; ++side) {
    const int je = side == 1 ? 1 : nj;
    const float sign = side == 1 ? 1.0f : -1.0f;  // entering: toward +j below, -j above
    float phi = 0.0f;
    if (wave_edge_refracts(i, je, phi)) {
      double flux = 0.0, sx = 0.0, sy = 0.0;
      for (int f = 1; f <= nf; ++f) {
        wave_edge_sea(i, je, phi, f, e);
        float k = 0.0f, cg = 0.0f;
        edge_sea::speeds(f, edge_sea::depth(i, je), k, cg);
        for (int m = d0; m <= nd; ++m) {
          const float across = sign * w.wvsinth(m);
          if (!(across > 0.0f) || !(e[m] > 0.0f)) continue;
          flux += static_cast<double>(e[m]) * cg * across * w.wvdxc(i);
          sx += static_cast<double>(e[m]) * w.wvcosth(m);
          sy += static_cast<double>(e[m]) * w.wvsinth(m);
        }
      }
      if (flux > 0.0) {
        w.wvedgeflux[side - 1] += flux;
        if (w.wvedgefirst[side - 1] == 0) w.wvedgefirst[side - 1] = i;
        w.wvedgedir[side - 1] = static_cast<float>(std::atan2(std::fabs(sy), std::max(sx, 0.0)));
      }
    }
    // From the first row that lets such a sea in, the distance it travels across the grid.
    if (w.wvedgefirst[side - 1] > 0)
      w.wvedgereach[side - 1] +=
          w.wvdxc(i) * std::tan(std::min(w.wvedgedir[side - 1], edge_sea::kSteepest));
  }
}

void wave_edge_report() {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  const double total = w.wvedgein + w.wvedgeflux[0] + w.wvedgeflux[1];
  if (!(total > 0.0)) return;
  for (int side = 1; side <= 2; ++side) {
    const double share = w.wvedgeflux[side - 1] / total;
    if (!(share >= edge_sea::kWarnShare) || w.wvedgewarned[side - 1] != 0) continue;
    w.wvedgewarned[side - 1] = 1;
    // The edge in the grid's own numbers: the index that stays the same along it.
    const int je = side == 1 ? 1 : nj;
    int gi1 = 0, gj1 = 0, gi2 = 0, gj2 = 0;
    wave_grid_cell(1, je, gi1, gj1);
    wave_grid_cell(std::min(2, ni), je, gi2, gj2);
    const std::string edge =
        ni >= 2 && gi1 == gi2 ? fmt::format("I = {}", gi1) : fmt::format("J = {}", gj1);
    warn({fmt::format("WARNING: {:.0f} % of the wave energy entering the wave grid comes in "
                      "through its lateral edge {} where the bed slopes across the edge",
                      100.0 * share, edge),
          "  The waves there are taken as the offshore sea refracted to the edge's depth over "
          "straight depth contours",
          fmt::format("  A margin of {:.0f} m on that side, beyond the area whose waves matter, "
                      "keeps them out of it",
                      std::ceil(w.wvedgereach[side - 1]))});
  }
}

}  // namespace zor
