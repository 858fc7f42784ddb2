// Amplitude-phase grid tidal databases: small constituent files made by each test (30 or 31
// columns, two or three rows, 999 undefined), bilinear vector means with undefined and
// off-grid corners left out, the longitude wrap, the scatter files and the reader's checks.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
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

constexpr float kUndef = 999.0f;

// Amplitude (cm) and phase (deg) of grid point (column i, row j); nullopt = undefined.
using Point = std::optional<std::pair<float, float>>;
using GridValues = std::function<Point(int i, int j)>;

struct GridSpec {
  double lon0 = 0.0, dlon = 12.0, lat0 = 40.0, dlat = 1.0;
  int nlon = 30, nlat = 2;
  float undefa = kUndef, undefp = kUndef;
  bool fes2004 = false;
};

// A constituent file: header, then per row the blocks of 30 amplitudes and 30 phases, each
// block on three lines of ten values (so a record runs over several lines).
std::string grid_text(const GridSpec& g, const GridValues& values) {
  std::string s = fmt::format(
      "{} {}\n{} {}\n{} {}\n{} {}\n{} {}\n", g.lon0, g.lon0 + (g.nlon - 1) * g.dlon, g.lat0,
      g.lat0 + (g.nlat - 1) * g.dlat, g.dlon, g.dlat, g.nlon, g.nlat, g.undefa, g.undefp);
  const int nblocks = (g.nlon + 28) / 30;
  for (int j = 1; j <= g.nlat; ++j) {
    for (int b = 1; b <= nblocks; ++b)
      for (int what = 0; what < 2; ++what)
        for (int k = 1; k <= 30; ++k) {
          const Point p = values(30 * (b - 1) + k, j);
          const float v = p ? (what == 0 ? p->first : p->second) : kUndef;
          s += fmt::format("{}{}", v, k % 10 == 0 ? "\n" : " ");
        }
    if (g.fes2004) s += "extra line one\nextra line two\n";
  }
  return s;
}

class TidalDbGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = (dir_.path() / "run").string() + "/";
    std::filesystem::create_directories(dir_.path() / "run");
    std::filesystem::create_directories(db());
    clear_input_files();
  }
  void TearDown() override { clear_input_files(); }
  std::filesystem::path db() const { return dir_.path() / "db"; }
  std::filesystem::path run() const { return dir_.path() / "run"; }

  // Reads the named constituents of database `dbname` at the cells.
  void read(const std::string& dbname, const std::vector<std::string>& cons,
            const std::vector<std::pair<float, float>>& cells) {
    const int n = static_cast<int>(cells.size());
    Array1<float> x(n), y(n);
    for (int i = 1; i <= n; ++i) {
      x(i) = cells[i - 1].first;
      y(i) = cells[i - 1].second;
    }
    Array1<std::string> tc(static_cast<int>(cons.size()));
    for (int k = 1; k <= tc.size(); ++k) tc(k) = cons[k - 1];
    ncons = 0;
    TIDEDB_SELECT(dbname, db().string(), n, x, y, tc.size(), tc, ncons, conname, amp, phase);
  }
  template <class F>
  std::vector<std::string> stops(F&& f) {
    ConsoleCapture cap("\n");
    EXPECT_THROW(f(), FatalStop);
    return cap.lines();
  }
  static bool has(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  test::TempDir dir_;
  int ncons = 0;
  Array1<std::string> conname;
  Array2<float> amp;
  Array2<double> phase;
};

