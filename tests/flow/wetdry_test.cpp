// Wetting and drying on small depth maps: the depth test, the ghost flags, the removal rules
// of both rule sets (against a plain serial reading of the rules), the ponding fill, the
// corner flag, the start of newly wetted cells and the faces whose wet state changed.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr float kDry = -1.0f;  // depth of a dry cell in the maps (bed 1 m above the level 0)

class WetDry : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.runmode = 2;
    hydro_def = HydroDef{};
    hydro_def.hmin5 = 5.0f * hydro_def.hmin;
    hydro_def.hmin2 = 2.0f * hydro_def.hmin;
    hydro_def.ponding = true;
    bnd_def = BndDef{};
  }
  void TearDown() override { omp_set_num_threads(1); }

  // Cartesian grid of unit cells from a depth map given north row first; each character is
  // looked up in the legend (depth in m, kDry for dry land). Every ghost cell is behind a wall
  // and has the bed of its cell, the level is 0 everywhere.
  void make_map(const std::vector<std::string>& rows, const std::map<char, float>& legend) {
    const int nr = static_cast<int>(rows.size()), nc = static_cast<int>(rows[0].size());
    test::make_cartesian(std::vector<double>(nc, 1.0), std::vector<double>(nr, 1.0));
    bnd_def = BndDef{};
    flow_def = FlowDef{};
    HYDRO_ALLOC();
    INTP_FACE_WEIGHTS();
    auto& g = grid_def;
    for (int r = 1; r <= nr; ++r)
      for (int c = 1; c <= nc; ++c) g.zb(test::cart_cell(c, r)) = -legend.at(rows[nr - r][c - 1]);
    ghosts_follow_cells();
    close_ghost_faces();
  }
  // Ghost cells take the bed of their cell, as the grid readers do.
  static void ghosts_follow_cells() {
    auto& g = grid_def;
    for (int i = 1; i <= g.ncells; ++i)
      for (int k = 1; k <= g.ncface(i); ++k)
        if (g.cell2cell(i, k) > g.ncells) g.zb(g.cell2cell(i, k)) = g.zb(i);
  }
  // Every face towards a ghost cell that no boundary string opens becomes a wall face.
  static void close_ghost_faces() {
    auto& g = grid_def;
    auto& b = bnd_def;
    std::vector<std::pair<int, int>> walls;
    for (int i = 1; i <= g.ncells; ++i)
      for (int k = 1; k <= g.ncface(i); ++k) {
        if (g.cell2cell(i, k) <= g.ncells) continue;
        bool open = false;
        for (int s = 1; s <= b.nbndstr; ++s)
          for (int j = 1; j <= b.bndstr(s).ncells; ++j)
            open = open || (b.bndstr(s).cells(j) == i && b.bndstr(s).faces(j) == k);
        if (!open) walls.push_back({i, k});
      }
    b.nwallface = static_cast<int>(walls.size());
    b.wallcell.resize(b.nwallface, 0);
    b.wallface.resize(b.nwallface, 0);
    for (int j = 1; j <= b.nwallface; ++j) {
      b.wallcell(j) = walls[j - 1].first;
      b.wallface(j) = walls[j - 1].second;
    }
  }
  // One boundary string opening the given faces of the given cells.
  static void open_string(const std::vector<std::pair<int, int>>& cellfaces) {
    auto& b = bnd_def;
    b.nbndstr = 1;
    b.bndstr.resize(1);
    auto& s = b.bndstr(1);
    s.code = 2;
    s.ncells = static_cast<int>(cellfaces.size());
    s.cells.resize(s.ncells, 0);
    s.faces.resize(s.ncells, 0);
    for (int j = 1; j <= s.ncells; ++j) {
      s.cells(j) = cellfaces[j - 1].first;
      s.faces(j) = cellfaces[j - 1].second;
    }
    close_ghost_faces();
  }
  // The wet pattern of the computational cells, north row first, '#' wet and '.' dry.
  static std::vector<std::string> pattern() {
    const auto& g = grid_def;
    std::vector<std::string> rows(g.ncellsj, std::string(g.ncellsi, '.'));
    for (int r = 1; r <= g.ncellsj; ++r)
      for (int c = 1; c <= g.ncellsi; ++c)
        if (flow_def.iwet(test::cart_cell(c, r)) == 1) rows[g.ncellsj - r][c - 1] = '#';
    return rows;
  }
};

