// ADCIRC-type tidal databases: a four-node, two-triangle mesh and its constants file made by
// each test; area weights inside a triangle, the nearest node outside, vector-mean phases, and
// the checks on the constants file.
//
//   4 (0,1) ---- 3 (1,1)
//     |  e2    /  |
//     |     /     |          element 1 = nodes 1 2 3, element 2 = nodes 1 3 4
//     |  /    e1  |
//   1 (0,0) ---- 2 (1,0)
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "forcing/tidedb.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::kPi;
double cosd(double d) { return std::cos(d * kPi / 180.0); }

// One node of the constants file: level, u and v (amplitude, phase) per constituent.
struct NodeConstants {
  std::vector<std::pair<double, double>> wse, u, v;
};

std::string mesh_text() {
  return "square\n"
         "2 4\n"
         "1 0.0 0.0 10.0\n"
         "2 1.0 0.0 10.0\n"
         "3 1.0 1.0 10.0\n"
         "4 0.0 1.0 10.0\n"
         "1 3 1 2 3\n"
         "2 3 1 3 4\n";
}

// A constants file for constituents (name, frequency rad/s) and the listed nodes (numbers as
// given, so a test can leave one out or swap two).
std::string tdb_text(const std::vector<std::pair<std::string, double>>& cons,
                     const std::vector<std::pair<int, NodeConstants>>& nodes, int nnodes) {
  std::string s = fmt::format("{}\n", cons.size());
  // Nodal factors and arguments in the file are nonsense on purpose: they must not matter.
  for (const auto& [name, freq] : cons) s += fmt::format("{:.9e} 7.5 123.0 {}\n", freq, name);
  s += fmt::format("{}\n", nnodes);
  auto pairs = [](const std::vector<std::pair<double, double>>& p) {
    std::string t;
    for (const auto& [a, g] : p) t += fmt::format(" {} {}", a, g);
    return t;
  };
  for (const auto& [num, n] : nodes)
    s += fmt::format("{}{}\n{}\n{}\n", num, pairs(n.wse), pairs(n.u), pairs(n.v));
  return s;
}

constexpr double kM2Freq = 1.405189e-4;  // rad/s

class TidalDbAdcirc : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = dir_.path().string() + "/";
    clear_input_files();
  }
  void TearDown() override { clear_input_files(); }

  // Writes ec2001.grd and ec2001.tdb with one constituent M2 whose level amplitude is the node
  // number and phase 30 degrees; u is 0.1 x node at 60 degrees, v 0.2 x node at 90 degrees.
  void write_square(int skip_node = 0) {
    std::vector<std::pair<int, NodeConstants>> nodes;
    for (int k = 1; k <= 4; ++k) {
      if (k == skip_node) continue;
      nodes.push_back({k, NodeConstants{{{k, 30.0}}, {{0.1 * k, 60.0}}, {{0.2 * k, 90.0}}}});
    }
    write_db(tdb_text({{"M2", kM2Freq}}, nodes, 4));
  }
  // The square's files, line `line` of the constants file replaced by `text`; with `cut` the
  // file ends before that line instead.
  void write_square_changed(int line, const std::string& text, bool cut = false) {
    write_square();
    const auto file = dir_ / "ec2001.tdb";
    std::istringstream in(test::read_file(file));
    std::string changed, l;
    for (int k = 1; std::getline(in, l); ++k) {
      if (cut && k == line) break;
      changed += (k == line ? text : l) + "\n";
    }
    test::write_file(file, changed);
  }
  void write_db(const std::string& tdb) {
    test::write_file(dir_ / "ec2001.grd", mesh_text());
    test::write_file(dir_ / "ec2001.tdb", tdb);
  }

  void read(const std::vector<std::pair<float, float>>& pts, bool currents = false,
            const std::string& dbname = "EC2001") {
    const int np = static_cast<int>(pts.size());
    Array1<float> x(np), y(np);
    for (int i = 1; i <= np; ++i) {
      x(i) = pts[i - 1].first;
      y(i) = pts[i - 1].second;
    }
    ncons = 0;
    ConsoleCapture con("\n");
    try {
      if (currents)
        TIDEDB_ADCIRC(dbname, dir_.path().string(), np, x, y, 0, tcnames, ncons, names, speeds, amp,
                      phase, &uamp, &uphase, &vamp, &vphase);
      else
        TIDEDB_ADCIRC(dbname, dir_.path().string(), np, x, y, 0, tcnames, ncons, names, speeds, amp,
                      phase);
    } catch (const FatalStop&) {
      out = con.lines();
      throw;
    }
    out = con.lines();
  }

  // Runs f expecting a stop; returns the console lines of the read.
  template <class F>
  std::vector<std::string> stops(F&& f) {
    out.clear();
    EXPECT_THROW(f(), FatalStop);
    return out;
  }
  static bool has(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  test::TempDir dir_;
  Array1<std::string> tcnames, names;
  Array1<double> speeds;
  int ncons = 0;
  Array2<float> amp, uamp, vamp;
  Array2<double> phase, uphase, vphase;
  std::vector<std::string> out;
};

