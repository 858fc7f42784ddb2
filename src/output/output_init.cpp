// Output initialisation: the reference time, the groups and optional datasets that the run's
// processes allow, each group's own copy of its output times and its full file name, and at a
// cold start the removal of an earlier run's output files. And the "Global Output" summary.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "base/run_lock.h"
#include "boundary/bnd_def.h"
#include "coupling/roller_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/output_files.h"
#include "output/stat_def.h"
#include "plov/plov_binding.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "util/run_def.h"
#include "util/string_lib.h"
#include "wave/feature.h"
#include "wind/wind_def.h"

namespace zor {

namespace {

// An output time this close (h) before the start of the run still counts as the start's.
constexpr double kStartTimeTol = 0.0001;

// Day number of 30 Dec 1899 00:00 (day 0 of the model's day numbers) on the Julian scale.
constexpr double kJulianDayOrigin = 2415018.5;

// The card that names each group's file, for messages.
const char* const kGroupFileCard[kNumOutGroups + 1] = {"",
                                                       "WSE_OUT_FILE",
                                                       "VEL_OUT_FILE",
                                                       "EDDY_VISCOSITY_OUT_FILE",
                                                       "SED_OUT_FILE",
                                                       "MORPH_OUT_FILE",
                                                       "SALT_OUT_FILE",
                                                       "WAVE_OUT_FILE",
                                                       "WIND_OUT_FILE",
                                                       "TRANS_OUT_FILE",
                                                       "BED_OUT_FILE",
                                                       "SEDMIX_OUT_FILE",
                                                       "WAVEADV_OUT_FILE",
                                                       "BED_SHEAR_STRESS_OUT_FILE"};

// True when the name has a directory part (a slash or a back-slash).
bool has_directory(const std::string& name) {
  return name.find_first_of("/\\") != std::string::npos;
}

// The file's name without its directory.
std::string base_name(const std::string& name) {
  const auto k = name.find_last_of("/\\");
  return k == std::string::npos ? name : name.substr(k + 1);
}

bool is_plov_file(const std::string& file) {
  hid_t fid = -1, status = -1;
  PV_OPEN_FILE(file, 1, fid, status);
  if (status < 0 || fid < 0) return false;
  int st = 0;
  PV_CLOSE_FILE(fid, st);
  return true;
}

[[noreturn]] void access_stop(const std::string& file, const std::string& why,
                              const std::string& card) {
  fatal_stop({"", fmt::format("ERROR: Could not access output file {:<50}", file), "  " + why,
              "  The file is named by " + card + "; it is left unchanged.", ""});
}

// Group g takes group h: its switch, list, next index, times and file.
void take_group(int g, int h) {
  auto& to = out_def.outgrp(g);
  const auto& from = out_def.outgrp(h);
  to = from;
}

void reference_time() {
  const auto& r = run_def;
  auto& od = out_def;
  if (r.iyrstart == 0) {
    od.reftime = kJulianDayOrigin;
    warn({"WARNING: No start date given; the datasets' reference time is 30 Dec 1899 00:00"});
    return;
  }
  double jd = kJulianDayOrigin;
  int status = 0;
  PV_JULIAN_FROM_CALENDAR(1, r.iyrstart, r.imostart, r.idaystart, r.ihrstart, r.iminstart,
                          r.isecstart, jd, status);
  if (status < 0) {
    jd = kJulianDayOrigin + r.jdaystart;
    warn({fmt::format("WARNING: Start date {:04d}-{:02d}-{:02d} not converted to a Julian day;",
                      r.iyrstart, r.imostart, r.idaystart),
          "         the reference time is taken from the model's day number"});
  }
  od.reftime = jd;
}

// Predicted outputs need a predictor step that fills the predicted depth and velocity. The time
// step has none (PREDICTOR_CORRECTOR only warns), so the predicted arrays stay at zero and
// writing them would store zeros as results: the outputs are switched off with a warning.
void predicted_outputs() {
  auto& od = out_def;
  const bool any = od.outpreddepth || od.outpredwse || od.outpredvel;
  if (any)
    warn({"WARNING: Predicted depth, water level and velocity output switched off:",
          "         the run computes no predicted state"});
  od.outpreddepth = od.outpredwse = od.outpredvel = false;
}

// A list whose every time lies after the end of the run gives its outputs nothing to write: a
// time is written at the step within half a step of it, the last step ending the run.
void end_of_run_check(const TimeListType& tl) {
  const auto& r = run_def;
  if (tl.count == 0 || tl.place.empty() || !(r.timeend > 0.0)) return;
  double first = tl.times(1);
  for (int i = 2; i <= tl.count; ++i) first = std::min(first, tl.times(i));
  const double end = r.timeend / 3600.0;
  if (first <= end + 0.5 * r.dtime0 / 3600.0) return;
  fatal_stop({fmt::format("ERROR: The output times of card {} begin at {:g} h, after the end of "
                          "the run at {:g} h",
                          tl.card, first, end),
              "  The outputs that follow the list would write nothing: its times are hours from "
              "the start of the run (DURATION_RUN sets the end)",
              tl.place});
}

// A group whose card names a list that no card fills would write nothing. A list filled with
// no time (TIME_LIST_n 0) is a deliberate empty one.
void unfilled_list_check(const OutGroupType& grp, const TimeListType& tl) {
  if (grp.listplace.empty() || !tl.place.empty()) return;
  fatal_stop({fmt::format("ERROR: Card {} asks for time list {}, which no card fills", grp.listcard,
                          grp.itlist),
              fmt::format("  Give the times with card TIME_LIST_{0} or TIME_SERIES_{0} "
                          "(TIME_LIST_{0} 0 for no output), or name another list",
                          grp.itlist),
              grp.listplace});
}

// A list whose times all miss the run gives the outputs that follow it nothing to write: at a
// continued run its times before the start have passed, and its times after the end are never
// reached. Warned once per list, naming the cards that follow it; a list whose every time lies
// after the end has stopped the run already (end_of_run_check).
void no_time_in_run_check(int n) {
  auto& od = out_def;
  const auto& r = run_def;
  const auto& tl = od.timelist(n);
  if (tl.count == 0 || !(r.timeend > 0.0)) return;
  const double start = r.timehrs;
  const double end = r.timeend / 3600.0;
  double first = tl.times(1), last = tl.times(1);
  for (int i = 1; i <= tl.count; ++i) {
    const double t = tl.times(i);
    if (t >= start - kStartTimeTol && t <= end + 0.5 * r.dtime0 / 3600.0) return;
    first = std::min(first, t);
    last = std::max(last, t);
  }
  std::vector<std::string> cards;
  for (int g = 1; g <= kNumOutGroups; ++g) {
    const auto& grp = od.outgrp(g);
    if (!grp.on || grp.itlist != n) continue;
    const std::string card = grp.listcard.empty() ? kGroupFileCard[g] : grp.listcard;
    if (std::find(cards.begin(), cards.end(), card) == cards.end()) cards.push_back(card);
  }
  if (cards.empty()) return;
  std::string names = cards.front();
  for (std::size_t k = 1; k < cards.size(); ++k) names += ", " + cards[k];
  std::vector<std::string> lines = {
      fmt::format("WARNING: The output times of card {} ({:g} h to {:g} h) give no time inside "
                  "the run, from {:g} h to {:g} h",
                  tl.card.empty() ? fmt::format("TIME_LIST_{}", n) : tl.card, first, last, start,
                  end),
      "  The outputs that follow the list write nothing in this run: " + names};
  if (!tl.place.empty()) lines.push_back(tl.place);
  warn(lines);
}

}  // namespace

std::string old_output_refusal(const std::string& file, bool& cut_short) {
  cut_short = false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return "It is not a PLOV file.";
  if (std::filesystem::file_size(file, ec) == 0 && !ec) return {};
  int kind = plov::PV_FILE_NOT_HDF5;
  if (plov::pvProbeFile(file.c_str(), &kind) < 0) return "It cannot be read.";
  switch (kind) {
    case plov::PV_FILE_PLOV:
      // The probe reads without HDF5's file lock; the opening that takes it fails while
      // another program (a viewer, a writer) holds the file.
      if (is_plov_file(file)) return {};
      return "It is a PLOV file that another program holds open (its lock is taken): close it "
             "there and run again.";
    case plov::PV_FILE_CUT_HDF5:
      cut_short = true;
      return {};
    case plov::PV_FILE_UNOPENED_HDF5:
      return "It begins as an HDF5 file that this program's HDF5 library cannot open, and "
             "nothing that can be read of it shows it a PLOV file cut short (a file of a newer "
             "HDF5, a damaged one, or another program's file cut short).";
    default:
      return "It is not a PLOV file.";
  }
}

void warn_cut_short_output(const std::string& file, const std::string& card) {
  warn({"WARNING: The output file " + file + " cannot be opened: it begins as a PLOV file",
        "  and is cut short, as a run stopped while it created the file leaves it. This run",
        "  replaces it (named by " + card + ")."});
}

void delete_old_output(const std::string& file, const std::string& card) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  if (is_input_file(file)) access_stop(file, "It is an input file of this run.", card);
  bool cut_short = false;
  const std::string refusal = old_output_refusal(file, cut_short);
  if (!refusal.empty()) access_stop(file, refusal, card);
  if (cut_short) warn_cut_short_output(file, card);
  std::filesystem::remove(file, ec);
  if (ec) access_stop(file, "It cannot be deleted: " + ec.message(), card);
}

