// Boundary set-up on a 10 x 5 grid of 100 m cells, from card blocks and a bid file: inflow
// directions, flux units, the level gradient and the tidal phase lag along a string, the
// constituent table of the start year, the string list in kind order and the wall faces.
//
//   row 5:  41 42 ... 50        faces: 1 north, 2 east, 3 south, 4 west
//   ...
//   row 1:   1  2 ... 10
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/hydro_def.h"
#include "forcing/bnd_file_fixtures.h"
#include "forcing/tidal_constituents.h"
#include "support/card_offer.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/card_word.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::kDeg;
using test::kPi;

class BndInit : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    hydro_def = HydroDef{};
    test::make_bay_grid();
    for (int i = 1; i <= grid_def.ncellstot; ++i) grid_def.zb(i) = -10.0f;
    BND_DEFAULTS();
    run_def.flowpath = dir.path().string() + "/";
    run_def.iyrstart = 2020;
    // 1 west edge inside, 2 north edge inside, 3 east edge inside, 4 west edge whole.
    test::write_file(dir / "bay.bid",
                     "4\n3\n11 21 31\n8\n42 43 44 45 46 47 48 49\n3\n20 30 40\n"
                     "5\n1 11 21 31 41\n");
  }
  void TearDown() override { card_file_close(); }

  void cards(const std::string& text) { test::offer_cards(BND_CARDS, dir / "bay.zrcards", text); }
  // Reads the blocks and sets the boundaries up; returns the console output.
  std::string init(const std::string& text) {
    ConsoleCapture cap;
    cards(text);
    BND_INIT();
    return cap.output();
  }
  static std::string block(int id, const std::string& inner) {
    return "BOUNDARY_BEGIN\n CELLSTRING bay.bid " + std::to_string(id) + "\n" + inner +
           "BOUNDARY_END\n";
  }

  test::TempDir dir;
};

TEST_F(BndInit, InflowDirectionsPointIntoTheDomain) {
  struct Case {
    int id;
    const char* direction;  // card line, "" for none
    float gridangle;
    float stored;
  };
  const Case cases[] = {
      {1, "", 0, 0},    // west edge: towards +x
      {2, "", 0, 270},  // north edge: towards -y
      {3, "", 0, 180},  // east edge: towards -x
      {1, "INFLOW_DIRECTION 80\n", 0, 10},
      {1, "INFLOW_DIRECTION 0\n", 10, 80},  // a grid whose stored angle is 10 deg
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    BND_DEFAULTS();
    grid_def.gridangle = c.gridangle;
    init(block(c.id, std::string("FLUX_BEGIN\n FLUX_CONSTANT 1\n ") + c.direction + "FLUX_END\n"));
    ASSERT_EQ(bnd_def.nfluxbnd, 1);
    EXPECT_NEAR(bnd_def.fluxbnd(1).inflowdir, c.stored, 1e-4);
  }
}

TEST_F(BndInit, ACellStringOnAMeshFlowsInFromItsFaces) {
  // Cells 2 and 4 form the east column of the 2 x 2 mesh; both open their east faces.
  test::make_quad_mesh();
  test::write_file(dir / "mesh.bid", "1\n2\n2 4\n");
  init(
      "BOUNDARY_BEGIN\n CELLSTRING mesh.bid 1\n FLUX_BEGIN\n  FLUX_CONSTANT 1\n FLUX_END\n"
      "BOUNDARY_END\n");
  const auto& f = bnd_def.fluxbnd(1);
  ASSERT_EQ(f.ncells, 2);
  EXPECT_NEAR(std::cos(f.inflowdir * kDeg), -1.0, 1e-6) << f.inflowdir;
  EXPECT_NEAR(std::sin(f.inflowdir * kDeg), 0.0, 1e-6) << f.inflowdir;
}

