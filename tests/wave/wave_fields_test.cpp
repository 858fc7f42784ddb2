// Reflection, friction and mud fields: the three field files checked and read at the set-up,
// the friction and mud fields of a pass turned into its layout, the Manning switch, and the
// forward and backward reflection cells with their wall angles, coefficients and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "support/test_support.h"
#include "support/wave_input_fixture.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"

namespace zor {
namespace {

int fields_count(const std::string& text, const std::string& line) {
  int n = 0;
  for (const auto& l : test::lines_of(text)) n += l == line ? 1 : 0;
  return n;
}

// A count as the summaries show it: right-justified in 8 columns.
std::string fields_i8(int n) {
  const std::string d = std::to_string(n);
  return std::string(8 - d.size(), ' ') + d;
}

bool fields_has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class WaveFields : public test::WaveInputTest {
 protected:
  void SetUp() override {
    WaveInputTest::SetUp();
    auto& w = wave_def;
    w.wvfreffile = "forward.dat";
    w.wvbreffile = "backward.dat";
    w.wvmudfile = "mud.dat";
    w.wvfricfile = "friction.dat";
    wave_opts.imud = 1;
  }

  // A grid of ni x nj cells 10 m wide (the pass as the grid, imod 0), every cell wet and
  // `depth` deep, a spectrum of 3 frequencies and 5 bins.
  static void grid(int ni, int nj, float depth = 5.0f) {
    test::size_wave_case(ni, nj, 3, 5);
    auto& w = wave_def;
    w.wvdx0 = 10.0f;
    w.wvdcase.fill(depth);
    w.wvmask.fill(1);
  }

  // Turns the pass to orientation imod: the pass's ni, nj and the fields' shape.
  static void turn(int imod) {
    auto& w = wave_def;
    w.imod = imod;
    w.ni = imod % 2 == 1 ? w.wvnj : w.wvni;
    w.nj = imod % 2 == 1 ? w.wvni : w.wvnj;
    wave_shape_pass(w.ni, w.nj);
  }

  // Cell flags of the pass from a picture: its first text is row j = nj, its last row j = 1;
  // character i - 1 of a row is the flag of cell i (0 dry, 1 wet, 4 and more walls).
  static void draw(const std::vector<std::string>& rows) {
    auto& w = wave_def;
    const int nj = static_cast<int>(rows.size());
    for (int r = 0; r < nj; ++r)
      for (int i = 1; i <= static_cast<int>(rows[r].size()); ++i)
        w.wvmask(i, nj - r) = rows[r][i - 1] - '0';
  }

  // The field file text of the grid: `header`, then rows j = wvnj .. 1 of value(i, j).
  static std::string field_text(const std::string& header,
                                const std::function<float(int, int)>& value) {
    const auto& w = wave_def;
    std::string t = header + "\n";
    for (int j = w.wvnj; j >= 1; --j) {
      for (int i = 1; i <= w.wvni; ++i) t += std::to_string(value(i, j)) + " ";
      t += "\n";
    }
    return t;
  }

  // Index of cell (i, j) in the forward or backward list (0 when it is not listed).
  static int listed(bool forward, int i, int j) {
    const auto& w = wave_def;
    const int n = forward ? w.nfrc : w.nbrc;
    const auto& ij = forward ? w.ijfrc : w.ijbrc;
    for (int k = 1; k <= n; ++k)
      if (ij(1, k) == i && ij(2, k) == j) return k;
    return 0;
  }

  static std::string lists_output() {
    return quiet_output([] { wave_reflection_lists(); });
  }
  static std::string pass_output() {
    return quiet_output([] { wave_pass_friction_mud(); });
  }
  static std::string setup_output() {
    return quiet_output([] { wave_read_field_files(); });
  }
};

// ---------------------------------------------------------------------------------------------
// Reflection field files at the set-up

// The rows run from j = NJ down to 1, a row may run over lines and take commas; each field
// goes into its own array in the grid's layout, and the option stays 2.
TEST_F(WaveFields, ReflectionFilesAreReadRowsFromTheTopDown) {
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    grid(3, 2);
    auto& w = wave_def;
    wave_opts.iark = forward ? 2 : 0;
    wave_opts.iarkr = forward ? 0 : 2;
    put(forward ? "forward.dat" : "backward.dat", "3 2 10.0\n0.1 0.2\n 0.3\n0.4, 0.5, 0.6\n");
    const std::string out = setup_output();
    const auto& f = forward ? w.wvfref : w.wvbref;
    const float expect[3][2] = {{0.4f, 0.1f}, {0.5f, 0.2f}, {0.6f, 0.3f}};  // [i][j]
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_FLOAT_EQ(f(i, j), expect[i - 1][j - 1]) << i << " " << j;
    EXPECT_EQ(forward ? wave_opts.iark : wave_opts.iarkr, 2);
    if (forward) {
      EXPECT_EQ(fields_count(out, " *** FrflFile Found ***"), 1) << out;
      EXPECT_EQ(fields_count(out, "     Read forward reflection coef file"), 1) << out;
    } else {
      EXPECT_EQ(fields_count(out, " *** BrflFile FOUND ***"), 1) << out;
      EXPECT_EQ(fields_count(out, "     Read backward reflection coef file"), 1) << out;
    }
    std::filesystem::remove(dir.path() / (forward ? "forward.dat" : "backward.dat"));
  }
}

// The header must give the depth file's grid and its cell width exactly: 10.0 and 10 match the
// width 10, 10.0001 does not; another NI or NJ stops as well.
TEST_F(WaveFields, ReflectionHeaderMustGiveTheGrid) {
  struct Case {
    const char* header;
    bool stops;
  };
  const Case cases[] = {{"3 2 10.0", false},  {"3 2 10", false},  {"3 2 10.0001", true},
                        {"3 2 9.9999", true}, {"4 2 10.0", true}, {"3 3 10.0", true}};
  for (const bool forward : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(forward ? "forward " : "backward ") + c.header);
      grid(3, 2);
      wave_opts = WaveOpts{};
      wave_opts.imud = 1;
      wave_opts.iark = forward ? 2 : 1;
      wave_opts.iarkr = forward ? 1 : 2;
      const std::string file = forward ? "forward.dat" : "backward.dat";
      put(file, std::string(c.header) + "\n1 1 1\n1 1 1\n");
      if (c.stops) {
        const std::string out = stop_output([] { wave_read_field_files(); });
        EXPECT_TRUE(fields_has(out, forward ? "Wrong forward reflection field file\n"
                                            : "Wrong backward reflection field file\n"))
            << out;
        EXPECT_TRUE(fields_has(out, "ERROR: The file " + file + " gives NI NJ DX")) << out;
      } else {
        setup_output();
        EXPECT_FLOAT_EQ((forward ? wave_def.wvfref : wave_def.wvbref)(2, 1), 1.0f);
      }
      std::filesystem::remove(dir.path() / file);
    }
}

