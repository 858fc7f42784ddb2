// The text input files of the manual's list (docs/running.md, "Text input files"), through the
// whole program: for each kind a bundled example (its run cut to a step or two) with one
// record of the file changed. A value written with a decimal comma, and a number too many on a
// record's line, stop the run with exit status 1 naming the file and the line (and, for the
// comma, the rule of the decimal mark); the file as bundled runs to its end. A kind added to
// the manual's list without a row here fails, and so does a reader that does not take its
// records whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/input_files.h"
#include "support/run_fixture.h"
#include "text_input_cases.h"
#include "util/list_read.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path();

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces line `n` (1-based) of the file by `text`.
void replace_line(const fs::path& p, int n, const std::string& text) {
  std::istringstream in(read_text(p));
  std::string line, out;
  int k = 0;
  bool done = false;
  while (std::getline(in, line)) {
    ++k;
    out += (k == n ? text : line) + "\n";
    done = done || k == n;
  }
  ASSERT_TRUE(done) << p << " has no line " << n;
  test::write_file(p, out);
}

struct Row {
  std::string kind;                                        // of the manual's table
  std::string example;                                     // folder under examples/
  std::string control;                                     // the card or sim file run
  std::vector<std::pair<std::string, std::string>> cards;  // card lines replaced (run cut short)
  std::map<std::string, std::string> extra_files;          // files added to the folder
  std::string file;                                        // the file of the kind
  int line;                                                // the record's line in it
  std::string comma;                                       // the line with a decimal comma
  std::string extra;                                       // the line with a number too many
};

// A station's yearly file for the wind curve example's day (two header lines, then records of
// year, month, day, hour, minute, direction, speed and six more values).
const std::string kStation =
    "Station BUOY\nYR MO DA HR MN DIR SPD GST WVH DPD APD MWD PRES\n"
    "2013 06 16 23 00 270 5.0 0 0 0 0 0 1010\n"
    "2013 06 17 01 00 270 8.5 0 0 0 0 0 1010\n"
    "2013 06 17 03 00 270 9.0 0 0 0 0 0 1010\n";

const std::vector<Row>& rows() {
  static const std::vector<Row> r = {
      {"tsd",
       "wind_curve",
       "wind_curve.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 240 sec"}},
       {},
       "wind_curve.tsd",
       3,
       "3600.0   8,5   270.0",
       "3600.0   8.0   270.0  5.0"},
      {"pressure-curve",
       "wind_curve",
       "wind_curve.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 240 sec"}},
       {},
       "wind_curve_pres.dat",
       3,
       "2.0  1005,5",
       "2.0  1005.0  3.0"},
      {"met-station",
       "wind_curve",
       "wind_curve.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 240 sec"}, {"WIND_FILE", "  WIND_FILE BUOYh2013.txt"}},
       {{"BUOYh2013.txt", kStation}},
       "BUOYh2013.txt",
       4,
       "2013 06 17 01 00 270 8,5 0 0 0 0 0 1010",
       "2013 06 17 01 00 270 8.5 0 0 0 0 0 1010 7"},
      {"met-single",
       "wind_field",
       "wind_field.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 120 sec"}},
       {},
       "wind_field.met",
       2,
       "  -11,68     8.76  1006.86",
       "  -11.68     8.76  1006.86  2"},
      {"adcirc-grid",
       "nested_adcirc",
       "nested_adcirc.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 600 sec"}},
       {},
       "fort.14",
       3,
       "1 499000,0 4499000.0 8.0",
       "1 499000.0 4499000.0 8.0 3"},
      {"fort63",
       "nested_adcirc",
       "nested_adcirc.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 600 sec"}},
       {},
       "fort.63",
       5,
       "2 -0,049917",
       "2 -0.049917 7"},
      {"fort64",
       "nested_adcirc",
       "nested_adcirc.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 600 sec"}},
       {},
       "fort.64",
       5,
       "2 0,039734 0.000000",
       "2 0.039734 0.000000 1.0"},
      {"tdb",
       "tidal_bay_db",
       "tidal_bay_db.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 1200 sec"}},
       {},
       "ec2001.tdb",
       6,
       "1 0,5 40.0 0.2 10.0 0.1 0.0",
       "1 0.5 40.0 0.2 10.0 0.1 0.0 9.0"},
      {"salinity-scatter",
       "salinity",
       "salinity.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 600 sec"},
        {"WATER_SALINITY", "SALINITY_IC_ASCII scatter.txt"}},
       {{"scatter.txt", "x y salinity\n1500.5 50.0 25.0\n400.0 50.0 30.0\n"}},
       "scatter.txt",
       2,
       "1500,5 50.0 25.0",
       "1500.5 50.0 25.0 30.0"},
      {"bid",
       "nested_adcirc",
       "nested_adcirc.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 600 sec"}},
       {},
       "nested_adcirc.bid",
       3,
       "1 21,5 41 61 81 101 121 141 161 181",
       "1 21 41 61 81 101 121 141 161 181 201"},
      {"xys",
       "tidal_bay_db",
       "tidal_bay_db.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 1200 sec"}},
       {},
       "river.xys",
       3,
       "6.0 30,5",
       "6.0 30.0 5.0"},
      {"wave-options",
       "wave_bay",
       "bay_full.sim",
       {},
       {},
       "bay_full.opt",
       12,
       "0,05    !bf",
       "0.0 5   !bf"},
      {"wave-spectrum",
       "wave_bay",
       "bay_full.sim",
       {},
       {},
       "bay_full.spc",
       3,
       "1 1,5 0.0 0.1250 0.0",
       "1 0.0 0.0 0.1250 0.0 7"},
  };
  return r;
}

