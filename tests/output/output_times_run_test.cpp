// Output times of whole runs on the dam break of the examples (3.6 s steps, every group in the
// one solution file "dam_sol.h5" of a card file without an input version): a time list
// 0.001 h apart written every other step, and a hot start after a run that was stopped
// between two datasets of one output time.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

#include "support/dambreak_case.h"
#include "support/plov_records.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

using test::read_records;
using test::Records;

class OutputTimesRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    omp_set_num_threads(1);
  }
  // Runs the dam break in folder d (made when new) with the extra cards; the console output
  // goes to `console`.
  int run(const std::string& d, const std::string& extra) {
    std::filesystem::create_directories(d);
    std::string cards = test::write_dambreak(d) + "MANNINGS_N_CONSTANT 0.025\n" +
                        "HYDRO_TIMESTEP 3.6 sec\n" + extra + "END_PARAMETERS\n";
    test::write_file(d + "dam.zrcards", cards);
    return test::run_program(d + "dam.zrcards", console);
  }

  // The times start, start + step, ... up to end (h).
  static std::vector<double> every(double start, double step, double end) {
    std::vector<double> v;
    for (int k = 0; start + k * step <= end + 1e-9; ++k) v.push_back(start + k * step);
    return v;
  }

  static void expect_times(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << k;
  }

  // The dataset `path` of the solution file in folder `got` holds the times `want`, with the
  // same times and values as in folder `ref`.
  static void expect_same_records(const std::string& got, const std::string& ref, const char* path,
                                  const std::vector<double>& want) {
    SCOPED_TRACE(path);
    const Records rg = read_records(got + "dam_sol.h5", path),
                  rr = read_records(ref + "dam_sol.h5", path);
    ASSERT_EQ(rg.error, "");
    ASSERT_EQ(rr.error, "");
    expect_times(rg.times, want);
    EXPECT_EQ(rg.times, rr.times);
    EXPECT_EQ(rg.values, rr.values);
  }

  std::string console;
};

// A list every 0.001 h keeps every other time (each odd one lies exactly 0.001 h after the one
// kept before it), so a run with 3.6 s (0.001 h) steps writes at every other step, exactly as
// with a list every 0.002 h.
TEST_F(OutputTimesRun, ListEveryThousandthHourWritesEveryOtherStep) {
  const std::string a = dir.path().string() + "/a/", b = dir.path().string() + "/b/";
  const std::string run_cards =
      "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nDURATION_RUN 0.02 hrs\n";
  ASSERT_EQ(run(a, "TIME_LIST_1 1 0 0.02 0.001\n" + run_cards), 0) << console;
  EXPECT_NE(console.find("WARNING: 10 output times of card TIME_LIST_1"), std::string::npos)
      << console;
  ASSERT_EQ(run(b, "TIME_LIST_1 1 0 0.02 0.002\n" + run_cards), 0) << console;
  EXPECT_EQ(console.find("output times of card"), std::string::npos) << console;

  const std::vector<double> want = every(0.0, 0.002, 0.02);  // 11 times
  for (const char* path : {"Simulation/Water_Elevation", "Simulation/Current_Velocity"})
    expect_same_records(a, b, path, want);
}

// The first run stands for one stopped while writing its last output time L: the water level
// of L is in the solution file, the velocity datasets of L are not (their list ends one output
// time earlier). The continuation starts from the hot-start file of time H. At H = L it writes
// the velocity of L from the state of its start, and the water level of L not a second time.
// At H before L the records after H are the stopped run's, not its own: it cuts them (the
// water level of L) and writes the whole output of L when its clock reaches it, with nothing
// to complete at its start. Either way the records equal those of an uninterrupted run.
TEST_F(OutputTimesRun, HotStartWritesTheDatasetsAStoppedRunLeftOut) {
  struct Case {
    const char* label;
    double hot;      // H, hot-start time (h)
    double last;     // L, last output time of the stopped run (h)
    bool completes;  // the continuation completes the output of its start time
  };
  const Case cases[] = {
      {"StartAtTheLastOutputTime", 0.02, 0.02, true},
      {"StartBeforeTheLastOutputTime", 0.02, 0.024, false},
  };
  const std::string u = dir.path().string() + "/uninterrupted/";
  const std::string lists = "TIME_LIST_1 1 0 1 0.004\nWSE_OUT_TIMES_LIST 1\n";
  ASSERT_EQ(run(u, lists + "VEL_OUT_TIMES_LIST 1\nDURATION_RUN 0.032 hrs\n"), 0) << console;
  const std::vector<double> all = every(0.0, 0.004, 0.032);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string d = dir.path().string() + "/" + c.label + "/";
    ASSERT_EQ(run(d, lists + "TIME_LIST_2 1 0 " + std::to_string(c.last - 0.004) +
                         " 0.004\nVEL_OUT_TIMES_LIST 2\nHOT_START_TIME " + std::to_string(c.hot) +
                         "\nDURATION_RUN " + std::to_string(c.last) + " hrs\n"),
              0)
        << console;
    ASSERT_EQ(read_records(d + "dam_sol.h5", "Simulation/Current_Velocity").times.size(),
              every(0.0, 0.004, c.last - 0.004).size());

    // The continuation: its own cards name the hot-start file.
    ASSERT_EQ(run(d, lists + "VEL_OUT_TIMES_LIST 1\nINITIAL_CONDITION_FILE Hot_Start.h5\n"
                             "DURATION_RUN 0.032 hrs\n"),
              0)
        << console;
    EXPECT_EQ(console.find("Completing the output at") != std::string::npos, c.completes)
        << console;
    EXPECT_EQ(
        console.find("Simulation/Current_Velocity in " + d + "dam_sol.h5") != std::string::npos,
        c.completes)
        << console;
    EXPECT_NE(console.find(fmt::format("   Last Output Time: {:10.3f} hours", c.hot)),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find("Simulation/Water_Elevation in"), std::string::npos) << console;
    EXPECT_EQ(console.find("WARNING: Output at"), std::string::npos) << console;

    for (const char* path : {"Simulation/Water_Elevation", "Simulation/Current_Velocity",
                             "Simulation/Current_Magnitude"})
      expect_same_records(d, u, path, all);
  }
}

}  // namespace
}  // namespace zor
