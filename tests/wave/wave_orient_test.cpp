// The corner of the grid chosen as local origin of a pass: by the wind in a one-pass case, with
// the incident spectrum turned by 90 degrees (or dropped when the wind blows offshore), the
// depth and widths copied into the turned layout and read back into the grid's own layout by
// the wave-field records; and the coupled calls of the wave model, whose later calls read no
// file and take the depth and the water level from the flow model.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "coupling/steer_def.h"
#include "output/hot_def.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "support/wave_field_file.h"
#include "support/wave_input_fixture.h"
#include "support/wave_run_fixture.h"
#include "util/run_def.h"
#include "wave/feature.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

bool orient_has_line(const ConsoleCapture& con, const std::string& line) {
  for (const auto& l : con.lines())
    if (l == line) return true;
  return false;
}

int orient_count_starting(const ConsoleCapture& con, const std::string& start) {
  int n = 0;
  for (const auto& l : con.lines()) n += l.rfind(start, 0) == 0 ? 1 : 0;
  return n;
}

const char* const kOrientCornerLine[] = {
    "*** Set Local Lower-Left Corner as Origin", "*** Set Local Lower-Right Corner as Origin",
    "*** Set Local Upper-Right Corner as Origin", "*** Set Local Upper-Left Corner as Origin"};

class WaveOrient : public test::WaveInputTest {
 protected:
  void TearDown() override {
    wave_close_outputs();
    test::WaveInputTest::TearDown();
  }

  // A grid of ni x nj cells with every field sized and a spectrum of nf frequencies and nd
  // bins; depth 10 I + J of grid cell (I, J), widths 100 + I along i and 200 + J along j, so
  // that each value names the cell it belongs to. A one-pass case with a calm sea (Hs 0.005 m)
  // and a wind of 10 m/s, bins of 45 degrees and frequency bins of 0.05 Hz.
  void make_case(int ni, int nj, int nf = 4, int nd = 3) {
    test::size_wave_case(ni, nj, nf, nd);
    auto& w = wave_def;
    w.wvnf = nf;
    w.wvnd = nd;
    w.wvnd1 = 1;
    for (int i = 1; i <= ni; ++i) {
      w.wvdx(i) = 100.0f + i;
      for (int j = 1; j <= nj; ++j) w.wvdepw(i, j) = 10.0f * i + j;
    }
    for (int j = 1; j <= nj; ++j) w.wvdy(j) = 200.0f + j;
    w.wvdtheta = 0.7853982f;
    for (int i = 1; i <= nf; ++i) w.wvdf(i) = 0.05f;
    w.wvhsmin = 0.001f;
    w.wvhs0 = 0.005f;
    w.wvws = 10.0f;
    w.ipass = 0;
    w.iprpc = wave_opts.iprp;
  }
};

// Grid cell (I, J) whose depth 10 I + J a value carries.
void orient_cell_of(float v, int& I, int& J) {
  I = static_cast<int>(std::lround(v)) / 10;
  J = static_cast<int>(std::lround(v)) % 10;
}

// For every corner as origin, the depth copied into the layout of the pass and put into the
// height, period and direction fields of the pass comes back from the wave-field record in the
// grid's own layout (records from the last grid row down, each holding the grid's columns in
// order); a cell named in grid numbers lands on the same cell of the pass; and the widths of
// the pass are those of the grid's cells along each pass axis.
TEST_F(WaveOrient, MappingInvariantThroughTheWaveFieldRecord) {
  const float wind[] = {0.0f, 90.0f, 180.0f, -90.0f};
  for (int imod = 0; imod <= 3; ++imod) {
    make_case(3, 4);
    auto& w = wave_def;
    w.wvwd = wind[imod];
    {
      ConsoleCapture con;
      ASSERT_TRUE(wave_case_grid());
    }
    ASSERT_EQ(w.imod, imod);
    ASSERT_EQ(w.ni * w.nj, 12);
    for (int i = 1; i <= w.ni; ++i)
      for (int j = 1; j <= w.nj; ++j) {
        w.wvhgt(i, j) = w.wvdcase(i, j);
        w.wvper(i, j) = w.wvdcase(i, j);
        w.wvdir(i, j) = w.wvdcase(i, j);
        int I = 0, J = 0;
        orient_cell_of(w.wvdcase(i, j), I, J);
        const bool turned = imod == 1 || imod == 3;
        EXPECT_EQ(w.wvdxc(i), turned ? 200.0f + J : 100.0f + I) << "imod " << imod << " i " << i;
        EXPECT_EQ(w.wvdyc(j), turned ? 100.0f + I : 200.0f + J) << "imod " << imod << " j " << j;
        EXPECT_EQ(w.wvmask(i, j), 1);
      }
    for (int I = 1; I <= 3; ++I)
      for (int J = 1; J <= 4; ++J) {
        int i = 0, j = 0;
        wave_local_cell(I, J, i, j);
        EXPECT_EQ(w.wvdcase(i, j), 10.0f * I + J) << "imod " << imod << " cell " << I << ", " << J;
      }

    std::ostringstream out;
    wave_write_wavfld(out);
    std::istringstream in(out.str());
    double stamp = 0.0;
    in >> stamp;
    for (const char* block : {"height", "period", "direction"})
      for (int J = 4; J >= 1; --J)
        for (int I = 1; I <= 3; ++I) {
          double v = 0.0;
          in >> v;
          EXPECT_DOUBLE_EQ(v, 10.0 * I + J)
              << "imod " << imod << ", " << block << " of cell (" << I << ", " << J << ")\n"
              << out.str();
        }
    EXPECT_FALSE(in.fail());
  }
}