// The depth test: wet from a depth of exactly hmin, dry below with h = hmin.
TEST_F(WetDry, DepthAgainstDryingDepth) {
  struct Case {
    float level, bed;  // m
    int wet;
    float h;
  };
  // 0.25 m keeps p/9.81 exact, so the depth of the middle case is exactly hmin.
  const Case cases[] = {
      {0.25f, 0.0f, 1, 0.25f},   // depth = hmin: wet
      {0.25f, 0.01f, 0, 0.25f},  // 0.24 m: dry, h = hmin
      {0.5f, -1.5f, 1, 2.0f},    // deep
      {0.0f, 3.0f, 0, 0.25f},    // bed above the water
  };
  for (const Case& c : cases) {
    make_map({"DDD", "DDD", "DDD"}, {{'D', 2.0f}});
    hydro_def.hmin = 0.25f;
    hydro_def.narrowchan = true;
    const int mid = test::cart_cell(2, 2);
    flow_def.p.fill(0.0f);
    flow_def.p(mid) = 9.81f * c.level;
    grid_def.zb(mid) = c.bed;
    FLOW_WETDRY();
    EXPECT_EQ(flow_def.iwet(mid), c.wet) << "level " << c.level << " bed " << c.bed;
    EXPECT_FLOAT_EQ(flow_def.h(mid), c.h) << "level " << c.level << " bed " << c.bed;
  }
}

// The two questions the wet/dry state answers stay apart once the step has moved the levels:
// the mask (wet in the step, fixed through it), the record's flag (wet in the step and still
// passing the depth test at its end), and the water held (max(0, level - bed), whatever the
// flags and the working depth say). A row of four 1 m cells, bed at -0.25 m, hmin 0.25 m
// (levels that are powers of two keep p/9.81 exact), all wet at the start of the step; the step
// then leaves them at the levels below. The ghost behind the west wall is dry and keeps its
// flag in the record.
TEST_F(WetDry, MaskRecordAndWaterHeldAnswerApart) {
  make_map({"DDDD"}, {{'D', 0.25f}});
  hydro_def.hmin = 0.25f;
  hydro_def.narrowchan = true;
  flow_def.p.fill(0.0f);
  FLOW_WETDRY();
  struct Case {
    const char* name;
    float level;  // m, over the bed at -0.25 m
    bool record_wet;
    float held;  // m
  };
  const Case cases[] = {
      {"deep", 0.5f, true, 0.75f},
      {"exactly the drying depth", 0.0f, true, 0.25f},
      {"drained below the drying depth", -0.125f, false, 0.125f},
      {"drawn below its bed", -0.5f, false, 0.0f},
  };
  for (int c = 1; c <= 4; ++c) flow_def.p(test::cart_cell(c, 1)) = 9.81f * cases[c - 1].level;
  for (int c = 1; c <= 4; ++c) {
    const int i = test::cart_cell(c, 1);
    const Case& e = cases[c - 1];
    EXPECT_TRUE(cell_wet(i)) << e.name << ": the mask stands through the step";
    EXPECT_EQ(wet_at_record(i), e.record_wet) << e.name;
    EXPECT_FLOAT_EQ(water_held(i), e.held) << e.name;
    EXPECT_EQ(holds_water(i), e.held > 0.0f) << e.name;
    // the working depth is not the water held: it never falls below hmin
    EXPECT_GE(flow_def.h(i), hydro_def.hmin) << e.name;
  }
  const int west = test::cart_cell(1, 1);
  int ghost = 0;
  for (int k = 1; k <= grid_def.ncface(west); ++k)
    if (grid_def.idirface(west, k) == kWest) ghost = grid_def.cell2cell(west, k);
  ASSERT_GT(ghost, grid_def.ncells);
  EXPECT_FALSE(cell_wet(ghost));
  EXPECT_FALSE(wet_at_record(ghost));
  // A dry cell's level set on its bed (FLOW_WETDRY) is not below the bed and holds nothing.
  flow_def.p(west) = 9.81f * -2.0f;
  FLOW_WETDRY();
  EXPECT_FALSE(cell_wet(west));
  EXPECT_FALSE(level_below_bed(flow_def.p(west), grid_def.zb(west)));
  EXPECT_EQ(water_held(west), 0.0f);
  EXPECT_FALSE(wet_at_record(west));
}

