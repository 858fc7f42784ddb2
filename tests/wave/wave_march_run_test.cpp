// Whole runs of the march through the program, on files the test writes: a 1:50 beach rising
// from 10 m in 5 m cells, a flat bed with a gapped barrier, calm and two-pass cases. Each
// incident spectrum holds its energy in one frequency and one direction bin of a
// three-frequency file (35 bins of 5 degrees, bin 18 along the march), so the heights across
// the grid follow linear wave theory: shoaling by the group speed, refraction by Snell's law.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/input_files.h"
#include "support/run_fixture.h"
#include "support/wave_field_file.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979;
constexpr double kDtheta = 5.0 * kPi / 180.0;

using Field = test::WaveFieldRecord;

// Group speed of linear waves of period T in depth h (g = 9.806).
double group_speed(double T, double h) {
  const double g = 9.806, w = 2.0 * kPi / T;
  double k = w * w / g;
  for (int n = 0; n < 200; ++n) k = w * w / (g * std::tanh(k * h));
  const double c = w / k;
  return 0.5 * c * (1.0 + 2.0 * k * h / std::sinh(2.0 * k * h));
}

struct Case {
  double period = 8.0, hs = 0.5, dir = 0.0;  // incident peak period, height, direction (deg)
  int ni = 85, nj = 5;
  double dx = 5.0;
  std::string opts;  // extra tagged option lines
  // depth of global cell (i, j)
  double (*depth)(int i, int j) = [](int i, int) { return 10.0 - 0.1 * (i - 1); };
};

class MarchRun : public test::WaveProgramRun {
 protected:
  // Writes the case's files and runs it; returns the exit code.
  int run(const Case& c, std::string& console) {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    clear_input_files();
    test::write_file(dir / "run.sim",
                     "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n"
                     "WAVE  run_wavfld\nPLOV  run.h5\n");
    test::write_file(dir / "run.opt",
                     "1       !iprp\n0       !icur\n0       !irs\n0       !iplov\n"
                     "0       !iview\n2       !iwvb\n" +
                         c.opts);
    std::ostringstream dep;
    dep << c.ni << " " << c.nj << " " << c.dx << "\n";
    for (int j = c.nj; j >= 1; --j) {  // rows from the last down
      for (int i = 1; i <= c.ni; ++i) dep << c.depth(i, j) << (i < c.ni ? " " : "\n");
    }
    test::write_file(dir / "run.dep", dep.str());
    // Three frequencies around 1/T; the middle one carries m0 = (hs/4)^2 in one bin.
    const double f = 1.0 / c.period, df = 0.2 * f;
    const int bin = 18 + static_cast<int>(std::lround(c.dir / 5.0));
    const double dens = (c.hs / 4.0) * (c.hs / 4.0) / (df * kDtheta);
    std::ostringstream spc;
    spc << "3 35\n" << f - df << " " << f << " " << f + df << "\n1 0.0 0.0 " << f << " 0.0\n";
    for (int k = 1; k <= 3; ++k)
      for (int d = 1; d <= 35; ++d)
        spc << (k == 2 && d == bin ? dens : 0.0) << (d < 35 ? " " : "\n");
    test::write_file(dir / "run.spc", spc.str());
    return test::run_program((dir / "run.sim").string(), console);
  }

  Field field(int nth = 0) { return test::read_wave_field(test::read_file(dir / "run_wavfld"), nth); }

};

// Shoaling up the beach: the height follows energy-flux conservation, H ~ cg^-1/2, and for a
// long wave in very shallow water close to Green's law.
TEST_F(MarchRun, ShoalingFollowsTheGroupSpeed) {
  std::string console;
  Case c;
  ASSERT_EQ(run(c, console), 0) << console;
  Field f = field();
  const int j = 3;
  // depth 10 - 0.1 (i - 1): 10 m at i = 1, 5 m at i = 51, 2 m at i = 81
  const double h10 = f.H(1, j);
  EXPECT_NEAR(h10, 0.5, 0.01);
  EXPECT_NEAR(std::sqrt(group_speed(8.0, 10.0) / group_speed(8.0, 5.0)), 1.0965, 1e-3);
  EXPECT_NEAR(f.H(51, j) / h10, 1.0965, 0.03 * 1.0965);
  EXPECT_NEAR(f.H(81, j) / h10, 1.3140, 0.03 * 1.3140);

  Case l;
  l.period = 16.0;
  l.hs = 0.1;
  l.ni = 95;
  ASSERT_EQ(run(l, console), 0) << console;
  f = field();
  EXPECT_NEAR(f.H(91, j) / f.H(81, j), 1.1845, 0.03 * 1.1845);
}