// The cases of a one-pass case under a wind of 10 m/s over a calm sea: the corner from
// which the wind blows is the origin, the wind is measured in the turned grid, a turn by 90
// degrees swaps the pass's dimensions (the grid keeps its own), and a wind blowing offshore
// drops the incident spectrum. The tests of 90 and -90 degrees are strict, that of 0 is not.
TEST_F(WaveOrient, CornerChosenByTheWind) {
  struct Case {
    float wd;
    int imod;
    float wd_turned;
  };
  const Case cases[] = {
      {90.0f, 1, 0.0f},    {-90.0f, 3, 0.0f},   {180.0f, 2, 0.0f},    {45.0f, 0, 45.0f},
      {-45.0f, 0, -45.0f}, {135.0f, 2, -45.0f}, {-135.0f, 2, 45.0f},  {100.0f, 1, 10.0f},
      {-60.0f, 3, 30.0f},  {270.0f, 3, 0.0f},   {-200.0f, 2, -20.0f},
  };
  for (const auto& c : cases) {
    make_case(3, 4);
    auto& w = wave_def;
    w.wvwd = c.wd;
    w.wvtide = 0.5f;
    w.bspec(2, 2) = 1.0e-4f;  // the seed of an empty spectrum
    ConsoleCapture con;
    ASSERT_TRUE(wave_case_grid());
    const std::string at = "wind " + std::to_string(c.wd);
    EXPECT_EQ(w.imod, c.imod) << at;
    EXPECT_EQ(w.iprpc, 2) << at;
    EXPECT_NEAR(w.wvwd, c.wd_turned, 1e-4) << at;
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(orient_has_line(con, kOrientCornerLine[k]), k == c.imod) << at << " " << k;
    EXPECT_EQ(w.wvni, 3) << at;
    EXPECT_EQ(w.wvnj, 4) << at;
    const bool turned = c.imod == 1 || c.imod == 3;
    EXPECT_EQ(w.ni, turned ? 4 : 3) << at;
    EXPECT_EQ(w.nj, turned ? 3 : 4) << at;
    if (c.imod == 1) {  // the pass's offshore column is the grid's row j = 1, from i = ni down
      for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(w.wvdcase(1, j), 10.0f * (4 - j) + 1.5f) << j;
    }
    if (c.imod == 3) {  // the grid's row j = nj, from i = 1 up
      for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(w.wvdcase(1, j), 10.0f * j + 4.5f) << j;
    }
    if (c.imod == 2) {
      EXPECT_TRUE(orient_has_line(con, "Original 4*sqrt(E) =    0.0000 m")) << at;
      EXPECT_EQ(w.bspec(2, 2), 0.0f) << at;
      EXPECT_EQ(w.wvhs0, 0.0f) << at;
    }
    EXPECT_EQ(orient_count_starting(con, "WARNING: "), 0) << at;
  }
}

