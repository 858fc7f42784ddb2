// Outputs at single cells: the spectra and wave values at the selected output cells (spec.out,
// selhts.out) and the spectra at the nesting output cells (nest.out, nst.dat, wav.spc), from
// the storage filled directly; then whole runs: the selected-cell files of a run, the two
// passes of a full-plane case, and a parent run's nest.out driving a child run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/test_support.h"
#include "support/wave_field_file.h"
#include "support/wave_input_fixture.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_outputs.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

std::vector<double> pts_numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  double x = 0.0;
  while (in >> x) v.push_back(x);
  return v;
}

class OutPointsTest : public test::WaveInputTest {
 protected:
  void TearDown() override {
    wave_close_outputs();
    test::WaveInputTest::TearDown();
  }
  // A pass of ni x nj cells on the grid as read (imod 0), nfi input frequencies and ndi bins,
  // spectra kept for np points; the model's frequencies and bins those of the input.
  void pts_case(int ni, int nj, int nfi, int ndi, int np) {
    test::size_wave_case(ni, nj, nfi, ndi);
    auto& w = wave_def;
    w.wvnf = nfi;
    w.wvnd1 = 1;
    w.wvnd = ndi;
    w.wvsppt.resize(np, nfi + 2, ndi);
    w.wvdcase.fill(5.0f);
  }
  void open(std::ofstream& f, const std::string& name) {
    f.open(dir.path() / name);
    ASSERT_TRUE(f.is_open()) << name;
  }
  std::string text(const std::string& name) {
    wave_close_outputs();
    return test::read_file(dir.path() / name);
  }
};

// Spectral rows at the input frequencies from the model's: nothing below the first model
// frequency, the first model row at it, linear interpolation between model frequencies, and
// above the last one its row falling linearly to 0 at the last input frequency. 35 bins make
// three lines a row (17 + 17 + 1 values, each " F8.3").
TEST_F(OutPointsTest, SpectralRowsAtTheInputFrequencies) {
  pts_case(3, 2, 6, 35, 1);
  auto& w = wave_def;
  auto& o = wave_opts;
  const float fin[] = {0.05f, 0.08f, 0.10f, 0.15f, 0.225f, 0.25f};
  for (int k = 1; k <= 6; ++k) w.wvfreq0(k) = fin[k - 1];
  w.wvnf = 3;  // model frequencies 0.08, 0.12, 0.20 Hz
  w.wvfreq(1) = 0.08f;
  w.wvfreq(2) = 0.12f;
  w.wvfreq(3) = 0.20f;
  // Model row m: m + l / 100 in bin l.
  for (int m = 1; m <= 3; ++m)
    for (int l = 1; l <= 35; ++l) w.wvsppt(1, m, l) = static_cast<float>(m) + 0.01f * l;
  o.kout = 1;
  o.ijsel.resize(2, 1);
  o.ijsel(1, 1) = 2;
  o.ijsel(2, 1) = 1;
  w.wvindex = 7;
  w.wvhgt(2, 1) = 0.75f;
  open(wave_out_files.obs, "spec.out");
  wave_out_selected();
  const auto lines = test::lines_of(text("spec.out"));
  ASSERT_EQ(lines.size(), 1u + 6u * 3u);
  EXPECT_EQ(lines[0], "            7    2    1    0   0.750");
  // Row k at bin l, worked out by hand from the model rows.
  const auto want = [](int k, int l) {
    const double b = 0.01 * l;
    switch (k) {
      case 2:
        return 1.0 + b;  // 0.08 = first model frequency
      case 3:
        return 0.5 * (1.0 + b) + 0.5 * (2.0 + b);  // halfway 0.08 .. 0.12
      case 4:
        return 0.625 * (2.0 + b) + 0.375 * (3.0 + b);  // 0.15 in 0.12 .. 0.20
      case 5:
        return 0.5 * (3.0 + b);  // 0.225: half way from 0.20 to the last input 0.25
      default:
        return 0.0;  // below 0.08, and at the last input frequency
    }
  };
  for (int k = 1; k <= 6; ++k) {
    const std::size_t first = 1 + 3 * static_cast<std::size_t>(k - 1);
    EXPECT_EQ(lines[first].size(), 17u * 9u) << k;
    EXPECT_EQ(lines[first + 1].size(), 17u * 9u) << k;
    EXPECT_EQ(lines[first + 2].size(), 9u) << k;
    const auto v = pts_numbers(lines[first] + lines[first + 1] + lines[first + 2]);
    ASSERT_EQ(v.size(), 35u);
    for (int l = 1; l <= 35; ++l) EXPECT_NEAR(v[l - 1], want(k, l), 6e-4) << k << " " << l;
  }
}

