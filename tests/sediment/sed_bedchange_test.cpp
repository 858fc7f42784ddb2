// Bed change of the sediment step on a few independent cells: the single-size Exner balance
// against hand values (also where the capacity is limited by the sediment above a hard
// bottom), the graded-bed change against the per-class balances it solves, the mixing-layer
// fractions (floor, scaling, equal fractions after total erosion, the exchange fractions by
// the sign of the exchange), and the layer bookkeeping under the mixing layer in each of its
// cases with the per-class volume balance of the bed, the load a drying cell lays on its bed;
// results do not depend on the number of threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "boundary/bnd_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "support/sed_conc_grid.h"
#include "support/sed_layer_values.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Bulk density of the bed rho_s (1 - n) with rho_s 2650 kg/m^3 and porosity 0.4.
constexpr double kBedChgBulk = 1590.0;

// Thicknesses of the five layers of the graded cells below (m), the mixing layer first.
constexpr float kFiveLayers[5] = {0.1f, 0.2f, 0.2f, 0.3f, 0.4f};

class BedChange : public ::testing::Test {
 public:
  void SetUp() override {
    saved_threads = omp_get_max_threads();
    grid_def = GridDef{};
    flow_def = FlowDef{};
    run_def = RunDef{};
    sed_def = SedDef{};
  }
  void TearDown() override { omp_set_num_threads(saved_threads); }

  // n wet cells (and two ghost cells) of 100 m^2 with ns classes and nl layers; every array
  // the bed change reads or writes, dt 60 s, morfac 5, rho_s 2650 kg/m^3, porosity 0.4. The
  // layers are given in db, db1, pbk and pbk1 (test::sed_layers_from_test_values takes them
  // into the layers' state); the sorting's rows of its threads are sized as the set-up sizes
  // them, for the thread count of the call.
  static void cells(int n, int ns, int nl) {
    auto& g = grid_def;
    g.ncells = n;
    g.ncellstot = n + 2;
    const int nt = g.ncellstot;
    g.areap.resize(nt, 100.0f);
    flow_def.iwet.resize(nt, 1);
    // The previous level as the flow keeps it: no cell was wet, so none dries in the step.
    flow_def.iwet1.resize(nt, 0);
    flow_def.h1.resize(nt, 1.0f);
    // the water held then, 1 m over the bed at the datum
    flow_def.p1.resize(nt, kGrav);
    sed_def.zb1.resize(nt, 0.0f);
    run_def.dtime = 60.0;
    auto& s = sed_def;
    s.nsed = ns;
    s.nlay = nl;
    s.singlesize = ns == 1;
    s.rhosed = 2650.0f;
    s.poros = 0.4f;
    s.solidfrac = 0.6f;
    s.morfac = 5.0f;
    s.wsfall.resize(ns, 0.01f);
    s.alphat.resize(nt, 1.0f);
    s.dzb.resize(nt, 0.0f);
    for (auto* a : {&s.Ctk, &s.Ctk1, &s.Ctkstar, &s.Sb, &s.Sres, &s.dzbk, &s.pbk1})
      a->resize(nt, ns, 0.0f);
    s.btk1.resize(nt, ns, 1.0f);
    s.pbkwork.resize(nt, ns, 0.0);
    s.pbk.resize(nt, ns, nl, 1.0f / static_cast<float>(ns));
    s.db.resize(nt, nl, 0.1f);
    s.db1.resize(nt, nl, 0.1f);
    s.errpbk = 0.0f;
    if (ns > 1) sed_sortwork_fit();
  }

  // n cells of two classes under five layers of kFiveLayers (now and at the previous level),
  // layer 2 kept between 0.01 and 0.5 m, a deposit beyond 0.025 m a layer of its own.
  static void five_layer_cells(int n) {
    cells(n, 2, 5);
    auto& s = sed_def;
    s.dbmin = 0.01f;
    s.dbmax = 0.5f;
    s.dbmid = 0.025f;
    for (int i = 1; i <= n; ++i)
      for (int l = 1; l <= 5; ++l) s.db(i, l) = s.db1(i, l) = kFiveLayers[l - 1];
  }

  int saved_threads = 1;
};

// ---- Single-size bed ----

TEST_F(BedChange, SingleSizeExnerBalanceByHand) {
  // X / c = morfac dt / (rho_s (1 - n)) = 300 / 1590 s m^3/kg; w_s 0.01 m/s.
  struct Case {
    const char* what;
    float C, Cstar, alphat, Sb;
    int wet;
    double dzb;
  };
  const std::vector<Case> cases = {
      {"at capacity", 0.5f, 0.5f, 2.0f, 0.0f, 1, 0.0},
      {"at a high capacity", 150.0f, 150.0f, 7.0f, 0.0f, 1, 0.0},
      // (2 x 0.01 x (0.3 - 0.5) + 0.001) x 300 / 1590 = -0.9 / 1590
      {"erosion with a bed source", 0.3f, 0.5f, 2.0f, 0.001f, 1, -0.9 / 1590.0},
      // 0.5 x 0.01 x (1.2 - 0.2) x 300 / 1590 = 1.5 / 1590
      {"deposition", 1.2f, 0.2f, 0.5f, 0.0f, 1, 1.5 / 1590.0},
      // A dry cell changes as a wet one: its coefficient is normally 0.
      {"dry, coefficient given", 1.2f, 0.2f, 0.5f, 0.0f, 0, 1.5 / 1590.0},
      {"dry, coefficient 0", 1.2f, 0.2f, 0.0f, 0.0f, 0, 0.0},
  };
  const int n = static_cast<int>(cases.size());
  cells(n, 1, 1);
  auto& s = sed_def;
  for (int i = 1; i <= n; ++i) {
    const Case& c = cases[static_cast<std::size_t>(i - 1)];
    s.Ctk(i, 1) = c.C;
    s.Ctkstar(i, 1) = c.Cstar;
    s.alphat(i) = c.alphat;
    s.Sb(i, 1) = c.Sb;
    flow_def.iwet(i) = c.wet;
    s.dzb(i) = 99.0f;
  }
  BEDCHANGE();
  for (int i = 1; i <= n; ++i) {
    const Case& c = cases[static_cast<std::size_t>(i - 1)];
    if (c.dzb == 0.0)
      EXPECT_EQ(s.dzb(i), 0.0f) << c.what;
    else
      EXPECT_NEAR(s.dzb(i), c.dzb, 1e-6 * std::fabs(c.dzb)) << c.what;
  }
  EXPECT_EQ(s.dzb(n + 1), 0.0f) << "ghost cells are not computational cells";
}

// The flow's previous level for the cells of cells(): every cell wet before, 1 m deep, with
// btk1 1 and no suspended sediment.
void bedchg_previous_level() {
  const int nt = grid_def.ncellstot, ns = sed_def.nsed;
  flow_def.iwet1.resize(nt, 1);
  flow_def.h1.resize(nt, 1.0f);
  flow_def.p1.resize(nt, kGrav);
  sed_def.zb1.resize(nt, 0.0f);
  sed_def.Ctk1.resize(nt, ns, 0.0f);
  sed_def.btk1.resize(nt, ns, 1.0f);
}

// A cell that dries in the step (wet at the previous level, dry now) lays the load its water
// held, h1 C1 / b1 per unit area, on its bed, scaled like every exchange with the bed by
// morfac: dzb = morfac h1 C1 / (b1 rho_s (1 - n)) = 5 h1 C1 / (b1 1590). Other cells change as
// before: a cell dry at both levels not at all, a cell that has just wetted by its exchange.
TEST_F(BedChange, SingleSizeCellThatDriesLaysItsLoadOnTheBed) {
  struct Case {
    const char* what;
    int wet, wet_before;
    float h1, C1, b1, C, Cstar, alphat;
    double dzb;
  };
  const std::vector<Case> cases = {
      // 5 x 0.4 x 2.65 / 0.5 / 1590 = 10.6 / 1590
      {"dries", 0, 1, 0.4f, 2.65f, 0.5f, 0.0f, 0.0f, 0.0f, 10.6 / 1590.0},
      {"dries with clear water", 0, 1, 0.4f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0},
      {"dry at both levels", 0, 0, 0.05f, 2.65f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0},
      // The exchange alone: 0.5 x 0.01 x (1.2 - 0.2) x 300 / 1590 = 1.5 / 1590.
      {"has just wetted", 1, 0, 0.05f, 2.65f, 0.5f, 1.2f, 0.2f, 0.5f, 1.5 / 1590.0},
      {"wet at both levels", 1, 1, 0.4f, 2.65f, 0.5f, 1.2f, 0.2f, 0.5f, 1.5 / 1590.0},
  };
  const int n = static_cast<int>(cases.size());
  cells(n, 1, 1);
  bedchg_previous_level();
  auto& s = sed_def;
  for (int i = 1; i <= n; ++i) {
    const Case& c = cases[static_cast<std::size_t>(i - 1)];
    flow_def.iwet(i) = c.wet;
    flow_def.iwet1(i) = c.wet_before;
    flow_def.h1(i) = c.h1;
    flow_def.p1(i) = kGrav * c.h1;
    s.Ctk1(i, 1) = c.C1;
    s.btk1(i, 1) = c.b1;
    s.Ctk(i, 1) = c.C;
    s.Ctkstar(i, 1) = c.Cstar;
    s.alphat(i) = c.alphat;
  }
  BEDCHANGE();
  for (int i = 1; i <= n; ++i) {
    const Case& c = cases[static_cast<std::size_t>(i - 1)];
    EXPECT_NEAR(s.dzb(i), c.dzb, 1e-6 * std::fabs(c.dzb)) << c.what;
  }
}

