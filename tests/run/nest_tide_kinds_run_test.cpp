// Nested and tidal-database boundaries on every kind of child grid: a basin of 12 x 4 squares of
// 10 m, 2 m deep, open along its west side, written as a Cartesian grid, a telescoping grid of
// the same squares, and a mesh of the squares each cut from its lower-right to its upper-left
// node (west side a nodestring). The run is stepped by the time loop's own steps.
//
// Nesting: the child's lower-left corner lies at (20, 20) m in a parent of this model, 10 x 4
// cells of 20 m from the origin (Cartesian or telescoping), whose PLOV solution holds hourly
// levels eta = 0.1 + 1e-3 x + 0.002 t^2 (x in m, t in h) and the current (0, 0.02) m/s. The level
// is linear in space and quadratic in time, which the parent interpolation and the default
// second-order time interpolation follow exactly; its slope makes a boundary point misplaced by a
// metre a millimetre off. The west boundary points: Cartesian and telescoping cell centres at
// x = 25 m; the mesh's lower triangles of its western squares, centroids at x = 20 + 10/3 m.
//
// Tidal database: the child at (500000, 4500000) in UTM zone 18 (NAD83) over a synthetic EC2001
// database of two triangles whose four nodes all hold M2 0.1 m at 40 deg and K1 0.05 m at 10 deg
// in level, and an M2 current of 0.02 m/s northward at phase 0,
// checked against the constituent sum written out with the nodal factors and equilibrium
// arguments of 1 January 2024 (Schureman's formulas on the mean lunar and solar elements) and
// t0 = 1440 h from 1 January to the start on 1 March 2024.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "plov/plov_binding.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "support/test_constants.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {
namespace kinds_run {

enum class Child { cartesian, telescoping, mesh };
const Child kChildren[] = {Child::cartesian, Child::telescoping, Child::mesh};
const char* name_of(Child c) {
  return c == Child::cartesian ? "cartesian" : c == Child::telescoping ? "telescoping" : "mesh";
}

constexpr double kTideM2Speed = 28.9841042, kTideM2f = 0.9656, kTideM2V = 247.51;  // deg/h, -, deg
constexpr double kTideK1Speed = 15.041069, kTideK1f = 1.1072, kTideK1V = 7.40;
// Seconds per radian / 3600 (rad/s -> deg/h), the conversion of the constants files.
constexpr double kTideDegPerHour = 180.0 * 3600.0 / test::kPi;

// f A cos(w (t + 1440) + V - g), t in hours from 00:00 on 1 March 2024.
double tide_wave(double speed, double f, double v, double amp, double phase, double t) {
  return f * amp * std::cos((speed * (t + 1440.0) + v - phase) * test::kDeg);
}
double database_level(double t) {
  return tide_wave(kTideM2Speed, kTideM2f, kTideM2V, 0.1, 40.0, t) +
         tide_wave(kTideK1Speed, kTideK1f, kTideK1V, 0.05, 10.0, t);
}

double parent_level(double x, double t) { return 0.1 + 1e-3 * x + 0.002 * t * t; }

class BoundaryKindsRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    d = dir.path().string() + "/";
    omp_set_num_threads(1);
  }

  // Writes the child basin of the kind with its lower-left corner at (x0, y0); gives its grid
  // cards and the boundary block's string line of its west side.
  std::string child(Child kind, double x0, double y0, std::string& west) {
    // A telescoping file named after the card file makes the grid telescoping whatever the
    // cards say: the kind before leaves none behind.
    std::filesystem::remove(d + "child.tel");
    const std::string origin = fmt::format("GRID_ORIGIN_X {}\nGRID_ORIGIN_Y {}\n", x0, y0);
    if (kind == Child::mesh) {
      test::write_file(d + "child.2dm",
                       test::lattice_mesh_2dm(
                           13, 5,
                           [&](int i, int j) {
                             return std::array<double, 2>{x0 + 10.0 * i, y0 + 10.0 * j};
                           },
                           [](int, int) { return std::string("2"); },
                           [](int, int) { return test::SquareCut::se_nw; }) +
                           "NS 1 14 27 40 -53\n");
      west = " NODESTRING child.2dm 1\n";
      return "GRID_FILE child.2dm\n";
    }
    // Cells numbered along x first: the west side holds cells 1, 13, 25 and 37.
    test::write_file(d + "west.bid", "1\n4\n1 13 25 37\n");
    west = " CELLSTRING west.bid 1\n";
    if (kind == Child::cartesian) {
      const CartGridDescription grid = test::square_cell_grid(12, 4, 10.0, 2.0f);
      EXPECT_EQ(grid_write_cart_file(d + "child_grid.h5", grid), "");
      return test::grid_card_lines("child_grid.h5") + origin;
    }
    test::write_file(d + "child.tel", squares_tel(12, 4, 10.0));
    return "TELESCOPING child.tel\n" + origin;
  }

  // A telescoping file of ni x nj squares of s m from the origin, 2 m deep, numbered along x
  // first.
  static std::string squares_tel(int ni, int nj, double s) {
    std::vector<test::TelCell> cells;
    for (int j = 1; j <= nj; ++j)
      for (int i = 1; i <= ni; ++i) cells.push_back({s * i - 0.5 * s, s * j - 0.5 * s, s, s});
    return test::telescoping_file(
        "squares", cells, [](double, double) { return 2.0; },
        [](double v) { return fmt::format("{}", v); });
  }

  // The x of the child's west boundary points, from its lower-left corner x0.
  static double west_x(Child kind, double x0) {
    return kind == Child::mesh ? x0 + 10.0 / 3.0 : x0 + 5.0;
  }

  // The parent: its card file (grid of 10 x 4 cells of 20 m, Cartesian or telescoping) and its
  // hourly levels and currents at 0 .. 6 h.
  void parent(bool telescoping) {
    std::string grid;
    std::filesystem::remove(d + "parent_grid.h5");
    std::filesystem::remove(d + "parent.tel");
    if (telescoping) {
      test::write_file(d + "parent.tel", squares_tel(10, 4, 20.0));
      grid = "TELESCOPING parent.tel\n";
    } else {
      EXPECT_EQ(
          grid_write_cart_file(d + "parent_grid.h5", test::square_cell_grid(10, 4, 20.0, 2.0f)),
          "");
      grid = test::grid_card_lines("parent_grid.h5");
    }
    test::write_file(d + "parent.zrcards",
                     grid + "STARTING_DATE_TIME 2013-06-17 00:00:00\nEND_PARAMETERS\n");
    hid_t fid = -1, hs = 0, ds = -1, vs = -1;
    int st = 0;
    PV_CREATE_FILE(d + "parent_sol.h5", 1, fid, hs);
    PV_CREATE_SCALAR_DATASET(fid, "Simulation/Water_Elevation", "m", "hours", -1, ds, hs);
    PV_CREATE_VECTOR_DATASET(fid, "Simulation/Current_Velocity", "m/s", "hours", -1, vs, hs);
    for (int rec = 0; rec <= 6; ++rec) {
      std::vector<float> eta, uv;
      for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 10; ++i) {
          eta.push_back(static_cast<float>(parent_level(20.0 * i - 10.0, rec)));
          uv.push_back(0.0f);
          uv.push_back(0.02f);
        }
      PV_WRITE_SCALAR_TIMESTEP(ds, double(rec), 40, eta, st);
      EXPECT_GE(st, 0);
      PV_WRITE_VECTOR_TIMESTEP(vs, double(rec), 40, 2, uv, st);
      EXPECT_GE(st, 0);
    }
    PV_CLOSE_GROUP(ds, st);
    PV_CLOSE_GROUP(vs, st);
    PV_CLOSE_FILE(fid, st);
  }

  // The database of two triangles over 75.5 .. 74.5 W, 40 .. 41 N, every node alike.
  void database() {
    test::write_file(d + "ec2001.grd",
                     "mesh\n2 4\n1 -75.5 40 10\n2 -74.5 40 10\n3 -74.5 41 10\n4 -75.5 41 10\n"
                     "1 3 1 2 3\n2 3 1 3 4\n");
    std::string tdb = fmt::format("2\n{:.10g} 1.0 0.0 M2\n{:.10g} 1.0 0.0 K1\n4\n",
                                  kTideM2Speed / kTideDegPerHour, kTideK1Speed / kTideDegPerHour);
    for (int k = 1; k <= 4; ++k) tdb += fmt::format("{} 0.1 40 0.05 10\n0 0 0 0\n0.02 0 0 0\n", k);
    test::write_file(d + "ec2001.tdb", tdb);
  }

  // Sets the run up: the grid cards, the start, an hour at 120 s steps ramped over 600 s.
  // False, with a failure that gives the stop's message, when the set-up stops.
  bool start(const std::string& gridcards, const std::string& start_date,
             const std::string& blocks) {
    test::write_file(d + "child.zrcards", gridcards + "STARTING_DATE_TIME " + start_date +
                                              "\nDURATION_RUN 1 hrs\nHYDRO_TIMESTEP 120 sec\n"
                                              "DURATION_RAMP 600 sec\n" +
                                              blocks + "END_PARAMETERS\n");
    ConsoleCapture con("\n");
    try {
      test::set_up_program(d + "child.zrcards");
    } catch (const FatalStop&) {
      ADD_FAILURE() << "the set-up stopped:\n" << con.output();
      return false;
    }
    return true;
  }

  // The largest departure of a wet child cell's level from `level`, and whether every cell is
  // wet.
  static double largest_departure(double level, bool& all_wet) {
    double most = 0.0;
    all_wet = true;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      all_wet = all_wet && flow_def.iwet(i) == 1;
      most = std::max(most, std::fabs(flow_def.p(i) / kGravD - level));
    }
    return most;
  }

  std::string d;
};

