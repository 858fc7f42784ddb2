// Bottom friction: the point formulas against worked values, the set-up of the per-cell
// roughness with its fallback, and the evaluation from Manning's n on a small grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "physics/dataset_file.h"
#include "physics/feature.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

// ---- point formulas ----

TEST(FrictionFormulas, LogLawRoughnessAndDragAreInverse) {
  // Cd = 0.0025 over 1 m: z0 = 1 / exp(1 + 0.4 / 0.05) = exp(-9).
  EXPECT_NEAR(CD_TO_Z0(0.0025f, 1.0f), std::exp(-9.0), 1e-9);
  EXPECT_NEAR(CDRAG_LOGLAW(1.0f, static_cast<float>(std::exp(-9.0))), 0.0025, 1e-7);
  // The roughness length is floored at 1e-6 m in both directions.
  EXPECT_FLOAT_EQ(CD_TO_Z0(0.0025f, 1.0e-3f), 1.0e-6f);
  const double r = 0.4 / (std::log(2.0 / 1.0e-6) - 1.0);
  EXPECT_NEAR(CDRAG_LOGLAW(2.0f, 0.0f), r * r, 1e-8);
  // A roughness above the depth is capped at the depth: (0.4 / (ln 1 - 1))^2 = 0.16.
  EXPECT_NEAR(CDRAG_LOGLAW(0.5f, 0.8f), 0.16, 1e-7);
}

TEST(FrictionFormulas, LogLawDragStaysBoundedWhereTheDepthIsAFewRoughnessLengths) {
  // At h = e z0 the log-law divisor ln(h/z0) - 1 vanishes. The drag rises monotonically to
  // kappa^2 = 0.16, reached at h = e^2 z0, and stays there up to z0 = h.
  const float z0 = 0.01f;
  float prev = 0.0f;
  for (double ratio : {100.0, 20.0, 10.0, 7.389056, 5.0, std::exp(1.0), 2.0, 1.0}) {
    SCOPED_TRACE(ratio);
    const float cd = CDRAG_LOGLAW(static_cast<float>(ratio * z0), z0);
    ASSERT_TRUE(std::isfinite(cd));
    EXPECT_GE(cd, prev);
    EXPECT_LE(cd, 0.16f + 1e-7f);
    prev = cd;
  }
  const double r = 0.4 / (std::log(20.0) - 1.0);
  EXPECT_NEAR(CDRAG_LOGLAW(0.2f, 0.01f), r * r, 1e-7);  // the law itself above e^2
  EXPECT_NEAR(CDRAG_LOGLAW(static_cast<float>(std::exp(1.0) * 0.01), 0.01f), 0.16, 1e-7);
}

TEST(FrictionFormulas, ManningDragUsesTheCappedDepth) {
  struct Case {
    float n, h, hcap;
    double cd;
  };
  const Case cases[] = {
      {0.025f, 20.0f, 10.0f, 9.81 * 0.000625 / std::pow(10.0, 0.3333)},  // ~0.002846
      {0.025f, 20.0f, 20.0f, 9.81 * 0.000625 / std::pow(20.0, 0.3333)},
      {0.03f, 2.0f, 10.0f, 9.81 * 0.0009 / std::pow(2.0, 0.3333)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    EXPECT_NEAR(MANNING_TO_CD(c.n, c.h, c.hcap), c.cd, 1e-8);
    EXPECT_NEAR(CD_TO_MANNING(static_cast<float>(c.cd), c.h, c.hcap), c.n, 1e-7);
  }
  EXPECT_NEAR(MANNING_TO_CD(0.025f, 20.0f, 10.0f), 0.002846, 1e-6);
}

TEST(FrictionFormulas, CurrentOnlyStress) {
  float speed = 0, scale = 0, tau = 0, ustar = 0;
  CURRENT_STRESS_SIMPLE(1025.0f, 0.0025f, 0.3f, -0.4f, speed, scale, tau, ustar);
  EXPECT_FLOAT_EQ(speed, 0.5f);
  EXPECT_FLOAT_EQ(scale, 0.5f);
  EXPECT_NEAR(tau, 1025.0 * 0.0025 * 0.25, 1e-4);
  EXPECT_NEAR(ustar, std::sqrt(0.0025 * 0.25), 1e-7);
  // At rest the friction velocity is the guard sqrt(1e-15), never NaN.
  CURRENT_STRESS_SIMPLE(1025.0f, 0.0025f, 0.0f, 0.0f, speed, scale, tau, ustar);
  EXPECT_EQ(tau, 0.0f);
  EXPECT_NEAR(ustar, std::sqrt(1e-15), 1e-10);
}

// ---- set-up and evaluation on a 3 x 4 grid with ghost cells ----

class Friction : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_cartesian({1, 1, 1}, {1, 1, 1, 1});
    FRIC_DEFAULTS();
    hydro_def = HydroDef{};
    run_def = RunDef{};
    run_def.runmode = 2;  // flow alone: no wave fields
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  void TearDown() override { diag_set_path({}); }
  test::TempDir dir;
};