// A dry cell holds no water below its bed: its level at the present, previous and (three-level
// scheme) second previous time level is raised to the bed; a level above the bed, water
// shallower than the drying depth or a cell dried by a removal rule, is kept, and so are the
// levels of wet cells. The middle cell of a 3 x 3 basin 2 m deep, the water at the datum.
TEST_F(WetDry, DryCellsStandOnTheirBed) {
  struct Case {
    const char* what;
    float bed, level, level1, level2;  // m; the levels of the middle cell
    bool isolated;                     // the other cells dry: the middle one is removed
    int wet;                           // expected flag
    float after, after1, after2;       // expected levels (m)
  };
  const Case cases[] = {
      {"below its bed", 0.2f, 0.0f, -0.1f, -0.3f, false, 0, 0.2f, 0.2f, 0.2f},
      {"shallower than hmin", 0.2f, 0.23f, 0.21f, 0.1f, false, 0, 0.23f, 0.21f, 0.2f},
      {"isolated", -1.0f, 0.5f, 0.5f, 0.5f, true, 0, 0.5f, 0.5f, 0.5f},
      {"wet", -1.0f, 0.0f, -0.5f, -0.7f, false, 1, 0.0f, -0.5f, -0.7f},
  };
  for (const bool three_levels : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (three_levels ? ", three levels" : ""));
      run_def.ntlev = three_levels ? 2 : 1;
      make_map({"DDD", "DDD", "DDD"}, {{'D', 2.0f}});
      hydro_def.narrowchan = true;
      auto& f = flow_def;
      auto& g = grid_def;
      const int mid = test::cart_cell(2, 2);
      if (c.isolated)
        for (int i = 1; i <= g.ncells; ++i) g.zb(i) = 1.0f;
      g.zb(mid) = c.bed;
      f.p(mid) = 9.81f * c.level;
      f.p1(mid) = 9.81f * c.level1;
      if (three_levels) f.p2(mid) = 9.81f * c.level2;
      FLOW_WETDRY();
      EXPECT_EQ(f.iwet(mid), c.wet);
      EXPECT_FLOAT_EQ(f.p(mid), 9.81f * c.after);
      EXPECT_FLOAT_EQ(f.p1(mid), 9.81f * c.after1);
      if (three_levels) {
        EXPECT_FLOAT_EQ(f.p2(mid), 9.81f * c.after2);
      }
      // The dry land around a removed cell stands on its bed 1 m above the datum.
      if (c.isolated) {
        EXPECT_FLOAT_EQ(f.p(test::cart_cell(1, 1)), 9.81f * 1.0f);
      }
    }
  }
}

