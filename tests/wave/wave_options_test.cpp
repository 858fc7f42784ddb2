// The wave options file in its two forms, the overrides of "std.dat", the threads, the clamps
// with their messages, the later rules, the echo's column layout, and the stops on unreadable
// or inconsistent options.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <string>

#include "support/wave_input_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

class WaveOptionsFile : public test::WaveInputTest {
 protected:
  // Reads `text` as the options file; returns what the reading printed.
  std::string read_options(const std::string& text) {
    put("opt.std", text);
    wave_def.wvoptfile = "opt.std";
    return quiet_output([] { wave_read_options(); });
  }
};

// A positional line of 14 values sets iprp to arkr; the others keep their defaults.
TEST_F(WaveOptionsFile, PositionalLineOfFourteenValues) {
  read_options("2 1 1 1 0 0 1 1 1 1 2.5 0.05 0.7 0.2\n0\n");
  const auto& o = wave_opts;
  EXPECT_EQ(o.iprp, 2);
  EXPECT_EQ(o.icur, 1);
  EXPECT_EQ(o.ibk, 1);
  EXPECT_EQ(o.irs, 1);
  EXPECT_EQ(o.kout, 0);
  EXPECT_EQ(o.iwet, 1);
  EXPECT_EQ(o.ibf, 1);
  EXPECT_EQ(o.iark, 1);
  EXPECT_EQ(o.iarkr, 1);
  EXPECT_FLOAT_EQ(o.akap, 2.5f);
  EXPECT_FLOAT_EQ(o.bf, 0.05f);
  EXPECT_FLOAT_EQ(o.ark, 0.7f);
  EXPECT_FLOAT_EQ(o.arkr, 0.2f);
  EXPECT_EQ(o.iwvbk, 0);
  EXPECT_EQ(o.isolv, 0);
  EXPECT_EQ(o.iproc, 1);
  EXPECT_EQ(o.iview, 0);
  EXPECT_EQ(o.iroll, 0);
  EXPECT_EQ(o.inest, 0);
}

// The positional lists: |kout| lines of one pair each, the inest line, inest pairs. A "!" past
// column 80 of the first line leaves it positional; a value that cannot be read ends the list
// there.
TEST_F(WaveOptionsFile, PositionalCellLists) {
  read_options("1 0 0 0 -2 0 0 0 0 0 1.0 x 0.5 0.3" + std::string(60, ' ') + "!iprp\n" +
               "3 4 ! 99 99\n5\n6\n2\n7 8\n9 10\n");
  const auto& o = wave_opts;
  EXPECT_EQ(o.kout, -2);
  EXPECT_FLOAT_EQ(o.bf, 0.0f);  // "x" ended the list: default
  ASSERT_EQ(o.ijsel.size(2), 2);
  EXPECT_EQ(o.ijsel(1, 1), 3);
  EXPECT_EQ(o.ijsel(2, 1), 4);
  EXPECT_EQ(o.ijsel(1, 2), 5);  // a pair may run over two lines
  EXPECT_EQ(o.ijsel(2, 2), 6);
  EXPECT_EQ(o.inest, 2);
  ASSERT_EQ(o.inestp.size(), 2);
  EXPECT_EQ(o.inestp(2), 9);
  EXPECT_EQ(o.jnestp(2), 10);
  // A file that ends before the inest line leaves inest 0.
  read_options("1 0 0 0 1\n3 4\n");
  EXPECT_EQ(wave_opts.inest, 0);
}

