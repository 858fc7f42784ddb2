// The wave PLOV file: the datasets of a case under their options, one step per case at the
// case's time, values in the grid's natural order whatever corner the case was computed from,
// directions and forces in the projection frame, the file started anew by the first case of a
// run and kept by a coupled run that continues an earlier one, and every failure a stop.
//
// The cases fill the wave storage directly on a grid of 3 x 2 points; the file is read back
// with the library's own readers. The last test runs the bundled beach example with the PLOV
// output through the program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/input_files.h"
#include "coupling/steer_def.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "plov/plov_binding.h"
#include "plov/source/plov_private.h"
#include "sediment/sed_def.h"
#include "support/plov_records.h"
#include "support/stopped_child.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "support/wave_input_fixture.h"
#include "support/wave_run_fixture.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Paths of the scalar and vector datasets of a PLOV file.
std::set<std::string> plov_paths_of(const std::string& file) {
  std::set<std::string> paths;
  for (const auto& [path, r] : test::read_all_records(file)) {
    EXPECT_EQ(r.error, "") << path;
    paths.insert(path);
  }
  return paths;
}

class WaveOutPlov : public test::WaveInputTest {
 protected:
  void SetUp() override {
    WaveInputTest::SetUp();
    out_def = OutDef{};
    steer_def = SteerDef{};
    sed_def = SedDef{};
    hot_def = HotDef{};
    file = (dir.path() / "case_out.h5").string();
  }

  // A case on a grid of wvni x wvnj points computed from corner imod (the case's frame then
  // has ni x nj cells), every field zero; the file named `file`.
  void make_case(int wvni, int wvnj, int imod) {
    test::size_wave_case(wvni, wvnj, 1, 1);
    auto& w = wave_def;
    w.imod = imod;
    w.ni = imod == 1 || imod == 3 ? wvnj : wvni;
    w.nj = imod == 1 || imod == 3 ? wvni : wvnj;
    wave_shape_pass(w.ni, w.nj);
    w.wvplovfile = file;
  }
  // Writes the case as case number itms with index `index`; gives what it printed.
  std::string write_case(int itms, int index) {
    wave_def.itms = itms;
    wave_def.wvindex = index;
    return quiet_output([] { WAVE_OUT_PLOV(); });
  }
  // Fills a field of the case's frame with value(i, j).
  template <class T, class F>
  static void fill(Array2<T>& a, F value) {
    for (int i = 1; i <= wave_def.ni; ++i)
      for (int j = 1; j <= wave_def.nj; ++j) a(i, j) = value(i, j);
  }

  std::string file;
};

// Three cases: the file is created once, each dataset once, and every dataset holds three
// steps at the cases' indices (hours), with each case's own values; a stand-alone run writes
// no reference time.
TEST_F(WaveOutPlov, ThreeCasesGiveThreeStepsAtTheirIndices) {
  make_case(3, 2, 0);
  wave_opts.irs = 1;
  wave_opts.ibk = 1;
  std::vector<std::string> printed;
  for (int k = 1; k <= 3; ++k) {
    wave_def.wvhgt.fill(0.5f * static_cast<float>(k));
    wave_def.wvper.fill(static_cast<float>(4 + k));
    printed.push_back(write_case(k, 10 + k));
  }
  const auto first = test::lines_of(printed[0]);
  EXPECT_EQ(test::count_lines_with(first, "BINARY FILE CREATED: " + file), 1) << printed[0];
  const std::vector<std::string> created = {"Wave",   "RadStress", "Height",
                                            "Period", "Direction", "Breaking_Dissipation"};
  std::vector<std::string> announced;
  for (const auto& l : first)
    if (l.rfind("CREATED DATASET - ", 0) == 0) announced.push_back(l.substr(18));
  EXPECT_EQ(announced, created);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(test::count_lines_with(printed[k], "CREATED"), 0) << printed[k];
  }

  std::set<std::string> expected;
  for (const auto& n : created) expected.insert("Dataset/" + n);
  EXPECT_EQ(plov_paths_of(file), expected);
  for (const auto& path : expected) {
    const auto r = test::read_records(file, path);
    ASSERT_EQ(r.error, "") << path;
    EXPECT_EQ(r.times, (std::vector<double>{11.0, 12.0, 13.0})) << path;
    EXPECT_EQ(test::read_reftime(file, path), -1.0) << path;
  }
  const auto h = test::read_records(file, "Dataset/Height");
  const auto t = test::read_records(file, "Dataset/Period");
  ASSERT_EQ(h.values.size(), 18u);
  ASSERT_EQ(t.values.size(), 18u);
  for (std::size_t p = 0; p < 18; ++p) {
    const int k = static_cast<int>(p / 6) + 1;
    EXPECT_EQ(h.values[p], 0.5f * static_cast<float>(k)) << p;
    EXPECT_EQ(t.values[p], static_cast<float>(4 + k)) << p;
  }
}

