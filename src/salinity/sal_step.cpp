// The implicit salinity transport step, run once per flow step after the flow (and sediment)
// step. Per computational cell i, integrated over its area A and the depth:
//
//   (sum_k a_k - sp) sal = sum_k a_k sal_nb + su
//
//   a_k = W(D_k, F_k),  D_k = visk0 hk ds/dn / schmidtsal,  F_k = flux (out of i)
//   two-level:    sp = -A h1 / dt,                     su = A h1 / dt sal1
//   three-level:  sp = (ctl2 h2 - ctl1 h1) A / dt,     su = (ctl1 h1 sal1 - ctl2 h2 sal2) A / dt
//
// h1 and h2 are the water the cell held at the previous levels, h = max(0, p/g - zb) over the
// bed of the flow step: the depth the flow's continuity stores, A (h - h1)/dt + sum_k F_k = 0
// (three levels: A (ctl h - ctl1 h1 + ctl2 h2)/dt + sum_k F_k = 0), so that the salt the
// faces carry is the salt the cells lose and gain. (The flow's own h1 never falls below the
// drying depth: a cell the wetting front opens held less.)
//
// A is the area open to the water: in a rubble mound the water and its salt fill the pores
// between the rocks only, as in the flow's continuity, so there A = phi areap, phi the porosity
// (pore_share, kept only with mounds; 1 elsewhere). The face fluxes F are the water's own.
//
// W is the face weighting of the advection scheme: hybrid, power law or exponential for
// codes 1-3, upwind for every other code (salinity is always advected, also when the momentum
// equations are not); the higher-order schemes 4-8 add their part through deferred
// corrections in the iterations. Where the grid is not uniform, or with three levels, those
// corrections are limited to the salinities the cells held and receive; with three levels the
// storage's memory of the level before, A c2 h2 (sal1 - sal2)/dt (its sign set by the last
// change, not by the water's salinities), is limited with them as one more correction, so that
// the row's first-order part, A (c1 h1 - c2 h2) sal1/dt and the faces, stays a weighted mean of
// what the cell held and receives. The diffusivity is the flow's face eddy viscosity at the end of
// its step (visk0) over the Schmidt number; the storage term uses the old depths only.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "discretisation/deferred_corrections.h"
#include "discretisation/der_def.h"
#include "discretisation/feature.h"
#include "flow/feature.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "salinity/feature.h"
#include "sediment/sed_def.h"
#include "solvers/solvers.h"
#include "structures/feature.h"
#include "structures/struct_def.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// The bed the flow step stood on: the sediment step, which runs before this one, has already
// moved the bed to that of the next step (its previous-level image is the flow's).
const Array1<float>& flow_step_bed() {
  const auto& s = sed_def;
  return s.sedtrans && s.zb1.size() >= grid_def.ncells ? s.zb1 : grid_def.zb;
}

// Whether a salinity lies between lo and hi; a few units of the last place beyond them are the
// roundings of a cell that carries its residual.
bool within_bounds(double salinity, double lo, double hi) {
  const double slack = 1.0e-6 * std::max({std::fabs(lo), std::fabs(hi), 1.0});
  return salinity >= lo - slack && salinity <= hi + slack;
}

