// Settings of the surface roller of breaking waves that other subsystems read.
#pragma once

#include "base/array.h"

namespace zor {

struct RollerDef {
  // The roller's mass flux adds to the wave mass-flux velocity (cards ROLLER_MASS_FLUX,
  // ROLLER_VOLUME_FLUX, ROLLER_FLUX_VELOCITY of the hydrodynamic cards).
  bool rollermassflux = false;
  bool iroller = false;       // the surface-roller model is on (read by the output)
  Array1<float> rollenergy;   // roller energy on the flow cells
  float rolldisscoef = 0.1f;  // roller dissipation coefficient
  float rolleffcoef = 1.0f;   // share of the breaking dissipation fed to the roller
  Array2<float> rollstrx, rollstry, rolldiss;  // roller stress and dissipation, wave grid
  // ---- added by stcore, to fold ----
  // Roller energy on the wave grid (wni x wnj) after the last wave run; the steering carries
  // it to the flow cells. Empty while the roller has not run.
  Array2<float> wgroller;
};
inline RollerDef roller_def;

}  // namespace zor
