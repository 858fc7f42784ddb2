// Whole runs with bottom friction: a current decaying in a long closed flume against its
// analytic solution, a Manning's n dataset against the same constant, and the friction block
// and dataset errors of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "plov/source/plov.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

class FrictionRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    d = dir.path().string() + "/";
  }

  // A grid of ni x nj cells of size dx, bed 1 m below the datum, with a Manning's n dataset.
  void write_grid(int ni, int nj, double dx, float n) {
    CartGridDescription grid = test::square_cell_grid(ni, nj, dx, 1.0f);
    grid.datasets.emplace_back("ManningN", std::vector<float>(grid.depth.size(), n));
    ASSERT_EQ(grid_write_cart_file(d + "grid.h5", grid), "");
  }

  // Initial water level and velocity (u, v) in every cell.
  void write_initial(const std::vector<float>& level, float u0) {
    using namespace plov;
    hid_t fid = -1;
    ASSERT_GE(pvCreateFile((d + "init.h5").c_str(), &fid, true), 0);
    const int n = static_cast<int>(level.size());
    const std::vector<float> u0s(level.size(), u0), v0s(level.size(), 0.0f);
    struct Field {
      const char* path;
      const std::vector<float>* values;
    };
    for (const Field f : {Field{"Datasets/Water_Elevation", &level}, Field{"Datasets/u", &u0s},
                          Field{"Datasets/v", &v0s}}) {
      hid_t dset = -1;
      ASSERT_GE(pvCreateScalarDataset(fid, f.path, "m", "hours", 0, &dset), 0);
      ASSERT_GE(pvWriteScalarTimestep(dset, 0.0, n, f.values->data()), 0);
      pvCloseGroup(dset);
    }
    pvCloseFile(fid);
  }

  std::string write_cards(const std::string& extra) {
    std::string cards = test::grid_card_lines("grid.h5");
    cards +=
        "INITIAL_CONDITION_FILE init.h5\nWATER_PONDING ON\n"
        "STARTING_DATE_TIME 2013-06-17 00:00:00\n" +
        extra + "END_PARAMETERS\n";
    test::write_file(d + "case.zrcards", cards);
    return d + "case.zrcards";
  }

  // Runs the program on a card file as main does, keeping the final velocities and levels
  // (the run releases the flow state at its end).
  int run(const std::string& card, std::string& console) {
    return test::run_program_with(card, console, [this](FeatureTable& t) {
      t.flow_dealloc = FeatureCall{"keep the final state", [this] {
                                     u = flow_def.u;
                                     v = flow_def.v;
                                     eta = flow_def.eta;
                                   }};
    });
  }

  Array1<float> u, v, eta;
  std::string d;
};

TEST_F(FrictionRun, CurrentDecaysInAClosedFlumeAsTheQuadraticLawSays) {
  // 10 km x 200 m of 100 m cells (two rows: a single row counts as a narrow channel), 1 m deep, 1
  // m/s everywhere at the start, n = 0.025: du/dt = -Cd u^2 / h, u(t) = u0 / (1 + Cd u0 t / h), Cd
  // = 9.81 0.025^2 = 0.006131; u(600 s) = 0.2137 m/s at mid-flume, long before the disturbances
  // from the end walls (5000 m / sqrt(g h) = 1600 s) arrive.
  write_grid(100, 2, 100.0, 0.025f);
  write_initial(std::vector<float>(200, 0.0f), 1.0f);
  std::string out;
  ASSERT_EQ(run(write_cards("MANNINGS_N_CONSTANT 0.025\nUSE_WALL_FRICTION_TERMS OFF\n"
                            "DURATION_RUN 600.0 sec\nHYDRO_TIMESTEP 5.0 sec\n"),
                out),
            0)
      << out;
  const double cd = 9.81 * 0.025 * 0.025;
  const double expect = 1.0 / (1.0 + cd * 600.0);
  EXPECT_NEAR(expect, 0.2137, 1e-4);
  for (int i : {45, 56, 150}) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(u(i), expect, 0.02 * expect);
    EXPECT_NEAR(v(i), 0.0, 1e-4);
  }
  EXPECT_NE(out.find("  Bottom and Wall Friction\n"
                     "    Constant Mannings N:        0.025 \n"
                     "    Wall Friction:              OFF\n"),
            std::string::npos)
      << out;
}

