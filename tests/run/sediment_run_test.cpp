// A card file with sediment cards and blocks runs the flow when CALC_SEDIMENT_TRANSPORT is OFF:
// every card is claimed (none is " not found"), and the cards' own warnings show. With it ON
// the sediment set-up runs (its summary in the diagnostic file), then the flow and sediment
// steps to the end of the run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/input_files.h"
#include "grid/grid_make.h"
#include "run/feature.h"
#include "support/cart_grid.h"
#include "support/dambreak_case.h"
#include "support/run_fixture.h"
#include "support/test_constants.h"

namespace zor {
namespace {

// A capacity formula and a total-load correction the sediment step has.
constexpr const char* kBuiltSettings =
    "TRANSPORT_FORMULA VAN_RIJN\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 0.3\n";

class SedimentRun : public test::RunTest {
 protected:
  // The dam break for two steps of 2 s, with `calc` on the card CALC_SEDIMENT_TRANSPORT, a
  // porosity well below that of natural sand, and one grain size or (`blocks`) two size-class
  // blocks and a bed-layer block, then the cards `extra`.
  std::string write_case(const std::string& calc, bool blocks = false,
                         const std::string& extra = "") {
    const std::string d = dir.path().string() + "/";
    const std::string sizes = blocks ? "SEDIMENT_SIZE_CLASS_BEGIN\n"
                                       "  NAME fine\n"
                                       "  DIAMETER 0.1\n"
                                       "SEDIMENT_SIZE_CLASS_END\n"
                                       "SEDIMENT_SIZE_CLASS_BEGIN\n"
                                       "  NAME coarse\n"
                                       "  DIAMETER 0.4\n"
                                       "SEDIMENT_SIZE_CLASS_END\n"
                                       "BED_LAYER_BEGIN\n"
                                       "  LAYER 1\n"
                                       "  FRACTIONS 2 0.5 0.5\n"
                                       "BED_LAYER_END\n"
                                     : "SEDIMENT_GRAIN_SIZE 0.2 mm\n";
    test::write_file(d + "dam.zrcards", test::write_dambreak(d) + "CALC_SEDIMENT_TRANSPORT " +
                                            calc + "\nSEDIMENT_POROSITY 0.1\n" + sizes + extra +
                                            "HYDRO_TIMESTEP 2.0 sec\nDURATION_RUN 4 sec\n"
                                            "END_PARAMETERS\n");
    return d + "dam.zrcards";
  }
};

TEST_F(SedimentRun, CardsAreReadAndTheFlowRunsWithSedimentOff) {
  for (const bool blocks : {false, true}) {
    SCOPED_TRACE(blocks ? "blocks" : "one grain size");
    std::string console;
    EXPECT_EQ(test::run_program(write_case("OFF", blocks), console), 0) << console;
    EXPECT_EQ(console.find(" not found"), std::string::npos) << console;
    EXPECT_NE(console.find("WARNING: Extremely low sediment porosity specified."),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find("not built yet"), std::string::npos);
  }
}

TEST_F(SedimentRun, SedimentOnSetsUpTheSedimentAndRunsToTheEnd) {
  for (const bool blocks : {false, true}) {
    SCOPED_TRACE(blocks ? "blocks" : "one grain size");
    std::filesystem::remove(dir.path() / "ZOR_DIAG.txt");
    std::string console;
    EXPECT_EQ(test::run_program(write_case("ON", blocks, kBuiltSettings), console), 0) << console;
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    EXPECT_NE(console.find("Flow: iter"), std::string::npos) << console;
    EXPECT_NE(console.find(" Sediment: iter      Ctk_res"), std::string::npos) << console;
    // A graded bed reports the change of the bed composition in its statistics line.
    EXPECT_EQ(console.find(", dpbk(") != std::string::npos, blocks) << console;
    EXPECT_NE(diag_text().find("  Hardbottom:                   OFF"), std::string::npos)
        << diag_text();
    // The set-up sized the arrays of the sediment step to every cell and class.
    const auto& s = sed_def;
    EXPECT_EQ(s.nsed, blocks ? 2 : 1);
    EXPECT_EQ(s.Ctk.size(1), grid_def.ncellstot);
    EXPECT_EQ(s.Ctk.size(2), s.nsed);
    EXPECT_EQ(s.hardbot.size(), grid_def.ncellstot);
  }
}

// Avalanching runs with the step: the set-up sizes its work arrays, the step ends normally,
// and the dam break's flat bed gives no iteration-limit line.
TEST_F(SedimentRun, AvalanchingRunsTheStep) {
  std::string console;
  EXPECT_EQ(test::run_program(write_case("ON", false, "USE_AVALANCHING ON\n"), console), 0)
      << console;
  EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
  EXPECT_NE(console.find(" Sediment: iter      Ctk_res"), std::string::npos) << console;
  EXPECT_EQ(console.find("Aval iter"), std::string::npos) << console;
  EXPECT_TRUE(sed_def.avalanching);
  EXPECT_EQ(sed_def.dzbface.size(1), grid_def.ncellstot);
  EXPECT_EQ(sed_def.dzbface.size(2), grid_def.nmaxfaces);
}

// The bed-slope corrections DEY and BAILARD run the step on a single-size bed; WU, which has no
// correction attached, runs it with one warning saying so.
TEST_F(SedimentRun, BedSlopeCorrectionsRunTheStep) {
  const std::string wu_warning = "WARNING: Bed-slope transport correction WU is not available";
  for (const char* word : {"DEY", "BAILARD", "WU"}) {
    SCOPED_TRACE(word);
    std::string console;
    const std::string cards = std::string("BEDSLOPE_TRANSPORT_FORMULATION ") + word + "\n";
    EXPECT_EQ(test::run_program(write_case("ON", false, cards), console), 0) << console;
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    EXPECT_NE(console.find(" Sediment: iter      Ctk_res"), std::string::npos) << console;
    const auto first = console.find(wu_warning);
    EXPECT_EQ(first != std::string::npos, std::string(word) == "WU") << console;
    if (first != std::string::npos) {
      EXPECT_EQ(console.find(wu_warning, first + 1), std::string::npos) << "warned twice";
    }
    // The correction factors and capacities stay finite.
    const auto& s = sed_def;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      EXPECT_TRUE(std::isfinite(s.varsigma(i, 1))) << i;
      EXPECT_TRUE(std::isfinite(s.CtstarP(i, 1))) << i;
      EXPECT_GE(s.CtstarP(i, 1), 0.0f) << i;
    }
  }
}

// Every capacity formula and concentration profile runs the step on a single-size bed: the
// defaults (LUND-TEVO, the exponential profile), Wu with the Rouse profile, Soulsby and
// Watanabe with the constant factor.
TEST_F(SedimentRun, CapacitiesAndProfilesRunTheStep) {
  for (const char* cards : {"", "TRANSPORT_FORMULA WU\nCONCENTRATION_PROFILE ROUSE\n",
                            "TRANSPORT_FORMULA SOULSBY\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 0.5\n",
                            "TRANSPORT_FORMULA WATANABE\nCONCENTRATION_PROFILE LUND-TEVO\n"}) {
    SCOPED_TRACE(cards);
    std::string console;
    EXPECT_EQ(test::run_program(write_case("ON", false, cards), console), 0) << console;
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    EXPECT_NE(console.find(" Sediment: iter      Ctk_res"), std::string::npos) << console;
    // The correction factor stays within its bounds wherever it is computed.
    const auto& btk = sed_def.btk;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      EXPECT_GE(btk(i, 1), 0.1f) << i;
      EXPECT_LE(btk(i, 1), 1.0f) << i;
    }
  }
}

