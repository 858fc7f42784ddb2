// Empty stand-ins for the discretisation routines not built yet. Whoever builds one deletes it
// here.
#include "discretisation/feature.h"

namespace zor {

void DERIV_DEFAULTS() { deriv_def = DerivDef{}; }
void DERIV_CARDS(const std::string&, bool& found) { found = false; }
void DERIV_INIT() {}
void INTP_SETUP() {}
void GRADXY(const Array1<float>&, int, int, int, Array1<float>&, Array1<float>&) {}

}  // namespace zor
