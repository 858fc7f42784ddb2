// A flux boundary's total discharge spread over its faces through the ghost-cell velocities,
// the face fluxes of the flux and cross-shore boundary faces, and the record of what an intake
// could not draw.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "boundary/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "structures/feature.h"
#include "util/math_const.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Face flux through face f of boundary cell i carried by the ghost velocity (u_g, v_g):
//   F = ds hk (nx u_g + ny v_g), outward positive; stored on both sides of the face.
float ghost_face_flux(int i, int f, int gh) {
  const auto& g = grid_def;
  const auto& fl = flow_def;
  return g.ds(i, f) * fl.hk(i, f) * (g.fnx(i, f) * fl.u(gh) + g.fny(i, f) * fl.v(gh));
}

void store_face_flux(int i, int f, int gh, float F) {
  flow_def.flux(i, f) = F;
  flow_def.flux(gh, grid_def.llec2llec(i, f)) = -F;
}

// Sum over the string of ds (n . e), e = (cos theta, sin theta) the inflow direction: negative
// when e points into the domain.
float direction_measure(const flux_bnd_type& b, float c, float s) {
  const auto& g = grid_def;
  float d = 0.0f;
  for (int k = 1; k <= b.ncells; ++k) {
    const int i = b.cells(k), f = b.faces(k);
    d += g.ds(i, f) * (g.fnx(i, f) * c + g.fny(i, f) * s);
  }
  return d;
}

// Ghost velocities of the weights of one string, (u_g, v_g) = w_k (cos theta, sin theta), and
// their total S; with `wet_only` a dry boundary cell gets the weight 0.
float weigh(const flux_bnd_type& b, float c, float s, bool wet_only) {
  const auto& g = grid_def;
  auto& fl = flow_def;
  const auto& coefman = fric_def.coefman;
  float S = 0.0f;
  for (int k = 1; k <= b.ncells; ++k) {
    const int i = b.cells(k), f = b.faces(k), gh = g.cell2cell(i, f);
    const float wet = wet_only ? static_cast<float>(fl.iwet(i)) : 1.0f;
    const float w = std::pow(fl.hk(i, f), b.conveyance) * wet / std::max(coefman(i), 1.0e-5f);
    fl.u(gh) = c * w;
    fl.v(gh) = s * w;
    S += ghost_face_flux(i, f, gh);
  }
  return S;
}

// One flux boundary. Each wet face gets a ghost velocity along the inflow direction theta
// weighted by its conveyance,
//   w_k = hk^c / max(n_k, 1e-5)     (c the conveyance exponent, n_k Manning's n),
//   (u_g, v_g) = s w_k (cos theta, sin theta),
// with one scale s for the whole string so the inflows add up to the boundary's discharge Q:
//   s = Q / max(|S|, 1e-6),  S = sum_k ds hk (n . (cos theta, sin theta)) w_k.
// A river whose cells are all dry (a dry bed, a mouth at low water) is shared by the same
// weights over its dry cells, at the face depth they have (the drying depth): the water enters
// them, raises their level while they stand dry, and wets them once they hold the drying depth,
// so that every m^3 the cards give enters the basin. An intake draws only from wet cells; what
// it cannot draw is recorded at the end of the step (fluxbnd_record_shortfall).
void distribute(flux_bnd_type& b) {
  const auto& g = grid_def;
  auto& fl = flow_def;
  const float theta = b.inflowdir * kDegToRad;
  const float c = std::cos(theta), s = std::sin(theta);
  const float Q = b.fluxcur;

  for (int k = 1; k <= b.ncells; ++k) {
    const int i = b.cells(k), gh = g.cell2cell(i, b.faces(k));
    fl.iwet(gh) = fl.iwet(i);
  }
  float S = weigh(b, c, s, true);
  b.dryshare = S == 0.0f && Q * direction_measure(b, c, s) < 0.0f;
  if (b.dryshare) S = weigh(b, c, s, false);

  // No discharge (the start of the ramp): still water behind every face.
  const float scale = Q == 0.0f ? 0.0f : Q / std::max(std::fabs(S), 1.0e-6f);
  float T = 0.0f;  // total inflow
  for (int k = 1; k <= b.ncells; ++k) {
    const int i = b.cells(k), f = b.faces(k), gh = g.cell2cell(i, f);
    fl.u(gh) *= scale;
    fl.v(gh) *= scale;
    const float F = ghost_face_flux(i, f, gh);
    store_face_flux(i, f, gh, F);
    T -= F;
  }

  // An intake's shortfall is reported by the record of what it passed.
  if (Q <= 0.0f) return;
  const float miss = std::fabs((T - Q) / Q);
  // Once per boundary and step: the distribution runs several times per outer iteration.
  if (miss > 0.001f && b.warnstep != run_def.ntime) {
    b.warnstep = run_def.ntime;
    warn({"WARNING: Problem distributing flow at flux boundary ",
          "  Flux Boundary:   " + bnd_label(b), fmt::format("  Specified Flux:  {} m^3/s", Q),
          fmt::format("  Calculated Flux: {} m^3/s", T)},
         ToDiag::no);
  }
}

