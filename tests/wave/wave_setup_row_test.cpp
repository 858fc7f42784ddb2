// Set-up, run-up and energy-flux sums of one row of the march on passes filled directly. The
// expected set-up values are worked by hand from the rules: the gradient of the spectral sums
// Sxx (the stored sums over g) over the depth, held to a slope of 1/1000 (1 cm on rows of
// 10 m), in breaking cells as in the others; levels next to dry cells; the row's steps smoothed
// across the row; the end cells; levels above 1 cm at the run-up cells halved toward 5 mm; the
// last row.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/wave_input_fixture.h"
#include "support/wave_theory.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_sweep.h"

namespace zor {
namespace {

constexpr float kRowGrav = 9.806f;

class SetupRow : public test::WaveInputTest {
 protected:
  // A pass of ni x nj cells of 10 m, one frequency and one bin, irs 2, nrun run-up points.
  static void pass(int ni, int nj, int nrun = 0) {
    auto& w = wave_def;
    wave_opts.irs = 2;
    test::size_wave_case(ni, nj, 1, 1);
    w.nrun = nrun;
    w.irun.resize(std::max(nrun, 1));
    w.jrun.resize(std::max(nrun, 1));
    w.zrun.resize(std::max(nrun, 1));
    wave_alloc_march();
    w.wvnf = 1;
    w.wvnd1 = 1;
    w.wvnd = 1;
    w.wvdxc.fill(10.0f);
    w.wvdyc.fill(10.0f);
    w.rucoef.fill(1.0f);
    w.wvtp = 8.0f;
    w.wvdmax = 5.0f;
  }
};

// ---- set-up of an inner row

// Rows 1 to 4 of 3.0, 1.5, 1.0 and 0.5 m over 5 cells of 10 m; Sxx of row 1 0.02 m^2, of row
// 2 cell 2 0.0195 (a gradient of -0.0005 / 2.5 m: a step of +0.2 mm), cell 3 0.01 (-0.01 / 2.5:
// +4 mm) and cell 4 0.05 (+0.03 / 2.5 = 12 mm, held to the 10 mm of a slope of 1/1000 over
// 10 m: -10 mm); Sxy 0; the row before at 2 mm; heights 0.4 and 0.3 m. htot is the depth of
// the row before less 5 % of the row width, 2.5 m.
void setup_base() {
  auto& w = wave_def;
  const float d[4] = {3.0f, 1.5f, 1.0f, 0.5f};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j) w.wvdcase(i, j) = d[i - 1];
  for (int j = 1; j <= 5; ++j) {
    w.wsxx(1, j) = kRowGrav * 0.02f;
    w.wvsetup(1, j) = 0.002f;
    w.wvhgt1(1, j) = 0.4f;
    w.wvhgt1(2, j) = 0.3f;
  }
  w.wsxx(2, 2) = kRowGrav * 0.0195f;
  w.wsxx(2, 3) = kRowGrav * 0.01f;
  w.wsxx(2, 4) = kRowGrav * 0.05f;
}

// The steps s_j of cells 2..4 are smoothed to (s_(j-1) + s_j + s_(j+1)) / 3, the end cells
// counting with their inner neighbours' steps, a dry neighbour with the cell's own; the wet end
// cells then copy their neighbour's level.
TEST_F(SetupRow, SetupOfAnInnerRow) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<double> want;  // row 2, cells 1..5
  };
  auto& w = wave_def;
  const std::vector<Case> cases = {
      // steps +0.2, +4, -10 mm: cell 2 2 + (0.2 + 0.2 + 4) / 3, cell 3 2 + (0.2 + 4 - 10) / 3,
      // cell 4 2 + (4 - 10 - 10) / 3 mm
      {"gradient", [] {}, {0.00346667, 0.00346667, 0.0000666667, -0.00333333, -0.00333333}},
      // a breaking cell follows the momentum balance as the others do
      {"breaking",
       [&] { w.wvbrk(2, 3) = 1; },
       {0.00346667, 0.00346667, 0.0000666667, -0.00333333, -0.00333333}},
      // Sxy rising 1 mm^2 per cell on cells 5 m wide: +0.5 x 0.002 x 10 / 5 = 0.002 m^2 on every
      // inner cell, steps -0.6, +3.2 and -10 (still held) mm
      {"cross term",
       [&] {
         for (int j = 1; j <= 5; ++j) {
           w.wsxy(2, j) = kRowGrav * 0.001f * static_cast<float>(j);
           w.wvdyc(j) = 5.0f;
         }
       },
       {0.00266667, 0.00266667, -0.000466667, -0.0036, -0.0036}},
      // a grid no deeper than 1 m floors the depth at 5 cm: steps -0.00002 / 0.05 = +0.4 mm on
      // cell 2, +10 mm (held) on cell 3, -10 mm on cell 4
      {"shallow grid",
       [&] {
         w.wvdmax = 0.9f;
         for (int j = 1; j <= 5; ++j) {
           w.wvdcase(1, j) = 0.4f;
           w.wvdcase(2, j) = 0.02f;
         }
         w.wsxx(2, 2) = kRowGrav * 0.01998f;
       },
       {0.0056, 0.0056, 0.00213333, -0.00133333, -0.00133333}},
      // deeper than 2 m at most 1 cm: cell 3 of 2.5 m from 9 mm would reach 13 mm and gets 10,
      // a step of +1 mm
      {"deep cell",
       [&] {
         w.wvdcase(2, 3) = 2.5f;
         w.wvsetup(1, 3) = 0.009f;
       },
       {0.00246667, 0.00246667, 0.00606667, -0.00433333, -0.00433333}},
      // dry cell 2: cell 3 takes cell 4's level (-8 mm); steps -10 mm on cells 3 and 4; the wet
      // end cell 1 copies the dry cell's 0
      {"dry left neighbour", [&] { w.wvdcase(2, 2) = 0.0f; }, {0.0, 0.0, -0.008, -0.008, -0.008}},
      // dry cell 4: cell 3 takes cell 2's 2.2 mm; steps +0.2 mm on cells 2 and 3
      {"dry right neighbour", [&] { w.wvdcase(2, 4) = 0.0f; }, {0.0022, 0.0022, 0.0022, 0.0, 0.0}},
      // dry landward cell (3, 3): 0.5 (0.085 (0.4 + 0.3) + 0.002) = 0.03075, a step of 28.75 mm
      {"dry landward cell",
       [&] { w.wvdcase(3, 3) = 0.0f; },
       {0.0117167, 0.0117167, 0.00831667, 0.00491667, 0.00491667}},
      // levels above 1 cm with water beyond the landward row keep their value
      {"in front of water",
       [&] {
         for (int j = 1; j <= 5; ++j) w.wvsetup(1, j) = 0.02f;
       },
       {0.0214667, 0.0214667, 0.0180667, 0.0146667, 0.0146667}},
      // at run-up cells (row 3 wet, row 4 dry) they are halved toward 5 mm: 0.5 x 21.47 + 5 =
      // 15.73 mm on cell 2, and so on
      {"run-up cells",
       [&] {
         for (int j = 1; j <= 5; ++j) {
           w.wvsetup(1, j) = 0.02f;
           w.wvdcase(4, j) = 0.0f;
         }
       },
       {0.0157333, 0.0157333, 0.0140333, 0.0123333, 0.0123333}},
  };
  for (const auto& c : cases) {
    pass(4, 5);
    setup_base();
    c.change();
    wave_row_setup(2);
    for (int j = 1; j <= 5; ++j) EXPECT_NEAR(w.wvsetup(2, j), c.want[j - 1], 2e-7) << c.what << j;
  }
}

