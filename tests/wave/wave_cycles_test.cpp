// Steering-copy runs: the copy and its cycle number told by the sim file's name, the cycle files
// "wind1.dat", "wave1.dat" and "nest1.dat" (read and written by the copies only, rewritten
// whole), the second spectrum file positioned at the copy's own record, and "nest.dat" taken in
// place of the spectrum file.
#include "wave/wave_cycles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "support/test_support.h"
#include "support/wave_input_fixture.h"
#include "util/list_read.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

int cyc_count(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const auto& l : lines) n += l == line ? 1 : 0;
  return n;
}

class WaveCycles : public test::WaveInputTest {
 protected:
  // The sim file's name of the run (in the test's directory) and the copy it makes.
  void name_run(const std::string& sim) {
    wave_def.wvsimname = (dir.path() / sim).string();
    wave_steer_copy();
  }
  // A cycle file's content, "-" when it does not exist.
  std::string cycle_content(const std::string& name) const {
    return fs::exists(dir.path() / name) ? test::read_file(dir.path() / name) : "-";
  }
};

// The copy and its cycle number, read from the name: the stem (the name without its four-
// character extension) ends in "swsteer", and the number stands between the last "/" or "\"
// and "swsteer".
TEST_F(WaveCycles, CopyAndCycleFromTheName) {
  struct Case {
    const char* name;
    bool copy;
    int cycle;
  };
  const Case cases[] = {{"runs/2swsteer.sim", true, 2},
                        {"/data/bay/1swsteer.sim", true, 1},
                        {"12swsteer.sim", true, 12},
                        {"C:\\runs\\3swsteer.sim", true, 3},
                        {"runs.v2/4swsteer.sim", true, 4},
                        {"runs/ 5swsteer.sim", true, 5},
                        {"runs/run.sim", false, 0},
                        {"runs/2swsteer", false, 0},
                        {"swsteer", false, 0},
                        {"none", false, 0},
                        {"2swsteer_a.sim", false, 0}};
  for (const auto& c : cases) {
    const SteerCopyName s = steer_copy_name(c.name);
    EXPECT_EQ(s.copy, c.copy) << c.name;
    EXPECT_EQ(s.cycle, c.cycle) << c.name;
    EXPECT_EQ(is_steer_copy_name(c.name), c.copy) << c.name;
  }
  // The run's own values.
  name_run("runs/3swsteer.sim");
  EXPECT_EQ(wave_def.isteer, 1);
  EXPECT_EQ(wave_def.iidate, 3);
  name_run("bay.sim");
  EXPECT_EQ(wave_def.isteer, 0);
  EXPECT_EQ(wave_def.iidate, 0);
}

// A copy whose text before "swsteer" is not an integer stops, naming the sim file and the text.
TEST_F(WaveCycles, CycleNumberThatIsNotAnIntegerStops) {
  for (const std::string text : {"abc", "1.5", "", "2x"}) {
    const std::string name = "runs/" + text + "swsteer.sim";
    const std::string out = stop_output([&] { steer_copy_name(name); });
    EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
    EXPECT_NE(out.find(name), std::string::npos) << out;
    EXPECT_NE(out.find("\"" + text + "\""), std::string::npos) << out;
  }
}

// A cycle file is rewritten whole through a temporary file renamed into place, with the six
// cycle lines; it is read back as the integer written.
TEST_F(WaveCycles, CycleFileWrittenWholeAndReadBack) {
  put("wave1.dat", "7\n");
  ConsoleCapture con;
  write_cycle_file("wave1.dat", 3);
  EXPECT_EQ(test::read_file(dir / "wave1.dat"), "3\n");
  EXPECT_FALSE(fs::exists(dir / "wave1.dat.tmp"));
  EXPECT_EQ(read_cycle_file("wave1.dat"), 3);
  const std::vector<std::string> six = {" ",
                                        " *** Please check Cycle Number ***",
                                        "     You are in Cycle 3",
                                        "     Check Cycle Number is correct not!!",
                                        " *** Modify wave1.dat for correct cycle?",
                                        " "};
  EXPECT_EQ(con.lines(), six);
  // Blank lines before the count and a comment after it are passed over.
  put("nest1.dat", "\n   \n  12   last cycle\n");
  EXPECT_EQ(read_cycle_file("nest1.dat"), 12);
}

