// Reading an initial-condition or hot-start file into the flow, boundary, bed, sediment and
// salinity state (small PLOV files made by the test), and completing the state it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "boundary/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/initcond_file.h"
#include "output/stat_def.h"
#include "plov/plov_binding.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "support/card_offer.h"
#include "support/sed_layer_values.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// A 3 x 2 Cartesian grid of 10 m cells (6 cells, 10 ghosts), its flow state allocated, and a
// directory for the files.
class HotRead : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_cartesian({10, 10, 10}, {10, 10});
    auto& g = grid_def;
    g.idactive.resize_bounds(0, g.ncells, 0);
    for (int n = 1; n <= g.ncells; ++n) g.idactive(n) = n;
    run_def = RunDef{};
    hydro_def = HydroDef{};
    bnd_def = BndDef{};
    out_def = OutDef{};
    sed_def = SedDef{};
    sal_def = SalDef{};
    stat_def = StatDef{};
    run_def.flowpath = dir.path().string() + "/";
    // Cases of one table start again in the same directory.
    for (const char* name : {"ic.h5", "bay_sol.h5", "ZOR_DIAG.txt"}) fs::remove(dir.path() / name);
    HOTSTART_DEFAULTS();
    hot_def.coldstart = false;
    hot_def.initfile = (dir.path() / "ic.h5").string();
    out_def.outgrp(1).file = (dir.path() / "bay_sol.h5").string();
    HYDRO_ALLOC();
    compression = -1;
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
    int st = 0;
    PV_INITIALIZE(st);
  }
  void TearDown() override { diag_set_path({}); }

  // Writes scalar (ncomp 1) or vector (ncomp 2) dataset `path` with one record per time;
  // entry n of record r is value(r, n) (the second component its negative half). A record
  // holds one entry per cell, or `entries` entries when given.
  void write_dataset(const std::string& file, const std::string& path, int ncomp,
                     const std::vector<double>& times, float (*value)(int, int), int entries = 0) {
    hid_t f = -1, hs = 0, d = -1;
    int st = 0;
    if (fs::exists(file))
      PV_OPEN_FILE(file, 0, f, hs);
    else
      PV_CREATE_FILE(file, 1, f, hs);
    ASSERT_GE(hs, 0);
    if (ncomp == 1)
      PV_CREATE_SCALAR_DATASET(f, path, "m", "hours", compression, d, hs);
    else
      PV_CREATE_VECTOR_DATASET(f, path, "m/s", "hours", compression, d, hs);
    ASSERT_GT(hs, 0);
    const int n = entries > 0 ? entries : grid_def.ncells;
    for (int r = 1; r <= static_cast<int>(times.size()); ++r) {
      std::vector<float> v;
      for (int k = 1; k <= n; ++k) {
        v.push_back(value(r, k));
        if (ncomp == 2) v.push_back(-value(r, k) / 2);
      }
      if (ncomp == 1)
        PV_WRITE_SCALAR_TIMESTEP(d, times[r - 1], n, v, st);
      else
        PV_WRITE_VECTOR_TIMESTEP(d, times[r - 1], n, 2, v, st);
      ASSERT_GE(st, 0);
    }
    PV_CLOSE_GROUP(d, st);
    PV_CLOSE_FILE(f, st);
  }
  void write_ic(const std::string& name, int ncomp, const std::vector<double>& times,
                float (*value)(int, int), int entries = 0) {
    write_dataset(hot_def.initfile, "Datasets/" + name, ncomp, times, value, entries);
  }
  // Runs the reader; returns the console text and checks that the diagnostic file got the
  // same messages.
  std::string read() {
    fs::remove(dir.path() / "ZOR_DIAG.txt");
    ConsoleCapture con;
    HOTSTART_READ();
    const std::string diag = test::read_file(dir.path() / "ZOR_DIAG.txt");
    EXPECT_EQ(diag, con.output());
    return con.output();
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
  // The names in the test directory, but the diagnostic file.
  std::set<std::string> listing() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename() != "ZOR_DIAG.txt") names.insert(e.path().filename().string());
    return names;
  }

  test::TempDir dir;
  // Compression level of the datasets written: -1 none, 0 .. 9 deflate (with a checksum of the
  // data, as the model writes its files).
  int compression = -1;
};

float level(int r, int n) { return 0.1f * r + 0.01f * n; }
float speed(int r, int n) { return 0.2f * r + 0.02f * n; }

// A file the model wrote at 6 h gives its state back bit for bit on the active cells, and the
// run starts at its time.
TEST_F(HotRead, WrittenStateReadsBackExactly) {
  auto& f = flow_def;
  const int nt = grid_def.ncellstot;
  for (int i = 1; i <= nt; ++i) {
    f.p(i) = 9.81f * (0.1f + 0.013f * i);
    f.u(i) = 0.7f / static_cast<float>(i);
    f.v(i) = -0.3f * std::sqrt(static_cast<float>(i));
  }
  const std::vector<float> p(f.p.data(), f.p.data() + nt), u(f.u.data(), f.u.data() + nt),
      v(f.v.data(), f.v.data() + nt);
  auto& hd = hot_def;
  hd.hotout = hd.hotonce = true;
  hd.hotouttime = 6.0;
  hd.hotfile = (dir.path() / "Hot_Start.h5").string();
  run_def.timehrs = 6.0;
  run_def.timesec = 21600.0;
  run_def.dtime = 600.0;  // the step that reached 6 h
  {
    ConsoleCapture con;
    HOTSTART_WRITE();
  }
  hd.hotout = hd.hotonce = false;  // the run that reads the file writes none
  ASSERT_TRUE(fs::exists(hd.hotfile));

  f.p.fill(1.0f);
  f.u.fill(1.0f);
  f.v.fill(1.0f);
  run_def.timehrs = run_def.timesec = 0.0;
  hd.initfile = hd.hotfile;
  const std::string out = read();
  for (int i = 1; i <= grid_def.ncells; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.p(i), p[i - 1]);
    EXPECT_EQ(f.u(i), u[i - 1]);
    EXPECT_EQ(f.v(i), v[i - 1]);
    EXPECT_EQ(f.eta(i), p[i - 1] / 9.81f);
  }
  EXPECT_NE(out.find("   Read water pressure: Datasets/Water_Pressure"), std::string::npos);
  EXPECT_NE(out.find("   Read current velocity level: Datasets/Current_Velocity"),
            std::string::npos);
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  EXPECT_DOUBLE_EQ(run_def.timehrs, 6.0);
  EXPECT_DOUBLE_EQ(run_def.timesec, 21600.0);
  EXPECT_DOUBLE_EQ(run_def.timestart, 21600.0);
}

