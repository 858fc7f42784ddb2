// The wave model's options: the options file in its positional or tagged form with the lists of
// selected and nesting output cells, the overrides of "std.dat", the number of threads, the
// clamps of out-of-range values, the later consistency rules and the echo at every case head.
#include <omp.h>

#include <cstdlib>
#include <filesystem>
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

bool is_blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// Reads one item into an option; false when it is not a number of the option's type.
bool parse_into(WaveOpts& o, const OptSlot& s, const std::string& text) {
  return s.i ? list_parse(text, o.*(s.i)) : list_parse(text, o.*(s.f));
}

// Reads the options of the positional order from the items of one line into `o`, up to the
// first item that is not a number of its option's type; null items keep their values. Returns
// the number of positions passed.
int read_positional(const std::vector<ListItem>& items, WaveOpts& o) {
  int n = 0;
  for (const auto& item : items) {
    if (n == 25) break;
    if (!item.null && !parse_into(o, kPositional[n], item.text)) break;
    ++n;
  }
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

// Where the value of an option was read: for a message about it after the reading.
struct ValueSource {
  std::string file;
  int line = 0;
  std::string text;
};

// Reads n cell pairs (i, j) of a list of the options file. With `pair_per_line` every pair
// starts on a new line (the positional form); otherwise the values run on over the lines as
// they come (the tagged form). Stores the line of each pair. The end of the file inside the
// list stops the run.
void read_cell_pairs(RecordReader& in, int n, bool pair_per_line, const std::string& what,
                     std::vector<int>& iv, std::vector<int>& jv, std::vector<int>& lines) {
  iv.assign(n, 0);
  jv.assign(n, 0);
  lines.assign(n, 0);
  int got = 0;  // values read, two per pair
  std::string line;
  while (got < 2 * n) {
    if (!in.next_line(line))
      fatal_stop({"ERROR: End of file " + in.file() + " inside the list of " + std::to_string(n) +
                      " " + what + " after line " + std::to_string(in.line_number()) + ": " +
                      std::to_string(got / 2) + " pairs i j read",
                  "  Give one pair of cell indices i j for each cell of the list"});
    const int start = got;
    for (const auto& item : list_items(line)) {
      if (got == 2 * n || (pair_per_line && got > start && got % 2 == 0)) break;
      if (item.null) continue;
      int v = 0;
      if (!list_parse(item.text, v)) in.fail("the cell indices i j of the " + what, item.text);
      const int k = got / 2;
      (got % 2 == 0 ? iv : jv)[k] = v;
      if (got % 2 == 0) lines[k] = in.line_number();
      ++got;
    }
  }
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
// the line of `inest` and the nesting cells one pair a line.
void read_positional_form(RecordReader& in, const std::string& first, ValueSource& isolv_src) {
  auto& o = wave_opts;
  const int n = read_positional(list_items(first.substr(0, 150)), o);
  if (n >= 21) isolv_src = {in.file(), 1, std::to_string(o.isolv)};
  const int nsel = std::abs(o.kout);
  check_list_count(in.file(), 1, "selected output cells", nsel);
  std::vector<int> iv, jv, lines;
  read_cell_pairs(in, nsel, true, "selected output cells", iv, jv, lines);
  store_selected(iv, jv, lines);
  o.inest = 0;
  if (in.read_values(&o.inest, 1, "the number of nesting output cells inest") == RecordReader::ok) {
    check_list_count(in.file(), in.line_number(), "nesting output cells", o.inest);
    if (o.inest > 0) {
      read_cell_pairs(in, o.inest, true, "nesting output cells", iv, jv, lines);
      store_nesting(iv, jv, lines);
    }
  }
}

// Tagged form: lines "value !tag" in any order; "!kout" and "!inest" lines are followed by
// their cell pairs. The options end at the first line that holds no tag and is not blank, at
// the end of the file or after 500 lines.
void read_tagged_form(RecordReader& in, ValueSource& isolv_src) {
  auto& o = wave_opts;
  const std::string file = in.file();
  in.open(file);  // back to the first line
  std::string line;
  bool pending = false;  // `line` holds a line not yet taken up
  for (int count = 0; count < 500; ++count) {
    if (!pending && !in.next_line(line)) break;
    pending = false;
    const std::string_view head(line.data(), std::min<std::size_t>(line.size(), 80));
    if (is_blank(head)) continue;
    std::size_t col = 0;
    const OptSlot* slot = find_tag(head, col);
    if (!slot) break;
    if (slot->tag == "!free") continue;
    const auto items = list_items(std::string_view(line).substr(0, col));
    if (items.empty() || items[0].null || !parse_into(o, *slot, items[0].text))
      in.fail("the value of option " + std::string(slot->tag.substr(1)),
              items.empty() ? line : items[0].text);
    if (slot->i == &WaveOpts::isolv) isolv_src = {in.file(), in.line_number(), items[0].text};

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
      if (!in.next_line(line)) return;
      std::size_t c = 0;
      const bool lead_blank =
          is_blank(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 10)));
      if (!lead_blank || find_tag(line, c)) {
        pending = true;
        break;
      }
    }
  }
}