// A dry cell that a river fills through the open face of a string lays the sand that water
// brings on its bed: R = -F C_g / A (kg/m^2/s) with C_g the ghost's concentration, scaled by
// morfac like every exchange, dzb = 5 x 60 x R / 1590. Four string cells of 100 m^2, each with
// its east face open to a ghost holding 1.5 kg/m^3: a dry cell taking 2 m^3/s (R = 0.03,
// dzb = 9 / 1590); a dry cell whose face lets water out (nothing); a wet cell taking 2 m^3/s,
// whose row takes the sand into its water (nothing on the bed; a value left from an earlier
// step, when it was dry, is cleared); a dry cell taking 2 m^3/s of clear water (nothing).
TEST_F(BedChange, DryCellARiverFillsLaysTheSandItBringsOnTheBed) {
  struct Case {
    const char* what;
    int wet;
    float flux, C_ghost;
    double dzb;
  };
  const Case cases[] = {
      {"dry, water entering", 0, -2.0f, 1.5f, 5.0 * 60.0 * 2.0 * 1.5 / 100.0 / kBedChgBulk},
      {"dry, water leaving", 0, 2.0f, 1.5f, 0.0},
      {"wet, water entering", 1, -2.0f, 1.5f, 0.0},
      {"dry, clear water entering", 0, -2.0f, 0.0f, 0.0},
  };
  constexpr int n = 4, kEast = 2;
  cells(n, 1, 1);
  auto& g = grid_def;
  g.ncellstot = 2 * n;
  g.nmaxfaces = 4;
  const int nt = g.ncellstot;
  g.areap.resize(nt, 100.0f);
  g.cell2cell.resize(nt, 4, 0);
  flow_def.flux.resize(nt, 4, 0.0f);
  flow_def.iwet.resize(nt, 0);
  bedchg_previous_level();
  flow_def.iwet1.fill(0);  // none dries in the step
  auto& s = sed_def;
  for (auto* a : {&s.Ctk, &s.Ctkstar, &s.Sb, &s.Sres, &s.dzbk}) a->resize(nt, 1, 0.0f);
  s.inflow_laid.resize(nt, 1, 0.0f);
  s.inflow_laid(3, 1) = 7.0f;  // left from a step when cell 3 was dry
  s.alphat.resize(nt, 0.0f);
  s.dzb.resize(nt, 0.0f);
  bnd_def = BndDef{};
  for (int i = 1; i <= n; ++i) {
    const Case& c = cases[i - 1];
    g.cell2cell(i, kEast) = n + i;
    test::add_string(i, kEast);
    flow_def.iwet(i) = c.wet;
    flow_def.flux(i, kEast) = c.flux;
    s.Ctk(n + i, 1) = c.C_ghost;
  }
  sed_inflow_onto_dry_cells(1);
  BEDCHANGE();
  for (int i = 1; i <= n; ++i) {
    const Case& c = cases[i - 1];
    EXPECT_NEAR(s.dzb(i), c.dzb, 1e-6 * c.dzb) << c.what;
  }
  EXPECT_EQ(s.inflow_laid(3, 1), 0.0f);
}

TEST_F(BedChange, CapacityOfTheSedimentAboveAHardBottomStopsErosionThere) {
  // The capacity the concentration equation uses where a hard bottom lies under the bed is
  // at most the sediment above the hard bottom spread over the step,
  //   avail = rho_s (1 - n) (zb - zh) / (max(morfac, 1) dt alpha_t w_s) + C,
  // and never below 0. With that capacity the bed erodes down to the hard bottom and no further.
  cells(3, 1, 1);
  auto& s = sed_def;
  s.morfac = 2.0f;
  run_def.dtime = 30.0;
  s.wsfall(1) = 0.02f;
  const float zh = -1.002f;
  const float zb1[3] = {-1.0f, -1.0f, -1.003f};  // 2 mm of sediment, 2 mm, exposed
  const float cap[3] = {10.0f, 1.0f, 10.0f};
  for (int i = 1; i <= 3; ++i) {
    s.Ctk(i, 1) = 0.1f;
    const double avail = kBedChgBulk * (zb1[i - 1] - zh) / (2.0 * 30.0 * 1.0 * 0.02) + 0.1;
    s.Ctkstar(i, 1) = static_cast<float>(std::max(0.0, std::min<double>(cap[i - 1], avail)));
  }
  BEDCHANGE();
  // avail = 1590 x 0.002 / 1.2 + 0.1 = 2.75 < 10: down to the hard bottom exactly.
  EXPECT_NEAR(zb1[0] + s.dzb(1), zh, 1e-6);
  // The capacity 1 is below avail: 0.02 x (0.1 - 1) x 60 / 1590, above the hard bottom.
  EXPECT_NEAR(s.dzb(2), -0.018 * 60.0 / 1590.0, 1e-9);
  EXPECT_GT(zb1[1] + s.dzb(2), zh);
  // Exposed hard bottom: capacity 0, the cell only takes sediment in.
  EXPECT_NEAR(s.dzb(3), 0.002 * 60.0 / 1590.0, 1e-9);
}

// ---- Graded bed: bed change and sorting of the mixing layer ----

// Up to three classes of one material in a cell; the bottom of the mixing layer moves by
// e = d - d0 - dzb with dzb as found on entry.
struct BedChgMix {
  float d, d0, dzb_entry, alphat;
  std::array<float, 3> q, pbk1, pbk2, C, Cstar, Sb;
};

void bedchg_put(int i, const BedChgMix& m) {
  auto& s = sed_def;
  s.db(i, 1) = m.d;
  s.db1(i, 1) = m.d0;
  s.dzb(i) = m.dzb_entry;
  s.alphat(i) = m.alphat;
  for (int k = 1; k <= s.nsed; ++k) {
    const auto K = static_cast<std::size_t>(k - 1);
    s.pbk(i, k, 1) = m.q[K];
    s.pbk1(i, k) = m.pbk1[K];
    s.pbk(i, k, 2) = m.pbk2[K];
    s.Ctk(i, k) = m.C[K];
    s.Ctkstar(i, k) = m.Cstar[K];
    s.Sb(i, k) = m.Sb[K];
  }
}

TEST_F(BedChange, UniformMixtureChangesLikeOneSize) {
  // Every class in the same proportion q in the bed, the water (C q) and the capacity (R q),
  // with the same fall velocity: the bed changes as a single size by
  //   dzb = X w (C - R) / c = 300 x 0.02 x (0.4 - 1.0) / 1590,
  // each class by q dzb, and the fractions stay q. Cell 1 starts from dzb 0, cell 2 from the
  // result (the converged state, in which the mixing layer takes layer-2 material).
  cells(2, 3, 5);
  auto& s = sed_def;
  const std::array<float, 3> q = {0.2f, 0.3f, 0.5f};
  const double dzb = 300.0 * 0.02 * (0.4 - 1.0) / kBedChgBulk;
  for (int i = 1; i <= 2; ++i) {
    BedChgMix m{0.02f, 0.02f, i == 1 ? 0.0f : static_cast<float>(dzb), 2.0f, q, q, q, {}, {}, {}};
    for (std::size_t k = 0; k < 3; ++k) {
      m.C[k] = 0.4f * q[k];
      m.Cstar[k] = 1.0f * q[k];
    }
    bedchg_put(i, m);
  }
  test::sed_layers_from_test_values();
  BEDCHANGESORT();
  for (int i = 1; i <= 2; ++i) {
    EXPECT_NEAR(s.dzb(i), dzb, 1e-6 * std::fabs(dzb)) << "cell " << i;
    for (int k = 1; k <= 3; ++k) {
      const auto K = static_cast<std::size_t>(k - 1);
      EXPECT_NEAR(s.dzbk(i, k), q[K] * dzb, 1e-6 * std::fabs(dzb))
          << "cell " << i << " class " << k;
      EXPECT_NEAR(s.pbk(i, k, 1), q[K], 1e-6) << "cell " << i << " class " << k;
    }
  }
  EXPECT_LT(s.errpbk, 1e-6f);
}

