// The wave model's options: the options file in its positional or tagged form with the lists of
// selected and nesting output cells, the overrides of "std.dat", the number of threads, the
// clamps of out-of-range values, the later consistency rules and the echo at every case head.
#include <fmt/format.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "wave/wave_cycles.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {

namespace {

// One option: its tag in the tagged form and where its value goes (an integer or a real).
struct OptSlot {
  std::string_view tag;
  int WaveOpts::*i;
  float WaveOpts::*f;
};

// The 25 options of the positional form, in their order.
const OptSlot kPositional[25] = {
    {"!iprp", &WaveOpts::iprp, nullptr},   {"!icur", &WaveOpts::icur, nullptr},
    {"!ibre", &WaveOpts::ibk, nullptr},    {"!irs", &WaveOpts::irs, nullptr},
    {"!kout", &WaveOpts::kout, nullptr},   {"!ibnd", &WaveOpts::ibnd, nullptr},
    {"!iwet", &WaveOpts::iwet, nullptr},   {"!ibf", &WaveOpts::ibf, nullptr},
    {"!iark", &WaveOpts::iark, nullptr},   {"!iarkr", &WaveOpts::iarkr, nullptr},
    {"!akap", nullptr, &WaveOpts::akap},   {"!bf", nullptr, &WaveOpts::bf},
    {"!ark", nullptr, &WaveOpts::ark},     {"!arkr", nullptr, &WaveOpts::arkr},
    {"!iwvb", &WaveOpts::iwvbk, nullptr},  {"!nonln", &WaveOpts::nonln, nullptr},
    {"!igrav", &WaveOpts::igrav, nullptr}, {"!irunu", &WaveOpts::irunup, nullptr},
    {"!imud", &WaveOpts::imud, nullptr},   {"!iwnd", &WaveOpts::iwnd, nullptr},
    {"!isolv", &WaveOpts::isolv, nullptr}, {"!iplov", &WaveOpts::iplov, nullptr},
    {"!iproc", &WaveOpts::iproc, nullptr}, {"!iview", &WaveOpts::iview, nullptr},
    {"!iroll", &WaveOpts::iroll, nullptr}};

// The tags in the order they are tried at each position of a line; "!free" marks a line that
// is passed over.
const OptSlot kTagged[27] = {{"!free", nullptr, nullptr},
                             kPositional[0],
                             kPositional[1],
                             kPositional[2],
                             kPositional[3],
                             kPositional[4],
                             {"!inest", &WaveOpts::inest, nullptr},
                             kPositional[5],
                             kPositional[6],
                             kPositional[7],
                             kPositional[8],
                             kPositional[9],
                             kPositional[10],
                             kPositional[11],
                             kPositional[12],
                             kPositional[13],
                             kPositional[14],
                             kPositional[15],
                             kPositional[16],
                             kPositional[17],
                             kPositional[18],
                             kPositional[19],
                             kPositional[20],
                             kPositional[21],
                             kPositional[22],
                             kPositional[23],
                             kPositional[24]};

// The names of the options in the order of OptSources (the 25 of the positional order, then
// `inest`).
constexpr const char* kOptionNames[26] = {
    "iprp",  "icur", "ibk",   "irs",   "kout",  "ibnd",  "iwet",  "ibf",   "iark",
    "iarkr", "akap", "bf",    "ark",   "arkr",  "iwvbk", "nonln", "igrav", "irunup",
    "imud",  "iwnd", "isolv", "iplov", "iproc", "iview", "iroll", "inest"};

bool is_blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// Reads one item into an option; false when it is not a number of the option's type.
bool parse_into(WaveOpts& o, const OptSlot& s, const std::string& text) {
  return s.i ? list_parse(text, o.*(s.i)) : list_parse(text, o.*(s.f));
}

// Where the value of an option was read: for a message about it after the reading (an empty
// file for an option left at its default).
struct ValueSource {
  std::string file;
  int line = 0;
  std::string text;
};

// The sources of the 25 options of the positional order and of `inest` (entry 25).
constexpr int kInestEntry = 25;
using OptSources = std::array<ValueSource, 26>;

// Entry of an option in OptSources.
int option_entry(const OptSlot& s) {
  if (s.tag == "!inest") return kInestEntry;
  for (int k = 0; k < 25; ++k)
    if (kPositional[k].tag == s.tag) return k;
  return -1;
}

// Reads the options of the positional order from the line `in` read last (its first 150
// columns) into `o`, up to the first item that is not a number of its option's kind, as a record
// of that line; the source of each option read goes to `src`. A value left after the 25 options
// stops the run, and so does a decimal comma on the line, which shifts every value after it
// into another option's place (a real where a whole number belongs ends the reading there).
// Returns the number of options read.
int take_positional_line(RecordReader& in, WaveOpts& o, OptSources& src) {
  const LineColumns columns{0, 150, true};
  const auto& items = in.line_items(columns);
  int n = 0;
  const auto take = [&](int k, const std::string& text) {
    if (!parse_into(o, kPositional[k], text)) return false;
    src[static_cast<std::size_t>(k)] = {in.file(), in.line_number(), text};
    n = k + 1;
    return true;
  };
  const RecordEnd end = RecordEnd::record_line("The options line");
  const int given = static_cast<int>(std::min<std::size_t>(25, items.size()));
  // A reading that stopped at an item not of its option's kind leaves the rest of the line to
  // the warning about the options left at their defaults, unless the line holds a decimal
  // comma: the line then ends after the options read.
  if (in.take_line(given, "The options line", take, end, columns) == RecordReader::bad_item &&
      holds_decimal_comma(items))
    in.take_line(n, "The options line", take, end, columns);
  return n;
}

// The tag of a line (columns 1 to 80), tried at the positions 1 to 75 in turn: the first hit
// decides. "!iark" and "!ark" count only when no "r" follows, so that "!iarkr" and "!arkr" are
// found as themselves. Returns the tag's slot and its column (0-based), or null.
const OptSlot* find_tag(std::string_view line, std::size_t& col) {
  line = line.substr(0, std::min<std::size_t>(line.size(), 80));
  for (std::size_t p = 0; p < 75 && p < line.size(); ++p) {
    if (line[p] != '!') continue;
    for (const auto& s : kTagged) {
      if (line.compare(p, s.tag.size(), s.tag) != 0) continue;
      if ((s.tag == "!iark" || s.tag == "!ark") && p + s.tag.size() < line.size() &&
          line[p + s.tag.size()] == 'r')
        continue;
      col = p;
      return &s;
    }
  }
  return nullptr;
}

// Reads n cell pairs (i, j) of a list of the options file. With `pair_per_line` every pair
// starts on a new line (the positional form: a pair is a record of its own, which may run over
// two lines); otherwise the values run on over the lines as they come (the tagged form: the
// list is one record of 2n values, and a number after its last pair means the count is below
// the cells listed). Stores the line of each pair. The end of the file inside the list stops
// the run.
void read_cell_pairs(RecordReader& in, int n, bool pair_per_line, const std::string& what,
                     std::vector<int>& iv, std::vector<int>& jv, std::vector<int>& lines) {
  iv.assign(n, 0);
  jv.assign(n, 0);
  lines.assign(n, 0);
  int got = 0;  // values read, two per pair
  const auto take = [&](int, const std::string& text) {
    int v = 0;
    if (!list_parse(text, v)) return false;
    (got % 2 == 0 ? iv : jv)[got / 2] = v;
    ++got;
    return true;
  };
  const auto check = [&](RecordReader::ItemStatus status) {
    if (status == RecordReader::bad_item)
      in.fail("the cell indices i j of the " + what, in.bad_item_text());
    if (status != RecordReader::items_ok)
      fatal_stop({"ERROR: End of file " + in.file() + " inside the list of " + std::to_string(n) +
                      " " + what + " after line " + std::to_string(in.line_number()) + ": " +
                      std::to_string(got / 2) + " pairs i j read",
                  "  Give one pair of cell indices i j for each cell of the list"});
  };
  const std::string items = "the cell indices i j of the " + what;
  if (pair_per_line) {
    for (int k = 1; k <= n; ++k) {
      int at[2] = {0, 0};
      check(in.read_items(2, items, take, false, at, RecordEnd::record_line("The cell pair", k)));
      lines[k - 1] = at[0];
    }
    return;
  }
  std::vector<int> at(2 * static_cast<std::size_t>(n), 0);
  check(in.read_items(2 * n, items, take, false, at.data(),
                      {"The list of " + std::to_string(n) + " " + what,
                       "The list takes " + std::to_string(n) + " pairs i j"}));
  for (int k = 1; k <= n; ++k) lines[k - 1] = at[2 * (k - 1)];
}

// Caps a list count at the storage's limit.
void check_list_count(const std::string& file, int line, const std::string& what, int n) {
  if (n > kWaveMaxListCells)
    fatal_stop({"ERROR: Too many " + what + " in file " + file + ", line " + std::to_string(line) +
                ": " + std::to_string(n) + " (at most " + std::to_string(kWaveMaxListCells) + ")"});
}

void store_selected(const std::vector<int>& iv, const std::vector<int>& jv,
                    const std::vector<int>& lines) {
  auto& o = wave_opts;
  const int n = static_cast<int>(iv.size());
  o.ijsel.resize(2, n);
  for (int k = 1; k <= n; ++k) {
    o.ijsel(1, k) = iv[k - 1];
    o.ijsel(2, k) = jv[k - 1];
  }
  wave_def.ijsel_line = lines;
}

void store_nesting(const std::vector<int>& iv, const std::vector<int>& jv,
                   const std::vector<int>& lines) {
  auto& o = wave_opts;
  const int n = static_cast<int>(iv.size());
  o.inestp.resize(n);
  o.jnestp.resize(n);
  for (int k = 1; k <= n; ++k) {
    o.inestp(k) = iv[k - 1];
    o.jnestp(k) = jv[k - 1];
  }
  wave_def.inest_line = lines;
}

// The defaults of the options, set before the options file is read.
void default_options() {
  auto& o = wave_opts;
  o = WaveOpts{};
  o.iprp = 1;
  o.akap = 1.0f;
  o.bf = 0.0f;
  o.ark = 0.5f;
  o.arkr = 0.3f;
  o.iproc = 1;
  o.ijsel.resize(2, 0);
  wave_def.ijsel_line.clear();
  wave_def.inest_line.clear();
}

// Positional form: the 25 options of the first line, then the selected cells one pair a line,
// the line of `inest` and the nesting cells one pair a line. Returns, when the first line's
// reading stopped at an item that is not a number of its option's kind, where it stopped (the
// options from there on keep their defaults); empty otherwise.
std::string read_positional_form(RecordReader& in, OptSources& src) {
  auto& o = wave_opts;
  const auto n = static_cast<std::size_t>(take_positional_line(in, o, src));
  const auto& items = in.line_items({0, 150, true});
  std::string stopped;
  if (n < 25 && n < items.size())
    stopped = "at line 1, where \"" + items[n].text + "\" is not a number of the kind option " +
              std::string(kOptionNames[n]) + " takes";
  const int nsel = std::abs(o.kout);
  check_list_count(in.file(), 1, "selected output cells", nsel);
  std::vector<int> iv, jv, lines;
  read_cell_pairs(in, nsel, true, "selected output cells", iv, jv, lines);
  store_selected(iv, jv, lines);
  o.inest = 0;
  if (in.read_values(&o.inest, 1, "the number of nesting output cells inest",
                     {"The record", "The number of nesting output cells inest takes"}) ==
      RecordReader::ok) {
    src[kInestEntry] = {in.file(), in.line_number(), std::to_string(o.inest)};
    check_list_count(in.file(), in.line_number(), "nesting output cells", o.inest);
    if (o.inest > 0) {
      read_cell_pairs(in, o.inest, true, "nesting output cells", iv, jv, lines);
      store_nesting(iv, jv, lines);
    }
  }
  return stopped;
}

// Tagged form: lines "value !tag" in any order; "!kout" and "!inest" lines are followed by
// their cell pairs. The options end at the first line that holds no tag and is not blank, at
// the end of the file or after 500 lines. Returns where they ended, for the message about the
// options left at their defaults.
std::string read_tagged_form(RecordReader& in, OptSources& src) {
  auto& o = wave_opts;
  const std::string file = in.file();
  in.open(file, "wave-options");  // back to the first line
  std::string line;
  bool pending = false;  // `line` holds a line not yet taken up
  for (int count = 0; count < 500; ++count) {
    if (!pending && !in.next_line(line))
      return "at the end of the file, line " + std::to_string(in.line_number());
    pending = false;
    const std::string_view head(line.data(), std::min<std::size_t>(line.size(), 80));
    if (is_blank(head)) continue;
    std::size_t col = 0;
    const OptSlot* slot = find_tag(head, col);
    if (!slot)
      return "at line " + std::to_string(in.line_number()) + ", which holds no tag: \"" + line +
             "\"";
    if (slot->tag == "!free") continue;
    // One value before the tag: a second number is one too many, or the half of a decimal comma
    // ("0,05 !bf" would give bf 0).
    const std::string option = "Option " + std::string(slot->tag.substr(1));
    const LineColumns value{0, col, true};
    const auto status = in.take_line(
        1, option, [&](int, const std::string& text) { return parse_into(o, *slot, text); },
        RecordEnd::record_line(option), value);
    if (status != RecordReader::items_ok)
      in.fail("the value of option " + std::string(slot->tag.substr(1)),
              status == RecordReader::bad_item ? in.bad_item_text() : line);
    src[static_cast<std::size_t>(option_entry(*slot))] = {in.file(), in.line_number(),
                                                          in.line_items(value)[0].text};

    const bool sel = slot->i == &WaveOpts::kout && o.kout != 0;
    const bool nest = slot->i == &WaveOpts::inest && o.inest > 0;
    if (!sel && !nest) continue;
    const int n = sel ? std::abs(o.kout) : o.inest;
    const std::string what = sel ? "selected output cells" : "nesting output cells";
    check_list_count(in.file(), in.line_number(), what, n);
    std::vector<int> iv, jv, lines;
    read_cell_pairs(in, n, false, what, iv, jv, lines);
    if (sel)
      store_selected(iv, jv, lines);
    else
      store_nesting(iv, jv, lines);
    // After a list, up to 80 lines blank in columns 1 to 10 are passed over, unless they hold
    // a tag; the next line is taken up again as a tagged line.
    for (int skip = 0; skip < 80; ++skip) {
      if (!in.next_line(line))
        return "at the end of the file, line " + std::to_string(in.line_number());
      std::size_t c = 0;
      const bool lead_blank =
          is_blank(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 10)));
      if (!lead_blank || find_tag(line, c)) {
        pending = true;
        break;
      }
    }
  }
  return "after its 500th line";
}

