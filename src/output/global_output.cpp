// Global output: at the output times of the output groups, the solution datasets over the
// whole grid, each one time step of a PLOV dataset in the group's file.
//
// The output never moves the model clock. A group is due when its next listed time T lies at
// or before t + dt/2; every listed time up to there is taken by that one write, which carries
// the model time t. Merging several listed times into one write is reported once per group.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "discretisation/der_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "physics/feature.h"
#include "physics/fric_def.h"
#include "physics/q3d_def.h"
#include "plov/plov_binding.h"
#include "salinity/sal_def.h"
#include "sediment/feature.h"
#include "sediment/sed_def.h"
#include "util/gravity.h"
#include "util/run_def.h"
#include "util/water_lib.h"
#include "wind/wind_def.h"

namespace zor {

namespace {

// Scratch of the global datasets: the output module's, sized by size_output_scratch.
OutputScratch& scratch = out_def.globalscratch;

// Times closer than this are one output time (h).
constexpr double kSameTime = 1.0e-6;

// True when dataset `dpath` of PLOV file `file` holds a record at time t (h) or later.
bool dataset_holds_time(const std::string& file, const std::string& dpath, double t) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;
  hid_t fid = -1, fst = -1;
  PV_OPEN_FILE(file, 1, fid, fst);
  if (fid < 0 || fst < 0) return false;
  bool holds = false;
  int st = 0;
  hid_t gid = -1, gst = -1;
  PV_OPEN_GROUP(fid, dpath, gid, gst);
  if (gid >= 0 && gst >= 0) {
    int n = 0;
    PV_GET_DATASET_NUM_TIMES(gid, n, st);
    if (st >= 0 && n > 0) {
      std::vector<double> times(static_cast<std::size_t>(n));
      PV_READ_DATASET_TIMES(gid, n, times, st);
      holds = st >= 0 && times.back() >= t - kSameTime;
    }
    PV_CLOSE_GROUP(gid, st);
  }
  PV_CLOSE_FILE(fid, st);
  return holds;
}

// One call of the schedule: the dataset path, the ASCII prefix, the banner flag.
//
// A completing call writes only the datasets that do not yet hold the call's time (an earlier
// run stopped while writing that time), and the ASCII datasets of those alone.
struct OutputCall {
  std::string path;    // simulation label + "/"
  std::string prefix;  // card-file directory and base name, for the ASCII datasets
  bool banner = false;
  std::string file;  // file of the group being written
  double t = 0.0;
  bool completing = false;
  std::vector<std::string> completed;  // completing: the datasets written, "name" per entry
  std::vector<std::string> places;     // completing: "path in file" of each one written

  // Completing: true when dataset `name` is still to be written, and then noted as written.
  bool missing(const char* name) {
    if (!completing) return true;
    if (dataset_holds_time(file, path + name, t)) return false;
    completed.emplace_back(name);
    places.push_back(path + name + " in " + file);
    return true;
  }
  bool was_completed(const char* name) const {
    return !completing || std::find(completed.begin(), completed.end(), name) != completed.end();
  }

  void scal(const char* name, const Array1<float>& a, const char* units, int mode) {
    if (missing(name)) PLOV_DSET_SCAL_WRITE(file, path, name, a, units, t, mode);
  }
  void vec(const char* name, const Array1<float>& x, const Array1<float>& y, const char* units,
           int mode) {
    if (missing(name)) PLOV_DSET_VEC_WRITE(file, path, name, x, y, units, t, mode);
  }
  void ascii(const char* name, const char* tag, const Array1<float>& a) const {
    if (out_def.superfiles && was_completed(name)) ASCII_DSET_SCAL_WRITE(prefix, name, tag, a);
  }
  // `source`: the PLOV dataset of the same values when it has another name.
  void ascii_vec(const char* name, const char* tag, const Array1<float>& x, const Array1<float>& y,
                 const char* source = nullptr) const {
    if (out_def.superfiles && was_completed(source ? source : name))
      ASCII_DSET_VEC_WRITE(prefix, name, tag, x, y);
  }
};

// Magnitude of (x, y) over the active cells into the scalar scratch.
const Array1<float>& magnitude(const Array1<float>& x, const Array1<float>& y) {
  const int n = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) scratch.s(i) = std::sqrt(x(i) * x(i) + y(i) * y(i));
  return scratch.s;
}

