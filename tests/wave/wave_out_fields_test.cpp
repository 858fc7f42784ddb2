// The field outputs of a case besides the wave-field file: the breaking file (flags in 16I5,
// dissipation in list form) and the radiation-stress file with the forces turned into the
// grid's frame, both in the grid's row order (last row first) for every orientation of the
// pass; the laterally uniform copy, by its conditions and after a march over a bed with a
// friction field; the blocked cells' heights; the observation points of
// simgrid.dat written to wave.pts; and whole runs writing break and radstress once per case.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/array.h"
#include "base/input_files.h"
#include "fixtures/wave_pass_fill.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "support/wave_input_fixture.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"
#include "wave/wave_outputs.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Global cell (I, J) of local cell (i, j) of a pass turned by imod quarter turns (the local
// origin at the grid's lower left, lower right, upper right, upper left corner).
void global_of(int imod, int i, int j, int& I, int& J) {
  const auto& w = wave_def;
  switch (imod) {
    case 1:
      I = w.nj + 1 - j, J = i;
      break;
    case 2:
      I = w.ni + 1 - i, J = w.nj + 1 - j;
      break;
    case 3:
      I = j, J = w.ni + 1 - i;
      break;
    default:
      I = i, J = j;
      break;
  }
}

// Splits a text into its lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class WaveOutFields : public test::WaveInputTest {
 protected:
  // A pass of a wvni x wvnj grid turned by imod, every field zero, the case stamp (0, 1200).
  void pass(int wvni, int wvnj, int imod) {
    auto& w = wave_def;
    const bool swap = imod == 1 || imod == 3;
    test::size_wave_case(wvni, wvnj, 3, 5);
    wave_shape_pass(swap ? wvnj : wvni, swap ? wvni : wvnj);
    w.ni = swap ? wvnj : wvni;
    w.nj = swap ? wvni : wvnj;
    w.imod = imod;
    w.ipass = 0;
    w.wvdatehi = 0;
    w.wvindex = 1200;
  }
  // Opens the break and radstress streams on files of the test directory.
  void open_streams() {
    auto& w = wave_def;
    w.wvbrkfile = (dir.path() / "brk").string();
    w.wvradfile = (dir.path() / "rad").string();
    wave_out_files.brk.open(w.wvbrkfile);
    wave_out_files.rad.open(w.wvradfile);
  }
  std::string close_and_read(std::ofstream& f, const std::string& name) {
    f.close();
    return test::read_file(dir.path() / name);
  }
  void TearDown() override {
    wave_close_outputs();
    test::WaveInputTest::TearDown();
  }
};

// A 3 x 2 grid computed with the pass turned by a quarter turn (imod 1, local 2 x 3): each
// value names its global cell as 10 I + J, and the files list global row 2, then row 1.
TEST_F(WaveOutFields, BreakAndStressFilesOfAQuarterTurnedPass) {
  pass(3, 2, 1);
  auto& w = wave_def;
  auto& o = wave_opts;
  for (int i = 1; i <= w.ni; ++i)
    for (int j = 1; j <= w.nj; ++j) {
      int I = 0, J = 0;
      global_of(1, i, j, I, J);
      w.wvbrk(i, j) = 10 * I + J;
      w.wvdiss(i, j) = -static_cast<float>(10 * I + J);
      // The local x axis points along the grid's +y, the local y axis along the grid's -x; the
      // global force (Fx, Fy) = (-(100 + 10 I + J), 10 I + J) is given by its local parts.
      const float Fx = -static_cast<float>(100 + 10 * I + J), Fy = static_cast<float>(10 * I + J);
      w.wvfx(i, j) = Fy;
      w.wvfy(i, j) = -Fx;
    }
  open_streams();
  o.iplov = 0;
  o.kout = 0;
  o.irs = 1;
  o.ibk = 1;
  wave_out_break_flags();
  EXPECT_EQ(close_and_read(wave_out_files.brk, "brk"),
            "    1200\n   12   22   32\n   11   21   31\n");

  wave_out_files.brk.open(w.wvbrkfile);
  o.ibk = 2;
  wave_out_break_rad();
  EXPECT_EQ(close_and_read(wave_out_files.brk, "brk"), "    1200\n-12 -22 -32\n-11 -21 -31\n");
  EXPECT_EQ(close_and_read(wave_out_files.rad, "rad"),
            "    1200\n-112 12 -122 22 -132 32\n-111 11 -121 21 -131 31\n");
}

