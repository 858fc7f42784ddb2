// Reading Cartesian grid files and their coordinate data: files made in the test through the
// PLOV library, read back through the grid cards and the reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/grid_make.h"
#include "plov/source/plov.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/list_read.h"
#include "util/run_def.h"

namespace zor {
namespace {

// A 2 x 2 grid of 10 m cells, all active, 3 m deep.
CartGridDescription two_by_two() {
  CartGridDescription s;
  s.coordsi = {10, 20};
  s.coordsj = {10, 20};
  s.celltypes = {1, 1, 1, 1};
  s.depth = {3, 3, 3, 3};
  return s;
}

class GridReadCart : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    run_def.flowname = "bay";
    grid_def = GridDef{};
    GRID_DEFAULTS();
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    diag_set_path({});
    card_file_close();
  }

  void run_cards(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    card_file_set_text(dir / "bay.zrcards", text);
    std::string line;
    while (card_next_line(line)) {
      bool found = false;
      GRID_CARDS(list_items(line)[0].text, found);
      ASSERT_TRUE(found) << line;
    }
  }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  test::TempDir dir;
};

// 3 x 4 grid of 10 m x 5 m cells written by the grid maker, depths from a file with full-grid
// cell 5 (the centre of row 2) inactive:
//   row 4:  10 11 12
//   row 3:   7  8  9
//   row 2:   4  -  6
//   row 1:   1  2  3
TEST_F(GridReadCart, GridMakerFileReadsBackIntoTheSameCellsAndDepths) {
  test::write_file(dir / "dep.txt", "1 2 3\n4 -999 6\n7 8 9\n10 11 12\n");
  ConsoleCapture cap;
  ASSERT_EQ(grid_make_main({"--out", path("bay_grid.h5"), "--ni", "3", "--nj", "4", "--dx", "10",
                            "--dy", "5", "--depth-file", path("dep.txt")}),
            0)
      << cap.output();
  const auto lines = cap.lines();
  run_cards(std::vector<std::string>(lines.begin() + 1, lines.end()));
  GRID_READ_CART();
  GRID_GEOMETRY_CART();
  const auto& g = grid_def;
  EXPECT_EQ(g.ncellsi, 3);
  EXPECT_EQ(g.ncellsj, 4);
  EXPECT_EQ(g.ncellsfull, 12);
  EXPECT_EQ(g.ncells, 11);
  // Ghosts: 2 * (3 + 4) around the grid plus one from each of the 4 neighbours of the hole.
  EXPECT_EQ(g.ncellstot, 11 + 14 + 4);
  const float depth[12] = {1, 2, 3, 4, 0, 6, 7, 8, 9, 10, 11, 12};
  int k = 0;
  for (int n = 1; n <= 12; ++n) {
    if (n == 5) {
      EXPECT_EQ(g.idactive(5), 0);
      continue;
    }
    ++k;
    SCOPED_TRACE("full-grid cell " + std::to_string(n));
    EXPECT_EQ(g.idactive(n), k);
    EXPECT_EQ(g.idfull(k), n);
    EXPECT_FLOAT_EQ(g.zb(k), -depth[n - 1]);
    EXPECT_EQ(g.icol(k), (n - 1) % 3 + 1);
    EXPECT_EQ(g.jrow(k), (n - 1) / 3 + 1);
    EXPECT_FLOAT_EQ(g.x(k), 10.0f * ((n - 1) % 3) + 5.0f);
    EXPECT_FLOAT_EQ(g.y(k), 5.0f * ((n - 1) / 3) + 2.5f);
    EXPECT_FLOAT_EQ(g.dx(k), 10.0f);
    EXPECT_FLOAT_EQ(g.dy(k), 5.0f);
  }
  // Cell 4 (full-grid 4, west of the hole) has a ghost on its east side.
  EXPECT_GT(g.cell2cell(4, 2), g.ncells);
  EXPECT_FLOAT_EQ(g.ds(1, 1), 10.0f);  // north face of cell 1
  EXPECT_FLOAT_EQ(g.dn(1, 1), 5.0f);
}

