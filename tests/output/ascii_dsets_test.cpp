// ASCII super-file set on a three-cell grid with one ghost cell: the super file, the scatter
// points in global coordinates, and the dataset files over several steps, at cold and hot
// starts. Expected texts are written out by hand from the file layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::lines_of;

class AsciiSet : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    grid_def = GridDef{};
    out_def = OutDef{};
    hot_def = HotDef{};
    diag_set_path(dir / "ZOR_DIAG.txt");
    auto& g = grid_def;
    g.ncells = 3;
    g.ncellstot = 4;
    g.x.resize(4);
    g.y.resize(4);
    const float xs[] = {10, 30, 50, 70}, ys[] = {20, 40, 60, 80};
    for (int i = 1; i <= 4; ++i) {
      g.x(i) = xs[i - 1];
      g.y(i) = ys[i - 1];
    }
    g.xorigin = 1000.0f;
    g.yorigin = 2000.0f;
    out_def.reftime = 36526.5;
    prefix = (dir / "bay").string();
  }
  void TearDown() override { diag_set_path({}); }
  std::vector<std::string> file(const std::string& suffix) const {
    return lines_of(test::read_file(prefix + suffix));
  }
  static Array1<float> values(std::vector<float> v) {
    Array1<float> a(static_cast<int>(v.size()));
    for (int i = 1; i <= a.size(); ++i) a(i) = v[static_cast<std::size_t>(i - 1)];
    return a;
  }
  void at(double hours) {
    run_def.timehrs = hours;
    run_def.timesec = hours * 3600.0;
  }
  test::TempDir dir;
  std::string prefix;
};

// An ASCII output file that cannot be written stops the run naming the file and the
// operating system's reason: one in a folder that is not there cannot be opened.
TEST_F(AsciiSet, AnUnwritableFileStopsNamingItAndTheReason) {
  const std::string lost = (dir / "none" / "bay").string();
  ConsoleCapture con("\n");
  EXPECT_THROW(SUPERFILE_CREATE(lost), FatalStop);
  EXPECT_NE(con.output().find("ERROR: Could not open the ASCII output file " + lost +
                              "_sol.sup\n  Reason: No such file or directory\n"),
            std::string::npos)
      << con.output();
}

TEST_F(AsciiSet, SuperFileAndScatterPointsAtGridAngle90) {
  grid_def.gridangle = 90.0f;
  SUPERFILE_CREATE(prefix);
  XYFILE_WRITE(prefix, "bay");
  EXPECT_EQ(file("_sol.sup"), (std::vector<std::string>{"SUPER", "SCAT2D\t\"" + prefix + ".xy\""}));
  const auto xy = file(".xy");
  ASSERT_EQ(xy.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(xy.begin(), xy.begin() + 6),
            (std::vector<std::string>{"SCAT2D", "BEGSET", "NAME  \"bay\"", "ID 17255", "DELEV 0.0",
                                      "IXY      3"}));
  EXPECT_EQ(xy[9], "ENDSET");
  // Last cell first; a cell at local (x, y) lies at (1000 - y, 2000 + x).
  const double want[3][3] = {{3, 940, 2050}, {2, 960, 2030}, {1, 980, 2010}};
  for (int k = 0; k < 3; ++k) {
    const std::string& l = xy[static_cast<std::size_t>(6 + k)];
    ASSERT_EQ(l.size(), 12u + 1 + 15 + 1 + 15) << l;
    EXPECT_EQ(std::stoi(l.substr(0, 12)), want[k][0]);
    EXPECT_NEAR(std::stod(l.substr(13, 15)), want[k][1], 1e-4);
    EXPECT_NEAR(std::stod(l.substr(29, 15)), want[k][2], 1e-4);
  }
}

