// Bed change of the sediment step: the exchange between the water column and the bed turned
// into a change of bed elevation (BEDCHANGE for a single-size bed, BEDCHANGESORT for a graded
// bed, which also sorts the mixing layer), and, once per step on a graded bed, the bed change
// the water made class by class with the mixing layer's balance (sed_bed_takes_exchange) and
// the bookkeeping of the bed layers under the mixing layer (BEDGRAD), which the step makes in
// one pass over the cells (sed_bed_takes_exchange_into_layers); with avalanching, the layers
// follow after it, the material it moved class by class included (sed_layers_follow_avalanche).
//
// Bed layers of one cell, from the top (their state in double: the mixing layer's thickness of
// the step mixing_thickness and fractions mixing_fraction, the layers' thicknesses
// layer_thickness and the fractions of the layers under the mixing layer layer_fraction; db and
// pbk are its single-precision images):
//
//     water
//   ----------- zb
//    layer 1     mixing layer: thickness d = mixing_thickness set before the iterations,
//                sorted here
//   ----------- bottom of the mixing layer: moves by e = d - d0 - dzb in the step, d0 the
//                thickness the layers were last balanced with (layer_thickness_prev(i,1))
//    layer 2     exchanges material with layer 1 (fractions pbkwork of what crosses)
//    layer 3
//     ...
//    layer nlay  bottom layer: the bed below it continues with its composition
//
// The routines work in parallel loops over the cells, where a cell reads and writes only its own
// entries. Nothing is allocated per call: the sorting keeps the per-class terms of the cell it
// works on in its thread's row of sortwork, which the set-up sizes (sed_sortwork_fit) and whose
// rows bound the threads of the sorting's loop.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/fatal.h"
#include "base/fortran_format.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "structures/feature.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Smallest fraction of a class in the mixing layer (as at the set-up): the capacity per unit
// fraction divides by it.
constexpr float kMinFraction = 1.0e-20f;

// Thinnest layer the layer bookkeeping makes, whatever the minimum thickness given.
constexpr float kThinnestLayer = 1.0e-6f;

// A thickness (m) that the layers' bookkeeping in double takes for round-off.
constexpr double kRoundOff = 1.0e-12;

// What a class's balance in the mixing layer may fall below 0, relative to the layer's
// thickness, before it counts as a shortfall: the bed change of a class is kept in single
// precision, whose rounding (6e-8 of a change no larger than the layer) stays well below it.
constexpr double kShortfall = 1.0e-6;

// What dry cells lay on their bed within the step, a deposition rate R (kg/m^2/s) beside the
// exchange with the water:
//  - a cell that dries in this step, wet at the previous time level and dry now, the suspended
//    load the water held then, h1 C1 / b1 per unit area (h1 the water the cell held,
//    sed_held_depth_prev; between the rocks of a rubble mound: times its porosity), so
//    R = h1 C1 / (b1 dt);
//  - a dry cell that takes water through an open boundary face, the sand that water brings,
//    R = inflow_laid (sed_inflow_onto_dry_cells).
class DryingLoad {
 public:
  DryingLoad()
      : iwet_(flow_def.iwet),
        iwet1_(flow_def.iwet1),
        c1_(sed_def.Ctk1),
        b1_(sed_def.btk1),
        laid_(sed_def.inflow_laid),
        rdt_(1.0 / run_def.dtime) {}
  bool drying(int i) const { return iwet_(i) != 1 && iwet1_(i) == 1; }
  // Whether the inflow lays sand on the bed of dry cell i in this step.
  bool fed(int i) const {
    if (iwet_(i) == 1 || laid_.empty()) return false;
    for (int k = 1; k <= laid_.size(2); ++k)
      if (laid_(i, k) > 0.0f) return true;
    return false;
  }
  // Whether the bed of cell i takes an exchange with the water in this step: a wet cell, one
  // that dries and lays its load down, or one the inflow lays sand on. Other dry cells keep
  // their bed.
  bool takes_exchange(int i) const { return iwet_(i) != 0 || drying(i) || fed(i); }
  // R of class ks in cell i, 0 in every cell neither drying nor fed.
  double load(int i, int ks) const {
    double r = 0.0;
    if (drying(i))
      r = static_cast<double>(sed_held_depth_prev(i)) * c1_(i, ks) / b1_(i, ks) * rdt_ *
          sed_pore_share(i);
    if (iwet_(i) != 1 && !laid_.empty()) r += laid_(i, ks);
    return r;
  }

 private:
  const Array1<int>& iwet_;
  const Array1<int>& iwet1_;
  const ClassArray<float>& c1_;
  const ClassArray<float>& b1_;
  const ClassArray<float>& laid_;
  double rdt_;
};

// Sediment of class k (m) in the layers under the mixing layer of cell i between `from` and `to`
// below their top, as they were last balanced; the bed under the bottom layer goes on with its
// composition.
double layers_content(int i, int k, double from, double to) {
  const auto& s = sed_def;
  const int nl = s.nlay;
  double v = 0.0, z = 0.0;
  for (int l = 2; l <= nl && z < to; ++l) {
    const double bottom = l == nl ? to : z + s.layer_thickness_prev(i, l);
    const double lo = std::max(from, z), hi = std::min(to, bottom);
    if (hi > lo) v += s.layer_fraction(i, k, l) * (hi - lo);
    z = bottom;
  }
  return v;
}

