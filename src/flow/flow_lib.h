// Helpers shared by the flow-step files (not used outside src/flow).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "util/gravity.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {

// Volume flux out of cell i through its face k to the cell n across it, from the cell
// velocities normal to the face:
//   F = ds hk (w U_n + (1 - w) U_i),   w = fintp(i,k), the neighbour's interpolation weight.
inline float face_flux_from_velocities(int i, int k, int n) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const float w = intp_lib.fintp(i, k);
  const float un_i = f.u(i) * g.fnx(i, k) + f.v(i) * g.fny(i, k);
  const float un_n = f.u(n) * g.fnx(i, k) + f.v(n) * g.fny(i, k);
  return g.ds(i, k) * f.hk(i, k) * (w * un_n + (1.0f - w) * un_i);
}

// Whether computational cell i was opened by the front of the step being attempted: dry when
// the attempt began, it took the level of the drying depth, water it did not hold.
inline bool opened_by_front(int i) {
  const auto& front = flow_def.wetdrywork.front;
  return i <= front.size() && front(i) == 1;
}

// Linear face value phi_f = f phi(nb) + (1 - f) phi(i). At a ghost face the ghost holds the
// cell's own value (fill_ghosts_from_cells), which gives the zero gradient across the boundary.
inline float face_value(const Array1<float>& phi, int i, int nb, float f) {
  return f * phi(nb) + (1.0f - f) * phi(i);
}

// The level that drives the current, q = p + pa (m^2/s^2): the water level p = g eta and,
// under an air-pressure field, the air-pressure head pa = (p_air - p_ambient)/rhow, with their
// gradients by the one operator of the level (level_operator_gradient). The momentum
// interpolation takes the pressure gradient across a face from q as the cells' momentum
// equations take it from grad q, so that still water under a steady pressure field, where
// q is level, drives no flux on any cell shape. Without a pressure field q is p itself. Under a
// wind the gradient also holds the share of the stress over the depth that the cells' operator
// leaves out (dwsx, dwsy: wind_stress_operator_part), which the cells take out of the stress:
// with it grad q is the whole force over the depth, as the face fluxes take it.
struct DrivingLevel {
  const Array1<float>& p;
  const Array1<float>& dpx;
  const Array1<float>& dpy;
  const Array1<float>* pa;  // the air-pressure head and its gradient, or none
  const Array1<float>* dpax;
  const Array1<float>* dpay;
  const Array1<float>* wsx;  // the wind stress the operator leaves out, over the depth, or none
  const Array1<float>* wsy;
  float at(int c) const { return pa ? p(c) + (*pa)(c) : p(c); }
  float dx(int c) const { return plus_wind(pa ? dpx(c) + (*dpax)(c) : dpx(c), wsx, c); }
  float dy(int c) const { return plus_wind(pa ? dpy(c) + (*dpay)(c) : dpy(c), wsy, c); }
  static float plus_wind(float g, const Array1<float>* ws, int c) { return ws ? g + (*ws)(c) : g; }
};

inline DrivingLevel driving_level() {
  const auto& f = flow_def;
  const auto& w = wind_def;
  const bool wind = w.stress_operator_on();
  const Array1<float>* wsx = wind ? &w.dwsx : nullptr;
  const Array1<float>* wsy = wind ? &w.dwsy : nullptr;
  if (!w.presfldon) return {f.p, f.dpx, f.dpy, nullptr, nullptr, nullptr, wsx, wsy};
  return {f.p, f.dpx, f.dpy, &w.pahead, &w.dpatmx, &w.dpatmy, wsx, wsy};
}

