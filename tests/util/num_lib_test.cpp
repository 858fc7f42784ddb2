#include "util/num_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "base/console.h"

namespace zor {
namespace {

using Vec = std::vector<double>;

double interp(const Vec& x, const Vec& y, double t, int c, int m, int* k) {
  Vec w(static_cast<std::size_t>(m));
  int d = 0;
  plagr_fit(x, t, w, c, d, k);
  return PLAGR_EVAL(y, w, d, k ? *k : 1);
}

TEST(PlagrFit, ExactOnPolynomialsOfItsOrder) {
  const Vec x{0.0, 0.5, 1.5, 3.0, 4.5, 7.0};
  Vec y2, y3;
  for (double t : x) y2.push_back(t * t), y3.push_back(t * t * t - 2 * t);
  ConsoleCapture cap;
  int k = 1;
  for (double t = 0.0; t <= 7.0; t += 0.05) {
    EXPECT_NEAR(interp(x, y2, t, 2, 3, &k), t * t, 1e-11) << t;  // marching forward
    int k3 = 1;
    EXPECT_NEAR(interp(x, y3, t, 3, 4, &k3), t * t * t - 2 * t, 1e-10) << t;
    // Without a kept location the window starts at the interval that holds t (at most
    // N - d); the caller's start index is worked out here from the table.
    Vec w(3);
    int d = 0;
    plagr_fit(x, t, w, 2, d);
    const int s = std::min(static_cast<int>(std::upper_bound(x.begin(), x.end(), t) - x.begin()),
                           static_cast<int>(x.size()) - d);
    EXPECT_NEAR(PLAGR_EVAL(y2, w, d, s), t * t, 1e-11) << t;
  }
  EXPECT_EQ(cap.output(), "");  // a forward march never warns
}

TEST(PlagrFit, LinearAndAtTableTimes) {
  const Vec x{0.0, 10.0, 20.0};
  Vec w(3);
  int d = 0, k = 1;
  plagr_fit(x, 15.0, w, 1, d, &k);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(k, 2);
  EXPECT_EQ(w, (Vec{0.5, 0.5, 0.0}));
  k = 1;
  plagr_fit(x, 10.0, w, 1, d, &k);  // at a table time: all weight on that point
  EXPECT_EQ(PLAGR_EVAL(Vec{1.0, 2.0, 3.0}, w, d, k), 2.0);
  EXPECT_NEAR(w[static_cast<std::size_t>(2 - k)], 1.0, 1e-15);
}

TEST(PlagrFit, EndValuesHeldOutsideTheTable) {
  const Vec x{1.0, 2.0, 4.0, 8.0};
  const Vec y{5.0, 7.0, -1.0, 3.0};
  for (int m : {1, 2, 3, 4}) {
    for (int c = 0; c <= 3; ++c) {
      int k = 3;
      EXPECT_DOUBLE_EQ(interp(x, y, 0.5, c, m, &k), 5.0) << m << " " << c;
      EXPECT_EQ(k, 1);
      k = 1;
      EXPECT_DOUBLE_EQ(interp(x, y, 9.0, c, m, &k), 3.0) << m << " " << c;
      EXPECT_EQ(k, 4 - std::min(c, m - 1));  // N - d
    }
  }
  // A table of one time gives its value everywhere (order 0).
  for (double t : {-1.0, 1.0, 3.0}) {
    Vec w(3);
    int d = 5, k = 1;
    plagr_fit(Vec{1.0}, t, w, 2, d, &k);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(PLAGR_EVAL(Vec{4.5}, w, d, k), 4.5);
  }
}

TEST(PlagrFit, OrderReducedByWeightsAndTableLength) {
  Vec w(3);
  int d = 0;
  plagr_fit(Vec{0, 1, 2, 3, 4}, 1.5, w, 3, d);
  EXPECT_EQ(d, 2);
  plagr_fit(Vec{0, 1}, 0.5, w, 2, d);
  EXPECT_EQ(d, 1);
  plagr_fit(Vec{}, 0.5, w, 2, d);  // empty table: no weights
  EXPECT_EQ(d, -1);
  EXPECT_EQ(w, (Vec{0, 0, 0}));
  EXPECT_EQ(PLAGR_EVAL(Vec{}, w, d, 1), 0.0);
}

TEST(PlagrFit, ForwardSearchAndBisectionWindows) {
  // Times 0..4 at t = 2.5, order 2. Forward search from k = 1: window 1, 2, 3 with weights
  // (-1/8, 3/4, 3/8); bisection: window 2, 3, 4 with weights (3/8, 3/4, -1/8).
  const Vec x{0, 1, 2, 3, 4};
  Vec w(3);
  int d = 0, k = 1;
  ConsoleCapture cap;
  plagr_fit(x, 2.5, w, 2, d, &k);
  EXPECT_EQ(k, 2);  // x(2) = 1
  EXPECT_NEAR(w[0], -0.125, 1e-15);
  EXPECT_NEAR(w[1], 0.75, 1e-15);
  EXPECT_NEAR(w[2], 0.375, 1e-15);
  plagr_fit(x, 2.5, w, 2, d);
  EXPECT_NEAR(w[0], 0.375, 1e-15);
  EXPECT_NEAR(w[1], 0.75, 1e-15);
  EXPECT_NEAR(w[2], -0.125, 1e-15);
  EXPECT_EQ(cap.output(), "");
  // Going back in time: the kept location lies beyond t; warn once and bisect.
  k = 3;
  plagr_fit(x, 0.5, w, 2, d, &k);
  EXPECT_EQ(k, 1);
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{"WARNING: Problem calculating starting location in plagr_fit",
                                      "  Using Bisection search"}));
  EXPECT_NEAR(PLAGR_EVAL(Vec{0, 1, 4, 9, 16}, w, d, k), 0.25, 1e-14);
}

