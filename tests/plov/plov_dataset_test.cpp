// PLOV scalar and vector datasets: layout of a dataset group on disk, time steps with their
// extremes, NumTimes, failed steps that leave the file unchanged, sparse datasets and the
// value readers. Layouts are checked with h5dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plov/plov_test_util.h"

using namespace plov;
using zor::test::contains;
using zor::test::dump_dataset;
using zor::test::plov_messages;
using zor::test::PlovFileGroupTest;
using zor::test::run_tool;

namespace {

// Runs the dataset calls against a newly created data.h5 in each test and checks the result twice:
// through the library's own readers on the open group, then through h5dump or h5ls on the closed
// file. The helpers scalar() and vector() create a dataset, store its handle in g_ and return the
// same handle, so a test that needs two datasets keeps its own copy of the first. Steps are then
// appended through that handle. close_all() has to come before a dump, because the tools open the
// file by name and see what has reached the disk. Indices passed to the library count from 1,
// while rows in a dump count from 0.
class PlovDatasetTest : public PlovFileGroupTest {
 protected:
  void SetUp() override {
    PlovFileGroupTest::SetUp();
    // A fatal failure inside create_file would only return from that helper; the wrapper makes it
    // end SetUp too, and gtest then skips the test body instead of running it on a bad file
    // handle.
    ASSERT_NO_FATAL_FAILURE(create_file("data.h5"));
  }
  void TearDown() override {
    close_all();
    // The sparse tests shrink the buffer to as little as 1. The setting takes no handle, so it is
    // not tied to the file being closed; putting it back keeps one test from changing how the next
    // one reads.
    pvpSetMaxBufferSize(2000000);
    PlovFileGroupTest::TearDown();
  }
  // Uses EXPECT because the ASSERT macros need a function that returns void. The null value goes
  // in before the first step, since the extremes are stored with each step and must already know
  // which value to leave out.
  hid_t scalar(const char* path, bool with_null) {
    EXPECT_GT(pvCreateScalarDataset(f_, path, "m", "Hours", 1, &g_), 0);
    if (with_null) add_null(g_);
    return g_;
  }
  hid_t vector(const char* path, bool with_null) {
    EXPECT_GT(pvCreateVectorDataset(f_, path, "m/s", "Hours", 1, &g_), 0);
    if (with_null) add_null(g_);
    return g_;
  }
  // Returns void so that ASSERT can be used. A failure here leaves only this helper, and the
  // calling test goes on.
  static void add_null(hid_t g) {
    hid_t p = -1;
    ASSERT_GT(pvCreatePropertyGroup(g, &p), 0);
    float nv = -999.0f;
    ASSERT_GE(pvWritePropertyFloat(p, "nullvalue", 1, &nv, -1), 0);
    pvCloseGroup(p);
  }
  std::string dump(const std::string& path) { return dump_dataset(name_, path); }
};

TEST_F(PlovDatasetTest, TwoScalarStepsLayoutAndReadBack) {
  hid_t g = scalar("Datasets/Depth", true);
  const float s1[3] = {1.5f, -999.0f, 3.25f};
  const float s2[3] = {-2.0f, 4.0f, -999.0f};
  EXPECT_GE(pvWriteScalarTimestep(g, 0.5, 3, s1), 0);
  EXPECT_GE(pvWriteScalarTimestep(g, 1.0, 3, s2), 0);
  // Without NumTimes the appends leave no message behind.
  EXPECT_TRUE(plov_messages().empty());

  int nt = 0, nv = 0;
  // NumTimes was never set, so the count comes from the two stored rows.
  EXPECT_EQ(pvGetDatasetNumTimes(g, &nt), 1);
  EXPECT_EQ(nt, 2);
  EXPECT_EQ(pvGetDatasetNumValues(g, &nv), 1);
  EXPECT_EQ(nv, 3);
  double times[2] = {};
  EXPECT_GE(pvReadDatasetTimes(g, 2, times), 0);
  EXPECT_EQ(times[0], 0.5);
  EXPECT_EQ(times[1], 1.0);
  float row[3] = {};
  // Step 2 is the second row written, s2; an index that counted from 0 would be out of range here.
  EXPECT_GE(pvReadScalarValuesAtIndex(g, 2, 3, row), 0);
  EXPECT_EQ(std::vector<float>(row, row + 3), std::vector<float>(s2, s2 + 3));
  float mins[2], maxs[2];
  EXPECT_GE(pvReadDatasetMins(g, 2, mins), 0);
  EXPECT_GE(pvReadDatasetMaxs(g, 2, maxs), 0);
  EXPECT_EQ(mins[0], 1.5f);  // the null value takes no part
  EXPECT_EQ(maxs[0], 3.25f);
  EXPECT_EQ(mins[1], -2.0f);
  EXPECT_EQ(maxs[1], 4.0f);
  char units[26];
  EXPECT_GE(pvReadDatasetTimeUnits(g, units, sizeof units), 0);
  EXPECT_STREQ(units, "Hours");
  // "Hours" needs six bytes with its terminator. A buffer that is too small gives an error, not a
  // shortened text.
  char small[3];
  EXPECT_EQ(pvReadDatasetTimeUnits(g, small, sizeof small), PV_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(pvReadScalarValuesAtIndex(g, 3, 3, row), PV_ERROR_OUT_OF_RANGE);
  close_all();

  std::string values = dump("/Datasets/Depth/Values");
  EXPECT_TRUE(contains(values, "H5T_IEEE_F32LE")) << values;
  // Rows can grow without limit while the column count is fixed by the first step. A chunk holds
  // exactly one row, so each appended step gets a chunk of its own.
  EXPECT_TRUE(contains(values, "( 2, 3 ) / ( H5S_UNLIMITED, 3 )")) << values;
  EXPECT_TRUE(contains(values, "CHUNKED ( 1, 3 )")) << values;
  EXPECT_TRUE(contains(values, "DEFLATE { LEVEL 1 }")) << values;
  EXPECT_TRUE(contains(values, "(0,0): 1.5, -999, 3.25,")) << values;
  EXPECT_TRUE(contains(values, "(1,0): -2, 4, -999")) << values;
  std::string t = dump("/Datasets/Depth/Times");
  EXPECT_TRUE(contains(t, "H5T_IEEE_F64LE")) << t;
  EXPECT_TRUE(contains(t, "( 2 ) / ( H5S_UNLIMITED )")) << t;
  EXPECT_TRUE(contains(t, "CHUNKED ( 10 )")) << t;
  EXPECT_TRUE(contains(t, "(0): 0.5, 1")) << t;
  EXPECT_TRUE(contains(dump("/Datasets/Depth/Mins"), "(0): 1.5, -2"));
  EXPECT_TRUE(contains(dump("/Datasets/Depth/Maxs"), "(0): 3.25, 4"));
  // 0 marks float values; the double dataset further down carries 1.
  EXPECT_TRUE(contains(dump_attr("/Datasets/Depth/Data Type"), "(0): 0"));
  EXPECT_TRUE(contains(dump_attr("/Datasets/Depth/Grouptype"), "\"DATASET SCALAR\""));
  EXPECT_TRUE(contains(dump_attr("/Datasets/Depth/DatasetUnits"), "\"m\""));
  EXPECT_TRUE(contains(dump_attr("/Datasets/Depth/DatasetCompression"), "(0): 1"));
}

TEST_F(PlovDatasetTest, VectorExtremesAreMagnitudes) {
  struct Case {
    const char* name;
    // Values are interleaved by location, so n times ncomp must equal the length of values.
    int n, ncomp;
    std::vector<float> values;
    bool with_null;
    float min, max;
  };
  // A magnitude is the root of the summed squares: (3,4) gives 5 and (1,2,2) gives 3. A null
  // component is left out of the sum but does not discard its location: (6,-999) gives 6, which is
  // the maximum of "nulls", while (-999,-999) has nothing to sum and is skipped. With no valid
  // location at all, both extremes are the null value itself.
  const std::vector<Case> cases = {
      {"two", 2, 2, {3, 4, 0, 0}, false, 0.0f, 5.0f},
      {"three", 1, 3, {1, 2, 2}, false, 3.0f, 3.0f},
      {"nulls", 3, 2, {-999, -999, 3, 4, 6, -999}, true, 5.0f, 6.0f},
      {"allnull", 2, 2, {-999, -999, -999, -999}, true, -999.0f, -999.0f},
  };
  for (const auto& c : cases) {
    hid_t g = vector(c.name, c.with_null);
    EXPECT_GE(pvWriteVectorTimestep(g, 1.0, c.n, c.ncomp, c.values.data()), 0) << c.name;
    float mn = 0, mx = 0;
    EXPECT_GE(pvReadDatasetMins(g, 1, &mn), 0);
    EXPECT_GE(pvReadDatasetMaxs(g, 1, &mx), 0);
    EXPECT_EQ(mn, c.min) << c.name;
    EXPECT_EQ(mx, c.max) << c.name;
    int comps = 0;
    EXPECT_EQ(pvGetDatasetNumComponents(g, &comps), 1);
    EXPECT_EQ(comps, c.ncomp);
    std::vector<float> back(c.values.size());
    EXPECT_GE(pvReadVectorValuesAtIndex(g, 1, c.n, c.ncomp, back.data()), 0);
    EXPECT_EQ(back, c.values);
    // back has room for the true component count only, so the refusal must come before anything is
    // copied into it.
    EXPECT_EQ(pvReadVectorValuesAtIndex(g, 1, c.n, c.ncomp + 1, back.data()), PV_ERROR_DATASET);
    pvCloseGroup(g);
    // The group is closed already; clearing g_ keeps a stale handle from reaching close_all().
    g_ = -1;
  }
  close_all();
  std::string d = dump("/two/Values");
  // The dimensions are step, location and component, and only the first can grow.
  EXPECT_TRUE(contains(d, "( 1, 2, 2 ) / ( H5S_UNLIMITED, 2, 2 )")) << d;
  EXPECT_TRUE(contains(d, "CHUNKED ( 1, 2, 2 )")) << d;
  EXPECT_TRUE(contains(dump_attr("/two/Grouptype"), "\"DATASET VECTOR\""));
}

TEST_F(PlovDatasetTest, NumTimesSmallerThanTheStoredRows) {
  hid_t g = scalar("S", false);
  for (int t = 1; t <= 5; ++t) {
    float v[2] = {float(t), float(10 * t)};
    ASSERT_GE(pvWriteScalarTimestep(g, t, 2, v), 0);
  }
  // Five rows are stored, so a count of six would promise a step that does not exist.
  EXPECT_EQ(pvSetDatasetNumTimes(g, 6), -1);
  EXPECT_GE(pvSetDatasetNumTimes(g, 3), 0);
  int nt = 0;
  pvGetDatasetNumTimes(g, &nt);
  EXPECT_EQ(nt, 3);
  double times[5];
  EXPECT_GE(pvReadDatasetTimes(g, 3, times), 0);
  EXPECT_EQ(times[2], 3.0);
  // Times are read against NumTimes, not against the extent: the array still has five rows, but a
  // request for five is refused because the count is three.
  EXPECT_EQ(pvReadDatasetTimes(g, 5, times), PV_ERROR_DATASET);
  float row[2];
  EXPECT_GE(pvReadScalarValuesAtIndex(g, 4, 2, row), 0);  // stored rows stay readable
  EXPECT_EQ(row[0], 4.0f);

  // The next step becomes step 4 and is written over the stored row 4.
  float v[2] = {-1.0f, -2.0f};
  int64_t index = 0;
  // The values arrive in a separate call, so the caller supplies the extremes here, minimum first.
  // The index handed back is NumTimes plus one, 3 + 1 = 4, not the stored extent plus one, which
  // would be 6.
  ASSERT_GE(pvInitializeScalarTimestep(g, 40.0, 2, -2.0f, -1.0f, &index), 0);
  EXPECT_EQ(index, 4);
  // Two values starting at location 1, which fills the whole row.
  ASSERT_GE(pvWriteScalarTimestepPortion(g, index, 2, 1, v), 0);
  pvGetDatasetNumTimes(g, &nt);
  EXPECT_EQ(nt, 4);
  EXPECT_TRUE(plov_messages().empty());
  close_all();
  EXPECT_TRUE(contains(dump_attr("/S/NumTimes"), "(0): 4"));
  std::string t = dump("/S/Times");
  // Overwriting row 4 does not shorten the arrays: the extent stays at five and the old fifth row,
  // time 5, is still in the file although NumTimes says four.
  EXPECT_TRUE(contains(t, "( 5 ) / ( H5S_UNLIMITED )")) << t;
  EXPECT_TRUE(contains(t, "(0): 1, 2, 3, 40, 5")) << t;
  std::string values = dump("/S/Values");
  EXPECT_TRUE(contains(values, "( 5, 2 )")) << values;
  EXPECT_TRUE(contains(values, "(3,0): -1, -2,")) << values;
  EXPECT_TRUE(contains(dump("/S/Mins"), "(0): 1, 2, 3, -2, 5"));
}

// A cut leaves every array that grows per step with the kept rows alone, as h5dump (an HDF5
// reader that knows nothing of NumTimes) shows; the next step follows the kept ones.
TEST_F(PlovDatasetTest, CutTakesTheLaterStepsOutOfEveryArray) {
  hid_t g = scalar("S", false);
  const unsigned char flags[2] = {1, 0};
  for (int t = 1; t <= 5; ++t) {
    float v[2] = {float(t), float(10 * t)};
    ASSERT_GE(pvWriteScalarTimestep(g, t, 2, v), 0);
    // Flags are written for each step so that Active has five rows as well and the cut has
    // something to remove there.
    ASSERT_GE(pvWriteActivityTimestep(g, 2, flags), 0);
  }
  ASSERT_GE(pvSetDatasetNumTimes(g, 5), 0);
  EXPECT_LT(pvCutDatasetTimes(g, 6), 0);  // no more steps than it holds
  EXPECT_LT(pvCutDatasetTimes(g, -1), 0);
  ASSERT_GE(pvCutDatasetTimes(g, 2), 0);
  int nt = 0;
  pvGetDatasetNumTimes(g, &nt);
  EXPECT_EQ(nt, 2);
  float v[2] = {-1.0f, -2.0f};
  // Only steps 1 and 2 remain, so this becomes row 3 and the times end as 1, 2, 40. Rows 4 and 5
  // must not come back, unlike when only NumTimes is lowered.
  ASSERT_GE(pvWriteScalarTimestep(g, 40.0, 2, v), 0);
  pvGetDatasetNumTimes(g, &nt);
  EXPECT_EQ(nt, 3);
  hid_t w = vector("V", false);
  for (int t = 1; t <= 4; ++t) {
    const float uv[4] = {float(t), 0.0f, 0.0f, float(t)};
    ASSERT_GE(pvWriteVectorTimestep(w, t, 2, 2, uv), 0);
  }
  ASSERT_GE(pvSetDatasetNumTimes(w, 4), 0);
  ASSERT_GE(pvCutDatasetTimes(w, 1), 0);
  pvCloseGroup(w);
  // A dataset counted by its extent alone (no NumTimes) is cut without gaining a count.
  hid_t u = scalar("U", false);
  for (int t = 1; t <= 3; ++t) {
    float one[1] = {float(t)};
    ASSERT_GE(pvWriteScalarTimestep(u, t, 1, one), 0);
  }
  ASSERT_GE(pvCutDatasetTimes(u, 2), 0);
  close_all();
  // h5dump prints a DATA block for an attribute it finds, so its absence shows that the cut
  // created no NumTimes.
  EXPECT_FALSE(contains(dump_attr("/U/NumTimes"), "DATA {"));
  EXPECT_TRUE(contains(dump("/U/Times"), "( 2 ) / ( H5S_UNLIMITED )"));

  EXPECT_TRUE(contains(dump_attr("/S/NumTimes"), "(0): 3"));
  const std::string t = dump("/S/Times");
  EXPECT_TRUE(contains(t, "( 3 ) / ( H5S_UNLIMITED )")) << t;
  EXPECT_TRUE(contains(t, "(0): 1, 2, 40")) << t;
  const std::string values = dump("/S/Values");
  EXPECT_TRUE(contains(values, "( 3, 2 ) / ( H5S_UNLIMITED, 2 )")) << values;
  EXPECT_TRUE(contains(values, "(0,0): 1, 10,")) << values;
  EXPECT_TRUE(contains(values, "(2,0): -1, -2")) << values;
  const std::string mins = dump("/S/Mins"), maxs = dump("/S/Maxs");
  EXPECT_TRUE(contains(mins, "( 3 ) / ( H5S_UNLIMITED )")) << mins;
  EXPECT_TRUE(contains(mins, "(0): 1, 2, -2")) << mins;
  // Each row is {t, 10t}, so the kept maxima are 10 and 20; -1 is the larger value of the step
  // added after the cut.
  EXPECT_TRUE(contains(maxs, "(0): 10, 20, -1")) << maxs;
  // The activity flags were written for five steps and are cut to the two kept.
  const std::string active = dump("/S/Active");
  // Two rows, not three: the step added after the cut was given no flags.
  EXPECT_TRUE(contains(active, "( 2, 2 ) / ( H5S_UNLIMITED, 2 )")) << active;
  EXPECT_TRUE(contains(dump("/V/Values"), "( 1, 2, 2 ) / ( H5S_UNLIMITED, 2, 2 )"));
  EXPECT_TRUE(contains(dump("/V/Times"), "( 1 ) / ( H5S_UNLIMITED )"));
  EXPECT_TRUE(contains(dump_attr("/V/NumTimes"), "(0): 1"));
}

// Zero is a valid count even though three rows are stored. The next step then takes the place of
// row 1, so reading step 1 must return 7.0 and 9.0 rather than the earlier values.
TEST_F(PlovDatasetTest, NumTimesOfZeroStartsTheDatasetAgain) {
  hid_t g = scalar("Z", false);
  float v[1] = {1.0f};
  for (int t = 1; t <= 3; ++t) ASSERT_GE(pvWriteScalarTimestep(g, t, 1, v), 0);
  EXPECT_GE(pvSetDatasetNumTimes(g, 0), 0);
  int nt = -1;
  pvGetDatasetNumTimes(g, &nt);
  EXPECT_EQ(nt, 0);
  float w[1] = {9.0f};
  ASSERT_GE(pvWriteScalarTimestep(g, 7.0, 1, w), 0);
  pvGetDatasetNumTimes(g, &nt);
  EXPECT_EQ(nt, 1);
  double time = 0;
  EXPECT_GE(pvReadDatasetTimes(g, 1, &time), 0);
  EXPECT_EQ(time, 7.0);
  float back = 0;
  EXPECT_GE(pvReadScalarValuesAtIndex(g, 1, 1, &back), 0);
  EXPECT_EQ(back, 9.0f);
}

TEST_F(PlovDatasetTest, FailedStepsLeaveTheFileUnchanged) {
  hid_t g = scalar("S", false);
  float three[3] = {1, 2, 3};
  float four[4] = {1, 2, 3, 4};
  ASSERT_GE(pvWriteScalarTimestep(g, 1.0, 3, three), 0);
  // With the count stored as an attribute, a refused step that still raised it would show in the
  // dump below.
  ASSERT_GE(pvSetDatasetNumTimes(g, 1), 0);
  // The first step fixed the row at three columns. The next two calls fail for other reasons: no
  // values at all, and a vector step on a scalar dataset, although one location of three
  // components is also three floats.
  EXPECT_EQ(pvWriteScalarTimestep(g, 2.0, 4, four), PV_ERROR_DATASET);
  EXPECT_EQ(pvWriteScalarTimestep(g, 2.0, 0, four), PV_ERROR_NO_VALUES);
  EXPECT_EQ(pvWriteVectorTimestep(g, 2.0, 1, 3, three), PV_ERROR_DATASET);
  pvCloseGroup(g);

  // A group with Mins but no Maxs is inconsistent: the step is refused before Times grows.
  g_ = scalar("Half", false);
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 1, true, -1);
  // One row now, no upper limit and chunks of 10, the layout Times has, so the missing Maxs is
  // what makes the group inconsistent.
  pvpSetDatasetParamsDim(&p, 0, 1, PV_UNLIMITED, 10);
  float m = 0;
  ASSERT_GE(pvpWriteDsetFloat(g_, "Mins", &p, &m), 0);
  EXPECT_EQ(pvWriteScalarTimestep(g_, 1.0, 3, three), PV_ERROR_INTERNAL);
  close_all();

  EXPECT_TRUE(contains(dump_attr("/S/NumTimes"), "(0): 1"));
  EXPECT_TRUE(contains(dump("/S/Times"), "( 1 ) / ( H5S_UNLIMITED )"));
  EXPECT_TRUE(contains(dump("/S/Values"), "( 1, 3 ) / ( H5S_UNLIMITED, 3 )"));
  EXPECT_TRUE(contains(dump("/S/Mins"), "( 1 ) / ( H5S_UNLIMITED )"));
  // The step would have had to create both arrays. That neither is listed shows that the group is
  // checked before the first write.
  std::string half = run_tool({"h5ls", name_ + "/Half"});
  EXPECT_FALSE(contains(half, "Times")) << half;
  EXPECT_FALSE(contains(half, "Values")) << half;
}

TEST_F(PlovDatasetTest, CreatingReplacesOnlyADatasetGroup) {
  hid_t g = scalar("Out/Depth", false);
  float v[2] = {1, 2};
  ASSERT_GE(pvWriteScalarTimestep(g, 1.0, 2, v), 0);
  pvCloseGroup(g);
  g_ = -1;
  // Again at the same path, as a vector: the old dataset and its time steps are gone.
  ASSERT_GT(pvCreateVectorDataset(f_, "Out/Depth", "m", "Hours", -1, &g_), 0);
  pvCloseGroup(g_);
  g_ = -1;
  hid_t mesh = -1;
  ASSERT_GT(pvCreateMeshGroup(f_, "Mesh", &mesh), 0);
  pvCloseGroup(mesh);
  // Starts at 0 so that the negative value checked below can only have been set by the failing
  // call.
  hid_t other = 0;
  EXPECT_EQ(pvCreateScalarDataset(f_, "Mesh", "m", "Hours", -1, &other), PV_ERROR_DATASET);
  EXPECT_LT(other, 0);
  EXPECT_FALSE(plov_messages().empty());
  close_all();
  std::string out = run_tool({"h5ls", name_ + "/Out/Depth"});
  // h5ls prints nothing for a group without members, so neither Values nor Times survived the
  // replacement.
  EXPECT_EQ(out, "") << out;
  EXPECT_TRUE(contains(dump_attr("/Out/Depth/Grouptype"), "\"DATASET VECTOR\""));
  EXPECT_TRUE(contains(dump_attr("/Mesh/Grouptype"), "\"MESH\""));
  // The attribute alone could survive a wipe of the group; Nodes shows that the contents were left
  // in place too.
  EXPECT_TRUE(contains(run_tool({"h5ls", name_ + "/Mesh"}), "Nodes"));
}

TEST_F(PlovDatasetTest, SparseIndicesPutValuesOnTheirLocations) {
  hid_t g = scalar("Sparse", false);
  const float stored[3] = {7.5f, 0.0f, 2.5f};
  ASSERT_GE(pvWriteScalarTimestep(g, 1.0, 3, stored), 0);
  // Indices made by hand: 1-based locations of the stored columns, -1 for none.
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 2, false, -1);
  pvpSetDatasetParamsDim(&p, 0, 1, 1, 0);
  pvpSetDatasetParamsDim(&p, 1, 3, 3, 0);
  // Stored column 1 (7.5) belongs to location 3, column 2 to no location and column 3 (2.5) to
  // location 1.
  const int idx[3] = {3, -1, 1};
  ASSERT_GE(pvpWriteDsetInt(g, "Indices", pvpNativeInt(), &p, idx), 0);

