// Whole runs on small basins of 100 m cells, each open boundary checked against what its cards
// give: a river onto a dry bed and onto a mouth that a tide dries and wets brings in every m^3
// of its discharge; an intake takes no more than its cells hold and reports what it could not
// draw; the discharge's units words; a level curve imposed within its records.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/feature.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "run/feature.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr double kDx = 100.0;
constexpr double kG = 9.81;

// One basin: ni x nj cells, the bed elevation of each column (m above the datum), the
// boundary strings of a .bid file (full-grid cell ids) and the card lines of the run after the
// grid (times and boundary blocks).
struct Basin {
  int ni, nj;
  std::function<double(int column)> bed;
  std::vector<std::vector<int>> strings;
  std::string cards;
};

class BoundaryDelivery : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    omp_set_num_threads(2);
  }
  // Writes the grid, the .bid file and the card file of `b`; returns the card file.
  std::string write(const Basin& b) {
    const std::string d = dir.path().string() + "/";
    CartGridDescription grid;
    for (int i = 1; i <= b.ni; ++i) grid.coordsi.push_back(kDx * i);
    for (int j = 1; j <= b.nj; ++j) grid.coordsj.push_back(kDx * j);
    grid.celltypes.assign(static_cast<std::size_t>(b.ni * b.nj), 1);
    for (int j = 1; j <= b.nj; ++j)
      for (int i = 1; i <= b.ni; ++i) grid.depth.push_back(static_cast<float>(-b.bed(i)));
    EXPECT_EQ(grid_write_cart_file(d + "basin_grid.h5", grid), "");
    std::string bid = std::to_string(b.strings.size()) + "\n";
    for (const auto& s : b.strings) {
      bid += std::to_string(s.size()) + "\n";
      for (int id : s) bid += std::to_string(id) + " ";
      bid += "\n";
    }
    test::write_file(d + "basin.bid", bid);
    const std::string card = d + "basin.zrcards";
    test::write_file(card, test::grid_card_lines("basin_grid.h5") +
                               "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RAMP 0 hrs\n" +
                               b.cards + "END_PARAMETERS\n");
    return card;
  }
  // Sets the run up (cards read, flow initialised); what it printed goes to `console`.
  void start(const Basin& b, std::string* console = nullptr) {
    const std::string card = write(b);
    ConsoleCapture con;
    test::set_up_program(card);
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
    if (console) *console = con.output();
  }
  // Water above the bed of every computational cell, wet or dry (m^3).
  static double water() {
    const auto& g = grid_def;
    double v = 0.0;
    for (int i = 1; i <= g.ncells; ++i)
      v += std::max(0.0, flow_def.p(i) / kG - g.zb(i)) * g.areap(i);
    return v;
  }
  // Net inflow through the faces of flux boundary r as the step applied it (m^3/s).
  static double inflow(int r) {
    const auto& b = bnd_def.fluxbnd(r);
    double q = 0.0;
    for (int k = 1; k <= b.ncells; ++k) q -= flow_def.flux(b.cells(k), b.faces(k));
    return q;
  }
  // Steps the run to its end; after each step `check` sees the step's length (s).
  template <class Check>
  static std::string run_to_end(Check check) {
    ConsoleCapture quiet;
    auto& r = run_def;
    while (r.timeend > r.timesec) {
      FLOW_TIME_ADVANCE();
      FLOW_IMP();
      check(r.dtime);
      UPDATE();
    }
    fluxbnd_shortfall_summary();
    return quiet.output();
  }
  // Cells whose level lies below their bed ("" when none).
  static std::string cells_below_bed() {
    const auto& g = grid_def;
    std::string s;
    for (int i = 1; i <= g.ncells; ++i)
      if (flow_def.p(i) / kG < g.zb(i) - 1.0e-5)
        s += " cell " + std::to_string(i) + " level " + std::to_string(flow_def.p(i) / kG) +
             " bed " + std::to_string(g.zb(i));
    return s;
  }
};

