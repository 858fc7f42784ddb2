// The bundled sediment channel through the program: it runs to its end, the summary says the
// hard bottom is on, and the hard layer of its grid file lies under columns 21 to 30 only, at
// 2.3 m below the datum (0.3 m under the 2 m bed, so no warning). Every step reports its
// sediment iterations; the clear water entering at the west end takes up sand from the bed
// just downstream of the inflow, and its concentration rises towards the capacity along the
// channel.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "run/feature_table.h"
#include "sediment/sed_def.h"
#include "support/last_record.h"
#include "support/run_fixture.h"
#include "support/test_constants.h"
#include "support/test_support.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class SedimentChannel : public test::RunTest {
 protected:
  // Copies the files of the example into the test directory; gives the card file there.
  std::string copy_example() {
    const fs::path example =
        fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "sediment_channel";
    for (const auto& e : fs::directory_iterator(example))
      fs::copy_file(e.path(), dir.path() / e.path().filename(), fs::copy_options::skip_existing);
    return (dir.path() / "sediment_channel.zrcards").string();
  }
};

TEST_F(SedimentChannel, RunsAndTheClearWaterInflowScoursTheBedBelowIt) {
  std::string console;
  ASSERT_EQ(test::run_program(copy_example(), console), 0) << console;
  EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
  EXPECT_EQ(console.find("WARNING: Specified hard bottom above bed elevation"), std::string::npos)
      << console;
  EXPECT_NE(console.find("END OF SIMULATION"), std::string::npos) << console;
  EXPECT_NE(diag_text().find("  Hardbottom:                   ON"), std::string::npos)
      << diag_text();

  // 40 x 5 cells, all active, numbered along x first: columns 21 to 30 of the five rows.
  const auto& g = grid_def;
  const auto& s = sed_def;
  ASSERT_EQ(g.ncells, 200);
  EXPECT_TRUE(s.hardbottom);
  EXPECT_EQ(s.nhbcell, 50);
  for (int i = 1; i <= g.ncells; ++i) {
    const int column = (g.idfull(i) - 1) % 40 + 1;
    const bool hard = column >= 21 && column <= 30;
    EXPECT_FLOAT_EQ(s.hardbot(i), hard ? -2.3f : -999.0f) << "cell " << i;
  }

  // Three hours of 60 s steps: each prints the sediment header and at least the line of its
  // first iteration on the console; the diagnostic file has the header and the report line
  // (iterations made, at most SEDIMENT_MAX_ITERATIONS' default 20, and the residual) of each.
  const int steps = 180;
  const std::string header = " Sediment: iter      Ctk_res";
  auto is_iteration_line = [](const std::string& l, int& iter) {
    if (l.size() != 30 || l.compare(0, 5, "     ") != 0 || l[25] != 'E') return false;
    iter = std::stoi(l.substr(5, 10));
    return true;
  };
  for (const bool diagnostic : {false, true}) {
    SCOPED_TRACE(diagnostic ? "diagnostic file" : "console");
    const auto lines = test::lines_of(diagnostic ? diag_text() : console);
    int headers = 0;
    for (std::size_t m = 0; m < lines.size(); ++m) {
      if (lines[m] != header) continue;
      ++headers;
      int iter = 0;
      ASSERT_LT(m + 1, lines.size());
      ASSERT_TRUE(is_iteration_line(lines[m + 1], iter))
          << "after header " << headers << ": \"" << lines[m + 1] << "\"";
      if (diagnostic) {
        EXPECT_GE(iter, 1);
        EXPECT_LE(iter, 20);
      } else {
        EXPECT_EQ(iter, 1);
      }
    }
    EXPECT_EQ(headers, steps);
    // Each step ends with its statistics line: "   Ct(" I6 ")=" F9.5 ", dzb(" I6 ")=" F9.5.
    int stats = 0;
    for (const auto& l : lines)
      if (l.size() == 46 && l.compare(0, 6, "   Ct(") == 0 && l.compare(23, 6, ", dzb(") == 0)
        ++stats;
    EXPECT_EQ(stats, steps);
  }

  // The solution file carries the step's totals: the clear water takes up sand along the
  // channel, so the total concentration rises from the inflow end and stays below the total
  // capacity there.
  for (const char* name : {"Simulation/Concentration", "Simulation/Capacity"}) {
    SCOPED_TRACE(name);
    std::string err;
    const auto v =
        test::last_record((dir.path() / "sediment_channel_sol.h5").string(), name, 2, err);
    ASSERT_EQ(err, "");
    ASSERT_EQ(v.size(), 200u);
    for (int r = 1; r <= 5; ++r) EXPECT_GT(v[static_cast<std::size_t>((r - 1) * 40 + 19)], 0.0f);
  }
  {
    std::string err;
    const std::string sol = (dir.path() / "sediment_channel_sol.h5").string();
    const auto ct = test::last_record(sol, "Simulation/Concentration", 2, err);
    const auto cap = test::last_record(sol, "Simulation/Capacity", 2, err);
    ASSERT_EQ(err, "");
    for (int r = 1; r <= 5; ++r) {
      const std::size_t first = static_cast<std::size_t>((r - 1) * 40);
      EXPECT_LT(ct[first], ct[first + 19]) << "row " << r;
      EXPECT_LT(ct[first], cap[first]) << "row " << r;
    }
  }

  // The active cell of column c (1 = the inflow end) of row r.
  std::vector<int> cell_of(g.ncellsfull + 1, 0);
  for (int i = 1; i <= g.ncells; ++i) cell_of[g.idfull(i)] = i;
  auto cell = [&](int c, int r) { return cell_of[(r - 1) * 40 + c]; };

  // The bed change since the start as the solution file holds it at the end (erosion negative):
  // the cells just downstream of the inflow erode, the more the nearer to the inflow, and the
  // first far more than the middle of the channel, where the water carries near its capacity.
  std::string error;
  const auto dz = test::last_record((dir.path() / "sediment_channel_sol.h5").string(),
                                    "Simulation/Morphology_Change", 7, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(dz.size(), 200u);
  auto dz_at = [&](int c, int r) { return dz[static_cast<std::size_t>((r - 1) * 40 + c - 1)]; };
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    for (int c = 1; c <= 4; ++c) EXPECT_LT(dz_at(c, r), dz_at(c + 1, r)) << "column " << c;
    EXPECT_LT(dz_at(5, r), 0.0f);
    EXPECT_LT(dz_at(1, r), 5.0f * dz_at(20, r));
    const int i1 = cell(1, r);
    EXPECT_EQ(dz_at(1, r), static_cast<float>(s.bed_change_since_start(i1)));
    EXPECT_NEAR(dz_at(1, r), g.zb(i1) - s.zb0(i1), test::bed_ulp(g.zb(i1)));
  }

  // The concentration at the end of the run against the capacity the equation used. With an
  // adaptation length L of 10 m (the default) a cell of dx 25 m exchanges U h dx / L (C* - C)
  // per unit width with the bed while the current brings U h C from upstream, so without
  // mixing the steady upwind balance gives C / C* = 1 - (1 + dx/L)^-n in column n: 0.714,
  // 0.918, 0.977 in the first three (the eddy viscosity mixes little at this scale). Further
  // down the water carries within 2 % of its capacity, never above it.
  auto ratio = [&](int c, int r) {
    const int i = cell(c, r);
    return static_cast<double>(s.Ctk(i, 1)) / s.Ctkstar(i, 1);
  };
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    for (int c = 1; c <= 40; ++c) {
      ASSERT_GT(s.Ctkstar(cell(c, r), 1), 0.0f) << "column " << c;
      EXPECT_LE(ratio(c, r), 1.0) << "column " << c;
    }
    for (int c = 1; c <= 3; ++c) {
      EXPECT_NEAR(ratio(c, r), 1.0 - std::pow(3.5, -c), 0.01) << "column " << c;
      EXPECT_LT(ratio(c, r), ratio(c + 1, r)) << "column " << c;
    }
    for (int c = 4; c <= 40; ++c) EXPECT_GT(ratio(c, r), 0.98) << "column " << c;
    // Clear water at the inflow ghost.
    EXPECT_EQ(s.Ctk(g.cell2cell(cell(1, r), 4), 1), 0.0f);
  }
}

