// Gridded wind and pressure on the flow cells. A snapshot is read on the wind grid, scaled by
// the wind factor, interpolated to the cells with its validity window, turned into the grid's
// axes and kept as the "next" snapshot while the former "next" becomes the "previous" one.
// Every step interpolates linearly in time between the two, times the ramp, and forms the
// wind stress and the gradient of the atmospheric pressure.
//
// Pressure is in Pa on the cells for every file kind. The validity window (500 to 1100) and
// the undefined marker and default of the cards are in mbar: the Oceanweather reader hands
// back Pa, so its grid is windowed with those values times 100; the single file holds mbar,
// windowed as read and multiplied by 100 after the interpolation.
#include "wind/wind_field.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/intp_read_lib.h"
#include "solvers/series_lib.h"
#include "util/run_def.h"
#include "wind/feature.h"
#include "wind/met_lib.h"
#include "wind/wind_coef_cache.h"
#include "wind/wind_grid.h"

namespace zor {

namespace {

constexpr float kMbarToPa = 100.0f;
constexpr float kUnsetPressure = -9999.0f;  // DEFAULT_PRESSURE not given

// A relative file name is taken from the card file's directory.
std::string beside_cards(const std::string& name) {
  const std::filesystem::path p(name);
  if (p.is_absolute() || run_def.flowpath.empty()) return name;
  return (std::filesystem::path(run_def.flowpath) / p).string();
}

// Completes the name of a gridded input and stops when there is no such file.
void check_field_file(std::string& name) {
  name = beside_cards(name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec))
    fatal_stop({"ERROR: Wind/Pressure File: " + name + " not found"}, ToDiag::no,
               "  Press any key to continue.");
  register_input_file(name);
}

// Opens a gridded input of kind 3, 6 or 7 for reading.
void open_field_file(RecordReader& unit, const std::string& name, std::string_view kind) {
  if (!unit.open(name, kind))
    fatal_stop({"ERROR: Wind/Pressure File: " + name + " cannot be opened"});
}

// Opens an Oceanweather file past its file header line.
void open_oceanweather_file(OwiFile& unit, const std::string& name) {
  if (!owi_open(unit, name))
    fatal_stop({"ERROR: Wind/Pressure File: " + name + " cannot be opened"});
}

// Pressure a cell without valid data takes (mbar): DEFAULT_PRESSURE when given, else the
// ambient pressure. The undefined marker -9999 as a default would sit next to cells near
// 1000 mbar and make a spurious gradient of 1e5 Pa per cell.
float pressure_default_mbar() {
  const auto& w = wind_def;
  return w.presdef != kUnsetPressure ? w.presdef : w.pamb;
}

// Cells inside the wind grid whose four corners hold no valid value in a snapshot take the
// default: said once per count, and again when the count changes.
void report_invalid_cells(int n, int& reported, const char* what, double t, const std::string& file,
                          const std::string& fallback) {
  if (n == reported) return;
  reported = n;
  if (n == 0) return;
  warn({fmt::format("WARNING: {} of {} cells have no valid {} at a corner of their wind-grid cell",
                    n, grid_def.ncells, what),
        fmt::format("  Snapshot of {:g} h of {}; they take the default {}", t, file, fallback)});
}

// Snapshot step of the wind: wind factor on the grid, the former next snapshot becomes the
// previous one (kinds 6 and 7: the pressure too), the new one is interpolated to the cells
// and turned into the grid's axes.
void wind_snapshot(bool with_pressure) {
  auto& w = wind_def;
  const auto& g = grid_def;
  const int ni = w.niwnd, nj = w.njwnd;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      w.uwndgrd(i, j) *= w.wndfac;
      w.vwndgrd(i, j) *= w.wndfac;
    }
  std::swap(w.uwnd1, w.uwnd2);
  std::swap(w.vwnd1, w.vwnd2);
  if (with_pressure) std::swap(w.patm1, w.patm2);
  const int invalid =
      INTP_CURV2TEL(ni, nj, g.ncellstot, g.ncells, w.iwndcell, w.wndwts, w.wndundef, w.wndmin,
                    w.wndmax, w.wnddef, w.uwndgrd, w.uwnd2, w.vwndgrd, w.vwnd2);
  report_invalid_cells(invalid, w.wndinvalid, "wind", w.twnd2, w.wndfile,
                       fmt::format("wind {:g} m/s", w.wnddef));
  ROTATE_VECTOR(g.ncellstot, g.ncells, g.gridangle, w.uwnd2, w.vwnd2);
}

