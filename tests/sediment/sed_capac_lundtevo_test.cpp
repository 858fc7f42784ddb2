// Lund-TEVO capacity of every cell and class on a row of cells with two ghost cells: a current
// over 0.2 mm sand worked out by hand (capacity, suspended share, reference concentration and
// diffusivity), a dry cell, a current below the threshold of motion, the correction factor and
// the load scaling; with waves the capacity and the wave-driven transport of a surf-zone cell,
// of a cell whose wave trough reaches the bed, and of a calm cell (0, not its old value); the
// wave-driven transport left alone without waves or with it switched off; the same arrays at 1
// and 4 threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <random>

#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr float kLtcMark = -7.0f;  // what the routine must leave alone

double ltc_rel(double got, double want) { return std::fabs(got / want - 1.0); }

#define EXPECT_LTC(got, want) EXPECT_LT(ltc_rel((got), (want)), 1e-3) << #got << " = " << (got)

// ncells active cells and two ghost cells, nsed classes of 0.2 mm sand (fall velocity
// 0.02252 m/s, critical stress 0.1653 Pa, D* 4.467664) in sea water of 1025 kg/m^3; every cell
// wet, 2 m deep, 1 m/s along x; wave fields allocated and zero; hmin 0.05 m; the onshore and
// offshore scale factors 1.2 (suspended, roller), 0.8 (bed, asymmetry), 1.1 (suspended,
// undertow), 0.9 (bed, undertow), so that a mixed-up factor shows.
void ltc_grid(int ncells, int nsed, int runmode) {
  const int nt = ncells + 2;
  run_def = RunDef{};
  run_def.runmode = runmode;
  grid_def = GridDef{};
  grid_def.ncells = ncells;
  grid_def.ncellstot = nt;
  hydro_def = HydroDef{};
  hydro_def.rhow = 1025.0f;
  hydro_def.hmin = 0.05f;
  flow_def = FlowDef{};
  auto& f = flow_def;
  f.h.resize(nt, 2.0f);
  f.u.resize(nt, 1.0f);
  f.v.resize(nt, 0.0f);
  f.uv.resize(nt, 1.0f);
  f.iwet.resize(nt, 1);
  steer_def = SteerDef{};
  auto& w = steer_def;
  for (auto* a : {&w.Worb, &w.Worbrep, &w.Wper, &w.Wang, &w.Wdiss, &w.Whgt, &w.Whgt2, &w.Wlen})
    a->resize(nt, 0.0f);
  sed_def = SedDef{};
  auto& s = sed_def;
  s.nsed = nsed;
  s.diam.resize(nsed, 2.0e-4f);
  s.wsfall.resize(nsed, 0.02252f);
  s.dstar.resize(nsed, 4.467664f);
  s.taucr.resize(nsed, 0.1653f);
  s.d50.resize(nt, 2.0e-4f);
  s.varsigma.resize(nt, nsed, 1.0f);
  for (auto* a : {&s.CtstarP, &s.fracsusk, &s.crefk, &s.epsk, &s.wavsedk})
    a->resize(nt, nsed, kLtcMark);
  s.scalesusroll = 1.2f;
  s.scalebedasym = 0.8f;
  s.scalesusund = 1.1f;
  s.scalebedund = 0.9f;
}

void ltc_expect_ghosts_untouched() {
  const auto& s = sed_def;
  for (int i = grid_def.ncells + 1; i <= grid_def.ncellstot; ++i)
    for (int k = 1; k <= s.nsed; ++k) {
      EXPECT_EQ(s.CtstarP(i, k), kLtcMark) << "ghost cell " << i;
      EXPECT_EQ(s.fracsusk(i, k), kLtcMark) << "ghost cell " << i;
      EXPECT_EQ(s.crefk(i, k), kLtcMark) << "ghost cell " << i;
      EXPECT_EQ(s.epsk(i, k), kLtcMark) << "ghost cell " << i;
      EXPECT_EQ(s.wavsedk(i, k), kLtcMark) << "ghost cell " << i;
    }
}