// The last row: wet cells deeper than 1 m keep the row before's level; end cells deeper than
// 0.1 mm copy their neighbour; the others keep theirs.
TEST_F(SetupRow, SetupOfTheLastRow) {
  pass(4, 5);
  auto& w = wave_def;
  const float d[5] = {0.5f, 1.5f, 0.8f, 1.2f, 0.00005f};
  for (int j = 1; j <= 5; ++j) {
    w.wvdcase(4, j) = d[j - 1];
    w.wvsetup(3, j) = 0.001f * static_cast<float>(j);
    w.wvsetup(4, j) = 0.009f;
  }
  wave_row_setup(4);
  const double want[5] = {0.002, 0.002, 0.009, 0.004, 0.009};
  for (int j = 1; j <= 5; ++j) EXPECT_NEAR(w.wvsetup(4, j), want[j - 1], 1e-9) << j;
}

// ---- run-up

// A wet column 2 (0.6 m, then 0.4 m) running into dry land (rows 3 to 8 at 0 m) between dry
// columns; a run-up point at (3, 2), others on another row and off the grid. The bed slope
// 0.02 gives the run-up coefficient 34 x 0.02^2.8 + 0.299 = 0.299595; the level climbs a fifth
// of the way, D = (0.6 + lev) / 5; the limit is max(min(2.3 x 0.3 x F, 1.5 x 0.3), 0.3) x
// 0.299595 = 0.134818 with F = 1 + 1.5 tanh(8 - 3) for filtered heights of 0.3 m.
class Runup : public SetupRow {
 protected:
  void SetUp() override {
    SetupRow::SetUp();
    column();
  }
  static void column() {
    pass(8, 3, 3);
    auto& w = wave_def;
    w.irun(1) = 5, w.jrun(1) = 1, w.zrun(1) = 9.0f;
    w.irun(2) = 3, w.jrun(2) = 2, w.zrun(2) = 0.05f;
    w.irun(3) = 99, w.jrun(3) = 99, w.zrun(3) = 0.0f;
    w.wvdcase(1, 2) = 0.6f;
    w.wvdcase(2, 2) = 0.4f;
    w.wvmask(1, 2) = w.wvmask(2, 2) = 1;
    w.wvhgt1(1, 2) = w.wvhgt1(2, 2) = 0.3f;
    filtered(0.3f);
    w.erow(2, 0) = 1.0f;
    w.wvspec(2, 1, 1) = 2.0f;
  }
  static void filtered(float h) {
    auto& w = wave_def;
    for (auto* a : {&w.hfilt, &w.hfilt2, &w.hfilt3}) a->fill(h);
  }
  static void run_row2() {
    wave_row_setup(1);  // the march's first row orders the run-up points
    wave_row_setup(2);
  }
};

