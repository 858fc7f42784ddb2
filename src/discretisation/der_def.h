// Spatial-derivative settings: the derivative method ideriv and the slope limiter islopelim
// that every gradient of a cell field uses, and the spacing ratios the slope limiters read.
#pragma once

#include <string>
#include <string_view>

#include "base/array.h"

namespace zor {

// Method words, indexed by ideriv (0-7), as the summaries print them.
inline constexpr std::string_view dernames[8] = {"HYBRID", "CBGG", "CBGGCR",  "CBGGFR",
                                                 "CBGGLR", "NBGG", "CBWLSFS", "CBWLSNS"};
// Limiter words, indexed by islopelim (0-8); also the words the SLOPE_LIMITER card accepts.
inline constexpr std::string_view slopelimnames[9] = {
    "NONE", "MINMOD", "VAN_LEER", "VAN_ALBADA", "MUSCL", "BJ", "BJV", "LCD", "LCDV"};
// The code of the max-min (Barth-Jespersen) limiter, "BJ".
inline constexpr int kMaxMinLimiter = 5;
static_assert(slopelimnames[kMaxMinLimiter] == "BJ");

struct DerDef {
  int ideriv = 2;     // 1 CBGG (Green-Gauss), 2 CBGGCR (Green-Gauss with reconstruction
                      // correction), 6 CBWLSFS (weighted least squares)
  int islopelim = 0;  // slope limiter code 0-8
  // Spacing ratios per cell (ncellstot), allocated by DERIV_INIT only when a limiter is on:
  //   dxratio(i) = (x(i) - x(W)) / (x(E) - x(i)),  dyratio(i) = (y(i) - y(S)) / (y(N) - y(i)),
  // 1 on cells that are neither regular nor joint.
  Array1<float> dxratio, dyratio;
};
inline DerDef der_def;

// Sets ideriv = 2 and islopelim = 0.
void DERIV_DEFAULTS();
// Card reader: SPATIAL_DERIVATIVE_METHOD (alias SPATIAL_DERIVATIVE_SCHEME) and SLOPE_LIMITER.
void DERIV_CARDS(const std::string& card, bool& found);
// Builds the derivative stencils of the method (method 2 becomes 1 on grids without joint or
// polygon cells) and, with a limiter, the spacing ratios. After INTP_SETUP.
void DERIV_INIT();

}  // namespace zor
