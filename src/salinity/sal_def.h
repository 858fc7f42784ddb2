// Salinity state: the switch and the three time levels.
#pragma once

#include "base/array.h"

namespace zor {

struct SalDef {
  bool saltrans = false;          // salinity transport on (CALC_SALINITY)
  Array1<float> sal, sal1, sal2;  // salinity (ppt) now, previous, two back; per cell
};
inline SalDef sal_def;

}  // namespace zor