// The residual's salt (A h S) a cell could not carry goes to the wet cells it exchanges with
// through its faces and couplings, in proportion to the water they hold: each takes the same
// salinity change, so the basin keeps its salt. A cell whose partners hold no more water than it
// keeps its change; a dry one gives it to the wet cells of the basin (below). The change each cell
// takes is added to sal_def.susal (the closure's change of salinity).
void pass_on_salt_beyond_bound(const Array1<float>* pores, const CellLinks& links) {
  const auto& g = grid_def;
  auto& s = sal_def;
  auto& change = s.susal;
  auto& beyond = s.saltbeyond;
  const auto water_of = [&](int j) {
    const double a = pores != nullptr ? (*pores)(j)*g.areap(j) : g.areap(j);
    return a * water_held(j);
  };
  // The cells a cell passes salt to: its wet partners, or where they hold no more water than
  // it, every partner that holds water, wet or dry.
  const auto partners = [&](int i, bool dry_too, auto&& each) {
    const auto partner = [&](int j) {
      return j != i && j <= g.ncells && (cell_wet(j) || dry_too) && water_of(j) > 0.0;
    };
    for (int k = 1; k <= g.ncface(i); ++k)
      if (partner(g.cell2cell(i, k))) each(g.cell2cell(i, k));
    if (!links.none())
      for (int m = links.start(i); m < links.start(i + 1); ++m)
        if (partner(links.col(m))) each(links.col(m));
  };
  double pooled = 0.0;
  for (int i = 1; i <= g.ncells; ++i) {
    const double salt = beyond(i);
    if (salt == 0.0) continue;
    const double own = water_of(i);
    bool dry_too = false;
    double water = 0.0;
    partners(i, false, [&](int j) { water += water_of(j); });
    // A dry cell that no wet partner with more water surrounds (the shelf's cells as they drain,
    // three levels) has been held at the nearer bound of its salinities (close_salt_balance).
    // Its water runs down to nothing by the memory of its last change, c h = c1 h1 - c2 h2,
    // and the salt its balance asks beyond its bounds is the memory c2 h2 (S1 - S2) of a change
    // of salinity beside that vanishing water. Carried by the cell, its salinity grew threefold
    // a step; spread over its dry partners, it became a difference of their own S1 and S2, which
    // their memories tripled in turn (the jittered flats' draining shelf reached 2.8 ppt beside
    // waters of 10 and 30). It goes to the wet water of the basin instead, each wet cell taking
    // the same change of salinity (a few 1e-6 ppt), so that the basin keeps its salt.
    const bool fed = !s.boundaryfed.empty() && s.boundaryfed[static_cast<std::size_t>(i)] != 0;
    if (!(water > own) && !cell_wet(i) && !fed) {
      pooled += salt;
      continue;
    }
    if (!(water > own)) {
      // A wet cell among cells that hold less passes it to every partner that holds water.
      dry_too = true;
      water = 0.0;
      partners(i, true, [&](int j) { water += water_of(j); });
    }
    if (!(water > own)) {
      // the partners hold no more water than the cell: it carries the salt itself after all
      change(i) += static_cast<float>(salt / own);
      continue;
    }
    const double ds = salt / water;
    partners(i, dry_too, [&](int j) { change(j) += static_cast<float>(ds); });
  }
  // What the dry cells among dry cells gave (above), over the water of every wet cell.
  if (pooled == 0.0) return;
  double wet_water = 0.0;
  for (int j = 1; j <= g.ncells; ++j)
    if (cell_wet(j)) wet_water += water_of(j);
  if (!(wet_water > 0.0)) return;
  const double ds = pooled / wet_water;
  for (int j = 1; j <= g.ncells; ++j)
    if (cell_wet(j) && water_of(j) > 0.0) change(j) += static_cast<float>(ds);
}

// Marks in sal_def.boundaryfed each dry cell that holds water and takes water through an open
// boundary face in the step, for the step's solve and closure.
void mark_boundary_fed_cells() {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& s = sal_def;
  const auto& bed = flow_step_bed();
  auto& boundary_fed = sal_def.boundaryfed;
  boundary_fed.assign(static_cast<std::size_t>(g.ncells) + 1, 0);
  for (int n = 1; n <= s.nsalbnd; ++n) {
    const auto& b = s.salbnd(n);
    for (int j = 1; j <= b.ncells; ++j) {
      const int u = b.cells(j);
      if (!cell_wet(u) && f.flux(u, b.faces(j)) < 0.0f && held_depth_of(f.p(u), bed(u)) > 0.0f)
        boundary_fed[static_cast<std::size_t>(u)] = 1;
    }
  }
}

