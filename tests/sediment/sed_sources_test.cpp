// Sediment series of the boundary strings and of the sediment cell-string cards: which strings
// get a record, in which order, with which cells, faces and rates, where a card's file is
// looked for, and what stops the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "boundary/bnd_def.h"
#include "forcing/bnd_file_fixtures.h"
#include "sediment/feature.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

using Reals = std::vector<std::pair<std::string, std::vector<float>>>;
using Ints = std::vector<std::pair<std::string, std::vector<int>>>;
constexpr int kSrcEast = kEast;

// The bay grid (10 x 5 cells, cell 10 the south-east corner) with full-grid ids shifted by
// 100, the sediment card file bay.zrcards in a temporary directory, one size class.
class SedSources : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_bay_grid(100);
    SED_DEFAULTS();
    sed_def.nsed = 1;
    bnd_def = BndDef{};
    run_def = RunDef{};
    run_def.durationhrs = 24.0;
    run_def.flowpath = dir.path().string() + "/";
    run_def.flowname = "bay";
    run_def.flowfile = run_def.flowpath + "bay.zrcards";
    clear_input_files();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    diag_set_path({});
    clear_input_files();
  }

  std::string path_of(const std::string& name) const { return (dir.path() / name).string(); }

  // A boundary record of type Rec on the east cells 10 and 20 of the bay (open face east),
  // its string in group `group` of `file`.
  template <class Rec>
  void add_boundary(const std::string& file, const std::string& group, int first_cell = 10) {
    auto& r = bnd_append<Rec>(bnd_def);
    r.bidfile = file;
    r.bidpath = group;
    r.ncells = 2;
    r.cells.resize(2);
    r.faces.resize(2, kSrcEast);
    r.cells(1) = first_cell;
    r.cells(2) = first_cell + 10;
  }

  // Cards offered as lines of bay.zrcards.
  void cards(const std::string& text) {
    EXPECT_TRUE(test::offer_cards(SED_CARDS, run_def.flowfile, text).empty()) << text;
  }

  // Runs the reader and returns its console lines.
  std::vector<std::string> read() {
    ConsoleCapture con;
    SED_SOURCES_READ();
    return con.lines();
  }
  // Runs the reader, which must stop, and returns its console lines.
  std::vector<std::string> stop() {
    ConsoleCapture con;
    EXPECT_THROW(SED_SOURCES_READ(), FatalStop);
    return con.lines();
  }
  std::string diag() const { return test::read_file(dir.path() / "ZOR_DIAG.txt"); }

  test::PlovHandleCheck handles;
  test::TempDir dir;
};

// The (cell, face) pairs of record k.
std::vector<std::pair<int, int>> src_pairs(int k) {
  const auto& r = sed_def.sedbnd(k);
  return test::pairs(r.ncells, r.cells, r.faces);
}

// Column j of the rates of record k.
std::vector<float> src_column(int k, int j) {
  const auto& r = sed_def.sedbnd(k);
  std::vector<float> v;
  for (int t = 1; t <= r.ntimes; ++t) v.push_back(r.rates(t, j));
  return v;
}

bool src_has_line(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  for (const auto& l : lines) {
    bool all = true;
    for (const auto& p : parts) all = all && l.find(p) != std::string::npos;
    if (all) return true;
  }
  return false;
}