// What the default of an option that chooses an output means.
const char* output_default_meaning(int entry) {
  switch (entry) {
    case 2:
      return "no breaking output";
    case 3:
      return "no radiation-stress output";
    case 4:
      return "no selected-cell heights";
    case 6:
      return "no swell and sea files";
    case 21:
      return "text outputs, no PLOV file";
    case kInestEntry:
      return "no nesting spectra";
    default:
      return nullptr;
  }
}

// Options the file did not give run at their defaults: a tagged file that leaves some out (cut
// short, or its list ended early at an untagged line), or a positional line whose reading
// stopped at a value that is not a number. One warning names them, where the options ended, and
// the outputs those defaults leave out.
void warn_options_left(const std::string& file, const std::string& end, const OptSources& src) {
  const auto& o = wave_opts;
  std::string left, outputs;
  int given = 0;
  for (int k = 0; k < 26; ++k) {
    if (!src[static_cast<std::size_t>(k)].file.empty()) {
      ++given;
      continue;
    }
    const OptSlot& slot = k == kInestEntry ? kTagged[6] : kPositional[k];
    const std::string value =
        slot.i ? std::to_string(o.*(slot.i)) : fmt::format("{:g}", o.*(slot.f));
    const std::string item = std::string(kOptionNames[k]) + " " + value;
    left += (left.empty() ? "" : ", ") + item;
    if (const char* m = output_default_meaning(k))
      outputs += (outputs.empty() ? "" : ", ") + item + " (" + m + ")";
  }
  if (given == 26) return;
  const std::string head = "WARNING: The wave options file " + file + " gives " +
                           std::to_string(given) + " of the 26 options; its options end " + end;
  std::vector<std::string> lines = {head, "  Left at their defaults: " + left};
  if (!outputs.empty()) lines.push_back("  Outputs so chosen: " + outputs);
  warn(lines);
}

