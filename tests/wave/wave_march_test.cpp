// Pieces of the march on a pass filled directly: the boundary row's spectra and their turning,
// the step-size rules of the march, the case's height from the two fields, and the layout of a
// wave-field record.
#include "wave/wave_march.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "support/wave_input_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

class MarchPieces : public test::WaveStateTest {
 protected:
  // A row of nj cells, one frequency, bins 1..5 holding 1..5 m^2.
  void boundary_row(int nj) {
    auto& w = wave_def;
    w.ni = 3;
    w.nj = nj;
    w.wvnf = 1;
    w.wvnd1 = 1;
    w.wvnd = 5;
    w.bspec.resize(1, 5);
    for (int m = 1; m <= 5; ++m) w.bspec(1, m) = static_cast<float>(m);
    w.wvbfac.resize(nj, 1.0f);
    w.wvbdir.resize(nj, 0.0f);
    w.wvspec.resize(nj, 1, 5);
    w.wvspecp.resize(nj, 1, 5);
    w.hbrk.resize(nj);
    w.thmean.resize(nj);
    w.erowp.resize(nj);
    w.wvdxc.resize(3, 7.5f);
    w.wvhs0 = 2.0f;
    w.wvpdir = 0.3f;
  }

  // A pass of ni x 4 cells of `depth` and width dx, its current row carrying a swell of
  // period T (s) in its one bin. For T = 6 s the bed turns or shoals no wave from
  // L0 / 2 = g T^2 / (4 pi) = 9.806 x 36 / 12.566 = 28.09 m down: 30 m is deep water.
  void deep_pass(int ni, float dx, float depth = 30.0f, float T = 6.0f) {
    auto& w = wave_def;
    w.ni = ni;
    w.nj = 4;
    w.wvdcase.resize(ni, 4, depth);
    w.wvmask.resize(ni, 4, 1);
    w.wvbrk.resize(ni, 4, 0);
    w.wvdxc.resize(ni, dx);
    w.wvdrowmin.resize(ni, depth);
    w.irowstr = 10000;
    w.wvnf = 1;
    w.wvnd1 = w.wvnd = 1;
    w.wvfreq.resize(1, 1.0f / T);
    w.wvspec.resize(4, 1, 1);
    w.wvspec.fill(0.01f);
    w.wvstepdeep = 1.0e30f;
  }
};

// Every cell of the boundary row gets the incident spectrum times its scale; the start state
// of the march follows the incident height and direction.
TEST_F(MarchPieces, BoundaryRowTakesTheScaledIncidentSpectrum) {
  boundary_row(3);
  auto& w = wave_def;
  w.wvbfac(2) = 2.0f;
  w.wvbdir(3) = 2.4f;  // turning is only for ibnd 2
  WAVE_INIT_SPECTRA();
  for (int j = 1; j <= 3; ++j)
    for (int m = 1; m <= 5; ++m) {
      EXPECT_FLOAT_EQ(w.wvspec(j, 1, m), (j == 2 ? 2.0f : 1.0f) * m) << j << " " << m;
      EXPECT_FLOAT_EQ(w.wvspecp(j, 1, m), w.wvspec(j, 1, m));
    }
  EXPECT_FLOAT_EQ(w.stepdist, 7.5f);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_FLOAT_EQ(w.hbrk(j), 2.0f);
    EXPECT_FLOAT_EQ(w.thmean(j), 0.3f);
    EXPECT_FLOAT_EQ(w.erowp(j), 0.25f);  // (2 / 4)^2
  }
}

// With ibnd 2 each cell's spectrum turns by its shift: whole bins first (energy pushed past
// the window's end piles up in the end bin), then the fraction shared with the neighbour bin
// (what leaves the window is dropped). Worked by hand from bins 1..5 = 1..5.
TEST_F(MarchPieces, BoundaryRowTurnsByWholeAndFractionalBins) {
  struct Row {
    float shift;
    float bins[5];
  };
  const Row rows[] = {
      {2.4f, {0.0f, 0.0f, 0.6f, 1.6f, 8.0f}},    // whole: 0 0 1 2 12; then 0.4 below + 0.6 own
      {-1.5f, {3.0f, 3.5f, 4.5f, 2.5f, 0.0f}},   // whole: 3 3 4 5 0; then halves with the bin above
      {0.005f, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}},  // below 0.01: left alone
      {0.5f, {0.5f, 1.5f, 2.5f, 3.5f, 4.5f}},    // fraction only
  };
  boundary_row(4);
  auto& w = wave_def;
  wave_opts.ibnd = 2;
  for (int j = 1; j <= 4; ++j) w.wvbdir(j) = rows[j - 1].shift;
  WAVE_INIT_SPECTRA();
  for (int j = 1; j <= 4; ++j)
    for (int m = 1; m <= 5; ++m) {
      EXPECT_NEAR(w.wvspec(j, 1, m), rows[j - 1].bins[m - 1], 1e-5) << j << " " << m;
      EXPECT_FLOAT_EQ(w.wvspecp(j, 1, m), w.wvspec(j, 1, m));
    }
}