TEST_F(SedSources, FluxBoundarySeriesAsOneTotalOrOneRatePerClass) {
  const std::string file = path_of("strings.h5");
  {
    test::PlovWriter w(file);
    w.group(0, "Total", {{"Sed_Times", {0, 6, 12}}, {"Sediment", {1.5f, 2.5f, 0}}});
    w.group(0, "Classes",
            {{"Sed_Times", {0, 24}},
             {"Sediment_1", {1, 2}},
             {"Sediment_2", {3, 4}},
             {"Sediment_3", {5, 6}}});
  }
  // One total rate: form 1 in column 1; the other class columns stay 0.
  sed_def.nsed = 2;
  add_boundary<flux_bnd_type>(file, "Total");
  EXPECT_TRUE(read().empty());
  ASSERT_EQ(sed_def.nsedbnd, 1);
  EXPECT_EQ(sed_def.nsedsrc, 0);
  EXPECT_EQ(sed_def.nsedrec, 1);
  const auto& r = sed_def.sedbnd(1);
  EXPECT_EQ(r.imode, 1);
  EXPECT_EQ(r.ntimes, 3);
  EXPECT_DOUBLE_EQ(r.times(2), 6.0);
  EXPECT_EQ(src_column(1, 1), (std::vector<float>{1.5f, 2.5f, 0.0f}));
  EXPECT_EQ(src_column(1, 2), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(src_pairs(1), (std::vector<std::pair<int, int>>{{10, kSrcEast}, {20, kSrcEast}}));
  // The current rates: one row per record, one column per class, zero until the first step.
  ASSERT_EQ(sed_def.sedbndrate.size(1), 1);
  ASSERT_EQ(sed_def.sedbndrate.size(2), 2);
  EXPECT_EQ(sed_def.sedbndrate(1, 1), 0.0f);
  EXPECT_EQ(sed_def.sedbndrate(1, 2), 0.0f);
  EXPECT_TRUE(is_input_file(file));

  // Three classes and no "Sediment": form 2, class k from "Sediment_k".
  sed_def.nsed = 3;
  bnd_def = BndDef{};
  add_boundary<flux_bnd_type>(file, "Classes");
  EXPECT_TRUE(read().empty());
  ASSERT_EQ(sed_def.nsedrec, 1);
  EXPECT_EQ(sed_def.sedbnd(1).imode, 2);
  EXPECT_EQ(src_column(1, 1), (std::vector<float>{1, 2}));
  EXPECT_EQ(src_column(1, 2), (std::vector<float>{3, 4}));
  EXPECT_EQ(src_column(1, 3), (std::vector<float>{5, 6}));
  EXPECT_EQ(sed_def.sedbndrate.size(2), 3);
}

// Only strings whose group holds "Sed_Times" get a record; a boundary-ID file that is not a
// PLOV file (a bid text file, a mesh) is passed over without a word.
TEST_F(SedSources, StringsWithoutSeriesGetNoRecordAndNoMessage) {
  const std::string file = path_of("strings.h5");
  {
    test::PlovWriter w(file);
    w.group(0, "Plain", {{"Sal_Times", {0, 1}}, {"Salinity", {30, 31}}});
    w.group(0, "Second", {{"Sed_Times", {0, 1}}, {"Sediment", {7, 8}}});
  }
  test::write_file(dir.path() / "strings.bid", "1\n2\n110 120\n");
  test::write_file(dir.path() / "mesh.2dm", "MESH2D\n");
  add_boundary<flux_bnd_type>(file, "Plain", 30);
  add_boundary<flux_bnd_type>(file, "Second", 10);
  add_boundary<flux_bnd_type>(file, "No such group", 30);
  add_boundary<wse_bnd_type>(path_of("strings.bid"), "1", 30);
  add_boundary<mwse_bnd_type>(path_of("mesh.2dm"), "1", 30);
  EXPECT_TRUE(read().empty());
  EXPECT_EQ(diag(), "");
  ASSERT_EQ(sed_def.nsedbnd, 1);
  EXPECT_EQ(sed_def.nsedrec, 1);
  EXPECT_EQ(src_pairs(1), (std::vector<std::pair<int, int>>{{10, kSrcEast}, {20, kSrcEast}}));
  EXPECT_EQ(src_column(1, 1), (std::vector<float>{7, 8}));
}

TEST_F(SedSources, NothingAnywhereLeavesAnEmptyTable) {
  EXPECT_TRUE(read().empty());
  EXPECT_EQ(sed_def.nsedbnd, 0);
  EXPECT_EQ(sed_def.nsedrec, 0);
  EXPECT_EQ(sed_def.sedbnd.size(), 0);
  EXPECT_EQ(sed_def.sedbndrate.size(1), 0);
}

// Card flux strings first, then the boundary strings kind by kind (flux, tidal, single level,
// multiple level) each in record order, then the source strings.
TEST_F(SedSources, RecordOrderCardStringsThenBoundaryKindsThenSources) {
  const std::string file = path_of("strings.h5");
  auto series = [](float v) -> Reals { return {{"Sed_Times", {0, 1}}, {"Sediment", {v, v}}}; };
  {
    test::PlovWriter w(file);
    w.group(0, "Flux", series(1));
    w.group(0, "Tide", series(2));
    w.group(0, "Wse", series(3));
    w.group(0, "Mwse", series(4));
    Reals card = series(10);
    w.group(0, "Card", card, Ints{{"Cells", {110, 120}}});
    w.group(0, "Source", series(20), Ints{{"Cells", {125, 126}}});
  }
  add_boundary<mwse_bnd_type>(file, "Mwse");
  add_boundary<wse_bnd_type>(file, "Wse");
  add_boundary<tidal_bnd_type>(file, "Tide");
  add_boundary<flux_bnd_type>(file, "Flux");
  cards(
      "SEDIMENT_SOURCE_CELLSTRING strings.h5 Source\n"
      "SEDIMENT_FLUX_CELLSTRING strings.h5 Card\n");
  const auto lines = read();
  EXPECT_EQ(sed_def.nsedbnd, 5);
  EXPECT_EQ(sed_def.nsedsrc, 1);
  ASSERT_EQ(sed_def.nsedrec, 6);
  std::vector<float> first;
  for (int k = 1; k <= 6; ++k) first.push_back(sed_def.sedbnd(k).rates(1, 1));
  EXPECT_EQ(first, (std::vector<float>{10, 1, 2, 3, 4, 20}));
  EXPECT_EQ(sed_def.sedbnd(6).imode, 3);
  EXPECT_EQ(sed_def.sedbndrate.size(1), 6);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "WARNING: Sediment source series are read but not applied");
}

