// The structure terms that the flow, salinity and sediment equations receive, on small grids
// with the structure records filled by hand: discharges from the levels around a gate and a
// culvert, the pressure-correction and momentum terms of the transfer, rubble mounds, the
// velocity correction beside gates, and the salt, sediment and bed terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "structures/feature.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::cart_cell;

constexpr float kGf = 9.81f;  // gravity in single precision

// Sizes every flow, salinity and sediment array the hooks touch, zero-filled, all cells wet.
void size_state(int nsed = 1) {
  const auto& g = grid_def;
  const int nt = g.ncellstot, mf = g.nmaxfaces;
  auto& f = flow_def;
  for (auto* a :
       {&f.u,  &f.v,   &f.p,   &f.h,  &f.uv, &f.p1, &f.p2,  &f.h1,  &f.h2,  &f.u1,  &f.u2, &f.v1,
        &f.v2, &f.dpx, &f.dpy, &f.su, &f.sv, &f.sp, &f.spu, &f.spv, &f.su0, &f.sv0, &f.sp0})
    a->resize(nt, 0.0f);
  for (auto* a : {&f.acoef, &f.visk, &f.flux}) a->resize(nt, mf, 0.0f);
  f.iwet.resize(nt, 1);
  for (auto* a : {&sal_def.sal, &sal_def.susal}) a->resize(nt, 0.0f);
  auto& sd = sed_def;
  sd = SedDef{};
  sd.nsed = nsed;
  sd.dzb.resize(nt, 0.0f);
  sd.hardbot.resize(nt, -999.0f);
  for (auto* a : {&sd.Ctk, &sd.fracsusk, &sd.dzbk}) a->resize(nt, nsed, 0.0f);
  run_def = RunDef{};
  run_def.dtime = 10.0;
  run_def.ntlev = 1;
  hydro_def = HydroDef{};
}

// A 3 x 3 grid of 10 m cells.
void grid3x3(int nsed = 1) {
  test::make_cartesian({10, 10, 10}, {10, 10, 10});
  size_state(nsed);
}

// One discharge-formula (kind 1) or wetting (kind 2) gate over the given cells, open.
void one_gate(const std::vector<int>& cells, int dir, int kind, float sill = 0.0f,
              float height = 1.0f, float c1 = 0.6f, float c2 = 0.6f) {
  auto& s = struct_def;
  s = StructDef{};
  const int n = static_cast<int>(cells.size());
  s.ntidegate = 1;
  s.tgcellcum = Array1<int>(0, 1, 0);
  s.tgcellcum(1) = n;
  s.tgcell.resize(n);
  for (int m = 1; m <= n; ++m) s.tgcell(m) = cells[m - 1];
  s.tgcellfac.resize(n, 1.0f);
  s.tgdir.resize(1, dir);
  s.tgdiropp.resize(1, dir_opposite(dir));
  s.tgcoef.resize(1, 2);
  s.tgcoef(1, 1) = c1;
  s.tgcoef(1, 2) = c2;
  s.tgheight.resize(1, height);
  s.tgsill.resize(1, sill);
  s.tgkind.resize(1, kind);
  s.tgopen.resize(n, 1);
  for (auto* a : {&s.tgq, &s.tgdqdown, &s.tgdqup, &s.tgqmoved}) a->resize(n, 0.0f);
  s.tgqtot.resize(1, 0.0f);
  s.tgschmode.resize(1, 4);
  s.tgschcum = Array1<int>(0, 1, 0);
}

// One weir over the given cells: crest 0, coefficients c1 along and c2 against.
void one_weir(const std::vector<int>& cells, int dir, int kind, float c1, float c2) {
  auto& s = struct_def;
  s = StructDef{};
  const int n = static_cast<int>(cells.size());
  s.nweir = 1;
  s.wrcellcum = Array1<int>(0, 1, 0);
  s.wrcellcum(1) = n;
  s.wrcell.resize(n);
  for (int m = 1; m <= n; ++m) s.wrcell(m) = cells[m - 1];
  s.wrcellfac.resize(n, 1.0f);
  s.wrdir.resize(1, dir);
  s.wrdiropp.resize(1, dir_opposite(dir));
  s.wrcode.resize(1, 0);
  s.wrcoef.resize(1, 2);
  s.wrcoef(1, 1) = c1;
  s.wrcoef(1, 2) = c2;
  s.wrcrest.resize(1, 0.0f);
  s.wrkind.resize(1, kind);
  for (auto* a : {&s.wrq, &s.wrdqdown, &s.wrdqup, &s.wrqmoved}) a->resize(n, 0.0f);
  s.wrqtot.resize(1, 0.0f);
}

// Adds one culvert between cells c1 and c2: circular, radius 0.5 m, 20 m long, inverts 0,
// outflow angles (rad) a1 and a2.
void add_culvert(int c1, int c2, float a1 = 0.0f, float a2 = 0.0f) {
  auto& s = struct_def;
  s.nculvert = 1;
  s.cvcell.resize(1, 2);
  s.cvcell(1, 1) = c1;
  s.cvcell(1, 2) = c2;
  s.cvtype.resize(1, 1);
  s.cvflap.resize(1, 0);
  s.cvradius.resize(1, 0.5f);
  s.cvwidth.resize(1, 1.0f);
  s.cvheight.resize(1, 1.0f);
  s.cvlength.resize(1, 20.0f);
  s.cvinvert.resize(1, 2, 0.0f);
  s.cventry.resize(1, 2, 0.5f);
  s.cvexit.resize(1, 2, 0.5f);
  s.cvdarcy.resize(1, 0.04f);
  s.cvmanning.resize(1, 0.02f);
  s.cvangle.resize(1, 2);
  s.cvangle(1, 1) = a1;
  s.cvangle(1, 2) = a2;
  for (auto* a : {&s.cvq, &s.cvdqdown, &s.cvdqup, &s.cvvel, &s.cvqmoved}) a->resize(1, 0.0f);
}

// One rubble mound over the given cells.
void one_mound(const std::vector<int>& cells, float poros, float a, float b) {
  auto& s = struct_def;
  s = StructDef{};
  const int n = static_cast<int>(cells.size());
  s.nrubmound = 1;
  s.rmcellcum = Array1<int>(0, 1, 0);
  s.rmcellcum(1) = n;
  s.rmcell.resize(n);
  for (int m = 1; m <= n; ++m) s.rmcell(m) = cells[m - 1];
  s.rmdiam.resize(1, 0.5f);
  s.rmporos.resize(1, poros);
  s.rmmethod.resize(1, 1);
  s.rma.resize(1, a);
  s.rmb.resize(1, b);
}

