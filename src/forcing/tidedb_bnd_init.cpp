// Set-up of a tidal-database boundary: the string cells are placed in the database's
// coordinates, the named database is read at them, its constituents are matched with the
// constituent table of the start year (nodal factors, equilibrium arguments, speeds checked
// against the table), amplitudes and phases are smoothed along the string when asked, and the
// angles are left in radians for the per-step evaluation
//   eta = offset + sum_k f_k A_k cos(omega_k (t + t0) + V_k - g_k).
#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <string>
#include <type_traits>

#include "base/console.h"
#include "base/fatal.h"
#include "forcing/nest.h"
#include "forcing/tidal_constituents.h"
#include "forcing/tidedb.h"
#include "grid/grid_def.h"
#include "grid/proj_def.h"
#include "solvers/series_lib.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// Largest difference, deg/h, between a database speed and the table speed of its constituent.
constexpr double kSpeedTolerance = 0.0001;

enum class DbFamily { adcirc, grid };

DbFamily database_family(const std::string& dbname) {
  if (dbname.starts_with("EC2001") || dbname.starts_with("ENPAC2003")) return DbFamily::adcirc;
  if (dbname.starts_with("LEPROVOST") || dbname.starts_with("FES")) return DbFamily::grid;
  if (dbname.starts_with("TPXO"))
    fatal_stop({"ERROR: Tidal database TPXO is not supported"}, ToDiag::no);
  fatal_stop({fmt::format("ERROR: Unknown tidal database name \"{}\"", trim_trailing(dbname)),
              "  Known names begin with EC2001, ENPAC2003, LEPROVOST, FES95 or FES2004",
              "  Give one with the NAME card of the TIDAL_DATABASE block"},
             ToDiag::no, "");
}

// No projection block in the sub-block: the database is taken as geographic NAD83 degrees.
void default_database_projection(proj_type& proj) {
  if (proj.hdatum != kDatumLocal) return;
  con_lines({"WARNING: Tidal Database Horizontal Projection not specified",
             " Assuming Projection: Geographic, NAD83, degrees"});
  PROJ_DEFAULTS(proj);
  proj.hdatum = kDatumNad83;
  proj.hsystem = kSysGeographic;
  proj.hunits = kUnitDegrees;
}

// The grid databases' constituents are chosen by the CONSTITUENTS names and take their speeds
// from the table: a name the table does not know would have no speed at all.
void check_grid_database_names(const std::string& dbname, int ntc,
                               const Array1<std::string>& tcnames) {
  for (int k = 1; k <= ntc; ++k) {
    const std::string name{trim_trailing(tcnames(k))};
    if (name == "STEADY" || tidecon_index(name) > 0) continue;
    fatal_stop({fmt::format("ERROR: Constituent {} is not known to the model", name),
                fmt::format("  The {} tidal database gives no speed for it; remove it from the "
                            "CONSTITUENTS card",
                            trim_trailing(dbname))},
               ToDiag::no);
  }
}

// Smooths one constituent's (amplitude, phase) series along the string; phases in radians.
void smooth_constituent(int niter, int& width, int n, Array2<float>& amp, Array2<double>& phase,
                        int k) {
  Array1<float> mag(n), dir(n);
  for (int j = 1; j <= n; ++j) {
    mag(j) = amp(j, k);
    dir(j) = static_cast<float>(phase(j, k));
  }
  SMOOTH_VECTOR_SERIES(niter, width, n, mag, dir);
  for (int j = 1; j <= n; ++j) {
    amp(j, k) = mag(j);
    phase(j, k) = dir(j);
  }
}

void phases_to_radians(Array2<double>& phase, int n, int ncons) {
  for (int k = 1; k <= ncons; ++k)
    for (int j = 1; j <= n; ++j) phase(j, k) *= kDegToRadD;
}

