// Transport capacities of every active cell and size class after van Rijn (2007), Soulsby-van
// Rijn, Watanabe and Wu: the capacity concentration CtstarP (kg/m^3), the depth-averaged
// concentration the total load has in equilibrium with the flow, and the suspended share
// fracsusk of that load (0 all bed load, 1 all suspended).
//
// A load per unit width q (m^2/s) carried by the discharge per unit width U h becomes the
// concentration
//   CtstarP = iwet (scalebed qb + scalesus qs) rhosed / (U h),
//   fracsusk = scalesus qs / (scalebed qb + scalesus qs),
// with small guards in the divisions (1e-15; Soulsby max(U h, 1e-5)), so that still water and
// loads below the threshold give 0. Dry cells take capacity 0 and keep the suspended share of
// their loads. A run with waves (run mode 3 and up) takes the wave variant of each formula.
//
// Each routine is one parallel loop over the cells; a cell writes only its own entries, so the
// result does not depend on the number of threads. Nothing is allocated.
#include <algorithm>
#include <cmath>

#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "sediment/feature.h"
#include "sediment/sedform_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Below this current speed (m/s) the Watanabe capacity is 0.
constexpr float kWatanabeStill = 1.0e-4f;

bool with_waves() { return run_def.runmode >= 3; }

// Scaled loads into the suspended share qs / (qb + qs).
float suspended_share(float qb, float qs) { return qs / (qb + qs + 1.0e-15f); }

}  // namespace

namespace {

// CtstarP and fracsusk of every active cell and class from the loads of one formula:
// discharge(i) is the guarded unit discharge U h of cell i, and loads(i) gives, for cell i, the
// formula's unscaled loads of class k, loads(i)(k, qb, qs).
template <class Discharge, class Loads>
void capacity_from_loads(Discharge discharge, Loads loads) {
  auto& s = sed_def;
  const auto& iwet = flow_def.iwet;
  auto& CtstarP = s.CtstarP;
  auto& fracsusk = s.fracsusk;
  const int ncells = grid_def.ncells, nsed = s.nsed;
  const float rhosed = s.rhosed, scalebed = s.scalebed, scalesus = s.scalesus;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const float q_unit = discharge(i);
    const auto class_loads = loads(i);
    for (int k = 1; k <= nsed; ++k) {
      float qb = 0.0f, qs = 0.0f;
      class_loads(k, qb, qs);
      qb *= scalebed;
      qs *= scalesus;
      CtstarP(i, k) = static_cast<float>(iwet(i)) * (qb + qs) * rhosed / q_unit;
      fracsusk(i, k) = suspended_share(qb, qs);
    }
  }
}

}  // namespace

// van Rijn (2007) in every cell, the grain of each class as both d50 and d90.
void SEDCAPAC_VANRIJN() {
  const auto& s = sed_def;
  const auto& f = flow_def;
  const auto& w = steer_def;
  const auto& h = f.h;
  const auto& uv = f.uv;
  const auto& diam = s.diam;
  const auto& dstar = s.dstar;
  const auto& varsigma = s.varsigma;
  const float gred = s.gred;
  const bool waves = with_waves();
  capacity_from_loads([&](int i) { return uv(i) * h(i) + 1.0e-15f; },
                      [&](int i) {
                        return [&, i](int k, float& qb, float& qs) {
                          if (waves)
                            SEDCAPAC_VANRIJN_WC(gred, h(i), uv(i), w.Worb(i), w.Wper(i), diam(k),
                                                diam(k), dstar(k), varsigma(i, k), qb, qs);
                          else
                            SEDCAPAC_VANRIJN_C(gred, h(i), uv(i), diam(k), diam(k), dstar(k),
                                               varsigma(i, k), qb, qs);
                        };
                      });
}

// Soulsby-van Rijn in every cell, the grain of each class as both d50 and d90. Under waves the
// current's drag coefficient over the formula's roughness length of 0.006 m and the rms orbital
// velocity Urms = Worbrep / sqrt(2) set the stirring of the bed; a current alone needs no drag
// coefficient (Ueff = U).
void SEDCAPAC_SOULSBY() {
  const auto& s = sed_def;
  const auto& f = flow_def;
  const auto& w = steer_def;
  const auto& h = f.h;
  const auto& uv = f.uv;
  const auto& diam = s.diam;
  const auto& dstar = s.dstar;
  const auto& varsigma = s.varsigma;
  const float gred = s.gred;
  const bool waves = with_waves();
  capacity_from_loads([&](int i) { return std::max(uv(i) * h(i), 1.0e-5f); },
                      [&](int i) {
                        float cd = 0.0f, urms = 0.0f;
                        if (waves) {
                          cd = cdrag_soulsby_vanrijn(h(i));
                          urms = w.Worbrep(i) / 1.4142135f;
                        }
                        return [&, i, cd, urms](int k, float& qb, float& qs) {
                          if (waves)
                            SEDCAPAC_SOULSBY_WC(gred, h(i), uv(i), cd, urms, diam(k), diam(k),
                                                dstar(k), varsigma(i, k), qb, qs);
                          else
                            SEDCAPAC_SOULSBY_C(gred, h(i), uv(i), diam(k), diam(k), dstar(k),
                                               varsigma(i, k), qb, qs);
                        };
                      });
}

