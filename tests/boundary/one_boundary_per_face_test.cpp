// One boundary per open cell face, on a basin of 3 x 4 squares of 10 m, 2 m deep, written as a
// Cartesian grid (cells numbered along x first: the west side holds cells 1, 4, 7 and 10, the
// south side 1, 2 and 3) and as a mesh of the same squares (elements numbered the same way;
// nodes along x first, 4 to a row: the west side holds nodes 1, 5, 9, 13 and 17, the south side
// 1 to 4). Two boundary blocks on one string (the west side's cells 4 and 7), or on strings
// that share one cell's face (cells 4 and 7, then 7 and 10: both open the west face of cell 7),
// stop the run naming both blocks, their lines, and the shared cell 7. Strings that meet at the
// corner cell 1, one opening its west face and the other its south face, each act on a face of
// their own and run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "grid/grid_make.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace zor {
namespace {
namespace one_per_face {

enum class Grid { cartesian, mesh };

// A boundary kind as its block gives it: its sub-block lines and the line that names its
// forcing in the stop (the forcing card, or the constituents' begin line), with its place
// among the block's lines (BOUNDARY_BEGIN is line 0, the string line 1).
struct Form {
  const char* name;
  const char* lines;
  const char* forcing;
  int at;
};
const Form kForms[] = {
    {"flux constant", "  FLUX_BEGIN\n    FLUX_CONSTANT 1.0 m^3/s\n  FLUX_END\n",
     "FLUX_CONSTANT 1.0 m^3/s", 3},
    {"flux curve", "  FLUX_BEGIN\n    FLUX_CURVE q.xys\n    FLUX_UNITS m^3/s\n  FLUX_END\n",
     "FLUX_CURVE q.xys", 3},
    {"tide", "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 0.0\n  TIDAL_CONSTITUENTS_END\n",
     "TIDAL_CONSTITUENTS_BEGIN", 2},
    {"harmonic", "  HARMONIC_BEGIN\n    HARMONIC 28.98 0.5 0\n  HARMONIC_END\n", "HARMONIC_BEGIN",
     2},
    {"level constant", "  WSE_BEGIN\n    WSE_CONSTANT 0.3 m\n  WSE_END\n", "WSE_CONSTANT 0.3 m", 3},
    {"level curve", "  WSE_BEGIN\n    WSE_CURVE h.xys\n  WSE_END\n", "WSE_CURVE h.xys", 3},
};

int lines_in(const std::string& text) {
  int n = 0;
  for (const char c : text) n += c == '\n';
  return n;
}

class OneBoundaryPerFace : public test::OneThreadRunTest {
 protected:
  // Writes the grid and the string files; returns the grid cards.
  std::string grid(Grid kind) {
    test::write_file(d + "q.xys", "XY1 1 2 river\n0.0 1.0\n10.0 1.0\n");
    test::write_file(d + "h.xys", "XY1 1 2 sea\n0.0 0.1\n10.0 0.1\n");
    if (kind == Grid::mesh) {
      // The mesh's node strings may not share an edge: 1 the west side's nodes 5 9 13, 2 the
      // south side's 1 2 3 4. A node string file adds 9 13 17 (sharing the edge 9-13 of cell
      // 7) and the whole west side 1 5 9 13 17.
      test::write_file(d + "basin.2dm", test::lattice_mesh_2dm(
                                            4, 5, 10, [](int, int) { return std::string("2"); },
                                            [](int, int) { return test::SquareCut::whole; }) +
                                            "NS 5 9 -13\nNS 1 2 3 -4\n");
      test::write_file(d + "nodes.bid", "2\n3\n9 13 17\n5\n1 5 9 13 17\n");
      return "GRID_FILE basin.2dm\n";
    }
    test::write_file(d + "basin.bid", "4\n2\n4 7\n2\n7 10\n4\n1 4 7 10\n3\n1 2 3\n");
    EXPECT_EQ(grid_write_cart_file(d + "basin_grid.h5", test::square_cell_grid(3, 4, 10.0, 2.0f)),
              "");
    return test::grid_card_lines("basin_grid.h5");
  }
  // The string line of string id: 1 the west side's cells 4 and 7, 2 its cells 7 and 10, 3
  // the whole west side, 4 the whole south side.
  static std::string string_line(Grid kind, int id) {
    if (kind == Grid::cartesian) return "  CELLSTRING basin.bid " + std::to_string(id);
    const char* lines[] = {"  NODESTRING basin.2dm 1", "  NODESTRING nodes.bid 1",
                           "  NODESTRING nodes.bid 2", "  NODESTRING basin.2dm 2"};
    return lines[id - 1];
  }
  // Card file of the grid and the two blocks (forms a and b on strings sa and sb; no second
  // block when sb is 0); the lines where the blocks begin are returned.
  std::string cards(Grid kind, const Form& a, int sa, const Form& b, int sb, int begin[2]) {
    std::string text = grid(kind) +
                       "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 0.1 hrs\n"
                       "DURATION_RAMP 0.0 hrs\nHYDRO_TIMESTEP 60 sec\n";
    const Form* forms[2] = {&a, &b};
    const int strings[2] = {sa, sb};
    for (int k = 0; k < (sb == 0 ? 1 : 2); ++k) {
      begin[k] = lines_in(text) + 1;
      text += "BOUNDARY_BEGIN\n" + string_line(kind, strings[k]) + "\n" + forms[k]->lines +
              "BOUNDARY_END\n";
    }
    text += "END_PARAMETERS\n";
    test::write_file(d + "basin.zrcards", text);
    return d + "basin.zrcards";
  }
  // Reads the cards and sets the run up to its first step; the console output goes to `out`.
  bool runs(const std::string& file, std::string& out) {
    ConsoleCapture con;
    bool ran = true;
    try {
      test::set_up_program(file);
    } catch (const FatalStop&) {
      ran = false;
    }
    out = con.output();
    return ran;
  }
};

const Grid kGrids[] = {Grid::cartesian, Grid::mesh};
const char* name_of(Grid g) { return g == Grid::mesh ? "mesh" : "cartesian"; }

TEST_F(OneBoundaryPerFace, TwoBoundariesOnOneStringOrOnOneCellsFaceStopNamingBothBlocks) {
  struct Placement {
    const char* what;
    int first, second;  // strings of the two blocks
    int shared;         // the cells they share
  };
  // On one string both blocks open cells 4 and 7; on strings 1 and 2 only cell 7's west face.
  const Placement kPlacements[] = {{"one string", 1, 1, 2}, {"strings sharing cell 7", 1, 2, 1}};
  for (const Grid g : kGrids)
    for (const Placement& p : kPlacements)
      for (std::size_t i = 0; i < std::size(kForms); ++i)
        for (std::size_t j = i; j < std::size(kForms); ++j) {
          const Form &a = kForms[i], &b = kForms[j];
          SCOPED_TRACE(std::string(name_of(g)) + ", " + p.what + ": " + a.name + " and " + b.name);
          SetUp();
          int begin[2];
          const std::string file = cards(g, a, p.first, b, p.second, begin);
          std::string out;
          ASSERT_FALSE(runs(file, out)) << out;
          EXPECT_NE(out.find("ERROR: Two boundaries open the same cells"), std::string::npos)
              << out;
          for (int k = 0; k < 2; ++k) {
            const int string = k == 0 ? p.first : p.second;
            const Form& f = k == 0 ? a : b;
            EXPECT_NE(
                out.find("The boundary block on line " + std::to_string(begin[k]) + " of " + file),
                std::string::npos)
                << out;
            EXPECT_NE(out.find("Line " + std::to_string(begin[k] + 1) + " of " + file + ": " +
                               string_line(g, string).substr(2)),
                      std::string::npos)
                << out;
            EXPECT_NE(out.find("Line " + std::to_string(begin[k] + f.at) + " of " + file + ": " +
                               f.forcing),
                      std::string::npos)
                << out;
          }
          const std::string shared = p.shared == 2 ? "(2): 4 7" : "(1): 7";
          EXPECT_NE(out.find("The cells they share " + shared), std::string::npos) << out;
        }
}

TEST_F(OneBoundaryPerFace, EverySingleFormAndTwoStringsMeetingAtACornerRun) {
  for (const Grid g : kGrids)
    for (const Form& f : kForms)
      for (const bool corner : {false, true}) {
        SCOPED_TRACE(std::string(name_of(g)) + ", " + f.name + " on the west side" +
                     (corner ? ", a level on the south side" : ""));
        SetUp();
        int begin[2];
        const std::string file = cards(g, f, 3, kForms[4], corner ? 4 : 0, begin);
        std::string out;
        ASSERT_TRUE(runs(file, out)) << out;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
        // The corner cell 1 is on both strings, by its west face on the one and its south face
        // on the other: 4 + 3 boundary faces in all.
        int faces = 0;
        for (int s = 1; s <= bnd_def.nbndstr; ++s) faces += bnd_def.bndstr(s).ncells;
        EXPECT_EQ(bnd_def.nbndstr, corner ? 2 : 1);
        EXPECT_EQ(faces, corner ? 7 : 4);
      }
}

}  // namespace one_per_face
}  // namespace
}  // namespace zor
