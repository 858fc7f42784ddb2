// Boundary strings from "bid" files, mesh node strings and PLOV "Cells" properties: the cells
// of the string and the open face of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "forcing/bnd_file_fixtures.h"
#include "forcing/feature.h"
#include "support/test_support.h"

namespace zor {
namespace {

using Pairs = std::vector<std::pair<int, int>>;
constexpr int N = kNorth, E = kEast, S = kSouth, W = kWest;

// A "bid" file with one cell string of the given full-grid ids.
std::string one_string(const std::vector<int>& ids) {
  std::string t = "1\n" + std::to_string(ids.size()) + "\n";
  for (int id : ids) t += std::to_string(id) + "\n";
  return t;
}

class BayStrings : public ::testing::Test {
 protected:
  void SetUp() override { test::make_bay_grid(); }
  // Resolves string `id` of a bid file with the given text.
  Pairs resolve(const std::string& text, int strtype = 1, int id = 1,
                const std::string& name = "strings.bid") {
    test::write_file(dir_ / name, text);
    int n = 0;
    Array1<int> cells, faces;
    BNDID_RESOLVE((dir_ / name).string(), std::to_string(id), strtype, id, n, cells, faces);
    return test::pairs(n, cells, faces);
  }
  // The console lines of a resolution that stops the run.
  std::vector<std::string> stops(const std::string& bidfile, const std::string& bidpath,
                                 int strtype, int id) {
    ConsoleCapture cap("\n");
    int n = 0;
    Array1<int> cells, faces;
    EXPECT_THROW(BNDID_RESOLVE(bidfile, bidpath, strtype, id, n, cells, faces), FatalStop);
    return cap.lines();
  }
  test::TempDir dir_;
  test::PlovHandleCheck handles_;
};

TEST_F(BayStrings, CellStringsGetTheOpenFacesThatContinueTheString) {
  const struct {
    const char* what;
    std::vector<int> ids;
    Pairs expect;
  } cases[] = {
      {"west edge from the south-west corner: the corner gets west only",
       {1, 11, 21, 31, 41},
       {{1, W}, {11, W}, {21, W}, {31, W}, {41, W}}},
      {"a middle corner cell is listed once per open face",
       {8, 9, 10, 20, 30},
       {{8, S}, {9, S}, {10, E}, {10, S}, {20, E}, {30, E}}},
      {"two cells: each keeps the direction the other has open", {1, 2}, {{1, S}, {2, S}}},
      {"one cell takes all its own open faces", {41}, {{41, N}, {41, W}}},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(one_string(c.ids)), c.expect) << c.what;
}

TEST_F(BayStrings, BidFileLayoutAndStringSelection) {
  // Count lines carry comments; ids run over several lines, separated by blanks or commas.
  const std::string text =
      "3   strings in this file\n"
      "2  south\n2 3\n"
      "4  east edge\n20, 30\n40,50 ! rest ignored\n"
      "2\n41 42\n";
  EXPECT_EQ(resolve(text, 1, 2), (Pairs{{20, E}, {30, E}, {40, E}, {50, E}}));
  EXPECT_EQ(resolve(text, 1, 1), (Pairs{{2, S}, {3, S}}));
  // ID 0 takes the number written in the ID text; upper-case extensions are accepted.
  test::write_file(dir_ / "UP.BID", text);
  int id = 0, n = 0;
  Array1<int> cells, faces;
  BNDID_RESOLVE((dir_ / "UP.BID").string(), "3", 1, id, n, cells, faces);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(test::pairs(n, cells, faces), (Pairs{{41, N}, {42, N}}));
}

TEST_F(BayStrings, FaultyReferencesStopNamingTheFileAndTheId) {
  test::write_file(dir_ / "s.bid", "2\n2\n1 11\n2\n2 x3\n");
  test::write_file(dir_ / "inner.bid", "1\n2\n12 13\n");
  const std::string bid = (dir_ / "s.bid").string();
  const struct {
    std::string file, path;
    int strtype, id;
    const char* first;   // first message line
    const char* detail;  // a later line holds this text
  } cases[] = {
      {bid, "3", 1, 0, "ERROR: Boundary ID number is larger than the number of ", "s.bid"},
      {bid, "2", 1, 0, "ERROR: Could not read Boundary ID File:", "\"x3\""},
      {bid, "-1", 1, 0, "ERROR: Could not read Boundary ID File:", "Boundary ID: -1"},
      {bid, "two", 1, 0, "ERROR: Could not read the Boundary ID number", "\"two\""},
      {(dir_ / "none.bid").string(), "1", 1, 1,
       "ERROR: Could not find the Boundary ID file:", "none.bid"},
      {(dir_ / "inner.bid").string(), "1", 1, 1,
       "ERROR: Boundary cell string holds a cell inside the grid", "inner.bid"},
      {bid, "1", -999, 1, "ERROR: Invalid boundary string type", "Boundary ID: 1"},
      {"", "", -999, 0, "ERROR: Invalid boundary string type", "String type: -999"},
      {(dir_ / "b.h5").string(), "Strings/One", 2, 1,
       "ERROR: Only cellstrings allowed in *.h5 files", "b.h5"},
      {(dir_ / "mesh.2dm").string(), "1", 1, 1, "",
       "ERROR: Only nodestrings allowed in *.2dm files"},
      {(dir_ / "mesh.2dm").string(), "1", 2, 1, "ERROR: Boundary ID does not exist",
       "Boundary ID: 1"},
  };
  for (const auto& c : cases) {
    const auto lines = stops(c.file, c.path, c.strtype, c.id);
    ASSERT_FALSE(lines.empty()) << c.file;
    EXPECT_EQ(lines[0], c.first) << c.file << " " << c.path;
    bool named = false;
    for (const auto& l : lines) named = named || l.find(c.detail) != std::string::npos;
    EXPECT_TRUE(named) << c.first << ": no line names " << c.detail;
  }
}

// A string must step from cell to neighbouring cell and name each cell once; a file must hold
// every string its first line announces. The messages give the file's own (full-grid) ids.
TEST_F(BayStrings, BrokenStringsAndShortFilesStopNamingFileAndString) {
  test::make_bay_grid(100);  // full-grid ids 101..150
  const struct {
    const char* what;
    std::string text;
    int id;
    const char* first;
    const char* detail;
  } cases[] = {
      {"a gap on the west edge (cell 121 left out)", one_string({101, 111, 131, 141}), 1,
       "ERROR: Consecutive cells of a boundary cell string are not neighbours",
       "Cells 111 and 131 (positions 2 and 3 of the string) share no face or corner"},
      {"a jump along the south edge", one_string({101, 102, 104, 105}), 1,
       "ERROR: Consecutive cells of a boundary cell string are not neighbours",
       "Cells 102 and 104 (positions 2 and 3"},
      {"a cell listed twice, apart", one_string({101, 111, 121, 111}), 1,
       "ERROR: Cell listed twice in a boundary cell string",
       "Cell 111 at positions 2 and 4 of the string"},
      {"a cell listed twice in a row", one_string({101, 101, 111}), 1,
       "ERROR: Cell listed twice in a boundary cell string",
       "Cell 101 at positions 1 and 2 of the string"},
      // A cell inside the grid has no face the boundary can act on: it would drop out of the
      // string, and the string's flux or level would reach the grid through the others only.
      {"an interior cell in the string", one_string({101, 111, 112, 121, 131}), 1,
       "ERROR: Boundary cell string holds a cell inside the grid",
       "Cell 112 (position 3 of the string) has no face on the edge of the grid"},
      {"an interior cell at the string's end", one_string({101, 111, 112}), 1,
       "ERROR: Boundary cell string holds a cell inside the grid",
       "Cell 112 (position 3 of the string)"},
      // The counts govern what follows them: a string or an id too few or too many stops naming
      // the file, the count's line and the line where the two part.
      {"three strings announced, two held; the first wanted", "3\n2\n101 102\n2\n111 121\n", 1,
       "counts 3 strings on line 1 but holds 2: it ends after line 5",
       "Give on line 1 the number of strings the file holds"},
      {"three announced, two held, blank lines at the end", "3\n2\n101 102\n2\n111 121\n\n  \n", 2,
       "counts 3 strings on line 1 but holds 2: it ends after line 7",
       "Give on line 1 the number of strings"},
      {"the last string is cut short", "2\n2\n101 102\n3\n111 121\n", 1,
       "counts 3 ids of string 2 on line 4 but holds 2: it ends after line 5",
       "Give on line 4 the number of ids of string 2"},
      {"the wanted string is cut short", "2\n2\n101 102\n3\n111 121\n", 2,
       "counts 3 ids of string 2 on line 4 but holds 2: it ends after line 5",
       "Give on line 4 the number of ids of string 2"},
      // Counts that disagree with the ids: the ids after a count that is too low would be
      // dropped, and a line of ids written twice would be read as a count and its ids.
      {"a count below the ids of the wanted string", "1\n2\n101 102 103 104 ! south\n", 1,
       "ERROR: The ids of string 1 on line 3 of ", "holds more values than it takes: 103"},
      {"a count below the ids of a later string", "2\n2\n101 102\n1\n111 121\n", 1,
       "ERROR: The ids of string 2 on line 5 of ", "The string counts 1 id on line 4"},
      {"a line of ids written twice", "2\n2\n101 102\n101 102\n2\n111 121\n", 1,
       "ERROR: The count line of string 2 on line 4 of ", "holds more values than it takes: 102"},
      {"numbers after the count of strings", "1 2\n2\n101 102\n", 1,
       "ERROR: The first line of the Boundary ID file on line 1 of ",
       "holds more values than it takes: 2"},
      {"ids after the last string", "1\n2\n101\n102\n111\n", 1,
       "counts 1 string on line 1 but holds more: line 5 goes on after them: \"111\"",
       "Give on line 1 the number of strings"},
      {"a decimal comma after the last id", "1\n2\n101 102,5\n", 1, "on line 3 of ", "102,5"},
      // A count past what the file can hold stops at its line before memory is taken for the
      // ids: n numbers take at least 2n - 1 bytes, and the 11 + 2 + 12 bytes from the first
      // line on hold 13, the 11 + 12 from the second 12.
      {"2e9 strings", "2000000000\n3\n101 102 103\n", 1,
       "counts 2000000000 strings on line 1, more than it can hold",
       "Its 25 bytes from that line on hold at most 13 numbers"},
      {"2e9 ids of the wanted string", "1\n2000000000\n101 102 103\n", 1,
       "counts 2000000000 ids of string 1 on line 2, more than it can hold",
       "Its 23 bytes from that line on hold at most 12 numbers"},
      {"5e7 ids of a later string", "2\n2\n101 102\n50000000\n111 121\n", 1,
       "counts 50000000 ids of string 2 on line 4, more than it can hold", "Line 4: 50000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file(dir_ / "s.bid", c.text);
    const auto lines = stops((dir_ / "s.bid").string(), std::to_string(c.id), 1, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(c.first), std::string::npos) << lines[0];
    bool detail = false, file = false;
    for (const auto& l : lines) {
      detail = detail || l.find(c.detail) != std::string::npos;
      file = file || l.find("s.bid") != std::string::npos;
    }
    EXPECT_TRUE(detail && file) << "no line names " << c.detail << " or the file";
    // A string's own faults name the string's ID as well.
    if (std::string(c.first).starts_with("ERROR: C")) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), "  Boundary ID: " + std::to_string(c.id)),
                lines.end());
    }
  }
  // A units word after a string's ids is no fault of its count: the ids are taken as written,
  // and the line is named with the rule it breaks.
  test::write_file(dir_ / "u.bid", "1\n2\n101 102 m\n");
  const auto unit = stops((dir_ / "u.bid").string(), "1", 1, 0);
  ASSERT_FALSE(unit.empty());
  EXPECT_NE(unit[0].find("ERROR: The ids of string 1 on line 3 of "), std::string::npos) << unit[0];
  EXPECT_NE(unit[0].find("u.bid takes no units word: m"), std::string::npos) << unit[0];
  // A string after the wanted one is passed over by its count, not read as numbers.
  EXPECT_EQ(resolve("2\n2\n101 102\n2\nnot read\n"), (Pairs{{1, S}, {2, S}}));
}

