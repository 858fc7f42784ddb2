// The depth of a pass made fit for the march, against values worked out by hand on tiny grids:
// the clean-up rules, the cell flags, the node depths and row minima, the row flags and the
// leading run of deep, regular rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/wave_input_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

class WavePassDepth : public test::WaveInputTest {
 protected:
  // A pass of ni x nj cells whose depth row i (the march direction) is rows[i - 1], with the
  // per-pass start values the case set-up gives.
  void set_pass(const std::vector<std::vector<float>>& rows) {
    auto& w = wave_def;
    w.wvni = static_cast<int>(rows.size());
    w.wvnj = static_cast<int>(rows[0].size());
    wave_alloc_fields();
    for (int i = 1; i <= w.wvni; ++i)
      for (int j = 1; j <= w.wvnj; ++j) w.wvdcase(i, j) = rows[i - 1][j - 1];
    w.wvmask.fill(1);
    w.wvdrowmin.fill(999.0f);
    w.irowstr = 10000;
  }
  // The pass's cell flags, row by row.
  static std::vector<std::vector<int>> flags() {
    const auto& w = wave_def;
    std::vector<std::vector<int>> f(w.wvni, std::vector<int>(w.wvnj));
    for (int i = 1; i <= w.wvni; ++i)
      for (int j = 1; j <= w.wvnj; ++j) f[i - 1][j - 1] = w.wvmask(i, j);
    return f;
  }
};

// Clean-up: dry land gets -2.0002 (a film down to -0.01 keeps its depth), the offshore row stays
// wet, interior films dry up, a shallow cell of the last row between wet cells takes their mean.
TEST_F(WavePassDepth, CleanupRules) {
  set_pass({{-3.0f, 2.0f, 2.0f, 2.0f, 2.0f},
            {2.0f, -0.5f, 2.0f, -0.005f, 2.0f},
            {2.0f, 2.0f, 0.004f, 2.0f, 2.0f},
            {2.0f, 2.0f, 2.0f, 2.0f, 2.0f},
            {2.0f, 1.0f, 0.004f, 3.0f, 2.0f}});
  wave_depth_cleanup();
  wave_cell_flags();
  const auto& d = wave_def.wvdcase;
  EXPECT_FLOAT_EQ(d(1, 1), 0.01f);     // -3 -> -2.0002 -> offshore floor
  EXPECT_FLOAT_EQ(d(2, 2), -2.0002f);  // dry land marker
  EXPECT_FLOAT_EQ(d(2, 4), -0.005f);   // stays, counts as dry
  EXPECT_FLOAT_EQ(d(3, 3), 0.0f);      // interior film
  EXPECT_FLOAT_EQ(d(5, 3), 2.0f);      // last row: mean of 1 and 3
  EXPECT_EQ(wave_def.wvmask(2, 2), 0);
  EXPECT_EQ(wave_def.wvmask(2, 4), 0);
  EXPECT_EQ(wave_def.wvmask(3, 3), 0);
}

// Lateral edges beside shallow water dry up; so do the corners of the last row beside a dry
// cell.
TEST_F(WavePassDepth, CleanupEdgesAndCorners) {
  set_pass({{5.0f, 5.0f, 5.0f, 5.0f},
            {5.0f, 0.005f, 5.0f, 5.0f},
            {5.0f, 5.0f, 5.0f, 5.0f},
            {5.0f, -1.0f, -1.0f, 5.0f}});
  wave_depth_cleanup();
  const auto& d = wave_def.wvdcase;
  EXPECT_FLOAT_EQ(d(2, 1), 0.0f);  // beside the 0.005 film
  EXPECT_FLOAT_EQ(d(2, 4), 5.0f);
  EXPECT_FLOAT_EQ(d(4, 1), 0.0f);  // corners of the last row beside dry land
  EXPECT_FLOAT_EQ(d(4, 4), 0.0f);
  EXPECT_FLOAT_EQ(d(4, 2), -2.0002f);  // land stays land: its neighbours are not both >= 0
}

