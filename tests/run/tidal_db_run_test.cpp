// Whole runs with tidal-database boundaries, read by the flow initialisation and stepped by the
// time loop's own steps:
//   - the tidal_bay_db example: the tidal bay in UTM (NAD83, zone 18) whose west side takes
//     M2 0.5 m at 40 deg, K1 0.2 m at 10 deg and a mean level of 0.1 m from a synthetic EC2001
//     database of two triangles;
//   - a bay of 4 x 2 cells turned by GRID_ANGLE 90 whose kind-10 west side takes an eastward M2
//     current of 0.2 m/s from such a database;
//   - the same bay turned by GRID_ANGLE 30 whose south side lies over a database of nine nodes
//     that all differ, which checks the conversion of the cells to longitude and latitude, the
//     part of the mesh kept around them and the weights of the nodes end to end;
// and the set-up's checks of the database (projection, name, speeds, constituent names) on the
// small bay.
//
// Levels are checked against the constituent sum written out here with the nodal factors and
// equilibrium arguments of 1 January 2024 (Schureman's formulas on the mean lunar and solar
// elements) and t0 = 1440 h from 1 January to the start on 1 March 2024.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "run/feature.h"
#include "support/bay_grid.h"
#include "support/run_fixture.h"
#include "support/test_constants.h"
#include "util/run_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

using test::kDeg;
using test::kPi;
// Seconds per radian / 3600 (rad/s -> deg/h), the conversion of the constants files.
constexpr double kRadPerSecToDegPerHour = 180.0 * 3600.0 / kPi;

constexpr double kM2Speed = 28.9841042, kM2f = 0.9656, kM2V = 247.51;  // deg/h, -, deg (2024)
constexpr double kK1Speed = 15.041069, kK1f = 1.1072, kK1V = 7.40;

// f A cos(w (t + 1440) + V - g), t in hours from 00:00 on 1 March 2024.
double wave(double speed, double f, double v, double amp, double phase, double t) {
  return f * amp * std::cos((speed * (t + 1440.0) + v - phase) * kDeg);
}

// A number for a synthetic file, to 10 significant digits.
std::string num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return std::string(buf);
}

// One constituent of a synthetic constants file: its frequency (rad/s) and the same amplitude
// and phase of level, u and v at every node.
struct DbCon {
  std::string name;
  double freq;
  double amp, phase, uamp, uphase, vamp, vphase;
};

class TidalDbRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    omp_set_num_threads(1);
    test::write_file(d + "bay.bid", "1\n2\n1 5\n");  // west side of the 4 x 2 bay
  }

  // A database mesh of two triangles over lon0..lon1, lat0..lat1 and its constants.
  void write_database(const std::vector<DbCon>& cons, const std::string& name = "ec2001",
                      double lon0 = -75.5, double lon1 = -74.5, double lat0 = 40.0,
                      double lat1 = 41.0) {
    test::write_file(d + name + ".grd", "mesh\n2 4\n1 " + num(lon0) + " " + num(lat0) + " 10\n2 " +
                                            num(lon1) + " " + num(lat0) + " 10\n3 " + num(lon1) +
                                            " " + num(lat1) + " 10\n4 " + num(lon0) + " " +
                                            num(lat1) + " 10\n1 3 1 2 3\n2 3 1 3 4\n");
    std::string tdb = std::to_string(cons.size()) + "\n";
    for (const auto& c : cons) tdb += num(c.freq) + " 1.0 0.0 " + c.name + "\n";
    tdb += "4\n";
    for (int k = 1; k <= 4; ++k) {
      std::string a = std::to_string(k), u, v;
      for (const auto& c : cons) {
        a += " " + num(c.amp) + " " + num(c.phase);
        u += num(c.uamp) + " " + num(c.uphase) + " ";
        v += num(c.vamp) + " " + num(c.vphase) + " ";
      }
      tdb += a + "\n" + u + "\n" + v + "\n";
    }
    test::write_file(d + name + ".tdb", tdb);
  }

  // The 4 x 2 bay of 100 m cells, 2 m deep, at (500000, 4500000) in UTM zone 18 of the datum.
  std::string bay_grid(const std::string& datum = "NAD83", const std::string& extra = "") {
    return test::write_bay_grid(d) + "GRID_ORIGIN_X 500000\nGRID_ORIGIN_Y 4500000\n" + extra +
           "HORIZONTAL_PROJECTION_BEGIN\nCOORDINATE_DATUM " + datum +
           "\nCOORDINATE_SYSTEM UTM\nCOORDINATE_ZONE 18\nHORIZONTAL_PROJECTION_END\n";
  }

  // Reads the card file through the flow initialisation.
  // dated: the card file gives the start date.
  void setup(const std::string& gridcards, const std::string& blocks, bool dated = true) {
    test::write_file(d + "bay.zrcards",
                     gridcards + (dated ? "STARTING_DATE_TIME 2024-03-01 00:00:00\n" : "") +
                         "DURATION_RUN 2 hrs\nHYDRO_TIMESTEP 300 sec\n"
                         "DURATION_RAMP 600 sec\n" +
                         blocks + "END_PARAMETERS\n");
    const std::string card = d + "bay.zrcards";
    test::set_up_program(card);
  }
  // The same; gives the console output.
  std::string start(const std::string& gridcards, const std::string& blocks) {
    ConsoleCapture con;
    setup(gridcards, blocks);
    return con.output();
  }
  // The same for a set-up that must stop; gives the console output.
  std::string start_stops(const std::string& gridcards, const std::string& blocks,
                          bool dated = true) {
    ConsoleCapture con;
    EXPECT_THROW(setup(gridcards, blocks, dated), FatalStop) << blocks;
    return con.output();
  }

  static std::string block(const std::string& database, bool vel = false) {
    return "BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n WSE_BEGIN\n WSE_END\n" +
           std::string(vel ? " VEL_BEGIN\n VEL_END\n" : "") + " TIDAL_DATABASE_BEGIN\n" + database +
           " TIDAL_DATABASE_END\nBOUNDARY_END\n";
  }

  std::string d;
};

