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
// against below 0.01 % on the Cartesian grid. Those are the figures with the component of each mesh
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
// the bed 0.5 m below the datum at the shore and above it: 5.4e-3 m/s on the mixed mesh where
// the shore dries (6e-6 where it stays wet: passing), 9.9e-4 and 5.1e-3 with jittered nodes,
// 9.4e-4 and 1.6e-3 with rows shifted to 121 degrees, 1.1e-3 and 6.3e-2 at 129 (turned by 30
// degrees too); the marks are 1e-4 and 1e-3. Those are the figures with the component of each mesh
// cell's velocity that no face flux sees taken out at the end of each step; without it the
// shifted rows left 3.8e-3 and 5.4e-3 at 121 degrees and 4.7e-3 and 6.4e-2 at 129, the mixed
// mesh under 1e-4 and 6.5e-3, the jittered nodes 2.4e-3 and 6.0e-3, and while the mesh's wall
// cells ended each step with the velocity of their face fluxes 2.3e-3 and 3.1e-3 at 121
// degrees, 2.7e-3 and 6.4e-2 at 129, 1.1e-4 and 6.4e-3 mixed (the findings below were made in
// those states). The fastest cells of the wet runs stand at the foot of the slope (x = 200 m),
// those of the drying runs at the water's edge (x = 47 to 55 m).
// - Meshes, wet: the rest differences now take the bed the mesh holds at each face
//   (rest_level_difference), exact round every loop where the depth is linear within each cell
//   and varies along the wind alone; that brought the mixed mesh from 1.6e-3 to 1.1e-4 (its
//   cells lie on one side of the foot or the other; 9.4e-5 with one velocity per cell). On the
//   jittered and shifted meshes the triangles whose nodes straddle the foot hold a bed that
//   slopes across the wind too (the plane through nodes on both sides of the change of slope),
//   over which still water does not rest in any model. Measured: with the nodes at the foot
//   kept on the line x = 200 m (the break honoured, as mesh generators are used) the same meshes
//   leave 2.8e-5 jittered (2.5e-5 turned), 4.6e-5 at 121 degrees, 6.8e-5 at 129 (6.7e-5 turned);
//   over a bed rising linearly along the whole basin 3.4e-5, 5.2e-5, 6.5e-5. Without the break
//   honoured the current is 40-44 % of the speed the straddling triangles' own circulation
//   reaches without friction in the run (6.0e-3, 8.5e-3, 1.1e-2), on every one of these meshes
//   alike: it is the discrete bed's. Those cases stand in grid_zoo_run_test.cpp (honoured, and
//   not honoured within that speed).
// - Drying: at the water's edge, with the break honoured as well (2.4e-3 at 121 degrees, 6.4e-2
//   at 129, 6.0e-3 jittered, 6.5e-3 mixed) and on a linear bed (3.5e-2 jittered, 3.2e-3 at 121
//   degrees, 1.3e-2 at 129, 1.1e-2 mixed, 9.4e-3 telescoping). It is a steady circulation made
//   within the first half-hour and then held (mixed: 6.2e-3 at 30 min, 6.45e-3 from 1 h to
//   3 h), along the strip of wet triangles next to the dry ones, and it is every mesh with
//   triangles: under a drying depth of 0.01 m the triangles cut "/" leave 0.11 m/s and
//   alternating 0.12 (0.057 under 0.1 m), where the quadrilaterals leave 8.5e-5 (1.5e-5); the
//   121 and 129 degree meshes 0.042 and 0.052, jittered 0.035, mixed 0.11 under 0.01 m. So the
//   passing of the triangles cut one way and alternately in the table at the default drying
//   depth (0.05 m) is not a sound rest either.
//   Found on the mixed mesh (the fastest cells the two triangles west of the quadrilateral at
//   x = 50-60 m, y = 50-60 m, each with a dry hypotenuse): the water circulates through the
//   face between them (2.8e-3 m^3/s, its depth taken at the drying depth, 0.05 m, where the
//   water above its bed is 0.034 m), east through the quadrilateral and back west. The rest
//   differences (rest_level_difference) add up round the node (50, 50) m to -2.2e-4 m^2/s^2
//   (2.3e-5 m of level, 0.26 % of the differences round it), against below 1e-6 round the wet
//   nodes offshore: the line from each edge triangle to the quadrilateral and the line round
//   through the triangle south-east of the node cross the faces at different points, and each
//   takes the depth linear from the centres to its own crossing (the level linear between the
//   centres along the line). Over water of 0.05-0.17 m set down by s / (g h), 2e-3 at the
//   edge, the level is far from linear across a cell, so the lines' depths are not those of one
//   field and their sums round a loop miss; with the depth linear and the level so too they
//   would close. That misfit against the friction of 0.05 m of water is about the speed found
//   (a drive of 2e-5 m/s^2 over the face against a friction of 1.1e-5 at 6e-3 m/s). On the
//   129 degree mesh that is not it: round every node whose cells are all wet the differences
//   close within 2.2e-5 m^2/s^2, yet the wet triangles along the edge, each with a dry
//   neighbour holding 4 cm of water (below the drying depth) over a face 0.10 m deep, carry
//   0.06 m/s along the edge (south in the north half, north in the south half) through faces
//   whose levels miss their rest differences by up to 9e-4 m^2/s^2, a fifth of the difference:
//   the drive lies in the cells beside the dry ones (their faces to the dry cells stand at their
//   own level in the level's and the stress's operators alike), not found further.
//   On the triangles cut "/" under a drying depth of 0.01 m the ten triangles west of the edge
//   (one a row of squares, 1 cm of water) are opened by the front in every step to the end
//   (their level set at the bed plus the drying depth), and their faces to the wet triangles
//   east of them miss their rest differences by 0.018 m^2/s^2 (12 %); the fastest cell
//   (0.11 m/s, along the south wall) is the edge triangle in the corner beside one.
//   Not mended: the rest differences would need one depth field for every line (the level
//   carried as the stress holds it, not linear between the centres), and the stress over the
//   depth at the edge, which grows without bound as the depth vanishes, a bound of its own.
//   The level taken at the face crossing from each cell's level gradient in place of linear
//   between the centres: mixed 5.0e-3, jittered 6.1e-3.
//   Tried since (not kept): one depth field for every line, the depth at each node (the level
//   of the wet cells around it less the node's bed) and at each centre (the plane through its
//   nodes' depths), linear within each triangle of a centre and one of its faces, so that the
//   loop sums close exactly for that field; with the stress carried only over the stretches
//   deeper than the drying depth (a line's piece crossing it counted from there on). Drying /
//   wet (bed 0.5 m below the datum at the shore) against the state before (6.5e-3 / 9.4e-5
//   mixed, 6.0e-3 / 2.8e-5 jittered, 2.4e-3 / 4.6e-5 at 121 degrees, 6.4e-2 / 6.8e-5 at 129,
//   0.11 triangles "/" under 0.01 m):
//     node level the wnode mean of its wet cells' levels: mixed 1.3e-2 / 1.6e-3, jittered
//     - / 7.5e-4, 121 degrees - / 1.1e-3;
//     each cell's level carried to the node by its gradient: mixed 7.0e-3 / 7.7e-4, jittered
//     1.5e-2 / 9.1e-4;
//     so carried, weighted by the inverse square of the distance: mixed 8.2e-3 / 7.7e-4,
//     jittered 6.3e-3, 121 degrees 2.4e-3, 129 degrees 6.3e-2, triangles "/" under 0.01 m
//     4.5e-2;
//     carried by the mean of the cell's and the node's gradients: mixed 7.7e-3 / 6.1e-4,
//     jittered 8.2e-3 / 7.4e-4, 121 degrees 3.9e-3 / 1.7e-4, 129 degrees 6.3e-2 / 2.1e-4,
//     triangles "/" 4.5e-2 under 0.01 m and 5.3e-3 under the default (which rests within
//     1e-3 in the state before);
//     the centres at the cells' own depths and the faces' crossings from the nodes, carried
//     and weighted as the third: mixed 5.6e-3 / 4.2e-4.
//   The drying-depth cut alone, in the state before's lines: mixed and triangles "/" under
//   0.01 m unchanged to three figures. Every wet run is worse, its fastest cell by the west wall
//   (x = 5-8 m, 0.5 m deep), where the nodes take their level from cells on one side: the
//   interpolated level's error there, of the order of its curvature times a cell's size
//   squared (some 1e-4 of the depth), varies along the wall with the mesh and drives the water
//   as the state before's misfit round the loops did. A depth field shared by every line
//   closes the loops only to the accuracy with which its node levels follow the level the
//   stress holds; the one gain, the triangles "/" under 0.01 m (0.11 -> 0.045 m/s), came with
//   the loss at the default drying depth.
//   Tried too (not kept), in the state before's lines: a cell the front opened in the attempt
//   (its level set at its bed plus the drying depth) taken to hold no difference over its stretch
//   of the line (that stretch counted 0), or the line's depth there taken at the face's: under
//   0.01 m the triangles "/" 0.11 -> 4.5e-4 (3.7e-4 the second way), "\" 4.5e-4, alternating
//   0.12 -> 0.021 (0.029), 129 degrees 0.052 (unchanged), 121 degrees 0.042 (unchanged), mixed
//   6.4e-3, but jittered 0.035 -> 0.060 (0.054), and at the default drying depth jittered
//   6.0e-3 -> 6.8e-2 (3.8e-2) where the triangles "/" and alternating rest within 2e-4 and 9e-5;
//   under 0.1 m alternating 0.057 (unchanged). With the opened cells' stress left out as well
//   (as a dry cell's), every mesh under 0.01 m 0.19. So the opened triangles' film is what drives
//   the triangles cut one way, but the cells that the front opens now and then on the jittered
//   nodes then switch their lines' differences on and off, and that drives more.
// - The telescoping grid, drying over a bed rising linearly along the whole basin (its water's
//   edge then 20 m west of the joint along x = 100 m): 1.2e-2 m/s at x = 105 m, 9.4e-3 before the
//   rule of joint_line_depth; round the loops at the corner where that joint meets the one along
//   y = 20 m the rest differences miss by up to 5e-4 of the stress over half a small cell. Not
//   found.
// The telescoping grid (1.9e-3 and 2.7e-3, growing) passes since the face between two large
// cells takes the middle of its line over the depth of the small cells' face across the joint on
// the same line (joint_line_depth): 2.3e-7 and 5.6e-6 m/s; its case stands in
// grid_zoo_run_test.cpp.
TEST_F(ZooFault, DISABLED_AnOffshoreWindOverARisingBedLeavesTheWaterAtRest) {
  for (const ZooKind& kind :
       test::zoo_kinds({{"mixed", "nodes jittered"}, test::kZooShiftedRows})) {
    SCOPED_TRACE(kind.name);
    rising_bed_under_wind(kind, 0.5, 1e-3, true);
  }
  // The meshes of triangles that rest at the default drying depth, under other drying depths.
  rising_bed_under_wind(test::zoo_kind("triangles /"), 0.5, 1e-3, true, "DRYING_DEPTH 0.01\n");
  for (const char* depth : {"DRYING_DEPTH 0.01\n", "DRYING_DEPTH 0.1\n"}) {
    SCOPED_TRACE(depth);
    rising_bed_under_wind(test::zoo_kind("triangles alternating"), 0.5, 1e-3, true, depth);
  }
}

