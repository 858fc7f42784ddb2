// Stand-ins of the gridded wind routines still being written; each is replaced by its real
// body. They do nothing, and WIND_INIT stops a run that asks for gridded input until then.
#include "wind/wind_grid.h"

namespace zor {

void OWI_WIND_READ(std::ifstream&, int, int, double&, Array2<float>&, Array2<float>&, int& status) {
  status = -1;
}
void OWI_PRES_READ(std::ifstream&, int, int, double&, Array2<float>&, int& status) { status = -1; }
void MET_SINGLE_READ(std::ifstream&, int, int, double&, Array2<float>&, Array2<float>&,
                     Array2<float>&, double, int& status) {
  status = -1;
}
void MET_FLEET_READ(std::ifstream&, int, int, double&, Array2<float>&, Array2<float>&,
                    int& status) {
  status = -1;
}
void BSW_READ(std::ifstream&, double, Array2<float>&, Array2<float>&, int& status) { status = 0; }
void WIND_GRID_COORDS() {}
void INTPCOEF_WNDFL() {}
void INTP_MET2HR(double, double, double, float, int, int, Array1<float>&, const Array1<float>&,
                 const Array1<float>&) {}
void INTP_MET2HR(double, double, double, float, int, int, Array1<float>&, const Array1<float>&,
                 const Array1<float>&, Array1<float>&, const Array1<float>&, const Array1<float>&) {
}

}  // namespace zor
