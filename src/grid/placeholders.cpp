// Empty stand-ins for the grid routines not built yet. Whoever builds one deletes it here.
#include "grid/feature.h"

namespace zor {

void GRID_READ_2DM() {}
void GRID_GEOMETRY_2DM() {}

}  // namespace zor