// The tagged form: values in front of their tags, in any order, blank and "!free" lines passed
// over; "!iarkr" and "!arkr" are not taken for "!iark" and "!ark"; the kout pairs run over the
// lines and the tagged line right after them still counts; an untagged line ends the options.
TEST_F(WaveOptionsFile, TaggedForm) {
  read_options(
      "1      !iprp\n"
      "0      !icur\n"
      "\n"
      "2      !kout\n"
      "10 20  30\n"
      "40\n"
      "1      !irs\n"
      "0.4    !arkr\n"
      "1      !iarkr\n"
      "7      !free\n"
      "2.0    !akap    diffraction\n"
      "1      !inest\n"
      "  5 6\n"
      "\n"
      "          4   !iwvb\n"
      "3  4\n"
      "1      !iview\n");
  const auto& o = wave_opts;
  EXPECT_EQ(o.iprp, 1);
  EXPECT_EQ(o.kout, 2);
  EXPECT_EQ(o.ijsel(1, 1), 10);
  EXPECT_EQ(o.ijsel(2, 1), 20);
  EXPECT_EQ(o.ijsel(1, 2), 30);
  EXPECT_EQ(o.ijsel(2, 2), 40);
  EXPECT_EQ(o.irs, 1);
  EXPECT_FLOAT_EQ(o.arkr, 0.4f);
  EXPECT_FLOAT_EQ(o.ark, 0.5f);
  EXPECT_EQ(o.iarkr, 1);
  EXPECT_EQ(o.iark, 0);
  EXPECT_FLOAT_EQ(o.akap, 2.0f);
  EXPECT_EQ(o.inest, 1);
  EXPECT_EQ(o.inestp(1), 5);
  EXPECT_EQ(o.jnestp(1), 6);
  EXPECT_EQ(o.iwvbk, 4);  // an indented tagged line after a list is kept
  EXPECT_EQ(o.iview, 0);  // after the untagged line "3  4"
}

// "std.dat" in the working directory: position 3 is the lower bound of ibk, positions 7 on
// replace the options as far as they are read, position 5 replaces kout only with all 25.
TEST_F(WaveOptionsFile, StdDatOverrides) {
  put("std.dat", "9 9 2 9 0 9 1 1 0 0 3.0 0.5\n");
  const std::string out = read_options("1 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 2 0 0 0 0 0 0\n");
  const auto& o = wave_opts;
  EXPECT_EQ(o.iprp, 1);  // position 1 ignored
  EXPECT_EQ(o.ibk, 2);   // raised to the bound
  EXPECT_NE(out.find("*** Reset dissipation index to 2 ***"), std::string::npos) << out;
  EXPECT_EQ(o.iwet, 1);
  EXPECT_EQ(o.ibf, 1);
  EXPECT_FLOAT_EQ(o.akap, 3.0f);
  EXPECT_FLOAT_EQ(o.bf, 0.5f);
  EXPECT_EQ(o.iwvbk, 2);  // not reached in std.dat: as the options file gave it
  EXPECT_TRUE(is_input_file("std.dat"));
}

// Threads: isolv other than 0 runs on one thread; iproc below 1 becomes 1 with a warning;
// iproc is capped at the cores the process may use (with a warning) and at what the run time
// offers, and the stand-alone run sets it.
TEST_F(WaveOptionsFile, Threads) {
  const int maxthreads = omp_get_max_threads();
  const int cores = omp_get_num_procs();
  read_options("1 !iprp\n8 !iproc\n1 !isolv\n");
  EXPECT_EQ(wave_opts.iproc, 1);
  EXPECT_EQ(omp_get_max_threads(), 1);  // the stand-alone run takes one thread
  for (const char* below : {"0", "-3"}) {
    const std::string out = read_options(std::string(below) + " !iproc\n");
    EXPECT_EQ(wave_opts.iproc, 1);
    EXPECT_EQ(omp_get_max_threads(), 1);
    EXPECT_NE(out.find(std::string("WARNING: Option iproc ") + below +
                       " is below 1: the wave model runs on 1 thread in file opt.std, line 1: \"" +
                       below + "\""),
              std::string::npos)
        << out;
  }
  omp_set_num_threads(maxthreads);
  const std::string out = read_options("100000 !iproc\n");
  const int want = maxthreads >= 2 ? std::min(cores, maxthreads) : cores;
  EXPECT_EQ(wave_opts.iproc, want);
  EXPECT_EQ(omp_get_max_threads(), want);
  EXPECT_NE(out.find("WARNING: Option iproc 100000 is more than the " + std::to_string(cores) +
                     " cores the run may use: the wave model runs on " + std::to_string(cores) +
                     " threads in file opt.std, line 1: \"100000\""),
            std::string::npos)
      << out;
  // A number of threads the cores allow is taken without a word.
  omp_set_num_threads(maxthreads);
  const std::string fits = read_options(std::to_string(cores) + " !iproc\n");
  EXPECT_EQ(fits.find("WARNING: Option iproc"), std::string::npos) << fits;
  // A coupled run keeps the flow model's threads whatever iproc says.
  omp_set_num_threads(maxthreads);
  run_def.runmode = 3;
  read_options("1 !iproc\n");
  EXPECT_EQ(omp_get_max_threads(), maxthreads);
  omp_set_num_threads(maxthreads);
}

