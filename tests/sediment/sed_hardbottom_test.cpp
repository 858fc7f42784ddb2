// Hard bottom from the hard-bottom dataset (depths below the datum, -999 none), on the 3 x 2
// Cartesian grid of the grid_def drawing, whose full-grid cell 2 is inactive, and on a
// two-cell mesh: which cells get one, the lowering of hard bottoms above the bed (silent up to
// 1 mm, with the five warning lines beyond), the switch going off when no active cell has one,
// and the stops when the dataset cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "grid/grid_def.h"
#include "physics/dataset_file.h"
#include "plov/plov_binding.h"
#include "plov/source/plov_private.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "support/test_support.h"
#include "support/two_cell_mesh.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr const char* kHbPath = "Grid/Datasets/Hardbottom";

class SedHardBottom : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_def = GridDef{};
    auto& g = grid_def;
    g.ncellsfull = 6;
    g.ncellsi = 3;
    g.ncellsj = 2;
    g.ncells = 5;
    g.ncellstot = 17;
    g.idactive.resize_bounds(0, 6, 0);
    const int act[7] = {0, 1, 0, 2, 3, 4, 5};
    for (int n = 0; n <= 6; ++n) g.idactive(n) = act[n];
    g.idfull.resize(5);
    const int full[5] = {1, 3, 4, 5, 6};
    for (int i = 1; i <= 5; ++i) g.idfull(i) = full[i - 1];
    g.zb.resize(17, -5.0f);
    sed_def = SedDef{};
    sed_def.hardbottom = true;
    sed_def.hbfile = (dir.path() / "channel_grid.h5").string();
    sed_def.hbpath = kHbPath;
    sed_def.hardbot.resize(17, -999.0f);
    clear_input_files();
    int st = 0;
    PV_INITIALIZE(st);
    open_ids = plov::pvpCountOpenIdentifiers();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    diag_set_path({});
    clear_input_files();
    EXPECT_EQ(plov::pvpCountOpenIdentifiers(), open_ids) << "HDF5 identifiers left open";
  }
  void dataset(const std::vector<float>& depths) {
    std::filesystem::remove(sed_def.hbfile);
    test::write_scalar_dataset(sed_def.hbfile, kHbPath, depths);
  }
  std::string diag() const { return test::read_file(dir.path() / "ZOR_DIAG.txt"); }

  test::TempDir dir;
  int64_t open_ids = 0;
};

TEST_F(SedHardBottom, ActiveCellsWithAValueInFullGridOrder) {
  auto& zb = grid_def.zb;
  zb(3) = -7.0f;
  // Full-grid cell: 1 at the bed depth, 2 inactive, 3 none, 4 deeper than its bed of 7 m,
  // 5 a metre under the bed, 6 none.
  dataset({5.0f, 3.0f, -999.0f, 7.5f, 6.0f, -999.0f});
  ConsoleCapture con;
  SED_HARDBOTTOM();
  const auto& s = sed_def;
  EXPECT_TRUE(s.hardbottom);
  ASSERT_EQ(s.nhbcell, 3);
  ASSERT_EQ(s.hbcell.size(), 3);
  EXPECT_EQ(s.hbcell(1), 1);
  EXPECT_EQ(s.hbcell(2), 3);
  EXPECT_EQ(s.hbcell(3), 4);
  const float expect[6] = {0, -5.0f, -999.0f, -7.5f, -6.0f, -999.0f};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.hardbot(i), expect[i]) << "cell " << i;
  for (int i = 6; i <= 17; ++i) EXPECT_EQ(s.hardbot(i), -999.0f) << "ghost " << i;
  EXPECT_EQ(con.output(), "");
  EXPECT_TRUE(is_input_file(sed_def.hbfile));
}

