// The water surface and the set-up of a case (ws, setup.dat carried from the first half-plane
// pass to the seaward one, setup.wav) and the field files of the total sea, swell and wind sea
// (total.wav, swell.wav, sea.wav): the rules of the surface cell by cell, the layouts of the
// files on a turned 3 x 2 grid, their stamps, and whole runs of the program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/input_files.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "support/wave_field_file.h"
#include "support/wave_input_fixture.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"
#include "wave/wave_outputs.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class WaveSurfaceOut : public test::WaveInputTest {
 protected:
  void TearDown() override {
    wave_close_outputs();
    test::WaveInputTest::TearDown();
  }
  // A pass of ni x nj cells on a grid of the same shape (imod 0), one frequency and one bin.
  static void pass(int ni, int nj) { test::size_wave_case(ni, nj, 1, 1); }
  // A 3 x 2 grid computed from its corner 1: the pass has 2 rows of 3 cells.
  static void turned_pass() {
    auto& w = wave_def;
    test::size_wave_case(3, 2, 1, 1);
    w.imod = 1;
    wave_shape_pass(2, 3);
    w.ni = 2;
    w.nj = 3;
    w.ws.resize(2, 3);
  }
  // Sets field f at the pass cell of grid cell (gi, gj).
  template <class T>
  static void at_grid(Array2<T>& f, int gi, int gj, T v) {
    int i = 0, j = 0;
    wave_local_cell(gi, gj, i, j);
    f(i, j) = v;
  }
  std::string text(const std::string& name) const {
    return fs::exists(dir.path() / name) ? test::read_file(dir.path() / name) : "-";
  }
  static std::vector<std::string> lines(const std::string& s) { return test::lines_of(s); }
};

// Without the set-up (irs 1) the surface is the still level, the set-up and half the height;
// with irunup 2 the still level is left out. Neither set-up file is touched.
TEST_F(WaveSurfaceOut, SurfaceWithoutSetup) {
  auto& w = wave_def;
  pass(2, 2);
  wave_opts.irs = 1;
  w.wvtide = 0.4f;
  w.ipass = 1;
  w.wvhgt(1, 1) = 1.0f;
  w.wvhgt(2, 1) = 0.3f;
  w.wvsetup(2, 1) = 0.05f;
  w.wvsetup(2, 2) = -0.02f;
  struct Case {
    int irunup;
    float ws11, ws21, ws12, ws22;
  };
  const Case cases[] = {{0, 0.9f, 0.6f, 0.4f, 0.38f}, {2, 0.5f, 0.2f, 0.0f, -0.02f}};
  for (const auto& c : cases) {
    wave_opts.irunup = c.irunup;
    wave_out_setup_surface();
    EXPECT_NEAR(w.ws(1, 1), c.ws11, 1e-6) << c.irunup;
    EXPECT_NEAR(w.ws(2, 1), c.ws21, 1e-6) << c.irunup;
    EXPECT_NEAR(w.ws(1, 2), c.ws12, 1e-6) << c.irunup;
    EXPECT_NEAR(w.ws(2, 2), c.ws22, 1e-6) << c.irunup;
    EXPECT_NEAR(w.wvsetup(2, 1), 0.05f, 1e-7);  // the set-up is left as the march made it
  }
  EXPECT_FALSE(fs::exists(dir.path() / "setup.dat"));
}

