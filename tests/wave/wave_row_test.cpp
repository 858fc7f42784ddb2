// The row solve of the wave march on a small pass filled directly (3 rows x 5 cells, 2
// frequencies, 3 direction bins of 45 degrees): the cell flags and wet segments of a row, the
// forward-reflection lookups, the mirrored bin of a wall, the coefficients of single variables
// worked out by hand from the action balance (pure propagation on a flat bed, refraction over
// a depth gradient across the row), and the conservation of a straight-crested wave's energy
// across a flat row. Wavenumbers and speeds of the expected values come from the dispersion
// relation omega^2 = g k tanh(k h) solved here in double precision.
#include "wave/wave_row.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "support/wave_input_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

constexpr double kRowG = 9.806;

// Wavenumber of angular frequency omega in depth h without current (Newton in double).
double row_wavenumber(double omega, double h) {
  double k = omega * omega / kRowG;
  for (int it = 0; it < 100; ++it) {
    const double t = std::tanh(k * h);
    const double f = kRowG * k * t - omega * omega;
    const double df = kRowG * t + kRowG * k * h * (1.0 - t * t);
    const double kn = k - f / df;
    if (std::fabs(kn - k) < 1e-14 * kn) return kn;
    k = kn;
  }
  return k;
}
// Group speed in depth h.
double row_group_speed(double omega, double h) {
  const double k = row_wavenumber(omega, h);
  return (0.5 + k * h / std::sinh(2.0 * k * h)) * omega / k;
}

class WaveRow : public test::WaveInputTest {
 protected:
  static constexpr int kNi = 3, kNj = 5;
  static constexpr float kDx = 20.0f, kDy = 10.0f;

  // The pass: flat bed of `depth` m, no current, wind, friction or mud; open edges at j = 1
  // and j = 5; frequencies 0.1 and 0.125 Hz; bins at -45, 0 and 45 degrees; no solver.
  void SetUp() override {
    WaveInputTest::SetUp();
    auto& w = wave_def;
    w.wvni = kNi;
    w.wvnj = kNj;
    w.wvnf0 = 2;
    w.wvnd0 = 3;
    wave_alloc_fields();
    wave_alloc_spectra();
    wave_alloc_march();
    w.wvnf = 2;
    w.wvnd1 = 1;
    w.wvnd = 3;
    w.wvfreq(1) = 0.1f;
    w.wvfreq(2) = 0.125f;
    w.wvdf(1) = w.wvdf(2) = 0.025f;
    w.wvdtheta = 45.0f * w.deg2rad;
    for (int m = 1; m <= 3; ++m) {
      w.wvtheta(m) = static_cast<float>(m) * w.wvdtheta - w.pi2;
      w.wvcosth(m) = std::cos(w.wvtheta(m));
      w.wvsinth(m) = std::sin(w.wvtheta(m));
    }
    set_flat(10.0f);
    for (int i = 1; i <= kNi; ++i) set_codes(i, {2, 1, 1, 1, 2});
    w.wvdxc.fill(kDx);
    w.wvdyc.fill(kDy);
    w.stepdist = kDx;
    w.wvper.fill(8.0f);
    w.wvtp = 8.0f;
    w.wvl0 = 1.56f * 8.0f * 8.0f;
    w.wvhgt1.fill(1.0f);
    w.wvhs0 = 1.0f;
    w.thmean.fill(0.0f);
    w.hbrk.fill(0.0f);
    wave_opts.iwvbk = 2;
    wave_opts.isolv = 99;
  }

  static void set_flat(float depth) {
    auto& w = wave_def;
    w.wvdcase.fill(depth);
    w.wvdnode.fill(depth);
    w.wvdmax = depth;
  }
  static void set_codes(int i, const std::vector<int>& c) {
    for (int j = 1; j <= static_cast<int>(c.size()); ++j) wave_def.wvmask(i, j) = c[j - 1];
  }
  // The segments of row i after its flag fix-ups.
  static std::vector<std::pair<int, int>> segments(int i) {
    row_cell_types(i);
    std::vector<std::pair<int, int>> s;
    int j1 = 0, j2 = 0;
    for (int js = 1; row_next_segment(i, js, j1, j2); js = j2 + 1) s.emplace_back(j1, j2);
    return s;
  }
  // Assembles frequency f on the segment j1..j2 of row i; returns nunk.
  static int assemble(int i, int j1, int j2, int f) {
    auto& w = wave_def;
    ROW_SIGMA(i, j1, j2, f);
    ROW_CELERITY(i, j1, j2, w.wvfreq(f));
    int nunk = 0;
    ROW_ASSEMBLE(i, j1, j2, nunk, w.wvfreq(f), w.wvdf(f), f, w.inodiff);
    return nunk;
  }
  static void expect_rel(double got, double want, double tol, const char* what) {
    EXPECT_NEAR(got, want, tol * std::max(1e-12, std::fabs(want))) << what;
  }
};

