// Time-step storage beneath the dataset groups, block copies, and the library's silence: no
// HDF5 error report reaches the process's standard error.
#include "plov/source/plov_timestep.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plov/plov_test_util.h"

using namespace plov;
using zor::test::plov_messages;
using zor::test::PlovFileGroupTest;

namespace {

// Each test gets an open group G in a new file. The base fixture closes both, so tests only close
// what they open themselves.
class PlovTimestepTest : public PlovFileGroupTest {
 protected:
  void SetUp() override {
    PlovFileGroupTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(create_file("t.h5"));
    ASSERT_GT(pvCreateGenericGroup(f_, "G", &g_), 0);
  }
  // Stores the values 1 to n, so a value tells its original row: value 3 is at index 2. The first
  // dimension is unlimited because the tests append to it.
  void make_times(int n) {
    pvpDatasetParams p;
    pvpInitDatasetParams(&p, 1, true, -1);
    pvpSetDatasetParamsDim(&p, 0, n, PV_UNLIMITED, 10);
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) v[i] = i + 1;
    ASSERT_GE(pvpWriteDsetDouble(g_, "Times", &p, v.data()), 0);
  }
  // Reads the stored rows directly, including those beyond NumTimes, so a test can see what an
  // append left there.
  std::vector<double> times(int n) {
    std::vector<double> v(n);
    pvsize_t start = 0, count = n;
    EXPECT_GE(pvpReadDset1DDoublePortion(g_, "Times", start, count, v.data()), 0);
    return v;
  }
};

TEST_F(PlovTimestepTest, AppendWithoutNumTimesGoesToTheEnd) {
  make_times(5);
  double t = 60;
  EXPECT_GE(pvtAppendValues1D(g_, "Times", 1, &t), 0);
  EXPECT_EQ(times(6), std::vector<double>({1, 2, 3, 4, 5, 60}));
  EXPECT_TRUE(plov_messages().empty());
}

TEST_F(PlovTimestepTest, AppendWithNumTimesReusesRowsBeyondTheCount) {
  make_times(5);
  // NumTimes already includes the step being written, so the append goes to index 3 - 1 = 2. It
  // replaces 3 by 30 and leaves 4 and 5 in place.
  int three = 3;  // NumTimes as the appender leaves it after counting step 3
  ASSERT_GE(pvpWriteAttributeInt(g_, "NumTimes", 1, &three), 0);
  double t = 30;
  EXPECT_GE(pvtAppendValues1D(g_, "Times", 1, &t), 0);
  EXPECT_EQ(times(5), std::vector<double>({1, 2, 30, 4, 5}));
  int rank = 0;
  std::vector<pvsize_t> dims, maxdims;
  EXPECT_EQ(pvtGetSimpleDataspaceInfoFromName(g_, "Times", false, &rank, &dims, &maxdims), 0);
  EXPECT_EQ(dims[0], 3u);
  // With the flag set, the step in progress is left out: 3 - 1 = 2 rows, although five are stored.
  EXPECT_EQ(pvtGetSimpleDataspaceInfoFromName(g_, "Times", true, &rank, &dims, &maxdims), 0);
  EXPECT_EQ(dims[0], 2u);
  std::vector<double> v(5);
  EXPECT_GE(pvtReadDset1DDouble(g_, "Times", 3, v.data()), 0);
  // The count must match NumTimes, so asking for 5 fails even though five rows exist.
  EXPECT_EQ(pvtReadDset1DDouble(g_, "Times", 5, v.data()), PV_ERROR_DATASET);
}

TEST_F(PlovTimestepTest, MalformedNumTimesCountsAsAbsent) {
  make_times(2);
  // An attribute with two elements is no valid count. It reads as -1, and the append then goes to
  // the end of the dataset.
  int two[2] = {1, 1};
  ASSERT_GE(pvpWriteAttributeInt(g_, "NumTimes", 2, two), 0);
  int n = 0;
  EXPECT_EQ(pvtReadNumTimes(g_, &n), 1);
  EXPECT_EQ(n, -1);
  double t = 3;
  EXPECT_GE(pvtAppendValues1D(g_, "Times", 1, &t), 0);
  EXPECT_EQ(times(3), std::vector<double>({1, 2, 3}));
}