void water_level_group(OutputCall& c) {
  const auto& od = out_def;
  const auto& f = flow_def;
  const int nt = grid_def.ncellstot;
  OUTPUT_BANNER(c.banner, c.t);
  c.scal("Water_Elevation", f.eta, "m", kWet);
  c.ascii("Water_Elevation", "eta", f.eta);
  if (run_def.debugmode || od.outpresres) {
    c.scal("Pres_Norm_Res", f.rspp, "none", kWet);
    c.ascii("Pres_Norm_Res", "rsp", f.rspp);
  }
  if (od.outpres) {
    c.scal("Pressure", f.p, "m^2/s^2", kAll);
    c.ascii("Pressure", "p", f.p);
  }
  if (od.outdepth) {
    // The water each cell holds, not the flow's working depth (never below the drying depth).
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nt; ++i) scratch.s(i) = water_held(i);
    c.scal("Total_Water_Depth", scratch.s, "m", kWet);
    c.ascii("Total_Water_Depth", "h", scratch.s);
  }
  if (od.outpreddepth) c.scal("Pred_Water_Depth", f.hpred, "m", kWet);
  if (od.outpredwse) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nt; ++i) scratch.s(i) = grid_def.zb(i) + f.hpred(i);
    c.scal("Pred_Water_Elevation", scratch.s, "m", kWet);
  }
  if (od.outwsegrad) {
    // Water-level slopes: the pressure gradient over gravity.
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nt; ++i) {
      scratch.vx(i) = f.dpx(i) / kGrav;
      scratch.vy(i) = f.dpy(i) / kGrav;
    }
    c.scal("detax", scratch.vx, "none", kWet);
    c.scal("detay", scratch.vy, "none", kWet);
    c.ascii("detax", "detax", scratch.vx);
    c.ascii("detay", "detay", scratch.vy);
  }
  if (od.outpresgrad) {
    c.scal("dpx", f.dpx, "none", kAll);
    c.scal("dpy", f.dpy, "none", kAll);
    c.ascii("dpx", "dpx", f.dpx);
    c.ascii("dpy", "dpy", f.dpy);
  }
  if (od.outprescor) {
    c.scal("Pressure_Correction", f.pp, "m^2/s^2", kAll);
    c.ascii("Pressure_Correction", "pp", f.pp);
  }
  if (od.outprescorgrad) {
    c.scal("dppx", f.dppx, "m/s^2", kAll);
    c.scal("dppy", f.dppy, "m/s^2", kAll);
  }
}

