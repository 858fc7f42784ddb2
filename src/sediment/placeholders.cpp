// Empty stand-ins for the sediment routines not built yet. Whoever builds one deletes it here.
#include "sediment/feature.h"

namespace zor {

void SED_DEFAULTS() { sed_def = SedDef{}; }
void SED_INIT() {}
void SED_PRINT() {}
void SED_IMP() {}
void BEDFRAC_D35D50D90(int, const Array1<float>&, const Array1<float>&, const Array1<float>&,
                       const Array1<float>&, const Array1<float>&, Array2<float>&) {}
void BEDFRAC_D50SIGMA(int, const Array1<float>&, const Array1<float>&, const Array1<float>&, float,
                      Array2<float>&) {}
void SEDPERCENTILE(int, Array1<float>&) {}
void HIDEXPEGIAZAROFF() {}
void HIDEXPPARKER() {}
void HIDEXPWU() {}
void HIDEXPASHIDAMICHIUE() {}
void HIDEXPHAYASHI() {}
void SEDCAPAC_LUNDTEVO() {}
void SEDCAPAC_VANRIJN() {}
void SEDCAPAC_WATANABE() {}
void SEDCAPAC_SOULSBY() {}
void SEDCAPAC_WU() {}

}  // namespace zor