TEST_F(GridReadCart, BathymetryDatasetNamingAnotherFileWarnsAndReadsTheGridFile) {
  ASSERT_EQ(grid_write_cart_file(dir / "bay_grid.h5", two_by_two()), "");
  run_cards({"GRID_FILE bay_grid.h5", "BATHYMETRY_DATASET other.h5 Grid/Datasets/Depth",
             "GRID_CELL_TYPES Grid/PROPERTIES/CellTypes"});
  ConsoleCapture cap;
  GRID_READ_CART();
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{
                             "WARNING: BATHYMETRY_DATASET names the file " + path("other.h5"),
                             "  The depth is read from the grid file " + path("bay_grid.h5")}));
  EXPECT_FLOAT_EQ(grid_def.zb(4), -3.0f);
  EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find("WARNING: BATHYMETRY_DATASET"),
            std::string::npos);
  // Naming the grid file itself is quiet.
  run_cards({"BATHYMETRY_DATASET bay_grid.h5 Grid/Datasets/Depth"});
  cap.clear();
  GRID_READ_CART();
  EXPECT_EQ(cap.output(), "");
}

// A grid file written item by item, so that its counts may disagree: ni column edges, nj row
// edges, ntypes cell types and ndepth depths.
void write_raw(const std::string& file, int ni, int nj, int ntypes, int ndepth) {
  using namespace plov;
  hid_t f = -1, g = -1, p = -1, d = -1;
  ASSERT_GT(pvCreateFile(file.c_str(), &f, true), 0);
  ASSERT_GT(pvCreateGridGroup(f, "Grid", &g), 0);
  std::vector<double> ci, cj;
  for (int m = 1; m <= ni; ++m) ci.push_back(m);
  for (int m = 1; m <= nj; ++m) cj.push_back(m);
  const std::vector<int> types(static_cast<std::size_t>(ntypes), 1);
  const std::vector<float> dep(static_cast<std::size_t>(ndepth), 1.0f);
  EXPECT_GE(pvWritePropertyDouble(g, "CoordsI", ni, ci.data(), 0), 0);
  EXPECT_GE(pvWritePropertyDouble(g, "CoordsJ", nj, cj.data(), 0), 0);
  ASSERT_GT(pvCreatePropertyGroup(g, &p), 0);
  EXPECT_GE(pvWritePropertyInt(p, "CellTypes", ntypes, types.data(), 0), 0);
  ASSERT_GT(pvCreateScalarDataset(g, "Datasets/Depth", "m", "hours", 0, &d), 0);
  EXPECT_GE(pvWriteScalarTimestep(d, 0.0, ndepth, dep.data()), 0);
  pvCloseGroup(d);
  pvCloseGroup(p);
  pvCloseGroup(g);
  pvCloseFile(f);
}

// Column and row counts that do not multiply to the cell count (3 x 2 against 5 cells).
void write_mismatched(const std::string& file) { write_raw(file, 3, 2, 5, 5); }

