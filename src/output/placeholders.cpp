// Empty stand-ins for the output, statistics and hot-start routines not built yet. Whoever
// builds one deletes it here.
#include "output/feature.h"

namespace zor {

void STAT_READ() {}
void SAVEPT_INIT() {}
void SAVEPT_WRITE() {}
void STAT_FILENAME() {}
void STAT_CARDS(const std::string&, bool& found) { found = false; }
void STAT_INIT() {}
void STAT_PRINT() {}
void FLOW_STAT() {}
void SED_STAT() {}
void SAL_STAT() {}
void SUPERFILE_CREATE(const std::string&) {}
void XYFILE_WRITE(const std::string&, const std::string&) {}
void ASCII_DSET_SCAL_WRITE(const std::string&, const std::string&, const std::string&,
                           const Array1<float>&) {}
void ASCII_DSET_VEC_WRITE(const std::string&, const std::string&, const std::string&,
                          const Array1<float>&, const Array1<float>&) {}
void TECPLOT_WRITE() {}
void TECPLOT_APPEND() {}
void tecplot_history_open() {}

void DEBUG_OUTPUT_WRITE() {}

}  // namespace zor
