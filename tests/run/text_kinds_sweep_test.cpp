// Every line of every kind of text input (the manual's table "Text input files",
// docs/running.md), changed in turn. For each kind a small file of that kind, written here, is
// read through its reader; then each of its lines that begins with numbers is changed in turn:
//
//   decimal comma    the first number written with a comma ("10.0" -> "10,0", "4" -> "4,5")
//   number more      one number (7) after the line's numbers
//   number fewer     the line's last number left out
//   word first       a word ("abc") in place of the first number
//   slash            a lone slash between the first two numbers ("4 3" -> "4 / 3")
//   empty item       an empty item between the first two numbers ("4 3" -> "4,,3")
//   units word       a units word after the line's numbers ("4 3 10.0" -> "4 3 10.0 knots"),
//                    where no kind takes one
//
// and the changed file is read again. It must stop naming the file and a line: the changed line
// (a comma, a word, a slash, an empty item, a units word), or for a number more or fewer a line
// of the same record (a record may run over lines, so the count shows only where it ends). The
// rows of series kinds also name a record whose time is made to go back (later than the next
// record's): that stops naming the file and that line or the next. A line the manual lets be (a
// title, a comment) must read as the unchanged file: to the end, with no error and no warning. The
// rows are data: the kind, the files of a tiny case, the file of the kind, the reader that reads it
// (the one routine of the set-up that opens the kind, or the whole program on a case of a few
// cells where only a run reaches the kind) and the lines let be. A kind read by more than one
// route (a second reader of its files, or a later read of the same file by other code: the time
// loop's wind readers after the set-up's check, the depth file read again for a wave case) has
// a row for each route.
//
// The same table drives the check of the kinds opened: each row's unchanged file read must open
// every kind the manual lists and none that it does not; bundled example runs, cut short, are
// read as well, as a check of the kinds a whole case opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "base/text_input.h"
#include "boundary/bnd_def.h"
#include "boundary/feature.h"
#include "coupling/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "forcing/feature.h"
#include "forcing/nest.h"
#include "forcing/tidedb.h"
#include "grid/adcirc_grid.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "grid/grid_mesh.h"
#include "grid/grid_tel_read.h"
#include "grid/tseries_lib.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "salinity/feature.h"
#include "salinity/sal_def.h"
#include "solvers/feature.h"
#include "support/cart_grid.h"
#include "support/dambreak_case.h"
#include "support/parent_records_read.h"
#include "support/plov_scalar_file.h"
#include "support/run_fixture.h"
#include "support/tel_fixtures.h"
#include "support/test_support.h"
#include "support/wave_input_fixture.h"
#include "support/wave_run_fixture.h"
#include "text_input_cases.h"
#include "util/card_file.h"
#include "util/date_lib.h"
#include "util/list_read.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wind/feature.h"
#include "wind/met_grid_text.h"
#include "wind/wind_def.h"
#include "wind/wind_grid.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

const fs::path kSweepSource = fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path();

// ---- The line mutator

enum class Change {
  decimal_comma,
  number_more,
  number_fewer,
  word_first,
  slash,
  empty_item,
  units_word
};
const Change kChanges[] = {Change::decimal_comma, Change::number_more, Change::number_fewer,
                           Change::word_first,    Change::slash,       Change::empty_item,
                           Change::units_word};

const char* change_name(Change c) {
  switch (c) {
    case Change::decimal_comma:
      return "decimal comma";
    case Change::number_more:
      return "number more";
    case Change::number_fewer:
      return "number fewer";
    case Change::word_first:
      return "word first";
    case Change::slash:
      return "slash";
    case Change::empty_item:
      return "empty item";
    default:
      return "units word";
  }
}

// A word of the line: its place and text (blanks and commas separate words).
struct Word {
  std::size_t at, size;
  std::string text;
};

std::vector<Word> line_words(const std::string& line) {
  std::vector<Word> words;
  std::size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == ',')) ++p;
    if (p >= line.size()) break;
    std::size_t q = p;
    while (q < line.size() && line[q] != ' ' && line[q] != '\t' && line[q] != ',') ++q;
    words.push_back({p, q - p, line.substr(p, q - p)});
    p = q;
  }
  return words;
}

// The words [from, to) of the line's first run of numbers, after the words that may lead it (a
// keyword: "ZOR 0.0 0.0 0.0"); from == to when the line holds none before its comment.
std::pair<std::size_t, std::size_t> first_numbers(const std::vector<Word>& words) {
  double v = 0.0;
  std::size_t from = 0;
  while (from < words.size() && !list_parse(words[from].text, v) &&
         words[from].text.front() != '!' && words[from].text.front() != '#')
    ++from;
  std::size_t to = from;
  while (to < words.size() && list_parse(words[to].text, v)) ++to;
  return {from, to};
}

// The line changed, or nothing when the line holds no number. The change acts on the line's
// first run of numbers, after the words that may lead it (a keyword: "ZOR 0.0 0.0 0.0"); a
// line of words alone (a title, a key and its file) is not changed.
std::optional<std::string> change_line(const std::string& line, Change c) {
  const std::vector<Word> words = line_words(line);
  const auto [from, to] = first_numbers(words);
  if (to == from) return std::nullopt;
  const Word& first = words[from];
  const Word& last = words[to - 1];
  std::string s = line;
  switch (c) {
    case Change::decimal_comma: {
      std::string t = first.text;
      const auto dot = t.find('.');
      if (dot != std::string::npos && dot + 1 < t.size() && std::isdigit(t[dot + 1]))
        t[dot] = ',';
      else
        t += ",5";
      return s.replace(first.at, first.size, t);
    }
    case Change::number_more:
      return s.insert(last.at + last.size, " 7");
    case Change::number_fewer: {
      // The number and the blanks before it.
      std::size_t cut = last.at;
      while (cut > 0 && (s[cut - 1] == ' ' || s[cut - 1] == '\t')) --cut;
      return s.erase(cut, last.at + last.size - cut);
    }
    case Change::word_first:
      return s.replace(first.at, first.size, "abc");
    case Change::slash:
    case Change::empty_item: {
      // Between the first two numbers: a line of one number is not changed.
      if (to - from < 2) return std::nullopt;
      const Word& second = words[from + 1];
      const std::size_t end = first.at + first.size;
      return s.replace(end, second.at - end, c == Change::slash ? " / " : ",,");
    }
    default:
      return s.insert(last.at + last.size, " knots");
  }
}

// The line with its first run of numbers (at least two, after the words that may lead it)
// joined by commas alone ("4 3 10.0 ! grid" -> "4,3,10.0 ! grid"); nothing when the line holds
// fewer than two numbers in a run.
std::optional<std::string> comma_list(const std::string& line) {
  const std::vector<Word> words = line_words(line);
  const auto [from, to] = first_numbers(words);
  if (to - from < 2) return std::nullopt;
  std::string s = line.substr(0, words[from].at);
  for (std::size_t k = from; k < to; ++k) s += (k == from ? "" : ",") + words[k].text;
  return s + line.substr(words[to - 1].at + words[to - 1].size);
}

TEST(LineMutator, ChangesTheLeadingNumbersOfALine) {
  struct Case {
    std::string line;
    Change c;
    std::optional<std::string> changed;
  };
  const Case cases[] = {
      {"4 3 10.0", Change::decimal_comma, "4,5 3 10.0"},
      {"10.0 3", Change::decimal_comma, "10,0 3"},
      {"4 3 10.0 ! grid", Change::number_more, "4 3 10.0 7 ! grid"},
      {"4 3 10.0 ! grid", Change::number_fewer, "4 3 ! grid"},
      {"  1.5e2,2", Change::word_first, "  abc,2"},
      {"OPTS  run.opt", Change::word_first, std::nullopt},
      {"ZOR       0.0 0.0 0.0", Change::number_fewer, "ZOR       0.0 0.0"},
      {"1 !iprp", Change::decimal_comma, "1,5 !iprp"},
      {"", Change::number_more, std::nullopt},
      {"4 3 10.0 ! grid", Change::slash, "4 / 3 10.0 ! grid"},
      {"ZOR       0.0,0.0 0.0", Change::empty_item, "ZOR       0.0,,0.0 0.0"},
      {"10.0", Change::slash, std::nullopt},
      {"10.0", Change::empty_item, std::nullopt},
      {"7 ! by the wall", Change::units_word, "7 knots ! by the wall"},
      {"DURATION_RUN 1.0 hours", Change::units_word, "DURATION_RUN 1.0 knots hours"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + ": " + change_name(c.c));
    EXPECT_EQ(change_line(c.line, c.c), c.changed);
  }
}

// ---- The table

// How a row's file is read: `dir` holds the row's files; gives 1 when the read stopped (the
// console's text in `console`), 0 when it went through.
using Reader = std::function<int(const fs::path& dir, std::string& console)>;

// What the manual lets a changed line do instead of stopping: be read as a line that may be
// so (a comment, an optional value left out: no error, no warning), or warn naming the file
// (a file whose unreadable records the manual says are passed over with a warning).
enum class LetBe { reads, warns };

// A changed line the manual lets be: its line number and change.
using LineChange = std::pair<int, Change>;

struct KindRow {
  std::string kind;                          // a row of the manual's table
  std::map<std::string, std::string> files;  // the tiny case, the file of the kind among them
  std::string file;                          // the file of the kind
  Reader read;                               // reads it through its reader
  std::map<LineChange, LetBe> let_be;        // changed lines the manual lets be
};

// ---- Readers

// Runs `read` under a console capture: 1 when it stopped the run.
template <class F>
int stops_or_reads(std::string& console, F&& read) {
  ConsoleCapture con("\n");
  int status = 0;
  try {
    read();
  } catch (const FatalStop&) {
    status = 1;
  }
  console = con.output();
  return status;
}

// The wave model on a case of a few cells, as the program runs it from the console.
int wave_program(const fs::path& dir, std::string& console) {
  wave_close_outputs();
  wave_def = WaveDef{};
  wave_opts = WaveOpts{};
  clear_input_files();
  return test::run_program((dir / "run.sim").string(), console);
}

