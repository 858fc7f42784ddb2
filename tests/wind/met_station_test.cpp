// Met stations: their series loaded and turned into grid components, the inverse-distance
// weights at the cells, and the cell wind and stress at the model time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "discretisation/grid_fixtures.h"
#include "grid/proj_def.h"
#include "support/test_support.h"
#include "util/date_lib.h"
#include "util/run_def.h"
#include "wind/feature.h"
#include "wind/log_law_drag.h"

namespace zor {
namespace {

using test::log_law_drag;

// A row of three 10 m cells (centres x = 5, 15, 25 at y = 5) and stations read from pairs of
// speed and direction series files.
class MetStation : public ::testing::Test {
 public:
  void SetUp() override {
    test::make_cartesian({10, 10, 10}, {10});
    auto& g = grid_def;
    g.xglobal = g.x;
    g.yglobal = g.y;
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    run_def.jdaystart = DATE_TIME_TO_JULIAN(2005, 6, 1, 0, 0, 0);
    run_def.durationhrs = 24.0;
    run_def.ramp = 1.0f;
    WIND_DEFAULTS();
    auto& w = wind_def;
    for (auto* a : {&w.wndx, &w.wndy, &w.tauwindx, &w.tauwindy}) a->resize(g.ncellstot, 0.0f);
  }

