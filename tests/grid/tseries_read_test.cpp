// Time-series file readers: xys and tsd text files made by the test, PLOV property series made
// through the binding, and the stops on missing or malformed files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/tseries_lib.h"
#include "plov/plov_binding.h"
#include "plov/source/plov_private.h"
#include "support/test_support.h"

namespace {

using zor::Array1;
using zor::Array2;
using zor::ConsoleCapture;
using zor::FatalStop;
using zor::test::read_file;
using zor::test::TempDir;
using zor::test::write_file;

class TseriesRead : public ::testing::Test {
 protected:
  void SetUp() override {
    zor::diag_set_path(dir / "ZOR_DIAG.txt");
    int st = 0;
    zor::PV_INITIALIZE(st);
    open_ids_ = plov::pvpCountOpenIdentifiers();
  }
  void TearDown() override {
    zor::diag_set_path({});
    EXPECT_EQ(plov::pvpCountOpenIdentifiers(), open_ids_) << "HDF5 identifiers left open";
  }
  std::string make(const std::string& name, const std::string& text) {
    write_file(dir / name, text);
    return (dir / name).string();
  }
  // Runs f, expecting a fatal stop; returns the console output.
  template <class F>
  std::string expect_stop(F f) {
    ConsoleCapture cap("\n");
    EXPECT_THROW(f(), FatalStop);
    return cap.output();
  }
  // Reads f as a record file (.tsd) or a curve (.xys), expecting a fatal stop; returns the
  // console output, and in `t` the times the read took.
  std::string stop_reading(const std::string& f, bool tsd, Array1<double>& t) {
    int n = 0, nv = 0;
    Array1<float> v;
    Array2<float> v2;
    std::string a, b;
    double rt = 0;
    return expect_stop([&] {
      if (tsd)
        zor::TSERIES_BLOCK_READ(f, a, b, nv, n, rt, t, v2);
      else
        zor::TSERIES_READ(f, n, t, v);
    });
  }
  std::string stop_reading(const std::string& f, bool tsd) {
    Array1<double> t;
    return stop_reading(f, tsd, t);
  }
  TempDir dir;
  int64_t open_ids_ = 0;
};

TEST_F(TseriesRead, XysPairsInAnyLayout) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<double> t;
    std::vector<float> v;
  };
  const std::vector<Case> cases = {
      {"three pairs on one line",
       "XYS 1 3 \"Inflow\"\n0.0 1.5 1.0 2.5 2.0 -0.5\n",
       {0, 1, 2},
       {1.5f, 2.5f, -0.5f}},
      {"pairs spread over lines, a word after the last one ignored",
       "XYS,2,2,name\n0.0\n1.5, 1.0\n2.5 end of the series\n! a note\n",
       {0, 1},
       {1.5f, 2.5f}},
      {"blank lines between pairs", "XYS 1 2\n\n0.5 3\n\n1.5 4\n", {0.5, 1.5}, {3, 4}},
      {"a slash or commas in a comment", "XYS 1 2\n0 1 1 2 ! to 1 / 2,,\n", {0, 1}, {1, 2}},
      {"no pairs", "XYS 1 0\n", {}, {}},
      {"exponents and D", "XYS 1 2\n1.0D0 2.5e-1\n1.5E1 -3d0\n", {1, 15}, {0.25f, -3}},
      // A comma alone between two numbers separates them: the line is a list of four values.
      {"pairs joined by commas alone", "XYS,1,2\n0,1.5,1.0,2.5\n", {0, 1}, {1.5f, 2.5f}},
  };
  for (const auto& c : cases) {
    const std::string f = make("curve.xys", c.text);
    int n = -1;
    Array1<double> t(7, -5.0);
    Array1<float> v(7, -5.0f);
    zor::TSERIES_READ(f, n, t, v);
    ASSERT_EQ(n, static_cast<int>(c.t.size())) << c.what;
    ASSERT_EQ(t.size(), n) << c.what;
    ASSERT_EQ(v.size(), n) << c.what;
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(t(i), c.t[i - 1]) << c.what << " i=" << i;
      EXPECT_EQ(v(i), c.v[i - 1]) << c.what << " i=" << i;
    }
  }
}

// The header line as the time-series outputs write it.
const char* kTsdHeader =
    "\"Water level\"  \"Station 1\"       3       2  \"01/01/2000 12:00:00\"\n";

