// Whole stand-alone runs of the wave model through the program, on a 6 x 4 grid of 10 m cells
// 5 m deep, for what the set-up decides from the files of the run's folder: the output files
// and their headers, the partition files found there, "nest.dat" in place of the spectrum file
// (an ordinary run repeated gives the same result and leaves no cycle file behind), steering
// copies counting their cycles, and the second spectrum file keeping the second pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/test_support.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Five frequencies 0.10 .. 0.30 Hz and three direction bins; density 0.1061033 in every bin is
// a 1 m sea (see the spectrum file test of the whole runs).
std::string setup_run_density() {
  std::string rec;
  for (int i = 0; i < 5; ++i) rec += "0.1061033 0.1061033 0.1061033\n";
  return rec;
}

const std::string kSetupRunFreqLine =
    "  0.1000000E+00  0.1500000E+00  0.2000000E+00  0.2500000E+00  0.3000000E+00";

class WaveSetupRun : public test::WaveProgramRun {
 protected:
  // Writes the sim file `sim` (grid azimuth `azim`) with the options `opts` (tagged lines), the
  // grid and a spectrum file of two 1 m records; returns the sim file's path.
  std::string write_run(const std::string& sim, const std::string& opts,
                        const std::string& azim = "0.0") {
    test::write_file(dir / sim, "ZOR       0.0 0.0 " + azim +
                                    "\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n"
                                    "SPEC2 run2.spc\nWAVE  run_wavfld\nPLOV  run.h5\n");
    test::write_file(dir / "run.opt", "0       !iplov\n1       !iproc\n2       !iwvb\n" + opts);
    std::string depth = "6 4 10\n";
    for (int j = 0; j < 4; ++j) depth += "5 5 5 5 5 5\n";
    test::write_file(dir / "run.dep", depth);
    test::write_file(dir / "run.spc", "5 3\n0.10 0.15 0.20 0.25 0.30\n1 0.0 0.0 0.2 0.0\n" +
                                          setup_run_density() + "2 0.0 0.0 0.2 0.0\n" +
                                          setup_run_density());
    return (dir / sim).string();
  }
  // A nesting spectrum file of three records of one point each (1 m at the grid's origin).
  void write_nest_dat() {
    std::string s = "5 3 1 0.0\n0.10 0.15 0.20 0.25 0.30\n";
    for (int r = 1; r <= 3; ++r)
      s += std::to_string(r) + " 0.0 0.0 0.2 0.0 0.0 0.0 1.0\n" + setup_run_density();
    test::write_file(dir / "nest.dat", s);
  }
  std::string file(const std::string& name) const { return test::read_file(dir / name); }
  bool has(const std::string& name) const { return fs::exists(dir / name); }
};

// Selected cells (kout 2) and nesting cells (inest 3): spec.out starts with the spectrum
// header, selhts.out keeps what an earlier run wrote, nest.out starts with the nesting header
// carrying inest 3 and the grid azimuth.
TEST_F(WaveSetupRun, SelectedAndNestingCellFiles) {
  const std::string sim =
      write_run("run.sim", "2       !kout\n1 1  2 2\n3       !inest\n1 1  1 2  1 3\n", "30.0");
  test::write_file(dir / "selhts.out", "earlier run\n");
  std::string console;
  ASSERT_EQ(test::run_program(sim, console), 0) << console;
  const auto spec = test::lines_of(file("spec.out"));
  ASSERT_GE(spec.size(), 2u);
  EXPECT_EQ(spec[0], "5 3");
  EXPECT_EQ(spec[1], kSetupRunFreqLine);
  // selhts.out is made new: the earlier run's lines are gone.
  EXPECT_EQ(file("selhts.out").find("earlier run"), std::string::npos);
  const auto nest = test::lines_of(file("nest.out"));
  ASSERT_GE(nest.size(), 2u);
  EXPECT_EQ(nest[0], "5 3 3 30");
  EXPECT_EQ(nest[1], kSetupRunFreqLine);
}

// iwet -1 writes swell.wav and sea.wav only; the swell.wav it leaves makes the next run in the
// folder take iwet -3, which adds total.wav.
TEST_F(WaveSetupRun, PartitionFilesFoundInTheFolder) {
  const std::string sim = write_run("run.sim", "-1      !iwet\n");
  std::string console;
  ASSERT_EQ(test::run_program(sim, console), 0) << console;
  EXPECT_EQ(wave_opts.iwet, -1);
  EXPECT_EQ(file("swell.wav").rfind("6 4 10\n", 0), 0u);
  EXPECT_EQ(file("sea.wav").rfind("6 4 10\n", 0), 0u);
  EXPECT_FALSE(has("total.wav"));

  ASSERT_EQ(test::run_program(sim, console), 0) << console;
  EXPECT_EQ(wave_opts.iwet, -3);
  EXPECT_EQ(file("total.wav").rfind("6 4 10\n", 0), 0u);
  EXPECT_EQ(test::count_lines_with(file("swell.wav"), "6 4 10"), 1);
}

