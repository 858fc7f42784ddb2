// Oceanweather wind and pressure files read whole: every field of a snapshot header in its
// columns, every header of the grid of the first one at a later time, every value of a field a
// number within sense, every field's last line without a number left over. Each case is a tiny
// file written here and read twice, by the set-up's check of the files and by the run's
// snapshot readers, which must both stop naming the file, the line and what is wrong.
#include <gtest/gtest.h>

#include <cstdio>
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

// The fields of a snapshot header as written: rows in columns 6-9, columns in 16-19, the
// column and row spacing in 23-28 and 32-37, the southern row's latitude in 44-51 and the
// western column's longitude in 58-65, the date and time YYYYMMDDhhmm in 69-80. With the field
// names each value is read whole up to the next name; without them (`names` false: blanks in
// their place) the fixed columns are read (44-49 and 58-63 of the corner). A field longer than
// its place shifts the rest of the line.
struct Header {
  std::string rows = "2", cols = "3", dx = "0.2500", dy = "0.2500", south = "22.00000",
              west = "-82.0000", stamp = "201306170000";
  bool names = true;
  int put_col = 0;  // when above 0, the column that takes `put` in place of its character
  char put = ' ';
  std::string line() const {
    char h[160];
    if (names)
      std::snprintf(h, sizeof h, "iLat=%4siLong=%4sDX=%6sDY=%6sSWLat=%-8sSWLon=%-8sDT=%s",
                    rows.c_str(), cols.c_str(), dx.c_str(), dy.c_str(), south.c_str(), west.c_str(),
                    stamp.c_str());
    else
      std::snprintf(h, sizeof h, "     %4s      %4s   %6s   %6s      %-8s      %-8s   %s",
                    rows.c_str(), cols.c_str(), dx.c_str(), dy.c_str(), south.c_str(), west.c_str(),
                    stamp.c_str());
    std::string l = h;
    if (put_col > 0) l[put_col - 1] = put;
    return l;
  }
};

// The grid of the unchanged header: 2 rows, 3 columns, 0.25 degrees apart, the south-west
// corner at 82 W, 22 N.
const OwiGrid kGrid{2, 3, 0.25f, 0.25f, 22.0f, -82.0f};

Header at(const std::string& stamp) {
  Header h;
  h.stamp = stamp;
  return h;
}

// A wind file of two hourly snapshots from 00:00 on 17 June 2013, the run's start:
//   1 file header             5 y field
//   2 header of snapshot 1    6 header of snapshot 2
//   3 x field, first line     7 x field
//   4 x field, second line    8 y field
std::vector<std::string> wind_lines(const Header& first = at("201306170000"),
                                    const Header& second = at("201306170100")) {
  return {"Oceanweather WIN/PRE Format  2013061700  2013061701",
          first.line(),
          "1.5 2.5 3.5 4.5",
          "5.5 6.5",
          "1 2 3 4 5 6",
          second.line(),
          "1 2 3 4 5 6",
          "1 2 3 4 5 6"};
}

// A pressure file of the same two snapshots, one field a snapshot on one line (lines 3 and 5).
std::vector<std::string> pressure_lines(const Header& first = at("201306170000"),
                                        const Header& second = at("201306170100")) {
  return {"Oceanweather WIN/PRE Format  2013061700  2013061701", first.line(),
          "1010 1011 1012 1013 1014 1015", second.line(), "1010 1011 1012 1013 1014 1015"};
}

