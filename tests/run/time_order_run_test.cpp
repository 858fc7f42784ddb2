// The order in time of the three-level scheme, measured. A closed basin of 12 x 3 cells of
// 10 m, its flat bed of 0.2 mm sand 1 m below the datum, starts from a level sloping 2 mm per
// m eastward (a seiche of period 2 L / sqrt(g h) = 77 s, 0.085 m high at the ends, that stirs
// up the sand) and runs for 72 s with steps of 4, 2 and 1 s, and with a step of 1/16 s on the
// same grid. The difference from that run is the error of the step alone (the grid's error is
// the same in all four), and the order is log2 of the ratio of the errors of two steps, one
// twice the other: 2 for a scheme of second order, 1 for one of first order.
//
// The reference has an error of its own, so each check's tolerance is set above what that
// error can move it. Against a run of 1/64 s the 1/16 s run is 3.4e-4 m off in the level and
// 1.8e-5 kg/m^3 in the concentration (root mean square over the cells), and the 1/64 s run is
// itself about 1.3e-4 m and 8e-6 kg/m^3 off (what a 1/32 s run differs from it, the error being
// of first order there): the reference's error is at most 4.7e-4 m and 2.6e-5 kg/m^3. The
// errors it is set against are at least 1.5e-3 m and 7.8e-5 kg/m^3, so it moves an error by at
// most a third, an order by at most 0.7. Measured (against 1/16 s; against 1/64 s in
// brackets): the level's error falls from 9.0e-3 m at 4 s to 1.65e-3 m at 2 s (order 2.45;
// 2.38), then to 1.56e-3 m at 1 s (1.86e-3 m, 2.2 % of the seiche): below 2 s a part of first
// order in the step is left, which the docs' flow page describes. The concentration's error
// falls 3.6 and 3.4 times per halving (orders 1.85 and 1.78; 1.86 and 1.49).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "run/feature_table.h"
#include "sediment/sed_def.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/gravity.h"

namespace zor {
namespace {

namespace time_order {

constexpr int kColumns = 12, kRows = 3;
constexpr double kCell = 10.0;
constexpr double kBed = 1.0;      // m below the datum
constexpr double kSlope = 0.002;  // of the level at the start, per m eastward

// Water level and concentration of every computational cell at the end of a run.
struct EndState {
  std::vector<double> level, conc;
};

// Root mean square over the cells of the difference of two fields.
double rms_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum / static_cast<double>(a.size()));
}

class TimeOrderRun : public test::RunTest {
 protected:
  // The basin's grid and start file, written once.
  void write_basin() {
    const std::string d = dir.path().string() + "/";
    CartGridDescription grid =
        test::square_cell_grid(kColumns, kRows, kCell, static_cast<float>(kBed));
    ASSERT_EQ(grid_write_cart_file(d + "basin_grid.h5", grid), "");
    LevelDescription level;
    level.sx = kSlope;
    level.l0 = -kSlope * 0.5 * kColumns * kCell;
    ASSERT_EQ(initcond_write_file(d + "basin_init.h5",
                                  initcond_levels(kColumns, kRows, kCell, kCell, level)),
              "");
  }

  // The basin run for 72 s with steps of `dt` s under the three-level scheme, the solver's
  // residuals brought down far below the step's error; its end state.
  EndState run(double dt) {
    const std::string d = dir.path().string() + "/";
    const std::string card = d + "basin.zrcards";
    test::write_file(card, test::grid_card_lines("basin_grid.h5") +
                               "INITIAL_CONDITION_FILE basin_init.h5\n"
                               "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                               "TEMPORAL_SCHEME THREE-LEVEL\n"
                               "PRESSURE_MIN_RESIDUAL 1e-9\nVELOCITY_MIN_RESIDUAL 1e-9\n"
                               "HYDRO_MAX_ITERATIONS 40\n"
                               "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\n"
                               "HYDRO_TIMESTEP " +
                               std::to_string(dt) +
                               " sec\nDURATION_RUN 72 sec\n"
                               "END_PARAMETERS\n");
    EndState end;
    std::string console;
    const int status = test::run_program_with(card, console, [&](FeatureTable& t) {
      t.flow_dealloc = FeatureCall{"keep the end state", [&] {
                                     for (int i = 1; i <= grid_def.ncells; ++i) {
                                       end.level.push_back(flow_def.p(i) / kGrav);
                                       end.conc.push_back(sed_def.Ctk(i, 1));
                                     }
                                   }};
    });
    EXPECT_EQ(status, 0) << console;
    EXPECT_EQ(console.find("Time Step Reduced"), std::string::npos) << console;
    EXPECT_EQ(end.level.size(), static_cast<std::size_t>(kColumns * kRows)) << console;
    return end;
  }
};

TEST_F(TimeOrderRun, ThreeLevelSchemeAgainstAMuchSmallerStep) {
  write_basin();
  const EndState ref = run(0.0625);
  const std::vector<double> steps = {4.0, 2.0, 1.0};
  std::vector<double> level_error, conc_error;
  for (double dt : steps) {
    const EndState s = run(dt);
    level_error.push_back(rms_difference(s.level, ref.level));
    conc_error.push_back(rms_difference(s.conc, ref.conc));
  }
  // The sand is stirred up: the concentration is no round-off.
  double cmax = 0.0;
  for (double c : ref.conc) cmax = std::max(cmax, c);
  EXPECT_GT(cmax, 1e-3);
  std::vector<double> level_order, conc_order;
  for (std::size_t n = 0; n + 1 < steps.size(); ++n) {
    level_order.push_back(std::log2(level_error[n] / level_error[n + 1]));
    conc_order.push_back(std::log2(conc_error[n] / conc_error[n + 1]));
    std::printf(
        "dt %g -> %g s: level error %.3e -> %.3e m (order %.2f), "
        "concentration error %.3e -> %.3e kg/m^3 (order %.2f)\n",
        steps[n], steps[n + 1], level_error[n], level_error[n + 1], level_order.back(),
        conc_error[n], conc_error[n + 1], conc_order.back());
  }
  // Second order for the level from 4 s to 2 s (2.45, less at most 0.55 for the reference's own
  // error); at 1 s its error is below 2.5 % of the seiche's 0.085 m (2.2 % against 1/64 s, and
  // at most 2.0e-3 m with the reference's error).
  EXPECT_GT(level_order[0], 1.8);
  EXPECT_LT(level_error[2], 0.025 * 0.085);
  // The concentration's error falls by more than first order at each halving: about second
  // order from 4 to 2 s (1.85, less at most 0.2), and 1.5 from 2 to 1 s (1.78 against the
  // reference, less at most 0.7).
  EXPECT_GT(conc_order[0], 1.5);
  EXPECT_GT(conc_order[1], 1.0);
}

}  // namespace time_order

}  // namespace
}  // namespace zor
