// The whole sediment step (SED_IMP: formula phase, outer iterations, bed and depth update)
// stepped in time on small Cartesian grids with a prescribed flow, the levels shifted between
// steps as the time loop shifts them:
//   - a clear-water channel with the bed held fixed, against the upwind scheme's exact steady
//     solution and the continuous one;
//   - a closed basin with a divergence-free circulation and a capacity that varies in space:
//     the sediment in the water and in the bed together stays what it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "discretisation/feature.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "solvers/solver_def.h"
#include "support/sed_conc_grid.h"
#include "support/test_support.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {
namespace step_run_test {

using test::add_string;
using test::cart_cell;
using test::conc_grid;
using test::set_flux;

// The faces of a Cartesian cell are numbered by their directions: 1 N (kNorth), 2 E, 3 S, 4 W.

// What the whole step reads beyond the concentration equation's grid (test::conc_grid, bed at
// -depth): Green-Gauss gradients without limiter; upwind transport without deferred correction
// (advection scheme NONE); the water level zs, held as p = g zs, so the depth update gives
// h = zs - zb; the flow arrays the level shift copies; a single-size bed whose capacity
// CtstarP the test sets (capacity code 0 keeps it), a constant total-load correction factor b
// at every level, no mixing (constant mixing coefficient 0 over no eddy viscosity), a constant
// adaptation length L, clear water at every inflow face, and the iteration limit maxit.
void whole_step_grid(float zs, float b, float L, int maxit) {
  const auto& g = grid_def;
  const int nt = g.ncellstot, mf = g.nmaxfaces;
  DERIV_DEFAULTS();
  DERIV_INIT();

  auto& f = flow_def;
  f.advscheme = 0;
  f.p.resize(nt, kGrav * zs);
  for (auto* a : {&f.u, &f.v, &f.u1, &f.v1, &f.u2, &f.v2, &f.uv, &f.pp, &f.dppx, &f.dppy})
    a->resize(nt, 0.0f);
  for (auto* a : {&f.p1, &f.p2}) *a = f.p;
  f.iwet1 = f.iwet;
  f.flux1.resize(nt, mf, 0.0f);

  auto& s = sed_def;
  s.singlesize = true;
  s.icapac = 0;
  s.itlcorr = 0;
  for (auto* a : {&s.btk, &s.btk1, &s.btk2}) a->fill(b);
  s.constmix = true;
  s.cmixcoef = 0.0f;
  s.schmidt = 1.0e25f;
  s.iadapttot = 1;
  s.lentot = L;
  s.isedinflow = 1;
  s.sedloadfac = 0.0f;
  s.maxitersed = maxit;
  s.bslopek.resize(nt, s.nsed, 0.0f);
  for (int i = 1; i <= nt; ++i) s.zb1(i) = g.zb(i);
  s.zb0 = s.zb1;
  sed_bed_change_from_bed();
}

class SedStepRun : public ::testing::Test {
 protected:
  void SetUp() override { diag_set_path(dir.path() / "ZOR_DIAG.txt"); }
  void TearDown() override { diag_set_path({}); }

  // One sediment step as the time loop makes it: the step, then the level shift (the flow's,
  // then the sediment's). Returns the step's console lines.
  static std::vector<std::string> time_step() {
    ConsoleCapture con;
    SED_IMP();
    FLOW_LEVEL_SHIFT();
    SED_LEVEL_SHIFT();
    return con.lines();
  }

