// The pressure-correction equation of the implicit flow step: from the momentum coefficients
// just solved, the SIMPLEC face coefficients of the correction pp of p = g eta, the predicted
// face fluxes by momentum interpolation, and the continuity source of every cell.
// SIMPLEC after Van Doormaal and Raithby (1984); momentum interpolation after Rhie and Chow (1983).

#include <algorithm>
#include <cmath>

#include "boundary/bnd_def.h"
#include "boundary/feature.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "solvers/solver_def.h"
#include "structures/feature.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Share of the storage coefficient A/(g dt) that the diagonal of the correction keeps for a
// cell whose iterate lies below its bed. There the water it holds no longer changes with its
// level (the storage term is zero below the bed), so a correction of its level changes only its
// face fluxes; the full coefficient would stall the iteration, none would leave a cell whose
// faces are all closed without a diagonal. Found on draining flats at 60 to 600 s steps: 0.1
// gave the fewest recalculated steps of 1, 0.3, 0.1, 0.03 and 1e-3.
constexpr float kStorageBelowBed = 0.1f;

// Marks in flow_def.givendraw (1) the cells that a flux boundary draws from in this outer
// iteration. An intake's discharge is given and the correction cannot lower it: a continuity
// capped at the water such a cell holds could not be met once the intake has emptied it, so the
// cell keeps the storage of its level below its bed too, and the end of the step cuts the
// intake to what the cell held (its shortfall). The cells beside a structure keep it as well: the
// structure's discharge enters their rows after the continuity (STRUCT_COEF) with its slopes to the
// levels on both sides, and the end of the step limits it to what its givers held
// (struct_limit_moved).
void mark_given_draws() {
  const auto& b = bnd_def;
  const auto& flux = flow_def.flux;
  auto& given_draw = flow_def.givendraw;
  given_draw.fill(0);
  for (int r = 1; r <= b.nfluxbnd; ++r) {
    const auto& s = b.fluxbnd(r);
    for (int k = 1; k <= s.ncells; ++k)
      given_draw(s.cells(k)) = flux(s.cells(k), s.faces(k)) > 0.0f ? 1 : 0;
  }
  struct_mark_continuity_cells(given_draw);
}

// Deferred skewness term of the correction on the owned faces of one direction of a wet
// joint cell, from the gradient of the previous correction (dpp/dt = dppy or dppx), with
// a = acoef, the face coefficient of the correction assembled by COEFSOURCESINK_PP, on the
// side of the larger cell (skew_side; size = dy or dx), on faces between wet cells (a ghost
// face takes none: its flux is the boundary's):
//   own offset r:        t = -dpp/dt_i a r
//   neighbour offset s:  t =  dpp/dt_nb a s
void joint_skew_terms(int i, const Array2<int>& list, const Array1<int>& n, const Array2<float>& rp,
                      const Array1<float>& size, const Array1<float>& dpp_t) {
  const auto& g = grid_def;
  auto& f = flow_def;
  for (int j = 1; j <= n(i); ++j) {
    const int k = list(i, j);
    const int nb = g.cell2cell(i, k);
    if (nb > g.ncells || f.iwet(nb) == 0) continue;
    const int l = g.llec2llec(i, k);
    const SkewSide side = skew_side(i, k, nb, l, rp, size);
    float t;
    if (side == SkewSide::own)
      t = -dpp_t(i) * f.acoef(i, k) * rp(i, k);
    else if (side == SkewSide::neighbour)
      t = f.acoef(i, k) * dpp_t(nb) * rp(nb, l);
    else
      continue;
    f.ppskew(i, k) = t;
    f.ppskew(nb, l) = -t;
  }
}

}  // namespace

