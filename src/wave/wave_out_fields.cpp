// Field outputs of a case besides the wave-field file: the blocked cells' heights, the
// observation points of "simgrid.dat" (written to "wave.pts"), the laterally uniform copy of an
// alongshore-uniform case, and the breaking and radiation-stress files.
//
// break (`wvbrkfile`), after the grid header "ni nj dx0", per case:
//   stamp record
//   ibk 1:   wvnj records of the breaking flags (16I5), the last grid row first, wvni values each
//   ibk >=2: wvnj records of the breaking dissipation, list form (values separated by blanks)
// radstress (`wvradfile`), after the grid header, per case:
//   stamp record
//   wvnj records, the last grid row first, each of wvni pairs Fx Fy (list form): the wave force
//   per unit area and water density along the grid's x and y axes.
// wave.pts (working directory), per case when "simgrid.dat" is there and the pass is in the
// grid's own orientation:
//   stamp record
//   one line per point X Y H T D (2F12.3,F7.2,2F7.1), points k = 1..mx (outer), l = 1..my
// simgrid.dat: "x0 y0 angle" then "mx my s"; point (k, l) lies at x0 + s (k - 0.5),
// y0 + s (l - 0.5) in the frame of the sim file (the angle is read and not used).
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "base/array.h"
#include "base/console.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "base/input_files.h"
#include "coupling/steer_def.h"
#include "output/hot_def.h"
#include "util/list_read.h"
#include "util/math_const.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_formulas.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"
#include "wave/wave_outputs.h"

