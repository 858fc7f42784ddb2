// The fast mode of the incident spectrum (narrow band kept, bins regrouped), the spectrum points
// of a nesting record combined and spread along the offshore column, and the turn of the
// spectrum into a child grid of another azimuth. The tests fill the wave storage as the reader
// leaves it and run the spectrum set-up of the pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "support/test_constants.h"
#include "support/wave_input_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

// Three frequencies 0.1, 0.2, 0.3 Hz: every bin is 0.1 Hz wide. With 35 bins of 5 degrees a
// density E in one bin at one frequency gives Hs = 4 sqrt(E 0.1 5 pi / 180); E1 gives 1 m.
constexpr double kPointsE1 = 7.161972;

// Height of a spectrum of total density sum (summed over bins and frequencies, all of them
// 0.1 Hz wide) in bins of dtheta_deg.
double points_hs(double sum, double dtheta_deg) {
  return 4.0 * std::sqrt(sum * 0.1 * dtheta_deg * test::kDeg);
}

class WaveSpectrumCombineTest : public test::WaveInputTest {
 protected:
  // The spectra of nd bins over 0.1, 0.2, 0.3 Hz, empty; the height cap far above.
  static void spectra(int nd) {
    auto& w = wave_def;
    w.wvnf0 = 3;
    w.wvnd0 = nd;
    wave_alloc_spectra();
    w.wvfreq0(1) = 0.1f;
    w.wvfreq0(2) = 0.2f;
    w.wvfreq0(3) = 0.3f;
    w.wvfp = 0.2f;
    w.wvhsmax = 15.6f;
  }
  // The resets of the pass, as the case loop makes them.
  static void start_pass(int ipass = 0) {
    auto& w = wave_def;
    w.ipass = ipass;
    w.wvnf = w.wvnf0;
    w.wvnd = w.wvnd0;
    w.wvnd1 = 1;
    w.wvfast = 0;
    w.iprpc = wave_opts.iprp;
    for (int i = 1; i <= w.wvfreq0.size(); ++i) w.wvfreq(i) = w.wvfreq0(i);
    w.wvbfac.fill(1.0f);
  }
  // A wave grid of ni columns dx wide and rows of the widths dy at (100, 200) with the azimuth
  // az (degrees); the parent grid of the same azimuth.
  static void grid(int ni, const std::vector<float>& dy, float dx, float az) {
    auto& w = wave_def;
    w.wvni = ni;
    w.wvnj = static_cast<int>(dy.size());
    w.wvdx.resize(ni, dx);
    w.wvdy.resize(w.wvnj);
    for (int j = 1; j <= w.wvnj; ++j) w.wvdy(j) = dy[j - 1];
    w.wvx0 = 100.0f;
    w.wvy0 = 200.0f;
    w.wvazim = az;
    w.wvsinaz = std::sin(az * w.deg2rad);
    w.wvcosaz = std::cos(az * w.deg2rad);
    w.wvnestaz = az;  // no turn into the child grid
    w.wvbfac.resize(std::max(ni, w.wvnj), 1.0f);
    w.wvbdir.resize(std::max(ni, w.wvnj), 0.0f);
  }
  // Room for np points of a nesting record, as the reader sizes it; no wind, peak frequency
  // 0.2 Hz, no water level, heights 0 (five-value lines).
  static void points(int np) {
    auto& w = wave_def;
    wave_opts.ibnd = 1;
    w.wvnspec = np;
    for (auto* a : {&w.wvnestx, &w.wvnesty, &w.wvnesthsp, &w.wvnestws, &w.wvnesttide})
      a->resize(np, 0.0f);
    w.wvnestfp.resize(np, 0.2f);
    w.wvnestspec.resize(np, w.wvnf0 + 2, w.wvnd0, 0.0f);
  }
  // Flow-frame position of the point a metres along the grid's i axis and b along its j axis:
  // the j axis is (-sin az, cos az), the i axis a quarter turn clockwise from it.
  static std::pair<double, double> grid_xy(double a, double b) {
    const auto& w = wave_def;
    const double s = w.wvsinaz, c = w.wvcosaz;
    return {w.wvx0 + a * c - b * s, w.wvy0 + a * s + b * c};
  }
  static void place_point(int p, double a, double b) {
    const auto [x, y] = grid_xy(a, b);
    wave_def.wvnestx(p) = static_cast<float>(x);
    wave_def.wvnesty(p) = static_cast<float>(y);
  }
  // Runs the spectrum set-up of the pass; returns the console.
  static std::string setup() {
    return quiet_output([] { wave_spectrum_setup(); });
  }
};