// The pressure grid to the next pressure snapshot on the cells, in Pa. `grid_in_pa`: the grid
// holds Pa (Oceanweather), else mbar.
void pressure_snapshot(bool grid_in_pa) {
  auto& w = wind_def;
  const auto& g = grid_def;
  const float s = grid_in_pa ? kMbarToPa : 1.0f;
  const int invalid =
      INTP_CURV2TEL(w.niwnd, w.njwnd, g.ncellstot, g.ncells, w.iwndcell, w.wndwts, w.presundef * s,
                    w.presmin * s, w.presmax * s, pressure_default_mbar() * s, w.pwndgrd, w.patm2);
  report_invalid_cells(invalid, w.presinvalid, "pressure", w.tpres2,
                       w.wndfldkind == kWndOceanweather ? w.presfile : w.wndfile,
                       fmt::format("pressure {:g} mbar", pressure_default_mbar()));
  if (!grid_in_pa) {
    auto& p2 = w.patm2;
    const int n = g.ncells;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) p2(i) *= kMbarToPa;
  }
}

// A reader met the end of its file or bad data: it has closed the file, which is never read
// again, and the field holds the last complete snapshot from now on (t1 = t2).
void hold_last_wind(bool with_pressure) {
  auto& w = wind_def;
  w.wndeof = true;
  w.twnd2 = w.twnd1;
  w.uwnd1 = w.uwnd2;
  w.vwnd1 = w.vwnd2;
  if (with_pressure) {
    w.tpres2 = w.tpres1;
    w.patm1 = w.patm2;
  }
}

// A snapshot that is cut short or holds a value that is not a number: the reader has printed
// what is wrong; the run stops with the file, since the wind it would hold is not the file's.
[[noreturn]] void unreadable_snapshot(const std::string& file) {
  fatal_stop({"  File: " + file, "  The snapshot after the last one read cannot be used"});
}

void hold_last_pressure() {
  auto& w = wind_def;
  w.preseof = true;
  w.tpres2 = w.tpres1;
  w.patm1 = w.patm2;
}

// Snapshots of a file without time stamps (kinds 6, 7) or with dated snapshots (kind 3): the
// first call starts one interval before 0, so a run from 0 reads the snapshots at 0 and dt.
void read_single_or_fleet(double T) {
  auto& w = wind_def;
  const bool single = w.wndfldkind == kWndWindPressure || w.wndfldkind == kWndStressPressure;
  const bool pres = single && w.presfldon;
  if (w.twnd1 < 0.0) w.twnd2 = -w.dtwnd;
  while (T > w.twnd2 && !w.wndeof) {
    w.twnd1 = w.twnd2;
    if (single) w.tpres1 = w.twnd2;
    int status = 0;
    if (single)
      MET_SINGLE_READ(w.wndtext, w.niwnd, w.njwnd, w.twnd2, w.uwndgrd, w.vwndgrd, w.pwndgrd,
                      w.dtwnd, status);
    else
      MET_FLEET_READ(w.wndtext, w.niwnd, w.njwnd, w.twnd2, w.uwndgrd, w.vwndgrd, status,
                     w.wndtimes);
    if (status > 0 || status == -2) unreadable_snapshot(w.wndfile);
    if (status != 0) {
      hold_last_wind(pres);
      break;
    }
    if (pres) w.tpres2 = w.twnd2;
    met_snapshot_step(pres);
  }
}

}  // namespace

void met_snapshot_step(bool with_pressure) {
  wind_snapshot(with_pressure);
  if (with_pressure) pressure_snapshot(false);
}

