// Entry points of the hydraulic structures called by the flow initialisation.
#pragma once

#include <string>

namespace zor {

void STRUCT_DEFAULTS();
void STRUCT_CARDS(const std::string& card, bool& found);
void STRUCT_CHECK();
void STRUCT_PRINT();

}  // namespace zor
