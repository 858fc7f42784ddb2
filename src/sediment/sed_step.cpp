// The sediment transport and morphology step, once per flow step after the flow step:
//
//   formula phase     constant waves on the current depths (run mode 5), then the
//                     capacities of every size class (capped at 200 kg/m^3), the sediment
//                     entering through the open boundaries, the adaptation coefficient, the
//                     total-load correction and the mixing layer;
//   outer iterations  per class the total-load concentration equation (assembly, higher-order
//                     correction, boundaries, solve, clipping to [0, 200] kg/m^3, what the
//                     solve left of the equation kept as a bed source, gradients), then the
//                     bed change of the iteration, until the residuals settle;
//   after            on a graded bed the bed change the water made class by class, with the
//                     mixing layer's balance; the bed change since the start (in double, its
//                     previous level plus dzb) and the bed elevation zb = zb0 + that change;
//                     avalanching of slopes steeper than the repose angle; on a graded bed the
//                     layers under the mixing layer following the whole change (the material
//                     the avalanching moved class by class), the single-precision images of the
//                     layers (db, pbk) and the grain-size percentiles;
//                     the bed's slopes and face values, and the water over the new bed: the
//                     water a bed puts out of its cell (or draws in) goes to the wet region
//                     around it, whose level moves by it (the suspended sediment kept cell by
//                     cell, that of a cell left without water carried with its water);
//                     where it moved a level, the flow's face levels, face depths and level
//                     gradients of the new levels and bed.
//
// The step reads the previous time levels (Ctk1, Ctk2, btk1, btk2, zb1, the bed change since the
// start, the layers, h1, h2) and writes the current ones; the level shift at the end of the flow
// step moves them back.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "discretisation/deferred_corrections.h"
#include "discretisation/der_def.h"
#include "discretisation/feature.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/flow_lib.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "salinity/sal_def.h"
#include "sediment/feature.h"
#include "sediment/sed_const_waves.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "solvers/solvers.h"
#include "structures/feature.h"
#include "structures/struct_def.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Equation index of the sediment solves in the solver's tables.
constexpr int kSedimentEquation = 4;

// CtstarP = min(CtstarP, 200) for every active cell and class.
void cap_capacity() {
  auto& s = sed_def;
  auto& cap = s.CtstarP;
  const int nc = grid_def.ncells, nsed = s.nsed;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i)
    for (int ks = 1; ks <= nsed; ++ks) cap(i, ks) = std::min(cap(i, ks), kMaxConcentration);
}

// Total-load correction factors btk by itlcorr (0: the constant factor of the set-up).
void total_load_correction() {
  switch (sed_def.itlcorr) {
    case 1:
      BTKLOGEXP();
      break;
    case 2:
      BTKLOGROUSE();
      break;
    default:
      break;
  }
}

// The bed change reported beside the concentration residual: more than one class, coupled.
bool reports_errpbk() { return sed_def.nsed > 1 && sed_def.sedcoupling; }

std::string_view header_line() {
  return reports_errpbk() ? " Sediment: iter      Ctk_res       errpbk"
                          : " Sediment: iter      Ctk_res";
}

// Stops the run when the solve of class ks left a non-finite concentration or residual in an
// active cell: the first such cell is dumped and named.
void stop_if_not_finite(int ks, int iter) {
  const auto& g = grid_def;
  const auto& c = sed_def.Ctk.column(ks);
  const auto& res = sed_def.resCtk;
  for (int i = 1; i <= g.ncells; ++i) {
    const bool bad_c = !std::isfinite(c(i));
    if (!bad_c && std::isfinite(res(i))) continue;
    SOLVER_FAIL_DUMP(i, kSedimentEquation);
    const std::string what = bad_c ? "The sediment concentration is not a finite number"
                                   : "The sediment concentration equation is not finite";
    fatal_stop({" ERROR: " + what + " in cell " + std::to_string(g.idfull(i)) + " (size class " +
                    std::to_string(ks) + ") after iteration " + std::to_string(iter) +
                    " of the sediment step",
                " Please check the sediment settings and the flow near that cell"});
  }
}