  // The same row is read with a buffer far larger than its three columns and then with sizes 2 and
  // 1; how the read is split must not show in the result.
  for (long long block : {2000000LL, 2LL, 1LL}) {
    pvSetMaxBufferSize(block);
    // The -5 is a marker: no column maps to location 2, so out[1] must keep what the caller put
    // there.
    float out[3] = {-5, -5, -5};
    EXPECT_GE(pvReadScalarValuesAtIndex(g, 1, 3, out), 0) << block;
    EXPECT_EQ(out[0], 2.5f) << block;
    EXPECT_EQ(out[1], -5.0f) << block;
    EXPECT_EQ(out[2], 7.5f) << block;
    int used = 0;
    // Counts the columns that have a location, so the -1 entry is left out: 2 of 3.
    EXPECT_EQ(pvGetDatasetNumValues(g, &used), 1);
    EXPECT_EQ(used, 2) << block;
    float at = 0;
    // Takes a location, not a stored column: location 3 leads to column 1, hence 7.5. Location 2
    // has no column, so the read below is out of range.
    EXPECT_GE(pvReadScalarValueAcrossTimes(g, 3, 1, 1, &at), 0);
    EXPECT_EQ(at, 7.5f);
    EXPECT_EQ(pvReadScalarValueAcrossTimes(g, 2, 1, 1, &at), PV_ERROR_OUT_OF_RANGE);
  }
  // A location beyond the output is refused and nothing is written.
  float two[2] = {-5, -5};
  // Column 1 points at location 3, past the two slots given. Location 1 would fit, yet its slot
  // must stay untouched too.
  EXPECT_EQ(pvReadScalarValuesAtIndex(g, 1, 2, two), PV_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(two[0], -5.0f);
  EXPECT_EQ(two[1], -5.0f);
}

TEST_F(PlovDatasetTest, SparseRowOfAnExactMultipleOfTheBlockSize) {
  hid_t g = scalar("Sparse4", false);
  const float stored[4] = {10, 20, 30, 40};
  ASSERT_GE(pvWriteScalarTimestep(g, 1.0, 4, stored), 0);
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 2, false, -1);
  pvpSetDatasetParamsDim(&p, 0, 1, 1, 0);
  pvpSetDatasetParamsDim(&p, 1, 4, 4, 0);
  const int idx[4] = {4, 3, 2, 1};
  ASSERT_GE(pvpWriteDsetInt(g, "Indices", pvpNativeInt(), &p, idx), 0);
  // Four columns with a size of 2 split into two full blocks with no shorter one at the end, the
  // case where a loop that relies on a short last block would go wrong. The reversed indices also
  // show that the second block lands in the right places.
  pvSetMaxBufferSize(2);
  float out[4] = {};
  EXPECT_GE(pvReadScalarValuesAtIndex(g, 1, 4, out), 0);
  EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>({40, 30, 20, 10}));
}

