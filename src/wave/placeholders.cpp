// Empty stand-in for the wave model until it is built. Whoever builds it deletes it here.
#include "wave/feature.h"

namespace zor {

void WAVE_MODEL() {}

}  // namespace zor
