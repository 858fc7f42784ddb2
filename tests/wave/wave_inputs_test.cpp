// The water-level, current and wind fields of a wave case: the files and their indices, the turn
// of a field into the layout of the pass, the second pass's half turn, the flow model's
// currents, the wind statistics with the calm-sea rules, the gaps of the water level, and the
// stops on corrupt files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/wave_input_fixture.h"
#include "support/wave_run_fixture.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

// The integers shown after `label` on the console lines that start with it.
std::vector<long long> inputs_shown_indices(const std::string& out, const std::string& label) {
  std::vector<long long> v;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(label, 0) == 0) v.push_back(std::stoll(line.substr(label.size())));
  return v;
}

// A field file's rows of a 3 x 2 grid (NI = 3, NJ = 2; the row j = 2 first) holding the pair
// (1, 2) at grid cell (3, 1) and (3, 4) at grid cell (1, 2), zero elsewhere.
const std::string kInputsTwoPairs = "3 4 0 0 0 0\n0 0 0 0 1 2\n";

// The wave storage, the options and the test's directory emptied for the next case of a table.
void inputs_fresh(const std::filesystem::path& dir) {
  run_def = RunDef{};
  run_def.runmode = 1;
  wave_def = WaveDef{};
  wave_opts = WaveOpts{};
  clear_input_files();
  for (const auto& e : std::filesystem::directory_iterator(dir))
    std::filesystem::remove_all(e.path());
}

class WaveInputs : public test::WaveInputTest {
 protected:
  // A 3 x 2 grid (NI = 3, NJ = 2) turned for a pass from corner imod; the pass depths differ
  // from row to row across the pass (no lateral edge lies level with its neighbour).
  void pass_3x2(int imod) {
    inputs_fresh(dir.path());
    test::size_wave_case(3, 2, 1, 1);
    auto& w = wave_def;
    w.imod = imod;
    const bool turned = imod == 1 || imod == 3;
    w.ni = turned ? 2 : 3;
    w.nj = turned ? 3 : 2;
    wave_shape_pass(w.ni, w.nj);
    for (int i = 1; i <= w.ni; ++i)
      for (int j = 1; j <= w.nj; ++j) w.wvdcase(i, j) = 5.0f + static_cast<float>(j);
    w.wvhs0 = 1.0f;
    w.itms = 1;
  }
  // The sum of |x| + |y| over the pass.
  static float inputs_total(const Array2<float>& x, const Array2<float>& y) {
    const auto& w = wave_def;
    float s = 0.0f;
    for (int i = 1; i <= w.ni; ++i)
      for (int j = 1; j <= w.nj; ++j) s += std::fabs(x(i, j)) + std::fabs(y(i, j));
    return s;
  }
  // Finds the wind file ("wind.dat" of the working directory) quietly.
  void find_wind() {
    quiet_output([] { wave_find_wind(); });
  }
};