// "std.dat" in the working directory: 25 values of the positional order on its first line.
// Positions 1, 2, 4 and 6 are ignored, position 3 is the lower bound of `ibk`, position 5
// replaces `kout` only when all 25 values were read, positions 7 to 25 replace the options
// as far as they were read; a reading that stops at a value that is not a number warns, naming
// it.
void apply_std_dat(int& ibk_min, ValueSource& ibk_min_src, OptSources& src) {
  const std::string name = "std.dat";
  if (!std::filesystem::exists(name)) return;
  RecordReader in;
  if (!in.open(name, "wave-options")) fatal_stop({"ERROR: Could not open " + name});
  std::string line;
  if (!in.next_line(line)) fatal_stop({"ERROR: The option override file " + name + " is empty"});
  WaveOpts v = wave_opts;
  OptSources read;
  // As on the options file's positional line: a value left after the 25, or a decimal comma
  // (which shifts every value after it into another option's place), stops.
  const int n = take_positional_line(in, v, read);
  const auto& std_items = in.line_items({0, 150, true});
  if (n < 25 && static_cast<std::size_t>(n) < std_items.size())
    warn({"WARNING: " + name + ", line 1: \"" + std_items[static_cast<std::size_t>(n)].text +
              "\" is not a number of the kind option " + kOptionNames[n] + " takes",
          "  The options from " + std::string(kOptionNames[n]) + " on are not replaced"});
  auto& o = wave_opts;
  if (n >= 3) {
    ibk_min = v.ibk;
    ibk_min_src = read[2];
  }
  if (n == 25 && std::abs(v.kout) != std::abs(o.kout)) {
    const int listed = o.ijsel.size(2);
    if (std::abs(v.kout) > listed)
      fatal_stop({"ERROR: " + name + " asks for " + std::to_string(std::abs(v.kout)) +
                      " selected output cells (kout, line 1: \"" + std::to_string(v.kout) +
                      "\") where the options file " + wave_def.wvoptfile + " lists " +
                      std::to_string(listed),
                  "  Give in std.dat a kout whose size is at most that of the options file's "
                  "list"});
  }
  if (n == 25) {
    o.kout = v.kout;
    src[4] = read[4];
  }
  for (int k = 7; k <= n; ++k) {
    const auto& s = kPositional[k - 1];
    if (s.i)
      o.*(s.i) = v.*(s.i);
    else
      o.*(s.f) = v.*(s.f);
    if (!read[static_cast<std::size_t>(k - 1)].file.empty())
      src[static_cast<std::size_t>(k - 1)] = read[static_cast<std::size_t>(k - 1)];
  }
}

