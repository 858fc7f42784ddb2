// The wave sim file: which file each key names, the sim directory taken for every file, the
// PLOV output name, the grid placement, and the stops on a missing or malformed sim file and on
// missing required inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "base/input_files.h"
#include "support/wave_input_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

using WaveSimFile = test::WaveInputTest;

// A sim file in runs/ naming ../grid/bay.dep takes the depth from runs/bay.dep, which the depth
// reader then reads (not the other file of the same name).
TEST_F(WaveSimFile, KeyLineDirectoryIsDroppedForTheSimDirectory) {
  put("runs/bay.sim", "ZOR-WAVE  1000.0 2000.0 0.0\nDEP   ../grid/bay.dep\n");
  put("runs/bay.dep", "2 1 5.0\n4.0 3.0\n");
  put("grid/bay.dep", "2 1 5.0\n8.0 7.0\n");
  run_def.wavpath = "runs/";
  run_def.wavsimfile = "bay.sim";
  std::string name;
  WAVE_SIMNAME_ARG(name);
  EXPECT_EQ(name, "runs/bay.sim");
  WAVE_READ_SIM(name);
  EXPECT_EQ(wave_def.wvdepfile, "runs/bay.dep");
  EXPECT_EQ(wave_def.wvoptfile, "runs/options.std");  // defaults take the directory too
  quiet_output([] { wave_read_depth(); });
  EXPECT_FLOAT_EQ(wave_def.wvdepw(1, 1), 4.0f);
  EXPECT_FLOAT_EQ(wave_def.wvdepw(2, 1), 3.0f);
  EXPECT_TRUE(is_input_file("runs/bay.sim"));
  EXPECT_TRUE(is_input_file("runs/bay.dep"));
  EXPECT_FALSE(is_input_file("grid/bay.dep"));
}

// Keys are compared on their leading characters in a fixed order: SPEC2 before SPEC in either
// order of the lines, SURGE and ETA name the water level, BREAK the breaking output, BREF the
// backward reflection, DEPTH the depth (a key has six columns, the name starts in column 7); a
// later line replaces an earlier one.
TEST_F(WaveSimFile, KeysNameTheirFiles) {
  put("a.sim",
      "ZOR       0 0 0\n"
      "SPEC2 back.spc\n"
      "SPEC  front.spc\n"
      "SURGE surge.in\n"
      "BREAK brk.out\n"
      "BREF  bref.dat\n"
      "FREF  fref.dat\n"
      "DEPTH first.dep\n"
      "DEPTH   second.dep\n"
      "\n"
      "STRUC st.dat\n"
      "SELHT sel.out\n"
      "OBSE  obs.out\n"
      "PLOV  bay.h5\n");
  WAVE_READ_SIM("a.sim");
  const auto& w = wave_def;
  EXPECT_EQ(w.wvspec2file, "back.spc");
  EXPECT_EQ(w.wvspecfile, "front.spc");
  EXPECT_EQ(w.wvetafile, "surge.in");
  EXPECT_EQ(w.wvbrkfile, "brk.out");
  EXPECT_EQ(w.wvbreffile, "bref.dat");
  EXPECT_EQ(w.wvfreffile, "fref.dat");
  EXPECT_EQ(w.wvdepfile, "second.dep");
  EXPECT_EQ(w.wvstrfile, "st.dat");
  EXPECT_EQ(w.wvselfile, "sel.out");
  EXPECT_EQ(w.wvobsfile, "obs.out");
  EXPECT_EQ(w.wvplovfile, "bay_out.h5");
  EXPECT_EQ(w.wvsetupfile, "setup.wav");

  put("b.sim", "ZOR       0 0 0\nSPEC  front.spc\nETA   eta2.in\nSPEC2 back.spc\n");
  WAVE_READ_SIM("b.sim");
  EXPECT_EQ(w.wvspec2file, "back.spc");
  EXPECT_EQ(w.wvspecfile, "front.spc");
  EXPECT_EQ(w.wvetafile, "eta2.in");
}

// The PLOV output is named from the last line's name up to its first "." (the whole name
// without one); a sim file without a line after its header, or whose last line is blank,
// keeps "zor-wave_out.h5" in the sim directory. The setup file keeps its bare name.
TEST_F(WaveSimFile, PlovNameFollowsTheLastLine) {
  struct Case {
    std::string text, plov;
  };
  const Case cases[] = {
      {"ZOR       0 0 0\nDEP   bay.dep\nPLOV  bay.h5\n", "runs/bay_out.h5"},
      {"ZOR       0 0 0\nPLOV  bay.h5\nWIND  wind.dat\n", "runs/wind_out.h5"},
      {"ZOR       0 0 0\nDEP   bay.dep\nPLOV  ../out/run2.h5\n", "runs/run2_out.h5"},
      {"ZOR       0 0 0\n", "runs/zor-wave_out.h5"},
      {"ZOR       0 0 0\nDEP   bay.dep\nWAVE  bay_wavfld\n", "runs/bay_wavfld_out.h5"},
      {"ZOR       0 0 0\nDEP   bay.dep\nWAVE  out/fields\n", "runs/fields_out.h5"},
      {"ZOR       0 0 0\nDEP   bay.dep\n\n", "runs/zor-wave_out.h5"},
      {"ZOR       0 0 0\nDEP   bay.dep\nPLOV  .h5\n", "runs/zor-wave_out.h5"},
  };
  for (const auto& c : cases) {
    put("runs/p.sim", c.text);
    WAVE_READ_SIM("runs/p.sim");
    EXPECT_EQ(wave_def.wvplovfile, c.plov) << c.text;
    EXPECT_EQ(wave_def.wvsetupfile, "setup.wav");
  }
}

