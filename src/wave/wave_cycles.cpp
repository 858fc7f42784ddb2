// Steering-copy runs: the copy and its cycle number from the sim file's name, the three cycle
// files of the working directory, the second spectrum file with the records of the earlier
// cycles skipped, and "nest.dat" in place of the spectrum file.
#include "wave/wave_cycles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_spectrum_read.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

constexpr const char* kWindCycleFile = "wind1.dat";
constexpr const char* kWaveCycleFile = "wave1.dat";
constexpr const char* kNestCycleFile = "nest1.dat";
constexpr const char* kNestInputFile = "nest.dat";
constexpr std::string_view kSteerTail = "swsteer";

std::string cycle_trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// The first copy of a series starts every count afresh, whatever the cycle files hold.
bool first_steer_cycle() { return wave_def.isteer == 1 && wave_def.iidate == 1; }

// Skips n point blocks (value line and densities) of the second spectrum file, each read under
// the rules of the case's read (a line it would refuse stops the run naming the file and the
// line); false when the file ends first.
bool skip_spec2_records(long long n) {
  auto& w = wave_def;
  auto& in = w.wvspec2in;
  std::vector<float> density;
  Array1<float> freq;
  const long long np = std::max(w.wvspec2np, 1);
  for (long long r = 0; r < n; ++r) {
    if (in.at_end()) return false;
    if (r == 0) {
      if (w.wvnf0 < 1 || w.wvnf0 > kWaveMaxBins || w.wvnd0 < 1 || w.wvnd0 > kWaveMaxBins)
        fatal_stop({"ERROR: The second spectrum file " + in.file() + " gives " +
                        std::to_string(w.wvnf0) + " frequencies and " + std::to_string(w.wvnd0) +
                        " direction bins",
                    "  1 to " + std::to_string(kWaveMaxBins) + " of each are accepted"});
      freq = wave_spec2_frequencies();
    }
    if (!wave_pass_spec2_block(in, static_cast<int>(r % np) + 1, freq, density)) return false;
  }
  return true;
}

// True when a record follows: the file holds more than blank lines. Its first line is left to
// the case's read, which refuses it as it refuses any record's.
bool spec2_record_follows() { return !wave_def.wvspec2in.at_end(); }

// Starts the series of the second spectrum file again: back to its first record, after the
// counts of its header line and its frequency record.
void restart_spec2_series() {
  auto& in = wave_def.wvspec2in;
  in.rewind();
  // The header line was read whole at the set-up; its third value (spectra per record) is
  // passed over here.
  int counts[2] = {0, 0};
  if (in.read_values(counts, 2, "the numbers of frequencies and direction bins",
                     RecordEnd::rest_free_line()) != RecordReader::ok)
    return;
  if (counts[0] < 1 || counts[0] > kWaveMaxBins) return;
  float freq[kWaveMaxBins];
  in.read_values(freq, counts[0], "the frequencies of the second spectrum file");
}

}  // namespace

bool is_steer_copy_name(const std::string& simname) {
  if (simname.size() < 4) return false;
  const std::string_view stem = std::string_view(simname).substr(0, simname.size() - 4);
  return stem.size() >= kSteerTail.size() &&
         stem.substr(stem.size() - kSteerTail.size()) == kSteerTail;
}

SteerCopyName steer_copy_name(const std::string& simname) {
  SteerCopyName s;
  if (!is_steer_copy_name(simname)) return s;
  s.copy = true;
  // The cycle number stands between the last directory separator ("/", or "\" of a name
  // written on another system) and "swsteer".
  const std::string_view stem = std::string_view(simname).substr(0, simname.size() - 4);
  const std::size_t tail = stem.size() - kSteerTail.size();
  const std::size_t sep = stem.substr(0, tail).find_last_of("/\\");
  const std::size_t from = sep == std::string_view::npos ? 0 : sep + 1;
  const std::string text = cycle_trim(stem.substr(from, tail - from));
  if (!list_parse(text, s.cycle))
    fatal_stop({"ERROR: The steering copy's sim file name " + simname +
                    " has no integer cycle number before \"swsteer\": \"" + text + "\"",
                "  Name the copy of cycle n \"<n>swsteer.sim\", for example 2swsteer.sim"});
  return s;
}

int read_cycle_file(const std::string& name) {
  RecordReader f;
  if (!f.open(name, "wave-cycle"))
    fatal_stop({"ERROR: Could not open the steering cycle file " + name});
  // The run writes its own count into the file next: it is the run's counter, not an input
  // that the run must leave unchanged.
  release_input_file(name);
  // The first line that holds an item holds the count alone (blank lines before it are passed
  // over); the reader refuses what follows it.
  int n = 0;
  const auto got = f.read_items(
      1, "the cycle count", [&](int, const std::string& text) { return list_parse(text, n); },
      false, nullptr, RecordEnd{"The cycle count", "It takes the number of the last cycle run"});
  if (got == RecordReader::bad_item)
    fatal_stop({"ERROR: The steering cycle file " + name +
                    " does not hold an integer (the last cycle run), line " +
                    std::to_string(f.line_number()) + ": \"" + f.last_line() + "\"",
                "  Write the number of the last steering cycle run into it, or delete it "
                "before the first cycle"});
  if (got == RecordReader::items_ok) return n;
  fatal_stop({"ERROR: The steering cycle file " + name +
                  " holds no integer (the last cycle run): it is empty after line " +
                  std::to_string(f.line_number()),
              "  Write the number of the last steering cycle run into it, or delete it "
              "before the first cycle"});
}

