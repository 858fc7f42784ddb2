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
//
// The basin under the three-level time scheme, its steps halved once and doubled back, keeps
// every class's sediment after every step, and its budget balances in every step; without
// sediment, it keeps its salt under either scheme.
//
// A closed basin with a bank steeper than the angle of repose, on a graded bed: the bank slides
// in the first step and the dam break then works on it. Every class keeps its sediment after
// every step, slides included, and in every cell the layers change as much as the bed; the
// basin mirrored east to west gives the mirrored bed, layers and water.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "support/cart_grid.h"
#include "support/plov_records.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr int kColumns = 12, kRows = 3;
constexpr double kCell = 10.0;
constexpr int kOutputs = 14;           // every 0.002 h to 0.012 h, then every 0.04 h
constexpr double kMassTol = 1e-6;      // of the gross erosion
constexpr double kBudgetTol = 1e-4;    // percent
constexpr double kSeicheSlope = 0.01;  // of the water level at the seiche's start

struct MassCase {
  const char* name;
  double bed;   // depth of the flat bed below the datum (m)
  bool graded;  // three size classes in three layers, else one grain size
};

// The bed cards: one grain size of 0.2 mm, or three classes of 0.15, 0.2 and 0.3 mm in a
// mixing layer of 0.05 m over two layers of `lower` m (the set-up adds two more of the same),
// each 30 % fine, 50 % medium and 20 % coarse; or, with `differ`, the mixing layer 80 % fine,
// 15 % medium and 5 % coarse and the layers under it 5, 15 and 80 %.
std::string bed_cards(bool graded, const char* lower = "0.5", bool differ = false) {
  if (!graded) return "SEDIMENT_GRAIN_SIZE 0.2 mm\n";
  std::string c;
  for (const char* d : {"0.15", "0.2", "0.3"})
    c += std::string("SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER ") + d + "\nSEDIMENT_SIZE_CLASS_END\n";
  c += "BED_LAYERS_MAX_NUMBER 3\n";
  const char* thick[] = {"0.05", lower, lower};
  for (int l = 1; l <= 3; ++l) {
    const char* fractions = !differ ? "0.3 0.5 0.2" : l == 1 ? "0.8 0.15 0.05" : "0.05 0.15 0.8";
    c += "BED_LAYER_BEGIN\n  LAYER " + std::to_string(l) + "\n  THICKNESS " + thick[l - 1] +
         " m\n  FRACTIONS 3 " + fractions + "\nBED_LAYER_END\n";
  }
  return c;
}

// 12 x 3 cells of 10 m, the bed `bed` m below the datum, the water 1.0 m above the bed's
// level + 1 m west of x = 60 m and 0.2 m east of it (levels shifted with the bed), or with a
// `slope` the level rising by that much per m eastward, at the bed's level + 1 m in the
// middle: the grid (with the per-cell `datasets` beside the depth) and the start file in
// folder d, and the card lines that read them, with the start date.
std::string basin_files(
    const std::string& d, double bed,
    const std::vector<std::pair<std::string, std::vector<float>>>& datasets = {},
    double slope = 0.0) {
  CartGridDescription grid =
      test::square_cell_grid(kColumns, kRows, kCell, static_cast<float>(bed));
  grid.datasets = datasets;
  EXPECT_EQ(grid_write_cart_file(d + "basin_grid.h5", grid), "");
  LevelDescription level;
  level.step = true;
  level.xstep = 0.5 * kColumns * kCell;
  level.west = 1.0 - (bed - 1.0);
  level.east = 0.2 - (bed - 1.0);
  if (slope != 0.0) {
    level.step = false;
    level.sx = slope;
    level.l0 = -slope * 0.5 * kColumns * kCell - (bed - 1.0);
  }
  EXPECT_EQ(initcond_write_file(d + "basin_init.h5",
                                initcond_levels(kColumns, kRows, kCell, kCell, level)),
            "");
  return test::grid_card_lines("basin_grid.h5") +
         "INITIAL_CONDITION_FILE basin_init.h5\nWATER_PONDING ON\n"
         "STARTING_DATE_TIME 2013-06-17 00:00:00\n";
}

