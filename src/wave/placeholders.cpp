// Stand-ins for the wave routines not built yet. Whoever builds one deletes it here.
#include "wave/feature.h"
#include "wave/wave_lib.h"

namespace zor {

void WAVE_MODEL() {}

void wave_read_case_inputs() {}
void wave_open_outputs() {}

bool wave_case_grid() { return true; }
void wave_case_fields() {}
// Without structures and blocked cells the pass goes straight from the structure cells to the
// row flags, the node depths and the cell flags.
void wave_case_structures() {
  wave_row_flags();
  wave_node_depths();
  wave_cell_flags();
}

void WAVE_INIT_SPECTRA() {}
void WAVE_PROPAGATE(int&) {}
void WAVE_ROW_SOLVE(int, int) {}
void DISPERSION_CURRENT(float, float, float, float, float, float&, float&, float&, float&) {}
void WAVE_HEIGHT_MAX(float, float, float, float&) {}
void DISSIPATION_BJ(float, float, float, float&, float&, int&, float&) {}
void DISSIPATION_TG(float, float, float, float, float&, float&, int&, float&) {}
void WAVE_DISS_POINT(float&, int, int, int, int) {}
void WAVE_DISS_POINT2(float&, int, int, int, int) {}
void WAVE_RADSTRESS_SETUP() {}
void WAVE_TEXT_OUTPUT() {}
void WAVE_OUT_PLOV() {}

}  // namespace zor
