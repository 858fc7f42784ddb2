// Helpers shared by the flow-step files (not used outside src/flow).
#pragma once

#include <string>

namespace zor {

// One residual line of the flow step: the iteration label and the latest root-mean-square
// residuals of the pressure-correction, u and v systems.
std::string flow_residual_line(int label);

// Velocity gradients, p at the faces, and from them the face depths and the water-level
// gradient of the computational cells:
//   hk(i,k) = max(hmin, pk(i,k) / g - zbk(i,k))
//   grad p (i) = (1 / A_i) sum_k (pk(i,k) - p(i)) ds(i,k) n(i,k)      (Green-Gauss)
// The cell's own value is taken off each face value: for a closed cell (sum_k ds n = 0) this is
// the plain Green-Gauss sum, and a level surface gives an exactly zero gradient even where the
// face vectors close only to rounding (triangles), so a lake at rest stays at rest.
void flow_face_values();

// Wetting front at the start of a step: every dry cell beside a wet cell whose level stands at
// least hmin above the dry cell's bed takes the level of the drying depth, so that FLOW_WETDRY
// finds it wet and the water beside it can flow in.
void wet_the_front();

}  // namespace zor
