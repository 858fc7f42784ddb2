// Shoaling over plane slopes through whole runs of the program, checked against linear wave
// theory: the energy flux E cg cos(theta) of every frequency and direction of the incident
// spectrum is kept from the offshore row to each row the waves reach (no friction, wind or
// breaking where they are compared), its direction turned by Snell's law, sin(theta) / c kept.
// The slopes start at 60 m and are level (nothing varies along the rows): the march crosses
// the rows in steps of up to 250 m (one row on cells of 200 m), as far as the group speed
// varies across a step no more than deep water lets it, shorter the shallower the water. Both
// must shoal alike, and a finer grid is never further from the theory than a coarser one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/wave_case_files.h"
#include "support/wave_run_fixture.h"
#include "support/wave_theory.h"
#include "wave/wave_def.h"

namespace zor {
namespace {

namespace shoaling_table {

constexpr double kPi = 3.14159265358979;
constexpr double kG = 9.806;
constexpr double kDtheta = test::kWaveCaseDtheta;  // 35 bins of 5 degrees, bin 18 along the march
constexpr int kBins = test::kWaveCaseBins;

// Phase and group speed of linear waves of frequency f in depth h.
void speeds(double f, double h, double& c, double& cg) {
  const double w = 2.0 * kPi * f;
  const double k = test::dispersion_root(w, h, 0.0, kG);
  c = w / k;
  cg = 0.5 * c * (1.0 + 2.0 * k * h / std::sinh(2.0 * k * h));
}

// An incident sea: energies (m^2) of frequency k at direction bin d.
struct Sea {
  std::string name;
  std::vector<double> freq;               // equally spaced frequencies (Hz)
  std::vector<std::vector<double>> bins;  // energy per frequency and bin (35 bins)
  double hs() const {
    double e = 0.0;
    for (const auto& r : bins)
      for (double x : r) e += x;
    return 4.0 * std::sqrt(e);
  }
};

// Height of every incident sea (m): low enough that the waves break only shoreward of 3 m.
constexpr double kHs = 0.5;

// A swell of period T straight on: all of it in the middle frequency and bin 18.
Sea swell(double T) {
  Sea s{"swell " + std::to_string(static_cast<int>(T)) + " s",
        {0.8 / T, 1.0 / T, 1.2 / T},
        std::vector<std::vector<double>>(3, std::vector<double>(kBins, 0.0))};
  s.bins[1][17] = kHs * kHs / 16.0;
  return s;
}

// A sea of 12.5, 10 and 8.3 s (shares 0.3, 0.5, 0.2) spread over +-25 degrees as
// cos^2(3 theta).
Sea spread_sea() {
  Sea s{"spread sea", {0.08, 0.10, 0.12}, {}};
  const double share[3] = {0.3, 0.5, 0.2};
  double wsum = 0.0;
  std::vector<double> w(kBins, 0.0);
  for (int d = 1; d <= kBins; ++d) {
    const double th = d * kDtheta - kPi / 2.0;
    if (std::fabs(th) <= 25.0 * kPi / 180.0 + 1e-9) w[d - 1] = std::pow(std::cos(3.0 * th), 2);
    wsum += w[d - 1];
  }
  for (double sh : share) {
    std::vector<double> r(kBins);
    for (int d = 0; d < kBins; ++d) r[d] = sh * w[d] / wsum * kHs * kHs / 16.0;
    s.bins.push_back(r);
  }
  return s;
}

// A JONSWAP sea of Hs 0.5 m, Tp 10 s (gamma 3.3, seven frequencies 0.07 .. 0.13 Hz) spread as
// cos^p about `mean` degrees over the half plane (none beyond 90 degrees from the mean).
Sea jonswap_spread_sea(int p = 2, double mean = 0.0) {
  Sea s{"JONSWAP sea, cos^" + std::to_string(p) + " about " + std::to_string(mean) + " deg",
        {0.07, 0.08, 0.09, 0.10, 0.11, 0.12, 0.13},
        {}};
  std::vector<double> w(kBins);
  double wsum = 0.0;
  for (int d = 1; d <= kBins; ++d) {
    const double c = std::cos(d * kDtheta - kPi / 2.0 - mean * kPi / 180.0);
    w[d - 1] = c > 0.0 ? std::pow(c, p) : 0.0;
    wsum += w[d - 1];
  }
  for (double e : test::jonswap_shares(s.freq, 0.1)) {
    std::vector<double> r(kBins);
    for (int d = 0; d < kBins; ++d) r[d] = e * w[d] / wsum * kHs * kHs / 16.0;
    s.bins.push_back(r);
  }
  return s;
}

// Height (m) at depth h of the sea given at depth h0: each component's energy flux along the
// march E cg cos(theta) kept, its direction from sin(theta) / c kept; and into `dir` the mean
// direction there (degrees), atan2(sum E sin(theta), sum E cos(theta)).
double theory_height(const Sea& s, double h0, double h, double* dir = nullptr) {
  double e = 0.0, ex = 0.0, ey = 0.0;
  for (std::size_t k = 0; k < s.freq.size(); ++k) {
    double c0 = 0.0, cg0 = 0.0, c = 0.0, cg = 0.0;
    speeds(s.freq[k], h0, c0, cg0);
    speeds(s.freq[k], h, c, cg);
    for (int d = 1; d <= kBins; ++d) {
      const double e0 = s.bins[k][d - 1];
      if (e0 <= 0.0) continue;
      const double th0 = d * kDtheta - kPi / 2.0;
      const double th = std::asin(std::sin(th0) * c / c0);
      const double ec = e0 * cg0 * std::cos(th0) / (cg * std::cos(th));
      e += ec;
      ex += ec * std::cos(th);
      ey += ec * std::sin(th);
    }
  }
  if (dir != nullptr) *dir = std::atan2(ey, ex) * 180.0 / kPi;
  return 4.0 * std::sqrt(e);
}

// A plane slope falling 1 m in `run` metres from 60 m at the first row, on cells `dx` wide.
struct Slope {
  double run;
  double dx;
  double dent = 0.0;  // how much deeper the offshore row's first (lateral edge) cell is (m)
  double depth(int i) const { return 60.0 - (i - 1) * dx / run; }
  int rows() const { return static_cast<int>(58.0 * run / dx) + 1; }  // down to 2 m
};

class ShoalingRun : public test::WaveProgramRun {
 protected:
  static constexpr int kNj = 3;

