// What the sediment step leaves for the outputs and the log at its end: the totals over the size
// classes, the one-line step statistics, the global sediment budget, and the bed of the ghost
// cells behind the open boundaries.
//
// Totals of active cell i (sums over the classes k):
//
//   Ct      = sum C_k                         total concentration (kg/m^3)
//   Ctstar  = sum C*_k                        total capacity concentration (kg/m^3)
//   fracsus = sum f_k C_k / max(Ct, 1e-15)    suspended share of the load (f_k = fracsusk)
//   qt      = iwet [ (u, v) h Ct                           advection of the total load
//                    - h eps sum f_k grad C_k              diffusion of its suspended part
//                    - bsdiffcoef grad zb sum qb_k         down-slope pull of the bed load
//                    + w sum Qws_k ]                       wave-related transport
//
// with eps = vis / schmidt + cmixcoef the diffusivity of the concentration equation, qb_k the
// bed-load rate of the bed-slope term (bslopek), w the unit vector of the wave direction and the
// wave term only when wave-related transport is on. A dry cell carries no transport.
//
// Budget, in m^3 of solid sediment over the active cells (A the cell area, rho_s the sediment
// density, (1 - n) the solid fraction of the bed, b_k the total-load correction factor):
//
//   bed          E = (dzt - dzt0) r (1 - n) A  since the first budgeted step (dzt the bed
//                change since the start, dzt0 that change before the first budgeted step: 0
//                after a cold start; r = pore_share, the porosity of a rubble mound, whose bed
//                rises by 1 / porosity per metre of sand, 1 elsewhere), F = dzb (1 - n) A  in
//                this step (dzb is the sand's thickness as on open bed everywhere); net,
//                deposition (the positive) and erosion (the others) of each
//   water        S = sum r A / rho_s (iwet sum_k [h C_k / b_k]^{n+1} - iwet1 [.]^n), the real
//                change of the water's content with two levels and three alike (the bed takes
//                what the three-level equation's storage counts beside it, so F follows the
//                real change), cS = the present storage less the storage before the first
//                budgeted step; a dry cell holds no suspended sediment (a cell that dries
//                lays its load on the bed, counted in F)
//   boundaries   Fx = sum over the open faces of dt / rho_s sum_k [flux C_k(face) + (a_k +
//                flux) (C_k - C_k(ghost)) at a wet inflow face], the load the concentration
//                equation carries through the face, advection and, with a_k the face
//                coefficient, diffusion (> 0 out of the grid); C_k(face) the ghost's inflow
//                concentration where water comes in, the cell's own where it leaves; taken as
//                the equation's solve ends (sed_budget_take_boundary_load)
//   balance      Bal = S + Fx + Nb,  pe = 100 Bal / max(|S| - Er + De + |Fx|, 1e-25)
//
// and the same since the first budgeted step with the cumulative terms. A conservative step
// gives Bal = 0 up to the rounding of the sums and the convergence of the iterations.
//
// On a graded bed the budget is also given class by class: S_k and Fx_k as above for class k
// alone, and the gain of the bed layers L_k, measured on the layers: what they hold of the class
// now, down to the depth they had before the step moved with the bed's surface (the bed under
// the bottom layer going on with its composition), less what they held before the step, times
// (1 - n) A. Bal_k = S_k + Fx_k + L_k, and its sum since the first budgeted step. The classes'
// L_k add up to the bed's change, so that a class the layers' bookkeeping makes while it loses
// another shows in the classes' balances though the total balances.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/diag.h"
#include "base/fortran_format.h"
#include "boundary/bnd_def.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// The largest value found by a search and where: a candidate beats another when its magnitude
// is larger or, at equal magnitude, when it lies in a lower cell (then a lower class), so the
// result is the same whatever the order of the search or the thread count.
struct StatCandidate {
  float value = 0.0f;  // the value, sign kept
  float size = 0.0f;   // the magnitude compared
  int cell = 1;
  int cls = 0;
};

bool beats(const StatCandidate& a, const StatCandidate& b) {
  if (a.size != b.size) return a.size > b.size;
  if (a.cell != b.cell) return a.cell < b.cell;
  return a.cls < b.cls;
}

