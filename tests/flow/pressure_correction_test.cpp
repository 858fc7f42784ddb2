// Pressure-correction assembly: the SIMPLEC coefficients of a cell, the face coefficients, and
// the predicted fluxes of still water, uniform flow and a uniformly sloping surface on the
// three grid kinds.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/flow_lib.h"
#include "flow/step_fixture.h"

namespace zor {
namespace {

using test::GridKind;

constexpr GridKind kAllKinds[] = {GridKind::cartesian, GridKind::telescoping, GridKind::mesh,
                                  GridKind::mixed_mesh};

// Face k of cell i leads to another computational cell.
bool interior_face(int i, int k) { return grid_def.cell2cell(i, k) <= grid_def.ncells; }

class PressureCorrection : public ::testing::Test {
 protected:
  void SetUp() override { test::make_step_grid(GridKind::cartesian); }
};

// Cell 5 (area 2 m^2): momentum neighbours 0.1 + 0.2 + 0.3 + 0.4 = 1, sp = -1, velocity
// relaxation 0.8: ap = 2, dcoef = 0.8 x 2/2 = 0.8 s/m, anbratio = 0.8 x 1/2 = 0.4,
// uhat = u + dcoef h dp/dx.
TEST_F(PressureCorrection, CellCoefficientsOfWetDryAndUncoupledCells) {
  auto& f = flow_def;
  ASSERT_FLOAT_EQ(solver_def.relaxslv(2), 0.8f);
  for (int k = 1; k <= 4; ++k) f.acoef(5, k) = 0.1f * k;
  f.sp(5) = -1.0f;
  f.u(5) = 0.3f;
  f.v(5) = -0.2f;
  f.h(5) = 2.0f;
  f.dpx(5) = 0.1f;
  f.dpy(5) = -0.05f;
  f.iwet(8) = 0;  // a dry cell with a momentum row all the same
  f.acoef(8, 1) = 1.0f;
  f.sp(8) = -1.0f;
  f.u(8) = 1.0f;
  COEFSOURCESINK_PP();
  EXPECT_FLOAT_EQ(f.dcoef(5), 0.8f);
  EXPECT_FLOAT_EQ(f.anbratio(5), 0.4f);
  EXPECT_FLOAT_EQ(f.omanbratio(5), 0.6f);
  EXPECT_FLOAT_EQ(f.uhat(5), 0.3f + 0.8f * 2.0f * 0.1f);
  EXPECT_FLOAT_EQ(f.vhat(5), -0.2f - 0.8f * 2.0f * 0.05f);
  EXPECT_EQ(f.dcoef(8), 0.0f);
  EXPECT_EQ(f.anbratio(8), 0.0f);
  EXPECT_EQ(f.omanbratio(8), 1.0f);
  EXPECT_EQ(f.uhat(8), 0.0f);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(f.acoef(8, k), 0.0f) << "face " << k << " of the dry cell";
    EXPECT_EQ(f.flux(8, k), 0.0f) << "face " << k << " of the dry cell";
  }
  // A cell without coupling or storage: ap is floored at 1e-6.
  EXPECT_FLOAT_EQ(f.dcoef(2), 2.0f * 0.8f / 1.0e-6f);
  EXPECT_EQ(f.omanbratio(2), 1.0f);
}

// 1 - anbratio = ((1 - alpha) S - sp)/(S - sp) against values worked out by hand (inputs exact
// in binary, so the fractions are the exact answers). Where S >> |sp| and alpha = 1 the
// difference 1 - S alpha/(S - sp) of two numbers near 1 keeps only two or three digits (an
// error of 0.4 % and 2.3 % in the first two rows); the quotient keeps float's digits.
TEST(OneMinusAnbratio, KeepsItsDigitsWhereTheNeighbourSumDominates) {
  struct Case {
    float S, sp, alpha;
    double exact;
    bool cancels;  // the direct difference loses digits
  };
  const Case cases[] = {
      {3000.0f, -0.03125f, 1.0f, 1.0 / 96001.0, true},       // 2^-5 / (3000 + 2^-5)
      {500.0f, -0.0009765625f, 1.0f, 1.0 / 512001.0, true},  // 2^-10 / (500 + 2^-10)
      {3000.0f, -0.03125f, 0.8f, 19201.0 / 96001.0, false},  // (600 + 2^-5) / (3000 + 2^-5)
      {1.0f, -1.0f, 0.8f, 0.6, false},                       // 1 - 0.8 x 1/2
      {0.0f, -2.0f, 0.8f, 1.0, false},                       // no neighbours: anbratio 0
      {0.0f, 0.0f, 1.0f, 1.0, false},                        // floored denominator, S = 0
  };
  for (const Case& c : cases) {
    const float got = one_minus_anbratio(c.S, c.sp, c.alpha);
    EXPECT_NEAR(got, c.exact, 3e-7 * c.exact)
        << "S " << c.S << " sp " << c.sp << " alpha " << c.alpha;
    if (c.cancels) {
      volatile float gi = c.alpha / (c.S - c.sp);  // anbratio = S gi, as dcoef = A gi
      volatile float anbratio = c.S * gi;
      const float direct = 1.0f - anbratio;
      EXPECT_GT(std::fabs(direct - c.exact), 1e-3 * c.exact)
          << "S " << c.S << " sp " << c.sp << ": the direct difference " << direct;
    }
  }
}

// Every cell: momentum neighbours 0.25 per face, sp = -1 -> dcoef 0.8, anbratio 0.4 (the
// four-faced cells of this grid). a = hk^2 ds dcoef / (1 - anbratio) / dn with hk = 2 m.
TEST_F(PressureCorrection, FaceCoefficientsSharedByBothSides) {
  auto& f = flow_def;
  const auto& g = grid_def;
  f.acoef.fill(0.25f);
  f.sp.fill(-1.0f);
  f.hk.fill(2.0f);
  f.iwet(g.cell2cell(1, 3)) = 1;  // the ghost south of cell 1 is wet
  COEFSOURCESINK_PP();
  EXPECT_NEAR(f.acoef(5, 2), 4.0f * 1.0f * 0.8f / 0.6f / 2.0f, 1e-5f);  // east
  EXPECT_NEAR(f.acoef(5, 1), 4.0f * 2.0f * 0.8f / 0.6f / 1.0f, 1e-5f);  // north
  EXPECT_NEAR(f.acoef(1, 3), 4.0f * 2.0f * 0.8f / 0.6f / 1.0f, 1e-5f);  // wet ghost
  EXPECT_EQ(f.acoef(1, 4), 0.0f);                                       // dry wall ghost
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k)
      EXPECT_EQ(f.acoef(i, k), f.acoef(g.cell2cell(i, k), g.llec2llec(i, k)))
          << "cell " << i << " face " << k;
}