TEST_F(BedChange, GradedBedSolvesEachClassBalanceWithTheMixingLayer) {
  // Three classes of different fall velocity, capacity and bed source in a mixing layer that
  // thickens from 0.015625 to 0.03125 m. With X = morfac dt, c = rho_s (1 - n), each class k
  // must satisfy its Exner balance with the capacity proportional to its new fraction f_k,
  //   c dzb_k = X ( alpha_t w_k (C_k - r_k f_k) + S_b,k ),  r_k = C*_k / q_k,
  // and the mixing layer's balance
  //   d f_k = p_k (d - d0 - dzb) + pbk1_k d0 + dzb_k,  dzb = sum of dzb_k,
  // p the fractions of the material crossing the bottom of the mixing layer: pbk1 when that
  // bottom rises or stays (e = d - d0 - dzb_entry <= 0, dzb as found on entry), layer 2 when
  // it falls. The stored fractions are (g + q) / 2 with g = (p e + pbk1 d0 + dzb_k) / d (the
  // crossing from the dzb on entry), floored at 1e-20 and scaled to sum 1.
  struct Case {
    const char* what;
    float dzb_entry;
    bool from_layer2;
  };
  const std::vector<Case> cases = {
      {"bottom of the mixing layer rises (e < 0)", 0.02f, false},
      {"bottom stays (e = 0)", 0.015625f, false},
      {"bottom falls (e > 0)", -0.001f, true},
  };
  const int n = static_cast<int>(cases.size());
  cells(n, 3, 5);
  auto& s = sed_def;
  s.wsfall(1) = 0.002f;
  s.wsfall(2) = 0.01f;
  s.wsfall(3) = 0.04f;
  const BedChgMix base{0.03125f,
                       0.015625f,
                       0.0f,
                       1.5f,
                       {0.2f, 0.5f, 0.3f},
                       {0.25f, 0.45f, 0.3f},
                       {0.1f, 0.3f, 0.6f},
                       {0.5f, 0.2f, 0.05f},
                       {0.3f, 0.6f, 0.4f},
                       {1e-4f, 0.0f, -2e-4f}};
  for (int i = 1; i <= n; ++i) {
    BedChgMix m = base;
    m.dzb_entry = cases[static_cast<std::size_t>(i - 1)].dzb_entry;
    bedchg_put(i, m);
  }
  test::sed_layers_from_test_values();
  BEDCHANGESORT();

  const double X = 300.0, c = kBedChgBulk;
  double errmax = 0.0;
  for (int i = 1; i <= n; ++i) {
    const Case& cs = cases[static_cast<std::size_t>(i - 1)];
    const double d = base.d, d0 = base.d0, e = d - d0 - cs.dzb_entry;
    double sum_dzbk = 0.0, sum_g = 0.0;
    std::array<double, 3> g{};
    for (int k = 1; k <= 3; ++k) {
      const auto K = static_cast<std::size_t>(k - 1);
      const float p = cs.from_layer2 ? base.pbk2[K] : base.pbk1[K];
      EXPECT_EQ(s.pbkwork(i, k), p) << cs.what << ", class " << k;
      const double dzbk = s.dzbk(i, k);
      const double f = (p * (d - d0 - s.dzb(i)) + base.pbk1[K] * d0 + dzbk) / d;
      const double r = base.Cstar[K] / base.q[K];
      const double w = base.alphat * s.wsfall(k);
      const double rhs = X * (w * (base.C[K] - r * f) + base.Sb[K]);
      const double scale = X * (w * (base.C[K] + r * std::fabs(f)) + std::fabs(base.Sb[K]));
      EXPECT_NEAR(c * dzbk, rhs, 1e-5 * scale) << cs.what << ", class " << k;
      sum_dzbk += dzbk;
      const double gk = (p * e + base.pbk1[K] * d0 + dzbk) / d;
      g[K] = std::max(0.5 * gk + 0.5 * base.q[K], 1e-20);
      sum_g += g[K];
    }
    EXPECT_NEAR(sum_dzbk, s.dzb(i), 1e-6 * std::fabs(s.dzb(i))) << cs.what;
    double sum_p = 0.0;
    for (int k = 1; k <= 3; ++k) {
      const auto K = static_cast<std::size_t>(k - 1);
      EXPECT_NEAR(s.pbk(i, k, 1), g[K] / sum_g, 1e-6) << cs.what << ", class " << k;
      sum_p += s.pbk(i, k, 1);
      errmax = std::max(errmax, std::fabs(s.pbk(i, k, 1) - static_cast<double>(base.q[K])));
    }
    EXPECT_NEAR(sum_p, 1.0, 1e-6) << cs.what;
  }
  EXPECT_NEAR(s.errpbk, errmax, 1e-7);
  EXPECT_GT(s.errpbk, 0.0f);
}

TEST_F(BedChange, MixingLayerErodedAwayEndsWithEqualFractions) {
  // Clear water over a bed whose capacity per unit fraction is 200 kg/m^3 for all three
  // classes (w = 0.05 m/s, X = 10 s): the bed erodes by
  //   dzb = -X w r d0 / (c d) = -10 x 0.05 x 200 x 0.01 / (1590 x 0.01) = -1 / 15.9 m,
  // six times the mixing layer, and every new fraction q (1 - X w r / (c d)) falls below 0,
  // so below the floor of 1e-20: the layer ends with equal fractions.
  cells(1, 3, 5);
  auto& s = sed_def;
  s.morfac = 1.0f;
  run_def.dtime = 10.0;
  for (int k = 1; k <= 3; ++k) s.wsfall(k) = 0.05f;
  const std::array<float, 3> q = {0.2f, 0.3f, 0.5f};
  BedChgMix m{0.01f, 0.01f, 0.0f, 1.0f, q, q, {0.6f, 0.3f, 0.1f}, {}, {}, {}};
  for (std::size_t k = 0; k < 3; ++k) m.Cstar[k] = 200.0f * q[k];
  bedchg_put(1, m);
  test::sed_layers_from_test_values();
  BEDCHANGESORT();
  EXPECT_NEAR(s.dzb(1), -1.0 / 15.9, 1e-6);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(s.pbk(1, k, 1), 1.0 / 3.0, 1e-7) << "class " << k;
    EXPECT_EQ(s.pbkwork(1, k), q[static_cast<std::size_t>(k - 1)]) << "e = 0 takes pbk1";
  }
}

TEST_F(BedChange, FloorKeepsATinyClassInTheMixingLayer) {
  // A class that is all but gone from the mixing layer and the water stays at or above the
  // floor 1e-20 (its capacity per unit fraction is divided by it), and the fractions sum to 1,
  // under erosion (cell 1) and under deposition (cell 2), where the new fractions before the
  // scaling sum to more than 1.
  cells(2, 2, 5);
  auto& s = sed_def;
  for (int i = 1; i <= 2; ++i) {
    BedChgMix m{};
    m.d = m.d0 = 0.02f;
    m.alphat = 1.0f;
    m.q = m.pbk1 = {1e-20f, 1.0f};
    m.Cstar = {1e-20f, 0.5f};  // capacity in proportion to the fraction
    m.C = {0.0f, i == 1 ? 0.2f : 0.8f};
    bedchg_put(i, m);
  }
  test::sed_layers_from_test_values();
  BEDCHANGESORT();
  for (int i = 1; i <= 2; ++i) {
    EXPECT_GE(s.pbk(i, 1, 1), 1e-20f) << "cell " << i;
    EXPECT_LE(s.pbk(i, 1, 1), 1e-19f) << "cell " << i;
    EXPECT_NEAR(s.pbk(i, 1, 1) + s.pbk(i, 2, 1), 1.0f, 1e-7f) << "cell " << i;
    EXPECT_NEAR(s.dzbk(i, 1) + s.dzbk(i, 2), s.dzb(i), 1e-6f * std::fabs(s.dzb(i)));
  }
  EXPECT_LT(s.dzb(1), 0.0f);
  EXPECT_GT(s.dzb(2), 0.0f);
}

TEST_F(BedChange, DryCellsOfAGradedBedDoNotChange) {
  // Dry cells: no bed change, fractions and exchange fractions as they were, nothing in
  // errpbk, which keeps the value the step gave it (0, or a larger value of an earlier call).
  cells(2, 2, 5);
  auto& s = sed_def;
  for (int i = 1; i <= 2; ++i) {
    flow_def.iwet(i) = 0;
    s.dzb(i) = 0.003f;
    s.pbk(i, 1, 1) = 0.3f;
    s.pbk(i, 2, 1) = 0.7f;
    s.Ctk(i, 1) = 5.0f;  // a concentration that would deposit in a wet cell
    s.Ctkstar(i, 2) = 1.0f;
    for (int k = 1; k <= 2; ++k) {
      s.dzbk(i, k) = 0.001f;
      s.pbkwork(i, k) = 0.125f * k;
    }
  }
  test::sed_layers_from_test_values();
  BEDCHANGESORT();
  EXPECT_EQ(s.errpbk, 0.0f);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(s.dzb(i), 0.0f);
    EXPECT_EQ(s.pbk(i, 1, 1), 0.3f);
    EXPECT_EQ(s.pbk(i, 2, 1), 0.7f);
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(s.dzbk(i, k), 0.0f);
      EXPECT_EQ(s.pbkwork(i, k), 0.125f * k);
    }
  }
  // With one wet cell whose fractions change a little, a larger errpbk on entry stays.
  flow_def.iwet(1) = 1;
  s.errpbk = 0.25f;
  BEDCHANGESORT();
  EXPECT_EQ(s.errpbk, 0.25f);
  EXPECT_NE(s.dzb(1), 0.0f);
}

// ---- Graded bed: the layers under the mixing layer ----

// One cell of five layers and two classes. The mixing layer goes from d0 = 0.125 m to d and
// its bottom moves down by e (dzb = d - d0 - e); each class changes by pbk1 dzb. The material
// crossing has the fractions of the layer above (pbk1 for e <= 0, layer 2 for e > 0), and the
// mixing layer's fractions are those its balance gives. dbmin 0.0625, dbmax 0.5, dbmid
// 0.15625 m. Expected: the layer thicknesses after the step and what was drawn from the bed
// under the bottom layer (whole copies of the bottom layer and a part of one).
struct BedChgLayers {
  const char* what;
  std::array<float, 5> db1;
  float d, e;
  std::array<float, 5> db;
  int copies = 0;
  float part = 0.0f;
  std::array<float, 2> pbk1 = {0.45f, 0.55f};
  // Fractions of class 1 in layers 2 .. 5 (class 2 has the rest).
  std::array<float, 4> p1 = {0.6f, 0.3f, 0.5f, 0.8f};
};

constexpr float kBedChgD0 = 0.125f;

void bedchg_put_layers(int i, const BedChgLayers& c) {
  auto& s = sed_def;
  for (int l = 1; l <= 5; ++l) s.db1(i, l) = c.db1[static_cast<std::size_t>(l - 1)];
  s.db(i, 1) = c.d;
  for (int l = 2; l <= 5; ++l) s.db(i, l) = -1.0f;  // rebuilt from db1
  const float dzb = c.d - c.db1[0] - c.e;
  s.dzb(i) = dzb;
  for (int k = 1; k <= 2; ++k) {
    const auto K = static_cast<std::size_t>(k - 1);
    for (int l = 2; l <= 5; ++l) {
      const float p1 = c.p1[static_cast<std::size_t>(l - 2)];
      s.pbk(i, k, l) = k == 1 ? p1 : 1.0f - p1;
    }
    s.pbk1(i, k) = c.pbk1[K];
    const float ps = c.e <= 0.0f ? c.pbk1[K] : s.pbk(i, k, 2);
    s.pbkwork(i, k) = ps;
    s.dzbk(i, k) = c.pbk1[K] * dzb;
    s.pbk(i, k, 1) = (ps * c.e + c.pbk1[K] * c.db1[0] + s.dzbk(i, k)) / c.d;
  }
}

