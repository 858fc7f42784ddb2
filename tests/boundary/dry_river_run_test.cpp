// Whole runs of a river entering the dry east end of a basin, on each grid kind: every m^3 its
// card gives arrives in the basin while its cells open one after the other.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/bnd_def.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {
namespace {
namespace dry_river {

enum class Kind { cartesian, telescoping, mesh };

const char* kind_text(Kind k) {
  return k == Kind::cartesian ? "Cartesian" : k == Kind::telescoping ? "telescoping" : "mesh";
}

// The basin: 2000 m by 300 m, its bed rising from 2 m below the still water (0 m) at the west
// side to about 1 m above it at the east side, so that the east fifth of it is dry land.
constexpr double kLength = 2000.0, kWidth = 300.0;
double bed_at(double x) { return -2.0 + 3.0 * x / kLength; }

class DryRiver : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    omp_set_num_threads(2);
  }

  // Writes the grid of `kind`, its east string and the card file of a river of `q` (m^3/s) on
  // that string for `hours` at `step` s; sets the run up.
  void start(Kind kind, const std::string& q, double hours, int step, const std::string& more) {
    const std::string d = dir.path().string() + "/" + kind_text(kind) + "/";
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    std::string grid, string;
    if (kind == Kind::cartesian) {
      CartGridDescription g;
      for (int i = 1; i <= 20; ++i) g.coordsi.push_back(100.0 * i);
      for (int j = 1; j <= 3; ++j) g.coordsj.push_back(100.0 * j);
      g.celltypes.assign(60, 1);
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 20; ++i)
          g.depth.push_back(static_cast<float>(-bed_at(100.0 * i - 50.0)));
      ASSERT_EQ(grid_write_cart_file(d + "basin_grid.h5", g), "");
      test::write_file(d + "east.bid", "1\n3\n20 40 60\n");
      grid = test::grid_card_lines("basin_grid.h5");
      string = " CELLSTRING east.bid 1\n";
    } else if (kind == Kind::telescoping) {
      // 100 m cells, those of the east quarter cut into four of 50 m: the river enters six
      // small cells.
      std::vector<test::TelCell> cells;
      std::string east;
      int neast = 0;
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 20; ++i) {
          const double x = 100.0 * i + 50.0, y = 100.0 * j + 50.0;
          if (i < 15) {
            cells.push_back({x, y, 100.0, 100.0});
            continue;
          }
          for (const double oy : {-25.0, 25.0})
            for (const double ox : {-25.0, 25.0}) {
              cells.push_back({x + ox, y + oy, 50.0, 50.0});
              if (i == 19 && ox > 0.0) {
                east += std::to_string(cells.size()) + " ";
                ++neast;
              }
            }
        }
      test::write_file(d + "basin.tel",
                       test::telescoping_file(
                           "basin", cells, [](double x, double) { return -bed_at(x); },
                           [](double v) { return std::to_string(v); }));
      test::write_file(d + "east.bid", "1\n" + std::to_string(neast) + "\n" + east + "\n");
      grid = "TELESCOPING basin.tel\n";
      string = " CELLSTRING east.bid 1\n";
    } else {
      // 21 x 4 nodes 100 m apart, each square cut into two triangles along alternate
      // diagonals; the river on the east node string.
      std::string mesh = test::lattice_mesh_2dm(
          21, 4, 100, [](int i, int) { return std::to_string(-bed_at(100.0 * i)); },
          [](int i, int j) {
            return (i + j) % 2 == 0 ? test::SquareCut::se_nw : test::SquareCut::sw_ne;
          });
      test::write_file(d + "basin.2dm", mesh + "NS 21 42 63 -84\n");
      grid = "GRID_FILE basin.2dm\n";
      string = " NODESTRING basin.2dm 1\n";
    }
    test::write_file(d + "basin.zrcards",
                     grid + "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RAMP 0 hrs\n" +
                         "MANNINGS_N_CONSTANT 0.025\n" + "DURATION_RUN " + std::to_string(hours) +
                         " hrs\nHYDRO_TIMESTEP " + std::to_string(step) + " sec\n" + more +
                         "BOUNDARY_BEGIN\n" + string + " FLUX_BEGIN\n  FLUX_CONSTANT " + q +
                         " m^3/s\n FLUX_END\nBOUNDARY_END\nEND_PARAMETERS\n");
    test::set_up_program(d + "basin.zrcards");
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }

  // The water the time scheme keeps in the basin (m^3), summed over every cell wet or dry:
  // c V - c2 V1, V the water a cell holds and V1 what it held at the level before (two levels:
  // the water itself). Every step's continuity c V - c1 V1 + c2 V2 = dt (In - Out), c1 = c + c2,
  // changes it by what crossed the boundary, whatever the steps' lengths; the water itself still
  // holds c2 times the difference between the first step's change and the last one's, which
  // depends on the lengths of the steps (a step recalculated at half its length).
  static double kept_water(bool three) {
    const auto& g = grid_def;
    const auto& f = flow_def;
    const double c = three ? hydro_def.ctl : 1.0, c2 = three ? hydro_def.ctl2 : 0.0;
    // A step shorter than the span of the memory c2 (V1 - V2) carries part of it on,
    // c2 (p2 - pmem)/g (0 where the step took the whole memory).
    const bool carry = three && run_def.ntlev == 2 && f.pmem.size() >= g.ncells;
    double v = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      const double carried = carry ? c2 * (static_cast<double>(f.p2(i)) - f.pmem(i)) / kGravD : 0.0;
      v += (c * held_depth_of(f.p(i), g.zb(i)) - c2 * held_depth_of(f.p1(i), g.zb(i)) + carried) *
           g.areap(i);
    }
    return v;
  }
};