// The difference of level (p = g eta) that a steady stress s (over the water density) holds
// between the centres of mesh cells i and nb (face k) in still water. Along the line between
// the centres the water balances the stress where g h d(eta)/dl = s . t, so
//   p_nb - p_i = s_f . dX L,   dX = X_nb - X_i,   L = (1/l) int dl / h,
// with s_f the stress interpolated to the face, fw s_nb + (1 - fw) s_i. The line crosses the face
// at the share t = a_i / (a_i + a_nb) of its length (a: a centre's distance from the face along
// its normal). There the depth is h_f = eta_f - zb_f: the bed as the mesh holds it, linear along
// the face between its two nodes (moved, where the bed has moved since, by the two cells'
// changes, weighted as the level), and the level linear between the centres,
// eta_f = (1 - t) eta_i + t eta_nb. Each cell's part of the line is taken with the depth linear
// from its centre to that point:
//   L = t Lm(h_i, h_f) + (1 - t) Lm(h_f, h_nb),   Lm(a, b) = ln(b / a) / (b - a)  (1 / a if b = a).
// Where the depth is linear within each cell and continuous across the faces (a triangle's bed
// is the plane through its nodes), L is the integral along the line exactly, and where the
// depth then varies along the stress alone, over a plane bed and where the bed's slope changes
// along a line of nodes (the foot of a slope) alike, the differences add up to zero round every
// loop of faces: a level holding them exists. The depth taken linear between the two centres,
// one line for each pair of cells, made the differences round a loop through the foot of a
// slope miss by the depth's change of slope, which kept still water circulating under a steady
// wind (1.6e-3 m/s on a mesh of triangles and quadrilaterals). Where a cell's nodes lie on
// both sides of such a line, the bed it holds slopes across the stress too, and the water
// circulates as over any such bed. Both the face fluxes (wind_stress_offset) and the cells'
// share of the stress (wind_stress_operator_part) take the stress through these differences,
// so that a level holding them on every face drives neither. A face to a ghost takes the cell's
// own stress and depth on both sides.
inline double rest_depth_log_mean(double a, double b) {
  const double d = b - a;
  return d == 0.0 ? 1.0 / a : std::log1p(d / a) / d;
}

// A mesh node's coordinates in double precision where the grid holds them so.
inline double mesh_node_x(int n) {
  const auto& g = grid_def;
  return g.xnoded.size() >= n ? g.xnoded(n) : static_cast<double>(g.xnode(n));
}
inline double mesh_node_y(int n) {
  const auto& g = grid_def;
  return g.ynoded.size() >= n ? g.ynoded(n) : static_cast<double>(g.ynode(n));
}

// How far cell i's bed lies above the mean of its nodes' beds: 0 as the mesh was read, the bed's
// change since where the bed moves.
inline double mesh_bed_change(int i) {
  const auto& g = grid_def;
  double sum = 0.0;
  for (int k = 1; k <= g.ncface(i); ++k) sum += g.zbnode(g.cell2node(i, k));
  return g.zb(i) - sum / g.ncface(i);
}

inline float rest_level_difference(int i, int k, int nb, float fw) {
  const auto& w = wind_def;
  const auto& f = flow_def;
  const auto& g = grid_def;
  const float hmin = hydro_def.hmin;
  const bool ghost = nb > g.ncells;
  const float sx = ghost ? w.wsx(i) : fw * w.wsx(nb) + (1.0f - fw) * w.wsx(i);
  const float sy = ghost ? w.wsy(i) : fw * w.wsy(nb) + (1.0f - fw) * w.wsy(i);
  const double dx = static_cast<double>(w.xop(nb)) - w.xop(i);
  const double dy = static_cast<double>(w.yop(nb)) - w.yop(i);
  const double h_i = std::max(hmin, f.h(i));
  double L = 1.0 / h_i;
  if (!ghost) {
    const double h_nb = std::max(hmin, f.h(nb));
    const int l = g.llec2llec(i, k);
    const double nx = g.fnx(i, k), ny = g.fny(i, k);
    const double a_i = std::fabs(g.rx(i, k) * nx + g.ry(i, k) * ny);
    const double a_nb = std::fabs(g.rx(nb, l) * nx + g.ry(nb, l) * ny);
    const double t = a_i + a_nb > 0.0 ? a_i / (a_i + a_nb) : 0.5;
    // The crossing as a share lam of the face from its first node A to its second B, from the
    // face's middle, which lies (rx, ry) from the centre of i.
    const int node_a = g.cell2node(i, k), node_b = g.cell2node(i, k % g.ncface(i) + 1);
    const double ex = mesh_node_x(node_b) - mesh_node_x(node_a);
    const double ey = mesh_node_y(node_b) - mesh_node_y(node_a);
    const double along = (t * dx - g.rx(i, k)) * ex + (t * dy - g.ry(i, k)) * ey;
    const double lam = std::clamp(0.5 + along / (ex * ex + ey * ey), 0.0, 1.0);
    const double zb_f = (1.0 - lam) * g.zbnode(node_a) + lam * g.zbnode(node_b) +
                        (1.0 - t) * mesh_bed_change(i) + t * mesh_bed_change(nb);
    const double eta_f = ((1.0 - t) * f.p(i) + t * f.p(nb)) / kGravD;
    const double h_f = std::max(static_cast<double>(hmin), eta_f - zb_f);
    L = t * rest_depth_log_mean(h_i, h_f) + (1.0 - t) * rest_depth_log_mean(h_f, h_nb);
  }
  return static_cast<float>((sx * dx + sy * dy) * L);
}