std::string text_of(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

class OceanweatherFile : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    run_def.jdaystart = DATE_TIME_TO_JULIAN(2013, 6, 17, 0, 0, 0);
    run_def.jhrsstart = 24.0 * run_def.jdaystart;
    wind_def = WindDef{};
    diag_set_path(dir / "ZOR_DIAG.txt");
    diag_create();
  }
  void TearDown() override {
    wind_def = WindDef{};
    diag_set_path({});
  }

  // Writes the two files and names them on the cards (the pressure file when given).
  void write(const std::vector<std::string>& wind, const std::vector<std::string>& pressure = {}) {
    wind_def = WindDef{};
    auto& w = wind_def;
    w.wndfldkind = kWndOceanweather;
    w.wndfldon = true;
    w.wndfile = win();
    test::write_file(win(), text_of(wind));
    w.presfldon = !pressure.empty();
    if (w.presfldon) {
      w.presfile = pre();
      test::write_file(pre(), text_of(pressure));
    }
  }
  std::string win() const { return (dir / "storm.win").string(); }
  std::string pre() const { return (dir / "storm.pre").string(); }

  // The set-up's check of the files: the console when it stops, empty when it reads them
  // through.
  std::string setup_stops() {
    ConsoleCapture con("\n");
    try {
      WIND_GRID_SIZE_CHECK();
    } catch (const FatalStop&) {
      return con.output();
    }
    return {};
  }
  // The run's readers on the same files, each read snapshot by snapshot to its end: the console
  // when a reader stops the run or reports bad data, empty when both reach their ends.
  std::string run_stops() {
    ConsoleCapture con("\n");
    Array2<float> u(kGrid.ni, kGrid.nj), v(kGrid.ni, kGrid.nj);
    try {
      for (const bool wind : {true, false}) {
        if (!wind && !wind_def.presfldon) break;
        OwiFile unit;
        EXPECT_TRUE(owi_open(unit, wind ? win() : pre()));
        int status = 0;
        double t = 0.0;
        while (status == 0) {
          if (wind)
            OWI_WIND_READ(unit, kGrid, t, u, v, status);
          else
            OWI_PRES_READ(unit, kGrid, t, u, status);
        }
        if (status != -1) return con.output();
      }
    } catch (const FatalStop&) {
      return con.output();
    }
    return {};
  }

  // Both readers stop, naming `file`, line `line` and `said`.
  void both_stop(const std::string& file, int line, const std::string& said) {
    for (const bool setup : {true, false}) {
      SCOPED_TRACE(setup ? "the set-up's check" : "the run's reader");
      const std::string out = setup ? setup_stops() : run_stops();
      ASSERT_NE(out.find("ERROR: "), std::string::npos) << "read without a stop:\n" << out;
      EXPECT_NE(out.find(file), std::string::npos) << out;
      EXPECT_NE(out.find("ine " + std::to_string(line)), std::string::npos) << out;
      EXPECT_NE(out.find(said), std::string::npos) << out;
    }
  }

  test::TempDir dir;
};

TEST_F(OceanweatherFile, UnchangedFilesReadThrough) {
  write(wind_lines(), pressure_lines());
  EXPECT_EQ(setup_stops(), "");
  EXPECT_EQ(wind_def.niwnd, 2);
  EXPECT_EQ(wind_def.njwnd, 3);
  EXPECT_TRUE(wind_def.owigrid == kGrid);
  // Zeros after a decimal point beyond the columns do not change the number: "22.00000" in
  // columns 44-49 is 22.000. The undefined marker stands for a missing value.
  std::vector<std::string> w = wind_lines();
  w[6] = "1 2 -9999 4 5 6";
  std::vector<std::string> p = pressure_lines();
  p[4] = "1010 -9999.0 1012 1013 1014 1015";
  write(w, p);
  EXPECT_EQ(setup_stops(), "");
  EXPECT_EQ(run_stops(), "");
}

