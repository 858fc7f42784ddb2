// Empty stand-ins for the sediment routines not built yet. Whoever builds one deletes it here.
#include "base/fatal.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "util/run_def.h"

namespace zor {

void SED_PRINT() {}
void SED_IMP() {}
void BEDFRAC_D35D50D90(int, const Array1<float>&, const Array1<float>&, const Array1<float>&,
                       const Array1<float>&, const Array1<float>&, Array2<float>&) {}
void BEDFRAC_D50SIGMA(int, const Array1<float>&, const Array1<float>&, const Array1<float>&, float,
                      Array2<float>&) {}
void BEDFRAC_D16D50D84(int, const Array1<float>&, const Array1<float>&, const Array1<float>&,
                       const Array1<float>&, const Array1<float>&, Array2<float>&) {}
void SED_BED_SETUP() {}
void SED_SIZECLASS_DIAMETERS() {}
void SED_SINGLESIZE_DIAMETER() {}
void SIZECLASS_LIMITS_LOGNORMAL(int, const Array1<float>&, float, Array1<float>&) {}
void SED_CLASS_PROPERTIES() {}
void SED_PERCENTILE_FRACTIONS(int) {}
void PCT_DATASET_MISSING_STOP(const std::string& file, const std::string& path) {
  fatal_stop({"ERROR: Could not find percentile dataset ", "       File: " + file,
              "       Path: " + path});
}
void BEDFRAC_FRACTIONS_DATASET() {}
void SED_SOURCES_READ() {}
void SUSPROF_TABLE_INIT() {}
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
