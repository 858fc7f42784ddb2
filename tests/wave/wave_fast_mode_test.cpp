// Fast mode's wide direction bins: a spread sea regrouped from 35 bins of 5 degrees into 5 (or,
// under wind, 7) wide bins keeps its energy, its mean direction and the direction moments of its
// radiation stresses, first as the regrouping itself and then through whole runs over a flat
// bed, against the full run and against the moments of the input spectrum worked out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/wave_case_files.h"
#include "support/wave_run_fixture.h"
#include "support/wave_theory.h"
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

// Whether the wide bins hold a sea: its direction within 0.5 degree and, where more than 1 % of
// its energy lies beyond the outermost wide bin, each deep-water stress within 3 % (of the
// stress, or of 1 % of the energy where smaller). The flag must agree with the moments of the
// shares worked out here, and each case with the verdict noted: cos^2 about 45 degrees into 5
// bins is 2.0 % out, about 50 3.2 %; a cos^10 sea about 80 degrees cannot point past 60
// (12 degrees off); the tail of a cos^20 sea about 10 degrees (0.01 % beyond) does not count;
// two narrow bins within the wide ones keep their direction; under wind (7 bins to 67.5
// degrees) cos^2 about 75 degrees is held (2.0 %), about 80 not (3.1 %).
TEST(FastWideBins, SaysWhetherItHoldsTheSea) {
  struct Sea {
    int power;  // 0: bins 19 and 20 alone
    double mean;
    int nd;
    bool held;
  };
  const Sea seas[] = {{2, 45.0, 5, true},    {2, 50.0, 5, false}, {10, 80.0, 5, false},
                      {10, -80.0, 5, false}, {20, 10.0, 5, true}, {0, 0.0, 5, true},
                      {2, 75.0, 7, true},    {2, 80.0, 7, false}, {2, 0.0, 5, true}};
  for (const Sea& sea : seas) {
    const std::string what = "cos^" + std::to_string(sea.power) + " about " +
                             std::to_string(sea.mean) + " deg into " + std::to_string(sea.nd);
    std::vector<double> narrow(kBins, 0.0);
    if (sea.power == 0)
      narrow[18] = narrow[19] = 0.5;
    else
      narrow = spread(sea.power, sea.mean);
    std::vector<float> in(narrow.begin(), narrow.end()), out(static_cast<std::size_t>(sea.nd));
    const bool held = fast_wide_bins(in, bins_of(kBins), out, bins_of(sea.nd));
    EXPECT_EQ(held, sea.held) << what;
    const Moments a = moments(narrow, bins_of(kBins)), b = moments(out, bins_of(sea.nd));
    const double last = bins_of(sea.nd).at(sea.nd);
    double outside = 0.0;
    for (int k = 1; k <= kBins; ++k)
      if (std::fabs(bins_of(kBins).at(k)) > last + 1e-9) outside += narrow[k - 1];
    const auto rel = [&](double got, double want) {
      return std::fabs(got - want) / std::max(std::fabs(want), 0.01 * a.e);
    };
    const double stress = std::max({rel(b.sc, a.sc), rel(b.cc, a.cc), rel(b.e - b.cc, a.e - a.cc)});
    const bool rule = std::fabs(b.direction_deg() - a.direction_deg()) <= 0.5 + 1e-4 &&
                      (outside <= 0.01 * a.e || stress <= 0.03);
    EXPECT_EQ(held, rule) << what << ": turned " << b.direction_deg() - a.direction_deg()
                          << " deg, stresses " << stress << ", beyond " << outside;
  }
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

// Seas of one frequency (T 10 s, Hs 0.5 m; given among three, the others empty) crossing a 1:200
// slope from 20 m on 20 m cells, three cells along the shore, and seas over a flat bed 10 m deep,
// in full and in fast mode.
class FastModeSeaTable : public test::WaveProgramRun {
 protected:
  static constexpr double kHs = 0.5;
  static constexpr double kT = 10.0;
  // One-direction swell in the bin at `mean` degrees (power 0), or cos^power about `mean`.
  static std::vector<double> sea(int power, double mean) {
    if (power > 0) return spread(power, mean);
    std::vector<double> s(kBins, 0.0);
    s[static_cast<std::size_t>(std::lround(mean / 5.0)) + 17] = 1.0;
    return s;
  }
  struct Out {
    double h3, dir3;  // height (m) and direction (degrees) at 3 m on the slope, or on the bed
    double sxy;       // the shear radiation stress there (flat bed only)
    std::string console;
  };
  // The sea over the slope (rows 1 .. 176, 3 m deep at row 171) or the flat bed, in the mode
  // of the option line.
  Out run(const std::vector<double>& dirs, bool slope, const std::string& mode) {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    clear_input_files();
    std::vector<double> row(kBins);
    for (int d = 0; d < kBins; ++d) row[d] = dirs[d] * kHs * kHs / 16.0;
    const int ni = slope ? 176 : 8, nj = slope ? 3 : 9;
    const test::WaveCaseFiles files{
        ni,
        nj,
        20.0,
        [slope](int i, int) { return slope ? 20.0 - 0.1 * (i - 1) : 10.0; },
        {0.8 / kT, 1.0 / kT, 1.2 / kT},
        {std::vector<double>(kBins, 0.0), row, std::vector<double>(kBins, 0.0)},
        "1       !ibre\n2       !iwvb\n" + mode + (slope ? "" : "1       !irs\n")};
    files.write(dir.path());
    Out out;
    EXPECT_EQ(test::run_program((dir / "run.sim").string(), out.console), 0) << out.console;
    const int i = slope ? 171 : 5, j = slope ? 2 : 5;
    out.h3 = wave_def.wvhgt1(i, j);
    out.dir3 = wave_def.wvdir(i, j);
    out.sxy = wave_def.wsxy(i, j);
    return out;
  }
};

// Linear theory for one direction theta0 of T 10 s from 20 m to 3 m: sin(theta) / c kept, the
// energy flux along the march E cg cos(theta) kept.
double slope_theory_height(double theta0_deg, double* theta_deg) {
  const double w = 2.0 * kPi / 10.0;
  const auto speeds = [w](double h, double& c, double& cg) {
    const double k = test::dispersion_root(w, h, 0.0, 9.806);
    c = w / k;
    cg = 0.5 * c * (1.0 + 2.0 * k * h / std::sinh(2.0 * k * h));
  };
  double c0 = 0.0, cg0 = 0.0, c = 0.0, cg = 0.0;
  speeds(20.0, c0, cg0);
  speeds(3.0, c, cg);
  const double th0 = theta0_deg * kDeg, th = std::asin(std::sin(th0) * c / c0);
  *theta_deg = th / kDeg;
  return 0.5 * std::sqrt(cg0 * std::cos(th0) / (cg * std::cos(th)));
}

// On the slope a sea refracts toward the shore normal: a swell at 30 degrees reaches 3 m at
// 12.7 degrees, one at 80 at 25.6 (linear theory, worked out here). Fast mode's narrow band
// must reach the bins the sea turns into, and a spread sea its wide bins or, where they cannot
// hold it, the full bins: the height at 3 m within 3 % of full mode's. The seven bins about the
// sea's own lost what turned past their last: 22, 45 and 94 % of the height of the swells at
// 30, 60 and 80 degrees, 23 % of a cos^60 swell at 30, 86-98 % of a narrow sea at 85.
// Full mode's one-direction swells against the theory as a check on the run itself.
TEST_F(FastModeSeaTable, RefractingSeasKeepTheirHeightOnASlope) {
  struct Case {
    int power;
    double mean;
    const char* band;  // the console's band line, or "" where the wide bins or 35 bins carry it
  };
  const Case cases[] = {{0, 30.0, "New Bin Indices = 18 27"},
                        {0, 45.0, "New Bin Indices = 18 30"},
                        {0, 60.0, "New Bin Indices = 18 33"},
                        {0, 80.0, "New Bin Indices = 18 35"},
                        {0, -45.0, "New Bin Indices = 6 18"},
                        {60, 30.0, "New Bin Indices = 18 27"},
                        {60, 85.0, "New Bin Indices = 18 35"},
                        {10, 30.0, ""},
                        {10, 80.0, ""},
                        {2, 30.0, ""}};
  for (const Case& c : cases) {
    const std::string what = "cos^" + std::to_string(c.power) + " about " +
                             std::to_string(static_cast<int>(c.mean)) + " deg";
    const auto dirs = sea(c.power, c.mean);
    const Out full = run(dirs, true, "1       !iprp\n");
    const Out fast = run(dirs, true, "-1      !iprp\n");
    if (HasFailure()) return;
    if (*c.band != '\0') {
      EXPECT_NE(fast.console.find(c.band), std::string::npos) << what;
    }
    EXPECT_NEAR(fast.h3, full.h3, 0.03 * full.h3) << what;
    if (c.power == 0) {
      double dir = 0.0;
      const double ht = slope_theory_height(c.mean, &dir);
      EXPECT_NEAR(full.h3, ht, 0.03 * ht) << what;
      EXPECT_NEAR(fast.dir3, dir, 1.5) << what;
    }
  }
}

// Over a flat bed a sea keeps its direction. Spread seas about 60-89 degrees reach beyond the
// wide bins at +-60 degrees, whose energies cannot point beyond them: regrouped, a cos^10 sea
// about 80 degrees (its mean at 70.5) left at 58.5 and one about 70 at 56.6. Such a sea keeps
// its 35 bins, with one line naming its mean direction and the limit; one the bins hold (a
// cos^2 sea about 30 degrees) is regrouped without it, and a sea cut so narrow by the edge of
// the half plane (cos^10 about 89 degrees, its spread 0.17 rad) gets the band from its bins
// to the march's. The leaving direction within 1 degree of full mode's, which keeps the
// input's mean (worked out here), and the shear stress Sxy within 1 % of full mode's (the
// regrouped cos^10 sea about 80 degrees drove a longshore current half as strong again).
TEST_F(FastModeSeaTable, SeasNearTheGridsEdgeKeepTheirDirection) {
  struct Case {
    int power;
    double mean;
    const char* kept;  // the console's line of the bins kept, or "" for the fall-back's
  };
  const Case cases[] = {{10, 60.0, ""},
                        {10, 70.0, ""},
                        {10, 80.0, ""},
                        {10, -80.0, ""},
                        {2, 60.0, ""},
                        {2, 80.0, ""},
                        {10, 89.0, "New Bin Indices = 18 35"},
                        {2, 30.0, "New Total Direction Bins = 5"}};
  for (const Case& c : cases) {
    const std::string what = "cos^" + std::to_string(c.power) + " about " +
                             std::to_string(static_cast<int>(c.mean)) + " deg";
    const auto dirs = sea(c.power, c.mean);
    const double input_dir = moments(dirs, bins_of(kBins)).direction_deg();
    const Out full = run(dirs, false, "1       !iprp\n");
    const Out fast = run(dirs, false, "-1      !iprp\n");
    if (HasFailure()) return;
    EXPECT_NEAR(full.dir3, input_dir, 0.1) << what;
    EXPECT_NEAR(fast.dir3, full.dir3, 1.0) << what;
    EXPECT_NEAR(fast.h3, full.h3, 0.01 * full.h3) << what;
    EXPECT_GT(std::fabs(full.sxy), 0.0) << what;
    EXPECT_NEAR(fast.sxy, full.sxy, 0.01 * std::fabs(full.sxy)) << what;
    // The one line of the fall-back, its direction to the tenth of a degree.
    const std::string head = "WARNING: Fast mode: the 5 wide bins cannot hold the sea about ";
    const auto at = fast.console.find(head);
    const bool falls_back = *c.kept == '\0';
    EXPECT_EQ(at != std::string::npos, falls_back) << what << "\n" << fast.console;
    if (at != std::string::npos) {
      std::size_t used = 0;
      const std::string rest = fast.console.substr(at + head.size());
      EXPECT_NEAR(std::stod(rest, &used), input_dir, 0.051) << what;
      EXPECT_EQ(rest.substr(used, rest.find('\n') - used),
                " degrees (its direction within 0.5 degree, its stresses within 3 %); it keeps "
                "the 35 bins")
          << what;
    }
    if (!falls_back) {
      EXPECT_NE(fast.console.find(c.kept), std::string::npos) << what;
    }
  }
}

}  // namespace fast_mode

}  // namespace
}  // namespace zor