// A card-given flux string is read from its own card's file, whatever file a later card
// names; its "Cells" (full-grid ids) give computational cells and their open faces.
TEST_F(SedSources, CardFluxStringsEachFromTheirOwnFile) {
  {
    test::PlovWriter w(path_of("north.h5"));
    w.group(0, "Inflow", {{"Sed_Times", {0, 2}}, {"Sediment", {1, 1}}}, {{"Cells", {141, 142}}});
  }
  {
    test::PlovWriter w(path_of("east.h5"));
    w.group(0, "Inflow", {{"Sed_Times", {0, 3}}, {"Sediment", {2, 2}}},
            {{"Cells", {110, 120, 130}}});
  }
  cards(
      "SEDIMENT_FLUX_CELLSTRING north.h5 Inflow\n"
      "SEDIMENT_FLUX_CELLSTRING east.h5 Inflow\n");
  EXPECT_TRUE(read().empty());
  ASSERT_EQ(sed_def.nsedbnd, 2);
  // Cell 41 is the north-west corner: the string 41, 42 runs along the north edge.
  EXPECT_EQ(src_pairs(1), (std::vector<std::pair<int, int>>{{41, kNorth}, {42, kNorth}}));
  EXPECT_DOUBLE_EQ(sed_def.sedbnd(1).times(2), 2.0);
  EXPECT_EQ(src_pairs(2),
            (std::vector<std::pair<int, int>>{{10, kSrcEast}, {20, kSrcEast}, {30, kSrcEast}}));
  EXPECT_DOUBLE_EQ(sed_def.sedbnd(2).times(2), 3.0);
  EXPECT_TRUE(is_input_file(path_of("north.h5")));
  EXPECT_TRUE(is_input_file(path_of("east.h5")));
}

// A blank file name is the model parameter file of the card file; a name without directory is
// looked for in the card file's directory, not in the working directory.
TEST_F(SedSources, CardFileBlankIsTheParameterFileAndBareNamesAreInTheCardDirectory) {
  const Reals series = {{"Sed_Times", {0, 1}}, {"Sediment", {4, 4}}};
  {
    test::PlovWriter w(path_of("bay_mp.h5"));
    w.group(0, "S", series, {{"Cells", {110, 120}}});
  }
  {
    test::PlovWriter w(path_of("src.h5"));
    w.group(0, "S", series, {{"Cells", {112, 113}}});
  }
  cards("SEDIMENT_FLUX_CELLSTRING \"\" S\n");
  EXPECT_EQ(sed_def.sedbndfiles(1), "");
  // The card reader resolves a name it finds; a name set afterwards comes as given.
  sed_def.nsedsrc = 1;
  sed_def.sedsrcfiles = Array1<std::string>(1, "src.h5");
  sed_def.sedsrcpath = Array1<std::string>(1, "S");
  read();
  ASSERT_EQ(sed_def.nsedbnd, 1);
  ASSERT_EQ(sed_def.nsedrec, 2);
  EXPECT_EQ(src_pairs(1), (std::vector<std::pair<int, int>>{{10, kSrcEast}, {20, kSrcEast}}));
  EXPECT_TRUE(is_input_file(path_of("bay_mp.h5")));
  // A source string needs no open face: interior cells 12 and 13.
  EXPECT_EQ(sed_def.sedbnd(2).ncells, 2);
  EXPECT_EQ(sed_def.sedbnd(2).cells(1), 12);
  EXPECT_EQ(sed_def.sedbnd(2).cells(2), 13);
  EXPECT_TRUE(is_input_file(path_of("src.h5")));
}