// Fraction of class k in what crosses the bottom of the mixing layer of cell i when it falls by
// e into the layers under it: `within` (layer 2's fraction) while e stays within layer 2 (or is
// not a number), else the sediment of the class in the layers it crosses, each over the depth
// it crosses (layers_content), per metre of e: what the mixing layer takes in is what those
// layers give, class by class, however deep it reaches.
double crossing_fraction(int i, int k, double e, double within) {
  if (!(e > sed_def.layer_thickness_prev(i, 2))) return within;
  return layers_content(i, k, 0.0, e) / e;
}

}  // namespace

// Exner balance of a single-size bed with the water column, in every cell, wet or dry (a dry
// cell has alpha_t = 0 and S_b = S_r = 0):
//   rho_s (1 - n) dzb = morfac dt ( alpha_t w_s (C - C*) + S_b - S_r + R )
// deposition (dzb > 0) where the concentration C exceeds the capacity C*. S_r is what the solve
// left of the concentration equation, sediment the water gained beside the exchange: the bed
// gives it. The exchange is the water's, with its coefficient A alpha_t w_s as the concentration
// equation forms it, so that the bed takes what the water gave. R is the load laid down by a
// cell that dries (DryingLoad).
void BEDCHANGE() {
  auto& s = sed_def;
  const int nc = grid_def.ncells;
  const double fac = static_cast<double>(s.morfac) * run_def.dtime / s.solidfrac / s.rhosed;
  const float ws = s.wsfall(1);
  const auto& C = s.Ctk.column(1);
  const auto& Cstar = s.Ctkstar.column(1);
  const auto& Sb = s.Sb.column(1);
  const auto& Sr = s.Sres.column(1);
  const auto& areap = grid_def.areap;
  auto& dzb = s.dzb;
  const DryingLoad dry;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    const double R = dry.load(i, 1);
    dzb(i) =
        static_cast<float>((sed_bed_exchange(areap(i), sed_exchange_alpha(i), ws, C(i), Cstar(i)) +
                            Sb(i) - Sr(i) + R) *
                           fac);
  }
}

void sed_sortwork_fit() {
  auto& s = sed_def;
  const int maxthreads = std::max(omp_get_max_threads(), 1);
  const int width = sed_sortwork_width(s.nsed);
  if (s.sortwork.size(1) < maxthreads || s.sortwork.size(2) != width)
    s.sortwork.resize(maxthreads, width, 0.0);
}

