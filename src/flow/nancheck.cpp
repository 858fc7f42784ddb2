// Debug-mode scans of the assembled linear systems for NaN before they are solved. Each hit is
// named (console and, for the momentum systems, the diagnostic file) and the state of its cell
// is dumped; after a hit the debug datasets are written. The scans return the number of hits
// and leave the run's status alone (the salinity step scans its system between flow steps). The
// values stay as they are: the solve that follows meets a non-finite residual and fails, which
// in the flow step starts the recovery of the step.
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "solvers/solvers.h"

namespace zor {

int FLOW_NANCHECK_UV() {
  const auto& f = flow_def;
  const auto& g = grid_def;
  int hits = 0;
  // One hit: an empty line, the face for a coefficient, the label; then the cell's dump.
  auto hit = [&](int i, int e, const std::string& label, const std::string& face) {
    std::vector<std::string> lines{""};
    if (!face.empty()) lines.push_back(face);
    lines.push_back(" " + label);
    report(lines);
    SOLVER_FAIL_DUMP(i, e);
    ++hits;
  };
  for (int i = 1; i <= g.ncells; ++i) {
    if (std::isnan(f.su(i))) hit(i, 2, "su(i)=NaN", "");
    if (std::isnan(f.sv(i))) hit(i, 3, "sv(i)=NaN", "");
    if (std::isnan(f.spu(i))) hit(i, 2, "spu(i)=NaN", "");
    if (std::isnan(f.spv(i))) hit(i, 3, "spv(i)=NaN", "");
    for (int k = 1; k <= g.ncface(i); ++k)
      if (std::isnan(f.acoef(i, k)))
        hit(i, 2, "acoef(i,k)=NaN", " i= " + std::to_string(i) + ", k= " + std::to_string(k));
  }
  if (hits > 0) DEBUG_OUTPUT_WRITE();
  return hits;
}

int NANCHECK_SCAL(int e) {
  const auto& f = flow_def;
  const auto& g = grid_def;
  int hits = 0;
  auto hit = [&](int i, const char* label) {
    con_line(std::string(" ") + label);
    SOLVER_FAIL_DUMP(i, e);
    ++hits;
  };
  for (int i = 1; i <= g.ncells; ++i) {
    if (std::isnan(f.su(i))) hit(i, "su(i)=NaN");
    if (std::isnan(f.sp(i))) hit(i, "sp(i)=NaN");
    for (int k = 1; k <= g.ncface(i); ++k)
      if (std::isnan(f.acoef(i, k))) hit(i, "acoef(i,k)=NaN");
  }
  if (hits > 0) DEBUG_OUTPUT_WRITE();
  return hits;
}

}  // namespace zor
