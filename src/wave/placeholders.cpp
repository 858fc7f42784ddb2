// Stand-ins for the wave routines not built yet. Whoever builds one deletes it here.
#include "wave/wave_lib.h"

namespace zor {

void wave_setup_start() {}
void WAVE_SIMNAME_ARG(std::string& name) { name = "none"; }
void WAVE_SIMNAME_FLOW(std::string& name) { name = "none"; }
void WAVE_READ_SIM(const std::string&) {}
void PRESS_RETURN_PROMPT(const std::string&) {}
void wave_open_inputs() {}
void wave_read_options() {}
void wave_option_echo() {}
void wave_read_depth() {}
void wave_read_spectrum_header() {}
void wave_read_case_inputs() {}

WaveRecord wave_read_spectrum_record() { return WaveRecord::end_of_file; }
void wave_spectrum_setup() {}
void wave_depth_cleanup() {}
void wave_case_fields() {}
void wave_case_structures() {}
int wave_deep_rows() { return 1; }
void wave_prepare_spectrum() {}

void WAVE_INIT_SPECTRA() {}
void WAVE_PROPAGATE(int&) {}
void WAVE_RADSTRESS_SETUP() {}
void WAVE_TEXT_OUTPUT() {}
void WAVE_OUT_PLOV() {}
void RADSTRESS_ROW(int) {}

}  // namespace zor