// ---- fast mode

// Bins of equal energy without wind (one bin, or two neighbours): the band's reference bin k is
// the one nearest the mean direction (of two neighbours the one nearer the middle bin 18, the
// mean being drawn a little toward 0 by the guard of its division), and the band is the seven
// bins k - 3 .. k + 3 (within 1 .. 35) reaching on to the middle bin 18, along the march, into
// which a sea crossing a slope turns. Each case is followed by its mirror image (bin b becomes
// 36 - b), which keeps the mirrored band.
TEST_F(WaveSpectrumCombineTest, FastModeKeepsANarrowBandWithoutWind) {
  struct Case {
    int lo, hi, nd1, nd;  // bins lo..hi carry the energy
  };
  const Case given[] = {{19, 19, 16, 22}, {12, 12, 9, 18},  {5, 5, 2, 18},    {1, 1, 1, 18},
                        {11, 11, 8, 18},  {18, 18, 15, 21}, {19, 20, 16, 22}, {29, 30, 18, 32},
                        {21, 21, 18, 24}, {22, 22, 18, 25}, {34, 35, 18, 35}};
  std::vector<Case> cases;
  for (const Case& c : given) {
    cases.push_back(c);
    cases.push_back({36 - c.hi, 36 - c.lo, 36 - c.nd, 36 - c.nd1});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    wave_opts.iprp = -1;
    spectra(35);
    auto& w = wave_def;
    for (int k = c.lo; k <= c.hi; ++k) w.bspec(2, k) = kPointsE1;
    start_pass();
    const std::string out = setup();
    EXPECT_NE(out.find("********************** \n* FAST MODE SELECTED * \n"
                       "********************** \n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("New Bin Indices = " + std::to_string(c.nd1) + " " + std::to_string(c.nd)),
              std::string::npos)
        << out;
    EXPECT_EQ(w.wvnd1, c.nd1);
    EXPECT_EQ(w.wvnd, c.nd);
    EXPECT_EQ(w.wvfast, 1);
    EXPECT_NEAR(w.wvdtheta, 5 * test::kDeg, 1e-7);
    EXPECT_NEAR(w.wvhs0, points_hs((c.hi - c.lo + 1) * kPointsE1, 5), 1e-5);
  }
}

// Energy outside the band is given to the band: 1% of the energy of bins 19 and 20 in bin 1
// (-85 degrees) leaves the spread below 0.2 rad (9.5 degrees) and the mean at 6.6 degrees,
// so the band is 16..22 and its densities grow by 2.02 / 2, keeping the height to 1e-5.
TEST_F(WaveSpectrumCombineTest, FastModeBandCarriesTheWholeHeight) {
  wave_opts.iprp = -1;
  spectra(35);
  auto& w = wave_def;
  w.bspec(2, 19) = w.bspec(2, 20) = kPointsE1;
  w.bspec(2, 1) = 0.02 * kPointsE1;
  start_pass();
  const std::string out = setup();
  EXPECT_NE(out.find("New Bin Indices = 16 22"), std::string::npos) << out;
  EXPECT_NEAR(w.bspec(2, 19), kPointsE1 * 2.02 / 2, 1e-4);
  EXPECT_NEAR(w.wvhs0, points_hs(2.02 * kPointsE1, 5), 1e-5);
}

// Any other spectrum is regrouped: 7 bins of 22.5 degrees under wind, 5 bins of 30 degrees on a
// calm sea that is too wide, and with two passes per case the 35 bins of 180 / 35 degrees become
// 7 of 180 / 7. The densities are scaled by the ratio of the bin widths, 5 / 22.5 = 8 / 36,
// 5 / 30 = 6 / 36 and 7 / 35: the height stays. The energy of bins 19 and 20 (5 and 10 degrees,
// or 5.1 and 10.3 with two passes) is shared between the wide bins about them so that the wide
// bins' energies (>= 0) keep the mean direction, 7.5 degrees (7.7), and bring the direction
// moments of the radiation stresses, sin cos and cos^2, as near as wide bins can to those of so
// narrow a sea; bins 12 and 24 (-30 and 30 degrees) go whole to the wide bins 2 and 4 there.
TEST_F(WaveSpectrumCombineTest, FastModeRegroupsTheBinsKeepingTheHeight) {
  struct Case {
    float ws;
    int k1, k2, iview, nd;
    double dtheta_deg, scale;
  };
  const Case cases[] = {{5.0f, 19, 20, 0, 7, 22.5, 8.0 / 36},
                        {0.0f, 12, 24, 0, 5, 30.0, 6.0 / 36},
                        {5.0f, 19, 20, 1, 7, 180.0 / 7, 7.0 / 35}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ws) + " " + std::to_string(c.iview));
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    wave_opts.iprp = -1;
    wave_opts.iview = c.iview;
    spectra(35);
    auto& w = wave_def;
    w.wvws = c.ws;
    w.wvwd = 10.0f;
    w.bspec(2, c.k1) += kPointsE1;
    w.bspec(2, c.k2) += kPointsE1;
    start_pass();
    const double narrow_deg = 180.0 / (c.iview ? 35 : 36);
    const double hs_before = points_hs(2 * kPointsE1, narrow_deg);
    const std::string out = setup();
    EXPECT_NE(out.find("New Total Direction Bins = " + std::to_string(c.nd)), std::string::npos)
        << out;
    EXPECT_EQ(w.wvfast, 2);
    EXPECT_EQ(w.wvnd1, 1);
    EXPECT_EQ(w.wvnd, c.nd);
    EXPECT_NEAR(w.wvdtheta, c.dtheta_deg * test::kDeg, 1e-6);
    EXPECT_NEAR(w.wvhs0, hs_before, 1e-5);
    // Bin directions of the wide bins: k dtheta - 90 degrees (half a bin less with two
    // passes); of the narrow ones likewise.
    const double off = c.iview ? c.dtheta_deg / 2 : 0.0, noff = c.iview ? narrow_deg / 2 : 0.0;
    EXPECT_NEAR(w.wvtheta(1), (c.dtheta_deg - 90 - off) * test::kDeg, 1e-5);
    double e = 0.0, sx = 0.0, sy = 0.0, sc = 0.0, cc = 0.0;
    for (int m = 1; m <= c.nd; ++m) {
      const double v = w.bspec(2, m), th = (m * c.dtheta_deg - 90 - off) * test::kDeg;
      EXPECT_GE(v, 0.0) << m;
      e += v;
      sx += v * std::cos(th);
      sy += v * std::sin(th);
      sc += v * std::sin(th) * std::cos(th);
      cc += v * std::cos(th) * std::cos(th);
    }
    const double e_in = 2 * kPointsE1 * c.scale;
    double sc_in = 0.0, cc_in = 0.0;
    for (int k : {c.k1, c.k2}) {
      const double th = (k * narrow_deg - 90 - noff) * test::kDeg;
      sc_in += kPointsE1 * c.scale * std::sin(th) * std::cos(th);
      cc_in += kPointsE1 * c.scale * std::cos(th) * std::cos(th);
    }
    EXPECT_NEAR(e, e_in, 1e-5);
    if (c.ws > 0.0f) {
      const double phi = (19.5 * narrow_deg - 90 - noff) * test::kDeg;
      EXPECT_NEAR(std::atan2(sy, sx), phi, 1e-5);
      // Two narrow bins 1 bin apart are narrower than any mix of wide bins that keeps their
      // direction: the nearest is the mix of the two wide bins about it, 0 and dtheta,
      // a sin(-phi) + b sin(dtheta - phi) = 0, a + b = e_in.
      const double d = c.dtheta_deg * test::kDeg;
      const double b = e_in * std::sin(phi) / (std::sin(phi) + std::sin(d - phi));
      EXPECT_NEAR(sc, b * std::sin(d) * std::cos(d), 0.01 * e_in);
      EXPECT_NEAR(cc, e_in - b + b * std::cos(d) * std::cos(d), 0.01 * e_in);
    } else {
      for (int m = 1; m <= c.nd; ++m)
        EXPECT_NEAR(w.bspec(2, m), m == 2 || m == 4 ? kPointsE1 * c.scale : 0.0, 1e-5) << m;
    }
  }
}

