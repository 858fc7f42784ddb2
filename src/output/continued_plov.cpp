// The PLOV output files continued by a hot-started run. The run that wrote the hot-start file
// may have gone on past it (stopped or killed later), so its files can hold records of times
// after the continued run's start, which the continued run computes and writes again: with a
// card changed (the output times, the steering interval), at other times or with other values.
// Before it writes anything the continued run cuts every dataset of its output files back to
// the records up to its start, so the files then hold what the run ended cleanly at the start
// would have left, and every record after the start is the continued run's own:
//   - the solution files of every output group: records of times up to the start time;
//   - the statistics file, when the continued run writes statistics (else it stays as it is,
//     with the windows the earlier run completed): whole windows, each a pair of records (the
//     window's start and its end) written at the window's end, kept when that end lies up to
//     the start time;
//   - the wave PLOV file of a coupled run (the wave model's datasets and the roller's): the
//     wave runs made up to its start (those for wave times up to the one its first wave run
//     follows), as the wave text files are cut back to their lengths when the hot-start file
//     was written.
//
// Every array of a dataset that grows by a row a step loses its rows after the kept steps, its
// extent with them (plov::pvCutDatasetTimes), so that every HDF5 reader sees the kept records
// alone, as a count lowered over rows left in place would not show. The cut is made in a copy
// beside the file, which then replaces the file, so that a run stopped at any moment leaves
// the old file or the cut one.
#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "base/diag.h"
#include "base/fatal.h"
#include "base/file_sync.h"
#include "base/input_files.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/stat_def.h"
#include "plov/plov_binding.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

// A dataset group of the file and the number of its leading steps the continued run keeps.
struct KeptSteps {
  std::string path;
  int keep = 0;
};

// The paths of the scalar and vector dataset groups of an open file.
std::vector<std::string> dataset_paths(hid_t fid) {
  std::vector<std::string> paths;
  for (const bool vector : {false, true}) {
    int count = 0, width = 0;
    const int st = vector ? plov::pvCountVectorDatasets(fid, &count, &width)
                          : plov::pvCountScalarDatasets(fid, &count, &width);
    if (st < 0 || count <= 0 || width <= 0) continue;
    std::vector<char> buf(static_cast<std::size_t>(count) * static_cast<std::size_t>(width), '\0');
    if ((vector ? plov::pvListVectorDatasets(fid, count, width, buf.data())
                : plov::pvListScalarDatasets(fid, count, width, buf.data())) < 0)
      continue;
    for (int k = 0; k < count; ++k)
      paths.emplace_back(buf.data() +
                         static_cast<std::size_t>(k) * static_cast<std::size_t>(width));
  }
  return paths;
}

// The datasets of `file` that hold a step the continued run makes again, each with the count
// of its leading steps it keeps (`kept` of the dataset's times).
template <class Kept>
std::vector<KeptSteps> steps_to_cut(const std::string& file, Kept kept) {
  std::vector<KeptSteps> cut;
  hid_t fid = -1;
  if (plov::pvOpenFile(file.c_str(), &fid, true) < 0) return cut;
  for (const std::string& path : dataset_paths(fid)) {
    hid_t g = -1;
    if (plov::pvOpenGroup(fid, path.c_str(), &g) < 0) continue;
    int n = 0;
    if (plov::pvGetDatasetNumTimes(g, &n) >= 0 && n > 0) {
      std::vector<double> times(static_cast<std::size_t>(n));
      if (plov::pvReadDatasetTimes(g, n, times.data()) >= 0) {
        const int keep = kept(times);
        if (keep < n) cut.push_back({path, keep});
      }
    }
    plov::pvCloseGroup(g);
  }
  plov::pvCloseFile(fid);
  return cut;
}

[[noreturn]] void cut_stop(const std::string& file, const std::string& why) {
  fatal_stop({"ERROR: Could not shorten the output file " + file + ": " + why,
              "  A continued run removes the records after its start from the files it "
              "continues."});
}

}  // namespace

bool continued_wave_step(double t) {
  const double kept = out_def.wavekept;
  return std::isnan(kept) || t > kept + kPlovStepTimeTol;
}