TEST_F(TidalDbGrid, BilinearVectorMeanOfDefinedCorners) {
  struct Case {
    const char* what;
    const char* dbname;
    const char* file;
    GridSpec spec;
    GridValues values;
    float x, y;
    double amp, phase;  // m, deg
  };
  GridSpec fes;
  fes.fes2004 = true;  // 0 .. 348 in the file, used as -360 .. -12
  GridSpec wrap31;
  wrap31.nlon = 31;  // column 31 repeats column 1 and is not in the file
  GridSpec regional;
  regional.dlon = 1.0;  // 30 degrees wide: no wrap
  GridSpec three_rows;
  three_rows.nlat = 3;
  const Case cases[] = {
      // Corners (1,1) and (2,1) defined, (1,2) and (2,2) undefined; weights 1/4 each,
      // rescaled to 1/2: 80 cm at 350 and 30 degrees -> 0.8 cos 20 m at 10 degrees.
      {"two defined corners", "LEPROVOST", "M2.legi", GridSpec{},
       [](int i, int j) -> Point {
         if (j == 1 && i == 1) return std::pair{80.0f, 350.0f};
         if (j == 1 && i == 2) return std::pair{80.0f, 30.0f};
         return std::nullopt;
       },
       6.0f, 40.5f, 0.8 * cosd(20.0), 10.0},
      // One undefined corner: the three others at 1/3 each.
      {"three defined corners", "LEPROVOST", "M2.legi", GridSpec{},
       [](int i, int j) -> Point {
         if (j == 1 && i == 1) return std::pair{60.0f, 0.0f};
         if (j == 1 && i == 2) return std::pair{100.0f, 0.0f};
         if (j == 2 && i == 2) return std::pair{140.0f, 0.0f};
         return std::nullopt;
       },
       6.0f, 40.5f, 1.0, 0.0},
      {"all corners undefined", "LEPROVOST", "M2.legi", GridSpec{},
       [](int, int) -> Point { return std::nullopt; }, 6.0f, 40.5f, 0.0, 0.0},
      // ix = nlon = 30 (x = 354): the eastern corners are column 1's.
      {"last column wraps to the first", "LEPROVOST", "M2.legi", GridSpec{},
       [](int i, int) -> Point {
         if (i == 30) return std::pair{100.0f, 20.0f};
         if (i == 1) return std::pair{50.0f, 20.0f};
         return std::nullopt;
       },
       354.0f, 40.0f, 0.75, 20.0},
      // nlon = 31: x = 354 lies between columns 30 and 31, and 31 holds column 1's values.
      {"unread last column", "LEPROVOST", "M2.legi", wrap31,
       [](int i, int) -> Point {
         if (i == 30) return std::pair{100.0f, 20.0f};
         if (i == 1) return std::pair{50.0f, 20.0f};
         return std::nullopt;
       },
       354.0f, 40.0f, 0.75, 20.0},
      // FES2004 from 0 used as -360: +10 degrees is -350, columns 1-2 with fx = 10/12:
      // 60/6 + 120 x 5/6 = 110 cm.
      {"FES2004 east of Greenwich", "FES2004", "M2_fes2004.asc", fes,
       [](int i, int) -> Point {
         if (i == 1) return std::pair{60.0f, 0.0f};
         if (i == 2) return std::pair{120.0f, 0.0f};
         return std::nullopt;
       },
       10.0f, 40.0f, 1.1, 0.0},
      // -75 degrees: (-75 + 360)/12 + 1 = 24.75, columns 24-25 with fx = 0.75.
      {"FES2004 west of Greenwich", "FES2004", "M2_fes2004.asc", fes,
       [](int i, int) -> Point {
         if (i == 24) return std::pair{40.0f, 0.0f};
         if (i == 25) return std::pair{80.0f, 0.0f};
         return std::nullopt;
       },
       -75.0f, 40.0f, 0.7, 0.0},
      // On the last row the corners of the row beyond the grid count as undefined.
      {"last row", "LEPROVOST", "M2.legi", three_rows,
       [](int i, int j) -> Point {
         if (j == 3 && i == 1) return std::pair{30.0f, 45.0f};
         if (j == 3 && i == 2) return std::pair{50.0f, 45.0f};
         return std::pair{500.0f, 0.0f};
       },
       6.0f, 42.0f, 0.4, 45.0},
      // West of a regional grid: only column 1's corners are on the grid.
      {"west of a regional grid", "LEPROVOST", "M2.legi", regional,
       [](int i, int) -> Point {
         if (i == 1) return std::pair{70.0f, 100.0f};
         return std::pair{500.0f, 0.0f};
       },
       -0.5f, 40.0f, 0.7, 100.0},
      // More than a spacing west of it: no corner on the grid, nothing defined.
      {"far west of a regional grid", "LEPROVOST", "M2.legi", regional,
       [](int i, int) -> Point {
         if (i == 1) return std::pair{70.0f, 100.0f};
         return std::pair{500.0f, 0.0f};
       },
       -1.5f, 40.0f, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file(db() / c.file, grid_text(c.spec, c.values));
    ConsoleCapture con;
    read(c.dbname, {"M2"}, {{c.x, c.y}});
    ASSERT_EQ(ncons, 1);
    EXPECT_NEAR(amp(1, 1), c.amp, 2e-5);
    if (c.amp > 0.0) {
      EXPECT_NEAR(phase(1, 1), c.phase, 2e-3);
    } else {
      EXPECT_EQ(phase(1, 1), 0.0);
    }
    std::filesystem::remove(db() / c.file);
  }
}

TEST_F(TidalDbGrid, ScatterFilesHoldTheDefinedPointsBesideTheCardFile) {
  // Amplitude defined at (1,1) and (2,1); phase also at (3,1), whose amplitude is undefined.
  std::string text = grid_text(GridSpec{}, [](int i, int j) -> Point {
    if (j == 1 && i == 1) return std::pair{80.0f, 350.0f};
    if (j == 1 && i == 2) return std::pair{80.5f, 30.25f};
    if (j == 1 && i == 3) return std::pair{kUndef, 12.0f};
    return std::nullopt;
  });
  test::write_file(db() / "K1.legi", text);
  ConsoleCapture con;
  read("LEPROVOST", {"K1"}, {{6.0f, 40.5f}});
  EXPECT_EQ(test::read_file(run() / "LEPROVOST_K1_Amp.xyz"),
            "    0.000   40.000   80.000\n"
            "   12.000   40.000   80.500\n");
  EXPECT_EQ(test::read_file(run() / "LEPROVOST_K1_Pha.xyz"),
            "    0.000   40.000  350.000\n"
            "   12.000   40.000   30.250\n"
            "   24.000   40.000   12.000\n");
  EXPECT_TRUE(has(con.lines(), "Reading in Tidal Database File(s): "));
  EXPECT_TRUE(has(con.lines(), "  " + (db() / "K1.legi").string()));

  // A database name with separators gives a plain file name in the same directory.
  read("LEPROVOST/../a b", {"K1"}, {{6.0f, 40.5f}});
  EXPECT_TRUE(std::filesystem::exists(run() / "LEPROVOST_.._a_b_K1_Amp.xyz"));
}

TEST_F(TidalDbGrid, ScatterFilesCoverOneHundredPointsAroundTheBoundary) {
  // 240 columns of 1.5 degrees; a cell at 150 E lies in column int(150/1.5 + 1) = 101. The
  // window runs from column max(1, 101 - 100) = 1 to int(150/1.5 + 2) + 100 = 202, both rows.
  GridSpec g;
  g.nlon = 240;
  g.dlon = 1.5;
  test::write_file(db() / "O1.legi", grid_text(g, [](int, int) -> Point {
                     return std::pair{10.0f, 5.0f};
                   }));
  ConsoleCapture con;
  read("LEPROVOST", {"O1"}, {{150.0f, 40.5f}});
  const std::string amp_file = test::read_file(run() / "LEPROVOST_O1_Amp.xyz");
  EXPECT_EQ(std::count(amp_file.begin(), amp_file.end(), '\n'), 2 * 202);
  EXPECT_EQ(amp_file.substr(0, 28), "    0.000   40.000   10.000\n");
  EXPECT_EQ(amp_file.substr(amp_file.size() - 28), "  301.500   41.000   10.000\n");
}

TEST_F(TidalDbGrid, ConstituentListsAndFileNames) {
  const GridValues uniform = [](int, int) -> Point { return std::pair{50.0f, 90.0f}; };
  const std::string text = grid_text(GridSpec{}, uniform);
  // FES95.2 without a CONSTITUENTS list: its eight constituents, in its order.
  const std::vector<std::string> fes95 = {"M2", "S2", "N2", "K1", "O1", "2N2", "Q1", "K2"};
  for (const auto& c : fes95) test::write_file(db() / (c + ".fes95.2"), text);
  ConsoleCapture con;
  read("FES952", {}, {{6.0f, 40.5f}});
  ASSERT_EQ(ncons, 8);
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(conname(k), fes95[k - 1]);
    EXPECT_NEAR(amp(1, k), 0.5, 1e-6);
    EXPECT_NEAR(phase(1, k), 90.0, 1e-3);
  }
  // A CONSTITUENTS list is used as given; files take three characters of each name.
  test::write_file(db() / "M2.legi", text);
  test::write_file(db() / "LDA.legi", text);
  read("LEPROVOST", {"M2", "LDA2"}, {{6.0f, 40.5f}});
  ASSERT_EQ(ncons, 2);
  EXPECT_EQ(conname(2), "LDA2");
  EXPECT_TRUE(has(con.lines(), "  " + (db() / "LDA.legi").string()));
}