TEST_F(FrictionRun, ManningsDatasetRunsBitwiseAsTheConstant) {
  write_grid(12, 3, 5.0, 0.03f);
  std::vector<float> level(36, 0.2f);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 6; ++i) level[static_cast<std::size_t>(12 * j + i)] = 0.8f;
  write_initial(level, 0.0f);
  const std::string timing = "DURATION_RUN 20.0 sec\nHYDRO_TIMESTEP 2.0 sec\n";
  std::string out;
  ASSERT_EQ(run(write_cards("MANNINGS_N_CONSTANT 0.03\n" + timing), out), 0) << out;
  const Array1<float> u_c = u, v_c = v, eta_c = eta;
  ASSERT_GT(std::fabs(u_c(6)), 0.01f);  // the water moves

  SetUp();
  write_grid(12, 3, 5.0, 0.03f);
  write_initial(level, 0.0f);
  ASSERT_EQ(run(write_cards("MANNINGS_N_DATASET \"Grid/Datasets/ManningN\"\n" + timing), out), 0)
      << out;
  EXPECT_NE(out.find("    Mannings N File:            grid.h5\n"
                     "    Mannings N Path:            Grid/Datasets/ManningN\n"),
            std::string::npos)
      << out;
  for (int i = 1; i <= 36; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(u(i), u_c(i));
    EXPECT_EQ(v(i), v_c(i));
    EXPECT_EQ(eta(i), eta_c(i));
  }
}

TEST_F(FrictionRun, DatasetValuesReachTheirCellsAndGhostsCopyTheirNeighbour) {
  // A drag coefficient 0.001 + 0.0001 (column) + 0.001 (row - 1) on a 4 x 2 grid, as a dataset
  // in a second PLOV file.
  write_grid(4, 2, 5.0, 0.03f);
  write_initial(std::vector<float>(8, 0.0f), 0.0f);
  CartGridDescription cd_grid;
  cd_grid.coordsi = {5, 10, 15, 20};
  cd_grid.coordsj = {5, 10};
  cd_grid.celltypes.assign(8, 1);
  cd_grid.depth.assign(8, 1.0f);
  std::vector<float> cd(8);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
      cd[static_cast<std::size_t>(4 * j + i)] = 0.001f + 0.0001f * (i + 1) + 0.001f * j;
  cd_grid.datasets.emplace_back("Cd", cd);
  ASSERT_EQ(grid_write_cart_file(d + "cd.h5", cd_grid), "");
  std::string out;
  ASSERT_EQ(run(write_cards("BOTTOM_FRICTION_COEF_DATASET cd.h5 \"Grid/Datasets/Cd\"\n"
                            "DURATION_RUN 2.0 sec\nHYDRO_TIMESTEP 2.0 sec\n"),
                out),
            0)
      << out;
  const auto& g = grid_def;
  const auto& cf = fric_def.cfrict;
  // Each active cell holds the value of its column and row, found from its centre.
  for (int i = 1; i <= g.ncells; ++i) {
    SCOPED_TRACE(i);
    const int col = static_cast<int>(g.x(i) / 5.0f);
    const int row = static_cast<int>(g.y(i) / 5.0f);
    EXPECT_EQ(cf(i), cd[static_cast<std::size_t>(4 * row + col)]);
  }
  for (int i = g.ncells + 1; i <= g.ncellstot; ++i) {
    SCOPED_TRACE(i);
    int nb = 0;
    for (int k = 1; k <= g.ncface(i) && nb == 0; ++k)
      if (g.cell2cell(i, k) >= 1 && g.cell2cell(i, k) <= g.ncells) nb = g.cell2cell(i, k);
    ASSERT_GT(nb, 0);
    EXPECT_EQ(cf(i), cf(nb));
  }
}

TEST_F(FrictionRun, MissingDatasetStopsTheRun) {
  write_grid(4, 2, 5.0, 0.03f);
  write_initial(std::vector<float>(8, 0.0f), 0.0f);
  std::string out;
  EXPECT_EQ(run(write_cards("MANNINGS_N_DATASET grid.h5 \"Grid/Datasets/Manning\"\n"
                            "DURATION_RUN 4.0 sec\nHYDRO_TIMESTEP 2.0 sec\n"),
                out),
            1);
  const std::string msg = "ERROR: Could not find roughness dataset \n       File: " + d +
                          "grid.h5\n       Path: Grid/Datasets/Manning\n"
                          "Check input files and restart\n";
  EXPECT_NE(out.find(msg), std::string::npos) << out;
  EXPECT_NE(diag_text().find(msg), std::string::npos) << diag_text();
}

}  // namespace
}  // namespace zor