TEST_F(PlovDatasetTest, WholeRecordReadersCheckTheStoredLength) {
  hid_t g = scalar("S", false);
  float v[4] = {1, 2, 3, 4};
  ASSERT_GE(pvWriteScalarTimestep(g, 1.0, 4, v), 0);
  float out[6] = {};
  // The length must match exactly in both directions: a shorter request would drop values, and a
  // longer one would leave part of out unfilled.
  EXPECT_EQ(pvReadScalarValuesAtIndex(g, 1, 3, out), PV_ERROR_DATASET);
  EXPECT_EQ(pvReadScalarValuesAtIndex(g, 1, 6, out), PV_ERROR_DATASET);
  EXPECT_EQ(pvReadVectorValuesAtIndex(g, 1, 4, 1, out), PV_ERROR_DATASET);  // not a vector
  double d[4];
  // Float values are widened on reading; 4 is exact in both types, so the comparison can be exact.
  EXPECT_GE(pvReadScalarValuesAtIndexDouble(g, 1, 4, d), 0);
  EXPECT_EQ(d[3], 4.0);
}

TEST_F(PlovDatasetTest, ValuesAcrossTimesAndAtListedLocations) {
  hid_t g = scalar("S", false);
  for (int t = 1; t <= 3; ++t) {
    float v[3] = {float(t), float(10 * t), float(100 * t)};
    ASSERT_GE(pvWriteScalarTimestep(g, t, 3, v), 0);
  }
  float across[2];
  // The arguments are location, first step and number of steps: location 2 over steps 2 and 3
  // gives 20 and 30. Starting at step 3 with the same number would need a step 4, so the later
  // call is refused.
  EXPECT_GE(pvReadScalarValueAcrossTimes(g, 2, 2, 2, across), 0);
  EXPECT_EQ(across[0], 20.0f);
  EXPECT_EQ(across[1], 30.0f);
  EXPECT_EQ(pvReadScalarValueAcrossTimes(g, 2, 3, 2, across), PV_ERROR_OUT_OF_RANGE);
  const int locs[2] = {3, 1};
  float at[4];
  // The output is grouped by step, and within a step it follows the order of the list, not the
  // order of the locations: 100 before 1, then 200 before 2.
  EXPECT_GE(pvReadScalarValuesAtIndices(g, 2, locs, 1, 2, at), 0);
  EXPECT_EQ(std::vector<float>(at, at + 4), std::vector<float>({100, 1, 200, 2}));
  const int bad[1] = {4};
  EXPECT_EQ(pvReadScalarValuesAtIndices(g, 1, bad, 1, 1, at), PV_ERROR_OUT_OF_RANGE);
  pvCloseGroup(g);

  g_ = vector("V", false);
  for (int t = 1; t <= 2; ++t) {
    float v[4] = {float(t), float(-t), float(2 * t), float(-2 * t)};
    ASSERT_GE(pvWriteVectorTimestep(g_, t, 2, 2, v), 0);
  }
  float vacross[4];
  // Location 2 holds (2t, -2t), so the components stay together for each step: (2,-2), then
  // (4,-4).
  EXPECT_GE(pvReadVectorValueAcrossTimes(g_, 2, 1, 2, 2, vacross), 0);
  EXPECT_EQ(std::vector<float>(vacross, vacross + 4), std::vector<float>({2, -2, 4, -4}));
  const int one[1] = {1};
  float vat[2];
  // One location for one step, starting at step 2; the result (2,-2) is location 1 of that step.
  EXPECT_GE(pvReadVectorValuesAtIndices(g_, 1, one, 2, 1, 2, vat), 0);
  EXPECT_EQ(vat[0], 2.0f);
  EXPECT_EQ(vat[1], -2.0f);
}

