// Size, placement and point coordinates of the wind grid, in the flow grid's coordinate system.
#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "util/card_lib.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "util/series_times.h"
#include "wind/met_grid_text.h"
#include "wind/wind_grid.h"

namespace zor {

namespace {

// Geographic coordinates in degrees on NAD83: the wind grids whose placement is fixed by the
// file kind.
proj_type geographic_nad83() {
  proj_type p;
  p.hdatum = kDatumNad83;
  p.hsystem = kSysGeographic;
  p.zone = 0;
  p.hunits = kUnitDegrees;
  p.vdatum = kVdatumLocal;
  p.vunits = kVunitMeters;
  p.voffset = 0.0f;
  return p;
}

// Size and placement from the header of the first snapshot (the file's second line that holds
// anything, after the file header): rows,
// columns, column and row spacing, y of the last row and x of the first column, each read whole
// by its field name or in its fixed columns (owi_header). Row 1 is the northernmost row.
void oceanweather_placement(WindDef& w) {
  RecordReader in;
  std::string line;
  const bool have = in.open(w.wndfile, "oceanweather") && owi_first_header(in, line);
  OwiHeader h;
  std::string detail = "the file ends before it";
  if (!have || !owi_header(line, h, detail)) {
    // The header's line, or the line after the last when the file ends before it.
    const std::string at = std::to_string(in.line_number() + (have ? 0 : 1));
    std::vector<std::string> lines = {
        "ERROR: Unreadable snapshot header in Oceanweather Wind File " + w.wndfile,
        "  Line " + at + ": " + detail};
    if (have) lines.push_back("  Line " + at + " of " + w.wndfile + ": " + line);
    lines.push_back(
        "  Each value after its name up to the next: iLat= rows, iLong= columns, DX= and DY= "
        "column and row spacing, SWLat= last row, SWLon= first column, DT= date and time "
        "YYYYMMDDhhmm.");
    lines.push_back(
        "  Without the names: rows in columns 6-9, columns in 16-19, column and row spacing in "
        "23-28 and 32-37, last row in 44-49, first column in 58-63, date and time in 69-80.");
    fatal_stop(lines);
  }
  const OwiGrid& g = h.grid;
  w.owigrid = g;
  w.niwnd = g.ni;
  w.njwnd = g.nj;
  w.wndgrd = {g.ylast + static_cast<float>(g.ni - 1) * g.dy, g.xfirst, g.dy, g.dx};
  w.wndproj = geographic_nad83();
}

// Point coordinates from the coordinate file: one record (x, y) per point, j fastest.
void read_wind_xy_file(WindDef& w) {
  const std::string name = complete_name(w.wndxyfile);
  if (!std::filesystem::is_regular_file(name))
    fatal_stop({"ERROR: Wind location file: " + name + " not found"}, ToDiag::no,
               "  Press any key to continue.");
  RecordReader in;
  in.open(name, "wind-xy");
  FreeValueReader records(in);
  std::string what;  // the record's name, its room kept from point to point
  for (int i = 1; i <= w.niwnd; ++i)
    for (int j = 1; j <= w.njwnd; ++j) {
      float xy[2] = {0.0f, 0.0f};
      // A record of x and y from a new line, over as many lines as it needs; what its last line
      // holds after them is refused.
      const int s = records.read(xy, 2, record_name(what, "Point record ", (i - 1) * w.njwnd + j));
      const int lineno = in.line_number();
      if (s != 0)
        fatal_stop({"ERROR: Wind location file " + name + ", line " + std::to_string(lineno) +
                    ": " + (s < 0 ? "the file ends before the point" : "unreadable value") +
                    " (row " + std::to_string(i) + ", column " + std::to_string(j) + " of " +
                    std::to_string(w.niwnd) + " x " + std::to_string(w.njwnd) + ")"});
      for (float c : xy)
        if (!in_range(kGridCoordinates, c))
          fatal_stop({fmt::format("ERROR: Wind location file {}, line {}: coordinate {} is out of "
                                  "range (row {}, column {})",
                                  name, lineno, c, i, j),
                      "  " + range_rule(kGridCoordinates)});
      w.xwnd(i, j) = xy[0];
      w.ywnd(i, j) = xy[1];
    }
  // The points end the file: a record after them means one was written twice or the grid's
  // size is not the file's, and every point after it would lie in another point's place.
  std::string line;
  if (!in.at_end() && in.next_line(line)) {
    const int lineno = in.line_number();
    fatal_stop({fmt::format("ERROR: Wind location file {}, line {}: a record after the {} points "
                            "of the {} x {} wind grid",
                            name, lineno, w.niwnd * w.njwnd, w.niwnd, w.njwnd),
                fmt::format("  Line {} of {}: {}", lineno, name, line),
                "  Give each point once, rows in turn, the column index fastest"});
  }
}

// ---------------------------------------------------------------------------------------------
// The grid size against the file: rows x columns must be what the file holds before anything
// of that size is allocated. A size the file cannot hold would allocate gigabytes, or read the
// whole file as part of one snapshot and leave the run without wind and pressure.

std::uintmax_t file_bytes(const std::string& name) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(name, ec);
  return ec ? 0 : n;
}

[[noreturn]] void grid_mismatch(const WindDef& w, const std::string& file, const char* source,
                                const std::string& what) {
  const long long n = static_cast<long long>(w.niwnd) * w.njwnd;
  std::vector<std::string> lines = {
      "ERROR: Wind grid size does not match the wind file " + file,
      fmt::format("  {}: {} rows x {} columns = {} points per snapshot", source, w.niwnd, w.njwnd,
                  n),
      "  " + what};
  if (!w.fldcard.empty()) lines.push_back("  File given by " + w.fldcard);
  fatal_stop(lines);
}

// Fewest bytes one snapshot of n points takes: a value is at least one character and its
// separator or line end.
std::uintmax_t snapshot_bytes(int kind, std::uintmax_t n) {
  if (kind == kWndWindPressure || kind == kWndStressPressure) return 6 * n;  // "u v p" a line
  if (kind == kWndFleet) return 11 + 4 * n;  // date line, a speed and a direction a line
  return 4 * n;                              // Oceanweather wind: two fields, any layout
}

// Single file: point records (three values, each record from a new line) until the end; their
// number must be a whole, non-zero number of snapshots. A value that is not a number stops the
// run here, naming the file and the line: every record after it would be left unchecked.
void check_single_file(const WindDef& w) {
  const long long n = static_cast<long long>(w.niwnd) * w.njwnd;
  RecordReader in;
  in.open(w.wndfile, "met-single");
  FreeValueReader reader(in);
  std::string what;  // the record's name, its room kept from record to record
  long long records = 0;
  float rec[3];
  int status = 0;
  while ((status = reader.read(rec, 3, record_name(what, "Point record ", records + 1))) == 0)
    ++records;
  const int lineno = in.line_number();
  if (status > 0)
    fatal_stop({"ERROR: Invalid format for Meteorologic Single File " + w.wndfile,
                fmt::format("  Line {}: value {} of point record {} is not a number", lineno,
                            status, records + 1),
                "  One line a point: x wind, y wind, pressure"});
  if (records < n)
    grid_mismatch(w, w.wndfile, "GRID_PARAM",
                  fmt::format("The file holds {} point records, fewer than one snapshot", records));
  if (records % n != 0)
    grid_mismatch(w, w.wndfile, "GRID_PARAM",
                  fmt::format("The file holds {} point records, not a whole number of snapshots "
                              "({} and {} left over); its last record ends on line {}",
                              records, records / n, records % n, lineno));
}

// The dated snapshots of a fleet or Oceanweather file must reach into the run: a file of
// another day or year would hold one snapshot for the whole run, or give none.
void snapshots_reach_into_run(const SeriesTimes& times, const std::string& file) {
  if (times.count() == 0) return;
  series_within_run(file, "", times.first(), times.last());
}

// Fleet file: every snapshot read as the run reads it, each line taken whole (a decimal comma,
// a second number, an empty value line, a speed or direction beyond sense stops naming the file
// and the line). The first snapshot must hold the grid's speeds and directions and be followed
// by a date line or the end of the file; so must every later one.
void check_fleet_file(const WindDef& w) {
  const long long n = static_cast<long long>(w.niwnd) * w.njwnd;
  RecordReader in;
  in.open(w.wndfile, "met-fleet");
  Array2<float> u(w.niwnd, w.njwnd), v(w.niwnd, w.njwnd);
  double t = 0.0;
  SeriesTimes times("snapshot");
  for (int snapshot = 1;; ++snapshot) {
    const FleetRead r = fleet_snapshot(in, w.niwnd, w.njwnd, u, v, t, times);
    const int lineno = in.line_number();
    if (r.status == 0) continue;
    if (r.status == -1) {  // the end of the file, or a file without a snapshot: the run says
      snapshots_reach_into_run(times, w.wndfile);
      return;
    }
    const std::string which =
        snapshot == 1 ? "the first snapshot" : fmt::format("snapshot {}", snapshot);
    if (r.not_a_date && snapshot > 1)
      grid_mismatch(w, w.wndfile, "GRID_PARAM",
                    fmt::format("Line {} follows the {} speeds and directions of {} but is not "
                                "a date line: \"{}\"",
                                lineno, 2 * n,
                                snapshot == 2 ? std::string("the first snapshot")
                                              : fmt::format("snapshot {}", snapshot - 1),
                                r.line));
    if (r.status == -2 || r.next_date)
      grid_mismatch(w, w.wndfile, "GRID_PARAM",
                    fmt::format("Line {}: {} holds {} of its {} speeds and directions", lineno,
                                which, r.values, 2 * n));
    fatal_stop({"ERROR: Invalid format for Meteorologic Fleet File " + w.wndfile,
                fmt::format("  Line {}: {}", lineno, r.detail),
                fmt::format("  Line {} of {}: {}", lineno, w.wndfile, r.line)});
  }
}

// Oceanweather file: every snapshot read as the run reads it (owi_snapshot: each header whole,
// of the wind file's grid and after the snapshot before; each field whole, its values within
// sense). The first thing that is not so stops the run naming the file and the line; so does a
// file without a snapshot.
void check_oceanweather_file(const WindDef& w, const std::string& file, int fields) {
  const char* name = fields == 2 ? "Wind" : "Pressure";
  OwiFile unit;
  if (!owi_open(unit, file))
    fatal_stop({"ERROR: Wind/Pressure File: " + file + " cannot be opened"});
  for (;;) {
    double t = 0.0;
    const OwiRead r = owi_snapshot(unit, w.owigrid, fields, t);
    if (r.status == 0) continue;
    const int line = unit.in.line_number();
    if (r.status == -1 && unit.snapshots > 0) {
      snapshots_reach_into_run(unit.times, file);
      return;
    }
    if (r.status == -1)
      fatal_stop({fmt::format("ERROR: Missing data in Oceanweather {} File {}", name, file),
                  fmt::format("  Line {}: the file holds no snapshot after its first line", line),
                  "  Per snapshot a header line, then the fields"});
    std::vector<std::string> lines = {
        fmt::format("ERROR: {} in Oceanweather {} File {}",
                    r.status == 1 ? "Unreadable snapshot header" : "Missing data", name, file),
        fmt::format("  Line {}: {}", line, r.detail)};
    if (r.status != -2)
      lines.push_back(fmt::format("  Line {} of {}: {}", line, file, unit.in.last_line()));
    fatal_stop(lines);
  }
}

}  // namespace

