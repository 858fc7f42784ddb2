// Readers that put one time record of a scalar or vector dataset of a PLOV file onto the
// active cells of the flow grid (roughness, vegetation, bed composition, initial salinity,
// hot-start and initial-condition fields, stored statistics, wave fields record by record).
//
// A dataset holds one value (vector: one pair) per full-grid entry: ncellsfull entries, the
// full-grid cells of a Cartesian or telescoping grid (inactive ones included) or the nodes of
// a mesh. On grids without polygon cells each active cell takes the entry of its full-grid
// cell; on a mesh each active cell takes the mean of its corner nodes. Only cells 1..ncells
// are written; ghost entries keep their contents. Stored null values (-999.0) reach the cells
// unchanged: testing for them is the caller's business.
//
// status is the status of the last PLOV library call, negative on failure. On a negative
// status the reader returns at once and leaves the output arrays (and the time) untouched; a
// caller reports the failure in its own words. Every file and group opened is closed again on
// every path.
//
// A dataset whose number of entries differs from ncellsfull belongs to another grid: the run
// stops with "ERROR: Dataset does not match the grid" naming the file, the path and both sizes
// (console and diagnostic file). A value that reaches an active cell must be finite and within
// kDatasetValues (check_read_values): one that is not stops the run where it is read.
#pragma once

#include <span>
#include <string>

#include "base/array.h"
#include "util/quantity.h"

namespace zor {

// ReadRange, in_range, range_rule, check_read_values and stop_read_value, the checks of a value
// read against its quantity's range, are util/quantity.h's; the ranges below are the files'.
// Fields read onto the cells (levels, pressures, velocities, depths, concentrations, fractions,
// roughness, stem densities, wave fields, statistics): none comes near 1e9 in its units.
inline constexpr ReadRange kDatasetValues{"A value of an input dataset", 1.0e9f};
// Distances of the grid's column and row edges from its origin (m): beyond 1e9 m, a million
// kilometres, no grid lies.
inline constexpr ReadRange kGridCoordinates{"A grid coordinate", 1.0e9f};
// Bed depths below the datum (m, negative above it): the deepest ocean trench is about
// 11,000 m deep and the highest mountain 8,849 m high.
inline constexpr ReadRange kGridDepths{"A depth", 1.2e4f};
// Model times (s) and counts a hot-start file keeps (clock, steering times, statistics
// records): beyond 1e15, thirty million years in seconds, no run's.
inline constexpr ReadRange kModelTimes{"A model time or count of a hot-start file", 1.0e15f};

// The active flags of the full-grid entries for check_read_values: on a Cartesian or telescoping
// grid idactive(1..ncellsfull) (an entry of an inactive cell reaches no cell of the run); empty,
// so that every entry is looked at, on a mesh, whose entries are its nodes, or before the grid
// is read.
std::span<const int> full_grid_active();

// Sizes the readers' scratch of one record (grid_def.dsetread) to the full grid; called by
// INTP_SETUP once the grid is set up.
void size_dset_read_scratch();

// Stops the run unless the edges of a grid's columns or rows (CoordsI or CoordsJ: the distance
// of each column's east or each row's north edge from the grid's origin) rise from above 0
// entry by entry, so that every cell has a width: "ERROR: Value <v> is out of order" naming the
// entry, `item`, the file and the entry before it. `what` names the edges in the rule ("column
// edges").
void check_grid_edges(std::span<const float> edges, const std::string& file,
                      const std::string& item, const std::string& what);

// Record 1 of a scalar dataset, its values (of the entries that reach a cell) held to `range`:
// the quantity's own (a salinity dataset to kSalinities), else any dataset's.
void DATASET_READ_SCAL(const std::string& file, const std::string& path, Array1<float>& values,
                       int& status, const ReadRange& range = kDatasetValues);
// Record `index` (1-based) of a scalar dataset and its time.
void DATASET_READ_SCAL_WAVE(const std::string& file, const std::string& path, int index,
                            double& time, Array1<float>& values, int& status);
// The last record of a scalar dataset: ntimes returns the number of records (the record read)
// and time its time. Its values are checked against `range` (a hot start's bed depths against
// kGridDepths).
void DATASET_READ_SCAL_HOT(const std::string& file, const std::string& path, int& ntimes,
                           Array1<float>& values, double& time, int& status,
                           const ReadRange& range = kDatasetValues);
// The same for vector datasets (two components per entry).
void DATASET_READ_VEC(const std::string& file, const std::string& path, Array1<float>& u,
                      Array1<float>& v, int& status);
void DATASET_READ_VEC_WAVE(const std::string& file, const std::string& path, int index,
                           double& time, Array1<float>& u, Array1<float>& v, int& status);
void DATASET_READ_VEC_HOT(const std::string& file, const std::string& path, int& ntimes,
                          Array1<float>& u, Array1<float>& v, double& time, int& status);

// Mesh nodes -> cells: each active cell i takes the arithmetic mean of the values at its
// ncface(i) corner nodes cell2node(i, 1..ncface(i)); no weights, no wet test. Node pairs are
// (nnodes, 2), the two components of a node adjacent.
void INTP_IN_SCAL(const Array1<float>& node, Array1<float>& cell);
void INTP_IN_VEC(const Array2<float>& node, Array1<float>& u, Array1<float>& v);

}  // namespace zor