// The turn of a current and a wind field into the pass from each corner. Grid cell (3, 1)
// holds the pair (1, 2), grid cell (1, 2) the pair (3, 4). The pass cell of grid cell (3, 1),
// worked out from the corner that becomes the pass's origin: lower-left (0) leaves it at
// (3, 1); lower-right (1) makes it the origin (1, 1); upper-right (2) puts it at (1, 2);
// upper-left (3), whose pass i axis runs along the grid's -j and j axis along +i, at (2, 3).
// The pair's components follow the pass axes: (x, y) = (u, v), (v, -u), (-u, -v), (-v, u).
// The wind statistics take the direction of the strongest cell in the pass's frame (the grid
// direction atan2(4, 3) = 53.130 degrees less 0, 90, 180 and 270) and the mean speed
// (5 + sqrt 5) / (2 x 6).
TEST_F(WaveInputs, FieldsTurnedIntoThePassFromEachCorner) {
  struct Case {
    int imod;
    int i, j;        // pass cell of grid cell (3, 1)
    float cu, cv;    // its pair in the pass
    int i2, j2;      // pass cell of grid cell (1, 2)
    float cu2, cv2;  // its pair
    float wd;        // direction of the strongest wind cell in the pass (degrees)
  };
  const Case cases[] = {
      {0, 3, 1, 1.0f, 2.0f, 1, 2, 3.0f, 4.0f, 53.1301f},
      {1, 1, 1, 2.0f, -1.0f, 2, 3, 4.0f, -3.0f, -36.8699f},
      {2, 1, 2, -1.0f, -2.0f, 3, 1, -3.0f, -4.0f, -126.8699f},
      {3, 2, 3, -2.0f, 1.0f, 1, 1, -4.0f, 3.0f, 143.1301f},
  };
  for (const auto& c : cases) {
    pass_3x2(c.imod);
    auto& w = wave_def;
    wave_opts.icur = 1;
    put("cur.in", "3 2\n7\n" + kInputsTwoPairs);
    w.wvcurfile = "cur.in";
    put("wind.dat", "3 2\n5\n" + kInputsTwoPairs);
    find_wind();
    ASSERT_EQ(w.windfound, 1);
    const std::string out = quiet_output([] { wave_pass_currents_wind(); });
    const std::string at = "imod " + std::to_string(c.imod);
    EXPECT_FLOAT_EQ(w.wvcu(c.i, c.j), c.cu) << at;
    EXPECT_FLOAT_EQ(w.wvcv(c.i, c.j), c.cv) << at;
    EXPECT_FLOAT_EQ(w.wvcu(c.i2, c.j2), c.cu2) << at;
    EXPECT_FLOAT_EQ(w.wvcv(c.i2, c.j2), c.cv2) << at;
    EXPECT_FLOAT_EQ(inputs_total(w.wvcu, w.wvcv), 10.0f) << at << ": values at other cells";
    EXPECT_FLOAT_EQ(w.wvwx(c.i, c.j), c.cu) << at;
    EXPECT_FLOAT_EQ(w.wvwy(c.i, c.j), c.cv) << at;
    EXPECT_FLOAT_EQ(w.wvwx(c.i2, c.j2), c.cu2) << at;
    EXPECT_FLOAT_EQ(w.wvwy(c.i2, c.j2), c.cv2) << at;
    EXPECT_FLOAT_EQ(inputs_total(w.wvwx, w.wvwy), 10.0f) << at;
    EXPECT_NEAR(w.wvwd, c.wd, 0.01) << at;
    EXPECT_NEAR(w.wvws, (5.0 + std::sqrt(5.0)) / 12.0, 1e-5) << at;
    EXPECT_EQ(inputs_shown_indices(out, "Current Index ="), std::vector<long long>{7}) << out;
    EXPECT_EQ(inputs_shown_indices(out, "Wind Index ="), std::vector<long long>{5}) << out;
    EXPECT_NE(out.find("Max internal-grid wind (m/sec, deg)="), std::string::npos) << out;
  }
}

// The second pass of a two-pass case runs on the grid turned by 180 degrees: it reads no file
// and takes the first pass's currents and winds at the turned cells, negated, which is where and
// how a pass from the upper-right corner reads them from the files.
TEST_F(WaveInputs, SecondPassTakesTheFirstPassFieldsTurned) {
  pass_3x2(0);
  auto& w = wave_def;
  wave_opts.icur = 1;
  w.ipass = 1;
  put("cur.in", "3 2\n1\n" + kInputsTwoPairs + "2\n" + kInputsTwoPairs);
  w.wvcurfile = "cur.in";
  put("wind.dat", "3 2\n1\n" + kInputsTwoPairs);
  find_wind();
  quiet_output([] { wave_pass_currents_wind(); });
  w.ipass = 2;
  w.imod = 2;
  const std::string out = quiet_output([] { wave_pass_currents_wind(); });
  EXPECT_TRUE(inputs_shown_indices(out, "Current Index =").empty()) << out;
  EXPECT_TRUE(inputs_shown_indices(out, "Wind Index =").empty()) << out;
  for (auto* f : {&w.wvcu, &w.wvwx}) {
    auto& x = *f;
    auto& y = f == &w.wvcu ? w.wvcv : w.wvwy;
    EXPECT_FLOAT_EQ(x(1, 2), -1.0f);
    EXPECT_FLOAT_EQ(y(1, 2), -2.0f);
    EXPECT_FLOAT_EQ(x(3, 1), -3.0f);
    EXPECT_FLOAT_EQ(y(3, 1), -4.0f);
    EXPECT_FLOAT_EQ(inputs_total(x, y), 10.0f);
  }
  // The strongest wind, (3, 4) along the grid axes, blows at 53.13 - 180 degrees in the pass.
  EXPECT_NEAR(w.wvwd, -126.8699, 0.01);
}

