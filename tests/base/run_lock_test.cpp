// The holds a run takes on its output files: the lock of a file beside each output, taken
// without waiting, given back with its file when the run ends.
#include "base/run_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/held_lock.h"
#include "support/test_support.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class OutputLock : public ::testing::Test {
 protected:
  void TearDown() override { release_output_locks(); }
  test::TempDir dir;
};

// Another run holds the output: the hold is refused while it lasts, and taken once that run
// has ended and removed its lock file; the lock file then holds the mark and goes at the end.
TEST_F(OutputLock, HeldByAnotherRunUntilItEnds) {
  const fs::path out = dir / "case_wse.h5";
  {
    const test::HeldLock other(out, test::HeldLock::By::run);
    ASSERT_TRUE(other.held());
    EXPECT_TRUE(fs::exists(dir / "case_wse.h5.lock"));
    EXPECT_FALSE(take_output_lock(out));
  }
  EXPECT_FALSE(fs::exists(dir / "case_wse.h5.lock"));
  EXPECT_TRUE(take_output_lock(out));
  EXPECT_EQ(test::read_file(dir / "case_wse.h5.lock"), kOutputLockMark);
  // The same hold under another spelling of the output's name, in this process.
  EXPECT_TRUE(take_output_lock(dir / "." / "case_wse.h5"));
  release_output_locks();
  EXPECT_FALSE(fs::exists(dir / "case_wse.h5.lock"));
  EXPECT_FALSE(fs::exists(out));
}

// What stands under the lock file's name before the run: a lock file of a run that was killed
// (the mark, no holder) is taken over and goes at the end; a file of the user's is locked but
// stays as it was; a link or a folder is not opened, and the output counts as held.
TEST_F(OutputLock, WhatStandsUnderTheLockName) {
  struct Row {
    const char* label;
    const char* text;  // the file's text; null: a link, empty: a folder
    bool stays;
  };
  const Row rows[] = {
      {"a killed run's lock file", kOutputLockMark, false},
      {"a file of the user's", "notes on the run\n", true},
      {"a link", nullptr, true},
      {"a folder", "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const fs::path out = dir / (std::string("out_") + std::to_string(&row - rows) + ".h5");
    const fs::path lock = output_lock_file(out);
    if (row.text == nullptr) {
      test::write_file(dir / "target.txt", "target");
      fs::create_symlink(dir / "target.txt", lock);
    } else if (*row.text == '\0') {
      fs::create_directory(lock);
    } else {
      test::write_file(lock, row.text);
    }
    EXPECT_TRUE(take_output_lock(out));
    release_output_locks();
    EXPECT_EQ(fs::exists(fs::symlink_status(lock)), row.stays);
    if (row.text != nullptr && *row.text != '\0' && row.stays) {
      EXPECT_EQ(test::read_file(lock), row.text);
    }
  }
  EXPECT_EQ(test::read_file(dir / "target.txt"), "target");
}

}  // namespace
}  // namespace zor
