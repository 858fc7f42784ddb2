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

}  // namespace seamount_run

}  // namespace
}  // namespace zor
