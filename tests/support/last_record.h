// A record of a scalar dataset of a PLOV file, read back the way a user's tool would.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "plov/plov_binding.h"

namespace zor::test {

// The values of record `index` (1 = the first, 0 = the last) of the scalar dataset `path` of
// `file`; `error` is set when the file, the dataset or the record is missing, or when the
// dataset holds fewer than `min_records` records.
inline std::vector<float> scalar_record(const std::string& file, const std::string& path,
                                        int index, int min_records, std::string& error) {
  std::vector<float> v;
  hid_t f = -1, g = -1;
  if (plov::pvOpenFile(file.c_str(), &f, true) < 0) {
    error = "cannot open " + file;
    return v;
  }
  if (plov::pvOpenGroup(f, path.c_str(), &g) < 0) {
    plov::pvCloseFile(f);
    error = "no dataset " + path + " in " + file;
    return v;
  }
  int nt = 0, nv = 0;
  plov::pvGetDatasetNumTimes(g, &nt);
  plov::pvGetDatasetNumValues(g, &nv);
  v.resize(static_cast<std::size_t>(nv));
  const int at = index == 0 ? nt : index;
  if (nt < std::max(min_records, 1))
    error = "fewer than " + std::to_string(std::max(min_records, 1)) + " records of " + path +
            " in " + file;
  else if (at < 1 || at > nt || plov::pvReadScalarValuesAtIndex(g, at, nv, v.data()) < 0)
    error = "no record " + std::to_string(at) + " of " + path + " in " + file;
  plov::pvCloseGroup(g);
  plov::pvCloseFile(f);
  return v;
}

// The values of the last record of the scalar dataset `path` of `file`; `error` is set when the
// file or dataset is missing or holds fewer than `min_records` records.
inline std::vector<float> last_record(const std::string& file, const std::string& path,
                                      int min_records, std::string& error) {
  return scalar_record(file, path, 0, min_records, error);
}

}  // namespace zor::test
