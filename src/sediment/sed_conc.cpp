// The total-load concentration equation of one size class k, assembled into the flow's cell
// system (acoef, su, sp) for the solver, its open-boundary terms, and the hard-bottom limit of
// the capacity inside the outer iterations.
//
// Depth-integrated non-equilibrium total-load transport (after Wu 2007, Computational River
// Dynamics):
//
//   d/dt (h C / b) + div(q C) = div(eps h grad C) + alpha ws (C* - C)
//
// with h the depth, q the water flux, b = btk the total-load correction factor, eps the
// diffusivity of the suspended share, alpha = alphat the adaptation coefficient, ws the fall
// velocity and C* = Ctkstar the capacity the bed can supply. Per cell i of area A:
//
//   (sum_k a_k - sp) C = sum_k a_k C_nb + su
//
//   storage, two levels:   su = A/dt h1 C1 / b1,     sp = -A/dt (h1 + r h),   r = 1/b - 1
//   storage, three levels: su = A/dt (ctl1 h1 C1/b1 - ctl2 h2 C2/b2),
//                          sp = -A/dt (ctl r h + ctl1 h1 - ctl2 h2')
//   bed exchange:          su += A alpha ws C*,   sp -= A alpha ws
//   face k:                a_k = W(D_k, F_k),  D_k = eps_k hk ds/dn,  F_k = flux (out of i)
//                          eps_k = (visk0 / schmidt + cmixcoef) X_k,
//                          X_k = (1 - w) X_i + w X_nb  (suspended share, w = fintp)
//
// The storage h C / b is split into h C at the old depth(s) and the excess (1/b - 1) h C at
// the new depth. Only the suspended share diffuses; advection carries the whole load. The split
// stands for the storage through the flow's volume balance, which holds for the water levels:
// the depths of the balance stand on one bed, that of the step. h and h1 do: they are the water
// the cell holds, max(0, p/g - zb) over the bed of the step and max(0, p1/g - zb1)
// (water_held, sed_held_depth_prev), not the flow's depth, which stays at the drying depth while a
// wet cell drains below it (sediment stored on that depth would be sand nobody brought); two levels
// back h2 = p2/g - zb2 (the sediment that water held, in su) stood on the bed of that time, and the
// diagonal takes h2' = p2/g - zb, the same water over the bed of the step.
//
// With three levels (ctl = 1 + w/2, ctl1 = 1 + w, ctl2 = w/2, w = wtsch) the equation's
// storage is the second-order backward difference of S = h C / b,
//   ctl S - ctl1 S1 + ctl2 S2 = (S - S1) + w/2 (S - 2 S1 + S2),
// while the water's content changes by S - S1 alone: the lag w/2 (S - 2 S1 + S2), which sums
// over the steps to w/2 times the last step's change less that of the first three-level step,
// is sediment the equation counts that the water does not hold (sed_three_level_lag). The bed
// takes it beside the exchange (sed_after_class_solve), so that bed and water keep their
// sediment as under two levels while the concentration keeps the second-order scheme.
//
// The capacity used is what the formula gives for the class's share of the mixing layer, but
// no more than the bed above the hard bottom can supply in one step (spread over the step,
// lengthened by morfac when that exceeds 1) plus what the water and the bed-load source bring:
//
//   cap   = CtstarP pbk1
//   avail = rhosed solidfrac (zb - hardbot) pbk1 / (max(morfac, 1) dt alpha ws) + C
//           + Sb / (alpha ws + 1e-6)
//   C*    = min(cap, max(avail, 0))
//
// Where alpha ws is 0 (dry cells, still water) nothing is exchanged with the bed, and C* is
// cap, the limit of this expression, without forming its infinite or 0/0 bed term. Over the
// bed of a gate or weir cell, which the structure holds, alpha is taken as 0 (sed_exchange_alpha):
// the water there exchanges nothing with the bed, and its load passes over the structure. In a
// rubble mound the sand above the hard bottom fills the pores only: (zb - hardbot) pore_share.
//
// On a graded bed whose bed changes in the step, the water may not take more of a class than
// the mixing layer holds of it: the fraction at the start of the step, pbk1_k, times the
// smaller of the layer's thickness now and before, d_a. So C* is further at most
//   ( rhosed solidfrac pbk1_k d_a + morfac dt Sb ) / ( morfac dt alpha ws ),
// what clear water would take in the step (sed_capacity_within_supply). The bound holds
// whatever C the solve finds, as the exchange alpha ws (C* - C) only falls as C rises, and it
// leaves C* as it was wherever the layer holds more than a step can take.
//
// The conservative form. The storage and advection terms above lean on the continuity of the
// flow, A (h - h1)/dt + sum_k F_k = 0, to stand for A (h C - h1 C1)/dt + sum_k F_k C_face.
// The flow's iterations leave that continuity a little short in every cell (most while the
// flow settles from rest), and the equation would then count C times the shortfall as
// sediment that the water does not hold. So every row takes the conservative form, the
// storage of the whole new depth and the net outflow on the diagonal:
//   sp = -A/dt ctl h / b - sum_k F_k             (two levels: ctl = 1),
//   sp = -A/dt h / b - sum_k F_k, su = 0         (a cell that has just wetted),
// so that the sediment in the cell is what it held, plus what came in, less what went out,
// however far the flow's iterations got. Where the flow's continuity holds, this is the form
// above. It matters most where that continuity cannot hold: a depth at the drying depth hmin
// (h or an old depth at hmin while the water is shallower) and a cell that has just wetted
// (its old depth is the hmin of a dry cell), and the cells beside a gate, weir or culvert,
// which writes its transfer whole into the rows of both sides: what the cell the water leaves
// gives, on its diagonal, the other takes (STRUCT_SEDCOEF), so that the load a structure passes
// comes out of what the cells it leaves hold. In the cells of a rubble mound the water, and the
// sediment it holds, fill the
// pores between the rocks only, as in the flow's continuity: every storage term takes the area
// times the mound's porosity (sed_pore_share), and the row the conservative form.
//
// Wetting and drying. A dry cell holds no suspended sediment (C = 0): the load of a cell that
// dries goes to its bed in that step (the bed change), and a cell that wets starts from none,
// with only what the flow brings in and its bed gives up. A dry cell that a river fills through
// an open boundary face lays the sand that water brings on its bed (sed_inflow_onto_dry_cells),
// as it lays its own load when it dries: what enters through the face arrives.
#include <algorithm>

