// Entry points of the wind and atmospheric forcing called by the flow initialisation.
#pragma once

#include <string>

namespace zor {

void WIND_DEFAULTS();
void WIND_CARDS(const std::string& card, bool& found);
void WIND_INIT();
void WIND_PRINT();

}  // namespace zor
