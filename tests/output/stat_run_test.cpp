// Statistics of whole runs: a window written once at its end with its pair of steps per
// dataset, and the statistics recomputed in the test from the solution files written at the
// sampling times.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "grid/grid_def.h"
#include "output/initcond_file.h"
#include "output/output_test_util.h"
#include "support/dambreak_case.h"
#include "support/plov_records.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

using test::read_records;
using test::Records;

class StatRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    omp_set_num_threads(2);
  }
  int run(const std::string& d, const std::string& cards) {
    test::write_file(d + "case.zrcards", cards);
    return test::run_program(d + "case.zrcards", console);
  }
  // Dataset names of the group "Simulation" of a PLOV file, as h5dump lists them.
  static std::vector<std::string> group_datasets(const std::string& file) {
    const std::string text = test::run_command({"h5dump", "-n", file});
    std::vector<std::string> names;
    const std::string key = " group      /Simulation/";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      const auto end = text.find('\n', at);
      const std::string name = text.substr(at + key.size(), end - at - key.size());
      if (name.find('/') == std::string::npos) names.push_back(name);
    }
    return names;
  }
  static std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::string console;
};

// ---- a window of a day, sampled every hour ----

// A basin of 4 x 3 cells of 100 m, 0.5 m deep, the water 0.1 m above the datum in its west half
// and the east half dry at the start, flooded and sloshing under 300 s steps for a day; the
// same basin as a mesh of 24 triangles.
struct DayCase {
  const char* label;
  bool mesh;
  std::size_t datasets;  // 28 on a Cartesian grid, 19 on a mesh
};

class StatDay : public StatRun, public ::testing::WithParamInterface<DayCase> {
 protected:
  std::string grid_cards(const std::string& d) {
    if (!GetParam().mesh) {
      ConsoleCapture con;
      EXPECT_EQ(grid_make_initcond_main({"--out", d + "g.h5", "--ni", "4", "--nj", "3", "--dx",
                                         "100", "--dy", "100", "--depth", "0.5", "--init-file",
                                         d + "init.h5", "--level-step", "200", "0.1", "-0.5"}),
                0)
          << con.output();
      return "GRID_FILE g.h5\nBATHYMETRY_DATASET g.h5 \"Grid/Datasets/Depth\"\n"
             "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n";
    }
    // 5 x 4 nodes 100 m apart, 0.5 m deep, each square cut into two triangles; the start level
    // at the nodes.
    std::vector<float> level;
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 5; ++i) level.push_back(100 * i < 200 ? 0.1f : -0.5f);
    const std::string m = test::triangle_mesh_2dm(5, 4, 100, "0.5");
    test::write_file(d + "case.2dm", m);
    EXPECT_EQ(initcond_write_file(d + "init.h5", level), "");
    return "GRID_FILE case.2dm\n";
  }
};

