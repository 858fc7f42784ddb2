// A small PLOV file of scalar datasets for readers of input datasets: one record per dataset,
// one value per full-grid entry, all under the group "Datasets" (read as "Datasets/<name>").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plov/plov_binding.h"

namespace zor::test {

using ScalarDatasets = std::vector<std::pair<std::string, std::vector<float>>>;

// Creates (or replaces) the file with the datasets given, each one record at `time` hours; a
// dataset name may hold blanks and parentheses ("Fraction 12 (3)").
inline void write_scalar_datasets(const std::string& file, const ScalarDatasets& sets,
                                  double time = 0.0) {
  hid_t f = -1, hs = 0, folder = -1;
  int st = 0;
  PV_INITIALIZE(st);
  PV_CREATE_FILE(file, 1, f, hs);
  ASSERT_GT(hs, 0) << file;
  PV_CREATE_GENERIC_GROUP(f, "Datasets", folder, hs);
  ASSERT_GT(hs, 0) << file;
  for (const auto& [name, values] : sets) {
    hid_t d = -1;
    PV_CREATE_SCALAR_DATASET(folder, name, "mm", "hours", -1, d, hs);
    ASSERT_GT(hs, 0) << name;
    PV_WRITE_SCALAR_TIMESTEP(d, time, static_cast<int>(values.size()), values, st);
    ASSERT_GE(st, 0) << name;
    PV_CLOSE_GROUP(d, st);
  }
  PV_CLOSE_GROUP(folder, st);
  PV_CLOSE_FILE(f, st);
}

}  // namespace zor::test