  test::TempDir dir;
};

// ---------------------------------------------------------------------------------------------
// Clear-water channel

// 100 cells of 1 m x 1 m, 2 m deep (bed at -2 m, water level 0), uniform current U 1 m/s
// (2 m^3/s through every face), clear water entering at the west end, free outflow at the
// east end, no mixing, capacity C* 0.5 kg/m^3 everywhere, ws 0.02 m/s. The step's adaptation
// coefficient for the length L 10 m is alphat = U h / (L ws) = 10, so a cell exchanges
// alphat ws A (C* - C) = U h dx / L (C* - C) with the bed. The bed is held fixed, either by
// morfac 0 or by a morphology start far in the future. Stepped (dt 1000 s) until the
// concentrations stop changing, the steady upwind balance of cell n,
//   U h (C_{n-1} - C_n) + U h dx / L (C* - C_n) = 0,   C_0 = 0,
// gives C_n / C* = 1 - (1 + dx/L)^-n exactly, within 5 % of 1 - exp(-x / L) at x = n dx.
TEST_F(SedStepRun, ClearWaterChannelApproachesCapacity) {
  struct Case {
    const char* name;
    float morfac, tmorphstart;
  };
  const Case cases[] = {{"morfac 0", 0.0f, 0.0f}, {"morphology starts later", 1.0f, 1.0e6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = 100;
    const float cstar = 0.5f, dxl = 0.1f;
    conc_grid(std::vector<double>(n, 1.0), {1.0}, 2.0f, 1000.0);
    whole_step_grid(0.0f, 1.0f, 10.0f, 20);
    auto& s = sed_def;
    auto& f = flow_def;
    const auto& g = grid_def;
    s.morfac = c.morfac;
    s.tmorphstart = c.tmorphstart;
    s.wsfall(1) = 0.02f;
    for (int i = 1; i <= n; ++i) {
      f.uv(i) = 1.0f;
      s.CtstarP(i, 1) = cstar;
      set_flux(i, kEast, 2.0f);
    }
    f.flux(1, kWest) = -2.0f;
    add_string(1, kWest);
    add_string(n, kEast);
    const int inflow_ghost = g.cell2cell(1, kWest);
    s.CtstarP(inflow_ghost, 1) = 7.0f;  // the clear-water inflow must replace it

    float change = 1.0f;
    int steps = 0;
    std::vector<std::string> lines;
    for (; steps < 100 && change > 1e-7f; ++steps) {
      const std::vector<float> before(s.Ctk.column(1).data(), s.Ctk.column(1).data() + n);
      lines = time_step();
      change = 0.0f;
      for (int i = 1; i <= n; ++i)
        change = std::max(change, std::fabs(s.Ctk(i, 1) - before[i - 1]));
      // The header, then progress and report lines: iteration in 10 columns, Ctk_res E13.4;
      // last the step statistics.
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines.front(), " Sediment: iter      Ctk_res");
      for (std::size_t m = 1; m + 1 < lines.size(); ++m) {
        EXPECT_EQ(lines[m].size(), 30u) << lines[m];
        EXPECT_EQ(lines[m].substr(0, 5), "     ") << lines[m];
        EXPECT_EQ(lines[m].substr(19, 2), "0.") << lines[m];
        EXPECT_EQ(lines[m][25], 'E') << lines[m];
      }
    }
    ASSERT_GT(steps, 1);
    ASSERT_LE(change, 1e-7f) << "not steady after " << steps << " steps";

    EXPECT_NEAR(s.alphat(n / 2), 10.0f, 1e-5f);
    EXPECT_EQ(s.CtstarP(inflow_ghost, 1), 0.0f);
    EXPECT_EQ(s.Ctk(inflow_ghost, 1), 0.0f);
    for (int i = 1; i <= n; ++i) {
      const double exact = 1.0 - std::pow(1.0 + dxl, -i);
      const double smooth = 1.0 - std::exp(-dxl * i);
      const double ratio = s.Ctk(i, 1) / cstar;
      EXPECT_NEAR(ratio, exact, 1e-4) << "cell " << i;
      EXPECT_NEAR(ratio, smooth, 0.05 * smooth) << "cell " << i;
      // The bed and the depth stay as they were.
      EXPECT_EQ(g.zb(i), -2.0f) << "cell " << i;
      EXPECT_EQ(s.dzb(i), 0.0f) << "cell " << i;
      EXPECT_EQ(f.h(i), 2.0f) << "cell " << i;
    }
    EXPECT_FALSE(s.calcmorph);
    // The largest concentration is that of the last cell, 0.5 (1 - 1.1^-100) = 0.499964, and
    // no cell's bed changed (the search starts in cell 1).
    EXPECT_EQ(lines.back(), "   Ct(   100)=  0.49996, dzb(     1)=  0.00000");
  }
}

// ---------------------------------------------------------------------------------------------
// Closed basin

// Face fluxes of a basin of ni x nj cells (widths dx, heights dy) from a stream function psi
// given at the cell corners: through each face the water passing between its two corners,
// out of the cell
//   east  psi(NE) - psi(SE),  west  psi(SW) - psi(NW),
//   north psi(NW) - psi(NE),  south psi(SE) - psi(SW),
// so the four outflows of a cell sum to zero (the values are multiples of 2^-10, so the sums
// are exact in single precision), and with psi 0 on the rim no water crosses the walls. The
// current speed of a cell is taken from the mean of its opposite face fluxes.
template <class Psi>
void circulation(int ni, int nj, float dx, float dy, float h, Psi psi) {
  auto q = [&](int ci, int cj) {  // corner (ci, cj), 0-based, rounded to a multiple of 2^-10
    return std::round(psi(ci, cj) * 1024.0) / 1024.0;
  };
  for (int r = 1; r <= nj; ++r) {
    for (int c = 1; c <= ni; ++c) {
      const int i = cart_cell(c, r);
      const double ne = q(c, r), nw = q(c - 1, r), se = q(c, r - 1), sw = q(c - 1, r - 1);
      set_flux(i, kEast, static_cast<float>(ne - se));
      set_flux(i, kNorth, static_cast<float>(nw - ne));
      if (c == 1) flow_def.flux(i, kWest) = static_cast<float>(sw - nw);
      if (r == 1) flow_def.flux(i, kSouth) = static_cast<float>(se - sw);
    }
  }
  for (int i = 1; i <= grid_def.ncells; ++i) {
    const auto& fx = flow_def.flux;
    const float u = 0.5f * (fx(i, kEast) - fx(i, kWest)) / (h * dy);
    const float v = 0.5f * (fx(i, kNorth) - fx(i, kSouth)) / (h * dx);
    flow_def.uv(i) = std::hypot(u, v);
  }
}

// An 8 x 8 basin of 10 m cells, 1 m deep over a bed at 0 m, every ghost a wall; one gyre of
// psi = 8 sin(pi x / 80) sin(pi y / 80) m^3/s (currents up to about 0.3 m/s), adaptation
// length 5 m, ws 0.01 m/s, a constant total-load correction factor 0.3, a capacity that rises
// from 0.2 to 1.25 kg/m^3 across the basin, clean water at the start, morfac 1, steps of
// 60 s, iterations to a tight tolerance.
constexpr int kBasinCells = 8;
constexpr float kBasinDepth = 1.0f, kBasinB = 0.3f;
void closed_basin(int nsed = 1) {
  const int ni = kBasinCells, nj = kBasinCells;
  const float dx = 10.0f;
  conc_grid(std::vector<double>(ni, dx), std::vector<double>(nj, dx), kBasinDepth, 60.0, nsed);
  auto& g = grid_def;
  auto& s = sed_def;
  for (int i = 1; i <= g.ncellstot; ++i) g.zb(i) = 0.0f;
  whole_step_grid(kBasinDepth, kBasinB, 5.0f, 40);
  s.tolsed = 1.0e-12f;
  s.morfac = 1.0f;
  s.tmorphstart = 0.0f;
  const double pi = std::acos(-1.0);
  circulation(ni, nj, dx, dx, kBasinDepth, [&](int ci, int cj) {
    return 8.0 * std::sin(pi * ci / ni) * std::sin(pi * cj / nj);
  });
  for (int r = 1; r <= nj; ++r)
    for (int c = 1; c <= ni; ++c)
      s.CtstarP(cart_cell(c, r), 1) =
          0.2f + 0.1f * static_cast<float>(c) + 0.05f * static_cast<float>((r * 3) % nj);
}

// The same basin over a graded bed of three classes (bounds 0.125, 0.25, 0.5 and 1 mm, fall
// velocities 0.005, 0.01 and 0.02 m/s) in four layers: the mixing layer by the grain-size rule
// (no waves) over three layers of 0.1 m, every layer 30 % fine, 50 % medium and 20 % coarse
// sand. Each class's capacity is the single-size basin's times 1.5, 1 and 0.5 (the step
// weights it by the class's fraction in the mixing layer); no hiding. The fine sand is carried
// most readily, so the mixing layer sorts as the bed erodes and takes up sediment.
constexpr int kGradedClasses = 3, kGradedLayers = 4;
void graded_closed_basin() {
  closed_basin(kGradedClasses);
  auto& s = sed_def;
  const int nt = grid_def.ncellstot, ns = kGradedClasses, nl = kGradedLayers;
  run_def.runmode = 2;
  s.singlesize = false;
  s.nlay = nl;
  s.ihidexp = 0;
  // The reference fall velocity of the adaptation is that of the cell's median grain.
  s.gred = (s.rhosed / hydro_def.rhow - 1.0f) * kGrav;
  s.dstarfac = std::cbrt(s.gred) / std::pow(hydro_def.viscos, 2.0f / 3.0f);
  const float ws[ns] = {0.005f, 0.01f, 0.02f}, share[ns] = {0.3f, 0.5f, 0.2f},
              scale[ns] = {1.5f, 1.0f, 0.5f};
  s.diamlim.resize(ns + 1);
  s.lndiamlim.resize(ns + 1);
  s.diam.resize(ns);
  for (int k = 1; k <= ns + 1; ++k) {
    s.diamlim(k) = 1.25e-4f * static_cast<float>(1 << (k - 1));
    s.lndiamlim(k) = std::log(s.diamlim(k));
  }
  for (int k = 1; k <= ns; ++k) {
    s.wsfall(k) = ws[k - 1];
    s.diam(k) = std::sqrt(s.diamlim(k) * s.diamlim(k + 1));
  }
  // The layers as the set-up makes them: every layer 0.1 m of the same mixture.
  sed_layers_alloc(nt, ns, nl);
  for (int i = 1; i <= nt; ++i)
    for (int k = 1; k <= ns; ++k) {
      for (int l = 1; l <= nl; ++l) sed_layer_fraction(i, k, l) = share[k - 1];
      if (k > 1) s.CtstarP(i, k) = s.CtstarP(i, 1) * scale[k - 1];
    }
  for (int i = 1; i <= nt; ++i) s.CtstarP(i, 1) *= scale[0];
  s.layer_thickness.resize(nt, nl, 0.1);
  sed_layers_start();
  s.pbkwork.resize(nt, ns, 0.0);
  s.dzbk.resize(nt, ns, 0.0f);
  s.varsigma.resize(nt, ns, 1.0f);
  sed_sortwork_fit();
  for (auto* a : {&s.d50, &s.d90}) a->resize(nt, 0.0f);
  SEDPERCENTILE(50, s.d50);
  SEDPERCENTILE(90, s.d90);
  // The mixing layer starts at the thickness its formula gives, with the layers balanced to it.
  MIXING_LAYER();
  for (int i = 1; i <= nt; ++i) s.layer_thickness(i, 1) = s.mixing_thickness(i);
  sed_layers_start();
}

// What the water holds, sum h C / b A, and what the bed lost, rho_s (1 - n) sum (zb - zb0) A,
// balance: their sum stays 0 to 1e-5 of the mass exchanged with the bed over the ten steps
// (sum of |rho_s (1 - n) dzb A| per step).
TEST_F(SedStepRun, ClosedBasinKeepsItsSediment) {
  const float depth = kBasinDepth;
  closed_basin();
  auto& g = grid_def;
  auto& f = flow_def;
  auto& s = sed_def;

  const std::vector<float> zb0(g.zb.data(), g.zb.data() + g.ncells);
  const double rho_solid = static_cast<double>(s.rhosed) * s.solidfrac;
  double exchanged = 0.0;
  int deposited = 0;  // cells and steps in which the bed rose
  for (int step = 1; step <= 10; ++step) {
    SCOPED_TRACE(step);
    time_step();
    double water = 0.0, bed = 0.0, conc = 0.0, step_exchange = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      const double A = g.areap(i);
      water += static_cast<double>(f.h(i)) * s.Ctk(i, 1) / s.btk(i, 1) * A;
      bed += rho_solid * (static_cast<double>(g.zb(i)) - zb0[i - 1]) * A;
      step_exchange += rho_solid * std::fabs(static_cast<double>(s.dzb(i))) * A;
      conc += s.Ctk(i, 1);
      if (s.dzb(i) > 0.0f) ++deposited;
    }
    exchanged += step_exchange;
    const double mean = conc / g.ncells;
    ASSERT_TRUE(s.calcmorph);
    EXPECT_LT(s.Ctk_res, 1e-6 * mean) << "the iterations did not converge";
    EXPECT_GT(step_exchange, 0.0);
    EXPECT_NEAR(water + bed, 0.0, 1e-5 * exchanged)
        << "water " << water << " kg, bed " << bed << " kg, exchanged " << exchanged << " kg";
    // The water the beds put out or drew in stays in the basin: its cells hold what they held
    // at the start, the level moving with the beds.
    double held = 0.0, held0 = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      held += g.areap(i) * static_cast<double>(f.h(i));
      held0 += g.areap(i) * (static_cast<double>(depth) - zb0[i - 1]);
    }
    EXPECT_NEAR(held / held0, 1.0, 1e-6);
  }
  // The current carried sediment from where the capacity is high to where it is low, and the
  // bed took some up there: the exchange went both ways.
  EXPECT_GT(deposited, 0);
}

