#include <set>
#include <string>

#include "run/feature.h"

namespace zor {

// The version and steering cards were read before the flow model started (the pre-scan of the
// card file); the card loop only claims them.
void STEER_CARD_KNOWN(const std::string& card, bool& found) {
  static const std::set<std::string> known = {
      "ZOR_VERSION",
      "ZOR-WAVE_SIM_FILE",
      "ZOR_WAVE_SIM_FILE",
      "ZORWAVE_SIM_FILE",
      "WAVE_SIM_FILE",
      "STEERING_INTERVAL",
      "WAVE_WATER_LEVEL",
      "FLOW-TO-WAVE_WATER_LEVEL",
      "WAVE_CURRENT_VELOCITY",
      "FLOW-TO-WAVE_CURRENT_VELOCITY",
      "WAVE_BED_ELEVATION",
      "FLOW-TO-WAVE_BED_ELEVATION",
      "WAVE_WATER_DEPTH",
      "FLOW-TO-WAVE_WATER_DEPTH",
      "FLOW_EXTRAPOLATION_DISTANCE",
      "WAVE_EXTRAPOLATION_DISTANCE",
      "WAVE_RSTRESS_DATASET",
      "WAVE_HEIGHT_DATASET",
      "WAVE_PERIOD_DATASET",
      "WAVE_DIRECTION_DATASET",
      "WAVE_DISS_DATASET",
      "WAVE_BREAKING_SMOOTHING_ITERATIONS",
      "WAVE_BREAKING_SMOOTHING_ITER",
      "WAVE_BREAKING_SMOOTH_ITER",
      "WAVE_DISSIPATION_SMOOTHING_ITERATIONS",
      "WAVE_DISSIPATION_SMOOTHING_ITER",
      "WAVE_DISSIPATION_SMOOTH_ITER",
      "WAVE_STRESSES_SMOOTHING_ITERATIONS",
      "WAVE_STRESS_SMOOTHING_ITERATIONS",
      "WAVE_STRESSES_SMOOTHING_ITER",
      "WAVE_STRESSES_SMOOTH_ITER",
      "WAVE_STRESS_SMOOTH_ITER",
      "WAVE_PERIOD_SMOOTHING_ITERATIONS",
      "WAVE_PERIOD_SMOOTHING_ITER",
      "WAVE_PERIOD_SMOOTH_ITER",
  };
  found = known.count(card) > 0;
}

}  // namespace zor
