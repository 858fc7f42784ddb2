#include <gtest/gtest.h>

#include "coupling/feature.h"
#include "coupling/steer_lib.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "util/run_def.h"
#include "wave/wave_def.h"

namespace zor {
namespace {

class SteerStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    steer_def = SteerDef{};
    grid_def = GridDef{};
    hydro_def = HydroDef{};
    run_def = RunDef{};
    sed_def = SedDef{};
    wave_def = WaveDef{};
  }
  void TearDown() override { SetUp(); }
  // Five computational cells and two ghost cells; beds -> depths 2, 0.05 (= hmin), 0.06, 0, -1.
  void five_cells() {
    grid_def.ncells = 5;
    grid_def.ncellstot = 7;
    grid_def.zb.resize(7, 0.0f);
    const float zb[] = {-2.0f, -0.05f, -0.06f, 0.0f, 1.0f, -5.0f, -5.0f};
    for (int i = 1; i <= 7; ++i) grid_def.zb(i) = zb[i - 1];
  }
};

// The wave fields of a wave run start without waves: period and wave length 1, every other
// field 0; a cell counts as wet for the waves only when deeper than the drying depth (strictly),
// and ghost cells never do. Flow-only runs leave the fields unallocated and constant-wave runs
// (mode 5) keep what the sediment set-up filled.
TEST_F(SteerStorage, SteeringStartSizesTheWaveFieldsOfAWaveRun) {
  five_cells();
  for (int mode : {2, 3, 4, 5}) {
    steer_def = SteerDef{};
    run_def.runmode = mode;
    if (mode == 5) steer_def.Whgt.resize(7, 1.5f);
    // The start of a coupled run sizes its storage first (and then runs the waves).
    if (mode == 3 || mode == 4)
      STEER_ALLOC_FLOWGRID();
    else
      STEERING_START();
    auto& w = steer_def;
    if (mode == 5) {
      for (int i = 1; i <= 7; ++i) EXPECT_EQ(w.Whgt(i), 1.5f);
      EXPECT_TRUE(w.Wper.empty());
      continue;
    }
    for (auto* a : {&w.Whgt, &w.Whgt1, &w.Whgt2, &w.wavestrx2, &w.wavestry, &w.Worb, &w.Worbrep,
                    &w.Wdiss, &w.Wbrk1, &w.Wang, &w.wunitx, &w.wunity2, &w.Eroller, &w.uflwav}) {
      ASSERT_EQ(a->size(), mode >= 3 ? 7 : 0) << "run mode " << mode;
      for (int i = 1; i <= a->size(); ++i) EXPECT_EQ((*a)(i), 0.0f);
    }
    for (auto* a : {&w.Wper, &w.Wper1, &w.Wper2, &w.Wlen}) {
      ASSERT_EQ(a->size(), mode >= 3 ? 7 : 0) << "run mode " << mode;
      for (int i = 1; i <= a->size(); ++i) EXPECT_EQ((*a)(i), 1.0f);
    }
    if (mode < 3) continue;
    const float wet[] = {1, 0, 1, 0, 0, 0, 0};
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(w.wetsteer(i), wet[i - 1]) << "cell " << i;
  }
}

TEST_F(SteerStorage, NoCellDeeperThanTheDryingDepthLeavesEveryCellDry) {
  five_cells();
  for (int i = 1; i <= 7; ++i) grid_def.zb(i) = -hydro_def.hmin;
  STEER_ALLOC_FLOWGRID();
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(steer_def.wetsteer(i), 0.0f);
}

// The set-up copies the wave grid of the first wave run: centres from the widths (widths 1, 2,
// 3 give centres 0.5, 2, 4.5), origin, azimuth, depth, and the cache names beside the control
// files; with bed change the depth at the start is kept and a negative bed method becomes 1.
TEST_F(SteerStorage, SetUpCopiesTheWaveGrid) {
  five_cells();
  auto& w = wave_def;
  w.wvni = 3;
  w.wvnj = 2;
  w.wvdx.resize(3);
  w.wvdy.resize(2);
  w.wvdx(1) = 1;
  w.wvdx(2) = 2;
  w.wvdx(3) = 3;
  w.wvdy(1) = 4;
  w.wvdy(2) = 4;
  w.wvdep.resize(3, 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) w.wvdep(i, j) = 10.0f * i + j;
  // The wave model's water level of its first run (sized with the depth by the wave model).
  w.wveta.resize(3, 2, 0.0f);
  w.wveta(2, 1) = -0.5f;
  w.wvx0 = 100;
  w.wvy0 = 200;
  w.wvazim = 30;
  run_def.wavpath = "waves/";
  run_def.flowpath = "flow/";
  sed_def.sedtrans = true;
  run_def.iwavzb = -1;
  STEER_COEF_SETUP();
  const auto& s = steer_def;
  EXPECT_EQ(s.wavflfile, "waves/Intpcoef_wavfl.bin");
  EXPECT_EQ(s.flwavfile, "flow/Intpcoef_flwav.bin");
  EXPECT_EQ(s.wni, 3);
  EXPECT_EQ(s.wnj, 2);
  EXPECT_EQ(s.wnij, 6);
  EXPECT_EQ(s.xwave(1), 0.5f);
  EXPECT_EQ(s.xwave(2), 2.0f);
  EXPECT_EQ(s.xwave(3), 4.5f);
  EXPECT_EQ(s.ywave(1), 2.0f);
  EXPECT_EQ(s.ywave(2), 6.0f);
  EXPECT_EQ(s.wx0, 100.0f);
  EXPECT_EQ(s.wy0, 200.0f);
  EXPECT_EQ(s.wazim, 30.0f);
  EXPECT_EQ(run_def.iwavzb, 1);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(s.wgdep(i, j), 10.0f * i + j);
      EXPECT_EQ(s.wgdep0(i, j), 10.0f * i + j);
      EXPECT_EQ(s.wgeta(i, j), 0.0f);
      EXPECT_EQ(s.wgstrx(i, j), 0.0f);
      // The total depth holds before any flow-to-wave transfer: depth plus the wave level.
      EXPECT_EQ(s.wgh(i, j), 10.0f * i + j + (i == 2 && j == 1 ? -0.5f : 0.0f));
    }
  EXPECT_EQ(s.iflwav.lbound(3), 0);
  EXPECT_EQ(s.Whgt.size(), 7);
  STEER_FREE_TEMP();
  EXPECT_TRUE(s.xwave.empty() && s.ywave.empty() && s.dxwave.empty() && s.dywave.empty());
}

}  // namespace
}  // namespace zor