// An ordinary nesting run finds "nest.dat" and reads it in place of the spectrum file. Run
// twice in one folder it leaves no cycle file and writes the same wave fields both times.
TEST_F(WaveSetupRun, OrdinaryNestingRunRepeatsItself) {
  const std::string sim = write_run("run.sim", "1       !ibnd\n");
  write_nest_dat();
  std::string console;
  ASSERT_EQ(test::run_program(sim, console), 0) << console;
  EXPECT_EQ(test::count_lines_with(console, " *** nest.dat FILE FOUND ***"), 1);
  const std::string first = file("run_wavfld");
  ASSERT_EQ(test::run_program(sim, console), 0) << console;
  EXPECT_EQ(file("run_wavfld"), first);
  for (const char* f : {"nest1.dat", "wave1.dat", "wind1.dat"}) EXPECT_FALSE(has(f)) << f;
}

// Steering copies with "nest.dat": each computes one case and counts its cycle in
// "nest1.dat"; the first copy starts the count afresh.
TEST_F(WaveSetupRun, SteeringCopiesCountTheirCycles) {
  write_nest_dat();
  test::write_file(dir / "nest1.dat", "6\n");
  std::string console;
  for (int cycle = 1; cycle <= 2; ++cycle) {
    const std::string sim =
        write_run(std::to_string(cycle) + "swsteer.sim", "1       !iplov\n1       !ibnd\n");
    ASSERT_EQ(test::run_program(sim, console), 0) << console;
    EXPECT_EQ(file("nest1.dat"), std::to_string(cycle) + "\n") << console;
    EXPECT_EQ(wave_def.isteer, 1);
    EXPECT_EQ(wave_def.iidate, cycle);
    EXPECT_EQ(wave_opts.iplov, 0);  // a copy writes text outputs only
    EXPECT_EQ(test::count_lines_with(console, "Original 4*sqrt(E) :"), 1) << console;
    EXPECT_EQ(test::count_lines_with(console, "     You are in Cycle " + std::to_string(cycle)), 1);
  }
  EXPECT_EQ(test::count_lines_with(console, "*** Start Steering No.1 Cycle ***"), 0);
  EXPECT_FALSE(has("wave1.dat"));
  // A copy whose name holds no cycle number stops before any case.
  const std::string bad = write_run("nextswsteer.sim", "1       !ibnd\n");
  EXPECT_EQ(test::run_program(bad, console), 1);
  EXPECT_NE(console.find("ERROR: "), std::string::npos) << console;
  EXPECT_EQ(file("nest1.dat"), "2\n");
}

// A run without wind input (iprp 1) keeps its second pass when the second spectrum file is
// there, and drops it without one.
TEST_F(WaveSetupRun, SecondFileKeepsTheSecondPass) {
  const std::string sim = write_run("run.sim", "1       !iprp\n2       !iview\n");
  std::string second = "5 3\n0.10 0.15 0.20 0.25 0.30\n";
  for (int r = 1; r <= 2; ++r)
    second += std::to_string(r) + " 0.0 0.0 0.2 0.0 0.0 0.0 1.0\n" + setup_run_density();
  test::write_file(dir / "run2.spc", second);
  std::string console;
  ASSERT_EQ(test::run_program(sim, console), 0) << console;
  EXPECT_EQ(test::count_lines_with(console, " *** 2nd Wave FILE FOUND ***"), 1);
  EXPECT_EQ(wave_opts.iview, 2);
  EXPECT_FALSE(wave_def.wvspec2in.is_open());  // closed with the end of the spectra

  fs::remove(dir / "run2.spc");
  ASSERT_EQ(test::run_program(sim, console), 0) << console;
  EXPECT_EQ(test::count_lines_with(console, " *** 2nd Wave FILE FOUND ***"), 0);
  EXPECT_EQ(wave_opts.iview, 0);
}

// Steering copies of a full-plane run: copy n takes the n-th record of the second spectrum file
// for its second pass and writes n into "wave1.dat"; the copy after the last record starts the
// series again at the first record.
TEST_F(WaveSetupRun, SteeringCopiesTakeTheirOwnSecondFileRecord) {
  std::string second = "5 3\n0.10 0.15 0.20 0.25 0.30\n";
  for (int r = 1; r <= 3; ++r)
    second += std::to_string(100 + r) + " 0.0 0.0 0.2 0.0 0.0 0.0 0.5\n" + setup_run_density();
  struct Copy {
    int cycle;
    const char* record_shown;
    const char* wave1;
  };
  const Copy copies[] = {{1, "Wave Spc Input Index = 101.0", "1\n"},
                         {2, "Wave Spc Input Index = 102.0", "2\n"},
                         {3, "Wave Spc Input Index = 103.0", "3\n"},
                         {4, "Wave Spc Input Index = 101.0", "1\n"}};
  for (const auto& c : copies) {
    const std::string sim = write_run(std::to_string(c.cycle) + "swsteer.sim", "2       !iview\n");
    // One case per copy.
    test::write_file(dir / "run.spc",
                     "5 3\n0.10 0.15 0.20 0.25 0.30\n7 0.0 0.0 0.2 0.0\n" + setup_run_density());
    test::write_file(dir / "run2.spc", second);
    std::string console;
    ASSERT_EQ(test::run_program(sim, console), 0) << console;
    EXPECT_EQ(test::count_lines_with(console, "Wave Spc Input Index ="), 1) << console;
    EXPECT_EQ(test::count_lines_with(console, c.record_shown), 1) << "copy " << c.cycle << "\n"
                                                                  << console;
    EXPECT_EQ(file("wave1.dat"), c.wave1) << "copy " << c.cycle;
  }
}

}  // namespace
}  // namespace zor
