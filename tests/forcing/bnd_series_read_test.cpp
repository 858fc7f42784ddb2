// Boundary series from xy-series, time-series data and PLOV files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "forcing/bnd_file_fixtures.h"
#include "forcing/feature.h"
#include "support/test_support.h"
#include "util/date_lib.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Writes small boundary files into a temporary directory, reads them back through the series
// readers and compares the count, times and values with known numbers. The grid and the run start
// are globals set before each test, since cell ids and dated series are resolved against them. The
// count and arrays are members, so the levels of one read can be handed to the velocity read that
// follows. Reads meant to fail must throw FatalStop, and their captured console lines are then
// searched for the expected texts.
class BoundarySeries : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_bay_grid();
    run_def = RunDef{};
    // The expected hours of the dated series are counted from this instant, so changing it means
    // recomputing them.
    run_def.jdaystart = DATE_TIME_TO_JULIAN(2020, 3, 1, 0, 0, 0);
    run_def.durationhrs = 48.0;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // The console lines of a read that stops the run.
  template <class F>
  std::vector<std::string> stops(F&& read) {
    // The capture starts before the read so that the lines printed ahead of the throw are kept for
    // the caller.
    ConsoleCapture cap("\n");
    EXPECT_THROW(read(), FatalStop);
    return cap.lines();
  }
  // True if text occurs anywhere in at least one line, so a test need not fix which line carries
  // it.
  static bool names(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  test::TempDir dir_;
  // Declared after dir_, so it is destroyed first and counts the open handles while the directory
  // still exists. This also covers reads that stopped with an exception.
  test::PlovHandleCheck handles_;
  int n = -1;
  Array1<double> times;
  Array1<float> values;
};

TEST_F(BoundarySeries, XySeriesGivesFluxAndLevelCurvesInAnyCase) {
  // Records are pairs that may straddle line ends: the three lines give (0, 10), (1.5, 20) and
  // (2.5, 30), the last pair split over two lines.
  test::write_file(dir_ / "river.xys", "XYS 1 3 river\n0 10.0\n1.5 20.0 2.5\n30.0\n");
  test::write_file(dir_ / "tide.XYS", "XYS 2 2\n0.0 -0.5 6.0 0.5\n");
  FLUX_TSERIES_READ(path("river.xys"), "", n, times, values);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(times(2), 1.5);
  EXPECT_EQ(times(3), 2.5);
  EXPECT_EQ(values(3), 30.0f);
  WSE_TSERIES_READ(path("tide.XYS"), "", n, times, values);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(times(2), 6.0);
  EXPECT_EQ(values(1), -0.5f);
}

TEST_F(BoundarySeries, TimeSeriesDataTimesBecomeHoursFromTheStartOfTheRun) {
  // Three value columns: only the first is the water level.
  const struct {
    const char* ref;
    double t1, t2;  // expected first and second time, h
  } cases[] = {
      {"03/02/2020 00:00:00", 24.0, 25.5},                    // one day after the start
      {"03/01/2020 00:00:00", 0.0, 1.5},                      // at the start
      {"03/01/2020 00:07:00", 7.0 / 60.0, 1.5 + 7.0 / 60.0},  // minutes survive in the shift
      {"02/29/2020 23:00:00", -1.0, 0.5},                     // from before the start
  };
  for (const auto& c : cases) {
    // The 9s fill the columns that must be ignored; reading the wrong column would show up in the
    // value checks.
    test::write_file(dir_ / "wse.tsd", std::string("TIME_SERIES\n\"Gauge\" \"WSE\" 4 2 \"") +
                                           c.ref + "\"\n0.0 1.25 9 9\n5400.0 1.5 9 9\n");
    WSE_TSERIES_READ(path("wse.tsd"), "", n, times, values);
    ASSERT_EQ(n, 2) << c.ref;
    EXPECT_NEAR(times(1), c.t1, 1e-9) << c.ref;
    EXPECT_NEAR(times(2), c.t2, 1e-9) << c.ref;
    EXPECT_EQ(values(1), 1.25f);
    EXPECT_EQ(values(2), 1.5f);
  }
}

TEST_F(BoundarySeries, PlovCurvesReadTimesAndTheirValueProperty) {
  {
    // The inner block ends the writer's life, which closes the file before a reader opens it.
    test::PlovWriter w(dir_ / "bc.h5");
    w.group(0, "River", {{"Times", {0.0f, 2.0f, 4.0f}}, {"Flow", {5.0f, 7.0f, 6.0f}}});
    w.group(0, "Sea", {{"Times", {0.0f, 1.0f}}, {"WaterLevel", {0.1f, 0.2f}}});
  }
  FLUX_TSERIES_READ(path("bc.h5"), "River", n, times, values);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(times(3), 4.0);
  EXPECT_EQ(values(2), 7.0f);
  WSE_TSERIES_READ(path("bc.h5"), "Sea", n, times, values);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(values(2), 0.2f);
}

