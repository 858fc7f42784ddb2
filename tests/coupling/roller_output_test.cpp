// The roller datasets of the wave PLOV file: the roller fields of a 3 x 4 wave grid filled by
// hand, written once per wave run and read back through the PLOV library.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "plov/plov_binding.h"
#include "support/plov_records.h"
#include "support/test_support.h"
#include "support/wave_input_fixture.h"
#include "util/run_def.h"
#include "wave/wave_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

constexpr int kNi = 3, kNj = 4;
constexpr double kReftime = 2461023.25;  // Julian day of the run's start
const std::vector<std::string> kRollerPaths = {"Dataset/Roller_Energy", "Dataset/Roller_Stress_Mag",
                                               "Dataset/Dissipation", "Dataset/Roller_Stress"};

class RollerOutput : public test::WaveInputTest {
 protected:
  void SetUp() override {
    WaveInputTest::SetUp();
    steer_def = SteerDef{};
    roller_def = RollerDef{};
    out_def = OutDef{};
    hot_def = HotDef{};
    run_def.runmode = 3;
    run_def.dtsteer = 1800.0f;  // wave runs half an hour apart
    out_def.reftime = kReftime;
    file = (dir.path() / "waves_out.h5").string();
    wave_def.wvplovfile = file;
    auto& s = steer_def;
    s.wni = kNi;
    s.wnj = kNj;
    s.wnij = kNi * kNj;
    s.wgdiss.resize(kNi, kNj, 0.0f);
    auto& r = roller_def;
    r.iroller = true;
    r.rollenergy.resize(kNi, kNj, 0.0f);
    r.rolldiss.resize(kNi, kNj, 0.0f);
    r.rollstrx.resize(kNi, kNj, 0.0f);
    r.rollstry.resize(kNi, kNj, 0.0f);
  }
  void TearDown() override {
    steer_def = SteerDef{};
    roller_def = RollerDef{};
    out_def = OutDef{};
    hot_def = HotDef{};
    WaveInputTest::TearDown();
  }

  // The fields of wave run k: rollenergy k (i + 10 j), roller force k (3 i, 4 i) of magnitude
  // 5 k i, wave-grid dissipation k (100 j + i).
  static void fill_run(int k) {
    const auto fk = static_cast<float>(k);
    for (int j = 1; j <= kNj; ++j)
      for (int i = 1; i <= kNi; ++i) {
        const auto fi = static_cast<float>(i), fj = static_cast<float>(j);
        roller_def.rollenergy(i, j) = fk * (fi + 10.0f * fj);
        roller_def.rollstrx(i, j) = fk * 3.0f * fi;
        roller_def.rollstry(i, j) = fk * 4.0f * fi;
        steer_def.wgdiss(i, j) = fk * (100.0f * fj + fi);
      }
  }
  // The steering of cycle nsteer counted from the run's start: the wave time of its wave run,
  // (nsteer - 1) steering intervals after the start, and the wave time before it (the start's
  // own for cycle 1).
  static void set_cycle(int nsteer) {
    steer_def.nsteer = nsteer;
    steer_def.tsteer2 = run_def.timestart + (nsteer - 1) * static_cast<double>(run_def.dtsteer);
    steer_def.tsteer1 =
        nsteer > 1 ? steer_def.tsteer2 - static_cast<double>(run_def.dtsteer) : steer_def.tsteer2;
  }
  // Writes the roller output of steering cycle nsteer with the fields of wave run k.
  static std::string write_cycle(int nsteer, int k) {
    set_cycle(nsteer);
    fill_run(k);
    return quiet_output([] { ROLLER_DEBUG_WRITE(); });
  }
  // The same for an output that must stop the run; gives what it printed.
  static std::string stopped_cycle(int nsteer, int k) {
    set_cycle(nsteer);
    fill_run(k);
    return stop_output([] { ROLLER_DEBUG_WRITE(); });
  }
  // The number of console lines that are exactly `line`.
  static int lines_equal(const std::string& text, const std::string& line) {
    int n = 0;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) n += l == line ? 1 : 0;
    return n;
  }

  // The values a dataset holds for wave run k, point p = i + (j - 1) 3, worked out by hand.
  static std::vector<float> expected(const std::string& path, int k) {
    std::vector<float> v;
    for (int j = 1; j <= kNj; ++j)
      for (int i = 1; i <= kNi; ++i) {
        const auto fi = static_cast<float>(i), fj = static_cast<float>(j);
        const auto fk = static_cast<float>(k);
        if (path == "Dataset/Roller_Energy") v.push_back(0.5f * fk * (fi + 10.0f * fj));
        if (path == "Dataset/Roller_Stress_Mag") v.push_back(5.0f * fk * fi);
        if (path == "Dataset/Dissipation") v.push_back(fk * (100.0f * fj + fi));
        if (path == "Dataset/Roller_Stress") {
          v.push_back(3.0f * fk * fi);
          v.push_back(4.0f * fk * fi);
        }
      }
    return v;
  }
  // The values of the wave runs ks one after the other.
  static std::vector<float> expected_runs(const std::string& path, const std::vector<int>& ks) {
    std::vector<float> v;
    for (int k : ks) {
      const auto e = expected(path, k);
      v.insert(v.end(), e.begin(), e.end());
    }
    return v;
  }

  // The location of a dataset: {code} of a scalar, {I, J} of a vector; {-1} when unread.
  std::vector<int> location_of(const std::string& path, bool vector) const {
    hid_t f = -1, g = -1;
    std::vector<int> loc{-1};
    if (plov::pvOpenFile(file.c_str(), &f, true) < 0) return loc;
    if (plov::pvOpenGroup(f, path.c_str(), &g) >= 0) {
      int a = -1, b = -1;
      if (vector && plov::pvReadDatasetLocationIJ(g, &a, &b) >= 0) loc = {a, b};
      if (!vector && plov::pvReadDatasetLocation(g, &a) >= 0) loc = {a};
      plov::pvCloseGroup(g);
    }
    plov::pvCloseFile(f);
    return loc;
  }
  double reftime_of(const std::string& path) const { return test::read_reftime(file, path); }

  // Puts a one-step scalar dataset "Dataset/Height" of 12 values 1.5 at 0 h into the file, as
  // the wave model's output would have.
  void put_wave_height() const {
    int st = 0;
    hid_t hs = 0, f = -1, g = -1, d = -1;
    PV_INITIALIZE(st);
    PV_CREATE_FILE(file, 1, f, hs);
    ASSERT_GT(hs, 0);
    PV_CREATE_GENERIC_GROUP(f, "Dataset", g, hs);
    ASSERT_GT(hs, 0);
    PV_CREATE_SCALAR_DATASET(g, "Height", "none", "Hours", 0, d, hs);
    ASSERT_GT(hs, 0);
    PV_WRITE_SCALAR_TIMESTEP(d, 0.0, kNi * kNj, std::vector<float>(kNi * kNj, 1.5f), st);
    ASSERT_GE(st, 0);
    PV_CLOSE_GROUP(d, st);
    PV_CLOSE_GROUP(g, st);
    PV_CLOSE_FILE(f, st);
  }

  std::string file;
};

