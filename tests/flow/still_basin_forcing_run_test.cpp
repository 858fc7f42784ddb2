// A closed basin of 160 x 80 m, flat bed 2 m deep, level 0, under steady uniform forcing on
// every grid kind (a Cartesian grid of 10 m cells, a telescoping grid of 20 m cells with a block
// of 10 m cells, a mesh of 10 m squares cut into triangles with a few quadrilaterals): an air
// pressure rising eastwards, a uniform air pressure and a uniform wind. Each tilts the water and
// comes to rest, whatever the shape of the cells: the pressure head and the wind stress meet the
// level's slope through the same discrete operator, so the still basin holds no current.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "flow/basin_grids.h"
#include "flow/flow_def.h"
#include "flow/step_fixture.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "run/feature_table.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/gravity.h"

namespace zor {
namespace {

using test::GridKind;

constexpr double kDepth = 2.0;
constexpr double kRhow = 1025.0;

// A steady forcing: an air pressure p = p0 + G x (Pa, G in Pa/m) given as a wind and pressure
// file, or a wind from the west of `wind` m/s given as a wind curve.
struct Forcing {
  const char* name;
  double p0_mbar, G, wind;
};

// The drag law of a 10 m wind W (m/s) below 30 m/s: Cd = (0.4 / (14.56 - 2 ln W))^2, and the
// stress over the water density 0.0012 Cd W^2 (the air over water density ratio 0.0012).
double wind_stress_over_rho(double W) {
  const double cd = std::pow(0.4 / (14.56 - 2.0 * std::log(W)), 2.0);
  return 0.0012 * cd * W * W;
}

// The water's slope at rest: g h d(eta)/dx = -(dp/dx)/rho + tau/rho.
double slope_at_rest(const Forcing& f) {
  const double tau = f.wind > 0.0 ? wind_stress_over_rho(f.wind) : 0.0;
  return (-f.G / kRhow + tau / kDepth) / kGravD;
}

class StillBasinForcing : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
  }

  // The basin on the grid kind, flat or, on the mesh, at the depth depth(x) (m) at its nodes;
  // returns its grid cards.
  std::string write_grid(GridKind kind, const std::function<double(double)>& depth = nullptr) {
    std::filesystem::remove(d + "b.tel");
    const std::string flat = std::to_string(kDepth);
    if (kind == GridKind::cartesian) {
      ConsoleCapture con;
      EXPECT_EQ(grid_make_initcond_main({"--out", d + "b_grid.h5", "--ni", "16", "--nj", "8",
                                         "--dx", "10", "--dy", "10", "--depth", flat, "--force"}),
                0)
          << con.output();
      return "GRID_FILE b_grid.h5\nBATHYMETRY_DATASET b_grid.h5 \"Grid/Datasets/Depth\"\n"
             "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n";
    }
    if (kind == GridKind::telescoping) {
      test::write_file(d + "b.tel",
                       test::telescoping_file(
                           "basin", test::basin_tel_cells(), [](double, double) { return kDepth; },
                           [](double v) { return std::to_string(v); }));
      return "TELESCOPING b.tel\n";
    }
    test::write_file(d + "b.2dm", test::basin_mesh_2dm([&](int i, int) {
                       return depth ? fmt::format("{:.9g}", depth(10.0 * i)) : flat;
                     }));
    return "GRID_FILE b.2dm\n";
  }

