// The state of one run kept to compare another run of the same case with it (another thread
// count): water levels (pressure / g) and velocities of the computational cells.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"

namespace zor::test {

struct FlowSnapshot {
  std::vector<float> p, u, v;

  void take() {
    const auto& f = flow_def;
    p.assign(f.p.begin(), f.p.end());
    u.assign(f.u.begin(), f.u.end());
    v.assign(f.v.begin(), f.v.end());
  }
  // The current state agrees with the kept one within tol (m for levels, m/s for velocities).
  void expect_same(double tol) const {
    const auto& f = flow_def;
    double dp = 0.0, du = 0.0;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      dp = std::max(dp, double(std::fabs(f.p(i) - p[i - 1])) / 9.81);
      du = std::max(
          {du, double(std::fabs(f.u(i) - u[i - 1])), double(std::fabs(f.v(i) - v[i - 1]))});
    }
    EXPECT_LT(dp, tol);
    EXPECT_LT(du, tol);
  }
};

}  // namespace zor::test