// A river onto the dry east end: 5 m^3/s for 1 h (18,000 m^3) at 60 s steps, two and three
// levels, and 15 m^3/s for 1 h (54,000 m^3) at 300 s steps. The river's cells stand dry at the
// start; the river shares its discharge over them until they hold the drying depth, then over
// those that are wet, while the front moves west over the dry bed towards the water. The water
// the basin keeps grows by what the card gives: by the step's discharge within 0.1 m^3 in every
// step (the single-precision roundings of the levels over the basin's 60,000 m^2: a level 2 m
// over the bed rounds to 2.4e-7 m, 0.0024 m^3 over a 100 m cell), and by the card's volume within
// 0.5 m^3 at the end.
TEST_F(DryRiver, EveryCubicMetreArrivesOnEveryGridKind) {
  struct Case {
    const char* what;
    const char* q;
    double discharge;  // m^3/s
    double hours;
    int step;
    bool three;
  };
  const Case cases[] = {
      {"5 m^3/s at 60 s", "5.0", 5.0, 1.0, 60, false},
      {"5 m^3/s at 60 s, three levels", "5.0", 5.0, 1.0, 60, true},
      {"15 m^3/s at 300 s", "15.0", 15.0, 1.0, 300, false},
  };
  for (const Kind kind : {Kind::cartesian, Kind::telescoping, Kind::mesh})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind_text(kind)) + ", " + c.what);
      SetUp();
      start(kind, c.q, c.hours, c.step, c.three ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "");
      ASSERT_EQ(bnd_def.nfluxbnd, 1);
      const auto& river = bnd_def.fluxbnd(1);
      for (int k = 1; k <= river.ncells; ++k)
        EXPECT_EQ(flow_def.iwet(river.cells(k)), 0) << "cell " << k << " is wet at the start";
      ConsoleCapture con;
      auto& r = run_def;
      // The first step takes two levels: it has no level two back.
      const double start_water = kept_water(false);
      double before = start_water, given = 0.0, worst = 0.0, missing = 0.0;
      bool opened = false;
      while (r.timeend > r.timesec) {
        FLOW_TIME_ADVANCE();
        FLOW_IMP();
        const double kept = kept_water(c.three && r.ntime > 1);
        given += c.discharge * r.dtime;
        const double miss = kept - before - c.discharge * r.dtime;
        missing += miss;
        worst = std::max(worst, std::fabs(miss));
        before = kept_water(c.three);
        for (int k = 1; k <= river.ncells; ++k)
          opened = opened || flow_def.iwet(river.cells(k)) == 1;
        UPDATE();
      }
      const std::string out = con.output();
      EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
      EXPECT_EQ(out.find("Problem distributing"), std::string::npos) << out;
      EXPECT_TRUE(opened) << "no cell of the river opened";
      EXPECT_NEAR(given, c.discharge * c.hours * 3600.0, 1e-6);
      EXPECT_LE(worst, 0.1);
      EXPECT_LE(std::fabs(missing), 0.5);
      // With two levels the kept water is the water itself.
      if (!c.three) {
        EXPECT_NEAR(kept_water(false) - start_water, given, 0.5);
      }
    }
}

}  // namespace dry_river
}  // namespace
}  // namespace zor