// The stress pairs are the grid-frame force for every orientation: a global field (Fx, Fy) =
// (I + J / 10, -I) is given to the pass by its components along the turned axes.
TEST_F(WaveOutFields, StressPairsAreInTheGridFrameForEveryTurn) {
  // Components along the local axes of a grid-frame vector (gx, gy): the local x axis is the
  // grid's +x, +y, -x, -y for imod 0..3, the local y axis a quarter turn further.
  auto local = [](int imod, float gx, float gy, float& lx, float& ly) {
    const float ex[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const float ey[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    lx = gx * ex[imod][0] + gy * ex[imod][1];
    ly = gx * ey[imod][0] + gy * ey[imod][1];
  };
  for (int imod = 0; imod <= 3; ++imod) {
    SCOPED_TRACE("imod " + std::to_string(imod));
    pass(3, 2, imod);
    auto& w = wave_def;
    wave_opts.irs = 1;
    for (int i = 1; i <= w.ni; ++i)
      for (int j = 1; j <= w.nj; ++j) {
        int I = 0, J = 0;
        global_of(imod, i, j, I, J);
        local(imod, static_cast<float>(I) + 0.1f * static_cast<float>(J), -static_cast<float>(I),
              w.wvfx(i, j), w.wvfy(i, j));
      }
    open_streams();
    wave_out_break_rad();
    EXPECT_EQ(close_and_read(wave_out_files.rad, "rad"),
              "    1200\n1.2 -1 2.2 -2 3.2 -3\n1.1 -1 2.1 -2 3.1 -3\n");
    wave_out_files.brk.close();
    if (imod == 2) {
      // The first pair is the reversed force of local cell (ni, 1).
      EXPECT_FLOAT_EQ(-w.wvfx(w.ni, 1), 1.2f);
      EXPECT_FLOAT_EQ(-w.wvfy(w.ni, 1), -1.0f);
    }
  }
}

// Flags of a row wider than 16 cells continue on a second line; a first pass writes nothing,
// and neither does a PLOV run.
TEST_F(WaveOutFields, BreakFlagsSixteenToALine) {
  pass(17, 1, 0);
  auto& w = wave_def;
  for (int i = 1; i <= 17; ++i) w.wvbrk(i, 1) = i % 2;
  wave_opts.ibk = 1;
  open_streams();
  w.ipass = 1;
  wave_out_break_flags();
  w.ipass = 0;
  wave_opts.iplov = 1;
  wave_out_break_flags();
  wave_opts.iplov = 0;
  wave_out_break_flags();
  EXPECT_EQ(close_and_read(wave_out_files.brk, "brk"),
            "    1200\n"
            "    1    0    1    0    1    0    1    0    1    0    1    0    1    0    1    0\n"
            "    1\n");
}

// The laterally uniform copy: the middle cell nj / 2 of each row is copied across it, up to
// the first row whose depth varies across; the last row is never changed; forces are kept
// next to varying rows; any current, side wind, backward reflection, blocked cell or
// structure leaves the fields as computed. A friction, mud or wind field that varies across a
// row (or a wind blowing across the march) ends the copy before that row, and the forces,
// which take the next row's stresses, one row earlier; so does a run of rows as deep as the
// least depth the march's steps took for deep water, or deeper, which one step of the march
// may cross and blend, just before it. Spectra that differ
// from cell to cell of the offshore row (nesting) leave every row as computed. Currents a
// coupled run hands over (with icur 0) that vary across a row end the copy one row before
// that row, whose corner currents the row before shares; uniform ones, even across the
// march, leave the copy whole, and so do differences of the flow's rounding (1e-5 m/s or less).
TEST_F(WaveOutFields, LaterallyUniformCopy) {
  struct Row {
    const char* what;
    int nj;
    int stop_from;  // first row with the stop flag (0: none)
    int hold_from;  // first row with the force-hold flag (0: none)
    void (*spoil)();
    int copied_rows;  // rows 1..copied_rows are uniform
    int forced_rows;  // rows 1..forced_rows have uniform forces
  };
  const Row rows[] = {
      {"nj 5 takes cell 2", 5, 0, 0, [] {}, 5, 5},
      {"stop flag at row 3", 5, 3, 0, [] {}, 2, 2},
      {"current", 5, 0, 0, [] { wave_opts.icur = 1; }, 0, 0},
      {"wind from the side", 5, 0, 0, [] { wave_def.wvwd = 5.0f; }, 0, 0},
      {"backward reflection", 5, 0, 0, [] { wave_opts.iarkr = 1; }, 0, 0},
      {"blocked cells", 5, 0, 0, [] { wave_def.blockfound = 1; }, 0, 0},
      {"a breakwater", 5, 0, 0, [] { wave_def.nbw = 1; }, 0, 0},
      {"a land cell", 5, 0, 0, [] { wave_def.nfeat = 1; }, 0, 0},
      {"one cell wide", 1, 0, 0, [] {}, 0, 0},
      {"uniform friction field", 5, 0, 0, [] { wave_def.wvfric.fill(0.05f); }, 5, 5},
      {"friction varying from row 3", 5, 0, 0,
       [] {
         for (int i = 3; i <= 6; ++i) wave_def.wvfric(i, 5) = 0.05f;
       },
       2, 1},
      {"mud varying from row 4", 5, 0, 0, [] { wave_def.wvmud(4, 1) = 0.1f; }, 3, 2},
      {"uniform wind field along the march", 5, 0, 0,
       [] {
         wave_def.windfound = 1;
         wave_def.wvwx.fill(8.0f);
       },
       5, 5},
      {"wind field varying from row 2", 5, 0, 0,
       [] {
         wave_def.windfound = 1;
         wave_def.wvwx.fill(8.0f);
         for (int i = 2; i <= 6; ++i) wave_def.wvwx(i, 3) = 9.0f;
       },
       1, 0},
      {"wind field across the march", 5, 0, 0,
       [] {
         wave_def.windfound = 1;
         wave_def.wvwy.fill(1.0f);
       },
       0, 0},
      {"nested spectra scaled cell by cell", 5, 0, 0, [] { wave_def.wvbfac(4) = 0.8f; }, 0, 0},
      {"nested spectra turned cell by cell", 5, 0, 0,
       [] {
         wave_opts.ibnd = 2;
         wave_def.wvbdir(2) = 1.0f;
       },
       0, 0},
      {"direction shifts unused without ibnd 2", 5, 0, 0,
       [] {
         wave_opts.ibnd = 1;
         wave_def.wvbdir(2) = 1.0f;
       },
       5, 5},
      // rows 3 and 4 deep, friction varying from row 4: a step from row 1 may reach row 4 and
      // blend rows 2 and 3 from it
      {"deep rows before a friction change", 5, 0, 0,
       [] {
         wave_def.wvstepdeep = 28.0f;
         for (int i = 3; i <= 4; ++i)
           for (int j = 1; j <= 5; ++j) wave_def.wvdcase(i, j) = 30.0f;
         for (int i = 4; i <= 6; ++i) wave_def.wvfric(i, 1) = 0.05f;
       },
       1, 0},
      // the same rows shallower than any the march took for deep water: no step crossed them,
      // the copy ends before the friction change only
      {"rows shallower than the march's deep water before a friction change", 5, 0, 0,
       [] {
         wave_def.wvstepdeep = 31.0f;
         for (int i = 3; i <= 4; ++i)
           for (int j = 1; j <= 5; ++j) wave_def.wvdcase(i, j) = 30.0f;
         for (int i = 4; i <= 6; ++i) wave_def.wvfric(i, 1) = 0.05f;
       },
       3, 2},
      {"uniform currents along and across the march", 5, 0, 0,
       [] {
         wave_def.wvcu.fill(-0.4f);
         wave_def.wvcv.fill(0.1f);
       },
       5, 5},
      {"currents differing by the flow's rounding", 5, 0, 0,
       [] {
         wave_def.wvcu.fill(-0.4f);
         wave_def.wvcu(2, 1) = -0.400004f;
         wave_def.wvcv(3, 5) = 0.000008f;
       },
       5, 5},
      // row 3 takes its outgoing face from the corners it shares with row 4
      {"current along the march varying from row 4", 5, 0, 0,
       [] {
         wave_def.wvcu.fill(-0.4f);
         for (int i = 4; i <= 6; ++i) wave_def.wvcu(i, 5) = -0.2f;
       },
       2, 1},
      {"current across the march varying by 2e-5 m/s on the last row", 5, 0, 0,
       [] { wave_def.wvcv(6, 1) = 0.00002f; }, 4, 3},
      {"current varying on the first row", 5, 0, 0, [] { wave_def.wvcv(1, 3) = 0.1f; }, 0, 0},
      // rows 3 and 4 deep, currents varying from row 5: row 4, which a step from row 1 may
      // reach, shares row 5's corners and blends rows 2 and 3
      {"deep rows before a current change", 5, 0, 0,
       [] {
         wave_def.wvstepdeep = 28.0f;
         for (int i = 3; i <= 4; ++i)
           for (int j = 1; j <= 5; ++j) wave_def.wvdcase(i, j) = 30.0f;
         for (int i = 5; i <= 6; ++i) wave_def.wvcu(i, 2) = 0.3f;
       },
       1, 0},
  };
  const int ni = 6;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    pass(ni, r.nj, 0);
    auto& w = wave_def;
    wave_opts.ibk = 2;
    wave_opts.irs = 1;
    for (int i = 1; i <= ni; ++i) {
      w.irowvar2(i) = r.stop_from > 0 && i >= r.stop_from;
      w.irowvar3(i) = r.hold_from > 0 && i >= r.hold_from;
      for (int j = 1; j <= r.nj; ++j) {
        const float v = static_cast<float>(10 * i + j);
        w.wvhgt(i, j) = v, w.wvper(i, j) = v + 0.5f, w.wvdir(i, j) = -v;
        w.wvdiss(i, j) = -2.0f * v, w.wvfx(i, j) = 3.0f * v, w.wvfy(i, j) = 4.0f * v;
      }
    }
    r.spoil();
    wave_uniform_copy();
    const int m = 2;  // 5 / 2
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= r.nj; ++j) {
        // The last row (i = ni) never takes part, whatever the flags.
        const bool copied = i < ni && i <= r.copied_rows;
        const bool forced = i < ni && i <= r.forced_rows;
        const float v = static_cast<float>(10 * i + (copied ? m : j));
        const float f = static_cast<float>(10 * i + (forced ? m : j));
        EXPECT_EQ(w.wvhgt(i, j), v) << i << " " << j;
        EXPECT_EQ(w.wvper(i, j), v + 0.5f) << i << " " << j;
        EXPECT_EQ(w.wvdir(i, j), -v) << i << " " << j;
        EXPECT_EQ(w.wvdiss(i, j), -2.0f * v) << i << " " << j;
        EXPECT_EQ(w.wvfx(i, j), 3.0f * f) << i << " " << j;
        EXPECT_EQ(w.wvfy(i, j), 4.0f * f) << i << " " << j;
      }
  }
}