// Each field of a header read whole and within sense, in the first snapshot's header (line 2,
// which places the grid) and in a later one (line 6).
TEST_F(OceanweatherFile, HeaderFieldsAreReadWhole) {
  struct Case {
    const char* what;
    Header h;
    std::string said;
  };
  const auto with = [](auto set) {
    Header h;
    set(h);
    return h;
  };
  const std::vector<Case> cases = {
      {"a decimal comma in the column spacing", with([](Header& h) { h.dx = "0,2500"; }),
       "columns 23-28 (column spacing) hold \"0,2500\": not a number"},
      {"a word for the rows", with([](Header& h) { h.rows = "two"; }),
       "columns 6-9 (rows) hold \"two\": not a whole number"},
      {"a blank inside the columns' count", with([](Header& h) { h.cols = "1 2"; }),
       "columns 16-19 (columns) hold \" 1 2\": a blank inside a number"},
      {"a blank row spacing", with([](Header& h) { h.dy = ""; }),
       "columns 32-37 (row spacing) are blank"},
      {"a longitude cut short by its columns (no field names)", with([](Header& h) {
         h.west = "-82.1234";
         h.names = false;
       }),
       "columns 58-63 (x of the first column) hold \"-82.12\" of the number \"-82.1234\" "
       "written: it goes on past them"},
      {"a latitude without a decimal point cut short (no field names)", with([](Header& h) {
         h.south = "22000000";
         h.names = false;
       }),
       "columns 44-49 (y of the last row) hold \"220000\" of the number \"22000000\" written: it "
       "goes on past them"},
      {"a latitude of eight digits without a decimal point",
       with([](Header& h) { h.south = "22000000"; }),
       "columns 44-51 (y of the last row) hold \"22000000\": without a decimal point a value is "
       "read in 6 columns, its last 4 digits decimals; written in 8 its decimals cannot be told"},
      {"rows of five digits (no field names)", with([](Header& h) {
         h.rows = "12345";
         h.names = false;
       }),
       "columns 6-9 (rows) hold \"1234\" of the number \"12345\" written: it goes on past them"},
      // With the names the five digits are read whole: 12345 rows 0.25 degrees apart from 22 N
      // would reach 22 + 12344 x 0.25 = 3108 degrees.
      {"rows of five digits", with([](Header& h) { h.rows = "12345"; }),
       "the first row lies at 3108 degrees (12345 rows 0.25 apart from 22)"},
      {"rows that begin before their columns", with([](Header& h) {
         h.rows = "1234";
         h.put_col = 5;
         h.put = '5';
       }),
       "columns 6-9 (rows) hold \"1234\" of the number \"51234\" written: it begins before them"},
      {"no rows", with([](Header& h) { h.rows = "0"; }),
       "columns 6-9 (rows) hold 0: a wind grid has 1 row or more"},
      {"a zero spacing", with([](Header& h) { h.dx = "0.0000"; }),
       "columns 23-28 (column spacing) hold 0: a spacing lies above 0 and at most 360 degrees"},
      {"a negative spacing", with([](Header& h) { h.dy = "-.2500"; }),
       "columns 32-37 (row spacing) hold -0.25: a spacing lies above 0"},
      {"a latitude beyond 90", with([](Header& h) { h.south = "95.0000"; }),
       "columns 44-51 (y of the last row) hold 95: a row lies within -90 to 90 degrees"},
      {"a northern row beyond 90", with([](Header& h) {
         h.south = "89.0000";
         h.dy = "2.0000";
       }),
       "the first row lies at 91 degrees (2 rows 2 apart from 89): a row lies within -90 to 90"},
      {"a longitude beyond 360", with([](Header& h) { h.west = "-400.00"; }),
       "columns 58-65 (x of the first column) hold -400: the first column lies within -360 to "
       "360 degrees"},
      {"a word in the date", with([](Header& h) { h.stamp = "2013O6170000"; }),
       "columns 73-74 (month) hold \"O6\": not a whole number"},
      {"month 13", with([](Header& h) { h.stamp = "201313170000"; }),
       "columns 73-74 (month) hold 13: a month runs from 1 to 12"},
      {"31 June", with([](Header& h) { h.stamp = "201306310000"; }),
       "columns 75-76 (day) hold 31: 2013-06 has days 1 to 30"},
      {"hour 24", with([](Header& h) { h.stamp = "201306172400"; }),
       "columns 77-78 (hour) hold 24: an hour runs 0-23"},
      {"minute 60", with([](Header& h) { h.stamp = "201306170060"; }),
       "columns 79-80 (minute) hold 60: a minute runs 0-59"},
      {"seconds after the minute", with([](Header& h) { h.stamp = "20130617000000"; }),
       "the date and time in columns 69-80 go on past them: \"20130617000000\""},
      {"no minute", with([](Header& h) { h.stamp = "2013061700"; }),
       "the date and time after DT= are cut short: \"2013061700\" (YYYYMMDDhhmm, 12 digits)"},
      {"no minute (no field names)", with([](Header& h) {
         h.stamp = "2013061700";
         h.names = false;
       }),
       "the line ends at column 78: a snapshot header holds the grid in columns 6-63 and the "
       "date and time in columns 69-80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int snapshot : {1, 2}) {
      SCOPED_TRACE("snapshot " + std::to_string(snapshot));
      Header first = at("201306170000"), second = at("201306170100");
      Header& changed = snapshot == 1 ? first : second;
      const std::string stamp = changed.stamp;
      changed = c.h;
      if (c.h.stamp == Header{}.stamp) changed.stamp = stamp;
      write(wind_lines(first, second));
      both_stop(win(), snapshot == 1 ? 2 : 6, c.said);
    }
  }
}