TEST_F(SedHardBottom, AboveTheBedIsLoweredToItWithAWarningBeyondOneMillimetre) {
  struct Case {
    float depth;          // of the hard bottom of full-grid cell 6 (active cell 5), bed 5 m deep
    const char* printed;  // the depth in the warning; none for no warning
  };
  const Case cases[] = {{5.0f, nullptr}, {4.9995f, nullptr}, {4.998f, "4.9980"}, {2.0f, "2.0000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hard bottom " << c.depth << " m deep");
    SetUp();
    std::filesystem::remove(dir.path() / "ZOR_DIAG.txt");
    dataset({-999.0f, -999.0f, -999.0f, -999.0f, -999.0f, c.depth});
    ConsoleCapture con;
    SED_HARDBOTTOM();
    EXPECT_EQ(sed_def.hardbot(5), -5.0f);
    ASSERT_EQ(sed_def.nhbcell, 1);
    EXPECT_EQ(sed_def.hbcell(1), 5);
    if (c.printed == nullptr) {
      EXPECT_EQ(con.output(), "");
      EXPECT_EQ(diag(), "");
      continue;
    }
    // The full-grid number of the cell, 6, not its active number 5.
    const std::string lines =
        "WARNING: Specified hard bottom above bed elevation\n"
        "  Cell: 6\n"
        "  Hard bottom depth: " +
        std::string(c.printed) +
        " m\n"
        "  Water Depth: 5.0000 m\n"
        "  Setting bed elevation as hard bottom.\n";
    EXPECT_EQ(con.output(), "\n" + lines);
    EXPECT_EQ(diag(), lines);
  }
}

