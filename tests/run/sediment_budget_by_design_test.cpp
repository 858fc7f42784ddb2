// What the global sediment budget's Current line shows where the model does not keep its
// sediment by design, through whole runs of a tiny channel: 8 x 2 cells of 25 m, 2 m deep, on
// 0.2 mm sand, 60 m^3/s of clear water in at the west end, the level held at 0 m at the east
// end, six steps of 60 s from rest (the clear water scours the bed at once).
//
// Without a morphological factor or a structure every step balances to round-off: within
// 1e-4 % of what moved (|Storage| + |Erosion| + Deposition + |Net Efflux|).
//
// A morphological factor M moves the bed M times what the water exchanged with it, while the
// water keeps its own change: Storage + Net Efflux = -(Erosion + Deposition) / M, so
//   Balance = (1 - 1/M) (Erosion + Deposition).
// With M = 2 the balance is half the bed terms, with their sign (the bed lost twice what the
// water took up: sediment lost); with M = 0.5 it is minus the bed terms (the water took up
// twice what the bed gave: sediment made).
//
// A discharge-formula gate or weir keeps its cells dry and passes the water, with its
// suspended load, from the cells on one side to those on the other. The concentration
// equation of those cells leans on their continuity, A (h - h1) + dt (sum of the face fluxes
// out + the structure's discharge out) = 0, with the discharge the structure reports; where
// the flow's levels took a slightly different discharge (its pressure correction takes the
// discharge's slope with the levels), the water there holds C times what that continuity
// leaves, R, beside what the fluxes brought:
//   Balance = sum over the structure's neighbours of C R / rho_s
// (the total-load correction factor is 1 here), computed from the flow's depths, face fluxes
// and the structure's discharge after every step.
//
// A rubble mound's water and sand fill its pores only: the sediment its water holds is the
// porosity's share of depth x concentration, as the flow keeps the water there, and its bed
// rises by 1 / porosity per metre of sand while the budget counts the sand itself, so the
// Current line balances to round-off. (Before, the mound's bed change was divided by the
// porosity where the budget and the bed layers counted it as open bed: the sediment_channel
// example with a mound across it lost 5.4 % of what moved in a step at porosity 0.4, 12.9 % at
// 0.2.)
//
// A gate or weir whose cells wet (kind 2) holds their bed; the water passing over them
// exchanges nothing with it, so the Current line balances to round-off as without the
// structure. (Before, the water took up sand from a wetting weir's crest, up to 0.2 m^3 in a
// step here, 10 % of what moved, and sand settling on a wetting gate's sill was lost.) The
// bed-slope term moves no sand across the faces of a held cell (before, the sand sliding off
// the raised cells made up to 5e-5 m^3 in a step here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "run/feature_table.h"
#include "sediment/sed_def.h"
#include "structures/struct_def.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "support/sed_budget_lines.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr int kChanCols = 8, kChanRows = 2;
constexpr double kChanCell = 25.0;
constexpr int kChanSteps = 6;
// Round-off of a step's balance, as a share of what moved (1e-4 %).
constexpr double kChanRoundOff = 1e-6;
// The budget prints four significant digits: a printed value is within 5e-4 of its own size.
constexpr double kChanPrinted = 1e-3;

// The water the continuity of cell i leaves over the step (m^3), with `out` the structure's
// discharge out of the cell (m^3/s): A (h - h1) + dt (sum of the face fluxes out + out).
double chan_continuity_left(int i, double out) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  double net = out;
  for (int k = 1; k <= g.ncface(i); ++k) net += f.flux(i, k);
  return g.areap(i) * (static_cast<double>(f.h(i)) - f.h1(i)) + run_def.dtime * net;
}