// A header that carries the field names is read value by value up to the next name, so a
// corner written in eight columns, or in seven with the line shifted, reads whole: -75.1250 and
// -75.125 are both 75.125 W, and -82.1234 is read as written (the six columns 58-63 would give
// -82.12, 0.0034 degrees or about 350 m at 22 N west of it).
TEST_F(OceanweatherFile, CornerIsReadAsWrittenBetweenFieldNames) {
  struct Case {
    const char* what;
    std::string west;  // the longitude as written after SWLon=
    bool shift;        // written without padding, the date following at once
    float xfirst;      // worked by hand
  };
  const std::vector<Case> cases = {
      {"eight columns", "-75.1250", false, -75.125f},
      {"seven columns, padded to eight", "-75.125", false, -75.125f},
      {"seven columns, the line shifted", "-75.125", true, -75.125f},
      {"six columns, the line shifted", "-75.13", true, -75.13f},
      {"a non-zero eighth digit", "-82.1234", false, -82.1234f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto header = [&](const std::string& stamp) {
      Header h = at(stamp);
      h.west = c.west;
      if (!c.shift) return h.line();
      return "iLat=   2iLong=   3DX=0.2500DY=0.2500SWLat=22.00000SWLon=" + c.west + "DT=" + stamp;
    };
    std::vector<std::string> w = wind_lines();
    w[1] = header("201306170000");
    w[5] = header("201306170100");
    write(w);
    EXPECT_EQ(setup_stops(), "");
    EXPECT_EQ(wind_def.owigrid.xfirst, c.xfirst);
    EXPECT_EQ(wind_def.owigrid.ylast, 22.0f);
    EXPECT_EQ(wind_def.niwnd, 2);
    EXPECT_EQ(wind_def.njwnd, 3);
  }
  // Between the names a blank inside the number, a word and a decimal comma still stop.
  for (const auto& [west, said] :
       {std::pair<std::string, std::string>{"-75 .125", "a blank inside a number"},
        {"west", "hold \"west\": not a number"},
        {"-75,125", "hold \"-75,125\": not a number"}}) {
    SCOPED_TRACE(west);
    Header h = at("201306170000");
    h.west = west;
    write(wind_lines(h));
    both_stop(win(), 2, said);
  }
}

// A later header must give the first one's grid (a pressure file's too: it is read onto the
// wind file's grid), at a time after the snapshot before it.
TEST_F(OceanweatherFile, LaterHeadersGiveTheGridOfTheFirstAtLaterTimes) {
  struct Case {
    const char* what;
    Header second;
    bool pressure;  // the pressure file's second header, else the wind file's
    std::string said;
  };
  const auto with = [](auto set) {
    Header h = at("201306170100");
    set(h);
    return h;
  };
  const std::vector<Case> cases = {
      {"three rows", with([](Header& h) { h.rows = "3"; }), false,
       "the header of snapshot 2 gives another grid than the first snapshot header of the wind "
       "file: it gives 3 rows x 3 columns, the grid 2 rows x 3 columns"},
      {"rows and columns swapped", with([](Header& h) { std::swap(h.rows, h.cols); }), true,
       "it gives 3 rows x 2 columns, the grid 2 rows x 3 columns"},
      {"another spacing", with([](Header& h) { h.dx = "0.5000"; }), false,
       "it gives the spacings 0.5 and 0.25 degrees (columns, rows), the grid 0.25 and 0.25"},
      {"another corner", with([](Header& h) { h.west = "-81.0000"; }), true,
       "it places the south-west corner at (-81, 22), the grid at (-82, 22)"},
      {"the time of the snapshot before", with([](Header& h) { h.stamp = "201306170000"; }), false,
       "snapshot 2 at 2013-06-17 00:00 (0 h from the start) is not after snapshot 1 of line 2 "
       "at 2013-06-17 00:00 (0 h from the start)"},
      {"an earlier time", with([](Header& h) { h.stamp = "201306162330"; }), true,
       "snapshot 2 at 2013-06-16 23:30 (-0.5 h from the start) is not after snapshot 1 of line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.pressure) {
      write(wind_lines(), pressure_lines(at("201306170000"), c.second));
      both_stop(pre(), 4, c.said);
    } else {
      write(wind_lines(at("201306170000"), c.second), pressure_lines());
      both_stop(win(), 6, c.said);
    }
    EXPECT_NE((c.pressure ? run_stops() : setup_stops())
                  .find(std::string("ERROR: Unreadable snapshot header in Oceanweather ") +
                        (c.pressure ? "Pressure" : "Wind") + " File"),
              std::string::npos);
  }
  // The pressure file's first header is held to the wind file's grid as well.
  Header three_rows = at("201306170000");
  three_rows.rows = "3";
  write(wind_lines(), pressure_lines(three_rows));
  both_stop(pre(), 2, "the header of snapshot 1 gives another grid");
}

// The values of the fields: one number a value, the count the header gives, within sense.
TEST_F(OceanweatherFile, FieldValuesAreTakenWholeAndWithinSense) {
  struct Case {
    const char* what;
    bool pressure;   // the line changed is the pressure file's, else the wind file's
    int line;        // the line changed (1-based)
    std::string to;  // its new text; "+" before it inserts it after the line instead
    int named;       // the line the stop names
    std::string said;
  };
  const std::vector<Case> cases = {
      {"a decimal comma on a field's first line", false, 3, "1.5 2,5 3.5 4.5", 3,
       "Field 1 of snapshot 1 on line 3 of " + win() + " holds a decimal comma: 2,5"},
      {"a number more on a field's last line", false, 5, "1 2 3 4 5 6 7", 5,
       "Field 2 of snapshot 1 on line 5 of " + win() +
           " holds more values than it takes: 7\n  It takes the header's 2 x 3 = 6 values"},
      {"a number fewer on a field's first line", false, 4, "5.5", 5,
       "Field 1 of snapshot 1 on line 5 of " + win() + " holds more values than it takes"},
      {"a number fewer in the file's last field", false, 8, "1 2 3 4 5", 8,
       "the file ends inside field 2 of snapshot 2 (2 x 3 = 6 values)"},
      {"a line of values more than the header gives", false, 5, "+7", 6,
       "the line where the header of snapshot 2 belongs is not one: the line ends at column 1"},
      {"a word for a value", false, 7, "1 2 abc 4 5 6", 7,
       "\"abc\" is not a number (value 3 of field 1 of snapshot 2)"},
      {"a null value", false, 7, "1 2,,4 5 6", 7,
       "ERROR: Item 3 of line 7 of " + win() + " is empty"},
      {"a lone slash", false, 7, "1 2 / 4 5 6", 7,
       "ERROR: Item 3 of line 7 of " + win() + " is a lone slash"},
      {"a units word after a field's values", false, 8, "1 2 3 4 5 6 knots", 8,
       "Field 2 of snapshot 2 on line 8 of " + win() + " takes no units word: knots"},
      {"a wind of 1e30", false, 7, "1 2 1e30 4 5 6", 7,
       "ERROR: Value 3 of field 1 of snapshot 2 of " + win() +
           " is out of range: 1e30\n  Line 7 of " + win() +
           ": 1 2 1e30 4 5 6\n  A wind velocity component must lie between -200 and 200 m/s "
           "(or be the undefined marker -9999)"},
      {"a wind of -250 m/s", false, 8, "1 2 3 4 5 -250", 8,
       "ERROR: Value 6 of field 2 of snapshot 2 of " + win() + " is out of range: -250"},
      {"a negative pressure", true, 3, "1010 -5 1012 1013 1014 1015", 3,
       "ERROR: Value 2 of field 1 of snapshot 1 of " + pre() +
           " is out of range: -5\n  Line 3 of " + pre() +
           ": 1010 -5 1012 1013 1014 1015\n  A sea-level pressure must lie between 850 and "
           "1100 mbar (or be the undefined marker -9999)"},
      {"a pressure in kPa", true, 3, "101.0 101.1 101.2 101.3 101.4 101.5", 3,
       "ERROR: Value 1 of field 1 of snapshot 1 of " + pre() +
           " is out of range: 101.0\n  Line 3 of " + pre() +
           ": 101.0 101.1 101.2 101.3 101.4 101.5\n  A sea-level pressure must lie between 850 "
           "and 1100 mbar (or be the undefined marker -9999); 101 reads as a pressure in kPa "
           "(1010.0 mbar): write it in mbar (hPa)"},
      {"a pressure of 1e30", true, 5, "1010 1011 1012 1013 1014 1e30", 5,
       "ERROR: Value 6 of field 1 of snapshot 2 of " + pre() + " is out of range: 1e30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> w = wind_lines(), p = pressure_lines();
    std::vector<std::string>& changed = c.pressure ? p : w;
    if (c.to.front() == '+')
      changed.insert(changed.begin() + c.line, c.to.substr(1));
    else
      changed[c.line - 1] = c.to;
    write(w, p);
    both_stop(c.pressure ? pre() : win(), c.named, c.said);
  }
  // A decimal comma is named as such.
  std::vector<std::string> w = wind_lines();
  w[2] = "1.5 2,5 3.5 4.5";
  write(w);
  EXPECT_NE(setup_stops().find("decimal mark is a point"), std::string::npos);
}

// A comma between two values separates them: fields written as lists joined by commas, or with
// a comma after a decimal point among values apart by blanks ("2.5,3.5" is no decimal comma),
// read as the values written, by the set-up's check and by the run's readers (i fastest: the
// x field 1.5 .. 6.5 gives u(1, 1) = 1.5, u(2, 1) = 2.5, u(1, 2) = 3.5; a pressure of 1015 mbar
// is 101500 Pa).
TEST_F(OceanweatherFile, FieldsJoinedByCommasReadAsLists) {
  std::vector<std::string> w = wind_lines();
  w[2] = "1.5 2.5,3.5 4.5";
  w[3] = "5.5,6.5";
  w[4] = "1,2,3,4,5,6";
  std::vector<std::string> p = pressure_lines();
  p[2] = "1010,1011,1012,1013,1014,1015";
  write(w, p);
  EXPECT_EQ(setup_stops(), "");
  EXPECT_EQ(run_stops(), "");

  OwiFile wind, pressure;
  ASSERT_TRUE(owi_open(wind, win()));
  ASSERT_TRUE(owi_open(pressure, pre()));
  Array2<float> u(kGrid.ni, kGrid.nj), v(kGrid.ni, kGrid.nj), pa(kGrid.ni, kGrid.nj);
  double t = -1.0;
  int status = 9;
  ConsoleCapture con;
  OWI_WIND_READ(wind, kGrid, t, u, v, status);
  ASSERT_EQ(status, 0) << con.output();
  EXPECT_EQ(t, 0.0);
  const float x[2][3] = {{1.5f, 3.5f, 5.5f}, {2.5f, 4.5f, 6.5f}};
  const float y[2][3] = {{1.0f, 3.0f, 5.0f}, {2.0f, 4.0f, 6.0f}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(u(i, j), x[i - 1][j - 1]) << i << "," << j;
      EXPECT_EQ(v(i, j), y[i - 1][j - 1]) << i << "," << j;
    }
  OWI_PRES_READ(pressure, kGrid, t, pa, status);
  ASSERT_EQ(status, 0) << con.output();
  EXPECT_EQ(pa(1, 1), 101000.0f);
  EXPECT_EQ(pa(2, 3), 101500.0f);
}

// A pressure file that holds no snapshot would leave the run without pressure: the set-up
// stops naming it.
TEST_F(OceanweatherFile, PressureFileWithoutASnapshotStops) {
  write(wind_lines(), {"Oceanweather WIN/PRE Format  2013061700  2013061701"});
  const std::string out = setup_stops();
  EXPECT_NE(out.find("ERROR: Missing data in Oceanweather Pressure File " + pre() +
                     "\n  Line 1: the file holds no snapshot after its first line"),
            std::string::npos)
      << out;
}

}  // namespace
}  // namespace zor