// " in file F, line N: "text"" of an option read from a file ("" for a default).
std::string where(const ValueSource& v) {
  if (v.file.empty()) return "";
  return " in file " + v.file + ", line " + std::to_string(v.line) + ": \"" + v.text + "\"";
}

// The integer codes of the options and the values each accepts (lo..hi, hi = INT_MAX for no
// upper bound), with what the values mean. A value outside cannot be meant: it would run as
// some other choice without a word. `ibk` is checked by its own rule (its lower bound comes
// from "std.dat"), `isolv` and `iproc` by theirs; `kout`, `ibnd` and `ibf` take any integer.
struct CodeRule {
  int entry;  // in OptSources
  const char* name;
  int lo, hi;
  const char* meaning;
};
constexpr int kNoUpper = std::numeric_limits<int>::max();
const CodeRule kCodeRules[] = {
    {0, "iprp", -1, 2,
     "-1 fast mode of 35-bin spectra, 0 none, 1 no wind input, 2 the grid turned by the wind"},
    {1, "icur", 0, 3,
     "0 no currents, 1 one current field per case, 2 or 3 the current file read again at every "
     "case"},
    {3, "irs", 0, kNoUpper, "0 none, 1 radiation stresses, 2 or more also the set-up"},
    {6, "iwet", -3, 1,
     "1 cells shallower than 0.01 m become land, 0 none, -1 swell and sea, -2 total only, -3 all "
     "three partition files"},
    {8, "iark", 0, 2, "0 no forward reflection, 1 the coefficient ark, 2 the reflection file"},
    {9, "iarkr", 0, 2, "0 no backward reflection, 1 the coefficient arkr, 2 the reflection file"},
    {14, "iwvbk", 0, 4,
     "the breaking formula: 2 Battjes-Janssen, 4 Thornton-Guza (0, 1 and 3 run as 2)"},
    {15, "nonln", 0, 1, "0 off, 1 the nonlinear exchange between bins"},
    {16, "igrav", 0, 2, "0 off, 1 where the row allows it, 2 on"},
    {17, "irunup", 0, 2, "0 none, 1 run-up, 2 run-up without the tide"},
    {18, "imud", -1, 1,
     "-1 mud viscosity from the mud file, 0 mud damping from the mud file, 1 no mud"},
    {19, "iwnd", 0, 1, "0 the wind field file is used when there is one, 1 it is not"},
    {21, "iplov", 0, 2,
     "0 text outputs, 1 the PLOV output, 2 the PLOV output without the selected-cell files"},
    {23, "iview", 0, 2,
     "0 one pass per case, 1 two passes, 2 two passes with the second spectrum file"},
    {24, "iroll", 0, kNoUpper, "0 off, n the roller term with the factor 0.25 n"},
    {kInestEntry, "inest", 0, kNoUpper, "the number of nesting output cells"},
};