void velocity_group(OutputCall& c) {
  const auto& od = out_def;
  const auto& f = flow_def;
  const int n = grid_def.ncells;
  const int nt = grid_def.ncellstot;
  const bool massflux = hydro_def.wavemassflux;
  OUTPUT_BANNER(c.banner, c.t);
  if (od.outvelmag) c.scal("Current_Magnitude", f.uv, "m/s", kWet);
  if (massflux) {
    // The current without the wave mass-flux velocity.
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nt; ++i) {
      scratch.vx(i) = f.u(i) - f.us(i);
      scratch.vy(i) = f.v(i) - f.vs(i);
    }
    c.vec("Current_Velocity", scratch.vx, scratch.vy, "m/s", kWet);
    c.ascii_vec("Current_Velocity", "vel", scratch.vx, scratch.vy);
  } else {
    c.vec("Current_Velocity", f.u, f.v, "m/s", kWet);
    c.ascii_vec("Current_Velocity", "vel", f.u, f.v);
  }
  if (massflux && od.outtotvel) {
    c.vec("Total_Flux_Velocity", f.u, f.v, "m/s", kWet);
    if (od.outtotvelmag) c.scal("Total_Flux_Velocity_Magnitude", magnitude(f.u, f.v), "m/s", kWet);
  }
  if (od.outpredvel) c.vec("Predicted_Current_Velocity", f.upred, f.vpred, "m/s", kWet);
  if (od.outvelgrad) {
    c.scal("dux", f.dux, "none", kWet);
    c.scal("duy", f.duy, "none", kWet);
    c.scal("dvx", f.dvx, "none", kWet);
    c.scal("dvy", f.dvy, "none", kWet);
  }
  if (od.outvelcurv) {
    // Second derivatives of each velocity component; a dry cell gets 0.
    const Array1<float>* pairs[2][2] = {{&f.dux, &f.duy}, {&f.dvx, &f.dvy}};
    const char* names[2][2] = {{"d2udx2", "d2udy2"}, {"d2vdx2", "d2vdy2"}};
    for (int k = 0; k < 2; ++k) {
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= n; ++i) {
        float dx = 0.0f, dy = 0.0f;
        if (f.iwet(i) == 1) DERXY_AT_CELL(flow_def.iwet, i, *pairs[k][0], *pairs[k][1], dx, dy);
        scratch.vx(i) = dx;
        scratch.vy(i) = dy;
      }
      c.scal(names[k][0], scratch.vx, "1/m/s", kWet);
      c.scal(names[k][1], scratch.vy, "1/m/s", kWet);
    }
  }
  if (od.outstreamcurv) {
    // Curvature of the streamlines of the current without the wave mass-flux velocity; the
    // kernel takes the squared speed.
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) {
      const float a = massflux ? f.u(i) - f.us(i) : f.u(i);
      const float b = massflux ? f.v(i) - f.vs(i) : f.v(i);
      scratch.s(i) =
          CURVATURE_KERNEL(a, b, f.uv(i) * f.uv(i), f.dux(i), f.duy(i), f.dvx(i), f.dvy(i));
    }
    c.scal("Streamwise_Curvature", scratch.s, "1/m", kWet);
  }
  const auto& q = q3d_def;
  if (q.q3dmode) {
    c.scal("f3dxx", q.f3dxx, "m", kWet);
    c.scal("f3dxy", q.f3dxy, "m", kWet);
    c.scal("f3dyy", q.f3dyy, "m", kWet);
    c.scal("f3du", q.f3du, "m", kWet);
    c.scal("f3dv", q.f3dv, "m", kWet);
    if (q.q3dlayers) {
      Q3D_PROFILE_GLOBAL();
      for (int k = 1; k <= q.nq3dglob; ++k) {
#pragma omp parallel for schedule(static)
        for (int i = 1; i <= nt; ++i) {
          scratch.vx(i) = q.uq3dglob(k, i);
          scratch.vy(i) = q.vq3dglob(k, i);
        }
        const std::string name = fmt::format("Current_Velocity_Lay{}", k);
        c.vec(name.c_str(), scratch.vx, scratch.vy, "m/s", kWet);
        c.scal((name + "_mag").c_str(), magnitude(scratch.vx, scratch.vy), "m/s", kWet);
      }
    }
    if (q.q3dwavcur) {
      c.scal("udsx", q.udsx, "m", kWet);
      c.scal("udsy", q.udsy, "m", kWet);
    }
  }
  if (run_def.debugmode || od.outvelres) {
    c.scal("Vx_Norm_Res", f.rsu, "none", kWet);
    c.scal("Vy_Norm_Res", f.rsv, "none", kWet);
  }
}

void viscosity_group(OutputCall& c) {
  OUTPUT_BANNER(c.banner, c.t);
  c.scal("Eddy_Viscosity", flow_def.vis, "m^2/s", kWet);
  c.ascii("Eddy_Viscosity", "vis", flow_def.vis);
}

