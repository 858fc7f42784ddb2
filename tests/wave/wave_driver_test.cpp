// The case driver's own steps on small grids: node currents, the peak bin, the breaking formula
// kept between cases, the 180-degree turn of the partition fields, the resets and reports of a
// pass, the calm short cut, the copy of the depth into the layout of the pass, the final set-up
// with its current limiter, and the wave-field file's header.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "support/test_support.h"
#include "support/wave_input_fixture.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_outputs.h"

namespace zor {
namespace {

bool driver_has_line(const ConsoleCapture& con, const std::string& line) {
  for (const auto& l : con.lines())
    if (l == line) return true;
  return false;
}

int driver_count_lines(const ConsoleCapture& con, const std::string& line) {
  int n = 0;
  for (const auto& l : con.lines()) n += l == line ? 1 : 0;
  return n;
}

// A grid of ni x nj cells with every field sized, the pass as the grid, and a spectrum file of
// nf frequencies and nd direction bins.
class WaveDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    run_def = RunDef{};
    run_def.runmode = 1;
    clear_input_files();
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    wave_close_outputs();
    diag_set_path({});
  }

  void make_grid(int ni, int nj, int nf = 4, int nd = 3) { test::size_wave_case(ni, nj, nf, nd); }

  test::TempDir dir;
};

// Node currents of a 2 x 2 grid: the centre node is the mean of the four cells, each edge node
// the mean of its two cells, each corner node its corner cell. The two components are averaged
// alike, each from its own cells.
TEST_F(WaveDriver, NodeCurrentsOfATwoByTwoGrid) {
  make_grid(2, 2);
  auto& w = wave_def;
  // u: cells (1,1) 1, (2,1) 2, (1,2) 3, (2,2) 4; v: only cell (1,2) carries 8.
  w.wvcu(1, 1) = 1.0f;
  w.wvcu(2, 1) = 2.0f;
  w.wvcu(1, 2) = 3.0f;
  w.wvcu(2, 2) = 4.0f;
  w.wvcv(1, 2) = 8.0f;
  wave_node_currents();
  struct Node {
    int i, j;
    float u, v;
  };
  const Node nodes[] = {
      {1, 1, 1.0f, 0.0f}, {3, 1, 2.0f, 0.0f}, {1, 3, 3.0f, 8.0f}, {3, 3, 4.0f, 0.0f},  // corners
      {2, 1, 1.5f, 0.0f}, {1, 2, 2.0f, 4.0f}, {3, 2, 3.0f, 0.0f}, {2, 3, 3.5f, 4.0f},  // edges
      {2, 2, 2.5f, 2.0f}};                                                             // centre
  for (const auto& n : nodes) {
    EXPECT_FLOAT_EQ(w.wvcun(n.i, n.j), n.u) << "node (" << n.i << ", " << n.j << ")";
    EXPECT_FLOAT_EQ(w.wvcvn(n.i, n.j), n.v) << "node (" << n.i << ", " << n.j << ")";
  }
}

// On a 3 x 4 grid with u = i and v = j cell by cell, the nodes take the mean of their
// neighbouring columns (u) and rows (v): 1, 1.5, 2.5, ... up to the last cell's value at the
// far edge. A uniform current stays uniform at every node.
TEST_F(WaveDriver, NodeCurrentsFollowTheCellsAlongEachAxis) {
  make_grid(3, 4);
  auto& w = wave_def;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) {
      w.wvcu(i, j) = static_cast<float>(i);
      w.wvcv(i, j) = static_cast<float>(j);
    }
  wave_node_currents();
  const float along[] = {0.0f, 1.0f, 1.5f, 2.5f, 3.5f, 4.0f};  // node k -> mean of k-1, k
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j) {
      const float u = i == 4 ? 3.0f : along[i];
      EXPECT_FLOAT_EQ(w.wvcun(i, j), u) << "node (" << i << ", " << j << ")";
      EXPECT_FLOAT_EQ(w.wvcvn(i, j), along[j]) << "node (" << i << ", " << j << ")";
    }

  w.wvcu.fill(0.7f);
  w.wvcv.fill(-0.2f);
  wave_node_currents();
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j) {
      EXPECT_FLOAT_EQ(w.wvcun(i, j), 0.7f) << "node (" << i << ", " << j << ")";
      EXPECT_FLOAT_EQ(w.wvcvn(i, j), -0.2f) << "node (" << i << ", " << j << ")";
    }
}

