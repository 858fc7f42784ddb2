// Scalar datasets of the sediment set-up: every file read joins the run's input files.
#include "base/input_files.h"
#include "grid/dset_read_lib.h"
#include "sediment/sed_lib.h"

namespace zor {

void sed_read_scal(const std::string& file, const std::string& path, Array1<float>& values,
                   int& status, const ReadRange* range) {
  DATASET_READ_SCAL(file, path, values, status, range ? *range : kDatasetValues);
  if (status >= 0) register_input_file(file);
}

}  // namespace zor