TEST_F(PlovTimestepTest, RowsOfAnotherWidthAreRefusedWithoutGrowth) {
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 2, true, -1);
  pvpSetDatasetParamsDim(&p, 0, 1, PV_UNLIMITED, 1);
  pvpSetDatasetParamsDim(&p, 1, 3, 3, 3);
  float row[3] = {1, 2, 3};
  ASSERT_GE(pvpWriteDsetFloat(g_, "Values", &p, row), 0);
  // The rows are 3 floats wide, so a width of 4 and then an integer type are refused.
  EXPECT_EQ(pvtAppendRow2D(g_, "Values", 1, 4, pvpNativeFloat()), PV_ERROR_DATASET);
  EXPECT_EQ(pvtAppendRow2D(g_, "Values", 1, 3, pvpNativeInt()), PV_ERROR_DATASET);
  float two[6] = {4, 5, 6, 7, 8, 9};
  EXPECT_GE(pvtAppendRows2DFloat(g_, "Values", 2, 3, two), 0);
  float back[3];
  // The two appended rows are at indexes 1 and 2. Finding 9 in row 2 and no row 3 shows that the
  // refused calls did not grow the dataset.
  EXPECT_GE(pvtReadDset2DFloatPortion(g_, "Values", 2, 0, 1, 3, back), 0);
  EXPECT_EQ(back[2], 9.0f);
  EXPECT_EQ(pvtReadDset2DFloatPortion(g_, "Values", 3, 0, 1, 3, back), PV_ERROR_OUT_OF_RANGE);
  // Block unions and point lists, in the dataset's row-major order and in list order.
  pvsize_t r0[2] = {0, 2}, rc[2] = {1, 1}, c0[2] = {0, 2}, cc[2] = {1, 1};
  float blocks[2];
  EXPECT_GE(pvtAccessDset2DFloatBlocks(g_, "Values", 2, r0, rc, c0, cc, blocks, false), 0);
  // Row block i goes with column block i: cells (0,0) and (2,2), not all four crossings.
  EXPECT_EQ(blocks[0], 1.0f);
  EXPECT_EQ(blocks[1], 9.0f);
  // Row and column pairs: (2,2) holds 9 and (0,1) holds 2, returned in that order.
  pvsize_t pts[4] = {2, 2, 0, 1};
  float at[2];
  EXPECT_GE(pvtAccessDsetFloatPoints(g_, "Values", 2, 2, pts, at, false), 0);
  EXPECT_EQ(at[0], 9.0f);
  EXPECT_EQ(at[1], 2.0f);
  pvsize_t outside[2] = {3, 0};
  EXPECT_EQ(pvtAccessDsetFloatPoints(g_, "Values", 2, 1, outside, at, false),
            PV_ERROR_OUT_OF_RANGE);
}

TEST_F(PlovTimestepTest, DoublePortionReaderReportsOnTheStackOnly) {
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 2, false, -1);
  pvpSetDatasetParamsDim(&p, 0, 1, 1, 0);
  pvpSetDatasetParamsDim(&p, 1, 2, 2, 0);
  // Integers on disk are refused by the double reader instead of being converted.
  int ints[2] = {1, 2};
  ASSERT_GE(pvpWriteDsetInt(g_, "Ints", pvpNativeInt(), &p, ints), 0);
  double d[2];
  EXPECT_EQ(pvtReadDset2DDoublePortion(g_, "Ints", 0, 0, 1, 2, d), PV_ERROR_DATASET);
  auto msgs = plov_messages();
  ASSERT_FALSE(msgs.empty());
  EXPECT_NE(msgs.back().find("pvtReadDset2DDoublePortion"), std::string::npos);
}

TEST_F(PlovTimestepTest, NothingReachesStandardOutputOrError) {
  // Flushes first, so that text buffered earlier does not land in the capture file.
  fflush(stdout);
  fflush(stderr);
  zor::test::TempDir d;
  std::string out = (d / "out.txt").string();
  int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Keeps the real descriptors so that they can be restored. No check is made until then, since a
  // failure report would go into the capture file.
  int saved_out = dup(1), saved_err = dup(2);
  dup2(fd, 1);
  dup2(fd, 2);
  hid_t f = -1;
  pvOpenFile(file("missing.h5").c_str(), &f, true);
  int iv;
  pvpReadAttributeInt(g_, "Nothing", 1, &iv);
  double dv[2];
  pvtReadDset2DDoublePortion(g_, "Nothing", 0, 0, 1, 2, dv);
  pvOpenGroup(f_, "No/Such/Group", &f);
  // Pushes out text still buffered by the calls above while the redirection holds.
  fflush(stdout);
  fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  close(fd);
  EXPECT_EQ(zor::test::read_file(out), "");
  // Shows that the calls did fail and report, so the empty output means something.
  EXPECT_FALSE(plov_messages().empty());
}

TEST(PlovBlockCopy, GatherAndScatterAreInverse) {
  // Source: index 1, blocks of 2 values with a gap of 1 value after each.
  const double src[8] = {0, 1, 2, -1, 3, 4, -1, 5};
  // Takes indexes 1 and 2, skips 3, then takes 4 and 5.
  auto packed = pvpGatherDoubleBlocks(src, 1, 2, 1, 2);
  EXPECT_EQ(packed, std::vector<double>({1, 2, 3, 4}));
  std::vector<double> dst(8, 0.0);
  pvpScatterDoubleBlocks(packed.data(), dst.data(), 1, 2, 1, 2);
  // Scatter writes only the block positions, so the gap at index 3 and the values outside the
  // blocks stay 0.
  EXPECT_EQ(dst, std::vector<double>({0, 1, 2, 0, 3, 4, 0, 0}));
  const float fsrc[5] = {1, 2, 9, 3, 4};
  EXPECT_EQ(pvpGatherFloatBlocks(fsrc, 0, 2, 1, 2), std::vector<float>({1, 2, 3, 4}));
}

}  // namespace