TEST_P(StatDay, WrittenOnceAtTheEndFromTwentyFiveSamples) {
  if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
  const std::string d = dir.path().string() + "/";
  const std::string cards = "ZOR_VERSION 3.8\n" + grid_cards(d) +
                            "INITIAL_CONDITION_FILE init.h5\n"
                            "WATER_PONDING ON\n"
                            "MANNINGS_N_CONSTANT 0.025\n"
                            "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                            "HYDRO_TIMESTEP 300 sec\n"
                            "DURATION_RUN 24 hrs\n"
                            "TIME_LIST_1 1 0 24 1\n"
                            "VEL_OUT_TIMES_LIST 1\n"
                            "FLOW_STATISTICS 0 24 1\n"
                            "END_PARAMETERS\n";
  ASSERT_EQ(run(d, cards), 0) << console;
  EXPECT_EQ(count(console, "Writing Flow Statistics at: "), 1u) << console;
  EXPECT_NE(console.find("\nWriting Flow Statistics at:   24.00 hrs\n"), std::string::npos)
      << console;
  EXPECT_EQ(console.find("WARNING: Flow statistics"), std::string::npos) << console;

  const std::string stat = d + "case_stat.h5";
  const std::vector<std::string> names = group_datasets(stat);
  EXPECT_EQ(names.size(), GetParam().datasets);
  const bool mesh = GetParam().mesh;
  for (const char* name : {"Current_Max", "Hydroperiod", "dvdy_Max"})
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
  for (const char* name : {"Grid_Qual_Smoothness", "Courant_Max_X", "Froude_Max_Y"})
    EXPECT_EQ(std::count(names.begin(), names.end(), name), mesh ? 0 : 1) << name;

  // Every dataset: the window start and end; zeros first but for the grid quality.
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const Records r = read_records(stat, "Simulation/" + name);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.times, (std::vector<double>{0.0, 24.0}));
    if (name.rfind("Grid_Qual", 0) == 0) continue;
    const std::size_t half = r.values.size() / 2;
    EXPECT_EQ(std::vector<float>(r.values.begin(), r.values.begin() + half),
              std::vector<float>(half, 0.0f));
  }

  // The east half is dry at the first of the 25 samples only (the initial state), flooded by
  // the first hour: wet at 24 of 25 samples; the west half at all 25. (On a mesh the file
  // holds node values between the two.)
  const Records h = read_records(stat, "Simulation/Hydroperiod");
  const std::size_t half = h.values.size() / 2;
  for (std::size_t k = half; k < h.values.size(); ++k) {
    if (mesh) {
      EXPECT_GE(h.values[k], 24.0f / 25.0f - 1e-6f) << k;
      EXPECT_LE(h.values[k], 1.0f) << k;
    } else {
      EXPECT_EQ(h.values[k], (k - half) % 4 < 2 ? 1.0f : 24.0f / 25.0f) << "cell " << k - half;
    }
  }
  if (mesh) return;
  // The residual current is the mean of the velocities written at the 25 sampling times
  // (dry cells, written as null, at rest), summed in sample order as the run sums them (on a
  // mesh the files hold node values, of which the statistics are no mean).
  const Records vel = read_records(d + "case_vel.h5", "Simulation/Current_Velocity");
  ASSERT_EQ(vel.error, "");
  ASSERT_EQ(vel.times.size(), 25u);
  const std::size_t nv = vel.values.size() / 25;  // x, y of 12 cells
  std::vector<float> sum(nv, 0.0f);
  for (std::size_t s = 0; s < 25; ++s)
    for (std::size_t k = 0; k < nv; ++k) {
      const float x = vel.values[s * nv + k];
      sum[k] += x == kNullValue ? 0.0f : x;  // a dry cell has no flow
    }
  const Records res = read_records(stat, "Simulation/Current_Residual");
  ASSERT_EQ(res.values.size(), 2 * nv);
  float largest = 0.0f;
  for (std::size_t k = 0; k < nv; ++k) {
    const float mean = sum[k] / 25.0f;
    largest = std::max(largest, std::fabs(mean));
    EXPECT_NEAR(res.values[nv + k], mean, 1e-6 * std::fabs(mean)) << "component " << k;
  }
  EXPECT_GT(largest, 0.0f);  // the water moved
}

