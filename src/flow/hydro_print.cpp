// The "Hydrodynamics" block of the run summary: water properties, timing, wetting and drying,
// Coriolis, turbulence model, numerical methods, iteration and residual limits and threads, as
// they stand after the hydrodynamic start-up. Console first, then the diagnostic file.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/diag.h"
#include "base/fortran_format.h"
#include "coupling/roller_def.h"
#include "discretisation/advection_weights.h"
#include "discretisation/der_def.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "solvers/solver_def.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Word `index` of a table, or "" when the index is outside it.
template <class T, std::size_t N>
std::string table_word(const T (&table)[N], int index) {
  // The size N is cast to int so that the comparison stays signed. With the six turbulence words,
  // index 5 gives "SUBGRID", while 6 or -1 gives an empty word instead of a read past the table.
  return index >= 0 && index < static_cast<int>(N) ? std::string(table[index]) : std::string();
}

std::string on_off(bool on) { return on ? "ON" : "OFF"; }

std::string two_digits(int v) { return fmt::format("{:02d}", v); }

// The limits come from the array itself, so a type outside its bounds leaves the name blank in the
// summary.
std::string solver_name(int t) {
  const auto& names = solver_def.solvernames;
  return t >= names.lbound() && t <= names.ubound() ? names(t) : std::string();
}

// Why the run uses its thread count: the card, the card capped by the threads the parallel
// run time offers (OMP_NUM_THREADS or the processor count), or the default without a card.
std::string threads_reason(const RunDef& r) {
  // This test has to come first: without a card the count asked for is not positive, the cap test
  // below would normally fail, and the text would credit a card that was never given.
  if (r.threadsasked <= 0) return " (default; card NUM_THREADS sets more)";
  // With 16 threads asked for and 8 in use, the text names the 16, since the line it is appended
  // to already shows the 8.
  if (r.nthreads < r.threadsasked)
    return fmt::format(" (card NUM_THREADS {}, capped by the run time's maximum)", r.threadsasked);
  return " (card NUM_THREADS)";
}

}  // namespace

