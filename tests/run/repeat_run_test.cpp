// One case run twice in one process, each time in the same folder holding the same inputs:
// the second run leaves the same files as the first (solution datasets bit for bit, text files
// line by line apart from dates and timings) and prints the same console lines. Each case
// makes the run use state that lives between calls: the constituent terms of a tidal string,
// the open Tecplot history, the observation-cell series, the structure report files, the
// marks of a rubble mound, the hot-start datasets and the warning of datasets that already
// hold later times.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/plov_records.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = (fs::path(ZOR_TEST_DATA_DIR) / "../../examples").lexically_normal();

// Text with dates, clock times and timings masked, line by line.
std::vector<std::string> masked_lines(const std::string& text) {
  static const std::regex date(R"(\d{4}-\d{2}-\d{2}( \d{2}:\d{2}(:\d{2})?)?)");
  static const std::regex clock(R"(\d{1,2}:\d{2}:\d{2})");
  static const std::regex timing(
      R"((Computational Speed|Elapsed|elapsed|Clock|clock|CPU time|Time taken).*)");
  std::vector<std::string> lines;
  std::istringstream s(text);
  std::string l;
  while (std::getline(s, l)) {
    l = std::regex_replace(l, date, "DATE");
    l = std::regex_replace(l, clock, "CLOCK");
    l = std::regex_replace(l, timing, "$1 MASKED");
    lines.push_back(l);
  }
  return lines;
}

// What a run left in its folder and printed.
struct Outputs {
  test::RunRecords plov;                                 // file -> dataset path
  std::map<std::string, std::vector<std::string>> text;  // file -> masked lines
  std::vector<std::string> console;
};

struct Case {
  const char* name;
  const char* example;  // folder under examples/ copied into the case folder
  const char* card;     // card file of the run that is repeated
  // Changes the copied example (shorter runs, more outputs) and may run a first run whose
  // files the repeated run then finds.
  std::function<void(const fs::path& folder)> prepare;
  std::vector<std::string> made;  // files the repeated run must leave (its state was used)
  std::string printed;            // console text the repeated run must print, or ""
};

// Replaces `from` by `to` in the card file `card` of the folder.
void edit_card(const fs::path& card, const std::string& from, const std::string& to) {
  std::string text = test::read_file(card);
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << card;
  text.replace(at, from.size(), to);
  test::write_file(card, text);
}

class RepeatRun : public test::RunTest, public ::testing::WithParamInterface<Case> {
 protected:
  // The folder the runs use, filled again from the pristine copy before each run.
  void restore() {
    fs::remove_all(folder());
    fs::copy(pristine(), folder(), fs::copy_options::recursive);
  }
  fs::path folder() const { return dir.path() / "case"; }
  fs::path pristine() const { return dir.path() / "pristine"; }

  Outputs run_once() {
    restore();
    Outputs o;
    std::string console;
    EXPECT_EQ(test::run_program((folder() / GetParam().card).string(), console), 0) << console;
    o.console = masked_lines(console);
    for (const auto& e : fs::directory_iterator(folder())) {
      const std::string name = e.path().filename().string();
      if (e.path().extension() == ".h5")
        o.plov[name] = test::read_all_records(e.path().string());
      else
        o.text[name] = masked_lines(test::read_file(e.path()));
    }
    return o;
  }
};

TEST_P(RepeatRun, SecondRunInOneProcessLeavesTheFilesOfTheFirst) {
  const Case& c = GetParam();
  fs::create_directories(pristine());
  for (const auto& e : fs::directory_iterator(kExamples / c.example))
    fs::copy_file(e.path(), pristine() / e.path().filename());
  c.prepare(pristine());

  const Outputs first = run_once();
  const Outputs second = run_once();

  for (const auto& f : c.made) {
    EXPECT_TRUE(first.text.count(f) + first.plov.count(f) > 0) << f << " not made";
  }
  if (!c.printed.empty()) {
    const auto shows = [&c](const std::vector<std::string>& lines) {
      for (const auto& l : lines)
        if (l.find(c.printed) != std::string::npos) return true;
      return false;
    };
    EXPECT_TRUE(shows(first.console)) << "first run does not print: " << c.printed;
    EXPECT_TRUE(shows(second.console)) << "second run does not print: " << c.printed;
  }

  // The same files, PLOV datasets bit for bit.
  test::expect_same_records(first.plov, second.plov);
  EXPECT_EQ(second.text.size(), first.text.size());
  for (const auto& [file, lines] : first.text) {
    SCOPED_TRACE(file);
    ASSERT_EQ(second.text.count(file), 1u);
    EXPECT_EQ(second.text.at(file), lines);
  }
  EXPECT_EQ(second.console, first.console);
}

