// Vegetation drag settings before the card file is read. The switch itself is left as it is:
// only its card turns vegetation on.
#include "physics/feature.h"

namespace zor {

void VEG_DEFAULTS() {
  auto& vg = veg_def;
  vg.vegheight = 1.0f;
  vg.vegcd = 1.0f;
  vg.vegdiam = 0.0064f;
  vg.vegfac = 0.75f;
}

}  // namespace zor
