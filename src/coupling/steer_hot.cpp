// The exchange state of a coupled run in its hot-start file, so that a run continued from the
// file repeats the uninterrupted run bit for bit.
//
// What a later step reads of earlier steps:
//   - the two sets of wave fields being interpolated in time (the eight fields at tsteer1 and
//     at tsteer2) and the two times;
//   - the steering counter nsteer (the next wave run or dataset record counts on from it) and
//     the spectrum records the run passed over at its own start, which together place the
//     wave model's spectrum file;
//   - the tide levels at the last wave run;
//   - the wave depth of the wave grid, which the bed transfer to the waves updates from one
//     wave run to the next (run mode 3);
//   - the current wave fields and the wave mass-flux velocity of the written step, which the
//     next step reads before it interpolates anew (boundary forcing, the flow handed to the
//     waves), and the cells wet since the last wave run;
//   - with the surface roller on, its energy on the wave grid, which the next wave run's roller
//     starts from;
//   - the lengths of the wave model's text output files, to which the continued run cuts them
//     back: the cases the earlier run wrote after its hot-start file are those it writes again.
//
// They are kept raw in the group "Restart/Steering" of the hot-start file. A continued run
// reads the group once, before the wave model is set up (which places its spectrum file and
// cuts its text outputs by what the group holds), and takes the state back when the start
// state is complete: the sets, times, counters, tides and depth in place of a wave run of its
// own at the start, and then the current fields over those the start interpolates from them.
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/array.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "output/hot_def.h"
#include "output/plov_write_stop.h"
#include "plov/plov_binding.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "wave/feature.h"
#include "wave/wave_def.h"

