// Bed set-up: the composition code a layer takes from its percentile datasets, the fill of
// layers without a composition, fixed fractions, log-normal beds from D50 and a spread (also
// classes spanning the distribution), the cumulative curve through percentile datasets, the
// fractions dataset, the layer thicknesses, the single-size bed and the checks that stop a run.
//
// Grid: 3 x 2 Cartesian cells, full-grid cell 2 inactive, so active cells 1..5 are full-grid
// cells 1, 3, 4, 5, 6, and three ghost cells follow. Datasets are written by the test, one
// value per full-grid cell. Class diameters and limits are set by the test in mm, as the
// size-class steps leave them, with size-class rows that give the same limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "grid/feature.h"
#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "support/plov_scalar_file.h"
#include "support/test_support.h"

namespace zor {
namespace {

constexpr int kActive = 5;
constexpr int kTotal = 8;
const int kFullOf[kActive + 1] = {0, 1, 3, 4, 5, 6};  // full-grid cell of active cell i

// Index of percentile p in a layer's percentile list.
int bed_entry(int p) { return sed_def.ipercentile(p); }

// Class limits evenly spaced in logarithm over a log-normal distribution of median d50 and
// geometric standard deviation sigma_g (mm): from its 0.1 % point (at least 0.05 mm) to its
// 98 % point, the class diameters at the n points between. The standard normal quantiles are
// those of the tables.
// With medians that vary over the cells, from the 0.1 % point of the finest median d50lo to the
// 98 % point of the coarsest d50hi.
std::vector<double> lognormal_limits(int n, double d50lo, double d50hi, double sigma_g) {
  const double z001 = -3.090232306, z98 = 2.053748911;
  const double s = std::log(sigma_g);
  const double lo = std::max(d50lo * std::exp(z001 * s), 0.05);
  const double hi = d50hi * std::exp(z98 * s);
  const double a = std::log(lo);
  const double step = (std::log(hi) - a) / (n - 1);
  std::vector<double> lim;
  for (int k = 1; k <= n + 1; ++k) lim.push_back(std::exp(a + (k - 1.5) * step));
  return lim;
}
std::vector<double> lognormal_limits(int n, double d50, double sigma_g) {
  return lognormal_limits(n, d50, d50, sigma_g);
}

class SedBed : public ::testing::Test {
 protected:
  void SetUp() override {
    GRID_DEFAULTS();
    auto& g = grid_def;
    g.igridtype = 0;
    g.ncellsfull = 6;
    g.ncells = kActive;
    g.ncellstot = kTotal;
    g.ncellspoly = 0;
    g.idactive.resize_bounds(0, 6, 0);
    const int act[7] = {0, 1, 0, 2, 3, 4, 5};
    for (int n = 0; n <= 6; ++n) g.idactive(n) = act[n];
    g.idfull.resize(kActive);
    for (int i = 1; i <= kActive; ++i) g.idfull(i) = kFullOf[i];
    sed_def = SedDef{};
    sed_def.singlesize = false;
    clear_input_files();
    diag_set_path(dir / "ZOR_DIAG.txt");
    file = (dir / "bed.h5").string();
  }
  void TearDown() override {
    diag_set_path({});
    clear_input_files();
  }

  // Five layers, none specified.
  static void layers(int n = 5) {
    sed_def.nlay = n;
    SED_BEDLAYER_RESIZE();
  }
  static bed_layer_type& layer(int j) { return sed_def.bedlay(j); }
  // Layer j names the dataset "Datasets/<name>" of the test file for percentile p.
  void give(int j, int p, const std::string& name) {
    auto& e = layer(j).pct[static_cast<std::size_t>(bed_entry(p) - 1)];
    e.file = file;
    e.path = "Datasets/" + name;
    e.given = true;
    layer(j).specified = true;
  }
  static void fractions(int j, std::initializer_list<float> f) {
    auto& L = layer(j);
    L.frac.resize(static_cast<int>(f.size()));
    int k = 0;
    for (float v : f) L.frac(++k) = v;
    L.icomp = 4;
    L.specified = true;
  }
  // Size classes given by their limits (mm): rows with limits, and diam / diamlim as the
  // size-class step leaves them.
  static void classes(const std::vector<double>& lim) {
    auto& s = sed_def;
    s.nsed = static_cast<int>(lim.size()) - 1;
    SED_SIZECLASS_RESIZE();
    s.diam.resize(s.nsed);
    s.diamlim.resize(s.nsed + 1);
    for (int k = 1; k <= s.nsed; ++k) {
      s.sedclass(k).idiam = 2;
      s.sedclass(k).dlower = static_cast<float>(lim[k - 1]);
      s.sedclass(k).dupper = static_cast<float>(lim[k]);
      s.diam(k) = static_cast<float>(std::sqrt(lim[k - 1] * lim[k]));
    }
    for (int k = 1; k <= s.nsed + 1; ++k) s.diamlim(k) = static_cast<float>(lim[k - 1]);
  }
  // No size class gives a diameter: the limits the distribution gives, set beforehand.
  static void classes_from(const std::vector<double>& lim) {
    auto& s = sed_def;
    s.nsed = static_cast<int>(lim.size()) - 1;
    s.sedclass.clear();
    s.diam.resize(s.nsed, 0.0f);
    s.diamlim.resize(s.nsed + 1);
    for (int k = 1; k <= s.nsed + 1; ++k) s.diamlim(k) = static_cast<float>(lim[k - 1]);
  }
  // A dataset constant over the grid, or given per full-grid cell.
  static std::vector<float> all(float v) { return std::vector<float>(6, v); }
  void write(const test::ScalarDatasets& sets) { test::write_scalar_datasets(file, sets); }

  // The set-up; the console output.
  std::string setup() {
    ConsoleCapture cap;
    SED_BED_SETUP();
    return cap.output();
  }
  // The set-up, which must stop; the console output.
  std::string stops() {
    ConsoleCapture cap;
    EXPECT_THROW(SED_BED_SETUP(), FatalStop);
    return cap.output();
  }
  static float row_sum(int i, int j) {
    double sum = 0.0;
    for (int k = 1; k <= sed_def.nsed; ++k) sum += sed_def.pbk(i, k, j);
    return static_cast<float>(sum);
  }

