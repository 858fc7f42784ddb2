// Telescoping grid reader: a uniform grid read both as a Cartesian and as a telescoping grid,
// a refined cell with half-size neighbours and a half-size ghost, and bad files.
#include "grid/grid_tel_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/grid_make.h"
#include "run/program.h"
#include "support/tel_fixtures.h"
#include "support/test_support.h"

namespace zor {
namespace {

using V = std::vector<int>;

class TelGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    GRID_DEFAULTS();
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    diag_set_path({});
    GRID_DEFAULTS();
  }

  // Writes the telescoping file and reads it.
  void read(const std::string& text) {
    grid_def.telfile = (dir / "grid.tel").string();
    test::write_file(grid_def.telfile, text);
    GRID_READ_TEL();
  }

  static V row(const Array2<int>& a, int i, int nf) {
    V r;
    for (int k = 1; k <= nf; ++k) r.push_back(a(i, k));
    return r;
  }

  test::TempDir dir;
};

// ---------------------------------------------------------------------------------------------
// A uniform 3 x 2 grid of 10 m x 5 m cells, once from the Cartesian builder and once from a
// telescoping file listing the same cells row by row from the south-west with one neighbour per
// side (first slot of each side), must give the same cells, face order, ghosts and geometry.
//
//     [4] [5] [6]        cell n has depth n
//     [1] [2] [3]
const char* kUniformTel =
    "uniform 3 x 2\n"
    "0.0 0.0 0.0 6\n"
    "1  5.0 2.5 10 5   4 0 2 0 0 0 0 0   1\n"
    "2 15.0 2.5 10 5   5 0 3 0 0 0 1 0   2\n"
    "3 25.0 2.5 10 5   6 0 0 0 0 0 2 0   3\n"
    "4  5.0 7.5 10 5   0 0 5 0 1 0 0 0   4\n"
    "5 15.0 7.5 10 5   0 0 6 0 2 0 4 0   5\n"
    "6 25.0 7.5 10 5   0 0 0 0 3 0 5 0   6\n";

struct Snapshot {
  int ncells = 0, ncellstot = 0, ncellsreg = 0, ncellsjnt = 0;
  std::vector<V> c2c, dir, llec, own;
  std::vector<std::vector<float>> cell, face;
};

Snapshot snapshot() {
  const auto& g = grid_def;
  Snapshot s;
  s.ncells = g.ncells;
  s.ncellstot = g.ncellstot;
  s.ncellsreg = g.ncellsreg;
  s.ncellsjnt = g.ncellsjnt;
  for (int i = 1; i <= g.ncellstot; ++i) {
    s.cell.push_back(
        {g.x(i), g.y(i), g.dx(i), g.dy(i), g.zb(i), g.areap(i), g.xglobal(i), g.yglobal(i)});
    s.c2c.push_back({g.ncface(i)});
    s.dir.push_back({});
    s.llec.push_back({});
    s.own.push_back({g.nfaceown(i)});
    for (int k = 1; k <= 4; ++k) {
      s.c2c.back().push_back(g.cell2cell(i, k));
      s.dir.back().push_back(g.idirface(i, k));
      s.llec.back().push_back(g.llec2llec(i, k));
      s.own.back().push_back(g.kfaceown(i, k));
      s.face.push_back({g.ds(i, k), g.dn(i, k), g.dcc(i, k), g.fnx(i, k), g.fny(i, k), g.rx(i, k),
                        g.ry(i, k), g.rpx(i, k), g.rpy(i, k), g.dsxy(i, k)});
    }
  }
  return s;
}