// A window of one bin: whole-bin turning changes nothing, a fraction scales it by 1 - |r|.
TEST_F(MarchPieces, OneBinWindowTurning) {
  boundary_row(2);
  auto& w = wave_def;
  w.wvnd1 = w.wvnd = 3;
  wave_opts.ibnd = 2;
  w.wvbdir(1) = 2.0f;
  w.wvbdir(2) = -0.25f;
  WAVE_INIT_SPECTRA();
  EXPECT_FLOAT_EQ(w.wvspec(1, 1, 3), 3.0f);
  EXPECT_FLOAT_EQ(w.wvspec(2, 1, 3), 2.25f);
}

// The step-size rules: deep rows ahead are blended (up to 250 m of march), shallow rows, wind,
// a dry or breaking cell and the run-up row limit cut the step.
TEST_F(MarchPieces, StepSizeRules) {
  auto& w = wave_def;
  struct Rule {
    const char* what;
    float dx, wind;
    int row, shallow_row, irowstr;
    float rowmin;
    int step;
    float dist;
  };
  const Rule rules[] = {
      {"all deep: to the last row", 5.0f, 0.0f, 1, 0, 10000, 30.0f, 29, 145.0f},
      {"250 m of march", 20.0f, 0.0f, 1, 0, 10000, 30.0f, 12, 240.0f},
      {"a 20 m row ends the count", 5.0f, 0.0f, 1, 10, 10000, 30.0f, 8, 40.0f},
      {"wind caps at 10", 5.0f, 5.0f, 1, 0, 10000, 30.0f, 10, 50.0f},
      {"strong wind on an early row", 5.0f, 12.0f, 5, 0, 10000, 35.0f, 1, 5.0f},
      {"strong wind, 25 m row minimum", 5.0f, 12.0f, 22, 0, 10000, 25.0f, 2, 10.0f},
      {"strong wind, 35 m row minimum", 5.0f, 12.0f, 22, 0, 10000, 35.0f, 3, 15.0f},
      {"strong wind, 15 m row minimum", 5.0f, 12.0f, 22, 0, 10000, 15.0f, 1, 5.0f},
      {"run-up rows from row 6", 5.0f, 0.0f, 1, 0, 6, 30.0f, 4, 20.0f},
      {"last rows", 5.0f, 0.0f, 27, 0, 10000, 30.0f, 3, 15.0f},
  };
  for (const auto& r : rules) {
    deep_pass(30, r.dx);
    w.wvws = r.wind;
    w.irowstr = r.irowstr;
    if (r.shallow_row > 0) w.wvdcase(r.shallow_row, 3) = 20.0f;
    w.wvdrowmin(r.row) = r.rowmin;
    bool sticky = false;
    EXPECT_EQ(wave_next_step(r.row, sticky), r.step) << r.what;
    EXPECT_FLOAT_EQ(w.stepdist, r.dist) << r.what;
    EXPECT_FALSE(sticky) << r.what;
  }
}