TEST(SecantSolve, LinearConvergesInOneStep) {
  std::array<double, 3> x{0.0, 1.0, -9.0};
  std::array<double, 2> r{};
  double steptol = 1e-3, restol = 1e-3;
  int maxit = 100;
  SECANT_SOLVE([](double v) { return 2.0 * v + 1.0; }, 7.0, x, r, steptol, restol, maxit);
  EXPECT_DOUBLE_EQ(x[2], 3.0);
  EXPECT_EQ(maxit, 1);
  EXPECT_DOUBLE_EQ(steptol, 2.0);  // |x(2) - x(3)| of the one step
  EXPECT_EQ(restol, 0.0);
}

TEST(SecantSolve, CapOfZeroOnlyEvaluatesTheStartingPoints) {
  std::array<double, 3> x{0.0, 1.0, -9.0};
  std::array<double, 2> r{};
  double steptol = 1e-3, restol = 1e-3;
  int maxit = 0;
  SECANT_SOLVE([](double v) { return v * v; }, 2.0, x, r, steptol, restol, maxit);
  EXPECT_EQ(x, (std::array<double, 3>{0.0, 1.0, -9.0}));
  EXPECT_EQ(r, (std::array<double, 2>{2.0, 1.0}));
  EXPECT_EQ(steptol, 0.0);
  EXPECT_EQ(restol, 1.0);
}

TEST(SecantSolve, NonlinearRoot) {
  std::array<double, 3> x{1.0, 2.0, 0.0};
  std::array<double, 2> r{};
  double steptol = 1e-12, restol = 1e-12;
  int maxit = 50;
  SECANT_SOLVE([](double v) { return v * v; }, 2.0, x, r, steptol, restol, maxit);
  EXPECT_NEAR(x[2], std::sqrt(2.0), 1e-11);
  EXPECT_LT(maxit, 12);
}

// Reference values: published tables (Abramowitz and Stegun) to their digits, checked to more
// digits with an arbitrary-precision tool.
TEST(SpecialFunctions, ErrorFunction) {
  const std::pair<double, double> cases[] = {
      {0.0, 0.0},
      {0.1, 0.112462916018284898},
      {0.5, 0.520499877813046538},
      {1.0, 0.842700792949714869},
      {2.0, 0.995322265018952734},
      {2.4, 0.999311486103354921},
      {2.6, 0.999763965583470651},
      {3.0, 0.999977909503001415},
      {4.0, 0.999999984582742100},
      {5.0, 0.999999999998462540},
      {6.0, 0.999999999999999978},
  };
  for (const auto& [x, v] : cases) {
    EXPECT_NEAR(ERF_SERIES(x), v, 5e-16) << x;
    EXPECT_NEAR(ERF_SERIES(-x), -v, 5e-16) << x;
  }
  EXPECT_NEAR(ERF_SERIES(0.5), 0.5204999, 1e-7);
  EXPECT_NEAR(ERF_SERIES(2.0), 0.9953223, 1e-7);
  EXPECT_NEAR(ERF_SERIES(-5.0), -1.0, 1e-7);
  EXPECT_EQ(ERF_SERIES(30.0), 1.0);
  EXPECT_EQ(ERF_SERIES(-30.0), -1.0);
}

TEST(SpecialFunctions, InverseErrorFunction) {
  const std::pair<double, double> cases[] = {
      {0.1, 0.0888559904942576920}, {0.5, 0.476936276204469873},   {0.9, 1.16308715367667416},
      {0.998, 2.18512421913300408}, {-0.96, -1.45221978156224659}, {0.999999, 3.45891073727549878},
  };
  for (const auto& [a, v] : cases) EXPECT_NEAR(ERF_INVERSE(a), v, 1e-12 * std::fabs(v)) << a;
  EXPECT_EQ(ERF_INVERSE(0.0), 0.0);
  EXPECT_TRUE(std::isinf(ERF_INVERSE(1.0)));
  EXPECT_TRUE(std::isnan(ERF_INVERSE(1.5)));
}