// Placement of the grid: origin and azimuth from columns 11 on, with its sine and cosine; the
// model words KOLUN and TRELAN are accepted like ZOR.
TEST_F(WaveSimFile, HeaderGivesThePlacement) {
  for (const char* word : {"ZOR-WAVE  ", "KOLUN     ", "TRELAN    "}) {
    put("h.sim", std::string(word) + "1500.5, -20.25, 30.0\n");
    WAVE_READ_SIM("h.sim");
    EXPECT_FLOAT_EQ(wave_def.wvx0, 1500.5f) << word;
    EXPECT_FLOAT_EQ(wave_def.wvy0, -20.25f);
    EXPECT_FLOAT_EQ(wave_def.wvazim, 30.0f);
    EXPECT_NEAR(wave_def.wvsinaz, 0.5f, 1e-6);
    EXPECT_NEAR(wave_def.wvcosaz, std::sqrt(3.0f) / 2.0f, 1e-6);
  }
}

// Without a sim file every name is the bare default of the working directory; a sim file that
// is named "none.sim" is still read.
TEST_F(WaveSimFile, NoSimFileGivesBareDefaults) {
  std::string name;
  WAVE_SIMNAME_ARG(name);
  EXPECT_EQ(name, "none");
  WAVE_READ_SIM(name);
  const auto& w = wave_def;
  EXPECT_EQ(w.wvoptfile, "options.std");
  EXPECT_EQ(w.wvdepfile, "dep.in");
  EXPECT_EQ(w.wvspecfile, "spec.in");
  EXPECT_EQ(w.wvspec2file, "wave.spc");
  EXPECT_EQ(w.wvfldfile, "wavfld");
  EXPECT_EQ(w.wvplovfile, "zor-wave_out.h5");

  put("none.sim", "ZOR       0 0 0\nDEP   mine.dep\n");
  WAVE_READ_SIM("none.sim");
  EXPECT_EQ(w.wvdepfile, "mine.dep");
}

// A named sim file never falls back to the defaults: a missing or empty one, a header without
// its three numbers, an unknown model word and a key line without a name stop the run naming
// the file (and the line and value where there is one).
TEST_F(WaveSimFile, MalformedSimFileStops) {
  struct Case {
    std::string text;  // "" with `missing`: no file at all
    bool missing;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"", true, {"ERROR: ", "bad.sim", "does not exist"}},
      {"", false, {"ERROR: ", "bad.sim", "empty"}},
      {"ZOR       10.0 20.0\nDEP   x.dep\n", false, {"ERROR: ", "bad.sim", "line 1"}},
      {"ZOR       10.0 abc 0\n", false, {"ERROR: ", "bad.sim", "line 1", "\"abc\""}},
      {"KOLU      0 0 0\nDEP   x.dep\n", false, {"ERROR: ", "bad.sim", "line 1", "KOLU"}},
      // A decimal comma splits y0 in two and leaves the azimuth over; a number too many.
      {"ZOR       10.0 20,5 0\n",
       false,
       {"ERROR: ", "on line 1 of ", "bad.sim holds more values than it takes: 0", "decimal mark"}},
      {"ZOR       10.0 20.0 0 7\n",
       false,
       {"ERROR: ", "on line 1 of ", "bad.sim holds more values than it takes: 7",
        "Line 1 of bad.sim: 10.0 20.0 0 7"}},
      {"ZOR       10.0 20.0 0 knots\n",
       false,
       {"ERROR: The grid origin record on line 1 of ", "bad.sim takes no units word: knots"}},
      // A word is named before a line too short: "abc" of two values.
      {"ZOR       abc 20.0\n", false, {"ERROR: ", "bad.sim", "line 1", "\"abc\""}},
      {"ZOR       0 0 0\nOPTS  opt.std\nDEP\n", false, {"ERROR: ", "bad.sim", "line 3"}},
      // An origin no place on the earth has (1e8 m is beyond any projected coordinate).
      {"ZOR       1e30 0 0\n", false, {"ERROR: ", "grid origin x0", "bad.sim", "line 1", "1e30"}},
      {"ZOR       0 -1.0e8 0\n",
       false,
       {"ERROR: ", "grid origin y0", "bad.sim", "line 1", "-1.0e8"}},
  };
  run_def.wavsimfile = "bad.sim";
  for (const auto& c : cases) {
    std::filesystem::remove(dir / "bad.sim");
    if (!c.missing) put("bad.sim", c.text);
    const std::string out = stop_output([] {
      std::string name;
      WAVE_SIMNAME_ARG(name);
      WAVE_READ_SIM(name);
    });
    for (const auto& e : c.expect) EXPECT_NE(out.find(e), std::string::npos) << c.text << out;
  }
}

