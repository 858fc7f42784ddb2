// Forcing files and folders to the disc: a written file and its folder go through; a file that
// is not there gives the system's reason, so the writer can stop instead of renaming.
#include "base/file_sync.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace zor {
namespace {

TEST(FileSync, FilesAndFoldersReachTheDisc) {
  test::TempDir dir;
  test::write_file(dir / "hot.h5", "state");
  EXPECT_EQ(sync_file(dir / "hot.h5"), "");
  EXPECT_EQ(sync_folder(dir.path()), "");
  EXPECT_EQ(sync_folder(""), "");  // the working folder
  EXPECT_EQ(test::read_file(dir / "hot.h5"), "state");
}

TEST(FileSync, MissingFileOrFolderGivesTheReason) {
  test::TempDir dir;
  EXPECT_NE(sync_file(dir / "missing.h5"), "");
  EXPECT_NE(sync_folder(dir / "missing"), "");
  // a file is no folder
  test::write_file(dir / "plain.txt", "x");
  EXPECT_NE(sync_folder(dir / "plain.txt"), "");
}

}  // namespace
}  // namespace zor