void write_cycle_file(const std::string& name, long long n) {
  // The count is the series' own state: it never replaces an input of the run, and it is
  // written whole next to the old file and renamed into place, so that a stop in between
  // leaves the old count.
  const std::string tmp = name + ".tmp";
  check_not_input_file(name, "the steering cycle file's fixed name");
  check_not_input_file(tmp, "the steering cycle file's fixed name");
  {
    std::ofstream f(tmp, std::ios::out | std::ios::trunc);
    f << n << "\n";
    f.close();
    if (!f) fatal_stop({"ERROR: Could not write the steering cycle file " + tmp});
  }
  std::error_code ec;
  fs::rename(tmp, name, ec);
  if (ec) {
    fs::remove(tmp, ec);
    fatal_stop({"ERROR: Could not replace the steering cycle file " + name + " by " + tmp});
  }
  con_lines({" ", " *** Please check Cycle Number ***",
             "     You are in Cycle " + std::to_string(n),
             "     Check Cycle Number is correct not!!",
             " *** Modify " + name + " for correct cycle?", " "});
}

void wave_steer_copy() {
  auto& w = wave_def;
  const SteerCopyName s = steer_copy_name(w.wvsimname);
  w.isteer = s.copy ? 1 : 0;
  w.iidate = s.cycle;
}

void wave_wind_cycle() {
  auto& w = wave_def;
  w.wndcycle = 0;
  if (w.isteer != 1) return;
  if (fs::exists(kWindCycleFile)) {
    w.wndcycle = read_cycle_file(kWindCycleFile);
    if (first_steer_cycle()) {
      w.wndcycle = 0;
      con_line("*** Wind Steering No.1 Cycle ***");
    }
    write_cycle_file(kWindCycleFile, w.wndcycle + 1LL);
  }
  if (fs::exists("wind.dat") || (!w.wvwindfile.empty() && fs::exists(w.wvwindfile)))
    write_cycle_file(kWindCycleFile, w.wndcycle + 1LL);
}

void wave_open_spec2() {
  auto& w = wave_def;
  w.spec2found = 0;
  if (wave_opts.iview < 2 || w.wvspec2file.empty() || !fs::exists(w.wvspec2file)) return;
  con_lines({" *** 2nd Wave FILE FOUND ***", "     Read 2nd wave file", " "});
  if (!w.wvspec2in.open(w.wvspec2file, "wave-spectrum"))
    fatal_stop({"ERROR: Could not open the second spectrum file " + w.wvspec2file});
  w.spec2found = 1;
  wave_read_spec2_header();
}

void wave_spec2_cycle() {
  auto& w = wave_def;
  if (wave_opts.iview < 1) return;
  int wavcycle = 0;
  if (run_def.runmode != 3 && w.isteer == 1 && fs::exists(kWaveCycleFile)) {
    wavcycle = read_cycle_file(kWaveCycleFile);
    if (first_steer_cycle()) {
      wavcycle = 0;
      con_line("*** 2nd Wave Steering No.1 Cycle ***");
    }
  }
  if (w.spec2found != 1 || w.isteer != 1) return;
  if (w.iidate == 2) wavcycle = 1;
  // The records of the earlier cycles are passed over. When the file has no record left for
  // this cycle, the series starts again at its first record (also when the file ends among
  // the records passed over).
  const long long skip = static_cast<long long>(wavcycle) * w.wvspec2np;
  if (!skip_spec2_records(skip) || !spec2_record_follows()) {
    restart_spec2_series();
    wavcycle = 0;
  }
  write_cycle_file(kWaveCycleFile, wavcycle + 1LL);
}

bool wave_skip_spec2_records(long long n) { return skip_spec2_records(n); }

void wave_nest_input() {
  auto& w = wave_def;
  w.nestfound = false;
  w.nestcycle = 0;
  // Every set-up reads the header of the spectrum file in use from its start.
  w.wvspecin.close();
  if (wave_opts.ibnd == 0) return;
  w.nestfound = fs::exists(kNestInputFile);
  if (w.nestfound) {
    w.wvspecfile = kNestInputFile;
    if (!w.wvspecin.open(w.wvspecfile, "wave-nest"))
      fatal_stop({"ERROR: Could not open the nesting spectrum file " + w.wvspecfile});
    con_lines(
        {" ", " *** nest.dat FILE FOUND ***", "     Read new nested spectral input file", " "});
  }
  if (w.isteer == 1 && fs::exists(kNestCycleFile)) {
    w.nestcycle = read_cycle_file(kNestCycleFile);
    if (first_steer_cycle()) {
      w.nestcycle = 0;
      con_line("*** Start Steering No.1 Cycle ***");
    }
  }
  if (w.nestfound && w.isteer == 1) write_cycle_file(kNestCycleFile, w.nestcycle + 1LL);
}

}  // namespace zor
