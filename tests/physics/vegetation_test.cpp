// Vegetation: the cards, the stem density read from a dataset, and the drag on the momentum
// equations' diagonal worked out by hand for water deeper and shallower than the stems.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "discretisation/advection_weights.h"
#include "flow/step_fixture.h"
#include "physics/dataset_file.h"
#include "physics/feature.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Offers one card line to the vegetation card reader as the card loop does.
bool offer(const std::string& line) { return test::offer_card(VEG_CARDS, line); }

class Vegetation : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    veg_def = VegDef{};
    diag_set_path({});
    VEG_DEFAULTS();
  }
  test::TempDir dir;
};

TEST_F(Vegetation, Defaults) {
  veg_def.vegheight = veg_def.vegcd = veg_def.vegdiam = veg_def.vegfac = 9.0f;
  VEG_DEFAULTS();
  EXPECT_FALSE(veg_def.vegon);
  EXPECT_EQ(veg_def.vegheight, 1.0f);
  EXPECT_EQ(veg_def.vegcd, 1.0f);
  EXPECT_EQ(veg_def.vegdiam, 0.0064f);
  EXPECT_EQ(veg_def.vegfac, 0.75f);
}

// The switch: only the word ON (in capitals) turns vegetation on; OFF leaves it as it is; any
// other word leaves it too, with a warning naming the card and the word.
TEST_F(Vegetation, SwitchCard) {
  struct Case {
    const char* line;
    bool before, after, warned;
  };
  const Case cases[] = {
      {"INCLUDE_VEGETATION ON", false, true, false},
      {"INCLUDE_VEGETATION ON ! strip", false, true, false},
      {"INCLUDE_VEGETATION OFF", false, false, false},
      {"INCLUDE_VEGETATION OFF", true, true, false},
      {"INCLUDE_VEGETATION on", false, false, true},
      {"INCLUDE_VEGETATION YES", true, true, true},
  };
  for (const Case& c : cases) {
    veg_def.vegon = c.before;
    ConsoleCapture con;
    EXPECT_TRUE(offer(c.line)) << c.line;
    EXPECT_EQ(veg_def.vegon, c.after) << c.line;
    const std::string out = con.output();
    EXPECT_EQ(out.find("WARNING: ") != std::string::npos, c.warned) << c.line << "\n" << out;
    if (c.warned) {
      EXPECT_NE(out.find("INCLUDE_VEGETATION"), std::string::npos) << out;
      const std::string word = std::string(c.line).substr(19);
      EXPECT_NE(out.find(word), std::string::npos) << out;
    }
  }
}

TEST_F(Vegetation, ValueCardsAndOtherCards) {
  EXPECT_TRUE(offer("VEGETATION_HEIGHT 0.8"));
  EXPECT_EQ(veg_def.vegheight, 0.8f);
  EXPECT_TRUE(offer("VEGETATION_DIAMETER 0.01, ! stems"));
  EXPECT_EQ(veg_def.vegdiam, 0.01f);
  EXPECT_TRUE(offer("VEGETATION_STEM_DENSITY veg.h5 \"Datasets/Stem density\""));
  EXPECT_EQ(veg_def.vegfile, "veg.h5");  // found nowhere: kept as written
  EXPECT_EQ(veg_def.vegpath, "Datasets/Stem density");
  EXPECT_FALSE(veg_def.vegon);  // stored, not switched on
  EXPECT_FALSE(offer("MANNINGS_N_CONSTANT 0.02"));
  EXPECT_FALSE(offer("VEGETATION_HEIGHTS 2.0"));
  EXPECT_EQ(veg_def.vegheight, 0.8f);
}

// A value that cannot be read stops the run naming the card file's line.
TEST_F(Vegetation, UnreadableValueStops) {
  for (const char* line :
       {"VEGETATION_HEIGHT tall", "VEGETATION_DIAMETER", "VEGETATION_STEM_DENSITY veg.h5"}) {
    ConsoleCapture con;
    EXPECT_THROW(offer(line), FatalStop) << line;
    EXPECT_NE(con.output().find("ERROR: "), std::string::npos) << con.output();
  }
}

// The dataset file is taken as written when it exists there, else beside the card file.
TEST_F(Vegetation, DatasetFileBesideTheCardFile) {
  run_def.flowpath = (dir.path() / "").string();
  test::write_file(dir / "veg.h5", "x");
  offer("VEGETATION_STEM_DENSITY veg.h5 Datasets/Stems");
  EXPECT_EQ(veg_def.vegfile, run_def.flowpath + "veg.h5");
  const std::string full = (dir / "veg.h5").string();
  offer("VEGETATION_STEM_DENSITY " + full + " Datasets/Stems");
  EXPECT_EQ(veg_def.vegfile, full);
}