namespace {

// A PLOV file that holds the flow state as this program's hot-start writer leaves it: the water
// pressure under the hot-start path (a hot-start file always holds it, never the level alone).
bool is_hot_start_file(const std::string& file) {
  hid_t fid = -1, st = -1;
  PV_OPEN_FILE(file, 1, fid, st);
  if (fid < 0 || st < 0) return false;
  bool exists = false;
  const std::string path = hot_def.hotpath + "Water_Pressure";
  const int found = plov::pvDoesObjectExist(fid, path.c_str(), &exists);
  int cst = 0;
  PV_CLOSE_FILE(fid, cst);
  return found >= 0 && exists;
}

// The run reaches a time at which it writes its hot-start file: a hot-start time or interval up
// to the end of the run (a later one never writes, and the file under its name stays as it is).
bool hot_start_reached() {
  const auto& hd = hot_def;
  const double end = run_def.timeend / 3600.0 + kStartTimeTol;
  return (hd.hotonce && hd.hotouttime <= end) ||
         (hd.hotrecur && hd.hotinterval > 0.0 && hd.hotinterval <= end);
}

// The outputs the run writes that the set-up knows: the solution file and the files of the
// output groups that are on; the statistics file when the run makes it anew or writes
// statistics into it; the hot-start output; the debug dataset file; the wave PLOV file of a
// coupled run (the wave model's datasets and the roller's: its name is read from the sim file
// now, before the wave model's set-up); the observation-cell series.
std::vector<PlannedOutput> planned_outputs() {
  const auto& od = out_def;
  const auto& s = stat_def;
  std::vector<PlannedOutput> out = {{od.solfile, "the solution file"}};
  for (int g = 1; g <= kNumOutGroups; ++g)
    if (od.outgrp(g).on) out.push_back({od.outgrp(g).file, kGroupFileCard[g]});
  const bool statistics = s.global.on || s.flow.on || s.sed.on || s.sal.on || s.wave.on;
  if (!output_continues() || statistics) out.push_back({s.statfile, kStatFileOrigin});
  if (hot_start_reached())
    out.push_back({hot_def.hotfile, "HOT_START_OUTPUT_FILE", OutputKind::hot_start});
  out.push_back({od.diagh5file, "the debug dataset file"});
  if (run_def.runmode == 3) {
    out.push_back({wave_plov_output_name(), kWavePlovOrigin});
    // The wave options are read only at the wave model's set-up: every text file it may write
    // is looked at, under the names its sim file gives, but not held, as the run may write
    // none of them.
    for (const WaveTextOutputName& f : wave_text_output_names(false))
      out.push_back({f.file, f.origin, OutputKind::text, false});
  }
  if (od.tseries)
    for (const std::string& f : series_output_files())
      out.push_back({f, "the observation cell cards", OutputKind::text});
  if (od.savepts)
    for (const std::string& f : savept_output_files())
      out.push_back({f, "the save-point cards", OutputKind::text});
  if (od.tecfiles) {
    out.push_back({od.tecfilehis, "GLOBAL_TECPLOT_FILES", OutputKind::text});
    out.push_back({od.tecfiledat, "GLOBAL_TECPLOT_FILES", OutputKind::text});
  }
  // The level and velocity series of nested boundaries, named at their set-up from their IDs
  // (empty where a boundary writes none).
  constexpr const char* kNestLevelSeries = "the WSE_OUTPUT card of a nested boundary";
  constexpr const char* kNestVelocitySeries = "the VEL_OUTPUT card of a nested boundary";
  const auto& b = bnd_def;
  for (int k = 1; k <= b.nnestwsebnd; ++k)
    out.push_back({b.nestwsebnd(k).wseseries, kNestLevelSeries, OutputKind::text});
  for (int k = 1; k <= b.nnestwsevelbnd; ++k) {
    out.push_back({b.nestwsevelbnd(k).wseseries, kNestLevelSeries, OutputKind::text});
    out.push_back({b.nestwsevelbnd(k).velseries, kNestVelocitySeries, OutputKind::text});
  }
  return out;
}

// Why a text output may not be written: empty when it may (no file there, or a file the run
// can write).
std::string text_output_refusal(const std::string& file) {
  std::error_code ec;
  const auto st = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(st)) return {};
  if (!std::filesystem::is_regular_file(st)) return "It is not a file (a folder or a device).";
  if (access(file.c_str(), W_OK) != 0)
    return std::string("It cannot be written: ") + std::strerror(errno) + ".";
  return {};
}

}  // namespace