// Clamps, each with its message (console and diagnostic file), and the silent bf = 0 without
// friction.
TEST_F(WaveOptionsFile, Clamps) {
  struct Case {
    std::string text;
    std::string message;  // "" for none
    float akap, bf, ark, arkr;
    int ibk;
  };
  const Case cases[] = {
      {"-1 !ibre\n", "*** Reset dissipation index to 0 ***", 1.0f, 0.0f, 0.5f, 0.3f, 0},
      {"5.0 !akap\n", "*** diffraction coef akap > 4, reset to 4 ***", 4.0f, 0.0f, 0.5f, 0.3f, 0},
      {"1 !ibf\n2.0 !bf\n", "*** bed friction index bf > 3, reset to 1 ***", 1.0f, 1.0f, 0.5f, 0.3f,
       0},
      {"0 !ibf\n0.5 !bf\n", "", 1.0f, 0.0f, 0.5f, 0.3f, 0},
      {"1.0 !ark\n", "", 1.0f, 0.0f, 1.0f, 0.3f, 0},
      {"1.5 !ark\n", "*** norm reflect index ark > 1, reset to 1 ***", 1.0f, 0.0f, 1.0f, 0.3f, 0},
      {"1.5 !arkr\n", "*** sea reflect index arkr > 1, reset to 1 ***", 1.0f, 0.0f, 0.5f, 1.0f, 0},
  };
  for (const auto& c : cases) {
    test::write_file(dir / "ZOR_DIAG.txt", "");
    const std::string out = read_options(c.text);
    // A reset is a warning that names the value used and where the value given stands.
    if (!c.message.empty()) {
      EXPECT_NE(out.find("WARNING: " + c.message + " in file opt.std, line "), std::string::npos)
          << c.text << out;
    }
    const auto& o = wave_opts;
    EXPECT_FLOAT_EQ(o.akap, c.akap) << c.text;
    EXPECT_FLOAT_EQ(o.bf, c.bf) << c.text;
    EXPECT_FLOAT_EQ(o.ark, c.ark) << c.text;
    EXPECT_FLOAT_EQ(o.arkr, c.arkr) << c.text;
    EXPECT_EQ(o.ibk, c.ibk) << c.text;
    if (c.message.empty()) {
      EXPECT_EQ(out.find("***"), std::string::npos) << c.text << out;
    } else {
      EXPECT_NE(out.find(c.message), std::string::npos) << c.text << out;
      EXPECT_NE(diag_text().find(c.message), std::string::npos) << c.text;
    }
  }
}

// The later rules: iprp 2 does not go with iview 1 or 2; iprp 1 without a second spectrum file
// runs one pass.
TEST_F(WaveOptionsFile, LaterRules) {
  struct Case {
    int iprp, iview, spec2found;
    int iprp_after, iview_after;
    std::string message;
  };
  const Case cases[] = {
      {2, 2, 0, 0, 2, "*** Conflict: iprp(=iview)= 2, reset to 0 ***"},
      {2, 1, 0, 2, 0, "*** Given: iview=1 but iprp=2, reset to 0 ***"},
      {1, 1, 0, 1, 0, ""},
      {1, 1, 1, 1, 1, ""},
      {2, 0, 0, 2, 0, ""},
  };
  for (const auto& c : cases) {
    wave_opts.iprp = c.iprp;
    wave_opts.iview = c.iview;
    wave_def.spec2found = c.spec2found;
    const std::string out = quiet_output([] { wave_option_rules(); });
    EXPECT_EQ(wave_opts.iprp, c.iprp_after) << c.iprp << " " << c.iview;
    EXPECT_EQ(wave_opts.iview, c.iview_after) << c.iprp << " " << c.iview;
    if (!c.message.empty()) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
  }
}

