// A case run again in its own folder: a run that starts at 0 h from an initial-condition file
// continues nothing of the run before it, so it gives the results of a run in a fresh folder
// (a changed card takes effect, an unchanged case repeats its files), while a hot start at a
// later time still continues the files. And an initial-condition file with a damaged dataset
// stops the run instead of starting it from rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/run_lock.h"
#include "plov/plov_binding.h"
#include "support/h5_damage.h"
#include "support/held_lock.h"
#include "support/plov_records.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// The outputs of the dam-break example: its two solution files and its three series.
const char* const kSolutionFiles[] = {"dambreak_wse.h5", "dambreak_vel.h5"};
const char* const kSeriesFiles[] = {"dambreak_eta.txt", "dambreak_u.txt", "dambreak_v.txt"};

// What a run left in its folder, read back by content.
struct Outputs {
  test::RunRecords solution;                  // file -> dataset
  std::map<std::string, std::string> series;  // file -> text
};

using test::HeldLock;

class ReRun : public test::RunTest {
 protected:
  // A copy of the dam-break example in folder `name` of the test directory.
  fs::path copy_example(const std::string& name) {
    const fs::path src =
        (fs::path(ZOR_TEST_DATA_DIR) / "../../examples/dambreak").lexically_normal();
    const fs::path to = dir.path() / name;
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(src))
      if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
    return to;
  }
  // The example's card file with its Manning's n replaced by `n`.
  static void set_manning(const fs::path& folder, const std::string& n) {
    std::string cards = test::read_file(folder / "dambreak.zrcards");
    const std::string card = "MANNINGS_N_CONSTANT 0.025";
    const auto at = cards.find(card);
    ASSERT_NE(at, std::string::npos);
    cards.replace(at, card.size(), "MANNINGS_N_CONSTANT " + n);
    test::write_file(folder / "dambreak.zrcards", cards);
  }
  // Adds `cards` to the card file before its END_PARAMETERS; returns the new text.
  static std::string add_cards(const fs::path& card, const std::string& cards) {
    std::string text = test::read_file(card);
    text.replace(text.find("END_PARAMETERS"), 14, cards + "END_PARAMETERS");
    test::write_file(card, text);
    return text;
  }
  int run(const fs::path& card) { return test::run_program(card.string(), console); }
  // Runs the card file while another program holds `file` with its lock, when `held`.
  int run_held(const fs::path& card, const fs::path& file, bool held) {
    std::optional<HeldLock> lock;
    if (held) {
      lock.emplace(file);
      EXPECT_TRUE(lock->held()) << file;
    }
    return run(card);
  }
  static Outputs outputs(const fs::path& folder) {
    Outputs o;
    for (const char* f : kSolutionFiles)
      o.solution[f] = test::read_all_records((folder / f).string());
    for (const char* f : kSeriesFiles) o.series[f] = test::read_file(folder / f);
    return o;
  }
  // Every dataset of the solution files with the same times and values, bit for bit, and the
  // same series text.
  static void expect_same(const Outputs& a, const Outputs& b) {
    for (const auto& [file, datasets] : a.solution) EXPECT_FALSE(datasets.empty()) << file;
    test::expect_same_records(a.solution, b.solution);
    for (const auto& [file, text] : a.series) {
      SCOPED_TRACE(file);
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(b.series.at(file), text);
    }
  }

  std::string console;
};

