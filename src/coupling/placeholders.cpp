// Stand-ins for the coupling routines not built yet. Whoever builds one deletes it here.
// STEER_DEFAULTS and STEER_CARDS do the least the run modes need.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/fatal.h"
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_lib.h"
#include "grid/grid_def.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/list_read.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

void STEER_DEFAULTS() {
  run_def.runmode = 3;
  run_def.flowflag = false;
  run_def.waveflag = false;
  run_def.cardflag = false;
  run_def.iwavwse = 3;
  run_def.iwavvel = 1;
  run_def.iwavzb = 1;
  run_def.dtsteer = -1.0f;
  run_def.flowpath.clear();
  run_def.wavpath.clear();
  steer_def = SteerDef{};
}
// The steering cards read by the pre-scan of the card file: wave sim file, steering interval,
// transfer methods, extrapolation distances, wave datasets and smoothing passes.
void STEER_CARDS(const std::string& card) {
  auto& r = run_def;
  auto& s = steer_def;
  const std::string& line = card_current_line();
  int status = 0;
  auto read_int = [&](int& value, int lo, int hi) {
    std::string word;
    int v = value;
    if (list_read(line, {&word, &v}) == 0)
      value = std::clamp(v, lo, hi);
    else
      warn({"WARNING: Could not read value for card " + card});
  };
  // An extrapolation distance in metres; the switch is set only when a value was read.
  auto read_distance = [&](float& distance, int& on) {
    float d = std::numeric_limits<float>::quiet_NaN();
    CARD_VALUE_UNITS("m", "m", d, status);
    if (std::isnan(d)) return;
    distance = d;
    on = 1;
  };
  // The value words after the card, as written.
  auto rest = [&] {
    std::string text;
    const auto items = list_items(line);
    for (std::size_t k = 1; k < items.size(); ++k) text += (k > 1 ? " " : "") + items[k].text;
    return text;
  };
  if (card == "ZOR-WAVE_SIM_FILE" || card == "ZOR_WAVE_SIM_FILE" || card == "ZORWAVE_SIM_FILE" ||
      card == "WAVE_SIM_FILE") {
    std::string word, file, ext;
    if (list_read(line, {&word, &file}) != 0) {
      warn({"WARNING: Could not read value for card " + card});
      return;
    }
    FILEPARTS(file, r.wavpath, r.wavsimname, ext);
    r.wavsimfile = r.wavsimname + ".sim";
    r.waveflag = true;
    r.runmode = 3;
  } else if (card == "STEERING_INTERVAL") {
    CARD_VALUE_UNITS("hrs", "sec", r.dtsteer, status);
    r.waveflag = true;
  } else if (card == "WAVE_WATER_LEVEL" || card == "FLOW-TO-WAVE_WATER_LEVEL") {
    read_int(r.iwavwse, 0, 3);
  } else if (card == "WAVE_CURRENT_VELOCITY" || card == "FLOW-TO-WAVE_CURRENT_VELOCITY") {
    read_int(r.iwavvel, 0, 1);
  } else if (card == "WAVE_BED_ELEVATION" || card == "FLOW-TO-WAVE_BED_ELEVATION" ||
             card == "WAVE_WATER_DEPTH" || card == "FLOW-TO-WAVE_WATER_DEPTH") {
    read_int(r.iwavzb, 0, 1);
  } else if (card == "FLOW_EXTRAPOLATION_DISTANCE") {
    read_distance(s.extrapflow, s.iextrapflow);
  } else if (card == "WAVE_EXTRAPOLATION_DISTANCE") {
    read_distance(s.extrapwave, s.iextrapwave);
  } else if (card == "WAVE_RSTRESS_DATASET" || card == "WAVE_HEIGHT_DATASET" ||
             card == "WAVE_PERIOD_DATASET" || card == "WAVE_DIRECTION_DATASET" ||
             card == "WAVE_DISS_DATASET") {
    std::string& text = card == "WAVE_RSTRESS_DATASET"     ? r.wavdsetstr
                        : card == "WAVE_HEIGHT_DATASET"    ? r.wavdsethgt
                        : card == "WAVE_PERIOD_DATASET"    ? r.wavdsetper
                        : card == "WAVE_DIRECTION_DATASET" ? r.wavdsetdir
                                                           : r.wavdsetdiss;
    text = rest();
    r.runmode = 4;
    r.waveflag = true;
  } else if (card == "WAVE_BREAKING_SMOOTHING_ITERATIONS" ||
             card == "WAVE_BREAKING_SMOOTHING_ITER" || card == "WAVE_BREAKING_SMOOTH_ITER") {
    read_int(s.nsmbrk, 0, 10);
  } else if (card == "WAVE_DISSIPATION_SMOOTHING_ITERATIONS" ||
             card == "WAVE_DISSIPATION_SMOOTHING_ITER" || card == "WAVE_DISSIPATION_SMOOTH_ITER") {
    read_int(s.nsmdiss, 0, 10);
  } else if (card == "WAVE_STRESSES_SMOOTHING_ITERATIONS" ||
             card == "WAVE_STRESS_SMOOTHING_ITERATIONS" || card == "WAVE_STRESSES_SMOOTHING_ITER" ||
             card == "WAVE_STRESSES_SMOOTH_ITER" || card == "WAVE_STRESS_SMOOTH_ITER") {
    read_int(s.nsmstr, 0, 10);
  } else if (card == "WAVE_PERIOD_SMOOTHING_ITERATIONS" || card == "WAVE_PERIOD_SMOOTHING_ITER" ||
             card == "WAVE_PERIOD_SMOOTH_ITER") {
    read_int(s.nsmper, 0, 10);
  }
}
// A run with waves reads the wave fields on the flow grid from its first step on (friction,
// eddy viscosity, wave forces); they hold no waves until the wave model is built. Constant
// waves (run mode 5) have their fields from the sediment set-up.
void STEERING_START() {
  if (run_def.runmode == 3 || run_def.runmode == 4) STEER_ALLOC_FLOWGRID();
}
// The wave mass flux and the surface roller on the wave grid add nothing yet.
void WAVE_FLUX_STRESS() {}
void ROLLER_SOLVE() {}

void ROLLER_DEFAULTS() { roller_def = RollerDef{}; }
void ROLLER_CARDS(const std::string&, bool& found) { found = false; }
void ROLLER_PRINT() {}

// Wave fields on the flow grid: no wave fields yet.
void WAVEINTERPOL() {}

}  // namespace zor
