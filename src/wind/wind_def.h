// Wind and atmospheric pressure: the settings of the wind cards, the wind and pressure curves,
// the met stations, and the fields on the flow cells that the momentum equations, the
// boundaries and the output read. Every switch is off and every field zero until wind or
// pressure input is given.
#pragma once

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "base/array.h"
#include "grid/proj_def.h"
#include "util/record_read.h"
#include "util/series_times.h"

namespace zor {

// One meteorological station: where it stands, where its series comes from, the series as
// wind components in the grid's axes, and its wind at the current time.
struct met_station_type {
  std::string name;           // station name, also the stem of its yearly text files
  std::string file;           // data file: station text files (blank), "h5", "tsd" or "xys" series
  std::string path;           // dataset path in an "h5" file, or the direction series of "xys"
  int nrec = 0;               // number of records
  int irec = 1;               // start of the time search, kept between steps
  float wndfac = 1.0f;        // factor on the station's wind speed
  float anemoheight = 10.0f;  // anemometer height (m)
  float x = -999.0f, y = -999.0f;      // position in the coordinates of wndproj
  float lon = -999.0f, lat = -999.0f;  // geographic position (deg), when given
  Array1<double> times;                // record times (h from the simulation start)
  Array1<float> speed;                 // speed as read (m/s); the x wind component once loaded
  Array1<float> dir;  // direction as read (deg, where the wind comes from); y component
  float ucur = 0.0f, vcur = 0.0f;  // ramped wind components at the current time (m/s)
  float power = 1.0f;              // power of the inverse-distance weight, 1..5
  int nsmooth = 0;                 // passes of the moving-average time smoothing
  int wsmooth = 0;                 // width (records, odd) of that smoothing
};

// Kinds of gridded wind and pressure input (wndfldkind).
inline constexpr int kWndOceanweather = 0;
inline constexpr int kWndBlendedSea = 1;
inline constexpr int kWndFleet = 3;
inline constexpr int kWndWindPressure = 6;
inline constexpr int kWndStressPressure = 7;

// The grid of an Oceanweather file (kind 0) as its snapshot headers give it: rows and columns,
// column and row spacing, y of the last (southern) row and x of the first (western) column, in
// degrees.
struct OwiGrid {
  int ni = 0, nj = 0;
  float dx = 0.0f, dy = 0.0f;
  float ylast = 0.0f, xfirst = 0.0f;
  bool operator==(const OwiGrid&) const = default;
};

// An open Oceanweather file: its lines, read through the record reader, and the snapshots read
// so far with the time (h) of the last one; `values` holds the fields of the snapshot read last
// in the file's order (sized by the first read, then reused).
struct OwiFile {
  RecordReader in;
  int snapshots = 0;
  SeriesTimes times{"snapshot"};  // the snapshot times read so far (h), each after the one before
  std::vector<float> values;
};

struct WindDef {
  // Reference frame of the wind stress: 0 Eulerian (stress in the static momentum sources),
  // 1 Lagrangian (implicit drag on the wind relative to the current).
  int windframe = 0;
  float rhoair2w = 0.0012f;   // ratio of air to water density in the wind-stress law
  float anemoheight = 10.0f;  // height of the wind curve's measurement (m)
  float wndfac = 1.0f;        // factor on the wind speed of the curve and of gridded wind
  float wdragcoef = 0.4f;     // numerator of the drag law; Cd scales with its square
  float pamb = 1010.0f;       // ambient atmospheric pressure (mbar)
  float wkappa = 0.4f;        // von Karman's constant

  bool wndcurvon = false;   // a spatially uniform wind curve is given
  bool prescurvon = false;  // an atmospheric pressure curve is given
  bool wndfldon = false;    // spatially varying wind or stress fields are given
  bool presfldon = false;   // a spatially varying atmospheric pressure is given
  bool metstaon = false;    // met stations are given
  bool wndxyon = false;     // the wind-grid coordinates come from wndxyfile
  int wndfldkind = 0;       // kind of the gridded wind input (kWnd...)
  // A wind acts on the water: a curve, a gridded wind or stress, or met stations.
  bool wind_stress_on() const { return wndcurvon || wndfldon || metstaon; }

  std::string wndfile;    // wind curve, gridded wind file, or met-station name of a curve
  std::string wndpath;    // dataset path of the curve, or directory of station text files
  std::string presfile;   // pressure curve file or Oceanweather pressure file
  std::string prespath;   // dataset path given with the pressure curve (kept, not used)
  std::string wndxyfile;  // coordinates of the wind-grid points

