// A card written twice in the card file: the later line acts, as each reader overwrites what an
// earlier line set, and the card loop warns naming both lines and the one that acts. Cards that
// add a record each time (save points, cell strings, structures) and blocks (boundaries, met
// stations) are lists, not one setting written twice: they add without a word.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/console.h"
#include "physics/feature.h"
#include "support/run_fixture.h"
#include "wind/wind_def.h"

namespace zor {
namespace {
namespace twice {

class CardWrittenTwice : public test::RunTest {
 protected:
  // Reads the card file made of `text`; returns the console output.
  std::string read(const std::string& text) {
    file = dir.path().string() + "/case.zrcards";
    test::write_file(file, text + "END_PARAMETERS\n");
    run_def.flowfile = file;
    run_def.flowpath = dir.path().string() + "/";
    ConsoleCapture con;
    flow_cards(flow_feature_table());
    return con.output();
  }
  std::string file;
};

TEST_F(CardWrittenTwice, TheLaterLineActsAndTheRunSaysSoNamingBothLines) {
  struct Case {
    const char* what;
    std::string text;
    int first, later;  // the lines of the card's last two occurrences
    const char* card;
    std::function<bool()> later_acts;
  };
  const Case cases[] = {
      {"a setting", "MANNINGS_N_CONSTANT 0.02\nMANNINGS_N_CONSTANT 0.03\n", 1, 2,
       "MANNINGS_N_CONSTANT", [] { return fric_def.fricval == 0.03f; }},
      {"with other cards between",
       "DURATION_RUN 2.0 hrs\nHYDRO_TIMESTEP 60 sec\n! a comment\n\nDURATION_RUN 3.0 hrs\n", 1, 5,
       "DURATION_RUN", [] { return run_def.timeend == 3.0 * 3600.0; }},
      {"three times: the third acts",
       "WIND_DRAG_COEFFICIENT 0.5\nWIND_DRAG_COEFFICIENT 0.6\nWIND_DRAG_COEFFICIENT 0.7\n", 2, 3,
       "WIND_DRAG_COEFFICIENT", [] { return wind_def.wdragcoef == 0.7f; }},
      {"a time list of one number", "TIME_LIST_1 1 0.0 6.0 1.0\nTIME_LIST_1 1 0.0 6.0 2.0\n", 1, 2,
       "TIME_LIST_1", [] { return out_def.timelist(1).times.size() == 4; }},
      {"the input version", "ZOR_VERSION 3.1\nZOR_VERSION 3.8\n", 1, 2, "ZOR_VERSION",
       [] { return run_def.inpversion == 3.8f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const std::string out = read(c.text);
    EXPECT_TRUE(c.later_acts()) << out;
    EXPECT_NE(out.find(std::string("WARNING: Card ") + c.card + " is written twice in " + file),
              std::string::npos)
        << out;
    for (const int line : {c.first, c.later}) {
      // The line as written, found by its number in the case's text.
      std::size_t at = 0;
      for (int k = 1; k < line; ++k) at = c.text.find('\n', at) + 1;
      const std::string written = c.text.substr(at, c.text.find('\n', at) - at);
      EXPECT_NE(out.find("  Line " + std::to_string(line) + ": " + written), std::string::npos)
          << out;
    }
    EXPECT_NE(out.find("  Line " + std::to_string(c.later) + " acts; line " +
                       std::to_string(c.first) + " is not used"),
              std::string::npos)
        << out;
  }
}

TEST_F(CardWrittenTwice, ListsAndBlocksAddWithoutAWord) {
  const std::string cases[] = {
      "SAVE_POINT \"Upstream\" 0 52.5 7.5 HYDRO\nSAVE_POINT \"Downstream\" 0 152.5 7.5 HYDRO\n",
      "MET_STATION_BEGIN\n  NAME A\nMET_STATION_END\nMET_STATION_BEGIN\n  NAME B\n"
      "MET_STATION_END\n",
      "SALINITY_CELLSTRING a.bid 1\nSALINITY_CELLSTRING a.bid 2\n",
      "MANNINGS_N_CONSTANT 0.02\n! MANNINGS_N_CONSTANT 0.03\nMANNINGS_N_CONSTANT_X 0.03\n",
      "TIME_LIST_1 1 0.0 6.0 1.0\nTIME_LIST_2 1 0.0 6.0 2.0\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    SetUp();
    const std::string out = read(text);
    EXPECT_EQ(out.find("written twice"), std::string::npos) << out;
  }
  SetUp();
  read(cases[0]);
  EXPECT_EQ(out_def.saveptgrp(1).npts + out_def.saveptgrp(2).npts + out_def.saveptgrp(3).npts +
                out_def.saveptgrp(4).npts,
            2);
  SetUp();
  read(cases[1]);
  EXPECT_EQ(wind_def.nmetsta, 2);
}

}  // namespace twice
}  // namespace
}  // namespace zor