TEST_F(TseriesRead, TsdWithAndWithoutTheTimeSeriesLineGivesTheSameSeries) {
  const std::string body = std::string(kTsdHeader) + "0.0 1.25 -0.5 ! 7 7\n0.5, 1.5, -0.25\n";
  for (const std::string& text : {body, "TIME_SERIES\n" + body}) {
    const std::string f = make("gauge.tsd", text);
    std::string title, name;
    int nvals = -1, n = -1;
    double reftime = 0;
    Array1<double> t;
    Array2<float> v;
    ConsoleCapture cap;
    zor::TSERIES_BLOCK_READ(f, title, name, nvals, n, reftime, t, v);
    EXPECT_EQ(title, "Water level");
    EXPECT_EQ(name, "Station 1");
    EXPECT_EQ(nvals, 2);
    ASSERT_EQ(n, 2);
    // 1 January 2000 is day 36526 (1 January 1900 is day 2); 12:00 adds exactly one half.
    EXPECT_EQ(reftime, 36526.5);
    ASSERT_EQ(t.size(), 2);
    ASSERT_EQ(v.size(1), 2);
    ASSERT_EQ(v.size(2), 2);
    EXPECT_EQ(t(1), 0.0);
    EXPECT_EQ(t(2), 0.5);
    EXPECT_EQ(v(1, 1), 1.25f);
    EXPECT_EQ(v(1, 2), -0.5f);
    EXPECT_EQ(v(2, 1), 1.5f);
    EXPECT_EQ(v(2, 2), -0.25f);
    EXPECT_EQ(cap.output(), " " + f + " read successfully\n");
  }
}

TEST_F(TseriesRead, TsdReferenceTimeKeepsMinutesAndSeconds) {
  struct Case {
    const char* when;
    double day;
  };
  // Day numbers: 1 January 2000 = 36526, 31 December 1999 = 36525, 29 February 2012 = 40968
  // (36526 + 12 years of which 3 are leap years: 4383 days, + 59 days into 2012).
  const std::vector<Case> cases = {
      {"01/01/2000 00:00:00", 36526.0},
      {"01/01/2000 00:01:00", 36526.0 + 1.0 / 1440.0},
      {"12/31/1999 23:59:59", 36525.0 + 23.0 / 24 + 59.0 / 1440 + 59.0 / 86400},
      {"02/29/2012 06:30:15", 40968.0 + 6.0 / 24 + 30.0 / 1440 + 15.0 / 86400},
  };
  for (const auto& c : cases) {
    const std::string f =
        make("s.tsd", "\"t\"  \"n\"  2  1  \"" + std::string(c.when) + "\"\n3.0 4.0\n");
    std::string title, name;
    int nvals = 0, n = 0;
    double reftime = 0;
    Array1<double> t;
    Array2<float> v;
    ConsoleCapture cap;
    zor::TSERIES_BLOCK_READ(f, title, name, nvals, n, reftime, t, v);
    EXPECT_NEAR(reftime, c.day, 1e-9) << c.when;
    EXPECT_EQ(nvals, 1);
    EXPECT_EQ(v(1, 1), 4.0f);
  }
}

TEST_F(TseriesRead, MissingFileStopsEveryReaderTheSameWay) {
  const std::string f = (dir / "nowhere.xys").string();
  int n = 0;
  Array1<double> t;
  Array1<float> v, pv;
  Array2<float> v2;
  std::string a, b;
  int nv = 0;
  double rt = 0;
  const std::vector<std::function<void()>> readers = {
      [&] { zor::TSERIES_READ(f, n, t, v); },
      [&] { zor::TSERIES_BLOCK_READ(f, a, b, nv, n, rt, t, v2); },
      [&] { zor::PLOV_TSERIES_READ(f, "Series", "Times", n, pv); },
  };
  for (size_t r = 0; r < readers.size(); ++r) {
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    const std::string out = expect_stop(readers[r]);
    const std::string line = "ERROR: File " + f + " does not exist";
    EXPECT_NE(out.find(line + "\n"), std::string::npos) << "reader " << r << ": " << out;
    EXPECT_NE(out.find("Press any key to continue."), std::string::npos) << "reader " << r;
    EXPECT_NE(read_file(dir / "ZOR_DIAG.txt").find(line), std::string::npos) << "reader " << r;
  }
}

