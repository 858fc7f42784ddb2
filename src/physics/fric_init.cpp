// Bottom-friction set-up: the per-cell friction arrays, the fallback roughness and the ghost
// cells' roughness.
#include <string>

#include "base/fatal.h"
#include "physics/feature.h"

namespace zor {

void FRIC_READ_DATASET(const std::string& file, const std::string& path) {
  fatal_stop({"ERROR: Could not find roughness dataset ", "       File: " + file,
              "       Path: " + path, "Check input files and restart"});
}

}  // namespace zor