// The peak bin is the frequency nearest fp; of two equally near bins the lower one; none within
// 1 Hz leaves bin 1. Frequencies in eighths of a hertz are exact in single precision.
TEST(WavePeakBin, NearestFrequencyWithinOneHertz) {
  Array1<float> f(4);
  f(1) = 0.125f;
  f(2) = 0.25f;
  f(3) = 0.375f;
  f(4) = 0.5f;
  struct Case {
    int nf;
    float fp;
    int ipeak;
  };
  const Case cases[] = {
      {4, 0.375f, 3},   // fp on a bin
      {4, 0.3f, 2},     // nearest bin
      {4, 0.1875f, 1},  // half-way between bins 1 and 2: the first wins
      {4, 1.3f, 4},     // 0.8 Hz above the top bin still counts
      {4, 2.0f, 1},     // 1.5 Hz from every bin: none qualifies
      {4, 1.5f, 1},     // exactly 1 Hz from the top bin: not strictly nearer than 1 Hz
      {2, 0.5f, 2},     // only the bins in use
  };
  for (const auto& c : cases)
    EXPECT_EQ(wave_peak_bin(f, c.nf, c.fp), c.ipeak) << "nf " << c.nf << ", fp " << c.fp;
}

TEST(WaveBreakingFormula, TwoAndFourStayAnyOtherBecomesTwo) {
  const int in[] = {-1, 0, 1, 2, 3, 4, 5};
  const int out[] = {2, 2, 2, 2, 2, 4, 2};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(wave_breaking_formula(in[k]), out[k]) << in[k];
}

// The six partition fields turned by 180 degrees: cell (i, j) gets the value of cell
// (ni + 1 - i, nj + 1 - j); the other results stay as they were.
TEST_F(WaveDriver, PartitionFieldsTurnedByHalfACircle) {
  make_grid(3, 4);
  auto& w = wave_def;
  Array2<float>* fields[] = {&w.wvhswell, &w.wvhsea,   &w.wvtswell,
                             &w.wvtsea,   &w.wvdswell, &w.wvdsea};
  for (int k = 0; k < 6; ++k)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 4; ++j) (*fields[k])(i, j) = 100.0f * k + 10.0f * i + j;
  w.wvhgt1.fill(5.0f);
  wave_turn_partitions();
  for (int k = 0; k < 6; ++k)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 4; ++j)
        EXPECT_EQ((*fields[k])(i, j), 100.0f * k + 10.0f * (4 - i) + (5 - j))
            << "field " << k << " cell (" << i << ", " << j << ")";
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(w.wvhgt1(i, j), 5.0f);
}

// Every pass starts from its resets and the file's frequencies; the currents, wind, forces and
// partitions are cleared only before the first pass of a case.
TEST_F(WaveDriver, PassStartResetsThePassAndTheCase) {
  make_grid(3, 4, 4, 3);
  auto& w = wave_def;
  for (int i = 1; i <= 4; ++i) w.wvfreq0(i) = 0.05f * i;
  w.wvnf = 2;
  w.wvnd = 1;
  w.wvnd1 = 3;
  w.wvfast = 2;
  w.irowstr = 3;
  w.iprpc = 7;
  wave_opts.iprp = -1;
  w.itms = 7;
  w.bspec.fill(1.0f);
  w.wvspec1d.fill(1.0f);
  w.wvbrk.fill(3);
  w.wvdiss.fill(1.0f);
  w.wvmask.fill(0);
  w.wvbfac.fill(0.5f);
  w.rucoef.fill(0.5f);
  w.wvdrowmin.fill(0.0f);
  w.wvcu.fill(0.3f);
  w.wvhsea.fill(2.0f);

  w.ipass = 1;
  {
    ConsoleCapture con;
    EXPECT_TRUE(wave_pass_start());
    EXPECT_TRUE(driver_has_line(con, "inside time loop, itms = 7"));
  }
  EXPECT_EQ(w.wvnf, 4);
  EXPECT_EQ(w.wvnd, 3);
  EXPECT_EQ(w.wvnd1, 1);
  EXPECT_EQ(w.wvfast, 0);
  EXPECT_EQ(w.irowstr, 10000);
  EXPECT_EQ(w.iprpc, -1);
  EXPECT_FLOAT_EQ(w.wvfreq(3), 0.15f);
  EXPECT_EQ(w.bspec(2, 2), 0.0f);
  EXPECT_EQ(w.wvspec1d(1), 0.0f);
  EXPECT_EQ(w.wvbrk(3, 4), 0);
  EXPECT_EQ(w.wvdiss(1, 1), 0.0f);
  EXPECT_EQ(w.wvmask(2, 3), 1);
  EXPECT_EQ(w.wvbfac(4), 1.0f);
  EXPECT_EQ(w.rucoef(1), 1.0f);
  EXPECT_EQ(w.wvdrowmin(2), 999.0f);
  EXPECT_EQ(w.wvcu(2, 2), 0.0f);
  EXPECT_EQ(w.wvhsea(3, 1), 0.0f);
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), "");  // the line goes to the console only

  // The second pass keeps the first pass's currents and partitions.
  w.wvcu.fill(0.3f);
  w.wvhsea.fill(2.0f);
  w.wvwd = 1.5707964f;  // 90 degrees: across the grid
  w.wvhs0 = 1.0f;
  w.ipass = 2;
  {
    ConsoleCapture con;
    EXPECT_TRUE(wave_pass_start());
  }
  EXPECT_EQ(w.wvcu(2, 2), 0.3f);
  EXPECT_EQ(w.wvhsea(3, 1), 2.0f);
  EXPECT_NEAR(w.wvwd, -90.0f, 1e-3);  // back in degrees, in the turned grid
  EXPECT_EQ(w.wvhs0, 0.0f);           // no second spectrum: no incident waves

  // In a coupled run the pass's line also goes into the diagnostic file.
  run_def.runmode = 3;
  w.ipass = 0;
  {
    ConsoleCapture con;
    wave_pass_start();
  }
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), "inside time loop, itms = 7\n");
}

