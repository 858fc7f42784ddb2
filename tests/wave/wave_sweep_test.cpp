// The backward-reflection sweep on a pass filled directly: a flat channel 10 m deep, 5 cells
// of 10 m wide, with waves of 8 s and 0.5 m in one direction bin of 5 degrees along the
// march, and backward-reflecting cells (a quay at the channel's end, or a partial reflector
// across it). On a flat bed without wind, friction or breaking the reflected waves keep
// their height, Kr times the incident one, all the way seaward.
#include "wave/wave_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "support/test_support.h"
#include "support/wave_input_fixture.h"
#include "support/wave_theory.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

constexpr double kSwG = 9.806;
constexpr double kSwPi = 3.14159265358979;

// Counts the lines of `text` that are exactly `line`.
int count_lines(const std::string& text, const std::string& line) {
  int n = 0;
  for (const auto& l : test::lines_of(text))
    if (l == line) ++n;
  return n;
}

// Smallest turn (degrees) between two directions.
double turn_between(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

class Sweep : public test::WaveInputTest {
 protected:
  // A flat channel of ni rows of depth h (rows of 10 m, cells of 10 m, open edges), waves of
  // height hs and 8 s in bin 18 (along the march) of 35 bins of 5 degrees; reflecting cells
  // given by (row, cell, Kr, angle); irs as given.
  void channel(int ni, float h, float hs, const std::vector<std::vector<float>>& refl,
               int irs = 0) {
    auto& w = wave_def;
    auto& o = wave_opts;
    const int nj = 5;
    o.iarkr = 1;
    o.irs = irs;
    o.iwvbk = 2;
    o.isolv = 0;
    w.wvni = ni;
    w.wvnj = nj;
    w.wvnf0 = 1;
    w.wvnd0 = 35;
    wave_alloc_fields();
    wave_alloc_spectra();
    wave_alloc_march();
    w.ni = ni;
    w.nj = nj;
    w.wvnf = 1;
    w.wvnd1 = 1;
    w.wvnd = 35;
    w.wvfreq(1) = 0.125f;
    w.wvdf(1) = 0.025f;
    w.wvdtheta = 5.0f * w.deg2rad;
    for (int m = 1; m <= 35; ++m) {
      w.wvtheta(m) = static_cast<float>(m) * w.wvdtheta - w.pi2;
      w.wvcosth(m) = std::cos(w.wvtheta(m));
      w.wvsinth(m) = std::sin(w.wvtheta(m));
    }
    w.bspec(1, 18) = (hs / 4.0f) * (hs / 4.0f);
    w.wvbfac.fill(1.0f);
    w.wvhs0 = hs;
    w.wvtp = 8.0f;
    w.wvl0 = 1.56f * 64.0f;
    w.ipeak = 1;
    w.wvdx0 = 10.0f;
    w.wvdxc.fill(10.0f);
    w.wvdyc.fill(10.0f);
    w.wvdcase.fill(h);
    w.wvdnode.fill(h);
    w.wvdmax = h;
    w.wvdrowmin.fill(h);
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) w.wvmask(i, j) = (j == 1 || j == nj) ? 2 : 1;
    w.ibrefl = 1;
    w.nbrc = static_cast<int>(refl.size());
    w.ijbrc.resize(2, std::max(w.nbrc, 1));
    w.cbrc.resize(std::max(w.nbrc, 1));
    w.abrc.resize(std::max(w.nbrc, 1));
    w.refspec.resize(std::max(w.nbrc, 1), 3, 35);
    for (int m = 1; m <= w.nbrc; ++m) {
      const auto& c = refl[static_cast<std::size_t>(m - 1)];
      w.ijbrc(1, m) = static_cast<int>(c[0]);
      w.ijbrc(2, m) = static_cast<int>(c[1]);
      w.cbrc(m) = c[2];
      w.abrc(m) = c[3];
    }
  }
  // Cells 1..5 of row i reflecting with Kr and the wall angle a.
  static std::vector<std::vector<float>> row_of(int i, float kr, float a) {
    std::vector<std::vector<float>> r;
    for (int j = 1; j <= 5; ++j) r.push_back({static_cast<float>(i), static_cast<float>(j), kr, a});
    return r;
  }
  // Runs the pass; returns the console.
  static std::string march() {
    ConsoleCapture con;
    WAVE_INIT_SPECTRA();
    int inodiff = 1;
    WAVE_PROPAGATE(inodiff);
    return con.output();
  }
};

