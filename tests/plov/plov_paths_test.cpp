// PLOV geometric paths: the group's creation items, time steps with a growing number of paths
// (new paths read as the null value at earlier times), extremes that leave null values out,
// steps refused before the file changes, and the three location readers. Names, types and
// values on disk are checked with h5dump.
#include <gtest/gtest.h>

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

// The text must equal a whole message, not just occur in one. The entire stack is searched because
// a failing call may leave other messages around the expected one.
bool has_message(const std::string& text) {
  for (const auto& m : plov_messages())
    if (m == text) return true;
  return false;
}

// Handed to the library when the group is created, and written into kStep2 where a location is
// missing, so the stored null value and the test data agree.
constexpr double kNull = -999.0;

// Step 1 (time 1.0): four paths.
const std::vector<double> kStep1 = {10.0, 20.0, -1.0, 11.5, 19.0, -2.5,
                                    9.0,  25.0, 0.0,  12.0, 18.0, -0.5};
// Step 2 (time 2.5): six paths; path 2 is null at this time and path 6 has a null y.
const std::vector<double> kStep2 = {10.5, 21.0, -1.0, kNull, kNull, kNull, 8.0, 26.0,  0.5,
                                    12.0, 18.0, -0.5, 13.0,  17.0,  -3.0,  9.5, kNull, 1.0};

