// Cross sections: a fixed vocabulary of property datasets arranged in the five member groups of
// a cross-section group, some of them in subgroups numbered per section or per material. Every
// routine opens the groups it needs, writes or reads one property and closes them again.
#include <cstdint>
#include <string>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_private.h"
#include "plov/source/plov_xsec_paths.h"

namespace plov {

using namespace detail;

namespace {

// These strings are the group names looked up in the file, so changing one makes groups already
// written under it unreachable. kXsecs does double duty: it names the member group and also the
// count dataset inside that group.
constexpr const char* kXsecs = "XSECS";
constexpr const char* kGeometry = "CrossSectionGeometry";
constexpr const char* kLine = "LineProperties";
constexpr const char* kPoint = "PointProperties";
constexpr const char* kProfiles = "Profiles";
// Base name only: the number is appended without a space, so material 0 lives in "Material
// Enums0", a subgroup of "LineProperties".
constexpr const char* kMaterial = "Material Enums";

// Where an item lives: a member group of the cross-section group and, for numbered data, the
// base name of its numbered subgroup.
struct Place {
  // Opened directly below the cross-section group handed to the public routines.
  const char* member;
  // Null means the item sits in the member itself; open_place then ignores its number argument,
  // and the table routines simply pass 0.
  const char* numbered = nullptr;
};
constexpr Place kXsecTable{kXsecs};
constexpr Place kLineTable{kLine};
constexpr Place kPointTable{kPoint};
constexpr Place kProfileTable{kProfiles};
// The same name appears at both levels: for section 3 this leads to
// "CrossSectionGeometry/CrossSectionGeometry3". The line and point places below follow the same
// pattern.
constexpr Place kSectionGeometry{kGeometry, kGeometry};
constexpr Place kSectionLine{kLine, kLine};
constexpr Place kSectionPoint{kPoint, kPoint};
// Materials share the "LineProperties" member with the per-section line subgroups; the different
// base names keep material 2 ("Material Enums2") apart from section 2 ("LineProperties2").
constexpr Place kMaterialEnums{kLine, kMaterial};

// Used both when subgroups are created and when they are opened, so the two sides agree on the
// spelling. The number is not range checked: -1 yields a name ending in "-1", which make_numbered
// never creates.
std::string numbered_name(const char* base, int number) { return base + std::to_string(number); }

// The open group that holds an item (the member, or the numbered subgroup inside it).
struct Opened {
  // Both identifiers are held for as long as the Opened lives, so callers keep it in a local
  // variable until their last use of loc(). Members are destroyed in reverse order, the subgroup
  // before the member.
  GroupId member;
  GroupId sub;
  // Must be checked before loc() is used: if the subgroup failed to open, loc() falls back to the
  // member group and the item would be looked up or written one level too high.
  int status = 0;
  ::hid_t loc() const { return sub.ok() ? sub.get() : member.get(); }
};

// Opens existing groups only and creates none. A numbered place therefore works only after
// pvWriteXsecCount (sections) or pvWriteXsecMaterialCount (materials) has made its subgroup;
// otherwise the negative identifier from HDF5 comes back as the status.
Opened open_place(::hid_t grp, const Place& place, int number) {
  Opened o;
  o.member.reset(H5Gopen2(grp, place.member, H5P_DEFAULT));
  if (!o.member.ok()) {
    o.status = static_cast<int>(o.member.get());
    return o;
  }
  if (place.numbered) {
    o.sub.reset(H5Gopen2(o.member, numbered_name(place.numbered, number).c_str(), H5P_DEFAULT));
    // The member is still open at this point, so the negative status is the only sign that loc()
    // does not point at the wanted subgroup. "Line Prop. ID" shows why it matters: that name is
    // used in the member as well as in the material subgroups.
    if (!o.sub.ok()) o.status = static_cast<int>(o.sub.get());
  }
  return o;
}

// The write_property and read_property overloads let the templates below pick the int or double
// routine from the pointer type; a table of another element type needs a pair of its own here.
int write_property(::hid_t loc, const char* name, int count, const int* values, int comp) {
  return pvWritePropertyInt(loc, name, count, values, comp);
}
int write_property(::hid_t loc, const char* name, int count, const double* values, int comp) {
  return pvWritePropertyDouble(loc, name, count, values, comp);
}
int read_property(::hid_t loc, const char* name, int count, int* values) {
  return pvReadPropertyInt(loc, name, count, values);
}
int read_property(::hid_t loc, const char* name, int count, double* values) {
  return pvReadPropertyDouble(loc, name, count, values);
}

// The Opened stays in scope across the write, which keeps the group behind loc() open until the
// property call has returned.
template <class T>
int write_values(::hid_t grp, const Place& place, int number, const char* name, int count,
                 const T* values, int comp) {
  Opened o = open_place(grp, place, number);
  if (o.status < 0) return o.status;
  return write_property(o.loc(), name, count, values, comp);
}

// Takes no compression level, unlike write_values, because the string property writer has no such
// parameter.
int write_strings(::hid_t grp, const Place& place, int number, const char* name, int count,
                  int length, const char* strings) {
  Opened o = open_place(grp, place, number);
  if (o.status < 0) return o.status;
  return pvWritePropertyString(o.loc(), name, count, length, strings);
}

// -1 (with nothing read) when the item was never written.
int require_item(::hid_t loc, const char* name) {
  // Starts out false, so a query that leaves the flag alone counts as "never written".
  bool exists = false;
  pvDoesPropertyExist(loc, name, &exists);
  return exists ? 1 : -1;
}

// Puts a message such as "Error-Station holds 12 values; the array given holds 10" on the error
// stack and returns the code for the caller to pass on.
int refuse_capacity(const char* name, int64_t need, int capacity) {
  pvpPushErrorMessage(std::string("Error-") + name + " holds " + std::to_string(need) +
                      " values; the array given holds " + std::to_string(capacity));
  return PV_ERROR_INTERNAL;
}

// Checks run in a fixed order: group, existence, length, capacity, and only then the read. The
// count is stored before the capacity check, so a caller can learn the size from a refused call.
// With 12 values stored and a capacity of 10, *count becomes 12, values stays untouched and
// PV_ERROR_INTERNAL is returned.
template <class T>
int read_values(::hid_t grp, const Place& place, int number, const char* name, int* count,
                T* values, int capacity) {
  Opened o = open_place(grp, place, number);
  if (o.status < 0) return o.status;
  // Comes before the length query so that a missing item gives -1 with *count unchanged.
  int st = require_item(o.loc(), name);
  if (st < 0) return st;
  int n = 0;
  st = pvGetPropertyLength(o.loc(), name, &n);
  if (st < 0) return st;
  if (count) *count = n;
  // Equality passes: 12 stored values fit a capacity of 12, and an empty item fits a capacity of
  // 0.
  if (n > capacity) return refuse_capacity(name, n, capacity);
  return read_property(o.loc(), name, n, values);
}

// Lets a caller size the buffer for read_strings: count times size bytes are needed. Both pointers
// go straight to the length query, whereas read_strings uses locals and accepts null for either.
int strings_size(::hid_t grp, const Place& place, int number, const char* name, int* count,
                 int* size) {
  Opened o = open_place(grp, place, number);
  if (o.status < 0) return o.status;
  int st = require_item(o.loc(), name);
  if (st < 0) return st;
  return pvGetPropertyStringLength(o.loc(), name, count, size);
}

// capacity in bytes: count slots of the stored size must fit.
int read_strings(::hid_t grp, const Place& place, int number, const char* name, int* count,
                 int* size, char* strings, int capacity) {
  Opened o = open_place(grp, place, number);
  if (o.status < 0) return o.status;
  int st = require_item(o.loc(), name);
  if (st < 0) return st;
  // Locals rather than the caller's pointers, since count and size may be null while the numbers
  // are still needed for the capacity check and the read.
  int n = 0, s = 0;
  st = pvGetPropertyStringLength(o.loc(), name, &n, &s);
  if (st < 0) return st;
  if (count) *count = n;
  if (size) *size = s;
  // Widened before multiplying, because the product can exceed an int: 70000 texts of 40000 bytes
  // make 2800000000, above the 32-bit limit of 2147483647.
  int64_t need = static_cast<int64_t>(n) * s;
  if (need > capacity) {
    pvpPushErrorMessage(std::string("Error-") + name + " holds " + std::to_string(n) +
                        " texts of " + std::to_string(s) + " bytes; the buffer given holds " +
                        std::to_string(capacity) + " bytes");
    return PV_ERROR_INTERNAL;
  }
  // Reads with the stored slot size, so consecutive texts lie s bytes apart in the buffer,
  // whatever length the caller expected.
  return pvReadPropertyString(o.loc(), name, n, s, strings);
}

// Single-value items ("XSECS", "Line Prop. Number", "Number of Enums").
int read_one(::hid_t grp, const Place& place, int number, const char* name, int* value) {
  // No length or capacity check follows, as exactly one value is requested; value must point to
  // room for one int.
  Opened o = open_place(grp, place, number);
  if (o.status < 0) return o.status;
  int st = require_item(o.loc(), name);
  if (st < 0) return st;
  return pvReadPropertyInt(o.loc(), name, 1, value);
}

// Opens or creates the subgroups base0 .. base(n-1) of a member; 1 or the first failure.
int make_numbered(::hid_t grp, const char* member, const char* base, const char* grouptype, int n) {
  // Fails if the member is missing, even for n = 0; with the member present, n = 0 creates nothing
  // and returns 1.
  GroupId m(H5Gopen2(grp, member, H5P_DEFAULT));
  if (!m.ok()) return static_cast<int>(m.get());
  for (int i = 0; i < n; ++i) {
    // Subgroups that already exist are reused, so a call may be repeated with the same or a larger
    // n. A failure partway leaves the earlier ones in the file.
    GroupId sub(pvpCreateGroupPath(m, numbered_name(base, i).c_str(), grouptype));
    // An identifier that is not ok yet not negative is turned into -1, since callers take any
    // non-negative result as success.
    if (!sub.ok()) return sub.get() < 0 ? static_cast<int>(sub.get()) : -1;
  }
  return 1;
}

}  // namespace

// ---------------------------------------------------------------- counts and subgroups

int pvWriteXsecCount(hid_t grp, const int* n, int comp) {
  // Refused before any group is opened, so a null or negative count leaves the file unchanged.
  // Zero is accepted.
  if (!n || *n < 0) return PV_ERROR_OUT_OF_RANGE;
  {
    GroupId m(H5Gopen2(grp, kXsecs, H5P_DEFAULT));
    if (!m.ok()) return static_cast<int>(m.get());
    // A count written before is kept; only the missing subgroups are added below.
    if (require_item(m, kXsecs) < 0) {
      // The count is stored before the subgroups exist. If creating one fails later, the count
      // remains, and a repeated call skips this write and only fills in what is missing.
      int st = pvWritePropertyInt(m, kXsecs, 1, n, comp);
      if (st < 0) return st;
    }
  }
  // The three members are filled in turn, and the first failure skips the rest. After a stored
  // count of 3, a call with 5 adds subgroups 3 and 4 in each, while pvReadXsecCount still gives 3.
  int st = make_numbered(grp, kGeometry, kGeometry, "GeomGroup", *n);
  if (st >= 0) st = make_numbered(grp, kLine, kLine, "LineGroup", *n);
  if (st >= 0) st = make_numbered(grp, kPoint, kPoint, "PointGroup", *n);
  return st < 0 ? st : 1;
}

int pvReadXsecCount(hid_t grp, int* n) { return read_one(grp, kXsecTable, 0, kXsecs, n); }

// Differs from pvWriteXsecCount in that the count is written without asking whether one exists; on
// a second call that write fails, and its status is held back until the subgroups have been added.
int pvWriteXsecMaterialCount(hid_t grp, const int* m, int comp) {
  if (!m || *m < 0) return PV_ERROR_OUT_OF_RANGE;
  GroupId line(H5Gopen2(grp, kLine, H5P_DEFAULT));
  if (!line.ok()) return static_cast<int>(line.get());
  int written = pvWritePropertyInt(line, "Line Prop. Number", 1, m, comp);
  // Releases this handle before make_numbered opens the same member for itself.
  line.reset();
  int st = make_numbered(grp, kLine, kMaterial, "LineGroup", *m);
  // A subgroup failure takes precedence over the write's status. A negative result can thus mean
  // either a refused count with all subgroups present, or a missing subgroup.
  return st < 0 ? st : written;
}

int pvReadXsecMaterialCount(hid_t grp, int* m) {
  return read_one(grp, kLineTable, 0, "Line Prop. Number", m);
}

// Stored as a property of length 1 inside the material's subgroup, so pvWriteXsecMaterialCount
// must have created subgroup j first.
int pvWriteXsecEnumCount(hid_t grp, int j, const int* value, int comp) {
  return write_values(grp, kMaterialEnums, j, "Number of Enums", 1, value, comp);
}

int pvReadXsecEnumCount(hid_t grp, int j, int* value) {
  return read_one(grp, kMaterialEnums, j, "Number of Enums", value);
}

// ---------------------------------------------------------------- the tables
//
// Each entry defines the writer, the reader and (for texts) the size routine of one item.

// Numeric table in a member group: write(grp, count, values, comp), read(grp, count, values,
// capacity).
#define PV_XSEC_TABLE(WRITE, READ, T, PLACE, NAME)                    \
  int WRITE(hid_t grp, int count, const T* values, int comp) {        \
    return write_values(grp, PLACE, 0, NAME, count, values, comp);    \
  }                                                                   \
  int READ(hid_t grp, int* count, T* values, int capacity) {          \
    return read_values(grp, PLACE, 0, NAME, count, values, capacity); \
  }

// Text table in a member group: write(grp, count, length, strings), read(grp, count, size,
// strings, capacity in bytes), size(grp, count, size).
#define PV_XSEC_TEXTS(WRITE, READ, SIZE, PLACE, NAME)                         \
  int WRITE(hid_t grp, int count, int length, const char* strings) {          \
    return write_strings(grp, PLACE, 0, NAME, count, length, strings);        \
  }                                                                           \
  int READ(hid_t grp, int* count, int* size, char* strings, int capacity) {   \
    return read_strings(grp, PLACE, 0, NAME, count, size, strings, capacity); \
  }                                                                           \
  int SIZE(hid_t grp, int* count, int* size) {                                \
    return strings_size(grp, PLACE, 0, NAME, count, size);                    \
  }

// Numeric data in the numbered subgroup i (a section or a material).
#define PV_XSEC_NUMBERED(WRITE, READ, T, PLACE, NAME)                 \
  int WRITE(hid_t grp, int i, int count, const T* values, int comp) { \
    return write_values(grp, PLACE, i, NAME, count, values, comp);    \
  }                                                                   \
  int READ(hid_t grp, int i, int* count, T* values, int capacity) {   \
    return read_values(grp, PLACE, i, NAME, count, values, capacity); \
  }

// Per-section tables in "XSECS".
PV_XSEC_TABLE(pvWriteXsecIds, pvReadXsecIds, int, kXsecTable, "CS ID")
PV_XSEC_TEXTS(pvWriteXsecNames, pvReadXsecNames, pvGetXsecNamesSize, kXsecTable, "CS Name")
PV_XSEC_TEXTS(pvWriteXsecReachNames, pvReadXsecReachNames, pvGetXsecReachNamesSize, kXsecTable,
              "Reach Name")
PV_XSEC_TEXTS(pvWriteXsecTopoIds, pvReadXsecTopoIds, pvGetXsecTopoIdsSize, kXsecTable, "Topo ID")
PV_XSEC_TABLE(pvWriteXsecStations, pvReadXsecStations, double, kXsecTable, "Station")
PV_XSEC_TABLE(pvWriteXsecTypes, pvReadXsecTypes, int, kXsecTable, "Type")
PV_XSEC_TABLE(pvWriteXsecPTypes, pvReadXsecPTypes, int, kXsecTable, "pType")
PV_XSEC_TABLE(pvWriteXsecDbLinks, pvReadXsecDbLinks, int, kXsecTable, "CSDBlink")
PV_XSEC_TEXTS(pvWriteXsecNotes, pvReadXsecNotes, pvGetXsecNotesSize, kXsecTable, "Note")

// Line-property kinds in "LineProperties".
PV_XSEC_TABLE(pvWriteXsecLinePropIds, pvReadXsecLinePropIds, int, kLineTable, "Line Prop. ID")
PV_XSEC_TEXTS(pvWriteXsecLinePropNames, pvReadXsecLinePropNames, pvGetXsecLinePropNamesSize,
              kLineTable, "Line Prop. Name")
PV_XSEC_TEXTS(pvWriteXsecLinePropDescs, pvReadXsecLinePropDescs, pvGetXsecLinePropDescsSize,
              kLineTable, "Line Prop. Description")
PV_XSEC_TABLE(pvWriteXsecLinePropCategories, pvReadXsecLinePropCategories, int, kLineTable,
              "Line Prop. Category")
PV_XSEC_TABLE(pvWriteXsecLinePropFDefaults, pvReadXsecLinePropFDefaults, double, kLineTable,
              "Line Prop. F-Default")
PV_XSEC_TABLE(pvWriteXsecLinePropExclusive, pvReadXsecLinePropExclusive, int, kLineTable,
              "Line Prop. Exclusive")

// Point-property kinds in "PointProperties". The exclusive flags are read back as their
// writer stored them, like those of the line properties.
PV_XSEC_TABLE(pvWriteXsecPointPropIds, pvReadXsecPointPropIds, int, kPointTable, "Point Prop. ID")
PV_XSEC_TEXTS(pvWriteXsecPointPropNames, pvReadXsecPointPropNames, pvGetXsecPointPropNamesSize,
              kPointTable, "Point Prop. Name")
PV_XSEC_TEXTS(pvWriteXsecPointPropDescs, pvReadXsecPointPropDescs, pvGetXsecPointPropDescsSize,
              kPointTable, "Point Prop. Desc")
PV_XSEC_TABLE(pvWriteXsecPointPropExclusive, pvReadXsecPointPropExclusive, int, kPointTable,
              "Point Prop. Exclusive")

// Topographic profiles in "Profiles".
PV_XSEC_TEXTS(pvWriteXsecTopoNames, pvReadXsecTopoNames, pvGetXsecTopoNamesSize, kProfileTable,
              "Topo Name")
PV_XSEC_TEXTS(pvWriteXsecTopoDescs, pvReadXsecTopoDescs, pvGetXsecTopoDescsSize, kProfileTable,
              "Topo Desc")

// Per-section data in CrossSectionGeometry<i>, LineProperties<i> and PointProperties<i>.
PV_XSEC_NUMBERED(pvWriteXsecGeometryX, pvReadXsecGeometryX, double, kSectionGeometry, "Geometry X")
PV_XSEC_NUMBERED(pvWriteXsecGeometryY, pvReadXsecGeometryY, double, kSectionGeometry, "Geometry Y")
PV_XSEC_NUMBERED(pvWriteXsecGeometryD, pvReadXsecGeometryD, double, kSectionGeometry, "Geometry D")
PV_XSEC_NUMBERED(pvWriteXsecGeometryZ, pvReadXsecGeometryZ, double, kSectionGeometry, "Geometry Z")
PV_XSEC_NUMBERED(pvWriteXsecLinePropFrom, pvReadXsecLinePropFrom, double, kSectionLine,
                 "Line Prop. From")
PV_XSEC_NUMBERED(pvWriteXsecLinePropTo, pvReadXsecLinePropTo, double, kSectionLine, "Line Prop. To")
PV_XSEC_NUMBERED(pvWriteXsecLinePropType, pvReadXsecLinePropType, int, kSectionLine,
                 "Line Prop. Type")
PV_XSEC_NUMBERED(pvWriteXsecLinePropIValue, pvReadXsecLinePropIValue, int, kSectionLine,
                 "Line Prop. I-Value")
PV_XSEC_NUMBERED(pvWriteXsecLinePropFValue, pvReadXsecLinePropFValue, double, kSectionLine,
                 "Line Prop. F-Value")
PV_XSEC_NUMBERED(pvWriteXsecPointPropMeasure, pvReadXsecPointPropMeasure, double, kSectionPoint,
                 "Point Prop. Measure")
PV_XSEC_NUMBERED(pvWriteXsecPointPropType, pvReadXsecPointPropType, int, kSectionPoint,
                 "Point Prop. Type")

// Material enumerations in "Material Enums"<j>.
PV_XSEC_NUMBERED(pvWriteXsecEnumPropIds, pvReadXsecEnumPropIds, int, kMaterialEnums,
                 "Line Prop. ID")
PV_XSEC_NUMBERED(pvWriteXsecEnumValues, pvReadXsecEnumValues, int, kMaterialEnums,
                 "Line Prop. Enum")

int pvWriteXsecEnumNames(hid_t grp, int j, int count, int length, const char* strings) {
  // The three name routines are written out because the macros cover numbered data only for
  // numeric values. "Line Prop. Name" is also a table in the member itself; the subgroup keeps
  // each material's texts separate from it.
  return write_strings(grp, kMaterialEnums, j, "Line Prop. Name", count, length, strings);
}
int pvReadXsecEnumNames(hid_t grp, int j, int* count, int* size, char* strings, int capacity) {
  // The capacity is in bytes, not texts: 4 texts with a stored size of 21 need 84.
  return read_strings(grp, kMaterialEnums, j, "Line Prop. Name", count, size, strings, capacity);
}
int pvGetXsecEnumNamesSize(hid_t grp, int j, int* count, int* size) {
  return strings_size(grp, kMaterialEnums, j, "Line Prop. Name", count, size);
}

#undef PV_XSEC_TABLE
#undef PV_XSEC_TEXTS
#undef PV_XSEC_NUMBERED

}  // namespace plov