// Waves at 20 degrees turn toward the shore normal (Snell's law) and grow by shoaling and the
// widening of their rays.
TEST_F(MarchRun, RefractionTurnsTheWavesShoreward) {
  std::string console;
  Case c;
  c.dir = 20.0;
  c.nj = 11;
  ASSERT_EQ(run(c, console), 0) << console;
  const Field f = field();
  const int j = 6;
  EXPECT_NEAR(std::fabs(f.D(81, j)), 9.63, 2.5);
  EXPECT_NEAR(f.H(81, j) / f.H(1, j), 1.2829, 0.04 * 1.2829);
}

// Radiation stresses of the march (irs 1) on a flat 10 m bed, waves of 8 s along the march:
// linear theory gives Sxx = g E (2n - 1/2), Syy = g E (n - 1/2), Sxy = 0 per unit density,
// E = (H/4)^2, n = cg/c; with no change along the march the force along it is nil.
TEST_F(MarchRun, RadiationStressesOfTheRowsFollowLinearTheory) {
  std::string console;
  Case c;
  c.ni = 20;
  c.depth = [](int, int) { return 10.0; };
  c.opts = "1       !irs\n";
  ASSERT_EQ(run(c, console), 0) << console;
  const double g = 9.806, T = 8.0, h = 10.0, w = 2.0 * kPi / T;
  double k = w * w / g;
  for (int it = 0; it < 200; ++it) k = w * w / (g * std::tanh(k * h));
  const double n = group_speed(T, h) / (w / k);
  const auto& wd = wave_def;
  for (int i : {5, 10, 15}) {
    const double H = wd.wvhgt1(i, 3), E = (H / 4.0) * (H / 4.0);
    EXPECT_NEAR(wd.wsxx(i, 3), g * E * (2.0 * n - 0.5), 0.02 * g * E * (2.0 * n - 0.5)) << i;
    EXPECT_NEAR(wd.wsyy(i, 3), g * E * (n - 0.5), 0.02 * g * E * (2.0 * n - 0.5)) << i;
    EXPECT_NEAR(wd.wsxy(i, 3), 0.0, 1e-3 * g * E) << i;
  }
  EXPECT_NEAR(wd.wvfx(10, 3), 0.0, 1e-4);
}

// Depth-limited breaking: a 1.5 m wave never exceeds 1.01 sqrt(2) Hmax of its depth, falls off
// shoreward of its peak, and stands at 0.4 to 0.69 of the depth at 1 m.
TEST_F(MarchRun, BreakingCapsTheHeightByDepth) {
  std::string console;
  Case c;
  c.hs = 1.5;
  c.ni = 91;
  c.opts = "1       !ibre\n";
  ASSERT_EQ(run(c, console), 0) << console;
  const Field f = field();
  const int j = 3;
  int ipk = 1;
  for (int i = 1; i <= c.ni; ++i) {
    const double h = c.depth(i, j);
    float k = 0, C = 0, cg = 0, s = 0, hmax = 0;
    DISPERSION_CURRENT(0.0f, static_cast<float>(h), 0.0f, 0.0f, static_cast<float>(2 * kPi / 8.0),
                       C, cg, s, k);
    WAVE_HEIGHT_MAX(static_cast<float>(h), 0.0f, k, hmax);
    EXPECT_LE(f.H(i, j), 1.01 * std::sqrt(2.0) * hmax + 1e-3) << "i = " << i;
    if (f.H(i, j) > f.H(ipk, j)) ipk = i;
  }
  for (int i = ipk + 1; i <= c.ni; ++i) EXPECT_LE(f.H(i, j), f.H(i - 1, j) + 1e-3) << i;
  const double r = f.H(91, j) / 1.0;
  EXPECT_GE(r, 0.4);
  EXPECT_LE(r, 0.69);
}

// A barrier across the march with a 9-cell gap: the field behind it is symmetric about the gap
// axis, and diffraction carries energy into the shadow.
TEST_F(MarchRun, DiffractionThroughAGap) {
  std::string console;
  Case c;
  c.ni = 40;
  c.nj = 61;
  c.dx = 5.0;
  c.depth = [](int i, int j) { return (i == 20 && std::abs(j - 31) > 4) ? -2.0 : 10.0; };
  double lee[2] = {0.0, 0.0};
  for (int akap = 0; akap <= 1; ++akap) {
    c.opts = akap ? "1.0     !akap\n" : "0.0     !akap\n";
    ASSERT_EQ(run(c, console), 0) << console;
    const Field f = field();
    // Written heights carry three decimals (the two roundings add up to 0.001 m); cells in
    // the deep shadow, below a tenth of the incident height, are left out.
    if (akap == 1) {
      for (int i = 21; i <= 40; ++i)
        for (int d = 1; d <= 30; ++d)
          if (f.H(i, 31 + d) >= 0.05) {
            EXPECT_NEAR(f.H(i, 31 - d), f.H(i, 31 + d), 0.05 * f.H(i, 31 + d) + 1e-3)
                << i << " " << d;
          }
    }
    // 10 cells beyond the gap's edge (cells 27..35), ten rows behind the barrier
    lee[akap] = f.H(30, 35 + 10);
  }
  EXPECT_GT(lee[1], lee[0]);
}

