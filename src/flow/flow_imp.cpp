// The implicit flow step: outer iterations of the u and v momentum solves and the
// pressure-correction solve (a SIMPLEC-type pressure-correction scheme on a collocated grid
// with Rhie-Chow face coupling), each followed by the corrections of the face fluxes, cell
// velocities and water levels and the update of everything that depends on the new flow,
// until the convergence control ends the iteration.
//
//   start:  boundary values, wet and dry cells, forcing, step header, static sources, the
//           first guess (the previous level; with three levels the velocities extrapolated
//           from the two before)
//   repeat: momentum (u, v) -> pressure correction p' -> corrections -> face values,
//           friction, eddy viscosity -> extremes -> convergence status
//   end:    outflows bounded by the water each cell holds, levels from the fluxes as applied,
//           final face velocities and water level, friction of the final state, extremes
//
// A failed solve or a diverged iteration halves the time step, restores the previous level
// and starts the step again.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fortran_format.h"
#include "boundary/feature.h"
#include "coupling/feature.h"
#include "discretisation/deferred_corrections.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "physics/feature.h"
#include "physics/q3d_def.h"
#include "solvers/solvers.h"
#include "structures/feature.h"
#include "util/gravity.h"
#include "util/run_def.h"
#include "wind/feature.h"

namespace zor {

namespace {

// Boundary values, wet and dry state and forcing at the time of the step, the step header and
// the sources that stay fixed during the step.
void start_of_step() {
  auto& r = run_def;
  const auto& w = wind_def;
  BND_UPDATE();
  wet_the_front();
  FLOW_WETDRY();
  if (r.waveflag) WAVEINTERPOL();
  if (w.wndcurvon) WIND_CURVE_EVAL();
  if (w.prescurvon) ATMPRES_CURVE_EVAL();
  if (w.wndfldon || w.presfldon) WINDPRESFIELD_EVAL();
  if (w.metstaon) METSTA_EVAL();

  const std::string header = "ntime=" + fmt_I(r.ntime, 5) + "  dt=" + fmt_F(r.dtime, 8, 3) +
                             ", time=" + fmt_ES(r.timesec, 12, 5);
  const std::string columns = " Flow: iter    p_res          U_res          V_res";
  con_lines({header, columns});
  diag_append({"", header, columns});

  FLOW_SRCSNK_STATIC();
}

// The reduction at which the step's linear solves stop. Where the step's equations are smooth in
// the levels, each outer iteration takes out what the solve before it left, and a solve need
// only bring its residual down by kSolveReduction. Where the face rules of a drying front can
// act (a face between wet cells can be a step, or the front opened cells this step:
// face_dcoef_rule_acts), the course of the step turns on thresholds of the levels: whether a
// face stands at a cell's own level, the depth a face carries, the share of its outflow a cell
// can give, which cells the front opens. The outer iterations then settle on the decisions their
// iterates led to, and the error a solve leaves stays in the step's result; the cells' order of
// elimination in the preconditioner shapes that error, so two cells that mirror each other
// part. The solves of such a step go a hundred times further, to kFrontSolveReduction.
// Measured on flats symmetric north-south (30 x 15 cells of 100 m draining to a channel, a
// day and a half of tide, 60 and 300 s steps, drying depths 0.01 m and the default): mirror
// cells parted by up to 2e-5 m with two levels and 3.4e-4 m with three (where a cell opened on
// one side only) at kSolveReduction, and stayed within 2.8e-6 and 9.5e-7 m, a few roundings of
// the single-precision level, at kFrontSolveReduction; 1e-4 left 5e-6 m with three levels.
// The step of a wet basin, where no such rule acts, solves as before.
constexpr float kFrontSolveReduction = 1.0e-5f;

void choose_solve_reduction() {
  float p_low = WetLevelSpan{}.p_low, bed_high = WetLevelSpan{}.bed_high;
  const int n = grid_def.ncells;
#pragma omp parallel for schedule(static) reduction(min : p_low) reduction(max : bed_high)
  for (int i = 1; i <= n; ++i) add_wet_cell(i, p_low, bed_high);
  flow_def.solvereduction =
      face_dcoef_rule_acts({p_low, bed_high}) ? kFrontSolveReduction : kSolveReduction;
}

// What made the solve of equation e (1 pressure correction, 2 u, 3 v) fail: a residual or a
// solution that is not finite (its first cell), else the solver's own breakdown.
StepFailure solve_failure(int e, const Array1<float>& phi) {
  const auto& r = run_def;
  const char* name = flow_equation_name(e);
  if (!std::isfinite(r.rmsres(e)))
    return {StepFailure::Test::non_finite, flow_residual_name(e), 0, r.rmsres(e), 0.0f, "", e};
  const auto& g = grid_def;
  for (int i = 1; i <= g.ncells; ++i)
    if (!std::isfinite(phi(i)))
      return {StepFailure::Test::non_finite,
              std::string("solution of the ") + name,
              i <= g.idfull.ubound() ? g.idfull(i) : i,
              phi(i),
              0.0f,
              "",
              e};
  return {StepFailure::Test::solve, name, 0, r.rmsres(e), 0.0f, "", e};
}

// Outer iterations of one attempt at the step. Returns false when the attempt failed and the
// step has been set back for a new attempt with a halved time step.
bool outer_iterations() {
  auto& r = run_def;
  auto& f = flow_def;
  const int maxit = r.maxit;
  f.iterout = 1;
  int failed = 0;  // the equation whose solve failed
  for (; f.iterout <= maxit; ++f.iterout) {
    const int it = f.iterout;
    // Momentum: coefficients with the scheme's face weighting, deferred correction,
    // boundary terms, then the u and v solves.
    FLUX_DISTRIBUTE();
    if (wind_def.windframe == 1) WIND_LAGRANGIAN_UPDATE();
    COEFFSOURCESINK_UV(momentum_face_coefficient(f.advscheme));
    momentum_deferred_correction(flow_faces(), f.skewcor, f.advscheme, f.u, f.v, f.dux, f.duy,
                                 f.dvx, f.dvy, f.su, f.sv);
    BOUND_UV();
    if (r.debugmode) FLOW_NANCHECK_UV();
    if (!flow_solve(f.su, f.spu, f.rsu, f.u, 2)) {
      failed = 2;
      break;
    }
    // v has the coefficients of u: SOLVE leaves acoef as it is.
    if (!flow_solve(f.sv, f.spv, f.rsv, f.v, 3)) {
      failed = 3;
      break;
    }

    // Pressure correction and the corrections of fluxes, velocities and levels.
    COEFSOURCESINK_PP();
    BOUND_PP();
    if (r.debugmode) NANCHECK_SCAL(1);
    if (!flow_solve(f.su, f.sp, f.rspp, f.pp, 1)) {
      failed = 1;
      break;
    }
    PVFC();

    // Everything that depends on the corrected flow.
    flow_face_values();
    FLUX_DISTRIBUTE();
    FLUXBND_FACEFLUX();
    FRIC_EVAL();
    FLOW_EDDYVIS();
    if (q3d_def.q3dmode) Q3D_PROFILE_COEF();

    // Extremes, residual lines and the convergence decision.
    FLOW_STEP_STAT(0);
    flow_residual_report(it, ResidualMoment::before_decision);
    const StepFailure why = FLOW_CONVERGENCE();
    flow_residual_report(it, ResidualMoment::after_decision);
    if (r.convstat == 0) {  // diverged
      FLOW_STEP_STAT(1);
      FLOW_RECALCULATE(why);
      return false;
    }
    if (r.convstat == 2) return true;  // converged
  }
  if (failed != 0) {
    FLOW_RECALCULATE(solve_failure(failed, failed == 1 ? f.pp : (failed == 2 ? f.u : f.v)));
    return false;
  }
  return true;
}

}  // namespace

bool flow_solve(Array1<float>& su, const Array1<float>& sp, Array1<float>& res, Array1<float>& phi,
                int e) {
  auto& r = run_def;
  // The pressure correction couples the cells across the structures as well as the faces.
  const SolveOutcome out = SOLVE(flow_def.iwet, flow_def.acoef, su, sp, res, phi, e,
                                 e == 1 ? struct_def.pplinks : kNoLinks, flow_def.solvereduction);
  r.rmsres(e) = out.first_residual;
  r.convstat = out.status;
  return out.status != 0;
}

namespace {

// The ghost of every boundary face carries the cell field on by the cell's gradient along the
// face normal n only, to the mirrored centre's projection on the normal line, as the ghosts of
// a river are carried (PVFC): phi_g = phi_i + 2 (grad phi_i . n)(r . n), r from the centre to
// the face. Carried along the whole of r, the share along the face fed the cell's gradient back
// into itself through the ghost's face value: in a corner triangle of a mesh with an open face
// and a wall, whose third side is its only face to another cell, the air-pressure head's
// gradient grew by a quarter each step out of the rounding of a uniform field, until the cell's
// current passed 10 m/s. On rectangular cells r lies along n and both are one.
void carry_ghosts_by_gradient(Array1<float>& phi, const Array1<float>& gx,
                              const Array1<float>& gy) {
  const auto& g = grid_def;
  const int ncells = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int gh = g.cell2cell(i, k);
      if (gh > ncells) {
        const float nx = g.fnx(i, k), ny = g.fny(i, k);
        phi(gh) = phi(i) + 2.0f * (gx(i) * nx + gy(i) * ny) * (g.rx(i, k) * nx + g.ry(i, k) * ny);
      }
    }
}

// The water that stands at a face between two wet cells (the hydrostatic reconstruction of
// Audusse et al. 2004, SIAM J. Sci. Comput. 25:2050). Where the lower side's level eta_o lies
// below the bed zb_d of the side that stands higher, the face is the edge of a step: the higher
// side's water falls over it, and the lower side's water column ends below it.
//   - The face carries no more than the water above the higher bed on the side that gives,
//     h_d = eta_d - zb_d (flow_face_values), not the depth of the level midway over the bed
//     midway, which promised a film of a centimetre on a bank a column of half a metre.
//   - The lower side's water presses on the step's wall, not on the film above it: in the lower
//     cell's level gradient the face stands at the cell's own level (face_at_own_level), so
//     the film over a bank does not drive a channel cell's water away from the bank.
// Where both sides stand above both beds the face keeps the level midway over the bed midway.
// A lake at rest has no face of this kind (its level lies above every wet bed), so it stays at
// rest. The cells whose continuity a structure changes keep their faces whole: the structure's
// discharge, set by the levels on both its sides, passes the water there (struct_cells, the
// flow module's structcells).
Array1<int>& struct_cells = flow_def.structcells;

// Whether the face between wet cells o and d is such a step, o's level below d's bed. Compiled
// into the face loop that asks it (always_inline).
[[gnu::always_inline]] inline bool step_below(int o, int d) {
  return level_below_bed(flow_def.p(o), grid_def.zb(d)) && struct_cells(o) == 0 &&
         struct_cells(d) == 0;
}

// What the face rules read of cell i, read once for all its faces: its level p, its bed zb,
// whether it is wet, and whether its level stands on or above its bed. This helper and the two
// below are compiled into the face loop that calls them (always_inline): called out of line,
// once per cell and once per face, they cost the level's loop half its instructions.
struct LevelCell {
  int i;
  float p, zb;
  bool wet, on_bed;
};

[[gnu::always_inline]] inline LevelCell level_cell(int i) {
  const float p = flow_def.p(i), zb = grid_def.zb(i);
  return {i, p, zb, cell_wet(i), !level_below_bed(p, zb)};
}

// Whether the face to neighbour nb stands at the level of wet cell c in c's level gradient:
// where c's level lies below the wet neighbour's bed (a cell drawn below its own bed keeps its
// faces).
[[gnu::always_inline]] inline bool face_at_own_level(const LevelCell& c, int nb) {
  return nb <= grid_def.ncells && cell_wet(nb) && c.on_bed && step_below(c.i, nb);
}

// The face depth hk of face k of cell c with the cell n beyond it, from the level pk at the
// face:
//   hk = max(hmin, pk / g - zbk)
// but where a rule below holds. Steps: whether a face between wet cells can be a step
// (WetLevelSpan); where none can, the step's rule is not tested.
template <bool Steps>
[[gnu::always_inline]] inline float face_depth(const LevelCell& c, int k, int n, float pk,
                                               float hmin) {
  const auto& f = flow_def;
  const auto& g = grid_def;
  const int i = c.i;
  const int n_cells = g.ncells;
  float hk = std::max(hmin, depth_of(pk, g.zbk(i, k)));
  // An open boundary whose level has fallen below the face's bed (a tide below a flat's
  // edge) is dry on the sea side: the face carries the water of the cell, which flows out
  // over the edge, and not the drying depth that the level midway would give.
  if (n > n_cells && c.wet && cell_wet(n) && !passes_depth_test(f.p(n), g.zbk(i, k), hmin))
    hk = std::max(hmin, depth_of(c.p, g.zbk(i, k)));
  // A step between two wet cells: the face carries the water above the giving side's bed.
  if (Steps && n <= n_cells && c.wet && cell_wet(n)) {
    const float p_n = f.p(n);
    const bool own = c.p > p_n;  // d = i: the cell gives
    const int d = own ? i : n, o = own ? n : i;
    const float p_d = own ? c.p : p_n, zb_d = own ? c.zb : g.zb(n);
    if (step_below(o, d)) hk = std::min(hk, std::max(hmin, depth_of(p_d, zb_d)));
  }
  return hk;
}

// The Green-Gauss sums of the level's operator from the face values phik: each face's value
// less the cell's own, nothing on a face that the cell's rule puts at its own level:
//   grad phi_i = (1/A) sum_k (phi_k - phi_i) ds_k n_k.
// On a mesh the face values carry the skewness correction, formed with the gradients the
// arrays held (gx, gy on entry): towards a wet neighbour each side's value is carried along its
// offset rp, the cell's own part (1 - f) grad phi_i . rp(i,k); towards a ghost behind a wall
// the cell's value is extrapolated by its gradient to the face, grad phi_i . r(i,k). With
//   C = (1/A) sum_k ds_k n_k c_k^T,   c_k = (1 - f) rp(i,k), r(i,k) or 0 (a face a dry cell
//                                     closes, or that stands at the cell's own level),
// the sums are b + C grad phi_old, and the cell's own terms are taken with the new gradient:
//   (I - C) grad phi = sums - C grad phi_old.
// A plane is still reproduced exactly and a level surface gives no gradient (both are fixed
// points of the old form too), but the cell no longer feeds its own gradient back into itself
// from one forming to the next: in an obtuse triangle near a wall (121 degrees and more) the
// offsets are long enough that the lagged own terms grew each forming, and still water under
// a uniform air pressure stopped the run within a minute. As for the reconstruction of the
// cell gradients (DERCOEF_CELL_RECON), the own terms stay lagged where det(I - C) is below
// kMinLevelOwnDet (a cell whose faces but one lead to walls, where I - C is near singular).
// Cartesian and telescoping grids keep the explicit sums.
constexpr float kMinLevelOwnDet = 0.25f;

// cell_rule(i) gives the rule of cell i's faces: own_level(nb), whether the face to nb stands
// at the cell's own level, and face(k, nb, phik), what else the face loop does with the face.
// OwnImplicit: a mesh with the skewness correction, whose cells take their own terms with the
// new gradient; other grids keep the explicit sums, in a loop with nothing else. Shares its
// cells among the team that calls it.
template <bool OwnImplicit, typename CellRule>
void operator_sums(const Array1<float>& phi, const Array2<float>& phik, Array1<float>& gx,
                   Array1<float>& gy, CellRule cell_rule) {
  const auto& g = grid_def;
  const auto& fintp = intp_lib.fintp;
  const int n = g.ncells;
  constexpr bool own_implicit = OwnImplicit;
#pragma omp for schedule(static)
  for (int i = 1; i <= n; ++i) {
    const float phi_i = phi(i);
    const bool wet_i = cell_wet(i);
    float sx = 0.0f, sy = 0.0f;
    float cxx = 0.0f, cxy = 0.0f, cyx = 0.0f, cyy = 0.0f;  // A C
    const auto rule = cell_rule(i);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      const bool own_level = rule.own_level(nb);
      const float face_value = phik(i, k);
      rule.face(k, nb, face_value);
      const float d = own_level ? 0.0f : face_value - phi_i;
      sx += d * g.dsx(i, k);
      sy += d * g.dsy(i, k);
      if (!own_implicit || !wet_i || own_level) continue;
      float ox = 0.0f, oy = 0.0f;
      if (cell_wet(nb)) {
        const float w = 1.0f - fintp(i, k);
        ox = w * g.rpx(i, k);
        oy = w * g.rpy(i, k);
      } else if (nb > n) {
        ox = g.rx(i, k);
        oy = g.ry(i, k);
      }
      cxx += g.dsx(i, k) * ox;
      cxy += g.dsx(i, k) * oy;
      cyx += g.dsy(i, k) * ox;
      cyy += g.dsy(i, k) * oy;
    }
    const float A = g.areap(i);
    float bx = sx / A, by = sy / A;
    if (own_implicit && wet_i) {
      cxx /= A;
      cxy /= A;
      cyx /= A;
      cyy /= A;
      const float a11 = 1.0f - cxx, a12 = -cxy, a21 = -cyx, a22 = 1.0f - cyy;
      const float det = a11 * a22 - a12 * a21;
      if (det > kMinLevelOwnDet) {
        const float rx = bx - (cxx * gx(i) + cxy * gy(i));
        const float ry = by - (cyx * gx(i) + cyy * gy(i));
        bx = (a22 * rx - a12 * ry) / det;
        by = (a11 * ry - a21 * rx) / det;
      }
    }
    gx(i) = bx;
    gy(i) = by;
  }
}