TEST_F(BoundarySeries, UnusableSeriesStopNamingTheFile) {
  test::write_file(dir_ / "flux.tsd", "\"Q\" \"Q\" 2 1 \"03/01/2020 00:00:00\"\n0 5\n");
  test::write_file(dir_ / "back.xys", "XYS 1 3\n0 1\n2 1\n1 1\n");
  test::write_file(dir_ / "same.xys", "XYS 1 2\n1 1\n1 2\n");
  test::write_file(dir_ / "empty.xys", "XYS 1 0\n");
  test::write_file(dir_ / "flow.dat", "0 1\n");
  {
    test::PlovWriter w(dir_ / "bc.h5");
    w.group(0, "Short", {{"Times", {0.0f, 1.0f, 2.0f}}, {"Flow", {1.0f, 2.0f}}});
    w.group(0, "Back", {{"Times", {0.0f, 2.0f, 1.0f}}, {"Flow", {1.0f, 2.0f, 3.0f}}});
  }
  const struct {
    const char* file;
    const char* dpath;
    bool flux;
    const char* first;
    const char* detail;
  } cases[] = {
      {"flux.tsd", "", true, "ERROR: Unsupported boundary series file type", "FLUX_CURVE"},
      {"flow.dat", "", false, "ERROR: Unsupported boundary series file type", "WSE_CURVE"},
      {"back.xys", "", true, "ERROR: Times do not increase in ",
       "Line 4: record 3 at 1 is not after record 2 of line 3 at 2"},
      {"same.xys", "", false, "ERROR: Times do not increase in ",
       "Line 3: record 2 at 1 is not after record 1 of line 2 at 1"},
      {"bc.h5", "Back", true, "ERROR: Times do not increase in ",
       "Path Back: record 3 at 1 h is not after record 2 at 2 h"},
      {"empty.xys", "", true, "ERROR: Invalid boundary series", "no point"},
      {"bc.h5", "Short", true, "ERROR: Invalid boundary series", "3 times but 2 values"},
      {"bc.h5", "Missing", true, "ERROR: Could not read time series property Times", "Missing"},
  };
  for (const auto& c : cases) {
    const auto lines = stops([&] {
      if (c.flux)
        FLUX_TSERIES_READ(path(c.file), c.dpath, n, times, values);
      else
        WSE_TSERIES_READ(path(c.file), c.dpath, n, times, values);
    });
    ASSERT_FALSE(lines.empty()) << c.file;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(lines[0].rfind(c.first, 0), 0u) << lines[0] << " does not begin " << c.first;
    EXPECT_TRUE(names(lines, c.file)) << c.first;
    EXPECT_TRUE(names(lines, c.detail)) << c.file << ": no line names " << c.detail;
  }
}

// Per-cell levels and velocities of a string of cells 10, 11, 12.
class CellSeries : public BoundarySeries {
 protected:
  void SetUp() override {
    BoundarySeries::SetUp();
    cells.resize(3);
    // These are active cell numbers, 10 to 12; the names in the files use full-grid ids instead.
    for (int k = 1; k <= 3; ++k) cells(k) = 9 + k;
  }
  // The level file: levels 0.1 k + 0.01 m at time m of cell k.
  void write_levels(int id_shift, std::vector<float> t = {0.0f, 1.0f}, int drop = 0) {
    test::PlovWriter w(dir_ / "wse.h5");
    // Times belong to the boundary group itself, while the per-cell series go into a group below
    // it.
    const hid_t g = w.group(0, "Bnd", {{"Times", t}});
    std::vector<std::pair<std::string, std::vector<float>>> props;
    for (int k = 1; k <= 3 - drop; ++k) {
      std::vector<float> v;
      for (int m = 1; m <= static_cast<int>(t.size()); ++m) v.push_back(0.1f * k + 0.01f * m);
      props.push_back({"WaterLevel_" + std::to_string(9 + k + id_shift), v});
    }
    w.group(g, "WSE", props);
  }
  // The velocity file: Left, Right, Top, Bottom = 1, 3, -2, 0 m/s at every time and cell.
  void write_velocities(std::vector<float> t = {0.0f, 1.0f}, const char* skip = "") {
    test::PlovWriter w(dir_ / "vel.h5");
    const hid_t g = w.group(0, "Bnd", {{"Times", t}});
    // The opposite sides differ so that a mean cannot be mistaken for one side: (1 + 3) / 2 = 2
    // for u and (-2 + 0) / 2 = -1 for v.
    const std::pair<const char*, float> sides[] = {
        {"Left", 1.0f}, {"Right", 3.0f}, {"Top", -2.0f}, {"Bottom", 0.0f}};
    for (const auto& [side, value] : sides) {
      // The side named by skip loses only its series for k = 3, so cells 10 and 11 are still found
      // and the read fails at cell 12.
      std::vector<std::pair<std::string, std::vector<float>>> props;
      for (int k = 1; k <= 3; ++k)
        if (std::string(side) != skip || k != 3)
          props.push_back(
              {"Velocity_" + std::to_string(9 + k), std::vector<float>(t.size(), value)});
      w.group(g, side, props);
    }
  }
  Array1<int> cells;
  Array2<float> wse, u, v;
};

