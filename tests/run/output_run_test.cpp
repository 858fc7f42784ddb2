// A whole run that leaves its output files: a lake at rest on a 6 x 4 grid of 50 m cells with
// one inactive cell and a dry east column, water-level and velocity datasets every half hour
// and three observation cells. The files are read back through the model's own dataset reader
// and through h5dump; inputs named as outputs stop the run and stay as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/input_files.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "output/initcond_file.h"
#include "run/program.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace zor {
namespace {

constexpr int kNi = 6, kNj = 4;
constexpr int kInactive = 8;  // full-grid cell (i 2, j 2)

// Depth (m, positive down) of full-grid cell (i, j): deepening eastward, the east column's
// bed 0.5 m above the datum (dry at rest); the inactive cell is marked -999.
double depth_of(int i, int j) {
  if ((j - 1) * kNi + i == kInactive) return -999.0;
  return i == kNi ? -0.5 : 1.0 + 0.5 * (i - 1);
}
bool dry_or_inactive(int n) { return n == kInactive || n % kNi == 0; }

std::string run_command(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t k = 0;
  while ((k = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, k);
  pclose(p);
  return out;
}

bool have_h5dump() { return std::system("h5dump --version > /dev/null 2>&1") == 0; }

// Numbers of the DATA block that h5dump prints for one dataset.
std::vector<double> h5_values(const std::string& file, const std::string& path) {
  const std::string text = run_command("h5dump -m %.9g -y -w 0 -d '" + path + "' '" + file + "'");
  std::vector<double> v;
  const auto data = text.find("DATA {");
  if (data == std::string::npos) return v;
  std::string body = text.substr(data + 6, text.find('}', data) - data - 6);
  for (char& c : body)
    if (c == ',') c = ' ';
  std::istringstream in(body);
  for (double x; in >> x;) v.push_back(x);
  return v;
}

class OutputRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    std::string depths;
    for (int j = 1; j <= kNj; ++j) {
      for (int i = 1; i <= kNi; ++i) depths += std::to_string(depth_of(i, j)) + " ";
      depths += "\n";
    }
    test::write_file(d + "depth.txt", depths);
    ConsoleCapture con;
    ASSERT_EQ(
        grid_make_initcond_main({"--out", d + "lake_grid.h5", "--ni", "6", "--nj", "4", "--dx",
                                 "50", "--dy", "50", "--depth-file", d + "depth.txt"}),
        0)
        << con.output();
  }
  // Writes lake.2dm, two 100 m squares of a mesh, each cut into two triangles, 2 m deep;
  // returns the cards of a half-hour run on it, without END_PARAMETERS.
  std::string mesh_lake_cards() {
    test::write_file(d + "lake.2dm",
                     "MESH2D\n"
                     "ND 1 0 0 2\nND 2 100 0 2\nND 3 200 0 2\n"
                     "ND 4 0 100 2\nND 5 100 100 2\nND 6 200 100 2\n"
                     "E3T 1 1 2 4 1\nE3T 2 2 5 4 1\nE3T 3 2 3 5 1\nE3T 4 3 6 5 1\n");
    return "GRID_FILE lake.2dm\nSTARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 0.5 hrs\n"
           "HYDRO_TIMESTEP 900.0 sec\n";
  }
  std::string cards(const std::string& extra = {}) {
    return "ZOR_VERSION 3.8\n"
           "GRID_FILE lake_grid.h5\n"
           "BATHYMETRY_DATASET lake_grid.h5 \"Grid/Datasets/Depth\"\n"
           "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
           "WATER_PONDING ON\n"
           "MANNINGS_N_CONSTANT 0.025\n"
           "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
           "DURATION_RUN 1.0 hrs\n"
           "HYDRO_TIMESTEP 600 sec\n"
           "TIME_LIST_1 1 0 1 0.5\n"
           "WSE_OUT_TIMES_LIST 1\n"
           "VEL_OUT_TIMES_LIST 1\n"
           "TOTAL_DEPTH_OUTPUT ON\n"
           "TIME_SERIES_INCREMENT 1800\n"
           "ELEV_OBS_CELLS_BEGIN\n1\n9\n23\nELEV_OBS_CELLS_END\n" +
           extra + "END_PARAMETERS\n";
  }
  int run(const std::string& text) {
    test::write_file(d + "lake.zrcards", text);
    return test::run_program(d + "lake.zrcards", console);
  }
  std::string d, console;
};

