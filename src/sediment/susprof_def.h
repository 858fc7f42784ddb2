// Tables of the suspended-load velocity factor of the total-load correction: the ratio of the
// velocity at which the suspended load travels to the depth-averaged current, for a logarithmic
// velocity profile over the relative roughness a = z0 / h and a concentration profile of one
// parameter (exponential: c = ws h / eps; Rouse: the Rouse number Z = ws / (0.4 u*)).
//
// Both tables are (na, nb), row i at a(i) = a0 + (i - 1) da, column j at the profile parameter
// x(j) = start + (j - 1) step of the table's axis; each row lies contiguous. The sediment
// initialisation builds the table of the run's correction mode once (SUSPROF_TABLE_INIT);
// the other stays empty. The look-ups need only the axes' starts, steps and counts below.
#pragma once

#include "base/array.h"

namespace zor {

struct SusprofDef {
  // Relative roughness a = z0 / h: 1e-4 .. 0.012.
  static constexpr int na = 120;
  static constexpr double a0 = 1.0e-4;
  static constexpr double da = 1.0e-4;
  // Profile parameter: exponential c = 0.01 .. 100, Rouse number Z = 0.001 .. 4.951.
  static constexpr int nb = 100;
  static constexpr double c0 = 0.01;
  static constexpr double dc = 1.01;
  static constexpr double z0 = 0.001;
  static constexpr double dz = 0.05;

  Array2<float> texp;    // exponential profile (na, nb), built for correction mode 1
  Array2<float> trouse;  // Rouse profile (na, nb), built for correction mode 2
};
inline SusprofDef susprof_def;

}  // namespace zor