TEST_F(CellSeries, LevelsOfEachCellFillItsColumnByFullGridId) {
  for (int shift : {0, 100}) {
    // With shift 100, cell 10 has full-grid id 110 and its series is WaterLevel_110, while cells
    // still holds 10.
    test::make_bay_grid(shift);
    write_levels(shift);
    // Clears the count of the previous pass, which would otherwise satisfy the check below by
    // itself.
    n = 0;
    WSE_DSET_BND_READ(path("wse.h5"), "Bnd", 3, cells, n, times, wse);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(times(2), 1.0);
    for (int k = 1; k <= 3; ++k)
      for (int m = 1; m <= 2; ++m)
        EXPECT_FLOAT_EQ(wse(m, k), 0.1f * k + 0.01f * m) << "shift " << shift << " cell " << k;
  }
}

TEST_F(CellSeries, VelocitiesAreTheMeansOfOppositeSides) {
  write_levels(0);
  // Levels come first because the velocity read is given their count and times.
  WSE_DSET_BND_READ(path("wse.h5"), "Bnd", 3, cells, n, times, wse);
  write_velocities();
  MULTI_WSEVEL_READ(path("vel.h5"), "Bnd", 3, cells, n, times, u, v, path("wse.h5"));
  ASSERT_EQ(n, 2);
  for (int k = 1; k <= 3; ++k)
    for (int m = 1; m <= 2; ++m) {
      EXPECT_EQ(u(m, k), 2.0f);
      EXPECT_EQ(v(m, k), -1.0f);
    }
}

TEST_F(CellSeries, MissingOrShortCellSeriesAndDifferentTimesStop) {
  write_levels(0, {0.0f, 1.0f}, 1);  // no series for cell 12
  auto lines = stops([&] { WSE_DSET_BND_READ(path("wse.h5"), "Bnd", 3, cells, n, times, wse); });
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ERROR: Dataset WaterLevel_12 not found");
  EXPECT_TRUE(names(lines, "wse.h5"));

  write_levels(0, {0.0f, 1.0f, 2.0f});
  WSE_DSET_BND_READ(path("wse.h5"), "Bnd", 3, cells, n, times, wse);
  // Both series have three times and differ only in the last, 2.5 against 2, so comparing counts
  // would not reveal it.
  write_velocities({0.0f, 1.0f, 2.5f});
  lines = stops(
      [&] { MULTI_WSEVEL_READ(path("vel.h5"), "Bnd", 3, cells, n, times, u, v, path("wse.h5")); });
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ERROR: Water level and velocity series have different times");
  EXPECT_TRUE(names(lines, "wse.h5"));
  EXPECT_TRUE(names(lines, "vel.h5"));

  for (const char* side : {"Left", "Right", "Bottom"}) {
    // The times again equal those of the levels, so the read gets past the time comparison and
    // stops at the absent series.
    write_velocities({0.0f, 1.0f, 2.0f}, side);
    lines = stops([&] {
      MULTI_WSEVEL_READ(path("vel.h5"), "Bnd", 3, cells, n, times, u, v, path("wse.h5"));
    });
    ASSERT_FALSE(lines.empty()) << side;
    EXPECT_EQ(lines[0], std::string(side) == "Left" ? "ERROR: Dataset Velocity_12 not found"
                                                    : "ERROR reading Multiple WSE-Vel BC at")
        << side;
  }
  // No wse.xys was written, yet the message concerns the type: the extension alone decides here.
  lines = stops([&] { WSE_DSET_BND_READ(path("wse.xys"), "Bnd", 3, cells, n, times, wse); });
  EXPECT_EQ(lines.at(0), "ERROR: Unsupported boundary series file type");
}

}  // namespace
}  // namespace zor
