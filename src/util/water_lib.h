// Physical properties of water from temperature T (deg C) and salinity S (ppt): viscosities,
// seawater density by the UNESCO one-atmosphere equation of state (EOS-80) and by Eckart's
// formula, salinity from density, and the streamline-curvature kernel. Pure functions in
// single precision (evaluated internally in double).
#pragma once

namespace zor {

// Kinematic viscosity of fresh water, m^2/s:
// nu = (1.793 - 0.06149 T + 0.001519 T^2 - 2.436e-5 T^3 + 1.773e-7 T^4) 1e-6.
float VISCOSITY_KINEMATIC(float temp);

// Dynamic viscosity of seawater, kg/(m s).
float VISCOSITY_DYNAMIC_SEAWATER(float temp, float sal);

// Seawater density at one atmosphere, kg/m^3 (UNESCO 1981).
float DENSITY_EOS80(float temp, float sal);
// The same equation with the T^3 coefficient of the pure-water density written 1.00168e-4.
float DENSITY_EOS80_B(float temp, float sal);

// Seawater density by Eckart's formula at zero gauge pressure, kg/m^3.
float DENSITY_ECKART(float temp, float sal);

// Salinity (ppt) whose EOS-80 density at temperature `temp` is `rho`: secant iteration from
// 25 and 35 ppt with step and residual tolerances 0.001 and at most 100 iterations.
float salinity_from_density(float temp, float rho);

// Streamline curvature (1/m, positive when the flow turns anticlockwise) from the velocity
// (a, b) = (u, v), the squared speed m and the derivatives d1..d4 = du/dx, du/dy, dv/dx, dv/dy:
//   (u^2 dv/dx + u v (dv/dy - du/dx) - v^2 du/dy) / max(m, 1e-6)^1.5.
float CURVATURE_KERNEL(float a, float b, float m, float d1, float d2, float d3, float d4);

}  // namespace zor