// The second pass without a second spectrum: a wind within 60 degrees of the first pass's
// direction brings no waves to the turned grid, and the pass is cleared and not computed; a
// wind across the grid, a wind field or a second spectrum file let it run.
TEST_F(WaveDriver, SecondPassTurnedAwayFromTheWaves) {
  struct Case {
    float wd_rad;  // wind direction the first pass left (radians)
    int windfound, spec2found;
    float wd_deg;  // in the turned grid
    bool computed;
  };
  const Case cases[] = {
      {0.0f, 0, 0, -180.0f, false},        // blowing along the first pass
      {-0.5235988f, 0, 0, 150.0f, false},  // -30 degrees
      {1.0297443f, 0, 0, -121.0f, false},  // 59 degrees
      {1.0646508f, 0, 0, -119.0f, true},   // 61 degrees
      {1.5707964f, 0, 0, -90.0f, true},    // across
      {-1.5707964f, 0, 0, 90.0f, true},    // across the other way
      {0.0f, 1, 0, -180.0f, true},         // a wind field file
      {0.0f, 0, 1, -180.0f, true},         // a second spectrum file
  };
  for (const auto& c : cases) {
    make_grid(3, 4);
    auto& w = wave_def;
    w.wvhgt1.fill(1.0f);
    w.wvper.fill(8.0f);
    w.wvdir.fill(0.3f);
    w.wvwd = c.wd_rad;
    w.windfound = c.windfound;
    w.spec2found = c.spec2found;
    w.ipass = 2;
    ConsoleCapture con;
    EXPECT_EQ(wave_pass_start(), c.computed) << "wind " << c.wd_deg;
    EXPECT_NEAR(w.wvwd, c.wd_deg, 1e-3);
    if (!c.computed) {
      EXPECT_EQ(w.imod, 2);
      EXPECT_EQ(w.wvhgt1(2, 3), 0.0f);
      EXPECT_EQ(w.wvper(1, 1), 0.0f);
      EXPECT_EQ(w.wvdir(3, 4), 0.0f);
    } else {
      EXPECT_EQ(w.wvhgt1(2, 3), 1.0f);
    }
  }
}

// Depth 10 m + i + j / 10 and widths that differ from cell to cell, so that each cell of the
// copy shows where it came from.
void driver_fill_depth_and_widths() {
  auto& w = wave_def;
  for (int i = 1; i <= w.wvni; ++i) {
    w.wvdx(i) = 10.0f * i;
    for (int j = 1; j <= w.wvnj; ++j) w.wvdepw(i, j) = 10.0f + i + 0.1f * j;
  }
  for (int j = 1; j <= w.wvnj; ++j) w.wvdy(j) = 100.0f * j;
}