// Bed change of a graded bed with the sorting of the mixing layer. With X = morfac dt,
// c = rho_s (1 - n), d and d0 the mixing-layer thickness now and before, and p_k the fractions
// of the material crossing the bottom of the mixing layer, each class k satisfies
//   c dzb_k = X ( w_k (C_k - r_k f_k) + S_k )           (Exner, capacity r_k f_k)
//   d f_k   = p_k dd + pbk1_k d0 + dzb_k - p_k dzb      (mixing layer, dd = d - d0)
// with w_k = alpha_t w_s,k, r_k = C*_k / pbk_k the capacity per unit fraction and f_k the new
// fraction and S_k = S_b,k + R_k - S_r,k the bed source, with the load R_k laid down by a cell
// that dries, less what the concentration solve left of its equation. Eliminating f_k and
// summing dzb_k = dzb over the classes:
//   D_k = X w_k r_k + c d,  N_k = X ( S_k d + w_k (C_k d - r_k (p_k dd + pbk1_k d0)) ),
//   E_k = p_k X w_k r_k,    dzb = sum(N_k / D_k) / (1 - sum(E_k / D_k)),
//   dzb_k = (E_k dzb + N_k) / D_k.
// The material crossing is that of the layer above it: pbk1 when the bottom of the mixing
// layer rises or stays (e = dd - dzb <= 0, dzb of the previous iteration), that of the layers
// under it when it falls (layer 2, and the layers below where e reaches through layer 2:
// crossing_fraction). The new fractions f_k = (p_k e + pbk1_k d0 + dzb_k) / d are under-relaxed
// half and half with the fractions on entry, floored at 1e-20 (all below it: equal fractions) and
// scaled to sum 1; no fraction ends below 1e-20. errpbk becomes the largest of its value on entry
// and the largest change of a fraction. R_k is the load of class k laid down by a cell that dries
// (DryingLoad, with w_k = 0 there); other dry cells: no change. The formula takes the fractions
// in single precision (the images pbk1 and pbk of the layers' state) and the thicknesses
// d = mixing_thickness, d0 = mixing_thickness_prev; the new fractions go to the mixing layer's
// state (mixing_fraction), whose image the loop makes cell by cell (sed_mixing_image).
void BEDCHANGESORT() {
  auto& s = sed_def;
  const int nc = grid_def.ncells;
  const int ns = s.nsed;
  const double X = static_cast<double>(s.morfac) * run_def.dtime;
  const double c = static_cast<double>(s.rhosed) * s.solidfrac;
  const auto& Ctk = s.Ctk;
  const auto& Ctkstar = s.Ctkstar;
  const auto& Sb = s.Sb;
  const auto& Sr = s.Sres;
  const auto& wsfall = s.wsfall;
  const auto& pbk1 = s.pbk1;
  const auto& pbk = s.pbk;
  const auto& thick = s.mixing_thickness;
  const auto& thick1 = s.mixing_thickness_prev;
  auto& fraction = s.mixing_fraction;
  auto& pstar = s.pbkwork;
  auto& dzb = s.dzb;
  auto& dzbk = s.dzbk;
  constexpr double kRelax = 0.5;  // weight of the new fractions against those on entry
  // One row of sortwork per thread: the set-up sized them.
  auto& work = s.sortwork;
  const int rows = std::clamp(omp_get_max_threads(), 1, std::max(work.size(1), 1));

  const DryingLoad dry;

  float err = s.errpbk;
#pragma omp parallel for schedule(static) reduction(max : err) num_threads(rows)
  for (int i = 1; i <= nc; ++i) {
    if (!dry.takes_exchange(i)) {
      dzb(i) = 0.0f;
      for (int k = 1; k <= ns; ++k) dzbk(i, k) = 0.0f;
      continue;
    }
    // The thread's row: N_k / D_k, E_k / D_k and the relaxed new fraction of each class, each
    // worked out once.
    double* const n_over_d = &work(omp_get_thread_num() + 1, 1);
    double* const e_over_d = n_over_d + ns;
    double* const relaxed = e_over_d + ns;
    const double d = thick(i), d0 = thick1(i), dd = d - d0;
    const double e = dd - dzb(i);
    const bool from_above = e <= 0.0;  // not a number: from below

    double sum_n = 0.0, sum_e = 0.0;
    for (int k = 1; k <= ns; ++k) {
      const double p = from_above ? pbk1(i, k) : crossing_fraction(i, k, e, pbk(i, k, 2));
      pstar(i, k) = p;
      const double r = Ctkstar(i, k) / pbk(i, k, 1);
      const double w = static_cast<double>(sed_exchange_alpha(i)) * wsfall(k);
      const double D = X * w * r + c * d;
      const double b = p * dd + pbk1(i, k) * d0;
      const double S = static_cast<double>(Sb(i, k)) + dry.load(i, k) - Sr(i, k);
      const double N = X * (S * d + w * (Ctk(i, k) * d - r * b));
      const double E = p * X * w * r;
      n_over_d[k - 1] = N / D;
      e_over_d[k - 1] = E / D;
      sum_n += n_over_d[k - 1];
      sum_e += e_over_d[k - 1];
    }
    const double dz = sum_n / (1.0 - sum_e);
    dzb(i) = static_cast<float>(dz);

    // New fraction of each class from its bed change, relaxed against its fraction on entry
    // and floored (before the scaling to sum 1).
    double sum_f = 0.0;
    for (int k = 1; k <= ns; ++k) {
      const float dk = static_cast<float>(e_over_d[k - 1] * dz + n_over_d[k - 1]);
      dzbk(i, k) = dk;
      const double f = (pstar(i, k) * e + pbk1(i, k) * d0 + dk) / d;
      const float fr =
          std::max(static_cast<float>(kRelax * f + (1.0 - kRelax) * pbk(i, k, 1)), kMinFraction);
      relaxed[k - 1] = fr;
      sum_f += fr;
    }

    float change = 0.0f;
    for (int k = 1; k <= ns; ++k) {
      const float q = pbk(i, k, 1);
      // Floored again after the scaling, which lowers a floored fraction when the sum
      // exceeds 1 (deposition).
      const float f = std::max(static_cast<float>(relaxed[k - 1] / sum_f), kMinFraction);
      fraction(i, k) = f;
      const float df = std::fabs(f - q);
      // A fraction that is not a number never counts as converged.
      if (!(df <= change)) change = std::isnan(df) ? std::numeric_limits<float>::infinity() : df;
    }
    sed_mixing_image(i);
    err = std::max(err, change);
  }
  s.errpbk = err;
}