// The basin with a movable bed: 2 s steps for 0.28 h, output every 0.002 h to 0.012 h (while
// the bed erodes most), then every 0.04 h; `more` cards added at the end.
std::string write_basin(const std::string& d, const MassCase& c, const std::string& more = "") {
  std::string cards = basin_files(d, c.bed);
  cards +=
      "CALC_SEDIMENT_TRANSPORT ON\n"
      "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1\nGLOBAL_SEDIMENT_BUDGET ON\n" +
      bed_cards(c.graded) +
      "HYDRO_TIMESTEP 2.0 sec\nDURATION_RUN 0.28 hrs\n"
      "TIME_LIST_1 2 0.0 0.012 0.002 0.04 0.28 0.04\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n"
      "WSE_OUT_TIMES_LIST 1\nTOTAL_DEPTH_OUTPUT ON\n" +
      more + "END_PARAMETERS\n";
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

// The Balance, the last of the five volumes, of every budget line that starts with `head`
// followed by a number.
std::vector<double> balance_column(const std::string& console, const std::string& head) {
  std::vector<double> v;
  for (std::size_t at = console.find(head); at != std::string::npos;
       at = console.find(head, at + 1)) {
    const std::size_t from = at + head.size();
    const std::string line = console.substr(from, console.find('\n', from) - from);
    if (line.find_first_of("0123456789") != line.find_first_not_of(" -")) continue;
    v.push_back(std::stod(line.substr(line.find_last_of(' ') + 1)));
  }
  return v;
}

// Sediment of one size class (kg) at one time, from the model's state: in the water, h C A
// over the cells; in the bed, rho_s (1 - n) A times the class's share of every layer (a
// single-size bed: times its change since the start, kept in double); and the class's bed per
// cell, for its erosion since the start.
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
    double share = s.singlesize ? s.bed_change_since_start(i) : 0.0;
    for (int l = 1; l <= s.nlay && !s.singlesize; ++l)
      share += s.layer_thickness(i, l) * sed_layer_fraction(i, k, l);
    m.cells.push_back(solid * share * A);
    m.bed += m.cells.back();
  }
  return m;
}

// The sediment of every class, one row per recorded time.
using MassHistory = std::vector<std::vector<ClassMass>>;

// The most bed class k had lost by any recorded time (kg), summed over the cells that lost.
double class_gross_erosion(const MassHistory& history, int k) {
  const auto kk = static_cast<std::size_t>(k - 1);
  const ClassMass& m0 = history.front()[kk];
  double gross = 0.0;
  for (const auto& row : history) {
    double eroded = 0.0;
    for (std::size_t i = 0; i < m0.cells.size(); ++i)
      eroded += std::max(m0.cells[i] - row[kk].cells[i], 0.0);
    gross = std::max(gross, eroded);
  }
  return gross;
}

// Every class keeps its sediment at every recorded time: its bed and its water together hold
// what they held at the first, within `tol` kg.
void expect_classes_kept(const MassHistory& history, double tol) {
  for (std::size_t k = 0; k < history.front().size(); ++k) {
    const ClassMass& m0 = history.front()[k];
    for (std::size_t r = 0; r < history.size(); ++r) {
      const ClassMass& m = history[r][k];
      EXPECT_NEAR(m.bed + m.water, m0.bed + m0.water, tol)
          << "class " << k + 1 << " after step " << r << ": bed " << m.bed - m0.bed << " kg, water "
          << m.water - m0.water << " kg since the start";
    }
  }
}

