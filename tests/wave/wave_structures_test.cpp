// Coastal works on the wave grid: the structure file and what each type does to the depth and
// the lists, the run-up cells (listed or found along the shoreline) and their limits, the
// summaries, the bottom mounds and the first structure row of a pass, the blocked cells of
// "block.dat", and the structures in the march (transmission through breakwaters, open edges
// beside blocked cells, overtopping of mounds), down to a whole run past a floating
// breakwater.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/input_files.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "support/wave_input_fixture.h"
#include "support/wave_run_fixture.h"
#include "support/wave_theory.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the structure file

class StructureFile : public test::WaveInputTest {
 protected:
  // A grid of ni x nj cells of depth `depth` and water level `level`.
  void grid(int ni, int nj, float depth, float level) {
    test::size_wave_case(ni, nj, 1, 1);
    wave_def.wvdepw.fill(depth);
    wave_def.wvetaw.fill(level);
    wave_def.wvdmin = depth;
  }
  // Writes the structure file, opens and reads it; returns the console output.
  std::string read(const std::string& text) {
    put("case.struct", text);
    wave_def.wvstrfile = (dir.path() / "case.struct").string();
    return quiet_output([] {
      wave_open_structures();
      wave_read_structures();
    });
  }
  // n records of the one cell (2, 3) of type t, value v.
  static std::string many(int n, int t, float v) {
    std::ostringstream s;
    s << n << "\n";
    for (int r = 0; r < n; ++r) s << "2 3 " << t << " " << v << "\n";
    return s.str();
  }
};

// Each type on a cell of given depth and level: the depth left and the list it enters.
TEST_F(StructureFile, TypeTable) {
  struct Case {
    const char* record;
    float depth, level;
    float depth_after;
    int nfeat, nbw, nmound, nrun;
    float listed;  // dfeat, dbw, zmound or zrun of the one listed cell
  };
  const Case cases[] = {
      {"2 3 1", 3.0f, 0.5f, -10.0f, 1, 0, 0, 0, -10.0f},     // land without a value
      {"2 3 0 -2.5", 3.0f, 0.5f, -2.5f, 1, 0, 0, 0, -2.5f},  // land
      {"2 3 -4 7.0", 3.0f, 0.5f, 7.0f, 1, 0, 0, 0, 7.0f},    // trench
      {"2 3 3 2.0", 3.0f, 0.5f, 3.0f, 0, 1, 0, 0, 2.0f},     // floating, draft < depth
      {"2 3 3 3.0", 3.0f, 0.5f, 3.0f, 0, 1, 0, 0, 3.0f},     // draft = depth
      {"2 3 3 4.0", 3.0f, 0.5f, 3.0f, 0, 0, 0, 0, 0.0f},     // draft deeper than the cell
      {"2 3 3 0.04", 3.0f, 0.5f, 3.0f, 0, 0, 0, 0, 0.0f},    // draft below 5 cm
      {"2 3 4", 3.0f, 0.5f, 3.0f, 0, 0, 1, 0, -2.5f},        // mound, no crest: level - d
      {"2 3 5 -1.0", 3.0f, 0.5f, 1.5f, 0, 0, 1, 0, -1.0f},   // submerged crest
      {"2 3 4 1.0", 3.0f, 0.5f, -0.5f, 0, 0, 1, 0, 1.0f},    // crest above the water
      {"2 3 6 4.0", 3.0f, 0.5f, 4.5f, 0, 1, 0, 0, 4.0f},     // porous, 4 m on 3 m
      {"2 3 6 4.0", 5.0f, 0.5f, 5.5f, 0, 1, 0, 0, 4.0f},     // porous, 4 m on 5 m
      {"2 3 7 4.0", 3.0f, 0.5f, 4.5f, 0, 1, 0, 0, 4.0f},     // permeable
      {"2 3 9 4.0", 3.0f, 0.5f, 4.5f, 0, 1, 0, 0, 4.0f},     // type 9 as 6
      {"2 3 6 0.04", 3.0f, 0.5f, 3.0f, 0, 0, 0, 0, 0.0f},    // below 5 cm
      {"2 3 2 -1", 3.0f, 0.5f, 3.0f, 0, 0, 0, 1, -3.0f},     // run-up, no height
      {"2 3 2", 3.0f, 0.5f, 3.0f, 0, 0, 0, 1, -3.0f},        // run-up without a value
      {"2 3 2 1.5", -0.5f, 0.2f, -1.3f, 0, 0, 0, 1, 1.3f},   // run-up to 1.5 m
      {"2", 3.0f, 0.5f, 3.0f, 0, 0, 0, 0, 0.0f},             // no j: passed over
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    grid(3, 4, c.depth, c.level);
    read(std::string("1\n") + c.record + "\n");
    const auto& w = wave_def;
    EXPECT_FLOAT_EQ(w.wvdepw(2, 3), c.depth_after);
    EXPECT_FLOAT_EQ(w.wvdepw(1, 1), c.depth);
    ASSERT_EQ(w.nfeat, c.nfeat);
    ASSERT_EQ(w.nbw, c.nbw);
    ASSERT_EQ(w.nmound, c.nmound);
    ASSERT_EQ(w.nrun, c.nrun);
    if (w.nfeat) {
      EXPECT_FLOAT_EQ(w.dfeat(1), c.listed);
    }
    if (w.nbw) {
      EXPECT_FLOAT_EQ(w.dbw(1), c.listed);
    }
    if (w.nmound) {
      EXPECT_FLOAT_EQ(w.zmound(1), c.listed);
    }
    if (w.nrun) {
      EXPECT_FLOAT_EQ(w.zrun(1), c.listed);
      EXPECT_EQ(w.irun(1), 2);
      EXPECT_EQ(w.jrun(1), 3);
      EXPECT_EQ(wave_opts.irs, 2);
    } else {
      EXPECT_EQ(wave_opts.irs, 0);
    }
  }
}