// A boundary that runs diagonally over a Cartesian grid in steps: its cells touch at corners
// only, and each has its west and north faces open. Cells of the triangle below the diagonal,
// numbered row by row from the south-west (100 m squares):
//
//          +---+
//          | 6 |
//      +---+---+
//      | 4 | 5 |
//  +---+---+---+
//  | 1 | 2 | 3 |
//  +---+---+---+
//
// The string 1, 4, 6 keeps, at either end too, the north (1) and west (4) faces of its cells.
TEST(StaircaseStrings, CellsTouchingAtACornerFollowEachOther) {
  test::make_rect_grid({{0, 0, 100, 100},
                        {100, 0, 100, 100},
                        {200, 0, 100, 100},
                        {100, 100, 100, 100},
                        {200, 100, 100, 100},
                        {200, 200, 100, 100}});
  auto& g = grid_def;
  g.idactive.resize_bounds(0, g.ncells, 0);
  g.idfull.resize(g.ncells);
  for (int i = 1; i <= g.ncells; ++i) g.idactive(i) = g.idfull(i) = i;
  test::TempDir dir;
  test::write_file(dir / "stairs.bid", one_string({1, 4, 6}));
  int id = 1, n = 0;
  Array1<int> cells, faces;
  BNDID_RESOLVE((dir / "stairs.bid").string(), "1", 1, id, n, cells, faces);
  EXPECT_EQ(test::pairs(n, cells, faces), (Pairs{{1, N}, {1, W}, {4, N}, {4, W}, {6, N}, {6, W}}));
  // Cells 1 and 6 touch nowhere.
  test::write_file(dir / "stairs.bid", one_string({1, 6}));
  ConsoleCapture cap("\n");
  EXPECT_THROW(BNDID_RESOLVE((dir / "stairs.bid").string(), "1", 1, id, n, cells, faces),
               FatalStop);
  EXPECT_EQ(cap.lines().at(0),
            "ERROR: Consecutive cells of a boundary cell string are not neighbours");
}

