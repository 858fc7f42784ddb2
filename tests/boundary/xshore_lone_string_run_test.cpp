// Whole runs of cross-shore strings, a lone one or two beside an offshore tide, on the plane
// beach of examples/coupled_beach, in flow alone: the wave force of that example's quick run (per
// unit area and density, across its surf zone, the same in every row) is given as the wave fields,
// so no wave model runs.
//
//            north side (row 6): wall, or a second string
//   deep   +-------------------------------------------+---------+
//   10 m   |  bed rising at 1:50 to the shoreline       |  dry    |
//          |  (x = 500 m); the force from x = 350 m     |  beach  |
//          +-------------------------------------------+---------+
//            south side (row 1): the string, cells 1..ni, from the deep west end
//
// 600 m across the shore on cells of dx (10 to 30 m), 6 rows of 20 m along it, 0.5 h with a
// quarter-hour ramp. The longshore force drives a current towards +y (towards -y mirrored); a
// string where it enters lets the current in across the surf zone and the return flow out
// offshore. The telescoping grid has 20 m cells with its two south rows cut into 10 m squares.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "coupling/steer_lib.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "support/xshore_beach.h"
#include "util/run_def.h"

namespace zor {
namespace {
namespace xshore_lone {

constexpr double kLength = 600.0;  // across the shore (m)
constexpr int kRows = 6;           // along the shore, of 20 m
constexpr double kDy = 20.0;
constexpr double kG = 9.81;

// The wave force of the quick beach at x = 350, 370, ..., 510 m (m^2/s^2), across (x) and along
// (y) the shore, 0 beyond; linear between.
constexpr float kForceX[] = {0.0f,     -9.34e-5f, 1.31e-3f, 7.91e-3f, 1.09e-2f,
                             1.08e-2f, 8.47e-3f,  5.43e-3f, 2.21e-3f, 0.0f};
constexpr float kForceY[] = {0.0f,     -4.41e-7f, 2.40e-4f, 8.65e-4f, 9.81e-4f,
                             8.33e-4f, 5.63e-4f,  3.03e-4f, 1.02e-4f, 0.0f};
float force_at(const float* f, double x) {
  const double s = (x - 330.0) / 20.0;
  if (!(s > 0.0 && s < 9.0)) return 0.0f;
  const int k = static_cast<int>(s);
  const double t = s - k;
  return static_cast<float>(f[k] * (1.0 - t) + f[k + 1] * t);
}

using Sides = test::XshoreSides;

struct Beach {
  double dx;  // cell size across the shore (m); 0: the telescoping grid
  double step;
};

class XshoreLoneString : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    omp_set_num_threads(2);
  }
  // Writes the beach with the strings of `sides` (and the cards `more`; string 3 of beach.bid is
  // the west column), sets the run up with waves coupled (run mode 3) and the force (its
  // longshore part times `sign`) as both wave sets.
  void start(const Beach& beach, Sides sides, float sign, const std::string& more = "") {
    const std::string d = dir.path().string() + "/";
    const auto depth = [](double x) { return 10.0 - 0.02 * x; };
    std::vector<int> south, north, west;
    std::string grid_cards;
    if (beach.dx > 0.0) {
      const int ni = static_cast<int>(std::lround(kLength / beach.dx));
      CartGridDescription grid = test::square_cell_grid(ni, kRows, kDy, 0.0f);
      for (int i = 1; i <= ni; ++i) grid.coordsi[static_cast<std::size_t>(i - 1)] = beach.dx * i;
      for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < ni; ++i)
          grid.depth[static_cast<std::size_t>(j * ni + i)] =
              static_cast<float>(depth(beach.dx * (i + 0.5)));
      ASSERT_EQ(grid_write_cart_file(d + "beach_grid.h5", grid), "");
      for (int i = 1; i <= ni; ++i) {
        south.push_back(i);
        north.push_back((kRows - 1) * ni + i);
      }
      for (int j = 1; j <= kRows; ++j) west.push_back((j - 1) * ni + 1);
      grid_cards = test::grid_card_lines("beach_grid.h5");
    } else {
      std::vector<test::TelCell> cells;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 60; ++i) {
          cells.push_back({10.0 * i + 5.0, 10.0 * j + 5.0, 10.0, 10.0});
          if (j == 0) south.push_back(static_cast<int>(cells.size()));
        }
      for (int j = 2; j < kRows; ++j)
        for (int i = 0; i < 30; ++i) {
          cells.push_back({20.0 * i + 10.0, 20.0 * j + 10.0, 20.0, 20.0});
          if (j == kRows - 1) north.push_back(static_cast<int>(cells.size()));
        }
      test::write_file(d + "beach.tel",
                       test::telescoping_file(
                           "beach", cells, [&](double x, double) { return depth(x); },
                           [](double v) { return std::to_string(v); }));
      grid_cards = "TELESCOPING beach.tel\n";
    }
    std::string bid = "3\n";
    for (const auto* s : {&south, &north, &west}) {
      bid += std::to_string(s->size()) + "\n";
      for (const int c : *s) bid += std::to_string(c) + " ";
      bid += "\n";
    }
    test::write_file(d + "beach.bid", bid);
    const std::string strings = test::xshore_string_cards(sides);
    const std::string card = d + "beach.zrcards";
    test::write_file(card, grid_cards +
                               "STARTING_DATE_TIME 2024-06-01 00:00:00\n"
                               "DURATION_RUN 0.5 hrs\nDURATION_RAMP 0.25 hrs\nHYDRO_TIMESTEP " +
                               std::to_string(beach.step) +
                               " sec\nMANNINGS_N_CONSTANT 0.025\nWATER_PONDING ON\n" + strings +
                               more + "END_PARAMETERS\n");
    auto& st = test::start_with_wave_fields_held(card, dir.path());
    for (int i = 1; i <= grid_def.ncells; ++i) {
      const double x = grid_def.x(i);
      st.wavestrx1(i) = st.wavestrx2(i) = force_at(kForceX, x);
      st.wavestry1(i) = st.wavestry2(i) = sign * force_at(kForceY, x);
    }
  }
  // The strongest current along the shore (m/s, along `sign` y) in the row of the string on
  // `side`.
  static double peak_current(Sides side, float sign) {
    const auto& b = bnd_def;
    const int r = b.nxshorebnd == 2 && side == Sides::north ? 2 : 1;
    double peak = 0.0;
    for (int k = 1; k <= b.xshorebnd(r).ncells; ++k)
      peak = std::max(peak, static_cast<double>(sign * flow_def.v(b.xshorebnd(r).cells(k))));
    return peak;
  }
  // Mean level of the wet cells over their area (m).
  static double mean_level() {
    const auto& g = grid_def;
    double v = 0.0, a = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      if (flow_def.iwet(i) == 0) continue;
      v += (flow_def.p(i) / kG) * g.areap(i);
      a += g.areap(i);
    }
    return v / a;
  }
};