#include "boundary/bnd_def.h"
#include "discretisation/advection_weights.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "structures/feature.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Capacity used in the equation (see the head of the file): cap where alpha ws is 0, else the
// smaller of cap and what the bed and the water can supply in one step.
inline float used_capacity(float cap, float bed_above_hard, float aw, float mfdt, float rhosolid,
                           float pbk1, float c, float sb) {
  const float denom = mfdt * aw;
  if (!(denom > 0.0f)) return cap;
  const float avail = rhosolid * bed_above_hard * pbk1 / denom + c + sb / (aw + 1.0e-6f);
  return std::min(cap, std::max(avail, 0.0f));
}

// The cell loop of one weighting function W and one time scheme.
//
// Wet and dry cells (each iteration writes only row i of the system, Ctkstar(i) and, for a dry
// cell, Ctk(i); a wet cell writes the ghost behind its own face; nothing read from another
// cell is written in the loop, so the result does not depend on the order of the cells or on
// the thread count):
//   wet cell:  no exchange with a dry neighbour; a dry ghost behind a face carries the cell's
//              value (zero gradient at a wall); the conservative form (see the head of the
//              file);
//   dry cell:  C = 0 and the row C = 0 (so that a relaxed solve keeps it): no suspended
//              sediment, no exchange with any neighbour.
// The wet flags of the previous level are those of the flow (iwet1); a caller that keeps none
// has every cell's wet state unchanged.
template <bool kThreeLevel, typename W>
void assemble_class(W weight, int ks) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& hy = hydro_def;
  auto& s = sed_def;
  const auto& areap = g.areap;
  const auto& ncface = g.ncface;
  const auto& cell2cell = g.cell2cell;
  const auto& dsxy = g.dsxy;
  const auto& zb = g.zb;
  const auto& fintp = intp_lib.fintp;
  const auto& iwet = f.iwet;
  const auto& iwet1 = f.iwet1;
  const auto& h2 = f.h2;
  const auto& hk = f.hk;
  const auto& visk0 = f.visk0;
  const auto& flux = f.flux;
  auto& su = flow_def.su;
  auto& sp = flow_def.sp;
  auto& acoef = flow_def.acoef;
  const auto& Ctk1 = s.Ctk1.column(ks);
  const auto& btk = s.btk.column(ks);
  const auto& btk1 = s.btk1.column(ks);
  const auto& CtstarP = s.CtstarP.column(ks);
  const auto& fsus = s.fracsusk.column(ks);
  const auto& Sb = s.Sb.column(ks);
  const auto& hardbot = s.hardbot;
  const auto& pbk = s.pbk;
  auto& Ctk = s.Ctk.column(ks);
  auto& Ctkstar = s.Ctkstar.column(ks);
  // Ctk2 and btk2 exist only with the three-level scheme.
  const Array1<float>* Ctk2 = kThreeLevel ? &s.Ctk2.column(ks) : nullptr;
  const Array1<float>* btk2 = kThreeLevel ? &s.btk2.column(ks) : nullptr;

  const int ncells = g.ncells;
  const float dt = static_cast<float>(run_def.dtime);
  const float rdt = 1.0f / dt;
  const float ws = s.wsfall(ks);
  const float mfdt = std::max(s.morfac, 1.0f) * dt;
  const float rhosolid = s.rhosed * s.solidfrac;
  const float rsch = 1.0f / s.schmidt;
  const float cmix = s.cmixcoef;
  const float ctl = hy.ctl, ctl1 = hy.ctl1, ctl2 = hy.ctl2;
  // A graded bed that changes in this step gives of each class no more than its mixing layer
  // holds (see the head of the file).
  const bool supply_bound = !s.singlesize && s.calcmorph;
  const double X = static_cast<double>(s.morfac) * run_def.dtime;
  const double bulk = static_cast<double>(s.rhosed) * s.solidfrac;
  const auto& mixing_fraction_prev = s.mixing_fraction_prev;
  const auto& mixing_thickness = s.mixing_thickness;
  const auto& layer_thickness_prev = s.layer_thickness_prev;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const float pbk1 = pbk(i, ks, 1);
    const float alpha = sed_exchange_alpha(i);  // 0 over a bed a structure holds
    const float aw = alpha * ws;
    // The sand above the hard bottom: in a rubble mound it fills the pores only.
    const float above_hard = (zb(i) - hardbot(i)) * sed_pore_share(i);
    Ctkstar(i) =
        used_capacity(CtstarP(i) * pbk1, above_hard, aw, mfdt, rhosolid, pbk1, Ctk(i), Sb(i));
    if (supply_bound) {
      const double held =
          mixing_fraction_prev(i, ks) * std::min(mixing_thickness(i), layer_thickness_prev(i, 1));
      Ctkstar(i) =
          sed_capacity_within_supply(Ctkstar(i), areap(i), alpha, ws, X, bulk, held, Sb(i));
    }
    const int nf = ncface(i);

    if (iwet(i) != 1) {
      Ctk(i) = 0.0f;
      su(i) = 0.0f;
      sp(i) = -1.0f;
      for (int k = 1; k <= nf; ++k) acoef(i, k) = 0.0f;
      continue;
    }

    // Storage of the water the cell holds, between the rocks in a rubble mound, in the
    // conservative form (see the head of the file); a cell that has just wetted holds nothing
    // from before and starts with two levels.
    const float a = areap(i) * sed_pore_share(i) * rdt;
    const bool fresh = iwet1(i) != 1;
    const float h_old = sed_held_depth_prev(i);
    if (fresh)
      su(i) = 0.0f;
    else if constexpr (kThreeLevel)
      su(i) = (ctl1 * h_old * Ctk1(i) / btk1(i) - ctl2 * h2(i) * (*Ctk2)(i) / (*btk2)(i)) * a;
    else
      su(i) = Ctk1(i) * h_old * a / btk1(i);
    float net_out = 0.0f;
    for (int k = 1; k <= nf; ++k) net_out += flux(i, k);
    const float c_new = kThreeLevel && !fresh ? ctl : 1.0f;
    sp(i) = -c_new * water_held(i) / btk(i) * a - net_out;

    // Exchange with the bed.
    const float gbed = sed_exchange_coefficient(areap(i), alpha, ws);
    su(i) += Ctkstar(i) * gbed;
    sp(i) -= gbed;

    // Faces.
    const float fs_i = fsus(i);
    for (int k = 1; k <= nf; ++k) {
      const int nb = cell2cell(i, k);
      if (iwet(nb) != 1) {
        acoef(i, k) = 0.0f;
        if (nb > ncells) Ctk(nb) = Ctk(i);
        continue;
      }
      const float D = sed_face_diffusion(visk0(i, k), rsch, cmix, fs_i, fsus(nb), fintp(i, k),
                                         hk(i, k), dsxy(i, k));
      acoef(i, k) = weight(D, flux(i, k));
    }
  }
}