// Every face whole, nothing else done with it: the operator of any field.
struct WholeFaces {
  bool own_level(int) const { return false; }
  void face(int, int, float) const {}
};

// The water level's faces: a face at a step stands at the cell's own level (face_at_own_level),
// and the face depths are set from the face levels (face_depth) in the same pass, each cell's
// level, bed and flag read once. Steps: whether a face can be a step (WetLevelSpan); where none
// can, no face stands at the cell's own level and the step's depth rule is not tested.
template <bool Steps>
struct LevelFaces {
  LevelCell c;
  float hmin;
  bool own_level(int nb) const { return Steps && face_at_own_level(c, nb); }
  void face(int k, int nb, float pk) const {
    flow_def.hk(c.i, k) = face_depth<Steps>(c, k, nb, pk, hmin);
  }
};

// The operator's sums with the rule cell_rule, in the form of the grid (operator_sums), shared
// among the team that calls it.
template <typename CellRule>
void grid_operator_sums(const Array1<float>& phi, const Array2<float>& phik, Array1<float>& gx,
                        Array1<float>& gy, CellRule cell_rule) {
  if (grid_def.is_mesh() && flow_def.skewcor)
    operator_sums<true>(phi, phik, gx, gy, cell_rule);
  else
    operator_sums<false>(phi, phik, gx, gy, cell_rule);
}

}  // namespace