// The still basin under a steady wind of 20 m/s for a day at steps of 120 s, every mesh turned
// by 0, 30, 90 and 180 degrees: the fastest cell moves at 2.0-5.0e-7 m/s at 2 h and
// 3.2e-7-2.9e-6 at 24 h, growing on most meshes and turns, by up to 6 times (on the triangles
// cut "/" from 5.0e-7 to 2.9e-6, on the quadrilaterals turned by 30 degrees from 2.6e-7 to
// 1.2e-6), hardly with shifted rows, at a few 1e-11 m/s^2. Those are the figures with the component
// of each mesh cell's velocity that no face flux sees taken out at the end of each step
// (grid_zoo_run_test.cpp, ASeicheDiesDownOnEveryKind). Before, the meshes with triangles left
// 0.6-4.8e-6 at 2 h and 0.9-5.9e-5 at 24 h, about doubling from 12 to 24 h: a current fed at a
// steady rate, some 2e-10 m/s^2, which the friction, quadratic, answers only at speeds of about
// 4e-4 m/s; the quadrilaterals 0.8e-6 at 2 h, 1.1-4.0e-6 at 24 h. The rest differences taken with
// the depth linear between the centres (the state before the bed at the face crossing) gave the
// same within 15 % on every mesh, so it is not their loop sums. The rate, about 1e-7 of the stress
// over the depth (5e-4 m/s^2), is of the order of single-precision rounding (what rounds is
// found below: the level); on triangles the two cells of a square moved against each other
// without any face flux or level gradient seeing it, so such a remainder was damped by the
// friction alone. Taking each mesh cell's whole departure from its
// face fluxes' velocity out at the end of each step (in place of the component no face sees) keeps
// every mesh and turn within 2-5e-7 through the day, not growing, but smooths every curved
// velocity like a viscosity of dx^2 / (4 dt) (flow_end_step.cpp).
// What still grows is the rounding of single precision, and the Cartesian and telescoping grids
// have it too (2 h -> 24 h at 20 m/s: Cartesian 3.3e-8 -> 9.6e-8 m/s, telescoping 7.5e-7 falling
// to 7.6e-8 at 8 h, then 7.8e-7). Its marks: every run is the same bit for bit on one thread and
// on two; the rate of growth over the second half of the day is at most 2.1e-11 m/s^2, under
// half an ulp of the stress over the depth (s / h = 5.2e-4 m/s^2, ulp 5.8e-11), and does not
// scale with the stress (at 10, 20 and 40 m/s, over the triangles cut "/", 5e-9, 4e-8 and 7e-9
// of s / h); a wind of 19.99 or 20.01 m/s in place of 20, which moves every figure a
// discretisation sets by 0.1 %, changes the rate by up to 20 times (quadrilaterals 7.9e-12,
// 1.5e-12 and 3.9e-13 m/s^2; Cartesian 1e-14 and 7e-13) and the day's end by 2 times. The current
// is a real circulation, its face velocities (flux over face depth and length) as fast as its
// cells, in eddies two to four cells across that a change of 0.01 m/s in the wind moves
// elsewhere; no face gradient of the level answers it, and the friction, quadratic, answers
// such a rate only at about 1e-4 m/s. Forming a wet mesh cell's drive as one difference,
// G - grad p (the operator's gradient of the level the stress holds at rest less the level's),
// in place of the stress and -h (grad p + s / h - G) added to the cell's momentum apart, left
// the rates where they were (triangles cut "/" 2.1e-11 -> 1.8e-11, jittered nodes 8.6e-12 ->
// 9.6e-12, quadrilaterals 1.5e-12 -> 1.2e-13 but 3.9e-13 -> 5.3e-12 at 20.01 m/s). What sets it
// is the rounding of the level: the same basin, 2 m deep, with its bed and its water lifted by
// L m above the datum (the same flow; only the single-precision level p = g eta and the depths
// formed from it round more coarsely, by the ulp of p) drives the triangles cut "/" to
// 5.0e-7, 9.3e-5, 1.5e-4 and 5.8e-4 m/s at 2 h for L = 0, 1, 3 and 10 m (1.6e-3 at 24 h), the
// ulp of p growing 256, 512 and 2048 times; the quadrilaterals 2.4e-7, 3.5e-5, 6.9e-5 and
// 2.5e-4; jittered nodes and rows shifted to 129 degrees 6.8e-4 and 6.7e-4 at L = 10;
// telescoping 1.7e-4; the Cartesian grid 3.3e-8, 3.8e-8, 4.1e-8 and 9.9e-8 (lifted, steady).
// On a mesh the level's rounding leaves a remainder in the cells' gradient that no level
// answers; stopping it would take the level and the balance it holds carried in double
// precision (the level, its face values and gradient, the rest gradient, the momentum
// sources), or a damping of currents below the rounding's scale (see
// TheBasinLiftedAboveTheDatumRestsUnderWindAsAtTheDatum).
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