// A lone string where the current enters, on cells of any size across the shore, at any step,
// on either side and on a telescoping grid, against the endless beach (strings on both sides,
// same grid and step): the basin keeps the endless beach's mean level within 1 cm and the
// string's row carries the endless beach's current within 10 %. The endless beach itself has
// the same current in its first and last rows (within 5 %). A lone string whose faces took the
// string's current and not its level wherever that current entered, however weakly (offshore,
// where the lateral mixing carries a little of the surf current), let no return flow out: the
// basin filled by metres in half an hour.
TEST_F(XshoreLoneString, KeepsTheBasinsWaterAndTheEndlessBeachsCurrent) {
  struct Case {
    const char* what;
    Beach beach;
    Sides side;  // of the lone string, where the current enters
  };
  const Case cases[] = {
      {"10 m cells, 30 s", {10.0, 30.0}, Sides::south},
      {"12 m cells, 30 s", {12.0, 30.0}, Sides::south},
      {"15 m cells, 30 s", {15.0, 30.0}, Sides::south},
      {"20 m cells, 30 s", {20.0, 30.0}, Sides::south},
      {"30 m cells, 30 s", {30.0, 30.0}, Sides::south},
      {"12 m cells, 10 s, mirrored", {12.0, 10.0}, Sides::north},
      {"15 m cells, 5 s", {15.0, 5.0}, Sides::south},
      {"telescoping, 10 s", {0.0, 10.0}, Sides::south},
      {"telescoping, 30 s, mirrored", {0.0, 30.0}, Sides::north},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float sign = c.side == Sides::south ? 1.0f : -1.0f;
    SetUp();
    start(c.beach, Sides::both, sign);
    ASSERT_EQ(bnd_def.nxshorebnd, 2);
    std::string out;
    ASSERT_NO_THROW(out = test::step_quietly_to_end()) << out;
    const double endless = peak_current(c.side, sign);
    ASSERT_GT(endless, 0.0);
    EXPECT_NEAR(peak_current(c.side == Sides::south ? Sides::north : Sides::south, sign), endless,
                0.05 * endless);
    const double endless_level = mean_level();

    SetUp();
    start(c.beach, c.side, sign);
    ASSERT_EQ(bnd_def.nxshorebnd, 1);
    ASSERT_NO_THROW(out = test::step_quietly_to_end()) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_NEAR(mean_level(), endless_level, 0.01);
    EXPECT_NEAR(peak_current(c.side, sign), endless, 0.1 * endless);
  }
}