// Stops, naming the file, the reason and the card, when an output the run will write is held
// by another run going on, is an input of the run or a file the run may not write over:
// checked for every output before any output file is cut, created or deleted, so that a
// refused file leaves every other untouched. The holds are taken first (take_output_lock) and
// kept to the end of the run, so that no run started meanwhile writes the same files.
// A hot-start output may name the hot-start file the run continues from (a chain of runs: the
// file is read whole before the first write replaces it); any other input may not be written.
// A file already there may be written when it is empty, a PLOV file no other program holds, or
// a PLOV file cut short (see old_output_refusal); the hot-start output's only when it is a
// hot-start file of this program (or empty, or a PLOV file cut short), since each write
// replaces it whole; a text output's when it is a file the run can write.
void probe_planned_outputs(const std::vector<PlannedOutput>& outputs) {
  for (const PlannedOutput& o : outputs)
    if (!o.file.empty() && o.hold && !take_output_lock(o.file))
      fatal_stop({"", "ERROR: Another run writes the output file " + o.file,
                  "  The file is named by " + o.card +
                      "; this run stops and leaves it as it is. Run it again when the other "
                      "has ended.",
                  ""});
  for (const PlannedOutput& o : outputs) {
    if (o.file.empty()) continue;
    std::error_code ec;
    const bool hot_start = o.kind == OutputKind::hot_start;
    const bool chain = hot_start && !hot_def.coldstart &&
                       std::filesystem::equivalent(o.file, hot_def.initfile, ec) &&
                       is_hot_start_file(o.file);
    if (chain) continue;
    if (is_input_file(o.file)) access_stop(o.file, "It is an input file of this run.", o.card);
    if (o.kind == OutputKind::text) {
      if (const std::string refusal = text_output_refusal(o.file); !refusal.empty())
        access_stop(o.file, refusal, o.card);
      continue;
    }
    if (!std::filesystem::exists(o.file, ec)) continue;
    bool cut_short = false;
    const std::string refusal = old_output_refusal(o.file, cut_short);
    if (!refusal.empty()) access_stop(o.file, refusal, o.card);
    if (hot_start && !cut_short && std::filesystem::file_size(o.file, ec) > 0 &&
        !is_hot_start_file(o.file))
      access_stop(o.file,
                  "It is a PLOV file but no hot-start file (it holds no " + hot_def.hotpath +
                      "Water_Pressure), and each hot-start write replaces the file whole.",
                  o.card);
  }
}