// The grid tool's reading of a depth file: the tool, in process.
int grid_tool(const fs::path& dir, std::string& console) {
  ConsoleCapture con;
  const int status =
      grid_make_main({"--out", (dir / "grid.h5").string(), "--ni", "4", "--nj", "3", "--dx", "10",
                      "--dy", "10", "--depth-file", (dir / "depths.txt").string(), "--force"});
  console = con.output();
  return status;
}

// The telescoping grid reader of the set-up.
int tel_grid(const fs::path& dir, std::string& console) {
  GRID_DEFAULTS();
  grid_def.telfile = (dir / "grid.tel").string();
  ConsoleCapture con;
  int status = 0;
  try {
    GRID_READ_TEL();
  } catch (const FatalStop&) {
    status = 1;
  }
  console = con.output();
  GRID_DEFAULTS();
  return status;
}

// The wave model as a steering copy (cycle 2 of a series, its sim file named "2swsteer.sim"):
// it reads the cycle count of the wind fields used so far.
int wave_steering_copy(const fs::path& dir, std::string& console) {
  wave_close_outputs();
  wave_def = WaveDef{};
  wave_opts = WaveOpts{};
  clear_input_files();
  fs::copy_file(dir / "run.sim", dir / "2swsteer.sim", fs::copy_options::overwrite_existing);
  return test::run_program((dir / "2swsteer.sim").string(), console);
}

// A wave case of 4 x 3 cells 5 m deep with a spectrum of 3 frequencies and 3 bins (Hs 0.5 m),
// currents, friction, a structure, a blocked cell and an output grid: every wave input of the
// set-up is read.
std::map<std::string, std::string> wave_case() {
  return {
      {"run.sim",
       "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\nCURR  run.cur\n"
       "FRIC  run.fric\nSTRUC run.struct\nWAVE  run_wavfld\nPLOV  run.h5\n"},
      {"run.opt",
       "1 !iprp\n1 !icur\n0 !ibre\n0 !irs\n1 !ibf\n0.0 !bf\n1 !kout\n2 2\n0 !inest\n0 !ibnd\n"
       "0 !iwet\n0 !iark\n0 !iarkr\n1.0 !akap\n0.5 !ark\n0.3 !arkr\n2 !iwvb\n0 !nonln\n"
       "0 !igrav\n0 !irunu\n1 !imud\n0 !iwnd\n0 !isolv\n0 !iplov\n1 !iproc\n0 !iview\n"
       "0 !iroll\n"},
      {"run.dep", "4 3 10.0 10.0\n5 5 5 5\n5 5 5 5\n5 5 5 5\n"},
      {"run.spc", "3 3\n0.10 0.125 0.15\n1 0.0 0.0 0.125 0.0\n0 0 0\n0 0.7957747 0\n0 0 0\n"},
      {"run.cur",
       "4 3\n1\n0.1 0 0.1 0 0.1 0 0.1 0\n0.1 0 0.1 0 0.1 0 0.1 0\n"
       "0.1 0 0.1 0 0.1 0 0.1 0\n"},
      {"run.fric", "4 3\n0.01 0.01 0.01 0.01\n0.01 0.01 0.01 0.01\n0.01 0.01 0.01 0.01\n"},
      {"run.struct", "1\n3 2 3 2.0\n"},
      {"block.dat", "1\n4 2\n"},
      {"simgrid.dat", "3.0 4.0 0.0\n2 2 7.0\n"},
  };
}

// The wave case as a nesting run (ibnd 1) whose spectrum file is `spc`: one point block per case.
std::map<std::string, std::string> nesting_case(const std::string& spc) {
  auto f = wave_case();
  const auto at = f["run.opt"].find("0 !ibnd");
  f["run.opt"].replace(at, 1, "1");
  f["run.spc"] = spc;
  return f;
}

// The seaward pass of a case of 3 x 4 cells 5 m deep with the set-up (irs 2, two half-plane
// passes): it takes back setup.dat of the first pass from the working folder, its stamp and
// its set-up, water surface and breaking records.
int seaward_setup_pass(const fs::path&, std::string& console) {
  wave_close_outputs();
  wave_def = WaveDef{};
  wave_opts = WaveOpts{};
  clear_input_files();
  test::size_wave_case(3, 4, 1, 1);
  wave_opts.irs = 2;
  wave_opts.iview = 1;
  auto& w = wave_def;
  w.ipass = 2;
  w.wvhs0 = 1.0f;
  w.wvdcase.fill(5.0f);
  w.wvdep.fill(5.0f);
  w.wvhgt.fill(0.8f);
  const int status = stops_or_reads(console, [] { wave_out_setup_surface(); });
  wave_def = WaveDef{};
  wave_opts = WaveOpts{};
  return status;
}

// setup.dat as the first pass of that case writes it: the stamp, then three blocks of 3
// records of 4 values (set-up F7.3, water surface F9.4, breaking flags F6.0).
const char* const kSetupPassFile =
    "2026121512\n"
    "  0.000  0.050  0.000  0.000\n  0.000  0.000  0.020  0.000\n  0.000  0.000  0.000  0.000\n"
    "   0.5500   0.4500   0.4000   0.4000\n   0.5000   0.4500   0.4200   0.4000\n"
    "   0.4500   0.4000   0.4000   0.4000\n"
    "    1.    0.    0.    0.\n    0.    0.    0.    0.\n    0.    0.    1.    0.\n";

KindRow wave_row(const std::string& kind, const std::string& file,
                 std::map<LineChange, LetBe> let_be = {}) {
  return {kind, wave_case(), file, wave_program, std::move(let_be)};
}

// The rows of the kinds read here. The kinds of the forcing and wind readers (tidal
// databases, parent level and current files, xys, pressure curves, station, fleet, single and
// Oceanweather wind files, wind points) add their rows in forcing_rows() below.
std::vector<KindRow> wave_and_tool_rows() {
  return {
      // Line 1's numbers are the origin and azimuth; the key lines hold no number. Changing
      // line 1's azimuth to 7 more is a number after the azimuth.
      wave_row("wave-sim", "run.sim"),
      // Line 8 is the one selected cell's pair.
      wave_row("wave-options", "run.opt"),
      // The header gives the optional DY (10 m, as DX): without it the cells are square, the
      // same grid.
      wave_row("wave-depth", "run.dep", {{{1, Change::number_fewer}, LetBe::reads}}),
      wave_row("wave-spectrum", "run.spc"),
      // The index line's first item is the field's index, then at most a date stamp and a title.
      wave_row("wave-fields", "run.cur"),
      wave_row("wave-cell-fields", "run.fric"),
      // A structure record's value may be left out: a floating breakwater without its draft is
      // passed over with a warning naming the file and the line.
      wave_row("wave-structures", "run.struct", {{{2, Change::number_fewer}, LetBe::warns}}),
      wave_row("wave-blocks", "block.dat"),
      // A record that cannot be read (a word, the file ending inside it) warns and the case
      // writes no wave.pts; values out of step (a comma, a number more) stop.
      wave_row("wave-output-grid", "simgrid.dat",
               {{{1, Change::word_first}, LetBe::warns},
                {{2, Change::word_first}, LetBe::warns},
                {{2, Change::number_fewer}, LetBe::warns}}),
      {"wave-cycle",
       [] {
         auto f = wave_case();
         f["wind1.dat"] = "1\n";
         return f;
       }(),
       "wind1.dat",
       wave_steering_copy,
       {}},
      // A nesting run (ibnd 1): the spectrum file holds one point block per case.
      {"wave-nest",
       nesting_case("3 3 1 0.0\n0.10 0.125 0.15\n1 0.0 0.0 0.125 0.0 0.0 15.0 0.5\n0 0 0\n"
                    "0 0.7957747 0\n0 0 0\n"),
       "run.spc",
       wave_program,
       {}},
      // The same with two points a record: the second point's value line is read by the
      // further points' route.
      {"wave-nest",
       nesting_case("3 3 2 0.0\n0.10 0.125 0.15\n1 0.0 0.0 0.125 0.0 0.0 15.0 0.5\n0 0 0\n"
                    "0 0.7957747 0\n0 0 0\n1 0.0 0.0 0.125 0.0 0.0 25.0 0.5\n0 0 0\n"
                    "0 0.7957747 0\n0 0 0\n"),
       "run.spc",
       wave_program,
       {}},
      {"wave-setup-pass", {{"setup.dat", kSetupPassFile}}, "setup.dat", seaward_setup_pass, {}},
      {"tel-grid", {{"grid.tel", test::kRefinedTel}}, "grid.tel", tel_grid, {}},
      {"grid-depth",
       {{"depths.txt", "1.0 2.0 3.0 4.0\n1.5 2.5 3.5 4.5\n2.0 3.0 4.0 5.0\n"}},
       "depths.txt",
       grid_tool,
       {}},
  };
}

// ---- The forcing and wind readers' rows: each kind's set-up routine on a tiny file.

// A boundary discharge curve: the xys reader.
int xys_series(const fs::path& dir, std::string& console) {
  return stops_or_reads(console, [&] {
    int n = 0;
    Array1<double> t;
    Array1<float> v;
    TSERIES_READ((dir / "river.xys").string(), n, t, v);
  });
}

// The atmospheric pressure curve, as the wind set-up reads it.
int pressure_curve(const fs::path& dir, std::string& console) {
  WIND_DEFAULTS();
  wind_def.presfile = (dir / "pres.dat").string();
  const int status = stops_or_reads(console, [] { ATMPRES_CURVE_READ(); });
  WIND_DEFAULTS();
  return status;
}

// A station's yearly text file for the first three hours of 17 June 2013.
int met_station_year(const fs::path& dir, std::string& console) {
  return stops_or_reads(console, [&] {
    const double t0 = DATE_TIME_TO_JULIAN(2013, 6, 17, 0, 0, 0);
    int n = 0;
    Array1<double> t;
    Array1<float> speed, direction;
    METSTA_READ("BUOY", dir.string(), t0, t0 + 3.0 / 24.0, n, t, speed, direction);
  });
}