// Cell velocity answering a pressure gradient, from the momentum system (relaxation alpha of
// the velocity, ap = sum a - sp):
//
//   u = uhat - dcoef h dp/dx,   dcoef = alpha A / ap,   uhat = u + dcoef h dp/dx
//   anbratio = alpha sum a / ap;  dcoef/(1 - anbratio) is the SIMPLEC coefficient.
//
// With S = sum a, ap = S - sp (before relaxation), 1 - anbratio is kept in omanbratio as
// ((1 - alpha) S - sp)/(S - sp) (one_minus_anbratio), a quotient of non-negative sums that
// keeps its digits where S >> |sp|; dry cells get 1.
//
// Face coefficient of the correction (numerator and denominator interpolated separately):
//
//   a_f = hk^2 ds / dn * dcoef_f / (1 - anbratio)_f
//
// Predicted face flux (momentum interpolation), and the continuity source of the cell with
// the storage of the water it holds (two levels: spp0 = -A/(g dt), supp0 = A p1/(g dt)):
//
//   F = ds hk (uhat_f . n - hk dcoef_f (p_nb - p_i)/dn)
//   sp = c spp0,   su = sp max(p, g zb) + supp0 - sum_k F_k
//   (c = 1, or ctl = 1 + w/2 with three levels)
//
// The storage is that of the water the cell holds, A max(0, p/g - zb), a volume function that
// is never below the bed (Casulli 2009): p1 and p2 are never below the bed, so above the bed
// the term is the level form, c A (p - p*)/(g dt). An iterate below the bed holds nothing: the
// cell's continuity then asks its faces to give no more than it held, and the correction lowers
// the fluxes out of it (and with them its neighbours' levels, spread over the water they join)
// instead of lowering a level that has no water under it. A cell the solve drew below its bed
// would otherwise have its outflow cut after the solve, while its receivers kept the outflows
// they were solved to pass on with it. Below the bed the diagonal keeps kStorageBelowBed of
// the storage coefficient. A cell an intake draws from (given_draw) and a dry cell (whose row
// BOUND_PP replaces) keep the level form.
//
// The diagonal carries the time scheme's weight c on the new level, as the volume balance
// does: with A/(g dt) alone a three-level correction would remove only 1/c of an imbalance
// spread over the whole basin (a tide, a seiche), leaving (c - 1)/c of it for every later
// outer iteration. The converged state (su = 0) does not depend on the diagonal.
//
// plus, with the skewness correction, the share kSkewShare of the deferred skewness terms t of
// the faces of joint and polygon cells, su += kSkewShare sum_k t_k (t = -(the term's outflow)),
// kept in ppskew for the correction of the fluxes, which applies the same share; a mesh of
// polygons alone, whose predicted fluxes carry no skewness correction, takes none.
void COEFSOURCESINK_PP() {
  const auto& g = grid_def;
  const auto& r = run_def;
  auto& f = flow_def;
  const auto& ncface = g.ncface;
  const auto& cell2cell = g.cell2cell;
  const auto& llec2llec = g.llec2llec;
  const auto& areap = g.areap;
  const auto& ds = g.ds;
  const auto& dn = g.dn;
  const auto& fintp = intp_lib.fintp;
  const auto& iwet = f.iwet;
  const auto& u = f.u;
  const auto& v = f.v;
  const auto& h = f.h;
  const auto& p = f.p;
  // The pseudo-velocities leave out the gradient of the driving level, the water level's and
  // the air-pressure head's alike, which the face fluxes take from the compact difference.
  const DrivingLevel q = driving_level();
  const auto& hk = f.hk;
  // On entry acoef and sp hold the momentum system of the u and v solves (acoef as BOUND_UV
  // left it, sp the diagonal source shared by u and v); the first loop reads them, the second
  // overwrites acoef and the continuity sources overwrite sp and su with the
  // pressure-correction system.
  auto& acoef = f.acoef;
  auto& su = f.su;
  auto& sp = f.sp;
  auto& flux = f.flux;
  auto& dcoef = f.dcoef;
  auto& anbratio = f.anbratio;
  auto& omanbratio = f.omanbratio;
  auto& uhat = f.uhat;
  auto& vhat = f.vhat;
  const int ncells = g.ncells;
  const float relax = solver_def.relaxslv(2);

  // Coefficients of the cell velocity; dry cells get 0. Without the skewness correction the
  // ghosts of uhat, vhat and dcoef take their cells' values here (zero gradient across the
  // boundary, as fill_ghosts_from_cells gives), for the face fluxes.
  const bool plain = !f.skewcor;
  auto cell_coefficients = [&](int i) {
    float S = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) S += acoef(i, k);
    const float gi = static_cast<float>(iwet(i)) * relax / std::max(S - sp(i), 1.0e-6f);
    dcoef(i) = areap(i) * gi;
    anbratio(i) = S * gi;
    omanbratio(i) = iwet(i) != 0 ? one_minus_anbratio(S, sp(i), relax) : 1.0f;
    uhat(i) = static_cast<float>(iwet(i)) * (u(i) + dcoef(i) * h(i) * q.dx(i));
    vhat(i) = static_cast<float>(iwet(i)) * (v(i) + dcoef(i) * h(i) * q.dy(i));
    if (plain) {
      for (int k = 1; k <= ncface(i); ++k) {
        const int nb = cell2cell(i, k);
        if (nb > ncells) {
          uhat(nb) = uhat(i);
          vhat(nb) = vhat(i);
          dcoef(nb) = dcoef(i);
        }
      }
    }
  };
  // Face coefficients, by the owner of each face, on both sides; without the skewness
  // correction the predicted face fluxes in the same loop, with the face's dcoef_f (D) of its
  // coefficient. `rules`: whether face_dcoef's rule can act on any face (face_dcoef_rule_acts);
  // where it cannot, D is the interpolated coefficient, which face_dcoef would return.
  const ImpFluxTerms terms = imp_flux_terms();
  auto face_coefficients = [&](int i, bool rules) {
    for (int j = 1; j <= g.nfaceown(i); ++j) {
      const int k = g.kfaceown(i, j);
      const int nb = cell2cell(i, k);
      const bool wet = wet_face(i, nb);
      const float fw = fintp(i, k);
      float a = 0.0f, D = 0.0f;
      if (wet) {
        const float geo = hk(i, k) * hk(i, k) * ds(i, k);
        D = face_value(dcoef, i, nb, fw);
        if (nb > ncells) {
          a = geo * dcoef(i) / omanbratio(i) / dn(i, k);
        } else {
          if (rules) D = face_dcoef(D, i, k, nb, fw);
          a = geo * D / (fw * omanbratio(nb) + (1.0f - fw) * omanbratio(i)) / dn(i, k);
        }
      }
      acoef(i, k) = a;
      acoef(nb, llec2llec(i, k)) = a;
      if (plain) set_flux(i, k, nb, wet ? imp_face_flux(i, k, nb, fw, D, terms) : 0.0f);
    }
  };

  // Continuity sources, with the water the level holds (not below the bed).
  const float c = r.ntlev == 1 ? 1.0f : hydro_def.ctl;
  const auto& spp0 = f.spp0;
  const auto& supp0 = f.supp0;
  const auto& zb = g.zb;
  // A wet cell whose iterate lies below its floor holds nothing (an intake's cell keeps the
  // level form). The floor is the bed with two levels. With three levels the step's closure
  // lets a cell give only W = c V1 - c2 V2 of the water it held at the step's start (V1) and a
  // step before (V2), so that no later step extrapolates it below its bed (storage_of): the
  // continuity gives exactly W where the level sits at g zb + c2 (p1 - g zb)/c (c - c2 = 1),
  // and that level is the floor. With the bed as the floor a draining bank cell's outflow was
  // solved against c2 V1 more than the closure then let it give, and its deep neighbour passed
  // on water it never received (0.021 m below its neighbours). A step that takes part of a
  // falling memory gives less, c2 (pmem - p2) over g per unit area (storage_of), and its floor
  // lies that much higher over c.
  const bool three = r.ntlev != 1;
  const float c2 = hydro_def.ctl2;
  const auto& p1 = f.p1;
  const bool part = three && hydro_def.tlshare < 1.0f;
  const auto& p2 = f.p2;
  const auto& pmem = f.pmem;
  auto floor_of = [&](int i) {
    const float p_bed = kGrav * zb(i);
    if (!three) return p_bed;
    if (part)
      return std::max(p_bed, (c2 * p1(i) + p_bed + c2 * std::max(0.0f, pmem(i) - p2(i))) / c);
    return std::max(p_bed, (c2 * p1(i) + p_bed) / c);
  };
  const auto& given_draw = f.givendraw;
  // Wet cells whose iterate lies below the floor, counted beside the cells' coefficients. None
  // where the water stands above every bed: then no cell holds nothing, whatever the intakes
  // draw, and neither the intakes' cells nor the cut (a serial sweep) are sought.
  auto below_floor = [&](int i) { return iwet(i) == 1 && p(i) < floor_of(i); };
  int below = 0;
  // The wet cells' span of levels and beds (WetLevelSpan), gathered beside the cells'
  // coefficients.
  float p_low = WetLevelSpan{}.p_low, bed_high = WetLevelSpan{}.bed_high;
  auto holds_nothing = [&](int i) { return below > 0 && given_draw(i) == 0 && below_floor(i); };
  // The predicted outflows of a cell that holds nothing cut to what it can give in the step,
  // the water it held over its floor, W = c A (p* - p_floor)/(g dt) (m^3/s), and what flows
  // in, sweeping until no cut lowers a flux (cut_outflows_to_water): the receivers' continuity is
  // then assembled with no inflow the giving cell cannot pay. A front cell on a bank beside a
  // channel asks its deep face for many times its water at the first iterate; without the cut its
  // level had to be drawn a metre below its bed over many outer iterations before its outflow fell
  // to what it held, and the step failed.
  auto cut_unheld_outflows = [&]() {
    auto& unheld = f.unheld;
    unheld.clear();
    for (int i = 1; i <= ncells; ++i)
      if (holds_nothing(i)) unheld.push_back(i);
    cut_outflows_to_water(unheld, f.unheldshare,
                          [&](int i) { return c * spp0(i) * floor_of(i) + supp0(i); });
  };
  // The continuity sources of every computational cell, shared among the team that calls it.
  auto continuity_sources = [&]() {
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      sp(i) = c * spp0(i);
      float out = 0.0f;
      for (int k = 1; k <= ncface(i); ++k) out += flux(i, k);
      const bool held = holds_nothing(i);
      su(i) = sp(i) * (held ? floor_of(i) : p(i)) + supp0(i) - out;
      if (held) sp(i) *= kStorageBelowBed;
    }
  };

  // One parallel region. In the plain assembly the flux boundaries' own inflow (a short serial
  // pass) follows on one thread between the face fluxes and the continuity sources.
