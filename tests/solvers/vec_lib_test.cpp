// Cell-vector kernels against plain double-precision loops written here.
#include "solvers/vec_lib.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zor {
namespace {

// Checks the cell-vector kernels on wavy sine inputs from ramp. The sums are compared with
// double-precision loops within a tolerance, and the element-wise kernels with the same formula
// per element. Small hand-worked vectors cover NaN and infinity, the column combination and the
// sparse product. The thread count is state shared by the whole process, so the test that changes
// it also puts it back.
std::vector<float> ramp(int n, float a, float b) {
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) v[i] = a + b * std::sin(0.37f * i);
  return v;
}

// Lengths covering the empty vector, a length handled in one piece and a long vector that
// runs in parallel.
TEST(VecLib, ReductionsMatchPlainSums) {
  for (int n : {0, 1, 4, 7, 13, 5000, 100003}) {
    SCOPED_TRACE(n);
    const auto a = ramp(n, 0.5f, 1.0f), b = ramp(n, -0.25f, 2.0f);
    double ab = 0.0, aa = 0.0, sa = 0.0;
    for (int i = 0; i < n; ++i) {
      // Widening one factor before the product keeps the reference free of single-precision
      // rounding.
      ab += double(a[i]) * b[i];
      aa += double(a[i]) * a[i];
      sa += std::fabs(double(b[i]));
    }
    // The 1 + |ab| scale makes the bound relative for large sums and absolute near zero; for n = 0
    // it is 1e-6.
    EXPECT_NEAR(ADBK(n, a.data(), b.data()), ab, 1e-6 * (1 + std::fabs(ab)));
    EXPECT_NEAR(ADAK(n, a.data()), aa, 1e-6 * (1 + aa));
    EXPECT_NEAR(SUMABSK(n, b.data()), sa, 1e-6 * (1 + sa));
    EXPECT_FLOAT_EQ(ADBK(n, a.data(), a.data()), ADAK(n, a.data()));
  }
  // A negative length counts as empty: the result is 0 and the null pointer is not read.
  EXPECT_EQ(ADAK(-3, nullptr), 0.0f);
}

// With a fixed thread count a sum gives the same bits every time.
TEST(VecLib, SumsRepeatBitForBitAtAFixedThreadCount) {
  const int n = 200001;
  const auto a = ramp(n, 0.1f, 3.0f), b = ramp(n, 1.0f, -1.5f);
  const int saved = omp_get_max_threads();
  for (int nt : {1, 2, 3}) {
    omp_set_num_threads(nt);
    // The reference is taken anew for each nt, so sums from different thread counts are never
    // compared.
    const float first = ADBK(n, a.data(), b.data());
    for (int rep = 0; rep < 5; ++rep) EXPECT_EQ(ADBK(n, a.data(), b.data()), first) << nt;
  }
  omp_set_num_threads(saved);
}

TEST(VecLib, ElementWiseOperations) {
  const int n = 3000;
  const auto b0 = ramp(n, 1.0f, 0.5f);
  auto a = ramp(n, -2.0f, 1.0f);
  // The kernels overwrite a, so this copy supplies both the expected values and the reset between
  // calls.
  const auto a0 = a;

  AESMBPAK(n, 2.5f, b0.data(), a.data());
  for (int i = 0; i < n; ++i) ASSERT_FLOAT_EQ(a[i], 2.5f * b0[i] + a0[i]);
  a = a0;
  AEAPBK(n, a.data(), b0.data());
  for (int i = 0; i < n; ++i) ASSERT_FLOAT_EQ(a[i], a0[i] + b0[i]);
  a = a0;
  AESMAK(n, -3.0f, a.data());
  for (int i = 0; i < n; ++i) ASSERT_FLOAT_EQ(a[i], -3.0f * a0[i]);
  AESMBK(n, 0.5f, b0.data(), a.data());
  for (int i = 0; i < n; ++i) ASSERT_FLOAT_EQ(a[i], 0.5f * b0[i]);
  a = a0;
  AEAMBK(n, a.data(), b0.data());
  for (int i = 0; i < n; ++i) ASSERT_FLOAT_EQ(a[i], a0[i] * b0[i]);
  std::vector<float> c(n);
  CEAMBK(n, a0.data(), b0.data(), c.data());
  for (int i = 0; i < n; ++i) ASSERT_FLOAT_EQ(c[i], a0[i] * b0[i]);
}

// A zero factor never lets NaN or infinity through.
TEST(VecLib, ZeroFactorsDoNotSpreadNonFiniteValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> b = {1.0f, nan, inf, 2.0f};
  std::vector<float> a = {5.0f, 6.0f, 7.0f, 8.0f};
  // In IEEE arithmetic 0 * NaN and 0 * inf are NaN, so a plain b * 0 + a would spoil a[1] and
  // a[2].
  AESMBPAK(4, 0.0f, b.data(), a.data());
  EXPECT_EQ(a, (std::vector<float>{5.0f, 6.0f, 7.0f, 8.0f}));
  // b still holds NaN and infinity here, which makes the in-place scaling a real test.
  AESMAK(4, 0.0f, b.data());
  EXPECT_EQ(b, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
  b = {nan, inf, 1.0f, 2.0f};
  AESMBK(4, 0.0f, b.data(), a.data());
  EXPECT_EQ(a, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(VecLib, CombinationOfColumnsAndCsrProduct) {
  // b is 3 x 3 column after column; a = 2*b(:,1) + 0*b(:,2) - b(:,3).
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> b = {1, 2, 3, nan, nan, nan, 4, 5, 6};
  std::vector<float> c = {2, 0, -1}, a(3);
  // Row 1 gives 2*1 - 4 = -2; the NaN column must be skipped, not multiplied by its 0.
  AESUMBMCK(3, 3, b.data(), c.data(), a.data());
  EXPECT_EQ(a, (std::vector<float>{-2, -1, 0}));

  // [[4, -1, 0], [-1, 4, -1], [0, -2, 4]] times (1, 2, 3) = (2, 4, 8).
  std::vector<float> aa = {4, -1, -1, 4, -1, -2, 4};
  std::vector<int> ja = {1, 2, 1, 2, 3, 2, 3};
  // Row starts are 1-based, with a final end mark: row 2 owns entries 3 to 5, giving -1*1 + 4*2 -
  // 1*3 = 4.
  std::vector<int> ia = {1, 3, 6, 8};
  std::vector<float> x = {1, 2, 3}, y(3);
  CEAAMBK(3, aa.data(), ja.data(), ia.data(), x.data(), y.data());
  EXPECT_EQ(y, (std::vector<float>{2, 4, 8}));
}

TEST(VecLib, IsNanTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // 1e-40 is subnormal in single precision; it and the infinities must not count as NaN.
  const struct {
    float x;
    bool expected;
  } cases[] = {{nan, true},   {-nan, true},      {inf, false},   {-inf, false},
               {0.0f, false}, {-1.5e30f, false}, {1e-40f, false}};
  for (const auto& c : cases) EXPECT_EQ(ISNAN(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace zor