// The list entries keep the cell, the type and, for porous and permeable breakwaters, the
// depth before the structure; the depth of a cell listed twice builds on the first change.
TEST_F(StructureFile, ListsKeepCellTypeAndOldDepth) {
  grid(3, 4, 3.0f, 0.5f);
  read("4\n3 4 6 4.0\n1 2 3 1.0\n2 2 5\n3 4 6 6.0\n");
  const auto& w = wave_def;
  ASSERT_EQ(w.nbw, 3);
  EXPECT_EQ(w.ibw(1), 3);
  EXPECT_EQ(w.jbw(1), 4);
  EXPECT_EQ(w.kbw(1), 6);
  EXPECT_FLOAT_EQ(w.hbw0(1), 3.0f);
  EXPECT_EQ(w.kbw(2), 3);
  EXPECT_FLOAT_EQ(w.dbw(2), 1.0f);
  EXPECT_FLOAT_EQ(w.hbw0(3), 4.5f);              // the second record sees 4.5 m
  EXPECT_FLOAT_EQ(w.wvdepw(3, 4), 6.0f + 0.5f);  // max(6, 4.5) + 0.5
  ASSERT_EQ(w.nmound, 1);
  EXPECT_EQ(w.kmound(1), 5);
  EXPECT_EQ(w.imound(1), 2);
  EXPECT_EQ(w.jmound(1), 2);
  EXPECT_FLOAT_EQ(w.zmound(1), -2.5f);
  EXPECT_EQ(w.hmound.size(), 1);
  EXPECT_EQ(w.fmound.size(), 1);
}

// Summaries: one block per kind present, the counts on the label's line; type 9 counted in
// none; a coupled run writes the blocks into the diagnostic file too, the run-up label there
// without its two blanks.
TEST_F(StructureFile, SummariesOnConsoleAndDiagnosticFile) {
  grid(3, 4, 3.0f, 0.0f);
  run_def.runmode = 3;
  const std::string out =
      read("7\n1 1 1\n1 2 1\n2 2 2 1.0\n2 3 3 1.0\n3 3 6 4.0\n3 4 9 4.0\n1 4 4\n");
  auto count_after = [](const std::string& text, const std::string& label) {
    const auto p = text.find(label);
    if (p == std::string::npos) return -1;
    return std::stoi(text.substr(p + label.size(), 12));
  };
  EXPECT_NE(out.find(" \n*** Land/reef/trench feature ***\n   (need feature depth info,\n"
                     "    can be negative for land)\nTotal Struc 1 Cell(s)="),
            std::string::npos)
      << out;
  EXPECT_EQ(count_after(out, "Total Struc 1 Cell(s)="), 2);
  EXPECT_EQ(count_after(out, "Total Struc 2 Cell(s)=  "), 1);
  EXPECT_EQ(count_after(out, "Total Struc 3 Cell(s)="), 1);
  EXPECT_EQ(count_after(out, "Total Struc 6 Cell(s)="), 1);
  EXPECT_EQ(count_after(out, "Total Struc 7 Cell(s)="), -1);
  EXPECT_EQ(count_after(out, "Total Struc 4/5 Cell(s)="), 1);
  EXPECT_NE(out.find("*** Floating Breakwater ***\n    (need average draft\n"
                     "     < depth & > 0.05 m)\n"),
            std::string::npos);
  EXPECT_EQ(wave_def.nbw, 3);
  const std::string diag = diag_text();
  EXPECT_EQ(count_after(diag, "Total Struc 1 Cell(s)="), 2);
  // The run-up count stands two columns further right on the console than in the file.
  EXPECT_NE(out.find("Total Struc 2 Cell(s)=         1\n"), std::string::npos) << out;
  EXPECT_NE(diag.find("Total Struc 2 Cell(s)=       1\n"), std::string::npos) << diag;
  EXPECT_EQ(count_after(diag, "Total Struc 4/5 Cell(s)="), 1);
}

// Run-up records from the file: 80,000 are taken, the 80,001st stops the run with the limit's
// block.
TEST_F(StructureFile, RunupRecordLimit) {
  for (const int n : {80000, 80001}) {
    SCOPED_TRACE(n);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    grid(3, 4, 3.0f, 0.0f);
    put("case.struct", many(n, 2, -1.0f));
    wave_def.wvstrfile = (dir.path() / "case.struct").string();
    if (n == 80000) {
      quiet_output([] {
        wave_open_structures();
        wave_read_structures();
      });
      EXPECT_EQ(wave_def.nrun, 80000);
      EXPECT_FLOAT_EQ(wave_def.zrun(80000), -3.0f);
    } else {
      const std::string out = stop_output([] {
        wave_open_structures();
        wave_read_structures();
      });
      EXPECT_NE(out.find("It has a limit of total wave run-up cells  = 80000."), std::string::npos);
      EXPECT_NE(out.find("Please revise the data in *.struct file and re-run."), std::string::npos);
      EXPECT_NE(out.find("line 80002"), std::string::npos) << out;
    }
  }
}

// More than 4,000 cells of one kind stop the run; 4,000 are taken.
TEST_F(StructureFile, ListLimitOfOneKind) {
  struct Case {
    int n, type;
    float value;
    bool stops;
  };
  for (const Case c :
       {Case{4000, 1, -1.0f, false}, Case{4001, 1, -1.0f, true}, Case{4001, 3, 1.0f, true},
        Case{4001, 4, -1.0f, true}, Case{4001, 7, 2.0f, true}}) {
    SCOPED_TRACE(::testing::Message() << c.n << " of type " << c.type);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    grid(3, 4, 3.0f, 0.0f);
    put("case.struct", many(c.n, c.type, c.value));
    wave_def.wvstrfile = (dir.path() / "case.struct").string();
    auto go = [] {
      wave_open_structures();
      wave_read_structures();
    };
    if (!c.stops) {
      quiet_output(go);
      EXPECT_EQ(wave_def.nfeat, 4000);
      continue;
    }
    const std::string out = stop_output(go);
    EXPECT_NE(out.find("ERROR: More than 4000"), std::string::npos) << out;
    EXPECT_NE(out.find("case.struct, line 4002"), std::string::npos) << out;
  }
}