// A graded bed through the flow initialisation: five size classes, the mixing layer log-normal
// about a median from a D50 dataset (0.2 mm in the west half of a 6 x 2 grid, 0.4 mm in the
// east half) with a geometric standard deviation of 1.5, and the four layers below taking its
// composition and thickness.
TEST_F(SedimentRun, GradedBedFromAMedianDatasetThroughTheFlowInitialisation) {
  const std::string d = dir.path().string() + "/";
  CartGridDescription grid = test::square_cell_grid(6, 2, 10.0, 1.0f);
  std::vector<float> d50mm(12);
  for (int n = 0; n < 12; ++n) d50mm[static_cast<std::size_t>(n)] = n % 6 < 3 ? 0.2f : 0.4f;
  grid.datasets.emplace_back("D50", d50mm);
  ASSERT_EQ(grid_write_cart_file(d + "graded_grid.h5", grid), "");
  std::string cards = test::grid_card_lines("graded_grid.h5");
  cards +=
      "WATER_PONDING ON\nHYDRO_TIMESTEP 2.0 sec\nDURATION_RUN 4 sec\n"
      "CALC_SEDIMENT_TRANSPORT ON\n"
      "MULTIPLE_GRAIN_SIZES 5 0.1 0.15 0.25 0.4 0.7\n"
      "BED_LAYER_BEGIN\n"
      "  LAYER 1\n"
      "  THICKNESS 0.1\n"
      "  COMPOSITION D50_SIGMA\n"
      "  SIGMA 1.5\n"
      "  D50_DATASET graded_grid.h5 \"Grid/Datasets/D50\"\n"
      "BED_LAYER_END\n"
      "END_PARAMETERS\n";
  test::write_file(d + "graded.zrcards", cards);
  {
    ConsoleCapture quiet;
    const std::string card = d + "graded.zrcards";
    test::set_up_program(card, true);
  }
  const auto& s = sed_def;
  const auto& g = grid_def;
  ASSERT_EQ(s.nsed, 5);
  ASSERT_EQ(s.nlay, 5);
  EXPECT_FALSE(s.singlesize);
  // Class limits: geometric means inside, mirrored in logarithm at both ends (m).
  const std::vector<double> dmm = {0.1, 0.15, 0.25, 0.4, 0.7};
  std::vector<double> lim(6);
  for (int k = 1; k <= 4; ++k) lim[k] = std::sqrt(dmm[k - 1] * dmm[k]);
  lim[0] = dmm[0] * dmm[0] / lim[1];
  lim[5] = dmm[4] * dmm[4] / lim[4];
  for (int k = 1; k <= 6; ++k)
    EXPECT_NEAR(s.diamlim(k), lim[static_cast<std::size_t>(k - 1)] * 1e-3, 1e-9) << k;
  for (int i = 1; i <= g.ncells; ++i) {
    SCOPED_TRACE(i);
    // The share of the log-normal distribution between the class limits, from the normal
    // distribution function Phi(z) = erfc(-z / sqrt 2) / 2 of z = ln(d / median) / ln 1.5; the
    // finest class also holds what lies below it and the coarsest what lies above.
    const double median = g.x(i) < 30.0f ? 0.2 : 0.4;
    const auto phi = [&](std::size_t k) {
      if (k == 0) return 0.0;
      if (k == 5) return 1.0;
      return 0.5 * std::erfc(-std::log(lim[k] / median) / std::log(1.5) / std::sqrt(2.0));
    };
    std::vector<double> f(5);
    for (std::size_t k = 0; k < 5; ++k) f[k] = phi(k + 1) - phi(k);
    for (int j = 1; j <= 5; ++j) {
      float layer_sum = 0.0f;
      for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(s.pbk(i, k, j), f[static_cast<std::size_t>(k - 1)], 1e-5)
            << "class " << k << " layer " << j;
        layer_sum += s.pbk(i, k, j);
      }
      EXPECT_NEAR(layer_sum, 1.0f, 1e-5f) << j;
      // Every layer is 0.1 m thick: the layers below take the thickness of layer 1.
      EXPECT_FLOAT_EQ(s.db(i, j), 0.1f) << j;
    }
    // The median of the discretised mixing layer lies within its class of the given median.
    EXPECT_NEAR(std::log(s.d50(i)), std::log(median * 1e-3), 0.25) << s.d50(i);
    EXPECT_GT(s.d90(i), s.d50(i));
  }
  // The median dataset's file is an input of the run: no output may replace it.
  EXPECT_TRUE(is_input_file(d + "graded_grid.h5"));
  const std::string diag = diag_text();
  // The set-up hands layer 1's composition code down to the layers below, so the summary
  // describes each layer on its own.
  EXPECT_NE(diag.find("   Bed Layer:  1\n    Layer Thickness Method:     CONSTANT\n"),
            std::string::npos)
      << diag;
  EXPECT_NE(diag.find("    Composition Method:         D50_SIGMA\n"), std::string::npos);
}

}  // namespace
}  // namespace zor
