// The "Boundaries" block of the run summary, line for line: boundaries set up from card blocks on
// the 10 x 5 bay grid turned by 30 degrees, and hand-filled records of the nested and
// tidal-database kinds. The console and the diagnostic file get the same lines.
//
//   row 5:  41 42 ... 50        faces: 1 north, 2 east, 3 south, 4 west
//   ...
//   row 1:   1  2 ... 10
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "boundary/feature.h"
#include "forcing/bnd_file_fixtures.h"
#include "grid/grid_def.h"
#include "support/card_offer.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::kDeg;

using Lines = std::vector<std::string>;

// Compares the boundary summary with exact expected lines, blanks and number formats included. A
// test fills the global bnd_def in one of two ways: set_up() sends cards through the reader and
// BND_INIT, or the test grows records and sets their fields directly. print() then completes the
// cells, builds the string list, runs BND_PRINT and returns the console lines after matching them
// with the diagnostic file. The grid, run, boundary and diagnostic settings are global, so SetUp
// prepares them anew before each test.
class BndPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    test::make_bay_grid();
    for (int i = 1; i <= grid_def.ncellstot; ++i) grid_def.zb(i) = -10.0f;
    BND_DEFAULTS();
    // The cards name bay.bid and river.xys without a directory, while the expected lines carry the
    // full path in the temporary directory.
    run_def.flowpath = dir.path().string() + "/";
    // 1 the south row, 2 the west edge inside, 3 the north edge inside.
    test::write_file(dir / "bay.bid",
                     "3\n10\n1 2 3 4 5 6 7 8 9 10\n3\n11 21 31\n8\n42 43 44 45 46 47 48 49\n");
    // Kept as text because it serves twice: as the bidfile of hand-filled records and as the file
    // name that string_lines() expects.
    bid = (dir / "bay.bid").string();
    // The path has to be set before diag_create(), so that the file print() reads back is the one
    // in this test's own directory.
    diag_set_path(dir / "ZOR_DIAG.txt");
    diag_create();
  }
  // The diagnostic path and the card file are global and outlive the fixture, so both are let go
  // here rather than left to the next test.
  void TearDown() override {
    diag_set_path("");
    card_file_close();
  }

  // Sets the grid angle before any card is read, so that directions and gradients meet the turned
  // grid both in the reader and in BND_INIT. The capture starts after the cards are offered and so
  // holds back only the console output of BND_INIT.
  void set_up(const std::string& cards, float gridangle) {
    grid_def.gridangle = gridangle;
    test::offer_cards(BND_CARDS, dir / "bay.zrcards", cards);
    ConsoleCapture quiet;
    BND_INIT();
  }

  // The summary's console lines, checked against the lines the diagnostic file got.
  Lines print() {
    // Records made here by hand give only their cell count: placeholder cells let them join
    // the string list the summary walks.
    bnd_each_kind(bnd_def, [](int, auto& recs, int n) {
      // Records count from 1. A record whose cell list already has ncells entries, as after
      // BND_INIT, keeps its real cells; the others get cell 1 and face 1 throughout, which is
      // enough because the summary shows the count and not the cells.
      for (int r = 1; r <= n; ++r)
        if (recs(r).cells.size() != recs(r).ncells) {
          recs(r).cells.resize(recs(r).ncells, 1);
          recs(r).faces.resize(recs(r).ncells, 1);
        }
    });
    // Tests with hand-filled records do not run BND_INIT, so the list is built here, once the
    // cells are in place and before the summary walks it.
    BND_STRING_LIST();
    // Starts just before BND_PRINT so that the lines held are those of the summary alone.
    ConsoleCapture cap;
    BND_PRINT();
    const Lines console = cap.lines();
    // Reads the diagnostic file from its start. A line written there by an earlier step, such as
    // BND_INIT, would therefore make the comparison below fail.
    std::ifstream f(dir / "ZOR_DIAG.txt");
    Lines file;
    for (std::string l; std::getline(f, l);) file.push_back(l);
    // An EXPECT and not an ASSERT: the function returns a value, which a fatal assertion does not
    // allow, and the caller can still compare the console lines with its own list.
    EXPECT_EQ(file, console);
    return console;
  }

  // The three lines of a string (the tidal label is two columns shorter).
  Lines string_lines(const std::string& path, int ncells, bool tidal = false) const {
    // The file is always bay.bid; the path and count come from the caller, so they can differ from
    // what that file holds.
    return {
        "      Cellstring File:          " + bid, "      Cellstring Path:          " + path,
        std::string(tidal ? "      Boundary Cells:         " : "      Boundary Cells:           ") +
            fmt_i6(ncells)};
  }
  static std::string fmt_i6(int n) {
    std::string s = std::to_string(n);
    // Right-aligns the number in six columns: 10 becomes four blanks and "10". The number may have
    // at most six characters, since the subtraction is unsigned and would wrap for a longer one.
    return std::string(6 - s.size(), ' ') + s;
  }

  test::TempDir dir;
  std::string bid;
};