// Under a wind, the stress's part of the predicted flux of a face between two mesh cells
// (velocity, m/s), D the face's coefficient dcoef_f:
//   hk D d_rest / dn - (dcoef s)_f . n
// where d_rest is the rest difference of the level across the face (rest_level_difference).
// The pseudo-velocities carry the stress along the face normal, (dcoef s)_f . n; this takes it
// out and puts in its place the level difference the stress holds between the centres, so that
// the face rests where the level's difference is d_rest. 0 on other grids, whose centres lie
// on the face normal or whose skewness-corrected fluxes carry the values to it, and on faces to
// ghosts.
inline float wind_stress_offset(int i, int k, int nb, float fw, float D) {
  const auto& g = grid_def;
  const auto& w = wind_def;
  if (!w.stress_operator_on() || !g.is_mesh() || nb > g.ncells) return 0.0f;
  const auto& d = flow_def.dcoef;
  const float dsx = fw * d(nb) * w.wsx(nb) + (1.0f - fw) * d(i) * w.wsx(i);
  const float dsy = fw * d(nb) * w.wsy(nb) + (1.0f - fw) * d(i) * w.wsy(i);
  return flow_def.hk(i, k) * D * rest_level_difference(i, k, nb, fw) / g.dn(i, k) -
         (dsx * g.fnx(i, k) + dsy * g.fny(i, k));
}

// On a telescoping grid, 1 / depth of the middle of face k of cell i (neighbour nb), where
// both cells are larger than the cells they border across a joint along the face's line:
//
//        +-----+-----+-----+-----+        The face between the larger cells i and nb and the
//        |     |  c  |  c2 |     |        face between the smaller cells c and c2 across the
//        +-----+--+--+--+--+-----+        joint lie on one line. Still water under a steady
//        |     i     |    nb     |        stress rests round the loop i, c, c2, nb only if both
//        +-----------+-----------+        take the middle stretch (2 e) over one depth.
//
// The face between the smaller cells takes its depth from their water; the face between the
// larger ones, whose centres lie further apart, from theirs, which where the bed's slope changes
// at the line (the foot of a slope) misses the smaller cells' by a share of the change. So the
// larger cells' face takes the smaller cells' face depth, hk(c, kc), on each side where there is
// one (over both sides, the depth whose inverse is the mean of theirs), and its own elsewhere.
inline float joint_line_depth(int i, int k, int nb) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const int ncells = g.ncells;
  const int dir = g.idirface(i, k);
  const bool ew = dir == kEast || dir == kWest;
  const auto& size_n = ew ? g.dx : g.dy;  // the size along the face's normal
  const float line = ew ? g.x(i) + g.rnx(i, k) : g.y(i) + g.rny(i, k);
  const float tol = 0.01f * size_n(i);
  float first = 0.0f, inverse_sum = 0.0f;
  int sides = 0;
  for (int k2 = 1; k2 <= g.ncface(i); ++k2) {
    const int d2 = g.idirface(i, k2);
    if ((d2 == kEast || d2 == kWest) == ew) continue;  // along the tangent only
    const int c = g.cell2cell(i, k2);
    if (c > ncells || f.iwet(c) != 1 || !(size_n(c) < size_n(i))) continue;
    for (int kc = 1; kc <= g.ncface(c); ++kc) {
      if (g.idirface(c, kc) != dir) continue;
      const float at = ew ? g.x(c) + g.rnx(c, kc) : g.y(c) + g.rny(c, kc);
      const int c2 = g.cell2cell(c, kc);
      if (std::fabs(at - line) > tol || c2 > ncells || f.iwet(c2) != 1) continue;
      bool beside_nb = false;
      for (int kn = 1; kn <= g.ncface(nb); ++kn)
        beside_nb = beside_nb || (g.idirface(nb, kn) == d2 && g.cell2cell(nb, kn) == c2);
      if (!beside_nb) continue;
      if (sides == 0) first = f.hk(c, kc);
      inverse_sum += 1.0f / f.hk(c, kc);
      ++sides;
    }
  }
  if (sides == 0) return f.hk(i, k);
  return sides == 1 ? first : static_cast<float>(sides) / inverse_sum;
}

