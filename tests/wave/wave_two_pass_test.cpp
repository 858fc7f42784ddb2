// Two passes with backward reflection, through the program: a flat channel 10 m deep, 12 rows
// of 10 m by 5 cells, cut across by a quay (row 7 dry). The first pass brings waves of 0.5 m
// and 8 s from the first row; the second pass, on the grid turned by 180 degrees, waves of
// 0.3 m and 6.67 s from the last row. Each pass's waves reach the quay from its own side and
// half of their height (Kr = 0.5) is sent back. The case of both passes is set against the
// cases of each pass alone (the other file's spectrum empty): each pass keeps its own fields,
// reflection included, and the second pass combines them with the first's on its own grid,
// energies added.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "base/array.h"
#include "base/input_files.h"
#include "support/run_fixture.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

constexpr int kTpNi = 12, kTpNj = 5, kTpQuay = 7;

// The final fields of a case as the program leaves them (cells of the second pass's grid).
struct TpFields {
  Array2<float> h, t, d, fx, fy;
};

class TwoPassRun : public test::WaveProgramRun {
 protected:
  // Runs the channel with first-pass waves of height h1 and second-pass waves of height h2
  // (0: the file's densities all zero), backward reflection as given; the fields of the last
  // case.
  TpFields run(double h1, double h2, bool reflect, std::string& console) {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    clear_input_files();
    test::write_file(dir / "tp.sim",
                     "ZOR       0.0 0.0 0.0\nOPTS  tp.opt\nDEP   tp.dep\nSPEC  tp.spc\n"
                     "SPEC2 tp2.spc\nWAVE  tp_wavfld\nPLOV  tp.h5\n");
    test::write_file(dir / "tp.opt", std::string("1       !iprp\n2       !ibre\n2       !iview\n") +
                                         (reflect ? "1" : "0") +
                                         "       !iarkr\n0.5     !arkr\n2       !iwvb\n");
    std::ostringstream dep;
    dep << kTpNi << " " << kTpNj << " 10.0\n";
    for (int j = kTpNj; j >= 1; --j)
      for (int i = 1; i <= kTpNi; ++i)
        dep << (i == kTpQuay ? -1.0 : 10.0) << (i < kTpNi ? " " : "\n");
    test::write_file(dir / "tp.dep", dep.str());
    // 35 bins of 180/35 degrees in a two-pass case, bin 18 along the march; the energy in one
    // frequency: 0.125 Hz for the first pass, 0.15 Hz for the second.
    const double dth = 3.14159265358979 / 35.0, df = 0.025;
    auto densities = [&](double hs, int k) {
      std::ostringstream s;
      const double dens = (hs / 4.0) * (hs / 4.0) / (df * dth);
      for (int f = 1; f <= 3; ++f)
        for (int d = 1; d <= 35; ++d)
          s << (f == k && d == 18 ? dens : 0.0) << (d < 35 ? " " : "\n");
      return s.str();
    };
    test::write_file(dir / "tp.spc",
                     "3 35\n0.1 0.125 0.15\n1 0.0 0.0 0.125 0.0\n" + densities(h1, 2));
    test::write_file(dir / "tp2.spc",
                     "3 35\n0.1 0.125 0.15\n1 0.0 0.0 0.15 0.0 0.0 0.0 0.0\n" + densities(h2, 3));
    EXPECT_EQ(test::run_program((dir / "tp.sim").string(), console), 0) << console;
    const auto& w = wave_def;
    return {w.wvhgt, w.wvper, w.wvdir, w.wvefx, w.wvefy};
  }
};

// Group speed of linear waves of period T in depth h (g = 9.806).
double tp_group_speed(double T, double h) {
  const double g = 9.806, w = 2.0 * 3.14159265358979 / T;
  double k = w * w / g;
  for (int n = 0; n < 200; ++n) k = w * w / (g * std::tanh(k * h));
  const double c = w / k;
  return 0.5 * c * (1.0 + 2.0 * k * h / std::sinh(2.0 * k * h));
}