// The equation of class ks, assembled, corrected, bounded and solved; the class's residuals
// folded into Ctk_res and resCtkmax, its concentrations clipped and their gradients taken.
void solve_class(int ks, int iter) {
  auto& f = flow_def;
  auto& s = sed_def;
  const auto& dd = der_def;
  auto& c = s.Ctk.column(ks);
  auto& dcx = s.dCtkx.column(ks);
  auto& dcy = s.dCtky.column(ks);

  COEFFSOURCESINK_C(transport_face_coefficient(f.advscheme), ks);
  transport_deferred_correction(flow_faces(), f.skewcor, f.advscheme, c, dcx, dcy, f.su);
  SED_BNDTERMS(ks);
  sed_keep_source(ks);
  // The structures couple the cells across them beside the faces.
  const SolveOutcome out =
      SOLVE(f.iwet, f.acoef, f.su, f.sp, s.resCtk, c, kSedimentEquation, struct_def.translinks);
  if (out.status == 0) stop_if_not_finite(ks, iter);

  s.Ctk_res = std::max(s.Ctk_res, out.first_residual);
  sed_after_class_solve(ks);
  sed_inflow_onto_dry_cells(ks);
  GRADXY(f.iwet, c, 1, dd.ideriv, dd.islopelim, dcx, dcy);
}

// The bed change of one outer iteration, then the structures and the hard bottom.
void iteration_bed_change() {
  auto& s = sed_def;
  if (!s.calcmorph) return;
  if (s.singlesize)
    BEDCHANGE();
  else
    BEDCHANGESORT();
  STRUCT_SEDBED();
  SED_HARDBOTTOM_CAPAC();
}

// Warns of every cell whose bed change exceeds half its depth (the depth before this step's
// change), then adds the rise of the bed, dzb / pore_share (the porosity of a rubble mound,
// whose sand fills the pores only; 1 elsewhere), to the bed change since the start, in double,
// and makes the image zb = zb0 + that change everywhere: the single-precision bed follows the
// kept change, so a step's change smaller than the spacing of floats near zb is not lost.
void apply_bed_change() {
  const auto& g = grid_def;
  auto& s = sed_def;
  const auto& h = flow_def.h;
  const auto& dzb = s.dzb;
  const auto& change1 = s.bed_change_since_start_prev;
  auto& change = s.bed_change_since_start;
  const int nc = g.ncells;
  bool large = false;
#pragma omp parallel for schedule(static) reduction(|| : large)
  for (int i = 1; i <= nc; ++i)
    large = large || std::fabs(dzb(i) / sed_pore_share(i)) > 0.5f * h(i);
  if (large) {
    for (int i = 1; i <= nc; ++i) {
      if (std::fabs(dzb(i) / sed_pore_share(i)) > 0.5f * h(i)) {
        warn({"", " WARNING: Large bed change"});
        SED_CELL_DUMP(i, 1);
      }
    }
  }
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    change(i) = change1(i) + static_cast<double>(dzb(i)) / sed_pore_share(i);
    sed_bed_level_image(i);
  }
}

// Scratch of the water a moving bed displaces: the sediment module's.
DisplacedWork& displaced = sed_def.displaced;

// The plan area of cell i open to the water (m^2): the porosity of a rubble mound times the
// cell's area, as the flow stores the water there; the area elsewhere. A metre of sand laid in
// a mound raises its bed by 1 / phi and puts out that rise times phi A, A m^3: the sand's own
// volume, as on open bed.
double open_area(int i) {
  return static_cast<double>(grid_def.areap(i)) * static_cast<double>(sed_pore_share(i));
}

// Sizes the cell arrays of the displaced water to the grid (at SED_INIT; a step run without it,
// a test's, sizes them at its first bed change).
void size_displaced_work() {
  const int n = grid_def.ncells;
  auto& w = displaced;
  if (w.put.size() == n) return;
  w.d_old.resize(n, 0.0f);
  w.put.resize(n, 0.0);
  w.region.resize(n, 0);
  w.list.resize(n, 0);
  if (run_def.wtsch > 1.0e-4f) {
    sed_def.moved_trend.resize(n, 0.0f);
    sed_def.moved_trend_salt.resize(n, 0.0);
  }
}