// The length over depth G of face k of cell i (neighbour nb) on a telescoping grid, a the
// centre-to-face distances along the normal, e half the smallest cell size along it: the level
// of still water under a steady stress s differs across the face by (s . n) G.
//   G = (a_i - e)/h_i + (a_n - e)/h_n + 2 e / hk
// dn / hk between cells of the smallest size (joint_wind_stress_share says why); between two
// larger cells the middle stretch takes the depth of the smaller cells' face across a joint on
// the same line, where there is one (joint_line_depth).
inline float face_rest_length(int i, int k, int nb, float e) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const bool ew = g.idirface(i, k) == kEast || g.idirface(i, k) == kWest;
  const float a_i = std::fabs(ew ? g.rnx(i, k) : g.rny(i, k));
  const int l = g.llec2llec(i, k);
  const float a_n = std::fabs(ew ? g.rnx(nb, l) : g.rny(nb, l));
  const float hmin = hydro_def.hmin;
  const float hk = a_i > e && a_n > e ? joint_line_depth(i, k, nb) : f.hk(i, k);
  return (a_i - e) / std::max(hmin, f.h(i)) + (a_n - e) / std::max(hmin, f.h(nb)) + 2.0f * e / hk;
}

// Half the smallest cell size of the grid along x and along y: found once per grid, on the
// first call after the grid module was set up (not in every outer iteration).
inline std::pair<float, float> half_smallest_cell() {
  auto& g = grid_def;
  if (!(g.half_cell_x > 0.0f)) {
    float ex = std::numeric_limits<float>::max(), ey = ex;
    for (int i = 1; i <= g.ncells; ++i) {
      ex = std::min(ex, 0.5f * g.dx(i));
      ey = std::min(ey, 0.5f * g.dy(i));
    }
    g.half_cell_x = ex;
    g.half_cell_y = ey;
  }
  return {g.half_cell_x, g.half_cell_y};
}

// On a telescoping grid, the share of the wind stress that face k of cell i (neighbour nb)
// carries so that still water under a steady stress rests on every face (velocity, m/s):
//   (dcoef s . n)_f (hk G / dn - 1),
//   G = sum over both sides of (a - e)/h_c + e/hk,  a the side's centre-to-face distance along
//   the normal, e half the smallest cell size along the normal (a = e on the smallest cells)
// The plain face flux rests where the level's difference across the face is s dn / hk: the
// stress over the face's depth along the whole line between the centres. Around a loop of faces
// through a joint (a large cell, its two small neighbours, their neighbours and back) the
// differences add up to zero only if each stretch of the line is taken over the depth where it
// lies: a small cell's half over the face's depth, and of a larger cell's half the part next to
// its centre over the cell's own depth, as the small cells beside it take it across their face
// at the larger cell's centre. With a sloping bed the plain sums left a difference of the
// order of the level's curvature, which kept the water circulating. 0 where all cells are of
// one size (a Cartesian grid) and on faces to ghosts.
inline float joint_wind_stress_share(int i, int k, int nb, float fw, float e) {
  const auto& g = grid_def;
  const auto& w = wind_def;
  const auto& f = flow_def;
  if (!w.stress_operator_on() || g.ncellsjnt == 0 || nb > g.ncells) return 0.0f;
  const bool ew = g.idirface(i, k) == kEast || g.idirface(i, k) == kWest;
  const float a_i = std::fabs(ew ? g.rnx(i, k) : g.rny(i, k));
  const int l = g.llec2llec(i, k);
  const float a_n = std::fabs(ew ? g.rnx(nb, l) : g.rny(nb, l));
  if (!(a_i > e || a_n > e)) return 0.0f;
  const float hk = f.hk(i, k);
  const float G = face_rest_length(i, k, nb, e);
  const float nx = g.fnx(i, k), ny = g.fny(i, k);
  const auto& d = f.dcoef;
  const float ds_n = fw * d(nb) * (w.wsx(nb) * nx + w.wsy(nb) * ny) +
                     (1.0f - fw) * d(i) * (w.wsx(i) * nx + w.wsy(i) * ny);
  return ds_n * (hk * G / g.dn(i, k) - 1.0f);
}

