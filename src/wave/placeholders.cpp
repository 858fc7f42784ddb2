// Stand-ins for the wave routines not built yet. Whoever builds one deletes it here.
#include "wave/wave_lib.h"

namespace zor {

void wave_read_case_inputs() {}

void wave_case_fields() {}
// Without structures and blocked cells the pass goes straight from the structure cells to the
// row flags, the node depths and the cell flags.
void wave_case_structures() {
  wave_row_flags();
  wave_node_depths();
  wave_cell_flags();
}

void WAVE_OUT_PLOV() {}

}  // namespace zor
