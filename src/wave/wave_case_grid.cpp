// The grid of a pass: the resets at the head of every pass and case, the depth of a coupled
// case from the flow model, the reports of the incident height, the calm short cut, the corner
// chosen as local origin by the wind with the incident spectrum turned to match, and the copy
// of the depth and the cell widths into the layout of the pass, the grid turned so that the
// corner chosen as local origin comes first.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_spectrum.h"

namespace zor {

namespace {

// Copies the depth of the case (still depth plus the record's water level) and the cell
// widths into the layout of the pass, the grid's corner `imod` taken as the origin:
//
//   imod  origin of the pass       depth(i, j) from the grid's cell      pass cells
//    0    lower left  (1, 1)       (i, j)                                 ni x nj
//    1    lower right (ni, 1)      (ni + 1 - j, i)                        nj x ni
//    2    upper right (ni, nj)     (ni + 1 - i, nj + 1 - j)               ni x nj
//    3    upper left  (1, nj)      (j, nj + 1 - i)                        nj x ni
//
// with ni, nj the grid as read. Every cell of the pass starts with the flag 1.
void wave_orient_copy() {
  auto& w = wave_def;
  const int gi = w.wvni, gj = w.wvnj;
  const bool turned = w.imod == 1 || w.imod == 3;
  w.ni = turned ? gj : gi;
  w.nj = turned ? gi : gj;
  wave_shape_pass(w.ni, w.nj);
  const int ni = w.ni, nj = w.nj;
  const float tide = w.wvtide;
  auto& d = w.wvdcase;
  const auto& depw = w.wvdepw;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      switch (w.imod) {
        case 1:
          d(i, j) = depw(gi + 1 - j, i) + tide;
          break;
        case 2:
          d(i, j) = depw(gi + 1 - i, gj + 1 - j) + tide;
          break;
        case 3:
          d(i, j) = depw(j, gj + 1 - i) + tide;
          break;
        default:
          d(i, j) = depw(i, j) + tide;
          break;
      }
    }
  for (int i = 1; i <= ni; ++i) {
    switch (w.imod) {
      case 1:
        w.wvdxc(i) = w.wvdy(i);
        break;
      case 2:
        w.wvdxc(i) = w.wvdx(gi + 1 - i);
        break;
      case 3:
        w.wvdxc(i) = w.wvdy(gj + 1 - i);
        break;
      default:
        w.wvdxc(i) = w.wvdx(i);
        break;
    }
  }
  for (int j = 1; j <= nj; ++j) {
    switch (w.imod) {
      case 1:
        w.wvdyc(j) = w.wvdx(gi + 1 - j);
        break;
      case 2:
        w.wvdyc(j) = w.wvdy(gj + 1 - j);
        break;
      case 3:
        w.wvdyc(j) = w.wvdx(j);
        break;
      default:
        w.wvdyc(j) = w.wvdy(j);
        break;
    }
  }
  w.wvmask.fill(1);
}

// A coupled case starts from the depth and the water level that the flow model put into the
// exchange fields; a level below -900 is a missing value and counts as 0. They replace the
// depth file and the water-level file in every coupled call.
void wave_coupled_depth() {
  auto& w = wave_def;
  for (int i = 1; i <= w.wvni; ++i)
    for (int j = 1; j <= w.wvnj; ++j) {
      const float eta = w.wveta(i, j) < -900.0f ? 0.0f : w.wveta(i, j);
      w.wvetaw(i, j) = eta;
      w.wvdepw(i, j) = w.wvdep(i, j) + eta;
    }
}

// Mean of the positive depths of the grid's column i = 1 (`column`) or of its row j =
// `index`; 10 m when the edge has no wet cell.
float orient_edge_depth(bool column, int index) {
  const auto& w = wave_def;
  const int n = column ? w.wvnj : w.wvni;
  double sum = 0.0;
  int count = 0;
  for (int c = 1; c <= n; ++c) {
    const float d = column ? w.wvdepw(index, c) : w.wvdepw(c, index);
    if (d > 0.0f) {
      sum += d;
      ++count;
    }
  }
  return count > 0 ? static_cast<float>(sum / count) : 10.0f;
}

// The corner of the grid from which the wind blows becomes the local origin, so that the pass
// marches downwind. With the wind direction in [-180, 180] degrees (measured from the grid's
// i axis toward its j axis):
//
//   |wd| <= 45         lower left  (imod 0)   offshore edge column i = 1, wind kept
//   |wd - 90| < 45     lower right (imod 1)   offshore edge row j = 1,    wd - 90
//   |wd + 90| < 45     upper left  (imod 3)   offshore edge row j = nj,   wd + 90
//   otherwise          upper right (imod 2)   offshore edge column i = ni, wd turned by 180
//
// In the last case the wind blows back out through the offshore column, and the incident
// spectrum, which enters through that column, is dropped: the pass computes the wind sea only.
void orient_by_wind() {
  auto& w = wave_def;
  if (w.wvwd > 180.0f) w.wvwd -= 360.0f;
  if (w.wvwd < -180.0f) w.wvwd += 360.0f;
  const float wd = w.wvwd;
  if (std::fabs(wd) <= 45.0f) {
    con_line("*** Set Local Lower-Left Corner as Origin");
    w.imod = 0;
  } else if (std::fabs(wd - 90.0f) < 45.0f) {
    con_line("*** Set Local Lower-Right Corner as Origin");
    w.imod = 1;
    w.wvwd = wd - 90.0f;
  } else if (std::fabs(wd + 90.0f) < 45.0f) {
    con_line("*** Set Local Upper-Left Corner as Origin");
    w.imod = 3;
    w.wvwd = wd + 90.0f;
  } else {
    con_line("*** Set Local Upper-Right Corner as Origin");
    w.imod = 2;
    w.wvwd = (wd < 0.0f ? wd + 360.0f : wd) - 180.0f;
    const float dropped = wave_density_hs(w.wvnf, w.wvnd1, w.wvnd);
    w.bspec.fill(0.0f);
    w.wvhs0 = 0.0f;
    con_line("Original 4*sqrt(E) =" + fmt_F(0.0, 10, 4) + " m");
    if (dropped > 0.01f)
      warn({fmt::format("WARNING: Wave case {}: the wind blows offshore ({:.1f} degrees from the "
                        "wave grid's i axis); the incident waves of Hs = {:.2f} m are dropped and "
                        "only the wind sea is computed",
                        w.itms, wd, dropped),
            "  With the option iprp other than 2 the grid keeps its orientation and the "
            "incident waves are propagated"});
  }
}

// Turns the incident spectrum with the grid by 90 degrees. In the pass turned to the lower
// right corner (imod 1) every direction decreases by 90 degrees, in the pass turned to the
// upper left (imod 3) it increases by 90 degrees. With m the centre bin (the bin of 0 degrees
// when the number of bins is odd), bin k + m lies 90 degrees above bin k, so the spectrum moves
// by m - 1 bins; energy turned beyond +-90 degrees leaves the half plane of the pass and is
// dropped. The energy entering through the new offshore edge is scaled by
// f = min(sqrt(d1 / d0), 1), d0 and d1 the mean wet depths of the old and the new offshore
// edge.
void orient_turn_spectrum() {
  auto& w = wave_def;
  auto& s = w.bspec;
  const int m = (wave_plane_bins() + 1) / 2;
  const int nd = w.wvnd;
  const float d0 = orient_edge_depth(true, 1);
  const float d1 = orient_edge_depth(false, w.imod == 1 ? 1 : w.wvnj);
  const float f = std::min(std::sqrt(d1 / d0), 1.0f);
  for (int i = 1; i <= w.wvnf; ++i) {
    if (w.imod == 1) {
      for (int k = 1; k <= m - 1; ++k) {
        s(i, k) = f * s(i, k + m);
        s(i, k + m) = 0.0f;
      }
      if (nd == 2 * m) {
        s(i, m) = f * s(i, nd);
        s(i, nd) = 0.0f;
      } else {
        s(i, m) = 0.0f;
      }
    } else {
      for (int k = 1; k <= m - 1; ++k) {
        s(i, k + m) = f * s(i, k);
        s(i, k) = 0.0f;
      }
      if (nd == 2 * m) s(i, nd) = f * s(i, m);
      s(i, m) = 0.0f;
    }
  }
  w.wvhs0 = wave_density_hs(w.wvnf, w.wvnd1, w.wvnd);
  con_line("Original 4*sqrt(E) =" + fmt_F(w.wvhs0, 10, 4) + " m");
}

// A pass whose waves are not propagated: its results take the given values everywhere.
void wave_fixed_results(float hgt1, float per, float hgt2, float per2) {
  auto& w = wave_def;
  w.wvhgt1.fill(hgt1);
  w.wvper.fill(per);
  w.wvdir.fill(0.0f);
  w.wvhgt2.fill(hgt2);
  w.wvper2.fill(per2);
  w.wvdir2.fill(0.0f);
}

}  // namespace

