// A one-record scalar dataset written into a new PLOV file, as a grid maker would leave a
// per-cell field (one value per full-grid cell).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plov/source/plov.h"

namespace zor::test {

inline void write_scalar_dataset(const std::string& file, const std::string& path,
                                 const std::vector<float>& values) {
  using namespace plov;
  hid_t fid = -1, dset = -1;
  ASSERT_GE(pvCreateFile(file.c_str(), &fid, true), 0) << file;
  ASSERT_GE(pvCreateScalarDataset(fid, path.c_str(), "1/m^2", "hours", 0, &dset), 0) << path;
  ASSERT_GE(pvWriteScalarTimestep(dset, 0.0, static_cast<int>(values.size()), values.data()), 0);
  pvCloseGroup(dset);
  ASSERT_GE(pvCloseFile(fid), 0);
}

}  // namespace zor::test
