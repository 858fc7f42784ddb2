// Wave fields read from datasets of the flow grid file (run mode 4): the wave height, period,
// direction, dissipation and the wave-force vector, one record per wave time. The start reads
// the first two records into the previous and the next set; each time the flow passes the next
// wave time the next record follows, until the height dataset has no further record: the
// fields then hold the last record read.
//
// Record times are taken in each dataset's own time units ("TimeUnits": "Hours" as the model
// writes them, "Seconds", ...) and turned into model seconds. A dataset with a reference time
// ("Reftime", the Julian day of its time zero) counts its records from that date: the
// difference to the run's start date is added, so that a record at 0 h of a dataset that
// starts a day after the run comes in at 24 h. Without one, the records count from the run's
// start. Each dataset's record times must increase. Directions are in degrees
// counter-clockwise from the projection's x axis, pointing where the waves travel to; the unit
// vector of the wave direction on the flow grid is
//   (wunitx, wunity) = (cos a, sin a),   a = (Wang - gridangle) pi / 180.
// The wave forces are taken as they stand, in the flow grid's own axes.
//
// The five datasets must all give record 1; a later record missing from the height ends the
// records (one warning); a record the height has but another dataset lacks stops the run, as
// does any record that cannot be read, naming the file, the dataset and the record.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/fatal.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "grid/grid_pv_handles.h"
#include "output/out_def.h"
#include "plov/plov_binding.h"
#include "plov/plov_binding_table.h"
#include "util/card_lib.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/string_lib.h"
#include "util/unitconv_lib.h"

