// Whole runs of a river that brings sand by rate (SEDIMENT_INFLOW_BC INFLOW_RATE) onto cells
// that stand dry: the sand the card gives arrives with the water, and the program's budget
// counts what the cells take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "boundary/bnd_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "run/feature_table.h"
#include "sediment/sed_def.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "support/sed_budget_lines.h"
#include "support/sed_graded_cards.h"
#include "support/test_constants.h"
#include "util/run_def.h"

namespace zor {
namespace {

// A basin of ni x 3 square cells of dx, the bed of each column given (m above the datum), still
// water at the datum; string 1 is the east column (the river), string 2 the west column. The
// sand is measured in a step hook: the run frees its arrays at its end.
struct RiverBasin {
  int ni;
  double dx;
  std::function<double(int column)> bed;
};

class SedInflowRun : public test::OneThreadRunTest {
 protected:
  // Writes the basin and runs `cards` on it; after every step `step` sees the state.
  int run(const RiverBasin& b, const std::string& cards, const std::function<void()>& step) {
    CartGridDescription grid = test::square_cell_grid(b.ni, 3, b.dx, 0.0f);
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= b.ni; ++i)
        grid.depth[static_cast<std::size_t>((j - 1) * b.ni + i - 1)] =
            static_cast<float>(-b.bed(i));
    EXPECT_EQ(grid_write_cart_file(d + "river_grid.h5", grid), "");
    const int n = b.ni;
    test::write_file(d + "river.bid", "2\n3\n" + std::to_string(n) + " " + std::to_string(2 * n) +
                                          " " + std::to_string(3 * n) + "\n3\n1 " +
                                          std::to_string(n + 1) + " " + std::to_string(2 * n + 1) +
                                          "\n");
    test::write_file(d + "river.zrcards",
                     test::grid_card_lines("river_grid.h5") +
                         "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RAMP 0 hrs\n"
                         "HYDRO_TIMESTEP 60 sec\nCALC_SEDIMENT_TRANSPORT ON\n"
                         "SEDIMENT_INFLOW_BC INFLOW_RATE\n"
                         "GLOBAL_SEDIMENT_BUDGET ON\n" +
                         cards + "END_PARAMETERS\n");
    return test::run_program_with(d + "river.zrcards", console, [&](FeatureTable& t) {
      t.step_output.push_back(FeatureCall{"sand of the step", step});
    });
  }

  // The sand the basin gained since the start (m^3 of grains): the bed's rise since the start
  // (kept in double) times (1 - n) A, and the water's load d C / b A / rho_s of every wet cell
  // over the classes, d = max(0, p/g - zb) the water it holds and b the total-load correction
  // factor. The run starts from clear water.
  static double sand_gained() {
    const auto& s = sed_def;
    const auto& g = grid_def;
    const auto& f = flow_def;
    double v = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      v += s.bed_change_since_start(i) * s.solidfrac * g.areap(i);
      if (f.iwet(i) != 1) continue;
      const double d = std::max(0.0, static_cast<double>(f.p(i)) / test::kG - g.zb(i));
      for (int k = 1; k <= s.nsed; ++k) v += d * s.Ctk(i, k) / s.btk(i, k) * g.areap(i) / s.rhosed;
    }
    return v;
  }

  std::string console;
};

const std::string kOneSize = "SEDIMENT_GRAIN_SIZE 0.2 mm\n";

std::string river_block(const std::string& q) {
  return "BOUNDARY_BEGIN\n CELLSTRING river.bid 1\n FLUX_BEGIN\n  FLUX_CONSTANT " + q +
         "\n FLUX_END\nBOUNDARY_END\n";
}