// The storage terms of a cell's row, in the single precision the solve takes them: c = A/dt
// (two levels: A h1/dt), from the water h1, h2 and salinity S1, S2 of the previous levels.
struct StorageTerms {
  float sp, su;
};
template <bool kThreeLevel>
inline StorageTerms storage_terms(float area, float rdt, float h1, float h2, float s1, float s2,
                                  float ctl1, float ctl2) {
  if constexpr (kThreeLevel) {
    const float c = area * rdt;
    return {ctl2 * h2 * c - ctl1 * h1 * c, ctl1 * h1 * c * s1 - ctl2 * h2 * c * s2};
  } else {
    const float c = area * h1 * rdt;
    return {-c, c * s1};
  }
}

// The cell loop of one weighting function W (a callable, so that the four known functions are
// called directly) and one time scheme.
template <bool kThreeLevel, typename W>
void assemble(W weight) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& hy = hydro_def;
  auto& s = sal_def;
  const auto& areap = g.areap;
  const auto& ncface = g.ncface;
  const auto& dsxy = g.dsxy;
  // the share open to the water, or none kept: 1 everywhere
  const Array1<float>* pores = s.pore_share.empty() ? nullptr : &s.pore_share;
  const auto& p1 = f.p1;
  const auto& p2 = f.p2;
  const auto& zb = flow_step_bed();
  const auto& hk = f.hk;
  const auto& visk0 = f.visk0;
  const auto& flux = f.flux;
  const auto& sal1 = s.sal1;
  const auto& sal2 = s.sal2;
  auto& susal = s.susal;
  auto& time_correction = s.saltimecor;
  auto& sp = flow_def.sp;
  auto& acoef = flow_def.acoef;
  const int ncells = g.ncells;
  const float rdt = 1.0f / static_cast<float>(run_def.dtime);
  const float rsch = 1.0f / s.schmidtsal;
  const float ctl1 = hy.ctl1, ctl2 = hy.ctl2;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const float area = pores != nullptr ? (*pores)(i)*areap(i) : areap(i);
    const float h1 = held_depth_of(p1(i), zb(i));
    const float h2 = kThreeLevel ? held_depth_of(p2(i), zb(i)) : 0.0f;
    const float s2 = kThreeLevel ? sal2(i) : 0.0f;
    const StorageTerms st = storage_terms<kThreeLevel>(area, rdt, h1, h2, sal1(i), s2, ctl1, ctl2);
    sp(i) = st.sp;
    susal(i) = st.su;
    // what the storage source holds beyond the first-order A (c1 h1 - c2 h2) S1/dt
    if constexpr (kThreeLevel) time_correction(i) = ctl2 * h2 * (area * rdt) * (sal1(i) - s2);
    const int nf = ncface(i);
    const float* vk = &visk0(i, 1);
    const float* hki = &hk(i, 1);
    const float* dxy = &dsxy(i, 1);
    const float* fk = &flux(i, 1);
    float* ak = &acoef(i, 1);
    for (int k = 0; k < nf; ++k) ak[k] = weight(vk[k] * hki[k] * dxy[k] * rsch, fk[k]);
  }
}

template <typename W>
void assemble_scheme(W weight, bool three_level) {
  if (three_level)
    assemble<true>(weight);
  else
    assemble<false>(weight);
}

// The iteration line: five blanks, the iteration in 10 columns, two blanks, the residual as
// E13.4, one blank.
// Reports the first step whose iterations stop at their limit with the residual above the
// tolerance; the step goes on with the salinity of its last iteration.
void report_iteration_limit(int iterations, float res) {
  auto& s = sal_def;
  s.itercapsteps += 1;
  if (s.itercapsteps > 1) return;
  warn({" WARNING: Salinity iterations stopped at their limit",
        "   Time:       " + fmt_F(run_def.timehrs, 12, 4) + " hrs",
        "   Iterations: " + std::to_string(iterations) + " (card SALINITY_MAX_ITERATIONS)",
        "   Residual:   " + fmt_E(res, 13, 4) + " above the tolerance " + fmt_E(s.tolsal, 13, 4),
        "   Later steps that stop so are not reported"});
}