// The copy after a march: 0.5 m waves of 8 s along the march over a flat 5 m bed of 40 x 6
// cells of 10 m, no breaking, a friction coefficient of 0.05 on the cells j = 4..6 and the
// smallest coefficient 0.001 on the others. The rough half takes about 8 % of the height by the
// last row, the smooth half under 0.2 %: the copy is not made, and every row keeps the field
// as computed. With 0.05 everywhere the bed is uniform and the copy is made: every row but the
// last takes its middle cell (j = 3). A mark on the edge cells j = 1 shows which.
class UniformCopyMarch : public test::WaveInputTest {};

TEST_F(UniformCopyMarch, FrictionOnHalfTheBedKeepsTheComputedRows) {
  const int ni = 40, nj = 6;
  for (const bool half : {true, false}) {
    SCOPED_TRACE(half ? "friction on half the bed" : "uniform friction");
    test::wave_plain_options();
    wave_opts.ibk = 0;
    wave_opts.ibf = 1;
    wave_opts.bf = half ? 0.0f : 0.05f;
    test::WavePassCase c;
    c.ni = ni;
    c.nj = nj;
    c.dx = 10.0f;
    c.depth = [](int, int) { return 5.0f; };
    const float f = 0.125f, df = 0.2f * f;
    c.freq = {f - df, f, f + df};
    c.fp = f;
    const float dth = 3.14159265f / 36.0f;
    c.density = [=](int k, int m) { return k == 2 && m == 18 ? 0.015625f / (df * dth) : 0.0f; };
    auto& w = wave_def;
    quiet_output([&] {
      int irowdeep = 1;
      ASSERT_TRUE(test::wave_fill_pass(c, irowdeep));
      if (half)
        for (int i = 1; i <= ni; ++i)
          for (int j = 4; j <= nj; ++j) w.wvfric(i, j) = 0.05f;
      WAVE_INIT_SPECTRA();
      WAVE_PROPAGATE(irowdeep);
      wave_finalise_fields();
    });
    for (int i = 1; i <= ni; ++i) w.wvhgt(i, 1) += 1.0f;
    const Array2<float> computed = w.wvhgt;
    if (half) {
      EXPECT_GT(computed(ni - 1, 2) - computed(ni - 1, nj), 0.03f);
      EXPECT_LT(computed(ni - 1, nj), 0.47f);
    }
    wave_uniform_copy();
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        const float expect = half || i == ni ? computed(i, j) : computed(i, 3);
        EXPECT_EQ(w.wvhgt(i, j), expect) << "cell " << i << ", " << j;
      }
  }
}

