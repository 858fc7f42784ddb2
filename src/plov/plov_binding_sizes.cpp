// Binding of the PLOV dataset-size queries.
#include "plov/plov_binding_sizes.h"

namespace zor {

void PV_GET_DATASET_NUM_VALUES(hid_t dataset, int& count, int& status) {
  status = plov::pvGetDatasetNumValues(dataset, &count);
}

void PV_GET_DATASET_NUM_COMPONENTS(hid_t dataset, int& count, int& status) {
  status = plov::pvGetDatasetNumComponents(dataset, &count);
}

}  // namespace zor