// A one-pass case with waves: the reports, then the grid as read with the record's water level
// added to its depth.
TEST_F(WaveDriver, CaseGridKeepsTheGridAsReadWithTheWaterLevel) {
  make_grid(3, 4);
  driver_fill_depth_and_widths();
  auto& w = wave_def;
  w.wvhs0 = 1.0f;
  w.wvhsmin = 0.05f;
  w.wvtide = 0.5f;
  w.imod = 2;
  w.wvmask.fill(0);
  ConsoleCapture con;
  EXPECT_TRUE(wave_case_grid());
  EXPECT_TRUE(driver_has_line(con, "Original 4*sqrt(E) :    1.0000 m"));
  EXPECT_TRUE(driver_has_line(con, "isteer,iidate = 0 0"));
  EXPECT_EQ(w.imod, 0);
  EXPECT_EQ(w.ni, 3);
  EXPECT_EQ(w.nj, 4);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(w.wvdxc(i), 10.0f * i);
    for (int j = 1; j <= 4; ++j) {
      EXPECT_FLOAT_EQ(w.wvdcase(i, j), 10.5f + i + 0.1f * j) << i << ", " << j;
      EXPECT_EQ(w.wvmask(i, j), 1);
    }
  }
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(w.wvdyc(j), 100.0f * j);
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), "");
}

// The second pass turns the grid by 180 degrees: its cell (i, j) is the grid's cell
// (4 - i, 5 - j) of a 3 x 4 grid, and its widths run backwards.
TEST_F(WaveDriver, SecondPassRunsOnTheGridTurnedByHalfACircle) {
  make_grid(3, 4);
  driver_fill_depth_and_widths();
  auto& w = wave_def;
  w.wvtide = -0.25f;
  w.ipass = 2;
  ConsoleCapture con;
  EXPECT_TRUE(wave_case_grid());
  EXPECT_TRUE(driver_has_line(con, "*** Set Local Upper-Right Corner as Origin"));
  EXPECT_FALSE(driver_has_line(con, "isteer,iidate = 0 0"));
  EXPECT_EQ(w.imod, 2);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(w.wvdxc(i), 10.0f * (4 - i));
    for (int j = 1; j <= 4; ++j)
      EXPECT_FLOAT_EQ(w.wvdcase(i, j), 9.75f + (4 - i) + 0.1f * (5 - j)) << i << ", " << j;
  }
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(w.wvdyc(j), 100.0f * (5 - j));
}

// A calm case (no wind, incident height below the calm threshold) is not propagated: every
// column reports 0.01 m, the results take the calm values, the depth is the case's.
TEST_F(WaveDriver, CalmCaseTakesTheShortCut) {
  make_grid(3, 4);
  driver_fill_depth_and_widths();
  auto& w = wave_def;
  w.wvhs0 = 0.0005f;
  w.wvhsmin = 0.05f;
  w.wvtide = 1.0f;
  ConsoleCapture con;
  EXPECT_FALSE(wave_case_grid());
  for (const char* col : {"Column 1", "Column 2", "Column 3"})
    EXPECT_TRUE(driver_has_line(con, col));
  EXPECT_FALSE(driver_has_line(con, "Column 4"));
  EXPECT_EQ(driver_count_lines(con, "Average wave height =     0.0100"), 3);
  EXPECT_EQ(w.npropi, 3);
  EXPECT_EQ(w.npropj, 4);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) {
      EXPECT_FLOAT_EQ(w.wvhgt1(i, j), 0.01f);
      EXPECT_EQ(w.wvper(i, j), 1.0f);
      EXPECT_EQ(w.wvdir(i, j), 0.0f);
      EXPECT_EQ(w.wvhgt2(i, j), 0.0f);
      EXPECT_EQ(w.wvper2(i, j), 1.0f);
      EXPECT_FLOAT_EQ(w.wvdcase(i, j), 11.0f + i + 0.1f * j);
    }
}

// What keeps a nearly calm case in the computation: wind, a wind field file, a steering copy
// run, or a height at the threshold.
TEST_F(WaveDriver, CalmShortCutNeedsCalmWindAndSea) {
  struct Case {
    float ws, hs0;
    int windfound, isteer;
    bool calm;
  };
  const Case cases[] = {
      {0.0f, 0.0499f, 0, 0, true}, {0.0999f, 0.0f, 0, 0, true}, {0.1f, 0.0f, 0, 0, false},
      {0.0f, 0.05f, 0, 0, false},  {0.0f, 0.0f, 1, 0, false},   {0.0f, 0.0f, 0, 1, false},
  };
  for (const auto& c : cases) {
    make_grid(3, 4);
    auto& w = wave_def;
    w.wvhsmin = 0.05f;
    w.wvws = c.ws;
    w.wvhs0 = c.hs0;
    w.windfound = c.windfound;
    w.isteer = c.isteer;
    ConsoleCapture con;
    EXPECT_EQ(wave_case_grid(), !c.calm) << "wind " << c.ws << ", Hs " << c.hs0;
    if (c.windfound) {
      EXPECT_EQ(w.wvws, 1.0f);  // a wind field counts as wind for the whole case
    }
  }
}

