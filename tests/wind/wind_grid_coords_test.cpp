// Wind-grid placement: size and spacing from an Oceanweather header, fixed for blended sea
// winds, from the cards or a coordinate file; conversion into the flow grid's system; the
// debug dump.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wind/wind_def.h"
#include "wind/wind_grid.h"

namespace zor {
namespace {

proj_type geographic(int hunits = kUnitDegrees) {
  proj_type p;
  p.hdatum = kDatumNad83;
  p.hsystem = kSysGeographic;
  p.hunits = hunits;
  return p;
}

class WindGridCoords : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    grid_def = GridDef{};
    wind_def = WindDef{};
    diag_set_path(dir / "ZOR_DIAG.txt");
    diag_create();
  }
  void TearDown() override { diag_set_path({}); }
  // The stop message of a run of WIND_GRID_COORDS that must stop.
  std::string stops() {
    ConsoleCapture cap;
    EXPECT_THROW(WIND_GRID_COORDS(), FatalStop);
    return cap.output();
  }
  test::TempDir dir;
};

// Oceanweather header of the first snapshot: rows in columns 6-9, columns in 16-19, spacings
// in 23-28 and 32-37, southern row in 44-49, western column in 58-63.
std::string owi_file(const char* rows, const char* cols, const char* dx, const char* dy,
                     const char* south, const char* west) {
  char h[128];
  std::snprintf(h, sizeof h, "iLat=%4siLong=%4sDX=%6sDY=%6sSWLat=%-8sSWLon=%-8sDT=200509010000",
                rows, cols, dx, dy, south, west);
  return std::string("Oceanweather WIN/PRE Format  2005090100  2005090200\n") + h + "\n";
}

TEST_F(WindGridCoords, OceanweatherHeaderPlacesTheGrid) {
  struct Case {
    const char* what;
    std::string file;
    int ni, nj;
    float y1, x1, dy, dx;
  };
  const std::vector<Case> cases = {
      {"decimal points", owi_file("41", "61", "0.2500", "0.2500", "22.00000", "-82.0000"), 41, 61,
       32.0f, -82.0f, 0.25f, 0.25f},
      // Without a decimal point the last four digits of a field are decimals.
      {"implied decimals", owi_file("5", "3", "5000", "2500", "300000", "-80000"), 5, 3, 31.0f,
       -8.0f, 0.25f, 0.5f},
      // Blank lines may stand before a header, the first and the file header's too.
      {"blank lines before the headers",
       "\n  \n" +
           [] {
             std::string f = owi_file("41", "61", "0.2500", "0.2500", "22.00000", "-82.0000");
             return f.insert(f.find('\n') + 1, "\n\t\n");
           }(),
       41, 61, 32.0f, -82.0f, 0.25f, 0.25f},
  };
  grid_def.gridproj = geographic();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wind_def = WindDef{};
    auto& w = wind_def;
    w.wndfldkind = kWndOceanweather;
    w.wndfile = (dir / "storm.win").string();
    test::write_file(w.wndfile, c.file);
    WIND_GRID_COORDS();
    EXPECT_EQ(w.niwnd, c.ni);
    EXPECT_EQ(w.njwnd, c.nj);
    EXPECT_FLOAT_EQ(w.wndgrd[0], c.y1);
    EXPECT_FLOAT_EQ(w.wndgrd[1], c.x1);
    EXPECT_FLOAT_EQ(w.wndgrd[2], c.dy);
    EXPECT_FLOAT_EQ(w.wndgrd[3], c.dx);
    EXPECT_EQ(w.wndproj.hsystem, kSysGeographic);
    EXPECT_EQ(w.wndproj.hdatum, kDatumNad83);
    EXPECT_EQ(w.wndproj.hunits, kUnitDegrees);
    // Row 1 is the northern row, column 1 the western one.
    EXPECT_FLOAT_EQ(w.ywnd(1, 1), c.y1);
    EXPECT_FLOAT_EQ(w.ywnd(c.ni, 1), c.y1 - (c.ni - 1) * c.dy);
    EXPECT_FLOAT_EQ(w.xwnd(1, 1), c.x1);
    EXPECT_FLOAT_EQ(w.xwnd(1, c.nj), c.x1 + (c.nj - 1) * c.dx);
  }
}