void WIND_GRID_SIZE_CHECK() {
  if (wind_def.wndfldkind == kWndOceanweather) oceanweather_placement(wind_def);
  const auto& w = wind_def;
  if (w.niwnd <= 0 || w.njwnd <= 0) return;  // reported with the placement
  const int kind = w.wndfldkind;
  const bool single = kind == kWndWindPressure || kind == kWndStressPressure;
  if (kind != kWndOceanweather && kind != kWndFleet && !single) return;
  const char* source = kind == kWndOceanweather ? "Snapshot header" : "GRID_PARAM";
  const auto n = static_cast<std::uintmax_t>(w.niwnd) * static_cast<std::uintmax_t>(w.njwnd);
  const std::uintmax_t have = file_bytes(w.wndfile);
  if (n > static_cast<std::uintmax_t>(std::numeric_limits<int>::max()) ||
      snapshot_bytes(kind, n) > have)
    grid_mismatch(w, w.wndfile, source,
                  fmt::format("One snapshot takes at least {} bytes; the file has {}",
                              snapshot_bytes(kind, n), have));
  if (kind == kWndOceanweather && w.presfldon && 2 * n > file_bytes(w.presfile))
    grid_mismatch(w, w.presfile, source,
                  fmt::format("One snapshot takes at least {} bytes; the file has {}", 2 * n,
                              file_bytes(w.presfile)));
  if (w.wndxyon) {
    const std::string xy = complete_name(w.wndxyfile);
    if (std::filesystem::is_regular_file(xy) && 4 * n > file_bytes(xy))
      grid_mismatch(
          w, xy, source,
          fmt::format("The points take at least {} bytes; the file has {}", 4 * n, file_bytes(xy)));
  }
  if (single) check_single_file(w);
  if (kind == kWndFleet) check_fleet_file(w);
  if (kind == kWndOceanweather) {
    check_oceanweather_file(w, w.wndfile, 2);
    if (w.presfldon) check_oceanweather_file(w, w.presfile, 1);
  }
}