// Above the point's level the water floods the landward cell to 0.13 - 0.05 = 0.08 m, with
// corner depths (0 + 0.4 + 0.08) / 3, and runs on over the cells of the same bed up to row
// ni - 2 = 6; the level (0.13) is halved once.
TEST_F(Runup, FloodsOverThePointsLevel) {
  run_row2();
  const auto& w = wave_def;
  EXPECT_NEAR(w.rucoef(2), 0.2995948, 1e-6);
  EXPECT_EQ(w.rucoef(1), 1.0f);
  EXPECT_NEAR(w.wvsetup(2, 2), 0.065, 1e-6);
  EXPECT_NEAR(w.wvdcase(3, 2), 0.08, 1e-6);
  EXPECT_EQ(w.wvmask(3, 2), 1);
  EXPECT_NEAR(w.wvdnode(3, 2), 0.16, 1e-6);
  EXPECT_NEAR(w.wvdnode(3, 3), 0.16, 1e-6);
  for (int i = 4; i <= 6; ++i) {
    EXPECT_NEAR(w.wvdcase(i, 2), 0.08, 1e-6) << i;
    EXPECT_EQ(w.wvmask(i, 2), 1) << i;
    EXPECT_NEAR(w.wvdnode(i, 2), 0.08, 1e-6) << i;
    EXPECT_NEAR(w.wvdnode(i, 3), 0.08, 1e-6) << i;
  }
  for (int i = 7; i <= 8; ++i) EXPECT_EQ(w.wvdcase(i, 2), 0.0f) << i;
  EXPECT_EQ(w.wvdcase(3, 1), 0.0f);
  EXPECT_EQ(w.wvdcase(3, 3), 0.0f);
}

