// Entry points of salinity transport called by the flow initialisation and the time loop.
#pragma once

#include <string>

#include "salinity/sal_def.h"

namespace zor {

void SAL_DEFAULTS();
void SAL_CARDS(const std::string& card, bool& found);
void SAL_INIT();
void SAL_PRINT();
void SAL_IMP();

}  // namespace zor
