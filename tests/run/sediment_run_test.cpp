// Sediment transport is not built yet: a run that switches it on stops in the sediment set-up
// with an error naming the card, before any flow step; with it off the run ends normally.
#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "support/dambreak_case.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

class SedimentRun : public test::RunTest {
 protected:
  // The dam break for two steps, with `sedcard` among its cards.
  std::string write_case(const std::string& sedcard) {
    const std::string d = dir.path().string() + "/";
    test::write_file(d + "dam.zrcards", test::write_dambreak(d) + sedcard +
                                            "\nHYDRO_TIMESTEP 2.0 sec\nDURATION_RUN 4 sec\n"
                                            "END_PARAMETERS\n");
    return d + "dam.zrcards";
  }

  // Runs the program's feature table on the card file; counts the flow steps taken. The card
  // CALC_SEDIMENT_TRANSPORT switches sediment transport as its reader does.
  bool run(const std::string& card, int& steps, std::string& console) {
    const char* argv[] = {"zor", card.c_str()};
    ConsoleCapture con;
    RUN_MODE_SETUP(2, argv);
    BANNER_PRINT();
    FeatureTable t = flow_feature_table();
    for (auto& reader : t.card_readers) {
      if (reader.name != "SED_CARDS") continue;
      const auto read = reader.read;
      reader.read = [read](const std::string& c, bool& found) {
        read(c, found);
        if (!found && c == "CALC_SEDIMENT_TRANSPORT") {
          found = true;
          const std::string line = test::read_file(run_def.flowfile);
          sed_def.sedtrans = line.find("CALC_SEDIMENT_TRANSPORT ON") != std::string::npos;
        }
      };
    }
    t.initialise.run = [&t] { flow_init(t); };
    const FeatureCall step = t.flow_imp;
    t.flow_imp.run = [step, &steps] {
      ++steps;
      feature_call(step);
    };
    bool stopped = false;
    try {
      flow_time_loop(t);
    } catch (const FatalStop&) {
      stopped = true;
    }
    console = con.output();
    return stopped;
  }
};

TEST_F(SedimentRun, SedimentOnStopsInTheSetUpWithAnErrorNamingTheCard) {
  const std::string card = write_case("CALC_SEDIMENT_TRANSPORT ON");
  int steps = 0;
  std::string console;
  EXPECT_TRUE(run(card, steps, console));
  EXPECT_TRUE(sed_def.sedtrans);
  EXPECT_EQ(steps, 0);
  const std::string error = "ERROR: Sediment transport is not built yet in this version";
  EXPECT_NE(console.find(error + "\n  Card CALC_SEDIMENT_TRANSPORT ON in: " + card),
            std::string::npos)
      << console;
  EXPECT_NE(test::read_file(run_def.diagfile).find(error), std::string::npos) << run_def.diagfile;
}

TEST_F(SedimentRun, SedimentOffRunsToTheEnd) {
  const std::string card = write_case("CALC_SEDIMENT_TRANSPORT OFF");
  int steps = 0;
  std::string console;
  EXPECT_FALSE(run(card, steps, console)) << console;
  EXPECT_FALSE(sed_def.sedtrans);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(console.find("not built yet"), std::string::npos);
}

}  // namespace
}  // namespace zor