// The coefficient dcoef_f of face k of cell i with the cell nb beyond it. A cell's water
// answers a level gradient with the speed dcoef h |grad q|, where dcoef, about dt/h, grows
// without bound as the water thins, while dcoef h, about dt over the friction's damping, does
// not. The face's water of depth hk answers with hk dcoef_f. Where the face carries water that
// a cell does not hold as a column below it, at a step (one level below the other side's bed)
// or beside a cell the front opened this step (its level set at its bed plus the drying depth),
// it takes no more than the speed the water of its two cells takes, (dcoef h)_f:
//   dcoef_f = min(D, (fw dcoef_nb h_nb + (1 - fw) dcoef_i h_i) / hk)
// with D = fw dcoef_nb + (1 - fw) dcoef_i. The interpolated D alone, half a thin cell's dt/h
// (a bank opened at a centimetre beside a face of half a metre over the bed midway), has the
// face carry hk/(2h) times what water of its depth can. Elsewhere the face keeps D: still water
// under a wind rests on a face whose level difference is the stress over the face's depth, which
// the pseudo-velocities' (dcoef s)_f balance only with D itself. A face to a ghost keeps D.
// Compiled into each face loop that calls it (always_inline); a loop over faces of which none
// is a step, with no cell opened by the front, keeps D without it (face_dcoef_rule_acts).
[[gnu::always_inline]] inline float face_dcoef(float D, int i, int k, int nb, float fw) {
  if (nb > grid_def.ncells) return D;
  const auto& f = flow_def;
  const float hk = f.hk(i, k);
  if (!(hk > 0.0f && f.h(i) > 0.0f && f.h(nb) > 0.0f)) return D;  // depths not yet set keep D
  const int d = f.p(i) > f.p(nb) ? i : nb, o = d == i ? nb : i;
  const bool step = level_below_bed(f.p(o), grid_def.zb(d));
  if (!step && !opened_by_front(i) && !opened_by_front(nb)) return D;
  return std::min(D, (fw * f.dcoef(nb) * f.h(nb) + (1.0f - fw) * f.dcoef(i) * f.h(i)) / hk);
}

// The lowest level and the highest bed (as a level, g zb) of the wet cells: a face between two
// wet cells is a step (one side's level below the other side's bed) only where the lowest level
// lies below the highest bed. Gathered beside other work on the cells (add_wet_cell); min and
// max round nothing, so the span does not depend on the order in which the cells are visited
// or on the threads.
struct WetLevelSpan {
  float p_low = std::numeric_limits<float>::infinity();
  float bed_high = -std::numeric_limits<float>::infinity();
  // Whether a face between two wet cells can be a step.
  bool steps() const { return !(p_low >= bed_high); }
};

inline void add_wet_cell(int i, float& p_low, float& bed_high) {
  if (flow_def.iwet(i) == 0) return;
  p_low = std::min(p_low, flow_def.p(i));
  bed_high = std::max(bed_high, kGrav * grid_def.zb(i));
}

// Whether the rule of face_dcoef can act on any face of an assembly: a face can be a step, or
// the front opened a cell this step. Where it cannot, every face keeps D, and the face loop of
// a wet basin (the common case) reads no more than D.
inline bool face_dcoef_rule_acts(const WetLevelSpan& span) {
  return flow_def.wetdrywork.nfront > 0 || span.steps();
}

// The polygon cells whose faces take the skewness terms of the pressure correction: all of them
// where the predicted fluxes carry the skewness correction (a grid with regular cells), none on
// a mesh of polygons alone, whose predicted fluxes carry none. A correction that carried skew
// terms the prediction lacks would correct the fluxes towards another balance than the one
// predicted: it pulled a mesh's deep cells beside draining flats up to 0.05 m apart, and a steady
// river on triangles diverged at steps that carry some 70 cells' water through a cell. A
// converged step does not depend on the terms: they go with the correction's gradient, which
// vanishes.
inline int skewed_polygon_cells() { return grid_def.ncellsreg >= 1 ? grid_def.ncellspoly : 0; }

// Share of the deferred skewness terms of the pressure correction (ppskew, built from the
// previous correction's gradient) that a correction takes, in the continuity it solves and in
// the face fluxes it corrects alike: the fluxes that end an outer iteration then carry exactly
// the correction the solve balanced, so no face passes water the continuity never saw. The
// share under-relaxes a lagged term; a converged step does not depend on it.
constexpr float kSkewShare = 0.2f;

// What the predicted face fluxes take besides each face's own values, the same for every face
// of an assembly: the driving level, and whether the stress's part of a mesh face acts (a mesh
// under a wind, wind_stress_offset).
bool momentum_three_levels();

// The weights of the old velocities in the momentum's time derivative, over the step
// (FLOW_SRCSNK_STATIC): d(hu)/dt ~ (... - w1 h1 u1 + w2 h2 u2), w1 = 1/dt and w2 = 0 with
// two levels, c1/dt and c2/dt with three. `on`: whether the predicted fluxes of a mesh take
// the faces' own old velocities (old_face_velocity_share), which needs the fluxes that ended
// the step before (and, with three levels, the one before that).
struct OldFaceTerms {
  bool on = false;
  float w1 = 0.0f, w2 = 0.0f;
};