// The largest Ct, the dzb of largest magnitude and, for more than one class, the largest change
// of a mixing-layer fraction (pbk1 - pbk), over the wet active cells. Each search starts at 0
// in cell 1.
void step_extremes(StatCandidate& ct, StatCandidate& dz, StatCandidate& dp) {
  const auto& s = sed_def;
  const auto& Ct = s.Ct;
  const auto& dzb = s.dzb;
  const auto& pbk = s.pbk;
  const auto& pbk1 = s.pbk1;
  const auto& iwet = flow_def.iwet;
  const int nc = grid_def.ncells, nsed = s.nsed;
  const bool graded = nsed > 1;
  ct = dz = dp = StatCandidate{};
#pragma omp parallel
  {
    StatCandidate lct, ldz, ldp;
#pragma omp for schedule(static) nowait
    for (int i = 1; i <= nc; ++i) {
      if (iwet(i) != 1) continue;
      const StatCandidate c{Ct(i), Ct(i), i, 0};
      if (beats(c, lct)) lct = c;
      const StatCandidate d{dzb(i), std::fabs(dzb(i)), i, 0};
      if (beats(d, ldz)) ldz = d;
      if (!graded) continue;
      for (int ks = 1; ks <= nsed; ++ks) {
        const float change = pbk1(i, ks) - pbk(i, ks, 1);
        const StatCandidate p{change, std::fabs(change), i, ks};
        if (beats(p, ldp)) ldp = p;
      }
    }
#pragma omp critical(sed_step_stat)
    {
      if (beats(lct, ct)) ct = lct;
      if (beats(ldz, dz)) dz = ldz;
      if (beats(ldp, dp)) dp = ldp;
    }
  }
}

// " ES10.3" of every value.
std::string es_fields(std::initializer_list<double> values) {
  std::string line;
  for (double v : values) line += " " + fmt_ES(v, 10, 3);
  return line;
}

// The budget's sums over the cells: the bed since the start (net, deposition, erosion), in this
// step (the same), the water's storage now and before, and its change.
struct BudgetSums {
  double cnb = 0.0, cde = 0.0, cer = 0.0, nb = 0.0, de = 0.0, er = 0.0;
  double stor = 0.0, stor_old = 0.0, dstor = 0.0;
};

// The cells are summed in this many blocks whatever the thread count, each block in cell
// order, then the blocks in order: the sums, and the printed balance, do not depend on the
// thread count.
constexpr int kBudgetBlocks = 64;

// Storage h C / b of cell i summed over the classes, at the current level (lev 0) or the
// previous (1).
double cell_storage(int i, int lev) {
  const auto& s = sed_def;
  const double h = lev == 0 ? water_held(i) : sed_held_depth_prev(i);
  const auto& C = lev == 0 ? s.Ctk : s.Ctk1;
  const auto& b = lev == 0 ? s.btk : s.btk1;
  double sum = 0.0;
  for (int ks = 1; ks <= s.nsed; ++ks) sum += h * C(i, ks) / static_cast<double>(b(i, ks));
  return sum;
}

// Total concentration and total capacity of cell i: the sums over the classes, in class
// order.
struct ClassTotals {
  float c = 0.0f, cstar = 0.0f;
};
ClassTotals class_totals(int i) {
  const auto& s = sed_def;
  ClassTotals t;
  for (int ks = 1; ks <= s.nsed; ++ks) {
    t.c += s.Ctk(i, ks);
    t.cstar += s.Ctkstar(i, ks);
  }
  return t;
}