// The tidal bay (40 x 20 cells, four constituents) for two hours of 10 min steps, with a
// Tecplot snapshot and history and a series of three observation cells.
void tidal_bay(const fs::path& folder) {
  const fs::path card = folder / "tidal_bay.zrcards";
  edit_card(card, "DURATION_RUN 25.0 hrs", "DURATION_RUN 2.0 hrs");
  edit_card(card, "END_PARAMETERS",
            "TIME_LIST_1 1 0 2 0.5\n"
            "WSE_OUT_TIMES_LIST 1\n"
            "VEL_OUT_TIMES_LIST 1\n"
            "GLOBAL_TECPLOT_FILES ON\n"
            "TIME_SERIES_INCREMENT 900\n"
            "ELEV_OBS_CELLS_BEGIN\n1\n410\n800\nELEV_OBS_CELLS_END\n"
            "END_PARAMETERS");
}

// The river channel with a tide gate and a culvert for half an hour, with a rubble mound of
// the three cells of column 20 added.
void structures(const fs::path& folder) {
  const fs::path card = folder / "structures.zrcards";
  edit_card(card, "DURATION_RUN 2.0 hrs", "DURATION_RUN 0.5 hrs");
  edit_card(card, "TIME_LIST_1 1 0.0 2.0 0.25", "TIME_LIST_1 1 0.0 0.5 0.25");
  edit_card(card, "END_PARAMETERS", "RUBBLE_MOUND 1  3  20 44 68  0.5 0.4 1\nEND_PARAMETERS");
}

// The dam break's first half writes its hot-start file at 0.02 h; a longer cold run then
// writes the velocities alone on to 0.04 h. The second half starts from the hot-start file
// and finds the velocity file already holding records up to 0.04 h: it takes out those after
// its start, saying so, and writes its own.
void hot_start(const fs::path& folder) {
  std::string console;
  ASSERT_EQ(test::run_program((folder / "hotstart_first.zrcards").string(), console), 0) << console;
  std::string cards = test::read_file(folder / "hotstart_first.zrcards");
  test::write_file(folder / "velocities.zrcards", cards);
  edit_card(folder / "velocities.zrcards", "DURATION_RUN 0.02 hrs", "DURATION_RUN 0.04 hrs");
  edit_card(folder / "velocities.zrcards", "HOT_START_TIME 0.02", "");
  edit_card(folder / "velocities.zrcards", "WSE_OUT_TIMES_LIST 1", "");
  ASSERT_EQ(test::run_program((folder / "velocities.zrcards").string(), console), 0) << console;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatRun,
    ::testing::Values(Case{"TidalBayWithTecplotAndSeries",
                           "tidal_bay",
                           "tidal_bay.zrcards",
                           tidal_bay,
                           {"tidal_bay_tecplot.his", "tidal_bay_tecplot.dat", "tidal_bay_wse.h5",
                            "tidal_bay_vel.h5"},
                           ""},
                      Case{"ChannelWithGateCulvertAndMound",
                           "structures",
                           "structures.zrcards",
                           structures,
                           {"fort.107", "structures_sol.h5"},
                           ""},
                      Case{"HotStartIntoLaterOutputs",
                           "hotstart",
                           "hotstart_continue.zrcards",
                           hot_start,
                           {"dambreak_vel.h5", "Hot_Start.h5"},
                           "Records after the start time 0.0200 hrs taken out of"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zor