// The example runs 2 min in steps of 2 s and writes every 30 s: records at 0, 30, 60, 90 and
// 120 s. Run again unchanged, its files are the same; run again with another Manning's n,
// they are those of a run with that n in a fresh folder, and differ from the first run's.
TEST_F(ReRun, DamBreakAgainInItsFolderGivesTheResultsOfAFreshFolder) {
  const fs::path a = copy_example("a"), b = copy_example("b");
  ASSERT_EQ(run(a / "dambreak.zrcards"), 0) << console;
  const Outputs first = outputs(a);
  const auto& wse = first.solution.at("dambreak_wse.h5").at("Simulation/Water_Elevation");
  ASSERT_EQ(wse.times.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(wse.times[k], k * 30.0 / 3600.0, 1e-6);

  ASSERT_EQ(run(a / "dambreak.zrcards"), 0) << console;
  // The run names what it replaces.
  const std::string warning = " WARNING: The run starts at 0 h from " +
                              (a / "dambreak_init.h5").string() +
                              ": it continues no earlier run,\n"
                              "   and these output files of an earlier run are replaced:\n";
  EXPECT_NE(console.find(warning), std::string::npos) << console;
  for (const char* f : {"dambreak_wse.h5", "dambreak_vel.h5", "dambreak_eta.txt"})
    EXPECT_NE(console.find("     " + (a / f).string() + "\n"), std::string::npos) << f;
  EXPECT_EQ(console.find("Using last output time"), std::string::npos);
  {
    SCOPED_TRACE("unchanged");
    expect_same(first, outputs(a));
  }

  set_manning(a, "0.04");
  set_manning(b, "0.04");
  ASSERT_EQ(run(a / "dambreak.zrcards"), 0) << console;
  ASSERT_EQ(run(b / "dambreak.zrcards"), 0) << console;
  EXPECT_EQ(console.find("are replaced"), std::string::npos) << console;  // nothing to replace
  const Outputs again = outputs(a);
  {
    SCOPED_TRACE("Manning's n 0.04");
    expect_same(outputs(b), again);
  }
  // The rougher bed has slowed the front: the card took effect.
  const auto& vel0 = first.solution.at("dambreak_vel.h5").at("Simulation/Current_Velocity");
  const auto& vel1 = again.solution.at("dambreak_vel.h5").at("Simulation/Current_Velocity");
  ASSERT_EQ(vel1.values.size(), vel0.values.size());
  EXPECT_NE(vel1.values, vel0.values);
}

// A file of the name of the example's water-level output left in the folder. A run killed
// while it created the file (by a version that made it under its own name) left its first
// bytes: the HDF5 signature and a cut header, whose superblock records an end beyond the bytes
// there are, and which HDF5 cannot open. The run from 0 h replaces such a file with a warning
// naming it when what is there shows the root of a PLOV file, and an empty one quietly; its
// temporary file of an earlier killed creation goes too. Every other file stops the run
// untouched, the reason named: a file that opens and is no PLOV file (an HDF5 file without the
// PLOV file type), one that is no HDF5 file at all, a file too short to show what it is, a file
// cut short whose bytes do not show a PLOV root (another program's HDF5 file cut by an
// interrupted copy), a whole HDF5 file that this HDF5 library cannot open (a newer superblock
// version, a damaged header), and any of these or a PLOV file of an earlier run while another
// program holds it open with its lock.
TEST_F(ReRun, FileLeftUnderTheOutputsNameIsReplacedOnlyWhenCutShort) {
  const fs::path fresh = copy_example("fresh");
  ASSERT_EQ(run(fresh / "dambreak.zrcards"), 0) << console;
  const Outputs expected = outputs(fresh);
  // The first bytes of a PLOV file as the library makes it.
  const fs::path whole = dir.path() / "whole.h5";
  hid_t fid = -1;
  ASSERT_GE(plov::pvCreateFile(whole.string().c_str(), &fid, true), 0);
  ASSERT_GE(plov::pvCloseFile(fid), 0);
  const std::string header = test::read_file(whole);
  ASSERT_GT(header.size(), 200u);
  ASSERT_EQ(header.compare(0, 8, "\x89HDF\r\n\x1a\n"), 0);
  const fs::path not_plov = dir.path() / "not_plov.h5";
  fs::copy_file(whole, not_plov);
  ASSERT_EQ(test::damage_h5(not_plov.string(), {{"File Type", 1, ""}}), "");
  // A whole file whose superblock is of a version this HDF5 does not know (byte 8), as a
  // later HDF5 may write; and one whose header past the superblock is overwritten with zeros,
  // its length as its superblock records it.
  std::string newer = header;
  newer[8] = 9;
  std::string damaged = header;
  for (std::size_t k = 96; k < 160; ++k) damaged[k] = '\0';
  const std::string earlier_output = test::read_file(fresh / "dambreak_wse.h5");
  const std::string other = test::read_file(not_plov);
  // The bytes up to the end of the file type's text, the last thing the creation writes but
  // the file version.
  const std::size_t file_type_end = header.find("Plov") + 4;
  ASSERT_LT(file_type_end, header.size());

  const char* const kCutShort = "cannot be opened: it begins as a PLOV file";
  const char* const kNotPlov = "It is not a PLOV file.";
  const char* const kUnopened =
      "cannot open, and nothing that can be read of it shows it a PLOV file cut short";
  const char* const kHeld = "It is a PLOV file that another program holds open";
  struct Row {
    const char* label;
    std::string bytes;  // the file left under the output's name
    bool held;          // held open by another program with an exclusive lock
    bool replaced;
    const char* printed;  // console text of the run
  };
  const std::vector<Row> rows = {
      {"a PLOV file cut short after its file type", header.substr(0, file_type_end), false, true,
       kCutShort},
      // Cut short, but what is there does not show the root of a PLOV file.
      {"signature and a cut header", header.substr(0, 96), false, false, kUnopened},
      {"an HDF5 file of another kind cut to 60 %", other.substr(0, other.size() * 6 / 10), false,
       false, kUnopened},
      {"empty", "", false, true, ""},
      {"an earlier run's output", earlier_output, false, true, ""},
      {"the signature cut", header.substr(0, 5), false, false, kUnopened},
      {"a newer superblock", newer, false, false, kUnopened},
      {"a damaged header", damaged, false, false, kUnopened},
      {"an HDF5 file of another kind", test::read_file(not_plov), false, false, kNotPlov},
      {"a text file", "water levels by hand\n", false, false, kNotPlov},
      {"an HDF5 file of another kind, held open", test::read_file(not_plov), true, false, kNotPlov},
      {"an earlier run's output, held open", earlier_output, true, false, kHeld},
      {"a newer superblock, held open", newer, true, false, kUnopened},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const fs::path a = copy_example(std::string("a_") + std::to_string(&row - rows.data()));
    const fs::path left = a / "dambreak_wse.h5";
    test::write_file(left, row.bytes);
    test::write_file(a / "dambreak_wse.h5.partial", header.substr(0, 40));
    const int status = run_held(a / "dambreak.zrcards", left, row.held);
    if (*row.printed != '\0') {
      EXPECT_NE(console.find(row.printed), std::string::npos) << console;
    }
    if (!row.replaced) {
      EXPECT_EQ(status, 1) << console;
      EXPECT_NE(console.find("ERROR: Could not access output file " + left.string()),
                std::string::npos)
          << console;
      EXPECT_EQ(test::read_file(left), row.bytes);
      continue;
    }
    ASSERT_EQ(status, 0) << console;
    EXPECT_NE(console.find(left.string()), std::string::npos) << console;
    expect_same(expected, outputs(a));
    EXPECT_FALSE(fs::exists(a / "dambreak_wse.h5.partial"));
    EXPECT_FALSE(fs::exists(a / "dambreak_vel.h5.partial"));
  }
}

// Every output the run will write is probed at the set-up, before any file is deleted, cut or
// created: a refused file stops the run untouched, the reason named, and the earlier run's
// solution file beside it stays as it was. The hot-start output is replaced whole at each
// write, so only a hot-start file (or an empty file, or a PLOV file cut short) may stand under
// its name; no output may name an input of the run, the initial-condition file among them.
TEST_F(ReRun, EveryOutputIsProbedBeforeAnyFileIsTouched) {
  const fs::path prep = copy_example("prep");
  add_cards(prep / "dambreak.zrcards", "HOT_START_TIME 1 min\n");
  ASSERT_EQ(run(prep / "dambreak.zrcards"), 0) << console;
  const std::string hot_start = test::read_file(prep / "Hot_Start.h5");
  const std::string earlier_output = test::read_file(prep / "dambreak_wse.h5");
  const fs::path not_plov = dir.path() / "not_plov.h5";
  fs::copy_file(prep / "dambreak_vel.h5", not_plov);
  ASSERT_EQ(test::damage_h5(not_plov.string(), {{"File Type", 1, ""}}), "");
  const std::string other = test::read_file(not_plov);

  const char* const kHot = "HOT_START_TIME 1 min\n";
  const char* const kInput = "It is an input file of this run.";
  struct Row {
    const char* label;
    std::string cards;  // added before END_PARAMETERS
    const char* file;   // the file left under the output's name (empty: the folder's own)
    std::optional<std::string> bytes;
    bool held;
    const char* stop;     // the reason printed; empty: the run goes on
    bool folder = false;  // a folder stands under the output's name
  };
  const std::vector<Row> rows = {
      {"a user's HDF5 file under the velocity output", "", "dambreak_vel.h5", other, false,
       "It is not a PLOV file."},
      {"a user's HDF5 file under the velocity output, held", "", "dambreak_vel.h5", other, true,
       "It is not a PLOV file."},
      {"a user's HDF5 file cut short under the velocity output", "", "dambreak_vel.h5",
       other.substr(0, other.size() * 6 / 10), false, "nothing that can be read of it shows"},
      {"the water-level output naming the grid file", "WSE_OUT_FILE dambreak_grid.h5\n",
       "dambreak_grid.h5", std::nullopt, false, kInput},
      {"a folder under a series file's name", "", "dambreak_u.txt", std::nullopt, false,
       "It is not a file (a folder or a device).", true},
      {"a folder under a save-point file's name",
       "HYDRO_OUTPUT_INTERVAL 30.0 sec\nSAVE_POINT \"Upstream\" 0 52.5 7.5 HYDRO\n",
       "dambreak_eta.sp", std::nullopt, false, "It is not a file (a folder or a device).", true},
      {"a folder under the Tecplot history's name", "GLOBAL_TECPLOT_FILES ON\n",
       "dambreak_tecplot.his", std::nullopt, false, "It is not a file (a folder or a device).",
       true},
      {"a user's HDF5 file under the hot-start name", kHot, "Hot_Start.h5", other, false,
       "It is not a PLOV file."},
      {"a user's HDF5 file under the hot-start name, held", kHot, "Hot_Start.h5", other, true,
       "It is not a PLOV file."},
      {"a PLOV file that is no hot-start file", kHot, "Hot_Start.h5", earlier_output, false,
       "It is a PLOV file but no hot-start file"},
      {"a user's HDF5 file cut short under the hot-start name", kHot, "Hot_Start.h5",
       other.substr(0, other.size() * 6 / 10), false, "nothing that can be read of it shows"},
      {"the hot-start output naming the initial-condition file",
       std::string(kHot) + "HOT_START_OUTPUT_FILE dambreak_init.h5\n", "dambreak_init.h5",
       std::nullopt, false, kInput},
      {"the hot-start output naming the grid file",
       std::string(kHot) + "HOT_START_OUTPUT_FILE dambreak_grid.h5\n", "dambreak_grid.h5",
       std::nullopt, false, kInput},
      {"the water-level output naming the initial-condition file",
       "WSE_OUT_FILE dambreak_init.h5\n", "dambreak_init.h5", std::nullopt, false, kInput},
      {"a user's HDF5 file under the statistics name", "FLOW_STATISTICS 0 0.02 0.01\n",
       "dambreak_stat.h5", other, false, "It is not a PLOV file."},
      {"an earlier run's hot-start file", kHot, "Hot_Start.h5", hot_start, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const fs::path a = copy_example("p_" + std::to_string(&row - rows.data()));
    add_cards(a / "dambreak.zrcards", row.cards);
    test::write_file(a / "dambreak_wse.h5", earlier_output);
    const fs::path left = a / row.file;
    if (row.bytes) test::write_file(left, *row.bytes);
    if (row.folder) fs::create_directories(left);
    const std::string before = row.folder ? "" : test::read_file(left);
    const int status = run_held(a / "dambreak.zrcards", left, row.held);
    if (*row.stop == '\0') {
      ASSERT_EQ(status, 0) << console;
      // The earlier hot-start file was replaced by this run's of 1 min.
      const test::Records r =
          test::read_records((a / "Hot_Start.h5").string(), "Datasets/Water_Pressure");
      ASSERT_EQ(r.times.size(), 1u) << r.error;
      EXPECT_NEAR(r.times[0], 1.0 / 60.0, 1.0e-9);
      continue;
    }
    EXPECT_EQ(status, 1) << console;
    EXPECT_NE(console.find("ERROR: Could not access output file " + left.string()),
              std::string::npos)
        << console;
    EXPECT_NE(console.find(row.stop), std::string::npos) << console;
    if (row.folder)
      EXPECT_TRUE(fs::is_directory(left));
    else
      EXPECT_EQ(test::read_file(left), before);
    EXPECT_EQ(test::read_file(a / "dambreak_wse.h5"), earlier_output);
  }
}

// A chain of runs in one folder: the run continued from the hot-start file Hot_Start.h5 of
// the run before writes its own hot-start file under the same name. It reads the file whole
// at its start, and its first hot-start write (at 1.5 min) replaces it.
TEST_F(ReRun, HotStartFileOfAChainIsReplacedAtItsFirstWrite) {
  const fs::path a = copy_example("chain");
  std::string cards = add_cards(a / "dambreak.zrcards", "HOT_START_TIME 1 min\n");
  ASSERT_EQ(run(a / "dambreak.zrcards"), 0) << console;
  const std::string start_card =
      "INITIAL_CONDITION_FILE dambreak_init.h5\nINITIAL_CONDITION_TIME 0.0\n";
  ASSERT_NE(cards.find(start_card), std::string::npos);
  cards.replace(cards.find(start_card), start_card.size(), "INITIAL_CONDITION_FILE Hot_Start.h5\n");
  cards.replace(cards.find("HOT_START_TIME 1 min"), 20, "HOT_START_TIME 1.5 min");
  test::write_file(a / "dambreak.zrcards", cards);
  ASSERT_EQ(run(a / "dambreak.zrcards"), 0) << console;
  EXPECT_EQ(console.find("Could not access"), std::string::npos) << console;
  const test::Records r =
      test::read_records((a / "Hot_Start.h5").string(), "Datasets/Water_Pressure");
  ASSERT_EQ(r.times.size(), 1u) << r.error;
  EXPECT_NEAR(r.times[0], 1.5 / 60.0, 1.0e-9);
}

// Another run going on that writes an output file of this run (a second card file naming the
// same water-level file, or a second case of the folder with the folder's hot-start file): this
// run stops before it writes anything, naming the file, and every output stays as it was. Once
// the other run has ended, the run goes; a lock file that a killed run left blocks nothing, and
// no lock file is left behind.
TEST_F(ReRun, OutputOfAnotherRunGoingOnStopsTheRun) {
  struct Row {
    const char* label;
    const char* cards;  // added to the second card file
    const char* held;   // the output the other run writes
  };
  const Row rows[] = {
      {"the water-level file named by another card file", "WSE_OUT_FILE dambreak_wse.h5\n",
       "dambreak_wse.h5"},
      {"the folder's hot-start file", "HOT_START_TIME 1 min\n", "Hot_Start.h5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const fs::path a = copy_example(std::string("o_") + std::to_string(&row - rows));
    add_cards(a / "dambreak.zrcards", "HOT_START_TIME 1 min\n");
    ASSERT_EQ(run(a / "dambreak.zrcards"), 0) << console;
    fs::copy_file(a / "dambreak.zrcards", a / "again.zrcards");
    add_cards(a / "again.zrcards", row.cards);
    // The folder's files but its diagnostic file and the other run's lock file.
    auto files = [&a] {
      std::map<std::string, std::string> m;
      for (const auto& e : fs::directory_iterator(a))
        if (e.path().filename() != "ZOR_DIAG.txt" && e.path().extension() != ".lock")
          m[e.path().filename()] = test::read_file(e);
      return m;
    };
    const auto before = files();
    {
      const HeldLock other(a / row.held, HeldLock::By::run);
      ASSERT_TRUE(other.held());
      EXPECT_EQ(run(a / "again.zrcards"), 1) << console;
      EXPECT_NE(
          console.find("ERROR: Another run writes the output file " + (a / row.held).string()),
          std::string::npos)
          << console;
      const auto after = files();
      for (const auto& [name, bytes] : before) {
        ASSERT_EQ(after.count(name), 1u) << name;
        EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
      }
      for (const auto& [name, bytes] : after) EXPECT_EQ(before.count(name), 1u) << name << " made";
    }
    // A lock file left by a run that was killed: its lock went with the run.
    test::write_file(a / (std::string(row.held) + ".lock"), kOutputLockMark);
    EXPECT_EQ(run(a / "again.zrcards"), 0) << console;
    for (const auto& e : fs::directory_iterator(a))
      EXPECT_NE(e.path().extension(), ".lock") << e.path();
  }
}

// A run of the case going on in its folder (another process holding its card file, as a run
// does while it lasts): a second run of the case stops before it writes anything, naming the
// card file, and leaves the first run's solution files, series and diagnostic file as they were.
TEST_F(ReRun, SecondRunOfACaseGoingOnLeavesItsFiles) {
  const fs::path a = copy_example("a");
  ASSERT_EQ(run(a / "dambreak.zrcards"), 0) << console;
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator(a)) before[e.path().filename()] = test::read_file(e);
  ASSERT_EQ(before.count("ZOR_DIAG.txt"), 1u);
  EXPECT_EQ(run_held(a / "dambreak.zrcards", a / "dambreak.zrcards", true), 1);
  EXPECT_NE(
      console.find("ERROR: Another run of " + (a / "dambreak.zrcards").string() + " is going on"),
      std::string::npos)
      << console;
  std::map<std::string, std::string> after;
  for (const auto& e : fs::directory_iterator(a)) after[e.path().filename()] = test::read_file(e);
  EXPECT_EQ(after, before);
  // Once the other run has ended, the case runs.
  EXPECT_EQ(run(a / "dambreak.zrcards"), 0) << console;
}

// A byte changed in the water levels of the example's initial-condition file: the run stops
// with exit status 1, naming the file and the dataset, and writes no solution.
TEST_F(ReRun, DamagedInitialConditionStopsTheRun) {
  const fs::path a = copy_example("a");
  const fs::path init = a / "dambreak_init.h5";
  std::string bytes = test::read_file(init);
  // Twenty levels of 1.0 m in a row are the west half of the values.
  std::string ones;
  const float one = 1.0f;
  for (int k = 0; k < 20; ++k) ones.append(reinterpret_cast<const char*>(&one), sizeof one);
  const auto at = bytes.find(ones);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 41] = static_cast<char>(bytes[at + 41] ^ 0x01);
  test::write_file(init, bytes);

  EXPECT_EQ(run(a / "dambreak.zrcards"), 1);
  EXPECT_NE(console.find("ERROR: Unable to read dataset Datasets/Water_Elevation of Hot Start "
                         "File: " +
                         init.string()),
            std::string::npos)
      << console;
  EXPECT_EQ(console.find("Setting water level to zero"), std::string::npos);
  EXPECT_FALSE(fs::exists(a / "dambreak_wse.h5"));
}

}  // namespace
}  // namespace zor