// A quay with Kr 0.5 at the end of the channel: the heading once, the row lines every 25 rows;
// seaward the reflected height is half the incident one and travels back (180 degrees); the
// forward field is the incident wave's.
TEST_F(Sweep, QuayReflectsHalfTheHeightSeaward) {
  channel(30, 10.0f, 0.5f, row_of(30, 0.5f, 0.0f));
  const std::string out = march();
  EXPECT_EQ(count_lines(out, "*** Backward Reflection Calculation ***"), 1) << out;
  EXPECT_EQ(count_lines(out, "Calc. Backward Reflection at 1"), 1);
  EXPECT_EQ(count_lines(out, "Calc. Backward Reflection at 26"), 1);
  EXPECT_EQ(count_lines(out, "Calc. Backward Reflection at 2"), 0);
  const auto& w = wave_def;
  for (int i : {1, 10, 20, 30}) {
    EXPECT_NEAR(w.wvhgt1(i, 3), 0.5, 0.01) << i;
    EXPECT_NEAR(w.wvhgt2(i, 3) / w.wvhgt1(i, 3), 0.5, 0.025) << i;
    EXPECT_NEAR(turn_between(w.wvdir2(i, 3), 180.0), 0.0, 0.5) << i;
    EXPECT_NEAR(w.wvper2(i, 3), 8.0, 1e-4) << i;
  }
  // the sweep flags and the reflection switch as the next call expects them
  EXPECT_EQ(w.isweep2, 0);
  EXPECT_EQ(w.ibrefl, 1);
}

// Backward reflection on but no reflecting cell: no sweep, no heading, no second field.
TEST_F(Sweep, NoReflectingCellsNoSweep) {
  channel(10, 10.0f, 0.5f, {});
  const std::string out = march();
  EXPECT_EQ(out.find("Backward Reflection"), std::string::npos) << out;
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(wave_def.wvhgt2(i, 3), 0.0f) << i;
  EXPECT_EQ(wave_def.isweep1, 0);
}

// A dry bar across row 6 ends the march there (no height on a row at least half-way): the
// quay on row 9 of the lagoon behind is never reached and reflects nothing, not the spectrum
// an earlier case left there.
TEST_F(Sweep, QuayNotReachedReflectsNothing) {
  channel(10, 10.0f, 0.5f, row_of(9, 1.0f, 0.0f));
  auto& w = wave_def;
  for (int j = 1; j <= 5; ++j) {
    w.wvdcase(6, j) = 0.0f;
    w.wvmask(6, j) = 0;
  }
  for (int m = 1; m <= 5; ++m) w.refspec(m, 1, 18) = 0.015625f;
  const std::string out = march();
  EXPECT_EQ(count_lines(out, "Column 6"), 1) << out;
  EXPECT_EQ(count_lines(out, "Column 7"), 0) << out;
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(w.wvhgt2(i, 3), 0.0f) << i;
}

// The bins of the reflected spectrum: 2 x angle over the 5-degree bin, to the nearest bin
// (half a bin away from zero, alike for negative angles).
TEST_F(Sweep, ReflectedBinShiftRoundsToTheNearestBin) {
  wave_def.wvdtheta = 5.0f * 0.017453292f;
  struct Case {
    float angle;
    int shift;
  };
  for (const Case c :
       {Case{0.0f, 0}, Case{4.0f, 2}, Case{-4.0f, -2}, Case{1.0f, 0}, Case{-1.0f, 0}, Case{1.5f, 1},
        Case{-1.5f, -1}, Case{10.0f, 4}, Case{11.0f, 4}, Case{-12.0f, -5}, Case{45.0f, 18}})
    EXPECT_EQ(wave_reflection_shift(c.angle), c.shift) << c.angle;
}