// Volume of class k in the bed per unit area, from the thicknesses given and the fractions now.
double bedchg_volume(int i, int k, const Array2<float>& db) {
  double v = 0.0;
  for (int l = 1; l <= sed_def.nlay; ++l) v += sed_def.pbk(i, k, l) * static_cast<double>(db(i, l));
  return v;
}

// Volume of class k in the five layers of cell i per unit area, on the layers' state: at the
// start of the step (the mixing layer at its previous level) or now.
double bedchg_state_volume(int i, int k, bool before) {
  const auto& s = sed_def;
  const auto& th = s.layer_thickness;
  const auto& th1 = s.layer_thickness_prev;
  double v =
      before ? s.mixing_fraction_prev(i, k) * th1(i, 1) : sed_layer_fraction(i, k, 1) * th(i, 1);
  for (int l = 2; l <= 5; ++l) v += sed_layer_fraction(i, k, l) * (before ? th1(i, l) : th(i, l));
  return v;
}

class BedChangeLayers : public BedChange {
 protected:
  // Runs BEDGRAD on one cell per case and checks the thicknesses, the fractions (in [0, 1],
  // summing to 1) and the per-class balance: the bed gains dzbk of each class, and what was
  // drawn from under the bottom layer.
  void run(const std::vector<BedChgLayers>& cases) {
    const int n = static_cast<int>(cases.size());
    cells(n, 2, 5);
    auto& s = sed_def;
    s.dbmin = 0.0625f;
    s.dbmax = dbmax;
    s.dbmid = 0.15625f;
    Array2<double> before(n, 2);
    for (int i = 1; i <= n; ++i) {
      const BedChgLayers& c = cases[static_cast<std::size_t>(i - 1)];
      bedchg_put_layers(i, c);
      for (int k = 1; k <= 2; ++k) {
        const float p1 = s.pbk(i, k, 1);
        s.pbk(i, k, 1) = s.pbk1(i, k);
        before(i, k) = bedchg_volume(i, k, s.db1);
        s.pbk(i, k, 1) = p1;
      }
    }
    test::sed_layers_from_test_values();
    BEDGRAD();
    sed_bed_images(BedImages::current);
    for (int i = 1; i <= n; ++i) {
      const BedChgLayers& c = cases[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(s.db(i, 1), c.d) << c.what << ": the mixing layer is not touched";
      for (int l = 2; l <= 5; ++l) {
        EXPECT_NEAR(s.db(i, l), c.db[static_cast<std::size_t>(l - 1)], 1e-6)
            << c.what << ", layer " << l;
        EXPECT_GT(s.db(i, l), 0.0f) << c.what << ", layer " << l;
        double sum = 0.0;
        for (int k = 1; k <= 2; ++k) {
          EXPECT_GE(s.pbk(i, k, l), 0.0f) << c.what << ", layer " << l << ", class " << k;
          EXPECT_LE(s.pbk(i, k, l), 1.0f) << c.what << ", layer " << l << ", class " << k;
          sum += s.pbk(i, k, l);
        }
        EXPECT_NEAR(sum, 1.0, 1e-6) << c.what << ", layer " << l;
      }
      if (!check_volume) continue;
      for (int k = 1; k <= 2; ++k) {
        const double drawn = (c.copies * c.db1[4] + c.part) * (k == 1 ? c.p1[3] : 1.0f - c.p1[3]);
        EXPECT_NEAR(bedchg_volume(i, k, s.db) - before(i, k), s.dzbk(i, k) + drawn, 1e-5)
            << c.what << ", class " << k;
      }
    }
  }
  float dbmax = 0.5f;
  bool check_volume = true;

  // n cells of two classes and five layers (five_layer_cells, every layer and the mixing layer
  // before the step half and half), dry now: cell 1 dries in the step, its water
  // 0.5 m deep then with C1 (1.59, 3.18) kg/m^3; the others were dry before too.
  void drying_cells(int n) {
    five_layer_cells(n);
    bedchg_previous_level();
    auto& s = sed_def;
    for (int i = 1; i <= n; ++i) {
      flow_def.iwet(i) = 0;
      flow_def.iwet1(i) = i == 1 ? 1 : 0;
      flow_def.h1(i) = 0.5f;
      flow_def.p1(i) = kGrav * 0.5f;
      s.alphat(i) = 0.0f;
      for (int l = 1; l <= 5; ++l)
        for (int k = 1; k <= 2; ++k) s.pbk(i, k, l) = 0.5f;
      for (int k = 1; k <= 2; ++k) {
        s.pbk1(i, k) = 0.5f;
        s.Ctk1(i, k) = 1.59f * static_cast<float>(k);
      }
      s.dzb(i) = 0.0f;
    }
  }
};

TEST_F(BedChangeLayers, LayerTwoAbsorbsSplitsOrMerges) {
  const std::array<float, 5> L = {kBedChgD0, 0.25f, 0.125f, 0.25f, 0.375f};
  const std::vector<BedChgLayers> cases = {
      {"A, erosion, thicker mixing layer", L, 0.15625f, 0.05f, {0, 0.2f, 0.125f, 0.25f, 0.375f}},
      {"A, deposit", L, kBedChgD0, -0.1f, {0, 0.35f, 0.125f, 0.25f, 0.375f}},
      {"A, t = dbmin", L, kBedChgD0, 0.1875f, {0, 0.0625f, 0.125f, 0.25f, 0.375f}},
      {"A, t = dbmax", L, kBedChgD0, -0.25f, {0, 0.5f, 0.125f, 0.25f, 0.375f}},
      // The bottom layers merge (0.25 + 0.375), layer 3 moves down, the deposit is layer 2.
      {"B, deposit above dbmid", L, kBedChgD0, -0.3f, {0, 0.3f, 0.25f, 0.125f, 0.625f}},
      // t = 0.375 + 0.15625 = 0.53125 splits into halves.
      {"B, deposit at dbmid",
       {kBedChgD0, 0.375f, 0.125f, 0.25f, 0.375f},
       kBedChgD0,
       -0.15625f,
       {0, 0.265625f, 0.265625f, 0.125f, 0.625f}},
      {"B, deposit below dbmid",
       {kBedChgD0, 0.45f, 0.125f, 0.25f, 0.375f},
       kBedChgD0,
       -0.1f,
       {0, 0.275f, 0.275f, 0.125f, 0.625f}},
      // t = 0.05: layer 3 joins (0.175); layers 4, 5 move up, the bottom layer twice.
      {"C", L, kBedChgD0, 0.2f, {0, 0.175f, 0.25f, 0.375f, 0.375f}, 1},
      // t = -0.015625 (erosion into layer 3), + 0.03125 still thin, + 0.25 = 0.265625.
      {"C through layers 2 and 3",
       {kBedChgD0, 0.25f, 0.03125f, 0.25f, 0.375f},
       kBedChgD0,
       0.265625f,
       {0, 0.265625f, 0.375f, 0.375f, 0.375f},
       2},
      // t = -0.0625, + 0.03125 + 0.03125 = 0: the bed under the bottom layer supplies the
      // 0.0625 of dbmin.
      {"C down to the bottom layer",
       {kBedChgD0, 0.25f, 0.03125f, 0.03125f, 0.375f},
       kBedChgD0,
       0.3125f,
       {0, 0.0625f, 0.375f, 0.375f, 0.375f},
       2,
       0.0625f},
  };
  run(cases);
  auto& s = sed_def;
  auto p = [&](int i, int l) { return s.pbk(i, 1, l); };
  EXPECT_NEAR(p(1, 2), 0.6f, 1e-6f) << "erosion leaves layer 2 as it was";
  // (0.6 x 0.25 + 0.45 x 0.1) / 0.35
  EXPECT_NEAR(p(2, 2), 0.195f / 0.35f, 1e-6f);
  // Layer 2 the deposit, 3 the old layer 2, 4 the old layer 3, 5 (0.5 x 0.25 + 0.8 x 0.375)
  // / 0.625.
  EXPECT_NEAR(p(5, 2), 0.45f, 1e-6f);
  EXPECT_NEAR(p(5, 3), 0.6f, 1e-6f);
  EXPECT_NEAR(p(5, 4), 0.3f, 1e-6f);
  EXPECT_NEAR(p(5, 5), 0.68f, 1e-6f);
  // Lower half old layer 2; upper half (0.6 x (0.265625 - 0.15625) + 0.45 x 0.15625)
  // / 0.265625.
  EXPECT_NEAR(p(6, 3), 0.6f, 1e-6f);
  EXPECT_NEAR(p(6, 2), 0.1359375f / 0.265625f, 1e-6f);
  // (0.6 x 0.05 + 0.3 x 0.125) / 0.175; below, layers 4 and 5 and the bottom twice.
  EXPECT_NEAR(p(8, 2), 0.0675f / 0.175f, 1e-6f);
  EXPECT_NEAR(p(8, 3), 0.5f, 1e-6f);
  EXPECT_NEAR(p(8, 4), 0.8f, 1e-6f);
  EXPECT_NEAR(p(8, 5), 0.8f, 1e-6f);
  // (0.6 x (0.25 - 0.3125) + 0.3 x 0.03125 + 0.5 x 0.03125 + 0.8 x 0.0625) / 0.0625
  EXPECT_NEAR(p(10, 2), 0.6f, 1e-6f);
}

TEST_F(BedChangeLayers, SplitWithADepositThickerThanTheOldLayerTwoKeepsFractionsInRange) {
  // dbmax 0.25 m (at least 2 dbmin), dbmid 0.15625 m: a deposit of 0.15625 m on a layer 2 of
  // 0.125 m gives t = 0.28125 > dbmax and splits into halves of 0.140625 m. The lower half is
  // the old layer 2 and 0.015625 m of the deposit, the upper half deposit only:
  //   layer 3: (0.9 x 0.125 + 0.05 x 0.015625) / 0.140625 = 0.805556, layer 2: 0.05.
  // (Taking the old layer 2 alone as the lower half would leave layer 2 a fraction of -0.044.)
  dbmax = 0.25f;
  BedChgLayers c{"B, deposit thicker than the old layer 2",
                 {kBedChgD0, 0.125f, 0.125f, 0.25f, 0.375f},
                 kBedChgD0,
                 -0.15625f,
                 {0, 0.140625f, 0.140625f, 0.125f, 0.625f}};
  c.pbk1 = {0.05f, 0.95f};
  c.p1 = {0.9f, 0.3f, 0.5f, 0.8f};
  run({c});
  EXPECT_NEAR(sed_def.pbk(1, 1, 2), 0.05f, 1e-6f);
  EXPECT_NEAR(sed_def.pbk(1, 1, 3), 0.11328125f / 0.140625f, 1e-6f);
}

TEST_F(BedChangeLayers, ErosionOfAClassBeyondWhatTheMergedLayersHoldIsClampedAtZero) {
  // The mixing layer took 0.1 m of layer-2 material (60 % class 1) but layer 2 held only
  // 0.0625 m and layer 3 has none of class 1: the merged layer would hold a negative amount of
  // class 1. It keeps fractions in [0, 1]: none of class 1, all of class 2.
  check_volume = false;
  BedChgLayers c{"C, class 1 eroded beyond the merged layers",
                 {kBedChgD0, 0.0625f, 0.25f, 0.25f, 0.375f},
                 kBedChgD0,
                 0.1f,
                 {0, 0.2125f, 0.25f, 0.375f, 0.375f}};
  c.p1 = {0.6f, 0.0f, 0.5f, 0.8f};
  run({c});
  EXPECT_EQ(sed_def.pbk(1, 1, 2), 0.0f);
  EXPECT_EQ(sed_def.pbk(1, 2, 2), 1.0f);
}

TEST_F(BedChangeLayers, DryCellKeepsThePreviousLayers) {
  cells(1, 2, 5);
  auto& s = sed_def;
  flow_def.iwet(1) = 0;
  s.dbmin = 0.0625f;
  const float thick[5] = {0.02f, 0.3f, 0.2f, 0.1f, 0.4f};
  for (int l = 1; l <= 5; ++l) {
    s.db1(1, l) = thick[l - 1];
    s.db(1, l) = 9.0f;
    s.pbk(1, 1, l) = 0.1f * l;
    s.pbk(1, 2, l) = 1.0f - 0.1f * l;
  }
  s.dzb(1) = -1.0f;  // would take layer 2 away in a wet cell
  test::sed_layers_from_test_values();
  BEDGRAD();
  sed_bed_images(BedImages::current);
  for (int l = 1; l <= 5; ++l) {
    EXPECT_EQ(s.db(1, l), thick[l - 1]) << "layer " << l;
    EXPECT_EQ(s.pbk(1, 1, l), 0.1f * l) << "layer " << l;
  }
}

// While the bed does not change (before the morphology starts) the mixing layer's thickness
// moves on from step to step and the layers under it wait; their next balance takes the whole
// move of the mixing layer's bottom since they last balanced. Layers of 0.1 (mixing), 0.3, 0.2,
// 0.2 and 0.4 m balanced together; the mixing layer has since grown to 0.15 m (now and at the
// previous level) with no bed change: its bottom has moved 0.05 m down into layer 2, which
// keeps 0.25 m of its own material, and the column stays 1.2 m thick.
TEST_F(BedChangeLayers, LayersTakeTheMixingLayersMoveSinceTheyLastBalanced) {
  cells(1, 2, 5);
  test::sed_layers_from_test_values();
  auto& s = sed_def;
  s.dbmin = 0.01f;
  s.dbmax = 0.5f;
  s.dbmid = 0.025f;
  const double thick[5] = {0.1, 0.3, 0.2, 0.2, 0.4};
  for (int l = 1; l <= 5; ++l) {
    s.layer_thickness_prev(1, l) = thick[l - 1];
    for (int k = 1; k <= 2; ++k) sed_layer_fraction(1, k, l) = k == 1 ? 0.125 * l : 1.0 - 0.125 * l;
  }
  s.mixing_thickness_prev(1) = s.mixing_thickness(1) = 0.15;
  s.dzb(1) = 0.0f;
  for (int k = 1; k <= 2; ++k) s.pbkwork(1, k) = s.layer_fraction(1, k, 2);  // from below
  BEDGRAD();
  const double want[5] = {0.15, 0.25, 0.2, 0.2, 0.4};
  double column = 0.0;
  for (int l = 1; l <= 5; ++l) {
    EXPECT_NEAR(s.layer_thickness(1, l), want[l - 1], 1e-15) << "layer " << l;
    column += s.layer_thickness(1, l);
  }
  EXPECT_NEAR(column, 1.2, 1e-15);
  EXPECT_NEAR(s.layer_fraction(1, 1, 2), 0.25, 1e-15) << "layer 2 keeps its own material";
  sed_bed_images(BedImages::current);
  EXPECT_EQ(s.db(1, 1), 0.15f);
  EXPECT_EQ(s.db(1, 2), 0.25f);
}

TEST_F(BedChangeLayers, IteratedSortingThenGradationConservesEachClass) {
  // The step's sequence on two cells, one depositing and one eroding: the sorting iterated
  // until the fractions settle (the capacity of each class in proportion to its fraction, as
  // the capacity formulas give it), then the layer bookkeeping. Each class's volume in the
  // bed then changes by its dzbk.
  cells(2, 2, 5);
  auto& s = sed_def;
  s.dbmin = 0.01f;
  s.dbmax = 0.5f;
  s.dbmid = 0.025f;
  s.wsfall(1) = 0.005f;
  s.wsfall(2) = 0.03f;
  const float cap[2] = {0.6f, 1.5f};
  const float conc[2][2] = {{1.0f, 2.5f}, {0.0f, 0.1f}};
  const float thick[5] = {0.02f, 0.2f, 0.2f, 0.3f, 0.4f};
  Array2<double> before(2, 2);
  for (int i = 1; i <= 2; ++i) {
    for (int l = 1; l <= 5; ++l) s.db(i, l) = s.db1(i, l) = thick[l - 1];
    for (int l = 1; l <= 5; ++l) {
      s.pbk(i, 1, l) = 0.3f + 0.05f * l;
      s.pbk(i, 2, l) = 1.0f - s.pbk(i, 1, l);
    }
    for (int k = 1; k <= 2; ++k) {
      s.pbk1(i, k) = s.pbk(i, k, 1);
      s.Ctk(i, k) = conc[i - 1][k - 1];
      before(i, k) = bedchg_volume(i, k, s.db1);
    }
  }
  test::sed_layers_from_test_values();
  int it = 0;
  do {
    for (int i = 1; i <= 2; ++i)
      for (int k = 1; k <= 2; ++k) s.Ctkstar(i, k) = cap[k - 1] * s.pbk(i, k, 1);
    s.errpbk = 0.0f;
    BEDCHANGESORT();
  } while (s.errpbk > 1e-8f && ++it < 100);
  ASSERT_LT(it, 100);
  EXPECT_GT(s.dzb(1), 1e-4f);
  EXPECT_LT(s.dzb(2), -1e-4f);
  BEDGRAD();
  sed_bed_images(BedImages::current);
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 2; ++k)
      EXPECT_NEAR(bedchg_volume(i, k, s.db) - before(i, k), s.dzbk(i, k), 1e-6)
          << "cell " << i << ", class " << k;
}

