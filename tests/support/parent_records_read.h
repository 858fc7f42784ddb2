// A parent's level (fort.63) or current (fort.64) text file read record by record, as the nested
// boundary reads it: opened past its two header lines, then `records` records of `nodes` nodes
// read in turn. A record that cannot be read stops the run as in a nested run.
#pragma once

#include <filesystem>

#include "base/array.h"
#include "boundary/bnd_def.h"
#include "forcing/nest.h"

namespace zor::test {

inline void read_parent_records(const std::filesystem::path& file, const char* kind, bool velocity,
                                int records, int nodes = 2) {
  adcirc_stream s;
  open_parent_stream(s, file.string(), kind);
  Array1<float> a, b;
  double time = 0.0;
  int status = 0;
  for (int r = 1; r <= records; ++r) {
    if (velocity)
      FORT64_READ(s, nodes, time, a, b, status);
    else
      FORT63_READ(s, nodes, time, a, status);
  }
}

}  // namespace zor::test
