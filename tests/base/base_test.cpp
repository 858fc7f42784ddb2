#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/array.h"
#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "support/test_support.h"

namespace zor {
namespace {

TEST(Array, LowerBoundsAndLastIndexFastest) {
  Array2<int> a;
  a.resize_bounds(1, 3, 0, 4);  // a(1..3, 0..4)
  int n = 0;
  for (int i = 1; i <= 3; ++i)
    for (int k = 0; k <= 4; ++k) a(i, k) = n++;
  // Row-major with the last index fastest: a(2,0) is the sixth element.
  EXPECT_EQ(a.data()[5], a(2, 0));
  EXPECT_EQ(a.data()[14], a(3, 4));
  EXPECT_EQ(a.lbound(2), 0);
  EXPECT_EQ(a.ubound(2), 4);

  Array3<double> b(2, 3, 4, 1.5);
  b(2, 3, 4) = 7.0;
  EXPECT_EQ(b.data()[23], 7.0);
  EXPECT_EQ(b.size(), 24u);

  Array1<float> c(-2, 2, 0.f);
  c(-2) = 1.f;
  EXPECT_EQ(c.data()[0], 1.f);
  EXPECT_EQ(c.size(), 5);
}

// A list grown entry by entry keeps what it holds and its lower bound; a shrink keeps the head.
TEST(Array, ResizeKeepHoldsTheValuesAlreadyThere) {
  Array1<int> a;
  for (int n = 1; n <= 3; ++n) {
    a.resize_keep(n);
    a(n) = 10 * n;
  }
  ASSERT_EQ(a.size(), 3);
  EXPECT_EQ(a(1), 10);
  EXPECT_EQ(a(2), 20);
  EXPECT_EQ(a(3), 30);
  Array1<float> b(0, 2, 1.5f);
  b.resize_keep(4);
  EXPECT_EQ(b.lbound(), 0);
  EXPECT_EQ(b.ubound(), 3);
  EXPECT_EQ(b(2), 1.5f);
  EXPECT_EQ(b(3), 0.0f);
  b.resize_keep(1);
  EXPECT_EQ(b.ubound(), 0);
  EXPECT_EQ(b(0), 1.5f);
}

// A cell-by-class array keeps each class as one contiguous cell vector: writing a(i, k) shows
// in column(k)(i), a routine that takes the column's cells changes the array in place, and
// the classes do not overlap.
TEST(Array, ClassArrayHoldsEachClassAsOneCellVector) {
  ClassArray<float> a(4, 3, 0.5f);
  EXPECT_EQ(a.size(1), 4);
  EXPECT_EQ(a.size(2), 3);
  EXPECT_EQ(a.size(), 12u);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a(4, 3), 0.5f);
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 4; ++i) a(i, k) = static_cast<float>(10 * k + i);
  // Class 2 is the cells 21, 22, 23, 24, one after the other in memory.
  const Array1<float>& c2 = a.column(2);
  ASSERT_EQ(c2.size(), 4);
  EXPECT_EQ(c2.data()[0], 21.0f);
  EXPECT_EQ(c2.data()[3], 24.0f);
  EXPECT_EQ(&a(3, 2), c2.data() + 2);
  // A cell routine working on class 3 in place (as a solver does) changes only class 3.
  auto scale = [](Array1<float>& x) {
    for (int i = 1; i <= x.size(); ++i) x(i) *= 2.0f;
  };
  scale(a.column(3));
  EXPECT_EQ(a(1, 3), 62.0f);
  EXPECT_EQ(a(4, 3), 68.0f);
  EXPECT_EQ(a(4, 2), 24.0f);
  EXPECT_EQ(a(1, 1), 11.0f);
  a.fill(-1.0f);
  EXPECT_EQ(a(2, 1), -1.0f);
  EXPECT_EQ(a(3, 3), -1.0f);
  // A resize gives every class the new cell count and value; zero classes leave it empty.
  a.resize(2, 5, 7.0f);
  EXPECT_EQ(a.size(1), 2);
  EXPECT_EQ(a.size(2), 5);
  EXPECT_EQ(a.column(5).size(), 2);
  EXPECT_EQ(a(2, 5), 7.0f);
  a.resize(6, 0);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.size(2), 0);
  ClassArray<int> none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.size(1), 0);
}

// A transposed shape over the same elements: memory order kept, no new storage.
TEST(Array, ReshapeKeepsElementsAndStorage) {
  Array2<int> a(2, 3);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) a(i, j) = 10 * i + j;
  const int* before = a.data();
  a.reshape(3, 2);
  EXPECT_EQ(a.size(1), 3);
  EXPECT_EQ(a.size(2), 2);
  EXPECT_EQ(a.data(), before);
  // Memory order 11 12 13 21 22 23 read as three rows of two.
  EXPECT_EQ(a(1, 1), 11);
  EXPECT_EQ(a(2, 1), 13);
  EXPECT_EQ(a(3, 2), 23);
}

#ifdef ZOR_BOUNDS_CHECK
TEST(Array, BoundsCheckedInCheckedBuilds) {
  Array1<int> a(3);
  EXPECT_THROW(a(0), std::out_of_range);
  EXPECT_THROW(a(4), std::out_of_range);
  Array2<int> b(2, 2);
  EXPECT_THROW(b(1, 3), std::out_of_range);
  ClassArray<float> c(3, 2);
  EXPECT_THROW(c(0, 1), std::out_of_range);
  EXPECT_THROW(c(4, 1), std::out_of_range);
  EXPECT_THROW(c(1, 3), std::out_of_range);
  EXPECT_THROW(c.column(0), std::out_of_range);
  ClassArray<float> empty;
  EXPECT_THROW(empty(1, 1), std::out_of_range);
}
#endif