// The coefficient of a face takes no more than the speed of its cells' water where the face is
// a step or borders a cell the front opened this step, and keeps the interpolated D elsewhere,
// also when that rule acts on other faces of the grid. Cell 5 and its east neighbour E on the
// 2 m x 1 m cells: every wet cell has dcoef = 0.8 (momentum neighbours 0.25 per face, sp = -1),
// 1 - anbratio = 0.6, fw = 1/2, dn = 2, ds = 1, face depths hk = 0.5 m, so D = 0.8 and
//   a = hk^2 ds dcoef_f / 0.6 / dn,   capped dcoef_f = (0.8 h_5 + 0.8 h_E) / 2 / hk.
// The water stands at 0.1 m over a bed at -0.5 m; E's bed is raised:
//   - front: E's bed at 0 m, dry; the front opens it at its bed plus the drying depth, 0.05 m,
//     above every bed, so no face is a step: (0.8 x 0.6 + 0.8 x 0.05) / 2 / 0.5 = 0.52;
//   - the same levels with E wet from the start (the front opened nothing): D = 0.8 kept;
//   - step: E's bed at 0.2 m, wet at 0.25 m, cell 5's level 0.1 m below it:
//     (0.8 x 0.6 + 0.8 x 0.05) / 2 / 0.5 = 0.52.
// The face north of cell 5 stands between cells with 0.6 m of water: D = 0.8 in every case.
TEST_F(PressureCorrection, FaceCoefficientCappedAtAStepAndBesideAnOpenedCellOnly) {
  struct Case {
    const char* what;
    float bed_e, level_e;  // E's bed and level (m); the level < 0: E dry, the front opens it
    float dcoef_east;      // dcoef_f of the face 5-E
  };
  const Case cases[] = {
      {"opened by the front", 0.0f, -1.0f, 0.52f},
      {"wet from the start", 0.0f, 0.05f, 0.8f},
      {"a step", 0.2f, 0.25f, 0.52f},
  };
  for (const bool skew : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (skew ? ", skewness correction" : ""));
      test::make_step_grid(GridKind::cartesian);
      auto& f = flow_def;
      auto& g = grid_def;
      f.skewcor = skew;
      const int e = g.cell2cell(5, kEast);
      for (int i = 1; i <= g.ncellstot; ++i) {
        g.zb(i) = -0.5f;
        f.p(i) = 9.81f * 0.1f;
      }
      g.zb(e) = c.bed_e;
      if (c.level_e < 0.0f) {
        f.p(e) = 9.81f * c.bed_e;  // dry, on its bed
        f.iwet(e) = 0;
        wet_the_front();
        ASSERT_NEAR(f.p(e) / 9.81f, c.bed_e + 0.05f, 1e-6f);
        f.iwet(e) = 1;
      } else {
        f.p(e) = 9.81f * c.level_e;
      }
      for (int i = 1; i <= g.ncells; ++i) f.h(i) = f.p(i) / 9.81f - g.zb(i);
      f.acoef.fill(0.25f);
      f.sp.fill(-1.0f);
      f.hk.fill(0.5f);
      COEFSOURCESINK_PP();
      EXPECT_NEAR(f.acoef(5, kEast), 0.25f * c.dcoef_east / 0.6f / 2.0f, 1e-6f);
      EXPECT_NEAR(f.acoef(5, kNorth), 0.25f * 2.0f * 0.8f / 0.6f / 1.0f, 1e-6f);
    }
  }
}