TEST_F(TidalDbAdcirc, AreaWeightsInsideNearestNodeOutside) {
  write_square();
  // (0.75, 0.25) lies in element 1 with weights 1 - x = 0.25, x - y = 0.5, y = 0.25 on nodes
  // 1, 2, 3: amplitude 0.25 + 1.0 + 0.75 = 2.0. (0.25, 0.75) lies in element 2 with weights
  // 1 - y = 0.25 (node 1), x = 0.25 (node 3), y - x = 0.5 (node 4): 0.25 + 0.75 + 2 = 3.0.
  // (2.0, 0.4) is outside: node 2 is nearest. (2.0, 0.5) is as far from node 2 as from node 3:
  // the lower number, node 2, is taken. (-0.5, 1.5) is nearest node 4.
  read({{0.75f, 0.25f}, {0.25f, 0.75f}, {2.0f, 0.4f}, {2.0f, 0.5f}, {-0.5f, 1.5f}});
  ASSERT_EQ(ncons, 1);
  ASSERT_EQ(names.size(), 1);
  EXPECT_EQ(names(1), "M2");
  const double want[] = {2.0, 3.0, 2.0, 2.0, 4.0};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(amp(i, 1), want[i - 1], 1e-5) << "point " << i;
    EXPECT_NEAR(phase(i, 1), 30.0, 1e-3) << "point " << i;
  }
  EXPECT_TRUE(has(out, " Reading Tidal Database Grid ..."));
  EXPECT_TRUE(has(out, " Interpolating Tidal Constituents ..."));

  // A lone point inside a triangle has no node in its (zero-size) box: the triangle is still
  // kept and gives area weights 0.4, 0.3, 0.3 (1.9), not the nearest node's 2.0.
  read({{0.6f, 0.3f}});
  EXPECT_NEAR(amp(1, 1), 1.9, 1e-5);
}

TEST_F(TidalDbAdcirc, TheNameChoosesTheFilesByItsLeadingCharacters) {
  // ENPAC2003 reads enpac2003.grd/.tdb; a name that begins with EC2001 reads ec2001.*.
  test::write_file(dir_ / "enpac2003.grd", mesh_text());
  NodeConstants nc{{{0.25, 10.0}}, {{0.0, 0.0}}, {{0.0, 0.0}}};
  test::write_file(dir_ / "enpac2003.tdb",
                   tdb_text({{"K1", 7.292117e-5}}, {{1, nc}, {2, nc}, {3, nc}, {4, nc}}, 4));
  read({{0.5f, 0.2f}}, false, "ENPAC2003");
  EXPECT_EQ(names(1), "K1");
  EXPECT_NEAR(amp(1, 1), 0.25, 1e-6);
  EXPECT_TRUE(has(out, " Reading Tidal Database: " + (dir_ / "enpac2003.tdb").string()));

  write_square();
  read({{0.5f, 0.2f}}, false, "EC2001_V2");
  EXPECT_EQ(names(1), "M2");
  EXPECT_TRUE(has(out, " Reading Tidal Database: " + (dir_ / "ec2001.tdb").string()));
}

