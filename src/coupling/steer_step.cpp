// Steering of a coupled run: the start of the coupling and the wave fields on the flow cells at
// every flow step.
//
// The wave fields come in two sets, the previous one at tsteer1 and the next one at tsteer2.
// Run mode 3 makes a new next set by running the wave model once the flow time has passed
// tsteer2 (the window then moves on by one steering interval); run mode 4 reads the next record
// of the wave datasets. Every step the current set is interpolated linearly in time between
// the two and finished on the active cells:
//   X       = X1                       t <= t1
//           = X2                       t >= t2
//           = X1 + f (X2 - X1)         f = (t - t1) / (t2 - t1)
//   H       = min(H, 1.5 h) sqrt(ramp) w          (w = 1 wet, 0 dry)
//   F       = F ramp w                            (wave forces)
//   L       = 2 pi / k                            (k by the dispersion relation on the current)
//   Worb    = pi H / (T sinh(k h))                (with the formula's bounds)
//   us, vs  = (cos, sin) of the direction x q,    q = g H^2 / 16 / (h c)  (mass flux on)
// The period is at least 1 s; the breaking field, the dissipation and the direction are
// neither ramped nor masked.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "sediment/sed_def.h"
#include "util/feature.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "wave/feature.h"
#include "wave/wave_formulas.h"

namespace zor {

namespace {

// The ramp of the time loop at the current model time.
float st_ramp_now() {
  const auto& r = run_def;
  return r.rampdur > 0.0 ? COS_RAMP(static_cast<float>(r.timehrs), static_cast<float>(r.rampdur))
                         : 1.0f;
}

// The direction vector of cell i scaled to length 1 (a zero vector stays zero) and its angle.
inline void st_direction(int i) {
  auto& s = steer_def;
  const float m = std::max(std::sqrt(s.wunitx(i) * s.wunitx(i) + s.wunity(i) * s.wunity(i)), 1e-5f);
  s.wunitx(i) /= m;
  s.wunity(i) /= m;
  s.Wang(i) = std::atan2(s.wunity(i), s.wunitx(i));
}

}  // namespace

// The current set of every field of the exchange list from its previous and next sets at the
// model time, then each cell's direction from its interpolated unit vector.
void st_interpolate_in_time() {
  auto& s = steer_def;
  const int n = grid_def.ncellstot;
  const double t = run_def.timesec;
  const auto fields = steer_set_fields(s);
  if (s.tsteer1 >= t || t >= s.tsteer2) {
    const bool prev = s.tsteer1 >= t;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) {
      for (const auto& fd : fields) (*fd.now)(i) = prev ? (*fd.prev)(i) : (*fd.next)(i);
      st_direction(i);
    }
    return;
  }
  const float f = static_cast<float>((t - s.tsteer1) / ((s.tsteer2 + 1e-15) - s.tsteer1));
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    for (const auto& fd : fields) {
      const float a = (*fd.prev)(i);
      (*fd.now)(i) = a + f * ((*fd.next)(i)-a);
    }
    st_direction(i);
  }
}