// A spread sea the wide bins cannot hold keeps its 35 bins untouched, with one warning naming
// its mean direction: bins at -60 .. 60 degrees (5 on a calm sea) or -67.5 .. 67.5 (7 under
// wind) cannot point beyond their outermost, nor keep the stresses of a sea reaching far past
// it within 3 %. Mean directions atan2(sum E sin, sum E cos) of cos^p about m over the bins
// within 90 degrees of m: cos^10 about 80 degrees 70.5, cos^2 about 60 degrees 48.0, cos^10
// about 60 degrees 58.0; the energy of bins 1 and 35 (-85 and 85 degrees) at 1 : 2,
// atan2(sin 85, 3 cos 85) = 75.3 (power -1 below). Under wind the cos^2 sea about 60 degrees
// is within reach (7 bins).
TEST_F(WaveSpectrumCombineTest, FastModeKeepsThe35BinsOfASeaTheWideBinsCannotHold) {
  struct Case {
    int power;
    double mean, ws;
    const char* shown;  // the mean direction in the warning
    int nd;             // bins the pass keeps
  };
  const Case cases[] = {{10, 80.0, 0.0, "70.5", 35}, {10, -80.0, 0.0, "-70.5", 35},
                        {2, 60.0, 0.0, "48.0", 35},  {10, 60.0, 0.0, "58.0", 35},
                        {10, 80.0, 5.0, "70.5", 35}, {-1, 0.0, 0.0, "75.3", 35},
                        {2, 60.0, 5.0, "", 7},       {10, 30.0, 0.0, "", 5}};
  for (const auto& c : cases) {
    const std::string what = "cos^" + std::to_string(c.power) + " about " + std::to_string(c.mean) +
                             ", wind " + std::to_string(c.ws);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    wave_opts.iprp = -1;
    spectra(35);
    auto& w = wave_def;
    w.wvws = static_cast<float>(c.ws);
    double sum = 0.0;
    for (int k = 1; k <= 35; ++k) {
      const double x = std::cos((k * 5.0 - 90.0 - c.mean) * test::kDeg);
      w.bspec(2, k) = static_cast<float>(x > 0.0 ? kPointsE1 * std::pow(x, c.power) : 0.0);
      if (c.power < 0) w.bspec(2, k) = k == 1 ? kPointsE1 : k == 35 ? 2 * kPointsE1 : 0.0f;
      sum += w.bspec(2, k);
    }
    const std::vector<float> before(w.bspec.data(), w.bspec.data() + w.bspec.size());
    start_pass();
    const std::string out = setup();
    EXPECT_EQ(w.wvnd, c.nd) << what;
    EXPECT_EQ(w.wvnd1, 1) << what;
    const std::string line = "WARNING: Fast mode: the " + std::to_string(c.ws > 0.0 ? 7 : 5) +
                             " wide bins cannot hold the sea about " + c.shown +
                             " degrees (its direction within 0.5 degree, its stresses within 3 "
                             "%); it keeps the 35 bins\n";
    if (c.nd == 35) {
      EXPECT_NE(out.find(line), std::string::npos) << what << "\n" << out;
      EXPECT_EQ(out.find("New Total Direction Bins"), std::string::npos) << what;
      EXPECT_EQ(w.wvfast, 0) << what;
      EXPECT_NEAR(w.wvdtheta, 5 * test::kDeg, 1e-7) << what;
      for (std::size_t n = 0; n < before.size(); ++n)
        ASSERT_EQ(w.bspec.data()[n], before[n]) << what << ", value " << n;
      EXPECT_NEAR(w.wvhs0, points_hs(sum, 5), 1e-5) << what;
    } else {
      EXPECT_EQ(out.find("WARNING: Fast mode"), std::string::npos) << what << "\n" << out;
      EXPECT_EQ(w.wvfast, 2) << what;
    }
  }
}

