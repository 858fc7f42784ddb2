// The bundled gridded-wind example: its card file sets up a run whose cells all lie inside the
// wind grid, each with the bilinear weights of the four wind-grid points around its centre, and
// whose first snapshot on the cells is that bilinear mean of the file's values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "grid/grid_def.h"
#include "run/feature.h"
#include "support/run_fixture.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

class WindFieldExample : public test::RunTest {};

TEST_F(WindFieldExample, SetsUpInsideTheWindGrid) {
  namespace fs = std::filesystem;
  const fs::path example =
      fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "wind_field";
  for (const auto& e : fs::directory_iterator(example))
    fs::copy_file(e.path(), dir.path() / e.path().filename());
  const std::string card = (dir / "wind_field.zrcards").string();
  ConsoleCapture con;
  test::set_up_program(card);
  EXPECT_EQ(con.output().find("ERROR"), std::string::npos) << con.output();
  EXPECT_EQ(con.output().find("outside the wind grid"), std::string::npos) << con.output();
  EXPECT_NE(con.output().find("Calculating wind-to-flow interpolation coefficients"),
            std::string::npos);

  // The first snapshot of the file as the cards place it: 6 rows from y = 5500 southwards
  // every 1200 m, 5 columns from x = -500 eastwards every 2750 m; x wind first on each line.
  std::ifstream in(dir / "wind_field.met");
  std::vector<std::vector<double>> uf(6, std::vector<double>(5)), vf = uf;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 5; ++j) {
      double p = 0.0;
      ASSERT_TRUE(in >> uf[i][j] >> vf[i][j] >> p);
    }

  const auto& g = grid_def;
  const auto& w = wind_def;
  ASSERT_EQ(g.ncells, 200);
  for (int c = 1; c <= g.ncells; ++c) {
    SCOPED_TRACE(c);
    const double x = g.xglobal(c), y = g.yglobal(c);
    // The wind-grid cell around the centre and the fractions across it; a centre on a line
    // of the wind grid (x = 2250 m, 5000 m, ...) belongs to the cell with the smaller index.
    const int i = static_cast<int>(std::ceil((5500.0 - y) / 1200.0)) - 1;  // 0-based row
    const int j = static_cast<int>(std::ceil((x + 500.0) / 2750.0)) - 1;   // 0-based column
    const double si = (5500.0 - 1200.0 * i - y) / 1200.0;
    const double sj = (x - (-500.0 + 2750.0 * j)) / 2750.0;
    ASSERT_EQ(w.iwndcell(c, 1), i + 1);
    ASSERT_EQ(w.iwndcell(c, 2), j + 1);
    const double wt[4] = {(1 - si) * (1 - sj), si * (1 - sj), (1 - si) * sj, si * sj};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(w.wndwts(c, k + 1), wt[k], 1e-5);
    const double u =
        wt[0] * uf[i][j] + wt[1] * uf[i + 1][j] + wt[2] * uf[i][j + 1] + wt[3] * uf[i + 1][j + 1];
    const double v =
        wt[0] * vf[i][j] + wt[1] * vf[i + 1][j] + wt[2] * vf[i][j + 1] + wt[3] * vf[i + 1][j + 1];
    EXPECT_NEAR(w.uwnd1(c), u, 1e-3);
    EXPECT_NEAR(w.vwnd1(c), v, 1e-3);
  }
}

}  // namespace
}  // namespace zor