namespace {

// The layer bookkeeping works on the layers' state, kept in double.
void set_thickness(int i, int l, double t) { sed_def.layer_thickness(i, l) = t; }
void set_fraction(int i, int k, int l, double f) { sed_def.layer_fraction(i, k, l) = f; }

// The thicknesses of a cell's layers before the change (layers 1 .. nlay): row `row` of `t`,
// the cell's row of layer_thickness_prev or a thread's copy of them.
struct Before {
  const Array2<double>& t;
  int row;
  double operator()(int l) const { return t(row, l); }
};

// Clamps the fractions of layer l of cell i to [0, 1] and, when one had to be clamped,
// scales them to sum 1 again (equal fractions should none be left).
void clamp_layer_fractions(int i, int l) {
  auto& s = sed_def;
  const int nsed = s.nsed;
  bool clamped = false;
  double sum = 0.0;
  for (int k = 1; k <= nsed; ++k) {
    const double f = s.layer_fraction(i, k, l);
    const double c = std::clamp(f, 0.0, 1.0);
    clamped |= c != f;
    sum += c;
  }
  if (!clamped) return;
  for (int k = 1; k <= nsed; ++k) {
    const double c = std::clamp(s.layer_fraction(i, k, l), 0.0, 1.0);
    set_fraction(i, k, l, sum > 0.0 ? c / sum : 1.0 / nsed);
  }
}

// Layer 2 absorbs the exchange: it takes in (e < 0) or gives up (e > 0) |e| of material of
// fractions pbkwork; the layers below keep their thickness.
void layer2_absorbs(int i, const Before& th1, double e, double t) {
  auto& s = sed_def;
  const auto& fr = s.layer_fraction;
  const auto& pstar = s.pbkwork;
  set_thickness(i, 2, t);
  for (int k = 1; k <= s.nsed; ++k)
    set_fraction(i, k, 2, (fr(i, k, 2) * th1(2) - pstar(i, k) * e) / t);
  clamp_layer_fractions(i, 2);
  for (int l = 3; l <= s.nlay; ++l) set_thickness(i, l, th1(l));
}

// Layer 2 would grow thicker than dbmax. The two bottom layers merge and layers 3 .. nlay - 2
// move down one place, which frees layer 3. A deposit thicker than dbmid becomes layer 2 of
// its own over the old layer 2 (now layer 3). Otherwise layer 2 after the exchange splits
// into two halves of h = t / 2, in the order the material lies: the lower half (layer 3) is
// old layer-2 material and, where the old layer was thinner than h, deposit; the upper half
// (layer 2) the rest.
void layer2_splits(int i, const Before& th1, double e, double t) {
  auto& s = sed_def;
  const auto& fr = s.layer_fraction;
  const auto& pstar = s.pbkwork;
  const int ns = s.nsed, nl = s.nlay;

  const double merged = th1(nl - 1) + th1(nl);
  for (int k = 1; k <= ns; ++k)
    set_fraction(i, k, nl, (fr(i, k, nl - 1) * th1(nl - 1) + fr(i, k, nl) * th1(nl)) / merged);
  set_thickness(i, nl, merged);
  // From the bottom up, so that no layer is overwritten before it has moved.
  for (int l = nl - 2; l >= 3; --l) {
    set_thickness(i, l + 1, th1(l));
    for (int k = 1; k <= ns; ++k) set_fraction(i, k, l + 1, fr(i, k, l));
  }

  const double deposit = -e;
  if (deposit > s.dbmid) {
    set_thickness(i, 2, deposit);
    set_thickness(i, 3, th1(2));
    for (int k = 1; k <= ns; ++k) {
      set_fraction(i, k, 3, fr(i, k, 2));
      set_fraction(i, k, 2, pstar(i, k));
    }
    clamp_layer_fractions(i, 2);
    return;
  }
  const double h = 0.5 * t;
  const double above = e + h;  // old layer-2 material above the lower half (< 0: none)
  set_thickness(i, 2, h);
  set_thickness(i, 3, t - h);
  for (int k = 1; k <= ns; ++k) {
    const double p2 = fr(i, k, 2), ps = pstar(i, k);
    if (above >= 0.0) {
      set_fraction(i, k, 3, p2);
      set_fraction(i, k, 2, (p2 * above - ps * e) / h);
    } else {
      set_fraction(i, k, 3, (p2 * th1(2) - ps * above) / h);
      set_fraction(i, k, 2, ps);
    }
  }
  clamp_layer_fractions(i, 2);
  clamp_layer_fractions(i, 3);
}

// Layer 2 would be thinner than dbmin (or its thickness is not a number). It merges with
// layer 3 and, while still thinner than dbmin (erosion through layers 2 and 3), with the next
// layers too, down to layer nlay - 1; the layers below move up as many places, and the bed
// under the bottom layer, which continues with the bottom layer's composition, fills the
// places freed at the bottom and supplies what layer 2 still lacks of dbmin.
void layer2_merges(int i, const Before& th1, double e, double t, double tmin) {
  auto& s = sed_def;
  const auto& fr = s.layer_fraction;
  const auto& pstar = s.pbkwork;
  const int ns = s.nsed, nl = s.nlay;

  double thick = t;
  int merged = 0;  // layers 3 .. 2 + merged join layer 2
  while (!(thick >= tmin) && 3 + merged <= nl - 1) {
    thick += th1(3 + merged);
    ++merged;
  }
  double from_below = 0.0;  // drawn from the bed under the bottom layer
  if (!(thick >= tmin)) {
    from_below = tmin - thick;
    thick = tmin;
  }

  for (int k = 1; k <= ns; ++k) {
    double v = fr(i, k, 2) * th1(2) - pstar(i, k) * e;
    for (int l = 3; l <= 2 + merged; ++l) v += fr(i, k, l) * th1(l);
    v += from_below * fr(i, k, nl);
    set_fraction(i, k, 2, v / thick);
  }
  set_thickness(i, 2, thick);
  clamp_layer_fractions(i, 2);

  // Upwards, so that no layer is overwritten before it has moved.
  for (int l = 3; l <= nl - merged; ++l) {
    set_thickness(i, l, th1(l + merged));
    for (int k = 1; k <= ns; ++k) set_fraction(i, k, l, fr(i, k, l + merged));
  }
  for (int l = nl - merged + 1; l <= nl; ++l) {
    set_thickness(i, l, th1(nl));
    for (int k = 1; k <= ns; ++k) set_fraction(i, k, l, fr(i, k, nl));
  }
}

}  // namespace