// The grid keeps its orientation without wind, with incident waves unless the option iprp is
// 2, and in the first pass of a full-plane case; with iprp 2 the wind turns it whatever the
// waves.
TEST_F(WaveOrient, CornerKeptUnlessTheWindChooses) {
  struct Case {
    float ws, hs0;
    int iprp, ipass, imod;
  };
  const Case cases[] = {
      {10.0f, 1.0f, 0, 0, 0},     // incident waves
      {10.0f, 1.0f, 2, 0, 1},     // incident waves, iprp 2
      {0.05f, 0.005f, 2, 0, 0},   // no wind
      {10.0f, 0.005f, 0, 1, 0},   // first pass of a full-plane case
      {10.0f, 0.0099f, 0, 0, 1},  // just below 0.01 m
  };
  for (const auto& c : cases) {
    make_case(3, 4);
    auto& w = wave_def;
    wave_opts.iprp = c.iprp;
    w.iprpc = c.iprp;
    w.ipass = c.ipass;
    w.wvws = c.ws;
    w.wvhs0 = c.hs0;
    w.wvwd = 90.0f;
    ConsoleCapture con;
    ASSERT_TRUE(wave_case_grid());
    EXPECT_EQ(w.imod, c.imod) << "ws " << c.ws << " hs " << c.hs0 << " iprp " << c.iprp;
    EXPECT_EQ(orient_count_starting(con, "*** Set Local"), c.imod == 0 ? 0 : 1);
  }
}

// A wind blowing offshore drops the incident spectrum: a height above 0.01 m dropped gives a
// WARNING naming it (console and diagnostic file); the small height of a calm record, or of a
// nesting record whose reported height was lifted to 0.02 m, drops without one. Uniform
// densities c over 4 frequencies of 0.05 Hz and 3 bins of pi/4: Hs = 4 sqrt(0.4712389 c).
TEST_F(WaveOrient, OffshoreWindDropsTheIncidentWaves) {
  struct Case {
    float hs;
    int ibnd;
    bool warned;
  };
  const Case cases[] = {{0.5f, 0, true}, {0.011f, 0, true}, {0.009f, 0, false}, {0.005f, 1, false}};
  for (const auto& c : cases) {
    make_case(3, 4);
    auto& w = wave_def;
    wave_opts.iprp = 2;
    wave_opts.ibnd = c.ibnd;
    w.iprpc = 2;
    w.wvhs0 = c.hs;
    w.wvwd = -170.0f;
    w.bspec.fill((c.hs / 4.0f) * (c.hs / 4.0f) / 0.4712389f);
    fs::remove(dir.path() / "ZOR_DIAG.txt");
    ConsoleCapture con;
    ASSERT_TRUE(wave_case_grid());
    const std::string at = "Hs " + std::to_string(c.hs);
    EXPECT_EQ(w.imod, 2) << at;
    EXPECT_NEAR(w.wvwd, 10.0f, 1e-4) << at;
    EXPECT_EQ(w.wvhs0, 0.0f) << at;
    for (int i = 1; i <= 4; ++i)
      for (int k = 1; k <= 3; ++k) EXPECT_EQ(w.bspec(i, k), 0.0f) << at;
    EXPECT_TRUE(orient_has_line(con, "Original 4*sqrt(E) =    0.0000 m")) << at;
    EXPECT_EQ(orient_count_starting(con, "WARNING: "), c.warned ? 1 : 0) << con.output();
    if (c.warned) {
      const std::string hs = c.hs > 0.1f ? "Hs = 0.50 m" : "Hs = 0.01 m";
      EXPECT_NE(con.output().find(hs), std::string::npos) << con.output();
      EXPECT_NE(diag_text().find("WARNING: "), std::string::npos);
      EXPECT_NE(diag_text().find(hs), std::string::npos);
    }
  }
}