// Levels read from a file: a cell whose level lies below its bed starts dry on the bed, and one
// warning gives the number of such cells and the file; a level on or above the bed is kept.
TEST_F(WetDry, LevelsReadBelowTheBedGoToTheBed) {
  struct Case {
    std::vector<float> beds, levels;  // cells 1..3 of a row (m)
    const char* warning;              // "" for none
  };
  const Case cases[] = {
      {{-1.0f, 0.5f, 0.25f},
       {0.0f, 0.0f, 0.25f},
       " WARNING: 1 cell has a water level below its bed in run/ic.h5\n"
       "  It starts dry, with the water level on the bed\n"},
      {{0.3f, 0.5f, 0.1f},
       {0.0f, -0.2f, 0.0f},
       " WARNING: 3 cells have a water level below their bed in run/ic.h5\n"
       "  They start dry, with the water level on the bed\n"},
      {{-1.0f, -2.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    make_map({"DDD"}, {{'D', 1.0f}});
    auto& f = flow_def;
    auto& g = grid_def;
    f.p1.fill(0.0f);
    for (int i = 1; i <= 3; ++i) {
      g.zb(i) = c.beds[i - 1];
      f.p(i) = 9.81f * c.levels[i - 1];
      f.eta(i) = c.levels[i - 1];
    }
    ConsoleCapture con;
    levels_read_onto_bed("run/ic.h5");
    EXPECT_EQ(con.output(), c.warning);
    for (int i = 1; i <= 3; ++i) {
      const float expect = std::max(c.levels[i - 1], c.beds[i - 1]);
      EXPECT_FLOAT_EQ(f.p(i), 9.81f * expect) << "cell " << i;
      EXPECT_FLOAT_EQ(f.eta(i), expect) << "cell " << i;
      EXPECT_FLOAT_EQ(f.p1(i), 9.81f * std::max(0.0f, c.beds[i - 1])) << "cell " << i;
    }
  }
}

// The wetting front on a channel two cells wide with the water in the first column: the dry
// cell beside it opens when the water stands at least hmin above that cell's bed, and starts
// at the drying depth; one call moves the front by one column only, and the wetting and
// drying alone never moves it.
TEST_F(WetDry, FrontOpensWhereTheWaterStandsHminAboveTheBedOneColumnPerCall) {
  struct Case {
    float level, bed;   // level of the water in column 1, bed of column 2 (m)
    const char* after;  // wet pattern of a row after the front and the wetting and drying
  };
  // hmin = 0.05 m; column 1 has its bed at 0; the beds of columns 3 and 4 are at 0.
  const Case cases[] = {
      {0.30f, 0.00f, "##.."},  // 0.30 m above the bed
      {0.30f, 0.25f, "##.."},  // exactly hmin above it
      {0.30f, 0.26f, "#..."},  // 0.04 m above it
      {1.50f, 0.13f, "##.."},  // g (0.13 + hmin) / g - 0.13 rounds below hmin in floats
      {0.04f, 0.00f, "...."},  // the water itself below hmin: nothing beside it opens
  };
  for (const Case& c : cases) {
    make_map({"....", "...."}, {{'.', 0.0f}});
    hydro_def.hmin = 0.05f;
    hydro_def.narrowchan = true;
    auto& f = flow_def;
    auto& g = grid_def;
    f.p.fill(0.0f);
    for (int r = 1; r <= 2; ++r) {
      f.p(test::cart_cell(1, r)) = 9.81f * c.level;
      g.zb(test::cart_cell(2, r)) = c.bed;
      f.p(test::cart_cell(2, r)) = 9.81f * c.bed;  // dry: level on the bed
    }
    ghosts_follow_cells();
    FLOW_WETDRY();
    const std::string before = c.level < 0.05f ? "...." : "#...";
    EXPECT_EQ(pattern(), std::vector<std::string>(2, before)) << "level " << c.level;
    FLOW_WETDRY();
    EXPECT_EQ(pattern(), std::vector<std::string>(2, before)) << "level " << c.level;
    wet_the_front();
    FLOW_WETDRY();
    EXPECT_EQ(pattern(), std::vector<std::string>(2, c.after))
        << "level " << c.level << " bed " << c.bed;
    const int c2 = test::cart_cell(2, 1);
    if (c.after[1] == '#') {
      EXPECT_GE(f.h(c2), 0.05f);
      EXPECT_NEAR(f.p(c2) / 9.81f, c.bed + 0.05f, 1e-5f) << "bed " << c.bed;
    } else {
      EXPECT_EQ(f.p(c2), 9.81f * c.bed) << "a closed cell keeps its level";
    }
  }
}

// With three levels (c = 1.5, c1 = 2, c2 = 0.5) a dry cell's level goes on during a step by the
// scheme's memory of its last change: with no water crossing its faces it ends the step at
//   p* = (c1 p1 - c2 p2) / c.
// The middle cell of a 3 x 3 basin 2 m deep (water at the datum) has its bed at the datum, so
// the water beside it opens nothing (hmin = 0.05 m); with p1 at 0.048 m of water and p2 at
// 0.039 m it fills to (0.096 - 0.0195) / 1.5 = 0.051 m: the step starts it there, wet, with p1
// and p2 as they were. A cell whose memory keeps it below hmin (draining: p2 at 0.060 m gives
// 0.044 m; filling slowly: 0.045 and 0.040 m give 0.04667 m), and any cell with two levels,
// stays dry on its level.
TEST_F(WetDry, ThreeLevelMemoryFillingADryCellToHminOpensIt) {
  struct Case {
    const char* what;
    bool three_levels;
    float held1, held2;  // water over the bed at the previous two levels (m)
    int wet;             // expected flag
    float start;         // expected start level of the step (m)
  };
  const Case cases[] = {
      {"filling past hmin", true, 0.048f, 0.039f, 1, 0.051f},
      {"draining", true, 0.048f, 0.060f, 0, 0.048f},
      {"filling below hmin", true, 0.045f, 0.040f, 0, 0.045f},
      {"two levels", false, 0.048f, 0.039f, 0, 0.048f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_def.ntlev = c.three_levels ? 2 : 1;  // before the arrays are allocated
    make_map({"DDD", "DDD", "DDD"}, {{'D', 2.0f}});
    hydro_def.hmin = 0.05f;
    hydro_def.narrowchan = true;
    hydro_def.ctl = 1.5f;
    hydro_def.ctl1 = 2.0f;
    hydro_def.ctl2 = 0.5f;
    auto& f = flow_def;
    const int mid = test::cart_cell(2, 2);
    grid_def.zb(mid) = 0.0f;
    f.p(mid) = f.p1(mid) = 9.81f * c.held1;
    if (c.three_levels) f.p2(mid) = 9.81f * c.held2;
    wet_the_front();
    FLOW_WETDRY();
    EXPECT_EQ(f.iwet(mid), c.wet);
    EXPECT_NEAR(f.p(mid) / 9.81f, c.start, 1e-6f);
    EXPECT_FLOAT_EQ(f.p1(mid), 9.81f * c.held1);
    if (c.three_levels) {
      EXPECT_FLOAT_EQ(f.p2(mid), 9.81f * c.held2);
    }
  }
}

// Walls keep their ghost cells dry whatever their depth; a string's ghost cell takes the flag
// of its cell, whatever its own depth.
TEST_F(WetDry, GhostFlags) {
  make_map({"...", ".D.", ".D."}, {{'D', 1.0f}, {'.', kDry}});
  hydro_def.narrowchan = true;
  const int south = test::cart_cell(2, 1);
  open_string({{south, kSouth}});
  auto& g = grid_def;
  for (int i = g.ncells + 1; i <= g.ncellstot; ++i) g.zb(i) = -1.0f;  // every ghost deep
  const int string_ghost = g.cell2cell(south, kSouth);
  g.zb(string_ghost) = 5.0f;  // the string's ghost on dry land
  FLOW_WETDRY();
  for (int j = 1; j <= bnd_def.nwallface; ++j)
    EXPECT_EQ(flow_def.iwet(g.cell2cell(bnd_def.wallcell(j), bnd_def.wallface(j))), 0)
        << "wall face " << j;
  EXPECT_EQ(flow_def.iwet(string_ghost), 1);
  EXPECT_EQ(flow_def.iwet(south), 1);
  EXPECT_EQ(flow_def.iwet(test::cart_cell(2, 2)), 1);
}

// A string cell that the rules dry keeps a wet ghost cell.
TEST_F(WetDry, StringGhostKeepsFlagOfDepthTest) {
  make_map({"...", "...", ".D."}, {{'D', 1.0f}, {'.', kDry}});
  hydro_def.narrowchan = false;
  const int south = test::cart_cell(2, 1);
  open_string({{south, kSouth}});
  FLOW_WETDRY();
  EXPECT_EQ(flow_def.iwet(south), 0);  // one wet neighbour only: rule 1
  EXPECT_EQ(flow_def.iwet(grid_def.cell2cell(south, kSouth)), 1);
  EXPECT_FLOAT_EQ(flow_def.h(south), 1.0f);  // a rule keeps the depth, not hmin
}

struct MapCase {
  const char* name;
  std::vector<std::string> map;
  std::vector<std::string> wet_narrow_off;
  std::vector<std::string> wet_narrow_on;
};

// D deep (1 m), c channel 0.2 m (between 2 and 5 hmin), s shallow 0.08 m (below 2 hmin),
// m 0.15 m (between 2 and 5 hmin).
const std::map<char, float> kLegend = {
    {'D', 1.0f}, {'c', 0.2f}, {'s', 0.08f}, {'m', 0.15f}, {'.', kDry}};

const MapCase kMapCases[] = {
    {"single wet cell", {"...", ".D.", "..."}, {"...", "...", "..."}, {"...", "...", "..."}},
    {"deep channel joining two basins",
     {"DDD.....DDD", "DDDDDDDDDDD", "DDD.....DDD"},
     {"###.....###", "###########", "###.....###"},
     {"###.....###", "###########", "###.....###"}},
    {"shallow channel joining two basins",
     {"DDD.....DDD", "DDDcccccDDD", "DDD.....DDD"},
     {"###.....###", "###.....###", "###.....###"},
     {"###.....###", "###########", "###.....###"}},
    {"deep blind channel",
     {"DDD......", "DDDDDDD..", "DDD......"},
     {"###......", "###......", "###......"},
     {"###......", "#######..", "###......"}},
    {"east-west strip two cells wide, below 2 hmin",
     {"........", ".ssssss.", ".ssssss.", "........"},
     {"........", "........", "........", "........"},
     {"........", ".######.", ".######.", "........"}},
    {"north-south strip two cells wide, below 2 hmin",
     {"....", ".ss.", ".ss.", ".ss.", ".ss.", ".ss.", "...."},
     {"....", "....", "....", "....", "....", "....", "...."},
     {"....", ".##.", ".##.", ".##.", ".##.", ".##.", "...."}},
    {"east-west strip two cells wide, between 2 and 5 hmin",
     {"........", ".mmmmmm.", ".mmmmmm.", "........"},
     {"........", ".######.", ".######.", "........"},
     {"........", ".######.", ".######.", "........"}},
    // A strip and its mirror image north-south dry alike: the shallow row (below 2 hmin) is an
    // edge on either side, and the other row (below 5 hmin) is then wet along one axis only.
    {"east-west strip two cells wide, the northern row below 2 hmin, the southern below 5 hmin",
     {"........", ".ssssss.", ".mmmmmm.", "........"},
     {"........", "........", "........", "........"},
     {"........", ".######.", ".######.", "........"}},
    {"east-west strip two cells wide, the southern row below 2 hmin, the northern below 5 hmin",
     {"........", ".mmmmmm.", ".ssssss.", "........"},
     {"........", "........", "........", "........"},
     {"........", ".######.", ".######.", "........"}},
    {"north-south strip two cells wide, the western column below 2 hmin, the eastern below 5 hmin",
     {"....", ".sm.", ".sm.", ".sm.", ".sm.", "...."},
     {"....", "....", "....", "....", "....", "...."},
     {"....", ".##.", ".##.", ".##.", ".##.", "...."}},
};

TEST_F(WetDry, RemovalRuleSets) {
  for (const MapCase& mc : kMapCases) {
    for (const bool narrow : {false, true}) {
      make_map(mc.map, kLegend);
      hydro_def.narrowchan = narrow;
      FLOW_WETDRY();
      EXPECT_EQ(pattern(), narrow ? mc.wet_narrow_on : mc.wet_narrow_off)
          << mc.name << (narrow ? ", narrow channels on" : ", narrow channels off");
    }
  }
}

// The rules read plainly: serial passes over the cells in increasing order, the rules of a
// cell in order on the flags as they stand, until a pass dries no cell. Flags of the
// computational cells after the depth test in, final flags out (ghost cells stay as given).
std::vector<int> serial_passes(std::vector<int> wet, bool narrow, float hmin5, float hmin2) {
  const auto& g = grid_def;
  const auto& h = flow_def.h;
  auto across = [&](int i, int dir) {
    std::vector<int> nb;
    for (int k = 1; k <= g.ncface(i); ++k)
      if (g.idirface(i, k) == dir) nb.push_back(g.cell2cell(i, k));
    return nb;
  };
  auto edge_sum = [&](int i, int dnear, int dfar) {
    int s = 0;
    for (int n : across(i, dnear)) s += wet[n];
    for (int n : across(i, dfar))
      if (n <= g.ncells)
        for (int nn : across(n, dfar)) s += wet[nn];
    return s;
  };
  bool changed = true;
  while (changed) {
    changed = false;
    for (int i = 1; i <= g.ncells; ++i) {
      if (wet[i] == 0) continue;
      int nw = 0;
      for (int k = 1; k <= g.ncface(i); ++k) nw += wet[g.cell2cell(i, k)];
      bool dry = false;
      if (narrow) {
        dry = nw == 0;
      } else {
        int nns = 0, nwe = 0;
        for (int d : {kNorth, kSouth})
          for (int n : across(i, d)) nns += wet[n];
        for (int d : {kEast, kWest})
          for (int n : across(i, d)) nwe += wet[n];
        dry = nw < 2 || ((nns == 0 || nwe == 0) && h(i) < hmin5) ||
              (edge_sum(i, kNorth, kSouth) == 0 && h(i) < hmin2) ||
              (edge_sum(i, kSouth, kNorth) == 0 && h(i) < hmin2) ||
              (edge_sum(i, kEast, kWest) == 0 && h(i) < hmin2) ||
              (edge_sum(i, kWest, kEast) == 0 && h(i) < hmin2);
      }
      if (dry) {
        wet[i] = 0;
        changed = true;
      }
    }
  }
  return wet;
}

// Random depth maps on a Cartesian and a telescoping grid: both rule sets end with the wet
// cells of the plain serial passes.
TEST_F(WetDry, RemovalMatchesSerialPassesOnRandomMaps) {
  const float depths[] = {kDry, kDry, 0.03f, 0.07f, 0.12f, 0.3f, 1.0f, 1.0f};
  std::mt19937 rng(12345);
  for (int trial = 0; trial < 60; ++trial) {
    const bool tel = trial % 3 == 2;
    const bool narrow = trial % 2 == 1;
    if (tel) {
      test::make_telescoping();
      flow_def = FlowDef{};
      HYDRO_ALLOC();
      INTP_FACE_WEIGHTS();
    } else {
      test::make_cartesian(std::vector<double>(12, 1.0), std::vector<double>(9, 1.0));
      flow_def = FlowDef{};
      HYDRO_ALLOC();
      INTP_FACE_WEIGHTS();
    }
    auto& g = grid_def;
    for (int i = 1; i <= g.ncells; ++i) g.zb(i) = -depths[rng() % 8];
    ghosts_follow_cells();
    close_ghost_faces();
    hydro_def.narrowchan = narrow;
    std::vector<int> wet(g.ncellstot + 1, 0);
    for (int i = 1; i <= g.ncells; ++i) wet[i] = -g.zb(i) >= hydro_def.hmin ? 1 : 0;
    FLOW_WETDRY();
    const std::vector<int> expected = serial_passes(wet, narrow, hydro_def.hmin5, hydro_def.hmin2);
    for (int i = 1; i <= g.ncells; ++i)
      ASSERT_EQ(flow_def.iwet(i), expected[i])
          << "trial " << trial << (tel ? " telescoping" : " Cartesian")
          << (narrow ? ", narrow channels on" : ", narrow channels off") << ", cell " << i;
  }
}

// Without ponding a lake joined to no boundary string dries; a lake touching a string cell
// stays wet; with ponding both stay. FLOW_POND dries unconnected water whatever the switch.
TEST_F(WetDry, Ponding) {
  const std::vector<std::string> map = {"DD.DD", "DD.DD", "DD.DD"};
  const std::vector<std::string> west_only = {"##...", "##...", "##..."};
  const std::vector<std::string> both = {"##.##", "##.##", "##.##"};
  for (const bool ponding : {false, true}) {
    make_map(map, kLegend);
    open_string({{test::cart_cell(1, 1), kWest}, {test::cart_cell(1, 2), kWest}});
    hydro_def.ponding = ponding;
    FLOW_WETDRY();
    EXPECT_EQ(pattern(), ponding ? both : west_only) << "ponding " << ponding;
  }
  // No string at all: everything dries, ghost cells included.
  make_map(map, kLegend);
  hydro_def.ponding = false;
  FLOW_WETDRY();
  for (int i = 1; i <= grid_def.ncellstot; ++i) EXPECT_EQ(flow_def.iwet(i), 0) << "cell " << i;

  // The fill on its own, with ponding switched on: the eastern lake dries, the string's
  // lake and its wet ghost cells stay.
  make_map(map, kLegend);
  open_string({{test::cart_cell(1, 3), kNorth}});
  hydro_def.ponding = true;
  FLOW_WETDRY();
  EXPECT_EQ(pattern(), both);
  FLOW_POND();
  EXPECT_EQ(pattern(), west_only);
  EXPECT_EQ(flow_def.iwet(grid_def.cell2cell(test::cart_cell(1, 3), kNorth)), 1);
}

// A string on a dry cell seeds nothing.
TEST_F(WetDry, DryStringCellSeedsNothing) {
  make_map({"DD.", "DD."}, kLegend);
  open_string({{test::cart_cell(3, 1), kEast}});
  hydro_def.ponding = false;
  FLOW_WETDRY();
  EXPECT_EQ(pattern(), (std::vector<std::string>{"...", "..."}));
}

// Corner flag: wet cells with at least two dry neighbours (wall ghost cells count as dry).
TEST_F(WetDry, CornerFlag) {
  make_map({"DDD", "DDD", "DDD"}, kLegend);
  hydro_def.narrowchan = true;
  FLOW_WETDRY();
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) {
      const bool corner = (c != 2) && (r != 2);
      EXPECT_EQ(flow_def.iwetdry2(test::cart_cell(c, r)), corner ? 1 : 0) << c << "," << r;
    }
  // A dry cell is never flagged, whatever its neighbours.
  make_map({"DDD", "D.D", "DDD"}, kLegend);
  hydro_def.narrowchan = true;
  FLOW_WETDRY();
  EXPECT_EQ(flow_def.iwetdry2(test::cart_cell(2, 2)), 0);
  EXPECT_EQ(flow_def.iwetdry2(test::cart_cell(2, 1)), 1);  // south wall and dry middle
}

TEST_F(WetDry, CornerFlagStaysZeroOnMeshes) {
  test::make_perturbed_triangles();
  grid_def.ncellspoly = grid_def.ncells;
  flow_def = FlowDef{};
  HYDRO_ALLOC();
  INTP_FACE_WEIGHTS();
  hydro_def.narrowchan = true;
  // Water 1 m deep on a bed tilting up to the east: the eastern cells are dry.
  for (int i = 1; i <= grid_def.ncellstot; ++i) grid_def.zb(i) = grid_def.x(i) - 2.0f;
  FLOW_WETDRY();
  int nwet = 0, ndry = 0;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    EXPECT_EQ(flow_def.iwetdry2(i), 0);
    (flow_def.iwet(i) == 1 ? nwet : ndry)++;
  }
  EXPECT_GT(nwet, 0);
  EXPECT_GT(ndry, 0);
}

// A newly wetted cell between wet neighbours moving at (1, 0) and (0, 1) m/s and two dry
// neighbours at rest starts at u = v = 0.5 / 1.25 = 0.4 m/s with the plain mean viscosity.
TEST_F(WetDry, NewlyWettedCellStartsFromNeighbours) {
  make_map({"DDD", ".DD", "..D"}, kLegend);
  hydro_def.narrowchan = true;
  const int mid = test::cart_cell(2, 2);
  const int north = test::cart_cell(2, 3), east = test::cart_cell(3, 2);
  auto& f = flow_def;
  f.iwet1(mid) = 0;
  f.u(north) = 1.0f;
  f.v(east) = 1.0f;
  f.vis(north) = 2.0f;
  f.vis(east) = 4.0f;
  FLOW_WETDRY();
  EXPECT_FLOAT_EQ(f.u(mid), 0.4f);
  EXPECT_FLOAT_EQ(f.v(mid), 0.4f);
  EXPECT_FLOAT_EQ(f.vis(mid), 3.0f);
  EXPECT_FLOAT_EQ(f.u(north), 1.0f);  // cells wet before are not touched
}

// A row of five cells: 1 and 4 wet before, 2 and 3 newly wet, 5 wet before and dry now.
// Each of the five repetitions works from the values at its start:
//   u2 <- (1 + u3) / 2 / 1.25,  u3 <- (u2 + 0) / 2 / 1.25, from u2 = u3 = 0:
//   (0.4, 0), (0.4, 0.16), (0.464, 0.16), (0.464, 0.1856), (0.47424, 0.1856).
// The faces 1-2 and 3-4 become wet and take the interpolated normal velocity; the face 4-5
// becomes dry and loses its flux and viscosity on both sides.
TEST_F(WetDry, NewlyWettedRowAndChangedFaces) {
  make_map({"DDDD."}, kLegend);
  hydro_def.narrowchan = true;
  auto& f = flow_def;
  const auto& g = grid_def;
  for (int i = 1; i <= g.ncellstot; ++i) f.iwet1(i) = 0;
  for (int i : {1, 4, 5}) f.iwet1(i) = 1;
  f.u(1) = 1.0f;
  f.vis(1) = 0.5f;
  f.vis(4) = 1.5f;
  f.hk.fill(2.0f);
  f.flux(4, kEast) = 3.0f;
  f.flux(5, kWest) = -3.0f;
  f.visk(4, kEast) = f.visk(5, kWest) = 0.7f;
  FLOW_WETDRY();
  ASSERT_EQ(f.iwet(5), 0);
  EXPECT_NEAR(f.u(2), 0.47424f, 1e-6f);
  EXPECT_NEAR(f.u(3), 0.1856f, 1e-6f);
  // vis2 <- (0.5 + vis3) / 2, vis3 <- (vis2 + 1.5) / 2:
  //   (0.25, 0.75), (0.625, 0.875), (0.6875, 1.0625), (0.78125, 1.09375), (0.796875, 1.140625)
  EXPECT_FLOAT_EQ(f.vis(2), 0.796875f);
  EXPECT_FLOAT_EQ(f.vis(3), 1.140625f);
  // Face 1-2 (owned by 1, east): ds hk (w u2 + (1 - w) u1) with w = 0.5.
  const float q12 = 1.0f * 2.0f * (0.5f * f.u(2) + 0.5f * 1.0f);
  EXPECT_FLOAT_EQ(f.flux(1, kEast), q12);
  EXPECT_FLOAT_EQ(f.flux(2, kWest), -q12);
  EXPECT_FLOAT_EQ(f.visk(1, kEast), 0.5f * (0.5f + f.vis(2)));
  EXPECT_FLOAT_EQ(f.visk(2, kWest), f.visk(1, kEast));
  const float q34 = 2.0f * (0.5f * 0.0f + 0.5f * f.u(3));
  EXPECT_FLOAT_EQ(f.flux(3, kEast), q34);
  EXPECT_FLOAT_EQ(f.flux(4, kWest), -q34);
  // Face 4-5 dried.
  EXPECT_EQ(f.flux(4, kEast), 0.0f);
  EXPECT_EQ(f.flux(5, kWest), 0.0f);
  EXPECT_EQ(f.visk(4, kEast), 0.0f);
  EXPECT_EQ(f.visk(5, kWest), 0.0f);
  // Face 2-3 was dry and is wet now too.
  EXPECT_FLOAT_EQ(f.flux(2, kEast), 2.0f * 0.5f * (f.u(2) + f.u(3)));
}

// The first face of cell i towards a ghost cell.
int ghost_face(int i) {
  const auto& g = grid_def;
  for (int k = 1; k <= g.ncface(i); ++k)
    if (g.cell2cell(i, k) > g.ncells) return k;
  return 0;
}

// From one state, one and four threads give the same flags, depths, start values and faces
// on a Cartesian grid, a telescoping grid and a triangle mesh, with both rule sets where the
// grid allows them.
TEST_F(WetDry, SameResultOnOneAndFourThreads) {
  const float depths[] = {kDry, 0.03f, 0.07f, 0.12f, 0.3f, 1.0f, 1.0f, 1.0f};
  for (const int kind : {0, 1, 2}) {
    for (const bool narrow : {false, true}) {
      if (kind == 2 && !narrow) continue;  // meshes use the narrow-channel rules only
      std::mt19937 rng(777);
      if (kind == 0)
        test::make_cartesian(std::vector<double>(40, 1.0), std::vector<double>(30, 1.0));
      if (kind == 1) test::make_telescoping();
      if (kind == 2) test::make_perturbed_triangles();
      bnd_def = BndDef{};
      auto& g = grid_def;
      if (kind == 2) g.ncellspoly = g.ncells;
      flow_def = FlowDef{};
      HYDRO_ALLOC();
      INTP_FACE_WEIGHTS();
      for (int i = 1; i <= g.ncells; ++i) g.zb(i) = -depths[rng() % 8];
      ghosts_follow_cells();
      open_string({{1, ghost_face(1)}, {2, ghost_face(2)}});
      hydro_def.narrowchan = narrow;
      hydro_def.ponding = false;
      const FlowDef start = [&] {
        auto& f = flow_def;
        std::uniform_real_distribution<float> vel(-1.0f, 1.0f);
        for (int i = 1; i <= g.ncellstot; ++i) {
          f.u(i) = vel(rng);
          f.v(i) = vel(rng);
          f.vis(i) = 1.0f + vel(rng);
          f.iwet1(i) = rng() % 2;
        }
        f.hk.fill(0.5f);
        return f;
      }();
      FlowDef one;
      for (const int nthr : {1, 4}) {
        flow_def = start;
        omp_set_num_threads(nthr);
        FLOW_WETDRY();
        if (nthr == 1) {
          one = flow_def;
          continue;
        }
        const auto& f = flow_def;
        for (int i = 1; i <= g.ncellstot; ++i) {
          ASSERT_EQ(f.iwet(i), one.iwet(i)) << "grid " << kind << ", cell " << i;
          ASSERT_EQ(f.iwetdry2(i), one.iwetdry2(i)) << "grid " << kind << ", cell " << i;
          ASSERT_EQ(f.h(i), one.h(i)) << "grid " << kind << ", cell " << i;
          ASSERT_EQ(f.u(i), one.u(i)) << "grid " << kind << ", cell " << i;
          ASSERT_EQ(f.v(i), one.v(i)) << "grid " << kind << ", cell " << i;
          ASSERT_EQ(f.vis(i), one.vis(i)) << "grid " << kind << ", cell " << i;
          for (int k = 1; k <= g.nmaxfaces; ++k) {
            ASSERT_EQ(f.flux(i, k), one.flux(i, k)) << "grid " << kind << ", cell " << i;
            ASSERT_EQ(f.visk(i, k), one.visk(i, k)) << "grid " << kind << ", cell " << i;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace zor