// Three wave runs half an hour apart: the first creates the four datasets (one "CREATED
// DATASET - " line each), the later ones append without a message; each dataset holds steps
// at 0, 0.5 and 1 h with each run's own values, the run's reference time and its location.
// The wave model's dataset already in the file stays as it was.
TEST_F(RollerOutput, ThreeWaveRunsGiveThreeStepsOfEachDataset) {
  put_wave_height();
  const std::string first = write_cycle(1, 1);
  for (const auto* name : {"Roller_Energy", "Roller_Stress_Mag", "Dissipation", "Roller_Stress"})
    EXPECT_EQ(lines_equal(first, std::string("CREATED DATASET - ") + name), 1) << first;
  EXPECT_EQ(test::count_lines_with(first, "BINARY FILE CREATED"), 0) << first;
  for (int n : {2, 3}) {
    const std::string later = write_cycle(n, n);
    EXPECT_EQ(test::count_lines_with(later, "CREATED"), 0) << later;
  }
  for (const auto& path : kRollerPaths) {
    SCOPED_TRACE(path);
    const auto r = test::read_records(file, path);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.times, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(r.values, expected_runs(path, {1, 2, 3}));
    EXPECT_EQ(reftime_of(path), kReftime);
    const bool vector = path == "Dataset/Roller_Stress";
    const std::vector<int> location = vector ? std::vector<int>{3, 4} : std::vector<int>{0};
    EXPECT_EQ(location_of(path, vector), location);
  }
  const auto h = test::read_records(file, "Dataset/Height");
  EXPECT_EQ(h.error, "");
  EXPECT_EQ(h.times, std::vector<double>{0.0});
  EXPECT_EQ(h.values, std::vector<float>(kNi * kNj, 1.5f));
}