// A record outside the grid stops the run naming the file, the line and the values; j = 0
// given is outside too (the record is not passed over, which would drop its cell).
TEST_F(StructureFile, CellOutsideTheGridStops) {
  for (const char* rec : {"4 2 1 -1", "0 2 1 -1", "2 5 3 1.0", "2 -1 2 1.0", "3 5", "2 0 1 -5"}) {
    SCOPED_TRACE(rec);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    grid(3, 4, 3.0f, 0.0f);
    put("case.struct", std::string("2\n1 1 1 -1\n") + rec + "\n");
    wave_def.wvstrfile = (dir.path() / "case.struct").string();
    const std::string out = stop_output([] {
      wave_open_structures();
      wave_read_structures();
    });
    std::istringstream r(rec);
    int i = 0, j = 0;
    r >> i >> j;
    EXPECT_NE(out.find("ERROR: Structure cell outside the grid"), std::string::npos) << out;
    EXPECT_NE(
        out.find("case.struct, line 3: i = " + std::to_string(i) + ", j = " + std::to_string(j)),
        std::string::npos)
        << out;
    EXPECT_FLOAT_EQ(wave_def.wvdepw(1, 1), -1.0f);  // the record before it was applied
  }
}

// A value that is there but not a whole number or a number stops the run naming the file, the
// line and the item (a type written "3.0" would otherwise leave a land cell of -10 m).
TEST_F(StructureFile, RecordValueNotANumberStops) {
  struct Case {
    const char* record;
    const char* item;
  };
  for (const Case c : {Case{"2 3 3.0 1.5", "3.0"}, Case{"2 x 1 -5", "x"}, Case{"2.5 3 1 -1", "2.5"},
                       Case{"2 3 6 four", "four"}}) {
    SCOPED_TRACE(c.record);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    grid(3, 4, 3.0f, 0.0f);
    put("case.struct", std::string("2\n1 1 1 -1\n") + c.record + "\n");
    wave_def.wvstrfile = (dir.path() / "case.struct").string();
    const std::string out = stop_output([] {
      wave_open_structures();
      wave_read_structures();
    });
    EXPECT_NE(out.find("ERROR: Could not read the structure record"), std::string::npos) << out;
    EXPECT_NE(out.find("case.struct, line 3: \"" + std::string(c.item) + "\""), std::string::npos)
        << out;
    EXPECT_FLOAT_EQ(wave_def.wvdepw(2, 3), 3.0f);
  }
}

// Blank lines between the records are passed over, not counted as records: the two records of
// a count of 2 are read whole (cells (1, 1) and (2, 3) made land 1 m and 5 m high), and the
// line numbers of a stop count the blank lines. The count stands alone on its line.
TEST_F(StructureFile, BlankLinesAreNoRecordsAndTheCountStandsAlone) {
  grid(3, 4, 3.0f, 0.0f);
  read("2\n\n1 1 1 -1\n\n  \n2 3 1 -5\n\n");
  EXPECT_FLOAT_EQ(wave_def.wvdepw(1, 1), -1.0f);
  EXPECT_FLOAT_EQ(wave_def.wvdepw(2, 3), -5.0f);

  for (const char* text : {"2 7\n1 1 1 -1\n2 3 1 -5\n", "2,5\n1 1 1 -1\n2 3 1 -5\n"}) {
    SCOPED_TRACE(text);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    grid(3, 4, 3.0f, 0.0f);
    put("case.struct", text);
    wave_def.wvstrfile = (dir.path() / "case.struct").string();
    const std::string out = stop_output([] {
      wave_open_structures();
      wave_read_structures();
    });
    EXPECT_NE(out.find("ERROR: The count of cell records on line 1 of " + wave_def.wvstrfile +
                       " holds more values than it takes"),
              std::string::npos)
        << out;
  }
}

