// Settings of the surface roller of breaking waves that other subsystems read.
#pragma once

namespace zor {

struct RollerDef {
  // The roller's mass flux adds to the wave mass-flux velocity (cards ROLLER_MASS_FLUX,
  // ROLLER_VOLUME_FLUX, ROLLER_FLUX_VELOCITY of the hydrodynamic cards).
  bool rollermassflux = false;
};
inline RollerDef roller_def;

}  // namespace zor
