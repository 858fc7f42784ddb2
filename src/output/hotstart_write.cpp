// The hot-start file: the flow state (and the sediment and salinity state where they run) as
// one-step datasets under "Datasets/", and beside them the restart group that lets a continued
// run repeat the uninterrupted one exactly.
//
// The file is written whole under a temporary name beside hotfile and then renamed over it, so
// a run that stops during a write (a full disc, a killed process) leaves the last complete
// hot-start file in place. The new file is forced to the disc before the rename and its
// folder after it, so that a system crash cannot leave an empty or a lost file in its place.
#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "base/array.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/file_sync.h"
#include "base/input_files.h"
#include "coupling/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/plov_write_stop.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Work array of the depth dataset and of the sediment columns: the hot-start module's.
Array1<float>& hot_work = hot_def.work;

// Class j of a cell-by-class array is one cell vector and is written as it is; column
// (:, j) of a cell-by-layer array, or (:, j, k) of a cell-class-layer array, is copied into the
// work array.
const Array1<float>& hot_column(const ClassArray<float>& a, int j) { return a.column(j); }
const Array1<float>& hot_column(const Array2<float>& a, int j) {
  const int n = grid_def.ncellstot;
  for (int i = 1; i <= n; ++i) hot_work(i) = a(i, j);
  return hot_work;
}
const Array1<float>& hot_column(const Array3<float>& a, int j, int k) {
  const int n = grid_def.ncellstot;
  for (int i = 1; i <= n; ++i) hot_work(i) = a(i, j, k);
  return hot_work;
}

// The datasets of the hot-start file, in the order the reader expects.
void write_datasets(const std::string& file) {
  const auto& f = flow_def;
  const auto& s = sed_def;
  const std::string& path = hot_def.hotpath;
  const double t = run_def.timehrs;
  const int n = grid_def.ncellstot;
  if (hot_work.size() != n) hot_work.resize(n);

  PLOV_DSET_SCAL_WRITE(file, path, "Water_Pressure", f.p, "m^2/s^2", t, 1);
  PLOV_DSET_VEC_WRITE(file, path, "Current_Velocity", f.u, f.v, "m/s", t, 1);
  if (s.sedtrans) {
    for (int i = 1; i <= n; ++i) hot_work(i) = -grid_def.zb(i);
    PLOV_DSET_SCAL_WRITE(file, path, "Depth", hot_work, "m", t, 1);
    if (s.nsed == 1) {
      PLOV_DSET_SCAL_WRITE(file, path, "Concentration", hot_column(s.Ctk, 1), "kg/m^3", t, 1);
    } else {
      for (int j = 1; j <= s.nsed; ++j)
        PLOV_DSET_SCAL_WRITE(file, path, fmt::format("Concentration_{}", j), hot_column(s.Ctk, j),
                             "kg/m^3", t, 1);
      for (int k = 1; k <= s.nlay; ++k) {
        PLOV_DSET_SCAL_WRITE(file, path, fmt::format("Thickness ({})", k), hot_column(s.db, k), "m",
                             t, 1);
        for (int j = 1; j <= s.nsed; ++j)
          PLOV_DSET_SCAL_WRITE(file, path, fmt::format("Fraction_{} ({})", j, k),
                               hot_column(s.pbk, j, k), "none", t, 1);
      }
    }
  }
  if (sal_def.saltrans) PLOV_DSET_SCAL_WRITE(file, path, "Salinity", sal_def.sal, "ppt", t, 1);
}

}  // namespace

void HOTSTART_WRITE() {
  const auto& hd = hot_def;
  const double t = run_def.timehrs;
  if (!hotstart_write_due(t, t - run_def.dtime / 3600.0)) return;

  const std::string partial = hd.hotfile + ".partial";
  check_not_input_file(hd.hotfile, "HOT_START_OUTPUT_FILE");
  check_not_input_file(partial, "HOT_START_OUTPUT_FILE");
  // A temporary file left by a run that stopped while writing is stale.
  std::error_code ec;
  std::filesystem::remove(partial, ec);
  if (ec) {
    fatal_stop({"ERROR: Could not remove the old temporary hot start file " + partial + ": " +
                    ec.message(),
                "       The hot start file " + hd.hotfile + " is left as it was."});
  }

  report({"", fmt::format(" Writing Hotstart File at: {:.6f} hrs", t)});
  {
    // A write that stops removes the unfinished file.
    const ScratchFile scratch(partial, hd.hotfile);
    write_datasets(partial);
    restart_group_write(partial);
    steer_hotstart_write(partial);
    if (const std::string why = sync_file(partial); !why.empty())
      fatal_stop(
          {"ERROR: Could not save the new hot start file " + partial + " to the disc: " + why,
           plov_scratch_file_fate(partial)});
  }
  std::filesystem::rename(partial, hd.hotfile, ec);
  if (ec) {
    fatal_stop({"ERROR: Could not replace the hot start file " + hd.hotfile,
                "       with the new one " + partial + ": " + ec.message()});
  }
  const std::filesystem::path folder = std::filesystem::path(hd.hotfile).parent_path();
  if (const std::string why = sync_folder(folder); !why.empty()) {
    fatal_stop({"ERROR: Could not save the replacement of the hot start file " + hd.hotfile,
                "       to the disc (folder " + folder.string() + "): " + why});
  }
}

}  // namespace zor
