// Size, placement and point coordinates of the wind grid, in the flow grid's coordinate system.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "util/card_lib.h"
#include "util/run_def.h"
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

// Size and placement from the header of the first snapshot (the file's second line): columns
// 6-9 rows, 16-19 columns, 23-28 column spacing, 32-37 row spacing, 44-49 y of the last row,
// 58-63 x of the first column. Row 1 is the northernmost row.
void oceanweather_placement(WindDef& w) {
  std::ifstream in(w.wndfile);
  std::string line;
  int lineno = 0;
  const bool have = in && read_text_line(in, line, &lineno) && read_text_line(in, line, &lineno);
  float dlon = 0.0f, dlat = 0.0f, ylast = 0.0f, xfirst = 0.0f;
  if (!have || line.size() < 63 || !fixed_int(line, 6, 4, w.niwnd) ||
      !fixed_int(line, 16, 4, w.njwnd) || !fixed_real(line, 23, 6, 4, dlon) ||
      !fixed_real(line, 32, 6, 4, dlat) || !fixed_real(line, 44, 6, 4, ylast) ||
      !fixed_real(line, 58, 6, 4, xfirst)) {
    fatal_stop({"ERROR: Unreadable snapshot header in Oceanweather Wind File " + w.wndfile,
                "  Line 2: " + (have ? line : std::string("(missing)")),
                "  Rows in columns 6-9, columns in 16-19, column and row spacing in 23-28 and "
                "32-37, last row in 44-49, first column in 58-63."});
  }
  w.wndgrd = {ylast + static_cast<float>(w.niwnd - 1) * dlat, xfirst, dlat, dlon};
  w.wndproj = geographic_nad83();
}

// Point coordinates from the coordinate file: one record (x, y) per point, j fastest.
void read_wind_xy_file(WindDef& w) {
  const std::string name = complete_name(w.wndxyfile);
  if (!std::filesystem::is_regular_file(name))
    fatal_stop({"ERROR: Wind location file: " + name + " not found"}, ToDiag::no,
               "  Press any key to continue.");
  std::ifstream in(name);
  int lineno = 0;
  for (int i = 1; i <= w.niwnd; ++i)
    for (int j = 1; j <= w.njwnd; ++j) {
      float xy[2] = {0.0f, 0.0f};
      const int s = read_free_values(in, xy, 2, &lineno);
      if (s != 0)
        fatal_stop({"ERROR: Wind location file " + name + ", line " + std::to_string(lineno) +
                    ": " + (s < 0 ? "the file ends before the point" : "unreadable value") +
                    " (row " + std::to_string(i) + ", column " + std::to_string(j) + " of " +
                    std::to_string(w.niwnd) + " x " + std::to_string(w.njwnd) + ")"});
      w.xwnd(i, j) = xy[0];
      w.ywnd(i, j) = xy[1];
    }
}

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