std::string nest_block(const std::string& west, bool currents) {
  return "BOUNDARY_BEGIN\n" + west + " WSE_BEGIN\n WSE_END\n" +
         (currents ? " VEL_BEGIN\n VEL_END\n" : "") +
         " PARENT_BEGIN\n  CONTROL_FILE parent.zrcards\n"
         "  WSE_FILE parent_sol.h5 Simulation/Water_Elevation\n" +
         (currents ? "  VEL_FILE parent_sol.h5 Simulation/Current_Velocity\n" : "") +
         " PARENT_END\nBOUNDARY_END\n";
}

// The child takes the parent's level at its west points, and the current too when asked; the
// closed basin behind follows the level within a centimetre.
TEST_F(BoundaryKindsRun, ANestedBoundaryTakesTheParentsLevelOnEveryKindOfChild) {
  for (const bool tel_parent : {false, true})
    for (const bool currents : {false, true})
      for (const Child kind : kChildren) {
        SCOPED_TRACE(fmt::format("{} child, {} parent, {}", name_of(kind),
                                 tel_parent ? "telescoping" : "Cartesian",
                                 currents ? "levels and currents" : "levels"));
        parent(tel_parent);
        std::string west;
        const std::string grid = child(kind, 20.0, 20.0, west);
        if (!start(grid, "2013-06-17 00:00:00", nest_block(west, currents))) continue;
        const nest_wse_bnd_type* b = nullptr;
        const nest_wsevel_bnd_type* bv = nullptr;
        if (currents) {
          ASSERT_EQ(bnd_def.nnestwsevelbnd, 1);
          bv = &bnd_def.nestwsevelbnd(1);
          b = bv;
        } else {
          ASSERT_EQ(bnd_def.nnestwsebnd, 1);
          b = &bnd_def.nestwsebnd(1);
        }
        ASSERT_EQ(b->ncells, 4);
        const double x = west_x(kind, 20.0);
        double level = 0.0;
        test::step_to_end([&](double t) {
          level = parent_level(x, t);
          for (int k = 1; k <= 4; ++k) {
            EXPECT_NEAR(b->wsebc(k), level, 1e-4) << "point " << k << " at " << t << " h";
            if (bv) {
              EXPECT_NEAR(bv->ubc(k), 0.0, 1e-6) << "point " << k << " at " << t << " h";
              EXPECT_NEAR(bv->vbc(k), 0.02, 1e-6) << "point " << k << " at " << t << " h";
            }
          }
        });
        bool all_wet = false;
        EXPECT_LT(largest_departure(level, all_wet), 0.01);
        EXPECT_TRUE(all_wet);
      }
}