bool wave_pass_start() {
  auto& w = wave_def;
  const auto& o = wave_opts;

  // Fields every pass starts from afresh.
  w.bspec.fill(0.0f);
  w.wvspec1d.fill(0.0f);
  w.wvwdist.fill(0.0f);
  w.wvbrk.fill(0);
  w.wvdiss.fill(0.0f);
  w.wvmud.fill(0.0f);
  for (auto* a : {&w.wsxx, &w.wsyy, &w.wsxy}) a->fill(0.0f);
  // The waves reflected back offshore are the pass's own: a pass that is not propagated has
  // none (not those of the pass before).
  w.wvhgt2.fill(0.0f);
  w.wvper2.fill(1.0f);
  w.wvdir2.fill(0.0f);
  w.fmound.fill(0);
  // The point spectra of a pass that is not propagated (calm sea, a second pass without waves)
  // are none, not the spectra of the pass before.
  w.wvsppt.fill(0.0f);
  w.wvmask.fill(1);
  w.wvbfac.fill(1.0f);
  w.rucoef.fill(1.0f);
  w.wvdrowmin.fill(999.0f);
  w.wvnd1 = 1;
  w.wvfast = 0;
  w.irowstr = 10000;
  w.iprpc = o.iprp;
  // The second pass goes on from the currents, wind, forces, partitions and energy fluxes of
  // the first.
  if (w.ipass < 2) {
    for (auto* a : {&w.wvcu, &w.wvcv, &w.wvwx, &w.wvwy, &w.wvfx, &w.wvfy, &w.wvhswell, &w.wvhsea,
                    &w.wvtswell, &w.wvtsea, &w.wvdswell, &w.wvdsea, &w.wvefx, &w.wvefy})
      a->fill(0.0f);
  }

  const std::string head = "inside time loop, itms = " + std::to_string(w.itms);
  con_lines({" ", head, " "});
  if (run_def.runmode == 3) diag_append({head});

  w.wvnf = w.wvnf0;
  w.wvnd = w.wvnd0;
  for (int i = 1; i <= w.wvfreq.size(); ++i) w.wvfreq(i) = w.wvfreq0(i);

  if (w.ipass < 2) {
    if (run_def.runmode == 3)
      wave_coupled_depth();
    else if (w.itms >= 2)
      wave_case_water_level();
    return true;
  }

  // Second pass: the wind direction of the first pass (radians by now) measured in the grid
  // turned by 180 degrees, in degrees.
  float wd = w.wvwd / kDegToRad;
  if (wd < 0.0f) wd += 360.0f;
  w.wvwd = wd - 180.0f;
  if (w.spec2found == 1) return true;
  w.wvhs0 = 0.0f;
  // Without a second spectrum, a wind along the first pass's direction (within 60 degrees)
  // brings no waves to the turned grid: the pass is not computed.
  if (std::fabs(w.wvwd) >= 120.0f && w.windfound == 0) {
    w.wvhgt1.fill(0.0f);
    w.wvper.fill(0.0f);
    w.wvdir.fill(0.0f);
    w.imod = 2;
    wave_orient_copy();
    return false;
  }
  return true;
}