// At the quay: Kr^2 of the incident energy leaves in the mirrored bins. A wall of 4 degrees
// sends the waves of bin 18 (0 degrees) into bin 16, -10 degrees on the mirrored grid, which is
// -170 degrees on the forward one; -4 degrees gives bin 20 and 170 degrees. A coefficient of 0,
// or an angle that turns every bin out of the window, reflects nothing.
TEST_F(Sweep, ReflectedEnergyAtTheQuayByCoefficientAndAngle) {
  struct Case {
    float kr, angle;
    double height, dir;  // at the quay's row, cell 3
  };
  for (const Case c :
       {Case{0.5f, 0.0f, 0.25, 180.0}, Case{1.0f, 0.0f, 0.5, 180.0}, Case{0.5f, 4.0f, 0.25, -170.0},
        Case{0.5f, -4.0f, 0.25, 170.0}, Case{0.0f, 0.0f, 0.0, 0.0}, Case{1.0f, 45.0f, 0.0, 0.0}}) {
    channel(6, 10.0f, 0.5f, row_of(6, c.kr, c.angle));
    march();
    const auto& w = wave_def;
    EXPECT_NEAR(w.wvhgt2(6, 3), c.height, 0.02 * c.height + 1e-6) << c.kr << " " << c.angle;
    if (c.height > 0.0) {
      EXPECT_NEAR(turn_between(w.wvdir2(6, 3), c.dir), 0.0, 0.5) << c.kr << " " << c.angle;
    }
  }
}

// The reflected height is capped so that the forward and the reflected heights together stay
// within the depth: with a forward height of 9.99 m in 10 m at the quay, Kr 1 gives
// sqrt(10^2 - 9.99^2) = 0.44710 m (less than the 0.5 m sent back), carried seaward.
TEST_F(Sweep, ReflectedHeightCappedByTheDepth) {
  channel(8, 10.0f, 0.5f, row_of(8, 1.0f, 0.0f));
  auto& w = wave_def;
  WAVE_INIT_SPECTRA();
  int inodiff = 1;
  wave_opts.iarkr = 0;  // the forward march alone, then the sweep by hand
  {
    ConsoleCapture con;
    WAVE_PROPAGATE(inodiff);
  }
  wave_opts.iarkr = 1;
  for (int m = 1; m <= 5; ++m) {
    for (int d = 1; d <= 35; ++d) w.refspec(m, 1, d) = 0.0f;
    w.refspec(m, 1, 18) = 0.015625f;
  }
  for (int j = 1; j <= 5; ++j) w.wvhgt1(8, j) = 9.99f;
  {
    ConsoleCapture con;
    wave_backward_sweep(inodiff);
  }
  EXPECT_NEAR(w.wvhgt2(8, 3), std::sqrt(100.0 - 9.99 * 9.99), 2e-3);
  EXPECT_NEAR(w.wvhgt2(4, 3), std::sqrt(100.0 - 9.99 * 9.99), 0.02 * 0.4471);
}

// A partial reflector across the middle of the channel (row 10 of 20, Kr 0.5): the reflected
// waves exist seaward of it only; there the radiation stresses of the two wave trains add
// (Sxx = g E (2n - 1/2) with E the sum of their energies, Sxy of the opposed trains 0), behind
// it they are the forward waves' alone.
TEST_F(Sweep, PartialReflectorSendsWavesSeawardOnly) {
  channel(20, 10.0f, 0.5f, row_of(10, 0.5f, 0.0f), 1);
  march();
  const auto& w = wave_def;
  const double omega = 2.0 * kSwPi / 8.0, h = 10.0;
  const double k = test::dispersion_root(omega, h, 0.0, kSwG);
  const double n = 0.5 * (1.0 + 2.0 * k * h / std::sinh(2.0 * k * h));
  for (int i = 1; i <= 20; ++i) {
    const double hf = w.wvhgt1(i, 3), hr = w.wvhgt2(i, 3);
    if (i <= 10) {
      EXPECT_NEAR(hr / hf, 0.5, 0.025) << i;
    } else {
      EXPECT_EQ(hr, 0.0) << i;
    }
    const double e = (hf / 4.0) * (hf / 4.0) + (hr / 4.0) * (hr / 4.0);
    EXPECT_NEAR(w.wsxx(i, 3), kSwG * e * (2.0 * n - 0.5), 0.02 * kSwG * e * (2.0 * n - 0.5)) << i;
    EXPECT_NEAR(w.wsyy(i, 3), kSwG * e * (n - 0.5), 0.02 * kSwG * e * (2.0 * n - 0.5)) << i;
    EXPECT_NEAR(w.wsxy(i, 3), 0.0, 1e-3 * kSwG * e) << i;
  }
}