// Sand by rate onto dry cells. The card's rate q_s (kg/m/s) over the river's width W enters in
// t seconds as q_s W t / rho_s m^3 of grains (rho_s 2650 kg/m^3), wherever the river's cells
// stand dry.
//  - dry bed: 20 x 3 cells of 100 m, the bed rising from 2 m below the datum in the west to
//    0.97 m above it in the east, a closed basin: the river (5 m^3/s, 0.01 kg/m/s over 300 m)
//    first fills its three dry cells; in 1 h the card gives 0.01 x 300 x 3600 / 2650 =
//    4.0755 m^3, which the basin's sand, summed from the model's state, must gain to 1 %; on
//    a bed of 0.2 mm sand, and on a graded bed of three classes (each class entering in the
//    share it has in the mixing layer of the cell the water enters);
//  - a mouth that dries: 20 x 3 cells of 50 m, the bed rising from 1 m below the datum to
//    0.2 m above it, a tide of 0.5 m (period 2 h) on the west side: the river's cells (0.5
//    m^3/s, 0.002 kg/m/s over 150 m) dry at low water and wet on the flood, for 4 h. The tide's
//    side brings and takes sand too, so the river's own faces are checked: what their water
//    carried in, sum of -F C_ghost dt, is the card's 0.002 x 150 x 14400 / 2650 = 1.6302 m^3
//    to 1 %.
// In every row the program's budget closes: its cumulative percent mass error is within 1e-3 %;
// in the closed basin its net efflux is also the basin's gain. The rows show what they claim:
// the river's cells stood dry in some steps and wet in others.
TEST_F(SedInflowRun, SandByRateOntoDryCellsArrivesAndTheBudgetCountsIt) {
  struct Row {
    const char* name;
    RiverBasin basin;
    std::string cards;
    double hours, q_sed, width;  // the card's rate (kg/m/s) over the river's width (m)
    bool closed;                 // the basin has no other open boundary
  };
  const auto slope = [](int i) { return -2.0 + 2.97 * (i - 1) / 19.0; };
  const std::string dry_bed = "DURATION_RUN 1.0 hrs\nSEDIMENT_INFLOW_TRANSPORT_RATE 0.01 kg/m/s\n" +
                              river_block("5.0 m^3/s");
  const Row rows[] = {
      {"dry bed", {20, 100.0, slope}, kOneSize + dry_bed, 1.0, 0.01, 300.0, true},
      {"dry bed, graded",
       {20, 100.0, slope},
       test::three_class_bed_cards() + dry_bed,
       1.0,
       0.01,
       300.0,
       true},
      {"mouth that dries",
       {20, 50.0, [](int i) { return -1.0 + 1.2 * (i - 1) / 19.0; }},
       kOneSize + "DURATION_RUN 4.0 hrs\nSEDIMENT_INFLOW_TRANSPORT_RATE 0.002 kg/m/s\n" +
           river_block("0.5 m^3/s") +
           "BOUNDARY_BEGIN\n CELLSTRING river.bid 2\n HARMONIC_BEGIN\n  HARMONIC 180.0 0.5 0.0\n"
           " HARMONIC_END\nBOUNDARY_END\n",
       4.0,
       0.002,
       150.0,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    double carried = 0.0, gained = 0.0;
    int dry_steps = 0, steps = 0;
    const int status = run(row.basin, row.cards, [&] {
      ASSERT_EQ(bnd_def.nfluxbnd, 1);
      const auto& river = bnd_def.fluxbnd(1);
      const auto& s = sed_def;
      bool dry = false;
      for (int k = 1; k <= river.ncells; ++k) {
        const int i = river.cells(k), f = river.faces(k);
        dry = dry || flow_def.iwet(i) == 0;
        for (int ks = 1; ks <= s.nsed; ++ks)
          carried += -static_cast<double>(flow_def.flux(i, f)) *
                     s.Ctk(grid_def.cell2cell(i, f), ks) * run_def.dtime / s.rhosed;
      }
      dry_steps += dry ? 1 : 0;
      ++steps;
      gained = sand_gained();
    });
    ASSERT_EQ(status, 0) << console.substr(0, 3000);
    const double card = row.q_sed * row.width * row.hours * 3600.0 / 2650.0;
    const auto budgets = test::sed_budgets(test::lines_of(console));
    ASSERT_EQ(static_cast<int>(budgets.size()), steps);
    const test::SedBudget& last = budgets.back();
    EXPECT_GT(dry_steps, 0);
    EXPECT_LT(dry_steps, steps);
    EXPECT_NEAR(carried, card, 0.01 * card);
    EXPECT_NEAR(last.cpe, 0.0, 1e-3);
    if (row.closed) {
      EXPECT_NEAR(gained, card, 0.01 * card);
      EXPECT_NEAR(-last.cumulative[1], gained, 1e-3 * gained);
    }
  }
}

}  // namespace
}  // namespace zor