// Current alone, h 2 m, U 1 m/s (loads by hand in sedform_lundtevo_test.cpp): qs 4.6270e-4,
// qb 2.9273e-5 m^2/s, so CtstarP = 2650 (qb + qs) / 2 = 0.65187 kg/m^3, fracsusk 0.94050,
// crefk 9.0302e-4, epsk 0.011798 m^2/s.
//  cell 2 dry: capacity 0, the rest as cell 1;
//  cell 3 at 0.05 m/s, below the threshold: capacity 0, share 1, crefk 0;
//  cell 4 with vs 2 on its class: both loads halved, 0.32593 kg/m^3, the same share;
//  cell 5 along y: direction does not matter.
// The wave-driven transport is not touched without waves, whatever wavesedtrans says.
TEST(LundTevoCapacity, CurrentAloneByHand) {
  ltc_grid(5, 1, 2);
  auto& f = flow_def;
  f.iwet(2) = 0;
  f.u(3) = f.uv(3) = 0.05f;
  sed_def.varsigma(4, 1) = 2.0f;
  f.u(5) = 0.0f;
  f.v(5) = 1.0f;
  sed_def.wavesedtrans = true;
  SEDCAPAC_LUNDTEVO();
  const auto& s = sed_def;
  for (int i : {1, 5}) {
    SCOPED_TRACE(testing::Message() << "cell " << i);
    EXPECT_LTC(s.CtstarP(i, 1), 0.65187);
    EXPECT_LTC(s.fracsusk(i, 1), 0.94050);
    EXPECT_LTC(s.crefk(i, 1), 9.0302e-4);
    EXPECT_LTC(s.epsk(i, 1), 0.011798);
  }
  EXPECT_EQ(s.CtstarP(2, 1), 0.0f);
  EXPECT_LTC(s.fracsusk(2, 1), 0.94050);
  EXPECT_LTC(s.crefk(2, 1), 9.0302e-4);
  EXPECT_EQ(s.CtstarP(3, 1), 0.0f);
  EXPECT_EQ(s.fracsusk(3, 1), 1.0f);
  EXPECT_EQ(s.crefk(3, 1), 0.0f);
  EXPECT_GT(s.epsk(3, 1), 0.0f);
  EXPECT_LTC(s.CtstarP(4, 1), 0.32593);
  EXPECT_LTC(s.fracsusk(4, 1), 0.94050);
  EXPECT_LTC(s.crefk(4, 1), 9.0302e-4);  // the threshold keeps the class's own stress
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.wavsedk(i, 1), kLtcMark) << "cell " << i;
  ltc_expect_ghosts_untouched();
}

// Load scaling, current as above: without bed load 2650 x 4.6270e-4 / 2 = 0.61308 kg/m^3 and
// share 1; without suspended load 2650 x 2.9273e-5 / 2 = 0.038787 and share 0 (1e-15 / qb);
// both doubled 1.30374 and 0.94050.
TEST(LundTevoCapacity, LoadScaling) {
  struct Case {
    float scalebed, scalesus;
    double ct, fs;
  };
  const Case cases[] = {
      {0.0f, 1.0f, 0.61308, 1.0}, {1.0f, 0.0f, 0.038787, 0.0}, {2.0f, 2.0f, 1.30374, 0.94050}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scalebed " << c.scalebed << ", scalesus " << c.scalesus);
    ltc_grid(1, 1, 2);
    sed_def.scalebed = c.scalebed;
    sed_def.scalesus = c.scalesus;
    SEDCAPAC_LUNDTEVO();
    EXPECT_LTC(sed_def.CtstarP(1, 1), c.ct);
    if (c.fs == 0.0)
      EXPECT_LT(sed_def.fracsusk(1, 1), 1.0e-9f);
    else
      EXPECT_LTC(sed_def.fracsusk(1, 1), c.fs);
  }
}