// Watanabe in every cell on the current's bed shear stress taub, or under waves on the
// wave-current stress over the cell's median grain, the waves at the angle
// |Wang - atan2(v, u)| to the current. The load is not scaled. The suspended share comes from
// van Rijn's loads (scaled) on the class diameter and the cell's d90. In still water
// (U <= 1e-4 m/s) the capacity is 0 and the load counts as suspended.
void SEDCAPAC_WATANABE() {
  auto& s = sed_def;
  const auto& f = flow_def;
  const auto& w = steer_def;
  const auto& h = f.h;
  const auto& uv = f.uv;
  const auto& u = f.u;
  const auto& v = f.v;
  const auto& iwet = f.iwet;
  const auto& taub = fric_def.taub;
  const auto& d50 = s.d50;
  const auto& d90 = s.d90;
  const auto& diam = s.diam;
  const auto& dstar = s.dstar;
  const auto& taucr = s.taucr;
  const auto& varsigma = s.varsigma;
  auto& CtstarP = s.CtstarP;
  auto& fracsusk = s.fracsusk;
  const int ncells = grid_def.ncells, nsed = s.nsed;
  const float gred = s.gred, rhosed = s.rhosed, scalebed = s.scalebed, scalesus = s.scalesus;
  const float rhow = hydro_def.rhow, watcoef = s.awatrg;
  const bool waves = with_waves();

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    if (uv(i) <= kWatanabeStill) {
      for (int k = 1; k <= nsed; ++k) {
        CtstarP(i, k) = 0.0f;
        fracsusk(i, k) = 1.0f;
      }
      continue;
    }
    float tau = taub(i);
    if (waves) {
      const float phi = std::fabs(w.Wang(i) - std::atan2(v(i), u(i)));
      tau = BEDSHEAR_WAVECUR(rhow, d50(i), taub(i), phi, w.Worb(i), w.Wper(i));
    }
    const float discharge = uv(i) * h(i) + 1.0e-15f;
    for (int k = 1; k <= nsed; ++k) {
      const float q = WATANABE_LOAD(watcoef, uv(i), tau, taucr(k), varsigma(i, k));
      CtstarP(i, k) = rhosed * q * static_cast<float>(iwet(i)) / discharge;
      float qb = 0.0f, qs = 0.0f;
      if (waves)
        SEDCAPAC_VANRIJN_WC(gred, h(i), uv(i), w.Worb(i), w.Wper(i), diam(k), d90(i), dstar(k),
                            varsigma(i, k), qb, qs);
      else
        SEDCAPAC_VANRIJN_C(gred, h(i), uv(i), diam(k), d90(i), dstar(k), varsigma(i, k), qb, qs);
      fracsusk(i, k) = suspended_share(scalebed * qb, scalesus * qs);
    }
  }
}

// Wu in every cell, each class on its own diameter and fall velocity, its critical stress
// raised by its correction factor varsigma. Current only on the bed shear stress taub with the
// grain share from the cell's d50 and Manning n (coefman); under waves the representative
// orbital velocity Worbrep of period Wper at the angle |Wang - atan2(v, u)| to the current,
// the stresses of the cell computed once for all its classes.
void SEDCAPAC_WU() {
  const auto& s = sed_def;
  const auto& f = flow_def;
  const auto& w = steer_def;
  const auto& h = f.h;
  const auto& uv = f.uv;
  const auto& u = f.u;
  const auto& v = f.v;
  const auto& taub = fric_def.taub;
  const auto& coefman = fric_def.coefman;
  const auto& d50 = s.d50;
  const auto& d90 = s.d90;
  const auto& diam = s.diam;
  const auto& wsfall = s.wsfall;
  const auto& varsigma = s.varsigma;
  const float gred = s.gred, rhosed = s.rhosed, rhow = hydro_def.rhow;
  const bool waves = with_waves();
  capacity_from_loads(
      [&](int i) { return uv(i) * h(i) + 1.0e-15f; },
      [&](int i) {
        WuWaveCurrent wc;
        float ratio = 0.0f;
        if (waves) {
          const float phi = std::fabs(w.Wang(i) - std::atan2(v(i), u(i)));
          wc = wu_wave_current(rhow, h(i), uv(i), phi, w.Worbrep(i), w.Wper(i), coefman(i), d50(i),
                               d90(i));
        } else {
          ratio = wu_grain_ratio(d50(i), coefman(i));
        }
        return [&, i, wc, ratio](int k, float& qb, float& qs) {
          const float tauck = wu_critical_stress(rhosed, rhow, diam(k), varsigma(i, k));
          if (waves)
            SEDCAPAC_WU_WC(wc, gred, uv(i), tauck, diam(k), wsfall(k), qb, qs);
          else
            SEDCAPAC_WU_C(gred, uv(i), taub(i), ratio, tauck, diam(k), wsfall(k), qb, qs);
        };
      });
}

}  // namespace zor