// The turn of the spectrum by 90 degrees, bin by bin: with m the centre bin (18 of 35 or 36
// bins, 4 of the 7 bins of the fast mode), the grid turned to the lower right (wind toward +j)
// moves bin k + m to k and clears the rest; turned to the upper left (wind toward -j) it moves
// k to k + m. With an even number of bins the last bin and the centre bin are exchanged as
// well. The densities name their source: 100 i + k. The depth is uniform (no scaling).
TEST_F(WaveOrient, SpectrumTurnedByNinetyDegrees) {
  struct Move {
    int to_lo, to_hi, from_lo;
  };
  struct Case {
    int nd0, nd, fast;
    float wd;
    std::vector<Move> moves;
  };
  const Case cases[] = {
      {35, 35, 0, 90.0f, {{1, 17, 19}}},  {36, 36, 0, 90.0f, {{1, 17, 19}, {18, 18, 36}}},
      {35, 35, 0, -90.0f, {{19, 35, 1}}}, {36, 36, 0, -90.0f, {{19, 35, 1}, {36, 36, 18}}},
      {35, 7, 2, 90.0f, {{1, 3, 5}}},     {35, 7, 2, -90.0f, {{5, 7, 1}}},
  };
  for (const auto& c : cases) {
    make_case(3, 4, 2, c.nd0);
    auto& w = wave_def;
    w.wvdepw.fill(5.0f);
    w.wvnd = c.nd;
    w.wvfast = c.fast;
    w.wvdtheta = 0.0872665f;
    w.wvwd = c.wd;
    for (int i = 1; i <= 2; ++i)
      for (int k = 1; k <= c.nd0; ++k) w.bspec(i, k) = 100.0f * i + k;
    ConsoleCapture con;
    ASSERT_TRUE(wave_case_grid());
    const std::string at = std::to_string(c.nd) + " bins, wind " + std::to_string(c.wd);
    double sum = 0.0;
    for (int i = 1; i <= 2; ++i)
      for (int k = 1; k <= c.nd; ++k) {
        float want = 0.0f;
        for (const auto& m : c.moves)
          if (k >= m.to_lo && k <= m.to_hi) want = 100.0f * i + (m.from_lo + k - m.to_lo);
        EXPECT_EQ(w.bspec(i, k), want) << at << ", frequency " << i << ", bin " << k;
        sum += want * 0.05;
      }
    const double hs = 4.0 * std::sqrt(0.0872665 * sum);
    EXPECT_NEAR(w.wvhs0, hs, 1e-4 * hs) << at;
    EXPECT_EQ(orient_count_starting(con, "Original 4*sqrt(E) ="), 1) << at;
  }
}

// The energy turned into the new offshore edge is scaled by min(sqrt(d1 / d0), 1), d0 and d1
// the mean wet depths of the old edge (column i = 1) and of the new one (row j = 1 for the
// lower right corner, row j = nj for the upper left); an edge without a wet cell counts 10 m.
TEST_F(WaveOrient, TurnedEnergyScaledByTheEdgeDepths) {
  struct Case {
    const char* what;
    bool dry_column;
    float wd;
    float f;
  };
  const Case cases[] = {
      {"row j = 1 of 16, 0 and 2 m against 16 m", false, 90.0f, 0.75f},
      {"row j = 4 deeper than column 1", false, -90.0f, 1.0f},
      {"dry column 1 (10 m) against row j = 1 of 2.5 m", true, 90.0f, 0.5f},
  };
  for (const auto& c : cases) {
    make_case(3, 4, 2, 35);
    auto& w = wave_def;
    w.wvdepw.fill(5.0f);
    for (int j = 1; j <= 4; ++j) w.wvdepw(1, j) = c.dry_column ? -1.0f : 16.0f;
    w.wvdepw(2, 1) = c.dry_column ? 2.5f : 0.0f;
    w.wvdepw(3, 1) = c.dry_column ? 0.0f : 2.0f;
    w.wvdepw(2, 4) = 20.0f;
    w.wvdepw(3, 4) = 28.0f;
    w.wvdtheta = 0.0872665f;
    w.wvwd = c.wd;
    const int from = c.wd > 0.0f ? 27 : 9, to = c.wd > 0.0f ? 9 : 27;
    w.bspec(1, from) = 1.0f;
    ConsoleCapture con;
    ASSERT_TRUE(wave_case_grid());
    EXPECT_NEAR(w.bspec(1, to), c.f, 1e-6) << c.what;
    EXPECT_EQ(w.bspec(1, from), 0.0f) << c.what;
    EXPECT_NEAR(w.wvhs0, 4.0 * std::sqrt(0.0872665 * c.f * 0.05), 1e-5) << c.what;
  }
}

// ---- coupled calls