  test::TempDir dir;
  std::string file;
};

const std::vector<double> kSixClasses = {0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0};

// The composition code a layer without one takes from the datasets it names, and the
// percentile diameters the output then writes.
TEST_F(SedBed, CompositionCodeFromThePercentileDatasets) {
  struct Case {
    const char* what;
    std::vector<int> given;
    float sigma;
    int icomp;                 // expected; 0: the run stops
    std::vector<int> written;  // pctout
    std::vector<std::string> said;
  };
  const std::string mode = "ERROR: Could not determine bed layer composition mode for layer:";
  const std::vector<Case> cases = {
      {"D16, D50, D84", {16, 50, 84}, -999.0f, 2, {16, 50, 84}, {}},
      {"D35, D50, D90", {35, 50, 90}, -999.0f, 3, {35, 50, 90}, {}},
      {"D16, D35, D90: the curve", {16, 35, 90}, -999.0f, 6, {16, 35, 90}, {}},
      {"D16, D35, D84: the curve", {16, 35, 84}, -999.0f, 6, {16, 35, 84}, {}},
      {"four datasets: the curve", {16, 35, 50, 84}, -999.0f, 6, {16, 35, 50, 84}, {}},
      {"D50 with sigma 1.5", {50}, 1.5f, 1, {35, 50, 90}, {}},
      // sigma 1 is no spread at all.
      {"D50 with sigma 1.0", {50}, 1.0f, 0, {}, {mode, "  1", "  Press any key to continue"}},
      {"D50 with sigma 0.99", {50}, 0.99f, 0, {}, {mode, "  1"}},
      {"D50 with sigma unset", {50}, -999.0f, 0, {}, {mode, "  1"}},
      {"one dataset, not D50", {84}, 1.5f, 0, {}, {mode, "  1"}},
      {"two datasets",
       {16, 84},
       1.5f,
       0,
       {},
       {"ERROR: Invalid number of input percentile diameter datasets", "  for bed layer 1"}},
      {"two datasets with D50",
       {50, 90},
       1.5f,
       0,
       {},
       {"ERROR: Invalid number of input percentile diameter datasets"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    write({{"D16", all(0.2f)},
           {"D35", all(0.25f)},
           {"D50", all(0.3f)},
           {"D84", all(0.45f)},
           {"D90", all(0.6f)}});
    classes(kSixClasses);
    layers();
    for (int p : c.given) give(1, p, "D" + std::to_string(p));
    layer(1).sigma = c.sigma;
    if (c.icomp == 0) {
      const auto out = test::lines_of(stops());
      for (const auto& line : c.said)
        EXPECT_NE(std::find(out.begin(), out.end(), line), out.end()) << line;
      continue;
    }
    setup();
    EXPECT_EQ(layer(1).icomp, c.icomp);
    for (int p : {5, 10, 16, 20, 30, 35, 50, 65, 84, 90, 95}) {
      const bool want = std::find(c.written.begin(), c.written.end(), p) != c.written.end();
      EXPECT_EQ(sed_def.pctout[static_cast<std::size_t>(bed_entry(p) - 1)], want) << "D" << p;
    }
    for (int i = 1; i <= kActive; ++i) EXPECT_NEAR(row_sum(i, 1), 1.0f, 1e-6f) << i;
  }
}

// Layers 1 and 3 of five given: 2 takes 1's composition and code, 4 and 5 take 3's; fixed
// fractions are normalised and fill every cell, ghosts included.
TEST_F(SedBed, LayersWithoutCompositionTakeTheOneAbove) {
  classes({0.1, 0.2, 0.4, 0.8});
  layers();
  fractions(1, {1.0f, 1.0f, 2.0f});
  fractions(3, {6.0f, 3.0f, 1.0f});
  setup();
  const float want1[3] = {0.25f, 0.25f, 0.5f};
  const float want3[3] = {0.6f, 0.3f, 0.1f};
  const int from[6] = {0, 1, 1, 3, 3, 3};  // layer whose composition each layer holds
  for (int j = 1; j <= 5; ++j) {
    EXPECT_EQ(layer(j).icomp, 4) << j;
    EXPECT_EQ(layer(j).compfrom, from[j] == j ? 0 : from[j]) << j;
    for (int i = 1; i <= kTotal; ++i)
      for (int k = 1; k <= 3; ++k)
        EXPECT_FLOAT_EQ(sed_def.pbk(i, k, j), from[j] == 1 ? want1[k - 1] : want3[k - 1])
            << "cell " << i << " class " << k << " layer " << j;
  }
  EXPECT_FLOAT_EQ(layer(1).frac(3), 0.5f);  // normalised in place
  for (int i = 1; i <= kTotal; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(sed_def.pbk1(i, k), sed_def.pbk(i, k, 1));
  // d50 at the top of class 2 (0.4 mm), d90 at 0.4^0.2 0.8^0.8 mm (log-linear in class 3).
  EXPECT_NEAR(sed_def.d50(1), 0.4e-3f, 1e-9f);
  EXPECT_NEAR(sed_def.d90(5), std::pow(0.4, 0.2) * std::pow(0.8, 0.8) * 1e-3, 1e-9);
  // Diameters and limits end in metres.
  EXPECT_FLOAT_EQ(sed_def.diamlim(4), 0.8e-3f);
  EXPECT_FLOAT_EQ(sed_def.lndiamlim(1), std::log(0.1e-3f));
  EXPECT_NEAR(sed_def.diam(2), std::sqrt(0.2 * 0.4) * 1e-3, 1e-9);
}

// A mixing-layer class of fraction 0 gets 1e-20 (the hiding factors divide by it); the layer
// below, which takes the mixing layer's composition, gets the same.
TEST_F(SedBed, EmptyMixingLayerClassGetsTheSmallestFraction) {
  classes({0.1, 0.2, 0.4, 0.8});
  layers();
  fractions(1, {0.0f, 1.0f, 1.0f});
  setup();
  for (int i = 1; i <= kActive; ++i) {
    EXPECT_EQ(sed_def.pbk(i, 1, 1), 1e-20f);
    EXPECT_EQ(sed_def.pbk(i, 2, 1), 0.5f);
    EXPECT_EQ(sed_def.pbk(i, 1, 2), 1e-20f);
  }
}

// Median d50 (mm) of each active cell in the tests of a log-normal bed through the set-up, and
// the D50 dataset that gives it (per full-grid cell; cell 2 is inactive).
const std::vector<float> kMedianOfFull = {0.25f, 0.3f, 0.3f, 0.35f, 0.3f, 0.25f};
double median_of(int i) { return kMedianOfFull[static_cast<std::size_t>(kFullOf[i] - 1)]; }

// Medians of 0.25, 0.3 and 0.35 mm with sigma_g 1.5 over 20 classes spanning their
// distributions (the class diameters from the 0.1 % point of 0.25 mm, 0.0714 mm, to the 98 %
// point of 0.35 mm, 0.805 mm): each class holds the distribution between its bounds, so the
// bed's d50, d16 and d84, read off the fractions by the percentile routine (log-linear inside a
// class), are those of the distribution, d50 and d50 1.5^-+0.9945, within 1 %: 0.25, 0.1670
// and 0.3742 mm; 0.3, 0.2004 and 0.4490 mm; 0.35, 0.2339 and 0.5238 mm. The tail of the
// 0.35 mm cell above the coarsest bound (1.4 % of it) lies in the coarsest class.
TEST_F(SedBed, ClassesFromTheDistributionOfTheFirstLayer) {
  const auto lim = lognormal_limits(20, 0.25, 0.35, 1.5);
  write({{"D50", kMedianOfFull}});
  classes_from(lim);
  layers();
  give(1, 50, "D50");
  layer(1).sigma = 1.5f;
  setup();
  const auto& s = sed_def;
  ASSERT_EQ(s.nsed, 20);
  for (int k = 1; k <= 21; ++k) EXPECT_NEAR(s.diamlim(k), lim[k - 1] * 1e-3, 1e-8 * lim[k - 1]);
  for (int k = 1; k <= 20; ++k)  // the derived diameters are kept
    EXPECT_NEAR(s.diam(k), std::sqrt(lim[k - 1] * lim[k]) * 1e-3, 1e-8 * lim[k]);
  Array1<float> d16(kTotal), d84(kTotal);
  SEDPERCENTILE(16, d16);
  SEDPERCENTILE(84, d84);
  const double z84 = 0.994457883;  // the standard normal's 84 % point
  for (int i = 1; i <= kActive; ++i) {
    const double m = median_of(i);
    const double want16 = m * std::exp(-z84 * std::log(1.5));
    const double want84 = m * std::exp(z84 * std::log(1.5));
    EXPECT_NEAR(s.d50(i) * 1e3, m, 0.01 * m) << "cell " << i;
    EXPECT_NEAR(d16(i) * 1e3, want16, 0.01 * want16) << "cell " << i;
    EXPECT_NEAR(d84(i) * 1e3, want84, 0.01 * want84) << "cell " << i;
    EXPECT_NEAR(row_sum(i, 1), 1.0f, 1e-6f) << i;
  }
}

// Fractions of a log-normal bed, worked out here from the normal distribution function
// Phi(z) = erfc(-z / sqrt 2) / 2 of z = (ln d - ln d50) / sigma: class k holds
// Phi(z_k+1) - Phi(z_k) between its bounds, the finest class also what lies below its upper
// bound (z_1 = -infinity) and the coarsest what lies above its lower bound (z_n+1 = +infinity);
// a weight below 1e-20 takes 1e-20 and the weights are divided by their sum. The spread:
// sigma = ln sigma_g; ln sqrt(d84 / d16); 0.61 ln(d90 / d35).
std::vector<double> lognormal_class_fractions(const std::vector<double>& lim, double d50,
                                              double sigma) {
  const std::size_t n = lim.size() - 1;
  const auto phi = [&](std::size_t k) {  // Phi at bound k (0-based), open at both ends
    if (k == 0) return 0.0;
    if (k == n) return 1.0;
    return 0.5 * std::erfc(-(std::log(lim[k]) - std::log(d50)) / sigma / std::sqrt(2.0));
  };
  std::vector<double> f(n);
  double sum = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    f[k] = std::max(phi(k + 1) - phi(k), 1e-20);
    sum += f[k];
  }
  for (auto& v : f) v /= sum;
  return f;
}

// The three log-normal inputs against the distribution, cell by cell, to 1e-6. The three
// classes of examples/graded_bank (the 0.3 mm, sigma_g 1.5 mixture's classes, bounds 0.0509,
// 0.1443, 0.4096 and 1.1620 mm) hold 3.560, 74.309 and 22.132 %: Phi((ln 0.1443 - ln 0.3) /
// ln 1.5) = Phi(-1.8042) = 0.035597, Phi(0.7678) = 0.778683. Medians far outside the classes put
// the bed in the finest or the coarsest class.
TEST_F(SedBed, LogNormalFractionsAreTheDistributionBetweenTheBounds) {
  enum class Input { d50_sigma, d16_d50_d84, d35_d50_d90 };
  struct Case {
    const char* what;
    Input input;
    std::vector<double> lim;
    float sigma_g;
    std::vector<float> d50, lo, hi;  // per active cell (mm); lo, hi: d16 and d84, or d35 and d90
  };
  const auto three = lognormal_limits(3, 0.3, 1.5);
  const std::vector<Case> cases = {
      {"graded_bank's three classes",
       Input::d50_sigma,
       three,
       1.5f,
       {0.3f, 0.3f, 0.2f, 0.45f, 0.3f},
       {},
       {}},
      {"sigma_g 2 over six classes, medians inside and outside them",
       Input::d50_sigma,
       kSixClasses,
       2.0f,
       {0.3f, 0.07f, 1.0f, 0.01f, 50.0f},
       {},
       {}},
      {"D16, D50 and D84",
       Input::d16_d50_d84,
       kSixClasses,
       0.0f,
       {0.3f, 0.3f, 0.5f, 1.2f, 0.1f},
       {0.2f, 0.1f, 0.4f, 0.6f, 0.09f},
       {0.45f, 0.9f, 0.6f, 2.5f, 0.2f}},
      {"D35, D50 and D90",
       Input::d35_d50_d90,
       kSixClasses,
       0.0f,
       {0.3f, 0.3f, 0.5f, 1.2f, 0.1f},
       {0.25f, 0.2f, 0.45f, 0.9f, 0.05f},
       {0.6f, 1.5f, 0.7f, 4.0f, 0.3f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.lim.size()) - 1;
    Array1<float> lim(n + 1), d50(kTotal, -1.0f), lo(kTotal, -1.0f), hi(kTotal, -1.0f);
    for (int k = 1; k <= n + 1; ++k) lim(k) = static_cast<float>(c.lim[k - 1]);
    for (int i = 1; i <= kActive; ++i) {
      d50(i) = c.d50[i - 1];
      if (!c.lo.empty()) {
        lo(i) = c.lo[i - 1];
        hi(i) = c.hi[i - 1];
      }
    }
    Array2<float> pb(kTotal, n, -1.0f);
    switch (c.input) {
      case Input::d50_sigma:
        BEDFRAC_D50SIGMA(n, lim, d50, c.sigma_g, pb);
        break;
      case Input::d16_d50_d84:
        BEDFRAC_D16D50D84(n, lim, lo, d50, hi, pb);
        break;
      case Input::d35_d50_d90:
        BEDFRAC_D35D50D90(n, lim, lo, d50, hi, pb);
        break;
    }
    std::vector<double> lim_f(c.lim.size());  // the bounds as the routine sees them
    for (int k = 1; k <= n + 1; ++k) lim_f[k - 1] = lim(k);
    for (int i = 1; i <= kActive; ++i) {
      double sigma = std::log(static_cast<double>(c.sigma_g));
      if (c.input == Input::d16_d50_d84) sigma = 0.5 * std::log(double{hi(i)} / lo(i));
      if (c.input == Input::d35_d50_d90) sigma = 0.61 * std::log(double{hi(i)} / lo(i));
      const auto want = lognormal_class_fractions(lim_f, d50(i), sigma);
      for (int k = 1; k <= n; ++k)
        EXPECT_NEAR(pb(i, k), want[k - 1], 1e-6)
            << "cell " << i << " (d50 " << d50(i) << " mm, sigma " << sigma << "), class " << k;
    }
    for (int i = kActive + 1; i <= kTotal; ++i) EXPECT_EQ(pb(i, 1), -1.0f);  // ghosts untouched
    if (c.input == Input::d50_sigma && n == 3) {
      EXPECT_NEAR(pb(1, 1), 0.035597, 2e-6);
      EXPECT_NEAR(pb(1, 2), 0.743086, 2e-6);
      EXPECT_NEAR(pb(1, 3), 0.221317, 2e-6);
    }
    if (n == 6 && c.input == Input::d50_sigma) {
      EXPECT_GT(pb(4, 1), 0.9998f);  // 0.01 mm: the finest class
      EXPECT_GT(pb(5, 6), 0.9998f);  // 50 mm: the coarsest class
      EXPECT_GT(pb(5, 1), 0.0f);     // never empty
    }
  }
}

// The three ways of giving a log-normal bed agree when they describe one distribution:
// sqrt(0.45 / 0.2) = 1.5, and (d90 / d35)^0.61 = 1.5 for d90 = d35 1.5^(1 / 0.61).
TEST_F(SedBed, LogNormalInputsOfOneDistributionGiveOneComposition) {
  const float d90 = static_cast<float>(0.25 * std::pow(1.5, 1.0 / 0.61));
  write({{"D16", all(0.2f)},
         {"D35", all(0.25f)},
         {"D50", all(0.3f)},
         {"D84", all(0.45f)},
         {"D90", all(d90)}});
  classes(lognormal_limits(15, 0.3, 1.5));
  layers();
  for (int p : {16, 50, 84}) give(1, p, "D" + std::to_string(p));
  give(3, 50, "D50");
  layer(3).sigma = 1.5f;
  for (int p : {35, 50, 90}) give(5, p, "D" + std::to_string(p));
  setup();
  EXPECT_EQ(layer(1).icomp, 2);
  EXPECT_EQ(layer(3).icomp, 1);
  EXPECT_EQ(layer(5).icomp, 3);
  for (int i = 1; i <= kActive; ++i)
    for (int k = 1; k <= 15; ++k) {
      EXPECT_NEAR(sed_def.pbk(i, k, 1), sed_def.pbk(i, k, 3), 1e-6f) << i << " " << k;
      EXPECT_NEAR(sed_def.pbk(i, k, 5), sed_def.pbk(i, k, 3), 1e-6f) << i << " " << k;
    }
  for (int j : {1, 3, 5})
    for (int i = 1; i <= kActive; ++i) EXPECT_NEAR(row_sum(i, j), 1.0f, 1e-6f) << i << " " << j;
  // Every percentile dataset read joins the run's input files.
  EXPECT_TRUE(is_input_file(file));
}

// Inputs that give no distribution stop the run, naming the dataset, the layer and the
// full-grid cell; an inactive cell's null value does not count.
TEST_F(SedBed, InputsWithoutADistributionStop) {
  struct Case {
    const char* what;
    int layer;
    std::vector<int> given;
    int icomp;  // set explicitly (0: inferred)
    float sigma;
    int bad_full;  // full-grid cell given bad_value in dataset bad_p (0: none)
    int bad_p;
    float bad_value;
    std::vector<std::string> said;  // empty: the set-up completes
  };
  const std::string mode = "ERROR: Could not determine bed layer composition mode for layer:";
  const std::string notpos = "ERROR: Grain diameter not positive in percentile dataset";
  const std::vector<Case> cases = {
      {"D50_SIGMA given with sigma unset", 1, {50}, 1, -999.0f, 0, 0, 0.0f, {mode, "  1"}},
      {"D50_SIGMA given with sigma 1", 3, {50}, 1, 1.0f, 0, 0, 0.0f, {mode, "  3"}},
      {"null D50 in an active cell",
       1,
       {50},
       0,
       1.5f,
       4,
       50,
       -999.0f,
       {notpos, "       Path: Datasets/D50", "       Bed layer 1, cell 4: D50 = -999 mm"}},
      {"null D50 in the inactive cell", 1, {50}, 0, 1.5f, 2, 50, -999.0f, {}},
      {"D50 of 1e-6 mm, finer than any clay",
       1,
       {50},
       0,
       1.5f,
       4,
       50,
       1.0e-6f,
       {"ERROR: Grain diameter below 0.0001 mm in percentile dataset", "       Path: Datasets/D50",
        "       Bed layer 1, cell 4: D50 = 1e-06 mm"}},
      {"zero D84 in layer 3",
       3,
       {16, 50, 84},
       0,
       -999.0f,
       6,
       84,
       0.0f,
       {notpos, "       Path: Datasets/D84", "       Bed layer 3, cell 6: D84 = 0 mm"}},
      {"D84 equal to D16",
       1,
       {16, 50, 84},
       0,
       -999.0f,
       3,
       84,
       0.2f,
       {"ERROR: D84 must be larger than D16 in bed layer 1",
        "       Cell 3: D16 = 0.2 mm, D84 = 0.2 mm", "       Path: Datasets/D16",
        "       Path: Datasets/D84"}},
      {"D90 below D35",
       1,
       {35, 50, 90},
       0,
       -999.0f,
       1,
       90,
       0.1f,
       {"ERROR: D90 must be larger than D35 in bed layer 1",
        "       Cell 1: D35 = 0.25 mm, D90 = 0.1 mm"}},
      {"D16_D50_D84 given without D84",
       1,
       {16, 50},
       2,
       -999.0f,
       0,
       0,
       0.0f,
       {"ERROR: No D84 dataset given for bed layer 1"}},
      {"null in a dataset of the curve",
       1,
       {16, 35, 90},
       0,
       -999.0f,
       5,
       35,
       -999.0f,
       {notpos, "       Bed layer 1, cell 5: D35 = -999 mm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    test::ScalarDatasets sets = {{"D16", all(0.2f)},
                                 {"D35", all(0.25f)},
                                 {"D50", all(0.3f)},
                                 {"D84", all(0.45f)},
                                 {"D90", all(0.6f)}};
    for (auto& [name, v] : sets)
      if (c.bad_full > 0 && name == "D" + std::to_string(c.bad_p)) v[c.bad_full - 1] = c.bad_value;
    write(sets);
    classes(kSixClasses);
    layers();
    fractions(1, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    for (int p : c.given) give(c.layer, p, "D" + std::to_string(p));
    layer(c.layer).icomp = c.icomp;
    layer(c.layer).sigma = c.sigma;
    if (c.said.empty()) {
      setup();
      continue;
    }
    const auto out = test::lines_of(stops());
    for (const auto& line : c.said)
      EXPECT_NE(std::find(out.begin(), out.end(), line), out.end()) << line;
  }
}

// A graded bed needs a composition for its mixing layer; without class diameters the classes
// come only from a log-normal first layer.
TEST_F(SedBed, FirstLayerWithoutCompositionStops) {
  struct Case {
    const char* what;
    bool class_diameters;
    int first;  // 0 unspecified, 1 specified without input, 4 fixed fractions
    const char* said;
  };
  const Case cases[] = {
      {"first layer unspecified", true, 0,
       "ERROR: Bed composition for first layer must be specified"},
      {"first layer without input", true, 1,
       "ERROR: Bed composition for first layer must be specified"},
      {"no class diameters, fixed fractions", false, 4,
       "ERROR: Cannot determine sediment size class diameters"},
      {"no class diameters, first layer unspecified", false, 0,
       "ERROR: Cannot determine sediment size class diameters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.class_diameters) {
      classes({0.1, 0.2, 0.4});
    } else {
      classes_from({0.1, 0.2, 0.4});
    }
    layers();
    fractions(3, {1.0f, 1.0f});
    if (c.first == 1) layer(1).specified = true;
    if (c.first == 4) fractions(1, {1.0f, 1.0f});
    const auto out = test::lines_of(stops());
    EXPECT_NE(std::find(out.begin(), out.end(), c.said), out.end()) << c.said;
  }
}

// A percentile dataset that cannot be read: the message on the console and in the diagnostic
// file, then the prompt on the console only.
TEST_F(SedBed, MissingPercentileDatasetStops) {
  write({{"D50", all(0.3f)}});
  classes(kSixClasses);
  layers();
  give(1, 50, "D50");
  give(1, 16, "Nothing");
  give(1, 84, "D50");
  const auto out = test::lines_of(stops());
  const std::vector<std::string> msg = {"ERROR: Could not find percentile dataset ",
                                        "       File: " + file, "       Path: Datasets/Nothing",
                                        "Check input files and restart"};
  auto want = msg;
  want.push_back("Press <RETURN> to continue...");
  EXPECT_EQ(out, want);
  EXPECT_EQ(test::lines_of(test::read_file(dir / "ZOR_DIAG.txt")), msg);
}

// The cumulative curve through the given percentiles: a limit at or below the smallest
// diameter gets 0 %, limits between two diameters interpolate, limits above the largest get
// 100 %; a class outside the curve keeps 1e-10.
//   D16 0.1, D50 0.3, D84 0.6 mm; limits 0.1, 0.2, 0.4, 0.8, 1.6 mm:
//   cum = 0, 16 + 34 (0.1 / 0.2) = 33, 50 + 34 (0.1 / 0.3) = 61.33, 100, 100.
TEST_F(SedBed, FractionsFromTheCurveThroughThePercentiles) {
  write({{"D16", all(0.1f)}, {"D50", all(0.3f)}, {"D84", all(0.6f)}});
  classes({0.1, 0.2, 0.4, 0.8, 1.6});
  layers();
  for (int p : {16, 50, 84}) give(2, p, "D" + std::to_string(p));
  sed_layers_alloc(kTotal, 4, 5);
  sed_def.mixing_fraction.fill(-1.0);
  sed_def.layer_fraction.fill(-1.0);
  SED_PERCENTILE_FRACTIONS(2);
  const double f[4] = {0.33, 0.61333333 - 0.33, 1.0 - 0.61333333, 1e-10};
  const double sum = 1.0 + 1e-10;
  for (int i = 1; i <= kActive; ++i)
    for (int k = 1; k <= 4; ++k)
      EXPECT_NEAR(sed_def.layer_fraction(i, k, 2), f[k - 1] / sum, 2e-7) << i;
  EXPECT_GT(sed_def.layer_fraction(1, 4, 2), 0.0f);
  EXPECT_EQ(sed_def.layer_fraction(kTotal, 1, 2), -1.0);  // ghost cells untouched
  EXPECT_EQ(sed_def.npctgiven, 3);
  EXPECT_EQ(layer(2).pct[static_cast<std::size_t>(bed_entry(84) - 1)].dcells(3), 0.6f);
}

// Classes that hold less than 80 % of a cell's curve stop the run: here every given diameter
// lies above the largest class limit.
TEST_F(SedBed, CurveOutsideTheClassesStops) {
  write({{"D16", all(1.0f)}, {"D50", all(2.0f)}, {"D84", all(3.0f)}});
  classes({0.1, 0.2, 0.4});
  layers();
  for (int p : {16, 50, 84}) give(1, p, "D" + std::to_string(p));
  sed_layers_alloc(kTotal, 2, 5);
  ConsoleCapture cap;
  EXPECT_THROW(SED_PERCENTILE_FRACTIONS(1), FatalStop);
  const auto out = test::lines_of(cap.output());
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], "ERROR: Sum of fractions is less than 0.8");
  EXPECT_EQ(out[1], "Cell i=1, Bed Layer j=1");
}

// The fractions dataset: "<prefix> <class> (<layer>)" for layers 1 .. nlay - 1; the bottom
// layer takes the layer above's fractions. Class k of layer l holds (k + 100 l) / 10^4 in
// full-grid cell n, plus n / 10^6.
TEST_F(SedBed, FractionsDatasetGivesEveryLayer) {
  const auto value = [](int k, int l, int n) { return (k + 100.0f * l) / 1e4f + n / 1e6f; };
  test::ScalarDatasets sets;
  for (int l = 1; l <= 4; ++l)
    for (int k = 1; k <= 12; ++k) {
      std::vector<float> v(6);
      for (int n = 1; n <= 6; ++n) v[n - 1] = value(k, l, n);
      sets.push_back({"Frac " + std::to_string(k) + " (" + std::to_string(l) + ")", v});
    }
  write(sets);
  auto& s = sed_def;
  s.nsed = 12;
  s.nlay = 5;
  s.fracfile = file;
  s.fracpath = "Datasets/Frac   ";
  sed_layers_alloc(kTotal, 12, 5);
  s.mixing_fraction.fill(-1.0);
  s.layer_fraction.fill(-1.0);
  BEDFRAC_FRACTIONS_DATASET();
  for (int i = 1; i <= kActive; ++i)
    for (int k = 1; k <= 12; ++k) {
      for (int l = 1; l <= 4; ++l) EXPECT_EQ(sed_layer_fraction(i, k, l), value(k, l, kFullOf[i]));
      EXPECT_EQ(s.layer_fraction(i, k, 5), value(k, 4, kFullOf[i]));
    }
  EXPECT_EQ(s.layer_fraction(kTotal, 12, 3), -1.0);

  // One layer: nothing is read (there is no such file).
  s.nlay = 1;
  s.fracfile = (dir / "none.h5").string();
  sed_layers_alloc(kTotal, 12, 1);
  s.mixing_fraction.fill(-1.0);
  BEDFRAC_FRACTIONS_DATASET();
  EXPECT_EQ(s.mixing_fraction(1, 1), -1.0);
}

// In the set-up a layer with a composition of its own keeps it beside the fractions dataset;
// a class dataset that is missing stops the run naming it.
TEST_F(SedBed, FractionsDatasetInTheSetUp) {
  test::ScalarDatasets sets;
  for (int l = 1; l <= 4; ++l)
    for (int k = 1; k <= 2; ++k)
      sets.push_back(
          {"F " + std::to_string(k) + " (" + std::to_string(l) + ")", all(k == 1 ? 0.25f : 0.75f)});
  write(sets);
  classes({0.1, 0.2, 0.4});
  layers();
  sed_def.fracfile = file;
  sed_def.fracpath = "Datasets/F";
  for (int j = 1; j <= 5; ++j) {
    layer(j).icomp = 5;
    layer(j).specified = true;
  }
  fractions(1, {0.5f, 0.5f});
  setup();
  for (int i = 1; i <= kActive; ++i) {
    EXPECT_EQ(sed_def.pbk(i, 1, 1), 0.5f);
    for (int j = 2; j <= 5; ++j) EXPECT_EQ(sed_def.pbk(i, 1, j), 0.25f) << j;
  }
  EXPECT_TRUE(sed_def.pctout[static_cast<std::size_t>(bed_entry(35) - 1)]);

  SetUp();
  write({{"F 1 (1)", all(0.5f)}, {"F 2 (1)", all(0.5f)}, {"F 1 (2)", all(0.5f)}});
  classes({0.1, 0.2, 0.4});
  layers();
  sed_def.fracfile = file;
  sed_def.fracpath = "Datasets/F";
  for (int j = 1; j <= 5; ++j) {
    layer(j).icomp = 5;
    layer(j).specified = true;
  }
  const auto out = test::lines_of(stops());
  EXPECT_NE(std::find(out.begin(), out.end(), "       Path: Datasets/F 2 (2)"), out.end());
}

// Layer thicknesses by code: 0 that of the nearest layer above with a code (dbmax without
// one), 1 and 2 the constant, 3 the dataset; db1 a copy.
TEST_F(SedBed, LayerThicknesses) {
  write({{"T", {0.11f, -999.0f, 0.13f, 0.14f, 0.15f, 0.16f}}});
  struct Case {
    const char* what;
    std::vector<int> code;
    std::vector<float> thick;
    std::vector<std::vector<float>> want;  // per layer: one value, or per active cell
    std::vector<int> from;                 // the layer whose thickness each takes (0: none)
  };
  const std::vector<float> T = {0.11f, 0.13f, 0.14f, 0.15f, 0.16f};
  const std::vector<Case> cases = {
      {"every code",
       {1, 0, 2, 3, 0},
       {0.1f, -999.0f, 0.3f, -999.0f, -999.0f},
       {{0.1f}, {0.1f}, {0.3f}, T, T},
       {0, 1, 0, 0, 4}},
      {"no code above",
       {0, 0, 1, 0, 0},
       {-999.0f, -999.0f, 0.2f, 0, 0},
       {{0.6f}, {0.6f}, {0.2f}, {0.2f}, {0.2f}},
       {0, 0, 0, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    classes({0.1, 0.2, 0.4});
    layers();
    fractions(1, {1.0f, 1.0f});
    sed_def.dbmin = 0.3f;  // dbmax 0.5 is raised to 2 dbmin
    for (int j = 1; j <= 5; ++j) {
      layer(j).ithick = c.code[j - 1];
      layer(j).thick = c.thick[j - 1];
      layer(j).thickfile = file;
      layer(j).thickpath = "Datasets/T";
    }
    setup();
    EXPECT_FLOAT_EQ(sed_def.dbmax, 0.6f);
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= kActive; ++i) {
        const auto& w = c.want[j - 1];
        EXPECT_FLOAT_EQ(sed_def.db(i, j), w.size() == 1 ? w[0] : w[i - 1]) << i << " " << j;
        EXPECT_EQ(sed_def.db1(i, j), sed_def.db(i, j));
      }
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(layer(j).thickfrom, c.from[j - 1]) << j;
    if (c.code[0] == 0) {
      EXPECT_FLOAT_EQ(layer(1).thick, 0.6f);
      EXPECT_FLOAT_EQ(layer(2).thick, 0.6f);
    }
  }
}

// The summary of a bed the set-up completed: layer 1 given by class fractions (25, 25 and 50 %
// of classes 0.1-0.2, 0.2-0.4 and 0.4-0.8 mm), layer 2 by its thickness alone, layers 3 to 5
// added by the set-up. Each layer shows the thickness and the fractions the run starts from,
// or the layer it took them from, and no field of the layers prints asterisks.
TEST_F(SedBed, SummarySaysWhichLayerEachLayerTookItsValuesFrom) {
  classes({0.1, 0.2, 0.4, 0.8});
  layers(2);
  fractions(1, {1.0f, 1.0f, 2.0f});
  layer(1).ithick = 1;
  layer(1).thick = 0.05f;
  layer(2).ithick = 1;
  layer(2).thick = 0.25f;
  layer(2).specified = true;
  setup();
  sed_def.sedtrans = true;
  ConsoleCapture con;
  SED_PRINT();
  const std::vector<std::string> text = con.lines();

  const std::vector<std::string> rows = {"       1     0.100     0.200     0.141",
                                         "       2     0.200     0.400     0.283",
                                         "       3     0.400     0.800     0.566"};
  const char* percent[3] = {"25.00", "25.00", "50.00"};
  std::vector<std::string> want = {"  Number of Bed Layers:          5",
                                   "   Bed Layer:  1",
                                   "    Layer Thickness Method:     CONSTANT",
                                   "    Layer Thickness:            0.05 m",
                                   "    Composition Method:         SIZE_CLASS_FRACTIONS",
                                   "            Lower     Upper  Characteristic  Size Class",
                                   "    Class  bound,mm  bound,mm  diameter,mm   Fraction,% "};
  for (int k = 0; k < 3; ++k) want.push_back(rows[k] + "          " + percent[k]);
  for (int j = 2; j <= 5; ++j) {
    want.push_back("   Bed Layer:  " + std::to_string(j));
    if (j == 2) {
      want.push_back("    Layer Thickness Method:     CONSTANT");
      want.push_back("    Layer Thickness:            0.25 m");
    } else {
      want.push_back("    Layer Thickness Method:     NONE");
      want.push_back("    Layer Thickness:            as bed layer  2");
    }
    want.push_back("    Composition Method:         as bed layer  1 at the start");
    want.push_back("    Layer grain size distribution summary (all cells)");
    want.push_back("            Lower     Upper  Characteristic   Minimum    Maximum     Mean");
    want.push_back("    Class  bound,mm  bound,mm  diameter,mm   fraction,% fraction,% fraction,%");
    for (int k = 0; k < 3; ++k) {
      const std::string p = percent[k];
      want.push_back(rows[k] + "          " + p + "      " + p + "      " + p);
    }
  }
  const auto at = std::find(text.begin(), text.end(), want.front());
  ASSERT_NE(at, text.end()) << con.output();
  ASSERT_GE(text.end() - at, static_cast<long>(want.size())) << con.output();
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(want.size())), want)
      << con.output();
  for (auto l = at; l != text.end(); ++l) EXPECT_EQ(l->find('*'), std::string::npos) << *l;
}

// Thickness limits: dbmid between 2.5 dbmin and dbmax, the constant mixing layer at least
// dbmin; fewer than two classes or five layers are raised to five.
TEST_F(SedBed, LimitsAndCountsOfAGradedBed) {
  write({{"D50", all(0.3f)}});
  classes_from(lognormal_limits(5, 0.3, 1.5));
  sed_def.nsed = 1;
  layers(2);
  give(1, 50, "D50");
  layer(1).sigma = 1.5f;
  auto& s = sed_def;
  s.dbmin = 0.02f;
  s.dbmax = 0.5f;
  s.dbmid = 0.9f;
  s.constmixlay = true;
  s.dmixlay = 0.005f;
  setup();
  EXPECT_EQ(s.nsed, 5);
  EXPECT_EQ(s.nlay, 5);
  EXPECT_EQ(s.bedlay.size(), 5);
  EXPECT_EQ(s.pbk.size(2), 5);
  EXPECT_EQ(s.pbk.size(3), 5);
  EXPECT_EQ(s.db.size(2), 5);
  EXPECT_EQ(s.dzbk.size(2), 5);
  EXPECT_FLOAT_EQ(s.dbmid, 0.5f);
  EXPECT_FLOAT_EQ(s.dmixlay, 0.02f);
}

// A constant mixing layer thinner than the smallest bed layer runs at that smallest thickness,
// and the set-up says so at once, naming both cards and both values; one at or above it runs as
// the card gave it, silently.
TEST_F(SedBed, ConstantMixingLayerThinnerThanTheSmallestLayerWarnsNamingBothCards) {
  struct Case {
    const char* what;
    float dbmin, dmixlay;
    float used;        // the mixing layer's thickness after the set-up (m)
    const char* said;  // "" for no warning
  };
  const Case cases[] = {
      {"1 mm under the default 10 mm", 0.01f, 0.001f, 0.01f,
       " WARNING: The constant mixing layer of 0.001 m (MIXING_LAYER_CONSTANT_THICKNESS) is "
       "thinner than the smallest bed layer of 0.01 m (BED_LAYER_MIN_THICKNESS)"},
      {"1 mm over a smallest layer of 1 mm", 0.001f, 0.001f, 0.001f, ""},
      {"5 cm over the default 10 mm", 0.01f, 0.05f, 0.05f, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    write({{"D50", all(0.3f)}});
    classes_from(lognormal_limits(5, 0.3, 1.5));
    layers(2);
    give(1, 50, "D50");
    layer(1).sigma = 1.5f;
    auto& s = sed_def;
    s.dbmin = c.dbmin;
    s.constmixlay = true;
    s.dmixlay = c.dmixlay;
    const std::string said = setup();
    EXPECT_FLOAT_EQ(s.dmixlay, c.used);
    if (*c.said == '\0') {
      EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
      continue;
    }
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_NE(said.find("The mixing layer is 0.01 m"), std::string::npos) << said;
  }
}

TEST_F(SedBed, ThicknessThatIsNotPositiveStops) {
  write({{"T", {0.1f, 0.1f, 0.1f, -999.0f, 0.1f, 0.1f}}});
  struct Case {
    const char* what;
    int code;
    float thick;
    const char* path;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"constant unset",
       1,
       -999.0f,
       "Datasets/T",
       {"ERROR: Bed layer thickness must be positive: layer 2", "       Thickness -999 m"}},
      {"layer thickness 0",
       2,
       0.0f,
       "Datasets/T",
       {"ERROR: Bed layer thickness must be positive: layer 2"}},
      {"null in the dataset",
       3,
       0.1f,
       "Datasets/T",
       {"ERROR: Bed layer thickness must be positive: layer 2", "       Path: Datasets/T",
        "       Cell 4: thickness -999 m"}},
      {"dataset not there",
       3,
       0.1f,
       "Datasets/None",
       {"ERROR: Problem reading bed layer thickness dataset", "       Path: Datasets/None",
        "  Press any key to continue."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    classes({0.1, 0.2, 0.4});
    layers();
    fractions(1, {1.0f, 1.0f});
    layer(2).ithick = c.code;
    layer(2).thick = c.thick;
    layer(2).thickfile = file;
    layer(2).thickpath = c.path;
    const auto out = test::lines_of(stops());
    for (const auto& line : c.said)
      EXPECT_NE(std::find(out.begin(), out.end(), line), out.end()) << line;
  }
}

// Single size: one fraction 1.0; d50 from a D50 dataset (mm to m) when the D50 is variable,
// else the class diameter; d90 = 2.5 d50.
TEST_F(SedBed, SingleSizeBed) {
  write({{"D50", {0.1f, 9.0f, 0.2f, 0.3f, 0.4f, 0.5f}}});
  const std::vector<std::string> warning = {"", "WARNING: Missing D50 dataset for variable D50",
                                            " Using transport grain size as D50", ""};
  struct Case {
    const char* what;
    int nlay;  // 0: no layer table
    bool d50_given;
    bool vard50;
    bool from_dataset;  // expected
    bool warned;
  };
  const Case cases[] = {
      {"one layer with a D50 dataset", 1, true, false, true, false},
      {"variable D50 with a D50 dataset", 1, true, true, true, false},
      {"two layers, not variable", 2, true, false, false, false},
      {"variable D50 without layers", 0, false, true, false, true},
      {"variable D50, layer without D50", 1, false, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    auto& s = sed_def;
    s.singlesize = true;
    s.nsed = 1;
    SED_SIZECLASS_RESIZE();
    s.sedclass(1).idiam = 1;
    s.sedclass(1).dclass = 0.25f;
    s.diam.resize(1, 0.25e-3f);  // the single-size diameter (m)
    s.vard50 = c.vard50;
    if (c.nlay > 0) layers(c.nlay);
    if (c.d50_given) give(1, 50, "D50");
    const std::string out = setup();
    EXPECT_EQ(test::lines_of(out), c.warned ? warning : std::vector<std::string>{});
    EXPECT_EQ(s.vard50, c.from_dataset);
    ASSERT_EQ(s.pbk.size(1), kTotal);
    ASSERT_EQ(s.pbk.size(2), 1);
    ASSERT_EQ(s.pbk.size(3), 1);
    for (int i = 1; i <= kTotal; ++i) EXPECT_EQ(s.pbk(i, 1, 1), 1.0f);
    const int last = c.from_dataset ? kActive : kTotal;
    for (int i = 1; i <= last; ++i) {
      const float want =
          c.from_dataset ? 0.1f * (kFullOf[i] == 1 ? 1 : kFullOf[i] - 1) * 1e-3f : 0.25e-3f;
      EXPECT_FLOAT_EQ(s.d50(i), want) << i;
      EXPECT_FLOAT_EQ(s.d90(i), 2.5f * s.d50(i)) << i;
    }
    EXPECT_EQ(s.db.size(), 0u);
    EXPECT_EQ(s.diamlim.size(), 0);
  }
}

TEST_F(SedBed, SingleSizeD50DatasetThatCannotBeReadStops) {
  write({{"D50", all(0.3f)}});
  auto& s = sed_def;
  s.singlesize = true;
  s.nsed = 1;
  s.diam.resize(1, 0.25e-3f);
  layers(1);
  give(1, 50, "Missing");
  const auto out = test::lines_of(stops());
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], "ERROR: Could not find percentile dataset ");
}

// The hot-start reader's use: bounds in metres give the same fractions as in millimetres, every
// row sums to 1, and a class far from the median keeps its floor, never 0: class 8, above
// 100 mm, lies 14 standard deviations above 0.3 mm (a share of 1e-46).
TEST_F(SedBed, LogNormalFractionsDoNotDependOnTheUnit) {
  auto lim = lognormal_limits(8, 0.3, 1.5);
  lim[7] = 100.0;  // class 7 reaches up to 100 mm, class 8 lies above
  lim[8] = 1000.0;
  Array1<float> lim_mm(9), lim_m(9), d50_mm(kTotal, 0.3f), d50_m(kTotal, 0.3e-3f);
  for (int k = 1; k <= 9; ++k) {
    lim_mm(k) = static_cast<float>(lim[k - 1]);
    lim_m(k) = static_cast<float>(lim[k - 1] * 1e-3);
  }
  Array2<float> a(kTotal, 8, -1.0f), b(kTotal, 8, -1.0f);
  BEDFRAC_D50SIGMA(8, lim_mm, d50_mm, 1.5f, a);
  BEDFRAC_D50SIGMA(8, lim_m, d50_m, 1.5f, b);
  for (int i = 1; i <= kActive; ++i) {
    double sum = 0.0;
    for (int k = 1; k <= 8; ++k) {
      EXPECT_NEAR(a(i, k), b(i, k), 1e-6f) << k;
      sum += a(i, k);
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
    EXPECT_GT(a(i, 8), 0.0f);
    EXPECT_LT(a(i, 8), 1e-15f);
  }
  EXPECT_EQ(a(kTotal, 1), -1.0f);  // ghost rows untouched
}

}  // namespace
}  // namespace zor
