// The nested_adcirc example: its card file and ADCIRC parent files read through the flow
// initialisation, stepped past the ramp. The parent's tide, eta = 0.5 sin(2 pi t / 12.42 h -
// (x - 499000 m) / 20000 m), is piecewise linear on its 2 km triangles and quadratic between its
// hourly records, so the boundary levels follow it within a few millimetres.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "boundary/bnd_def.h"
#include "flow/feature.h"
#include "run/feature.h"
#include "support/run_fixture.h"
#include "util/run_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class NestedExample : public test::RunTest {};

TEST_F(NestedExample, ReadsItsParentAndFollowsItsTideAfterTheRamp) {
  const fs::path example =
      fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "nested_adcirc";
  for (const auto& e : fs::directory_iterator(example))
    fs::copy_file(e.path(), dir.path() / e.path().filename(), fs::copy_options::skip_existing);
  const std::string card = (dir.path() / "nested_adcirc.zrcards").string();
  ConsoleCapture con;
  test::set_up_program(card, true);
  const auto& b = bnd_def;
  ASSERT_EQ(b.nparentsim, 1);
  ASSERT_EQ(b.nnestwsevelbnd, 1);
  ASSERT_EQ(b.nnestwsebnd, 1);
  const auto& west = b.nestwsevelbnd(1);
  const auto& east = b.nestwsebnd(1);
  ASSERT_EQ(west.ncells, 10);
  ASSERT_EQ(east.ncells, 10);
  auto eta = [](double x, double t) {
    return 0.5 * std::sin(2.0 * M_PI * t / 12.42 - (x - 499000.0) / 20000.0);
  };
  auto& r = run_def;
  r.timeend = 1.5 * 3600.0;
  int checked = 0;
  while (r.timeend > r.timesec) {
    FLOW_TIME_ADVANCE();
    FLOW_IMP();
    if (r.timehrs >= 1.0) {
      const double t = r.timehrs;
      for (int j = 1; j <= 10; ++j) {
        EXPECT_NEAR(west.wsebc(j), eta(west.xbnd(j), t), 5e-3) << t;
        EXPECT_NEAR(east.wsebc(j), eta(east.xbnd(j), t) + 0.02, 5e-3) << t;
      }
      ++checked;
    }
    UPDATE();
  }
  EXPECT_GT(checked, 4);
  for (const char* f : {"Nest_bnd_wse1.tsd", "Nest_bnd_vel1.tsd", "Nest_bnd_wse2.tsd"})
    EXPECT_TRUE(fs::exists(dir.path() / f)) << f;
}

}  // namespace
}  // namespace zor
