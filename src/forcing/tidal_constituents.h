// The 37 tidal constituents the model knows: names, angular speeds, species, and per year the
// nodal factors f and equilibrium arguments V at 00:00 on 1 January, which tidal boundaries
// and tidal databases use to turn amplitudes and phase lags into water levels:
//   eta(t) = sum_i f_i H_i cos(omega_i t + V_i - g_i),  t in hours from 1 January 00:00.
// Constituent i (1..37) is always the same constituent, in the order of the table in
// tidal_constituents.cpp (1 M2, 2 S2, 3 N2, 4 K1, ..., 37 MS4).
#pragma once

#include <string>
#include <string_view>

#include "base/array.h"

namespace zor {

inline constexpr int ntidecon = 37;

// Years for which f and V are given. The mean astronomical arguments count days from
// 1 January 1900 with the Gregorian leap days; the range keeps them within a few hundredths of
// a degree of the textbook lunar and solar elements.
inline constexpr int tidecon_first_year = 1850;
inline constexpr int tidecon_last_year = 2100;

// All 37 constituents in table order, for one year:
//   names    constituent names without padding blanks ("M2", "2MK3")
//   speeds   angular speeds, degrees per hour
//   species  cycles per lunar day (0 long-period, 1 diurnal, 2 semidiurnal, 3, 4, 6, 8)
//   nodal    nodal factors f at 00:00 on 1 January of the year (three decimals)
//   eqarg    equilibrium arguments V = V0 + u at that instant, degrees in [0, 360) (three
//            decimals)
// The per-year values are generated once, on the first call, for every year of the range.
// A year outside tidecon_first_year..tidecon_last_year stops the run with an "ERROR: " naming
// the year.
void TIDAL_CONSTITUENTS(int year, Array1<std::string>& names, Array1<float>& speeds,
                        Array1<int>& species, Array1<float>& nodal, Array1<float>& eqarg);

// Table index (1..37) of a constituent name, or 0 when the model does not know it. Trailing
// blanks of the name are ignored (names read from fixed-width fields), and so is its case: "m2"
// is M2 (no two names of the table differ by case alone).
int tidecon_index(std::string_view name);
// The table's own spelling of entry `index` (1..37): "M2".
std::string_view tidecon_name(int index);
// Stops the run on a constituent name the table does not hold, given `where` ("on card
// CONSTITUENT") at `place` ("  Line 12 of bay.zrcards: ..."), naming the names it holds.
[[noreturn]] void tidecon_unknown_stop(std::string_view name, std::string_view where,
                                       const std::string& place);

// Nodal factors and arguments of the 37 constituents at one instant, indexed 1..37:
//   f   nodal factor
//   v0  astronomical argument from the mean longitudes (hour angle T, moon s, sun h, lunar
//       perigee p, solar perigee p1), degrees in [0, 360)
//   u   nodal correction of the phase from the moon's node, degrees in (-180, 180]
//   v   equilibrium argument V = V0 + u, degrees in [0, 360)
struct TideArguments {
  Array1<double> f, v0, u, v;
};

// The astronomical rule behind the table at hour `hour` (UT) of day `day` of `year` (1 January
// is day 1). Day and hour enter linearly, so day 1 hour 48 is day 3 hour 0 and the day after
// the last of a year is 1 January of the next. TIDAL_CONSTITUENTS takes day 1, hour 0. A year
// outside tidecon_first_year..tidecon_last_year stops the run as TIDAL_CONSTITUENTS does.
TideArguments tidal_arguments(int year, int day, double hour);

}  // namespace zor
