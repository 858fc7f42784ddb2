// Time-step storage of the PLOV library: the arrays of a dataset group grow by one row per
// time step along their first, unlimited dimension. The optional group attribute "NumTimes"
// lets a dataset count fewer time steps than its arrays hold: every operation here measures
// an array's first dimension capped by NumTimes.
#pragma once

#include <vector>

#include "plov/source/plov_private.h"

namespace plov {

// Rank and shape of a dataset of the group, the first dimension capped by NumTimes (by
// NumTimes - 1 when one_less is set). 0, or a negative status.
int pvtGetSimpleDataspaceInfoFromName(hid_t group, const char* name, bool one_less, int* rank,
                                      std::vector<pvsize_t>* dims, std::vector<pvsize_t>* maxdims);
// n = NumTimes, or -1 when the group has none; returns 1.
int pvtReadNumTimes(hid_t group, int* n);
int pvtIncrementNumTimes(hid_t group);

int pvtAppendValues1D(hid_t group, const char* name, pvsize_t count, const double* values);
int pvtAppendValues1DFloat(hid_t group, const char* name, pvsize_t count, const float* values);
int pvtAppendRow2D(hid_t group, const char* name, pvsize_t rows, pvsize_t cols, hid_t mem_type);
int pvtExtendPlanes3D(hid_t group, const char* name, pvsize_t planes, pvsize_t dim1, pvsize_t dim2,
                      hid_t mem_type);
int pvtAppendRows2DFloat(hid_t group, const char* name, pvsize_t rows, pvsize_t cols,
                         const float* values);
int pvtAppendRows2DDouble(hid_t group, const char* name, pvsize_t rows, pvsize_t cols,
                          const double* values);
int pvtAppendRows2DChar(hid_t group, const char* name, pvsize_t rows, pvsize_t cols,
                        const unsigned char* values);
int pvtAppendPlanes3DDouble(hid_t group, const char* name, pvsize_t planes, pvsize_t dim1,
                            pvsize_t dim2, const double* values);
int pvtAppendPlanes3DFloat(hid_t group, const char* name, pvsize_t planes, pvsize_t dim1,
                           pvsize_t dim2, const float* values);

int pvtReadDset1DDouble(hid_t group, const char* name, int n, double* values);
int pvtReadDset1DFloat(hid_t group, const char* name, int n, float* values);
int pvtReadDset2DFloatPortion(hid_t group, const char* name, pvsize_t r, pvsize_t c, pvsize_t nr,
                              pvsize_t nc, float* values);
int pvtReadDset2DDoublePortion(hid_t group, const char* name, pvsize_t r, pvsize_t c, pvsize_t nr,
                               pvsize_t nc, double* values);
int pvtReadDset2DIntPortion(hid_t group, const char* name, pvsize_t r, pvsize_t c, pvsize_t nr,
                            pvsize_t nc, int* values);
int pvtReadDset2DCharPortion(hid_t group, const char* name, pvsize_t r, pvsize_t c, pvsize_t nr,
                             pvsize_t nc, unsigned char* values);
int pvtReadDset3DDoublePortion(hid_t group, const char* name, const pvsize_t start[3],
                               const pvsize_t count[3], double* values);
int pvtReadDset3DFloatPortion(hid_t group, const char* name, const pvsize_t start[3],
                              const pvsize_t count[3], float* values);
int pvtWriteDset2DFloatPortion(hid_t group, const char* name, pvsize_t r, pvsize_t c, pvsize_t nr,
                               pvsize_t nc, const float* values);
// Reads (write false) or writes the floats of the union of nblocks 2-D blocks, the selected
// elements taken in the dataset's row-major order.
int pvtAccessDset2DFloatBlocks(hid_t group, const char* name, int nblocks,
                               const pvsize_t* row_start, const pvsize_t* row_count,
                               const pvsize_t* col_start, const pvsize_t* col_count, float* values,
                               bool write);
// Reads or writes one float per point of a list (rank coordinates per point).
int pvtAccessDsetFloatPoints(hid_t group, const char* name, int rank, pvsize_t npoints,
                             const pvsize_t* coords, float* values, bool write);

}  // namespace plov
