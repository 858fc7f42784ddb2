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
// (console and diagnostic file).
#pragma once

#include <string>

#include "base/array.h"

namespace zor {

// Record 1 of a scalar dataset.
void DATASET_READ_SCAL(const std::string& file, const std::string& path, Array1<float>& values,
                       int& status);
// Record `index` (1-based) of a scalar dataset and its time.
void DATASET_READ_SCAL_WAVE(const std::string& file, const std::string& path, int index,
                            double& time, Array1<float>& values, int& status);
// The last record of a scalar dataset: ntimes returns the number of records (the record read)
// and time its time.
void DATASET_READ_SCAL_HOT(const std::string& file, const std::string& path, int& ntimes,
                           Array1<float>& values, double& time, int& status);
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