TEST(SpecialFunctions, Lognormal) {
  EXPECT_NEAR(LOGNORMAL_QUANTILE(0.5, 1.3, 0.7), std::exp(1.3), 1e-14);
  EXPECT_NEAR(LOGNORMAL_QUANTILE(0.975, 0.0, 1.0), 7.09907138423133364, 1e-11);  // e^1.959964
  EXPECT_NEAR(LOGNORMAL_QUANTILE(0.001, 1.0, 0.5), 0.579774436839861074, 1e-12);
  EXPECT_NEAR(LOGNORMAL_PDF(2.0, 0.3, 0.8), 0.220977180448113727, 1e-14);
  EXPECT_EQ(LOGNORMAL_PDF(0.0, 0.3, 0.8), 0.0);
}

TEST(SpecialFunctions, ExponentialIntegrals) {
  const std::pair<double, double> e1[] = {
      {0.1, 1.82292395841939062},      {0.5, 0.559773594776160812},
      {1.0, 0.219383934395520274},     {2.0, 0.0489005107080611196},
      {5.0, 0.00114829559127532580},   {10.0, 4.15696892968532428e-6},
      {20.0, 9.83552529064988169e-11}, {50.0, 3.78326402955045902e-24},
  };
  for (const auto& [x, v] : e1) {
    const std::complex<double> z = COMPLEX_EXPINT(x);
    EXPECT_NEAR(z.real(), v, 1e-13 * v) << x;
    EXPECT_EQ(z.imag(), 0.0);
    EXPECT_NEAR(EXPINT_EI(-x), -v, 1e-13 * v) << x;  // Ei(-x) = -E1(x)
  }
  EXPECT_NEAR(COMPLEX_EXPINT(1.0).real(), 0.2193839, 1e-7);
  EXPECT_NEAR(COMPLEX_EXPINT(10.0).real(), 4.156969e-6, 1e-12);
  const std::pair<double, double> ei[] = {
      {0.5, 0.454219904863173580}, {1.0, 1.89511781635593676},     {5.0, 40.1852753558031775},
      {10.0, 2492.22897624187776}, {30.0, 368973209407.274197},    {40.0, 6039718263611241.58},
      {41.0, 16006649143245041.1}, {60.0, 1.93618221392927654e24},
  };
  for (const auto& [x, v] : ei) EXPECT_NEAR(EXPINT_EI(x), v, 1e-13 * v) << x;
  EXPECT_EQ(EXPINT_EI(0.0), -1e25);
  // Negative arguments: E1(-x) = -Ei(x) - i pi.
  for (const auto& [x, v] : {std::pair{1.0, 1.89511781635593676},
                             {5.0, 40.1852753558031775},
                             {25.0, 3005950906.52554869}}) {
    const std::complex<double> z = COMPLEX_EXPINT(-x);
    EXPECT_NEAR(z.real(), -v, 1e-13 * v) << x;
    EXPECT_NEAR(z.imag(), -3.14159265358979324, 1e-15);
  }
  EXPECT_EQ(COMPLEX_EXPINT(0.0).real(), 1e30);
}

TEST(SpecialFunctions, ComplexExponentialIntegral) {
  using C = std::complex<double>;
  const std::pair<C, C> cases[] = {
      {C(0, 1), C(-0.337403922900968135, -0.624713256427713604)},
      {C(0, -1), C(-0.337403922900968135, 0.624713256427713604)},
      {C(3, 4), C(0.000863953958979585112, 0.00878620837719744204)},
      {C(-5, 1), C(-29.0251581449927103, 23.3047028104899044)},
      {C(0, 15), C(-0.0462786776743604396, 0.0473981169134721199)},
      {C(-2, 0.5), C(-4.72574994479886170, -1.33234185281419967)},
      {C(1.5, 1.5), C(-0.0411554497850289677, -0.0686601118213965687)},
      {C(-30, 30), C(154596484273.693225, -204179357837.413897)},
      {C(2, 0), C(0.0489005107080611196, 0)},
  };
  for (const auto& [z, v] : cases) {
    C r;
    COMPLEX_EXPINT_Z(z, r);
    EXPECT_NEAR(std::abs(r - v), 0.0, 1e-11 * std::abs(v)) << z;
  }
}