// Option 2 asks for the field file: without it the set-up stops naming the file and the option
// (it ran on the uniform coefficient, unasked, before). Option 0 sets the coefficient to 0,
// option 1 leaves the file unread; the set-up then shows nothing, and the lists take the uniform
// coefficient.
TEST_F(WaveFields, ReflectionOptionsWithoutTheirFiles) {
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    grid(5, 5);
    auto& o = wave_opts;
    o = WaveOpts{};
    o.imud = 1;
    (forward ? o.iark : o.iarkr) = 2;
    const std::string out = stop_output([] { wave_read_field_files(); });
    EXPECT_NE(out.find(forward ? "ERROR: Could not open the forward reflection file forward.dat"
                                 " (iark = 2)\n  Option iark 2 reads the coefficients from "
                                 "the file the sim file names on its FREF line; option iark "
                                 "1 takes the uniform ark"
                               : "ERROR: Could not open the backward reflection file backward.dat"
                                 " (iarkr = 2)\n  Option iarkr 2 reads the coefficients from "
                                 "the file the sim file names on its BREF line; option iarkr "
                                 "1 takes the uniform arkr"),
              std::string::npos)
        << out;
  }
  struct Case {
    int iopt;
    bool file;
    int iopt_after;
    float coef_after;
  };
  const Case cases[] = {{0, true, 0, 0.0f}, {1, true, 1, 0.7f}};
  for (const bool forward : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(forward ? "forward " : "backward ") + std::to_string(c.iopt));
      grid(5, 5);
      auto& o = wave_opts;
      o = WaveOpts{};
      o.imud = 1;
      (forward ? o.iark : o.iarkr) = c.iopt;
      (forward ? o.ark : o.arkr) = 0.7f;
      const std::string file = forward ? "forward.dat" : "backward.dat";
      if (c.file) put(file, "5 5 10\n" + std::string(5, '\n'));  // never read
      EXPECT_EQ(setup_output(), "");
      EXPECT_EQ(forward ? o.iark : o.iarkr, c.iopt_after);
      EXPECT_FLOAT_EQ(forward ? o.ark : o.arkr, c.coef_after);
      std::filesystem::remove(dir.path() / file);
      if (c.iopt_after == 0) continue;
      // One forward cell (3, 3) with a dry cell ahead of it: in both lists.
      draw({"11111", "11111", "11401", "11111", "11111"});
      const std::string out = lists_output();
      EXPECT_EQ(wave_def.nfrc, 1);
      EXPECT_EQ(wave_def.nbrc, 1);
      if (forward) {
        EXPECT_EQ(fields_count(out, "Total forward reflection cells  =       1"), 1) << out;
        EXPECT_FLOAT_EQ(wave_def.cfrc(1), 0.7f);
      } else {
        EXPECT_EQ(fields_count(out, "Total backward reflection cells =       1"), 1) << out;
        EXPECT_FLOAT_EQ(wave_def.cbrc(1), 0.7f);
      }
    }
}