// The cell types are read from the property GRID_CELL_TYPES names, whatever its name: a file
// with a second set of types beside CellTypes (a dike closing cell 3 of a 2 x 2 grid)
// runs on the set the card names, and a path to no set of types stops naming that path.
TEST_F(GridReadCart, CellTypesAreReadFromThePathWritten) {
  using namespace plov;
  {
    ASSERT_EQ(grid_write_cart_file(dir / "bay_grid.h5", two_by_two()), "");
    hid_t f = -1, p = -1;
    ASSERT_GT(pvOpenFile(path("bay_grid.h5").c_str(), &f, false), 0);
    ASSERT_GT(pvOpenGroup(f, "Grid/PROPERTIES", &p), 0);
    const int dike[4] = {1, 1, 0, 1};
    EXPECT_GE(pvWritePropertyInt(p, "Dike", 4, dike, 0), 0);
    pvCloseGroup(p);
    pvCloseFile(f);
  }
  struct Case {
    std::string types;
    std::vector<int> idactive;  // of full-grid cells 1..4; empty when the read stops
    std::string message;        // the first line of the stop
    std::string detail = {};    // its second line, if any
  };
  const std::string file = path("bay_grid.h5");
  const Case cases[] = {
      {"Grid/PROPERTIES/CellTypes", {1, 2, 3, 4}, ""},
      {"Grid/PROPERTIES/Dike", {1, 2, 0, 3}, ""},
      {"Grid/PROPERTIES/Dyke",
       {},
       "ERROR: Could not read the cell types \"Grid/PROPERTIES/Dyke\" of grid file " + file},
      // CoordsI holds 2 column edges, not the 4 cells' types.
      {"Grid/CoordsI",
       {},
       "MAPPING ERROR: Grid structure is not understood by this code",
       "  Grid file " + file + ": 2 x 2 columns and rows, 2 cell types in \"Grid/CoordsI\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.types);
    GRID_DEFAULTS();
    run_cards({"GRID_FILE bay_grid.h5", "BATHYMETRY_DATASET bay_grid.h5 Grid/Datasets/Depth",
               "GRID_CELL_TYPES " + c.types});
    ConsoleCapture cap("\n");
    if (c.idactive.empty()) {
      EXPECT_THROW(GRID_READ_CART(), FatalStop);
      const auto lines = cap.lines();
      ASSERT_GE(lines.size(), 2u) << cap.output();
      EXPECT_EQ(lines[0], c.message);
      if (!c.detail.empty()) {
        EXPECT_EQ(lines[1], c.detail);
      }
      EXPECT_EQ(cap.output().find("CellTypes"), std::string::npos) << cap.output();
      continue;
    }
    GRID_READ_CART();
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(grid_def.idactive(n), c.idactive[n - 1]) << n;
  }
}

TEST_F(GridReadCart, FileErrorsNameTheFileAndPath) {
  ASSERT_EQ(grid_write_cart_file(dir / "bay_grid.h5", two_by_two()), "");
  write_mismatched(path("odd_grid.h5"));
  write_raw(path("other_depth_grid.h5"), 2, 2, 4, 6);
  test::write_file(dir / "text_grid.h5", "not a grid\n");
  const std::string good = path("bay_grid.h5");
  struct Case {
    std::string file, depthpath, typespath;
    std::string message;
    bool to_diag;
    std::vector<std::string> details = {};  // the lines after the message, if any
  };
  // A path of the BATHYMETRY_DATASET card names the depth dataset and, by its first component,
  // the grid's group: the message says so.
  const auto from_depth_path = [](const std::string& depthpath) {
    return std::vector<std::string>{
        "  The grid's group is the first component of the depth dataset's path \"" + depthpath +
            "\" of card BATHYMETRY_DATASET",
        "  Check the path: the grid's group holds CoordsI and CoordsJ, and the depth dataset lies "
        "in it"};
  };
  const Case cases[] = {
      {path("none_grid.h5"), "Grid/Datasets/Depth", "Grid/PROPERTIES/CellTypes",
       "ERROR: Could not open grid file " + path("none_grid.h5"), true},
      {path("text_grid.h5"), "Grid/Datasets/Depth", "Grid/PROPERTIES/CellTypes",
       "ERROR: Could not open grid file " + path("text_grid.h5"), true},
      {good, "", "Grid/PROPERTIES/CellTypes",
       "ERROR: No BATHYMETRY_DATASET card names the depth dataset of grid file " + good, true},
      {good, "Grid/Datasets/Depth", "",
       "ERROR: No GRID_CELL_TYPES card names the cell types of grid file " + good, true},
      {good, "Grid/Datasets/Bathy", "Grid/PROPERTIES/CellTypes",
       "ERROR: Could not read the depth dataset \"Grid/Datasets/Bathy\" of grid file " + good, true,
       from_depth_path("Grid/Datasets/Bathy")},
      {good, "Grid/Datasets/Depth", "Grid/PROPS/CellTypes",
       "ERROR: Could not read the cell-types group \"Grid/PROPS/\" of grid file " + good, true},
      {good, "Grid/Datasets/Depth", "Grid/CellTypes",
       "ERROR: Could not read the cell types \"Grid/CellTypes\" of grid file " + good, true},
      {good, "Mesh/Datasets/Depth", "Grid/PROPERTIES/CellTypes",
       "ERROR: Could not read the depth dataset \"Mesh/Datasets/Depth\" of grid file " + good, true,
       from_depth_path("Mesh/Datasets/Depth")},
      {path("odd_grid.h5"),
       "Grid/Datasets/Depth",
       "Grid/PROPERTIES/CellTypes",
       "MAPPING ERROR: Grid structure is not understood by this code",
       false,
       {"  Grid file " + path("odd_grid.h5") +
        ": 3 x 2 columns and rows, 5 cell types in \"Grid/PROPERTIES/CellTypes\""}},
      // Depths of another grid: 6 values for the 4 cells of a 2 x 2 grid.
      {path("other_depth_grid.h5"), "Grid/Datasets/Depth", "Grid/PROPERTIES/CellTypes",
       "ERROR: Could not read time step 1 of the depth dataset \"Grid/Datasets/Depth\" of grid "
       "file " +
           path("other_depth_grid.h5"),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    GRID_DEFAULTS();
    grid_def.gridfile = c.file;
    grid_def.depthpath = c.depthpath;
    grid_def.celltypespath = c.typespath;
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    ConsoleCapture cap("\n");
    EXPECT_THROW(GRID_READ_CART(), FatalStop);
    const auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 2u + c.details.size()) << cap.output();
    EXPECT_EQ(lines[0], c.message);
    for (std::size_t k = 0; k < c.details.size(); ++k) EXPECT_EQ(lines[k + 1], c.details[k]);
    EXPECT_EQ(lines.back(), "Press any key to continue.");
    const std::string diag = test::read_file(dir / "ZOR_DIAG.txt");
    EXPECT_EQ(diag.find(c.message) != std::string::npos, c.to_diag) << diag;
  }
}

// A column or row edge, or the depth of an active cell, that no grid can have stops the read
// naming the value, the property or dataset with the entry, the file and the rule (console and
// diagnostic file). An edge beyond 1e9 m would lie a million kilometres out; a depth beyond
// 12,000 m below or above the datum is deeper than the deepest ocean or higher than the highest
// mountain.
TEST_F(GridReadCart, ValuesNoGridCanHaveStopWhereTheyAreRead) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<double> coordsi, coordsj;
    std::vector<float> depth;
    std::vector<std::string> message;  // the lines before the file's
    std::string rule;                  // the line after it
  };
  const std::string not_finite =
      "  The file is damaged or was written wrongly: mend the value and run again";
  const Case cases[] = {
      {{10, inf},
       {10, 20},
       {3, 3, 3, 3},
       {"ERROR: Value inf is not a finite number", "  Entry 2 of property Grid/CoordsI"},
       not_finite},
      {{10, 20},
       {10, 1.0e30},
       {3, 3, 3, 3},
       {"ERROR: Value 1e+30 is out of range", "  Entry 2 of property Grid/CoordsJ"},
       "  A grid coordinate must lie between -1e+09 and 1e+09"},
      {{10, 20},
       {10, 20},
       {3, 3, std::nanf(""), 3},
       {"ERROR: Value nan is not a finite number",
        "  Entry 3 of dataset Grid/Datasets/Depth, time step 1"},
       not_finite},
      {{10, 20},
       {10, 20},
       {3, -12500, 3, 3},
       {"ERROR: Value -12500 is out of range",
        "  Entry 2 of dataset Grid/Datasets/Depth, time step 1"},
       "  A depth must lie between -12000 and 12000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message[0]);
    CartGridDescription grid = two_by_two();
    grid.coordsi = c.coordsi;
    grid.coordsj = c.coordsj;
    grid.depth = c.depth;
    ASSERT_EQ(grid_write_cart_file(dir / "bad_grid.h5", grid), "");
    GRID_DEFAULTS();
    grid_def.gridfile = path("bad_grid.h5");
    grid_def.depthpath = "Grid/Datasets/Depth";
    grid_def.celltypespath = "Grid/PROPERTIES/CellTypes";
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    ConsoleCapture cap("\n");
    EXPECT_THROW(GRID_READ_CART(), FatalStop);
    std::string block;
    for (const auto& l : c.message) block += l + "\n";
    block += "  File: " + path("bad_grid.h5") + "\n" + c.rule + "\n";
    EXPECT_NE(cap.output().find(block), std::string::npos) << cap.output();
    EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find(block), std::string::npos);
  }
}

