// The model's door to PLOV files: one procedure per library routine, named PV_ and the
// routine's name in capitals (pvOpenFile -> PV_OPEN_FILE). Each takes the routine's arguments
// by reference in the routine's order (file create and open take the flag before the handle)
// and hands back the routine's status, unchanged, in its last argument: negative on failure,
// the new handle for routines that create or open a file or group.
//
// Texts are the model's fixed-length fields: trailing blanks (spaces only) are not part of the
// value and are stripped before the library sees the text; a NUL ends it early. Flags are
// ints, true when non-zero; flags handed back are 1 or 0. Arrays are spans: a span shorter
// than the count the call names is refused with PV_ERROR_OUT_OF_RANGE before the library is
// called. The library's messages stay on its message stack; nothing is printed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "plov/source/plov.h"

namespace zor {

using plov::hid_t;

// The value of a blank-padded text field.
std::string pv_field_text(std::string_view field);

void PV_INITIALIZE(int& status);
void PV_SHUTDOWN(int& status);

void PV_CREATE_FILE(std::string_view name, int overwrite, hid_t& file, hid_t& status);
void PV_OPEN_FILE(std::string_view name, int read_only, hid_t& file, hid_t& status);
void PV_CLOSE_FILE(hid_t file, int& status);
void PV_OPEN_GROUP(hid_t parent, std::string_view path, hid_t& group, hid_t& status);
void PV_CLOSE_GROUP(hid_t group, int& status);
void PV_CREATE_GENERIC_GROUP(hid_t parent, std::string_view path, hid_t& group, hid_t& status);
void PV_CREATE_PROPERTY_GROUP(hid_t parent, hid_t& group, hid_t& status);

void PV_WRITE_PROPERTY_FLOAT(hid_t group, std::string_view name, int count,
                             std::span<const float> values, int compression, int& status);
void PV_GET_PROPERTY_LENGTH(hid_t group, std::string_view name, int& count, int& status);
void PV_READ_PROPERTY_INT(hid_t group, std::string_view name, int count, std::span<int> values,
                          int& status);
void PV_READ_PROPERTY_FLOAT(hid_t group, std::string_view name, int count, std::span<float> values,
                            int& status);

void PV_CREATE_SCALAR_DATASET(hid_t parent, std::string_view path, std::string_view units,
                              std::string_view time_units, int compression, hid_t& dataset,
                              hid_t& status);
void PV_CREATE_VECTOR_DATASET(hid_t parent, std::string_view path, std::string_view units,
                              std::string_view time_units, int compression, hid_t& dataset,
                              hid_t& status);
void PV_WRITE_REFTIME(hid_t dataset, double julian, int& status);
void PV_SET_DATASET_LOCATION(hid_t dataset, int code, int& status);
void PV_SET_DATASET_LOCATION_IJ(hid_t dataset, int i, int j, int& status);
void PV_SET_LOCAL_COORDS(hid_t dataset, int& status);
void PV_WRITE_SCALAR_TIMESTEP(hid_t dataset, double time, int count, std::span<const float> values,
                              int& status);
void PV_WRITE_VECTOR_TIMESTEP(hid_t dataset, double time, int count, int components,
                              std::span<const float> values, int& status);

void PV_GET_DATASET_NUM_TIMES(hid_t dataset, int& count, int& status);
void PV_READ_DATASET_TIMES(hid_t dataset, int count, std::span<double> times, int& status);
void PV_READ_SCALAR_VALUES_AT_INDEX(hid_t dataset, int index, int count, std::span<float> values,
                                    int& status);
void PV_READ_VECTOR_VALUES_AT_INDEX(hid_t dataset, int index, int count, int components,
                                    std::span<float> values, int& status);

void PV_JULIAN_FROM_CALENDAR(int era, int year, int month, int day, int hour, int minute,
                             int second, double& julian, int& status);

void PV_OPEN_COORDINATE_GROUP(hid_t file, hid_t& group, hid_t& status);
void PV_READ_HORIZONTAL_UNITS(hid_t group, int& code, int& status);
void PV_READ_VERTICAL_DATUM(hid_t group, int& code, int& status);
void PV_READ_VERTICAL_UNITS(hid_t group, int& code, int& status);
void PV_READ_COORD_VERSION(hid_t group, int& version, int& status);
void PV_READ_WKT_LENGTH(hid_t group, int& length, int& status);
// The text and its terminator are written into the field (which must hold length + 1).
void PV_READ_WKT(hid_t group, std::span<char> text, int& status);

}  // namespace zor