// A cycle file that holds no integer stops, naming the file, the line and what it holds; one
// that is an input of the run is not replaced.
TEST_F(WaveCycles, BadCycleFileStops) {
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"abc\n", "line 1: \"abc\""},
      {"\n\n2.5\n", "line 3: \"2.5\""},
      {"", "empty"},
      {"\n  \n", "empty after line 2"},
      // a second number: the count written twice, or a decimal comma (named whole, with the
      // rule it breaks)
      {"3 4\n", "ERROR: The cycle count on line 1 of wind1.dat holds more values than it takes: 4"},
      {"\n3,4\n",
       "ERROR: The cycle count on line 2 of wind1.dat holds more values than it takes: 3,4\n"
       "  A number's decimal mark is a point"}};
  for (const auto& c : cases) {
    put("wind1.dat", c.text);
    const std::string out = stop_output([] { read_cycle_file("wind1.dat"); });
    if (std::string(c.where).rfind("ERROR: ", 0) != 0) {
      EXPECT_NE(out.find("ERROR: The steering cycle file wind1.dat"), std::string::npos) << out;
    }
    EXPECT_NE(out.find(c.where), std::string::npos) << out;
  }
  put("wave1.dat", "4\n");
  register_input_file(dir / "wave1.dat");
  const std::string out = stop_output([] { write_cycle_file("wave1.dat", 5); });
  EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
  EXPECT_EQ(test::read_file(dir / "wave1.dat"), "4\n");
}

// The wind cycle: a copy reads "wind1.dat" (the first copy counts from 0 whatever it holds) and
// writes its own cycle, a second time when a wind field file is there, which also makes the
// file when it is missing. An ordinary run leaves the file alone and makes none.
TEST_F(WaveCycles, WindCycleOfTheCopies) {
  struct Case {
    const char* sim;
    const char* wind1;  // "-": no file
    bool wind_file;
    int wndcycle;
    const char* after;
    int blocks;  // groups of the six cycle lines
  };
  const Case cases[] = {
      {"1swsteer.sim", "7\n", true, 0, "1\n", 2},  {"2swsteer.sim", "1\n", true, 1, "2\n", 2},
      {"3swsteer.sim", "2\n", true, 2, "3\n", 2},  {"3swsteer.sim", "-", true, 0, "1\n", 1},
      {"2swsteer.sim", "1\n", false, 1, "2\n", 1}, {"2swsteer.sim", "-", false, 0, "-", 0},
      {"run.sim", "4\n", true, 0, "4\n", 0},       {"run.sim", "-", true, 0, "-", 0}};
  for (const auto& c : cases) {
    fs::remove(dir / "wind1.dat");
    fs::remove(dir / "wind.dat");
    if (std::string(c.wind1) != "-") put("wind1.dat", c.wind1);
    if (c.wind_file) put("wind.dat", "1 1\n");
    name_run(c.sim);
    wave_def.wvwindfile = (dir / "bay_wind.in").string();
    ConsoleCapture con;
    wave_wind_cycle();
    const std::string what = std::string(c.sim) + " wind1.dat " + c.wind1;
    EXPECT_EQ(wave_def.wndcycle, c.wndcycle) << what;
    EXPECT_EQ(cycle_content("wind1.dat"), c.after) << what;
    EXPECT_EQ(cyc_count(con.lines(), " *** Modify wind1.dat for correct cycle?"), c.blocks) << what;
    EXPECT_EQ(cyc_count(con.lines(), "*** Wind Steering No.1 Cycle ***"),
              std::string(c.sim) == "1swsteer.sim" ? 1 : 0)
        << what;
    if (c.blocks > 0) {
      EXPECT_EQ(cyc_count(con.lines(), "     You are in Cycle " + std::to_string(c.wndcycle + 1)),
                c.blocks)
          << what;
    }
  }
  // The wind field file named in the sim file counts as well.
  fs::remove(dir / "wind.dat");
  fs::remove(dir / "wind1.dat");
  put("bay_wind.in", "1 1\n");
  name_run("2swsteer.sim");
  wave_def.wvwindfile = (dir / "bay_wind.in").string();
  quiet_output([] { wave_wind_cycle(); });
  EXPECT_EQ(cycle_content("wind1.dat"), "1\n");
}