TEST_F(BayStrings, InactiveCellIdStopsTheRun) {
  grid_def.idactive(12) = 0;
  test::write_file(dir_ / "s.bid", one_string({2, 12}));
  const auto lines = stops((dir_ / "s.bid").string(), "1", 1, 1);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ERROR: Invalid cell ID: 12");
  EXPECT_EQ(lines[2], "  Cell string file: " + (dir_ / "s.bid").string() + ", ID: 1");
}

TEST_F(BayStrings, PlovCellsPropertyGivesTheStringByFullGridIds) {
  test::make_bay_grid(100);  // full-grid ids 101..150
  const auto file = dir_ / "strings.h5";
  {
    test::PlovWriter w(file);
    const hid_t top = w.group(0, "Boundaries", {});
    w.group(top, "River (2)", {}, {{"Cells", {110, 120, 130}}});
  }
  int id = 2, n = 0;
  Array1<int> cells, faces;
  BNDID_RESOLVE(file.string(), "Boundaries/River (2)", 1, id, n, cells, faces);
  EXPECT_EQ(test::pairs(n, cells, faces), (Pairs{{10, E}, {20, E}, {30, E}}));

  const auto wrong = stops(file.string(), "Boundaries/Sea", 1, 1);
  ASSERT_GE(wrong.size(), 3u);
  EXPECT_EQ(wrong[0], "ERROR: Incorrect Boundary ID Path");
  EXPECT_EQ(wrong[2], "Path Boundaries/Sea");
  const auto nocells = stops(file.string(), "Boundaries", 1, 1);
  ASSERT_FALSE(nocells.empty());
  EXPECT_EQ(nocells[0], "ERROR: Could not read the property Cells of the Boundary ID Path");
  test::write_file(dir_ / "text.h5", "not a PLOV file\n");
  const auto bad = stops((dir_ / "text.h5").string(), "Boundaries", 1, 1);
  ASSERT_FALSE(bad.empty());
  EXPECT_EQ(bad[0], "ERROR: Could not open PLOV Boundary ID File:");
}

