// The explicit predictor's report in a whole run of the dam break: called after every flow
// step (with the predictor off), it reports how far the step moved the flow and leaves the
// flow as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "flow/feature.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "run/program.h"
#include "support/dambreak_case.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

class PredictorRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    const std::string cards =
        test::write_dambreak(d) + "HYDRO_TIMESTEP 2.0 sec\nDURATION_RUN 20 sec\nEND_PARAMETERS\n";
    test::write_file(d + "dam.zrcards", cards);
  }

  struct Report {
    std::vector<std::string> lines;  // the predictor's console lines
    double rms[3];                   // rms of h - h1, u - u1, v - v1 worked out here
  };

  // Runs the case; with `predict` the predictor runs after every flow step. Returns the final
  // u, v, p, h of the computational cells, one after the other.
  std::vector<float> run(bool predict, std::vector<Report>& reports) {
    std::vector<float> state;
    std::string console;
    test::run_program_with(d + "dam.zrcards", console, [&](FeatureTable& t) {
      if (predict) {
        const FeatureCall step = t.flow_imp;
        t.flow_imp.run = [step, &reports] {
          feature_call(step);
          const auto& f = flow_def;
          const int n = grid_def.ncells;
          Report r{};
          double s[3] = {0, 0, 0};
          for (int i = 1; i <= n; ++i) {
            s[0] += std::pow(double(f.h(i)) - f.h1(i), 2);
            s[1] += std::pow(double(f.u(i)) - f.u1(i), 2);
            s[2] += std::pow(double(f.v(i)) - f.v1(i), 2);
          }
          for (int m = 0; m < 3; ++m) r.rms[m] = std::sqrt(s[m] / n);
          ConsoleCapture pred;
          FLOW_PRED();
          r.lines = pred.lines();
          reports.push_back(r);
        };
      }
      const FeatureCall dealloc = t.flow_dealloc;
      t.flow_dealloc.run = [&state, dealloc] {
        const auto& f = flow_def;
        for (const auto* a : {&f.u, &f.v, &f.p, &f.h})
          for (int i = 1; i <= grid_def.ncells; ++i) state.push_back((*a)(i));
        feature_call(dealloc);
      };
    });
    return state;
  }

  std::string d;
};

TEST_F(PredictorRun, ReportsTheStepChangeAndLeavesTheFlowAlone) {
  std::vector<Report> reports, none;
  const auto plain = run(false, none);
  const auto predicted = run(true, reports);
  ASSERT_EQ(reports.size(), 10u);
  double moved = 0.0;
  for (std::size_t s = 0; s < reports.size(); ++s) {
    const auto& r = reports[s];
    ASSERT_EQ(r.lines.size(), 2u) << "step " << s + 1;
    EXPECT_EQ(r.lines[0], "RMSE of predicted values: ");
    std::istringstream in(r.lines[1]);
    for (int m = 0; m < 3; ++m) {
      double v = -1.0;
      in >> v;
      EXPECT_NEAR(v, r.rms[m], 1e-4 * r.rms[m] + 1e-30)
          << "step " << s + 1 << ", value " << m + 1 << ": " << r.lines[1];
    }
    moved = std::max(moved, r.rms[1]);
  }
  EXPECT_GT(moved, 1e-3);  // the dam break moves the water
  ASSERT_EQ(plain.size(), predicted.size());
  ASSERT_EQ(plain.size(), 4u * 120u);
  for (std::size_t n = 0; n < plain.size(); ++n)
    EXPECT_EQ(std::memcmp(&plain[n], &predicted[n], sizeof(float)), 0)
        << "entry " << n << ": " << plain[n] << " against " << predicted[n];
}

}  // namespace
}  // namespace zor