// The flow model's currents (grid layout) turned into the pass: (1, 2) at grid cell (3, 1)
// as from the files; an exchange value below -900 (no value) is 0 whatever the turn, also
// where the turn changes its sign, and whatever the option icur.
TEST_F(WaveInputs, CoupledCurrentsFromTheFlowModel) {
  struct Case {
    int imod;
    int i, j;  // pass cell of grid cell (3, 1)
    float cu, cv;
  };
  const Case cases[] = {{0, 3, 1, 1.0f, 2.0f},
                        {1, 1, 1, 2.0f, -1.0f},
                        {2, 1, 2, -1.0f, -2.0f},
                        {3, 2, 3, -2.0f, 1.0f}};
  for (const auto& c : cases) {
    pass_3x2(c.imod);
    run_def.runmode = 3;
    wave_opts.icur = 0;
    auto& w = wave_def;
    w.wvu.fill(-999.0f);
    w.wvv.fill(-999.0f);
    w.wvu(3, 1) = 1.0f;
    w.wvv(3, 1) = 2.0f;
    w.wvu(1, 2) = 0.5f;  // its v has no value
    quiet_output([] { wave_pass_currents_wind(); });
    const std::string at = "imod " + std::to_string(c.imod);
    EXPECT_FLOAT_EQ(w.wvcu(c.i, c.j), c.cu) << at;
    EXPECT_FLOAT_EQ(w.wvcv(c.i, c.j), c.cv) << at;
    EXPECT_FLOAT_EQ(inputs_total(w.wvcu, w.wvcv), 3.5f) << at << ": -999 must give 0";
  }
}

// With icur 1 each case reads the next field of the current file; the field after the last is
// the first again (the file ran out and is opened anew, icur 3). With icur 2 every case reads
// the first field.
TEST_F(WaveInputs, CurrentFieldsCaseByCase) {
  struct Case {
    int icur;
    std::vector<long long> shown;  // indices of cases 1 to 4
    int icur_after;
  };
  const Case cases[] = {{1, {11, 12, 13, 11}, 3}, {2, {11, 11, 11, 11}, 2}};
  for (const auto& c : cases) {
    pass_3x2(0);
    auto& w = wave_def;
    wave_opts.icur = c.icur;
    std::string file = "3 2\n";
    for (int n = 1; n <= 3; ++n) {
      const std::string v = std::to_string(0.1 * n);
      std::string row;
      for (int k = 1; k <= 3; ++k) row += v + " 0 ";
      file += std::to_string(10 + n) + "  2026121400\n" + row + "\n" + row + "\n";
    }
    put("cur.in", file + "\n\n");  // blank lines after the last field
    w.wvcurfile = "cur.in";
    for (int n = 1; n <= 4; ++n) {
      w.itms = n;
      w.wvcu.fill(0.0f);
      const std::string out = quiet_output([] { wave_pass_currents_wind(); });
      const long long want = c.shown[n - 1];
      EXPECT_EQ(inputs_shown_indices(out, "Current Index ="), std::vector<long long>{want})
          << "icur " << c.icur << " case " << n << "\n"
          << out;
      EXPECT_NEAR(w.wvcu(2, 1), 0.1 * (want - 10), 1e-6) << "icur " << c.icur << " case " << n;
    }
    EXPECT_EQ(wave_opts.icur, c.icur_after);
  }
}

// A current file that does not fit the grid, ends inside a field, or holds a non-number stops
// the run naming the file and the line; a malformed next index stops it too.
TEST_F(WaveInputs, CorruptCurrentFileStops) {
  struct Case {
    const char* file;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"2 2\n1\n0 0 0 0\n0 0 0 0\n",
       {" current field size does not match depth grid size", "cur.in"}},
      {"3 2\n1\n0 0 0 0 0 0\n", {"ERROR: ", "cur.in ends after line 3", "row j = 1"}},
      {"3 2\n1\n0 0 0 0 0 0\n0 0 x 0 0 0\n", {"ERROR: ", "cur.in, line 4", "\"x\""}},
      {"3 2\nfirst\n0 0 0 0 0 0\n0 0 0 0 0 0\n", {"ERROR: ", "cur.in, line 2"}},
      {"3 2\n1\n0 0 0 0 0 0\n0 0 0 0 0 0\nnext\n", {"Current Input Index Error", "cur.in, line 5"}},
      {"3\n", {"ERROR: ", "cur.in"}},
  };
  for (const auto& c : cases) {
    pass_3x2(0);
    wave_opts.icur = 1;
    put("cur.in", c.file);
    wave_def.wvcurfile = "cur.in";
    const std::string out = stop_output([] { wave_pass_currents_wind(); });
    for (const auto& s : c.says) EXPECT_NE(out.find(s), std::string::npos) << c.file << "\n" << out;
  }
}