TEST_F(HotRead, MissingFileStopsBeforeReading) {
  ConsoleCapture con;
  EXPECT_THROW(HOTSTART_READ(), FatalStop);
  EXPECT_NE(con.output().find("ERROR: Unable to find Hot Start File: " + hot_def.initfile),
            std::string::npos);
  EXPECT_NE(
      test::read_file(dir.path() / "ZOR_DIAG.txt").find("ERROR: Unable to find Hot Start File: "),
      std::string::npos);
  EXPECT_EQ(con.output().find("Reading Hot Start File"), std::string::npos);
}

TEST_F(HotRead, FileThatIsNoPlovFileStopsNamingIt) {
  { std::ofstream(hot_def.initfile) << "Water_Elevation 1.0\n"; }
  ConsoleCapture con;
  EXPECT_THROW(HOTSTART_READ(), FatalStop);
  EXPECT_NE(con.output().find("ERROR: "), std::string::npos);
  EXPECT_NE(con.output().find(hot_def.initfile), std::string::npos) << con.output();
  EXPECT_EQ(con.output().find("Reading Hot Start File"), std::string::npos);
}

// Files holding only some of the datasets, one table: the reader takes the level from a level
// or a pressure dataset and the velocity from one vector or the u and v pair (each else zero,
// with a warning), and the start time from INITIAL_CONDITION_TIME, else from the last record,
// else, when that stands at 0 h, from an earlier run's last output. Cell 2 is looked at:
// record r holds level 0.1 r + 0.02 m and velocity (0.2 r + 0.04, -(0.1 r + 0.02)) m/s there.
TEST_F(HotRead, MissingDatasetsFallBackAndTheStartTimeFollowsTheirRules) {
  struct Dataset {
    const char* name;
    int ncomp;
    std::vector<double> times;
    float (*value)(int, int);
  };
  struct Case {
    const char* what;
    std::vector<Dataset> datasets;
    double inittime;                    // INITIAL_CONDITION_TIME; negative: no card
    std::vector<double> earlier_times;  // water-level output of an earlier run; empty: none
    float eta2, u2, v2;                 // cell 2 after the read
    double start;                       // h
    std::vector<const char*> said;
    std::vector<const char*> not_said;
  };
  const std::vector<double> three = {0.5, 1.0, 2.5};
  const Case cases[] = {
      {"level and velocity, three records: the last one",
       {{"Water_Elevation", 1, three, level}, {"Current_Velocity", 2, three, speed}},
       -1.0,
       {},
       0.32f,
       0.64f,
       -0.32f,
       2.5,
       {"   Read water level: Datasets/Water_Elevation",
        "   Read current velocity level: Datasets/Current_Velocity",
        "\n   Using last time step.\n"},
       {"WARNING"}},
      {"pressure only: level from pressure, no velocity",
       {{"Water_Pressure", 1, {6.0}, level}},
       -1.0,
       {},
       0.12f / 9.81f,
       0.0f,
       0.0f,
       6.0,
       {"   Read water pressure: Datasets/Water_Pressure",
        "\n   -Water level calculated from water pressure\n",
        "\n WARNING: Unable to find current velocities\n"
        "     Use one of the following paths and names:\n"
        "       \"Datasets/Current_Velocity\"\n"
        "       \"Datasets/u\"\n"
        "       \"Datasets/v\"\n"
        "    Setting current velocities to zero.\n"},
       {"Found multiple", "Time set to zero"}},
      {"velocity as the two scalars u and v",
       {{"Water_Level", 1, {3.0}, level}, {"u", 1, {4.0}, speed}, {"v", 1, {4.0}, level}},
       -1.0,
       {},
       0.12f,
       0.24f,
       0.12f,
       4.0,
       {"   Read water level: Datasets/Water_Level", "   Read current velocity level: Datasets/v"},
       {"WARNING"}},
      {"u without v: no velocity, and the lone component is named",
       {{"eta", 1, {3.0}, level}, {"u", 1, {3.0}, speed}},
       -1.0,
       {},
       0.12f,
       0.0f,
       0.0f,
       3.0,
       {"\n WARNING: Unable to find current velocities\n",
        "Found \"Datasets/u\" without \"Datasets/v\""},
       {"Read current velocity"}},
      {"v without u: no velocity either",
       {{"eta", 1, {3.0}, level}, {"v", 1, {3.0}, speed}},
       -1.0,
       {},
       0.12f,
       0.0f,
       0.0f,
       3.0,
       {"Found \"Datasets/v\" without \"Datasets/u\""},
       {"Read current velocity"}},
      {"INITIAL_CONDITION_TIME 24 over datasets at 0 h",
       {{"Water_Elevation", 1, {0.0}, level}, {"Current_Velocity", 2, {0.0}, speed}},
       24.0,
       {},
       0.12f,
       0.24f,
       -0.12f,
       24.0,
       {"   Hot Start Time:       24.000 hours"},
       {"Time set to zero"}},
      // A start at 0 h continues nothing: the earlier run's output is replaced, not followed.
      // The file's own time is 0 h: nothing is set to zero, and a file of levels alone starts
      // the water at rest, each said without a warning.
      {"datasets at 0 h and an earlier run's output to 48 h",
       {{"Water_Elevation", 1, {0.0}, level}},
       -1.0,
       {24.0, 48.0},
       0.12f,
       0.0f,
       0.0f,
       0.0,
       {"   Read water level: Datasets/Water_Elevation",
        "\n   No current velocities in the file: the water starts at rest\n",
        "   Hot Start Time:        0.000 hours\n", "   Last Output Time:     -1.000 hours"},
       {"Using last output time", "Solution file is missing", "WARNING"}},
      {"INITIAL_CONDITION_TIME 0 over datasets at 6 h and an earlier run's output to 48 h",
       {{"Water_Elevation", 1, {6.0}, level}},
       0.0,
       {24.0, 48.0},
       0.12f,
       0.0f,
       0.0f,
       0.0,
       {"WARNING: Time set to zero", "   Last Output Time:     -1.000 hours"},
       {"Using last output time"}},
      {"INITIAL_CONDITION_TIME 50 and an earlier run's output to 48 h: continued",
       {{"Water_Elevation", 1, {0.0}, level}},
       50.0,
       {24.0, 48.0},
       0.12f,
       0.0f,
       0.0f,
       50.0,
       {"   Last Output Time:     48.000 hours"},
       {"Time set to zero"}},
      {"datasets at 0 h and no earlier output",
       {{"Water_Elevation", 1, {0.0}, level}},
       -1.0,
       {},
       0.12f,
       0.0f,
       0.0f,
       0.0,
       {"   Solution file is missing.\n   -Will create new solution file.",
        "   Last Output Time:     -1.000 hours"},
       {"Using last output time", "WARNING"}},
      // A card at 0 h over a file at 0 h sets nothing to zero either.
      {"INITIAL_CONDITION_TIME 0 over datasets at 0 h",
       {{"Water_Elevation", 1, {0.0}, level}},
       0.0,
       {},
       0.12f,
       0.0f,
       0.0f,
       0.0,
       {"   Hot Start Time:        0.000 hours"},
       {"WARNING"}},
      {"neither level nor pressure: water at rest at level 0",
       {{"Depth", 1, {5.0}, level}},
       -1.0,
       {},
       0.0f,
       0.0f,
       0.0f,
       0.0,
       {"\n WARNING: Unable to find initial water level/pressure\n"
        "     Use one of the following paths and names:\n"
        "       \"Datasets/Water_Level\"\n"
        "       \"Datasets/Water_Elevation\"\n"
        "       \"Datasets/Water_Pressure\"\n"
        "     Setting water level to zero.\n"},
       {"Read water"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    auto& f = flow_def;
    f.eta.fill(5.0f);
    f.p.fill(5.0f);
    f.u.fill(1.0f);
    f.v.fill(1.0f);
    for (const auto& d : c.datasets) write_ic(d.name, d.ncomp, d.times, d.value);
    if (!c.earlier_times.empty())
      write_dataset(out_def.outgrp(1).file, "Simulation/Water_Elevation", 1, c.earlier_times,
                    level);
    hot_def.inittime = c.inittime;
    const std::string out = read();
    for (int i = 1; i <= grid_def.ncells; ++i) {
      SCOPED_TRACE(i);
      EXPECT_FLOAT_EQ(f.p(i), 9.81f * f.eta(i));
    }
    EXPECT_FLOAT_EQ(f.eta(2), c.eta2);
    EXPECT_FLOAT_EQ(f.u(2), c.u2);
    EXPECT_FLOAT_EQ(f.v(2), c.v2);
    EXPECT_DOUBLE_EQ(run_def.timehrs, c.start);
    EXPECT_DOUBLE_EQ(run_def.timesec, 3600.0 * c.start);
    EXPECT_DOUBLE_EQ(run_def.timestart, 3600.0 * c.start);
    EXPECT_DOUBLE_EQ(hot_def.hotstarttime, c.start);
    const bool continued = c.start > 0.0 && !c.earlier_times.empty();
    EXPECT_DOUBLE_EQ(hot_def.hottime, continued ? c.earlier_times.back() : -1.0);
    EXPECT_EQ(hot_def.freshstart, c.start == 0.0);
    for (const char* s : c.said) EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
    for (const char* s : c.not_said) EXPECT_EQ(out.find(s), std::string::npos) << s << "\n" << out;
    EXPECT_LE(count(out, "Found multiple time steps in: "), 1);
    EXPECT_NE(out.find("\n *** Hot Start Initialization Complete ***\n"), std::string::npos);
    fs::remove(hot_def.initfile);
    fs::remove(out_def.outgrp(1).file);
  }
}

// Whether the run starts at 0 h, and so makes its output files anew, is known from the cards
// and the times of the file's datasets alone, in whatever order the cards come.
TEST_F(HotRead, CardsTellWhetherTheRunStartsAtZero) {
  struct Dataset {
    const char* name;
    int ncomp;
    double time;
  };
  struct Case {
    const char* what;
    std::vector<Dataset> datasets;
    std::vector<std::string> cards;  // "FILE" stands for the file's name
    bool fresh;
  };
  const Case cases[] = {
      {"level at 0 h", {{"Water_Elevation", 1, 0.0}}, {"INITIAL_CONDITION_FILE FILE"}, true},
      {"level at 0 h, velocity at 2.5 h: the velocity's time",
       {{"Water_Elevation", 1, 0.0}, {"Current_Velocity", 2, 2.5}},
       {"INITIAL_CONDITION_FILE FILE"},
       false},
      {"u and v at 0 h over a level at 3 h",
       {{"Water_Level", 1, 3.0}, {"u", 1, 0.0}, {"v", 1, 0.0}},
       {"INITIAL_CONDITION_FILE FILE"},
       true},
      {"u alone at 0 h: the level's time",
       {{"eta", 1, 3.0}, {"u", 1, 0.0}},
       {"INITIAL_CONDITION_FILE FILE"},
       false},
      {"pressure at 6 h", {{"Water_Pressure", 1, 6.0}}, {"INITIAL_CONDITION_FILE FILE"}, false},
      {"no flow dataset: the run's own start",
       {{"Depth", 1, 5.0}},
       {"INITIAL_CONDITION_FILE FILE"},
       true},
      {"INITIAL_CONDITION_TIME 24 before the file at 0 h",
       {{"Water_Elevation", 1, 0.0}},
       {"INITIAL_CONDITION_TIME 24", "INITIAL_CONDITION_FILE FILE"},
       false},
      {"INITIAL_CONDITION_TIME 0 after the file at 6 h",
       {{"Water_Elevation", 1, 6.0}},
       {"INITIAL_CONDITION_FILE FILE", "INITIAL_CONDITION_TIME 0.0"},
       true},
      {"no such file", {}, {"INITIAL_CONDITION_FILE FILE"}, false},
      {"cold start", {{"Water_Elevation", 1, 0.0}}, {"INITIAL_CONDITION_FILE NONE"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    HOTSTART_DEFAULTS();
    const std::string file = (dir.path() / "ic.h5").string();
    for (const auto& d : c.datasets)
      write_dataset(file, std::string("Datasets/") + d.name, d.ncomp, {d.time}, level);
    for (auto card : c.cards) {
      if (card.ends_with(" FILE")) card.replace(card.size() - 4, 4, file);
      EXPECT_TRUE(test::offer_card(HOTSTART_CARDS, card, dir.path() / "case.zrcards")) << card;
    }
    EXPECT_EQ(hot_def.freshstart, c.fresh);
    EXPECT_EQ(output_continues(), !c.fresh && !hot_def.coldstart);
    fs::remove(file);
  }
}

// Changes one byte of the file: the byte `offset` places after the start of the only place
// that holds `pattern`.
void change_byte(const std::string& file, const std::string& pattern, std::size_t offset) {
  std::string bytes = test::read_file(file);
  const auto at = bytes.find(pattern);
  ASSERT_NE(at, std::string::npos) << "pattern not in " << file;
  ASSERT_EQ(bytes.find(pattern, at + 1), std::string::npos) << "pattern twice in " << file;
  bytes[at + offset] = static_cast<char>(bytes[at + offset] ^ 0x01);
  test::write_file(file, bytes);
}

// The four bytes of a float as the file stores them (little-endian, as the machine).
std::string float_bytes(float x) {
  std::string b(sizeof x, '\0');
  std::memcpy(b.data(), &x, sizeof x);
  return b;
}

// A dataset that is in the file but cannot be read stops the run, naming the file and the
// dataset: it never falls back to the next name, nor to the start value of a missing dataset.
// Only an absent dataset takes the fall-back. The datasets are deflated, as the model writes
// them, so a changed byte of the data fails the check of the data. The level of cell 3 in
// record 1 (0.13 m) is neither the record's minimum nor its maximum, so its bytes are in the
// values only.
TEST_F(HotRead, DatasetThatIsThereButUnreadableStopsTheRun) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* dataset;  // named in the error; nullptr: no stop
    const char* said;     // also on the console
  };
  const Case cases[] = {
      {"one byte of the water level's values",
       [this] {
         write_ic("Water_Elevation", 1, {1.0}, level);
         write_ic("Current_Velocity", 2, {1.0}, speed);
         change_byte(hot_def.initfile, float_bytes(level(1, 3)), 1);
       },
       "Datasets/Water_Elevation", "ERROR: Unable to read dataset Datasets/Water_Elevation"},
      {"one byte of the water level's header (its kind)",
       [this] {
         write_ic("Water_Elevation", 1, {1.0}, level);
         write_ic("Current_Velocity", 2, {1.0}, speed);
         // Its kind "DATASET SCALAR" becomes "DATASET RCALAR".
         change_byte(hot_def.initfile, "DATASET SCALAR", 8);
       },
       "Datasets/Water_Elevation", "ERROR: Unable to read dataset Datasets/Water_Elevation"},
      {"one byte of the velocity's values",
       [this] {
         write_ic("Water_Elevation", 1, {1.0}, level);
         write_ic("Current_Velocity", 2, {1.0}, speed);
         write_ic("u", 1, {1.0}, speed);
         write_ic("v", 1, {1.0}, speed);
         // Cell 3 of the velocity: (0.26, -0.13); -0.13 is in the velocity's values only.
         change_byte(hot_def.initfile, float_bytes(-speed(1, 3) / 2), 0);
       },
       "Datasets/Current_Velocity", "ERROR: Unable to read dataset Datasets/Current_Velocity"},
      {"a water level stored as a vector dataset",
       [this] {
         write_ic("Water_Elevation", 2, {1.0}, level);
         write_ic("Water_Level", 1, {1.0}, level);
       },
       "Datasets/Water_Elevation", "not a scalar dataset"},
      {"a velocity stored as a scalar dataset",
       [this] {
         write_ic("Water_Elevation", 1, {1.0}, level);
         write_ic("Current_Velocity", 1, {1.0}, speed);
       },
       "Datasets/Current_Velocity", "not a vector dataset"},
      {"a water level of another grid's size",
       [this] { write_ic("Water_Elevation", 1, {1.0}, level, 7); }, "Datasets/Water_Elevation",
       "ERROR: Dataset does not match the grid"},
      {"a water level without a time step", [this] { write_ic("Water_Elevation", 1, {}, level); },
       "Datasets/Water_Elevation", "ERROR: "},
      {"one byte of the salinity's values, salinity on",
       [this] {
         write_ic("Water_Elevation", 1, {1.0}, speed);
         write_ic("Salinity", 1, {1.0}, level);
         sal_def.saltrans = true;
         sal_def.sal.resize(grid_def.ncellstot, 30.0f);
         change_byte(hot_def.initfile, float_bytes(level(1, 3)), 2);
       },
       "Datasets/Salinity", "ERROR: Unable to read dataset Datasets/Salinity"},
      {"an absent velocity: warning and rest",
       [this] { write_ic("Water_Elevation", 1, {1.0}, level); }, nullptr,
       "WARNING: Unable to find current velocities"},
      {"an absent water level: warning and level 0",
       [this] { write_ic("Current_Velocity", 2, {1.0}, speed); }, nullptr,
       "WARNING: Unable to find initial water level/pressure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    compression = 0;
    c.make();
    if (HasFatalFailure()) return;
    fs::remove(dir.path() / "ZOR_DIAG.txt");
    ConsoleCapture con;
    if (c.dataset) {
      EXPECT_THROW(HOTSTART_READ(), FatalStop);
      const std::string out = con.output();
      EXPECT_NE(out.find(c.said), std::string::npos) << out;
      EXPECT_NE(out.find(c.dataset), std::string::npos) << out;
      EXPECT_NE(out.find(hot_def.initfile), std::string::npos) << out;
      EXPECT_EQ(out.find("Hot Start Initialization Complete"), std::string::npos) << out;
      const std::string diag = test::read_file(dir.path() / "ZOR_DIAG.txt");
      EXPECT_NE(diag.find(c.dataset), std::string::npos) << diag;
    } else {
      EXPECT_NO_THROW(HOTSTART_READ());
      EXPECT_NE(con.output().find(c.said), std::string::npos) << con.output();
    }
    fs::remove(hot_def.initfile);
  }
}

float level_with_dry(int, int n) { return n == 2 ? kNullValue : 0.25f; }

// Levels and pressures written by the model's output hold -999 in dry cells: the water there
// stands on the bed, not 999 m below the datum.
TEST_F(HotRead, NullLevelOrPressureMeansWaterOnTheBed) {
  for (const char* name : {"Water_Elevation", "Water_Pressure"}) {
    SCOPED_TRACE(name);
    SetUp();
    grid_def.zb.fill(-1.0f);
    grid_def.zb(2) = 0.4f;
    write_ic(name, 1, {3.0}, level_with_dry);
    read();
    const auto& f = flow_def;
    EXPECT_FLOAT_EQ(f.eta(2), 0.4f);
    EXPECT_FLOAT_EQ(f.p(2), 9.81f * 0.4f);
    const float eta1 = std::string(name) == "Water_Pressure" ? 0.25f / 9.81f : 0.25f;
    EXPECT_FLOAT_EQ(f.eta(1), eta1);
    EXPECT_FLOAT_EQ(f.p(1), 9.81f * eta1);
    fs::remove(hot_def.initfile);
  }
}

// The ramp of every water-level boundary starts from the loaded state; flux boundaries have
// no start level.
TEST_F(HotRead, WaterLevelBoundariesStartFromTheLoadedState) {
  auto& b = bnd_def;
  b.nwsebnd = 1;  // a single level on cells 1 and 4
  b.wsebnd.resize(1);
  b.wsebnd(1).ncells = 2;
  b.wsebnd(1).cells = Array1<int>(1, 2, 0);
  b.wsebnd(1).cells(1) = 1;
  b.wsebnd(1).cells(2) = 4;
  b.wsebnd(1).eta0 = Array1<float>(1, 2, 7.0f);
  b.nmwsevelbnd = 1;  // level and velocity per cell on cell 3
  b.mwsevelbnd.resize(1);
  b.mwsevelbnd(1).ncells = 1;
  b.mwsevelbnd(1).cells = Array1<int>(1, 1, 3);
  b.mwsevelbnd(1).eta0 = Array1<float>(1, 1, 7.0f);
  b.mwsevelbnd(1).ubc0 = Array1<float>(1, 1, 7.0f);
  b.mwsevelbnd(1).vbc0 = Array1<float>(1, 1, 7.0f);
  b.ntdbwsebnd = 1;  // tidal database level on cell 6, its start values not yet sized
  b.tdbwsebnd.resize(1);
  b.tdbwsebnd(1).ncells = 1;
  b.tdbwsebnd(1).cells = Array1<int>(1, 1, 6);
  // The strings join the string list the reader walks (their faces play no part here).
  b.wsebnd(1).faces = Array1<int>(2, 1);
  b.mwsevelbnd(1).faces = Array1<int>(1, 1);
  b.tdbwsebnd(1).faces = Array1<int>(1, 1);
  BND_STRING_LIST();
  write_ic("Water_Elevation", 1, {1.0}, level);
  write_ic("Current_Velocity", 2, {1.0}, speed);
  read();
  EXPECT_FLOAT_EQ(b.wsebnd(1).eta0(1), 0.11f);
  EXPECT_FLOAT_EQ(b.wsebnd(1).eta0(2), 0.14f);
  EXPECT_FLOAT_EQ(b.mwsevelbnd(1).eta0(1), 0.13f);
  EXPECT_FLOAT_EQ(b.mwsevelbnd(1).ubc0(1), 0.26f);
  EXPECT_FLOAT_EQ(b.mwsevelbnd(1).vbc0(1), -0.13f);
  ASSERT_EQ(b.tdbwsebnd(1).eta0.size(), 1);
  EXPECT_FLOAT_EQ(b.tdbwsebnd(1).eta0(1), 0.16f);

  // Neither level nor pressure in the file: the boundaries start from level 0.
  fs::remove(hot_def.initfile);
  write_ic("u", 1, {1.0}, speed);
  read();
  EXPECT_EQ(b.wsebnd(1).eta0(1), 0.0f);
  EXPECT_EQ(b.mwsevelbnd(1).eta0(1), 0.0f);
  EXPECT_EQ(b.mwsevelbnd(1).ubc0(1), 0.0f);
}

// The file is read where it lies, read-only: nothing beside it is deleted or created, and a
// name that a shell would split or run is only a name.
TEST_F(HotRead, ReadingLeavesEveryOtherFileAlone) {
  test::write_file(dir.path() / "file", "notes of the engineer\n");
  test::write_file(dir.path() / "temp.h5", "another run's scratch\n");
  hot_def.initfile = (dir.path() / "a b;touch x.h5").string();
  write_ic("Water_Elevation", 1, {2.0}, level);
  const auto before = listing();
  const auto cwd_before = fs::exists("x.h5");
  const auto ic_bytes = test::read_file(hot_def.initfile);
  read();
  EXPECT_FLOAT_EQ(flow_def.eta(2), 0.12f);
  EXPECT_DOUBLE_EQ(run_def.timehrs, 2.0);
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(fs::exists("x.h5"), cwd_before);
  EXPECT_EQ(test::read_file(dir.path() / "file"), "notes of the engineer\n");
  EXPECT_EQ(test::read_file(dir.path() / "temp.h5"), "another run's scratch\n");
  EXPECT_EQ(test::read_file(hot_def.initfile), ic_bytes);
}

// NONE and DEFAULT ask for a cold start, but a file that really carries such a name is read,
// with a warning.
TEST_F(HotRead, FileNamedLikeTheColdStartWordIsReadWhenItExists) {
  const auto card = [&](const std::string& value) {
    HOTSTART_DEFAULTS();
    ConsoleCapture con;
    EXPECT_TRUE(test::offer_card(HOTSTART_CARDS, "INITIAL_CONDITION_FILE " + value,
                                 dir.path() / "bay.zrcards"));
    return con.output();
  };
  EXPECT_EQ(card("none_2.h5"), "");
  EXPECT_TRUE(hot_def.coldstart);
  EXPECT_EQ(hot_def.initfile, "NONE");

  hot_def.initfile = (dir.path() / "none_2.h5").string();
  write_ic("Water_Elevation", 1, {2.0}, level);
  const std::string said = card("none_2.h5");
  EXPECT_NE(said.find("WARNING: "), std::string::npos);
  EXPECT_NE(said.find("none_2.h5"), std::string::npos) << said;
  EXPECT_FALSE(hot_def.coldstart);
  EXPECT_EQ(hot_def.initfile, (dir.path() / "none_2.h5").string());
  card_file_close();
  read();
  EXPECT_FLOAT_EQ(flow_def.eta(2), 0.12f);
}

TEST_F(HotRead, FileFromTheGridMakerStartsADamBreak) {
  // Three columns of 10 m: the west one at 1 m, the others at 0 m.
  LevelDescription desc;
  desc.step = true;
  desc.xstep = 10.0;
  desc.west = 1.0;
  desc.east = 0.0;
  ASSERT_EQ(initcond_write_file(hot_def.initfile, initcond_levels(3, 2, 10.0, 10.0, desc)), "");
  read();
  const auto& f = flow_def;
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(f.eta(test::cart_cell(c, r)), c == 1 ? 1.0f : 0.0f);
  EXPECT_DOUBLE_EQ(run_def.timehrs, 0.0);
}

TEST_F(HotRead, SalinityWhenItRunsElseLeftAlone) {
  write_ic("Water_Elevation", 1, {1.0}, level);
  write_ic("Salinity", 1, {1.0}, speed);
  auto& sal = sal_def.sal;
  sal.resize(grid_def.ncellstot, 3.0f);
  std::string out = read();  // salinity off: not looked for
  EXPECT_EQ(sal(2), 3.0f);
  EXPECT_EQ(out.find("alinity"), std::string::npos);

  sal_def.saltrans = true;
  out = read();
  EXPECT_FLOAT_EQ(sal(2), 0.24f);
  EXPECT_NE(out.find("   Read salinity concentrations: Datasets/Salinity"), std::string::npos);

  // A file without salinity keeps what the salinity cards set up (35 ppt by default, here a
  // field that varies from cell to cell), in the previous time levels too: no fresh water.
  fs::remove(hot_def.initfile);
  write_ic("Water_Elevation", 1, {1.0}, level);
  const int nt = grid_def.ncellstot;
  sal_def.sal1.resize(nt, 0.0f);
  sal_def.sal2.resize(nt, 0.0f);
  for (int i = 1; i <= nt; ++i) sal(i) = 20.0f + 0.5f * i;
  out = read();
  for (int i = 1; i <= nt; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sal(i), 20.0f + 0.5f * i);
    EXPECT_EQ(sal_def.sal1(i), 20.0f + 0.5f * i);
    EXPECT_EQ(sal_def.sal2(i), 20.0f + 0.5f * i);
  }
  EXPECT_NE(out.find("\n WARNING: Unable to find initial salinity concentrations\n"
                     "    Keeping the initial salinity of the salinity cards\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("salinity concentrations to zero"), std::string::npos) << out;
}

// ---- bed and sediment state ----

// Sediment transport with nsed classes and nlay layers on the grid of HotRead; every array
// holds a marker value, so that what the reader sets shows.
class HotReadSed : public HotRead {
 protected:
  void sediment(int nsed, int nlay) {
    auto& s = sed_def;
    const int nt = grid_def.ncellstot;
    s.sedtrans = true;
    s.nsed = nsed;
    s.nlay = nlay;
    s.zb1.resize(nt, 9.0f);
    s.d50.resize(nt, 0.0003f);
    s.d90.resize(nt, 0.0008f);
    s.Ctk.resize(nt, nsed, 9.0f);
    s.Ctk1.resize(nt, nsed, 9.0f);
    s.Ctkstar.resize(nt, nsed, 9.0f);
    s.CtstarP.resize(nt, nsed, 9.0f);
    s.pbk.resize(nt, nsed, nlay, 0.5f);
    s.pbk1.resize(nt, nsed, 9.0f);
    s.db.resize(nt, nlay, 9.0f);
    s.db1.resize(nt, nlay, 9.0f);
    s.diam.resize(nsed, 0.0002f);
    s.diamlim.resize(nsed + 1, 0.0001f);
    s.lndiamlim.resize(nsed + 1, 0.0f);
    s.bedlay.resize(1);
    s.bedlay(1).sigma = 1.5f;
    test::sed_layers_from_test_values();  // the layers as the sediment set-up leaves them
    grid_def.zb.fill(-2.0f);
    // The bed at the start is the grid's, unchanged, as the sediment set-up leaves it.
    s.zb0 = grid_def.zb;
    sed_bed_change_from_bed();
    write_ic("Water_Elevation", 1, {1.0}, level);
    write_ic("Current_Velocity", 2, {1.0}, speed);
  }
  // Writes a constant scalar dataset at 1 h.
  void put(const std::string& name, float value) {
    const int n = grid_def.ncells;
    hid_t f = -1, hs = 0, d = -1;
    int st = 0;
    PV_OPEN_FILE(hot_def.initfile, 0, f, hs);
    ASSERT_GE(hs, 0);
    PV_CREATE_SCALAR_DATASET(f, "Datasets/" + name, "m", "hours", -1, d, hs);
    ASSERT_GT(hs, 0);
    PV_WRITE_SCALAR_TIMESTEP(d, 1.0, n, std::vector<float>(n, value), st);
    ASSERT_GE(st, 0);
    PV_CLOSE_GROUP(d, st);
    PV_CLOSE_FILE(f, st);
  }
  static std::string frac(int j, int k) {
    return "Fraction_" + std::to_string(j) + " (" + std::to_string(k) + ")";
  }
};

// A file the model wrote for three classes in two layers reads back whole, without a
// warning, and the previous levels follow what was read.
TEST_F(HotReadSed, WrittenStateOfThreeClassesInTwoLayersReadsBack) {
  sediment(3, 2);
  auto& s = sed_def;
  auto& zb = grid_def.zb;
  const int nt = grid_def.ncellstot;
  const auto conc = [](int i, int j) { return 0.01f * i + 0.1f * j; };
  const auto fraction = [](int i, int j, int k) { return 0.001f * i + 0.1f * j + 0.03f * k; };
  const auto thick = [](int i, int k) { return 0.2f * k + 0.01f * i; };
  for (int i = 1; i <= nt; ++i) {
    zb(i) = -3.0f - 0.1f * i;
    for (int j = 1; j <= 3; ++j) {
      s.Ctk(i, j) = conc(i, j);
      for (int k = 1; k <= 2; ++k) s.pbk(i, j, k) = fraction(i, j, k);
    }
    for (int k = 1; k <= 2; ++k) s.db(i, k) = thick(i, k);
  }
  auto& hd = hot_def;
  hd.hotout = hd.hotonce = true;
  hd.hotouttime = 6.0;
  hd.hotfile = (dir.path() / "Hot_Start.h5").string();
  run_def.timehrs = 6.0;
  run_def.timesec = 21600.0;
  run_def.dtime = 600.0;  // the step that reached 6 h
  {
    ConsoleCapture con;
    HOTSTART_WRITE();
  }
  hd.hotout = hd.hotonce = false;  // the run that reads the file writes none
  s.Ctk.fill(9.0f);
  s.pbk.fill(0.5f);
  s.db.fill(9.0f);
  test::sed_layers_from_test_values();
  zb.fill(-2.0f);
  run_def.timehrs = run_def.timesec = 0.0;
  hd.initfile = hd.hotfile;
  // The three-level scheme's concentrations two levels back, as its set-up leaves them.
  s.Ctk2.resize(nt, 3, 9.0f);

  const std::string out = read();
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  EXPECT_NE(out.find("   Read initial water depths: Datasets/Depth"), std::string::npos);
  for (int i = 1; i <= grid_def.ncells; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(zb(i), -3.0f - 0.1f * i);
    EXPECT_EQ(s.zb1(i), zb(i));
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(s.Ctk(i, j), conc(i, j));
      EXPECT_EQ(s.Ctk1(i, j), s.Ctk(i, j));
      EXPECT_EQ(s.Ctk2(i, j), s.Ctk(i, j));
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(s.pbk(i, j, k), fraction(i, j, k));
      EXPECT_EQ(s.pbk1(i, j), s.pbk(i, j, 1));
    }
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(s.db(i, k), thick(i, k));
      EXPECT_EQ(s.db1(i, k), s.db(i, k));
    }
  }
  EXPECT_FALSE(hd.concequil);
  EXPECT_DOUBLE_EQ(run_def.timehrs, 6.0);
}

TEST_F(HotReadSed, OneClassReadsTheBedAndTheConcentrationOnly) {
  sediment(1, 1);
  put("Depth", 3.0f);
  put("Concentration_1", 0.5f);  // a file of a run with several classes
  put("Thickness (1)", 0.3f);
  const std::string out = read();
  EXPECT_EQ(grid_def.zb(4), -3.0f);
  EXPECT_EQ(sed_def.zb1(4), -3.0f);
  EXPECT_TRUE(hot_def.concequil);
  EXPECT_NE(out.find("\n WARNING: Unable to find initial sediment concentrations\n"
                     "    Setting initial sediment concentrations to equilibrium concentration\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(sed_def.db(4, 1), 9.0f);  // no layer dataset is looked for
  EXPECT_EQ(sed_def.Ctk(4, 1), 9.0f);

  SetUp();
  sediment(1, 1);
  put("Concentration", 0.5f);
  const std::string out2 = read();
  EXPECT_EQ(sed_def.Ctk(4, 1), 0.5f);
  EXPECT_FALSE(hot_def.concequil);
  // Without "Depth" the grid's bed stays.
  EXPECT_EQ(grid_def.zb(4), -2.0f);
  EXPECT_NE(out2.find("\n WARNING: Unable to find depths\n    Using grid depths as depths\n"),
            std::string::npos)
      << out2;
}

// The bed and sediment datasets follow the same rule: absent ones take their fall-back (above),
// one that is there but cannot be read stops the run before the bed is changed.
TEST_F(HotReadSed, BedDatasetThatIsThereButUnreadableStopsTheRun) {
  for (const char* name : {"Depth", "Concentration", "D35"}) {
    SCOPED_TRACE(name);
    SetUp();
    sediment(std::string(name) == "D35" ? 2 : 1, 1);
    write_ic(name, 2, {1.0}, level);  // a vector where a scalar belongs
    ConsoleCapture con;
    EXPECT_THROW(HOTSTART_READ(), FatalStop);
    EXPECT_NE(con.output().find("ERROR: Unable to read dataset Datasets/" + std::string(name) +
                                " of Hot Start File: " + hot_def.initfile),
              std::string::npos)
        << con.output();
    if (std::string(name) != "Depth") continue;
    EXPECT_EQ(grid_def.zb(4), -2.0f);
  }
}

// Without sediment the file's "Depth" (the bed an earlier run with sediment moved) is the bed;
// a file without it leaves the grid's.
TEST_F(HotReadSed, SedimentOffTakesTheMovedBed) {
  sediment(1, 1);
  sed_def.sedtrans = false;
  read();
  EXPECT_EQ(grid_def.zb(4), -2.0f);
  put("Depth", 3.0f);
  read();
  EXPECT_EQ(grid_def.zb(4), -3.0f);
}

// A level below the bed is judged against the bed the file gives: "Depth" 0.135 m above the
// datum (the grid's bed lies 2 m below it) puts the levels 0.11, 0.12 and 0.13 m of cells 1-3
// below their bed. They start on it, with one warning naming their number and the file.
TEST_F(HotReadSed, LevelsBelowTheBedOfTheFileStartOnIt) {
  sediment(1, 1);
  put("Depth", -0.135f);
  const std::string out = read();
  EXPECT_EQ(
      count(out, "WARNING: 3 cells have a water level below their bed in " + hot_def.initfile +
                     "\n  They start dry, with the water level on the bed\n"),
      1)
      << out;
  const auto& f = flow_def;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    SCOPED_TRACE(i);
    const float expect = i <= 3 ? 0.135f : level(1, i);
    EXPECT_FLOAT_EQ(f.p(i), 9.81f * expect);
    EXPECT_FLOAT_EQ(f.eta(i), expect);
  }
}

// Layer thicknesses the file lacks keep those the cards gave at the set-up; the layers it holds
// take the file's. One warning names the layers kept.
TEST_F(HotReadSed, MissingThicknessKeepsTheLayersOfTheCards) {
  const float cards[] = {0.05f, 0.2f, 0.3f, 0.3f};
  struct Case {
    std::vector<int> in_file;  // layers with a "Thickness (k)" of 0.4 m
    const char* kept;          // "" when no warning
  };
  const Case cases[] = {
      {{}, "1, 2, 3, 4"},
      {{1, 3}, "2, 4"},
      {{1, 2, 3, 4}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    SetUp();
    sediment(2, 4);
    sed_def.dbmax = 0.5f;
    sed_def.dmixlay = 0.1f;
    for (int i = 1; i <= grid_def.ncellstot; ++i)
      for (int k = 1; k <= 4; ++k) sed_def.db(i, k) = cards[k - 1];
    test::sed_layers_from_test_values();
    for (int k : c.in_file) put("Thickness (" + std::to_string(k) + ")", 0.4f);
    const std::string out = read();
    const std::string warning =
        " WARNING: Unable to find initial bed layer thickness\n"
        "    Keeping the thicknesses of the cards for bed layers " +
        std::string(c.kept) + "\n";
    EXPECT_EQ(count(out, "WARNING: Unable to find initial bed layer thickness"),
              std::string(c.kept).empty() ? 0 : 1)
        << out;
    if (!std::string(c.kept).empty()) {
      EXPECT_EQ(count(out, warning), 1) << out;
    }
    for (int k = 1; k <= 4; ++k) {
      const bool read = std::find(c.in_file.begin(), c.in_file.end(), k) != c.in_file.end();
      // The active cells take the file's values; ghost cells keep the cards'.
      for (int i = 1; i <= grid_def.ncellstot; ++i) {
        const float want = read && i <= grid_def.ncells ? 0.4f : cards[k - 1];
        EXPECT_FLOAT_EQ(sed_def.db(i, k), want) << "cell " << i << " layer " << k;
        EXPECT_EQ(sed_def.db1(i, k), sed_def.db(i, k));
      }
    }
  }
}

// A missing fraction: the composition comes from the percentile datasets and is the same in
// every layer; a total concentration is split by the mixing layer's fractions.
TEST_F(HotReadSed, MissingFractionTakesTheCompositionFromThePercentiles) {
  sediment(3, 2);
  put(frac(1, 1), 0.2f);
  put(frac(2, 1), 0.3f);
  put("D35", 0.2f);
  put("D50", 0.4f);
  put("D90", 1.2f);
  put("Concentration", 2.0f);
  const std::string out = read();
  EXPECT_NE(out.find("\n WARNING: Unable to find initial bed layer fractions\n"),
            std::string::npos);
  EXPECT_NE(out.find("\n   Read initial D35, D50 and D90 datasets \n"
                     "   -Calculating bed composition based on D35, D50, and D90 datasets\n"),
            std::string::npos)
      << out;
  const auto& s = sed_def;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    SCOPED_TRACE(i);
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(s.pbk(i, j, 2), s.pbk(i, j, 1));
      EXPECT_FLOAT_EQ(s.Ctk(i, j), 2.0f * s.pbk(i, j, 1));
      EXPECT_EQ(s.Ctkstar(i, j), s.Ctk(i, j));
      EXPECT_EQ(s.Ctk1(i, j), s.Ctk(i, j));
    }
  }
  EXPECT_FLOAT_EQ(s.diam(1), 0.0002f);  // the class diameters stay in metres
  EXPECT_FALSE(hot_def.concequil);
}

TEST_F(HotReadSed, EveryMissingPercentileIsReported) {
  struct Case {
    const char* what;
    std::vector<const char*> present;
    std::vector<const char*> said;
  };
  const Case cases[] = {
      {"D35 without D50 and D90: both named, the grain sizes kept",
       {"D35"},
       {"WARNING: Unable to find initial D90 dataset",
        "WARNING: Unable to find initial D50 dataset",
        "-Calculating bed composition based on D35, D50, and D90 datasets"}},
      {"D50 alone: the standard deviation of the bed-layer block",
       {"D50"},
       {"WARNING: Unable to find initial D35 dataset", "   Read initial D50 dataset \n",
        "-Calculating bed composition based on D50 dataset and standard deviation"}},
      {"no percentile: the composition stays",
       {},
       {"WARNING: Unable to find initial bed layer fractions",
        "WARNING: Unable to find initial D35 dataset",
        "WARNING: Unable to find initial D50 dataset"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    sediment(2, 2);
    for (const char* p : c.present) put(p, std::string(p) == "D50" ? 0.4f : 0.2f);
    const std::string out = read();
    for (const char* s : c.said) EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
    // One composition for every layer; without percentiles the sediment set-up's one stays.
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(sed_def.pbk(1, j, 2), sed_def.pbk(1, j, 1));
    if (c.present.empty()) {
      EXPECT_EQ(sed_def.pbk(1, 2, 1), 0.5f);
    }
  }
}

TEST_F(HotReadSed, MissingClassConcentrationStartsAtEquilibrium) {
  sediment(3, 1);
  put("Concentration_1", 0.7f);
  put("Concentration_3", 0.9f);
  const std::string out = read();
  EXPECT_TRUE(hot_def.concequil);
  EXPECT_EQ(count(out, "WARNING: Unable to find initial sediment concentrations"), 1);
  EXPECT_FLOAT_EQ(sed_def.Ctk(2, 1), 0.7f);
  EXPECT_EQ(sed_def.Ctk(2, 3), 9.0f);  // no class after the missing one is read
}

// ---- completing the state ----

TEST_F(HotRead, FinishStopsDryCellsAndCarriesBoundaryCellsIntoTheirGhosts) {
  // Bed at -1 m everywhere; cell 1 wet at 0.5 m, cell 3 with its level below the bed.
  auto& g = grid_def;
  auto& f = flow_def;
  g.zb.fill(-1.0f);
  for (int i = 1; i <= g.ncellstot; ++i) {
    f.p(i) = 9.81f * 0.5f;
    f.u(i) = 0.3f;
    f.v(i) = 0.4f;
  }
  f.p(3) = 9.81f * -1.2f;
  // A flux boundary across the east face of cell 3 (dry) and a water-level boundary on the
  // south face of cell 1.
  auto& b = bnd_def;
  b.nfluxbnd = 1;
  b.fluxbnd.resize(1);
  b.fluxbnd(1).ncells = 1;
  b.fluxbnd(1).cells = Array1<int>(1, 3);
  b.fluxbnd(1).faces = Array1<int>(1, 2);
  b.nwsebnd = 1;
  b.wsebnd.resize(1);
  b.wsebnd(1).ncells = 1;
  b.wsebnd(1).cells = Array1<int>(1, 1);
  b.wsebnd(1).faces = Array1<int>(1, 3);
  BND_STRING_LISTS();
  INITCOND_FINISH();

  const float hmin = hydro_def.hmin;
  EXPECT_EQ(f.iwet(3), 0);
  EXPECT_EQ(f.u(3), 0.0f);
  EXPECT_EQ(f.v(3), 0.0f);
  EXPECT_EQ(f.u1(3), 0.0f);
  EXPECT_EQ(f.uv(3), 0.0f);
  EXPECT_EQ(f.eta(3), kNullValue);
  const int g3 = g.cell2cell(3, 2), g1 = g.cell2cell(1, 3);
  EXPECT_FLOAT_EQ(f.h(3), hmin);
  EXPECT_FLOAT_EQ(f.h(g3), hmin);
  EXPECT_EQ(f.u(g3), 0.0f);  // the dry boundary cell's velocity
  // The dry cell's level stands on its bed, and its ghost takes it.
  EXPECT_FLOAT_EQ(f.p(3), 9.81f * -1.0f);
  EXPECT_FLOAT_EQ(f.p(g3), 9.81f * -1.0f);

  EXPECT_EQ(f.iwet(1), 1);
  EXPECT_FLOAT_EQ(f.eta(1), 0.5f);
  EXPECT_FLOAT_EQ(f.uv(1), 0.5f);
  EXPECT_FLOAT_EQ(f.h(1), 1.5f);
  EXPECT_FLOAT_EQ(f.h(g1), 1.5f);
  EXPECT_FLOAT_EQ(f.u(g1), 0.3f);
  EXPECT_FLOAT_EQ(f.v(g1), 0.4f);
  EXPECT_FLOAT_EQ(f.p(g1), 9.81f * 0.5f);
  for (int i = 1; i <= g.ncellstot; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.u1(i), f.u(i));
    EXPECT_EQ(f.v1(i), f.v(i));
    EXPECT_EQ(f.h1(i), f.h(i));
    EXPECT_EQ(f.p1(i), f.p(i));
    EXPECT_EQ(f.iwet1(i), f.iwet(i));
  }
}

// The start's capacities: every class's capacity weighted by its share of the mixing layer
// (0.4 x 0.25 = 0.1 and 0.6 x 0.75 = 0.45 kg/m^3), their total 0.55 kg/m^3 and the total of the
// concentrations the run starts from. With concentrations in the file those stay (9 + 9 =
// 18 kg/m^3 in all); without them every class starts at its capacity, now and at the earlier
// levels. After a restart group that brought back the written step's capacities nothing
// changes.
TEST_F(HotReadSed, StartCapacitiesAndConcentrations) {
  sediment(2, 2);
  auto& s = sed_def;
  s.icapac = 0;  // no formula: the capacities stand as set here
  const int nt = grid_def.ncellstot;
  for (int i = 1; i <= nt; ++i) {
    s.CtstarP(i, 1) = 0.4f;
    s.CtstarP(i, 2) = 0.6f;
    s.pbk(i, 1, 1) = 0.25f;
    s.pbk(i, 2, 1) = 0.75f;
  }
  s.Ct.resize(nt, 7.0f);
  s.Ctstar.resize(nt, 7.0f);
  s.Ctk2.resize(nt, 2, 9.0f);  // three-level scheme
  hot_def.capacrestored = true;
  start_concentrations_and_capacities();
  EXPECT_EQ(s.Ctkstar(1, 1), 9.0f);
  EXPECT_EQ(s.Ct(1), 7.0f);
  EXPECT_EQ(s.Ctstar(1), 7.0f);

  hot_def.capacrestored = false;
  start_concentrations_and_capacities();
  for (int i = 1; i <= grid_def.ncells; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(s.Ctkstar(i, 1), 0.1f);
    EXPECT_FLOAT_EQ(s.Ctkstar(i, 2), 0.45f);
    EXPECT_FLOAT_EQ(s.Ctstar(i), 0.55f);
    EXPECT_EQ(s.Ct(i), 18.0f);
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(s.Ctk(i, j), 9.0f);
      EXPECT_EQ(s.Ctk1(i, j), 9.0f);
      EXPECT_EQ(s.Ctk2(i, j), 9.0f);
    }
  }

  hot_def.concequil = true;
  start_concentrations_and_capacities();
  for (int i = 1; i <= nt; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(s.Ctk(i, 1), 0.1f);
    EXPECT_FLOAT_EQ(s.Ctk(i, 2), 0.45f);
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(s.Ctkstar(i, j), s.Ctk(i, j));
      EXPECT_EQ(s.Ctk1(i, j), s.Ctk(i, j));
      EXPECT_EQ(s.Ctk2(i, j), s.Ctk(i, j));
    }
    if (i > grid_def.ncells) continue;  // the totals are those of the active cells
    EXPECT_FLOAT_EQ(s.Ct(i), 0.55f);
    EXPECT_EQ(s.Ctstar(i), s.Ct(i));
  }
}

}  // namespace
}  // namespace zor