TEST_F(Friction, WithoutRoughnessInputManningsNIsTheFallbackWithAWarning) {
  ConsoleCapture con;
  FRIC_INIT();
  const std::string warning =
      "WARNING: Invalid bottom friction specification\n"
      "Using a constant Manning's N equal to 0.025\n";
  EXPECT_NE(con.output().find(warning), std::string::npos) << con.output();
  EXPECT_NE(test::read_file(dir.path() / "ZOR_DIAG.txt").find(warning), std::string::npos);
  const auto& fr = fric_def;
  EXPECT_EQ(fr.ifric, 2);
  EXPECT_TRUE(fr.fricconst);
  EXPECT_EQ(fr.fricval, 0.025f);
  for (int i = 1; i <= grid_def.ncellstot; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fr.coefman(i), 0.025f);
    EXPECT_EQ(fr.cfrict(i), 0.0f);
    EXPECT_EQ(fr.zrough(i), 1.0e-5f);
    EXPECT_EQ(fr.uelwc(i), 0.0f);
    EXPECT_EQ(fr.bfricimp(i), 0.0f);
  }
}

TEST_F(Friction, DatasetWithoutPathAlsoFallsBack) {
  fric_def.ifric = 2;
  fric_def.fricfile = "roughness.txt";  // not a PLOV file: no dataset path
  ConsoleCapture con;
  FRIC_INIT();
  EXPECT_NE(con.output().find("WARNING: Invalid bottom friction specification"), std::string::npos);
  EXPECT_EQ(fric_def.coefman(1), 0.025f);
}

TEST_F(Friction, ConstantInputsFillTheirArrays) {
  struct Case {
    int ifric;
    float val;
    float cd, n, z0;
  };
  const Case cases[] = {
      {1, 0.003f, 0.003f, 0.0f, 1.0e-5f},
      {2, 0.02f, 0.0f, 0.02f, 1.0e-5f},
      {3, 0.05f, 0.0f, 0.0f, 0.05f / 30.0f},  // roughness height 5 cm -> z0 = ks / 30
      {3, 0.0f, 0.0f, 0.0f, 0.0f},            // a constant has no floor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ifric);
    FRIC_DEFAULTS();
    fric_def.ifric = c.ifric;
    fric_def.fricconst = true;
    fric_def.fricval = c.val;
    ConsoleCapture con;
    FRIC_INIT();
    EXPECT_EQ(con.output(), "");
    const int ghost = grid_def.ncells + 1;
    for (int i : {1, 7, ghost}) {
      EXPECT_FLOAT_EQ(fric_def.cfrict(i), c.cd);
      EXPECT_FLOAT_EQ(fric_def.coefman(i), c.n);
      EXPECT_FLOAT_EQ(fric_def.zrough(i), c.z0);
    }
  }
}