namespace zor {

namespace {

// One value of a list-form record; a negative zero is written as 0.
std::string ofld_list_value(float v) { return fmt::format("{:.7g}", v + 0.0f); }

// The observation grid of "simgrid.dat": false (with a warning) when either record cannot be
// read.
struct OfldPoints {
  float x0 = 0.0f, y0 = 0.0f, angle = 0.0f, s = 0.0f;
  int mx = 0, my = 0;
};

bool ofld_read_points(OfldPoints& p) {
  const ToDiag to_diag = run_def.runmode == 3 ? ToDiag::yes : ToDiag::no;
  RecordReader in;
  if (!in.open("simgrid.dat", "wave-output-grid")) {
    warn({"WARNING: The observation grid file simgrid.dat cannot be opened; no wave.pts"}, to_diag);
    return false;
  }
  std::string bad;
  float head[3] = {0.0f, 0.0f, 0.0f};
  float grid[3] = {0.0f, 0.0f, 0.0f};
  // Reads a record of n values from the next line on; false at the end of the file or at an
  // item that is not a number of its kind (kept in bad). A number left on the record's last
  // line, or a decimal comma in it, stops the run: the values would be taken out of step.
  auto read = [&](float* v, int n, bool ints) {
    const auto status =
        in.read_items(n, ints ? "the record \"mx my s\"" : "the record \"x0 y0 angle\"",
                      [&](int k, const std::string& text) {
                        if (ints && k < 2) {
                          int m = 0;
                          const bool fine = list_parse(text, m);
                          v[k] = static_cast<float>(m);
                          return fine;
                        }
                        return list_parse(text, v[k]);
                      });
    if (status == RecordReader::bad_item) bad = in.bad_item_text();
    return status == RecordReader::items_ok;
  };
  const bool ok = read(head, 3, false) && read(grid, 3, true);
  const int last = in.line_number();
  in.close();
  if (!ok) {
    warn({bad.empty()
              ? "WARNING: The observation grid file simgrid.dat ends after line " +
                    std::to_string(last) + " before its records \"x0 y0 angle\" and \"mx my s\""
              : "WARNING: The observation grid file simgrid.dat, line " + std::to_string(last) +
                    ": \"" + bad +
                    "\" is not a number of its record (\"x0 y0 angle\", then "
                    "\"mx my s\")",
          "         No wave.pts is written for this case"},
         to_diag);
    return false;
  }
  p.x0 = head[0], p.y0 = head[1], p.angle = head[2];
  p.mx = static_cast<int>(grid[0]), p.my = static_cast<int>(grid[1]), p.s = grid[2];
  return true;
}

// Cell centres of the pass along its two axes, from the cell widths.
void ofld_centres(std::vector<float>& xc, std::vector<float>& yc) {
  const auto& w = wave_def;
  xc.assign(static_cast<std::size_t>(w.ni) + 1, 0.0f);
  yc.assign(static_cast<std::size_t>(w.nj) + 1, 0.0f);
  xc[1] = 0.5f * w.wvdxc(1);
  for (int k = 2; k <= w.ni; ++k) xc[k] = xc[k - 1] + 0.5f * (w.wvdxc(k - 1) + w.wvdxc(k));
  yc[1] = 0.5f * w.wvdyc(1);
  for (int k = 2; k <= w.nj; ++k) yc[k] = yc[k - 1] + 0.5f * (w.wvdyc(k - 1) + w.wvdyc(k));
}

// Height, period and direction at grid point (x, y) of the pass, interpolated between the four
// surrounding cell centres; dry or calm corners take no part. A point with no wet corner, or
// outside the cell centres, gets no waves (0, 1, 0).
void ofld_point_values(const std::vector<float>& xc, const std::vector<float>& yc, float x, float y,
                       float& H, float& T, float& D) {
  const auto& w = wave_def;
  H = 0.0f, T = 1.0f, D = 0.0f;
  int fe = 0, ff = 0;
  for (int e = 1; e <= w.nj - 1 && fe == 0; ++e) {
    if ((y - yc[e]) * (y - yc[e + 1]) > 0.0f) continue;
    for (int f = 1; f <= w.ni - 1; ++f)
      if ((x - xc[f]) * (x - xc[f + 1]) <= 0.0f) {
        fe = e, ff = f;
        break;
      }
  }
  if (fe == 0) return;
  const int ci[4] = {ff, ff + 1, ff, ff + 1};
  const int cj[4] = {fe, fe, fe + 1, fe + 1};
  float sw = 0.0f, sh = 0.0f, st = 0.0f, ss = 0.0f, sc = 0.0f;
  for (int c = 0; c < 4; ++c) {
    const int i = ci[c], j = cj[c];
    // The weight of a corner is the area between the point and the opposite corner.
    const int oi = ci[3 - c], oj = cj[3 - c];
    float wt = std::fabs(x - xc[oi]) * std::fabs(y - yc[oj]);
    const float h = w.wvhgt(i, j), t = w.wvper(i, j);
    if (h < 0.001f && t < 1.01f) wt = 0.0f;
    const float a = kDegToRad * (w.wvdir(i, j) + w.wvazim);
    sw += wt;
    sh += wt * h;
    st += wt * t;
    ss += wt * h * std::sin(a);
    sc += wt * h * std::cos(a);
  }
  if (sw <= 0.01f) return;
  H = sh / sw;
  T = st / sw;
  D = std::atan2(ss, sc) / kDegToRad;
}

}  // namespace

void wave_out_blocked() {
  auto& w = wave_def;
  for (const auto& [i, j] : wave_blocked_cells())
    if (i == 1) w.wvhgt(1, j) = 0.0f;
}

void wave_out_points() {
  const auto& w = wave_def;
  if (w.imod != 0 || w.ipass == 1) return;
  std::error_code ec;
  if (!std::filesystem::exists("simgrid.dat", ec)) return;
  OfldPoints p;
  if (!ofld_read_points(p)) return;
  std::vector<float> xc, yc;
  ofld_centres(xc, yc);

  auto& out = wave_out_files.pts;
  const std::string file = "wave.pts";
  // The first case of the run starts the file; the later ones follow it. A coupled run
  // continued from a hot-start file continues the file of the earlier run; the case it runs at
  // its start (without the earlier run's steering state) stands for one that run has written.
  const auto& s = steer_def;
  const bool continued = run_def.runmode == 3 && (s.hotcontinue || output_continues());
  if (continued && s.nsteer == 1) return;
  if (!out.is_open()) {
    check_not_input_file(file, "the observation output's fixed name");
    out.clear();
    out.open(file, continued ? std::ios::out | std::ios::app : std::ios::out | std::ios::trunc);
    if (!out) fatal_stop({"ERROR: Could not open the wave output file " + file});
  }
  out << wave_stamp_record() << '\n';
  const float a = kDegToRad * w.wvazim, ca = std::cos(a), sa = std::sin(a);
  for (int k = 1; k <= p.mx; ++k)
    for (int l = 1; l <= p.my; ++l) {
      const float X = p.x0 + p.s * (static_cast<float>(k) - 0.5f);
      const float Y = p.y0 + p.s * (static_cast<float>(l) - 0.5f);
      const float ex = X - w.wvx0, ey = Y - w.wvy0;
      const float x = ex * ca + ey * sa, y = -ex * sa + ey * ca;
      float H = 0.0f, T = 1.0f, D = 0.0f;
      ofld_point_values(xc, yc, x, y, H, T, D);
      out << fmt_F(X, 12, 3) << fmt_F(Y, 12, 3) << fmt_F(H, 7, 2) << fmt_F(T, 7, 1)
          << fmt_F(D, 7, 1) << '\n';
    }
  wave_check_written(out, file);
}

namespace uniform_copy {

// Whether a field of the pass varies across row i.
bool varies(const Array2<float>& f, int i) {
  for (int j = 2; j <= wave_def.nj; ++j)
    if (f(i, j) != f(i, 1)) return true;
  return false;
}

// Whether a current component of the pass varies across row i by more than the flow model's
// rounding: 1e-5 m/s, as the depths a row must keep to count as uniform.
bool current_varies(const Array2<float>& c, int i) {
  constexpr float tol = 1e-5f;
  for (int j = 2; j <= wave_def.nj; ++j)
    if (std::fabs(c(i, j) - c(i, 1)) > tol) return true;
  return false;
}

// Whether a wind field blows across the march somewhere on row i.
bool across(const Array2<float>& wy, int i) {
  for (int j = 1; j <= wave_def.nj; ++j)
    if (wy(i, j) != 0.0f) return true;
  return false;
}

// The first row of the pass whose results need not be uniform across it for a reason other
// than its depth (ni + 1 when there is none): row 1 when the spectra entering at the offshore
// cells differ (nested boundary spectra scaled or turned cell by cell); else the first row
// whose friction, mud or wind field varies across it, or whose wind blows across the march
// (the lateral edges then see another fetch), or whose currents, or those of the next row,
// vary across it beyond rounding (the currents a coupled run hands over; the march takes a
// row's outgoing face from the corner currents it shares with the next row). When that row ends a
// run of deep rows, a step of the march from the row before the run may reach it and blend every
// row it crosses: the row returned is then the one before the run.
int first_varying_row() {
  const auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  for (int j = 2; j <= nj; ++j) {
    if (w.wvbfac(j) != w.wvbfac(1)) return 1;
    if (wave_opts.ibnd == 2 && w.wvbdir(j) != w.wvbdir(1)) return 1;
  }
  const bool wind = w.windfound != 0;
  const auto currents = [&](int i) {
    return current_varies(w.wvcu, i) || current_varies(w.wvcv, i);
  };
  int r = ni + 1;
  for (int i = 1; i <= ni && r > ni; ++i) {
    const bool v = varies(w.wvfric, i) || varies(w.wvmud, i) ||
                   (wind && (varies(w.wvwx, i) || across(w.wvwy, i))) || currents(i) ||
                   (i < ni && currents(i + 1));
    if (v) r = i;
  }
  if (r <= ni && wave_row_deep(r, w.wvstepdeep)) {
    while (r > 1 && wave_row_deep(r - 1, w.wvstepdeep)) --r;
    r = std::max(r - 1, 1);
  }
  return r;
}

}  // namespace uniform_copy

void wave_uniform_copy() {
  auto& w = wave_def;
  const auto& o = wave_opts;
  // Only a case without anything that varies along the rows: no current option, no wind from
  // the side, no backward reflection, no blocked cells, no structures. The currents a coupled
  // run hands over limit the rows copied instead.
  if (o.icur >= 1 || w.wvwd != 0.0f || o.iarkr >= 1 || w.blockfound != 0) return;
  if (w.nfeat + w.nbw + w.nmound > 0) return;
  const int ni = w.ni, nj = w.nj, m = nj / 2;
  // A one-cell-wide pass is uniform already (and has no middle cell to copy).
  if (m < 1) return;
  // The rows before the first row whose fields vary across; the forces, which take the
  // stresses of the next row, one row fewer.
  const int rvar = uniform_copy::first_varying_row();
  for (int i = 1; i <= ni - 1 && i < rvar; ++i) {
    // The depth stops being uniform across the rows from here on.
    if (w.irowvar2(i) == 1) return;
    const float h = w.wvhgt(i, m), t = w.wvper(i, m), d = w.wvdir(i, m);
    for (int j = 1; j <= nj; ++j) {
      w.wvhgt(i, j) = h;
      w.wvper(i, j) = t;
      w.wvdir(i, j) = d;
    }
    if (o.ibk == 1) {
      const int b = w.wvbrk(i, m);
      for (int j = 1; j <= nj; ++j) w.wvbrk(i, j) = b;
    } else if (o.ibk >= 2) {
      const float q = w.wvdiss(i, m);
      for (int j = 1; j <= nj; ++j) w.wvdiss(i, j) = q;
    }
    // The forces keep their computed values next to rows whose depth varies across, and on the
    // row before the first row whose fields vary.
    const bool held = (w.irowvar3(i) == 1 && i < ni - 1) || (rvar <= ni && i >= rvar - 1);
    if (o.irs >= 1 && !held) {
      const float fx = w.wvfx(i, m), fy = w.wvfy(i, m);
      for (int j = 1; j <= nj; ++j) {
        w.wvfx(i, j) = fx;
        w.wvfy(i, j) = fy;
      }
    }
  }
}

void wave_out_break_rad() {
  const auto& w = wave_def;
  const auto& o = wave_opts;
  const int nrec = wave_block_records(), nval = wave_block_values();
  std::string line;
  auto& brk = wave_out_files.brk;
  if (o.ibk >= 2 && o.iplov == 0 && brk.is_open()) {
    brk << wave_stamp_record() << '\n';
    for (int rec = 1; rec <= nrec; ++rec) {
      line.clear();
      for (int v = 1; v <= nval; ++v) {
        int i = 0, j = 0;
        wave_block_cell(rec, v, i, j);
        if (v > 1) line += ' ';
        line += ofld_list_value(w.wvdiss(i, j));
      }
      brk << line << '\n';
    }
    wave_check_written(brk, w.wvbrkfile);
  }
  auto& rad = wave_out_files.rad;
  if (o.kout >= 0 && o.irs >= 1 && o.iplov == 0 && rad.is_open()) {
    rad << wave_stamp_record() << '\n';
    for (int rec = 1; rec <= nrec; ++rec) {
      line.clear();
      for (int v = 1; v <= nval; ++v) {
        int i = 0, j = 0;
        wave_block_cell(rec, v, i, j);
        float fx = 0.0f, fy = 0.0f;
        wave_case_to_grid(w.imod, w.wvfx(i, j), w.wvfy(i, j), fx, fy);
        if (v > 1) line += ' ';
        line += ofld_list_value(fx);
        line += ' ';
        line += ofld_list_value(fy);
      }
      rad << line << '\n';
    }
    wave_check_written(rad, w.wvradfile);
  }
}

void wave_out_break_flags() {
  const auto& w = wave_def;
  const auto& o = wave_opts;
  auto& brk = wave_out_files.brk;
  if (o.ibk != 1 || o.iplov >= 1 || w.ipass == 1 || !brk.is_open()) return;
  brk << wave_stamp_record() << '\n';
  wave_write_records(brk, wave_block_records(), wave_block_values(),
                     [&](int rec, int v, std::string& line) {
                       int i = 0, j = 0;
                       wave_block_cell(rec, v, i, j);
                       line += fmt_I(w.wvbrk(i, j), 5);
                     });
  wave_check_written(brk, w.wvbrkfile);
}

}  // namespace zor