// Strings on both sides of the beach and a tide on its west (offshore) side (a level curve
// rising to 0.5 m at 0.25 h, at the end of the ramp, and falling to 0.4 m at 0.5 h): a basin
// 600 m across and at most 10 m deep (a long wave crosses it in about a minute) stands level
// with the tide, so the strings, which start their levels from the tide held at their deep-end
// corners, hold the tide's level offshore (x < 300 m, outside any set-up) within 1 cm, the water
// crosses them only with the longshore current, and that current is the same in the south,
// middle and north rows (within 10 %). Strings whose levels started from their own first ghost
// held the start level while the tide rose around them: the tide poured out through them at
// metres per second.
TEST_F(XshoreLoneString, StringsBesideAnOffshoreTideFollowIt) {
  test::write_file(dir.path().string() + "/sea.xys", "XY1 1 3 sea\n0 0\n0.25 0.5\n0.5 0.4\n");
  start({20.0, 30.0}, Sides::both, 1.0f,
        "BOUNDARY_BEGIN\n CELLSTRING beach.bid 3\n WSE_BEGIN\n  WSE_CURVE sea.xys\n"
        "  TIME_INTERP_ORDER 1\n  WSE_ADJUSTMENT OFF\n WSE_END\nBOUNDARY_END\n");
  ASSERT_EQ(bnd_def.nxshorebnd, 2);
  ASSERT_EQ(bnd_def.nwsebnd, 1);
  std::string out;
  ASSERT_NO_THROW(out = test::step_quietly_to_end()) << out;
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  const auto& g = grid_def;
  const auto& f = flow_def;
  const double tide = 0.4;  // the curve's last value, past the ramp
  const int ni = 30;
  for (int j = 1; j <= kRows; ++j)
    for (int i = 1; i <= 15; ++i) {
      const int c = (j - 1) * ni + i;
      ASSERT_LT(g.x(c), 300.0);
      EXPECT_NEAR(f.p(c) / kG, tide, 0.01) << "cell " << c;
    }
  float peak[3] = {0.0f, 0.0f, 0.0f};
  const int rows[3] = {1, kRows / 2, kRows};
  for (int r = 0; r < 3; ++r)
    for (int i = 1; i <= ni; ++i) peak[r] = std::max(peak[r], f.v((rows[r] - 1) * ni + i));
  EXPECT_GT(peak[1], 0.1f);
  EXPECT_NEAR(peak[0], peak[1], 0.1f * peak[1]);
  EXPECT_NEAR(peak[2], peak[1], 0.1f * peak[1]);
}

}  // namespace xshore_lone
}  // namespace
}  // namespace zor
