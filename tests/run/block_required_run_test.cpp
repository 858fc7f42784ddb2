// The cards a block of the card file needs and the manual gives no default for: the program run
// on the dam break's cards and one small block that holds all it needs, once without each of its
// lines in turn. A line the block needs, left out, stops the run naming the block, its first
// line and the card; any other line left out is let be (no such stop). A block whose reader
// does not hold its cards to the rule fails its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "structures/feature.h"
#include "support/dambreak_case.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

// A block with every card it needs (one line each, indented two blanks after its first line),
// the name its stop gives it, and the cards it needs with the other cards each may be given by
// (none when empty). A block that lies inside another has the other's lines before and after it.
struct RequiredRow {
  std::string block;
  std::string name;
  std::vector<std::pair<std::string, std::vector<std::string>>> needs;
  std::string before = "";
  std::string after = "";
};

// A boundary block's first lines, around its string, and its end line.
const std::string kRequiredBoundaryOpen = "BOUNDARY_BEGIN\nCELLSTRING west.bid 1\n";
const std::string kRequiredBoundaryLevel =
    kRequiredBoundaryOpen + "WSE_BEGIN\nWSE_OFFSET 0.0\nWSE_END\n";
const std::string kRequiredBoundaryEnd = "BOUNDARY_END\n";

const std::vector<RequiredRow>& required_rows() {
  static const std::vector<RequiredRow> rows = {
      {"CULVERT_BEGIN\n  NUMBER_CULVERTS 1\n  CELLS 50 90\n  TYPE BOX\n  FLAP_GATE OFF\n"
       "  WIDTH 1.0\n  HEIGHT 1.0\n  LENGTH 20\n  DARCY_FRICTION_FACTOR 0.04\n"
       "  INVERT_ELEVATIONS -1 -1\n  ENTRY_HEAD_LOSSES 0.5 0.5\n  EXIT_HEAD_LOSSES 1 1\n"
       "  OUTFLOW_ANGLES 0 180\nCULVERT_END\n",
       "culvert",
       {{"CELLS", {}},
        {"WIDTH", {"RADIUS"}},
        {"HEIGHT", {}},
        {"LENGTH", {}},
        {"INVERT_ELEVATIONS", {}},
        {"OUTFLOW_ANGLES", {}}}},
      // A pressure file without the wind file is refused as such when the wind is set up.
      {"OCEANWEATHER_BEGIN\n  WIND_FILE storm.win\nOCEANWEATHER_END\n",
       "Oceanweather",
       {{"WIND_FILE", {"PRESSURE_FILE", "PRES_FILE", "PRESS_FILE"}}}},
      {"WIND_CURVE_BEGIN\n  WIND_FILE wind.tsd\n  ANEMOMETER_HEIGHT 10 m\n"
       "  WIND_REFERENCE_FRAME LAGRANGIAN\nWIND_CURVE_END\n",
       "wind curve",
       {{"WIND_FILE", {"STATION_NAME"}}}},
      {"WIND_PRESSURE_BEGIN\n  FILE wind.met\n  GRID_PARAM 6 5 5500.0 -500.0 1200.0 2750.0\n"
       "  TIME_INCREMENT 1 hrs\nWIND_PRESSURE_END\n",
       "wind and pressure",
       {{"FILE", {"WIND_PRESSURE_FILE"}}}},
      // The lines of the boundary's sub-blocks are not indented: they are not its own.
      {"BOUNDARY_BEGIN\n  NAME West\n  CELLSTRING west.bid 1\nFLUX_BEGIN\nFLUX_CONSTANT 1.0\n"
       "FLUX_END\nBOUNDARY_END\n",
       "boundary",
       {{"CELLSTRING", {"NODESTRING"}}}},
      {"FLUX_BEGIN\n  FLUX_CONSTANT 1.0\n  FLUX_UNITS m^3/s\n  INFLOW_DIRECTION 90\n"
       "  CONVEYANCE 0.8\n  TEMPORAL_INTERPOLATION_ORDER 1\nFLUX_END\n",
       "flux",
       {{"FLUX_CONSTANT",
         {"FLUX_VALUE", "VALUE", "FLUX_CURVE", "FLUX_DATA", "FLUX_TIMESERIES", "CURVE"}}},
       kRequiredBoundaryOpen,
       kRequiredBoundaryEnd},
      {"TIDAL_CONSTITUENTS_BEGIN\n  AMPLITUDE_UNITS m\n  PHASE_UNITS deg\n"
       "  INCIDENT_ANGLE 270\n  CONSTITUENT M2 0.5 0.0\nTIDAL_CONSTITUENTS_END\n",
       "tidal constituents",
       {{"CONSTITUENT", {}}},
       kRequiredBoundaryOpen,
       kRequiredBoundaryEnd},
      {"HARMONIC_BEGIN\n  SPEED_UNITS deg\n  HARMONIC 28.984 0.5 0.0\nHARMONIC_END\n",
       "harmonic",
       {{"HARMONIC", {"CONSTITUENT"}}},
       kRequiredBoundaryOpen,
       kRequiredBoundaryEnd},
      // Without the grid file the control file's name gives it, and the other way round.
      {"PARENT_BEGIN\n  GRID_FILE fort.14\n  RELATIVE_START_TIME 0.0 hrs\n"
       "  TEMPORAL_INTERPOLATION_ORDER 2\nPARENT_END\n",
       "parent",
       {{"GRID_FILE",
         {"PARENT_GRID_FILE", "CONTROL_FILE", "PARENT_CONTROL_FILE", "PARENT_CTL_FILE",
          "CTL_FILE"}}},
       kRequiredBoundaryLevel,
       kRequiredBoundaryEnd},
      // The files' directory is the card file's when no PATH is given.
      {"TIDAL_DATABASE_BEGIN\n  NAME EC2001\n  PATH tides\n  SMOOTHING_ITERATIONS 1\n"
       "  SMOOTHING_WIDTH 3\nTIDAL_DATABASE_END\n",
       "tidal database",
       {{"NAME", {"TIDAL_DATABASE_NAME", "DATABASE_NAME"}}},
       kRequiredBoundaryLevel,
       kRequiredBoundaryEnd},
      // A database of one file per constituent reads the constituents it is given.
      {"DATABASE_BEGIN\n  NAME LEPROVOST\n  CONSTITUENTS 2 M2 K1\nDATABASE_END\n",
       "tidal database",
       {{"NAME", {"TIDAL_DATABASE_NAME", "DATABASE_NAME"}}, {"CONSTITUENTS", {}}},
       kRequiredBoundaryLevel,
       kRequiredBoundaryEnd},
  };
  return rows;
}