// A steering-copy run (sim name ending in "swsteer") writes no PLOV output.
TEST_F(WaveOptionsFile, SteeringCopyRunHasNoPlov) {
  wave_def.wvsimname = "runs/c1swsteer.sim";
  read_options("1 !iplov\n");
  EXPECT_EQ(wave_opts.iplov, 0);
  wave_def.wvsimname = "runs/bay.sim";
  read_options("1 !iplov\n");
  EXPECT_EQ(wave_opts.iplov, 1);
}

// The echo: I3 and five blanks per integer, kout as I5 on the console (I3 in the diagnostic
// file), reals as F7.4 and one blank; each group a header, a value line and a blank line.
TEST_F(WaveOptionsFile, EchoLayout) {
  auto& o = wave_opts;
  o = WaveOpts{};
  o.iprp = 1;
  o.icur = 2;
  o.ibk = 3;
  o.irs = 1;
  o.kout = -1234;  // fits I5, not I3
  o.iwet = -1;
  o.iarkr = 1;
  o.akap = 1.0f;
  o.bf = 0.05f;
  o.ark = 0.5f;
  o.arkr = 0.3f;
  o.iwvbk = 2;
  o.isolv = 0;
  o.iproc = 4;
  test::write_file(dir / "ZOR_DIAG.txt", "");
  const std::string out = quiet_output([] { wave_option_echo(); });
  const std::string v1 =
      "  1       2       3       1   -1234       0      -1       0       0       1     ";
  const std::string v1diag =
      "  1       2       3       1     ***       0      -1       0       0       1     ";
  const std::string v2 =
      " 1.0000  0.0500  0.5000  0.3000   2       0       0       0       0"
      "       0     ";
  const std::string v3 = "  0       0       4       0       0     ";
  const auto lines = test::lines_of(out);
  ASSERT_EQ(lines.size(), 9u) << out;
  EXPECT_EQ(lines[0],
            " iprp    icur    ibk     irs    kout     ibnd     iwet    ibf     iark    iarkr");
  EXPECT_EQ(lines[1], v1);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3],
            " akap    bf      ark     arkr   iwvbk    nonln    igrav   irunup  imud    iwnd ");
  EXPECT_EQ(lines[4], v2);
  EXPECT_EQ(lines[6], " isolv   iplov   iproc   iview   iroll");
  EXPECT_EQ(lines[7], v3);
  const auto diag = test::lines_of(diag_text());
  ASSERT_EQ(diag.size(), 9u);
  EXPECT_EQ(diag[1], v1diag);
  EXPECT_EQ(diag[4], v2);
}