namespace {

// The roller energy on the flow cells from the roller's wave-grid field of the last wave run
// (no interpolation in time); 0 while the roller has no field on the wave grid.
void st_roller_energy() {
  auto& s = steer_def;
  const auto& rg = roller_def.rollenergy;
  if (rg.empty() || rg.size(1) != s.wni || rg.size(2) != s.wnj) {
    s.Eroller.fill(0.0f);
    return;
  }
  INTPOLATE_WAVFL(rg, s.Eroller);
}

// Ramp, wet mask, height cap, wavelength, orbital velocities and the mass-flux velocity of the
// active cells.
void st_finish_cells() {
  auto& s = steer_def;
  auto& fl = flow_def;
  const int ncells = grid_def.ncells;
  const int ntot = grid_def.ncellstot;
  for (int i = 1; i <= ntot; ++i)
    if (s.Wper(i) < 1.0f) s.Wper(i) = 1.0f;
  const float ramp = run_def.ramp;
  const float sr = ramp < 1e-10f ? 0.0f : std::sqrt(ramp);
  const bool massflux = hydro_def.wavemassflux;
  const bool roller = roller_def.iroller;
  const bool rollerflux = roller_def.rollermassflux;
  const float rhow = hydro_def.rhow;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const float h = fl.h(i);
    s.Whgt(i) = std::min(s.Whgt(i), 1.5f * h);
    const float omega = kTwoPi / s.Wper(i);
    float c = 0.0f, cg = 0.0f, sigma = 0.0f, k = 0.0f;
    DISPERSION_CURRENT(s.Wang(i), h, fl.u(i), fl.v(i), omega, c, cg, sigma, k);
    s.Wlen(i) = kTwoPi / k;
    const float w = static_cast<float>(fl.iwet(i));
    s.wavestrx(i) *= ramp * w;
    s.wavestry(i) *= ramp * w;
    s.Whgt(i) *= sr * w;
    s.Worb(i) = WAVE_VELOCITY_SCALE(h, s.Whgt(i), s.Wper(i), s.Wlen(i));
    s.Worbrep(i) = WAVE_VELOCITY_REP(h, s.Whgt(i), s.Wper(i));
    if (roller) s.Eroller(i) *= ramp * w;
    if (massflux) {
      const float e = kGrav / 16.0f * s.Whgt(i) * s.Whgt(i);
      const float q = rollerflux ? (s.Eroller(i) / rhow + e) * w / h / c : w * e / h / c;
      fl.us(i) = s.wunitx(i) * q;
      fl.vs(i) = q * s.wunity(i);
    }
  }
}

// The current set at the model time: interpolated in time between the previous and the next
// wave run, the roller energy, the cells finished (ramp, wet mask, orbital velocities, mass
// flux); with sediment, wetsteer keeps every cell that has been wet since the last wave run.
void st_fill_current() {
  auto& s = steer_def;
  st_interpolate_in_time();
  if (roller_def.iroller) st_roller_energy();
  st_finish_cells();
  if (sed_def.sedtrans) {
    const auto& iwet = flow_def.iwet;
    for (int i = 1; i <= grid_def.ncells; ++i)
      s.wetsteer(i) = std::max(s.wetsteer(i), static_cast<float>(iwet(i)));
  }
}

// One wave run for the next wave time, from the flow state of this step, into the next set.
void st_wave_run() {
  auto& s = steer_def;
  auto& r = run_def;
  report({"", "*** ZOR-Flow run successful ***"});
  s.tsteer1 = s.tsteer2;
  s.nsteer += 1;
  TIDE_ELEV_AT_TIME(r.timesec, s.tideflow);
  steer_previous_from_next();
  s.tsteer2 += r.dtsteer;
  s.dtsteermin = std::min(s.dtsteermin, static_cast<double>(r.dtsteer));
  s.dtsteermax = std::max(s.dtsteermax, static_cast<double>(r.dtsteer));
  TIDE_ELEV_AT_TIME(s.tsteer2, s.tidewave);
  SETWAVE();
  {
    // The wave model's own lines go into the diagnostic file between the banners.
    const DiagHold diag_open;
    report({"*** Starting ZOR-Wave run ***", ""});
    WAVE_MODEL();
    report({"", "*** ZOR-Wave run successful ***", ""});
  }
  GETWAVE();
  if (sed_def.sedtrans) s.wetsteer.fill(0.0f);
  report({"", "*** Starting ZOR-Flow Run ***"});
  if (s.tsteer1 > s.tsteer2) {
    diag_append({"Wave boundary input time series is wrong at " + std::to_string(s.nsteer), ""});
    fatal_stop({"Wave boundary input time series is wrong at " + std::to_string(s.nsteer)},
               ToDiag::no, "");
  }
}

// Run mode 3: the wave model set up (at a hot start placed in its spectrum file and its text
// outputs by the steering state the file holds), the weights between the grids and the roller
// storage.
void st_setup_wave_model() {
  auto& s = steer_def;
  auto& r = run_def;
  if (r.dtime0 > r.dtsteer)
    warn(
        {fmt::format("WARNING: The time step ({:g} s) is longer than the steering interval "
                     "({:g} s): the wave model runs once per step and the wave times lag the "
                     "flow time",
                     r.dtime0, r.dtsteer)});
  s.nsteer += 1;
  {
    const DiagHold diag_open;
    WAVE_MODEL_SETUP();
  }
  STEER_COEF_SETUP();
  steer_check_coverage();
  STEER_COEF_FLOW2WAVE();
  STEER_COEF_WAVE2FLOW();
  ROLLER_ALLOC();
  STEER_FREE_TEMP();
}