// The load carried through the open faces in this step (m^3; a corner cell may lie on two
// strings): the flux times the ghost's concentration and, at a wet inflow face, the diffusion
// the equation carries with it, (a + F) (C_i - C_ghost) with a the face coefficient of the
// assembly (none where the entering water brings a prescribed rate: inflow_carries_rate).
double open_boundary_load() {
  auto& s = sed_def;
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& b = bnd_def;
  const auto& iwet = f.iwet;
  const auto& flux = f.flux;
  const auto& Ctk = s.Ctk;
  const auto& fsus = s.fracsusk;
  const ApFunction weight = transport_face_coefficient(f.advscheme);
  const float rsch = 1.0f / s.schmidt;
  const double dt = run_def.dtime;
  const double rrho = 1.0 / s.rhosed;
  auto& fxk = s.budgetloadk;
  if (fxk.size() != s.nsed) fxk.resize(s.nsed);
  fxk.fill(0.0);
  double fx = 0.0;
  for (int n = 1; n <= b.nbndstr; ++n) {
    const auto& str = b.bndstr(n);
    for (int j = 1; j <= str.ncells; ++j) {
      const int i = str.cells(j), k = str.faces(j);
      const int gh = g.cell2cell(i, k);
      const float F = flux(i, k);
      const bool inflow =
          F < 0.0f && iwet(i) == 1 && iwet(gh) == 1 && !inflow_carries_rate(gh);
      double load = 0.0;
      for (int ks = 1; ks <= s.nsed; ++ks) {
        // Out of the grid the equation carries the cell's own concentration as it solved it;
        // the ghost holds the value it had when the row was assembled.
        const double cg = F < 0.0f ? Ctk(gh, ks) : Ctk(i, ks);
        const double advected = F * cg;
        load += advected;
        double diffused = 0.0;
        if (inflow) {
          const float D =
              sed_face_diffusion(f.visk0(i, k), rsch, s.cmixcoef, fsus(i, ks), fsus(gh, ks),
                                 intp_lib.fintp(i, k), f.hk(i, k), g.dsxy(i, k));
          diffused = (static_cast<double>(weight(D, F)) + F) * (Ctk(i, ks) - cg);
          load += diffused;
        }
        fxk(ks) += (advected + diffused) * dt * rrho;
      }
      fx += load * dt * rrho;
    }
  }
  return fx;
}

// Sums fn(i, k) over the active cells into out(k) for every class k, the cells in the
// budget's blocks, each block in cell order, then the blocks in order: the sums do not depend
// on the thread count.
template <class Fn>
void class_sums(Fn fn, Array1<double>& out) {
  auto& s = sed_def;
  const int nc = grid_def.ncells, ns = s.nsed;
  auto& blocks = s.budgetblocks;
  if (blocks.size(1) != kBudgetBlocks || blocks.size(2) != ns) blocks.resize(kBudgetBlocks, ns);
  if (out.size() != ns) out.resize(ns);
#pragma omp parallel for schedule(static)
  for (int b = 1; b <= kBudgetBlocks; ++b) {
    const int first = static_cast<int>(static_cast<long long>(nc) * (b - 1) / kBudgetBlocks) + 1;
    const int last = static_cast<int>(static_cast<long long>(nc) * b / kBudgetBlocks);
    for (int k = 1; k <= ns; ++k) {
      double sum = 0.0;
      for (int i = first; i <= last; ++i) sum += fn(i, k);
      blocks(b, k) = sum;
    }
  }
  for (int k = 1; k <= ns; ++k) {
    out(k) = 0.0;
    for (int b = 1; b <= kBudgetBlocks; ++b) out(k) += blocks(b, k);
  }
}

// Sediment of class k in the bed layers of cell i, per unit area (m), from the top down to
// `depth`: the mixing layer (`top` thick, fractions `top_fraction`), the layers under it
// (`thick`, layer_fraction), and, beyond the bottom layer, the bed under it, which goes on with
// the bottom layer's composition.
double column_content(int i, int k, double depth, double top, double top_fraction,
                      const Array2<double>& thick) {
  const auto& s = sed_def;
  const int nl = s.nlay;
  double v = top_fraction * std::min(top, depth);
  double z = top;
  for (int l = 2; l <= nl && z < depth; ++l) {
    const double bottom = l == nl ? depth : z + thick(i, l);
    v += s.layer_fraction(i, k, l) * (std::min(bottom, depth) - z);
    z = bottom;
  }
  return v;
}

// Depth of the bed layers of cell i before the step's change (m).
double layers_depth_before(int i) {
  const auto& s = sed_def;
  double t = 0.0;
  for (int l = 1; l <= s.nlay; ++l) t += s.layer_thickness_prev(i, l);
  return t;
}