// A dry or breaking inner cell fixes the step at one row for the rest of the march; cells
// outside the computation and the edge cells do not.
TEST_F(MarchPieces, DryOrBreakingCellKeepsSingleSteps) {
  auto& w = wave_def;
  deep_pass(30, 5.0f);
  bool sticky = false;
  w.wvmask(4, 2) = -1;
  w.wvdcase(4, 2) = 0.0f;
  w.wvdcase(4, 4) = 0.0f;  // edge cell
  EXPECT_EQ(wave_next_step(4, sticky), 26);
  EXPECT_FALSE(sticky);
  w.wvbrk(5, 3) = 1;
  EXPECT_EQ(wave_next_step(5, sticky), 1);
  EXPECT_TRUE(sticky);
  EXPECT_EQ(wave_next_step(6, sticky), 1);  // deep row, still one
  deep_pass(30, 5.0f);
  sticky = false;
  w.wvdcase(7, 2) = 0.005f;
  EXPECT_EQ(wave_next_step(7, sticky), 1);
  EXPECT_TRUE(sticky);
  // A cell outside the computation ahead ends the count.
  deep_pass(30, 5.0f);
  sticky = false;
  w.wvmask(6, 3) = -1;
  EXPECT_EQ(wave_next_step(1, sticky), 4);
}