// The fast mode is only for spectra of 35 bins and the option -1.
TEST_F(WaveSpectrumCombineTest, FastModeOnlyWith35BinsAndItsOption) {
  struct Case {
    int iprp, nd;
  };
  for (const Case c : {Case{-1, 36}, Case{0, 35}, Case{2, 35}}) {
    SCOPED_TRACE(std::to_string(c.iprp) + " " + std::to_string(c.nd));
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    wave_opts.iprp = c.iprp;
    spectra(c.nd);
    wave_def.bspec(2, 19) = wave_def.bspec(2, 20) = kPointsE1;
    start_pass();
    const std::string out = setup();
    EXPECT_EQ(out.find("FAST MODE"), std::string::npos) << out;
    EXPECT_EQ(wave_def.wvnd1, 1);
    EXPECT_EQ(wave_def.wvnd, c.nd);
    EXPECT_EQ(wave_def.wvfast, 0);
  }
}

// ---- points of a nesting record

// Three points of 1, 2 and 3 m with energies 1 : 2 : 3 (E1, 2 E1, 3 E1 at 0.2 Hz in bins 18,
// 19, 20, that is 0, 5 and 10 degrees) on a column of six 10 m cells. The pass propagates the
// mean spectrum scaled to the rms height sqrt((1 + 4 + 9) / 3) = 2.160 m. Relative energies
// 0.5, 1, 1.5; directions relative to the energy-weighted mean direction, in bins of 5 degrees.
// The points lie at 2, 38 and 43 m along the column (two of them within 5 m of the cell at
// 40 m: the later one counts); the added points at 0 and 60 m take the values of the nearest
// points, 1 and 3. The cell at 10 m takes the inverse-square-distance mean over all five.
TEST_F(WaveSpectrumCombineTest, NestingPointsSpreadAlongTheOffshoreColumn) {
  for (const float az : {0.0f, 90.0f, 30.0f}) {
    SCOPED_TRACE(az);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    spectra(35);
    grid(4, {10, 10, 10, 10, 10, 10}, 25.0f, az);
    points(3);
    auto& w = wave_def;
    w.bspec(2, 18) = kPointsE1;
    w.wvnestspec(2, 2, 19) = 2 * kPointsE1;
    w.wvnestspec(3, 2, 20) = 3 * kPointsE1;
    const double along[] = {2, 38, 43};
    for (int p = 1; p <= 3; ++p) {
      place_point(p, 0, along[p - 1]);
      w.wvnesthsp(p) = static_cast<float>(p);
    }
    start_pass();
    const std::string out = setup();
    EXPECT_EQ(out.find("Child Grid"), std::string::npos) << out;

    const double hsmax = std::sqrt(14.0 / 3.0);
    EXPECT_NEAR(w.wvhsmax, 2.160, 5e-4);
    EXPECT_NEAR(w.wvhsmax, hsmax, 1e-5);
    EXPECT_NEAR(w.wvhs0, hsmax, 1e-5);
    // The mean spectrum (E1, 2 E1, 3 E1) / 3 in bins 18..20, then scaled to the rms height.
    const double scale = std::pow(hsmax / points_hs(2 * kPointsE1, 5), 2);
    EXPECT_NEAR(w.bspec(2, 19), 2 * kPointsE1 / 3 * scale, 1e-4);
    EXPECT_NEAR(w.bspec(2, 20), kPointsE1 * scale, 1e-4);

    const double deg5 = 5 * test::kDeg;
    const double mean_dir = std::atan2(2 * std::sin(deg5) + 3 * std::sin(2 * deg5),
                                       1 + 2 * std::cos(deg5) + 3 * std::cos(2 * deg5));
    const double et[] = {0.5, 1.0, 1.5};
    double dir[3];
    for (int p = 0; p < 3; ++p) dir[p] = (p * deg5 - mean_dir) / deg5;
    for (int p = 1; p <= 3; ++p) {
      EXPECT_NEAR(w.wvnestet(p), et[p - 1], 1e-5) << p;
      EXPECT_NEAR(w.wvnestdir(p), dir[p - 1], 1e-4) << p;
    }
    // Cell 1 (0 m): the added point at the origin (and point 1, 2 m off): point 1's values.
    EXPECT_NEAR(w.wvbfac(1), 0.5, 1e-5);
    EXPECT_NEAR(w.wvbdir(1), dir[0], 1e-4);
    // Cell 5 (40 m): points 2 and 3 lie within 5 m; the later, point 3, counts.
    EXPECT_NEAR(w.wvbfac(5), 1.5, 1e-5);
    EXPECT_NEAR(w.wvbdir(5), dir[2], 1e-4);
    // Cell 2 (10 m): squared distances 64, 784, 1089 to the points and 100, 2500 to the added
    // points (values of points 1 and 3).
    const double wts[] = {1 / 64.0, 1 / 784.0, 1 / 1089.0, 1 / 100.0, 1 / 2500.0};
    const double ets[] = {0.5, 1.0, 1.5, 0.5, 1.5};
    const double dirs[] = {dir[0], dir[1], dir[2], dir[0], dir[2]};
    double sw = 0, sf = 0, sd = 0;
    for (int p = 0; p < 5; ++p) {
      sw += wts[p];
      sf += wts[p] * ets[p];
      sd += wts[p] * dirs[p];
    }
    EXPECT_NEAR(w.wvbfac(2), sf / sw, 1e-4);
    EXPECT_NEAR(w.wvbfac(2), 0.5693, 1e-4);  // worked out by hand
    EXPECT_NEAR(w.wvbdir(2), sd / sw, 1e-4);
  }
}

