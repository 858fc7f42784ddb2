// Percentile grain diameters of the mixing layer: log-linear interpolation inside the class
// that holds the percentile, the bounds below and above the distribution, ghost cells left
// alone, and the same result on one and on several threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <vector>

#include "grid/grid_def.h"
#include "sediment/feature.h"

namespace zor {
namespace {

class SedPercentile : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_def = GridDef{};
    sed_def = SedDef{};
  }
  void TearDown() override { omp_set_num_threads(1); }

  // ncells active cells and two ghosts, the class bounds in mm, and the mixing-layer
  // fractions of each cell (cell i takes row (i - 1) % rows); layer 2 holds values the
  // percentile must not read.
  void bed(int ncells, const std::vector<double>& bounds_mm,
           const std::vector<std::vector<float>>& rows) {
    const int nsed = static_cast<int>(bounds_mm.size()) - 1;
    grid_def.ncells = ncells;
    grid_def.ncellstot = ncells + 2;
    auto& s = sed_def;
    s.nsed = nsed;
    s.nlay = 2;
    s.diamlim.resize(nsed + 1);
    s.lndiamlim.resize(nsed + 1);
    for (int k = 1; k <= nsed + 1; ++k) {
      s.diamlim(k) = static_cast<float>(bounds_mm[k - 1] * 1e-3);
      s.lndiamlim(k) = std::log(s.diamlim(k));
    }
    s.pbk.resize(ncells + 2, nsed, 2, 0.0f);
    for (int i = 1; i <= ncells; ++i) {
      const auto& f = rows[static_cast<std::size_t>(i - 1) % rows.size()];
      for (int k = 1; k <= nsed; ++k) {
        s.pbk(i, k, 1) = f[static_cast<std::size_t>(k - 1)];
        s.pbk(i, k, 2) = 1.0f / static_cast<float>(k);
      }
    }
    dp.resize(ncells + 2, -1.0f);
  }
  Array1<float> dp;
};

TEST_F(SedPercentile, InterpolatesTheLogarithmInsideTheClass) {
  struct Case {
    const char* what;
    std::vector<double> bounds;  // mm
    std::vector<float> frac;
    int ipct;
    double mm;  // by hand
  };
  const double b1 = 0.1, b2 = 0.2, b3 = 0.4, b4 = 0.8;
  const Case cases[] = {
      // One class 0.1-0.4 mm: d50 the geometric mean, d90 = 0.1^0.1 0.4^0.9 = 0.1 4^0.9 mm.
      {"one class, d50", {0.1, 0.4}, {1.0f}, 50, 0.2},
      {"one class, d90", {0.1, 0.4}, {1.0f}, 90, 0.1 * std::pow(4.0, 0.9)},
      {"one class, d0 is the lowest bound", {0.1, 0.4}, {1.0f}, 0, 0.1},
      {"one class, d100 is the highest bound", {0.1, 0.4}, {1.0f}, 100, 0.4},
      // Half in the finest, half in the coarsest class, the middle one empty: the median is
      // the top of the first class, d75 the middle of the third, d25 the middle of the first.
      {"empty middle class, d50", {b1, b2, b3, b4}, {0.5f, 0.0f, 0.5f}, 50, b2},
      {"empty middle class, d75", {b1, b2, b3, b4}, {0.5f, 0.0f, 0.5f}, 75, std::sqrt(b3 * b4)},
      {"empty middle class, d25", {b1, b2, b3, b4}, {0.5f, 0.0f, 0.5f}, 25, std::sqrt(b1 * b2)},
      // The percentile on the top of a class with coarser material above: that class's top.
      {"on a class top", {b1, b2, b3, b4}, {0.25f, 0.25f, 0.5f}, 50, b3},
      // d84 in the third class: F = 0.25, 0.5, 1.0, w = (1 - 0.84) / 0.5 = 0.32,
      // d = 0.8^0.68 0.4^0.32 mm.
      {"third class",
       {b1, b2, b3, b4},
       {0.25f, 0.25f, 0.5f},
       84,
       std::pow(b4, 0.68) * std::pow(b3, 0.32)},
      // d100 of fractions summing to 1 is the top bound, also with the coarsest class empty.
      {"d100 with the coarsest class empty", {b1, b2, b3, b4}, {0.5f, 0.5f, 0.0f}, 100, b4},
      // No material, or too little to reach the percentile: the top bound.
      {"all zero, d50", {b1, b2, b3, b4}, {0.0f, 0.0f, 0.0f}, 50, b4},
      {"all zero, d0", {b1, b2, b3, b4}, {0.0f, 0.0f, 0.0f}, 0, b4},
      {"sum 0.85, d90", {b1, b2, b3, b4}, {0.35f, 0.3f, 0.2f}, 90, b4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    bed(3, c.bounds, {c.frac});
    SEDPERCENTILE(c.ipct, dp);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(dp(i) * 1e3, c.mm, 2e-6 * c.mm) << "cell " << i;
    // ghost cells are not touched
    EXPECT_EQ(dp(4), -1.0f);
    EXPECT_EQ(dp(5), -1.0f);
  }
}

// Cells of different beds side by side each get their own percentile; the result is the same,
// bit for bit, on one thread and on four, and grows with the percentile in every cell.
TEST_F(SedPercentile, EachCellItsOwnResultOnAnyNumberOfThreads) {
  const int n = 997;
  std::vector<std::vector<float>> rows;
  for (int r = 0; r < 13; ++r) {
    std::vector<float> f(5);
    float sum = 0.0f;
    for (int k = 0; k < 5; ++k) {
      f[static_cast<std::size_t>(k)] = static_cast<float>((r * 7 + k * 3) % 5);
      sum += f[static_cast<std::size_t>(k)];
    }
    for (auto& v : f) v /= sum;
    rows.push_back(f);
  }
  bed(n, {0.0625, 0.125, 0.25, 0.5, 1.0, 2.0}, rows);

  std::vector<std::vector<float>> by_threads;
  for (int threads : {1, 4}) {
    omp_set_num_threads(threads);
    std::vector<float> all;
    for (int ipct : {10, 50, 90}) {
      dp.fill(-1.0f);
      SEDPERCENTILE(ipct, dp);
      all.insert(all.end(), dp.begin(), dp.end());
    }
    by_threads.push_back(all);
  }
  ASSERT_EQ(by_threads[0], by_threads[1]);

  const auto& all = by_threads[0];
  const std::size_t stride = static_cast<std::size_t>(n + 2);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_LE(all[i], all[stride + i]);
    EXPECT_LE(all[stride + i], all[2 * stride + i]);
    EXPECT_GE(all[i], 0.0625e-3f);
    EXPECT_LE(all[2 * stride + i], 2.0e-3f);
  }
  // Cell 1 (row 0: fractions 0, 0.3, 0.1, 0.4, 0.2 of 3 1 4 2 over 10) against a hand value:
  // F = 0, 0.3, 0.4, 0.8, 1.0, so d50 lies in class 4 (0.5-1 mm) with w = (0.8 - 0.5) / 0.4
  // = 0.75: d50 = 1^0.25 0.5^0.75 mm = 0.5946 mm. Cell 14 repeats row 0.
  EXPECT_NEAR(all[stride + 0] * 1e3, std::pow(0.5, 0.75), 2e-6);
  EXPECT_EQ(all[stride + 13], all[stride + 0]);
  // ghost cells untouched on every call
  EXPECT_EQ(all[stride + n], -1.0f);
  EXPECT_EQ(all[stride + n + 1], -1.0f);
}

}  // namespace
}  // namespace zor