// Sediment of class k in the basin: in the water, h C / b A, and in the bed since the start,
// rho_s (1 - n) A times the change of the class's share of the bed layers (one size: the bed
// change since the start).
struct BasinClassMass {
  double water = 0.0, bed = 0.0;
};
BasinClassMass basin_class_mass(int k, const Array2<double>& start) {
  const auto& g = grid_def;
  const auto& s = sed_def;
  const double rho_solid = static_cast<double>(s.rhosed) * s.solidfrac;
  BasinClassMass m;
  for (int i = 1; i <= g.ncells; ++i) {
    const double A = g.areap(i);
    m.water += static_cast<double>(flow_def.h(i)) * s.Ctk(i, k) / s.btk(i, k) * A;
    double share = s.bed_change_since_start(i);
    if (!s.singlesize) {
      share = -start(i, k);
      for (int l = 1; l <= s.nlay; ++l)
        share += s.layer_thickness(i, l) * sed_layer_fraction(i, k, l);
    }
    m.bed += rho_solid * share * A;
  }
  return m;
}

// Outer iterations cut short (the least the cards allow, 5, with the solve under-relaxed by the
// default 0.8 and a tolerance no iteration meets): the concentrations are still far from their
// equations' solution after each step, yet every class keeps its sediment. What the water
// gained beside the exchange (the relaxation's own term, the solver's remainder) went to the
// bed, and on the graded bed each class's bed took what the water exchanged with it, not the
// unsettled sorting's guess. Ten steps of the single-size and the graded basin: per class,
// water and bed together stay at what the water held at the start (nothing) within 1e-6 of the
// mass exchanged with the bed (the single-precision storage of the water, h C / b with b 0.3,
// is good to about 1e-7 of it).
TEST_F(SedStepRun, UnsettledIterationsKeepEachClass) {
  for (const bool graded : {false, true}) {
    SCOPED_TRACE(graded ? "graded" : "one size");
    if (graded)
      graded_closed_basin();
    else
      closed_basin();
    auto& s = sed_def;
    const auto& g = grid_def;
    s.maxitersed = 5;
    s.tolsed = s.tolbed = 1.0e-20f;
    solver_def.relaxslv(4) = 0.8f;
    const int ns = s.nsed;
    Array2<double> start(g.ncells, ns, 0.0);
    if (graded)
      for (int i = 1; i <= g.ncells; ++i)
        for (int k = 1; k <= ns; ++k)
          for (int l = 1; l <= s.nlay; ++l)
            start(i, k) += s.layer_thickness(i, l) * sed_layer_fraction(i, k, l);
    std::vector<double> exchanged(static_cast<std::size_t>(ns), 0.0);
    const double rho_solid = static_cast<double>(s.rhosed) * s.solidfrac;
    for (int step = 1; step <= 10; ++step) {
      SCOPED_TRACE(step);
      time_step();
      double conc = 0.0;
      for (int i = 1; i <= g.ncells; ++i) conc += s.Ctk(i, 1);
      EXPECT_GT(s.Ctk_res, 1e-5 * conc / g.ncells) << "the iterations settled";
      for (int k = 1; k <= ns; ++k) {
        double ex = 0.0;
        for (int i = 1; i <= g.ncells; ++i)
          ex += rho_solid * std::fabs(static_cast<double>(graded ? s.dzbk(i, k) : s.dzb(i))) *
                g.areap(i);
        auto& total = exchanged[static_cast<std::size_t>(k - 1)];
        total += ex;
        const BasinClassMass m = basin_class_mass(k, start);
        EXPECT_NEAR(m.water + m.bed, 0.0, 1e-6 * total)
            << "class " << k << ": water " << m.water << " kg, bed " << m.bed << " kg, exchanged "
            << total << " kg";
      }
    }
  }
}