// Without a file the first output creates it. A second run starting cold in the same folder
// begins the datasets anew: 3 steps of its own, not 6. A run continuing the first from its
// hot start at 1 h (timestart 3600 s) passes over its start step, which the datasets hold at
// that time already, without a word, and appends from 1.5 h; a step before the time up to which
// it keeps the earlier run's steps (0.75 h) is passed over without a word too.
TEST_F(RollerOutput, ColdRunsStartAnewAndAHotStartAppendsAfterTheLastStep) {
  const std::string first = write_cycle(1, 1);
  EXPECT_EQ(test::count_lines_with(first, "BINARY FILE CREATED: " + file), 1) << first;
  write_cycle(2, 2);
  write_cycle(3, 3);

  roller_def.rolloutstarted = false;  // a new run, cold again
  for (int n : {1, 2, 3}) write_cycle(n, n + 4);
  for (const auto& path : kRollerPaths) {
    SCOPED_TRACE(path);
    const auto r = test::read_records(file, path);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.times, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(r.values, expected_runs(path, {5, 6, 7}));
  }

  roller_def.rolloutstarted = false;  // a run continuing from the hot start at 1 h
  hot_def.coldstart = false;
  run_def.timestart = 3600.0;
  const std::string start = write_cycle(1, 8);
  EXPECT_EQ(test::count_lines_with(start, "WARNING"), 0) << start;
  EXPECT_EQ(test::count_lines_with(start, "CREATED"), 0) << start;
  const std::string next = write_cycle(2, 9);
  EXPECT_EQ(test::count_lines_with(next, "WARNING"), 0) << next;
  for (const auto& path : kRollerPaths) {
    SCOPED_TRACE(path);
    const auto r = test::read_records(file, path);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.times, (std::vector<double>{0.0, 0.5, 1.0, 1.5}));
    EXPECT_EQ(r.values, expected_runs(path, {5, 6, 7, 9}));
  }

  // A step at 0.75 h, before the wave time up to which the continued run keeps the earlier
  // run's steps (1 h): one of the earlier run's, passed over without a word.
  run_def.timestart = 2700.0;
  const std::string stray = write_cycle(1, 10);
  EXPECT_EQ(test::count_lines_with(stray, "WARNING: "), 0) << stray;
  for (const auto& path : kRollerPaths) {
    SCOPED_TRACE(path);
    const auto r = test::read_records(file, path);
    EXPECT_EQ(r.times, (std::vector<double>{0.0, 0.5, 1.0, 1.5}));
    EXPECT_EQ(r.values, expected_runs(path, {5, 6, 7, 9}));
  }
}

// Every failure stops the run naming the file (and the dataset) and leaves what was there: an
// input file of the run, a file that is no PLOV file, a group of another kind where a dataset
// is to be created, a step of another grid size than the dataset's.
TEST_F(RollerOutput, FailuresStopTheRunNamingFileAndDataset) {
  {
    SCOPED_TRACE("an input file");
    test::write_file(file, "an input\n");
    register_input_file(file);
    const std::string out = stopped_cycle(1, 1);
    EXPECT_EQ(test::count_lines_with(out, "ERROR: Output file " + file), 1) << out;
    EXPECT_EQ(test::read_file(file), "an input\n");
    clear_input_files();
  }
  {
    SCOPED_TRACE("no PLOV file");
    test::write_file(file, "someone else's\n");
    const std::string out = stopped_cycle(1, 1);
    EXPECT_EQ(test::count_lines_with(out, "ERROR CREATING PLOV FILE " + file), 1) << out;
    EXPECT_EQ(test::read_file(file), "someone else's\n");
    fs::remove(file);
  }
  {
    SCOPED_TRACE("a group that is no dataset");
    int st = 0;
    hid_t hs = 0, f = -1, g = -1, e = -1;
    PV_INITIALIZE(st);
    PV_CREATE_FILE(file, 1, f, hs);
    PV_CREATE_GENERIC_GROUP(f, "Dataset", g, hs);
    PV_CREATE_GENERIC_GROUP(g, "Roller_Energy", e, hs);
    ASSERT_GT(hs, 0);
    PV_CLOSE_GROUP(e, st);
    PV_CLOSE_GROUP(g, st);
    PV_CLOSE_FILE(f, st);
    const std::string out = stopped_cycle(1, 1);
    EXPECT_EQ(test::count_lines_with(out, "COULD NOT CREATE DATASET - Roller_Energy"), 1) << out;
    EXPECT_EQ(test::count_lines_with(out, "File: " + file), 1) << out;
    fs::remove(file);
  }
  {
    SCOPED_TRACE("a step of another size");
    write_cycle(1, 1);
    steer_def.wni = 2;  // a grid of 2 x 4 points against datasets of 12 values
    const std::string out = stopped_cycle(2, 2);
    EXPECT_EQ(test::count_lines_with(out, "ERROR: COULD NOT WRITE DATASET - Dataset/Roller_Energy"),
              1)
        << out;
    EXPECT_EQ(test::count_lines_with(out, "File: " + file), 1) << out;
    steer_def.wni = kNi;
    const auto r = test::read_records(file, "Dataset/Roller_Energy");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.times, std::vector<double>{0.0});
    EXPECT_EQ(r.values, expected("Dataset/Roller_Energy", 1));
  }
}

}  // namespace
}  // namespace zor