// After a step's bed change, a bed the step took below its hard bottom by more than round-off
// (1e-5 m) is named: one warning for the step, at the cell cut deepest by its full-grid number,
// with the count of such cells and the cards that set what a step may carry away. A bed an
// earlier step left below is named again only when a step lowers it further. The hard bottoms
// lie 5 m deep under full-grid cells 1, 4 and 6 (active 1, 3 and 5).
TEST_F(SedHardBottom, BedCutBelowItWarnsAtTheDeepestCell) {
  struct Case {
    const char* what;
    float start[3];        // depths of the beds of active cells 1, 3 and 5 before the step (m)
    float bed[3];          // and after it, exact in float
    bool calcmorph;        // the bed changes in this run
    const char* expected;  // start of the warning; none for no warning
  };
  const Case cases[] = {
      {"on or above the hard bottom", {4.0f, 4.0f, 4.0f}, {5.0f, 4.0f, 4.99f}, true, nullptr},
      // 4 micrometres: the round-off of a float bed level near 5 m, not a cut.
      {"a rounding below", {4.0f, 4.0f, 4.0f}, {5.000004f, 5.0f, 5.0f}, true, nullptr},
      {"two cells cut, the later deeper",
       {4.0f, 4.0f, 4.0f},
       {5.0625f, 5.0f, 5.125f},
       true,
       " WARNING: The bed of cell 6 went  1.250E-01 m below its hard bottom in step 12 "
       "(2 cell(s) below it)"},
      {"one cell cut", {4.0f, 4.0f, 4.0f}, {5.0f, 5.03125f, 5.0f}, true,
       " WARNING: The bed of cell 4 went  3.125E-02 m below its hard bottom in step 12 "
       "(1 cell(s) below it)"},
      {"left below by an earlier step, raised or kept",
       {5.0625f, 5.125f, 4.0f},
       {5.0625f, 5.0625f, 5.0f},
       true,
       nullptr},
      {"left below and lowered further",
       {5.0625f, 5.125f, 4.0f},
       {5.125f, 5.0625f, 5.0f},
       true,
       " WARNING: The bed of cell 1 went  1.250E-01 m below its hard bottom in step 12 "
       "(1 cell(s) below it)"},
      {"the bed held fixed", {4.0f, 4.0f, 4.0f}, {5.0625f, 5.0f, 5.125f}, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    auto& s = sed_def;
    s.calcmorph = c.calcmorph;
    s.nhbcell = 3;
    s.hbcell.resize(3);
    s.zb1.resize(17, -5.0f);
    const int cell[3] = {1, 3, 5};
    for (int j = 1; j <= 3; ++j) {
      s.hbcell(j) = cell[j - 1];
      s.hardbot(cell[j - 1]) = -5.0f;
      s.zb1(cell[j - 1]) = -c.start[j - 1];
      grid_def.zb(cell[j - 1]) = -c.bed[j - 1];
    }
    s.zb1(2) = -6.0f;
    grid_def.zb(2) = -7.0f;  // no hard bottom: never named however deep
    run_def.ntime = 12;
    ConsoleCapture con;
    sed_hard_bottom_check();
    if (c.expected == nullptr) {
      EXPECT_EQ(con.output(), "");
      continue;
    }
    EXPECT_NE(con.output().find(c.expected), std::string::npos) << con.output();
    for (const char* card : {"HARDBOTTOM_DATASET", "HYDRO_TIMESTEP", "MORPH_ACCEL_FACTOR"})
      EXPECT_NE(con.output().find(card), std::string::npos) << card;
    EXPECT_NE(diag().find("below its hard bottom in step 12"), std::string::npos);
  }
  run_def = RunDef{};
}

TEST_F(SedHardBottom, NoActiveCellWithAValueSwitchesTheHardBottomOff) {
  // Only -999, or a value in the inactive full-grid cell 2 alone.
  for (const float inactive : {-999.0f, 4.0f}) {
    SCOPED_TRACE(inactive);
    SetUp();
    dataset({-999.0f, inactive, -999.0f, -999.0f, -999.0f, -999.0f});
    SED_HARDBOTTOM();
    EXPECT_FALSE(sed_def.hardbottom);
    EXPECT_EQ(sed_def.nhbcell, 0);
    EXPECT_TRUE(sed_def.hbcell.empty());
    for (int i = 1; i <= 17; ++i) EXPECT_EQ(sed_def.hardbot(i), -999.0f);
  }
}

TEST_F(SedHardBottom, MeshCellHasOneWhenAllItsNodesHaveOneAndTakesTheirMean) {
  auto& g = grid_def;
  g = GridDef{};
  test::two_cell_mesh(g);
  g.idactive.resize_bounds(0, 2, 0);
  g.idfull.resize(2);
  for (int i = 1; i <= 2; ++i) g.idactive(i) = g.idfull(i) = i;
  g.zb.resize(4, -5.0f);
  sed_def.hardbot.resize(4, -999.0f);
  // Triangle: nodes 1..3 at 6, 7, 8 m -> 7 m; the quad's node 4 has none.
  dataset({6.0f, 7.0f, 8.0f, -999.0f, 9.0f});
  SED_HARDBOTTOM();
  ASSERT_EQ(sed_def.nhbcell, 1);
  EXPECT_EQ(sed_def.hbcell(1), 1);
  EXPECT_FLOAT_EQ(sed_def.hardbot(1), -7.0f);
  EXPECT_EQ(sed_def.hardbot(2), -999.0f);
}

TEST_F(SedHardBottom, DatasetThatCannotBeReadStops) {
  dataset({5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f});
  struct Case {
    std::string file, path;
  };
  const Case cases[] = {
      {(dir.path() / "missing_grid.h5").string(), kHbPath},
      {sed_def.hbfile, "Grid/Datasets/Nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + c.path);
    sed_def.hbfile = c.file;
    sed_def.hbpath = c.path;
    ConsoleCapture con;
    EXPECT_THROW(SED_HARDBOTTOM(), FatalStop);
    EXPECT_EQ(con.output(), "ERROR: Could not find hardbottom dataset: \n File: " + c.file +
                                "\n Path: " + c.path + "\nPress any key to continue.\n");
    EXPECT_EQ(diag(), "");
  }
}

TEST_F(SedHardBottom, DatasetOfAnotherGridStops) {
  dataset({5.0f, 5.0f, 5.0f, 5.0f});
  ConsoleCapture con;
  EXPECT_THROW(SED_HARDBOTTOM(), FatalStop);
  const std::string out = con.output();
  EXPECT_NE(out.find("ERROR: Dataset does not match the grid\n  File: " + sed_def.hbfile),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  Dataset entries: 4, grid entries: 6"), std::string::npos) << out;
}

}  // namespace
}  // namespace zor