// Takes the left list by value and appends to that copy, so shared pieces such as string_lines()
// results or parent_files can be used several times in one expected list. A bare brace list cannot
// be an operand, hence the explicit Lines{...} in the tests.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// With no record of any kind the heading still appears, and no empty section follows it.
TEST_F(BndPrint, NoBoundaryPrintsOnlyTheHeading) { EXPECT_EQ(print(), Lines{"  Boundaries"}); }

TEST_F(BndPrint, FluxAndLevelBoundariesShowTheCardValuesOnATurnedGrid) {
  // 2 m^3/s per cell on 10 cells (20 m^3/s for the boundary) flowing in at 45 degrees, and a
  // constant level with a gradient of 1e-4 along the global x axis, on a grid turned by 30.
  set_up(
      "BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n FLUX_BEGIN\n  FLUX_CONSTANT 2.0\n"
      "  INFLOW_DIRECTION 45\n FLUX_END\nBOUNDARY_END\n"
      "BOUNDARY_BEGIN\n CELLSTRING bay.bid 2\n WSE_BEGIN\n  WSE_CONSTANT 0.25\n"
      "  WSE_OFFSET 0.1\n  WSE_GRADIENTS 0.0001 0\n WSE_END\nBOUNDARY_END\n",
      30.0f);
  // Checked first because the printed value depends on it: the record holds the total of 20, so
  // the 0.200E+01 expected below comes from dividing by the 10 cells again.
  ASSERT_NEAR(bnd_def.fluxbnd(1).fluxconst, 20.0f, 1e-5);
  // No card gives the conveyance coefficient 0.667 or the interpolation order 2, so these lines
  // also fix the defaults. Numbers run within a kind: the flux and the water level boundary are
  // both number 1.
  const Lines expected =
      Lines{"  Boundaries", "    Flux Boundary:               1"} + string_lines("1", 10) +
      Lines{"      Flux Value:                0.200E+01",
            "      Flux Input Units:          m^3/s/cell",
            "      Inflow Direction:           45.000 deg",
            "      Conveyance Coefficient:      0.667", "    Single Water Level Boundary:  1"} +
      string_lines("2", 3) +
      Lines{"      Water Level Value:        0.250 m", "      Water Level Offset:       0.100 m",
            "      Temporal Interp Order:     2",
            "      Water Level Gradients:     0.10E-03  0.00E+00"};
  EXPECT_EQ(print(), expected);
}

TEST_F(BndPrint, FluxCurvesAndUnitsOfTheWholeBoundary) {
  // The three pairs of time and flux are what the summary counts as 3 data points.
  test::write_file(dir / "river.xys", "XY1 1 3 river\n0 10\n1 20\n2 30\n");
  // The unit is given once on its own FLUX_UNITS card and once behind the constant. Either way it
  // stands for the whole boundary, so 100.0 is expected back as 0.100E+03, neither divided by the
  // 8 cells nor turned into m^3/s.
  set_up(
      "BOUNDARY_BEGIN\n CELLSTRING bay.bid 2\n FLUX_BEGIN\n  FLUX_CURVE river.xys\n"
      "  FLUX_UNITS ft^3/s\n FLUX_END\nBOUNDARY_END\n"
      "BOUNDARY_BEGIN\n CELLSTRING bay.bid 3\n FLUX_BEGIN\n  FLUX_CONSTANT 100.0 ft^3/s\n"
      " FLUX_END\nBOUNDARY_END\n",
      0.0f);
  // The west edge takes the direction of its open face (east, 0 deg in the grid frame), which
  // is 90 deg as a card direction; the north edge flows south (270, card 180).
  const Lines expected = Lines{"  Boundaries", "    Flux Boundary:               1"} +
                         string_lines("2", 3) +
                         Lines{"      Flux Data File:           " + (dir / "river.xys").string(),
                               "      Flux Data Path:           ",
                               "      Flux Data Points:              3",
                               "      Flux Input Units:          ft^3/s/boundary",
                               "      Inflow Direction:           90.000 deg",
                               "      Conveyance Coefficient:      0.667",
                               "    Flux Boundary:               2"} +
                         string_lines("3", 8) +
                         Lines{"      Flux Value:                0.100E+03",
                               "      Flux Input Units:          ft^3/s/boundary",
                               "      Inflow Direction:          180.000 deg",
                               "      Conveyance Coefficient:      0.667"};
  EXPECT_EQ(print(), expected);
}