// The smallest turn between two directions (degrees).
double tp_turn(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

TEST_F(TwoPassRun, EachPassKeepsItsFieldsAndTheCaseAddsTheirEnergies) {
  std::string console;
  const TpFields both = run(0.5, 0.3, true, console);
  EXPECT_NE(console.find("*** Backward Reflection Calculation ***"), std::string::npos) << console;
  const TpFields first = run(0.5, 0.0, true, console);
  const TpFields second = run(0.0, 0.3, true, console);
  const TpFields unreflected = run(0.5, 0.0, false, console);

  // The first pass's energy flux along its march, g E cg with E = (H / 4)^2, H = 0.5 m, 8 s in
  // 10 m of water (the forward march's waves; the reflected ones are not summed).
  const double fx1 = 9.806 * (0.5 / 4.0) * (0.5 / 4.0) * tp_group_speed(8.0, 10.0);
  // Cells of the final grid (the second pass's): rows 1..5 lie on the second pass's side of
  // the quay, rows 7..12 on the first pass's (its rows 6..1).
  const int quay = kTpNi + 1 - kTpQuay;
  for (int i = 1; i <= kTpNi; ++i)
    for (int j = 1; j <= kTpNj; ++j) {
      SCOPED_TRACE(testing::Message() << "cell " << i << " " << j);
      if (i == quay) continue;
      // The first pass alone holds its waves and their reflection: more than the incident
      // waves alone on its side of the quay. Its incident waves keep their 0.5 m on the flat
      // bed (the row next to the quay, whose corners lie on the quay, is shallower).
      const bool open_bed = i > quay + 1;
      const float h1 = first.h(i, j), hf = unreflected.h(i, j);
      if (i > quay) {
        // waves sent back by the quay (up to 0.25 m near it) add in energy: at least 0.1 m
        EXPECT_GT(double(h1) * h1, double(hf) * hf + 0.01);
      }
      if (open_bed) {
        EXPECT_NEAR(hf, 0.5, 0.01);
      }
      // The second pass alone combines with the calm first pass (0.01 m).
      const double h2sq = double(second.h(i, j)) * second.h(i, j) - 1.0e-4;
      if (i < quay) {
        EXPECT_GT(h2sq, 0.3 * 0.3);
      }
      // The case of both passes: the energies of the two add.
      const double hsq = double(both.h(i, j)) * both.h(i, j);
      EXPECT_NEAR(hsq, double(h1) * h1 + h2sq, 1.0e-5 + 1.0e-5 * hsq);
      // Periods weighted by the energies: each side has the period of its own pass's waves.
      if (i > quay) {
        EXPECT_NEAR(both.t(i, j), first.t(i, j), 1e-3);
        EXPECT_NEAR(both.t(i, j), 8.0, 0.01);
        EXPECT_LT(tp_turn(both.d(i, j), first.d(i, j)), 0.01);
      } else {
        EXPECT_NEAR(both.t(i, j), 1.0 / 0.15, 0.01);
        EXPECT_LT(tp_turn(both.d(i, j), second.d(i, j)), 0.05);
      }
      // The energy fluxes of the first pass are turned onto the second pass's grid: there its
      // waves travel toward -i, and the two passes' fluxes add. Behind its quay each pass
      // carries next to nothing.
      const double scale = 1.0e-4 * (std::fabs(first.fx(i, j)) + std::fabs(second.fx(i, j)));
      EXPECT_NEAR(both.fx(i, j), first.fx(i, j) + second.fx(i, j), 1.0e-6 + scale);
      EXPECT_NEAR(both.fy(i, j), first.fy(i, j) + second.fy(i, j), 1.0e-6 + scale);
      if (i > quay) {
        if (open_bed && j > 1 && j < kTpNj) {
          EXPECT_NEAR(first.fx(i, j), -fx1, 0.02 * fx1);
        }
        EXPECT_NEAR(second.fx(i, j), 0.0, 1.0e-3);
      } else {
        EXPECT_NEAR(first.fx(i, j), 0.0, 1.0e-3);
      }
    }
  // Incident and reflected waves of the first pass at the quay travel both ways: the mean
  // direction (grid frame) points along the first pass's march, 0 degrees.
  EXPECT_LT(tp_turn(both.d(quay + 1, 3), 0.0), 0.5);
}

}  // namespace
}  // namespace zor