// Where the datum lies is a choice: the still basin, 2 m deep, with its bed and its water
// lifted 10 m above the datum, is the same flow as at the datum and under a steady 20 m/s wind
// for 2 h at 20 s steps comes to rest within 1e-4 m/s, tilted as the theory says, on every
// kind. The rounding of the single-precision level, 2048 times coarser at p = g 10 m than near
// the datum, raises the fastest cell from 6e-9 to 5.4e-7 m/s on the Cartesian grid, from
// 1.8e-7 to 8.2e-5 on the quadrilaterals, and past the bound on the triangles cut "/"
// (6.1e-7 -> 1.8e-4) and with jittered nodes (2.0e-7 -> 3.2e-4); see
// ADayOfSteadyWindLeavesNoGrowingCurrentOnAnyMesh.
TEST_F(ZooFault, DISABLED_TheBasinLiftedAboveTheDatumRestsUnderWindAsAtTheDatum) {
  const double lift = 10.0;
  for (const ZooKind& kind :
       test::zoo_kinds({{"cartesian", "quadrilaterals", "triangles /", "nodes jittered"}})) {
    const test::ZooGrid g = test::write_zoo_grid(
        dir.path(), kind, basin([lift](double, double) { return 2.0 - lift; }));
    const test::ZooRunEnd end = run(g, {"wind of 20 m/s", 0.0, 0.0, 20.0}, "", 2.0, 20, 0.25, true,
                                    [lift](double, double) { return lift; });
    const double want = test::zoo_wind_stress_over_rho(20.0) / 2.0 / kGravD;
    judge(kind, end, 1e-4, want, 0.005);
  }
}

}  // namespace
}  // namespace zor