// The index line of a current or wind field: the index, then at most the field's date stamp
// YYYYMMDDHH and a text that begins with a word (a title, a comment). Any other number on the
// line (a second counter, a stamp of no real date, the decimal comma of "1,5") stops the run
// naming the file and the line rather than reading the field under another index; so does a
// units word after the index, which no index has. A comma followed by a blank sets the stamp
// apart as a blank does.
TEST_F(WaveInputs, IndexLineHoldsItsIndexAStampAndATitle) {
  const struct {
    const char* index;
    long long shown;   // the index shown, when the line is taken
    std::string says;  // what the stop says after "on line 2 of <file> ", when it stops
    bool comma_rule;   // the stop says the rule of the decimal mark
  } cases[] = {
      {"7", 7, "", false},
      {"7 2026121400", 7, "", false},
      {"7  2026121400 high tide, 3 of 5", 7, "", false},
      {"7, 2026121400", 7, "", false},
      {"7, 2026121400, spring tide", 7, "", false},
      {"7 case seven 3", 7, "", false},
      {"7 ! 3", 7, "", false},
      {"1 7", 0, "holds more values than it takes: 7", false},
      // The decimal comma: the whole number "1,5" is named, from its integer part on.
      {"1,5", 0, "holds more values than it takes: 1,5", true},
      {"7 2026121400 3", 0, "holds more values than it takes: 3", false},
      {"7 2026121400,5", 0, "holds more values than it takes: 2026121400,5", true},
      {"7 0,5 high tide", 0, "holds more values than it takes: 0,5", true},
      // 31 June and hour 24 are no real hours: a second number, not a stamp.
      {"7 2026063100", 0, "holds more values than it takes: 2026063100", false},
      {"7 2026121424", 0, "holds more values than it takes: 2026121424", false},
      {"7 m", 0, "takes no units word: m", false},
      {"7 2026121400 knots", 0, "takes no units word: knots", false},
  };
  for (const char* file : {"cur.in", "wind.dat"}) {
    for (const auto& c : cases) {
      pass_3x2(0);
      auto& w = wave_def;
      wave_opts.icur = 1;
      put("cur.in", std::string("3 2\n") + (file == std::string("cur.in") ? c.index : "1") + "\n" +
                        kInputsTwoPairs);
      w.wvcurfile = "cur.in";
      put("wind.dat", std::string("3 2\n") + (file == std::string("wind.dat") ? c.index : "1") +
                          "\n" + kInputsTwoPairs);
      find_wind();
      const std::string shown = file == std::string("cur.in") ? "Current Index =" : "Wind Index =";
      if (c.says.empty()) {
        const std::string out = quiet_output([] { wave_pass_currents_wind(); });
        EXPECT_EQ(inputs_shown_indices(out, shown), std::vector<long long>{c.shown})
            << file << ": " << c.index << "\n"
            << out;
        continue;
      }
      const std::string out = stop_output([] { wave_pass_currents_wind(); });
      EXPECT_NE(out.find(std::string("on line 2 of ") + file + " " + c.says), std::string::npos)
          << file << ": " << c.index << "\n"
          << out;
      EXPECT_NE(out.find(std::string("Line 2 of ") + file + ": " + c.index), std::string::npos)
          << out;
      EXPECT_EQ(out.find("A number's decimal mark is a point") != std::string::npos, c.comma_rule)
          << file << ": " << c.index << "\n"
          << out;
      // A number left over is met with what the line holds, unless a decimal comma is the cause.
      const bool left_over = c.says.rfind("holds more values", 0) == 0;
      EXPECT_EQ(
          out.find("The index line holds the field's index (an integer), then at most its "
                   "date stamp YYYYMMDDHH and a text that begins with a word") != std::string::npos,
          left_over && !c.comma_rule)
          << file << ": " << c.index << "\n"
          << out;
    }
  }
}