// The pressure correction's rows with the time weights of a three-level step of w = 0.5
// (ctl = 1.25, ctl1 = 1.5, ctl2 = 0.25) and ntlev levels, neighbour coefficients 0.3 + 0.01 i
// and the storage term -A of each cell.
void assemble_correction(int ntlev) {
  const auto& g = grid_def;
  auto& f = flow_def;
  run_def.ntlev = ntlev;
  hydro_def.ctl = 1.25f;
  hydro_def.ctl1 = 1.5f;
  hydro_def.ctl2 = 0.25f;
  for (int i = 1; i <= g.ncells; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) f.acoef(i, k) = 0.3f + 0.01f * i;
    f.sp(i) = -g.areap(i);
  }
  FLOW_SRCSNK_STATIC();
  COEFSOURCESINK_PP();
}

// Still water at 0.5 m over a sloping bed with a dry bank (cells east of 80 % of the width),
// with both time schemes and the skewness correction: no face flux and no source anywhere.
TEST(PressureCorrectionGrids, StillWaterHasNoFluxAndNoSource) {
  for (GridKind kind : kAllKinds) {
    for (int ntlev : {1, 2}) {
      test::make_step_grid(kind);
      const auto& g = grid_def;
      auto& f = flow_def;
      float xmax = 0.0f;
      for (int i = 1; i <= g.ncells; ++i) xmax = std::max(xmax, g.x(i));
      test::still_water(0.5f, [&](float x, float y) {
        return x > 0.8f * xmax ? 0.6f : -1.0f + 0.1f * x + 0.05f * y;
      });
      for (int i = 1; i <= g.ncells; ++i)
        if (g.x(i) > 0.8f * xmax) f.iwet(i) = 0;
      assemble_correction(ntlev);
      for (int i = 1; i <= g.ncells; ++i) {
        for (int k = 1; k <= g.ncface(i); ++k)
          ASSERT_EQ(f.flux(i, k), 0.0f) << test::kind_name(kind) << ": cell " << i << " face " << k;
        ASSERT_NEAR(f.su(i), 0.0f, 1e-7f)
            << test::kind_name(kind) << ", " << ntlev << " level(s): cell " << i;
      }
    }
  }
}