TEST_F(BndPrint, TidalAndHarmonicBoundariesListTheirConstituents) {
  // A tidal record as the set-up leaves it (the nodal factor and argument filled by hand), with
  // an incident direction of 10 degrees and a gradient kept in the grid frame; then a harmonic
  // record.
  grid_def.gridangle = 30.0f;
  BC_GROW_TIDAL();
  // The reference is used only until the next BC_GROW_TIDAL(); the second record gets a reference
  // of its own, so nothing depends on one staying valid while the array grows.
  auto& t = bnd_def.tidebnd(1);
  t.bidfile = bid;
  t.bidpath = "2";
  t.ncells = 3;
  t.offset = 0.1;
  t.gradx = 2.0e-5f;
  t.grady = -3.0e-6f;
  // The record keeps the angle in the grid frame and in radians: 90 - 30 (grid angle) - 10 (card
  // direction) = 50 degrees. The summary has to undo this and show 10.000.
  t.incdir = (90.0 - 30.0 - 10.0) * kDeg;
  t.ncons = 1;
  t.conname.resize(1, "M2");
  // Speeds and phases are stored in radians and printed in degrees, so the table also checks the
  // conversion back.
  t.speed.resize(1, 28.9841042 * kDeg);
  t.amp.resize(1, 0.8f);
  t.phase.resize(1, 10.0 * kDeg);
  t.nodalf.resize(1, 0.966f);
  t.eqarg.resize(1, 247.51 * kDeg);
  BC_GROW_TIDAL();
  auto& h = bnd_def.tidebnd(2);
  // This flag alone turns a record of the tidal array into a harmonic one. It changes the heading
  // and drops the name, nodal factor and equilibrium argument columns, which is why those arrays
  // stay unset here. The number is still the place in the shared array, hence "Harmonic Boundary:
  // 2".
  h.tidal = false;
  h.bidfile = bid;
  h.bidpath = "3";
  h.ncells = 8;
  h.ncons = 1;
  h.speed.resize(1, 90.0 * kDeg);
  h.amp.resize(1, 0.5f);
  // A negative phase is expected as it stands, -30.00, and not brought round to 330.
  h.phase.resize(1, -30.0 * kDeg);
  const Lines expected =
      Lines{"  Boundaries", "    Tidal Boundary:             1"} + string_lines("2", 3, true) +
      Lines{"      Water Level Offset:       0.100 m",
            "      Water Level Gradients:    0.20E-04 -0.30E-05",
            "      Incident Direction:        10.000 deg",
            "      Number of Constituents:        1",
            "      ID  Name   Speed     Amplitude  Phase   Nodal Factor  Eq. Arg.",
            "                [deg/hr]      [m]     [deg]       [-]        [deg]",
            "       1  M2     28.98410    0.800     10.00     0.966      247.51",
            "    Harmonic Boundary:          2"} +
      string_lines("3", 8, true) +
      Lines{"      Water Level Offset:       0.000 m", "      Number of Harmonics:        1",
            "      ID    Speed     Amplitude  Phase", "           [deg/hr]      [m]     [deg]",
            "       1   90.00000    0.500    -30.00"};
  EXPECT_EQ(print(), expected);
}