// "std.dat" in the working directory: 25 values of the positional order on its first line.
// Positions 1, 2, 4 and 6 are ignored, position 3 is the lower bound of `ibk`, position 5
// replaces `kout` only when all 25 values were read, positions 7 to 25 replace the options
// as far as they were read.
void apply_std_dat(int& ibk_min, ValueSource& isolv_src) {
  const std::string name = "std.dat";
  if (!std::filesystem::exists(name)) return;
  RecordReader in;
  if (!in.open(name)) fatal_stop({"ERROR: Could not open " + name});
  std::string line;
  if (!in.next_line(line)) fatal_stop({"ERROR: The option override file " + name + " is empty"});
  WaveOpts v = wave_opts;
  const int n =
      read_positional(list_items(line.substr(0, std::min<std::size_t>(line.size(), 150))), v);
  auto& o = wave_opts;
  if (n >= 3) ibk_min = v.ibk;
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
  if (n == 25) o.kout = v.kout;
  for (int k = 7; k <= n; ++k) {
    const auto& s = kPositional[k - 1];
    if (s.i)
      o.*(s.i) = v.*(s.i);
    else
      o.*(s.f) = v.*(s.f);
  }
  if (n >= 21) isolv_src = {name, 1, std::to_string(v.isolv)};
}

// Threads of the propagation: only the GSR row solver (isolv 0) runs in parallel; the
// stand-alone run sets the run time's thread count, the coupled run keeps the flow model's.
// One thread is set too: left alone, the run time would take every core, and the options would
// not mean what they say (isolv 1 with iproc 8 must run on one thread).
void set_threads() {
  auto& o = wave_opts;
  if (o.iproc == 0) o.iproc = 1;
  if (o.isolv != 0) o.iproc = 1;
  const int maxthreads = omp_get_max_threads();
  if (o.iproc >= 2 && maxthreads >= 2) o.iproc = std::min(o.iproc, maxthreads);
  if (run_def.runmode != 3 && o.iproc >= 1) omp_set_num_threads(o.iproc);
}

// Out-of-range values are reset, each with its message, and the run goes on.
void clamp_options(int ibk_min) {
  auto& o = wave_opts;
  if (o.ibk < ibk_min) {
    warn({"*** Reset dissipation index to " + std::to_string(ibk_min) + " ***"});
    o.ibk = ibk_min;
  }
  if (o.akap > 4.0f) {
    warn({"*** diffraction coef akap > 4, reset to 4 ***"});
    o.akap = 4.0f;
  }
  if (o.bf > 1.0f) {
    warn({"*** bed friction index bf > 3, reset to 1 ***"});
    o.bf = 1.0f;
  }
  if (o.ibf == 0) o.bf = 0.0f;
  if (o.ark > 1.0f) {
    warn({"*** norm reflect index ark > 1, reset to 1 ***"});
    o.ark = 1.0f;
  }
  if (o.arkr > 1.0f) {
    warn({"*** sea reflect index arkr > 1, reset to 1 ***"});
    o.arkr = 1.0f;
  }
}

}  // namespace

void wave_read_options() {
  auto& o = wave_opts;
  default_options();
  RecordReader in;
  if (!in.open(wave_def.wvoptfile))
    fatal_stop({"ERROR: Could not open the wave options file " + wave_def.wvoptfile});
  std::string first;
  if (!in.next_line(first))
    fatal_stop({"ERROR: The wave options file " + wave_def.wvoptfile + " is empty"});

  // A "!" in columns 1 to 80 of the first line marks the tagged form.
  ValueSource isolv_src;
  const std::string_view lead(first.data(), std::min<std::size_t>(first.size(), 80));
  if (lead.find('!') == std::string_view::npos)
    read_positional_form(in, first, isolv_src);
  else
    read_tagged_form(in, isolv_src);
  in.close();

  int ibk_min = 0;
  apply_std_dat(ibk_min, isolv_src);
  if (o.isolv < 0 || o.isolv > 2)
    fatal_stop({"ERROR: The row solver isolv must be 0 (GSR), 1 (ADI) or 2 (GSM) in file " +
                isolv_src.file + ", line " + std::to_string(isolv_src.line) + ": \"" +
                isolv_src.text + "\""});
  set_threads();
  clamp_options(ibk_min);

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