TEST_F(PlovDatasetTest, WritingValuesAtIndicesUpdatesTheExtremes) {
  hid_t g = scalar("S", true);
  float v[3] = {1, 2, 3};
  ASSERT_GE(pvWriteScalarTimestep(g, 1.0, 3, v), 0);
  const int where[2] = {1, 3};
  const float now[2] = {-7, -999};
  // The old maximum, 3, is overwritten by the null value, so the new one cannot be found by
  // comparing the old extremes with the values just written. It has to come from the whole row
  // {-7, 2, -999}, whose untouched 2 is now the largest.
  EXPECT_GE(pvWriteScalarValuesAtIndices(g, 1, 2, where, now), 0);
  float row[3], mn, mx;
  pvReadScalarValuesAtIndex(g, 1, 3, row);
  EXPECT_EQ(std::vector<float>(row, row + 3), std::vector<float>({-7, 2, -999}));
  pvReadDatasetMins(g, 1, &mn);
  pvReadDatasetMaxs(g, 1, &mx);
  EXPECT_EQ(mn, -7.0f);
  EXPECT_EQ(mx, 2.0f);
}

TEST_F(PlovDatasetTest, DoubleValuesAndGivenExtremes) {
  hid_t g = scalar("D", false);
  const double v[2] = {0.1, 0.2};
  ASSERT_GE(pvWriteScalarTimestepDouble(g, 1.0, 2, v), 0);
  // Given extremes are stored as they are: the values lie between 0.1 and 0.2, yet the minimum
  // read back is -1.
  ASSERT_GE(pvWriteScalarTimestepDoubleMinMax(g, 2.0, 2, v, -1.0, 1.0), 0);
  double mins[2];
  EXPECT_GE(pvReadDatasetMinsDouble(g, 2, mins), 0);
  // 0.1 has no exact binary form, so equality holds only if the minimum was kept in double
  // precision all the way.
  EXPECT_EQ(mins[0], 0.1);
  EXPECT_EQ(mins[1], -1.0);
  close_all();
  EXPECT_TRUE(contains(dump("/D/Values"), "H5T_IEEE_F64LE"));
  EXPECT_TRUE(contains(dump("/D/Mins"), "H5T_IEEE_F64LE"));
  EXPECT_TRUE(contains(dump_attr("/D/Data Type"), "(0): 1"));
}

