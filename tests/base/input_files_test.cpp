// The run's list of input files: a file is recognised however it is named, and an output that
// would replace one stops with a message naming the file and the card.
#include "base/input_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "support/test_support.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class InputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_input_files();
    diag_set_path(dir / "ZOR_DIAG.txt");
    test::write_file(dir / "grid.h5", "grid");
    fs::create_directories(dir / "sub");
  }
  void TearDown() override {
    clear_input_files();
    diag_set_path({});
  }
  test::TempDir dir;
};

TEST_F(InputFiles, FileIsKnownUnderEveryNameOfIt) {
  register_input_file(dir / "sub" / ".." / "grid.h5");
  EXPECT_TRUE(is_input_file(dir / "grid.h5"));
  EXPECT_TRUE(is_input_file(dir / "." / "grid.h5"));
  // a hard link is the same file
  std::error_code ec;
  fs::create_hard_link(dir / "grid.h5", dir / "sub" / "link.h5", ec);
  if (!ec) {
    EXPECT_TRUE(is_input_file(dir / "sub" / "link.h5"));
  }
  // a file of the same name elsewhere is not
  test::write_file(dir / "sub" / "grid.h5", "other");
  EXPECT_FALSE(is_input_file(dir / "sub" / "grid.h5"));
  EXPECT_FALSE(is_input_file(dir / "out.h5"));
  EXPECT_FALSE(is_input_file(""));
}

TEST_F(InputFiles, RelativeNameIsTakenFromTheCurrentDirectory) {
  const fs::path here = fs::current_path();
  fs::current_path(dir.path());
  register_input_file("grid.h5");
  fs::current_path(here);
  EXPECT_TRUE(is_input_file(dir / "grid.h5"));
}

TEST_F(InputFiles, OutputNamingAnInputStops) {
  register_input_file(dir / "grid.h5");
  ConsoleCapture con;
  EXPECT_THROW(check_not_input_file(dir / "grid.h5", "WSE_OUT_FILE"), FatalStop);
  EXPECT_NE(con.output().find("ERROR: "), std::string::npos);
  EXPECT_NE(con.output().find((dir / "grid.h5").string()), std::string::npos);
  EXPECT_NE(con.output().find("WSE_OUT_FILE"), std::string::npos);
  EXPECT_NO_THROW(check_not_input_file(dir / "out.h5", "WSE_OUT_FILE"));
  // once released (a hot start's own file after reading) it may be written
  release_input_file(dir / "grid.h5");
  EXPECT_NO_THROW(check_not_input_file(dir / "grid.h5", "WSE_OUT_FILE"));
}

}  // namespace
}  // namespace zor