namespace {

// Each class's bed change dzbk and the cell's dzb from the water's exchange in the last outer
// iteration, in the wet cells, and from the load a cell that dries lays down (DryingLoad); then
// the gates and weirs hold both (STRUCT_SEDBED).
void exchange_by_class() {
  auto& s = sed_def;
  const auto& g = grid_def;
  const int nc = g.ncells;
  const int ns = s.nsed;
  const auto& areap = g.areap;
  const double fac = static_cast<double>(s.morfac) * run_def.dtime / s.solidfrac / s.rhosed;
  const auto& Ctk = s.Ctk;
  const auto& Ctkstar = s.Ctkstar;
  const auto& Sb = s.Sb;
  const auto& Sr = s.Sres;
  const auto& wsfall = s.wsfall;
  auto& dzb = s.dzb;
  auto& dzbk = s.dzbk;
  const DryingLoad dry;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    if (!dry.takes_exchange(i)) continue;
    double sum = 0.0;
    for (int k = 1; k <= ns; ++k) {
      const double rate =
          sed_bed_exchange(areap(i), sed_exchange_alpha(i), wsfall(k), Ctk(i, k), Ctkstar(i, k)) +
          Sb(i, k) - Sr(i, k) + dry.load(i, k);
      const float dk = static_cast<float>(rate * fac);
      dzbk(i, k) = dk;
      sum += dk;
    }
    dzb(i) = static_cast<float>(sum);
  }
  STRUCT_SEDBED();
}

// The mixing layer's fractions of cell i from the balance of its bed change dzb and each
// class's share of it, dzbk, and the fractions pbkwork of the material crossing its bottom (see
// sed_bed_takes_exchange).
//
// The water takes of a class no more than the mixing layer holds (its capacity in the
// concentration equation is bounded by that, sed_capacity_within_supply), so where the bottom
// of the mixing layer falls (e > 0) every class's balance p_k e + pbk1_k d0 + dzb_k is at least
// what crosses, p_k e >= 0. Where it rises (e <= 0) the material it leaves on layer 2 has the
// fractions of the old mixing layer, pbk1_k, unless a class the exchange took most of would
// then leave more than it has; the layer is mixed, and what it leaves has its new fractions:
//   p_k = f_k = (pbk1_k d0 + dzb_k) / (d0 + dzb),
// which keeps every class's sediment (f_k d - p_k e = pbk1_k d0 + dzb_k) with no fraction
// below 0.
//
// A class that still falls below 0 (a bed source S_b that takes more than the layer holds, or
// a remainder of the solve) gives what it holds: its change is dzb_k = -(p_k e + pbk1_k d0)
// and dzb the sum of the changes. The classes of such a set A share the one e = d - d0 - dzb,
// so
//   e = (d - d0 - sum_{k not in A} dzb_k + sum_{k in A} pbk1_k d0) / (1 - sum_{k in A} p_k),
// solved again while a further class falls below 0 (at most once per class). That bed no longer
// takes what the water took: the shortfall (m of bed, the largest of a class beyond round-off)
// is returned for the step's warning, 0 for a sound balance.
double mixing_layer_balance(int i) {
  auto& s = sed_def;
  const int ns = s.nsed;
  auto& dzbk = s.dzbk;
  const auto& fr1 = s.mixing_fraction_prev;
  const auto& fr2 = s.layer_fraction;
  auto& fr = s.mixing_fraction;
  auto& pstar = s.pbkwork;
  const double d = s.mixing_thickness(i), d0 = s.layer_thickness_prev(i, 1);
  double dz = s.dzb(i);
  const auto below_p = [&](double e, int k) {
    return e <= 0.0 ? fr1(i, k) : crossing_fraction(i, k, e, fr2(i, k, 2));
  };
  const auto balance = [&](double e, int k) {
    return below_p(e, k) * e + fr1(i, k) * d0 + dzbk(i, k);
  };
  const double tolerance = kShortfall * d;

  const double e0 = d - d0 - dz;
  if (e0 <= 0.0) {
    bool short_of_one = false, mixed_sound = true;
    for (int k = 1; k <= ns; ++k) {
      short_of_one |= balance(e0, k) < 0.0;
      mixed_sound &= fr1(i, k) * d0 + dzbk(i, k) >= -tolerance;
    }
    const double kept = d0 + dz;  // what the layer held and took: d - e0 >= d
    if (short_of_one && mixed_sound && kept > 0.0) {
      for (int k = 1; k <= ns; ++k) {
        const double f = std::clamp((fr1(i, k) * d0 + dzbk(i, k)) / kept, 0.0, 1.0);
        pstar(i, k) = f;
        fr(i, k) = std::max(f, static_cast<double>(kMinFraction));
      }
      return 0.0;
    }
  }

  double shortfall = 0.0;
  for (int pass = 0; pass < ns; ++pass) {
    const double e = d - d0 - dz;  // not a number: from below
    bool exhausted = false;
    for (int k = 1; k <= ns; ++k) {
      const double b = balance(e, k);
      exhausted |= b < 0.0;
      if (b < -tolerance) shortfall = std::max(shortfall, -b);
    }
    if (!exhausted) break;
    double pa = 0.0, ba = 0.0, rest = 0.0;
    for (int k = 1; k <= ns; ++k) {
      if (balance(e, k) <= tolerance) {
        pa += below_p(e, k);
        ba += fr1(i, k) * d0;
      } else {
        rest += dzbk(i, k);
      }
    }
    if (!(pa < 1.0)) break;  // every class exhausted: no bed left to balance
    const double e2 = (d - d0 - rest + ba) / (1.0 - pa);
    dz = rest;
    for (int k = 1; k <= ns; ++k) {
      if (balance(e, k) <= tolerance) {
        dzbk(i, k) = static_cast<float>(-(below_p(e, k) * e2 + fr1(i, k) * d0));
        dz += dzbk(i, k);
      }
    }
    s.dzb(i) = static_cast<float>(dz);
  }
  const double e = d - d0 - dz;
  for (int k = 1; k <= ns; ++k) {
    const double p = below_p(e, k);
    pstar(i, k) = p;
    const double dzk = dzbk(i, k);
    // A class that took all the rest may come out a rounding above 1.
    const double f =
        std::clamp((p * e + fr1(i, k) * d0 + dzk) / d, static_cast<double>(kMinFraction), 1.0);
    fr(i, k) = f;
  }
  return shortfall;
}