TEST_F(BndPrint, PerCellAndCrossShoreBoundariesNameTheirFiles) {
  BC_GROW_MWSE();
  auto& m = bnd_def.mwsebnd(1);
  m.bidfile = bid;
  m.bidpath = "1";
  m.ncells = 10;
  m.wsefile = "bc.h5";
  m.wsepath = "Levels";
  // Only the number of points is set, without times or values: the summary reads the count from
  // the record.
  m.npts = 25;
  BC_GROW_MWSEVEL();
  auto& v = bnd_def.mwsevelbnd(1);
  v.bidfile = bid;
  v.bidpath = "2";
  v.ncells = 3;
  // The water level path is left unset for this kind, as its section names only the level file
  // before the velocity file and path.
  v.wsefile = "bc.h5";
  v.velfile = "vel.h5";
  v.velpath = "Vel";
  v.npts = 4;
  BC_GROW_XSHORE();
  bnd_def.xshorebnd(1).bidfile = bid;
  bnd_def.xshorebnd(1).bidpath = "3";
  // String 3 of bay.bid has 8 cells and there is no string 4, yet 12 and 30 cells are expected
  // below: the summary reports the record and does not read the file again.
  bnd_def.xshorebnd(1).ncells = 12;
  BC_GROW_XSHORE();
  bnd_def.xshorebnd(2).bidfile = bid;
  bnd_def.xshorebnd(2).bidpath = "4";
  bnd_def.xshorebnd(2).ncells = 30;
  const Lines expected =
      Lines{"  Boundaries", "    Multiple Water Level Boundary:  1"} + string_lines("1", 10) +
      Lines{"      Water Level Data File:    bc.h5", "      Water Level Data Path:    Levels",
            "      Water Level Data Points:     25",
            "    Multiple Water Level and Velocity Boundary:  1"} +
      string_lines("2", 3) +
      Lines{"      WSE Data File:            bc.h5", "      Velocity Data File:       vel.h5",
            "      Velocity Data Path:       Vel", "      WSE and Vel Data Points:      4",
            "    Cross-shore Boundary:        1"} +
      string_lines("3", 12) + Lines{"    Cross-shore Boundary:        2"} + string_lines("4", 30);
  EXPECT_EQ(print(), expected);
}

TEST_F(BndPrint, NestedBoundariesShowTheirParentWithItsStartAndProjection) {
  BC_GROW_PARENT();
  // One parent serves both nested boundaries, so its files, start and projection are expected
  // twice, once under each.
  auto& p = bnd_def.parentsim(1);
  p.ctlfile = "parent.cmcards";
  p.grdfile = "parent_grid.h5";
  p.wsefile = "parent_sol.h5";
  p.wsepath = "Water_Elevation";
  p.velfile = "parent_sol.h5";
  p.startjd = 40238.25;  // 1 March 2010 06:00: 36526 (1 January 2000) + 3653 + 59 days
  p.proj.hsystem = kSysUtm;
  p.proj.hdatum = kDatumNad83;
  p.proj.zone = 17;
  p.proj.hunits = kUnitMeters;
  BC_GROW_NESTWSE();
  auto& w = bnd_def.nestwsebnd(1);
  w.bidfile = bid;
  w.bidpath = "1";
  w.ncells = 10;
  // The parent's place in parentsim, counted from 1; the summary follows it to reach the file
  // names and the start time.
  w.parent = 1;
  w.wseout = true;
  BC_GROW_NESTWSEVEL();
  auto& wv = bnd_def.nestwsevelbnd(1);
  wv.bidfile = bid;
  wv.bidpath = "2";
  wv.ncells = 3;
  wv.parent = 1;
  // Only the velocity output is switched on here, and only the level output in the record above,
  // so ON and OFF are each seen from a set and an untouched flag.
  wv.velout = true;
  const Lines parent_files = {"        Control File:           parent.cmcards",
                              "        Grid File:              parent_grid.h5"};
  const Lines start_and_projection = {"        Start Date and Time:    2010-03-01 06:00:00 UTC",
                                      "        Horizontal Projection",
                                      "          Coordinate System:    UTM",
                                      "          Datum:                NAD83",
                                      "          Zone:                   17",
                                      "          Units:                METERS"};
  // The level-only section leaves out the parent's velocity file although the parent has one; the
  // level and velocity section shows it.
  const Lines expected =
      Lines{"  Boundaries", "    Nested Water Level Boundary:  1"} + string_lines("1", 10) +
      Lines{"      Parent Simulation:        1"} + parent_files +
      Lines{"        WSE Input File:         parent_sol.h5",
            "        WSE Input Path:         Water_Elevation",
            "        WSE Output:               ON"} +
      start_and_projection + Lines{"    Nested Water Level and Velocity Boundary:  1"} +
      string_lines("2", 3) + Lines{"      Parent Simulation:        1"} + parent_files +
      Lines{"        WSE Iput File:          parent_sol.h5",
            "        WSE Input Path:         Water_Elevation",
            "        Vel Input File:         parent_sol.h5",
            "        WSE Output:               OFF", "        Velocity Output:          ON"} +
      start_and_projection;
  EXPECT_EQ(print(), expected);
}

