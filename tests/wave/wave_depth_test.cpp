// The depth file: the grid and its widths, the row order, the rules for high and permanent
// land, the depth statistics, the grid limit and the stops on a malformed file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/wave_input_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

class WaveDepthFile : public test::WaveInputTest {
 protected:
  std::string read_depth(const std::string& text) {
    put("d.in", text);
    wave_def.wvdepfile = "d.in";
    return quiet_output([] { wave_read_depth(); });
  }
  // A depth file of ni x nj cells of width dx, every depth `depth`, one row a line.
  static std::string flat_depth_file(int ni, int nj, const std::string& depth) {
    std::string t = std::to_string(ni) + " " + std::to_string(nj) + " 1.0\n";
    std::string row;
    for (int i = 1; i <= ni; ++i) row += depth + " ";
    for (int j = 1; j <= nj; ++j) t += row + "\n";
    return t;
  }
};

// The first row of the file is row j = NJ, the last row j = 1; a row may run over lines.
TEST_F(WaveDepthFile, RowsRunFromTheLastRowDown) {
  const std::string out = read_depth("3 2 5.0\n1.0 2.0\n 3.0\n4.0, 5.0, 6.0\n");
  const auto& w = wave_def;
  EXPECT_EQ(w.wvni, 3);
  EXPECT_EQ(w.wvnj, 2);
  EXPECT_FLOAT_EQ(w.wvdepw(1, 2), 1.0f);
  EXPECT_FLOAT_EQ(w.wvdepw(3, 2), 3.0f);
  EXPECT_FLOAT_EQ(w.wvdepw(1, 1), 4.0f);
  EXPECT_FLOAT_EQ(w.wvdepw(3, 1), 6.0f);
  EXPECT_FLOAT_EQ(w.wvdep(2, 1), 5.0f);
  EXPECT_FLOAT_EQ(w.wveta(2, 1), 0.0f);
  // Statistics: the grid's extremes, those of column i = 1 as read, and what follows from them.
  EXPECT_FLOAT_EQ(w.wvdmax, 6.0f);
  EXPECT_FLOAT_EQ(w.wvdmin, 1.0f);
  EXPECT_FLOAT_EQ(w.wvdbmax, 4.0f);
  EXPECT_FLOAT_EQ(w.wvdbmin, 1.0f);
  EXPECT_FLOAT_EQ(w.wvhsmin, 0.05f);
  EXPECT_FLOAT_EQ(w.wvhsmax, 0.78f * 4.0f);
  EXPECT_EQ(out.find("Constant"), std::string::npos);
  // Square cells of the header's width.
  EXPECT_FLOAT_EQ(w.wvdx(3), 5.0f);
  EXPECT_FLOAT_EQ(w.wvdy(2), 5.0f);
  EXPECT_FLOAT_EQ(w.wvxlen, 15.0f);
  EXPECT_FLOAT_EQ(w.wvylen, 10.0f);
}

// Land higher than 20 m counts as 20 m; with iwet 1 cells shallower than 1 cm become permanent
// land (-10), with iwet 0 they stay. The boundary statistics take the values as read: an all-land
// boundary column gives no cap height.
TEST_F(WaveDepthFile, LandRulesAndBoundaryStatistics) {
  struct Case {
    int iwet;
    float d1, d2;  // the two depths of the 2 x 1 grid as read
    float e1, e2;  // as stored
    float dbmax, hsmin;
  };
  const Case cases[] = {
      {0, -35.0f, 0.005f, -20.0f, 0.005f, 0.0f, 0.001f},
      {1, -25.0f, 0.005f, -10.0f, -10.0f, 0.0f, 0.001f},  // all land is permanent land
      {1, 2.0f, 3.5f, 2.0f, 3.5f, 2.0f, 0.05f},
      {0, 2.0f, 3.0f, 2.0f, 3.0f, 2.0f, 0.001f},
  };
  for (const auto& c : cases) {
    wave_opts.iwet = c.iwet;
    read_depth("2 1 1.0\n" + std::to_string(c.d1) + " " + std::to_string(c.d2) + "\n");
    const auto& w = wave_def;
    EXPECT_FLOAT_EQ(w.wvdepw(1, 1), c.e1) << c.d1 << " iwet " << c.iwet;
    EXPECT_FLOAT_EQ(w.wvdepw(2, 1), c.e2) << c.d2 << " iwet " << c.iwet;
    EXPECT_FLOAT_EQ(w.wvdbmax, c.dbmax) << c.d1;
    EXPECT_FLOAT_EQ(w.wvhsmax, 0.78f * c.dbmax) << c.d1;
    EXPECT_FLOAT_EQ(w.wvhsmin, c.hsmin) << c.d1 << " " << c.d2;
  }
}

