// The model-side binding of the PLOV library: blank-padded text fields, flags, statuses, span
// capacities, and a file written and read back through the binding alone.
#include "plov/plov_binding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plov/plov_test_util.h"

using zor::hid_t;
using zor::test::PlovTest;
using zor::test::run_tool;

namespace {

// A width no larger than the text adds nothing. The comparison comes first because the sizes are
// unsigned, so a plain subtraction would wrap to a huge count. padded("m", 10) gives "m" and nine
// blanks.
std::string padded(const std::string& text, size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

TEST(PlovBindingText, FieldsLoseTrailingBlanksOnly) {
  struct Case {
    std::string field, value;
  };
  // Besides trailing blanks, the cases fix three limits: leading blanks stay, a tab is not a blank
  // ("a\t " loses just the space), and an embedded NUL ends the text. The NUL case passes its
  // length of 7 because the string constructor would otherwise stop at the NUL itself.
  const std::vector<Case> cases = {
      {padded("Hot_Start.h5", 200), "Hot_Start.h5"},
      {std::string(37, ' '), ""},
      {"", ""},
      {"  Dataset  ", "  Dataset"},
      {std::string("ab\0cd  ", 7), "ab"},
      {"a\t ", "a\t"},
      {"Datasets/Water Elevation   ", "Datasets/Water Elevation"},
  };
  for (const auto& c : cases) EXPECT_EQ(zor::pv_field_text(c.field), c.value) << c.field;
}

// Adds nothing to PlovTest; it gives these tests their own suite name while they use the inherited
// file() and dir_.
class PlovBindingTest : public PlovTest {};

TEST_F(PlovBindingTest, BlankPaddedFileNameReachesTheLibraryTrimmed) {
  const std::string name = file("Hot_Start.h5");
  hid_t f = -1, status = 0;
  zor::PV_CREATE_FILE(padded(name, name.size() + 40), 0, f, status);
  ASSERT_GT(status, 0);
  // On success the status of a create or open call repeats the handle, so callers test for a
  // positive value, not for zero. Closing reports plain zero instead.
  EXPECT_EQ(status, f);
  int st = -1;
  zor::PV_CLOSE_FILE(f, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(std::filesystem::exists(name));
  // Exactly one directory entry shows that no second file was created under the padded name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1);
  // Overwrite off: an existing file is never truncated.
  zor::PV_CREATE_FILE(name, 0, f, status);
  EXPECT_LT(status, 0);
  zor::PV_OPEN_FILE(padded(name, 300), 1, f, status);
  ASSERT_GT(status, 0);
  EXPECT_EQ(status, f);
  zor::PV_CLOSE_FILE(f, st);
}

TEST_F(PlovBindingTest, FileWrittenThroughTheBindingReadsBackThroughIt) {
  const std::string name = file("run_sol.h5");
  // Calls that yield a handle report through hs, which is a hid_t; the others use the int st.
  // Handle checks are ASSERTs because the calls after them need the handle.
  hid_t f = -1, hs = 0, folder = -1, depth = -1, vel = -1, props = -1;
  int st = 0;
  zor::PV_CREATE_FILE(name, 0, f, hs);
  ASSERT_GT(hs, 0);
  zor::PV_CREATE_GENERIC_GROUP(f, padded("Dataset", 200), folder, hs);
  ASSERT_GT(hs, 0);
  double jd = 0;
  zor::PV_JULIAN_FROM_CALENDAR(1, 2013, 6, 17, 0, 0, 0, jd, st);
  EXPECT_EQ(st, 1);
  // Julian days begin at noon, so midnight falls on a half day. That fraction is exact in binary,
  // which allows the equality check on a double.
  EXPECT_EQ(jd, 2456460.5);

  zor::PV_CREATE_SCALAR_DATASET(folder, padded("Depth", 100), padded("m", 10), padded("Hours", 10),
                                1, depth, hs);
  ASSERT_GT(hs, 0);
  zor::PV_CREATE_PROPERTY_GROUP(depth, props, hs);
  ASSERT_GT(hs, 0);
  const std::vector<float> null = {-999.0f};
  zor::PV_WRITE_PROPERTY_FLOAT(props, "nullvalue", 1, null, -1, st);
  EXPECT_GE(st, 0);
  zor::PV_CLOSE_GROUP(props, st);
  zor::PV_WRITE_REFTIME(depth, jd, st);
  EXPECT_GE(st, 0);
  zor::PV_SET_DATASET_LOCATION(depth, 0, st);
  EXPECT_GE(st, 0);
  zor::PV_SET_LOCAL_COORDS(depth, st);
  EXPECT_GE(st, 0);
  const std::vector<float> d1 = {1.0f, -999.0f, 3.0f}, d2 = {2.0f, 2.5f, -999.0f};
  zor::PV_WRITE_SCALAR_TIMESTEP(depth, 0.0, 3, d1, st);
  EXPECT_GE(st, 0);
  zor::PV_WRITE_SCALAR_TIMESTEP(depth, 1.5, 3, d2, st);
  EXPECT_GE(st, 0);
  zor::PV_WRITE_SCALAR_TIMESTEP(depth, 3.0, 4, d2, st);  // span shorter than the count
  // d2 holds three floats but the count says four. The refused step must leave no trace: the
  // read-back below expects two times, not three.
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);
  zor::PV_CLOSE_GROUP(depth, st);

  zor::PV_CREATE_VECTOR_DATASET(folder, "Current", "m/s", "Hours", 0, vel, hs);
  ASSERT_GT(hs, 0);
  zor::PV_SET_DATASET_LOCATION_IJ(vel, 0, 0, st);
  EXPECT_GE(st, 0);
  // Three values of two components each, so the flat buffer needs 3 * 2 = 6 floats.
  const std::vector<float> v1 = {3, 4, 0, 0, 1, 0};
  zor::PV_WRITE_VECTOR_TIMESTEP(vel, 0.0, 3, 2, v1, st);
  EXPECT_GE(st, 0);
  zor::PV_CLOSE_GROUP(vel, st);
  zor::PV_CLOSE_GROUP(folder, st);
  zor::PV_CLOSE_FILE(f, st);
  EXPECT_EQ(st, 0);

  // h5dump sees what the binding wrote.
  std::string dump = run_tool({"h5dump", "-a", "/Dataset/Depth/Reftime", name});
  // h5dump reads the attribute independently of the binding and shows the reference time stored as
  // a little-endian 64-bit double.
  EXPECT_NE(dump.find("H5T_IEEE_F64LE"), std::string::npos) << dump;

  zor::PV_OPEN_FILE(name, 1, f, hs);
  ASSERT_GT(hs, 0);
  zor::PV_OPEN_GROUP(f, "Dataset/Depth   ", depth, hs);
  ASSERT_GT(hs, 0);
  int nt = 0;
  zor::PV_GET_DATASET_NUM_TIMES(depth, nt, st);
  EXPECT_EQ(st, 1);
  ASSERT_EQ(nt, 2);
  std::vector<double> times(nt);
  zor::PV_READ_DATASET_TIMES(depth, nt, times, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(times, std::vector<double>({0.0, 1.5}));
  std::vector<float> values(3);
  // Time indices start at 1, so index 2 is the second step, written at 1.5, and must return d2.
  zor::PV_READ_SCALAR_VALUES_AT_INDEX(depth, 2, 3, values, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(values, d2);
  std::vector<float> too_short(2);
  zor::PV_READ_SCALAR_VALUES_AT_INDEX(depth, 2, 3, too_short, st);
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);
  // Here the span fits the count of 2, so the capacity check passes; the call fails because the
  // dataset holds three values per step. The two errors tell a short buffer from a wrong count.
  zor::PV_READ_SCALAR_VALUES_AT_INDEX(depth, 2, 2, too_short, st);  // another grid's size
  EXPECT_EQ(st, plov::PV_ERROR_DATASET);
  hid_t p = -1;
  zor::PV_OPEN_GROUP(depth, "PROPERTIES", p, hs);
  ASSERT_GT(hs, 0);
  int len = 0;
  zor::PV_GET_PROPERTY_LENGTH(p, "nullvalue", len, st);
  EXPECT_EQ(len, 1);
  std::vector<float> nv(1);
  zor::PV_READ_PROPERTY_FLOAT(p, "nullvalue", 1, nv, st);
  EXPECT_EQ(nv[0], -999.0f);
  zor::PV_CLOSE_GROUP(p, st);
  zor::PV_CLOSE_GROUP(depth, st);

  zor::PV_OPEN_GROUP(f, "Dataset/Current", vel, hs);
  ASSERT_GT(hs, 0);
  std::vector<float> vback(6);
  zor::PV_READ_VECTOR_VALUES_AT_INDEX(vel, 1, 3, 2, vback, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(vback, v1);
  zor::PV_CLOSE_GROUP(vel, st);
  zor::PV_CLOSE_FILE(f, st);
}

TEST_F(PlovBindingTest, IntPropertiesAndCoordinates) {
  const std::string name = file("grid.h5");
  hid_t f = -1, hs = 0;
  zor::PV_CREATE_FILE(name, 0, f, hs);
  ASSERT_GT(hs, 0);
  const int types[4] = {1, 0, 1, -1};
  // Written through the plov functions and read back through the binding, so both layers must
  // agree on names and stored values.
  ASSERT_GE(plov::pvWritePropertyInt(f, "CellTypes", 4, types, -1), 0);
  hid_t c = -1;
  ASSERT_GT(plov::pvCreateCoordinateGroup(f, &c), 0);
  plov::pvWriteHorizontalUnits(c, 2);
  plov::pvWriteVerticalDatum(c, 1);
  plov::pvWriteVerticalUnits(c, 0);
  plov::pvWriteWkt(c, "LOCAL_CS[\"x\"]");
  plov::pvCloseGroup(c);
  int st = 0;
  std::vector<int> back(4);
  zor::PV_READ_PROPERTY_INT(f, padded("CellTypes", 40), 4, back, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(back, std::vector<int>(types, types + 4));

  zor::PV_OPEN_COORDINATE_GROUP(f, c, hs);
  ASSERT_GT(hs, 0);
  int v = 0;
  zor::PV_READ_COORD_VERSION(c, v, st);
  EXPECT_EQ(v, 2);
  zor::PV_READ_HORIZONTAL_UNITS(c, v, st);
  EXPECT_EQ(v, 2);
  zor::PV_READ_VERTICAL_DATUM(c, v, st);
  EXPECT_EQ(v, 1);
  zor::PV_READ_VERTICAL_UNITS(c, v, st);
  EXPECT_EQ(v, 0);
  int len = 0;
  zor::PV_READ_WKT_LENGTH(c, len, st);
  // The length leaves out the terminator: 8 characters for LOCAL_CS and 5 for ["x"].
  EXPECT_EQ(len, 13);
  // The filler shows which bytes the read touches: 13 characters and a NUL, leaving 6 of the 20 as
  // they were.
  std::string field(20, '#');
  zor::PV_READ_WKT(c, std::span<char>(field.data(), field.size()), st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(field.substr(0, 14), std::string("LOCAL_CS[\"x\"]\0", 14));
  EXPECT_EQ(field.substr(14), "######");  // nothing blank-filled after the terminator
  // Room for the text but not for its terminator, which must be refused, not cut short.
  std::string small(13, '#');
  zor::PV_READ_WKT(c, std::span<char>(small.data(), small.size()), st);
  EXPECT_EQ(st, plov::PV_ERROR_OUT_OF_RANGE);
  zor::PV_CLOSE_GROUP(c, st);
  zor::PV_CLOSE_FILE(f, st);
}

TEST_F(PlovBindingTest, CoordinateAttributesKeepTheirStoredForm) {
  hid_t f = -1, c = -1;
  ASSERT_GT(plov::pvCreateFile(file("c.h5").c_str(), &f, false), 0);
  ASSERT_GT(plov::pvCreateCoordinateGroup(f, &c), 0);
  int v = 0;
  EXPECT_GE(plov::pvWriteLatitudeDouble(c, 41.5), 0);
  // The first write fixed the attribute as a double, and reading it as an int is an error, not a
  // rounding to 41.
  EXPECT_EQ(plov::pvReadLatitudeInt(c, &v), plov::PV_ERROR_DATATYPE);
  EXPECT_GE(plov::pvWriteLatitudeInt(c, 40), 0);  // converted into the stored double
  double d = 0;
  EXPECT_GE(plov::pvReadLatitudeDouble(c, &d), 0);
  EXPECT_EQ(d, 40.0);
  EXPECT_GE(plov::pvWriteMajorR(c, 6378137.0), 0);
  // Unlike the latitude, this attribute can't be written twice: the second write fails and the
  // first value stays.
  EXPECT_LT(plov::pvWriteMajorR(c, 1.0), 0);
  EXPECT_GE(plov::pvReadMajorR(c, &d), 0);
  EXPECT_EQ(d, 6378137.0);
  // Starts as true so that the false checked below can only come from the read.
  bool local = true;
  plov::pvWriteLocal(c, false);
  EXPECT_GE(plov::pvReadLocal(c, &local), 0);
  EXPECT_FALSE(local);
  plov::pvCloseGroup(c);
  hid_t g = -1;
  ASSERT_GT(plov::pvCreateGenericGroup(f, "NoVersion", &g), 0);
  // A group without a version attribute is no error: the status is 0 and the version reads as 1.
  EXPECT_EQ(plov::pvReadCoordVersion(g, &v), 0);
  EXPECT_EQ(v, 1);
  plov::pvCloseGroup(g);
  plov::pvCloseFile(f);
}

TEST(PlovBindingLibrary, InitializeAndShutdownReportZero) {
  int st = -1;
  zor::PV_INITIALIZE(st);
  EXPECT_EQ(st, 0);
  // Reset so that the zero checked next must come from the shutdown call.
  st = -1;
  zor::PV_SHUTDOWN(st);
  EXPECT_EQ(st, 0);
  // The library initialises again on its next use.
  zor::test::TempDir dir;
  hid_t f = -1, hs = 0;
  zor::PV_CREATE_FILE((dir / "after.h5").string(), 0, f, hs);
  EXPECT_GT(hs, 0);
  zor::PV_CLOSE_FILE(f, st);
  EXPECT_EQ(st, 0);
}

}  // namespace