// A record is its line's first 180 columns: what stands after them is not read, while a
// comment after the values (a comma between two digits in it too) is let be and a units word or
// a number there stops the run naming the record and its line. A record may leave out its value
// (a land cell of type 1 is then 10 m high).
TEST_F(StructureFile, ARecordIsItsFirstColumnsAndEndsWithItsValues) {
  struct Case {
    std::string record;
    float depth;       // of cell (2, 3) when read
    const char* stop;  // the stop's text, or null
  };
  const std::string past_180 = "2 3 1 -5" + std::string(172, ' ') + " 9";
  ASSERT_EQ(past_180.find('9'), 181u);
  const Case cases[] = {
      {past_180, -5.0f, nullptr},
      {"2 3 1 -5 ! pier 1,2", -5.0f, nullptr},
      {"2 3 1", -10.0f, nullptr},
      {"2 3 1 -5 ft", 0.0f, "Structure record 2 on line 3 of {} takes no units word: ft"},
      {"2 3 1 -5" + std::string(160, ' ') + " 9", 0.0f,
       "Structure record 2 on line 3 of {} holds more values than it takes: 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    grid(3, 4, 3.0f, 0.0f);
    const std::string text = "2\n1 1 1 -1\n" + c.record + "\n";
    if (!c.stop) {
      read(text);
      EXPECT_FLOAT_EQ(wave_def.wvdepw(1, 1), -1.0f);
      EXPECT_FLOAT_EQ(wave_def.wvdepw(2, 3), c.depth);
      continue;
    }
    put("case.struct", text);
    wave_def.wvstrfile = (dir.path() / "case.struct").string();
    const std::string out = stop_output([] {
      wave_open_structures();
      wave_read_structures();
    });
    EXPECT_NE(out.find("ERROR: " + fmt::format(fmt::runtime(c.stop), wave_def.wvstrfile)),
              std::string::npos)
        << out;
  }
}

// Run-up cells found along the shoreline: cells between 3 m above and 5 cm below the water,
// row by row, with their height above the water; the file's run-up records are not used.
TEST_F(StructureFile, AutomaticRunupCells) {
  grid(3, 2, 2.0f, 0.0f);
  auto& w = wave_def;
  w.wvdepw(2, 1) = 0.04f;  // in
  w.wvdepw(3, 1) = 0.05f;  // out: not below 5 cm
  w.wvdepw(1, 2) = -3.0f;  // out: not above -3 m
  w.wvdepw(2, 2) = -2.9f;  // in
  w.wvdepw(3, 2) = -5.0f;  // out
  w.wvdmin = -5.0f;
  wave_opts.irunup = 1;
  const std::string out = read("1\n1 1 2 3.0\n");
  ASSERT_EQ(w.nrun, 2);
  EXPECT_EQ(w.irun(1), 2);
  EXPECT_EQ(w.jrun(1), 1);
  EXPECT_FLOAT_EQ(w.zrun(1), -0.04f);
  EXPECT_EQ(w.irun(2), 2);
  EXPECT_EQ(w.jrun(2), 2);
  EXPECT_FLOAT_EQ(w.zrun(2), 2.9f);
  EXPECT_FLOAT_EQ(w.wvdepw(1, 1), 2.0f);  // the file's record left alone
  EXPECT_NE(out.find("*** Automatic Runup trigger ***"), std::string::npos);
  EXPECT_EQ(out.find("WARNING"), std::string::npos);
  EXPECT_EQ(wave_opts.irs, 2);

  // A shoreline of over 80,000 cells gives 79,999 of them, with the warning.
  wave_def = WaveDef{};
  wave_opts = WaveOpts{};
  grid(300, 270, 0.0f, 0.0f);
  wave_def.wvdepw(300, 270) = -5.0f;
  wave_def.wvdmin = -5.0f;
  wave_opts.irunup = 1;
  const std::string big = read("0\n");
  EXPECT_EQ(wave_def.nrun, 79999);
  EXPECT_EQ(wave_def.irun(79999), 199);  // 266 full rows of 300, then 199 cells
  EXPECT_EQ(wave_def.jrun(79999), 267);
  EXPECT_NE(big.find("************ WARNING  WARNING  WARNING ************\n"), std::string::npos);
  EXPECT_NE(big.find("The total wave runup cells found is over the limit."), std::string::npos);

  // Without land below the water the file's records are used.
  wave_def = WaveDef{};
  wave_opts = WaveOpts{};
  grid(3, 2, 2.0f, 0.0f);
  wave_opts.irunup = 1;
  read("1\n1 1 2 3.0\n");
  ASSERT_EQ(wave_def.nrun, 1);
  EXPECT_FLOAT_EQ(wave_def.wvdepw(1, 1), -3.0f);
}

// Opening: a missing structure file gives no structures and no message, and is not created;
// an existing one is never changed; "struct.dat" of the working directory is read instead.
TEST_F(StructureFile, OpeningRules) {
  grid(3, 4, 3.0f, 0.0f);
  const fs::path named = dir.path() / "sub" / "named.struct";
  fs::create_directories(named.parent_path());
  wave_def.wvstrfile = named.string();
  std::string out = quiet_output([] {
    wave_open_structures();
    wave_read_structures();
  });
  EXPECT_FALSE(fs::exists(named));
  EXPECT_FALSE(fs::exists(dir.path() / "struct.dat"));
  EXPECT_EQ(out, "");
  EXPECT_EQ(wave_def.nfeat + wave_def.nbw + wave_def.nmound + wave_def.nrun, 0);

  // The sim file's structure file is taken; its text stays as it was.
  test::write_file(named, "1\n2 2 1 -1\n");
  quiet_output([] {
    wave_open_structures();
    wave_read_structures();
  });
  EXPECT_EQ(wave_def.nfeat, 1);
  EXPECT_FLOAT_EQ(wave_def.wvdepw(2, 2), -1.0f);
  EXPECT_EQ(test::read_file(named), "1\n2 2 1 -1\n");

  // "struct.dat" of the working directory goes before it; a coupled run notes it in the
  // diagnostic file as well.
  put("struct.dat", "1\n3 3 1 -2\n");
  wave_def.wvdepw.fill(3.0f);
  run_def.runmode = 3;
  out = quiet_output([] {
    wave_open_structures();
    wave_read_structures();
  });
  EXPECT_NE(out.find(" *** struct.dat FILE FOUND ***\n     Read struct.dat file\n \n"),
            std::string::npos)
      << out;
  EXPECT_EQ(wave_def.nfeat, 1);
  EXPECT_FLOAT_EQ(wave_def.wvdepw(3, 3), -2.0f);
  EXPECT_FLOAT_EQ(wave_def.wvdepw(2, 2), 3.0f);
  EXPECT_NE(diag_text().find(" *** struct.dat FILE FOUND ***\n     Read struct.dat file\n"),
            std::string::npos);

  // An empty "struct.dat" (as an earlier run may leave) means no structures; one that holds
  // anything must hold as many records as its count gives.
  run_def.runmode = 1;
  put("struct.dat", "");
  quiet_output([] {
    wave_open_structures();
    wave_read_structures();
  });
  EXPECT_EQ(wave_def.nfeat, 0);
  put("struct.dat", "2\n3 3 1 -2\n");
  const std::string short_file = stop_output([] {
    wave_open_structures();
    wave_read_structures();
  });
  EXPECT_NE(short_file.find("ERROR: The file struct.dat counts 2 cell records on line 1 but holds "
                            "1: it ends after line 2"),
            std::string::npos)
      << short_file;

  // Without a STRUC line of the sim file, a count that cannot be read gives no structures.
  fs::remove(dir.path() / "struct.dat");
  test::write_file(named, "none\n2 2 1 -1\n");
  wave_def.wvdepw.fill(3.0f);
  quiet_output([] {
    wave_open_structures();
    wave_read_structures();
  });
  EXPECT_EQ(wave_def.nfeat, 0);
  EXPECT_FLOAT_EQ(wave_def.wvdepw(2, 2), 3.0f);
}

// ---------------------------------------------------------------- per pass

class StructurePass : public test::WaveInputTest {
 protected:
  // A 3 x 4 grid passed as turned by imod, every cell 3 m deep.
  void pass(int imod) {
    test::size_wave_case(3, 4, 1, 1);
    auto& w = wave_def;
    w.imod = imod;
    const bool across = imod == 1 || imod == 3;
    w.ni = across ? 4 : 3;
    w.nj = across ? 3 : 4;
    wave_shape_pass(w.ni, w.nj);
    w.wvdcase.fill(3.0f);
    w.wvdxc.fill(10.0f);
    w.irowstr = 10000;
  }
  static void list_runup(int i, int j) {
    auto& w = wave_def;
    w.nrun = 1;
    w.irun.resize(1, i);
    w.jrun.resize(1, j);
    w.zrun.resize(1, 0.5f);
  }
  static void list_breakwater(int i, int j) {
    auto& w = wave_def;
    w.nbw = 1;
    w.ibw.resize(1, i);
    w.jbw.resize(1, j);
    w.kbw.resize(1, 3);
    w.dbw.resize(1, 1.0f);
    w.hbw0.resize(1, 0.0f);
  }
  static void list_mound(int i, int j, float crest) {
    auto& w = wave_def;
    w.nmound = 1;
    w.imound.resize(1, i);
    w.jmound.resize(1, j);
    w.kmound.resize(1, 4);
    w.zmound.resize(1, crest);
    w.hmound.resize(1, 0.0f);
    w.fmound.resize(1, 0);
  }
};

TEST_F(StructurePass, FirstStructureRowWithoutStructures) {
  pass(0);
  wave_place_mounds();
  EXPECT_EQ(wave_def.irowstr, 9999);
}

// The first structure row is the smallest pass row of any run-up, breakwater or mound cell,
// less one; a mound's pass depth is the water over its crest, 0.01 at least unless the cell
// is a run-up cell; its flag tells a water level falling along the march.
TEST_F(StructurePass, MoundDepthFlagAndFirstRow) {
  struct Case {
    int imod;
    float crest;
    bool runup_on_mound;
    int pi, pj;   // pass cell of the mound, grid cell (2, 3)
    float depth;  // its pass depth
    int flag;     // fmound
    int irowstr;
  };
  // Level 0.2 + eta 0.5 at the mound; eta 0.4 at grid i = 3, 0.6 at i = 1, 0.45 at j = 4,
  // 0.55 at j = 2.
  const Case cases[] = {
      {0, 1.0f, false, 2, 3, 0.01f, 1, 1},  // crest above the water, level falls to i = 3
      {0, 1.0f, true, 2, 3, -0.3f, 1, 1},   // the same on a run-up cell keeps -0.3
      {0, -2.0f, false, 2, 3, 2.7f, 1, 1},  // submerged crest
      {2, -2.0f, false, 2, 2, 2.7f, 0, 1},  // turned: next cell is i = 1, higher
      {1, -2.0f, false, 3, 2, 2.7f, 1, 2},  // along j: next cell j = 4, lower
      {3, -2.0f, false, 2, 2, 2.7f, 0, 1},  // along -j: next cell j = 2, higher
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "imod " << c.imod << " crest " << c.crest);
    wave_def = WaveDef{};
    pass(c.imod);
    auto& w = wave_def;
    w.wvtide = 0.2f;
    w.wvetaw.fill(0.5f);
    for (int j = 1; j <= 4; ++j) {
      w.wvetaw(3, j) = 0.4f;
      w.wvetaw(1, j) = 0.6f;
    }
    w.wvetaw(2, 4) = 0.45f;
    w.wvetaw(2, 2) = 0.55f;
    list_mound(2, 3, c.crest);
    if (c.runup_on_mound) list_runup(2, 3);
    wave_place_mounds();
    EXPECT_FLOAT_EQ(w.hmound(1), 0.2f + 0.5f - c.crest);
    EXPECT_FLOAT_EQ(w.wvdcase(c.pi, c.pj), c.depth);
    EXPECT_EQ(w.fmound(1), c.flag);
    EXPECT_EQ(w.irowstr, c.irowstr);
    float others = 0.0f;
    for (int i = 1; i <= w.ni; ++i)
      for (int j = 1; j <= w.nj; ++j)
        if (i != c.pi || j != c.pj) others += w.wvdcase(i, j);
    EXPECT_FLOAT_EQ(others, 3.0f * (w.ni * w.nj - 1));
  }

  // Run-up and breakwater cells count as well: grid row 3 is pass row 1 when turned.
  for (const int imod : {0, 2}) {
    wave_def = WaveDef{};
    pass(imod);
    list_runup(3, 1);
    list_breakwater(3, 4);
    wave_place_mounds();
    EXPECT_EQ(wave_def.irowstr, imod == 0 ? 2 : 0) << imod;
  }
}