// The budget by size class of the step (a graded bed): each class's storage change, net efflux
// and the gain of the bed layers, measured on the layers themselves (what they hold now down to
// the depth they had before, moved with the bed's surface, less what they held before), so that
// a class the layers' bookkeeping made or lost shows in its balance.
void class_budget() {
  auto& s = sed_def;
  const auto& areap = grid_def.areap;
  const auto& change = s.bed_change_since_start;
  const auto& change1 = s.bed_change_since_start_prev;
  const int ns = s.nsed;
  const double solid = s.solidfrac;
  const double rrho = 1.0 / s.rhosed;
  class_sums(
      [&](int i, int k) {
        const bool wet = cell_wet(i), wet_before = cell_wet_before(i);
        if (!wet && !wet_before) return 0.0;
        const double now =
            wet ? static_cast<double>(water_held(i)) * s.Ctk(i, k) / s.btk(i, k) : 0.0;
        const double old =
            wet_before ? static_cast<double>(sed_held_depth_prev(i)) * s.Ctk1(i, k) / s.btk1(i, k)
                       : 0.0;
        return areap(i) * sed_pore_share(i) * rrho * (now - old);
      },
      s.budgetstoragek);
  class_sums(
      [&](int i, int k) {
        const double moved = (change(i) - change1(i)) * sed_pore_share(i);
        const double depth = layers_depth_before(i) + moved;
        return areap(i) * solid *
               column_content(i, k, depth, s.layer_thickness(i, 1), s.mixing_fraction(i, k),
                              s.layer_thickness);
      },
      s.budgetbedk);
  for (auto* a : {&s.budgeteffluxk, &s.budgetbalancek, &s.budgetcbalancek})
    if (a->size() != ns) a->resize(ns);
  for (int k = 1; k <= ns; ++k) {
    s.budgeteffluxk(k) = k <= s.budgetloadk.size() ? s.budgetloadk(k) : 0.0;
    s.budgetbedk(k) -= s.budgetlayers0(k);
    s.budgetbalancek(k) = s.budgetstoragek(k) + s.budgeteffluxk(k) + s.budgetbedk(k);
    s.budgetcbalancek(k) += s.budgetbalancek(k);
  }
}

}  // namespace

void sed_budget_take_layers() {
  auto& s = sed_def;
  if (s.singlesize) return;
  const auto& areap = grid_def.areap;
  const double solid = s.solidfrac;
  class_sums(
      [&](int i, int k) {
        return areap(i) * solid *
               column_content(i, k, layers_depth_before(i), s.layer_thickness_prev(i, 1),
                              s.mixing_fraction_prev(i, k), s.layer_thickness_prev);
      },
      s.budgetlayers0);
}

void sed_budget_take_boundary_load() {
  auto& s = sed_def;
  s.budgetload = open_boundary_load();
  s.budgetload_taken = true;
}

void sed_total_concentrations() {
  auto& s = sed_def;
  const int nc =
      std::min({grid_def.ncells, s.Ct.size(), s.Ctstar.size(), s.Ctk.size(1), s.Ctkstar.size(1)});
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    const ClassTotals t = class_totals(i);
    s.Ct(i) = t.c;
    s.Ctstar(i) = t.cstar;
  }
}

