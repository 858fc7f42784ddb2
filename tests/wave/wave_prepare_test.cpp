// Preparation of the boundary spectrum: a JONSWAP sea keeps its height through the tail folding
// and the merging of its bins; tails folded into the peak, bins merged in threes, the seed of an
// empty spectrum, the wind-sea weights, the extra bin under wind, the wind-wave limit and the
// boundary-row factors, all against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "support/test_support.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace wave_prepare_test {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kDeg = kPi / 180.0;
constexpr double kG = 9.806;

class WavePrepareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    wave_def.wvhsmax = 15.6f;  // 0.78 x 20 m
  }
  // Writes a spectrum file with one case, reads it and sets up the pass as the case loop does.
  void read_case(const std::string& text) {
    auto& w = wave_def;
    w.wvspecfile = (dir / "spec.in").string();
    test::write_file(w.wvspecfile, text);
    wave_read_spectrum_header();
    w.itms = 1;
    ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
    w.wvnf = w.wvnf0;
    w.wvnd = w.wvnd0;
    w.wvnd1 = 1;
    for (int i = 1; i <= w.wvfreq0.size(); ++i) w.wvfreq(i) = w.wvfreq0(i);
    wave_spectrum_setup();
  }
  test::TempDir dir;
};

// The number after the "=" of the last console line that starts with `label`.
double value_after(const std::vector<std::string>& lines, const std::string& label) {
  for (auto l = lines.rbegin(); l != lines.rend(); ++l)
    if (l->rfind(label, 0) == 0) return std::stod(l->substr(l->find('=') + 1));
  ADD_FAILURE() << "no line " << label;
  return -1.0;
}

// A one-direction-bin spectrum file (dtheta = 90 degrees) with the given frequencies and 1-D
// densities, and the record's wind.
std::string one_bin_file(const std::vector<double>& f, const std::vector<double>& e,
                         double ws = 0.0, double wd = 0.0, double fp = 0.1) {
  std::ostringstream s;
  s.precision(9);
  s << f.size() << " 1\n";
  for (double v : f) s << v << " ";
  s << "\n0 " << ws << " " << wd << " " << fp << " 0\n";
  for (double v : e) s << v << "\n";
  return s.str();
}

// JONSWAP: S(f) = alpha g^2 (2 pi)^-4 f^-5 exp(-1.25 (fp / f)^4) gamma^r,
// r = exp(-(f - fp)^2 / (2 sigma^2 fp^2)), sigma 0.07 below the peak and 0.09 above, times the
// TMA factor of depth h (Kitaigorodskii: wh = 2 pi f sqrt(h / g); phi = wh^2 / 2 up to 1,
// 1 - (2 - wh)^2 / 2 up to 2, then 1) when h > 0; scaled by the trapezoidal rule to
// m0 = Hs^2 / 16. Spreading (2 / pi) cos^2(theta) over 35 bins at 5k - 90 degrees, whose sum
// times 5 degrees is exactly 1.
std::string jonswap_file(double hs, double tp, double gamma, double depth) {
  const int nf = 47, nd = 35;
  const double fp = 1.0 / tp;
  std::vector<double> f(nf), s(nf);
  for (int i = 0; i < nf; ++i) {
    f[i] = 0.04 + 0.01 * i;
    const double sigma = f[i] <= fp ? 0.07 : 0.09;
    const double r = std::exp(-std::pow(f[i] - fp, 2) / (2 * sigma * sigma * fp * fp));
    s[i] = kG * kG * std::pow(2 * kPi, -4) * std::pow(f[i], -5) *
           std::exp(-1.25 * std::pow(fp / f[i], 4)) * std::pow(gamma, r);
    if (depth > 0) {
      const double wh = 2 * kPi * f[i] * std::sqrt(depth / kG);
      s[i] *= wh <= 1 ? 0.5 * wh * wh : (wh < 2 ? 1 - 0.5 * (2 - wh) * (2 - wh) : 1.0);
    }
  }
  double m0 = 0;
  for (int i = 0; i + 1 < nf; ++i) m0 += 0.5 * (s[i] + s[i + 1]) * 0.01;
  const double scale = hs * hs / 16 / m0;
  std::ostringstream out;
  out.precision(9);
  out << nf << " " << nd << "\n";
  for (double v : f) out << v << " ";
  out << "\n0 0 0 " << fp << " 0\n";
  for (int i = 0; i < nf; ++i) {
    for (int k = 1; k <= nd; ++k) {
      const double th = (5.0 * k - 90.0) * kDeg;
      out << s[i] * scale * 2 / kPi * std::cos(th) * std::cos(th) << " ";
    }
    out << "\n";
  }
  return out.str();
}