// The current rules of a pass read from the file: at a lateral edge level with its neighbour
// (depths within 1 cm) the cross current takes the neighbour's; on a rough bed (largest friction
// coefficient 0.01 or more) with waves and the grid as read, a current along the march weaker
// than the cross current becomes the cross current turned against the waves.
TEST_F(WaveInputs, EdgeAndOpposingCurrentRules) {
  struct Case {
    float fricmax;
    int imod;
    float cu_inner;  // wvcu at pass cell (2, 2): as read 0.1 under a cross current of 0.5
  };
  const Case cases[] = {{0.01f, 0, -0.5f}, {0.0099f, 0, 0.1f}, {0.02f, 2, 0.1f}};
  for (const auto& c : cases) {
    inputs_fresh(dir.path());
    test::size_wave_case(3, 3, 1, 1);
    auto& w = wave_def;
    w.imod = c.imod;
    w.wvhs0 = 1.0f;
    w.itms = 1;
    w.fricmax = c.fricmax;
    wave_opts.icur = 1;
    // Depths of the pass: rows j = 1 and 2 level (within 1 cm) at every i, row 3 deeper.
    for (int i = 1; i <= 3; ++i) {
      w.wvdcase(i, 1) = 4.0f;
      w.wvdcase(i, 2) = 4.005f;
      w.wvdcase(i, 3) = 6.0f;
    }
    // Every grid cell (u, v) = (0.1, 0.5) but (2, 1) and (2, 3), whose cross current is 0.9:
    // pass cells (2, 1) and (2, 3) for either corner. A turn by 180 degrees negates both.
    const std::string row = "0.1 0.5 0.1 0.5 0.1 0.5\n", odd = "0.1 0.5 0.1 0.9 0.1 0.5\n";
    put("cur.in", "3 3\n1\n" + odd + row + odd);
    w.wvcurfile = "cur.in";
    quiet_output([] { wave_pass_currents_wind(); });
    const float s = c.imod == 2 ? -1.0f : 1.0f;
    const std::string at =
        "fricmax " + std::to_string(c.fricmax) + " imod " + std::to_string(c.imod);
    EXPECT_FLOAT_EQ(w.wvcv(2, 1), s * 0.5f) << at << ": the level edge takes its neighbour's";
    EXPECT_FLOAT_EQ(w.wvcv(2, 3), s * 0.9f) << at << ": the deeper edge keeps its own";
    EXPECT_FLOAT_EQ(w.wvcu(2, 2), s * c.cu_inner) << at;
  }
}

