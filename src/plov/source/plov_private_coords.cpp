// The "Coordinates" group: attributes that state the coordinate system of a file's geometry,
// stored and returned without interpretation.
#include <cstring>
#include <string>
#include <vector>

#include "plov/source/plov_private.h"

namespace plov {

// Moves coordinate-system attributes between a group and the caller, one attribute per function,
// through shared integer, real and string helpers. Codes, zones and radii pass through without a
// range check, so the caller has to judge them. A failed version read is the exception to passing
// on a status: it gives version 1 and returns 0. The WKT text is read in two calls, first its
// length, then the text into a buffer the caller has sized from it.
int pvReadCoordVersion(hid_t group, int* version) {
  int v = 0;
  if (pvpReadAttributeInt(group, "Version", 1, &v) < 0) v = 1;
  if (version) *version = v;
  return 0;
}

// Only a stored 1 counts as local. A failed read sets false but still returns the negative status,
// so the caller can tell it from a stored 0.
int pvReadLocal(hid_t group, bool* local) {
  int v = 0;
  int st = read_int(group, "Local", &v);
  if (local) *local = st >= 0 && v == 1;
  return st;
}

// The length leaves out the terminating null: a result of 10 means pvReadWkt needs a capacity of
// 11. On failure *length is not touched.
int pvReadWktLength(hid_t group, int* length) {
  std::vector<std::string> texts;
  int st = pvpReadAttributeString(group, "WKT", 1, &texts);
  if (st >= 0 && length) *length = static_cast<int>(texts[0].size());
  return st;
}

int pvReadWkt(hid_t group, char* text, int capacity) {
  std::vector<std::string> texts;
  int st = pvpReadAttributeString(group, "WKT", 1, &texts);
  if (st < 0) return st;
  if (!text || capacity < static_cast<int>(texts[0].size()) + 1) return PV_ERROR_OUT_OF_RANGE;
  // Copying size() + 1 bytes takes the terminator of c_str() along, which the capacity check above
  // has made room for.
  std::memcpy(text, texts[0].c_str(), texts[0].size() + 1);
  return st;
}

int pvReadHorizontalDatum(hid_t g, int* c) { return read_int(g, "HorizontalDatum", c); }
int pvReadHorizontalUnits(hid_t g, int* c) { return read_int(g, "HorizontalUnits", c); }
int pvReadVerticalDatum(hid_t g, int* c) { return read_int(g, "VerticalDatum", c); }
int pvReadVerticalUnits(hid_t g, int* c) { return read_int(g, "VerticalUnits", c); }
int pvReadUtmZone(hid_t g, int* c) { return read_int(g, "UtmZone", c); }
int pvReadSpcZone(hid_t g, int* c) { return read_int(g, "SpcZone", c); }
int pvReadHpgnArea(hid_t g, int* c) { return read_int(g, "HpgnArea", c); }
int pvReadEllipse(hid_t g, int* c) { return read_int(g, "Ellipse", c); }
// The integer and double forms share one attribute name, so a group holds a single latitude, not
// one of each kind.
int pvReadLatitudeInt(hid_t g, int* v) { return read_int(g, "Latitude", v); }
int pvReadLongitudeInt(hid_t g, int* v) { return read_int(g, "Longitude", v); }
int pvReadLatitudeDouble(hid_t g, double* v) { return read_double(g, "Latitude", v); }
int pvReadLongitudeDouble(hid_t g, double* v) { return read_double(g, "Longitude", v); }
int pvReadMajorR(hid_t g, double* v) { return read_double(g, "MajorR", v); }
int pvReadMinorR(hid_t g, double* v) { return read_double(g, "MinorR", v); }

// Stores exactly 1 or 0, because pvReadLocal accepts nothing but 1 as true.
int pvWriteLocal(hid_t g, bool local) { return write_int(g, "Local", local ? 1 : 0); }
int pvWriteWkt(hid_t g, const char* wkt) { return pvpWriteAttributeString(g, "WKT", wkt); }
int pvWriteHorizontalDatum(hid_t g, int c) { return write_int(g, "HorizontalDatum", c); }
int pvWriteHorizontalUnits(hid_t g, int c) { return write_int(g, "HorizontalUnits", c); }
int pvWriteVerticalDatum(hid_t g, int c) { return write_int(g, "VerticalDatum", c); }
int pvWriteVerticalUnits(hid_t g, int c) { return write_int(g, "VerticalUnits", c); }
int pvWriteUtmZone(hid_t g, int c) { return write_int(g, "UtmZone", c); }
int pvWriteSpcZone(hid_t g, int c) { return write_int(g, "SpcZone", c); }
int pvWriteHpgnArea(hid_t g, int c) { return write_int(g, "HpgnArea", c); }
int pvWriteEllipse(hid_t g, int c) { return write_int(g, "Ellipse", c); }
int pvWriteLatitudeInt(hid_t g, int v) { return write_int(g, "Latitude", v); }
int pvWriteLongitudeInt(hid_t g, int v) { return write_int(g, "Longitude", v); }
int pvWriteLatitudeDouble(hid_t g, double v) { return write_double(g, "Latitude", v); }
int pvWriteLongitudeDouble(hid_t g, double v) { return write_double(g, "Longitude", v); }
int pvWriteMajorR(hid_t g, double v) { return write_double(g, "MajorR", v); }
int pvWriteMinorR(hid_t g, double v) { return write_double(g, "MinorR", v); }

}  // namespace plov
