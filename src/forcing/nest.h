// Parent simulations of nested boundaries: the parent's card file and grid, its solution
// records (PLOV datasets of a run of this model, ADCIRC fort.63 and fort.64 files), the window
// of records each parent keeps around the model time, and the values each nested boundary
// takes from it in space and time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/array.h"
#include "boundary/bnd_def.h"

namespace zor {

// ---- Parent card file and grid (set-up) ----

// Reads the parent's flow card file to its END_PARAMETERS through a card-file state of its
// own: grid file, projection, grid origin and angle, cell-types path, telescoping flag, and
// the water-level and velocity solution files and paths (paths only where still blank).
// startjd: the parent's start day number, -999 when its card file gives no start date.
void PARENT_CARDS_READ(parent_sim_type& par, double& startjd);
// Telescoping text parent grid: npts, nactive and the cell tables x, y, dx, dy, cell2cell,
// idirface, ncface, iactive in the parent's own frame (nmaxfaces 6).
void PARENT_GRID_READ(parent_sim_type& par);
// Cartesian PLOV parent grid (nmaxfaces 4): as PARENT_GRID_READ, neighbours from the ni x nj
// layout.
void PARENT_GRID_DSETS(parent_sim_type& par);

// ---- Parent solution records ----

// Opens the ADCIRC solution file `file` of `kind` (fort63, fort64) on `s`, past its two header
// lines (a title and a line of counts, passed over unread). A file that cannot be opened or
// ends before the two lines stops the run.
void open_parent_stream(adcirc_stream& s, const std::string& file, std::string_view kind);

// Next record of an open fort.63 stream: time (s) and npts levels. A missing time line, a
// short record or an unreadable value stops the run naming the file and line; status 0.
void FORT63_READ(adcirc_stream& s, int npts, double& time, Array1<float>& values, int& status);
// Next record of an open fort.64 stream: time (s) and npts current components.
void FORT64_READ(adcirc_stream& s, int npts, double& time, Array1<float>& u, Array1<float>& v,
                 int& status);
// The stored times (h, as stored) of the PLOV dataset at `path`, read into filetimes when it is
// empty (and kept for the record reads); status < 0 when the file or dataset cannot be read
// (nothing printed).
void PARENT_DSET_TIMES(const std::string& file, const std::string& path, Array1<double>& filetimes,
                       int& status);
// Record irec (1-based) of a PLOV scalar dataset: its time (h, as stored) and npts values.
// filetimes holds every stored time; empty, it is read and kept. status < 0: no such record
// or a file-library failure (nothing printed).
void PARENT_WSE_DSET_READ(const std::string& file, const std::string& path, int npts, int irec,
                          Array1<double>& filetimes, double& time, Array1<float>& values,
                          int& status);
// The same for a vector dataset: first and second components of every point, read through
// `uv` (the parent's record scratch, 2 npts values, grown to that if smaller).
void PARENT_VEL_DSET_READ(const std::string& file, const std::string& path, int irec, int npts,
                          Array1<double>& filetimes, double& time, Array1<float>& u,
                          Array1<float>& v, std::vector<float>& uv, int& status);

// Parent record column pcol of pbuf (npts, *) at the nb boundary cells, into column bcol of
// bbuf (nb, *): per cell the weighted mean over its points ind(i, 1..ind(i, 0)) holding a
// value above -90, the weights w renormalised; defval when their weights sum below 1e-4.
void NEST_INTP_INDEX(int nb, const Array2<int>& ind, const Array2<float>& w, float defval,
                     const Array2<float>& pbuf, int pcol, Array2<float>& bbuf, int bcol);
// Gap flags: 0 a valid value, 1 a value to fill, 2 neither filled nor used. Each flagged cell
// takes the value linear along the string between its nearest valid cells before and after it,
// or a copy of the only one; a cell with neither keeps its value and is counted in nleft.
void NEST_GAP_FILL(int nb, const Array1<int>& flags, Array1<float>& values, int& nleft);

// ---- Per flow step ----

// Brings a parent's level (velocity) window forward to the model time.
void NEST_READ_WSE(parent_sim_type& par);
void NEST_READ_VEL(parent_sim_type& par);
// A nested boundary's level (velocity) window and its values at the model time, before the
// ramp: wsebc (ubc, vbc in the grid frame).
void NEST_BND_WSE(nest_wse_bnd_type& r, const parent_sim_type& par);
void NEST_BND_VEL(nest_wsevel_bnd_type& r, const parent_sim_type& par);

// ---- Tidal databases (set-up) ----

// Constituents of a tidal-database boundary from its database.
void TIDEDB_BND_INIT(tdb_wse_bnd_type& r);
void TIDEDB_BND_INIT(tdb_wsevel_bnd_type& r);

}  // namespace zor