// The surface with the set-up (irs 2) on a 5 x 3 pass, still level 0.5 m, incident height
// 1 m, cells 5 m deep where not said. Worked by hand, cell by cell (j outer, i inner):
//   R = S + H/2, ws = eta + R and set-up eta + S where R > 0, else ws = R (no level);
//   a dry cell (depth below the incident height, no set-up) reached by waves gets set-up and
//   depth H/2; no set-up and H below a quarter of the incident height: R = 0;
//   the run-up R = max(R, 2.5 S) for S > 1 cm off the first and last rows, except on an open
//   edge (flag 2), at an edge cell whose neighbours all carry set-up, and inside the grid
//   without waves (R = 0 there); where the surface would lie below the bed (still depth D,
//   held at -20 m or above, structure cells taking their own), S = d - eta - D.
// With irunup 2 the still level stays out of the surface and of the set-up.
TEST_F(WaveSurfaceOut, SurfaceWithSetupAndRunup) {
  struct Cell {
    int i, j;
    float S, H, d;
    float setup, ws;    // irunup 0
    float setup2, ws2;  // irunup 2
  };
  const Cell cells[] = {
      {1, 1, 0.0f, 0.6f, 5.0f, 25.0f, 0.8f, 24.5f, 0.3f},  // still depth -30 m held at -20
      {2, 1, 0.1f, 0.6f, 5.0f, 0.6f, 0.9f, 0.1f, 0.4f},    // open edge: no run-up
      {3, 1, 0.3f, 0.2f, 5.0f, 0.8f, 1.25f, 0.3f, 0.75f},  // shoreline on the edge: 2.5 S
      {4, 1, 0.0f, 0.6f, 5.0f, 6.0f, 0.8f, 5.5f, 0.3f},    // mound 1 m high
      {5, 1, 0.0f, 0.6f, 5.0f, 0.5f, 0.8f, 0.0f, 0.3f},
      {1, 2, 0.0f, 0.4f, 0.3f, 0.7f, 0.9f, 0.0f, 0.4f},     // dry cell reached by waves
      {2, 2, 0.1f, 0.1f, 5.0f, 0.6f, 0.75f, 0.1f, 0.25f},   // max(0.15, 0.25)
      {3, 2, 0.05f, 0.0f, 5.0f, 0.05f, 0.0f, 0.05f, 0.0f},  // no waves inside: R = 0
      {4, 2, 0.1f, 0.6f, 0.3f, 1.3f, 0.9f, 0.8f, 0.4f},     // land 1 m high: S = d - eta - D
      {5, 2, 0.0f, 0.6f, 5.0f, 0.5f, 0.8f, 0.0f, 0.3f},
      {1, 3, 0.0f, 0.6f, 5.0f, 7.0f, 0.8f, 6.5f, 0.3f},  // run-up cell 2 m high
      {2, 3, 0.02f, 0.6f, 5.0f, 0.52f, 0.82f, 0.02f, 0.32f},
      {3, 3, 0.3f, 0.2f, 5.0f, 0.8f, 0.9f, 0.3f, 0.4f},  // edge among set-up: no run-up
      {4, 3, 0.02f, 0.6f, 5.0f, 0.52f, 0.82f, 0.02f, 0.32f},
      {5, 3, 0.0f, 0.2f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f}};  // small waves, no set-up
  auto& w = wave_def;
  for (int irunup : {0, 2}) {
    pass(5, 3);
    wave_opts.irs = 2;
    wave_opts.irunup = irunup;
    w.wvtide = 0.5f;
    w.wvhs0 = 1.0f;
    w.wvmask.fill(1);
    w.wvmask(2, 1) = 2;
    w.wvdep.fill(5.0f);
    w.wvdep(1, 1) = -30.0f;
    w.nfeat = 1;  // land 1 m above the still level
    w.ifeat.resize(1, 4);
    w.jfeat.resize(1, 2);
    w.dfeat.resize(1, -1.0f);
    w.nrun = 1;  // run-up cell 2 m high
    w.irun.resize(1, 1);
    w.jrun.resize(1, 3);
    w.zrun.resize(1, 2.0f);
    w.nmound = 1;  // mound crest 1 m high
    w.imound.resize(1, 4);
    w.jmound.resize(1, 1);
    w.zmound.resize(1, 1.0f);
    for (const auto& c : cells) {
      w.wvsetup(c.i, c.j) = c.S;
      w.wvhgt(c.i, c.j) = c.H;
      w.wvdcase(c.i, c.j) = c.d;
    }
    wave_out_setup_surface();
    for (const auto& c : cells) {
      EXPECT_NEAR(w.wvsetup(c.i, c.j), irunup == 2 ? c.setup2 : c.setup, 1e-5)
          << "set-up of (" << c.i << ", " << c.j << ") irunup " << irunup;
      EXPECT_NEAR(w.ws(c.i, c.j), irunup == 2 ? c.ws2 : c.ws, 1e-5)
          << "surface of (" << c.i << ", " << c.j << ") irunup " << irunup;
    }
  }
}