TEST_F(TidalDbGrid, FaultsStopNamingTheFileOrName) {
  const GridValues uniform = [](int, int) -> Point { return std::pair{50.0f, 90.0f}; };
  auto lines = stops([&] { read("GLOBAL", {}, {{6.0f, 40.5f}}); });
  EXPECT_TRUE(has(lines, "ERROR: Invalid Tidal Database Name GLOBAL"));

  lines = stops([&] { read("LEPROVOST", {"S2"}, {{6.0f, 40.5f}}); });
  EXPECT_TRUE(has(lines, "Could not find tidal database file: " + (db() / "S2.legi").string()));
  EXPECT_TRUE(has(lines, "  Press any key to continue."));

  GridSpec undef;
  undef.undefp = 998.0f;
  test::write_file(db() / "S2.legi", grid_text(undef, uniform));
  lines = stops([&] { read("LEPROVOST", {"S2"}, {{6.0f, 40.5f}}); });
  EXPECT_TRUE(has(lines, " FATAL ERROR: UNDEFa <> UNDEFp "));
  EXPECT_TRUE(has(lines, "  Line 5 holds the undefined-value markers of the amplitudes (UNDEFa = " +
                             fmt::format("{:g}", kUndef) +
                             ") and of the phases (UNDEFp = 998): they must be the same"))
      << testing::PrintToString(lines);
  EXPECT_TRUE(has(lines, fmt::format("  Line 5: {} 998", kUndef))) << testing::PrintToString(lines);

  // 35 columns: neither 30 m nor 30 m + 1.
  GridSpec odd;
  odd.nlon = 35;
  test::write_file(db() / "S2.legi", grid_text(odd, uniform));
  lines = stops([&] { read("LEPROVOST", {"S2"}, {{6.0f, 40.5f}}); });
  EXPECT_TRUE(has(lines, "nlon = 35")) << testing::PrintToString(lines);
  EXPECT_TRUE(has(lines, (db() / "S2.legi").string()));

  // A record holding a number more than it takes stops naming the file and the line: a
  // decimal comma in the first spacing ("0.5,5" read as 0.5 and 5) leaves the second spacing
  // over; a number after the numbers of columns and rows.
  const std::string whole = grid_text(GridSpec{}, uniform);
  auto line_at = [&](int n) {
    std::size_t b = 0;
    for (int k = 1; k < n; ++k) b = whole.find('\n', b) + 1;
    return std::pair{b, whole.find('\n', b)};
  };
  std::string comma = whole;
  comma.insert(whole.find(' ', line_at(3).first), ",5");
  std::string extra = whole;
  extra.insert(line_at(4).second, " 7");
  for (const auto& [text, line, said_comma] :
       {std::tuple{comma, 3, true}, std::tuple{extra, 4, false}}) {
    test::write_file(db() / "S2.legi", text);
    lines = stops([&] { read("LEPROVOST", {"S2"}, {{6.0f, 40.5f}}); });
    EXPECT_TRUE(has(lines, "on line " + std::to_string(line) + " of " +
                               (db() / "S2.legi").string() + " holds more values than it takes"))
        << testing::PrintToString(lines);
    EXPECT_EQ(has(lines, "decimal mark is a point"), said_comma) << testing::PrintToString(lines);
  }

  // A file that ends inside a row.
  std::string cut = grid_text(GridSpec{}, uniform);
  cut.resize(cut.size() / 2);
  cut.resize(cut.rfind('\n') + 1);
  test::write_file(db() / "S2.legi", cut);
  lines = stops([&] { read("LEPROVOST", {"S2"}, {{6.0f, 40.5f}}); });
  EXPECT_TRUE(has(lines, "ERROR: Unexpected end of tidal database file:"))
      << testing::PrintToString(lines);
}