#pragma omp parallel
  {
#pragma omp for schedule(static) reduction(+ : below) reduction(min : p_low) \
    reduction(max : bed_high)
    for (int i = 1; i <= ncells; ++i) {
      cell_coefficients(i);
      below += below_floor(i) ? 1 : 0;
      add_wet_cell(i, p_low, bed_high);
    }
    const bool rules = face_dcoef_rule_acts({p_low, bed_high});
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) face_coefficients(i, rules);
    if (plain) {
#pragma omp single
      {
        FLUXBND_FACEFLUX();
        if (below > 0) {
          mark_given_draws();
          cut_unheld_outflows();
        }
      }
      continuity_sources();
    }
  }
  if (plain) return;

  // Predicted face fluxes: the skewness-corrected loops need the east/west and north/south
  // face lists of a grid with regular cells; a mesh of general polygons takes the plain loop.
  // Then the flux boundaries' own inflow.
  const bool rules = face_dcoef_rule_acts({p_low, bed_high});
  if (g.ncellsreg >= 1)
    FLOW_IMP_FLUX_SKEW(rules);
  else
    FLOW_IMP_FLUX_NOSKEW(rules);
  FLUXBND_FACEFLUX();
  if (below > 0) {
    mark_given_draws();
    cut_unheld_outflows();
  }

  // The continuity sources, and the skewness term of each face of the joint and polygon cells.
  auto& ppskew = f.ppskew;
  const int nskewpoly = skewed_polygon_cells();