template <class Rec>
void tidedb_bnd_init(Rec& r) {
  constexpr bool currents = std::is_same_v<Rec, tdb_wsevel_bnd_type>;
  const int n = r.ncells;

  // Constituent table of the start year: without a start date the phases would be those of
  // no year at all.
  if (run_def.iyrstart == 0)
    fatal_stop({"ERROR: Tidal-database boundaries need the start date of the run",
                fmt::format("  Tidal database: {}  Boundary ID file: {}", trim_trailing(r.dbname),
                            trim_trailing(r.bidfile)),
                "  Give it with the card STARTING_DATE_TIME"},
               ToDiag::no);
  Array1<std::string> tnames;
  Array1<float> tspeed, tnodal, teqarg;
  Array1<int> species;
  TIDAL_CONSTITUENTS(run_def.iyrstart, tnames, tspeed, species, tnodal, teqarg);

  // The string cells in the database's coordinates; the record keeps the grid's.
  default_database_projection(r.proj);
  Array1<float> x(n), y(n);
  for (int j = 1; j <= n; ++j) {
    x(j) = r.xbnd(j);
    y(j) = r.ybnd(j);
  }
  if (n > 0) PROJ_CONVERT(grid_def.gridproj, r.proj, x, y);

  const DbFamily family = database_family(r.dbname);
  r.ncons = 0;
  if (family == DbFamily::adcirc) {
    if constexpr (currents)
      TIDEDB_ADCIRC(r.dbname, r.dbpath, n, x, y, r.ntc, r.tcnames, r.ncons, r.conname, r.speed,
                    r.amp, r.phase, &r.uamp, &r.uphase, &r.vamp, &r.vphase);
    else
      TIDEDB_ADCIRC(r.dbname, r.dbpath, n, x, y, r.ntc, r.tcnames, r.ncons, r.conname, r.speed,
                    r.amp, r.phase);
  } else {
    check_grid_database_names(r.dbname, r.ntc, r.tcnames);
    TIDEDB_SELECT(r.dbname, r.dbpath, n, x, y, r.ntc, r.tcnames, r.ncons, r.conname, r.amp,
                  r.phase);
    r.speed.resize(r.ncons, -1.0);  // taken from the table below
  }

  // Matching with the table, nodal factors, equilibrium arguments and speeds.
  r.nodalf.resize(r.ncons, 1.0f);
  r.eqarg.resize(r.ncons, 0.0);
  for (int k = 1; k <= r.ncons; ++k) {
    const std::string name{trim_trailing(r.conname(k))};
    const int i = tidecon_index(name);
    if (i < 1) {
      if (name != "STEADY")
        con_lines({fmt::format("WARNING: Constituent {} not found", name),
                   fmt::format("Speed: {}", static_cast<float>(r.speed(k))),
                   "Setting nodal factor to 1.0", "Setting equilibrium argument to 0.0"});
      // The mean level of a database without speeds does not oscillate.
      else if (r.speed(k) < 0.0)
        r.speed(k) = 0.0;
      continue;
    }
    r.nodalf(k) = tnodal(i);
    r.eqarg(k) = teqarg(i);
    const double table_speed = tspeed(i);
    if (r.speed(k) < 0.0) {
      r.speed(k) = table_speed;
    } else if (std::abs(r.speed(k) - table_speed) > kSpeedTolerance) {
      fatal_stop({"ERROR: Invalide Constituent Speed found in Tidal Database",
                  fmt::format(" Constituent Name: {:<6}", name),
                  fmt::format(" Tidal Database Speed: {}", static_cast<float>(r.speed(k))),
                  fmt::format(" Actual Speed: {}", tspeed(i))},
                 ToDiag::no, "");
    }
  }

  // Angles to radians.
  for (int k = 1; k <= r.ncons; ++k) {
    r.eqarg(k) *= kDegToRadD;
    r.speed(k) *= kDegToRadD;
  }
  phases_to_radians(r.phase, n, r.ncons);

  const bool smooth = r.smoothiter >= 1 && r.smoothwidth >= 3 && r.ncons >= 1;
  if (smooth)
    for (int k = 1; k <= r.ncons; ++k)
      smooth_constituent(r.smoothiter, r.smoothwidth, n, r.amp, r.phase, k);

  if constexpr (currents) {
    r.vecangle = static_cast<float>(grid_def.gridangle * kDegToRadD);
    if (r.ncons == 0) return;
    phases_to_radians(r.uphase, n, r.ncons);
    phases_to_radians(r.vphase, n, r.ncons);
    if (smooth)
      for (int k = 1; k <= r.ncons; ++k) {
        smooth_constituent(r.smoothiter, r.smoothwidth, n, r.uamp, r.uphase, k);
        smooth_constituent(r.smoothiter, r.smoothwidth, n, r.vamp, r.vphase, k);
      }
  }
}

}  // namespace

void TIDEDB_BND_INIT(tdb_wse_bnd_type& r) { tidedb_bnd_init(r); }
void TIDEDB_BND_INIT(tdb_wsevel_bnd_type& r) { tidedb_bnd_init(r); }

}  // namespace zor