// After the fast mode regrouped 9 input bins into 5 wide ones, a row goes back to the 9 bins by
// linear interpolation (bin l of the input at wide bin 1 + (l - 1) / 2) scaled by the ratio of
// the bin widths (9 + 1) / (5 + 1). A wide row 1 2 3 4 5 gives 5 (l + 1) / 6.
TEST_F(OutPointsTest, RegroupedBinsGoBackToTheInputBins) {
  pts_case(2, 2, 1, 9, 1);
  auto& w = wave_def;
  w.wvfreq0(1) = w.wvfreq(1) = 0.1f;
  w.wvfast = 2;
  w.wvnd = 5;
  for (int m = 1; m <= 5; ++m) w.wvsppt(1, 1, m) = static_cast<float>(m);
  wave_opts.kout = 1;
  wave_opts.ijsel.resize(2, 1);
  wave_opts.ijsel(1, 1) = wave_opts.ijsel(2, 1) = 1;
  open(wave_out_files.obs, "spec.out");
  wave_out_selected();
  const auto lines = test::lines_of(text("spec.out"));
  ASSERT_EQ(lines.size(), 2u);
  const auto v = pts_numbers(lines[1]);
  ASSERT_EQ(v.size(), 9u);
  for (int l = 1; l <= 9; ++l) EXPECT_NEAR(v[l - 1], 5.0 * (l + 1) / 6.0, 6e-4) << l;
}