  // Placement of a gridded wind input.
  int niwnd = 0, njwnd = 0;                 // points along rows and columns
  std::array<float, 4> wndgrd{};            // y of row 1, x of column 1, row and column spacing
  double dtwnd = 0.0;                       // time between snapshots without time stamps (h)
  proj_type wndproj;                        // coordinate system of the wind grid and stations
  float wndundef = -9999.0f;                // marks an undefined wind component
  float wndmin = -100.0f, wndmax = 100.0f;  // valid wind components (m/s)
  float wnddef = 0.0f;                      // wind given to cells without valid data
  float presundef = -9999.0f;               // marks an undefined pressure
  // Valid pressures (mbar): every sea-level pressure measured lies between them (the lowest
  // about 870 mbar in a typhoon's eye, the highest 1084 mbar in a Siberian winter high).
  float presmin = 500.0f, presmax = 1100.0f;
  float presdef = -9999.0f;             // pressure given to cells without valid data
  double twnd1 = -1.0, twnd2 = -1.0;    // times (h) of the wind snapshots around now
  double tpres1 = -1.0, tpres2 = -1.0;  // the same for the pressure snapshots
  std::string wndcoeffile;              // cache of the wind-grid interpolation weights
  RecordReader wndtext;   // open single or fleet wind file (kinds 1, 3, 6), read line by line
  std::ifstream wndunit;  // open blended sea winds file (kind 7, binary)
  SeriesTimes wndtimes{"snapshot"};      // the dated snapshots of wndtext read so far (kind 3)
  OwiFile owiwind, owipres;              // open Oceanweather wind and pressure files (kind 0)
  OwiGrid owigrid;                       // their grid, from the wind file's first snapshot header
  bool wndeof = false, preseof = false;  // that file has ended (or failed): never read again
  // Cells inside the wind grid without a valid corner in the last wind (pressure) snapshot, as
  // last reported: a new count is reported when it differs.
  int wndinvalid = 0, presinvalid = 0;
  // Wind-grid points (niwnd, njwnd) in the flow grid's coordinates.
  Array2<float> xwnd, ywnd;
  // Per cell (ncellstot): the wind-grid cell (i, j) holding its centre, (0, 0) for none, and
  // the weights of the corners (i, j), (i+1, j), (i, j+1), (i+1, j+1).
  Array2<int> iwndcell;
  Array2<float> wndwts;
  // Last snapshot read, on the wind grid (niwnd, njwnd): wind (or stress) and pressure.
  Array2<float> uwndgrd, vwndgrd, pwndgrd;
  // Snapshots on the cells (ncellstot): previous (1) and next (2) wind and pressure.
  Array1<float> uwnd1, vwnd1, uwnd2, vwnd2;
  Array1<float> patm1, patm2;
  // The air-pressure head over the ambient pressure, ramp (pressatm - 100 pamb) / rhow (m^2/s^2,
  // cells and ghosts), and its face values by the level's operator (ncellstot, nmaxfaces).
  Array1<float> pahead;
  Array2<float> paheadk;
  // Scratch of its gradient (ncellstot): the driving level q = p + pahead and its gradient.
  Array1<float> qlevel, gqx, gqy;
  std::string fldcard;  // card (and its line) that last asked for gridded wind or pressure
  // The card lines that gave the run its wind and its pressure input (a run takes one of each),
  // and the first card of a gridded input with its kind (one kind a run): empty until given.
  struct InputLine {
    std::string what, place;
    bool given() const { return !place.empty(); }
  };
  InputLine wndinput, presinput, fldinput;

  // Wind curve: times (h from the start) and, once read, the wind components (m/s).
  int nwndcurv = 0;
  int iwndcurv = 1;
  Array1<double> wndcurvtime;
  Array1<float> wndcurvu, wndcurvv;
  // Wind curve at the current time: velocity (m/s) and ramped stress / rhow (m^2/s^2).
  float uwcurv = 0.0f, vwcurv = 0.0f;
  float tauxcurv = 0.0f, tauycurv = 0.0f;

  // Pressure curve: times (h) and inverse-barometer levels (m) above the ambient pressure.
  int nprescurv = 0;
  int iprescurv = 1;
  Array1<double> prescurvtime;
  Array1<float> prescurveta;

  // Met stations in the order of their blocks, and the weight of station j at cell i.
  int nmetsta = 0;
  std::vector<met_station_type> metsta;  // metsta[j - 1] is station j
  Array2<float> metwgt;                  // (nmetsta, ncells): station j at cell i

  // Per cell, extent ncellstot.
  Array1<float> wndx, wndy;          // wind velocity (m/s)
  Array1<float> tauwindx, tauwindy;  // ramped wind stress / rhow (m^2/s^2)
  Array1<float> wdragimp;            // implicit Lagrangian wind drag (m^3/s)
  Array1<float> pressatm;            // atmospheric pressure (Pa)
  Array1<float> dpatmx, dpatmy;      // gradient of the air-pressure head pahead (m/s^2), by the
                                     // level's operator; where the next one starts from
  // The wind stress through the level's operator (cells and ghosts, under any wind): the
  // centre coordinates relative to the grid's middle (m), their face values (ncellstot,
  // nmaxfaces), the operator's gradients of them (d x/dx, d x/dy, d y/dx, d y/dy: 1, 0, 0, 1
  // wherever the operator holds a linear field), and the share of the stress over the depth that
  // the operator leaves out, (s - F) / h with F = s . grad X (on a mesh each face's share over
  // the face's depth) (m/s^2; s the stress / rhow).
  Array1<float> xop, yop;
  Array2<float> xopk, yopk;
  Array1<float> gxx, gxy, gyx, gyy;
  Array1<float> dwsx, dwsy;
  // Mesh: the operator's gradient of the level that the stress holds in still water (its
  // differences across the faces, rest_level_difference), on which the cells take the stress
  // (m/s^2), and as the previous forming left it: a cell's face values read their neighbours'
  // from this copy as the loop over the cells writes the new ones.
  Array1<float> gsx, gsy;
  Array1<float> gsx0, gsy0;
  Array1<float> wsx, wsy;  // the stress s each wet cell takes so (m^2/s^2), 0 on dry cells
  // The stress acts through the level's operator: WIND_INIT set its fields up for a wind.
  bool stress_operator_on() const { return dwsx.size() > 0; }
};
inline WindDef wind_def;

}  // namespace zor