TEST_F(OutputRun, LakeAtRestLeavesItsDatasetsAndSeries) {
  ASSERT_EQ(run(cards()), 0) << console;
  EXPECT_NE(console.find("Global Output"), std::string::npos);
  EXPECT_NE(console.find("  Water Level File:             lake_wse.h5"), std::string::npos);

  // Read back through the model's reader: the last of three records, at 1 h.
  const std::string wse = d + "lake_wse.h5", vel = d + "lake_vel.h5";
  const auto& g = grid_def;
  ASSERT_EQ(g.ncellsfull, kNi * kNj);
  ASSERT_EQ(g.ncells, kNi * kNj - 1);
  Array1<float> eta(g.ncellstot), h(g.ncellstot);
  int ntimes = 0, status = 0;
  double time = -1.0;
  DATASET_READ_SCAL_HOT(wse, "Simulation/Water_Elevation", ntimes, eta, time, status);
  ASSERT_GE(status, 0);
  EXPECT_EQ(ntimes, 3);
  EXPECT_DOUBLE_EQ(time, 1.0);
  DATASET_READ_SCAL_HOT(wse, "Simulation/Total_Water_Depth", ntimes, h, time, status);
  ASSERT_GE(status, 0);
  for (int k = 1; k <= g.ncells; ++k) {
    const int n = g.idfull(k);
    const int i = (n - 1) % kNi + 1, j = (n - 1) / kNi + 1;
    SCOPED_TRACE(n);
    if (dry_or_inactive(n)) {
      EXPECT_EQ(eta(k), kNullValue);
      EXPECT_EQ(h(k), kNullValue);
    } else {
      EXPECT_LT(std::fabs(eta(k)), 1e-6f);
      EXPECT_NEAR(h(k), depth_of(i, j), 1e-5);
    }
  }

  if (have_h5dump()) {
    // Times in hours; one value per grid-file cell, the inactive cell and the dry column null
    const std::vector<double> times = {0.0, 0.5, 1.0};
    EXPECT_EQ(h5_values(wse, "/Simulation/Water_Elevation/Times"), times);
    EXPECT_EQ(h5_values(vel, "/Simulation/Current_Velocity/Times"), times);
    const auto all = h5_values(wse, "/Simulation/Water_Elevation/Values");
    ASSERT_EQ(all.size(), 3u * kNi * kNj);
    for (int s = 0; s < 3; ++s)
      for (int n = 1; n <= kNi * kNj; ++n) {
        const double v = all[static_cast<std::size_t>(s * kNi * kNj + n - 1)];
        if (dry_or_inactive(n)) {
          EXPECT_EQ(v, kNullValue) << n;
        } else {
          EXPECT_LT(std::fabs(v), 1e-6) << n;
        }
      }
    const auto uv = h5_values(vel, "/Simulation/Current_Velocity/Values");
    ASSERT_EQ(uv.size(), 3u * 2 * kNi * kNj);
    for (std::size_t k = 0; k < uv.size(); ++k) {
      const int n = static_cast<int>(k / 2) % (kNi * kNj) + 1;
      if (!dry_or_inactive(n)) {
        EXPECT_LT(std::fabs(uv[k]), 1e-6) << n;
      }
    }
    // the command the README gives
    const std::string dump = run_command("cd '" + d +
                                         "' && h5dump -d /Simulation/Water_Elevation/Values "
                                         "lake_wse.h5");
    EXPECT_NE(dump.find("DATASET \"/Simulation/Water_Elevation/Values\""), std::string::npos)
        << dump;
  }

  // Observation series: a header line and one line at 0, 0.5 and 1 h.
  std::istringstream in(test::read_file(d + "lake_eta.txt"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "% time(hrs)         1         9        23");
  EXPECT_EQ(lines[1].substr(0, 11), "     0.0000");
  EXPECT_EQ(lines[2].substr(0, 11), "     0.5000");
  EXPECT_EQ(lines[3].substr(0, 11), "     1.0000");
}

TEST_F(OutputRun, OutputNamingAnInputStopsTheRunAndLeavesItUnchanged) {
  test::write_file(d + "notes.txt", "survey notes\n");
  struct Case {
    const char* file;
  };
  const Case cases[] = {{"lake_grid.h5"}, {"lake.zrcards"}, {"notes.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = cards(std::string("WSE_OUT_FILE ") + c.file + "\n");
    test::write_file(d + "lake.zrcards", text);
    const std::string before = test::read_file(d + c.file);
    EXPECT_NE(run(text), 0);
    EXPECT_NE(console.find("ERROR: "), std::string::npos);
    EXPECT_NE(console.find(c.file), std::string::npos);
    EXPECT_EQ(test::read_file(d + c.file), before);
  }
}

TEST_F(OutputRun, GridDumpCardsSwitchTheMeshDumpsOn) {
  const std::string base = mesh_lake_cards();
  const char* const dumps[] = {"lake_cell2cell.txt", "lake_cell2node.txt", "lake_node2cell.txt",
                               "lake_geo.txt"};
  ASSERT_EQ(run(base + "END_PARAMETERS\n"), 0) << console;
  for (const char* f : dumps) EXPECT_FALSE(std::filesystem::exists(d + f)) << f;
  ASSERT_EQ(run(base + "CELL_TO_CELL_OUTPUT ON\nOUTPUT_CELL_TO_NODE ON\nNODE_TO_CELL_OUTPUT ON\n"
                       "GEOMETRY_OUTPUT ON\nEND_PARAMETERS\n"),
            0)
      << console;
  for (const char* f : dumps) EXPECT_TRUE(std::filesystem::exists(d + f)) << f;
}

// Each dump card alone writes its own file and no other: the run hands each switch to the
// mesh reader or the mesh geometry in its own place.
TEST_F(OutputRun, EachGridDumpCardWritesOnlyItsOwnFile) {
  const std::string base = mesh_lake_cards();
  const std::pair<const char*, const char*> cases[] = {
      {"CELL_TO_CELL_OUTPUT ON", "lake_cell2cell.txt"},
      {"OUTPUT_CELL_TO_NODE ON", "lake_cell2node.txt"},
      {"NODE_TO_CELL_OUTPUT ON", "lake_node2cell.txt"},
      {"GEOMETRY_OUTPUT ON", "lake_geo.txt"},
  };
  for (const auto& [card, file] : cases) {
    SCOPED_TRACE(card);
    for (const auto& c : cases) std::filesystem::remove(d + c.second);
    ASSERT_EQ(run(base + card + "\nEND_PARAMETERS\n"), 0) << console;
    for (const auto& c : cases)
      EXPECT_EQ(std::filesystem::exists(d + c.second), std::string(c.second) == file) << c.second;
  }
}

// An output naming the run's own initial-condition file would write into an input of the run:
// the run stops at its set-up, before any output, naming the file, and leaves it as it was.
TEST_F(OutputRun, OutputNamingItsInitialConditionFileStops) {
  ConsoleCapture con;
  ASSERT_EQ(grid_make_initcond_main({"--out", d + "lake_grid.h5", "--force", "--ni", "6", "--nj",
                                     "4", "--dx", "50", "--dy", "50", "--depth-file",
                                     d + "depth.txt", "--init-file", d + "lake_init.h5"}),
            0)
      << con.output();
  const std::string before = test::read_file(d + "lake_init.h5");
  EXPECT_EQ(run(cards("INITIAL_CONDITION_FILE lake_init.h5\nWSE_OUT_FILE lake_init.h5\n")), 1);
  EXPECT_NE(console.find("ERROR: Could not access output file " + d + "lake_init.h5"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("It is an input file of this run."), std::string::npos) << console;
  EXPECT_EQ(test::read_file(d + "lake_init.h5"), before);
}

// The bundled example writes what its comments and the README promise.
TEST_F(OutputRun, DamBreakExampleLeavesItsResults) {
  const std::filesystem::path example =
      std::filesystem::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" /
      "dambreak";
  for (const char* f : {"dambreak.zrcards", "dambreak_grid.h5", "dambreak_init.h5"})
    std::filesystem::copy_file(example / f, dir.path() / f);
  const std::string card = d + "dambreak.zrcards";
  const char* argv[] = {"zor", card.c_str()};
  ConsoleCapture con;
  ASSERT_EQ(zor_main(2, argv), 0) << con.output();
  // 2 minutes: levels and currents every 30 s, the observation cells every 10 s
  std::istringstream in(test::read_file(d + "dambreak_eta.txt"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "% time(hrs)        50        60        70");
  if (!have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
  for (const char* f : {"dambreak_wse.h5", "dambreak_vel.h5"}) {
    const std::string path = std::string(f) == "dambreak_wse.h5"
                                 ? "/Simulation/Water_Elevation/Times"
                                 : "/Simulation/Current_Velocity/Times";
    const auto t = h5_values(d + f, path);
    ASSERT_EQ(t.size(), 5u) << f;
    for (std::size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(t[k], k * 30.0 / 3600.0, 1e-6);
  }
  EXPECT_EQ(h5_values(d + "dambreak_wse.h5", "/Simulation/Total_Water_Depth/Values").size(),
            5u * 120u);
}

}  // namespace
}  // namespace zor
