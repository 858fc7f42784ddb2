// A mesh far from the origin of its frame runs as the same mesh near it. A projected frame puts
// a coastal mesh at an easting of some 500 km and a northing of some 5,000 km, where single
// precision steps by 0.03 and 0.5 m; the cells are 5-20 m across. Everything the flow takes
// from the geometry is a difference of positions (face vectors, distances between centres, the
// centres' offsets along the faces that the wind's operator carries), so moving every node by
// the same whole number of metres changes nothing but the rounding.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/grid_zoo_run.h"

namespace zor {
namespace {

using test::ZooKind;
using test::ZooRun;

// The basin of 10 m squares cut into triangles (the lattice's, and with the interior nodes
// jittered so that no coordinate is a whole number), its level tilted 1e-3 (x - 80) m and a wind
// of 20 m/s from the west ramped in over five minutes, ten minutes at steps of 10 s: the same
// mesh laid out at the origin and at (500 km, 5,000 km). Cell by cell the far mesh's speeds are
// within 0.5 % of the near mesh's fastest (0.75 mm/s) and its levels within 1e-7 m. (With the
// wind's operator taking the centres' offsets from single-precision centres, the jittered mesh's
// speeds differed by 0.19 mm/s, a quarter of the fastest, and its levels by 1e-6 m.)
TEST_F(ZooRun, AMeshFarFromTheOriginRunsAsTheSameMeshNearIt) {
  for (const char* name : {"triangles alternating", "nodes jittered"}) {
    SCOPED_TRACE(name);
    ZooKind kind = test::zoo_kind(name);
    const auto level = [](double x, double) { return 1e-3 * (x - 80.0); };
    const test::ZooForcing wind{"wind of 20 m/s", 0.0, 0.0, 20.0};
    const test::ZooRunEnd near = run(write_zoo_grid(dir.path(), kind, basin()), wind, "", 1.0 / 6.0,
                                     10, 1.0 / 12.0, false, level);
    kind.far = {500000.0, 5000000.0};
    const test::ZooRunEnd far = run(write_zoo_grid(dir.path(), kind, basin()), wind, "", 1.0 / 6.0,
                                    10, 1.0 / 12.0, false, level);
    ASSERT_EQ(near.status, 0) << near.stop_line;
    ASSERT_EQ(far.status, 0) << far.stop_line;
    ASSERT_EQ(near.speed.size(), far.speed.size());
    const double fastest = *std::max_element(near.speed.begin(), near.speed.end());
    double dv = 0.0, deta = 0.0;
    for (std::size_t i = 0; i < near.speed.size(); ++i) {
      dv = std::max(dv, std::fabs(far.speed[i] - near.speed[i]));
      deta = std::max(deta, std::fabs(far.eta[i] - near.eta[i]));
    }
    EXPECT_LE(dv, 0.005 * fastest) << "the fastest cell moves at " << fastest << " m/s";
    EXPECT_LE(deta, 1e-7);
  }
}

}  // namespace
}  // namespace zor
