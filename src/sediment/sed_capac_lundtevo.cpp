// Lund-TEVO transport capacity of every active cell and size class: bed load and suspended
// load from wave-current bed shear stresses over a rippled, mobile bed, and, with wave-induced
// transport on, the potential wave-driven transport of each class along the wave direction.
//
// Per cell and class it writes
//   CtstarP  = iwet rhosed (qb + qs) / (U h + 1e-15)          capacity concentration (kg/m^3),
//   fracsusk = max(qs, 1e-15) / max(qb + qs, 1e-15)           suspended share (1 with no load),
//   crefk, epsk                                               reference concentration and
//                                                             diffusivity of the profile,
// with qb = scalebed qb / vs and qs = scalesus qs / vs: here the correction factor vs of the
// critical stress (hiding, bed slope) divides both loads, the thresholds keep the class's own
// critical stress. With waves and wave-induced transport on, also
//   wavsedk = iwet rhosed (cfonbed qba + a (cfonsus qsc - cfoffsus qsu - cfoffbed qbu))
// (kg/m/s, positive in the direction of wave travel): the asymmetry bed load qba everywhere the
// waves are higher than 2 hmin over more than 3 hmin of water, the undertow's loads qsu, qbu
// and the onshore flux qsc about the trough level weighted by the surf-zone taper a; 0 in the
// other cells.
//
// The capacity's normalisation differs from the other formulas' (the suspended share is 1, not
// 0, without load; vs divides the loads), and the cell writes four more outputs, so it has its
// own loop. One parallel loop over the cells; a cell writes only its own entries, so the result
// does not depend on the number of threads. Nothing is allocated.
#include <algorithm>
#include <cmath>

#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "sediment/sedform_lundtevo.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "wave/break_fraction.h"

namespace zor {

void SEDCAPAC_LUNDTEVO() {
  auto& s = sed_def;
  const auto& f = flow_def;
  const auto& w = steer_def;
  const auto& h = f.h;
  const auto& uv = f.uv;
  const auto& u = f.u;
  const auto& v = f.v;
  const auto& iwet = f.iwet;
  const auto& d50 = s.d50;
  const auto& diam = s.diam;
  const auto& wsfall = s.wsfall;
  const auto& dstar = s.dstar;
  const auto& taucr = s.taucr;
  const auto& varsigma = s.varsigma;
  auto& CtstarP = s.CtstarP;
  auto& fracsusk = s.fracsusk;
  auto& crefk = s.crefk;
  auto& epsk = s.epsk;
  auto& wavsedk = s.wavsedk;
  const int ncells = grid_def.ncells, nsed = s.nsed;
  const float rhosed = s.rhosed, rhow = hydro_def.rhow, hmin = hydro_def.hmin;
  const float scalebed = s.scalebed, scalesus = s.scalesus;
  const float cfonsus = s.scalesusroll, cfonbed = s.scalebedasym;
  const float cfoffsus = s.scalesusund, cfoffbed = s.scalebedund;
  const bool waves = run_def.runmode >= 3;
  const bool wavetrans = waves && s.wavesedtrans;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    // The current alone has no orbital motion, and every wave term vanishes.
    const float U = uv(i);
    float Uw = 0.0f, T = 0.0f, phi = 0.0f, Db = 0.0f;
    if (waves) {
      Uw = w.Worb(i);
      T = w.Wper(i);
      phi = std::fabs(w.Wang(i) - std::atan2(v(i), u(i)));
      Db = w.Wdiss(i);
    }
    const LundTevoShear sh = lundtevo_shear(true, h(i), U, Uw, T, phi, rhosed, rhow, d50(i));
    const float wet = static_cast<float>(iwet(i));
    const float discharge = U * h(i) + 1.0e-15f;

    // Surf-zone transport only where there are waves on enough water.
    const bool surf = wavetrans && w.Whgt(i) > 2.0f * hmin && h(i) > 3.0f * hmin;
    float Hrms = 0.0f, Qb = 0.0f, taper = 0.0f;
    if (surf) {
      Hrms = w.Whgt(i) / kSqrt2;
      Qb = BREAK_FRACTION(h(i), Hrms, w.Wlen(i), kBreakerIndex);
      taper = breaking_taper(h(i), w.Whgt2(i));
    }

    for (int k = 1; k <= nsed; ++k) {
      const LundTevoSuspended sus = lundtevo_suspended(h(i), U, Uw, rhosed, rhow, diam(k),
                                                       wsfall(k), dstar(k), sh, Db, taucr(k));
      crefk(i, k) = sus.cR;
      epsk(i, k) = sus.eps;
      const float vs = varsigma(i, k);
      const float qb =
          scalebed * lundtevo_bedload(rhosed, rhow, sh.tcp, sh.tcwmp, sh.tcwxp, taucr(k)) / vs;
      const float qs = scalesus * sus.qs / vs;
      CtstarP(i, k) = rhosed * (qb + qs) * wet / discharge;
      fracsusk(i, k) = std::max(qs, 1.0e-15f) / std::max(qb + qs, 1.0e-15f);

      if (!wavetrans) continue;
      if (!surf) {
        wavsedk(i, k) = 0.0f;
        continue;
      }
      const LundTevoUndertow ut =
          lundtevo_undertow(h(i), w.Whgt(i), T, w.Wlen(i), Qb, rhosed, rhow, wsfall(k), sh.fc,
                            taucr(k), sh.tcwmp, sh.tcwxp, sus.cR, sus.eps, hmin);
      const float qba = SED_TRANSPORT_AUX(h(i), Hrms, T, w.Worbrep(i), rhosed, rhow, sh.fw,
                                          taucr(k), sh.tcwmp, sh.tcwxp);
      wavsedk(i, k) =
          (cfonbed * qba + taper * (cfonsus * ut.qsc - cfoffsus * ut.qsu - cfoffbed * ut.qbu)) *
          rhosed * wet;
    }
  }
}

}  // namespace zor
