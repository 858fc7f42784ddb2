// Amplitude-phase grid tidal databases (LEPROVOST, FES95.2, FES2004): one text file per
// constituent with the amplitude (cm) and phase lag (degrees) of the water level on a regular
// longitude-latitude grid, interpolated bilinearly to the boundary cells.
//
// Constituent file layout (list-directed, each group starting on a new line):
//   lon0 lonmax          longitudes of the first and last columns (FES2004: 0..360, used as
//   lat0 latmax          -360..0)
//   dlon dlat
//   nlon nlat
//   undefa undefp        markers of undefined amplitude and phase
//   per row j = 1..nlat: blocks of 30 amplitudes, then the 30 phases of the same columns;
//   FES2004 rows are followed by two lines that are skipped.
// A row holds nlon = 30 m columns, or 30 m + 1 when the last column repeats the first (it is
// not in the file and takes column 1's values).
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "forcing/tidedb.h"
#include "util/math_const.h"
#include "util/quantity.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

constexpr std::string_view kGridKind = "tidal database file";
// A value within this of the undefined marker is the marker (as the scatter files take it).
constexpr float kUndefinedMatch = 0.0001f;

// One constituent's grid: amplitude a(j, i) and phase g(j, i) of row j (latitude lat0 + (j-1)
// dlat) and column i (longitude lon0 + (i-1) dlon).
struct GlobalGrid {
  double lon0 = 0.0, lat0 = 0.0, dlon = 1.0, dlat = 1.0;
  int nlon = 0, nlat = 0;
  float undefa = 0.0f, undefp = 0.0f;
  Array2<float> a, g;
  // The columns run round the globe, so longitudes are taken modulo 360.
  bool global() const { return static_cast<double>(nlon) * dlon >= 360.0 - 1.0e-3 * dlon; }
  // A longitude brought into [lon0, lon0 + 360) on a global grid; unchanged otherwise.
  double wrap(double x) const {
    if (!global()) return x;
    double d = std::fmod(x - lon0, 360.0);
    if (d < 0.0) d += 360.0;
    return lon0 + d;
  }
};