// Waves (run mode 5) with wave-induced transport, worked out by hand from the formulas:
//  cell 1: h 1.5 m, U 0.3 m/s along x; Uw 0.6 m/s, Uorb,rep 0.5 m/s, T 8 s at 0.5 rad, Db
//   20 W/m^2, H 0.8 m, next height 1.0 m, L 30 m. Shear: fc 0.0081160, fw 0.016317,
//   tc 0.37435 Pa, twx 3.01055 Pa; the mixing of current and waves E = 0.11059 gives
//   eps 4.93002e-3 m^2/s, cR 4.23881e-4; qs 2.78090e-5, qb 6.41384e-6 m^2/s:
//   CtstarP = 2650 x 3.42229e-5 / 0.45 = 0.201535 kg/m^3, fracsusk 0.812586.
//   Surf zone: Hrms 0.565685 m, Hmax = (0.88 / k) tanh(0.78 k 1.5 / 0.88) with k = 2 pi / 30
//   gives Qb = 0.0171455; taper at 1.5 / 1.0: 0.853553; undertow qsu 4.37729e-6, qsc
//   1.22477e-7, qbu 1.70387e-6; asymmetry qba 5.15007e-6;
//   wavsedk = 2650 (0.8 qba + 0.853553 (1.2 qsc - 1.1 qsu - 0.9 qbu)) = -3.10919e-3 kg/m/s.
//  cell 2: the same waves over 0.3 m with L 14 m: the trough (0.017157 m) lies within hmin,
//   so no undertow; fc 0.0146763, eps 1.13715e-3, CtstarP 0.456260, fracsusk 0.484624;
//   wavsedk = 2650 x 0.8 qba, qba 1.38616e-6: 2.93866e-3.
//  cell 3: waves of 0.1 m (not above 2 hmin) over 1.5 m: wavsedk 0 where it held 5.
//  cell 4: 0.15 m of water (not above 3 hmin): wavsedk 0 as well.
TEST(LundTevoCapacity, WavesAndSurfZoneTransportByHand) {
  ltc_grid(4, 1, 5);
  auto& f = flow_def;
  auto& w = steer_def;
  auto& s = sed_def;
  s.wavesedtrans = true;
  for (int i = 1; i <= 6; ++i) {
    f.h(i) = 1.5f;
    f.u(i) = f.uv(i) = 0.3f;
    w.Worb(i) = 0.6f;
    w.Worbrep(i) = 0.5f;
    w.Wper(i) = 8.0f;
    w.Wang(i) = 0.5f;
    w.Wdiss(i) = 20.0f;
    w.Whgt(i) = 0.8f;
    w.Whgt2(i) = 1.0f;
    w.Wlen(i) = 30.0f;
  }
  f.h(2) = 0.3f;
  w.Wlen(2) = 14.0f;
  w.Whgt(3) = 0.1f;
  f.h(4) = 0.15f;
  s.wavsedk(3, 1) = s.wavsedk(4, 1) = 5.0f;
  for (int i = 5; i <= 6; ++i) s.wavsedk(i, 1) = kLtcMark;

  SEDCAPAC_LUNDTEVO();
  EXPECT_LTC(s.CtstarP(1, 1), 0.201535);
  EXPECT_LTC(s.fracsusk(1, 1), 0.812586);
  EXPECT_LTC(s.crefk(1, 1), 4.23881e-4);
  EXPECT_LTC(s.epsk(1, 1), 4.93002e-3);
  EXPECT_LTC(s.wavsedk(1, 1), -3.10919e-3);
  EXPECT_LTC(s.CtstarP(2, 1), 0.456260);
  EXPECT_LTC(s.fracsusk(2, 1), 0.484624);
  EXPECT_LTC(s.epsk(2, 1), 1.13715e-3);
  EXPECT_LTC(s.wavsedk(2, 1), 2.93866e-3);
  EXPECT_EQ(s.wavsedk(3, 1), 0.0f);
  EXPECT_EQ(s.wavsedk(4, 1), 0.0f);
  ltc_expect_ghosts_untouched();

  // A dry cell moves nothing with the waves either.
  f.iwet(1) = 0;
  SEDCAPAC_LUNDTEVO();
  EXPECT_EQ(s.CtstarP(1, 1), 0.0f);
  EXPECT_EQ(s.wavsedk(1, 1), 0.0f);

  // Wave-induced transport off: the capacity is the same, wavsedk is left alone.
  f.iwet(1) = 1;
  s.wavesedtrans = false;
  s.wavsedk.fill(kLtcMark);
  SEDCAPAC_LUNDTEVO();
  EXPECT_LTC(s.CtstarP(1, 1), 0.201535);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(s.wavsedk(i, 1), kLtcMark) << "cell " << i;
}

