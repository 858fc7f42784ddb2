// Start-up of the flow model once the grid exists: water properties, ramp and time counters,
// the flow arrays and the first wet and dry state, the Coriolis field, the eddy-viscosity
// constants, the iteration counts of the selected linear solver and the thread count.
#include <fmt/format.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "flow/feature.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "plov/plov_binding.h"
#include "solvers/solver_def.h"
#include "util/feature.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/water_lib.h"

namespace zor {

namespace {

// Salinity bounds of the density inversion (ppt).
constexpr float kSalMax = 42.0f;

std::string fmt_real(float v) { return fmt::format("{:g}", v); }

// The salinity that gives the density rho at the water temperature, kept within fresh water
// and 42 ppt: a density at or below that of fresh water has no salinity of its own.
void salinity_from_given_density() {
  auto& hd = hydro_def;
  const float fresh = DENSITY_EOS80(hd.watertemp, 0.0f);
  const float salt = DENSITY_EOS80(hd.watertemp, kSalMax);
  if (!(hd.rhow > fresh)) {
    hd.watersal = 0.0f;
    warn({" WARNING: Water density " + fmt_real(hd.rhow) + " kg/m^3 is not above fresh water (" +
              fmt_real(fresh) + " kg/m^3) at " + fmt_real(hd.watertemp) + " deg C",
          "  Water salinity set to 0 ppt"});
    return;
  }
  if (!(hd.rhow < salt)) {
    hd.watersal = kSalMax;
    warn({" WARNING: Water density " + fmt_real(hd.rhow) + " kg/m^3 is above that of " +
              fmt_real(kSalMax) + " ppt sea water at " + fmt_real(hd.watertemp) + " deg C",
          "  Water salinity set to 42 ppt"});
    return;
  }
  const float s = salinity_from_density(hd.watertemp, hd.rhow);
  hd.watersal = std::isfinite(s) ? std::clamp(s, 0.0f, kSalMax) : 35.0f;
}

// Density and viscosity of the water from its temperature and salinity, unless given.
void water_properties() {
  auto& hd = hydro_def;
  switch (hd.irhow) {
    case 0:
      salinity_from_given_density();
      break;
    case 1:
      hd.rhow = DENSITY_ECKART(hd.watertemp, hd.watersal);
      break;
    case 3:
      hd.rhow = DENSITY_EOS80_B(hd.watertemp, hd.watersal);
      break;
    default:
      hd.rhow = DENSITY_EOS80(hd.watertemp, hd.watersal);
      break;
  }
  if (hd.iviscos == 1)
    hd.viscos = VISCOSITY_KINEMATIC(hd.watertemp);
  else if (hd.iviscos == 2)
    hd.viscos = VISCOSITY_DYNAMIC_SEAWATER(hd.watertemp, hd.watersal) / hd.rhow;
}

// Coriolis parameter f = 2 Omega sin(lat) at the reference latitude; on the beta-plane it
// varies linearly northward: f(y) = f0 + beta (y - y0), beta = 2 Omega cos(lat) / R.
void coriolis_field() {
  constexpr double two_omega = 1.4544411e-4;  // 1/s
  constexpr double earth_radius = 6371000.0;  // m
  auto& hd = hydro_def;
  const auto& g = grid_def;
  auto& fc = flow_def.fc;
  const int n = std::max(g.ncellstot, 0);
  hd.fcoriolis = static_cast<float>(two_omega * std::sin(g.avglat * kDegToRadD));
  fc.resize(n, hd.fcoriolis);
  if (hd.icoriolis != 2) return;

  hd.betacoriolis = static_cast<float>(two_omega * std::cos(g.avglat * kDegToRadD) / earth_radius);
  const auto& yn = (g.ncellsreg > 0 && g.yglobal.size() >= n) ? g.yglobal : g.y;
  double y0 = 0.0;
  for (int i = 1; i <= g.ncells; ++i) y0 += yn(i);
  if (g.ncells > 0) y0 /= g.ncells;
  for (int i = 1; i <= n; ++i)
    fc(i) = static_cast<float>(hd.fcoriolis + hd.betacoriolis * (yn(i) - y0));
}

struct IterationDefaults {
  int niter[5];
  int cells_per_extra;  // maxit = ncells / cells_per_extra + base; 0: not changed
  int base;
};

// Inner iterations per equation (p', u, v, sediment, salinity) and the outer-iteration limit
// by solver type (ADI .. ICCGSTAB).
constexpr IterationDefaults kIterationDefaults[9] = {
    {{40, 10, 10, 10, 10}, 0, 0},     {{100, 30, 30, 15, 15}, 5000, 30},
    {{80, 20, 20, 15, 15}, 5000, 30}, {{15, 5, 5, 5, 5}, 10000, 20},
    {{20, 5, 5, 3, 3}, 10000, 20},    {{20, 5, 5, 3, 3}, 10000, 20},
    {{30, 7, 7, 5, 5}, 10000, 20},    {{30, 7, 7, 5, 5}, 10000, 20},
    {{30, 10, 10, 3, 3}, 10000, 20},
};

void iteration_counts() {
  auto& r = run_def;
  auto& sd = solver_def;
  const int t = std::clamp(sd.solvertype, 0, 8);
  const auto& d = kIterationDefaults[t];
  for (int k = 1; k <= 5; ++k)
    if (sd.niterslvset(k) == 0) sd.niterslv(k) = d.niter[k - 1];
  if (r.maxitset == 0 && d.cells_per_extra > 0)
    r.maxit = grid_def.ncells / d.cells_per_extra + d.base;
  for (int k = 1; k <= 5; ++k) sd.niterslvset(k) = sd.niterslv(k);
  r.maxitset = r.maxit;
}

bool uses_cell_latitudes() {
  std::string p = grid_def.cellatpath;
  p.erase(0, p.find_first_not_of(' '));
  p.erase(p.find_last_not_of(' ') + 1);
  return !p.empty() && p != "NONE";
}

}  // namespace

void HYDRO_INIT() {
  auto& r = run_def;
  auto& hd = hydro_def;
  auto& f = flow_def;
  const auto& g = grid_def;

  hydro_duration_check();
  water_properties();

  // The ramp lasts at least one time step.
  r.ramp = 1.0f;
  if (r.dtime > 0.0) {
    r.rampdur = std::max(r.rampdur, r.dtime / 3600.0);
    if (static_cast<long>(r.rampdur * 3600.0 / r.dtime) > 1)
      r.ramp = COS_RAMP(static_cast<float>(r.timehrs), static_cast<float>(r.rampdur));
  }
  // The model clock counts from the start time of the run.
  set_model_time_units(0);
  r.ndtred = r.recalc_halvings = r.ntime = r.ndtsame = 0;
  r.ntlev = (r.wtsch > 1.0e-4f && r.isolscheme == 0) ? 2 : 1;

  HYDRO_ALLOC();

  if (g.is_mesh()) hd.narrowchan = true;
  if (!hd.narrowchan) {
    hd.hmin5 = 5.0f * hd.hmin;
    hd.hmin2 = 2.0f * hd.hmin;
  }

  FLOW_WETDRY();
  f.u1 = f.u;
  f.v1 = f.v;
  f.p1 = f.p;
  f.h1 = f.h;
  // No memory of a last change yet (a restart group brings its span).
  hd.tlspan = 0.0;
  hd.tlshare = 1.0f;
  hd.tlkept = hd.tlmoved = false;
  if (r.ntlev == 2) {
    f.u2 = f.u1;
    f.v2 = f.v1;
    f.p2 = f.p1;
    f.h2 = f.h1;
    hd.ctl = 1.0f + 0.5f * r.wtsch;
    hd.ctl1 = 1.0f + r.wtsch;
    hd.ctl2 = 0.5f * r.wtsch;
  }

  if (uses_cell_latitudes()) {
    f.lat.resize(std::max(g.ncellstot, 0), 0.0f);
    LATITUDES_READ();
    f.lat.clear();
  }
  coriolis_field();

  hd.cvisharea = hd.cvishor * hd.cvishor * g.areaavg;
  hd.cvisharea2 = hd.cvisharea * hd.cvisharea;
  // The sub-grid and mixing-length models need a horizontal coefficient.
  if (hd.iturb >= 3 && hd.cvishor < 1.0e-6f) hd.iturb = 2;

  iteration_counts();

  r.rmsres.fill(0.0f);
  r.rmsresfirst.fill(1.0e10f);
  r.convstat = 1;
  if (r.nthreads > 0) omp_set_num_threads(r.nthreads);
  SOLVER_WORK_ALLOC();  // the factorisation keeps work for each thread of the run

  for (auto* a : {&f.us, &f.vs}) a->resize(std::max(g.ncellstot, 0), 0.0f);
  if (g.ncellsjnt == 0 && !g.is_mesh()) f.skewcor = false;
}

void LATITUDES_READ() {
  auto& g = grid_def;
  auto& lat = flow_def.lat;
  const std::string& file = run_def.mpfile;
  // The latitudes always come from the model parameter file; only the dataset's group is
  // taken from the card.
  if (!g.cellatfile.empty() && std::filesystem::path(g.cellatfile).lexically_normal() !=
                                   std::filesystem::path(file).lexically_normal())
    warn({" WARNING: CELL_LATITUDES names the file " + g.cellatfile,
          "  The latitudes are read from the model parameter file " + file});

  const std::string& path = g.cellatpath;
  const auto slash = path.find_last_of('/');
  const std::string group = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const int nfull = std::max(g.ncellsfull, 0);
  std::vector<float> work(static_cast<std::size_t>(nfull), 0.0f);

  hid_t fid = -1, gid = -1, ostat = -1;
  int status = -1;
  PV_OPEN_FILE(file, 1, fid, ostat);
  register_input_file(file);
  if (ostat >= 0) {
    PV_OPEN_GROUP(fid, group, gid, ostat);
    if (ostat >= 0) PV_READ_PROPERTY_FLOAT(gid, "Lats", nfull, work, status);
    int cstat = 0;
    if (gid >= 0) PV_CLOSE_GROUP(gid, cstat);
    PV_CLOSE_FILE(fid, cstat);
  }
  if (ostat < 0 || status < 0) {
    con_line(" Error reading all Latitudes - setting latitude to zero.");
    diag_append({" Error reading all Latitudes - setting latitude to zero.", "  File: " + file,
                 "  Path: " + group + "Lats"});
    g.avglat = 0.0f;
    std::fill(work.begin(), work.end(), 0.0f);
  }

  // The first cell of the file carries the value of the second.
  if (nfull >= 2) work[0] = work[1];
  // A latitude lies between the poles; only the entries of active cells are taken.
  check_read_values(work, 1, kLatitudes, file, "property " + group + "Lats", full_grid_active());
  for (int k = 1; k <= nfull && k <= g.idactive.ubound(); ++k)
    if (g.idactive(k) != 0) lat(g.idactive(k)) = work[static_cast<std::size_t>(k - 1)];
  double sum = 0.0;
  for (int i = 1; i <= g.ncells; ++i) sum += lat(i);
  g.avglat = g.ncells > 0 ? static_cast<float>(sum / g.ncells) : 0.0f;
}

}  // namespace zor