  // A station whose speeds and directions at the given times are written to two "xys" files.
  met_station_type& add_station(const std::string& name, float x, float y,
                                const std::vector<double>& t, const std::vector<float>& speed,
                                const std::vector<float>& direction) {
    auto series = [&](const std::string& file, const std::vector<float>& v) {
      std::string text = "series 0 " + std::to_string(t.size()) + "\n";
      for (std::size_t k = 0; k < t.size(); ++k)
        text += std::to_string(t[k]) + " " + std::to_string(v[k]) + "\n";
      test::write_file(dir / file, text);
    };
    series(name + "_speed.xys", speed);
    series(name + "_dir.xys", direction);
    auto& w = wind_def;
    w.metstaon = true;
    w.metsta.push_back(met_station_type{});
    w.nmetsta = static_cast<int>(w.metsta.size());
    auto& s = w.metsta.back();
    s.name = name;
    s.file = name + "_speed.xys";
    s.path = name + "_dir.xys";
    s.x = x;
    s.y = y;
    return s;
  }
  // The one yearly text file of station BUOY, met/BUOYh2005.txt beside the card file, holding
  // `text`: the station set up to read it; the file's path.
  std::filesystem::path buoy_year_file(const std::string& text) {
    std::filesystem::create_directories(dir / "met");
    const auto file = dir / "met" / "BUOYh2005.txt";
    test::write_file(file, text);
    auto& w = wind_def;
    w.wndpath = "met";
    w.metstaon = true;
    w.nmetsta = 1;
    w.metsta.assign(1, met_station_type{});
    w.metsta[0].name = "BUOY";
    return file;
  }
  void init() {
    ConsoleCapture con;
    METSTA_INIT();
  }
  void eval_at(double t, float ramp = 1.0f) {
    run_def.timehrs = t;
    run_def.ramp = ramp;
    METSTA_EVAL();
  }
  test::TempDir dir;
};

TEST_F(MetStation, InverseDistanceWeightsAndCellWind) {
  // A: 4 m/s from the west (towards +x), 30 m from the middle cell; B: 8 m/s from the south
  // (towards +y), 10 m from it and at the centre of the east cell.
  add_station("A", -15.0f, 5.0f, {0, 2}, {4, 4}, {270, 270});
  add_station("B", 25.0f, 5.0f, {0, 2}, {8, 8}, {180, 180});
  init();
  const auto& w = wind_def;
  // Power 1: west cell 20 m from both (1/2, 1/2); middle cell distances 3:1 (1/4, 3/4); the
  // east cell lies at B and takes B's wind alone.
  const double wa[] = {0.5, 0.25, 0.0};
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(w.metwgt(1, i), wa[i - 1], 1e-6);
    EXPECT_NEAR(w.metwgt(2, i), 1.0 - wa[i - 1], 1e-6);
  }
  eval_at(1.0);
  const double ux[] = {2.0, 1.0, 0.0}, vy[] = {4.0, 6.0, 8.0};
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(w.wndx(i), ux[i - 1], 1e-5);
    EXPECT_NEAR(w.wndy(i), vy[i - 1], 1e-5);
    const double s = std::hypot(ux[i - 1], vy[i - 1]);
    const double k = 0.0012 * log_law_drag(s) * s;
    EXPECT_NEAR(w.tauwindx(i), k * ux[i - 1], 1e-5 * k * s + 1e-12);
    EXPECT_NEAR(w.tauwindy(i), k * vy[i - 1], 1e-5 * k * s);
  }
  // The ramp scales the station winds; the stress follows the ramped wind.
  eval_at(1.0, 0.5);
  EXPECT_NEAR(w.wndy(3), 4.0, 1e-5);
  EXPECT_NEAR(w.tauwindy(3), 0.0012 * log_law_drag(4.0) * 16.0,
              1e-5 * 0.0012 * log_law_drag(4.0) * 16.0);
  eval_at(1.0, 0.0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(w.tauwindy(i), 0.0f);
}

TEST_F(MetStation, EachStationHasItsOwnPower) {
  auto& a = add_station("A", -15.0f, 5.0f, {0, 2}, {4, 4}, {270, 270});
  a.power = 2.0f;
  add_station("B", 25.0f, 5.0f, {0, 2}, {8, 8}, {180, 180});
  init();
  // Middle cell: raw weights 30^-2 and 10^-1, so A weighs (1/900) / (1/900 + 1/10) = 1/91.
  EXPECT_NEAR(wind_def.metwgt(1, 2), 1.0 / 91.0, 1e-6);
  EXPECT_NEAR(wind_def.metwgt(2, 2), 90.0 / 91.0, 1e-6);
}

TEST_F(MetStation, MissingValuesHeightFactorSmoothingAndTime) {
  // From the east (towards -x); a speed of -99 and a direction of -999 count as calm.
  auto& s =
      add_station("A", 0.0f, 0.0f, {0, 1, 2, 3, 4}, {2, -99, 4, 6, 8}, {90, 90, -999, 90, 90});
  s.wndfac = 2.0f;
  s.anemoheight = 5.0f;  // (10 / 5)^(1/7) = 1.104090
  auto& b =
      add_station("B", 0.0f, 0.0f, {0, 1, 2, 3, 4}, {2, -99, 4, 6, 8}, {90, 90, -999, 90, 90});
  b.nsmooth = 1;  // one pass of the centred three-record mean, the end records kept
  b.wsmooth = 3;
  init();
  const double f = 2.0 * 1.104090;
  const auto& st = wind_def.metsta;
  const double plain[] = {2, 0, 0, 6, 8}, smooth[] = {2, 2.0 / 3.0, 2, 14.0 / 3.0, 8};
  ConsoleCapture con;
  for (double t : {0.0, 1.0, 2.0, 3.0, 4.0, 0.5, 3.5, 1.5}) {
    SCOPED_TRACE(t);
    eval_at(t);
    const int m = static_cast<int>(t);
    const double frac = t - m;
    auto at = [&](const double* v) {
      return frac == 0.0 ? v[m] : (1 - frac) * v[m] + frac * v[m + 1];
    };
    EXPECT_NEAR(st[0].ucur, -f * at(plain), 1e-4);
    EXPECT_NEAR(st[0].vcur, 0.0, 1e-4);
    EXPECT_NEAR(st[1].ucur, -at(smooth), 1e-4);  // B: factor 1, 10 m
  }
  // The last evaluations went back in time, as a restarted step does: no warning.
  EXPECT_EQ(con.output().find("WARNING"), std::string::npos);
}

TEST_F(MetStation, LagrangianFrameSetsTheWindAndLeavesTheStress) {
  add_station("A", 0.0f, 0.0f, {0, 2}, {4, 4}, {270, 270});
  wind_def.windframe = 1;
  wind_def.tauwindx.fill(7.0f);
  init();
  eval_at(1.0);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(wind_def.wndx(i), 4.0, 1e-5);
    EXPECT_EQ(wind_def.tauwindx(i), 7.0f);
  }
}