void level_operator_gradient(const Array1<float>& phi, Array2<float>& phik, Array1<float>& gx,
                             Array1<float>& gy) {
  INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, phi, 1, phik, gx, gy);
#pragma omp parallel
  grid_operator_sums(phi, phik, gx, gy, [](int) { return WholeFaces{}; });
}

void water_level_faces() {
  auto& f = flow_def;
  struct_cells.fill(0);
  struct_mark_continuity_cells(struct_cells);
  INTP_CELL2FACE(f.iwet, f.skewcor, f.p, 1, f.pk, f.dpx, f.dpy);
  // The level's operator and the face depths in one pass over the faces; the rules of a step
  // only where a face can be one (WetLevelSpan), which the same team finds first.
  const float hmin = hydro_def.hmin;
  const int n = grid_def.ncells;
  float p_low = WetLevelSpan{}.p_low, bed_high = WetLevelSpan{}.bed_high;
#pragma omp parallel
  {
#pragma omp for schedule(static) reduction(min : p_low) reduction(max : bed_high)
    for (int i = 1; i <= n; ++i) add_wet_cell(i, p_low, bed_high);
    if (WetLevelSpan{p_low, bed_high}.steps())
      grid_operator_sums(f.p, f.pk, f.dpx, f.dpy, [hmin](int i) {
        return LevelFaces<true>{level_cell(i), hmin};
      });
    else
      grid_operator_sums(f.p, f.pk, f.dpx, f.dpy, [hmin](int i) {
        return LevelFaces<false>{level_cell(i), hmin};
      });
  }
}

