// Settings of the flow model: their defaults and the hydrodynamic cards of the card file.
//
// Every card is one row of the keyword table below: its keyword and aliases and the routine
// that reads its values and stores them. The rows are tested in order; the first whose word
// matches claims the card.
#include <fmt/format.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "coupling/roller_def.h"
#include "discretisation/advection_weights.h"
#include "flow/feature.h"
#include "solvers/solver_def.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/card_values.h"
#include "util/date_lib.h"
#include "util/gravity.h"
#include "util/quantity.h"
#include "util/run_def.h"
#include "util/string_lib.h"
#include "util/unitconv_lib.h"

namespace zor {

namespace {

// Threads the parallel run time offers, taken before the run sets a count of its own.
const int kRuntimeMaxThreads = omp_get_max_threads();

// A STARTING_JDATE card has set the start date (STARTING_JDATE_HOUR needs it).
bool jdate_given = false;

// The DURATION_RUN and DURATION_RAMP card lines, judged against the time step and each other
// once every card is read.
CardRef duration_card, ramp_card;

// "Line n of <card file>", for messages that name the card at fault.
std::string card_place() {
  return fmt::format("Line {} of {}", card_current_line_number(), card_file.path.string());
}

// ---- Value forms ----

// Threads of the parallel loops without a thread card.
constexpr int kDefaultThreads = 1;

// A value with an optional units word, converted to the internal units. Every number of these
// cards matters to the run: a missing value, or one that is not a finite number, stops the
// run at the card.
template <class T = float>
T value_units(std::string_view defunits, std::string_view intunits) {
  return card_number_units<T>(defunits, intunits);
}

void read_onoff(bool& sw) {
  int status = 0;
  CARD_ONOFF(sw, status);
}

// Index of the option word in a table of words compared whole and with their case; -1 when
// none matches (then a warning names the card and the word, and the setting stays).
template <std::size_t N>
int option_index(const std::string& card, const std::string& word, const char* const (&names)[N],
                 int first, int last) {
  for (int t = first; t <= last; ++t)
    if (word == names[t]) return t;
  warn({fmt::format("WARNING: Unknown option {} for card {}", word, card), "  " + card_place(),
        "  The setting is unchanged"});
  return -1;
}

// A relaxation factor must lie above 0 (it divides the diagonal); a velocity relaxation above 1
// would leave no diagonal dominance in the pressure correction.
float read_relaxation(const std::string& card, float upper) {
  const float a = card_real_value(card);
  if (!(a > 0.0f) || a > upper) {
    const std::string range = upper > 1.0f ? "above 0" : "above 0 and at most 1";
    fatal_stop({fmt::format("ERROR: Invalid relaxation factor {:g} for card {}", a, card),
                "  The factor must be " + range, "  " + card_place()});
  }
  return a;
}

// A coefficient of the flow equations that has no meaning below 0 (a negative viscosity would
// sharpen the velocity field instead of smoothing it; a residual norm is never negative).
float read_nonnegative(const std::string& card, std::string_view rule) {
  const float v = card_real_value(card);
  card_value_check(v >= 0.0f, rule);
  return v;
}

// A residual above which an outer-iteration loop that has run to its limit counts as
// divergent: at 0 every time step would.
float read_residual_limit(const std::string& card) {
  const float v = card_real_value(card);
  card_value_check(v > 0.0f, "The residual limit must be above 0 (at 0 every time step diverges)");
  return v;
}

// Inner iterations of a linear solver; 0 keeps the solver's own count.
int read_solver_iterations(const std::string& card) {
  const int n = card_int_value(card);
  card_value_check(n >= 0, "The iteration count must be 0 (the solver's default) or more");
  return n;
}

constexpr std::string_view kEddyRule = "An eddy-viscosity coefficient must be 0 or more";
constexpr std::string_view kResidualRule = "A residual must be 0 or more";

// ---- Start date ----

// Day number, its hours and the hours since 1 January 00:00 of the start year from the six
// start fields.
void start_day_numbers() {
  auto& r = run_def;
  r.jdaystart = DATE_TIME_TO_JULIAN(r.iyrstart, r.imostart, r.idaystart, r.ihrstart, r.iminstart,
                                    r.isecstart);
  r.jhrsstart = 24.0 * r.jdaystart;
  r.tstartyrhrs = r.jhrsstart - 24.0 * JULIAN_DAY(r.iyrstart, 1, 1);
}

void starting_date_time(const std::string&) {
  auto& r = run_def;
  CARD_DATETIME(r.iyrstart, r.imostart, r.idaystart, r.ihrstart, r.iminstart, r.isecstart);
  start_day_numbers();
  r.doystart = static_cast<int>(r.tstartyrhrs / 24.0);
}

// YYDDD (two-digit year: 20 or below is 20YY, else 19YY) or YYYYDDD, DDD the day of the year
// counted from 1 on 1 January; doystart counts from 0, as STARTING_DATE_TIME sets it.
void starting_jdate(const std::string& card) {
  auto& r = run_def;
  const std::string word = card_word_value(card);
  const bool digits = !word.empty() && std::all_of(word.begin(), word.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || (word.size() != 5 && word.size() != 7))
    fatal_stop({fmt::format("ERROR: Invalid date {} for card {}", word, card),
                "  The date must be YYDDD or YYYYDDD (year and day of the year)",
                "  " + card_place()});
  const std::size_t ny = word.size() - 3;
  int year = std::stoi(word.substr(0, ny));
  const int doy = std::stoi(word.substr(ny));
  if (ny == 2) year += year <= 20 ? 2000 : 1900;
  const int ndays = leap_year(year) ? 366 : 365;
  if (doy < 1 || doy > ndays)
    fatal_stop({fmt::format("ERROR: Day {} is outside the year {} on card {}", doy, year, card),
                "  " + card_place()});
  r.iyrstart = year;
  r.doystart = doy - 1;
  DAY_OF_YEAR_TO_DATE(year, doy, r.imostart, r.idaystart);
  jdate_given = true;
}

void starting_jdate_hour(const std::string& card) {
  auto& r = run_def;
  const double hours = value_units<double>("hrs", "hrs");
  if (!jdate_given)
    fatal_stop({fmt::format("ERROR: Card {} needs an earlier card STARTING_JDATE", card),
                "  " + card_place()});
  card_value_check(hours >= 0.0 && hours <= 23.0 && hours == std::floor(hours),
                   "The start hour must be a whole hour between 0 and 23");
  const int hour = static_cast<int>(hours);
  r.ihrstart = hour;
  r.iminstart = 0;
  r.isecstart = 0;
  start_day_numbers();
}

// ---- Time step ----

void hydro_timestep(const std::string&) {
  auto& r = run_def;
  const double dt = card_number_units<double>("sec", "sec");
  const std::string value = fmt::format(" {}", dt);
  if (dt < 1.0e-6) {
    fatal_stop({" ERROR: Invalid time step:", value,
                "  The time step of card HYDRO_TIMESTEP must be at least 1e-06 s (the implicit "
                "scheme takes steps of seconds to minutes)",
                card_line_place()},
               ToDiag::yes, "  Press any key to continue.");
  }
  if (dt < 1.0) {
    con_lines({" WARNING: Extremely small time step for implicit scheme", value,
               "  Press any key to continue."});
    diag_append({" WARNING: Extremely small time step for implicit scheme"});
  }
  r.dtime = r.dtime0 = r.dtime1 = dt;
}

// ---- The keyword table ----

// The rule of a water density beyond its range, with the unit the value reads as a water's
// density in, where there is one (1.025 is g/cm^3, 64 is lb/ft^3): a density written in another
// unit without its units word.
std::string density_rule(float rho) {
  std::string rule = range_rule(kWaterDensities);
  for (const char* unit : {"g/cm^3", "lb/ft^3"}) {
    double v = rho;
    UNITCONV(unit, "kg/m^3", v);
    if (in_range(kWaterDensities, v))
      rule += fmt::format(
          "; {:g} is a water's density in {} ({:g} kg/m^3): write the units word "
          "{} after it, or give it in kg/m^3",
          rho, unit, v, unit);
  }
  return rule;
}

using CardAction = void (*)(const std::string& card);

struct HydroKeyword {
  std::vector<std::string_view> names;
  CardAction apply;
};

const std::vector<HydroKeyword>& keyword_table() {
  static const std::vector<HydroKeyword> table = {
      {{"PARAMS_FILE"},
       [](const std::string& card) { run_def.mpfile = complete_name(card_word_value(card)); }},
      {{"2D_MODE"}, [](const std::string&) {}},
      {{"WATER_DENSITY"},
       [](const std::string&) {
         const float rho = value_units("kg/m^3", "kg/m^3");
         if (!in_range(kWaterDensities, rho)) card_value_check(false, density_rule(rho));
         hydro_def.rhow = rho;
         hydro_def.irhow = 0;
       }},
      {{"WATER_TEMPERATURE"},
       [](const std::string&) {
         // The range of the equations of state and viscosity formulas for sea water.
         const float t = value_units("C", "C");
         card_value_check(t >= -2.0f && t <= 50.0f,
                          "The water temperature must lie between -2 and 50 deg C");
         hydro_def.watertemp = t;
       }},
      {{"WATER_VISCOSITY_KINEMATIC", "WATER_KINMATIC_VISCOSITY"},
       [](const std::string&) {
         const float nu = value_units("m^2/s", "m^2/s");
         card_value_check(nu > 0.0f, "The kinematic viscosity must be above 0 m^2/s");
         hydro_def.viscos = nu;
         hydro_def.iviscos = 0;
       }},
      {{"DRYING_DEPTH"},
       [](const std::string&) {
         // The depth of a dry cell; the momentum and friction terms divide by it.
         const float h = value_units("m", "m");
         card_value_check(h > 0.0f, "The drying depth must be above 0 m");
         hydro_def.hmin = h;
       }},
      {{"WATER_PONDING"}, [](const std::string&) { read_onoff(hydro_def.ponding); }},
      {{"ONE_CELL_WIDE_CHANNELS", "ONE-CELL-WIDE_CHANNELS", "NARROW_CHANNELS"},
       [](const std::string&) { read_onoff(hydro_def.narrowchan); }},
      {{"CORIOLIS_APPROXIMATION", "CORIOLIS_PLANE"},
       [](const std::string& card) {
         std::string word = card_word_value(card);
         LOWERCASE(word);
         hydro_def.icoriolis = (!word.empty() && word[0] == 'b') ? 2 : 1;
       }},
      {{"HYDRO_TIMESTEP"}, hydro_timestep},
      {{"STARTING_DATE_TIME"}, starting_date_time},
      {{"STARTING_JDATE"}, starting_jdate},
      {{"STARTING_JDATE_HOUR"}, starting_jdate_hour},
      {{"DURATION_RUN", "SIMULATION_DURATION"},
       [](const std::string&) {
         auto& r = run_def;
         r.durationhrs = value_units<double>("hrs", "hrs");
         card_value_check(r.durationhrs >= 0.0, "The run duration must be 0 or more");
         r.timeend = 3600.0 * r.durationhrs;
         duration_card = card_ref();
       }},
      {{"DURATION_RAMP", "RAMP_DURATION"},
       [](const std::string&) {
         run_def.rampdur = value_units<double>("days", "hrs");
         card_value_check(run_def.rampdur >= 0.0, "The ramp duration must be 0 or more");
         ramp_card = card_ref();
       }},
      {{"SPIN_UP_ITERATIONS", "SPINUP_ITERATIONS"},
       [](const std::string& card) { run_def.nspinup = card_int_value(card); }},
      {{"PREDICTOR_CORRECTOR_SCHEME", "PREDICTOR_CORRECTOR"},
       [](const std::string& card) {
         read_onoff(run_def.predcor);
         if (run_def.predcor)
           warn({fmt::format("WARNING: Card {} ON has no effect", card),
                 "  No predictor step is run; every step is fully implicit"});
       }},
      {{"USE_ADVECTION_TERMS"},
       [](const std::string& card) {
         if (card_word_value(card).compare(0, 3, "OFF") != 0) return;
         flow_def.advscheme = 0;
         con_lines({"", " WARNING: Turning off advection", "  Only recommended for testing"});
       }},
      {{"USE_MIXING_TERMS"},
       [](const std::string& card) {
         if (card_word_value(card).compare(0, 3, "OFF") != 0) return;
         hydro_def.iturb = 0;
         hydro_def.cviscon = 0.0f;
         con_lines({"", " WARNING: Turning off diffusion", "  Only recommended for testing"});
       }},
      {{"TURBULENCE_MODEL"},
       [](const std::string& card) {
         const int t = option_index(card, card_word_value(card), kTurbulenceNames, 0, 5);
         if (t >= 0) hydro_def.iturb = t;
       }},
      {{"EDDY_VISCOSITY_CONSTANT"},
       [](const std::string&) {
         // Ocean models on cells of tens of kilometres use a few thousand m^2/s at most.
         constexpr float kLargestViscosity = 1.0e4f;
         const float v = value_units("m^2/s", "m^2/s");
         card_value_check(v >= 0.0f, kEddyRule);
         card_value_check(v <= kLargestViscosity,
                          fmt::format("A constant eddy viscosity must be at most {:g} m^2/s",
                                      kLargestViscosity));
         hydro_def.cviscon = v;
       }},
      {{"EDDY_VISCOSITY_BOTTOM"},
       [](const std::string& card) { hydro_def.cvisbot = read_nonnegative(card, kEddyRule); }},
      {{"EDDY_VISCOSITY_HORIZONTAL", "EDDY_VISCOSITY_HORIZ"},
       [](const std::string& card) { hydro_def.cvishor = read_nonnegative(card, kEddyRule); }},
      {{"EDDY_VISCOSITY_WAVE"},
       [](const std::string& card) { hydro_def.cviswav = read_nonnegative(card, kEddyRule); }},
      {{"EDDY_VISCOSITY_BREAKING", "VISCOSITY_COEF_WAVE_BREAKING"},
       [](const std::string& card) { hydro_def.cvisbrk = read_nonnegative(card, kEddyRule); }},
      {{"EDDY_VISCOSITY_MAX_LIMIT", "EDDY_VISCOSITY_MAX", "EDDY_VISCOSITY_MAXIMUM"},
       [](const std::string&) {
         hydro_def.vismax = value_units("m^2/s", "m^2/s");
         card_value_check(hydro_def.vismax >= 0.0f, "The eddy-viscosity limit must be 0 or more");
       }},
      {{"WAVE_FLUX", "WAVE_MASS_FLUX", "STOKES_VELOCITY", "STOKES_VELOCITIES", "WAVE_VOLUME_FLUX",
        "WAVE_TRANSPORT_VELOCITY"},
       [](const std::string&) { read_onoff(hydro_def.wavemassflux); }},
      {{"ROLLER_MASS_FLUX", "ROLLER_VOLUME_FLUX", "ROLLER_FLUX_VELOCITY"},
       [](const std::string&) { read_onoff(roller_def.rollermassflux); }},
      {{"SOLUTION_SCHEME"},
       [](const std::string& card) {
         if (card_word_value(card).compare(0, 3, "EXP") == 0)
           con_lines({" WARNING: Invalid solution scheme", "    Inline code is only implicit"});
         run_def.isolscheme = 0;
       }},
      {{"RIEMANN_SOLVER"},
       [](const std::string& card) {
         const int t = option_index(card, card_word_value(card), kRiemannNames, 1, 3);
         if (t >= 1) run_def.iriemann = t;
       }},
      {{"EXPLICIT_ORDER"},
       [](const std::string& card) { run_def.exporder = std::clamp(card_int_value(card), 1, 2); }},
      {{"HYDRO_MAX_ITERATIONS", "HYDRO_MAX_ITER", "SOLVER_MAX_ITER"},
       [](const std::string& card) {
         const int n = card_int_value(card);
         card_value_check(n >= 1, "The outer iterations of a time step must be at least 1");
         run_def.maxit = run_def.maxitset = n;
       }},
      {{"MATRIX_SOLVER", "SOLVER_TYPE"},
       [](const std::string& card) {
         const std::string word = card_word_value(card);
         const auto& names = solver_def.solvernames;
         for (int t = names.lbound(); t <= names.ubound(); ++t) {
           if (word == names(t)) {
             solver_def.solvertype = t;
             return;
           }
         }
         warn({fmt::format("WARNING: Unknown option {} for card {}", word, card),
               "  " + card_place(), "  The setting is unchanged"});
       }},
      {{"PRESSURE_RELAXATION", "PRESSURE_RELAX"},
       [](const std::string& card) {
         solver_def.relaxslv(1) = read_relaxation(card, std::numeric_limits<float>::infinity());
       }},
      {{"VELOCITY_RELAXATION", "VELOCITY_RELAX"},
       [](const std::string& card) {
         const float a = read_relaxation(card, 1.0f);
         solver_def.relaxslv(2) = solver_def.relaxslv(3) = a;
       }},
      {{"SUCCESSIVE_OVER_RELAXATION_CONSTANT", "SOR_CONSTANT"},
       [](const std::string& card) {
         // Successive over-relaxation converges only for factors between 0 and 2.
         const float w = card_real_value(card);
         card_value_check(w > 0.0f && w < 2.0f,
                          "The over-relaxation factor must lie above 0 and below 2");
         solver_def.sorcoef = w;
       }},
      {{"PRESSURE_ITERATIONS", "PRESSURE_ITER"},
       [](const std::string& card) {
         solver_def.niterslv(1) = solver_def.niterslvset(1) = read_solver_iterations(card);
       }},
      {{"VELOCITY_ITERATIONS", "VELOCITY_ITER"},
       [](const std::string& card) {
         auto& sd = solver_def;
         const int n = read_solver_iterations(card);
         sd.niterslv(2) = sd.niterslv(3) = sd.niterslvset(2) = sd.niterslvset(3) = n;
       }},
      {{"PRESSURE_MAX_RESIDUAL"},
       [](const std::string& card) { run_def.respmax = read_residual_limit(card); }},
      {{"PRESSURE_TARGET_RESIDUAL"},
       [](const std::string& card) { run_def.resptarget = read_nonnegative(card, kResidualRule); }},
      {{"PRESSURE_MIN_RESIDUAL"},
       [](const std::string& card) { run_def.respmin = read_nonnegative(card, kResidualRule); }},
      {{"VELOCITY_MAX_RESIDUAL"},
       [](const std::string& card) { run_def.resvmax = read_residual_limit(card); }},
      {{"VELOCITY_TARGET_RESIDUAL"},
       [](const std::string& card) { run_def.resvtarget = read_nonnegative(card, kResidualRule); }},
      {{"VELOCITY_MIN_RESIDUAL"},
       [](const std::string& card) { run_def.resvmin = read_nonnegative(card, kResidualRule); }},
      {{"VELOCITY_MAX", "VELOCITY_MAXIMUM"},
       [](const std::string&) {
         // The limit above which a step counts as divergent, taken as a speed.
         run_def.velmax = std::fabs(value_units("m/s", "m/s"));
         card_value_check(run_def.velmax > 0.0f,
                          "The velocity limit must not be 0 (every moving step would diverge)");
       }},
      {{"WSE_MAX", "WATER_SURFACE_ELEVATION_MAXIMUM", "WATER_LEVEL_MAX", "WATER_LEVEL_MAXIMUM"},
       [](const std::string&) {
         // Kept in pressure units, 9.81 x metres.
         run_def.wsemax = std::fabs(kGrav * value_units("m", "m"));
         card_value_check(run_def.wsemax > 0.0f,
                          "The water level limit must not be 0 (every step would diverge)");
       }},
      {{"ADVECTION_SCHEME"},
       [](const std::string& card) {
         const int t = option_index(card, card_word_value(card), kAdvSchemeNames, 0, 8);
         if (t >= 0) flow_def.advscheme = t;
       }},
      {{"TEMPORAL_SCHEME", "IMPLICIT_SCHEME"},
       [](const std::string& card) {
         // The words compared whole and with their case; any other word keeps two levels.
         const std::string word = card_word_value(card);
         run_def.wtsch = word == "THREE-LEVEL" ? 1.0f : 0.0f;
         if (word != "THREE-LEVEL" && word != "TWO-LEVEL")
           warn({fmt::format("WARNING: Unknown option {} for card {}", word, card),
                 "  " + card_place(),
                 "  The two-level scheme is used; the options are TWO-LEVEL and THREE-LEVEL"});
       }},
      {{"IMPLICIT_WEIGHTING_FACTOR"},
       [](const std::string& card) {
         const float a = card_real_value(card);
         run_def.wtsch = std::clamp(a, 0.0f, 1.0f);
         if (a != run_def.wtsch)
           warn({fmt::format("WARNING: Weighting factor {:g} for card {} lies outside 0 to 1", a,
                             card),
                 "  " + card_place(), fmt::format("  The factor {:g} is used", run_def.wtsch)});
       }},
      {{"NUM_THREADS", "OPENMP_THREADS"},
       [](const std::string& card) {
         auto& r = run_def;
         const int n = card_int_value(card);
         r.maxthreads = kRuntimeMaxThreads;
         if (n <= 0) {
           warn({fmt::format("WARNING: Invalid thread count {} for card {}", n, card),
                 card_line_place(), fmt::format("  {} thread is used", kDefaultThreads)});
           r.threadsasked = 0;  // the default count, as without the card
           r.nthreads = kDefaultThreads;
           return;
         }
         r.threadsasked = n;
         r.nthreads = std::min(n, r.maxthreads);
         if (r.nthreads < n)
           warn(
               {fmt::format("WARNING: Card {} asks for {} threads; the parallel run time offers {}",
                            card, n, r.maxthreads),
                card_line_place(),
                fmt::format("  {} threads are used (OMP_NUM_THREADS or the processor count "
                            "sets the limit)",
                            r.nthreads)});
       }},
      {{"SKEWNESS_CORRECTION"}, [](const std::string&) { read_onoff(flow_def.skewcor); }},
      {{"MAKE_FLOW_1D"},
       [](const std::string& card) { run_def.makeflow1d = card_int_value(card); }},
      {{"DEBUG_MODE"}, [](const std::string&) { read_onoff(run_def.debugmode); }},
  };
  return table;
}

}  // namespace

void HYDRO_DEFAULTS() {
  hydro_def = HydroDef{};
  flow_def = FlowDef{};
  jdate_given = false;
  duration_card = ramp_card = CardRef{};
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
  r.wtsch = -1.0f;
  r.ntlev = 1;
  r.maxit = r.maxitset = 0;
  r.iterprint = 10;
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
  r.wsemax = kGrav * 20.0f;
  r.nthreads = kDefaultThreads;
  r.maxthreads = kRuntimeMaxThreads;
  r.threadsasked = 0;
  r.makeflow1d = 0;
  r.debugmode = false;
  r.rmsres.fill(0.0f);
}

void HYDRO_CARDS(const std::string& card, bool& found) {
  found = true;
  const std::string_view word = trim_trailing(card);
  for (const auto& row : keyword_table()) {
    if (std::find(row.names.begin(), row.names.end(), word) == row.names.end()) continue;
    row.apply(std::string(word));
    return;
  }
  found = false;
}

void hydro_duration_check() {
  const auto& r = run_def;
  if (!(r.dtime0 > 0.0)) return;  // the time loop stops a run without a time step
  // The model clock counts the time in units of 1/256 of the base step (the smallest step the
  // step control takes) and turns them into seconds in double precision: one unit still
  // advances the time, exactly, only up to 2^53 units, that is 2^45 base steps.
  constexpr double kClockSteps = 35184372088832.0;  // 2^45
  const double longest = kClockSteps * r.dtime0;    // s
  if (duration_card.given() && !(r.timeend < longest))
    card_value_stop(duration_card,
                    fmt::format("The run is so long that a time step of {} s no longer advances "
                                "the model time; it must be shorter than {:.4g} hrs",
                                r.dtime0, longest / 3600.0));
  if (!ramp_card.given()) return;
  // The ramp factor is computed in single precision.
  if (!(3600.0 * r.rampdur < longest) || !std::isfinite(static_cast<float>(r.rampdur)))
    card_value_stop(ramp_card,
                    fmt::format("The ramp is so long that the run gets no forcing at all; at a "
                                "time step of {} s it must be shorter than {:.4g} hrs",
                                r.dtime0, longest / 3600.0));
  if (r.timeend > 0.0 && r.rampdur > r.durationhrs)
    warn({fmt::format("WARNING: The ramp of {:g} h of card DURATION_RAMP is longer than the run, "
                      "which ends at {:g} h",
                      r.rampdur, r.durationhrs),
          "  The forcing never reaches its full strength (a value without units is in days: "
          "DURATION_RAMP 1 is 24 h)",
          ramp_card.place});
}

}  // namespace zor