// Frequency (rad/s) of a speed in deg/h.
double freq(double speed) { return speed / kRadPerSecToDegPerHour; }

TEST_F(TidalDbRun, TheExampleFollowsItsDatabaseTideAfterTheRamp) {
  const fs::path example =
      fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "tidal_bay_db";
  for (const auto& e : fs::directory_iterator(example))
    fs::copy_file(e.path(), dir.path() / e.path().filename(), fs::copy_options::skip_existing);
  const std::string card = (dir.path() / "tidal_bay_db.zrcards").string();
  ConsoleCapture con;
  test::set_up_program(card);
  const auto& b = bnd_def;
  ASSERT_EQ(b.ntdbwsebnd, 1);
  const auto& sea = b.tdbwsebnd(1);
  ASSERT_EQ(sea.ncells, 20);
  ASSERT_EQ(sea.ncons, 3);
  EXPECT_EQ(sea.conname(3), "STEADY");
  // The mean level: no nodal factor, no argument, no speed.
  EXPECT_EQ(sea.nodalf(3), 1.0f);
  EXPECT_EQ(sea.eqarg(3), 0.0);
  EXPECT_EQ(sea.speed(3), 0.0);
  EXPECT_NEAR(sea.speed(1), kM2Speed * kDeg, 1e-6);
  EXPECT_NEAR(sea.phase(1, 1), 40.0 * kDeg, 1e-5);

  const auto level = [](double t) {
    return 0.1 + wave(kM2Speed, kM2f, kM2V, 0.5, 40.0, t) +
           wave(kK1Speed, kK1f, kK1V, 0.2, 10.0, t);
  };
  auto& r = run_def;
  r.timeend = 1.5 * 3600.0;
  int checked = 0;
  while (r.timeend > r.timesec) {
    FLOW_TIME_ADVANCE();
    FLOW_IMP();
    if (r.timehrs >= 1.0) {
      for (int j = 1; j <= sea.ncells; ++j)
        EXPECT_NEAR(sea.wsebc(j), level(r.timehrs), 2e-3) << "t " << r.timehrs << " cell " << j;
      ++checked;
    }
    UPDATE();
  }
  EXPECT_EQ(checked, 4);  // steps of 10 minutes from 1 h to 1.5 h
  const std::string out = con.output();
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING: Constituent"), std::string::npos) << out;
}

