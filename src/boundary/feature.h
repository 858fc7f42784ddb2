// Entry points of the open-boundary conditions called by the flow initialisation.
#pragma once

#include <string>

namespace zor {

void BND_DEFAULTS();
void BND_CARDS(const std::string& card, bool& found);
void BND_INIT();
void BND_PRINT();

}  // namespace zor
