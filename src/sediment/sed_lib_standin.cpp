// Stand-ins for the table resize routines and the block readers until they are built.
#include <filesystem>

#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "util/run_def.h"

namespace zor {

// Resizes the table to nsed entries, keeping the leading ones: going from 2 to 5 copies 1 and 2
// and leaves 3 to 5 as constructed.
void SED_SIZECLASS_RESIZE() {
  auto& s = sed_def;
  const int n = std::max(0, s.nsed);
  const int keep = std::min(n, s.sedclass.size());
  Array1<sed_class_type> t(n);
  for (int k = 1; k <= keep; ++k) t(k) = s.sedclass(k);
  s.sedclass = std::move(t);
}

void SED_BEDLAYER_RESIZE() {
  auto& s = sed_def;
  // Written back to the shared count, so zero becomes one layer; a negative count stays and gives
  // an empty table.
  if (s.nlay == 0) s.nlay = 1;
  const int n = std::max(0, s.nlay);
  const int keep = std::min(n, s.bedlay.size());
  Array1<bed_layer_type> t(n);
  for (int k = 1; k <= keep; ++k) t(k) = s.bedlay(k);
  s.bedlay = std::move(t);
}

std::string sed_input_file(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With ec, a failed lookup counts as not found instead of throwing.
  if (fs::exists(name, ec) || !fs::path(name).is_relative()) return name;
  // Plain concatenation: flowpath must end in its own separator.
  const std::string there = run_def.flowpath + name;
  return fs::exists(there, ec) ? there : name;
}

void SED_SIZECLASS_BLOCK() {}
void SED_BEDLAYER_BLOCK() {}

}  // namespace zor