// A channel one cell wide along i dries up cell by cell; one two cells wide stays. (The last
// row is land: a land cell of the last row between two wet cells would be filled.)
TEST_F(WavePassDepth, OneCellChannelDries) {
  const float L = -1.0f;
  set_pass({{3, 3, 3, 3, 3, 3, 3},  // offshore row
            {L, L, 3, L, 3, 3, L},
            {L, L, 3, L, 3, 3, L},
            {L, L, 3, L, 3, 3, L},
            {L, L, L, L, L, L, L}});
  wave_depth_cleanup();
  const auto& d = wave_def.wvdcase;
  for (int i = 2; i <= 4; ++i) {
    EXPECT_FLOAT_EQ(d(i, 3), 0.0f) << "row " << i;
    EXPECT_FLOAT_EQ(d(i, 5), 3.0f) << "row " << i;
    EXPECT_FLOAT_EQ(d(i, 6), 3.0f) << "row " << i;
  }
}

// Cell flags: 2 on wet lateral edges, 0 dry, 4 dry at j-1, 5 dry at j+1 or both sides, 8 dry
// at i-1 only, 6 dry at i-1 and j-1, 7 dry at i-1 and j+1, 9 a wet edge cell behind a dry one.
TEST_F(WavePassDepth, CellFlagsByHand) {
  const float L = -2.0002f;
  set_pass(
      {{3, 3, L, 3, 3, L, 3}, {3, L, 3, 3, L, 3, L}, {L, 3, 3, 3, 3, 3, 3}, {3, 3, 3, L, 3, L, 3}});
  wave_cell_flags();
  const std::vector<std::vector<int>> expect = {
      {2, 1, 0, 1, 1, 0, 2}, {2, 0, 6, 5, 0, 7, 0}, {0, 6, 1, 1, 8, 1, 9}, {9, 1, 5, 0, 5, 0, 2}};
  EXPECT_EQ(flags(), expect);
}

// Node depths of a 3 x 3 pass: corners take their cell, offshore and last-row nodes the mean of
// two cells (floor 0.01), lateral nodes the mean of two cells without a floor, inner nodes the
// mean of four (floor 0.01). Row minima: the smallest depth of each row, row 1 as row 2.
TEST_F(WavePassDepth, NodeDepthsByHand) {
  set_pass({{4.0f, 6.0f, 8.0f}, {2.0f, 4.0f, -2.0f}, {-1.0f, 1.0f, 3.0f}});
  wave_node_depths();
  const auto& n = wave_def.wvdnode;
  const float expect[4][4] = {
      {4.0f, 5.0f, 7.0f, 8.0f},    // offshore nodes: 4, (4+6)/2, (6+8)/2, 8
      {3.0f, 4.0f, 4.0f, 3.0f},    // (4+2)/2, (4+6+2+4)/4, (6+8+4-2)/4, (8-2)/2
      {0.5f, 1.5f, 1.5f, 0.5f},    // (2-1)/2, (2+4-1+1)/4, (4-2+1+3)/4, (-2+3)/2
      {-1.0f, 0.01f, 2.0f, 3.0f},  // last row: -1, max(0.01, 0), (1+3)/2, 3
  };
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_FLOAT_EQ(n(i, j), expect[i - 1][j - 1]) << i << "," << j;
  const auto& m = wave_def.wvdrowmin;
  EXPECT_FLOAT_EQ(m(1), -2.0f);
  EXPECT_FLOAT_EQ(m(2), -2.0f);
  EXPECT_FLOAT_EQ(m(3), -1.0f);
  EXPECT_EQ(wave_def.wvnin, 4);
  EXPECT_EQ(wave_def.wvnjn, 4);
}

// With the whole offshore row at the floor, node row 2 follows cell row 2 alone; a flat 10 m
// pass has 10 m at every node.
TEST_F(WavePassDepth, NodeDepthsSpecialRows) {
  set_pass({{0.01f, 0.01f, 0.01f}, {2.0f, 4.0f, 6.0f}, {2.0f, 2.0f, 2.0f}});
  wave_node_depths();
  const auto& n = wave_def.wvdnode;
  EXPECT_FLOAT_EQ(n(2, 1), 2.0f);
  EXPECT_FLOAT_EQ(n(2, 2), 3.0f);
  EXPECT_FLOAT_EQ(n(2, 3), 5.0f);
  EXPECT_FLOAT_EQ(n(2, 4), 6.0f);

  set_pass(std::vector<std::vector<float>>(4, std::vector<float>(5, 10.0f)));
  wave_node_depths();
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_FLOAT_EQ(wave_def.wvdnode(i, j), 10.0f) << i << "," << j;
}

