// Sediment mass of a closed basin through whole runs: a dam break over a movable bed of sand
// erodes the bed, and the sediment settles again as the flow calms (505 steps). No sediment
// enters or leaves, so at every output the sediment in the bed and in the water together is
// what the water held at the start; from the solution file:
//   rho_s (1 - n) sum(Morphology_Change A) + sum(Concentration h A) = sum(C0 h0 A)
// (the total-load correction factor is 1, so the water holds h C), within 1e-6 of the gross
// erosion (the most bed the outputs show eroded; they come close together while the bed erodes
// most). The same basin is run with its bed 1 m and 11 m below the datum (the same
// hydraulics): the bed elevation is then stored ten times more coarsely, which must not cost
// any sediment. The global budget's cumulative error stays below 1e-4 %. On a graded bed every
// size class keeps its sediment, its share of every bed layer plus its concentration, after
// every step; the class's bed comes from the model's state, the layer thicknesses and
// fractions kept in double (the solution file's "Thickness (l)" and "Fraction_0k (l)" hold
// them in single precision, a few grams of each class in a cell, more than the bound). And
// the layers together change as much as the bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "sediment/sed_def.h"
#include "support/cart_grid.h"
#include "support/plov_records.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace zor {
namespace {

constexpr int kColumns = 12, kRows = 3;
constexpr double kCell = 10.0;
constexpr int kOutputs = 14;         // every 0.002 h to 0.012 h, then every 0.04 h
constexpr double kMassTol = 1e-6;    // of the gross erosion
constexpr double kBudgetTol = 1e-4;  // percent

struct MassCase {
  const char* name;
  double bed;   // depth of the flat bed below the datum (m)
  bool graded;  // three size classes in three layers, else one grain size
};

// The bed cards: one grain size of 0.2 mm, or three classes of 0.15, 0.2 and 0.3 mm in a
// mixing layer of 0.05 m over two layers of 0.5 m, each 30 % fine, 50 % medium and 20 %
// coarse.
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

// 12 x 3 cells of 10 m, the bed `bed` m below the datum, the water 1.0 m above the bed's
// level + 1 m west of x = 60 m and 0.2 m east of it (levels shifted with the bed); 2 s steps
// for 0.28 h, output every 0.002 h to 0.012 h (while the bed erodes most), then every 0.04 h.
std::string write_basin(const std::string& d, const MassCase& c) {
  CartGridDescription grid =
      test::square_cell_grid(kColumns, kRows, kCell, static_cast<float>(c.bed));
  EXPECT_EQ(grid_write_cart_file(d + "basin_grid.h5", grid), "");
  LevelDescription level;
  level.step = true;
  level.xstep = 0.5 * kColumns * kCell;
  level.west = 1.0 - (c.bed - 1.0);
  level.east = 0.2 - (c.bed - 1.0);
  EXPECT_EQ(initcond_write_file(d + "basin_init.h5",
                                initcond_levels(kColumns, kRows, kCell, kCell, level)),
            "");
  std::string cards = test::grid_card_lines("basin_grid.h5");
  cards +=
      "INITIAL_CONDITION_FILE basin_init.h5\nWATER_PONDING ON\n"
      "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
      "CALC_SEDIMENT_TRANSPORT ON\n"
      "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1\nGLOBAL_SEDIMENT_BUDGET ON\n" +
      bed_cards(c.graded) +
      "HYDRO_TIMESTEP 2.0 sec\nDURATION_RUN 0.28 hrs\n"
      "TIME_LIST_1 2 0.0 0.012 0.002 0.04 0.28 0.04\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n"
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

// Sediment of one size class (kg) at one time, from the model's state: in the water, h C A
// over the cells; in the bed, rho_s (1 - n) A times the class's share of every layer; and the
// class's bed per cell, for its erosion since the start.
struct ClassMass {
  double water = 0.0, bed = 0.0;
  std::vector<double> cells;
};
ClassMass class_mass(int k) {
  const auto& s = sed_def;
  const auto& g = grid_def;
  const double solid = static_cast<double>(s.rhosed) * s.solidfrac;
  ClassMass m;
  for (int i = 1; i <= g.ncells; ++i) {
    const double A = g.areap(i);
    m.water += static_cast<double>(s.Ctk(i, k)) * flow_def.h(i) * A;
    double share = 0.0;
    for (int l = 1; l <= s.nlay; ++l) share += s.dbd(i, l) * s.pbkd(i, k, l);
    m.cells.push_back(solid * share * A);
    m.bed += m.cells.back();
  }
  return m;
}

class SedimentMassRun : public test::RunTest {
 protected:
  // Runs the program on `card` as main does; on a graded bed the sediment of every class after
  // the start and after every step is kept in `history` (one row per time, one entry per class).
  int run(const std::string& card, bool graded, std::string& console,
          std::vector<std::vector<ClassMass>>& history) {
    const char* argv[] = {"zor", card.c_str()};
    ConsoleCapture con;
    int status = 0;
    auto record = [&history] {
      std::vector<ClassMass> row;
      for (int k = 1; k <= sed_def.nsed; ++k) row.push_back(class_mass(k));
      history.push_back(row);
    };
    try {
      run_def = RunDef{};
      RUN_MODE_SETUP(2, argv);
      BANNER_PRINT();
      FeatureTable t = flow_feature_table();
      if (graded) {
        t.initialise = FeatureCall{"set up, then the classes' sediment", [&t, record] {
                                     flow_init(t);
                                     record();
                                   }};
        t.step_models.push_back(FeatureCall{"the classes' sediment", record});
      }
      // The layer thicknesses are checked after the run, before the flow arrays go.
      t.flow_dealloc = FeatureCall{"keep the state", [] {}};
      flow_time_loop(t);
      SIM_END_PRINT();
    } catch (const FatalStop&) {
      status = 1;
    }
    console = con.output();
    return status;
  }
};

TEST_F(SedimentMassRun, ClosedBasinKeepsItsSedimentAtAnyDatum) {
  const MassCase cases[] = {{"one grain size, bed 1 m down", 1.0, false},
                            {"one grain size, bed 11 m down", 11.0, false},
                            {"graded, bed 1 m down", 1.0, true},
                            {"graded, bed 11 m down", 11.0, true}};
  for (const MassCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string d = dir.path().string() + "/";
    std::string console;
    std::vector<std::vector<ClassMass>> history;
    ASSERT_EQ(run(write_basin(d, c), c.graded, console, history), 0) << console;
    const auto& s = sed_def;
    const double solid = static_cast<double>(s.rhosed) * s.solidfrac;
    const double A = kCell * kCell;
    const std::string sol = d + "basin_sol.h5";
    const test::Records morph = test::read_records(sol, "Simulation/Morphology_Change");
    const test::Records conc = test::read_records(sol, "Simulation/Concentration");
    const test::Records depth = test::read_records(sol, "Simulation/Total_Water_Depth");
    ASSERT_EQ(morph.error + conc.error + depth.error, "");
    const std::size_t n = kColumns * kRows, nrec = morph.times.size();
    ASSERT_EQ(nrec, static_cast<std::size_t>(kOutputs));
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
    const auto lowest = std::min_element(bed.begin(), bed.end());
    EXPECT_LT(lowest, bed.end() - 1) << "the bed still erodes at the end";
    EXPECT_GT(bed.back(), *lowest + 1e-2 * gross);
    for (std::size_t r = 0; r < nrec; ++r)
      EXPECT_NEAR(bed[r] + water[r], water[0], kMassTol * gross)
          << "output " << r << " at " << morph.times[r] << " h: bed " << bed[r] << " kg, water "
          << water[r] << " kg, gross erosion " << gross << " kg";

    // The budget's cumulative percent mass error of every step.
    const auto cur = line_values(console, " Current Sediment Percent Mass Error: ");
    const auto cum = line_values(console, " Cumulative Sediment Percent Mass Error: ");
    ASSERT_GE(cum.size(), 500u);  // every step of 2 s over 0.28 h
    ASSERT_EQ(cur.size(), cum.size());
    for (std::size_t m = 0; m < cum.size(); ++m)
      ASSERT_LT(std::fabs(cum[m]), kBudgetTol) << "step " << m + 1;

    if (!c.graded) continue;
    // Every size class keeps its sediment, after every step: what its share of the bed layers
    // lost since the start is in the water, within 1e-6 of the gross erosion. Each class took
    // part: its bed lost a good share of the gross erosion in the cells that lost any.
    ASSERT_EQ(history.size(), cum.size() + 1);
    for (int k = 1; k <= s.nsed; ++k) {
      const ClassMass& m0 = history[0][static_cast<std::size_t>(k - 1)];
      double gross_k = 0.0;
      for (const auto& row : history) {
        const ClassMass& m = row[static_cast<std::size_t>(k - 1)];
        double eroded = 0.0;
        for (std::size_t i = 0; i < m.cells.size(); ++i)
          eroded += std::max(m0.cells[i] - m.cells[i], 0.0);
        gross_k = std::max(gross_k, eroded);
      }
      EXPECT_GT(gross_k, 0.1 * gross) << "class " << k;
      for (std::size_t r = 0; r < history.size(); ++r) {
        const ClassMass& m = history[r][static_cast<std::size_t>(k - 1)];
        EXPECT_NEAR(m.bed + m.water, m0.bed + m0.water, kMassTol * gross)
            << "class " << k << " after step " << r << ": bed " << m.bed - m0.bed << " kg, water "
            << m.water - m0.water << " kg since the start, gross erosion " << gross << " kg";
      }
    }

    // The layers under the bed together change as much as the bed, in every cell: the stack,
    // alike in every cell at the start, less the bed change since the start is the same
    // everywhere (the file's bed change at the end), and the bed changed by more than that
    // in some cell.
    const auto& g = grid_def;
    auto stack = [&](int i) {
      double total = 0.0;
      for (int l = 1; l <= s.nlay; ++l) total += s.dbd(i, l);
      return total;
    };
    auto change = [&](int i) {
      return static_cast<double>(morph.values[(nrec - 1) * n + static_cast<std::size_t>(i - 1)]);
    };
    const double start = stack(1) - change(1);
    double moved = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      EXPECT_NEAR(stack(i) - change(i), start, 1e-6) << "cell " << i;
      moved = std::max(moved, std::fabs(change(i)));
    }
    EXPECT_GT(moved, 1e-5);
  }
}

}  // namespace
}  // namespace zor