// "block.dat": the listed cells dry up (but not in the offshore row) and are then flagged
// blocked, their walls opened into edges; without the file nothing changes.
TEST_F(StructurePass, BlockedCells) {
  test::size_wave_case(4, 6, 1, 1);
  auto& w = wave_def;
  w.wvdcase.fill(5.0f);
  quiet_output([] {
    wave_block_cells_depth();
    wave_cell_flags();
    wave_block_cells_flags();
  });
  EXPECT_EQ(w.blockfound, 0);
  EXPECT_EQ(w.wvmask(3, 3), 1);

  put("block.dat", "2\n1 2\n3 3\n");
  const std::string out = quiet_output([] {
    wave_block_cells_depth();
    wave_cell_flags();
    wave_block_cells_flags();
  });
  EXPECT_EQ(w.blockfound, 1);
  EXPECT_NE(out.find(" *** block.dat FILE FOUND ***\n     Read block cell file\n \n"),
            std::string::npos);
  EXPECT_FLOAT_EQ(w.wvdcase(1, 2), 5.0f);  // the offshore row keeps its depth
  EXPECT_EQ(w.wvmask(1, 2), -1);           // but is blocked
  EXPECT_FLOAT_EQ(w.wvdcase(3, 3), 0.0f);
  EXPECT_EQ(w.wvmask(3, 3), -1);
  EXPECT_EQ(w.wvmask(3, 4), 2);  // was a wall on its j-1 side
  EXPECT_EQ(w.wvmask(3, 2), 2);  // was a wall on its j+1 side
  EXPECT_EQ(w.wvmask(4, 3), 8);  // the cell behind keeps its wall
  EXPECT_EQ(w.wvmask(2, 3), 1);

  // A cell outside the pass grid stops the run.
  put("block.dat", "2\n1 2\n5 3\n");
  const std::string bad = stop_output([] { wave_block_cells_depth(); });
  EXPECT_NE(bad.find("ERROR: Blocked cell i = 5, j = 3 lies outside the grid of the pass "
                     "(4 x 6) in the blocked-cell file block.dat, line 3"),
            std::string::npos)
      << bad;
}