// The channel under a river four times as strong (600 m^3/s) in 600 s steps, its bed change
// sped up a hundredfold (MORPH_ACCEL_FACTOR 100), for 1.5 h: the scour hole below the inflow
// fills and empties by decimetres a step, beds rising through and under their water. The water
// a bed puts out goes to the water around it, so no level stands metres above its neighbours':
// the run ends normally, and after every step no wet cell has its level under its bed. (Before,
// five cells filled from the hole kept 5.4-5.7 m of water over their raised beds, levels of
// 5.9-6.6 m beside 0.15-0.33 m, and the flow diverged in the fourth step.)
TEST_F(SedimentChannel, AStrongRiverAtAMorphologicalFactorOf100RunsToItsEnd) {
  const std::string card = copy_example();
  std::string text = test::read_file(card);
  const auto replace = [&text](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("DURATION_RUN 3.0 hrs", "DURATION_RUN 1.5 hrs");
  replace("HYDRO_TIMESTEP 60.0 sec", "HYDRO_TIMESTEP 600.0 sec\nMORPH_ACCEL_FACTOR 100");
  replace("FLUX_CONSTANT 150.0 m^3/s", "FLUX_CONSTANT 600.0 m^3/s");
  test::write_file(card, text);
  int steps = 0, under = 0;
  std::string first;
  std::string console;
  const int status = test::run_program_with(card, console, [&](FeatureTable& t) {
    t.step_output.push_back(FeatureCall{
        "wet cells over their beds", [&] {
          ++steps;
          const auto& g = grid_def;
          const auto& f = flow_def;
          for (int i = 1; i <= g.ncells; ++i) {
            if (f.iwet(i) != 1 || !(f.p(i) / test::kG - g.zb(i) < -1e-6)) continue;
            if (under++ == 0)
              first = "cell " + std::to_string(g.idfull(i)) + " in step " + std::to_string(steps);
          }
        }});
  });
  ASSERT_EQ(status, 0) << console;
  EXPECT_NE(console.find("END OF SIMULATION"), std::string::npos) << console;
  EXPECT_GE(steps, 9);  // 1.5 h of 600 s steps, some of them recalculated in parts
  EXPECT_EQ(under, 0) << "a wet cell with its level under its bed, first " << first;
}

}  // namespace
}  // namespace zor