class BlockRequired : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    test::write_file(d + "west.bid", "1\n3\n1 41 81\n");
    head = test::write_dambreak(d) + "DURATION_RUN 4.0 sec\nHYDRO_TIMESTEP 2.0 sec\n";
  }
  void TearDown() override {
    STRUCT_DEFAULTS();
    RunTest::TearDown();
  }
  // Runs the dam break with `block` after its cards; returns what the run printed.
  std::string run_with(const std::string& block) {
    test::write_file(d + "case.zrcards", head + block + "END_PARAMETERS\n");
    std::string out;
    test::run_program(d + "case.zrcards", out);
    return out;
  }
  // The same with a block that lies inside another.
  std::string run_with(const RequiredRow& row, const std::string& block) {
    return run_with(row.before + block + row.after);
  }
  int block_line(const RequiredRow& row) const {
    return block_line() + static_cast<int>(std::count(row.before.begin(), row.before.end(), '\n'));
  }
  int block_line() const {
    return 1 + static_cast<int>(std::count(head.begin(), head.end(), '\n'));
  }

  std::string d, head;
};

// The block's text without its line led by `card`.
std::string without_line(const std::string& block, const std::string& card) {
  std::string out;
  std::size_t at = 0;
  while (at < block.size()) {
    const std::size_t end = block.find('\n', at) + 1;
    const std::string line = block.substr(at, end - at);
    if (line.rfind("  " + card + " ", 0) != 0) out += line;
    at = end;
  }
  return out;
}

