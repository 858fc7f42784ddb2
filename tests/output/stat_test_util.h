// The run the statistics tests start from: the card file "bay.zrcards" in a test folder, a
// 15-minute step, three days, the simulation label "Bay", and the 3 x 3 grid of the output
// tests with a flow state of 1 (u, v, h) on 1 m cells.
#pragma once

#include <filesystem>

#include "base/diag.h"
#include "base/input_files.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/output_test_util.h"
#include "util/run_def.h"

namespace zor::test {

inline void start_statistics_run(const std::filesystem::path& dir) {
  run_def = RunDef{};
  run_def.flowpath = dir.string() + "/";
  run_def.flowname = "bay";
  run_def.runmode = 2;
  run_def.dtime0 = run_def.dtime = 900.0;
  run_def.timeend = 72.0 * 3600.0;
  hot_def = HotDef{};
  clear_input_files();
  diag_set_path(dir / "ZOR_DIAG.txt");
  OUTPUT_DEFAULTS();
  out_def.simlabel = "Bay";
  make_grid_3x3();
  auto& g = grid_def;
  auto& f = flow_def;
  for (Array1<float>* a : {&f.u, &f.v, &f.h, &g.dx, &g.dy}) a->resize(g.ncellstot, 1.0f);
}

}  // namespace zor::test