// Each cell writes only its own entries: 1 and 4 threads give the same arrays bit for bit, over
// 501 cells of varied depth, velocity, waves and wet flags, three classes, with and without
// waves; every value finite.
TEST(LundTevoCapacity, SameArraysAtOneAndFourThreads) {
  const int threads = omp_get_max_threads();
  const int n = 501, nsed = 3;
  std::mt19937 rng(49);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (const int runmode : {2, 5}) {
    SCOPED_TRACE(testing::Message() << "run mode " << runmode);
    ltc_grid(n, nsed, runmode);
    auto& f = flow_def;
    auto& w = steer_def;
    auto& s = sed_def;
    s.wavesedtrans = true;
    for (int k = 1; k <= nsed; ++k) {
      s.diam(k) = 2.0e-4f * static_cast<float>(k * k);
      s.dstar(k) = 22.34f * s.diam(k) / 1.0e-3f;
      s.wsfall(k) = 0.02252f * static_cast<float>(k);
      s.taucr(k) = 0.1653f * static_cast<float>(k);
    }
    for (int i = 1; i <= n; ++i) {
      f.h(i) = 0.05f + 4.0f * unit(rng);
      f.u(i) = 2.0f * unit(rng) - 1.0f;
      f.v(i) = 2.0f * unit(rng) - 1.0f;
      f.uv(i) = std::sqrt(f.u(i) * f.u(i) + f.v(i) * f.v(i));
      f.iwet(i) = unit(rng) < 0.2f ? 0 : 1;
      w.Worb(i) = 1.5f * unit(rng);
      w.Worbrep(i) = 1.5f * unit(rng);
      w.Wper(i) = 2.0f + 10.0f * unit(rng);
      w.Wang(i) = 6.2831855f * unit(rng) - 3.1415927f;
      w.Wdiss(i) = 100.0f * unit(rng);
      w.Whgt(i) = 0.78f * f.h(i) * 1.5f * unit(rng);
      w.Whgt2(i) = w.Whgt(i) * (0.8f + 0.4f * unit(rng));
      w.Wlen(i) = 5.0f + 60.0f * unit(rng);
      s.d50(i) = 2.0e-4f * (1.0f + unit(rng));
      for (int k = 1; k <= nsed; ++k) s.varsigma(i, k) = 0.5f + 2.0f * unit(rng);
    }
    omp_set_num_threads(1);
    SEDCAPAC_LUNDTEVO();
    const auto ct1 = s.CtstarP, fs1 = s.fracsusk, cr1 = s.crefk, ep1 = s.epsk, wv1 = s.wavsedk;
    for (auto* a : {&s.CtstarP, &s.fracsusk, &s.crefk, &s.epsk, &s.wavsedk}) a->fill(kLtcMark);
    omp_set_num_threads(4);
    SEDCAPAC_LUNDTEVO();
    omp_set_num_threads(threads);
    int moving = 0, wavy = 0;
    for (int k = 1; k <= nsed; ++k)
      for (int i = 1; i <= n + 2; ++i) {
        ASSERT_EQ(s.CtstarP(i, k), ct1(i, k)) << "cell " << i << ", class " << k;
        ASSERT_EQ(s.fracsusk(i, k), fs1(i, k)) << "cell " << i << ", class " << k;
        ASSERT_EQ(s.crefk(i, k), cr1(i, k)) << "cell " << i << ", class " << k;
        ASSERT_EQ(s.epsk(i, k), ep1(i, k)) << "cell " << i << ", class " << k;
        ASSERT_EQ(s.wavsedk(i, k), wv1(i, k)) << "cell " << i << ", class " << k;
        for (float x :
             {s.CtstarP(i, k), s.fracsusk(i, k), s.crefk(i, k), s.epsk(i, k), s.wavsedk(i, k)})
          ASSERT_TRUE(std::isfinite(x)) << "cell " << i << ", class " << k;
        if (i <= n) {
          ASSERT_GE(s.fracsusk(i, k), 0.0f);
          ASSERT_LE(s.fracsusk(i, k), 1.0f);
          if (s.CtstarP(i, k) > 0.0f) ++moving;
          if (s.wavsedk(i, k) != 0.0f && s.wavsedk(i, k) != kLtcMark) ++wavy;
        }
      }
    EXPECT_GT(moving, 0);
    if (runmode == 5) {
      EXPECT_GT(wavy, 0);
    }
  }
}

}  // namespace
}  // namespace zor