// The case takes the strongest wind, the lowest peak frequency and the highest water level of
// its points; in a run without wind input (iprp 1) the points bring no wind; in the second
// pass the peak frequency is the last point's of the second spectrum file. The wind turns with
// the parent grid's azimuth.
TEST_F(WaveSpectrumCombineTest, NestingPointsMergeWindPeakAndWaterLevel) {
  struct Case {
    int iprp, ipass;
    float ws0, ws, fp, tide;
  };
  const Case cases[] = {{0, 0, 5.0f, 8.0f, 0.08f, 0.9f},
                        {1, 0, 0.0f, 0.0f, 0.08f, 0.9f},
                        {0, 2, 5.0f, 8.0f, 0.12f, 0.9f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.iprp) + " " + std::to_string(c.ipass));
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    wave_opts.iprp = c.iprp;
    wave_opts.iview = c.ipass == 2 ? 1 : 0;
    spectra(36);
    grid(4, {10, 10, 10}, 10.0f, 0.0f);
    points(3);
    auto& w = wave_def;
    w.spec2found = 1;
    w.wvws = c.ws0;
    w.wvwd = 20.0f;
    w.wvfp = 0.1f;
    w.wvtide = 0.5f;
    w.wvazim = 30.0f;
    w.wvnestaz = 32.0f;
    const float ws[] = {0, 0, 8, 6}, fp[] = {0, 0, 0.08f, 0.12f}, tide[] = {0, 0, 0.2f, 0.9f};
    for (int p = 2; p <= 3; ++p) {
      w.wvnestws(p) = ws[p];
      w.wvnestfp(p) = fp[p];
      w.wvnesttide(p) = tide[p];
    }
    w.bspec(2, 18) = kPointsE1;
    start_pass(c.ipass);
    setup();
    EXPECT_FLOAT_EQ(w.wvws, c.ws);
    EXPECT_FLOAT_EQ(w.wvfp, c.fp);
    EXPECT_FLOAT_EQ(w.wvtide, c.tide);
    EXPECT_FLOAT_EQ(w.wvwd, 22.0f);
  }
}

