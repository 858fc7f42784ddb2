// Sediment mass of a closed basin through whole runs, from the solution file: a dam break over
// a movable bed of 0.2 mm sand erodes the bed, and the sediment settles again as the flow
// calms. No sediment enters or leaves, so at every output the sediment in the bed and in the
// water together is what the water held at the start:
//   rho_s (1 - n) sum(Morphology_Change A) + sum(Concentration h A) = sum(C0 h0 A)
// (the total-load correction factor is 1, so the water holds h C). The same basin is run with
// its bed 1 m and 11 m below the datum (the same hydraulics): the bed elevation is then
// stored ten times more coarsely, which must not cost any sediment. The global budget's
// cumulative error stays at round-off, and on a graded bed the layers under the bed together
// change as much as the bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "sediment/sed_def.h"
#include "support/plov_records.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace zor {
namespace {

constexpr int kColumns = 20, kRows = 3;
constexpr double kCell = 10.0;

struct MassCase {
  const char* name;
  double bed;   // depth of the flat bed below the datum (m)
  bool graded;  // three size classes in three layers, else one grain size
};

// The bed cards: one grain size, or three classes of 0.15, 0.2 and 0.3 mm in a mixing layer
// of 0.05 m over two layers of 0.5 m, each 30 % fine, 50 % medium and 20 % coarse.
std::string bed_cards(bool graded) {
  if (!graded) return "SEDIMENT_GRAIN_SIZE 0.2 mm\n";
  std::string c;
  for (const char* d : {"0.15", "0.2", "0.3"})
    c += std::string("SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER ") + d + "\nSEDIMENT_SIZE_CLASS_END\n";
  c += "BED_LAYERS_MAX_NUMBER 3\n";
  const char* thick[] = {"0.05", "0.5", "0.5"};
  for (int l = 1; l <= 3; ++l)
    c += "BED_LAYER_BEGIN\n  LAYER " + std::to_string(l) + "\n  THICKNESS " + thick[l - 1] +
         " m\n  FRACTIONS 3 0.3 0.5 0.2\nBED_LAYER_END\n";
  return c;
}

// 20 x 3 cells of 10 m, the bed `bed` m below the datum, the water 1.0 m above the bed's
// level + 1 m west of x = 100 m and 0.2 m east of it (levels shifted with the bed); 2 s
// steps for 0.2 h, output every 0.02 h.
std::string write_basin(const std::string& d, const MassCase& c) {
  CartGridDescription grid;
  for (int i = 1; i <= kColumns; ++i) grid.coordsi.push_back(kCell * i);
  for (int j = 1; j <= kRows; ++j) grid.coordsj.push_back(kCell * j);
  grid.celltypes.assign(kColumns * kRows, 1);
  grid.depth.assign(kColumns * kRows, static_cast<float>(c.bed));
  EXPECT_EQ(grid_write_cart_file(d + "basin_grid.h5", grid), "");
  LevelDescription level;
  level.step = true;
  level.xstep = 100.0;
  level.west = 1.0 - (c.bed - 1.0);
  level.east = 0.2 - (c.bed - 1.0);
  EXPECT_EQ(initcond_write_file(d + "basin_init.h5",
                                initcond_levels(kColumns, kRows, kCell, kCell, level)),
            "");
  std::string cards;
  for (const auto& l : grid_cart_cards("basin_grid.h5", "Grid")) cards += l + "\n";
  cards +=
      "INITIAL_CONDITION_FILE basin_init.h5\nWATER_PONDING ON\n"
      "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
      "CALC_SEDIMENT_TRANSPORT ON\n"
      "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1\nGLOBAL_SEDIMENT_BUDGET ON\n" +
      bed_cards(c.graded) +
      "HYDRO_TIMESTEP 2.0 sec\nDURATION_RUN 0.2 hrs\n"
      "TIME_LIST_1 1 0.0 0.2 0.02\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n"
      "WSE_OUT_TIMES_LIST 1\nTOTAL_DEPTH_OUTPUT ON\nEND_PARAMETERS\n";
  test::write_file(d + "basin.zrcards", cards);
  return d + "basin.zrcards";
}

// The values after `head` on every console line that starts with it.
std::vector<double> line_values(const std::string& console, const std::string& head) {
  std::vector<double> v;
  for (std::size_t at = console.find(head); at != std::string::npos;
       at = console.find(head, at + 1))
    v.push_back(std::stod(console.substr(at + head.size(), 12)));
  return v;
}

class SedimentMassRun : public test::RunTest {};

TEST_F(SedimentMassRun, ClosedBasinKeepsItsSedimentAtAnyDatum) {
  const MassCase cases[] = {{"one grain size, bed 1 m down", 1.0, false},
                            {"one grain size, bed 11 m down", 11.0, false},
                            {"graded, bed 1 m down", 1.0, true},
                            {"graded, bed 11 m down", 11.0, true}};
  for (const MassCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string d = dir.path().string() + "/";
    std::string console;
    ASSERT_EQ(test::run_program(write_basin(d, c), console), 0) << console;
    const auto& s = sed_def;
    const double solid = static_cast<double>(s.rhosed) * s.solidfrac;
    const double A = kCell * kCell;
    const std::string sol = d + "basin_sol.h5";
    const test::Records morph = test::read_records(sol, "Simulation/Morphology_Change");
    const test::Records conc = test::read_records(sol, "Simulation/Concentration");
    const test::Records depth = test::read_records(sol, "Simulation/Total_Water_Depth");
    ASSERT_EQ(morph.error + conc.error + depth.error, "");
    const std::size_t n = kColumns * kRows, nrec = morph.times.size();
    ASSERT_EQ(nrec, 11u);
    ASSERT_EQ(conc.times.size(), nrec);
    ASSERT_EQ(depth.times.size(), nrec);

    // Sediment in the bed (since the start) and in the water of each output, and the most bed
    // moved by then: the erosion summed over the cells that lost bed.
    std::vector<double> bed(nrec, 0.0), water(nrec, 0.0);
    double gross = 0.0;
    for (std::size_t r = 0; r < nrec; ++r) {
      double eroded = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        const double dz = morph.values[r * n + i];
        bed[r] += solid * dz * A;
        water[r] += static_cast<double>(conc.values[r * n + i]) * depth.values[r * n + i] * A;
        eroded -= solid * std::min(dz, 0.0) * A;
      }
      gross = std::max(gross, eroded);
    }
    // The bed eroded well beyond the rounding of the bed level, and took sediment up again.
    EXPECT_GT(gross, 10.0);
    EXPECT_GT(bed.back(), *std::min_element(bed.begin(), bed.end()) + 1e-3 * gross);
    for (std::size_t r = 0; r < nrec; ++r)
      EXPECT_NEAR(bed[r] + water[r], water[0], (c.graded ? 1e-5 : 2e-6) * gross)
          << "output " << r << " at " << morph.times[r] << " h: bed " << bed[r] << " kg, water "
          << water[r] << " kg, gross erosion " << gross << " kg";

    // The budget's cumulative percent mass error of every step: what the iterations leave
    // unconverged, nothing lost between the steps (the graded bed's sorting converges only to
    // its own tolerance).
    const auto cur = line_values(console, " Current Sediment Percent Mass Error: ");
    const auto cum = line_values(console, " Cumulative Sediment Percent Mass Error: ");
    ASSERT_EQ(cum.size(), 360u);
    ASSERT_EQ(cur.size(), cum.size());
    for (std::size_t m = 0; m < cum.size(); ++m) {
      ASSERT_LT(std::fabs(cum[m]), c.graded ? 1e-2 : 2e-4) << "step " << m + 1;
    }

    if (!c.graded) continue;
    // The layers under the bed together change as much as the bed, in every cell: the stack,
    // alike in every cell at the start, less the bed change since the start is the same
    // everywhere, and the bed changed by more than that in some cell.
    const auto& g = grid_def;
    auto stack = [&](int i) {
      double total = 0.0;
      for (int l = 1; l <= s.nlay; ++l) total += s.db(i, l);
      return total;
    };
    const double start = stack(1) - s.dzbcum(1);
    double moved = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      EXPECT_NEAR(stack(i) - s.dzbcum(i), start, 1e-6) << "cell " << i;
      moved = std::max(moved, std::fabs(s.dzbcum(i)));
    }
    EXPECT_GT(moved, 1e-5);
  }
}

}  // namespace
}  // namespace zor