TEST_F(PlovDatasetTest, ExtendableScalarDatasetGrowsItsColumns) {
  ASSERT_GT(pvCreateExtendableScalarDataset(f_, "E", "m", "Hours", -1.0f, -1, &g_), 0);
  float two[2] = {1, 2};
  ASSERT_GE(pvWriteScalarTimestep(g_, 1.0, 2, two), 0);
  EXPECT_GE(pvExtendScalarDataset(g_, 4), 0);
  float four[4] = {5, 6, 7, 8};
  // After the extension a full row is four columns, so the width that was right for step 1 is
  // refused.
  EXPECT_EQ(pvWriteScalarTimestep(g_, 2.0, 2, two), PV_ERROR_DATASET);
  ASSERT_GE(pvWriteScalarTimestep(g_, 2.0, 4, four), 0);
  close_all();
  std::string d = dump("/E/Values");
  EXPECT_TRUE(contains(d, "( 2, 4 ) / ( H5S_UNLIMITED, H5S_UNLIMITED )")) << d;
  // The chunk width comes from the first step's two columns and stays so after the extension,
  // while both dimensions are unlimited.
  EXPECT_TRUE(contains(d, "CHUNKED ( 1, 2 )")) << d;
  // The row written before the extension gets the fill value, -1, in its two new columns.
  EXPECT_TRUE(contains(d, "(0,0): 1, 2, -1, -1,")) << d;
  EXPECT_TRUE(contains(dump_attr("/E/DatasetExtendFillValue"), "(0): -1"));
}

