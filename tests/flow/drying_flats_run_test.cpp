// Whole runs in which cells dry and wet again: a record shows a cell wet exactly when the water
// it holds, max(0, p/g - zb), reaches the drying depth, and its depth as the level minus the
// bed; a dry cell holds less than the drying depth; and the basin keeps its water, summed from
// the model's state over every cell, wet or dry.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "boundary/bnd_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "flow/step_fixture.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "run/feature_table.h"
#include "support/cart_grid.h"
#include "support/grid_zoo.h"
#include "support/plov_records.h"
#include "support/run_fixture.h"
#include "support/salt_basin.h"
#include "support/test_support.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {
namespace {

// The state after every step of a run (outputs included), as a test sees it.
struct StepLook {
  int steps = 0;
  double inflow = 0.0;       // water the flux boundaries brought in (m^3), step by step
  double water_error = 0.0;  // largest |water - (start + inflow)| (m^3)
  std::string dry_full;      // first dry cell holding the drying depth or more
  int dry_full_steps = 0;    // cell-steps ending dry while holding the drying depth or more
  std::string wet_empty;     // first wet cell holding no water
  int wet_empty_steps = 0;   // cell-steps ending wet while holding no water
};

// The water of the basin, summed from the model's state over every cell, wet or dry (m^3).
double water_of_state() {
  const auto& g = grid_def;
  double v = 0.0;
  for (int i = 1; i <= g.ncells; ++i) v += water_held(i) * g.areap(i);
  return v;
}

// The water the time scheme keeps in the basin after a step, summed from the model's state over
// every cell (m^3): c V - c2 V1, V the water a cell holds and V1 what it held at the level
// before (two levels: c = 1, c2 = 0, the water itself). Every step's continuity,
// c V - c1 V1 + c2 V2 = dt (In - Out) with c1 = c + c2, makes it change by what crossed the
// boundary whatever the step's length. The water itself, V = kept - c2 (V - V1), still holds c2
// times the last step's change, which depends on the lengths of the last steps: at slack water
// after a day of the flats' tide, 2.4e-4 of the prism after steps of 300 s, 1.2e-4 after two of
// 150 s and one of 300 s. A step shorter than the span of that memory takes only its share of
// it and carries the rest on (p2 = p1 - r (p1 - pmem)): the water kept holds that rest too,
// c2 (p2 - pmem)/g (0 where the step took the whole memory).
double kept_water() {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const bool three = run_def.wtsch > 1.0e-4f;
  const double c = three ? hydro_def.ctl : 1.0, c2 = three ? hydro_def.ctl2 : 0.0;
  const bool carry = three && run_def.ntlev == 2 && f.pmem.size() >= g.ncells;
  double v = 0.0;
  for (int i = 1; i <= g.ncells; ++i) {
    const double carried = carry ? c2 * (static_cast<double>(f.p2(i)) - f.pmem(i)) / kGravD : 0.0;
    v += (c * water_held(i) - c2 * held_depth_of(f.p1(i), g.zb(i)) + carried) * g.areap(i);
  }
  return v;
}

// What the flux boundaries brought in over the step just finished (m^3): the face fluxes of
// their cells as the step applied them, times the step.
double boundary_inflow_of_step() {
  const auto& b = bnd_def;
  double q = 0.0;
  for (int ib = 1; ib <= b.nfluxbnd; ++ib) {
    const auto& s = b.fluxbnd(ib);
    for (int j = 1; j <= s.ncells; ++j) q -= flow_def.flux(s.cells(j), s.faces(j));
  }
  return q * run_def.dtime;
}

std::string cell_text(int i) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  return "cell " + std::to_string(i) + " at t = " + std::to_string(run_def.timehrs) + " h: wet " +
         std::to_string(f.iwet(i)) + ", level " + std::to_string(level_of(f.p(i))) + ", bed " +
         std::to_string(g.zb(i)) + ", water held " + std::to_string(water_held(i));
}

// Levels, velocities and working depths of every cell, one after the other.
std::vector<float> flow_state() {
  std::vector<float> out;
  const auto& f = flow_def;
  for (const auto* a : {&f.p, &f.u, &f.v, &f.h})
    out.insert(out.end(), a->data(), a->data() + a->size());
  return out;
}

// Water a cell holds that counts as none (m): the rounding of its single-precision level. A
// level of a few metres rounds to 2.4e-7 m (the spacing of floats at 2 m), and a cell the step
// empties to its bed stands on it or within that rounding above it.
constexpr float kNoWater = 1e-6f;

// The flags of the step just finished against the water each cell holds: a dry cell holds less
// than the drying depth, and a wet cell holds water.
void look_at_flags(StepLook& look) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const float hmin = hydro_def.hmin;
  for (int i = 1; i <= g.ncells; ++i) {
    const float held = water_held(i);
    if (f.iwet(i) == 0 && !(held < hmin)) {
      ++look.dry_full_steps;
      if (look.dry_full.empty()) look.dry_full = cell_text(i);
    }
    if (f.iwet(i) == 1 && held < kNoWater) {
      ++look.wet_empty_steps;
      if (look.wet_empty.empty()) look.wet_empty = cell_text(i);
    }
  }
}

// The largest level step between two wet neighbours in the flats' deep water (the cells of the
// deep columns west of x = 300 m, whose bed lies 4 m below the datum; on a mesh those whose
// nodes all lie there) after a step, gathered into `gap`, with the two cells in `where`.
bool in_deep_water(int i) { return grid_def.zb(i) < -3.999f; }
void look_at_deep_water(float& gap, std::string& where) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  for (int i = 1; i <= g.ncells; ++i) {
    if (!in_deep_water(i) || f.iwet(i) != 1) continue;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      if (n > g.ncells || !in_deep_water(n) || f.iwet(n) != 1) continue;
      const float step = std::fabs(level_of(f.p(i)) - level_of(f.p(n)));
      if (step > gap) {
        gap = step;
        where = cell_text(i) + " against " + cell_text(n);
      }
    }
  }
}

class DryingRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    omp_set_num_threads(1);
    d = dir.path().string() + "/";
  }

  // Runs the card file `cards` (written as `stem`.zrcards); `step` sees the state after every
  // step, once the step's outputs are written.
  // `look.inflow` gathers what the flux boundaries brought in, read from the step's fluxes
  // before the transports and the end-of-step flags use them. `states` keeps the water every
  // cell holds at the start and after every step.
  int run(const std::string& stem, const std::string& cards, StepLook& look,
          const std::function<void()>& step) {
    test::write_file(d + stem + ".zrcards", cards);
    states.clear();
    return test::run_program_with(d + stem + ".zrcards", console, [&](FeatureTable& t) {
      const auto initialise = t.initialise.run;
      t.initialise.run = [this, initialise] {
        initialise();
        keep_state();
      };
      t.step_models.insert(t.step_models.begin(),
                           FeatureCall{"the boundary inflow of the step",
                                       [&] { look.inflow += boundary_inflow_of_step(); }});
      t.step_output.push_back(FeatureCall{"the water held", [this] { keep_state(); }});
      t.step_output.push_back(FeatureCall{"the state of the step", step});
    });
  }

  // The model's state at one time: the water each cell holds and the flags its step computed.
  struct HeldState {
    double hours = 0.0;
    std::vector<float> held;
    std::vector<int> computed_wet;
  };
  std::vector<HeldState> states;
  void keep_state() {
    const auto& g = grid_def;
    HeldState s{run_def.timehrs, {}, {}};
    for (int i = 1; i <= g.ncells; ++i) {
      s.held.push_back(water_held(i));
      s.computed_wet.push_back(flow_def.iwet(i));
    }
    states.push_back(std::move(s));
  }

  // Every record of Total_Water_Depth against Water_Elevation minus the bed, and against the
  // water the model's state held at the record's time, cell by cell: a cell is shown wet when
  // the water it holds reaches the drying depth `hmin` (a cell its step left with less is dry in
  // the record), and then its depth is its level over its bed; a dry cell shows neither (the
  // null value in both) and holds less than the drying depth, unless its step did not compute
  // it (the sliver rules dry cells that hold more).
  void check_depth_records(const std::string& stem, const std::vector<float>& bed, float hmin) {
    const test::Records depth =
        test::read_records(d + stem + "_sol.h5", "Simulation/Total_Water_Depth");
    const test::Records level =
        test::read_records(d + stem + "_sol.h5", "Simulation/Water_Elevation");
    ASSERT_EQ(depth.error, "");
    ASSERT_EQ(level.error, "");
    ASSERT_GE(depth.times.size(), 2u);
    ASSERT_EQ(depth.values.size(), level.values.size());
    const std::size_t n = bed.size();
    ASSERT_EQ(depth.values.size(), depth.times.size() * n);
    int wrong = 0;
    for (std::size_t r = 0; r < depth.times.size(); ++r) {
      const auto at = std::find_if(states.begin(), states.end(), [&](const HeldState& s) {
        return std::fabs(s.hours - depth.times[r]) < 1e-6;
      });
      ASSERT_NE(at, states.end()) << "no step ends at the record at " << depth.times[r] << " h";
      ASSERT_EQ(at->held.size(), n);
      for (std::size_t c = 0; c < n; ++c) {
        const float h = depth.values[r * n + c], eta = level.values[r * n + c];
        const float held = at->held[c];
        const bool dry = eta == kNullValue;
        const bool ok =
            dry ? h == kNullValue && (held < hmin || at->computed_wet[c] == 0)
                : std::fabs(h - (eta - bed[c])) <= 2e-6f && !(held < hmin) && h > hmin - 2e-6f;
        if (!ok && ++wrong <= 3)
          ADD_FAILURE() << "record at " << depth.times[r] << " h, cell " << c + 1 << ": depth " << h
                        << ", level " << eta << ", bed " << bed[c] << ", water held " << held
                        << ", computed wet " << at->computed_wet[c];
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  std::string d, console;
};

// ---- Draining flats ----
//
// A basin of 30 x 15 cells of 100 m: columns 1-3 4 m deep, a channel (rows 7-9) from 4 m deep
// to 1.5 m, flats east of column 3 with their bed rising from 0.5 m below the datum (column 4)
// to 0.8 m above it (column 30). It fills and empties through a flux boundary on its west side,
// Q = 350 sin(2 pi (t + 6 h) / 12 h) m^3/s: the tide begun at its high water, with the basin
// at 0.6 m, so that the flats drain onto the deep columns within the run. The drying depth is
// 0.01 m.
constexpr int kFlatsNi = 30, kFlatsNj = 15;
constexpr double kFlatsDx = 100.0;

float flats_bed(int i, int j) {
  if (i <= 3) return -4.0f;
  if (j >= 7 && j <= 9) return static_cast<float>(-4.0 + 2.5 * (i - 3) / 27.0);
  return static_cast<float>(-0.5 + 1.3 * (i - 4) / 26.0);
}

// The tidal prism: the water the boundary brings in over the half tide from low to high water,
// 350 m^3/s x 12 h / pi.
constexpr double kFlatsPrism = 350.0 * 12.0 * 3600.0 / 3.14159265358979;

// Writes the flats' grid (fl_grid.h5), a still level `level` (fl_init.h5), the west string
// (west.bid) and the tide Q = 350 sin(2 pi (t + phase) / 12 h) m^3/s over 24 h (tide.xys); returns
// the beds, cell by cell.
std::vector<float> write_flats(const std::string& d, double level, double phase) {
  CartGridDescription grid = test::square_cell_grid(kFlatsNi, kFlatsNj, kFlatsDx, 0.0f);
  std::vector<float> bed;
  for (int j = 1; j <= kFlatsNj; ++j)
    for (int i = 1; i <= kFlatsNi; ++i) bed.push_back(flats_bed(i, j));
  for (std::size_t c = 0; c < bed.size(); ++c) grid.depth[c] = -bed[c];
  EXPECT_EQ(grid_write_cart_file(d + "fl_grid.h5", grid), "");
  LevelDescription still;
  still.l0 = level;
  EXPECT_EQ(initcond_write_file(d + "fl_init.h5",
                                initcond_levels(kFlatsNi, kFlatsNj, kFlatsDx, kFlatsDx, still)),
            "");
  std::string west = "1\n15\n";
  for (int j = 0; j < kFlatsNj; ++j) west += std::to_string(1 + kFlatsNi * j) + " ";
  test::write_file(d + "west.bid", west + "\n");
  std::string tide = "XY1 1 289 tide\n";
  for (int k = 0; k <= 288; ++k) {
    const double t = k / 12.0;
    tide += std::to_string(t) + " " +
            std::to_string(350.0 * std::sin(2.0 * 3.14159265358979 * (t + phase) / 12.0)) + "\n";
  }
  test::write_file(d + "tide.xys", tide);
  return bed;
}

// The flats' card lines for a run of `hours` with `cards` added, on the grid that `grid` reads
// with the west boundary's cells given by `west` (a CELLSTRING or NODESTRING line).
// `start` names the file the run starts from (and its time), `drying` the drying-depth card
// (empty: the default drying depth).
std::string flats_cards_from(const std::string& grid, const std::string& west, double hours,
                             const std::string& cards, const std::string& start,
                             const std::string& drying) {
  return grid + start + "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN " +
         std::to_string(hours) + " hrs\n" + cards +
         "DURATION_RAMP 0 hrs\nMANNINGS_N_CONSTANT 0.025\n" + drying + "TIME_LIST_1 1 0 " +
         std::to_string(hours) +
         " 0.25\nWSE_OUT_TIMES_LIST 1\n"
         "TOTAL_DEPTH_OUTPUT ON\n"
         "BOUNDARY_BEGIN\n NAME west\n" +
         west +
         " FLUX_BEGIN\n"
         "  FLUX_CURVE tide.xys\n  FLUX_UNITS m^3/s\n FLUX_END\n"
         "BOUNDARY_END\nEND_PARAMETERS\n";
}

std::string flats_cards_on(const std::string& grid, const std::string& west, double hours,
                           const std::string& cards) {
  return flats_cards_from(grid, west, hours, cards,
                          "INITIAL_CONDITION_FILE fl_init.h5\nINITIAL_CONDITION_TIME 0.0\n",
                          "DRYING_DEPTH 0.01\n");
}

// The flats' card lines for a run of `hours` with `cards` added, on the Cartesian grid.
std::string flats_cards(double hours, const std::string& cards) {
  return flats_cards_on(test::grid_card_lines("fl_grid.h5"), " CELLSTRING west.bid 1\n", hours,
                        cards);
}

TEST_F(DryingRun, FlatsDrainingOntoDeepWaterShowTheWaterTheirCellsHold) {
  const std::vector<float> bed = write_flats(d, 0.6, 6.0);
  struct Case {
    const char* name;
    const char* cards;
    double hours;
    double balance;  // bound of the water kept against the boundary's inflow (of the prism)
  };
  // 4.5 h: past low water on the flats' banks, where cells opened by the front at their bed
  // plus the drying depth stand beside the channel 1.1-1.2 m below them (a continuity that
  // stored only the water a level holds stopped there as divergent, at 4.0 h with two levels
  // and 4.2 h with three: the predicted flux over such a bank face asked some hundreds of
  // cubic metres a second of a cell holding 100 m^3, at every step length).
  //
  // The deep columns meanwhile carry the basin's outflow, at most 350 m^3/s through their
  // 1500 m width, about 0.1 m/s: with Manning's n of 0.025 and 1.5-2.5 m of water their
  // friction slope (n u)^2 / h^(4/3) stays below 1e-5, so two deep neighbours 100 m apart stand
  // within 0.011 m of each other at every step (measured 0.0103 m with two levels and 0.0091 m
  // with three, across the channel's edge in column 3 at 3.67 h; 0.0098 and 0.0085 m when a step
  // took the discharge at its end rather than its mean over the step). Their levels fell 1-1.5 m
  // below the banks' beds; a bank cell's level, that of the thin film over its edge, taken whole in
  // the channel cell's level gradient drove the channel cell's water away from the bank (0.05-0.06
  // m between deep neighbours by 4.5 h, growing to 0.09 m at low water); and with three levels a
  // draining bank cell's outflow was solved against more water than the step's closure lets it
  // give, leaving its deep neighbour to pass on water it never received (0.021 m at 3.3 h).
  //
  // The water kept (kept_water) changes by what the boundary brought in from the first step on
  // (the first step of a three-level run takes two levels: it has no level two back) while the
  // flats dry, their front cells open and the steps change length: recalculated at half their
  // length, then doubled back (6 steps of another length than the last with three levels, 32
  // with two). Measured: 3.9e-8 of the prism with two levels, 3.0e-8 with three; when a step of
  // another length took two levels, 8.9e-3 with three.
  const Case cases[] = {
      {"two levels at 300 s", "HYDRO_TIMESTEP 300 sec\n", 4.5, 1e-6},
      {"three levels at 300 s", "HYDRO_TIMESTEP 300 sec\nTEMPORAL_SCHEME THREE-LEVEL\n", 4.5, 1e-7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(d + "fl_sol.h5");
    const std::string cards = flats_cards(c.hours, c.cards);
    StepLook look;
    double start = -1.0;
    int changed = 0;  // steps whose length differs from the step before
    float gap = 0.0f;
    std::string where;
    const int status = run("fl", cards, look, [&] {
      if (start < 0.0) start = kept_water() - look.inflow;
      ++look.steps;
      if (look.steps > 1 && run_def.dtime != run_def.dtime1) ++changed;
      look.water_error =
          std::max(look.water_error, std::fabs(kept_water() - (start + look.inflow)));
      look_at_flags(look);
      look_at_deep_water(gap, where);
    });
    ASSERT_EQ(status, 0) << console;
    EXPECT_LE(look.water_error, c.balance * kFlatsPrism);
    EXPECT_GT(changed, 0) << "no step changed length: the water is not tested across changes";
    EXPECT_LE(gap, 0.011f) << where;
    check_depth_records("fl", bed, 0.01f);
  }
}

// ---- A day of the flats' tide ----
//
// The flats begun at high water for 24 h: the boundary's curve is linear between its points
// 5 min apart, so the water it gives over the day is the trapezoidal sum of its points (a
// tide's worth of flood and ebb that nearly cancel). The flats dry at every low water, where
// the steps are halved and doubled back: a step that took the curve's value at its end gave
// another volume on such a sequence: the cases below took 1.1e-2 of the prism less than the
// curve with two levels at 300 s steps and a drying depth of 0.01 m, 1.5e-2 at 600 s and the
// default drying depth, 8.3e-3 with three levels at 300 s; a step that takes the curve's mean over
// its span gives the curve's own. What the boundary's faces passed over the day (the model's
// books) is the curve's volume within 1e-6 of the prism with either scheme (measured 2.5e-8),
// and with two levels the basin's water at 24 h is what it held at the start plus that volume,
// within 1e-4 of the prism. (With three levels the water the scheme keeps over steps of changing
// length differs from its books by 2.4e-4 of the prism at 300 s: the scheme's own measure,
// not the curve's.)
TEST_F(DryingRun, FlatsOverADayTakeTheWaterTheirCurveGives) {
  write_flats(d, 0.6, 6.0);
  // The curve's own volume over the day, from its points as written.
  double curve = 0.0;
  auto q = [](int k) {
    return std::stod(
        std::to_string(350.0 * std::sin(2.0 * 3.14159265358979 * (k / 12.0 + 6.0) / 12.0)));
  };
  for (int k = 0; k < 288; ++k) curve += 0.5 * (q(k) + q(k + 1)) * 300.0;
  struct Case {
    const char* name;
    const char* cards;
    const char* drying;
    bool three;
  };
  const Case cases[] = {
      {"two levels at 300 s, drying depth 0.01 m", "HYDRO_TIMESTEP 300 sec\n",
       "DRYING_DEPTH 0.01\n", false},
      {"two levels at 600 s, the default drying depth", "HYDRO_TIMESTEP 600 sec\n", "", false},
      {"three levels at 300 s, drying depth 0.01 m",
       "HYDRO_TIMESTEP 300 sec\nTEMPORAL_SCHEME THREE-LEVEL\n", "DRYING_DEPTH 0.01\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(d + "fl_sol.h5");
    const std::string cards = flats_cards_from(
        test::grid_card_lines("fl_grid.h5"), " CELLSTRING west.bid 1\n", 24.0, c.cards,
        "INITIAL_CONDITION_FILE fl_init.h5\nINITIAL_CONDITION_TIME 0.0\n", c.drying);
    StepLook look;
    double end = 0.0;
    int changed = 0;  // steps whose length differs from the step before
    const int status = run("fl", cards, look, [&] {
      if (++look.steps > 1 && run_def.dtime != run_def.dtime1) ++changed;
      end = water_of_state();
    });
    ASSERT_EQ(status, 0) << console;
    ASSERT_FALSE(states.empty());
    double start = 0.0;  // the water every 100 m cell held at the start
    for (const float held : states.front().held) start += held * kFlatsDx * kFlatsDx;
    EXPECT_GT(changed, 0) << "no step changed length: the curve is not tested across changes";
    EXPECT_NEAR((look.inflow - curve) / kFlatsPrism, 0.0, 1e-6)
        << "the boundary passed " << look.inflow << " m^3, the curve gives " << curve;
    if (!c.three) {
      EXPECT_NEAR((end - start - curve) / kFlatsPrism, 0.0, 1e-4)
          << "start " << start << " m^3, end " << end << " m^3, the curve gives " << curve;
    }
  }
}

// ---- A day of three levels on flats that never dry ----
//
// The flats begun at high water with 2.5 m more water (3.1 m above the datum: the tide's
// 1.07 m of range leaves every bank under 1.2 m of water or more), three levels at 300 s, at
// most 3 outer iterations and a pressure residual maximum of 1e-6. Three iterations end at a
// pressure residual of 0.5e-6 .. 2e-6 at every step length (the face coefficients of the
// pressure correction, a wave crossing 28 cells a step, outweigh its storage), within a few
// units in the last place of the level (eps/2 |g eta| = 1.7e-6 at 2.9 m): the run goes the day
// at 300 s and ends normally. (Judged divergent there, its steps were recalculated at half
// their length again and again, to no lower residual, until the run stopped as divergent at
// 8.4 h.) The water it keeps changes by what the boundary brought in, within 1e-6 of the prism:
// a unit in the last place of the levels over the basin is 0.8 m^3, 1.7e-7 of the prism.
TEST_F(DryingRun, DeepFlatsRunADayOfThreeLevelsAtAFineResidualMark) {
  write_flats(d, 3.1, 6.0);
  const std::string cards = flats_cards(24.0,
                                        "HYDRO_TIMESTEP 300 sec\nTEMPORAL_SCHEME THREE-LEVEL\n"
                                        "HYDRO_MAX_ITERATIONS 3\nPRESSURE_MAX_RESIDUAL 1e-6\n");
  StepLook look;
  double start = -1.0, end_hours = 0.0;
  int changed = 0;
  const int status = run("fl", cards, look, [&] {
    if (start < 0.0) start = kept_water() - look.inflow;
    if (++look.steps > 1 && run_def.dtime != run_def.dtime1) ++changed;
    look.water_error = std::max(look.water_error, std::fabs(kept_water() - (start + look.inflow)));
    end_hours = run_def.timehrs;
  });
  ASSERT_EQ(status, 0) << console.substr(console.size() > 4000 ? console.size() - 4000 : 0);
  EXPECT_NEAR(end_hours, 24.0, 1e-9);
  EXPECT_LE(look.water_error, 1e-6 * kFlatsPrism) << changed << " steps changed length";
}

// ---- The deep water beside flats that drain at low water ----
//
// The flats begun at 0.3 m below the datum 1.5 h before low water, the tide drawing the water
// out (Q = 350 sin(2 pi (t + 10.5 h) / 12 h)), for 2 h: the flats' lowest cells (column 4, bed
// 0.5 m below the datum) empty onto the 4 m deep columns. Those columns carry at most a few
// tenths of a metre per second over 100 m cells: with Manning's n of 0.025 and 3 m of water
// their friction slope (n u)^2 / h^(4/3) stays below 1e-4, a level step of under 0.01 m between
// neighbours. A continuity that counted water below a cell's bed let the solve draw the flat's
// emptied cell below its bed and its deep neighbour with it, then kept the deep cell's outflow
// when the flat's was cut to what it held: steps of 0.26-0.28 m between two deep neighbours.
TEST_F(DryingRun, FlatsEmptyingAtLowWaterLeaveTheDeepWaterLevel) {
  write_flats(d, -0.3, 10.5);
  const char* schemes[] = {"", "TEMPORAL_SCHEME THREE-LEVEL\n"};
  for (const char* scheme : schemes) {
    SCOPED_TRACE(*scheme == 0 ? "two levels" : "three levels");
    std::filesystem::remove(d + "fl_sol.h5");
    StepLook look;
    float gap = 0.0f;
    std::string where;
    const int status = run("fl", flats_cards(2.0, std::string("HYDRO_TIMESTEP 300 sec\n") + scheme),
                           look, [&] { look_at_deep_water(gap, where); });
    ASSERT_EQ(status, 0) << console;
    EXPECT_LE(gap, 0.02f) << where;
  }
}

// ---- The same flats on a telescoping grid and on a mesh ----
//
// The flats' bed at a point (x, y) of the grid frame (m), as flats_bed gives it at the centres
// of the 100 m cells.
double flats_bed_at(double x, double y) {
  if (x < 300.0) return -4.0;
  if (y > 600.0 && y < 900.0) return -4.0 + 2.5 * (x / kFlatsDx - 2.5) / 27.0;
  return -0.5 + 1.3 * (x / kFlatsDx - 3.5) / 26.0;
}

// Writes the flats as a mesh of the zoo's kind `kind` (fl.2dm; its turn is not taken) with a
// still level `level` (fl_init.h5), for the files write_flats wrote: 31 x 16 nodes 100 m apart,
// each square made into elements as the kind cuts it and the interior nodes moved as it moves
// them; the node beds from flats_bed_at at the lattice's points, the nodes on x = 300 m deep and
// those on y = 600 and 900 m in the channel (a cell takes the mean of its nodes' beds, so the
// column x 300-400 m is a bank from the deep water up to the flats). Returns the grid cards and
// the west boundary's string line.
std::pair<std::string, std::string> write_flats_mesh(const std::string& d, double level,
                                                     const test::ZooKind& kind) {
  // A telescoping grid file beside the card file would be read in place of the mesh.
  std::filesystem::remove(d + "fl.tel");
  const int ni = kFlatsNi + 1, nj = kFlatsNj + 1;
  std::string mesh = test::lattice_mesh_2dm(
      ni, nj,
      [&kind](int i, int j) { return test::zoo_node(kind, i, j, kFlatsNi, kFlatsNj, kFlatsDx); },
      [](int i, int j) {
        const double x = 100.0 * i, y = 100.0 * j;
        if (x <= 300.0) return std::to_string(4.0);
        const bool channel = y >= 600.0 && y <= 900.0;
        return std::to_string(-flats_bed_at(x, channel ? 750.0 : 0.0));
      },
      kind.cut);
  mesh += "NS";
  for (int j = 0; j < nj; ++j)
    mesh += " " + std::string(j == nj - 1 ? "-" : "") + std::to_string(j * ni + 1);
  test::write_file(d + "fl.2dm", mesh + "\n");
  EXPECT_EQ(
      initcond_write_file(d + "fl_init.h5", std::vector<float>(ni * nj, static_cast<float>(level))),
      "");
  return {"GRID_FILE fl.2dm\n", " NODESTRING fl.2dm 1\n"};
}

// Writes the flats on a telescoping grid or a mesh with a still level `level`, their west
// boundary and the tide of write_flats (phase `phase`); returns the grid cards and the west
// boundary's string line.
//   Telescoping (fl.tel): the 100 m cells, those with centres in 300 < x < 1200 m and
//   300 < y < 1200 m cut into four of 50 m, the bed at each cell's centre: the deep columns meet
//   the flats' lowest cells and the channel across joints.
//   Mesh (fl.2dm): write_flats_mesh's, each square cut into two triangles along alternate
//   diagonals.
std::pair<std::string, std::string> write_flats_on(test::GridKind kind, const std::string& d,
                                                   double level, double phase) {
  write_flats(d, level, phase);  // the tide; the Cartesian files stay unread
  std::filesystem::remove(d + "fl.tel");
  if (kind == test::GridKind::telescoping) {
    std::vector<test::TelCell> cells;
    std::string west;
    int nwest = 0;
    for (int j = 0; j < kFlatsNj; ++j)
      for (int i = 0; i < kFlatsNi; ++i) {
        const double x = kFlatsDx * (i + 0.5), y = kFlatsDx * (j + 0.5);
        if (x > 300.0 && x < 1200.0 && y > 300.0 && y < 1200.0) {
          for (const double oy : {-25.0, 25.0})
            for (const double ox : {-25.0, 25.0}) cells.push_back({x + ox, y + oy, 50.0, 50.0});
          continue;
        }
        cells.push_back({x, y, kFlatsDx, kFlatsDx});
        if (i == 0) {
          west += std::to_string(cells.size()) + " ";
          ++nwest;
        }
      }
    test::write_file(d + "fl.tel",
                     test::telescoping_file(
                         "flats", cells, [](double x, double y) { return -flats_bed_at(x, y); },
                         [](double v) { return std::to_string(v); }));
    EXPECT_EQ(initcond_write_file(d + "fl_init.h5",
                                  std::vector<float>(cells.size(), static_cast<float>(level))),
              "");
    test::write_file(d + "west.bid", "1\n" + std::to_string(nwest) + "\n" + west + "\n");
    return {"TELESCOPING fl.tel\n", " CELLSTRING west.bid 1\n"};
  }
  return write_flats_mesh(d, level, test::zoo_kind("triangles alternating"));
}

// The flats of the case above, begun 1.5 h before low water, for 2 h at 300 s steps, on a
// telescoping grid and on a mesh: the deep water (cell centres west of x = 300 m) stays level
// while the flats' lowest cells empty onto it, within 0.02 m between wet neighbours as on the
// Cartesian grid. Measured: telescoping 0.012 m with two levels and 0.010 m with three (the
// 50 m flat cells beside the 100 m deep ones), mesh 0.0012 m with either scheme.
TEST_F(DryingRun, FlatsEmptyingAtLowWaterOnATelescopingGridAndAMeshLeaveTheDeepWaterLevel) {
  struct Case {
    test::GridKind kind;
    const char* scheme;
  };
  const Case cases[] = {{test::GridKind::telescoping, ""},
                        {test::GridKind::telescoping, "TEMPORAL_SCHEME THREE-LEVEL\n"},
                        {test::GridKind::mesh, ""},
                        {test::GridKind::mesh, "TEMPORAL_SCHEME THREE-LEVEL\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(test::kind_name(c.kind) + (*c.scheme == 0 ? ", two levels" : ", three levels"));
    std::filesystem::remove(d + "fl_sol.h5");
    const auto [grid, west] = write_flats_on(c.kind, d, -0.3, 10.5);
    StepLook look;
    float gap = 0.0f;
    std::string where;
    const int status = run(
        "fl", flats_cards_on(grid, west, 2.0, std::string("HYDRO_TIMESTEP 300 sec\n") + c.scheme),
        look, [&] { look_at_deep_water(gap, where); });
    ASSERT_EQ(status, 0) << console;
    EXPECT_LE(gap, 0.02f) << where;
  }
}

// The flats draining onto the deep water of the first case (begun at high water, at 300 s
// steps) on the telescoping grid with either scheme for 4.5 h, and on every mesh of the zoo but
// the triangles cut alternately (the cases above and below run that one) for 4 h, the meshes
// taking the two schemes in turn: the water kept changes by what the boundary brought in, two
// deep wet neighbours stand within 0.01 m of each other (the level step the deep columns'
// friction allows; see the first case) and, on the telescoping grid, every record shows the water
// its cells held. (A mesh's records hold node values.) Measured at 4.5 h, every mesh with either
// scheme: the water within 3e-7 of the prism on the telescoping grid (two levels) and 4e-8 on the
// meshes; the deep neighbours within 0.0005-0.0018 m on the meshes (their largest step by
// 3.6 h), but 0.0114 m (two levels) and 0.0110 m (three) on the telescoping grid, at its 50 m
// cells beside the deep columns as the flats drain onto them (4.1-4.3 h): there the bound is
// 0.012 m.
TEST_F(DryingRun, FlatsDrainingOntoDeepWaterKeepTheirWaterOnEveryGridKind) {
  struct Case {
    std::string kind;
    bool three;  // the three-level scheme
    double gap;  // m
  };
  std::vector<Case> cases = {{"telescoping", false, 0.012}, {"telescoping", true, 0.012}};
  for (const test::ZooKind& k : test::grid_zoo())
    if (k.lattice == test::ZooLattice::mesh && k.turn == 0.0 && k.name != "triangles alternating")
      cases.push_back({k.name, cases.size() % 2 == 1, 0.01});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + (c.three ? ", three levels" : ", two levels"));
    std::filesystem::remove(d + "fl_sol.h5");
    const bool tel = c.kind == "telescoping";
    std::string grid, west;
    if (tel) {
      std::tie(grid, west) = write_flats_on(test::GridKind::telescoping, d, 0.6, 6.0);
    } else {
      write_flats(d, 0.6, 6.0);
      std::tie(grid, west) = write_flats_mesh(d, 0.6, test::zoo_kind(c.kind));
    }
    StepLook look;
    double start = -1.0;
    float gap = 0.0f;
    std::string where;
    std::vector<float> bed;
    const std::string scheme = c.three ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "";
    const int status =
        run("fl", flats_cards_on(grid, west, tel ? 4.5 : 4.0, "HYDRO_TIMESTEP 300 sec\n" + scheme),
            look, [&] {
              if (bed.empty())
                for (int i = 1; i <= grid_def.ncells; ++i) bed.push_back(grid_def.zb(i));
              if (start < 0.0) start = kept_water() - look.inflow;
              look.water_error =
                  std::max(look.water_error, std::fabs(kept_water() - (start + look.inflow)));
              look_at_deep_water(gap, where);
            });
    ASSERT_EQ(status, 0) << console;
    EXPECT_LE(look.water_error, 1e-6 * kFlatsPrism);
    EXPECT_LE(gap, c.gap) << where;
    if (tel) check_depth_records("fl", bed, 0.01f);
  }
}

// The flats begun at high water (0.6 m) are symmetric about y = 750 m, and so is every cell of
// the Cartesian and the telescoping grid with its mirror image: with either time scheme every wet
// cell stays level with its mirror cell to a few roundings of the single-precision level (one
// rounding of p = g eta near 6 m^2/s^2 is 5e-8 m) and their flags agree.
//   - The telescoping grid for 20 min at 300 s steps, within 5e-7 m. At the joints (x = 300 m)
//     the two fine cells beside one coarse cell take the pressure correction's deferred skewness
//     terms; where the face fluxes took more of those terms than the continuity that was solved,
//     the water they passed was balanced by no solve, and the pair stood 3e-6 m apart after the
//     first step, unmirrored, growing to 7.6e-4 m in a day.
//   - The Cartesian grid for 4 h at 300 s steps, through the flats' drying (the front passes
//     over the flats as they empty towards the channel), within 5e-6 m with two
//     levels and 1e-6 m with three, at the drying depth of 0.01 m and at the default. Where the
//     linear solves of a drying step stopped at a thousandth of their first residual, what they
//     left depended on the order of the cells in their preconditioner and stayed in the step's
//     result, which the front's thresholds settle: the pairs parted by 1.1e-5 m (two levels, the
//     default drying depth, 3 h), 3.1e-5 m (three levels, the default) and 3.4e-4 m (three
//     levels, 0.01 m: a bank cell opened by the front on one side only, at 4 h). Measured now:
//     1.2e-7 to 3e-7 m over the 4 h; over a day 1.9e-6 m (two levels, 0.01 m), 2.4e-7 m (two,
//     the default), 4.8e-7 and 7.2e-7 m (three).
//   - The telescoping grid begun dry at low water (-1 m) under a tide of levels at the west
//     side, -cos(2 pi t / 12 h) m, for 12 h at 300 s steps with two levels and a drying depth of
//     0.01 m: the flood opens the flats' cells beside the joints at y = 300 and 1200 m, and
//     they ebb again, within 5e-6 m. A wet cell beside a dry one takes the eddy viscosity of
//     the cell across from it; taken in place in cell order, a front cell north of the southern
//     joint took its coarse neighbour's new value and its mirror image the old one (16 % apart),
//     the pair parted by 3.8e-6 m at 3 h, and by 11.7 h cells opened on one side only
//     (6.8e-4 m). Measured now: 3.6e-7 m (in the channel at low water).
TEST_F(DryingRun, FlatsStayNorthSouthSymmetric) {
  struct Case {
    test::GridKind kind;
    const char* scheme;
    const char* drying;
    double hours;
    float bound;      // m
    bool level_tide;  // the tide of levels from low water, in place of the flux from high water
  };
  const char* const three = "TEMPORAL_SCHEME THREE-LEVEL\n";
  const char* const dd = "DRYING_DEPTH 0.01\n";
  const Case cases[] = {
      {test::GridKind::telescoping, "", dd, 1.0 / 3.0, 5e-7f, false},
      {test::GridKind::telescoping, three, dd, 1.0 / 3.0, 5e-7f, false},
      {test::GridKind::telescoping, "", dd, 12.0, 5e-6f, true},
      {test::GridKind::cartesian, "", dd, 4.0, 5e-6f, false},
      {test::GridKind::cartesian, "", "", 4.0, 5e-6f, false},
      {test::GridKind::cartesian, three, dd, 4.0, 1e-6f, false},
      {test::GridKind::cartesian, three, "", 4.0, 1e-6f, false},
  };
  const std::string top = d;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(test::kind_name(c.kind) + (*c.scheme == 0 ? ", two levels" : ", three levels") +
                 (*c.drying == 0 ? ", default drying depth" : ", drying depth 0.01 m") +
                 (c.level_tide ? ", tide of levels" : ""));
    // Each case in a folder of its own.
    d = top + std::to_string(++n) + "/";
    std::filesystem::create_directories(d);
    std::string grid, west;
    const double start = c.level_tide ? -1.0 : 0.6;
    if (c.kind == test::GridKind::cartesian) {
      write_flats(d, start, 6.0);
      grid = test::grid_card_lines("fl_grid.h5");
      west = " CELLSTRING west.bid 1\n";
    } else {
      std::tie(grid, west) = write_flats_on(c.kind, d, start, 6.0);
    }
    std::string cards = flats_cards_from(
        grid, west, c.hours, std::string("HYDRO_TIMESTEP 300 sec\n") + c.scheme,
        "INITIAL_CONDITION_FILE fl_init.h5\nINITIAL_CONDITION_TIME 0.0\n", c.drying);
    if (c.level_tide) {
      // The west string's block holds the levels' curve, every 5 min over the run.
      std::string tide = "XY1 1 " + std::to_string(12 * static_cast<int>(c.hours) + 1) + " tide\n";
      for (int k = 0; k <= 12 * static_cast<int>(c.hours); ++k)
        tide += std::to_string(k / 12.0) + " " +
                std::to_string(-std::cos(2.0 * 3.14159265358979 * k / 144.0)) + "\n";
      test::write_file(d + "levels.xys", tide);
      const auto from = cards.find(" FLUX_BEGIN"), to = cards.find("BOUNDARY_END");
      ASSERT_NE(from, std::string::npos);
      ASSERT_NE(to, std::string::npos);
      cards = cards.substr(0, from) + " WSE_BEGIN\n  WSE_CURVE levels.xys\n WSE_END\n" +
              cards.substr(to);
    }
    StepLook look;
    std::vector<int> mirror;
    float worst = 0.0f;
    int flags_apart = 0, most_dry = 0;
    std::string where;
    const int status = run("fl", cards, look, [&] {
      const auto& g = grid_def;
      const auto& f = flow_def;
      if (mirror.empty()) {
        mirror.assign(g.ncells + 1, 0);
        for (int i = 1; i <= g.ncells; ++i)
          for (int j = 1; j <= g.ncells; ++j)
            if (std::fabs(g.x(j) - g.x(i)) < 1e-2 &&
                std::fabs(g.y(j) - (kFlatsNj * kFlatsDx - g.y(i))) < 1e-2)
              mirror[i] = j;
      }
      int dry = 0;
      for (int i = 1; i <= g.ncells; ++i) {
        const int j = mirror[i];
        ASSERT_NE(j, 0) << "cell " << i << " has no mirror cell";
        dry += f.iwet(i) == 1 ? 0 : 1;
        if (f.iwet(i) != f.iwet(j)) ++flags_apart;
        if (f.iwet(i) != 1 || f.iwet(j) != 1) continue;
        const float apart = std::fabs(level_of(f.p(i)) - level_of(f.p(j)));
        if (apart > worst) {
          worst = apart;
          where = cell_text(i) + " against " + cell_text(j);
        }
      }
      most_dry = std::max(most_dry, dry);
    });
    d = top;
    ASSERT_EQ(status, 0) << console;
    EXPECT_EQ(flags_apart, 0);
    EXPECT_LE(worst, c.bound) << where;
    // The Cartesian runs pass through the drying: from the 60 cells above the start's level
    // (the five eastern columns but the channel) to 174-324 dry cells.
    if (c.kind == test::GridKind::cartesian) {
      EXPECT_GT(most_dry, 150);
    }
  }
}

// The flats on the mesh, begun at high water (0.6 m), ebbing for 3 h at 600 s steps with two
// levels: the basin's water, summed from the model's state, follows what the boundary took out
// to the rounding of the single-precision levels (some 1e-8 of the prism; 5e-8 is 0.24 m^3 over
// 900 cells of 5000 m^2). A mesh's pressure correction carries no skewness terms, and its solve
// then closes within the rounding of its own terms in most cells: where the step's closure kept
// those solved levels, they lagged the falling water alike, and the basin had lost 2.5e-7 of
// the prism by 3 h (7e-6 over a day).
TEST_F(DryingRun, FlatsEbbingOnAMeshKeepTheirWaterWithTwoLevels) {
  const auto [grid, west] = write_flats_on(test::GridKind::mesh, d, 0.6, 6.0);
  StepLook look;
  double start = -1.0;
  const int status =
      run("fl", flats_cards_on(grid, west, 3.0, "HYDRO_TIMESTEP 600 sec\n"), look, [&] {
        if (start < 0.0) start = water_of_state() - look.inflow;
        look.water_error =
            std::max(look.water_error, std::fabs(water_of_state() - (start + look.inflow)));
      });
  ASSERT_EQ(status, 0) << console;
  EXPECT_LE(look.water_error, 5e-8 * kFlatsPrism);
}

// ---- A hot start while the flats drain ----
//
// The flats of the low-water case on every grid kind, with both schemes, at a drying depth of
// 0.01 m and at the default: run A goes from 0 to 1 h, run B from 0 to 0.5 h writing its
// hot-start file at 0.5 h, and run C continues B's files from that file to 1 h. The flats'
// lowest cells empty onto the deep water and the front moves through the whole split, so the
// step carries dry cells, front cells and working depths at the drying depth across it. C
// repeats A: every record from 0.5 h on bit for bit. On a mesh the file's datasets hold node
// values, whose means over a dry bank cell's nodes stand below its bed: a C that completed its
// start state from them (and formed the bed's face elevations with the wet flags they gave) warned
// of 141-148 cells "below their bed" and departed from A by up to 0.057 m, with cells wet in one
// run only. C takes its state from the restart arrays and warns of no level below the bed.
TEST_F(DryingRun, HotStartWhileTheFlatsDrainRepeatsTheUninterruptedRun) {
  struct Case {
    test::GridKind kind;
    const char* scheme;
    const char* drying;
  };
  std::vector<Case> cases;
  for (const auto kind :
       {test::GridKind::cartesian, test::GridKind::telescoping, test::GridKind::mesh})
    for (const char* scheme : {"", "TEMPORAL_SCHEME THREE-LEVEL\n"})
      for (const char* drying : {"DRYING_DEPTH 0.01\n", ""})
        cases.push_back({kind, scheme, drying});
  const std::string top = d;
  for (const Case& c : cases) {
    SCOPED_TRACE(test::kind_name(c.kind) + (*c.scheme == 0 ? ", two levels" : ", three levels") +
                 (*c.drying == 0 ? ", default drying depth" : ", drying depth 0.01 m"));
    const std::string a = top + "a/", b = top + "b/";
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
    std::string grid, west;
    for (const std::string& folder : {a, b}) {
      std::filesystem::create_directories(folder);
      if (c.kind == test::GridKind::cartesian) {
        write_flats(folder, -0.3, 10.5);
        grid = test::grid_card_lines("fl_grid.h5");
        west = " CELLSTRING west.bid 1\n";
      } else {
        std::tie(grid, west) = write_flats_on(c.kind, folder, -0.3, 10.5);
      }
    }
    const std::string cards =
        std::string("HYDRO_TIMESTEP 300 sec\nHOT_START_INTERVAL 0.5\n") + c.scheme;
    const std::string cold = "INITIAL_CONDITION_FILE fl_init.h5\nINITIAL_CONDITION_TIME 0.0\n";
    StepLook look;
    const auto nothing = [] {};
    d = a;
    ASSERT_EQ(run("fl", flats_cards_from(grid, west, 1.0, cards, cold, c.drying), look, nothing), 0)
        << console;
    d = b;
    ASSERT_EQ(run("fl", flats_cards_from(grid, west, 0.5, cards, cold, c.drying), look, nothing), 0)
        << console;
    ASSERT_EQ(run("fl",
                  flats_cards_from(grid, west, 1.0, cards, "INITIAL_CONDITION_FILE Hot_Start.h5\n",
                                   c.drying),
                  look, nothing),
              0)
        << console;
    d = top;
    EXPECT_NE(console.find("Restored the restart state"), std::string::npos) << console;
    EXPECT_EQ(console.find("below"), std::string::npos) << console;
    // The flats are draining across the split: some cells of the record at 0.5 h are dry.
    const test::Records level = test::read_records(a + "fl_sol.h5", "Simulation/Water_Elevation");
    ASSERT_EQ(level.error, "");
    ASSERT_EQ(level.times.size(), 5u);
    const std::size_t n = level.values.size() / level.times.size();
    EXPECT_GT(std::count(level.values.begin() + 2 * n, level.values.begin() + 3 * n, kNullValue),
              0);
    // Every record, bit for bit; the largest difference of the levels for the message.
    const test::Records other = test::read_records(b + "fl_sol.h5", "Simulation/Water_Elevation");
    ASSERT_EQ(other.values.size(), level.values.size());
    float largest = 0.0f;
    for (std::size_t k = 0; k < n * level.times.size(); ++k)
      largest = std::max(largest, std::fabs(other.values[k] - level.values[k]));
    EXPECT_EQ(largest, 0.0f);
    test::expect_same_records({{"fl_sol.h5", test::read_all_records(a + "fl_sol.h5")}},
                              {{"fl_sol.h5", test::read_all_records(b + "fl_sol.h5")}});
  }
}

// ---- An intake that empties its cells ----
//
// A closed basin of 20 x 5 cells of 100 m, 0.5 m deep, with an intake of 50 m^3/s on three
// cells of its west column: 5e5 m^3, drawn down in under three hours. The intake cells empty
// first: every record shows them wet while they hold the drying depth and dry once they hold
// less (an emptied cell was shown wet on its bed before), and the water drawn is the water the
// basin lost. On a Cartesian grid and on a telescoping grid whose cells beside the intake
// (columns 2-3, rows 2-4) are cut into four of 50 m.
TEST_F(DryingRun, IntakeEmptyingItsCellsShowsTheWaterTheyHold) {
  constexpr int ni = 20, nj = 5;
  struct Case {
    const char* name;
    const char* cards;
    bool balance;  // the water checked against what the intake drew
  };
  const Case cases[] = {{"two levels", "", true},
                        {"three levels", "TEMPORAL_SCHEME THREE-LEVEL\n", false}};
  for (const test::GridKind kind : {test::GridKind::cartesian, test::GridKind::telescoping}) {
    // The grid, its cells' areas and the first intake cell.
    std::string grid;
    std::vector<float> area;
    int intake_cell = 21;
    std::filesystem::remove(d + "in.tel");
    if (kind == test::GridKind::cartesian) {
      ASSERT_EQ(grid_write_cart_file(d + "in_grid.h5", test::square_cell_grid(ni, nj, 100.0, 0.5f)),
                "");
      test::write_file(d + "intake.bid", "1\n3\n21 41 61\n");
      grid = test::grid_card_lines("in_grid.h5");
      area.assign(ni * nj, 1e4f);
    } else {
      std::vector<test::TelCell> cells;
      std::string west;
      for (int j = 0; j < nj; ++j)
        for (int i = 0; i < ni; ++i) {
          const double x = 100.0 * i + 50.0, y = 100.0 * j + 50.0;
          if (x > 100.0 && x < 300.0 && y > 100.0 && y < 400.0) {
            for (const double oy : {-25.0, 25.0})
              for (const double ox : {-25.0, 25.0}) cells.push_back({x + ox, y + oy, 50.0, 50.0});
            continue;
          }
          cells.push_back({x, y, 100.0, 100.0});
          if (i == 0 && j >= 1 && j <= 3) west += std::to_string(cells.size()) + " ";
        }
      for (const auto& c : cells) area.push_back(static_cast<float>(c.w * c.h));
      intake_cell = std::stoi(west);
      test::write_file(d + "in.tel", test::telescoping_file(
                                         "intake", cells, [](double, double) { return 0.5; },
                                         [](double v) { return std::to_string(v); }));
      test::write_file(d + "intake.bid", "1\n3\n" + west + "\n");
      grid = "TELESCOPING in.tel\n";
    }
    const std::vector<float> bed(area.size(), -0.5f);
    for (const Case& c : cases) {
      SCOPED_TRACE(test::kind_name(kind) + ", " + c.name);
      std::filesystem::remove(d + "in_sol.h5");
      std::filesystem::remove(d + "inc_sol.h5");
      const std::string cards = grid +
                                "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 3 hrs\n"
                                "HYDRO_TIMESTEP 300 sec\nDURATION_RAMP 0 hrs\n"
                                "MANNINGS_N_CONSTANT 0.025\n" +
                                std::string(c.cards) +
                                "TIME_LIST_1 1 0 3 0.25\nWSE_OUT_TIMES_LIST 1\n"
                                "TOTAL_DEPTH_OUTPUT ON\n"
                                "BOUNDARY_BEGIN\n NAME intake\n CELLSTRING intake.bid 1\n"
                                " FLUX_BEGIN\n  FLUX_CONSTANT -50 m^3/s\n  FLUX_UNITS m^3/s\n"
                                " FLUX_END\nBOUNDARY_END\nEND_PARAMETERS\n";
      StepLook look;
      const double start = ni * nj * 1e4 * 0.5;
      int emptied_steps = 0;
      double water_at_hot = -1.0;  // the water at the hot-start time: drawn, or summed from levels
      std::vector<float> end_state;
      const int status = run("in", "HOT_START_TIME 2.5 hrs\n" + cards, look, [&] {
        ++look.steps;
        look.water_error =
            std::max(look.water_error, std::fabs(water_of_state() - (start + look.inflow)));
        look_at_flags(look);
        emptied_steps += water_held(intake_cell) < 0.001f ? 1 : 0;
        if (std::fabs(run_def.timehrs - 2.5) < 1e-9)
          water_at_hot = c.balance ? start + look.inflow : water_of_state();
        end_state = flow_state();
      });
      ASSERT_EQ(status, 0) << console;
      EXPECT_EQ(look.dry_full, "");
      // The intake drew its cells empty within the three hours.
      EXPECT_GT(emptied_steps, 0);
      if (c.balance) {
        EXPECT_LE(look.water_error, 1e-6 * start);
      }
      check_depth_records("in", bed, 0.05f);

      // The hot-start file's depths are the water the cells hold: they sum to the basin's water.
      const std::vector<float> h = test::restart_array(d + "Hot_Start.h5", "h");
      ASSERT_GE(h.size(), area.size());
      ASSERT_GT(water_at_hot, 0.0);
      double held = 0.0;
      for (std::size_t i = 0; i < area.size(); ++i) held += area[i] * h[i];
      EXPECT_NEAR(held, water_at_hot, 1e-6 * start);

      // Continued from that file, the run ends as the uninterrupted one, bit for bit: the flow's
      // working depths come back from the water held.
      std::vector<float> continued;
      StepLook again;
      const int status2 = run("inc", "INITIAL_CONDITION_FILE Hot_Start.h5\n" + cards, again,
                              [&] { continued = flow_state(); });
      ASSERT_EQ(status2, 0) << console;
      EXPECT_TRUE(continued == end_state);
    }
  }
}

// ---- A shelf draining over a weir ----
//
// 24 x 3 cells of 10 m, closed: columns 1-7 a shelf with its bed 0.3 m above the datum under
// 0.2 m of water, columns 8-24 2 m deep at level 0, and a weir across column 8 that wets its
// cells when the water beside them stands above their crest plus the drying depth. At 60 s
// steps the shelf drains over the weir: no cell of it dries while it holds the drying depth
// (0.05 m), and none stays wet below it: every record shows the shelf's cells wet while they
// hold the drying depth and dry once they hold less. On a Cartesian grid and on a telescoping
// grid whose shelf columns 4-5 are cut into cells of 5 m, with both time schemes.
//
// With three levels a dry cell's water goes on changing by the scheme's memory of its last
// change. Around 0.12 h, with the shelf drained below the drying depth, the cells of column 5
// were still filling from column 4 (0.039 m, then 0.0475 m): dry, they rose to 0.0503 m, past
// the drying depth. The step now opens such a cell at the level its memory takes it to, and it
// ends the step wet. Where the sliver rules of the Cartesian and telescoping grids then dry it
// again (column 5 alone, a strip one cell wide shallower than five drying depths), it ends dry
// holding 0.0503 m as a sliver holding more than the drying depth does with either scheme:
// 3 cell-steps on the Cartesian grid, 6 on the telescoping grid. With one-cell-wide channels
// allowed none is dried so.
//
// A wet cell holds water at the end of its step, with three levels. With two levels the shelf's
// edge cell beside the weir, opened by the front on its bed, passes all that comes in over the
// weir within the step (the face over the edge carries at least the drying depth) and ends 7 of
// its steps on its bed, flagged wet: the flags are the step's, which the transports and the
// restart file keep; every record shows such a cell dry.
TEST_F(DryingRun, ShelfDrainingOverAWeirDriesCellByCellAsItsWaterFalls) {
  struct Case {
    const char* name;
    const char* cards;
    bool dry_below;  // every dry cell holds less than the drying depth
    bool wet_holds;  // every wet cell holds water
  };
  const Case cases[] = {
      {"two levels", "", true, false},
      {"three levels", "TEMPORAL_SCHEME THREE-LEVEL\n", false, true},
      {"three levels, one-cell-wide channels",
       "TEMPORAL_SCHEME THREE-LEVEL\nONE_CELL_WIDE_CHANNELS ON\n", true, true},
  };
  for (const test::GridKind kind : {test::GridKind::cartesian, test::GridKind::telescoping})
    for (const Case& c : cases) {
      SCOPED_TRACE(test::kind_name(kind) + ", " + c.name);
      // The grid's cells (10 m, or 5 m in the refined columns), west to east along each row.
      std::vector<test::TelCell> cells;
      std::string weir;
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 24; ++i) {
          const double x = 10.0 * i + 5.0, y = 10.0 * j + 5.0;
          if (kind == test::GridKind::telescoping && x > 30.0 && x < 50.0) {
            for (const double oy : {-2.5, 2.5})
              for (const double ox : {-2.5, 2.5}) cells.push_back({x + ox, y + oy, 5.0, 5.0});
            continue;
          }
          cells.push_back({x, y, 10.0, 10.0});
          if (i == 7) weir += " " + std::to_string(cells.size());
        }
      std::string grid;
      std::filesystem::remove(d + "sh.tel");
      if (kind == test::GridKind::cartesian) {
        test::make_salt_basin_24x3(d, "sh", [](int i) { return i <= 7 ? "-0.3" : "2.0"; });
        grid =
            "GRID_FILE sh_grid.h5\nBATHYMETRY_DATASET sh_grid.h5 \"Grid/Datasets/Depth\"\n"
            "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n";
      } else {
        std::vector<float> level;
        for (const auto& cell : cells) level.push_back(cell.x < 70.0 ? 0.5f : 0.0f);
        ASSERT_EQ(initcond_write_file(d + "sh_init.h5", level), "");
        test::write_file(d + "sh.tel",
                         test::telescoping_file(
                             "shelf", cells, [](double x, double) { return x < 70.0 ? -0.3 : 2.0; },
                             [](double v) { return std::to_string(v); }));
        grid = "TELESCOPING sh.tel\n";
      }
      const std::string cards =
          grid +
          "INITIAL_CONDITION_FILE sh_init.h5\nINITIAL_CONDITION_TIME 0.0\n"
          "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 0.5 hrs\nHYDRO_TIMESTEP 60 sec\n"
          "MANNINGS_N_CONSTANT 0.025\n" +
          c.cards + "WEIR 1  3 " + weir +
          "  1.0 1.0 1.0  2 1 0.03 0.03 -1.0 2\n"
          "TIME_LIST_1 1 0 0.5 0.05\nWSE_OUT_TIMES_LIST 1\nTOTAL_DEPTH_OUTPUT ON\n"
          "END_PARAMETERS\n";
      std::filesystem::remove(d + "sh_sol.h5");
      StepLook look;
      const double start = 21 * 100.0 * 0.2 + 48 * 100.0 * 2.0 + 3 * 100.0 * 1.0;
      const int status = run("sh", cards, look, [&] {
        look_at_flags(look);
        look.water_error = std::max(look.water_error, std::fabs(water_of_state() - start));
      });
      ASSERT_EQ(status, 0) << console;
      if (c.dry_below) {
        EXPECT_EQ(look.dry_full, "");
      }
      if (c.wet_holds) {
        EXPECT_EQ(look.wet_empty, "");
      }
      EXPECT_LE(look.water_error, 1e-6 * start);
      // The bed: the shelf 0.3 m above the datum, the weir's cells raised to its crest at -1 m,
      // the rest 2 m deep.
      std::vector<float> bed;
      for (const auto& cell : cells)
        bed.push_back(cell.x < 70.0 ? 0.3f : cell.x < 80.0 ? -1.0f : -2.0f);
      check_depth_records("sh", bed, 0.05f);
    }
}

}  // namespace
}  // namespace zor