// A calm record: every row shows the calm sea's 0.01 m.
TEST_F(MarchRun, CalmRecordShowsTheCalmHeight) {
  std::string console;
  Case c;
  c.hs = 0.0;
  ASSERT_EQ(run(c, console), 0) << console;
  int rows = 0;
  for (const auto& l : test::lines_of(console)) {
    if (l.rfind("Average wave height = ", 0) != 0) continue;
    ++rows;
    EXPECT_NEAR(std::strtod(l.c_str() + 22, nullptr), 0.01, 1e-6) << l;
  }
  EXPECT_EQ(rows, c.ni);
}

// Two half-plane passes asked for but no second spectrum file and no wind: the seaward pass is
// not computed and wavfld holds the first pass's heights.
TEST_F(MarchRun, SecondPassWithoutSeawardWavesKeepsTheFirst) {
  std::string console;
  Case c;
  ASSERT_EQ(run(c, console), 0) << console;
  const Field one = field();
  c.opts = "1       !iview\n";
  ASSERT_EQ(run(c, console), 0) << console;
  EXPECT_EQ(console.find("Seaward wave height ="), std::string::npos);
  const Field two = field();
  for (int i = 1; i <= c.ni; ++i) EXPECT_NEAR(two.H(i, 3), one.H(i, 3), 2e-3) << i;
}

// One thread and four give the same heights within the solver tolerance.
TEST_F(MarchRun, ThreadCountLeavesTheHeights) {
  std::string console;
  Case c;
  c.dir = 20.0;
  c.nj = 11;
  c.opts = "1       !iproc\n";
  ASSERT_EQ(run(c, console), 0) << console;
  const Field one = field();
  c.opts = "4       !iproc\n";
  ASSERT_EQ(run(c, console), 0) << console;
  const Field four = field();
  for (int i = 1; i <= c.ni; ++i)
    for (int j = 1; j <= c.nj; ++j)
      EXPECT_NEAR(four.H(i, j), one.H(i, j), 0.01 * std::max(one.H(i, j), 1e-3)) << i << " " << j;
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// Swell and sea: a 16 s wave (peak below 0.09 Hz) is all swell, an 8 s wave all sea (the
// first bin above 0.09 Hz, the swell's last, is the lowest); the empty part has no height and
// the fixed period (10 s swell, 1 s sea). Heights, periods and the direction (20 degrees at
// the boundary) are the whole spectrum's.
TEST_F(MarchRun, SwellAndSeaParts) {
  struct Part {
    double period;
    bool swell;
  };
  for (const Part p : {Part{16.0, true}, Part{8.0, false}}) {
    std::string console;
    Case c;
    c.period = p.period;
    c.dir = 20.0;
    c.ni = 10;
    c.opts = "-1      !iwet\n";
    ASSERT_EQ(run(c, console), 0) << console;
    const auto& w = wave_def;
    const float H = w.wvhgt1(1, 3);
    EXPECT_NEAR(H, 0.5, 0.01);
    const auto& full_h = p.swell ? w.wvhswell : w.wvhsea;
    const auto& none_h = p.swell ? w.wvhsea : w.wvhswell;
    const auto& full_t = p.swell ? w.wvtswell : w.wvtsea;
    const auto& none_t = p.swell ? w.wvtsea : w.wvtswell;
    const auto& full_d = p.swell ? w.wvdswell : w.wvdsea;
    EXPECT_NEAR(full_h(1, 3), H, 1e-4) << p.period;
    EXPECT_NEAR(none_h(1, 3), 0.0, 1e-4) << p.period;
    EXPECT_NEAR(full_t(1, 3), p.period, 1e-3 * p.period) << p.period;
    EXPECT_FLOAT_EQ(none_t(1, 3), p.swell ? 1.0f : 10.0f) << p.period;
    EXPECT_NEAR(full_d(1, 3), w.wvdir(1, 3), 1e-3) << p.period;
    EXPECT_NEAR(full_d(1, 3), 20.0, 0.5) << p.period;
  }
}

}  // namespace
}  // namespace zor