TEST_F(TidalDbRun, AnEastwardCurrentComesInAlongTheYAxisOfAGridTurnedNinetyDegrees) {
  write_database({{"M2", freq(kM2Speed), 0.0, 0.0, 0.2, 0.0, 0.0, 0.0}});
  // GRID_ANGLE is clockwise: the grid's x axis points south and its y axis east.
  const std::string out =
      start(bay_grid("NAD83", "GRID_ANGLE 90\n"), block("  NAME EC2001\n", true));
  EXPECT_NE(out.find("WARNING: Tidal Database Horizontal Projection not specified"),
            std::string::npos)
      << out;
  ASSERT_EQ(bnd_def.ntdbwsevelbnd, 1);
  const auto& b = bnd_def.tdbwsevelbnd(1);
  ASSERT_EQ(b.ncells, 2);
  EXPECT_EQ(b.proj.hdatum, kDatumNad83);
  EXPECT_EQ(b.proj.hsystem, kSysGeographic);
  EXPECT_EQ(b.proj.hunits, kUnitDegrees);
  test::step_to_end([&](double t) {
    const double east = wave(kM2Speed, kM2f, kM2V, 0.2, 0.0, t);
    for (int k = 1; k <= 2; ++k) {
      EXPECT_NEAR(b.ubc(k), 0.0, 1e-4) << "cell " << k << " at " << t;
      EXPECT_NEAR(b.vbc(k), east, 1e-3) << "cell " << k << " at " << t;
      EXPECT_NEAR(b.wsebc(k), 0.0, 1e-6) << "cell " << k << " at " << t;
    }
  });
}

// UTM easting and northing (m, zone 18: central meridian 75 W) of a point on the GRS 80
// ellipsoid (NAD83), by the transverse Mercator series of Snyder, Map Projections - A Working
// Manual (USGS Professional Paper 1395), eqs. 3-21 and 8-9 to 8-10.
void utm18(double lon, double lat, double& east, double& north) {
  const double a = 6378137.0, f = 1.0 / 298.257222101, k0 = 0.9996;
  const double e2 = 2.0 * f - f * f, ep2 = e2 / (1.0 - e2);
  const double phi = lat * kDeg, sp = std::sin(phi), cp = std::cos(phi), tp = std::tan(phi);
  const double n = a / std::sqrt(1.0 - e2 * sp * sp), t = tp * tp, c = ep2 * cp * cp;
  const double A = (lon + 75.0) * kDeg * cp;
  const double e4 = e2 * e2, e6 = e4 * e2;
  const double m =
      a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
           (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2 * phi) +
           (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4 * phi) -
           (35.0 * e6 / 3072.0) * std::sin(6 * phi));
  east = 500000.0 + k0 * n *
                        (A + (1.0 - t + c) * std::pow(A, 3) / 6.0 +
                         (5.0 - 18.0 * t + t * t + 72.0 * c - 58.0 * ep2) * std::pow(A, 5) / 120.0);
  north =
      k0 * (m + n * tp *
                    (A * A / 2.0 + (5.0 - t + 9.0 * c + 4.0 * c * c) * std::pow(A, 4) / 24.0 +
                     (61.0 - 58.0 * t + t * t + 600.0 * c - 330.0 * ep2) * std::pow(A, 6) / 720.0));
}