bool wave_case_grid() {
  auto& w = wave_def;
  const auto& o = wave_opts;

  // The second pass always runs on the grid turned by 180 degrees.
  if (w.ipass == 2) {
    con_lines({" ", "*** Set Local Upper-Right Corner as Origin"});
    w.imod = 2;
    wave_orient_copy();
    return true;
  }

  const std::string hs = "Original 4*sqrt(E) :" + fmt_F(w.wvhs0, 10, 4) + " m";
  con_line(hs);
  if (run_def.runmode == 3) diag_append({hs});
  con_line("isteer,iidate = " + std::to_string(w.isteer) + " " + std::to_string(w.iidate));

  // Calm sea: no wind and an incident height below the calm threshold. The grid gets the calm
  // results (height 0.01 m, period 1 s) without propagation.
  if (w.windfound != 0) w.wvws = 1.0f;
  if (w.wvws < 0.1f && w.isteer == 0 && w.wvhs0 < w.wvhsmin) {
    w.imod = 0;
    wave_orient_copy();
    w.npropi = w.ni;
    w.npropj = w.nj;
    wave_fixed_results(0.01f, 1.0f, 0.0f, 1.0f);
    for (int i = 1; i <= w.ni; ++i)
      con_lines({"Column " + std::to_string(i), "Average wave height = " + fmt_F(0.01, 10, 4)});
    return false;
  }

  // Orientation: the first pass of a full-plane case keeps the grid as read. A one-pass case
  // without incident waves is driven by its wind, and so is every one-pass case with the
  // option iprp 2: the grid turns so that its pass marches downwind.
  w.imod = 0;
  if (w.ipass == 0) {
    if (o.ibnd > 0 && w.wvhs0 < 0.01f) w.wvhs0 = 0.02f;
    if (w.wvws >= 0.1f && w.wvhs0 < 0.01f) w.iprpc = 2;
    if (w.wvws >= 0.1f && w.iprpc == 2) orient_by_wind();
    con_line(" ");
  }
  if (w.imod == 1 || w.imod == 3) orient_turn_spectrum();
  wave_orient_copy();
  return true;
}

}  // namespace zor