// The cells of a step whose bed could not give what the water took of a class: how many, the
// first and the largest shortfall (m of bed).
struct BedShortfall {
  int cells = 0;
  int first = std::numeric_limits<int>::max();
  double largest = 0.0;
};

// The balance of wet cell i (mixing_layer_balance), its shortfall counted into the step's.
inline void balance_counting_shortfall(int i, int& cells, int& first, double& largest) {
  const double gap = mixing_layer_balance(i);
  if (!(gap > 0.0)) return;
  ++cells;
  first = std::min(first, i);
  largest = std::max(largest, gap);
}

// One warning for the step's cells with a shortfall, naming the first of them and the cards
// that set what a step may take from the mixing layer.
void warn_shortfall(const BedShortfall& sf) {
  if (sf.cells == 0) return;
  const auto& s = sed_def;
  const int i = sf.first;
  warn({" WARNING: The bed of cell " + std::to_string(grid_def.idfull(i)) + " gave less than " +
            "was taken from it in step " + std::to_string(run_def.ntime) + " (" +
            std::to_string(sf.cells) + " cell(s), up to " + fmt_ES(sf.largest, 10, 3) +
            " m of a size class beyond what its mixing layer of " +
            fmt_ES(s.mixing_thickness(i), 10, 3) + " m held)",
        "  The bed-slope or wave-related transport takes more in one step than the mixing layer "
        "holds; a thicker mixing layer (MIXING_LAYER_FORMULATION, "
        "MIXING_LAYER_CONSTANT_THICKNESS) or a shorter step (HYDRO_TIMESTEP, MORPH_ACCEL_FACTOR) "
        "keeps the sediment"});
}

// Thickness bounds of layer 2 in the layer bookkeeping: at least dbmin (never below the
// thinnest layer), at most dbmax (never below that minimum).
struct Layer2Bounds {
  double tmin = 0.0, tmax = 0.0;
};
Layer2Bounds layer2_bounds() {
  const auto& s = sed_def;
  const double tmin = std::max(s.dbmin, kThinnestLayer);
  return {tmin, std::max(static_cast<double>(s.dbmax), tmin)};
}

// Layer 2 of cell i takes the exchange e across its top from layers of thicknesses `before`:
// e > 0 it gives e (fractions pbkwork), e < 0 it takes -e. It keeps a thickness between the
// bounds and absorbs the exchange, or splits (thicker) or merges with the layers below (thinner).
void layer2_takes(int i, const Before& before, const Layer2Bounds& b, double e) {
  const double t = before(2) - e;
  if (t >= b.tmin && t <= b.tmax) {
    layer2_absorbs(i, before, e, t);
  } else if (t > b.tmax) {
    layer2_splits(i, before, e, t);
  } else {
    layer2_merges(i, before, e, t, b.tmin);
  }
}

// The layers of cell i under the mixing layer after the step's bed change dz (see BEDGRAD); a
// dry cell keeps them.
void layers_follow(int i, const Layer2Bounds& b, const DryingLoad& dry, double dz) {
  auto& s = sed_def;
  const int nl = s.nlay;
  auto& th = s.layer_thickness;
  const auto& th1 = s.layer_thickness_prev;
  if (!dry.takes_exchange(i)) {
    s.mixing_thickness(i) = s.mixing_thickness_prev(i);
    for (int l = 1; l <= nl; ++l) th(i, l) = th1(i, l);
    return;
  }
  // The layers now balance with the mixing layer's thickness of the step.
  th(i, 1) = s.mixing_thickness(i);
  layer2_takes(i, Before{th1, i}, b, th(i, 1) - th1(i, 1) - dz);
}

// ---- The layers after a slide ----

