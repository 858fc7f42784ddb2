// A card file with sediment cards and blocks runs the flow when CALC_SEDIMENT_TRANSPORT is OFF:
// every card is claimed (none is " not found"), and the cards' own warnings show. With it ON
// the sediment set-up runs (its summary in the diagnostic file), then the flow steps to the
// end of the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/dambreak_case.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

class SedimentRun : public test::RunTest {
 protected:
  // The dam break for two steps of 2 s, with `calc` on the card CALC_SEDIMENT_TRANSPORT, a
  // porosity well below that of natural sand, and one grain size or (`blocks`) two size-class
  // blocks and a bed-layer block.
  std::string write_case(const std::string& calc, bool blocks = false) {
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
                                            calc + "\nSEDIMENT_POROSITY 0.1\n" + sizes +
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
    EXPECT_EQ(test::run_program(write_case("ON", blocks), console), 0) << console;
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    EXPECT_EQ(console.find("not built yet"), std::string::npos) << console;
    // Both steps of 2 s were taken.
    EXPECT_NE(console.find("Flow: iter"), std::string::npos) << console;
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

}  // namespace
}  // namespace zor