// ---- cell flags and segments

TEST_F(WaveRow, SegmentsOfARowByCellCode) {
  struct Case {
    std::vector<int> above, row;
    std::vector<std::pair<int, int>> want;
    std::vector<int> codes_after;
  };
  const std::vector<Case> cases = {
      // open edges: one segment over the row
      {{2, 1, 1, 1, 2}, {2, 1, 1, 1, 2}, {{1, 5}}, {2, 1, 1, 1, 2}},
      // an interior cell without inflow (8, behind a dry cell) never ends a segment
      {{2, 1, 0, 1, 2}, {2, 1, 8, 1, 2}, {{1, 5}}, {2, 1, 8, 1, 2}},
      // dry ends: the first and last wet cells become walls
      {{2, 1, 1, 1, 2}, {0, 1, 1, 1, 0}, {{2, 4}}, {0, 4, 1, 5, 0}},
      // a cell outside the computation (-1) never becomes the wall
      {{2, 1, 1, 1, 2}, {0, 1, 1, -1, 0}, {{2, 3}}, {0, 4, 5, -1, 0}},
      // cells behind wet cells of the previous row take their flags; then edges open
      {{2, 1, 1, 1, 2}, {8, 1, 1, 1, 9}, {{1, 5}}, {2, 1, 1, 1, 2}},
      // a dry row: nothing to solve
      {{2, 1, 1, 1, 2}, {0, 0, 0, 0, 0}, {}, {0, 0, 0, 0, 0}},
      // a segment needs an end: interior cells up to the edge of the grid are left alone
      {{2, 1, 1, 1, 2}, {-1, 1, 1, 1, -1}, {}, {-1, 1, 1, 1, -1}},
  };
  for (const auto& c : cases) {
    set_codes(1, c.above);
    set_codes(2, c.row);
    EXPECT_EQ(segments(2), c.want);
    std::vector<int> after;
    for (int j = 1; j <= kNj; ++j) after.push_back(wave_def.wvmask(2, j));
    EXPECT_EQ(after, c.codes_after);
  }
}

TEST_F(WaveRow, SegmentsAroundADryGap) {
  auto& w = wave_def;
  w.wvni = 2;
  w.wvnj = 8;
  wave_alloc_fields();
  set_codes(1, {2, 1, 1, 1, 1, 1, 1, 2});
  set_codes(2, {2, 1, 5, 0, 0, 4, 1, 2});
  EXPECT_EQ(segments(2), (std::vector<std::pair<int, int>>{{1, 3}, {6, 8}}));
}

// ---- forward reflection