TEST_F(BndInit, AGivenDirectionOutOfTheDomainOrAlongItStopsNamingTheBoundary) {
  struct Case {
    int id;
    const char* direction;
  };
  // Card 90 is +x in the grid: out of the east side; card 0 is +y: along the west side.
  const Case cases[] = {{3, "90"}, {1, "0"}, {1, "180"}};
  for (const auto& c : cases) {
    BND_DEFAULTS();
    ConsoleCapture cap;
    cards(block(c.id, std::string("FLUX_BEGIN\n FLUX_CONSTANT 1\n INFLOW_DIRECTION ") +
                          c.direction + "\nFLUX_END\n"));
    EXPECT_THROW(BND_INIT(), FatalStop) << c.direction;
    EXPECT_NE(
        cap.output().find("ERROR: The inflow direction of a flux boundary does not point into"),
        std::string::npos)
        << cap.output();
    EXPECT_NE(cap.output().find("bay.bid  ID: " + std::to_string(c.id)), std::string::npos)
        << cap.output();
  }
}

TEST_F(BndInit, FluxUnitsBecomeCubicMetresPerSecondForTheBoundary) {
  struct Case {
    const char* value;
    float flux;
  };
  // String 1 has three cells.
  const Case cases[] = {{"2", 6.0f}, {"2 m^3/s", 2.0f}, {"100 ft^3/s", 2.8316848f}};
  for (const auto& c : cases) {
    BND_DEFAULTS();
    init(block(1, std::string("FLUX_BEGIN\n FLUX_CONSTANT ") + c.value + "\nFLUX_END\n"));
    EXPECT_NEAR(bnd_def.fluxbnd(1).fluxconst, c.flux, 1e-6) << c.value;
  }
  // A curve of 30 takes the units word after its file: 30 ft^3/s is 30 x 0.3048^3 =
  // 0.849505 m^3/s for the boundary, 30 m^3/s/cell 90 m^3/s.
  test::write_file(dir / "river.xys", "XY1 1 2 river\n0 30\n10 30\n");
  const Case curves[] = {{"", 90.0f}, {" m^3/s", 30.0f}, {" ft^3/s", 0.8495054f}};
  for (const auto& c : curves) {
    BND_DEFAULTS();
    init(block(1, std::string("FLUX_BEGIN\n FLUX_CURVE river.xys") + c.value + "\nFLUX_END\n"));
    ASSERT_EQ(bnd_def.fluxbnd(1).npts, 2);
    EXPECT_NEAR(bnd_def.fluxbnd(1).values(1), c.flux, 1e-5) << c.value;
    EXPECT_NEAR(bnd_def.fluxbnd(1).values(2), c.flux, 1e-5) << c.value;
  }
}

TEST_F(BndInit, FluxCurveIsSmoothedThenScaled) {
  test::write_file(dir / "river.xys", "XY1 1 5 river\n0 0\n1 0\n2 30\n3 0\n4 0\n");
  init(block(1,
             "FLUX_BEGIN\n FLUX_CURVE river.xys\n TIME_SMOOTH_ITER 1\n TIME_SMOOTH_WIDTH 3\n"
             "FLUX_END\n"));
  const auto& f = bnd_def.fluxbnd(1);
  ASSERT_EQ(f.npts, 5);
  // A three-point moving average of 0 0 30 0 0 is 0 10 10 10 0; three cells per cell flux.
  const float expected[] = {0, 30, 30, 30, 0};
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(f.values(k), expected[k - 1], 1e-4) << k;
  EXPECT_DOUBLE_EQ(f.times(3), 2.0);
}