// What row i of a transport system takes from the structures beside its diagonal for the field
// phi: its source plus its couplings with the cells across a structure (struct_def.translinks)
// at phi's values.
float brought(const Array1<float>& su, int i, const Array1<float>& phi) {
  const auto& links = struct_def.translinks;
  return su(i) + (links.none() || !links.has(i) ? 0.0f : links.row_sum(i, phi));
}

// Face of cell c in direction l.
int face_of(int c, int l) {
  for (int k = 1; k <= grid_def.ncface(c); ++k)
    if (grid_def.idirface(c, k) == l) return k;
  return 0;
}

// Cells of the 3 x 3 grid around the centre.
struct Around {
  int c = cart_cell(2, 2), n = cart_cell(2, 3), s = cart_cell(2, 1), e = cart_cell(3, 2),
      w = cart_cell(1, 2);
};

// ---- Discharges ----

TEST(StructHooks, FluxFromTheLevelsAroundGateAndCulvert) {
  grid3x3();
  const Around a;
  auto& f = flow_def;
  one_gate({a.c}, kNorth, 1);
  add_culvert(cart_cell(1, 1), cart_cell(3, 3));
  // Gate: 1.5 m south (o side), 1.0 m north; 1 m opening under water, bed at the sill.
  f.p(a.s) = 1.5f * kGf;
  f.p(a.n) = 1.0f * kGf;
  f.p(a.e) = f.p(a.w) = 9.0f * kGf;  // side cells do not count
  // Culvert: 2.0 m at its first cell, 1.5 m at its second (outlet control).
  f.p(cart_cell(1, 1)) = 2.0f * kGf;
  f.p(cart_cell(3, 3)) = 1.5f * kGf;
  STRUCT_FLUX();
  const auto& s = struct_def;
  EXPECT_NEAR(s.tgq(1), 0.6 * std::sqrt(2.0 * 9.81 * 0.5), 1e-4);
  EXPECT_GT(s.tgdqup(1), 0.0f);
  EXPECT_FLOAT_EQ(s.tgdqdown(1), -s.tgdqup(1));
  EXPECT_NEAR(s.cvq(1), 1.8335, 2e-3);
  EXPECT_NEAR(s.cvvel(1), 1.8335 / (std::numbers::pi / 4.0), 3e-3);

  // A dry neighbour on a side stops the gate; a dry culvert end stores no discharge.
  f.iwet(a.s) = 0;
  f.iwet(cart_cell(3, 3)) = 0;
  STRUCT_FLUX();
  EXPECT_EQ(s.tgq(1), 0.0f);
  EXPECT_EQ(s.tgdqup(1), 0.0f);
  EXPECT_EQ(s.cvq(1), 0.0f);
  EXPECT_EQ(s.cvdqup(1), 0.0f);

  // A closed gate cell has no discharge.
  f.iwet(a.s) = 1;
  struct_def.tgopen(1) = 0;
  STRUCT_FLUX();
  EXPECT_EQ(s.tgq(1), 0.0f);

  // A gate cell without a neighbour on one side passes nothing (rather than keeping the
  // discharge of an earlier call).
  struct_def.tgopen(1) = 1;
  STRUCT_FLUX();
  ASSERT_GT(s.tgq(1), 0.0f);
  grid_def.idirface(a.c, face_of(a.c, kSouth)) = 0;
  STRUCT_FLUX();
  EXPECT_EQ(s.tgq(1), 0.0f);
  EXPECT_EQ(s.tgdqup(1), 0.0f);
  EXPECT_EQ(s.tgdqdown(1), 0.0f);
}

// ---- Pressure correction ----

TEST(StructHooks, ContinuityTransfersTheDischarge) {
  grid3x3();
  const Around a;
  one_gate({a.c}, kNorth, 1);
  add_culvert(cart_cell(1, 1), cart_cell(3, 3));
  struct_coupling_pattern();
  auto& s = struct_def;
  auto& f = flow_def;
  struct Case {
    float q, dqdown, dqup;
    float su_s, sp_s, su_n, sp_n;  // expected terms of the south (o) and north (d) neighbours
    float cv_dqdown, cv_dqup;      // culvert derivatives (m^2/s) for a discharge 1.5 q
  };
  // Face 10 m. The discharge q* = q + (a_o pp_s + a_d pp_n)/g per metre leaves the south cell
  // and enters the north one: a_o = dq/d(eta_s), a_d = dq/d(eta_n) (dqup and dqdown while q > 0,
  // the other way round while q < 0). The south row: sp += -10 a_o/g, coupling with the north
  // cell -10 a_d/g; the north row: sp += 10 a_d/g, coupling with the south cell 10 a_o/g.
  const Case cases[] = {
      {2.0f, -3.0f, 3.0f, -20.0f, -30.0f / kGf, 20.0f, -30.0f / kGf, -1.0f, 2.0f},
      {-2.0f, 4.0f, -1.0f, 20.0f, -40.0f / kGf, -20.0f, -10.0f / kGf, 1.0f, -2.0f},
  };
  const int c1 = cart_cell(1, 1), c2 = cart_cell(3, 3);
  // The coefficient of pp(j) on the right-hand side of row i from the structures' couplings.
  auto coupling = [&](int i, int j) {
    const auto& L = s.pplinks;
    float w = 0.0f;
    for (int m = L.start(i); m < L.start(i + 1); ++m)
      if (L.col(m) == j) w += L.coef(m);
    return w;
  };
  for (const auto& c : cases) {
    std::fill(f.su.data(), f.su.data() + f.su.size(), 0.0f);
    std::fill(f.sp.data(), f.sp.data() + f.sp.size(), 0.0f);
    s.tgq(1) = c.q;
    s.tgdqdown(1) = c.dqdown;
    s.tgdqup(1) = c.dqup;
    s.cvq(1) = 1.5f * c.q;
    s.cvdqup(1) = c.cv_dqup;
    s.cvdqdown(1) = c.cv_dqdown;
    STRUCT_COEF();
    EXPECT_NEAR(f.su(a.s), c.su_s, 1e-5) << c.q;
    EXPECT_NEAR(f.sp(a.s), c.sp_s, 1e-5) << c.q;
    EXPECT_NEAR(f.su(a.n), c.su_n, 1e-5) << c.q;
    EXPECT_NEAR(f.sp(a.n), c.sp_n, 1e-5) << c.q;
    // each side's row couples with the cell across the gate by the other side's slope
    EXPECT_NEAR(coupling(a.s, a.n), c.q > 0 ? 30.0f / kGf : 10.0f / kGf, 1e-5) << c.q;
    EXPECT_NEAR(coupling(a.n, a.s), c.q > 0 ? 30.0f / kGf : 40.0f / kGf, 1e-5) << c.q;
    for (int side : {a.e, a.w, a.c}) {
      EXPECT_EQ(f.su(side), 0.0f);
      EXPECT_EQ(f.sp(side), 0.0f);
    }
    // Culvert: out of the first cell, into the second; the upstream cell's slope on the first
    // cell's diagonal and in the second cell's coupling with it, the downstream one's the other
    // way round.
    EXPECT_NEAR(f.su(c1), -1.5f * c.q, 1e-5);
    EXPECT_NEAR(f.su(c2), 1.5f * c.q, 1e-5);
    EXPECT_NEAR(f.sp(c1), c.q > 0 ? -2.0f / kGf : -1.0f / kGf, 1e-6);
    EXPECT_NEAR(f.sp(c2), c.q > 0 ? -1.0f / kGf : -2.0f / kGf, 1e-6);
    EXPECT_NEAR(coupling(c1, c2), c.q > 0 ? 1.0f / kGf : 2.0f / kGf, 1e-6);
    EXPECT_NEAR(coupling(c2, c1), c.q > 0 ? 2.0f / kGf : 1.0f / kGf, 1e-6);
    // Transfer: what leaves one side enters the other, for the explicit part and for any
    // correction: the coefficients of each pp(j) over all rows (couplings, and the diagonal
    // source of row j) add up to 0.
    double total = 0.0;
    for (int i = 1; i <= grid_def.ncells; ++i) total += f.su(i);
    EXPECT_NEAR(total, 0.0, 1e-5);
    for (int j = 1; j <= grid_def.ncells; ++j) {
      double column = f.sp(j);
      for (int i = 1; i <= grid_def.ncells; ++i) column += coupling(i, j);
      EXPECT_NEAR(column, 0.0, 1e-6) << "pp of cell " << j << ", q " << c.q;
    }
  }
  // A closed gate adds nothing.
  std::fill(f.su.data(), f.su.data() + f.su.size(), 0.0f);
  s.tgopen(1) = 0;
  s.nculvert = 0;
  STRUCT_COEF();
  EXPECT_EQ(f.su(a.s), 0.0f);
  EXPECT_EQ(f.su(a.n), 0.0f);
}