// The water each neighbour of a discharge-formula gate or weir holds beyond what its
// continuity accounts for, per metre of its depth (m^2), before the sediment step moves the
// bed: each neighbour across a face in the structure's direction (d side) or against it
// (o side) loses q L (o side) or -q L (d side), q the structure cell's discharge per unit face
// length and L the face length. (In the channel below every neighbour touches one structure
// cell.)
struct ChanLeft {
  int cell = 0;
  double per_depth = 0.0;
};
std::vector<ChanLeft> chan_structure_continuity() {
  const auto& st = struct_def;
  const auto& g = grid_def;
  std::vector<ChanLeft> left;
  auto neighbours = [&](int c, float q, int dir, int opp) {
    for (int k = 1; k <= g.ncface(c); ++k) {
      const int nb = g.cell2cell(c, k), l = g.idirface(c, k);
      if (nb < 1 || nb > g.ncells || (l != dir && l != opp)) continue;
      const double out = (l == opp ? q : -q) * static_cast<double>(g.ds(c, k));
      left.push_back({nb, chan_continuity_left(nb, out) / flow_def.h(nb)});
    }
  };
  for (int gt = 1; gt <= st.ntidegate; ++gt) {
    if (st.tgkind(gt) != 1) continue;
    for (int m = st.tgcellcum(gt - 1) + 1; m <= st.tgcellcum(gt); ++m)
      if (st.tgopen(m) == 1) neighbours(st.tgcell(m), st.tgq(m), st.tgdir(gt), st.tgdiropp(gt));
  }
  for (int w = 1; w <= st.nweir; ++w) {
    if (st.wrkind(w) != 1) continue;
    for (int m = st.wrcellcum(w - 1) + 1; m <= st.wrcellcum(w); ++m)
      neighbours(st.wrcell(m), st.wrq(m), st.wrdir(w), st.wrdiropp(w));
  }
  return left;
}

// The sediment that water carries after the sediment step, sum of C R / (b rho_s) (m^3 of
// solid sediment): the step moved the bed and scaled C to the new depth, keeping h C, so
// C R = C h (R / h) with R / h taken before the step.
double chan_structure_remainder(const std::vector<ChanLeft>& left) {
  const auto& s = sed_def;
  double kg = 0.0;
  for (const ChanLeft& n : left)
    for (int ks = 1; ks <= s.nsed; ++ks)
      kg += static_cast<double>(s.Ctk(n.cell, ks)) * flow_def.h(n.cell) * n.per_depth /
            s.btk(n.cell, ks);
  return kg / s.rhosed;
}

struct ByDesignCase {
  const char* name;
  const char* cards;  // added to the channel's cards
  double morfac;
};

class SedimentBudgetByDesign : public test::RunTest {
 protected:
  // The channel's grid, cell strings and cards, with `more` cards, in the test directory.
  std::string write_channel(const std::string& more) {
    const std::string d = dir.path().string() + "/";
    const CartGridDescription grid = test::square_cell_grid(kChanCols, kChanRows, kChanCell, 2.0f);
    EXPECT_EQ(grid_write_cart_file(d + "chan_grid.h5", grid), "");
    // Two strings: the west column (cells 1 and 9) and the east one (8 and 16).
    test::write_file(d + "chan.bid", "2\n2\n1 9\n2\n8 16\n");
    test::write_file(d + "chan.zrcards",
                     test::grid_card_lines("chan_grid.h5") +
                         "STARTING_DATE_TIME 2024-03-01 00:00:00\n"
                         "DURATION_RUN 0.1 hrs\nDURATION_RAMP 0.0 hrs\nHYDRO_TIMESTEP 60.0 sec\n"
                         "MANNINGS_N_CONSTANT 0.025\n"
                         "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\n"
                         "TOTAL_LOAD_CORR_FACTOR_CONSTANT 1\nSEDIMENT_INFLOW_BC CLEAR_WATER\n"
                         "GLOBAL_SEDIMENT_BUDGET ON\n" +
                         more +
                         "BOUNDARY_BEGIN\n  NAME \"River\"\n  CELLSTRING chan.bid 1\n"
                         "  FLUX_BEGIN\n    FLUX_CONSTANT 60.0 m^3/s\n  FLUX_END\nBOUNDARY_END\n"
                         "BOUNDARY_BEGIN\n  NAME \"Sea\"\n  CELLSTRING chan.bid 2\n"
                         "  WSE_BEGIN\n    WSE_CONSTANT 0.0 m\n  WSE_END\nBOUNDARY_END\n"
                         "END_PARAMETERS\n");
    return d + "chan.zrcards";
  }