// In the second pass the offshore column is the grid's last column, run from the grid's far
// corner back along the j axis: its cells lie, in pass order, at 0, 15, 25, 35, 45 and 55 m
// from the far corner for row widths 5, 10, 10, 10, 10, 15 (the last row first). Point 1 lies
// 1 m beyond the second cell, point 2 2 m short of the last one; the added points sit at the
// column's ends, at the far corner (nearest point 1) and at the end of row 1 (nearest point 2).
TEST_F(WaveSpectrumCombineTest, NestingSecondPassRunsFromTheFarCorner) {
  for (const float az : {0.0f, 90.0f, 210.0f}) {
    SCOPED_TRACE(az);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    wave_opts.iview = 2;
    spectra(36);
    grid(4, {5, 10, 10, 10, 10, 15}, 25.0f, az);
    points(2);
    auto& w = wave_def;
    w.spec2found = 1;
    w.bspec(2, 18) = kPointsE1;
    w.wvnestspec(2, 2, 18) = 3 * kPointsE1;
    // Along the grid's j axis from its origin: far corner 60 m, cell 2 of the pass at 45 m.
    place_point(1, 100, 60 - 16);
    place_point(2, 100, 60 - 53);
    start_pass(2);
    setup();
    EXPECT_NEAR(w.wvnestet(1), 0.5, 1e-5);
    EXPECT_NEAR(w.wvnestet(2), 1.5, 1e-5);
    EXPECT_NEAR(w.wvbfac(1), 0.5, 1e-5);  // the added point at the far corner
    EXPECT_NEAR(w.wvbfac(2), 0.5, 1e-5);  // point 1, 1 m off
    EXPECT_NEAR(w.wvbfac(6), 1.5, 1e-5);  // point 2, 2 m off
    // Cell 4 of the pass, 35 m from the far corner: squared distances 361 and 324 to the
    // points, 1225 and 625 to the added points (values of points 1 and 2).
    const double sw = 1 / 361.0 + 1 / 324.0 + 1 / 1225.0 + 1 / 625.0;
    const double sf = 0.5 / 361.0 + 1.5 / 324.0 + 0.5 / 1225.0 + 1.5 / 625.0;
    EXPECT_NEAR(w.wvbfac(4), sf / sw, 1e-4);
  }
}