namespace {

// Oceanweather: wind and pressure files with their own snapshot times.
void read_oceanweather(double T) {
  auto& w = wind_def;
  while (T > w.twnd2 && !w.wndeof) {
    w.twnd1 = w.twnd2;
    int status = 0;
    OWI_WIND_READ(w.owiwind, w.owigrid, w.twnd2, w.uwndgrd, w.vwndgrd, status);
    if (status == -2) unreadable_snapshot(w.wndfile);
    if (status != 0) {
      hold_last_wind(false);
      break;
    }
    wind_snapshot(false);
  }
  if (!w.presfldon) return;
  while (T > w.tpres2 && !w.preseof) {
    w.tpres1 = w.tpres2;
    int status = 0;
    OWI_PRES_READ(w.owipres, w.owigrid, w.tpres2, w.pwndgrd, status);
    if (status == -2) unreadable_snapshot(w.presfile);
    if (status != 0) {
      hold_last_pressure();
      break;
    }
    std::swap(w.patm1, w.patm2);
    pressure_snapshot(true);
  }
}

// Blended sea winds: a snapshot every 6 hours, undefined values marked -9999.
void read_blended(double T) {
  auto& w = wind_def;
  w.wndundef = -9999.0f;
  while (T > w.twnd2 && !w.wndeof) {
    w.twnd1 = w.twnd2;
    w.twnd2 += 6.0;
    int status = 0;
    BSW_READ(w.wndunit, w.twnd2, w.uwndgrd, w.vwndgrd, status);
    if (status != 0) {
      hold_last_wind(false);
      break;
    }
    w.tpres1 = w.twnd1;
    wind_snapshot(false);
    w.tpres2 = w.twnd2;
  }
}

// Kinematic wind stress of the cell wind, tau/rhow = rhoair2w Cd(|W|) |W| W; a stress file
// (kind 7) holds the stress itself in N/m^2, so tau/rhow = tau_file / rhow.
void wind_stress() {
  auto& w = wind_def;
  const int n = grid_def.ncells;
  auto& tx = w.tauwindx;
  auto& ty = w.tauwindy;
  const auto& wx = w.wndx;
  const auto& wy = w.wndy;
  if (w.wndfldkind == kWndStressPressure) {
    const float inv = 1.0f / hydro_def.rhow;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) {
      tx(i) = wx(i) * inv;
      ty(i) = wy(i) * inv;
    }
    return;
  }
  if (w.windframe != 0) return;  // the Lagrangian drag works on the wind relative to the current
  const float rho = w.rhoair2w, c = w.wdragcoef;
#pragma omp parallel for simd schedule(static)
  for (int i = 1; i <= n; ++i) {
    const float W = std::sqrt(wx(i) * wx(i) + wy(i) * wy(i));
    const float k = rho * met::drag_coefficient(W, c) * W;
    tx(i) = k * wx(i);
    ty(i) = k * wy(i);
  }
}

// The air-pressure head over the ambient pressure and its gradient, the force per unit mass
// -grad pa that the pressure exerts beside the level's -grad p:
//   pa = ramp (p_air - p_ambient) / rhow  (m^2/s^2, the units of p = g eta).
// pressatm holds the pressure itself (the output shows it); the ramp acts on the force alone.
// The gradient is formed by the level's own operator (the same faces, weights and skewness
// correction), so the two cancel exactly where the water stands against the pressure (p + pa
// level) on every cell shape; the head, not the absolute pressure of about 1e5 Pa, keeps a
// uniform pressure at an exactly zero gradient. The ghosts carry the head on
// (air_pressure_head_gradient).
void pressure_gradient(float ramp) {
  auto& w = wind_def;
  const auto& g = grid_def;
  auto& pa = w.pahead;
  const float ambient = 100.0f * w.pamb;
  const float inv = ramp / hydro_def.rhow;
  const int ncells = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) pa(i) = (w.pressatm(i) - ambient) * inv;
  air_pressure_head_gradient();
}

}  // namespace

void WINDPRESFIELD_INIT() {
  auto& w = wind_def;
  const auto& g = grid_def;
  const auto& r = run_def;
  if (w.presfldon && !w.wndfldon)
    fatal_stop({"ERROR: Cannot have variable pressure field without variable wind field"});
  // The cache sits beside the card file, whatever path the wind cards carry.
  w.wndcoeffile = r.flowpath.empty()
                      ? std::string(kWindCoefFileName)
                      : (std::filesystem::path(r.flowpath) / kWindCoefFileName).string();

  const int kind = w.wndfldkind;
  const bool single = kind == kWndWindPressure || kind == kWndStressPressure;
  if (kind == kWndOceanweather || kind == kWndFleet || single) {
    check_field_file(w.wndfile);
    if (kind == kWndOceanweather && w.presfldon) check_field_file(w.presfile);
  }
  // Without a time between snapshots every snapshot of a single file would belong to time 0
  // and the whole file would be read at once.
  if (single && !(w.dtwnd > 0.0))
    fatal_stop({"ERROR: WIND_TIME_INCREMENT must be above 0 for the snapshots of " + w.wndfile,
                "  File given by " + w.fldcard,
                "  Give the time between two snapshots, e.g. WIND_TIME_INCREMENT 3600 sec."});

  w.iwndcell.resize(g.ncellstot, 2, 0);
  w.wndwts.resize(g.ncellstot, 4, 0.0f);
  // The grid's size (given on GRID_PARAM, or by an Oceanweather file's first snapshot header) is
  // checked against the files before the grid is allocated.
  WIND_GRID_SIZE_CHECK();
  WIND_GRID_COORDS();
  INTPCOEF_WNDFL();

  const int nt = g.ncellstot;
  if (w.wndfldon) {
    w.uwndgrd.resize(w.niwnd, w.njwnd, 0.0f);
    w.vwndgrd.resize(w.niwnd, w.njwnd, 0.0f);
    for (auto* a : {&w.uwnd1, &w.vwnd1, &w.uwnd2, &w.vwnd2}) a->resize(nt, 0.0f);
  }
  if (w.presfldon || single) w.pwndgrd.resize(w.niwnd, w.njwnd, 0.0f);
  if (w.presfldon) {
    for (auto* a : {&w.pressatm, &w.patm1, &w.patm2, &w.dpatmx, &w.dpatmy, &w.pahead, &w.qlevel,
                    &w.gqx, &w.gqy})
      a->resize(nt, 0.0f);
    w.paheadk.resize(nt, g.nmaxfaces, 0.0f);
  }

  w.wndeof = w.preseof = false;
  w.wndinvalid = w.presinvalid = 0;
  if (kind == kWndOceanweather) {
    open_oceanweather_file(w.owiwind, w.wndfile);
    if (w.presfldon) open_oceanweather_file(w.owipres, w.presfile);
  } else if (kind == kWndFleet || single) {
    open_field_file(w.wndtext, w.wndfile, single ? "met-single" : "met-fleet");
    w.wndtimes.restart();
  }
  WINDPRESFIELD_EVAL();
}