INSTANTIATE_TEST_SUITE_P(Grids, StatDay,
                         ::testing::Values(DayCase{"Cartesian", false, 28},
                                           DayCase{"Mesh", true, 19}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- statistics recomputed from the solution files ----

// The dam break of the examples, 3.6 s steps, the flow window 0 to 0.02 h every 0.002 h, and
// the water level and current written at the same times. The last step of each statistics
// dataset is compared with the statistic computed here from the 11 records.
class StatDamBreak : public StatRun {
 protected:
  // Runs the dam break onto a bed east of the dam at `east` (m).
  void run_dambreak(double east) {
    d = dir.path().string() + "/";
    const std::string cards = test::write_dambreak(d, east) +
                              "MANNINGS_N_CONSTANT 0.025\n"
                              "HYDRO_TIMESTEP 3.6 sec\n"
                              "DURATION_RUN 0.02 hrs\n"
                              "TIME_LIST_1 1 0 0.02 0.002\n"
                              "WSE_OUT_TIMES_LIST 1\n"
                              "VEL_OUT_TIMES_LIST 1\n"
                              "FLOW_STATISTICS 0 0.02 0.002\n"
                              "END_PARAMETERS\n";
    ASSERT_EQ(run(d, cards), 0) << console;
    wse = read_records(d + "case_sol.h5", "Simulation/Water_Elevation");
    vel = read_records(d + "case_sol.h5", "Simulation/Current_Velocity");
    for (const Records* r : {&wse, &vel}) {
      ASSERT_EQ(r->error, "");
      ASSERT_EQ(r->times.size(), kSamples);
    }
  }
  // The window-end step of a statistics dataset.
  std::vector<float> statistic(const std::string& name) {
    const Records r = read_records(d + "case_stat.h5", "Simulation/" + name);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.times, (std::vector<double>{0.0, 0.02}));
    return std::vector<float>(r.values.begin() + static_cast<long>(r.values.size() / 2),
                              r.values.end());
  }
  static void expect_close(const std::vector<float>& got, const std::vector<float>& want,
                           const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < want.size(); ++k)
      EXPECT_NEAR(got[k], want[k], 1e-6 * std::fabs(want[k])) << what << ", value " << k;
  }
  std::string d;
  Records wse, vel;
  static constexpr std::size_t kCells = 120, kSamples = 11;
};

TEST_F(StatDamBreak, WetBedGivesTheLargestAndTheMeanCurrents) {
  run_dambreak(0.2);
  std::vector<float> cmax(2 * kCells, 0.0f), mag(kCells, 0.0f), sum(2 * kCells, 0.0f);
  for (std::size_t s = 0; s < kSamples; ++s)
    for (std::size_t i = 0; i < kCells; ++i) {
      const float u = vel.values[s * 2 * kCells + 2 * i],
                  v = vel.values[s * 2 * kCells + 2 * i + 1];
      ASSERT_NE(u, kNullValue) << "cell " << i << " dry at sample " << s;
      for (std::size_t c = 0; c < 2; ++c) {
        const float x = c == 0 ? u : v;
        if (std::fabs(x) > std::fabs(cmax[2 * i + c])) cmax[2 * i + c] = x;
        sum[2 * i + c] += x;
      }
      mag[i] = std::max(mag[i], std::sqrt(u * u + v * v));
    }
  for (float& x : sum) x /= static_cast<float>(kSamples);
  expect_close(statistic("Current_Max"), cmax, "Current_Max");
  expect_close(statistic("Current_Max_Mag"), mag, "Current_Max_Mag");
  expect_close(statistic("Current_Residual"), sum, "Current_Residual");
  // The dam broke: the flood wave ran east.
  EXPECT_GT(*std::max_element(cmax.begin(), cmax.end()), 0.1f);
}

TEST_F(StatDamBreak, DryBedGivesTheShareOfSamplesWet) {
  run_dambreak(-1.0);
  std::vector<float> wet(kCells, 0.0f);
  for (std::size_t s = 0; s < kSamples; ++s)
    for (std::size_t i = 0; i < kCells; ++i) wet[i] += wse.values[s * kCells + i] != kNullValue;
  for (float& x : wet) x /= static_cast<float>(kSamples);
  expect_close(statistic("Hydroperiod"), wet, "Hydroperiod");
  // West of the dam always wet, the front east of it wet at some samples.
  EXPECT_EQ(wet[0], 1.0f);
  EXPECT_LT(wet[39], 0.5f);
  EXPECT_GT(std::count_if(wet.begin(), wet.end(), [](float x) { return x > 0.0f && x < 1.0f; }), 0);
}

}  // namespace
}  // namespace zor
