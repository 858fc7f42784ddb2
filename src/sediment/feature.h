// Entry points of sediment set-up and transport called by the flow initialisation and the time
// loop.
#pragma once

#include <string>

#include "sediment/sed_def.h"

namespace zor {

void SED_DEFAULTS();
void SED_CARDS(const std::string& card, bool& found);
void SED_INIT();
void SED_PRINT();
void SED_IMP();

}  // namespace zor