TEST_F(AsciiSet, TwoStepsFromTheStartGiveOneHeaderTwoBlocksAndOneEnd) {
  SUPERFILE_CREATE(prefix);
  const float nan = std::nanf("");
  at(0.0);
  ASCII_DSET_SCAL_WRITE(prefix, "Water_Elevation", "eta", values({0.5f, nan, -999.0f, 7.0f}));
  at(1.5);
  ASCII_DSET_SCAL_WRITE(prefix, "Water_Elevation", "eta", values({-1.234567f, 0.0f, 2.0f, 7.0f}));
  const std::string dat = prefix + "_eta.dat";
  EXPECT_EQ(file("_eta.dat"),
            (std::vector<std::string>{
                "DATASET", "OBJTYPE \"scat2d\"", "BEGSCL", "OBJID 17255", "ND      3", "NC      3",
                "NAME \"Water_Elevation\"", "RT_JULIAN       36526.500", "TIMEUNITS hours",
                "TS 0       0.0000", " 5.00000E-01", "       -999.", "-9.99000E+02",
                "TS 0       1.5000", "-1.23457E+00", " 0.00000E+00", " 2.00000E+00", "ENDDS"}));
  EXPECT_EQ(file("_sol.sup"), (std::vector<std::string>{"SUPER", "SCAT2D\t\"" + prefix + ".xy\"",
                                                        "DATA    \"" + dat + "\""}));
}

TEST_F(AsciiSet, VectorsAreRotatedToTheGlobalFrame) {
  SUPERFILE_CREATE(prefix);
  grid_def.gridangle = 90.0f;
  at(0.0);
  ASCII_DSET_VEC_WRITE(prefix, "Current_Velocity", "vel", values({1, std::nanf(""), 0, 0}),
                       values({0, 1, 2, 0}));
  const auto v = file("_vel.dat");
  ASSERT_EQ(v.size(), 9u + 1 + 3 + 1);
  EXPECT_EQ(v[2], "BEGVEC");
  // Local (1, 0) points along global y; local (0, 2) along global -x.
  const double want[2][2] = {{0, 1}, {-2, 0}};
  for (int k : {0, 1}) {
    const std::string& l = v[static_cast<std::size_t>(k == 0 ? 10 : 12)];
    ASSERT_EQ(l.size(), 25u) << l;
    EXPECT_NEAR(std::stod(l.substr(0, 12)), want[k][0], 1e-6);
    EXPECT_NEAR(std::stod(l.substr(13, 12)), want[k][1], 1e-6);
  }
  EXPECT_EQ(v[11], "       -999.        -999.");
  EXPECT_EQ(v[13], "ENDDS");
}

TEST_F(AsciiSet, ADatasetFirstWrittenLaterIsCreatedAndListedOnce) {
  // An old file of an earlier run and no super file yet (a debug write on a mesh).
  test::write_file(prefix + "_rsu.dat", "old run\nENDDS\n");
  at(2.0);
  ASCII_DSET_SCAL_WRITE(prefix, "Vx_Norm_Res", "rsu", values({1, 2, 3, 4}));
  ASCII_DSET_SCAL_WRITE(prefix, "Eddy_Viscosity", "vis", values({1, 2, 3, 4}));
  at(3.0);
  ASCII_DSET_SCAL_WRITE(prefix, "Vx_Norm_Res", "rsu", values({5, 6, 7, 8}));
  const auto d = file("_rsu.dat");
  ASSERT_EQ(d.size(), 9u + 2 * 4 + 1);
  EXPECT_EQ(d[0], "DATASET");
  EXPECT_EQ(d[9], "TS 0       2.0000");
  EXPECT_EQ(d[13], "TS 0       3.0000");
  EXPECT_EQ(d[16], " 7.00000E+00");
  EXPECT_EQ(d[17], "ENDDS");
  EXPECT_EQ(file("_sol.sup"), (std::vector<std::string>{"SUPER", "SCAT2D\t\"" + prefix + ".xy\"",
                                                        "DATA    \"" + prefix + "_rsu.dat\"",
                                                        "DATA    \"" + prefix + "_vis.dat\""}));
}