  // The forcing's file and cards. The pressure is given on a wind grid of 3 rows (y = 100, 50,
  // 0) and 5 columns (x = -20, 30, ..., 180 m), over which a field linear in x interpolates
  // exactly.
  std::string write_forcing(const Forcing& f, double from_deg = 270.0) {
    if (f.wind > 0.0) {
      test::write_file(d + "wind.tsd",
                       fmt::format("\"Wind\"  \"Buoy\"  3  2  \"06/17/2013 00:00:00\"\n"
                                   "0.0 {0} {1}\n36000.0 {0} {1}\n",
                                   f.wind, from_deg));
      return "WIND_INPUT_CURVE wind.tsd\n";
    }
    std::string s;
    for (int snapshot = 0; snapshot < 2; ++snapshot)
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col) {
          const double x = -20.0 + 50.0 * col;
          s += "0.0 0.0 " + std::to_string(f.p0_mbar + f.G * x / 100.0) + "\n";
        }
    test::write_file(d + "met.dat", s);
    return "WIND_PRESSURE_SINGLE_FILE met.dat\n"
           "WIND_PRESSURE_GRID_PARAM 3 5 100.0 -20.0 50.0 50.0\n"
           "WIND_TIME_INCREMENT 20 hrs\n";
  }

  // Runs the basin under the forcing for `hours` with steps of `step` s; the level (m) and
  // speed of every cell at the end, and their centres' x.
  int run_basin(const std::string& grid_cards, const std::string& forcing_cards, double hours = 1.0,
                double step = 20.0) {
    test::write_file(d + "b.zrcards",
                     grid_cards + forcing_cards + "STARTING_DATE_TIME 2013-06-17 00:00:00\n" +
                         fmt::format("DURATION_RUN {} hrs\nDURATION_RAMP 0.25 hrs\n"
                                     "HYDRO_TIMESTEP {} sec\n",
                                     hours, step) +
                         "MANNINGS_N_CONSTANT 0.025\nWATER_DENSITY 1025 kg/m^3\nEND_PARAMETERS\n");
    return test::run_program_with(d + "b.zrcards", console, [&](FeatureTable& t) {
      t.flow_dealloc = FeatureCall{"the end state", [&] {
                                     const auto& f = flow_def;
                                     const auto& g = grid_def;
                                     eta.clear();
                                     speed.clear();
                                     x.clear();
                                     wet.clear();
                                     for (int i = 1; i <= g.ncells; ++i) {
                                       eta.push_back(f.p(i) / kGravD);
                                       speed.push_back(std::hypot(f.u(i), f.v(i)));
                                       x.push_back(g.x(i));
                                       wet.push_back(f.iwet(i) == 1);
                                     }
                                   }};
    });
  }

  // Least-squares slope of the level over x.
  double slope() const { return test::least_squares_slope(x, eta); }

  std::string d, console;
  std::vector<double> eta, speed, x;
  std::vector<bool> wet;
};

// An hour with a quarter-hour ramp shows the fault and the cure: before the air-pressure head
// was formed by the level's own operator (its gradient came from the absolute cell pressures
// by another one), the mesh kept a standing circulation of 0.11 m/s at 1 Pa/m, 0.032 m/s at
// 0.1 Pa/m and 2.0e-3 m/s under a uniform 1010 mbar, the telescoping grid 6.1e-3 m/s at
// 1 Pa/m and the Cartesian grid 1.4e-4 m/s, its tilt 0.991 of the theory's.
TEST_F(StillBasinForcing, SteadyAirPressureLeavesTheBasinAtRestOnEveryGridKind) {
  const Forcing forcings[] = {
      {"uniform 1010 mbar", 1010.0, 0.0, 0.0},
      {"pressure rising 0.1 Pa/m", 1010.0, 0.1, 0.0},
      {"pressure rising 1 Pa/m", 1010.0, 1.0, 0.0},
  };
  for (const GridKind kind : {GridKind::cartesian, GridKind::telescoping, GridKind::mesh}) {
    const std::string grid = write_grid(kind);
    // The mesh's wall triangles kept a slow current into the walls, 9.1e-5 m/s at 1 h under
    // 1 Pa/m (1.4e-4 m/s at 2 h) and 3.9e-5 m/s under 0.1 Pa/m: the level's operator lost its
    // skewness correction where the line between two centres runs along the level lines, and
    // against a wall a triangle's velocity answered a driving gradient towards the wall that no
    // face carried. With the operator exact for a sloping plane the mesh holds 3.6e-5 m/s at
    // 1 h under 0.1 and 1 Pa/m alike (what the ramp's start leaves, not the forcing: while the
    // wall triangles ended each step with the velocity of their face fluxes, 5e-6 m/s, but that
    // second velocity of a cell doubled the current a seiche leaves on the meshes of triangles).
    const double still = kind == GridKind::mesh ? 5e-5 : 1e-4;
    for (const Forcing& f : forcings) {
      const std::string what = test::kind_name(kind) + ", " + f.name;
      ASSERT_EQ(run_basin(grid, write_forcing(f)), 0) << what << console;
      const auto fastest = std::max_element(speed.begin(), speed.end());
      const auto at = static_cast<std::size_t>(fastest - speed.begin());
      EXPECT_LT(*fastest, still) << what << ": cell " << at + 1 << " at x = " << x[at]
                                 << " m moves at " << *fastest << " m/s";
      const double want = slope_at_rest(f);
      if (want == 0.0) {
        // No force, no tilt: what is left is the rounding of the single-precision levels
        // (1.3e-9 on the mesh, a level difference of 2e-7 m across the basin), a thousandth of
        // the smallest tilt of this table (0.1 Pa/m: 1e-5).
        EXPECT_LT(std::fabs(slope()), 1e-8) << what;
      } else {
        EXPECT_NEAR(slope() / want, 1.0, 0.005) << what << ": slope " << slope() << ", " << want;
      }
    }
  }
}