TEST_F(SedSources, SourceStringsAreStoredWithAWarningThatTheyAreNotApplied) {
  {
    test::PlovWriter w(path_of("src.h5"));
    w.group(0, "Dump", {{"Sed_Times", {0, 5}}, {"Sediment_1", {1, 2}}, {"Sediment_2", {3, 4}}},
            {{"Cells", {125}}});
  }
  sed_def.nsed = 2;
  cards("SEDIMENT_SOURCE_CELLSTRING src.h5 Dump\n");
  const auto lines = read();
  EXPECT_EQ(sed_def.nsedbnd, 0);
  EXPECT_EQ(sed_def.nsedsrc, 1);
  ASSERT_EQ(sed_def.nsedrec, 1);
  const auto& r = sed_def.sedbnd(1);
  EXPECT_EQ(r.imode, 4);
  EXPECT_EQ(r.ncells, 1);
  EXPECT_EQ(r.cells(1), 25);
  EXPECT_EQ(src_column(1, 2), (std::vector<float>{3, 4}));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "WARNING: Sediment source series are read but not applied");
  EXPECT_NE(diag().find("WARNING: Sediment source series are read but not applied"),
            std::string::npos);
  int warnings = 0;
  for (const auto& l : lines) warnings += l.rfind("WARNING: ", 0) == 0;
  EXPECT_EQ(warnings, 1);
}

TEST_F(SedSources, MissingCardFileStopsNamingTheFile) {
  cards("SEDIMENT_FLUX_CELLSTRING gone.h5 S\n");
  const auto lines = stop();
  // The name in a field of 200 characters, then " does not exist", on one line.
  const std::string name = path_of("gone.h5");
  ASSERT_LT(name.size(), 200u);
  const std::string expect =
      "ERROR: " + name + std::string(200 - name.size(), ' ') + " does not exist";
  EXPECT_EQ(lines, (std::vector<std::string>{expect, "Press any key to continue."}));
}