// The force hold leaves rows i < ni - 1 as computed; row ni - 1 is copied in any case. (The
// table above holds the force from row 2 on: rows 2..4 kept, row 5 = ni - 1 copied.)
TEST_F(WaveOutFields, ForceHoldSparesTheRowBeforeTheLast) {
  pass(6, 4, 0);
  auto& w = wave_def;
  wave_opts.irs = 1;
  for (int i = 1; i <= 6; ++i) {
    w.irowvar3(i) = i >= 2;
    for (int j = 1; j <= 4; ++j) w.wvfx(i, j) = static_cast<float>(10 * i + j);
  }
  wave_uniform_copy();
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(w.wvfx(1, j), 12.0f);
    EXPECT_EQ(w.wvfx(3, j), static_cast<float>(30 + j));
    EXPECT_EQ(w.wvfx(5, j), 52.0f);
    EXPECT_EQ(w.wvfx(6, j), static_cast<float>(60 + j));
  }
}

// block.dat: only its cells on the offshore row (i = 1) lose their height; a cell outside the
// pass grid stops with the file and line.
TEST_F(WaveOutFields, BlockedCellsOnTheOffshoreRow) {
  pass(4, 5, 0);
  auto& w = wave_def;
  w.wvhgt.fill(1.0f);
  put("block.dat", "2\n1 5\n3 5\n");
  wave_out_blocked();
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j)
      EXPECT_EQ(w.wvhgt(i, j), (i == 1 && j == 5) ? 0.0f : 1.0f) << i << " " << j;

  put("block.dat", "2\n1 2\n1 6\n");
  const std::string out = stop_output([] { wave_out_blocked(); });
  EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
  EXPECT_NE(out.find("block.dat, line 3"), std::string::npos) << out;
}