// A one-pass case without incident waves: nested boundary input gets a small height, and a
// wind case is marked as driven by the wind.
TEST_F(WaveDriver, OnePassWithoutWavesIsMarkedForTheWind) {
  make_grid(3, 4);
  auto& w = wave_def;
  w.wvhsmin = 0.001f;
  w.wvhs0 = 0.005f;
  wave_opts.ibnd = 1;
  {
    ConsoleCapture con;
    EXPECT_TRUE(wave_case_grid());
  }
  EXPECT_EQ(w.wvhs0, 0.02f);
  EXPECT_EQ(w.iprpc, 0);

  wave_opts.ibnd = 0;
  w.wvhs0 = 0.005f;
  w.wvws = 5.0f;
  {
    ConsoleCapture con;
    EXPECT_TRUE(wave_case_grid());
  }
  EXPECT_EQ(w.iprpc, 2);
  EXPECT_EQ(w.imod, 0);
}

// A pass of a 3 x 4 grid ready for its final set-up: peak frequency 0.125 Hz (TP 8 s), Hs 1 m,
// peak direction 0.2 rad, depth falling 1 m over the first 10 m cell and 0.1 m over the second.
class WaveFinalSetup : public WaveDriver {
 protected:
  void SetUp() override {
    WaveDriver::SetUp();
    make_grid(3, 4, 4, 3);
    auto& w = wave_def;
    for (int i = 1; i <= 4; ++i) w.wvfreq(i) = 0.0625f * i;
    w.wvnf = 4;
    w.wvfp = 0.125f;
    w.wvhs0 = 1.0f;
    w.wvpdir = 0.2f;
    for (int i = 1; i <= 3; ++i) w.wvdxc(i) = 10.0f;
    const float depth[] = {0.0f, 10.0f, 9.0f, 8.9f};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 4; ++j) w.wvdcase(i, j) = depth[i];
    w.wvetaw.fill(0.4f);
  }
};

// TP = 1 / 0.125 = 8 s, TS = 8 / 1.05 = 7.619048 s, L0 = 1.56 TS^2 = 90.5578 m; the peak bin
// is bin 2 (0.125 Hz); every boundary row gets Hs and the peak direction.
TEST_F(WaveFinalSetup, PeakPeriodLengthBinAndRows) {
  auto& w = wave_def;
  wave_opts.iark = 2;
  ConsoleCapture con;
  EXPECT_TRUE(wave_final_setup());
  EXPECT_EQ(w.wvhfac, 4.0f);
  EXPECT_FLOAT_EQ(w.wvtp, 8.0f);
  EXPECT_NEAR(w.wvl0, 90.5578f, 1e-3);
  EXPECT_EQ(w.ipeak, 2);
  EXPECT_TRUE(driver_has_line(con, "TS(=TP/1.05)    7.6190"));
  EXPECT_TRUE(driver_has_line(con, "*** Completion of Reading Spectrum ***"));
  for (int j = 1; j <= w.wvbhs.size(); ++j) EXPECT_EQ(w.wvbhs(j), 1.0f);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(w.wvrowdir(j), 0.2f);
  EXPECT_EQ(w.npropi, 3);
  EXPECT_EQ(w.npropj, 4);
  EXPECT_EQ(w.ifrefl, 1);
  EXPECT_EQ(w.ibrefl, 0);
  EXPECT_EQ(w.wvetaw(2, 2), 0.0f);
}