void salinity_group(OutputCall& c) {
  c.scal("Salinity", sal_def.sal, "ppt", kWet);
  c.ascii("Salinity", "sal", sal_def.sal);
}

void wave_group(OutputCall& c) {
  const auto& od = out_def;
  const auto& w = steer_def;
  const auto& f = flow_def;
  const auto& r = roller_def;
  const int nt = grid_def.ncellstot;
  OUTPUT_BANNER(c.banner, c.t);
  c.scal("Wave_Height", w.Whgt, "m", kWet);
  c.scal("Wave_Period", w.Wper, "s", kWet);
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nt; ++i) {
    scratch.wx(i) = w.Whgt(i) * w.wunitx(i);
    scratch.wy(i) = w.Whgt(i) * w.wunity(i);
  }
  c.vec("Wave_Height_Vec", scratch.wx, scratch.wy, "m", kWet);
  if (od.outwavediss) c.scal("Wave_Dissipation", w.Wdiss, "none", kWet);
  if (od.outwavebrk) c.scal("Wave_Breaking", w.Wbrk, "none", kWet);
  if (od.outwaverad) {
    c.vec("Wave_Rad_Str", w.wavestrx, w.wavestry, "none", kWet);
    c.scal("Wave_Rad_Str_Mag", magnitude(w.wavestrx, w.wavestry), "none", kWet);
  }
  if (od.outwaveorb) c.scal("Wave_Bot_Orb_Vel", w.Worb, "m/s", kWet);
  if (od.outwavelen) c.scal("Wave_Length", w.Wlen, "m", kWet);
  if (od.outwavevel) {
    c.vec("Wave_Flux_Velocity", f.us, f.vs, "m/s", kWet);
    if (od.outwavevelmag)
      c.scal("Wave_Flux_Velocity_Magnitude", magnitude(f.us, f.vs), "m/s", kWet);
  }
  if (od.outrollenergy) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nt; ++i) scratch.s(i) = 0.5f * w.Eroller(i);
    c.scal("Roller_Energy", scratch.s, "", kWet);
  }
  if (od.outrollstress) {
    INTPOLATE_WAVFL(r.rollstrx, scratch.rx);
    INTPOLATE_WAVFL(r.rollstry, scratch.ry);
    c.vec("Roller_Stress", scratch.rx, scratch.ry, "m/s", kWet);
  }
  if (od.outrolldiss) {
    INTPOLATE_WAVFL(r.rolldiss, scratch.s);
    c.scal("Roller_Dissipation", scratch.s, "", kWet);
  }
  c.ascii("Wave_Height", "Hs", w.Whgt);
  c.ascii("Wave_Period", "Tp", w.Wper);
  c.ascii_vec("Wave_Vector", "wav", scratch.wx, scratch.wy, "Wave_Height_Vec");
}

void wind_group(OutputCall& c) {
  const auto& od = out_def;
  const auto& w = wind_def;
  const int n = grid_def.ncells;
  const int nt = grid_def.ncellstot;
  if (w.wndfldon || w.metstaon) {
    OUTPUT_BANNER(c.banner, c.t);
    if (w.wndfldkind != 7) {
      c.vec("Wind_Velocity", w.wndx, w.wndy, "m/s", kAll);
      c.ascii_vec("Wind_Velocity", "wind", w.wndx, w.wndy);
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= nt; ++i)
        scratch.s(i) = i <= n ? std::sqrt(w.wndx(i) * w.wndx(i) + w.wndy(i) * w.wndy(i)) : 0.0f;
      c.scal("Wind_Magnitude", scratch.s, "m/s", kAll);
    }
    // The cells hold the stress per unit water density; the datasets give it in N/m^2.
    const float rhow = hydro_def.rhow;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nt; ++i) {
      scratch.vx(i) = rhow * w.tauwindx(i);
      scratch.vy(i) = rhow * w.tauwindy(i);
    }
    if (od.outwindstress) c.vec("Wind_Stress", scratch.vx, scratch.vy, "N/m^2", kAll);
    if (od.outwindstressmag)
      c.scal("Wind_Stress_Magnitude", magnitude(scratch.vx, scratch.vy), "N/m^2", kAll);
  } else if (w.wndcurvon) {
    OUTPUT_BANNER(c.banner, c.t);
    scratch.vx.fill(w.uwcurv);
    scratch.vy.fill(w.vwcurv);
    c.vec("Wind_Velocity", scratch.vx, scratch.vy, "m/s", kAll);
    scratch.s.fill(std::sqrt(w.uwcurv * w.uwcurv + w.vwcurv * w.vwcurv));
    c.scal("Wind_Magnitude", scratch.s, "m/s", kAll);
  }
  if (od.outatmpres) {
    // Pa to mbar
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nt; ++i) scratch.s(i) = w.pressatm(i) / 100.0f;
    c.scal("Atm_Pressure", scratch.s, "mbar", kAll);
  }
}

