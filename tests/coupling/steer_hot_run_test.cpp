// A coupled run (the wave model inside the flow run) split at a hot-start time and continued
// from its hot-start file gives the uninterrupted run's flow and wave datasets bit for bit.
//
// The case: a closed basin of 30 x 8 cells of 10 m over a plane beach (1:50 from 6 m), a wave
// grid of the same cells and depths, waves of a different height in every spectrum record, a
// wave run every quarter hour over 0.75 h with a quarter-hour ramp. Run A goes from 0 to
// 0.75 h; run B from 0 to the split time (or on past it), writing its hot-start file there,
// then again from that file to 0.75 h in the same folder, continuing B's solution file and its
// wave output files.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/input_files.h"
#include "coupling/roller_def.h"
#include "grid/grid_make.h"
#include "plov/plov_binding.h"
#include "support/h5_damage.h"
#include "support/h5_layout.h"
#include "support/held_lock.h"
#include "support/plov_records.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

// Spectra of five frequencies 0.10 .. 0.30 Hz and three direction bins of 45 degrees, every
// density c: Hs = 4 sqrt(0.5890486 c); record n has Hs = 0.6 + 0.1 n m, so that a wave run
// reading another record than the uninterrupted run's gives other waves.
// The second spectrum file (`second`) has Hs = 0.3 + 0.05 n m in record n. The nesting form
// (`nesting`) has one spectrum point a record, in the middle of the offshore column, with its
// height given.
std::string sthot_spectra(int records, bool second = false, bool nesting = false) {
  std::string spc =
      nesting ? "5 3 1 0\n0.10 0.15 0.20 0.25 0.30\n" : "5 3\n0.10 0.15 0.20 0.25 0.30\n";
  const auto out = std::back_inserter(spc);
  for (int n = 1; n <= records; ++n) {
    const double hs = second ? 0.3 + 0.05 * n : 0.6 + 0.1 * n;
    const double c = 0.0625 / 0.5890486 * hs * hs;
    if (nesting)
      fmt::format_to(out, "{} 0.0 0.0 0.2 0.0 5.0 40.0 {}\n", n, hs);
    else
      fmt::format_to(out, "{} 0.0 0.0 0.2 0.0\n", n);
    for (int i = 0; i < 5; ++i) fmt::format_to(out, "{0:f} {0:f} {0:f}\n", c);
  }
  return spc;
}

struct SthotSplit {
  const char* label;
  const char* split;     // hot-start time (h)
  const char* cards;     // further cards of every run
  bool text = false;     // the wave model writes its text outputs in place of its PLOV file
  int records = 5;       // records of the spectrum file (2: it runs out and starts again)
  bool second = false;   // full plane (`iview` 2) with a second spectrum file
  bool nesting = false;  // the spectrum file in the nesting form (`ibnd` 1)
  // End (h) of B's first run, when it goes on past its hot-start file (stopped after it): its
  // files then hold wave runs that the continuation makes again.
  const char* stop = nullptr;
};

// The wave model's text outputs of the runs with `text`.
constexpr const char* kSthotTextFiles[] = {"beach_wavfld.dat", "beach_break.dat",
                                           "beach_radstress.dat", "setup.wav"};