namespace {

// Cuts the datasets of `file` listed in `cut` back to their kept steps, in a copy that then
// replaces the file.
void cut_plov_steps(const std::string& file, const std::vector<KeptSteps>& cut) {
  check_not_input_file(file, "the output cards");
  std::error_code ec;
  const std::string partial = file + ".partial";
  fs::remove(partial, ec);
  std::string why;
  hid_t fid = -1;
  if (const std::string e = copy_to_new_file(file, partial); !e.empty()) {
    why = "the copy " + partial + " cannot be made (" + e + ")";
  } else if (plov::pvOpenFile(partial.c_str(), &fid, false) < 0) {
    why = "the copy " + partial + " cannot be opened";
  } else {
    for (const KeptSteps& k : cut) {
      hid_t g = -1;
      if (plov::pvOpenGroup(fid, k.path.c_str(), &g) < 0 || plov::pvCutDatasetTimes(g, k.keep) < 0)
        why = "the steps of dataset " + k.path + " after the start cannot be taken out";
      if (g >= 0) plov::pvCloseGroup(g);
      if (!why.empty()) break;
    }
    if (plov::pvCloseFile(fid) < 0 && why.empty())
      why = "the copy " + partial + " cannot be closed";
  }
  if (why.empty()) why = sync_file(partial);
  if (why.empty()) {
    fs::rename(partial, file, ec);
    if (ec) why = "the copy " + partial + " cannot replace it (" + ec.message() + ")";
  }
  if (!why.empty()) {
    fs::remove(partial, ec);
    cut_stop(file, why);
  }
}

// The count of leading steps kept: those before the first one `rewritten` says the continued
// run makes again.
template <class Rewritten>
auto leading_steps(Rewritten rewritten) {
  return [rewritten](const std::vector<double>& times) {
    int keep = 0;
    while (keep < static_cast<int>(times.size()) &&
           !rewritten(times[static_cast<std::size_t>(keep)]))
      ++keep;
    return keep;
  };
}

// The count of leading steps of a statistics dataset kept at a start time `start` (h): whole
// windows, each a pair of records (start, end) written at the window's end, whose end lies up
// to the start. A window that ends later, or a record without its pair, is the continued run's
// to write.
int kept_windows(const std::vector<double>& times, double start) {
  std::size_t keep = 0;
  while (keep + 1 < times.size() && times[keep + 1] <= start + kPlovStepTimeTol) keep += 2;
  return static_cast<int>(keep);
}

// Cuts PLOV output file `file` to the leading steps `kept` gives each dataset, in a copy that
// then replaces the file, and says so. Stops with an "ERROR: " naming the file when the cut
// file cannot be written.
template <class Kept>
void cut_continued_records(const std::string& file, Kept kept) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return;
  const std::vector<KeptSteps> cut = steps_to_cut(file, kept);
  if (cut.empty()) return;
  cut_plov_steps(file, cut);
  report(
      {fmt::format("   Records after the start time {:.4f} hrs taken out of {}: the continued "
                   "run writes them anew",
                   hot_def.hotstarttime, file)});
}

// The continued run gathers statistics of some kind (a window it writes in this run).
bool writes_statistics() {
  const auto& s = stat_def;
  return s.flow.on || s.sed.on || s.sal.on || s.wave.on;
}

// A file's location however it is named, to cut it once.
std::string file_location(const std::string& file) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(file, ec);
  return ec ? file : canonical.string();
}

}  // namespace

bool cut_continued_plov(const std::string& file, double kept_until) {
  if (!output_continues()) return false;
  if (std::isnan(out_def.wavekept)) out_def.wavekept = kept_until;
  if (!out_def.plovcut.insert(file).second) return false;  // cut once, before the first write
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  const std::vector<KeptSteps> cut = steps_to_cut(file, leading_steps(continued_wave_step));
  if (cut.empty()) return false;
  cut_plov_steps(file, cut);
  return true;
}

void cut_continued_outputs_at_start() {
  if (!output_continues()) return;
  const auto& od = out_def;
  const double start = hot_def.hotstarttime;
  std::set<std::string> files;
  const auto add = [&files](const std::string& file) {
    std::error_code ec;
    if (!file.empty() && fs::is_regular_file(file, ec)) files.insert(file_location(file));
  };
  add(od.solfile);
  for (int g = 1; g <= kNumOutGroups; ++g)
    if (od.outgrp(g).on) add(od.outgrp(g).file);
  for (const std::string& file : files)
    cut_continued_records(
        file, leading_steps([start](double t) { return t > start + kPlovStepTimeTol; }));
  // A run without statistics leaves the statistics file as the earlier run completed it.
  const std::string stat = stat_def.statfile;
  if (writes_statistics() && !stat.empty() && files.count(file_location(stat)) == 0)
    cut_continued_records(
        stat, [start](const std::vector<double>& times) { return kept_windows(times, start); });
  trim_continued_outputs();
}

}  // namespace zor