TEST_F(BndInit, TidalLagGrowsAlongTheIncidentDirection) {
  // Tide from the north (card 0 deg is grid +y) on the whole west edge, 10 m deep; the middle
  // cell is position max(1, 5/2) = 2, cell 11 at y = 150 m. A cell 100 m further north leads by
  // w 100 / sqrt(9.81 x 10) / 3600 h.
  const double w = 0.505868;  // rad/h
  init(block(4,
             "HARMONIC_BEGIN\n INCIDENT_ANGLE 0\n SPEED_UNITS rad\n HARMONIC 0.505868 1 0\n"
             "HARMONIC_END\nWSE_BEGIN\n WSE_GRADIENTS 0 0.001\n WSE_CONSTITUENTS HARMONIC\n"
             "WSE_END\n"));
  ASSERT_EQ(bnd_def.ntidebnd, 1);
  const auto& t = bnd_def.tidebnd(1);
  ASSERT_EQ(t.ncells, 5);
  EXPECT_NEAR(t.incdir, kPi / 2.0, 1e-6);
  const double per100 = w * 100.0 / std::sqrt(98.1) / 3600.0;
  EXPECT_NEAR(per100 * 10.0, 0.014188, 1e-6) << "1000 m along the direction";
  for (int j = 1; j <= 5; ++j) {
    EXPECT_NEAR(t.lag(j, 1), per100 * (j - 2), 1e-9) << "position " << j;
    EXPECT_NEAR(t.gradterm(j), 0.1 * (j - 2), 1e-6) << "position " << j;
  }
  EXPECT_TRUE(t.adjust);
  ASSERT_EQ(t.wseadj.size(), 5);
}

TEST_F(BndInit, GradientsTurnWithTheGridAndShortStringsLoseTheAdjustment) {
  grid_def.gridangle = 90.0f;
  init(block(1, "WSE_BEGIN\n WSE_CONSTANT 0.3\n WSE_GRADIENTS 0.001 0\nWSE_END\n") +
       block(2, "WSE_BEGIN\n WSE_CONSTANT 0.3\nWSE_END\n"));
  ASSERT_EQ(bnd_def.nwsebnd, 2);
  const auto& r = bnd_def.wsebnd(1);
  // A global x gradient is along -y in a grid turned by 90 degrees.
  EXPECT_NEAR(r.gradx, 0.0, 1e-9);
  EXPECT_NEAR(r.grady, -0.001, 1e-9);
  // Three cells 11, 21, 31 with the middle at position 1 (cell 11).
  EXPECT_NEAR(r.gradterm(3), -0.2, 1e-6);
  EXPECT_TRUE(r.adjust);
  const auto& n = bnd_def.wsebnd(2);
  EXPECT_EQ(n.ncells, 8);
  for (int j = 1; j <= 8; ++j) EXPECT_FLOAT_EQ(n.gradterm(j), 0.0f);
}

TEST_F(BndInit, ShallowTidalStringUsesTheDryingDepthWithAWarning) {
  for (int i = 1; i <= grid_def.ncellstot; ++i) grid_def.zb(i) = 1.0f;  // dry land
  const std::string out =
      init(block(4, "HARMONIC_BEGIN\n INCIDENT_ANGLE 0\n HARMONIC 30 1 0\nHARMONIC_END\n"));
  EXPECT_NE(out.find("WARNING: The mean depth along a tidal boundary is below the drying depth"),
            std::string::npos)
      << out;
  const auto& t = bnd_def.tidebnd(1);
  const double per100 = 30.0 * kDeg * 100.0 / std::sqrt(9.81 * hydro_def.hmin) / 3600.0;
  EXPECT_NEAR(t.lag(5, 1), 3.0 * per100, 1e-7);
  EXPECT_TRUE(std::isfinite(t.lag(1, 1)));
}

