// Sediment on a beach that wets and dries, through a whole run: a tide of 0.5 m with a period
// of 6 minutes floods a sloping sand beach and drains it again, so that most of its cells wet
// and dry while the currents move the sand. A cell that dries lays the sediment its water held
// on its bed, a cell that wets starts with none but what the water brings, so the global
// budget closes at every step; and at every output, the sediment in the bed (from the output
// file) and in the water (from the model's state) changes by what the open boundary carried,
// as the budget counts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "flow/flow_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "run/feature_table.h"
#include "sediment/sed_def.h"
#include "support/cart_grid.h"
#include "support/plov_records.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/gravity.h"

namespace zor {
namespace {

constexpr int kBeachColumns = 16, kBeachRows = 2;
constexpr double kBeachCell = 10.0;

// 16 x 2 cells of 10 m: the bed 0.85 m below the datum at the west end rises 0.1 m per cell to
// 0.65 m above it at the east end. The west side is open to a tide of amplitude 0.5 m and
// period 6 min (3600 deg/h), rising from the datum at the start (phase 90 deg); the water
// starts at rest at the datum. Sand of 0.15 mm, the total-load correction factor 1 (the water
// holds h C), the global budget on; 9 s steps for one tide, output every 1.2 min.
std::string write_beach(const std::string& d) {
  CartGridDescription grid;
  for (int i = 1; i <= kBeachColumns; ++i) grid.coordsi.push_back(kBeachCell * i);
  for (int j = 1; j <= kBeachRows; ++j) grid.coordsj.push_back(kBeachCell * j);
  grid.celltypes.assign(kBeachColumns * kBeachRows, 1);
  for (int j = 1; j <= kBeachRows; ++j)
    for (int i = 1; i <= kBeachColumns; ++i)
      grid.depth.push_back(0.95f - 0.1f * static_cast<float>(i));
  EXPECT_EQ(grid_write_cart_file(d + "beach_grid.h5", grid), "");
  test::write_file(d + "beach.bid", "1\n2\n1 17\n");
  std::string cards = test::grid_card_lines("beach_grid.h5");
  cards +=
      "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
      "HYDRO_TIMESTEP 9.0 sec\nDURATION_RUN 0.1 hrs\nDURATION_RAMP 0.0 hrs\n"
      "MANNINGS_N_CONSTANT 0.02\nNARROW_CHANNELS ON\n"
      "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.15 mm\n"
      "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1\nGLOBAL_SEDIMENT_BUDGET ON\n"
      "TIME_LIST_1 1 0.0 0.2 0.02\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n"
      "WSE_OUT_TIMES_LIST 1\nTOTAL_DEPTH_OUTPUT ON\n"
      "BOUNDARY_BEGIN\n  NAME \"Sea\"\n  CELLSTRING beach.bid 1\n"
      "  HARMONIC_BEGIN\n    HARMONIC 3600.0 0.5 90.0\n  HARMONIC_END\nBOUNDARY_END\n"
      "END_PARAMETERS\n";
  test::write_file(d + "beach.zrcards", cards);
  return d + "beach.zrcards";
}

// The `count` numbers after `head` on every console line that starts with it and goes on with
// a number.
std::vector<std::vector<double>> beach_lines(const std::string& console, const std::string& head,
                                             int count) {
  std::vector<std::vector<double>> lines;
  for (std::size_t at = console.find(head); at != std::string::npos;
       at = console.find(head, at + 1)) {
    std::size_t pos = at + head.size();
    const std::size_t first = console.find_first_not_of(' ', pos);
    if (first == std::string::npos || std::isalpha(static_cast<unsigned char>(console[first])))
      continue;
    std::vector<double> v;
    for (int n = 0; n < count; ++n) {
      std::size_t used = 0;
      v.push_back(std::stod(console.substr(pos), &used));
      pos += used;
    }
    lines.push_back(v);
  }
  return lines;
}

class SedimentBeachRun : public test::RunTest {};

TEST_F(SedimentBeachRun, BudgetClosesWhileCellsWetAndDry) {
  const std::string d = dir.path().string() + "/";
  std::string console;
  // The sediment in the water at the start and after every step, summed from the model's
  // state: a cell the step computed holds its concentration over the water it holds, level
  // minus bed (a record may show such a cell dry once it holds less than the drying depth:
  // its sediment is still in its water until the next step lays it on the bed).
  std::vector<double> water;
  const double A = kBeachCell * kBeachCell;
  const auto water_of_state = [&] {
    const auto& g = grid_def;
    double w = 0.0;
    for (int i = 1; i <= g.ncells; ++i)
      if (flow_def.iwet(i) == 1) w += static_cast<double>(sed_def.Ct(i)) * water_held(i) * A;
    water.push_back(w);
  };
  ASSERT_EQ(test::run_program_with(
                write_beach(d), console,
                [&](FeatureTable& t) {
                  const auto step = t.flow_imp.run;
                  t.flow_imp.run = [&, step] {
                    if (water.empty()) water_of_state();
                    step();
                  };
                  t.step_output.push_back(FeatureCall{"the water's sediment", water_of_state});
                }),
            0)
      << console;

  const std::string sol = d + "beach_sol.h5";
  const test::Records depth = test::read_records(sol, "Simulation/Total_Water_Depth");
  const test::Records conc = test::read_records(sol, "Simulation/Concentration");
  const test::Records morph = test::read_records(sol, "Simulation/Morphology_Change");
  ASSERT_EQ(depth.error + conc.error + morph.error, "");
  const std::size_t n = kBeachColumns * kBeachRows, nrec = depth.times.size();
  ASSERT_EQ(nrec, 6u);
  ASSERT_EQ(conc.times.size(), nrec);
  ASSERT_EQ(morph.times.size(), nrec);

  // The tide wets and dries cells: at least six cells are wet at one output and dry at
  // another (a dry cell's depth is written as -999).
  int changing = 0;
  for (std::size_t i = 0; i < n; ++i) {
    bool wet = false, dry = false;
    for (std::size_t r = 0; r < nrec; ++r) (depth.values[r * n + i] > 0.0f ? wet : dry) = true;
    changing += wet && dry ? 1 : 0;
  }
  EXPECT_GE(changing, 6);

  // The budget of every step: the cumulative percent mass error stays below 1e-4 %, and the
  // sediment moved is far above the round-off of the sums (the cumulative erosion, in m^3 of
  // solid sediment).
  const auto cpe = beach_lines(console, " Cumulative Sediment Percent Mass Error: ", 1);
  const auto cum = beach_lines(console, " Cumulative ", 5);
  ASSERT_EQ(cpe.size(), 40u);
  ASSERT_EQ(cum.size(), cpe.size());
  for (std::size_t m = 0; m < cpe.size(); ++m)
    ASSERT_LT(std::fabs(cpe[m][0]), 1e-4) << "step " << m + 1;
  EXPECT_LT(cum.back()[2], -0.1);

  // At every output, the sediment in the bed since the start (from the output file) and in
  // the water (from the model's state), with the cumulative net efflux of the budget (printed
  // to four digits) at that time, are the water's at the start. Each output falls on every
  // eighth step.
  const auto& s = sed_def;
  const double solid = static_cast<double>(s.rhosed) * s.solidfrac;
  ASSERT_EQ(water.size(), cpe.size() + 1);
  std::vector<double> total(nrec, 0.0);
  double gross = 0.0;
  for (std::size_t r = 0; r < nrec; ++r) {
    double bed = 0.0, eroded = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double dz = morph.values[r * n + i];
      bed += solid * dz * A;
      eroded -= solid * std::min(dz, 0.0) * A;
    }
    gross = std::max(gross, eroded);
    const double efflux = r == 0 ? 0.0 : cum[8 * r - 1][1] * s.rhosed;
    total[r] = bed + water[8 * r] + efflux;
  }
  EXPECT_GT(gross, 100.0);
  for (std::size_t r = 0; r < nrec; ++r)
    EXPECT_NEAR(total[r], total[0], 1e-3 * gross)
        << "output " << r << " at " << depth.times[r] << " h, gross erosion " << gross << " kg";
}

}  // namespace
}  // namespace zor