// Still water whose level stands 0.05 m above the previous one everywhere (the state in which a
// tide or a seiche has moved the whole basin): no face carries a flux, so a uniform correction
// pp = -su/sp solves every row, and the corrected level must balance the storage at once,
// with the time scheme's weight on the new level:
//   two levels:   eta = eta1                                = 0.45 m
//   three levels: 1.25 eta = 1.5 eta1 - 0.25 eta2 (w = 0.5) -> eta = 0.46 m  (eta2 = 0.40 m)
TEST(PressureCorrectionGrids, BasinWideLevelChangeIsCorrectedInOneSolve) {
  for (GridKind kind : kAllKinds) {
    for (int ntlev : {1, 2}) {
      test::make_step_grid(kind);
      const auto& g = grid_def;
      auto& f = flow_def;
      test::still_water(0.5f, [](float x, float y) { return -1.0f + 0.01f * x + 0.02f * y; });
      for (int i = 1; i <= g.ncellstot; ++i) {
        f.p1(i) = 9.81f * 0.45f;
        f.p2(i) = 9.81f * 0.40f;
      }
      assemble_correction(ntlev);
      const float expect = 9.81f * (ntlev == 1 ? 0.45f : 0.46f);
      for (int i = 1; i <= g.ncells; ++i) {
        ASSERT_LT(f.sp(i), 0.0f);
        const float corrected = f.p(i) - f.su(i) / f.sp(i);
        ASSERT_NEAR(corrected, expect, 2e-5f)
            << test::kind_name(kind) << ", " << ntlev << " level(s): cell " << i << ", su "
            << f.su(i) << ", sp " << f.sp(i);
      }
    }
  }
}

// A uniform current (0.5, -0.25) m/s over a level surface, face depth 2 m: every wet face
// carries ds hk (u nx + v ny); a cell without ghost faces has no net outflow, so its source
// is the storage of the level rise of 0.01 m over the 10 s step alone, -A 0.01/10.
TEST(PressureCorrectionGrids, UniformCurrentGivesGeometricFluxes) {
  for (GridKind kind : kAllKinds) {
    test::make_step_grid(kind);
    const auto& g = grid_def;
    auto& f = flow_def;
    f.u.fill(0.5f);
    f.v.fill(-0.25f);
    f.h.fill(2.0f);
    f.hk.fill(2.0f);
    f.p.fill(9.81f * 0.5f);
    f.p1.fill(9.81f * 0.49f);
    f.acoef.fill(0.2f);
    f.sp.fill(-1.0f);
    FLOW_SRCSNK_STATIC();
    COEFSOURCESINK_PP();
    for (int i = 1; i <= g.ncells; ++i) {
      bool closed = true;
      for (int k = 1; k <= g.ncface(i); ++k) {
        const float expect = interior_face(i, k)
                                 ? g.ds(i, k) * 2.0f * (0.5f * g.fnx(i, k) - 0.25f * g.fny(i, k))
                                 : 0.0f;
        closed = closed && interior_face(i, k);
        EXPECT_NEAR(f.flux(i, k), expect, 1e-5f)
            << test::kind_name(kind) << ": cell " << i << " face " << k;
      }
      if (closed) {
        EXPECT_NEAR(f.su(i), -g.areap(i) * 0.01f / 10.0f, 1e-5f)
            << test::kind_name(kind) << ": cell " << i;
      }
    }
  }
}