// A pass one cell wide: its cells are on both edges and have no inward neighbour; the run-up
// of the middle cell (S 0.3 m, H 0.2 m: R = max(0.4, 0.75)) depends on its neighbours along
// the edge alone.
TEST_F(WaveSurfaceOut, PassOneCellWide) {
  struct Case {
    float last_setup;
    float ws_middle;
  };
  const Case cases[] = {{0.3f, 0.4f}, {0.0f, 0.75f}};
  auto& w = wave_def;
  for (const auto& c : cases) {
    pass(3, 1);
    wave_opts.irs = 2;
    w.wvhs0 = 1.0f;
    w.wvdep.fill(5.0f);
    w.wvdcase.fill(5.0f);
    w.wvmask.fill(1);
    w.wvhgt.fill(0.2f);
    w.wvsetup.fill(0.3f);
    w.wvsetup(3, 1) = c.last_setup;
    wave_out_setup_surface();
    EXPECT_NEAR(w.ws(2, 1), c.ws_middle, 1e-6) << c.last_setup;
    EXPECT_NEAR(w.ws(1, 1), 0.4f, 1e-6) << c.last_setup;
  }
}

// The still depth is taken at the grid cell of each pass cell: a pass from corner 2 finds the
// grid's land cell (1, 1) at its cell (5, 3).
TEST_F(WaveSurfaceOut, StillDepthOfATurnedPass) {
  auto& w = wave_def;
  pass(5, 3);
  w.imod = 2;
  wave_opts.irs = 2;
  w.wvhs0 = 1.0f;
  w.wvdep.fill(5.0f);
  w.wvdep(1, 1) = -2.0f;
  w.wvhgt.fill(0.6f);
  w.wvdcase.fill(5.0f);
  wave_out_setup_surface();
  EXPECT_NEAR(w.wvsetup(5, 3), 7.0f, 1e-5);  // d - eta - D = 5 + 2
  EXPECT_NEAR(w.wvsetup(1, 1), 0.0f, 1e-7);
}

// setup.wav of a turned 3 x 2 grid: the header, the stamp, then the set-up (F7.3), the water
// surface (F9.4) and the direction (F6.0), each block from grid row 2 down; the direction of a
// set-down cell turned by 180 degrees, and held at -99.9 or above in a one-pass case.
TEST_F(WaveSurfaceOut, SetupFileOfATurnedGrid) {
  auto& w = wave_def;
  turned_pass();
  wave_opts.irs = 2;
  w.ipass = 0;
  w.wvindex = 3;
  const float setup[2][3] = {{-0.05f, 0.1f, 0.2f}, {0.3f, 0.0f, 1.25f}};
  const float dir[2][3] = {{30.0f, 200.0f, 0.4f}, {-120.0f, 45.4f, 359.6f}};
  for (int gj = 1; gj <= 2; ++gj)
    for (int gi = 1; gi <= 3; ++gi) {
      at_grid(w.wvsetup, gi, gj, setup[gj - 1][gi - 1]);
      at_grid(w.ws, gi, gj, 1.5f + 0.1f * gi + gj);
      at_grid(w.wvdir, gi, gj, dir[gj - 1][gi - 1]);
    }
  struct Case {
    int iview;
    const char* dirs;
  };
  const Case cases[] = {{0, " -100.   45.  360.\n -150.  200.    0.\n"},
                        {1, " -120.   45.  360.\n -150.  200.    0.\n"}};
  for (const auto& c : cases) {
    wave_opts.iview = c.iview;
    wave_out_files.setup.open("setup.wav", std::ios::trunc);
    wave_out_files.setup << "3 2 10\n" << wave_stamp_record() << '\n';
    wave_out_setup_blocks();
    wave_out_files.setup.close();
    EXPECT_EQ(text("setup.wav"), std::string("3 2 10\n       3\n") +
                                     "  0.300  0.000  1.250\n -0.050  0.100  0.200\n"
                                     "   3.6000   3.7000   3.8000\n   2.6000   2.7000   2.8000\n" +
                                     c.dirs)
        << "iview " << c.iview;
  }
}

