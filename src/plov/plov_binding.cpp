// The model-side binding of the PLOV library: texts trimmed of their trailing blanks, flags
// turned into booleans, array capacities checked, and the routine's status handed back.
#include "plov/plov_binding.h"

#include "plov/source/plov_private.h"

namespace zor {

namespace {

// Whether a span holds at least count elements (and count is meaningful).
template <class T>
bool fits(std::span<T> s, long long count) {
  // A count of zero or less passes, even for an empty span, so the routine behind the binding
  // decides what such a count means. The size is compared as a signed 64-bit number, because an
  // unsigned comparison would turn a negative count into a huge one.
  return count <= 0 || static_cast<long long>(s.size()) >= count;
}

}  // namespace

// Finds the last character that is not a space and keeps everything up to it: "depth   " gives end
// = 4 and the five characters "depth". Leading and inner blanks stay part of the value, and a
// field of blanks only, or an empty one, gives an empty string.
std::string pv_field_text(std::string_view field) {
  size_t end = field.find_last_not_of(' ');
  std::string_view value =
      end == std::string_view::npos ? std::string_view{} : field.substr(0, end + 1);
  // The cut at the NUL comes after the trimming, so blanks in front of a NUL are kept: "ab", two
  // blanks, a NUL and more blanks becomes "ab" with its two blanks.
  size_t nul = value.find('\0');
  if (nul != std::string_view::npos) value = value.substr(0, nul);
  // The copy is what supplies a terminator: a string_view need not end in a NUL, while the
  // wrappers below hand c_str() to the library.
  return std::string(value);
}

// The status is set to 0 unconditionally, so a caller learns nothing here about how the start-up
// went; PV_SHUTDOWN does the same.
void PV_INITIALIZE(int& status) {
  plov::pvpInitialize();
  status = 0;
}

void PV_SHUTDOWN(int& status) {
  plov::pvpShutdown();
  status = 0;
}

void PV_CREATE_FILE(std::string_view name, int overwrite, hid_t& file, hid_t& status) {
  // The temporary string lives until the end of the full statement, so the pointer from c_str()
  // holds for the whole call but not beyond it. The status has type hid_t because it can carry the
  // new handle, unlike the int status of the close routines.
  status = plov::pvCreateFile(pv_field_text(name).c_str(), &file, overwrite != 0);
}

void PV_OPEN_FILE(std::string_view name, int read_only, hid_t& file, hid_t& status) {
  status = plov::pvOpenFile(pv_field_text(name).c_str(), &file, read_only != 0);
}

void PV_CLOSE_FILE(hid_t file, int& status) { status = plov::pvCloseFile(file); }

void PV_OPEN_GROUP(hid_t parent, std::string_view path, hid_t& group, hid_t& status) {
  status = plov::pvOpenGroup(parent, pv_field_text(path).c_str(), &group);
}

void PV_CLOSE_GROUP(hid_t group, int& status) { status = plov::pvCloseGroup(group); }

void PV_CREATE_GENERIC_GROUP(hid_t parent, std::string_view path, hid_t& group, hid_t& status) {
  status = plov::pvCreateGenericGroup(parent, pv_field_text(path).c_str(), &group);
}

void PV_CREATE_PROPERTY_GROUP(hid_t parent, hid_t& group, hid_t& status) {
  status = plov::pvCreatePropertyGroup(parent, &group);
}

void PV_WRITE_PROPERTY_FLOAT(hid_t group, std::string_view name, int count,
                             std::span<const float> values, int compression, int& status) {
  // The library receives a bare pointer and a count and cannot see how long the span is, so the
  // capacity has to be tested here. On refusal nothing is written to the group.
  if (!fits(values, count)) {
    status = plov::PV_ERROR_OUT_OF_RANGE;
    return;
  }
  status = plov::pvWritePropertyFloat(group, pv_field_text(name).c_str(), count, values.data(),
                                      compression);
}

void PV_GET_PROPERTY_LENGTH(hid_t group, std::string_view name, int& count, int& status) {
  status = plov::pvGetPropertyLength(group, pv_field_text(name).c_str(), &count);
}

void PV_READ_PROPERTY_INT(hid_t group, std::string_view name, int count, std::span<int> values,
                          int& status) {
  // A refused read leaves the values as they were. PV_GET_PROPERTY_LENGTH can supply the count for
  // sizing the span first.
  if (!fits(values, count)) {
    status = plov::PV_ERROR_OUT_OF_RANGE;
    return;
  }
  status = plov::pvReadPropertyInt(group, pv_field_text(name).c_str(), count, values.data());
}

void PV_READ_PROPERTY_FLOAT(hid_t group, std::string_view name, int count, std::span<float> values,
                            int& status) {
  if (!fits(values, count)) {
    status = plov::PV_ERROR_OUT_OF_RANGE;
    return;
  }
  status = plov::pvReadPropertyFloat(group, pv_field_text(name).c_str(), count, values.data());
}

void PV_CREATE_SCALAR_DATASET(hid_t parent, std::string_view path, std::string_view units,
                              std::string_view time_units, int compression, hid_t& dataset,
                              hid_t& status) {
  // All three trimmed texts are separate temporaries that last until this statement ends, so their
  // pointers are valid together during the call.
  status =
      plov::pvCreateScalarDataset(parent, pv_field_text(path).c_str(), pv_field_text(units).c_str(),
                                  pv_field_text(time_units).c_str(), compression, &dataset);
}

void PV_CREATE_VECTOR_DATASET(hid_t parent, std::string_view path, std::string_view units,
                              std::string_view time_units, int compression, hid_t& dataset,
                              hid_t& status) {
  status =
      plov::pvCreateVectorDataset(parent, pv_field_text(path).c_str(), pv_field_text(units).c_str(),
                                  pv_field_text(time_units).c_str(), compression, &dataset);
}

void PV_WRITE_REFTIME(hid_t dataset, double julian, int& status) {
  status = plov::pvWriteReftime(dataset, julian);
}

void PV_SET_DATASET_LOCATION(hid_t dataset, int code, int& status) {
  status = plov::pvSetDatasetLocation(dataset, code);
}

void PV_SET_DATASET_LOCATION_IJ(hid_t dataset, int i, int j, int& status) {
  status = plov::pvSetDatasetLocationIJ(dataset, i, j);
}

void PV_SET_LOCAL_COORDS(hid_t dataset, int& status) { status = plov::pvSetLocalCoords(dataset); }

void PV_WRITE_SCALAR_TIMESTEP(hid_t dataset, double time, int count, std::span<const float> values,
                              int& status) {
  if (!fits(values, count)) {
    status = plov::PV_ERROR_OUT_OF_RANGE;
    return;
  }
  status = plov::pvWriteScalarTimestep(dataset, time, count, values.data());
}

void PV_WRITE_VECTOR_TIMESTEP(hid_t dataset, double time, int count, int components,
                              std::span<const float> values, int& status) {
  // Values are counted over all components: 1000 points of 2 components need 2000 floats. The
  // count is widened before the multiplication, since a product such as 70000 * 40000 does not fit
  // a 32-bit int.
  if (!fits(values, static_cast<long long>(count) * components)) {
    status = plov::PV_ERROR_OUT_OF_RANGE;
    return;
  }
  status = plov::pvWriteVectorTimestep(dataset, time, count, components, values.data());
}

void PV_GET_DATASET_NUM_TIMES(hid_t dataset, int& count, int& status) {
  status = plov::pvGetDatasetNumTimes(dataset, &count);
}

// The count from PV_GET_DATASET_NUM_TIMES tells how many doubles the span needs to take every
// time.
void PV_READ_DATASET_TIMES(hid_t dataset, int count, std::span<double> times, int& status) {
  if (!fits(times, count)) {
    status = plov::PV_ERROR_OUT_OF_RANGE;
    return;
  }
  status = plov::pvReadDatasetTimes(dataset, count, times.data());
}

void PV_READ_SCALAR_VALUES_AT_INDEX(hid_t dataset, int index, int count, std::span<float> values,
                                    int& status) {
  // Only the capacity is tested here; the index goes to the library as given.
  if (!fits(values, count)) {
    status = plov::PV_ERROR_OUT_OF_RANGE;
    return;
  }
  status = plov::pvReadScalarValuesAtIndex(dataset, index, count, values.data());
}

void PV_READ_VECTOR_VALUES_AT_INDEX(hid_t dataset, int index, int count, int components,
                                    std::span<float> values, int& status) {
  // As in the vector write, the span must hold count * components floats, with the product formed
  // in 64 bits.
  if (!fits(values, static_cast<long long>(count) * components)) {
    status = plov::PV_ERROR_OUT_OF_RANGE;
    return;
  }
  status = plov::pvReadVectorValuesAtIndex(dataset, index, count, components, values.data());
}

void PV_JULIAN_FROM_CALENDAR(int era, int year, int month, int day, int hour, int minute,
                             int second, double& julian, int& status) {
  // The calendar fields are passed on unchecked. The resulting julian is a double, the type
  // PV_WRITE_REFTIME takes.
  status = plov::pvJulianFromCalendar(era != 0, year, month, day, hour, minute, second, &julian);
}

// The group handle obtained here is the one to pass to the unit, datum, version and WKT readers
// below.
void PV_OPEN_COORDINATE_GROUP(hid_t file, hid_t& group, hid_t& status) {
  status = plov::pvOpenCoordinateGroup(file, &group);
}

void PV_READ_HORIZONTAL_UNITS(hid_t group, int& code, int& status) {
  status = plov::pvReadHorizontalUnits(group, &code);
}

void PV_READ_VERTICAL_DATUM(hid_t group, int& code, int& status) {
  status = plov::pvReadVerticalDatum(group, &code);
}

void PV_READ_VERTICAL_UNITS(hid_t group, int& code, int& status) {
  status = plov::pvReadVerticalUnits(group, &code);
}

void PV_READ_COORD_VERSION(hid_t group, int& version, int& status) {
  status = plov::pvReadCoordVersion(group, &version);
}

void PV_READ_WKT_LENGTH(hid_t group, int& length, int& status) {
  status = plov::pvReadWktLength(group, &length);
}

void PV_READ_WKT(hid_t group, std::span<char> text, int& status) {
  // There is no count to compare, so the span's own size goes along as the capacity. A text of
  // length 600 from PV_READ_WKT_LENGTH needs a span of 601 characters. The binding does not pad
  // the rest of the field with blanks.
  status = plov::pvReadWkt(group, text.data(), static_cast<int>(text.size()));
}

}  // namespace zor
