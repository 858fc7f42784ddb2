// PLOV files on a full disk, made by the library's write budget (a driver that lets a set
// number of bytes reach the disk and then fails writes as a full disk does): the driver is
// transparent while there is room; a write that finds the disk full is counted with the
// system's reason; and a process in which a file close failed still ends without a crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plov/plov_test_util.h"
#include "support/test_support.h"

using namespace plov;
using zor::test::contains;
using zor::test::dump_dataset;
using zor::test::PlovTest;

namespace {

class PlovFullDiskTest : public PlovTest {
 protected:
  void TearDown() override {
    pvpSetWriteBudget(-1);
    PlovTest::TearDown();
  }
};

// Creates name with the scalar dataset "Datasets/Depth" and writes two steps of three values;
// the status of the first call that failed (create, write or close), else of the close.
int write_two_steps(const std::string& name) {
  hid_t f = -1, g = -1;
  if (pvCreateFile(name.c_str(), &f, true) < 0) return -1;
  int st = static_cast<int>(pvCreateScalarDataset(f, "Datasets/Depth", "m", "Hours", 1, &g));
  if (st > 0) {
    const float s1[3] = {1.5f, -2.0f, 3.25f};
    const float s2[3] = {4.0f, 5.0f, 6.0f};
    st = pvWriteScalarTimestep(g, 0.5, 3, s1);
    if (st >= 0) st = pvWriteScalarTimestep(g, 1.0, 3, s2);
    const int gst = pvCloseGroup(g);
    if (st >= 0) st = gst;
  }
  const int fst = pvCloseFile(f);
  return st < 0 ? st : fst;
}

TEST_F(PlovFullDiskTest, FilesWithinTheBudgetAreWrittenAsOnAnyDisk) {
  pvpSetWriteBudget(1 << 20);
  const int failures = pvGetWriteFailures(nullptr);
  ASSERT_GE(write_two_steps(file("room.h5")), 0);
  EXPECT_EQ(pvGetWriteFailures(nullptr), failures);
  const std::string values = dump_dataset(file("room.h5"), "/Datasets/Depth/Values");
  EXPECT_TRUE(contains(values, "(0,0): 1.5, -2, 3.25,")) << values;
  EXPECT_TRUE(contains(values, "(1,0): 4, 5, 6")) << values;
  const std::string times = dump_dataset(file("room.h5"), "/Datasets/Depth/Times");
  EXPECT_TRUE(contains(times, "(0): 0.5, 1")) << times;
}

// Each budget runs out at another point of the same file (the create, the first flush of the
// values, a close): the failure is reported by a negative status and counted with the reason
// "No space left on device", and the process then ends normally. The file is written in a
// child process, since HDF5 keeps a file whose close failed in its tables for good.
TEST_F(PlovFullDiskTest, AFullDiskIsReportedWithTheSystemsReasonAndTheProcessEndsCleanly) {
  for (const int budget : {0, 600, 2500}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    const std::string name = file("full_" + std::to_string(budget) + ".h5");
    EXPECT_EXIT(
        {
          pvpSetWriteBudget(budget);
          const int before = pvGetWriteFailures(nullptr);
          const int st = write_two_steps(name);
          std::string reason;
          const bool counted = pvGetWriteFailures(&reason) > before;
          std::exit(st < 0 && counted && reason == "No space left on device" ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
  }
}

// A creation that fails on a full disk leaves no new file behind, half-made (a file without
// the signature is no PLOV file and may not even open); a file that was there before a
// creation that refuses it stays as it was.
TEST_F(PlovFullDiskTest, AFailedCreationRemovesOnlyTheFileItMade) {
  const std::string fresh = file("fresh.h5");
  const std::string older = file("older.h5");
  zor::test::write_file(older, "someone else's\n");
  EXPECT_EXIT(
      {
        pvpSetWriteBudget(0);
        hid_t id = -1;
        const bool failed = pvCreateFile(fresh.c_str(), &id, false) < 0 &&
                            pvCreateFile(older.c_str(), &id, false) < 0;
        std::exit(failed ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_FALSE(std::filesystem::exists(fresh)) << "left behind";
  EXPECT_EQ(zor::test::read_file(older), "someone else's\n");
}

}  // namespace