// A series file of the tsd form: the block series reader.
int tsd_series(const fs::path& dir, std::string& console) {
  return stops_or_reads(console, [&] {
    std::string title, name;
    int nvals = 0, n = 0;
    double reftime = 0.0;
    Array1<double> t;
    Array2<float> v;
    TSERIES_BLOCK_READ((dir / "wind.tsd").string(), title, name, nvals, n, reftime, t, v);
  });
}

// A tidal database of the constants kind, both of its nodes wanted with their currents.
int tdb_constants(const fs::path& dir, std::string& console) {
  return stops_or_reads(console, [&] {
    Array1<int> nodes(2);
    nodes(1) = 1;
    nodes(2) = 2;
    int ncons = 0;
    Array1<std::string> names, wanted;
    Array1<double> speeds;
    Array2<float> amp, phase, uamp, uphase, vamp, vphase;
    TIDEDB_TDB_READ((dir / "bay.tdb").string(), 2, nodes, 0, wanted, ncons, names, speeds, amp,
                    phase, &uamp, &uphase, &vamp, &vphase);
  });
}

// The wind points of a 2 x 2 wind grid given by the cards.
int wind_points(const fs::path& dir, std::string& console) {
  wind_def = WindDef{};
  grid_def = GridDef{};
  auto& w = wind_def;
  w.wndfldkind = kWndFleet;
  w.niwnd = 2;
  w.njwnd = 2;
  w.wndxyon = true;
  w.wndxyfile = (dir / "points.xy").string();
  const int status = stops_or_reads(console, [] { WIND_GRID_COORDS(); });
  wind_def = WindDef{};
  return status;
}

// A parent's text grid, as the nested boundary set-up reads it.
int parent_tel_grid(const fs::path& dir, std::string& console) {
  return stops_or_reads(console, [&] {
    parent_sim_type par;
    par.grdfile = (dir / "parent.tel").string();
    PARENT_GRID_READ(par);
  });
}

// A parent's level (fort63) or current (fort64) file of 2 nodes: opened past its two header
// lines as the nested boundary opens it, then its two records read in turn.
int parent_records(const fs::path& file, const char* kind, bool velocity, std::string& console) {
  return stops_or_reads(console, [&] { test::read_parent_records(file, kind, velocity, 2); });
}
int parent_levels(const fs::path& dir, std::string& console) {
  return parent_records(dir / "fort.63", "fort63", false, console);
}
int parent_currents(const fs::path& dir, std::string& console) {
  return parent_records(dir / "fort.64", "fort64", true, console);
}

// The mesh of a case "case" (the file case.2dm beside its card file), as the set-up reads it.
int mesh_grid(const fs::path& dir, std::string& console) {
  run_def = RunDef{};
  GRID_DEFAULTS();
  grid_def.igridtype = 2;
  run_def.flowpath = dir.string() + "/";
  run_def.flowname = "case";
  const int status = stops_or_reads(console, [] { GRID_READ_2DM({}); });
  GRID_DEFAULTS();
  mesh_source = MeshSource{};
  run_def = RunDef{};
  return status;
}

// A constituent's grid of a global tidal database (LeProvost "M2.legi", FES2004
// "M2_fes2004.asc"), 30 columns and 2 rows, read for one cell inside it; the scatter files of
// the window go beside the card file.
Reader tide_grid(const std::string& dbname, float lon) {
  return [dbname, lon](const fs::path& dir, std::string& console) {
    run_def = RunDef{};
    run_def.flowpath = dir.string() + "/";
    const int status = stops_or_reads(console, [&] {
      Array1<float> x(1), y(1);
      x(1) = lon;
      y(1) = 40.5f;
      Array1<std::string> names(1);
      names(1) = "M2";
      Array2<float> amp(1, 1);
      Array2<double> phase(1, 1);
      TIDEDB_GLOBAL_READ(dir.string(), dbname, 1, x, y, 1, names, amp, phase);
    });
    run_def = RunDef{};
    return status;
  };
}

// 30 values, ten a line.
std::string thirty_values(double v) {
  std::string s;
  for (int line = 0; line < 3; ++line) {
    for (int k = 0; k < 10; ++k) s += (k ? " " : "") + std::to_string(v + 0.5 * line).substr(0, 5);
    s += "\n";
  }
  return s;
}

// The salinity scatter set of the initial condition on a 3 x 4 grid of 10 m cells, every cell
// wet: the set-up reads the points, finds their cells and spreads them.
int salinity_scatter(const fs::path& dir, std::string& console) {
  test::reset_modules();
  run_def = RunDef{};
  bnd_def = BndDef{};
  SAL_DEFAULTS();
  sal_def.icsal = 3;
  sal_def.saltrans = true;
  test::make_cartesian(std::vector<double>(3, 10.0), std::vector<double>(4, 10.0));
  auto& g = grid_def;
  g.icol.resize(g.ncellstot, 0);
  g.jrow.resize(g.ncellstot, 0);
  for (int i = 1; i <= g.ncells; ++i) {
    g.icol(i) = (i - 1) % g.ncellsi + 1;
    g.jrow(i) = (i - 1) / g.ncellsi + 1;
  }
  test::size_flow_state();
  flow_def.su.resize(g.ncellstot, 0.0f);
  flow_def.sp.resize(g.ncellstot, 0.0f);
  for (int i = g.ncells + 1; i <= g.ncellstot; ++i) flow_def.iwet(i) = 0;
  SOLVER_DEFAULTS();
  SOLVER_ALLOC();
  solver_def.niterslv(5) = solver_def.niterslvset(5) = 10;
  sal_def.salicscat = (dir / "scatter.txt").string();
  const int status = stops_or_reads(console, [] { SAL_INIT(); });
  test::reset_modules();
  return status;
}

// The wind set-up's check of the grid size against the files (every snapshot read as the run
// reads it) in a run that starts with the files' snapshots, at 00:00 on 17 June 2013 (day
// 41442): dated snapshots must reach into the run.
int wind_files_checked(std::string& console) {
  const double start = run_def.jhrsstart;
  run_def.jhrsstart = 41442.0 * 24.0;
  const int status = stops_or_reads(console, [] { WIND_GRID_SIZE_CHECK(); });
  run_def.jhrsstart = start;
  wind_def = WindDef{};
  return status;
}

// A wind file `file` of kind `kind` (fleet, or single wind and pressure) on a 1 x 2 wind
// grid, read through at the set-up's check.
Reader winds_1x2(int kind, const std::string& file) {
  return [kind, file](const fs::path& dir, std::string& console) {
    wind_def = WindDef{};
    auto& w = wind_def;
    w.wndfldkind = kind;
    w.niwnd = 1;
    w.njwnd = 2;
    w.wndfile = (dir / file).string();
    return wind_files_checked(console);
  };
}

// An Oceanweather wind and pressure file pair of a 2 x 3 wind grid, read through at the
// set-up's check of the files: the wind file's first snapshot header gives the grid, and every
// snapshot of both files is read as the run reads it.
int oceanweather_pair(const fs::path& dir, std::string& console) {
  wind_def = WindDef{};
  auto& w = wind_def;
  w.wndfldkind = kWndOceanweather;
  w.wndfldon = w.presfldon = true;
  w.wndfile = (dir / "storm.win").string();
  w.presfile = (dir / "storm.pre").string();
  return wind_files_checked(console);
}

// The two files of oceanweather_pair: a file header, then two hourly snapshots, each a header
// line and its fields (x and y wind, or pressure) of 6 values written four to a line.
std::map<std::string, std::string> oceanweather_case() {
  const std::string file_header =
      "Oceanweather WIN/PRE Format                            2013061700     2013061701\n";
  const auto header = [](const char* stamp) {
    return std::string("iLat=   2iLong=   3DX=0.2500DY=0.2500SWLat=22.00000SWLon=-82.0000DT=") +
           stamp + "\n";
  };
  const std::string winds = "5.0 5.5 6.0 6.5\n7.0 7.5\n-1.0 -1.5 -2.0 -2.5\n-3.0 -3.5\n";
  const std::string pressures = "1010.0 1009.5 1009.0 1008.5\n1008.0 1007.5\n";
  return {
      {"storm.win", file_header + header("201306170000") + winds + header("201306170100") + winds},
      {"storm.pre",
       file_header + header("201306170000") + pressures + header("201306170100") + pressures}};
}