TEST_F(PlovDatasetTest, ActivityFlags) {
  hid_t g = scalar("A", false);
  int n = -1;
  // Having no flags at all is not an error: the call succeeds and reports zero.
  EXPECT_EQ(pvGetDatasetNumActive(g, &n), 1);
  EXPECT_EQ(n, 0);
  const unsigned char f1[3] = {1, 0, 1}, f2[3] = {0, 0, 2};
  EXPECT_GE(pvWriteActivityTimestep(g, 3, f1), 0);
  EXPECT_GE(pvWriteActivityTimestep(g, 3, f2), 0);
  EXPECT_EQ(pvWriteActivityTimestep(g, 2, f2), PV_ERROR_DATASET);
  EXPECT_EQ(pvGetDatasetNumActive(g, &n), 1);
  EXPECT_EQ(n, 3);
  unsigned char back[3];
  EXPECT_GE(pvReadActivityTimestep(g, 2, 3, back), 0);
  // Flags are stored as plain bytes, so a 2 comes back as 2 and is not reduced to 1.
  EXPECT_EQ(back[2], 2);
  unsigned char across[2];
  EXPECT_GE(pvReadActivityAcrossTimes(g, 1, 1, 2, across), 0);
  EXPECT_EQ(across[0], 1);
  EXPECT_EQ(across[1], 0);
  close_all();
  std::string d = dump("/A/Active");
  EXPECT_TRUE(contains(d, "H5T_STD_U8LE")) << d;
  EXPECT_TRUE(contains(d, "( 2, 3 ) / ( H5S_UNLIMITED, 3 )")) << d;
}