TEST_F(TidalDbAdcirc, SpeedIsFrequencyInDegreesPerHour) {
  write_square();
  read({{0.5f, 0.2f}});
  // 1.405189e-4 rad/s x 3600 s/h x 180/pi deg/rad.
  EXPECT_NEAR(speeds(1), kM2Freq * 3600.0 * 180.0 / kPi, 1e-5);
}

TEST_F(TidalDbAdcirc, CurrentsComeFromTheSecondAndThirdLines) {
  write_square();
  read({{0.75f, 0.25f}, {2.0f, 0.5f}}, true);
  ASSERT_EQ(uamp.size(1), 2);
  EXPECT_NEAR(uamp(1, 1), 0.2, 1e-6);  // 0.1 x the level's 2.0
  EXPECT_NEAR(uphase(1, 1), 60.0, 1e-3);
  EXPECT_NEAR(vamp(1, 1), 0.4, 1e-6);
  EXPECT_NEAR(vphase(1, 1), 90.0, 1e-3);
  EXPECT_NEAR(vamp(2, 1), 0.4, 1e-6);  // node 2
}

// The node count governs the constants file to its end: a point inside element 1 wants nodes 1,
// 2 and 3 alone, and node 4 after them is read for the count's sake. A node more than the count,
// one fewer, or one out of order after the last wanted stops naming the file and a line; the
// whole file reads.
TEST_F(TidalDbAdcirc, TheNodeCountGovernsTheNodesAfterTheLastOneWanted) {
  const auto node = [](int k) {
    return std::pair<int, NodeConstants>{
        k, NodeConstants{{{k, 30.0}}, {{0.1 * k, 60.0}}, {{0.2 * k, 90.0}}}};
  };
  write_square();
  EXPECT_NO_THROW(read({{0.75f, 0.25f}}));
  EXPECT_NEAR(amp(1, 1), 0.25 * 1 + 0.5 * 2 + 0.25 * 3, 1e-5);  // weights of nodes 1, 2, 3
  const struct {
    const char* what;
    std::string tdb;
    const char* detail;
  } cases[] = {
      {"a node more than the count",
       tdb_text({{"M2", kM2Freq}}, {node(1), node(2), node(3), node(4), node(5)}, 4),
       "counts 4 nodes on line 3 but holds more: line 16 goes on after them"},
      {"a node fewer", tdb_text({{"M2", kM2Freq}}, {node(1), node(2), node(3)}, 4),
       "after line 12"},
      {"node 4 numbered 2", tdb_text({{"M2", kM2Freq}}, {node(1), node(2), node(3), node(2)}, 4),
       "line 13: node 2 follows node 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_db(c.tdb);
    const auto lines = stops([&] { read({{0.75f, 0.25f}}); });
    EXPECT_TRUE(has(lines, c.detail)) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has(lines, "ec2001.tdb")) << ::testing::PrintToString(lines);
  }
}