// A graded bed: the cell that dries lays each class's load on its bed, dzbk = 5 h1 C1_k /
// 1590 with h1 0.5 m and C1 (1.59, 3.18) kg/m^3, so dzbk (0.0025, 0.005) m and dzb 0.0075 m.
// The mixing layer keeps its thickness (0.1 m, as before) and its bottom rises by dzb: the
// deposit enters it and dzb of its old mixture (0.5, 0.5) passes to layer 2, so its fractions
// settle at (0.05 + 0.0025 - 0.00375, 0.05 + 0.005 - 0.00375) / 0.1 = (0.4875, 0.5125). The
// layer bookkeeping then gives every class its dzbk in the bed and layer 2 the thickness
// dzb; a cell dry at both levels keeps everything.
TEST_F(BedChangeLayers, GradedCellThatDriesLaysEachClassOnTheBed) {
  drying_cells(2);
  auto& s = sed_def;
  Array2<double> before(2, 2);
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 2; ++k) before(i, k) = bedchg_volume(i, k, s.db1);
  test::sed_layers_from_test_values();
  int it = 0;
  do {
    s.errpbk = 0.0f;
    BEDCHANGESORT();
  } while (s.errpbk > 1e-8f && ++it < 100);
  ASSERT_LT(it, 100);
  EXPECT_NEAR(s.dzbk(1, 1), 0.0025, 1e-8);
  EXPECT_NEAR(s.dzbk(1, 2), 0.005, 1e-8);
  EXPECT_NEAR(s.dzb(1), 0.0075, 1e-8);
  EXPECT_NEAR(s.pbk(1, 1, 1), 0.4875f, 1e-6f);
  EXPECT_NEAR(s.pbk(1, 2, 1), 0.5125f, 1e-6f);
  BEDGRAD();
  sed_bed_images(BedImages::current);
  EXPECT_NEAR(s.db(1, 2), 0.2 + 0.0075, 1e-7);
  for (int k = 1; k <= 2; ++k)
    EXPECT_NEAR(bedchg_volume(1, k, s.db) - before(1, k), s.dzbk(1, k), 1e-8) << "class " << k;
  EXPECT_EQ(s.dzb(2), 0.0f);
  for (int l = 1; l <= 5; ++l) {
    EXPECT_EQ(s.db(2, l), kFiveLayers[l - 1]) << "layer " << l;
    EXPECT_EQ(s.pbk(2, 1, l), 0.5f) << "layer " << l;
  }
}

