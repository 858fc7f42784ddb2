// Snapshot readers of the gridded meteorological files: times from headers and date lines,
// value order and layout, units, and the end-of-file and bad-data reports.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "support/test_support.h"
#include "util/date_lib.h"
#include "util/run_def.h"
#include "wind/wind_def.h"
#include "wind/wind_grid.h"

namespace zor {
namespace {

// A snapshot header of an Oceanweather file for a grid of 2 rows and 3 columns, 0.25 degrees
// apart from (-82, 22): the date and time in columns 69-80.
std::string owi_header(const char* stamp) {
  std::string h = "iLat=   2iLong=   3DX=0.2500DY=0.2500SWLat=22.00000SWLon=-82.0000DT=";
  EXPECT_EQ(h.size(), 68u);
  return h + stamp + "\n";
}
const OwiGrid kOwiGrid{2, 3, 0.25f, 0.25f, 22.0f, -82.0f};
// The first line of an Oceanweather file, which is not read.
const std::string kOwiFileHeader = "Oceanweather WIN/PRE Format  2005090100  2005090200\n";

class MetReader : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    run_def.jdaystart = DATE_TIME_TO_JULIAN(2005, 9, 1, 0, 0, 0);
    run_def.jhrsstart = 24.0 * run_def.jdaystart;
    wind_def = WindDef{};
    diag_set_path(dir / "ZOR_DIAG.txt");
    diag_create();
  }
  void TearDown() override { diag_set_path({}); }
  RecordReader& open(const std::string& text, const char* name = "met.txt") {
    test::write_file(dir / name, text);
    unit.open((dir / name).string(), "met-single");
    return unit;
  }
  // An Oceanweather file of `text` after its first line, opened past that line.
  OwiFile& open_owi(const std::string& text) {
    test::write_file(dir / "storm.win", kOwiFileHeader + text);
    EXPECT_TRUE(owi_open(owi, (dir / "storm.win").string()));
    return owi;
  }
  std::string diag() const { return test::read_file(dir / "ZOR_DIAG.txt"); }
  // Reads `text` as a file of `kind` (kWndWindPressure, kWndStressPressure or kWndFleet) on a grid
  // of 1 x 2 points, its first record or snapshot, through the run's reader.
  void read_wind(int kind, const std::string& text, int& status) {
    wind_def = WindDef{};
    wind_def.wndfldkind = kind;
    unit.close();
    open(text);
    Array2<float> a(1, 2), b(1, 2), q(1, 2);
    double t = 0.0;
    SeriesTimes times("snapshot");
    if (kind == kWndFleet)
      MET_FLEET_READ(unit, 1, 2, t, a, b, status, times);
    else
      MET_SINGLE_READ(unit, 1, 2, t, a, b, q, 1.0, status);
  }
  // `text` with each "{f}" standing for the file read_wind reads.
  std::string with_file(std::string text) const {
    const std::string file = (dir / "met.txt").string();
    for (std::size_t at; (at = text.find("{f}")) != std::string::npos;) text.replace(at, 3, file);
    return text;
  }

  test::TempDir dir;
  RecordReader unit;
  std::ifstream binary;  // a blended sea winds file
  OwiFile owi;
  Array2<float> u = Array2<float>(2, 3), v = Array2<float>(2, 3), p = Array2<float>(2, 3);
};

// ---------------------------------------------------------------------------------------------
// Oceanweather files: fields i fastest, free format over any number of lines.

