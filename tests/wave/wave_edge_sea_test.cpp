// The sea outside an open lateral edge: over a bed that slopes across the edge the entering bins
// take the offshore sea refracted and shoaled to the edge cell's depth (Snell's law and the
// energy flux between straight contours, worked out here from linear theory), the edge keeps
// the cell's own sea where the bed is level across it or the sea outside is not the offshore
// one, a plane beach under a wave grid turned against its contours keeps the longshore thrust of
// the aligned grid, and an edge that brings in a share of the energy is named in a warning with
// the margin that keeps its waves out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <utility>

#include "base/console.h"
#include "fixtures/wave_pass_fill.h"
#include "support/wave_input_fixture.h"
#include "support/wave_theory.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"
#include "wave/wave_row.h"

namespace zor {
namespace {

constexpr double kG = 9.806;
constexpr double kPiD = 3.14159265358979323846;
constexpr double kDeg = kPiD / 180.0;

// Wavenumber and group speed of frequency f (Hz) in depth h by linear theory.
void theory_speeds(double f, double h, double& k, double& cg) {
  const double omega = 2.0 * kPiD * f;
  k = test::dispersion_root(omega, h, 0.0, kG);
  cg = 0.5 * omega / k * (1.0 + 2.0 * k * h / std::sinh(2.0 * k * h));
}

class EdgeSea : public test::WaveInputTest {
 protected:
  // Fills a pass of ni x nj cells of 10 m over the bed `depth` with one frequency (0.1 Hz,
  // m0 = 0.01 m^2) in the bin `bin` of 35 (5 degrees each, bin 18 along the march) and starts
  // its march; false when the model does not march it.
  bool start(int ni, int nj, std::function<float(int, int)> depth, int bin, float wind = 0.0f) {
    test::wave_plain_options();
    wave_opts.irs = 1;
    test::WavePassCase c;
    c.ni = ni;
    c.nj = nj;
    c.dx = 10.0f;
    c.depth = std::move(depth);
    const float f = 0.1f, df = 0.02f;
    c.freq = {f - df, f, f + df};
    c.fp = f;
    c.wind = wind;
    const float dth = static_cast<float>(kPiD / 36.0);
    c.density = [=](int k, int m) { return k == 2 && m == bin ? 0.01f / (df * dth) : 0.0f; };
    bool ok = false;
    quiet_output([&] {
      int irowdeep = 1;
      if (!test::wave_fill_pass(c, irowdeep)) return;
      WAVE_INIT_SPECTRA();
      wave_edge_start();
      ok = true;
    });
    return ok;
  }
  // Index of the frequency 0.1 Hz among the pass's frequencies.
  static int peak_frequency() {
    const auto& w = wave_def;
    for (int k = 1; k <= w.wvnf; ++k)
      if (std::fabs(w.wvfreq(k) - 0.1f) < 1e-4f) return k;
    return 0;
  }
};

// A plane bed falling by sx along the march and by sy across it (m per m) from 8 m at the
// offshore row's lower corner, on 6 x 6 cells; the sea of one bin reaches the lower edge's cell
// of row 4. The contours' normal points down the bed, at atan2(sy, sx) from the march; the
// bin's energy arrives turned by Snell's law, k sin(a) = k0 sin(a0) with a the angle to the
// normal, k0 at the offshore row's mean depth, and shoaled, E = E0 Cg0 cos(a0) / (Cg cos(a));
// it is shared between the two bins about its new direction, so the energy-weighted direction
// of the edge's sea is the turned one.
TEST_F(EdgeSea, RefractedSeaFollowsSnellAndShoaling) {
  struct Row {
    const char* what;
    float sx, sy;  // bed slope down the march and across it
    int bin;       // incident bin (direction (bin - 18) x 5 degrees)
  };
  const Row rows[] = {
      {"bed falling across the edge, sea at 20 degrees", 0.02f, 0.02f, 22},
      {"bed falling across the edge, sea at 50 degrees", 0.02f, 0.02f, 28},
      {"contours along the march, sea at 35 degrees", 0.0f, 0.03f, 25},
      {"bed rising across the edge, sea at 10 degrees", 0.03f, -0.015f, 20},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto depth = [&](int i, int j) {
      return 8.0f - r.sx * 10.0f * (static_cast<float>(i) - 0.5f) -
             r.sy * 10.0f * (static_cast<float>(j) - 0.5f);
    };
    ASSERT_TRUE(start(6, 6, depth, r.bin));
    const auto& w = wave_def;
    const int i = 4, kf = peak_frequency();
    ASSERT_GT(kf, 0);
    row_cell_types(i);
    float phi = 0.0f;
    ASSERT_TRUE(wave_edge_refracts(i, 1, phi));
    EXPECT_NEAR(phi, std::atan2(r.sy, r.sx), 1e-4);

    double h0 = 0.0;
    for (int j = 1; j <= 6; ++j) h0 += depth(1, j) / 6.0;
    double k0 = 0.0, cg0 = 0.0, k = 0.0, cg = 0.0;
    theory_speeds(0.1, h0, k0, cg0);
    theory_speeds(0.1, depth(i, 1), k, cg);
    const double a0 = ((r.bin - 18) * 5.0) * kDeg - phi;
    const double a = std::asin(k0 / k * std::sin(a0));
    const double e0 = w.wvedgespec(kf, r.bin, 1);
    ASSERT_GT(e0, 0.0);
    const double expect = e0 * cg0 * std::cos(a0) / (cg * std::cos(a));

    float e[kWaveMaxBins + 2];
    wave_edge_sea(i, 1, phi, kf, e);
    double sum = 0.0, turn = 0.0;
    for (int m = w.wvnd1; m <= w.wvnd; ++m) {
      sum += e[m];
      turn += e[m] * w.wvtheta(m);
    }
    EXPECT_NEAR(sum, expect, 0.002 * expect);
    EXPECT_NEAR(turn / sum, phi + a, 0.002);
  }
}

// Energy that Snell's law turns back before the edge does not reach it: the bed deepens from
// 4 m offshore to 12 m at the edge cell, and a sea at 60 degrees to the contours' normal has
// k0 / k sin(a0) above 1 there.
TEST_F(EdgeSea, SeaTurnedBackBeforeTheEdgeBringsNothing) {
  auto depth = [](int i, int j) {
    return 4.0f + 0.1f * 10.0f * (static_cast<float>(i) - 0.5f) +
           0.02f * 10.0f * (static_cast<float>(j) - 0.5f);
  };
  ASSERT_TRUE(start(8, 6, depth, 30));
  row_cell_types(7);
  float phi = 0.0f;
  ASSERT_TRUE(wave_edge_refracts(7, 1, phi));
  double k0 = 0.0, cg0 = 0.0, k = 0.0, cg = 0.0;
  double h0 = 0.0;
  for (int j = 1; j <= 6; ++j) h0 += depth(1, j) / 6.0;
  theory_speeds(0.1, h0, k0, cg0);
  theory_speeds(0.1, depth(7, 1), k, cg);
  ASSERT_GT(k0 / k * std::fabs(std::sin(60.0 * kDeg - phi)), 1.0);
  float e[kWaveMaxBins + 2];
  wave_edge_sea(7, 1, phi, peak_frequency(), e);
  for (int m = wave_def.wvnd1; m <= wave_def.wvnd; ++m) EXPECT_EQ(e[m], 0.0f) << m;
}

// The edge keeps the cell's own sea where the bed is level across it (a slope along the march
// only, or one across it below a fiftieth of that), under wind, at a breaking edge cell, in the
// backward-reflection sweep and on a closed edge; it takes the refracted sea otherwise.
TEST_F(EdgeSea, OwnSeaWhereTheSeaOutsideIsTheCellsOrNotTheOffshoreOne) {
  struct Row {
    const char* what;
    float sy;    // bed slope across the march
    float wind;  // m/s
    int flag;    // what the edge cell of row 3 is made: 0 as it is, 1 breaking, 2 sweep, 3 closed
    bool refracts;
  };
  const Row rows[] = {
      {"slope across the edge", 0.02f, 0.0f, 0, true},
      {"level across the edge", 0.0f, 0.0f, 0, false},
      {"across below a fiftieth of the slope along", 0.0003f, 0.0f, 0, false},
      {"under wind", 0.02f, 5.0f, 0, false},
      {"breaking edge cell", 0.02f, 0.0f, 1, false},
      {"backward-reflection sweep", 0.02f, 0.0f, 2, false},
      {"closed edge", 0.02f, 0.0f, 3, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto depth = [&](int i, int j) {
      return 8.0f - 0.02f * 10.0f * (static_cast<float>(i) - 0.5f) -
             r.sy * 10.0f * (static_cast<float>(j) - 0.5f);
    };
    ASSERT_TRUE(start(5, 5, depth, 22, r.wind));
    auto& w = wave_def;
    w.wvmask(3, 1) = 2;
    if (r.flag == 1) w.wvbrk(3, 1) = 1;
    if (r.flag == 2) w.isweep1 = 1;
    if (r.flag == 3) w.wvmask(3, 1) = 3;
    float phi = 0.0f;
    EXPECT_EQ(wave_edge_refracts(3, 1, phi), r.refracts);
  }
}

// A plane beach of 1:50 from 8 m, the contours along y, under a wave grid of 46 x 40 cells of
// 10 m turned by az against them, the offshore row's middle 5 m from the beach's origin (so
// that its mean depth is 7.9 m whatever the turn), and a swell of 10 s at 20 degrees to the
// contours' normal (bin 22 - az / 5 of the grid). Marches it and returns the console's lines.
std::string march_turned_beach(double az) {
  const int ni = 46, nj = 40;
  const double dx = 10.0, c = std::cos(az * kDeg), s = std::sin(az * kDeg);
  const double x0 = 5.0 - 5.0 * c + 0.5 * nj * dx * s;
  test::wave_plain_options();
  wave_opts.irs = 1;
  test::WavePassCase pc;
  pc.ni = ni;
  pc.nj = nj;
  pc.dx = static_cast<float>(dx);
  pc.depth = [=](int i, int j) {
    return static_cast<float>(8.0 - 0.02 * (x0 + (i - 0.5) * dx * c - (j - 0.5) * dx * s));
  };
  const float f = 0.1f, df = 0.02f, dth = static_cast<float>(kPiD / 36.0);
  pc.freq = {f - df, f, f + df};
  pc.fp = f;
  const int bin = 22 - static_cast<int>(std::lround(az / 5.0));
  pc.density = [=](int k, int m) { return k == 2 && m == bin ? 0.01f / (df * dth) : 0.0f; };
  ConsoleCapture con;
  int irowdeep = 1;
  if (!test::wave_fill_pass(pc, irowdeep)) return "not marched";
  WAVE_INIT_SPECTRA();
  WAVE_PROPAGATE(irowdeep);
  return con.output();
}

// Outside the surf zone the thrust along the beach, the radiation stress S_XY of the beach's
// frame, is the same on every ray (Snell's law times the energy flux across the contours), so
// every turned grid must give the aligned grid's at the cells 3.5 - 4.5 m deep; where the sea
// crosses a lateral edge it does so only if the edge brings in the sea outside it. An edge cell
// taking its own sea left the grid turned by -30 degrees 17 % short and the one turned by -15
// degrees 5 %.
TEST_F(EdgeSea, TurnedBeachKeepsTheAlignedThrust) {
  auto thrust = [&](double az) {
    march_turned_beach(az);
    const double c = std::cos(az * kDeg), s = std::sin(az * kDeg);
    const auto& w = wave_def;
    double sum = 0.0;
    int n = 0;
    for (int i = 1; i <= w.ni; ++i)
      for (int j = 3; j <= w.nj - 2; ++j) {
        const double h = w.wvdcase(i, j);
        if (h < 3.5 || h > 4.5 || w.wvbrk(i, j) != 0) continue;
        sum += c * s * (w.wsxx(i, j) - w.wsyy(i, j)) + w.wsxy(i, j) * (c * c - s * s);
        ++n;
      }
    EXPECT_GT(n, 10);
    return n > 0 ? sum / n : 0.0;
  };
  const double aligned = thrust(0.0);
  ASSERT_GT(aligned, 0.0);
  for (const double az : {-30.0, -15.0, 15.0, 30.0}) {
    SCOPED_TRACE(az);
    EXPECT_NEAR(thrust(az) / aligned, 1.0, 0.03);
  }
}

// The grid turned by -30 degrees lets the sea in through its lower edge J = 1 over the sloping
// bed: the warning names the edge and the distance the sea travels across the 45 rows after
// the first, at directions between the contours' normal (30 degrees from the march) and the
// offshore sea's (50 degrees): 450 tan(30) = 260 m to 450 tan(50) = 536 m; and the share of
// the entering energy it brings in. The run says it once;
// the aligned grid, level across its edges, says nothing.
TEST_F(EdgeSea, WarnsOnceOfAnEdgeThatBringsInTheSeaOverASlope) {
  const std::string edge =
      "% of the wave energy entering the wave grid comes in through its lateral edge J = 1 where "
      "the bed slopes across the edge";
  std::string out = march_turned_beach(-30.0);
  ASSERT_NE(out.find(edge), std::string::npos) << out;
  EXPECT_EQ(out.find("lateral edge J = 40"), std::string::npos);
  // The share: the edge takes the flux of 450 m of rows at about 40 degrees, the offshore row
  // that of 400 m at 50 degrees, E Cg sin(40) 450 against E Cg cos(50) 400: about a half.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("WARNING: ([0-9]+) % of the wave energy")));
  const int share = std::stoi(m[1].str());
  EXPECT_GE(share, 30);
  EXPECT_LE(share, 65);
  const std::regex margin(
      "A margin of ([0-9]+) m on that side, beyond the area whose waves "
      "matter, keeps them out of it");
  ASSERT_TRUE(std::regex_search(out, m, margin)) << out;
  const int metres = std::stoi(m[1].str());
  EXPECT_GE(metres, 260);
  EXPECT_LE(metres, 536);
  {
    ConsoleCapture con;
    int irowdeep = 1;
    WAVE_INIT_SPECTRA();
    WAVE_PROPAGATE(irowdeep);
    EXPECT_EQ(con.output().find(edge), std::string::npos);
  }
  out = march_turned_beach(0.0);
  EXPECT_EQ(out.find("lateral edge"), std::string::npos) << out;
}

}  // namespace
}  // namespace zor