TEST_F(WindGridCoords, UnreadableOceanweatherHeaderStops) {
  struct Case {
    const char* what;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"letters for the rows", owi_file("4x", "61", "0.2500", "0.2500", "22.00000", "-82.0000")},
      {"line too short", "header\niLat=  41iLong=  61DX=0.2500\n"},
      {"no snapshot header", "header only\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wind_def = WindDef{};
    wind_def.wndfldkind = kWndOceanweather;
    wind_def.wndfile = (dir / "bad.win").string();
    test::write_file(wind_def.wndfile, c.file);
    const std::string out = stops();
    EXPECT_NE(out.find("ERROR: "), std::string::npos);
    EXPECT_NE(out.find(wind_def.wndfile), std::string::npos) << out;
    EXPECT_NE(out.find("Line 2"), std::string::npos) << out;
  }
}

TEST_F(WindGridCoords, BlendedSeaWindsGridIsFixed) {
  grid_def.gridproj = geographic();
  auto& w = wind_def;
  w.wndfldkind = kWndBlendedSea;
  WIND_GRID_COORDS();
  EXPECT_EQ(w.niwnd, 1440);
  EXPECT_EQ(w.njwnd, 719);
  EXPECT_FLOAT_EQ(w.ywnd(1, 1), 89.75f);
  EXPECT_FLOAT_EQ(w.ywnd(2, 1), 89.5f);
  EXPECT_FLOAT_EQ(w.xwnd(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(w.xwnd(1, 719), 179.5f);
}

TEST_F(WindGridCoords, CardPlacementAndGridSizeCheck) {
  auto& w = wind_def;
  w.wndfldkind = kWndWindPressure;
  w.niwnd = 3;
  w.njwnd = 4;
  w.wndgrd = {100.0f, 10.0f, 5.0f, 2.0f};
  WIND_GRID_COORDS();  // both in the default local system: no conversion
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) {
      EXPECT_FLOAT_EQ(w.xwnd(i, j), 10.0f + 2.0f * (j - 1));
      EXPECT_FLOAT_EQ(w.ywnd(i, j), 100.0f - 5.0f * (i - 1));
    }

  for (const auto& [ni, nj] : {std::pair{0, 4}, std::pair{3, 0}}) {
    wind_def.niwnd = ni;
    wind_def.njwnd = nj;
    EXPECT_NE(stops().find("ERROR: Must specify wind grid size"), std::string::npos);
  }
}

TEST_F(WindGridCoords, CoordinateFile) {
  auto& w = wind_def;
  w.wndfldkind = kWndStressPressure;
  w.niwnd = 2;
  w.njwnd = 2;
  w.wndxyon = true;
  w.wndxyfile = "points.xy";  // no directory: beside the card file
  // Records j fastest; what follows the two values is ignored; a record may span two lines.
  test::write_file(dir / "points.xy", "1 2 extra\n3\n4\n5,6\n7 8\n");
  WIND_GRID_COORDS();
  EXPECT_EQ(w.xwnd(1, 1), 1.0f);
  EXPECT_EQ(w.ywnd(1, 1), 2.0f);
  EXPECT_EQ(w.xwnd(1, 2), 3.0f);
  EXPECT_EQ(w.ywnd(1, 2), 4.0f);
  EXPECT_EQ(w.xwnd(2, 1), 5.0f);
  EXPECT_EQ(w.ywnd(2, 2), 8.0f);

  struct Case {
    const char* text;  // nullptr: no file
    const char* says;
  };
  for (const Case& c :
       {Case{nullptr, "ERROR: Wind location file: "},
        Case{"1 2\n3 4\n5 6\n", "line 3: the file ends before the point"},
        Case{"1 2\n3 4\n5 y\n7 8\n", "line 3: unreadable value"},
        // a decimal comma leaves the y over; a number after the y
        Case{"1 2\n3,5 4\n5 6\n7 8\n", "Point record 2 on line 2 of "},
        Case{"1 2 9\n3 4\n5 6\n7 8\n", "Point record 1 on line 1 of "},
        // a record written twice moves every later point by one place
        Case{"1 2\n3 4\n3 4\n5 6\n7 8\n",
             "line 5: a record after the 4 points of the 2 x 2 wind grid"},
        // a coordinate beyond sense
        Case{"1 2\n1e30 4\n5 6\n7 8\n", "line 2: coordinate 1e+30 is out of range"}}) {
    SCOPED_TRACE(c.says);
    std::filesystem::remove(dir / "points.xy");
    if (c.text) test::write_file(dir / "points.xy", c.text);
    const std::string out = stops();
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_NE(out.find(run_def.flowpath + "points.xy"), std::string::npos) << out;
  }
}

proj_type utm(int zone) {
  proj_type p;
  p.hdatum = kDatumNad83;
  p.hsystem = kSysUtm;
  p.zone = zone;
  p.hunits = kUnitMeters;
  return p;
}

TEST_F(WindGridCoords, ConvertedUnlessTheSystemsAgreeFully) {
  // Point (2, 1) of a 2 x 2 wind grid, converted into the flow grid's system. Hand values:
  // lon -75 on the equator is the central meridian of UTM zone 18 (500000, 0); in zone 17
  // it lies 6 degrees east of the central meridian, on the equator
  //   E = 500000 + k0 a (A + (1 + C) A^3/6 + ...),  A = 6 pi/180,  C = e'^2 = 0.0067395,
  // 500000 + 0.9996 x 6378137 x 0.1049133 = 1168882 m, and N stays 0.
  struct Case {
    const char* what;
    proj_type wind, flow;
    std::array<float, 4> wndgrd;
    double x, y, tol;
  };
  const std::vector<Case> cases = {
      {"same record", geographic(), geographic(), {1.0f, -75.0f, 1.0f, 2.0f}, -75.0, 0.0, 0.0},
      {"geographic to UTM", geographic(), utm(18), {1.0f, -75.0f, 1.0f, 2.0f}, 500000.0, 0.0, 1.0},
      {"same system code, other zone",
       utm(18),
       utm(17),
       {1000.0f, 500000.0f, 1000.0f, 1000.0f},
       1168882.0,
       0.0,
       100.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wind_def = WindDef{};
    auto& w = wind_def;
    w.wndfldkind = kWndWindPressure;
    w.niwnd = 2;
    w.njwnd = 2;
    w.wndgrd = c.wndgrd;
    w.wndproj = c.wind;
    grid_def.gridproj = c.flow;
    WIND_GRID_COORDS();
    EXPECT_NEAR(w.xwnd(2, 1), c.x, c.tol);
    EXPECT_NEAR(w.ywnd(2, 1), c.y, c.tol);
  }
  // Only the units differ: the points cannot stay as they are; degrees become arc seconds.
  wind_def = WindDef{};
  auto& w = wind_def;
  w.wndfldkind = kWndWindPressure;
  w.niwnd = 2;
  w.njwnd = 2;
  w.wndgrd = {40.0f, -75.0f, 0.5f, 0.25f};
  w.wndproj = geographic();
  grid_def.gridproj = geographic(kUnitSeconds);
  WIND_GRID_COORDS();
  EXPECT_NEAR(w.xwnd(2, 1), -75.0 * 3600.0, 0.05);
  EXPECT_NEAR(w.ywnd(2, 1), 39.5 * 3600.0, 0.05);
  EXPECT_NEAR(w.xwnd(1, 2), -74.75 * 3600.0, 0.05);
  // Units that do not measure the system stop the run.
  w.wndproj = geographic();
  grid_def.gridproj = geographic(kUnitMeters);
  EXPECT_NE(stops().find("ERROR: GEOGRAPHIC coordinates cannot be in METERS"), std::string::npos);
}

TEST_F(WindGridCoords, DebugDumpBesideTheCardFile) {
  auto& w = wind_def;
  w.wndfldkind = kWndWindPressure;
  w.niwnd = 2;
  w.njwnd = 3;
  w.wndgrd = {50.0f, 0.5f, 10.0f, 1.0f};
  run_def.debugmode = true;
  WIND_GRID_COORDS();
  std::istringstream in(test::read_file(dir / "wind_grid.xyz"));
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    double a, b, z;
    ASSERT_TRUE(ls >> a >> b >> z) << line;
    rows.push_back({a, b, z});
  }
  // i = 1..2, j = 1..3 with j fastest.
  const std::vector<std::vector<double>> want = {{0.5, 50, 0}, {1.5, 50, 0}, {2.5, 50, 0},
                                                 {0.5, 40, 0}, {1.5, 40, 0}, {2.5, 40, 0}};
  EXPECT_EQ(rows, want);
}

}  // namespace
}  // namespace zor