namespace zor {

namespace {

// The five wave datasets, in the order they are read.
enum StdsKind { stds_hgt = 0, stds_per, stds_dir, stds_diss, stds_str, stds_count_of_kinds };

// One wave dataset: the card that names it, its path in the grid file and the file word the
// card gave.
struct StdsSource {
  const char* card;
  const std::string* path;
  const std::string* word;
};

std::array<StdsSource, stds_count_of_kinds> stds_sources() {
  const auto& r = run_def;
  return {{{"WAVE_HEIGHT_DATASET", &r.wavdsethgt, &r.wavfilehgt},
           {"WAVE_PERIOD_DATASET", &r.wavdsetper, &r.wavfileper},
           {"WAVE_DIRECTION_DATASET", &r.wavdsetdir, &r.wavfiledir},
           {"WAVE_DISS_DATASET", &r.wavdsetdiss, &r.wavfilediss},
           {"WAVE_RSTRESS_DATASET", &r.wavdsetstr, &r.wavfilestr}}};
}

// What the datasets keep between records: the factor turning each dataset's record times into
// seconds, and whether the height records have run out.
struct StdsState {
  std::array<double, stds_count_of_kinds> tfactor{1.0, 1.0, 1.0, 1.0, 1.0};
  // Seconds from the run's start date to each dataset's time zero.
  std::array<double, stds_count_of_kinds> toffset{};
  // Model time of each dataset's last record read, for the check that the times increase.
  std::array<double, stds_count_of_kinds> tlast{};
  bool ended = false;
};
StdsState stds_state;

// What a dataset group tells of itself: its number of records and its time units.
struct StdsInfo {
  bool ok = false;  // the file and the dataset could be opened
  int nrec = -1;    // number of records, -1 when it could not be read
  std::string tunits;
  bool tunits_ok = false;
  bool has_reftime = false;  // the dataset gives the Julian day of its time zero
  double reftime = 0.0;
};

StdsInfo stds_info(const std::string& file, const std::string& path) {
  StdsInfo info;
  PvFile f(file);
  if (!f.ok()) return info;
  PvGroup g(f.id(), path);
  if (path.empty() || !g.ok()) return info;
  info.ok = true;
  int n = 0, st = 0;
  PV_GET_DATASET_NUM_TIMES(g.id(), n, st);
  if (st >= 0) info.nrec = n;
  std::vector<char> text(64, '\0');
  PV_READ_DATASET_TIME_UNITS(g.id(), text, st);
  if (st >= 0) {
    info.tunits = text.data();
    info.tunits_ok = true;
  }
  // A dataset without a reference time reads as a failed read.
  PV_READ_REFTIME(g.id(), info.reftime, st);
  info.has_reftime = st >= 0;
  return info;
}

// The lines naming a dataset and a record in the messages.
std::vector<std::string> stds_where(const std::string& file, const std::string& path, int rec) {
  return {fmt::format("  File: {}", file), fmt::format("  Dataset: {}", path),
          fmt::format("  Record: {}", rec)};
}

[[noreturn]] void stds_stop(const std::string& head, const std::string& file,
                            const std::string& path, int rec, const std::string& more = {}) {
  std::vector<std::string> lines{head};
  for (auto& l : stds_where(file, path, rec)) lines.push_back(std::move(l));
  if (!more.empty()) lines.push_back(more);
  fatal_stop(lines);
}

// Seconds per unit of a dataset's time units; 0 when the words are not a unit of time.
double stds_seconds_per_unit(const std::string& tunits) {
  std::string w = trimmed(tunits);
  LOWERCASE(w);
  while (!w.empty() && w.front() == ' ') w.erase(w.begin());
  // The unit table knows "s" and "sec"; datasets also write the word in full.
  if (w == "second" || w == "seconds" || w == "secs") w = "s";
  if (w.empty()) return 0.0;
  int pos = 0, type = 0, status = 0;
  UNIT_LOOKUP(w, pos, type, status);
  if (status < 0 || type != kUnitTime) return 0.0;
  double factor = 1.0;
  UNITCONV(w, "s", factor);
  return factor;
}

// The same file, by identity when both exist, else by name.
bool stds_same_file(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// The array of set `which` (1 previous, 2 next) of the field that the datasets give as d, by
// the list of the fields with sets. Every part of the five datasets belongs to a field of the
// list; one that did not would be read and dropped.
Array1<float>& stds_target(SteerDataset d, int which) {
  for (const auto& f : steer_set_fields())
    if (f.dataset == d) return which == 1 ? *f.prev : *f.next;
  auto& dropped = steer_def.droppedset;
  if (dropped.size() != grid_def.ncellstot) dropped.resize(grid_def.ncellstot, 0.0f);
  return dropped;
}

// Record rec of the five datasets into a set; every read stores its record's time (in seconds)
// as the set's time. The direction goes through Wang, in degrees, and becomes the set's unit
// vector. A read that fails stops the run.
void stds_read_record(int rec, int which) {
  const std::string& file = grid_def.gridfile;
  const auto src = stds_sources();
  auto& s = steer_def;
  double& set_time = which == 1 ? s.tsteer1 : s.tsteer2;
  auto check = [&](int kind, int status) {
    if (status >= 0) return;
    const std::string& path = *src[kind].path;
    const StdsInfo info = stds_info(file, path);
    if (info.nrec >= 0 && info.nrec < rec)
      stds_stop("ERROR: The wave dataset has fewer records than the wave height dataset", file,
                path, rec, fmt::format("  The dataset holds {} records", info.nrec));
    stds_stop("ERROR: Could not read the record of the wave dataset", file, path, rec);
  };
  // The record's model time; a time not later than the dataset's record before stops the run.
  auto model_time = [&](int kind, double t) {
    const double tm = t * stds_state.tfactor[kind] + stds_state.toffset[kind];
    if (rec > 1 && !(tm > stds_state.tlast[kind]))
      stds_stop("ERROR: The record times of the wave dataset do not increase", file,
                *src[kind].path, rec,
                fmt::format("  Record {} is at {:g} h of the run, record {} at {:g} h", rec - 1,
                            stds_state.tlast[kind] / 3600.0, rec, tm / 3600.0));
    stds_state.tlast[kind] = tm;
    return tm;
  };
  auto scalar = [&](int kind, Array1<float>& into) {
    double t = 0.0;
    int status = -1;
    DATASET_READ_SCAL_WAVE(file, *src[kind].path, rec, t, into, status);
    check(kind, status);
    set_time = model_time(kind, t);
  };
  using D = SteerDataset;
  scalar(stds_hgt, stds_target(D::height, which));
  scalar(stds_per, stds_target(D::period, which));
  scalar(stds_dir, s.Wang);
  scalar(stds_diss, stds_target(D::dissipation, which));
  double t = 0.0;
  int status = -1;
  DATASET_READ_VEC_WAVE(file, *src[stds_str].path, rec, t, stds_target(D::force_x, which),
                        stds_target(D::force_y, which), status);
  check(stds_str, status);
  set_time = model_time(stds_str, t);

  // (wunitx, wunity) = (cos a, sin a),  a = (Wang - gridangle) pi / 180
  Array1<float>& unitx = stds_target(D::direction_x, which);
  Array1<float>& unity = stds_target(D::direction_y, which);
  const float gridangle = grid_def.gridangle;
  const int n = grid_def.ncellstot;
  auto& wang = s.Wang;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    const float a = (wang(i) - gridangle) * kDegToRad;
    unitx(i) = std::cos(a);
    unity(i) = std::sin(a);
  }
}

// One warning when the height dataset has no record rec: the fields hold from here on.
void stds_end_of_records(int rec) {
  stds_state.ended = true;
  warn({fmt::format("WARNING: The wave height dataset has no record {}", rec),
        fmt::format("  File: {}", grid_def.gridfile),
        fmt::format("  Dataset: {}", run_def.wavdsethgt),
        fmt::format("  The wave fields hold record {} from here on", rec - 1)});
}

// The number of height records, checked when the next record is wanted.
int stds_height_records() {
  const std::string& file = grid_def.gridfile;
  const StdsInfo info = stds_info(file, run_def.wavdsethgt);
  if (info.nrec < 0)
    stds_stop("ERROR: Could not read the wave height dataset", file, run_def.wavdsethgt,
              steer_def.nsteer + 1);
  return info.nrec;
}

}  // namespace

void steer_start_datasets() {
  auto& s = steer_def;
  const auto& r = run_def;
  const std::string& file = grid_def.gridfile;
  const auto src = stds_sources();
  stds_state = StdsState{};

  STEER_ALLOC_FLOWGRID();

  // Every dataset named, in the grid file, with record 1 and record times in a unit of time.
  for (int k = 0; k < stds_count_of_kinds; ++k) {
    const StdsSource& d = src[k];
    if (trimmed(*d.path).empty())
      fatal_stop({fmt::format("ERROR: Wave fields read from datasets need the card {}", d.card),
                  fmt::format("  It names the dataset in the grid file {}", file)});
    if (!trimmed(*d.word).empty() && !stds_same_file(complete_name(trimmed(*d.word)), file))
      warn({fmt::format("WARNING: {} names the file {}", d.card, trimmed(*d.word)),
            fmt::format("  The wave dataset {} is read from the grid file {}", *d.path, file)});
    const StdsInfo info = stds_info(file, *d.path);
    if (!info.ok)
      stds_stop("ERROR: Could not open the wave dataset in the grid file", file, *d.path, 1);
    if (info.nrec < 1) stds_stop("ERROR: The wave dataset has no record", file, *d.path, 1);
    const double factor = info.tunits_ok ? stds_seconds_per_unit(info.tunits) : 0.0;
    if (factor <= 0.0)
      stds_stop("ERROR: The record times of the wave dataset are not in a unit of time", file,
                *d.path, 1, fmt::format("  TimeUnits: \"{}\"", info.tunits));
    stds_state.tfactor[k] = factor;
    if (info.has_reftime) stds_state.toffset[k] = (info.reftime - out_def.reftime) * 86400.0;
  }

  // Record 1 into the previous set.
  s.nsteer = 1;
  stds_read_record(1, 1);

  // The window starts at the earlier of the first record's time and the flow time.
  const double tnow = r.timesec;
  s.tsteer2 = std::max(s.tsteer1, tnow);
  s.tsteer1 = std::min(s.tsteer1, tnow);

  // Record 2 into the next set; without one the waves stay those of record 1.
  s.nsteer = 2;
  if (stds_height_records() >= 2) {
    stds_read_record(2, 2);
    return;
  }
  stds_end_of_records(2);
  s.nsteer = 1;
  // The next set takes the previous one for the fields the datasets give (the breaking field
  // is none of them and keeps 0).
  const auto fields = steer_set_fields();
  const int n = grid_def.ncellstot;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i)
    for (const auto& f : fields)
      if (f.dataset != SteerDataset::none) (*f.next)(i) = (*f.prev)(i);
}

void steer_next_dataset_record() {
  auto& s = steer_def;
  const auto& r = run_def;
  if (r.runmode != 4 || !(r.timesec > s.tsteer2) || stds_state.ended) return;
  const int rec = s.nsteer + 1;
  if (stds_height_records() < rec) {
    stds_end_of_records(rec);
    return;
  }

  // The next set becomes the previous one.
  s.tsteer1 = s.tsteer2;
  steer_previous_from_next();
  s.nsteer = rec;
  stds_read_record(rec, 2);
}

}  // namespace zor