std::vector<KindRow> forcing_rows() {
  // A station record's values after the speed may be left out: the record without its last
  // number reads as the whole one.
  std::map<LineChange, LetBe> station_let_be;
  for (int line = 3; line <= 5; ++line) station_let_be[{line, Change::number_fewer}] = LetBe::reads;
  // The two header lines of a parent's level and current files are passed over.
  std::map<LineChange, LetBe> parent_let_be;
  for (const Change c : kChanges) parent_let_be[{2, c}] = LetBe::reads;
  // The first line of an Oceanweather file, the file header, is passed over.
  std::map<LineChange, LetBe> oceanweather_let_be;
  for (const Change c : kChanges) oceanweather_let_be[{1, c}] = LetBe::reads;
  // The two lines after each row of a FES2004 grid are passed over.
  std::map<LineChange, LetBe> fes_row_ends;
  for (int line : {12, 13, 20, 21})
    for (const Change c : kChanges) fes_row_ends[{line, c}] = LetBe::reads;
  // An element's material id after its nodes is let be.
  std::map<LineChange, LetBe> mesh_let_be;
  for (int line = 6; line <= 7; ++line) mesh_let_be[{line, Change::number_more}] = LetBe::reads;
  // Elements written with their material id (lines 6, 7), which may be left out, and a
  // nodestring (line 8) along the south and east sides: the string ends at its negative id, and
  // what follows that id on its line is not read.
  std::map<LineChange, LetBe> mesh_string_let_be = {{{6, Change::number_fewer}, LetBe::reads},
                                                    {{7, Change::number_fewer}, LetBe::reads},
                                                    {{8, Change::number_more}, LetBe::reads},
                                                    {{8, Change::units_word}, LetBe::reads}};
  return {
      {"mesh",
       {{"case.2dm",
         "MESH2D\nND 1 0.0 0.0 5.0\nND 2 10.0 0.0 5.0\nND 3 10.0 10.0 5.0\n"
         "ND 4 0.0 10.0 5.0\nE3T 1 1 2 3\nE3T 2 1 3 4\n"}},
       "case.2dm",
       mesh_grid,
       mesh_let_be},
      {"mesh",
       {{"case.2dm",
         "MESH2D\nND 1 0.0 0.0 5.0\nND 2 10.0 0.0 5.0\nND 3 10.0 10.0 5.0\n"
         "ND 4 0.0 10.0 5.0\nE3T 1 1 2 3 1\nE3T 2 1 3 4 1\nNS 1 2 -3\n"}},
       "case.2dm",
       mesh_grid,
       mesh_string_let_be},
      {"tide-grid",
       {{"M2.legi", "0.0 29.0\n40.0 41.0\n1.0 1.0\n30 2\n999.0 999.0\n" + thirty_values(0.5) +
                        thirty_values(10.0) + thirty_values(0.6) + thirty_values(11.0)}},
       "M2.legi",
       tide_grid("LEPROVOST", 5.5f),
       {}},
      {"tide-grid",
       {{"M2_fes2004.asc", "0.0 29.0\n40.0 41.0\n1.0 1.0\n30 2\n999.0 999.0\n" +
                               thirty_values(0.5) + thirty_values(10.0) + "40.0 1\n40.0 2\n" +
                               thirty_values(0.6) + thirty_values(11.0) + "41.0 1\n41.0 2\n"}},
       "M2_fes2004.asc",
       tide_grid("FES2004", -354.5f),
       fes_row_ends},
      {"salinity-scatter",
       {{"scatter.txt", "x y salinity\n5.0 5.0 25.0\n25.0 35.0 30.0\n"}},
       "scatter.txt",
       salinity_scatter,
       {}},
      {"met-fleet",
       {{"fleet.dat", "2013061700\n10.0\n12.0\n90.0\n80.0\n2013061701\n11.0\n13.0\n95.0\n85.0\n"}},
       "fleet.dat",
       winds_1x2(kWndFleet, "fleet.dat"),
       {}},
      {"met-single",
       {{"single.dat", "5.0 1.0 1010.0\n5.5 1.5 1011.0\n6.0 2.0 1012.0\n6.5 2.5 1013.0\n"}},
       "single.dat",
       winds_1x2(kWndWindPressure, "single.dat"),
       {}},
      {"parent-tel", {{"parent.tel", test::kRefinedTel}}, "parent.tel", parent_tel_grid, {}},
      {"fort63",
       {{"fort.63",
         "parent run\n2 2 3600.0 360 1\n3600.0 360\n1 0.5\n2 0.6\n7200.0 720\n1 0.4\n"
         "2 0.5\n"}},
       "fort.63",
       parent_levels,
       parent_let_be},
      {"fort64",
       {{"fort.64",
         "parent run\n2 2 3600.0 360 2\n3600.0 360\n1 0.1 0.2\n2 0.1 0.3\n7200.0 720\n"
         "1 0.2 0.2\n2 0.2 0.3\n"}},
       "fort.64",
       parent_currents,
       parent_let_be},
      {"xys",
       {{"river.xys", "XY1 1 3 river_discharge\n0 1.0\n1 2.0\n2 3.0\n"}},
       "river.xys",
       xys_series,
       {}},
      {"pressure-curve",
       {{"pres.dat", "PRESSURE 0 3\n0.0 1010.0\n1.0 1005.0\n2.0 1000.0\n"}},
       "pres.dat",
       pressure_curve,
       {}},
      {"met-station",
       {{"BUOYh2013.txt",
         "Station BUOY\nYR MO DA HR MN DIR SPD GST WVH DPD APD MWD PRES\n"
         "2013 06 17 00 00 270 5.0 0 0 0 0 0 1010\n2013 06 17 01 00 270 8.5 0 0 0 0 0 1010\n"
         "2013 06 17 02 00 270 9.0 0 0 0 0 0 1010\n"}},
       "BUOYh2013.txt",
       met_station_year,
       station_let_be},
      {"tsd",
       {{"wind.tsd",
         "TIME_SERIES\n\"wind\" \"speed\" 3 3 \"06/17/2013 00:00:00\"\n0.0 5.0 270.0\n"
         "1.0 6.0 270.0\n2.0 7.0 270.0\n"}},
       "wind.tsd",
       tsd_series,
       {}},
      {"tdb",
       {{"bay.tdb",
         "1\n1.405189E-04 1.0 0.0 M2\n2\n1 0.5 10.0\n0.1 20.0\n0.1 30.0\n2 0.6 11.0\n"
         "0.2 21.0\n0.2 31.0\n"}},
       "bay.tdb",
       tdb_constants,
       // A constituent line ends with the constituent's name, a word: a units word put there
       // is read as the name (and the name after it as a comment).
       {{{2, Change::units_word}, LetBe::reads}}},
      {"wind-xy",
       {{"points.xy", "0.0 0.0\n0.0 100.0\n100.0 0.0\n100.0 100.0\n"}},
       "points.xy",
       wind_points,
       {}},
      {"oceanweather", oceanweather_case(), "storm.win", oceanweather_pair, oceanweather_let_be},
      {"oceanweather", oceanweather_case(), "storm.pre", oceanweather_pair, oceanweather_let_be},
  };
}

// ---- The card file and the kinds its cards name, and the routes that read a kind a second
// time (a second reader of the kind, or a later read of the same file by other code).

// The card file "case.zrcards" of `dir` read by the card loop as a run reads it: the input
// version first, every module's defaults, then every card offered to the readers in order (the
// blocks read to their end cards).
int card_loop(const fs::path& dir, std::string& console) {
  run_def = RunDef{};
  run_def.flowfile = (dir / "case.zrcards").string();
  run_def.flowpath = dir.string() + "/";
  const int status = stops_or_reads(console, [] { flow_cards(flow_feature_table()); });
  card_file_close();
  test::reset_modules();
  return status;
}

// The steering cards' pre-scan of the card file, before the card loop: every line's first word
// offered to the steering reader.
int steering_prescan(const fs::path& dir, std::string& console) {
  STEER_DEFAULTS();
  SteerCardPlaces places;
  const int status =
      stops_or_reads(console, [&] { STEER_PRESCAN((dir / "case.zrcards").string(), places); });
  card_file_close();
  STEER_DEFAULTS();
  return status;
}

// A parent run's card file, as a nesting block has it read: the parent's grid and start.
int parent_card_file(const fs::path& dir, std::string& console) {
  grid_def = GridDef{};
  parent_sim_type par;
  par.ctlfile = (dir / "parent.zrcards").string();
  double start = 0.0;
  const int status = stops_or_reads(console, [&] { PARENT_CARDS_READ(par, start); });
  grid_def = GridDef{};
  return status;
}

// The last string of a Boundary ID text file, as a boundary card naming it has it read (the
// strings before the one named are read as ids too; those after it only by their counts).
int bid_strings(const fs::path& dir, std::string& console) {
  return stops_or_reads(console, [&] {
    int n = 0;
    Array1<int> ids;
    BNDID_TEXT_READ((dir / "west.bid").string(), 2, n, ids);
  });
}

// A triangular mesh in the parent grid layout (a parent's fort.14, a tidal database's .grd).
int adcirc_mesh(const fs::path& dir, std::string& console) {
  return stops_or_reads(console, [&] {
    TriMesh mesh;
    ADCIRC_GRID_READ((dir / "fort.14").string(), mesh);
  });
}

// A parent's level or current file of 2 nodes, read by the nesting of the run's start: every
// record read through quietly for the times (does the file reach the run's end?), then the
// file opened again and the first records of the time interpolation read.
int parent_nest_start(const fs::path& dir, std::string& console, bool velocity) {
  run_def = RunDef{};
  run_def.durationhrs = 0.5;  // the parent's records, at 0 h and 1 h, span the run
  parent_sim_type p;
  p.ptype = 2;
  p.npts = 2;
  p.tscale = 1.0 / 3600.0;
  p.toffset = 0.0;
  p.wsetimes.resize(p.order + 1);
  p.wsebuf.resize(p.npts, p.order + 1);
  p.wserecbuf.resize(p.npts);
  p.veltimes.resize(p.velorder + 1);
  p.ubuf.resize(p.npts, p.velorder + 1);
  p.vbuf.resize(p.npts, p.velorder + 1);
  p.urecbuf.resize(p.npts);
  p.vrecbuf.resize(p.npts);
  p.wsefile = (dir / "fort.63").string();
  p.velfile = (dir / "fort.64").string();
  p.readvel = velocity;
  const int status = stops_or_reads(console, [&] {
    if (velocity)
      NEST_READ_VEL(p);
    else
      NEST_READ_WSE(p);
  });
  run_def = RunDef{};
  return status;
}

// A fleet or single wind file of a 1 x 2 wind grid read snapshot by snapshot by the reader of
// the time loop, to the file's end; a snapshot the reader cannot use stops the run, as the time
// loop does.
Reader winds_1x2_in_run(int kind, const std::string& file) {
  return [kind, file](const fs::path& dir, std::string& console) {
    run_def = RunDef{};
    return stops_or_reads(console, [&] {
      const std::string name = (dir / file).string();
      RecordReader unit;
      unit.open(name, kind == kWndFleet ? "met-fleet" : "met-single");
      Array2<float> u(1, 2), v(1, 2), p(1, 2);
      double t = 0.0;
      SeriesTimes times("snapshot");
      int status = 0;
      while (status == 0) {
        if (kind == kWndFleet)
          MET_FLEET_READ(unit, 1, 2, t, u, v, status, times);
        else
          MET_SINGLE_READ(unit, 1, 2, t, u, v, p, 1.0, status);
      }
      if (status > 0 || status == -2)
        fatal_stop({"  File: " + name, "  The snapshot after the last one read cannot be used"});
    });
  };
}