// The stamp of the point records: the index alone after five blanks without a date; date and
// index (I8,I5) with an index above 9999, otherwise split (I7,I6) so that the two fields read
// as the stamp's digits (blanks inside when the date ends in 0). With imod 2 the cell (1, 1)
// is read at local cell (ni, nj), and the header gives the turn of the bins, 180.
TEST_F(OutPointsTest, HeaderStampsAndTurnedGrid) {
  struct Case {
    int date, index;
    std::string stamp;
  };
  for (const Case& c : {Case{0, 1200, "         1200"}, Case{20261, 21512, "   2026121512"},
                        Case{202612, 123, "  20261200123"}, Case{202610, 123, "  20261   123"}}) {
    pts_case(3, 2, 1, 1, 1);
    auto& w = wave_def;
    w.wvfreq0(1) = w.wvfreq(1) = 0.1f;
    w.imod = 2;
    w.wvdatehi = c.date;
    w.wvindex = c.index;
    w.wvhgt.fill(9.0f);
    w.wvhgt(3, 2) = 1.234f;
    wave_opts.kout = 1;
    wave_opts.ijsel.resize(2, 1);
    wave_opts.ijsel(1, 1) = wave_opts.ijsel(2, 1) = 1;
    open(wave_out_files.obs, "spec.out");
    wave_out_selected();
    const auto lines = test::lines_of(text("spec.out"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.stamp + "    1    1  180   1.234");
  }
}

// selhts.out: one line per selected cell in its fixed columns, directions of a one-pass case
// no lower than -99.9; with kout -2 two lines and nothing in spec.out.
TEST_F(OutPointsTest, SummaryLinesAndNoSpectraForNegativeKout) {
  pts_case(3, 2, 1, 1, 2);
  auto& w = wave_def;
  w.wvfreq0(1) = w.wvfreq(1) = 0.1f;
  w.wvdatehi = 20261;
  w.wvindex = 21512;
  w.wvhgt(2, 1) = 0.5f;
  w.wvper(2, 1) = 8.0f;
  w.wvdir(2, 1) = -120.0f;
  w.wvhswell(2, 1) = 0.4f;
  w.wvtswell(2, 1) = 10.0f;
  w.wvdswell(2, 1) = 5.0f;
  w.wvhsea(2, 1) = 0.3f;
  w.wvtsea(2, 1) = 4.0f;
  w.wvdsea(2, 1) = 20.0f;
  w.wvbrk(2, 1) = 1;
  w.ws.resize(3, 2);
  w.ws(2, 1) = 0.25f;
  w.wvhgt(3, 2) = 1.5f;
  w.wvper(3, 2) = 12.25f;
  w.wvdir(3, 2) = 271.0f;
  auto& o = wave_opts;
  o.kout = -2;
  o.ijsel.resize(2, 2);
  o.ijsel(1, 1) = 2;
  o.ijsel(2, 1) = 1;
  o.ijsel(1, 2) = 3;
  o.ijsel(2, 2) = 2;
  open(wave_out_files.obs, "spec.out");
  open(wave_out_files.sel, "selhts.out");
  wave_out_selected();
  EXPECT_EQ(text("spec.out"), "");
  EXPECT_EQ(text("selhts.out"),
            "   2026121512    2    1  0.500  8.00  -99.9    0.40 10.00    5.0    0.30  4.00   "
            "20.0     1  0.250   0.00\n"
            "   2026121512    3    2  1.500 12.25  271.0    0.00  0.00    0.0    0.00  0.00    "
            "0.0     0  0.000   0.00\n");
}

// The flux index at the cell (17, 1): the mean over the wet cells (1 cm or more) of the 15
// cells 3..17 before it along the march. Without currents c g^0.55 H^1.45 T^0.1 (c 2.2 where
// the waves break), only at run-up and mound cells; with currents (icur 1, or a coupled run
// whatever icur) d |U| at every wet cell. Cells 1 and 2 lie outside the window and carry
// values that would show.
TEST_F(OutPointsTest, FluxIndexOverTheCellsBeforeThePoint) {
  const double wave = std::pow(9.806, 0.55) * std::pow(2.0, 1.45) * std::pow(10.0, 0.1);
  struct Case {
    int icur;
    int runmode;      // 1 the wave model alone, 3 coupled
    int list;         // 0 none, 1 run-up cell, 2 mound cell
    float dpoint;     // depth at the point
    bool dry_window;  // cells 3..16 dry
    double q;
  };
  for (const Case& c : {Case{0, 1, 1, 1.0f, false, (6 * 0.18 + 2.2) / 7 * wave},
                        Case{0, 1, 2, 1.0f, false, (6 * 0.18 + 2.2) / 7 * wave},
                        Case{0, 1, 0, 1.0f, false, 0.0}, Case{1, 1, 0, 1.0f, false, 10.0},
                        Case{0, 3, 0, 1.0f, false, 10.0}, Case{0, 3, 1, 1.0f, false, 10.0},
                        Case{0, 1, 1, 0.005f, true, 0.0}, Case{0, 1, 1, 0.0005f, false, 0.0}}) {
    pts_case(17, 2, 1, 1, 1);
    auto& w = wave_def;
    auto& o = wave_opts;
    w.wvfreq0(1) = w.wvfreq(1) = 0.1f;
    o.icur = c.icur;
    run_def.runmode = c.runmode;
    o.kout = -1;
    o.ijsel.resize(2, 1);
    o.ijsel(1, 1) = 17;
    o.ijsel(2, 1) = 1;
    for (int k = 1; k <= 17; ++k) {
      // Cells 3..10 dry, 11..17 wet; the point breaks.
      w.wvdcase(k, 1) = k >= 3 && k <= 10 ? 0.005f : 2.0f;
      if (c.dry_window && k < 17) w.wvdcase(k, 1) = 0.005f;
      w.wvhgt(k, 1) = k <= 2 ? 50.0f : 2.0f;
      w.wvper(k, 1) = 10.0f;
      w.wvcu(k, 1) = k <= 2 ? 300.0f : 3.0f;
      w.wvcv(k, 1) = 4.0f;
    }
    w.wvdcase(17, 1) = c.dpoint;
    w.wvcu(17, 1) = 3.0f / c.dpoint * 2.0f;  // the point's d |U| stays 10
    w.wvcv(17, 1) = 4.0f / c.dpoint * 2.0f;
    w.wvbrk(17, 1) = 1;
    w.nrun = c.list == 1 ? 1 : 0;
    w.nmound = c.list == 2 ? 1 : 0;
    for (auto* a : {&w.irun, &w.jrun, &w.imound, &w.jmound}) a->resize(1);
    w.irun(1) = w.imound(1) = 17;
    w.jrun(1) = w.jmound(1) = 1;
    open(wave_out_files.sel, "selhts.out");
    wave_out_selected();
    const auto v = pts_numbers(text("selhts.out"));
    ASSERT_EQ(v.size(), 15u);
    EXPECT_NEAR(v.back(), c.q, 0.006)
        << c.icur << " " << c.runmode << " " << c.list << " " << c.dpoint;
  }
}

// A write that does not reach the disk stops the run with an ERROR naming the file.
TEST_F(OutPointsTest, FailedWriteStops) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  pts_case(2, 2, 1, 1, 1);
  wave_def.wvfreq0(1) = wave_def.wvfreq(1) = 0.1f;
  wave_def.wvselfile = "selhts.out";
  wave_opts.kout = -1;
  wave_opts.ijsel.resize(2, 1);
  wave_opts.ijsel(1, 1) = wave_opts.ijsel(2, 1) = 1;
  wave_out_files.sel.open("/dev/full");
  ASSERT_TRUE(wave_out_files.sel.is_open());
  const std::string out = stop_output([] { wave_out_selected(); });
  EXPECT_NE(out.find("ERROR: Could not write the wave output file selhts.out"), std::string::npos)
      << out;
}

