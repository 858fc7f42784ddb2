// Settings of the flow model: water properties, drying depth and the wetting and drying
// options, Coriolis option, turbulence model and eddy-viscosity coefficients, wave mass flux,
// and the values the hydrodynamic initialisation derives from them. The time-step, solver and
// outer-iteration settings of the flow step live in run_def (util/run_def.h).
#pragma once

namespace zor {

// Turbulence-model words, indexed by iturb (0-5).
inline constexpr const char* kTurbulenceNames[6] = {"CONSTANT",   "FALCONER",      "PARABOLIC",
                                                    "SUBGRID-WU", "MIXING-LENGTH", "SUBGRID"};
// Riemann-solver words of the explicit scheme, indexed by iriemann (1-3; 0 has none).
inline constexpr const char* kRiemannNames[4] = {"", "ROE", "HLL", "HLLC"};

struct HydroDef {
  // ---- Water properties ----
  float rhow = 1025.0f;       // water density (kg/m^3); computed at start-up unless given
  int irhow = 2;              // 0 given, 1 Eckart, 2 UNESCO EOS-80, 3 UNESCO EOS-80 (second form)
  float watertemp = 15.0f;    // water temperature (deg C)
  float watersal = 35.0f;     // water salinity (ppt); solved from rhow when the density is given
  float viscos = 1.1812e-6f;  // kinematic viscosity (m^2/s); computed at start-up unless given
  int iviscos = 2;            // 0 given, 1 from temperature, 2 sea water from T and S over rhow

  // ---- Wetting and drying ----
  float hmin = 0.05f;       // drying depth (m)
  bool ponding = false;     // water ponding allowed (WATER_PONDING)
  bool narrowchan = false;  // one-cell-wide channels allowed
  float hmin5 = 0.0f;       // 5 x hmin, set at start-up
  float hmin2 = 0.0f;       // 2 x hmin, set at start-up

  // ---- Coriolis ----
  int icoriolis = 1;          // 1 F-plane, 2 beta-plane
  float fcoriolis = 0.0f;     // Coriolis parameter at the average latitude (1/s)
  float betacoriolis = 0.0f;  // its northward gradient (1/(m s))

  // ---- Turbulence: model 0 CONSTANT, 1 FALCONER, 2 PARABOLIC, 3 SUBGRID-WU,
  //      4 MIXING-LENGTH, 5 SUBGRID ----
  int iturb = 5;
  float cviscon = 1.0e-6f;  // eddy-viscosity constant
  float cvisbot = 0.0667f;  // bottom-generated coefficient
  float cvishor = 0.2f;     // horizontal coefficient
  float cviswav = 0.5f;     // wave coefficient
  float cvisbrk = 0.1f;     // wave-breaking coefficient
  float vismax = 20.0f;     // upper limit of the eddy viscosity (m^2/s)
  float cvisharea = 0.0f;   // cvishor^2 x mean cell area, set at start-up
  float cvisharea2 = 0.0f;  // its square

  // ---- Waves ----
  bool wavemassflux = false;  // wave mass flux (Stokes transport velocity) included

  // ---- Three-level time scheme: weights of the present, previous and second previous
  //      level, set at start-up when the scheme is in force ----
  float ctl = 1.0f, ctl1 = 1.0f, ctl2 = 0.0f;
  // The span of time (s) the memory c2 (p1 - p2) of the last change stands for, and the share
  // of it the step releases (set_step_share): a step shorter than the span releases its own
  // share, dt / span, and carries the rest (0 until the first step ends).
  double tlspan = 0.0;
  float tlshare = 1.0f;
  // Whether a step kept the level two back in flow_def.pmem, and whether p2 holds a share of it.
  bool tlkept = false, tlmoved = false;
};
inline HydroDef hydro_def;

}  // namespace zor