TEST(StructHooks, RubbleMoundStoresWaterInItsPoresOnly) {
  struct Case {
    float poros;
    int ntlev;
  };
  for (const Case c : {Case{0.4f, 1}, Case{1.0f, 1}, Case{0.4f, 2}}) {
    grid3x3();
    const Around a;
    one_mound({a.c}, c.poros, 0.01f, 0.5f);
    run_def.ntlev = c.ntlev;
    auto& hy = hydro_def;
    hy.ctl = 1.5f;  // three-level weights of wtsch = 1
    hy.ctl1 = 2.0f;
    hy.ctl2 = 0.5f;
    auto& f = flow_def;
    f.p(a.c) = 1.2f * kGf;
    f.p1(a.c) = 1.0f * kGf;
    f.p2(a.c) = 0.9f * kGf;
    // The pressure-correction row's storage: sp = -A/(g dt), su = -A/(g dt) dP with
    // dP = p - p1; with three levels sp = -ctl A/(g dt) (the weight of the new level) and
    // dP = ctl p - ctl1 p1 + ctl2 p2 (0.25 g here). The mound keeps the porosity's share of
    // both.
    const float storage = 100.0f / (kGf * 10.0f);
    const float weight = c.ntlev == 1 ? 1.0f : 1.5f;
    const float dp = c.ntlev == 1 ? 0.2f * kGf : (1.8f - 2.0f + 0.45f) * kGf;
    f.sp(a.c) = -weight * storage;
    f.su(a.c) = -storage * dp;
    STRUCT_COEF();
    EXPECT_NEAR(f.sp(a.c), -c.poros * weight * storage, 1e-5) << c.poros << " " << c.ntlev;
    EXPECT_NEAR(f.su(a.c), -c.poros * storage * dp, 1e-4) << c.poros << " " << c.ntlev;
  }
}

// ---- Momentum ----

TEST(StructHooks, GateJetLossAndDecoupling) {
  struct Case {
    float q;
    float sv_n, sv_s;  // jet terms: north (d side) and south (o side) neighbours
  };
  // Face 10 m, neighbour depth 2 m: L q^2 / h = 10 * 4 / 2 = 20, signed by the face.
  const Case cases[] = {{2.0f, 20.0f, 0.0f}, {-2.0f, 0.0f, -20.0f}};
  for (const auto& c : cases) {
    grid3x3();
    const Around a;
    auto& f = flow_def;
    one_gate({a.c}, kNorth, 1);
    struct_def.tgq(1) = c.q;
    for (int i = 1; i <= grid_def.ncellstot; ++i) {
      f.h(i) = 2.0f;
      for (int k = 1; k <= grid_def.nmaxfaces; ++k) f.acoef(i, k) = 7.0f;
    }
    STRUCT_MOMENTUM();
    EXPECT_NEAR(f.sv(a.n), c.sv_n, 1e-5) << c.q;
    EXPECT_NEAR(f.sv(a.s), c.sv_s, 1e-5) << c.q;
    // Outflow loss L |q| on the component across the face, the coupling to the gate cell
    // moved onto the other component.
    for (int nb : {a.n, a.s}) {
      EXPECT_NEAR(f.spv(nb), -20.0f, 1e-5);
      EXPECT_NEAR(f.spu(nb), -7.0f, 1e-5);
      EXPECT_EQ(f.su(nb), 0.0f);
    }
    for (int nb : {a.e, a.w}) {
      EXPECT_NEAR(f.spu(nb), -20.0f, 1e-5);
      EXPECT_NEAR(f.spv(nb), -7.0f, 1e-5);
      EXPECT_EQ(f.su(nb), 0.0f);  // no jet on side faces
      EXPECT_EQ(f.sv(nb), 0.0f);
    }
    EXPECT_EQ(f.acoef(a.n, face_of(a.n, kSouth)), 0.0f);
    EXPECT_EQ(f.acoef(a.s, face_of(a.s, kNorth)), 0.0f);
    EXPECT_EQ(f.acoef(a.e, face_of(a.e, kWest)), 0.0f);
    EXPECT_EQ(f.acoef(a.n, face_of(a.n, kNorth)), 7.0f);
  }
}