namespace {

// At a continued run: an output file the run continues that shows itself a PLOV file cut short
// holds no step that can be read; it goes, with the warning that names it, and the run makes
// the file anew.
void remove_cut_short_outputs(const std::vector<PlannedOutput>& outputs) {
  for (const PlannedOutput& o : outputs) {
    std::error_code ec;
    if (o.kind != OutputKind::plov || o.file.empty() || !std::filesystem::exists(o.file, ec))
      continue;
    bool cut_short = false;
    if (old_output_refusal(o.file, cut_short).empty() && cut_short)
      delete_old_output(o.file, o.card);
  }
}

}  // namespace

void OUTPUT_INIT() {
  auto& od = out_def;
  const bool sedtrans = sed_def.sedtrans;
  const bool saltrans = sal_def.saltrans;
  const bool waveflag = flow_grid_waves();

  reference_time();
  predicted_outputs();

  // Sediment
  if (!sedtrans) {
    for (int g : {kGrpSed, kGrpMorph, kGrpBedComp, kGrpSedFrac}) od.outgrp(g).itlist = 0;
  } else if (sed_def.singlesize) {
    od.outgrp(kGrpBedComp).itlist = 0;
    od.outgrp(kGrpSedFrac).itlist = 0;
  } else if (od.outgrp(kGrpBedComp).itlist == 0) {
    take_group(kGrpBedComp, kGrpMorph);
  }
  // Salinity and transport
  if (!saltrans) od.outgrp(kGrpSalt).itlist = 0;
  if (!sedtrans && !saltrans) od.outgrp(kGrpTrans).itlist = 0;
  // Waves
  if (!waveflag) {
    od.outgrp(kGrpWave).itlist = 0;
    od.outgrp(kGrpWaveDet).itlist = 0;
    for (bool* sw : {&od.outwavedetails, &od.outwavediss, &od.outwaverad, &od.outwavefracbrk,
                     &od.outwavedisscoef, &od.outwaveorb, &od.outwavelen, &od.outwavevel,
                     &od.outwavevelmag, &od.outrollenergy, &od.outrollstress})
      *sw = false;
  } else {
    if (od.outwavedetails)
      for (bool* sw : {&od.outwavediss, &od.outwavebrk, &od.outwaverad, &od.outwavefracbrk,
                       &od.outwaveorb, &od.outwavelen, &od.outrollenergy, &od.outrollstress})
        *sw = true;
    if (!roller_def.iroller) od.outrollenergy = od.outrollstress = od.outrolldiss = false;
    if (!hydro_def.wavemassflux) od.outwavevel = od.outwavevelmag = false;
  }
  // Wind and atmospheric pressure
  const auto& w = wind_def;
  if (!w.metstaon && !w.wndcurvon && !w.wndfldon) {
    od.outgrp(kGrpWind).itlist = 0;
    od.outwindmag = od.outwindstress = od.outwindstressmag = false;
  }
  if (!w.prescurvon && !w.presfldon) od.outatmpres = false;

  // Each group's own copy of its list; times already passed are skipped.
  for (int g = 1; g <= kNumOutGroups; ++g) {
    auto& grp = od.outgrp(g);
    if (grp.itlist == 0) {
      grp.on = false;
      grp.ntimes = 0;
      continue;
    }
    const auto& tl = od.timelist(grp.itlist);
    unfilled_list_check(grp, tl);
    grp.ntimes = tl.count;
    if (grp.ntimes == 0) {
      grp.on = false;
      continue;
    }
    end_of_run_check(tl);
    grp.times = tl.times;
    grp.inext = 1;
    grp.on = true;
    grp.checked = grp.merged = false;
    while (grp.inext <= grp.ntimes && run_def.timehrs > grp.times(grp.inext) + kStartTimeTol)
      ++grp.inext;
    if (!has_directory(grp.file)) grp.file = run_def.flowpath + grp.file;
  }
  // Shared times
  if (od.outgrp(kGrpTrans).itlist > 0) {
    if (od.outgrp(kGrpSed).itlist == 0 && sedtrans) take_group(kGrpSed, kGrpTrans);
    if (od.outgrp(kGrpSalt).itlist == 0 && saltrans) take_group(kGrpSalt, kGrpTrans);
  }
  if (od.outgrp(kGrpWave).itlist > 0 && od.outgrp(kGrpWaveDet).itlist == 0 && od.outwavedetails &&
      waveflag)
    take_group(kGrpWaveDet, kGrpWave);
  // Total-flux velocity
  if (!hydro_def.wavemassflux)
    od.outtotvel = od.outtotvelmag = od.outwavevel = od.outwavevelmag = false;
  if (!od.outtotvel) od.outtotvelmag = false;

  // Old output files: every output is probed before any is deleted.
  const std::vector<PlannedOutput> outputs = planned_outputs();
  probe_planned_outputs(outputs);
  if (!output_continues()) {
    std::vector<std::string> replaced;
    auto remove = [&replaced](const std::string& file, const std::string& card) {
      std::error_code ec;
      if (std::filesystem::exists(file, ec)) replaced.push_back(file);
      delete_old_output(file, card);
    };
    remove(od.solfile, "the solution file");
    for (int g = 1; g <= kNumOutGroups; ++g)
      if (od.outgrp(g).on) remove(od.outgrp(g).file, kGroupFileCard[g]);
    warn_replaced_outputs(replaced);
  } else {
    // A continued file cut short cannot be continued: it goes, as at a run from 0 h.
    remove_cut_short_outputs(outputs);
  }
  delete_old_output(od.diagh5file, "the debug dataset file");
  size_output_scratch();
}

