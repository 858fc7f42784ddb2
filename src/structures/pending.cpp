// Empty stand-ins for the structure routines not built yet. Whoever builds one deletes it here.
#include "structures/feature.h"

namespace zor {

void STRUCT_DEFAULTS() { struct_def = StructDef{}; }
void STRUCT_CARDS(const std::string&, bool& found) { found = false; }
void CULVERT_BLOCK() {}
void STRUCT_CHECK() {}
void STRUCT_PRINT() {}
void STRUCT_GATE_STATE() {}
void STRUCT_COPYFLAG(const Array1<int>&, Array1<int>&) {}

void STRUCT_FLUX() {}
void STRUCT_FLUXBND() {}

void STRUCT_MOMENTUM() {}
void STRUCT_COEF() {}
void STRUCT_EDDYVIS() {}
void STRUCT_REPORT() {}

void STRUCT_SALBND() {}
void STRUCT_SEDCOEF(int) {}
void STRUCT_SEDBED() {}
void STRUCT_HARDBOTTOM() {}

}  // namespace zor