// Whether boundary cell i of a string passes what its ghost velocity carries: a wet cell, and
// a dry cell of a river whose cells are all dry (the distribution shares it over them).
bool carries(const xshore_bnd_type&, int i) { return flow_def.iwet(i) != 0; }
bool carries(const flux_bnd_type& b, int i) { return b.dryshare || flow_def.iwet(i) != 0; }

// Whether entry k's face flux follows its ghost velocity: every face of a river, and the faces
// of a cross-shore string that do not take its level in this outer iteration (those of its dry
// cells, which pass nothing; a face that takes the string's level keeps the flux of the
// momentum interpolation and its correction, as the face of a level boundary does).
bool ghost_given(const flux_bnd_type&, int) { return true; }
bool ghost_given(const xshore_bnd_type& b, int k) { return b.levelface(k) == 0; }

// Face fluxes of one string from its ghost velocities as they stand; a dry boundary cell
// passes nothing, unless the river enters it.
template <class Record>
void faceflux(const Record& b) {
  const auto& g = grid_def;
  for (int k = 1; k <= b.ncells; ++k) {
    if (!ghost_given(b, k)) continue;
    const int i = b.cells(k), f = b.faces(k), gh = g.cell2cell(i, f);
    const float F = ghost_face_flux(i, f, gh);
    store_face_flux(i, f, gh, carries(b, i) ? F : 0.0f * F);
  }
}

// Relative miss of an intake's passed outflow below which it draws what it is asked: the
// distribution's own tolerance.
constexpr double kIntakeMiss = 1.0e-3;

}  // namespace

void fluxbnd_record_shortfall() {
  const auto& flux = flow_def.flux;
  auto& b = bnd_def;
  for (int r = 1; r <= b.nfluxbnd; ++r) {
    auto& fb = b.fluxbnd(r);
    const double asked = -static_cast<double>(fb.fluxcur);
    if (!(asked > 0.0)) continue;
    double passed = 0.0;
    for (int k = 1; k <= fb.ncells; ++k) passed += flux(fb.cells(k), fb.faces(k));
    const double miss = asked - passed;
    if (!(miss > kIntakeMiss * asked)) continue;
    fb.shortfall += miss * run_def.dtime;
    fb.shortsteps += 1;
    if (fb.shortsteps > 1) continue;
    warn({"WARNING: Flux boundary draws less than its discharge",
          "  Flux Boundary:   " + bnd_label(fb),
          fmt::format("  Time:            {:.4f} hrs", run_def.timehrs),
          fmt::format("  Specified Flux:  {:.6g} m^3/s", -asked),
          fmt::format("  Passed Flux:     {:.6g} m^3/s", -passed),
          "  Its cells hold less water than it draws: it takes what they hold; the shortfall",
          "  is summed to the end of the run"});
  }
}

void fluxbnd_shortfall_summary() {
  const auto& b = bnd_def;
  for (int r = 1; r <= b.nfluxbnd; ++r) {
    const auto& fb = b.fluxbnd(r);
    if (fb.shortsteps == 0) continue;
    warn({"WARNING: Flux boundary drew less than its discharge",
          "  Flux Boundary:   " + bnd_label(fb),
          fmt::format("  Shortfall:       {:.6g} m^3 in {} time steps", fb.shortfall,
                      fb.shortsteps)});
  }
}

void FLUX_DISTRIBUTE() {
  auto& b = bnd_def;
  for (int r = 1; r <= b.nfluxbnd; ++r) distribute(b.fluxbnd(r));
}

void FLUXBND_FACEFLUX() {
  const auto& b = bnd_def;
  for (int r = 1; r <= b.nfluxbnd; ++r) faceflux(b.fluxbnd(r));
  for (int r = 1; r <= b.nxshorebnd; ++r) faceflux(b.xshorebnd(r));
  STRUCT_FLUX();
}

}  // namespace zor