#pragma omp parallel
  {
    continuity_sources();
    // Deferred skewness terms of joint and polygon cells from the previous correction's
    // gradient and the correction's face coefficients acoef assembled above; a face owned by
    // a regular cell contributes none.
#pragma omp for schedule(static)
    for (int m = 1; m <= g.ncellsjnt; ++m) {
      const int i = g.idjnt(m);
      for (int k = 1; k <= ncface(i); ++k) ppskew(i, k) = 0.0f;
    }
#pragma omp for schedule(static)
    for (int i = 1; i <= g.ncellspoly; ++i)
      for (int k = 1; k <= ncface(i); ++k) ppskew(i, k) = 0.0f;
#pragma omp for schedule(static)
    for (int m = 1; m <= g.ncellsjnt; ++m) {
      const int i = g.idjnt(m);
      if (iwet(i) == 0) continue;
      joint_skew_terms(i, g.kxface, g.nxface, g.rpy, g.dy, f.dppy);
      joint_skew_terms(i, g.kyface, g.nyface, g.rpx, g.dx, f.dppx);
    }
#pragma omp for schedule(static)
    for (int i = 1; i <= nskewpoly; ++i) {
      if (iwet(i) == 0) continue;
      for (int j = 1; j <= g.nfaceown(i); ++j) {
        const int k = g.kfaceown(i, j);
        const int nb = cell2cell(i, k);
        if (nb > ncells || iwet(nb) == 0) continue;
        const int l = llec2llec(i, k);
        const float t = acoef(i, k) * (f.dppx(nb) * g.rpx(nb, l) + f.dppy(nb) * g.rpy(nb, l) -
                                       f.dppx(i) * g.rpx(i, k) - f.dppy(i) * g.rpy(i, k));
        ppskew(i, k) = t;
        ppskew(nb, l) = -t;
      }
    }
#pragma omp for schedule(static)
    for (int m = 1; m <= g.ncellsjnt; ++m) {
      const int i = g.idjnt(m);
      float s = 0.0f;
      for (int k = 1; k <= ncface(i); ++k) s += ppskew(i, k);
      su(i) += kSkewShare * s;
    }
#pragma omp for schedule(static)
    for (int i = 1; i <= g.ncellspoly; ++i) {
      float s = 0.0f;
      for (int k = 1; k <= ncface(i); ++k) s += ppskew(i, k);
      su(i) += kSkewShare * s;
    }
  }
}

}  // namespace zor