  // Runs the channel with `more` cards; after each step the structures' remainder is kept in
  // `remainder`.
  int run_channel(const std::string& more, std::string& console, std::vector<double>& remainder) {
    return test::run_program_with(
        write_channel(more), console, [&remainder, this](FeatureTable& t) {
          t.step_models.insert(t.step_models.begin(),
                               FeatureCall{"the structures' continuity",
                                           [this] { left_ = chan_structure_continuity(); }});
          t.step_models.push_back(FeatureCall{
              "the structures' remainder",
              [&remainder, this] { remainder.push_back(chan_structure_remainder(left_)); }});
        });
  }
  std::vector<ChanLeft> left_;
};

TEST_F(SedimentBudgetByDesign, CurrentBalanceIsWhatTheModelKeepsByDesign) {
  // The structures stand across the fourth column (cells 4 and 12), facing east (direction 2):
  // a gate always open (mode 4) 1 m high on a sill 1.5 m below the datum, and a weir with its
  // crest there, both of the discharge-formula kind (1), with the coefficients 0.6 (gate) and
  // 0.3 (weir) each way. Here C R reaches 1.6e-7 of what moved at the gate and 2e-6 at the
  // weir. Then the same gate and weir of the wetting kind (2), with Manning's n 0.03 in their
  // cells.
  const ByDesignCase cases[] = {
      {"no factor, no structure", "", 1.0},
      {"morphological factor 2", "MORPH_ACCEL_FACTOR 2.0\n", 2.0},
      {"morphological factor 0.5", "MORPH_ACCEL_FACTOR 0.5\n", 0.5},
      {"discharge-formula tide gate",
       "TIDE_GATE 1  2  4 12  1 1  2 0.6 0.6 1.0 -1.5 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n", 1.0},
      {"discharge-formula weir", "WEIR 1  2  4 12  1 1  2 1 0.3 0.3 -1.5 1\n", 1.0},
      {"wetting tide gate",
       "TIDE_GATE 1  2  4 12  1 1  2 0.03 0.03 1.0 -1.5 2\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n",
       1.0},
      {"wetting weir", "WEIR 1  2  4 12  1 1  2 1 0.03 0.03 -1.5 2\n", 1.0},
      {"rubble mound, porosity 0.4", "RUBBLE_MOUND 1  2  4 12  0.5 0.4 1\n", 1.0},
      {"rubble mound, porosity 0.2", "RUBBLE_MOUND 1  2  4 12  0.5 0.2 1\n", 1.0},
  };
  for (const ByDesignCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string console;
    std::vector<double> remainder;
    ASSERT_EQ(run_channel(c.cards, console, remainder), 0) << console;
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    EXPECT_EQ(console.find("WARNING"), std::string::npos) << console;
    const auto budgets = test::sed_budgets(test::lines_of(console));
    // Six steps, or one more where the flow halved its first step.
    ASSERT_GE(budgets.size(), static_cast<std::size_t>(kChanSteps)) << console;
    ASSERT_EQ(remainder.size(), budgets.size());
    for (std::size_t n = 0; n < budgets.size(); ++n) {
      SCOPED_TRACE("step " + std::to_string(n + 1));
      const auto& b = budgets[n].current;
      const double storage = b[0], efflux = b[1], erosion = b[2], deposition = b[3];
      const double moved = std::fabs(storage) + std::fabs(efflux) - erosion + deposition;
      // The clear water scours the bed from the first step on.
      EXPECT_LT(erosion, -1e-3) << console;
      const double bed_share = (1.0 - 1.0 / c.morfac) * (erosion + deposition);
      const double expected = bed_share + remainder[n];
      const double tol = kChanRoundOff * moved + kChanPrinted * std::fabs(bed_share) +
                         kChanPrinted * std::fabs(remainder[n]);
      EXPECT_NEAR(b[4], expected, tol)
          << "storage " << storage << ", efflux " << efflux << ", erosion " << erosion
          << ", deposition " << deposition << ", structures " << remainder[n];
    }
  }
}