// The Oceanweather pair of oceanweather_pair read snapshot by snapshot by the readers of the
// time loop, on the grid of the wind file's first snapshot header, to the files' ends.
int oceanweather_in_run(const fs::path& dir, std::string& console) {
  run_def = RunDef{};
  return stops_or_reads(console, [&] {
    OwiHeader h;
    std::string detail;
    const std::string text = oceanweather_case().at("storm.win");
    const std::size_t second = text.find('\n') + 1;
    const std::string first_header = text.substr(second, text.find('\n', second) - second);
    if (!owi_header(first_header, h, detail)) fatal_stop({"ERROR: fixture header: " + detail});
    Array2<float> u(h.grid.ni, h.grid.nj), v(h.grid.ni, h.grid.nj), p(h.grid.ni, h.grid.nj);
    for (const char* name : {"storm.win", "storm.pre"}) {
      OwiFile f;
      const std::string file = (dir / name).string();
      if (!owi_open(f, file)) fatal_stop({"ERROR: cannot open " + file});
      double t = 0.0;
      int status = 0;
      while (status == 0) {
        if (name[6] == 'w')
          OWI_WIND_READ(f, h.grid, t, u, v, status);
        else
          OWI_PRES_READ(f, h.grid, t, p, status);
      }
      if (status == -2)
        fatal_stop({"  File: " + file, "  The snapshot after the last one read cannot be used"});
    }
  });
}

// A stand-alone wave run's water levels on the 4 x 3 depth grid: the set-up reads the level
// file's first field; the second case reads its next field together with the depth file read
// again (the case's depth is the still depth plus its level).
int wave_levels_by_case(const fs::path& dir, std::string& console) {
  wave_close_outputs();
  wave_def = WaveDef{};
  wave_opts = WaveOpts{};
  run_def = RunDef{};
  auto& w = wave_def;
  w.wvni = 4;
  w.wvnj = 3;
  w.wvdx0 = 10.0f;
  w.wvdepw.resize(4, 3, 5.0f);
  w.wvetaw.resize(4, 3, 0.0f);
  w.wvdepfile = (dir / "run.dep").string();
  w.wvetafile = (dir / "run.eta").string();
  const int status = stops_or_reads(console, [] {
    wave_read_water_level();
    wave_case_water_level();
  });
  wave_def = WaveDef{};
  return status;
}

const char* const kCardFile =
    "ZOR_VERSION 3.8\nMANNINGS_N_CONSTANT 0.025\nDURATION_RUN 1.0 hours\nEND_PARAMETERS\n";

// A parent's level and current files of 2 nodes and two records (one hour apart), from the
// run's start to its end: a parent must reach back to the run's first step.
const char* const kParentLevels =
    "parent run\n2 2 3600.0 360 1\n0.0 0\n1 0.5\n2 0.6\n3600.0 360\n1 0.4\n2 0.5\n";
const char* const kParentCurrents =
    "parent run\n2 2 3600.0 360 2\n0.0 0\n1 0.1 0.2\n2 0.1 0.3\n3600.0 360\n"
    "1 0.2 0.2\n2 0.2 0.3\n";

// Two water-level fields of 4 x 3 after the file's title.
const char* const kWaveLevels =
    "water levels\n1\n0.1 0.1 0.1 0.1\n0.1 0.1 0.1 0.1\n0.1 0.1 0.1 0.1\n"
    "2\n0.2 0.2 0.2 0.2\n0.2 0.2 0.2 0.2\n0.2 0.2 0.2 0.2\n";

std::vector<KindRow> card_and_route_rows() {
  // The two header lines of a parent's level and current files are passed over.
  std::map<LineChange, LetBe> parent_let_be;
  for (const Change c : kChanges) parent_let_be[{2, c}] = LetBe::reads;
  // One cell a line: a number after the cell is not read and warns naming the line; a line
  // emptied of its cell is a blank line of the list.
  std::map<LineChange, LetBe> obs_let_be;
  for (int line = 2; line <= 3; ++line) {
    obs_let_be[{line, Change::number_more}] = LetBe::warns;
    obs_let_be[{line, Change::number_fewer}] = LetBe::reads;
  }
  // The first line of an Oceanweather file, the file header, is passed over.
  std::map<LineChange, LetBe> file_header_let_be;
  for (const Change c : kChanges) file_header_let_be[{1, c}] = LetBe::reads;
  auto wave_levels = [] {
    auto f = wave_case();
    f["run.eta"] = kWaveLevels;
    return f;
  };
  return {
      {"cards", {{"case.zrcards", kCardFile}}, "case.zrcards", card_loop, {}},
      {"cards",
       {{"case.zrcards",
         "STEERING_INTERVAL 0.5 hours\nFLOW_EXTRAPOLATION_DISTANCE 100 m\nEND_PARAMETERS\n"}},
       "case.zrcards",
       steering_prescan,
       {}},
      {"cards",
       {{"parent.zrcards",
         "GRID_ANGLE 30\nGRID_ORIGIN_X 1000\nGRID_ORIGIN_Y 1000\nEND_PARAMETERS\n"}},
       "parent.zrcards",
       parent_card_file,
       {}},
      {"obs-cells",
       {{"case.zrcards",
         "ELEV_OBS_CELLS_BEGIN\n5\n7 ! by the wall\nELEV_OBS_CELLS_END\nEND_PARAMETERS\n"}},
       "case.zrcards",
       card_loop,
       obs_let_be},
      {"bid", {{"west.bid", "2\n3\n1 2 3\n2\n4 5\n"}}, "west.bid", bid_strings, {}},
      {"adcirc-grid",
       {{"fort.14",
         "parent grid\n2 4\n1 0.0 0.0 5.0\n2 10.0 0.0 5.0\n3 10.0 10.0 5.0\n4 0.0 10.0 5.0\n"
         "1 3 1 2 3\n2 3 1 3 4\n"}},
       "fort.14",
       adcirc_mesh,
       {}},
      {"fort63",
       {{"fort.63", kParentLevels}},
       "fort.63",
       [](const fs::path& d, std::string& c) { return parent_nest_start(d, c, false); },
       parent_let_be},
      {"fort64",
       {{"fort.63", kParentLevels}, {"fort.64", kParentCurrents}},
       "fort.64",
       [](const fs::path& d, std::string& c) { return parent_nest_start(d, c, true); },
       parent_let_be},
      {"met-fleet",
       {{"fleet.dat", "2013061700\n10.0\n12.0\n90.0\n80.0\n2013061701\n11.0\n13.0\n95.0\n85.0\n"}},
       "fleet.dat",
       winds_1x2_in_run(kWndFleet, "fleet.dat"),
       {}},
      {"met-single",
       {{"single.dat", "5.0 1.0 1010.0\n5.5 1.5 1011.0\n6.0 2.0 1012.0\n6.5 2.5 1013.0\n"}},
       "single.dat",
       winds_1x2_in_run(kWndWindPressure, "single.dat"),
       {}},
      {"oceanweather", oceanweather_case(), "storm.win", oceanweather_in_run, file_header_let_be},
      {"oceanweather", oceanweather_case(), "storm.pre", oceanweather_in_run, file_header_let_be},
      // The level file's first field is read at the set-up, its second for the second case.
      {"wave-fields", wave_levels(), "run.eta", wave_levels_by_case, {}},
      // The depth file read again for the second case.
      {"wave-depth",
       wave_levels(),
       "run.dep",
       wave_levels_by_case,
       {{{1, Change::number_fewer}, LetBe::reads}}},
  };
}

// The wave case of wave_case() with one line of its options file changed (`from` to `to`).
std::map<std::string, std::string> wave_case_with(const std::string& from, const std::string& to) {
  auto f = wave_case();
  const auto at = f["run.opt"].find(from);
  f["run.opt"].replace(at, from.size(), to);
  return f;
}