// total.wav of a turned 3 x 2 grid: two records of three values, grid row 2 first; periods
// in F5.1 whatever the depth (1000 s fills the field with asterisks); directions F6.1.
TEST_F(WaveSurfaceOut, TotalSeaFileOfATurnedGrid) {
  auto& w = wave_def;
  turned_pass();
  w.wvdmax = 0.5f;  // laboratory depths: wavfld would write periods F7.3
  wave_opts.iwet = -2;
  w.wvindex = 1200;
  for (int gj = 1; gj <= 2; ++gj)
    for (int gi = 1; gi <= 3; ++gi) {
      at_grid(w.wvhgt, gi, gj, 0.1f * gi + gj);
      at_grid(w.wvper, gi, gj, gi == 3 && gj == 1 ? 1000.0f : 4.0f * gi + gj);
      at_grid(w.wvdir, gi, gj, -5.0f * gi);
    }
  wave_out_files.total.open("total.wav");
  wave_out_partitions();
  wave_out_files.total.close();
  EXPECT_EQ(text("total.wav"),
            "     1200\n"
            "  2.100  2.200  2.300\n  1.100  1.200  1.300\n"
            "  6.0 10.0 14.0\n  5.0  9.0*****\n"
            "  -5.0 -10.0 -15.0\n  -5.0 -10.0 -15.0\n");
}

// The stamps of the partition files and of setup.wav: a steering cycle with a small index
// writes the cycle's number; otherwise the partition files write a dated stamp as the
// wave-field file does and the index alone after a blank, setup.wav the split stamp (I7,I6)
// for a small index and the date and index in full (I8,I10) for a large one.
TEST_F(WaveSurfaceOut, StampsOfThePartitionAndSetupFiles) {
  struct Stamp {
    int isteer, iidate, date, index;
    const char *partition, *setup;
  };
  const Stamp stamps[] = {{1, 7, 0, 1200, "7", "7"},
                          {1, 7, 2026121, 12345, " 202612112345", " 2026121     12345"},
                          {0, 0, 0, 1200, "     1200", "      0  1200"},
                          {0, 0, 0, 123456, "   123456", "       0    123456"},
                          {0, 0, 2026121, 12345, " 202612112345", " 2026121     12345"},
                          {0, 0, 2026121, 5, " 202612100005", " 202612100005"},
                          {0, 0, 2026120, 5, " 202612     5", " 202612     5"}};
  auto& w = wave_def;
  pass(1, 1);
  wave_opts.iwet = -1;
  wave_opts.irs = 2;
  w.wvhs0 = 1.0f;
  for (const auto& s : stamps) {
    w.isteer = s.isteer;
    w.iidate = s.iidate;
    w.wvdatehi = s.date;
    w.wvindex = s.index;
    auto& f = wave_out_files;
    f.swell.open("swell.wav", std::ios::trunc);
    f.sea.open("sea.wav", std::ios::trunc);
    f.setup.open("setup.wav", std::ios::trunc);
    wave_out_partitions();
    wave_out_setup_surface();
    wave_close_outputs();
    const std::string what = std::to_string(s.date) + " " + std::to_string(s.index);
    EXPECT_EQ(lines(text("swell.wav")).at(0), s.partition) << what;
    EXPECT_EQ(lines(text("sea.wav")).at(0), s.partition) << what;
    EXPECT_EQ(text("setup.wav"), std::string(s.setup) + "\n") << what;
  }
  EXPECT_EQ(text("total.wav"), "-");  // not with iwet -1
}