void air_pressure_head_gradient() {
  const auto& f = flow_def;
  const auto& g = grid_def;
  auto& w = wind_def;
  if (!w.presfldon) return;
  // The ghosts carry the head on with its gradient, as the level's ghosts behind walls carry
  // the level.
  carry_ghosts_by_gradient(w.pahead, w.dpatmx, w.dpatmy);
  const int n = g.ncellstot;
  auto& q = w.qlevel;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    q(i) = f.p(i) + w.pahead(i);
    w.gqx(i) = f.dpx(i) + w.dpatmx(i);
    w.gqy(i) = f.dpy(i) + w.dpatmy(i);
  }
  level_operator_gradient(q, w.paheadk, w.gqx, w.gqy);
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    w.dpatmx(i) = w.gqx(i) - f.dpx(i);
    w.dpatmy(i) = w.gqy(i) - f.dpy(i);
  }
}

namespace {

// A mesh cell's gradient of the level that the wind stress holds in still water, by the
// level's operator (operator_sums) on the differences that the stress holds across the faces
// (rest_level_difference) in place of the level's own: towards a wet neighbour the face value
// differs from the cell's by
//   f (d_k + G_nb . rp_nb) + (1 - f) G_i . rp_i,
// towards a ghost behind a wall by G_i . r(i,k), and towards a dry cell or across a face that
// stands at the cell's own level (face_at_own_level) by nothing, as the level's face values do;
// the cell's own terms taken with the new gradient, (I - C) G = sums - C G_old, the
// neighbours' from the previous forming (gsx0, gsy0). A level that holds d_k across every face
// has this gradient by the level's operator too, so the cell's share of the stress, h G, meets
// the level's gradient on the same faces, and the faces (wind_stress_offset) rest with it.
void mesh_rest_gradient(int i, float& gx, float& gy) {
  const auto& g = grid_def;
  const auto& w = wind_def;
  const auto& fintp = intp_lib.fintp;
  const int n = g.ncells;
  const LevelCell c = level_cell(i);
  const float g0x = w.gsx0(i), g0y = w.gsy0(i);
  float sx = 0.0f, sy = 0.0f;
  float cxx = 0.0f, cxy = 0.0f, cyx = 0.0f, cyy = 0.0f;  // A C
  for (int k = 1; k <= g.ncface(i); ++k) {
    const int nb = g.cell2cell(i, k);
    float e = 0.0f, ox = 0.0f, oy = 0.0f;
    if (cell_wet(nb)) {
      if (face_at_own_level(c, nb)) continue;
      const float fw = fintp(i, k);
      const float rx = g.rpx(i, k), ry = g.rpy(i, k);
      e = fw * rest_level_difference(i, k, nb, fw) + (1.0f - fw) * (g0x * rx + g0y * ry);
      if (nb <= n) {
        const int l = g.llec2llec(i, k);
        e += fw * (w.gsx0(nb) * g.rpx(nb, l) + w.gsy0(nb) * g.rpy(nb, l));
      }
      ox = (1.0f - fw) * rx;
      oy = (1.0f - fw) * ry;
    } else if (nb > n) {
      ox = g.rx(i, k);
      oy = g.ry(i, k);
      e = g0x * ox + g0y * oy;
    }
    sx += e * g.dsx(i, k);
    sy += e * g.dsy(i, k);
    cxx += g.dsx(i, k) * ox;
    cxy += g.dsx(i, k) * oy;
    cyx += g.dsy(i, k) * ox;
    cyy += g.dsy(i, k) * oy;
  }
  const float A = g.areap(i);
  gx = sx / A;
  gy = sy / A;
  const float a11 = 1.0f - cxx / A, a12 = -cxy / A, a21 = -cyx / A, a22 = 1.0f - cyy / A;
  const float det = a11 * a22 - a12 * a21;
  if (det > kMinLevelOwnDet) {
    const float rx = gx - (cxx * g0x + cxy * g0y) / A;
    const float ry = gy - (cyx * g0x + cyy * g0y) / A;
    gx = (a22 * rx - a12 * ry) / det;
    gy = (a11 * ry - a21 * rx) / det;
  }
}

}  // namespace