// The wave kinds read by a second route of the wave program: the working folder's files that
// stand in for a file of the sim file, the second spectrum file, the wind and mud fields and
// the positional form of the options.
std::vector<KindRow> wave_route_rows() {
  // The positional options of wave_case()'s tagged file on line 1, without its selected cell
  // (kout 0), then the line of inest. Up to 25 options: the line without its last keeps that
  // one's default; a reading that stops at a word warns naming it, and the rest keep their
  // defaults. The line of inest may be left out (0).
  const std::string positional = "1 1 0 0 0 0 0 1 0 0 1.0 0.0 0.5 0.3 2 0 0 0 1 0 0 0 1 0 0\n0\n";
  const std::map<LineChange, LetBe> positional_let_be = {{{1, Change::number_fewer}, LetBe::reads},
                                                         {{1, Change::word_first}, LetBe::warns},
                                                         {{2, Change::number_fewer}, LetBe::reads}};
  return {
      // struct.dat of the working folder stands in for the sim file's structure file.
      {"wave-structures",
       [] {
         auto f = wave_case();
         f["struct.dat"] = "1\n3 2 3 2.0\n";
         return f;
       }(),
       "struct.dat",
       wave_program,
       {{{2, Change::number_fewer}, LetBe::warns}}},
      // nest.dat of the working folder stands in for the spectrum file of a nesting run.
      {"wave-nest",
       [] {
         auto f = wave_case_with("0 !ibnd", "1 !ibnd");
         f["nest.dat"] =
             "3 3 1 0.0\n0.10 0.125 0.15\n1 0.0 0.0 0.125 0.0 0.0 15.0 0.5\n0 0 0\n"
             "0 0.7957747 0\n0 0 0\n";
         return f;
       }(),
       "nest.dat",
       wave_program,
       {}},
      // nest.dat read by the second cycle of a steering series: the point blocks of the first
      // cycle passed over (each read as a case reads it), then the second cycle's.
      {"wave-nest",
       [] {
         auto f = wave_case_with("0 !ibnd", "1 !ibnd");
         const std::string block = "0.0 0.0 0.125 0.0 0.0 15.0 0.5\n0 0 0\n0 0.7957747 0\n0 0 0\n";
         f["nest.dat"] = "3 3 1 0.0\n0.10 0.125 0.15\n1 " + block + "2 " + block;
         f["nest1.dat"] = "1\n";
         return f;
       }(),
       "nest.dat",
       wave_steering_copy,
       {}},
      // The second spectrum file of the second cycle of a steering series: the first cycle's
      // record passed over, then the second cycle's.
      {"wave-spectrum",
       [] {
         auto f = wave_case_with("0 !iview", "2 !iview");
         f["run.sim"] += "SPEC2 run2.spc\n";
         const std::string block = "0.0 0.0 0.125 0.0 0.0 15.0 0.5\n0 0 0\n0 0.7957747 0\n0 0 0\n";
         f["run2.spc"] = "3 3 1\n0.10 0.125 0.15\n1 " + block + "2 " + block;
         return f;
       }(),
       "run2.spc",
       wave_steering_copy,
       {{{1, Change::number_fewer}, LetBe::reads},
        {{3, Change::number_fewer}, LetBe::reads},
        {{7, Change::number_fewer}, LetBe::reads}}},
      // The second spectrum file (iview 2) of the second pass. Its header's count of spectra per
      // record may be left out (1); a record line without all eight values leaves the case's
      // wind and peak frequency as they are.
      {"wave-spectrum",
       [] {
         auto f = wave_case_with("0 !iview", "2 !iview");
         f["run.sim"] += "SPEC2 run2.spc\n";
         f["run2.spc"] =
             "3 3 1\n0.10 0.125 0.15\n1 0.0 0.0 0.125 0.0 0.0 15.0 0.5\n0 0 0\n"
             "0 0.7957747 0\n0 0 0\n";
         return f;
       }(),
       "run2.spc",
       wave_program,
       {{{1, Change::number_fewer}, LetBe::reads}, {{3, Change::number_fewer}, LetBe::reads}}},
      // A wind field file (iprp 0: the wind is taken in).
      {"wave-fields",
       [] {
         auto f = wave_case_with("1 !iprp", "0 !iprp");
         f["run.sim"] += "WIND  run.wnd\n";
         f["run.wnd"] = "4 3\n1\n1 1 1 1 1 1 1 1\n1 1 1 1 1 1 1 1\n1 1 1 1 1 1 1 1\n";
         return f;
       }(),
       "run.wnd",
       wave_program,
       {}},
      // A mud field (imud 0: mud damping). A header that cannot be read switches mud off with
      // a warning naming the file.
      {"wave-cell-fields",
       [] {
         auto f = wave_case_with("1 !imud", "0 !imud");
         f["run.sim"] += "MUD   run.mud\n";
         f["run.mud"] = "4 3 10.0\n0.1 0.1 0.1 0.1\n0.1 0.1 0.1 0.1\n0.1 0.1 0.1 0.1\n";
         return f;
       }(),
       "run.mud",
       wave_program,
       {{{1, Change::word_first}, LetBe::warns}}},
      // The options in their positional form.
      {"wave-options",
       [&] {
         auto f = wave_case();
         f["run.opt"] = positional;
         return f;
       }(),
       "run.opt", wave_program, positional_let_be},
      // std.dat of the working folder: the positional options over those of the options file.
      {"wave-options",
       [&] {
         auto f = wave_case();
         f["std.dat"] = positional.substr(0, positional.find('\n') + 1);
         return f;
       }(),
       "std.dat",
       wave_program,
       {{{1, Change::number_fewer}, LetBe::reads}, {{1, Change::word_first}, LetBe::warns}}},
  };
}

std::vector<KindRow> sweep_rows() {
  std::vector<KindRow> rows = wave_and_tool_rows();
  for (auto& r : forcing_rows()) rows.push_back(std::move(r));
  for (auto& r : card_and_route_rows()) rows.push_back(std::move(r));
  for (auto& r : wave_route_rows()) rows.push_back(std::move(r));
  return rows;
}

// ---- The sweep

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

// The line numbers the stop names ("line 3", "line 3:", "Line 3 of ...").
std::vector<int> named_lines(const std::string& text) {
  std::vector<int> lines;
  static const std::regex line_no("[Ll]ine ([0-9]+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line_no);
       it != std::sregex_iterator(); ++it)
    lines.push_back(std::stoi((*it)[1].str()));
  return lines;
}

// A line of a kind's file given a new text: the kind and file of the rows it changes (every
// route of the kind), the line and its new text.
struct ChangedLine {
  std::string kind, file;
  int line;
  std::string text;
};

class TextKindsSweep : public test::WaveProgramRun {
 protected:
  // Writes the row's files into a fresh folder, the file of the kind as `text`.
  fs::path lay_out(const KindRow& row, const std::string& text) {
    const fs::path d = dir.path() / ("case" + std::to_string(++count_));
    fs::create_directories(d);
    for (const auto& [name, body] : row.files)
      test::write_file(d / name, name == row.file ? text : body);
    fs::current_path(d);
    return d;
  }
  int read(const KindRow& row, const std::string& text, std::string& console) {
    const fs::path d = lay_out(row, text);
    const int status = row.read(d, console);
    fs::current_path(dir.path());
    return status;
  }
  // Reads the row's file as the `lines` given: empty when the read stops naming the file and a
  // line that `named_ok` takes, else what went wrong.
  std::string stop_fault(const KindRow& row, const std::vector<std::string>& lines,
                         const std::function<bool(int)>& named_ok) {
    std::string body, console;
    for (const auto& x : lines) body += x + "\n";
    const int status = read(row, body, console);
    const auto at = console.find("ERROR");
    if (status != 1 || at == std::string::npos) return "read without a stop";
    const std::string error = console.substr(at);
    const std::vector<int> named = named_lines(error);
    if (error.find(row.file) == std::string::npos ||
        std::none_of(named.begin(), named.end(), named_ok))
      return "the stop does not name the file and the line: " + error.substr(0, error.find('\n'));
    return {};
  }
  // Every row of the kind and file of a change read with its line changed (stop_fault): the
  // faults of those whose stop names no line that `named_ok(changed line, named line)` takes;
  // `changed` gets the kind and file of every change that matched a row.
  void sweep_changed_lines(const std::vector<ChangedLine>& changes,
                           const std::function<bool(int, int)>& named_ok,
                           std::vector<std::string>& faults, std::set<std::string>& changed) {
    for (const KindRow& row : sweep_rows()) {
      for (const ChangedLine& c : changes) {
        if (c.kind != row.kind || c.file != row.file) continue;
        changed.insert(c.kind + " " + c.file);
        std::vector<std::string> l = lines_of(row.files.at(row.file));
        ASSERT_LE(c.line, static_cast<int>(l.size())) << c.kind;
        l[static_cast<std::size_t>(c.line - 1)] = c.text;
        const std::string fault = stop_fault(row, l, [&](int m) { return named_ok(c.line, m); });
        if (!fault.empty())
          faults.push_back(row.kind + " " + row.file + " line " + std::to_string(c.line) + " \"" +
                           c.text + "\": " + fault);
      }
    }
  }
  int count_ = 0;
};

// The faults of a sweep, one a line.
std::string joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const auto& f : faults) all += f + "\n";
  return all;
}

TEST_F(TextKindsSweep, EveryLineChangedStopsNamingFileAndLine) {
  std::vector<std::string> faults;
  for (const KindRow& row : sweep_rows()) {
    SCOPED_TRACE(row.kind + " (" + row.file + ")");
    const std::string text = row.files.at(row.file);
    std::string console;
    ASSERT_EQ(read(row, text, console), 0) << "the unchanged file stops:\n" << console;
    ASSERT_EQ(console.find("ERROR"), std::string::npos) << console;
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const int n = static_cast<int>(k) + 1;
      for (const Change c : kChanges) {
        const auto changed = change_line(lines[k], c);
        if (!changed) continue;
        std::vector<std::string> l = lines;
        l[k] = *changed;
        std::string body;
        for (const auto& s : l) body += s + "\n";
        const int status = read(row, body, console);
        const std::string where = row.kind + " " + row.file + " line " + std::to_string(n) + " \"" +
                                  *changed + "\" (" + change_name(c) + "): ";
        if (const auto let = row.let_be.find({n, c}); let != row.let_be.end()) {
          const bool warned = console.find("WARNING") != std::string::npos &&
                              console.find(row.file) != std::string::npos;
          if (status != 0 || console.find("ERROR") != std::string::npos ||
              (let->second == LetBe::reads) == warned)
            faults.push_back(where + (let->second == LetBe::reads
                                          ? "a line let be does not read as a line that may be so"
                                          : "a record let be does not warn naming the file"));
          continue;
        }
        const auto at = console.find("ERROR");
        if (status != 1 || at == std::string::npos) {
          faults.push_back(where + "read without a stop");
          continue;
        }
        const std::string error = console.substr(at);
        if (error.find(row.file) == std::string::npos)
          faults.push_back(where +
                           "the stop does not name the file: " + error.substr(0, error.find('\n')));
        const std::vector<int> named = named_lines(error);
        const bool exact = c != Change::number_more && c != Change::number_fewer;
        if (std::none_of(named.begin(), named.end(),
                         [&](int m) { return exact ? m == n : m >= n; }))
          faults.push_back(where + "the stop does not name the line" +
                           (exact ? "" : " (or a later line of its record)") + ": " +
                           error.substr(0, error.find('\n')));
      }
    }
  }
  std::string all;
  for (const auto& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " changed lines not refused as they must be:\n"
                              << all;
}

// The one rule of a comma between two numbers on every kind and route: a line whose numbers are
// joined by commas alone ("4,3,10.0") is a list of those values, read as the unchanged file is
// (no reader takes such a comma for a decimal mark, which it is only on a line whose numbers
// stand apart by blanks).
TEST_F(TextKindsSweep, EveryLineWrittenAsACommaListReadsAsBefore) {
  std::vector<std::string> faults;
  for (const KindRow& row : sweep_rows()) {
    SCOPED_TRACE(row.kind + " (" + row.file + ")");
    const std::string text = row.files.at(row.file);
    const auto warnings = [](const std::string& console) {
      std::size_t n = 0;
      for (auto p = console.find("WARNING"); p != std::string::npos;
           p = console.find("WARNING", p + 1))
        ++n;
      return n;
    };
    std::string unchanged;
    ASSERT_EQ(read(row, text, unchanged), 0) << "the unchanged file stops:\n" << unchanged;
    const std::size_t warned = warnings(unchanged);
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const auto changed = comma_list(lines[k]);
      if (!changed) continue;
      std::vector<std::string> l = lines;
      l[k] = *changed;
      std::string body;
      for (const auto& s : l) body += s + "\n";
      std::string console;
      const int status = read(row, body, console);
      // What the unchanged file warns of (the end of a wind file reached in a run longer than
      // its records) is said again; nothing more.
      const std::size_t said = warnings(console) == warned
                                   ? console.find("ERROR")
                                   : std::min(console.find("ERROR"), console.find("WARNING"));
      if (status != 0 || said != std::string::npos)
        faults.push_back(row.kind + " " + row.file + " line " + std::to_string(k + 1) + " \"" +
                         *changed + "\": " +
                         (said == std::string::npos
                              ? "status " + std::to_string(status)
                              : console.substr(said, console.find('\n', said) - said)));
    }
  }
  std::string all;
  for (const auto& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " comma lists not read as lists:\n" << all;
}

