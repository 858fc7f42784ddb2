// The text output files the wave model's set-up opens: each under its condition, new or
// appended, with its header (grid header "ni nj dx0", spectrum header with the frequencies five
// a line in E15.7, nesting header with `inest` and the grid azimuth), the partition and set-up
// files of steering copies appended by the later copies, and no output written over an input.
#include "wave/wave_outputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "coupling/steer_def.h"
#include "output/hot_def.h"
#include "support/test_support.h"
#include "support/wave_input_fixture.h"
#include "util/run_def.h"
#include "wave/wave_cycles.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Grid header of a 6 x 4 grid of 10 m cells.
const std::string kOutGrid = "6 4 10\n";
// Frequencies 0.10 .. 0.35 Hz written E15.7, five a line.
const std::string kOutFreqs =
    "  0.1000000E+00  0.1500000E+00  0.2000000E+00  0.2500000E+00  0.3000000E+00\n"
    "  0.3500000E+00\n";

class WaveOutputFiles : public test::WaveInputTest {
 protected:
  void SetUp() override {
    test::WaveInputTest::SetUp();
    // A coupled run's steering and hot-start state (left by an earlier test) decide whether
    // its outputs are held for a continuation: back to a cold start.
    steer_def = SteerDef{};
    hot_def = HotDef{};
    auto& w = wave_def;
    WAVE_READ_SIM("none");  // every file under its default name, in the working directory
    w.wvni = 6;
    w.wvnj = 4;
    w.wvdx0 = 10.0f;
    w.wvnf0 = 6;
    w.wvnd0 = 3;
    wave_alloc_spectra();
    for (int i = 1; i <= 6; ++i) w.wvfreq0(i) = 0.05f + 0.05f * static_cast<float>(i);
  }
  void TearDown() override {
    wave_close_outputs();
    test::WaveInputTest::TearDown();
  }
  void name_run(const std::string& sim) {
    wave_def.wvsimname = (dir.path() / sim).string();
    wave_steer_copy();
  }
  // A file's content after the outputs are closed, "-" when it does not exist.
  std::string content(const std::string& name) const {
    return fs::exists(dir.path() / name) ? test::read_file(dir.path() / name) : "-";
  }
  void clear(std::initializer_list<const char*> names) {
    for (const char* n : names) fs::remove(dir.path() / n);
  }
};

// spec.out is new with the spectrum header when kout > 0; selhts.out is new whenever kout != 0
// (a run's cases only: an earlier run's lines go), and appended to by a later copy of a
// steering series (cycle 2 adds to the file of cycle 1); neither with iplov 2.
TEST_F(WaveOutputFiles, SelectedCellFiles) {
  struct Case {
    int kout, iplov;
    std::string spec, sel;
    int isteer = 0, iidate = 0;
  };
  const Case cases[] = {{2, 0, "6 3\n" + kOutFreqs, ""},
                        {2, 1, "6 3\n" + kOutFreqs, ""},
                        {-2, 0, "old\n", ""},
                        {2, 2, "old\n", "old line\n"},
                        {0, 0, "old\n", "old line\n"},
                        {-2, 0, "old\n", "", 1, 1},
                        {-2, 0, "old\n", "old line\n", 1, 2}};
  for (const auto& c : cases) {
    put("spec.out", "old\n");
    put("selhts.out", "old line\n");
    wave_opts.kout = c.kout;
    wave_opts.iplov = c.iplov;
    wave_def.isteer = c.isteer;
    wave_def.iidate = c.iidate;
    wave_open_selected_outputs();
    wave_write_spectrum_header();
    EXPECT_EQ(wave_out_files.sel.is_open(), c.kout != 0 && c.iplov != 2) << c.kout << c.iplov;
    wave_close_outputs();
    EXPECT_EQ(content("spec.out"), c.spec) << c.kout << " " << c.iplov;
    EXPECT_EQ(content("selhts.out"), c.sel) << c.kout << " " << c.iplov;
  }
}

// nest.out is new when inest != 0, and gets the nesting header (counts, inest, azimuth and the
// frequencies) only when inest > 0.
TEST_F(WaveOutputFiles, NestingOutputHeader) {
  wave_def.wvazim = 32.5f;
  struct Case {
    int inest;
    std::string nest;
  };
  for (const auto& c : {Case{3, "6 3 3 32.5\n" + kOutFreqs}, Case{-1, ""}, Case{0, "old\n"}}) {
    put("nest.out", "old\n");
    wave_opts.inest = c.inest;
    wave_open_nest_output();
    wave_open_nesting_outputs();
    wave_close_outputs();
    EXPECT_EQ(content("nest.out"), c.nest) << c.inest;
  }
}