TEST_F(MetStation, StationTextFilesByName) {
  std::filesystem::create_directory(dir / "met");
  test::write_file(
      dir / "met" / "PIERh2005.txt",
      "h\nh\n2005 06 01 00 00 0 5.0 0 0 0 0 0 0\n2005 06 01 12 00 0 7.0 0 0 0 0 0 0\n");
  auto& w = wind_def;
  w.wndpath = "met";  // relative to the card file's directory
  w.metstaon = true;
  w.nmetsta = 1;
  w.metsta.resize(1);
  w.metsta[0].name = "PIER";
  init();
  EXPECT_EQ(w.metsta[0].nrec, 2);
  eval_at(6.0);
  EXPECT_NEAR(w.wndy(2), -6.0, 1e-5);  // from the north, towards -y
}

TEST_F(MetStation, LatitudeAndLongitudeLandOnAProjectedGrid) {
  // A grid in UTM zone 18 (NAD83, metres); a station on the zone's central meridian (75 W)
  // lies at the false easting 500 km, one half a degree west of it about 42.7 km less.
  auto& gp = grid_def.gridproj;
  gp.hdatum = kDatumNad83;
  gp.hsystem = kSysUtm;
  gp.zone = 18;
  gp.hunits = kUnitMeters;
  grid_def.avglat = 40.0f;
  auto& a = add_station("ON", -999.0f, -999.0f, {0}, {1}, {0});
  a.lon = -75.0f;
  a.lat = 40.0f;
  auto& b = add_station("WEST", -999.0f, -999.0f, {0}, {1}, {0});
  b.lon = -75.5f;
  b.lat = 40.0f;
  auto& w = wind_def;
  w.wndproj.hsystem = kSysGeographic;
  w.wndproj.hunits = kUnitDegrees;
  w.wndproj.hdatum = kDatumNad27;
  init();
  EXPECT_EQ(w.wndproj.hdatum, kDatumNad83);  // the stations take the grid's datum
  EXPECT_NEAR(w.metsta[0].x, 500000.0, 1.0);
  // The meridian arc to 40 N (GRS80 series) is 4 429 529 m; times the scale 0.9996.
  EXPECT_NEAR(w.metsta[0].y, 0.9996 * 4429529.0, 2.0);
  // Half a degree of longitude at 40 N: 0.5 x 111 km x cos 40 deg, times the scale.
  EXPECT_NEAR(w.metsta[1].x, 500000.0 - 0.9996 * 0.5 * 111320.0 * std::cos(40.0 * M_PI / 180.0),
              200.0);
}

TEST_F(MetStation, SeriesFileWithSpeedAndDirectionColumns) {
  // Times in seconds after the file's date, 6 h before the start of the run.
  test::write_file(dir / "buoy.tsd",
                   "\"Buoy\" \"speed direction\" 3 2 \"05/31/2005 18:00:00\"\n"
                   "0 2 0\n43200 6 0\n");
  auto& w = wind_def;
  w.metstaon = true;
  w.nmetsta = 1;
  w.metsta.resize(1);
  w.metsta[0].file = "buoy.tsd";
  init();
  ASSERT_EQ(w.metsta[0].nrec, 2);
  EXPECT_NEAR(w.metsta[0].times(1), -6.0, 1e-9);
  EXPECT_NEAR(w.metsta[0].times(2), 6.0, 1e-9);
  eval_at(0.0);
  EXPECT_NEAR(w.wndy(1), -4.0, 1e-5);  // halfway: 4 m/s from the north
}