TEST_F(Friction, UnreadableDatasetStopsNamingFileAndPath) {
  fric_def.ifric = 2;
  fric_def.fricfile = (dir.path() / "missing.h5").string();
  fric_def.fricpath = "Datasets/ManningN";
  ConsoleCapture con;
  EXPECT_THROW(FRIC_INIT(), FatalStop);
  const std::string msg =
      "ERROR: Could not find roughness dataset \n       File: " + fric_def.fricfile +
      "\n       Path: Datasets/ManningN\nCheck input files and restart\n";
  EXPECT_NE(con.output().find(msg), std::string::npos) << con.output();
  EXPECT_NE(con.output().find("Press any key to continue."), std::string::npos);
  EXPECT_NE(test::read_file(dir.path() / "ZOR_DIAG.txt").find(msg), std::string::npos);
}

// A roughness dataset with a value beyond its quantity's range (below zero, or far above any bed's)
// stops the run at the first such active cell, named by its number in the grid file, with the
// file, the dataset, the range and the card that gave it (one that is not a number stops already
// where the dataset is read). Zero is a frictionless cell (a zero roughness height takes the
// floor); the value of an inactive cell is never used.
TEST_F(Friction, DatasetValueBeyondItsRangeStopsAtTheFirstCellAtFault) {
  // Full-grid cell 1 is inactive: full-grid cell n is active cell n - 1.
  auto& g = grid_def;
  g.ncellsfull = 13;
  g.idactive.resize_bounds(0, 13, 0);
  g.idfull.resize(g.ncells, 0);
  for (int n = 2; n <= 13; ++n) g.idactive(n) = n - 1;
  for (int i = 1; i <= g.ncells; ++i) g.idfull(i) = i + 1;
  const std::string file = (dir.path() / "rough.h5").string();

  struct Case {
    std::string card;
    std::string quantity;
    std::vector<std::pair<int, float>> faults;  // full-grid cell, value
    std::string value;                          // the first fault as printed
    int cell;                                   // its full-grid number
    std::string rule;                           // the range of the quantity
  };
  const std::string n_rule = "A Manning's n must lie between 0 and 1 s/m^(1/3)";
  const std::string ks_rule = "A roughness height must lie between 0 and 10 m";
  const std::string cd_rule = "A bottom drag coefficient must lie between 0 and 1";
  const Case cases[] = {
      {"MANNINGS_N_DATASET", "Manning's n", {{6, -0.02f}, {9, -0.5f}}, "-0.02", 6, n_rule},
      {"ROUGHNESS_HEIGHT_DATASET", "roughness height", {{13, -0.001f}}, "-0.001", 13, ks_rule},
      {"BOTTOM_FRICTION_COEF_DATASET",
       "bottom drag coefficient",
       {{4, -0.0025f}, {5, -1.0f}},
       "-0.0025",
       4,
       cd_rule},
      // Above the range: an n of 0.025 written as 25, a roughness of 50 m, a drag coefficient of
      // 2.5 (one written in per mille).
      {"MANNINGS_N_DATASET", "Manning's n", {{7, 25.0f}}, "25", 7, n_rule},
      {"ROUGHNESS_HEIGHT_DATASET", "roughness height", {{2, 50.0f}}, "50", 2, ks_rule},
      {"BOTTOM_FRICTION_COEF_DATASET", "bottom drag coefficient", {{3, 2.5f}}, "2.5", 3, cd_rule},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    std::vector<float> values(13, 0.02f);
    values[0] = -999.0f;  // the inactive cell's null value
    for (const auto& [n, v] : c.faults) values[static_cast<std::size_t>(n - 1)] = v;
    test::write_scalar_dataset(file, "Datasets/Rough", values);
    FRIC_DEFAULTS();
    ConsoleCapture con;
    // The dataset card on line 3 of its card file.
    test::offer_cards(FRIC_CARDS, "case.zrcards",
                      "! roughness\n\n" + c.card + " " + file + " Datasets/Rough\n");
    EXPECT_THROW(FRIC_INIT(), FatalStop);
    const std::string msg = "ERROR: Invalid " + c.quantity + " " + c.value +
                            " in dataset Datasets/Rough\n  File: " + file +
                            "\n  Cell: " + std::to_string(c.cell) +
                            " (the first cell at fault)\n  " + c.rule + "\n" +
                            "  Dataset given by card " + c.card + " (line 3 of case.zrcards)\n";
    EXPECT_NE(con.output().find(msg), std::string::npos) << con.output();
    EXPECT_NE(test::read_file(dir.path() / "ZOR_DIAG.txt").find(msg), std::string::npos);
  }

  // Zero and positive values are read; a zero roughness height takes the floor of 1e-5 m.
  std::vector<float> values(13, 0.05f);
  values[0] = -999.0f;
  values[6] = 0.0f;  // full-grid cell 7: active cell 6
  test::write_scalar_dataset(file, "Datasets/Rough", values);
  FRIC_DEFAULTS();
  ConsoleCapture con;
  test::offer_cards(FRIC_CARDS, "case.zrcards", "ROUGHNESS_DATASET " + file + " Datasets/Rough\n");
  FRIC_INIT();
  EXPECT_EQ(con.output(), "");
  EXPECT_FLOAT_EQ(fric_def.zrough(6), 1.0e-5f / 30.0f);
  EXPECT_FLOAT_EQ(fric_def.zrough(5), 0.05f / 30.0f);
}

