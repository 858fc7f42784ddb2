// Stand-ins for the coupling routines not built yet. Whoever builds one deletes it here.
#include <algorithm>

#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "util/run_def.h"

namespace zor {

// The surface roller on the wave grid adds nothing yet.
void ROLLER_SOLVE() {}

void ROLLER_DEFAULTS() { roller_def = RollerDef{}; }
void ROLLER_CARDS(const std::string&, bool& found) { found = false; }
void ROLLER_PRINT() {}

// The roller storage on the wave grid. Until it is built, the spans of the wave grid and the
// mass-flux scratch the wave mass-flux term needs: central spans x(i+1) - x(i-1), one-sided at
// the ends, the cell's width for a lone column or row.
void ROLLER_ALLOC() {
  auto& s = steer_def;
  auto& r = roller_def;
  const auto span = [](const Array1<float>& x, const Array1<float>& w, Array1<float>& c) {
    const int n = x.size();
    c.resize(n);
    for (int i = 1; i <= n; ++i)
      c(i) = n == 1 ? w(1) : x(std::min(i + 1, n)) - x(std::max(i - 1, 1));
  };
  span(s.xwave, s.dxwave, r.rolldxc);
  span(s.ywave, s.dywave, r.rolldyc);
  for (auto* a : {&r.rollmxx, &r.rollmyy, &r.rollmxy}) a->resize(s.wni, s.wnj, 0.0f);
}
void roller_solve_alloc() {}

}  // namespace zor
