// The cases of the grid zoo's invariants (grid_zoo_run_test.cpp) that fail today, each on the
// kinds that fail it, with what they did when this file was written. A kind moves to the table of
// grid_zoo_run_test.cpp when its fault is mended.
#include <gtest/gtest.h>

#include "flow/grid_zoo_run.h"

namespace zor {
namespace {

using test::ZooKind;

class ZooFault : public test::ZooRun {};

// Rows shifted to 121 or 129 degrees: every case stopped "Model is divergent" within the first
// minute (10 s steps for the seiche, 20 s for the forcing, 60 s for the bay): the seiche at 1.2 s
// / 0.04 s, the uniform pressure at 40 s / 20 s, 1 Pa/m and the wind at 20 s / 0.08 s, the bay at
// 60 s / 0.23 s; the mesh at 129 degrees turned by 30 degrees as the unturned one.

// The meshes with triangles whose rows are not shifted.
const std::vector<std::string> kTriangleMeshes = {"triangles /",
                                                  "triangles \\",
                                                  "triangles alternating",
                                                  "nodes jittered",
                                                  "mixed",
                                                  "triangles alternating turned 30",
                                                  "mixed turned 90",
                                                  "nodes jittered turned 180"};

// The seiche of 2 h at 10 s steps left 1.4e-3 m/s on the triangles cut one way ("/" or "\"),
// 5.1e-4 on the alternating ones (turned by 30 degrees too), 5.7e-4 jittered, 5.2e-4 mixed
// (turned by 90 too), where the grids of rectangles leave 2.8e-5 (Cartesian) to 1.9e-4
// (telescoping).
TEST_F(ZooFault, ASeicheDiesDownOnEveryMesh) {
  for (const ZooKind& kind : test::zoo_kinds({test::kZooShiftedRows, kTriangleMeshes}))
    seiche(kind);
}

// Jittered nodes: the iterations stall and the step is cut, under a uniform 1010 mbar at 141 s
// (121 s turned by 180 degrees), under 1 Pa/m at 41 s. Let run on at the cut steps (2 h at 10 s
// steps took some 180 s of computing at steps of 0.3 s) the basin held 0.046 m/s (0.026 m/s
// turned) under the uniform pressure and 0.056 m/s (0.017 m/s) under 1 Pa/m, tilted within
// 0.2 % of the theory.
TEST_F(ZooFault, AUniformAirPressureLeavesTheBasinAtRest) {
  for (const ZooKind& kind : test::zoo_kinds({test::kZooShiftedRows, test::kZooJittered}))
    still_under(kind, {"uniform 1010 mbar", 1010.0, 0.0, 0.0});
}

TEST_F(ZooFault, AnAirPressureRisingEastwardsTiltsTheBasinAtRest) {
  for (const ZooKind& kind : test::zoo_kinds({test::kZooShiftedRows, test::kZooJittered}))
    still_under(kind, {"pressure rising 1 Pa/m", 1010.0, 1.0, 0.0});
}

TEST_F(ZooFault, ASteadyWindTiltsTheBasinAtRest) {
  for (const ZooKind& kind : test::zoo_kinds({test::kZooShiftedRows}))
    still_under(kind, {"wind of 20 m/s", 0.0, 0.0, 20.0});
}

// The bay stopped "Model is divergent" on every mesh with triangles, at 450 s cut "/", "\" and
// mixed, at 405 s alternating and jittered, turned or not (each after cutting its step, at 450 s
// and 390 s).
TEST_F(ZooFault, TheBayRunsUnderAWestWindOnEveryMesh) {
  for (const ZooKind& kind : test::zoo_kinds({test::kZooShiftedRows, kTriangleMeshes})) bay(kind);
}

}  // namespace
}  // namespace zor