// Observation points on a 4 x 3 grid of 10 m cells (centres 5..35 by 5..25 m).
class WaveOutPoints : public WaveOutFields {
 protected:
  void SetUp() override {
    WaveOutFields::SetUp();
    pass(4, 3, 0);
    auto& w = wave_def;
    w.wvdxc.fill(10.0f);
    w.wvdyc.fill(10.0f);
    // H = 0.2 + 0.02 x + 0.04 y, T = 6 + 0.2 x at the cell centres, direction 10 degrees.
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 3; ++j) {
        const float x = 10.0f * static_cast<float>(i) - 5.0f;
        const float y = 10.0f * static_cast<float>(j) - 5.0f;
        w.wvhgt(i, j) = 0.2f + 0.02f * x + 0.04f * y;
        w.wvper(i, j) = 6.0f + 0.2f * x;
        w.wvdir(i, j) = 10.0f;
      }
  }
  std::string pts() const {
    return fs::exists(dir.path() / "wave.pts") ? test::read_file(dir.path() / "wave.pts") : "-";
  }
};

// Points between the centres take the bilinear value, which reproduces a field linear in x
// and y; the file grows by one stamp and block per case.
TEST_F(WaveOutPoints, LinearFieldIsInterpolatedExactly) {
  // points x = 3 + 7 (k - 0.5) = 6.5, 13.5 and y = 4 + 7 (l - 0.5) = 7.5, 14.5
  put("simgrid.dat", "3.0 4.0 0.0\n2 2 7.0\n");
  wave_out_points();
  const std::string block =
      "       6.500       7.500   0.63    7.3   10.0\n"
      "       6.500      14.500   0.91    7.3   10.0\n"
      "      13.500       7.500   0.77    8.7   10.0\n"
      "      13.500      14.500   1.05    8.7   10.0\n";
  EXPECT_EQ(pts(), "    1200\n" + block);
  wave_def.wvindex = 1201;
  wave_out_points();
  EXPECT_EQ(pts(), "    1200\n" + block + "    1201\n" + block);
}