// The earlier run wrote 0 and 2 h and its hot-start file at 1 h; its solution file ends at
// 0 h. The continued run writes 1 h (its start) and 2 h again: the step of 2 h goes first.
TEST_F(AsciiSet, HotStartContinuesTheFilesAndKeepsTheSuperFile) {
  SUPERFILE_CREATE(prefix);
  at(0.0);
  ASCII_DSET_SCAL_WRITE(prefix, "Water_Elevation", "eta", values({1, 2, 3, 4}));
  at(2.0);
  ASCII_DSET_SCAL_WRITE(prefix, "Water_Elevation", "eta", values({9, 9, 9, 9}));
  const auto super_before = test::read_file(prefix + "_sol.sup");

  // The continued run: a fresh process state, a hot start at 1 h.
  out_def = OutDef{};
  out_def.reftime = 40000.0;
  hot_def.coldstart = false;
  hot_def.hotstarttime = 1.0;
  hot_def.hottime = 0.0;
  SUPERFILE_CREATE(prefix);
  EXPECT_EQ(test::read_file(prefix + "_sol.sup"), super_before);
  at(1.0);
  ASCII_DSET_SCAL_WRITE(prefix, "Water_Elevation", "eta", values({4, 5, 6, 7}));
  const auto d = file("_eta.dat");
  ASSERT_EQ(d.size(), 9u + 2 * 4 + 1);
  EXPECT_EQ(d[7], "RT_JULIAN       36526.500");  // the header of the first run
  EXPECT_EQ(d[9], "TS 0       0.0000");
  EXPECT_EQ(d[13], "TS 0       1.0000");
  EXPECT_EQ(d[14], " 4.00000E+00");
  EXPECT_EQ(d[17], "ENDDS");
  EXPECT_EQ(test::read_file(prefix + "_sol.sup"), super_before);
}

TEST_F(AsciiSet, AFileWithoutItsClosingLineIsWarnedAboutAndAppendedTo) {
  hot_def.coldstart = false;
  hot_def.hotstarttime = 1.0;
  // A file cut short by a stopped run: its last block has no "ENDDS".
  test::write_file(prefix + "_eta.dat", "DATASET\nTS 0       0.0000\n 1.00000E+00\n");
  at(1.0);
  ConsoleCapture con;
  ASCII_DSET_SCAL_WRITE(prefix, "Water_Elevation", "eta", values({2, 2, 2, 2}));
  EXPECT_NE(con.output().find("WARNING: "), std::string::npos);
  EXPECT_NE(con.output().find(prefix + "_eta.dat"), std::string::npos);
  const auto d = file("_eta.dat");
  ASSERT_EQ(d.size(), 3u + 4 + 1);
  EXPECT_EQ(d[2], " 1.00000E+00");
  EXPECT_EQ(d[3], "TS 0       1.0000");
  EXPECT_EQ(d[7], "ENDDS");
}

TEST_F(AsciiSet, DebugModeWritesTheGhostCellsToo) {
  run_def.debugmode = true;
  SUPERFILE_CREATE(prefix);
  XYFILE_WRITE(prefix, "bay");
  at(0.0);
  ASCII_DSET_SCAL_WRITE(prefix, "Pressure", "p", values({1, 2, 3, 4}));
  const auto xy = file(".xy");
  EXPECT_EQ(xy[5], "IXY      4");
  ASSERT_EQ(xy.size(), 6u + 4 + 1);
  EXPECT_EQ(std::stoi(xy[6].substr(0, 12)), 4);
  EXPECT_NEAR(std::stod(xy[6].substr(13, 15)), 1070.0, 1e-4);
  const auto d = file("_p.dat");
  EXPECT_EQ(d[4], "ND      4");
  ASSERT_EQ(d.size(), 9u + 1 + 4 + 1);
  EXPECT_EQ(d[13], " 4.00000E+00");
}

}  // namespace
}  // namespace zor