class SedimentMassRun : public test::RunTest {
 protected:
  // Runs the program on `card` as main does; with `each_step` the sediment of every class after
  // the start and after every step is kept in `history` (one row per time, one entry per class),
  // and `also` is called beside.
  int run(const std::string& card, bool each_step, std::string& console, MassHistory& history,
          const std::function<void()>& also = nullptr) {
    auto record = [&history, also] {
      std::vector<ClassMass> row;
      for (int k = 1; sed_def.sedtrans && k <= sed_def.nsed; ++k) row.push_back(class_mass(k));
      history.push_back(row);
      if (also) also();
    };
    return test::run_program_with(card, console, [each_step, record](FeatureTable& t) {
      if (each_step) {
        t.initialise = FeatureCall{"set up, then the classes' sediment", [&t, record] {
                                     flow_init(t);
                                     record();
                                   }};
        t.step_models.push_back(FeatureCall{"the classes' sediment", record});
      }
      // The layer thicknesses are checked after the run, before the flow arrays go.
      t.flow_dealloc = FeatureCall{"keep the state", [] {}};
    });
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
    MassHistory history;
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
    for (int k = 1; k <= s.nsed; ++k)
      EXPECT_GT(class_gross_erosion(history, k), 0.1 * gross) << "class " << k;
    SCOPED_TRACE("gross erosion " + std::to_string(gross) + " kg");
    expect_classes_kept(history, kMassTol * gross);

    // The layers under the bed together change as much as the bed, in every cell: the stack,
    // alike in every cell at the start, less the bed change since the start is the same
    // everywhere (the file's bed change at the end), and the bed changed by more than that
    // in some cell.
    const auto& g = grid_def;
    auto stack = [&](int i) {
      double total = 0.0;
      for (int l = 1; l <= s.nlay; ++l) total += s.layer_thickness(i, l);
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

// ---- The three-level scheme ----

// The step after which the three-level runs report a slow step, so that the time-step control
// halves the next one (2 s to 1 s); it doubles the step back once the flow is quiet.
constexpr int kSlowStep = 150;

// Lengths and time levels of the steps of a run, and the slow step reported after kSlowStep.
struct StepLog {
  std::vector<double> dt;
  std::vector<int> levels;
  void operator()() {
    if (run_def.ntime == 0) return;  // the start
    dt.push_back(run_def.dtime);
    levels.push_back(run_def.ntlev);
    if (run_def.ntime == kSlowStep) run_def.convstat = 3;
  }
  // Steps that changed the step length (the first step counts as one).
  int changes() const {
    int n = 1;
    for (std::size_t m = 1; m < dt.size(); ++m) n += dt[m] != dt[m - 1];
    return n;
  }
};

// The closed basin under TEMPORAL_SCHEME THREE-LEVEL, whose concentration equation stores the
// second-order difference 1.5 S - 2 S1 + 0.5 S2 of the water's sediment S = h C while the water
// holds S: the difference from S - S1 sums over the steps to half the last step's change of S
// less half that of the first step, the one step that takes two levels: the halved step after
// kSlowStep and the step back to 2 s keep three levels of storage, as the water's do.
// After every step each class's bed and water, from the model's state, hold what they held at
// the start within 1e-6 of the class's gross erosion; the budget's lines balance in every
// step, the current one and the cumulative one (below 1e-4 %), so the current ones add up to
// the cumulative one.
TEST_F(SedimentMassRun, ThreeLevelSchemeKeepsEveryClass) {
  for (const MassCase& c :
       {MassCase{"one grain size", 1.0, false}, MassCase{"graded", 1.0, true}}) {
    SCOPED_TRACE(c.name);
    const std::string d = dir.path().string() + "/";
    std::string console;
    MassHistory history;
    StepLog steps;
    ASSERT_EQ(run(write_basin(d, c, "TEMPORAL_SCHEME THREE-LEVEL\n"), true, console, history,
                  std::ref(steps)),
              0)
        << console;
    ASSERT_GE(steps.dt.size(), 500u);
    ASSERT_EQ(history.size(), steps.dt.size() + 1);

    // The step after the slow one is halved, and the step returns to 2 s later on: the storage
    // keeps three levels across both changes, and every step but the first takes three.
    EXPECT_EQ(steps.levels.front(), 1);
    EXPECT_EQ(steps.dt[kSlowStep], 1.0);
    EXPECT_GE(steps.changes(), 3);
    for (std::size_t m = 1; m < steps.dt.size(); ++m)
      EXPECT_EQ(steps.levels[m], 2) << "step " << m + 1;

    double gross_all = 0.0;  // kg
    for (int k = 1; k <= sed_def.nsed; ++k) {
      SCOPED_TRACE("class " + std::to_string(k));
      const double gross = class_gross_erosion(history, k);
      EXPECT_GT(gross, 100.0);
      gross_all += gross;
      MassHistory of_class;
      for (const auto& row : history) of_class.push_back({row[static_cast<std::size_t>(k - 1)]});
      expect_classes_kept(of_class, kMassTol * gross);
    }

    // The budget: the cumulative error of every step, and the current balances (the last
    // value of each " Current " line) adding up to the cumulative one, within 1e-6 of the
    // gross erosion's volume of solid sediment.
    const auto cum = line_values(console, " Cumulative Sediment Percent Mass Error: ");
    ASSERT_EQ(cum.size(), steps.dt.size());
    for (std::size_t m = 0; m < cum.size(); ++m)
      ASSERT_LT(std::fabs(cum[m]), kBudgetTol) << "step " << m + 1;
    const auto current = balance_column(console, " Current   ");
    const auto cumulative = balance_column(console, " Cumulative ");
    ASSERT_EQ(current.size(), cum.size());
    ASSERT_EQ(cumulative.size(), cum.size());
    const double volume_tol = kMassTol * gross_all / sed_def.rhosed;
    double sum = 0.0;
    for (std::size_t m = 0; m < current.size(); ++m) {
      sum += current[m];
      ASSERT_NEAR(sum, cumulative[m], volume_tol) << "step " << m + 1;
    }
  }
}

// Salinity takes the flow's time scheme too: the basin without sediment, salinity rising from
// 7 ppt in the west column to 29 ppt in the east one, under two levels and under three (with
// the halved step). No salt enters or leaves, so the salt in the water, h S A summed over the
// cells from the model's state, stays what it was at the start after every step, within 2e-5
// of it (what the salinity solves leave, 6e-6 under two levels and 1.2e-5 under three after
// 505 steps, while the water's volume keeps to 2e-7): without a source, the three-level
// storage's lag behind the salt's change fades (to a third in each step), it leaves no offset.
// And the salt moved: the mean salinity of the west half changed by more than 1 ppt.
TEST_F(SedimentMassRun, ClosedBasinKeepsItsSaltUnderEitherScheme) {
  std::vector<float> salt;
  for (int r = 1; r <= kRows; ++r)
    for (int col = 1; col <= kColumns; ++col) salt.push_back(5.0f + 2.0f * col);
  for (const bool three : {false, true}) {
    SCOPED_TRACE(three ? "three levels" : "two levels");
    const std::string d = dir.path().string() + "/";
    const std::string cards = basin_files(d, 1.0, {{"Salinity", salt}}) +
                              "CALC_SALINITY ON\n"
                              "SALINITY_IC_DATASET basin_grid.h5 \"Grid/Datasets/Salinity\"\n"
                              "HYDRO_TIMESTEP 2.0 sec\nDURATION_RUN 0.28 hrs\n" +
                              (three ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "") + "END_PARAMETERS\n";
    test::write_file(d + "salt.zrcards", cards);
    // Salt (kg at 1 ppt = 1 kg/m^3) of the whole basin and of its west half.
    std::vector<double> total, west_mean;
    StepLog steps;
    auto record = [&] {
      const auto& g = grid_def;
      double m = 0.0, west = 0.0;
      int nwest = 0;
      for (int i = 1; i <= g.ncells; ++i) {
        m += static_cast<double>(flow_def.h(i)) * sal_def.sal(i) * g.areap(i);
        if (g.x(i) < 0.5 * kColumns * kCell) {
          west += sal_def.sal(i);
          ++nwest;
        }
      }
      total.push_back(m);
      west_mean.push_back(west / nwest);
      if (three) steps();
    };
    std::string console;
    MassHistory no_sediment;
    ASSERT_EQ(run(d + "salt.zrcards", true, console, no_sediment, record), 0) << console;
    ASSERT_GE(total.size(), 501u);
    if (three) {
      EXPECT_EQ(steps.levels[kSlowStep], 2);
      EXPECT_GE(steps.changes(), 3);
    }
    double moved = 0.0;
    for (const double w : west_mean) moved = std::max(moved, std::fabs(w - west_mean.front()));
    EXPECT_GT(moved, 1.0);
    for (std::size_t m = 0; m < total.size(); ++m)
      ASSERT_NEAR(total[m], total.front(), 2e-5 * total.front()) << "after step " << m;
  }
}

// The concentration keeps the accuracy of its scheme. A seiche over the basin's sand, the water
// level sloping 0.01 from -0.6 m to +0.6 m across it at the start, for 36 s with steps of 2, 1,
// 0.5 and 0.25 s, and of 0.125 s for the reference, under two levels and under three: the
// error of the concentration at 36 s (up to 1.1 kg/m^3), the largest over the cells against
// the reference of the same scheme, falls with every halving of the step, by more than 1.8
// times under three levels, and at every step it is less than half the two-level error. (The
// sediment step follows the flow step and moves the bed the next flow step stands on, so the
// coupled run is not second order as a whole: the three-level errors fall 2.2 to 2.5 times per
// halving, the two-level ones 1.9 to 2.9 times; the bed's share of the storage's lag leaves
// them as they were, within 0.1 %.)
TEST_F(SedimentMassRun, ThreeLevelConcentrationKeepsItsAccuracy) {
  const double steps[] = {2.0, 1.0, 0.5, 0.25, 0.125};
  std::vector<std::vector<double>> errors;  // two levels, then three
  for (const bool three : {false, true}) {
    SCOPED_TRACE(three ? "three levels" : "two levels");
    std::vector<std::vector<float>> ends;
    for (const double dt : steps) {
      const std::string d = dir.path().string() + "/";
      const std::string cards = basin_files(d, 1.0, {}, kSeicheSlope) +
                                "CALC_SEDIMENT_TRANSPORT ON\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 1\n" +
                                bed_cards(false) + "HYDRO_TIMESTEP " + std::to_string(dt) +
                                " sec\nDURATION_RUN 0.01 hrs\n" +
                                (three ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "") + "END_PARAMETERS\n";
      test::write_file(d + "scour.zrcards", cards);
      std::string console;
      MassHistory none;
      ASSERT_EQ(run(d + "scour.zrcards", false, console, none), 0) << console;
      EXPECT_NEAR(run_def.timesec, 36.0, 1e-6);
      std::vector<float> c;
      for (int i = 1; i <= grid_def.ncells; ++i) c.push_back(sed_def.Ctk(i, 1));
      ends.push_back(c);
    }
    std::vector<double> err;
    for (std::size_t r = 0; r + 1 < ends.size(); ++r) {
      double e = 0.0;
      for (std::size_t i = 0; i < ends[r].size(); ++i)
        e = std::max(e, std::fabs(static_cast<double>(ends[r][i]) - ends.back()[i]));
      err.push_back(e);
    }
    EXPECT_GT(*std::max_element(ends.back().begin(), ends.back().end()), 0.5f);
    errors.push_back(err);
  }
  const auto& two = errors[0];
  const auto& three = errors[1];
  for (std::size_t r = 0; r < three.size(); ++r) {
    EXPECT_LT(three[r], 0.5 * two[r]) << "step " << steps[r] << " s";
    if (r == 0) continue;
    EXPECT_GT(three[r - 1], 1.8 * three[r]) << "step " << steps[r] << " s";
    EXPECT_GT(two[r - 1], two[r]) << "step " << steps[r] << " s";
  }
}

// ---- A bank that slides ----

// The basin's 12 x 3 cells of 10 m with a bank: the bed 1 m below the datum in the west half and
// 9 m in the east half, a drop of 8 m between centres 10 m apart (38.7 degrees, steeper than the
// default repose angle of 32 degrees), the water at 1.0 m west of x = 60 m and at 0.2 m east of
// it; mirrored, east and west change places. Avalanching with its defaults (relaxation 0.1, at
// most 200 iterations): the bank comes to rest in the first step, after about 95 iterations. The
// graded bed of the basin with layers of 1.5 m under the mixing layer, which may grow to 3 m, so
// that layer 2 takes the slide (0.875 m off the top of the bank, as much onto its foot) without
// merging with the layers below, and what the layers hold is all there is of each class. 2 s
// steps for 0.05 h, output every 0.01 h. `below` lowers the whole basin, water and bed, by that
// many metres; with `differ` the mixing layer and the layers under it differ (bed_cards).
std::string write_bank(const std::string& d, bool mirrored, double below, bool differ) {
  CartGridDescription grid = test::square_cell_grid(kColumns, kRows, kCell, 0.0f);
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c) {
      const int from_west = mirrored ? kColumns + 1 - c : c;
      grid.depth[static_cast<std::size_t>((r - 1) * kColumns + c - 1)] =
          static_cast<float>((from_west <= kColumns / 2 ? 1.0 : 9.0) + below);
    }
  EXPECT_EQ(grid_write_cart_file(d + "bank_grid.h5", grid), "");
  LevelDescription level;
  level.step = true;
  level.xstep = 0.5 * kColumns * kCell;
  level.west = (mirrored ? 0.2 : 1.0) - below;
  level.east = (mirrored ? 1.0 : 0.2) - below;
  EXPECT_EQ(initcond_write_file(d + "bank_init.h5",
                                initcond_levels(kColumns, kRows, kCell, kCell, level)),
            "");
  std::string cards = test::grid_card_lines("bank_grid.h5");
  cards +=
      "INITIAL_CONDITION_FILE bank_init.h5\nWATER_PONDING ON\n"
      "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
      "CALC_SEDIMENT_TRANSPORT ON\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 1\n"
      "USE_AVALANCHING ON\nBED_LAYERS_MAX_THICKNESS 3.0 m\n" +
      bed_cards(true, "1.5", differ) +
      "HYDRO_TIMESTEP 2.0 sec\nDURATION_RUN 0.05 hrs\n"
      "TIME_LIST_1 1 0.0 0.05 0.01\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n"
      "WSE_OUT_TIMES_LIST 1\nEND_PARAMETERS\n";
  test::write_file(d + "bank.zrcards", cards);
  return d + "bank.zrcards";
}

// Thickness of the layers of cell i (m), from the model's state kept in double.
double layer_stack(int i) {
  double t = 0.0;
  for (int l = 1; l <= sed_def.nlay; ++l) t += sed_def.layer_thickness(i, l);
  return t;
}

// The end of a bank run: per cell its centre, the bed change, the water level, the sediment of each
// class in its layers and in its water.
struct BankEnd {
  std::vector<double> x, y, dz, level;
  std::vector<std::vector<double>> bed, water;
};

// The mirrored basin (b) ends as the mirror image of the other (a), x mirrored about the middle
// of the basin, to round-off although its cells and faces are visited in the other order: each
// cell's bed change within 1e-8 m, the sediment of every class in its layers within that much
// bed, and in its water within 1e-5 of the most any cell's water holds (concentrations are single
// precision).
void expect_mirrored(const BankEnd& a, const BankEnd& b) {
  const double bed_tol =
      1e-8 * static_cast<double>(sed_def.rhosed) * sed_def.solidfrac * kCell * kCell;
  double water_most = 0.0;
  for (const auto& w : a.water)
    water_most = std::max(water_most, *std::max_element(w.begin(), w.end()));
  const double xmid =
      *std::min_element(a.x.begin(), a.x.end()) + *std::max_element(a.x.begin(), a.x.end());
  for (std::size_t i = 0; i < a.x.size(); ++i) {
    std::size_t j = 0;
    while (j < b.x.size() &&
           (std::fabs(b.x[j] - (xmid - a.x[i])) > 1e-3 || std::fabs(b.y[j] - a.y[i]) > 1e-3))
      ++j;
    ASSERT_LT(j, b.x.size()) << "no mirror of cell " << i + 1;
    EXPECT_NEAR(a.dz[i], b.dz[j], 1e-8) << "cell " << i + 1 << " and its mirror " << j + 1;
    for (std::size_t k = 0; k < a.bed.size(); ++k) {
      EXPECT_NEAR(a.bed[k][i], b.bed[k][j], bed_tol)
          << "class " << k + 1 << ", cell " << i + 1 << " and its mirror " << j + 1;
      EXPECT_NEAR(a.water[k][i], b.water[k][j], 1e-5 * water_most)
          << "class " << k + 1 << ", cell " << i + 1 << " and its mirror " << j + 1;
    }
  }
  EXPECT_GT(water_most, 1.0);
}

TEST_F(SedimentMassRun, SlidingBankKeepsEveryClassAndItsLayersFollow) {
  std::vector<BankEnd> ends;
  // As drawn and mirrored with the bank's top 1 m below the datum, and as drawn with it 11 m
  // below (bed 11 to 19 m down), where a single-precision bed keeps only about 1e-6 m; and as
  // drawn and mirrored with a mixing layer unlike the layers under it, so that the 0.875 m slide
  // carries mostly the layers' sand (0.05 m of 80/15/5 %, 0.825 m of 5/15/80 %); and as drawn 31 m
  // below (water at -29.8 m, further below the datum than the default water-level limit of 20 m
  // reaches: a basin below its datum is no divergence).
  struct Bank {
    bool mirrored;
    double below;
    bool differ;
  };
  const Bank banks[] = {{false, 0.0, false}, {true, 0.0, false}, {false, 10.0, false},
                        {false, 0.0, true},  {true, 0.0, true},  {false, 30.0, false}};
  for (const Bank bank : banks) {
    const bool mirrored = bank.mirrored;
    SCOPED_TRACE(std::string(mirrored ? "mirrored" : "as drawn") + ", " +
                 std::to_string(bank.below) + " m lower" +
                 (bank.differ ? ", layers unlike the mixing layer" : ""));
    const std::string d = dir.path().string() + "/";
    // After the start and after every step: the bed change and the layers' thickness of every
    // cell, and whether avalanching moved the bed in the step.
    std::vector<std::vector<double>> change, stack;
    std::vector<double> hours;
    int slides = 0;
    // How far a layer's fractions sum from 1 at the start: the card values are single precision
    // (0.3 + 0.5 + 0.2 as floats sum to 1 + 1.5e-8).
    double start_off = -1.0;
    auto also = [&] {
      const auto& s = sed_def;
      std::vector<double> dz, st;
      bool slid = false;
      for (int i = 1; i <= grid_def.ncells; ++i) {
        dz.push_back(s.bed_change_since_start(i));
        st.push_back(layer_stack(i));
        for (int k = 1; k <= s.nsed && !s.dzbkaval.empty(); ++k)
          slid = slid || s.dzbkaval(i, k) != 0.0;
      }
      // Every fraction of every layer lies in 0 .. 1, and a layer's fractions sum to 1 within
      // 1e-8 beyond the start's rounding (the water's sorting of the mixing layer works on
      // single-precision fractions and changes; the slides keep the sums to round-off).
      double off = 0.0;
      for (int i = 1; i <= grid_def.ncells; ++i)
        for (int l = 1; l <= s.nlay; ++l) {
          double sum = 0.0;
          for (int k = 1; k <= s.nsed; ++k) {
            const double f = sed_layer_fraction(i, k, l);
            EXPECT_TRUE(f >= 0.0 && f <= 1.0) << "cell " << i << ", layer " << l << ", class " << k
                                              << ": " << f << " at " << run_def.timehrs << " h";
            sum += f;
          }
          if (start_off >= 0.0) {
            EXPECT_NEAR(sum, 1.0, start_off + 1e-8)
                << "cell " << i << ", layer " << l << " at " << run_def.timehrs << " h";
          }
          off = std::max(off, std::fabs(sum - 1.0));
        }
      if (start_off < 0.0) start_off = off;
      change.push_back(dz);
      stack.push_back(st);
      hours.push_back(run_def.timehrs);
      slides += slid;
    };
    std::string console;
    MassHistory history;
    ASSERT_EQ(run(write_bank(d, mirrored, bank.below, bank.differ), true, console, history, also),
              0)
        << console;
    const auto& s = sed_def;
    const auto& g = grid_def;
    ASSERT_GE(history.size(), 91u);  // the start and 90 steps of 2 s
    ASSERT_EQ(change.size(), history.size());
    const double solid = static_cast<double>(s.rhosed) * s.solidfrac;
    const double A = kCell * kCell;

    // The top of the bank slid 0.875 m in the first step: (8 - 10 tan 32 deg) / 2.
    const int top = mirrored ? 7 : 6;
    for (int r = 1; r <= kRows; ++r)
      EXPECT_NEAR(change[1][static_cast<std::size_t>((r - 1) * kColumns + top - 1)], -0.8753, 0.005)
          << "row " << r;
    EXPECT_GE(slides, 1);

    // In every cell after every step the layers changed as much as the bed; the most bed any
    // step showed eroded.
    double gross = 0.0;
    for (std::size_t t = 0; t < change.size(); ++t) {
      double eroded = 0.0;
      for (std::size_t i = 0; i < change[t].size(); ++i) {
        EXPECT_NEAR(stack[t][i] - stack[0][i], change[t][i], 1e-6)
            << "cell " << i + 1 << " after step " << t;
        eroded -= solid * std::min(change[t][i], 0.0) * A;
      }
      gross = std::max(gross, eroded);
    }
    // And the bed at each output, as the file holds it.
    const test::Records morph =
        test::read_records(d + "bank_sol.h5", "Simulation/Morphology_Change");
    ASSERT_EQ(morph.error, "");
    ASSERT_EQ(morph.times.size(), 6u);
    const std::size_t n = kColumns * kRows;
    for (std::size_t r = 0; r < morph.times.size(); ++r) {
      std::size_t t = 0;
      while (t < hours.size() && std::fabs(hours[t] - morph.times[r]) > 1e-6) ++t;
      ASSERT_LT(t, hours.size()) << "no step ends at " << morph.times[r] << " h";
      for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(stack[t][i] - stack[0][i], morph.values[r * n + i], 1e-6)
            << "cell " << i + 1 << " at " << morph.times[r] << " h";
    }

    // Every class keeps its sediment after every step, slides included, within 1e-6 of the
    // gross erosion; each class slid with the bank.
    EXPECT_GT(gross, 0.8 * solid * A * kRows);
    for (int k = 1; k <= s.nsed; ++k) {
      const ClassMass& m0 = history[0][static_cast<std::size_t>(k - 1)];
      for (std::size_t t = 0; t < history.size(); ++t) {
        const ClassMass& m = history[t][static_cast<std::size_t>(k - 1)];
        EXPECT_NEAR(m.bed + m.water, m0.bed + m0.water, kMassTol * gross)
            << "class " << k << " after step " << t << ": bed " << m.bed - m0.bed << " kg, water "
            << m.water - m0.water << " kg since the start, gross erosion " << gross << " kg";
      }
      const ClassMass& m1 = history[1][static_cast<std::size_t>(k - 1)];
      const double top_lost =
          m0.cells[static_cast<std::size_t>(top - 1)] - m1.cells[static_cast<std::size_t>(top - 1)];
      EXPECT_GT(top_lost, 0.1 * solid * A * 0.8) << "class " << k;
    }

    BankEnd e;
    for (int i = 1; i <= g.ncells; ++i) {
      e.x.push_back(g.x(i));
      e.y.push_back(g.y(i));
      e.dz.push_back(s.bed_change_since_start(i));
      e.level.push_back(level_of(flow_def.p(i)));
    }
    for (int k = 1; k <= s.nsed; ++k) {
      const ClassMass m = class_mass(k);
      e.bed.push_back(m.cells);
      std::vector<double> w;
      for (int i = 1; i <= g.ncells; ++i) w.push_back(s.Ctk(i, k) * flow_def.h(i) * A);
      e.water.push_back(w);
    }
    ends.push_back(e);
  }

  // Each mirrored basin ends as the mirror image of the other, the layers alike and unlike the
  // mixing layer.
  for (const std::size_t first : {std::size_t{0}, std::size_t{3}}) {
    SCOPED_TRACE(first == 0 ? "layers alike" : "layers unlike the mixing layer");
    expect_mirrored(ends[first], ends[first + 1]);
  }

  // The basin lowered 10 m and 30 m ends as the one at the datum lowered as much: the same
  // hydraulics and sediment on a bed and levels stored more coarsely (a single-precision level
  // 31 m below the datum keeps about 2e-6 m, 9.81 x 31 m of pressure about 2e-5 m^2/s^2, and
  // the slide and the erosion after it carry that rounding on). Each cell's bed change within
  // 5e-5 m, a hundredth of what the slide check above allows (the basin 10 m lower differs by
  // up to 2.6e-5 m, the one 30 m lower by no more), and its level within 1e-4 m.
  const BankEnd& a = ends[0];
  for (std::size_t run = 1; run < ends.size(); ++run) {
    const double below = banks[run].below;
    if (below == 0.0) continue;
    const BankEnd& low = ends[run];
    SCOPED_TRACE(std::to_string(below) + " m lower");
    for (std::size_t i = 0; i < a.x.size(); ++i) {
      EXPECT_NEAR(low.dz[i], a.dz[i], 5e-5) << "cell " << i + 1;
      EXPECT_NEAR(low.level[i] + below, a.level[i], 1e-4) << "cell " << i + 1;
    }
  }
}

}  // namespace
}  // namespace zor