// A uniformly sloping surface p = 9.81 (a x + b y) with a uniform dcoef of 0.8 s/m (no
// momentum neighbours, sp = -A) and a velocity that balances it (uhat = 0): every face between
// wet cells carries -ds hk^2 dcoef dp/dn exactly, also where the centres of a telescoping
// grid's joint cells are offset along the face, which the skewness correction accounts for.
TEST(PressureCorrectionGrids, SlopingSurfaceFluxIsExactWithSkewnessCorrection) {
  const float a = 0.01f, b = -0.02f;
  for (GridKind kind : {GridKind::cartesian, GridKind::telescoping}) {
    float worst_plain = 0.0f;
    for (bool skew : {true, false}) {
      test::make_step_grid(kind);
      const auto& g = grid_def;
      auto& f = flow_def;
      f.skewcor = skew;
      f.h.fill(2.0f);
      f.hk.fill(2.0f);
      // Every level above its bed, as the 2 m of water say: no cell is drawn below its bed.
      grid_def.zb.fill(-100.0f);
      for (int i = 1; i <= g.ncellstot; ++i) {
        f.p(i) = 9.81f * (a * g.x(i) + b * g.y(i));
        f.dpx(i) = 9.81f * a;
        f.dpy(i) = 9.81f * b;
        f.u(i) = -0.8f * 2.0f * f.dpx(i);
        f.v(i) = -0.8f * 2.0f * f.dpy(i);
        f.sp(i) = -g.areap(i);
      }
      COEFSOURCESINK_PP();
      for (int i = 1; i <= g.ncells; ++i)
        for (int k = 1; k <= g.ncface(i); ++k) {
          if (!interior_face(i, k)) continue;
          const float expect =
              -g.ds(i, k) * 4.0f * 0.8f * 9.81f * (a * g.fnx(i, k) + b * g.fny(i, k));
          const float err = std::fabs(f.flux(i, k) - expect);
          if (skew) {
            EXPECT_LT(err, 1e-5f) << test::kind_name(kind) << ": cell " << i << " face " << k
                                  << " flux " << f.flux(i, k) << " expected " << expect;
          } else {
            worst_plain = std::max(worst_plain, err);
          }
        }
    }
    if (kind == GridKind::telescoping)
      EXPECT_GT(worst_plain, 1e-3f) << "without the correction the joint faces are off";
    else
      EXPECT_LT(worst_plain, 1e-5f) << "aligned centres need no correction";
  }
}

// On a mesh of polygons alone the predicted face fluxes carry no skewness correction, and the
// pressure correction takes no deferred skewness source either: with a uniform correction
// gradient G = (0.3, -0.2), whose skewness terms would add -0.2 sum_k a_k G . (rp_i,k - rp_nb,l)
// (of the order of 1e-3 on these cells), every cell's source is the one it has with no gradient.
TEST(PressureCorrectionGrids, MeshTakesNoSkewnessSourceItsPredictionLacks) {
  test::make_step_grid(GridKind::mesh);
  const auto& g = grid_def;
  auto& f = flow_def;
  auto assemble = [&](float gx, float gy) {
    f.hk.fill(1.0f);
    f.h.fill(1.0f);
    f.acoef.fill(0.3f);
    f.sp.fill(-1.0f);
    f.dppx.fill(gx);
    f.dppy.fill(gy);
    COEFSOURCESINK_PP();
    std::vector<float> su(g.ncells);
    for (int i = 1; i <= g.ncells; ++i) su[i - 1] = f.su(i);
    return su;
  };
  const std::vector<float> flat = assemble(0.0f, 0.0f), sloped = assemble(0.3f, -0.2f);
  double skew = 0.0;  // the largest source the skewness terms would have given
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_EQ(sloped[i - 1], flat[i - 1]) << "cell " << i;
    double s = 0.0;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k), l = g.llec2llec(i, k);
      if (nb > g.ncells) continue;
      s += -0.2 * 0.3 * (0.3 * (g.rpx(i, k) - g.rpx(nb, l)) - 0.2 * (g.rpy(i, k) - g.rpy(nb, l)));
    }
    skew = std::max(skew, std::fabs(s));
  }
  EXPECT_GT(skew, 1e-4) << "the mesh's centres lie off its faces' normals";
}

}  // namespace
}  // namespace zor