// The nesting record of a cell: stamp, wind speed and direction, peak frequency 1 / T of the
// pass, water level, the cell centre in the flow model's frame and the pass's height. The grid
// has 100 m columns and 50 m rows, origin (1000, 2000), azimuth 30 degrees: cell (1, 2) lies at
// (50, 75) along the grid's axes, so at (1000 + 50 cos 30 - 75 sin 30, 2000 + 50 sin 30 +
// 75 cos 30) = (1005.80, 2089.95). The wind direction is turned to degrees, unless the run has
// no wind input (iprp 1), when it is written as stored. Nesting cell 1 comes after the one
// selected cell in the point spectra.
TEST_F(OutPointsTest, NestingRecordOfACell) {
  struct Case {
    int iprp, imod;
    float wd;
    float period;
    std::string fp;
  };
  for (const Case& c :
       {Case{0, 0, 0.7853982f, 8.0f, "  0.1250"}, Case{1, 0, 45.0f, 8.0f, "  0.1250"},
        Case{0, 2, 0.7853982f, 8.0f, "  0.1250"}, Case{0, 0, 0.7853982f, 0.0f, "  0.0000"}}) {
    pts_case(3, 2, 2, 3, 2);
    auto& w = wave_def;
    auto& o = wave_opts;
    w.wvfreq0(1) = w.wvfreq(1) = 0.1f;
    w.wvfreq0(2) = w.wvfreq(2) = 0.2f;
    w.wvdx.fill(100.0f);
    w.wvdy.fill(50.0f);
    w.wvx0 = 1000.0f;
    w.wvy0 = 2000.0f;
    w.wvazim = 30.0f;
    w.wvsinaz = 0.5f;
    w.wvcosaz = std::sqrt(3.0f) / 2.0f;
    w.wvws = 5.5f;
    w.wvwd = c.wd;
    w.wvtide = 1.25f;
    w.wvindex = 1200;
    w.imod = c.imod;
    o.iprp = c.iprp;
    o.kout = -1;
    o.ijsel.resize(2, 1);
    o.ijsel(1, 1) = o.ijsel(2, 1) = 1;
    o.inest = 1;
    o.inestp.resize(1);
    o.jnestp.resize(1);
    o.inestp(1) = 1;
    o.jnestp(1) = 2;
    // The pass's values at the cell: local (1, 2), or (3, 1) on the grid turned by 180.
    const int li = c.imod == 2 ? 3 : 1, lj = c.imod == 2 ? 1 : 2;
    w.wvper.fill(3.0f);
    w.wvhgt1.fill(9.0f);
    w.wvper(li, lj) = c.period;
    w.wvhgt1(li, lj) = 0.876f;
    w.wvhgt.fill(5.0f);  // the case's height is not the nesting record's
    for (int k = 1; k <= 2; ++k)
      for (int l = 1; l <= 3; ++l) {
        w.wvsppt(1, k, l) = 9.0f;
        w.wvsppt(2, k, l) = static_cast<float>(k) + 0.1f * l;
      }
    open(wave_out_files.nest, "nest.out");
    wave_out_nesting();
    EXPECT_EQ(text("nest.out"), "         1200    5.50   45.00" + c.fp +
                                    "    1.25        1005.80        2089.95   0.876\n"
                                    "    1.100    1.200    1.300\n"
                                    "    2.100    2.200    2.300\n")
        << c.iprp << " " << c.imod << " " << c.period;
  }
}

