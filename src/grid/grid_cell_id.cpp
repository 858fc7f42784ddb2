// Full-grid cell ids (cell strings of boundaries, cells of structures) to computational cells.
#include <string>
#include <vector>

#include "base/fatal.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"

namespace zor {

namespace {

// The computational index of full-grid cell id, or a stop when it is none. Ids outside the
// extent of idactive (0..ncellsfull, on a mesh 0..ncells) are reported like inactive cells
// instead of being looked up.
int active_index(int id, const std::vector<std::string>& where) {
  const auto& g = grid_def;
  const bool in_range = id >= g.idactive.lbound() && id <= g.idactive.ubound();
  const int t = in_range ? g.idactive(id) : 0;
  if (t == 0) {
    std::vector<std::string> lines = {"ERROR: Invalid cell ID: " + std::to_string(id),
                                      " Reference to inactive cell"};
    lines.insert(lines.end(), where.begin(), where.end());
    if (where.empty()) {
      lines.push_back(" Check all cell references including ");
      lines.push_back(" cell strings and structures.");
    }
    fatal_stop(lines, ToDiag::no, "Press any key to continue");
  }
  return t;
}

}  // namespace

void CELL_ID_MAP(int n, Array1<int>& ids, const std::vector<std::string>& where) {
  for (int m = 1; m <= n; ++m) ids(m) = active_index(ids(m), where);
}

void CELL_ID_MAP(int n, std::vector<int>& ids, const std::vector<std::string>& where) {
  for (int m = 0; m < n && m < static_cast<int>(ids.size()); ++m)
    ids[static_cast<std::size_t>(m)] = active_index(ids[static_cast<std::size_t>(m)], where);
}

}  // namespace zor