// Widths: a DY other than 0 and 999 gives constant rows of that width, with its two lines; DY 999
// lists the widths after the depths; a list cut short falls back to square cells with the two
// "Incomplete" lines (also in the diagnostic file).
TEST_F(WaveDepthFile, CellWidths) {
  std::string out = read_depth("2 2 5.0 10.0\n1 1\n1 1\n");
  EXPECT_FLOAT_EQ(wave_def.wvdx(2), 5.0f);
  EXPECT_FLOAT_EQ(wave_def.wvdy(1), 10.0f);
  EXPECT_FLOAT_EQ(wave_def.wvylen, 20.0f);
  EXPECT_NE(out.find("Constant dx="), std::string::npos);
  EXPECT_NE(out.find("Constant dy="), std::string::npos);
  EXPECT_NE(out.find("10.0"), std::string::npos) << out;

  out = read_depth("3 2 5.0 999\n1 1 1\n1 1 1\n2.0 3.0\n4.0\n7.5 8.5\n");
  EXPECT_FLOAT_EQ(wave_def.wvdx(1), 2.0f);
  EXPECT_FLOAT_EQ(wave_def.wvdx(3), 4.0f);
  EXPECT_FLOAT_EQ(wave_def.wvdy(2), 8.5f);
  EXPECT_FLOAT_EQ(wave_def.wvxlen, 9.0f);
  EXPECT_FLOAT_EQ(wave_def.wvylen, 16.0f);
  EXPECT_NE(out.find(" *** Variable dx and dy arrays ***"), std::string::npos);

  std::string depth = "10 1 5.0 999\n";
  for (int i = 0; i < 10; ++i) depth += "1 ";
  depth += "\n1 2 3 4 5 6 7\n";
  out = read_depth(depth);
  for (int i = 1; i <= 10; ++i) EXPECT_FLOAT_EQ(wave_def.wvdx(i), 5.0f) << i;
  EXPECT_FLOAT_EQ(wave_def.wvdy(1), 5.0f);
  EXPECT_NE(out.find("*** Incomplete dx dy arrays ***"), std::string::npos);
  EXPECT_NE(out.find("  So switch to square cell grid"), std::string::npos);
  EXPECT_NE(diag_text().find("*** Incomplete dx dy arrays ***"), std::string::npos);
}

// The limit: 2,500 cells along either axis fit, 2,501 stop the run with the six lines, before
// any depth is read and without an entry in the diagnostic file.
TEST_F(WaveDepthFile, GridLimit) {
  read_depth(flat_depth_file(2500, 1, "1"));
  EXPECT_EQ(wave_def.wvni, 2500);
  EXPECT_FLOAT_EQ(wave_def.wvdepw(2500, 1), 1.0f);
  read_depth(flat_depth_file(1, 2500, "1"));
  EXPECT_EQ(wave_def.wvnj, 2500);

  for (const char* header : {"2501 1 1.0\n", "1 2501 1.0\n"}) {
    test::write_file(dir / "ZOR_DIAG.txt", "");
    put("d.in", header);  // no depths: the stop comes before they are read
    const std::string out = stop_output([] { wave_read_depth(); });
    const auto lines = test::lines_of(out);
    ASSERT_GE(lines.size(), 6u) << out;
    const std::vector<std::string> six = {"****************************************************",
                                          "This version of ZOR-Wave is statically dimensioned",
                                          "and has a limit of NI = 2500, NJ = 2500",
                                          "in the near future a dynamically dimensioned version",
                                          "will become available. ",
                                          "****************************************************"};
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(lines[k], six[k]) << header;
    EXPECT_EQ(diag_text(), "") << header;
  }
}

// A malformed depth file stops the run naming the file, the line and the value at fault.
TEST_F(WaveDepthFile, MalformedFileStops) {
  struct Case {
    std::string text;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"", {"ERROR: ", "d.in", "empty"}},
      {"0 5 1.0\n", {"ERROR: ", "d.in", "line 1", "NI >= 1"}},
      {"3 4 -1.0\n", {"ERROR: ", "d.in", "line 1", "DX > 0"}},
      {"3 4\n", {"ERROR: ", "d.in", "line 1"}},
      {"3 x 1.0\n", {"ERROR: ", "d.in", "line 1", "\"x\""}},
      {"3 2 1.0\n1 2 3\n4 5\n", {"ERROR: ", "d.in", "after line 3", "row j = 1"}},
      {"3 2 1.0\n1 2 3\n4 five 6\n", {"ERROR: ", "d.in", "line 3", "\"five\""}},
      {"2 1 1.0 999\n1 1\n1 0\n1\n", {"ERROR: ", "d.in", "line 3", "column widths"}},
      {"2 1 1.0 999\n1 1\n1 x\n1\n", {"ERROR: ", "d.in", "line 3", "\"x\""}},
  };
  for (const auto& c : cases) {
    put("d.in", c.text);
    wave_def.wvdepfile = "d.in";
    const std::string out = stop_output([] { wave_read_depth(); });
    for (const auto& e : c.expect) EXPECT_NE(out.find(e), std::string::npos) << c.text << out;
  }
}

// The header holds NI NJ DX and an optional DY; a comment may end it. A number after DY, or a
// decimal comma (50,5 read as the two values 50 and 5 would make DY 5 m), stops naming the
// file and line 1; so does a decimal comma in a width list (it would shift every width after
// it).
TEST_F(WaveDepthFile, HeaderAndWidthListsAreReadWhole) {
  const std::string rows = "1 1 1\n1 1 1\n";
  read_depth("3 2 50 ! NI NJ DX\n" + rows);
  EXPECT_FLOAT_EQ(wave_def.wvdx0, 50.0f);
  EXPECT_FLOAT_EQ(wave_def.wvdy(1), 50.0f);  // square cells
  wave_def = WaveDef{};
  read_depth("3 2 50 20 ! NI NJ DX DY\n" + rows);
  EXPECT_FLOAT_EQ(wave_def.wvdy(2), 20.0f);
  struct Case {
    std::string text;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"3 2 50 50 7\n" + rows, {"ERROR: ", "line 1 of d.in holds more values than it takes: 7"}},
      {"3 2 50,5\n" + rows, {"ERROR: ", "line 1 of d.in", "50,5"}},
      {"3 2 50 999\n" + rows + "10 10,5 10\n20 20\n",
       {"ERROR: ", "line 4 of d.in holds more values"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    wave_def = WaveDef{};
    put("d.in", c.text);
    wave_def.wvdepfile = "d.in";
    const std::string out = stop_output([] { wave_read_depth(); });
    for (const auto& part : c.said) EXPECT_NE(out.find(part), std::string::npos) << part << out;
  }
}

}  // namespace
}  // namespace zor
