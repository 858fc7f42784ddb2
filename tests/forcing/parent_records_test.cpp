// Parent solution records (ADCIRC fort.63 and fort.64 text, PLOV datasets of a parent run)
// and their values at the cells of a nested boundary.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "forcing/bnd_file_fixtures.h"
#include "forcing/nest.h"
#include "grid/intp_coef_lib.h"
#include "plov/plov_binding.h"
#include "support/test_support.h"

namespace zor {
namespace {

bool names(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class AdcircRecords : public ::testing::Test {
 protected:
  // Opens the file past its two header lines, as the nesting routines do.
  adcirc_stream open(const std::string& name, const std::string& text) {
    test::write_file(dir_ / name, text);
    adcirc_stream s;
    open_parent_stream(s, (dir_ / name).string(), name.ends_with("64") ? "fort64" : "fort63");
    return s;
  }
  test::TempDir dir_;
  double t = 0.0;
  int status = -1;
  Array1<float> a, b, u, v;
};

TEST_F(AdcircRecords, LevelPairsReadAlikeHoweverTheyAreSplitOverLines) {
  auto one = open("one.63",
                  "run\n2 3 3600.0 FID 1\n3600.0 10\n1 0.25\n2 -0.5\n3 1.0D-1\n"
                  "7200.0 20\n1 0.3\n2 -0.4\n3 0.2\n");
  auto two = open("two.63",
                  "run\nhdr\n3600.0 10\n1 0.25 2 -0.5\n3\n0.1\n"
                  "7200.0,20\n1,0.3,2,-0.4,3,0.2\n");
  for (auto* s : {&one, &two}) {
    FORT63_READ(*s, 3, t, a, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(t, 3600.0);  // the step number after the time is not read
    EXPECT_FLOAT_EQ(a(1), 0.25f);
    EXPECT_FLOAT_EQ(a(2), -0.5f);
    EXPECT_FLOAT_EQ(a(3), 0.1f);
    FORT63_READ(*s, 3, t, a, status);
    EXPECT_EQ(t, 7200.0);
    EXPECT_FLOAT_EQ(a(2), -0.4f);
    EXPECT_FLOAT_EQ(a(3), 0.2f);
  }
}

TEST_F(AdcircRecords, VelocityLinesReadAndLargeValuesWarn) {
  auto s = open("fort.64",
                "run\nhdr\n0.0 1\n1 0.5 -0.25 ! a comment\n2 5.0 -5.0\n3 5.01 0.0\n"
                "60.0 2\n1 0 0\n2 0 0\n3 0 0\n");
  ConsoleCapture con;
  FORT64_READ(s, 3, t, u, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t, 0.0);
  EXPECT_FLOAT_EQ(u(1), 0.5f);
  EXPECT_FLOAT_EQ(v(1), -0.25f);  // a comment after the values is let be
  EXPECT_FLOAT_EQ(u(2), 5.0f);
  EXPECT_FLOAT_EQ(u(3), 5.01f);
  const auto lines = con.lines();
  int warnings = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "WARNING: Large velocities found at") continue;
    ++warnings;
    ASSERT_LT(i + 1, lines.size());
    EXPECT_EQ(lines[i + 1], "k= 3");  // 5.0 exactly gives no warning
  }
  EXPECT_EQ(warnings, 1);
  FORT64_READ(s, 3, t, u, v, status);
  EXPECT_EQ(t, 60.0);
  EXPECT_FLOAT_EQ(u(1), 0.0f);
}

// A velocity line whose values are set apart by commas alone is a list of three values.
TEST_F(AdcircRecords, VelocityLinesOfCommaSeparatedValuesRead) {
  auto s = open("csv.64", "run\nhdr\n60.0,3\n1,0.5,-0.25\n2, 1.5 ,-2\n");
  FORT64_READ(s, 2, t, u, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t, 60.0);
  EXPECT_FLOAT_EQ(u(1), 0.5f);
  EXPECT_FLOAT_EQ(v(1), -0.25f);
  EXPECT_FLOAT_EQ(u(2), 1.5f);
  EXPECT_FLOAT_EQ(v(2), -2.0f);
}

TEST_F(AdcircRecords, TruncatedOrEndedFilesStopNamingFileAndTime) {
  struct Case {
    const char* name;
    const char* text;
    bool velocity;
    const char* message;
  };
  const Case cases[] = {
      // The last record stops after two of its three nodes.
      {"cut.63", "r\nh\n3600 1\n1 0.1\n2 0.2\n3 0.3\n7200 2\n1 0.1\n2 0.2\n", false,
       "ends inside the record of 7200 s"},
      {"cut.64", "r\nh\n3600 1\n1 0 0\n2 0 0\n3 0 0\n7200 2\n1 0 0\n2 0\n", true,
       "ends inside the record of 7200 s"},
      {"bad.63", "r\nh\n3600 1\n1 0.1\n2 x\n3 0.3\n", false, "Line 5: \"x\" is not a number"},
      // No record after the first: the time line is missing.
      {"end.63", "r\nh\n3600 1\n1 0.1\n2 0.2\n3 0.3\n", false,
       "The file ends after the record of 3600 s"},
      // A record time no run has (the level read there would be held for ever).
      {"far.63", "r\nh\n3600 1\n1 0.1\n2 0.2\n3 0.3\n1e30 2\n1 0.1\n2 0.2\n3 0.3\n", false,
       "Record time 1e+30 is out of range"},
      {"far.64", "r\nh\n1e30 1\n1 0 0\n2 0 0\n3 0 0\n", true, "Line 3: \"1e30\""},
      // A number after a record's values: one too many, or a value split by a decimal comma.
      // A level line would shift every level after it; a velocity line would lose it.
      {"extra.63", "r\nh\n3600 1\n1 0.1\n2 0.2 7\n3 0.3\n", false,
       "The level at 3600 s of node 2 on line 5 of"},
      // The level -0,2 read as -0 and 2: the whole number as written is named.
      {"comma.63", "r\nh\n3600 1\n1 0.1\n2 -0,2\n3 0.3\n", false,
       "holds more values than it takes: -0,2"},
      {"node.63", "r\nh\n3600 1\n1 0.1 2 0.2 4 0.3\n", false,
       "The level at 3600 s of node 2 on line 4 of"},
      {"last.63", "r\nh\n3600 1\n1 0.1\n2 0.2\n3 0.3 4\n7200 2\n", false,
       "The level at 3600 s of node 3 on line 6 of"},
      {"unit.63", "r\nh\n3600 1\n1 0.1\n2 0.2\n3 0.3 ft\n", false,
       "The level at 3600 s of node 3 on line 6 of"},
      {"extra.64", "r\nh\n0 1\n1 0 0\n2 0 0 1.0\n3 0 0\n", true,
       "The velocity at 0 s of node 2 on line 5 of"},
      {"comma.64", "r\nh\n0 1\n1 0 0\n2 0,5 0\n3 0 0\n", true,
       "A number's decimal mark is a point"},
      // v left out and u written with a decimal comma: the line holds three values, but the
      // comma joins two of them on a line whose values stand apart by blanks.
      {"among.64", "r\nh\n0 1\n1 0 0\n2 0,5\n3 0 0\n", true,
       "The velocity at 0 s of node 2 on line 5 of"},
      {"among_says.64", "r\nh\n0 1\n1 0 0\n2 0,5\n3 0 0\n", true, "holds a decimal comma: 0,5"},
      {"split.63", "r\nh\n3600 1\n1 0.1\n2 0.2\n3 0,3\n", false,
       "The level at 3600 s of node 3 on line 6 of"},
      // The time line holds the time and the step number: a decimal comma in the time, a
      // number more, or a step that is not a whole number stops naming the file and the line.
      {"time_comma.63", "r\nh\n3600,0 1\n1 0.1\n2 0.2\n3 0.3\n", false,
       "The time line of the record of 3600 s on line 3 of"},
      {"time_more.63", "r\nh\n3600.0 1 7\n1 0.1\n2 0.2\n3 0.3\n", false,
       "The time line of the record of 3600 s on line 3 of"},
      {"time_more.64", "r\nh\n3600.0 1 7\n1 0 0\n2 0 0\n3 0 0\n", true,
       "The time line of the record of 3600 s on line 3 of"},
      {"time_alone.63", "r\nh\n3600.0\n1 0.1\n2 0.2\n3 0.3\n", false,
       "Line 3: the time 3600 s is not followed by the step number"},
      {"time_word.63", "r\nh\n3600.0 one\n1 0.1\n2 0.2\n3 0.3\n", false,
       "Line 3: the time 3600 s is not followed by the step number (\"one\")"},
  };
  for (const auto& c : cases) {
    auto s = open(c.name, c.text);
    // The reads run under a time limit: a reader that loops on a short file fails here.
    auto run = std::async(std::launch::async, [&] {
      ConsoleCapture cap("\n");
      bool stopped = false;
      try {
        for (int r = 0; r < 3; ++r) {
          if (c.velocity)
            FORT64_READ(s, 3, t, u, v, status);
          else
            FORT63_READ(s, 3, t, a, status);
        }
      } catch (const FatalStop&) {
        stopped = true;
      }
      return std::make_pair(stopped, cap.lines());
    });
    if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << c.name << ": the reader does not end";
      std::abort();
    }
    const auto [stopped, out] = run.get();
    EXPECT_TRUE(stopped) << c.name;
    EXPECT_TRUE(names(out, c.name)) << c.name;
    EXPECT_TRUE(names(out, c.message)) << c.name << ": " << (out.empty() ? "" : out.front());
  }
}

// A record's values are placed by the node numbers beside them: the k-th node line of a record
// is node k's. A node out of its place (lines swapped, a node beyond the parent's 3) stops the
// run naming the file, the line and the node, for the level and the current files alike.
TEST_F(AdcircRecords, ANodeNumberOutOfItsPlaceStopsNamingFileAndLine) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"swapped.63", "r\nh\n3600 1\n2 0.2\n1 0.1\n3 0.3\n", "Node 2 stands in the place of node 1"},
      {"beyond.63", "r\nh\n3600 1\n1 0.1\n2 0.2\n3000 0.3\n",
       "Node 3000 stands in the place of node 3"},
      // The second record's first node line written twice.
      {"twice.63", "r\nh\n3600 1\n1 0.1\n2 0.2\n3 0.3\n7200 2\n1 0.1\n1 0.1\n2 0.2\n3 0.3\n",
       "Node 1 stands in the place of node 2"},
      {"swapped.64", "r\nh\n3600 1\n2 0 0\n1 0.1 0\n3 0 0\n",
       "Node 2 stands in the place of node 1"},
      {"beyond.64", "r\nh\n3600 1\n1 0 0\n2 0 0\n3000 0 0\n",
       "Node 3000 stands in the place of node 3"},
      {"zero.64", "r\nh\n3600 1\n0 0 0\n2 0 0\n3 0 0\n", "Node 0 stands in the place of node 1"},
  };
  const int lines[] = {4, 6, 9, 4, 6, 4};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = open(c.name, c.text);
    ConsoleCapture cap("\n");
    const bool velocity = std::string(c.name).ends_with("64");
    EXPECT_THROW(
        for (int r = 0; r < 2; ++r) {
          if (velocity)
            FORT64_READ(s, 3, t, u, v, status);
          else
            FORT63_READ(s, 3, t, a, status);
        },
        FatalStop);
    const auto out = cap.lines();
    EXPECT_TRUE(names(out, c.message)) << (out.empty() ? "" : out.front());
    EXPECT_TRUE(names(out, c.name));
    EXPECT_TRUE(names(out, "  Line " + std::to_string(lines[n++]) + ": "));
  }
  // Node numbers in their places read.
  auto s = open("order.64", "r\nh\n3600 1\n1 0.1 0\n2 0.2 0\n3 0.3 0\n");
  FORT64_READ(s, 3, t, u, v, status);
  EXPECT_FLOAT_EQ(u(2), 0.2f);
}