// A parent run on a mesh has no cell centres to interpolate between: the set-up stops at the
// parent's grid card, naming its line and what can be nested in.
TEST_F(BoundaryKindsRun, AParentRunOnAMeshStopsAtItsGridCard) {
  test::write_file(d + "parent.2dm", test::triangle_mesh_2dm(11, 5, 20, "2"));
  test::write_file(d + "parent.zrcards",
                   "STARTING_DATE_TIME 2013-06-17 00:00:00\nGRID_FILE parent.2dm\n"
                   "END_PARAMETERS\n");
  test::write_file(d + "parent_sol.h5", "");
  std::string west;
  const std::string grid = child(Child::mesh, 20.0, 20.0, west);
  test::write_file(d + "child.zrcards", grid +
                                            "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                                            "DURATION_RUN 1 hrs\nHYDRO_TIMESTEP 120 sec\n" +
                                            nest_block(west, false) + "END_PARAMETERS\n");
  ConsoleCapture con("\n");
  EXPECT_THROW(test::set_up_program(d + "child.zrcards"), FatalStop);
  const std::string out = con.output();
  EXPECT_NE(out.find("ERROR: A parent run on a mesh cannot give a nested boundary its values\n"
                     "  Line 2 of parent control file " +
                     d +
                     "parent.zrcards: GRID_FILE parent.2dm\n"
                     "  Nest in a parent run on a Cartesian or telescoping grid"),
            std::string::npos)
      << out;
}