// A grid placed at (100, 50) and turned by 30 degrees: a point given in the sim file's frame
// is found at its place in the grid, and its direction is turned by the azimuth.
TEST_F(WaveOutPoints, TurnedGridTakesThePointInItsFrame) {
  auto& w = wave_def;
  w.wvx0 = 100.0f, w.wvy0 = 50.0f, w.wvazim = 30.0f;
  // grid point (x, y) = (12, 17): X = 100 + 12 cos 30 - 17 sin 30, Y = 50 + 12 sin 30 + 17 cos 30
  const double c = std::sqrt(3.0) / 2.0, s = 0.5;
  const double X = 100.0 + 12.0 * c - 17.0 * s, Y = 50.0 + 12.0 * s + 17.0 * c;
  // one point of spacing 2 m, whose centre is (X, Y)
  put("simgrid.dat", std::to_string(X - 1.0) + " " + std::to_string(Y - 1.0) + " 45.0\n1 1 2.0\n");
  wave_out_points();
  const auto l = lines_of(pts());
  ASSERT_EQ(l.size(), 2u) << pts();
  std::istringstream in(l[1]);
  double px = 0, py = 0, H = 0, T = 0, D = 0;
  in >> px >> py >> H >> T >> D;
  EXPECT_NEAR(px, X, 1e-3);
  EXPECT_NEAR(py, Y, 1e-3);
  EXPECT_NEAR(H, 0.2 + 0.02 * 12.0 + 0.04 * 17.0, 0.006);  // 1.12
  EXPECT_NEAR(T, 6.0 + 0.2 * 12.0, 0.051);                 // 8.4
  EXPECT_NEAR(D, 40.0, 0.051);
}

// Dry corners and points beyond the cell centres give no waves; a one-record simgrid.dat, a
// first pass and a turned pass write no file.
TEST_F(WaveOutPoints, NoWavesAndNoFile) {
  auto& w = wave_def;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) w.wvhgt(i, j) = 0.0f, w.wvper(i, j) = 1.0f;
  for (const char* bad : {"0.0\n", "0.0 0.0 0.0\n1 x 8.0\n", "0.0 0.0 0.0\n1.5 1 8.0\n"}) {
    put("simgrid.dat", bad);
    const std::string out = quiet_output([] { wave_out_points(); });
    EXPECT_NE(out.find("WARNING: The observation grid file simgrid.dat"), std::string::npos)
        << bad << out;
    EXPECT_EQ(pts(), "-") << bad;
  }
  put("simgrid.dat", "6.0 6.0 0.0\n1 1 8.0\n");
  w.ipass = 1;
  wave_out_points();
  EXPECT_EQ(pts(), "-");
  w.ipass = 0;
  w.imod = 1;
  wave_out_points();
  EXPECT_EQ(pts(), "-");
  w.imod = 0;
  // (10, 10) among four dry corners; (34, 4) below the first row of centres (y = 5)
  put("simgrid.dat", "6.0 6.0 0.0\n1 1 8.0\n");
  wave_out_points();
  put("simgrid.dat", "30.0 0.0 0.0\n1 1 8.0\n");
  wave_out_points();
  EXPECT_EQ(pts(),
            "    1200\n"
            "      10.000      10.000   0.00    1.0    0.0\n"
            "    1200\n"
            "      34.000       4.000   0.00    1.0    0.0\n");
}