// ---- Series times that go back

// A record of a series kind whose time is made later than the next record's.
const std::vector<ChangedLine>& time_back_lines() {
  static const std::vector<ChangedLine> lines = {
      {"xys", "river.xys", 2, "1.5 1.0"},
      {"tsd", "wind.tsd", 3, "1.5 5.0 270.0"},
      {"pressure-curve", "pres.dat", 2, "1.5 1010.0"},
      {"met-station", "BUOYh2013.txt", 3, "2013 06 17 01 30 270 5.0 0 0 0 0 0 1010"},
      {"met-fleet", "fleet.dat", 1, "2013061702"},
      {"fort63", "fort.63", 3, "7300.0 730"},
      {"fort64", "fort.64", 3, "7300.0 730"},
      {"oceanweather", "storm.win", 2,
       "iLat=   2iLong=   3DX=0.2500DY=0.2500SWLat=22.00000SWLon=-82.0000DT=201306170200"},
      {"oceanweather", "storm.pre", 2,
       "iLat=   2iLong=   3DX=0.2500DY=0.2500SWLat=22.00000SWLon=-82.0000DT=201306170200"},
  };
  return lines;
}

// Every route of a series kind stops on a record whose time goes back, naming the file and the
// record's line or the next record's (where the fall shows).
TEST_F(TextKindsSweep, SeriesTimesThatGoBackStopNamingFileAndLine) {
  std::vector<std::string> faults;
  std::set<std::string> changed;
  ASSERT_NO_FATAL_FAILURE(sweep_changed_lines(
      time_back_lines(), [](int line, int m) { return m >= line; }, faults, changed));
  EXPECT_EQ(changed.size(), time_back_lines().size()) << "a time-back line matches no row";
  EXPECT_TRUE(faults.empty()) << faults.size() << " times that go back not refused:\n"
                              << joined(faults);
}

// ---- A count read from the file against the records it governs

// A record line of a kind whose count (read from the file: a header's record count, a grid's
// size, a node count) governs it: the kind and file of the rows it changes (every route of the
// kind) and the line. The line is written twice (a record more than the count) and left out (a
// record fewer); the first and last record of a count are changed, where the fault shows
// least.
struct CountedLine {
  std::string kind, file;
  int line;
};

const std::vector<CountedLine>& counted_lines() {
  static const std::vector<CountedLine> lines = {
      {"xys", "river.xys", 2},
      {"xys", "river.xys", 4},
      {"tsd", "wind.tsd", 3},
      {"tsd", "wind.tsd", 5},
      {"pressure-curve", "pres.dat", 2},
      {"pressure-curve", "pres.dat", 4},
      // The constituent line and the first node's level line.
      {"tdb", "bay.tdb", 2},
      {"tdb", "bay.tdb", 4},
      {"tdb", "bay.tdb", 9},
      // The first and the last line of the rows: a line of a block of 30 values.
      {"tide-grid", "M2.legi", 6},
      {"tide-grid", "M2.legi", 17},
      {"tide-grid", "M2_fes2004.asc", 6},
      {"tide-grid", "M2_fes2004.asc", 19},
      {"wave-blocks", "block.dat", 2},
      {"wave-structures", "run.struct", 2},
      {"wave-structures", "struct.dat", 2},
      {"wave-depth", "run.dep", 2},
      {"wave-depth", "run.dep", 4},
      {"wave-cell-fields", "run.fric", 2},
      {"wave-cell-fields", "run.fric", 4},
      {"wave-fields", "run.cur", 3},
      {"wave-fields", "run.cur", 5},
      // Node lines, each of its own number, and the last element line (the element count
      // governs the lines up to the boundary lists).
      {"adcirc-grid", "fort.14", 3},
      {"adcirc-grid", "fort.14", 6},
      {"adcirc-grid", "fort.14", 8},
      {"tel-grid", "grid.tel", 3},
      {"tel-grid", "grid.tel", 7},
      {"parent-tel", "parent.tel", 7},
      {"bid", "west.bid", 3},
      {"bid", "west.bid", 5},
      {"fort63", "fort.63", 4},
      {"fort63", "fort.63", 5},
      {"fort64", "fort.64", 4},
      {"fort64", "fort.64", 5},
      {"grid-depth", "depths.txt", 3},
  };
  return lines;
}

// Every route of a kind whose records a count governs stops on a record more or fewer than the
// count, naming the file and a line.
TEST_F(TextKindsSweep, ARecordMoreOrFewerThanItsCountStopsNamingFileAndLine) {
  std::vector<std::string> faults;
  std::set<std::string> changed;
  for (const KindRow& row : sweep_rows()) {
    for (const CountedLine& c : counted_lines()) {
      if (c.kind != row.kind || c.file != row.file) continue;
      changed.insert(c.kind + " " + c.file);
      for (const bool twice : {true, false}) {
        std::vector<std::string> l = lines_of(row.files.at(row.file));
        ASSERT_LE(c.line, static_cast<int>(l.size())) << c.kind;
        const auto at = l.begin() + (c.line - 1);
        if (twice)
          l.insert(at, *at);
        else
          l.erase(at);
        // The fault shows where the records and the count part: any line of the file.
        const std::string fault = stop_fault(row, l, [](int) { return true; });
        if (!fault.empty())
          faults.push_back(row.kind + " " + row.file + " line " + std::to_string(c.line) +
                           (twice ? " written twice: " : " left out: ") + fault);
      }
    }
  }
  std::set<std::string> listed;
  for (const CountedLine& c : counted_lines()) listed.insert(c.kind + " " + c.file);
  EXPECT_EQ(changed, listed) << "a counted line matches no row";
  EXPECT_TRUE(faults.empty()) << faults.size() << " records against their count not refused:\n"
                              << joined(faults);
}

// ---- A record's own number against its place

// A record that carries its own number (a node, a cell) changed: the number of one record made
// 3000 (beyond every grid here), or two numbered records swapped. The kind and file of the rows
// it changes (every route of the kind), the lines replaced and the line the stop must name.
struct NumberedLines {
  std::string kind, file;
  std::map<int, std::string> lines;
  int named;
};

const std::vector<NumberedLines>& numbered_lines() {
  static const std::vector<NumberedLines> lines = {
      {"fort63", "fort.63", {{4, "3000 0.5"}}, 4},
      {"fort63", "fort.63", {{4, "2 0.6"}, {5, "1 0.5"}}, 4},
      {"fort64", "fort.64", {{4, "3000 0.1 0.2"}}, 4},
      {"fort64", "fort.64", {{4, "2 0.1 0.3"}, {5, "1 0.1 0.2"}}, 4},
      {"adcirc-grid", "fort.14", {{3, "3000 0.0 0.0 5.0"}}, 3},
      {"adcirc-grid", "fort.14", {{3, "2 10.0 0.0 5.0"}, {4, "1 0.0 0.0 5.0"}}, 3},
      {"tel-grid", "grid.tel", {{3, "3000 10 10 20 20   4 5  2 3  0 0  0 0     3"}}, 3},
      {"parent-tel", "parent.tel", {{3, "3000 10 10 20 20   4 5  2 3  0 0  0 0     3"}}, 3},
      {"mesh", "case.2dm", {{2, "ND 3000 0.0 0.0 5.0"}}, 2},
      {"tdb", "bay.tdb", {{4, "3000 0.5 10.0"}}, 4},
  };
  return lines;
}

// Every route of a kind whose records carry their own number stops on a number out of its
// place or beyond the grid, naming the file and the record's line.
TEST_F(TextKindsSweep, ARecordsOwnNumberOutOfPlaceStopsNamingFileAndLine) {
  std::vector<std::string> faults;
  std::set<std::string> changed;
  for (const KindRow& row : sweep_rows()) {
    for (const NumberedLines& c : numbered_lines()) {
      if (c.kind != row.kind || c.file != row.file) continue;
      changed.insert(c.kind + " " + c.file);
      std::vector<std::string> l = lines_of(row.files.at(row.file));
      for (const auto& [n, text] : c.lines) {
        ASSERT_LE(n, static_cast<int>(l.size())) << c.kind;
        l[static_cast<std::size_t>(n - 1)] = text;
      }
      const std::string fault = stop_fault(row, l, [&](int m) { return m == c.named; });
      if (!fault.empty())
        faults.push_back(row.kind + " " + row.file + " \"" + c.lines.begin()->second +
                         "\" on line " + std::to_string(c.lines.begin()->first) + ": " + fault);
    }
  }
  std::set<std::string> listed;
  for (const NumberedLines& c : numbered_lines()) listed.insert(c.kind + " " + c.file);
  EXPECT_EQ(changed, listed) << "a numbered line matches no row";
  EXPECT_TRUE(faults.empty()) << faults.size() << " numbers out of their place not refused:\n"
                              << joined(faults);
}

// ---- A quantity's range over the datasets and the wave files

