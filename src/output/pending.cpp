// Stand-ins for output routines being built now; each is deleted here when its own file
// defines it.
#include "output/feature.h"

namespace zor {

// Output settings, initialisation and the global output schedule.
void OUTPUT_DEFAULTS() { out_def = OutDef{}; }
void OUTPUT_CARDS(const std::string&, bool& found) { found = false; }
void TIME_LIST_READ(int) {}
void OBS_CELLS_READ(int) {}
int SAVEPT_GROUP_NUMBER(const std::string&) { return 0; }
void SAVEPT_ADD(int, const std::string&, int, float, float) {}
void OUTPUT_INIT() {}
void OUTPUT_PRINT() {}
void GLOBAL_OUTPUT_WRITE() {}
bool OUTPUT_TIME_CHECK(int) { return false; }
void OUTPUT_BANNER(bool& done, double) { done = true; }

// PLOV dataset writers and the text series.
void PLOV_DSET_SCAL_WRITE(const std::string&, const std::string&, const std::string&,
                          const Array1<float>&, const std::string&, double, int) {}
void PLOV_DSET_VEC_WRITE(const std::string&, const std::string&, const std::string&,
                         const Array1<float>&, const Array1<float>&, const std::string&, double,
                         int) {}
void TIMESERIES_HEADER_WRITE(const std::string&, const std::string&, const std::string&, int,
                             int, double) {}
void TIMESERIES_APPEND_OPEN(const std::string&, int, double, const Array1<float>&) {}
void TIMESERIES_INIT() {}
void TIMESERIES_WRITE() {}
void TIMESERIES_PROFILE_WRITE() {}

}  // namespace zor
