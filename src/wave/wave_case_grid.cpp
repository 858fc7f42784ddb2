// The grid of a pass: the resets at the head of every pass and case, the reports of the
// incident height, the calm short cut, and the copy of the depth and the cell widths into the
// layout of the pass, the grid turned so that the corner chosen as local origin comes first.
#include <cmath>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fortran_format.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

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
  w.fmound.fill(0);
  w.wvmask.fill(1);
  w.wvbfac.fill(1.0f);
  w.rucoef.fill(1.0f);
  w.wvdrowmin.fill(999.0f);
  w.wvnd1 = 1;
  w.wvfast = 0;
  w.irowstr = 10000;
  w.iprpc = o.iprp;
  // The second pass goes on from the currents, wind, forces and partitions of the first.
  if (w.ipass < 2) {
    for (auto* a : {&w.wvcu, &w.wvcv, &w.wvwx, &w.wvwy, &w.wvfx, &w.wvfy, &w.wvhswell, &w.wvhsea,
                    &w.wvtswell, &w.wvtsea, &w.wvdswell, &w.wvdsea})
      a->fill(0.0f);
  }

  const std::string head = "inside time loop, itms = " + std::to_string(w.itms);
  con_lines({" ", head, " "});
  if (run_def.runmode == 3) diag_append({head});

  w.wvnf = w.wvnf0;
  w.wvnd = w.wvnd0;
  for (int i = 1; i <= w.wvfreq.size(); ++i) w.wvfreq(i) = w.wvfreq0(i);

  if (w.ipass < 2) return true;

  // Second pass: the wind direction of the first pass (radians by now) measured in the grid
  // turned by 180 degrees, in degrees.
  float wd = w.wvwd / 0.017453292f;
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
  // without incident waves is driven by its wind.
  if (w.ipass == 0) {
    if (o.ibnd > 0 && w.wvhs0 < 0.01f) w.wvhs0 = 0.02f;
    if (w.wvws >= 0.1f && w.wvhs0 < 0.01f) w.iprpc = 2;
  }
  w.imod = 0;
  if (w.ipass == 0) con_line(" ");
  wave_orient_copy();
  return true;
}

}  // namespace zor
