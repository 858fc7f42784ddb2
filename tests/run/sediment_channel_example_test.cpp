// The bundled sediment channel through the program: it runs to its end, the summary says the
// hard bottom is on, and the hard layer of its grid file lies under columns 21 to 30 only, at
// 2.3 m below the datum (0.3 m under the 2 m bed, so no warning).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class SedimentChannel : public test::RunTest {
 protected:
  // Copies the files of the example into the test directory; gives the card file there.
  std::string copy_example() {
    const fs::path example =
        fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "sediment_channel";
    for (const auto& e : fs::directory_iterator(example))
      fs::copy_file(e.path(), dir.path() / e.path().filename(), fs::copy_options::skip_existing);
    return (dir.path() / "sediment_channel.zrcards").string();
  }
};

TEST_F(SedimentChannel, RunsWithTheHardLayerUnderTheMiddleOfTheChannel) {
  std::string console;
  ASSERT_EQ(test::run_program(copy_example(), console), 0) << console;
  EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
  EXPECT_EQ(console.find("WARNING: Specified hard bottom above bed elevation"), std::string::npos)
      << console;
  EXPECT_NE(console.find("END OF SIMULATION"), std::string::npos) << console;
  EXPECT_NE(diag_text().find("  Hardbottom:                   ON"), std::string::npos)
      << diag_text();

  // 40 x 5 cells, all active, numbered along x first: columns 21 to 30 of the five rows.
  const auto& g = grid_def;
  const auto& s = sed_def;
  ASSERT_EQ(g.ncells, 200);
  EXPECT_TRUE(s.hardbottom);
  EXPECT_EQ(s.nhbcell, 50);
  for (int i = 1; i <= g.ncells; ++i) {
    const int column = (g.idfull(i) - 1) % 40 + 1;
    const bool hard = column >= 21 && column <= 30;
    EXPECT_FLOAT_EQ(s.hardbot(i), hard ? -2.3f : -999.0f) << "cell " << i;
  }
}

}  // namespace
}  // namespace zor