// The water a changed bed puts out of its cell, cell by cell. A wet cell keeps its level where
// the bed stays under it, so that it holds max(0, p/g - zb_new) over the new bed and puts out
//   V = phi A (d_old - max(0, p/g - zb_new)),   d_old = max(0, p/g - zb_old),
// the water between the old and the new bed (V < 0 where the bed sank: water drawn in); a bed
// that rises through the level empties the cell, its level on the new bed. A dry cell keeps the
// film it held over the new bed (it is not connected to other water). Returns whether any wet
// cell put out or drew in water.
bool displace_water() {
  const auto& g = grid_def;
  auto& f = flow_def;
  auto& w = displaced;
  auto& p = f.p;
  const auto& zb = g.zb;
  const auto& zb_old = sed_def.zb1;
  const int nc = g.ncells;
  bool any = false;
#pragma omp parallel for schedule(static) reduction(|| : any)
  for (int i = 1; i <= nc; ++i) {
    const float d_old = held_depth_of(p(i), zb_old(i));
    w.d_old(i) = d_old;
    w.put(i) = 0.0;
    if (zb(i) == zb_old(i)) continue;
    if (!cell_wet(i)) {
      p(i) = kGrav * (zb(i) + d_old);
      continue;
    }
    const float d_new = water_held(i);
    if (!(d_new > 0.0f)) p(i) = kGrav * zb(i);
    w.put(i) = open_area(i) * (static_cast<double>(d_old) - d_new);
    any = any || w.put(i) != 0.0;
  }
  return any;
}

// Marks the wet regions: wet cells joined through their faces, each region numbered from 1.
// Returns the number of regions.
int mark_wet_regions() {
  const auto& g = grid_def;
  const auto& iwet = flow_def.iwet;
  auto& w = displaced;
  const int nc = g.ncells;
  w.region.fill(0);
  int n = 0;
  for (int i0 = 1; i0 <= nc; ++i0) {
    if (iwet(i0) != 1 || w.region(i0) != 0) continue;
    w.region(i0) = ++n;
    int top = 0;
    w.list(++top) = i0;
    while (top > 0) {
      const int i = w.list(top--);
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int nb = g.cell2cell(i, k);
        if (nb < 1 || nb > nc || iwet(nb) != 1 || w.region(nb) != 0) continue;
        w.region(nb) = n;
        w.list(++top) = nb;
      }
    }
  }
  return n;
}

// The rise dL of the level of region r, whose cells that still hold water (depths d_j, areas
// open to the water A_j, together `area`, the shallowest `shallowest`) take in the water W its
// beds put out:
//   sum_j A_j (max(0, d_j + dL) - d_j) = W.
// The left side rises with dL: while no cell empties, dL = W / sum A_j; where beds that sank
// draw in more than that leaves the shallowest cells, those drop out of the sum, and dL is
// found by bisection.
double region_lift(int r, double W, double area, double shallowest) {
  const auto& g = grid_def;
  const auto& w = displaced;
  const int nc = g.ncells;
  if (!(area > 0.0)) return 0.0;
  const double lift = W / area;
  if (lift >= -shallowest) return lift;
  double lo = lift, hi = 0.0, deepest = 0.0;
  auto taken = [&](double dl) {
    double v = 0.0;
    for (int i = 1; i <= nc; ++i) {
      if (w.region(i) != r) continue;
      const double d = water_held(i);
      if (d > 0.0) v += open_area(i) * (std::max(0.0, d + dl) - d);
    }
    return v;
  };
  for (int i = 1; i <= nc; ++i)
    if (w.region(i) == r) deepest = std::max(deepest, double{water_held(i)});
  lo = -deepest;
  if (taken(lo) >= W) return lo;   // the region cannot give what is drawn: it empties
  constexpr int kBisections = 60;  // a depth of 100 m to 1e-16 m
  for (int it = 0; it < kBisections; ++it) {
    const double mid = 0.5 * (lo + hi);
    (taken(mid) < W ? lo : hi) = mid;
  }
  return hi;
}