TEST(StructHooks, CulvertOutflowMomentumAlongItsAngle) {
  struct Case {
    float q, angle1, angle2;
    int receiver;  // 1 or 2, 0 for none
    float su, sv;
  };
  // |vel q| = 1.5 * 2 = 3 along the outflow angle of the receiving end.
  const float pi = std::numbers::pi_v<float>;
  const Case cases[] = {
      {2.0f, 0.0f, 1.5f * pi, 2, 0.0f, -3.0f},
      {-2.0f, 0.0f, 1.5f * pi, 1, 3.0f, 0.0f},
      {2.0f, 0.0f, -0.1f, 0, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    grid3x3();
    struct_def = StructDef{};
    const int c1 = cart_cell(1, 1), c2 = cart_cell(3, 3);
    add_culvert(c1, c2, c.angle1, c.angle2);
    struct_def.cvq(1) = c.q;
    struct_def.cvvel(1) = c.q > 0 ? 1.5f : -1.5f;
    STRUCT_MOMENTUM();
    const auto& f = flow_def;
    const int recv = c.receiver == 1 ? c1 : c2, other = c.receiver == 1 ? c2 : c1;
    if (c.receiver == 0) {
      for (int i : {c1, c2}) {
        EXPECT_EQ(f.su(i), 0.0f);
        EXPECT_EQ(f.sv(i), 0.0f);
        EXPECT_EQ(f.spu(i), 0.0f);
      }
      continue;
    }
    EXPECT_NEAR(f.su(recv), c.su, 1e-5) << c.q;
    EXPECT_NEAR(f.sv(recv), c.sv, 1e-5) << c.q;
    EXPECT_NEAR(f.spu(recv), -2.0f, 1e-6);
    EXPECT_NEAR(f.spv(recv), -2.0f, 1e-6);
    EXPECT_EQ(f.su(other), 0.0f);
    EXPECT_EQ(f.spu(other), 0.0f);
  }
}

TEST(StructHooks, WettingGateResistsReverseFlowOnly) {
  // Manning-type resistance uv A g n^2 / h^(1/3): uv 1, A 100, n 0.03, h 8 -> 0.44145.
  const float expected = 1.0f * 100.0f * kGf * 0.03f * 0.03f / std::pow(8.0f, 0.33333f);
  for (bool reverse : {true, false}) {
    grid3x3();
    const Around a;
    auto& f = flow_def;
    one_gate({a.c}, kNorth, 2, 0.0f, 1.0f, 0.05f, 0.03f);
    for (int i = 1; i <= grid_def.ncellstot; ++i) {
      f.h(i) = 8.0f;
      f.uv(i) = 1.0f;
    }
    // The direction is that of the levels at the start of the step; the iterate's, the other
    // way round, does not change it.
    f.p1(a.s) = (reverse ? 1.0f : 1.3f) * kGf;
    f.p1(a.n) = (reverse ? 1.3f : 1.0f) * kGf;
    f.p(a.s) = f.p1(a.n);
    f.p(a.n) = f.p1(a.s);
    STRUCT_MOMENTUM();
    const float want = reverse ? -expected : 0.0f;
    for (int i : {a.c, a.n, a.s}) {
      EXPECT_NEAR(f.spu(i), want, 1e-5) << reverse;
      EXPECT_NEAR(f.spv(i), want, 1e-5) << reverse;
    }
    EXPECT_EQ(f.spu(a.e), 0.0f);
  }
}

TEST(StructHooks, WeirPassesWaterAndSaltWithoutAnOpenFlag) {
  grid3x3();
  const Around a;
  auto& f = flow_def;
  one_weir({a.c}, kEast, 1, 0.8f, 0.4f);
  // 1.0 m west (o side), 0.9 m east, crest at the bed 0: submergence 1 - exp(-0.85).
  f.p(a.w) = 1.0f * kGf;
  f.p(a.e) = 0.9f * kGf;
  sal_def.sal(a.w) = 20.0f;
  STRUCT_FLUX();
  const double q = (1.0 - std::exp(-0.85)) * 0.8 * std::sqrt(9.81);
  EXPECT_NEAR(struct_def.wrq(1), q, 1e-4);
  STRUCT_COEF();
  EXPECT_NEAR(f.su(a.w), -10.0 * q, 1e-3);
  EXPECT_NEAR(f.su(a.e), 10.0 * q, 1e-3);
  STRUCT_SALBND();
  EXPECT_NEAR(brought(sal_def.susal, a.e, sal_def.sal), 10.0 * q * 20.0, 1e-2);
  // Reverse: the second coefficient, negative discharge.
  f.p(a.w) = 0.9f * kGf;
  f.p(a.e) = 1.0f * kGf;
  STRUCT_FLUX();
  EXPECT_NEAR(struct_def.wrq(1), -0.5 * q, 1e-4);
}

TEST(StructHooks, WettingWeirFrictionByFlowDirection) {
  // n = 0.05 along the weir direction, 0.03 against it; uv 1, A 100, h 8.
  struct Case {
    float eta_w, eta_e, n;
  };
  for (const Case c : {Case{1.3f, 1.0f, 0.05f}, Case{1.0f, 1.3f, 0.03f}}) {
    grid3x3();
    const Around a;
    auto& f = flow_def;
    one_weir({a.c}, kEast, 2, 0.05f, 0.03f);
    for (int i = 1; i <= grid_def.ncellstot; ++i) {
      f.h(i) = 8.0f;
      f.uv(i) = 1.0f;
    }
    f.p(a.w) = c.eta_w * kGf;
    f.p(a.e) = c.eta_e * kGf;
    STRUCT_MOMENTUM();
    const float want = -100.0f * kGf * c.n * c.n / std::pow(8.0f, 0.33333f);
    for (int i : {a.c, a.w, a.e}) EXPECT_NEAR(f.spu(i), want, 1e-5) << c.n;
    EXPECT_EQ(f.spu(a.n), 0.0f);
  }
}

TEST(StructHooks, RubbleMoundPorousFlow) {
  grid3x3();
  // Two cells of one mound: the centre and its east neighbour.
  const Around a;
  one_mound({a.c, a.e}, 0.4f, 0.01f, 0.5f);
  auto& f = flow_def;
  for (int i = 1; i <= grid_def.ncellstot; ++i) {
    f.h(i) = f.h1(i) = 2.0f;
    f.uv(i) = 1.0f;
    f.u1(i) = 0.3f;
    f.dpx(i) = 0.01f;
    f.su(i) = 999.0f;
  }
  STRUCT_MOMENTUM();
  // Storage h1 A / dt = 2 * 100 / 10 = 20; su = u1 20 - dpx h A = 6 - 2, the rest dropped.
  EXPECT_NEAR(f.sp0(a.c), -20.0f, 1e-5);
  EXPECT_NEAR(f.su0(a.c), 6.0f, 1e-5);
  EXPECT_NEAR(f.su(a.c), 4.0f, 1e-4);
  // Forchheimer resistance (b uv + a) g h A = 0.51 * 9.81 * 200 in each mound cell, half of it
  // in each outside neighbour per face it shares with the mound.
  const float d = 0.51f * kGf * 200.0f;
  EXPECT_NEAR(f.spu(a.c), -d, 1e-2);
  EXPECT_NEAR(f.spu(a.e), -d, 1e-2);
  EXPECT_NEAR(f.spv(a.w), -0.5f * d, 1e-2);
  EXPECT_NEAR(f.spu(a.n), -0.5f * d, 1e-2);
  EXPECT_NEAR(f.spu(cart_cell(3, 3)), -0.5f * d, 1e-2);
  EXPECT_EQ(f.spu(cart_cell(1, 1)), 0.0f);
  EXPECT_EQ(f.su(a.n), 999.0f);
}

TEST(StructHooks, RubbleMoundThreeLevelStorage) {
  grid3x3();
  const Around a;
  one_mound({a.c}, 0.4f, 0.01f, 0.5f);
  run_def.ntlev = 2;
  run_def.dtime1 = run_def.dtime;  // a step as long as the one before
  hydro_def.ctl1 = 2.0f;
  hydro_def.ctl2 = 0.5f;
  auto& f = flow_def;
  f.h1(a.c) = 2.0f;
  f.h2(a.c) = 1.8f;
  f.u1(a.c) = 0.3f;
  f.u2(a.c) = 0.2f;
  f.v1(a.c) = -0.1f;
  STRUCT_MOMENTUM();
  // T1 = 2 * 2 * 100 / 10 = 40, T2 = 0.5 * 1.8 * 100 / 10 = 9
  EXPECT_NEAR(f.sp0(a.c), 9.0f - 40.0f, 1e-4);
  EXPECT_NEAR(f.su0(a.c), 0.3f * 40.0f - 0.2f * 9.0f, 1e-4);
  EXPECT_NEAR(f.sv0(a.c), -0.1f * 40.0f, 1e-4);
}

TEST(StructHooks, RubbleMoundFacesCarryNoEddyViscosity) {
  grid3x3();
  const Around a;
  one_mound({a.c}, 0.4f, 0.01f, 0.5f);
  auto& visk = flow_def.visk;
  std::fill(visk.data(), visk.data() + visk.size(), 1.0f);
  STRUCT_EDDYVIS();
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(visk(a.c, k), 0.0f);
  EXPECT_EQ(visk(a.n, face_of(a.n, kSouth)), 0.0f);
  EXPECT_EQ(visk(a.e, face_of(a.e, kWest)), 0.0f);
  EXPECT_EQ(visk(a.n, face_of(a.n, kNorth)), 1.0f);
  EXPECT_EQ(visk(a.e, face_of(a.e, kNorth)), 1.0f);
}

TEST(StructHooks, VelocityBesideAnOpenGateKeepsTheFlowStepValue) {
  // The neighbours of the dry gate cell already carry the through-flow velocity (the flow
  // step's velocity bound leaves the face towards the dry cell out).
  for (int open : {1, 0}) {
    grid3x3();
    const Around a;
    one_gate({a.c}, kNorth, 1);
    struct_def.tgopen(1) = open;
    auto& f = flow_def;
    for (int i = 1; i <= grid_def.ncellstot; ++i) {
      f.u(i) = 0.1f;
      f.v(i) = 0.2f;
    }
    STRUCT_FLUXBND();
    for (int nb : {a.n, a.s, a.e, a.w}) {
      EXPECT_FLOAT_EQ(f.v(nb), 0.2f);
      EXPECT_FLOAT_EQ(f.u(nb), 0.1f);
    }
  }
}

// ---- Divergence messages ----

// A 3 x 3 grid of 10 m cells with a gate on the centre cell (factor 50) and a culvert between
// the corners (1,1) and (3,3): a cell at or beside a structure names it with its card line and
// the likely causes; a cell beside neither (the corner (3,1)) names the nearest, the gate, whose
// centre lies diagonally 10 sqrt(2) = 14.1421 m away (the culvert's cells 20 m).
TEST(StructHooks, DivergenceNotesNameTheStructuresAtOrBesideTheCell) {
  grid3x3();
  const Around a;
  one_gate({a.c}, kNorth, 1);
  add_culvert(cart_cell(1, 1), cart_cell(3, 3));
  auto& s = struct_def;
  s.tgcellfac(1) = 50.0f;
  s.tgplace = "  Line 7 of x.zrcards: TIDE_GATE ...";
  s.cvplace = "  Line 9 of x.zrcards: CULVERT_BEGIN";
  run_def.dtime0 = 30.0;
  run_def.rampdur = 0.5;  // a ramp of 60 steps
  auto text = [](int i) {
    std::string t;
    for (const auto& l : struct_divergence_notes(i)) t += l + "\n";
    return t;
  };
  // full-grid numbers (the test grid has no map: the same numbers)
  auto full = [](int i) { return i <= grid_def.idfull.ubound() ? grid_def.idfull(i) : i; };
  const int full_s = full(a.s), full_c = full(a.c);
  const std::string beside_gate = text(a.s);
  EXPECT_NE(beside_gate.find(" Cell " + std::to_string(full_s) +
                             " lies at or beside tide gate 1 (card TIDE_GATE):\n  Line 7 of "
                             "x.zrcards: TIDE_GATE ...\n  Likely causes:\n   - a cell factor far "
                             "from 1: 50 at cell " +
                             std::to_string(full_c) +
                             "\n   - a time step too long for it: 30 s (card HYDRO_TIMESTEP)\n"),
            std::string::npos)
      << beside_gate;
  EXPECT_EQ(beside_gate.find("no ramp"), std::string::npos) << beside_gate;
  // (2,1) is also beside the culvert's first cell
  EXPECT_NE(beside_gate.find("culvert 1 (card CULVERT_BEGIN)"), std::string::npos) << beside_gate;
  const std::string corner = text(cart_cell(1, 1));
  EXPECT_NE(corner.find("lies at or beside culvert 1 (card CULVERT_BEGIN):\n  Line 9 of "
                        "x.zrcards: CULVERT_BEGIN\n"),
            std::string::npos)
      << corner;
  EXPECT_EQ(corner.find("tide gate"), std::string::npos) << corner;
  EXPECT_EQ(corner.find("cell factor"), std::string::npos) << corner;
  const std::string far_corner = text(cart_cell(3, 1));
  EXPECT_EQ(
      far_corner.find(" Cell " + std::to_string(full(cart_cell(3, 1))) +
                      " lies 14.1421 m from tide gate 1, the structure nearest it (card "
                      "TIDE_GATE):\n  Line 7 of x.zrcards: TIDE_GATE ...\n  Likely causes:\n"),
      0u)
      << far_corner;
  EXPECT_EQ(far_corner.find("culvert"), std::string::npos) << far_corner;
  // Without a ramp of two steps or more, no ramp is a likely cause.
  run_def.rampdur = 30.0 / 3600.0;
  EXPECT_NE(text(a.s).find("   - no ramp (no DURATION_RAMP card): the tide gate 1 takes the "
                           "levels on its two sides at once\n"),
            std::string::npos);
  run_def = RunDef{};
}

// The structure nearest a cell beside none: with the gate on (1,2) and the culvert from (2,3) to
// (3,3), the corner (3,1) lies 20 m from the culvert's cell (3,3) and sqrt(20^2 + 10^2) =
// 22.3607 m from the gate; a grid without structures names none.
TEST(StructHooks, DivergenceNotesNameTheNearestStructureWhenNoneIsBesideTheCell) {
  grid3x3();
  one_gate({cart_cell(1, 2)}, kNorth, 1);
  add_culvert(cart_cell(2, 3), cart_cell(3, 3));
  struct_def.cvplace = "  Line 9 of x.zrcards: CULVERT_BEGIN";
  run_def.dtime0 = 30.0;
  const int corner = cart_cell(3, 1);
  const int full = corner <= grid_def.idfull.ubound() ? grid_def.idfull(corner) : corner;
  std::string t;
  for (const auto& l : struct_divergence_notes(corner)) t += l + "\n";
  EXPECT_EQ(t.find(" Cell " + std::to_string(full) +
                   " lies 20 m from culvert 1, the structure nearest it (card CULVERT_BEGIN):\n"
                   "  Line 9 of x.zrcards: CULVERT_BEGIN\n  Likely causes:\n"),
            0u)
      << t;
  EXPECT_EQ(t.find("tide gate"), std::string::npos) << t;
  struct_def = StructDef{};
  EXPECT_TRUE(struct_divergence_notes(corner).empty());
  run_def = RunDef{};
}

// ---- Salt ----

TEST(StructHooks, SaltEntersTheDownstreamSideOnly) {
  grid3x3();
  const Around a;
  one_gate({a.c}, kNorth, 1);
  add_culvert(cart_cell(1, 1), cart_cell(3, 3));
  auto& s = struct_def;
  auto& f = flow_def;
  auto& sal = sal_def.sal;
  auto& susal = sal_def.susal;
  sal(a.s) = 30.0f;  // o side
  sal(cart_cell(1, 1)) = 30.0f;
  s.tgq(1) = 2.0f;
  s.cvq(1) = 2.0f;
  for (int i = 1; i <= grid_def.ncellstot; ++i)
    for (int k = 1; k <= 4; ++k) f.acoef(i, k) = 5.0f;
  STRUCT_SALBND();
  // Gate, face 10 m: the d-side neighbour gains 2 * 30 * 10 and its sp falls by 2 * 10.
  EXPECT_NEAR(brought(susal, a.n, sal), 600.0f, 1e-3);
  EXPECT_NEAR(f.sp(a.n), -20.0f, 1e-5);
  EXPECT_EQ(brought(susal, a.s, sal), 0.0f);
  EXPECT_EQ(f.sp(a.s), 0.0f);
  EXPECT_EQ(f.acoef(a.n, face_of(a.n, kSouth)), 0.0f);
  EXPECT_EQ(f.acoef(a.s, face_of(a.s, kNorth)), 0.0f);
  EXPECT_EQ(f.acoef(a.e, face_of(a.e, kWest)), 5.0f);
  // Culvert: the second cell receives 2 m^3/s at 30 ppt.
  EXPECT_NEAR(brought(susal, cart_cell(3, 3), sal), 60.0f, 1e-4);
  EXPECT_NEAR(f.sp(cart_cell(3, 3)), -2.0f, 1e-6);
  EXPECT_EQ(f.sp(cart_cell(1, 1)), 0.0f);
}

TEST(StructHooks, UniformSaltStaysUniformWithTransfer) {
  // Rows of still water (storage only, face coefficients zero): with a uniform salinity every
  // row's own solution su / (-sp) must stay the uniform value whatever the transfer does.
  for (float q : {2.0f, -2.0f}) {
    grid3x3();
    one_gate({cart_cell(2, 2)}, kNorth, 1);
    add_culvert(cart_cell(1, 1), cart_cell(3, 3));
    struct_def.tgq(1) = q;
    struct_def.cvq(1) = q;
    auto& f = flow_def;
    const float storage = 100.0f * 1.0f / 10.0f;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      sal_def.sal(i) = 30.0f;
      f.sp(i) = -storage;
      sal_def.susal(i) = storage * 30.0f;
    }
    STRUCT_SALBND();
    for (int i = 1; i <= grid_def.ncells; ++i)
      EXPECT_NEAR(brought(sal_def.susal, i, sal_def.sal) / -f.sp(i), 30.0f, 1e-4)
          << "cell " << i << " q " << q;
  }
}