namespace {

bool same_horizontal_system(const proj_type& a, const proj_type& b) {
  return a.hdatum == b.hdatum && a.hsystem == b.hsystem && a.zone == b.zone && a.hunits == b.hunits;
}

}  // namespace

void WIND_GRID_COORDS() {
  auto& w = wind_def;
  if (w.wndfldkind == kWndOceanweather) {
    oceanweather_placement(w);
  } else if (w.wndfldkind == kWndBlendedSea) {
    w.niwnd = 1440;
    w.njwnd = 719;
    w.wndgrd = {89.75f, 0.0f, 0.25f, 0.25f};
    w.wndproj = geographic_nad83();
  }
  if (w.niwnd <= 0 || w.njwnd <= 0) fatal_stop({"ERROR: Must specify wind grid size"}, ToDiag::no);

  w.xwnd.resize(w.niwnd, w.njwnd);
  w.ywnd.resize(w.niwnd, w.njwnd);
  if (w.wndxyon) {
    read_wind_xy_file(w);
  } else {
    for (int i = 1; i <= w.niwnd; ++i)
      for (int j = 1; j <= w.njwnd; ++j) {
        w.xwnd(i, j) = w.wndgrd[1] + static_cast<float>(j - 1) * w.wndgrd[3];
        w.ywnd(i, j) = w.wndgrd[0] - static_cast<float>(i - 1) * w.wndgrd[2];
      }
  }

  // Converted unless the two systems agree in datum, system, zone and units: equal system
  // codes in different zones or units still put the points hundreds of km (or a unit factor)
  // away.
  const proj_type& gp = grid_def.gridproj;
  if (!same_horizontal_system(w.wndproj, gp))
    PROJ_CONVERT(w.wndproj, gp, w.niwnd * w.njwnd, w.xwnd.data(), w.ywnd.data());

  if (run_def.debugmode) {
    std::ofstream out(run_def.flowpath + "wind_grid.xyz");
    for (int i = 1; i <= w.niwnd; ++i)
      for (int j = 1; j <= w.njwnd; ++j) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%16.8g%16.8g%8.1f\n", w.xwnd(i, j), w.ywnd(i, j), 0.0);
        out << buf;
      }
    if (!out) warn({"WARNING: Could not write " + run_def.flowpath + "wind_grid.xyz"});
  }
}

}  // namespace zor