// With three levels the next flow step remembers each cell's last change V1 - V2 and carries it
// on, c V = c1 V1 - c2 V2 + (what crosses the faces) dt/A; the level shift keeps that memory the
// flow's change alone (the level two back moves with what the bed displaced). A cell whose bed
// put out all its water can carry no memory: one that was draining would be drawn below its bed
// by the next step and set back on it, making water. Its memory goes with its water to the
// cells of its wet region that still hold water: its own level two back is set to its new level,
// and the region's cells take the memory m = phi A (p_s - p1)/g (p_s the level the flow's step
// ended at) of its emptied cells spread over their open area A_r, so that their level two back
// moves by -g m / A_r, with the water -m two back that carries and its salt, -m S1 (S1 the
// salinity the emptied cell held then). The basin's water in the scheme's measure,
// sum of phi A (c V1 - c2 V2), is kept.
void move_trend_of_emptied_cells(int nr) {
  auto& s = sed_def;
  auto& w = displaced;
  const auto& f = flow_def;
  const int nc = grid_def.ncells;
  auto& trend = s.moved_trend;
  auto& trend_salt = s.moved_trend_salt;
  if (f.pstep.size() < nc || trend.size() != nc) return;  // two levels
  trend.fill(0.0f);
  trend_salt.fill(0.0);
  if (nr == 0) return;
  const auto& sal = sal_def;
  const bool salt = sal.saltrans && sal.sal1.size() >= nc;
  w.trend.assign(static_cast<std::size_t>(nr) + 1, 0.0);
  w.trend_salt.assign(w.trend.size(), 0.0);
  auto& area = w.area;
  area.assign(w.trend.size(), 0.0);
  bool any = false;
  for (int i = 1; i <= nc; ++i) {
    const auto r = static_cast<std::size_t>(w.region(i));
    if (r == 0) continue;
    if (holds_water(i)) {
      area[r] += open_area(i);
    } else if (w.d_old(i) > 0.0f) {
      const double m = open_area(i) * (static_cast<double>(f.pstep(i)) - f.p1(i)) / kGravD;
      w.trend[r] += m;
      if (salt) w.trend_salt[r] -= m * sal.sal1(i);
      trend(i) = f.pstep(i) - f.p1(i);
      any = true;
    }
  }
  if (!any) return;
  for (int i = 1; i <= nc; ++i) {
    const auto r = static_cast<std::size_t>(w.region(i));
    if (r == 0 || !(area[r] > 0.0) || !holds_water(i)) continue;
    trend(i) = static_cast<float>(-kGravD * w.trend[r] / area[r]);
    trend_salt(i) = w.trend_salt[r] / area[r];
  }
}

