// Empty stand-ins for the structure routines not built yet. Whoever builds one deletes it here.
#include "structures/feature.h"

namespace zor {

void STRUCT_FLUX() {}
void STRUCT_FLUXBND() {}

void STRUCT_MOMENTUM() {}
void STRUCT_COEF() {}
void STRUCT_EDDYVIS() {}

void STRUCT_SALBND() {}
void STRUCT_SEDCOEF(int) {}
void STRUCT_SEDBED() {}
void STRUCT_HARDBOTTOM() {}

}  // namespace zor