template <typename W>
void assemble_scheme(W weight, int ks, bool three_level) {
  if (three_level)
    assemble_class<true>(weight, ks);
  else
    assemble_class<false>(weight, ks);
}

}  // namespace

double sed_three_level_lag(int i, int ks, float c) {
  const auto& f = flow_def;
  const auto& hy = hydro_def;
  const auto& s = sed_def;
  if (!cell_wet(i) || !cell_wet_before(i)) return 0.0;
  const double now = static_cast<double>(water_held(i)) * c / s.btk(i, ks);
  const double old = static_cast<double>(sed_held_depth_prev(i)) * s.Ctk1(i, ks) / s.btk1(i, ks);
  const double older = static_cast<double>(f.h2(i)) * s.Ctk2(i, ks) / s.btk2(i, ks);
  return ((hy.ctl - 1.0) * now - (hy.ctl1 - 1.0) * old + static_cast<double>(hy.ctl2) * older) *
         sed_pore_share(i);
}

void COEFFSOURCESINK_C(ApFunction fn, int ks) {
  const bool three = run_def.ntlev == 2;
  with_face_weighting(fn, [three, ks](auto weight) { assemble_scheme(weight, ks, three); });
}

// Open boundaries, every string whatever its kind, then the structures. At the open face of a
// string cell i towards its ghost g:
//   inflow (flux < 0): the ghost holds the inflow concentration c = pbk1(i) CtstarP(g), the
//     capacity the inflow routine put at the ghost for the cell's mixing-layer share; the
//     face term a c moves into su and a stays on the diagonal (a fixed value); where the
//     entering water brings a prescribed rate (inflow_carries_rate), a = -F, advection alone:
//     the face brings in -F c, the rate, and no diffusion beside it;
//   outflow or no flow: the ghost copies the cell's concentration and mixing-layer share
//     (zero gradient) and the face drops out of the system.
// Serial: a corner cell may lie on two strings.
void SED_BNDTERMS(int ks) {
  const auto& g = grid_def;
  const auto& b = bnd_def;
  const auto& flux = flow_def.flux;
  auto& acoef = flow_def.acoef;
  auto& su = flow_def.su;
  auto& sp = flow_def.sp;
  auto& s = sed_def;
  auto& Ctk = s.Ctk.column(ks);
  const auto& CtstarP = s.CtstarP.column(ks);
  const auto& pbk = s.pbk;
  auto& fraction = s.mixing_fraction;

  for (int n = 1; n <= b.nbndstr; ++n) {
    const auto& str = b.bndstr(n);
    for (int j = 1; j <= str.ncells; ++j) {
      const int i = str.cells(j), k = str.faces(j);
      const int gh = g.cell2cell(i, k);
      if (flux(i, k) < 0.0f) {
        const float c_in = pbk(i, ks, 1) * CtstarP(gh);
        const float a = inflow_carries_rate(gh) ? -flux(i, k) : acoef(i, k);
        Ctk(gh) = c_in;
        su(i) += c_in * a;
        sp(i) -= a;
      } else {
        Ctk(gh) = Ctk(i);
        fraction(gh, ks) = fraction(i, ks);
      }
      acoef(i, k) = 0.0f;
    }
  }

  STRUCT_SEDCOEF(ks);
}