// ---- PLOV records ----

class PlovRecords : public ::testing::Test {
 protected:
  // Records of npts points at the given times; value k of record r is f(r, k) (vector
  // datasets: u = f, v = -f / 2).
  std::string write(int ncomp, int npts, const std::vector<double>& times, float (*f)(int, int)) {
    const std::string file = (dir_ / "parent.h5").string();
    hid_t fid = -1, hs = 0, d = -1;
    int st = 0;
    PV_CREATE_FILE(file, 1, fid, hs);
    if (ncomp == 1)
      PV_CREATE_SCALAR_DATASET(fid, "Simulation/Water_Elevation", "m", "hours", -1, d, hs);
    else
      PV_CREATE_VECTOR_DATASET(fid, "Simulation/Current_Velocity", "m/s", "hours", -1, d, hs);
    EXPECT_GT(hs, 0);
    for (int r = 1; r <= static_cast<int>(times.size()); ++r) {
      std::vector<float> vals;
      for (int k = 1; k <= npts; ++k) {
        vals.push_back(f(r, k));
        if (ncomp == 2) vals.push_back(-f(r, k) / 2);
      }
      if (ncomp == 1)
        PV_WRITE_SCALAR_TIMESTEP(d, times[r - 1], npts, vals, st);
      else
        PV_WRITE_VECTOR_TIMESTEP(d, times[r - 1], npts, 2, vals, st);
      EXPECT_GE(st, 0);
    }
    PV_CLOSE_GROUP(d, st);
    PV_CLOSE_FILE(fid, st);
    return file;
  }
  test::TempDir dir_;
  test::PlovHandleCheck handles_;
  Array1<double> filetimes;
  double t = -1.0;
  int status = 0;
  Array1<float> a, u, v;
  std::vector<float> uv;  // the velocity record's scratch, grown by the read
};