// The child in UTM takes the database's tide at its west side; the basin follows it within a
// centimetre.
TEST_F(BoundaryKindsRun, ATidalDatabaseBoundaryGivesTheTideOnEveryKindOfGrid) {
  database();
  const std::string utm =
      "HORIZONTAL_PROJECTION_BEGIN\nCOORDINATE_DATUM NAD83\nCOORDINATE_SYSTEM UTM\n"
      "COORDINATE_ZONE 18\nHORIZONTAL_PROJECTION_END\n";
  for (const bool currents : {false, true})
    for (const Child kind : kChildren) {
      SCOPED_TRACE(
          fmt::format("{}, {}", name_of(kind), currents ? "levels and currents" : "levels"));
      std::string west;
      const std::string grid = child(kind, 500000.0, 4500000.0, west);
      if (!start(grid + utm, "2024-03-01 00:00:00",
                 "BOUNDARY_BEGIN\n" + west + " WSE_BEGIN\n WSE_END\n" +
                     (currents ? " VEL_BEGIN\n VEL_END\n" : "") +
                     " TIDAL_DATABASE_BEGIN\n  NAME EC2001\n"
                     " TIDAL_DATABASE_END\nBOUNDARY_END\n"))
        continue;
      const tdb_wse_bnd_type* b = nullptr;
      const tdb_wsevel_bnd_type* bv = nullptr;
      if (currents) {
        ASSERT_EQ(bnd_def.ntdbwsevelbnd, 1);
        bv = &bnd_def.tdbwsevelbnd(1);
      } else {
        ASSERT_EQ(bnd_def.ntdbwsebnd, 1);
        b = &bnd_def.tdbwsebnd(1);
      }
      // The kinds hold the same level arrays in records of their own.
      const auto wse = [&](int k) { return bv ? bv->wsebc(k) : b->wsebc(k); };
      ASSERT_EQ(bv ? bv->ncells : b->ncells, 4);
      double level = 0.0, most = 0.0;
      bool all_wet = true;
      test::step_to_end([&](double t) {
        level = database_level(t);
        // The northward M2 current of 0.02 m/s at phase 0, along the grid's y axis.
        const double north = tide_wave(kTideM2Speed, kTideM2f, kTideM2V, 0.02, 0.0, t);
        for (int k = 1; k <= 4; ++k) {
          EXPECT_NEAR(wse(k), level, 5e-4) << "point " << k << " at " << t << " h";
          if (bv) {
            EXPECT_NEAR(bv->ubc(k), 0.0, 1e-5) << "point " << k << " at " << t << " h";
            EXPECT_NEAR(bv->vbc(k), north, 1e-4) << "point " << k << " at " << t << " h";
          }
        }
        bool wet = false;
        most = std::max(most, largest_departure(level, wet));
        all_wet = all_wet && wet;
      });
      EXPECT_LT(most, 0.01);
      EXPECT_TRUE(all_wet);
    }
}

}  // namespace kinds_run
}  // namespace zor