// The top of the bed of cell i as the avalanching of the step finds it: the mixing layer
// (thickness `top`, fractions mixing_fraction); under it, where the water's exchange moved the
// bottom of the mixing layer up, what the mixing layer left on layer 2 (thickness `left`,
// fractions pbkwork); then the layers under the mixing layer from `cut` below their top, where the
// exchange moved that bottom down and took the layers' top `cut` into the mixing layer. A cell
// whose mixing layer has no balance in this step (a dry cell, or the bed not yet changing) is as
// its layers last balanced: the mixing layer as thick as then on the untouched layers.
struct SlideColumn {
  double top = 0.0, left = 0.0, cut = 0.0;
};
SlideColumn slide_column(int i) {
  const auto& s = sed_def;
  const double d0 = s.layer_thickness_prev(i, 1);
  const bool balanced = s.calcmorph && DryingLoad().takes_exchange(i);
  if (!balanced) return {d0, 0.0, 0.0};
  const double d = s.mixing_thickness(i);
  const double e = d - d0 - s.dzb(i);
  return {d, std::max(-e, 0.0), std::max(e, 0.0)};
}

// The layers of cell i after the step's exchange and a slide that took the top G = avalpeel of
// its bed as the avalanching found it (SlideColumn) and laid R = avalgot on top, R_k of class k
// (avalgain), so that the bed is now R over what lay under G. The mixing layer, of the step's
// thickness d, is the top d of that: M_k = R_k d / R when R >= d, else R_k and the bed between
// G and q = G + d - R. Under it, above the layers, lies a: the rest of R and what of the mixing
// layer (and of what it left on layer 2) lies under q; under that the layers less their top s (what
// the exchange and the slide took of them, s = cut + (q - top - left) where q reaches into them).
// So layer 2 first gives s, of the layers' composition over that depth (S_k, merging with the
// layers below where s reaches them), then takes a on top, of each class the balance
//   A_k = pbk1_k d0 + S_k + dzb_k + dza_k - M_k,   a = d0 + s + dzb + R - G - d,
// and each class's sediment in the layers changes by dzb_k + dza_k, the layers by dzb + dza.
// Row `row` of avallayers is the thread's: the layer thicknesses after the first part, then A_k.
void layers_follow_slide(int i, const Layer2Bounds& b, int row) {
  auto& s = sed_def;
  const int ns = s.nsed, nl = s.nlay;
  auto& th = s.layer_thickness;
  auto& work = s.avallayers;
  const SlideColumn c = slide_column(i);
  const double G = s.avalpeel(i), R = s.avalgot(i);
  const double d = s.mixing_thickness(i), d0 = s.layer_thickness_prev(i, 1);
  const double q = G + std::max(d - R, 0.0);
  const double cut = c.cut + std::max(q - c.top - c.left, 0.0);
  const double a = d0 + cut + s.dzb(i) + R - G - d;
  // Each class reads its own entries of the mixing layer and pbkwork before it writes them.
  for (int k = 1; k <= ns; ++k) {
    const double Rk = s.avalgain(i, k);
    const double M = R >= d ? Rk * d / R : Rk + sed_slide_content(i, k, G, q);
    const double S = layers_content(i, k, 0.0, cut);
    work(row, nl + k) = s.mixing_fraction_prev(i, k) * d0 + S + s.dzbk(i, k) + s.dzbkaval(i, k) - M;
    s.pbkwork(i, k) = cut > 0.0 ? S / cut : 0.0;
    s.mixing_fraction(i, k) = std::clamp(M / d, static_cast<double>(kMinFraction), 1.0);
  }
  th(i, 1) = d;
  const Before prev{s.layer_thickness_prev, i};
  if (cut > 0.0)
    layer2_takes(i, prev, b, cut);
  else
    for (int l = 2; l <= nl; ++l) th(i, l) = prev(l);
  // Nothing lies between the mixing layer and the layers (a pure giver): a is then round-off.
  if (std::fabs(a) <= kRoundOff) return;
  for (int l = 1; l <= nl; ++l) work(row, l) = th(i, l);
  for (int k = 1; k <= ns; ++k) s.pbkwork(i, k) = work(row, nl + k) / a;
  layer2_takes(i, Before{work, row}, b, -a);
}

}  // namespace