void SED_TOTAL() {
  auto& s = sed_def;
  const auto& f = flow_def;
  const auto& g = grid_def;
  const auto& w = steer_def;
  const auto& Ctk = s.Ctk;
  const auto& fsus = s.fracsusk;
  const auto& dcx = s.dCtkx;
  const auto& dcy = s.dCtky;
  const auto& qb = s.bslopek;
  const auto& Qws = s.Qws;
  const auto& u = f.u;
  const auto& v = f.v;
  const auto& h = f.h;
  const auto& vis = f.vis;
  const auto& iwet = f.iwet;
  const auto& dzbx = g.dzbx;
  const auto& dzby = g.dzby;
  auto& Ct = s.Ct;
  auto& Ctstar = s.Ctstar;
  auto& fracsus = s.fracsus;
  auto& qtx = s.qtx;
  auto& qty = s.qty;
  const int nc = g.ncells, nsed = s.nsed;
  const float rsch = 1.0f / s.schmidt;
  const float cmix = s.cmixcoef;
  const float cbs = s.bsdiffcoef;
  const bool waves = s.wavesedtrans;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    const auto [c, cstar] = class_totals(i);
    float fc = 0.0f, fgx = 0.0f, fgy = 0.0f, qbsum = 0.0f;
    for (int ks = 1; ks <= nsed; ++ks) {
      fc += fsus(i, ks) * Ctk(i, ks);
      fgx += fsus(i, ks) * dcx(i, ks);
      fgy += fsus(i, ks) * dcy(i, ks);
      qbsum += qb(i, ks);
    }
    Ct(i) = c;
    Ctstar(i) = cstar;
    fracsus(i) = fc / std::max(c, 1.0e-15f);
    const float D = h(i) * (vis(i) * rsch + cmix);
    float qx = u(i) * h(i) * c - D * fgx - cbs * dzbx(i) * qbsum;
    float qy = v(i) * h(i) * c - D * fgy - cbs * dzby(i) * qbsum;
    if (waves) {
      float qw = 0.0f;
      for (int ks = 1; ks <= nsed; ++ks) qw += Qws(i, ks);
      qx += w.wunitx(i) * qw;
      qy += w.wunity(i) * qw;
    }
    const float wet = static_cast<float>(iwet(i));
    qtx(i) = qx * wet;
    qty(i) = qy * wet;
  }
}

std::string sed_step_stat_line() {
  const auto& g = grid_def;
  StatCandidate ct, dz, dp;
  step_extremes(ct, dz, dp);
  auto id = [&g](int cell) { return g.ncellsreg > 0 ? g.idfull(cell) : cell; };
  std::string line = "   Ct(" + fmt_I(id(ct.cell), 6) + ")=" + fmt_F(ct.value, 9, 5) + ", dzb(" +
                     fmt_I(id(dz.cell), 6) + ")=" + fmt_F(dz.value, 9, 5);
  if (sed_def.nsed >= 2) line += ", dpbk(" + fmt_I(id(dp.cell), 6) + ")=" + fmt_F(dp.value, 9, 5);
  return line;
}

void SED_STEP_STAT() { report({sed_step_stat_line()}); }

