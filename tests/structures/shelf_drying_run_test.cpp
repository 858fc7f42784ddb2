// A shelf that drains into a deeper basin, with and without a structure on its edge: the cells
// of the shelf dry while their faces and the structure go on taking water out of them. Whatever
// the structure, the step and the time scheme, the closed basin keeps its water and its salt,
// summed from the model's state over every cell, wet or dry, and no cell ends below its bed.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/initcond_file.h"
#include "run/feature_table.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "structures/feature.h"
#include "support/run_fixture.h"
#include "support/salt_basin.h"
#include "support/sed_graded_cards.h"
#include "support/test_constants.h"

namespace zor {
namespace {

using Budget = test::BasinBudget;
Budget budget_of_state(const Array1<float>& pores) { return test::basin_budget_of_state(&pores); }

// The shelf: 24 x 3 cells of 10 m (full ids 1..24 in the south row, 25..48, 49..72), closed;
// columns 1-7 a shelf with its bed 0.3 m above the datum under 0.2 m of water at 30 ppt
// (level 0.5 m), columns 8-24 2 m deep, level 0, fresh. A structure stands across column 8
// (a dike of inactive cells there with a culvert from 7 to 9). At the start the basin holds
//   water 21 x 100 m^2 x 0.2 m + 48 x 100 m^2 x 2 m + column 8's 3 x 100 m^2 x phi d
//         (d its depth: 2 m, 1 m over a weir's crest, none in a dike) = 10620 m^3 without a
//         structure,
//   salt  21 x 100 m^2 x 0.2 m x 30 ppt = 12600 ppt m^3.
class ShelfDrying : public test::OneThreadRunTest {
 protected:
  void TearDown() override {
    struct_report_close();
    OneThreadRunTest::TearDown();
  }

  void make_shelf(bool dike) {
    test::make_salt_basin_24x3(
        d, "sh", [&](int i) { return dike && i == 8 ? "-999" : (i <= 7 ? "-0.3" : "2.0"); });
  }

  // Runs the shelf for `hours` (an hour unless given); `step` sees the budget after every step,
  // `end` at the end, `start` (if given) the start state.
  template <class Step, class End>
  int run_shelf(const std::string& extra, double dt, Step step, End end, double hours = 1.0,
                const std::function<void()>& start = {}) {
    const std::string cards =
        "GRID_FILE sh_grid.h5\n"
        "BATHYMETRY_DATASET sh_grid.h5 \"Grid/Datasets/Depth\"\n"
        "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
        "INITIAL_CONDITION_FILE sh_init.h5\n"
        "INITIAL_CONDITION_TIME 0.0\n"
        "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
        "DURATION_RUN " +
        std::to_string(hours) + " hrs\nHYDRO_TIMESTEP " + std::to_string(dt) +
        " sec\nMANNINGS_N_CONSTANT 0.025\n"
        "CALC_SALINITY ON\n"
        "SALINITY_IC_DATASET sh_grid.h5 \"Grid/Datasets/Salinity\"\n" +
        extra + "END_PARAMETERS\n";
    test::write_file(d + "sh.zrcards", cards);
    return test::run_program_with(d + "sh.zrcards", console, [&](FeatureTable& t) {
      if (start) {
        const FeatureCall init = t.initialise;
        t.initialise = FeatureCall{"the start state", [init, &start] {
                                     feature_call(init);
                                     start();
                                   }};
      }
      t.step_output.push_back(FeatureCall{"water of the step", [&] { step(pores()); }});
      t.flow_dealloc = FeatureCall{"water at the end", [&] { end(pores()); }};
    });
  }

  // Share of each cell open to the water.
  const Array1<float>& pores() {
    if (pore_share.size() != grid_def.ncellstot) {
      pore_share = Array1<float>(grid_def.ncellstot, 1.0f);
      STRUCT_PORE_SHARE(pore_share);
    }
    return pore_share;
  }