// ---------------------------------------------------------------- the march

class StructureRow : public test::WaveStateTest {
 protected:
  // A pass of ni x nj cells of depth h and width dx, three frequencies (0.1, 0.125, 0.15 Hz)
  // and one direction bin; every cell of the row holds energy e in the middle frequency.
  void row(int ni, int nj, float h, float dx, float e) {
    auto& w = wave_def;
    w.ni = ni;
    w.nj = nj;
    w.wvni = ni;
    w.wvnj = nj;
    w.wvnf = 3;
    w.wvnd1 = 1;
    w.wvnd = 1;
    w.wvdtheta = 0.1f;
    w.ipeak = 1;
    w.wvfreq.resize(3);
    w.wvfreq(1) = 0.1f;
    w.wvfreq(2) = 0.125f;
    w.wvfreq(3) = 0.15f;
    w.wvdcase.resize(ni, nj, h);
    w.wvmask.resize(ni, nj, 1);
    w.wvnin = ni + 1;
    w.wvnjn = nj + 1;
    w.wvdnode.resize(ni + 1, nj + 1, h);
    w.wvdxc.resize(ni, dx);
    w.wvdyc.resize(nj, dx);
    w.wvper.resize(ni, nj, 8.0f);
    w.wvhgt1.resize(ni, nj, 0.0f);
    w.wvsetup.resize(ni, nj, 0.0f);
    w.thmean.resize(nj, 0.0f);
    w.wvspec.resize(nj, 3, 1);
    w.wvk.resize(nj, 3, 1);
    w.erow.resize_bounds(1, nj, 0, 3);
    for (int j = 1; j <= nj; ++j) {
      w.wvspec(j, 2, 1) = e;
      w.erow(j, 0) = e;
      w.wvk(j, 1, 1) = 0.05f;
      w.wvk(j, 3, 1) = 0.2f;
    }
  }
  static void breakwater(int i, int j, int type, float c, float v) {
    auto& w = wave_def;
    w.nbw = 1;
    w.ibw.resize(1, i);
    w.jbw.resize(1, j);
    w.kbw.resize(1, type);
    w.dbw.resize(1, c);
    w.hbw0.resize(1, v);
  }
};

// A floating breakwater of 3 m draft across 10 m of water in a 10 m cell, waves of 8 s: the
// height behind it is (1 + X^2)^-1/2 = 0.802 of the height in front, with
// X = sinh(kh) dx k / cosh(k (h - c)) and k of linear theory.
TEST_F(StructureRow, FloatingBreakwaterTransmission) {
  const double k = test::dispersion_root(2.0 * 3.14159265358979 / 8.0, 10.0, 0.0, 9.806);
  ASSERT_NEAR(k, 0.08864, 1e-4);
  row(3, 4, 10.0f, 10.0f, 1.0f);
  auto& w = wave_def;
  for (int j = 1; j <= 4; ++j) w.wvk(j, 2, 1) = static_cast<float>(k);
  breakwater(2, 3, 3, 3.0f, 0.0f);
  wave_row_structures(1);  // not on row 1
  EXPECT_FLOAT_EQ(w.erow(3, 0), 1.0f);
  wave_row_structures(2);
  EXPECT_NEAR(std::sqrt(w.erow(3, 0)), 0.8020, 0.0005);
  EXPECT_NEAR(std::sqrt(w.wvspec(3, 2, 1)), 0.8020, 0.0005);
  EXPECT_FLOAT_EQ(w.erow(2, 0), 1.0f);
  EXPECT_FLOAT_EQ(w.erow(4, 0), 1.0f);

  // The period of the row before picks the frequency: 10 s takes k = 0.05 of 0.1 Hz.
  row(3, 4, 10.0f, 10.0f, 1.0f);
  breakwater(2, 3, 3, 3.0f, 0.0f);
  w.wvper(1, 3) = 10.0f;
  wave_row_structures(2);
  const double x = std::sinh(0.5) * 10.0 * 0.05 / std::cosh(0.35);
  EXPECT_NEAR(w.erow(3, 0), 1.0 / (1.0 + x * x), 1e-5);

  // On the offshore row the incident peak period is taken; on a pass along j the width across.
  row(3, 4, 10.0f, 10.0f, 1.0f);
  breakwater(1, 3, 3, 3.0f, 0.0f);
  w.wvtp = 1.0f / 0.15f;
  wave_row_structures(1);
  const double x3 = std::sinh(2.0) * 10.0 * 0.2 / std::cosh(1.4);
  EXPECT_NEAR(w.erow(3, 0), 1.0 / (1.0 + x3 * x3), 1e-5);

  row(4, 3, 10.0f, 10.0f, 1.0f);
  w.wvni = 3;
  w.wvnj = 4;
  w.imod = 1;
  w.wvdyc(2) = 20.0f;
  for (int j = 1; j <= 3; ++j) w.wvk(j, 2, 1) = static_cast<float>(k);
  breakwater(2, 3, 3, 3.0f, 0.0f);  // pass cell (3, 2)
  wave_row_structures(3);
  const double x1 = std::sinh(k * 10.0) * 20.0 * k / std::cosh(k * 7.0);
  EXPECT_NEAR(w.erow(2, 0), 1.0 / (1.0 + x1 * x1), 1e-5);
  EXPECT_FLOAT_EQ(w.erow(1, 0), 1.0f);
}

