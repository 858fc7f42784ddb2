#include <gtest/gtest.h>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "flow/feature.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Offers one card line to the hydrodynamic card reader as the card loop does.
bool offer(const std::string& line) {
  card_file_set_text("case.zrcards", line + "\n");
  std::string l;
  card_next_line(l);
  const std::string card = l.substr(0, l.find(' '));
  bool found = false;
  HYDRO_CARDS(card, found);
  return found;
}

class HydroCards : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    diag_set_path({});
    HYDRO_DEFAULTS();
  }
};

TEST_F(HydroCards, TimeSettings) {
  ConsoleCapture con;
  EXPECT_TRUE(offer("HYDRO_TIMESTEP 10 min"));
  EXPECT_DOUBLE_EQ(run_def.dtime0, 600.0);
  EXPECT_DOUBLE_EQ(run_def.dtime1, 600.0);
  EXPECT_TRUE(offer("DURATION_RUN 2 days"));
  EXPECT_DOUBLE_EQ(run_def.timeend, 172800.0);
  EXPECT_TRUE(offer("SIMULATION_DURATION 3.5"));  // hours by default
  EXPECT_DOUBLE_EQ(run_def.timeend, 12600.0);
  EXPECT_TRUE(offer("DURATION_RAMP 2"));  // days by default
  EXPECT_DOUBLE_EQ(run_def.rampdur, 48.0);
  EXPECT_TRUE(offer("DURATION_RAMP 2 hrs"));
  EXPECT_DOUBLE_EQ(run_def.rampdur, 2.0);
  EXPECT_TRUE(offer("SPIN_UP_ITERATIONS 4"));
  EXPECT_EQ(run_def.nspinup, 4);
  EXPECT_TRUE(offer("IMPLICIT_WEIGHTING_FACTOR 1.5"));
  EXPECT_FLOAT_EQ(run_def.wtsch, 1.0f);
  EXPECT_TRUE(offer("TEMPORAL_SCHEME three-level"));  // the word is compared with its case
  EXPECT_FLOAT_EQ(run_def.wtsch, 0.0f);
  EXPECT_TRUE(offer("DEBUG_MODE ON"));
  EXPECT_TRUE(run_def.debugmode);
  EXPECT_FALSE(offer("GRID_FILE grid.h5"));
}

TEST_F(HydroCards, StartOnTheMorningOfNewYearsDay) {
  ConsoleCapture con;
  EXPECT_TRUE(offer("STARTING_DATE_TIME 2013-01-01 06:00:00"));
  EXPECT_DOUBLE_EQ(run_def.tstartyrhrs, 6.0);
  EXPECT_EQ(run_def.doystart, 0);
  // 2013-01-01 is day 41275 after 30 December 1899.
  EXPECT_DOUBLE_EQ(run_def.jdaystart, 41275.25);
}

TEST_F(HydroCards, TimeStepLimits) {
  {
    ConsoleCapture con;
    EXPECT_TRUE(offer("HYDRO_TIMESTEP 0.5"));
    EXPECT_DOUBLE_EQ(run_def.dtime0, 0.5);
    EXPECT_NE(con.output().find("WARNING: Extremely small time step for implicit scheme"),
              std::string::npos);
  }
  ConsoleCapture con;
  EXPECT_THROW(offer("HYDRO_TIMESTEP 0"), FatalStop);
  EXPECT_NE(con.output().find("ERROR: Invalid time step:"), std::string::npos);
}

}  // namespace
}  // namespace zor
