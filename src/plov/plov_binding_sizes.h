// Binding of the PLOV dataset-size queries, with the conventions of plov_binding.h: the
// library's status handed back unchanged in the last argument (negative on failure).
#pragma once

#include "plov/plov_binding.h"

namespace zor {

// Number of values (locations) per record of a scalar or vector dataset group.
void PV_GET_DATASET_NUM_VALUES(hid_t dataset, int& count, int& status);
// Number of components of a vector dataset group (negative status for a scalar dataset).
void PV_GET_DATASET_NUM_COMPONENTS(hid_t dataset, int& count, int& status);

}  // namespace zor