TEST_F(WaveRow, ReflectionLookupTakesTheFirstEntryOfTheCell) {
  auto& w = wave_def;
  w.nfrc = 3;
  w.ijfrc.resize(2, 3);
  w.afrc.resize(3);
  w.cfrc.resize(3);
  const int ij[3][2] = {{2, 3}, {2, 4}, {2, 3}};
  const float ang[3] = {30.0f, -10.0f, 60.0f}, coef[3] = {0.5f, 0.8f, 0.9f};
  for (int n = 1; n <= 3; ++n) {
    w.ijfrc(1, n) = ij[n - 1][0];
    w.ijfrc(2, n) = ij[n - 1][1];
    w.afrc(n) = ang[n - 1];
    w.cfrc(n) = coef[n - 1];
  }
  const struct {
    int i, j;
    float angle, coef;
  } cases[] = {{2, 3, 30.0f, 0.5f}, {2, 4, -10.0f, 0.8f}, {3, 3, 0.0f, 0.0f}, {3, 2, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(REFL_ANGLE(c.i, c.j), c.angle) << c.i << "," << c.j;
    EXPECT_EQ(REFL_COEF(c.i, c.j), c.coef) << c.i << "," << c.j;
  }
}

TEST_F(WaveRow, WallMirrorsTheBinAboutItsAngle) {
  // Bins at -45, 0, 45 degrees: a wall along the march sends -45 into 45 and back, 0 into
  // itself; a wall at 25 degrees sends 45 into 2 x 25 - 45 = 5, nearest below: bin 0 (trunc of
  // 50 / 45 = 1 bin); at -25 degrees, -45 goes into -5, bin 0 again (truncation toward zero).
  const struct {
    int m;
    float alpha;
    int want;
  } cases[] = {{1, 0.0f, 3},  {2, 0.0f, 2},   {3, 0.0f, 1},
               {3, 25.0f, 2}, {1, -25.0f, 2}, {2, 50.0f, 4}};
  for (const auto& c : cases) EXPECT_EQ(wall_mirror_bin(c.m, c.alpha), c.want) << c.m;
}

// Fast mode's five wide bins of 30 degrees, regrouped from a spectrum file of 35: a wall along
// the march mirrors them among themselves (-60 into 60, -30 into 30, 0 into itself), not into
// the file's bins 31..35; at 20 degrees -60 goes into 2 x 20 + 60 = 100 degrees, one bin further
// (the turn of 40 degrees truncated to one bin).
TEST_F(WaveRow, WallMirrorsFastModesWideBinsAmongThemselves) {
  auto& w = wave_def;
  w.wvnd0 = 35;
  w.wvfast = 2;
  w.wvnd1 = 1;
  w.wvnd = 5;
  w.wvdtheta = 30.0f * w.deg2rad;
  for (int m = 1; m <= 5; ++m) EXPECT_EQ(wall_mirror_bin(m, 0.0f), 6 - m) << m;
  EXPECT_EQ(wall_mirror_bin(1, 20.0f), 6);
}

// Reflection at walls: the columns of the wall slots, then the reflected coefficient
// q = (the wall slot's coefficient) R^2.
TEST_F(WaveRow, WallSlotsCoupleToTheMirroredBin) {
  auto& w = wave_def;
  wave_opts.iark = 1;
  w.nfrc = 2;
  w.ijfrc.resize(2, 2);
  w.afrc.resize(2);
  w.cfrc.resize(2);
  w.ijfrc(1, 1) = 2;
  w.ijfrc(2, 1) = 1;
  w.ijfrc(1, 2) = 2;
  w.ijfrc(2, 2) = 5;
  w.afrc.fill(0.0f);
  w.cfrc.fill(0.5f);
  set_codes(2, {4, 1, 1, 1, 5});
  ASSERT_EQ(assemble(2, 1, 5, 1), 15);
  // Lower wall, cell 1 (variables 1..3): bin 3 (45 deg) is fed from bin 1; bin 1 (-45) would be
  // fed from bin 3 but points at the wall (q = 0); bin 2 mirrors onto itself.
  EXPECT_EQ(w.wvrowsets[0].wcol(3, 2), 1);
  EXPECT_EQ(w.wvrowsets[0].wcol(1, 2), 3);
  EXPECT_EQ(w.wvrowsets[0].wcoef(1, 2), 0.0f);
  EXPECT_EQ(w.wvrowsets[0].wcol(2, 2), 0);
  // Upper wall, cell 5 (variables 13..15): bin 1 is fed from bin 3.
  EXPECT_EQ(w.wvrowsets[0].wcol(13, 3), 15);
  EXPECT_EQ(w.wvrowsets[0].wcol(15, 3), 13);
  EXPECT_EQ(w.wvrowsets[0].wcoef(15, 3), 0.0f);
  EXPECT_EQ(w.wvrowsets[0].wcol(14, 3), 0);
  // The other sides of the wall cells keep their neighbours.
  EXPECT_EQ(w.wvrowsets[0].wcol(3, 3), 6);
  EXPECT_EQ(w.wvrowsets[0].wcol(13, 2), 10);
  const double om = 2.0 * M_PI * 0.1, cg = row_group_speed(om, 10.0);
  const double s45 = std::sin(M_PI / 4.0);
  expect_rel(w.wvrowsets[0].wcoef(3, 2), -cg * s45 / kDy * 0.25, 1e-4, "lower wall q");
  expect_rel(w.wvrowsets[0].wcoef(13, 3), -cg * s45 / kDy * 0.25, 1e-4, "upper wall q");
}

TEST_F(WaveRow, WallReflectionMergesIntoABinSlotOrDropsOutsideTheWindow) {
  auto& w = wave_def;
  wave_opts.iark = 1;
  w.nfrc = 1;
  w.ijfrc.resize(2, 1);
  w.afrc.resize(1);
  w.cfrc.resize(1);
  w.ijfrc(1, 1) = 2;
  w.ijfrc(2, 1) = 1;
  w.afrc(1) = 25.0f;
  w.cfrc(1) = 1.0f;
  set_codes(2, {4, 1, 1, 1, 2});
  assemble(2, 1, 5, 1);
  // Bin 3 reflects from bin 2, its own bin-(m-1) slot: q joins slot 4, slot 2 is cleared.
  EXPECT_EQ(w.wvrowsets[0].wcol(3, 4), 2);
  EXPECT_EQ(w.wvrowsets[0].wcol(3, 2), 0);
  EXPECT_EQ(w.wvrowsets[0].wcoef(3, 2), 0.0f);
  const double cg = row_group_speed(2.0 * M_PI * 0.1, 10.0);
  expect_rel(w.wvrowsets[0].wcoef(3, 4), -cg * std::sin(M_PI / 4.0) / kDy, 1e-4, "merged q");

  // A window of bins 2..3 of the full set: bin 3 would be fed from bin 1, which is not solved,
  // so the reflection is dropped (no coupling outside the cell's own bins).
  w.afrc(1) = 0.0f;
  w.wvnd1 = 2;
  const int nunk = assemble(2, 1, 5, 1);
  EXPECT_EQ(nunk, 10);
  EXPECT_EQ(w.wvrowsets[0].wcol(2, 2), 0);
  EXPECT_EQ(w.wvrowsets[0].wcoef(2, 2), 0.0f);
  for (int p = 1; p <= nunk; ++p)
    for (int s = 1; s <= 5; ++s) {
      EXPECT_GE(w.wvrowsets[0].wcol(p, s), 0);
      EXPECT_LE(w.wvrowsets[0].wcol(p, s), nunk) << "variable " << p << " slot " << s;
    }
}

// ---- coefficients of one interior variable

// Flat bed, no current: pure propagation. Cell 3, bins at 45 and -45 degrees:
//   A = Cg cos/Dx + Cg |sin|/Dy, the upwind neighbour -Cg |sin|/Dy, rhs = Cg cos/Dx N_in.
TEST_F(WaveRow, FlatBedCoefficientsArePurePropagation) {
  auto& w = wave_def;
  const double om = 2.0 * M_PI * 0.1, k = row_wavenumber(om, 10.0);
  const double cg = row_group_speed(om, 10.0), c45 = std::cos(M_PI / 4.0);
  ROW_SIGMA(2, 1, 5, 1);
  for (int m = 1; m <= 3; ++m) {
    expect_rel(w.wvrowsets[0].sigcur(3, m), om, 1e-6, "sigma");
    expect_rel(w.wvk(3, 1, m), k, 1e-5, "k");
  }
  w.wvrowsets[0].ee(3, 3) = 2.0f;
  w.wvrowsets[0].ee(3, 1) = 3.0f;
  assemble(2, 1, 5, 1);
  // bin 3 of cell 3: variable 9
  const int p = 9;
  expect_rel(w.wvrowsets[0].wcoef(p, 1), cg * c45 / kDx + cg * c45 / kDy, 1e-4, "A");
  expect_rel(w.wvrowsets[0].wcoef(p, 2), -cg * c45 / kDy, 1e-4, "lower neighbour");
  EXPECT_EQ(w.wvrowsets[0].wcol(p, 2), 6);
  EXPECT_NEAR(w.wvrowsets[0].wcoef(p, 3), 0.0, 1e-9);
  EXPECT_EQ(w.wvrowsets[0].wcol(p, 3), 12);
  EXPECT_NEAR(w.wvrowsets[0].wcoef(p, 4), 0.0, 1e-9);
  EXPECT_EQ(w.wvrowsets[0].wcol(p, 4), 8);
  EXPECT_EQ(w.wvrowsets[0].wcol(p, 5), 0);
  expect_rel(w.wvrowsets[0].wrhs(p), cg * c45 / kDx * 2.0, 1e-4, "rhs");
  // bin 1 of cell 3: variable 7, fed from cell 4
  expect_rel(w.wvrowsets[0].wcoef(7, 1), cg * c45 / kDx + cg * c45 / kDy, 1e-4, "A bin 1");
  EXPECT_NEAR(w.wvrowsets[0].wcoef(7, 2), 0.0, 1e-9);
  expect_rel(w.wvrowsets[0].wcoef(7, 3), -cg * c45 / kDy, 1e-4, "upper neighbour");
  EXPECT_EQ(w.wvrowsets[0].wcol(7, 3), 10);
  EXPECT_EQ(w.wvrowsets[0].wcol(7, 4), 0);
  EXPECT_EQ(w.wvrowsets[0].wcol(7, 5), 8);
  expect_rel(w.wvrowsets[0].wrhs(7), cg * c45 / kDx * 3.0, 1e-4, "rhs bin 1");
}

// Depth rising by 2 m per cell across the row (cell j: 6 + 2 j m, corner line j: 5 + 2 j m),
// no current: the refraction speed of a bin's own direction
//   W(theta) = -(1/dtheta) g k dD cos(theta) / (2 sigma cosh^2(k h) Dy),   sigma = omega,
// turns the waves toward the shallow side (lower bins): W < 0, so every bin hands its action to
// the bin below at r_m = W(theta_m) cos(theta_m) dtheta / (sin theta_m - sin theta_{m-1}), the
// rate at which the sine of its direction falls as along a ray; bin 1, at the window's lower
// end, loses it at W(theta_1). On bins of 45 degrees r_2 = 1.111 W(0) and r_3 = 0.785 W(45).
TEST_F(WaveRow, DepthGradientAcrossTheRowRefracts) {
  auto& w = wave_def;
  for (int i = 1; i <= kNi; ++i)
    for (int j = 1; j <= kNj; ++j) w.wvdcase(i, j) = 6.0f + 2.0f * static_cast<float>(j);
  for (int i = 1; i <= kNi + 1; ++i)
    for (int j = 1; j <= kNj + 1; ++j) w.wvdnode(i, j) = 5.0f + 2.0f * static_cast<float>(j);
  assemble(2, 1, 5, 1);
  const double om = 2.0 * M_PI * 0.1, h = 12.0, k = row_wavenumber(om, h);
  const double dth = M_PI / 4.0;
  const double cglo = row_group_speed(om, 11.0), cghi = row_group_speed(om, 13.0);
  const double th[4] = {0.0, -M_PI / 4.0, 0.0, M_PI / 4.0};  // bins 1..3
  auto speed = [&](double the) {
    return -(1.0 / dth) * kRowG * k * 2.0 * std::cos(the) /
           (2.0 * om * std::cosh(k * h) * std::cosh(k * h) * kDy);
  };
  auto rate = [&](int m) {
    if (m == 1) return speed(th[1]);
    return speed(th[m]) * std::cos(th[m]) * dth / (std::sin(th[m]) - std::sin(th[m - 1]));
  };
  ASSERT_NEAR(rate(2) / speed(0.0), M_PI / 4.0 / std::sqrt(0.5), 1e-12);
  ASSERT_NEAR(rate(3) / speed(M_PI / 4.0), M_PI / 4.0, 1e-12);
  for (const int m : {1, 2, 3}) {
    const int p = 6 + m;  // cell 3
    const double s = std::sin(th[m]), c = std::cos(th[m]);
    const double uout = 0.5 * (cglo + cghi) * c / kDx;
    const double vlo = cglo * s / kDy, vhi = cghi * s / kDy;
    double a = uout - rate(m);
    if (vhi >= 0.0) a += vhi;
    if (vlo < 0.0) a -= vlo;
    expect_rel(w.wvrowsets[0].wcoef(p, 1), a, 2e-4, "A");
    expect_rel(w.wvrowsets[0].wcoef(p, 2), vlo >= 0.0 ? -vlo : 0.0, 2e-4, "lower cell");
    expect_rel(w.wvrowsets[0].wcoef(p, 3), vhi < 0.0 ? vhi : 0.0, 2e-4, "upper cell");
    // nothing from the bin below, whose rays turn away
    EXPECT_NEAR(w.wvrowsets[0].wcoef(p, 4), 0.0, 1e-9);
    EXPECT_EQ(w.wvrowsets[0].wcol(p, 4), m > 1 ? p - 1 : 0);
    if (m < 3) {
      expect_rel(w.wvrowsets[0].wcoef(p, 5), rate(m + 1), 2e-4, "bin above");
      EXPECT_EQ(w.wvrowsets[0].wcol(p, 5), p + 1);
    } else {
      EXPECT_EQ(w.wvrowsets[0].wcol(p, 5), 0);
    }
  }
}

// Depth falling by 2 m per row along the march (node row i: 14 - 2 i m, cell row i: 13 - 2 i m),
// no current: the refraction speed W(theta) = (1/dtheta) g k dD sin(theta) / (2 sigma cosh^2(k h)
// Dx), dD = -2 m, turns both oblique bins toward the shore normal. The bin along the march, whose
// edges at -+22.5 degrees turn toward its centre, keeps its action: nothing of it leaves for a
// neighbour (the sea straight onto a beach stays straight); each oblique bin hands it
// r = W(-+45) cos(45) dtheta / sin(45) = (pi / 4) |W(45)|.
TEST_F(WaveRow, DepthFallingAlongTheMarchTurnsTheSeaToTheNormal) {
  auto& w = wave_def;
  for (int i = 1; i <= kNi; ++i)
    for (int j = 1; j <= kNj; ++j) w.wvdcase(i, j) = 13.0f - 2.0f * static_cast<float>(i);
  for (int i = 1; i <= kNi + 1; ++i)
    for (int j = 1; j <= kNj + 1; ++j) w.wvdnode(i, j) = 14.0f - 2.0f * static_cast<float>(i);
  assemble(2, 1, 5, 1);
  const double om = 2.0 * M_PI * 0.1, h = 9.0, k = row_wavenumber(om, h);
  const double w45 = (4.0 / M_PI) * kRowG * k * 2.0 * std::sin(M_PI / 4.0) /
                     (2.0 * om * std::cosh(k * h) * std::cosh(k * h) * kDx);
  const double uout = row_group_speed(om, 8.0) / kDx;
  const int p = 6 + 2;  // cell 3, the bin along the march
  expect_rel(w.wvrowsets[0].wcoef(p, 1), uout, 2e-4, "A: no refraction out of the bin");
  expect_rel(w.wvrowsets[0].wcoef(p, 4), -M_PI / 4.0 * w45, 2e-4, "from the bin at -45");
  expect_rel(w.wvrowsets[0].wcoef(p, 5), -M_PI / 4.0 * w45, 2e-4, "from the bin at 45");
  EXPECT_EQ(w.wvrowsets[0].wcol(p, 4), p - 1);
  EXPECT_EQ(w.wvrowsets[0].wcol(p, 5), p + 1);
  // the oblique bins lose their action at that rate (the upper face's group speed the mean of
  // its corners, 10 and 8 m deep)
  const double cgo = row_group_speed(om, 8.0), cgl = 0.5 * (row_group_speed(om, 10.0) + cgo);
  const double a3 =
      cgo * std::cos(M_PI / 4.0) / kDx + cgl * std::sin(M_PI / 4.0) / kDy + M_PI / 4.0 * w45;
  expect_rel(w.wvrowsets[0].wcoef(p + 1, 1), a3, 2e-4, "A of the bin at 45");
}

// ---- energy of a straight-crested wave across a flat row

// Dense Gaussian elimination of the assembled system (small: 15 variables).
std::vector<double> row_dense_solve(int nunk) {
  const auto& w = wave_def;
  std::vector<std::vector<double>> a(nunk, std::vector<double>(nunk + 1, 0.0));
  for (int p = 1; p <= nunk; ++p) {
    for (int s = 1; s <= 5; ++s) {
      const int q = w.wvrowsets[0].wcol(p, s);
      if (q >= 1) a[p - 1][q - 1] += w.wvrowsets[0].wcoef(p, s);
    }
    a[p - 1][nunk] = w.wvrowsets[0].wrhs(p);
  }
  for (int c = 0; c < nunk; ++c) {
    int piv = c;
    for (int r = c + 1; r < nunk; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    std::swap(a[c], a[piv]);
    for (int r = 0; r < nunk; ++r) {
      if (r == c) continue;
      const double f = a[r][c] / a[c][c];
      for (int k = c; k <= nunk; ++k) a[r][k] -= f * a[c][k];
    }
  }
  std::vector<double> x(nunk);
  for (int p = 0; p < nunk; ++p) x[p] = a[p][nunk] / a[p][p];
  return x;
}

TEST_F(WaveRow, StraightCrestedWaveKeepsItsEnergyOverAFlatRow) {
  auto& w = wave_def;
  // Energy 0.01 m^2 in the bin along the march in every cell of row 1.
  for (int j = 1; j <= kNj; ++j) w.wvspec(j, 1, 2) = 0.01f;
  ROW_SIGMA(2, 1, 5, 1);
  for (int j = 1; j <= kNj; ++j)
    for (int m = 1; m <= 3; ++m)
      w.wvrowsets[0].ee(j, m) = w.wvspec(j, 1, m) / w.wvrowsets[0].sigprev(j, m);
  const int nunk = assemble(2, 1, 5, 1);
  const auto x = row_dense_solve(nunk);
  for (int j = 1; j <= kNj; ++j)
    for (int m = 1; m <= 3; ++m) {
      const double e = x[(j - 1) * 3 + (m - 1)] * w.wvrowsets[0].sigcur(j, m);
      EXPECT_NEAR(e, m == 2 ? 0.01 : 0.0, 1e-7) << "cell " << j << " bin " << m;
    }
}

// The whole row solve without a solver keeps the entering action; on a flat bed that is the
// entering energy: the row leaves as it came, frequency by frequency, with its total in erow;
// a dry cell beyond the segments gets nothing.
TEST_F(WaveRow, RowSolveCarriesTheRowAcrossAFlatBed) {
  auto& w = wave_def;
  set_codes(2, {2, 1, 1, 1, 0});
  for (int j = 1; j <= kNj; ++j) {
    w.wvspec(j, 1, 2) = 0.01f;
    w.wvspec(j, 2, 1) = 0.002f;
    w.wvspec(j, 2, 3) = 0.003f;
  }
  WAVE_ROW_SOLVE(2, 1);
  EXPECT_EQ(w.wvmask(2, 4), 5);  // the wall before the dry end
  for (int j = 1; j <= 4; ++j) {
    EXPECT_NEAR(w.wvspec(j, 1, 2), 0.01f, 1e-8) << j;
    EXPECT_NEAR(w.wvspec(j, 2, 1), 0.002f, 1e-8) << j;
    EXPECT_NEAR(w.wvspec(j, 2, 3), 0.003f, 1e-8) << j;
    EXPECT_NEAR(w.erow(j, 0), 0.015f, 1e-7) << j;
  }
  for (int f = 1; f <= 2; ++f)
    for (int m = 1; m <= 3; ++m) EXPECT_EQ(w.wvspec(5, f, m), 0.0f);
  EXPECT_EQ(w.erow(5, 0), 0.0f);
}

// With the solvers: a uniform oblique wave (bin 3, 45 degrees) on a flat bed between open edges
// leaves the row as it entered (what leaves a cell across the row is what enters it from the
// cell before, and the open edges copy the cell's own value), for each solver.
TEST_F(WaveRow, SolvedRowCarriesAnObliqueWaveUnchanged) {
  auto& w = wave_def;
  for (const int solver : {0, 1, 2}) {
    wave_opts.isolv = solver;
    w.wvspec.fill(0.0f);
    for (int j = 1; j <= kNj; ++j) {
      w.wvspec(j, 1, 3) = 0.02f;
      w.wvspec(j, 2, 3) = 0.01f;
    }
    for (int i = 1; i <= kNi; ++i) set_codes(i, {2, 1, 1, 1, 2});
    ConsoleCapture con;
    WAVE_ROW_SOLVE(2, 1);
    EXPECT_EQ(con.output(), "") << "solver " << solver;
    for (int j = 1; j <= kNj; ++j) {
      EXPECT_NEAR(w.wvspec(j, 1, 3), 0.02f, 2e-6) << "solver " << solver << " cell " << j;
      EXPECT_NEAR(w.wvspec(j, 2, 3), 0.01f, 1e-6) << "solver " << solver << " cell " << j;
      EXPECT_EQ(w.wvspec(j, 1, 1), 0.0f);
      EXPECT_NEAR(w.erow(j, 0), 0.03f, 3e-6) << "solver " << solver << " cell " << j;
    }
  }
}

// A failed solve is printed and counted alike however many threads solve the row's frequencies
// side by side: a density that is not a number entering one cell keeps every sweep's largest
// change infinite, so GSR stops at its sweep limit (10000 on this grid, whose header width is
// below 0.5 m) in both frequencies, and the cell keeps no number.
TEST_F(WaveRow, FailedSolvesAreReportedAlikeOnAnyThreadCount) {
  auto& w = wave_def;
  wave_opts.isolv = 0;
  for (const int n : {1, 4}) {
    omp_set_num_threads(n);
    wave_alloc_row_sets(n);
    w.wvspec.fill(0.0f);
    for (int j = 1; j <= kNj; ++j)
      for (int f = 1; f <= 2; ++f) w.wvspec(j, f, 2) = 0.01f;
    for (int f = 1; f <= 2; ++f) w.wvspec(3, f, 2) = std::nanf("");
    w.wvsolvefail = 0;
    ConsoleCapture con;
    WAVE_ROW_SOLVE(2, 1);
    EXPECT_EQ(con.output(), "GSR TYPE 2: 2 10000 inf\nGSR TYPE 2: 2 10000 inf\n") << n;
    EXPECT_EQ(w.wvsolvefail, 2) << n;
    EXPECT_TRUE(std::isnan(w.erow(3, 0))) << n;
  }
}

// Under a 10 m/s wind along the march the wind-sea floor lifts a nearly calm entering sea far
// above its entering energy; without a solve the limiter then caps every cell at
// L = 1 + 0.5 tanh(h / 5) times its entering bins (L = 1.48201 at 10 m).
TEST_F(WaveRow, LimiterCapsTheGainUnderWind) {
  auto& w = wave_def;
  w.wvws = 10.0f;
  w.wvwd = 0.0f;
  w.wvomp = 0.3f;
  w.wvwdist.fill(1.0f);
  for (int j = 1; j <= kNj; ++j) w.wvspec(j, 1, 2) = 1e-4f;
  WAVE_ROW_SOLVE(2, 1);
  const double lim = 1.0 + 0.5 * std::tanh(2.0);
  for (int j = 1; j <= kNj; ++j) {
    EXPECT_NEAR(w.wvspec(j, 1, 2), 1e-4 * lim, 1e-9) << j;
    EXPECT_EQ(w.wvspec(j, 1, 1), 0.0f);
    EXPECT_EQ(w.wvspec(j, 2, 3), 0.0f);
  }
}

TEST_F(WaveRow, DryRowStoresNoEnergy) {
  auto& w = wave_def;
  set_codes(2, {0, 0, 0, 0, 0});
  for (int j = 1; j <= kNj; ++j)
    for (int f = 1; f <= 2; ++f)
      for (int m = 1; m <= 3; ++m) w.wvspec(j, f, m) = 0.5f;
  WAVE_ROW_SOLVE(2, 1);
  for (int j = 1; j <= kNj; ++j) {
    EXPECT_EQ(w.erow(j, 0), 0.0f);
    for (int f = 1; f <= 2; ++f)
      for (int m = 1; m <= 3; ++m) EXPECT_EQ(w.wvspec(j, f, m), 0.0f);
  }
}

// A current below 0.01 m/s is left out: one dispersion call per cell gives every bin the value
// the call for that bin gives.
TEST_F(WaveRow, WeakCurrentGivesEveryBinItsOwnValue) {
  auto& w = wave_def;
  w.wvcu(2, 3) = 0.006f;
  w.wvcv(2, 3) = -0.005f;
  ROW_SIGMA(2, 1, 5, 2);
  const float om = w.twopi * w.wvfreq(2);
  for (int m = 1; m <= 3; ++m) {
    float c, cg, s, k;
    DISPERSION_CURRENT(w.wvtheta(m), 10.0f, 0.006f, -0.005f, om, c, cg, s, k);
    EXPECT_EQ(w.wvrowsets[0].sigcur(3, m), s) << m;
    EXPECT_EQ(w.wvk(3, 2, m), k) << m;
  }
}

// The coefficients do not depend on the number of threads: a 40-cell row with a depth
// gradient and currents, assembled on one and on four threads.
TEST_F(WaveRow, AssemblyIsTheSameOnAnyThreadCount) {
  auto& w = wave_def;
  w.wvni = 3;
  w.wvnj = 40;
  wave_alloc_fields();
  wave_alloc_march();
  w.wvdxc.fill(kDx);
  w.wvdyc.fill(kDy);
  w.wvper.fill(8.0f);
  w.wvhgt1.fill(1.0f);
  w.thmean.fill(0.1f);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 40; ++j) {
      w.wvdcase(i, j) = 3.0f + 0.2f * static_cast<float>(j) + static_cast<float>(i);
      w.wvcu(i, j) = 0.3f * std::sin(0.3f * static_cast<float>(j));
      w.wvcv(i, j) = 0.2f * std::cos(0.2f * static_cast<float>(j + i));
      w.wvmask(i, j) = j == 1 || j == 40 ? 2 : 1;
    }
    for (int j = 1; j <= 41; ++j) {
      w.wvdnode(i, j) = 3.0f + 0.2f * static_cast<float>(j) + static_cast<float>(i);
      w.wvcun(i, j) = 0.3f * std::sin(0.31f * static_cast<float>(j));
      w.wvcvn(i, j) = 0.2f * std::cos(0.21f * static_cast<float>(j + i));
    }
  }
  for (int j = 1; j <= 41; ++j) {
    w.wvdnode(4, j) = w.wvdnode(3, j) + 1.0f;
    w.wvcun(4, j) = w.wvcun(3, j);
    w.wvcvn(4, j) = w.wvcvn(3, j);
  }
  wave_opts.akap = 0.5f;
  w.inodiff = 1;
  for (int j = 1; j <= 40; ++j)
    for (int m = 1; m <= 3; ++m) w.wvrowsets[0].ee(j, m) = 0.01f * static_cast<float>(j + m);
  const auto ee0 = w.wvrowsets[0].ee;
  auto run = [&](int threads) {
    omp_set_num_threads(threads);
    w.wvrowsets[0].ee = ee0;
    assemble(2, 1, 40, 1);
    return std::make_pair(w.wvrowsets[0].wcoef, w.wvrowsets[0].wrhs);
  };
  const auto one = run(1);
  const auto four = run(4);
  ASSERT_EQ(one.first.size(), four.first.size());
  EXPECT_EQ(std::memcmp(one.first.data(), four.first.data(), one.first.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(one.second.data(), four.second.data(), one.second.size() * sizeof(float)),
            0);
}

}  // namespace
}  // namespace zor