// The wind file: "wind.dat" of the working directory before the sim file's wind file; a file
// that ends before its header is not used (with a warning) and the next is tried; the options
// iprp 1 and iwnd 1 leave the wind file unused.
TEST_F(WaveInputs, WindFileLookup) {
  struct Case {
    bool here;  // "wind.dat" in the working directory
    const char* here_text;
    bool named;  // the sim file's wind file "w/named.wnd"
    int windfound;
    const char* shows;  // a console line
    const char* reads;  // the file in use
  };
  const Case cases[] = {
      {true, "3 2\n", true, 1, "      Read wind.dat", "wind.dat"},
      {false, "", true, 1, "     Read wind file", "w/named.wnd"},
      {true, "", true, 1, "WARNING: The wind file wind.dat", "w/named.wnd"},
      {false, "", false, 0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    inputs_fresh(dir.path());
    if (c.here) put("wind.dat", c.here_text);
    if (c.named) put("w/named.wnd", "3 2\n");
    wave_def.wvwindfile = "w/named.wnd";
    const std::string out = quiet_output([] { wave_find_wind(); });
    EXPECT_EQ(wave_def.windfound, c.windfound) << out;
    if (c.shows) {
      EXPECT_NE(out.find(c.shows), std::string::npos) << out;
    } else {
      EXPECT_EQ(out, "");
    }
    if (c.reads) {
      EXPECT_EQ(wave_def.wvwindin.file(), c.reads);
    }
  }

  struct Rule {
    int iprp, iwnd, windfound;
  };
  const Rule rules[] = {{1, 0, 0}, {0, 1, 0}, {2, 0, 1}, {0, 0, 1}};
  for (const auto& r : rules) {
    inputs_fresh(dir.path());
    put("wind.dat", "3 2\n");
    find_wind();
    wave_opts.iprp = r.iprp;
    wave_opts.iwnd = r.iwnd;
    wave_wind_rules();
    EXPECT_EQ(wave_def.windfound, r.windfound) << "iprp " << r.iprp << " iwnd " << r.iwnd;
    EXPECT_EQ(wave_def.wvwindin.is_open(), r.windfound == 1);
  }
}

// Wind fields case by case: each case reads the next field and the file starts over after its
// last; a steering copy (wndcycle fields already run) skips that many fields first, each
// skipped index shown. Two fields with wndcycle 2: fields 1 and 2 skipped, the end met, field 1
// read.
TEST_F(WaveInputs, WindFieldsCaseByCase) {
  struct Case {
    int wndcycle;
    int cases;
    std::vector<long long> shown;
    float wx_last;  // wx of the field read by the last case
  };
  const Case cases[] = {
      {0, 3, {21, 22, 21}, 1.0f}, {2, 1, {21, 22, 21}, 1.0f}, {1, 1, {21, 22}, 2.0f}};
  for (const auto& c : cases) {
    pass_3x2(0);
    auto& w = wave_def;
    w.wndcycle = c.wndcycle;
    const std::string f1 = "1 0 1 0 1 0\n1 0 1 0 1 0\n", f2 = "2 0 2 0 2 0\n2 0 2 0 2 0\n";
    put("wind.dat", "3 2 header\n21\n" + f1 + "22\n" + f2);
    find_wind();
    std::string out;
    for (int n = 1; n <= c.cases; ++n) out += quiet_output([] { wave_pass_currents_wind(); });
    EXPECT_EQ(inputs_shown_indices(out, "Wind Index ="), c.shown) << out;
    EXPECT_FLOAT_EQ(w.wvwx(3, 2), c.wx_last);
  }
}

// A calm incident sea under a wind field: the waves grow from the wind alone, the offshore
// column becomes land (depth -100) and the peak direction is the strongest cell's. The cells of
// a 2 x 2 pass: (3, 4) (speed 5, 53.130 degrees) and (0, 1) (speed 1); mean speed (5 + 1) /
// (2 x 4) = 0.75. With incident waves nothing changes but the statistics; a wind field of zeros
// leaves the record's direction and shows 0 as the largest speed. Without a wind field, a calm
// sea takes the record's wind direction as its peak direction.
TEST_F(WaveInputs, CalmSeaTurnsToTheWind) {
  struct Case {
    float hs0;
    const char* field;  // rows j = 2, 1 of the wind file; nullptr: no wind file
    float wvws, wvwd;   // after the pass (the record had 2 m/s from 30 degrees)
    float pdir;         // peak direction (degrees; the spectrum's was 10)
    bool land;          // offshore column land
    const char* shows;
  };
  const Case cases[] = {
      {0.0f, "0 0 3 4\n0 1 0 0\n", 0.75f, 53.1301f, 53.1301f, true,
       "Max internal-grid wind (m/sec, deg)=     5.000"},
      {1.0f, "0 0 3 4\n0 1 0 0\n", 0.75f, 53.1301f, 10.0f, false, nullptr},
      {0.004f, "0 0 0 0\n0 0 0 0\n", 0.0f, 30.0f, 30.0f, false,
       "Max internal-grid wind (m/sec, deg)=     0.000    30.000"},
      {0.004f, nullptr, 2.0f, 30.0f, 30.0f, false, nullptr},
      {0.006f, nullptr, 2.0f, 30.0f, 10.0f, false, nullptr},
  };
  for (const auto& c : cases) {
    inputs_fresh(dir.path());
    test::size_wave_case(2, 2, 1, 1);
    auto& w = wave_def;
    w.wvdcase.fill(5.0f);
    w.wvhs0 = c.hs0;
    w.wvws = 2.0f;
    w.wvwd = 30.0f;
    w.wvpdir = 10.0f * w.deg2rad;
    if (c.field) {
      put("wind.dat", std::string("2 2\n1\n") + c.field);
      find_wind();
    }
    const std::string out = quiet_output([] { wave_pass_currents_wind(); });
    const std::string at = std::string("hs0 ") + std::to_string(c.hs0) + (c.field ? " field" : "");
    EXPECT_NEAR(w.wvws, c.wvws, 1e-6) << at;
    EXPECT_NEAR(w.wvwd, c.wvwd, 2e-3) << at;
    EXPECT_NEAR(w.wvpdir, c.pdir * 0.017453292f, 5e-5) << at;
    for (int j = 1; j <= 2; ++j) {
      EXPECT_FLOAT_EQ(w.wvdcase(1, j), c.land ? -100.0f : 5.0f) << at;
      EXPECT_FLOAT_EQ(w.wvdcase(2, j), 5.0f) << at;
    }
    if (c.shows) {
      EXPECT_NE(out.find(c.shows), std::string::npos) << out;
    }
  }
}

// The water-level file of a stand-alone run on a 2 x 4 grid. Depths: column 1 7, 6, 5, 4 (j = 1
// to 4, no edge level with its neighbour); column 2 2, 2, 3, 3 (both edges level with their
// neighbours).
class WaveWaterLevel : public test::WaveInputTest {
 protected:
  void SetUp() override {
    test::WaveInputTest::SetUp();
    reset();
  }
  void reset() {
    inputs_fresh(dir.path());
    put("d.in", "2 4 10.0\n4 3\n5 3\n6 2\n7 2\n");
    wave_def.wvdepfile = "d.in";
    wave_def.wvetafile = "eta.in";
  }
  void expect_depths(const float (&want)[2][4], const std::string& at) {
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 4; ++j)
        EXPECT_NEAR(wave_def.wvdepw(i, j), want[i - 1][j - 1], 1e-5)
            << at << ": cell (" << i << ", " << j << ")";
  }
};