// Where the nesting records go: a one-pass case and the first of two passes to nest.out, and to
// nst.dat as well when it is open; the second pass to wav.spc only. No nesting cells, nothing.
TEST_F(OutPointsTest, NestingRecordsByPass) {
  struct Case {
    int ipass, nstopen, inest;
    bool nest, nst, wavspc;
  };
  for (const Case& c : {Case{0, 0, 1, true, false, false}, Case{1, 1, 1, true, true, false},
                        Case{2, 1, 1, false, false, true}, Case{0, 1, 0, false, false, false}}) {
    pts_case(2, 2, 1, 1, 1);
    auto& w = wave_def;
    auto& o = wave_opts;
    w.wvfreq0(1) = w.wvfreq(1) = 0.1f;
    w.wvdx.fill(10.0f);
    w.wvdy.fill(10.0f);
    w.wvper.fill(5.0f);
    w.ipass = c.ipass;
    w.nstopen = c.nstopen;
    o.inest = c.inest;
    o.inestp.resize(1);
    o.jnestp.resize(1);
    o.inestp(1) = o.jnestp(1) = 1;
    open(wave_out_files.nest, "nest.out");
    open(wave_out_files.nst, "nst.dat");
    open(wave_out_files.wavspc, "wav.spc");
    wave_out_nesting();
    const std::string nest = text("nest.out"), nst = text("nst.dat"), spc = text("wav.spc");
    EXPECT_EQ(test::lines_of(nest).size(), c.nest ? 2u : 0u) << c.ipass << c.nstopen << c.inest;
    EXPECT_EQ(nst, c.nst ? nest : "") << c.ipass << c.nstopen << c.inest;
    EXPECT_EQ(test::lines_of(spc).size(), c.wavspc ? 2u : 0u) << c.ipass << c.nstopen << c.inest;
  }
}

// ---- whole runs through the program

// Five frequencies 0.10 .. 0.30 Hz and three direction bins; density 0.1061033 in every bin is
// a 1 m sea.
std::string pts_density() {
  std::string rec;
  for (int i = 0; i < 5; ++i) rec += "0.1061033 0.1061033 0.1061033\n";
  return rec;
}

class OutPointsRun : public test::WaveProgramRun {
 protected:
  // A 6 x 4 grid of 10 m cells, the depth falling from 5 m (row 1) to 2 m (row 4), and a
  // spectrum file of two 1 m cases; the sim file `sim` with the options `opts` (tagged lines)
  // in the folder `sub`. Returns the sim file's path.
  std::string pts_run(const std::string& sub, const std::string& opts,
                      const std::string& spec = "") {
    const fs::path d = dir / sub;
    fs::create_directories(d);
    test::write_file(d / "run.sim",
                     "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n"
                     "WAVE  run_wavfld\nPLOV  run.h5\n");
    test::write_file(d / "run.opt", "0       !iplov\n1       !iproc\n2       !iwvb\n" + opts);
    std::string depth = "6 4 10\n";
    for (const char* row : {"2 2 2 2 2 2\n", "3 3 3 3 3 3\n", "4 4 4 4 4 4\n", "5 5 5 5 5 5\n"})
      depth += row;
    test::write_file(d / "run.dep", depth);
    test::write_file(d / "run.spc", spec.empty()
                                        ? "5 3\n0.10 0.15 0.20 0.25 0.30\n1 0.0 0.0 0.2 0.0\n" +
                                              pts_density() + "2 0.0 0.0 0.2 0.0\n" + pts_density()
                                        : spec);
    return (d / "run.sim").string();
  }
  std::string file(const std::string& sub, const std::string& name) const {
    return test::read_file(dir / sub / name);
  }
};

// kout -2: two selhts.out lines per case (two cases), no spec.out; the heights on the lines are
// those of the wave-field file at the two cells.
TEST_F(OutPointsRun, SelectedCellsOfARun) {
  const std::string sim = pts_run("a", "-2      !kout\n3 1\n5 4\n");
  std::string console;
  ASSERT_EQ(test::run_program(sim, console), 0) << console;
  EXPECT_FALSE(fs::exists(dir / "a" / "spec.out"));
  const auto lines = test::lines_of(file("a", "selhts.out"));
  ASSERT_EQ(lines.size(), 4u);
  for (int c = 0; c < 2; ++c) {
    const auto f = test::read_wave_field(file("a", "run_wavfld"), c);
    const auto v1 = pts_numbers(lines[2 * c]), v2 = pts_numbers(lines[2 * c + 1]);
    ASSERT_EQ(v1.size(), 15u);
    ASSERT_EQ(v2.size(), 15u);
    EXPECT_EQ(v1[0], c + 1);  // the case index
    EXPECT_EQ(v1[1], 3);
    EXPECT_EQ(v1[2], 1);
    EXPECT_NEAR(v1[3], f.H(3, 1), 0.0011);
    EXPECT_EQ(v2[1], 5);
    EXPECT_EQ(v2[2], 4);
    EXPECT_NEAR(v2[3], f.H(5, 4), 0.0011);
    EXPECT_GT(v2[3], 0.5);
  }
}

