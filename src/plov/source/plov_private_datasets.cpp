// Scalar and vector datasets: creation of a dataset group and the appending of time steps
// with their times, values, minimum and maximum, the optional activity flags and the
// attributes of a dataset group.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_private.h"
#include "plov/source/plov_timestep.h"

namespace plov {

using namespace detail;

namespace {

// Creates dataset groups and adds time steps to them. The one-call writers find the extremes
// unless they are given, let append_step grow Times, Values, Mins and Maxs by one entry, then fill
// the new row or plane. The initialize functions stop after the growing and give back a 1-based
// index, which the portion writers take to fill the step piece by piece. Throughout, dtype 0 means
// float and 1 means double, and 1-based indices become 0-based just before the HDF5 access.
// Activity flags live in their own dataset, which grows separately from Values.
bool exists(hid_t g, const char* name) { return DsetId(open_dset_quiet(g, name)).ok(); }

hid_t create_dataset_group(hid_t loc, const char* path, const char* units, const char* time_units,
                           int compression, hid_t* group, const char* type) {
  // Set before anything can fail, so the early returns below leave the caller an id that is
  // plainly invalid.
  if (group) *group = -1;
  {
    GroupId existing(open_group_quiet(loc, path));
    if (existing.ok()) {
      // Only a dataset group is replaced (with all its time steps); a mesh, a grid or any
      // other group at the path is left alone.
      if (!is_dataset_group(existing)) {
        pvpPushErrorMessage(std::string("Error: \"") + path +
                            "\" is a group that is no dataset; it is not replaced");
        return PV_ERROR_DATASET;
      }
      // Lets go of the handle before the link is deleted, since HDF5 keeps an unlinked object
      // alive while an identifier to it is open.
      existing.reset();
      herr_t st = H5Ldelete(loc, path, H5P_DEFAULT);
      if (st < 0) return st;
    }
  }
  GroupId g(pvpCreateGroupPath(loc, path, type));
  // Passes on a negative id as the error code and turns anything else that is not usable into -1,
  // so a failure is negative in either case.
  if (!g.ok()) return g.get() < 0 ? g.get() : -1;
  int st = pvpWriteAttributeString(g, "TimeUnits", time_units);
  if (st >= 0) st = pvpWriteAttributeString(g, "DatasetUnits", units);
  // The compression level is stored because the datasets do not exist yet; append_step and
  // pvInitializeActivityTimestep read it back when they create them, and fail without it.
  if (st >= 0) st = pvpWriteAttributeInt(g, "DatasetCompression", 1, &compression);
  return hand_over(g, st, group);
}

// The dataset's null value from "PROPERTIES/nullvalue" (read as float for data type 0).
bool null_value(hid_t g, int dtype, double* value) {
  GroupId props(open_group_quiet(g, "PROPERTIES"));
  if (!props.ok()) return false;
  ErrorSilence quiet;
  // The extremes functions compare with ==, so the null value must have the same rounding as the
  // data. A 0.1 held as float widens to about 0.1000000015 and would not equal a 0.1 read as
  // double.
  if (dtype == 0) {
    float f = 0;
    if (pvpReadDset1D(props, "nullvalue", 1, PV_CLASS_FLOAT, H5T_NATIVE_FLOAT, &f) < 0)
      return false;
    *value = f;
  } else {
    if (pvpReadDset1D(props, "nullvalue", 1, PV_CLASS_FLOAT, H5T_NATIVE_DOUBLE, value) < 0)
      return false;
  }
  return true;
}

// Extremes of scalar values, the null value left out; an all-null step gives the null value.
template <class T>
void scalar_extremes(hid_t g, int dtype, int n, const T* v, double* mn, double* mx) {
  double nv = 0;
  bool has_null = null_value(g, dtype, &nv);
  // The bounds start crossed, so the first value that counts replaces both, and lo > hi afterwards
  // means that none did. The upper bound starts at -max() because min() is the smallest positive
  // normal double, not the lowest one.
  double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
  for (int i = 0; i < n; ++i) {
    double x = v[i];
    if (has_null && x == nv) continue;
    // The argument order matters for NaN: a comparison with it is false, so std::min and std::max
    // return their first argument and the bounds stay as they were.
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  // Also reached without a null value when each entry is NaN; nv then still has its starting
  // value, normally 0.
  if (lo > hi) lo = hi = nv;
  *mn = lo;
  *mx = hi;
}

// Extremes of vector values: the magnitude |v| = sqrt(sum of c^2) of each location over its
// components that are not null; locations whose components are all null take no part.
template <class T>
void vector_extremes(hid_t g, int dtype, int n, int ncomp, const T* v, double* mn, double* mx) {
  double nv = 0;
  bool has_null = null_value(g, dtype, &nv);
  double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
  for (int i = 0; i < n; ++i) {
    double s = 0;
    int used = 0;
    for (int c = 0; c < ncomp; ++c) {
      // Components lie together per location: with ncomp 2, component 1 of location 3 is element
      // 7. The cast makes the product size_t, so it cannot overflow int on large meshes.
      double x = v[static_cast<size_t>(i) * ncomp + c];
      if (has_null && x == nv) continue;
      s += x * x;
      ++used;
    }
    // Without this test a location with no usable component would count as magnitude 0 and pull
    // the minimum down.
    if (used == 0) continue;
    // For components 3, null, 4 the sum is 9 + 16 = 25 and the magnitude 5; the null one is left
    // out, not counted as a value.
    double m = std::sqrt(s);
    lo = std::min(lo, m);
    hi = std::max(hi, m);
  }
  if (lo > hi) lo = hi = nv;
  *mn = lo;
  *mx = hi;
}

// Accepts rank 1 of the floating-point class, which covers float and double alike, so the stored
// width need not match the dtype of the step being added.
int check_1d_float(hid_t g, const char* name) {
  int r = 0;
  std::vector<pvsize_t> dims, maxdims;
  if (pvpGetSimpleDataspaceInfoFromName(g, name, &r, &dims, &maxdims) < 0 || r != 1)
    return PV_ERROR_DATASET;
  DsetId d(H5Dopen2(g, name, H5P_DEFAULT));
  TypeId t(H5Dget_type(d));
  if (!t.ok() || H5Tget_class(t) != H5T_FLOAT) return PV_ERROR_DATASET;
  return 0;
}

// Starts a series with a single element and no upper limit on its length, which lets later steps
// append to it.
int create_1d(hid_t g, const char* name, int compression, int dtype, double value) {
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 1, true, compression);
  pvpSetDatasetParamsDim(&p, 0, 1, PV_UNLIMITED, 10);
  if (dtype == 0) {
    // Narrowed so that the extremes of a float dataset are stored in float, as its values are.
    float f = static_cast<float>(value);
    return pvpWriteDsetFloat(g, name, &p, &f);
  }
  return pvpWriteDsetDouble(g, name, &p, &value);
}

// Appends the metadata of one time step (time, the Values row or plane, min and max) and
// gives its 1-based index. ncomp is 0 for a scalar dataset. The step is checked against the
// stored shapes before anything is changed.
int append_step(hid_t g, double time, int n, int ncomp, int dtype, double mn, double mx,
                int64_t* index) {
  const bool vector = ncomp > 0;
  if (n <= 0 || ncomp < 0) return PV_ERROR_NO_VALUES;
  const hid_t mem_type = dtype == 0 ? H5T_NATIVE_FLOAT : H5T_NATIVE_DOUBLE;
  const hid_t file_type = dtype == 0 ? H5T_NATIVE_FLOAT : pvpGetDoubleType();
  // Presence is noted before anything is written, because the code below creates what is missing.
  // Each dataset is then either created with its first entry or grown by one.
  const bool has_values = exists(g, "Values"), has_times = exists(g, "Times");
  const bool has_mins = exists(g, "Mins"), has_maxs = exists(g, "Maxs");
  int compression = -1;
  int st = pvpReadAttributeInt(g, "DatasetCompression", 1, &compression);
  // The attribute is required even if no dataset has to be created, so a group without it is
  // refused here while still unchanged.
  if (st < 0) return st;

  // Validation: nothing is written unless the whole step fits.
  if (has_mins != has_maxs) return PV_ERROR_INTERNAL;
  if (has_values) {
    int r = 0;
    std::vector<pvsize_t> dims, maxdims;
    if (pvpGetSimpleDataspaceInfoFromName(g, "Values", &r, &dims, &maxdims) < 0)
      return PV_ERROR_DATASET;
    // Values is laid out as steps by n, or steps by n by ncomp. The rank is tested first, which
    // keeps dims[1] and dims[2] within bounds. A dataset that stores 100 values per step refuses a
    // step of 90; after pvExtendScalarDataset the new width is the one that must be given.
    if (r != (vector ? 3 : 2) || dims[1] != static_cast<pvsize_t>(n) ||
        (vector && dims[2] != static_cast<pvsize_t>(ncomp)))
      return PV_ERROR_DATASET;
    DsetId d(H5Dopen2(g, "Values", H5P_DEFAULT));
    TypeId t(H5Dget_type(d));
    if (!t.ok() || H5Tget_class(t) != H5T_FLOAT) return PV_ERROR_DATASET;
  }
  if (has_times && check_1d_float(g, "Times") < 0) return PV_ERROR_DATASET;
  if (has_mins && (check_1d_float(g, "Mins") < 0 || check_1d_float(g, "Maxs") < 0))
    return PV_ERROR_DATASET;

  // The file changes from here on, so a new check that can refuse a step belongs above this line.
  st = pvtIncrementNumTimes(g);
  if (st < 0) return st;
  int num_times = -1;
  pvtReadNumTimes(g, &num_times);

  // The raised count is the 1-based index of the new step: after the third step it is 3, which
  // callers turn into row 2. If the count could not be read it stays -1, and the length of Times
  // is used further down.
  int64_t idx = num_times >= 0 ? num_times : 1;
  if (!has_times) {
    pvpDatasetParams p;
    pvpInitDatasetParams(&p, 1, true, compression);
    pvpSetDatasetParamsDim(&p, 0, 1, PV_UNLIMITED, 10);
    st = pvpWriteDsetDouble(g, "Times", &p, &time);
    if (st < 0) return st;
  } else {
    st = pvtAppendValues1D(g, "Times", 1, &time);
    if (st < 0) return st;
    int r = 0;
    std::vector<pvsize_t> dims, maxdims;
    st = pvtGetSimpleDataspaceInfoFromName(g, "Times", true, &r, &dims, &maxdims);
    if (st < 0) return st;
    if (r != 1) return -1;
    // Times has already grown by this step, so its length is the step's 1-based index.
    if (num_times < 0) idx = static_cast<int64_t>(dims[0]);
  }

  if (!has_values) {
    pvpDatasetParams p;
    float fill = 0;
    // Only a scalar group carrying the fill attribute gets a Values dataset that can widen later.
    // The choice is made once, at the first step, since HDF5 fixes the maximum dimensions at
    // creation.
    const bool extendable =
        !vector && pvpReadAttributeFloat(g, "DatasetExtendFillValue", 1, &fill) >= 0;
    // The fill is handed over by address together with its type, so the double case needs a real
    // double to point to. Both variables live in this outer block and so outlast the pvpCreateDset
    // call.
    const double fill_double = fill;
    pvsize_t un = static_cast<pvsize_t>(n);
    if (vector) {
      pvpInitDatasetParams(&p, 3, true, compression);
      pvpSetDatasetParamsDim(&p, 0, 1, PV_UNLIMITED, 1);
      pvpSetDatasetParamsDim(&p, 1, un, un, un);
      pvpSetDatasetParamsDim(&p, 2, ncomp, ncomp, ncomp);
    } else {
      pvpInitDatasetParams(&p, 2, true, compression);
      pvpSetDatasetParamsDim(&p, 0, 1, PV_UNLIMITED, 1);
      // A fixed row uses its full width for the last argument, while an extendable one is capped
      // at 50: 30 values give 30, and 200 give 50.
      pvpSetDatasetParamsDim(&p, 1, un, extendable ? PV_UNLIMITED : un,
                             extendable ? std::min<pvsize_t>(un, 50) : un);
      if (extendable) {
        if (dtype == 0)
          pvpSetDatasetParamsFill(&p, H5T_NATIVE_FLOAT, &fill);
        else
          pvpSetDatasetParamsFill(&p, H5T_NATIVE_DOUBLE, &fill_double);
      }
    }
    hid_t d = -1;
    hid_t cs = pvpCreateDset(g, "Values", &p, file_type, &d);
    // Takes ownership before the status is tested, so the dataset is closed on each return below.
    DsetId values(d);
    int data_type = dtype;
    // Records on the group whether the values are float (0) or double (1). It is written only when
    // Values is created, so later steps do not change it.
    int ws = pvpWriteAttributeInt(g, "Data Type", 1, &data_type);
    if (cs < 0) return static_cast<int>(cs);
    if (ws < 0) return ws;
  } else {
    // Adds room for one step without writing its values; filling it is left to the caller, which
    // uses the index.
    st = vector ? pvtExtendPlanes3D(g, "Values", 1, n, ncomp, mem_type)
                : pvtAppendRow2D(g, "Values", 1, n, mem_type);
    if (st < 0) return st;
  }

  if (!has_mins) {
    st = create_1d(g, "Mins", compression, dtype, mn);
    if (st >= 0) st = create_1d(g, "Maxs", compression, dtype, mx);
  } else if (dtype == 0) {
    // Narrowed here for the same reason as in create_1d; the double branch passes the extremes on
    // unchanged.
    float f = static_cast<float>(mn), F = static_cast<float>(mx);
    st = pvtAppendValues1DFloat(g, "Mins", 1, &f);
    if (st >= 0) st = pvtAppendValues1DFloat(g, "Maxs", 1, &F);
  } else {
    st = pvtAppendValues1D(g, "Mins", 1, &mn);
    if (st >= 0) st = pvtAppendValues1D(g, "Maxs", 1, &mx);
  }
  // Set whatever the last status was, so a caller has to test the returned status before using the
  // index.
  if (index) *index = idx;
  return st;
}

// The extremes come first because append_step stores them, and the values come last because their
// row must exist before it can be written. Step 3 goes to row 2, columns 0 to n - 1. The dtype
// must agree with T, as it selects the memory type through which HDF5 reads the buffer.
template <class T>
int write_scalar(hid_t g, double time, int n, const T* values, int dtype, bool given, double mn,
                 double mx) {
  if (n <= 0) return PV_ERROR_NO_VALUES;
  if (!given) scalar_extremes(g, dtype, n, values, &mn, &mx);
  int64_t idx = 0;
  int st = append_step(g, time, n, 0, dtype, mn, mx, &idx);
  if (st < 0) return st;
  hid_t mem = dtype == 0 ? H5T_NATIVE_FLOAT : H5T_NATIVE_DOUBLE;
  return pvpWriteDset2DPortion(g, "Values", mem, idx - 1, 1, 0, n, values);
}

// Follows the same order as write_scalar, with a plane in place of a row. The third step of 100
// two-component locations is written at start {2, 0, 0} with count {1, 100, 2}.
template <class T>
int write_vector(hid_t g, double time, int n, int ncomp, const T* values, int dtype, bool given,
                 double mn, double mx) {
  if (n <= 0 || ncomp <= 0) return PV_ERROR_NO_VALUES;
  if (!given) vector_extremes(g, dtype, n, ncomp, values, &mn, &mx);
  int64_t idx = 0;
  int st = append_step(g, time, n, ncomp, dtype, mn, mx, &idx);
  if (st < 0) return st;
  hid_t mem = dtype == 0 ? H5T_NATIVE_FLOAT : H5T_NATIVE_DOUBLE;
  pvsize_t start[3] = {static_cast<pvsize_t>(idx - 1), 0, 0};
  pvsize_t count[3] = {1, static_cast<pvsize_t>(n), static_cast<pvsize_t>(ncomp)};
  return pvpWriteDset3DPortion(g, "Values", mem, start, count, values);
}

}  // namespace

// ---------------------------------------------------------------- creation

hid_t pvCreateScalarDataset(hid_t loc, const char* path, const char* units, const char* time_units,
                            int compression, hid_t* group) {
  return create_dataset_group(loc, path, units, time_units, compression, group, kScalar);
}

hid_t pvCreateVectorDataset(hid_t loc, const char* path, const char* units, const char* time_units,
                            int compression, hid_t* group) {
  return create_dataset_group(loc, path, units, time_units, compression, group, kVector);
}

// Makes an ordinary scalar group and adds the fill value as an attribute. This has to happen
// before the first time step, because append_step looks for the attribute only when it creates
// Values.
hid_t pvCreateExtendableScalarDataset(hid_t loc, const char* path, const char* units,
                                      const char* time_units, float fill_value, int compression,
                                      hid_t* group) {
  // The null pointer means the id comes back through the return value alone; g owns it until
  // release_to, so the failure returns below do not leak it.
  GroupId g(pvCreateScalarDataset(loc, path, units, time_units, compression, nullptr));
  if (group) *group = -1;
  if (!g.ok()) return -1;
  if (pvpWriteAttributeFloat(g, "DatasetExtendFillValue", 1, &fill_value) < 0) {
    pvpPushErrorMessage("Error: couldn't add the fill value to this stupid data set");
    return -1;
  }
  return g.release_to(group);
}

// Widens the rows of all stored steps at once. Values must already exist, so at least one step has
// to be added first, and HDF5 refuses a width beyond the dataset's maximum, as for a group not
// made extendable.
int pvExtendScalarDataset(hid_t group, int new_num_values) {
  DsetId dset(open_dset_quiet(group, "Values"));
  if (!dset.ok()) {
    pvpPushErrorMessage("Error: couldn't extend this stupid data set");
    return -1;
  }
  SpaceId space(H5Dget_space(dset));
  if (!space.ok() || H5Sis_simple(space) <= 0) {
    pvpPushErrorMessage("Error-Dataset Values are not simple");
    return -1;
  }
  // The rank is checked before dims is filled, as the array has room for two entries. A negative
  // width is refused before the cast to unsigned, which would turn it into a huge one.
  if (H5Sget_simple_extent_ndims(space) != 2 || new_num_values < 0) {
    pvpPushErrorMessage("Error-Can't get dataset info or rank is wrong");
    return -1;
  }
  pvsize_t dims[2];
  H5Sget_simple_extent_dims(space, dims, nullptr);
  // The width can grow but not shrink, as shrinking would discard stored values: with 100 values,
  // a request for 150 gives 150 and one for 80 leaves 100.
  dims[1] = std::max<pvsize_t>(dims[1], static_cast<pvsize_t>(new_num_values));
  herr_t st = H5Dset_extent(dset, dims);
  if (st < 0) pvpPushErrorMessage("Error-Can't extend the space of the Data Set");
  return st;
}

int pvCountScalarDatasets(hid_t loc, int* count, int* max_length) {
  return pvpCountGroupsOfType(loc, kScalar, count, max_length, false);
}
int pvCountVectorDatasets(hid_t loc, int* count, int* max_length) {
  return pvpCountGroupsOfType(loc, kVector, count, max_length, false);
}
int pvCountStations(hid_t loc, int* count, int* max_length) {
  return pvpCountGroupsOfType(loc, "Station", count, max_length, false);
}
int pvListScalarDatasets(hid_t loc, int count, int width, char* buffer) {
  return pvpListGroupsOfType(loc, kScalar, count, width, buffer, false);
}
int pvListVectorDatasets(hid_t loc, int count, int width, char* buffer) {
  return pvpListGroupsOfType(loc, kVector, count, width, buffer, false);
}
int pvListStations(hid_t loc, int count, int width, char* buffer) {
  return pvpListGroupsOfType(loc, "Station", count, width, buffer, false);
}
// The type constant serves as a link name here, so loc must hold a group of exactly that name;
// otherwise the returned id is negative.
hid_t pvOpenScalarDatasetGroupByTypeName(hid_t loc) { return H5Gopen2(loc, kScalar, H5P_DEFAULT); }
hid_t pvOpenVectorDatasetGroupByTypeName(hid_t loc) { return H5Gopen2(loc, kVector, H5P_DEFAULT); }

// ---------------------------------------------------------------- time steps

int pvWriteScalarTimestep(hid_t group, double time, int n, const float* values) {
  // With false the extremes are computed from the values, and the two trailing zeros are only
  // placeholders.
  return write_scalar(group, time, n, values, 0, false, 0, 0);
}
// Given extremes are stored as they are, without a scan of the values, so their correctness is up
// to the caller.
int pvWriteScalarTimestepMinMax(hid_t group, double time, int n, const float* values, float min,
                                float max) {
  return write_scalar(group, time, n, values, 0, true, min, max);
}
int pvWriteScalarTimestepDouble(hid_t group, double time, int n, const double* values) {
  return write_scalar(group, time, n, values, 1, false, 0, 0);
}
int pvWriteScalarTimestepDoubleMinMax(hid_t group, double time, int n, const double* values,
                                      double min, double max) {
  return write_scalar(group, time, n, values, 1, true, min, max);
}

// Adds a float step whose extremes are known beforehand. Its values are still to be written, with
// pvWriteScalarTimestepPortion and the index given back here.
int pvInitializeScalarTimestep(hid_t group, double time, int n, float min, float max,
                               int64_t* index) {
  return append_step(group, time, n, 0, 0, min, max, index);
}

// Both index and first count from 1: index 3, first 11 and count 5 write columns 10 to 14 of row
// 2. Mins and Maxs are not updated, so they must be right from the initialize call or be set with
// pvSetDatasetTimestepMinMax.
int pvWriteScalarTimestepPortion(hid_t group, int64_t index, int count, int first,
                                 const float* values) {
  if (count <= 0) return PV_ERROR_NO_VALUES;
  if (index < 1 || first < 1) return PV_ERROR_OUT_OF_RANGE;
  return pvpWriteDset2DPortion(group, "Values", H5T_NATIVE_FLOAT, index - 1, 1, first - 1, count,
                               values);
}

// Overwrites the entries of an existing step and does not grow the series. Mins is written first,
// and Maxs is left alone if that fails.
int pvSetDatasetTimestepMinMax(hid_t group, int64_t index, float min, float max) {
  if (index < 1) return PV_ERROR_OUT_OF_RANGE;
  int st = pvpWriteDset1DPortion(group, "Mins", index - 1, 1, H5T_NATIVE_FLOAT, &min);
  if (st < 0) return st;
  return pvpWriteDset1DPortion(group, "Maxs", index - 1, 1, H5T_NATIVE_FLOAT, &max);
}

// Replaces scattered values of one step, then rescans the whole row. The new values alone are not
// enough: if 9 in the row 1, 9, 4 becomes 5, the maximum has to fall to 5, which only the full row
// shows.
int pvWriteScalarValuesAtIndices(hid_t group, int64_t index, int count, const int* value_indices,
                                 const float* values) {
  if (!pvpIsGroupOfType(group, kScalar)) return PV_ERROR_DATASET;
  if (count <= 0) return PV_ERROR_NO_VALUES;
  if (index < 1) return PV_ERROR_OUT_OF_RANGE;
  // Holds one (row, column) pair per value, both 0-based. Index 3 with value indices 5 and 8 gives
  // 2, 4, 2, 7. All indices are checked while this is filled, so a bad one is found before
  // anything is written.
  std::vector<pvsize_t> points(2 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (value_indices[i] < 1) return PV_ERROR_OUT_OF_RANGE;
    points[2 * i] = static_cast<pvsize_t>(index - 1);
    points[2 * i + 1] = static_cast<pvsize_t>(value_indices[i] - 1);
  }
  // The access function takes a non-const pointer, hence the cast.
  int st = pvtAccessDsetFloatPoints(group, "Values", 2, count, points.data(),
                                    const_cast<float*>(values), true);
  if (st < 0) return st;
  int ntimes = 0, nvalues = 0;
  st = pvGetDatasetNumTimes(group, &ntimes);
  if (st < 0) return st;
  st = pvGetDatasetNumValues(group, &nvalues);
  if (st < 0) return st;
  std::vector<float> row(static_cast<size_t>(nvalues));
  // Must follow the write above, so that the row includes the new values.
  st = pvReadScalarValuesAtIndex(group, index, nvalues, row.data());
  if (st < 0) return st;
  double mn = 0, mx = 0;
  scalar_extremes(group, 0, nvalues, row.data(), &mn, &mx);
  // A group without both series is no error; the values are still written and the status of the
  // read is returned.
  if (exists(group, "Mins") && exists(group, "Maxs"))
    st = pvSetDatasetTimestepMinMax(group, index, static_cast<float>(mn), static_cast<float>(mx));
  return st;
}

// Expects n * ncomp values, all components of one location before the next: x1, y1, x2, y2 for two
// components.
int pvWriteVectorTimestep(hid_t group, double time, int n, int ncomp, const float* values) {
  return write_vector(group, time, n, ncomp, values, 0, false, 0, 0);
}
int pvWriteVectorTimestepMinMax(hid_t group, double time, int n, int ncomp, const float* values,
                                float min, float max) {
  return write_vector(group, time, n, ncomp, values, 0, true, min, max);
}
int pvWriteVectorTimestepDouble(hid_t group, double time, int n, int ncomp, const double* values) {
  return write_vector(group, time, n, ncomp, values, 1, false, 0, 0);
}
int pvWriteVectorTimestepDoubleMinMax(hid_t group, double time, int n, int ncomp,
                                      const double* values, double min, double max) {
  return write_vector(group, time, n, ncomp, values, 1, true, min, max);
}

int pvInitializeVectorTimestep(hid_t group, double time, int n, int ncomp, float min, float max,
                               int64_t* index) {
  // append_step takes ncomp 0 to mean a scalar dataset, so without this test a vector group could
  // be given two-dimensional Values.
  if (ncomp <= 0) return PV_ERROR_NO_VALUES;
  return append_step(group, time, n, ncomp, 0, min, max, index);
}

// Here ncomp is the number of components to write, not the number stored. Index 2, first 5, count
// 3, first_comp 2 and ncomp 1 write the second component of locations 5 to 7, at start {1, 4, 1}
// with count {1, 3, 1}.
int pvWriteVectorTimestepPortion(hid_t group, int64_t index, int count, int ncomp, int first,
                                 int first_comp, const float* values) {
  if (count <= 0 || ncomp <= 0) return PV_ERROR_NO_VALUES;
  if (index < 1 || first < 1 || first_comp < 1) return PV_ERROR_OUT_OF_RANGE;
  pvsize_t start[3] = {static_cast<pvsize_t>(index - 1), static_cast<pvsize_t>(first - 1),
                       static_cast<pvsize_t>(first_comp - 1)};
  pvsize_t cnt[3] = {1, static_cast<pvsize_t>(count), static_cast<pvsize_t>(ncomp)};
  return pvpWriteDset3DPortion(group, "Values", H5T_NATIVE_FLOAT, start, cnt, values);
}

// Adds one row of flags and returns 1 on success, not 0. Times and Values are not touched, so the
// caller has to keep the activity rows in step with them.
int pvInitializeActivityTimestep(hid_t group, int n, int64_t* index) {
  if (n <= 0) return PV_ERROR_NO_VALUES;
  const bool has_active = exists(group, "Active");
  int compression = -1;
  int st = pvpReadAttributeInt(group, "DatasetCompression", 1, &compression);
  if (st < 0) return st;
  if (!has_active) {
    pvpDatasetParams p;
    pvpInitDatasetParams(&p, 2, true, compression);
    pvpSetDatasetParamsDim(&p, 0, 1, PV_UNLIMITED, 1);
    pvpSetDatasetParamsDim(&p, 1, n, n, n);
    hid_t d = -1;
    hid_t cs = pvpCreateDset(group, "Active", &p, H5T_NATIVE_UCHAR, &d);
    DsetId active(d);
    if (cs < 0) return static_cast<int>(cs);
    // A new dataset starts with one row, which is the row of this step, so there is nothing to
    // append.
    if (index) *index = 1;
    return 1;
  }
  st = pvtAppendRow2D(group, "Active", 1, n, H5T_NATIVE_UCHAR);
  if (st < 0) return st;
  int r = 0;
  std::vector<pvsize_t> dims, maxdims;
  st = pvtGetSimpleDataspaceInfoFromName(group, "Active", false, &r, &dims, &maxdims);
  if (st < 0) return st;
  if (r != 2) return -1;
  // The row count after appending is the 1-based index of the new row: four rows mean index 4.
  if (index) *index = static_cast<int64_t>(dims[0]);
  return 1;
}

// Replaces flags in a row that already exists; index and first count from 1 as for the scalar
// values.
int pvWriteActivityTimestepPortion(hid_t group, int64_t index, int count, int first,
                                   const unsigned char* flags) {
  if (count <= 0) return PV_ERROR_NO_VALUES;
  if (index < 1 || first < 1) return PV_ERROR_OUT_OF_RANGE;
  return pvpWriteDset2DPortion(group, "Active", H5T_NATIVE_UCHAR, index - 1, 1, first - 1, count,
                               flags);
}

// Appends a row, then fills it from its first flag. The index comes from the append, so the flags
// go into the row just added.
int pvWriteActivityTimestep(hid_t group, int n, const unsigned char* flags) {
  int64_t idx = 0;
  int st = pvInitializeActivityTimestep(group, n, &idx);
  if (st < 0) return st;
  return pvWriteActivityTimestepPortion(group, idx, n, 1, flags);
}

// ---------------------------------------------------------------- attributes

int pvWriteReftime(hid_t group, double julian) {
  return pvpWriteAttributeDouble(group, "Reftime", 1, &julian);
}
// The answer is in *flag alone, as the return value is 1 in either case. If the lookup does not
// set e, the flag is 0.
int pvReftimeExists(hid_t group, int* flag) {
  bool e = false;
  pvpDoesAttributeExist(group, "Reftime", &e);
  if (flag) *flag = e ? 1 : 0;
  return 1;
}
int pvReadReftime(hid_t group, double* julian) {
  return pvpReadAttributeDouble(group, "Reftime", 1, julian);
}
int pvSetDatasetLocation(hid_t group, int code) {
  return pvpWriteAttributeInt(group, "DatasetLocation", 1, &code);
}
int pvSetDatasetLocationIJ(hid_t group, int i, int j) {
  int st = pvpWriteAttributeInt(group, "DatasetLocationI", 1, &i);
  if (st < 0) return st;
  return pvpWriteAttributeInt(group, "DatasetLocationJ", 1, &j);
}
int pvSetDatasetLocationIJK(hid_t group, int i, int j, int k) {
  int st = pvSetDatasetLocationIJ(group, i, j);
  if (st < 0) return st;
  return pvpWriteAttributeInt(group, "DatasetLocationK", 1, &k);
}
int pvReadDatasetLocation(hid_t group, int* code) {
  return pvpReadAttributeInt(group, "DatasetLocation", 1, code);
}
int pvReadDatasetLocationIJ(hid_t group, int* i, int* j) {
  int st = pvpReadAttributeInt(group, "DatasetLocationI", 1, i);
  if (st < 0) return st;
  return pvpReadAttributeInt(group, "DatasetLocationJ", 1, j);
}
// If K cannot be read, i and j may already have been filled, so the results count only when the
// status is not negative.
int pvReadDatasetLocationIJK(hid_t group, int* i, int* j, int* k) {
  int st = pvReadDatasetLocationIJ(group, i, j);
  if (st < 0) return st;
  return pvpReadAttributeInt(group, "DatasetLocationK", 1, k);
}
// Only 1 is ever written here; a group that was never marked reads as not local through
// pvReadLocalCoords.
int pvSetLocalCoords(hid_t group) {
  int one = 1;
  return pvpWriteAttributeInt(group, "LocalCoords", 1, &one);
}
// Gives 0 for a missing attribute but still returns the negative status, so a caller that treats
// absence as normal should look at *local.
int pvReadLocalCoords(hid_t group, int* local) {
  int v = 0;
  int st = pvpReadAttributeInt(group, "LocalCoords", 1, &v);
  if (local) *local = (st >= 0 && v == 1) ? 1 : 0;
  return st;
}

}  // namespace plov