TEST_F(MetReader, OceanweatherWindTimeOrderThenEndOfFile) {
  open_owi(owi_header("200509012330") + "1 2 3\n4, 5, 6\n" + "10 20 30 40\n50\n60\n" +
           owi_header("200509020000") + "1 1 1 1 1 1\n2 2 2 2 2 2\n");
  double t = -1.0;
  int status = 99;
  OWI_WIND_READ(owi, kOwiGrid, t, u, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(t, 23.5);  // minutes count
  // i fastest: (1,1), (2,1), (1,2), (2,2), (1,3), (2,3).
  const float ux[2][3] = {{1, 3, 5}, {2, 4, 6}};
  const float vx[2][3] = {{10, 30, 50}, {20, 40, 60}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(u(i, j), ux[i - 1][j - 1]) << i << "," << j;
      EXPECT_EQ(v(i, j), vx[i - 1][j - 1]) << i << "," << j;
    }
  OWI_WIND_READ(owi, kOwiGrid, t, u, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(t, 24.0);
  EXPECT_EQ(v(2, 3), 2.0f);

  // The file ends right after a whole snapshot: end of file, not missing data.
  ConsoleCapture cap;
  OWI_WIND_READ(owi, kOwiGrid, t, u, v, status);
  EXPECT_EQ(status, -1);
  EXPECT_FALSE(owi.in.is_open());
  const auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "WARNING: End of Oceanweather Wind File Reached");
  EXPECT_NE(diag().find("WARNING: End of Oceanweather Wind File Reached"), std::string::npos);
  EXPECT_EQ(diag().find("ERROR"), std::string::npos);
}

// A snapshot that cannot be read reports missing data, and a header that is not one (its
// date unreadable) is no end of the file: both name the file and the line (the file's first
// line is its file header, the snapshot header line 2) and close the file.
TEST_F(MetReader, OceanweatherWindBadSnapshots) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
    std::string at;
  };
  const std::vector<Case> cases = {
      {"x field cut short", owi_header("200509010000") + "1 2 3 4\n",
       "ERROR: Missing data in Oceanweather Wind File",
       ", line 3: the file ends inside field 1 of snapshot 1 (2 x 3 = 6 values)"},
      {"y field cut short", owi_header("200509010000") + "1 2 3 4 5 6\n7 8\n",
       "ERROR: Missing data in Oceanweather Wind File",
       ", line 4: the file ends inside field 2 of snapshot 1"},
      {"unreadable value", owi_header("200509010000") + "1 2 x 4 5 6\n1 2 3 4 5 6\n",
       "ERROR: Missing data in Oceanweather Wind File",
       ", line 3: \"x\" is not a number (value 3 of field 1 of snapshot 1)"},
      {"header without a date", "iLat=   2iLong=   3\n1 2 3 4 5 6\n1 2 3 4 5 6\n",
       "ERROR: Unreadable snapshot header in Oceanweather Wind File",
       ", line 2: the line where the header of snapshot 1 belongs is not one: the line ends at "
       "column 19"},
      {"header with letters in the date", owi_header("2005O9010000") + "1 2 3 4 5 6\n",
       "ERROR: Unreadable snapshot header in Oceanweather Wind File",
       ", line 2: the line where the header of snapshot 1 belongs is not one: columns 73-74 "
       "(month) hold \"O9\": not a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    diag_create();
    open_owi(c.text);
    double t = 0.0;
    int status = 0;
    ConsoleCapture cap;
    OWI_WIND_READ(owi, kOwiGrid, t, u, v, status);
    EXPECT_EQ(status, -2);
    EXPECT_FALSE(owi.in.is_open());
    const std::string said =
        std::string(c.message) + "\n  File " + (dir / "storm.win").string() + c.at;
    EXPECT_NE(cap.output().find(said), std::string::npos) << cap.output();
    EXPECT_NE(diag().find(said), std::string::npos);
  }
}

