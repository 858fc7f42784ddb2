// Forcing of the boundaries of kinds 1..6 once their strings are resolved:
//   flux         inflow direction in the grid frame (derived from the middle cell's open face
//                when not given) and the flux in m^3/s for the whole boundary;
//   tidal        constituent speeds, nodal factors and equilibrium arguments of the start
//                year, the level gradient term and the phase lag along the string;
//   levels       series read and smoothed, per-cell arrays.
// The middle cell of a string is cells(max(1, n/2)).
#include <fmt/format.h>

#include <cmath>
#include <numbers>

#include "base/fatal.h"
#include "boundary/feature.h"
#include "flow/hydro_def.h"
#include "forcing/feature.h"
#include "forcing/tidal_constituents.h"
#include "grid/grid_def.h"
#include "solvers/series_lib.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

int middle(int n) { return std::max(1, n / 2); }

void zeros(Array1<float>& a, int n) { a.resize(n, 0.0f); }

// Card gradients (global frame) turned into the grid frame.
void gradients_to_grid(float& gx, float& gy) {
  const float a = grid_def.gridangle * kDegToRad;
  const float x = gx * std::cos(a) + gy * std::sin(a);
  const float y = gy * std::cos(a) - gx * std::sin(a);
  gx = x;
  gy = y;
}

// gradx dx + grady dy of each string cell from the middle cell.
void gradient_term(const bnd_string_fields& r, float gx, float gy, Array1<float>& term) {
  const int m = r.cells(middle(r.ncells));
  for (int j = 1; j <= r.ncells; ++j) {
    const int c = r.cells(j);
    term(j) = gx * static_cast<float>(centre_x(c) - centre_x(m)) +
              gy * static_cast<float>(centre_y(c) - centre_y(m));
  }
}

// Smooths each column (time series of one cell) of a (time, cell) table.
void smooth_columns(int iter, int& width, int npts, int ncells, Array2<float>& v) {
  Array1<float> col(npts);
  for (int j = 1; j <= ncells; ++j) {
    for (int t = 1; t <= npts; ++t) col(t) = v(t, j);
    int w = width;
    SMOOTH_SCALAR_SERIES(iter, w, npts, col);
    for (int t = 1; t <= npts; ++t) v(t, j) = col(t);
    if (j == ncells) width = w;
  }
}

std::string name_of(const bnd_string_fields& r) {
  return fmt::format("  Boundary ID file: {}  ID: {}", trim_trailing(r.bidfile), r.id);
}

}  // namespace

float bnd_card_direction(float value) {
  float d = 90.0f - grid_def.gridangle - value;
  if (d < 0.0f) {
    d += 360.0f;
  } else if (d > 360.0f) {
    d -= 360.0f;
  }
  return d;
}

void BND_FLUX_SETUP(flux_bnd_type& r) {
  const auto& g = grid_def;
  if (r.ncells > 0) {
    const int jm = middle(r.ncells);
    const int c = r.cells(jm), f = r.faces(jm);
    if (r.inflowdir < -900.0f) {
      // At right angles to the middle cell's open face, into the domain. Face directions exist
      // on Cartesian and telescoping grids only; elsewhere the face's outward normal turned
      // round (the line from the face centre to the cell centre leans off it on a triangle).
      if (r.strtype == 1 && !g.is_mesh()) {
        r.inflowdir = static_cast<float>(4 - g.idirface(c, f)) * 90.0f;
      } else {
        r.inflowdir = std::atan2(g.fny(c, f), g.fnx(c, f)) * kRadToDeg - 180.0f;
      }
    } else {
      r.inflowdir = bnd_card_direction(r.inflowdir);
      // A given direction must lead into the domain: against the mean outward normal of the
      // string's open faces. One along the boundary would carry no discharge across it.
      const float a = r.inflowdir * kDegToRad;
      double along = 0.0;
      for (int j = 1; j <= r.ncells; ++j)
        along += g.fnx(r.cells(j), r.faces(j)) * std::cos(a) +
                 g.fny(r.cells(j), r.faces(j)) * std::sin(a);
      if (along > -1.0e-3 * r.ncells)
        fatal_stop({"ERROR: The inflow direction of a flux boundary does not point into the domain",
                    name_of(r),
                    fmt::format("  Inflow direction in the grid frame: {} deg", r.inflowdir)});
    }
  }
  float factor = 1.0f;
  if (r.units == 0) {
    factor = static_cast<float>(r.ncells);
  } else if (r.units == 2) {
    factor = 0.028316848f;
  }
  if (r.fluxtype == 2) {
    FLUX_TSERIES_READ(r.datafile, r.datapath, r.npts, r.times, r.values);
    if (r.smoothiter > 0 && r.smoothwidth > 0)
      SMOOTH_SCALAR_SERIES(r.smoothiter, r.smoothwidth, r.npts, r.values);
    for (int k = 1; k <= r.npts; ++k) r.values(k) *= factor;
  } else {
    r.fluxconst *= factor;
  }
}