TEST_F(PlovDatasetTest, GroupAttributes) {
  hid_t g = scalar("S", false);
  int flag = -1;
  pvReftimeExists(g, &flag);
  EXPECT_EQ(flag, 0);
  EXPECT_GE(pvWriteReftime(g, 2456460.5), 0);
  // The reference time can be set once: the second write fails and the first value is the one read
  // back. The dataset location further down can be overwritten.
  EXPECT_LT(pvWriteReftime(g, 1.0), 0);
  double jd = 0;
  EXPECT_GE(pvReadReftime(g, &jd), 0);
  EXPECT_EQ(jd, 2456460.5);
  pvReftimeExists(g, &flag);
  EXPECT_EQ(flag, 1);

  int local = -1;
  // A missing attribute makes the read fail, but the output is still set to 0, so it never keeps
  // the caller's -1.
  EXPECT_LT(pvReadLocalCoords(g, &local), 0);
  EXPECT_EQ(local, 0);
  EXPECT_GE(pvSetLocalCoords(g), 0);
  EXPECT_GE(pvReadLocalCoords(g, &local), 0);
  EXPECT_EQ(local, 1);

  EXPECT_GE(pvSetDatasetLocation(g, 3), 0);
  EXPECT_GE(pvSetDatasetLocation(g, 0), 0);  // overwritten
  EXPECT_GE(pvSetDatasetLocationIJK(g, 1, 2, 3), 0);
  int code = -1, i = 0, j = 0, k = 0;
  EXPECT_GE(pvReadDatasetLocation(g, &code), 0);
  EXPECT_EQ(code, 0);
  EXPECT_GE(pvReadDatasetLocationIJK(g, &i, &j, &k), 0);
  EXPECT_EQ(std::vector<int>({i, j, k}), std::vector<int>({1, 2, 3}));
  close_all();
  EXPECT_TRUE(contains(dump_attr("/S/Reftime"), "H5T_IEEE_F64LE"));
}