// The water over the new bed. The water a bed puts out of its cell (displace_water) goes to the
// water it is connected to: each wet region's level rises by what its beds put out over the
// area of its cells that still hold water (falls, where beds sank), so that the basin keeps its
// water through every bed change and the region's levels keep their differences. A region whose
// every cell emptied has no water around to take its water: its cells keep the water they held
// over their new bed, lifted with it.
//
// The sediment in the water: a cell that still holds water keeps what it held, d_old C / b per
// unit area, over its new depth d (its concentration scaled by d_old / d); the water it puts
// out carries none, so that a bed rising under its water thickens its suspension rather than
// moving it, and a cell whose level rose takes water without sediment. A cell that emptied puts
// out all its water with the sediment in it, which the region's cells take in proportion to the
// water they hold, A d C / b each. So water and sediment are kept together, cell by cell.
// What each wet cell took from its region's water or gave to it, net of its own bed's change,
// stays in sed_def.moved_water for the salinity step, which moves the salt with it.
// The flow's depth h is then at least hmin. Returns whether it moved the level of any cell.
bool update_depth() {
  const auto& g = grid_def;
  auto& s = sed_def;
  auto& f = flow_def;
  auto& h = f.h;
  auto& p = f.p;
  auto& Ctk = s.Ctk;
  auto& w = displaced;
  const auto& zb = g.zb;
  const auto& zb_old = s.zb1;
  const float hmin = hydro_def.hmin;
  const int nc = g.ncells, nsed = s.nsed;
  size_displaced_work();
  const bool put = displace_water();
  const int nr = put ? mark_wet_regions() : 0;
  w.lift.assign(static_cast<std::size_t>(nr) + 1, 0.0);
  w.sand.assign((static_cast<std::size_t>(nr) + 1) * static_cast<std::size_t>(nsed), 0.0);
  w.held.assign(static_cast<std::size_t>(nr) + 1, 0.0);
  auto sand_of = [&](int r, int ks) -> double& {
    return w.sand[static_cast<std::size_t>(r) * static_cast<std::size_t>(nsed) +
                  static_cast<std::size_t>(ks - 1)];
  };
  // The water each region's beds put out, the sediment of the cells that emptied.
  std::vector<double>& water = w.held;
  for (int i = 1; i <= nc; ++i) {
    const int r = put ? w.region(i) : 0;
    if (r == 0 || w.put(i) == 0.0) continue;
    water[static_cast<std::size_t>(r)] += w.put(i);
  }
  // The area and the shallowest water of each region's cells that still hold water.
  std::vector<double>& area = w.area;
  std::vector<double>& shallowest = w.shallowest;
  area.assign(static_cast<std::size_t>(nr) + 1, 0.0);
  shallowest.assign(static_cast<std::size_t>(nr) + 1, std::numeric_limits<double>::max());
  for (int i = 1; i <= nc; ++i) {
    const int r = put ? w.region(i) : 0;
    const float d = water_held(i);
    if (r == 0 || !(d > 0.0f)) continue;
    area[static_cast<std::size_t>(r)] += open_area(i);
    shallowest[static_cast<std::size_t>(r)] =
        std::min(shallowest[static_cast<std::size_t>(r)], double{d});
  }
  // A cell's level is a float: a lift smaller than half the spacing of floats at its level (a
  // few 1e-7 m at a level of metres) rounds away in every cell alike, and one a little larger
  // rounds up in every cell alike, so that a region that takes a small share of water step
  // after step (sand entering through a boundary and laid there) would lose or gain it all.
  // What the rounded levels held short of, or beyond, the water they took (w.unplaced) goes to
  // the next lift, with the water of the largest region that holds water: the basin keeps its
  // water to within one step's rounding, which does not add up over the steps, and every cell
  // of a region takes the same lift, so that levels that stood equal stay equal.
  std::size_t largest = 0;
  for (int r = 1; r <= nr; ++r) {
    const auto k = static_cast<std::size_t>(r);
    if (area[k] > 0.0 && (largest == 0 || area[k] > area[largest])) largest = k;
  }
  if (largest != 0) {
    water[largest] += w.unplaced;
    w.unplaced = 0.0;
  }
  for (int r = 1; r <= nr; ++r) {
    const auto k = static_cast<std::size_t>(r);
    if (water[k] != 0.0) w.lift[k] = region_lift(r, water[k], area[k], shallowest[k]);
  }
  // A region with no cell that holds water keeps its water where it was, over the new bed.
  for (int i = 1; i <= nc; ++i) {
    const int r = put ? w.region(i) : 0;
    if (r == 0 || w.put(i) == 0.0) continue;
    const bool takes = w.lift[static_cast<std::size_t>(r)] != 0.0 || water[r] == 0.0;
    if (!takes && !holds_water(i)) {
      p(i) = kGrav * (zb(i) + w.d_old(i));
      w.put(i) = 0.0;
      continue;
    }
    if (holds_water(i)) continue;
    for (int ks = 1; ks <= nsed; ++ks)
      sand_of(r, ks) += open_area(i) * w.d_old(i) * Ctk(i, ks) / s.btk(i, ks);
  }
  // The levels of the regions, and the water they hold after it; what each cell's rounded
  // level took against its share, A (max(0, d + dL) - d).
  std::fill(water.begin(), water.end(), 0.0);
  for (int i = 1; i <= nc; ++i) {
    const int r = put ? w.region(i) : 0;
    if (r == 0) continue;
    const double dl = w.lift[static_cast<std::size_t>(r)];
    const float d = water_held(i);
    if (!(d > 0.0f) || dl == 0.0) continue;
    if (d + dl > 0.0)
      p(i) += static_cast<float>(kGravD * dl);
    else
      p(i) = kGrav * zb(i);
    w.unplaced += open_area(i) * ((std::max(0.0, d + dl) - d) - (double{water_held(i)} - d));
  }
  for (int i = 1; i <= nc; ++i) {
    const int r = put ? w.region(i) : 0;
    if (r != 0) water[static_cast<std::size_t>(r)] += open_area(i) * water_held(i);
  }
  bool level_moved = false;
  auto& moved = s.moved_water;
  auto& moved_region = s.moved_region;
  if (moved.size() != nc) {
    moved.resize(nc, 0.0);
    moved_region.resize(nc, 0);
  }
  s.moved_regions = nr;
  for (int i = 1; i <= nc; ++i) {
    const int r = put ? w.region(i) : 0;
    moved_region(i) = r;
    moved(i) = r == 0 ? 0.0 : open_area(i) * (static_cast<double>(water_held(i)) - w.d_old(i));
  }
  move_trend_of_emptied_cells(nr);
  for (int i = 1; i <= nc; ++i) {
    const float depth = depth_of(p(i), zb(i));
    h(i) = std::max(hmin, depth);
    const bool lifted = put && w.region(i) != 0 && w.lift[w.region(i)] != 0.0;
    level_moved =
        level_moved || lifted || (zb(i) != zb_old(i) && (w.put(i) != 0.0 || !cell_wet(i)));
    if (cell_wet(i)) f.eta(i) = level_of(p(i));
    if (!(depth > 0.0f)) continue;  // no water held over the new bed
    const float scale = w.d_old(i) / depth;
    const int r = put ? w.region(i) : 0;
    const double share = r != 0 && water[r] > 0.0 ? 1.0 / water[r] : 0.0;
    for (int ks = 1; ks <= nsed; ++ks) {
      Ctk(i, ks) *= scale;
      if (share > 0.0 && sand_of(r, ks) != 0.0)
        Ctk(i, ks) += static_cast<float>(sand_of(r, ks) * share * s.btk(i, ks));
    }
  }
  return level_moved;
}

}  // namespace

