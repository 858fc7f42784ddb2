// Total-load correction factor btk of every active cell and size class: the ratio of the speed
// at which the class's total load travels to the depth-averaged current U. The load splits
// into a suspended share fs (fracsusk, from the capacity formula) travelling at bs U and a bed
// share 1 - fs travelling at the grains' own speed ub; the total load then moves at the
// harmonic mean
//
//   btk = 1 / (fs / bs + (1 - fs) U / ub),   clamped to [0.1, 1].
//
// The suspended-load factor bs comes from the tables of a logarithmic velocity profile over the
// relative roughness a = z0 / h (susprof.cpp), with the exponential or the Rouse concentration
// profile. The roughness comes from the cell's effective drag coefficient Cd:
//
//   a = exp(1 - 0.4 / sqrt(Cd)),   Cd = cfrict U1 / U2,
//
// with U1 the velocity scale of the bed stress (waves included, uelwc) and U2 the current
// speed. This is e^2 times the z0 / h of the log profile whose depth mean has the drag Cd
// (ln(1 / a) - 1 = 0.4 / sqrt(Cd)); the larger roughness moves the factor towards 1. The bed-load
// velocity is taken over the grain shear stress tau' = R^1.5 taub, the skin-friction share of the
// bed stress, R = min(n' / n, 1) with the grain Manning coefficient n' = d50^(1/6) / 20.
//
// Dry cells get btk = 1. Each routine is one parallel loop over the cells; a cell writes only
// its own row of btk, so the result does not depend on the number of threads.
#include <algorithm>
#include <cmath>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"

namespace zor {

namespace {

// Relative roughness the factor tables are entered with, for the effective drag coefficient cd.
inline float relative_roughness(float cd) { return std::exp(1.0f - 0.4f / std::sqrt(cd)); }

// Grain shear stress (Pa): the bed stress taub scaled by R^1.5, R the ratio of the grain
// Manning coefficient d50^(1/6) / 20 to the cell's n, at most 1 (1 where n is 0).
inline float grain_stress(float taub, float d50, float n) {
  const float R = std::fmin(std::pow(d50, 1.0f / 6.0f) * 0.05f / n, 1.0f);
  return std::pow(R, 1.5f) * taub;
}

// btk within [0.1, 1] (0.1 for a value that is not a number).
inline float clamp_btk(float b) { return std::fmin(std::fmax(b, 0.1f), 1.0f); }

}  // namespace

float BEDLOAD_VELOCITY(float gred, float tau, float taucr, float d) {
  return 1.64f * std::sqrt(gred * d * std::max(tau / taucr - 1.0f, 1.0e-15f));
}

// Exponential concentration profile exp(-c z / h), c = ws h / eps, with the diffusivity
// eps = vis / schmidt + cmixcoef of the concentration equation; the bed-load share at the
// speed ratio bb = ub / U within [0.001, 1] (U at least 1e-6 m/s).
void BTKLOGEXP() {
  auto& s = sed_def;
  const auto& f = flow_def;
  const auto& fr = fric_def;
  const auto& iwet = f.iwet;
  const auto& h = f.h;
  const auto& uv = f.uv;
  const auto& vis = f.vis;
  const auto& cfrict = fr.cfrict;
  const auto& uelwc = fr.uelwc;
  const auto& taub = fr.taub;
  const auto& coefman = fr.coefman;
  const auto& d50 = s.d50;
  const auto& diam = s.diam;
  const auto& wsfall = s.wsfall;
  const auto& taucr = s.taucr;
  const auto& fracsusk = s.fracsusk;
  auto& btk = s.btk;
  const int ncells = grid_def.ncells, nsed = s.nsed;
  const float gred = s.gred, rschmidt = 1.0f / s.schmidt, cmix = s.cmixcoef;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) == 0) {
      for (int k = 1; k <= nsed; ++k) btk(i, k) = 1.0f;
      continue;
    }
    const float U = uv(i);
    const float a =
        relative_roughness(cfrict(i) * std::max(uelwc(i), 1.0e-5f) / std::max(U, 1.0e-5f));
    const float tau_g = grain_stress(taub(i), d50(i), coefman(i));
    const float eps = vis(i) * rschmidt + cmix;
    for (int k = 1; k <= nsed; ++k) {
      const float bs = SUSPROF_LOOKUP_EXP(a, h(i) * wsfall(k) / eps);
      const float ub = BEDLOAD_VELOCITY(gred, tau_g, taucr(k), diam(k));
      const float bb = std::max(std::min(ub / std::max(U, 1.0e-6f), 1.0f), 0.001f);
      const float fs = fracsusk(i, k);
      btk(i, k) = clamp_btk(1.0f / (fs / bs + (1.0f - fs) / bb));
    }
  }
}

// Rouse concentration profile of the Rouse number Z = ws / (0.4 u*); the bed load at the
// speed min(ub, U) (at least 1e-20 m/s).
void BTKLOGROUSE() {
  auto& s = sed_def;
  const auto& f = flow_def;
  const auto& fr = fric_def;
  const auto& iwet = f.iwet;
  const auto& uv = f.uv;
  const auto& cfrict = fr.cfrict;
  const auto& uelwc = fr.uelwc;
  const auto& taub = fr.taub;
  const auto& coefman = fr.coefman;
  const auto& ustar = fr.ustar;
  const auto& d50 = s.d50;
  const auto& diam = s.diam;
  const auto& wsfall = s.wsfall;
  const auto& taucr = s.taucr;
  const auto& fracsusk = s.fracsusk;
  auto& btk = s.btk;
  const int ncells = grid_def.ncells, nsed = s.nsed;
  const float gred = s.gred;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) == 0) {
      for (int k = 1; k <= nsed; ++k) btk(i, k) = 1.0f;
      continue;
    }
    const float U = uv(i);
    const float a = relative_roughness(cfrict(i) * uelwc(i) / std::max(U, 1.0e-6f));
    const float tau_g = grain_stress(taub(i), d50(i), coefman(i));
    for (int k = 1; k <= nsed; ++k) {
      const float bs = SUSPROF_LOOKUP_ROUSE(a, wsfall(k) / (0.4f * ustar(i)));
      const float ub = BEDLOAD_VELOCITY(gred, tau_g, taucr(k), diam(k));
      const float fs = fracsusk(i, k);
      btk(i, k) =
          clamp_btk(1.0f / (fs / bs + (1.0f - fs) * U / std::max(std::min(ub, U), 1.0e-20f)));
    }
  }
}

}  // namespace zor
