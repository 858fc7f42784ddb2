// Whole runs on state-plane grids with a tidal-database boundary whose mesh is given in another
// coordinate system: the database's amplitude varies linearly across its mesh, so the amplitude
// each boundary cell takes tells where the conversion put the cell.
//   - a NAD27 state-plane grid (Long Island, zone 3104) with the database in NAD27 geographic
//     degrees, the cells' longitudes and latitudes from PROJ's cs2cs;
//   - a NAD83 grid of the same zone with the database in state-plane metres, US survey feet and
//     international feet, and in geographic degrees, arc seconds and radians: each places the
//     cells on the same amplitudes;
// and the card files that stop the run: projections without parameters, a misspelt zone
// keyword, units that do not measure the system, a missing telescoping file.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "flow/feature.h"
#include "grid/grid_make.h"
#include "run/feature.h"
#include "support/bay_grid.h"
#include "support/run_fixture.h"
#include "support/test_constants.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr double kSpM2Speed = 28.9841042;  // deg/h
constexpr double kSpRadPerSecToDegPerHour = 180.0 * 3600.0 / test::kPi;

std::string sp_num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.12g", v);
  return std::string(buf);
}

// A database mesh of two triangles over [x0, x1] x [y0, y1] whose M2 amplitude is
// amp(x, y) at its four corners (phase 0); the velocities are zero.
template <class Amp>
void sp_write_database(const std::string& d, double x0, double x1, double y0, double y1, Amp amp) {
  const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  std::string grd = "mesh\n2 4\n",
              tdb = "1\n" + sp_num(kSpM2Speed / kSpRadPerSecToDegPerHour) + " 1.0 0.0 M2\n4\n";
  for (int k = 0; k < 4; ++k) {
    grd += std::to_string(k + 1) + " " + sp_num(xs[k]) + " " + sp_num(ys[k]) + " 10\n";
    tdb += std::to_string(k + 1) + " " + sp_num(amp(xs[k], ys[k])) + " 0\n0 0\n0 0\n";
  }
  grd += "1 3 1 2 3\n2 3 1 3 4\n";
  test::write_file(d + "ec2001.grd", grd);
  test::write_file(d + "ec2001.tdb", tdb);
}

class StatePlaneRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    omp_set_num_threads(1);
    test::write_file(d + "bay.bid", "1\n4\n1 2 3 4\n");  // the south row of the 4 x 2 bay
  }

  // The 4 x 2 bay of 100 m cells, 2 m deep, at (x0, y0) in the state-plane zone of the block.
  std::string grid_cards(double x0, double y0, const std::string& block_lines) {
    return test::write_bay_grid(d) + "GRID_ORIGIN_X " + sp_num(x0) + "\nGRID_ORIGIN_Y " +
           sp_num(y0) + "\nHORIZONTAL_PROJECTION_BEGIN\n" + block_lines +
           "HORIZONTAL_PROJECTION_END\n";
  }

  static std::string boundary(const std::string& projection_lines) {
    return "BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n WSE_BEGIN\n WSE_END\n"
           " TIDAL_DATABASE_BEGIN\n  NAME EC2001\n  HORIZONTAL_PROJECTION_BEGIN\n" +
           projection_lines + "  HORIZONTAL_PROJECTION_END\n TIDAL_DATABASE_END\nBOUNDARY_END\n";
  }

  std::string card_file(const std::string& gridcards, const std::string& blocks) {
    test::write_file(d + "bay.zrcards", gridcards +
                                            "STARTING_DATE_TIME 2024-03-01 00:00:00\n"
                                            "DURATION_RUN 2 hrs\nHYDRO_TIMESTEP 600 sec\n"
                                            "DURATION_RAMP 1200 sec\n" +
                                            blocks + "END_PARAMETERS\n");
    return d + "bay.zrcards";
  }

  // Reads the card file through the flow initialisation; gives the console output.
  std::string setup(const std::string& gridcards, const std::string& blocks) {
    const std::string card = card_file(gridcards, blocks);
    ConsoleCapture con;
    test::set_up_program(card);
    return con.output();
  }

  // The M2 amplitudes the four boundary cells took.
  std::vector<double> amplitudes() const {
    std::vector<double> a;
    if (bnd_def.ntdbwsebnd != 1) return a;
    const auto& b = bnd_def.tdbwsebnd(1);
    for (int j = 1; j <= b.ncells; ++j) a.push_back(b.amp(j, 1));
    return a;
  }

  std::string d;
};

