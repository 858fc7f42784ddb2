// Program set-up: the control files and coupling options from the command line or from
// console prompts, the run mode, the steering pre-scan of the card file and the file names
// derived from the control files.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "coupling/feature.h"
#include "grid/grid_def.h"
#include "run/feature.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/card_word.h"
#include "util/list_read.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

// Errors found here are kept for the diagnostic file, which does not exist yet: the stop
// creates it (RUN_MODE_SETUP).
[[noreturn]] void setup_stop(const std::vector<std::string>& lines) { fatal_stop(lines); }

// The diagnostic file beside the flow card file whenever there is one (its folder may be the
// current one, an empty folder part); beside the sim file only when no card file is given; in
// the current folder when neither is known yet.
std::string diagfile_of_control_files() {
  const auto& r = run_def;
  if (r.flowflag) return r.flowpath + kDiagFileName;
  if (r.waveflag) return r.wavpath + kDiagFileName;
  return kDiagFileName;
}

struct FileParts {
  std::string dir;   // with its trailing separator; empty without a directory
  std::string base;  // without directory and extension
  std::string ext;   // without the point
};

FileParts file_parts(const std::string& name) {
  FileParts parts;
  FILEPARTS(name, parts.dir, parts.base, parts.ext);
  return parts;
}

void require_file(const std::string& name) {
  if (!fs::exists(name)) setup_stop({"ERROR: " + name + " does not exist"});
}

// One free-format item typed at a prompt; end of input stops the run (nobody can answer).
std::string prompt_answer(const std::vector<std::string>& prompt) {
  con_lines(prompt);
  std::string line;
  if (!con_read_line(line)) setup_stop({"ERROR: No answer given (end of input)"});
  return card_word(line);
}

double read_real(const std::string& text, const std::string& what) {
  double v = 0.0;
  if (!list_parse(card_word(text), v) || !std::isfinite(v))
    setup_stop({"ERROR: Could not read " + what + ": " + text});
  return v;
}

int read_int(const std::string& text, const std::string& what) {
  int v = 0;
  if (!list_parse(card_word(text), v)) setup_stop({"ERROR: Could not read " + what + ": " + text});
  return v;
}

// A method limited to 0..hi; a changed value is reported.
int clamp_method(int value, int hi, const std::string& what) {
  const int v = std::clamp(value, 0, hi);
  if (v != value)
    con_line("WARNING: " + what + " " + std::to_string(value) + " changed to " + std::to_string(v));
  return v;
}

}  // namespace

void STEER_PRESCAN(const std::string& name, SteerCardPlaces& places) {
  if (!card_file_open(name)) setup_stop({"ERROR: " + name + " does not exist"});
  std::string line;
  while (card_next_line(line)) {
    const std::string word = card_word(line);
    if (word.empty()) continue;
    STEER_CARDS(word);
    if (const auto card = steer_card_of(word)) {
      if (*card == SteerCard::sim_file) places.sim_file = card_line_place();
      if (*card == SteerCard::interval) places.interval = card_line_place();
    }
  }
  card_file_close();
}