std::string iteration_line(int iter, float res) {
  return "     " + fmt_I(iter, 10) + "  " + fmt_E(res, 13, 4) + " ";
}

// Stops the run when the solve left a non-finite salinity, or a non-finite residual (a term of
// the system that is not a number), in a computational cell: the first such cell is dumped and
// named.
void stop_if_not_finite(int iter) {
  const auto& g = grid_def;
  const auto& sal = sal_def.sal;
  const auto& res = sal_def.ressal;
  for (int i = 1; i <= g.ncells; ++i) {
    const bool bad_sal = !std::isfinite(sal(i));
    if (!bad_sal && std::isfinite(res(i))) continue;
    SOLVER_FAIL_DUMP(i, 5);
    const std::string what =
        bad_sal ? "Salinity is not a finite number" : "The salinity equation is not finite";
    fatal_stop({" ERROR: " + what + " in cell " + std::to_string(g.idfull(i)) +
                    " after iteration " + std::to_string(iter) + " of the salinity solve",
                " Please check the salinity boundary values and the flow near that cell"});
  }
}

// su = susal over every cell (ghost entries included).
void source_from_susal() {
  auto& su = flow_def.su;
  const auto& susal = sal_def.susal;
  const int n = std::min(su.size(), susal.size());
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) su(i) = susal(i);
}

// Mean of the wet cells, and the first wet cell attaining the maximum and the minimum.
void salinity_statistics() {
  const auto& g = grid_def;
  const auto& iwet = flow_def.iwet;
  const auto& sal = sal_def.sal;
  double sum = 0.0;
  int count = 0;
  float salmax = -1.0e6f, salmin = 1.0e6f;
  int imax = 1, imin = 1;
  for (int i = 1; i <= g.ncells; ++i) {
    if (iwet(i) != 1) continue;
    sum += sal(i);
    ++count;
    if (sal(i) > salmax) {
      salmax = sal(i);
      imax = i;
    }
    if (sal(i) < salmin) {
      salmin = sal(i);
      imin = i;
    }
  }
  const double mean = sum / std::max(count, 1);
  const int idmax = g.ncells > 0 ? g.idfull(imax) : 0;
  const int idmin = g.ncells > 0 ? g.idfull(imin) : 0;
  const std::string line = "   salavg=" + fmt_F(mean, 6, 3) + ", salmax(" + fmt_I(idmax, 6) +
                           ")=" + fmt_F(salmax, 6, 3) + ", salmin(" + fmt_I(idmin, 6) +
                           ")=" + fmt_F(salmin, 6, 3);
  con_line(line);
  diag_append({line});
}

}  // namespace

void COEFFSOURCESINK_SAL(ApFunction weighting) {
  const bool three = run_def.ntlev == 2;
  // Upwind, the weighting of six of the nine schemes, is inlined into the face loop (a call
  // per face costs a third of the assembly); the others are called directly.
  with_face_weighting(weighting, [three](auto weight) { assemble_scheme(weight, three); });
}