// After the outer iterations on a graded bed (while the bed changes), the bed takes what the
// water exchanged with it in the last iteration, class by class: the sorting's iterate solved
// its balances with the capacity of the new fractions, the water's equation used that of the
// fractions on entry, and the two agree only as the iterations settle. Each class's change is
// the water's exchange with its capacity C*_k as the equation used it, less what the solve left
// of the equation (S_r),
//   rho_s (1 - n) dzb_k = morfac dt ( alpha_t w_s,k (C_k - C*_k) + S_b,k - S_r,k ),
// dzb = sum dzb_k (the structures then hold both at gates and weirs), and the mixing layer's
// fractions are its balance, on the layers' state (in double),
//   d f_k = p_k e + pbk1_k d0 + dzb_k,   e = d - d0 - dzb,
// with p_k those of the material the bottom of the mixing layer moves through (pbk1 when it
// rises or stays; when it falls, layer 2's, or those of all the layers it crosses where it
// falls through layer 2, crossing_fraction), which BEDGRAD then takes from or gives to layer 2
// (merged with the layers it crossed). So the
// sediment of each class in the layers changes by dzb_k exactly, and the fractions sum to 1
// (sum dzb_k = dzb). The water takes of a class no more than the mixing layer holds; a class
// that something else (the bed-slope or wave-related transport) would erode beyond that gives
// what it holds, with a warning for the step (mixing_layer_balance). A fraction below 1e-20 is
// held at 1e-20, one a rounding above 1 at 1. A cell that dries in the step takes the load its
// water lays down (DryingLoad) in the same balance, class by class; other dry cells: no change,
// as the sorting left them.
void sed_bed_takes_exchange() {
  exchange_by_class();
  const int nc = grid_def.ncells;
  const DryingLoad dry;
  int cells = 0, first = std::numeric_limits<int>::max();
  double largest = 0.0;
#pragma omp parallel for schedule(static) reduction(+ : cells) reduction(min : first) \
    reduction(max : largest)
  for (int i = 1; i <= nc; ++i)
    if (dry.takes_exchange(i)) balance_counting_shortfall(i, cells, first, largest);
  warn_shortfall({cells, first, largest});
}

// Layers under the mixing layer after the step, worked out on the layers' state (in double).
// Layer 2 exchanges material with the mixing layer: the bottom of the mixing layer moved down
// by e = d - d0 - dzb (d the mixing layer's thickness of the step, d0 the one the layers last
// balanced with), which leaves layer 2 a thickness t = d2 - e (d2 its thickness at the
// previous level). With dbmin <= t <= dbmax layer 2 absorbs the exchange; above dbmax it
// splits, below dbmin it merges with the layers under it. Layer 1 keeps its fractions; its
// thickness in the bookkeeping becomes d.
// A dry cell keeps the thicknesses of the previous level and its fractions; a cell that dries
// in this step lays its load down as a wet cell would (DryingLoad).
void BEDGRAD() {
  const int nc = grid_def.ncells;
  const Layer2Bounds b = layer2_bounds();
  const DryingLoad dry;
  const auto& dzb = sed_def.dzb;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) layers_follow(i, b, dry, dzb(i));
}

// The two in one pass over the cells after the exchange: a cell's balance and its layers read
// and write only that cell's entries, so each cell can take both in turn.
void sed_bed_takes_exchange_into_layers() {
  exchange_by_class();
  const int nc = grid_def.ncells;
  const Layer2Bounds b = layer2_bounds();
  const DryingLoad dry;
  const auto& dzb = sed_def.dzb;
  int cells = 0, first = std::numeric_limits<int>::max();
  double largest = 0.0;
#pragma omp parallel for schedule(static) reduction(+ : cells) reduction(min : first) \
    reduction(max : largest)
  for (int i = 1; i <= nc; ++i) {
    if (dry.takes_exchange(i)) balance_counting_shortfall(i, cells, first, largest);
    layers_follow(i, b, dry, dzb(i));
  }
  warn_shortfall({cells, first, largest});
}

// After avalanching on a graded bed, the layers follow the whole bed change of the step. A cell
// the avalanching moved lost the top of its bed as the avalanching found it and gained what its
// neighbours gave it on top (layers_follow_slide); the water's exchange is in that bed already
// (its mixing layer's balance, sed_bed_takes_exchange), and the layers under the mixing layer
// follow both at once, wet or dry. So the sediment of each class in the layers changes by
// dzb_k + dza_k, and a face's exchange takes from the one cell what it gives the other. The other
// cells take the water's exchange alone, when the bed changes in this step (calcmorph), as
// sed_bed_takes_exchange_into_layers would; their mixing layer has its balance already.
void sed_layers_follow_avalanche() {
  auto& s = sed_def;
  const int nc = grid_def.ncells;
  const bool morph = s.calcmorph;
  const auto& dzb = s.dzb;
  const Layer2Bounds b = layer2_bounds();
  const DryingLoad dry;
  // One row of avallayers per thread: the set-up sized them.
  const int rows = std::clamp(omp_get_max_threads(), 1, std::max(s.avallayers.size(1), 1));
#pragma omp parallel for schedule(static) num_threads(rows)
  for (int i = 1; i <= nc; ++i) {
    if (s.avalpeel(i) > 0.0 || s.avalgot(i) > 0.0)
      layers_follow_slide(i, b, omp_get_thread_num() + 1);
    else if (morph)
      layers_follow(i, b, dry, dzb(i));
  }
}

double sed_slide_content(int i, int k, double from, double to) {
  const auto& s = sed_def;
  const SlideColumn c = slide_column(i);
  auto overlap = [from, to](double lo, double hi) {
    return std::max(std::min(to, hi) - std::max(from, lo), 0.0);
  };
  const double under = c.top + c.left;  // the top of the layers under the mixing layer
  double v = s.mixing_fraction(i, k) * overlap(0.0, c.top);
  if (c.left > 0.0) v += s.pbkwork(i, k) * overlap(c.top, under);
  if (to > under)
    v += layers_content(i, k, c.cut + std::max(from - under, 0.0), c.cut + to - under);
  return v;
}

}  // namespace zor