TEST_F(Friction, EvaluationFromManningsN) {
  fric_def.ifric = 2;
  fric_def.fricconst = true;
  fric_def.fricval = 0.025f;
  FRIC_INIT();
  const auto& g = grid_def;
  auto& f = flow_def;
  const int nt = g.ncellstot;
  f.h.resize(nt, 2.0f);
  f.u.resize(nt, 0.0f);
  f.v.resize(nt, 0.0f);
  f.uv.resize(nt, 0.0f);
  f.h(5) = 15.0f;  // deeper than the 10 m cap of the Manning relation
  f.u(5) = 0.6f;
  f.v(5) = 0.8f;
  f.u(2) = -0.5f;
  FRIC_EVAL();
  const auto& fr = fric_def;
  const double rho = hydro_def.rhow;
  struct Expect {
    int i;
    double depth_used, h, speed;
  };
  for (const Expect& e :
       {Expect{5, 10.0, 15.0, 1.0}, Expect{2, 2.0, 2.0, 0.5}, Expect{1, 2.0, 2.0, 0.0}}) {
    SCOPED_TRACE(e.i);
    const double cd = 9.81 * 0.025 * 0.025 / std::pow(e.depth_used, 0.3333);
    EXPECT_NEAR(fr.cfrict(e.i), cd, 1e-8);
    EXPECT_NEAR(fr.zrough(e.i), e.h / std::exp(1.0 + 0.4 / std::sqrt(cd)), 1e-7 * e.h);
    EXPECT_NEAR(f.uv(e.i), e.speed, 1e-6);
    EXPECT_NEAR(fr.uelwc(e.i), e.speed, 1e-6);
    EXPECT_NEAR(fr.taub(e.i), rho * cd * e.speed * e.speed, 1e-5);
    EXPECT_NEAR(fr.ustar(e.i), std::sqrt(cd * e.speed * e.speed + 1e-15), 1e-7);
  }
  // Ghost cells keep their set-up values; the given Manning's n is never rewritten.
  EXPECT_EQ(fr.cfrict(g.ncells + 1), 0.0f);
  EXPECT_EQ(fr.coefman(5), 0.025f);
}

}  // namespace
}  // namespace zor