TEST_F(TidalDbAdcirc, VectorMeanOfPhases) {
  // Two nodes, weights from the table; the vectors (A cos g, A sin g) are averaged.
  struct Case {
    float a1, g1, a2, g2, w1;
    double amp, phase;
  };
  const Case cases[] = {
      {1.0f, 350.0f, 1.0f, 20.0f, 0.5f, cosd(15.0), 5.0},     // across 0/360, not 185
      {1.0f, 170.0f, 1.0f, 200.0f, 0.5f, cosd(15.0), 185.0},  // across 180
      {1.0f, 300.0f, 1.0f, 320.0f, 0.5f, cosd(10.0), 310.0},  // sine negative
      {2.0f, 10.0f, 4.0f, 10.0f, 0.25f, 3.5, 10.0},           // equal phases: plain mean
      {1.0f, 90.0f, 1.0f, 270.0f, 0.5f, 0.0, 0.0},            // cancel: phase 0
  };
  for (const auto& c : cases) {
    Array2<int> nodes(1, 3);
    nodes.resize_bounds(1, 1, 0, 3, 0);
    nodes(1, 0) = 2;
    nodes(1, 1) = 1;
    nodes(1, 2) = 2;
    Array2<float> w(1, 3, 0.0f);
    w(1, 1) = c.w1;
    w(1, 2) = 1.0f - c.w1;
    Array2<float> adb(2, 1), gdb(2, 1);
    adb(1, 1) = c.a1;
    gdb(1, 1) = c.g1;
    adb(2, 1) = c.a2;
    gdb(2, 1) = c.g2;
    Array2<float> a(1, 1);
    Array2<double> g(1, 1);
    TIDEDB_INTERP(1, nodes, w, 2, 1, adb, gdb, a, g);
    EXPECT_NEAR(a(1, 1), c.amp, 2e-5) << c.g1 << " and " << c.g2;
    if (c.amp > 1e-3)
      EXPECT_NEAR(g(1, 1), c.phase, 2e-3) << c.g1 << " and " << c.g2;
    else
      EXPECT_TRUE(g(1, 1) == 0.0 || a(1, 1) < 1e-6f);
  }
}

TEST_F(TidalDbAdcirc, ThirtyEightConstituentsReadThirtyNineStop) {
  for (int n : {38, 39}) {
    std::vector<std::pair<std::string, double>> cons;
    NodeConstants nc;
    for (int k = 1; k <= n; ++k) {
      cons.push_back({fmt::format("C{}", k), 1.0e-5 * k});
      nc.wse.push_back({0.01 * k, 1.0 * k});
      nc.u.push_back({0.0, 0.0});
      nc.v.push_back({0.0, 0.0});
    }
    std::vector<std::pair<int, NodeConstants>> nodes;
    for (int k = 1; k <= 4; ++k) nodes.push_back({k, nc});
    write_db(tdb_text(cons, nodes, 4));
    if (n == 38) {
      read({{0.5f, 0.2f}});
      ASSERT_EQ(ncons, 38);
      EXPECT_EQ(names(38), "C38");
      EXPECT_NEAR(amp(1, 38), 0.38, 1e-6);
      EXPECT_NEAR(phase(1, 38), 38.0, 1e-3);
    } else {
      const auto lines = stops([&] { read({{0.5f, 0.2f}}); });
      EXPECT_TRUE(has(lines, "ERROR: Maximum number of constituents exceeded in"));
      EXPECT_TRUE(has(lines, "Tidal Database File: " + (dir_ / "ec2001.tdb").string()));
    }
  }
}

TEST_F(TidalDbAdcirc, ConstantsFileFaultsStopNamingFileAndNode) {
  // A wanted node missing: the point at (0.75, 0.25) needs nodes 1, 2, 3.
  write_square(3);
  auto lines = stops([&] { read({{0.75f, 0.25f}}); });
  EXPECT_TRUE(has(lines, "node 3 missing")) << testing::PrintToString(lines);
  EXPECT_TRUE(has(lines, (dir_ / "ec2001.tdb").string()));

  // Nodes not in ascending order (node 2 twice).
  NodeConstants nc{{{1.0, 0.0}}, {{0.0, 0.0}}, {{0.0, 0.0}}};
  write_db(tdb_text({{"M2", kM2Freq}}, {{1, nc}, {2, nc}, {2, nc}, {3, nc}}, 4));
  lines = stops([&] { read({{0.75f, 0.25f}}); });
  EXPECT_TRUE(has(lines, "node 2 follows node 2")) << testing::PrintToString(lines);

  // No constants file.
  std::filesystem::remove(dir_ / "ec2001.tdb");
  lines = stops([&] { read({{0.75f, 0.25f}}); });
  EXPECT_TRUE(has(lines, "ERROR: Could not find Tidal Database File:"));
  EXPECT_TRUE(has(lines, (dir_ / "ec2001.tdb").string()));

  // A level line with too few values.
  write_db("1\n1.4e-4 1 0 M2\n4\n1 1.0\n0 0\n0 0\n");
  lines = stops([&] { read({{0.75f, 0.25f}}); });
  EXPECT_TRUE(has(lines, "line 4")) << testing::PrintToString(lines);
}