// A 6 x 4 grid of 10 m cells 5 m deep, one-pass options, and a spectrum file of five
// frequencies and three bins with two records without waves: the first without wind (a calm
// case), the second with 10 m/s toward +j.
class WaveOrientCoupled : public WaveOrient {
 protected:
  void SetUp() override {
    WaveOrient::SetUp();
    steer_def = SteerDef{};
    hot_def = HotDef{};
    put("run.sim",
        "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n"
        "WAVE  run_wavfld\nPLOV  run.h5\n");
    put("run.opt",
        "0       !iprp\n0       !icur\n0       !ibre\n0       !irs\n0       !iplov\n"
        "1       !iproc\n0       !iview\n2       !iwvb\n");
    std::string depth = "6 4 10\n";
    for (int j = 0; j < 4; ++j) depth += "5 5 5 5 5 5\n";
    put("run.dep", depth);
    std::string zeros;
    for (int i = 0; i < 5; ++i) zeros += "0 0 0\n";
    put("run.spc", "5 3\n0.10 0.15 0.20 0.25 0.30\n1 0.0 0.0 0.2 0.0\n" + zeros +
                       "2 10.0 90.0 0.2 0.0\n" + zeros);
    run_def.runmode = 3;
    run_def.wavpath = dir.path().string() + "/";
    run_def.wavsimfile = "run.sim";
    run_def.dtsteer = 3600.0f;
    run_def.timesec = 0.0;
  }
  void TearDown() override {
    steer_def = SteerDef{};
    hot_def = HotDef{};
    WaveOrient::TearDown();
  }
};

// The set-up reads every input and call 1 runs the first record; call 2, with the inputs gone, runs
// the second record from the open spectrum file on the flow model's depth and water level (a level
// of -999 counting as 0), turns its grid to the wind and returns that orientation with the
// grid's dimensions as read.
TEST_F(WaveOrientCoupled, LaterCallsReadNoFileAndTakeTheFlowModelsDepth) {
  auto& w = wave_def;
  steer_def.nsteer = 1;
  {
    ConsoleCapture con;
    WAVE_MODEL_SETUP();
    WAVE_MODEL();
    EXPECT_EQ(orient_count_starting(con, "inside time loop, itms = 1"), 1) << con.output();
  }
  EXPECT_EQ(w.imod, 0);
  EXPECT_EQ(w.itms, 1);
  EXPECT_EQ(w.wvni, 6);
  EXPECT_EQ(w.wvnj, 4);
  // Call 1 started from the depth file: the exchange fields hold its depth and no level.
  EXPECT_EQ(w.wvdepw(3, 2), 5.0f);

  for (const char* f : {"run.sim", "run.opt", "run.dep", "run.spc"}) fs::remove(dir.path() / f);
  w.wvdep.fill(7.0f);
  w.wveta.fill(0.5f);
  w.wveta(3, 2) = -999.0f;
  w.wvdep(5, 3) = 9.0f;
  steer_def.nsteer = 2;
  ConsoleCapture con;
  ASSERT_NO_THROW(WAVE_MODEL()) << con.output();
  EXPECT_EQ(orient_count_starting(con, "inside time loop, itms = 2"), 1) << con.output();
  EXPECT_TRUE(orient_has_line(con, "*** Set Local Lower-Right Corner as Origin")) << con.output();
  EXPECT_NE(con.output().find("iprp    icur"), std::string::npos);  // the option echo of the case
  EXPECT_EQ(w.itms, 2);
  EXPECT_EQ(w.wvindex, 2);
  EXPECT_EQ(w.imod, 1);
  EXPECT_EQ(w.wvni, 6);
  EXPECT_EQ(w.wvnj, 4);
  EXPECT_EQ(w.ni, 4);
  EXPECT_EQ(w.nj, 6);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 4; ++j) {
      const float want = (i == 5 && j == 3 ? 9.0f : 7.0f) + (i == 3 && j == 2 ? 0.0f : 0.5f);
      EXPECT_EQ(w.wvdepw(i, j), want) << i << ", " << j;
    }
  // The pass sees that depth, turned: grid cells (3, 2) and (5, 3) are pass cells (2, 4) and
  // (3, 2).
  EXPECT_EQ(w.wvdcase(2, 4), 7.0f);
  EXPECT_EQ(w.wvdcase(3, 2), 9.5f);
  EXPECT_EQ(w.wvdcase(4, 1), 7.5f);
}

// ---- whole runs

class WaveOrientRun : public test::WaveProgramRun {};