// A steady wind of 20 m/s from the west: the set-up tau/(rho g h) and no current. Before the
// stress met the level's operator (each cell took it whole, where at a wall or across a joint
// of the grid the operator gives only part of a sloping level's gradient), the telescoping grid
// kept 2.2e-3 m/s at its joints and tilted 0.7 % too far, the mesh 0.17 m/s in its corner
// triangles (the level's gradient along the corner's inner face stays as the still level left
// it, 0); the Cartesian grid held only because its cell velocities come from the face fluxes.
TEST_F(StillBasinForcing, SteadyWindTiltsTheBasinAtRestOnEveryGridKind) {
  const Forcing wind{"wind of 20 m/s", 0.0, 0.0, 20.0};
  for (const GridKind kind : {GridKind::cartesian, GridKind::telescoping, GridKind::mesh}) {
    // The set-up makes the depth vary by 0.4 % across the basin, and a mesh face balances the
    // stress over its own depth: while the cells took the operator's share over their own
    // depth, the wall triangles ran at 2.2e-4 m/s at 1 h; taking each face's share over the
    // face's depth left 1.4e-4 m/s at 1 h (2.6e-4 m/s at 2 h). The face's share holds the
    // cell's own offset to the face's normal line, which the face's flux balances over the
    // cell's depth, and the offsets carry the level by the level's gradient alone, not by the
    // share of the stress that the operator leaves out: with both so, the operator exact for a
    // sloping plane, the mesh holds 1.1e-5 m/s at 1 h.
    const double still = kind == GridKind::mesh ? 3e-5 : 1e-4;
    const std::string what = test::kind_name(kind);
    ASSERT_EQ(run_basin(write_grid(kind), write_forcing(wind)), 0) << what << console;
    const auto fastest = std::max_element(speed.begin(), speed.end());
    const auto at = static_cast<std::size_t>(fastest - speed.begin());
    EXPECT_LT(*fastest, still) << what << ": cell " << at + 1 << " at x = " << x[at]
                               << " m moves at " << *fastest << " m/s";
    EXPECT_NEAR(slope() / slope_at_rest(wind), 1.0, 0.005) << what << ": slope " << slope();
  }
}

// A bed that rises eastwards as the wind's set-up does leaves the water at rest at one depth
// h: the level rises by a = tau/(rho g h) per metre, and with it the bed. The basin starts at
// level 0 over the bed 2 - a x m deep, so its mean depth h = 2 - 80 a, and a h = tau/(rho g)
// gives a = (2 - sqrt(4 - 320 tau/(rho g))) / 160. The mesh's cells and faces then balance the
// stress over the same depth (within 1.1e-5 m/s at 1 and 2 h; 3.5e-5 m/s at 1 h while the
// operator lost its skewness correction along the level lines): before the stress met the
// level's operator, the corner triangles ran at 0.17 m/s.
TEST_F(StillBasinForcing, SteadyWindOverABedFollowingItsSetUpLeavesTheMeshAtRest) {
  const Forcing wind{"wind of 20 m/s", 0.0, 0.0, 20.0};
  const double t = wind_stress_over_rho(wind.wind) / kGravD;
  const double a = (kDepth - std::sqrt(kDepth * kDepth - 4.0 * 80.0 * t)) / 160.0;
  const std::string grid = write_grid(GridKind::mesh, [a](double xn) { return kDepth - a * xn; });
  ASSERT_EQ(run_basin(grid, write_forcing(wind)), 0) << console;
  const auto fastest = std::max_element(speed.begin(), speed.end());
  const auto at = static_cast<std::size_t>(fastest - speed.begin());
  EXPECT_LT(*fastest, 1.5e-5) << "cell " << at + 1 << " at x = " << x[at] << " m moves at "
                              << *fastest << " m/s";
  EXPECT_NEAR(slope() / a, 1.0, 0.005) << slope() << ", " << a;
}

// A closed basin of 400 x 100 m, 2 m deep to x = 200 m, its bed rising from there to `bed_end`
// m above the datum at x = 400 m (the depth at the cells' centres), under a wind of 20 m/s from
// the east, off the shallow end, for 3 h in steps of 60 s (a minute steps the fault through as
// 20 s do; each run takes about a second). At rest the level slopes as the stress over the
// local depth,
//   d(eta)/dx = -t / (d(x) + eta),   t = tau / (rho g),
// and no current runs. The Cartesian grid has 10 m cells; the telescoping grid 20 m cells with
// those whose centres lie in 220 < x < 320, 20 < y < 80 cut into 10 m cells, a block on the
// slope whose joints the set-down crosses. Before the stress met the level's operator on the
// telescoping grid's faces (its faces taking the set-down over their own depth alone, its
// cells' momentum the stress through the operator of the coordinates, and a joint face's value
// carried by the small cell's offset too), the telescoping grid kept 5.4e-3 m/s all wet and
// tilted 0.3 % short; now 3e-5 m/s and within 0.1 %.
//
// The block stays clear of the foot of the slope, x = 200 m: there the 20 m and the 10 m
// cells sample a different bed (the face at x = 200 m stands over 1.96 m of water between 20 m
// cells, 1.98 m between 10 m cells), a bed that differs between the rows, over which a wind
// drives a current (2.8e-3 m/s with the block across it). The drying bed on the telescoping
// grid is not yet at rest: 1.3e-3 m/s at the shore (9.5e-3 m/s before), its tilt 1.8 % too
// far by the measure below.
struct SlopingBasin {
  const char* name;
  double bed_end;  // the bed at x = 400 m, above the datum (m)
  double still;    // the fastest cell allowed at 3 h (m/s)
};