// The stem density of a 3 x 4 grid read from a PLOV file; the ghost cells carry none. A file
// or path that cannot be read stops the run naming both.
TEST_F(Vegetation, StemDensityFromDataset) {
  test::make_cartesian({1, 1, 1}, {1, 1, 1, 1});
  auto& g = grid_def;
  g.idactive.resize_bounds(0, g.ncellsfull, 0);
  for (int n = 1; n <= g.ncellsfull; ++n) g.idactive(n) = n;
  std::vector<float> stems;
  for (int n = 1; n <= 12; ++n) stems.push_back(0.5f * n);
  const std::string file = (dir / "veg.h5").string();
  test::write_scalar_dataset(file, "Datasets/Stems", stems);
  veg_def.vegfile = file;
  veg_def.vegpath = "Datasets/Stems";
  VEG_INIT();
  ASSERT_EQ(veg_def.vegdens.size(), g.ncellstot);
  for (int i = 1; i <= g.ncells; ++i) EXPECT_EQ(veg_def.vegdens(i), 0.5f * i);
  for (int i = g.ncells + 1; i <= g.ncellstot; ++i) EXPECT_EQ(veg_def.vegdens(i), 0.0f);

  for (const auto& [f, p] : std::vector<std::pair<std::string, std::string>>{
           {file, "Datasets/Missing"}, {(dir / "none.h5").string(), "Datasets/Stems"}}) {
    veg_def.vegfile = f;
    veg_def.vegpath = p;
    ConsoleCapture con;
    EXPECT_THROW(VEG_INIT(), FatalStop);
    const std::string out = con.output();
    EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
    EXPECT_NE(out.find(f), std::string::npos) << out;
    EXPECT_NE(out.find(p), std::string::npos) << out;
  }
}

// Vegetation switched on without its stem density stops at the set-up, naming the missing card
// and the line that switched it on (not an empty file and path).
TEST_F(Vegetation, SwitchedOnWithoutStemDensityNamesTheMissingCard) {
  test::make_cartesian({1, 1, 1}, {1, 1, 1, 1});
  card_file_set_text("marsh.zrcards", "! marsh\nINCLUDE_VEGETATION ON\n");
  std::string line;
  card_next_line(line);
  card_next_line(line);
  bool found = false;
  VEG_CARDS("INCLUDE_VEGETATION", found);
  ASSERT_TRUE(found);
  card_file_close();
  ConsoleCapture con("\n");
  EXPECT_THROW(VEG_INIT(), FatalStop);
  const auto lines = con.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "ERROR: Vegetation is on, but no VEGETATION_STEM_DENSITY card gives the stem density");
  EXPECT_EQ(lines[2], "  Line 2 of marsh.zrcards: INCLUDE_VEGETATION ON");
}

// The drag on the diagonal of the momentum equations, by hand: c = 0.5 x 0.75 x 1 x 0.0064 =
// 0.0024; in a 2 m x 1 m cell with 3 stems/m^2, 1 m high, and a velocity scale of 0.4 m/s:
//   depth 2 m:   c x 1^2 / 2 x 3 x 0.4 x 2 = 0.00288 m^3/s
//   depth 0.5 m: c x 0.5^2 / 0.5 x 3 x 0.4 x 2 = c x 0.5 x 2.4 = 0.00288 m^3/s
//   depth 1 m:   c x 1 x 2.4 = 0.00576 m^3/s
// and with stems 0.2 m high in 2 m of water: c x 0.04 / 2 x 2.4 = 0.0001152 m^3/s. The flow step
// uses the friction velocity scale; VEG_DRAG, offered on its own, the current speed.
TEST_F(Vegetation, DragOnTheDiagonalByHand) {
  struct Case {
    float depth, height, expected;
  };
  const Case cases[] = {{2.0f, 1.0f, 0.00288f},
                        {0.5f, 1.0f, 0.00288f},
                        {1.0f, 1.0f, 0.00576f},
                        {2.0f, 0.2f, 0.0001152f}};
  for (const Case& c : cases) {
    for (const bool step : {true, false}) {
      test::make_step_grid(test::GridKind::cartesian);
      veg_def = VegDef{};
      VEG_DEFAULTS();
      veg_def.vegheight = c.height;
      const auto& g = grid_def;
      auto& f = flow_def;
      const int nt = g.ncellstot, i = 5;
      f.uv.resize(nt, 0.0f);
      veg_def.vegdens.resize(nt, 0.0f);
      veg_def.vegdens(i) = 3.0f;
      for (int j = 1; j <= nt; ++j) f.h(j) = 1.0f;
      f.h(i) = c.depth;
      ASSERT_FLOAT_EQ(g.areap(i), 2.0f);
      if (step) {
        fric_def.uelwc.fill(0.4f);
        f.uv.fill(9.0f);  // not used by the flow step
        COEFFSOURCESINK_UV(AP_UPWIND);
        const Array1<float> off = f.sp;
        veg_def.vegon = true;
        COEFFSOURCESINK_UV(AP_UPWIND);
        for (int j = 1; j <= g.ncells; ++j)
          EXPECT_NEAR(off(j) - f.sp(j), j == i ? c.expected : 0.0f, 1e-6f * c.expected)
              << "depth " << c.depth << ", cell " << j;
      } else {
        f.uv.fill(0.4f);
        fric_def.uelwc.fill(9.0f);
        f.sp.fill(0.0f);
        VEG_DRAG();
        for (int j = 1; j <= g.ncells; ++j)
          EXPECT_NEAR(-f.sp(j), j == i ? c.expected : 0.0f, 1e-6f * c.expected)
              << "depth " << c.depth << ", cell " << j;
      }
    }
  }
}

}  // namespace
}  // namespace zor
