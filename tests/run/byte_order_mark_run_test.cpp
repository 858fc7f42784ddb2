// Text files saved as "UTF-8 with BOM" (the bytes EF BB BF before the first line) run as the
// same files without the mark: the card file keeps its first card, and the boundary's level
// series and Boundary ID file are read from their first line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_make.h"
#include "run/feature_table.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

constexpr const char* kBom = "\xEF\xBB\xBF";

class ByteOrderMarkRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    // A basin of 6 x 3 cells of 10 m, 1 m deep, its east column an open boundary whose level
    // rises by 0.1 m in 36 s; four steps of 9 s.
    EXPECT_EQ(grid_write_cart_file(d + "basin_grid.h5", test::square_cell_grid(6, 3, 10.0, 1.0f)),
              "");
  }

  // Writes the text files (each with the mark when `bom`), runs the program and returns the
  // water levels and x velocities at the end.
  std::vector<float> run_basin(bool bom, const std::string& first_card) {
    const std::string mark = bom ? kBom : "";
    test::write_file(d + "basin.bid", mark + "1\n3\n6 12 18\n");
    test::write_file(d + "tide.xys", mark + "XY1 1 2 tide\n0.0 0.0\n0.01 0.1\n");
    test::write_file(d + "case.zrcards", mark + first_card +
                                             test::grid_card_lines("basin_grid.h5") +
                                             "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                                             "HYDRO_TIMESTEP 9 sec\n"
                                             "DURATION_RUN 36 sec\n"
                                             "BOUNDARY_BEGIN\n"
                                             "  CELLSTRING basin.bid 1\n"
                                             "  WSE_BEGIN\n"
                                             "    WSE_CURVE tide.xys\n"
                                             "  WSE_END\n"
                                             "BOUNDARY_END\n"
                                             "END_PARAMETERS\n");
    std::string console;
    std::vector<float> state;
    const int status =
        test::run_program_with(d + "case.zrcards", console, [&state](FeatureTable& t) {
          t.flow_dealloc = FeatureCall{"keep the final state", [&state] {
                                         for (int i = 1; i <= 18; ++i)
                                           state.push_back(flow_def.eta(i));
                                         for (int i = 1; i <= 18; ++i)
                                           state.push_back(flow_def.u(i));
                                       }};
        });
    EXPECT_EQ(status, 0) << console;
    EXPECT_EQ(console.find("not found"), std::string::npos) << console;
    EXPECT_EQ(state.size(), 36u);
    return state;
  }

  std::string d;
};

TEST_F(ByteOrderMarkRun, FilesWithTheMarkRunAsWithoutIt) {
  const std::string manning = "MANNINGS_N_CONSTANT 0.04\n";
  const std::vector<float> plain = run_basin(false, manning);
  const std::vector<float> marked = run_basin(true, manning);
  EXPECT_EQ(marked, plain);
  // The tide has reached the basin: the levels rose from 0 (0.1 m at the boundary at 36 s).
  EXPECT_GT(plain[5], 0.05f);
  // The first card counts: without it (Manning's n of 0.025) the velocities differ.
  const std::vector<float> without_first = run_basin(true, "");
  EXPECT_NE(without_first, plain);
}

}  // namespace
}  // namespace zor