// A full-plane case (iview 1): the first pass's nesting records go to nest.out, the second
// pass's to wav.spc, one record per cell and case in each. Without a second spectrum and with
// the wind along the first pass, the second pass is not propagated: its records carry no
// height, no peak frequency (0, not the inverse of a zero period) and no spectrum (not the
// first pass's).
TEST_F(OutPointsRun, FullPlanePassesToTheirFiles) {
  const std::string sim = pts_run("b", "0       !iprp\n1       !iview\n2       !inest\n1 1\n1 4\n");
  std::string console;
  ASSERT_EQ(test::run_program(sim, console), 0) << console;
  const auto records = [](const std::string& text) {
    // Header lines of the records: those with 8 values after the file's first records.
    std::vector<std::vector<double>> r;
    const auto lines = test::lines_of(text);
    for (std::size_t n = 2; n < lines.size(); ++n) {
      const auto v = pts_numbers(lines[n]);
      if (v.size() == 8)
        r.push_back(v);
      else if (!r.empty())
        r.back().insert(r.back().end(), v.begin(), v.end());
    }
    return r;
  };
  const auto nest = records(file("b", "nest.out"));
  const auto spc = records(test::read_file(dir / "wav.spc"));  // in the working directory
  ASSERT_EQ(nest.size(), 4u);
  ASSERT_EQ(spc.size(), 4u);
  for (std::size_t n = 0; n < 4; ++n) {
    ASSERT_EQ(nest[n].size(), 8u + 15u);
    ASSERT_EQ(spc[n].size(), 8u + 15u);
    EXPECT_EQ(nest[n][0], 1 + n / 2);
    EXPECT_GT(nest[n][7], 0.5);  // the first pass's height
    EXPECT_GT(nest[n][3], 0.0);
    EXPECT_EQ(spc[n][7], 0.0);
    EXPECT_EQ(spc[n][3], 0.0);
    for (std::size_t k = 8; k < spc[n].size(); ++k) EXPECT_EQ(spc[n][k], 0.0) << n << " " << k;
  }
}

// A parent run's nest.out read by a child run as its nesting spectrum file (ibnd 1): the child
// scales the mean of the two points' spectra to the rms of their heights. The heights in the
// records are the parent's wave heights at the two cells.
TEST_F(OutPointsRun, ParentNestOutDrivesAChild) {
  const std::string parent = pts_run("parent", "2       !inest\n2 1\n2 4\n");
  std::string console;
  ASSERT_EQ(test::run_program(parent, console), 0) << console;
  const std::string nest = file("parent", "nest.out");
  const auto f = test::read_wave_field(file("parent", "run_wavfld"), 0);
  const auto lines = test::lines_of(nest);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "5 3 2 0");
  // The first case's two records: header, five rows of three bins each.
  const auto h1 = pts_numbers(lines[2]), h2 = pts_numbers(lines[8]);
  ASSERT_EQ(h1.size(), 8u);
  ASSERT_EQ(h2.size(), 8u);
  EXPECT_NEAR(h1[5], 15.0, 1e-9);  // cell (2, 1): centre 15 m, 5 m from the origin
  EXPECT_NEAR(h1[6], 5.0, 1e-9);
  EXPECT_NEAR(h2[6], 35.0, 1e-9);
  EXPECT_NEAR(h1[7], f.H(2, 1), 0.0011);
  EXPECT_NEAR(h2[7], f.H(2, 4), 0.0011);
  EXPECT_NE(h1[7], h2[7]);

  const std::string child = pts_run("child", "1       !ibnd\n", nest);
  ASSERT_EQ(test::run_program(child, console), 0) << console;
  const double rms = std::sqrt((h1[7] * h1[7] + h2[7] * h2[7]) / 2.0);
  const std::string key = "Original 4*sqrt(E) :";
  const auto at = console.find(key);
  ASSERT_NE(at, std::string::npos) << console;
  const double hs = std::stod(console.substr(at + key.size(), 10));
  EXPECT_NEAR(hs, rms, 0.01 * rms) << console.substr(at, 40);
}

}  // namespace
}  // namespace zor
