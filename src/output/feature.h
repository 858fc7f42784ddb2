// Entry points of output, statistics and hot start called by the flow initialisation and the
// time loop.
#pragma once

#include <string>

#include "base/array.h"
#include "output/hot_def.h"
#include "output/out_def.h"

namespace zor {

void HOTSTART_DEFAULTS();
void HOTSTART_CARDS(const std::string& card, bool& found);
void HOTSTART_PRINT();
void HOTSTART_READ();
void INITCOND_FINISH();
void HOTSTART_WRITE();
// Debug datasets of the current state (debug mode).
void DEBUG_OUTPUT_WRITE();
void OUTPUT_DEFAULTS();
void OUTPUT_CARDS(const std::string& card, bool& found);
void OUTPUT_INIT();
void OUTPUT_PRINT();
void GLOBAL_OUTPUT_WRITE();
void TIMESERIES_INIT();
void TIMESERIES_WRITE();
void SAVEPT_INIT();
void SAVEPT_WRITE();
void STAT_FILENAME();
void STAT_CARDS(const std::string& card, bool& found);
void STAT_INIT();
void STAT_PRINT();
void FLOW_STAT();
void SED_STAT();
void SAL_STAT();
void SUPERFILE_CREATE(const std::string& name);
void XYFILE_WRITE(const std::string& name, const std::string& base);
void ASCII_DSET_SCAL_WRITE(const std::string& name, const std::string& dataset,
                           const std::string& label, const Array1<float>& values);
void PLOV_DSET_SCAL_WRITE(const std::string& file, const std::string& path,
                          const std::string& dataset, const Array1<float>& values,
                          const std::string& units, double time, int option);
void TECPLOT_WRITE();
void TECPLOT_APPEND();
// Opens the Tecplot history file out_def.tecfilehis; it stays open for the run.
void tecplot_history_open();

}  // namespace zor