  std::string console;
  Array1<float> pore_share;
};

TEST_F(ShelfDrying, BasinKeepsItsWaterAndSaltWhereTheShelfDrainsThroughEveryStructureKind) {
  struct Case {
    const char* name;
    const char* cards;
    bool dike;             // column 8 inactive
    float porosity;        // share of the structure cells open to the water
    double column8_depth;  // m of water over column 8 (its bed raised to a weir's crest)
  };
  const char* const gate = "TIDE_GATE 1  3  8 32 56  1.0 1.0 1.0  2 0.6 0.6 1.0 -2.0 ";
  const std::string gate1 = std::string(gate) + "1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n";
  const std::string flap = std::string(gate) + "1\nTIDE_GATE_OPERATION_SCHEDULE 3 0\n";
  const std::string gate2 = std::string(gate) + "2\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n";
  const Case cases[] = {
      {"no structure", "", false, 1.0f, 2.0},
      {"discharge-formula tide gate", gate1.c_str(), false, 1.0f, 2.0},
      {"flap tide gate", flap.c_str(), false, 1.0f, 2.0},
      {"wetting tide gate", gate2.c_str(), false, 1.0f, 2.0},
      {"discharge-formula weir", "WEIR 1  3  8 32 56  1.0 1.0 1.0  2 1 0.6 0.6 -1.0 1\n", false,
       1.0f, 1.0},
      {"wetting weir", "WEIR 1  3  8 32 56  1.0 1.0 1.0  2 1 0.03 0.03 -1.0 2\n", false, 1.0f, 1.0},
      {"culvert",
       "CULVERT_BEGIN\n NUMBER_CULVERTS 1\n CELLS 7 9\n TYPE BOX\n WIDTH 1\n HEIGHT 1\n"
       " LENGTH 10\n INVERT_ELEVATIONS 0.3 0.3\n OUTFLOW_ANGLES 0 180\nCULVERT_END\n",
       true, 1.0f, 0.0},
      {"rubble mound", "RUBBLE_MOUND 1  3  8 32 56  0.5 0.4 1\n", false, 0.4f, 2.0},
  };
  const char* const schemes[] = {"", "TEMPORAL_SCHEME THREE-LEVEL\n"};
  const double steps[] = {10.0, 60.0, 120.0};
  for (const auto& c : cases) {
    make_shelf(c.dike);
    const double column8 = 3 * 100.0 * c.column8_depth * c.porosity;
    const double water0 = 21 * 100.0 * 0.2 + 48 * 100.0 * 2.0 + column8;
    const double salt0 = 21 * 100.0 * 0.2 * 30.0;
    for (const char* scheme : schemes) {
      for (const double dt : steps) {
        const std::string what = std::string(c.name) + " at " + std::to_string(dt) + " s" +
                                 (scheme[0] != '\0' ? ", three levels" : "");
        double before = water0, worst_step = 0.0;
        Budget last;
        const int status = run_shelf(
            std::string(scheme) + c.cards, dt,
            [&](const Array1<float>& pores) {
              const Budget b = budget_of_state(pores);
              worst_step = std::max(worst_step, std::fabs(b.water - before) / water0);
              before = b.water;
            },
            [&](const Array1<float>& pores) { last = budget_of_state(pores); });
        ASSERT_EQ(status, 0) << what << console;
        // Two levels keep the water to the rounding of the single-precision levels in every
        // step, and the salt with it: over the hour up to 1.3e-7 of the basin (the weir's
        // shelf at 120 s, a cell emptied to its bed set on it where the rounding of its new
        // level left it below). Three levels carry each cell's rounding on in the memory of
        // their time derivative: up to 5.7e-8 of the basin's water in the hour here (the weir
        // at 10 s). The salt keeps to 1.4e-6 with three levels and to 3.2e-6 with two (the weir
        // at 60 and 120 s). (Before every three-level level followed the fluxes, the levels kept
        // within rounding of their solve lost 2.3e-6 of the water, and 3.8e-5 of the salt;
        // before the salt balance took its storage terms in double, the tide gate at 10 s steps
        // with three levels made 6.5e-6 of the salt. Before a cell dried among dry cells passed
        // the salt its closure could not carry to the water they hold, three levels at 120 s
        // steps lost 3.0e-5 of the salt.)
        const bool three = scheme[0] != '\0';
        EXPECT_NEAR(last.water / water0, 1.0, three ? 3e-7 : 2e-7)
            << what << ": the basin's water went from " << water0 << " to " << last.water;
        // A step keeps the water to the rounding of its solve: a two-level level whose
        // continuity closes within the rounding of its single-precision fluxes keeps its solved
        // value, and at 60 and 120 s steps (which the continuity of the water held lets
        // succeed where they were recalculated down to a few seconds) that leaves up to 4.7e-8
        // of the basin in a step (the rubble mound at 60 s; 2.9e-8 while a face's coefficient
        // was the interpolated one wherever the face was less than 30 times deeper than its
        // thinner cell's water), of changing sign over the hour.
        EXPECT_LT(worst_step, three ? 1e-8 : 6e-8) << what << ": a step changed the basin's water";
        EXPECT_NEAR(last.salt / salt0, 1.0, 1e-5)
            << what << ": the basin's salt went from " << salt0 << " to " << last.salt;
        EXPECT_GE(last.least_depth, -1e-6) << what << ": a cell ends below its bed";
      }
    }
  }
}

// Steps accepted short of convergence: at most six outer iterations and residual maxima of 1, so
// that no step is recalculated and every step ends where its iterations stopped, with whatever
// continuity residual it had. The levels follow from the fluxes each step applied, so the basin
// keeps its water in every step all the same. (Before, the levels were the last iterate's: the
// culvert basin at 120 s steps changed its water by up to 2.6e-5 in a step.)
TEST_F(ShelfDrying, StepsAcceptedShortOfConvergenceKeepTheWater) {
  const std::string culvert =
      "CULVERT_BEGIN\n NUMBER_CULVERTS 1\n CELLS 7 9\n TYPE BOX\n WIDTH 1\n HEIGHT 1\n"
      " LENGTH 10\n INVERT_ELEVATIONS 0.3 0.3\n OUTFLOW_ANGLES 0 180\nCULVERT_END\n";
  const std::string loose =
      "HYDRO_MAX_ITERATIONS 6\nPRESSURE_MAX_RESIDUAL 1.0\nVELOCITY_MAX_RESIDUAL 1.0\n";
  struct Case {
    const char* name;
    std::string cards;
    bool dike;
    double water0;
  };
  const Case cases[] = {{"no structure", loose, false, 10620.0},
                        {"culvert", loose + culvert, true, 10020.0}};
  for (const auto& c : cases) {
    make_shelf(c.dike);
    for (const double dt : {30.0, 120.0}) {
      const std::string what = std::string(c.name) + " at " + std::to_string(dt) + " s";
      double before = c.water0, worst_step = 0.0;
      Budget last;
      const int status = run_shelf(
          c.cards, dt,
          [&](const Array1<float>& pores) {
            const Budget b = budget_of_state(pores);
            worst_step = std::max(worst_step, std::fabs(b.water - before) / c.water0);
            before = b.water;
          },
          [&](const Array1<float>& pores) { last = budget_of_state(pores); });
      ASSERT_EQ(status, 0) << what << console;
      // A level whose balance closes within the rounding of its single-precision terms keeps
      // its solved value: that rounding shows as up to 1.4e-8 of the basin in a step here.
      EXPECT_LT(worst_step, 2e-8) << what << ": a step changed the basin's water";
      EXPECT_NEAR(last.water / c.water0, 1.0, 1e-7) << what;
      EXPECT_GE(last.least_depth, -1e-6) << what << ": a cell ends below its bed";
    }
  }
}

// The sand of the basin in the model's state, per size class (m^3 of solid grains): in the bed,
// (1 - n) A times the class's share of every layer (a single-size bed: times its change since
// the start, kept in double), and in the water of every wet cell, d C A / rho_s (the total-load
// correction factor is 1), d = max(0, p/g - zb) the water the cell holds; in a rubble mound
// water and sand fill the pores only (the bed's rise times the porosity is the sand it gained,
// and the water's sediment d C phi A / rho_s, phi the porosity); and what the bed of
// each class gave up since `bed0`, summed over the cells that lost.
struct Sand {
  std::vector<double> total, bed_cells;  // per class; per class and cell
};
Sand sand_of_state() {
  const auto& s = sed_def;
  const auto& g = grid_def;
  const auto& f = flow_def;
  Sand r;
  for (int k = 1; k <= s.nsed; ++k) {
    double sum = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      const double pores = sed_pore_share(i);
      double layers = s.singlesize ? s.bed_change_since_start(i) * pores : 0.0;
      for (int l = 1; l <= s.nlay && !s.singlesize; ++l)
        layers += s.layer_thickness(i, l) * sed_layer_fraction(i, k, l);
      const double bed = s.solidfrac * g.areap(i) * layers;
      const double held = std::max(0.0, static_cast<double>(f.p(i)) / kG - g.zb(i));
      const double water =
          f.iwet(i) == 1 ? held * s.Ctk(i, k) / s.btk(i, k) * g.areap(i) * pores / s.rhosed : 0.0;
      r.bed_cells.push_back(bed);
      sum += bed + water;
    }
    r.total.push_back(sum);
  }
  return r;
}

// The wet cells whose level stands more than 1e-6 m under their bed: how many times one was
// seen, and the first.
struct UnderBed {
  int count = 0;
  std::string first;
  void look() {
    const auto& g = grid_def;
    for (int i = 1; i <= g.ncells; ++i) {
      const double d = static_cast<double>(flow_def.p(i)) / kG - g.zb(i);
      if (flow_def.iwet(i) == 1 && d < -1e-6 && count++ == 0)
        first = "cell " + std::to_string(g.idfull(i)) + " level " +
                std::to_string(flow_def.p(i) / kG) + " bed " + std::to_string(g.zb(i));
    }
  }
};

// Sand a structure passes comes out of what the cells the water leaves hold. The shelf drains
// through each structure kind with a movable bed of 0.2 mm sand, or of three classes (0.15,
// 0.2, 0.3 mm; a mixing layer of 0.05 m, 30, 50 and 20 %, over layers of 0.5 m), for three
// minutes at 10 s steps: the flow over the shelf's edge takes sand up and the structure passes
// it into the basin, while the edge cell beside it drains towards its bed. The culverts pierce
// the dike of column 8, one per row, wide enough that the flow towards them moves sand: 8 m
// boxes from the shelf's bed, or circular barrels of 1.5 m radius with flap gates (which let
// the water through from the shelf only) whose inverts lower the edge cells to the datum. Where
// the shelf's cells dry (each as its water falls below the drying depth: the closed basin
// ponds), each class of the load its water held is laid down on its bed. After every step each
// class's sand in the bed and in the water is what it was at the start, within 2e-6 of the sand
// the bed gave up (the most, over the steps, summed over the cells that lost), which must be
// more than nothing for the case to count (the sand is held in single precision: the worst row,
// the discharge-formula weir's finest graded class, rounds to 1.0e-6 - 1.3e-6 of it);
// the program's own budget agrees; and no wet cell has its level under its bed. The wetting gate
// and weir run on four threads too, with the figures of one thread bit for bit.
TEST_F(ShelfDrying, SandPassingAStructureComesFromWhatTheCellsItLeavesHold) {
  struct Case {
    const char* name;
    std::string cards;
    bool dike;                  // column 8 inactive
    bool four_threads = false;  // also on four threads, bit for bit as on one
  };
  const std::string gate = "TIDE_GATE 1  3  8 32 56  1.0 1.0 1.0  2 0.6 0.6 1.0 -2.0 ";
  // Three culverts through the dike, one per row, from the shelf's edge cell to the basin.
  auto culverts = [](const std::string& kind, const std::string& invert) {
    return "CULVERT_BEGIN\n NUMBER_CULVERTS 3\n CELLS 7 9 31 33 55 57\n" + kind +
           " LENGTH 10 10 10\n INVERT_ELEVATIONS" + invert + invert + invert +
           "\n OUTFLOW_ANGLES 0 180 0 180 0 180\nCULVERT_END\n";
  };
  const Case cases[] = {
      {"discharge-formula tide gate", gate + "1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n", false},
      {"flap tide gate", gate + "1\nTIDE_GATE_OPERATION_SCHEDULE 3 0\n", false},
      {"wetting tide gate", gate + "2\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n", false, true},
      {"discharge-formula weir", "WEIR 1  3  8 32 56  1.0 1.0 1.0  2 1 0.6 0.6 -1.0 1\n", false},
      {"wetting weir", "WEIR 1  3  8 32 56  1.0 1.0 1.0  2 1 0.03 0.03 -1.0 2\n", false, true},
      {"box culvert", culverts(" TYPE BOX BOX BOX\n WIDTH 8 8 8\n HEIGHT 1 1 1\n", " 0.3 0.3"),
       true},
      {"circular culvert with a flap gate",
       culverts(" TYPE CIRCULAR CIRCULAR CIRCULAR\n FLAP_GATE ON ON ON\n RADIUS 1.5 1.5 1.5\n"
                " HEIGHT 3 3 3\n",
                " 0.0 0.0"),
       true},
      {"rubble mound", "RUBBLE_MOUND 1  3  8 32 56  0.5 0.4 1\n", false},
  };
  const std::string graded = test::three_class_bed_cards();
  const std::string beds[] = {"SEDIMENT_GRAIN_SIZE 0.2 mm\n", graded};
  const std::string sediment =
      "CALC_SEDIMENT_TRANSPORT ON\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 1\n"
      "GLOBAL_SEDIMENT_BUDGET ON\n";
  // A run of three minutes at 10 s steps with the sand measured after every step.
  struct SandRun {
    int status = 0;
    std::vector<double> worst, gave;  // per class
    UnderBed under;
  };
  auto run_sand = [&](const std::string& cards) {
    SandRun r;
    Sand start;
    r.status = run_shelf(
        cards, 10.0,
        [&](const Array1<float>&) {
          const Sand now = sand_of_state();
          const auto& g = grid_def;
          const std::size_t nk = now.total.size();
          r.worst.resize(nk, 0.0);
          r.gave.resize(nk, 0.0);
          for (std::size_t k = 0; k < nk; ++k) {
            r.worst[k] = std::max(r.worst[k], std::fabs(now.total[k] - start.total[k]));
            double lost = 0.0;
            for (std::size_t i = 0; i < static_cast<std::size_t>(g.ncells); ++i) {
              const std::size_t at = k * static_cast<std::size_t>(g.ncells) + i;
              lost += std::max(0.0, start.bed_cells[at] - now.bed_cells[at]);
            }
            r.gave[k] = std::max(r.gave[k], lost);
          }
          r.under.look();
        },
        [](const Array1<float>&) {}, 0.05, [&] { start = sand_of_state(); });
    return r;
  };
  for (const auto& c : cases) {
    make_shelf(c.dike);
    for (const std::string& bed : beds) {
      SandRun one;  // on one thread
      for (const int threads : {1, 4}) {
        if (threads == 4 && !c.four_threads) continue;
        omp_set_num_threads(threads);
        const std::string what = std::string(c.name) + (bed == graded ? ", graded bed" : "") +
                                 (threads > 1 ? ", four threads" : "");
        const SandRun r = run_sand(sediment + bed + c.cards);
        ASSERT_EQ(r.status, 0) << what << console;
        ASSERT_EQ(r.worst.size(), bed == graded ? 3u : 1u) << what;
        for (std::size_t k = 0; k < r.worst.size(); ++k) {
          EXPECT_GT(r.gave[k], 1e-4) << what << ", class " << k + 1 << ": no sand moved";
          EXPECT_LE(r.worst[k], 2e-6 * r.gave[k])
              << what << ", class " << k + 1 << ": the bed gave up " << r.gave[k]
              << " m^3 and bed and water together changed by up to " << r.worst[k] << " m^3";
        }
        EXPECT_EQ(r.under.count, 0)
            << what << ": a wet cell with its level under its bed, first " << r.under.first;
        const std::string head = "Cumulative Sediment Percent Mass Error:";
        const std::size_t at = console.rfind(head);
        ASSERT_NE(at, std::string::npos) << what;
        EXPECT_LT(std::fabs(std::stod(console.substr(at + head.size(), 14))), 1e-4) << what;
        if (threads == 1) {
          one = r;
        } else {
          EXPECT_EQ(r.worst, one.worst) << what;
          EXPECT_EQ(r.gave, one.gave) << what;
        }
      }
    }
  }
}

// A bed that rises through its water. The basin's east part (columns 8-24) is 0.1 m deep at
// rest, its west part (columns 1-7) a dry bank whose bed stands 0.6 m above the datum; with a
// repose angle of 2 degrees (a slope of 0.0349) the bank's edge, 0.7 m above the cell beside it
// over 10 m, avalanches in the first step: the two cells meet at a difference of 0.349 m, the
// bank's edge falling and the cell beside it rising by 0.175 m each, 7.5 cm above the level
// the water stood at. That cell's 0.1 m of water goes to the water beside it, whose level rises
// by a 51st of it: after every step the basin holds the water it held at the start, summed over
// every cell, to 1e-7 of it, and no wet cell has its level under its bed. The morphology starts
// after the run, so that only the avalanching moves sand.
//
// The basin stays still: no step is recalculated, at any step length. (Before, the raised cell
// kept its water as a column 0.175 m above its neighbours', a small dam break that the flow
// halved once at 60 s steps and twice at 120 s.)
TEST_F(ShelfDrying, ABedRisingThroughItsWaterPutsItOutAndMakesNone) {
  const std::string cards =
      "WATER_PONDING ON\nCALC_SEDIMENT_TRANSPORT ON\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 1\n"
      "SEDIMENT_GRAIN_SIZE 0.2 mm\nUSE_AVALANCHING ON\nREPOSE_ANGLE 2\nMORPH_START_TIME 1 hours\n";
  // The water of every cell, max(0, p/g - zb) A.
  auto basin_water = [] {
    const auto& g = grid_def;
    double water = 0.0;
    for (int i = 1; i <= g.ncells; ++i)
      water += g.areap(i) * std::max(static_cast<double>(flow_def.p(i)) / kG - g.zb(i), 0.0);
    return water;
  };
  auto halvings = [this] {
    int n = 0;
    for (auto at = console.find("Time Step Reduced"); at != std::string::npos;
         at = console.find("Time Step Reduced", at + 1))
      ++n;
    return n;
  };
  for (const double dt : {10.0, 15.0, 30.0, 45.0, 60.0, 120.0}) {
    const std::string what = "steps of " + std::to_string(dt) + " s";
    test::make_salt_basin_24x3(d, "sh", [](int i) { return i <= 7 ? "-0.6" : "0.1"; });
    double worst = 0.0, risen = 0.0, water0 = 0.0;
    UnderBed under;
    const int status = run_shelf(
        cards, dt,
        [&](const Array1<float>&) {
          const auto& g = grid_def;
          under.look();
          worst = std::max(worst, std::fabs(basin_water() / water0 - 1.0));
          // the cells of the east part (the bank's edge stays above 0.4 m)
          for (int i = 1; i <= g.ncells; ++i)
            if (g.zb(i) < 0.3f) risen = std::max(risen, static_cast<double>(g.zb(i)) + 0.1);
        },
        [](const Array1<float>&) {}, 0.05, [&] { water0 = basin_water(); });
    ASSERT_EQ(status, 0) << what << console;
    // 51 cells x 100 m^2 x 0.1 m at the start
    EXPECT_NEAR(water0 / 510.0, 1.0, 1e-6) << what;
    EXPECT_NEAR(risen, 0.175, 0.01) << what << ": the cell beside the bank";
    EXPECT_LE(worst, 1e-7) << what << ": the basin's water changed";
    EXPECT_EQ(under.count, 0) << what << ": a wet cell with its level under its bed, first "
                              << under.first;
    EXPECT_EQ(halvings(), 0) << what << console;
  }
}

// A slide from a dry bank into the water. 20 x 3 cells of 2 m, closed, still water at the
// datum over columns 1-12 (a bed `depth` m below it), a dry bank 4 m above the datum in columns
// 13-20; avalanching at the default repose angle (32 degrees: 1.25 m over a 2 m face) with
// relaxation 1, and the bed's own morphology after the run, so that only the slide moves sand;
// 5 s steps for two minutes. Columns 10-12 hold water of 30 ppt, the rest fresh water. In the first
// step the bank slides into the water: column 12's bed rises 1.875 m, through its level, and column
// 11's rises under its water. The water their beds put out goes to the basin's water: after every
// step the basin holds its
//   12 x 3 x 4 m^2 x depth   (144 m^3 under 1 m, 72 m^3 under 0.5 m)
// summed over every cell, to 1e-6 of it, and its salt, 3 x 3 x 4 m^2 x depth x 30 ppt, to 2e-6
// of it, every salinity within 0..30 ppt (the water the beds put out carries its salt to the
// cells it enters); no wet cell has its level under its bed; at the slide's
// step every wet cell that holds water (more than 1e-6 m) stands at one level with its wet
// neighbours (to 1e-5 m), and the basin, which was still, is recalculated at most once. (Before,
// column 12 kept its water as a column above its new bed, its level 1.875 m above its neighbours'
// under 1 m of water and 1.125 m under 0.5 m; the next step was a dam break, halved 6 and 3 times;
// column 11 kept its level over its raised bed, and the basin lost 7.5 m^3 of its 144 and 21 %
// of its salt.)
//
// The same under three levels, and with the water sloshing: its level starts tilted, s (x - 12
// m) at the cell centres x, so that it holds the water and salt of still water,
//   12 x 3 x 4 m^2 x depth   and   3 x 4 m^2 x 30 ppt x (3 depth + s (19 + 21 + 23 - 36) m),
// and slides the bank into moving water; there the checks of still water (one level, at most
// one recalculation) do not apply. Three levels keep the water of every step within 3e-7 and
// the salt within 2e-6, as two do. (Before, the level two steps back stood over the bed the
// slide raised: the scheme took the displaced water for the flow's change and went on
// extrapolating it, and the basin under 1 m ended at 153.752 m^3 of its 144, its salt 27 % off;
// with the level two back moved but a cell the bed emptied keeping the memory of its fall, the
// sloshing basin drew that cell below its bed in the next step and gained 6.4e-3 of its water.)
TEST_F(ShelfDrying, ASlideFromADryBankPutsTheWaterItDisplacesIntoTheBasin) {
  struct Case {
    const char* scheme;
    const char* depth;
    double slope;  // of the start level (m/m)
  };
  const Case cases[] = {{"TWO-LEVEL", "1.0", 0.0},   {"TWO-LEVEL", "0.5", 0.0},
                        {"THREE-LEVEL", "1.0", 0.0}, {"THREE-LEVEL", "0.5", 0.0},
                        {"TWO-LEVEL", "0.5", 0.01},  {"THREE-LEVEL", "0.5", 0.01}};
  for (const auto& [scheme, depth, slope] : cases) {
    SCOPED_TRACE(std::string(scheme) + ", water " + depth + " m deep, its level tilted " +
                 std::to_string(slope));
    const bool still = slope == 0.0;
    std::string depths, salt;
    for (int j = 1; j <= 3; ++j) {
      for (int i = 1; i <= 20; ++i) {
        depths += i <= 12 ? std::string(depth) + " " : "-4 ";
        salt += i >= 10 && i <= 12 ? "30 " : "0 ";
      }
      depths += "\n";
      salt += "\n";
    }
    test::write_file(d + "depth.txt", depths);
    test::write_file(d + "salt.txt", salt);
    const std::string level = std::to_string(-12.0 * slope), tilt = std::to_string(slope);
    {
      ConsoleCapture con;
      ASSERT_EQ(grid_make_initcond_main({"--out",
                                         d + "sh_grid.h5",
                                         "--ni",
                                         "20",
                                         "--nj",
                                         "3",
                                         "--dx",
                                         "2",
                                         "--dy",
                                         "2",
                                         "--depth-file",
                                         d + "depth.txt",
                                         "--dataset",
                                         "Salinity",
                                         d + "salt.txt",
                                         "--force",
                                         "--init-file",
                                         d + "sh_init.h5",
                                         "--level",
                                         level,
                                         "--level-slope-x",
                                         tilt}),
                0)
          << con.output();
    }
    const double water0 = 12 * 3 * 4.0 * std::stod(depth);
    const double salt0 = 3 * 4.0 * 30.0 * (3 * std::stod(depth) + slope * (19 + 21 + 23 - 36));
    double worst = 0.0, worst_salt = 0.0, level_gap = 0.0, risen = 0.0;
    float lowest = 0.0f, highest = 0.0f, lowest_held = 0.0f, highest_held = 0.0f;
    const bool three = std::string(scheme) == "THREE-LEVEL";
    int steps = 0;
    UnderBed under;
    const int status = run_shelf(
        "WATER_PONDING ON\nCALC_SEDIMENT_TRANSPORT ON\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 1\n"
        "SEDIMENT_GRAIN_SIZE 0.2 mm\nUSE_AVALANCHING ON\nAVALANCHE_RELAX 1\n"
        "MORPH_START_TIME 1 hours\nTEMPORAL_SCHEME " +
            std::string(scheme) + "\n",
        5.0,
        [&](const Array1<float>&) {
          const auto& g = grid_def;
          const auto& f = flow_def;
          under.look();
          const auto b = test::basin_budget_of_state();
          worst = std::max(worst, std::fabs(b.water / water0 - 1.0));
          worst_salt = std::max(worst_salt, std::fabs(b.salt / salt0 - 1.0));
          for (int i = 1; i <= g.ncells; ++i) {
            lowest = std::min(lowest, sal_def.sal(i));
            highest = std::max(highest, sal_def.sal(i));
            if (!(f.p(i) / kG - g.zb(i) > 1e-6)) continue;
            lowest_held = std::min(lowest_held, sal_def.sal(i));
            highest_held = std::max(highest_held, sal_def.sal(i));
          }
          if (++steps != 1) return;
          for (int i = 1; i <= g.ncells; ++i) {
            if ((g.idfull(i) - 1) % 20 + 1 == 12) risen = g.zb(i) + std::stod(depth);
            if (f.iwet(i) != 1 || !(f.p(i) / kG - g.zb(i) > 1e-6)) continue;
            for (int k = 1; k <= g.ncface(i); ++k) {
              const int nb = g.cell2cell(i, k);
              if (nb > g.ncells || f.iwet(nb) != 1 || !(f.p(nb) / kG - g.zb(nb) > 1e-6)) continue;
              level_gap = std::max(level_gap, std::fabs(f.p(i) - f.p(nb)) / kG);
            }
          }
        },
        [](const Array1<float>&) {}, 120.0 / 3600.0);
    ASSERT_EQ(status, 0) << console;
    int halvings = 0;
    for (auto at = console.find("Time Step Reduced"); at != std::string::npos;
         at = console.find("Time Step Reduced", at + 1))
      ++halvings;
    EXPECT_GT(risen, 1.0) << "the bank did not slide into column 12";
    EXPECT_LE(worst, 3e-7) << "the basin's water changed";
    EXPECT_LE(worst_salt, 2e-6) << "the basin's salt changed";
    // every salinity, wet or dry; under three levels those of the cells that hold water (the
    // bank's cells the slide left empty take a salinity that runs past 30 ppt, with no water
    // and so no salt)
    EXPECT_GE(three ? lowest_held : lowest, 0.0f);
    EXPECT_LE(three ? highest_held : highest, 30.0f * (1.0f + 1e-6f));
    EXPECT_EQ(under.count, 0) << "a wet cell with its level under its bed, first " << under.first;
    if (!still) continue;
    EXPECT_LE(level_gap, 1e-5) << "a level above its wet neighbours' after the slide";
    EXPECT_LE(halvings, 1) << console;
  }
}

// A bed that moves inside a rubble mound. The shelf drains through a mound across column 8
// (porosity 0.4) over a bed of 0.2 mm sand for an hour: the flow through the rocks takes sand
// up and lays it down in their pores, where a metre of sand raises the bed by 1 / 0.4 m and
// puts out 0.4 m of the water over it per unit area, the porosity of the water the mound
// holds; the region's level takes that water up over the area open to it. After every step
// the basin holds the water and salt it held at the start, summed over every cell with the
// mound's porosity (10620 m^3 and 12600 ppt m^3): the water to 2e-7 of it, the rounding of
// this basin's single-precision levels that the shelf keeps with its bed held (measured 4.0e-8,
// 1.1e-7 and 9.2e-8 at 30, 60 and 120 s), the salt to 1e-6 (measured 2.9e-7 - 6.2e-7). The sand
// must have moved in the mound for the case to count. (Before, a mound's bed put out the water
// of its whole rise over its whole area, and its region took water in over its whole area: the
// water and the salt went past both bounds at 30 and at 120 s.) The same with three levels at 30
// and 120 s: before the level two back moved with the water the bed displaced, the basin's water
// drifted by 1.7e-6 and 1.5e-6, its salt by 5.0e-5 and 4.6e-5.
TEST_F(ShelfDrying, ABedMovingInsideARubbleMoundKeepsTheWaterAndSalt) {
  const std::string cards =
      "CALC_SEDIMENT_TRANSPORT ON\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 1\n"
      "SEDIMENT_GRAIN_SIZE 0.2 mm\nRUBBLE_MOUND 1  3  8 32 56  0.5 0.4 1\n";
  const double water0 = 21 * 100.0 * 0.2 + 48 * 100.0 * 2.0 + 3 * 100.0 * 2.0 * 0.4;
  const double salt0 = 21 * 100.0 * 0.2 * 30.0;
  struct Case {
    const char* name;
    std::string cards;
    double dt;
  };
  const std::string three = "TEMPORAL_SCHEME THREE-LEVEL\n";
  const Case cases[] = {{"two levels at 30 s", "", 30.0},
                        {"two levels at 60 s", "", 60.0},
                        {"two levels at 120 s", "", 120.0},
                        {"three levels at 30 s", three, 30.0},
                        {"three levels at 120 s", three, 120.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make_shelf(false);
    double worst = 0.0, worst_salt = 0.0, moved = 0.0;
    UnderBed under;
    const int status = run_shelf(
        cards + c.cards, c.dt,
        [&](const Array1<float>& pores) {
          const auto& g = grid_def;
          under.look();
          const Budget b = budget_of_state(pores);
          worst = std::max(worst, std::fabs(b.water / water0 - 1.0));
          worst_salt = std::max(worst_salt, std::fabs(b.salt / salt0 - 1.0));
          for (int i = 1; i <= g.ncells; ++i)
            if (pores(i) < 1.0f)
              moved = std::max(moved, std::fabs(sed_def.bed_change_since_start(i)));
        },
        [](const Array1<float>&) {});
    ASSERT_EQ(status, 0) << console;
    EXPECT_GT(moved, 1e-5) << "no sand moved in the mound";
    EXPECT_LE(worst, 2e-7) << "the basin's water changed";
    EXPECT_LE(worst_salt, 1e-6) << "the basin's salt changed";
    EXPECT_EQ(under.count, 0) << "a wet cell with its level under its bed, first " << under.first;
  }
}

}  // namespace
}  // namespace zor