// Depths at the edge of the range are taken, and the depth of a cell that takes no part is
// never looked at (a grid tool may leave anything there).
TEST_F(GridReadCart, DepthsWithinTheRangeAndOfInactiveCellsAreRead) {
  CartGridDescription grid = two_by_two();
  grid.celltypes = {1, 1, 0, 1};
  grid.depth = {12000, -12000, std::numeric_limits<float>::infinity(), 5};
  ASSERT_EQ(grid_write_cart_file(dir / "deep_grid.h5", grid), "");
  grid_def.gridfile = path("deep_grid.h5");
  grid_def.depthpath = "Grid/Datasets/Depth";
  grid_def.celltypespath = "Grid/PROPERTIES/CellTypes";
  GRID_READ_CART();
  ASSERT_EQ(grid_def.ncells, 3);
  EXPECT_EQ(grid_def.zb(1), -12000.0f);
  EXPECT_EQ(grid_def.zb(2), 12000.0f);
  EXPECT_EQ(grid_def.zb(3), -5.0f);
}

// The whole start-up chain of a Cartesian grid (cards, reader, geometry) on faulty input:
// each fault stops the run with its message on the console, and in the diagnostic file
// where that message goes there.
TEST_F(GridReadCart, StartUpErrorsOnConsoleAndDiagnosticFile) {
  ASSERT_EQ(grid_write_cart_file(dir / "bay_grid.h5", two_by_two()), "");
  CartGridDescription island = two_by_two();  // 3 x 3 with only the centre cell active
  island.coordsi = {10, 20, 30};
  island.coordsj = {10, 20, 30};
  island.celltypes = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  island.depth.assign(9, 1.0f);
  ASSERT_EQ(grid_write_cart_file(dir / "island_grid.h5", island), "");
  write_mismatched(path("odd_grid.h5"));
  const std::string paths =
      "BATHYMETRY_DATASET bay_grid.h5 Grid/Datasets/Depth\n"
      "GRID_CELL_TYPES Grid/PROPERTIES/CellTypes\n";
  struct Case {
    std::string cards;
    std::vector<std::string> message;
    bool to_diag;
  };
  const Case cases[] = {
      {"GRID_FILE odd_grid.h5\n" + paths,
       {"MAPPING ERROR: Grid structure is not understood by this code"},
       false},
      {"GRID_FILE island_grid.h5\n" + paths,
       {"ERROR: Invalid ocean cell at i=     2 j=     2"},
       true},
      {"GRID_FILE bay_grid.h5\n" + paths +
           "HORIZONTAL_PROJECTION_BEGIN\nCOORDINATE_UNITS FEET\nHORIZONTAL_PROJECTION_END\n",
       {"ERROR: Input horizontal units must be meters"},
       true},
      {"GRID_FILE bay_grid.h5\n" + paths +
           "HORIZONTAL_PROJECTION_BEGIN\nCOORDINATE_DATUM WGS84\nHORIZONTAL_PROJECTION_END\n",
       {"ERROR: Invalid Input Horizontal Coordinate Datum: ", "WGS84"},
       false},
      {"GRID_FILE bay_grid.h5\n" + paths +
           "VERTICAL_PROJECTION_BEGIN\nDATUM NAVD\nVERTICAL_PROJECTION_END\n",
       {"ERROR: Invalid Input Vertical Coordinate Datum: ", "NAVD"},
       true},
      {"GRID_FILE missing_grid.h5\n" + paths,
       {"ERROR: Could not open grid file " + path("missing_grid.h5")},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message[0]);
    GRID_DEFAULTS();
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    ConsoleCapture cap("\n");
    EXPECT_THROW(
        {
          card_file_set_text(dir / "bay.zrcards", c.cards);
          std::string line;
          while (card_next_line(line)) {
            bool found = false;
            GRID_CARDS(list_items(line)[0].text, found);
          }
          GRID_READ_CART();
          GRID_GEOMETRY_CART();
        },
        FatalStop);
    const std::string out = cap.output();
    std::string block;
    for (const auto& l : c.message) block += l + "\n";
    EXPECT_NE(out.find(block), std::string::npos) << out;
    const std::string diag = test::read_file(dir / "ZOR_DIAG.txt");
    EXPECT_EQ(diag.find(block) != std::string::npos, c.to_diag) << diag;
  }
}