// Three calm records under a wind of 12 m/s over an 8 x 12 grid of 50 m cells, 15 m deep,
// toward +j, -j and +i: the cases turn the grid to the lower right, the upper left and keep it,
// one after the other. Each wave-field record is in the grid's own layout: the wind sea grows
// downwind over the longer fetch, its direction is the wind's, and the first two cases, mirror
// images of each other across the grid's middle row, give mirrored heights.
TEST_F(WaveOrientRun, CasesTurnedOneAfterTheOtherWriteTheGridsLayout) {
  constexpr int ni = 8, nj = 12;
  test::write_file(dir / "run.sim",
                   "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n"
                   "WAVE  run_wavfld\nPLOV  run.h5\n");
  test::write_file(dir / "run.opt",
                   "0       !iprp\n0       !icur\n1       !ibre\n0       !irs\n0       !iplov\n"
                   "1       !iproc\n0       !iview\n2       !iwvb\n");
  std::string depth = std::to_string(ni) + " " + std::to_string(nj) + " 50\n";
  for (int J = 0; J < nj; ++J) {
    for (int I = 0; I < ni; ++I) depth += I ? " 15" : "15";
    depth += "\n";
  }
  test::write_file(dir / "run.dep", depth);
  std::string spc = "12 9\n";
  for (int i = 0; i < 12; ++i) spc += std::to_string(0.05 + 0.025 * i) + (i < 11 ? " " : "\n");
  const char* records[] = {"1 12.0 90.0 0.1 0.0\n", "2 12.0 -90.0 0.1 0.0\n",
                           "3 12.0 0.0 0.1 0.0\n"};
  for (const char* r : records) {
    spc += r;
    for (int i = 0; i < 12; ++i) spc += "0 0 0 0 0 0 0 0 0\n";
  }
  test::write_file(dir / "run.spc", spc);

  std::string console;
  ASSERT_EQ(test::run_program((dir / "run.sim").string(), console), 0) << console;
  std::size_t at = 0;
  for (const char* corner :
       {"*** Set Local Lower-Right Corner as Origin", "*** Set Local Upper-Left Corner as Origin",
        "*** Set Local Lower-Left Corner as Origin"}) {
    at = console.find(corner, at);
    ASSERT_NE(at, std::string::npos) << corner << "\n" << console;
  }

  const std::string text = test::read_file(dir / "run_wavfld");
  std::vector<double> h[3], d[3];
  for (int c = 0; c < 3; ++c) {
    auto f = test::read_wave_field(text, c);
    h[c] = std::move(f.h);
    d[c] = std::move(f.d);
  }
  const auto k = [](int I, int J) { return static_cast<std::size_t>((J - 1) * ni + I - 1); };
  const double wind_dir[] = {90.0, 270.0, 0.0};  // the turn of 270 degrees is not wrapped
  for (int c = 0; c < 3; ++c)
    for (int I = 2; I <= ni - 1; ++I)
      for (int J = 2; J <= nj - 1; ++J) {
        const std::string cell = "case " + std::to_string(c + 1) + ", cell (" + std::to_string(I) +
                                 ", " + std::to_string(J) + ")";
        EXPECT_NEAR(d[c][k(I, J)], wind_dir[c], 0.05) << cell;
        // never lower at the next cell downwind (the growth per cell is below the record's
        // 1 mm in places), and higher across the fetch
        const int I2 = c == 2 ? I + 1 : I, J2 = c == 0 ? J + 1 : (c == 1 ? J - 1 : J);
        if (c != 2 || I2 <= ni - 1) {
          EXPECT_GE(h[c][k(I2, J2)], h[c][k(I, J)]) << cell;
        }
        // Across the 600 m of the first two cases the sea grows; across the 400 m of the third
        // it keeps about the seeded height it enters with (the boundary row holds it).
        const double far = c == 0 ? h[c][k(I, nj)] : (c == 1 ? h[c][k(I, 1)] : h[c][k(ni, J)]);
        const double near = c == 0 ? h[c][k(I, 2)] : (c == 1 ? h[c][k(I, nj - 1)] : h[c][k(2, J)]);
        if (c != 2) {
          EXPECT_GT(far, near + 0.005) << cell;
        }
      }
  for (int I = 1; I <= ni; ++I)
    for (int J = 1; J <= nj; ++J)
      EXPECT_NEAR(h[1][k(I, J)], h[0][k(I, nj + 1 - J)], 0.0015) << I << ", " << J;
}

}  // namespace
}  // namespace zor
