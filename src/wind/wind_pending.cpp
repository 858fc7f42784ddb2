// Stand-ins of the gridded wind routines still being written; each is replaced by its real
// body. They do nothing, and WIND_INIT stops a run that asks for gridded input until then.
#include "wind/wind_grid.h"

namespace zor {

void INTPCOEF_WNDFL() {}
void INTP_MET2HR(double, double, double, float, int, int, Array1<float>&, const Array1<float>&,
                 const Array1<float>&) {}
void INTP_MET2HR(double, double, double, float, int, int, Array1<float>&, const Array1<float>&,
                 const Array1<float>&, Array1<float>&, const Array1<float>&, const Array1<float>&) {
}

}  // namespace zor