// Two half-plane passes: the first leaves its stamp and its set-up, surface and breaking flags
// in setup.dat, row by row from its last row, each from its last cell; the seaward pass, on the
// grid turned by 180 degrees, reads them as its own cells, keeps the larger values, the flags
// of either, and the first pass's stamp, which setup.wav then carries.
TEST_F(WaveSurfaceOut, SetupCarriedToTheSeawardPass) {
  auto& w = wave_def;
  pass(3, 2);
  wave_opts.irs = 2;
  wave_opts.iview = 1;
  w.wvhs0 = 1.0f;
  w.wvdcase.fill(5.0f);
  w.wvdep.fill(5.0f);
  // First pass: H = 0.4 + 0.1 i + 0.2 j, no set-up but 5 cm at (2, 1), breaking at (3, 2).
  w.ipass = 1;
  w.wvdatehi = 20261;
  w.wvindex = 21512;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) w.wvhgt(i, j) = 0.4f + 0.1f * i + 0.2f * j;
  w.wvsetup(2, 1) = 0.05f;
  w.wvbrk(3, 2) = 1;
  wave_out_setup_surface();
  EXPECT_EQ(text("setup.dat"),
            "2026121512\n"
            "  0.000  0.000\n  0.000  0.050\n  0.000  0.000\n"
            "   0.5500   0.4500\n   0.5000   0.4500\n   0.4500   0.3500\n"
            "    1.    0.\n    0.    0.\n    0.    0.\n");

  // Seaward pass under its own stamp: H = 0.8 everywhere, 10 cm of set-up at (1, 1).
  w.ipass = 2;
  w.wvdatehi = 0;
  w.wvindex = 5;
  w.wvhgt.fill(0.8f);
  w.wvsetup.fill(0.0f);
  w.wvsetup(1, 1) = 0.1f;
  w.wvbrk.fill(0);
  wave_out_files.setup.open("setup.wav");
  wave_out_setup_surface();
  wave_out_files.setup.close();
  const float setup[3][2] = {{0.1f, 0.0f}, {0.0f, 0.05f}, {0.0f, 0.0f}};
  const float ws[3][2] = {{0.55f, 0.45f}, {0.5f, 0.45f}, {0.45f, 0.4f}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(w.wvsetup(i, j), setup[i - 1][j - 1], 1e-6) << i << " " << j;
      EXPECT_NEAR(w.ws(i, j), ws[i - 1][j - 1], 1e-6) << i << " " << j;
      EXPECT_EQ(w.wvbrk(i, j), i == 1 && j == 1 ? 1 : 0) << i << " " << j;
    }
  EXPECT_EQ(w.wvdatehi, 20261);
  EXPECT_EQ(w.wvindex, 21512);
  EXPECT_EQ(text("setup.wav"), "   20261     21512\n");
  // The file is the run's own: the next case's first pass writes it again.
  EXPECT_FALSE(is_input_file("setup.dat"));
  w.ipass = 1;
  wave_out_setup_surface();
  EXPECT_EQ(lines(text("setup.dat")).at(0), "2026121512");
}