TEST_F(MetReader, OceanweatherPressureInPascalsAndItsReports) {
  open_owi(owi_header("200509010600") + "1013.25 1000 990.5\n1010 1020 1005\n" +
           owi_header("200509010700") + "1000 1000 1000\n");
  double t = 0.0;
  int status = 0;
  OWI_PRES_READ(owi, kOwiGrid, t, p, status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(t, 6.0);
  EXPECT_EQ(p(1, 1), 101325.0f);
  EXPECT_EQ(p(2, 1), 100000.0f);
  EXPECT_EQ(p(1, 2), 99050.0f);
  EXPECT_EQ(p(2, 3), 100500.0f);

  ConsoleCapture cap;
  OWI_PRES_READ(owi, kOwiGrid, t, p, status);  // three of six values
  EXPECT_EQ(status, -2);
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{"ERROR: Missing data in Oceanweather Pressure File",
                                      "  File " + (dir / "storm.win").string() +
                                          ", line 6: the file ends inside field 1 of snapshot 2 "
                                          "(2 x 3 = 6 values)"}));

  open_owi(owi_header("200509010600") + "1001 1002 1003 1004 1005 1006\n");
  OWI_PRES_READ(owi, kOwiGrid, t, p, status);
  cap.clear();
  OWI_PRES_READ(owi, kOwiGrid, t, p, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(cap.lines(),
            std::vector<std::string>{"WARNING: End of Oceanweather Pressure File Reached"});
  EXPECT_NE(diag().find("WARNING: End of Oceanweather Pressure File Reached"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Meteorologic single file: one record of three values per point, j fastest, no time stamps.

TEST_F(MetReader, SingleFileRecordsAndTimes) {
  Array2<float> a(2, 2), b(2, 2), c(2, 2);
  open(
      // snapshot 1: a record split over two lines still reads; one of values separated by commas
      // alone is a list
      "1 2 1003\n"
      "5 6\n1007\n"
      "8,9,1010\n"
      "11 12 1013 ! comment\n"
      // snapshot 2
      "-1 -2 1000\n-3 -4 1001\n-5 -6 1002\n-7 -8 1003\n");
  double t = 0.0;
  int status = 7;
  MET_SINGLE_READ(unit, 2, 2, t, a, b, c, 1.5, status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(t, 1.5);
  EXPECT_EQ(a(1, 1), 1.0f);
  EXPECT_EQ(b(1, 1), 2.0f);
  EXPECT_EQ(c(1, 1), 1003.0f);
  EXPECT_EQ(a(1, 2), 5.0f);
  EXPECT_EQ(b(1, 2), 6.0f);
  EXPECT_EQ(c(1, 2), 1007.0f);
  EXPECT_EQ(a(2, 1), 8.0f);
  EXPECT_EQ(c(2, 1), 1010.0f);
  EXPECT_EQ(c(2, 2), 1013.0f);
  MET_SINGLE_READ(unit, 2, 2, t, a, b, c, 1.5, status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(t, 3.0);
  EXPECT_EQ(a(2, 1), -5.0f);
  EXPECT_EQ(c(2, 2), 1003.0f);

  ConsoleCapture cap;
  MET_SINGLE_READ(unit, 2, 2, t, a, b, c, 1.5, status);
  EXPECT_LT(status, 0);
  EXPECT_DOUBLE_EQ(t, 4.5);  // advanced before the read
  EXPECT_FALSE(unit.is_open());
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{"", "WARNING: End of Meteorologic Single File Reached"}));
  EXPECT_NE(diag().find("WARNING: End of Meteorologic Single File Reached"), std::string::npos);
}

TEST_F(MetReader, SingleFileUnreadableValue) {
  Array2<float> a(1, 2), b(1, 2), c(1, 2);
  open("1 2 1003\n4 five 1006\n");
  double t = 0.0;
  int status = 0;
  ConsoleCapture cap;
  MET_SINGLE_READ(unit, 1, 2, t, a, b, c, 1.0, status);
  EXPECT_GT(status, 0);
  EXPECT_FALSE(unit.is_open());
  // The reader names its file and the line of the value.
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{"ERROR: Invalid format for Meteorologic Single File",
                                      "  File " + (dir / "met.txt").string() +
                                          ", line 2: value 2 of point record 2 is not a number"}));
  EXPECT_NE(diag().find("ERROR: Invalid format for Meteorologic Single File"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Meteorologic fleet file: dated snapshots of speeds, then directions (where the wind comes
// from, clockwise from north).

TEST_F(MetReader, FleetFileComponentsAndHourlyDates) {
  Array2<float> a(2, 2), b(2, 2);
  // Speeds 10, 5, 8, 4; directions 0 (from the north), 90 (from the east), 180, 270.
  open("200509011230\n10 ! m/s\n5\n8\n4\n0\n90 east\n180\n270\n");
  double t = 0.0;
  SeriesTimes times("snapshot");
  int status = 9;
  MET_FLEET_READ(unit, 2, 2, t, a, b, status, times);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(t, 12.0);  // whole hours: the minutes behind the hour are not read
  struct Want {
    int i, j;
    float x, y;
  };
  for (const Want& w : {Want{1, 1, 0.0f, -10.0f}, Want{1, 2, -5.0f, 0.0f}, Want{2, 1, 0.0f, 8.0f},
                        Want{2, 2, 4.0f, 0.0f}}) {
    EXPECT_NEAR(a(w.i, w.j), w.x, 1e-5) << w.i << "," << w.j;
    EXPECT_NEAR(b(w.i, w.j), w.y, 1e-5) << w.i << "," << w.j;
  }
  ConsoleCapture cap;
  MET_FLEET_READ(unit, 2, 2, t, a, b, status, times);
  EXPECT_LT(status, 0);
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{"", "WARNING: End of Meteorologic Fleet File Reached"}));

  unit.close();
  open("2005090112\n10\n5\nnorth\n");
  cap.clear();
  Array2<float> c(1, 2), d(1, 2);
  times.restart();
  MET_FLEET_READ(unit, 1, 2, t, c, d, status, times);
  EXPECT_GT(status, 0);
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{"ERROR: Invalid format for Meteorologic Fleet File",
                                      "  File " + (dir / "met.txt").string() +
                                          ", line 4: \"north\" is not a number (Direction 1)"}));
  EXPECT_NE(diag().find("ERROR: Invalid format for Meteorologic Fleet File"), std::string::npos);
}

// The single and fleet files' values held to their quantities (the manual's table: a wind
// speed 0 to 200 m/s, a wind component -200 to 200 m/s, a direction -360 to 360 deg, a pressure
// 850 to 1100 mbar, a date of the calendar with hour 24 the day's end), each just inside and just
// outside a bound: the inside snapshot is read, the outside one stops naming the file and line.
TEST_F(MetReader, SingleAndFleetValuesBeyondTheirQuantityStopAtTheirLine) {
  struct Case {
    std::string what;
    int kind;  // kWndWindPressure, kWndStressPressure or kWndFleet
    std::string text;
    std::string stop;  // empty: read; "{f}" stands for the file
  };
  const std::string comp =
      "  A wind velocity component must lie between -200 and 200 m/s (or "
      "be the undefined marker -9999)";
  const std::string pres =
      "  A sea-level pressure must lie between 850 and 1100 mbar (or be "
      "the undefined marker -9999)";
  const Case cases[] = {
      {"single 200, -200 m/s and 1100, 850 mbar", kWndWindPressure, "200 -200 1100\n0 0 850\n", ""},
      {"single undefined markers", kWndWindPressure, "-9999 -9999 -9999\n0 0 1000\n", ""},
      {"single stress of 100 and -100 N/m^2", kWndStressPressure, "100 -100 1000\n0 0 1000\n", ""},
      {"single stress of 205 N/m^2", kWndStressPressure, "0.2 0 1000\n0 205 1000\n",
       "ERROR: Value 2 of point record 2 of {f} is out of range: 205\n"
       "  Line 2 of {f}: 0 205 1000\n"
       "  A wind stress component must lie between -100 and 100 N/m^2 (or be the undefined "
       "marker -9999); the file holds the stress in N/m^2 (Pa): a value in dyn/cm^2 is ten "
       "times that"},
      {"single wind of 200.5 m/s", kWndWindPressure, "1 2 1000\n200.5 0 1000\n",
       "ERROR: Value 1 of point record 2 of {f} is out of range: 200.5\n"
       "  Line 2 of {f}: 200.5 0 1000\n" +
           comp},
      {"single wind of -200.5 m/s", kWndWindPressure, "1 -200.5 1000\n0 0 1000\n",
       "ERROR: Value 2 of point record 1 of {f} is out of range: -200.5\n"},
      {"single pressure in pascals", kWndStressPressure, "0 0 101000\n0 0 1000\n",
       "ERROR: Value 3 of point record 1 of {f} is out of range: 101000\n"
       "  Line 1 of {f}: 0 0 101000\n" +
           pres + "; 101000 reads as a pressure in Pa (1010.0 mbar): write it in mbar (hPa)"},
      {"single pressure in inHg", kWndWindPressure, "0 0 1000\n0 0 29.83\n",
       "ERROR: Value 3 of point record 2 of {f} is out of range: 29.83\n"
       "  Line 2 of {f}: 0 0 29.83\n" +
           pres + "; 29.83 reads as a pressure in inHg (1010.2 mbar): write it in mbar (hPa)"},
      {"single pressure of -0.5 mbar", kWndWindPressure, "0 0 1000\n0 0 -0.5\n",
       "ERROR: Value 3 of point record 2 of {f} is out of range: -0.5\n"},
      {"fleet 200 m/s, -360 and 360 deg, hour 24", kWndFleet, "2005090124\n200\n0\n-360\n360\n",
       ""},
      {"fleet speed of 200.5 m/s", kWndFleet, "2005090112\n200.5\n0\n0\n0\n",
       "ERROR: The value of speed 1 of {f} is out of range: 200.5\n  Line 2 of {f}: 200.5\n"
       "  A wind speed must lie between 0 and 200 m/s"},
      {"fleet direction of 360.5", kWndFleet, "2005090112\n1\n1\n0\n360.5\n",
       "ERROR: The value of direction 2 of {f} is out of range: 360.5\n"
       "  Line 5 of {f}: 360.5\n  A direction must lie between -360 and 360 deg"},
      {"fleet date of 29 February 2005", kWndFleet, "2005022912\n1\n1\n0\n0\n",
       "ERROR: The date of {f} is out of range: 2005022912\n  Line 1 of {f}: 2005022912\n"
       "  2005-02 has days 1 to 28"},
      {"fleet date of year 0", kWndFleet, "0000010112\n1\n1\n0\n0\n",
       "  A year must lie between 1 and 9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int status = 9;
    ConsoleCapture cap("\n");
    if (c.stop.empty()) {
      EXPECT_NO_THROW(read_wind(c.kind, c.text, status)) << cap.output();
      EXPECT_EQ(status, 0) << cap.output();
      continue;
    }
    EXPECT_THROW(read_wind(c.kind, c.text, status), FatalStop);
    EXPECT_NE(cap.output().find(with_file(c.stop)), std::string::npos) << cap.output();
  }
}

// A fleet file's value line holds one value in the file's own units (m/s, degrees): a units word
// after it once read `10.0 knots` as 10 m/s, and a lone slash or an empty item ended the line with
// no word. Each stops naming the file, the line and the item.
TEST_F(MetReader, FleetValueLineTakesNoUnitsWordNorSlash) {
  const struct {
    const char* text;
    const char* first;  // the stop's first line, after the file's name
    int line;
  } cases[] = {
      {"2005090112\n10.0 knots\n5\n0\n90\n", "Speed 1 on line 2 of", 2},
      {"2005090112\n10.0\n5 mph\n0\n90\n", "Speed 2 on line 3 of", 3},
      {"2005090112\n10.0\n5\n0 deg\n90\n", "Direction 1 on line 4 of", 4},
      {"2005090112\n10.0 /\n5\n0\n90\n", "Item 2 of line 2 of", 2},
      {"2005090112\n10.0\n,5\n0\n90\n", "Item 1 of line 3 of", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    unit.close();
    open(c.text, "fleet.dat");
    const std::string file = (dir / "fleet.dat").string();
    Array2<float> a(1, 2), b(1, 2);
    double t = 0.0;
    SeriesTimes times("snapshot");
    int status = 0;
    ConsoleCapture cap;
    EXPECT_THROW(MET_FLEET_READ(unit, 1, 2, t, a, b, status, times), FatalStop);
    ASSERT_FALSE(cap.lines().empty());
    const std::string first = cap.lines().front();
    EXPECT_NE(first.find(c.first), std::string::npos) << first;
    EXPECT_NE(first.find(file), std::string::npos) << first;
    EXPECT_NE(cap.output().find("Line " + std::to_string(c.line) + " of " + file),
              std::string::npos)
        << cap.output();
  }
}

// The run's single and fleet readers take each record or value line through the record
// reader, whose rules name the record, the file and the line: a value left over, a decimal
// comma ("0,5" read as 0 and 5) where the line shows one, a units word. The stop's lines are
// worked out from those rules: the record's name, then the items left as written, then the
// rule the line breaks, then the line.
TEST_F(MetReader, SingleAndFleetLinesTakenWholeByTheRecordReader) {
  const std::string comma =
      "  A number's decimal mark is a point (0.025): a comma separates two values";
  struct Case {
    const char* what;
    int kind;  // kWndWindPressure or kWndFleet
    std::string text;
    std::vector<std::string> stop;  // "{f}" stands for the file
  };
  const Case cases[] = {
      {"single: a value more than the record takes",
       kWndWindPressure,
       "1 2 1000 7\n3 4 1000\n",
       {"ERROR: Point record 1 of a snapshot on line 1 of {f} holds more values than it takes: 7",
        "  Line 1 of {f}: 1 2 1000 7"}},
      // 0,5 and 1000 stand apart by a blank: the comma alone in "0,5" is a decimal mark, though
      // the line holds the record's three values
      {"single: a decimal comma among numbers apart by blanks",
       kWndWindPressure,
       "0,5 1000\n3 4 1000\n",
       {"ERROR: Point record 1 of a snapshot on line 1 of {f} holds a decimal comma: 0,5",
        comma + "; on a line whose values stand apart by blanks, a comma alone between two "
                "numbers is taken for a decimal mark",
        "  Line 1 of {f}: 0,5 1000"}},
      // "1,5" read as two values puts 1002 in the pressure's place and leaves 1000 over on line
      // 2: the line of the comma is named
      {"single: a decimal comma on the record's first line",
       kWndWindPressure,
       "1,5\n1002 1000\n3 4 1000\n",
       {"ERROR: Point record 1 of a snapshot on line 1 of {f} holds more values than it takes: 1,5",
        comma, "  Line 1 of {f}: 1,5"}},
      {"single: a units word after the record",
       kWndWindPressure,
       "1 2 1000\n3 4 1000 mbar\n",
       {"ERROR: Point record 2 of a snapshot on line 2 of {f} takes no units word: mbar"}},
      {"fleet: a speed cut at a decimal comma",
       kWndFleet,
       "2005090112\n10,5\n5\n0\n90\n",
       {"ERROR: Speed 1 on line 2 of {f} holds more values than it takes: 10,5", comma,
        "  Line 2 of {f}: 10,5"}},
      // a comma between two values separates them: the line holds two values, not one
      // A list of two values (after 5.0 a comma separates values) where a line holds one.
      {"fleet: two values joined by a comma",
       kWndFleet,
       "2005090112\n10.0\n5.0,7.0\n0\n90\n",
       {"ERROR: Speed 2 on line 3 of {f} holds more values than it takes: 7.0",
        "  A line holds one value", "  Line 3 of {f}: 5.0,7.0"}},
      {"fleet: a decimal comma",
       kWndFleet,
       "2005090112\n10.0\n5,7\n0\n90\n",
       {"ERROR: Speed 2 on line 3 of {f} holds more values than it takes: 5,7", comma,
        "  Line 3 of {f}: 5,7"}},
      {"fleet: a value more on a direction's line",
       kWndFleet,
       "2005090112\n10\n5\n0 90\n90\n",
       {"ERROR: Direction 1 on line 4 of {f} holds more values than it takes: 90",
        "  A line holds one value", "  Line 4 of {f}: 0 90"}},
      {"fleet: a number after the date",
       kWndFleet,
       "2005090112 7\n10\n5\n0\n90\n",
       {"ERROR: The date line on line 1 of {f} holds more values than it takes: 7",
        "  A date line holds the date YYYYMMDDhh alone", "  Line 1 of {f}: 2005090112 7"}},
      {"fleet: a direction beyond a turn",
       kWndFleet,
       "2005090112\n10\n5\n-360.5\n90\n",
       {"ERROR: The value of direction 1 of {f} is out of range: -360.5", "  Line 4 of {f}: -360.5",
        "  A direction must lie between -360 and 360 deg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int status = 0;
    ConsoleCapture cap("\n");
    EXPECT_THROW(read_wind(c.kind, c.text, status), FatalStop);
    std::vector<std::string> expect = c.stop;
    for (std::string& line : expect) line = with_file(line);
    const std::vector<std::string> lines = cap.lines();
    ASSERT_GE(lines.size(), expect.size()) << cap.output();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expect.size()), expect);
  }
}

// ---------------------------------------------------------------------------------------------
// Blended sea winds: daily files of four big-endian x/y record pairs.

void put_be(std::ofstream& out, std::uint32_t x) {
  const unsigned char b[4] = {static_cast<unsigned char>(x >> 24),
                              static_cast<unsigned char>(x >> 16),
                              static_cast<unsigned char>(x >> 8), static_cast<unsigned char>(x)};
  out.write(reinterpret_cast<const char*>(b), 4);
}

// Record r holds 100 r + k at position k = 0..n-1 of the record (the file's order).
void write_bsw(const std::filesystem::path& f, int n, int nrec = 8, std::uint32_t marker = 0) {
  std::ofstream out(f, std::ios::binary);
  for (int r = 1; r <= nrec; ++r) {
    const std::uint32_t len = marker ? marker : static_cast<std::uint32_t>(4 * n);
    put_be(out, len);
    for (int k = 0; k < n; ++k) put_be(out, std::bit_cast<std::uint32_t>(100.0f * r + k));
    put_be(out, len);
  }
}

TEST_F(MetReader, BlendedSeaWindsPicksTheSnapshotOfTheHour) {
  // A 3 x 2 grid instead of the global one: the records are sized from the grid arrays.
  write_bsw(dir / "uv20050901.bin", 6);
  struct Case {
    double t;
    int pair;  // record pair returned
  };
  for (const Case& c :
       {Case{0.0, 1}, Case{5.0, 2}, Case{6.0, 2}, Case{12.0, 3}, Case{19.0, 4}, Case{23.0, 4}}) {
    SCOPED_TRACE(c.t);
    Array2<float> a(3, 2), b(3, 2);
    int status = 5;
    ConsoleCapture cap;
    BSW_READ(binary, c.t, a, b, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(binary.is_open());
    EXPECT_EQ(cap.lines(), std::vector<std::string>{" Reading Blended Sea Winds File: " +
                                                    run_def.flowpath + "uv20050901.bin"});
    // File order is i fastest: position k = (i - 1) + 3 (j - 1).
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) {
        const int k = (i - 1) + 3 * (j - 1);
        EXPECT_EQ(a(i, j), 100.0f * (2 * c.pair - 1) + k);
        EXPECT_EQ(b(i, j), 100.0f * (2 * c.pair) + k);
      }
  }
}

TEST_F(MetReader, BlendedSeaWindsBadFilesStop) {
  write_bsw(dir / "uv20050902.bin", 4);     // written for 4 values a record, not 6
  write_bsw(dir / "uv20050903.bin", 6, 3);  // ends inside the second snapshot
  struct Case {
    double t;
    const char* file;
    const char* says;
  };
  for (const Case& c : {Case{30.0, "uv20050902.bin", "length 16 bytes, expected 24"},
                        Case{54.0, "uv20050903.bin", "record 4: the file ends before it"},
                        Case{78.0, "uv20050904.bin", "not found"}}) {
    SCOPED_TRACE(c.file);
    Array2<float> a(3, 2), b(3, 2);
    int status = 0;
    ConsoleCapture cap;
    EXPECT_THROW(BSW_READ(binary, c.t, a, b, status), FatalStop);
    EXPECT_NE(cap.output().find("ERROR: Blended Sea Winds File"), std::string::npos);
    EXPECT_NE(cap.output().find(run_def.flowpath + c.file), std::string::npos) << cap.output();
    EXPECT_NE(cap.output().find(c.says), std::string::npos) << cap.output();
  }
}

}  // namespace
}  // namespace zor