TEST_F(BndInit, TidalConstituentsTakeTheTableOfTheStartYear) {
  init(block(1,
             "TIDAL_CONSTITUENTS_BEGIN\n CONSTITUENT K1 0.2 10\n CONSTITUENT M2 0.5 20\n"
             "TIDAL_END\n"));
  Array1<std::string> names;
  Array1<float> speeds, nodal, eqarg;
  Array1<int> species;
  TIDAL_CONSTITUENTS(2020, names, speeds, species, nodal, eqarg);
  const auto& t = bnd_def.tidebnd(1);
  ASSERT_EQ(t.ncons, 2);
  const int idx[] = {tidecon_index("K1"), tidecon_index("M2")};
  for (int k = 1; k <= 2; ++k) {
    const int j = idx[k - 1];
    EXPECT_NEAR(t.nodalf(k), nodal(j), 1e-7);
    EXPECT_NEAR(t.eqarg(k), eqarg(j) * kDeg, 1e-9);
    EXPECT_NEAR(t.speed(k), speeds(j) * kDeg, 1e-9);
  }
  // M2 runs at 28.9841042 deg/h.
  EXPECT_NEAR(t.speed(2), 28.9841042 * kDeg, 1e-7);
  // No incident direction: no lag.
  for (int j = 1; j <= t.ncells; ++j) EXPECT_EQ(t.lag(j, 2), 0.0);
}

TEST_F(BndInit, TidalConstituentsWithoutAStartDateStop) {
  run_def.iyrstart = 0;
  ConsoleCapture cap;
  cards(block(1, "TIDAL_CONSTITUENTS_BEGIN\n CONSTITUENT M2 0.5 20\nTIDAL_END\n"));
  EXPECT_THROW(BND_INIT(), FatalStop);
  EXPECT_NE(cap.output().find("ERROR: Tidal constituents need the start date of the run"),
            std::string::npos)
      << cap.output();
  // Harmonic components need none.
  BND_DEFAULTS();
  init(block(1, "HARMONIC_BEGIN\n HARMONIC 30 0.5 20\nHARMONIC_END\n"));
  EXPECT_EQ(bnd_def.tidebnd(1).ncons, 1);
}

TEST_F(BndInit, StringsAreListedInKindOrderAndTheRestIsWall) {
  // The flux boundary comes last in the card file but first in the list.
  init(block(2, "WSE_BEGIN\n WSE_CONSTANT 0\nWSE_END\n") +
       block(1, "FLUX_BEGIN\n FLUX_CONSTANT 1\nFLUX_END\n"));
  const auto& b = bnd_def;
  ASSERT_EQ(b.nbndstr, 2);
  EXPECT_EQ(b.bndstr(1).code, 1);
  EXPECT_EQ(b.bndstr(1).ncells, 3);
  EXPECT_EQ(b.bndstr(2).code, 3);
  EXPECT_EQ(b.bndstr(2).ncells, 8);
  // 30 outer faces of the grid, 11 of them open.
  EXPECT_EQ(b.nwallface, 30 - 11);
  for (int n = 1; n <= b.nwallface; ++n) {
    const int i = b.wallcell(n), f = b.wallface(n);
    EXPECT_GT(grid_def.cell2cell(i, f), grid_def.ncells);
    for (int s = 1; s <= b.nbndstr; ++s)
      for (int k = 1; k <= b.bndstr(s).ncells; ++k)
        EXPECT_FALSE(b.bndstr(s).cells(k) == i && b.bndstr(s).faces(k) == f) << i << " " << f;
    if (n > 1) {
      const bool ascending =
          b.wallcell(n - 1) < i || (b.wallcell(n - 1) == i && b.wallface(n - 1) < f);
      EXPECT_TRUE(ascending) << n;
    }
  }
}