// Class k of a (cell, class) array is one cell vector and goes out as it is. Column k of a
// (cell, layer) array, and class k of layer l of a (cell, class, layer) array, are gathered into
// the scalar scratch: these arrays keep the layers of a cell together, while a dataset takes one
// class or layer over the cells.
const Array1<float>& scratch_column(const ClassArray<float>& a, int k) { return a.column(k); }
const Array1<float>& scratch_column(const Array2<float>& a, int k) {
  const int n = std::min(a.size(1), scratch.s.size());
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) scratch.s(i) = a(i, k);
  return scratch.s;
}
const Array1<float>& scratch_column(const Array3<float>& a, int k, int l) {
  const int n = std::min(a.size(1), scratch.s.size());
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) scratch.s(i) = a(i, k, l);
  return scratch.s;
}

// Name part of size class k: its two-digit label.
std::string class_label(int k) {
  const auto& labels = SedDef::classlabel;
  if (k >= 1 && k <= static_cast<int>(labels.size()))
    return std::string(labels[static_cast<std::size_t>(k - 1)]);
  return fmt::format("{:02d}", k);
}

void sediment_group(OutputCall& c) {
  const auto& od = out_def;
  const auto& sd = sed_def;
  OUTPUT_BANNER(c.banner, c.t);
  if (od.outconc) c.scal("Concentration", sd.Ct, "kg/m^3", kWet);
  // The formulations of model 3 have no capacity concentration.
  if (sd.isedmodel != 3 && od.outcapac) c.scal("Capacity", sd.Ctstar, "kg/m^3", kWet);
  c.vec("Total_Sediment_Transport", sd.qtx, sd.qty, "kg/m/s", kWet);
  if (od.outfracsusp) c.scal("Fraction_Suspended", sd.fracsus, "none", kWet);
  if (od.outconc) c.ascii("Concentration", "Ct", sd.Ct);
  // The transport follows the capacity switch, under every formulation.
  if (od.outcapac)
    c.ascii_vec("Sediment_Transport", "Qt", sd.qtx, sd.qty, "Total_Sediment_Transport");
  if (sd.wavesedtrans) {
    // The wave-related transport of all classes, along the wave direction: the same
    // quantity as the total transport it is part of.
    const auto& w = steer_def;
    const int n = grid_def.ncells;
    const int nsed = sd.nsed;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) {
      float q = 0.0f;
      for (int k = 1; k <= nsed; ++k) q += sd.Qws(i, k);
      scratch.s(i) = q;
      scratch.vx(i) = q * w.wunitx(i);
      scratch.vy(i) = q * w.wunity(i);
    }
    c.scal("Wave_Sed_Trans_Onshore", scratch.s, "kg/m/s", kWet);
    c.vec("Wave_Sed_Trans", scratch.vx, scratch.vy, "kg/m/s", kWet);
  }
}

