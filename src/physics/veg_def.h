// Vegetation drag settings and the stem density per cell.
#pragma once

#include <string>

#include "base/array.h"

namespace zor {

struct VegDef {
  bool vegon = false;       // vegetation drag on (INCLUDE_VEGETATION)
  float vegheight = 1.0f;   // vegetation height (m)
  float vegcd = 1.0f;       // drag coefficient factor
  float vegdiam = 0.0064f;  // stem diameter (m)
  float vegfac = 0.75f;     // drag factor
  std::string vegfile;      // stem-density dataset file
  std::string vegpath;      // its path in the file
  std::string vegplace;     // the line of INCLUDE_VEGETATION ON, for messages
  Array1<float> vegdens;    // stems per m^2, extent ncellstot
};
inline VegDef veg_def;

}  // namespace zor