// A database constituent on two cells of 1 m at 350 and 20 degrees: the extremes are the plain
// ones (20 and 350), the means those of the vectors, cos 15 = 0.966 m at 5 degrees.
template <class Rec>
void two_cell_constituent(Rec& r, const std::string& bidfile, const char* name, double speed_deg) {
  r.bidfile = bidfile;
  r.bidpath = "1";
  r.ncells = 2;
  r.ncons = 1;
  r.conname.resize(1, name);
  r.speed.resize(1, speed_deg * kDeg);
  r.nodalf.resize(1, 1.021f);
  r.eqarg.resize(1, 134.75 * kDeg);
  // Rows are the cells of the string and columns the constituents, both counted from 1. These
  // level fields have the same names in both database record types, so one template fills either;
  // the velocity fields are left to the caller.
  r.amp.resize(2, 1, 1.0f);
  r.phase.resize(2, 1, 0.0);
  // The two phases lie on either side of north on purpose: a plain average of 350 and 20 would
  // give 185, while the vectors, at -10 and 20 degrees, give 5.
  r.phase(1, 1) = 350.0 * kDeg;
  r.phase(2, 1) = 20.0 * kDeg;
  // For a geographic system the summary has no zone line, unlike the UTM parent of the nested
  // test.
  r.proj.hsystem = kSysGeographic;
  r.proj.hdatum = kDatumNad83;
  r.proj.hunits = 4;  // degrees
}

TEST_F(BndPrint, DatabaseBoundariesSummariseTheirConstituentsOverTheString) {
  BC_GROW_TDBWSE();
  two_cell_constituent(bnd_def.tdbwsebnd(1), bid, "M2", 28.9841042);
  BC_GROW_TDBWSEVEL();
  auto& v = bnd_def.tdbwsevelbnd(1);
  two_cell_constituent(v, bid, "K1", 15.0410686);
  // Switches on the level output of this record only; the first record keeps its default, so its
  // section ends with OFF.
  v.wseout = true;
  v.uamp.resize(2, 1, 0.0f);
  // Unequal amplitudes at one phase separate the three columns: minimum 0.1, maximum 0.3 and mean
  // 0.2, with no loss from the vectors pointing apart.
  v.uamp(1, 1) = 0.1f;
  v.uamp(2, 1) = 0.3f;
  v.uphase.resize(2, 1, 90.0 * kDeg);
  v.vamp.resize(2, 1, 0.2f);
  v.vphase.resize(2, 1, 0.0);
  // Equal amplitudes at different phases do the opposite: minimum and maximum stay 0.2, and only
  // the vector mean falls, to 0.173.
  v.vphase(2, 1) = 60.0 * kDeg;
  const Lines heading = {
      "                             Amplitude            Phase         Nodal     Eq."};
  const std::string wse_units =
      "                  Speed         [m]               [deg]         Factor   Arg.";
  const std::string vel_units =
      "                  Speed        [m/s]              [deg]         Factor   Arg.";
  const std::string columns =
      "      ID  Name   [deg/hr]  Min   Max   Avg    Min   Max   Avg    [-]    [deg]";
  const Lines projection = {
      "      Tidal Database Horizontal Projection", "        Coordinate System:      GEOGRAPHIC",
      "        Datum:                  NAD83", "        Units:                  DEGREES"};
  // The level table comes first, then for the second kind the u and v tables, each with its own
  // units line; the output flags and the projection close each section.
  const Lines expected =
      Lines{"  Boundaries", "    Tidal Database Water Level Boundary:  1"} + string_lines("1", 2) +
      Lines{"      Number of Constituents:    1", "      Summary of Water Level Constitients:"} +
      heading +
      Lines{wse_units, columns,
            "       1  M2     28.98410  1.000 1.000 0.966   20.0 350.0   5.0  1.021  "
            "134.75",
            "        WSE Output:               OFF"} +
      projection + Lines{"    Tidal Database Water Level and Velocity Boundary:  1"} +
      string_lines("1", 2) +
      Lines{"      Number of Constituents:    1", "      Summary of Water Level Constitients:"} +
      heading +
      Lines{wse_units, columns,
            "       1  K1     15.04107  1.000 1.000 0.966   20.0 350.0   5.0  1.021  134.75",
            "      Summary of U-Velocity Constitients:"} +
      heading +
      // u: 0.1 and 0.3 both at 90 degrees: mean 0.2 at 90.
      Lines{vel_units, columns,
            "       1  K1     15.04107  0.100 0.300 0.200   90.0  90.0  90.0  1.021  134.75",
            "      Summary of V-Velocity Constitients:"} +
      heading +
      // v: 0.2 at 0 and 60 degrees: mean 0.2 cos 30 = 0.173 at 30 degrees.
      Lines{vel_units, columns,
            "       1  K1     15.04107  0.200 0.200 0.173    0.0  60.0  30.0  1.021  134.75",
            "        WSE Output:               ON", "        Velocity Output:          OFF"} +
      projection;
  EXPECT_EQ(print(), expected);
}

}  // namespace
}  // namespace zor