// After the iterations, a graded cell that dries takes the load its water lays down in the
// mixing layer's balance, as a wet cell takes its exchange, whatever the sorting's last iterate
// left: the same cell as above (h1 0.5 m, C1 (1.59, 3.18) kg/m^3, a mixing layer of 0.1 m at
// (0.5, 0.5) over layers of the same mixture) with the iterate's fractions (0.9, 0.1) and bed
// change 0.25 m per class. The bed takes dzbk = (0.0025, 0.005) m, the mixing layer settles at
// (0.4875, 0.5125) and, after the layer bookkeeping, each class's volume in the bed has changed
// by its dzbk. Both routines after the iterations do it, with and without avalanching to
// follow.
TEST_F(BedChangeLayers, GradedCellThatDriesTakesItsLoadInTheMixingLayersBalance) {
  for (const bool one_pass : {false, true}) {
    const std::string what = one_pass ? "in one pass with the layers" : "before the layers";
    drying_cells(1);
    auto& s = sed_def;
    s.pbk(1, 1, 1) = 0.9f;
    s.pbk(1, 2, 1) = 0.1f;
    s.dzb(1) = 0.5f;
    for (int k = 1; k <= 2; ++k) s.dzbk(1, k) = 0.25f;
    test::sed_layers_from_test_values();
    Array1<double> before(2);
    for (int k = 1; k <= 2; ++k) before(k) = bedchg_state_volume(1, k, true);
    if (one_pass) {
      sed_bed_takes_exchange_into_layers();
    } else {
      sed_bed_takes_exchange();
      BEDGRAD();
    }
    EXPECT_NEAR(s.dzbk(1, 1), 0.0025, 1e-8) << what;
    EXPECT_NEAR(s.dzbk(1, 2), 0.005, 1e-8) << what;
    EXPECT_NEAR(s.dzb(1), 0.0075, 1e-8) << what;
    EXPECT_NEAR(sed_layer_fraction(1, 1, 1), 0.4875, 1e-7) << what;
    EXPECT_NEAR(sed_layer_fraction(1, 2, 1), 0.5125, 1e-7) << what;
    for (int k = 1; k <= 2; ++k)
      EXPECT_NEAR(bedchg_state_volume(1, k, false) - before(k), s.dzbk(1, k), 1e-12)
          << what << ", class " << k;
  }
}

// After the iterations the bed takes, class by class, what the water exchanged with it: the
// change of class k is (alpha_t w_k (C_k - C*_k) + S_b,k - S_r,k) morfac dt / (rho_s (1 - n)),
// whatever the sorting's last iterate gave, and the mixing layer's fractions are the balance of
// that change, so that after the layer bookkeeping each class's volume in the bed has changed
// by its dzbk exactly and every layer's fractions sum to 1. X / c = 300 / 1590 s m^3/kg.
TEST_F(BedChangeLayers, BedTakesTheWatersExchangeClassByClass) {
  five_layer_cells(2);
  auto& s = sed_def;
  s.wsfall(1) = 0.01f;
  s.wsfall(2) = 0.02f;
  for (int i = 1; i <= 2; ++i) {
    s.db(i, 1) = 0.12f;  // the mixing layer thickens by 0.02 m
    for (int l = 2; l <= 5; ++l) {
      s.pbk(i, 1, l) = 0.25f;
      s.pbk(i, 2, l) = 0.75f;
    }
    s.pbk1(i, 1) = 0.4f;
    s.pbk1(i, 2) = 0.6f;
    // The sorting's last iterate, which the water's exchange replaces.
    s.pbk(i, 1, 1) = 0.9f;
    s.pbk(i, 2, 1) = 0.1f;
    s.dzb(i) = 0.5f;
    for (int k = 1; k <= 2; ++k) s.dzbk(i, k) = 0.25f;
  }
  flow_def.iwet(2) = 0;
  s.dzb(2) = 0.0f;
  for (int k = 1; k <= 2; ++k) s.dzbk(2, k) = 0.0f;
  const float C[2] = {2.0f, 1.0f}, Cstar[2] = {0.5f, 1.5f}, Sb[2] = {0.0f, 1e-4f},
              Sr[2] = {1e-4f, 0.0f};
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 2; ++k) {
      s.Ctk(i, k) = C[k - 1];
      s.Ctkstar(i, k) = Cstar[k - 1];
      s.Sb(i, k) = Sb[k - 1];
      s.Sres(i, k) = Sr[k - 1];
    }
  test::sed_layers_from_test_values();
  // Each class's volume in the bed at the start of the step (the mixing layer at its previous
  // level), on the layers' state.
  auto fr = [](int i, int k, int l) -> double& { return sed_layer_fraction(i, k, l); };
  Array2<double> before(2, 2);
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 2; ++k) before(i, k) = bedchg_state_volume(i, k, true);

  sed_bed_takes_exchange();
  // (0.01 x (2 - 0.5) - 1e-4) x 300 / 1590 and (0.02 x (1 - 1.5) + 1e-4) x 300 / 1590.
  EXPECT_NEAR(s.dzbk(1, 1), 4.47 / 1590.0, 1e-9);
  EXPECT_NEAR(s.dzbk(1, 2), -2.97 / 1590.0, 1e-9);
  EXPECT_NEAR(s.dzb(1), 1.5 / 1590.0, 1e-9);
  // The bottom of the mixing layer falls by e = 0.02 - dzb: layer-2 material crosses, and
  // class 1's fraction is (0.25 e + 0.4 x 0.1 + dzbk1) / 0.12.
  const double e = 0.12 - 0.1 - static_cast<double>(s.dzb(1));
  EXPECT_EQ(s.pbkwork(1, 1), fr(1, 1, 2));
  EXPECT_NEAR(fr(1, 1, 1), (0.25 * e + 0.04 + 4.47 / 1590.0) / 0.12, 1e-7);
  EXPECT_NEAR(fr(1, 1, 1) + fr(1, 2, 1), 1.0, 1e-7);
  // The dry cell: no change, its fractions as they were.
  EXPECT_EQ(s.dzb(2), 0.0f);
  EXPECT_EQ(fr(2, 1, 1), 0.9f);

  BEDGRAD();
  for (int k = 1; k <= 2; ++k)
    EXPECT_NEAR(bedchg_state_volume(1, k, false) - before(1, k), s.dzbk(1, k), 1e-12)
        << "class " << k;
  for (int l = 1; l <= 5; ++l) EXPECT_NEAR(fr(1, 1, l) + fr(1, 2, l), 1.0, 1e-7) << "layer " << l;
  // The images are the state rounded once.
  sed_bed_images(BedImages::current);
  for (int l = 1; l <= 5; ++l) {
    EXPECT_EQ(s.pbk(1, 1, l), static_cast<float>(fr(1, 1, l))) << "layer " << l;
    EXPECT_EQ(s.db(1, l),
              static_cast<float>(l == 1 ? s.mixing_thickness(1) : s.layer_thickness(1, l)))
        << "layer " << l;
  }
}