// Points listed in any order, mixed with points of other rows and off the grid, each act on
// their own cell: three equal columns flood alike.
TEST_F(Runup, PointsFoundInAnyOrder) {
  pass(8, 3, 6);
  auto& w = wave_def;
  const int pts[6][2] = {{3, 3}, {99, 2}, {3, 1}, {6, 2}, {0, 1}, {3, 2}};
  for (int p = 1; p <= 6; ++p) {
    w.irun(p) = pts[p - 1][0];
    w.jrun(p) = pts[p - 1][1];
    w.zrun(p) = 0.05f;
  }
  for (int j = 1; j <= 3; ++j) {
    w.wvdcase(1, j) = 0.6f;
    w.wvdcase(2, j) = 0.4f;
    w.wvhgt1(1, j) = w.wvhgt1(2, j) = 0.3f;
  }
  filtered(0.3f);
  run_row2();
  for (int j = 1; j <= 3; ++j) {
    EXPECT_NEAR(w.rucoef(j), 0.2995948, 1e-6) << j;
    EXPECT_NEAR(w.wvdcase(3, j), 0.08, 1e-6) << j;
    EXPECT_NEAR(w.wvsetup(2, j), 0.065, 1e-6) << j;
  }
}

// A cell of another bed stops the run: only row 4 floods behind the landward cell.
TEST_F(Runup, RunStopsAtADifferentBed) {
  wave_def.wvdcase(5, 2) = -2.0002f;
  run_row2();
  const auto& w = wave_def;
  EXPECT_NEAR(w.wvdcase(4, 2), 0.08, 1e-6);
  EXPECT_EQ(w.wvdcase(5, 2), -2.0002f);
  EXPECT_EQ(w.wvdcase(6, 2), 0.0f);
}

// A height grown by 20 % since the row before is cut to 10 % growth: 0.36 m to 0.33 m, the
// energy and the bins divided by 1.2^2, the climb times 1.1 / 1.2 (0.119167), which floods to
// 0.069167 m and is halved.
TEST_F(Runup, GrowthOfTheHeightCut) {
  auto& w = wave_def;
  w.wvhgt1(2, 2) = 0.36f;
  run_row2();
  EXPECT_NEAR(w.wvhgt1(2, 2), 0.33, 1e-6);
  EXPECT_NEAR(w.erow(2, 0), 1.0 / 1.44, 1e-6);
  EXPECT_NEAR(w.wvspec(2, 1, 1), 2.0 / 1.44, 1e-6);
  EXPECT_NEAR(w.wvdcase(3, 2), 0.0691667, 1e-6);
  EXPECT_NEAR(w.wvsetup(2, 2), 0.0595833, 1e-6);
}

// Filtered heights of 0.1 m hold the level to 0.0449: 0.13 is averaged with the row before
// (0.065) and nothing floods. On a bed steeper than 1:4 the coefficient is 0.99999 and the
// climb (3.4 + 0.05) / 5 = 0.69 beyond the limit 0.45 is halved.
TEST_F(Runup, LevelAboveTheLimitIsAveraged) {
  auto& w = wave_def;
  filtered(0.1f);
  run_row2();
  EXPECT_NEAR(w.wvsetup(2, 2), 0.065, 1e-6);
  EXPECT_EQ(w.wvdcase(3, 2), 0.0f);
  EXPECT_EQ(w.wvmask(3, 2), 0);

  column();
  w.wvdcase(1, 2) = 3.4f;
  run_row2();
  EXPECT_NEAR(w.rucoef(2), 0.99999, 1e-7);
  EXPECT_NEAR(w.wvsetup(2, 2), 0.345, 1e-6);
  EXPECT_EQ(w.wvdcase(3, 2), 0.0f);
}

