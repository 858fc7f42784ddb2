// Met stations over a triangle mesh: the stations' weights at every element follow from the
// element's centroid in the mesh file's coordinates, as on the other grids from the global
// cell centres.
//
// The mesh: 4 x 2 squares of 10 m with the lower-left node at (1000, 2000), each square cut
// from its lower-right to its upper-left node; elements row by row from the south-west, two
// per square: the lower triangle (SW, SE, NW) with its centroid a third of the way into the
// square, (x0 + 10/3, y0 + 10/3), then the upper one (SE, NE, NW) at (x0 + 20/3, y0 + 20/3).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "grid/grid_def.h"
#include "wind/basin_run.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

class MetStationMesh : public test::BasinRun {
 protected:
  // The mesh's cards and the run set up with the given station blocks.
  void start_mesh(const std::string& stations) {
    test::write_file(d + "mesh.2dm",
                     test::lattice_mesh_2dm(
                         5, 3,
                         [](int i, int j) {
                           return std::array<double, 2>{1000.0 + 10.0 * i, 2000.0 + 10.0 * j};
                         },
                         [](int, int) { return std::string("2.0"); },
                         [](int, int) { return test::SquareCut::se_nw; }));
    test::write_file(d + "wind.tsd",
                     "\"Wind\"  \"Buoy\"  3  2  \"06/17/2013 00:00:00\"\n"
                     "0.0  20.0  270.0\n7200.0  20.0  270.0\n");
    test::write_file(d + "mesh.zrcards",
                     "GRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2013-06-17 00:00:00\n"
                     "DURATION_RUN 0.5 hrs\nHYDRO_TIMESTEP 60 sec\nDURATION_RAMP 0 hrs\n"
                     "MANNINGS_N_CONSTANT 0.025\n" +
                         stations + "END_PARAMETERS\n");
    ConsoleCapture quiet;
    test::set_up_program(d + "mesh.zrcards");
  }

  // Centroids of the elements, in their order.
  static std::vector<std::array<double, 2>> centroids() {
    std::vector<std::array<double, 2>> c;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 4; ++i) {
        const double x0 = 1000.0 + 10.0 * i, y0 = 2000.0 + 10.0 * j;
        c.push_back({x0 + 10.0 / 3.0, y0 + 10.0 / 3.0});
        c.push_back({x0 + 20.0 / 3.0, y0 + 20.0 / 3.0});
      }
    return c;
  }

  static std::string station(const std::string& name, double x, double y, int power) {
    return "MET_STATION_BEGIN\n  NAME " + name + "\n  COORDINATES " + std::to_string(x) + " " +
           std::to_string(y) + "\n  FILE wind.tsd\n  POWER_PARAMETER " + std::to_string(power) +
           "\nMET_STATION_END\n";
  }
};

// Two stations, west of the mesh at (960, 2010) with power 2 and north-east of it at
// (1060, 2040) with power 3: element i weighs station j by d_ij^-p_j / sum_k d_ik^-p_k.
TEST_F(MetStationMesh, TwoStationsAreWeightedByTheElementCentroids) {
  start_mesh(station("West", 960.0, 2010.0, 2) + station("NorthEast", 1060.0, 2040.0, 3));
  ASSERT_EQ(grid_def.ncells, 16);
  ASSERT_EQ(wind_def.nmetsta, 2);
  const auto c = centroids();
  for (int i = 1; i <= 16; ++i) {
    const auto [x, y] = c[static_cast<std::size_t>(i - 1)];
    const double w1 = std::pow(std::hypot(x - 960.0, y - 2010.0), -2.0);
    const double w2 = std::pow(std::hypot(x - 1060.0, y - 2040.0), -3.0);
    EXPECT_NEAR(wind_def.metwgt(1, i), w1 / (w1 + w2), 1e-5) << "element " << i;
    EXPECT_NEAR(wind_def.metwgt(2, i), w2 / (w1 + w2), 1e-5) << "element " << i;
  }
}

// A station on the centroid of element 5, the lower triangle of the third square
// (1020 + 10/3, 2000 + 10/3): that element takes its wind alone, the others both stations'.
TEST_F(MetStationMesh, AStationOnACentroidGivesThatElementItsWindAlone) {
  const double x = 1020.0 + 10.0 / 3.0, y = 2000.0 + 10.0 / 3.0;
  start_mesh(station("OnFive", x, y, 2) + station("Far", 900.0, 1900.0, 2));
  ASSERT_EQ(grid_def.ncells, 16);
  // The centre of element 5 in single precision lies within a millimetre of the station.
  EXPECT_NEAR(grid_def.xglobal(5), x, 1e-3);
  EXPECT_NEAR(grid_def.yglobal(5), y, 1e-3);
  for (int i = 1; i <= 16; ++i) {
    if (i == 5) {
      EXPECT_EQ(wind_def.metwgt(1, i), 1.0f);
      EXPECT_EQ(wind_def.metwgt(2, i), 0.0f);
    } else {
      EXPECT_GT(wind_def.metwgt(1, i), 0.5f) << "element " << i;
      EXPECT_GT(wind_def.metwgt(2, i), 0.0f) << "element " << i;
    }
  }
}

}  // namespace
}  // namespace zor