// The accepted values of a rule as words: "0, 1 or 2", "-1 to 2", "0 or more".
std::string accepted(int lo, int hi) {
  if (hi == kNoUpper) return std::to_string(lo) + " or more";
  if (hi - lo > 3) return std::to_string(lo) + " to " + std::to_string(hi);
  std::string s;
  for (int v = lo; v <= hi; ++v)
    s += std::to_string(v) + (v == hi ? "" : v == hi - 1 ? " or " : ", ");
  return s;
}

// Integer codes outside their values and negative coefficients stop the run, naming the
// option, the file, the line and the value.
void check_codes(const OptSources& src) {
  auto& o = wave_opts;
  for (const auto& r : kCodeRules) {
    const OptSlot& slot = r.entry == kInestEntry ? kTagged[6] : kPositional[r.entry];
    const int v = o.*(slot.i);
    if (v >= r.lo && v <= r.hi) continue;
    fatal_stop({"ERROR: Option " + std::string(r.name) + " must be " + accepted(r.lo, r.hi) +
                    where(src[static_cast<std::size_t>(r.entry)]),
                "  " + std::string(r.name) + ": " + r.meaning});
  }
  struct Coef {
    int entry;
    const char* name;
    float value;
    const char* meaning;
  };
  const Coef coefs[] = {
      {10, "akap", o.akap, "the diffraction coefficient (0 none, at most 4)"},
      {11, "bf", o.bf, "the bottom-friction coefficient (at most 1)"},
      {12, "ark", o.ark, "the forward-reflection coefficient (at most 1)"},
      {13, "arkr", o.arkr, "the backward-reflection coefficient (at most 1)"},
  };
  for (const auto& c : coefs)
    if (c.value < 0.0f)
      fatal_stop({"ERROR: Option " + std::string(c.name) + " must not be negative" +
                      where(src[static_cast<std::size_t>(c.entry)]),
                  "  " + std::string(c.name) + ": " + c.meaning});
  if (o.isolv < 0 || o.isolv > 2)
    fatal_stop(
        {"ERROR: The row solver isolv must be 0 (GSR), 1 (ADI) or 2 (GSM)" + where(src[20])});
}