TEST_F(TelGrid, UniformGridMatchesTheCartesianGrid) {
  // The Cartesian grid from a PLOV grid file as the grid maker writes it.
  CartGridDescription desc;
  desc.coordsi = {10, 20, 30};
  desc.coordsj = {5, 10};
  desc.celltypes.assign(6, 1);
  desc.depth = {1, 2, 3, 4, 5, 6};
  grid_def.gridfile = (dir / "uniform_grid.h5").string();
  ASSERT_EQ(grid_write_cart_file(grid_def.gridfile, desc), "");
  grid_def.depthpath = "Grid/Datasets/Depth";
  grid_def.celltypespath = "Grid/PROPERTIES/CellTypes";
  GRID_READ_CART();
  GRID_GEOMETRY_CART();
  const Snapshot cart = snapshot();
  EXPECT_EQ(cart.ncellstot, 16);  // 6 cells and 10 open sides

  GRID_DEFAULTS();
  read(kUniformTel);
  const auto& g = grid_def;
  EXPECT_EQ(g.nmaxfaces, 6);
  EXPECT_EQ(g.nstencx, 4);
  EXPECT_EQ(g.nstency, 4);
  EXPECT_EQ(g.ncellsfull, 6);
  for (int i = 1; i <= g.ncellstot; ++i) {
    EXPECT_EQ(g.cell2cell(i, 5), 0) << "cell " << i;
    EXPECT_EQ(g.cell2cell(i, 6), 0) << "cell " << i;
  }
  GRID_GEOMETRY_CART();
  const Snapshot tel = snapshot();

  EXPECT_EQ(tel.ncells, cart.ncells);
  EXPECT_EQ(tel.ncellstot, cart.ncellstot);
  EXPECT_EQ(tel.ncellsreg, 6);
  EXPECT_EQ(tel.ncellsjnt, 0);
  EXPECT_EQ(tel.c2c, cart.c2c);
  EXPECT_EQ(tel.dir, cart.dir);
  EXPECT_EQ(tel.llec, cart.llec);
  EXPECT_EQ(tel.own, cart.own);
  EXPECT_EQ(tel.cell, cart.cell);
  EXPECT_EQ(tel.face, cart.face);
  for (int n = 0; n <= 6; ++n) EXPECT_EQ(g.idactive(n), n);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(g.idfull(i), i);
}

// ---------------------------------------------------------------------------------------------
// The refined cell of test::kRefinedTel, with its ghost cells: a 20 m cell A with two 10 m
// cells B, C on its east side, a land cell D and a 10 m cell E on its north side (D in slot 1,
// E in slot 2):
//
//                    g12
//             +-----+-----+
//         g14 | [D] | [E] | g13            file order A B C D E; active numbers A 1, B 2,
//             | g5  |  4  |      g8        C 3, E 4; D is land
//             +-----+-----+-----+
//             |           | [B] |  g9
//         g7  |    [A]    |  2  |
//             |     1     +-----+
//             |           | [C] |  g10
//             |           |  3  |
//             +-----------+-----+
//                  g6        g11
//
// A's north side is half land: its north-west quarter gets a half-size ghost g5, numbered
// before the face to E because slot 1 comes before slot 2.