void wind_stress_operator_part() {
  const auto& f = flow_def;
  const auto& g = grid_def;
  auto& w = wind_def;
  if (!w.stress_operator_on()) return;
  // The coordinates' ghosts carry them on with their operator gradients, as the level's ghosts
  // carry the level.
  carry_ghosts_by_gradient(w.xop, w.gxx, w.gxy);
  carry_ghosts_by_gradient(w.yop, w.gyx, w.gyy);
  const int ncells = g.ncells;
  level_operator_gradient(w.xop, w.xopk, w.gxx, w.gxy);
  level_operator_gradient(w.yop, w.yopk, w.gyx, w.gyy);
  // The stress over the water density s: the Eulerian stress, or in the Lagrangian frame the
  // part of the drag kw (W - u) / A that the wind gives on its own, kw W / A; 0 on dry cells.
  const bool lagr = w.windframe == 1;
  const bool curve = w.wndcurvon;
  const float hmin = hydro_def.hmin;
  const bool mesh = g.is_mesh();
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    float sx, sy;
    if (lagr) {
      const float k = w.wdragimp(i) / g.areap(i);
      sx = k * (curve ? w.uwcurv : w.wndx(i));
      sy = k * (curve ? w.vwcurv : w.wndy(i));
    } else {
      sx = curve ? w.tauxcurv : w.tauwindx(i);
      sy = curve ? w.tauycurv : w.tauwindy(i);
    }
    const bool wet = cell_wet(i);
    w.wsx(i) = wet ? sx : 0.0f;
    w.wsy(i) = wet ? sy : 0.0f;
    if (mesh) {
      w.gsx0(i) = w.gsx(i);
      w.gsy0(i) = w.gsy(i);
    }
  }
  if (mesh) {
    // A mesh cell takes the stress as h G, G the operator's gradient of the level the stress
    // holds at rest (mesh_rest_gradient); the rest, s / h - G, goes with the level's gradient
    // into the driving gradient.
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      float gx = 0.0f, gy = 0.0f;
      const bool wet = cell_wet(i);
      if (wet) mesh_rest_gradient(i, gx, gy);
      const float h = std::max(hmin, f.h(i));
      w.gsx(i) = gx;
      w.gsy(i) = gy;
      w.dwsx(i) = wet ? w.wsx(i) / h - gx : 0.0f;
      w.dwsy(i) = wet ? w.wsy(i) / h - gy : 0.0f;
    }
    return;
  }
  const bool joints = g.ncellsjnt > 0;
  const std::pair<float, float> half_min =
      joints ? half_smallest_cell() : std::pair<float, float>{};
  const float ex = half_min.first, ey = half_min.second;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const float sx = w.wsx(i), sy = w.wsy(i);
    const bool wet = cell_wet(i);
    const float h = std::max(hmin, f.h(i));
    float fx = sx * w.gxx(i) + sy * w.gyx(i);
    float fy = sx * w.gxy(i) + sy * w.gyy(i);
    if (joints && wet) {
      // A telescoping grid: the level at rest differs across each face k by the stress times
      // the face's length over depth G_k (face_rest_length; the face fluxes rest there), and the
      // operator takes the share f_k of it
      // for the face's value, and nothing towards a ghost or a dry cell, whose face takes the
      // cell's own level:
      //   F = (h / A) sum_wet f_k (s . n_k) G_k ds_k n_k
      // The cell's momentum then balances the stress exactly where the faces do: with the operator
      // of the coordinates, a cell whose faces take the set-down over different depths (a 20 m cell
      // over a sloping bed) kept a share of the stress that pushed its current on against the
      // faces' balance, and drove water round the joints.
      float sum_x = 0.0f, sum_y = 0.0f;
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int nb = g.cell2cell(i, k);
        if (nb > ncells || f.iwet(nb) != 1) continue;
        const bool ew = g.idirface(i, k) == kEast || g.idirface(i, k) == kWest;
        const float d = intp_lib.fintp(i, k) * (sx * g.fnx(i, k) + sy * g.fny(i, k)) *
                        face_rest_length(i, k, nb, ew ? ex : ey);
        sum_x += d * g.dsx(i, k);
        sum_y += d * g.dsy(i, k);
      }
      fx = h * sum_x / g.areap(i);
      fy = h * sum_y / g.areap(i);
    }
    const float wsx = (sx - fx) / h, wsy = (sy - fy) / h;
    w.dwsx(i) = wet ? wsx : 0.0f;
    w.dwsy(i) = wet ? wsy : 0.0f;
  }
}