// The stress and breaking datasets follow their options; the breaking dataset holds the flags
// (as reals) with ibk 1 and the dissipation with ibk 2.
TEST_F(WaveOutPlov, StressAndBreakingDatasetsFollowTheOptions) {
  struct Case {
    int irs, ibk;
    bool stress, breaking;
    float breaking_value;
  };
  const Case cases[] = {{0, 0, false, false, 0.0f},
                        {1, 0, true, false, 0.0f},
                        {0, 1, false, true, 1.0f},
                        {2, 2, true, true, -0.25f}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("irs " + std::to_string(c.irs) + ", ibk " + std::to_string(c.ibk));
    file = (dir.path() / ("options" + std::to_string(++n) + "_out.h5")).string();
    make_case(3, 2, 0);
    wave_opts.irs = c.irs;
    wave_opts.ibk = c.ibk;
    wave_def.wvbrk.fill(1);
    wave_def.wvdiss.fill(-0.25f);
    write_case(1, 1);
    std::set<std::string> expected = {"Dataset/Wave", "Dataset/Height", "Dataset/Period",
                                      "Dataset/Direction"};
    if (c.stress) expected.insert("Dataset/RadStress");
    if (c.breaking) expected.insert("Dataset/Breaking_Dissipation");
    EXPECT_EQ(plov_paths_of(file), expected);
    if (c.breaking) {
      const auto r = test::read_records(file, "Dataset/Breaking_Dissipation");
      EXPECT_EQ(r.values, std::vector<float>(6, c.breaking_value));
    }
  }
}

// Directions in the projection frame: the grid's direction plus the azimuth, brought once into
// 0..360 with 360 itself kept; the wave vector is H (cos, sin) of that direction.
TEST_F(WaveOutPlov, DirectionsAreTurnedByTheAzimuthIntoZeroTo360) {
  struct Case {
    float dir, azim, stored;
  };
  const Case cases[] = {{-10.0f, 0.0f, 350.0f},  {400.0f, 0.0f, 40.0f}, {360.0f, 0.0f, 360.0f},
                        {0.0f, 0.0f, 0.0f},      {20.0f, 30.0f, 50.0f}, {340.0f, 30.0f, 10.0f},
                        {-50.0f, -30.0f, 280.0f}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("direction " + std::to_string(c.dir) + ", azimuth " + std::to_string(c.azim));
    file = (dir.path() / ("dir" + std::to_string(++n) + "_out.h5")).string();
    make_case(3, 2, 0);
    wave_def.wvazim = c.azim;
    wave_def.wvdir.fill(c.dir);
    wave_def.wvhgt.fill(2.0f);
    write_case(1, 1);
    const auto d = test::read_records(file, "Dataset/Direction");
    const auto v = test::read_records(file, "Dataset/Wave");
    ASSERT_EQ(d.values.size(), 6u);
    ASSERT_EQ(v.values.size(), 12u);
    const double th = c.stored * test::kDeg;
    for (std::size_t p = 0; p < 6; ++p) {
      EXPECT_NEAR(d.values[p], c.stored, 1e-4) << p;
      EXPECT_NEAR(v.values[2 * p], 2.0 * std::cos(th), 1e-5) << p;
      EXPECT_NEAR(v.values[2 * p + 1], 2.0 * std::sin(th), 1e-5) << p;
    }
  }
}