// Unreadable, missing or inconsistent options stop the run naming the file, the line and the
// value.
TEST_F(WaveOptionsFile, BadOptionsStop) {
  struct Case {
    std::string text;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"", {"ERROR: ", "opt.std", "empty"}},
      {"1 !iprp\nabc !icur\n", {"ERROR: ", "opt.std", "line 2", "\"abc\""}},
      {"1 !iprp\n1.5 !icur\n", {"ERROR: ", "opt.std", "line 2", "\"1.5\""}},
      {"1 !iprp\n      !icur\n", {"ERROR: ", "opt.std", "line 2"}},
      {"3 !kout\n1 2\n3 4\n", {"ERROR: ", "opt.std", "End of file", "3 selected output cells"}},
      {"1 0 0 0 2\n1 1\n", {"ERROR: ", "opt.std", "End of file", "2 selected output cells"}},
      {"1 0 0 0 0\n2\n1 1\n", {"ERROR: ", "opt.std", "2 nesting output cells"}},
      {"1 !kout\n1 x\n", {"ERROR: ", "opt.std", "line 2", "\"x\""}},
      {"3 !isolv\n", {"ERROR: ", "isolv", "opt.std", "line 1", "\"3\""}},
      {"1 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 -1\n",
       {"ERROR: ", "isolv", "opt.std", "line 1", "\"-1\""}},
      {"4001 !kout\n", {"ERROR: ", "opt.std", "line 1", "4001", "4000"}},
      {"4001 !inest\n", {"ERROR: ", "opt.std", "line 1", "4001"}},
      // A number after an option's value, before its tag: the line is shown whole.
      {"1 !iprp\n0.05 5 !bf\n",
       {"ERROR: Option bf on line 2 of opt.std holds more values than it takes: 5",
        "Line 2 of opt.std: 0.05 5 !bf"}},
      {"1 !iprp\n0.05 knots !bf\n", {"ERROR: Option bf on line 2 of opt.std takes no units word"}},
      // 24 values, arkr written with a decimal comma: read as 25, arkr 0 and every whole-number
      // option after it one place on.
      {"1 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0,3 0 0 0 0 0 0 0 0 1 0\n",
       {"ERROR: The options line on line 1 of opt.std holds a decimal comma: 0,3", "decimal mark"}},
  };
  for (const auto& c : cases) {
    put("opt.std", c.text);
    wave_def.wvoptfile = "opt.std";
    const std::string out = stop_output([] { wave_read_options(); });
    for (const auto& e : c.expect) EXPECT_NE(out.find(e), std::string::npos) << c.text << out;
  }
  // The same line as std.dat.
  put("std.dat", "1 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0,3 0 0 0 0 0 0 0 0 1 0\n");
  put("opt.std", "1 !iprp\n");
  const std::string comma = stop_output([] { wave_read_options(); });
  EXPECT_NE(comma.find("ERROR: The options line on line 1 of std.dat holds a decimal comma: 0,3"),
            std::string::npos)
      << comma;
  // A kout of std.dat beyond the options file's list.
  put("std.dat", "0 0 0 0 5 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 0 1 0 0\n");
  put("opt.std", "1 !kout\n1 1\n");
  const std::string out = stop_output([] { wave_read_options(); });
  EXPECT_NE(out.find("ERROR: std.dat asks for 5 selected output cells"), std::string::npos) << out;
}

// The cell lists end their lines as every record does. A pair of the positional form is a
// record of its own: a number after it (a second pair on its line, the half of a decimal comma)
// or a units word stops the run naming the pair. The tagged list is one record of its pairs:
// a number after the last pair says the count is below the cells listed, and a decimal comma
// among numbers set apart by blanks, or on an earlier line of the list whose values it shifted,
// stops the run naming the comma's line.
TEST_F(WaveOptionsFile, CellListLinesEndAsRecords) {
  const struct {
    std::string text;
    std::vector<std::string> expect;
  } cases[] = {
      {"1 0 0 0 2\n1 1 7\n2 2\n",
       {"ERROR: The cell pair 1 on line 2 of opt.std holds more values than it takes: 7",
        "Line 2 of opt.std: 1 1 7"}},
      {"1 0 0 0 2\n1 1\n2 2,5\n",
       {"ERROR: The cell pair 2 on line 3 of opt.std holds more values than it takes: 2,5",
        "A number's decimal mark is a point"}},
      {"1 0 0 0 1\n1 2 m\n",
       {"ERROR: The cell pair 1 on line 2 of opt.std takes no units word: m"}},
      {"1 0 0 0 0\n1\n4 5 6\n",
       {"ERROR: The cell pair 1 on line 3 of opt.std holds more values than it takes: 6"}},
      {"1 !kout\n1 1 2 2\n",
       {"ERROR: The list of 1 selected output cells on line 2 of opt.std holds more values than "
        "it takes: 2 2",
        "The list takes 1 pairs i j; the count that sets the record's length disagrees with the "
        "values given"}},
      {"2 !kout\n1 2,5 3\n",
       {"ERROR: The list of 2 selected output cells on line 2 of opt.std holds a decimal comma: "
        "2,5"}},
      // On a line before the list's last one too.
      {"2 !kout\n1 2,5\n3 4\n",
       {"ERROR: The list of 2 selected output cells on line 2 of opt.std holds a decimal comma: "
        "2,5",
        "Line 2 of opt.std: 1 2,5"}},
      // Commas alone read as a list shift it when the count leaves a value over on the last line
      // (1 2 5 3, and the 4 left over): the comma's line is named.
      {"2 !kout\n1,2,5\n3 4\n",
       {"ERROR: The list of 2 selected output cells on line 2 of opt.std holds more values than "
        "it takes: 1,2,5",
        "A number's decimal mark is a point", "Line 2 of opt.std: 1,2,5"}},
  };
  for (const auto& c : cases) {
    put("opt.std", c.text);
    wave_def.wvoptfile = "opt.std";
    const std::string out = stop_output([] { wave_read_options(); });
    for (const auto& e : c.expect) EXPECT_NE(out.find(e), std::string::npos) << c.text << out;
  }
}

