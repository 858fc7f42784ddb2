// The hydrodynamic defaults and the cards read so far, and the hydrodynamic summary (not
// printed yet).
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/date_lib.h"
#include "util/feature.h"
#include "util/list_read.h"
#include "util/run_def.h"

namespace zor {

// Value-initialises hydro_def and flow_def as a whole, but resets run_def field by field, so
// run_def members not listed here, such as the start date, keep what they held. HYDRO_CARDS then
// overwrites single settings, so this has to run before the cards are read or it would discard
// them.
void HYDRO_DEFAULTS() {
  hydro_def = HydroDef{};
  flow_def = FlowDef{};
  // A fresh RunDef supplies the struct's own initial values, so those defaults are kept in one
  // place.
  const RunDef d{};
  auto& r = run_def;
  r.dtime = r.dtime0 = r.dtime1 = 0.0;
  r.durationhrs = 0.0;
  r.timeend = 0.0;
  r.timestart = 0.0;
  r.rampdur = 0.0;
  r.ramp = 0.0f;
  r.nspinup = 0;
  r.predcor = d.predcor;
  r.isolscheme = d.isolscheme;
  r.iriemann = d.iriemann;
  r.exporder = d.exporder;
  // Lies outside the 0 to 1 range that the cards store, so an unset weight can be told from a
  // chosen one.
  r.wtsch = -1.0f;
  // COEFSOURCESINK_PP takes 1 as the two-level scheme, with weight c = 1 on the storage term.
  r.ntlev = 1;
  r.maxit = r.maxitset = 0;
  r.iterprint = 10;
  // PVFC keeps 1 - 0.8 = 0.2 of the pressure correction as the starting value of the next solve.
  r.relaxpvfc = 0.8f;
  r.respmax = d.respmax;
  r.resptarget = d.resptarget;
  r.respmin = d.respmin;
  r.resvmax = d.resvmax;
  r.resvtarget = d.resvtarget;
  r.resvmin = d.resvmin;
  r.respnorm = d.respnorm;
  r.resvnorm = d.resvnorm;
  r.respstag = d.respstag;
  r.resvstag = d.resvstag;
  r.velmax = 10.0f;
  r.wsemax = 9.81f * 20.0f;
  r.nthreads = 1;
  r.maxthreads = 0;
  r.makeflow1d = 0;
  r.debugmode = false;
  r.rmsres.fill(0.0f);
}

// The time settings of the flow model: time step, start date, duration, ramp, spin-up, target
// residual, time scheme, water ponding and debug mode.
void HYDRO_CARDS(const std::string& card, bool& found) {
  auto& r = run_def;
  // Set in advance and cleared only by the final else, so a known card counts as found even when
  // its value cannot be read.
  found = true;
  int status = 0;
  const std::string& line = card_current_line();
  // A card "KEYWORD value" read as a list; an unreadable value leaves the setting unchanged.
  auto read_one = [&](auto& value) {
    std::string word;
    // The list is read into a copy, which is stored only when list_read returns 0.
    auto v = value;
    if (list_read(line, {&word, &v}) == 0)
      value = v;
    else
      warn({"WARNING: Could not read value for card " + card});
  };
  if (card == "HYDRO_TIMESTEP") {
    CARD_VALUE_UNITS("sec", "sec", r.dtime, status);
    // Returning here leaves dtime0 and dtime1 as they were.
    if (status == 1) return;
    // Zero and negative steps are caught here too; a step of 0.5 passes and only draws the warning
    // below.
    if (r.dtime < 1.0e-6) {
      const std::string v = fmt::format(" {}", r.dtime);
      fatal_stop({" ERROR: Invalid time step:", v}, ToDiag::yes, "  Press any key to continue.");
    }
    if (r.dtime < 1.0) {
      con_lines({" WARNING: Extremely small time step for implicit scheme",
                 fmt::format(" {}", r.dtime), "  Press any key to continue."});
      diag_append({" WARNING: Extremely small time step for implicit scheme"});
    }
    r.dtime0 = r.dtime1 = r.dtime;
  } else if (card == "STARTING_DATE_TIME") {
    CARD_DATETIME(r.iyrstart, r.imostart, r.idaystart, r.ihrstart, r.iminstart, r.isecstart);
    // Day number of the start, its hours, and the hours since 1 January of the start year.
    r.jdaystart = DATE_TIME_TO_JULIAN(r.iyrstart, r.imostart, r.idaystart, r.ihrstart, r.iminstart,
                                      r.isecstart);
    r.jhrsstart = 24.0 * r.jdaystart;
    r.tstartyrhrs = r.jhrsstart - 24.0 * JULIAN_DAY(r.iyrstart, 1, 1);
    // Counts whole days elapsed, so 1 January is day 0: 30 hours give 30/24 = 1.25, cut to 1.
    r.doystart = static_cast<int>(r.tstartyrhrs / 24.0);
  } else if (card == "DURATION_RUN" || card == "SIMULATION_DURATION") {
    CARD_VALUE_UNITS("hrs", "hrs", r.durationhrs, status);
    // The duration is in hours and timeend in seconds: 48 hours give 172800.
    r.timeend = 3600.0 * r.durationhrs;
  } else if (card == "DURATION_RAMP" || card == "RAMP_DURATION") {
    CARD_VALUE_UNITS("days", "hrs", r.rampdur, status);
  } else if (card == "SPIN_UP_ITERATIONS" || card == "SPINUP_ITERATIONS") {
    read_one(r.nspinup);
  } else if (card == "PRESSURE_TARGET_RESIDUAL") {
    read_one(r.resptarget);
  } else if (card == "TEMPORAL_SCHEME" || card == "IMPLICIT_SCHEME") {
    std::string word, scheme;
    list_read(line, {&word, &scheme});
    // Only the exact word THREE-LEVEL gives 1; any other word, or none, gives 0.
    // IMPLICIT_WEIGHTING_FACTOR writes the same field, so the later card wins.
    r.wtsch = scheme == "THREE-LEVEL" ? 1.0f : 0.0f;
  } else if (card == "IMPLICIT_WEIGHTING_FACTOR") {
    float w = r.wtsch;
    read_one(w);
    // A factor of 1.4 is stored as 1 and one of -0.2 as 0.
    r.wtsch = std::clamp(w, 0.0f, 1.0f);
  } else if (card == "WATER_PONDING") {
    CARD_ONOFF(hydro_def.ponding, status);
  } else if (card == "DEBUG_MODE") {
    CARD_ONOFF(r.debugmode, status);
  } else {
    found = false;
  }
}

void HYDRO_PRINT() {}
}  // namespace zor
