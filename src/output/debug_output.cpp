// Debug datasets: the state of the flow model when its solution breaks down (a divergence
// stop, or a NaN found by a scan of a linear system in debug mode), one time step per dataset
// in the debug file, some of them also as ASCII scatter datasets. No model array is changed:
// every derived field goes into the module's scratch arrays.
#include <cmath>
#include <string>

#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/out_def.h"
#include "sediment/feature.h"
#include "sediment/sed_def.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {

namespace {

constexpr int kD16D50D84 = 2;

// Scratch arrays: the output module's (size_output_scratch).
DebugScratch& debug_scratch = out_def.debugscratch;

}  // namespace

void DEBUG_OUTPUT_WRITE() {
  const auto& od = out_def;
  const auto& g = grid_def;
  const auto& f = flow_def;
  const std::string& file = od.diagh5file;
  // The output set-up names the debug file; a flow step driven without it has no file to
  // write to.
  if (file.empty()) return;
  const std::string path = od.simlabel + "/";
  const double t = run_def.timehrs;
  const int n = g.ncellstot;
  const int nzb = g.zb.size();
  debug_scratch.size_to(nzb, n);
  auto& s = debug_scratch;

  auto scal = [&](const char* name, const Array1<float>& v, const char* units, int mode) {
    PLOV_DSET_SCAL_WRITE(file, path, name, v, units, t, mode);
  };
  auto vec = [&](const char* name, const Array1<float>& x, const Array1<float>& y,
                 const char* units,
                 int mode) { PLOV_DSET_VEC_WRITE(file, path, name, x, y, units, t, mode); };

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nzb; ++i) s.negzb(i) = -g.zb(i);
  scal("Depth_Debug", s.negzb, "m", kAll);
  scal("Total_Depth_Debug", f.h, "m", kAll);
  scal("Water_Elevation_Debug", f.eta, "m", kWet);
  vec("Current_Velocity_Debug", f.u, f.v, "m/s", kWet);
  scal("dux_Debug", f.dux, "none", kWet);
  scal("duy_Debug", f.duy, "none", kWet);
  scal("dvx_Debug", f.dvx, "none", kWet);
  scal("dvy_Debug", f.dvy, "none", kWet);
  scal("Current_Magnitude_Debug", f.uv, "m/s", kWet);
  scal("Eddy_Viscosity_Debug", f.vis, "m^2/s", kWet);
  scal("Pressure_Debug", f.p, "m^2/s^2", kAll);
  scal("dpx_Debug", f.dpx, "m/s^2", kAll);
  scal("dpy_Debug", f.dpy, "m/s^2", kAll);
  scal("Pressure_Correction_Debug", f.pp, "m^2/s^2", kAll);
  scal("dppx_Debug", f.dppx, "m/s^2", kAll);
  scal("dppy_Debug", f.dppy, "m/s^2", kAll);
  scal("Vx_Norm_Res", f.rsu, "none", kAll);
  scal("Vy_Norm_Res", f.rsv, "none", kAll);
  scal("Pres_Norm_Res", f.rspp, "none", kAll);

  if (od.superfiles || g.is_mesh()) {
    // Own file names ("_dbg"), so that debug steps never mix with the global output's files.
    const std::string prefix = run_def.flowpath + run_def.flowname;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) s.a(i) = static_cast<float>(f.iwet(i));
    ASCII_DSET_SCAL_WRITE(prefix, "iwet_Debug", "iwet_dbg", s.a);
    ASCII_DSET_SCAL_WRITE(prefix, "Pressure_Debug", "pres_dbg", f.p);
    ASCII_DSET_SCAL_WRITE(prefix, "dpx_Debug", "dpx_dbg", f.dpx);
    ASCII_DSET_SCAL_WRITE(prefix, "dpy_Debug", "dpy_dbg", f.dpy);
    ASCII_DSET_SCAL_WRITE(prefix, "Pressure_Correction_Debug", "pp_dbg", f.pp);
    ASCII_DSET_SCAL_WRITE(prefix, "Depth_Debug", "depth_dbg", s.negzb);
    ASCII_DSET_SCAL_WRITE(prefix, "Total_Depth_Debug", "totdepth_dbg", f.h);
    ASCII_DSET_SCAL_WRITE(prefix, "Eddy_Viscosity_Debug", "vis_dbg", f.vis);
    ASCII_DSET_VEC_WRITE(prefix, "Current_Velocity_Debug", "vel_dbg", f.u, f.v);
    ASCII_DSET_SCAL_WRITE(prefix, "Vx_Norm_Res", "rsu_dbg", f.rsu);
    ASCII_DSET_SCAL_WRITE(prefix, "Vy_Norm_Res", "rsv_dbg", f.rsv);
    ASCII_DSET_SCAL_WRITE(prefix, "Pres_Norm_Res", "rsp_dbg", f.rspp);
  }

  const auto& sd = sed_def;
  if (sd.sedtrans) {
    scal("Concentration", sd.Ct, "kg/m^3", kWet);
    if (sd.isedmodel != 3) scal("Capacity", sd.Ctstar, "kg/m^3", kWet);
    vec("Total_Sediment_Transport", sd.qtx, sd.qty, "kg/m/s", kWet);
    if (!sd.singlesize) {
      // Grain sizes in millimetres, one percentile at a time through the scratch array.
      auto size_mm = [&](int pct, const char* name) {
        SEDPERCENTILE(pct, s.a);
#pragma omp parallel for schedule(static)
        for (int i = 1; i <= n; ++i) s.a(i) *= 1000.0f;
        scal(name, s.a, "mm", kAll);
      };
      size_mm(50, "D50");
      const bool d16d84 = sd.bedlay.size() >= 1 && sd.bedlay(1).icomp == kD16D50D84;
      if (d16d84) {
        size_mm(16, "D16");
        size_mm(84, "D84");
      } else {
        size_mm(35, "D35");
        size_mm(90, "D90");
      }
    }
  }

  if (flow_grid_waves()) {
    const auto& w = steer_def;
    scal("Wave_Height_Debug", w.Whgt, "m", kWet);
    scal("Wave_Period_Debug", w.Wper, "s", kWet);
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) {
      const bool comp = i <= g.ncells;
      s.a(i) = comp ? w.Whgt(i) * w.wunitx(i) : 0.0f;
      s.b(i) = comp ? w.Whgt(i) * w.wunity(i) : 0.0f;
    }
    vec("Wave_Height_Vec", s.a, s.b, "m", kWet);
    vec("Wave_Rad_Stress_Debug", w.wavestrx, w.wavestry, "none", kWet);
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i)
      s.c(i) = std::sqrt(w.wavestrx(i) * w.wavestrx(i) + w.wavestry(i) * w.wavestry(i));
    scal("Wave_Rad_Str_Mag_Debug", s.c, "none", kWet);
  }

  const auto& wd = wind_def;
  if (wd.wndcurvon) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) {
      s.a(i) = wd.tauxcurv;
      s.b(i) = wd.tauycurv;
    }
    vec("Wind_Stress_Debug", s.a, s.b, "none", kWet);
  } else if (wd.wndfldon) {
    vec("Wind_Stress_Debug", wd.tauwindx, wd.tauwindy, "none", kWet);
  }
}

}  // namespace zor
