// The cases of the grid zoo's invariants (grid_zoo_run_test.cpp) that fail today, each on the
// kinds that fail it, with what they did when this file was last measured and what was found of
// the cause. A kind moves to the table of grid_zoo_run_test.cpp when its fault is mended.
//
// The cases are disabled so that the test program passes while they fail; run them with
//   test_flow --gtest_filter='ZooFault.*' --gtest_also_run_disabled_tests
// An air pressure rising eastwards, a uniform air pressure, a steady wind, the seiche's end and
// the bay under its west wind run on every kind now: their cases stand in grid_zoo_run_test.cpp.
#include <gtest/gtest.h>

#include "flow/grid_zoo_run.h"

namespace zor {
namespace {

using test::ZooKind;

class ZooFault : public test::ZooRun {};

// The meshes with triangles whose rows are not shifted.
const std::vector<std::string> kTriangleMeshes = {"triangles /",
                                                  "triangles \\",
                                                  "triangles alternating",
                                                  "nodes jittered",
                                                  "mixed",
                                                  "triangles alternating turned 30",
                                                  "mixed turned 90",
                                                  "nodes jittered turned 180"};

// The seiche's first two steps move water across the basin on every mesh of triangles: the
// current across its axis is 4.2 % of the current along it (root mean square over the cells)
// with rows shifted to 121 degrees, 6.6 % at 129 (turned by 30 degrees too), 16.6 % on the
// triangles cut one way, 1.4 % alternating, 3.2 % jittered, 2.7 % mixed (each turned too),
// against below 0.01 % on the Cartesian grid. Those are the figures with the part of each mesh
// cell's velocity that no face flux sees taken out at the end of the first step; without it
// 5.4 %, 8.2 %, 17.8 %, 3.7 %, 5.5 %, 4.4 %, and while the mesh's wall cells ended each step with
// the velocity of their face fluxes 3.7 %, 5.9 %, 8.5 %, 2.7 %, 3.3 %, 2.8 % (the findings
// below were made in that state). It is linear (the same with the advection off) and comes
// with the steps' length. On the
// triangles cut "/", after one step of 10 s with the advection off, the level itself is tilted
// across the basin: a plane fitted by least squares to the levels within 15 m of each cell between
// x = 40 and 60 m, y = 30 and 50 m, falls northwards at 15 % of its slope along x (-8.8e-4
// against 5.7e-3, in g eta per metre), and the level's operator gives each cell that plane's
// gradient within a few per cent; the cells' v answers that gradient (v = -dt g d(eta)/dy). So the
// cross-basin tilt comes from the step's level solve (the continuity with the face fluxes), not
// from the cells' gradients: as if a slope along x drove water through the faces that face north
// and south, which the walls along x then hold back as a tilt across.
//
// Measured since: the level's difference across a mesh face taken between the points where the
// normal through the face's middle meets the cells, each cell's level carried along its offset
// by the level's cell gradient of the same forming (exact for a plane: the face takes
// grad . n), in the predicted fluxes alone, the solve keeping its two-point matrix. On the
// triangles cut "/" the mean current across (a drift northwards, 7.5 % of the current along)
// falls to 0.08 %: the tilt across the basin goes. The ratio above falls to 1.9 % (121 and 129
// degrees), 2.4 % (cut one way, alternating, mixed) and 2.6 % (jittered), and between
// x = 30 and 130 m to 0.8-1.2 % (jittered 1.5 %); what is left has no mean across and lies
// mostly near the end walls, where the current along turns. The seiche's leftover at 2 h:
// 1.14e-3 (121), 1.18e-3 (129), 1.10e-3 ("/", "\"), 4.3e-4 (alternating), 6.1e-4 (jittered),
// 5.3e-4 (mixed), against 1.27e-3, 1.67e-3, 1.41e-3, 5.2e-4, 5.7e-4, 5.2e-4 without. But the
// steady wind then leaves 0.036-0.043 m/s on the meshes of triangles (wind_stress_offset, which
// stands in for the two-point difference, is then taken twice; without it every kind passes),
// and the air pressure rising by 1 Pa/m stops at 129 degrees (570-590 s, the step cut to 10 s)
// with or without the offset. Tried with it:
// - the correction's face update taking the same term from the fresh gradient of the
//   correction: the first steps and the seiche the same (the outer iterations converge), but the
//   rising air pressure stops at 121 degrees (150 s) and 129 (61 s);
// - the correction's lagged terms taken whole (not a share) in its continuity and its face
//   update: the first steps 2.0 %, 1.9 %, 2.4 %, 2.4 %, 2.6 %, 2.4 %; with the fresh term above
//   as well, the rising air pressure stops on every mesh of triangles within 63 s (121 and 129
//   degrees at once), and with every value carried (below) the seiche stops with shifted rows;
// - every value of the predicted flux carried along the offsets (the pseudo-velocities and the
//   face coefficient too): the first steps 2.0 %, 1.9 %, 2.4 %, 2.4 %, 2.5 %, 2.3 %, but the
//   seiche leaves 0.13-0.14 m/s at 2 h with shifted rows (1.6e-3 on "/");
// - the carried difference held within the two-point difference |q_nb - q_i| (which keeps a
//   plane exact on the triangles cut one way), without the wind's offset: every case of the zoo
//   passes but the steady wind on the jittered nodes (0.019 m/s); the first steps as without
//   the bound, the seiche at 2 h 1.05e-3 at 129 degrees.
TEST_F(ZooFault, DISABLED_ASeicheStartsAlongItsAxisOnEveryMesh) {
  for (const ZooKind& kind : test::zoo_kinds({test::kZooShiftedRows, kTriangleMeshes}))
    seiche_start(kind);
}

// The basin over a bed rising to the shore under an offshore wind of 20 m/s (3 h) leaves, with
// the bed 0.5 m below the datum at the shore and above it: 1.9e-3 and 2.7e-3 m/s on the
// telescoping grid, 6e-6 (passing) and 5.4e-3 on the mixed mesh, 9.9e-4 and 5.1e-3 with
// jittered nodes, 9.4e-4 and 1.6e-3 with rows shifted to 121 degrees, 1.1e-3 and 6.3e-2 at 129
// (turned by 30 degrees too); the marks are 1e-4 and 1e-3. Those are the figures with the part
// of each mesh cell's velocity that no face flux sees taken out at the end of each step;
// without it the shifted rows left 3.8e-3 and 5.4e-3 at 121 degrees and 4.7e-3 and 6.4e-2 at
// 129, the mixed mesh under 1e-4 and 6.5e-3, the jittered nodes 2.4e-3 and 6.0e-3, and while
// the mesh's wall cells ended each step with the velocity of their face fluxes 2.3e-3 and
// 3.1e-3 at 121 degrees, 2.7e-3 and 6.4e-2 at 129, 1.1e-4 and 6.4e-3 mixed (the findings
// below were made in those two states). The fastest cells of the wet
// runs stand at the foot of the slope (x = 200 m; on the mixed mesh at the shallow west wall),
// those of the drying runs at the water's edge (x = 47 to 55 m) but on the telescoping grid
// (x = 190 m).
// - Meshes, wet: the rest differences now take the bed the mesh holds at each face
//   (rest_level_difference), exact round every loop where the depth is linear within each cell
//   and varies along the wind alone; that brought the mixed mesh from 1.6e-3 to 1.1e-4 (its
//   cells lie on one side of the foot or the other). On the jittered and shifted meshes the
//   triangles whose nodes straddle the foot hold a bed that slopes across the wind too (the
//   plane through nodes on both sides of the change of slope), over which still water does not
//   rest in any model; over a bed rising linearly along the whole basin the same meshes leave
//   3.2e-5 (jittered) and 3.7e-5 (121 degrees).
// - Drying: at the water's edge, on a linear bed as well (3.5e-2 jittered, 3.2e-3 at 121
//   degrees, 9.4e-3 telescoping); not found. The level taken at the face crossing from each
//   cell's level gradient in place of linear between the centres: mixed 5.0e-3, jittered 6.1e-3.
// - Telescoping, wet: the fastest cell is the large cell south of the joint at the foot
//   (x = 180-200 m, y = 0-20 m). Round a loop through the joint the face between two small cells
//   and the face between two large cells cross the foot on the same line, x = 200 m, and each
//   takes the middle of its line over its own face depth hk, the mean of its two cells' beds:
//   1.98 m between the small cells (x = 195, 205 m), 1.96 m between the large ones (x = 190,
//   210 m), where the bed is 2 m: the differences miss by 1 % of the stress's share there.
//   The loop closes only where the two faces take the same depth (found by working the loop
//   through). Over a bed rising linearly along the whole basin the grid leaves 4.5e-5 (wet), so
//   it is the foot. Tried: the differences over the cells' own depths alone
//   (a_i / h_i + a_n / h_n, no face depth): 4.7e-3 and 9.4e-3; the middle of the line over the
//   depths of both sides carried to the face by the slope towards each cell's far neighbour
//   (exact where the bed's slope changes at a face): 2.3e-3 and 6.7e-3.
//   Worked through, the loops at the foot close where the face between the small cells and the
//   face between the large ones take the same depth at x = 200 m: the joint faces carry the
//   large cell's level along their offset by its driving gradient, which at rest is s / h_c,
//   so the small cells beside a large one stand s a / h_c from it, and round the loop through
//   the foot the lines over the cells' own depths cancel, leaving s 2 e (1/hk_small - 1/hk_large).
//   Tried as an experiment (not kept): the middle of the line (2 e / hk) over the depth at the
//   crossing with this fixture's own bed (2 m at x = 200 m) on every face along x: 1.0e-3 and
//   1.9e-3 (the fastest cells at x = 190 m and, drying, at x = 90 m beside the joint along
//   x = 100 m). So the two faces' depths at the foot are about half of it; what holds the rest
//   was not found. The whole line over the depth integrated as on a mesh (the depth linear from
//   each centre to the crossing, the crossing's bed that of the face, zbk): 3.3e-3 and 5.9e-3,
//   the fastest cells at x = 90 m, where the joints along x = 100 m then miss, their faces
//   carrying the large cell's level by s / h_c over the offset, not by the integral; the whole
//   line integrated over this fixture's own bed: 2.3e-3 and 3.2e-3 (x = 110 and 90 m), the same.
//   The current grows: the wet run leaves 3.4e-3 at 6 h (1.7e-3 with the foot's bed exact), so
//   it is fed, not a transient the friction has yet to damp. The level's face values at the
//   joints carried by the driving gradient (the level's and the stress's share the operator
//   leaves out) in place of the level's alone: 3.4e-3 and 5.3e-3 at 3 h (1.2e-3 and 1.9e-3 with
//   the foot's bed exact), so not that either.
TEST_F(ZooFault, DISABLED_AnOffshoreWindOverARisingBedLeavesTheWaterAtRest) {
  for (const ZooKind& kind :
       test::zoo_kinds({{"telescoping", "nodes jittered"}, test::kZooShiftedRows})) {
    SCOPED_TRACE(kind.name);
    rising_bed_under_wind(kind, -0.5, 1e-4);
    rising_bed_under_wind(kind, 0.5, 1e-3);
  }
  // The mixed mesh comes to rest where the bed stays below the datum (grid_zoo_run_test.cpp).
  rising_bed_under_wind(test::zoo_kind("mixed"), 0.5, 1e-3);
}

// The still basin under a steady wind of 20 m/s for a day at steps of 120 s, every mesh turned
// by 0, 30, 90 and 180 degrees: the fastest cell moves at 2.0-5.0e-7 m/s at 2 h and
// 3.2e-7-2.9e-6 at 24 h, growing on most meshes and turns, by up to 6 times (on the triangles
// cut "/" from 5.0e-7 to 2.9e-6, on the quadrilaterals turned by 30 degrees from 2.6e-7 to
// 1.2e-6), hardly with shifted rows, at a few 1e-11 m/s^2. Those are the figures with the part of
// each mesh cell's velocity that no face flux sees taken out at the end of each step
// (grid_zoo_run_test.cpp, ASeicheDiesDownOnEveryKind). Before, the meshes with triangles left
// 0.6-4.8e-6 at 2 h and 0.9-5.9e-5 at 24 h, about doubling from 12 to 24 h: a current fed at a
// steady rate, some 2e-10 m/s^2, which the friction, quadratic, answers only at speeds of about
// 4e-4 m/s; the quadrilaterals 0.8e-6 at 2 h, 1.1-4.0e-6 at 24 h. The rest differences taken with
// the depth linear between the centres (the state before the bed at the face crossing) gave the
// same within 15 % on every mesh, so it is not their loop sums. The rate, about 1e-7 of the stress
// over the depth (5e-4 m/s^2), was that of single-precision rounding of the balance between the
// cells' share of the stress and the level's gradient; on triangles the two cells of a square
// moved against each other without any face flux or level gradient seeing it, so such a
// remainder was damped by the friction alone. Taking each mesh cell's whole departure from its
// face fluxes' velocity out at the end of each step (in place of the part no face sees) keeps
// every mesh and turn within 2-5e-7 through the day, not growing, but smooths every curved
// velocity like a viscosity of dx^2 / (4 dt) (flow_end_step.cpp). What still grows, on the
// quadrilaterals (which have no such mode) as on the triangles, was not found.
TEST_F(ZooFault, DISABLED_ADayOfSteadyWindLeavesNoGrowingCurrentOnAnyMesh) {
  for (const char* name :
       {"triangles /", "triangles \\", "triangles alternating", "rows shifted 121 deg",
        "rows shifted 129 deg", "nodes jittered", "quadrilaterals", "mixed"})
    for (const double turn : {0.0, 30.0, 90.0, 180.0}) {
      ZooKind kind = test::zoo_kind(name);
      kind.turn = turn;
      kind.name += fmt::format(" turned {}", turn);
      const std::vector<double> v = a_day_of_wind(kind, 120);
      if (v.empty()) continue;
      EXPECT_LT(v[0], 1e-4) << kind.name;
      for (std::size_t m = 1; m < v.size(); ++m)
        EXPECT_LE(v[m], 1.1 * v[0])
            << kind.name << ": " << v[0] << " m/s at 2 h, " << v[m] << " at the mark " << m + 1;
    }
}

}  // namespace
}  // namespace zor