// Second spectrum file of `nrec` records of `np` spectra each (stamps 1, 2, ...): header line,
// frequency record, then per spectrum a value line and a density record of 5 x 3 values.
std::string cyc_second_file(int nrec, int np) {
  std::string s = "5 3 " + std::to_string(np) + "\n0.10 0.15 0.20 0.25 0.30\n";
  for (int r = 1; r <= nrec * np; ++r) {
    s += std::to_string(r) + " 0.0 0.0 0.2 0.0 0.0 0.0 0.5\n";
    for (int f = 0; f < 5; ++f) s += "0.1 0.1 0.1\n";
    if (r % 2 == 0) s += "\n";
  }
  return s;
}

class WaveSecondFileCycle : public WaveCycles {
 protected:
  // Opens the second spectrum file past its header, as the header reader leaves it, with the
  // header's counts.
  void open_second(int np) {
    auto& w = wave_def;
    ASSERT_TRUE(w.wvspec2in.open("second.spc", "wave-spectrum"));
    std::string line;
    w.wvspec2in.next_line(line);
    w.wvspec2in.next_line(line);
    w.wvnf0 = 5;
    w.wvnd0 = 3;
    w.wvspec2np = np;
    w.spec2found = 1;
    wave_opts.iview = 2;
  }
  // The date stamp of the record the second pass reads next.
  int next_stamp() {
    std::string line;
    if (!wave_def.wvspec2in.next_line(line)) return -1;
    const auto items = list_items(line);
    int stamp = -1;
    if (items.empty() || !list_parse(items[0].text, stamp)) return -1;
    return stamp;
  }
};

// Each copy leaves the second file at its own record and writes its cycle into "wave1.dat":
// cycle 1 at record 1, cycle 2 at record 2 (whatever "wave1.dat" holds), cycle n at record n
// after the count n - 1 of "wave1.dat"; past the last record the series starts again at record
// 1, also when the file ends among the records passed over. An ordinary run reads from record 1
// and neither reads nor writes "wave1.dat".
TEST_F(WaveSecondFileCycle, EachCopyReadsItsOwnRecord) {
  struct Case {
    const char* sim;
    const char* wave1;  // "-": no file
    int nrec, np;
    int stamp;  // first stamp the second pass reads
    const char* after;
  };
  const Case cases[] = {
      {"1swsteer.sim", "7\n", 3, 1, 1, "1\n"}, {"1swsteer.sim", "-", 3, 1, 1, "1\n"},
      {"2swsteer.sim", "-", 3, 1, 2, "2\n"},   {"2swsteer.sim", "9\n", 3, 1, 2, "2\n"},
      {"3swsteer.sim", "2\n", 3, 1, 3, "3\n"}, {"4swsteer.sim", "3\n", 3, 1, 1, "1\n"},
      {"5swsteer.sim", "4\n", 3, 1, 1, "1\n"}, {"9swsteer.sim", "-", 3, 1, 1, "1\n"},
      {"2swsteer.sim", "-", 2, 2, 3, "2\n"},   {"3swsteer.sim", "2\n", 2, 2, 1, "1\n"},
      {"run.sim", "2\n", 3, 1, 1, "2\n"},      {"run.sim", "-", 3, 1, 1, "-"}};
  for (const auto& c : cases) {
    const std::string what = std::string(c.sim) + " wave1.dat " + c.wave1 + " records " +
                             std::to_string(c.nrec) + " x " + std::to_string(c.np);
    fs::remove(dir / "wave1.dat");
    if (std::string(c.wave1) != "-") put("wave1.dat", c.wave1);
    put("second.spc", cyc_second_file(c.nrec, c.np));
    name_run(c.sim);
    open_second(c.np);
    ConsoleCapture con;
    wave_spec2_cycle();
    EXPECT_EQ(next_stamp(), c.stamp) << what;
    EXPECT_EQ(cycle_content("wave1.dat"), c.after) << what;
    EXPECT_EQ(cyc_count(con.lines(), "*** 2nd Wave Steering No.1 Cycle ***"),
              std::string(c.sim) == "1swsteer.sim" && std::string(c.wave1) != "-" ? 1 : 0)
        << what;
    wave_def.wvspec2in.close();
  }
}