TEST_F(PlovDatasetTest, UnitTextsLongerThanTheirLimitAreRefused) {
  // Creation accepts both texts, 101 and 26 characters long; it is the readers that refuse them.
  // The buffer of 200 would hold either one, so its size is not the cause.
  ASSERT_GT(pvCreateScalarDataset(f_, "U", std::string(101, 'u').c_str(),
                                  std::string(26, 'h').c_str(), -1, &g_),
            0);
  char buf[200];
  EXPECT_EQ(pvReadDatasetTimeUnits(g_, buf, sizeof buf), PV_ERROR_DATASET);
  EXPECT_EQ(pvReadDatasetUnits(g_, buf, sizeof buf), PV_ERROR_DATASET);
}

TEST_F(PlovDatasetTest, CountAndListDatasets) {
  hid_t a = -1, b = -1, c = -1;
  ASSERT_GT(pvCreateScalarDataset(f_, "Run/Depth", "m", "Hours", -1, &a), 0);
  ASSERT_GT(pvCreateScalarDataset(f_, "Run/WSE", "m", "Hours", -1, &b), 0);
  ASSERT_GT(pvCreateVectorDataset(f_, "Run/Vel", "m/s", "Hours", -1, &c), 0);
  pvCloseGroup(a);
  pvCloseGroup(b);
  pvCloseGroup(c);
  int n = 0, len = 0;
  EXPECT_EQ(pvCountScalarDatasets(f_, &n, &len), 1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(len, 10);  // "Run/Depth" and its terminator
  std::vector<char> list(2 * len);
  EXPECT_EQ(pvListScalarDatasets(f_, 2, len, list.data()), 1);
  EXPECT_STREQ(list.data(), "Run/Depth");
  // Names sit in slots of len characters, so the second one starts at offset 10 although "Run/WSE"
  // is shorter.
  EXPECT_STREQ(list.data() + len, "Run/WSE");
  EXPECT_EQ(pvCountVectorDatasets(f_, &n, &len), 1);
  EXPECT_EQ(n, 1);
}

}  // namespace
