// Stand-ins for the hot-start routines still being built. Whoever builds one deletes it here.
#include "output/feature.h"

namespace zor {

void HOTSTART_WRITE() {}
void restart_group_write(const std::string&) {}
void restart_group_restore() {}
void hotstart_read_sediment() {}

}  // namespace zor