// A record of the second file passed over whose date stamp is not a number stops, naming the
// file and the line; one cut inside its densities ends the file: the series starts again.
TEST_F(WaveSecondFileCycle, RecordsPassedOverAreChecked) {
  std::string text = cyc_second_file(3, 1);
  text.replace(text.find("\n1 0.0") + 1, 1, "x");
  put("second.spc", text);
  name_run("2swsteer.sim");
  open_second(1);
  const std::string out = stop_output([] { wave_spec2_cycle(); });
  EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
  EXPECT_NE(out.find("second.spc, line 3"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir / "wave1.dat"));
  wave_def.wvspec2in.close();

  // Two records, the second cut after two of its five density lines: the third copy passes
  // over record 1, meets the end inside record 2 and starts again at record 1.
  text = cyc_second_file(2, 1);
  text.resize(text.rfind("0.1 0.1 0.1\n0.1 0.1 0.1\n0.1 0.1 0.1\n"));
  put("second.spc", text);
  put("wave1.dat", "2\n");
  name_run("3swsteer.sim");
  open_second(1);
  quiet_output([] { wave_spec2_cycle(); });
  EXPECT_EQ(next_stamp(), 1);
  EXPECT_EQ(cycle_content("wave1.dat"), "1\n");
  wave_def.wvspec2in.close();

  // A file that ends before its header has no record to pass over: the series starts again.
  put("second.spc", "\n");
  name_run("2swsteer.sim");
  open_second(1);
  wave_def.wvnf0 = 0;
  wave_def.wvnd0 = 0;
  quiet_output([] { wave_spec2_cycle(); });
  EXPECT_EQ(cycle_content("wave1.dat"), "1\n");
}