// ---- Coordinate data of the grid file ----

struct Coords {
  int hunits = -1, vunits = -1, vdatum = -1;  // -1: attribute not written
  std::string wkt;
};

void write_grid_with_coords(const std::string& file, const Coords* c) {
  CartGridDescription s;
  s.coordsi = {10};
  s.coordsj = {10};
  s.celltypes = {1};
  s.depth = {1};
  ASSERT_EQ(grid_write_cart_file(file, s), "");
  if (!c) return;
  using namespace plov;
  hid_t f = -1, g = -1, cg = -1;
  ASSERT_GT(pvOpenFile(file.c_str(), &f, false), 0);
  ASSERT_GT(pvOpenGroup(f, "Grid", &g), 0);
  ASSERT_GT(pvCreateCoordinateGroup(g, &cg), 0);
  if (c->hunits >= 0) {
    EXPECT_GE(pvWriteHorizontalUnits(cg, c->hunits), 0);
  }
  if (c->vunits >= 0) {
    EXPECT_GE(pvWriteVerticalUnits(cg, c->vunits), 0);
  }
  if (c->vdatum >= 0) {
    EXPECT_GE(pvWriteVerticalDatum(cg, c->vdatum), 0);
  }
  if (!c->wkt.empty()) {
    EXPECT_GE(pvWriteWkt(cg, c->wkt.c_str()), 0);
  }
  pvCloseGroup(cg);
  pvCloseGroup(g);
  pvCloseFile(f);
}

