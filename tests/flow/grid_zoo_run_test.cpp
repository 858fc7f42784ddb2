// The flow's invariants on the grid zoo (support/grid_zoo.h), each a table over its kinds: a
// lake at rest stays at rest, a seiche starts along its axis and dies down without stopping the
// run, a steady air pressure or wind (a curve or met stations) leaves the closed basin at rest,
// tilted as the theory says, and a bay open along its west side runs through under a wind.
//
// A kind left out of a table here has that case in grid_zoo_faults_run_test.cpp, where it fails
// today; it moves here when its fault is mended.
#include "flow/grid_zoo_run.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace zor {
namespace {

using test::ZooKind;
using test::ZooRun;

// The grids whose cells are rectangles.
const std::vector<std::string> kRectangles = {"cartesian", "telescoping", "quadrilaterals",
                                              "cartesian turned 90", "telescoping turned 180"};

TEST_F(ZooRun, ALakeAtRestStaysAtRestOnEveryKind) {
  // Flat, and over a bed rising eastwards from 2 m deep to 0.5 m above the datum, its last
  // fifth a dry bank.
  const test::ZooBasin basins[] = {basin(),
                                   basin([](double x, double) { return 2.0 - 2.5 * x / 160.0; })};
  for (const test::ZooBasin& b : basins)
    for (const ZooKind& kind : test::grid_zoo()) lake_at_rest(kind, b);
}

// What a seiche leaves after two hours is a circulation that only the bottom friction damps,
// quadratic and weak at these speeds. On a mesh of triangles the momentum makes, while the
// seiche is strong, a mode at the scale of the cells that no face sees: the two triangles of a
// square moving in opposite directions, so that every face takes the mean of an "up" and a
// "down" cell and carries nothing. With that component of each mesh cell's velocity taken out at
// the end of every step (flow_end_step.cpp) the fastest cell at 2 h moves at 1.4e-4 m/s on the
// triangles cut one way, 5.3e-5 with jittered nodes, 1.4e-5 on the mixed mesh, 1.3e-5 on the
// quadrilaterals, 5e-6 on the triangles cut alternately and below 1e-6 with shifted rows,
// where the meshes with triangles left 6.5e-4 to 9.3e-4; the grids of rectangles leave 2.8e-5
// (Cartesian) to 2.2e-4 (telescoping).
TEST_F(ZooRun, ASeicheDiesDownOnEveryKind) {
  for (const ZooKind& kind : test::grid_zoo()) seiche(kind);
}

TEST_F(ZooRun, ASeicheStartsAlongItsAxisOnTheGridsOfRectangles) {
  for (const ZooKind& kind : test::zoo_kinds({kRectangles})) seiche_start(kind);
}

// A uniform field exerts no force, at the ambient pressure or above it: the pressure the cells
// take from the field's grid is uniform to the last bit, in space and in time, and the basin
// stays at rest on every kind; above the ambient pressure on the meshes whose cells are the
// least regular (a pressure varying from cell to cell by its rounding set them in motion).
TEST_F(ZooRun, AUniformAirPressureLeavesTheBasinAtRest) {
  for (const ZooKind& kind : test::grid_zoo())
    still_under(kind, {"uniform 1010 mbar", 1010.0, 0.0, 0.0});
  for (const ZooKind& kind :
       test::zoo_kinds({test::kZooShiftedRows, std::vector<std::string>{"nodes jittered"}}))
    still_under(kind, {"uniform 1013.25 mbar", 1013.25, 0.0, 0.0});
}

TEST_F(ZooRun, AnAirPressureRisingEastwardsTiltsTheBasinAtRest) {
  for (const ZooKind& kind : test::grid_zoo())
    still_under(kind, {"pressure rising 1 Pa/m", 1010.0, 1.0, 0.0});
}

// The same pressure on every mesh turned by 30, 90 and 180 degrees (the table above turns four
// of them once): the forcing turned with the mesh, the basin comes to rest and tilts along its
// own x axis whatever the faces' directions in the world. An hour: the level settles within
// the ramp's quarter-hour and a few seiche periods (72 s). Measured (two hours, at 10 and 20 s
// steps, every mesh at every turn and unturned): the fastest cell at most 7.6e-6 m/s
// (quadrilaterals), the tilts within 1e-5 of theory.
TEST_F(ZooRun, AnAirPressureRisingEastwardsTiltsEveryMeshTurnedAnyWay) {
  for (const char* name :
       {"triangles /", "triangles \\", "triangles alternating", "rows shifted 121 deg",
        "rows shifted 129 deg", "nodes jittered", "quadrilaterals", "mixed"})
    for (const double turn : {30.0, 90.0, 180.0}) {
      ZooKind kind = test::zoo_kind(name);
      kind.turn = turn;
      kind.name += fmt::format(" turned {}", turn);
      still_under(kind, {"pressure rising 1 Pa/m", 1010.0, 1.0, 0.0}, 20, 1.0);
    }
}

TEST_F(ZooRun, ASteadyWindTiltsTheBasinAtRest) {
  for (const ZooKind& kind : test::grid_zoo())
    still_under(kind, {"wind of 20 m/s", 0.0, 0.0, 20.0});
}

// Over a bed rising to the shore the set-down makes the depth vary along the wind far more than
// over a flat bed: still water comes to rest within 1e-4 m/s where the bed stays 0.5 m below the
// datum, and within 1e-3 m/s where its last 40 m rise above the datum (a drying shore).
TEST_F(ZooRun, AnOffshoreWindOverARisingBedLeavesTheWaterAtRest) {
  for (const ZooKind& kind :
       test::zoo_kinds({{"cartesian", "telescoping", "telescoping turned 180", "triangles /",
                         "triangles \\", "triangles alternating", "quadrilaterals"}})) {
    SCOPED_TRACE(kind.name);
    rising_bed_under_wind(kind, -0.5, 1e-4);
    rising_bed_under_wind(kind, 0.5, 1e-3);
  }
  // The mixed mesh where the bed stays below the datum (6e-6 m/s); where the shore dries it
  // does not yet come to rest (grid_zoo_faults_run_test.cpp).
  rising_bed_under_wind(test::zoo_kind("mixed"), -0.5, 1e-4);
}

// The same basin all wet on the meshes whose nodes move: meshed as a mesh generator meshes a bed
// with a break of slope, its nodes at the foot (x = 200 m) kept on the break line, each element
// holds a bed that varies along the wind alone, and the water comes to rest within 1e-4 m/s
// (measured 2.5-6.8e-5).
// Where the mesh ignores the break, the elements whose nodes straddle the foot hold the plane
// through them, which slopes across the wind too: over such a bed the stress over the depth
// has a curl that no level balances, and still water circulates in any model. That is the
// discrete bed, not the flow: the same meshes rest within 1e-4 m/s when they honour the break.
// The current then stays below the speed the bed's own circulation reaches without friction
// (bed_circulation_speed, from the mesh's nodes alone: 6.0e-3 m/s jittered, 8.5e-3 and
// 1.1e-2 with rows shifted to 121 and 129 degrees; measured 9.9e-4, 9.4e-4, 1.1e-3).
TEST_F(ZooRun, AnOffshoreWindOverARisingBedMeshedAlongItsFootLeavesTheWaterAtRest) {
  for (const ZooKind& kind : test::zoo_kinds({test::kZooShiftedRows, test::kZooJittered})) {
    SCOPED_TRACE(kind.name);
    rising_bed_under_wind(kind, -0.5, 1e-4, true);
    const test::ZooBasin b = rising_basin(-0.5, false);
    const test::ZooGrid g = test::write_zoo_grid(dir.path(), kind, b);
    const double bound = bed_circulation_speed(g, b, test::zoo_wind_stress_over_rho(20.0),
                                               (3.0 - 0.5 * 0.25) * 3600.0);
    rising_bed_under_wind(kind, -0.5, bound);
  }
}

// The still basin under a steady wind of 20 m/s for a day at steps of 120 s, every mesh at one
// of the turns 0, 30, 90 and 180 degrees: at rest within 1e-5 m/s at 2, 6, 12 and 24 h. The
// cells' share of the stress and the level's gradient balance to the rounding of single
// precision; on triangles a remainder that set the two cells of a square moving against each
// other went unseen by every face and grew at some 2e-10 m/s^2 through the day (up to
// 5.9e-5 m/s at 24 h). With the component of each mesh cell's velocity that no face flux sees taken
// out at the end of each step, every mesh at every turn keeps its fastest cell within 2.9e-6 m/s
// at 24 h (whether it still grows: grid_zoo_faults_run_test.cpp).
TEST_F(ZooRun, ADayOfSteadyWindLeavesTheBasinNearRestOnEveryMesh) {
  struct Turned {
    const char* name;
    double turn;
  };
  for (const Turned& t :
       {Turned{"triangles /", 30.0}, Turned{"triangles \\", 180.0},
        Turned{"triangles alternating", 90.0}, Turned{"rows shifted 121 deg", 0.0},
        Turned{"rows shifted 129 deg", 90.0}, Turned{"nodes jittered", 180.0},
        Turned{"quadrilaterals", 30.0}, Turned{"mixed", 0.0}}) {
    ZooKind kind = test::zoo_kind(t.name);
    kind.turn = t.turn;
    kind.name += fmt::format(" turned {}", t.turn);
    const std::vector<double> v = a_day_of_wind(kind, 120);
    for (std::size_t m = 0; m < v.size(); ++m)
      EXPECT_LT(v[m], 1e-5) << kind.name << ": the fastest cell at the mark " << m + 1;
  }
}

// The same wind reported by one met station, or by two on either side of the basin (every cell
// then takes it whatever its weights), tilts the basin as the theory says on each kind of grid.
TEST_F(ZooRun, MetStationsTiltTheBasinAsTheirWindDoes) {
  for (const ZooKind& kind : test::zoo_kinds({{"cartesian", "telescoping", "triangles \\", "mixed",
                                               "triangles alternating turned 30"}}))
    for (const int stations : {1, 2}) {
      const char* name = stations == 1 ? "one station, 20 m/s" : "two stations, 20 m/s";
      SCOPED_TRACE(name);
      still_under(kind, {name, 0.0, 0.0, 20.0, stations});
    }
}

TEST_F(ZooRun, TheBayRunsUnderAWestWindOnEveryKind) {
  for (const ZooKind& kind : test::grid_zoo()) bay(kind);
}

// A run under a steady wind on a mesh, continued from the hot-start file it wrote half way,
// ends as the whole run does, bit for bit: the hot-start file keeps what the next step's first
// forming of the wind's share reads of the last one (on a mesh, the gradient of the level the
// stress holds at rest), as it keeps the level's gradient.
TEST_F(ZooRun, AWindRunContinuedFromItsHotStartEndsAsTheWholeRun) {
  const ZooKind kind = test::zoo_kind("rows shifted 129 deg");
  const test::ZooGrid g = test::write_zoo_grid(dir.path(), kind, basin());
  const test::ZooForcing wind{"wind of 20 m/s", 0.0, 0.0, 20.0};
  const test::ZooRunEnd whole = run(g, wind, "", 0.1, 20, 0.25, true);
  ASSERT_EQ(whole.status, 0) << whole.stop_line;
  ASSERT_EQ(run(g, wind, "HOT_START_TIME 0.05\n", 0.05, 20, 0.25, true).status, 0);
  const test::ZooRunEnd next =
      run(g, wind, "INITIAL_CONDITION_FILE Hot_Start.h5\n", 0.1, 20, 0.25, true);
  ASSERT_EQ(next.status, 0) << next.stop_line;
  ASSERT_EQ(next.eta.size(), whole.eta.size());
  int differ = 0;
  for (std::size_t i = 0; i < whole.eta.size(); ++i)
    differ += next.eta[i] != whole.eta[i] || next.speed[i] != whole.speed[i];
  EXPECT_EQ(differ, 0) << "cells whose level or speed differ from the whole run's";
  EXPECT_GT(*std::max_element(whole.speed.begin(), whole.speed.end()), 0.0);
}

}  // namespace
}  // namespace zor