// Field 1 (the set-up): column 1 0.2, gap, 0.6, gap: the inner gap takes the mean 0.4, the edge
// gap beside a different depth 0; column 2 no value (-999), 0.3, 0.5, no value (+999): each
// edge takes its level neighbour's. Field 2 (case 2): 1 everywhere but a +999 at column 1's top
// edge, which counts as 0 (not 999 m more water) and an inner +999 between two ones; the depth is
// the still depth plus the new level (the first level is not kept). Case 3: the file has no
// further field; the depth of case 2 stays.
TEST_F(WaveWaterLevel, GapsEdgesAndCases) {
  put("eta.in",
      "water levels\n1 2026121400\n999 999\n0.6 0.5\n999 0.3\n0.2 -999\n"
      "2\n999 1\n1 1\n999 1\n1 1\n\n");
  quiet_output([] { wave_read_depth(); });
  auto& w = wave_def;
  ASSERT_TRUE(w.etafound);
  const float eta1[2][4] = {{0.2f, 0.4f, 0.6f, 0.0f}, {0.3f, 0.3f, 0.5f, 0.5f}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 4; ++j) {
      EXPECT_NEAR(w.wvetaw(i, j), eta1[i - 1][j - 1], 1e-6) << i << ", " << j;
      EXPECT_NEAR(w.wveta(i, j), eta1[i - 1][j - 1], 1e-6) << i << ", " << j;
    }
  expect_depths({{7.2f, 6.4f, 5.6f, 4.0f}, {2.3f, 2.3f, 3.5f, 3.5f}}, "case 1");

  w.itms = 2;
  quiet_output([] { wave_case_water_level(); });
  expect_depths({{8.0f, 7.0f, 6.0f, 4.0f}, {3.0f, 3.0f, 4.0f, 4.0f}}, "case 2");

  w.itms = 3;
  quiet_output([] { wave_case_water_level(); });
  expect_depths({{8.0f, 7.0f, 6.0f, 4.0f}, {3.0f, 3.0f, 4.0f, 4.0f}}, "case 3, no field left");
}

// Without a water-level file the depth is the still depth in every case and the level 0.
TEST_F(WaveWaterLevel, NoFileLeavesTheStillDepth) {
  quiet_output([] { wave_read_depth(); });
  auto& w = wave_def;
  EXPECT_FALSE(w.etafound);
  expect_depths({{7.0f, 6.0f, 5.0f, 4.0f}, {2.0f, 2.0f, 3.0f, 3.0f}}, "set-up");
  w.wvetaw.fill(0.3f);
  w.itms = 2;
  quiet_output([] { wave_case_water_level(); });
  EXPECT_FLOAT_EQ(w.wvetaw(2, 3), 0.0f);
  expect_depths({{7.0f, 6.0f, 5.0f, 4.0f}, {2.0f, 2.0f, 3.0f, 3.0f}}, "case 2");
}

// A water-level file that exists but cannot be read stops the run naming the file and the line,
// in the set-up and in a later case.
TEST_F(WaveWaterLevel, CorruptFileStops) {
  struct Case {
    const char* file;
    bool later;  // the fault lies in the second field
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"", false, {"ERROR: ", "eta.in is empty"}},
      {"levels\n", false, {"ERROR: ", "eta.in ends after line 1"}},
      {"levels\nfirst\n0 0\n0 0\n0 0\n0 0\n", false, {"ERROR: ", "eta.in, line 2", "first"}},
      {"levels\n1\n0 0\n0 0\n0.1\n", false, {"ERROR: ", "eta.in ends after line 5"}},
      {"levels\n1\n0 0\n0 abc\n0 0\n0 0\n", false, {"ERROR: ", "eta.in, line 4", "abc"}},
      {"levels\n1\n0 0\n0 0\n0 0\n0 0\n2\n0 0\n0 0\n",
       true,
       {"ERROR: ", "eta.in ends after line 9"}},
      {"levels\n1\n0 0\n0 0\n0 0\n0 0\n0.5 0.5\n", true, {"ERROR: ", "eta.in, line 7"}},
      // A number after the index that is no date stamp, in the first field and a later one.
      {"levels\n1 7\n0 0\n0 0\n0 0\n0 0\n",
       false,
       {"ERROR: ", "on line 2 of eta.in holds more values than it takes: 7"}},
      {"levels\n1\n0 0\n0 0\n0 0\n0 0\n2,5\n0 0\n0 0\n0 0\n0 0\n",
       true,
       {"ERROR: ", "on line 7 of eta.in holds more values than it takes: 2,5"}},
  };
  for (const auto& c : cases) {
    reset();
    put("eta.in", c.file);
    std::string out;
    if (c.later) {
      quiet_output([] { wave_read_depth(); });
      wave_def.itms = 2;
      out = stop_output([] { wave_case_water_level(); });
    } else {
      out = stop_output([] { wave_read_depth(); });
    }
    for (const auto& s : c.says) EXPECT_NE(out.find(s), std::string::npos) << c.file << "\n" << out;
  }
}