// Value p of every dataset is grid point (I, J) with p = I + (J - 1) 3, whatever the corner:
// the case's cell (i, j) holds 10 i + j, and grid point (I, J) is the case's cell
//   corner 0: (I, J);  1: (J, 4 - I);  2: (4 - I, 3 - J);  3: (3 - J, I)
// (on corner 1 the first value is the case's cell (1, 3), the third its cell (1, 1)).
TEST_F(WaveOutPlov, ValuesFollowTheGridWhateverTheCorner) {
  const std::vector<float> expected[4] = {{11, 21, 31, 12, 22, 32},
                                          {13, 12, 11, 23, 22, 21},
                                          {32, 22, 12, 31, 21, 11},
                                          {21, 22, 23, 11, 12, 13}};
  for (int imod = 0; imod <= 3; ++imod) {
    SCOPED_TRACE("corner " + std::to_string(imod));
    file = (dir.path() / ("corner" + std::to_string(imod) + "_out.h5")).string();
    make_case(3, 2, imod);
    const auto ten_i_j = [](int i, int j) { return static_cast<float>(10 * i + j); };
    fill(wave_def.wvhgt, ten_i_j);
    fill(wave_def.wvper, ten_i_j);
    fill(wave_def.wvdir, ten_i_j);
    write_case(1, 1);
    for (const char* path : {"Dataset/Height", "Dataset/Period", "Dataset/Direction"})
      EXPECT_EQ(test::read_records(file, path).values, expected[imod]) << path;
  }
}