void flow_face_values() {
  auto& f = flow_def;
  const auto& d = der_def;
  GRADXYVEC(f.iwet, f.u, f.v, 1, d.ideriv, d.islopelim, f.dux, f.duy, f.dvx, f.dvy);
  water_level_faces();
  air_pressure_head_gradient();
  wind_stress_operator_part();
}

std::string flow_residual_line(int label) {
  const auto& res = run_def.rmsres;
  return " " + fmt_I(label, 8) + "   " + fmt_ES(res(1), 12, 4) + "   " + fmt_ES(res(2), 12, 4) +
         "   " + fmt_ES(res(3), 12, 4);
}

void flow_residual_report(int it, ResidualMoment when) {
  const auto& r = run_def;
  const int iprint = r.iterprint > 0 ? r.iterprint : 10;
  const bool shown = it % iprint == 0;
  if (when == ResidualMoment::before_decision) {
    // The residuals of iteration 2 are shown labelled 1: the first line of a step.
    if (it == 2) con_line(flow_residual_line(1));
    if (shown) con_line(flow_residual_line(it));
    return;
  }
  const bool converged = r.convstat == 2;
  const bool ended = r.convstat == 0 || converged || it == r.maxit;
  if (!ended) return;
  // In debug mode the decision report of a converged step stands on the console instead.
  if (!shown && !(converged && r.debugmode)) con_line(flow_residual_line(it));
  diag_append({flow_residual_line(it)});
}

