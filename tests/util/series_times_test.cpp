// The times of a series: each after the one before. The helper on its own, then every reader
// of a series in a text file, each on a tiny file whose times go back or repeat one, which must
// stop naming the file and the line where the time stands.
#include "util/series_times.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/text_input.h"
#include "boundary/bnd_def.h"
#include "discretisation/grid_fixtures.h"
#include "forcing/bnd_file_fixtures.h"
#include "forcing/feature.h"
#include "forcing/nest.h"
#include "grid/tseries_lib.h"
#include "support/parent_records_read.h"
#include "support/test_support.h"
#include "util/date_lib.h"
#include "util/run_def.h"
#include "wind/feature.h"
#include "wind/wind_def.h"
#include "wind/wind_grid.h"

namespace zor {
namespace series_times_test {

namespace fs = std::filesystem;

TEST(SeriesTimes, TakesTimesThatIncreaseAndNamesTheOneBefore) {
  SeriesTimes s("snapshot");
  EXPECT_EQ(s.take(-2.0, 3, "A"), "");  // the first time may be anything
  EXPECT_EQ(s.take(0.5, 7, "B"), "");
  EXPECT_EQ(s.count(), 2);
  EXPECT_EQ(s.take(0.5, 9, "C"), "snapshot 3 at C is not after snapshot 2 of line 7 at B");
  EXPECT_EQ(s.take(0.25, 9, "D"), "snapshot 3 at D is not after snapshot 2 of line 7 at B");
  EXPECT_EQ(s.count(), 2);  // a refused time is not taken
  EXPECT_EQ(s.take(0.5000001, 9, "E"), "");
  EXPECT_EQ(s.last_line(), 9);
  // Without lines (a dataset's stored times) the one before is named by its place alone.
  SeriesTimes d;
  EXPECT_EQ(d.take(1.0, 0, "1 h"), "");
  EXPECT_EQ(d.take(1.0, 0, "1 h"), "record 2 at 1 h is not after record 1 at 1 h");
  d.restart();
  EXPECT_EQ(d.take(0.0, 0, "0 h"), "");

  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  const std::string out = test::error_output([] {
    SeriesTimes t;
    t.take_or_stop(3600.0, 3, "3600 s", "fort.63");
    t.take_or_stop(1800.0, 6, "1800 s", "fort.63", "1800.0 180");
  });
  diag_set_path({});
  EXPECT_NE(out.find("ERROR: Times do not increase in fort.63\n"
                     "  Line 6: record 2 at 1800 s is not after record 1 of line 3 at 3600 s\n"
                     "  Line 6: 1800.0 180\n"
                     "  Each time of a series comes after the one before it"),
            std::string::npos)
      << out;
}

// The run of the tables: six hours from 17 June 2013 00:00, its card file in `dir`.
void six_hour_run(const fs::path& dir) {
  run_def = RunDef{};
  run_def.flowpath = dir.string() + "/";
  run_def.jdaystart = DATE_TIME_TO_JULIAN(2013, 6, 17, 0, 0, 0);
  run_def.jhrsstart = 24.0 * run_def.jdaystart;
  run_def.durationhrs = 6.0;
}

// A reader of one kind on the file `file` of folder `dir`; it stops the run by FatalStop.
using Reader = std::function<void(const fs::path& dir)>;

void read_pressure_curve(const fs::path& dir) {
  WIND_DEFAULTS();
  wind_def.presfile = (dir / "pres.dat").string();
  ATMPRES_CURVE_READ();
}

// A station's yearly text file, read for the first six hours of 17 June 2013.
void read_station(const fs::path& dir) {
  const double t0 = DATE_TIME_TO_JULIAN(2013, 6, 17, 0, 0, 0);
  int n = 0;
  Array1<double> t;
  Array1<float> speed, direction;
  METSTA_READ("BUOY", dir.string(), t0, t0 + 6.0 / 24.0, n, t, speed, direction);
}

void read_xys(const fs::path& dir) {
  int n = 0;
  Array1<double> t;
  Array1<float> v;
  TSERIES_READ((dir / "river.xys").string(), n, t, v);
}

void read_tsd(const fs::path& dir) {
  std::string title, name;
  int nvals = 0, n = 0;
  double reftime = 0.0;
  Array1<double> t;
  Array2<float> v;
  TSERIES_BLOCK_READ((dir / "wind.tsd").string(), title, name, nvals, n, reftime, t, v);
}

// A fleet file of a 1 x 2 wind grid read through at the set-up (every snapshot as the run reads
// it), or snapshot by snapshot by the run's reader.
void fleet_setup(const fs::path& dir) {
  wind_def = WindDef{};
  auto& w = wind_def;
  w.wndfldkind = kWndFleet;
  w.niwnd = 1;
  w.njwnd = 2;
  w.wndfile = (dir / "fleet.dat").string();
  WIND_GRID_SIZE_CHECK();
}
void fleet_run(const fs::path& dir) {
  const std::string file = (dir / "fleet.dat").string();
  RecordReader unit;
  unit.open(file, "met-fleet");
  Array2<float> u(1, 2), v(1, 2);
  SeriesTimes times("snapshot");
  int status = 0;
  double t = 0.0;
  while (status == 0) MET_FLEET_READ(unit, 1, 2, t, u, v, status, times);
}

// An Oceanweather wind file of a 1 x 1 grid read through at the set-up.
void oceanweather_setup(const fs::path& dir) {
  wind_def = WindDef{};
  auto& w = wind_def;
  w.wndfldkind = kWndOceanweather;
  w.wndfldon = true;
  w.wndfile = (dir / "storm.win").string();
  WIND_GRID_SIZE_CHECK();
}

std::string owi_header(const std::string& stamp) {
  return "iLat=   1iLong=   1DX=0.2500DY=0.2500SWLat=22.00000SWLon=-82.0000DT=" + stamp;
}

struct Row {
  const char* kind;
  std::string file;
  std::vector<std::string> lines;  // the file as it reads, its times increasing
  int line;                        // the line (1-based) of the third time
  std::string back, repeated;      // that line with a time before the second, or the second's
  Reader read;
};

// Each series reader, the third time of its file put before the second and then made the
// second's, stops naming the file and the line; the file as written reads through.
TEST(SeriesTimes, EveryReaderOfASeriesStopsOnATimeThatGoesBackOrRepeats) {
  // A fleet file of a 1 x 2 grid, three snapshots two hours apart: read by the set-up's check
  // and by the run's reader.
  const std::vector<std::string> fleet_lines = {"2013061700", "10.0", "12.0", "90.0", "80.0",
                                                "2013061702", "11.0", "13.0", "95.0", "85.0",
                                                "2013061704", "11.0", "13.0", "95.0", "85.0"};
  const std::vector<Row> rows = {
      {"met-fleet (the set-up)", "fleet.dat", fleet_lines, 11, "2013061701", "2013061702",
       fleet_setup},
      {"met-fleet (the run's reader)", "fleet.dat", fleet_lines, 11, "2013061701", "2013061702",
       fleet_run},
      {"oceanweather",
       "storm.win",
       {"Oceanweather WIN/PRE Format", owi_header("201306170000"), "1.0", "2.0",
        owi_header("201306170200"), "1.0", "2.0", owi_header("201306170400"), "1.0", "2.0"},
       8,
       owi_header("201306170100"),
       owi_header("201306170200"),
       oceanweather_setup},
      {"met-station",
       "BUOYh2013.txt",
       {"Station BUOY", "YR MO DA HR MN DIR SPD", "2013 06 17 00 00 270 5.0",
        "2013 06 17 02 00 270 8.5", "2013 06 17 04 00 270 9.0"},
       5,
       "2013 06 17 01 00 270 9.0",
       "2013 06 17 02 00 270 9.0",
       read_station},
      {"pressure-curve",
       "pres.dat",
       {"PRESSURE 0 3", "0.0 1010.0", "2.0 1005.0", "4.0 1000.0"},
       4,
       "1.0 1000.0",
       "2.0 1000.0",
       read_pressure_curve},
      {"xys", "river.xys", {"XY1 1 3 q", "0 1.0", "2 2.0", "4 3.0"}, 4, "1 3.0", "2 3.0", read_xys},
      {"tsd",
       "wind.tsd",
       {"TIME_SERIES", "\"wind\" \"speed\" 3 3 \"06/17/2013 00:00:00\"", "0.0 5.0 270.0",
        "7200.0 6.0 270.0", "14400.0 7.0 270.0"},
       5,
       "3600.0 7.0 270.0",
       "7200.0 7.0 270.0",
       read_tsd},
      {"fort63",
       "fort.63",
       {"parent run", "3 2 3600.0 360 1", "3600.0 360", "1 0.5", "2 0.6", "10800.0 1080", "1 0.4",
        "2 0.5", "18000.0 1800", "1 0.3", "2 0.4"},
       9,
       "7200.0 720",
       "10800.0 1080",
       [](const fs::path& dir) { test::read_parent_records(dir / "fort.63", "fort63", false, 3); }},
      {"fort64",
       "fort.64",
       {"parent run", "3 2 3600.0 360 2", "3600.0 360", "1 0.1 0.2", "2 0.1 0.3", "10800.0 1080",
        "1 0.2 0.2", "2 0.2 0.3", "18000.0 1800", "1 0.2 0.2", "2 0.2 0.3"},
       9,
       "7200.0 720",
       "10800.0 1080",
       [](const fs::path& dir) { test::read_parent_records(dir / "fort.64", "fort64", true, 3); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    test::TempDir dir;
    diag_set_path(dir / "ZOR_DIAG.txt");
    six_hour_run(dir.path());
    const fs::path file = dir / row.file;
    const auto write = [&](const std::string& changed) {
      std::string text;
      for (std::size_t k = 0; k < row.lines.size(); ++k)
        text += (static_cast<int>(k) + 1 == row.line && !changed.empty() ? changed : row.lines[k]) +
                "\n";
      test::write_file(file, text);
    };
    write("");
    {
      ConsoleCapture con("\n");
      EXPECT_NO_THROW(row.read(dir.path())) << con.output();
    }
    for (const std::string& changed : {row.back, row.repeated}) {
      SCOPED_TRACE(changed);
      write(changed);
      ConsoleCapture con("\n");
      EXPECT_THROW(row.read(dir.path()), FatalStop);
      const std::string out = con.output();
      EXPECT_NE(out.find(file.string()), std::string::npos) << out;
      EXPECT_NE(out.find("ine " + std::to_string(row.line)), std::string::npos) << out;
      EXPECT_NE(out.find(" 3 at "), std::string::npos) << out;
      EXPECT_NE(out.find(" is not after "), std::string::npos) << out;
    }
    wind_def = WindDef{};
    run_def = RunDef{};
    diag_set_path({});
  }
}

// A station whose records all lie before the run's start would hold its last record for the
// whole run: the run stops naming the file, that record's date and the start. A station with a
// record at the start reads.
TEST(SeriesTimes, StationThatEndsBeforeTheRunStartsStops) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  run_def = RunDef{};
  run_def.flowpath = dir.path().string() + "/";
  const fs::path file = dir / "BUOYh2013.txt";
  const std::string head = "Station BUOY\nYR MO DA HR MN DIR SPD\n";
  // The last record 30 min before the start: within the hour the reader takes at time 0.
  test::write_file(file, head + "2013 06 16 22 00 270 5.0\n2013 06 16 23 30 270 6.0\n");
  {
    ConsoleCapture con("\n");
    EXPECT_THROW(read_station(dir.path()), FatalStop);
    EXPECT_NE(
        con.output().find("ERROR: Met Station File ends before the run starts: " + file.string() +
                          "\n  Its last record is of 2013-06-16 23:30; the run starts at "
                          "2013-06-17 00:00"),
        std::string::npos)
        << con.output();
  }
  test::write_file(file, head + "2013 06 16 23 30 270 6.0\n2013 06 17 00 00 270 7.0\n");
  {
    ConsoleCapture con("\n");
    EXPECT_NO_THROW(read_station(dir.path())) << con.output();
  }
  run_def = RunDef{};
  diag_set_path({});
}

// The rule on its own: a series that touches the run's span at either end is within it; one
// wholly before or after stops, naming the file, the series, its first and last time as dates
// and hours of the run, and the run's span.
TEST(SeriesTimes, ASeriesWhollyBeforeOrAfterTheRunStops) {
  six_hour_run({});
  for (const auto& [first, last] : std::vector<std::pair<double, double>>{
           {-24.0, 0.0}, {6.0, 30.0}, {-24.0, 30.0}, {1.0, 2.0}, {3.0, 3.0}})
    EXPECT_NO_THROW(series_within_run("f.xys", "", first, last)) << first << " " << last;
  const std::string out =
      test::error_output([] { series_within_run("tide.tsd", "Path Sea", -8760.0, -8758.5); });
  EXPECT_NE(out.find("ERROR: No record of tide.tsd lies within the run\n"
                     "  Path Sea: its records run from 2012-06-17 00:00 (-8760 h) to "
                     "2012-06-17 01:30 (-8758.5 h)\n"
                     "  The run goes from 2013-06-17 00:00 (0 h) to 2013-06-17 06:00 (6 h)\n"),
            std::string::npos)
      << out;
  const std::string after =
      test::error_output([] { series_within_run("wind.tsd", "", 6.5, 30.0); });
  EXPECT_NE(
      after.find("  Its records run from 2013-06-17 06:30 (6.5 h) to 2013-06-18 06:00 (30 h)"),
      std::string::npos)
      << after;
  run_def = RunDef{};
}

// A reader of the forms table: reads the file `file` of folder `dir`.
struct Form {
  const char* kind;
  std::string file;
  // The file's text with its records at hours 0, 1 and 2 of a run that starts on 17 June 2013
  // ("%DATE%" the header date of a ".tsd" file, "%T1%" .. "%T3%" the times in its units).
  std::string text;
  double unit;  // the file's time unit, h
  Reader read;
};

// Every reader of a series, on a tiny file whose header date puts its records a year before or
// after the run (or whose hours lie before or after it), stops naming the file and the run's
// span; the same records within the run, or reaching into it, are taken.
TEST(SeriesTimes, EveryReaderOfASeriesStopsWhenNoRecordLiesWithinTheRun) {
  auto level = [](const std::string& file) {
    return [file](const fs::path& dir) {
      int n = 0;
      Array1<double> t;
      Array1<float> v;
      WSE_TSERIES_READ((dir / file).string(), "", n, t, v);
    };
  };
  const std::string tsd_head = "TIME_SERIES\n\"gauge\" \"value\" 3 3 \"%DATE%\"\n";
  const std::vector<Form> forms = {
      {"tsd level curve", "tide.tsd", tsd_head + "%T1% 0.1 0\n%T2% 0.2 0\n%T3% 0.3 0\n", 1.0 / 3600,
       level("tide.tsd")},
      {"xys level curve", "tide.xys", "XYS 1 3\n%T1% 0.1\n%T2% 0.2\n%T3% 0.3\n", 1.0,
       level("tide.xys")},
      {"tsd wind curve", "wind.tsd", tsd_head + "%T1% 5 270\n%T2% 6 270\n%T3% 7 270\n", 1.0 / 3600,
       [](const fs::path&) {
         WIND_DEFAULTS();
         wind_def.wndfile = "wind.tsd";
         WIND_CURVE_READ();
       }},
      {"tsd met station", "station.tsd", tsd_head + "%T1% 5 270\n%T2% 6 270\n%T3% 7 270\n",
       1.0 / 3600,
       [](const fs::path&) {
         test::make_cartesian({10}, {10});
         auto& g = grid_def;
         g.xglobal = g.x;
         g.yglobal = g.y;
         WIND_DEFAULTS();
         auto& w = wind_def;
         for (auto* a : {&w.wndx, &w.wndy, &w.tauwindx, &w.tauwindy}) a->resize(g.ncellstot, 0.0f);
         w.metstaon = true;
         w.metsta.assign(1, met_station_type{});
         w.nmetsta = 1;
         w.metsta[0].name = "A";
         w.metsta[0].file = "station.tsd";
         w.metsta[0].x = 5.0f;
         w.metsta[0].y = 5.0f;
         METSTA_INIT();
       }},
      {"pressure curve", "pres.dat", "PRESSURE 0 3\n%T1% 1010\n%T2% 1005\n%T3% 1000\n", 1.0,
       read_pressure_curve},
  };
  // Hours of the three records and the header date: within the run, reaching into it from
  // before and from after, then wholly before and wholly after it.
  const struct {
    const char* when;
    double shift;  // h, added to the records' hours 0, 1, 2 (a year is 8760 h)
    bool stops;
  } shifts[] = {{"within", 0.0, false},          {"into from before", -2.0, false},
                {"into from after", 6.0, false}, {"a year before", -8760.0, true},
                {"a year after", 8760.0, true},  {"a day after", 24.0, true}};
  for (const Form& f : forms) {
    for (const auto& s : shifts) {
      SCOPED_TRACE(std::string(f.kind) + ", " + s.when);
      test::TempDir dir;
      diag_set_path(dir / "ZOR_DIAG.txt");
      six_hour_run(dir.path());
      // A ".tsd" file carries the shift in its header date, the others in their hours.
      const bool dated = f.text.find("%DATE%") != std::string::npos;
      std::string text = f.text;
      auto put = [&](const std::string& key, const std::string& value) {
        text.replace(text.find(key), key.size(), value);
      };
      if (dated) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
        JULIAN_TO_DATE_TIME(run_def.jdaystart + s.shift / 24.0, y, mo, d, h, mi, sec);
        put("%DATE%", fmt::format("{:02d}/{:02d}/{:04d} {:02d}:{:02d}:00", mo, d, y, h, mi));
      }
      for (int k = 0; k < 3; ++k)
        put(fmt::format("%T{}%", k + 1),
            fmt::format("{:g}", (k + (dated ? 0.0 : s.shift)) / f.unit));
      test::write_file(dir / f.file, text);
      ConsoleCapture con("\n");
      if (!s.stops) {
        EXPECT_NO_THROW(f.read(dir.path())) << con.output();
      } else {
        EXPECT_THROW(f.read(dir.path()), FatalStop);
        const std::string out = con.output();
        EXPECT_NE(out.find("ERROR: No record of "), std::string::npos) << out;
        EXPECT_NE(out.find(f.file + " lies within the run"), std::string::npos) << out;
        EXPECT_NE(out.find(fmt::format("({:g} h) to ", s.shift)), std::string::npos) << out;
        EXPECT_NE(out.find(fmt::format("({:g} h)\n", s.shift + 2.0)), std::string::npos) << out;
        EXPECT_NE(out.find("The run goes from 2013-06-17 00:00 (0 h) to 2013-06-17 06:00 (6 h)"),
                  std::string::npos)
            << out;
      }
      wind_def = WindDef{};
      run_def = RunDef{};
      diag_set_path({});
    }
  }
}

}  // namespace series_times_test
}  // namespace zor
