// Geometric paths: positions of a growing set of moving points (particles) over time.
//
//   "Times"      t                      one per stored step, unlimited
//   "Locations"  t x path x coordinate  time and path unlimited; a path added at a later step
//                                       holds the fill value (the group's null value) at every
//                                       earlier time
//   "GeompathMins" / "GeompathMaxs"     per coordinate over every stored non-null value
//
// A time step is checked against what is stored before anything in the file changes, so a
// refused step leaves "Times" and "Locations" of the same length.
#include <cfloat>
#include <new>
#include <string>
#include <vector>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_private.h"
#include "plov/source/plov_xsec_paths.h"

namespace plov {

using namespace detail;

namespace {

constexpr int kDimension = 3;
constexpr const char* kTimes = "Times";
constexpr const char* kLocations = "Locations";
constexpr const char* kCompression = "GeompathCompression";
constexpr const char* kNullValue = "GeompathNullvalue";
constexpr const char* kMins = "GeompathMins";
constexpr const char* kMaxs = "GeompathMaxs";

int fail(const std::string& message, int status = -1) {
  pvpPushErrorMessage(message);
  return status;
}

// Shape of a dataset of the group: its open status on failure, -4101 for a dataspace that is
// not simple, -1 for another rank.
int stored_shape(::hid_t group, const char* name, int rank, std::vector<pvsize_t>* dims) {
  DsetId dset(H5Dopen2(group, name, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  SpaceId space(H5Dget_space(dset));
  if (!space.ok()) return static_cast<int>(space.get());
  if (H5Sis_simple(space) <= 0) return PV_ERROR_DATASPACE;
  int r = 0;
  if (pvpGetSimpleDataspaceInfo(space, &r, dims, nullptr) < 0 || r != rank) return -1;
  return 1;
}

int stored_size(::hid_t group, const char* name, int rank, int axis, int* count) {
  std::vector<pvsize_t> dims;
  int st = stored_shape(group, name, rank, &dims);
  if (st < 0) return st;
  if (count) *count = static_cast<int>(dims[axis]);
  return 1;
}

// Writes n doubles into an attribute, replacing the values of one of that length.
int write_doubles(::hid_t group, const char* name, int n, const double* values) {
  AttrId attr(open_attr_quiet(group, name));
  if (!attr.ok()) return pvpWriteAttributeDouble(group, name, n, values);
  SpaceId space(H5Aget_space(attr));
  if (!space.ok() || H5Sget_simple_extent_npoints(space) != n) return -1;
  return H5Awrite(attr, H5T_NATIVE_DOUBLE, values);
}

// What is stored before a step: the number of times and of paths (0 and 0 before the first).
struct Stored {
  pvsize_t times = 0;
  pvsize_t paths = 0;
  bool first = true;
};

int check_stored(::hid_t group, int dimension, int n, Stored* s) {
  DsetId locations(open_dset_quiet(group, kLocations));
  DsetId times(open_dset_quiet(group, kTimes));
  // Something else under either name is never replaced (nor removed when a step fails).
  for (const char* name : {kLocations, kTimes}) {
    bool dataset = name == kLocations ? locations.ok() : times.ok();
    if (!dataset && H5Lexists(group, name, H5P_DEFAULT) > 0)
      return fail(std::string("Error-\"") + name + "\" of the Geometric Paths is no dataset");
  }
  if (locations.ok()) {
    SpaceId space(H5Dget_space(locations));
    if (!space.ok() || H5Sis_simple(space) <= 0)
      return fail("Error-Geometric Paths data is not simple");
    int rank = 0;
    std::vector<pvsize_t> dims;
    if (pvpGetSimpleDataspaceInfo(space, &rank, &dims, nullptr) < 0 || rank != dimension ||
        dims[2] != static_cast<pvsize_t>(dimension))
      return fail("Error-Can't get Geometric Paths data info");
    if (static_cast<pvsize_t>(n) < dims[1])
      return fail("Error-Can't reduce the number of Geometric Paths");
    s->times = dims[0];
    s->paths = dims[1];
    s->first = false;
  }
  pvsize_t ntimes = 0;
  if (times.ok()) {
    SpaceId space(H5Dget_space(times));
    int rank = 0;
    std::vector<pvsize_t> dims;
    if (!space.ok() || H5Sis_simple(space) <= 0 ||
        pvpGetSimpleDataspaceInfo(space, &rank, &dims, nullptr) < 0 || rank != 1)
      return fail("Error-Geometric Path times are not a simple list");
    ntimes = dims[0];
  }
  if (times.ok() != locations.ok() || ntimes != s->times)
    return fail("Error-Geometric Path times (" + std::to_string(ntimes) + ") and locations (" +
                std::to_string(s->times) + ") differ in length");
  return 1;
}

// The stored extremes, or the starting values when there are none yet.
int read_extremes(::hid_t group, double* mins, double* maxs) {
  bool has_min = false, has_max = false;
  pvpDoesAttributeExist(group, kMins, &has_min);
  pvpDoesAttributeExist(group, kMaxs, &has_max);
  if (has_min != has_max) return fail("Error-Inconsistend mins and maxes of Geometric Paths");
  for (int c = 0; c < kDimension; ++c) {
    mins[c] = DBL_MAX;
    maxs[c] = -DBL_MAX;
  }
  if (!has_min) return 1;
  int st = pvpReadAttributeDouble(group, kMins, kDimension, mins);
  if (st >= 0) st = pvpReadAttributeDouble(group, kMaxs, kDimension, maxs);
  if (st < 0) return fail("Error-Can't setup mins and maxes of Geometric Paths", st);
  return 1;
}

// Lowers the minimum and raises the maximum of each coordinate over the step's non-null values.
void widen_extremes(int n, const double* locations, double null_value, double* mins, double* maxs) {
  for (int v = 0; v < n * kDimension; ++v) {
    double x = locations[v];
    if (x == null_value) continue;
    int c = v % kDimension;
    if (x < mins[c]) mins[c] = x;
    if (x > maxs[c]) maxs[c] = x;
  }
}

int create_times(::hid_t group, int compression, double time) {
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 1, true, compression);
  pvpSetDatasetParamsDim(&p, 0, 1, PV_UNLIMITED, 10);
  return pvpWriteDsetDouble(group, kTimes, &p, &time);
}

int create_locations(::hid_t group, int compression, double null_value, int n,
                     const double* locations) {
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 3, true, compression);
  pvpSetDatasetParamsDim(&p, 0, 1, PV_UNLIMITED, 1);
  pvpSetDatasetParamsDim(&p, 1, static_cast<pvsize_t>(n), PV_UNLIMITED, 20);
  pvpSetDatasetParamsDim(&p, 2, kDimension, kDimension, kDimension);
  pvpSetDatasetParamsFill(&p, H5T_NATIVE_DOUBLE, &null_value);
  return pvpWriteDsetDouble(group, kLocations, &p, locations);
}

// Appends one row of n paths at time index s.times, first widening to n paths.
int append_locations(::hid_t group, const Stored& s, int n, const double* locations) {
  if (static_cast<pvsize_t>(n) > s.paths) {
    DsetId dset(H5Dopen2(group, kLocations, H5P_DEFAULT));
    pvsize_t ext[3] = {s.times, static_cast<pvsize_t>(n), kDimension};
    if (!dset.ok() || H5Dset_extent(dset, ext) < 0)
      return fail("Error-Can't extend the space of the Geometric Paths");
  }
  const pvsize_t start[3] = {s.times, 0, 0};
  const pvsize_t count[3] = {1, static_cast<pvsize_t>(n), kDimension};
  return pvpWriteDset3DPortion(group, kLocations, H5T_NATIVE_DOUBLE, start, count, locations);
}

// Puts "Locations" and "Times" back to what they were before a step that failed half-way.
void undo_step(::hid_t group, const Stored& s) {
  ErrorSilence quiet;
  if (s.first) {
    H5Ldelete(group, kLocations, H5P_DEFAULT);
    H5Ldelete(group, kTimes, H5P_DEFAULT);
    return;
  }
  DsetId locations(H5Dopen2(group, kLocations, H5P_DEFAULT));
  pvsize_t ext[3] = {s.times, s.paths, kDimension};
  if (locations.ok()) H5Dset_extent(locations, ext);
  DsetId times(H5Dopen2(group, kTimes, H5P_DEFAULT));
  if (times.ok()) H5Dset_extent(times, &s.times);
}

int first_dimension(::hid_t group) {
  int dim = 0;
  if (pvGetGeometricPathDimension(group, &dim) < 0)
    return fail("Error-Unable to get particle dimensionality");
  return dim;
}

// Reads k locations from time t and path p on (both from 1): across the paths at time t, or
// (over_times) of path p across the times.
int read_locations(::hid_t group, int t, int p, int k, bool over_times, double* values) {
  int dim = first_dimension(group);
  if (dim < 0) return dim;
  if (t < 1 || p < 1 || k < 1) return PV_ERROR_OUT_OF_RANGE;
  const pvsize_t start[3] = {pvsize_t(t - 1), pvsize_t(p - 1), 0};
  const pvsize_t count[3] = {over_times ? pvsize_t(k) : 1, over_times ? 1 : pvsize_t(k),
                             pvsize_t(dim)};
  return pvpReadDset3DDoublePortion(group, kLocations, start, count, values);
}

}  // namespace

hid_t pvCreateGeometricPathGroup(hid_t parent, const char* path, const char* guid, int compression,
                                 hid_t* group, double null_value) {
  if (group) *group = -1;
  if (compression < -1 || compression > 9)
    return fail("Error-Geometric Path compression must be -1 (none) or 0 to 9, not " +
                    std::to_string(compression),
                PV_ERROR_OUT_OF_RANGE);
  GroupId g(pvpCreateGroupPath(parent, path, "GEOMETRIC PATHS"));
  if (!g.ok()) {
    int st = g.get() < 0 ? static_cast<int>(g.get()) : -1;
    if (group) *group = st;
    return fail("Failure creating Geometric Path Group", st);
  }
  int st = pvpWriteStringDset(g, "Guid", guid ? guid : "");
  if (st < 0) return fail("Failure writing GUID for Geometric Path Group", st);
  st = pvpWriteAttributeInt(g, kCompression, 1, &compression);
  if (st < 0) return fail("Failure writing compression type for Geometric Path Group", st);
  st = pvpWriteAttributeDouble(g, kNullValue, 1, &null_value);
  if (st < 0) return fail("Failure writing NULLVALUE for Geometric Path Group", st);
  return g.release_to(group);
}

int pvWriteGeometricPathTimestep(hid_t group, int dimension, double time, int n,
                                 const double* locations) {
  if (n < 1) return fail("Error-Trying to save a timestep with 0 Geometric Paths");
  if (dimension != kDimension)
    return fail("Error-Geometric Paths have 3 coordinates per location, not " +
                std::to_string(dimension));
  int compression = -1;
  int st = pvpReadAttributeInt(group, kCompression, 1, &compression);
  if (st < 0) return st;
  double null_value = 0.0;
  st = pvpReadAttributeDouble(group, kNullValue, 1, &null_value);
  if (st < 0) return fail("Error-Unable to read Geometric Path NullValue", st);
  Stored s;
  st = check_stored(group, dimension, n, &s);
  if (st < 0) return st;
  double mins[kDimension], maxs[kDimension];
  st = read_extremes(group, mins, maxs);
  if (st < 0) return st;

  int written = s.first ? create_locations(group, compression, null_value, n, locations)
                        : append_locations(group, s, n, locations);
  if (written < 0) {
    undo_step(group, s);
    return written;
  }
  st = s.first ? create_times(group, compression, time)
               : pvpAppendDset1DDouble(group, kTimes, 1, &time);
  if (st < 0) {
    undo_step(group, s);
    return fail("Error-Unable to write Geometric Path times", st);
  }

  widen_extremes(n, locations, null_value, mins, maxs);
  if (write_doubles(group, kMins, kDimension, mins) < 0 ||
      write_doubles(group, kMaxs, kDimension, maxs) < 0)
    return fail("Error-Can't setup mins and maxes of Geometric Paths");
  return written;
}

int pvGetGeometricPathNullValue(hid_t group, double* null_value) {
  return pvpReadAttributeDouble(group, kNullValue, 1, null_value);
}

int pvGetGeometricPathNumPaths(hid_t group, int* count) {
  return stored_size(group, kLocations, 3, 1, count);
}

int pvGetGeometricPathNumTimes(hid_t group, int* count) {
  return stored_size(group, kTimes, 1, 0, count);
}

int pvGetGeometricPathDimension(hid_t group, int* count) {
  return stored_size(group, kLocations, 3, 2, count);
}

int pvReadGeometricPathTimes(hid_t group, int count, double* times) {
  return pvpReadDset1DDouble(group, kTimes, count, times);
}

int pvReadGeometricPathsAtTime(hid_t group, int t, int p, int k, double* values) {
  return read_locations(group, t, p, k, false, values);
}

int pvReadGeometricPathAtTimes(hid_t group, int p, int t, int k, double* values) {
  return read_locations(group, t, p, k, true, values);
}

int pvReadGeometricPathsSubset(hid_t group, int m, const int* paths, int t, int k, double* values) {
  int dim = first_dimension(group);
  if (dim < 0) return dim;
  if (m < 1 || t < 1 || k < 1) return PV_ERROR_OUT_OF_RANGE;
  for (int i = 0; i < m; ++i)
    if (paths[i] < 1) return PV_ERROR_OUT_OF_RANGE;
  try {
    size_t nb = static_cast<size_t>(m);
    std::vector<pvsize_t> start0(nb, pvsize_t(t - 1)), count0(nb, pvsize_t(k));
    std::vector<pvsize_t> start1(nb), count1(nb, 1);
    std::vector<pvsize_t> start2(nb, 0), count2(nb, pvsize_t(dim));
    for (size_t i = 0; i < nb; ++i) start1[i] = pvsize_t(paths[i] - 1);
    return pvpReadDset3DDoublePortions(group, kLocations, m, start0.data(), count0.data(),
                                       start1.data(), count1.data(), start2.data(), count2.data(),
                                       values);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace plov