// What leaves one cell through a structure enters the other, at the values the solve finds. The
// terms are assembled with the salinity or concentration the step starts from, then read at the
// values of a later iteration, which differ where the water leaves as well as where it enters.
// The rate at which the structure changes what cell i holds, at values phi,
//   T_i = su_i + sp_i phi_i + sum_m b_m phi_m + w_i phi_i,
// (b_m the row's couplings across the structure, w_i the water the structure moves into cell i
// in m^3/s, which the advective salinity rows leave to the flow's continuity; the conservative
// concentration rows write the transfer whole, w_i = 0 there) is -Q phi in the cell the water
// leaves and +Q phi in the one it enters, Q the water it moves and phi the value of the cell it
// leaves (times that side's suspended share X for sediment): the T_i sum to 0.
TEST(StructHooks, WhatLeavesACellThroughAStructureEntersTheOtherAtTheSolvedValues) {
  grid3x3();  // the cell numbers of the 3 x 3 grid
  const Around a;
  const int c1 = cart_cell(1, 1), c2 = cart_cell(3, 3);
  // Gate cell over two half-width cells on its o side (south), one cell on its d side:
  // s1 (0..5 m) and s2 (5..10 m) at y 0..10, the gate at y 10..20, n at y 20..30.
  const int s1 = 1, s2 = 2, n = 4;
  auto split_grid = [] {
    test::make_rect_grid({{0, 0, 5, 10}, {5, 0, 5, 10}, {0, 10, 10, 10}, {0, 20, 10, 10}}, true);
    size_state();
    one_gate({3}, kNorth, 1);
  };
  struct Value {
    int cell;
    float start, solved, x;  // value at the start and in the solve; suspended share
  };
  struct Row {
    int cell;
    double water_in, rate;  // w_i (m^3/s) and T_i, by hand
  };
  struct Case {
    const char* name;
    bool sediment;
    std::function<void()> build;  // grid, structure and its discharge
    std::vector<Value> values;
    std::vector<Row> rows;  // every other cell: w = 0, T = 0
  };
  const Case cases[] = {
      // 2 m^2/s over 10 m: 20 m^3/s at 25 ppt, 500 ppt m^3/s
      {"gate flowing its way",
       false,
       [&] {
         grid3x3();
         one_gate({a.c}, kNorth, 1);
         struct_def.tgq(1) = 2.0f;
       },
       {{a.s, 30, 25, 1}, {a.n, 0, 4, 1}},
       {{a.s, -20, -500}, {a.n, 20, 500}}},
      {"gate flowing against its direction",
       false,
       [&] {
         grid3x3();
         one_gate({a.c}, kNorth, 1);
         struct_def.tgq(1) = -2.0f;
       },
       {{a.n, 30, 25, 1}, {a.s, 0, 4, 1}},
       {{a.n, -20, -500}, {a.s, 20, 500}}},
      // 1.5 m^2/s westward over 10 m: 15 m^3/s at 25 ppt
      {"weir flowing against its direction",
       false,
       [&] {
         grid3x3();
         one_weir({a.c}, kEast, 1, 0.6f, 0.6f);
         struct_def.wrq(1) = -1.5f;
       },
       {{a.e, 30, 25, 1}, {a.w, 0, 4, 1}},
       {{a.e, -15, -375}, {a.w, 15, 375}}},
      {"culvert flowing from its second cell",
       false,
       [&] {
         grid3x3();
         struct_def = StructDef{};
         add_culvert(c1, c2);
         struct_def.cvq(1) = -2.0f;
       },
       {{c2, 30, 25, 1}, {c1, 0, 4, 1}},
       {{c2, -2, -50}, {c1, 2, 50}}},
      // s1 and s2 each give 2 x 5 = 10 m^3/s, at 10 and 30 ppt: 400 ppt m^3/s into n
      {"gate over two cells flowing its way",
       false,
       [&] {
         split_grid();
         struct_def.tgq(1) = 2.0f;
       },
       {{s1, 25, 10, 1}, {s2, 25, 30, 1}, {n, 0, 4, 1}},
       {{s1, -10, -100}, {s2, -10, -300}, {n, 20, 400}}},
      {"gate over two cells flowing against its direction",
       false,
       [&] {
         split_grid();
         struct_def.tgq(1) = -2.0f;
       },
       {{n, 30, 25, 1}, {s1, 0, 4, 1}, {s2, 0, 8, 1}},
       {{n, -20, -500}, {s1, 10, 250}, {s2, 10, 250}}},
      // 20 m^3/s of water at 1.5 kg/m^3, of which the share 0.6 moves in suspension: 18 kg/s
      {"gate carrying sediment against its direction",
       true,
       [&] {
         grid3x3();
         one_gate({a.c}, kNorth, 1);
         struct_def.tgq(1) = -2.0f;
       },
       {{a.n, 1.0f, 1.5f, 0.6f}, {a.s, 0.0f, 0.5f, 0.6f}},
       {{a.n, -20, -18}, {a.s, 20, 18}}},
      // the o side's share (1 x 0.2 + 3 x 0.6) / (1 + 3) = 0.5 at the start values; 10 m^3/s
      // from each cell at 2 and 4 kg/m^3: 10 and 20 kg/s
      {"gate over two cells carrying sediment",
       true,
       [&] {
         split_grid();
         struct_def.tgq(1) = 2.0f;
       },
       {{s1, 1.0f, 2.0f, 0.2f}, {s2, 3.0f, 4.0f, 0.6f}, {n, 0.0f, 0.5f, 0.6f}},
       {{s1, -10, -10}, {s2, -10, -20}, {n, 20, 30}}},
      {"culvert carrying sediment",
       true,
       [&] {
         grid3x3();
         struct_def = StructDef{};
         add_culvert(c1, c2);
         struct_def.cvq(1) = 2.0f;
       },
       {{c1, 1.5f, 1.0f, 0.6f}, {c2, 0.0f, 0.5f, 0.6f}},
       {{c1, -2, -1.2}, {c2, 2, 1.2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.build();
    auto& sd = sed_def;
    auto& phi = c.sediment ? sd.Ctk.column(1) : sal_def.sal;
    const auto& su = c.sediment ? flow_def.su : sal_def.susal;
    for (const Value& v : c.values) {
      phi(v.cell) = v.start;
      sd.fracsusk(v.cell, 1) = v.x;
    }
    if (c.sediment)
      STRUCT_SEDCOEF(1);
    else
      STRUCT_SALBND();
    for (const Value& v : c.values) phi(v.cell) = v.solved;
    double sum = 0.0;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      double w = 0.0, expected = 0.0;
      for (const Row& r : c.rows)
        if (r.cell == i) {
          w = r.water_in;
          expected = r.rate;
        }
      const double t =
          brought(su, i, phi) + flow_def.sp(i) * phi(i) + (c.sediment ? 0.0 : w) * phi(i);
      EXPECT_NEAR(t, expected, 1e-4)
          << "cell " << i << ": su " << su(i) << ", sp " << flow_def.sp(i) << ", value " << phi(i);
      sum += t;
    }
    EXPECT_NEAR(sum, 0.0, 1e-4);
  }
}

// ---- Sediment ----

TEST(StructHooks, CulvertCarriesTheSuspendedShare) {
  grid3x3();
  struct_def = StructDef{};
  const int c1 = cart_cell(1, 1), c2 = cart_cell(3, 3);
  add_culvert(c1, c2);
  auto& sd = sed_def;
  auto& f = flow_def;
  struct Case {
    float q;
    int from, to;
  };
  for (const Case c : {Case{2.0f, c1, c2}, Case{-2.0f, c2, c1}}) {
    std::fill(f.su.data(), f.su.data() + f.su.size(), 0.0f);
    std::fill(f.sp.data(), f.sp.data() + f.sp.size(), 0.0f);
    sd.Ctk(c.from, 1) = 1.5f;
    sd.fracsusk(c.from, 1) = 0.6f;
    struct_def.cvq(1) = c.q;
    STRUCT_SEDCOEF(1);
    // Receiving: C X Q = 1.5 * 0.6 * 2; leaving: the same, X Q = 1.2 on the diagonal (the
    // share 1 - X stays behind).
    EXPECT_NEAR(brought(f.su, c.to, sd.Ctk.column(1)), 1.8f, 1e-6) << c.q;
    EXPECT_EQ(f.sp(c.to), 0.0f) << c.q;
    EXPECT_NEAR(f.sp(c.from), -1.2f, 1e-6) << c.q;
    EXPECT_EQ(brought(f.su, c.from, sd.Ctk.column(1)), 0.0f) << c.q;
  }
}

TEST(StructHooks, GateCarriesTheSuspendedShareOfTheUpstreamSide) {
  // Gate cell over two half-width cells on its o side (south), one cell on its d side.
  //      +-----------+
  //      |     n     |   y 20..30
  //      +-----------+
  //      |   gate    |   y 10..20, direction north
  //      +-----+-----+
  //      |  s1 | s2  |   y 0..10, faces of 5 m
  //      +-----+-----+
  test::make_rect_grid({{0, 0, 5, 10}, {5, 0, 5, 10}, {0, 10, 10, 10}, {0, 20, 10, 10}}, true);
  size_state();
  const int s1 = 1, s2 = 2, gate = 3, n = 4;
  one_gate({gate}, kNorth, 1);
  auto& sd = sed_def;
  auto& f = flow_def;
  sd.Ctk(s1, 1) = 1.0f;
  sd.fracsusk(s1, 1) = 0.2f;
  sd.Ctk(s2, 1) = 3.0f;
  sd.fracsusk(s2, 1) = 0.6f;
  struct_def.tgq(1) = 2.0f;
  STRUCT_SEDCOEF(1);
  // o side: mean C = 2, weighted X = (0.2 + 1.8) / 4 = 0.5; into n over 10 m: 2 * 0.5 * 10 * 2.
  EXPECT_NEAR(brought(f.su, n, sd.Ctk.column(1)), 20.0f, 1e-4);
  EXPECT_EQ(f.sp(n), 0.0f);
  // Each o-side cell gives its face's share of the suspended load, 5 * 2 * 0.5 on its diagonal.
  EXPECT_NEAR(f.sp(s1), -5.0f, 1e-5);
  EXPECT_NEAR(f.sp(s2), -5.0f, 1e-5);
  EXPECT_EQ(brought(f.su, s1, sd.Ctk.column(1)), 0.0f);

  // Flow reversed with no sediment on the d side: the o side receives nothing.
  std::fill(f.su.data(), f.su.data() + f.su.size(), 0.0f);
  struct_def.tgq(1) = -2.0f;
  STRUCT_SEDCOEF(1);
  EXPECT_EQ(brought(f.su, s1, sd.Ctk.column(1)), 0.0f);
  EXPECT_EQ(brought(f.su, s2, sd.Ctk.column(1)), 0.0f);
}

// Every cell of a gate or weir, of either kind, open or shut, wet or dry, holds its bed; a
// rubble-mound cell is open to water and sand by its porosity; the other cells are left as they
// were.
TEST(StructHooks, CellsWhoseBedTheStructuresHoldOrRaise) {
  struct Case {
    const char* name;
    void (*make)(int cell);
    int held;     // held(cell)
    float pores;  // pores(cell)
  };
  const Case cases[] = {
      {"shut wetting gate",
       [](int c) {
         one_gate({c}, kNorth, 2);
         struct_def.tgopen(1) = 0;
       },
       1, 1.0f},
      {"discharge-formula weir", [](int c) { one_weir({c}, kNorth, 1, 0.3f, 0.3f); }, 1, 1.0f},
      {"rubble mound, porosity 0.4", [](int c) { one_mound({c}, 0.4f, 0.01f, 0.5f); }, 0, 0.4f},
      {"rubble mound, porosity 0.2", [](int c) { one_mound({c}, 0.2f, 0.01f, 0.5f); }, 0, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid3x3();
    const int cell = cart_cell(2, 2);
    c.make(cell);
    const int nt = grid_def.ncellstot;
    Array1<int> held(nt, 0);
    Array1<float> pores(nt, 1.0f);
    STRUCT_SED_BED_CELLS(held, pores);
    for (int i = 1; i <= nt; ++i) {
      SCOPED_TRACE("cell " + std::to_string(i));
      EXPECT_EQ(held(i), i == cell ? c.held : 0);
      EXPECT_EQ(pores(i), i == cell ? c.pores : 1.0f);
    }
  }
}

// The bed change of a gate's cells is kept at 0, also while the gate is shut; that of a
// rubble mound's cells stays the sand's thickness as on open bed (the bed elevation takes the
// rise of the pores, see the sediment step), as does every other cell's.
TEST(StructHooks, BedHeldAtGatesAndLeftAsSandInMounds) {
  grid3x3(2);
  const Around a;
  auto& sd = sed_def;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    sd.dzb(i) = 0.02f;
    sd.dzbk(i, 1) = 0.01f;
    sd.dzbk(i, 2) = 0.01f;
  }
  one_gate({a.c}, kNorth, 1);
  struct_def.tgopen(1) = 0;
  STRUCT_SEDBED();
  EXPECT_EQ(sd.dzb(a.c), 0.0f);
  EXPECT_EQ(sd.dzbk(a.c, 1), 0.0f);
  EXPECT_EQ(sd.dzbk(a.c, 2), 0.0f);
  EXPECT_EQ(sd.dzb(a.n), 0.02f);
  one_mound({a.e}, 0.4f, 0.01f, 0.5f);
  STRUCT_SEDBED();
  EXPECT_EQ(sd.dzb(a.e), 0.02f);
  EXPECT_EQ(sd.dzbk(a.e, 1), 0.01f);
}

TEST(StructHooks, HardBottomRaisedToTheSill) {
  grid3x3();
  one_gate({cart_cell(1, 2), cart_cell(2, 2)}, kNorth, 1, -2.0f);
  auto& hardbot = sed_def.hardbot;
  hardbot(cart_cell(1, 2)) = -5.0f;
  hardbot(cart_cell(2, 2)) = -1.0f;
  hardbot(cart_cell(3, 2)) = -5.0f;
  STRUCT_HARDBOTTOM();
  EXPECT_EQ(hardbot(cart_cell(1, 2)), -2.0f);
  EXPECT_EQ(hardbot(cart_cell(2, 2)), -1.0f);
  EXPECT_EQ(hardbot(cart_cell(3, 2)), -5.0f);
}

}  // namespace
}  // namespace zor
