// The PLOV output files continued by a hot-started run. The run that wrote the hot-start file
// may have gone on past it (stopped or killed later), so its files can hold records of times
// after the continued run's start, which the continued run computes and writes again: with a
// card changed (the output times, the steering interval), at other times or with other values.
// Before it writes anything the continued run cuts every dataset of its output files back to
// the records up to its start, so the files then hold what the run ended cleanly at the start
// would have left, and every record after the start is the continued run's own:
//   - the solution files of every output group and the statistics file: records of times up
//     to the start time;
//   - the wave PLOV file of a coupled run (the wave model's datasets and the roller's): the
//     wave runs made up to its start (those for wave times up to the one its first wave run
//     follows), as the wave text files are cut back to their lengths when the hot-start file
//     was written.
//
// The cut is made in a copy beside the file (its datasets' step counts lowered), which then
// replaces the file, so that a run stopped at any moment leaves the old file or the cut one.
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

// The datasets of `file` that hold a step the continued run makes again (`rewritten` of its
// time), each with the count of its steps before the first such one.
template <class Rewritten>
std::vector<KeptSteps> steps_to_cut(const std::string& file, Rewritten rewritten) {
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
        int keep = 0;
        while (keep < n && !rewritten(times[static_cast<std::size_t>(keep)])) ++keep;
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
  if (!fs::copy_file(file, partial, fs::copy_options::overwrite_existing, ec))
    cut_stop(file, "the copy " + partial + " cannot be made (" + ec.message() + ")");
  std::string why;
  hid_t fid = -1;
  if (plov::pvOpenFile(partial.c_str(), &fid, false) < 0) {
    why = "the copy " + partial + " cannot be opened";
  } else {
    for (const KeptSteps& k : cut) {
      hid_t g = -1;
      if (plov::pvOpenGroup(fid, k.path.c_str(), &g) < 0 ||
          plov::pvSetDatasetNumTimes(g, k.keep) < 0)
        why = "the steps of dataset " + k.path + " cannot be counted anew";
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

// Cuts every dataset of PLOV output file `file` back to its records of times up to the run's
// start (hot_def.hotstarttime), in a copy that then replaces the file. True when the file was
// cut; false when it holds no later record or is missing. Stops with an "ERROR: " naming the
// file when the cut file cannot be written.
bool cut_continued_records(const std::string& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  const double start = hot_def.hotstarttime;
  const std::vector<KeptSteps> cut =
      steps_to_cut(file, [start](double t) { return t > start + kPlovStepTimeTol; });
  if (cut.empty()) return false;
  cut_plov_steps(file, cut);
  report(
      {fmt::format("   Records after the start time {:.4f} hrs taken out of {}: the continued "
                   "run writes them anew",
                   start, file)});
  return true;
}

}  // namespace

bool cut_continued_plov(const std::string& file, double kept_until) {
  if (!output_continues()) return false;
  if (std::isnan(out_def.wavekept)) out_def.wavekept = kept_until;
  if (!out_def.plovcut.insert(file).second) return false;  // cut once, before the first write
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  const std::vector<KeptSteps> cut = steps_to_cut(file, continued_wave_step);
  if (cut.empty()) return false;
  cut_plov_steps(file, cut);
  return true;
}

void cut_continued_outputs_at_start() {
  if (!output_continues()) return;
  const auto& od = out_def;
  std::set<std::string> files;
  const auto add = [&files](const std::string& file) {
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec)) return;
    const fs::path canonical = fs::weakly_canonical(file, ec);
    files.insert(ec ? file : canonical.string());
  };
  add(od.solfile);
  for (int g = 1; g <= kNumOutGroups; ++g)
    if (od.outgrp(g).on) add(od.outgrp(g).file);
  add(stat_def.statfile);
  for (const std::string& file : files) cut_continued_records(file);
  trim_continued_outputs();
}

}  // namespace zor