std::string sthot_read_text(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SteerHotSplitRun : public test::WaveProgramRun,
                         public ::testing::WithParamInterface<SthotSplit> {
 protected:
  void SetUp() override {
    WaveProgramRun::SetUp();
    omp_set_num_threads(2);
  }

  void write_case(const std::filesystem::path& d) {
    std::filesystem::create_directories(d);
    {
      ConsoleCapture quiet;
      ASSERT_EQ(grid_make_main({"--out", (d / "beach_grid.h5").string(), "--ni", "30", "--nj", "8",
                                "--dx", "10", "--dy", "10", "--depth", "6", "--slope-x", "-0.02"}),
                0);
    }
    test::write_file(d / "beach.sim",
                     std::string("ZOR       0.0 0.0 0.0\nOPTS  beach.opt\nDEP   beach.dep\n"
                                 "SPEC  beach.spc\nWAVE  beach_wavfld.dat\n"
                                 "BREAK beach_break.dat\nRADS  beach_radstress.dat\n") +
                         (GetParam().second ? "SPEC2 beach2.spc\n" : ""));
    test::write_file(
        d / "beach.opt",
        test::tagged_options(
            std::string("1       !iprp\n0       !icur\n1       !ibre\n1       !irs\n"
                        "0       !kout\n") +
            (GetParam().text ? "0" : "1") + "       !iplov\n1       !iproc\n2       !iwvb\n" +
            (GetParam().second ? "2       !iview\n" : "") +
            (GetParam().nesting ? "1       !ibnd\n" : "")));
    std::string dep = "30 8 10\n";
    for (int j = 1; j <= 8; ++j) {
      for (int i = 1; i <= 30; ++i) dep += std::to_string(6.1 - 0.2 * i) + " ";
      dep += "\n";
    }
    test::write_file(d / "beach.dep", dep);
    test::write_file(d / "beach.spc", sthot_spectra(GetParam().records, false, GetParam().nesting));
    if (GetParam().second) test::write_file(d / "beach2.spc", sthot_spectra(5, true));
  }

  // Runs the program in folder d with the card file of the given end time and start.
  int run(const std::filesystem::path& d, const std::string& hours, const std::string& start) {
    fresh_process();
    std::filesystem::current_path(d);
    const std::string card = (d / "beach.zrcards").string();
    test::write_file(
        card, test::cards_changed("GRID_FILE beach_grid.h5\n"
                                  "BATHYMETRY_DATASET beach_grid.h5 \"Grid/Datasets/Depth\"\n"
                                  "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
                                  "STARTING_DATE_TIME 2024-06-01 00:00:00\n"
                                  "DURATION_RUN " +
                                      hours +
                                      " hrs\n"
                                      "DURATION_RAMP 0.25 hrs\n"
                                      "HYDRO_TIMESTEP 30.0 sec\n"
                                      "MANNINGS_N_CONSTANT 0.025\n"
                                      "WATER_PONDING ON\n"
                                      "WAVE_SIM_FILE beach.sim\n"
                                      "STEERING_INTERVAL 0.25 hrs\n"
                                      "TIME_LIST_1 1 0.0 1.0 0.05\n"
                                      "WSE_OUT_TIMES_LIST 1\n"
                                      "VEL_OUT_TIMES_LIST 1\n"
                                      "WAVE_OUT_TIMES_LIST 1\n"
                                      "WAVE_BREAK_INDEX_OUTPUT ON\n"
                                      "WAVE_RAD_OUTPUT ON\n" +
                                      GetParam().cards,
                                  start) +
                  "END_PARAMETERS\n");
    return test::run_program(card, console);
  }

  std::string console;
};

// The head of the option lines that the wave model prints at the start of every case.
constexpr const char* kSthotCaseLine = " iprp    icur    ibk     irs    kout";

// The wave runs of the runs to 0.75 h, a quarter hour apart: the start's, and the one for wave
// time W at the first step past W - 0.25 h. A run to its hot-start file at t has made the
// start's and those with W - 0.25 < t; the run continued from t to 0.75 h makes the rest.
int sthot_cases_after(double t) {
  int made = 1;
  for (const double w : {0.25, 0.5, 0.75})
    if (w - 0.25 < t) ++made;
  return 4 - made;
}

TEST_P(SteerHotSplitRun, ContinuedRunRepeatsTheUninterruptedOne) {
  const std::filesystem::path a = dir.path() / "a", b = dir.path() / "b";
  write_case(a);
  write_case(b);
  const std::string split = GetParam().split;

  ASSERT_EQ(run(a, "0.75", ""), 0) << console;
  EXPECT_EQ(test::count_lines_with(console, kSthotCaseLine), 4) << console;
  // A spectrum file of two records runs out at the third wave run and starts again.
  EXPECT_EQ(console.find("start again from its first record") != std::string::npos,
            GetParam().records < 4)
      << console;
  const std::string stop = GetParam().stop ? GetParam().stop : split;
  ASSERT_EQ(run(b, stop, "HOT_START_TIME " + split + "\n"), 0) << console;
  ASSERT_TRUE(std::filesystem::exists(b / "Hot_Start.h5"));
  ASSERT_EQ(run(b, "0.75", "INITIAL_CONDITION_FILE Hot_Start.h5\n"), 0) << console;
  EXPECT_NE(console.find("Restored the restart state"), std::string::npos) << console;
  EXPECT_EQ(test::count_lines_with(console, "Restored the steering state"), 1) << console;
  EXPECT_EQ(console.find("WARNING"), std::string::npos) << console;
  // The continued run takes the wave fields of its start from the file: it runs only the wave
  // cases that the uninterrupted run made after the hot-start time.
  EXPECT_EQ(test::count_lines_with(console, kSthotCaseLine), sthot_cases_after(std::stod(split)))
      << console;

  // The solution file (water level, velocity and the wave group: heights, periods, directions,
  // forces, breaking) and the wave model's own output file of every wave run (named after the
  // sim file's last line), or its text outputs.
  const char* wave_file = "beach_radstress_out.h5";
  test::RunRecords ra, rb;
  for (const char* f : {"beach_sol.h5", wave_file}) {
    // With the text outputs the wave model's own file holds the roller's fields alone.
    if (GetParam().text && f == wave_file && !std::filesystem::exists(a / f)) continue;
    ra[f] = test::read_all_records((a / f).string());
    rb[f] = test::read_all_records((b / f).string());
  }
  ASSERT_GE(ra.at("beach_sol.h5").size(), 5u);
  bool wave_group = false;
  for (const auto& [path, r] : ra.at("beach_sol.h5")) {
    if (path.find("Wave") != std::string::npos) wave_group = true;
    EXPECT_EQ(r.times.size(), 16u) << path;  // 0, 0.05, .., 0.75 h
  }
  EXPECT_TRUE(wave_group);
  if (GetParam().text) {
    // One grid header, then one record a wave run (0, 0.25, 0.5 and 0.75 h) in each file, the
    // continued run's after the earlier run's; the records carry the case index, not a date.
    for (const char* f : kSthotTextFiles) {
      const std::string ta = sthot_read_text(a / f), tb = sthot_read_text(b / f);
      ASSERT_FALSE(ta.empty()) << f;
      EXPECT_EQ(ta.rfind("30 8 10\n", 0), 0u) << f;
      EXPECT_EQ(ta.find("30 8 10\n", 1), std::string::npos) << f;
      const auto [da, db] = std::mismatch(ta.begin(), ta.end(), tb.begin(), tb.end());
      EXPECT_TRUE(da == ta.end() && db == tb.end())
          << f << " differs from byte " << (da - ta.begin()) << " of " << ta.size() << " ("
          << tb.size() << " continued)";
    }
  }
  if (ra.count(wave_file)) {
    ASSERT_GE(ra.at(wave_file).size(), 2u);
    for (const auto& [path, r] : ra.at(wave_file))
      EXPECT_EQ(r.times.size(), 4u) << path;  // the wave runs for 0, 0.25, 0.5 and 0.75 h
  }
  test::expect_same_records(ra, rb);
}

INSTANTIATE_TEST_SUITE_P(
    Splits, SteerHotSplitRun,
    ::testing::Values(
        SthotSplit{"InsideAnInterval", "0.4", ""},
        SthotSplit{"AtAWaveTimeWithTheWaveMassFlux", "0.5", "WAVE_MASS_FLUX ON\n"},
        SthotSplit{"InsideAnIntervalWithTheRoller", "0.4",
                   "ROLLER ON\nWAVE_MASS_FLUX ON\n"
                   "ROLLER_MASS_FLUX ON\n"},
        SthotSplit{"TextOutputsInsideAnInterval", "0.4", "", true},
        SthotSplit{"AfterTheSpectrumFileStartedAgain", "0.6", "", false, 2},
        SthotSplit{"WithASecondSpectrumFile", "0.4", "", true, 5, true},
        SthotSplit{"AfterANestingSpectrumFileStartedAgain", "0.6", "", false, 2, false, true},
        // The first run goes on past its hot-start file to 0.6 h, through the wave
        // run of 0.5 h: the continuation makes that wave run again and writes it
        // once, in the text files (cut back to the hot-start time first), the
        // roller's fields and the wave model's own file.
        SthotSplit{"TextOutputsStoppedAfterTheHotStartWithTheRoller", "0.4",
                   "ROLLER ON\nWAVE_MASS_FLUX ON\nROLLER_MASS_FLUX ON\n", true, 5, false, false,
                   "0.6"},
        SthotSplit{"StoppedAfterTheHotStart", "0.4", "", false, 5, false, false, "0.6"}),
    [](const auto& info) { return std::string(info.param.label); });

// The wave input indices the console shows, in order (one a wave run).
std::vector<int> sthot_wave_indices(const std::string& console) {
  std::vector<int> found;
  const std::string key = "Wave Input Index =";
  for (auto at = console.find(key); at != std::string::npos; at = console.find(key, at + 1))
    found.push_back(std::stoi(console.substr(at + key.size(), 12)));
  return found;
}

// A continued run may take another steering interval than the run that wrote its hot-start
// file. B runs to its hot-start file at 0.4 h (1440 s) with a wave run every 900 s: the start's
// (spectrum record 1), then at 30 s the one for 900 s and at 930 s the one for 1800 s (records
// 2 and 3). A continuation to 0.75 h (2700 s) makes its first wave run at the first step past
// the next wave time the file holds, 1800 s (at 1830 s), for 1800 s plus its own interval, and
// each later one at the first step past the wave time before, one interval on; each reads the
// next spectrum record.
class SteerHotInterval : public SteerHotSplitRun {};

TEST_P(SteerHotInterval, ContinuedRunTakesItsOwnInterval) {
  const std::filesystem::path b = dir.path() / "b";
  write_case(b);
  ASSERT_EQ(run(b, "0.4", "HOT_START_TIME 0.4\n"), 0) << console;
  EXPECT_EQ(sthot_wave_indices(console), (std::vector<int>{1, 2, 3})) << console;
  struct Row {
    const char* interval;  // hours
    std::vector<int> indices;
  };
  const std::vector<Row> rows = {
      // 360 s: wave runs at 1830 s (for 2160 s), 2190 s (2520 s) and 2550 s (2880 s).
      {"0.1", {4, 5, 6}},
      // 1800 s: one at 1830 s for 3600 s.
      {"0.5", {4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.interval);
    const std::filesystem::path c = dir.path() / (std::string("c") + row.interval);
    std::filesystem::copy(b, c, std::filesystem::copy_options::recursive);
    ASSERT_EQ(run(c, "0.75",
                  std::string("STEERING_INTERVAL ") + row.interval +
                      " hrs\nINITIAL_CONDITION_FILE Hot_Start.h5\n"),
              0)
        << console;
    EXPECT_EQ(test::count_lines_with(console, "Restored the steering state"), 1) << console;
    EXPECT_EQ(console.find("WARNING"), std::string::npos) << console;
    EXPECT_EQ(sthot_wave_indices(console), row.indices) << console;
  }
  // A continuation in steps of 360 s writes its own hot-start file at 0.6 h (2160 s), after its
  // wave run for 2160 s, and goes on to 0.75 h; a run continued from that file with steps of
  // 900 s makes one wave run, at 2190 s for 3060 s (record 5), to 0.75 h.
  const std::filesystem::path d = dir.path() / "d";
  std::filesystem::copy(b, d, std::filesystem::copy_options::recursive);
  ASSERT_EQ(run(d, "0.75",
                "STEERING_INTERVAL 0.1 hrs\nINITIAL_CONDITION_FILE Hot_Start.h5\n"
                "HOT_START_TIME 0.6\n"),
            0)
      << console;
  EXPECT_EQ(sthot_wave_indices(console), (std::vector<int>{4, 5, 6})) << console;
  ASSERT_EQ(run(d, "0.75", "INITIAL_CONDITION_FILE Hot_Start.h5\n"), 0) << console;
  EXPECT_NE(console.find("(cycle 4, wave times 0.500000 and 0.600000 hrs)"), std::string::npos)
      << console;
  EXPECT_EQ(console.find("WARNING"), std::string::npos) << console;
  EXPECT_EQ(sthot_wave_indices(console), (std::vector<int>{5})) << console;
}

INSTANTIATE_TEST_SUITE_P(Splits, SteerHotInterval,
                         ::testing::Values(SthotSplit{"TextOutputs", "0.4", "", true, 8}),
                         [](const auto& info) { return std::string(info.param.label); });

// The wave PLOV file of a continued run (the wave model's datasets and the roller's) is cut at
// the hot-start time, as the wave text files are: B runs with the roller to 0.5 h, its
// hot-start file at 0.25 h, so that its file holds the wave runs for 0, 0.25 and 0.5 h. C, B
// continued in B's folder with a wave run every 0.125 h, makes the wave runs for 0.375 and
// 0.5 h: its file holds 0 and 0.25 h of B and 0.375 and 0.5 h of its own, the same steps as D,
// the same continuation into a folder of its own (whose file holds these two alone). E, B
// continued with B's interval, leaves the uninterrupted run A's file. Every output file of C
// (the solution file too, whose records of 0.3 .. 0.5 h B wrote before C cut them) equals that
// of the clean split F: B ended at 0.25 h, then continued as C; and both summaries name
// 0.25 h as the last output time kept.
class SteerHotRollerFile : public SteerHotSplitRun {};

// The steps of one dataset from `first` (0-based) on, with their times.
test::Records sthot_steps_from(const test::Records& r, std::size_t first) {
  test::Records out;
  if (r.times.empty()) return out;
  const std::size_t per = r.values.size() / r.times.size();
  out.times.assign(r.times.begin() + static_cast<std::ptrdiff_t>(first), r.times.end());
  out.values.assign(r.values.begin() + static_cast<std::ptrdiff_t>(first * per), r.values.end());
  return out;
}

TEST_P(SteerHotRollerFile, HoldsTheContinuationsOwnStepsAfterTheHotStartTime) {
  const std::filesystem::path a = dir.path() / "a", b = dir.path() / "b", c = dir.path() / "c",
                              d = dir.path() / "d", e = dir.path() / "e";
  write_case(a);
  write_case(b);
  write_case(d);
  const char* wave_file = "beach_radstress_out.h5";
  ASSERT_EQ(run(a, "0.5", ""), 0) << console;
  ASSERT_EQ(run(b, "0.5", "HOT_START_TIME 0.25\n"), 0) << console;
  std::filesystem::copy(b, c, std::filesystem::copy_options::recursive);
  std::filesystem::copy(b, e, std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(b / "Hot_Start.h5", d / "Hot_Start.h5");
  const std::string eighth = "STEERING_INTERVAL 0.125 hrs\nINITIAL_CONDITION_FILE Hot_Start.h5\n";
  const std::string kept = "   Last Output Time:      0.250 hours";
  ASSERT_EQ(run(c, "0.5", eighth), 0) << console;
  EXPECT_EQ(console.find("WARNING"), std::string::npos) << console;
  EXPECT_EQ(sthot_wave_indices(console), (std::vector<int>{3, 4})) << console;
  EXPECT_NE(console.find(kept), std::string::npos) << console;
  const std::filesystem::path f = dir.path() / "f";
  write_case(f);
  ASSERT_EQ(run(f, "0.25", "HOT_START_TIME 0.25\n"), 0) << console;
  ASSERT_EQ(run(f, "0.5", eighth), 0) << console;
  EXPECT_NE(console.find(kept), std::string::npos) << console;
  {
    test::RunRecords rf, rc;
    for (const char* file : {"beach_sol.h5", wave_file}) {
      rf[file] = test::read_all_records((f / file).string());
      rc[file] = test::read_all_records((c / file).string());
    }
    // The solution file's records every 0.05 h: B's up to 0.25 h, then C's.
    const auto& level = rf.at("beach_sol.h5").at("Simulation/Water_Elevation");
    ASSERT_EQ(level.times.size(), 11u);
    EXPECT_NEAR(level.times.back(), 0.5, 1.0e-9);
    test::expect_same_records(rf, rc);
  }
  ASSERT_EQ(run(d, "0.5", eighth), 0) << console;
  ASSERT_EQ(run(e, "0.5", "INITIAL_CONDITION_FILE Hot_Start.h5\n"), 0) << console;
  EXPECT_EQ(console.find("WARNING"), std::string::npos) << console;

  const auto fa = test::read_all_records((a / wave_file).string()),
             fc = test::read_all_records((c / wave_file).string()),
             fd = test::read_all_records((d / wave_file).string());
  for (const char* roller : {"Roller_Energy", "Roller_Stress_Mag", "Dissipation", "Roller_Stress"})
    EXPECT_EQ(fc.count(std::string("Dataset/") + roller), 1u) << roller;
  for (const auto& [path, ra] : fa) {
    SCOPED_TRACE(path);
    ASSERT_EQ(ra.error, "");
    ASSERT_EQ(ra.times, (std::vector<double>{0.0, 0.25, 0.5}));
    ASSERT_EQ(fc.count(path), 1u);
    ASSERT_EQ(fd.count(path), 1u);
    const test::Records& rc = fc.at(path);
    const test::Records& rd = fd.at(path);
    ASSERT_EQ(rc.times, (std::vector<double>{0.0, 0.25, 0.375, 0.5}));
    ASSERT_EQ(rd.times, (std::vector<double>{0.375, 0.5}));
    // The first run's wave runs for 0 and 0.25 h, then the continuation's own.
    const std::size_t per = ra.values.size() / 3;
    EXPECT_TRUE(std::equal(ra.values.begin(), ra.values.begin() + 2 * per, rc.values.begin()));
    EXPECT_EQ(sthot_steps_from(rc, 2).values, rd.values);
  }
  // With its own interval the continuation's waves at 0.5 h differ from the first run's.
  const test::Records& ha = fa.at("Dataset/Height");
  const test::Records& hd = fd.at("Dataset/Height");
  const std::size_t per = ha.values.size() / 3;
  EXPECT_FALSE(std::equal(ha.values.begin() + 2 * per, ha.values.end(), hd.values.begin() + per));

  test::RunRecords ra = {{wave_file, fa}}, re = {{wave_file, {}}};
  re[wave_file] = test::read_all_records((e / wave_file).string());
  test::expect_same_records(ra, re);
}

INSTANTIATE_TEST_SUITE_P(Rows, SteerHotRollerFile,
                         ::testing::Values(SthotSplit{"Roller", "0.25",
                                                      "ROLLER ON\nWAVE_MASS_FLUX ON\n"
                                                      "ROLLER_MASS_FLUX ON\n",
                                                      false, 8}),
                         [](const auto& info) { return std::string(info.param.label); });

// Every output of a coupled run is probed at its set-up, the wave PLOV file (the wave model's
// datasets and the roller's, named after the sim file's last line) and the wave model's text
// outputs among them: a file under its name that the run may not write over stops the run
// before any output is deleted, cut or created, naming the file and the reason; the earlier
// run's solution file beside it, which a run from 0 h would replace, stays as it was. The text
// outputs' rows run where the wave model writes them (`text`): a folder under the name of the
// wave fields (named by the sim file) or of the set-up file (a fixed name in the run's folder).
class SteerHotWaveFileProbe : public SteerHotSplitRun {};

TEST_P(SteerHotWaveFileProbe, RefusedFileStopsTheRunBeforeAnyOutputIsTouched) {
  namespace fs = std::filesystem;
  const fs::path plov = dir.path() / "plov.h5", other = dir.path() / "other.h5";
  hid_t fid = -1;
  ASSERT_GE(plov::pvCreateFile(plov.string().c_str(), &fid, true), 0);
  ASSERT_GE(plov::pvCloseFile(fid), 0);
  fs::copy_file(plov, other);
  ASSERT_EQ(test::damage_h5(other.string(), {{"File Type", 1, ""}}), "");
  const std::string plov_bytes = test::read_file(plov), other_bytes = test::read_file(other);
  enum class Holder { none, program, run };
  struct Row {
    const char* label;
    std::string bytes;  // the file under the output's name (none: a folder there)
    Holder holder;
    const char* stop;  // the first line and the reason printed
    const char* reason;
    const char* file = "beach_radstress_out.h5";  // the output's name, in the run's folder
    bool folder = false;
  };
  const char* const kAccess = "ERROR: Could not access output file ";
  const char* const kFolder = "It is not a file (a folder or a device).";
  std::vector<Row> rows = {
      {"a user's HDF5 file", other_bytes, Holder::none, kAccess, "It is not a PLOV file."},
      {"a user's HDF5 file, held", other_bytes, Holder::program, kAccess, "It is not a PLOV file."},
      {"a user's HDF5 file cut short", other_bytes.substr(0, other_bytes.size() * 6 / 10),
       Holder::none, kAccess, "nothing that can be read of it shows"},
      {"a wave output another run writes", plov_bytes, Holder::run,
       "ERROR: Another run writes the output file ", "sim file's last line"},
  };
  if (GetParam().text) {
    rows.push_back({"a folder under the wave fields' name", "", Holder::none, kAccess, kFolder,
                    "beach_wavfld.dat", true});
    rows.push_back({"a folder under the set-up file's name", "", Holder::none, kAccess, kFolder,
                    "setup.wav", true});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const fs::path d = dir.path() / ("p_" + std::to_string(&row - rows.data()));
    write_case(d);
    const fs::path wave = d / row.file, sol = d / "beach_sol.h5";
    if (row.folder)
      fs::create_directory(wave);
    else
      test::write_file(wave, row.bytes);
    test::write_file(sol, plov_bytes);
    std::optional<test::HeldLock> lock;
    if (row.holder != Holder::none) {
      lock.emplace(
          wave, row.holder == Holder::run ? test::HeldLock::By::run : test::HeldLock::By::program);
      ASSERT_TRUE(lock->held());
    }
    EXPECT_EQ(run(d, "0.25", ""), 1) << console;
    // A name the sim file gives is taken in the sim file's folder, a fixed name in the run's.
    const std::string named = std::string(row.file) == "setup.wav" ? "setup.wav" : wave.string();
    EXPECT_NE(console.find(row.stop + named), std::string::npos) << console;
    EXPECT_NE(console.find(row.reason), std::string::npos) << console;
    EXPECT_EQ(test::count_lines_with(console, kSthotCaseLine), 0) << console;
    lock.reset();
    if (row.folder)
      EXPECT_TRUE(fs::is_directory(wave));
    else
      EXPECT_EQ(test::read_file(wave), row.bytes);
    EXPECT_EQ(test::read_file(sol), plov_bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SteerHotWaveFileProbe,
                         ::testing::Values(SthotSplit{"Roller", "0.25",
                                                      "ROLLER ON\nWAVE_MASS_FLUX ON\n"
                                                      "ROLLER_MASS_FLUX ON\n"},
                                           SthotSplit{"TextOutputs", "0.25", "", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// B runs with a wave run every 0.125 h to 0.5 h, its hot-start file at 0.25 h; C continues B
// in B's folder to 0.45 h with a wave run every 0.25 h, so that it writes fewer solution records
// after 0.25 h than B left there (0.3 .. 0.45 h against B's 0.3 .. 0.5 h). Every dataset of C's
// solution file and wave PLOV file (the wave model's datasets and the roller's) equals that of
// the clean split F (B ended at 0.25 h, then continued as C), its HDF5 extent included, as an
// independent reader (h5py) sees them.
TEST_P(SteerHotRollerFile, FewerRecordsAfterTheCutLeaveNoneOfTheEarlierRun) {
  const std::filesystem::path b = dir.path() / "b", f = dir.path() / "f";
  write_case(b);
  write_case(f);
  const char* wave_file = "beach_radstress_out.h5";
  const std::string first = "STEERING_INTERVAL 0.125 hrs\nHOT_START_TIME 0.25\n";
  const std::string next = "INITIAL_CONDITION_FILE Hot_Start.h5\n";
  ASSERT_EQ(run(b, "0.5", first), 0) << console;
  ASSERT_EQ(
      test::read_records((b / "beach_sol.h5").string(), "Simulation/Water_Elevation").times.size(),
      11u);
  ASSERT_EQ(run(b, "0.45", next), 0) << console;
  ASSERT_EQ(run(f, "0.25", first), 0) << console;
  ASSERT_EQ(run(f, "0.45", next), 0) << console;
  const std::vector<std::filesystem::path> fb = {b / "beach_sol.h5", b / wave_file},
                                           ff = {f / "beach_sol.h5", f / wave_file};
  const auto lb = test::h5_layout(fb, dir.path() / "b.txt");
  const auto lf = test::h5_layout(ff, dir.path() / "f.txt");
  ASSERT_EQ(lf.count(""), 0u) << lf.at("").front();
  ASSERT_EQ(lf.size(), 2u);
  EXPECT_EQ(lb, lf);
  const auto level =
      test::read_records((b / "beach_sol.h5").string(), "Simulation/Water_Elevation");
  ASSERT_EQ(level.times.size(), 10u);
  EXPECT_NEAR(level.times.back(), 0.45, 1.0e-9);
}

// A coupled run's hot-start file that has lost its steering state still continues the wave
// text files: the waves start at the hot-start time with a wave run of their own, which stands
// for the case of that time that the earlier run has written and is not written again; the files
// are cut back to their lengths at the hot-start time first (an earlier run that went on past
// its hot-start file wrote cases the continued run makes again), and one warning says so. With
// nothing of the flow handed to the waves (no level, current or bed) every case depends on its
// spectrum record alone, so a split at a wave time leaves the uninterrupted run's text files,
// each case once.
class SteerHotWithoutState : public SteerHotSplitRun {};

TEST_P(SteerHotWithoutState, WaveTextFilesKeepTheEarlierCases) {
  const std::filesystem::path a = dir.path() / "a", b = dir.path() / "b";
  write_case(a);
  write_case(b);
  const std::string split = GetParam().split;
  ASSERT_EQ(run(a, "0.75", ""), 0) << console;
  const std::string stop = GetParam().stop ? GetParam().stop : split;
  ASSERT_EQ(run(b, stop, "HOT_START_TIME " + split + "\n"), 0) << console;
  ASSERT_EQ(test::damage_h5((b / "Hot_Start.h5").string(), {{"Restart/Steering", 1, ""}}), "");
  ASSERT_EQ(run(b, "0.75", "INITIAL_CONDITION_FILE Hot_Start.h5\n"), 0) << console;
  EXPECT_EQ(console.find("Restored the steering state"), std::string::npos) << console;
  EXPECT_EQ(test::count_lines_with(console, "WARNING: "), 1) << console;
  EXPECT_EQ(test::count_lines_with(console, "WARNING: " + (b / "Hot_Start.h5").string() +
                                                " holds no steering state of this run "
                                                "(Restart/Steering): the wave text files are "
                                                "continued from the hot-start time"),
            1)
      << console;
  // The start's wave run and the one for 0.75 h.
  EXPECT_EQ(test::count_lines_with(console, kSthotCaseLine), 2) << console;
  for (const char* f : kSthotTextFiles) {
    const std::string ta = sthot_read_text(a / f), tb = sthot_read_text(b / f);
    ASSERT_FALSE(ta.empty()) << f;
    EXPECT_EQ(ta, tb) << f;
  }
}

constexpr const char* kSthotNoFlowToWaves =
    "WAVE_WATER_LEVEL NONE\nWAVE_CURRENT_VELOCITY NONE\nWAVE_BED_ELEVATION NONE\n";
INSTANTIATE_TEST_SUITE_P(
    Splits, SteerHotWithoutState,
    ::testing::Values(SthotSplit{"TextOutputsAtAWaveTime", "0.5", kSthotNoFlowToWaves, true},
                      // B goes on to 0.75 h, through the wave run for 0.75 h, which the
                      // continued run makes again.
                      SthotSplit{"TextOutputsAtAWaveTimeStoppedAfterIt", "0.5", kSthotNoFlowToWaves,
                                 true, 5, false, false, "0.75"}),
    [](const auto& info) { return std::string(info.param.label); });

// The steering state of the hot-start file damaged in one place: the continued run stops where
// the state is read, naming the file, the array, the entry and the value, before any wave run
// of its own or any wave text file is cut (unchecked, a -inf wave direction would run to the
// end with infinite wave heights in the solution file, a text length of 0 would empty the wave
// text files of the cases before the hot start). A state without its text lengths, as an earlier
// version wrote it, continues with a warning. B runs once, to its hot-start file at 0.4 h; each row
// continues a copy of B's folder to 0.5 h.
class SteerHotDamaged : public SteerHotSplitRun {};

TEST_P(SteerHotDamaged, EachDamagedValueStopsWhereItIsRead) {
  const std::filesystem::path b = dir.path() / "b";
  write_case(b);
  ASSERT_EQ(run(b, "0.4", "HOT_START_TIME 0.4\n"), 0) << console;
  // The wave fields file as B left it: the wave runs of 0 and 0.25 h.
  const std::string wavfld = sthot_read_text(b / "beach_wavfld.dat");
  ASSERT_FALSE(wavfld.empty());
  const std::string bytes = std::to_string(wavfld.size());
  const std::string steering = "Restart/Steering/PROPERTIES/";
  struct Row {
    const char* what;
    test::H5Damage damage;
    int status;
    // In this order; "<file>" stands for the hot-start file, "<dir>" for its folder.
    std::vector<std::string> shown;
    std::vector<test::H5Damage> more = {};  // further edits of the same file
  };
  // Entry 4 of the text lengths is the wave fields file's.
  const std::vector<Row> rows = {
      {"a wave direction of -inf",
       {steering + "wunitx", 7, "-inf"},
       1,
       {"ERROR: Value -inf is not a finite number\n"
        "  Entry 7 of property Restart/Steering/PROPERTIES/wunitx\n"
        "  File: <file>\n"}},
      {"a wave height of the next set beyond any sea",
       {steering + "Whgt2", 30, "1e30"},
       1,
       {"ERROR: Value 1e+30 is out of range\n"
        "  Entry 30 of property Restart/Steering/PROPERTIES/Whgt2\n"}},
      {"a roller energy that is not a number",
       {steering + "rollenergy", 3, "nan"},
       1,
       {"ERROR: Value nan is not a finite number\n"
        "  Entry 3 of property Restart/Steering/PROPERTIES/rollenergy\n"}},
      {"a wave depth deeper than any ocean",
       {steering + "wvdep", 5, "5e8"},
       1,
       {"ERROR: Value 5e+08 is out of range\n"
        "  Entry 5 of property Restart/Steering/PROPERTIES/wvdep\n  File: <file>\n"
        "  A depth must lie between -12000 and 12000\n"}},
      {"a steering counter below 1",
       {steering + "Counters", 1, "-1"},
       1,
       {"ERROR: Value -1 is out of range\n"
        "  Entry 1 of property Restart/Steering/PROPERTIES/Counters\n  File: <file>\n"
        "  The steering counter counts the wave runs or records so far: 1 or more\n"}},
      {"spectrum records passed over below 0",
       {steering + "Counters", 2, "-4"},
       1,
       {"ERROR: Value -4 is out of range\n"
        "  Entry 2 of property Restart/Steering/PROPERTIES/Counters\n"}},
      {"a wave time that is not a number",
       {steering + "Times", 2, "nan"},
       1,
       {"ERROR: Value nan is not a finite number\n"
        "  Entry 2 of property Restart/Steering/PROPERTIES/Times\n"}},
      // The previous wave time 10 h, after the next one at 0.5 h.
      {"wave times out of order",
       {steering + "Times", 1, "36000"},
       1,
       {"ERROR: Value 36000 is out of range\n"
        "  Entry 1 of property Restart/Steering/PROPERTIES/Times\n  File: <file>\n"
        "  The previous wave time must not lie after the next one, 1800 s\n"}},
      // Values within the bounds of any dataset that no run writes: each array's own rule.
      {"a wave height below 0",
       {steering + "Whgt", 7, "-5"},
       1,
       {"ERROR: Value -5 is out of range\n"
        "  Entry 7 of property Restart/Steering/PROPERTIES/Whgt\n  File: <file>\n"
        "  A wave height (m) must lie between 0 and 1e+09\n"}},
      {"a wave period of the current set of 0 s",
       {steering + "Wper", 7, "0"},
       1,
       {"ERROR: Value 0 is out of range\n"
        "  Entry 7 of property Restart/Steering/PROPERTIES/Wper\n  File: <file>\n"
        "  A wave period of the current set (s) must lie between 1 and 1e+09\n"}},
      {"a roller energy below 0",
       {steering + "rollenergy", 3, "-5"},
       1,
       {"ERROR: Value -5 is out of range\n"
        "  Entry 3 of property Restart/Steering/PROPERTIES/rollenergy\n  File: <file>\n"
        "  A roller energy must lie between 0 and 1e+09\n"}},
      {"a unit vector's component of 12001",
       {steering + "wunity", 7, "12001"},
       1,
       {"ERROR: Value 12001 is out of range\n"
        "  Entry 7 of property Restart/Steering/PROPERTIES/wunity\n  File: <file>\n"
        "  A unit vector of the wave direction is no longer than 1: with wunitx = "}},
      {"a unit vector of the next set twice too long",
       {steering + "wunitx2", 9, "2"},
       1,
       {"  Entry 9 of property Restart/Steering/PROPERTIES/wunity2\n"}},
      {"a wet flag of the waves of 7",
       {steering + "wetsteer", 4, "7"},
       1,
       {"ERROR: Value 7 is out of range\n"
        "  Entry 4 of property Restart/Steering/PROPERTIES/wetsteer\n  File: <file>\n"
        "  A flag of the cells wet since the last wave run must be 0 or 1\n"}},
      {"a wet flag of the waves of 2^31 - 1",
       {steering + "wetsteer", 4, "2147483647"},
       1,
       {"  Entry 4 of property Restart/Steering/PROPERTIES/wetsteer\n"}},
      // Cell 1 lies 5.9 m deep under waves at 0.4 h.
      {"wet flags of the waves all 0",
       {steering + "wetsteer", 0, "0"},
       1,
       {"ERROR: Value 0 is out of range\n"
        "  Entry 1 of property Restart/Steering/PROPERTIES/wetsteer\n  File: <file>\n"
        "  A cell with waves ("}},
      // The start's wave run at 0 h, then two wave runs a quarter hour (900 s) apart: the one
      // for 0.25 h and (at 0.4 h) the one for 0.5 h. From 0 s to the next wave time 1800 s in
      // steps of 900 s the counter is 1 + 1800 / 900 = 3.
      {"a steering counter of 7",
       {steering + "Counters", 1, "7"},
       1,
       {"ERROR: Value 7 is out of range\n"
        "  Entry 1 of property Restart/Steering/PROPERTIES/Counters\n  File: <file>\n"
        "  The steering counter counts the wave runs since the first at 0 s, each moving the "
        "next wave time on by 900 to 900 s: with the next wave time at 1800 s it lies between 3 "
        "and 3\n"}},
      // The next wave time 0.5 h moved on by 1e6 s: 1000900 s after the previous one, 0.25 h.
      {"a wave time moved by 1e6 s",
       {steering + "Times", 2, "1001800"},
       1,
       {"ERROR: Value 1001800 is out of range\n"
        "  Entry 2 of property Restart/Steering/PROPERTIES/Times\n  File: <file>\n"
        "  The next wave time lies one steering interval after the previous one, 900 s: the "
        "intervals of the wave runs counted lie between 900 and 900 s\n"}},
      // Both moved on by 1e6 s, still one interval apart: the previous one lies after the
      // restart time, 0.4 h = 1440 s.
      {"both wave times moved on by 1e6 s",
       {steering + "Times", 1, "1000900"},
       1,
       {"ERROR: Value 1000900 is out of range\n"
        "  Entry 1 of property Restart/Steering/PROPERTIES/Times\n  File: <file>\n"
        "  The previous wave time must lie at or before the restart time, 1440 s\n"},
       {{steering + "Times", 2, "1001800"}}},
      // Both moved back by 1e6 s: before the wave run that started the count, at 0 s.
      {"both wave times moved back by 1e6 s",
       {steering + "Times", 1, "-999100"},
       1,
       {"ERROR: Value -999100 is out of range\n"
        "  Entry 1 of property Restart/Steering/PROPERTIES/Times\n  File: <file>\n"
        "  The wave times lie at or after the first wave run's, 0 s\n"},
       {{steering + "Times", 2, "-998200"}}},
      // The span of the wave runs: from 0 s, every interval 900 s.
      {"a shortest steering interval of 0 s",
       {steering + "Wave_Runs", 2, "0"},
       1,
       {"ERROR: Value 0 is out of range\n"
        "  Entry 2 of property Restart/Steering/PROPERTIES/Wave_Runs\n  File: <file>\n"
        "  A steering interval must be above 0 s\n"}},
      {"a longest steering interval below the shortest",
       {steering + "Wave_Runs", 3, "600"},
       1,
       {"ERROR: Value 600 is out of range\n"
        "  Entry 3 of property Restart/Steering/PROPERTIES/Wave_Runs\n  File: <file>\n"
        "  The longest steering interval must not be shorter than the shortest, 900 s\n"}},
      // The count started at 1000 s: the previous wave time, 900 s, lies before it.
      {"a count started after the previous wave time",
       {steering + "Wave_Runs", 1, "1000"},
       1,
       {"  Entry 1 of property Restart/Steering/PROPERTIES/Times\n  File: <file>\n"
        "  The wave times lie at or after the first wave run's, 1000 s\n"}},
      // Intervals of 300 to 900 s: from 0 s to 1800 s, 2 to 6 wave runs, a counter of 3 to 7;
      // one of 8 is beyond them.
      {"a steering counter of 8 with intervals from 300 s",
       {steering + "Counters", 1, "8"},
       1,
       {"  The steering counter counts the wave runs since the first at 0 s, each moving the "
        "next wave time on by 300 to 900 s: with the next wave time at 1800 s it lies between 3 "
        "and 7\n"},
       {{steering + "Wave_Runs", 2, "300"}}},
      {"a steering counter of 7 with intervals from 300 s",
       {steering + "Counters", 1, "7"},
       0,
       {"Restored the steering state", "END OF SIMULATION"},
       {{steering + "Wave_Runs", 2, "300"}}},
      // As an earlier version wrote the group: the times are judged by the restart time alone.
      {"no span of the wave runs",
       {steering + "Wave_Runs", 1, ""},
       0,
       {"Restored the steering state", "END OF SIMULATION"}},
      {"a text length of 0",
       {steering + "Text_Lengths", 4, "0"},
       1,
       {"ERROR: Value 0 is out of range\n"
        "  Entry 4 of property Restart/Steering/PROPERTIES/Text_Lengths\n  File: <file>\n"
        "  The wave output file <dir>/beach_wavfld.dat holds " +
        bytes +
        " bytes, among them the wave cases the steering state counts: the length kept of it "
        "must lie between 1 and " +
        bytes + "\n"}},
      {"a text length beyond its file",
       {steering + "Text_Lengths", 4, "1e6"},
       1,
       {"ERROR: Value 1000000 is out of range\n"
        "  Entry 4 of property Restart/Steering/PROPERTIES/Text_Lengths\n"}},
      {"a text length of -1",
       {steering + "Text_Lengths", 4, "-1"},
       1,
       {"ERROR: Value -1 is out of range\n"
        "  Entry 4 of property Restart/Steering/PROPERTIES/Text_Lengths\n  File: <file>\n"
        "  The length of a wave output file must be a whole number of bytes, 0 or more\n"}},
      // Without the steering state the lengths kept beside it cut the files; a file with
      // neither continues them as they are.
      {"no steering state and a text length of -1 beside it",
       {"Restart/Steering", 1, ""},
       1,
       {"ERROR: Value -1 is out of range\n"
        "  Entry 4 of property Restart/Wave_Outputs/PROPERTIES/Text_Lengths\n  File: <file>\n"
        "  The length of a wave output file must be a whole number of bytes, 0 or more\n"},
       {{"Restart/Wave_Outputs/PROPERTIES/Text_Lengths", 4, "-1"}}},
      {"no steering state and no text lengths beside it",
       {"Restart/Steering", 1, ""},
       0,
       {"WARNING: <file> holds no steering state of this run (Restart/Steering): the wave text "
        "files are continued as they are\n",
        "END OF SIMULATION"},
       {{"Restart/Wave_Outputs", 1, ""}}},
      {"no text lengths",
       {steering + "Text_Lengths", 1, ""},
       0,
       {"WARNING: The steering state of <file> holds no lengths of the wave text outputs "
        "(property Restart/Steering/PROPERTIES/Text_Lengths)\n",
        "END OF SIMULATION"}},
  };
  int k = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::filesystem::path c = dir.path() / ("c" + std::to_string(++k));
    std::filesystem::copy(b, c, std::filesystem::copy_options::recursive);
    std::vector<test::H5Damage> edits = {row.damage};
    edits.insert(edits.end(), row.more.begin(), row.more.end());
    ASSERT_EQ(test::damage_h5((c / "Hot_Start.h5").string(), edits), "");
    EXPECT_EQ(run(c, "0.5", "INITIAL_CONDITION_FILE Hot_Start.h5\n"), row.status) << console;
    std::size_t from = 0;
    for (std::string text : row.shown) {
      for (auto at = text.find("<file>"); at != std::string::npos; at = text.find("<file>"))
        text.replace(at, 6, (c / "Hot_Start.h5").string());
      for (auto at = text.find("<dir>"); at != std::string::npos; at = text.find("<dir>"))
        text.replace(at, 5, c.string());
      const std::size_t at = console.find(text, from);
      EXPECT_NE(at, std::string::npos) << "missing: " << text << "\nin:\n" << console;
      if (at != std::string::npos) from = at;
    }
    if (row.status != 0) {
      // Stopped before the continued run's first step, its wave text file as B left it.
      EXPECT_EQ(console.find("ntime="), std::string::npos) << console;
      EXPECT_EQ(sthot_read_text(c / "beach_wavfld.dat"), wavfld);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SteerHotDamaged,
                         ::testing::Values(SthotSplit{"TextOutputsWithTheRoller", "0.4",
                                                      "ROLLER ON\nWAVE_MASS_FLUX ON\n", true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zor