// The partition files: iwet -1 swell and sea, -2 total, -3 all three; "total.wav" or
// "swell.wav" in the folder sets -2 or -3. A later steering copy appends to the files of the
// first copy without a header. No partition file without text outputs (iplov >= 1).
TEST_F(WaveOutputFiles, PartitionFiles) {
  struct Case {
    const char* sim;
    int iwet, iplov;
    const char* before;  // files present before, each holding "old\n"
    int iwet_after;
    std::string total, swell, sea;
  };
  const std::string old = "old\n";
  const Case cases[] = {
      {"run.sim", -1, 0, "", -1, "-", kOutGrid, kOutGrid},
      {"run.sim", -2, 0, "", -2, kOutGrid, "-", "-"},
      {"run.sim", -3, 0, "", -3, kOutGrid, kOutGrid, kOutGrid},
      {"run.sim", -7, 0, "", -7, kOutGrid, kOutGrid, kOutGrid},
      {"run.sim", 0, 0, "", 0, "-", "-", "-"},
      {"run.sim", 0, 0, "swell.wav", -3, kOutGrid, kOutGrid, kOutGrid},
      {"run.sim", -1, 0, "swell.wav", -3, kOutGrid, kOutGrid, kOutGrid},
      {"run.sim", 1, 0, "total.wav", -2, kOutGrid, "-", "-"},
      {"run.sim", -1, 1, "swell.wav", -1, "-", old, "-"},
      {"1swsteer.sim", -3, 0, "total.wav swell.wav sea.wav", -3, kOutGrid, kOutGrid, kOutGrid},
      {"2swsteer.sim", -3, 0, "total.wav swell.wav sea.wav", -3, old, old, old},
      {"3swsteer.sim", -2, 0, "total.wav", -2, old, "-", "-"}};
  for (const auto& c : cases) {
    clear({"total.wav", "swell.wav", "sea.wav"});
    const std::string before = c.before;
    for (const char* f : {"total.wav", "swell.wav", "sea.wav"})
      if (before.find(f) != std::string::npos) put(f, old);
    name_run(c.sim);
    wave_opts.iwet = c.iwet;
    wave_opts.iplov = c.iplov;
    wave_open_outputs();
    wave_close_outputs();
    const std::string what = std::string(c.sim) + " iwet " + std::to_string(c.iwet) + " iplov " +
                             std::to_string(c.iplov) + " with " + before;
    EXPECT_EQ(wave_opts.iwet, c.iwet_after) << what;
    EXPECT_EQ(content("total.wav"), c.total) << what;
    EXPECT_EQ(content("swell.wav"), c.swell) << what;
    EXPECT_EQ(content("sea.wav"), c.sea) << what;
  }
}

// The wave-field, breaking, radiation-stress and set-up files. radstress needs kout >= 0,
// irs >= 1 and iplov 0; setup.wav also irs >= 2: new, except with iwet -2, where an ordinary
// run appends a header to it, the first steering copy makes it new and the later copies append
// without a header. A coupled run always computes the set-up (irs 2).
TEST_F(WaveOutputFiles, FieldRadiationStressAndSetupFiles) {
  struct Case {
    const char* sim;
    int runmode, kout, irs, iwet, iplov, ibk;
    std::string wavfld, brk, rad, setup;
    int irs_after;
  };
  const std::string old = "old\n";
  const Case cases[] = {{"run.sim", 1, 0, 2, 0, 0, 0, kOutGrid, old, kOutGrid, kOutGrid, 2},
                        {"run.sim", 1, 0, 1, 0, 0, 1, kOutGrid, kOutGrid, kOutGrid, old, 1},
                        {"run.sim", 1, -1, 2, 0, 0, 0, kOutGrid, old, old, old, 2},
                        {"run.sim", 1, 0, 0, 0, 0, 0, kOutGrid, old, old, old, 0},
                        {"run.sim", 1, 0, 2, 0, 1, 1, old, old, old, old, 2},
                        {"run.sim", 1, 0, 2, 0, -1, 1, old, kOutGrid, old, old, 2},
                        {"run.sim", 1, 3, 2, -2, 0, 0, kOutGrid, old, kOutGrid, old + kOutGrid, 2},
                        {"1swsteer.sim", 1, 0, 2, -2, 0, 0, kOutGrid, old, kOutGrid, kOutGrid, 2},
                        {"2swsteer.sim", 1, 0, 2, -2, 0, 0, kOutGrid, old, kOutGrid, old, 2},
                        {"2swsteer.sim", 1, 0, 2, -1, 0, 0, kOutGrid, old, kOutGrid, kOutGrid, 2},
                        {"run.sim", 3, 0, 0, 0, 0, 0, kOutGrid, old, kOutGrid, kOutGrid, 2}};
  for (const auto& c : cases) {
    for (const char* f : {"wavfld", "break", "radstress", "setup.wav"}) put(f, old);
    clear({"total.wav", "swell.wav", "sea.wav"});
    run_def.runmode = c.runmode;
    name_run(c.sim);
    wave_opts.kout = c.kout;
    wave_opts.irs = c.irs;
    wave_opts.iwet = c.iwet;
    wave_opts.iplov = c.iplov;
    wave_opts.ibk = c.ibk;
    wave_open_outputs();
    wave_close_outputs();
    const std::string what = std::string(c.sim) + " runmode " + std::to_string(c.runmode) +
                             " kout " + std::to_string(c.kout) + " irs " + std::to_string(c.irs) +
                             " iwet " + std::to_string(c.iwet) + " iplov " +
                             std::to_string(c.iplov);
    EXPECT_EQ(content("wavfld"), c.wavfld) << what;
    EXPECT_EQ(content("break"), c.brk) << what;
    EXPECT_EQ(content("radstress"), c.rad) << what;
    EXPECT_EQ(content("setup.wav"), c.setup) << what;
    EXPECT_EQ(wave_opts.irs, c.irs_after) << what;
  }
}