TEST_F(MetStation, PositionsAndFilesThatCannotBeUsedStop) {
  struct Case {
    const char* what;
    std::function<void(MetStation&)> setup;
    std::string expect;
  };
  const Case cases[] = {
      {"second station without position",
       [](MetStation& t) {
         t.add_station("A", 0, 0, {0}, {1}, {0});
         t.add_station("GULL", -999.0f, -999.0f, {0}, {1}, {0});
       },
       "GULL"},
      {"latitude and longitude mixed with coordinates",
       [](MetStation& t) {
         auto& a = t.add_station("A", -999.0f, -999.0f, {0}, {1}, {0});
         a.lat = 30.0f;
         a.lon = -80.0f;
         t.add_station("TERN", 10, 10, {0}, {1}, {0});
         wind_def.wndproj.hsystem = kSysGeographic;
         wind_def.wndproj.hunits = kUnitDegrees;
       },
       "TERN"},
      {"data file missing",
       [](MetStation& t) { t.add_station("A", 0, 0, {0}, {1}, {0}).file = "gone.xys"; },
       "ERROR: Could not Find Meteorological File: "},
      {"speed and direction of unequal length",
       [](MetStation& t) {
         t.add_station("A", 0, 0, {0, 1}, {1, 2}, {0, 0});
         test::write_file(t.dir / "A_dir.xys", "d 0 1\n0 0\n");
       },
       "A_dir.xys"},
      {"unknown file type",
       [](MetStation& t) {
         test::write_file(t.dir / "A.dat", "0 1 0\n");
         t.add_station("A", 0, 0, {0}, {1}, {0}).file = "A.dat";
       },
       "ERROR: No valid data found for Met Station:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wind_def.metsta.clear();
    wind_def.nmetsta = 0;
    WIND_DEFAULTS();
    c.setup(*this);
    ConsoleCapture con("\n");
    EXPECT_THROW(METSTA_INIT(), FatalStop);
    EXPECT_NE(con.output().find(c.expect), std::string::npos) << con.output();
  }
}

// A station text file of eight hourly records over the run's first day (2005-06-01, 00 to
// 07 h), the speed 5 + hour m/s from the north, line `line` (counted from 1, the two header
// lines included) replaced by `text` when given; the file's records are lines 3 to 10.
std::string station_text(int line = 0, const std::string& text = "") {
  std::string out;
  int n = 0;
  auto put = [&](const std::string& l) { out += (++n == line ? text : l) + "\n"; };
  put("#YY MM DD hh mm WDIR WSPD GST WVHT DPD APD MWD PRES");
  put("#yr mo dy hr mn degT m/s m/s m sec sec degT hPa");
  for (int h = 0; h < 8; ++h)
    put("2005 06 01 " + std::string(h < 10 ? "0" : "") + std::to_string(h) + " 00 0 " +
        std::to_string(5 + h) + ".0 0 0 0 0 0 1013");
  return out;
}

// A record of a station text file that is not one stops the run naming the file and the line;
// a bad record never ends the series as if the file ended there. MM (a buoy's missing value)
// in a column the run uses passes the record over with a warning naming the file and the line,
// and the series goes on; MM in a column it does not use is let be; a blank line is passed over.
TEST_F(MetStation, StationTextRecordsAreReadWholeOrStop) {
  struct Case {
    const char* what;
    int line;
    const char* text;
    int nrec;          // records kept, 0 for a stop
    const char* says;  // in the output
  };
  const Case cases[] = {
      {"the file as written", 0, "", 8, ""},
      {"a blank line", 5, "", 7, ""},
      {"MM for the speed", 5, "2005 06 01 02 00 0 MM 0 0 0 0 0 1013", 7,
       "WARNING: Record with a missing value (MM) passed over in "},
      {"MM for the hour", 6, "2005 06 01 MM 00 0 8.0 0 0 0 0 0 1013", 7,
       "WARNING: Record with a missing value (MM) passed over in "},
      {"MM in a column not used", 5, "2005 06 01 02 00 0 7.0 MM MM 0 0 0 1013", 8, ""},
      {"a word for the speed", 5, "2005 06 01 02 00 0 abc 0 0 0 0 0 1013", 0,
       "Line 5: \"abc\" is not a number (speed)"},
      {"O1 for an hour", 4, "2005 06 01 O1 00 0 6.0 0 0 0 0 0 1013", 0,
       "Line 4: \"O1\" is not a number (hour)"},
      {"a word for the direction", 7, "2005 06 01 04 00 west 9.0 0 0 0 0 0 1013", 0,
       "Line 7: \"west\" is not a number (direction)"},
      {"a word for the date", 3, "x 06 01 00 00 0 5.0 0 0 0 0 0 1013", 0,
       "Line 3: \"x\" is not a number (year)"},
      {"a decimal comma", 5, "2005 06 01 02 00 0 7,5 0 0 0 0 0 1013", 0,
       "A station record on line 5 of "},
      {"a number too many", 10, "2005 06 01 07 00 0 12.0 0 0 0 0 0 1013 7", 0,
       "A station record on line 10 of "},
      {"a value too few", 8, "2005 06 01 05", 0, "the record ends after 4 of its first 7 values"},
      {"a month that is not one", 6, "2005 13 01 03 00 0 8.0 0 0 0 0 0 1013", 0, "is not one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WIND_DEFAULTS();
    for (auto* a : {&wind_def.wndx, &wind_def.wndy, &wind_def.tauwindx, &wind_def.tauwindy})
      a->resize(grid_def.ncellstot, 0.0f);
    const auto file = buoy_year_file(station_text(c.line, c.text));
    auto& w = wind_def;
    ConsoleCapture con("\n");
    if (c.nrec == 0) {
      EXPECT_THROW(METSTA_INIT(), FatalStop);
      EXPECT_NE(con.output().find(file.string()), std::string::npos) << con.output();
    } else {
      METSTA_INIT();
      EXPECT_EQ(w.metsta[0].nrec, c.nrec);
      // The last record (07 h, 12 m/s from the north) is in the series whatever stood before.
      eval_at(7.0);
      EXPECT_NEAR(wind_def.wndy(1), -12.0, 1e-4);
    }
    EXPECT_NE(con.output().find(c.says), std::string::npos) << con.output();
    if (c.line > 0 && *c.says == 'W') {
      EXPECT_NE(con.output().find(file.string() + ", line " + std::to_string(c.line)),
                std::string::npos)
          << con.output();
    }
  }
}

// The record on line 5 (2 h) of station_text taken through the record reader: the values up
// to its comment, at most thirteen, a list joined by commas read as a list; a value left over,
// a decimal comma or a units word stops naming the record, the file and the line, with the rule
// the line breaks; the direction and the speed are held to their ranges as they are taken, unless
// the record is a missing one (direction 999, speed 99, MM), which is passed over.
TEST_F(MetStation, StationRecordsTakenByTheRecordReader) {
  const std::string comma =
      "  A number's decimal mark is a point (0.025): a comma separates two values";
  struct Case {
    const char* what;
    const char* text;
    int nrec;                       // records kept, 0 for a stop
    float speed;                    // the wind from the north at 2 h (m/s), below 0: not looked at
    std::vector<std::string> stop;  // the stop's first lines; "{f}" stands for the file
  };
  const Case cases[] = {
      {"thirteen values joined by commas", "2005,06,01,02,00,0,9,0,0,0,0,0,1013", 8, 9.0f, {}},
      {"seven values joined by commas", "2005,06,01,02,00,0,9", 8, 9.0f, {}},
      {"seven values and a comment", "2005 06 01 02 00 0 9.0 ! gusty", 8, 9.0f, {}},
      {"a decimal comma in the speed of a record of seven",
       "2005 06 01 02 00 0 7,5",
       0,
       -1.0f,
       {"ERROR: A station record on line 5 of {f} holds more values than it takes: 7,5", comma,
        "  Line 5 of {f}: 2005 06 01 02 00 0 7,5"}},
      {"a decimal comma in the speed of a record of thirteen",
       "2005 06 01 02 00 0 7,5 0 0 0 0 0 1013",
       0,
       -1.0f,
       {"ERROR: A station record on line 5 of {f} holds more values than it takes: 7,5 0 0 0 0 0 "
        "1013",
        comma}},
      {"a decimal comma after the speed",
       "2005 06 01 02 00 0 7.0 0,5 1",
       0,
       -1.0f,
       {"ERROR: A station record on line 5 of {f} holds more values than it takes: 0,5 1", comma}},
      {"a fourteenth value",
       "2005 06 01 02 00 0 7.0 0 0 0 0 0 1013 4",
       0,
       -1.0f,
       {"ERROR: A station record on line 5 of {f} holds more values than it takes: 4",
        "  A record takes the date and time and at most eight values",
        "  Line 5 of {f}: 2005 06 01 02 00 0 7.0 0 0 0 0 0 1013 4"}},
      {"a units word after thirteen values",
       "2005 06 01 02 00 0 7.0 0 0 0 0 0 1013 knots",
       0,
       -1.0f,
       {"ERROR: A station record on line 5 of {f} takes no units word: knots"}},
      {"a speed beyond 200 m/s",
       "2005 06 01 02 00 0 250",
       0,
       -1.0f,
       {"ERROR: The speed of a station record of {f} is out of range: 250",
        "  Line 5 of {f}: 2005 06 01 02 00 0 250",
        "  A wind speed must lie between 0 and 200 m/s (or lie below -90, a missing value)"}},
      {"a direction beyond a turn",
       "2005 06 01 02 00 -400 7.0 0 0",
       0,
       -1.0f,
       {"ERROR: The direction of a station record of {f} is out of range: -400",
        "  Line 5 of {f}: 2005 06 01 02 00 -400 7.0 0 0",
        "  A direction must lie between -360 and 360 deg (or lie below -900, a missing value)"}},
      {"a speed of 99 marks a record missing", "2005 06 01 02 00 500 99", 7, -1.0f, {}},
      {"a direction of 999 marks a record missing", "2005 06 01 02 00 999 250", 7, -1.0f, {}},
      {"MM for the speed", "2005 06 01 02 00 500 MM", 7, -1.0f, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WIND_DEFAULTS();
    for (auto* a : {&wind_def.wndx, &wind_def.wndy, &wind_def.tauwindx, &wind_def.tauwindy})
      a->resize(grid_def.ncellstot, 0.0f);
    const auto file = buoy_year_file(station_text(5, c.text));
    ConsoleCapture con("\n");
    if (c.nrec == 0) {
      EXPECT_THROW(METSTA_INIT(), FatalStop);
      std::vector<std::string> expect = c.stop;
      for (std::string& line : expect)
        for (std::size_t at; (at = line.find("{f}")) != std::string::npos;)
          line.replace(at, 3, file.string());
      const std::vector<std::string> lines = con.lines();
      const auto first = std::find(lines.begin(), lines.end(), expect.front());
      ASSERT_NE(first, lines.end()) << con.output();
      ASSERT_GE(lines.end() - first, static_cast<std::ptrdiff_t>(expect.size())) << con.output();
      EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(expect.size())),
                expect);
      continue;
    }
    EXPECT_NO_THROW(METSTA_INIT()) << con.output();
    EXPECT_EQ(wind_def.metsta[0].nrec, c.nrec);
    if (c.speed >= 0.0f) {
      eval_at(2.0);
      EXPECT_NEAR(wind_def.wndy(1), -c.speed, 1e-4);
    }
  }
}

// A station whose yearly file holds no record of the run's time stops naming the file.
TEST_F(MetStation, EmptyStationFileStopsNamingIt) {
  const auto file = buoy_year_file("#YY MM DD\n#yr mo dy\n");
  ConsoleCapture con("\n");
  EXPECT_THROW(METSTA_INIT(), FatalStop);
  EXPECT_NE(con.output().find("ERROR: No valid data found for Met Station:\nBUOY\n Remove station "
                              "or replace with another\n  File: " +
                              file.string()),
            std::string::npos)
      << con.output();
}

}  // namespace
}  // namespace zor