// Reads the grid through the record cursor: every record starts on a new line and ends on a
// line that holds nothing more than its values (or a comment), so a number too many, a row too
// long or too short where its lines end, a decimal comma or a word stops the run naming the
// file and the line. A FES2004 row's two closing lines are the file's own and are passed over;
// a row too short runs into them, and the values read then stop where their counts end.
void read_grid(const std::string& file, bool fes2004, GlobalGrid& gr) {
  RecordReader in;
  if (!in.open(file, "tide-grid"))
    fatal_stop({"ERROR: Could not open tidal database file:", file}, ToDiag::no);
  auto ended = [&](const std::string& what) {
    fatal_stop({std::string("ERROR: Unexpected end of ") + std::string(kGridKind) + ":", file,
                fmt::format("  after line {}, reading {}", in.line_number(), what)},
               ToDiag::no);
  };
  auto record = [&](auto* out, int n, const std::string& what) {
    if (in.read_values(out, n, what) != RecordReader::ok) ended(what);
  };
  // A record whose values are held to their quantity's range as they are taken.
  auto ranged = [&](float* out, int n, const std::string& what, const RecordRange& range) {
    if (in.read_values(out, n, what, range) != RecordReader::ok) ended(what);
  };
  float v[2];
  // The last column's longitude is not used (a global grid's may lie a spacing past 360): the
  // first alone is held to its range.
  ranged(v, 2, "the longitudes of the first and last columns", {&kLongitudes, "Value", 1});
  gr.lon0 = v[0];
  ranged(v, 2, "the latitudes of the first and last rows", {&kLatitudes});
  gr.lat0 = v[0];
  record(v, 2, "the grid spacings");
  gr.dlon = v[0];
  gr.dlat = v[1];
  int counts[2];
  record(counts, 2, "the numbers of columns and rows");
  gr.nlon = counts[0];
  gr.nlat = counts[1];
  record(v, 2, "the undefined-value markers");
  gr.undefa = v[0];
  gr.undefp = v[1];
  if (std::fabs(gr.undefa - gr.undefp) > 1.0e-5f)
    fatal_stop({" FATAL ERROR: UNDEFa <> UNDEFp ", "  File: " + file,
                fmt::format("  Line {} holds the undefined-value markers of the amplitudes "
                            "(UNDEFa = {:g}) and of the phases (UNDEFp = {:g}): they must be the "
                            "same",
                            in.line_number(), gr.undefa, gr.undefp),
                fmt::format("  Line {}: {}", in.line_number(), in.last_line())},
               ToDiag::no, "");
  if (fes2004) gr.lon0 -= 360.0;
  auto header_fault = [&](const std::string& first, const std::string& detail) {
    fatal_stop({"ERROR: " + first, file, fmt::format("  line {}: {}", in.line_number(), detail)},
               ToDiag::no);
  };
  if (!(gr.dlon > 0.0) || !(std::fabs(gr.dlat) > 0.0))
    header_fault("Invalid grid spacing in tidal database file:",
                 fmt::format("dlon = {}, dlat = {}", gr.dlon, gr.dlat));
  if (gr.nlon < 1 || gr.nlat < 1 || (gr.nlon % 30 != 0 && gr.nlon % 30 != 1))
    header_fault(
        "Invalid grid size in tidal database file:",
        fmt::format("nlon = {}, nlat = {} (rows hold 30 m or 30 m + 1 columns)", gr.nlon, gr.nlat));

  // The size governs the rows that follow: a row fewer (the file ends inside the rows) or a
  // line more (a line written twice shifts every block after it) stops the run.
  in.count_begins(gr.nlat, fmt::format("rows of {} columns", gr.nlon));
  const int nblocks = (gr.nlon + 28) / 30;
  gr.a.resize(gr.nlat, gr.nlon, gr.undefa);
  gr.g.resize(gr.nlat, gr.nlon, gr.undefp);
  float block[30];
  std::string what;
  // A block of 30 values, each the undefined marker or held to its quantity's range as it is
  // taken (an amplitude in cm to the range in m: divided by 100).
  const std::string marked = fmt::format(" (or be the undefined marker {:g})", gr.undefa);
  const RecordRange amplitudes{&kTidalAmplitudes,
                               "Value",
                               -1,
                               100.0,
                               &gr.undefa,
                               kUndefinedMatch,
                               ", 0 to 10000 cm in the file" + marked};
  const RecordRange phases{&kTidalPhases, "Value", -1, 1.0, &gr.undefa, kUndefinedMatch, marked};
  for (int j = 1; j <= gr.nlat; ++j) {
    if (in.at_end()) in.count_short(j - 1);
    for (int b = 1; b <= nblocks; ++b) {
      const int i0 = 30 * (b - 1);
      what = fmt::format("the amplitudes of row {}, columns {} to {}", j, i0 + 1, i0 + 30);
      ranged(block, 30, what, amplitudes);
      for (int k = 0; k < 30; ++k) gr.a(j, i0 + k + 1) = block[k];
      what = fmt::format("the phases of row {}, columns {} to {}", j, i0 + 1, i0 + 30);
      ranged(block, 30, what, phases);
      for (int k = 0; k < 30; ++k) gr.g(j, i0 + k + 1) = block[k];
    }
    if (gr.nlon % 30 == 1 && gr.nlon > 1) {
      gr.a(j, gr.nlon) = gr.a(j, 1);
      gr.g(j, gr.nlon) = gr.g(j, 1);
    }
    if (fes2004) {
      std::string line;
      for (int k = 0; k < 2; ++k)
        if (!in.next_free_line(line)) ended(fmt::format("the two lines that end row {}", j));
    }
  }
  in.count_end();
}

