// Gridded wind and pressure: the snapshot readers of the meteorological file kinds, the
// placement of the wind grid and its interpolation weights onto the flow cells, and the time
// interpolation between two snapshots. The data they share (grid points, cell stencils and
// weights, snapshots, snapshot times, open files) live in wind_def.
#pragma once

#include <fstream>
#include <string>

#include "base/array.h"
#include "util/record_read.h"
#include "wind/wind_def.h"

namespace zor {

// ---------------------------------------------------------------------------------------------
// Snapshot readers. Each reads one snapshot from its open file into the grid arrays (ni, nj)
// and sets its time t in hours from the simulation start. On the end of the file or bad data
// the reader closes the file, writes its warning or error on the console and in the diagnostic
// file, and returns a non-zero status for the caller to act on. The text readers stop the run
// themselves on a record that holds a number more than it takes (or a
// decimal comma) and on a value beyond sense, naming the file and the line.

// Opens an Oceanweather file (kind "oceanweather") on `unit` for the readers below, past its
// first line that holds anything, the file header, which is not read (blank lines are let be,
// as between snapshots). False when the file cannot be opened.
bool owi_open(OwiFile& unit, const std::string& file);
// Reads from `in`, opened at the start of an Oceanweather file, the file header and then into
// `line` the first snapshot header, each the next line that holds anything; false when the
// file ends before them.
bool owi_first_header(RecordReader& in, std::string& line);
// Oceanweather wind file (opened by owi_open): header line (the grid's size and placement, then
// year, month, day, hour, minute in columns 69-80), then the x and the y field, i fastest. Each
// header must give `grid` (the wind file's first snapshot header) and a time after the snapshot
// before; each field is taken whole (a number left on its last line or a decimal comma stops the
// run naming the file and the line), and a component beyond -200 to 200 m/s that is not the
// undefined marker stops the run too. status -1: the end of the file; -2: a header that is not one
// of the grid's, a field cut short or a value that is not a number ("ERROR: Unreadable snapshot
// header in ..." or "ERROR: Missing data in ...", with the file, the line and what is wrong).
void OWI_WIND_READ(OwiFile& unit, const OwiGrid& grid, double& t, Array2<float>& u,
                   Array2<float>& v, int& status);
// Oceanweather pressure file: one field per snapshot in mbar, handed back in Pa (x 100); the
// same rules, a pressure outside 850 to 1100 mbar that is not the undefined marker stopping.
void OWI_PRES_READ(OwiFile& unit, const OwiGrid& grid, double& t, Array2<float>& p, int& status);
// The text readers read their file through its record reader (opened by the caller with the
// file's kind): every line is held to the item rules, an unreadable value's message names the
// file and the line, and a line that holds a number more than its record takes stops the run
// naming them (as the set-up's check of the file does, so that a file changed during the run is
// held to the same rule).
// Meteorologic single file: t = t + dt, then one record (x, y, pressure) per point, j fastest.
// status -1: the end of the file before the snapshot; -2: it ends inside the snapshot ("ERROR:
// Missing data in ..."); > 0: unreadable value.
void MET_SINGLE_READ(RecordReader& unit, int ni, int nj, double& t, Array2<float>& u,
                     Array2<float>& v, Array2<float>& p, double dt, int& status);
// Meteorologic fleet file: date line YYYYMMDDhh (minutes after it are not read), the speeds,
// then the directions (deg, where the wind comes from), one value a line, j fastest; u, v take
// the components. Blank lines may stand before a date line. status -1: the file ends before a
// date line; -2: it ends inside the snapshot; 1: an empty value line, a word for a value or a
// bad date line. A value line holding a second number, a speed below 0 or
// above 200 m/s or a direction outside -360 to 360 stops the run naming the file and the line;
// `times` holds the dates of the snapshots of this file read before: a date not after the last
// of them stops the run naming the file and the line.
void MET_FLEET_READ(RecordReader& unit, int ni, int nj, double& t, Array2<float>& u,
                    Array2<float>& v, int& status, SeriesTimes& times);
// Blended sea winds: the daily file "uv" YYYYMMDD ".bin" in the card file's directory for the
// day of time t (h); reads the snapshot of 00, 06, 12 or 18 h at or after the hour of t. A
// missing file stops the run naming it. u, v hold at least 1440 x 719 values.
void BSW_READ(std::ifstream& unit, double t, Array2<float>& u, Array2<float>& v, int& status);

// ---------------------------------------------------------------------------------------------
// Wind-grid placement and weights (set-up, once per run).

// Size and placement of the wind grid by file kind, the point coordinates xwnd, ywnd (from the
// placement or the coordinate file), converted into the flow grid's coordinate system; in
// debug mode "wind_grid.xyz" beside the card file.
void WIND_GRID_COORDS();
// The wind grid size against the gridded file (and the coordinate file): a file that cannot
// hold one snapshot of niwnd x njwnd points, a single file whose point records are not a whole
// number of snapshots, or a fleet file whose first snapshot is not followed by a date line or
// its end stops the run naming the file, the size and its source. Reads the files through
// without keeping their values, every snapshot as the run reads it; call it before anything of
// the grid's size is allocated. An Oceanweather file gives the size itself: its first snapshot
// header is read here first (as WIND_GRID_COORDS reads it), and every header of the wind and
// pressure files must give the same grid, at times that increase.
void WIND_GRID_SIZE_CHECK();
// Cell stencils iwndcell and weights wndwts, from the cache file wndcoeffile when it fits the
// run, else computed and written to it.
void INTPCOEF_WNDFL();

// ---------------------------------------------------------------------------------------------
// Time interpolation between the snapshots at t1 and t2 (h) for cells 1..ncells, times the
// ramp: r prev for time <= t1, r next for time > t2, else linear in time.
void INTP_MET2HR(double time, double t1, double t2, float ramp, int ncellstot, int ncells,
                 Array1<float>& out1, const Array1<float>& prev1, const Array1<float>& next1);
void INTP_MET2HR(double time, double t1, double t2, float ramp, int ncellstot, int ncells,
                 Array1<float>& out1, const Array1<float>& prev1, const Array1<float>& next1,
                 Array1<float>& out2, const Array1<float>& prev2, const Array1<float>& next2);

}  // namespace zor