// Each test starts with an open, empty file and calls create itself, so that it can choose the
// compression or try a creation that must fail. The base fixture closes g_ and f_ at the end.
class PlovPathsTest : public PlovFileGroupTest {
 protected:
  void SetUp() override {
    PlovFileGroupTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(create_file("paths.h5"));
  }
  // The out value starts at -5, so the comparison with the returned id shows that the call really
  // wrote it. Storing the id in g_ hands it to the fixture, which closes it.
  void create(int compression = -1) {
    hid_t out = -5;
    hid_t id =
        pvCreateGeometricPathGroup(f_, "Particles/Run 1", "{7c1e-guid}", compression, &out, kNull);
    ASSERT_GT(id, 0);
    EXPECT_EQ(id, out);
    g_ = id;
  }
  // The path count grows from 4 to 6 between the steps, so nobody ever supplies values for paths 5
  // and 6 at time 1.
  void two_steps() {
    ASSERT_GE(pvWriteGeometricPathTimestep(g_, 3, 1.0, 4, kStep1.data()), 0);
    ASSERT_GE(pvWriteGeometricPathTimestep(g_, 3, 2.5, 6, kStep2.data()), 0);
  }
  // A failed query gives -1, which keeps it apart from a stored count of 0.
  int num_times() {
    int n = -1;
    return pvGetGeometricPathNumTimes(g_, &n) < 0 ? -1 : n;
  }
  int num_paths() {
    int n = -1;
    return pvGetGeometricPathNumPaths(g_, &n) < 0 ? -1 : n;
  }
  // Closes the group and the file first so that the tool sees everything written. From then on g_
  // and f_ are -1, so library calls on them must come before the first dump of a test; further
  // dumps are fine. The file name goes last, after the options.
  std::string dump(const std::vector<std::string>& args) {
    close_all();
    std::vector<std::string> argv = {"h5dump"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(name_);
    return run_tool(argv);
  }
};

TEST_F(PlovPathsTest, CreationItemsOnDisk) {
  create(4);
  std::string type = dump({"-a", "/Particles/Run 1/Grouptype"});
  EXPECT_TRUE(contains(type, "(0): \"GEOMETRIC PATHS\"")) << type;
  std::string guid = dump({"-d", "/Particles/Run 1/Guid"});
  EXPECT_TRUE(contains(guid, "H5T_STR_NULLTERM")) << guid;
  EXPECT_TRUE(contains(guid, "SIMPLE { ( 1 ) / ( 1 ) }")) << guid;
  EXPECT_TRUE(contains(guid, "(0): \"{7c1e-guid}\"")) << guid;
  std::string comp = dump({"-a", "/Particles/Run 1/GeompathCompression"});
  EXPECT_TRUE(contains(comp, "H5T_STD_I32LE")) << comp;
  EXPECT_TRUE(contains(comp, "(0): 4")) << comp;
  std::string null = dump({"-a", "/Particles/Run 1/GeompathNullvalue"});
  EXPECT_TRUE(contains(null, "H5T_IEEE_F64LE")) << null;
  EXPECT_TRUE(contains(null, "(0): -999")) << null;
}

TEST_F(PlovPathsTest, FirstStepStoresTimesLocationsAndExtremes) {
  create(4);
  EXPECT_GE(pvWriteGeometricPathTimestep(g_, 3, 1.0, 4, kStep1.data()), 0);
  // The library is queried before the first dump, because dump closes the group these calls need.
  EXPECT_EQ(num_times(), 1);
  EXPECT_EQ(num_paths(), 4);
  int dim = 0;
  EXPECT_EQ(pvGetGeometricPathDimension(g_, &dim), 1);
  EXPECT_EQ(dim, 3);
  double null = 0.0;
  EXPECT_GE(pvGetGeometricPathNullValue(g_, &null), 0);
  EXPECT_EQ(null, kNull);

  // The dimensions are time, path and coordinate. Times and paths can grow without limit while the
  // coordinates stay at 3, and one chunk holds a single time step of up to 20 paths.
  std::string loc = dump({"-p", "-d", "/Particles/Run 1/Locations"});
  EXPECT_TRUE(contains(loc, "H5T_IEEE_F64LE")) << loc;
  EXPECT_TRUE(contains(loc, "SIMPLE { ( 1, 4, 3 ) / ( H5S_UNLIMITED, H5S_UNLIMITED, 3 ) }")) << loc;
  EXPECT_TRUE(contains(loc, "CHUNKED ( 1, 20, 3 )")) << loc;
  EXPECT_TRUE(contains(loc, "DEFLATE { LEVEL 4 }")) << loc;
  EXPECT_TRUE(contains(loc, "VALUE  -999")) << loc;
  // h5dump counts from 0, so (0,2,0) is time 1, path 3, first coordinate: the third row of kStep1.
  EXPECT_TRUE(contains(loc, "(0,2,0): 9, 25, 0,")) << loc;
  std::string times = dump({"-p", "-d", "/Particles/Run 1/Times"});
  EXPECT_TRUE(contains(times, "H5T_IEEE_F64LE")) << times;
  EXPECT_TRUE(contains(times, "SIMPLE { ( 1 ) / ( H5S_UNLIMITED ) }")) << times;
  EXPECT_TRUE(contains(times, "CHUNKED ( 10 )")) << times;
  EXPECT_TRUE(contains(times, "(0): 1")) << times;
  // Per coordinate over the 12 values: x 9..12, y 18..25, z -2.5..0.
  std::string mins = dump({"-a", "/Particles/Run 1/GeompathMins"});
  EXPECT_TRUE(contains(mins, "H5T_IEEE_F64LE")) << mins;
  EXPECT_TRUE(contains(mins, "(0): 9, 18, -2.5")) << mins;
  std::string maxs = dump({"-a", "/Particles/Run 1/GeompathMaxs"});
  EXPECT_TRUE(contains(maxs, "(0): 12, 25, 0")) << maxs;
}

TEST_F(PlovPathsTest, NewPathsReadAsNullAtEarlierTimes) {
  create();
  two_steps();
  EXPECT_EQ(num_times(), 2);
  EXPECT_EQ(num_paths(), 6);
  double times[2] = {};
  EXPECT_GE(pvReadGeometricPathTimes(g_, 2, times), 0);
  EXPECT_EQ(times[0], 1.0);
  EXPECT_EQ(times[1], 2.5);
  EXPECT_LT(pvReadGeometricPathTimes(g_, 3, times), 0) << "count must be the stored number";

  // Filled with zeros so that the null values expected below can only come from the read.
  std::vector<double> v(6, 0.0);
  // Times and paths count from 1 here: time 1, from path 5, two paths, which makes 2 * 3 = 6
  // values. Both paths first appear in step 2, so all six read as null.
  EXPECT_GE(pvReadGeometricPathsAtTime(g_, 1, 5, 2, v.data()), 0);
  EXPECT_EQ(v, std::vector<double>(6, kNull));
  // The same two paths at time 2 give the last two rows of kStep2, and the null y of path 6 comes
  // back between its real x and z.
  EXPECT_GE(pvReadGeometricPathsAtTime(g_, 2, 5, 2, v.data()), 0);
  EXPECT_EQ(v, (std::vector<double>{13.0, 17.0, -3.0, 9.5, kNull, 1.0}));

  std::string loc = dump({"-d", "/Particles/Run 1/Locations"});
  EXPECT_TRUE(contains(loc, "SIMPLE { ( 2, 6, 3 ) / ( H5S_UNLIMITED, H5S_UNLIMITED, 3 ) }")) << loc;
  EXPECT_TRUE(contains(loc, "(0,0,0): 10, 20, -1,")) << loc;
  // Index 4 is path 5 in h5dump's counting from 0. The null values are seen in the file's contents
  // here, not just through the library's reader.
  EXPECT_TRUE(contains(loc, "(0,4,0): -999, -999, -999,")) << loc;
  EXPECT_TRUE(contains(loc, "(0,5,0): -999, -999, -999,")) << loc;
  EXPECT_TRUE(contains(loc, "(1,4,0): 13, 17, -3,")) << loc;
}

// Null values take no part in the extremes: x 8..13, y 17..26, z -3..1 over both steps.
TEST_F(PlovPathsTest, ExtremesLeaveNullValuesOut) {
  create();
  two_steps();
  std::string mins = dump({"-a", "/Particles/Run 1/GeompathMins"});
  // Minimum x is 8 from path 3 of step 2, and y 17 and z -3 come from its path 5. Had the nulls of
  // path 2 been counted, all three minimums would be -999.
  EXPECT_TRUE(contains(mins, "(0): 8, 17, -3")) << mins;
  std::string maxs = dump({"-a", "/Particles/Run 1/GeompathMaxs"});
  // The maximum z of 1 belongs to path 6 of step 2, whose y is null. Nulls are therefore skipped
  // one coordinate at a time; dropping the whole location would give 0.5 instead.
  EXPECT_TRUE(contains(maxs, "(0): 13, 26, 1")) << maxs;
}

TEST_F(PlovPathsTest, PathAcrossTimesAndSubsetInStoredOrder) {
  create();
  two_steps();
  std::vector<double> v(6, 0.0);
  // Path 3, from time 1, two times: the third row of kStep1 followed by the third row of kStep2.
  EXPECT_GE(pvReadGeometricPathAtTimes(g_, 3, 1, 2, v.data()), 0);
  EXPECT_EQ(v, (std::vector<double>{9.0, 25.0, 0.0, 8.0, 26.0, 0.5}));

  // Listed as (3, 1): at each time path 1 comes before path 3.
  const int list[2] = {3, 1};
  std::vector<double> s(12, 0.0);
  // The result is ordered by time first and then by path number, whatever the order of the list,
  // so a caller must not match rows to list positions.
  EXPECT_GE(pvReadGeometricPathsSubset(g_, 2, list, 1, 2, s.data()), 0);
  EXPECT_EQ(s, (std::vector<double>{10.0, 20.0, -1.0, 9.0, 25.0, 0.0,  //
                                    10.5, 21.0, -1.0, 8.0, 26.0, 0.5}));

  // A path listed twice is read once.
  const int twice[2] = {2, 2};
  // The buffer has room for both list entries and starts at 7. The last three values staying 7
  // shows that the repeated entry neither produces a second copy nor shifts anything.
  std::vector<double> t(6, 7.0);
  EXPECT_GE(pvReadGeometricPathsSubset(g_, 2, twice, 1, 1, t.data()), 0);
  EXPECT_EQ(t, (std::vector<double>{11.5, 19.0, -2.5, 7.0, 7.0, 7.0}));
}

TEST_F(PlovPathsTest, ReadsOutsideTheStoredSizesFail) {
  create();
  two_steps();
  std::vector<double> v(18, 0.0);
  const int bad_path[1] = {7};
  const int zero_path[1] = {0};
  // With 2 times and 6 paths stored, these calls ask in turn for time 3, paths 5 to 7, time 0,
  // times 2 to 3, path 7 and path 0. A range is refused as a whole even when its first part
  // exists.
  EXPECT_EQ(pvReadGeometricPathsAtTime(g_, 3, 1, 1, v.data()), PV_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(pvReadGeometricPathsAtTime(g_, 1, 5, 3, v.data()), PV_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(pvReadGeometricPathsAtTime(g_, 0, 1, 1, v.data()), PV_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(pvReadGeometricPathAtTimes(g_, 1, 2, 2, v.data()), PV_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(pvReadGeometricPathsSubset(g_, 1, bad_path, 1, 1, v.data()), PV_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(pvReadGeometricPathsSubset(g_, 1, zero_path, 1, 1, v.data()), PV_ERROR_OUT_OF_RANGE);
}

// A refused step returns -1 with its message and leaves Times and Locations as they were.
TEST_F(PlovPathsTest, RefusedStepsLeaveTheFileUnchanged) {
  struct Case {
    const char* what;
    int dimension, n;
    const char* message;
  };
  const Case cases[] = {
      {"no paths", 3, 0, "Error-Trying to save a timestep with 0 Geometric Paths"},
      {"fewer paths", 3, 3, "Error-Can't reduce the number of Geometric Paths"},
      {"two coordinates", 2, 4, "Error-Geometric Paths have 3 coordinates per location, not 2"},
  };
  create();
  // Stores four paths, which is what makes the case with three paths a reduction.
  ASSERT_GE(pvWriteGeometricPathTimestep(g_, 3, 1.0, 4, kStep1.data()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the stack so that a message left by the previous case cannot satisfy this one.
    pvpClearErrorMessages();
    EXPECT_EQ(pvWriteGeometricPathTimestep(g_, c.dimension, 2.0, c.n, kStep2.data()), -1);
    EXPECT_TRUE(has_message(c.message));
    EXPECT_EQ(num_times(), 1);
    EXPECT_EQ(num_paths(), 4);
  }
  // The extremes must still be those of step 1. The refused three paths of kStep2 reach y 26 and z
  // 0.5, so an update made before the refusal would show here.
  std::string maxs = dump({"-a", "/Particles/Run 1/GeompathMaxs"});
  EXPECT_TRUE(contains(maxs, "(0): 12, 25, 0")) << maxs;
}

TEST_F(PlovPathsTest, NoPathsOnANewGroupCreatesNothing) {
  create();
  EXPECT_EQ(pvWriteGeometricPathTimestep(g_, 3, 1.0, 0, kStep1.data()), -1);
  // The marker 77 shows that a failed query leaves the caller's variable untouched.
  int n = 77;
  EXPECT_LT(pvGetGeometricPathNumTimes(g_, &n), 0) << "no Times: the open's status";
  EXPECT_EQ(n, 77);
  EXPECT_LT(pvGetGeometricPathNumPaths(g_, &n), 0);
}

TEST_F(PlovPathsTest, OneExtremeWithoutTheOtherIsRefused) {
  create();
  const double mins[3] = {0.0, 0.0, 0.0};
  // Writes the minimums by hand without any maximums, a state that the step must detect before it
  // creates Times.
  ASSERT_GE(pvpWriteAttributeDouble(g_, "GeompathMins", 3, mins), 0);
  EXPECT_EQ(pvWriteGeometricPathTimestep(g_, 3, 1.0, 4, kStep1.data()), -1);
  EXPECT_TRUE(has_message("Error-Inconsistend mins and maxes of Geometric Paths"));
  int n = 0;
  EXPECT_LT(pvGetGeometricPathNumTimes(g_, &n), 0) << "nothing written";
}

TEST_F(PlovPathsTest, TimesWithoutLocationsAreRefused) {
  create();
  const double t = 0.5;
  // Makes a Times dataset with one value while Locations does not exist, so the lengths compared
  // are 1 and 0.
  ASSERT_GE(pvWritePropertyDouble(g_, "Times", 1, &t, -1), 0);
  EXPECT_EQ(pvWriteGeometricPathTimestep(g_, 3, 1.0, 4, kStep1.data()), -1);
  EXPECT_TRUE(has_message("Error-Geometric Path times (1) and locations (0) differ in length"));
  // Still 1: the refused step did not append its own time.
  EXPECT_EQ(num_times(), 1);
}

TEST_F(PlovPathsTest, AGroupNamedLikeTheLocationsIsLeftAlone) {
  create();
  hid_t sub = -1;
  // Occupies the name with a group, so opening or creating a dataset there cannot work. The step
  // has to notice this before it writes Times, which the listing below confirms.
  ASSERT_GT(pvCreateGenericGroup(g_, "Locations", &sub), 0);
  pvCloseGroup(sub);
  EXPECT_EQ(pvWriteGeometricPathTimestep(g_, 3, 1.0, 4, kStep1.data()), -1);
  EXPECT_TRUE(has_message("Error-\"Locations\" of the Geometric Paths is no dataset"));
  std::string tree = dump({"-n"});
  // The line break at the end of the expected text pins the match to this exact path, still listed
  // as a group.
  EXPECT_TRUE(contains(tree, "group      /Particles/Run 1/Locations\n")) << tree;
  EXPECT_FALSE(contains(tree, "/Particles/Run 1/Times")) << tree;
}

TEST_F(PlovPathsTest, SecondCreationAtThePathFailsAtTheGuid) {
  create();
  hid_t again = -5;
  // Nothing is closed after this call, so an identifier left open by the failed creation would be
  // caught by the count in TearDown.
  hid_t st = pvCreateGeometricPathGroup(f_, "Particles/Run 1", "other", -1, &again, 0.0);
  EXPECT_LT(st, 0);
  EXPECT_TRUE(has_message("Failure writing GUID for Geometric Path Group"));
  // The first creation's Guid must survive the attempt to write "other" over it.
  std::string guid = dump({"-d", "/Particles/Run 1/Guid"});
  EXPECT_TRUE(contains(guid, "(0): \"{7c1e-guid}\"")) << guid;
}

TEST_F(PlovPathsTest, CreationRefusals) {
  hid_t g = -5;
  // Deflate levels run from 0 to 9, so 12 is refused. The out value changes from -5 to -1, which
  // shows that it is reset on failure too.
  EXPECT_EQ(pvCreateGeometricPathGroup(f_, "P", "guid", 12, &g, kNull), PV_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(g, -1);
  hid_t other = -1;
  ASSERT_GT(pvCreateGenericGroup(f_, "Generic here", &other), 0);
  pvCloseGroup(other);
  // A group of another kind already has this name, and it is not taken over as a path group.
  EXPECT_LT(pvCreateGeometricPathGroup(f_, "Generic here", "guid", -1, &g, kNull), 0);
  EXPECT_LT(g, 0);
  EXPECT_TRUE(has_message("Failure creating Geometric Path Group"));
  int count = -1, length = -1;
  EXPECT_EQ(pvCountGeometricPathGroups(f_, &count, &length), 1);
  // Neither refusal left a geometric path group behind, and the generic group is not counted as
  // one.
  EXPECT_EQ(count, 0);
}

}  // namespace
