// The output cards that take hours read a units word after their times as the run's duration
// does: converted when it is a time unit, refused when it is another kind or no unit at all (it
// stands where the units are read), and let be when it is a comment beginning with "!" or "#".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/stat_def.h"
#include "output/stat_test_util.h"
#include "sediment/sed_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

// The output cards that take times, offered in turn as the card loop offers them.
void time_card_readers(const std::string& card, bool& found) {
  for (test::CardReaderFn reader : {HOTSTART_CARDS, STAT_CARDS, OUTPUT_CARDS}) {
    reader(card, found);
    if (found) return;
  }
}

class TimeUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    test::start_statistics_run(dir.path());
    sed_def = SedDef{};
    STAT_DEFAULTS();
    HOTSTART_DEFAULTS();
  }
  void TearDown() override {
    card_file_close();
    clear_input_files();
    diag_set_path({});
  }
  // Reads the card lines; the console output of a stop is returned with `stopped` set.
  std::string run_cards(const std::string& text, bool& stopped) {
    ConsoleCapture con;
    stopped = false;
    try {
      const auto unclaimed = test::offer_cards(time_card_readers, dir / "bay.zrcards", text);
      EXPECT_TRUE(unclaimed.empty()) << text;
    } catch (const FatalStop&) {
      stopped = true;
    }
    return con.output();
  }
  test::TempDir dir;
};

std::vector<double> list_times(int n) {
  std::vector<double> v;
  const auto& tl = out_def.timelist(n);
  for (int i = 1; i <= tl.count; ++i) v.push_back(tl.times(i));
  return v;
}