// The wave force of the case's frame stored in the projection frame: turned by the corner
// (the case's x axis is the grid's j on corner 1, -i on 2, -j on 3), then by the azimuth. A
// force (1, 0) of corner 1 is (0, 1) in the grid; turned by 30 degrees it is
// (-sin 30, cos 30) = (-0.5, 0.866).
TEST_F(WaveOutPlov, ForcesAreTurnedIntoTheProjectionFrame) {
  struct Case {
    int imod;
    float azim, fx, fy, gx, gy;
  };
  const float h = 0.8660254f;  // cos 30
  const Case cases[] = {{0, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},  {1, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f},
                        {2, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f}, {3, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f},
                        {1, 0.0f, 0.0f, 1.0f, -1.0f, 0.0f}, {3, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
                        {1, 30.0f, 1.0f, 0.0f, -0.5f, h},   {0, 90.0f, 1.0f, 0.0f, 0.0f, 1.0f},
                        {2, 30.0f, 1.0f, 0.0f, -h, -0.5f},  {3, 30.0f, 1.0f, 0.0f, 0.5f, -h}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("corner " + std::to_string(c.imod) + ", azimuth " + std::to_string(c.azim) +
                 ", force (" + std::to_string(c.fx) + ", " + std::to_string(c.fy) + ")");
    file = (dir.path() / ("force" + std::to_string(++n) + "_out.h5")).string();
    make_case(3, 2, c.imod);
    wave_opts.irs = 1;
    wave_def.wvazim = c.azim;
    wave_def.wvfx.fill(c.fx);
    wave_def.wvfy.fill(c.fy);
    write_case(1, 1);
    const auto r = test::read_records(file, "Dataset/RadStress");
    ASSERT_EQ(r.values.size(), 12u);
    for (std::size_t p = 0; p < 6; ++p) {
      EXPECT_NEAR(r.values[2 * p], c.gx, 1e-6) << p;
      EXPECT_NEAR(r.values[2 * p + 1], c.gy, 1e-6) << p;
    }
    EXPECT_NEAR(wave_def.wvsinaz, std::sin(c.azim * test::kDeg), 1e-7);
    EXPECT_NEAR(wave_def.wvcosaz, std::cos(c.azim * test::kDeg), 1e-7);
  }
}

// The first case of a run starts the file (an empty file left under the name, as a run killed
// at its creation may leave, is replaced); the cases after it append; the first case of the
// next run replaces the earlier run's file with a new one.
TEST_F(WaveOutPlov, FirstCaseOfARunStartsANewFile) {
  test::write_file(file, "");
  make_case(3, 2, 0);
  const std::string case1 = write_case(1, 1);
  EXPECT_EQ(test::count_lines_with(case1, "BINARY FILE CREATED: " + file), 1) << case1;
  write_case(2, 2);
  EXPECT_EQ(test::read_records(file, "Dataset/Height").times, (std::vector<double>{1.0, 2.0}));
  const std::string next_run = write_case(1, 7);
  EXPECT_EQ(test::count_lines_with(next_run, "BINARY FILE CREATED: " + file), 1) << next_run;
  EXPECT_EQ(test::read_records(file, "Dataset/Height").times, std::vector<double>{7.0});
}

// Files the output must not touch stop the run and stay as they were: an old "file" that
// cannot be deleted (a folder holding a file), a user's own file that is no PLOV file, an input
// file of the run, and, for a later case (which appends), a file of that name that is no PLOV
// file.
TEST_F(WaveOutPlov, FilesThatCannotBeReplacedStopTheRun) {
  make_case(3, 2, 0);
  {
    SCOPED_TRACE("a user's own file, first case");
    test::write_file(file, "wave heights by hand\n");
    const std::string out = stop_output([] {
      wave_def.itms = 1;
      WAVE_OUT_PLOV();
    });
    EXPECT_EQ(test::count_lines_with(out, "ERROR: Could not access: " + file), 1) << out;
    EXPECT_EQ(test::count_lines_with(out, "It is not a PLOV file."), 1) << out;
    EXPECT_EQ(test::read_file(file), "wave heights by hand\n");
    fs::remove(file);
  }
  {
    SCOPED_TRACE("a folder of that name");
    fs::create_directories(file);
    test::write_file(fs::path(file) / "kept.txt", "kept\n");
    const std::string out = stop_output([] {
      wave_def.itms = 1;
      WAVE_OUT_PLOV();
    });
    EXPECT_EQ(test::count_lines_with(out, "ERROR: Could not access: " + file), 1) << out;
    EXPECT_EQ(test::count_lines_with(out, "Press <RETURN> to continue"), 1) << out;
    EXPECT_EQ(test::read_file(fs::path(file) / "kept.txt"), "kept\n");
    fs::remove_all(file);
  }
  {
    SCOPED_TRACE("an input file");
    test::write_file(file, "an input\n");
    register_input_file(file);
    const std::string out = stop_output([] {
      wave_def.itms = 1;
      WAVE_OUT_PLOV();
    });
    EXPECT_EQ(test::count_lines_with(out, "ERROR: Output file " + file), 1) << out;
    EXPECT_EQ(test::read_file(file), "an input\n");
    clear_input_files();
  }
  {
    SCOPED_TRACE("no PLOV file, second case");
    test::write_file(file, "someone else's\n");
    const std::string out = stop_output([] {
      wave_def.itms = 2;
      WAVE_OUT_PLOV();
    });
    EXPECT_EQ(test::count_lines_with(out, "ERROR CREATING PLOV FILE " + file), 1) << out;
    EXPECT_EQ(test::read_file(file), "someone else's\n");
  }
}

// A step the file cannot take (here a grid of another size than the datasets already in the
// file) stops the run naming the file and the dataset; the steps already written stay.
TEST_F(WaveOutPlov, AStepThatCannotBeWrittenStopsTheRun) {
  make_case(3, 2, 0);
  wave_def.wvhgt.fill(1.5f);
  write_case(1, 1);
  make_case(2, 2, 0);
  const std::string out = stop_output([] {
    wave_def.itms = 2;
    wave_def.wvindex = 2;
    WAVE_OUT_PLOV();
  });
  EXPECT_EQ(test::count_lines_with(out, "ERROR: COULD NOT WRITE DATASET - Dataset/Wave"), 1) << out;
  EXPECT_EQ(test::count_lines_with(out, "File: " + file), 1) << out;
  const auto h = test::read_records(file, "Dataset/Height");
  EXPECT_EQ(h.error, "");
  EXPECT_EQ(h.times, std::vector<double>{1.0});
  EXPECT_EQ(h.values, std::vector<float>(6, 1.5f));
}

// A disk that fills during the second case (the library lets 5000 more bytes reach it, less
// than a step of the 40 x 30 grid's wave vectors) stops the case before the file is changed:
// the first case's steps stay, byte for byte, and the file stays readable. The run stops with
// the dataset, the file and the system's reason.
TEST_F(WaveOutPlov, AFullDiskLeavesTheEarlierStepsReadable) {
  make_case(40, 30, 0);
  wave_opts.irs = 1;
  wave_def.wvhgt.fill(1.5f);
  write_case(1, 1);
  const std::string before = test::read_file(file);
  wave_def.wvhgt.fill(2.5f);
  plov::pvpSetWriteBudget(5000);
  const std::string out = stop_output([] {
    wave_def.itms = 2;
    wave_def.wvindex = 2;
    WAVE_OUT_PLOV();
  });
  plov::pvpSetWriteBudget(-1);
  EXPECT_NE(out.find("ERROR: COULD NOT WRITE DATASET - Dataset/Wave\n       File: " + file +
                     "\n       Reason: No space left on device\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(test::read_file(file) == before) << "the file was changed";
  for (const char* path : {"Dataset/Wave", "Dataset/RadStress", "Dataset/Height"}) {
    const auto r = test::read_records(file, path);
    EXPECT_EQ(r.error, "") << path;
    EXPECT_EQ(r.times, std::vector<double>{1.0}) << path;
  }
  EXPECT_EQ(test::read_records(file, "Dataset/Height").values, std::vector<float>(1200, 1.5f));
}

// A disk that is full when the first case starts the file: whether the file cannot even be
// created (no room at all), or its first dataset (room for the file's header, 4640 bytes as a
// real disk once left, not for the wave vectors) or a later one of the first case does not fit,
// no file is left behind (a half-made one may not open), and the stop says so. The case runs in
// a child process, since HDF5 keeps a file whose close failed in its tables.
TEST_F(WaveOutPlov, ANewFileOnAFullDiskIsNotLeftBehind) {
  struct Case {
    int budget;
    std::string message;  // the lines of the stop
  };
  make_case(40, 30, 0);
  wave_opts.irs = 1;
  wave_def.wvhgt.fill(1.5f);
  const std::string written =
      "\n       Reason: No space left on device\n"
      "       The new file is incomplete and has been removed.\n";
  const std::vector<Case> cases = {
      {0,
       "ERROR CREATING PLOV FILE <file>\n"
       "       The file could not be created: none is left behind.\n"},
      {4640, "ERROR: COULD NOT WRITE DATASET - Dataset/Wave\n       File: <file>" + written},
      // Room for the first four datasets of the case, not for the fifth: each step reserves
      // twice its values and 64 KiB for a new dataset group before it is written.
      {100000, "ERROR: COULD NOT WRITE DATASET - Dataset/Direction\n       File: <file>" + written},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("budget " + std::to_string(c.budget));
    file = (dir.path() / ("new_" + std::to_string(c.budget) + ".h5")).string();
    wave_def.wvplovfile = file;
    const std::string out = test::console_of_stopped_child(dir.path() / "console.txt", [&] {
      plov::pvpSetWriteBudget(c.budget);
      wave_def.itms = 1;
      wave_def.wvindex = 1;
      WAVE_OUT_PLOV();
    });
    std::string message = c.message;
    message.replace(message.find("<file>"), 6, file);
    EXPECT_NE(out.find(message), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(file)) << "left behind";
  }
}

// A coupled step: its time is the steering cycle's model time, (nsteer - 1) dtsteer / 3600 h
// at a cold start; every dataset carries the run's reference time; the exchange fields of the
// grid are stored as they lie (no turn of the corner), the currents turned by the azimuth:
// with 90 degrees (u, v) becomes (-v, u). The depth is stored only with sediment transport.
TEST_F(WaveOutPlov, CoupledStepsCarryTheCycleTimeAndTheExchangeFields) {
  for (const bool sediment : {false, true}) {
    SCOPED_TRACE(sediment ? "sediment transport" : "no sediment transport");
    file = (dir.path() / (sediment ? "sed_out.h5" : "flow_out.h5")).string();
    run_def.runmode = 3;
    run_def.dtsteer = 1800.0f;
    steer_def.nsteer = 3;
    steer_def.tsteer2 = 3600.0;  // the wave time of cycle 3
    out_def.reftime = 2451545.25;
    sed_def.sedtrans = sediment;
    make_case(3, 2, 1);
    wave_opts.irs = 1;
    wave_def.wvazim = 90.0f;
    for (int I = 1; I <= 3; ++I)
      for (int J = 1; J <= 2; ++J) {
        wave_def.wvdep(I, J) = static_cast<float>(100 + I + 10 * J);
        wave_def.wveta(I, J) = static_cast<float>(I + 10 * J) / 100.0f;
        wave_def.wvu(I, J) = static_cast<float>(I);
        wave_def.wvv(I, J) = static_cast<float>(J);
      }
    write_case(1, 99);

    std::set<std::string> expected = {"Dataset/Wave",    "Dataset/RadStress", "Dataset/Height",
                                      "Dataset/Period",  "Dataset/Direction", "Dataset/Water_Level",
                                      "Dataset/Currents"};
    if (sediment) expected.insert("Dataset/Depth");
    EXPECT_EQ(plov_paths_of(file), expected);
    for (const auto& path : expected) {
      EXPECT_EQ(test::read_records(file, path).times, std::vector<double>{1.0}) << path;
      EXPECT_EQ(test::read_reftime(file, path), 2451545.25) << path;
    }
    // Points in order (1,1) (2,1) (3,1) (1,2) (2,2) (3,2).
    const int gi[] = {1, 2, 3, 1, 2, 3}, gj[] = {1, 1, 1, 2, 2, 2};
    const auto eta = test::read_records(file, "Dataset/Water_Level").values;
    const auto cur = test::read_records(file, "Dataset/Currents").values;
    ASSERT_EQ(eta.size(), 6u);
    ASSERT_EQ(cur.size(), 12u);
    for (std::size_t p = 0; p < 6; ++p) {
      EXPECT_FLOAT_EQ(eta[p], static_cast<float>(gi[p] + 10 * gj[p]) / 100.0f) << p;
      EXPECT_NEAR(cur[2 * p], -gj[p], 1e-6) << p;
      EXPECT_NEAR(cur[2 * p + 1], gi[p], 1e-6) << p;
    }
    if (sediment) {
      const auto dep = test::read_records(file, "Dataset/Depth").values;
      ASSERT_EQ(dep.size(), 6u);
      for (std::size_t p = 0; p < 6; ++p)
        EXPECT_EQ(dep[p], static_cast<float>(100 + gi[p] + 10 * gj[p])) << p;
    }
  }
}

// A coupled run that continues an earlier one from a hot start keeps the earlier run's file
// and appends its steps at their model times (the start time of the continued run plus its
// cycles), in double precision: 1234568 s = 342.93555... h; the datasets keep the reference
// time of the first run.
TEST_F(WaveOutPlov, AHotStartContinuesTheCoupledFile) {
  run_def.runmode = 3;
  run_def.dtsteer = 1.0f;
  steer_def.nsteer = 1;
  steer_def.tsteer1 = steer_def.tsteer2 = 0.0;
  out_def.reftime = 2450000.5;
  make_case(3, 2, 0);
  write_case(1, 1);
  EXPECT_EQ(test::read_records(file, "Dataset/Height").times, std::vector<double>{0.0});

  hot_def.coldstart = false;  // the next run continues the first at 1234567 s
  run_def.timestart = 1234567.0;
  steer_def.nsteer = 2;
  steer_def.tsteer1 = 1234567.0;  // the wave run after the start's, one interval on
  steer_def.tsteer2 = 1234568.0;
  write_case(1, 1);
  EXPECT_EQ(test::read_records(file, "Dataset/Height").times,
            (std::vector<double>{0.0, 1234568.0 / 3600.0}));
  EXPECT_EQ(test::read_reftime(file, "Dataset/Height"), 2450000.5);
}

// The bundled beach example with the PLOV output: two records of waves at 0 and 20 degrees on
// a plane beach, written as two steps of each dataset at the records' indices, and no text
// field file. On the offshore column the waves have the incident height (1 m) and direction.
class WaveOutPlovBeach : public test::WaveProgramRun {};

TEST_F(WaveOutPlovBeach, BeachExampleWritesOneStepPerRecord) {
  const fs::path example =
      fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "wave_beach";
  for (const auto& e : fs::directory_iterator(example))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename().string());
  std::string console;
  ASSERT_EQ(test::run_program((dir / "beach_plov.sim").string(), console), 0) << console;
  const std::string file = (dir / "beach_plov_out.h5").string();
  EXPECT_EQ(test::count_lines_with(console, "BINARY FILE CREATED: " + file), 1) << console;
  EXPECT_FALSE(fs::exists(dir / "beach_plov_wavfld.dat"));

  const std::set<std::string> expected = {"Dataset/Wave", "Dataset/Height", "Dataset/Period",
                                          "Dataset/Direction", "Dataset/Breaking_Dissipation"};
  EXPECT_EQ(plov_paths_of(file), expected);
  constexpr int kNi = 60, kNj = 20;
  for (const auto& path : expected) {
    const auto r = test::read_records(file, path);
    EXPECT_EQ(r.times, (std::vector<double>{1.0, 2.0})) << path;
    const std::size_t per = path == "Dataset/Wave" ? 2 : 1;
    EXPECT_EQ(r.values.size(), 2 * per * kNi * kNj) << path;
  }
  const auto h = test::read_records(file, "Dataset/Height").values;
  const auto d = test::read_records(file, "Dataset/Direction").values;
  ASSERT_EQ(h.size(), 2u * kNi * kNj);
  const double incident[] = {0.0, 20.0};
  for (int k = 0; k < 2; ++k)
    for (int J = 3; J <= kNj - 2; ++J) {
      const std::size_t p = static_cast<std::size_t>(k * kNi * kNj + (J - 1) * kNi);  // I = 1
      EXPECT_NEAR(h[p], 1.0, 0.05) << "record " << k + 1 << ", row " << J;
      EXPECT_NEAR(std::remainder(d[p] - incident[k], 360.0), 0.0, 3.0)
          << "record " << k + 1 << ", row " << J;
    }
}

}  // namespace
}  // namespace zor