// A step crosses only rows where the bed can turn or shoal none of the waves of the current
// row: every inner cell of every row it crosses, the first one included, at least half the
// deep-water wavelength of the lowest frequency that carries energy, g / (4 pi f^2): 28.09 m
// for 6 s, 49.94 m for 8 s (g = 9.806 m/s^2). The least such depth of the steps taken is kept
// for the copy of uniform rows. Rows of 5 m cells from row 1, no wind.
TEST_F(MarchPieces, StepsOnlyOverDeepWaterForTheLongestWaves) {
  auto& w = wave_def;
  struct Case {
    const char* what;
    float depth;      // of every cell
    float e8, e6;     // energy of the 8 s and 6 s frequencies (the 8 s one is the lowest)
    int shallow_row;  // row whose cell j = 3 takes `shallow` (0: none)
    float shallow;    // its depth
    int step;         // from row 1
    float deep;       // the least deep-water depth kept (0: none kept)
  };
  const Case cases[] = {
      {"6 s over 30 m: deep water to the last row", 30.0f, 0.0f, 0.01f, 0, 0.0f, 29, 28.092f},
      {"8 s energy feels 30 m: row by row", 30.0f, 0.01f, 0.01f, 0, 0.0f, 1, 0.0f},
      {"8 s energy over 50 m: deep water", 50.0f, 0.01f, 0.01f, 0, 0.0f, 29, 49.942f},
      {"an empty 8 s frequency does not count", 30.0f, 0.0f, 0.01f, 0, 0.0f, 29, 28.092f},
      {"no energy: the lowest frequency counts", 30.0f, 0.0f, 0.0f, 0, 0.0f, 1, 0.0f},
      {"a 28.0 m cell on row 10 ends the count", 28.2f, 0.0f, 0.01f, 10, 28.0f, 8, 28.092f},
      {"the row after the start must be deep too", 30.0f, 0.0f, 0.01f, 2, 20.0f, 1, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    deep_pass(30, 5.0f, c.depth);
    w.wvnf = 2;
    w.wvfreq.resize(2);
    w.wvfreq(1) = 1.0f / 8.0f;
    w.wvfreq(2) = 1.0f / 6.0f;
    w.wvspec.resize(4, 2, 1);
    for (int j = 1; j <= 4; ++j) {
      w.wvspec(j, 1, 1) = c.e8;
      w.wvspec(j, 2, 1) = c.e6;
    }
    if (c.shallow_row > 0) w.wvdcase(c.shallow_row, 3) = c.shallow;
    EXPECT_NEAR(wave_deep_depth(), c.e8 > 0.0f || c.e6 == 0.0f ? 49.942f : 28.092f, 0.002f);
    bool sticky = false;
    EXPECT_EQ(wave_next_step(1, sticky), c.step);
    if (c.deep > 0.0f) {
      EXPECT_NEAR(w.wvstepdeep, c.deep, 0.002f);
    } else {
      EXPECT_EQ(w.wvstepdeep, 1.0e30f);
    }
  }
  // Energy in one cell of the row is enough; a cell outside the computation is never deep.
  deep_pass(30, 5.0f, 40.0f, 8.0f);
  w.wvspec.fill(0.0f);
  w.wvspec(1, 1, 1) = 1.0e-6f;
  EXPECT_NEAR(wave_deep_depth(), 49.942f, 0.002f);
  w.wvmask(5, 2) = -1;
  w.wvdcase(5, 2) = 100.0f;
  EXPECT_FALSE(wave_row_deep(5, 49.942f));
  EXPECT_FALSE(wave_row_deep(6, 49.942f));
  EXPECT_TRUE(wave_row_deep(6, 40.0f));
}

// Over level rows (nothing varies along them, from the offshore row on) a step may cross
// intermediate water, as far as the group speed of the waves varies across it by no more than
// deep water lets it, a factor tanh(pi) (1 + 2 pi / sinh(2 pi)) = 1.019652. A 8 s swell, 40
// rows of 10 m cells, 4 cells wide; the bed falls from 20 m by 0.05 m a row (1:200) or 0.5 m a
// row (1:20). Group speeds by linear theory (g = 9.806): on 1:200 the rows 1..26 (20 to 18.75 m)
// stay within a factor 1.0102, and the 250 m limit ends the step; on 1:20 row 17 (12 m) is
// within 1.01632 of row 1, row 18 (11.5 m) 1.02153; from 10 m row 2 is within 1.00945, row 3
// 1.02039. Anything that varies along a row ends the level rows one row before it (the two
// share their corners), and with it every step from a row after it.
TEST_F(MarchPieces, LevelRowsStepWhereNothingVariesAlongThem) {
  auto& w = wave_def;
  struct Case {
    const char* what;
    float top, fall;           // depth of row 1 and its fall per row (m)
    void (*change)(WaveDef&);  // what varies (nullptr: nothing)
    int from;                  // row the step starts from
    int level_rows;            // wave_level_rows()
    int step;                  // rows of the step
  };
  const Case cases[] = {
      {"1:200: the 250 m limit", 20.0f, 0.05f, nullptr, 1, 40, 25},
      {"1:20: the group speed limit", 20.0f, 0.5f, nullptr, 1, 40, 16},
      {"1:20 from 10 m: one row", 10.0f, 0.5f, nullptr, 1, 40, 1},
      {"one cell of row 10 1 mm deeper", 20.0f, 0.05f,
       [](WaveDef& d) { d.wvdcase(10, 3) += 0.001f; }, 1, 8, 7},
      {"... and a step from beyond it, whose waves it made uneven", 20.0f, 0.05f,
       [](WaveDef& d) { d.wvdcase(10, 3) += 0.001f; }, 12, 8, 1},
      {"the offshore spectra scaled cell by cell", 20.0f, 0.05f,
       [](WaveDef& d) { d.wvbfac(2) = 0.9f; }, 1, 0, 1},
      {"a current across one cell of row 20", 20.0f, 0.05f,
       [](WaveDef& d) { d.wvcv(20, 2) = 0.2f; }, 1, 18, 17},
      {"a uniform current", 20.0f, 0.05f, [](WaveDef& d) { d.wvcu.fill(0.3f); }, 1, 40, 25},
      {"friction varying along row 6", 20.0f, 0.05f, [](WaveDef& d) { d.wvfric(6, 1) = 0.01f; }, 1,
       4, 3},
      {"a dry cell on row 15", 20.0f, 0.05f,
       [](WaveDef& d) {
         d.wvdcase(15, 2) = 0.0f;
         d.wvmask(15, 2) = 0;
       },
       1, 13, 12},
      {"wind blowing across the march", 20.0f, 0.05f,
       [](WaveDef& d) {
         d.windfound = 1;
         d.wvwy.fill(2.0f);
       },
       1, 0, 1},
      {"a uniform bar at row 6: the step ends on its crest", 20.0f, 0.0f,
       [](WaveDef& d) {
         for (int j = 1; j <= 4; ++j) d.wvdcase(6, j) = 19.9f;
       },
       1, 40, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    deep_pass(40, 10.0f, 0.0f, 8.0f);
    for (int i = 1; i <= 40; ++i)
      for (int j = 1; j <= 4; ++j) {
        w.wvdcase(i, j) = c.top - c.fall * static_cast<float>(i - 1);
        if (j == 1 || j == 4) w.wvmask(i, j) = 2;
      }
    for (auto* f : {&w.wvfric, &w.wvmud, &w.wvcu, &w.wvcv, &w.wvwx, &w.wvwy})
      f->resize(40, 4, 0.0f);
    w.wvbfac.resize(4, 1.0f);
    w.wvbdir.resize(4, 0.0f);
    w.windfound = 0;
    if (c.change != nullptr) c.change(w);
    w.wvlevelrows = wave_level_rows();
    EXPECT_EQ(w.wvlevelrows, c.level_rows);
    bool sticky = false;
    EXPECT_EQ(wave_next_step(c.from, sticky), c.step);
    EXPECT_FLOAT_EQ(w.stepdist, 10.0f * static_cast<float>(c.step));
    EXPECT_EQ(w.wvsteplevel, c.step > 1);
  }
}

// The fields of a pass of ni x nj cells, all set to the given values.
void result_pass(int ni, int nj) {
  auto& w = wave_def;
  w.ni = ni;
  w.nj = nj;
  w.wvni = ni;
  w.wvnj = nj;
  for (auto* f : {&w.wvhgt1, &w.wvhgt2, &w.wvper, &w.wvper2, &w.wvdir, &w.wvdir2, &w.wvhgt,
                  &w.wvdswell, &w.wvdsea, &w.wvhpass1, &w.wvtpass1, &w.wvdpass1})
    f->resize(ni, nj, 0.0f);
}

// The case's height: single pass, the pass's and the reflected height added in energy; second of
// two passes, the root of the summed squares with the first pass's value at the turned cell, its
// period and direction weighted by the squared heights.
TEST_F(MarchPieces, CaseHeightFromTheTwoFields) {
  auto& w = wave_def;
  result_pass(2, 3);
  w.wvhgt1(1, 1) = 0.6f;
  w.wvhgt2(1, 1) = 0.8f;
  w.wvdir(1, 1) = -150.0f;
  wave_finalise_fields();
  EXPECT_FLOAT_EQ(w.wvhgt(1, 1), 1.0f);     // in energy: sqrt(0.36 + 0.64)
  EXPECT_FLOAT_EQ(w.wvhgt(1, 2), 0.0f);     // no waves
  EXPECT_FLOAT_EQ(w.wvdir(1, 1), -150.0f);  // kept: only written copies are clamped

  result_pass(2, 3);
  wave_opts.iview = 1;
  w.ipass = 2;
  // cell (1, 1) pairs with the first pass's cell (2, 3)
  w.wvhgt1(1, 1) = 3.0f;
  w.wvper(1, 1) = 10.0f;
  w.wvdir(1, 1) = 90.0f;
  w.wvhpass1(2, 3) = 4.0f;
  w.wvtpass1(2, 3) = 5.0f;
  w.wvdpass1(2, 3) = 0.0f;  // turned by 180 degrees
  wave_finalise_fields();
  EXPECT_FLOAT_EQ(w.wvhgt(1, 1), 5.0f);
  EXPECT_NEAR(w.wvper(1, 1), (9.0 * 10.0 + 16.0 * 5.0) / 25.0, 1e-5);
  EXPECT_NEAR(w.wvdir(1, 1), 180.0 - std::atan2(9.0, 16.0) * 180.0 / 3.14159265358979, 1e-3);
  EXPECT_FLOAT_EQ(w.wvper(2, 2), 0.0f);  // no height in either pass

  // first of two passes: the pass's height with its reflected waves, kept with its period and
  // direction for the second pass
  result_pass(2, 3);
  w.ipass = 1;
  w.wvhgt1(2, 2) = 1.5f;
  w.wvhgt2(2, 2) = 0.5f;
  w.wvper(2, 2) = 7.0f;
  w.wvdir(2, 2) = 30.0f;
  wave_finalise_fields();
  EXPECT_FLOAT_EQ(w.wvhgt(2, 2), std::sqrt(2.5f));  // in energy: sqrt(2.25 + 0.25)
  EXPECT_FLOAT_EQ(w.wvhpass1(2, 2), std::sqrt(2.5f));
  EXPECT_FLOAT_EQ(w.wvtpass1(2, 2), 7.0f);
  EXPECT_FLOAT_EQ(w.wvdpass1(2, 2), 30.0f);
  EXPECT_FLOAT_EQ(w.wvdir(2, 2), 30.0f);  // the first pass is not turned to the grid's frame
}

// With backward reflection the direction is the height-weighted mean of the two fields.
// Incident waves of 1 m toward 0 degrees and reflected waves of 2 m toward 90 degrees add in
// energy: sqrt(1 + 4) m toward atan2(4, 1) = 75.96 degrees; alike heights give the bisector.
TEST_F(MarchPieces, ReflectedDirectionWeightedByEnergy) {
  auto& w = wave_def;
  result_pass(1, 2);
  wave_opts.iarkr = 1;
  w.wvhgt1(1, 1) = 1.0f;
  w.wvdir(1, 1) = 0.0f;
  w.wvhgt2(1, 1) = 2.0f;
  w.wvdir2(1, 1) = 90.0f;
  w.wvhgt1(1, 2) = 1.0f;
  w.wvdir(1, 2) = 0.0f;
  w.wvhgt2(1, 2) = 1.0f;
  w.wvdir2(1, 2) = 90.0f;
  wave_finalise_fields();
  EXPECT_NEAR(w.wvdir(1, 1), std::atan2(4.0, 1.0) * 180.0 / 3.14159265358979, 1e-4);
  EXPECT_FLOAT_EQ(w.wvhgt(1, 1), std::sqrt(5.0f));
  EXPECT_NEAR(w.wvdir(1, 2), 45.0, 1e-4);
  EXPECT_FLOAT_EQ(w.wvhgt(1, 2), std::sqrt(2.0f));
}

// The record of a turned pass (imod 1, 3 x 2 global grid): two records of three values, the
// first holding global row 2; directions turned by 90 degrees; periods with three decimals on
// a grid shallower than 1 m.
TEST_F(MarchPieces, WaveFieldRecordOfATurnedPass) {
  auto& w = wave_def;
  result_pass(2, 3);  // local: ni = global nj, nj = global ni
  w.wvni = 3;
  w.wvnj = 2;
  w.imod = 1;
  w.wvdmax = 0.9f;
  for (int gi = 1; gi <= 3; ++gi)
    for (int gj = 1; gj <= 2; ++gj) {
      int i = 0, j = 0;
      wave_local_cell(gi, gj, i, j);
      w.wvhgt1(i, j) = static_cast<float>(gi + 10 * gj);
      w.wvper(i, j) = 0.5f * gi;
      w.wvdir(i, j) = -5.0f * gi;
    }
  wave_finalise_fields();
  std::ostringstream out;
  wave_write_wavfld(out);
  EXPECT_EQ(out.str(),
            "       0\n"
            " 21.000 22.000 23.000\n"
            " 11.000 12.000 13.000\n"
            "  0.500  1.000  1.500\n"
            "  0.500  1.000  1.500\n"
            "  85.0  80.0  75.0\n"
            "  85.0  80.0  75.0\n");
  EXPECT_FLOAT_EQ(w.wvdir(wave_def.ni, 1), 75.0f);
}

// Seventeen values to a record run on to a second line; periods on a grid of 1 m or more have
// one decimal; directions below -99.9 are written as -99.9 but kept.
TEST_F(MarchPieces, WaveFieldRecordLinesAndClamp) {
  auto& w = wave_def;
  result_pass(17, 1);
  w.wvdmax = 1.0f;
  w.wvindex = 7;
  for (int i = 1; i <= 17; ++i) {
    w.wvhgt1(i, 1) = 0.001f * i;
    w.wvper(i, 1) = 8.0f;
    w.wvdir(i, 1) = i == 17 ? -120.0f : 0.0f;
  }
  wave_finalise_fields();
  std::ostringstream out;
  wave_write_wavfld(out);
  std::string h, t, d;
  for (int i = 1; i <= 16; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "%7.3f", 0.001 * i);
    h += b;
    t += "  8.0";
    d += "   0.0";
  }
  EXPECT_EQ(out.str(), "       7\n" + h + "\n  0.017\n" + t + "\n  8.0\n" + d + "\n -99.9\n");
  EXPECT_FLOAT_EQ(w.wvdir(17, 1), -120.0f);
}

// The stamp line: a case number alone; a date with an index above 9999; a date with a small
// index, its last digit joined to the index (blanks when that digit is 0).
TEST_F(MarchPieces, StampRecord) {
  auto& w = wave_def;
  struct Stamp {
    int date, index;
    const char* line;
  };
  const Stamp stamps[] = {{0, 3, "       3"},
                          {2026121, 12345, " 202612112345"},
                          {2026121, 5, " 202612100005"},
                          {2026120, 5, " 202612     5"}};
  for (const auto& s : stamps) {
    w.wvdatehi = s.date;
    w.wvindex = s.index;
    EXPECT_EQ(wave_stamp_record(), s.line) << s.date << " " << s.index;
  }
}

}  // namespace
}  // namespace zor