// Mound structures: Kt = 0.64 (Hp/dx)^0.31 + 0.4 max(0, v)/(Hp + 0.01) in 0.01..0.99 and the
// energy times Kt^2, unless the cell's height r = H/(Hp + 0.01) is above 0.9 (porous: divided
// by 1.25 r^2) or 1.01 (permeable: 1.5 r^2); type 8 and above pass the waves.
TEST_F(StructureRow, MoundStructureTransmission) {
  struct Case {
    int type, row;
    float v, hp, h;  // second value, height arriving (row before or incident), cell height
    double ratio;    // energy after / before, by hand
  };
  const Case cases[] = {
      {6, 2, 0.0f, 1.0f, 0.5f, 0.098256},  // Kt = 0.64 x 0.1^0.31 = 0.31346
      {6, 2, -1.0f, 1.0f, 0.5f, 0.098256},
      {6, 2, 0.0f, 1.0f, 1.0f, 0.81608},   // r = 0.990: 1 / (1.25 r^2)
      {7, 2, 0.0f, 1.0f, 1.0f, 0.098256},  // r <= 1.01
      {7, 2, 0.0f, 1.0f, 1.2f, 0.472269},  // r = 1.188: 1 / (1.5 r^2)
      {6, 2, 3.0f, 1.0f, 0.5f, 0.9801},    // Kt clipped at 0.99
      {9, 2, 0.0f, 1.0f, 0.5f, 1.0},
      {6, 1, 0.0f, 2.0f, 0.5f, 0.151008},  // offshore row: Hp = incident height, 0.2^0.31
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "type " << c.type << " row " << c.row << " v " << c.v << " H " << c.h);
    const float e = (c.h / 4.0f) * (c.h / 4.0f);
    row(3, 4, 3.0f, 10.0f, e);
    auto& w = wave_def;
    w.wvhfac = 4.0f;
    w.wvhs0 = c.hp;
    w.wvhgt1(1, 2) = c.hp;
    breakwater(c.row, 2, c.type, 4.0f, c.v);
    wave_row_structures(c.row);
    EXPECT_NEAR(w.erow(2, 0) / e, c.ratio, 1e-4 * c.ratio);
    EXPECT_NEAR(w.wvspec(2, 2, 1) / e, c.ratio, 1e-4 * c.ratio);
    EXPECT_FLOAT_EQ(w.erow(3, 0), e);
  }
}

// Beside a blocked cell an open edge cell takes the spectrum of its neighbour on the other
// side; cells within four of either side of the row are left alone.
TEST_F(StructureRow, OpenEdgesBesideBlockedCells) {
  row(3, 14, 5.0f, 10.0f, 0.0f);
  auto& w = wave_def;
  for (int j = 1; j <= 14; ++j) {
    w.erow(j, 0) = 10.0f * j;
    w.wvspec(j, 1, 1) = static_cast<float>(j);
  }
  auto& m = w.wvmask;
  m(2, 6) = 2;
  m(2, 7) = 0;  // dry on its j+1 side: takes cell 5
  m(2, 9) = 2;
  m(2, 8) = 0;  // dry on its j-1 side: takes cell 10
  m(2, 3) = 2;
  m(2, 4) = 0;  // too near the side
  m(2, 12) = 2;
  m(2, 13) = 0;  // too near the side
  wave_blocked_edges(2);
  EXPECT_FLOAT_EQ(w.erow(6, 0), 50.0f);
  EXPECT_FLOAT_EQ(w.wvspec(6, 1, 1), 5.0f);
  EXPECT_FLOAT_EQ(w.erow(9, 0), 100.0f);
  EXPECT_FLOAT_EQ(w.wvspec(9, 1, 1), 10.0f);
  for (const int j : {3, 5, 7, 8, 10, 12}) EXPECT_FLOAT_EQ(w.erow(j, 0), 10.0f * j) << j;
}

