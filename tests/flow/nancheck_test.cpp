// Debug scans of the assembled systems for NaN: what is reported where, which equation each
// dump names, and that ghost cells and clean systems stay silent.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "flow/step_fixture.h"
#include "output/out_def.h"
#include "support/test_constants.h"
#include "support/test_support.h"

namespace zor {
namespace {

using test::kNaN;

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class NanCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_step_grid(test::GridKind::cartesian);  // 3 x 4 cells, 12 computational
    test::moving_state();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
    // A scan that finds a NaN writes the debug datasets, into the test directory.
    auto& f = flow_def;
    for (auto* a : {&f.eta, &f.uv, &f.vis, &f.rsu, &f.rsv, &f.rspp})
      a->resize(grid_def.ncellstot, 0.0f);
    auto& g = grid_def;  // every cell of the 3 x 4 grid is active
    g.idactive.resize_bounds(0, g.ncellsfull, 0);
    for (int n = 1; n <= g.ncellsfull; ++n) g.idactive(n) = n;
    out_def = OutDef{};
    out_def.diagh5file = (dir.path() / "case_diag.h5").string();
  }
  void TearDown() override { diag_set_path({}); }
  std::string diag() const { return test::read_file(dir.path() / "ZOR_DIAG.txt"); }

  test::TempDir dir;
};

TEST_F(NanCheck, CleanSystemsPrintNothing) {
  ConsoleCapture con;
  EXPECT_EQ(FLOW_NANCHECK_UV(), 0);
  EXPECT_EQ(NANCHECK_SCAL(1), 0);
  EXPECT_EQ(con.output(), "");
  EXPECT_EQ(diag(), "");
  EXPECT_FALSE(std::filesystem::exists(out_def.diagh5file));
}

TEST_F(NanCheck, TwoMomentumValuesOfOneCellGiveTwoReportsAndTwoDumps) {
  auto& f = flow_def;
  f.su(5) = kNaN;
  f.spu(5) = kNaN;
  ConsoleCapture con;
  EXPECT_EQ(FLOW_NANCHECK_UV(), 2);
  const std::string out = con.output();
  EXPECT_EQ(count(out, " su(i)=NaN"), 1);
  EXPECT_EQ(count(out, " spu(i)=NaN"), 1);
  // Both dumps for the u equation (index 2), none for v; labels also in the diagnostic file.
  const std::string d = diag();
  EXPECT_EQ(count(d, "ERROR in solving the U-momentum equation"), 2);
  EXPECT_EQ(count(d, "ERROR in solving the V-momentum equation"), 0);
  EXPECT_EQ(count(d, " su(i)=NaN"), 1);
  EXPECT_EQ(count(d, " spu(i)=NaN"), 1);
  // The su report comes first, with its dump, then the spu report.
  EXPECT_LT(d.find(" su(i)=NaN"), d.find("ERROR in solving the U-momentum equation"));
  EXPECT_LT(d.find("ERROR in solving the U-momentum equation"), d.find(" spu(i)=NaN"));
}

TEST_F(NanCheck, VComponentsDumpTheVEquation) {
  flow_def.sv(2) = kNaN;
  flow_def.spv(7) = kNaN;
  ConsoleCapture con;
  EXPECT_EQ(FLOW_NANCHECK_UV(), 2);
  EXPECT_EQ(count(diag(), "ERROR in solving the V-momentum equation"), 2);
  EXPECT_EQ(count(con.output(), " sv(i)=NaN"), 1);
  EXPECT_EQ(count(con.output(), " spv(i)=NaN"), 1);
  EXPECT_TRUE(std::filesystem::exists(out_def.diagh5file));
}

TEST_F(NanCheck, CoefficientReportNamesTheFaceOnlyInTheMomentumScan) {
  flow_def.acoef(3, 2) = kNaN;
  {
    ConsoleCapture con;
    FLOW_NANCHECK_UV();
    const auto lines = con.lines();
    int k = -1;
    for (std::size_t j = 0; j < lines.size(); ++j)
      if (lines[j] == " acoef(i,k)=NaN") k = static_cast<int>(j);
    ASSERT_GE(k, 1) << con.output();
    EXPECT_EQ(lines[k - 1], " i= 3, k= 2");
    EXPECT_EQ(count(diag(), "ERROR in solving the U-momentum equation"), 1);
  }
  std::filesystem::remove(dir.path() / "ZOR_DIAG.txt");
  {
    ConsoleCapture con;
    EXPECT_EQ(NANCHECK_SCAL(1), 1);
    EXPECT_EQ(count(con.output(), " acoef(i,k)=NaN"), 1);
    EXPECT_EQ(count(con.output(), "i= 3"), 0);
    // The scalar scan reports on the console only; the dump names the pressure equation.
    const std::string d = diag();
    EXPECT_EQ(count(d, "acoef(i,k)=NaN"), 0);
    EXPECT_EQ(count(d, "ERROR in solving the pressure equation"), 1);
  }
}

TEST_F(NanCheck, ScalarScanPassesItsEquationToTheDump) {
  flow_def.sp(4) = kNaN;
  flow_def.su(9) = kNaN;
  ConsoleCapture con;
  EXPECT_EQ(NANCHECK_SCAL(5), 2);
  EXPECT_EQ(count(con.output(), " sp(i)=NaN"), 1);
  EXPECT_EQ(count(con.output(), " su(i)=NaN"), 1);
  EXPECT_EQ(count(diag(), "ERROR in solving the salinity transport equation"), 2);
}

TEST_F(NanCheck, GhostCellsAreNotScanned) {
  auto& f = flow_def;
  const int ghost = grid_def.ncells + 1;
  ASSERT_LE(ghost, grid_def.ncellstot);
  for (auto* a : {&f.su, &f.sv, &f.spu, &f.spv, &f.sp}) (*a)(ghost) = kNaN;
  f.acoef(ghost, 1) = kNaN;
  ConsoleCapture con;
  EXPECT_EQ(FLOW_NANCHECK_UV(), 0);
  EXPECT_EQ(NANCHECK_SCAL(1), 0);
  EXPECT_EQ(con.output(), "");
}

// The scans leave the run's status alone: the salinity step scans its system after the flow
// step has set the status that the time-step control reads (3: halve the next step).
TEST_F(NanCheck, ScansLeaveTheRunStatusAlone) {
  flow_def.su(6) = kNaN;
  flow_def.spv(2) = kNaN;
  ConsoleCapture con;
  for (const int status : {0, 1, 3}) {
    run_def.convstat = status;
    EXPECT_EQ(FLOW_NANCHECK_UV(), 2);
    EXPECT_EQ(run_def.convstat, status);
    EXPECT_EQ(NANCHECK_SCAL(5), 1);
    EXPECT_EQ(run_def.convstat, status);
  }
  flow_def.su(6) = 0.0f;
  flow_def.spv(2) = 0.0f;
  run_def.convstat = 3;
  EXPECT_EQ(FLOW_NANCHECK_UV(), 0);
  EXPECT_EQ(NANCHECK_SCAL(5), 0);
  EXPECT_EQ(run_def.convstat, 3);
}

}  // namespace
}  // namespace zor