// Threads of the propagation: only the GSR row solver (isolv 0) runs in parallel; the
// stand-alone run sets the run time's thread count, the coupled run keeps the flow model's.
// One thread is set too: left alone, the run time would take every core, and the options would
// not mean what they say (isolv 1 with iproc 8 must run on one thread). More threads than the
// cores the process may use are never asked for, whatever the run time reports: each would
// only wait for a core, and some thousands exhaust the run time.
void set_threads(const ValueSource& src) {
  auto& o = wave_opts;
  if (o.iproc < 1) {
    warn({"WARNING: Option iproc " + std::to_string(o.iproc) +
          " is below 1: the wave model runs on 1 thread" + where(src)});
    o.iproc = 1;
  }
  if (o.isolv != 0) o.iproc = 1;
  const int cores = std::max(1, omp_get_num_procs());
  if (o.iproc > cores) {
    warn({"WARNING: Option iproc " + std::to_string(o.iproc) + " is more than the " +
          std::to_string(cores) + " cores the run may use: the wave model runs on " +
          std::to_string(cores) + " threads" + where(src)});
    o.iproc = cores;
  }
  const int maxthreads = omp_get_max_threads();
  if (o.iproc >= 2 && maxthreads >= 2) o.iproc = std::min(o.iproc, maxthreads);
  if (run_def.runmode != 3 && o.iproc >= 1) omp_set_num_threads(o.iproc);
}