// Erosion through two layers of different composition, one cell of three classes and five
// layers, worked out by hand. Before the step: the mixing layer d0 = d = 0.01 m of fractions
// 0.2, 0.5, 0.3; layer 2 is 0.002 m of class 1 alone, layers 3 to 5 are 0.25 m of class 3 alone
// (minimum layer thickness 0.001 m). The bed source takes dzb_k = -0.001, -0.002, -0.002 m
// (C = C* = 0, S_b = dzb_k x 1590 / 300), so dzb = -0.005 and the bottom of the mixing layer
// falls by e = d - d0 - dzb = 0.005 m: through the 0.002 m of layer 2 and 0.003 m into layer 3.
// What crosses is 0.002 m of class 1 and 0.003 m of class 3: p = 0.4, 0, 0.6. The mixing layer
// then holds d f_k = p_k e + pbk1_k d0 + dzb_k:
//   class 1: 0.002 + 0.002 - 0.001 = 0.003,  class 2: 0 + 0.005 - 0.002 = 0.003,
//   class 3: 0.003 + 0.003 - 0.002 = 0.004,   so f = 0.3, 0.3, 0.4.
// Layer 2 would be 0.002 - 0.005 = -0.003 m thick: it merges with layer 3 into 0.247 m, of class
// 1 0.002 - 0.002 = 0, of class 3 0.25 - 0.003 = 0.247 (fractions 0, 0, 1); layers 4 and 5 move up
// and the bottom layer is kept: 0.01, 0.247, 0.25, 0.25, 0.25 m. Down to the depth the layers had,
// 0.762 m, moved with the bed's surface (0.757 m), the bed holds of class 1 0.003 (0.004 before),
// of class 2 0.003 (0.005) and of class 3 0.004 + 0.747 = 0.751 (0.753): each class changed by
// its dzb_k. In the budget by size class, with no water and 100 m^2 of bed of solid fraction 0.6,
// the bed gains dzb_k x 60 = -0.06, -0.12, -0.12 m^3.
// Had everything that crossed been given layer 2's fractions (all class 1), the mixing layer
// would have held 0.006 m of class 1 and 0.001 m of class 3, and the merged layer 2 -0.003 m of
// class 1 (clamped to none): the budget's lines would show class 1 gaining 0.002 m x 60 =
// +0.12 m^3 where it lost 0.06 (+0.18 m^3 made) and class 3 losing 0.005 m x 60 = -0.3 m^3 where
// it lost 0.12 (0.18 m^3 lost), while the total still balanced. The last part puts that state
// into the layers and checks that the budget's lines show it.
TEST_F(BedChangeLayers, ErosionThroughTwoLayersTakesEachClassFromTheLayersItCrosses) {
  cells(1, 3, 5);
  bnd_def = BndDef{};  // no open boundary
  auto& s = sed_def;
  auto& f = flow_def;
  s.dbmin = 0.001f;
  s.dbmax = 0.5f;
  s.dbmid = 0.025f;
  const float thick[5] = {0.01f, 0.002f, 0.25f, 0.25f, 0.25f};
  const float layer2[3] = {1.0f, 0.0f, 0.0f}, below[3] = {0.0f, 0.0f, 1.0f};
  const float mixing[3] = {0.2f, 0.5f, 0.3f}, dzbk[3] = {-0.001f, -0.002f, -0.002f};
  for (int l = 1; l <= 5; ++l) s.db(1, l) = s.db1(1, l) = thick[l - 1];
  for (int k = 1; k <= 3; ++k) {
    s.pbk1(1, k) = s.pbk(1, k, 1) = mixing[k - 1];
    s.pbk(1, k, 2) = layer2[k - 1];
    for (int l = 3; l <= 5; ++l) s.pbk(1, k, l) = below[k - 1];
    s.Sb(1, k) = static_cast<float>(dzbk[k - 1] * kBedChgBulk / 300.0);
  }
  test::sed_layers_from_test_values();
  // No water: the budget's storage and efflux are 0, its bed terms the layers' alone.
  const int nt = grid_def.ncellstot;
  f.h.resize(nt, 1.0f);
  f.p.resize(nt, kGrav);
  grid_def.zb.resize(nt, 0.0f);
  s.btk.resize(nt, 3, 1.0f);
  s.bed_change_since_start.resize(nt, 0.0);
  s.bed_change_since_start_prev.resize(nt, 0.0);
  s.calcmorph = true;
  sed_budget_take_layers();

  sed_bed_takes_exchange_into_layers();
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(s.dzbk(1, k), dzbk[k - 1], 1e-9) << "class " << k;
  const double p[3] = {0.4, 0.0, 0.6}, fnew[3] = {0.3, 0.3, 0.4};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(s.pbkwork(1, k), p[k - 1], 1e-6) << "class " << k;
    EXPECT_NEAR(s.mixing_fraction(1, k), fnew[k - 1], 1e-5) << "class " << k;
    EXPECT_NEAR(sed_layer_fraction(1, k, 2), below[k - 1], 1e-6) << "class " << k;
  }
  const double after[5] = {0.01, 0.247, 0.25, 0.25, 0.25};
  for (int l = 1; l <= 5; ++l) EXPECT_NEAR(s.layer_thickness(1, l), after[l - 1], 1e-7) << l;

  // The budget by size class: the bed's change is the step's, dzb.
  s.bed_change_since_start(1) = s.dzb(1);
  (void)sed_budget_terms();
  const auto lines = sed_budget_class_lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " Sediment Balance Volumes by Size Class, cu m");
  EXPECT_EQ(lines[1], "  Class    Storage Net Efflux   Bed Gain    Balance Cumulative");
  EXPECT_EQ(lines[2], "      1  0.000E+00  0.000E+00 -6.000E-02 -6.000E-02 -6.000E-02");
  EXPECT_EQ(lines[3], "      2  0.000E+00  0.000E+00 -1.200E-01 -1.200E-01 -1.200E-01");
  EXPECT_EQ(lines[4], "      3  0.000E+00  0.000E+00 -1.200E-01 -1.200E-01 -1.200E-01");

  // The layers as layer 2's fractions for all that crossed would have left them.
  s.mixing_fraction(1, 1) = 0.6;
  s.mixing_fraction(1, 3) = 0.1;
  s.budgetcbalancek.fill(0.0);
  (void)sed_budget_terms();
  const auto wrong = sed_budget_class_lines();
  ASSERT_EQ(wrong.size(), 5u);
  EXPECT_EQ(wrong[2], "      1  0.000E+00  0.000E+00  1.200E-01  1.200E-01  1.200E-01");
  EXPECT_EQ(wrong[4], "      3  0.000E+00  0.000E+00 -3.000E-01 -3.000E-01 -3.000E-01");
}

// The mixing layer's balance of one cell, class by class, worked out by hand: a mixing layer of
// d0 = 0.1 m before (fractions 0.4 and 0.6 unless said) over a layer 2 of 0.25 and 0.75, d its
// thickness now, and each class's bed change dzbk given through the bed source S_b alone (C =
// C* = 0, S_b = dzbk x 1590 / 300 kg/m^2/s), so that what the water side asks is exact. The
// mixing layer after the step holds d f_k = p_k e + pbk1_k d0 + dzb_k with e = d - d0 - dzb.
struct BedChgBalance {
  const char* what;
  double d;
  std::array<double, 2> pbk1, dzbk;  // asked of the bed
  std::array<double, 2> given;       // the bed change each class makes
  std::array<double, 2> f, p;        // new fractions and those of what crosses the bottom
  bool short_of_sand = false;        // the bed gives less than was asked
};