void morphology_group(OutputCall& c) {
  const auto& zb = grid_def.zb;
  const auto& change = sed_def.bed_change_since_start;
  const int nt = grid_def.ncellstot;
  OUTPUT_BANNER(c.banner, c.t);
  // Depth below the datum in the scalar scratch, the bed change since the start of the run
  // (erosion negative, the kept change rounded once, not the difference of two rounded beds) in
  // the first vector scratch: both stay for the ASCII datasets.
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nt; ++i) scratch.s(i) = -zb(i);
  c.scal("Depth", scratch.s, "m", kAll);
  if (out_def.outmorph) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nt; ++i) scratch.vx(i) = static_cast<float>(change(i));
    c.scal("Morphology_Change", scratch.vx, "m", kAll);
  }
  c.ascii("Depth", "dep", scratch.s);
  if (out_def.outmorph) c.ascii("Morphology_Change", "dzb", scratch.vx);
}

// Grain diameters in millimetres: the median and the 90th percentile as the bed keeps them,
// the other percentiles the bed composition gives computed now.
void bed_composition_group(OutputCall& c) {
  const auto& sd = sed_def;
  const int n = grid_def.ncells;
  const int nt = grid_def.ncellstot;
  const auto& pct = SedDef::percentiles;
  auto flagged = [&](int p) {
    const auto k = std::find(pct.begin(), pct.end(), p) - pct.begin();
    return sd.pctout[static_cast<std::size_t>(k)];
  };
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nt; ++i) scratch.s(i) = 1000.0f * sd.d50(i);
  c.scal("D50", scratch.s, "mm", kAll);
  if (flagged(90)) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nt; ++i) scratch.s(i) = 1000.0f * sd.d90(i);
    c.scal("D90", scratch.s, "mm", kAll);
  }
  for (int p : pct) {
    if (p == 50 || p == 90 || !flagged(p)) continue;
    SEDPERCENTILE(p, scratch.s);
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) scratch.s(i) *= 1000.0f;
    c.scal(fmt::format("D{:>2}", p).c_str(), scratch.s, "mm", kAll);
  }
}

// Per size class its concentrations, then per bed layer its thickness and its composition.
void sediment_mix_group(OutputCall& c) {
  const auto& sd = sed_def;
  for (int k = 1; k <= sd.nsed; ++k) {
    const std::string label = class_label(k);
    c.scal(("Concentration_" + label).c_str(), scratch_column(sd.Ctk, k), "kg/m^3", kWet);
    if (sd.isedmodel != 3)
      c.scal(("Capacity_" + label).c_str(), scratch_column(sd.Ctkstar, k), "kg/m^3", kWet);
  }
  for (int l = 1; l <= sd.nlay; ++l) {
    const std::string layer = fmt::format(" ({})", l);
    c.scal(("Thickness" + layer).c_str(), scratch_column(sd.db, l), "m", kAll);
    for (int k = 1; k <= sd.nsed; ++k)
      c.scal(("Fraction_" + class_label(k) + layer).c_str(), scratch_column(sd.pbk, k, l), "none",
             kAll);
  }
}

void bed_shear_group(OutputCall& c) { c.scal("Bed_Shear_Stress", fric_def.taub, "Pa", kWet); }

}  // namespace