TEST_F(WavePrepareTest, JonswapKeepsItsHeightThroughTheTailFoldingAndMerging) {
  struct Case {
    double hs, depth;
  };
  const Case cases[] = {{2.0, 0.0}, {1.0, 5.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("Hs " + std::to_string(c.hs) + ", TMA depth " + std::to_string(c.depth));
    wave_def = WaveDef{};
    wave_def.wvhsmax = 15.6f;
    ConsoleCapture cap;
    read_case(jonswap_file(c.hs, 10.0, 3.3, c.depth));
    EXPECT_NEAR(wave_def.wvhs0, c.hs, 0.01 * c.hs) << "height of the incident spectrum";
    EXPECT_NEAR(wave_def.wvpdir, 0.0, 1e-6);  // cos^2 spreading peaks along the i axis
    wave_prepare_spectrum();
    const auto lines = cap.lines();
    const double check = value_after(lines, "Check 4*sqrt(E) =");
    EXPECT_NEAR(check, c.hs, 0.01 * c.hs) << cap.output();
    EXPECT_NEAR(wave_def.wvhs0, check, 1e-4);
    // The tails were folded and the bins merged in threes around the peak at 0.1 Hz.
    EXPECT_LT(value_after(lines, "Renew frequency bin ="), 47);
    EXPECT_FLOAT_EQ(wave_def.wvfreq(static_cast<int>(value_after(lines, "New Peak Index="))), 0.1f);
    // Energy per bin: the sum of the bins is Hs^2 / 16.
    double e = 0;
    for (int i = 1; i <= wave_def.wvnf; ++i)
      for (int k = 1; k <= 35; ++k) e += wave_def.bspec(i, k);
    EXPECT_NEAR(4 * std::sqrt(e), check, 1e-3);
  }
}

// One direction bin, dtheta = 90 degrees, frequencies 0.1 .. 0.7 Hz (widths 0.1 Hz). The 1-D
// spectrum 0.01 0.02 1.0 0.5 0.04 0.03 0.02 peaks at bin 3; bin 1 (1 % of the peak) and the bins
// 5 .. 7 (below 5 % of 1.01) fold into the peak, which becomes 1.1; the bins 2 .. 4 are kept.
// The energy stays: Hs = 4 sqrt(pi/2 x 1.62 x 0.1) = 2.017800 m.
TEST_F(WavePrepareTest, WeakTailsFoldIntoThePeak) {
  ConsoleCapture cap;
  read_case(
      one_bin_file({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, {0.01, 0.02, 1.0, 0.5, 0.04, 0.03, 0.02}));
  const double hs = 4 * std::sqrt(kPi / 2 * 1.62 * 0.1);
  EXPECT_NEAR(wave_def.wvhs0, hs, 1e-4);
  cap.clear();
  wave_prepare_spectrum();
  const auto lines = cap.lines();
  auto& w = wave_def;
  EXPECT_EQ(value_after(lines, "Peak Index="), 3);
  EXPECT_EQ(value_after(lines, "Renew frequency bin ="), 3);
  EXPECT_EQ(value_after(lines, "New Peak Index="), 2);
  EXPECT_NEAR(value_after(lines, "Truncated 4*sqrt(E) ="), hs, 1e-4);
  EXPECT_NEAR(value_after(lines, "Check 4*sqrt(E) ="), hs, 1e-4);
  ASSERT_EQ(w.wvnf, 3);
  EXPECT_FLOAT_EQ(w.wvfreq(1), 0.2f);
  EXPECT_FLOAT_EQ(w.wvfreq(3), 0.4f);
  EXPECT_NEAR(w.wvspec1d(2), 1.1, 1e-6);
  // Energies per bin: pi/2 x E x 0.1.
  EXPECT_NEAR(w.bspec(1, 1), kPi / 2 * 0.02 * 0.1, 1e-7);
  EXPECT_NEAR(w.bspec(2, 1), kPi / 2 * 1.1 * 0.1, 1e-6);
  EXPECT_NEAR(w.bspec(3, 1), kPi / 2 * 0.5 * 0.1, 1e-6);
  EXPECT_EQ(w.bspec(4, 1), 0.0f);
}

// A folded bin counts with the ratio of its width to the peak's: 0.05 Hz (width 0.075 Hz) into
// 0.2 Hz (width 0.1 Hz) adds 0.75 x 0.01.
TEST_F(WavePrepareTest, FoldedBinWeightedByItsWidth) {
  ConsoleCapture cap;
  read_case(one_bin_file({0.05, 0.1, 0.2, 0.3, 0.4}, {0.01, 0.02, 1.0, 0.5, 0.3}));
  wave_prepare_spectrum();
  EXPECT_EQ(value_after(cap.lines(), "Renew frequency bin ="), 4);
  EXPECT_NEAR(wave_def.bspec(2, 1), kPi / 2 * 1.0075 * 0.1, 1e-6);
}

TEST_F(WavePrepareTest, NoWeakTailNoChange) {
  ConsoleCapture cap;
  read_case(one_bin_file({0.1, 0.2, 0.3}, {0.5, 1.0, 0.5}));
  wave_prepare_spectrum();
  EXPECT_NE(cap.output().find("NO CHANGE OF INPUT SPECTRUM"), std::string::npos);
  EXPECT_EQ(wave_def.wvnf, 3);
  EXPECT_NEAR(wave_def.bspec(1, 1), kPi / 2 * 0.5 * 0.1, 1e-7);
}

// Bins 0.01 Hz apart (equal weights: the mean of three). 18 bins with the peak at bin 6:
// bin 1 goes into bin 2, centres 3, 6, .., 18; the group of bin 18 holds 17 and 18 divided by 3.
// 21 bins with the peak at bin 1: centres 1, 4, .., 19; the first group holds bins 1 and 2
// divided by 3, bin 21 joins the last group with the weight 1/3. 17 bins are not merged.
TEST_F(WavePrepareTest, BinsMergedInThreesAroundThePeak) {
  struct Case {
    int nf, peak;
    std::vector<double> merged;  // 1-D values after the merge
    double f1;                   // first merged frequency
    int new_peak;
  };
  const Case cases[] = {
      {18, 6, {4.0 / 3, 4.0 / 3, 1, 1, 1, 2.0 / 3}, 0.07, 2},
      {21, 1, {1, 1, 1, 1, 1, 1, 4.0 / 3}, 0.05, 1},
      {17, 6, {}, 0.05, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nf);
    wave_def = WaveDef{};
    wave_def.wvhsmax = 15.6f;
    std::vector<double> f, e;
    for (int i = 1; i <= c.nf; ++i) {
      f.push_back(0.04 + 0.01 * i);
      e.push_back(i == c.peak ? 2.0 : 1.0);
    }
    ConsoleCapture cap;
    read_case(one_bin_file(f, e));
    wave_prepare_spectrum();
    auto& w = wave_def;
    if (c.merged.empty()) {
      EXPECT_EQ(w.wvnf, c.nf);
      EXPECT_EQ(cap.output().find("New group"), std::string::npos);
      continue;
    }
    ASSERT_EQ(w.wvnf, static_cast<int>(c.merged.size()));
    EXPECT_EQ(value_after(cap.lines(), "New group total frequency bin ="), w.wvnf);
    EXPECT_EQ(value_after(cap.lines(), "New Peak Index="), c.new_peak);
    EXPECT_NEAR(w.wvfreq(1), c.f1, 1e-6);
    for (int m = 1; m <= w.wvnf; ++m) {
      EXPECT_NEAR(w.wvfreq(m), c.f1 + 0.03 * (m - 1), 1e-6) << m;
      EXPECT_NEAR(w.wvspec1d(m), c.merged[m - 1], 1e-5) << m;
      // Widths 0.03 Hz, dtheta pi/2.
      EXPECT_NEAR(w.bspec(m, 1), kPi / 2 * c.merged[m - 1] * 0.03, 1e-6) << m;
    }
  }
}

// An empty pass (the case grid cleared it): 1e-4 at the top frequency, in the centre bin
// without wind, in the bin trunc((wd + 90) / 5) = 20 under a wind toward 12 degrees; the peak
// frequency is the top one. Under wind one bin is added above: 2 x 0.3 - 0.2 = 0.4 Hz.
TEST_F(WavePrepareTest, EmptyPassSeededAtTheTopFrequency) {
  struct Case {
    float ws, wd;
    int bin;
    int nf_after;
  };
  const Case cases[] = {{0.0f, 0.0f, 18, 2}, {5.0f, 12.0f, 20, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ws);
    wave_def = WaveDef{};
    wave_def.wvhsmax = 15.6f;
    ConsoleCapture cap;
    std::string text = "3 35\n0.1 0.2 0.3\n0 0 0 0.2 0\n";
    for (int i = 0; i < 105; ++i) text += "1 ";
    read_case(text + "\n");
    auto& w = wave_def;
    w.bspec.fill(0.0f);
    w.wvhs0 = 0.0f;
    w.wvws = c.ws;
    w.wvwd = c.wd;
    cap.clear();
    wave_prepare_spectrum();
    EXPECT_FLOAT_EQ(w.wvfp, 0.3f);
    EXPECT_EQ(value_after(cap.lines(), "Peak Index="), 3);
    EXPECT_EQ(w.wvnf, c.nf_after);
    if (c.ws == 0.0f) {
      // Without wind the tail folding keeps only the top two bins.
      EXPECT_EQ(value_after(cap.lines(), "Renew frequency bin ="), 2);
      EXPECT_NEAR(w.bspec(2, c.bin), 5 * kDeg * 1e-4 * 0.1, 1e-10);
    } else {
      EXPECT_FLOAT_EQ(w.wvfreq(4), 0.4f);
      EXPECT_EQ(value_after(cap.lines(), "Final total frequency bin ="), 4);
      EXPECT_NEAR(w.wvwd, 12 * kDeg, 1e-6);  // radians from here on
    }
  }
}

// Wind-sea weights: toward the grid (wd = 0) (0.0016 g / pi) cos^40(x) with x the angle from
// the wind: bin 18 (0 degrees) 0.0049942, bin 17 (-5 degrees) 0.0049942 x 0.858555; out of the
// grid (wd = 180) (2.666e-4 g / pi) cos^4(x / 2) over every bin: bin 35, x = -95 degrees,
// 8.32157e-4 x cos^4(47.5 deg) = 1.73358e-4.
TEST_F(WavePrepareTest, WindSeaWeights) {
  struct Case {
    float wd;
    int bin;
    double weight;
  };
  const Case cases[] = {
      {0.0f, 18, 0.0049942}, {0.0f, 17, 0.0049942 * 0.858555}, {180.0f, 35, 1.73358e-4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wd);
    wave_def = WaveDef{};
    wave_def.wvhsmax = 15.6f;
    ConsoleCapture cap;
    std::string text = "3 35\n0.1 0.2 0.3\n0 6 " + std::to_string(c.wd) + " 0.2 0\n";
    for (int i = 0; i < 105; ++i) text += "1 ";
    read_case(text + "\n");
    wave_prepare_spectrum();
    EXPECT_NEAR(wave_def.wvwdist(c.bin), c.weight, 1e-4 * c.weight);
  }
}

// iwvbk becomes 2 above 10 m/s only.
TEST_F(WavePrepareTest, StrongWindSetsTheBreakingFormula) {
  for (const float ws : {10.0f, 10.01f}) {
    wave_def = WaveDef{};
    wave_def.wvhsmax = 15.6f;
    wave_opts.iwvbk = 1;
    ConsoleCapture cap;
    read_case(one_bin_file({0.1, 0.2, 0.3}, {0.5, 1.0, 0.5}, ws));
    wave_prepare_spectrum();
    EXPECT_EQ(wave_opts.iwvbk, ws > 10.0f ? 2 : 1) << ws;
  }
}

// Wind-wave limit: a sea of 0.5 m at 85 degrees under a wind of 20 m/s toward 90 degrees,
// fp 0.1 Hz: Hw = 20^1.5 / (17.8 sqrt(9.806 x 0.1)) x cos(5 deg) x sin(90 deg) = 5.05502 m. The
// offshore column 16, 1, 0 m deep gives the rows the factors 1, (1/16)^(1/4) = 0.5 and 0.
TEST_F(WavePrepareTest, WindWaveLimitRaisesASmallSea) {
  struct Case {
    float ws;
    int ibnd;
    double hs;
  };
  const Case cases[] = {{20.0f, 0, 5.05502}, {4.9f, 0, 0.5}, {20.0f, 1, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ws) + " " + std::to_string(c.ibnd));
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    wave_def.wvhsmax = 15.6f;
    auto& w = wave_def;
    w.wvni = 2;
    w.wvnj = 3;
    wave_alloc_fields();
    w.wvdcase(1, 1) = 16.0f;
    w.wvdcase(1, 2) = 1.0f;
    w.wvdcase(1, 3) = 0.0f;
    w.wvbfac.fill(1.0f);
    // E(0.1 Hz, 85 deg) = 0.5^2 / 16 / (5 deg x 0.05 Hz) = 3.580986.
    // A nesting run's file has the four-value header (one point per record, parent azimuth 0).
    std::string text = std::string(c.ibnd ? "3 35 1 0\n" : "3 35\n") + "0.05 0.1 0.15\n0 " +
                       std::to_string(c.ws) + " 90 0.1 0\n";
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 35; ++k) text += (i == 2 && k == 35 ? "3.580986 " : "0 ");
    ConsoleCapture cap;
    wave_opts.ibnd = c.ibnd;
    // The nesting record's one point, given without a height, as the reader leaves it, and the
    // widths of the grid along which the point is spread.
    for (auto* a : {&w.wvnestx, &w.wvnesty, &w.wvnesthsp}) a->resize(1, 0.0f);
    wave_alloc_depth();
    read_case(text + "\n");
    EXPECT_NEAR(w.wvhs0, 0.5, 1e-5);
    wave_prepare_spectrum();
    EXPECT_NEAR(w.wvhs0, c.hs, 1e-4 * c.hs);
    const bool raised = c.hs > 1.0;
    EXPECT_EQ(cap.output().find("*** Inflat incident wave ***") != std::string::npos, raised);
    EXPECT_NEAR(w.bspec(2, 35), c.hs * c.hs / 16, 1e-4 * c.hs * c.hs);
    EXPECT_NEAR(w.wvbfac(1), 1.0, 1e-6);
    EXPECT_NEAR(w.wvbfac(2), raised ? 0.5 : 1.0, 1e-6);
    EXPECT_NEAR(w.wvbfac(3), raised ? 0.0 : 1.0, 1e-6);
  }
}

}  // namespace
}  // namespace wave_prepare_test
}  // namespace zor
