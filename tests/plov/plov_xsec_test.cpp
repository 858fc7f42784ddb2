// PLOV cross sections: the member groups and numbered subgroups, round trips of every table
// family (per-section tables, property kinds, profiles, per-section data, material
// enumerations), readers that refuse a too-small array, absent items and items written twice.
// Names and types on disk are checked with h5dump.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plov/plov_test_util.h"

using namespace plov;
using zor::test::plov_messages;
using zor::test::PlovFileGroupTest;
using zor::test::run_tool;

namespace {

// Whether a text (an h5dump listing, a message) holds another.
using zor::test::contains;

// Fixture that gives each test a new file with the cross-section group River/XS open in g_. Tests
// write and read through g_, then look at the result with h5dump. Both dump helpers close the file
// first, so after header() or data() the handles f_ and g_ must be opened again before the next
// library call.
class PlovXsecTest : public PlovFileGroupTest {
 protected:
  void SetUp() override {
    PlovFileGroupTest::SetUp();
    // A fatal assertion inside a helper returns only from that helper. This wrapper ends SetUp as
    // well, so the group is not created on a file that failed to open.
    ASSERT_NO_FATAL_FAILURE(create_file("xsec.h5"));
    ASSERT_GT(pvCreateCrossSectionGroup(f_, "River/XS", &g_), 0);
  }
  // Header (type and shape) of a dataset below the cross-section group, after closing the file.
  std::string header(const std::string& path) {
    // h5dump is another process and sees only what has reached the disk, and HDF5 may hold data in
    // memory until the file is closed.
    close_all();
    return run_tool({"h5dump", "-H", "-d", "/River/XS/" + path, name_});
  }
  // Without -H the dump lists the values too. The table tests call this straight after header(),
  // so close_all() has to bear being called when the file is already closed.
  std::string data(const std::string& path) {
    close_all();
    return run_tool({"h5dump", "-d", "/River/XS/" + path, name_});
  }
};

TEST_F(PlovXsecTest, CountCreatesNumberedSubgroupsOfEachMember) {
  // Twelve sections reach two-digit numbers, which shows that subgroups count from 0 to 11 and
  // that their numbers are not padded with zeros.
  int n = 12;
  EXPECT_EQ(pvWriteXsecCount(g_, &n, 0), 1);
  // Start from a value no accepted count can have, so that a read which leaves the variable alone
  // cannot pass.
  int back = -5;
  EXPECT_GE(pvReadXsecCount(g_, &back), 0);
  EXPECT_EQ(back, 12);
  close_all();
  std::string tree = run_tool({"h5dump", "-n", name_});
  for (const char* m : {"CrossSectionGeometry", "LineProperties", "PointProperties"}) {
    // The member name comes twice because the numbered subgroups repeat it:
    // /River/XS/LineProperties/LineProperties0 is the first one.
    const std::string base = std::string("/River/XS/") + m + "/" + m;
    // The newline in the pattern ends the name, so a longer number that merely starts with the
    // same digits does not match.
    EXPECT_TRUE(contains(tree, "group      " + base + "0\n")) << tree;
    EXPECT_TRUE(contains(tree, "group      " + base + "11\n")) << tree;
    EXPECT_FALSE(contains(tree, "group      " + base + "12\n")) << tree;
    EXPECT_FALSE(contains(tree, "group      " + base + "00\n")) << tree;
  }
  // The Grouptype attribute tells the kinds of subgroup apart. It is looked at on the last, the
  // first and a middle number, one for each member.
  std::string type =
      run_tool({"h5dump", "-a", "/River/XS/LineProperties/LineProperties11/Grouptype", name_});
  EXPECT_TRUE(contains(type, "\"LineGroup\"")) << type;
  type = run_tool({"h5dump", "-a", "/River/XS/PointProperties/PointProperties0/Grouptype", name_});
  EXPECT_TRUE(contains(type, "\"PointGroup\"")) << type;
  type = run_tool(
      {"h5dump", "-a", "/River/XS/CrossSectionGeometry/CrossSectionGeometry3/Grouptype", name_});
  EXPECT_TRUE(contains(type, "\"GeomGroup\"")) << type;
  std::string count = run_tool({"h5dump", "-d", "/River/XS/XSECS/XSECS", name_});
  EXPECT_TRUE(contains(count, "H5T_STD_I32LE")) << count;
  // Both the current and the largest extent are 1: the count is an array of one element with a
  // fixed size, not a scalar.
  EXPECT_TRUE(contains(count, "SIMPLE { ( 1 ) / ( 1 ) }")) << count;
  EXPECT_TRUE(contains(count, "(0): 12")) << count;
}

TEST_F(PlovXsecTest, ZeroSectionsWritesTheCountAndNoSubgroups) {
  // Zero is a valid count, unlike a negative one. The dataset is still written, so a reader can
  // tell "no sections" from "count never written".
  int n = 0;
  EXPECT_EQ(pvWriteXsecCount(g_, &n, 0), 1);
  close_all();
  std::string tree = run_tool({"h5dump", "-n", name_});
  EXPECT_TRUE(contains(tree, "dataset    /River/XS/XSECS/XSECS\n")) << tree;
  EXPECT_FALSE(contains(tree, "CrossSectionGeometry0")) << tree;
  EXPECT_FALSE(contains(tree, "LineProperties0")) << tree;
}

TEST_F(PlovXsecTest, SecondCountKeepsTheStoredCountAndAddsMissingSubgroups) {
  int two = 2, five = 5;
  ASSERT_EQ(pvWriteXsecCount(g_, &two, 0), 1);
  // The second call reports 1 like the first although the stored 2 stays. The return value
  // therefore does not tell a caller that its count was stored.
  EXPECT_EQ(pvWriteXsecCount(g_, &five, 0), 1);
  int back = 0;
  EXPECT_GE(pvReadXsecCount(g_, &back), 0);
  EXPECT_EQ(back, 2);
  const double z[2] = {1.0, 2.0};
  // Section 4 is there only because the second call added subgroups 2 to 4. Section 5 is one past
  // the end, so its write fails. After such a pair of calls the stored count is smaller than the
  // number of subgroups.
  EXPECT_GE(pvWriteXsecGeometryZ(g_, 4, 2, z, 0), 0);
  EXPECT_LT(pvWriteXsecGeometryZ(g_, 5, 2, z, 0), 0);
}

TEST_F(PlovXsecTest, NegativeCountIsRefusedBeforeWriting) {
  int n = -3;
  EXPECT_EQ(pvWriteXsecCount(g_, &n, 0), PV_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(pvWriteXsecMaterialCount(g_, &n, 0), PV_ERROR_OUT_OF_RANGE);
  int back = 99;
  // A result of -1 is what readers give for an absent item, so this shows that the refused call
  // left no count behind. The caller's 99 stays as it was.
  EXPECT_EQ(pvReadXsecCount(g_, &back), -1);
  EXPECT_EQ(back, 99);
}

// One numeric table: where it lives below the cross-section group, its writer and reader.
template <class T>
struct NumericCase {
  // Relative to /River/XS, because header() and data() put that in front. It also names the table
  // in failure messages.
  const char* path;
  // Takes the group, the number of values and the values. The lambdas below bind the writer's last
  // argument, the compression level, to 0.
  std::function<int(hid_t, int, const T*)> write;
  // Takes the group, the count to fill in, the array and the array's capacity in elements. An
  // absent table leaves the count alone, while a too-small array still gets it set.
  std::function<int(hid_t, int*, T*, int)> read;
};

// Per-section data are written to section 1 and material data to material 1, so that a mix-up
// with subgroup 0 shows.
const std::vector<NumericCase<int>> kIntCases = {
    {"XSECS/CS ID", [](hid_t g, int n, const int* v) { return pvWriteXsecIds(g, n, v, 0); },
     pvReadXsecIds},
    {"XSECS/Type", [](hid_t g, int n, const int* v) { return pvWriteXsecTypes(g, n, v, 0); },
     pvReadXsecTypes},
    {"XSECS/pType", [](hid_t g, int n, const int* v) { return pvWriteXsecPTypes(g, n, v, 0); },
     pvReadXsecPTypes},
    {"XSECS/CSDBlink", [](hid_t g, int n, const int* v) { return pvWriteXsecDbLinks(g, n, v, 0); },
     pvReadXsecDbLinks},
    {"LineProperties/Line Prop. ID",
     [](hid_t g, int n, const int* v) { return pvWriteXsecLinePropIds(g, n, v, 0); },
     pvReadXsecLinePropIds},
    {"LineProperties/Line Prop. Category",
     [](hid_t g, int n, const int* v) { return pvWriteXsecLinePropCategories(g, n, v, 0); },
     pvReadXsecLinePropCategories},
    {"LineProperties/Line Prop. Exclusive",
     [](hid_t g, int n, const int* v) { return pvWriteXsecLinePropExclusive(g, n, v, 0); },
     pvReadXsecLinePropExclusive},
    {"PointProperties/Point Prop. ID",
     [](hid_t g, int n, const int* v) { return pvWriteXsecPointPropIds(g, n, v, 0); },
     pvReadXsecPointPropIds},
    {"PointProperties/Point Prop. Exclusive",
     [](hid_t g, int n, const int* v) { return pvWriteXsecPointPropExclusive(g, n, v, 0); },
     pvReadXsecPointPropExclusive},
    {"LineProperties/LineProperties1/Line Prop. Type",
     [](hid_t g, int n, const int* v) { return pvWriteXsecLinePropType(g, 1, n, v, 0); },
     [](hid_t g, int* n, int* v, int c) { return pvReadXsecLinePropType(g, 1, n, v, c); }},
    {"LineProperties/LineProperties1/Line Prop. I-Value",
     [](hid_t g, int n, const int* v) { return pvWriteXsecLinePropIValue(g, 1, n, v, 0); },
     [](hid_t g, int* n, int* v, int c) { return pvReadXsecLinePropIValue(g, 1, n, v, c); }},
    {"PointProperties/PointProperties1/Point Prop. Type",
     [](hid_t g, int n, const int* v) { return pvWriteXsecPointPropType(g, 1, n, v, 0); },
     [](hid_t g, int* n, int* v, int c) { return pvReadXsecPointPropType(g, 1, n, v, c); }},
    {"LineProperties/Material Enums1/Line Prop. ID",
     [](hid_t g, int n, const int* v) { return pvWriteXsecEnumPropIds(g, 1, n, v, 0); },
     [](hid_t g, int* n, int* v, int c) { return pvReadXsecEnumPropIds(g, 1, n, v, c); }},
    {"LineProperties/Material Enums1/Line Prop. Enum",
     [](hid_t g, int n, const int* v) { return pvWriteXsecEnumValues(g, 1, n, v, 0); },
     [](hid_t g, int* n, int* v, int c) { return pvReadXsecEnumValues(g, 1, n, v, c); }},
};

// The double tables follow the same pattern: the two that hold one array for the whole set pass
// their reader directly, and the others need a lambda to fix the section number at 1.
const std::vector<NumericCase<double>> kDoubleCases = {
    {"XSECS/Station",
     [](hid_t g, int n, const double* v) { return pvWriteXsecStations(g, n, v, 0); },
     pvReadXsecStations},
    {"LineProperties/Line Prop. F-Default",
     [](hid_t g, int n, const double* v) { return pvWriteXsecLinePropFDefaults(g, n, v, 0); },
     pvReadXsecLinePropFDefaults},
    {"CrossSectionGeometry/CrossSectionGeometry1/Geometry X",
     [](hid_t g, int n, const double* v) { return pvWriteXsecGeometryX(g, 1, n, v, 0); },
     [](hid_t g, int* n, double* v, int c) { return pvReadXsecGeometryX(g, 1, n, v, c); }},
    {"CrossSectionGeometry/CrossSectionGeometry1/Geometry Y",
     [](hid_t g, int n, const double* v) { return pvWriteXsecGeometryY(g, 1, n, v, 0); },
     [](hid_t g, int* n, double* v, int c) { return pvReadXsecGeometryY(g, 1, n, v, c); }},
    {"CrossSectionGeometry/CrossSectionGeometry1/Geometry D",
     [](hid_t g, int n, const double* v) { return pvWriteXsecGeometryD(g, 1, n, v, 0); },
     [](hid_t g, int* n, double* v, int c) { return pvReadXsecGeometryD(g, 1, n, v, c); }},
    {"CrossSectionGeometry/CrossSectionGeometry1/Geometry Z",
     [](hid_t g, int n, const double* v) { return pvWriteXsecGeometryZ(g, 1, n, v, 0); },
     [](hid_t g, int* n, double* v, int c) { return pvReadXsecGeometryZ(g, 1, n, v, c); }},
    {"LineProperties/LineProperties1/Line Prop. From",
     [](hid_t g, int n, const double* v) { return pvWriteXsecLinePropFrom(g, 1, n, v, 0); },
     [](hid_t g, int* n, double* v, int c) { return pvReadXsecLinePropFrom(g, 1, n, v, c); }},
    {"LineProperties/LineProperties1/Line Prop. To",
     [](hid_t g, int n, const double* v) { return pvWriteXsecLinePropTo(g, 1, n, v, 0); },
     [](hid_t g, int* n, double* v, int c) { return pvReadXsecLinePropTo(g, 1, n, v, c); }},
    {"LineProperties/LineProperties1/Line Prop. F-Value",
     [](hid_t g, int n, const double* v) { return pvWriteXsecLinePropFValue(g, 1, n, v, 0); },
     [](hid_t g, int* n, double* v, int c) { return pvReadXsecLinePropFValue(g, 1, n, v, c); }},
    {"PointProperties/PointProperties1/Point Prop. Measure",
     [](hid_t g, int n, const double* v) { return pvWriteXsecPointPropMeasure(g, 1, n, v, 0); },
     [](hid_t g, int* n, double* v, int c) { return pvReadXsecPointPropMeasure(g, 1, n, v, c); }},
};

// Adds two sections and two materials to the empty group, so the numbered subgroups that the table
// cases write into exist before any of them runs.
class PlovXsecTableTest : public PlovXsecTest {
 protected:
  void SetUp() override {
    PlovXsecTest::SetUp();
    // Two is the smallest count that has a number 1, the one the cases use. Per-section writers do
    // not create their subgroup, so lowering this makes them fail.
    int sections = 2, materials = 2;
    ASSERT_EQ(pvWriteXsecCount(g_, &sections, 0), 1);
    ASSERT_GE(pvWriteXsecMaterialCount(g_, &materials, 0), 0);
  }

  // Writes three values, reads them back (also with a larger array, and once more into an array
  // one short), writes again and checks the on-disk type and values with h5dump.
  template <class T>
  void round_trip(const NumericCase<T>& c, const std::vector<T>& v, const char* disk_type,
                  const char* disk_values) {
    SCOPED_TRACE(c.path);
    const int n = static_cast<int>(v.size());
    int count = -7;
    // Two spare slots filled with -1 show a write past the stored values. The test values must not
    // contain -1, or an untouched slot would look like a read one.
    std::vector<T> back(n + 2, T(-1));
    EXPECT_EQ(c.read(g_, &count, back.data(), n + 2), -1) << "absent before writing";
    EXPECT_EQ(count, -7);
    // Fatal, because everything below reads this table back.
    ASSERT_GE(c.write(g_, n, v.data()), 0);
    EXPECT_GE(c.read(g_, &count, back.data(), n + 2), 0);
    EXPECT_EQ(count, n);
    for (int k = 0; k < n; ++k) EXPECT_EQ(back[k], v[k]) << k;
    EXPECT_EQ(back[n], T(-1)) << "nothing beyond the stored values";

    // Room for two of the three values. The reader must refuse outright: it reports the full count
    // of 3 and copies nothing, not even the two that would fit.
    std::vector<T> small(n - 1, T(-1));
    count = -7;
    EXPECT_EQ(c.read(g_, &count, small.data(), n - 1), PV_ERROR_INTERNAL);
    EXPECT_EQ(count, n) << "the stored count tells the caller what to allocate";
    for (T x : small) EXPECT_EQ(x, T(-1));

    // The fives differ from the first value of both callers (7 and 0.5), so a second write that
    // got through would show in back[0].
    const std::vector<T> other(n, T(5));
    EXPECT_LT(c.write(g_, n, other.data()), 0) << "written once";
    EXPECT_GE(c.read(g_, &count, back.data(), n), 0);
    EXPECT_EQ(back[0], v[0]);

    // The file is closed from here on, so the caller must reopen f_ and g_ before the next case.
    // The shape below is fixed at 3, so v must hold exactly three values.
    std::string h = header(c.path);
    EXPECT_TRUE(contains(h, disk_type)) << h;
    EXPECT_TRUE(contains(h, "SIMPLE { ( 3 ) / ( 3 ) }")) << h;
    std::string d = data(c.path);
    EXPECT_TRUE(contains(d, disk_values)) << d;
  }
};

TEST_F(PlovXsecTableTest, IntTablesRoundTrip) {
  for (const auto& c : kIntCases) {
    // The negative value checks that the stored type is signed. The last text is how h5dump prints
    // the row, with its index in front.
    round_trip<int>(c, {7, -2, 40}, "H5T_STD_I32LE", "(0): 7, -2, 40");
    // round_trip() left the file closed, and the next case writes its own table into the same file
    // through g_.
    ASSERT_GT(pvOpenFile(name_.c_str(), &f_, false), 0);
    ASSERT_GT(pvOpenGroup(f_, "River/XS", &g_), 0);
  }
}

TEST_F(PlovXsecTableTest, DoubleTablesRoundTrip) {
  for (const auto& c : kDoubleCases) {
    // All three numbers are exact in binary, so the values can be compared with == and h5dump
    // prints them without rounding digits. It writes 1e10 as 1e+10.
    round_trip<double>(c, {0.5, -1.25, 1e10}, "H5T_IEEE_F64LE", "(0): 0.5, -1.25, 1e+10");
    ASSERT_GT(pvOpenFile(name_.c_str(), &f_, false), 0);
    ASSERT_GT(pvOpenGroup(f_, "River/XS", &g_), 0);
  }
}

// One string table with its writer, reader and size routine.
struct StringCase {
  const char* path;
  // Takes the number of strings, the string length without the terminator, and one packed buffer
  // in which each string fills length + 1 bytes.
  std::function<int(hid_t, int, int, const char*)> write;
  // Fills in the count and the slot size, then the buffer. The last argument is the buffer's
  // capacity in bytes, not in strings.
  std::function<int(hid_t, int*, int*, char*, int)> read;
  // Gives the count and the slot size without reading any text. Their product is the buffer the
  // reader needs: 3 slots of 9 bytes make 27.
  std::function<int(hid_t, int*, int*)> size;
};

// Ten writers and readers fit the signatures above as they are. The material names need lambdas to
// fix the material number at 1.
const std::vector<StringCase> kStringCases = {
    {"XSECS/CS Name", pvWriteXsecNames, pvReadXsecNames, pvGetXsecNamesSize},
    {"XSECS/Reach Name", pvWriteXsecReachNames, pvReadXsecReachNames, pvGetXsecReachNamesSize},
    {"XSECS/Topo ID", pvWriteXsecTopoIds, pvReadXsecTopoIds, pvGetXsecTopoIdsSize},
    {"XSECS/Note", pvWriteXsecNotes, pvReadXsecNotes, pvGetXsecNotesSize},
    {"LineProperties/Line Prop. Name", pvWriteXsecLinePropNames, pvReadXsecLinePropNames,
     pvGetXsecLinePropNamesSize},
    {"LineProperties/Line Prop. Description", pvWriteXsecLinePropDescs, pvReadXsecLinePropDescs,
     pvGetXsecLinePropDescsSize},
    {"PointProperties/Point Prop. Name", pvWriteXsecPointPropNames, pvReadXsecPointPropNames,
     pvGetXsecPointPropNamesSize},
    {"PointProperties/Point Prop. Desc", pvWriteXsecPointPropDescs, pvReadXsecPointPropDescs,
     pvGetXsecPointPropDescsSize},
    {"Profiles/Topo Name", pvWriteXsecTopoNames, pvReadXsecTopoNames, pvGetXsecTopoNamesSize},
    {"Profiles/Topo Desc", pvWriteXsecTopoDescs, pvReadXsecTopoDescs, pvGetXsecTopoDescsSize},
    {"LineProperties/Material Enums1/Line Prop. Name",
     [](hid_t g, int n, int len, const char* s) { return pvWriteXsecEnumNames(g, 1, n, len, s); },
     [](hid_t g, int* n, int* sz, char* s, int c) {
       return pvReadXsecEnumNames(g, 1, n, sz, s, c);
     },
     [](hid_t g, int* n, int* sz) { return pvGetXsecEnumNamesSize(g, 1, n, sz); }},
};

// Three names of string length 8 are stored as three 9-byte slots.
TEST_F(PlovXsecTableTest, StringTablesRoundTripInSlotsOfLengthPlusOne) {
  // Each name is filled up to 9 bytes: "Upstream" 8 + 1, "Bridge" 6 + 3, "Mouth" 5 + 4.
  const char names[] = "Upstream\0Bridge\0\0\0Mouth\0\0\0\0";
  // 27 bytes of slots and the literal's own terminator. One zero too many or too few above would
  // shift the later names, and this stops the build instead.
  static_assert(sizeof(names) == 28);
  for (const auto& c : kStringCases) {
    SCOPED_TRACE(c.path);
    int count = -7, size = -7;
    EXPECT_EQ(c.size(g_, &count, &size), -1) << "absent before writing";
    EXPECT_EQ(count, -7);
    ASSERT_GE(c.write(g_, 3, 8, names), 0);
    EXPECT_EQ(c.size(g_, &count, &size), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(size, 9);

    std::vector<char> back(40, '#');
    // The array has 40 bytes but the reader is told 27, which is exactly enough. Byte 27 must
    // therefore keep its '#'.
    EXPECT_GE(c.read(g_, &count, &size, back.data(), 27), 0);
    EXPECT_STREQ(back.data(), "Upstream");
    EXPECT_STREQ(back.data() + 9, "Bridge");
    EXPECT_STREQ(back.data() + 18, "Mouth");
    EXPECT_EQ(back[27], '#');

    // One byte short of the 27 needed. The reader refuses rather than cutting the last name, and
    // leaves the buffer as it was.
    std::vector<char> small(26, '#');
    EXPECT_EQ(c.read(g_, &count, &size, small.data(), 26), PV_ERROR_INTERNAL);
    EXPECT_EQ(small[0], '#');
    EXPECT_LT(c.write(g_, 3, 8, names), 0) << "written once";

    std::string h = header(c.path);
    // The slot on disk is the length of 8 passed to the writer plus one byte for the terminator.
    EXPECT_TRUE(contains(h, "STRSIZE 9;")) << h;
    EXPECT_TRUE(contains(h, "SIMPLE { ( 3 ) / ( 3 ) }")) << h;
    std::string d = data(c.path);
    EXPECT_TRUE(contains(d, "(0): \"Upstream\", \"Bridge\", \"Mouth\"")) << d;
    ASSERT_GT(pvOpenFile(name_.c_str(), &f_, false), 0);
    ASSERT_GT(pvOpenGroup(f_, "River/XS", &g_), 0);
  }
}

TEST_F(PlovXsecTableTest, MaterialAndEnumCounts) {
  int back = -1;
  EXPECT_GE(pvReadXsecMaterialCount(g_, &back), 0);
  EXPECT_EQ(back, 2);
  int enums = 4;
  EXPECT_GE(pvWriteXsecEnumCount(g_, 1, &enums, 0), 0);
  back = -1;
  EXPECT_GE(pvReadXsecEnumCount(g_, 1, &back), 0);
  EXPECT_EQ(back, 4);
  back = -1;
  // Material 0 has its subgroup but no enum count was written there, so this is an absent item and
  // not a failed open.
  EXPECT_EQ(pvReadXsecEnumCount(g_, 0, &back), -1) << "material 0 has no count";
  EXPECT_EQ(back, -1);
  EXPECT_LT(pvWriteXsecEnumCount(g_, 2, &enums, 0), 0) << "only materials 0 and 1 exist";

  // A second material count adds subgroups but cannot replace the stored count.
  int three = 3;
  // Unlike pvWriteXsecCount, which returns 1 in the same situation, this returns an error. It has
  // still added the subgroup for material 2, so the write below, refused a moment ago, now
  // succeeds.
  EXPECT_LT(pvWriteXsecMaterialCount(g_, &three, 0), 0);
  EXPECT_GE(pvWriteXsecEnumCount(g_, 2, &enums, 0), 0);
  EXPECT_GE(pvReadXsecMaterialCount(g_, &back), 0);
  EXPECT_EQ(back, 2);

  close_all();
  std::string type =
      run_tool({"h5dump", "-a", "/River/XS/LineProperties/Material Enums2/Grouptype", name_});
  EXPECT_TRUE(contains(type, "\"LineGroup\"")) << type;
  std::string number =
      run_tool({"h5dump", "-d", "/River/XS/LineProperties/Material Enums1/Number of Enums", name_});
  EXPECT_TRUE(contains(number, "H5T_STD_I32LE")) << number;
  EXPECT_TRUE(contains(number, "(0): 4")) << number;
}

TEST_F(PlovXsecTableTest, SectionNumbersOutsideTheSetAreRefusedByTheOpen) {
  const double x[2] = {1.0, 2.0};
  int count = -7;
  double back[2] = {-1.0, -1.0};
  // The nearest numbers on either side of the valid 0 and 1.
  for (int i : {-1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_LT(pvWriteXsecGeometryX(g_, i, 2, x, 0), 0);
    // The failed write may have left messages of its own. Clearing them makes sure that those
    // found below come from the read.
    pvpClearErrorMessages();
    EXPECT_LT(pvReadXsecGeometryX(g_, i, &count, back, 2), 0);
    EXPECT_EQ(count, -7);
    EXPECT_FALSE(plov_messages().empty()) << "the failed open is on the message stack";
  }
}

TEST_F(PlovXsecTableTest, AbsentItemInAnExistingSectionLeavesCountAndValues) {
  const double x[2] = {1.0, 2.0};
  // Writing X shows that section 0 can be opened, so the read of Z fails only because that item is
  // absent. The caller can tell this from a bad section number: the result is -1 and the message
  // stack stays empty.
  ASSERT_GE(pvWriteXsecGeometryX(g_, 0, 2, x, 0), 0);
  int count = -7;
  double back[2] = {-1.0, -1.0};
  EXPECT_EQ(pvReadXsecGeometryZ(g_, 0, &count, back, 2), -1);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(back[0], -1.0);
  EXPECT_TRUE(plov_messages().empty()) << "the existence test is silent";
}

TEST_F(PlovXsecTableTest, LargeCompressedTableRoundTrips) {
  std::vector<double> z(120);
  // Steps of a quarter from -3.0 to 26.75 are exact in binary, so the vectors can be compared as a
  // whole.
  for (int k = 0; k < 120; ++k) z[k] = 0.25 * k - 3.0;
  // The last argument, 0 in the other tests, is the deflate level that h5dump must report below.
  // The reader takes no such argument, as HDF5 undoes the compression itself.
  ASSERT_GE(pvWriteXsecGeometryZ(g_, 1, 120, z.data(), 6), 0);
  std::vector<double> back(120);
  int count = 0;
  EXPECT_GE(pvReadXsecGeometryZ(g_, 1, &count, back.data(), 120), 0);
  EXPECT_EQ(count, 120);
  EXPECT_EQ(back, z);
  close_all();
  // The -p option adds the storage properties, among them the filters, which -H alone does not
  // list.
  std::string h =
      run_tool({"h5dump", "-p", "-H", "-d",
                "/River/XS/CrossSectionGeometry/CrossSectionGeometry1/Geometry Z", name_});
  EXPECT_TRUE(contains(h, "DEFLATE { LEVEL 6 }")) << h;
}

}  // namespace