TEST_F(BndInit, PerCellSeriesAreReadAndARepeatedLevelStringIsDropped) {
  // Levels and velocities per cell of string 1 (cells 11, 21, 31) on three times.
  {
    test::PlovHandleCheck handles;
    test::PlovWriter w(dir / "bc.h5");
    const hid_t lv = w.group(0, "Levels", {{"Times", {0.0f, 1.0f, 2.0f}}});
    w.group(lv, "WSE",
            {{"WaterLevel_11", {0.0f, 0.3f, 0.0f}},
             {"WaterLevel_21", {0.1f, 0.1f, 0.1f}},
             {"WaterLevel_31", {0.2f, 0.2f, 0.2f}},
             {"WaterLevel_20", {0.0f, 0.3f, 0.0f}},
             {"WaterLevel_30", {0.1f, 0.1f, 0.1f}},
             {"WaterLevel_40", {0.2f, 0.2f, 0.2f}}});
    const hid_t ve = w.group(0, "Vel", {{"Times", {0.0f, 1.0f, 2.0f}}});
    // u is the mean of left and right (2), v of top and bottom (-1).
    const std::pair<const char*, float> sides[] = {
        {"Left", 1.0f}, {"Right", 3.0f}, {"Top", -2.0f}, {"Bottom", 0.0f}};
    for (const auto& [side, u] : sides)
      w.group(ve, side,
              {{"Velocity_11", {u, u, u}}, {"Velocity_21", {u, u, u}}, {"Velocity_31", {u, u, u}}});
  }
  // The same ID in another file: the east edge's cells (a string of its own; on the west
  // edge's cells it would open the faces the level-and-velocity block opens).
  test::write_file(dir / "other.bid", "1\n3\n20 30 40\n");
  // A per-cell level block and a level-and-velocity block on the same string, then a per-cell
  // level block on the same ID of another file, smoothed over three times.
  init(block(1, "WSE_BEGIN\n WSE_DATA bc.h5 Levels\nWSE_END\n") +
       block(1,
             "WSE_BEGIN\n WSE_DATA bc.h5 Levels\nWSE_END\nVEL_BEGIN\n VEL_DATA bc.h5 Vel\n"
             "VEL_END\n") +
       "BOUNDARY_BEGIN\n CELLSTRING other.bid 1\n WSE_BEGIN\n  WSE_DATA bc.h5 Levels\n"
       "  TIME_SMOOTH_ITER 1\n  TIME_SMOOTH_WIDTH 2\n WSE_END\nBOUNDARY_END\n");
  const auto& b = bnd_def;
  ASSERT_EQ(b.nmwsevelbnd, 1);
  ASSERT_EQ(b.nmwsebnd, 1);
  const auto& m = b.mwsebnd(1);
  EXPECT_NE(m.bidfile.find("other.bid"), std::string::npos);
  ASSERT_EQ(m.npts, 3);
  // An even width acts as the next odd one: 0 0.3 0 becomes 0 0.1 0 in the first cell.
  EXPECT_EQ(m.smoothwidth, 3);
  EXPECT_NEAR(m.values(2, 1), 0.1f, 1e-6);
  EXPECT_NEAR(m.values(2, 3), 0.2f, 1e-6);
  const auto& v = b.mwsevelbnd(1);
  ASSERT_EQ(v.npts, 3);
  EXPECT_NEAR(v.wsevalues(2, 1), 0.3f, 1e-6) << "not smoothed";
  EXPECT_NEAR(v.uvalues(3, 2), 2.0f, 1e-6);
  EXPECT_NEAR(v.vvalues(1, 3), -1.0f, 1e-6);
  EXPECT_EQ(v.ubc0.size(), 3);
  // Strings: the kind-4 string, then the kind-5 string.
  ASSERT_EQ(b.nbndstr, 2);
  EXPECT_EQ(b.bndstr(1).code, 4);
  EXPECT_EQ(b.bndstr(2).code, 5);
}

TEST_F(BndInit, ANestedBoundaryWithoutParentStopsAtItsBlock) {
  ConsoleCapture cap;
  EXPECT_THROW(cards(block(2, "WSE_BEGIN\n WSE_NEST\nWSE_END\n")), FatalStop);
  EXPECT_NE(cap.output().find("ERROR: The boundary block has no PARENT_BEGIN card"),
            std::string::npos)
      << cap.output();
  EXPECT_NE(cap.output().find("  Block of line 1 of "), std::string::npos) << cap.output();
}

TEST_F(BndInit, NoBoundaryLeavesEveryOuterFaceAWall) {
  BND_INIT();
  EXPECT_EQ(bnd_def.nbndstr, 0);
  EXPECT_EQ(bnd_def.nwallface, 30);
}

}  // namespace
}  // namespace zor