// Wet/dry rows, then the open boundaries, then the structures.
//   wet cell: no exchange with a dry neighbour (ghost cells by their own flags);
//   dry cell that holds water: keeps its salinity (its faces are closed, so its salt stays in it);
//             one that an open boundary fills (a river onto dry cells) keeps its storage row
//             instead, and the water entering carries the boundary's salinity into it as into
//             a wet cell: A h S/dt = A h1 S1/dt + Q S_b (with its old levels for three);
//   empty dry cell: no storage; its value becomes the mean of its wet computational neighbours
//             or, without one, the ds/dn-weighted mean of all its computational neighbours;
//   boundary face with inflow (flux < 0): the ghost holds the boundary salinity, which enters
//             through the face coefficient (into a dry cell by the inflow alone, its faces
//             closed to diffusion); otherwise the ghost copies the cell (zero gradient). The face
//             coefficient is cleared in both cases.
void BOUND_SAL() {
  const auto& g = grid_def;
  auto& f = flow_def;
  auto& s = sal_def;
  const auto& ncface = g.ncface;
  const auto& cell2cell = g.cell2cell;
  const auto& dsxy = g.dsxy;
  const auto& iwet = f.iwet;
  const auto& flux = f.flux;
  auto& acoef = f.acoef;
  auto& sp = f.sp;
  auto& susal = s.susal;
  auto& sal = s.sal;
  const auto& bed = flow_step_bed();
  const int ncells = g.ncells;
  mark_boundary_fed_cells();
  const auto& boundary_fed = s.boundaryfed;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const int nf = ncface(i);
    if (iwet(i) == 1) {
      for (int k = 1; k <= nf; ++k) acoef(i, k) *= static_cast<float>(iwet(cell2cell(i, k)));
      continue;
    }
    if (held_depth_of(f.p(i), bed(i)) > 0.0f) {
      for (int k = 1; k <= nf; ++k) acoef(i, k) = 0.0f;
      if (boundary_fed[static_cast<std::size_t>(i)] != 0) continue;  // its storage row stays
      sp(i) = -1.0f;
      susal(i) = sal(i);
      continue;
    }
    susal(i) = 0.0f;
    sp(i) = 0.0f;
    int nwet = 0, ncomp = 0;
    for (int k = 1; k <= nf; ++k) {
      const int nb = cell2cell(i, k);
      if (nb <= ncells) {
        ++ncomp;
        if (iwet(nb) == 1) ++nwet;
      }
    }
    if (nwet == 0) {
      for (int k = 1; k <= nf; ++k) acoef(i, k) = cell2cell(i, k) <= ncells ? dsxy(i, k) : 0.0f;
    } else {
      for (int k = 1; k <= nf; ++k) {
        const int nb = cell2cell(i, k);
        acoef(i, k) = (nb <= ncells && iwet(nb) == 1) ? 1.0f : 0.0f;
      }
    }
    // A dry cell without any computational neighbour would have an empty row: it keeps its
    // value.
    if (ncomp == 0) {
      sp(i) = -1.0f;
      susal(i) = sal(i);
    }
  }

  for (int n = 1; n <= s.nsalbnd; ++n) {
    const auto& b = s.salbnd(n);
    const float sb = b.salbc;
    for (int j = 1; j <= b.ncells; ++j) {
      const int u = b.cells(j), v = b.faces(j);
      const int gh = cell2cell(u, v);
      if (flux(u, v) < 0.0f) {
        sal(gh) = sb;
        const float a = iwet(u) == 1 ? acoef(u, v) : -flux(u, v);
        susal(u) += sb * a;
        sp(u) -= a;
      } else {
        sal(gh) = sal(u);
      }
      acoef(u, v) = 0.0f;
    }
  }

  STRUCT_SALBND();
}