// Writes the grid points of the window (columns i1..i2, rows j1..j2), row by row, whose value
// is not the undefined marker, as "lon lat value" in 3F9.3.
void write_scatter(const std::filesystem::path& file, const GlobalGrid& gr, const Array2<float>& f,
                   float undef, int i1, int i2, int j1, int j2) {
  check_not_input_file(file, "a tidal database scatter file");
  std::ofstream out(file, std::ios::out | std::ios::trunc);
  if (!out) fatal_stop({"ERROR: Could not create file:", file.string()}, ToDiag::no);
  std::string buf;
  for (int j = j1; j <= j2; ++j)
    for (int i = i1; i <= i2; ++i) {
      if (!(std::fabs(f(j, i) - undef) > kUndefinedMatch)) continue;
      const double x = gr.lon0 + (i - 1) * gr.dlon;
      const double y = gr.lat0 + (j - 1) * gr.dlat;
      buf += fmt::format("{:9.3f}{:9.3f}{:9.3f}\n", x, y, f(j, i));
    }
  out << buf;
  out.close();
  if (!out) fatal_stop({"ERROR: Could not write file:", file.string()}, ToDiag::no);
}

// Grid index of a coordinate, int((x - x0)/dx + 1), kept within -1..n+1 so that points off
// the grid give an index outside 1..n. More than one spacing before the first point gives -1
// (truncation toward zero would give 0 and a corner weight below zero on point 1).
int grid_index(double x, double x0, double dx, int n) {
  const double t = (x - x0) / dx + 1.0;
  if (!(t >= 0.0)) return -1;
  if (t > n + 1.0) return n + 1;
  return static_cast<int>(t);
}

}  // namespace

void TIDEDB_SELECT(const std::string& dbname, const std::string& dbpath, int ncells,
                   const Array1<float>& x, const Array1<float>& y, int ntc,
                   const Array1<std::string>& tcnames, int& ncons, Array1<std::string>& conname,
                   Array2<float>& amp, Array2<double>& phase) {
  if (ntc != 0) {
    ncons = ntc;
    conname.resize(ntc);
    for (int k = 1; k <= ntc; ++k) conname(k) = tcnames(k);
  } else {
    std::vector<std::string> names;
    if (dbname.starts_with("FES95"))
      names = {"M2", "S2", "N2", "K1", "O1", "2N2", "Q1", "K2"};
    else if (dbname.starts_with("FES2004"))
      names = {"M2", "S2", "N2", "K1", "M4", "O1", "2N2", "S1", "MM", "MF", "Q1", "P1", "K2"};
    else if (dbname.starts_with("LEPROVOST"))
      names = {"M2", "S2", "N2", "K1", "O1", "NU2", "MU2", "2N2", "Q1", "T2", "P1", "L2", "K2"};
    else
      fatal_stop({"ERROR: Invalid Tidal Database Name " + std::string(trim_trailing(dbname))},
                 ToDiag::no);
    ncons = static_cast<int>(names.size());
    conname.resize(ncons);
    for (int k = 1; k <= ncons; ++k) conname(k) = names[k - 1];
  }
  amp.resize(ncells, ncons);
  phase.resize(ncells, ncons);
  TIDEDB_GLOBAL_READ(dbpath, dbname, ncells, x, y, ncons, conname, amp, phase);
}