// A second pass without a second spectrum file has no points: its calm spectrum is not scaled
// to the first pass's points' heights, its wind (the first pass's, turned) is not turned again
// and its offshore cells keep the factor 1.
TEST_F(WaveSpectrumCombineTest, NestingSecondPassWithoutItsOwnSpectrumHasNoPoints) {
  wave_opts.iview = 1;
  spectra(36);
  grid(4, {10, 10, 10}, 10.0f, 0.0f);
  points(1);
  auto& w = wave_def;
  w.wvnesthsp(1) = 2.0f;
  w.wvnestaz = 10.0f;
  w.wvdtheta = 5 * w.deg2rad;
  w.wvdf.fill(0.1f);
  w.wvwd = 100.0f;
  start_pass(2);
  const std::string out = setup();
  EXPECT_EQ(out.find("Child Grid"), std::string::npos) << out;
  EXPECT_FLOAT_EQ(w.wvwd, 100.0f);
  EXPECT_NEAR(w.wvhs0, points_hs(1e-4, 5), 1e-6);  // the seed alone
  EXPECT_FLOAT_EQ(w.wvbfac(2), 1.0f);
}

// ---- turn into the child grid

// One point (factors 1, no shift). A parent azimuth delta degrees above the grid's turns the
// spectrum by R = delta / dtheta bins: whole bins move, the fraction is shared with the next
// bin; energy turned beyond the last bin piles up there, the share of a fraction beyond the
// edge is lost. The console shows R rounded, halves away from zero.
TEST_F(WaveSpectrumCombineTest, ChildGridTurnsTheSpectrum) {
  struct Bin {
    int k;
    double e;
  };
  struct Case {
    float delta;
    int nd, iview;
    const char* shown;
    std::vector<Bin> in, out;
  };
  const Case cases[] = {
      {10.0f, 35, 0, "2", {{18, 1}}, {{20, 1}, {18, 0}}},
      {-10.0f, 35, 0, "-2", {{18, 1}}, {{16, 1}, {18, 0}}},
      {2.5f, 35, 0, "1", {{18, 1}}, {{18, 0.5}, {19, 0.5}}},
      {-2.5f, 35, 0, "-1", {{18, 1}}, {{17, 0.5}, {18, 0.5}}},
      {7.5f, 35, 0, "2", {{18, 1}}, {{18, 0}, {19, 0.5}, {20, 0.5}}},
      {50.0f, 35, 0, "10", {{30, 1}, {33, 1}}, {{35, 2}, {30, 0}, {33, 0}}},
      {2.5f, 35, 0, "1", {{34, 1}, {35, 1}}, {{34, 0.5}, {35, 1}}},
      {2.5f, 35, 0, "1", {{1, 1}}, {{1, 0.5}, {2, 0.5}}},
      {-2.5f, 35, 0, "-1", {{35, 1}}, {{34, 0.5}, {35, 0.5}}},
      {-2.5f, 35, 0, "-1", {{1, 1}, {2, 1}}, {{1, 1}, {2, 0.5}}},
      // Two passes per case: 36 bins of 5 degrees.
      {10.0f, 36, 1, "2", {{18, 1}}, {{20, 1}, {18, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delta);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    wave_opts.iview = c.iview;
    spectra(c.nd);
    grid(4, {10, 10, 10}, 10.0f, 30.0f);
    points(1);
    auto& w = wave_def;
    w.wvnestaz = 30.0f + c.delta;
    w.wvwd = 5.0f;
    for (const auto& b : c.in) w.bspec(2, b.k) = b.e;
    start_pass();
    const std::string out = setup();
    EXPECT_NE(out.find(" \nChild Grid total rotation bin(s) = " + std::string(c.shown) + "\n \n"),
              std::string::npos)
        << out;
    // A single point given without a height keeps the height the turn leaves.
    for (const auto& b : c.out) EXPECT_NEAR(w.bspec(2, b.k), b.e, 1e-5) << b.k;
    EXPECT_FLOAT_EQ(w.wvwd, 5.0f + c.delta);
    EXPECT_FLOAT_EQ(w.wvbfac(2), 1.0f);
    EXPECT_FLOAT_EQ(w.wvbdir(2), 0.0f);
  }
}

// The acceptance case: 35 bins, the parent 10 degrees above, 2 bins; the peak direction follows
// the turned spectrum (bin 20, 10 degrees). A turn below 0.01 bins leaves the spectrum alone.
TEST_F(WaveSpectrumCombineTest, ChildGridTurnMovesThePeakDirection) {
  struct Case {
    float delta;
    int kpeak;
  };
  for (const Case c : {Case{10.0f, 20}, Case{0.02f, 18}}) {
    SCOPED_TRACE(c.delta);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    spectra(35);
    grid(4, {10, 10, 10}, 10.0f, 0.0f);
    points(1);
    auto& w = wave_def;
    w.wvnestaz = c.delta;
    w.bspec(2, 18) = kPointsE1;
    start_pass();
    const std::string out = setup();
    EXPECT_EQ(out.find("Child Grid") != std::string::npos, c.kpeak != 18) << out;
    EXPECT_NEAR(w.wvpdir, (c.kpeak - 18) * 5 * test::kDeg, 1e-5);
    EXPECT_NEAR(w.bspec(2, c.kpeak), kPointsE1, 1e-4);
  }
}

// Fast mode and nesting: each further point is regrouped like the first, its densities scaled
// by 8 / 36; the mean of the points then fills the 7 wide bins; the turn counts wide bins
// (45 degrees are 2 bins of 22.5) and moves the regrouped spectrum whole. Points given without
// heights keep the combined height.
TEST_F(WaveSpectrumCombineTest, FastModeNestingRegroupsEveryPoint) {
  // The record's mean spectrum in the parent grid's directions (no turn) and turned into a
  // child grid whose azimuth lies 45 degrees below (two wide bins of 22.5 degrees).
  std::vector<double> at_parent;
  for (const float azimuth : {0.0f, 45.0f}) {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    wave_opts.iprp = -1;
    spectra(35);
    grid(4, {10, 10, 10}, 10.0f, 0.0f);
    points(2);
    auto& w = wave_def;
    w.wvws = 5.0f;
    w.wvnestaz = azimuth;
    w.bspec(2, 19) = w.bspec(2, 20) = kPointsE1;  // 5 and 10 degrees
    w.wvnestspec(2, 2, 6) = kPointsE1;            // -60 degrees
    start_pass();
    const std::string out = setup();
    EXPECT_EQ(w.wvnd, 7);
    EXPECT_NEAR(w.wvhs0, points_hs(1.5 * kPointsE1, 5), 1e-5);
    if (azimuth == 0.0f) {
      for (int m = 1; m <= 7; ++m) at_parent.push_back(w.bspec(2, m));
      continue;
    }
    EXPECT_NE(out.find("Child Grid total rotation bin(s) = 2"), std::string::npos) << out;
    // Each point's bins regrouped, their energies (E1 8/36 and 2 E1 8/36) averaged, the mean
    // turned by two bins; what is turned beyond the last bin piles up there.
    double total = 0.0;
    for (int m = 1; m <= 7; ++m) total += w.bspec(2, m);
    EXPECT_NEAR(total, 3 * kPointsE1 * 8 / 36 / 2, 1e-5);
    EXPECT_NEAR(w.bspec(2, 1), 0.0, 1e-6);
    EXPECT_NEAR(w.bspec(2, 2), 0.0, 1e-6);
    for (int m = 3; m <= 6; ++m) EXPECT_NEAR(w.bspec(2, m), at_parent[m - 3], 1e-5) << m;
    EXPECT_NEAR(w.bspec(2, 7), at_parent[4] + at_parent[5] + at_parent[6], 1e-5);
  }
}

// A further point whose sea the wide bins cannot hold (one bin at 85 degrees, beyond the last
// of 7 wide bins at 67.5) keeps the 35 bins for the whole record, though the first point's
// (5 and 10 degrees) would be held; the warning names the point's direction. The mean of the
// points is their 35-bin mean.
TEST_F(WaveSpectrumCombineTest, FastModeNestingKeeps35BinsForAPointTheWideBinsCannotHold) {
  wave_opts.iprp = -1;
  spectra(35);
  grid(4, {10, 10, 10}, 10.0f, 0.0f);
  points(2);
  auto& w = wave_def;
  w.wvws = 5.0f;
  w.bspec(2, 19) = w.bspec(2, 20) = kPointsE1;  // 5 and 10 degrees
  w.wvnestspec(2, 2, 35) = kPointsE1;           // 85 degrees
  start_pass();
  const std::string out = setup();
  EXPECT_NE(out.find("WARNING: Fast mode: the 7 wide bins cannot hold the sea about 85.0 degrees"),
            std::string::npos)
      << out;
  EXPECT_EQ(w.wvfast, 0);
  EXPECT_EQ(w.wvnd, 35);
  EXPECT_NEAR(w.bspec(2, 19), kPointsE1 / 2, 1e-5);
  EXPECT_NEAR(w.bspec(2, 20), kPointsE1 / 2, 1e-5);
  EXPECT_NEAR(w.bspec(2, 35), kPointsE1 / 2, 1e-5);
  EXPECT_NEAR(w.wvhs0, points_hs(1.5 * kPointsE1, 5), 1e-5);
}

}  // namespace
}  // namespace zor