// A telescoping grid: the coarse end cell 3 (x 4..6, y 0..2) has faces N 1, E 2 and 3 (two
// fine neighbours), S 4, W 5; the fine cells 4 and 5 east of it have S as face 3. The end cell
// takes its own south face 4, not the number 3 of its neighbour's open face, which on the
// coarse cell is an interior east face.
TEST(TelescopingStrings, EndCellKeepsItsOwnFaceNumberInTheStringDirection) {
  test::make_telescoping();
  auto& g = grid_def;
  ASSERT_EQ(g.ncface(3), 5);
  ASSERT_EQ(g.idirface(3, 4), kSouth);
  ASSERT_LE(g.cell2cell(3, 3), g.ncells);  // face 3 of the coarse cell is interior
  int n = 3;
  Array1<int> cells(3), faces;
  cells(1) = 3;
  cells(2) = 4;
  cells(3) = 5;
  CELLSTRING_FACES(n, cells, faces);
  EXPECT_EQ(test::pairs(n, cells, faces), (Pairs{{3, 4}, {4, 3}, {5, 3}}));
}

class MeshStrings : public ::testing::Test {
 protected:
  void SetUp() override { test::make_quad_mesh(); }
};

TEST_F(MeshStrings, NodeStringGivesOneEntryPerEdgeAndTheCornerCellTwice) {
  int id = 0, n = 0;
  Array1<int> cells, faces;
  BNDID_RESOLVE("any/mesh.2dm", "1", 2, id, n, cells, faces);
  EXPECT_EQ(id, 1);
  // Edges 1-2 and 2-3 are the south faces (1) of cells 1 and 2; 3-6 and 6-9 the east faces (2)
  // of cells 2 and 4.
  EXPECT_EQ(test::pairs(n, cells, faces), (Pairs{{1, 1}, {2, 1}, {2, 2}, {4, 2}}));
}