// Current limiter on a bed without friction: c = fp^2 Hs = 0.015625. Over the first cell the
// slope is 0.1 (c / s^2 = 1.56 < 20): a current along the march weaker than the cross current
// becomes the cross current turned against the waves. Over the second the slope 0.01 is raised
// to 0.02 (c / s^2 = 39 > 20): nothing changes. The last row has no slope and is never changed.
// The nodes are then the means of the changed cells around them, and one warning gives the
// number of cells changed (3).
TEST_F(WaveFinalSetup, CurrentLimiterOnGentleSlopes) {
  auto& w = wave_def;
  wave_opts.icur = 1;
  w.wvcu.fill(0.1f);
  w.wvcv.fill(0.5f);
  w.wvcu(1, 2) = 0.9f;  // stronger than the cross current: kept
  wave_node_currents();
  {
    ConsoleCapture con;
    EXPECT_TRUE(wave_final_setup());
    const std::string warning =
        "WARNING: The current limiter replaced the current along the march by the current "
        "across it, turned against the waves, in 3 cells";
    EXPECT_EQ(driver_count_lines(con, warning), 1) << con.output();
  }
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(w.wvcu(1, j), j == 2 ? 0.9f : -0.5f) << j;
    EXPECT_EQ(w.wvcu(2, j), 0.1f);
    EXPECT_EQ(w.wvcu(3, j), 0.1f);
  }
  // Nodes (i, 1..5) by hand: column 1 takes row 1 alone, column 2 the mean of rows 1 and 2,
  // columns 3 and 4 the unchanged rows 2 and 3. The cross current stays 0.5 at every node.
  const float un[4][5] = {{-0.5f, 0.2f, 0.2f, -0.5f, -0.5f},
                          {-0.2f, 0.15f, 0.15f, -0.2f, -0.2f},
                          {0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
                          {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j) {
      EXPECT_NEAR(w.wvcun(i, j), un[i - 1][j - 1], 1e-6f) << "node (" << i << ", " << j << ")";
      EXPECT_FLOAT_EQ(w.wvcvn(i, j), 0.5f) << "node (" << i << ", " << j << ")";
    }

  // Friction on the bed, currents off, or a turned grid: the currents stay.
  struct Case {
    float fric;
    int icur, imod;
  };
  for (const Case c : {Case{0.005f, 1, 0}, Case{0.0f, 0, 0}, Case{0.0f, 1, 2}}) {
    w.wvcu.fill(0.1f);
    w.fricmax = c.fric;
    wave_opts.icur = c.icur;
    w.imod = c.imod;
    ConsoleCapture con;
    wave_final_setup();
    EXPECT_EQ(w.wvcu(1, 1), 0.1f) << "friction " << c.fric << ", icur " << c.icur;
    EXPECT_EQ(con.output().find("WARNING"), std::string::npos) << con.output();
  }
}

// A calm second pass (no waves; wind calm or blowing back out of the turned grid) is not
// propagated and its results are cleared; a second pass with wind into the grid runs.
TEST_F(WaveFinalSetup, CalmSecondPassSkipsThePropagation) {
  struct Case {
    float hs0, ws, wd;
    bool runs;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, false}, {0.0f, 5.0f, 2.1f, false},  {0.0f, 5.0f, -3.0f, false},
      {0.0f, 5.0f, 0.5f, true},  {0.001f, 0.0f, 0.0f, true},
  };
  auto& w = wave_def;
  w.ipass = 2;
  for (const auto& c : cases) {
    w.wvhgt1.fill(1.0f);
    w.wvhs0 = c.hs0;
    w.wvws = c.ws;
    w.wvwd = c.wd;
    ConsoleCapture con;
    EXPECT_EQ(wave_final_setup(), c.runs) << c.hs0 << " " << c.ws << " " << c.wd;
    EXPECT_FALSE(driver_has_line(con, "*** Completion of Reading Spectrum ***"));
    EXPECT_EQ(w.wvhgt1(2, 2), c.runs ? 1.0f : 0.0f);
  }
}

// The wave-field file is new when there is no PLOV output, with the grid header; it is never
// made over an input file of the run.
TEST_F(WaveDriver, WaveFieldFileHeader) {
  make_grid(3, 4);
  auto& w = wave_def;
  w.wvdx0 = 25.0f;
  w.wvfldfile = (dir / "wavfld").string();
  test::write_file(dir / "wavfld", "old contents\n");
  wave_open_outputs();
  wave_close_outputs();
  EXPECT_EQ(test::read_file(dir / "wavfld"), "3 4 25\n");

  wave_opts.iplov = 1;
  w.wvfldfile = (dir / "wavfld1").string();
  wave_open_outputs();
  EXPECT_FALSE(std::filesystem::exists(dir / "wavfld1"));

  wave_opts.iplov = 0;
  w.wvfldfile = (dir / "dep.in").string();
  test::write_file(dir / "dep.in", "3 4 25\n");
  register_input_file(dir / "dep.in");
  ConsoleCapture con;
  EXPECT_THROW(wave_open_outputs(), FatalStop);
  EXPECT_EQ(test::read_file(dir / "dep.in"), "3 4 25\n");
}

}  // namespace
}  // namespace zor
