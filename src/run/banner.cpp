/*
 * Builds the text blocks that frame a run and passes them to report(). The line builders return
 * vectors of strings from run_def or from clock readings given to them, and the upper-case entry
 * points read the clocks, keep the start values in run_def and send the lines out. BANNER_PRINT
 * comes first, because it creates the diagnostic file. SIM_START_PRINT must run before
 * SIM_END_PRINT, which takes its elapsed and CPU times from the stored start values.
 */
#include "run/banner.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "run/feature.h"
#include "util/date_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// A text centred in a line of the given width.
std::string centred(const std::string& text, std::size_t width) {
  // Text as long as the width or longer is returned whole, never cut; the test also keeps the
  // unsigned subtraction below from wrapping round.
  if (text.size() >= width) return text;
  // An odd blank goes to the right: 27 characters in a width of 56 leave 29 blanks, 14 before and
  // 15 after.
  std::size_t left = (width - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(width - text.size() - left, ' ');
}

// Date and time as "  YYYY-MM-DD hh:mm:ss".
std::string stamp_line(const ClockReading& c) {
  return fmt::format("  {:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", c.year, c.month, c.day, c.hour,
                     c.minute, c.second);
}

// "name.ext" of a path.
std::string file_name(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

ClockReading clock_now() {
  ClockReading c;
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // Local time, so the stamps follow the machine's time zone and can jump at a daylight-saving
  // change.
  localtime_r(&t, &tm);
  // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  c.year = tm.tm_year + 1900;
  c.month = tm.tm_mon + 1;
  c.day = tm.tm_mday;
  c.hour = tm.tm_hour;
  c.minute = tm.tm_min;
  c.second = tm.tm_sec;
  // The steady clock's origin is arbitrary: one value means nothing alone, only the difference of
  // two readings from the same process does.
  c.steady_hours =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() /
      3600.0;
  c.cpu_seconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  return c;
}

// Whole days times 24 plus the time of day, so 06:30:00 adds 6.5 h to the day's hours. It is built
// from local time and can step back; elapsed times are therefore taken from steady_hours instead.
double wall_clock_hours(const ClockReading& c) {
  return 24.0 * JULIAN_DAY(c.year, c.month, c.day) + c.hour + c.minute / 60.0 + c.second / 3600.0;
}

std::vector<std::string> banner_lines() {
  const auto& r = run_def;
  const std::string stars = " " + std::string(58, '*');
  return {
      "",
      stars,
      centred("ZOR Coastal Modelling Group", 56),
      centred("Coastal Processes Research Programme", 56),
      centred("ZOR: Coupled Flow, Sediment and Wave Model", 56),
      "           ZOR2D, Version " + fmt_F(r.version, 5, 2) + "." +
          fmt::format("{:02d}", r.revision) + " " + (r.release ? "RELEASE" : "BETA"),
      "               Last updated - " + r.verdate,
      "       For the latest version of ZOR please visit       ",
      centred("https://zor-model.example.org", 56),
      centred("This program is provided as is, without warranty", 56),
      centred("of any kind. The user alone is responsible for", 56),
      centred("the use of its results. Terms of use are given", 56),
      centred("on the web site above.", 56),
      stars,
      "",
  };
}

std::vector<std::string> sim_start_lines(const ClockReading& now) {
  const std::string stars(25, '*');
  return {"", stars, "  START OF SIMULATION ", stamp_line(now), stars};
}

// The run mode selects the blocks: 2 and above list the flow files, 1 and 3 the wave files, 3
// alone the coupling options, and 4 the wave datasets after the flow files. The settings are read
// at the call, so the cards must have been read by then.
std::vector<std::string> steering_lines() {
  const auto& r = run_def;
  std::vector<std::string> l;
  // A label padded to 31 columns, one blank, then the value.
  auto labelled = [&](std::string label, const std::string& value) {
    // A label longer than 31 characters keeps its full length and pushes its value to the right,
    // as resize never shortens it here.
    label.resize(std::max<std::size_t>(label.size(), 31), ' ');
    l.push_back(label + " " + value);
  };
  if (r.runmode >= 2) {
    l.push_back("");
    labelled("ZOR-Flow Path:", r.flowpath);
    labelled("ZOR-Flow Card File:", file_name(r.flowfile));
    l.push_back("Input Version:                 " + fmt_F_whole(r.inpversion, 5, 2));
  }
  if (r.runmode == 3 || r.runmode == 1) {
    l.push_back("");
    labelled("ZOR-Wave Path:", r.wavpath);
    labelled("ZOR-Wave Sim File:", file_name(r.wavsimfile));
  }
  if (r.runmode == 3) {
    l.push_back("");
    l.push_back("Steering Mode:                  ON");
    // The interval is held in seconds and shown in hours: 10800 becomes 3.000.
    l.push_back("Steering Interval:           " + fmt_F_whole(r.dtsteer / 3600.0, 8, 3) + " hrs");
    l.push_back("Wave-to-Flow Coupling:");
    l.push_back("  Temporal Interpolation:       LINEAR");
    l.push_back("");
    l.push_back("Wave-to-Flow Coupling:");
    l.push_back("  Temporal Extrapolation: ");
    l.push_back("    Water Level: ");
    switch (r.iwavwse) {
      case 0:
        l.push_back("      wse(wave_time,wave_grid)=0.0");
        break;
      case 1:
        l.push_back("      wse(wave_time,wave_grid)=wse(flow_time,flow_grid)");
        break;
      case 2:
        l.push_back("      wse(wave_time,wave_grid)=tide(wave_time,flow_grid)");
        break;
      // The flow model's level is carried forward by the change in tide: a level of 1.0 with the
      // tide going from 0.4 to 0.6 gives 1.2.
      case 3:
        l.push_back("      wse(wave_time,wave_grid)=wse(flow_time,flow_grid) ");
        l.push_back("             +tide(wave_time)-tide(flow_time)");
        break;
      // Any other value leaves the heading without a line under it; the velocity and bed options
      // below behave the same way.
      default:
        break;
    }
    l.push_back("    Current Velocities:");
    if (r.iwavvel == 0) l.push_back("      vel(wave_time,wave_grid)=0.0");
    if (r.iwavvel == 1) l.push_back("      vel(wave_time,wave_grid)=vel(flow_time,flow_grid)");
    l.push_back("    Bed Elevation: ");
    if (r.iwavzb == 0) l.push_back("      zb(wave_grid)=zb(wave_grid)");
    if (r.iwavzb == 1) l.push_back("      zb(wave_time,wave_grid)=zb(flow_time,flow_grid)");
  } else if (r.runmode == 4) {
    labelled("Wave Height Dataset:", r.wavdsethgt);
    labelled("Wave Period Dataset:", r.wavdsetper);
    labelled("Wave Direction Dataset:", r.wavdsetdir);
    labelled("Wave Dissipation Dataset:", r.wavdsetdiss);
    labelled("Radiation Stress Dataset:", r.wavdsetstr);
  }
  if (r.debugmode) {
    l.push_back("");
    l.push_back("Debug Mode:                     ON");
  }
  return l;
}

// Only the steady and CPU readings of start are used; the date printed is that of end.
std::vector<std::string> sim_end_lines(const ClockReading& start, const ClockReading& end,
                                       double starthrs, double timehrs, bool flowflag) {
  // Elapsed clock time from the monotonic clock: a daylight-saving change of the local time
  // cannot make it jump or turn negative.
  const double e = std::max(end.steady_hours - start.steady_hours, 0.0);
  // Hours, minutes and seconds of the elapsed time, counted from its whole seconds so that
  // no rounding of the fractions loses a second.
  const long whole = static_cast<long>(std::floor(e * 3600.0 + 1.0e-6));
  // Integer division splits the whole seconds: 5445 s gives 1 hrs, 30 min, 45 s.
  const long hrs = whole / 3600;
  const long min = (whole % 3600) / 60;
  const long sec = whole % 60;

  // A negative difference counts as zero CPU time.
  const double cpu = std::max(end.cpu_seconds - start.cpu_seconds, 0.0);
  const long cpu_hrs = static_cast<long>(cpu / 3600.0);
  const double rest = cpu - 3600.0 * cpu_hrs;
  const long cpu_min = static_cast<long>(rest) / 60;
  // Fractions of a second are dropped: 3725.8 s gives 1 hrs, 2 min, 5 s.
  const long cpu_sec = static_cast<long>(std::floor(rest - 60.0 * cpu_min));

  const std::string stars(33, '*');
  std::vector<std::string> l = {"", stars, "  END OF SIMULATION ", stamp_line(end)};
  // Below one hour the hours are left out rather than printed as 0.
  if (hrs >= 1)
    l.push_back(fmt::format("  - Clock time: {} hrs, {} min, {} s", hrs, min, sec));
  else
    l.push_back(fmt::format("  - Clock time: {} min, {} s", min, sec));
  // Model hours computed per clock hour, counted from the run's start (a hot start's time), in
  // F7.2 widened as the number needs. The speed needs a measurable elapsed time; with none it
  // is left out.
  if (flowflag && e > 0.0)
    l.push_back(fmt::format("  - Computational Speed: {:7.2f}", (timehrs - starthrs) / e));
  if (cpu_hrs >= 1)
    l.push_back(fmt::format("  - CPU time: {} hrs, {} min, {} s", cpu_hrs, cpu_min, cpu_sec));
  else
    l.push_back(fmt::format("  - CPU time: {} min, {} s", cpu_min, cpu_sec));
  l.push_back(stars);
  return l;
}

// Needs run_def.diagfile to be set already. The file is created before the banner is reported, so
// that the banner can go into it.
void BANNER_PRINT() {
  diag_set_path(run_def.diagfile);
  diag_create();
  // The file's existence is the test of its creation; the message is kept out of the diagnostic
  // file, which is not there to take it.
  if (!std::filesystem::exists(run_def.diagfile))
    fatal_stop({"ERROR: Could not create the diagnostic file " + run_def.diagfile}, ToDiag::no);
  report(banner_lines());
}

// Stores the start readings that SIM_END_PRINT subtracts. The feature table calls it late in the
// state completion, so set-up and the first wave run are not counted.
void SIM_START_PRINT() {
  const ClockReading now = clock_now();
  run_def.cputime0 = now.cpu_seconds;
  run_def.clock0 = wall_clock_hours(now);
  run_def.steady0 = now.steady_hours;
  report(sim_start_lines(now));
}

void STEERING_PRINT() { report(steering_lines()); }

void SIM_END_PRINT() {
  const ClockReading now = clock_now();
  run_def.cputime1 = now.cpu_seconds;
  run_def.clock1 = wall_clock_hours(now);
  // The date fields stay zero, as sim_end_lines does not read them from the start reading.
  ClockReading start;
  start.steady_hours = run_def.steady0;
  start.cpu_seconds = run_def.cputime0;
  // timestart is in seconds and is converted to hours to match timehrs.
  report(sim_end_lines(start, now, run_def.timestart / 3600.0, run_def.timehrs, run_def.flowflag));
}

}  // namespace zor