// Below the point's level (0.2 m, filtered heights 1 m): the climb (0.6 + 0.2) / 5 = 0.16
// wets the landward cell to (0.4 + 2 x 0.16 - 0.2) / 2 = 0.26 m, corners (0 + 0.4 + 0.26) / 3;
// the water goes no further and the level stays.
TEST_F(Runup, FloodsBelowThePointsLevel) {
  auto& w = wave_def;
  w.zrun(2) = 0.2f;
  filtered(1.0f);
  run_row2();
  EXPECT_NEAR(w.wvsetup(2, 2), 0.16, 1e-6);
  EXPECT_NEAR(w.wvdcase(3, 2), 0.26, 1e-6);
  EXPECT_NEAR(w.wvdnode(3, 2), 0.22, 1e-6);
  EXPECT_EQ(w.wvdcase(4, 2), 0.0f);
}

// ---- energy flux

// One bin of E = 0.01 m^2 at 30 degrees on cell 2 of a 3 x 3 pass: F = g E cg (cos, sin) with
// cg = (omega / k) (1 + 2kh / sinh 2kh) / 2 from the dispersion root, in deep water (5 s in
// 200 m, cg = c / 2 to 1e-25) and in shallow water (8 s in 2 m). The seaward pass adds to the
// stored sums; a cell shallower than 1 mm gets 0 in the first pass and keeps its sums in the
// seaward one; the end cells are not touched.
TEST_F(SetupRow, EnergyFluxOfOneBin) {
  struct Case {
    double period, depth;
  };
  auto& w = wave_def;
  for (const Case c : {Case{5.0, 200.0}, Case{8.0, 2.0}}) {
    for (int ipass : {1, 2}) {
      pass(3, 3);
      w.ipass = ipass;
      const double omega = 2.0 * 3.14159265358979 / c.period;
      const double k = test::dispersion_root(omega, c.depth, 0.0, kRowGrav);
      const double cg = 0.5 * omega / k * (1.0 + 2.0 * k * c.depth / std::sinh(2.0 * k * c.depth));
      const double a = 30.0 * 3.14159265358979 / 180.0;
      w.wvfreq(1) = static_cast<float>(1.0 / c.period);
      w.wvcosth(1) = static_cast<float>(std::cos(a));
      w.wvsinth(1) = static_cast<float>(std::sin(a));
      w.wvdcase.fill(static_cast<float>(c.depth));
      w.wvk(2, 1, 1) = static_cast<float>(k);
      w.wvspec(2, 1, 1) = 0.01f;
      w.wvefx.fill(7.0f);
      w.wvefy.fill(7.0f);
      WAVE_ENERGY_FLUX(2);
      const double f = kRowGrav * 0.01 * cg, base = ipass == 2 ? 7.0 : 0.0;
      EXPECT_NEAR(w.wvefx(2, 2), base + f * std::cos(a), 1e-4 * f) << c.depth << " " << ipass;
      EXPECT_NEAR(w.wvefy(2, 2), base + f * std::sin(a), 1e-4 * f) << c.depth << " " << ipass;
      EXPECT_EQ(w.wvefx(2, 1), 7.0f);
      EXPECT_EQ(w.wvefy(2, 3), 7.0f);

      w.wvdcase(2, 2) = 0.0005f;
      const float fx = w.wvefx(2, 2), fy = w.wvefy(2, 2);
      WAVE_ENERGY_FLUX(2);
      EXPECT_EQ(w.wvefx(2, 2), ipass == 2 ? fx : 0.0f) << c.depth << " " << ipass;
      EXPECT_EQ(w.wvefy(2, 2), ipass == 2 ? fy : 0.0f) << c.depth << " " << ipass;
    }
  }
}

}  // namespace
}  // namespace zor