TEST_F(BlockRequired, EachCardABlockNeedsStopsTheRunWhenLeftOut) {
  for (const RequiredRow& row : required_rows()) {
    const std::string first = row.block.substr(0, row.block.find('\n'));
    const std::string place = "  Block of line " + std::to_string(block_line(row)) + " of " + d +
                              "case.zrcards: " + first + "\n";
    const std::string stop = "ERROR: The " + row.name + " block has no ";
    // Every line of the block's body, left out in turn.
    std::size_t at = row.block.find('\n') + 1;
    int needed_rows = 0;
    while (at < row.block.size()) {
      const std::size_t end = row.block.find('\n', at);
      const std::string line = row.block.substr(at, end - at);
      at = end + 1;
      if (line.rfind("  ", 0) != 0) continue;  // the end line
      const std::string card = line.substr(2, line.find(' ', 2) - 2);
      SCOPED_TRACE(first + " without " + card);
      const std::string out = run_with(row, without_line(row.block, card));
      const auto need = std::find_if(row.needs.begin(), row.needs.end(),
                                     [&](const auto& n) { return n.first == card; });
      if (need == row.needs.end()) {
        EXPECT_EQ(out.find(stop), std::string::npos) << out;
        continue;
      }
      ++needed_rows;
      std::string nor;
      for (const std::string& other : need->second)
        nor += (nor.empty() ? " (nor " : " or ") + other;
      if (!nor.empty()) nor += ")";
      const auto msg = out.find(stop + card + " card" + nor + "\n");
      ASSERT_NE(msg, std::string::npos) << out;
      EXPECT_NE(out.find(place, msg), std::string::npos) << out;
      EXPECT_NE(out.find("; it has no default\n", msg), std::string::npos) << out;
      if (!need->second.empty()) {
        // The other card gives the same.
        const std::string value = line.substr(line.find(' ', 2));
        const std::string other = without_line(row.block, card);
        const std::string with_other = other.substr(0, other.find('\n') + 1) + "  " +
                                       need->second.front() + value + "\n" +
                                       other.substr(other.find('\n') + 1);
        EXPECT_EQ(run_with(row, with_other).find(stop), std::string::npos) << with_other;
      }
    }
    EXPECT_EQ(needed_rows, static_cast<int>(row.needs.size())) << first;
  }
}

// A boundary whose level is taken from a parent simulation, a tidal database or constituents
// needs the block that gives them: without it the string would stand at no level the cards give.
TEST_F(BlockRequired, ABoundaryLevelFromAnotherBlockNeedsThatBlock) {
  struct Case {
    std::string sub, card;
  };
  const Case cases[] = {
      {"WSE_BEGIN\nWSE_NEST\nWSE_END\n", "PARENT_BEGIN card (nor PARENT_SIMULATION_BEGIN)"},
      {"WSE_BEGIN\nWSE_OFFSET 0.1\nWSE_END\nVEL_BEGIN\nVEL_NEST\nVEL_END\n",
       "PARENT_BEGIN card (nor PARENT_SIMULATION_BEGIN)"},
      {"WSE_BEGIN\nWSE_CONSTITUENTS TIDAL_DATABASE\nWSE_END\n",
       "TIDAL_DATABASE_BEGIN card (nor DATABASE_BEGIN)"},
      {"WSE_BEGIN\nWSE_CONSTITUENTS TIDAL\nWSE_END\n",
       "TIDAL_CONSTITUENTS_BEGIN card (nor TIDAL_BEGIN or HARMONIC_CONSTITUENTS_BEGIN or "
       "HARMONIC_BEGIN)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub);
    const std::string out = run_with(kRequiredBoundaryOpen + c.sub + kRequiredBoundaryEnd);
    const auto msg = out.find("ERROR: The boundary block has no " + c.card + "\n");
    ASSERT_NE(msg, std::string::npos) << out;
    EXPECT_NE(out.find("  Block of line " + std::to_string(block_line()) + " of " + d +
                           "case.zrcards: BOUNDARY_BEGIN\n",
                       msg),
              std::string::npos)
        << out;
  }
}

// A culvert block without its count defines no culvert: it names the count, which the other
// cards cannot stand before.
TEST_F(BlockRequired, AnEmptyCulvertBlockNamesItsCount) {
  const std::string out = run_with("CULVERT_BEGIN\nCULVERT_END\n");
  EXPECT_NE(out.find("ERROR: The culvert block has no NUMBER_CULVERTS card\n"), std::string::npos)
      << out;
}

}  // namespace
}  // namespace zor
