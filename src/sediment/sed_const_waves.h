// Constant waves given on the sediment cards (CONSTANT_WAVE_HEIGHT, CONSTANT_WAVE_PERIOD,
// CONSTANT_WAVE_DIRECTION): one height, period and direction for the whole run, with the
// height, wavelength and near-bed orbital velocity of each cell following its depth.
#pragma once

namespace zor {

// Wavelength (m) of waves of period T (s) in water of depth h (m) > 0, by the explicit
// approximation of the linear dispersion relation of Fenton and McKee (1990):
//   L0 = g T^2 / (2 pi) + 1e-15,   g = 9.81
//   L  = L0 tanh((2 pi h / L0)^(3/4))^(2/3)
float const_wave_length(float T, float h);

// Near-bed orbital velocity amplitude (m/s) of linear waves of height H (m) and period T (s),
// wavelength L (m), in depth h (m):
//   u_b = pi H / (T sinh(kh)),   kh = 2 pi h / L, capped at 20 (deep water: u_b ~ 0)
float const_wave_orbital(float H, float T, float h, float L);

// The flow-grid wave fields of a run with constant waves, allocated over every cell (ghost
// cells included) and filled from hconst, tconst and dconst of the sediment settings: the
// period, the direction (radians) and its unit vector; wave forces, dissipation, breaking and
// roller energy 0; the depth-dependent fields as sed_const_waves_depth sets them. A period
// that is not above 0 or a negative height stops the run.
void sed_const_waves();

// The depth-dependent fields from the flow's total depth h and wet flags as they stand (the
// sediment step calls it first, so its waves follow the depth the step works with): the height
// min(hconst, 0.78 h), the wavelength and the orbital velocities. A dry cell (wet flag 0) or
// one without water (h <= 0) has no waves: height and orbital velocity 0, the wavelength of
// the drying depth. A cell that wets gets the waves at the next call.
void sed_const_waves_depth();

}  // namespace zor