double sloping_basin_depth(double x, double bed_end) {
  return x <= 200.0 ? kDepth : kDepth - (kDepth + bed_end) * (x - 200.0) / 200.0;
}

std::vector<test::TelCell> sloping_basin_tel_cells() {
  std::vector<test::TelCell> c;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 20; ++i) {
      const double x = 20.0 * i + 10.0, y = 20.0 * j + 10.0;
      if (x > 220.0 && x < 320.0 && y > 20.0 && y < 80.0) {
        for (const double oy : {-5.0, 5.0})
          for (const double ox : {-5.0, 5.0}) c.push_back({x + ox, y + oy, 10.0, 10.0});
      } else {
        c.push_back({x, y, 20.0, 20.0});
      }
    }
  return c;
}

TEST_F(StillBasinForcing, SteadyWindOffASlopingBedLeavesTheBasinAtRest) {
  const Forcing wind{"wind of 20 m/s", 0.0, 0.0, 20.0};
  const SlopingBasin all_wet{"all wet (bed to 0.5 m below the datum)", -0.5, 1e-4};
  const SlopingBasin drying{"drying (bed to 0.5 m above the datum)", 0.5, 1e-3};
  const struct {
    SlopingBasin b;
    GridKind kind;
  } rows[] = {
      {all_wet, GridKind::cartesian},
      {all_wet, GridKind::telescoping},
      {drying, GridKind::cartesian},
  };
  const double t = wind_stress_over_rho(wind.wind) / kGravD;
  for (const auto& [b, kind] : rows) {
    const std::string what = test::kind_name(kind) + ", " + b.name;
    const auto depth = [&b](double xc) { return sloping_basin_depth(xc, b.bed_end); };
    std::string grid;
    std::filesystem::remove(d + "b.tel");
    if (kind == GridKind::cartesian) {
      CartGridDescription cart = test::square_cell_grid(40, 10, 10.0, 0.0f);
      for (std::size_t c = 0; c < cart.depth.size(); ++c)
        cart.depth[c] = static_cast<float>(depth(10.0 * static_cast<double>(c % 40) + 5.0));
      ASSERT_EQ(grid_write_cart_file(d + "b_grid.h5", cart), "");
      grid = test::grid_card_lines("b_grid.h5");
    } else {
      test::write_file(d + "b.tel", test::telescoping_file(
                                        "sloping basin", sloping_basin_tel_cells(),
                                        [&](double xc, double) { return depth(xc); },
                                        [](double v) { return fmt::format("{:.9g}", v); }));
      grid = "TELESCOPING b.tel\n";
    }
    ASSERT_EQ(run_basin(grid, write_forcing(wind, 90.0), 3.0, 60.0), 0) << what << console;
    const auto fastest = std::max_element(speed.begin(), speed.end());
    const auto at = static_cast<std::size_t>(fastest - speed.begin());
    EXPECT_LT(*fastest, b.still) << what << ": cell " << at + 1 << " at x = " << x[at]
                                 << " m moves at " << *fastest << " m/s";
    // The theory's level E(x) + c, E integrated from x = 0 in steps of 0.1 m (the midpoint
    // rule), c the mean of the wet cells' eta - E; then the wet cells' eta fitted by least
    // squares as c' + s E: s is the tilt over the theory's.
    double c = 0.0, s = 0.0;
    for (int pass = 0; pass < 3; ++pass) {
      const auto E = [&](double xc) {
        double e = 0.0;
        const int n = static_cast<int>(std::lround(xc / 0.1));
        for (int m = 0; m < n; ++m) {
          const double xm = (m + 0.5) * 0.1;
          e += -0.1 * t / (depth(xm) + e + c);
        }
        return e;
      };
      double n = 0, se = 0, sy = 0, see = 0, sey = 0;
      for (std::size_t k = 0; k < eta.size(); ++k) {
        if (!wet[k]) continue;
        const double e = E(x[k]);
        n += 1;
        se += e;
        sy += eta[k];
        see += e * e;
        sey += e * eta[k];
      }
      s = (n * sey - se * sy) / (n * see - se * se);
      c = (sy - s * se) / n;
    }
    EXPECT_NEAR(s, 1.0, 0.005) << what << ": tilt " << s << " of the theory's";
  }
}

}  // namespace
}  // namespace zor
