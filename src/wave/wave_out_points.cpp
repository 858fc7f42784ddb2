// Outputs at single cells of the grid: the directional spectra and the wave values at the
// selected output cells of the options (spec.out, selhts.out), and the spectra at the nesting
// output cells, from which a nested (child) wave grid takes its incident waves (nest.out and
// nst.dat; wav.spc in the second pass of a full-plane case).
//
// The march keeps the spectral densities (m^2/Hz/rad) of every such cell in wvsppt: the
// selected cells first (1..|kout|), then the nesting cells. They are kept in the model's
// frequencies and direction bins; the files give them in the frequencies and bins of the
// incident spectrum file, one row of bins per input frequency.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "base/fatal.h"
#include "base/fortran_format.h"
#include "util/math_const.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"
#include "wave/wave_outputs.h"

namespace zor {

namespace {

using PtsRow = std::array<float, kWaveMaxBins>;

// The stamp at the head of a point record: the case index alone after five blanks when the
// case has no date, otherwise the date and index as in the stamp of the field files.
std::string pts_stamp() {
  const auto& w = wave_def;
  if (w.wvdatehi < 1) return std::string(5, ' ') + fmt_I(w.wvindex, 8);
  return wave_stamp_record();
}

// Densities of point p at model frequency m in the input's direction bins. After the fast mode
// regrouped the bins into ndm wide ones, the row is interpolated linearly back to the ndi input
// bins (the first and last bins of both sets pointing the same way) and scaled by
// (ndi + 1) / (ndm + 1), the ratio of the bin widths.
void pts_model_row(int p, int m, PtsRow& row) {
  const auto& w = wave_def;
  const int ndi = w.wvnd0;
  const auto& s = w.wvsppt;
  if (p > s.size(1)) {
    std::fill(row.begin(), row.begin() + ndi, 0.0f);
    return;
  }
  if (w.wvfast != 2) {
    for (int l = 1; l <= ndi; ++l) row[l - 1] = s(p, m, l);
    return;
  }
  const int ndm = w.wvnd;
  const float a = static_cast<float>(ndi - 1) / static_cast<float>(ndm - 1);
  const float c = static_cast<float>(ndi + 1) / static_cast<float>(ndm + 1);
  for (int l = 1; l <= ndi; ++l) {
    const float x = static_cast<float>(l - 1) / a;
    const int n = std::min(static_cast<int>(x) + 1, ndm);
    const float wt = (a * static_cast<float>(n) - static_cast<float>(l - 1)) / a;
    row[l - 1] = c * (wt * s(p, m, n) + (1.0f - wt) * s(p, m, std::min(n + 1, ndm)));
  }
}

// The densities of point p at input frequency k: none below the first model frequency, linear
// between the two model frequencies around it, and above the last model frequency that
// frequency's row falling linearly to zero at the last input frequency.
void pts_spectral_row(int p, int k, PtsRow& row, PtsRow& upper) {
  const auto& w = wave_def;
  const int ndi = w.wvnd0, nfi = w.wvnf0, nfm = w.wvnf;
  const auto& fm = w.wvfreq;
  const float f = w.wvfreq0(k);
  std::fill(row.begin(), row.begin() + ndi, 0.0f);
  if (nfm < 1 || fm(1) > f) return;
  if (f == fm(1)) {
    pts_model_row(p, 1, row);
    return;
  }
  if (f > fm(nfm)) {
    pts_model_row(p, nfm, row);
    const float span = w.wvfreq0(nfi) - fm(nfm);
    const float fac = span > 0.0f ? (w.wvfreq0(nfi) - f) / span : 0.0f;
    for (int l = 0; l < ndi; ++l) row[l] *= fac;
    return;
  }
  for (int m = 1; m <= nfm - 1; ++m) {
    if (!(fm(m) < f && f <= fm(m + 1))) continue;
    pts_model_row(p, m, row);
    pts_model_row(p, m + 1, upper);
    const float df = fm(m + 1) - fm(m);
    for (int l = 0; l < ndi; ++l) row[l] = ((fm(m + 1) - f) * row[l] + (f - fm(m)) * upper[l]) / df;
    return;
  }
}

// The spectral rows of point p, one per input frequency, 17 values (1X,F8.3) to a line.
void pts_write_spectrum(std::ostream& out, int p, std::string& line) {
  const auto& w = wave_def;
  const int ndi = w.wvnd0;
  PtsRow row{}, upper{};
  for (int k = 1; k <= w.wvnf0; ++k) {
    pts_spectral_row(p, k, row, upper);
    line.clear();
    for (int l = 1; l <= ndi; ++l) {
      line += ' ';
      line += fmt_F(row[l - 1], 8, 3);
      if (l % 17 == 0 || l == ndi) {
        out << line << '\n';
        line.clear();
      }
    }
  }
}

// Whether the global cell (gi, gj) is a run-up cell or a bottom-mound cell of the structure
// file.
bool pts_structure_cell(int gi, int gj) {
  const auto& w = wave_def;
  for (int n = 1; n <= w.nrun; ++n)
    if (w.irun(n) == gi && w.jrun(n) == gj) return true;
  for (int n = 1; n <= w.nmound; ++n)
    if (w.imound(n) == gi && w.jmound(n) == gj) return true;
  return false;
}

// Flux index of the selected cell (gi, gj) at local cell (ip, jp): the mean over the wet cells
// (1 cm or more) of the 15 cells up to the cell along the march of c g^0.55 H^1.45 T^0.1
// (c 2.2 where the waves break, 0.18 elsewhere), or with currents of the current's discharge
// d |U| (a coupled run counts as one with currents). Without currents only run-up and mound
// cells get it. A dry cell, and a window with no wet cell, give 0.
float pts_flux_index(int gi, int gj, int ip, int jp) {
  const auto& w = wave_def;
  const bool currents = wave_has_currents();
  const auto& d = w.wvdcase;
  if (!(d(ip, jp) > 0.001f)) return 0.0f;
  if (!currents && !pts_structure_cell(gi, gj)) return 0.0f;
  const float g055 = std::pow(w.grav, 0.55f);
  float sum = 0.0f;
  int n = 0;
  for (int k = std::max(1, ip - 14); k <= ip; ++k) {
    if (d(k, jp) < 0.01f) continue;
    if (currents) {
      sum += d(k, jp) * std::sqrt(w.wvcu(k, jp) * w.wvcu(k, jp) + w.wvcv(k, jp) * w.wvcv(k, jp));
    } else {
      const float c = w.wvbrk(k, jp) != 0 ? 2.2f : 0.18f;
      sum += c * g055 * std::pow(w.wvhgt(k, jp), 1.45f) * std::pow(w.wvper(k, jp), 0.1f);
    }
    ++n;
  }
  return n > 0 ? sum / static_cast<float>(n) : 0.0f;
}

// A direction as printed: a one-pass case shows none below -99.9 (as the field files).
float pts_printed_dir(float v) { return wave_opts.iview == 0 ? std::max(-99.9f, v) : v; }

// The nesting cell n's header: the case's wind speed and direction (degrees; as stored without
// wind input), the peak frequency 1 / T of the pass at the cell (0 where the pass has no
// period), the water level, the cell centre's position in the flow model's frame and the
// pass's wave height at the cell.
std::string pts_nest_header(int n) {
  const auto& w = wave_def;
  const auto& o = wave_opts;
  const int gi = o.inestp(n), gj = o.jnestp(n);
  int ip = 0, jp = 0;
  wave_local_cell(gi, gj, ip, jp);
  double x = 0.5 * w.wvdx(gi), y = 0.5 * w.wvdy(gj);
  for (int i = 1; i < gi; ++i) x += w.wvdx(i);
  for (int j = 1; j < gj; ++j) y += w.wvdy(j);
  const double cs = w.wvcosaz, sn = w.wvsinaz;
  const double X = w.wvx0 + x * cs - y * sn, Y = w.wvy0 + x * sn + y * cs;
  const float wd = o.iprp == 1 ? w.wvwd : w.wvwd / kDegToRad;
  const float T = w.wvper(ip, jp);
  const float fp = T > 0.0f ? 1.0f / T : 0.0f;
  return pts_stamp() + fmt_F(w.wvws, 8, 2) + fmt_F(wd, 8, 2) + fmt_F(fp, 8, 4) +
         fmt_F(w.wvtide, 8, 2) + fmt_F(X, 15, 2) + fmt_F(Y, 15, 2) + fmt_F(w.wvhgt1(ip, jp), 8, 3);
}

}  // namespace

void wave_out_selected() {
  const auto& w = wave_def;
  const auto& o = wave_opts;
  auto& files = wave_out_files;
  const int np = std::min(std::abs(o.kout), o.ijsel.size(2));
  std::string line;

  if (o.kout >= 1 && files.obs.is_open()) {
    auto& out = files.obs;
    for (int p = 1; p <= np; ++p) {
      const int gi = o.ijsel(1, p), gj = o.ijsel(2, p);
      int ip = 0, jp = 0;
      wave_local_cell(gi, gj, ip, jp);
      out << pts_stamp() << fmt_I(gi, 5) << fmt_I(gj, 5) << fmt_I(90 * w.imod, 5)
          << fmt_F(w.wvhgt(ip, jp), 8, 3) << '\n';
      pts_write_spectrum(out, p, line);
    }
    wave_check_written(out, w.wvobsfile);
  }

  if (files.sel.is_open()) {
    auto& out = files.sel;
    for (int p = 1; p <= np; ++p) {
      const int gi = o.ijsel(1, p), gj = o.ijsel(2, p);
      int ip = 0, jp = 0;
      wave_local_cell(gi, gj, ip, jp);
      // The water surface, once the set-up step of the pass has formed it.
      const bool has_ws = w.ws.size(1) >= ip && w.ws.size(2) >= jp;
      out << pts_stamp() << ' ' << fmt_I(gi, 4) << ' ' << fmt_I(gj, 4)
          << fmt_F(w.wvhgt(ip, jp), 7, 3) << fmt_F(w.wvper(ip, jp), 6, 2)
          << fmt_F(pts_printed_dir(w.wvdir(ip, jp)), 7, 1) << ' ' << fmt_F(w.wvhswell(ip, jp), 7, 2)
          << fmt_F(w.wvtswell(ip, jp), 6, 2) << fmt_F(pts_printed_dir(w.wvdswell(ip, jp)), 7, 1)
          << ' ' << fmt_F(w.wvhsea(ip, jp), 7, 2) << fmt_F(w.wvtsea(ip, jp), 6, 2)
          << fmt_F(pts_printed_dir(w.wvdsea(ip, jp)), 7, 1) << fmt_I(w.wvbrk(ip, jp), 6)
          << fmt_F(has_ws ? w.ws(ip, jp) : 0.0f, 7, 3)
          << fmt_F(pts_flux_index(gi, gj, ip, jp), 7, 2) << '\n';
    }
    wave_check_written(out, w.wvselfile);
  }
}

void wave_out_nesting() {
  const auto& w = wave_def;
  const auto& o = wave_opts;
  auto& files = wave_out_files;
  const int nn = std::min({o.inest, o.inestp.size(), o.jnestp.size()});
  if (nn < 1) return;
  const int nout = std::abs(o.kout);
  // The second pass of a full-plane case goes to wav.spc only; the other passes to nest.out
  // and, when it is open, to nst.dat.
  std::ofstream* dest[2] = {nullptr, nullptr};
  const std::string* name[2] = {nullptr, nullptr};
  static const std::string kWavSpc = "wav.spc", kNstDat = "nst.dat";
  if (w.ipass == 2) {
    dest[0] = &files.wavspc;
    name[0] = &kWavSpc;
  } else {
    dest[0] = &files.nest;
    name[0] = &w.wvnestfile;
    if (w.nstopen == 1) {
      dest[1] = &files.nst;
      name[1] = &kNstDat;
    }
  }
  std::string line;
  for (int f = 0; f < 2; ++f) {
    if (dest[f] == nullptr || !dest[f]->is_open()) continue;
    auto& out = *dest[f];
    for (int n = 1; n <= nn; ++n) {
      out << pts_nest_header(n) << '\n';
      pts_write_spectrum(out, nout + n, line);
    }
    wave_check_written(out, *name[f]);
  }
}

}  // namespace zor
