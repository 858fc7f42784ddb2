// Entries of the table-made bindings whose arguments differ from their routine's.
#include "plov/plov_binding_table.h"

#include <cstring>

#include "plov/source/plov_private.h"

namespace zor::pv_entry {

namespace {

// Whether a field holds count positions of the group's stored dimension; the status to hand
// back when it does not (the dimension query's, or PV_ERROR_OUT_OF_RANGE).
int path_field_status(hid_t group, long long count, std::span<double> values) {
  int dimension = 0;
  const int st = plov::pvGetGeometricPathDimension(group, &dimension);
  if (st < 0) return st;
  // The size is cast to signed so that both sides compare as long long. With count 4 and dimension
  // 3 a field of 12 doubles passes and one of 11 does not. A count of zero or less skips this test
  // and goes on to the routine.
  if (count > 0 && static_cast<long long>(values.size()) < count * dimension)
    return plov::PV_ERROR_OUT_OF_RANGE;
  return 0;
}

}  // namespace

int pvpCloseAllObjectsF(hid_t file) { return plov::pvpCloseAllObjects(file); }

int pvWritePropertyStringF(hid_t group, const char* name, const char* text) {
  // strlen leaves the terminator out, so "m/s" is written with length 3 and an empty text with
  // length 0.
  return plov::pvWritePropertyString(group, name, 1, static_cast<int>(std::strlen(text)), text);
}

int pvReadMultiDatasetsGuidF(hid_t group, std::span<char> guid) {
  // The extra one is for the terminator: a field of exactly PV_GUID_LENGTH characters is refused
  // before the routine gets its pointer, which carries no size.
  if (guid.size() < static_cast<size_t>(plov::PV_GUID_LENGTH) + 1)
    return plov::PV_ERROR_OUT_OF_RANGE;
  return plov::pvReadMultiDatasetsGuid(group, guid.data());
}

int pvReadGeometricPathsAtTimeF(hid_t group, int time, int first_path, int count,
                                std::span<double> values) {
  const int st = path_field_status(group, count, values);
  if (st < 0) return st;
  return plov::pvReadGeometricPathsAtTime(group, time, first_path, count, values.data());
}

int pvReadGeometricPathAtTimesF(hid_t group, int path, int first_time, int count,
                                std::span<double> values) {
  const int st = path_field_status(group, count, values);
  if (st < 0) return st;
  return plov::pvReadGeometricPathAtTimes(group, path, first_time, count, values.data());
}

int pvReadGeometricPathsSubsetF(hid_t group, int count, const int* paths, int first_time,
                                int ntimes, std::span<double> values) {
  // Widening count first keeps the product out of 32-bit arithmetic: 100000 paths at 50000 times
  // make 5000000000 positions. If either factor is zero or negative n is 0, so -2 and -3 do not
  // pass as 6 positions, and the original values still reach the routine.
  const long long n = count > 0 && ntimes > 0 ? static_cast<long long>(count) * ntimes : 0;
  const int st = path_field_status(group, n, values);
  if (st < 0) return st;
  return plov::pvReadGeometricPathsSubset(group, count, paths, first_time, ntimes, values.data());
}

}  // namespace zor::pv_entry