// A value of a wave file that is a quantity, put beyond its range.
const std::vector<ChangedLine>& quantity_lines() {
  static const std::vector<ChangedLine> lines = {
      // The case record's wind speed (negative: it ran as calm) and direction.
      {"wave-spectrum", "run.spc", 3, "1 -8.0 0.0 0.125 0.0"},
      {"wave-spectrum", "run.spc", 3, "1 5.0 400.0 0.125 0.0"},
      // The wind speed of a nesting file's point and of the second spectrum file's first point.
      {"wave-nest", "run.spc", 3, "1 -8.0 0.0 0.125 0.0 0.0 15.0 0.5"},
      {"wave-spectrum", "run2.spc", 3, "1 -8.0 0.0 0.125 0.0 0.0 15.0 0.5"},
      // A depth deeper than any sea.
      {"wave-depth", "run.dep", 2, "5 5 5 2e4"},
      // A wind velocity component beyond any wind's.
      {"wave-fields", "run.wnd", 3, "1 1 1 1 1 1 1 250"},
  };
  return lines;
}

// A dataset of a PLOV file whose values are a quantity: the cards that read it (after the dam
// break's) from "Datasets/<name>" of the file "sets.h5", the value each entry holds, and the
// value beyond the range put in full-grid cell 57. Datasets named "<name> k (l)" are the
// fractions of class k in layer l, one for each of two classes and four layers.
struct QuantityDataset {
  std::string reader, cards, name;
  float value, beyond;
};

const std::vector<QuantityDataset>& quantity_datasets() {
  static const std::string graded = "CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 2 0.1 0.4\n";
  static const std::vector<QuantityDataset> sets = {
      {"initial salinity", "CALC_SALINITY ON\nSALINITY_IC_DATASET sets.h5 \"Datasets/Sal\"\n",
       "Sal", 30.0f, 600.0f},
      {"Manning's n", "MANNINGS_N_DATASET sets.h5 \"Datasets/N\"\n", "N", 0.025f, 25.0f},
      {"drag coefficient", "BOTTOM_FRICTION_COEF_DATASET sets.h5 \"Datasets/Cd\"\n", "Cd", 0.0025f,
       2.5f},
      {"roughness height", "ROUGHNESS_HEIGHT_DATASET sets.h5 \"Datasets/Ks\"\n", "Ks", 0.05f,
       50.0f},
      {"stem density",
       "INCLUDE_VEGETATION ON\nVEGETATION_STEM_DENSITY sets.h5 \"Datasets/Stems\"\n", "Stems",
       300.0f, -5.0f},
      {"bed fractions",
       graded + "BED_LAYERS_MAX_NUMBER 5\n"
                "BED_FRACTIONAL_COMPOSITION_DATASET sets.h5 \"Datasets/Frac\"\n",
       "Frac", 0.5f, 20.0f},
      {"percentile diameter",
       graded + "BED_LAYER_BEGIN\nCOMPOSITION D16_D50_D84\nD16_DATASET sets.h5 \"Datasets/D16\"\n"
                "D50_DATASET sets.h5 \"Datasets/D50\"\nD84_DATASET sets.h5 \"Datasets/D84\"\n"
                "BED_LAYER_END\n",
       "D50", 0.2f, 5.0e4f},
      {"hard bottom",
       "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\n"
       "HARDBOTTOM_DATASET sets.h5 \"Datasets/Hb\"\n",
       "Hb", 2.0f, 2.0e4f},
  };
  return sets;
}

// Every reader of a quantity from a wave file or a dataset stops on a value beyond its range,
// naming the file and the line (a wave file) or the dataset and the entry or cell (a dataset);
// the same case with the value within its range reads on.
TEST_F(TextKindsSweep, AQuantityBeyondItsRangeInADatasetOrWaveFileStops) {
  std::vector<std::string> faults;
  std::set<std::string> changed;
  ASSERT_NO_FATAL_FAILURE(sweep_changed_lines(
      quantity_lines(), [](int line, int m) { return m == line; }, faults, changed));
  std::set<std::string> listed;
  for (const ChangedLine& q : quantity_lines()) listed.insert(q.kind + " " + q.file);
  EXPECT_EQ(changed, listed) << "a quantity line matches no row";

  static const std::regex record("(Entry|Cell:?|cell) 57\\b");
  for (const QuantityDataset& q : quantity_datasets()) {
    for (const bool beyond : {true, false}) {
      const fs::path d = dir.path() / ("set_" + q.name + (beyond ? "_beyond" : "_within"));
      fs::create_directories(d);
      const std::string head = test::write_dambreak(d.string() + "/");
      constexpr std::size_t kCells = 120;  // the dam break's 40 x 3
      std::vector<float> v(kCells, q.value);
      if (beyond) v[56] = q.beyond;
      test::ScalarDatasets sets;
      if (q.name == "Frac") {
        for (int layer = 1; layer <= 4; ++layer)
          for (int k = 1; k <= 2; ++k)
            sets.emplace_back("Frac " + std::to_string(k) + " (" + std::to_string(layer) + ")",
                              layer == 1 && k == 1 ? v : std::vector<float>(kCells, q.value));
      } else {
        sets.emplace_back(q.name, v);
        if (q.name == "D50") {
          sets.emplace_back("D16", std::vector<float>(kCells, 0.1f));
          sets.emplace_back("D84", std::vector<float>(kCells, 0.4f));
        }
      }
      test::write_scalar_datasets((d / "sets.h5").string(), sets);
      test::write_file(d / "case.zrcards", head + "DURATION_RUN 2.0 sec\nHYDRO_TIMESTEP 2.0 sec\n" +
                                               q.cards + "END_PARAMETERS\n");
      std::string out;
      const int status = test::run_program((d / "case.zrcards").string(), out);
      const std::string where = q.reader + (beyond ? " beyond its range: " : " within: ");
      if (!beyond) {
        if (status != 0) faults.push_back(where + "stopped: " + out.substr(out.find("ERROR")));
        continue;
      }
      const auto e = out.find("ERROR");
      if (status != 1 || e == std::string::npos) {
        faults.push_back(where + "read without a stop");
        continue;
      }
      const std::string error = out.substr(e);
      if (error.find("sets.h5") == std::string::npos ||
          error.find("Datasets/" + q.name) == std::string::npos ||
          !std::regex_search(error, record))
        faults.push_back(where + "the stop does not name the file, the dataset and the entry: " +
                         error.substr(0, error.find('\n')));
    }
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " quantities beyond their range not refused:\n"
                              << joined(faults);
}

// ---- The kinds opened against the manual's table

// Bundled examples, each run cut to a step or two: the kinds a whole case opens, checked besides
// the rows (every kind has rows of its own); each entry is a run the check makes.
struct ExampleRun {
  std::string example, control;
  std::vector<std::pair<std::string, std::string>> cards;  // card lines replaced
  std::map<std::string, std::string> files;                // files added
};

const std::vector<ExampleRun>& example_runs() {
  static const std::vector<ExampleRun> runs = {
      {"wind_curve",
       "wind_curve.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 240 sec\nELEV_OBS_CELLS_BEGIN\n5\nELEV_OBS_CELLS_END"}},
       {}},
      {"wind_curve",
       "wind_curve.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 240 sec"}, {"WIND_FILE", "  WIND_FILE BUOYh2013.txt"}},
       {{"BUOYh2013.txt",
         "Station BUOY\nYR MO DA HR MN DIR SPD GST WVH DPD APD MWD PRES\n"
         "2013 06 16 23 00 270 5.0 0 0 0 0 0 1010\n2013 06 17 01 00 270 8.5 0 0 0 0 0 1010\n"
         "2013 06 17 03 00 270 9.0 0 0 0 0 0 1010\n"}}},
      {"wind_field", "wind_field.zrcards", {{"DURATION_RUN", "DURATION_RUN 120 sec"}}, {}},
      {"nested_adcirc", "nested_adcirc.zrcards", {{"DURATION_RUN", "DURATION_RUN 600 sec"}}, {}},
      {"tidal_bay_db", "tidal_bay_db.zrcards", {{"DURATION_RUN", "DURATION_RUN 1200 sec"}}, {}},
      {"salinity",
       "salinity.zrcards",
       {{"DURATION_RUN", "DURATION_RUN 600 sec"},
        {"WATER_SALINITY", "SALINITY_IC_ASCII scatter.txt"}},
       {{"scatter.txt", "x y salinity\n1500.5 50.0 25.0\n400.0 50.0 30.0\n"}}},
  };
  return runs;
}

// Every kind the rows of the sweep and the example runs open is a row of the manual's table,
// and every row of the table is opened by the rows alone.
TEST_F(TextKindsSweep, KindsOpenedAreTheManualsTable) {
  clear_input_kinds();
  for (const KindRow& row : sweep_rows()) {
    SCOPED_TRACE(row.kind);
    std::string console;
    const std::size_t before = input_kinds_opened().count(row.kind);
    EXPECT_EQ(read(row, row.files.at(row.file), console), 0) << console;
    EXPECT_TRUE(before || input_kinds_opened().count(row.kind))
        << "the row's reader did not open its file as " << row.kind;
  }
  const auto by_rows = input_kinds_opened();
  for (const ExampleRun& run : example_runs()) {
    SCOPED_TRACE(run.example + " " + run.control);
    const fs::path d = dir.path() / ("example" + std::to_string(++count_));
    fs::create_directories(d);
    for (const auto& e : fs::directory_iterator(kSweepSource / "examples" / run.example))
      if (e.is_regular_file()) fs::copy_file(e.path(), d / e.path().filename());
    for (const auto& [head, line] : run.cards) test::replace_card(d / run.control, head, line);
    for (const auto& [name, body] : run.files) test::write_file(d / name, body);
    std::string console;
    EXPECT_EQ(test::run_program((d / run.control).string(), console), 0) << console;
  }
  const std::vector<std::string> listed = test::manual_text_kinds(kSweepSource);
  ASSERT_GE(listed.size(), 20u) << "the manual's table of text input files was not found";
  const std::set<std::string> table(listed.begin(), listed.end());
  for (const auto& k : input_kinds_opened())
    EXPECT_TRUE(table.count(k)) << "the kind " << k << " is opened but not in the manual's table";
  for (const auto& k : table)
    EXPECT_TRUE(by_rows.count(k)) << "the manual lists the kind " << k << " but no row opens it";
}

}  // namespace
}  // namespace zor