void size_sed_scratch() { size_displaced_work(); }

void sed_keep_source(int ks) {
  const auto& su = flow_def.su;
  auto& kept = sed_def.Sres.column(ks);
  const int nc = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) kept(i) = su(i);
}

// The concentration equation of class ks in cell i, as assembled (a_P = sum_k a_k - S_P, the
// diagonal before the solver's under-relaxation),
//   a_P C_P - sum_k a_k C_k - S_U = 0,
// is what makes the water's sediment change by the exchange with the bed and nothing else. The
// solve meets it only as the outer iterations settle: it solves the under-relaxed system, whose
// relaxation term (1 - a) a_P / a (C_start - C) is a source of its own, and its iterations
// stop short of the exact solution; the clipping to [0, 200] kg/m^3 moves C once more. What
// is left of the equation at the final C,
//   R = a_P C_P - sum_k a_k C_k - sum_m b_m C_m - S_U              (kg/s),
// b_m the couplings with the cells across a structure (struct_def.translinks),
// is sediment the water gained beside the exchange; the bed gives it, as the bed source
// S_r = R / A (kg/m^2/s) beside S_b, so that water and bed together keep their sediment
// whatever the iterations leave unsettled. It vanishes as they settle. Under three levels the
// equation's storage runs ahead of the water's real content by the lag L (kg/m^2, see
// sed_three_level_lag), which the water did not gain:
//   S_r = R / A - L / dt.
// A dry cell's equation is the mean of its neighbours, not a balance: no source there.
// Over a bed that a gate or weir holds there is no bed to give it (the structure keeps that
// bed's change at 0), so the water of such a cell gives it back itself: its content h C / b per
// unit area (h the water it holds; times the porosity phi between rocks) falls by S_r dt,
//   C' = C - S_r dt b / (h phi).
// It does so once every row's residual is formed from the concentrations the solve found, so
// that what the neighbours' rows counted into or out of the cell stays as they counted it: water
// and bed together keep their sediment as elsewhere. A content that would fall below none (or a
// cell that holds no water) stops at none, a concentration above 200 kg/m^3 at 200: the rest
// unmet.
void sed_after_class_solve(int ks) {
  auto& s = sed_def;
  const auto& g = grid_def;
  const auto& f = flow_def;
  auto& c = s.Ctk.column(ks);
  auto& Sr = s.Sres.column(ks);
  auto& resmax = s.resCtkmax;
  const auto& res = s.resCtk;
  const auto& iwet = f.iwet;
  const auto& acoef = f.acoef;
  const auto& sp = f.sp;
  const auto& ncface = g.ncface;
  const auto& cell2cell = g.cell2cell;
  const auto& areap = g.areap;
  const auto& links = struct_def.translinks;
  const int nc = g.ncells, nt = g.ncellstot;
  const bool first = ks == 1;
  const bool three = run_def.ntlev == 2;
  const double rdt = 1.0 / run_def.dtime;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nt; ++i) {
    if (i <= nc) resmax(i) = first ? res(i) : std::max(resmax(i), res(i));
    c(i) = std::clamp(c(i), 0.0f, kMaxConcentration);
  }
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    if (iwet(i) == 0) {
      Sr(i) = 0.0f;
      continue;
    }
    // The diagonal as the solver forms it before relaxing it; the rest in double.
    float sumac = 0.0f;
    double nb = 0.0;
    for (int k = 1; k <= ncface(i); ++k) {
      sumac += acoef(i, k);
      nb += static_cast<double>(acoef(i, k)) * c(cell2cell(i, k));
    }
    if (!links.none() && links.has(i)) nb += links.row_sum(i, c);
    const double aP = sumac - sp(i);
    const double lag = three ? sed_three_level_lag(i, ks, c(i)) * rdt : 0.0;
    Sr(i) = static_cast<float>((aP * c(i) - nb - Sr(i)) / areap(i) - lag);
  }
  // The cells over a held bed, each on its own entries once every residual is formed.
  const auto& b = s.btk.column(ks);
  const double dt = run_def.dtime;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    if (iwet(i) == 0 || !sed_bed_held(i)) continue;
    const double per_c = static_cast<double>(water_held(i)) * sed_pore_share(i) / b(i);
    if (per_c > 0.0) {
      const double content = std::max(per_c * c(i) - static_cast<double>(Sr(i)) * dt, 0.0);
      c(i) = static_cast<float>(std::min(content / per_c, static_cast<double>(kMaxConcentration)));
    }
    Sr(i) = 0.0f;
  }
}

