// Start of the wave model's set-up: its constants and resets, the name of the sim file, the
// sim file itself (grid placement and the names of every wave input and output) and the check
// that the required inputs exist.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "util/gravity.h"
#include "util/list_read.h"
#include "util/math_const.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "wave/feature.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {

namespace {

// The sim file's name when there is none: every wave file then takes its bare default name.
constexpr const char* kNoSimFile = "none";

std::string trim_blanks(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// "dir/" of a path, up to and including its last "/" (empty without one).
std::string dir_part(const std::string& path) {
  const auto k = path.rfind('/');
  return k == std::string::npos ? std::string() : path.substr(0, k + 1);
}

// What follows the last "/" of a path (the whole path without one); only "/" separates here,
// as the sim file's names are read.
std::string base_part(const std::string& path) {
  const auto k = path.rfind('/');
  return k == std::string::npos ? path : path.substr(k + 1);
}

// Sets every file name to its default, without a directory.
void default_file_names() {
  auto& w = wave_def;
  w.wvoptfile = "options.std";
  w.wvdepfile = "dep.in";
  w.wvcurfile = "current.in";
  w.wvspecfile = "spec.in";
  w.wvspec2file = "wave.spc";
  w.wvfldfile = "wavfld";
  w.wvobsfile = "spec.out";
  w.wvselfile = "selhts.out";
  w.wvnestfile = "nest.out";
  w.wvbrkfile = "break";
  w.wvradfile = "radstress";
  w.wvstrfile = "struct.dat";
  w.wvetafile = "eta.in";
  w.wvmudfile = "mud.dat";
  w.wvfricfile = "friction.dat";
  w.wvfreffile = "forward.dat";
  w.wvbreffile = "backward.dat";
  w.wvwindfile = "wind.dat";
  w.wvplovfile = "zor-wave_out.h5";
  w.wvsetupfile = "setup.wav";
}

// The file name a key line sets: keys are compared on their leading characters, in this order,
// and the first match wins ("SPEC2" before "SPEC", so any other "SPEC..." key is the spectrum
// file; "DEPTH" is the depth file). Null for a line that holds no known key.
struct SimKey {
  std::string_view lead;
  std::string* name;
};
std::span<const SimKey> sim_keys() {
  auto& w = wave_def;
  static const SimKey keys[] = {
      {"OPTS", &w.wvoptfile},    {"DEP", &w.wvdepfile},   {"CURR", &w.wvcurfile},
      {"SPEC2", &w.wvspec2file}, {"SPEC", &w.wvspecfile}, {"WAVE", &w.wvfldfile},
      {"OBSE", &w.wvobsfile},    {"SELHT", &w.wvselfile}, {"NEST", &w.wvnestfile},
      {"BREAK", &w.wvbrkfile},   {"RADS", &w.wvradfile},  {"STRUC", &w.wvstrfile},
      {"SUR", &w.wvetafile},     {"ETA", &w.wvetafile},   {"MUD", &w.wvmudfile},
      {"FRIC", &w.wvfricfile},   {"FREF", &w.wvfreffile}, {"BREF", &w.wvbreffile},
      {"WIND", &w.wvwindfile},   {"PLOV", &w.wvplovfile}};
  return keys;
}
std::string* key_target(std::string_view key) {
  for (const auto& k : sim_keys())
    if (key.substr(0, k.lead.size()) == k.lead) return k.name;
  return nullptr;
}

// The keys the sim file knows, for the stop at a line of no known key.
std::string known_keys() {
  std::string list;
  for (const auto& k : sim_keys()) list += (list.empty() ? "" : ", ") + std::string(k.lead);
  return list;
}

// The model words a sim file may begin with.
bool model_word_known(std::string_view word) {
  return word.substr(0, 3) == "ZOR" || word.substr(0, 5) == "KOLUN" ||
         word.substr(0, 6) == "TRELAN";
}

// The sim file of the run: its directory and name as the run-mode set-up stored them (from
// the command line or the console), "none" when the run has no sim file.
std::string run_sim_file() {
  const auto& r = run_def;
  if (r.wavsimfile.empty()) return kNoSimFile;
  const std::string name = r.wavpath + r.wavsimfile;
  if (!std::ifstream(name).is_open())
    fatal_stop({"ERROR: The wave simulation file " + name + " does not exist"});
  return name;
}

// Stops when a required input cannot be opened; RecordReader puts it on the run's list of
// input files.
void require_input(const std::string& file, const std::string& what, std::string_view kind) {
  RecordReader in;
  if (!in.open(file, kind))
    fatal_stop({"ERROR: Could not open the wave " + what + " " + file,
                "  Check its name in the sim file and that it stands in the sim file's directory"});
  in.close();
}

}  // namespace

void wave_setup_start() {
  auto& w = wave_def;
  w.nestfound = false;
  // Reflection coefficients of the cells of a pass that no reflection file sets.
  w.cfrc.resize(kWaveMaxForwardRefl, 0.5f);
  w.cbrc.resize(kWaveMaxBackwardRefl, 0.3f);
  w.wvetaw.fill(0.0f);
  w.grav = kGravWave;
  w.pi = kPi;
  w.pi2 = kPi / 2.0f;
  w.twopi = kTwoPi;
  w.deg2rad = kDegToRad;
  w.iidate = 0;
  w.wvdatehi = 0;
}

void WAVE_SIMNAME_ARG(std::string& name) { name = run_sim_file(); }

void WAVE_SIMNAME_FLOW(std::string& name) { name = run_sim_file(); }

void WAVE_READ_SIM(const std::string& name) {
  auto& w = wave_def;
  default_file_names();
  w.wvstrnamed = false;
  w.wvfricnamed = false;
  w.wvsimname = name;
  if (name == kNoSimFile) return;

  RecordReader sim;
  if (!sim.open(name, "wave-sim"))
    fatal_stop({"ERROR: Could not open the wave simulation file " + name});

  // Header: the model word in columns 1-10, then x0, y0 and the azimuth.
  std::string line;
  if (!sim.next_line(line)) fatal_stop({"ERROR: The wave simulation file " + name + " is empty"});
  const std::string word = trim_blanks(line.substr(0, std::min<std::size_t>(line.size(), 10)));
  const LineColumns numbers{10, 80};
  const auto& items = sim.line_items(numbers);
  const std::string what = "the grid origin x0, y0 and azimuth (columns 11-90)";
  float head[3] = {0.0f, 0.0f, 0.0f};
  // A value that is not a number is named before a line that holds too few.
  const int given = static_cast<int>(std::min<std::size_t>(3, items.size()));
  if (sim.take_line(
          given, "The grid origin record",
          [&](int k, const std::string& text) { return list_parse(text, head[k]); },
          RecordEnd::record_line("The grid origin record"), numbers) == RecordReader::bad_item)
    sim.fail(what, sim.bad_item_text());
  if (given < 3) sim.fail(what, line);
  // The origin lies on the earth: no projected coordinate reaches 1e8 m (a UTM northing stays
  // below 1e7 m, a state-plane one in feet below 1e8).
  for (int k = 0; k < 2; ++k)
    if (!(std::fabs(head[k]) < kWaveLargestCoordinate))
      sim.fail(std::string(k == 0 ? "the grid origin x0" : "the grid origin y0") +
                   " (m, below 1e8 in magnitude)",
               items[k].text);
  // The azimuth is a turn within one circle.
  if (!(std::fabs(head[2]) <= kWaveLargestAngle))
    sim.fail("the grid azimuth (degrees, at most 360 in magnitude)", items[2].text);
  w.wvx0 = head[0];
  w.wvy0 = head[1];
  w.wvazim = head[2];
  w.wvsinaz = std::sin(w.wvazim * kDegToRad);
  w.wvcosaz = std::cos(w.wvazim * kDegToRad);
  if (!model_word_known(word))
    fatal_stop({"ERROR: Unknown model word in file " + name + ", line 1: \"" + word + "\"",
                "  A wave simulation file begins with ZOR in columns 1-3"});

  // Key lines: the key in columns 1-6, the file name from column 7 on. A later line for the
  // same key replaces an earlier one; blank lines are passed over. A line of no known key (STR
  // for STRUC, FRI for FRIC) would leave the file it meant at its default, which is most often
  // missing, and the case would run without it: it stops, naming the line and the keys.
  bool any_line = false;
  std::string last_field;
  while (sim.next_line(line)) {
    any_line = true;
    const std::string key = line.substr(0, std::min<std::size_t>(line.size(), 6));
    last_field = line.size() > 6 ? trim_blanks(std::string_view(line).substr(6)) : std::string();
    if (trim_blanks(line).empty()) continue;
    std::string* target = key_target(key);
    if (!target)
      fatal_stop({"ERROR: Unknown key \"" + trim_blanks(key) + "\" on line " +
                      std::to_string(sim.line_number()) + " of wave simulation file " + name +
                      ": " + line,
                  "  The keys (columns 1-6, each with the name of its file from column 7): " +
                      known_keys()});
    if (last_field.empty())
      sim.fail("the file name after the key " + trim_blanks(key) + " (from column 7)", line);
    *target = last_field;
    if (target == &w.wvstrfile) w.wvstrnamed = true;
    if (target == &w.wvfricfile) w.wvfricnamed = true;
  }
  sim.close();

  // Every named file is taken from the sim file's directory: a directory given in a key line
  // is dropped.
  const std::string simdir = dir_part(name);
  for (auto* f :
       {&w.wvoptfile, &w.wvdepfile, &w.wvcurfile, &w.wvspecfile, &w.wvfldfile, &w.wvobsfile,
        &w.wvnestfile, &w.wvbrkfile, &w.wvradfile, &w.wvstrfile, &w.wvmudfile, &w.wvfricfile,
        &w.wvfreffile, &w.wvbreffile, &w.wvwindfile, &w.wvspec2file, &w.wvselfile, &w.wvetafile})
    *f = simdir + base_part(*f);

  // The PLOV output takes its name from the name on the sim file's last line, up to its first
  // "." (the whole name when it has none), followed by "_out.h5"; without such a name (no line
  // after the header, a blank last line, a name that begins with ".") it keeps its default.
  const std::string field = any_line ? base_part(last_field) : std::string();
  const std::string stem = field.substr(0, field.find('.'));
  w.wvplovfile = simdir + (stem.empty() ? std::string("zor-wave") : stem) + "_out.h5";
}

std::string wave_plov_output_name() {
  if (run_def.wavsimfile.empty()) return {};
  std::string name;
  WAVE_SIMNAME_FLOW(name);
  WAVE_READ_SIM(name);
  return wave_def.wvplovfile;
}

void PRESS_RETURN_PROMPT(const std::string& message) {
  if (!trim_blanks(message).empty()) con_line(message);
  con_line(" Press <RETURN> to continue...");
}

void wave_open_inputs() {
  const auto& w = wave_def;
  require_input(w.wvoptfile, "options file", "wave-options");
  require_input(w.wvspecfile, "spectrum file", "wave-spectrum");
  require_input(w.wvdepfile, "depth file", "wave-depth");
}

}  // namespace zor