void BND_TIDAL_SETUP(tidal_bnd_type& r) {
  const auto& g = grid_def;
  const int n = r.ncells;
  if (n < 3) r.adjust = false;
  zeros(r.eta0, n);
  zeros(r.wsebc, n);
  zeros(r.gradterm, n);
  if (r.adjust) zeros(r.wseadj, n);
  r.lag.resize(std::max(n, 0), std::max(r.ncons, 0), 0.0);

  // Tidal constituents: speed, nodal factor and equilibrium argument of the start year.
  if (r.tidal && r.ncons > 0) {
    // Nodal factors and equilibrium arguments belong to a year: without a start date the
    // phases would be those of no year at all.
    if (run_def.iyrstart == 0)
      fatal_stop({"ERROR: Tidal constituents need the start date of the run", name_of(r),
                  "  Give it with the card STARTING_DATE_TIME"});
    Array1<std::string> names;
    Array1<float> speeds, nodal, eqarg;
    Array1<int> species;
    TIDAL_CONSTITUENTS(run_def.iyrstart, names, speeds, species, nodal, eqarg);
    for (int k = 1; k <= r.ncons; ++k) {
      const int t = tidecon_index(r.conname(k));
      r.speed(k) = static_cast<double>(speeds(t)) * kDegToRadD;
      r.nodalf(k) = nodal(t);
      r.eqarg(k) = static_cast<double>(eqarg(t)) * kDegToRadD;
    }
  }
  gradients_to_grid(r.gradx, r.grady);
  if (r.incdir > -900.0) r.incdir = bnd_card_direction(static_cast<float>(r.incdir)) * kDegToRadD;
  if (n < 1) return;

  const double theta = r.incdir;
  double hbar = 0.0;
  if (theta > -900.0) {
    for (int j = 1; j <= n; ++j) hbar += r.offset - g.zb(r.cells(j));
    hbar /= n;
    const double hmin = hydro_def.hmin;
    if (hbar < hmin) {
      warn(
          {"WARNING: The mean depth along a tidal boundary is below the drying depth", name_of(r),
           fmt::format("  Mean depth {} m; the phase lag along the string uses {} m", hbar, hmin)});
      hbar = hmin;
    }
  }
  gradient_term(r, r.gradx, r.grady, r.gradterm);
  if (theta <= -900.0) return;
  const int m = r.cells(middle(n));
  const double celerity = std::sqrt(kGravD * hbar);
  for (int j = 1; j <= n; ++j) {
    const int c = r.cells(j);
    const double dx = centre_x(c) - centre_x(m), dy = centre_y(c) - centre_y(m);
    const double s = (dx * std::cos(theta) + dy * std::sin(theta)) / celerity / 3600.0;
    for (int k = 1; k <= r.ncons; ++k) r.lag(j, k) += r.speed(k) * s;
  }
}

void BND_WSE_SETUP(wse_bnd_type& r) {
  const int n = r.ncells;
  if (n < 3) r.adjust = false;
  if (!trim_trailing(r.datafile).empty()) {
    WSE_TSERIES_READ(r.datafile, r.datapath, r.npts, r.times, r.values);
    if (r.smoothiter > 0 && r.smoothwidth > 0)
      SMOOTH_SCALAR_SERIES(r.smoothiter, r.smoothwidth, r.npts, r.values);
  }
  zeros(r.eta0, n);
  zeros(r.wsebc, n);
  zeros(r.gradterm, n);
  if (r.adjust) zeros(r.wseadj, n);
  gradients_to_grid(r.gradx, r.grady);
  if (n > 0 && (std::fabs(r.gradx) > 1.0e-20f || std::fabs(r.grady) > 1.0e-20f))
    gradient_term(r, r.gradx, r.grady, r.gradterm);
}

void BND_MWSE_SETUP(mwse_bnd_type& r) {
  WSE_DSET_BND_READ(r.wsefile, r.wsepath, r.ncells, r.cells, r.npts, r.times, r.values);
  if (r.smoothiter > 0 && r.smoothwidth > 0 && r.ncells > 0)
    smooth_columns(r.smoothiter, r.smoothwidth, r.npts, r.ncells, r.values);
  zeros(r.wsebc, r.ncells);
  zeros(r.eta0, r.ncells);
}

void BND_MWSEVEL_SETUP(mwsevel_bnd_type& r) {
  WSE_DSET_BND_READ(r.wsefile, r.wsepath, r.ncells, r.cells, r.npts, r.times, r.wsevalues);
  MULTI_WSEVEL_READ(r.velfile, r.velpath, r.ncells, r.cells, r.npts, r.times, r.uvalues, r.vvalues,
                    r.wsefile);
  if (r.smoothiter > 0 && r.smoothwidth > 0 && r.ncells > 0) {
    int w = r.smoothwidth;
    smooth_columns(r.smoothiter, w, r.npts, r.ncells, r.wsevalues);
    w = r.smoothwidth;
    smooth_columns(r.smoothiter, w, r.npts, r.ncells, r.uvalues);
    w = r.smoothwidth;
    smooth_columns(r.smoothiter, w, r.npts, r.ncells, r.vvalues);
    r.smoothwidth = w;
  }
  const int n = r.ncells;
  zeros(r.wsebc, n);
  zeros(r.eta0, n);
  zeros(r.ubc, n);
  zeros(r.ubc0, n);
  zeros(r.vbc, n);
  zeros(r.vbc0, n);
}

void BND_XSHORE_SETUP(xshore_bnd_type& r) {
  zeros(r.xswse, r.ncells);
  zeros(r.xsu, r.ncells);
  zeros(r.xsv, r.ncells);
  r.levelface.resize(r.ncells, 0);
}

}  // namespace zor