// The sweep gives the grid back as the forward march left it: depths, corner depths,
// currents, widths, cell flags, the forward-reflection cells and the forward march's breaking
// flags and dissipation (the sweep's own breaking of the reflected waves is not kept).
TEST_F(Sweep, SweepGivesTheGridBack) {
  channel(6, 10.0f, 0.5f, row_of(6, 0.5f, 0.0f));
  auto& w = wave_def;
  for (int i = 1; i <= 6; ++i) {
    w.wvdxc(i) = 9.0f + static_cast<float>(i);
    for (int j = 1; j <= 5; ++j) {
      w.wvdcase(i, j) = 12.0f - 0.3f * static_cast<float>(i) + 0.01f * static_cast<float>(j);
      w.wvcu(i, j) = 0.01f * static_cast<float>(i);
      w.wvcv(i, j) = 0.02f * static_cast<float>(j);
    }
  }
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 6; ++j) {
      w.wvdnode(i, j) = 12.1f - 0.3f * static_cast<float>(i);
      w.wvcun(i, j) = 0.01f * static_cast<float>(i);
      w.wvcvn(i, j) = 0.02f * static_cast<float>(j);
    }
  w.nfrc = 1;
  w.ijfrc.resize(2, 1);
  w.ijfrc(1, 1) = 2;
  w.ijfrc(2, 1) = 5;
  w.afrc.resize(1, 12.0f);
  w.cfrc.resize(1, 0.5f);
  WAVE_INIT_SPECTRA();
  int inodiff = 1;
  wave_opts.iarkr = 0;
  {
    ConsoleCapture con;
    WAVE_PROPAGATE(inodiff);
  }
  w.wvbrk(3, 2) = 1;
  w.wvdiss(3, 2) = -0.25f;
  for (int m = 1; m <= 5; ++m) w.refspec(m, 1, 18) = 0.015625f;
  struct Kept {
    Array2<float> wvdcase, wvcu, wvcv, wvdiss, wvdnode, wvcun, wvcvn;
    Array2<int> wvmask, wvbrk;
    Array1<float> wvdxc;
  } const before{w.wvdcase, w.wvcu,  w.wvcv,   w.wvdiss, w.wvdnode,
                 w.wvcun,   w.wvcvn, w.wvmask, w.wvbrk,  w.wvdxc};
  wave_opts.iarkr = 1;
  {
    ConsoleCapture con;
    wave_backward_sweep(inodiff);
  }
  auto same2 = [](const auto& a, const auto& b, int n1, int n2, const char* what) {
    for (int i = 1; i <= n1; ++i)
      for (int j = 1; j <= n2; ++j) EXPECT_EQ(a(i, j), b(i, j)) << what << " " << i << " " << j;
  };
  same2(w.wvdcase, before.wvdcase, 6, 5, "depth");
  same2(w.wvcu, before.wvcu, 6, 5, "u");
  same2(w.wvcv, before.wvcv, 6, 5, "v");
  same2(w.wvmask, before.wvmask, 6, 5, "flag");
  same2(w.wvbrk, before.wvbrk, 6, 5, "breaking");
  same2(w.wvdiss, before.wvdiss, 6, 5, "dissipation");
  same2(w.wvdnode, before.wvdnode, 7, 6, "corner depth");
  same2(w.wvcun, before.wvcun, 7, 6, "corner u");
  same2(w.wvcvn, before.wvcvn, 7, 6, "corner v");
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(w.wvdxc(i), before.wvdxc(i)) << i;
  EXPECT_EQ(w.ijfrc(1, 1), 2);
  EXPECT_EQ(w.afrc(1), 12.0f);
  EXPECT_GT(w.wvhgt2(3, 3), 0.0f);
}

// The filtered heights of the run-up limit (irs 2) over the first row of 0.5 m waves, from
// the case's height: the slow one follows a height within 5 % of it (0.51 m: the mean of the
// two) and ignores a jump (0.6 m stays); the quick one weighs the row by two thirds.
TEST_F(Sweep, FilteredHeightsOfTheRunupLimit) {
  struct Case {
    float hs0;
    bool follows;
  };
  for (const Case c : {Case{0.51f, true}, Case{0.6f, false}}) {
    channel(1, 10.0f, 0.5f, {}, 2);
    auto& w = wave_def;
    w.wvhs0 = c.hs0;
    march();
    const double H = w.wvhgt1(1, 3);
    EXPECT_NEAR(H, 0.5, 0.005);
    EXPECT_NEAR(w.hfilt2(3), c.follows ? (c.hs0 + H) / 2.0 : c.hs0, 1e-6) << c.hs0;
    EXPECT_NEAR(w.hfilt3(3), 0.6666 * H + 0.3333 * c.hs0, 1e-6) << c.hs0;
  }
}

