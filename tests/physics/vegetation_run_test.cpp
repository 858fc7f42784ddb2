// Whole runs of the program with vegetation cards: the dam break of the example in a basin
// full of stems runs slower than without them, and a stem-density dataset that cannot be read
// stops the run naming the file and the path.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "physics/dataset_file.h"
#include "physics/feature.h"
#include "support/dambreak_case.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

class VegetationRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    d = dir.path().string() + "/";
    header = test::write_dambreak(d);
    test::write_scalar_dataset(d + "dam_veg.h5", "Datasets/Stem_Density",
                               std::vector<float>(120, 200.0f));
  }

  // Runs the dam break (30 s) with the extra cards; returns the exit status.
  int run(const std::string& extra, std::string& console) {
    const std::string cards =
        header + "DURATION_RUN 30.0 sec\nHYDRO_TIMESTEP 2.0 sec\n" + extra + "END_PARAMETERS\n";
    test::write_file(d + "dam.zrcards", cards);
    veg_def = VegDef{};  // as at program start: nothing else resets the switch
    return test::run_program(d + "dam.zrcards", console);
  }

  // The largest |u| the last step printed (", U(  cell)=  value").
  static double last_umax(const std::string& out) {
    const auto at = out.rfind(", U(");
    if (at == std::string::npos) return -1.0;
    const auto eq = out.find('=', at);
    return std::fabs(std::stod(out.substr(eq + 1, 8)));
  }

  std::string d;
  std::string header;  // the card lines of the grid, the initial levels and the start
};

// 200 stems/m^2 over the whole basin, the dataset named without a directory and found beside
// the card file: the fastest current after 30 s is well below the one without stems.
TEST_F(VegetationRun, StemsSlowTheDamBreak) {
  std::string bare, veg;
  ASSERT_EQ(run("", bare), 0) << bare;
  ASSERT_EQ(run("INCLUDE_VEGETATION ON\nVEGETATION_STEM_DENSITY dam_veg.h5 "
                "Datasets/Stem_Density\nVEGETATION_HEIGHT 0.5\n",
                veg),
            0)
      << veg;
  const double u0 = last_umax(bare), u1 = last_umax(veg);
  ASSERT_GT(u0, 0.1) << bare;
  EXPECT_GT(u1, 0.0) << veg;
  EXPECT_LT(u1, 0.7 * u0) << "with stems " << u1 << ", without " << u0;
  // Stems stored but not switched on change nothing.
  std::string off;
  ASSERT_EQ(run("VEGETATION_STEM_DENSITY dam_veg.h5 Datasets/Stem_Density\n", off), 0) << off;
  EXPECT_EQ(last_umax(off), u0);
}

TEST_F(VegetationRun, UnreadableStemDensityStopsTheRun) {
  struct Case {
    std::string file, path;
  };
  for (const Case& c :
       {Case{"dam_veg.h5", "Datasets/Nothing"}, Case{"none.h5", "Datasets/Stem_Density"}}) {
    std::string out;
    EXPECT_EQ(
        run("INCLUDE_VEGETATION ON\nVEGETATION_STEM_DENSITY " + c.file + " " + c.path + "\n", out),
        1)
        << out;
    EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
    EXPECT_NE(out.find(c.file), std::string::npos) << out;
    EXPECT_NE(out.find(c.path), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace zor