// Hiding and exposure factors by ihidexp (codes outside 1..5: none).
void sed_hiding_exposure() {
  switch (sed_def.ihidexp) {
    case 1:
      HIDEXPEGIAZAROFF();
      break;
    case 2:
      HIDEXPPARKER();
      break;
    case 3:
      HIDEXPWU();
      break;
    case 4:
      HIDEXPASHIDAMICHIUE();
      break;
    case 5:
      HIDEXPHAYASHI();
      break;
    default:
      break;
  }
}

// Capacity concentrations CtstarP by icapac (codes outside 1..5: CtstarP kept).
void sed_transport_capacity() {
  switch (sed_def.icapac) {
    case 1:
      SEDCAPAC_LUNDTEVO();
      break;
    case 2:
      SEDCAPAC_VANRIJN();
      break;
    case 3:
      SEDCAPAC_WATANABE();
      break;
    case 4:
      SEDCAPAC_SOULSBY();
      break;
    case 5:
      SEDCAPAC_WU();
      break;
    default:
      break;
  }
}

std::string sed_iteration_line(int iter, float ctk_res, float errpbk, bool with_errpbk) {
  std::string line = "     " + fmt_I(iter, 10) + " " + fmt_E(ctk_res, 13, 4) + " ";
  if (with_errpbk) line += fmt_E(errpbk, 13, 4) + " ";
  return line;
}

bool sed_converged(const SedConvergenceInput& in, float& cp, float& ep) {
  if (in.iter < in.maxit / 2 && !(in.ctk_res < 1.0e-12f)) return false;
  const float dc = std::fabs(in.ctk_res - cp);
  const float rc = dc / std::max(cp, in.tolctk);
  if (in.singlesize) {
    if (in.ctk_res <= in.tolctk || dc <= 1.0e-8f || rc <= 0.01f) return true;
    cp = in.ctk_res;
    return false;
  }
  const float de = std::fabs(in.errpbk - ep);
  bool a = in.ctk_res <= in.tolctk;
  bool b = in.errpbk <= in.tolpbk;
  if (a && b) return true;
  a = a || dc <= 1.0e-7f;
  b = b || de <= 1.0e-6f;
  if (a && b) return true;
  a = a || rc <= 0.01f;
  if (a) b = b || de / std::max(ep, in.tolpbk) <= 0.01f;
  if (a && b) return true;
  cp = in.ctk_res;
  ep = in.errpbk;
  return false;
}

void sed_start_correction_levels() {
  auto& s = sed_def;
  if (s.itlcorr != 1 && s.itlcorr != 2) return;
  sed_hiding_exposure();
  sed_transport_capacity();
  total_load_correction();
  const int n = s.btk.size(1);
  for (int ks = 1; ks <= s.nsed; ++ks)
    for (int i = 1; i <= n; ++i) {
      s.btk1(i, ks) = s.btk(i, ks);
      if (s.btk2.size(1) == n) s.btk2(i, ks) = s.btk(i, ks);
    }
}