SedBudget sed_budget_terms() {
  auto& s = sed_def;
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& areap = g.areap;
  const auto& dzt = s.bed_change_since_start;
  const auto& dzb = s.dzb;
  const auto& iwet = f.iwet;
  const auto& iwet1 = f.iwet1;
  const int nc = g.ncells;
  const double solid = s.solidfrac;
  const double rrho = 1.0 / s.rhosed;

  // The first budgeted step: the cumulative bed terms count from the bed change before it.
  auto& bed0 = s.budgetbed0;
  if (!s.budgetstarted) {
    if (bed0.size() < nc) bed0.resize(nc);
    for (int i = 1; i <= nc; ++i)
      bed0(i) = i <= s.bed_change_since_start_prev.size() ? s.bed_change_since_start_prev(i) : 0.0;
  }

  SedBudget r;
  BudgetSums block[kBudgetBlocks];
#pragma omp parallel for schedule(static)
  for (int b = 0; b < kBudgetBlocks; ++b) {
    BudgetSums t;
    const int first = static_cast<int>(static_cast<long long>(nc) * b / kBudgetBlocks) + 1;
    const int last = static_cast<int>(static_cast<long long>(nc) * (b + 1) / kBudgetBlocks);
    for (int i = first; i <= last; ++i) {
      const double A = areap(i);
      // The bed since the first budgeted step, in sand (a rubble mound's rise times its
      // porosity).
      const double E = (dzt(i) - bed0(i)) * sed_pore_share(i) * solid * A;
      const double F = static_cast<double>(dzb(i)) * solid * A;
      t.cnb += E;
      (E > 0.0 ? t.cde : t.cer) += E;
      t.nb += F;
      (F > 0.0 ? t.de : t.er) += F;
      const bool wet = iwet(i) == 1, wet_before = iwet1(i) == 1;
      if (!wet && !wet_before) continue;
      const double G = A * sed_pore_share(i) * rrho;
      const double now = wet ? cell_storage(i, 0) : 0.0;
      const double old = wet_before ? cell_storage(i, 1) : 0.0;
      t.stor += G * now;
      t.stor_old += G * old;
      t.dstor += G * (now - old);
    }
    block[b] = t;
  }
  double cnb = 0.0, cde = 0.0, cer = 0.0, nb = 0.0, de = 0.0, er = 0.0;
  double stor = 0.0, stor_old = 0.0, dstor = 0.0;
  for (const BudgetSums& t : block) {
    cnb += t.cnb;
    cde += t.cde;
    cer += t.cer;
    nb += t.nb;
    de += t.de;
    er += t.er;
    stor += t.stor;
    stor_old += t.stor_old;
    dstor += t.dstor;
  }

  // The load through the open faces: as the solve left it, or from the open faces now.
  const double fx = s.budgetload_taken ? s.budgetload : open_boundary_load();
  s.budgetload_taken = false;

  if (!s.budgetstarted) {
    s.budgetstarted = true;
    s.budgetstore0 = stor_old;
  }
  s.budgetcum += fx;

  r.storage = dstor;
  r.efflux = fx;
  r.erosion = er;
  r.deposition = de;
  r.balance = dstor + fx + nb;
  r.cstorage = stor - s.budgetstore0;
  r.cefflux = s.budgetcum;
  r.cerosion = cer;
  r.cdeposition = cde;
  r.cbalance = r.cstorage + r.cefflux + cnb;
  r.pe = 100.0 * r.balance / std::max(std::fabs(dstor) - er + de + std::fabs(fx), 1.0e-25);
  r.cpe = 100.0 * r.cbalance /
          std::max(std::fabs(r.cstorage) - cer + cde + std::fabs(r.cefflux), 1.0e-25);
  if (!s.singlesize && s.budgetlayers0.size() == s.nsed) class_budget();
  return r;
}

std::vector<std::string> sed_budget_lines(const SedBudget& r) {
  return {" Sediment Balance Volumes, cu m",
          "              Storage, Net Efflux, Erosion, Deposition, Balance    ",
          " Current   " + es_fields({r.storage, r.efflux, r.erosion, r.deposition, r.balance}),
          " Cumulative" + es_fields({r.cstorage, r.cefflux, r.cerosion, r.cdeposition, r.cbalance}),
          " Current Sediment Percent Mass Error: " + es_fields({r.pe}),
          " Cumulative Sediment Percent Mass Error: " + es_fields({r.cpe})};
}

std::vector<std::string> sed_budget_class_lines() {
  const auto& s = sed_def;
  if (s.singlesize || s.budgetbalancek.size() != s.nsed) return {};
  std::vector<std::string> lines = {
      " Sediment Balance Volumes by Size Class, cu m",
      "  Class    Storage Net Efflux   Bed Gain    Balance Cumulative"};
  for (int k = 1; k <= s.nsed; ++k)
    lines.push_back(fmt_I(k, 7) +
                    es_fields({s.budgetstoragek(k), s.budgeteffluxk(k), s.budgetbedk(k),
                               s.budgetbalancek(k), s.budgetcbalancek(k)}));
  return lines;
}

void SED_BUDGET() {
  std::vector<std::string> lines = sed_budget_lines(sed_budget_terms());
  for (std::string& l : sed_budget_class_lines()) lines.push_back(std::move(l));
  report(lines);
}

void SED_GHOST_BED() {
  const auto& g = grid_def;
  const auto& b = bnd_def;
  auto& dzb = sed_def.dzb;
  auto& change = sed_def.bed_change_since_start;
  for (int n = 1; n <= b.nbndstr; ++n) {
    const auto& str = b.bndstr(n);
    for (int j = 1; j <= str.ncells; ++j) {
      const int i = str.cells(j);
      const int gh = g.cell2cell(i, str.faces(j));
      dzb(gh) = dzb(i);
      change(gh) = change(i);
      sed_bed_level_image(gh);
    }
  }
}

}  // namespace zor