TEST_F(StatePlaneRun, ANad27GridTakesItsBoundaryFromADatabaseInNad27Degrees) {
  // Cell centres of the south row in zone 3104: (620050 + 100 i, 40050) m; their longitudes and
  // latitudes from PROJ's cs2cs, computed once:
  //   cs2cs -f %.9f +init=nad27:3104 +to +proj=longlat +datum=NAD27
  const double x0 = 620000.0, y0 = 40000.0;
  const std::pair<double, double> lonlat[4] = {{-73.876582350, 40.586115014},
                                               {-73.875401184, 40.586113739},
                                               {-73.874220018, 40.586112452},
                                               {-73.873038851, 40.586111153}};

  // 0.75 m at (73.875 W, 40.586 N), 40 m per degree east and 60 m per degree north: 5 cm from
  // one cell to the next.
  const double lonc = -73.875, latc = 40.586;
  const auto amp = [&](double lon, double lat) {
    return 0.75 + 40.0 * (lon - lonc) + 60.0 * (lat - latc);
  };
  sp_write_database(d, lonc - 0.008, lonc + 0.008, latc - 0.004, latc + 0.004, amp);
  const std::string out =
      setup(grid_cards(x0, y0,
                       "COORDINATE_DATUM NAD27\nCOORDINATE_SYSTEM STATE_PLANE\n"
                       "COORDINATE_ZONE 3104\nCOORDINATE_UNITS METERS\n"),
            boundary("   COORDINATE_DATUM NAD27\n   COORDINATE_SYSTEM GEOGRAPHIC\n"
                     "   COORDINATE_UNITS DEGREES\n"));
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  const auto a = amplitudes();
  ASSERT_EQ(a.size(), 4u) << out;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    // The cells' positions are 32-bit reals (6 cm in the grid, 0.8 m in degrees): 1 mm.
    EXPECT_NEAR(a[i], amp(lonlat[i].first, lonlat[i].second), 1e-3);
  }

  // The run steps to its end with the cells' tide at the boundary.
  const auto& b = bnd_def.tdbwsebnd(1);
  test::step_to_end([&](double) {
    for (int j = 1; j <= 4; ++j) EXPECT_LE(std::abs(b.wsebc(j)), 1.2 * b.amp(j, 1)) << j;
  });
}

TEST_F(StatePlaneRun, Nad83DatabasesInAnyUnitsPlaceTheCellsAlike) {
  // The grid in zone 3104 of NAD83, metres; cell centres (m) and, from cs2cs once, their
  // longitudes and latitudes (cs2cs +init=nad83:3104 +to +proj=longlat +datum=NAD83).
  const double x0 = 310000.0, y0 = 70000.0;
  const double lon[4] = {-73.880912648, -73.879727700, -73.878542753, -73.877357806};
  const double lat = 40.7974226;
  const std::string grid = grid_cards(x0, y0,
                                      "COORDINATE_DATUM NAD83\nCOORDINATE_SYSTEM STATE_PLANE\n"
                                      "COORDINATE_ZONE 3104\nCOORDINATE_UNITS METERS\n");

  // In state-plane units: 1.5 m at (310200, 70050) m, 0.5 mm per metre east, 1 mm per metre
  // north (0.7 m at the mesh's south-west corner: an amplitude is never below 0).
  struct Linear {
    const char* units;
    double metres;
  };
  for (const Linear u : {Linear{"METERS", 1.0}, Linear{"FEET", 1200.0 / 3937.0},
                         Linear{"US_FEET", 1200.0 / 3937.0}, Linear{"INTL_FEET", 0.3048}}) {
    SCOPED_TRACE(u.units);
    const auto amp = [&](double x, double y) {
      return 1.5 + 5e-4 * (x * u.metres - 310200.0) + 1e-3 * (y * u.metres - 70050.0);
    };
    sp_write_database(d, 309500.0 / u.metres, 310900.0 / u.metres, 69600.0 / u.metres,
                      70500.0 / u.metres, amp);
    const std::string out =
        setup(grid, boundary("   COORDINATE_DATUM NAD83\n   COORDINATE_SYSTEM STATE_PLANE\n"
                             "   COORDINATE_ZONE 3104\n   COORDINATE_UNITS " +
                             std::string(u.units) + "\n"));
    const auto a = amplitudes();
    ASSERT_EQ(a.size(), 4u) << out;
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(a[i], amp((x0 + 50.0 + 100.0 * i) / u.metres, (y0 + 50.0) / u.metres), 2e-4)
          << i + 1;
  }

  // In geographic units: 0.75 m at (73.879 W, 40.797 N), 40 m per degree east, 60 m per degree
  // north.
  // A geographic block that names no units reads degrees.
  struct Angular {
    const char* units;
    double per_degree;
  };
  for (const Angular u : {Angular{"DEGREES", 1.0}, Angular{"SECONDS", 3600.0},
                          Angular{"RADIANS", test::kPi / 180.0}, Angular{"", 1.0}}) {
    SCOPED_TRACE(u.units);
    const auto amp = [&](double x, double y) {
      return 0.75 + 40.0 * (x / u.per_degree + 73.879) + 60.0 * (y / u.per_degree - 40.797);
    };
    sp_write_database(d, -73.887 * u.per_degree, -73.871 * u.per_degree, 40.793 * u.per_degree,
                      40.801 * u.per_degree, amp);
    const std::string out =
        setup(grid, boundary("   COORDINATE_DATUM NAD83\n   COORDINATE_SYSTEM GEOGRAPHIC\n" +
                             (*u.units ? "   COORDINATE_UNITS " + std::string(u.units) + "\n"
                                       : std::string())));
    const auto a = amplitudes();
    ASSERT_EQ(a.size(), 4u) << out;
    // 1 mm: the cells' degrees in 32 bits, and radians in 32 bits in the mesh (0.6 m).
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(a[i], amp(lon[i] * u.per_degree, lat * u.per_degree), 1e-3) << i + 1;
  }
}