// The east column's cells of an ni x nj basin, south to north.
std::vector<int> east_cells(int ni, int nj) {
  std::vector<int> c;
  for (int j = 1; j <= nj; ++j) c.push_back(j * ni);
  return c;
}
std::vector<int> west_cells(int ni, int nj) {
  std::vector<int> c;
  for (int j = 1; j <= nj; ++j) c.push_back((j - 1) * ni + 1);
  return c;
}

std::string flux_block(int id, const std::string& value) {
  return "BOUNDARY_BEGIN\n CELLSTRING basin.bid " + std::to_string(id) +
         "\n FLUX_BEGIN\n  FLUX_CONSTANT " + value + "\n FLUX_END\nBOUNDARY_END\n";
}

// Rivers: the water of the basin grows by Q t, and the faces of the river carry Q in every step,
// to 0.1 %, wherever the river's cells are dry.
//  - dry bed: 20 x 3 cells, the bed rising from 2 m below the datum in the west to 0.97 m above
//    it in the east, still water at 0: the river's three east cells are dry at the start and
//    the river (5 m^3/s) has to wet them;
//  - 0.03 m deep: the east column's bed 0.03 m below the datum, under the drying depth;
//  - a mouth that dries: a tide of 0.5 m (period 2 h) at the west side of a channel whose
//    east column lies 0.2 m above the datum: the river's cells dry at low water and the tide
//    wets them again, the river (0.5 m^3/s) enters all the while; the basin's water then also
//    follows the tide, so the river's faces are checked;
//  - wet cells: the bed 1 m below the datum throughout, a river that holds today (to 0.02 %).
TEST_F(BoundaryDelivery, RiversBringInEveryCubicMetreTheCardsGive) {
  struct Row {
    const char* name;
    std::function<double(int)> bed;
    std::string forcing;  // the river's value; the tide's block when the basin has one
    double q;             // m^3/s
    bool tide;
    double tolerance;  // relative
    bool dry_at_start;
  };
  const auto slope = [](int i) { return -2.0 + 2.97 * (i - 1) / 19.0; };
  const Row rows[] = {
      {"dry bed", slope, "5.0 m^3/s", 5.0, false, 1e-3, true},
      {"0.03 m deep", [](int i) { return i == 20 ? -0.03 : -1.0; }, "5.0 m^3/s", 5.0, false, 1e-3,
       true},
      {"mouth that dries", [](int i) { return -1.0 + 1.2 * (i - 1) / 19.0; }, "0.5 m^3/s", 0.5,
       true, 1e-3, true},
      {"wet cells", [](int) { return -1.0; }, "5.0 m^3/s", 5.0, false, 2e-4, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunTest::SetUp();
    Basin b{20, 3, row.bed, {east_cells(20, 3), west_cells(20, 3)}, ""};
    b.cards = std::string("DURATION_RUN ") + (row.tide ? "4.0" : "1.0") +
              " hrs\nHYDRO_TIMESTEP 60 sec\n" + flux_block(1, row.forcing);
    if (row.tide)
      b.cards +=
          "BOUNDARY_BEGIN\n CELLSTRING basin.bid 2\n HARMONIC_BEGIN\n  HARMONIC 180.0 0.5 0.0\n"
          " HARMONIC_END\nBOUNDARY_END\n";
    start(b);
    ASSERT_EQ(bnd_def.nfluxbnd, 1);
    const auto& river = bnd_def.fluxbnd(1);
    for (int k = 1; k <= river.ncells; ++k)
      EXPECT_EQ(flow_def.iwet(river.cells(k)), row.dry_at_start ? 0 : 1) << "cell " << k;
    const double v0 = water();
    double entered = 0.0, elapsed = 0.0;
    int dry_steps = 0, wet_steps = 0;
    const std::string out = run_to_end([&](double dt) {
      const double q = inflow(1);
      EXPECT_NEAR(q, row.q, row.tolerance * row.q) << "at " << run_def.timehrs << " h";
      entered += q * dt;
      elapsed += dt;
      bool dry = false;
      for (int k = 1; k <= river.ncells; ++k) dry = dry || flow_def.iwet(river.cells(k)) == 0;
      (dry ? dry_steps : wet_steps) += 1;
      const std::string below = cells_below_bed();
      EXPECT_EQ(below, "") << "at " << run_def.timehrs << " h";
    });
    EXPECT_NEAR(entered, row.q * elapsed, row.tolerance * row.q * elapsed);
    if (!row.tide) {
      EXPECT_NEAR(water() - v0, row.q * elapsed, row.tolerance * row.q * elapsed);
    }
    EXPECT_EQ(test::count_lines_with(out, "Problem distributing"), 0) << out.substr(0, 2000);
    // The rows show what they claim: the river's cells stood dry in some steps (the mouth: at
    // low water) and wet in others (the dry bed once the river filled its cells).
    if (row.dry_at_start || row.tide) {
      EXPECT_GT(dry_steps, 0);
      EXPECT_GT(wet_steps, 0);
    } else {
      EXPECT_EQ(dry_steps, 0);
    }
  }
}

// Intakes: a closed basin of 10 x 3 cells 0.5 m deep (150,000 m^3) with an intake on the three
// west cells. At 50 m^3/s over 1 h it asks for 180,000 m^3, more than the basin holds: it takes
// what its cells hold and what flows to them, no cell ends under its bed, the basin's water is
// the start's less what the intake passed, and the shortfall (asked less passed) is named once
// when it starts and summed at the end. In 5 m of water the same intake at 5 m^3/s draws what
// it is asked (to 0.02 %) and says nothing.
TEST_F(BoundaryDelivery, AnIntakeTakesNoMoreThanItsCellsHold) {
  struct Row {
    const char* name;
    double depth, q;
    bool short_of_water;
  };
  const Row rows[] = {{"emptied", 0.5, 50.0, true}, {"deep", 5.0, 5.0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunTest::SetUp();
    const double depth = row.depth;
    Basin b{10, 3, [depth](int) { return -depth; }, {west_cells(10, 3)}, ""};
    b.cards = "DURATION_RUN 1.0 hrs\nHYDRO_TIMESTEP 30 sec\n" +
              flux_block(1, "-" + std::to_string(row.q) + " m^3/s");
    // The warnings name the boundary by the NAME its block gives.
    b.cards.insert(b.cards.find("BOUNDARY_BEGIN\n") + 15, " NAME \"North intake\"\n");
    start(b);
    const double v0 = water();
    EXPECT_NEAR(v0, 10 * 3 * kDx * kDx * depth, 1e-4 * v0);
    double passed = 0.0, asked = 0.0;
    const std::string out = run_to_end([&](double dt) {
      passed -= inflow(1) * dt;
      asked += row.q * dt;
      const std::string below = cells_below_bed();
      EXPECT_EQ(below, "") << "at " << run_def.timehrs << " h";
    });
    EXPECT_NEAR(water(), v0 - passed, 1e-3 * v0);
    EXPECT_EQ(test::count_lines_with(out, "Problem distributing"), 0);
    if (!row.short_of_water) {
      EXPECT_NEAR(passed, asked, 2e-4 * asked);
      EXPECT_EQ(test::count_lines_with(out, "WARNING"), 0) << out.substr(0, 2000);
      continue;
    }
    // It passed most of the basin's water, and less than asked.
    EXPECT_GT(passed, 0.5 * v0);
    EXPECT_LT(passed, asked - 0.1 * v0);
    EXPECT_EQ(test::count_lines_with(out, "WARNING: Flux boundary draws less than its discharge"),
              1)
        << out;
    const auto end = out.find("WARNING: Flux boundary drew less than its discharge");
    ASSERT_NE(end, std::string::npos) << out;
    EXPECT_EQ(test::count_lines_with(out, "  Flux Boundary:   North intake (string 1)"), 2) << out;
    const auto at = out.find("Shortfall:", end);
    ASSERT_NE(at, std::string::npos);
    const double shortfall = std::stod(out.substr(at + 10));
    EXPECT_NEAR(shortfall, asked - passed, 1e-3 * asked);
    const std::string diag = diag_text();
    EXPECT_NE(diag.find("WARNING: Flux boundary draws less than its discharge"), std::string::npos);
    EXPECT_NE(diag.find("WARNING: Flux boundary drew less than its discharge"), std::string::npos);
  }
}

// One units word per discharge on a 3-cell river into a 10 x 3 basin 1 m deep: two words for
// one discharge that mean other units stop the run naming both lines, in either order; two that
// mean the same units are taken. The discharge taken shows in the basin's water after 10 min:
// 10 m^3/s for the whole boundary raise it by 6,000 m^3, per cell three times that.
TEST_F(BoundaryDelivery, OneUnitsWordPerDischarge) {
  struct Row {
    const char* name;
    const char* lines;  // the FLUX sub-block's lines
    int first, second;  // lines of the two words in the card file (0: the run goes on)
    const char *word1, *word2;
    double q;  // m^3/s taken
  };
  // The FLUX_BEGIN line is line 10 of the card file: three grid lines, the start date, the ramp,
  // the duration and step, BOUNDARY_BEGIN and CELLSTRING before it.
  const Row rows[] = {
      {"cubic feet, then FLUX_UNITS m^3/s", "  FLUX_CONSTANT 353.1467 ft^3/s\n  FLUX_UNITS m^3/s\n",
       11, 12, "ft^3/s", "m^3/s", 0.0},
      {"m^3/s, then per cell", "  FLUX_CONSTANT 10.0 m^3/s\n  FLUX_UNITS m^3/s/cell\n", 11, 12,
       "m^3/s", "m^3/s/cell", 0.0},
      {"FLUX_UNITS first", "  FLUX_UNITS m^3/s/cell\n  FLUX_CONSTANT 10.0 m^3/s\n", 11, 12,
       "m^3/s/cell", "m^3/s", 0.0},
      {"two words that agree", "  FLUX_UNITS m^3/sec\n  FLUX_CONSTANT 10.0 m^3/s\n", 0, 0, "", "",
       10.0},
      {"cubic feet agreeing", "  FLUX_CONSTANT 353.1467 ft^3/s\n  FLUX_UNITS ft^3/sec\n", 0, 0, "",
       "", 10.0},
      {"the block's default", "  FLUX_CONSTANT 10.0\n", 0, 0, "", "", 30.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunTest::SetUp();
    Basin b{10, 3, [](int) { return -1.0; }, {east_cells(10, 3)}, ""};
    b.cards = std::string("DURATION_RUN 10 min\nHYDRO_TIMESTEP 60 sec\n") +
              "BOUNDARY_BEGIN\n CELLSTRING basin.bid 1\n FLUX_BEGIN\n" + row.lines +
              " FLUX_END\nBOUNDARY_END\n";
    if (row.first != 0) {
      const std::string card = write(b);
      ConsoleCapture con;
      EXPECT_THROW(test::set_up_program(card), FatalStop);
      const std::string out = con.output();
      EXPECT_NE(out.find("ERROR: Two units words for one discharge"), std::string::npos) << out;
      const std::string l1 =
          "  Line " + std::to_string(row.first) + " of " + card + ": " + row.word1 + "\n";
      const std::string l2 =
          "  Line " + std::to_string(row.second) + " of " + card + ": " + row.word2 + "\n";
      EXPECT_NE(out.find(l1), std::string::npos) << l1 << out;
      EXPECT_NE(out.find(l2), std::string::npos) << l2 << out;
      continue;
    }
    start(b);
    const double v0 = water();
    double elapsed = 0.0;
    run_to_end([&](double dt) { elapsed += dt; });
    EXPECT_NEAR(elapsed, 600.0, 1e-9);
    EXPECT_NEAR(water() - v0, row.q * 600.0, 1e-3 * row.q * 600.0);
  }
}

// A tide and a WSE block of its offset are one boundary in either order (the WSE block after
// the tide used to drop the tide and make no boundary at all). A tide of amplitude 0 leaves the
// offset of 0.2 m alone at the west side of a 10 x 3 basin 2 m deep at rest: the basin fills
// to 0.2 m (a closed basin would gain nothing), and the two orders give the same levels bit for
// bit.
TEST_F(BoundaryDelivery, AnOffsetBlockRaisesTheTideWhicheverComesFirst) {
  const std::string tide = " HARMONIC_BEGIN\n  HARMONIC 30 0.0 0\n HARMONIC_END\n";
  const std::string offset = " WSE_BEGIN\n  WSE_OFFSET 0.2\n WSE_END\n";
  std::vector<std::vector<float>> levels;
  for (const std::string& inner : {offset + tide, tide + offset}) {
    SCOPED_TRACE(inner);
    RunTest::SetUp();
    Basin b{10, 3, [](int) { return -2.0; }, {west_cells(10, 3)}, ""};
    b.cards =
        "DURATION_RUN 1.0 hrs\nHYDRO_TIMESTEP 60 sec\nBOUNDARY_BEGIN\n"
        " CELLSTRING basin.bid 1\n" +
        inner + "BOUNDARY_END\n";
    start(b);
    ASSERT_EQ(bnd_def.ntidebnd, 1);
    const double v0 = water();
    run_to_end([](double) {});
    const double rise = (water() - v0) / (10 * 3 * kDx * kDx);
    // Long waves cross the basin's 1 km in some 4 min (sqrt(g 2 m) = 4.4 m/s): within the hour
    // it stands at the boundary's level, the offset.
    EXPECT_NEAR(rise, 0.2, 0.005);
    std::vector<float> p;
    for (int i = 1; i <= grid_def.ncells; ++i) p.push_back(flow_def.p(i));
    levels.push_back(p);
  }
  EXPECT_EQ(levels[0], levels[1]);
}

// A level curve of four records, 0 m at 0 h, 0.6 m at 4 h, 0.2 m at 8 h and 0.2 m at 12 h, at
// the west side of a 10 x 3 channel 3 m deep, with the default order (2: quadratics through
// three records): the level imposed lies between the two records the time lies between at
// every step, so it holds 0.2 m from 8 h to 12 h, where a quadratic through 4, 8 and 12 h
// dips to 0.15 m at 10 h. Within a turn of the curve the quadratic stands (it lies between
// 0.6 and 0.2 at 6 h: 0.6 + (0.2 - 0.6)/2 + ..., the Lagrange value through 0, 4 and 8 h is
// 0.525 m). With order 1 the level follows the straight lines between the records.
TEST_F(BoundaryDelivery, ALevelCurveIsImposedWithinItsRecords) {
  struct Row {
    const char* name;
    const char* order_line;
    int order;
  };
  const Row rows[] = {{"default order", "", 2},
                      {"order 1", "  TIME_INTERP_ORDER 1\n", 1},
                      {"order 3", "  TIME_INTERP_ORDER 3\n", 3}};
  const double times[] = {0.0, 4.0, 8.0, 12.0}, levels[] = {0.0, 0.6, 0.2, 0.2};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunTest::SetUp();
    test::write_file(dir.path().string() + "/level.xys",
                     "XY1 1 4 level\n0 0\n4 0.6\n8 0.2\n12 0.2\n");
    Basin b{10, 3, [](int) { return -3.0; }, {west_cells(10, 3)}, ""};
    b.cards = std::string("DURATION_RUN 12.0 hrs\nHYDRO_TIMESTEP 600 sec\n") +
              "BOUNDARY_BEGIN\n CELLSTRING basin.bid 1\n WSE_BEGIN\n  WSE_CURVE level.xys\n" +
              row.order_line + " WSE_END\nBOUNDARY_END\n";
    start(b);
    ASSERT_EQ(bnd_def.nwsebnd, 1);
    const auto& sea = bnd_def.wsebnd(1);
    EXPECT_EQ(sea.order, row.order);
    int flat = 0;
    bool at_six = false;
    run_to_end([&](double) {
      const double t = run_def.timehrs, level = sea.wsebc(1);
      int j = 0;
      while (j < 2 && t > times[j + 1]) ++j;
      const double lo = std::min(levels[j], levels[j + 1]), hi = std::max(levels[j], levels[j + 1]);
      EXPECT_GE(level, lo - 1e-6) << "at " << t << " h";
      EXPECT_LE(level, hi + 1e-6) << "at " << t << " h";
      if (t >= 8.0) {
        EXPECT_NEAR(level, 0.2, 1e-6) << "at " << t << " h";
        ++flat;
      }
      if (row.order == 1) {
        const double linear = levels[j] + (levels[j + 1] - levels[j]) * (t - times[j]) / 4.0;
        EXPECT_NEAR(level, linear, 1e-5) << "at " << t << " h";
      }
      if (row.order == 2 && std::fabs(t - 6.0) < 1e-9) {
        // Lagrange through (0, 0), (4, 0.6), (8, 0.2) at 6 h.
        const double l6 = 0.0 * (6 - 4) * (6 - 8) / ((0 - 4.0) * (0 - 8)) +
                          0.6 * (6 - 0) * (6 - 8) / ((4 - 0.0) * (4 - 8)) +
                          0.2 * (6 - 0) * (6 - 4) / ((8 - 0.0) * (8 - 4));
        EXPECT_NEAR(l6, 0.525, 1e-12);
        EXPECT_NEAR(level, l6, 1e-5);
        at_six = true;
      }
    });
    EXPECT_GE(flat, 20);
    EXPECT_EQ(at_six, row.order == 2);
  }
}

// The level and the inflow of the one level string of a run: the string's level of the step
// for its cell k, and the water its faces brought in during the step (m^3/s).
double string_level(int k) {
  double level = 0.0;
  bnd_each_string(bnd_def, [&](const auto& rec, const bnd_str_type&) {
    if constexpr (requires { rec.wsebc; }) level = rec.wsebc(k);
  });
  return level;
}
double string_inflow() {
  const auto& str = bnd_def.bndstr(1);
  double q = 0.0;
  for (int k = 1; k <= str.ncells; ++k) q -= flow_def.flux(str.cells(k), str.faces(k));
  return q;
}

// A level boundary wets its own dry cells: once the string's level stands the drying depth
// (0.05 m) over its cells' bed, the cells open and the water comes in.
//  - a tidal flat 30 x 3 cells, the bed 0.18 m below the datum at the boundary rising to 0.98 m
//    above it in the east, under a tide of 0.5 m with a 12 h period over 12 h: at low water
//    (-0.5 m at 6 h) the boundary cells dry; on the flood that follows they open again, and
//    while the tide rises the string's cells lie within 0.02 m of it;
//  - a 2 m deep channel of 8 x 3 cells with a shelf 0.3 m above the datum on its three west
//    columns, dry at the start, the water at the datum behind it, under a constant 0.5 m: the
//    shelf floods and the whole channel stands at 0.5 m (+- 0.02) at 6 h. The basin has an
//    open boundary, so no word of ponding and ponding stays off.
// In every step the water the basin holds (summed from the levels) changes by what crossed the
// string's faces.
TEST_F(BoundaryDelivery, ALevelBoundaryWetsItsOwnDryCells) {
  struct Row {
    const char* name;
    int ni;
    std::function<double(int)> bed;
    std::string level;  // the block of the level card
    const char* hours;
    bool tide;  // the string's cells dry at low water and follow the flood after it
  };
  const Row rows[] = {
      {"tidal flat", 30, [](int i) { return -0.18 + 1.16 * (i - 1) / 29.0; },
       "HARMONIC_BEGIN\n  HARMONIC 30.0 0.5 0.0\n HARMONIC_END\n", "12.0", true},
      {"shelf", 8, [](int i) { return i <= 3 ? 0.3 : -2.0; },
       "WSE_BEGIN\n  WSE_CONSTANT 0.5\n WSE_END\n", "6.0", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunTest::SetUp();
    Basin b{row.ni, 3, row.bed, {west_cells(row.ni, 3)}, ""};
    b.cards = std::string("DURATION_RUN ") + row.hours +
              " hrs\nDURATION_RAMP 1 hrs\nHYDRO_TIMESTEP 30 sec\nBOUNDARY_BEGIN\n"
              " CELLSTRING basin.bid 1\n " +
              row.level + "BOUNDARY_END\n";
    std::string console;
    start(b, &console);
    EXPECT_EQ(test::count_lines_with(console, "No open boundary"), 0) << console;
    EXPECT_FALSE(hydro_def.ponding);
    const auto& str = bnd_def.bndstr(1);
    const double hmin = hydro_def.hmin;
    const double v0 = water();
    double crossed = 0.0, worst_gap = 0.0, worst_level = 0.0;
    int dry_steps = 0, flood_steps = 0;
    std::vector<double> card_before(str.ncells + 1, 99.0);
    run_to_end([&](double dt) {
      crossed += string_inflow() * dt;
      worst_gap = std::max(worst_gap, std::abs(water() - v0 - crossed));
      for (int k = 1; k <= str.ncells; ++k) {
        const int i = str.cells(k);
        const double card = string_level(k), bed = grid_def.zb(i);
        if (flow_def.iwet(i) == 0) ++dry_steps;
        // The flood after low water, from the step after the card reached hmin over the bed.
        if (dry_steps > 0 && card > card_before[k] && card_before[k] >= bed + hmin) {
          ++flood_steps;
          EXPECT_EQ(flow_def.iwet(i), 1) << "cell " << i << " at " << run_def.timehrs << " h";
          worst_level = std::max(worst_level, std::abs(flow_def.p(i) / kG - card));
        }
        card_before[k] = card;
      }
    });
    // The basin's water (up to 160,000 m^3) follows the boundary's inflow.
    EXPECT_LT(worst_gap, 1.0) << "m^3";
    if (row.tide) {
      EXPECT_GT(dry_steps, 0);
      EXPECT_GT(flood_steps, 0);
      EXPECT_LT(worst_level, 0.02);
      // High water again at 12 h: the flat is wet up to the tide's line (beds below 0.45 m).
      for (int i = 1; i <= grid_def.ncells; ++i)
        EXPECT_EQ(flow_def.iwet(i), grid_def.zb(i) < 0.45 ? 1 : 0) << "cell " << i;
    } else {
      for (int i = 1; i <= grid_def.ncells; ++i)
        EXPECT_NEAR(flow_def.p(i) / kG, 0.5, 0.02) << "cell " << i;
    }
  }
}

// A falling tide below the bed of a channel's boundary cells: a channel of 30 x 3 cells, 0.3 m
// deep, under a tide of 0.5 m with a 12 h period. From 4.5 h to 7 h the tide lies below the bed
// and the channel drains over its edge: the water flows down to the boundary, so no string cell
// stands above its inland neighbour (a mound would mean the face held the water back), and the
// velocity of a string cell is the one its boundary face carries, the face's discharge over
// the cell's own depth (within 25 %: the centre lies half a cell inland of the face, between
// it and the deeper face beyond).
TEST_F(BoundaryDelivery, AChannelDrainsOverItsEdgeBelowTheTide) {
  Basin b{30, 3, [](int) { return -0.3; }, {west_cells(30, 3)}, ""};
  b.cards =
      "DURATION_RUN 7.0 hrs\nDURATION_RAMP 1 hrs\nHYDRO_TIMESTEP 30 sec\nBOUNDARY_BEGIN\n"
      " CELLSTRING basin.bid 1\n HARMONIC_BEGIN\n  HARMONIC 30.0 0.5 0.0\n HARMONIC_END\n"
      "BOUNDARY_END\n";
  start(b);
  const auto& str = bnd_def.bndstr(1);
  double worst_mound = -1.0, worst_speed = 0.0;
  int checked = 0;
  run_to_end([&](double) {
    if (run_def.timehrs < 4.5) return;
    for (int k = 1; k <= str.ncells; ++k) {
      const int i = str.cells(k), inland = i + 1;
      if (string_level(k) > grid_def.zb(i) || flow_def.iwet(i) == 0) continue;
      ++checked;
      worst_mound = std::max(worst_mound, (flow_def.p(i) - flow_def.p(inland)) / kG);
      const double depth = flow_def.p(i) / kG - grid_def.zb(i);
      const double carried = std::abs(flow_def.flux(i, str.faces(k))) / (kDx * depth);
      worst_speed = std::max(worst_speed, std::abs(std::abs(flow_def.u(i)) - carried) / carried);
    }
  });
  EXPECT_GT(checked, 0);
  EXPECT_LT(worst_mound, 0.005) << "m";
  EXPECT_LT(worst_speed, 0.25);
}

}  // namespace
}  // namespace zor
