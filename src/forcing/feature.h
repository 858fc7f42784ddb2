// Boundary forcing sources: the boundary strings of boundary-ID files and meshes, the series
// of flux and water-level boundaries, and the parent simulations of nested boundaries. The
// boundary initialisation and the per-step boundary values call them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/array.h"
#include "boundary/bnd_def.h"
#include "forcing/nest.h"
#include "grid/dset_read_lib.h"

namespace zor {

// ---- Boundary strings ----

// Resolves the string given by a boundary-ID file (h5 "Cells" property, 2dm node string or
// cell string, bid text file) and ID into computational cells and their open faces.
// strtype 1 cell string, 2 node string; id may be updated. Every failure stops the run.
void BNDID_RESOLVE(const std::string& bidfile, const std::string& bidpath, int strtype, int& id,
                   int& ncells, Array1<int>& cells, Array1<int>& faces);
// String `id` of a bid text file: n full-grid cell ids.
void BNDID_TEXT_READ(const std::string& file, int id, int& n, Array1<int>& ids);
// The "Cells" property of the group `path` of a PLOV file: n full-grid cell ids.
void BNDID_PLOV_READ(const std::string& file, const std::string& path, int& n, Array1<int>& ids);
// A mesh node string of m nodes as m - 1 boundary cells and their open faces.
// file and id name the string in messages.
void NODESTRING_CELLS(int m, const Array1<int>& nodes, int& ncells, Array1<int>& cells,
                      Array1<int>& faces, const std::string& file, int id);
// A cell string in computational cells: keeps the cells with open faces and lists each open
// face (a cell may appear once per open face), rebuilding ncells, cells and faces.
void CELLSTRING_FACES(int& ncells, Array1<int>& cells, Array1<int>& faces);

// ---- Boundary series ----

// What a boundary's cards and series may give, in the units they are written in. Water levels
// and constituent amplitudes (m): no bed of a grid lies beyond 12,000 m from the datum
// (kGridDepths), so no level or tide does either. Discharges (m^3/s, per cell, per boundary or
// in ft^3/s): the largest floods known carried about 1e7 m^3/s, the Amazon carries 2e5 m^3/s.
// Beyond these a value is a mistyped or wrongly scaled input, which would otherwise end in a
// divergence some steps later that names nothing.
inline constexpr ReadRange kBoundaryLevels{"A boundary water level", 1.2e4f};
inline constexpr ReadRange kBoundaryDischarges{"A boundary discharge", 1.0e7f};
// The start of a parent simulation relative to this run's (h): the dates count the years 1 to
// 9999, so an offset beyond 9999 years (of 8766 h) names no date from any start; one written
// 1e30 would also overflow the day number of the parent's start date.
inline constexpr ReadRange kParentStartOffsets{"A relative start time", 8.76e7f, -8.76e7f, "hrs"};

// The file kinds a boundary series card reads: FLUX_CURVE "*.h5" or "*.xys", WSE_CURVE those
// and "*.tsd", WSE_DATA and VEL_DATA "*.h5". A file of another kind stops the run with "ERROR:
// Unsupported boundary series file type", the file, the card, the lines of `where` (the card
// file's line that named the series and its boundary block, when the check is made as the
// block is read) and the kinds the card takes.
void bnd_series_file_check(const std::string& file, std::string_view card,
                           const std::vector<std::string>& where = {});

// Flux curve: PLOV ("Times", "Flow" under path) or "xys". Times in hours from the run start.
void FLUX_TSERIES_READ(const std::string& file, const std::string& path, int& ntimes,
                       Array1<double>& times, Array1<float>& values);
// Water-level curve: PLOV ("Times", "WaterLevel"), "xys" or "tsd".
void WSE_TSERIES_READ(const std::string& file, const std::string& path, int& ntimes,
                      Array1<double>& times, Array1<float>& values);
// Water level per string cell from a PLOV dataset: values (time, cell).
void WSE_DSET_BND_READ(const std::string& file, const std::string& path, int ncells,
                       const Array1<int>& cells, int& ntimes, Array1<double>& times,
                       Array2<float>& values);
// Velocity per string cell from a PLOV dataset, on the times of the level series already
// read: uvals, vvals (time, cell). wsefile names the level file when the times differ.
void MULTI_WSEVEL_READ(const std::string& file, const std::string& path, int ncells,
                       const Array1<int>& cells, int& ntimes, Array1<double>& times,
                       Array2<float>& uvals, Array2<float>& vvals, const std::string& wsefile);

}  // namespace zor