// The mirror along the march on a 3 x 2 pass: row i goes to row 4 - i, node row p (the
// seaward corner of cell p) to node row 5 - p; the components along the march change sign
// (the middle row's too), those across it do not; widths reversed; a forward-reflection cell
// of row 1 goes to row 3 with its wall angle negated; the radiation-stress sums move with
// their rows. Mirroring twice gives the pass back.
TEST_F(Sweep, MirrorAlongTheMarch) {
  auto& w = wave_def;
  test::size_wave_case(3, 2, 1, 1);
  for (auto* a : {&w.wvdcase, &w.wvcu, &w.wvcv, &w.wsxx})
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) (*a)(i, j) = static_cast<float>(10 * i + j);
  for (auto* a : {&w.wvdnode, &w.wvcun, &w.wvcvn})
    for (int p = 1; p <= 4; ++p)
      for (int j = 1; j <= 3; ++j) (*a)(p, j) = static_cast<float>(10 * p + j);
  w.wvdxc(1) = 1.0f;
  w.wvdxc(2) = 2.0f;
  w.wvdxc(3) = 3.0f;
  w.nfrc = 1;
  w.ijfrc.resize(2, 1);
  w.ijfrc(1, 1) = 1;
  w.ijfrc(2, 1) = 2;
  w.afrc.resize(1, 20.0f);

  wave_mirror_pass();
  EXPECT_EQ(w.wvdcase(1, 2), 32.0f);
  EXPECT_EQ(w.wvdcase(2, 1), 21.0f);
  EXPECT_EQ(w.wvdcase(3, 1), 11.0f);
  EXPECT_EQ(w.wvcu(1, 1), -31.0f);
  EXPECT_EQ(w.wvcu(2, 2), -22.0f);
  EXPECT_EQ(w.wvcv(1, 1), 31.0f);
  EXPECT_EQ(w.wsxx(3, 2), 12.0f);
  EXPECT_EQ(w.wvdnode(1, 3), 43.0f);
  EXPECT_EQ(w.wvdnode(2, 1), 31.0f);
  EXPECT_EQ(w.wvdnode(4, 2), 12.0f);
  EXPECT_EQ(w.wvcun(1, 1), -41.0f);
  EXPECT_EQ(w.wvcun(3, 1), -21.0f);
  EXPECT_EQ(w.wvcvn(4, 3), 13.0f);
  EXPECT_EQ(w.wvdxc(1), 3.0f);
  EXPECT_EQ(w.wvdxc(3), 1.0f);
  EXPECT_EQ(w.ijfrc(1, 1), 3);
  EXPECT_EQ(w.ijfrc(2, 1), 2);
  EXPECT_EQ(w.afrc(1), -20.0f);

  wave_mirror_pass();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(w.wvdcase(i, j), static_cast<float>(10 * i + j));
      EXPECT_EQ(w.wvcu(i, j), static_cast<float>(10 * i + j));
    }
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(w.wvcun(p, 2), static_cast<float>(10 * p + 2));
  EXPECT_EQ(w.ijfrc(1, 1), 1);
  EXPECT_EQ(w.afrc(1), 20.0f);
}

// Cell flags of the sweep from the forward flag t and the flag t2 of the next cell along the
// forward march: open edges (2) and closed blocked edges (9) close (3), walls without inflow
// (6, 7) take their inflow back (4, 5); wet cells, closed edges and walls (1, 3, 4, 5) lose
// their inflow (8, 9, 6, 7) when the cell ahead is not wet (1 to 5), except at a reflecting
// cell; other flags stay.
TEST_F(Sweep, CellFlagsOfTheSweep) {
  struct Case {
    int t, t2;
    bool refl;
    int want;
  };
  for (const Case c :
       {Case{2, 1, false, 3}, Case{9, 0, false, 3}, Case{6, 1, false, 4}, Case{7, 0, false, 5},
        Case{1, 1, false, 1}, Case{1, 5, false, 1}, Case{1, 0, false, 8}, Case{1, 6, false, 8},
        Case{1, 0, true, 1}, Case{3, 0, false, 9}, Case{3, 2, false, 3}, Case{4, 8, false, 6},
        Case{4, 8, true, 4}, Case{5, -1, false, 7}, Case{0, 1, false, 0}, Case{8, 1, false, 8},
        Case{-1, 0, false, -1}})
    EXPECT_EQ(wave_sweep_code(c.t, c.t2, c.refl), c.want) << c.t << " " << c.t2 << " " << c.refl;
}

}  // namespace
}  // namespace zor