TEST_F(TelGrid, RefinedCellFacesGhostsAndGeometry) {
  read(test::kRefinedTel);
  const auto& g = grid_def;
  ASSERT_EQ(g.ncells, 4);
  ASSERT_EQ(g.ncellstot, 14);
  EXPECT_EQ(
      (V{g.idactive(0), g.idactive(1), g.idactive(2), g.idactive(3), g.idactive(4), g.idactive(5)}),
      (V{0, 1, 2, 3, 0, 4}));
  EXPECT_EQ((V{g.idfull(1), g.idfull(2), g.idfull(3), g.idfull(4)}), (V{1, 2, 3, 5}));

  // Faces in slot order, skipping empty slots.
  EXPECT_EQ(g.ncface(1), 6);
  EXPECT_EQ(row(g.cell2cell, 1, 6), (V{5, 4, 2, 3, 6, 7}));
  EXPECT_EQ(row(g.idirface, 1, 6), (V{1, 1, 2, 2, 3, 4}));
  EXPECT_EQ(row(g.cell2cell, 2, 4), (V{8, 9, 3, 1}));
  EXPECT_EQ(row(g.cell2cell, 3, 4), (V{2, 10, 11, 1}));
  // E's west side names only the land cell D: one full-size ghost.
  EXPECT_EQ(row(g.cell2cell, 4, 4), (V{12, 13, 1, 14}));
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(row(g.idirface, i, 4), (V{1, 2, 3, 4})) << "cell " << i;

  // Ghosts: size, centre, bed, and one link back through the opposite face.
  struct Ghost {
    int g, owner, back;
    float x, y, size;
  };
  const Ghost ghosts[] = {
      {5, 1, 3, 5, 25, 10},    // half-size, north-west quarter of A: (10 - 5, 10 + 15)
      {6, 1, 1, 10, -10, 20},  // south of A
      {7, 1, 2, -10, 10, 20},  // west of A
      {8, 2, 3, 25, 25, 10},   // north of B
      {9, 2, 4, 35, 15, 10},   // east of B
      {10, 3, 4, 35, 5, 10},   // east of C
      {11, 3, 1, 25, -5, 10},  // south of C
      {12, 4, 3, 15, 35, 10},  // north of E
      {13, 4, 4, 25, 25, 10},  // east of E
      {14, 4, 2, 5, 25, 10},   // west of E, over the land cell
  };
  for (const auto& c : ghosts) {
    SCOPED_TRACE("ghost " + std::to_string(c.g));
    EXPECT_EQ(g.ncface(c.g), 4);
    V back(6, 0);
    back[static_cast<std::size_t>(c.back - 1)] = c.owner;
    EXPECT_EQ(row(g.cell2cell, c.g, 6), back);
    EXPECT_FLOAT_EQ(g.x(c.g), c.x);
    EXPECT_FLOAT_EQ(g.y(c.g), c.y);
    EXPECT_FLOAT_EQ(g.dx(c.g), c.size);
    EXPECT_FLOAT_EQ(g.dy(c.g), c.size);
    EXPECT_FLOAT_EQ(g.zb(c.g), g.zb(c.owner));
  }
  EXPECT_FLOAT_EQ(g.zb(1), -3.0f);

  GRID_GEOMETRY_CART();
  // The two east faces of A have the small cells' size; the reference points lie a quarter of
  // A's height above and below its centre line.
  for (int k : {3, 4}) {
    SCOPED_TRACE("east face " + std::to_string(k));
    EXPECT_FLOAT_EQ(g.ds(1, k), 10.0f);
    EXPECT_FLOAT_EQ(g.fnx(1, k), 1.0f);
    EXPECT_FLOAT_EQ(g.rx(1, k), 10.0f);
    EXPECT_FLOAT_EQ(g.ry(1, k), k == 3 ? 5.0f : -5.0f);
    EXPECT_FLOAT_EQ(g.rpy(1, k), k == 3 ? 5.0f : -5.0f);
    EXPECT_FLOAT_EQ(g.dn(1, k), 15.0f);
    EXPECT_FLOAT_EQ(g.dcc(1, k), std::sqrt(250.0f));
    EXPECT_FLOAT_EQ(g.dsxy(1, k), 10.0f / 15.0f);
  }
  // The half ghost sits three quarters of A's height away, across a 10 m face.
  EXPECT_FLOAT_EQ(g.ds(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(g.dn(1, 1), 15.0f);
  EXPECT_FLOAT_EQ(g.rx(1, 1), -5.0f);
  EXPECT_FLOAT_EQ(g.ry(1, 1), 10.0f);
  // Every pair across a face of a different size is joint; B and C are equal but each also
  // borders A.
  EXPECT_EQ(g.ncellsjnt, 4);
  EXPECT_EQ(g.ncellsreg, 0);
  // The neighbour invariant on every face of every active cell.
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k)
      EXPECT_EQ(g.cell2cell(g.cell2cell(i, k), g.llec2llec(i, k)), i)
          << "cell " << i << " face " << k;
  EXPECT_EQ(g.llec2llec(1, 3), 4);
  EXPECT_EQ(g.llec2llec(1, 4), 4);
  EXPECT_EQ(g.llec2llec(1, 2), 3);
  // A owns all six faces; B its north, east and south faces; C and E only their ghost faces.
  EXPECT_EQ((V{g.nfaceown(1), g.nfaceown(2), g.nfaceown(3), g.nfaceown(4)}), (V{6, 3, 2, 3}));
}

// A one-sided skewness correction carries the larger cell of a face along it, seen from
// either side, so the owner of the face (the lower-numbered cell) does not decide it. Worked
// by hand on the refined cell: A (20 m) against B, C (east, 10 m) and E (north, 10 m) carries
// A by its offset to the small cell's centre line (rpy = y(B) - y(A) = +5, y(C) - y(A) = -5,
// rpx = x(E) - x(A) = +5); B and C, of one size and aligned, carry nothing.
TEST_F(TelGrid, SkewnessIsCarriedOnTheLargerCellSeenFromEitherSide) {
  read(test::kRefinedTel);
  GRID_GEOMETRY_CART();
  const auto& g = grid_def;
  const struct {
    int i, k;
    bool ew;
    SkewSide side;
    const char* what;
  } cases[] = {
      {1, 3, true, SkewSide::own, "A towards B"},
      {2, 4, true, SkewSide::neighbour, "B towards A"},
      {1, 4, true, SkewSide::own, "A towards C"},
      {3, 4, true, SkewSide::neighbour, "C towards A"},
      {1, 2, false, SkewSide::own, "A towards E"},
      {4, 3, false, SkewSide::neighbour, "E towards A"},
      {2, 3, false, SkewSide::none, "B towards C"},
      {3, 1, false, SkewSide::none, "C towards B"},
  };
  for (const auto& c : cases) {
    const int nb = g.cell2cell(c.i, c.k), l = g.llec2llec(c.i, c.k);
    EXPECT_EQ(skew_side(c.i, c.k, nb, l, c.ew ? g.rpy : g.rpx, c.ew ? g.dy : g.dx), c.side)
        << c.what;
  }
  EXPECT_FLOAT_EQ(g.rpy(1, 3), 5.0f);
  EXPECT_FLOAT_EQ(g.rpy(1, 4), -5.0f);
  EXPECT_FLOAT_EQ(g.rpx(1, 2), 5.0f);
}

// A side whose two slots both name land cells gets one full-size ghost, not two.
TEST_F(TelGrid, SideOfTwoLandHalvesGetsOneFullGhost) {
  //   [2] 20 m, active
  //   [1] 20 m, active | [3] land (north half), [4] land (south half)
  read(
      "both halves land\n0 0 0 4\n"
      "1 10 10 20 20   2 0  3 4  0 0  0 0     5\n"
      "2 10 30 20 20   0 0  0 0  1 0  0 0     5\n"
      "3 25 15 10 10   0 0  0 0  0 0  1 0  -999\n"
      "4 25  5 10 10   0 0  0 0  0 0  0 1  -999\n");
  const auto& g = grid_def;
  ASSERT_EQ(g.ncells, 2);
  ASSERT_EQ(g.ncellstot, 8);
  EXPECT_EQ(g.ncface(1), 4);
  EXPECT_EQ(row(g.cell2cell, 1, 6), (V{2, 3, 4, 5, 0, 0}));
  EXPECT_EQ(row(g.idirface, 1, 4), (V{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(g.x(3), 30.0f);
  EXPECT_FLOAT_EQ(g.y(3), 10.0f);
  EXPECT_FLOAT_EQ(g.dx(3), 20.0f);
  EXPECT_FLOAT_EQ(g.dy(3), 20.0f);
  EXPECT_EQ(row(g.cell2cell, 2, 4), (V{6, 7, 1, 8}));
}

// A whole run on the refined grid: the telescoping file beside the card file is read in place
// of a Cartesian grid file, and the run goes to its end on the complete grid.
TEST_F(TelGrid, RunOnATelescopingFileBesideTheCards) {
  test::write_file(dir / "case.tel", test::kRefinedTel);
  test::write_file(dir / "case.zrcards",
                   "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 1.0 hrs\n"
                   "HYDRO_TIMESTEP 900.0 sec\nEND_PARAMETERS\n");
  const std::string card = (dir / "case.zrcards").string();
  const char* argv[] = {"zor", card.c_str()};
  ConsoleCapture con;
  ASSERT_EQ(zor_main(2, argv), 0) << con.output();
  const auto& g = grid_def;
  EXPECT_EQ(g.igridtype, 1);
  EXPECT_EQ(g.ncells, 4);
  EXPECT_EQ(g.ncellstot, 14);
  EXPECT_EQ(g.ncellsjnt, 4);
  EXPECT_FLOAT_EQ(g.areap(1), 400.0f);
  EXPECT_EQ(g.llec2llec.size(2), 6);
  EXPECT_EQ(g.dzbx.size(), 14);
}

TEST_F(TelGrid, IsolatedCellStopsWithItsFileNumberAndGlobalCoordinates) {
  grid_def.xorigin = 100.0f;
  grid_def.yorigin = 200.0f;
  grid_def.gridangle = 90.0f;  // the grid x axis along the global y axis
  ConsoleCapture cap("\n");
  // Cell 2 is active but its only neighbour (cell 1) is land.
  EXPECT_THROW(read("isolated\n0 0 0 2\n"
                    "1 5 7 10 10  0 0 2 0 0 0 0 0  -999\n"
                    "2 15 7 10 10 0 0 0 0 0 0 1 0  5\n"),
               FatalStop);
  const auto out = cap.output();
  EXPECT_NE(out.find("ERROR: Invalid ocean cell at id=     2"), std::string::npos) << out;
  // xg = 100 - 7 = 93, yg = 200 + 15 = 215
  EXPECT_NE(out.find("93.0"), std::string::npos) << out;
  EXPECT_NE(out.find("215.0"), std::string::npos) << out;
  EXPECT_NE(out.find("Press <RETURN> to continue..."), std::string::npos) << out;
  EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find("Invalid ocean cell at id=     2"),
            std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Bad files: each stops with an "ERROR: " line that names the file and the line at fault.
TEST_F(TelGrid, BadFilesStopNamingFileAndLine) {
  const std::string two = "two cells\n0 0 0 2\n";
  const std::string c1 = "1 5 5 10 10  0 0 2 0 0 0 0 0  1\n";
  const std::string c2 = "2 15 5 10 10 0 0 0 0 0 0 1 0  1\n";
  std::string nine = "seven faces\n0 0 0 8\n1 10 10 20 20  2 3 4 5 6 7 8 0  1\n";
  for (int h = 2; h <= 8; ++h) nine += std::to_string(h) + " 0 0 1 1 0 0 0 0 0 0 0 1 1\n";
  struct Case {
    const char* name;
    std::string text;
    int line;  // 0: no line in the message
    const char* what;
  };
  const Case cases[] = {
      {"neighbour beyond the cell count", two + "1 5 5 10 10  0 0 3 0 0 0 0 0  1\n" + c2, 3,
       "Neighbour number 3"},
      {"ghost marker in the file", two + c1 + "2 15 5 10 10 0 0 0 0 0 0 -99 0  1\n", 4,
       "Neighbour number -99"},
      {"negative cell count", "neg\n0 0 0 -2\n", 2, "Negative cell count -2"},
      {"missing depth", two + c1 + "2 15 5 10 10 0 0 0 0 0 0 1 0\n", 4, "Could not read"},
      {"text for a number", two + "1 5 5 10 ten 0 0 2 0 0 0 0 0  1\n" + c2, 3, "Could not read"},
      {"count line unreadable", "hdr\n0 0 zero 2\n" + c1 + c2, 2, "cell count"},
      {"file ends early", "three\n0 0 0 3\n" + c1 + c2, 0,
       "counts 3 cells on line 2 but holds 2: it ends after line 4"},
      {"zero width", two + "1 5 5 0 10  0 0 2 0 0 0 0 0  1\n" + c2, 3,
       "Value 0 of dx of cell 1 is out of range"},
      // Values no grid has: each named with its record, the rule on the next line.
      {"depth 1e30", two + c1 + "2 15 5 10 10 0 0 0 0 0 0 1 0  1e30\n", 4,
       "Value 1e+30 of depth of cell 2 is out of range"},
      {"depth 50,000 m", two + c1 + "2 15 5 10 10 0 0 0 0 0 0 1 0  50000\n", 4,
       "Value 50000 of depth of cell 2 is out of range"},
      {"x 1e30", two + "1 1e30 5 10 10  0 0 2 0 0 0 0 0  1\n" + c2, 3,
       "Value 1e+30 of x of cell 1 is out of range"},
      {"dx 1e30", two + "1 5 5 1e30 10  0 0 2 0 0 0 0 0  1\n" + c2, 3,
       "Value 1e+30 of dx of cell 1 is out of range"},
      {"dy 1e-30", two + c1 + "2 15 5 10 1e-30 0 0 0 0 0 0 1 0  1\n", 4,
       "Value 1e-30 of dy of cell 2 is out of range"},
      {"seven faces", nine, 3, "Cell with 7 faces"},
      {"no active cell", "land\n0 0 0 1\n1 5 5 10 10 0 0 0 0 0 0 0 0 -999\n", 0,
       "has no active cell"},
      // A record holding a number more than it takes: a decimal comma splits x in two and
      // leaves the depth over; a number after the depth; a number after the cell count.
      {"decimal comma in a cell's x", two + "1 5,5 5 10 10  0 0 2 0 0 0 0 0  1\n" + c2, 0,
       "Cell record 1 on line 3 of "},
      {"a number after the depth", two + c1 + "2 15 5 10 10 0 0 0 0 0 0 1 0  1 7\n", 0,
       "Cell record 2 on line 4 of "},
      {"a number after the count", "hdr\n0 0 0 2 5\n" + c1 + c2, 0,
       "The cell count record on line 2 of "},
      // x written 5,5 and y left out: the line holds the record's 14 values, but on a line whose
      // values stand apart by blanks the comma joining 5 and 5 is a decimal mark.
      {"decimal comma among values that fit the record",
       two + "1 5,5 10 10  0 0 2 0 0 0 0 0  1\n" + c2, 0, "Cell record 1 on line 3 of "},
      {"decimal comma among values named", two + "1 5,5 10 10  0 0 2 0 0 0 0 0  1\n" + c2, 0,
       "holds a decimal comma: 5,5"},
      {"a units word after the depth", two + c1 + "2 15 5 10 10 0 0 0 0 0 0 1 0  1 m\n", 0,
       "Cell record 2 on line 4 of "},
      // A cell line written twice puts every later cell in another cell's place: the cell's
      // number is its place in the file.
      {"a cell line written twice", two + c1 + c1 + c2, 4,
       "Cell line 2 holds cell number 1; the cells are numbered 1 to 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GRID_DEFAULTS();
    const auto out = test::error_output([&] { read(c.text); });
    EXPECT_NE(out.find(c.what), std::string::npos) << out;
    EXPECT_NE(out.find((dir / "grid.tel").string()), std::string::npos) << out;
    if (c.line > 0) {
      EXPECT_NE(out.find("at line " + std::to_string(c.line) + " "), std::string::npos) << out;
    }
  }
}

// Lines whose values are set apart by commas alone are lists: the file gives the same grid as
// one written with blanks.
TEST_F(TelGrid, LinesOfCommaSeparatedValuesReadAsLists) {
  read("two cells\n0 0 0 2\n1 5 5 10 10  0 0 2 0 0 0 0 0  1\n2 15 5 10 10 0 0 0 0 0 0 1 0  3\n");
  GRID_GEOMETRY_CART();
  const Snapshot blanks = snapshot();
  GRID_DEFAULTS();
  read("two cells\n0,0,0,2\n1,5,5,10,10,0,0,2,0,0,0,0,0,1\n2,15,5,10,10,0,0,0,0,0,0,1,0,3\n");
  GRID_GEOMETRY_CART();
  const Snapshot commas = snapshot();
  ASSERT_EQ(commas.ncells, 2);
  EXPECT_EQ(commas.c2c, blanks.c2c);
  EXPECT_EQ(commas.cell, blanks.cell);
  // Cell 2: x 15, dx 10, depth 3.
  EXPECT_EQ(commas.cell[1][0], 15.0f);
  EXPECT_EQ(commas.cell[1][2], 10.0f);
}

TEST_F(TelGrid, MissingFileStopsNamingIt) {
  grid_def.telfile = (dir / "absent.tel").string();
  ConsoleCapture cap("\n");
  EXPECT_THROW(GRID_READ_TEL(), FatalStop);
  EXPECT_NE(cap.output().find("ERROR: Could not open telescoping grid file " + grid_def.telfile),
            std::string::npos)
      << cap.output();
}

}  // namespace
}  // namespace zor