// Faulty series and strings stop the run with the first line of the message and a line that
// names the file, the path and the property (or the string) at fault.
TEST_F(SedSources, FaultySeriesStopNamingFilePathAndProperty) {
  const std::string bnd = "ERROR: Invalid input format for sediment boundary condition";
  const std::string src = "ERROR: Invalid input format for sediment source";
  struct Case {
    const char* what;
    Reals reals;
    Ints ints;
    int kind;  // 1 boundary string, 2 card flux string, 3 card source string
    std::string first;
    std::vector<std::string> named;  // parts of one later line
  };
  const std::vector<Case> cases = {
      {"three classes, no Sediment, class 3 missing",
       {{"Sed_Times", {0, 1}}, {"Sediment_1", {1, 1}}, {"Sediment_2", {1, 1}}},
       {},
       1,
       bnd,
       {"s.h5", "G", "\"Sediment_3\""}},
      {"Sediment shorter than Sed_Times",
       {{"Sed_Times", {0, 1, 2}}, {"Sediment", {1, 1}}},
       {},
       1,
       bnd,
       {"s.h5", "G", "\"Sediment\"", "2 values against 3 times"}},
      {"a class longer than Sed_Times",
       {{"Sed_Times", {0, 1}},
        {"Sediment_1", {1, 1, 1}},
        {"Sediment_2", {1, 1}},
        {"Sediment_3", {1, 1}}},
       {},
       1,
       bnd,
       {"s.h5", "G", "\"Sediment_1\""}},
      {"a time repeated",
       {{"Sed_Times", {0, 2, 2}}, {"Sediment", {1, 1, 1}}},
       {},
       1,
       "ERROR: Times do not increase in ",
       {"Path G, \"Sed_Times\": record 3 at 2 h is not after record 2 at 2 h"}},
      {"times going back, card flux string",
       {{"Sed_Times", {0, 2, 1}}, {"Sediment", {1, 1, 1}}},
       {{"Cells", {110, 120}}},
       2,
       "ERROR: Times do not increase in ",
       {"Path G, \"Sed_Times\": record 3 at 1 h is not after record 2 at 2 h"}},
      {"a series wholly after the run",
       {{"Sed_Times", {30, 40}}, {"Sediment", {1, 1}}},
       {},
       1,
       "ERROR: No record of ",
       {"Path G, \"Sed_Times\": its records run from ", "(30 h) to ", "(40 h)"}},
      {"source string, class 2 missing",
       {{"Sed_Times", {0, 1}}, {"Sediment_1", {1, 1}}},
       {{"Cells", {125}}},
       3,
       src,
       {"s.h5", "G", "\"Sediment_2\""}},
      {"card flux string with no cell on the edge of the grid",
       {{"Sed_Times", {0, 1}}, {"Sediment", {1, 1}}},
       {{"Cells", {112, 113}}},
       2,
       "ERROR: Boundary cell string holds a cell inside the grid",
       {"Cell 112 (position 1 of the string) has no face on the edge of the grid"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SED_DEFAULTS();
    sed_def.nsed = 3;
    bnd_def = BndDef{};
    std::filesystem::remove(dir.path() / "ZOR_DIAG.txt");
    const std::string name = "s" + std::to_string(++n) + "_s.h5";
    {
      test::PlovWriter w(path_of(name));
      w.group(0, "G", c.reals, c.ints);
    }
    if (c.kind == 1) add_boundary<flux_bnd_type>(path_of(name), "G");
    if (c.kind == 2) cards("SEDIMENT_FLUX_CELLSTRING " + name + " G\n");
    if (c.kind == 3) cards("SEDIMENT_SOURCE_CELLSTRING " + name + " G\n");
    const auto lines = stop();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind(c.first, 0), 0u) << lines[0];
    EXPECT_TRUE(src_has_line(lines, c.named));
    EXPECT_EQ(lines.back(), "Press any key to continue.");
    if (c.first != bnd && c.first != src) continue;
    EXPECT_NE(diag().find(c.first), std::string::npos);  // also in the diagnostic file
  }
}

// A card names a string the file does not hold, or a file that is not a PLOV file: the run
// stops rather than going on without the inflow.
TEST_F(SedSources, CardStringThatCannotBeFoundStops) {
  {
    test::PlovWriter w(path_of("s.h5"));
    w.group(0, "G", {{"Sed_Times", {0, 1}}, {"Sediment", {1, 1}}}, {{"Cells", {110}}});
  }
  test::write_file(dir.path() / "text.h5", "not a PLOV file\n");
  cards("SEDIMENT_FLUX_CELLSTRING s.h5 \"No such group\"\n");
  auto lines = stop();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "ERROR: Sediment cell string not found");
  EXPECT_TRUE(src_has_line(lines, {"s.h5", "No such group"}));
  SED_DEFAULTS();
  sed_def.nsed = 1;
  cards("SEDIMENT_SOURCE_CELLSTRING text.h5 G\n");
  lines = stop();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "ERROR: Sediment cell string file is not a PLOV file");
  EXPECT_TRUE(src_has_line(lines, {"text.h5"}));
}

// A source string with a cell that is not a computational cell of the grid (full-grid ids
// 1..100 are inactive, 101..150 active, 999 beyond the grid): the stop names the id, the string
// and the card's line.
TEST_F(SedSources, SourceStringWithAnInactiveCellStopsAtItsCard) {
  for (int bad : {50, 999}) {
    SCOPED_TRACE(bad);
    SED_DEFAULTS();
    sed_def.nsed = 1;
    {
      test::PlovWriter w(path_of("src.h5"));
      w.group(0, "Dump", {{"Sed_Times", {0, 1}}, {"Sediment", {1, 1}}}, {{"Cells", {125, bad}}});
    }
    cards("SEDIMENT_GRAIN_SIZE 0.2\nSEDIMENT_SOURCE_CELLSTRING src.h5 Dump\n");
    EXPECT_EQ(stop(),
              (std::vector<std::string>{
                  "ERROR: Invalid cell ID: " + std::to_string(bad), " Reference to inactive cell",
                  "  Cell string file: " + path_of("src.h5") + ", path: Dump",
                  "  Line 2 of " + run_def.flowfile + ": SEDIMENT_SOURCE_CELLSTRING src.h5 Dump",
                  "Press any key to continue"}));
  }
}

}  // namespace
}  // namespace zor