TEST(SpecialFunctions, LogGammaAndBeta) {
  const std::pair<double, double> cases[] = {
      {0.5, 0.572364942924700087},  {1.0, 0.0},
      {1.5, -0.120782237635245222}, {10.0, 12.8018274800814696},
      {100.0, 359.134205369575399}, {0.001, 6.90717888538385366},
      {-0.5, 1.26551212348464540},
  };
  for (const auto& [x, v] : cases) EXPECT_NEAR(LOG_GAMMA(x), v, 1e-13 * std::max(1.0, v)) << x;
  EXPECT_NEAR(LOG_GAMMA(0.5), 0.5723649, 1e-7);
  EXPECT_NEAR(BETA_FUNCTION(2.5, 1.5), 0.196349540849362077, 1e-14);  // pi/16
  EXPECT_NEAR(BETA_FUNCTION(0.5, 0.5), 3.14159265358979324, 1e-13);
}

TEST(SortIndex, SelectionOrderAndPermutation) {
  std::vector<float> v{3, 1, 2};
  std::vector<int> p(3);
  SORT_INDEX(v, p);
  EXPECT_EQ(v, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(p, (std::vector<int>{2, 3, 1}));
  // Equal values: the first one found goes to the front, then the swap moves the other.
  std::vector<double> e{2, 2, 1};
  std::vector<int> q(3);
  SORT_INDEX<double>(e, q);
  EXPECT_EQ(e, (std::vector<double>{1, 2, 2}));
  EXPECT_EQ(q, (std::vector<int>{3, 2, 1}));
  // Without a permutation, and a larger case checked by its invariants.
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> dist(0, 20);
  std::vector<double> r(200), orig;
  for (double& a : r) a = dist(gen);
  orig = r;
  std::vector<int> pr(r.size());
  SORT_INDEX<double>(r, pr);
  for (std::size_t j = 0; j < r.size(); ++j) {
    if (j > 0) {
      ASSERT_LE(r[j - 1], r[j]);
    }
    ASSERT_EQ(r[j], orig[static_cast<std::size_t>(pr[j] - 1)]);
  }
  std::vector<double> s{5, -1};
  SORT_INDEX(s);
  EXPECT_EQ(s, (std::vector<double>{-1, 5}));
  std::vector<int> iv{4, 9, 1, 4};
  std::vector<int> ip(4);
  SORT_INDEX(iv, ip);
  EXPECT_EQ(iv, (std::vector<int>{1, 4, 4, 9}));
  EXPECT_EQ(ip,
            (std::vector<int>{3, 1, 4, 2}));  // by hand: 1 swapped to the front, then the first 4
}

TEST(ArrayMean, MeanOfValues) {
  EXPECT_EQ(ARRAY_MEAN(std::vector<double>{1, 2, 3, 4}), 2.5);
  EXPECT_EQ(ARRAY_MEAN(std::vector<float>{0.5f, 1.5f}), 1.0);
  EXPECT_TRUE(std::isnan(ARRAY_MEAN(std::vector<double>{})));
}

// A series at 1, 3, 5 h with the values 2, 6, 4, linear between its times and held beyond them.
// The step means are worked by hand as the area under that broken line over the step's span.
TEST(SeriesStepMean, AreaUnderTheSeriesOverTheStep) {
  const Vec times{1.0, 3.0, 5.0};
  const Vec values{2.0, 6.0, 4.0};
  const auto value = [&](int k) { return values[static_cast<std::size_t>(k - 1)]; };
  const struct {
    double t, span, mean;
  } cases[] = {
      {2.0, 0.0, 4.0},   // no step: the value at the time
      {2.0, 2.0, 2.5},   // 0-1 h held at 2, 1-2 h from 2 to 4 (mean 3): (2 + 3) / 2
      {5.0, 4.0, 4.5},   // 1-3 h mean 4, 3-5 h mean 5
      {9.0, 5.0, 4.1},   // 4-5 h mean 4.5, 5-9 h held at 4: (4.5 + 16) / 5
      {4.5, 2.5, 5.15},  // 2-3 h mean 5, 3-4.5 h from 6 to 4.5 (mean 5.25): (5 + 7.875) / 2.5
      {0.5, 0.5, 2.0},   // wholly before the first time
      {2.25, 0.5, 4.0},  // within one interval: the value at the middle, 2 h
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(series_step_mean(times, c.t, c.span, value), c.mean, 1e-12);
  }
  // Steps of any lengths pass the series' own amount: 0-5 h holds 2 + 8 + 10 = 20 value-hours,
  // taken here in steps halved and doubled as a step control would, one step taken again.
  const Vec ends{0.5, 1.25, 1.5, 1.75, 2.75, 3.0, 4.0, 5.0};
  double sum = 0.0, t0 = 0.0;
  for (double t : ends) {
    sum += (t - t0) * series_step_mean(times, t, t - t0, value);
    t0 = t;
  }
  EXPECT_NEAR(sum, 20.0, 1e-12);
  // A series of one entry is constant.
  const Vec one{2.0};
  EXPECT_EQ(series_step_mean(one, 3.0, 2.0, [](int) { return 7.0; }), 7.0);
}

}  // namespace
}  // namespace zor