bool OUTPUT_TIME_CHECK(int n) {
  auto& grp = out_def.outgrp(n);
  if (!grp.on) return false;
  const double t = run_def.timehrs;
  const double half = run_def.dtime / 3600.0 * 0.5;
  if (!grp.checked) {
    // The run's first test: times more than half a step before the model time are past.
    grp.checked = true;
    while (grp.inext <= grp.ntimes && grp.times(grp.inext) < t - half) ++grp.inext;
  }
  if (grp.inext > grp.ntimes || grp.times(grp.inext) > t + half) return false;
  const int first = grp.inext;
  while (grp.inext <= grp.ntimes && grp.times(grp.inext) <= t + half) ++grp.inext;
  if (grp.inext - first > 1 && !grp.merged) {
    grp.merged = true;
    std::string times;
    for (int i = first; i < grp.inext; ++i)
      times += fmt::format("{}{:.4f}", i == first ? "" : ", ", grp.times(i));
    // The times of the group that, at this step length, share the step of an earlier time and
    // are not written, from the ones merged here to the end of the run: the step that writes a
    // time T is the first k with T <= t + k dt + dt/2.
    const double dt = run_def.dtime / 3600.0;
    const double end = run_def.timeend / 3600.0;
    int dropped = 0, listed = 0;
    double first_dropped = 0.0, last_dropped = 0.0;
    long long last_step = -1;
    for (int i = first; i <= grp.ntimes && grp.times(i) <= end + half; ++i) {
      ++listed;
      const long long k =
          std::max(0LL, static_cast<long long>(std::ceil((grp.times(i) - t - half) / dt - 1e-9)));
      if (k == last_step) {
        if (dropped == 0) first_dropped = grp.times(i);
        last_dropped = grp.times(i);
        ++dropped;
      }
      last_step = k;
    }
    warn({fmt::format("WARNING: Output times {} h of output group {} fall within one time step;",
                      times, n),
          fmt::format("         one output is written at {:.4f} h", t),
          fmt::format("         At time steps of {:g} s, {} of the group's {} output times from "
                      "here to the end of the run share the step of an earlier one and are not "
                      "written (the first at {:.4f} h, the last at {:.4f} h)",
                      run_def.dtime, dropped, listed, first_dropped, last_dropped)});
  }
  return true;
}

void OUTPUT_BANNER(bool& done, double t) {
  if (done) return;
  const std::vector<std::string> lines = {"",
                                          fmt::format(" WRITING GLOBAL OUTPUT - {:10.4f} hrs.", t)};
  con_lines(lines);
  diag_append(lines);
  done = true;
}

namespace {

// The schedule: every group whose output time has come, in order.
void write_due_groups(OutputCall& c) {
  scratch.size_to(grid_def.ncellstot);
  c.path = out_def.simlabel + "/";
  c.prefix = run_def.flowpath + run_def.flowname;
  c.t = run_def.timehrs;
  for (int g : {kGrpWse, kGrpVel, kGrpVisc, kGrpSed, kGrpMorph, kGrpSalt, kGrpWave, kGrpWind,
                kGrpBedComp, kGrpSedFrac, kGrpBedShear}) {
    if (!OUTPUT_TIME_CHECK(g)) continue;
    c.file = out_def.outgrp(g).file;
    switch (g) {
      case kGrpWse:
        water_level_group(c);
        break;
      case kGrpVel:
        velocity_group(c);
        break;
      case kGrpVisc:
        viscosity_group(c);
        break;
      case kGrpSalt:
        salinity_group(c);
        break;
      case kGrpWave:
        wave_group(c);
        break;
      case kGrpWind:
        wind_group(c);
        break;
      case kGrpSed:
        sediment_group(c);
        break;
      case kGrpMorph:
        morphology_group(c);
        break;
      case kGrpBedComp:
        bed_composition_group(c);
        break;
      case kGrpSedFrac:
        sediment_mix_group(c);
        break;
      case kGrpBedShear:
        bed_shear_group(c);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void GLOBAL_OUTPUT_WRITE() {
  OutputCall c;
  write_due_groups(c);
}

// A hot start at the last output time of the earlier run does not write that time again, but
// an earlier run that stopped while writing it (killed between two datasets) left the rest of
// that time's datasets out: they are written now, from the state of the same time.
void GLOBAL_OUTPUT_COMPLETE() {
  if (hot_def.coldstart || std::fabs(run_def.timehrs - hot_def.hottime) > kSameTime) return;
  OutputCall c;
  c.completing = true;
  c.banner = true;  // no banner for the datasets already written
  write_due_groups(c);
  if (c.places.empty()) return;
  std::vector<std::string> lines = {
      "",
      fmt::format(" Completing the output at {:.4f} hrs left unfinished by the earlier run:", c.t)};
  for (const auto& p : c.places) lines.push_back("   " + p);
  report(lines);
}

}  // namespace zor