TEST_F(TidalDbRun, NodesThatDifferAreWeightedAtTheCellsInLongitudeAndLatitude) {
  // Nine database nodes (longitude, latitude) with M2 amplitude (m) and phase (deg), and six
  // triangles; in metres from the origin (500000, 4500000) of the bay, north up:
  //
  //      A(-100,100) . . . . B(150,100)
  //         .   T1     .  .    .   T3
  //           .    .   T2   .    . . . . E(400,0)        H(1000,0)
  //        C(0,-100) . . . D(200,-50)  .                    .  T6  I(1100,-50)
  //              .  T5   .   T4   .                       J(1000,-100)
  //                     F(250,-200)
  //
  // The south side of the bay, turned 30 deg clockwise, has its cell centres at
  // (x cos 30 + 50 sin 30, -x sin 30 + 50 cos 30) from the origin, x = 50, 150, 250, 350 m.
  // Cell 1 lies in T1, cell 2 in T2, cell 3 in T4: each takes the linear (area) weights of its
  // triangle's corners. Cell 4 lies east of T4, in no triangle, and takes its nearest node F
  // (104 m; E is 150 m and D 152 m away). The mesh kept around the string drops T6, which lies
  // more than its own size away from the cells: 5 of the 6 triangles and 6 of the 9 nodes.
  struct Node {
    const char* name;
    double lon, lat, amp, phase;
  };
  const Node nodes[] = {
      {"A", -75.0011828, 40.6517574, 0.9, 100.0}, {"B", -74.9982257, 40.6517574, 0.5, 30.0},
      {"C", -75.0000000, 40.6499556, 0.3, 60.0},  {"D", -74.9976344, 40.6504061, 0.7, 10.0},
      {"E", -74.9952687, 40.6508564, 0.4, 80.0},  {"F", -74.9970430, 40.6490547, 0.6, 45.0},
      {"H", -74.9881718, 40.6508559, 0.2, 120.0}, {"I", -74.9869891, 40.6504053, 0.1, 200.0},
      {"J", -74.9881720, 40.6499550, 0.3, 300.0}};
  const int tris[6][3] = {{1, 2, 3}, {2, 4, 3}, {2, 5, 4}, {4, 5, 6}, {3, 4, 6}, {7, 8, 9}};
  std::string grd = "mesh\n6 9\n", tdb = "1\n" + num(freq(kM2Speed)) + " 1 0 M2\n9\n";
  for (int k = 0; k < 9; ++k) {
    grd += std::to_string(k + 1) + " " + num(nodes[k].lon) + " " + num(nodes[k].lat) + " 10\n";
    tdb += std::to_string(k + 1) + " " + num(nodes[k].amp) + " " + num(nodes[k].phase) +
           "\n0 0\n0 0\n";
  }
  for (int e = 0; e < 6; ++e)
    grd += std::to_string(e + 1) + " 3 " + std::to_string(tris[e][0]) + " " +
           std::to_string(tris[e][1]) + " " + std::to_string(tris[e][2]) + "\n";
  test::write_file(d + "ec2001.grd", grd);
  test::write_file(d + "ec2001.tdb", tdb);
  test::write_file(d + "bay.bid", "1\n4\n1 2 3 4\n");

  // Nodes and cells in metres from the origin. The weights of a triangle's corners at a cell
  // are its barycentric coordinates, which an affine map leaves as they are: over a few
  // hundred metres UTM is affine to far better than a millimetre, so the weights taken in
  // longitude and latitude are these.
  double ne[9], nn[9];
  for (int k = 0; k < 9; ++k) {
    utm18(nodes[k].lon, nodes[k].lat, ne[k], nn[k]);
    ne[k] -= 500000.0;
    nn[k] -= 4500000.0;
  }
  // Corners of each cell's triangle (nodes 1..9), or its nearest node alone with weight 1.
  const std::vector<std::vector<int>> held = {{1, 2, 3}, {2, 4, 3}, {4, 5, 6}, {6}};
  double cexp[4], sexp[4];  // sums of w A cos g and of w A sin g
  for (int j = 0; j < 4; ++j) {
    const double x = 50.0 + 100.0 * j, y = 50.0;
    const double pe = x * std::cos(30.0 * kDeg) + y * std::sin(30.0 * kDeg);
    const double pn = -x * std::sin(30.0 * kDeg) + y * std::cos(30.0 * kDeg);
    std::vector<double> w = {1.0};
    if (held[j].size() == 3) {
      const int i1 = held[j][0] - 1, i2 = held[j][1] - 1, i3 = held[j][2] - 1;
      const double det =
          (nn[i2] - nn[i3]) * (ne[i1] - ne[i3]) + (ne[i3] - ne[i2]) * (nn[i1] - nn[i3]);
      const double w1 =
          ((nn[i2] - nn[i3]) * (pe - ne[i3]) + (ne[i3] - ne[i2]) * (pn - nn[i3])) / det;
      const double w2 =
          ((nn[i3] - nn[i1]) * (pe - ne[i3]) + (ne[i1] - ne[i3]) * (pn - nn[i3])) / det;
      w = {w1, w2, 1.0 - w1 - w2};
      for (double wk : w) ASSERT_GT(wk, 0.05) << "cell " << j + 1 << " inside its triangle";
    } else {
      const int m = held[j][0] - 1;
      for (int k = 0; k < 9; ++k) {
        if (k == m) continue;
        ASSERT_GT(std::hypot(ne[k] - pe, nn[k] - pn), std::hypot(ne[m] - pe, nn[m] - pn) + 20.0)
            << "cell " << j + 1 << " nearest node";
      }
    }
    cexp[j] = sexp[j] = 0.0;
    for (std::size_t k = 0; k < w.size(); ++k) {
      const Node& nd = nodes[held[j][k] - 1];
      cexp[j] += w[k] * nd.amp * std::cos(nd.phase * kDeg);
      sexp[j] += w[k] * nd.amp * std::sin(nd.phase * kDeg);
    }
  }

  const std::string out = start(bay_grid("NAD83", "GRID_ANGLE 30\n"), block("  NAME EC2001\n"));
  EXPECT_NE(out.find(" Reading Tidal Database Grid ...\n   Elements: 6 Nodes: 9\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" Extracting Subgrid ...\n   Elements: 5 Nodes: 6\n"), std::string::npos)
      << out;
  ASSERT_EQ(bnd_def.ntdbwsebnd, 1);
  const auto& b = bnd_def.tdbwsebnd(1);
  ASSERT_EQ(b.ncells, 4);
  ASSERT_EQ(b.ncons, 1);
  // The cells' positions are single precision (about 0.5 m in longitude and latitude) and the
  // node values change by at most 3 mm per metre: 3 mm.
  for (int j = 1; j <= 4; ++j) {
    EXPECT_NEAR(b.amp(j, 1) * std::cos(b.phase(j, 1)), cexp[j - 1], 3e-3) << "cell " << j;
    EXPECT_NEAR(b.amp(j, 1) * std::sin(b.phase(j, 1)), sexp[j - 1], 3e-3) << "cell " << j;
  }

  test::step_to_end([&](double t) {
    for (int j = 1; j <= 4; ++j) {
      const double amp = std::hypot(cexp[j - 1], sexp[j - 1]);
      const double phase = std::atan2(sexp[j - 1], cexp[j - 1]) / kDeg;
      EXPECT_NEAR(b.wsebc(j), wave(kM2Speed, kM2f, kM2V, amp, phase, t), 4e-3)
          << "cell " << j << " at " << t;
    }
  });
}

TEST_F(TidalDbRun, TheSetUpRejectsWhatItCannotUse) {
  struct Case {
    std::string datum;  // of the flow grid
    std::string database;
    bool vel;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"NAD27", "  NAME EC2001\n", false,
       "WARNING: Tidal Database Horizontal Projection not specified",
       "ERROR: Cannot convert between different Horizontal Projections"},
      {"NAD83", "  NAME TPXO7\n", false, "ERROR: Tidal database TPXO is not supported", ""},
      {"NAD83", "  NAME ec2001\n", false, "ERROR: Unknown tidal database name \"ec2001\"",
       "  Known names begin with EC2001, ENPAC2003, LEPROVOST, FES95 or FES2004"},
      {"NAD83", "  NAME LEPROVOST\n  CONSTITUENTS 1 M2\n", true,
       "ERROR: Invalid Boundary Specified", "These databases do not contain velocities."},
      {"NAD83", "  NAME LEPROVOST\n  CONSTITUENTS 2 M2 XX9\n", false,
       "ERROR: Constituent XX9 is not known to the model", "LEPROVOST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.database);
    const std::string out = start_stops(bay_grid(c.datum), block(c.database, c.vel));
    EXPECT_NE(out.find(c.first), std::string::npos) << out;
    EXPECT_NE(out.find(c.second), std::string::npos) << out;
  }
  // Without a start date there are no nodal factors to take.
  write_database({{"M2", freq(kM2Speed), 0.3, 0.0, 0, 0, 0, 0}});
  const std::string out = start_stops(bay_grid(), block("  NAME EC2001\n"), false);
  EXPECT_NE(out.find("ERROR: Tidal-database boundaries need the start date of the run"),
            std::string::npos)
      << out;
}

TEST_F(TidalDbRun, DatabaseSpeedsAreCheckedAgainstTheTable) {
  struct Case {
    double m2speed;  // deg/h in the file
    bool stops;
  };
  const Case cases[] = {
      {kM2Speed + 0.0002, true},
      {kM2Speed - 0.0002, true},
      {kM2Speed + 0.00005, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m2speed);
    write_database({{"M2", freq(c.m2speed), 0.3, 0.0, 0, 0, 0, 0}});
    const std::string grid = bay_grid();
    const std::string blk = block("  NAME EC2001\n");
    if (c.stops) {
      const std::string out = start_stops(grid, blk);
      EXPECT_NE(out.find("ERROR: Invalide Constituent Speed found in Tidal Database"),
                std::string::npos)
          << out;
      EXPECT_NE(out.find(" Constituent Name: M2"), std::string::npos) << out;
    } else {
      start(grid, blk);
      ASSERT_EQ(bnd_def.ntdbwsebnd, 1);
      // The database's own speed is kept.
      EXPECT_NEAR(bnd_def.tdbwsebnd(1).speed(1), c.m2speed * kDeg, 1e-7);
    }
  }
}

TEST_F(TidalDbRun, AConstituentTheTableDoesNotKnowIsUsedAsTheDatabaseGivesIt) {
  // 0.5 m at 60 deg, 20 deg/h: nodal factor 1, argument 0 and the file's speed; smoothed over
  // a window of 5 cells (width 3 raised to 4 by the card, to 5 by the smoothing), which leaves
  // a uniform string as it is.
  write_database(
      {{"XX9", freq(20.0), 0.5, 60.0, 0, 0, 0, 0}, {"K1", freq(kK1Speed), 0.2, 10.0, 0, 0, 0, 0}});
  const std::string out =
      start(bay_grid(), block("  NAME EC2001\n  SMOOTHING_ITERATIONS 1\n  SMOOTHING_WIDTH 3\n"));
  const auto warning = out.find("WARNING: Constituent XX9 not found\nSpeed: ");
  ASSERT_NE(warning, std::string::npos) << out;
  EXPECT_NEAR(std::stod(out.substr(out.find("Speed: ", warning) + 7)), 20.0, 1e-4) << out;
  EXPECT_NE(
      out.find("\nSetting nodal factor to 1.0\nSetting equilibrium argument to 0.0\n", warning),
      std::string::npos)
      << out;
  ASSERT_EQ(bnd_def.ntdbwsebnd, 1);
  const auto& b = bnd_def.tdbwsebnd(1);
  ASSERT_EQ(b.ncons, 2);
  EXPECT_EQ(b.smoothwidth, 5);
  EXPECT_EQ(b.nodalf(1), 1.0f);
  EXPECT_EQ(b.eqarg(1), 0.0);
  EXPECT_NEAR(b.speed(1), 20.0 * kDeg, 1e-6);
  EXPECT_NEAR(b.nodalf(2), kK1f, 1e-3);
  EXPECT_NEAR(b.eqarg(2), kK1V * kDeg, 1e-3);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_NEAR(b.amp(j, 1), 0.5, 1e-5);
    EXPECT_NEAR(b.phase(j, 1), 60.0 * kDeg, 1e-5);
  }
}

TEST_F(TidalDbRun, AGridDatabaseTakesItsSpeedsFromTheTableAndItsMeanLevelStandsStill) {
  // Grids of 30 x 2 points, 0.1 deg apart from 76 W, at 40 and 41 N: M2 50 cm at 40 deg and a
  // mean level of 10 cm everywhere.
  const auto grid_file = [](double amp, double phase) {
    std::string text = "-76.0 -73.1\n40.0 41.0\n0.1 1.0\n30 2\n999.0 999.0\n";
    for (int row = 1; row <= 2; ++row) {
      for (int i = 0; i < 30; ++i) text += std::to_string(amp) + (i == 29 ? "\n" : " ");
      for (int i = 0; i < 30; ++i) text += std::to_string(phase) + (i == 29 ? "\n" : " ");
    }
    return text;
  };
  fs::create_directories(d + "tides");
  test::write_file(d + "tides/M2.legi", grid_file(50.0, 40.0));
  test::write_file(d + "tides/STE.legi", grid_file(10.0, 0.0));
  const std::string out = start(
      bay_grid(), block("  NAME LEPROVOST\n  PATH " + d + "tides\n  CONSTITUENTS 2 M2 STEADY\n"));
  EXPECT_EQ(out.find("WARNING: Constituent"), std::string::npos) << out;
  ASSERT_EQ(bnd_def.ntdbwsebnd, 1);
  const auto& b = bnd_def.tdbwsebnd(1);
  ASSERT_EQ(b.ncons, 2);
  EXPECT_NEAR(b.speed(1), kM2Speed * kDeg, 1e-7);
  EXPECT_NEAR(b.nodalf(1), kM2f, 1e-3);
  EXPECT_NEAR(b.eqarg(1), kM2V * kDeg, 1e-3);
  EXPECT_EQ(b.speed(2), 0.0);
  EXPECT_EQ(b.nodalf(2), 1.0f);
  EXPECT_EQ(b.eqarg(2), 0.0);
  for (int j = 1; j <= b.ncells; ++j) {
    EXPECT_NEAR(b.amp(j, 1), 0.5, 1e-5);
    EXPECT_NEAR(b.phase(j, 1), 40.0 * kDeg, 1e-5);
    EXPECT_NEAR(b.amp(j, 2), 0.1, 1e-5);
  }
  // The scatter files lie beside the card file.
  EXPECT_TRUE(fs::exists(d + "LEPROVOST_M2_Amp.xyz"));
  EXPECT_TRUE(fs::exists(d + "LEPROVOST_STE_Pha.xyz"));
}

TEST_F(TidalDbRun, SmoothingAveragesTheConstituentVectorsAlongTheString) {
  // The south side of the bay (4 cells, 100 m or about 0.0012 deg of longitude apart from
  // 74.9994 W) lies just south of a mesh whose nodes at 74.9994 W hold M2 0.4 m at 0 deg and
  // those at 74.9958 W 0.6 m at 90 deg: cells 1 and 2 take the first, cells 3 and 4 the second
  // (nearest node). Width 3 is stored as 4 and smoothed over 5 cells: each inner cell becomes
  // the mean of the vectors (A cos g, A sin g) of the cells within one of it (no more fit
  // before the ends of 4 cells), the end cells stay.
  test::write_file(d + "bay.bid", "1\n4\n1 2 3 4\n");
  test::write_file(d + "ec2001.grd",
                   "mesh\n2 4\n1 -74.9994 40.66 10\n2 -74.9958 40.66 10\n3 -74.9958 40.70 10\n"
                   "4 -74.9994 40.70 10\n1 3 1 2 3\n2 3 1 3 4\n");
  const std::string con = "1\n" + num(freq(kM2Speed)) + " 1 0 M2\n4\n";
  test::write_file(d + "ec2001.tdb",
                   con +
                       "1 0.4 0.0\n0 0\n0 0\n2 0.6 90.0\n0 0\n0 0\n3 0.6 90.0\n0 0\n0 0\n"
                       "4 0.4 0.0\n0 0\n0 0\n");
  const std::string grid = bay_grid();
  start(grid, block("  NAME EC2001\n"));
  ASSERT_EQ(bnd_def.ntdbwsebnd, 1);
  const auto plain = bnd_def.tdbwsebnd(1);
  ASSERT_EQ(plain.ncells, 4);
  for (int j = 1; j <= 4; ++j) {
    EXPECT_NEAR(plain.amp(j, 1), j <= 2 ? 0.4 : 0.6, 1e-6) << "cell " << j;
    EXPECT_NEAR(plain.phase(j, 1), j <= 2 ? 0.0 : kPi / 2.0, 1e-6) << "cell " << j;
  }

  struct Case {
    const char* cards;
    bool smoothed;
  };
  const Case cases[] = {
      {"  SMOOTHING_ITERATIONS 1\n  SMOOTHING_WIDTH 3\n", true},
      {"  SMOOTHING_ITERATIONS 0\n  SMOOTHING_WIDTH 3\n", false},
      {"  SMOOTHING_ITERATIONS 1\n  SMOOTHING_WIDTH 2\n", false},
      {"  SMOOTHING_WIDTH 5\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    bnd_def = BndDef{};
    start(grid, block(std::string("  NAME EC2001\n") + c.cards));
    ASSERT_EQ(bnd_def.ntdbwsebnd, 1);
    const auto& b = bnd_def.tdbwsebnd(1);
    for (int j = 1; j <= 4; ++j) {
      double cx = plain.amp(j, 1) * std::cos(plain.phase(j, 1));
      double sx = plain.amp(j, 1) * std::sin(plain.phase(j, 1));
      if (c.smoothed && j > 1 && j < 4) {
        cx = sx = 0.0;
        for (int l = j - 1; l <= j + 1; ++l) {
          cx += plain.amp(l, 1) * std::cos(plain.phase(l, 1)) / 3.0;
          sx += plain.amp(l, 1) * std::sin(plain.phase(l, 1)) / 3.0;
        }
      }
      EXPECT_NEAR(b.amp(j, 1) * std::cos(b.phase(j, 1)), cx, 1e-5) << "cell " << j;
      EXPECT_NEAR(b.amp(j, 1) * std::sin(b.phase(j, 1)), sx, 1e-5) << "cell " << j;
    }
  }
}

}  // namespace
}  // namespace zor
