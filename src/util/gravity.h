// Gravitational acceleration, and the water level, depth and held water read from the flow's
// pressure.
//
// The flow solves for p = g zs (m^2/s^2), zs the water-surface elevation (m), so
//   zs = p / g,   h = zs - zb = p / g - zb   (zb the bed elevation, m).
// g is 9.81 m/s^2 throughout the model. The flow's fields are single precision and divide by
// g in single precision (kGrav); formulas evaluated in double use kGravD, the same 9.81 in
// double. The two are not interchangeable bit for bit: double(kGrav) = 9.8100004196...
#pragma once

namespace zor {

inline constexpr double kGravD = 9.81;  // m/s^2
inline constexpr float kGrav = static_cast<float>(kGravD);
static_assert(kGrav == 9.81f, "g in single precision is the nearest float to 9.81");

// The spectral wave model keeps its own g = 9.806 m/s^2: its empirical source terms (wind
// input, whitecapping, nonlinear exchange, the breaking criteria) were fitted with that value,
// and its dispersion relation, celerities and fetch growth are evaluated with it. Everything
// else, the coupling's forces and the formulas it offers to the flow and sediment included,
// uses 9.81. Double-precision formulas of the wave model use kGravWaveD.
inline constexpr double kGravWaveD = 9.806;  // m/s^2
inline constexpr float kGravWave = static_cast<float>(kGravWaveD);
static_assert(kGravWave == 9.806f, "the wave model's g in single precision is 9.806f");

// Water level zs = p / g (m), divided in single precision.
constexpr float level_of(float p) { return p / kGrav; }

// Water depth p / g - zb (m) above a bed at elevation zb; not limited by the drying depth.
constexpr float depth_of(float p, float zb) { return p / kGrav - zb; }

// The water a cell holds at level p / g over a bed at elevation zb (m): max(0, p / g - zb). A
// cell's store of water, salt and sediment is this depth, not the flow's working depth, which
// never falls below the drying depth. Which cells are wet, and the water cell i holds now, are
// the wet/dry state's (flow/wet_state.h).
constexpr float held_depth_of(float p, float zb) {
  const float d = depth_of(p, zb);
  return d > 0.0f ? d : 0.0f;
}

}  // namespace zor