// Overtopping of a mound in pass row 3 while row 2 is processed: set-up 0.1 m and height H in
// front of it.
TEST_F(StructureRow, OvertoppingOfMounds) {
  struct Case {
    const char* what;
    int kind, imod;
    float level, h, crest_depth, behind, flag_value;
    float crest_after, behind_after, spill;  // depths of rows 3, 4 and 5..6
    float corner;                            // nodes (3, 2), (3, 3)
  };
  const float land = -2.0002f;
  const Case cases[] = {
      // dry crest: 0.89 H + L and 0.38 H behind (L = 0.1 - 0.3)
      {"kind 4 dry crest", 4, 0, -0.3f, 1.0f, 0.01f, land, 0, 0.69f, 0.38f, 0.38f, 0.35f},
      {"kind 4 turned pass", 4, 2, -0.3f, 1.0f, 0.01f, land, 0, 0.69f, 0.38f, 0.38f, 0.35f},
      {"kind 5 dry crest", 5, 0, -0.3f, 1.0f, 0.01f, land, 0, 0.53f, 0.27f, 0.27f, 0.27f},
      // crest far above: R = 1.0 / 1.01, H/5/R and H/20/R
      {"kind 4 high crest", 4, 0, -1.1f, 1.0f, 0.01f, land, 0, 0.202f, 0.38f, 0.38f, 0.106f},
      {"kind 5 high crest", 5, 0, -1.1f, 1.0f, 0.01f, land, 0, 0.0505f, 0.27f, 0.27f, 0.03025f},
      // small waves: R = 0.01 / 0.03 <= 0.5 gives 0.01
      {"kind 4 small", 4, 0, -0.11f, 0.02f, 0.01f, land, 0, 0.01f, 0.0076f, 0.0076f, 0.01f},
      // submerged crest 0.5 m: raised by 0.5 H min(1, 0.5 H / 0.5) and the cell behind to it
      {"submerged", 4, 0, 0.4f, 1.0f, 0.5f, 0.8f, 0, 1.0f, 1.0f, land, 1.0f},
      {"submerged, level falls", 4, 0, 0.4f, 1.0f, 0.5f, 0.8f, 1, 1.0f, 0.8f, land, 0.9f},
      {"deep crest", 4, 0, 1.9f, 1.0f, 2.0f, 3.0f, 0, 2.125f, 3.0f, land, 2.5625f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    row(7, 3, 0.0f, 10.0f, 0.0f);
    auto& w = wave_def;
    w.imod = c.imod;
    auto& d = w.wvdcase;
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 3; ++j) d(i, j) = 5.0f;
    for (int i = 3; i <= 7; ++i)
      for (int j = 1; j <= 3; ++j) d(i, j) = land;
    d(6, 2) = 2.0f;  // the spill stops at a wet cell
    d(3, 2) = c.crest_depth;
    d(4, 2) = c.behind;
    w.wvdnode.fill(0.2f);
    w.wvdnode(4, 3) = 0.5f;
    w.wvsetup(2, 2) = 0.1f;
    w.wvhgt1(2, 2) = c.h;
    w.nmound = 1;
    // grid cell of pass cell (3, 2): (3, 2), or (5, 2) when turned by 180 degrees
    w.imound.resize(1, c.imod == 2 ? 5 : 3);
    w.jmound.resize(1, 2);
    w.kmound.resize(1, c.kind);
    w.hmound.resize(1, c.level);
    w.fmound.resize(1, static_cast<int>(c.flag_value));
    wave_row_overtopping(1);  // the mound is not behind row 1
    EXPECT_FLOAT_EQ(d(3, 2), c.crest_depth);
    wave_row_overtopping(2);
    EXPECT_NEAR(d(3, 2), c.crest_after, 1e-4);
    EXPECT_NEAR(d(4, 2), c.behind_after, 1e-4);
    EXPECT_NEAR(d(5, 2), c.behind <= 0.01f ? c.spill : land, 1e-4);
    EXPECT_FLOAT_EQ(d(6, 2), 2.0f);
    EXPECT_FLOAT_EQ(d(7, 2), land);
    EXPECT_FLOAT_EQ(d(4, 1), land);
    EXPECT_NEAR(w.wvdnode(3, 2), c.corner, 1e-4);
    EXPECT_NEAR(w.wvdnode(3, 3), c.corner, 1e-4);
    EXPECT_NEAR(w.wvdnode(4, 2), std::max(0.2f, c.corner), 1e-4);
    EXPECT_NEAR(w.wvdnode(4, 3), std::max(0.5f, c.corner), 1e-4);
    EXPECT_FLOAT_EQ(w.wvdnode(5, 2), 0.2f);
  }
}

// ---------------------------------------------------------------- a whole run

class StructureRun : public test::WaveProgramRun {};

// Waves of 8 s, 0.5 m, along a flat 10 m channel of 10 m cells with a floating breakwater of
// 3 m draft across it at row 15: behind it the height is 0.802 of the height in front.
TEST_F(StructureRun, FloatingBreakwaterAcrossAChannel) {
  const fs::path dir = fs::current_path();
  test::write_file(dir / "run.sim",
                   "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n"
                   "STRUC run.struct\nWAVE  run_wavfld\nPLOV  run.h5\n");
  test::write_file(dir / "run.opt",
                   "1       !iprp\n0       !icur\n0       !irs\n0       !iplov\n"
                   "0       !iview\n2       !iwvb\n");
  const int ni = 30, nj = 5;
  std::ostringstream dep, st;
  dep << ni << " " << nj << " 10.0\n";
  for (int j = nj; j >= 1; --j)
    for (int i = 1; i <= ni; ++i) dep << "10.0" << (i < ni ? " " : "\n");
  test::write_file(dir / "run.dep", dep.str());
  st << nj << "\n";
  for (int j = 1; j <= nj; ++j) st << "15 " << j << " 3 3.0\n";
  test::write_file(dir / "run.struct", st.str());
  const double pi = 3.14159265358979, f = 0.125, df = 0.025, dth = 5.0 * pi / 180.0;
  const double dens = (0.5 / 4.0) * (0.5 / 4.0) / (df * dth);
  std::ostringstream spc;
  spc << "3 35\n" << f - df << " " << f << " " << f + df << "\n1 0.0 0.0 " << f << " 0.0\n";
  for (int k = 1; k <= 3; ++k)
    for (int d = 1; d <= 35; ++d) spc << (k == 2 && d == 18 ? dens : 0.0) << (d < 35 ? " " : "\n");
  test::write_file(dir / "run.spc", spc.str());

  std::string console;
  ASSERT_EQ(test::run_program((dir / "run.sim").string(), console), 0) << console;
  EXPECT_NE(console.find("*** Floating Breakwater ***"), std::string::npos);
  EXPECT_EQ(test::read_file(dir / "run.struct"), st.str());
  const auto& w = wave_def;
  EXPECT_EQ(w.irowstr, 14);
  const double front = w.wvhgt1(14, 3), behind = w.wvhgt1(15, 3), far = w.wvhgt1(25, 3);
  EXPECT_NEAR(front, 0.5, 0.02);
  EXPECT_NEAR(behind / front, 0.802, 0.02 * 0.802);
  EXPECT_NEAR(far / front, 0.802, 0.02 * 0.802);
}

}  // namespace
}  // namespace zor