namespace {

// The source of the salinity rows at the salinity as it stands: the assembled part, then the
// deferred correction of the advection scheme (from the salinity's gradient where the grid is
// not uniform).
void source_at_salinity(bool uniform) {
  auto& f = flow_def;
  auto& s = sal_def;
  const auto& dd = der_def;
  source_from_susal();
  if (!uniform) GRADXY(f.iwet, s.sal, 1, dd.ideriv, dd.islopelim, s.dsalx, s.dsaly);
  // bounded by what the cells held and their neighbours hold; with three levels the storage's
  // memory of the level before is limited with the face corrections
  const bool three = run_def.ntlev == 2;
  const TransportBounds bounds{f.sp, s.sal1, three ? &s.sal2 : nullptr,
                               three ? &s.saltimecor : nullptr, three ? &s.saltimecut : nullptr};
  transport_deferred_correction(flow_faces(), f.skewcor, f.advscheme, s.sal, s.dsalx, s.dsaly, f.su,
                                &bounds);
}

// The salt of the step, kept whatever residual the salinity solve stopped at. The row of a wet
// cell is the salt balance with the flow's continuity put in it: at the salinity S of the last
// iterate,
//
//   r = su + sum_k a_k S_nb + sum_links c S_j - (sum_k a_k - sp) S
//     = A (c1 h1 S1 - c2 h2 S2)/dt - A c h S/dt - sum_k G_k,
//
// G_k the salt the face carries out of the cell (the same number with opposite signs on its two
// sides, the structures' transfers and the deferred corrections alike) and A c h/dt the storage
// of the new level (two levels: c = c1 = 1, c2 = 0). Setting S += r dt/(c A h) puts into the
// cell the salt the faces brought it, so the basin's salt closes whatever r the solve left; at a
// converged solve r is 0 and nothing changes. A cell that holds no water keeps its value; a dry
// cell an open boundary fills is balanced as a wet one (its row is its storage and the inflow).
//
// The row's storage terms, su_s = A (c1 h1 S1 - c2 h2 S2)/dt and sp_s = -A (c1 h1 - c2 h2)/dt,
// are rounded to single precision for the solve, each by its own rounding; the balance takes
// them in double instead,
//
//   r = [su - su_s + sum_k a_k (S_nb - S) + sum_links c S_j + (sp - sp_s) S]
//       + A/dt [(c1 h1 S1 - c2 h2 S2) - (c1 h1 - c2 h2) S],
//
// the first bracket the exchanges with the neighbours, the boundaries and the structures. In
// single precision the roundings of su_s, sp_s and of the storage c A h/dt are of one sign in
// cells that hold alike water and salt, and with three levels they exceed half a unit of S:
// each step moved the salinity of such cells by a unit of its last place, 3e-8 of a basin's
// salt a step. In double, water and salt at rest (h = h1 = h2, S = S1 = S2) give r = 0 exactly
// (each product of two single-precision numbers is exact in double).
//
// Where the sediment step moved the bed, the water a bed put out or drew in went to or came from
// the water of its wet region (sed_def.moved_water: q > 0 taken from the region, q < 0 given to
// it, net of the cell's own bed; the region's q add up to 0). The cell holds h over its new bed,
// c h = c1 h1 - c2 h2 + (the faces' water) dt/A + c q/A, and the water moved carries its salt:
// what the cells of a region give mixes at
//   S_r = sum_{q<0} (-q) S / sum_{q<0} (-q),
// and a cell that takes water takes it at S_r, so its balance gains c q (S_r - S)/dt beside the
// faces'; one that gives keeps its salinity, its salt falling with its water. So the region keeps
// its salt, and each salinity stays between those it held and received.
//
// A cell emptied almost to its bed holds a depth a rounding above zero: r dt/(c A h) there is a
// rounding of the solve divided by nearly nothing, tens of ppt. Its salinity stays between the
// least and the greatest of the salinities it held (S1, S2, the solve's S) and those its
// neighbours, couplings and moving beds hold: where r dt/(c A h) would take it past them, the
// cell keeps the solve's S and the residual's salt goes to the wet cells it exchanges with
// (pass_on_salt_beyond_bound), so the basin's salt is kept.
void close_salt_balance(bool uniform) {
  const auto& g = grid_def;
  auto& f = flow_def;
  auto& s = sal_def;
  const auto& hy = hydro_def;
  // The faces' salt: on a uniform grid with two levels (corrections not limited) with the
  // corrections at the salinity the solve left; else with those the last solve took, limited to
  // the bounds at the salinity they were made from (made anew at the solve's salinity, limited or
  // not as the cells' bounds then allow, they would carry salt the solve did not, and the balance
  // would put that salt into cells beyond their bounds).
  const bool three = run_def.ntlev == 2;
  if (uniform && !three) {
    source_at_salinity(uniform);
  } else {
    source_from_susal();
    last_transport_correction(f.su);
    // the storage the solve kept: the time correction less what the limiter took of it
    if (three) {
      const auto& cut = s.saltimecut;
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= g.ncells; ++i) f.su(i) -= cut(i);
    }
  }
  const auto& links = struct_def.translinks;
  const Array1<float>* pores = s.pore_share.empty() ? nullptr : &s.pore_share;
  const auto& zb = flow_step_bed();
  const auto& sd = sed_def;
  const bool moved = sd.sedtrans && sd.moved_regions > 0 && sd.moved_water.size() == g.ncells;
  auto& mixed = s.regionsal;
  if (moved) {
    // S_r of each region, in cell order
    auto& given = s.regiongiven;
    given.assign(static_cast<std::size_t>(sd.moved_regions) + 1, 0.0);
    mixed.assign(given.size(), 0.0);
    for (int i = 1; i <= g.ncells; ++i) {
      const double q = sd.moved_water(i);
      if (!(q < 0.0)) continue;
      const auto k = static_cast<std::size_t>(sd.moved_region(i));
      given[k] -= q;
      mixed[k] -= q * s.sal(i);
    }
    for (std::size_t k = 1; k < given.size(); ++k)
      mixed[k] = given[k] > 0.0 ? mixed[k] / given[k] : 0.0;
  }
  const double c = three ? hy.ctl : 1.0;
  const double c1 = three ? hy.ctl1 : 1.0, c2 = three ? hy.ctl2 : 0.0;
  const float rdt_row = 1.0f / static_cast<float>(run_def.dtime);
  const double rdt = 1.0 / run_def.dtime;
  auto& change = s.susal;  // free once the solve is done: the next step assembles it anew
  const int nc = g.ncells;
  auto& beyond_bound = s.saltbeyond;
  const auto& boundary_fed = s.boundaryfed;
  for (int i = 1; i <= nc; ++i) beyond_bound(i) = 0.0;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    change(i) = 0.0f;
    const float area = pores != nullptr ? (*pores)(i)*g.areap(i) : g.areap(i);
    const double h = water_held(i);
    if (!(h > 0.0)) continue;
    const float h1 = held_depth_of(f.p1(i), zb(i));
    const float h2 = three ? held_depth_of(f.p2(i), zb(i)) : 0.0f;
    const float s1 = s.sal1(i), s2 = three ? s.sal2(i) : 0.0f;
    // c1 h1 S1 - c2 h2 S2 and c1 h1 - c2 h2, per unit area over dt
    const double held_salt = c1 * h1 * s1 - c2 * h2 * s2;
    const double held_water = c1 * h1 - c2 * h2;
    const double S = s.sal(i);
    const bool fed = !boundary_fed.empty() && boundary_fed[static_cast<std::size_t>(i)] != 0;
    if (!cell_wet(i) && !fed) {
      // A dry cell that holds water takes part in no solve, yet with three levels its water
      // goes on changing by the scheme's memory of its last change, c h = c1 h1 - c2 h2 with
      // no flux; its salt follows the same balance, c h S = c1 h1 S1 - c2 h2 S2 (the row's
      // source), so that the salt it holds changes as its water does. Where its water falls
      // (c1 h1 - c2 h2 small beside c1 h1 S1) that balance takes the salinity past both S1
      // and S2; it stays at the nearer of them, the salt beyond going to its wet neighbours as
      // below (to the basin's wet cells where it has none: pass_on_salt_beyond_bound).
      if (!three) continue;
      const double target = (held_salt / (c * h));
      const double lo = std::min({S, double(s1), double(s2)});
      const double hi = std::max({S, double(s1), double(s2)});
      if (within_bounds(target, lo, hi)) {
        change(i) = static_cast<float>(target - S);
      } else {
        const double kept = std::clamp(target, lo, hi);
        change(i) = static_cast<float>(kept - S);
        beyond_bound(i) = (target - kept) * area * h;
      }
      continue;
    }
    const StorageTerms st =
        three ? storage_terms<true>(area, rdt_row, h1, h2, s1, s2, hy.ctl1, hy.ctl2)
              : storage_terms<false>(area, rdt_row, h1, h2, s1, s2, 1.0f, 0.0f);
    double r = static_cast<double>(f.su(i)) - st.su + (static_cast<double>(f.sp(i)) - st.sp) * S;
    for (int k = 1; k <= g.ncface(i); ++k)
      r += static_cast<double>(f.acoef(i, k)) * (s.sal(g.cell2cell(i, k)) - S);
    if (!links.none()) r += links.row_sum(i, s.sal);
    r += area * rdt * (held_salt - held_water * S);
    if (moved && sd.moved_water(i) > 0.0)
      r += c * rdt * sd.moved_water(i) * (mixed[static_cast<std::size_t>(sd.moved_region(i))] - S);
    change(i) = static_cast<float>(r / (c * area * h * rdt));
    // The salinity the cell can take: between those it held and those its faces, couplings and
    // moving beds could bring it.
    double lo = std::min<double>(S, s1), hi = std::max<double>(S, s1);
    const auto widen = [&lo, &hi](double v) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    };
    if (three) widen(s2);
    for (int k = 1; k <= g.ncface(i); ++k) widen(s.sal(g.cell2cell(i, k)));
    if (!links.none())
      for (int m = links.start(i); m < links.start(i + 1); ++m) widen(s.sal(links.col(m)));
    if (moved && sd.moved_water(i) > 0.0)
      widen(mixed[static_cast<std::size_t>(sd.moved_region(i))]);
    const double target = S + change(i);
    if (within_bounds(target, lo, hi)) continue;
    // A cell emptied almost to its bed holds too little water to carry its residual: it keeps
    // the salinity the solve gave it, and the residual's salt goes to the wet cells it
    // exchanged with (set out after this loop).
    beyond_bound(i) = static_cast<double>(change(i)) * area * h;
    change(i) = 0.0f;
  }
  pass_on_salt_beyond_bound(pores, links);
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) s.sal(i) += change(i);
}

}  // namespace