// Run mode 3, a start that does not continue the steering of a hot-start file: the flow's start
// state handed to the wave grid as every later wave run gets it (levels, currents and bed of
// the start: a cold start's, or those an initial-condition or hot-start file loaded), the first
// wave run at the start time over it and both sets from its results.
void st_first_wave_run() {
  auto& s = steer_def;
  // The start is both the flow time and the wave time: the tide changes by nothing between.
  s.tsteer1 = s.tsteer2 = run_def.timesec;
  // The count starts here; no interval lies between its wave runs yet.
  s.tsteer0 = s.tsteer2;
  s.dtsteermin = s.dtsteermax = run_def.dtsteer;
  s.wavespan = true;
  TIDE_ELEV_AT_TIME(s.tsteer2, s.tidewave);
  s.tideflow = s.tidewave;
  SETWAVE();
  {
    const DiagHold diag_open;
    WAVE_MODEL();
  }
  GETWAVE();
  report({"*** Finished ZOR-Wave Run ***", "", "*** Starting ZOR-Flow Run ***"});
  steer_previous_from_next();
}

// The wave fields of the start, once its flow state is final: the sets, times and counters the
// hot-start file's steering state holds, or else (run mode 3) the first wave run's; then the
// current set at the start time, over which a hot-start file puts the written step's.
void st_start_fields() {
  auto& r = run_def;
  if (!steer_restore_hotstart() && r.runmode == 3) st_first_wave_run();
  r.timehrs = r.timesec / 3600.0;
  r.ramp = st_ramp_now();
  st_fill_current();
  steer_restore_hotstart_current();
  steer_def.started = true;
}

}  // namespace

void STEERING_START() {
  auto& r = run_def;
  if (r.runmode != 3 && r.runmode != 4) return;
  steer_hotstart_read();
  if (r.runmode == 3)
    st_setup_wave_model();
  else
    steer_start_datasets();
  // A restart group puts back the written step's flow state: the waves start on it.
  if (!restart_group_continues()) st_start_fields();
}

void steer_start_restored() {
  const auto& r = run_def;
  if ((r.runmode == 3 || r.runmode == 4) && !steer_def.started) st_start_fields();
}

void WAVEINTERPOL() {
  auto& s = steer_def;
  const auto& r = run_def;
  // Without the two sets (no coupling started: constant waves of the sediment set-up) the
  // current fields stay as they are.
  if (s.Whgt1.size() != grid_def.ncellstot || s.Whgt2.size() != grid_def.ncellstot) return;
  if (r.runmode == 3 && r.timesec > s.tsteer2) st_wave_run();
  if (r.runmode == 4 && r.timesec > s.tsteer2) steer_next_dataset_record();
  st_fill_current();
}

// The previous set takes the next one, for the eight fields.
void steer_previous_from_next() {
  const auto fields = steer_set_fields();
  const int n = grid_def.ncellstot;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i)
    for (const auto& f : fields) (*f.prev)(i) = (*f.next)(i);
}

void SMOOTH_FLOWGRID_VAR(Array1<float>& var, int niter) {
  const auto& g = grid_def;
  const auto& iwet = flow_def.iwet;
  const int ncells = g.ncells;
  Array1<float> t(g.ncellstot);
  for (int it = 1; it <= niter; ++it) {
#pragma omp parallel
    {
#pragma omp for schedule(static)
      for (int i = 1; i <= ncells; ++i) {
        float sum = var(i);
        int count = 1;
        for (int j = 1; j <= g.ncface(i); ++j) {
          const int k = g.cell2cell(i, j);
          if (k >= 1 && k <= ncells && iwet(k) == 1) {
            sum += var(k);
            ++count;
          }
        }
        t(i) = sum / static_cast<float>(count);
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= ncells; ++i) var(i) = t(i);
    }
  }
}

}  // namespace zor