// Each card with a time in minutes, seconds, days, hours, a comment and no units word: the value
// the model keeps, in hours (1 min = 1/60 h, 1 s = 1/3600 h, 1 day = 24 h).
TEST_F(TimeUnits, HourCardsConvertTheirUnitsWord) {
  const struct {
    const char* cards;
    double HotDef::*field;
    double hours;
  } cases[] = {
      {"HOT_START_TIME 0.5 min", &HotDef::hotouttime, 0.5 / 60.0},
      {"HOT_START_TIME 90 sec", &HotDef::hotouttime, 90.0 / 3600.0},
      {"HOT_START_TIME 2 days", &HotDef::hotouttime, 48.0},
      {"HOT_START_TIME 1.5 hrs", &HotDef::hotouttime, 1.5},
      {"HOT_START_TIME 1.5 ! after the ramp", &HotDef::hotouttime, 1.5},
      {"HOT_START_TIME 1.5", &HotDef::hotouttime, 1.5},
      {"HOT_START_INTERVAL 0.5 min", &HotDef::hotinterval, 0.5 / 60.0},
      {"HOT_START_INTERVAL 900 sec", &HotDef::hotinterval, 0.25},
      {"AUTO_HOT_START_INTERVAL 30 minutes", &HotDef::hotinterval, 0.5},
      {"INITIAL_CONDITION_TIME 0.5 min", &HotDef::inittime, 0.5 / 60.0},
      {"INITIAL_CONDITION_TIME 36 s", &HotDef::inittime, 0.01},
      {"INITIAL_CONDITION_TIME 24.5 # hours", &HotDef::inittime, 24.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    HOTSTART_DEFAULTS();
    bool stopped = false;
    const std::string out = run_cards(std::string(c.cards) + "\n", stopped);
    ASSERT_FALSE(stopped) << out;
    EXPECT_NEAR(hot_def.*c.field, c.hours, 1e-12 * (1.0 + c.hours));
  }
}

// The statistics windows, kept in seconds: the units word follows the values the card gives.
TEST_F(TimeUnits, StatisticsWindowsConvertTheirUnitsWord) {
  const struct {
    const char* cards;
    double start, end, interval;  // s; -1 where the card leaves the default
  } cases[] = {
      {"FLOW_STATISTICS 0 1800 600 sec", 0.0, 1800.0, 600.0},
      {"FLOW_STATISTICS 0 30 10 min", 0.0, 1800.0, 600.0},
      {"HYDRO_STATISTICS 1 2 days", 86400.0, 172800.0, -1.0},
      {"FLOW_STATISTICS 0 48 2 hrs", 0.0, 172800.0, 7200.0},
      {"FLOW_STATISTICS 0 48 2 ! start, end, interval", 0.0, 172800.0, 7200.0},
      {"FLOW_STATISTICS 0 48 2", 0.0, 172800.0, 7200.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    STAT_DEFAULTS();
    bool stopped = false;
    const std::string out = run_cards(std::string(c.cards) + "\n", stopped);
    ASSERT_FALSE(stopped) << out;
    const auto& w = stat_def.flow;
    EXPECT_TRUE(w.on);
    EXPECT_NEAR(w.tstart, c.start, 1e-9);
    EXPECT_NEAR(w.tend, c.end, 1e-9);
    EXPECT_NEAR(w.tinterval, c.interval, 1e-9);
  }
}

// The times of a list after its count, in hours.
TEST_F(TimeUnits, TimeListsConvertTheirUnitsWord) {
  const struct {
    const char* cards;
    int list;
    std::vector<double> hours;
  } cases[] = {
      {"TIME_LIST_2 1 0 30 10 min", 2, {0.0, 1.0 / 6.0, 2.0 / 6.0, 0.5}},
      {"TIME_LIST_1 2 0 3600 1800 7200 7200 0 sec", 1, {0.0, 0.5, 1.0, 2.0}},
      {"TIME_LIST_3 1 0 1 1 days ! daily", 3, {0.0, 24.0}},
      // The units word follows the last value, on the line the card runs on to.
      {"TIME_LIST_4 1 0\n  90 45 min", 4, {0.0, 0.75, 1.5}},
      {"TIME_SERIES_1 3 15 45 90 min", 1, {0.25, 0.75, 1.5}},
      {"TIME_SERIES_2 2 1 2 ! hours", 2, {1.0, 2.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    bool stopped = false;
    const std::string out = run_cards(std::string(c.cards) + "\n", stopped);
    ASSERT_FALSE(stopped) << out;
    const std::vector<double> got = list_times(c.list);
    ASSERT_EQ(got.size(), c.hours.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.hours[k], 1e-12) << k;
  }
}

// The intervals of the observation cells' text files, kept in seconds.
TEST_F(TimeUnits, ObservationIntervalsConvertTheirUnitsWord) {
  const struct {
    const char* cards;
    int group;
    float seconds;
  } cases[] = {
      {"TIME_SERIES_INCREMENT 2 min", 1, 120.0f},
      {"TIME_SERIES_INCREMENT 60", 1, 60.0f},
      {"FLOW_RATE_INCREMENT 0.25 hrs", 2, 900.0f},
      {"Q_TRANS_RATE_INCREMENT 30 sec ! half a minute", 3, 30.0f},
      {"BED_COMPOSITION_INCREMENT 1 days", 4, 86400.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    bool stopped = false;
    const std::string out = run_cards(std::string(c.cards) + "\n", stopped);
    ASSERT_FALSE(stopped) << out;
    EXPECT_FLOAT_EQ(out_def.obsgrp(c.group).increment, c.seconds);
  }
}

// A word where the units are read that is no unit of time, or a number after the units word,
// stops the run at the card's line.
TEST_F(TimeUnits, WordsThatAreNoTimeUnitStopAtTheLine) {
  const struct {
    const char* cards;
    const char* message;
  } cases[] = {
      {"HOT_START_TIME 2 comment", " Unknown unit type: comment"},
      {"HOT_START_INTERVAL 2 mns", " Unknown unit type: mns"},
      {"INITIAL_CONDITION_TIME 2 m", "ERROR: To and From Units do not match"},
      {"FLOW_STATISTICS 0 30 10 minuts", " Unknown unit type: minuts"},
      {"SED_STATISTICS 0 30 10 ft", "ERROR: To and From Units do not match"},
      {"SED_STATISTICS 3 x 9", " Unknown unit type: x"},
      {"FLOW_STATISTICS 0 30 10 min 5", "ERROR: Card FLOW_STATISTICS on line 1 of " /* file */},
      {"TIME_LIST_1 1 0 24 1 output times", " Unknown unit type: output"},
      {"TIME_SERIES_3 2 1 2 kg", "ERROR: To and From Units do not match"},
      {"TIME_LIST_2 1 0 30 10 min 5", "holds more values than it takes: 5"},
      {"TIME_SERIES_INCREMENT 2 minuten", " Unknown unit type: minuten"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    bool stopped = false;
    const std::string out = run_cards(std::string(c.cards) + "\n", stopped);
    EXPECT_TRUE(stopped);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find("Line 1 of " + (dir / "bay.zrcards").string() + ": " + c.cards),
              std::string::npos)
        << out;
  }
}

}  // namespace
}  // namespace zor
