// A swell over a seamount through whole runs of the program: the march may cross several rows
// in one solve only where the bed can neither turn nor shoal the waves, so the heights in the
// seamount's lee must not depend on how many rows a step could span, that is on the cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/wave_case_files.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"

namespace zor {
namespace {

namespace seamount_run {

// The bed: 60 m deep, rising as a Gaussian of 150 m (standard deviation) to 28 m at a crest
// 1.5 km from the offshore edge on the middle line of a grid 1 km wide and 3.1 km long.
constexpr double kWidth = 1000.0, kLength = 3100.0;
double seamount_depth(double x, double y) {
  const double dx = x - 1500.0, dy = y - 0.5 * kWidth;
  return 60.0 - 32.0 * std::exp(-(dx * dx + dy * dy) / (2.0 * 150.0 * 150.0));
}

class SeamountRun : public test::WaveProgramRun {
 protected:
  // A long-crested swell of period T and Hs 1 m along the march over the seamount on cells of
  // `dx`: its height on the middle line 3 km from the offshore edge (the mean of the two cells
  // beside the line, which the symmetry makes equal).
  double lee_height(double T, double dx) {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    clear_input_files();
    const int ni = static_cast<int>(std::lround(kLength / dx));
    const int nj = static_cast<int>(std::lround(kWidth / dx));
    std::vector<std::vector<double>> bins(3, std::vector<double>(test::kWaveCaseBins, 0.0));
    bins[1][17] = 1.0 / 16.0;  // Hs 1 m in the middle frequency, bin 18 along the march
    const test::WaveCaseFiles files{
        ni,
        nj,
        dx,
        [dx](int i, int j) { return seamount_depth((i - 0.5) * dx, (j - 0.5) * dx); },
        {0.8 / T, 1.0 / T, 1.2 / T},
        bins,
        ""};
    files.write(dir.path());
    std::string console;
    EXPECT_EQ(test::run_program((dir / "run.sim").string(), console), 0) << console;
    const int i = static_cast<int>(3000.0 / dx) + 1;
    return 0.5 * (wave_def.wvhgt1(i, nj / 2) + wave_def.wvhgt1(i, nj / 2 + 1));
  }
};

// A 12 s swell feels the 60 m bed (k h = 1.9): the seamount focuses it, and 3 km on its height
// on the middle line is about 0.96 m whatever the cells. Blending across up to 250 m of such a
// bed gave 1.035, 1.122 and 1.184 m on cells of 50, 25 and 12.5 m: the finer the cells, the more
// rows a step spanned and the further off it was. A 6 s swell is in deep water everywhere but
// on the crest (from 28.1 m down the bed shows): it crosses the rows around the seamount in
// steps and passes unchanged, within 1 % of its 1 m.
TEST_F(SeamountRun, LeeHeightsDoNotDependOnTheCells) {
  struct Sea {
    double T;
    std::vector<double> cells;
    bool deep;  // in deep water: the incident height is the reference
  };
  const Sea seas[] = {{12.0, {50.0, 25.0, 12.5}, false}, {6.0, {50.0, 25.0}, true}};
  for (const Sea& sea : seas) {
    std::vector<double> h;
    for (double dx : sea.cells) {
      h.push_back(lee_height(sea.T, dx));
      if (HasFailure()) return;
      if (sea.deep) {
        EXPECT_NEAR(h.back(), 1.0, 0.01) << "T " << sea.T << " s, cells " << dx;
      }
    }
    const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
    std::string all;
    for (double x : h) all += " " + std::to_string(x);
    EXPECT_LT(*hi / *lo - 1.0, 0.01) << "T " << sea.T << " s, heights on the cells:" << all;
  }
}

// A swell running up a laterally uniform slope to its breakers: nothing varies along the rows,
// so the march crosses them in steps of several rows, in intermediate water too, and goes row
// by row where the waves break. A dent of 1 mm in one cell of the offshore row, which the
// waves cannot show, makes every row uneven to the march, which then solves every row: the
// two runs must give the same heights on every row to the millimetre, breakers included, the
// first with far fewer row solves. 1:100 from 8 m to land, 5 m cells, 6 cells wide, 8 s, Hs
// 1 m, at 0 and 20 degrees to the march; Battjes-Janssen breaking.
TEST_F(SeamountRun, LevelSlopeStepsAsItMarchesRowByRow) {
  constexpr int ni = 170, nj = 6;
  constexpr double dx = 5.0;
  struct Run {
    std::vector<float> h;  // heights along the middle line
    long long solves = 0;
  };
  const auto run = [&](int bin, double dent) {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    clear_input_files();
    std::vector<std::vector<double>> bins(3, std::vector<double>(test::kWaveCaseBins, 0.0));
    bins[1][bin] = 1.0 / 16.0;
    const test::WaveCaseFiles files{ni,
                                    nj,
                                    dx,
                                    [&](int i, int j) {
                                      return 8.0 - (i - 0.5) * dx / 100.0 -
                                             (i == 1 && j == 3 ? dent : 0.0);
                                    },
                                    {0.1, 0.125, 0.15},
                                    bins,
                                    "1 !ibre\n2 !iwvb\n"};
    files.write(dir.path());
    std::string console;
    EXPECT_EQ(test::run_program((dir / "run.sim").string(), console), 0) << console;
    Run r;
    for (int i = 1; i <= ni; ++i) r.h.push_back(wave_def.wvhgt1(i, nj / 2));
    r.solves = wave_def.wvcost.solves;
    return r;
  };
  for (const int bin : {17, 13}) {  // along the march, 20 degrees off it
    SCOPED_TRACE(testing::Message() << "bin " << bin + 1);
    const Run stepped = run(bin, 0.0);
    const Run rows = run(bin, 0.001);
    if (HasFailure()) return;
    bool broke = false;
    for (int i = 1; i <= ni; ++i) {
      EXPECT_NEAR(stepped.h[i - 1], rows.h[i - 1], 0.001) << "row " << i;
      broke = broke || wave_def.wvbrk(i, nj / 2) == 1;
    }
    EXPECT_TRUE(broke);
    EXPECT_LT(2 * stepped.solves, rows.solves);
  }
}

}  // namespace seamount_run

}  // namespace
}  // namespace zor