TEST_F(PlovRecords, LevelRecordByIndexWithTheTimesReadOnce) {
  const auto file = write(1, 4, {0.0, 0.5, 1.0}, [](int r, int k) { return 10.0f * r + k; });
  PARENT_WSE_DSET_READ(file, "Simulation/Water_Elevation", 4, 2, filetimes, t, a, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(t, 0.5);
  EXPECT_FLOAT_EQ(a(1), 21.0f);
  EXPECT_FLOAT_EQ(a(4), 24.0f);
  ASSERT_EQ(filetimes.size(), 3);
  EXPECT_EQ(filetimes(3), 1.0);
  PARENT_WSE_DSET_READ(file, "Simulation/Water_Elevation", 4, 3, filetimes, t, a, status);
  EXPECT_EQ(t, 1.0);
  EXPECT_FLOAT_EQ(a(2), 32.0f);
  // One past the last record: -999, time and values as they were.
  PARENT_WSE_DSET_READ(file, "Simulation/Water_Elevation", 4, 4, filetimes, t, a, status);
  EXPECT_EQ(status, -999);
  EXPECT_EQ(t, 1.0);
  EXPECT_FLOAT_EQ(a(2), 32.0f);
  // A path the file does not hold: a negative library status, nothing printed.
  ConsoleCapture con;
  Array1<double> other;
  PARENT_WSE_DSET_READ(file, "Simulation/Depth", 4, 1, other, t, a, status);
  EXPECT_LT(status, 0);
  EXPECT_EQ(con.output(), "");
}

// The run moves its window of records forward in time: stored times that go back or repeat
// stop the first read, naming the file, the dataset and the two times.
TEST_F(PlovRecords, StoredTimesThatDoNotIncreaseStop) {
  for (const auto& [times, says] :
       {std::pair<std::vector<double>, std::string>{
            {0.0, 1.0, 0.5},
            "Dataset Simulation/Water_Elevation: record 3 at 0.5 h is not after "
            "record 2 at 1 h"},
        {{0.0, 1.0, 1.0},
         "Dataset Simulation/Water_Elevation: record 3 at 1 h is not after record 2 at 1 h"}}) {
    SCOPED_TRACE(says);
    const auto file = write(1, 2, times, [](int r, int k) { return 1.0f * r + k; });
    Array1<double> stored;
    ConsoleCapture con("\n");
    EXPECT_THROW(PARENT_DSET_TIMES(file, "Simulation/Water_Elevation", stored, status), FatalStop);
    EXPECT_NE(con.output().find("ERROR: Times do not increase in " + file + "\n  " + says),
              std::string::npos)
        << con.output();
  }
}

TEST_F(PlovRecords, VelocityRecordSplitsTheComponents) {
  const auto file = write(2, 2, {0.0, 1.0}, [](int r, int k) { return r * (2.0f * k - 1.0f); });
  PARENT_VEL_DSET_READ(file, "Simulation/Current_Velocity", 1, 2, filetimes, t, u, v, uv, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(t, 0.0);
  // Stored 1, -0.5, 3, -1.5: point 1 (1, -0.5), point 2 (3, -1.5).
  EXPECT_FLOAT_EQ(u(1), 1.0f);
  EXPECT_FLOAT_EQ(v(1), -0.5f);
  EXPECT_FLOAT_EQ(u(2), 3.0f);
  EXPECT_FLOAT_EQ(v(2), -1.5f);
  PARENT_VEL_DSET_READ(file, "Simulation/Current_Velocity", 2, 2, filetimes, t, u, v, uv, status);
  EXPECT_EQ(t, 1.0);
  EXPECT_FLOAT_EQ(u(2), 6.0f);
}

// A stored value that is not a number (or lies beyond 1e9) stops the read where it is read,
// naming the file, the dataset, the record and the entry, instead of reaching the boundary.
TEST_F(PlovRecords, ValuesThatAreNotNumbersStopNamingTheEntry) {
  const auto file = write(1, 3, {0.0, 1.0}, [](int r, int k) {
    return r == 2 && k == 3 ? std::numeric_limits<float>::infinity() : 1.0f;
  });
  PARENT_WSE_DSET_READ(file, "Simulation/Water_Elevation", 3, 1, filetimes, t, a, status);
  ASSERT_EQ(status, 0);
  ConsoleCapture con("\n");
  EXPECT_THROW(
      PARENT_WSE_DSET_READ(file, "Simulation/Water_Elevation", 3, 2, filetimes, t, a, status),
      FatalStop);
  const std::string out = con.output();
  EXPECT_NE(out.find("ERROR: Value inf is not a finite number\n"
                     "  Entry 3 of dataset Simulation/Water_Elevation, time step 2\n"
                     "  File: " +
                     file),
            std::string::npos)
      << out;
  Array1<double> vtimes;
  const auto vfile = write(2, 2, {0.0}, [](int, int k) { return k == 2 ? 2.0e9f : 1.0f; });
  ConsoleCapture vcon("\n");
  EXPECT_THROW(
      PARENT_VEL_DSET_READ(vfile, "Simulation/Current_Velocity", 1, 2, vtimes, t, u, v, uv, status),
      FatalStop);
  EXPECT_NE(vcon.output().find("ERROR: Value 2e+09 is out of range\n"
                               "  Entry 2 (component 1 of 2) of dataset "
                               "Simulation/Current_Velocity, time step 1\n"),
            std::string::npos)
      << vcon.output();
}

// ---- Values at the boundary cells ----

TEST(NestBoundaryValues, WeightedMeanOverValidParentPoints) {
  struct Case {
    std::vector<float> values;  // of the cell's parent points
    std::vector<float> weights;
    float expected;
  };
  const float def = -999.0f;
  const Case cases[] = {
      {{1.0f, -999.0f}, {0.6f, 0.4f}, 1.0f},    // the null point drops, weights renormalised
      {{2.0f, -90.0f}, {0.5f, 0.5f}, 2.0f},     // -90 is a null value
      {{2.0f, -89.9f}, {0.5f, 0.5f}, -43.95f},  // -89.9 is a value
      {{3.0f, 5.0f}, {0.00009f, 0.0f}, def},    // weights below 1e-4: the default
      {{3.0f, 5.0f}, {0.0001f, 0.0f}, 3.0f},    // 1e-4 exactly is divided by
      {{1.0f, 2.0f, 3.0f, 4.0f}, {0.1f, 0.2f, 0.3f, 0.4f}, 3.0f},
      {{}, {}, def},  // no parent point
  };
  const int nb = static_cast<int>(std::size(cases));
  Array2<int> ind;
  Array2<float> w;
  ind.resize_bounds(1, nb, 0, 4, 0);
  w.resize_bounds(1, nb, 1, 4, 0.0f);
  Array2<float> pbuf(4 * nb, 2, 0.0f), bbuf(nb, 3, 7.0f);
  int p = 0;
  for (int i = 1; i <= nb; ++i) {
    const auto& c = cases[i - 1];
    ind(i, 0) = static_cast<int>(c.values.size());
    for (std::size_t j = 0; j < c.values.size(); ++j) {
      ind(i, static_cast<int>(j) + 1) = ++p;
      pbuf(p, 2) = c.values[j];
      w(i, static_cast<int>(j) + 1) = c.weights[j];
    }
  }
  NEST_INTP_INDEX(nb, ind, w, def, pbuf, 2, bbuf, 3);
  for (int i = 1; i <= nb; ++i) {
    EXPECT_NEAR(bbuf(i, 3), cases[i - 1].expected, 1e-5f) << "case " << i;
    EXPECT_EQ(bbuf(i, 1), 7.0f);  // other columns untouched
  }
}

TEST(NestBoundaryValues, GapsFilledAlongTheString) {
  struct Case {
    std::vector<int> flags;
    std::vector<float> values;
    std::vector<float> expected;
    int nleft;
  };
  const float g = -999.0f;
  const Case cases[] = {
      {{0, 1, 1, 0}, {1, g, g, 4}, {1, 2, 3, 4}, 0},
      {{0, 2, 1, 0}, {1, 7, g, 4}, {1, 7, 3, 4}, 0},  // 1 + (2/3)(4 - 1); flag 2 not used
      {{1, 0}, {g, 5}, {5, 5}, 0},
      {{0, 1, 1}, {2, g, g}, {2, 2, 2}, 0},
      {{1, 1, 2}, {g, g, 6}, {g, g, 6}, 2},  // nothing valid: left as they are, counted
  };
  for (const auto& c : cases) {
    const int nb = static_cast<int>(c.flags.size());
    Array1<int> flags(nb);
    Array1<float> values(nb);
    for (int i = 1; i <= nb; ++i) {
      flags(i) = c.flags[i - 1];
      values(i) = c.values[i - 1];
    }
    int nleft = -1;
    NEST_GAP_FILL(nb, flags, values, nleft);
    EXPECT_EQ(nleft, c.nleft);
    for (int i = 1; i <= nb; ++i) EXPECT_FLOAT_EQ(values(i), c.expected[i - 1]) << "cell " << i;
  }
}

TEST(NestBoundaryValues, AdcircPointFarFromTheMeshTapersToNothing) {
  // One triangle near the origin; boundary cells 500 km and 2000 km east of its corner.
  Array1<float> xn(3), yn(3);
  xn(1) = 0.0f, yn(1) = 0.0f;
  xn(2) = 1000.0f, yn(2) = 0.0f;
  xn(3) = 0.0f, yn(3) = 1000.0f;
  Array2<int> elems(1, 3);
  for (int c = 1; c <= 3; ++c) elems(1, c) = c;
  Array1<float> xb(2), yb(2);
  xb(1) = 501000.0f, yb(1) = 0.0f;  // 500 km from node 2
  xb(2) = 2001000.0f, yb(2) = 0.0f;
  Array2<int> ind;
  Array2<float> w;
  INTP_COEF_MESH2PTS_EXTRAP(1, 3, xn, yn, elems, 2, xb, yb, 1.0e6f, ind, w);
  ASSERT_EQ(ind(1, 0), 1);
  EXPECT_EQ(ind(1, 1), 2);
  EXPECT_NEAR(w(1, 1), 0.5f, 1e-6f);  // 0.5 + 0.5 cos(pi/2)
  ASSERT_EQ(ind(2, 0), 1);
  EXPECT_NEAR(w(2, 1), 0.0f, 1e-6f);  // beyond the taper distance
  Array2<float> pbuf(3, 1, 0.4f), bbuf(2, 1, 0.0f);
  NEST_INTP_INDEX(2, ind, w, -999.0f, pbuf, 1, bbuf, 1);
  EXPECT_FLOAT_EQ(bbuf(1, 1), 0.4f);     // one point, its weight renormalised
  EXPECT_FLOAT_EQ(bbuf(2, 1), -999.0f);  // no weight: the null value, for the gap fill
}

}  // namespace
}  // namespace zor