namespace zor {

namespace {

constexpr const char* kSthotParent = "Restart";
constexpr const char* kSthotGroup = "Steering";
constexpr const char* kSthotPath = "Restart/Steering";

// The group belongs to a run of this run mode, flow grid and wave grid.
constexpr const char* kSthotCounts = "Counts";      // runmode, ncellstot, wave columns, rows
constexpr const char* kSthotCounters = "Counters";  // nsteer, spectrum records passed over
constexpr const char* kSthotTimes = "Times";        // tsteer1, tsteer2 (s)
constexpr const char* kSthotTides = "Tides";        // tideflow, tidewave (m)
// The lengths (bytes) of the wave model's text outputs (run mode 3); a group written before
// they were kept lacks them.
constexpr const char* kSthotTextLengths = "Text_Lengths";
// The drying depth (m) of the run that wrote the group, by which its flags of the cells wet for
// the waves were set; a group written before it was kept lacks it.
constexpr const char* kSthotDryingDepth = "Drying_Depth";
// The wave runs the counter counts (run mode 3): the wave time of the first, and the shortest and
// longest steering interval between two of them (s); a group written before they were kept
// lacks them.
constexpr const char* kSthotWaveRuns = "Wave_Runs";
// The lengths of the text outputs once more, in a group of their own beside the steering state
// (run mode 3): a run continued from a file that has lost its steering state still cuts its
// wave text files back to the hot-start time.
constexpr const char* kSthotOutputsGroup = "Wave_Outputs";
constexpr const char* kSthotOutputsPath = "Restart/Wave_Outputs";

bool sthot_coupled() { return run_def.runmode == 3 || run_def.runmode == 4; }

// A flow-cell array of the group by name.
struct SthotCells {
  const char* name;
  Array1<float>* a;
};

// The sets at tsteer1 and tsteer2, which the start's interpolation reads: for every field of
// the exchange list its previous set, then its next one.
std::vector<SthotCells> sthot_sets() {
  std::vector<SthotCells> cells;
  for (const auto& f : steer_set_fields()) {
    cells.push_back({f.prev_name, f.prev});
    cells.push_back({f.next_name, f.next});
  }
  return cells;
}

// The fields of the written step itself, which the next step reads before its interpolation:
// the current set of every field of the exchange list, then the single fields.
std::vector<SthotCells> sthot_current() {
  auto& s = steer_def;
  auto& f = flow_def;
  std::vector<SthotCells> cells;
  for (const auto& fd : steer_set_fields()) cells.push_back({fd.name, fd.now});
  cells.insert(cells.end(), {{"Wang", &s.Wang},
                             {"Wlen", &s.Wlen},
                             {"Worb", &s.Worb},
                             {"Worbrep", &s.Worbrep},
                             {"Eroller", &s.Eroller},
                             {"wetsteer", &s.wetsteer},
                             {"us", &f.us},
                             {"vs", &f.vs}});
  return cells;
}

std::vector<int> sthot_counts() {
  const bool waves = run_def.runmode == 3;
  return {run_def.runmode, grid_def.ncellstot, waves ? wave_def.wvdep.size(1) : 0,
          waves ? wave_def.wvdep.size(2) : 0};
}

// Closes the PLOV handles however a call ends.
struct SthotHandles {
  hid_t file = -1, parent = -1, group = -1, props = -1;
  ~SthotHandles() {
    if (props > 0) plov::pvCloseGroup(props);
    if (group > 0) plov::pvCloseGroup(group);
    if (parent > 0) plov::pvCloseGroup(parent);
    if (file > 0) plov::pvCloseFile(file);
  }
};

int sthot_length(hid_t props, const char* name) {
  int n = -1;
  if (plov::pvGetPropertyLength(props, name, &n) < 0) n = -1;
  return n;
}

// The whole array `name` of doubles; empty when the group lacks it or it cannot be read.
std::vector<double> sthot_doubles(hid_t props, const char* name) {
  const int n = sthot_length(props, name);
  if (n <= 0) return {};
  std::vector<double> v(static_cast<std::size_t>(n));
  if (plov::pvReadPropertyDouble(props, name, n, v.data()) < 0) return {};
  return v;
}

// The saved state as read, before any of it is applied.
struct SthotSaved {
  int nsteer = 0, nspecskip = 0;
  int wavecols = 0, waverows = 0;  // the wave grid of the run that wrote the group
  double times[2] = {};
  float tides[2] = {};
  std::vector<std::vector<float>> sets, current;
  std::vector<float> wvdep;           // on the wave grid of the run that wrote the group
  std::vector<float> rollenergy;      // empty when the run has no roller
  bool rollmissing = false;           // the run has the roller, the group has no roller energy
  std::vector<std::int64_t> textlen;  // empty when the group has none
  std::vector<double> textread;       // the lengths as read, before their check
  std::optional<float> hmin;          // the drying depth of the writing run, when the group has it
  // The start of the count, the shortest and the longest interval; empty when the group has none.
  std::vector<double> waveruns;
};

// The group as read at the start, until the start state is complete and takes it back.
std::optional<SthotSaved> sthot_held;

// The roller energy on the wave grid, when the run has the roller and its field is sized.
bool sthot_roller(int nw) {
  return roller_def.iroller && nw > 0 &&
         roller_def.rollenergy.size() == static_cast<std::size_t>(nw);
}

// The group cannot serve this run: one warning names the file and why.
bool sthot_ignored(const std::string& why) {
  warn({fmt::format("WARNING: The steering state of {} is ignored: {}", hot_def.initfile, why),
        "  The wave fields start as at a start without it."});
  return false;
}

// Array `name` of the group at `path` as a message names it.
std::string sthot_item(const char* name, const char* path = kSthotPath) {
  return std::string("property ") + path + "/PROPERTIES/" + name;
}

// The rules of the group's arrays beyond the bounds of any input dataset, beside their names:
// wave heights and energies are 0 or more; a period of the current set at least 1 s (the
// steering raises every shorter one), one of the sets 0 or more; the mean direction is an
// angle of atan2, -pi to pi.
constexpr ReadRange kSthotHeights{"A wave height (m)", kDatasetValues.limit, 0.0f};
constexpr ReadRange kSthotPeriods{"A wave period of the current set (s)", kDatasetValues.limit,
                                  1.0f};
constexpr ReadRange kSthotSetPeriods{"A wave period (s)", kDatasetValues.limit, 0.0f};
constexpr ReadRange kSthotEnergies{"A roller energy", kDatasetValues.limit, 0.0f};
constexpr ReadRange kSthotDirections{"A mean wave direction (rad)", kPi};
constexpr ReadRange kSthotDepths{"A drying depth (m)", kDatasetValues.limit, 0.0f};
struct SthotRule {
  const char* name;
  const ReadRange& range;
};
constexpr SthotRule kSthotRules[] = {
    {"Whgt", kSthotHeights},     {"Whgt1", kSthotHeights},       {"Whgt2", kSthotHeights},
    {"Wper", kSthotPeriods},     {"Wper1", kSthotSetPeriods},    {"Wper2", kSthotSetPeriods},
    {"Eroller", kSthotEnergies}, {"rollenergy", kSthotEnergies}, {"Wang", kSthotDirections},
};
// The direction vectors of the three sets: the wave model's (cos, sin) interpolated between wave
// points and wave times, and scaled to length 1 in the current set, so none is longer than 1.
// Their length is summed in single precision: a margin of 1e-5 holds its rounding.
constexpr const char* kSthotUnitVectors[][2] = {
    {"wunitx", "wunity"}, {"wunitx1", "wunity1"}, {"wunitx2", "wunity2"}};
constexpr float kSthotUnitTolerance = 1.0e-5f;

// The values of array `name` among those read of a list; null when the list lacks it.
const std::vector<float>* sthot_values(const std::vector<SthotCells>& list,
                                       const std::vector<std::vector<float>>& v,
                                       const std::string& name) {
  for (std::size_t m = 0; m < list.size() && m < v.size(); ++m)
    if (name == list[m].name) return &v[m];
  return nullptr;
}

// The rules above, the unit vectors, and the flags of the cells wet since the last wave run:
// 0 or 1, and 1 in a cell with waves in the current set whose bed lies more than the drying
// depth below the datum (the steering starts such a cell at 1, and with sediment sets every
// cell the waves reach, which are wet, to 1). The drying depth is that of the run that wrote
// the group: a continued run may dry and wet its cells by another, from its first step on. A
// group without it is held to the flags' codes only.
void sthot_check_rules(const SthotSaved& out) {
  const std::string& file = hot_def.initfile;
  auto find = [&](const std::string& name) {
    if (const auto* v = sthot_values(sthot_sets(), out.sets, name)) return v;
    return sthot_values(sthot_current(), out.current, name);
  };
  for (const SthotRule& r : kSthotRules) {
    const std::vector<float>* v =
        std::string(r.name) == "rollenergy" ? &out.rollenergy : find(r.name);
    if (v) check_read_values(std::span<const float>(*v), 1, r.range, file, sthot_item(r.name));
  }
  for (const auto& pair : kSthotUnitVectors) {
    const auto *x = find(pair[0]), *y = find(pair[1]);
    if (!x || !y || x->size() != y->size()) continue;
    for (std::size_t i = 0; i < x->size(); ++i) {
      const float len = std::sqrt((*x)[i] * (*x)[i] + (*y)[i] * (*y)[i]);
      if (!(len <= 1.0f + kSthotUnitTolerance))
        stop_read_value((*y)[i], static_cast<int>(i) + 1, sthot_item(pair[1]), file,
                        fmt::format("A unit vector of the wave direction is no longer than 1: "
                                    "with {} = {:g} this one has the length {:g}",
                                    pair[0], (*x)[i], len));
    }
  }
  const auto* wet = find("wetsteer");
  const auto* hgt = find("Whgt");
  if (!wet) return;
  for (std::size_t i = 0; i < wet->size(); ++i)
    if ((*wet)[i] != 0.0f && (*wet)[i] != 1.0f)
      stop_read_value((*wet)[i], static_cast<int>(i) + 1, sthot_item("wetsteer"), file,
                      "A flag of the cells wet since the last wave run must be 0 or 1");
  if (!out.hmin) return;
  const auto& zb = grid_def.zb;
  const int nc = std::min({grid_def.ncells, static_cast<int>(zb.size()),
                           static_cast<int>(wet->size()), hgt ? static_cast<int>(hgt->size()) : 0});
  const float hmin = *out.hmin;
  for (int i = 1; i <= nc; ++i) {
    const std::size_t e = static_cast<std::size_t>(i - 1);
    if ((*wet)[e] == 0.0f && (*hgt)[e] > 0.0f && -zb(i) > hmin)
      stop_read_value(0.0, i, sthot_item("wetsteer"), file,
                      fmt::format("A cell with waves ({} m high) and a bed {:g} m below the datum, "
                                  "more than the drying depth of the run that wrote the file "
                                  "({:g} m), is wet for the waves: its flag must be 1",
                                  (*hgt)[e], -zb(i), hmin));
  }
}

// The steering counter and times of run mode 3, within what a run writes at the restart time
// t, whatever steering interval the continued run takes. The wave runs the counter counts
// (nsteer - 1 of them after the one of the count's start, at t0) each moved the next wave time
// on by one interval of the run that made it, so with the intervals between dtmin and dtmax:
//   nsteer = 1:  tsteer1 = tsteer2 = t0
//   nsteer > 1:  dtmin <= tsteer2 - tsteer1 <= dtmax,
//                t0 + (nsteer - 1) dtmin <= tsteer2 <= t0 + (nsteer - 1) dtmax.
// A wave run comes at the first step past the next wave time and moves the previous one there,
// so the previous wave time lies at or before t. The next one lies at or after t, unless the
// run's step was longer than its interval (the wave times then lag behind the flow time and
// catch up by one interval a step): that is not judged.
void sthot_check_steering(const SthotSaved& out) {
  if (run_def.runmode != 3) return;
  const std::string& file = hot_def.initfile;
  const double t = run_def.timesec, t1 = out.times[0], t2 = out.times[1];
  const double tol = 1.0e-6 * (1.0 + std::abs(t) + std::abs(t2));
  if (t1 > t + tol)
    stop_read_value(t1, 1, sthot_item(kSthotTimes), file,
                    fmt::format("The previous wave time must lie at or before the restart "
                                "time, {:g} s",
                                t));
  if (out.waveruns.size() != 3) return;
  const double t0 = out.waveruns[0], lo = out.waveruns[1], hi = out.waveruns[2];
  if (!(lo > 0.0))
    stop_read_value(lo, 2, sthot_item(kSthotWaveRuns), file,
                    "A steering interval must be above 0 s");
  if (!(hi >= lo))
    stop_read_value(hi, 3, sthot_item(kSthotWaveRuns), file,
                    fmt::format("The longest steering interval must not be shorter than the "
                                "shortest, {:g} s",
                                lo));
  if (t1 < t0 - tol)
    stop_read_value(t1, 1, sthot_item(kSthotTimes), file,
                    fmt::format("The wave times lie at or after the first wave run's, {:g} s", t0));
  if (out.nsteer == 1) {
    for (int k = 0; k < 2; ++k)
      if (std::abs(out.times[k] - t0) > tol)
        stop_read_value(out.times[k], k + 1, sthot_item(kSthotTimes), file,
                        fmt::format("With the steering counter at 1 no wave run has moved the "
                                    "wave times on from the start of the count, {:g} s",
                                    t0));
    return;
  }
  const double step = t2 - t1;
  if (step < lo - tol || step > hi + tol)
    stop_read_value(t2, 2, sthot_item(kSthotTimes), file,
                    fmt::format("The next wave time lies one steering interval after the "
                                "previous one, {:g} s: the intervals of the wave runs counted "
                                "lie between {:g} and {:g} s",
                                t1, lo, hi));
  const double runs = static_cast<double>(out.nsteer) - 1.0;
  if (t2 < t0 + runs * lo - tol || t2 > t0 + runs * hi + tol) {
    const double span = t2 - t0;
    const double most = 1.0 + std::floor(span / lo + 1.0e-6);
    const double least = 1.0 + std::ceil(span / hi - 1.0e-6);
    stop_read_value(out.nsteer, 1, sthot_item(kSthotCounters), file,
                    fmt::format("The steering counter counts the wave runs since the first at "
                                "{:g} s, each moving the next wave time on by {:g} to {:g} s: "
                                "with the next wave time at {:g} s it lies between {:g} and {:g}",
                                t0, lo, hi, t2, least, most));
  }
}

// The lengths of the wave text outputs as read, as counts of bytes; a length that is no whole
// number of bytes, 0 or more, stops the run naming the array `item` of the hot-start file.
std::vector<std::int64_t> sthot_text_lengths(const std::vector<double>& read,
                                             const std::string& item) {
  std::vector<std::int64_t> lengths;
  for (std::size_t k = 0; k < read.size(); ++k) {
    const double n = read[k];
    // A double counts bytes exactly up to 2^53.
    if (!(n >= 0.0 && n <= kExactCount && n == std::floor(n)))
      stop_read_value(n, static_cast<int>(k) + 1, item, hot_def.initfile,
                      "The length of a wave output file must be a whole number of bytes, 0 or "
                      "more");
    lengths.push_back(static_cast<std::int64_t>(n));
  }
  return lengths;
}

// Checks the values read (a damaged file stops here, naming the array, the entry and the value)
// and takes the text lengths as counts. The wave fields, tides and roller energy are those of
// any input dataset, the wave depths those of a grid; the times are model times in order; the
// steering counter counts the wave runs or records so far (1 or more), the records passed over
// at the start are 0 or more and together they stay an int; a text length is a whole number of
// bytes. A coupled run's group without text lengths was written before they were kept: the
// continued run then keeps the wave text files as they are, and says so.
void sthot_check(SthotSaved& out, bool tell) {
  const std::string& file = hot_def.initfile;
  auto fields = [&](const std::vector<SthotCells>& list, const std::vector<std::vector<float>>& v) {
    for (std::size_t m = 0; m < list.size(); ++m)
      check_read_values(std::span<const float>(v[m]), 1, kDatasetValues, file,
                        sthot_item(list[m].name));
  };
  fields(sthot_sets(), out.sets);
  fields(sthot_current(), out.current);
  check_read_values(std::span<const float>(out.tides), 1, kDatasetValues, file,
                    sthot_item(kSthotTides));
  check_read_values(std::span<const float>(out.wvdep), 1, kGridDepths, file, sthot_item("wvdep"));
  check_read_values(std::span<const float>(out.rollenergy), 1, kDatasetValues, file,
                    sthot_item("rollenergy"));
  check_read_values(std::span<const double>(out.times), 1, kModelTimes, file,
                    sthot_item(kSthotTimes));
  if (out.hmin)
    check_read_values(std::span<const float>(&*out.hmin, 1), 1, kSthotDepths, file,
                      sthot_item(kSthotDryingDepth));
  check_read_values(std::span<const double>(out.waveruns), 1, kModelTimes, file,
                    sthot_item(kSthotWaveRuns));
  if (out.times[0] > out.times[1])
    stop_read_value(out.times[0], 1, sthot_item(kSthotTimes), file,
                    fmt::format("The previous wave time must not lie after the next one, {:g} s",
                                out.times[1]));
  if (out.nsteer < 1)
    stop_read_value(out.nsteer, 1, sthot_item(kSthotCounters), file,
                    "The steering counter counts the wave runs or records so far: 1 or more");
  if (out.nspecskip < 0 || out.nspecskip > INT_MAX - out.nsteer)
    stop_read_value(out.nspecskip, 2, sthot_item(kSthotCounters), file,
                    fmt::format("The spectrum records passed over must lie between 0 and {}",
                                INT_MAX - out.nsteer));
  sthot_check_rules(out);
  sthot_check_steering(out);
  out.textlen = sthot_text_lengths(out.textread, sthot_item(kSthotTextLengths));
  if (tell && out.textread.empty() && run_def.runmode == 3)
    warn({fmt::format("WARNING: The steering state of {} holds no lengths of the wave text "
                      "outputs ({})",
                      file, sthot_item(kSthotTextLengths)),
          "  It was written by an earlier version: the wave text files are continued as they "
          "are, and a wave case written after the hot-start file is written again."});
}

// Reads the group of the hot-start file whole. False, and the run's state untouched, when the
// file has no such group (a run without waves wrote it, or an initial-condition file) or when
// the group cannot serve this run, which a warning then names. The group's wave grid is taken
// as it stands (before its set-up the wave model has no grid yet); the restore compares
// out.wavecols, out.waverows with the wave model's grid.
bool sthot_read(SthotSaved& out) {
  const std::string& file = hot_def.initfile;
  SthotHandles h;
  if (plov::pvOpenFile(file.c_str(), &h.file, true) < 0) return false;
  bool exists = false;
  if (plov::pvDoesObjectExist(h.file, kSthotPath, &exists) < 0 || !exists) return false;
  const auto& ignored = sthot_ignored;
  // The waves of a step that does not continue this run (another start time, another bed)
  // start as without the group.
  if (!hot_def.stepunused.empty()) return ignored(hot_def.stepunused);
  if (plov::pvOpenGroup(h.file, kSthotPath, &h.group) < 0 ||
      plov::pvOpenPropertyGroup(h.group, &h.props) < 0)
    return ignored("the group cannot be opened");
  auto length = [&](const char* name) { return sthot_length(h.props, name); };

  std::vector<int> counts = sthot_counts();
  std::vector<int> stored(counts.size(), 0);
  if (length(kSthotCounts) != static_cast<int>(counts.size()) ||
      plov::pvReadPropertyInt(h.props, kSthotCounts, static_cast<int>(stored.size()),
                              stored.data()) < 0)
    return ignored("it names no run mode and grid");
  if (stored[0] != counts[0])
    return ignored(fmt::format("it was written in run mode {}, this run is in run mode {}",
                               stored[0], counts[0]));
  out.wavecols = counts[2] = stored[2];
  out.waverows = counts[3] = stored[3];
  if (stored[1] != counts[1])
    return ignored(
        fmt::format("it was written on another flow grid ({} cells and ghosts, this "
                    "grid {})",
                    stored[1], counts[1]));
  if (stored[2] != counts[2] || stored[3] != counts[3])
    return ignored(fmt::format("it was written on another wave grid ({} x {}, this grid {} x {})",
                               stored[2], stored[3], counts[2], counts[3]));

  int counters[2] = {};
  if (length(kSthotCounters) != 2 || length(kSthotTimes) != 2 || length(kSthotTides) != 2 ||
      plov::pvReadPropertyInt(h.props, kSthotCounters, 2, counters) < 0 ||
      plov::pvReadPropertyDouble(h.props, kSthotTimes, 2, out.times) < 0 ||
      plov::pvReadPropertyFloat(h.props, kSthotTides, 2, out.tides) < 0)
    return ignored("its counters, times or tides cannot be read");
  out.nsteer = counters[0];
  out.nspecskip = counters[1];

  const int n = grid_def.ncellstot;
  auto cells = [&](const std::vector<SthotCells>& list, std::vector<std::vector<float>>& into) {
    into.assign(list.size(), {});
    for (std::size_t m = 0; m < list.size(); ++m) {
      if (length(list[m].name) != n) return std::string(list[m].name);
      into[m].resize(static_cast<std::size_t>(n));
      if (plov::pvReadPropertyFloat(h.props, list[m].name, n, into[m].data()) < 0)
        return std::string(list[m].name);
    }
    return std::string();
  };
  std::string bad = cells(sthot_sets(), out.sets);
  if (bad.empty()) bad = cells(sthot_current(), out.current);
  if (!bad.empty()) return ignored("its array " + bad + " is missing or cannot be read");
  const int nw = counts[2] * counts[3];
  if (nw > 0) {
    out.wvdep.resize(static_cast<std::size_t>(nw));
    if (length("wvdep") != nw ||
        plov::pvReadPropertyFloat(h.props, "wvdep", nw, out.wvdep.data()) < 0)
      return ignored("its wave depth is missing or cannot be read");
  }
  if (auto v = sthot_doubles(h.props, kSthotWaveRuns); v.size() == 3) out.waveruns = std::move(v);
  out.textread = sthot_doubles(h.props, kSthotTextLengths);
  if (float hmin = 0.0f; length(kSthotDryingDepth) == 1 &&
                         plov::pvReadPropertyFloat(h.props, kSthotDryingDepth, 1, &hmin) >= 0)
    out.hmin = hmin;
  if (roller_def.iroller && nw > 0) {
    out.rollenergy.resize(static_cast<std::size_t>(nw));
    if (length("rollenergy") != nw ||
        plov::pvReadPropertyFloat(h.props, "rollenergy", nw, out.rollenergy.data()) < 0) {
      out.rollenergy.clear();
      out.rollmissing = true;
    }
  }
  sthot_check(out, true);
  return true;
}

// The lengths of the wave text outputs kept beside the steering state, for a run that cannot
// continue the steering state; empty when the file has none.
std::vector<std::int64_t> sthot_read_outputs() {
  SthotHandles h;
  bool exists = false;
  if (plov::pvOpenFile(hot_def.initfile.c_str(), &h.file, true) < 0 ||
      plov::pvDoesObjectExist(h.file, kSthotOutputsPath, &exists) < 0 || !exists ||
      plov::pvOpenGroup(h.file, kSthotOutputsPath, &h.group) < 0 ||
      plov::pvOpenPropertyGroup(h.group, &h.props) < 0)
    return {};
  return sthot_text_lengths(sthot_doubles(h.props, kSthotTextLengths),
                            sthot_item(kSthotTextLengths, kSthotOutputsPath));
}

// Copies the saved values into the arrays of a list; the arrays are sized to the grid first,
// as the steering start sizes them.
void sthot_apply(const std::vector<SthotCells>& list, const std::vector<std::vector<float>>& v) {
  const int n = grid_def.ncellstot;
  for (std::size_t m = 0; m < list.size(); ++m) {
    Array1<float>& a = *list[m].a;
    if (a.size() != n) a.resize(n, 0.0f);
    for (int i = 1; i <= n; ++i) a(i) = v[m][static_cast<std::size_t>(i - 1)];
  }
}

bool sthot_due() { return sthot_coupled() && !hot_def.coldstart; }

}  // namespace

void steer_hotstart_write(const std::string& file) {
  const auto& s = steer_def;
  if (!sthot_coupled() || s.Whgt1.size() != grid_def.ncellstot) return;
  const int failures = plov::pvGetWriteFailures(nullptr);
  auto stop = [&](const std::string& what) {
    plov_write_stop(std::string("ERROR: COULD NOT CREATE DATASET - ") + kSthotPath + what, file,
                    failures);
  };
  SthotHandles h;
  if (plov::pvOpenFile(file.c_str(), &h.file, false) < 0) stop("");
  bool exists = false;
  if (plov::pvDoesObjectExist(h.file, kSthotParent, &exists) < 0) stop("");
  if (exists ? plov::pvOpenGroup(h.file, kSthotParent, &h.parent) < 0
             : plov::pvCreateGenericGroup(h.file, kSthotParent, &h.parent) < 0)
    stop("");
  if (plov::pvCreateGenericGroup(h.parent, kSthotGroup, &h.group) < 0) stop("");
  if (plov::pvCreatePropertyGroup(h.group, &h.props) < 0) stop("/PROPERTIES");

  const std::vector<int> counts = sthot_counts();
  if (plov::pvWritePropertyInt(h.props, kSthotCounts, static_cast<int>(counts.size()),
                               counts.data(), -1) < 0)
    stop(std::string("/") + kSthotCounts);
  const int counters[2] = {s.nsteer, s.nspecskip};
  if (plov::pvWritePropertyInt(h.props, kSthotCounters, 2, counters, -1) < 0)
    stop(std::string("/") + kSthotCounters);
  const double times[2] = {s.tsteer1, s.tsteer2};
  if (plov::pvWritePropertyDouble(h.props, kSthotTimes, 2, times, -1) < 0)
    stop(std::string("/") + kSthotTimes);
  const float tides[2] = {s.tideflow, s.tidewave};
  if (plov::pvWritePropertyFloat(h.props, kSthotTides, 2, tides, -1) < 0)
    stop(std::string("/") + kSthotTides);

  const int n = grid_def.ncellstot;
  for (const auto& list : {sthot_sets(), sthot_current()})
    for (const auto& c : list) {
      // Every field of the exchange has the extent of the flow cells; one that has not is
      // written as zeros, so that the group stays whole.
      std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
      if (c.a->size() == n) v.assign(c.a->data(), c.a->data() + n);
      if (plov::pvWritePropertyFloat(h.props, c.name, n, v.data(), -1) < 0)
        stop(std::string("/") + c.name);
    }
  if (plov::pvWritePropertyFloat(h.props, kSthotDryingDepth, 1, &hydro_def.hmin, -1) < 0)
    stop(std::string("/") + kSthotDryingDepth);
  const int nw = counts[2] * counts[3];
  if (nw > 0 && plov::pvWritePropertyFloat(h.props, "wvdep", nw, wave_def.wvdep.data(), -1) < 0)
    stop("/wvdep");
  if (sthot_roller(nw) &&
      plov::pvWritePropertyFloat(h.props, "rollenergy", nw, roller_def.rollenergy.data(), -1) < 0)
    stop("/rollenergy");
  std::vector<double> lengths;
  if (run_def.runmode == 3) {
    const double runs[3] = {s.tsteer0, s.dtsteermin, s.dtsteermax};
    if (s.wavespan && plov::pvWritePropertyDouble(h.props, kSthotWaveRuns, 3, runs, -1) < 0)
      stop(std::string("/") + kSthotWaveRuns);
    for (const std::int64_t n : wave_text_output_lengths())
      lengths.push_back(static_cast<double>(n));
    if (plov::pvWritePropertyDouble(h.props, kSthotTextLengths, static_cast<int>(lengths.size()),
                                    lengths.data(), -1) < 0)
      stop(std::string("/") + kSthotTextLengths);
  }

  int st = 0;
  if (run_def.runmode == 3) {
    hid_t group = -1, props = -1;
    if (plov::pvCreateGenericGroup(h.parent, kSthotOutputsGroup, &group) < 0)
      plov_write_stop(std::string("ERROR: COULD NOT CREATE DATASET - ") + kSthotOutputsPath, file,
                      failures);
    if (plov::pvCreatePropertyGroup(group, &props) < 0 ||
        plov::pvWritePropertyDouble(props, kSthotTextLengths, static_cast<int>(lengths.size()),
                                    lengths.data(), -1) < 0)
      st = -1;
    if (props > 0 && plov::pvCloseGroup(props) < 0) st = -1;
    if (plov::pvCloseGroup(group) < 0) st = -1;
  }
  if (plov::pvCloseGroup(h.props) < 0) st = -1;
  h.props = -1;
  if (plov::pvCloseGroup(h.group) < 0) st = -1;
  h.group = -1;
  if (plov::pvCloseGroup(h.parent) < 0) st = -1;
  h.parent = -1;
  if (plov::pvCloseFile(h.file) < 0) st = -1;
  h.file = -1;
  if (st < 0 || plov::pvGetWriteFailures(nullptr) > failures) stop("");
}

void steer_hotstart_read() {
  auto& s = steer_def;
  s.hotspectra = -1;
  s.hotwavecols = s.hotwaverows = 0;
  s.hottextlen.clear();
  sthot_held.reset();
  if (!sthot_due()) return;
  SthotSaved saved;
  if (!sthot_read(saved)) {
    if (run_def.runmode == 3) s.hottextlen = sthot_read_outputs();
    return;
  }
  s.hotspectra = saved.nspecskip + saved.nsteer;
  s.hotwavecols = saved.wavecols;
  s.hotwaverows = saved.waverows;
  s.hottextlen = saved.textlen;
  sthot_held = std::move(saved);
}

bool steer_restore_hotstart() {
  if (!sthot_held) return false;
  const SthotSaved& saved = *sthot_held;
  const std::vector<int> counts = sthot_counts();
  if (saved.wavecols != counts[2] || saved.waverows != counts[3]) {
    sthot_held.reset();
    return sthot_ignored(
        fmt::format("it was written on another wave grid ({} x {}, this grid {} x {})",
                    saved.wavecols, saved.waverows, counts[2], counts[3]));
  }
  auto& s = steer_def;
  sthot_apply(sthot_sets(), saved.sets);
  s.tsteer1 = saved.times[0];
  s.tsteer2 = saved.times[1];
  s.tideflow = saved.tides[0];
  s.tidewave = saved.tides[1];
  s.nsteer = saved.nsteer;
  s.nspecskip = saved.nspecskip;
  if (run_def.runmode == 3) {
    auto& w = wave_def;
    std::copy(saved.wvdep.begin(), saved.wvdep.end(), w.wvdep.data());
    // The wave model counts its cases as the steering counts its cycles: one case a cycle.
    w.itms = saved.nsteer;
    // A group without the span of its wave runs leaves it unknown, and unwritten from here.
    s.wavespan = saved.waveruns.size() == 3;
    if (s.wavespan) {
      s.tsteer0 = saved.waveruns[0];
      s.dtsteermin = saved.waveruns[1];
      s.dtsteermax = saved.waveruns[2];
    }
  }
  const int nw = counts[2] * counts[3];
  if (!saved.rollenergy.empty() && sthot_roller(nw)) {
    std::copy(saved.rollenergy.begin(), saved.rollenergy.end(), roller_def.rollenergy.data());
  } else if (saved.rollmissing) {
    warn({fmt::format("WARNING: {} holds no roller energy of the wave grid", hot_def.initfile),
          "  The surface roller starts from rest at the next wave run."});
  }
  report(
      {fmt::format("  Restored the steering state of {} (cycle {}, wave times {:.6f} and "
                   "{:.6f} hrs)",
                   hot_def.initfile, s.nsteer, s.tsteer1 / 3600.0, s.tsteer2 / 3600.0)});
  return true;
}

void steer_restore_hotstart_current() {
  if (!sthot_held) return;
  sthot_apply(sthot_current(), sthot_held->current);
  sthot_held.reset();
}

}  // namespace zor