// A kept node's level amplitude lies between 0 and 100 m and every phase between -360 and 360
// degrees (the currents' amplitudes are velocities, not held to the tidal range): each value
// just inside a bound is read, each just outside stops naming the file, the line (node 2's
// lines are 7-9) and the value as written.
TEST_F(TidalDbAdcirc, AmplitudesAndPhasesBeyondTheirRangeStopAtTheirLine) {
  struct Case {
    std::string what;
    NodeConstants node2;
    std::string stop;  // empty: read
  };
  const std::string file = (dir_ / "ec2001.tdb").string();
  const Case cases[] = {
      {"100 m at 360 deg", {{{100.0, 360.0}}, {{150.0, -360.0}}, {{0.0, 0.0}}}, ""},
      {"0 m at -360 deg", {{{0.0, -360.0}}, {{-5.0, 0.0}}, {{0.0, 0.0}}}, ""},
      {"a level amplitude of -0.05 m",
       {{{-0.05, 30.0}}, {{0.0, 0.0}}, {{0.0, 0.0}}},
       "ERROR: Constituent 1 of water level amplitude and phase of " + file +
           " is out of range: -0.05\n  Line 7 of " + file +
           ": 2 -0.05 30\n  A tidal amplitude must lie between 0 and 100 m"},
      {"a level amplitude of 100.5 m",
       {{{100.5, 30.0}}, {{0.0, 0.0}}, {{0.0, 0.0}}},
       "is out of range: 100.5\n  Line 7 of "},
      {"a level phase of 1e30",
       {{{1.0, 1e30}}, {{0.0, 0.0}}, {{0.0, 0.0}}},
       "is out of range: 1e+30\n  Line 7 of " + file +
           ": 2 1 1e+30\n  A tidal phase must lie "
           "between -360 and 360 deg"},
      {"a v current phase of 360.5",
       {{{1.0, 0.0}}, {{0.0, 0.0}}, {{0.0, 360.5}}},
       "ERROR: Constituent 1 of V current amplitude and phase of " + file +
           " is out of range: 360.5\n  Line 9 of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NodeConstants other{{{1.0, 0.0}}, {{0.0, 0.0}}, {{0.0, 0.0}}};
    write_db(tdb_text({{"M2", kM2Freq}}, {{1, other}, {2, c.node2}, {3, other}, {4, other}}, 4));
    if (c.stop.empty()) {
      EXPECT_NO_THROW(read({{0.75f, 0.25f}}, true)) << testing::PrintToString(out);
      continue;
    }
    const auto lines = stops([&] { read({{0.75f, 0.25f}}, true); });
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    EXPECT_NE(all.find(c.stop), std::string::npos) << all;
  }
}

// Every line up to the last wanted node is held to its layout, those the run does not keep
// too: a decimal comma or a number more stops naming the file and the line, and so does a word
// for a value on a wanted node's current line when the run keeps no currents. The square's
// four nodes with one constituent: lines 1-3 the constituent count, line and node count, then
// per node a level line and two current lines (node 1 on lines 4-6, node 4 on lines 13-15).
TEST_F(TidalDbAdcirc, EveryLineUpToTheLastWantedNodeIsReadWhole) {
  struct Case {
    const char* what;
    int line;
    std::string text;
    bool currents;
    const char* says;
  };
  const std::string file = (dir_ / "ec2001.tdb").string();
  const Case cases[] = {
      {"a decimal comma in a frequency", 2, "1,405189E-04 1.0 0.0 M2", false,
       "Constituent 1 on line 2 of "},
      {"a constituent named by a number", 2, "1.405189E-04 1.0 0.0 7", false,
       "the name of constituent 1 is the number '7'"},
      {"a word for the nodal factor", 2, "1.405189E-04 one 0.0 M2", false,
       "'one' is not a number (constituent 1"},
      {"the last node's v current line, a number more, levels only", 15, "0.8 90.0 7", false,
       "V current amplitude and phase on line 15 of "},
      {"the last node's u current line, a decimal comma, levels only", 14, "0.4 60,5", false,
       "U current amplitude and phase on line 14 of "},
      {"the last node's v current line, a number more, with currents", 15, "0.8 90.0 7", true,
       "V current amplitude and phase on line 15 of "},
      {"a level line with a number more", 7, "2 2.0 30.0 7", false,
       "Water level amplitude and phase on line 7 of "},
      // A word where a wanted node's current is written stops whether or not the run keeps
      // the currents.
      {"a word for node 1's u current phase, levels only", 5, "0.1 east", false,
       "'east' is not a real number (U current amplitude and phase)"},
      {"a word for node 1's u current phase, with currents", 5, "0.1 east", true,
       "'east' is not a real number (U current amplitude and phase)"},
      {"a word for node 4's v current amplitude, levels only", 15, "fast 90.0", false,
       "'fast' is not a real number (V current amplitude and phase)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_square_changed(c.line, c.text);
    const auto lines = stops([&] { read({{0.75f, 0.25f}, {0.25f, 0.75f}}, c.currents); });
    EXPECT_TRUE(has(lines, c.says)) << testing::PrintToString(lines);
    EXPECT_TRUE(has(lines, file)) << testing::PrintToString(lines);
  }
  // The file as written reads without a word.
  write_square();
  read({{0.75f, 0.25f}, {0.25f, 0.75f}});
  EXPECT_EQ(ncons, 1);
}

// Each line of the constants file is one record: the faults of a line stop the run naming the
// file, the line and the item at fault; a comment after a line's values, or a quoted name that
// reads as a number, is let be. The square's file with one constituent, changed on one line.
TEST_F(TidalDbAdcirc, EachLineIsARecordOfItsOwn) {
  struct Case {
    const char* what;
    int line;
    std::string text;
    const char* says;  // empty: the file reads
  };
  const std::string file = (dir_ / "ec2001.tdb").string();
  const Case cases[] = {
      {"a blank count line", 1, "", "line 1"},
      {"a word for the count", 1, "one", "'one' is not an integer (the number of constituents)"},
      {"a count and a comment", 1, "1 constituent, M2", ""},
      {"a constituent line cut short", 2, "1.405189E-04 1.0 0.0", "line 2"},
      {"a word for the frequency", 2, "fast 1.0 0.0 M2", "'fast' is not a frequency"},
      {"a quoted name that reads as a number", 2, "1.405189E-04 1.0 0.0 '7'", ""},
      {"a number after the name", 2, "1.405189E-04 1.0 0.0 M2 3", "Constituent 1 on line 2 of "},
      {"a word for the node count", 3, "four", "'four' is not an integer (the number of nodes)"},
      {"a word for a node number", 4, "one 1.0 30.0", "'one' is not an integer (node number)"},
      {"a word for a wanted amplitude", 4, "1 big 30.0",
       "'big' is not a real number (water level amplitude and phase)"},
      {"a level line cut short", 4, "1 1.0", "line 4"},
      {"a level line short of a value left null", 4, "1,,1.0", "line 4"},
      {"a u line cut short", 5, "0.1", "line 5"},
      {"a level line and a comment", 4, "1 1.0 30.0 ! node one", ""},
      {"a v line and a word after it", 6, "0.2 90.0 north", ""},
      {"a decimal comma in the last value of a line", 4, "1 1.0 30,5",
       "Water level amplitude and phase on line 4 of "},
      {"the file ends inside a node", 8, "", "after line 7, reading U current amplitude"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_square_changed(c.line, c.text, std::string(c.what).find("ends") != std::string::npos);
    if (std::string(c.says).empty()) {
      read({{0.75f, 0.25f}}, true);
      EXPECT_NEAR(amp(1, 1), 2.0, 1e-5);  // the square's weights on nodes 1, 2, 3
      EXPECT_NEAR(vamp(1, 1), 0.4, 1e-6);
      continue;
    }
    const auto lines = stops([&] { read({{0.75f, 0.25f}}, true); });
    EXPECT_TRUE(has(lines, c.says)) << testing::PrintToString(lines);
    EXPECT_TRUE(has(lines, file)) << testing::PrintToString(lines);
  }
  // The quoted name is taken as written.
  write_square();
  std::string text = test::read_file(file);
  text.replace(text.find(" M2"), 3, " '7'");
  test::write_file(file, text);
  read({{0.75f, 0.25f}});
  EXPECT_EQ(names(1), "7");
}

// A file of no constituents: every node still has its three lines, the two current lines empty.
TEST_F(TidalDbAdcirc, NoConstituentsReadsTheEmptyCurrentLines) {
  std::string tdb = "0\n4\n";
  for (int k = 1; k <= 4; ++k) tdb += fmt::format("{}\n\n\n", k);
  write_db(tdb);
  read({{0.75f, 0.25f}}, true);
  EXPECT_EQ(ncons, 0);
  // A number or a units word on a current line of such a file is one too many; a comment is
  // let be.
  const std::pair<const char*, const char*> cases[] = {
      {"5", "U current amplitude and phase on line 4 of "},
      {"knots", "takes no units word: knots"},
      {"! none 1,5", nullptr},
  };
  for (const auto& [text, says] : cases) {
    SCOPED_TRACE(text);
    std::string changed = tdb;
    changed.replace(changed.find("1\n\n"), 3, std::string("1\n") + text + "\n");
    write_db(changed);
    if (!says) {
      read({{0.75f, 0.25f}}, true);
      EXPECT_EQ(ncons, 0);
      continue;
    }
    const auto lines = stops([&] { read({{0.75f, 0.25f}}, true); });
    EXPECT_TRUE(has(lines, says)) << testing::PrintToString(lines);
  }
}

TEST_F(TidalDbAdcirc, OnlyWantedNodesAreParsed) {
  // A far triangle (nodes 1-3) before the square (nodes 4-7): the far nodes are not wanted,
  // so their values are not parsed (words in their places pass, and so do numbers beyond any
  // amplitude's or phase's range), only their lines' counts of items are held to the file's
  // layout; after node 7, the last one the count gives, a note that begins with a word is let
  // be.
  const std::string grd =
      "two parts\n3 7\n"
      "1 100.0 0.0 5\n2 101.0 0.0 5\n3 100.0 1.0 5\n"
      "4 0.0 0.0 5\n5 1.0 0.0 5\n6 1.0 1.0 5\n7 0.0 1.0 5\n"
      "1 3 1 2 3\n2 3 4 5 6\n3 3 4 6 7\n";
  std::string tdb = fmt::format("1\n{:.9e} 1 0 M2\n7\n", kM2Freq);
  for (int k = 1; k <= 2; ++k) tdb += fmt::format("{} not numbers\njunk junk\njunk junk\n", k);
  tdb += "3 500.0 720.0\n1e30 -999\n0 1e30\n";
  for (int k = 4; k <= 7; ++k) tdb += fmt::format("{} {} 45.0\n0 0\n0 0\n", k, k - 3);
  tdb += "this line is a note\n";
  test::write_file(dir_ / "ec2001.grd", grd);
  test::write_file(dir_ / "ec2001.tdb", tdb);
  // Weights 0.25, 0.5, 0.25 on nodes 4, 5, 6 (amplitudes 1, 2, 3).
  read({{0.75f, 0.25f}});
  EXPECT_NEAR(amp(1, 1), 2.0, 1e-5);
  EXPECT_NEAR(phase(1, 1), 45.0, 1e-3);
  EXPECT_TRUE(has(out, "   Elements: 2 Nodes: 4")) << testing::PrintToString(out);
}

TEST_F(TidalDbAdcirc, ProgressLinesFollowEveryNodeRead) {
  auto progress = [&] {
    std::vector<std::string> prog;
    for (const auto& l : out)
      if (l.find("Percent Read") != std::string::npos) prog.push_back(l);
    return prog;
  };
  // Every node of four wanted: a line per quarter.
  write_square();
  read({{0.75f, 0.25f}});
  EXPECT_EQ(progress(),
            (std::vector<std::string>{"    Percent Read:  25.0", "    Percent Read:  50.0",
                                      "    Percent Read:  75.0", "    Percent Read: 100.0"}));

  // Eight nodes, the wanted ones 1-4 (the square; nodes 5-8 far away): the nodes after the last
  // wanted one are read for their count too, and the lines follow them to the end.
  std::string grd =
      "square and far\n3 8\n1 0.0 0.0 5\n2 1.0 0.0 5\n3 1.0 1.0 5\n4 0.0 1.0 5\n"
      "5 100.0 0.0 5\n6 101.0 0.0 5\n7 100.0 1.0 5\n8 101.0 1.0 5\n"
      "1 3 1 2 3\n2 3 1 3 4\n3 3 5 6 7\n";
  NodeConstants nc{{{1.0, 0.0}}, {{0.0, 0.0}}, {{0.0, 0.0}}};
  std::vector<std::pair<int, NodeConstants>> nodes;
  for (int k = 1; k <= 8; ++k) nodes.push_back({k, nc});
  test::write_file(dir_ / "ec2001.grd", grd);
  test::write_file(dir_ / "ec2001.tdb", tdb_text({{"M2", kM2Freq}}, nodes, 8));
  read({{0.75f, 0.25f}});
  EXPECT_EQ(progress(),
            (std::vector<std::string>{"    Percent Read:  25.0", "    Percent Read:  50.0",
                                      "    Percent Read:  75.0", "    Percent Read: 100.0"}));

  // Three nodes (one triangle): no quarter step, no progress line.
  grd = "triangle\n1 3\n1 0.0 0.0 5\n2 1.0 0.0 5\n3 1.0 1.0 5\n1 3 1 2 3\n";
  nodes.resize(3);
  test::write_file(dir_ / "ec2001.grd", grd);
  test::write_file(dir_ / "ec2001.tdb", tdb_text({{"M2", kM2Freq}}, nodes, 3));
  read({{0.75f, 0.25f}});
  EXPECT_TRUE(progress().empty());
  EXPECT_NEAR(amp(1, 1), 1.0, 1e-6);
}

TEST_F(TidalDbAdcirc, NoNodeNearTheBoundaryStopsNamingTheDatabase) {
  write_square();
  const auto lines = stops([&] { read({{100.0f, 100.0f}, {101.0f, 101.0f}}); });
  EXPECT_TRUE(has(lines, "ERROR: No node of tidal database EC2001"))
      << testing::PrintToString(lines);
}

TEST_F(TidalDbAdcirc, DebugModeWritesTheSubgridBesideTheCardFile) {
  write_square();
  read({{0.75f, 0.25f}});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "subgrid.grd"));
  run_def.debugmode = true;
  read({{0.75f, 0.25f}});
  const std::string grd = test::read_file(dir_ / "subgrid.grd");
  EXPECT_EQ(grd.substr(0, 7), "Subgrid");
}

}  // namespace
}  // namespace zor
