// Entries of the table-made bindings whose arguments differ from their routine's.
#include "plov/plov_binding_table.h"

#include <cstring>

#include "plov/source/plov_private.h"

namespace zor::pv_entry {

int pvpCloseAllObjectsF(hid_t file) { return plov::pvpCloseAllObjects(file); }

int pvWritePropertyStringF(hid_t group, const char* name, const char* text) {
  return plov::pvWritePropertyString(group, name, 1, static_cast<int>(std::strlen(text)), text);
}

int pvReadDatasetTimeUnitsF(hid_t group, std::span<char> text) {
  return plov::pvReadDatasetTimeUnits(group, text.data(), static_cast<int>(text.size()));
}

int pvReadMultiDatasetsGuidF(hid_t group, std::span<char> guid) {
  if (guid.size() < static_cast<size_t>(plov::PV_GUID_LENGTH) + 1)
    return plov::PV_ERROR_OUT_OF_RANGE;
  return plov::pvReadMultiDatasetsGuid(group, guid.data());
}

}  // namespace zor::pv_entry