void WINDPRESFIELD_EVAL() {
  auto& w = wind_def;
  const auto& r = run_def;
  const auto& g = grid_def;
  const double T = r.timehrs + 1e-5;
  switch (w.wndfldkind) {
    case kWndOceanweather:
      read_oceanweather(T);
      break;
    case kWndBlendedSea:
      read_blended(T);
      break;
    case kWndFleet:
    case kWndWindPressure:
    case kWndStressPressure:
      read_single_or_fleet(T);
      break;
    default:
      break;  // no reader: the snapshots stay as they are
  }
  if (w.wndfldon) {
    INTP_MET2HR(r.timehrs, w.twnd1, w.twnd2, r.ramp, g.ncellstot, g.ncells, w.wndx, w.uwnd1,
                w.uwnd2, w.wndy, w.vwnd1, w.vwnd2);
    wind_stress();
  }
  if (w.presfldon) {
    // The cells hold the pressure of the snapshots (the output shows it); the ramp acts on the
    // force, the gradient, alone.
    INTP_MET2HR(r.timehrs, w.tpres1, w.tpres2, 1.0f, g.ncellstot, g.ncells, w.pressatm, w.patm1,
                w.patm2);
    pressure_gradient(r.ramp);
  }
}

namespace {

// The value at time t between the previous snapshot's value a (at t1) and the next one's b
// (at t2), times the ramp r:
//   t <= t1: r a;  t > t2: r b;  else r (a + w (b - a)),  w = (t - t1)/(t2 - t1) in [0, 1].
// Taken as a plus the share w of the change, not (1 - w) a + w b, so that a value the two
// snapshots share is kept exactly at every time between them: the rounding of the two weights'
// sum would leave a unit in the last place of an air pressure of 1e5 Pa varying from step to
// step and, through the weights' rounding, from cell to cell.
struct TimeBlend {
  float r, w;
  int side;  // -1: the previous snapshot alone, 1: the next alone, 0: between them
  float operator()(float a, float b) const {
    if (side < 0) return r * a;
    if (side > 0) return r * b;
    return r * (a + w * (b - a));
  }
};

TimeBlend time_blend(double t, double t1, double t2, float r) {
  if (t <= t1) return {r, 0.0f, -1};
  if (t > t2) return {r, 1.0f, 1};
  return {r, static_cast<float>(std::clamp((t - t1) / (t2 - t1), 0.0, 1.0)), 0};
}

}  // namespace

void INTP_MET2HR(double time, double t1, double t2, float ramp, int ncellstot, int ncells,
                 Array1<float>& out1, const Array1<float>& prev1, const Array1<float>& next1) {
  (void)ncellstot;
  const TimeBlend blend = time_blend(time, t1, t2, ramp);
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) out1(i) = blend(prev1(i), next1(i));
}

void INTP_MET2HR(double time, double t1, double t2, float ramp, int ncellstot, int ncells,
                 Array1<float>& out1, const Array1<float>& prev1, const Array1<float>& next1,
                 Array1<float>& out2, const Array1<float>& prev2, const Array1<float>& next2) {
  (void)ncellstot;
  const TimeBlend blend = time_blend(time, t1, t2, ramp);
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    out1(i) = blend(prev1(i), next1(i));
    out2(i) = blend(prev2(i), next2(i));
  }
}

}  // namespace zor
