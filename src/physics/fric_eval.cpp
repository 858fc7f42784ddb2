// Bottom friction of every computational cell from its depth, velocity and waves.
#include <algorithm>
#include <cmath>

#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "sediment/sed_def.h"
#include "util/run_def.h"

namespace zor {

namespace {

// A worksharing loop over the computational cells inside the caller's parallel region; the
// input type and the wave-current model are chosen outside it, once per call.
template <class Body>
void each_cell(int ncells, Body body) {
#pragma omp for schedule(static)
  for (int i = 1; i <= ncells; ++i) body(i);
}

}  // namespace

// 1. The roughness input gives the two other roughness forms:
//      Manning     Cd = g n^2 / min(h, 10)^0.3333
//      log law     Cd = (kappa / (ln(h / z0) - 1))^2,  z0 = h / exp(1 + kappa / sqrt(Cd))
//    A linear coefficient r gives the drag per unit velocity r h itself; its Cd = r h / U is
//    kept for the other readers.
// 2. Bed-slope factor sqrt(1 + (dzb/dx)^2 + (dzb/dy)^2) where the bed changes.
// 3. Bed stress: current only (tau = rho Cd |U|^2) or, under waves, the selected wave-current
//    model, which gives the current speed uv, the velocity scale uelwc of the linearised friction
//    term and the mean stress taub; ustar = sqrt(taub / rho).
void FRIC_EVAL() {
  const int ncells = grid_def.ncells;
  auto& fr = fric_def;
  auto& f = flow_def;
  const auto& g = grid_def;
  const auto& w = steer_def;
  const int ifric = fr.ifric;
  const float fricval = fr.fricval;
  const bool waves = run_def.runmode >= 3;
  const int model = fr.iwavcur;
  const bool slope = fr.bedslopefric && sed_def.calcmorph;
  const float rhow = hydro_def.rhow;
  const float viscos = hydro_def.viscos;
  auto& cfrict = fr.cfrict;
  auto& coefman = fr.coefman;
  auto& zrough = fr.zrough;
  auto& uelwc = fr.uelwc;
  auto& taub = fr.taub;
  auto& ustar = fr.ustar;
  auto& uv = f.uv;
  const auto& h = f.h;
  const auto& u = f.u;
  const auto& v = f.v;
  const auto& us = f.us;
  const auto& vs = f.vs;

#pragma omp parallel
  {
    switch (ifric) {
      case 1:
        each_cell(ncells, [&](int i) {
          coefman(i) = CD_TO_MANNING(cfrict(i), h(i), 10.0f);
          zrough(i) = CD_TO_Z0(cfrict(i), h(i));
        });
        break;
      case 2:
        each_cell(ncells, [&](int i) {
          cfrict(i) = MANNING_TO_CD(coefman(i), h(i), 10.0f);
          zrough(i) = CD_TO_Z0(cfrict(i), h(i));
        });
        break;
      case 3:
        each_cell(ncells, [&](int i) {
          cfrict(i) = CDRAG_LOGLAW2(zrough(i), h(i));
          coefman(i) = CD_TO_MANNING(cfrict(i), h(i), 10.0f);
        });
        break;
      default:
        break;  // the linear coefficient is converted after the velocity scale is known
    }

    if (slope) {
      auto& bedslopefac = fr.bedslopefac;
      const auto& dzbx = g.dzbx;
      const auto& dzby = g.dzby;
      each_cell(ncells, [&](int i) {
        bedslopefac(i) = std::sqrt(1.0f + dzbx(i) * dzbx(i) + dzby(i) * dzby(i));
      });
    }

    // For a linear coefficient the wave-current models take the drag coefficient of the
    // previous evaluation; only their velocity scale and current speed are used below.
    if (!waves) {
      each_cell(ncells, [&](int i) {
        CURRENT_STRESS_SIMPLE(rhow, cfrict(i), u(i), v(i), uv(i), uelwc(i), taub(i), ustar(i));
      });
    } else {
      const auto& Worb = w.Worb;
      const auto& Worbrep = w.Worbrep;
      const auto& Wper = w.Wper;
      const auto& Wang = w.Wang;
      auto finish = [&](int i) { ustar(i) = std::sqrt(taub(i) / rhow + 1.0e-15f); };
      switch (model) {
        case 1:
          each_cell(ncells, [&](int i) {
            CURRENT_STRESS(rhow, cfrict(i), u(i), v(i), us(i), vs(i), Worb(i), uv(i), uelwc(i),
                           taub(i), ustar(i));
          });
          break;
        case 2:
          each_cell(ncells, [&](int i) {
            WAVCUR_STRESS_DATA2(rhow, viscos, cfrict(i), zrough(i), u(i), v(i), us(i), vs(i),
                                Worbrep(i), Wper(i), uv(i), uelwc(i), taub(i));
            finish(i);
          });
          break;
        case 3:
          each_cell(ncells, [&](int i) {
            WAVCUR_STRESS_DATA13(rhow, viscos, cfrict(i), zrough(i), u(i), v(i), us(i), vs(i),
                                 Worbrep(i), Wper(i), Wang(i), uv(i), uelwc(i), taub(i));
            finish(i);
          });
          break;
        case 4:
          each_cell(ncells, [&](int i) {
            WAVCUR_STRESS_HT91(rhow, h(i), zrough(i), u(i), v(i), us(i), vs(i), Worbrep(i), Wper(i),
                               Wang(i), uv(i), uelwc(i), taub(i));
            finish(i);
          });
          break;
        case 5:
        case 6:
        case 7:
          // F84, DSK88 and GM79 share one computation; the loaded coefficient set differs.
          each_cell(ncells, [&](int i) {
            WAVCUR_STRESS_F84(rhow, cfrict(i), zrough(i), u(i), v(i), us(i), vs(i), Worbrep(i),
                              Wper(i), Wang(i), uv(i), uelwc(i), taub(i));
            finish(i);
          });
          break;
        default:
          break;
      }
    }

    // Linear friction: the drag per unit velocity is r h whatever the velocity scale, so the
    // stress is rho r h uv; Cd = r h / uelwc is what the quadratic form would need.
    if (ifric == 4) {
      each_cell(ncells, [&](int i) {
        const float rh = fricval * h(i);
        cfrict(i) = rh / std::max(uelwc(i), 1.0e-6f);
        taub(i) = rhow * rh * uv(i);
        ustar(i) = std::sqrt(taub(i) / rhow + 1.0e-15f);
        coefman(i) = CD_TO_MANNING(cfrict(i), h(i), h(i));
        zrough(i) = CD_TO_Z0(cfrict(i), h(i));
      });
    }
  }
}

}  // namespace zor