TEST_F(MeshStrings, CellStringEndsKeepTheFacesSharingANodeWithTheirNeighbours) {
  // Cells 1 and 2 along the south side: cell 1 also has its west face open and cell 2 its
  // east face; neither shares a node with the other cell's open faces.
  test::TempDir dir;
  test::write_file(dir / "s.bid", one_string({1, 2}));
  int id = 1, n = 0;
  Array1<int> cells, faces;
  BNDID_RESOLVE((dir / "s.bid").string(), "1", 1, id, n, cells, faces);
  EXPECT_EQ(test::pairs(n, cells, faces), (Pairs{{1, 1}, {2, 1}}));
}

TEST_F(MeshStrings, FaultyNodeStringsStop) {
  test::TempDir dir;
  const struct {
    const char* text;
    const char* first;
    const char* detail;
  } cases[] = {
      {"1\n2\n1 5\n", "ERROR: Node string edge is not a face of an active cell", "Nodes 1 and 5"},
      {"1\n2\n1 42\n", "ERROR: Node string edge is not a face of an active cell", "Nodes 1 and 42"},
      {"1\n1\n3\n", "ERROR: A node string needs at least two nodes", "1 node(s)"},
  };
  for (const auto& c : cases) {
    test::write_file(dir / "n.bid", c.text);
    ConsoleCapture cap("\n");
    int id = 1, n = 0;
    Array1<int> cells, faces;
    EXPECT_THROW(BNDID_RESOLVE((dir / "n.bid").string(), "1", 2, id, n, cells, faces), FatalStop);
    const auto lines = cap.lines();
    ASSERT_GE(lines.size(), 2u) << c.text;
    EXPECT_EQ(lines[0], c.first);
    EXPECT_NE(lines[1].find(c.detail), std::string::npos) << lines[1];
  }
  {
    // On a mesh, neighbours share a node; every cell of the 2 x 2 mesh shares the middle node,
    // so only a repeated cell is at fault.
    test::write_file(dir / "c.bid", one_string({1, 4, 1}));
    ConsoleCapture cap("\n");
    int id = 1, n = 0;
    Array1<int> cells, faces;
    EXPECT_THROW(BNDID_RESOLVE((dir / "c.bid").string(), "1", 1, id, n, cells, faces), FatalStop);
    EXPECT_EQ(cap.lines().at(0), "ERROR: Cell listed twice in a boundary cell string");
  }
  ConsoleCapture cap("\n");
  int id = 0, n = 0;
  Array1<int> cells, faces;
  EXPECT_THROW(BNDID_RESOLVE("mesh.2dm", "0", 2, id, n, cells, faces), FatalStop);
  EXPECT_EQ(cap.lines().at(0), "ERROR: Boundary ID does not exist");
}

}  // namespace
}  // namespace zor
