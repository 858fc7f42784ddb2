// The beaches of the cross-shore string tests: their strings' cards, and the start of a flow run
// with waves coupled whose wave forces the test sets itself.
#pragma once

#include <filesystem>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "flow/feature.h"
#include "support/run_fixture.h"
#include "util/run_def.h"

namespace zor::test {

// Which of the beach's cross-shore strings a run has: string 1 of beach.bid on the south row,
// string 2 on the north row.
enum class XshoreSides { south, north, both };

inline std::string xshore_string_cards(XshoreSides sides) {
  std::string cards;
  if (sides != XshoreSides::north) cards += "CROSS-SHORE_CELLSTRING beach.bid 1\n";
  if (sides != XshoreSides::south) cards += "CROSS-SHORE_CELLSTRING beach.bid 2\n";
  return cards;
}

// Sets the run of `card` up to its first step, quietly, with its diagnostic file in `dir` and
// waves coupled (run mode 3), the wave fields allocated on the flow grid and never read anew:
// the test writes both wave sets, which the run's ramp then brings in.
inline SteerDef& start_with_wave_fields_held(const std::string& card,
                                             const std::filesystem::path& dir) {
  ConsoleCapture quiet;
  program_start(card);
  diag_set_path(dir / "ZOR_DIAG.txt");
  run_def.waveflag = true;
  FLOW_INIT();
  run_def.runmode = 3;
  STEER_ALLOC_FLOWGRID();
  steer_def.tsteer1 = steer_def.tsteer2 = 1e30;
  return steer_def;
}

}  // namespace zor::test
