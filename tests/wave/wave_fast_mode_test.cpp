// Fast mode's wide direction bins: a spread sea regrouped from 35 bins of 5 degrees into 5 (or,
// under wind, 7) wide bins keeps its energy, its mean direction and the direction moments of its
// radiation stresses, first as the regrouping itself and then through whole runs over a flat
// bed, against the full run and against the moments of the input spectrum worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/wave_case_files.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_fast_bins.h"

namespace zor {
namespace {

namespace fast_mode {

constexpr double kPi = 3.14159265358979;
constexpr double kDeg = kPi / 180.0;
constexpr int kBins = test::kWaveCaseBins;

// Directions of the 35 narrow bins (-85 .. 85 degrees) and of nd wide bins sharing the half
// plane alike: 180 / (nd + 1) degrees apart, none along the offshore boundary.
DirectionBins bins_of(int n) {
  const double step = kPi / (n + 1);
  return {step - kPi / 2.0, step};
}

// A spread of cos^p(theta - mean) over the 35 bins (zero beyond 90 degrees from the mean),
// summing to 1.
std::vector<double> spread(int p, double mean_deg) {
  std::vector<double> s(kBins);
  double sum = 0.0;
  for (int k = 1; k <= kBins; ++k) {
    const double c = std::cos(bins_of(kBins).at(k) - mean_deg * kDeg);
    s[k - 1] = c > 0.0 ? std::pow(c, p) : 0.0;
    sum += s[k - 1];
  }
  for (double& x : s) x /= sum;
  return s;
}

// The sums of e, e cos, e sin, e sin cos and e cos^2 of energies e at the given directions.
struct Moments {
  double e = 0.0, c = 0.0, s = 0.0, sc = 0.0, cc = 0.0;
  double direction_deg() const { return std::atan2(s, c) / kDeg; }
};
template <class V>
Moments moments(const V& e, const DirectionBins& at) {
  Moments m;
  for (std::size_t k = 0; k < e.size(); ++k) {
    const double th = at.at(static_cast<int>(k) + 1), x = e[k];
    m.e += x;
    m.c += x * std::cos(th);
    m.s += x * std::sin(th);
    m.sc += x * std::sin(th) * std::cos(th);
    m.cc += x * std::cos(th) * std::cos(th);
  }
  return m;
}

std::vector<float> regroup(const std::vector<double>& narrow, int nd) {
  std::vector<float> in(narrow.begin(), narrow.end()), out(static_cast<std::size_t>(nd), -1.0f);
  fast_wide_bins(in, bins_of(kBins), out, bins_of(nd));
  return out;
}

// Spread seas about several directions into 5 wide bins (30 degrees apart) and 7 (22.5): the
// energy kept, every wide bin's energy >= 0, the mean direction within 0.01 degree and the
// moments sin cos and cos^2 of the stresses within 1e-4 of the energy. Seas about 45 degrees
// hold energy beyond 75 degrees (a cos^2 sea 17 %), which bins at +-60 degrees cannot carry with
// energies >= 0 and keep both direction and stresses: they keep their energy, their direction
// within 0.5 degree, and their deep-water stresses (E cos^2 / 2, E sin^2 / 2, E sin cos / 2)
// within 2.1 % (cos^10: 0.5 %); with the direction kept exactly the cos^2 sea's were 3 % out.
// A cos^2 sea about 50 degrees turns by the whole half degree, its stresses within 3.3 % (4.5 %
// with its direction kept).
// Summing groups of seven bins into the wide bins turned a cos^2 sea about 30 degrees to 23.6.
TEST(FastWideBins, SpreadSeasKeepDirectionAndStressMoments) {
  struct Sea {
    int power;
    double mean;
    double dir_tol;     // degrees
    double stress_tol;  // of the energy, or (dir_tol > 0.1) of each deep-water stress
  };
  const Sea seas[] = {{2, 0.0, 0.01, 1e-4},   {2, 10.0, 0.01, 1e-4},  {2, 30.0, 0.01, 1e-4},
                      {2, -30.0, 0.01, 1e-4}, {2, 45.0, 0.5, 0.021},  {10, 10.0, 0.01, 1e-4},
                      {10, 30.0, 0.01, 1e-4}, {10, 45.0, 0.5, 0.005}, {10, -45.0, 0.5, 0.005},
                      {2, 50.0, 0.501, 0.033}};
  for (int nd : {5, 7}) {
    for (const Sea& sea : seas) {
      const std::string what = "cos^" + std::to_string(sea.power) + " about " +
                               std::to_string(sea.mean) + " deg into " + std::to_string(nd);
      const auto narrow = spread(sea.power, sea.mean);
      const auto wide = regroup(narrow, nd);
      for (float x : wide) EXPECT_GE(x, 0.0f) << what;
      const Moments in = moments(narrow, bins_of(kBins)), out = moments(wide, bins_of(nd));
      EXPECT_NEAR(out.e, 1.0, 1e-6) << what;
      EXPECT_NEAR(out.direction_deg(), in.direction_deg(), sea.dir_tol) << what;
      if (sea.dir_tol <= 0.1) {
        EXPECT_NEAR(out.sc, in.sc, sea.stress_tol) << what;
        EXPECT_NEAR(out.cc, in.cc, sea.stress_tol) << what;
      } else {
        EXPECT_NEAR(out.sc, in.sc, sea.stress_tol * std::fabs(in.sc)) << what;
        EXPECT_NEAR(out.cc, in.cc, sea.stress_tol * in.cc) << what;
        EXPECT_NEAR(out.e - out.cc, in.e - in.cc, sea.stress_tol * (in.e - in.cc)) << what;
      }
    }
  }
}

// Edge cases: a sea in one narrow bin that points along a wide bin stays in that bin alone; a
// sea beyond the outermost wide bin goes to it whole; a sea and its mirror image give mirrored
// wide bins; a row with a negative density is shared linearly in angle (energy kept).
TEST(FastWideBins, OneBinEdgeOfTheSetMirrorAndNegativeRows) {
  std::vector<double> one(kBins, 0.0);
  one[23] = 2.0;  // +30 degrees, wide bin 4 of 5
  const auto a = regroup(one, 5);
  for (int m = 0; m < 5; ++m) EXPECT_NEAR(a[m], m == 3 ? 2.0 : 0.0, 1e-6) << m;

  std::vector<double> edge(kBins, 0.0);
  edge[34] = 1.0;  // 85 degrees, beyond the last wide bin at 60
  const auto b = regroup(edge, 5);
  for (int m = 0; m < 5; ++m) EXPECT_NEAR(b[m], m == 4 ? 1.0 : 0.0, 1e-6) << m;

  const auto plus = regroup(spread(2, 25.0), 5), minus = regroup(spread(2, -25.0), 5);
  for (int m = 0; m < 5; ++m) EXPECT_NEAR(plus[m], minus[4 - m], 1e-6) << m;

  std::vector<double> neg(kBins, 0.0);
  neg[17] = 1.0;   // 0 degrees: wide bin 3
  neg[19] = -0.3;  // 10 degrees: a third of the way to wide bin 4
  const auto c = regroup(neg, 5);
  EXPECT_NEAR(c[2], 1.0 - 0.2, 1e-6);
  EXPECT_NEAR(c[3], -0.1, 1e-6);
}

// Whole runs over a flat bed 10 m deep (no wind, friction or currents; radiation stresses on):
// a JONSWAP sea of Hs 1 m, Tp 10 s spread as cos^2 or cos^10 about 10, 30 and 45 degrees, in
// full and fast mode. The full run keeps the input's mean direction; the fast run's direction
// lies within 0.5 degree of the full run's, its stresses within 1 % (the cos^2 sea about 45
// degrees, whose energy beyond 75 degrees the wide bins cannot carry, within 1.2 %: Sxx -0.9,
// Syy +1.0, Sxy +1.1 %, its direction 0.45 degree nearer the normal; with the direction kept
// exactly they were -1.4, +1.6 and +2.3 %).
class FastModeRun : public test::WaveProgramRun {
 protected:
  struct Result {
    double dir, hs, sxx, syy, sxy;
  };
  Result run(const std::vector<double>& dirs, const std::string& mode) {
    // Five frequencies about the peak with JONSWAP energies, Hs 1 m.
    const std::vector<double> freq = {0.08, 0.09, 0.10, 0.11, 0.12};
    std::vector<std::vector<double>> bins;
    for (double e : test::jonswap_shares(freq, 0.1)) {
      std::vector<double> r(kBins);
      for (int d = 0; d < kBins; ++d) r[d] = e / 16.0 * dirs[d];
      bins.push_back(r);
    }
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    const test::WaveCaseFiles files{
        8, 9, 20.0, [](int, int) { return 10.0; }, freq, bins, mode + "1       !irs\n"};
    files.write(dir.path());
    std::string console;
    EXPECT_EQ(test::run_program((dir / "run.sim").string(), console), 0) << console;
    const auto& w = wave_def;
    return {w.wvdir(5, 5), w.wvhgt(5, 5), w.wsxx(5, 5), w.wsyy(5, 5), w.wsxy(5, 5)};
  }
};

TEST_F(FastModeRun, SpreadSeasKeepTheirDirectionAndStresses) {
  struct Sea {
    int power;
    double mean;
    double stress_tol;
  };
  const Sea seas[] = {{2, 10.0, 0.01},  {2, 30.0, 0.01},  {2, 45.0, 0.012},
                      {10, 10.0, 0.01}, {10, 30.0, 0.01}, {10, 45.0, 0.01}};
  for (const Sea& sea : seas) {
    const std::string what =
        "cos^" + std::to_string(sea.power) + " about " + std::to_string(sea.mean) + " deg";
    const auto dirs = spread(sea.power, sea.mean);
    const double input_dir = moments(dirs, bins_of(kBins)).direction_deg();
    const Result full = run(dirs, "1       !iprp\n");
    const Result fast = run(dirs, "-1      !iprp\n");
    if (HasFailure()) return;
    EXPECT_NEAR(full.dir, input_dir, 0.05) << what;
    EXPECT_NEAR(fast.dir, full.dir, 0.5) << what;
    EXPECT_NEAR(fast.hs, full.hs, 1e-3) << what;
    EXPECT_NEAR(fast.sxx, full.sxx, sea.stress_tol * full.sxx) << what;
    EXPECT_NEAR(fast.syy, full.syy, sea.stress_tol * full.syy) << what;
    EXPECT_NEAR(fast.sxy, full.sxy, sea.stress_tol * std::fabs(full.sxy)) << what;
  }
}

}  // namespace fast_mode

}  // namespace
}  // namespace zor