TEST(FortranFormat, Layouts) {
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {fmt_F(1.5, 8, 3), "   1.500"},
      {fmt_F(-0.25, 6, 2), " -0.25"},
      {fmt_F(0.5, 3, 2), ".50"},         // leading zero dropped when tight
      {fmt_F(12345.6, 6, 2), "******"},  // does not fit
      {fmt_F(-0.001, 6, 2), "  0.00"},   // no "-0.00"
      {fmt_E(1234.6, 12, 4), "  0.1235E+04"},
      {fmt_E(-0.00012346, 12, 4), " -0.1235E-03"},
      {fmt_E(0.0, 10, 3), " 0.000E+00"},
      {fmt_E(9.99999, 10, 3), " 0.100E+02"},  // rounding carries into the exponent
      {fmt_E(1.0e120, 12, 4), "  0.1000+121"},
      {fmt_ES(1234.5, 12, 4), "  1.2345E+03"},
      {fmt_ES(-0.5, 10, 2), " -5.00E-01"},
      {fmt_I(42, 6), "    42"},
      {fmt_I(-1234567, 6), "******"},
      {fmt_G(0.5, 12, 4), "  0.5000    "},
      {fmt_G(123.456, 12, 4), "   123.5    "},
      {fmt_G(0.05, 12, 4), "  0.5000E-01"},
      {fmt_G(123456.0, 12, 4), "  0.1235E+06"},
      {fmt_A("abc", 5), "  abc"},
      // Summary fields show the whole value, in more columns where it needs them.
      {fmt_F_whole(1.5, 8, 3), "   1.500"},
      {fmt_F_whole(0.5, 3, 2), ".50"},
      {fmt_F_whole(100.0, 6, 3), " 100.000"},          // sigma_g 100 in F6.3
      {fmt_F_whole(159412.5, 10, 4), " 159412.5000"},  // 1 x 1625 x 9.81 x 10 Pa in F10.4
      {fmt_F_whole(-10000.0, 6, 2), " -10000.00"},
      {fmt_F_whole(10000.0, 10, 4), "10000.0000"},  // fits exactly
      {fmt_I_whole(42, 3), " 42"},
      {fmt_I_whole(123456, 3), " 123456"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(fmt_F(std::numeric_limits<double>::quiet_NaN(), 5, 1), "  NaN");
}

TEST(Console, CaptureOutputAndFeedInput) {
  ConsoleCapture cap("first answer\nsecond\n");
  con_line("hello");
  con_write("prompt: ");
  std::string a, b, c;
  EXPECT_TRUE(con_read_line(a));
  EXPECT_TRUE(con_read_line(b));
  EXPECT_FALSE(con_read_line(c));  // end of input does not block
  EXPECT_EQ(a, "first answer");
  EXPECT_EQ(b, "second");
  EXPECT_EQ(cap.output(), "hello\nprompt: ");
}

TEST(FatalStop, PrintsMessagePromptAndWritesDiagnosticFile) {
  test::TempDir dir;
  diag_set_path(dir / kDiagFileName);
  diag_create();
  ConsoleCapture cap;  // no input: the prompt's read must not block
  EXPECT_THROW(fatal_stop({"ERROR: something failed", "  in file x"}), FatalStop);
  auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ERROR: something failed");
  EXPECT_EQ(lines[2], "Press any key to continue.");
  EXPECT_EQ(test::read_file(dir / kDiagFileName), "ERROR: something failed\n  in file x\n");

  cap.clear();
  EXPECT_THROW(fatal_stop({"ERROR: console only"}, ToDiag::no, " Press any key to continue"),
               FatalStop);
  EXPECT_EQ(cap.lines().back(), " Press any key to continue");
  EXPECT_EQ(test::read_file(dir / kDiagFileName), "ERROR: something failed\n  in file x\n");
  diag_set_path({});
}

TEST(DiagFile, CreateReplacesAndAppendAddsBlocks) {
  test::TempDir dir;
  auto p = dir / kDiagFileName;
  test::write_file(p, "old contents\n");
  diag_set_path(p);
  diag_create();
  EXPECT_EQ(test::read_file(p), "");
  ConsoleCapture cap;
  report({"a", "b"});
  diag_append({"c"});
  EXPECT_EQ(test::read_file(p), "a\nb\nc\n");
  EXPECT_EQ(cap.output(), "a\nb\n");
  diag_set_path({});
}

// While held open (the wave model's caller), every block is in the file as soon as it is
// written, a nested hold keeps the file open, and after the last hold the blocks go back to
// opening and closing the file.
TEST(DiagFile, HeldOpenBlocksAreInTheFileAtOnce) {
  test::TempDir dir;
  auto p = dir / kDiagFileName;
  diag_set_path(p);
  diag_create();
  diag_append({"before"});
  {
    const DiagHold hold;
    diag_append({"held 1"});
    EXPECT_EQ(test::read_file(p), "before\nheld 1\n");
    {
      const DiagHold nested;
      diag_append({"nested"});
    }
    ConsoleCapture cap;
    report({"held 2"});
    EXPECT_EQ(test::read_file(p), "before\nheld 1\nnested\nheld 2\n");
  }
  diag_append({"after"});
  EXPECT_EQ(test::read_file(p), "before\nheld 1\nnested\nheld 2\nafter\n");
  diag_set_path({});
}

}  // namespace
}  // namespace zor
