// The grid maker's initial-condition option: the level plane and level step it writes, read
// back with the HDF5 tools' view of the file (through the PLOV binding), and its refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "output/initcond_file.h"
#include "plov/plov_binding.h"
#include "plov/plov_binding_table.h"
#include "support/test_support.h"

namespace zor {
namespace {

// Runs the grid maker's entry point inside the test process and reads the file it wrote back
// through the PLOV binding, which has to be initialised before levels opens anything. Both members
// start anew for each test, since gtest builds a new fixture object for each one.
class MakeInitcond : public ::testing::Test {
 protected:
  void SetUp() override {
    int st = 0;
    PV_INITIALIZE(st);
  }
  std::string path(const char* name) const { return (dir.path() / name).string(); }
  // Replaces output with the console text of this run, so a check on output after several runs
  // concerns the latest one.
  int run(std::vector<std::string> args) {
    ConsoleCapture con;
    const int status = grid_make_initcond_main(args);
    output = con.output();
    return status;
  }
  // Times and the first record of Datasets/Water_Elevation.
  std::vector<float> levels(const std::string& file, std::vector<double>& times) {
    hid_t f = -1, hs = 0, g = -1;
    int st = 0, n = 0, nv = 0;
    // The status of the two opens is checked with EXPECT because gtest's ASSERT macros can only be
    // used in functions that return void.
    PV_OPEN_FILE(file, 1, f, hs);
    EXPECT_GE(hs, 0);
    PV_OPEN_GROUP(f, "Datasets/Water_Elevation", g, hs);
    EXPECT_GE(hs, 0);
    PV_GET_DATASET_NUM_TIMES(g, n, st);
    // Sized before the read, since the reader is told to give n values into the caller's vector.
    times.resize(static_cast<std::size_t>(n));
    PV_READ_DATASET_TIMES(g, n, times, st);
    PV_GET_DATASET_NUM_VALUES(g, nv, st);
    std::vector<float> v(static_cast<std::size_t>(nv));
    PV_READ_SCALAR_VALUES_AT_INDEX(g, 1, nv, v, st);
    PV_CLOSE_GROUP(g, st);
    PV_CLOSE_FILE(f, st);
    return v;
  }
  test::TempDir dir;
  std::string output;
};

// The first cell is 0.5 + 0.05 - 0.2 = 0.35 and the first of the second row 0.5 + 0.05 - 0.6 =
// -0.05, so swapped axes or levels taken at cell corners would show.
TEST_F(MakeInitcond, LevelPlaneAtTheCellCentres) {
  ASSERT_EQ(run({"--out", path("g.h5"), "--ni", "3", "--nj", "2", "--dx", "10", "--dy", "4",
                 "--init-file", path("ic.h5"), "--level", "0.5", "--level-slope-x", "0.01",
                 "--level-slope-y", "-0.1"}),
            0)
      << output;
  std::vector<double> times;
  const auto v = levels(path("ic.h5"), times);
  EXPECT_EQ(times, std::vector<double>{0.0});
  // Centres x = 5, 15, 25 m; y = 2, 6 m; level = 0.5 + 0.01 x - 0.1 y, columns fastest.
  const std::vector<float> expect = {0.35f, 0.45f, 0.55f, -0.05f, 0.05f, 0.15f};
  ASSERT_EQ(v.size(), expect.size());
  for (std::size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k], expect[k], 1e-6) << k;
  EXPECT_NE(output.find("INITIAL_CONDITION_FILE \"" + path("ic.h5") + "\""), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path("ic.h5.partial")));
}

// The cell centres lie at 0.5, 1.5, 2.5 and 3.5 m and the step at 2 m, so two cells get the first
// level and two the second, and no centre falls on the step itself.
TEST_F(MakeInitcond, LevelStepForADamBreak) {
  ASSERT_EQ(run({"--out", path("g.h5"), "--ni", "4", "--nj", "1", "--dx", "1", "--dy", "1",
                 "--init-file", path("ic.h5"), "--level-step", "2", "1", "-0.5"}),
            0)
      << output;
  std::vector<double> times;
  EXPECT_EQ(levels(path("ic.h5"), times), (std::vector<float>{1.0f, 1.0f, -0.5f, -0.5f}));
}

TEST_F(MakeInitcond, RefusalsWriteNothing) {
  test::write_file(path("old.h5"), "kept");
  struct Case {
    std::vector<std::string> extra;
    const char* message;
  };
  // The grid's own arguments are valid in each run, so the refusal must come from the words added
  // here.
  const Case cases[] = {
      {{"--level", "1"}, "--level needs --init-file"},
      {{"--init-file", path("old.h5")}, "exists; give --force to replace it"},
      {{"--init-file", path("g.h5")}, "--init-file must differ from the grid file"},
      {{"--init-file", path("ic.h5"), "--level", "high"}, "must be numbers"},
      {{"--init-file", path("ic.h5"), "--level-step", "2", "1"}, "--level-step needs 3 value(s)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--out", path("g.h5"), "--ni", "2",    "--nj",
                                     "2",     "--dx",       "1",    "--dy", "1"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(run(args), 1) << c.message;
    EXPECT_NE(output.find(std::string("ERROR: ")), std::string::npos) << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    // The grid file must be missing too: the initial-condition options have to be checked before
    // the grid is written.
    EXPECT_FALSE(std::filesystem::exists(path("g.h5"))) << c.message;
    EXPECT_FALSE(std::filesystem::exists(path("ic.h5"))) << c.message;
  }
  EXPECT_EQ(test::read_file(path("old.h5")), "kept");
}

}  // namespace
}  // namespace zor
