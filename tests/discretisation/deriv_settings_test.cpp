// Derivative cards and the derivative set-up: method words, limiter words, the fall-back of
// the reconstruction method on grids without joint cells, and the spacing ratios.

#include <gtest/gtest.h>

#include "base/console.h"
#include "base/fatal.h"
#include "discretisation/der_def.h"
#include "discretisation/grid_fixtures.h"
#include "util/card_file.h"

namespace zor {
namespace {

// Offers one card line to the reader as the card loop does.
bool offer(const std::string& line) {
  card_file_set_text("test.zrcards", line + "\n");
  std::string l;
  card_next_line(l);
  const std::string card = l.substr(0, l.find_first_of(" ,\t"));
  bool found = false;
  DERIV_CARDS(card, found);
  return found;
}

TEST(DerivCards, MethodWords) {
  struct Case {
    const char* line;
    int ideriv;
  };
  const Case cases[] = {
      {"SPATIAL_DERIVATIVE_METHOD CBGG", 1},
      {"SPATIAL_DERIVATIVE_METHOD CELL-BASED_GREEN-GAUSS", 1},
      {"SPATIAL_DERIVATIVE_SCHEME CELL-BASED_GREEN-GAUSS_CELL-RECON", 2},
      {"SPATIAL_DERIVATIVE_METHOD CBGGCR   ! comment", 2},
      {"SPATIAL_DERIVATIVE_METHOD 'CBWLSFS'", 6},
      {"SPATIAL_DERIVATIVE_SCHEME CELL-BASED_WEIGHTED-LEAST-SQUARES", 6},
  };
  for (const auto& c : cases) {
    DERIV_DEFAULTS();
    der_def.ideriv = 0;
    EXPECT_TRUE(offer(c.line)) << c.line;
    EXPECT_EQ(der_def.ideriv, c.ideriv) << c.line;
  }
}

TEST(DerivCards, MethodsWithoutStencilsAndBadWordsStop) {
  for (const char* line :
       {"SPATIAL_DERIVATIVE_METHOD cbgg", "SPATIAL_DERIVATIVE_METHOD CBGGC",
        "SPATIAL_DERIVATIVE_METHOD CBGGFR", "SPATIAL_DERIVATIVE_METHOD CBGGLR",
        "SPATIAL_DERIVATIVE_METHOD NODE-BASED_GREEN-GAUSS", "SPATIAL_DERIVATIVE_METHOD CBWLSNS",
        "SPATIAL_DERIVATIVE_SCHEME HYBRID", "SPATIAL_DERIVATIVE_METHOD"}) {
    DERIV_DEFAULTS();
    ConsoleCapture cap("\n");
    EXPECT_THROW(offer(line), FatalStop) << line;
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_EQ(cap.lines().front(), "ERROR: Invalid spatial derivative method or scheme") << line;
    EXPECT_EQ(der_def.ideriv, 2);
  }
}

TEST(DerivCards, LimiterWordsAndOtherCards) {
  DERIV_DEFAULTS();
  EXPECT_TRUE(offer("SLOPE_LIMITER MINMOD"));
  EXPECT_EQ(der_def.islopelim, 1);
  EXPECT_TRUE(offer("SLOPE_LIMITER LCDV"));
  EXPECT_EQ(der_def.islopelim, 8);
  {
    ConsoleCapture cap;
    EXPECT_TRUE(offer("SLOPE_LIMITER minmod"));  // ignored silently
    EXPECT_EQ(cap.output(), "");
  }
  EXPECT_EQ(der_def.islopelim, 8);
  EXPECT_TRUE(offer("SLOPE_LIMITER NONE"));
  EXPECT_EQ(der_def.islopelim, 0);
  EXPECT_FALSE(offer("SLOPE_LIMITERS MINMOD"));
  EXPECT_FALSE(offer("GRID_FILE x.h5"));
  EXPECT_EQ(der_def.islopelim, 0);
}

TEST(DerivInit, MethodTwoFallsBackOnGridsWithoutJointCells) {
  test::make_cartesian({10, 10, 10}, {10, 10, 10, 10});
  INTP_SETUP();
  DERIV_DEFAULTS();
  DERIV_INIT();
  EXPECT_EQ(der_def.ideriv, 1);
  EXPECT_EQ(dernames[der_def.ideriv], "CBGG");
  EXPECT_TRUE(der_def.dxratio.empty());  // no limiter, no ratios

  test::make_telescoping();
  INTP_SETUP();
  DERIV_DEFAULTS();
  DERIV_INIT();
  EXPECT_EQ(der_def.ideriv, 2);
  EXPECT_EQ(der_lib.nrecx.size(), grid_def.ncellstot);
}

TEST(DerivInit, SpacingRatios) {
  // Columns 1, 2, 4 wide: the middle cell is 1.5 from its west neighbour's centre and 3 from
  // its east neighbour's, ratio 0.5; rows of equal height give 1.
  test::make_cartesian({1, 2, 4}, {3, 3, 3});
  INTP_SETUP();
  DERIV_DEFAULTS();
  der_def.islopelim = 4;
  DERIV_INIT();
  const int mid = test::cart_cell(2, 2);
  EXPECT_FLOAT_EQ(der_def.dxratio(mid), 0.5f);
  EXPECT_FLOAT_EQ(der_def.dyratio(mid), 1.0f);
  // West column: its ghost lies one width (1) away, the east neighbour 1.5: ratio 2/3.
  EXPECT_FLOAT_EQ(der_def.dxratio(test::cart_cell(1, 2)), 1.0f / 1.5f);
  for (int i = grid_def.ncells + 1; i <= grid_def.ncellstot; ++i)
    EXPECT_EQ(der_def.dxratio(i), 1.0f);
}

}  // namespace
}  // namespace zor