// Commas between the values of a list, with or without blanks, separate them: the lists read as
// written with blanks.
TEST_F(WaveOptionsFile, CellListsJoinedByCommas) {
  const struct {
    std::string text;
    std::vector<int> sel;   // i1 j1 i2 j2 ... of the selected cells
    std::vector<int> nest;  // i1 j1 ... of the nesting cells
  } cases[] = {
      {"1 0 0 0 2\n3,4\n5, 6\n1\n7,8\n", {3, 4, 5, 6}, {7, 8}},
      {"2 !kout\n10,20,30,40\n1 !inest\n5,6\n", {10, 20, 30, 40}, {5, 6}},
      {"2 !kout\n10,20\n30, 40 ! last\n", {10, 20, 30, 40}, {}},
  };
  for (const auto& c : cases) {
    read_options(c.text);
    const auto& o = wave_opts;
    ASSERT_EQ(2 * o.ijsel.size(2), static_cast<int>(c.sel.size())) << c.text;
    for (int k = 1; k <= o.ijsel.size(2); ++k) {
      EXPECT_EQ(o.ijsel(1, k), c.sel[2 * (k - 1)]) << c.text << " pair " << k;
      EXPECT_EQ(o.ijsel(2, k), c.sel[2 * (k - 1) + 1]) << c.text << " pair " << k;
    }
    ASSERT_EQ(2 * o.inestp.size(), static_cast<int>(c.nest.size())) << c.text;
    for (int k = 1; k <= o.inestp.size(); ++k) {
      EXPECT_EQ(o.inestp(k), c.nest[2 * (k - 1)]) << c.text;
      EXPECT_EQ(o.jnestp(k), c.nest[2 * (k - 1) + 1]) << c.text;
    }
  }
}

// A listed cell must lie inside the grid the depth file gives; the stop names the options file,
// the cell's line and the cell.
TEST_F(WaveOptionsFile, ListedCellOutsideGridStops) {
  put("d.in", "3 2 10.0\n5 5 5\n5 5 5\n");
  wave_def.wvdepfile = "d.in";
  read_options("2 !kout\n1 1\n3 2\n1 !inest\n\n2 3\n");
  const std::string out = stop_output([] { wave_read_depth(); });
  EXPECT_NE(out.find("ERROR: A nesting output cell lies outside the 3 x 2 wave grid in file "
                     "opt.std, line 6: \"2 3\""),
            std::string::npos)
      << out;
  read_options("2 !kout\n1 1\n3 2\n");
  quiet_output([] { wave_read_depth(); });  // both cells inside: no stop
  EXPECT_EQ(wave_def.wvni, 3);
}

}  // namespace
}  // namespace zor