void SAL_IMP() {
  const auto& g = grid_def;
  auto& f = flow_def;
  auto& r = run_def;
  auto& s = sal_def;

  SALBND_UPDATE();
  salt_share_of_memory();
  COEFFSOURCESINK_SAL(transport_face_coefficient(f.advscheme));
  BOUND_SAL();

  if (r.debugmode) {
    source_from_susal();
    NANCHECK_SCAL(5);
  }

  con_line(" Salinity: itersal  ResidueSal");
  // Residual of the last solve at its start value (100 before the first).
  float res = 100.0f;
  const bool uniform = g.ncellsreg == g.ncells;
  int n = 0;
  for (int it = 1; it <= s.maxitersal; ++it) {
    n = it;
    source_at_salinity(uniform);
    // The structures couple the cells across them beside the faces.
    const SolveOutcome out =
        SOLVE(f.iwet, f.acoef, f.su, f.sp, s.ressal, s.sal, 5, struct_def.translinks);
    if (out.status == 0) stop_if_not_finite(it);
    res = out.first_residual;
    if (it == 1 || it % 10 == 0) con_line(iteration_line(it, res));
    if (res < s.tolsal && it > 5) break;
  }
  r.rmsres(5) = res;  // the run's record of the salinity residual (hot-start file)
  if (n > 0) close_salt_balance(uniform);
  salt_memory_carried();
  salt_two_back_after_bed();

  // The last iteration once more when its line was not printed in the loop, and always in
  // the diagnostic file.
  if (n > 0) {
    const std::string last = iteration_line(n, res);
    if (n != 1 && n % 10 != 0) con_line(last);
    diag_append({last});
  }
  // A step whose iterations ran out with the residual still above the tolerance says so.
  if (n > 0 && !(res < s.tolsal)) report_iteration_limit(n, res);

  salinity_statistics();
}

}  // namespace zor
