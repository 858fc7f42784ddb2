// Every record of one dataset of a PLOV file, read back the way a user's tool would: its times
// and its values, record after record.
#pragma once

#include <string>
#include <vector>

#include "plov/plov_binding.h"

namespace zor::test {

struct Records {
  std::vector<double> times;
  std::vector<float> values;
  std::string error;  // set when the file or dataset is missing or cannot be read
};

inline Records read_records(const std::string& file, const std::string& path) {
  Records r;
  hid_t f = -1, g = -1;
  if (plov::pvOpenFile(file.c_str(), &f, true) < 0) {
    r.error = "cannot open " + file;
    return r;
  }
  if (plov::pvOpenGroup(f, path.c_str(), &g) < 0) {
    plov::pvCloseFile(f);
    r.error = "no dataset " + path + " in " + file;
    return r;
  }
  int nt = 0, nv = 0, nc = 1;
  plov::pvGetDatasetNumTimes(g, &nt);
  plov::pvGetDatasetNumValues(g, &nv);
  const bool vec = plov::pvGetDatasetNumComponents(g, &nc) >= 0;
  if (!vec) nc = 1;
  r.times.resize(static_cast<std::size_t>(nt));
  if (nt > 0 && plov::pvReadDatasetTimes(g, nt, r.times.data()) < 0) r.error = "times of " + path;
  std::vector<float> step(static_cast<std::size_t>(nv * nc));
  for (int k = 1; k <= nt && r.error.empty(); ++k) {
    const int st = vec ? plov::pvReadVectorValuesAtIndex(g, k, nv, nc, step.data())
                       : plov::pvReadScalarValuesAtIndex(g, k, nv, step.data());
    if (st < 0) r.error = "values of " + path;
    r.values.insert(r.values.end(), step.begin(), step.end());
  }
  plov::pvCloseGroup(g);
  plov::pvCloseFile(f);
  return r;
}

}  // namespace zor::test