// A header whose count is below the records given stops naming the file, the count, the
// records found and the first line beyond the count (rather than dropping the records after it).
// A value written with a decimal comma, which the list reads as two, stops at the line of the
// comma: in the last value, and in a value of an earlier row that shifts every value after it
// (the count then seems wrong, but the comma's line is the one to mend).
// A header count past what the file can hold (a count mistyped, 2e9 or 5e7 records in a file of
// some bytes) stops at the header before memory is taken for the records, naming the file, the
// line and the count: n numbers need at least 2n - 1 bytes (a character and a separator each).
// A count the file's bytes could hold but its records do not fill stops as a count short.
TEST_F(TseriesRead, ACountPastWhatTheFileCanHoldStopsAtItsLine) {
  const std::string date = " \"01/01/2000 00:00:00\"\n";
  struct Case {
    const char* what;
    bool tsd;
    std::string text;
    std::vector<std::string> expect;  // pieces of the console output, in order ("@": the file)
  };
  const std::vector<Case> cases = {
      // 17 + 8 bytes: 13 numbers at most
      {"xys: 2e9 pairs",
       false,
       "XY1 1 2000000000\n0 0\n1 0\n",
       {"ERROR: The file @ counts 2000000000 records on line 1, more than it can hold\n",
        "  Line 1: XY1 1 2000000000\n",
        "  Its 25 bytes from that line on hold at most 13 numbers (each takes a character and a "
        "separator): check the count\n"}},
      // 15 + 4 bytes: 10 numbers at most
      {"xys: 5e7 pairs",
       false,
       "XY1 1 50000000\n0 0\n",
       {"ERROR: The file @ counts 50000000 records on line 1, more than it can hold\n",
        "  Its 19 bytes from that line on hold at most 10 numbers"}},
      // 8 + 8 bytes hold 8 numbers: a count of 6 could stand, and is short of its records
      {"xys: 6 pairs in a file of 2",
       false,
       "XY1 1 6\n0 0\n1 0\n",
       {"ERROR: The file @ counts 6 records on line 1 but holds 2"}},
      // 43 + 4 bytes: 24 numbers at most
      {"tsd: 2e9 records",
       true,
       "\"t\" \"n\" 2 2000000000" + date + "0 1\n",
       {"ERROR: The file @ counts 2000000000 records on line 1, more than it can hold\n",
        "  Its 47 bytes from that line on hold at most 24 numbers"}},
      {"tsd: 2e9 columns",
       true,
       "\"t\" \"n\" 2000000000 2" + date + "0 1\n",
       {"ERROR: The file @ counts 4000000000 values (2 records of 2000000000 columns) on line 1, "
        "more than it can hold\n",
        "  Its 47 bytes from that line on hold at most 24 numbers"}},
      {"tsd after its TIME_SERIES line",
       true,
       "TIME_SERIES\n\"t\" \"n\" 2 2000000000" + date + "0 1\n",
       {"ERROR: The file @ counts 2000000000 records on line 2, more than it can hold\n",
        "  Its 47 bytes from that line on hold at most 24 numbers"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = make(c.tsd ? "big.tsd" : "big.xys", c.text);
    Array1<double> t;
    const std::string out = stop_reading(f, c.tsd, t);
    std::size_t at = 0;
    for (std::string e : c.expect) {
      if (const auto k = e.find('@'); k != std::string::npos) e.replace(k, 1, f);
      at = out.find(e, at);
      ASSERT_NE(at, std::string::npos) << "missing: " << e << "\n" << out;
    }
    EXPECT_LT(t.size(), 100);  // no memory taken for the count
  }
}

TEST_F(TseriesRead, CountBelowTheRecordsOrADecimalCommaStops) {
  const std::string tsd_head = "\"t\" \"n\" 2 2 \"01/01/2000 00:00:00\"\n";
  struct Case {
    const char* what;
    bool tsd;
    std::string text;
    std::vector<std::string> expect;  // lines of the console output, in order
  };
  const std::vector<Case> cases = {
      {"xys: four pairs, one a line, count 2",
       false,
       "XY1 1 2\n0 0\n1 0\n2 0\n3 0\n",
       {"counts 2 records on line 1 but holds more: line 4 goes on after them: \"2 0\"",
        "  Give on line 1 the number of records the file holds"}},
      {"xys: three pairs on one line, count 2",
       false,
       "XYS 1 2\n0 1 1 2 2 3\n",
       {"counts 2 records on line 1 but holds more: line 2 goes on after them: \"0 1 1 2 2 3\""}},
      {"xys: a pair after a comment line",
       false,
       "XYS 1 1\n0 1\n! more\n1 2\n",
       {"counts 1 record on line 1 but holds more: line 4 goes on"}},
      {"tsd: three records, count 2",
       true,
       tsd_head + "0 1\n1 2\n\n2 3\n",
       {"counts 2 records on line 1 but holds more: line 5 goes on after them: \"2 3\""}},
      {"tsd: a decimal comma",
       true,
       tsd_head + "0 1\n3600 1,5\n",
       {"ERROR: Record 2 on line 3 of ", "more.tsd holds more values than it takes: 1,5\n",
        "  A number's decimal mark is a point (0.025): a comma separates two values\n",
        "  Line 3 of ", "more.tsd: 3600 1,5\n"}},
      {"xys: a decimal comma in the last value",
       false,
       "XYS 1 1\n0 1,5\n",
       {"ERROR: A record on line 2 of ", "more.xys holds more values than it takes: 1,5\n",
        "decimal mark"}},
      {"xys: a decimal comma in a middle row",
       false,
       "XYS 1 3\n0 0.5\n3600 1,5\n7200 0.5\n",
       {"ERROR: A record on line 3 of ", "more.xys holds a decimal comma: 1,5\n",
        "  A number's decimal mark is a point (0.025): a comma separates two values",
        "  Line 3 of ", "more.xys: 3600 1,5\n"}},
      {"xys: a number more on the header line",
       false,
       "XY1 1 2 7 river_discharge\n0 0.5\n3600 1.5\n",
       {"ERROR: The header (a word, an integer and the record count) on line 1 of ",
        "more.xys holds more values than it takes: 7 river_discharge\n"}},
      {"xys: a decimal comma in the header's count",
       false,
       "XY1 1 2,0 river_discharge\n0 0.5\n3600 1.5\n",
       {"ERROR: The header (a word, an integer and the record count) on line 1 of ",
        "more.xys holds more values than it takes: 2,0", "decimal mark"}},
      {"tsd: a decimal comma in a middle value of a record",
       true,
       "\"t\" \"n\" 3 2 \"01/01/2000 00:00:00\"\n0 1 2\n3600 1,5 2.0\n",
       {"ERROR: Record 2 on line 3 of ", "more.tsd holds more values than it takes: 2.0\n",
        "decimal mark", "  Line 3 of ", "more.tsd: 3600 1,5 2.0\n"}},
      // A decimal comma whose two halves make up the count: the values stand apart by blanks,
      // so the comma joining two numbers is a decimal mark, refused at its line.
      {"xys: a decimal comma among blank-apart values that fit the count",
       false,
       "XYS 1 2\n0 1 1,5\n",
       {"ERROR: A record on line 2 of ", "more.xys holds a decimal comma: 1,5\n", "decimal mark",
        "  Line 2 of ", "more.xys: 0 1 1,5\n"}},
      {"xys: a decimal comma among blank-apart values on a line before the last",
       false,
       "XYS 1 3\n0 1 1,5\n2 0\n",
       {"ERROR: A record on line 2 of ", "more.xys holds a decimal comma: 1,5\n"}},
      {"tsd: a decimal comma among blank-apart values that fit the columns",
       true,
       "\"t\" \"n\" 3 2 \"01/01/2000 00:00:00\"\n0 1 2\n3600 1,5\n",
       {"ERROR: Record 2 on line 3 of ", "more.tsd holds a decimal comma: 1,5\n"}},
      // Pairs one a line, one of them with its value written twice: that line is named.
      {"xys: a value written twice on a pair's line",
       false,
       "XYS 1 3\n0 1\n1 2 2\n3 4\n",
       {"ERROR: The record on line 3 of ", "more.xys holds more values than it takes: 2\n",
        "  A pair (time value) takes; the count that sets the record's length disagrees with the "
        "values given\n"}},
      {"tsd: a number after a record's values",
       true,
       tsd_head + "0 1\n3600 1.5 7\n",
       {"ERROR: Record 2 on line 3 of ", "more.tsd holds more values than it takes: 7\n",
        "  Line 3 of ", "more.tsd: 3600 1.5 7\n"}},
      // The first fault of a line names that line and the one rule it breaks: a units word
      // after the last pair is no count's fault, and a record one value short is its own line's.
      {"xys: a units word after the last pair",
       false,
       "XY1 1 4\n0 0\n1 0\n2 0\n3 0 knots\n",
       {"ERROR: Pair 4 on line 5 of ", "more.xys takes no units word: knots\n"}},
      {"xys: a units word after the pairs on one line",
       false,
       "XY1 1 2\n0 0 1 0 m\n",
       {"ERROR: Pair 2 on line 2 of ", "more.xys takes no units word: m\n"}},
      {"tsd: a record one value short",
       true,
       "\"t\" \"n\" 3 3 \"01/01/2000 00:00:00\"\n0 1 2\n3600 1\n7200 1 2\n",
       {"ERROR: Could not read a record of 3 values (one line) in file ",
        "more.tsd, line 3: "
        "\"3600 1\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = make(c.tsd ? "more.tsd" : "more.xys", c.text);
    const std::string out = stop_reading(f, c.tsd);
    std::size_t at = 0;
    for (const auto& e : c.expect) {
      at = out.find(e, at);
      ASSERT_NE(at, std::string::npos) << "missing: " << e << "\n" << out;
    }
    // Only a count below the records blames the header.
    EXPECT_EQ(out.find("ERROR: The file " + f + " counts") != std::string::npos,
              c.expect.front().starts_with("counts"))
        << out;
  }
}

TEST_F(TseriesRead, MalformedTextStopsNamingFileAndLine) {
  struct Case {
    const char* what;
    bool tsd;
    std::string text;
    std::string expect;  // a piece of the console output
  };
  const std::vector<Case> cases = {
      {"a word among the pairs", false, "XYS 1 3\n0 1\n1 abc\n2 3\n", "Line 3"},
      {"count larger than the pairs", false, "XYS 1 3\n0 1 1 2\n",
       "counts 3 records on line 1 but holds 2: it ends after line 2"},
      {"count not an integer", false, "XYS 1 2.5\n0 1 1 2\n", "Line 1"},
      {"negative count", false, "XYS 1 -2\n", "Line 1"},
      {"empty file", false, "", "ends after line 0"},
      {"tsd: fewer records than the header", true,
       "\"t\" \"n\" 2 3 \"01/01/2000 00:00:00\"\n0 1\n1 2\n",
       "counts 3 records on line 1 but holds 2: it ends after line 3"},
      // A time no series has (held in hours; a tsd file's in seconds) stops at its line.
      {"a time of 1e30 h", false, "XYS 1 2\n0 1\n1e30 2\n",
       "The time of pair 2 of " + std::string("@") + " is out of range: 1e30\n  Line 3 of "},
      {"tsd: a time of 1e30 s", true, "\"t\" \"n\" 2 2 \"01/01/2000 00:00:00\"\n0 1\n1e30 2\n",
       "The time of record 2 of @ is out of range: 1e30\n  Line 3 of "},
      {"tsd: date not in the layout", true, "\"t\" \"n\" 2 1 \"2000-01-01 00:00:00\"\n0 1\n",
       "\"2000-01-01 00:00:00\" is not MM/DD/YYYY HH:MM:SS"},
      {"tsd: date without quotes", true, "\"t\" \"n\" 2 1 01/01/2000 00:00:00\n0 1\n",
       "is not MM/DD/YYYY"},
      {"tsd: no columns", true, "\"t\" \"n\" 0 1 \"01/01/2000 00:00:00\"\n0 1\n", "Line 1"},
      {"tsd: value not a number", true, "\"t\" \"n\" 2 1 \"01/01/2000 00:00:00\"\n0 x\n", "Line 2"},
  };
  for (const auto& c : cases) {
    const std::string f = make(c.tsd ? "bad.tsd" : "bad.xys", c.text);
    const std::string out = stop_reading(f, c.tsd);
    EXPECT_NE(out.find("ERROR: "), std::string::npos) << c.what << "\n" << out;
    EXPECT_NE(out.find(f), std::string::npos) << c.what << "\n" << out;
    std::string expect = c.expect;
    if (const auto at = expect.find('@'); at != std::string::npos) expect.replace(at, 1, f);
    EXPECT_NE(out.find(expect), std::string::npos) << c.what << "\n" << out;
  }
}

// A lone slash once ended the read and left the later pairs at zero; an empty item was passed
// over. Each stops at its item, in a curve and a record file alike, and so does a units word after
// a record's values (read in the file's own units whatever it says).
TEST_F(TseriesRead, ALoneSlashAnEmptyItemOrAUnitsWordStopsAtItsLine) {
  const struct {
    bool tsd;
    std::string text;
    std::string first;  // the stop's first line, after "ERROR: "
  } cases[] = {
      {false, "XYS 1 3\n0 1 1 2 /\n5 5\n", "Item 5 of line 2 of @ is a lone slash"},
      {false, "XYS 1 2\n0 1\n1,,2\n", "Item 2 of line 3 of @ is empty"},
      {false, "XYS 1 2\n0 1\n1 2,\n", "Item 3 of line 3 of @ is empty"},
      {false, "XYS / 1 2\n0 1\n1 2\n", "Item 2 of line 1 of @ is a lone slash"},
      {true, std::string(kTsdHeader) + "0.0 1.25 / -0.5\n0.5 1.5 -0.25\n",
       "Item 3 of line 2 of @ is a lone slash"},
      {true, std::string(kTsdHeader) + "0.0 1.25 -0.5\n0.5 1.5 -0.25 ft\n",
       "Record 2 on line 3 of @ takes no units word: ft"},
  };
  for (const auto& c : cases) {
    const std::string f = make(c.tsd ? "bad.tsd" : "bad.xys", c.text);
    const std::string out = stop_reading(f, c.tsd);
    std::string first = "ERROR: " + c.first;
    first.replace(first.find('@'), 1, f);
    EXPECT_EQ(out.rfind(first + "\n", 0), 0u) << c.text << "\n" << out;
  }
}

// A PLOV file with the group "Boundary/Inflow" holding the properties Times and Flow.
std::string make_plov_series(const TempDir& dir) {
  const std::string name = (dir / "series.h5").string();
  zor::hid_t f = -1, hs = 0, g = -1;
  int st = 0;
  zor::PV_CREATE_FILE(name, 1, f, hs);
  EXPECT_GT(hs, 0);
  zor::PV_CREATE_GENERIC_GROUP(f, "Boundary/Inflow", g, hs);
  EXPECT_GT(hs, 0);
  const std::vector<float> times = {0.0f, 0.5f, 1.0f, 6.25f};
  const std::vector<float> flow = {10.0f, 12.5f, -3.0f, 0.0f};
  zor::PV_WRITE_PROPERTY_FLOAT(g, "Times", 4, times, -1, st);
  EXPECT_GE(st, 0);
  zor::PV_WRITE_PROPERTY_FLOAT(g, "Flow", 4, flow, -1, st);
  EXPECT_GE(st, 0);
  zor::PV_CLOSE_GROUP(g, st);
  zor::PV_CLOSE_FILE(f, st);
  return name;
}

TEST_F(TseriesRead, PlovSeriesReadsTimesAndValues) {
  const std::string name = make_plov_series(dir);
  int n = -1;
  Array1<float> t(1, 99.0f), q;
  zor::PLOV_TSERIES_READ(name + "   ", "Boundary/Inflow  ", "Times ", n, t);
  ASSERT_EQ(n, 4);
  ASSERT_EQ(t.size(), 4);
  EXPECT_EQ(t(1), 0.0f);
  EXPECT_EQ(t(4), 6.25f);
  zor::PLOV_TSERIES_READ(name, "Boundary/Inflow", "Flow", n, q);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(q(2), 12.5f);
  EXPECT_EQ(q(3), -3.0f);
}

TEST_F(TseriesRead, PlovSeriesStopsNamingFilePathAndProperty) {
  const std::string name = make_plov_series(dir);
  const std::string text = make("plain.h5", "not an HDF5 file\n");
  struct Case {
    std::string file, path, property, reason;
  };
  const std::vector<Case> cases = {
      {name, "Boundary/Outflow", "Flow", "The path does not exist"},
      {name, "Boundary/Inflow", "WaterLevel", "The property does not exist"},
      {text, "Boundary/Inflow", "Flow", "not a PLOV file"},
  };
  for (const auto& c : cases) {
    int n = -7;
    Array1<float> v(2, 5.0f);
    const std::string out =
        expect_stop([&] { zor::PLOV_TSERIES_READ(c.file, c.path, c.property, n, v); });
    EXPECT_NE(out.find("ERROR: Could not read time series property " + c.property),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("File: " + c.file), std::string::npos) << out;
    EXPECT_NE(out.find("Path: " + c.path), std::string::npos) << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    EXPECT_NE(read_file(dir / "ZOR_DIAG.txt").find("Path: " + c.path), std::string::npos);
    // Nothing was handed back.
    EXPECT_EQ(n, -7);
    EXPECT_EQ(v.size(), 2);
  }
}

}  // namespace