// Card files that cannot be run: the run stops with its message and exit status 1.
TEST_F(StatePlaneRun, CardsThatCannotBeConvertedEndTheRunWithStatusOne) {
  sp_write_database(d, -74.0, -73.8, 40.5, 40.7, [](double, double) { return 0.5; });
  const std::string nad27_geo =
      "   COORDINATE_DATUM NAD27\n   COORDINATE_SYSTEM GEOGRAPHIC\n   COORDINATE_UNITS DEGREES\n";
  struct Case {
    std::string grid_block, extra, db_block;
    std::vector<std::string> messages;
  };
  const std::string card = d + "bay.zrcards";
  const Case cases[] = {
      {"COORDINATE_DATUM NAD27\nCOORDINATE_SYSTEM ALBERS_CONICAL_EQUAL-AREA\n",
       "",
       nad27_geo,
       {"ERROR: Cannot convert NAD27 ALBERS_CONICAL_EQUAL-AREA coordinates: the projection "
        "parameters of this system cannot be given on the cards"}},
      {"COORDINATE_DATUM NAD27\nCOORDINATE_SYSTEM POLAR_STEREOGRAPHIC\n",
       "",
       nad27_geo,
       {"ERROR: Cannot convert NAD27 POLAR_STEREOGRAPHIC coordinates: the projection parameters "
        "of this system cannot be given on the cards"}},
      {"COORDINATE_DATUM NAD27\nCOORDINATE_SYSTEM STATE_PLANE\nCOORDINATE_ZONES 3104\n",
       "",
       nad27_geo,
       {"WARNING: Unknown word COORDINATE_ZONES in a horizontal projection block, line 9 of " +
            card + ": the line is passed over",
        "ERROR: Invalid NAD27 state plane zone: 0"}},
      {"COORDINATE_DATUM NAD83\nCOORDINATE_SYSTEM STATE_PLANE\nCOORDINATE_ZONE 3104\n",
       "",
       "   COORDINATE_DATUM NAD83\n   COORDINATE_SYSTEM GEOGRAPHIC\n   COORDINATE_UNITS METERS\n",
       {"ERROR: GEOGRAPHIC coordinates cannot be in METERS: give them in DEGREES, SECONDS or "
        "RADIANS"}},
      {"COORDINATE_DATUM NAD83\nCOORDINATE_SYSTEM UTM\nCOORDINATE_ZONE 18\n",
       "TELESCOPING bay_tel.txt\n",
       nad27_geo,
       {"ERROR: Telescoping grid file not found: " + d + "bay_tel.txt",
        "  Named on the TELESCOPING card, line 11 of " + card}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid_block + c.extra);
    const std::string path =
        card_file(grid_cards(620000.0, 40000.0, c.grid_block) + c.extra, boundary(c.db_block));
    std::string out;
    EXPECT_EQ(test::run_program(path, out), 1);
    for (const auto& m : c.messages) EXPECT_NE(out.find(m + "\n"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace zor
