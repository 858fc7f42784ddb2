// Stored statistics back into the accumulators at a hot start inside the statistics window,
// when the hot-start file does not carry the statistics state itself: each dataset's last
// stored step (the statistic of the latest window written) is loaded.
//
// Only the running maxima come back. A stored mean (Current_Residual, Hydroperiod,
// Sed_Transp_Net, Sed_Transp_Gross_Mag) is a sum already divided by a sample count the file
// does not hold, so it cannot continue as a sum: those accumulators and the sample count start
// from zero together, and a mean the continued run writes is that of its own samples.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/diag.h"
#include "base/input_files.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/stat_def.h"
#include "plov/plov_binding.h"
#include "sediment/sed_def.h"

namespace zor {

namespace {

// A dataset restored into one accumulator (scalar) or two (vector: x and y).
struct Restored {
  const char* name;
  Array1<float>* x;
  Array1<float>* y = nullptr;
};

// The warning on statistics that cannot be read: the text and the name in a 50-character
// field.
void stat_read_warning(const char* text, const std::string& name) {
  report({fmt::format("{}{:<50.50}", text, name)});
}

// True when the file opens and holds the group.
bool statistics_present(const std::string& file, const std::string& group) {
  hid_t fid = -1, hs = -1;
  PV_OPEN_FILE(file, 1, fid, hs);
  if (hs < 0 || fid < 0) {
    stat_read_warning(" WARNING: Could not open file ", file);
    return false;
  }
  hid_t gid = -1;
  PV_OPEN_GROUP(fid, group, gid, hs);
  int st = 0;
  const bool found = hs >= 0 && gid >= 0;
  if (found) PV_CLOSE_GROUP(gid, st);
  PV_CLOSE_FILE(fid, st);
  if (!found) stat_read_warning(" WARNING: Could not open sim stats ", group);
  return found;
}

}  // namespace

void STAT_READ() {
  auto& s = stat_def;
  if (restart_group_holds_statistics(hot_def.initfile)) return;
  if (!statistics_present(s.statfile, out_def.simlabel)) return;

  auto& f = s.flowacc;
  auto& q = s.sedacc;
  std::vector<Restored> datasets = {
      {"Current_Max", &f.cur_max_x, &f.cur_max_y},
      {"Current_Max_Mag", &f.cur_max_mag},
      {"Water_Level_Max", &f.wse_max},
      {"Water_Level_Grad_Max_Mag", &f.wse_grad_max},
      {"Cur_Grad_Max_Mag", &f.cur_grad_max},
  };
  if (sed_def.sedtrans) datasets.push_back({"Sed_Transp_Max", &q.qmax_x, &q.qmax_y});

  // The statistics file is this run's own output, not one of its inputs: the readers' entry
  // on the list of input files is taken off again, so that the run may append to it.
  const bool was_input = is_input_file(s.statfile);
  const int nt = grid_def.ncellstot;
  for (const Restored& d : datasets) {
    // A kind whose statistics are off has no accumulators to load into.
    if (d.x->size() != nt || (d.y != nullptr && d.y->size() != nt)) continue;
    const std::string path = s.statpath + d.name;
    int ntimes = 0, status = 0;
    double time = 0.0;
    // A dataset missing from the file leaves its accumulators as they are.
    if (d.y == nullptr)
      DATASET_READ_SCAL_HOT(s.statfile, path, ntimes, *d.x, time, status);
    else
      DATASET_READ_VEC_HOT(s.statfile, path, ntimes, *d.x, *d.y, time, status);
  }
  if (!was_input) release_input_file(s.statfile);
}

}  // namespace zor