void sed_formula_phase() {
  auto& s = sed_def;
  if (s.wavconst) sed_const_waves_depth();
  sed_hiding_exposure();
  if (s.ibedslope == 1) BEDSLOPECOR_DEY();
  sed_transport_capacity();
  if (s.ibedslope == 2) BEDSLOPECOR_BAILARD();
  cap_capacity();
  SED_INFLOW();
  s.calcmorph = run_def.timehrs >= s.tmorphstart && s.morfac >= 1.0e-6f;
  ADAPTCOEF();
  total_load_correction();
  if (s.nsed > 1) MIXING_LAYER();
  con_line(header_line());
}

int sed_outer_iterations() {
  auto& s = sed_def;
  s.Ctk_res_prev = 0.0f;
  s.errpbk_prev = 0.0f;
  int n = 0;
  for (int iter = 1; iter <= s.maxitersed; ++iter) {
    n = iter;
    s.Ctk_res = 0.0f;
    s.errpbk = 0.0f;
    for (int ks = 1; ks <= s.nsed; ++ks) solve_class(ks, iter);
    // The bed-slope term sets the bed source afresh; without it the source starts from 0 in
    // every iteration, so that the wave-related term is not added up over iterations.
    if (s.bedslopeterm)
      BEDSLOPE();
    else
      s.Sb.fill(0.0f);
    if (s.wavesedtrans) SED_WAVE_TRANSPORT();
    iteration_bed_change();
    if (iter == 1 || iter % 10 == 0)
      con_line(sed_iteration_line(iter, s.Ctk_res, s.errpbk, reports_errpbk()));
    const SedConvergenceInput in{iter,     s.maxitersed, s.singlesize, s.Ctk_res,
                                 s.errpbk, s.tolsed,     s.tolbed};
    if (sed_converged(in, s.Ctk_res_prev, s.errpbk_prev)) break;
  }
  return n;
}

void sed_after_iterations(int n) {
  auto& s = sed_def;
  auto& g = grid_def;
  const auto& f = flow_def;
  run_def.rmsres(kSedimentEquation) = s.Ctk_res;
  // On a graded bed the layers follow the bed change; with avalanching they wait for it, as
  // the material it moves has the mixing layer's composition after the exchange.
  const bool graded = !s.singlesize;
  if (graded && s.calcmorph) {
    if (s.sedbudget) sed_budget_take_layers();
    if (s.avalanching)
      sed_bed_takes_exchange();
    else
      sed_bed_takes_exchange_into_layers();
  }

  const std::string report = sed_iteration_line(n, s.Ctk_res, s.errpbk, reports_errpbk());
  diag_append({std::string(header_line()), report});
  if (n % 10 != 0 && n < s.maxitersed - 1) con_line(report);

  if (s.sedbudget && s.calcmorph) sed_budget_take_boundary_load();
  apply_bed_change();
  if (s.avalanching) {
    AVALANCHE();
    if (graded) sed_layers_follow_avalanche();
  }
  sed_hard_bottom_check();
  if (graded) {
    sed_bed_images(BedImages::current);
    SEDPERCENTILE(50, s.d50);
    SEDPERCENTILE(90, s.d90);
  }
  GRADXY(f.iwet, g.zb, 0, der_def.ideriv, 0, g.dzbx, g.dzby);
  INTP_CELL2FACE(f.iwet, f.skewcor, g.zb, 0, g.zbk, g.dzbx, g.dzby);
  // The flow's face levels and depths were those of the levels before the change: a region
  // whose level the displaced water moved, or a cell a bed emptied, would start the next flow
  // step from a level gradient and face depths of its old bed and level. Where the bed change
  // moved a level, they follow the new levels and bed, for the salinity and the outputs of this
  // step and for the next flow step.
  if (update_depth()) flow_face_values();
  SED_TOTAL();
  SED_STEP_STAT();
  if (s.sedbudget && s.calcmorph) SED_BUDGET();
  SED_GHOST_BED();
}

void SED_IMP() {
  sed_formula_phase();
  const int n = sed_outer_iterations();
  sed_after_iterations(n);
}

}  // namespace zor