// A line of a record passed over that the case's read would refuse stops the copy naming the
// file and the line, as the read would; "wave1.dat" is not written. Copy 2 passes over record 1
// (value line 3, densities lines 4 to 8); with two spectra a record (ibnd 1) its second block's
// value line is line 9. A line after the records passed over that is no record is left to the
// case's read: the series does not start again over it.
TEST_F(WaveSecondFileCycle, BadLineOfARecordPassedOverStops) {
  struct Case {
    const char* what;
    int np, ibnd;
    int line;             // the line changed
    const char* changed;  // its text
    bool stops;           // else passed over
  };
  const Case cases[] = {
      {"decimal comma in the wind direction", 1, 0, 3, "1 0.0 0,5 0.2 0.0 0.0 0.0 0.5", true},
      {"a value more on the value line", 1, 0, 3, "1 0.0 0.0 0.2 0.0 0.0 0.0 0.5 7", true},
      {"a word for the wind speed", 1, 0, 3, "1 calm 0.0 0.2 0.0 0.0 0.0 0.5", true},
      {"a wind speed beyond any sea", 1, 0, 3, "1 1e30 0.0 0.2 0.0 0.0 0.0 0.5", true},
      {"decimal comma in a density", 1, 0, 4, "0,1 0.1 0.1", true},
      {"a density more on the last line", 1, 0, 8, "0.1 0.1 0.1 7", true},
      {"a negative density", 1, 0, 5, "0.1 -0.1 0.1", true},
      {"a further point's position without its height", 2, 1, 9, "2 0.0 0.0 0.2 0.0 0.0 0.0", true},
      // A first point's line may be shorter: its wind is then not taken.
      {"a first point's line of five values", 1, 0, 3, "1 0.0 0.0 0.2 0.0", false},
      // Record 2's value line, read by the case: no restart of the series over it.
      {"a word for the next record's stamp", 1, 0, 9, "two 0.0 0.0 0.2 0.0 0.0 0.0 0.5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = test::lines_of(cyc_second_file(3, c.np));
    lines.at(static_cast<std::size_t>(c.line - 1)) = c.changed;
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    put("second.spc", text);
    fs::remove(dir / "wave1.dat");
    name_run("2swsteer.sim");
    open_second(c.np);
    wave_def.wvspec2freq = {0.10f, 0.15f, 0.20f, 0.25f, 0.30f};
    wave_opts.ibnd = c.ibnd;
    if (c.stops) {
      const std::string out = stop_output([] { wave_spec2_cycle(); });
      EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
      EXPECT_NE(out.find("second.spc"), std::string::npos) << out;
      EXPECT_TRUE(std::regex_search(out, std::regex("[Ll]ine " + std::to_string(c.line) + "\\b")))
          << out;
      EXPECT_FALSE(fs::exists(dir / "wave1.dat"));
    } else {
      quiet_output([] { wave_spec2_cycle(); });
      EXPECT_EQ(cycle_content("wave1.dat"), "2\n");
      std::string line;
      ASSERT_TRUE(wave_def.wvspec2in.next_line(line));
      EXPECT_EQ(wave_def.wvspec2in.line_number(), 9);
    }
    wave_def.wvspec2in.close();
    wave_opts.ibnd = 0;
  }
}

// The second spectrum file is opened for the full plane with its own spectra (`iview` 2) when
// it is there, with its console lines.
TEST_F(WaveCycles, SecondFileOpenedForTheFullPlane) {
  put("bay2.spc", cyc_second_file(1, 1));
  auto& w = wave_def;
  w.wvspec2file = (dir / "bay2.spc").string();
  struct Case {
    int iview;
    bool exists;
    int found;
  };
  for (const Case c : {Case{2, true, 1}, Case{1, true, 0}, Case{0, true, 0}, Case{2, false, 0}}) {
    w.wvspec2in.close();
    w.spec2found = 7;
    wave_opts.iview = c.iview;
    w.wvspec2file = (dir / (c.exists ? "bay2.spc" : "missing.spc")).string();
    ConsoleCapture con;
    wave_open_spec2();
    EXPECT_EQ(w.spec2found, c.found) << c.iview << " " << c.exists;
    EXPECT_EQ(w.wvspec2in.is_open(), c.found == 1);
    EXPECT_EQ(cyc_count(con.lines(), " *** 2nd Wave FILE FOUND ***"), c.found);
    EXPECT_EQ(cyc_count(con.lines(), "     Read 2nd wave file"), c.found);
  }
  EXPECT_TRUE(is_input_file(dir / "bay2.spc"));
}

// "nest.dat" takes the place of the spectrum file when the boundary is nested; a copy takes
// `nestcycle` from "nest1.dat" (the first copy counts from 0) and writes its own cycle only
// when it uses "nest.dat". An ordinary run neither reads nor writes "nest1.dat".
TEST_F(WaveCycles, NestingInputAndItsCycle) {
  struct Case {
    int ibnd;
    bool nest_dat;
    const char* sim;
    const char* nest1;
    int nestcycle;
    const char* after;
  };
  const Case cases[] = {
      {0, true, "2swsteer.sim", "1\n", 0, "1\n"}, {1, true, "run.sim", "4\n", 0, "4\n"},
      {1, true, "run.sim", "-", 0, "-"},          {1, true, "1swsteer.sim", "4\n", 0, "1\n"},
      {1, true, "2swsteer.sim", "1\n", 1, "2\n"}, {-1, true, "3swsteer.sim", "-", 0, "1\n"},
      {1, false, "3swsteer.sim", "2\n", 2, "2\n"}};
  put("bay.spc", "5 3\n0.1 0.15 0.2 0.25 0.3\n");
  put("nest.dat", "5 3 1 0.0\n0.1 0.15 0.2 0.25 0.3\n");
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.ibnd) + " " + c.sim + " nest1.dat " + c.nest1;
    fs::remove(dir / "nest1.dat");
    if (std::string(c.nest1) != "-") put("nest1.dat", c.nest1);
    if (!c.nest_dat) fs::rename(dir / "nest.dat", dir / "nest.hold");
    auto& w = wave_def;
    w.wvspecin.close();
    w.wvspecfile = (dir / "bay.spc").string();
    wave_opts.ibnd = c.ibnd;
    name_run(c.sim);
    ConsoleCapture con;
    wave_nest_input();
    const bool uses = c.ibnd != 0 && c.nest_dat;
    EXPECT_EQ(w.nestfound, uses) << what;
    EXPECT_EQ(w.wvspecin.is_open(), uses) << what;
    if (uses) {
      EXPECT_EQ(fs::path(w.wvspecin.file()).filename(), "nest.dat") << what;
    }
    EXPECT_EQ(cyc_count(con.lines(), " *** nest.dat FILE FOUND ***"), uses ? 1 : 0) << what;
    EXPECT_EQ(w.nestcycle, c.nestcycle) << what;
    EXPECT_EQ(cycle_content("nest1.dat"), c.after) << what;
    EXPECT_EQ(cyc_count(con.lines(), "*** Start Steering No.1 Cycle ***"),
              std::string(c.sim) == "1swsteer.sim" ? 1 : 0)
        << what;
    if (!c.nest_dat) fs::rename(dir / "nest.hold", dir / "nest.dat");
  }
}

}  // namespace
}  // namespace zor