inline OldFaceTerms old_face_terms() {
  const auto& f = flow_def;
  if (!grid_def.is_mesh() || f.nfluxlevels < 1) return {};
  const float dt = static_cast<float>(run_def.dtime);
  if (!momentum_three_levels()) return {true, 1.0f / dt, 0.0f};
  if (f.nfluxlevels < 2) return {};
  return {true, hydro_def.ctl1 / dt, hydro_def.ctl2 / dt};
}

struct ImpFluxTerms {
  DrivingLevel q;
  bool wind_offset;
  OldFaceTerms old;
};

inline ImpFluxTerms imp_flux_terms() {
  return {driving_level(), wind_def.stress_operator_on() && grid_def.is_mesh(), old_face_terms()};
}

// The old velocity a predicted mesh face flux carries is the face's own, from the fluxes
// that ended the previous steps, not the mean of its two cells' old velocities (Choi 1999,
// Numer. Heat Transfer B 36:545). The pseudo-velocities hold the cells' old velocities
// through the time derivative, tau_c u1_c with tau_c = dcoef_c w1 h1_c (and -dcoef_c w2 h2_c
// u2_c with three levels), so the face velocity gains
//
//   tau1_f (F1/(ds hk) - u1_f . n) - tau2_f (F2/(ds hk) - u2_f . n),
//
// the face values tau_f, u_f interpolated by the face weight fw. With the mean of the cells,
// a mode that alternates from cell to cell is invisible to the face fluxes, and as dt shrinks
// against h the level coupling weakens: on draining flats deep neighbours drifted apart as
// 1/dt. Only between interior cells wet at the step's start, whose fluxes then held water.
// Returns the velocity to add to the face's normal pseudo-velocity; hds = hk ds > 0.
[[gnu::always_inline]] inline float old_face_velocity_share(int i, int k, int nb, float fw,
                                                            float hds, const OldFaceTerms& o) {
  const auto& f = flow_def;
  const auto& g = grid_def;
  if (!o.on || nb > g.ncells || f.iwet1(i) != 1 || f.iwet1(nb) != 1 || !(hds > 0.0f)) return 0.0f;
  const float nx = g.fnx(i, k), ny = g.fny(i, k);
  const auto at_face = [fw](float a_i, float a_nb) { return fw * a_nb + (1.0f - fw) * a_i; };
  const auto& dcoef = f.dcoef;
  const float tau1 = o.w1 * at_face(dcoef(i) * f.h1(i), dcoef(nb) * f.h1(nb));
  const float un1 = at_face(f.u1(i) * nx + f.v1(i) * ny, f.u1(nb) * nx + f.v1(nb) * ny);
  float share = tau1 * (f.flux1(i, k) / hds - un1);
  if (o.w2 != 0.0f) {
    const float tau2 = o.w2 * at_face(dcoef(i) * f.h2(i), dcoef(nb) * f.h2(nb));
    const float un2 = at_face(f.u2(i) * nx + f.v2(i) * ny, f.u2(nb) * nx + f.v2(nb) * ny);
    share -= tau2 * (f.flux2(i, k) / hds - un2);
  }
  return share;
}

// Predicted flux of face k of cell i (neighbour nb) without the skewness correction, by
// momentum interpolation of the pseudo-velocities (their ghosts holding their cells' values):
//   F = ds hk (uhat_f fnx + vhat_f fny + ws - hk dcoef_f (q_nb - q_i)/dn)
// with q the driving level and ws the stress's part on a mesh (wind_stress_offset).
// D is dcoef_f as face_dcoef gives it, with the face weight fw = fintp(i, k). Compiled into
// each face loop that calls it (always_inline), where the face's places in its arrays are at
// hand already.
[[gnu::always_inline]] inline float imp_face_flux(int i, int k, int nb, float fw, float D,
                                                  const ImpFluxTerms& t) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& hk = f.hk;
  const float U = face_value(f.uhat, i, nb, fw);
  const float V = face_value(f.vhat, i, nb, fw);
  const float ws = t.wind_offset ? wind_stress_offset(i, k, nb, fw, D) : 0.0f;
  const float hds = g.ds(i, k) * hk(i, k);
  const float old = t.old.on ? old_face_velocity_share(i, k, nb, fw, hds, t.old) : 0.0f;
  return hds * (U * g.fnx(i, k) + V * g.fny(i, k) + ws + old -
                hk(i, k) * D * (t.q.at(nb) - t.q.at(i)) / g.dn(i, k));
}

// Writes F on the owner's side of face k of cell i and -F on the neighbour's side.
inline void set_flux(int i, int k, int nb, float F) {
  flow_def.flux(i, k) = F;
  flow_def.flux(nb, grid_def.llec2llec(i, k)) = -F;
}