// wav.spc (full plane) and nst.dat with the nesting header: wav.spc is new unless a later
// steering copy finds it; nst.dat is made new by the first copy and appended to by any run
// that finds it (`nstopen`).
TEST_F(WaveOutputFiles, NestingSpectrumFiles) {
  const std::string head = "6 3 2 0\n" + kOutFreqs;
  const std::string old = "old\n";
  struct Case {
    const char* sim;
    int inest, iview;
    const char* before;
    std::string wavspc, nst;
    int nstopen;
  };
  const Case cases[] = {{"run.sim", 2, 1, "", head, "-", 0},
                        {"run.sim", 2, 1, "wav.spc nst.dat", head, old, 1},
                        {"run.sim", 2, 0, "", "-", "-", 0},
                        {"1swsteer.sim", 2, 1, "wav.spc nst.dat", head, head, 1},
                        {"1swsteer.sim", 2, 0, "", "-", head, 1},
                        {"2swsteer.sim", 2, 1, "wav.spc", old, "-", 0},
                        {"2swsteer.sim", 2, 1, "nst.dat", head, old, 1},
                        {"2swsteer.sim", 2, 2, "wav.spc nst.dat", old, old, 1},
                        {"1swsteer.sim", 0, 1, "wav.spc nst.dat", old, old, 0},
                        {"1swsteer.sim", -2, 1, "", "-", "-", 0}};
  for (const auto& c : cases) {
    clear({"wav.spc", "nst.dat"});
    const std::string before = c.before;
    for (const char* f : {"wav.spc", "nst.dat"})
      if (before.find(f) != std::string::npos) put(f, old);
    name_run(c.sim);
    wave_opts.inest = c.inest;
    wave_opts.iview = c.iview;
    wave_def.nstopen = 5;
    wave_open_nesting_outputs();
    const std::string what = std::string(c.sim) + " inest " + std::to_string(c.inest) + " iview " +
                             std::to_string(c.iview) + " with " + before;
    EXPECT_EQ(wave_def.nstopen, c.nstopen) << what;
    EXPECT_EQ(wave_out_files.nst.is_open(), c.nstopen == 1) << what;
    wave_close_outputs();
    EXPECT_EQ(content("wav.spc"), c.wavspc) << what;
    EXPECT_EQ(content("nst.dat"), c.nst) << what;
  }
}

// No output is written over an input of the run: neither one already read (on the run's list
// of input files) nor a wave input that the set-up reads after the outputs are opened.
TEST_F(WaveOutputFiles, OutputNeverReplacesAnInput) {
  auto& w = wave_def;
  put("bay.eta", "6 4\n1 2 3\n");
  w.wvetafile = "bay.eta";
  w.wvobsfile = (dir / "bay.eta").string();
  wave_opts.kout = 1;
  std::string out = stop_output([] { wave_open_selected_outputs(); });
  EXPECT_NE(out.find("ERROR: Output file"), std::string::npos) << out;
  EXPECT_NE(out.find("OBSE"), std::string::npos) << out;
  EXPECT_EQ(test::read_file(dir / "bay.eta"), "6 4\n1 2 3\n");

  put("bay.dep", "6 4 10\n");
  register_input_file(dir / "bay.dep");
  w.wvradfile = "bay.dep";
  wave_opts.kout = 0;
  wave_opts.irs = 1;
  out = stop_output([] { wave_open_outputs(); });
  EXPECT_NE(out.find("RADS"), std::string::npos) << out;
  EXPECT_EQ(test::read_file(dir / "bay.dep"), "6 4 10\n");

  // A nesting spectrum file of the working directory is an input as well.
  put("nest.dat", "6 3 1 0\n");
  w.wvnestfile = "nest.dat";
  wave_opts.inest = 1;
  out = stop_output([] { wave_open_nest_output(); });
  EXPECT_EQ(test::read_file(dir / "nest.dat"), "6 3 1 0\n");
}

}  // namespace
}  // namespace zor