// Out-of-range values are reset, each with its message naming the value used, and the run
// goes on.
void clamp_options(int ibk_min, const ValueSource& ibk_min_src, const OptSources& src) {
  auto& o = wave_opts;
  if (o.ibk < ibk_min) {
    warn({"WARNING: *** Reset dissipation index to " + std::to_string(ibk_min) + " ***" +
          where(src[2]) +
          (ibk_min_src.file.empty() ? "" : "; the lower bound is" + where(ibk_min_src))});
    o.ibk = ibk_min;
  }
  if (o.akap > 4.0f) {
    warn({"WARNING: *** diffraction coef akap > 4, reset to 4 ***" + where(src[10])});
    o.akap = 4.0f;
  }
  if (o.bf > 1.0f) {
    warn({"WARNING: *** bed friction index bf > 3, reset to 1 ***" + where(src[11])});
    o.bf = 1.0f;
  }
  if (o.ibf == 0) o.bf = 0.0f;
  if (o.ark > 1.0f) {
    warn({"WARNING: *** norm reflect index ark > 1, reset to 1 ***" + where(src[12])});
    o.ark = 1.0f;
  }
  if (o.arkr > 1.0f) {
    warn({"WARNING: *** sea reflect index arkr > 1, reset to 1 ***" + where(src[13])});
    o.arkr = 1.0f;
  }
  // Breaking formulas 0, 1 and 3 are not available: a case runs with 2. A value the file
  // gives is told; the default (0) is not.
  if (o.iwvbk != 2 && o.iwvbk != 4 && !src[14].file.empty())
    warn({"WARNING: Breaking formula iwvbk " + std::to_string(o.iwvbk) +
          " is not available: 2 (Battjes-Janssen) is used" + where(src[14])});
}

}  // namespace