  // Runs the sea over the slope (with further tagged option lines); the heights of the middle
  // cell along the march into h.
  void run(const Sea& sea, const Slope& sl, std::vector<double>& h, const std::string& more = "") {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    clear_input_files();
    const test::WaveCaseFiles files{
        sl.rows(),
        kNj,
        sl.dx,
        [&](int i, int j) { return sl.depth(i) + (i == 1 && j == 1 ? sl.dent : 0.0); },
        sea.freq,
        sea.bins,
        "1       !ibre\n2       !iwvb\n" + more};
    files.write(dir.path());
    std::string console;
    ASSERT_EQ(test::run_program((dir / "run.sim").string(), console), 0) << console;
    h.assign(files.ni + 1, 0.0);
    for (int i = 1; i <= files.ni; ++i) h[i] = wave_def.wvhgt1(i, 2);
  }
};

// The largest relative error of the heights against the theory over the rows from the first to
// the last one deeper than `floor` (m) that no breaking has reached.
double worst_error(const Sea& sea, const Slope& sl, const std::vector<double>& h, double floor,
                   int& at) {
  double worst = 0.0;
  at = 0;
  for (int i = 1; i < static_cast<int>(h.size()) && sl.depth(i) >= floor; ++i) {
    if (wave_def.wvbrk(i, 2) != 0) break;
    const double err = std::fabs(h[i] / theory_height(sea, sl.depth(1), sl.depth(i)) - 1.0);
    if (err > worst) {
      worst = err;
      at = i;
    }
  }
  return worst;
}

// Every sea on each slope, its cells from fine to coarse (the depth falling 0.05, 0.1 and 0.2 m
// a cell on either slope): within 1 % of the theory down to 3 m, or to where the waves break,
// no grid further from it than the coarser grid after it. The march is of first order along
// its rows, so the error halves with the cells; at 3 m the 0.2 m steps of the coarsest leave
// 0.8 %.
TEST_F(ShoalingRun, HeightsFollowLinearTheoryOnEveryCellSize) {
  struct Grids {
    double run;
    std::vector<double> dx;  // fine to coarse
  };
  const Grids grids[] = {{100.0, {5.0, 10.0, 20.0}}, {1000.0, {50.0, 100.0, 200.0}}};
  const Sea seas[] = {swell(6.0), swell(8.0), swell(10.0), swell(14.0), spread_sea()};
  for (const Sea& sea : seas) {
    ASSERT_NEAR(sea.hs(), kHs, 1e-9) << sea.name;
    for (const Grids& g : grids) {
      double finer = 0.0;
      for (double dx : g.dx) {
        const Slope sl{g.run, dx};
        std::vector<double> h;
        run(sea, sl, h);
        if (HasFatalFailure()) return;
        int at = 0;
        const double err = worst_error(sea, sl, h, 3.0, at);
        const std::string where = sea.name + ", slope 1:" + std::to_string(int(g.run)) +
                                  ", cells " + std::to_string(int(dx)) + " m, depth " +
                                  std::to_string(sl.depth(at)) + " m, height " +
                                  std::to_string(h[at]);
        EXPECT_LT(err, 0.01) << where;
        EXPECT_GE(err + 1e-4, finer) << "coarser cells closer to the theory: " << where;
        finer = err;
      }
    }
  }
}

// A JONSWAP sea spread as cos^2 over the half plane, in full mode and in fast mode, whose five
// wide bins of 30 degrees must carry the sea's directions, on a 1:200 slope from 60 m: full mode
// within 1.5 % of the theory down to 3 m (0.3 % on 20 m cells, 0.9 % on 50 m cells). Fast mode
// summed the bins in sevens and put them at the wide bins' directions, turning the sea toward
// the shore normal: 3.6 and 4.1 % above the theory; with the sea's directions kept, its
// refraction between the wide bins lagged the rays: 2.2 and 2.7 %. Turning each wide bin at
// the speed of its own direction leaves the waves held between two bins 30 degrees apart as a
// mix of the two, whose energy flux along the march carries more energy than one direction
// between them would: 1.2 and 1.5 %, within 1.6 %.
TEST_F(ShoalingRun, SpreadSeaShoalsInFullAndFastMode) {
  const Sea sea = jonswap_spread_sea();
  ASSERT_NEAR(sea.hs(), kHs, 1e-9);
  struct Mode {
    const char* options;
    double tol;
  };
  for (const Mode mode : {Mode{"1       !iprp\n", 0.015}, Mode{"-1      !iprp\n", 0.016}})
    for (double dx : {20.0, 50.0}) {
      const Slope sl{200.0, dx};
      std::vector<double> h;
      run(sea, sl, h, mode.options);
      if (HasFatalFailure()) return;
      int at = 0;
      const double err = worst_error(sea, sl, h, 3.0, at);
      EXPECT_LT(err, mode.tol) << mode.options << "cells " << dx << " m, depth " << sl.depth(at)
                               << " m, height " << h[at];
    }
}

// Fast mode turns an oblique spread sea over the 1:200 slope as its rays turn: its mean
// direction at 3 m within 0.5 degree of Snell's law (full mode's bins of 5 degrees lag it by
// 0.6 .. 1.3 degrees). The wide bins' refraction through their edges left the seas 2.4 .. 6
// degrees off the normal (a cos^10 sea about 30 degrees at 14.9 where its rays reach 8.9).
TEST_F(ShoalingRun, FastModeTurnsSpreadSeasAsTheirRays) {
  const Slope sl{200.0, 20.0};
  const int row3 = static_cast<int>(57.0 * sl.run / sl.dx) + 1;  // 3 m deep
  ASSERT_NEAR(sl.depth(row3), 3.0, 1e-9);
  for (const Sea& sea : {jonswap_spread_sea(10, 30.0), jonswap_spread_sea(2, 30.0),
                         jonswap_spread_sea(10, 10.0), jonswap_spread_sea(2, 45.0)}) {
    std::vector<double> h;
    run(sea, sl, h, "-1      !iprp\n");
    if (HasFatalFailure()) return;
    double dir = 0.0;
    const double ht = theory_height(sea, sl.depth(1), sl.depth(row3), &dir);
    EXPECT_NEAR(wave_def.wvdir(row3, 2), dir, 0.5) << sea.name;
    EXPECT_NEAR(h[row3], ht, 0.02 * ht) << sea.name;
  }
}

// A swell of period T (Hs 0.5 m) from `deg` degrees: all of it in the middle frequency and the
// bin of that direction (a multiple of 5 degrees).
Sea oblique_swell(double T, int deg) {
  Sea s = swell(T);
  s.name =
      "swell " + std::to_string(static_cast<int>(T)) + " s from " + std::to_string(deg) + " deg";
  s.bins[1][17] = 0.0;
  s.bins[1][(deg + 90) / 5 - 1] = kHs * kHs / 16.0;
  return s;
}

// Longshore radiation stress Sxy = g sum E n sin(theta) cos(theta) (per unit density) of the sea
// as given at depth h0. Outside the surf zone linear theory keeps it over a slope whose depth
// varies only along the march: each component keeps its energy flux E cg cos(theta) and, by
// Snell's law, sin(theta) / c, and E n sin cos = (E cg cos) (sin / c).
double theory_sxy(const Sea& s, double h0) {
  double sxy = 0.0;
  for (std::size_t k = 0; k < s.freq.size(); ++k) {
    double c = 0.0, cg = 0.0;
    speeds(s.freq[k], h0, c, cg);
    for (int d = 1; d <= kBins; ++d) {
      const double th = d * kDtheta - kPi / 2.0;
      sxy += s.bins[k][d - 1] * (cg / c) * std::sin(th) * std::cos(th);
    }
  }
  return kG * sxy;
}

// The longshore radiation stress over the 1:200 slope from 60 m (cells of 20 m) within 2 % of
// linear theory's at the first row and at 10, 5 and 3 m, in full mode (bins of 5 degrees), in
// fast mode's narrow band of such bins and, for the spread seas, in fast mode's wide bins
// (measured: within 1 %), the march solving every row (one offshore edge cell 1 mm deeper, so
// no row is level); and within 3 % where the march crosses the level rows in steps (measured:
// 2.2 % low at 10 - 3 m, the turn of a step taken at its entering row). The refraction between
// the bins moved each bin's action through the edge between two bins at that edge's turning
// speed, half a bin nearer the shore normal than the bin it leaves: the sea turned a quarter of
// a bin behind its rays, and as the error in sin(theta) grows while theta shrinks, Sxy at 3 m
// was 42, 22 and 8 % high for swells from 10, 20 and 45 degrees and 9 - 18 % high for the
// spread seas. The wide bins' own Sxy ran low, at 3 m 11.1, 11.8 and 13.1 % for the seas about
// 10, 20 and 30 degrees as cos^10 and 18.2 and 18.8 % for those about 20 and 45 as cos^2; the
// stress is now each frequency's flux along the march times its carried Snell invariant.
TEST_F(ShoalingRun, LongshoreStressKeptOverTheSlope) {
  struct Case {
    Sea sea;
    const char* mode;
  };
  const char* full = "1       !iprp\n";
  const char* fast = "-1      !iprp\n";
  const Case cases[] = {
      {oblique_swell(10.0, 10), full},      {oblique_swell(10.0, 20), full},
      {oblique_swell(10.0, 45), full},      {jonswap_spread_sea(10, 10.0), full},
      {jonswap_spread_sea(10, 30.0), full}, {jonswap_spread_sea(2, 20.0), full},
      {jonswap_spread_sea(2, 45.0), full},  {oblique_swell(10.0, 10), fast},
      {oblique_swell(10.0, 20), fast},      {oblique_swell(10.0, 45), fast},
      {jonswap_spread_sea(10, 10.0), fast}, {jonswap_spread_sea(10, 20.0), fast},
      {jonswap_spread_sea(10, 30.0), fast}, {jonswap_spread_sea(2, 20.0), fast},
      {jonswap_spread_sea(2, 45.0), fast},
  };
  for (const Case& cs : cases)
    for (const double dent : {0.001, 0.0}) {
      const Slope sl{200.0, 20.0, dent};
      const double sxy = theory_sxy(cs.sea, sl.depth(1));
      const double within = dent > 0.0 ? 0.02 : 0.03;
      std::vector<double> h;
      run(cs.sea, sl, h, std::string(cs.mode) + "1       !irs\n");
      if (HasFatalFailure()) return;
      for (double depth : {60.0, 10.0, 5.0, 3.0}) {
        const int i = static_cast<int>((60.0 - depth) * sl.run / sl.dx) + 1;
        ASSERT_NEAR(sl.depth(i), depth, 1e-9);
        EXPECT_NEAR(wave_def.wsxy(i, 2), sxy, within * sxy)
            << cs.sea.name << ", " << cs.mode << (dent > 0.0 ? "row by row" : "level steps")
            << " at " << depth << " m";
      }
    }
}

// Fast mode's longshore stress where the bed also slopes across the march: a 1:50 slope from
// 30 m whose contours lie 20 degrees off the rows (cells of 10 m, 201 across), seas about 30
// and 20 degrees. Linear theory, the sea taken as alike along the contours as it enters at the
// middle cell's depth: each direction's flux across the contours kept and its angle to their
// normal turned by Snell's law; Sxy = E n sin cos in the grid's axes. The waves' invariant
// k_y / omega then changes along the march as the bed's slope across it turns them
// (dk_y/dt = -(d sigma / dh) dh/dy), and neighbouring cells trade the flux across the march
// with its invariant. Within 6 % at 5 and 3 m (measured: -1.6, -0.1 % and -4.9, -2.3 %; full
// mode -0.6, 0.0 % and -1.3, -0.2 %); without the turning by the slope across, about half as
// large (44 - 72 % below full mode on cells of 20 m), and with each cell keeping its own
// invariant for the flux its neighbours hand it, the sea about 30 degrees 6.5 and 9.4 % high.
TEST_F(ShoalingRun, FastModeLongshoreStressOnAnObliqueSlope) {
  constexpr int kNi = 160, kNjWide = 201, kMid = 101;
  constexpr double kDx = 10.0, kRun = 50.0, kH0 = 30.0;
  const double alpha = 20.0 * kPi / 180.0, ca = std::cos(alpha), sa = std::sin(alpha);
  auto depth = [&](int i, int j) {
    return kH0 - ((i - 1) * kDx * ca + (j - kMid) * kDx * sa) / kRun;
  };
  for (const Sea& sea : {jonswap_spread_sea(10, 30.0), jonswap_spread_sea(2, 20.0)}) {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    clear_input_files();
    const test::WaveCaseFiles files{kNi,
                                    kNjWide,
                                    kDx,
                                    depth,
                                    sea.freq,
                                    sea.bins,
                                    "1       !ibre\n2       !iwvb\n1       !irs\n-1      !iprp\n"};
    files.write(dir.path());
    std::string console;
    ASSERT_EQ(test::run_program((dir / "run.sim").string(), console), 0) << console;
    for (double d : {5.0, 3.0}) {
      const int i = static_cast<int>((kH0 - d) * kRun / (kDx * ca)) + 1;
      double sxy = 0.0;
      for (std::size_t k = 0; k < sea.freq.size(); ++k) {
        double c0 = 0.0, cg0 = 0.0, c = 0.0, cg = 0.0;
        speeds(sea.freq[k], kH0, c0, cg0);
        speeds(sea.freq[k], depth(i, kMid), c, cg);
        for (int b = 1; b <= kBins; ++b) {
          const double psi0 = b * kDtheta - kPi / 2.0 - alpha;  // to the contours' normal
          if (sea.bins[k][b - 1] <= 0.0 || std::cos(psi0) <= 0.0) continue;
          const double psi = std::asin(std::sin(psi0) * c / c0);
          const double e = sea.bins[k][b - 1] * cg0 * std::cos(psi0) / (cg * std::cos(psi));
          sxy += kG * e * (cg / c) * std::sin(psi + alpha) * std::cos(psi + alpha);
        }
      }
      EXPECT_NEAR(wave_def.wsxy(i, kMid), sxy, 0.06 * sxy)
          << sea.name << " at " << depth(i, kMid) << " m";
    }
  }
}

}  // namespace shoaling_table

}  // namespace
}  // namespace zor