// 20 steps of the basin set up with the global sediment budget on: each step prints the six
// budget lines after its statistics line, and the step's and the cumulative percent mass
// errors both stay below `limit` %, with no efflux (no open boundary). On a graded bed the
// budget by size class follows: its heading and one line per class, whose balance is within
// `limit` % of what the class moved, and whose bed gains add up to Erosion + Deposition.
// Returns the largest percent error.
double budget_over_20_steps(double limit,
                            const std::function<std::vector<std::string>()>& one_step) {
  sed_def.sedbudget = true;
  auto value = [](const std::string& line, const std::string& head) {
    EXPECT_EQ(line.substr(0, head.size()), head);
    EXPECT_EQ(line.size(), head.size() + 11) << line;
    return std::stod(line.substr(head.size()));
  };
  const std::string cur = " Current Sediment Percent Mass Error: ";
  const std::string cum = " Cumulative Sediment Percent Mass Error: ";
  double worst = 0.0;
  for (int step = 1; step <= 20; ++step) {
    SCOPED_TRACE(step);
    const auto lines = one_step();
    const int ns = sed_def.nsed;
    const std::size_t by_class = sed_def.singlesize ? 0u : 2u + static_cast<std::size_t>(ns);
    EXPECT_GE(lines.size(), 8u + by_class);
    if (lines.size() < 8u + by_class) break;
    const std::size_t n = lines.size() - by_class;
    if (by_class > 0) {
      EXPECT_EQ(lines[n], " Sediment Balance Volumes by Size Class, cu m");
      EXPECT_EQ(lines[n + 1], "  Class    Storage Net Efflux   Bed Gain    Balance Cumulative");
      double gains = 0.0;
      for (int k = 1; k <= ns; ++k) {
        const std::string& l = lines[n + 1 + static_cast<std::size_t>(k)];
        EXPECT_EQ(l.size(), 7u + 55u) << l;
        if (l.size() != 7u + 55u) continue;
        EXPECT_EQ(std::stoi(l.substr(0, 7)), k) << l;
        double v[5];
        for (int m = 0; m < 5; ++m) v[m] = std::stod(l.substr(7 + 11 * m, 11));
        EXPECT_EQ(v[1], 0.0) << l;
        const double moved = std::fabs(v[0]) + std::fabs(v[2]);
        EXPECT_LE(std::fabs(v[3]), limit / 100.0 * moved + 1e-12) << l;
        gains += v[2];
      }
      const std::string& cur_line = lines[n - 4];
      const double bed = std::stod(cur_line.substr(33, 11)) + std::stod(cur_line.substr(44, 11));
      EXPECT_NEAR(gains, bed, 1e-3 * std::fabs(bed) + 1e-12) << cur_line;
    }
    EXPECT_EQ(lines[n - 7].substr(0, 6), "   Ct(");
    EXPECT_EQ(lines[n - 6], " Sediment Balance Volumes, cu m");
    EXPECT_EQ(lines[n - 4].substr(0, 11), " Current   ");
    EXPECT_EQ(lines[n - 3].substr(0, 11), " Cumulative");
    // Net efflux of the step and since the start: 0.
    EXPECT_EQ(lines[n - 4].substr(22, 11), "  0.000E+00") << lines[n - 4];
    EXPECT_EQ(lines[n - 3].substr(22, 11), "  0.000E+00") << lines[n - 3];
    const double pe = value(lines[n - 2], cur), cpe = value(lines[n - 1], cum);
    EXPECT_LT(std::fabs(pe), limit) << lines[n - 4];
    EXPECT_LT(std::fabs(cpe), limit) << lines[n - 3];
    worst = std::max({worst, std::fabs(pe), std::fabs(cpe)});
    EXPECT_LT(sed_def.Ctk_res, 1e-6) << "the iterations did not converge";
  }
  EXPECT_EQ(sed_def.budgetcum, 0.0f);
  return worst;
}

// The same basin with the global sediment budget on, 20 steps: errors below 1e-3 %.
TEST_F(SedStepRun, ClosedBasinBudgetBalances) {
  closed_basin();
  RecordProperty("worst_percent_error", std::to_string(budget_over_20_steps(1e-3, time_step)));
}

// The same over the graded bed: the sorting of the mixing layer converges only to its own
// tolerance within a step, but each class's bed takes what the water exchanged with it, so
// the errors stay below 1e-3 % as well. The bed sorted: somewhere the mixing layer's fine
// fraction moved away from its 30 % at the start.
TEST_F(SedStepRun, GradedClosedBasinBudgetBalances) {
  graded_closed_basin();
  const double worst = budget_over_20_steps(1e-3, time_step);
  RecordProperty("worst_percent_error", std::to_string(worst));
  float sorted = 0.0f;
  for (int i = 1; i <= grid_def.ncells; ++i)
    sorted = std::max(sorted, std::fabs(sed_def.pbk(i, 1, 1) - 0.3f));
  EXPECT_GT(sorted, 1e-3f);
}

}  // namespace step_run_test
}  // namespace zor
