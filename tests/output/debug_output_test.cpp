// Debug datasets on the 3 x 3 fixture grid (one inactive cell, one dry cell), read back through
// h5dump: the datasets of a divergence stop, written before the stop asks for a key; the
// debug ASCII files beside the global ones; the flow state left as it was; the sediment and the
// wave datasets of the runs that have them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "coupling/steer_def.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/output_test_util.h"
#include "sediment/sed_const_waves.h"
#include "sediment/sed_def.h"
#include "support/test_support.h"
#include "util/feature.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Console input that notes, when the program first reads it, whether a file exists then.
class WatchingInput : public std::streambuf {
 public:
  explicit WatchingInput(fs::path file) : file_(std::move(file)) {}
  bool read = false;
  bool existed = false;

 protected:
  int_type underflow() override {
    if (!read) {
      read = true;
      existed = fs::exists(file_);
    }
    if (gptr() == nullptr || gptr() == egptr()) {
      if (served_) return traits_type::eof();
      served_ = true;
      setg(buf_, buf_, buf_ + 1);
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  fs::path file_;
  char buf_[1] = {'\n'};
  bool served_ = false;
};

class DebugOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    run_def.flowname = "bay";
    run_def.inpversion = 3.8f;
    hot_def = HotDef{};
    sed_def = SedDef{};
    wind_def = WindDef{};
    steer_def = SteerDef{};
    clear_input_files();
    diag_set_path(dir / "ZOR_DIAG.txt");
    OUTPUT_DEFAULTS();
    test::make_grid_3x3();
    grid_def.zb.resize(8);
    auto& f = flow_def;
    for (auto* a :
         {&f.eta,  &f.h,    &f.u,   &f.v,   &f.uv,  &f.us,  &f.vs,   &f.p,   &f.pp,  &f.dpx, &f.dpy,
          &f.dppx, &f.dppy, &f.dux, &f.duy, &f.dvx, &f.dvy, &f.rspp, &f.rsu, &f.rsv, &f.vis})
      a->resize(8, 0.0f);
    // Cell i: bed -i m, depth i + 0.5 m, level 0.5 m, current (0.1 i, -0.1 i).
    for (int i = 1; i <= 8; ++i) {
      grid_def.zb(i) = -static_cast<float>(i);
      f.h(i) = i + 0.5f;
      f.eta(i) = 0.5f;
      f.p(i) = 9.81f * 0.5f;
      f.u(i) = 0.1f * i;
      f.v(i) = -0.1f * i;
    }
    ConsoleCapture con;
    OUTPUT_INIT();
  }
  void TearDown() override {
    diag_set_path({});
    clear_input_files();
  }
  // The datasets under the simulation label, sorted by name.
  static std::vector<std::string> datasets(const std::string& file) {
    std::vector<std::string> names;
    std::istringstream in(test::run_command({"h5dump", "-n", file}));
    std::string kind, path;
    const std::string top = "/Simulation/";
    while (in >> kind) {
      if (kind != "group") continue;
      in >> path;
      if (path.rfind(top, 0) != 0) continue;
      const std::string rest = path.substr(top.size());
      if (rest.find('/') == std::string::npos) names.push_back(rest);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<double> values(const std::string& name) const {
    return test::h5_numbers(out_def.diagh5file, "/Simulation/" + name + "/Values");
  }
  test::TempDir dir;
};

TEST_F(DebugOutput, DivergenceStopWritesTheFlowDatasetsBeforeAskingForAKey) {
  auto& r = run_def;
  r.dtime0 = 600.0;
  r.ndtred = 7;  // the next halving reaches 1/256 of the base step
  r.dtime = 600.0 / 128.0;
  set_model_time_units(time_units_of(7200.0));
  WatchingInput input(out_def.diagh5file);
  ConsoleCapture con;
  std::streambuf* old = con_in().rdbuf(&input);
  EXPECT_THROW(FLOW_RECALCULATE(), FatalStop);
  con_in().rdbuf(old);
  EXPECT_NE(con.output().find("ERROR: Model is divergent"), std::string::npos);
  ASSERT_TRUE(input.read);
  EXPECT_TRUE(input.existed);

  std::vector<std::string> want = {"Depth_Debug",
                                   "Total_Depth_Debug",
                                   "Water_Elevation_Debug",
                                   "Current_Velocity_Debug",
                                   "dux_Debug",
                                   "duy_Debug",
                                   "dvx_Debug",
                                   "dvy_Debug",
                                   "Current_Magnitude_Debug",
                                   "Eddy_Viscosity_Debug",
                                   "Pressure_Debug",
                                   "dpx_Debug",
                                   "dpy_Debug",
                                   "Pressure_Correction_Debug",
                                   "dppx_Debug",
                                   "dppy_Debug",
                                   "Vx_Norm_Res",
                                   "Vy_Norm_Res",
                                   "Pres_Norm_Res"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(datasets(out_def.diagh5file), want);
  for (const auto& d : want) {
    SCOPED_TRACE(d);
    const auto t = test::h5_numbers(out_def.diagh5file, "/Simulation/" + d + "/Times");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0], r.timehrs, 1e-9);
  }
  // Full-grid cells 1..9; cell 5 is inactive, full-grid cell 3 (computational 3) is dry.
  EXPECT_EQ(values("Depth_Debug"), (std::vector<double>{1, 2, 3, 4, -999, 5, 6, 7, 8}));
  EXPECT_EQ(values("Total_Depth_Debug"),
            (std::vector<double>{1.5, 2.5, 3.5, 4.5, -999, 5.5, 6.5, 7.5, 8.5}));
  EXPECT_EQ(values("Water_Elevation_Debug"),
            (std::vector<double>{0.5, 0.5, -999, 0.5, -999, 0.5, 0.5, 0.5, 0.5}));
  const auto p = values("Pressure_Debug");
  ASSERT_EQ(p.size(), 9u);
  EXPECT_NEAR(p[2], 4.905, 1e-5);
  // No ASCII files without super files on a Cartesian grid.
  EXPECT_FALSE(fs::exists(dir / "bay_sol.sup"));
}

TEST_F(DebugOutput, AsciiDatasetsHaveFilesOfTheirOwnAndTheStateStaysAsItWas) {
  out_def.superfiles = true;
  run_def.timehrs = 0.25;
  SUPERFILE_CREATE(run_def.flowpath + "bay");
  const auto& f = flow_def;
  const std::vector<float> u(f.u.begin(), f.u.end()), p(f.p.begin(), f.p.end());
  const std::vector<float> zb(grid_def.zb.begin(), grid_def.zb.end());
  DEBUG_OUTPUT_WRITE();
  EXPECT_EQ(std::vector<float>(f.u.begin(), f.u.end()), u);
  EXPECT_EQ(std::vector<float>(f.p.begin(), f.p.end()), p);
  EXPECT_EQ(std::vector<float>(grid_def.zb.begin(), grid_def.zb.end()), zb);

  for (const char* tag : {"iwet_dbg", "pres_dbg", "dpx_dbg", "dpy_dbg", "pp_dbg", "depth_dbg",
                          "totdepth_dbg", "vis_dbg", "vel_dbg", "rsu_dbg", "rsv_dbg", "rsp_dbg"})
    EXPECT_TRUE(fs::exists(dir / (std::string("bay_") + tag + ".dat"))) << tag;
  // The bed and the total depth in files of their own, one step each.
  const std::string depth = test::read_file(dir / "bay_depth_dbg.dat");
  const std::string total = test::read_file(dir / "bay_totdepth_dbg.dat");
  EXPECT_NE(depth.find("NAME \"Depth_Debug\"\n"), std::string::npos);
  EXPECT_NE(depth.find("TS 0       0.2500\n 1.00000E+00\n 2.00000E+00\n"), std::string::npos);
  EXPECT_NE(total.find("NAME \"Total_Depth_Debug\"\n"), std::string::npos);
  EXPECT_NE(total.find("TS 0       0.2500\n 1.50000E+00\n"), std::string::npos);
  EXPECT_EQ(total.find("\nTS 0 "), total.rfind("\nTS 0 "));
  // The dry cell is a 0 in the wet flags.
  EXPECT_NE(test::read_file(dir / "bay_iwet_dbg.dat")
                .find("TS 0       0.2500\n 1.00000E+00\n 1.00000E+00\n 0.00000E+00\n"),
            std::string::npos);
}

struct SedCase {
  bool singlesize;
  int icomp;      // composition input of the first bed layer
  int isedmodel;  // 3: no capacity concentration
  std::vector<std::string> datasets;
};

TEST_F(DebugOutput, SedimentDatasetsFollowTheBedAndTheTransportModel) {
  const SedCase cases[] = {
      {true, 0, 0, {"Capacity", "Concentration", "Total_Sediment_Transport"}},
      {false, 0, 3, {"Concentration", "D35", "D50", "D90", "Total_Sediment_Transport"}},
      {false, 2, 0, {"Capacity", "Concentration", "D16", "D50", "D84", "Total_Sediment_Transport"}},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(k);
    out_def.diagh5file = (dir / ("case" + std::to_string(++k) + "_diag.h5")).string();
    auto& sd = sed_def;
    sd = SedDef{};
    sd.sedtrans = true;
    sd.singlesize = c.singlesize;
    sd.isedmodel = c.isedmodel;
    sd.bedlay.resize(1);
    sd.bedlay(1).icomp = c.icomp;
    for (auto* a : {&sd.Ct, &sd.Ctstar, &sd.qtx, &sd.qty}) a->resize(8, 0.0f);
    // two classes, 0.1-0.2-0.4 mm, half and half in the mixing layer
    sd.nsed = 2;
    sd.nlay = 1;
    sd.diamlim.resize(3);
    sd.lndiamlim.resize(3);
    for (int k = 1; k <= 3; ++k) {
      sd.diamlim(k) = 0.05e-3f * static_cast<float>(1 << k);
      sd.lndiamlim(k) = std::log(sd.diamlim(k));
    }
    sd.pbk.resize(8, 2, 1, 0.5f);
    DEBUG_OUTPUT_WRITE();
    const auto names = datasets(out_def.diagh5file);
    std::vector<std::string> sed;
    for (const auto& n : names)
      if (n.find("_Debug") == std::string::npos && n.find("_Norm_Res") == std::string::npos)
        sed.push_back(n);
    EXPECT_EQ(sed, c.datasets);
    EXPECT_EQ(
        test::h5_text(out_def.diagh5file, "/Simulation/Total_Sediment_Transport/DatasetUnits"),
        "kg/m/s");
  }
}

// The wave datasets follow the waves on the flow grid: coupled waves, or the constant waves of
// run mode 5, which a run of the flow alone does not have. Constant waves of 2 m and 6 s at 30
// degrees over depths of i + 0.5 m (cell i) are limited to 0.78 of the depth: 1.17 m in cell 1,
// 1.95 m in cell 2, 2 m from cell 4 on; the dry cell has none. They push nothing.
TEST_F(DebugOutput, WaveDatasetsFollowTheWavesOnTheFlowGrid) {
  const std::vector<std::string> waves = {"Wave_Height_Debug", "Wave_Height_Vec",
                                          "Wave_Period_Debug", "Wave_Rad_Str_Mag_Debug",
                                          "Wave_Rad_Stress_Debug"};
  const struct {
    const char* what;
    int runmode;
    bool waveflag;
    bool written;
  } cases[] = {
      {"flow alone", 2, false, false},
      {"constant waves", 5, false, true},
      {"coupled waves", 3, true, true},
  };
  auto& sd = sed_def;
  sd.hconst = 2.0f;
  sd.tconst = 6.0f;
  sd.dconst = 30.0f;
  sed_const_waves();
  const double a = 30.0 * 3.14159265358979 / 180.0;
  const double nv = -999.0;  // inactive or dry
  const std::vector<double> height = {1.17, 1.95, nv, 2, nv, 2, 2, 2, 2};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run_def.runmode = c.runmode;
    run_def.waveflag = c.waveflag;
    out_def.diagh5file = (dir / ("case" + std::to_string(++n) + "_diag.h5")).string();
    DEBUG_OUTPUT_WRITE();
    std::vector<std::string> wave;
    for (const auto& name : datasets(out_def.diagh5file))
      if (name.starts_with("Wave_")) wave.push_back(name);
    EXPECT_EQ(wave, c.written ? waves : std::vector<std::string>{});
    if (!c.written) continue;
    const auto h = values("Wave_Height_Debug");
    const auto t = values("Wave_Period_Debug");
    const auto hv = values("Wave_Height_Vec");
    const auto rs = values("Wave_Rad_Str_Mag_Debug");
    ASSERT_EQ(h.size(), 9u);
    ASSERT_EQ(hv.size(), 18u);
    for (std::size_t i = 0; i < 9; ++i) {
      EXPECT_NEAR(h[i], height[i], 1e-6) << "full-grid cell " << i + 1;
      if (height[i] == nv) continue;
      EXPECT_EQ(t[i], 6.0) << "full-grid cell " << i + 1;
      EXPECT_NEAR(hv[2 * i], height[i] * std::cos(a), 1e-6) << "full-grid cell " << i + 1;
      EXPECT_NEAR(hv[2 * i + 1], height[i] * std::sin(a), 1e-6) << "full-grid cell " << i + 1;
      EXPECT_EQ(rs[i], 0.0) << "full-grid cell " << i + 1;
    }
  }
}

}  // namespace
}  // namespace zor