// The water entering a dry cell i through the open face k of a string brings the ghost's
// concentration C_g (the inflow condition, clipped as the solve left it), as the budget counts
// it at the face; the cell, whose row holds no suspended sediment, lays it on its bed:
//   R_i = sum over its inflow faces of (-F_k) C_g / A_i      (kg/m^2/s).
// Serial, over the strings: a corner cell may lie on two. Every string cell's entry is cleared
// first, so a cell that has wetted carries none from an earlier step.
void sed_inflow_onto_dry_cells(int ks) {
  const auto& g = grid_def;
  const auto& b = bnd_def;
  const auto& flux = flow_def.flux;
  const auto& iwet = flow_def.iwet;
  const auto& Ctk = sed_def.Ctk.column(ks);
  auto& laid = sed_def.inflow_laid.column(ks);
  for (int n = 1; n <= b.nbndstr; ++n) {
    const auto& str = b.bndstr(n);
    for (int j = 1; j <= str.ncells; ++j) laid(str.cells(j)) = 0.0f;
  }
  for (int n = 1; n <= b.nbndstr; ++n) {
    const auto& str = b.bndstr(n);
    for (int j = 1; j <= str.ncells; ++j) {
      const int i = str.cells(j), k = str.faces(j);
      const float F = flux(i, k);
      if (iwet(i) == 1 || !(F < 0.0f)) continue;
      laid(i) += -F * Ctk(g.cell2cell(i, k)) / g.areap(i);
    }
  }
}

// A hard-bottom cell whose bed after this iteration's change lies below its hard bottom gets
// 0.7 of its capacity for every class; repeated in each later iteration of the step while the
// bed stays below, until the capacity formula is evaluated again in the next step.
void SED_HARDBOTTOM_CAPAC() {
  auto& s = sed_def;
  const auto& hbcell = s.hbcell;
  const auto& hardbot = s.hardbot;
  const auto& zb1 = s.zb1;
  const auto& dzb = s.dzb;
  auto& CtstarP = s.CtstarP;
  const int n = s.nhbcell, nsed = s.nsed;
#pragma omp parallel for schedule(static)
  for (int j = 1; j <= n; ++j) {
    const int i = hbcell(j);
    if (hardbot(i) > zb1(i) + dzb(i) / sed_pore_share(i))
      for (int ks = 1; ks <= nsed; ++ks) CtstarP(i, ks) *= 0.7f;
  }
}

}  // namespace zor