namespace {

// Whether cell i starts the outer iterations from the extrapolated velocities: wet at the new
// and at the previous level, and deep enough two levels back and at the level extrapolated
// from the two before (not drying).
bool takes_extrapolated_velocity(int i) {
  const auto& f = flow_def;
  const float zb = grid_def.zb(i);
  return cell_wet(i) && cell_wet_before(i) && passes_depth_test(f.p2(i), zb) &&
         passes_depth_test(2.0f * f.p1(i) - f.p2(i), zb);
}

}  // namespace

bool extrapolate_first_guess() {
  if (!momentum_three_levels()) return false;
  auto& f = flow_def;
  const int n = grid_def.ncells;
  int changed = 0;
#pragma omp parallel for schedule(static) reduction(+ : changed)
  for (int i = 1; i <= n; ++i) {
    if (!takes_extrapolated_velocity(i)) continue;
    const float ue = 2.0f * f.u1(i) - f.u2(i), ve = 2.0f * f.v1(i) - f.v2(i);
    if (ue == f.u(i) && ve == f.v(i)) continue;
    f.u(i) = ue;
    f.v(i) = ve;
    ++changed;
  }
  // Still water, or a flow that no longer changes, starts where it stands.
  if (changed == 0) return false;
  // Velocity gradients and face values, friction and eddy viscosity of the first guess, as the
  // outer iterations keep them after each correction.
  flow_face_values();
  FRIC_EVAL();
  FLOW_EDDYVIS();
  if (q3d_def.q3dmode) Q3D_PROFILE_COEF();
  return true;
}

void FLOW_IMP() {
  do {
    start_of_step();
    choose_solve_reduction();
    extrapolate_first_guess();
  } while (!outer_iterations());

  if (run_def.maxit >= 1) close_step_volumes();
  keep_step_level();
  VELFACE_ETA();
  FRIC_EVAL();
  STRUCT_REPORT();
  FLOW_STEP_STAT(1);
}

}  // namespace zor
