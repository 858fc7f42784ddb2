// Empty stand-ins for the grid routines not built yet. Whoever builds one deletes it here.
#include "grid/feature.h"

namespace zor {

void GRID_READ_TEL() {}
void GRID_READ_2DM() {}
void GRID_GEOMETRY_2DM() {}
void INTP_CELL2FACE(const Array1<float>&, int, Array2<float>&, const Array1<float>&,
                    const Array1<float>&) {}

}  // namespace zor