void TIDEDB_GLOBAL_READ(const std::string& dbpath, const std::string& dbname, int ncells,
                        const Array1<float>& x, const Array1<float>& y, int ncons,
                        const Array1<std::string>& conname, Array2<float>& amp,
                        Array2<double>& phase) {
  const bool fes95 = dbname.starts_with("FES95");
  const bool fes2004 = !fes95 && dbname.starts_with("FES2004");
  const std::string ending = fes95 ? ".fes95.2" : fes2004 ? "_fes2004.asc" : ".legi";
  const std::string safe_db = tidedb_safe_name(dbname);

  con_line("Reading in Tidal Database File(s): ");
  GlobalGrid gr;
  std::vector<double> xw(static_cast<std::size_t>(std::max(ncells, 0)));
  for (int k = 1; k <= ncons; ++k) {
    const std::string con3 = std::string(trim_trailing(conname(k))).substr(0, 3);
    const std::string file = tidedb_file(dbpath, con3 + ending);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
      fatal_stop({"Could not find tidal database file: " + file}, ToDiag::no,
                 "  Press any key to continue.");
    con_line("  " + file);
    gr = GlobalGrid{};
    read_grid(file, fes2004, gr);

    // Cell longitudes on the grid's own range (a grid shifted to -360..0 still covers a cell
    // east of Greenwich), and the box of the cells.
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    for (int n = 1; n <= ncells; ++n) {
      xw[n - 1] = gr.wrap(x(n));
      if (n == 1) {
        xmin = xmax = xw[0];
        ymin = ymax = y(1);
      }
      xmin = std::min(xmin, xw[n - 1]);
      xmax = std::max(xmax, xw[n - 1]);
      ymin = std::min(ymin, static_cast<double>(y(n)));
      ymax = std::max(ymax, static_cast<double>(y(n)));
    }

    // Scatter files of the grid around the boundary: 100 points beyond its box on every side.
    const int i1 = std::max(1, grid_index(xmin, gr.lon0, gr.dlon, gr.nlon) - 100);
    const int i2 = std::min(gr.nlon, grid_index(xmax, gr.lon0, gr.dlon, gr.nlon) + 1 + 100);
    const int ja = grid_index(ymin, gr.lat0, gr.dlat, gr.nlat);
    const int jb = grid_index(ymax, gr.lat0, gr.dlat, gr.nlat);
    const int j1 = std::max(1, std::min(ja, jb) - 100);
    const int j2 = std::min(gr.nlat, std::max(ja, jb) + 1 + 100);
    const std::string stem = tidedb_safe_name(safe_db + "_" + con3);
    const std::filesystem::path dir = run_def.flowpath.empty()
                                          ? std::filesystem::path()
                                          : std::filesystem::path(run_def.flowpath);
    write_scatter(dir / (stem + "_Amp.xyz"), gr, gr.a, gr.undefa, i1, i2, j1, j2);
    write_scatter(dir / (stem + "_Pha.xyz"), gr, gr.g, gr.undefp, i1, i2, j1, j2);

    // Bilinear weights of the four corners, undefined or off-grid corners left out and the
    // others rescaled; the vectors (A cos g, A sin g) are averaged so that phases either side
    // of 0/360 meet:
    //   C = sum (w_i/W) A_i cos g_i,  S = sum (w_i/W) A_i sin g_i,  W = max(sum w_i, 1e-10).
    for (int n = 1; n <= ncells; ++n) {
      const double xn = xw[n - 1], yn = y(n);
      const int ix = grid_index(xn, gr.lon0, gr.dlon, gr.nlon);
      const int iy = grid_index(yn, gr.lat0, gr.dlat, gr.nlat);
      const float fx = static_cast<float>((xn - (gr.lon0 + (ix - 1) * gr.dlon)) / gr.dlon);
      const float fy = static_cast<float>((yn - (gr.lat0 + (iy - 1) * gr.dlat)) / gr.dlat);
      const int ixe = ix == gr.nlon ? 1 : ix + 1;
      const int ci[4] = {ix, ixe, ixe, ix};
      const int cj[4] = {iy, iy, iy + 1, iy + 1};
      float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), fx * fy, (1 - fx) * fy};
      float ac[4] = {0, 0, 0, 0}, gc[4] = {0, 0, 0, 0};
      float wsum = 0.0f;
      for (int c = 0; c < 4; ++c) {
        const bool inside = ci[c] >= 1 && ci[c] <= gr.nlon && cj[c] >= 1 && cj[c] <= gr.nlat;
        if (inside) {
          ac[c] = gr.a(cj[c], ci[c]);
          gc[c] = gr.g(cj[c], ci[c]);
        }
        if (!inside || ac[c] == gr.undefa || gc[c] == gr.undefa) w[c] = 0.0f;
        wsum += w[c];
      }
      wsum = std::max(wsum, 1.0e-10f);
      float cs = 0.0f, sn = 0.0f;
      for (int c = 0; c < 4; ++c) {
        if (w[c] == 0.0f) continue;
        cs += (w[c] / wsum) * ac[c] * std::cos(gc[c] * kDegToRad);
        sn += (w[c] / wsum) * ac[c] * std::sin(gc[c] * kDegToRad);
      }
      const float a = std::sqrt(cs * cs + sn * sn);
      float g = 0.0f;
      if (a > 1.0e-6f) g = std::acos(std::clamp(cs / a, -1.0f, 1.0f)) * kRadToDeg;
      if (sn < 0.0f) g = 360.0f - g;
      amp(n, k) = a / 100.0f;
      phase(n, k) = g;
    }
  }
}

}  // namespace zor