void wave_read_options() {
  auto& o = wave_opts;
  default_options();
  RecordReader in;
  if (!in.open(wave_def.wvoptfile, "wave-options"))
    fatal_stop({"ERROR: Could not open the wave options file " + wave_def.wvoptfile});
  std::string first;
  if (!in.next_line(first))
    fatal_stop({"ERROR: The wave options file " + wave_def.wvoptfile + " is empty"});

  // A "!" in columns 1 to 80 of the first line marks the tagged form.
  OptSources src;
  const std::string_view lead(first.data(), std::min<std::size_t>(first.size(), 80));
  // Where the reading of the options ended: a tagged file that leaves options out, or a
  // positional line whose reading stopped at a value that is not a number, is told.
  const bool tagged = lead.find('!') != std::string_view::npos;
  const std::string end = tagged ? read_tagged_form(in, src) : read_positional_form(in, src);
  in.close();

  int ibk_min = 0;
  ValueSource ibk_min_src;
  apply_std_dat(ibk_min, ibk_min_src, src);
  if (tagged || !end.empty()) warn_options_left(wave_def.wvoptfile, end, src);
  check_codes(src);
  set_threads(src[22]);
  clamp_options(ibk_min, ibk_min_src, src);

  // A steering-copy run (the sim file's name ends in "swsteer" before its extension) writes
  // no PLOV output.
  if (is_steer_copy_name(wave_def.wvsimname)) o.iplov = 0;
}

void wave_option_rules() {
  auto& o = wave_opts;
  if (o.iprp == 2 && o.iview == 2) {
    warn({"*** Conflict: iprp(=iview)= 2, reset to 0 ***"});
    o.iprp = 0;
  }
  if (o.iprp == 2 && o.iview == 1) {
    warn({"*** Given: iview=1 but iprp=2, reset to 0 ***"});
    o.iview = 0;
  }
  if (o.iprp == 1 && wave_def.spec2found == 0) o.iview = 0;
}

void wave_check_option_cells() {
  const auto& w = wave_def;
  const auto& o = wave_opts;
  auto check = [&](int i, int j, int line, const std::string& what) {
    if (i >= 1 && i <= w.wvni && j >= 1 && j <= w.wvnj) return;
    fatal_stop({"ERROR: A " + what + " lies outside the " + std::to_string(w.wvni) + " x " +
                std::to_string(w.wvnj) + " wave grid in file " + w.wvoptfile + ", line " +
                std::to_string(line) + ": \"" + std::to_string(i) + " " + std::to_string(j) +
                "\""});
  };
  for (int k = 1; k <= o.ijsel.size(2); ++k)
    check(o.ijsel(1, k), o.ijsel(2, k), w.ijsel_line[k - 1], "selected output cell");
  for (int k = 1; k <= o.inestp.size(); ++k)
    check(o.inestp(k), o.jnestp(k), w.inest_line[k - 1], "nesting output cell");
}

void wave_option_echo() {
  auto& o = wave_opts;
  if (run_def.runmode == 3 && o.irs == 0) o.irs = 1;
  auto i3 = [](int v) { return fmt_I(v, 3) + "     "; };
  auto f74 = [](float v) { return fmt_F(v, 7, 4) + " "; };
  const std::string head1 =
      " iprp    icur    ibk     irs    kout     ibnd     iwet    ibf     iark    iarkr";
  const std::string tail1 = i3(o.ibnd) + i3(o.iwet) + i3(o.ibf) + i3(o.iark) + i3(o.iarkr);
  const std::string con1 = i3(o.iprp) + i3(o.icur) + i3(o.ibk) + fmt_I(o.irs, 3) + "   " +
                           fmt_I(o.kout, 5) + "     " + tail1;
  const std::string diag1 = i3(o.iprp) + i3(o.icur) + i3(o.ibk) + i3(o.irs) + i3(o.kout) + tail1;
  const std::string head2 =
      " akap    bf      ark     arkr   iwvbk    nonln    igrav   irunup  imud    iwnd ";
  const std::string val2 = f74(o.akap) + f74(o.bf) + f74(o.ark) + f74(o.arkr) + i3(o.iwvbk) +
                           i3(o.nonln) + i3(o.igrav) + i3(o.irunup) + i3(o.imud) + i3(o.iwnd);
  const std::string head3 = " isolv   iplov   iproc   iview   iroll";
  const std::string val3 = i3(o.isolv) + i3(o.iplov) + i3(o.iproc) + i3(o.iview) + i3(o.iroll);
  con_lines({head1, con1, "", head2, val2, "", head3, val3, ""});
  diag_append({head1, diag1, "", head2, val2, "", head3, val3, ""});
}

}  // namespace zor
