// The text output of a pass: the nesting spectra, the fields of the case finalised, the blocked
// cells and the observation points, the laterally uniform copy, the breaking and stress files,
// the water surface and set-up, and, once per case (not after the first of two passes), the
// wave-field, breaking-flag, partition and set-up blocks and the selected-point outputs.
#include "base/array.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"
#include "wave/wave_outputs.h"

namespace zor {

void WAVE_TEXT_OUTPUT() {
  const auto& w = wave_def;
  const auto& o = wave_opts;
  if (o.inest >= 1) wave_out_nesting();
  wave_finalise_fields();
  if (w.blockfound == 1) wave_out_blocked();
  if (w.imod == 0) wave_out_points();
  if (o.icur < 1) wave_uniform_copy();
  if (w.ipass != 1) wave_out_break_rad();
  wave_out_setup_surface();
  if (w.ipass == 1) return;
  if (o.iplov < 1) {
    wave_out_break_flags();
    auto& f = wave_out_files.wvfld;
    if (f.is_open()) {
      wave_write_wavfld(f);
      f.flush();
    }
    wave_out_partitions();
    wave_out_setup_blocks();
  }
  if (o.kout != 0 && o.iplov != 2) wave_out_selected();
}

}  // namespace zor
