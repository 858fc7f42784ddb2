// Empty stand-ins for the output, statistics and hot-start routines not built yet. Whoever
// builds one deletes it here.
#include "output/feature.h"

namespace zor {

}  // namespace zor
