// Hot-start settings: the initial-condition and hot-start output cards, their summary, and the
// test that decides at which model times a hot-start file is written.
#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/diag.h"
#include "output/feature.h"
#include "output/hotstart_read.h"
#include "util/card_lib.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// Model times within this many hours of a hot-start time count as landing on it.
constexpr double kTimeTol = 1.0e-10;

// The HOT_START_TIME card line, for the check against the run's end.
CardRef hot_time_card;

// True when the name, in any letter case, begins with `word`.
bool begins_with(std::string name, const std::string& word) {
  UPPERCASE(name);
  return name.rfind(word, 0) == 0;
}

// True when t hours is a whole number of base steps dt0 (s).
bool whole_steps(double t, double dt0) {
  const double n = std::round(t * 3600.0 / dt0);
  return std::fabs(t - n * dt0 / 3600.0) <= kTimeTol;
}

}  // namespace

void HOTSTART_DEFAULTS() {
  hot_def = HotDef{};
  hot_time_card = CardRef{};
  hot_def.hotfile = run_def.flowpath + "Hot_Start.h5";
}

void HOTSTART_CARDS(const std::string& card, bool& found) {
  auto& hd = hot_def;
  found = true;
  std::string word;
  if (card == "INITIAL_STARTUP_FILE" || card == "INITIAL_CONDITION_FILE") {
    std::string name;
    read_card_values(card, {&word, &name});
    // NONE or DEFAULT ask for a cold start; a file that really carries such a name is read.
    const std::string file = complete_name(name);
    std::error_code ec;
    const bool keyword = begins_with(name, "DEFAULT") || begins_with(name, "NONE");
    if (keyword && !std::filesystem::exists(file, ec)) {
      hd.initfile = "NONE";
      hd.coldstart = true;
    } else {
      if (keyword)
        report(
            {fmt::format(" WARNING: The initial condition file {} exists: it is read, and "
                         "the run starts hot",
                         file)});
      hd.initfile = file;
      hd.coldstart = false;
    }
  } else if (card == "INITIAL_CONDITION_TIME") {
    hd.inittime = card_number_units<double>("hrs", "hrs");
    card_value_check(std::isfinite(hd.inittime) && hd.inittime >= 0.0,
                     "The start time must be 0 h or later (hours from the start of the run's "
                     "output times)");
  } else if (card == "HOT_START_OUTPUT_FILE") {
    std::string name;
    read_card_values(card, {&word, &name});
    hd.hotfile = complete_name(name);
  } else if (card == "HOT_START_TIME") {
    hd.hotouttime = card_number_units<double>("hrs", "hrs");
    card_value_check(std::isfinite(hd.hotouttime) && hd.hotouttime >= 0.0,
                     "The hot-start time must be 0 h or later (a model time of the run)");
    hot_time_card = card_ref();
    hd.hotonce = true;
    hd.hotout = true;
  } else if (card == "AUTO_HOT_START_INTERVAL" || card == "HOT_START_INTERVAL") {
    hd.hotinterval = card_number_units<double>("hrs", "hrs");
    hd.hotrecur = true;
    hd.hotout = true;
  } else {
    found = false;
  }
  // Whether the run starts at 0 h is known before any output file is set up: such a run makes
  // its output files anew instead of continuing those of an earlier run.
  if (found && (card == "INITIAL_STARTUP_FILE" || card == "INITIAL_CONDITION_FILE" ||
                card == "INITIAL_CONDITION_TIME"))
    hd.freshstart = hotstart_starts_at_zero();
}

std::vector<std::string> hotstart_time_after_start(double start, bool start_known) {
  auto& hd = hot_def;
  if (!hd.hotonce || hd.hotouttime > start + kTimeTol) return {};
  std::vector<std::string> warn = {fmt::format(
      " WARNING: Hot start output time {} hrs is not after the start of the run {} hrs: no "
      "hot start file will be written",
      hd.hotouttime,
      start_known ? fmt::format("at {}", start) : fmt::format("({} or later)", start))};
  if (hot_time_card.given()) warn.push_back(hot_time_card.place);
  hd.hotonce = false;
  hd.hotout = hd.hotrecur;
  return warn;
}

void HOTSTART_PRINT() {
  auto& hd = hot_def;
  // A start time the cards give (0 h at a cold start) is known now; the time of a start file is
  // known once the file is read, but no run starts before 0 h, so a hot-start time of 0 h is
  // never reached by any run.
  std::vector<std::string> warn;
  if (hd.coldstart)
    warn = hotstart_time_after_start(0.0);
  else if (hd.inittime >= 0.0)
    warn = hotstart_time_after_start(hd.inittime);
  else
    warn = hotstart_time_after_start(0.0, false);

  // A hot-start time after the end of the run is never reached: say so now, not after the run,
  // and leave it out of the summary, which lists only the files the run will write.
  const double dt0 = run_def.dtime0;
  const double end = run_def.timeend / 3600.0;
  if (hd.hotonce && run_def.timeend > 0.0 && hd.hotouttime > end + kTimeTol) {
    warn.push_back(fmt::format(
        " WARNING: Hot start output time {} hrs is after the end of the run at {} hrs: no hot "
        "start file will be written",
        hd.hotouttime, end));
    if (hot_time_card.given()) warn.push_back(hot_time_card.place);
    hd.hotonce = false;
    hd.hotout = hd.hotrecur;
  } else if (hd.hotonce && dt0 > 0.0 && !whole_steps(hd.hotouttime, dt0)) {
    warn.push_back(fmt::format(
        " WARNING: Hot start output time {} hrs is not a whole number of time steps of {} s: "
        "the hot start file is written at the first step after it",
        hd.hotouttime, dt0));
  }
  if (hd.hotrecur && !(hd.hotinterval > 0.0)) {
    warn.push_back(fmt::format(
        " WARNING: Hot start interval {} hrs is not positive: no recurring hot start output",
        hd.hotinterval));
    hd.hotrecur = false;
    hd.hotout = hd.hotonce;
  } else if (hd.hotrecur && dt0 > 0.0 && !whole_steps(hd.hotinterval, dt0)) {
    warn.push_back(fmt::format(
        " WARNING: Hot start interval {} hrs is not a whole number of time steps of {} s: "
        "hot start files are written only where a step lands on a multiple of it",
        hd.hotinterval, dt0));
  }

  std::vector<std::string> lines = {"", hd.coldstart ? "Cold Start" : "Hot Start"};
  if (hd.hotout) {
    lines.push_back("  Writing Hot Start File");
    if (hd.hotonce)
      lines.push_back(fmt::format("    Hot Start Output Time: {:8.2f}", hd.hotouttime));
    if (hd.hotrecur)
      lines.push_back(fmt::format("    Hot Start Recurring Interval: {:8.2f}", hd.hotinterval));
  }
  report(lines);
  if (!warn.empty()) report(warn);
}

bool hotstart_write_due(double t, double before) {
  const auto& hd = hot_def;
  // The once time is written at the step that reaches it, or at the first step past it when no
  // step lands on it (a start from a file at another time, steps cut by a recovery).
  if (hd.hotonce && t >= hd.hotouttime - kTimeTol && before < hd.hotouttime - kTimeTol) return true;
  if (hd.hotrecur && hd.hotinterval > 0.0) {
    const double nearest = std::round(t / hd.hotinterval) * hd.hotinterval;
    if (std::fabs(t - nearest) <= kTimeTol) return true;
  }
  return false;
}

}  // namespace zor