// A reflection file whose values end early, or hold a non-number, stops naming the file and
// the line; so does a header that cannot be read.
TEST_F(WaveFields, ReflectionFileErrorsNameFileAndLine) {
  struct Case {
    bool forward;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {true, "3 2 10\n0.1 0.2 0.3\n0.4 0.5\n", "ERROR: The file forward.dat ends after line 3"},
      {false, "3 2 10\n0.1 0.2 0.3\n", "ERROR: The file backward.dat ends after line 2"},
      {true, "", "ERROR: The file forward.dat ends after line 0"},
      {true, "3 2 10\n0.1 x 0.3\n0.4 0.5 0.6\n", "in file forward.dat, line 2: \"x\""},
      {false, "3 2 10\n0.1 0.2 0.3\n0.4 0.5 six\n", "in file backward.dat, line 3: \"six\""},
      {true, "3 b 10\n", "in file forward.dat, line 1: \"b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    grid(3, 2);
    wave_opts = WaveOpts{};
    wave_opts.imud = 1;
    wave_opts.iark = c.forward ? 2 : 0;
    wave_opts.iarkr = c.forward ? 0 : 2;
    put(c.forward ? "forward.dat" : "backward.dat", c.text);
    const std::string out = stop_output([] { wave_read_field_files(); });
    EXPECT_TRUE(fields_has(out, c.message)) << out;
    EXPECT_TRUE(fields_has(out, "ERROR: ")) << out;
  }
}

// In a coupled run the found lines of the reflection and mud files also go to the diagnostic
// file (the backward file's first two); a stand-alone run writes them on the console only.
TEST_F(WaveFields, CoupledRunWritesTheFoundLinesToTheDiagnosticFile) {
  for (const int runmode : {3, 1}) {
    SCOPED_TRACE(runmode);
    run_def.runmode = runmode;
    grid(2, 2);
    test::write_file(dir.path() / "ZOR_DIAG.txt", "");
    wave_opts = WaveOpts{};
    wave_opts.iark = 2;
    wave_opts.iarkr = 2;
    wave_opts.imud = 0;
    for (const char* f : {"forward.dat", "backward.dat", "mud.dat"})
      put(f, "2 2 10\n0.5 0.5\n0.5 0.5\n");
    const std::string out = setup_output();
    const std::string diag = diag_text();
    for (const char* line : {" *** FrflFile Found ***", "     Read forward reflection coef file",
                             " *** BrflFile FOUND ***", "     Read backward reflection coef file",
                             " *** MudFile Found ***"}) {
      EXPECT_EQ(fields_count(out, line), 1) << line;
      EXPECT_EQ(fields_count(diag, line), runmode == 3 ? 1 : 0) << line;
    }
    // Forward: its line, its file line and a blank; backward: two lines; mud: blank, line,
    // blank.
    if (runmode == 3) {
      EXPECT_EQ(test::lines_of(diag).size(), 8u) << diag;
    }
    EXPECT_EQ(wave_opts.imud, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Mud and friction files at the set-up

// Mud stays on (imud < 1) only with a file whose header gives the grid: no file, or imud 1 or
// more, turn it off silently; a header that cannot be read turns it off with a warning; another
// grid stops the run.
TEST_F(WaveFields, MudFileCheck) {
  struct Case {
    const char* text;  // nullptr: no file
    int imud, imud_after;
    bool stops, warns;
  };
  const Case cases[] = {
      {nullptr, 0, 1, false, false},        {"3 2 10.0\n", 0, 0, false, false},
      {"3 2 10.0\n", -1, -1, false, false}, {"3 2 10.0\n", 2, 1, false, false},
      {"x 2 10.0\n", 0, 1, false, true},    {"", 0, 1, false, true},
      {"3 2 20.0\n", 0, 0, true, false},    {"2 2 10.0\n", -1, -1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "no file") + " imud " + std::to_string(c.imud));
    grid(3, 2);
    wave_opts.imud = c.imud;
    std::filesystem::remove(dir.path() / "mud.dat");
    if (c.text) put("mud.dat", c.text);
    if (c.stops) {
      const std::string out = stop_output([] { wave_read_field_files(); });
      EXPECT_TRUE(fields_has(out, "Wrong mud field file\n")) << out;
      continue;
    }
    const std::string out = setup_output();
    EXPECT_EQ(wave_opts.imud, c.imud_after);
    EXPECT_EQ(wave_def.mudfound, c.text != nullptr);
    EXPECT_EQ(fields_has(out, "WARNING: The header NI NJ DX of the mud field file mud.dat"),
              c.warns)
        << out;
    EXPECT_EQ(fields_count(out, " *** MudFile Found ***"), c.text && c.imud < 1 ? 1 : 0) << out;
  }
}

// The friction file counts only with ibf other than 0; its header NI NJ must give the grid.
TEST_F(WaveFields, FrictionFileCheck) {
  struct Case {
    int ibf;
    const char* text;
    bool found, stops;
  };
  const Case cases[] = {{0, "3 2\n", false, false},
                        {1, nullptr, false, false},
                        {1, "3 2\n0.01 0.01 0.01\n0.01 0.01 0.01\n", true, false},
                        {3, "3 2 ! NI NJ\n0.02 0.02 0.02\n0.02 0.02 0.02\n", true, false},
                        {2, "2 3\n0.01 0.01\n0.01 0.01\n0.01 0.01\n", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "no file") + " ibf " + std::to_string(c.ibf));
    grid(3, 2);
    wave_opts.ibf = c.ibf;
    std::filesystem::remove(dir.path() / "friction.dat");
    if (c.text) put("friction.dat", c.text);
    if (c.stops) {
      const std::string out = stop_output([] { wave_read_field_files(); });
      EXPECT_TRUE(fields_has(out, "Wrong friction field file\n")) << out;
      EXPECT_TRUE(fields_has(out, "ERROR: The file friction.dat gives NI NJ = 2 3")) << out;
      continue;
    }
    const std::string out = setup_output();
    EXPECT_EQ(wave_def.fricfound, c.found);
    EXPECT_EQ(fields_count(out, " *** FricFile FOUND ***"), c.found ? 1 : 0) << out;
    EXPECT_EQ(fields_count(out, "     Read friction coef file"), c.found ? 1 : 0) << out;
  }
}

// A friction file is read whole at the set-up: a value that is not a number, one outside 0 to 1
// (a friction factor stays below about 0.3, a Manning n of a natural bed below about 0.2), a
// file that ends inside its rows or a row longer than NI stops the run naming the file, the
// line and the value. A file the sim file names (FRIC) must be there when friction is on; a
// file it does not name may be missing (the uniform bf is used), and with ibf 0 no file counts.
TEST_F(WaveFields, FrictionFileErrorsStop) {
  struct Case {
    const char* what;
    const char* text;  // null: no file
    bool named;
    int ibf;
    const char* message;  // null: the set-up goes on
  };
  const Case cases[] = {
      {"a value below 0", "3 2\n0.1 0.2 0.3\n0.4 -0.01 0.6\n", false, 2,
       "ERROR: The friction coefficient is outside 0 to 1 at cell i = 2, j = 1 in file "
       "friction.dat, line 3: \"-0.01\""},
      {"a value above 1", "3 2\n0.1 0.2 2147483648\n0.4 0.5 0.6\n", false, 3,
       "ERROR: The friction coefficient is outside 0 to 1 at cell i = 3, j = 2 in file "
       "friction.dat, line 2: \"2147483648\""},
      {"not a number", "3 2\n0.1 0.2 0.3\n0.4 NaN 0.6\n", false, 2,
       "ERROR: Could not read rows of the friction coefficients in file friction.dat, line 3: "
       "\"NaN\""},
      {"cut short", "3 2\n0.1 0.2 0.3\n0.4\n", false, 2,
       "ERROR: The file friction.dat ends after line 3, inside the rows of the friction "
       "coefficients"},
      // The friction header holds NI NJ only: a DX after them (as the other field files give
      // it) is a number the header does not take.
      {"a header with DX", "3 2 10.0\n0.02 0.02 0.02\n0.02 0.02 0.02\n", false, 3,
       "ERROR: The header on line 1 of friction.dat holds more values than it takes: 10.0"},
      {"a row longer than NI", "3 2\n0.1 0.2 0.3 0.35\n0.4 0.5 0.6\n", false, 2,
       "ERROR: One of the rows of the friction coefficients on line 2 of friction.dat holds "
       "more values than it takes: 0.35"},
      {"named and missing", nullptr, true, 1,
       "ERROR: The friction file friction.dat named in the sim file does not exist"},
      {"named and missing without friction", nullptr, true, 0, nullptr},
      {"missing, not named", nullptr, false, 1, nullptr},
      {"the bounds themselves", "3 2\n0 1 0.5\n1 0 0.25\n", true, 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    grid(3, 2);
    wave_opts.ibf = c.ibf;
    wave_def.wvfricnamed = c.named;
    std::filesystem::remove(dir.path() / "friction.dat");
    if (c.text) put("friction.dat", c.text);
    if (c.message) {
      const std::string out = stop_output([] { wave_read_field_files(); });
      EXPECT_TRUE(fields_has(out, c.message)) << out;
      continue;
    }
    const std::string out = setup_output();
    EXPECT_FALSE(fields_has(out, "ERROR")) << out;
    EXPECT_EQ(wave_def.fricfound, c.text != nullptr && c.ibf != 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Friction and mud of a pass

// Uniform friction: `bf`, at least 0.001; none at all without friction (ibf 0). With ibf 1 an
// incident height times bf above 0.05 makes bf a Manning coefficient n for the rest of the run,
// with a warning the first time: the coefficient is then n^2 / h^(1/3) with h at least 0.3 m. With
// bf 0.1 and a 1 m sea: 8 m deep 0.01 / 2 = 0.005; 0.1 m (and dry land) as 0.3 m: 0.01 / 0.669433 =
// 0.0149380.
TEST_F(WaveFields, UniformFrictionAndTheManningSwitch) {
  struct Case {
    int ibf;
    float bf, hs0;
    int ibf_after;
    float deep, shallow;  // coefficient of the 8 m cell and of the 0.1 m and dry cells
  };
  const Case cases[] = {
      {1, 0.1f, 1.0f, 3, 0.005f, 0.0149380f},    // 0.1 > 0.05: Manning from now on
      {1, 0.04f, 1.0f, 1, 0.04f, 0.04f},         // 0.04: stays a friction coefficient
      {1, 0.1f, 0.5f, 1, 0.1f, 0.1f},            // exactly 0.05 does not switch
      {2, 0.1f, 1.0f, 2, 0.1f, 0.1f},            // only ibf 1 switches
      {3, 0.05f, 0.0f, 3, 0.00125f, 0.003735f},  // Manning as given: 0.0025 / 2, / 0.669433
      {0, 0.0f, 1.0f, 0, 0.0f, 0.0f},            // no friction: every coefficient 0
      {1, 0.0005f, 1.0f, 1, 0.001f, 0.001f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("ibf " + std::to_string(c.ibf) + " bf " + std::to_string(c.bf));
    grid(3, 2, 8.0f);
    auto& w = wave_def;
    w.wvdcase(2, 1) = 0.1f;
    w.wvdcase(3, 2) = -2.0002f;
    wave_opts.ibf = c.ibf;
    wave_opts.bf = c.bf;
    w.wvhs0 = c.hs0;
    const std::string out = pass_output();
    EXPECT_EQ(wave_opts.ibf, c.ibf_after);
    EXPECT_TRUE(fields_has(out, "Use friction coef=")) << out;
    const bool switched = c.ibf == 1 && c.ibf_after == 3;
    EXPECT_EQ(fields_has(out, "WARNING: "), switched) << out;
    if (switched) {
      EXPECT_TRUE(fields_has(out, "bf is taken as a Manning coefficient")) << out;
      EXPECT_TRUE(fields_has(diag_text(), "bf is taken as a Manning coefficient"));
    }
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) {
        const bool shallow = (i == 2 && j == 1) || (i == 3 && j == 2);
        EXPECT_NEAR(w.wvfric(i, j), shallow ? c.shallow : c.deep, 2e-6f) << i << " " << j;
      }
    EXPECT_NEAR(w.fricmax, std::max(c.deep, c.shallow), 2e-6f);

    // A calm later case: no second warning, and bf stays a Manning coefficient.
    w.wvhs0 = 0.01f;
    const std::string later = pass_output();
    EXPECT_FALSE(fields_has(later, "WARNING: ")) << later;
    EXPECT_EQ(wave_opts.ibf, c.ibf_after);
    EXPECT_NEAR(w.wvfric(1, 1), c.deep, 2e-6f);
  }
}

// A friction file of unique values (grid cell (i, j) holds 0.1 i + 0.01 j, cell (1, 1) a 0 that
// becomes the smallest coefficient 0.001) lands in the pass where the turn table puts it:
//   imod 1: pass (i, j) = grid (4 - j, i)     imod 2: pass (i, j) = grid (4 - i, 3 - j)
//   imod 3: pass (i, j) = grid (j, 3 - i)
TEST_F(WaveFields, FrictionFileIsTurnedIntoThePass) {
  struct Case {
    int imod;
    std::vector<std::vector<float>> pass;  // [i - 1][j - 1]
  };
  const Case cases[] = {
      {0, {{0.001f, 0.12f}, {0.21f, 0.22f}, {0.31f, 0.32f}}},
      {1, {{0.31f, 0.21f, 0.001f}, {0.32f, 0.22f, 0.12f}}},
      {2, {{0.32f, 0.31f}, {0.22f, 0.21f}, {0.12f, 0.001f}}},
      {3, {{0.12f, 0.22f, 0.32f}, {0.001f, 0.21f, 0.31f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("imod " + std::to_string(c.imod));
    grid(3, 2);
    put("friction.dat", "3 2\n0.12 0.22 0.32\n0 0.21\n0.31\n");
    wave_opts.ibf = 2;
    wave_opts.bf = 0.5f;
    wave_def.wvhs0 = 1.0f;
    setup_output();
    turn(c.imod);
    // Read again for every pass: a second pass gives the same field.
    for (int pass = 1; pass <= 2; ++pass) {
      wave_def.wvfric.fill(-1.0f);
      const std::string out = pass_output();
      EXPECT_FALSE(fields_has(out, "Use friction coef=")) << out;
      for (int i = 1; i <= wave_def.ni; ++i)
        for (int j = 1; j <= wave_def.nj; ++j)
          EXPECT_FLOAT_EQ(wave_def.wvfric(i, j), c.pass[i - 1][j - 1]) << i << " " << j;
      EXPECT_FLOAT_EQ(wave_def.fricmax, 0.32f);
    }
  }
}

// A friction file given as Manning coefficients (ibf 3): n = 0.02 on 1 m gives 0.0004, on 8 m
// 0.0002.
TEST_F(WaveFields, FrictionFileOfManningCoefficients) {
  grid(2, 1, 1.0f);
  wave_def.wvdcase(2, 1) = 8.0f;
  put("friction.dat", "2 1\n0.02 0.02\n");
  wave_opts.ibf = 3;
  setup_output();
  pass_output();
  EXPECT_NEAR(wave_def.wvfric(1, 1), 0.0004f, 1e-8f);
  EXPECT_NEAR(wave_def.wvfric(2, 1), 0.0002f, 1e-8f);
  EXPECT_NEAR(wave_def.fricmax, 0.0004f, 1e-8f);
}

// A friction file that no longer reads at a pass (changed after the set-up) stops the run
// naming the file and the line: no case runs on the uniform coefficient in its place.
TEST_F(WaveFields, FrictionFileChangedDuringTheRunStops) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"3 2\n0.1 0.2 0.3\n0.4\n", "ERROR: The file friction.dat ends after line 3"},
      {"3 2\n0.1 0.2 0.3\n0.4 n/a 0.6\n", "in file friction.dat, line 3: \"n/a\""},
      {"3 2\n0.1 0.2 0.3\n", "ERROR: The file friction.dat ends after line 2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    grid(3, 2);
    wave_opts.ibf = 2;
    wave_opts.bf = 0.05f;
    put("friction.dat", "3 2\n1 1 1\n1 1 1\n");
    setup_output();
    put("friction.dat", c.text);
    const std::string out = stop_output([] { wave_pass_friction_mud(); });
    EXPECT_TRUE(fields_has(out, c.message)) << out;
    EXPECT_FALSE(fields_has(out, "Use friction coef=")) << out;
  }
}

// The mud field of a pass, turned like the friction field (imod 1: pass (i, j) = grid
// (4 - j, i)); with mud off the field stays as the pass left it.
TEST_F(WaveFields, MudFieldOfThePass) {
  grid(3, 2);
  put("mud.dat", "3 2 10\n0.12 0.22 0.32\n0.11 0.21 0.31\n");
  wave_opts.imud = 0;
  setup_output();
  turn(1);
  pass_output();
  const float expect[2][3] = {{0.31f, 0.21f, 0.11f}, {0.32f, 0.22f, 0.12f}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(wave_def.wvmud(i, j), expect[i - 1][j - 1]);

  wave_def.wvmud.fill(0.0f);
  wave_opts.imud = 1;
  pass_output();
  EXPECT_EQ(wave_def.wvmud(1, 1), 0.0f);
}

// A mud file whose values end early or hold a non-number stops naming the file and the line.
TEST_F(WaveFields, MudFileErrorsNameFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {{"3 2 10\n0.1 0.2 0.3\n", "ERROR: The file mud.dat ends after line 2"},
                        {"3 2 10\n0.1 0.2 0.3\n0.4 x 0.6\n", "in file mud.dat, line 3: \"x\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    grid(3, 2);
    wave_opts.imud = 0;
    put("mud.dat", c.text);
    setup_output();
    const std::string out = stop_output([] { wave_pass_friction_mud(); });
    EXPECT_TRUE(fields_has(out, c.message)) << out;
  }
}

// ---------------------------------------------------------------------------------------------
// Reflection cells of a pass

// Forward cells are the inner cells flagged 4 or 5 (a dry neighbour across the march), listed
// row j by row j. The wall angle follows the walls (flags 4 and more; dry land is no wall)
// around the cell (3, 3): a corner on one side 45 degrees, a wall beside it along the march with
// the opposite corner 30; later rules override earlier ones.
TEST_F(WaveFields, ForwardWallAngles) {
  struct Case {
    const char* what;
    std::vector<std::string> mask;  // rows j = 5 .. 1
    float angle;
  };
  const Case cases[] = {
      {"no walls around", {"11111", "11111", "11411", "11111", "11111"}, 0.0f},
      {"corner i-1, j-1", {"11111", "11111", "11411", "16111", "11111"}, 45.0f},
      {"corner i-1, j+1", {"11111", "16111", "11411", "11111", "11111"}, -45.0f},
      {"corner i+1, j-1", {"11111", "11111", "11511", "11161", "11111"}, -45.0f},
      {"corner i+1, j+1", {"11111", "11161", "11411", "11111", "11111"}, 45.0f},
      {"both lower corners", {"11111", "11111", "11411", "16161", "11111"}, 0.0f},
      {"both diagonals up", {"11111", "11161", "11411", "16111", "11111"}, 45.0f},
      {"both diagonals down", {"11111", "16111", "11411", "11161", "11111"}, -45.0f},
      {"wall i-1 with corner i+1, j+1", {"11111", "11161", "16411", "11111", "11111"}, 30.0f},
      {"wall i-1 with corner i+1, j-1", {"11111", "11111", "16411", "11161", "11111"}, -30.0f},
      {"wall i+1 with corner i-1, j+1", {"11111", "16111", "11461", "11111", "11111"}, -30.0f},
      {"wall i+1 with corner i-1, j-1", {"11111", "11111", "11461", "16111", "11111"}, 30.0f},
      {"rule 6 after rule 5", {"11111", "11161", "16411", "11161", "11111"}, -30.0f},
      {"walls on both sides, corners up", {"11111", "11161", "16461", "16111", "11111"}, 30.0f},
      {"dry corner is no wall", {"11111", "11111", "11411", "10111", "11111"}, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    grid(5, 5);
    wave_opts.iark = 1;
    draw(c.mask);
    lists_output();
    ASSERT_EQ(wave_def.nfrc, 1);
    EXPECT_EQ(wave_def.ijfrc(1, 1), 3);
    EXPECT_EQ(wave_def.ijfrc(2, 1), 3);
    EXPECT_EQ(wave_def.afrc(1), c.angle);
  }
}

// Which cells are listed, and in what order: forward the inner cells flagged 4 or 5, row by
// row; backward every cell of columns 2 .. ni - 1 that is not dry with a dry cell ahead (rows 1
// and nj too).
TEST_F(WaveFields, ListedCellsAndTheirOrder) {
  grid(6, 4);
  wave_opts.iark = 1;
  wave_opts.iarkr = 1;
  draw({"414100",    // j = 4: an edge row, no forward cell; backward (4, 4)
        "154510",    // j = 3: forward (2, 3), (3, 3), (4, 3); backward (5, 3)
        "415401",    // j = 2: forward (3, 2), (4, 2), never column 1; backward (4, 2)
        "501110"});  // j = 1: backward (5, 1)
  lists_output();
  const std::vector<std::pair<int, int>> fwd = {{3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}};
  const std::vector<std::pair<int, int>> bwd = {{5, 1}, {4, 2}, {5, 3}, {4, 4}};
  ASSERT_EQ(wave_def.nfrc, static_cast<int>(fwd.size()));
  for (int n = 1; n <= wave_def.nfrc; ++n) {
    EXPECT_EQ(wave_def.ijfrc(1, n), fwd[n - 1].first) << n;
    EXPECT_EQ(wave_def.ijfrc(2, n), fwd[n - 1].second) << n;
  }
  ASSERT_EQ(wave_def.nbrc, static_cast<int>(bwd.size()));
  for (int n = 1; n <= wave_def.nbrc; ++n) {
    EXPECT_EQ(wave_def.ijbrc(1, n), bwd[n - 1].first) << n;
    EXPECT_EQ(wave_def.ijbrc(2, n), bwd[n - 1].second) << n;
  }
}

// Backward wall angles of the cell (3, j) in front of the dry cell (4, j), from the dry cells
// beside it and beside the cell ahead; in the rows j = 1 and j = nj only the cells inside the
// grid count.
TEST_F(WaveFields, BackwardWallAngles) {
  struct Case {
    const char* what;
    std::vector<std::string> mask;  // rows j = 5 .. 1
    int j;
    float angle;
  };
  const Case cases[] = {
      {"dry ahead only", {"11111", "11111", "11101", "11111", "11111"}, 3, 0.0f},
      {"dry ahead, j+1", {"11111", "11101", "11101", "11111", "11111"}, 3, 30.0f},
      {"dry ahead, j-1", {"11111", "11111", "11101", "11101", "11111"}, 3, -30.0f},
      {"dry ahead on both sides", {"11111", "11101", "11101", "11101", "11111"}, 3, 0.0f},
      {"dry beside at j+1", {"11111", "11011", "11101", "11111", "11111"}, 3, 45.0f},
      {"dry beside at j+1, ahead j-1", {"11111", "11011", "11101", "11101", "11111"}, 3, 30.0f},
      {"dry beside at j-1", {"11111", "11111", "11101", "11011", "11111"}, 3, -45.0f},
      {"dry beside at j-1, ahead j+1", {"11111", "11101", "11101", "11011", "11111"}, 3, -30.0f},
      {"dry beside on both sides", {"11111", "11011", "11101", "11011", "11111"}, 3, 0.0f},
      // Row 1: the rules inside would give -30 (dry ahead, wet ahead at j + 1).
      {"row 1, dry ahead only", {"11111", "11111", "11111", "11111", "11101"}, 1, 0.0f},
      {"row 1, dry at (i, 2)", {"11111", "11111", "11111", "11011", "11101"}, 1, -30.0f},
      {"row 1, dry at (i-1, 2)", {"11111", "11111", "11111", "10111", "11101"}, 1, -45.0f},
      {"row nj, dry ahead only", {"11101", "11111", "11111", "11111", "11111"}, 5, 0.0f},
      {"row nj, dry at (i, nj-1)", {"11101", "11011", "11111", "11111", "11111"}, 5, 30.0f},
      {"row nj, dry at (i-1, nj-1)", {"11101", "10111", "11111", "11111", "11111"}, 5, 45.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    grid(5, 5);
    wave_opts.iarkr = 1;
    draw(c.mask);
    lists_output();
    const int n = listed(false, 3, c.j);
    ASSERT_GT(n, 0);
    EXPECT_EQ(wave_def.abrc(n), c.angle);
  }
}

// Coefficients: the uniform one with option 0 or 1; with option 2 the field's value of the
// cell, the uniform one where that exceeds 1 (1.0 itself is kept).
TEST_F(WaveFields, ListCoefficients) {
  struct Case {
    int iopt;
    float field, coef;
  };
  const Case cases[] = {{1, 0.8f, 0.6f}, {0, 0.8f, 0.6f}, {2, 0.8f, 0.8f},
                        {2, 1.2f, 0.6f}, {2, 1.0f, 1.0f}, {2, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE("option " + std::to_string(c.iopt) + " field " + std::to_string(c.field));
    grid(5, 5);
    auto& w = wave_def;
    auto& o = wave_opts;
    o.iark = o.iarkr = c.iopt;
    o.ark = o.arkr = 0.6f;
    w.wvfref.fill(0.3f);
    w.wvbref.fill(0.3f);
    w.wvfref(3, 3) = c.field;
    w.wvbref(3, 3) = c.field;
    draw({"11111", "11111", "11401", "11111", "11111"});
    lists_output();
    ASSERT_EQ(w.nfrc, 1);
    ASSERT_EQ(w.nbrc, 1);
    EXPECT_FLOAT_EQ(w.cfrc(1), c.coef);
    EXPECT_FLOAT_EQ(w.cbrc(1), c.coef);
  }
}

// On a turned pass a listed cell takes the coefficient of its own grid cell: the fields hold
// 0.1 gj + 0.01 gi at grid cell (gi, gj), and the grid cell of a pass cell is the one that
// wave_local_cell turns onto it.
TEST_F(WaveFields, TurnedPassTakesEachCellsOwnCoefficient) {
  for (const int imod : {0, 1, 2, 3}) {
    SCOPED_TRACE("imod " + std::to_string(imod));
    grid(5, 4);
    auto& w = wave_def;
    auto& o = wave_opts;
    o.iark = o.iarkr = 2;
    o.ark = o.arkr = 0.9f;
    for (int gi = 1; gi <= 5; ++gi)
      for (int gj = 1; gj <= 4; ++gj) {
        w.wvfref(gi, gj) = 0.1f * gj + 0.01f * gi;
        w.wvbref(gi, gj) = 0.5f * (0.1f * gj + 0.01f * gi);
      }
    turn(imod);
    // Every inner cell a forward cell; the last column dry, so the column before it reflects
    // backward.
    w.wvmask.fill(1);
    for (int i = 2; i <= w.ni - 1; ++i)
      for (int j = 2; j <= w.nj - 1; ++j) w.wvmask(i, j) = 4;
    for (int j = 1; j <= w.nj; ++j) w.wvmask(w.ni, j) = 0;
    lists_output();
    ASSERT_EQ(w.nfrc, (w.ni - 2) * (w.nj - 2));
    ASSERT_EQ(w.nbrc, w.nj);
    auto grid_cell = [&](int i, int j, int& gi, int& gj) {
      for (gi = 1; gi <= w.wvni; ++gi)
        for (gj = 1; gj <= w.wvnj; ++gj) {
          int li = 0, lj = 0;
          wave_local_cell(gi, gj, li, lj);
          if (li == i && lj == j) return;
        }
      FAIL() << "no grid cell for pass cell " << i << " " << j;
    };
    for (int n = 1; n <= w.nfrc; ++n) {
      int gi = 0, gj = 0;
      grid_cell(w.ijfrc(1, n), w.ijfrc(2, n), gi, gj);
      EXPECT_FLOAT_EQ(w.cfrc(n), 0.1f * gj + 0.01f * gi) << w.ijfrc(1, n) << " " << w.ijfrc(2, n);
    }
    for (int n = 1; n <= w.nbrc; ++n) {
      int gi = 0, gj = 0;
      grid_cell(w.ijbrc(1, n), w.ijbrc(2, n), gi, gj);
      EXPECT_FLOAT_EQ(w.cbrc(n), 0.5f * (0.1f * gj + 0.01f * gi))
          << w.ijbrc(1, n) << " " << w.ijbrc(2, n);
    }
  }
}

// The lists hold at most 10,000 forward and 5,000 backward cells: exactly the limit passes;
// one more stops the run when the option is on and is cut silently when it is off.
TEST_F(WaveFields, ListLimits) {
  struct Case {
    bool forward;
    int cells, iopt;
    bool stops;
  };
  const Case cases[] = {{true, 10000, 1, false}, {true, 10001, 1, true}, {true, 10001, 0, false},
                        {false, 5000, 2, false}, {false, 5001, 1, true}, {false, 5001, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.forward ? "forward " : "backward ") + std::to_string(c.cells) +
                 " option " + std::to_string(c.iopt));
    // 100 x 101 inner cells; 50 backward cells a row (even columns in front of dry odd ones).
    grid(102, 103);
    auto& w = wave_def;
    auto& o = wave_opts;
    (c.forward ? o.iark : o.iarkr) = c.iopt;
    int made = 0;
    for (int j = 1; j <= 103 && made < c.cells; ++j)
      for (int i = 2; i <= 101 && made < c.cells; ++i) {
        if (c.forward && j >= 2 && j <= 102) {
          w.wvmask(i, j) = 4;
          ++made;
        } else if (!c.forward && i % 2 == 0) {
          w.wvmask(i + 1, j) = 0;
          ++made;
        }
      }
    ASSERT_EQ(made, c.cells);
    const int limit = c.forward ? 10000 : 5000;
    const std::string kind = c.forward ? "forward" : "backward";
    const std::string total =
        c.forward ? "Total forward reflection cells  =" : "Total backward reflection cells =";
    if (c.stops) {
      const std::string out = stop_output([] { wave_reflection_lists(); });
      EXPECT_EQ(fields_count(out, total + fields_i8(limit)), 1) << out;
      EXPECT_EQ(fields_count(out, "Total " + kind + " reflection cells >" + fields_i8(limit)), 1)
          << out;
      EXPECT_EQ(fields_count(out, "Need to increase total reflection cells"), 1) << out;
      EXPECT_EQ(fields_count(out, "allowed -- Stop run"), 1) << out;
      continue;
    }
    const std::string out = lists_output();
    EXPECT_EQ(c.forward ? w.nfrc : w.nbrc, std::min(c.cells, limit));
    if (c.iopt == 0) {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(fields_count(out, total + fields_i8(c.cells)), 1) << out;
    }
  }
}

// The march keeps the incident spectra of the backward cells: after the lists the storage
// holds at least (nbrc, frequencies + 2, bins), and a later pass with fewer cells keeps it.
TEST_F(WaveFields, ReflectionSpectraStorageOnlyGrows) {
  grid(5, 5);
  auto& w = wave_def;
  wave_opts.iarkr = 1;
  draw({"11101", "11101", "11101", "11111", "11111"});
  lists_output();
  ASSERT_EQ(w.nbrc, 3);
  EXPECT_GE(w.refspec.size(1), 3);
  EXPECT_GE(w.refspec.size(2), 5);
  EXPECT_GE(w.refspec.size(3), 5);
  const std::size_t size = w.refspec.size();
  const float* data = w.refspec.data();
  draw({"11111", "11111", "11101", "11111", "11111"});
  lists_output();
  ASSERT_EQ(w.nbrc, 1);
  EXPECT_EQ(w.refspec.size(), size);
  EXPECT_EQ(w.refspec.data(), data);
}

}  // namespace
}  // namespace zor