// Must run after HYDRO_INIT, which computes density and viscosity, may change the turbulence model
// and fills in iteration counts left at zero; an earlier call would show the values before those
// changes. The settings are only read here. Lines gather in `out` in call order and go to report()
// as one block at the end.
void HYDRO_PRINT() {
  const auto& r = run_def;
  const auto& hd = hydro_def;
  const auto& f = flow_def;
  const auto& g = grid_def;
  std::vector<std::string> out;
  auto line = [&](const std::string& text) { out.push_back(text); };

  line("");
  line("Hydrodynamics");
  line("  Water Properties:");
  line("    Temperature:             " + fmt_F_whole(hd.watertemp, 8, 2) + " deg C");
  // Salinity is shown only where it enters a printed value: a computed density, or the sea-water
  // viscosity. With a given density and iviscos 2, the number is the one solved from that density.
  if (hd.irhow > 0 || hd.iviscos == 2) {
    line("    Salinity:                " + fmt_F_whole(hd.watersal, 8, 2) + " ppt");
    line("      Note: Used for constant viscosity and density if not specified");
  }
  line("    Density:                  " + fmt_F_whole(hd.rhow, 9, 2) + " kg/m^3");
  line("    Kinematic Viscosity:      " + fmt_ES(hd.viscos, 11, 3) + " m^2/s");

  line("  Timing");
  line("    Simulation Start Time:      " + fmt_I_whole(r.iyrstart, 4) + "-" +
       two_digits(r.imostart) + "-" + two_digits(r.idaystart) + " " + two_digits(r.ihrstart) + ":" +
       two_digits(r.iminstart) + ":" + two_digits(r.isecstart) + " UTC");
  line("    Hydrodynamic time step:    " + fmt_F_whole(r.dtime, 9, 3) + " sec");
  line("         Note: Same time step for sediment, morphology change and salinity");
  line("    Simulation Duration:    " + fmt_F_whole(r.durationhrs, 11, 3) + " hours");
  // May exceed the input value, because start-up raises the ramp to at least one time step: a step
  // of 600 s gives no less than 0.167 hours.
  line("    Ramp Duration:          " + fmt_F_whole(r.rampdur, 10, 3) + " hours");

  line("  Wetting and Drying");
  line("    Drying Depth:            " + fmt_F_whole(hd.hmin, 8, 3) + " m");
  line("    Water Ponding:              " + on_off(hd.ponding));
  // Can read ON without having been asked for, as start-up forces it on for mesh grids.
  line("    Narrow Channels:            " + on_off(hd.narrowchan));
  // The wave coefficients further down depend on the same runmode test, so the two should change
  // together.
  if (r.runmode >= 3) {
    line("  Wave Mass Flux:               " + on_off(hd.wavemassflux));
    if (hd.wavemassflux)
      line("    Roller Mass Flux:           " + on_off(roller_def.rollermassflux));
  }

  // At an average latitude of 30 degrees the parameter is 1.4544e-4 x 0.5 = 7.272e-5 1/s, which
  // the F-plane uses in every cell.
  if (hd.icoriolis == 1) {
    line("  Coriolis Approximation:       F-PLANE");
    line("    Average Latitude:         " + fmt_F_whole(g.avglat, 8, 3) + " deg");
    line("    Constant Value:           " + fmt_ES(hd.fcoriolis, 11, 3) + " 1/s");
  } else {
    line("  Coriolis Approximation:       BETA-PLANE");
    line("    Average Latitude:         " + fmt_F_whole(g.avglat, 8, 3) + " deg");
    // Only the value at the mean northing of the active cells; the others differ by beta times
    // their distance from it. At 30 degrees beta is about 1.98e-11, so a cell 100 km north has
    // about 1.98e-6 1/s more.
    line("    Central Value:            " + fmt_ES(hd.fcoriolis, 12, 3) + " 1/s");
  }

  // Shows PARABOLIC when model 3, 4 or 5 was chosen with a horizontal coefficient below 1e-6,
  // since start-up then falls back to model 2.
  line("  Turbulence Model:             " + table_word(kTurbulenceNames, hd.iturb));
  line("    Coefficients");
  line("    Constant:                  " + fmt_E(hd.cviscon, 10, 3));
  // Models 0 and 1 list the constant alone, model 2 adds the bottom coefficient, and models 3 to 5
  // add the horizontal one as well.
  if (hd.iturb >= 2) line("    Current Bottom Shear:      " + fmt_F_whole(hd.cvisbot, 6, 3));
  if (hd.iturb >= 3) line("    Current Horizontal Shear:  " + fmt_F_whole(hd.cvishor, 6, 3));
  if (r.runmode >= 3) {
    line("    Wave Bottom Shear:         " + fmt_F_whole(hd.cviswav, 6, 3));
    line("    Wave Breaking:             " + fmt_F_whole(hd.cvisbrk, 6, 3));
  }

  line("  Numerical Methods");
  line("    Solution Scheme:            IMPLICIT");
  // Only adds a message to the block; the time step is left as it is. A step of exactly 1 s does
  // not trigger it.
  if (r.dtime < 1.0) {
    line("");
    line(" WARNING: Extremely small time step for implicit scheme");
  }
  line("    Predictor-Corrector Scheme: " + on_off(r.predcor));
  // Start-up picks three levels only when wtsch exceeds 1e-4 and isolscheme is 0, so a smaller
  // weight is reported as two-level.
  if (r.ntlev == 1) {
    line("    Temporal Scheme:            TWO-LEVEL");
  } else {
    line("    Temporal Scheme:            THREE-LEVEL");
    // The level weights follow from this factor: 0.5 gives 1.25, 1.5 and 0.25 for the present,
    // previous and second previous level.
    line("    Implicit Weighting Factor: " + fmt_F_whole(r.wtsch, 6, 3));
  }
  line("    Advection Scheme:           " + table_word(kAdvSchemeNames, f.advscheme));
  const int st = solver_def.solvertype;
  line("    Matrix Solver:              " + solver_name(st));
  if (st == kSolverGaussSeidelSOR || st == kSolverHybrid)
    line("    SOR Constant:           " + fmt_F_whole(solver_def.sorcoef, 9, 3));
  // Unless set by the user, this grows with the grid by integer division: 50000 cells with solver
  // type 4 give 50000 / 10000 + 20 = 25.
  line("    Maximum Solver Iterations:  " + fmt_I_whole(r.maxit, 3));
  line("    Pressure Iterations:        " + fmt_I_whole(solver_def.niterslv(1), 3));
  // Entry 2 is the count for u. The v count, entry 3, has the same default for each solver but is
  // not printed, so a separately set value would not show.
  line("    Velocity Iterations:        " + fmt_I_whole(solver_def.niterslv(2), 3));
  line("    Velocity Relaxation:        " + fmt_F_whole(solver_def.relaxslv(2), 6, 3));
  line("    Pressure Max Residual:      " + fmt_ES(r.respmax, 8, 2));
  line("    Pressure Target Residual:   " + fmt_ES(r.resptarget, 8, 2));
  line("    Pressure Min Residual:      " + fmt_ES(r.respmin, 8, 2));
  line("    Velocity Max Residual:      " + fmt_ES(r.resvmax, 8, 2));
  line("    Velocity Target Residual:   " + fmt_ES(r.resvtarget, 8, 2));
  line("    Velocity Min Residual:      " + fmt_ES(r.resvmin, 8, 2));
  line("    Water Level Max:            " + fmt_F_whole(level_of(r.wsemax), 7, 3) + " m");
  line("    Velocity Max:               " + fmt_F_whole(r.velmax, 7, 3) + " m/s");
  // Reads OFF on a grid that is not a mesh and has no ncellsjnt cells, whatever was asked for,
  // because start-up clears the flag there.
  line("    Skewness Correction:        " + on_off(f.skewcor));
  line("    Slope Limiter:              " + table_word(slopelimnames, der_def.islopelim));
  line("    Spatial Derivative Scheme:  " + table_word(dernames, der_def.ideriv));
  line("    Maximum Number of Threads:  " + fmt_I_whole(r.maxthreads, 3));
  line("    Number of Threads used:     " + fmt_I_whole(r.nthreads, 3) + threads_reason(r));
  report(out);
}

}  // namespace zor