// Waves over a wetting gate or weir. A closed basin of 12 x 3 cells of 10 m at rest, the bed
// rising eastwards from 3.0 m below the still water in column 1 to 0.8 m in column 12 (3.2 -
// 0.2 c m in column c), 0.2 mm sand, constant waves of 0.8 m and 6 s travelling east with
// wave-related transport on, six steps of 60 s. The water stays at rest: the waves alone move
// the sand, along their direction, and the bed changes where that transport converges. A gate
// or weir of the wetting kind across column 6 (crest or sill 1.9 m below the datum, so its
// cells' bed is raised by 0.1 m) holds the bed of its cells: no transport of the bed crosses
// their faces, and every step balances to round-off (1e-4 % of what moved). Before, only the
// bed-slope term was closed there: the waves carried sand onto the held cells from the west and
// off them to the east, the cells' bed was kept, and the difference was made (+7.1 % of what
// moved in every step here, +4.8 % in the sediment_waves example with the weir across it).
class SedimentBudgetWavesOverStructures : public test::RunTest {
 protected:
  std::string write_basin(const std::string& more) {
    const std::string d = dir.path().string() + "/";
    CartGridDescription grid = test::square_cell_grid(12, 3, 10.0, 2.0f);
    for (int j = 0; j < 3; ++j)
      for (int c = 1; c <= 12; ++c)
        grid.depth[static_cast<std::size_t>(j * 12 + c - 1)] = 3.2f - 0.2f * static_cast<float>(c);
    EXPECT_EQ(grid_write_cart_file(d + "waves_grid.h5", grid), "");
    test::write_file(d + "waves.zrcards",
                     test::grid_card_lines("waves_grid.h5") +
                         "STARTING_DATE_TIME 2024-06-01 00:00:00\n"
                         "DURATION_RUN 0.1 hrs\nHYDRO_TIMESTEP 60.0 sec\n"
                         "MANNINGS_N_CONSTANT 0.025\nWATER_PONDING ON\n"
                         "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\n"
                         "CONSTANT_WAVE_HEIGHT 0.8\nCONSTANT_WAVE_PERIOD 6.0\n"
                         "CONSTANT_WAVE_DIRECTION 0.0\nWAVE_INDUCED_SED_TRANS ON\n"
                         "GLOBAL_SEDIMENT_BUDGET ON\n" +
                         more + "END_PARAMETERS\n");
    return d + "waves.zrcards";
  }
};

TEST_F(SedimentBudgetWavesOverStructures, EveryStepBalancesToRoundOff) {
  const std::pair<const char*, const char*> cases[] = {
      {"no structure", ""},
      {"wetting weir", "WEIR 1  3  6 18 30  1 1 1  2 1 0.3 0.3 -1.9 2\n"},
      {"wetting tide gate, always open",
       "TIDE_GATE 1  3  6 18 30  1 1 1  2 0.3 0.3 1.0 -1.9 2\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n"},
  };
  for (const auto& [name, cards] : cases) {
    SCOPED_TRACE(name);
    std::string console;
    ASSERT_EQ(test::run_program_with(write_basin(cards), console, [](FeatureTable&) {}), 0)
        << console;
    EXPECT_EQ(console.find("WARNING"), std::string::npos) << console;
    const auto budgets = test::sed_budgets(test::lines_of(console));
    ASSERT_EQ(budgets.size(), 6u) << console;
    for (std::size_t n = 0; n < budgets.size(); ++n) {
      SCOPED_TRACE("step " + std::to_string(n + 1));
      const auto& b = budgets[n].current;
      const double moved = std::fabs(b[0]) + std::fabs(b[1]) - b[2] + b[3];
      // The waves move sand from the first step on.
      EXPECT_LT(b[2], -1e-3) << console;
      EXPECT_LE(std::fabs(b[4]), kChanRoundOff * moved)
          << "storage " << b[0] << ", erosion " << b[2] << ", deposition " << b[3];
    }
    // The held cells' bed is where the structure put it.
    if (*cards != '\0') {
      for (const int cell : {6, 18, 30}) {
        EXPECT_FLOAT_EQ(grid_def.zb(cell), -1.9f) << "cell " << cell;
      }
    }
  }
}

}  // namespace
}  // namespace zor