// The outflows of the cells that hold nothing, cut to what each can give in the step: the
// water W_i it holds over its floor (water(i), m^3/s over the step) and what flows in,
//
//   sum_k max(F_k, 0) <= G_i = max(0, W_i + sum_k max(-F_k, 0)),
//
// each outflow by the same share G_i / Out_i, and the receivers' inflows with them. `cells` lists
// the cells; the set does not depend on the fluxes, so the list stands while they are cut. Each
// sweep takes the shares of all listed cells from the fluxes as the sweep before left them, then
// cuts (`shares` holds them, one per listed cell): a face is cut by the cell it leaves only, so
// the result does not depend on the order of the list. A cut lowers the inflow of its receivers,
// which the next sweep sees; the sweeps go on until one lowers no flux: the fixed point, where
// no listed cell gives more than it holds and receives. (Cut in place in the list's order, a
// cell took the new inflows of the cells before it and the old ones of those after: two cells
// mirroring each other reached that point by other roundings.)
//
// The sweeps end. A cut multiplies positive fluxes by share < 1 and writes the same numbers
// with opposite signs on the receivers' sides, so no flux ever grows in magnitude or changes
// its sign. With Out and G normal floats and G < Out, the rounded quotient is at most
// 1 - 2^-24, and a normal float times it rounds strictly below itself: a cut lowers every
// outflow it scales (a subnormal one may stay, and is not counted as lowered). A sweep that
// goes on has lowered a flux, and a float can be lowered only finitely often, so a last sweep
// lowers none. Each cell's outflows keep their proportions, so the cuts reach the largest shares
// at which every listed cell gives no more than it holds and receives, whatever the order. Along
// a chain of listed cells passing water on, a cut passes down the chain by one cell a sweep, so
// the sweeps number the longest such chain and one to confirm (a few more where the rounding of a
// cut leaves a cell's sum of outflows a unit in the last place over); on a ring the flow round it
// falls geometrically, by the share of its leaks, each turn. The sweeps visit the listed cells
// only. Returns the number of sweeps, the last of which lowered nothing.
template <class Water>
int cut_outflows_to_water(const std::vector<int>& cells, std::vector<float>& shares, Water water) {
  const auto& g = grid_def;
  auto& flux = flow_def.flux;
  shares.resize(cells.size());
  for (int sweep = 1;; ++sweep) {
    for (std::size_t m = 0; m < cells.size(); ++m) {
      const int i = cells[m];
      float out = 0.0f, in = 0.0f;
      for (int k = 1; k <= g.ncface(i); ++k)
        (flux(i, k) > 0.0f ? out : in) += std::fabs(flux(i, k));
      const float given = std::max(0.0f, water(i) + in);
      shares[m] = out > given ? given / out : 1.0f;
    }
    bool lowered = false;
    for (std::size_t m = 0; m < cells.size(); ++m) {
      const float share = shares[m];
      if (!(share < 1.0f)) continue;
      const int i = cells[m];
      for (int k = 1; k <= g.ncface(i); ++k) {
        const float F = flux(i, k);
        if (!(F > 0.0f)) continue;
        const float cut = F * share;
        lowered = lowered || cut != F;
        flux(i, k) = cut;
        flux(g.cell2cell(i, k), g.llec2llec(i, k)) = -cut;
      }
    }
    if (!lowered) return sweep;
  }
}

// 1 - anbratio of a cell whose momentum row has the neighbour sum S = sum_k a_k, the diagonal
// source sp and the velocity relaxation alpha, where anbratio = alpha S / (S - sp):
//
//   1 - anbratio = (S - sp - alpha S) / (S - sp) = ((1 - alpha) S - sp) / (S - sp)
//
// With S >= 0, sp <= 0 and alpha <= 1 both the numerator and the denominator are sums of
// non-negative terms, so the quotient keeps float's digits. The difference 1 - anbratio of two
// numbers near 1 loses them where S >> |sp| and alpha = 1 (about -sp/S in 1: with S/|sp| = 1e5
// only two significant digits are left). The denominator is kept at least 1e-6, as in dcoef.
inline float one_minus_anbratio(float S, float sp, float alpha) {
  const float d = S - sp;
  if (d < 1.0e-6f) return (1.0e-6f - alpha * S) / 1.0e-6f;
  return ((1.0f - alpha) * S - sp) / d;
}