void size_output_scratch() {
  const auto& g = grid_def;
  const int n = std::max(g.ncellstot, 0), nfull = std::max(g.ncellsfull, 0);
  auto& od = out_def;
  od.globalscratch.size_to(n);
  od.dsetscratch.full.resize(nfull, kNullValue);
  od.dsetscratch.fullvec.resize(nfull, 2, kNullValue);
  od.dsetscratch.wet.resize(n, 0);
  od.obsscratch.qx.resize(n);
  od.obsscratch.qy.resize(n);
  od.saveptscratch.size_to(n);
  od.debugscratch.size_to(g.zb.size(), n);
  stat_def.scratch.zeros.resize(n, 0.0f);
  stat_def.scratch.ones.resize(n, 1.0f);
  hot_def.work.resize(n);
}

void output_lists_in_run_check() {
  for (int n = 1; n <= kNumTimeLists; ++n) no_time_in_run_check(n);
}

void warn_replaced_outputs(const std::vector<std::string>& files) {
  const auto& hd = hot_def;
  if (!hd.freshstart || hd.coldstart || files.empty()) return;
  std::vector<std::string> lines = {
      fmt::format(" WARNING: The run starts at 0 h from {}: it continues no earlier run,",
                  hd.initfile),
      "   and these output files of an earlier run are replaced:"};
  for (const auto& f : files) lines.push_back("     " + f);
  lines.push_back("   Give INITIAL_CONDITION_TIME a later time to continue them instead.");
  report(lines);
}