TEST_F(BedChange, MixingLayerBalanceClassByClassByHand) {
  const BedChgBalance cases[] = {
      // The bottom falls by e = 0.05: layer 2 brings 0.0125 and 0.0375; class 1 gives all the
      // 0.04 it held, class 2 0.01 of its 0.06.
      {"erosion through the bottom",
       0.1,
       {0.4, 0.6},
       {-0.04, -0.01},
       {-0.04, -0.01},
       {0.125, 0.875},
       {0.25, 0.75}},
      // A thinner layer (0.08 m) over a bed that neither gains nor loses: its bottom rises by
      // 0.02 and leaves 0.008 and 0.012 behind, the old fractions.
      {"the bottom rises, old fractions leave",
       0.08,
       {0.4, 0.6},
       {0.01, -0.01},
       {0.01, -0.01},
       {0.042 / 0.08, 0.038 / 0.08},
       {0.4, 0.6}},
      // Class 1 is not in the layer and 0.02 m of it settles: the bottom rises by 0.02 and
      // leaves class-2 sand.
      {"deposition into an empty class",
       0.1,
       {0.0, 1.0},
       {0.02, 0.0},
       {0.02, 0.0},
       {0.2, 0.8},
       {0.0, 1.0}},
      // Class 1 loses 0.03 of its 0.05 while 0.09 of class 2 settles: the bottom rises by 0.06,
      // and old fractions leaving would take 0.03 of class 1, 0.01 more than is left. The mixed
      // layer leaves its own fractions, (0.05 - 0.03) / 0.16 and (0.05 + 0.09) / 0.16.
      {"the bottom rises past a class nearly gone",
       0.1,
       {0.5, 0.5},
       {-0.03, 0.09},
       {-0.03, 0.09},
       {0.125, 0.875},
       {0.125, 0.875}},
      // Asked for 0.06 of class 1 (it holds 0.04): the bottom falls by e and brings 0.25 e of
      // it, e = 0.04 / 0.75 once the class gives all it has, 0.04 + 0.25 e = 0.053333; class 2
      // fills the layer.
      {"erosion beyond what the layer holds",
       0.1,
       {0.4, 0.6},
       {-0.06, 0.0},
       {-0.04 / 0.75, 0.0},
       {0.0, 1.0},
       {0.25, 0.75},
       true},
  };
  const int n = static_cast<int>(std::size(cases));
  five_layer_cells(n);
  grid_def.idfull.resize(grid_def.ncellstot, 0);
  for (int i = 1; i <= grid_def.ncellstot; ++i) grid_def.idfull(i) = i;
  auto& s = sed_def;
  for (int i = 1; i <= n; ++i) {
    const BedChgBalance& c = cases[i - 1];
    s.db(i, 1) = static_cast<float>(c.d);
    for (int l = 2; l <= 5; ++l) {
      s.pbk(i, 1, l) = 0.25f;
      s.pbk(i, 2, l) = 0.75f;
    }
    for (int k = 1; k <= 2; ++k) {
      s.pbk1(i, k) = s.pbk(i, k, 1) = static_cast<float>(c.pbk1[k - 1]);
      s.Sb(i, k) = static_cast<float>(c.dzbk[k - 1] * kBedChgBulk / 300.0);
    }
  }
  test::sed_layers_from_test_values();
  auto fr = [](int i, int k, int l) -> double& { return sed_layer_fraction(i, k, l); };
  Array2<double> before(n, 2);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= 2; ++k) before(i, k) = bedchg_state_volume(i, k, true);

  testing::internal::CaptureStdout();
  sed_bed_takes_exchange();
  const std::string said = testing::internal::GetCapturedStdout();
  // One warning for the step, at the one cell short of sand, with how much it lacked: 0.06
  // asked, 0.04 held and 0.25 x 0.06 brought from below by the bottom's first fall.
  EXPECT_NE(said.find("WARNING: The bed of cell 5 gave less than was taken from it in step 0 "
                      "(1 cell(s), up to  5.000E-03 m"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("MIXING_LAYER_CONSTANT_THICKNESS"), std::string::npos) << said;

  BEDGRAD();
  for (int i = 1; i <= n; ++i) {
    const BedChgBalance& c = cases[i - 1];
    SCOPED_TRACE(c.what);
    double sum = 0.0;
    for (int k = 1; k <= 2; ++k) {
      EXPECT_NEAR(s.dzbk(i, k), c.given[k - 1], 1e-7) << "class " << k;
      EXPECT_NEAR(std::max(fr(i, k, 1), 0.0), c.f[k - 1], 1e-6) << "class " << k;
      EXPECT_NEAR(s.pbkwork(i, k), c.p[k - 1], 1e-6) << "class " << k;
      EXPECT_GE(fr(i, k, 1), 0.0);
      EXPECT_LE(fr(i, k, 1), 1.0);
      sum += fr(i, k, 1);
      // The bed holds each class's change exactly: no sand made or lost in the layers.
      EXPECT_NEAR(bedchg_state_volume(i, k, false) - before(i, k), s.dzbk(i, k), 1e-8)
          << "class " << k;
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
    EXPECT_NEAR(s.dzb(i), c.given[0] + c.given[1], 1e-7);
    if (!c.short_of_sand) {
      for (int k = 1; k <= 2; ++k) EXPECT_NEAR(s.dzbk(i, k), c.dzbk[k - 1], 1e-7);
    }
  }
}

// The capacity the exchange may use on a graded bed: with X = 300 s, rho_s (1 - n) = 1590
// kg/m^3 and alpha_t w_s = 0.01 m/s, clear water takes 3 C* kg/m^2 in the step, so a class
// holding 0.001 m of bed (1.59 kg/m^2) allows C* up to 0.53 kg/m^3, and a bed source of 1e-3
// kg/m^2/s another 0.1.
TEST_F(BedChange, CapacityBoundedByWhatTheMixingLayerHolds) {
  struct Case {
    const char* what;
    float cap, alphat, sb;
    double content, expected;
  } cases[] = {
      {"the capacity exceeds the content", 2.0f, 1.0f, 0.0f, 0.001, 0.53},
      {"the content exceeds the capacity: unchanged", 0.4f, 1.0f, 0.0f, 0.001, 0.4},
      {"a bed source brings more", 2.0f, 1.0f, 1.0e-3f, 0.001, 0.63},
      {"a bed source takes more than the layer holds", 2.0f, 1.0f, -0.01f, 0.001, 0.0},
      {"an empty class", 2.0f, 1.0f, 0.0f, 0.0, 0.0},
      {"no exchange (alpha_t 0)", 2.0f, 0.0f, 0.0f, 0.001, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const float got = sed_capacity_within_supply(c.cap, 100.0f, c.alphat, 0.01f, 300.0, kBedChgBulk,
                                                 c.content, c.sb);
    EXPECT_NEAR(got, c.expected, 1e-6 * std::max(c.expected, 1.0));
    EXPECT_LE(got, c.cap);
    // What clear water takes with it never exceeds the content, in double as the bed change
    // forms it.
    const double rate = sed_bed_exchange(100.0f, c.alphat, 0.01f, 0.0f, got);
    if (c.alphat > 0.0f && c.expected < c.cap) {
      EXPECT_LE(-rate * 300.0, kBedChgBulk * c.content + 300.0 * std::max(c.sb, 0.0f));
    }
  }
}

// n cells of a graded bed (ns classes, nl layers), every eleventh dry, and, by the mixing
// layer's change d - d0 and the layers under it, cells in each case of the layer bookkeeping: a
// split, a merge, layer 2 absorbing, a deposit of its own, a merge through two layers.
void bedchg_graded_cells(int n, int ns, int nl) {
  auto& s = sed_def;
  BedChange::cells(n, ns, nl);
  s.dbmin = 0.01f;
  s.dbmax = 0.5f;
  s.dbmid = 0.025f;
  s.morfac = 2.0f;
  for (int k = 1; k <= ns; ++k) s.wsfall(k) = 0.004f * k * k;
  const float d0[5] = {0.02f, 0.02f, 0.02f, 0.32f, 0.02f};
  const float dd[5] = {-0.004f, 0.01f, 0.0f, -0.3f, 0.03f};
  const float layer2[5] = {0.49f, 0.015f, 0.2f, 0.3f, 0.02f};
  for (int i = 1; i <= n; ++i) {
    const int m = i % 5;
    flow_def.iwet(i) = i % 11 == 0 ? 0 : 1;
    s.alphat(i) = 1.0f + 0.5f * std::sin(0.9f * i);
    s.db1(i, 1) = d0[m];
    s.db(i, 1) = d0[m] + dd[m] + 0.001f * std::sin(0.4f * i);
    for (int l = 3; l <= nl; ++l) s.db1(i, l) = 0.05f + 0.2f * (1.0f + std::sin(0.37f * i * l));
    s.db1(i, 2) = layer2[m];
    if (m == 4) s.db1(i, 3) = 0.005f;
    for (int l = 1; l <= nl; ++l) {
      float sum = 0.0f;
      for (int k = 1; k <= ns; ++k) sum += s.pbk(i, k, l) = 1.0f + std::sin(0.5f * i + k * l);
      for (int k = 1; k <= ns; ++k) s.pbk(i, k, l) /= sum;
    }
    for (int k = 1; k <= ns; ++k) {
      s.pbk1(i, k) = s.pbk(i, k, 1);
      s.Ctk(i, k) = 2.0f * (1.0f + std::sin(0.21f * i * k));
      s.Ctkstar(i, k) = 3.0f * s.pbk(i, k, 1) * (1.0f + std::cos(0.13f * i + k));
      s.Sb(i, k) = 1e-4f * std::sin(1.1f * i - k);
    }
  }
}

// After the iterations the step makes the bed's exchange and its layer bookkeeping in one pass
// over the cells; a cell's balance and its layers touch only that cell, so the pass must give,
// bit for bit, what sed_bed_takes_exchange and then BEDGRAD give: in wet cells, in cells dry at
// both levels and in cells that dry in the step, in every case of the bookkeeping.
TEST_F(BedChange, OnePassAfterTheIterationsGivesWhatTheTwoRoutinesGive) {
  constexpr int n = 44, ns = 3, nl = 5;
  bedchg_graded_cells(n, ns, nl);
  bedchg_previous_level();
  auto& s = sed_def;
  for (int i = 11; i <= n; i += 11) {
    flow_def.iwet1(i) = i % 22 == 0 ? 0 : 1;  // 11 and 33 dry in the step, 22 and 44 stay dry
    for (int k = 1; k <= ns; ++k) s.Ctk1(i, k) = 0.5f * static_cast<float>(k);
  }
  test::sed_layers_from_test_values();
  for (int it = 1; it <= 3; ++it) BEDCHANGESORT();
  const SedDef start = sed_def;
  sed_bed_takes_exchange();
  BEDGRAD();
  sed_bed_images(BedImages::current);
  const SedDef two = sed_def;
  sed_def = start;
  sed_bed_takes_exchange_into_layers();
  sed_bed_images(BedImages::current);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(s.dzb(i), two.dzb(i)) << "cell " << i;
    for (int k = 1; k <= ns; ++k) {
      EXPECT_EQ(s.dzbk(i, k), two.dzbk(i, k)) << "cell " << i << ", class " << k;
      EXPECT_EQ(s.pbkwork(i, k), two.pbkwork(i, k)) << "cell " << i << ", class " << k;
      for (int l = 1; l <= nl; ++l) {
        EXPECT_EQ(sed_layer_fraction(i, k, l),
                  l == 1 ? two.mixing_fraction(i, k) : two.layer_fraction(i, k, l))
            << "cell " << i << ", layer " << l;
        EXPECT_EQ(s.pbk(i, k, l), two.pbk(i, k, l)) << "cell " << i << ", layer " << l;
      }
    }
    for (int l = 1; l <= nl; ++l) {
      EXPECT_EQ(s.layer_thickness(i, l), two.layer_thickness(i, l))
          << "cell " << i << ", layer " << l;
      EXPECT_EQ(s.db(i, l), two.db(i, l)) << "cell " << i << ", layer " << l;
    }
    EXPECT_EQ(s.mixing_thickness(i), two.mixing_thickness(i)) << "cell " << i;
  }
}

// ---- Threads ----

// Raw copy of a float array for a bitwise comparison.
template <class A>
std::vector<float> bedchg_bits(const A& a, int n1, int n2 = 1, int n3 = 1) {
  std::vector<float> v;
  for (int i = 1; i <= n1; ++i)
    for (int k = 1; k <= n2; ++k)
      for (int l = 1; l <= n3; ++l) {
        if constexpr (requires { a(i, k, l); })
          v.push_back(a(i, k, l));
        else if constexpr (requires { a(i, k); })
          v.push_back(a(i, k));
        else
          v.push_back(a(i));
      }
  return v;
}

std::vector<std::vector<float>> bedchg_run(int threads) {
  omp_set_num_threads(threads);
  constexpr int n = 97, ns = 3, nl = 5;
  std::vector<std::vector<float>> out;
  // Single size.
  BedChange::cells(n, 1, 1);
  auto& s = sed_def;
  for (int i = 1; i <= n; ++i) {
    s.Ctk(i, 1) = 1.0f + std::sin(0.3f * i);
    s.Ctkstar(i, 1) = 1.0f + std::cos(0.2f * i);
    s.Sb(i, 1) = 1e-4f * std::sin(1.7f * i);
    s.alphat(i) = 1.0f + 0.5f * std::sin(0.9f * i);
  }
  BEDCHANGE();
  out.push_back(bedchg_bits(s.dzb, n));
  // Graded bed: three sorting iterations and the layer bookkeeping, with dry cells and cells in
  // each case of the bookkeeping.
  bedchg_graded_cells(n, ns, nl);
  test::sed_layers_from_test_values();
  for (int it = 1; it <= 3; ++it) {
    s.errpbk = 0.0f;
    BEDCHANGESORT();
    out.push_back({s.errpbk});
  }
  BEDGRAD();
  sed_bed_images(BedImages::current);
  out.push_back(bedchg_bits(s.dzb, n));
  out.push_back(bedchg_bits(s.dzbk, n, ns));
  out.push_back(bedchg_bits(s.pbkwork, n, ns));
  out.push_back(bedchg_bits(s.pbk, n, ns, nl));
  out.push_back(bedchg_bits(s.db, n, nl));
  return out;
}

TEST_F(BedChange, SameBitsWithOneAndFourThreads) {
  const auto one = bedchg_run(1);
  sed_def = SedDef{};
  const auto four = bedchg_run(4);
  ASSERT_EQ(one.size(), four.size());
  for (std::size_t a = 0; a < one.size(); ++a) {
    ASSERT_EQ(one[a].size(), four[a].size());
    for (std::size_t j = 0; j < one[a].size(); ++j)
      ASSERT_EQ(std::memcmp(&one[a][j], &four[a][j], sizeof(float)), 0)
          << "array " << a << ", entry " << j << ": " << one[a][j] << " vs " << four[a][j];
  }
}

}  // namespace
}  // namespace zor
