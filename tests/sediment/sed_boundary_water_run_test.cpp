// Whole runs in which sand enters through an open boundary and is laid on the bed near it: the
// bed that rises puts its water out into the water around it, and the basin keeps its water to
// the rounding of its levels, on a Cartesian grid, a telescoping grid and a triangle mesh, with
// two and three time levels.
//
// The water stands 1 m over a flat bed 9 m above the datum: a level of 10 m, whose float p = g
// eta is spaced 7.6e-6 apart (7.8e-7 m of level). A boundary that brings sand at a steady rate
// lays, step after step, a little bed near it, whose water the basin's level takes up: 0.4 kg/s
// of sand (0.005 kg/m/s over the 80 m side) is at most 2.5e-3 m^3 of bed (porosity 0.4) in a
// step of 10 s, a rise of at most 2e-7 m over the 12,800 m^2 basin, less than half the spacing
// of its levels. Where every cell of the basin took that rise on its own level it rounded away:
// the sediment steps lost 1.8e-6 to 4.6e-6 of the basin's water in 10 minutes in the rows below
// (and where the rise passes half the spacing, they gain).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "boundary/bnd_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "run/feature_table.h"
#include "sediment/sed_def.h"
#include "support/grid_zoo.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

// The water of the basin, summed in double over its cells from the state (m^3).
double basin_water() {
  const auto& g = grid_def;
  double v = 0.0;
  for (int i = 1; i <= g.ncells; ++i) v += static_cast<double>(water_held(i)) * g.areap(i);
  return v;
}

// The water the time scheme keeps after a step (m^3): c V - c2 V1 summed over the cells, V the
// water a cell holds and V1 what its level before holds over its bed; with two levels the water
// itself. Every step's continuity changes it by what crossed the open faces.
double scheme_water() {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const bool three = run_def.wtsch > 1.0e-4f;
  const double c = three ? hydro_def.ctl : 1.0, c2 = three ? hydro_def.ctl2 : 0.0;
  double v = 0.0;
  for (int i = 1; i <= g.ncells; ++i)
    v += (c * water_held(i) - c2 * held_depth_of(f.p1(i), g.zb(i))) * g.areap(i);
  return v;
}

// What the open boundaries let in over the step just computed (m^3): minus the flux of every
// string's faces, times the step.
double water_let_in() {
  const auto& b = bnd_def;
  double q = 0.0;
  for (int n = 1; n <= b.nbndstr; ++n) {
    const auto& s = b.bndstr(n);
    for (int j = 1; j <= s.ncells; ++j) q -= flow_def.flux(s.cells(j), s.faces(j));
  }
  return q * run_def.dtime;
}

class SandBoundaryWaterRun : public test::OneThreadRunTest {};

// Sand by rate (SEDIMENT_INFLOW_BC INFLOW_RATE, 0.005 kg/m/s of 2 mm sand) through the basin's
// west side (80 m), for 10 minutes at 10 s:
//  - a river of 0.5 m^3/s through it (a flux string);
//  - a flood through it: the side's level held at 10.05 m, 5 cm over the basin's (a level
//    string).
// Measured, independently of the model's books, from its state:
//  - every sediment step keeps the basin's water: the water after it less the water before,
//    summed over the steps, within 4e-7 of the basin (what the levels' rounding left of the
//    water they were to take in a step goes to the next step's lift, so that what is missing
//    at any time is one step's rounding: at most half a float's spacing, 3.9e-7 m, over the
//    basin's area, 3.9e-7 of its water; measured up to 2.8e-7);
//  - the water the scheme keeps is what it held at the start plus what the faces let in,
//    within 2e-6 of the basin: the flow's own steps round their levels too, which with the bed
//    held leaves up to 1.1e-6 at this level (measured 1.4e-7 to 9.7e-7 with the bed moving);
// and the rows show what they claim: the bed of the side's cells rose.
TEST_F(SandBoundaryWaterRun, BedLaidFromSandEnteringKeepsTheBasinsWater) {
  struct Row {
    const char* name;
    const char* boundary;  // the west side's block after its string line
  };
  const Row rows[] = {
      {"river", " FLUX_BEGIN\n  FLUX_CONSTANT 0.5 m^3/s\n FLUX_END\n"},
      {"flood", " WSE_BEGIN\n  WSE_CONSTANT 10.05\n WSE_END\n"},
  };
  const test::ZooBasin basin{160.0, 80.0, 10.0, [](double, double) { return -9.0; }};
  for (const char* kind : {"cartesian", "telescoping", "triangles alternating"})
    for (const Row& row : rows)
      for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
        SCOPED_TRACE(fmt::format("{}, {}, {}", row.name, kind, scheme));
        SetUp();
        const test::ZooGrid g = write_zoo_grid(dir.path(), test::zoo_kind(kind), basin);
        write_zoo_levels(d + "zoo_init.h5", g, [](double, double) { return 10.0; });
        test::write_file(
            d + "zoo.zrcards",
            g.cards +
                "INITIAL_CONDITION_FILE zoo_init.h5\nINITIAL_CONDITION_TIME 0.0\n"
                "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 0.1666666 hrs\n"
                "DURATION_RAMP 0 hrs\nHYDRO_TIMESTEP 10 sec\nMANNINGS_N_CONSTANT 0.025\n"
                "TEMPORAL_SCHEME " +
                std::string(scheme) +
                "\nCALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 2.0 mm\n"
                "SEDIMENT_INFLOW_BC INFLOW_RATE\nSEDIMENT_INFLOW_TRANSPORT_RATE 0.005 kg/m/s\n" +
                "BOUNDARY_BEGIN\n" + g.west + row.boundary + "BOUNDARY_END\nEND_PARAMETERS\n");
        double start = 0.0, let_in = 0.0, before = 0.0, sediment_steps = 0.0;
        double books = 0.0, worst_books = 0.0, side_rise = 0.0;
        int steps = 0;
        std::string console;
        const int status = test::run_program_with(d + "zoo.zrcards", console, [&](FeatureTable& t) {
          t.step_models.insert(t.step_models.begin(),
                               FeatureCall{"the water before the sediment step", [&] {
                                             const double q = water_let_in();
                                             if (steps == 0) start = scheme_water() - q;
                                             let_in += q;
                                             before = basin_water();
                                           }});
          t.step_output.push_back(FeatureCall{"the water after the sediment step", [&] {
                                                sediment_steps += basin_water() - before;
                                                books = scheme_water() - (start + let_in);
                                                worst_books =
                                                    std::max(worst_books, std::fabs(books));
                                                ++steps;
                                                const auto& s = bnd_def.bndstr(1);
                                                side_rise = 0.0;
                                                for (int j = 1; j <= s.ncells; ++j)
                                                  side_rise +=
                                                      sed_def.bed_change_since_start(s.cells(j));
                                              }});
        });
        ASSERT_EQ(status, 0) << console.substr(0, 3000);
        EXPECT_EQ(steps, 60);
        EXPECT_GT(side_rise, 0.0) << "no sand laid at the side";
        EXPECT_NEAR(sediment_steps / start, 0.0, 4e-7);
        EXPECT_LE(worst_books / start, 2e-6) << "at the end " << books / start;
      }
}

}  // namespace
}  // namespace zor