// setup.dat that is an input of the run is never written; a seaward pass without the first
// pass's file, with a file cut short, with a stamp no case has, or with the file of a grid of
// another size (records of three values, or four records a block) stops naming it and the
// line.
TEST_F(WaveSurfaceOut, SetupPassFileErrors) {
  auto& w = wave_def;
  pass(3, 2);
  wave_opts.irs = 2;
  wave_opts.iview = 1;
  w.wvhgt.fill(0.8f);
  struct Case {
    int ipass;
    const char* file;  // setup.dat before the call, nullptr: none
    bool input;
    const char* message;
  };
  const Case cases[] = {
      {1, "my depths\n", true, "ERROR: Output file setup.dat is an input file of this run"},
      {2, nullptr, false, "ERROR: The set-up file setup.dat of the first half-plane pass is"},
      {2, "7\n  0.000  0.000\n  0.000  0.050\n", false,
       "ERROR: The set-up file setup.dat ends after line 3 inside the first pass's set-up, "
       "record 3 of 3"},
      {2, "1e30\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n", false,
       "ERROR: Could not read the date stamp in file setup.dat, line 1:"},
      {2, "7\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n", false,
       "ERROR: A record of the first pass's set-up on line 2 of setup.dat holds more values "
       "than it takes: 0"},
      {2, "7\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n", false,
       "ERROR: The set-up file setup.dat holds more than the first pass's three blocks of 3 "
       "records (2 values each): line 11: \"0 0\""}};
  for (const auto& c : cases) {
    fs::remove(dir.path() / "setup.dat");
    clear_input_files();
    if (c.file) put("setup.dat", c.file);
    if (c.input) register_input_file("setup.dat");
    w.ipass = c.ipass;
    const std::string out = stop_output([] { wave_out_setup_surface(); });
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    if (c.input) {
      EXPECT_EQ(text("setup.dat"), c.file);
    }
  }
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

namespace fs = std::filesystem;

// Whole runs on a 6 x 4 grid of 10 m cells 5 m deep, one case of a 1 m sea (five frequencies
// 0.10 .. 0.30 Hz, all above the swell's limit, so all of it wind sea) dated 2026121512.
class WaveSurfaceRun : public test::WaveProgramRun {
 protected:
  std::string write_run(const std::string& opts) {
    test::write_file(dir / "run.sim",
                     "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n"
                     "SPEC2 run2.spc\nWAVE  run_wavfld\nPLOV  run.h5\n");
    test::write_file(dir / "run.opt",
                     "0       !iplov\n1       !iproc\n2       !iwvb\n1       !iprp\n" + opts);
    std::string depth = "6 4 10\n";
    for (int j = 0; j < 4; ++j) depth += "5 5 5 5 5 5\n";
    test::write_file(dir / "run.dep", depth);
    test::write_file(dir / "run.spc",
                     "5 3\n0.10 0.15 0.20 0.25 0.30\n2026121512 0.0 0.0 0.2 0.0\n" + density(1.0));
    // The seaward waves of the second pass, 0.5 m, under a stamp of their own.
    test::write_file(
        dir / "run2.spc",
        "5 3\n0.10 0.15 0.20 0.25 0.30\n5 0.0 0.0 0.2 0.0 0.0 0.0 1.0\n" + density(0.25));
    return (dir / "run.sim").string();
  }
  // Density 0.1061033 in each of 5 x 3 bins is a 1 m sea; `scale` times it a sea of
  // sqrt(scale) m.
  static std::string density(double scale) {
    std::string rec;
    const std::string v = std::to_string(0.1061033 * scale);
    for (int i = 0; i < 5; ++i) rec += v + " " + v + " " + v + "\n";
    return rec;
  }
  std::string file(const std::string& name) const {
    return fs::exists(dir / name) ? test::read_file(dir / name) : "-";
  }
};

// Which partition files a run writes (iwet -1 swell and sea, -2 total, -3 all three), each
// with the grid header, the stamp and three blocks of 4 records of 6 values: the total sea is
// the wave field, the swell part is empty and the wind sea carries all the energy.
TEST_F(WaveSurfaceRun, PartitionFilesOfARun) {
  struct Case {
    int iwet;
    bool total, swell_sea;
  };
  const Case cases[] = {{-1, false, true}, {-2, true, false}, {-3, true, true}};
  for (const auto& c : cases) {
    for (const char* f : {"total.wav", "swell.wav", "sea.wav"}) fs::remove(dir / f);
    const std::string sim = write_run(std::to_string(c.iwet) + "      !iwet\n");
    std::string console;
    ASSERT_EQ(test::run_program(sim, console), 0) << console;
    const std::string what = "iwet " + std::to_string(c.iwet);
    EXPECT_EQ(fs::exists(dir / "total.wav"), c.total) << what;
    EXPECT_EQ(fs::exists(dir / "swell.wav"), c.swell_sea) << what;
    EXPECT_EQ(fs::exists(dir / "sea.wav"), c.swell_sea) << what;
    const auto wavfld = test::read_wave_field(file("run_wavfld"), 0);
    for (const char* f : {"total.wav", "swell.wav", "sea.wav"}) {
      if (!fs::exists(dir / f)) continue;
      const auto l = test::lines_of(file(f));
      ASSERT_EQ(l.size(), 2u + 3u * 4u) << f << " " << what;
      EXPECT_EQ(l[0], "6 4 10") << f;
      EXPECT_EQ(l[1], "   2026121512") << f;  // dated: (I8,I5)
      for (std::size_t r = 2; r < l.size(); ++r)
        EXPECT_EQ(l[r].size(), r < 6 ? 42u : (r < 10 ? 30u : 36u)) << f << " line " << r;
    }
    if (c.total) {
      const auto total = test::read_wave_field(file("total.wav"), 0);
      EXPECT_EQ(total.h, wavfld.h) << what;
      EXPECT_EQ(total.t, wavfld.t) << what;
      EXPECT_EQ(total.d, wavfld.d) << what;
    }
    if (c.swell_sea) {
      const auto swell = test::read_wave_field(file("swell.wav"), 0);
      const auto sea = test::read_wave_field(file("sea.wav"), 0);
      for (std::size_t k = 0; k < wavfld.h.size(); ++k) {
        // energies add: Hswell^2 + Hsea^2 = H^2
        EXPECT_NEAR(std::hypot(swell.h[k], sea.h[k]), wavfld.h[k], 2e-3) << what << " " << k;
      }
    }
  }
}

// Two half-plane passes with the set-up (irs 2; iview 2 takes the seaward waves from the second
// spectrum file, under a stamp of their own): setup.wav holds the case once, under the
// first pass's dated stamp (as wavfld does), and on this flat bed without breaking its surface
// is the set-up plus half the combined height of the two passes; with irs 1 neither setup.wav
// nor setup.dat is written.
TEST_F(WaveSurfaceRun, SetupOfTwoPasses) {
  std::string console;
  ASSERT_EQ(test::run_program(write_run("2       !iview\n2       !irs\n"), console), 0) << console;
  EXPECT_EQ(test::count_lines_with(console, " *** 2nd Wave FILE FOUND ***"), 1);
  EXPECT_TRUE(fs::exists(dir / "setup.dat"));
  const auto wavfld = test::read_wave_field(file("run_wavfld"), 0);
  EXPECT_EQ(test::lines_of(file("run_wavfld")).at(1), "   2026121512");
  const auto l = test::lines_of(file("setup.wav"));
  ASSERT_EQ(l.size(), 2u + 3u * 4u) << file("setup.wav");
  EXPECT_EQ(l[0], "6 4 10");
  EXPECT_EQ(l[1], "   20261     21512");
  std::istringstream in(file("setup.wav"));
  std::string skip;
  std::getline(in, skip);
  std::getline(in, skip);
  std::vector<double> setup(24), ws(24);
  for (auto* v : {&setup, &ws})
    for (int J = 4; J >= 1; --J)
      for (int I = 1; I <= 6; ++I) in >> (*v)[wavfld.at(I, J)];
  ASSERT_FALSE(in.fail());
  for (std::size_t k = 0; k < 24; ++k) {
    EXPECT_NEAR(setup[k], 0.0, 0.01) << k;
    EXPECT_GT(wavfld.h[k], 1.0) << k;  // sqrt(1 + 0.25) = 1.12 m where both passes reach
    EXPECT_NEAR(ws[k], setup[k] + 0.5 * wavfld.h[k], 2e-3) << k;
  }

  for (const char* f : {"setup.wav", "setup.dat"}) fs::remove(dir / f);
  ASSERT_EQ(test::run_program(write_run("2       !iview\n1       !irs\n"), console), 0) << console;
  EXPECT_FALSE(fs::exists(dir / "setup.wav"));
  EXPECT_FALSE(fs::exists(dir / "setup.dat"));
}

}  // namespace
}  // namespace zor
