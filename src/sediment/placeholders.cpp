// Empty stand-ins for the sediment routines not built yet. Whoever builds one deletes it here.
#include "sediment/feature.h"
#include "sediment/sed_lib.h"

namespace zor {

void SED_IMP() {}
void SUSPROF_TABLE_INIT() {}
void HIDEXPEGIAZAROFF() {}
void HIDEXPPARKER() {}
void HIDEXPWU() {}
void HIDEXPASHIDAMICHIUE() {}
void HIDEXPHAYASHI() {}
void SEDCAPAC_LUNDTEVO() {}
void SEDCAPAC_WU() {}

}  // namespace zor