namespace {

// A sim file named on a card without a full path is taken from the card file's folder, as the
// card file's other input files are; it must be there before the run starts.
void resolve_card_sim_file(const std::string& place) {
  auto& r = run_def;
  std::string dir = r.wavpath;
  if (fs::path(dir).is_relative()) dir = r.flowpath + dir;
  const std::string name = dir + r.wavsimfile;
  std::error_code ec;
  if (!fs::exists(name, ec) || fs::is_directory(name, ec))
    setup_stop({"ERROR: Could not find the wave sim file " + name,
                "  The card names it relative to the folder of the card file", place});
  r.wavpath = dir;
}

void set_flow_file(const FileParts& parts) {
  auto& r = run_def;
  r.flowfile = parts.base + ".zrcards";
  r.flowpath = parts.dir;
  r.flowname = parts.base;
  r.flowflag = true;
  r.cardflag = true;
}

void set_wave_file(const FileParts& parts, SteerCardPlaces& places) {
  auto& r = run_def;
  places.sim_file.clear();
  r.wavsimfile = parts.base + ".sim";
  r.wavpath = parts.dir;
  r.wavsimname = parts.base;
  r.waveflag = true;
  r.runmode = 3;
}

// A name that is neither a card file nor a sim file. As the second argument it is most often a
// steering interval given without the sim file before it.
[[noreturn]] void not_a_control_file(const std::string& name, int position, bool flow_given,
                                     bool sim_given) {
  std::vector<std::string> lines;
  if (position == 2 && flow_given)
    lines.push_back("ERROR: The second argument is the wave sim file (.sim); given: " + name);
  else if (position == 2 && sim_given)
    lines.push_back("ERROR: The second argument is the flow card file (.zrcards); given: " + name);
  else
    lines.push_back("ERROR: Not a control file: " + name);
  lines.push_back(
      "  The control files read are a flow card file (.zrcards) and a wave sim file "
      "(.sim)");
  lines.push_back("  Usage: zor <card file>.zrcards [<sim file>.sim [<steering interval, h>]]");
  setup_stop(lines);
}

// Examines one control-file name (argument `position`, 0 for a prompt's answer): its extension
// decides its role.
void examine(const std::string& name, int position, bool& flow_given, bool& sim_given,
             SteerCardPlaces& places) {
  const FileParts parts = file_parts(name);
  if (parts.ext == "zrcards" || parts.ext == "flp") {
    if (flow_given) setup_stop({"ERROR: Two flow input files given; the second is " + name});
    flow_given = true;
    set_flow_file(parts);
    require_file(name);
    if (parts.ext == "flp")
      setup_stop({"ERROR: Flow files of the older form (.flp) are not supported: " + name,
                  "  Give a flow card file (.zrcards)"});
    STEER_PRESCAN(name, places);
  } else if (parts.ext == "sim") {
    if (sim_given) setup_stop({"ERROR: Two wave sim files given; the second is " + name});
    sim_given = true;
    set_wave_file(parts, places);
    require_file(name);
  } else {
    not_a_control_file(name, position, flow_given, sim_given);
  }
}

bool means_none(const std::string& answer) {
  return (!answer.empty() && answer[0] == '0') || answer.compare(0, 4, "none") == 0;
}

void setup_run(int argc, const char* const* argv) {
  STEER_DEFAULTS();
  auto& r = run_def;
  const int n = std::max(argc - 1, 0);
  auto arg = [&](int k) { return std::string(argv[k]); };

  // Control files.
  bool flow_given = false, sim_given = false;
  SteerCardPlaces places;
  if (n == 0) {
    examine(prompt_answer(
                {"Type name of ZOR-Flow Card File or ", "ZOR-Wave Sim File and Press <RETURN>"}),
            0, flow_given, sim_given, places);
  } else {
    for (int k = 1; k <= std::min(n, 2); ++k) examine(arg(k), k, flow_given, sim_given, places);
  }

  // The other control file, asked for only when no arguments were given.
  if (n == 0) {
    if (r.flowflag && !r.waveflag) {
      const std::string name = prompt_answer(
          {"Type name of ZOR-Wave Sim File", "or type 0 for none and Press <RETURN>"});
      if (!means_none(name)) {
        set_wave_file(file_parts(name), places);
        require_file(name);
      }
    } else if (sim_given && !r.flowflag) {
      const std::string name = prompt_answer(
          {"Type name of ZOR-Flow Card File", "or type 0 for none and Press <RETURN>"});
      if (!means_none(name)) {
        set_flow_file(file_parts(name));
        require_file(name);
        STEER_PRESCAN(name, places);
      }
    }
  }

  // Run mode.
  if (r.flowflag && !r.waveflag) {
    if (n <= 1) r.runmode = 2;
  } else if (r.flowflag && r.waveflag) {
    if (n >= 2) r.runmode = 3;
  } else if (!r.flowflag && r.waveflag) {
    if (n <= 1) {
      r.runmode = 1;
      r.flowname = r.wavsimname;
    }
  }

  // A steering run runs the wave model: its sim file must be known and must exist.
  if (r.runmode == 3 && r.flowflag) {
    if (r.wavsimfile.empty()) {
      std::vector<std::string> lines = {
          "ERROR: STEERING_INTERVAL couples the waves, but no wave sim file is given",
          "  Name it with the card WAVE_SIM_FILE or on the command line"};
      if (!places.interval.empty()) lines.push_back(places.interval);
      setup_stop(lines);
    }
    if (!places.sim_file.empty()) resolve_card_sim_file(places.sim_file);
  }

  // Steering interval and transfer methods from arguments 3 to 6.
  if (n >= 3) {
    const double hours = read_real(arg(3), "the steering interval (argument 3)");
    if (!(hours > 0.0))
      setup_stop({"ERROR: The steering interval (argument 3) must be positive: " + arg(3)});
    r.dtsteer = static_cast<float>(3600.0 * hours);
  }
  if (r.runmode == 3 && r.dtsteer < 0.0f) {
    if (n == 0) {
      const std::string answer =
          prompt_answer({"Type the steering interval", "in hours and Press <RETURN>"});
      const double hours = read_real(answer, "the steering interval");
      if (!(hours > 0.0)) setup_stop({"ERROR: The steering interval must be positive: " + answer});
      r.dtsteer = static_cast<float>(3600.0 * hours);
    } else {
      r.dtsteer = 10800.0f;
    }
  }
  if (n >= 4)
    r.iwavwse = clamp_method(read_int(arg(4), "the water-level method (argument 4)"), 3,
                             "Water-level method (argument 4)");
  if (n >= 5)
    r.iwavvel = clamp_method(read_int(arg(5), "the current method (argument 5)"), 1,
                             "Current method (argument 5)");
  if (n >= 6)
    r.iwavzb = clamp_method(read_int(arg(6), "the bed-elevation method (argument 6)"), 1,
                            "Bed-elevation method (argument 6)");

  // Transfer methods asked for at the console (these answers replace the card values).
  if (r.runmode == 3 && n == 0) {
    auto method = [](const std::vector<std::string>& prompt, int hi) {
      con_lines(prompt);
      std::string line;
      if (!con_read_line(line)) setup_stop({"ERROR: No answer given (end of input)"});
      return std::clamp(read_int(line, "the method"), 0, hi);
    };
    r.iwavwse =
        method({"Select the method for estimating the wave ",
                "water levels from below and Press <RETURN>", "  0 - wse(wave_time,wave_grid)=0.0",
                "  1 - wse(wave_time,wave_grid)=wse(flow_time,flow_grid)",
                "  2 - wse(wave_time,wave_grid)=tide(wave_time,flow_grid)",
                "  3 - wse(wave_time,wave_grid)=wse(flow_time,flow_grid) ",
                "        +tide(wave_time)-tide(flow_time)"},
               3);
    r.iwavvel = method(
        {"Select the method for estimating the wave ",
         "current velocities from below and Press <RETURN>", "  0 - vel(wave_time,wave_grid)=0.0",
         "  1 - vel(wave_time,wave_grid)=vel(flow_time,flow_grid)"},
        1);
    r.iwavzb =
        method({"Select the method for estimating the wave ",
                "bed elevations from below and Press <RETURN>", "  0 - zb(wave_grid)=zb(wave_grid)",
                "  1 - zb(wave_time,wave_grid)=zb(flow_time,flow_grid)"},
               1);
  }

  // Derived names.
  if (r.wavpath.empty() && !r.flowpath.empty()) r.wavpath = r.flowpath;
  r.idiag = 9;
  r.diagfile = diagfile_of_control_files();
  if (r.runmode == 1) return;
  r.flowfile = r.flowpath + r.flowfile;
  grid_def.gridfile = r.flowpath + r.flowname + "_grid.h5";
  r.mpfile = r.flowpath + r.flowname + "_mp.h5";
  grid_def.telfile = r.flowpath + r.flowname + ".tel";
}

}  // namespace

// The banner creates the diagnostic file once the control files have placed it. A run that
// stops before then (a missing control file, a steering card it cannot use) creates the file
// at its stop, where the control files known so far place it, with the set-up's messages and
// the ERROR, so that every run replaces the file of the run before it.
void RUN_MODE_SETUP(int argc, const char* const* argv) {
  diag_keep_start();
  try {
    setup_run(argc, argv);
  } catch (...) {
    diag_keep_end();
    diag_set_path(diagfile_of_control_files());
    diag_create();
    throw;
  }
  diag_keep_end();
}

}  // namespace zor
