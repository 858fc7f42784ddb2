// The text outputs of a run stopped between two hot-start times and continued from the first
// of them equal those of the uninterrupted run: each output time once, the lines of the
// stopped run that the continued run writes again taken out first. The river channel of the
// structures example (its tide gate reports to fort.107; without the culvert, whose state the
// hot-start file does not carry) runs 0.066 h (24 steps of 10 s) with every text output on:
// observation series, save points, Tecplot history (a zone every twelfth step) and the ASCII
// super files (the water level at the solution times, the currents every 0.01 h). Run A goes
// from 0 to 0.066 h; run B to 0.045 h (step 17), its last hot-start file written at
// T = 0.025 h (step 9); run C continues B's files from that file to 0.066 h. C cuts every file
// at T, whatever B wrote after it: it writes every time after T (at T too, for the outputs the
// start writes), and its summary names the last solution time up to T, K, as its last output.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

struct ContinuedCase {
  const char* label;
  const char* interval;  // solution output interval (h)
  double last_output;    // K, the last solution time of run B up to T (h)
};

// Text with the dates (the save points' creation date) and the run's folder `d` masked.
std::string masked(std::string text, const std::string& d) {
  static const std::regex date(R"(\d{4}-\d{2}-\d{2}( \d{2}:\d{2}(:\d{2})?)?)");
  for (auto at = text.find(d); at != std::string::npos; at = text.find(d, at))
    text.replace(at, d.size(), "FOLDER/");
  return std::regex_replace(text, date, "DATE");
}

// The times of the data lines of an observation series.
std::vector<double> series_times(const std::string& text) {
  std::vector<double> t;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '%') continue;
    t.push_back(std::stod(line.substr(0, 11)));
  }
  return t;
}

class ContinuedText : public test::RunTest, public ::testing::WithParamInterface<ContinuedCase> {
 protected:
  std::string make_case(const std::string& name) {
    const fs::path src =
        (fs::path(ZOR_TEST_DATA_DIR) / "../../examples/structures").lexically_normal();
    const fs::path d = dir.path() / name;
    fs::create_directories(d);
    for (const char* f : {"structures_grid.h5", "structures.bid"}) fs::copy_file(src / f, d / f);
    card = test::read_file(src / "structures.zrcards");
    const auto culvert = card.find("CULVERT_BEGIN");
    card.erase(culvert, card.find("CULVERT_END\n") + 12 - culvert);
    replace("TIME_LIST_1 1 0.0 2.0 0.25", std::string("TIME_LIST_1 1 0 1 ") + GetParam().interval);
    // The currents every 0.01 h: after the last water level of run B too.
    replace("VEL_OUT_TIMES_LIST 1", "TIME_LIST_2 1 0 1 0.01\nVEL_OUT_TIMES_LIST 2");
    replace("END_PARAMETERS",
            "GLOBAL_TECPLOT_FILES ON\nGLOBAL_SUPER_FILES ON\n"
            "TIME_SERIES_INCREMENT 10\nELEV_OBS_CELLS_BEGIN\n5\n30\nELEV_OBS_CELLS_END\n"
            "SAVE_POINT_LABEL \"Channel\"\nHYDRO_OUTPUT_INTERVAL 10.0 sec\n"
            "SAVE_POINT \"Up\" 0 45.0 15.0 HYDRO\nHOT_START_INTERVAL 0.025\n"
            "INITIAL_CONDITION_FILE INIT\nDURATION_RUN HOURS\nEND_PARAMETERS");
    replace("DURATION_RUN 2.0 hrs\n", "");
    return d.string() + "/";
  }
  void replace(const std::string& from, const std::string& to) {
    const auto at = card.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    card.replace(at, from.size(), to);
  }
  int run(const std::string& d, const std::string& init, const std::string& hours) {
    std::string c = card;
    c.replace(c.find("INIT\n"), 4, init);
    c.replace(c.find("HOURS\n"), 5, hours + " hrs");
    test::write_file(d + "river.zrcards", c);
    return test::run_program(d + "river.zrcards", console);
  }
  std::string card, console;
};

TEST_P(ContinuedText, ContinuedFilesEqualTheUninterruptedRunsFiles) {
  const ContinuedCase& c = GetParam();
  const std::string a = make_case("a"), b = make_case("b");
  ASSERT_EQ(run(a, "none", "0.066"), 0) << console;
  ASSERT_EQ(run(b, "none", "0.045"), 0) << console;
  // The stopped run wrote lines past the hot-start time and past its last solution time.
  const std::vector<double> stopped = series_times(test::read_file(b + "river_eta.txt"));
  ASSERT_FALSE(stopped.empty());
  EXPECT_GT(stopped.back(), std::max(0.025, c.last_output) + 0.005);
  ASSERT_EQ(run(b, "Hot_Start.h5", "0.066"), 0) << console;
  EXPECT_NE(console.find("Restored the restart state"), std::string::npos) << console;
  EXPECT_NE(console.find(fmt::format("   Last Output Time: {:10.3f} hours", c.last_output)),
            std::string::npos)
      << console;

  std::vector<std::string> texts;
  for (const auto& e : fs::directory_iterator(a)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".h5" && name != "river.zrcards" && name != "ZOR_DIAG.txt" &&
        name != "structures.bid")
      texts.push_back(name);
  }
  for (const char* made : {"fort.107", "river_eta.txt", "river_eta.sp", "river_tecplot.his",
                           "river_eta.dat", "river_vel.dat", "river_sol.sup"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), made), texts.end()) << made;
  for (const auto& name : texts) {
    SCOPED_TRACE(name);
    EXPECT_EQ(masked(test::read_file(b + name), b), masked(test::read_file(a + name), a));
  }
  // Each time once, in order: every step of 10 s from 0 to 0.0667 h.
  const std::vector<double> t = series_times(test::read_file(b + "river_eta.txt"));
  ASSERT_EQ(t.size(), 25u);
  for (std::size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(t[k], k / 360.0, 0.5e-4) << k;
  // The history's zones of steps 0, 12 and 24.
  const std::string his = test::read_file(b + "river_tecplot.his");
  std::size_t zones = 0;
  for (auto at = his.find("zone t="); at != std::string::npos; at = his.find("zone t=", at + 1))
    ++zones;
  EXPECT_EQ(zones, 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContinuedText,
    ::testing::Values(
        // Solutions every 0.01 h (written at the steps that reach them): B's last at
        // 0.0389 h (step 14), after T; K = 0.0194 h (step 7), and the records
        // from step 11 on and the Tecplot zone of step 12 are written again.
        ContinuedCase{"SolutionAfterTheHotStartTime", "0.01", 7 / 360.0},
        // Solutions every 0.025 h: K = T; the zone of step 12 and the currents
        // of 0.03 and 0.04 h are written again.
        ContinuedCase{"SolutionAtTheHotStartTime", "0.025", 0.025},
        // Solutions every 0.06 h: K = 0, before T; C writes from T on, and
        // adds no Tecplot zone at its start (step 9).
        ContinuedCase{"SolutionBeforeTheHotStartTime", "0.06", 0.0}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zor