// A line whose key the reader does not know would leave the file it meant at its default name,
// most often a file that is not there, and the case would run without it (STR for STRUC ran
// the harbour without its breakwater, FRI for FRIC without its friction field): it stops,
// naming the file, the line and the keys it knows. Keys are compared case-sensitively.
TEST_F(WaveSimFile, AKeyTheReaderDoesNotKnowStopsAtItsLine) {
  const std::string keys =
      "  The keys (columns 1-6, each with the name of its file from column 7): OPTS, DEP, CURR, "
      "SPEC2, SPEC, WAVE, OBSE, SELHT, NEST, BREAK, RADS, STRUC, SUR, ETA, MUD, FRIC, FREF, "
      "BREF, WIND, PLOV";
  struct Case {
    std::string line;
    int number;  // the line's number in the file
    std::string key;
  };
  const Case cases[] = {
      {"STR   harbour.str", 4, "STR"},   {"FRI   harbour.fric", 4, "FRI"},
      {"CUR   harbour.cur", 4, "CUR"},   {"XYZ   nothing.dat", 4, "XYZ"},
      {"struc harbour.str", 4, "struc"}, {"STRU  harbour.str", 4, "STRU"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // a blank line before it is passed over
    put("k.sim", "ZOR       0 0 0\nOPTS  o.std\n\n" + c.line + "\nPLOV  k.h5\n");
    const std::string out = stop_output([] { WAVE_READ_SIM("k.sim"); });
    EXPECT_NE(out.find("ERROR: Unknown key \"" + c.key + "\" on line " + std::to_string(c.number) +
                       " of wave simulation file k.sim: " + c.line + "\n" + keys + "\n"),
              std::string::npos)
        << out;
  }
  // Written right, each of them names its file.
  put("k.sim",
      "ZOR       0 0 0\nSTRUC harbour.str\nFRIC  harbour.fric\nCURR  harbour.cur\n\n"
      "PLOV  k.h5\n");
  WAVE_READ_SIM("k.sim");
  EXPECT_EQ(wave_def.wvstrfile, "harbour.str");
  EXPECT_EQ(wave_def.wvfricfile, "harbour.fric");
  EXPECT_EQ(wave_def.wvcurfile, "harbour.cur");
}

// The options, spectrum and depth files must exist, each stop naming the file; a missing
// structure file is not created.
TEST_F(WaveSimFile, RequiredInputsMustExist) {
  put("w.sim", "ZOR       0 0 0\nOPTS  o.std\nSPEC  s.in\nDEP   d.in\nSTRUC st.dat\n");
  WAVE_READ_SIM("w.sim");
  struct Case {
    const char* missing;
    const char* what;
  };
  for (const Case c :
       {Case{"o.std", "options file"}, Case{"s.in", "spectrum file"}, Case{"d.in", "depth file"}}) {
    for (const char* f : {"o.std", "s.in", "d.in"}) put(f, "1\n");
    std::filesystem::remove(dir / c.missing);
    const std::string out = stop_output([] { wave_open_inputs(); });
    EXPECT_NE(out.find(std::string("ERROR: Could not open the wave ") + c.what + " " + c.missing),
              std::string::npos)
        << out;
  }
  for (const char* f : {"o.std", "s.in", "d.in"}) put(f, "1\n");
  wave_open_inputs();
  EXPECT_FALSE(std::filesystem::exists(dir / "st.dat"));
  EXPECT_TRUE(is_input_file("s.in"));
}

// The prompt shows the caller's message first, then the fixed prompt, and reads nothing.
TEST_F(WaveSimFile, PressReturnPromptShowsMessageThenPrompt) {
  ConsoleCapture con("never read\n");
  PRESS_RETURN_PROMPT("ERROR: See ZOR_DIAG.txt");
  const auto lines = con.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ERROR: See ZOR_DIAG.txt");
  EXPECT_EQ(lines[1], " Press <RETURN> to continue...");
  std::string rest;
  con_read_line(rest);
  EXPECT_EQ(rest, "never read");
}

// The set-up start puts the constants and the reflection coefficients at their start values.
TEST_F(WaveSimFile, SetupStartValues) {
  wave_def.grav = 9.81f;
  wave_def.iidate = 7;
  wave_def.nestfound = true;
  wave_setup_start();
  const auto& w = wave_def;
  EXPECT_FLOAT_EQ(w.grav, 9.806f);
  EXPECT_EQ(w.iidate, 0);
  EXPECT_FALSE(w.nestfound);
  ASSERT_EQ(w.cfrc.size(), 10000);
  ASSERT_EQ(w.cbrc.size(), 5000);
  EXPECT_FLOAT_EQ(w.cfrc(10000), 0.5f);
  EXPECT_FLOAT_EQ(w.cbrc(1), 0.3f);
}

}  // namespace
}  // namespace zor