// Writes a one-cell grid file with the coordinate data (none for nullptr) and reads its
// coordinate system into grid_def.
void read_coordinates(const std::string& file, const Coords* c) {
  grid_def.gridfile = file;
  grid_def.celltypespath = "Grid/PROPERTIES/CellTypes";
  write_grid_with_coords(file, c);
  PROJ_READ_PLOV();
}

const char* kUtmWkt =
    "PROJCS[\"UTM_Zone_18_Northern_Hemisphere\",GEOGCS[\"GCS_North_American_1983\","
    "DATUM[\"D_NORTH_AMERICAN_1983\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],UNIT[\"Meter\",1.0]]";

TEST_F(GridReadCart, CoordinateDataFillsTheProjectionRecord) {
  struct Case {
    std::string name;
    Coords coords;
    int hdatum, hsystem, zone, hunits, vdatum, vunits;
    std::string hprojstr, vprojstr;
  };
  const std::string pretty =
      "PROJCS [ \"NAD83_Maryland\" ,\n  GEOGCS [\"GCS\",\n    DATUM [ \"NAD83\" ,\n"
      "      SPHEROID[\"GRS_1980\",6378137.0,298.257222101]]]]";
  // Record before: datum 2, system 22, zone 0, units 2, vertical datum 9, vertical units 2.
  const Case cases[] = {
      {"UTM", {2, 0, 2, kUtmWkt}, 1, 1, 18, 2, 7, 1, "\"NAD83, UTM, 18, m\"", "\"NAVD88, US ft\""},
      {"state plane, spaced text",
       {1, 1, 1, pretty},
       1,
       2,
       1900,
       6,  // INTL_FEET
       8,
       1,
       "\"NAD83, State Plane, Maryland, Intl ft\"",
       "\"NGVD29, Intl ft\""},
      {"units 5 are metres, datum in other case unknown",
       {5, 2, 0,
        "PROJCS[\"UTM_Zone_9_X\",GEOGCS[\"G\",DATUM[\"D_North_American_1983\","
        "SPHEROID[\"S\",1,1]]]]"},
       2,
       1,
       9,
       2,
       9,
       2,
       "\", UTM, 9, m\"",
       "\"Local, m\""},
      {"no text", {0, 7, 5, ""}, 2, 22, 0, 1, 9, 2, "\", , , US ft\"", "\", \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GRID_DEFAULTS();
    read_coordinates(path("c_grid.h5"), &c.coords);
    const auto& p = grid_def.gridproj;
    EXPECT_EQ(p.hdatum, c.hdatum);
    EXPECT_EQ(p.hsystem, c.hsystem);
    EXPECT_EQ(p.zone, c.zone);
    EXPECT_EQ(p.hunits, c.hunits);
    EXPECT_EQ(p.vdatum, c.vdatum);
    EXPECT_EQ(p.vunits, c.vunits);
    EXPECT_EQ(grid_def.hprojstr, c.hprojstr);
    EXPECT_EQ(grid_def.vprojstr, c.vprojstr);
  }
}

// Texts whose system or zone cannot be made out leave those fields of the record as they were
// (zone 7 and system LOCAL here); what was read still shows in the description.
TEST_F(GridReadCart, UnknownSystemOrZoneKeepsTheRecordsValues) {
  struct Case {
    std::string name, wkt;
    int hdatum, hsystem, zone;
    std::string hprojstr;
  };
  const Case cases[] = {
      {"state-plane zone not in the table",
       "PROJCS[\"NAD27_Atlantis\",GEOGCS[\"G\",DATUM[\"NAD27\",SPHEROID[\"S\",1,1]]]]", 0, 2, 7,
       "\"NAD27, State Plane, Atlantis, m\""},
      {"UTM zone that is no number", "PROJCS[\"UTM_Zone_X\",GEOGCS[\"G\"]]", 2, 1, 7,
       "\", UTM, X, m\""},
      {"geographic text without a projected system",
       "GEOGCS[\"GCS_North_American_1983\",DATUM[\"D_NORTH_AMERICAN_1983\","
       "SPHEROID[\"GRS_1980\",6378137.0,298.257222101]]]",
       1, 22, 7, "\"NAD83, , , m\""},
      {"PROJCS and DATUM without their bracketed names", "PROJCS DATUM GEOGCS", 2, 22, 7,
       "\", , , m\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GRID_DEFAULTS();
    grid_def.gridproj.zone = 7;
    const Coords coords{2, 2, 2, c.wkt};
    read_coordinates(path("c_grid.h5"), &coords);
    const auto& p = grid_def.gridproj;
    EXPECT_EQ(p.hdatum, c.hdatum);
    EXPECT_EQ(p.hsystem, c.hsystem);
    EXPECT_EQ(p.zone, c.zone);
    EXPECT_EQ(grid_def.hprojstr, c.hprojstr);
    EXPECT_EQ(grid_def.vprojstr, "\"NAVD88, m\"");
  }
}

TEST_F(GridReadCart, GridWithoutCoordinateDataIsLocalInMetres) {
  GRID_DEFAULTS();
  grid_def.gridproj.hsystem = 1;  // left as it was
  grid_def.gridproj.zone = 18;
  read_coordinates(path("c_grid.h5"), nullptr);
  EXPECT_EQ(grid_def.hprojstr, "\"Local, m\"");
  EXPECT_EQ(grid_def.vprojstr, "\"Local, m\"");
  EXPECT_EQ(grid_def.gridproj.hsystem, 1);
  EXPECT_EQ(grid_def.gridproj.zone, 18);
  EXPECT_EQ(grid_def.gridproj.hunits, 2);
}

// A grid group that the file does not hold counts as a grid without coordinate data; a grid
// file that is not there stops the run naming it.
TEST_F(GridReadCart, CoordinateReaderWithoutGridGroupOrFile) {
  const Coords coords{2, 2, 2, kUtmWkt};
  write_grid_with_coords(path("c_grid.h5"), &coords);
  GRID_DEFAULTS();
  grid_def.gridfile = path("c_grid.h5");
  grid_def.celltypespath = "Mesh/PROPERTIES/CellTypes";
  PROJ_READ_PLOV();
  EXPECT_EQ(grid_def.hprojstr, "\"Local, m\"");
  EXPECT_EQ(grid_def.gridproj.hsystem, 22);

  grid_def.gridfile = path("none_grid.h5");
  ConsoleCapture cap("\n");
  EXPECT_THROW(PROJ_READ_PLOV(), FatalStop);
  EXPECT_EQ(cap.lines().front(), "ERROR: Could not open grid file " + path("none_grid.h5"));
}

}  // namespace
}  // namespace zor