// Name of equation e of the flow (1 pressure correction, 2 u, 3 v) in the lines that say what
// made a step fail ("pressure correction", "u momentum", "v momentum"), and of its residual.
inline const char* flow_equation_name(int e) {
  return e == 1 ? "pressure correction" : (e == 2 ? "u momentum" : "v momentum");
}
inline std::string flow_residual_name(int e) {
  return std::string("residual of the ") + flow_equation_name(e);
}

// Solves equation e of the flow (1 pressure correction, 2 u, 3 v) with the flow's coefficients
// acoef and records its outcome for the convergence control: the residual at the start value
// in run_def.rmsres(e) and the status in run_def.convstat (1 after a sound solve, 0 after a
// failed one). Returns false when the solve failed.
bool flow_solve(Array1<float>& su, const Array1<float>& sp, Array1<float>& res, Array1<float>& phi,
                int e);

// One residual line of the flow step: the iteration label and the latest root-mean-square
// residuals of the pressure-correction, u and v systems.
std::string flow_residual_line(int label);

// Residual lines of outer iteration `it`, at the two moments of an iteration:
//   before the convergence decision: on the console, iteration 2 (labelled 1, the first line
//     of a step) and every iterprint-th iteration (every 10th when iterprint is not positive);
//   after it, only when the decision ends the iterations (diverged, converged, or the last
//     iteration allowed, maxit): the last iteration's line in the diagnostic file, and on the
//     console unless it was shown before the decision, or the step converged in debug mode
//     (where the decision report stands in its place).
enum class ResidualMoment { before_decision, after_decision };
void flow_residual_report(int it, ResidualMoment when);

// First guess of the outer iterations of a step with three time levels of equal steps (the
// three-level scheme's step, run_def.ntlev = 2): the velocities extrapolated linearly from
// the two previous levels,
//   u = 2 u1 - u2,   v = 2 v1 - v2,
// in every cell wet at the new and the previous level whose depth two levels back and at the
// level extrapolated from them (2 p1 - p2) reaches the drying depth; then the velocity
// gradients, face values, friction and eddy viscosity of that state. For an oscillation of
// angular frequency w the previous velocity misses the new one by about w dt of its
// amplitude, the extrapolation by about (w dt)^2. The level starts from the previous one:
// extrapolated as well, it made the first momentum residual of a tidal bay (an open
// boundary, a wet front) fifty times larger and a run with a culvert diverge, where the
// boundary and structure conditions of the iteration hold the level. Only the start of the
// iteration changes: the step's equations (their time derivatives from the levels before,
// the wet cells of the step) are those of a start from the previous level. Any other step
// keeps the previous level as its start. Returns whether the start differs from the previous
// level (not where the two levels before are equal: still water starts as it stands, at no
// extra cost).
bool extrapolate_first_guess();

// Velocity gradients, p at the faces, and from them the face depths and the water-level
// gradient of the computational cells (water_level_faces):
//   hk(i,k) = max(hmin, pk(i,k) / g - zbk(i,k))
void flow_face_values();

// The level of computational cell i at the end of the step being attempted if no water crosses
// its faces: p* = (c1 p1 - c2 p2) / c with three levels (the scheme carries the cell's last
// change on), p1 with two. The step's volume closure sets a cell without transfers to this
// level, to the last bit.
double level_with_no_transfer(int i);

// Wetting front at the start of a step: every dry cell beside a wet cell whose level stands at
// least hmin above the dry cell's bed takes the level of the drying depth, so that FLOW_WETDRY
// finds it wet and the water beside it can flow in. With three levels a dry cell that the
// scheme's memory of its last change fills to the drying depth within the step starts the step
// at the level it reaches, and is wet as well.
void wet_the_front();

// The velocity (u, v) of mesh cell i that its face fluxes give, exact for every velocity that
// varies linearly over the cell (face_velocity.cpp): each face's normal velocity
// flux / (hk ds) less what the cell's velocity gradient (dux, duy, dvx, dvy) adds between the
// centroid and the face's midpoint, solved over the faces in the least-squares sense,
//   (sum_k ds_k n_k n_k^T) u_c = sum_k ds_k n_k (w_k - (G r_k) . n_k).
// False, (u, v) untouched, where the faces' normals do not span the plane (kParallelFaces).
bool velocity_from_face_fluxes(int i, float& u, float& v);
// The least ratio det / trace^2 of the faces' normal matrix above that counts as regular: the
// ratio is 1/4 for any cell whose normals are spread evenly (a square, an equilateral
// triangle) and 0 for faces all parallel; 1e-5 lies a hundred times above the rounding of
// single-precision sums.
inline constexpr float kParallelFaces = 1.0e-5f;

}  // namespace zor