// Whole runs on a small beach, two cases: break (flags, then dissipation) and radstress hold
// one stamp and one block per case.
class WaveOutFieldsRun : public test::WaveProgramRun {
 protected:
  int run(const std::string& opts, std::string& console) {
    test::write_file(dir / "run.sim",
                     "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n"
                     "WAVE  run_wavfld\nBREAK run_break\nRADS  run_rad\nPLOV  run.h5\n");
    test::write_file(dir / "run.opt",
                     "1       !iprp\n0       !icur\n0       !iplov\n0       !iview\n"
                     "2       !iwvb\n" +
                         opts);
    // 18 x 4 cells of 5 m, 6 m deep offshore rising 0.3 m a cell
    std::ostringstream dep;
    dep << kNi << " " << kNj << " 5.0\n";
    for (int j = kNj; j >= 1; --j)
      for (int i = 1; i <= kNi; ++i) dep << 6.0 - 0.3 * (i - 1) << (i < kNi ? " " : "\n");
    test::write_file(dir / "run.dep", dep.str());
    // 8 s waves of Hs 1.5 m along the march, in one frequency and direction bin, twice
    const double kPi = 3.14159265358979, f = 0.125, df = 0.025, dth = 5.0 * kPi / 180.0;
    const double dens = (1.5 / 4.0) * (1.5 / 4.0) / (df * dth);
    std::ostringstream spc;
    spc << "3 35\n" << f - df << " " << f << " " << f + df << "\n";
    for (int c = 1; c <= 2; ++c) {
      spc << c << " 0.0 0.0 " << f << " 0.0\n";
      for (int k = 1; k <= 3; ++k)
        for (int d = 1; d <= 35; ++d)
          spc << (k == 2 && d == 18 ? dens : 0.0) << (d < 35 ? " " : "\n");
    }
    test::write_file(dir / "run.spc", spc.str());
    return test::run_program((dir / "run.sim").string(), console);
  }
  // The whitespace-separated items of a file.
  std::vector<std::string> items(const std::string& name) {
    std::istringstream in(test::read_file(dir / name));
    std::vector<std::string> v;
    for (std::string s; in >> s;) v.push_back(s);
    return v;
  }
  static constexpr int kNi = 18, kNj = 4;
};

TEST_F(WaveOutFieldsRun, BreakAndStressFilesHoldOneBlockPerCase) {
  std::string console;
  ASSERT_EQ(run("1       !ibre\n", console), 0) << console;
  {
    // flags: header, then per case the stamp and 4 rows of 18 flags, 16 + 2 to a row
    const auto l = lines_of(test::read_file(dir / "run_break"));
    ASSERT_EQ(l.size(), 1u + 2u * (1u + kNj * 2u)) << test::read_file(dir / "run_break");
    EXPECT_EQ(l[0], "18 4 5");
    int breaking = 0;
    for (int c = 0; c < 2; ++c) {
      const std::size_t s = 1 + c * (1 + kNj * 2);
      EXPECT_EQ(l[s], "       " + std::to_string(c + 1));
      for (int r = 0; r < kNj; ++r) {
        EXPECT_EQ(l[s + 1 + 2 * r].size(), 80u);
        EXPECT_EQ(l[s + 2 + 2 * r].size(), 10u);
        // the beach is uniform along the shore: every row the same
        EXPECT_EQ(l[s + 1 + 2 * r], l[s + 1]);
        for (char ch : l[s + 1 + 2 * r] + l[s + 2 + 2 * r]) breaking += ch == '1';
      }
    }
    EXPECT_GT(breaking, 0);  // 1.5 m waves break before the 0.9 m deep last row
  }
  ASSERT_EQ(run("2       !ibre\n1       !irs\n", console), 0) << console;
  for (const auto& [name, per_cell] : {std::pair{"run_break", 1}, std::pair{"run_rad", 2}}) {
    SCOPED_TRACE(name);
    const auto v = items(name);
    const std::size_t block = 1 + kNj * kNi * per_cell;
    ASSERT_EQ(v.size(), 3u + 2u * block);
    EXPECT_EQ(v[3], "1");
    EXPECT_EQ(v[3 + block], "2");
    const auto l = lines_of(test::read_file(dir / name));
    ASSERT_EQ(l.size(), 1u + 2u * (1u + kNj));
  }
  // Dissipation is nil or negative, and present in the surf zone.
  const auto d = items("run_break");
  double least = 0.0;
  for (std::size_t k = 4; k < 4 + kNj * kNi; ++k) least = std::min(least, std::stod(d[k]));
  EXPECT_LT(least, 0.0);
  for (std::size_t k = 4; k < 4 + kNj * kNi; ++k) EXPECT_LE(std::stod(d[k]), 0.0) << k;
  // Waves along the grid's x axis on a uniform beach push shoreward only: Fy is nil (to
  // rounding).
  const auto r = items("run_rad");
  double push = 0.0;
  for (std::size_t k = 4; k < 4 + 2 * kNj * kNi; k += 2)
    push = std::max(push, std::fabs(std::stod(r[k])));
  EXPECT_GT(push, 0.0);
  for (std::size_t k = 5; k < 4 + 2 * kNj * kNi; k += 2)
    EXPECT_NEAR(std::stod(r[k]), 0.0, 1e-4 * push) << k;
}

}  // namespace
}  // namespace zor