void OUTPUT_PRINT() {
  const auto& od = out_def;
  const bool sedtrans = sed_def.sedtrans;
  std::vector<std::string> lines = {"", "Global Output"};
  auto line = [&lines](const char* label, const std::string& value) {
    lines.push_back(std::string(label) + " " + value);
  };
  auto file = [&od](int g) { return base_name(od.outgrp(g).file); };
  line("  Simulation Label:            ", od.simlabel);
  line("  Water Level File:            ", file(kGrpWse));
  line("  Current Velocity File:       ", file(kGrpVel));
  if (od.outgrp(kGrpVisc).on) line("  Eddy Viscosity File:         ", file(kGrpVisc));
  if (sedtrans || sal_def.saltrans) line("  Transport File:              ", file(kGrpTrans));
  if (sedtrans) line("  Morphology Change File:      ", file(kGrpMorph));
  if (od.outgrp(kGrpWave).on) line("  Wave File:                   ", file(kGrpWave));
  if (od.outgrp(kGrpWind).on) line("  Wind File:                   ", file(kGrpWind));
  if (od.outgrp(kGrpBedComp).on) line("  Bed Composition File:        ", file(kGrpBedComp));
  if (od.outgrp(kGrpBedShear).on) line("  Bed Shear Stress File:       ", file(kGrpBedShear));
  if (od.tecfiles) line("  Tecplot Snapshot File:       ", od.tecfiledat);
  if (run_def.debugmode) line("  Diagnostic File:             ", base_name(od.diagh5file));
  if (od.tseries) {
    lines.push_back("Observation Cells");
    const char* const labels[kNumObsGroups + 1] = {
        "", "  Time series increment:     ", "  Flow rate increment:       ",
        "  Transport increment:       ", "  Bed increment:             "};
    for (int g = 1; g <= kNumObsGroups; ++g)
      if (od.obsgrp(g).on)
        lines.push_back(fmt::format("{}{:8.2f} sec", labels[g], od.obsgrp(g).increment));
  }
  con_lines(lines);
  diag_append(lines);
}

}  // namespace zor