class TextInputsRun : public test::RunTest {
 protected:
  // The row's example in a scratch folder with its cards cut short and its files added; the
  // file of the kind's line `line` replaced by `text` (none when empty). Runs it; gives the
  // exit status and the console.
  int run(const Row& row, const std::string& text, std::string& console, fs::path& file) {
    const fs::path d = dir.path() / (row.kind + std::to_string(++count_));
    fs::create_directories(d);
    for (const auto& e : fs::directory_iterator(kSource / "examples" / row.example))
      if (e.is_regular_file()) fs::copy_file(e.path(), d / e.path().filename());
    for (const auto& [head, line] : row.cards) test::replace_card(d / row.control, head, line);
    for (const auto& [name, body] : row.extra_files) test::write_file(d / name, body);
    file = d / row.file;
    if (!text.empty()) replace_line(file, row.line, text);
    return test::run_program((d / row.control).string(), console);
  }

  // What a row's run of its files as bundled gave: the exit status, the console and the kinds
  // of text input it opened.
  struct BundledRun {
    int status = -1;
    std::string console;
    std::set<std::string, std::less<>> kinds;
  };
  // The runs of every row's files as bundled, made once for the tests that look at them (each
  // a whole run of an example), by the first of those tests that asks.
  const std::vector<BundledRun>& bundled_runs() {
    static std::vector<BundledRun> runs;
    if (runs.empty()) {
      for (const auto& row : rows()) {
        BundledRun r;
        clear_input_kinds();
        fs::path file;
        r.status = run(row, "", r.console, file);
        r.kinds = input_kinds_opened();
        runs.push_back(std::move(r));
      }
    }
    return runs;
  }
  int count_ = 0;
};

// Each row's kind is a row of the manual's table, and the row's run opens its file as that
// kind: a row whose file is read by a reader that does not open it through the one opening of
// text inputs (and so may read around the record reader) fails. That every kind of the table
// is opened is the sweep's check (text_kinds_sweep_test.cpp).
TEST_F(TextInputsRun, RowsAreKindsOfTheManualAndOpenThem) {
  const auto kinds = test::manual_text_kinds(kSource);
  ASSERT_GE(kinds.size(), 10u) << "the manual's table of text input files was not found";
  const auto& runs = bundled_runs();
  ASSERT_EQ(runs.size(), rows().size());
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const Row& row = rows()[k];
    SCOPED_TRACE(row.kind);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), row.kind), kinds.end())
        << "row " << row.kind << " is not in the manual's list";
    EXPECT_EQ(runs[k].status, 0) << runs[k].console;
    EXPECT_EQ(runs[k].kinds.count(row.kind), 1u)
        << "the run did not open " << row.file << " as " << row.kind;
  }
}

TEST_F(TextInputsRun, CommaOrNumberTooManyStopsNamingFileAndLine) {
  for (const auto& row : rows()) {
    for (const bool comma : {true, false}) {
      SCOPED_TRACE(row.kind + (comma ? ": decimal comma" : ": a number too many"));
      std::string console;
      fs::path file;
      const int status = run(row, comma ? row.comma : row.extra, console, file);
      EXPECT_EQ(status, 1) << console;
      // The stop: an "ERROR: " and the lines after it name the file's full name and the
      // record's line.
      const auto at = console.find("ERROR: ");
      ASSERT_NE(at, std::string::npos) << console;
      const std::string error = console.substr(at);
      std::string lower = error;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      EXPECT_NE(error.find(file.string()), std::string::npos) << console;
      EXPECT_NE(lower.find("line " + std::to_string(row.line) + " "), std::string::npos) << console;
      if (comma) {
        EXPECT_NE(console.find(kDecimalCommaRule), std::string::npos) << console;
      }
    }
  }
}

TEST_F(TextInputsRun, FilesAsBundledRunToTheirEnd) {
  const auto& runs = bundled_runs();
  ASSERT_EQ(runs.size(), rows().size());
  for (std::size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE(rows()[k].kind);
    EXPECT_EQ(runs[k].status, 0) << runs[k].console;
    EXPECT_EQ(runs[k].console.find("ERROR: "), std::string::npos) << runs[k].console;
  }
}

}  // namespace
}  // namespace zor