// A whole stand-alone run of two cases on a 6 x 4 grid, flat 10 m, with a current file, a
// water-level file and "wind.dat" in the working directory, each with two fields. The incident
// sea is calm and the records' wind blows toward +j (90 degrees), so with iprp 2 each case runs
// from the lower-right corner. The wind field, 10 m/s toward +j everywhere, lies along the
// turned pass's i axis: its strongest cell shows 10 m/s at 0 degrees. Every case reads the next
// field of each file; the last case's depth is 10 m plus its level of 1 m.
class WaveInputsRun : public test::WaveProgramRun {};

TEST_F(WaveInputsRun, CasesReadTheNextFieldOfEachFile) {
  const auto field = [](const std::string& pair) {
    std::string row;
    for (int i = 1; i <= 6; ++i) row += pair + "  ";
    return row + "\n" + row + "\n" + row + "\n" + row + "\n";
  };
  const auto levels = [](const std::string& v) {
    const std::string row = v + " " + v + " " + v + " " + v + " " + v + " " + v + "\n";
    return row + row + row + row;
  };
  test::write_file(dir / "run.sim",
                   "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n"
                   "CURR  cur.in\nETA   eta.in\nWAVE  run_wavfld\nPLOV  run.h5\n");
  test::write_file(dir / "run.opt",
                   "2       !iprp\n1       !icur\n0       !irs\n0       !iplov\n"
                   "0       !iview\n2       !iwvb\n");
  test::write_file(dir / "run.dep", "6 4 10.0\n" + levels("10.0"));
  std::string spec = "3 35\n0.10 0.125 0.15\n";
  std::string zeros;
  for (int d = 1; d <= 35; ++d) zeros += "0 ";
  for (int n = 1; n <= 2; ++n) {
    spec += std::to_string(n) + " 10.0 90.0 0.125 0.0\n";
    for (int k = 1; k <= 3; ++k) spec += zeros + "\n";
  }
  test::write_file(dir / "run.spc", spec);
  test::write_file(dir / "cur.in", "6 4\n11\n" + field("0.1 0") + "12\n" + field("0.2 0"));
  test::write_file(dir / "eta.in", "levels\n1\n" + levels("0.5") + "2\n" + levels("1.0"));
  test::write_file(dir / "wind.dat", "6 4\n21\n" + field("0 10") + "22\n" + field("0 10"));
  std::string console;
  ASSERT_EQ(test::run_program((dir / "run.sim").string(), console), 0) << console;
  EXPECT_EQ(inputs_shown_indices(console, "Current Index ="), (std::vector<long long>{11, 12}))
      << console;
  EXPECT_EQ(inputs_shown_indices(console, "Wind Index ="), (std::vector<long long>{21, 22}));
  std::size_t lower_right = 0, at = 0;
  while ((at = console.find("*** Set Local Lower-Right Corner as Origin", at)) !=
         std::string::npos) {
    ++lower_right;
    ++at;
  }
  EXPECT_EQ(lower_right, 2u) << console;
  EXPECT_NE(console.find(" *** wind FILE FOUND ***\n      Read wind.dat"), std::string::npos);
  // The depth of the last case: the still depth and the second field's level.
  EXPECT_FLOAT_EQ(wave_def.wvdepw(3, 2), 11.0f);
  EXPECT_NE(console.find("Max internal-grid wind (m/sec, deg)=    10.000     0.000"),
            std::string::npos)
      << console;
}

}  // namespace
}  // namespace zor