// The rows of a grid are read record by record: each block of 30 values ends where its count
// ends, on a line that holds nothing more. Rows of 50 cm / 90 deg on lines of ten values: the
// header is lines 1-5, row 1 lines 6-11 (amplitudes 6-8, phases 9-11), then for FES2004 its two
// closing lines 12-13 (passed over, whatever they hold), row 2 after them. A value too many
// where a row ends, a decimal comma, a word, a row too short or a file that ends before a
// row's closing lines stops naming the file and the line.
TEST_F(TidalDbGrid, RowFaultsStopNamingTheFileAndTheLine) {
  const GridValues uniform = [](int, int) -> Point { return std::pair{50.0f, 90.0f}; };
  auto lines_of = [](const std::string& text) {
    std::vector<std::string> l;
    std::size_t b = 0;
    while (b < text.size()) {
      const std::size_t e = text.find('\n', b);
      l.push_back(text.substr(b, e - b));
      b = e + 1;
    }
    return l;
  };
  auto join = [](const std::vector<std::string>& l) {
    std::string t;
    for (const auto& x : l) t += x + "\n";
    return t;
  };
  GridSpec fes;
  fes.fes2004 = true;
  const std::string ten_phases = "90 90 90 90 90 90 90 90 90 90";
  const std::string nine_phases = "90 90 90 90 90 90 90 90 90";
  struct Case {
    const char* what;
    bool fes2004;
    std::vector<std::pair<int, std::string>> edits;  // line, its new text ("" cuts the file)
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"a value more where row 1 ends",
       false,
       {{11, ten_phases + " 7"}},
       {"on line 11 of ", " holds more values than it takes: 7"}},
      {"a decimal comma in row 1's phases",
       false,
       {{10, "90,5 " + nine_phases}},
       {"the phases of row 1, columns 1 to 30 on line 10 of ", "decimal mark is a point"}},
      {"a word in row 1's amplitudes",
       false,
       {{7, "abc 50 50 50 50 50 50 50 50 50"}},
       {"ERROR: Could not read the amplitudes of row 1, columns 1 to 30 in file ",
        ", line 7: "
        "\"abc\""}},
      // Row 1 one phase short takes row 2's first amplitude: its line holds nine values more.
      {"row 1 too short",
       false,
       {{11, nine_phases}},
       {"the phases of row 1, columns 1 to 30 on line 12 of ", "holds more values than it takes"}},
      // A FES2004 row too short runs into its closing lines.
      {"FES2004 row 1 too short",
       true,
       {{11, nine_phases}},
       {"ERROR: Could not read the phases of row 1, columns 1 to 30 in file ",
        ", line 12: \"extra\""}},
      {"FES2004 row 1 too short, closing lines of numbers",
       true,
       {{11, nine_phases}, {12, "40.0 1"}, {13, "40.0 2"}},
       {"the phases of row 1, columns 1 to 30 on line 12 of ",
        "holds more values than it takes: 1"}},
      {"FES2004 file that ends before the last row's closing lines",
       true,
       {{20, ""}},
       {"ERROR: Unexpected end of tidal database file:",
        "  after line 19, reading the two lines that end row 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const char* name = c.fes2004 ? "S2_fes2004.asc" : "S2.legi";
    std::vector<std::string> l = lines_of(grid_text(c.fes2004 ? fes : GridSpec{}, uniform));
    for (const auto& [line, text] : c.edits) {
      if (text.empty())
        l.resize(static_cast<std::size_t>(line - 1));
      else
        l[static_cast<std::size_t>(line - 1)] = text;
    }
    test::write_file(db() / name, join(l));
    const auto lines = stops([&] {
      read(c.fes2004 ? "FES2004" : "LEPROVOST", {"S2"}, {{c.fes2004 ? -354.0f : 6.0f, 40.5f}});
    });
    EXPECT_TRUE(has(lines, (db() / name).string())) << testing::PrintToString(lines);
    for (const auto& text : c.said)
      EXPECT_TRUE(has(lines, text)) << text << "\n" << testing::PrintToString(lines);
  }
  // The closing lines of a FES2004 row are the file's own: numbers there read as words do.
  std::vector<std::string> l = lines_of(grid_text(fes, uniform));
  for (int line : {12, 13, 20, 21}) l[static_cast<std::size_t>(line - 1)] = "41.0 2,5 7";
  test::write_file(db() / "S2_fes2004.asc", join(l));
  ConsoleCapture con;
  read("FES2004", {"S2"}, {{-354.0f, 40.5f}});
  EXPECT_NEAR(amp(1, 1), 0.5, 1e-6);
  EXPECT_NEAR(phase(1, 1), 90.0, 1e-3);
}

// An amplitude (cm in the file, held to 0 to 100 m) and a phase (-360 to 360 deg) of the grid,
// and its first corner (a longitude within -360 to 360 deg, latitudes within -90 to 90 deg),
// just inside and just outside each bound: the inside value is read, the outside one stops
// naming the value, the file and its line. Row 2's amplitudes start on line 12 and its phases
// on line 15 (five header lines, then per row three lines of amplitudes and three of phases).
TEST_F(TidalDbGrid, AmplitudesPhasesAndCornersBeyondTheirRangeStopAtTheirLine) {
  struct Case {
    std::string what;
    float amp, phase;  // column 5 of row 2
    double lon0, lat0;
    std::string stop;  // empty: read
    int column = 5;    // the column of row 2 that holds amp and phase
  };
  const std::string file = (db() / "M2.legi").string();
  const Case cases[] = {
      {"10000 cm and 360 deg", 10000.0f, 360.0f, 0.0, 40.0, ""},
      {"0 cm and -360 deg", 0.0f, -360.0f, 0.0, 40.0, ""},
      {"an amplitude of 10000.5 cm", 10000.5f, 90.0f, 0.0, 40.0,
       "ERROR: Value 5 of the amplitudes of row 2, columns 1 to 30 of " + file +
           " is out of range: 10000.5\n  Line 12 of " + file +
           ": 50 50 50 50 10000.5 50 50 50 50 50\n  A tidal amplitude must lie between 0 and 100 "
           "m, 0 to 10000 cm in the file (or be "
           "the undefined marker " +
           fmt::format("{:g}", kUndef) + ")"},
      {"an amplitude of 10000.5 cm on the block's second line", 10000.5f, 90.0f, 0.0, 40.0,
       "ERROR: Value 15 of the amplitudes of row 2, columns 1 to 30 of " + file +
           " is out of range: 10000.5\n  Line 13 of " + file +
           ": 50 50 50 50 10000.5 50 50 50 50 50\n",
       15},
      {"an amplitude of -0.5 cm", -0.5f, 90.0f, 0.0, 40.0, "is out of range: -0.5\n  Line 12 of "},
      {"a phase of 1e30", 50.0f, 1.0e30f, 0.0, 40.0,
       "ERROR: Value 5 of the phases of row 2, columns 1 to 30 of " + file +
           " is out of range: 1e+30\n  Line 15 of " + file +
           ": 90 90 90 90 1e+30 90 90 90 90 90\n  A tidal phase must lie between -360 and 360 deg"},
      {"a phase of 360.5", 50.0f, 360.5f, 0.0, 40.0, "is out of range: 360.5\n  Line 15 of "},
      {"a first column at -360.5", 50.0f, 90.0f, -360.5, 40.0,
       "ERROR: Value 1 of the longitudes of the first and last columns of " + file +
           " is out of range: -360.5\n  Line 1 of " + file},
      {"a last row at 90.5", 50.0f, 90.0f, 0.0, 89.5,
       "ERROR: Value 2 of the latitudes of the first and last rows of " + file +
           " is out of range: 90.5\n  Line 2 of " + file +
           ": 89.5 90.5\n  A latitude must lie "
           "between -90 and 90 deg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GridSpec spec;
    spec.lon0 = c.lon0;
    spec.lat0 = c.lat0;
    const GridValues values = [&](int i, int j) -> Point {
      if (i == c.column && j == 2) return std::pair{c.amp, c.phase};
      return std::pair{50.0f, 90.0f};
    };
    test::write_file(db() / "M2.legi", grid_text(spec, values));
    if (c.stop.empty()) {
      ConsoleCapture cap;
      EXPECT_NO_THROW(read("LEPROVOST", {"M2"}, {{6.0f, c.lat0 + 0.5f}})) << cap.output();
      continue;
    }
    ConsoleCapture cap("\n");
    EXPECT_THROW(read("LEPROVOST", {"M2"}, {{6.0f, c.lat0 + 0.5f}}), FatalStop);
    EXPECT_NE(cap.output().find(c.stop), std::string::npos) << cap.output();
  }
}

}  // namespace
}  // namespace zor