// Row flags: 0 on a beach uniform across the grid; with a structure in row 10 (irowstr 9) both
// flags are 1 from row 8 on; a bar across part of row 6 sets irowvar3 from row 4 (the first
// triple holding it) and irowvar2 from row 5.
TEST_F(WavePassDepth, RowFlags) {
  std::vector<std::vector<float>> beach;
  for (int i = 1; i <= 14; ++i) beach.push_back(std::vector<float>(5, 15.0f - i));
  set_pass(beach);
  wave_row_flags();
  for (int i = 1; i <= 14; ++i) {
    EXPECT_EQ(wave_def.irowvar2(i), 0) << i;
    EXPECT_EQ(wave_def.irowvar3(i), 0) << i;
  }
  wave_def.irowstr = 9;
  wave_row_flags();
  for (int i = 1; i <= 14; ++i) {
    EXPECT_EQ(wave_def.irowvar2(i), i >= 8 ? 1 : 0) << i;
    EXPECT_EQ(wave_def.irowvar3(i), i >= 8 ? 1 : 0) << i;
  }
  beach[5][2] = 2.0f;  // row 6, j = 3
  set_pass(beach);
  wave_row_flags();
  for (int i = 1; i <= 14; ++i) {
    EXPECT_EQ(wave_def.irowvar3(i), i >= 4 ? 1 : 0) << i;
    EXPECT_EQ(wave_def.irowvar2(i), i >= 5 ? 1 : 0) << i;
  }
}

// Deep rows on a depth file: the first dry cell away from the lateral edges in row 41 gives 40;
// a grid wet everywhere without walls gives ni; an offshore boundary of 1 m or less gives 1.
TEST_F(WavePassDepth, DeepRows) {
  struct Case {
    float offshore;  // depth of column i = 1 of the file
    int dry_row;     // row with one dry inner cell (0: none)
    int irowdeep;
  };
  const Case cases[] = {{3.0f, 41, 40}, {3.0f, 0, 50}, {1.0f, 0, 1}, {3.0f, 2, 1}};
  for (const auto& c : cases) {
    // 50 rows along i, 5 cells across j; 3 m deep (a wall cell this shallow ends the run).
    std::string text = "50 5 10.0\n";
    for (int j = 5; j >= 1; --j) {
      for (int i = 1; i <= 50; ++i) {
        const bool dry = i == c.dry_row && j == 3;
        text += dry ? "-1 " : (i == 1 ? std::to_string(c.offshore) + " " : "3 ");
      }
      text += "\n";
    }
    put("d.in", text);
    wave_def.wvdepfile = "d.in";
    quiet_output([] { wave_read_depth(); });
    auto& w = wave_def;
    for (int i = 1; i <= w.wvni; ++i)
      for (int j = 1; j <= w.wvnj; ++j) w.wvdcase(i, j) = w.wvdepw(i, j);
    w.wvmask.fill(1);
    w.irowstr = 10000;
    wave_depth_cleanup();
    wave_row_flags();
    wave_node_depths();
    wave_cell_flags();
    EXPECT_EQ(wave_deep_rows(), c.irowdeep)
        << "offshore " << c.offshore << ", dry row " << c.dry_row;
  }
}

// A turned pass has the grid's two counts exchanged: the pass routines work on the pass's own
// cells (5 along the march, 3 across for a grid of 3 x 5).
TEST_F(WavePassDepth, TurnedPassUsesItsOwnShape) {
  auto& w = wave_def;
  w.wvni = 3;
  w.wvnj = 5;
  wave_alloc_fields();
  wave_shape_pass(5, 3);
  w.wvdcase.fill(3.0f);
  w.wvdcase(3, 2) = -2.0002f;
  w.wvdbmin = 3.0f;
  w.irowstr = 10000;
  wave_depth_cleanup();
  wave_row_flags();
  wave_node_depths();
  wave_cell_flags();
  EXPECT_EQ(w.wvnin, 6);
  EXPECT_EQ(w.wvnjn, 4);
  EXPECT_FLOAT_EQ(w.wvdnode(6, 4), 3.0f);  // last node row of the pass
  EXPECT_EQ(w.wvmask(4, 2), 8);            // behind the dry cell, both sides wet
  EXPECT_EQ(w.wvmask(5, 3), 2);
  EXPECT_EQ(w.irowvar2(2), 1);  // rows 2 and 3 vary across the pass
  EXPECT_EQ(w.irowvar2(1), 0);
  EXPECT_EQ(wave_deep_rows(), 2);
}

}  // namespace
}  // namespace zor
