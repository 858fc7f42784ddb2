#include "forcing/tidal_constituents.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "base/fatal.h"
#include "util/date_lib.h"
#include "util/math_const.h"

namespace zor {

namespace {

// How the nodal factor of a constituent is formed (see nodal_factor): 1 for the solar
// constituents, the factor of M2, O1, K1, ... or a product of them for compound tides.
enum class Nodal {
  one,
  m2,
  o1,
  k1,
  m2_2,
  m2_3,
  m2_4,
  m2k1,
  m2_2k1,
  k2,
  oo1,
  j1,
  mm,
  mf,
  m3,
  l2,
  m1
};

// One constituent. Its equilibrium argument is
//   V0 = a_T T + a_s s + a_h h + a_p p + a_p1 p1 + c         (mean longitudes, degrees)
//   u  = b_xi xi + b_nu nu + b_nu1 nu' + b_nu2 nu'' + b_Q Q + b_R R   (node terms)
// so that V = V0 + u; its speed is the rate of V0 (for M1, the angle Q adds the mean motion
// of the lunar perigee).
struct Constituent {
  const char* name;
  float speed;  // degrees per hour
  int species;
  std::array<int, 6> v0;  // a_T, a_s, a_h, a_p, a_p1, c
  std::array<int, 6> u;   // b_xi, b_nu, b_nu1, b_nu2, b_Q, b_R
  Nodal nodal;
};

// clang-format off
constexpr std::array<Constituent, ntidecon> kTable = {{
    //  name     speed        sp   T   s   h   p  p1    c    xi  nu nu' nu"  Q   R
    {"M2",   28.9841042f,  2, {2, -2,  2,  0,  0,    0}, { 2, -2,  0,  0,  0,  0}, Nodal::m2},
    {"S2",   30.0f,        2, {2,  0,  0,  0,  0,    0}, { 0,  0,  0,  0,  0,  0}, Nodal::one},
    {"N2",   28.4397297f,  2, {2, -3,  2,  1,  0,    0}, { 2, -2,  0,  0,  0,  0}, Nodal::m2},
    {"K1",   15.041069f,   1, {1,  0,  1,  0,  0,  -90}, { 0,  0, -1,  0,  0,  0}, Nodal::k1},
    {"M4",   57.9682083f,  4, {4, -4,  4,  0,  0,    0}, { 4, -4,  0,  0,  0,  0}, Nodal::m2_2},
    {"O1",   13.9430351f,  1, {1, -2,  1,  0,  0,   90}, { 2, -1,  0,  0,  0,  0}, Nodal::o1},
    {"M6",   86.9523163f,  6, {6, -6,  6,  0,  0,    0}, { 6, -6,  0,  0,  0,  0}, Nodal::m2_3},
    {"MK3",  44.0251732f,  3, {3, -2,  3,  0,  0,  -90}, { 2, -2, -1,  0,  0,  0}, Nodal::m2k1},
    {"S4",   60.0f,        4, {4,  0,  0,  0,  0,    0}, { 0,  0,  0,  0,  0,  0}, Nodal::one},
    {"MN4",  57.4238319f,  4, {4, -5,  4,  1,  0,    0}, { 4, -4,  0,  0,  0,  0}, Nodal::m2_2},
    {"NU2",  28.5125828f,  2, {2, -3,  4, -1,  0,    0}, { 2, -2,  0,  0,  0,  0}, Nodal::m2},
    {"S6",   90.0f,        6, {6,  0,  0,  0,  0,    0}, { 0,  0,  0,  0,  0,  0}, Nodal::one},
    {"MU2",  27.9682083f,  2, {2, -4,  4,  0,  0,    0}, { 2, -2,  0,  0,  0,  0}, Nodal::m2},
    {"2N2",  27.8953552f,  2, {2, -4,  2,  2,  0,    0}, { 2, -2,  0,  0,  0,  0}, Nodal::m2},
    {"OO1",  16.139101f,   1, {1,  2,  1,  0,  0,  -90}, {-2, -1,  0,  0,  0,  0}, Nodal::oo1},
    {"LDA2", 29.4556255f,  2, {2, -1,  0,  1,  0,  180}, { 2, -2,  0,  0,  0,  0}, Nodal::m2},
    {"S1",   15.0f,        1, {1,  0,  0,  0,  0,    0}, { 0,  0,  0,  0,  0,  0}, Nodal::one},
    {"M1",   14.4966936f,  1, {1, -1,  1,  0,  0,  -90}, { 1, -1,  0,  0,  1,  0}, Nodal::m1},
    {"J1",   15.5854435f,  1, {1,  1,  1, -1,  0,  -90}, { 0, -1,  0,  0,  0,  0}, Nodal::j1},
    {"MM",   0.5443747f,   0, {0,  1,  0, -1,  0,    0}, { 0,  0,  0,  0,  0,  0}, Nodal::mm},
    {"SSA",  0.0821373f,   0, {0,  0,  2,  0,  0,    0}, { 0,  0,  0,  0,  0,  0}, Nodal::one},
    {"SA",   0.0410686f,   0, {0,  0,  1,  0,  0,    0}, { 0,  0,  0,  0,  0,  0}, Nodal::one},
    {"MSF",  1.0158958f,   0, {0,  2, -2,  0,  0,    0}, { 0,  0,  0,  0,  0,  0}, Nodal::m2},
    {"MF",   1.0980331f,   0, {0,  2,  0,  0,  0,    0}, {-2,  0,  0,  0,  0,  0}, Nodal::mf},
    {"RHO1", 13.4715147f,  1, {1, -3,  3, -1,  0,   90}, { 2, -1,  0,  0,  0,  0}, Nodal::o1},
    {"Q1",   13.3986607f,  1, {1, -3,  1,  1,  0,   90}, { 2, -1,  0,  0,  0,  0}, Nodal::o1},
    {"T2",   29.9589329f,  2, {2,  0, -1,  0,  1,    0}, { 0,  0,  0,  0,  0,  0}, Nodal::one},
    {"R2",   30.0410671f,  2, {2,  0,  1,  0, -1,  180}, { 0,  0,  0,  0,  0,  0}, Nodal::one},
    {"2Q1",  12.8542862f,  1, {1, -4,  1,  2,  0,   90}, { 2, -1,  0,  0,  0,  0}, Nodal::o1},
    {"P1",   14.958931f,   1, {1,  0, -1,  0,  0,   90}, { 0,  0,  0,  0,  0,  0}, Nodal::one},
    {"2SM2", 31.0158958f,  2, {2,  2, -2,  0,  0,    0}, {-2,  2,  0,  0,  0,  0}, Nodal::m2},
    {"M3",   43.4761581f,  3, {3, -3,  3,  0,  0,    0}, { 3, -3,  0,  0,  0,  0}, Nodal::m3},
    {"L2",   29.5284786f,  2, {2, -1,  2, -1,  0,  180}, { 2, -2,  0,  0,  0, -1}, Nodal::l2},
    {"2MK3", 42.9271393f,  3, {3, -4,  3,  0,  0,   90}, { 4, -4,  1,  0,  0,  0}, Nodal::m2_2k1},
    {"K2",   30.0821381f,  2, {2,  0,  2,  0,  0,    0}, { 0,  0,  0, -2,  0,  0}, Nodal::k2},
    {"M8",   115.9364166f, 8, {8, -8,  8,  0,  0,    0}, { 8, -8,  0,  0,  0,  0}, Nodal::m2_4},
    {"MS4",  58.9841042f,  4, {4, -2,  2,  0,  0,    0}, { 2, -2,  0,  0,  0,  0}, Nodal::m2},
}};
// clang-format on

double sind(double a) { return std::sin(a * kDegToRadD); }
double cosd(double a) { return std::cos(a * kDegToRadD); }
double tand(double a) { return std::tan(a * kDegToRadD); }
double asind(double x) { return std::asin(x) / kDegToRadD; }
double acosd(double x) { return std::acos(x) / kDegToRadD; }
double atand(double x) { return std::atan(x) / kDegToRadD; }

// An angle brought into [0, 360).
double wrap360(double a) {
  double r = std::fmod(a, 360.0);
  if (r < 0.0) r += 360.0;
  if (r >= 360.0) r -= 360.0;  // a tiny negative angle plus 360 may round to 360
  return r;
}

// An angle brought into (-180, 180].
double wrap180(double a) {
  const double r = wrap360(a);
  return r > 180.0 ? r - 360.0 : r;
}

void check_year(int year) {
  if (year < tidecon_first_year || year > tidecon_last_year) {
    fatal_stop(
        {"ERROR: No tidal nodal factors or equilibrium arguments for year " + std::to_string(year),
         "The tidal constituent table covers the years " + std::to_string(tidecon_first_year) +
             " to " + std::to_string(tidecon_last_year)});
  }
}

// Per-year f and V at 00:00 on 1 January, rounded to three decimals, rows 1..nyears.
struct YearTable {
  static constexpr int nyears = tidecon_last_year - tidecon_first_year + 1;
  Array2<float> nodal, eqarg;
};

const YearTable& year_table() {
  static const YearTable table = [] {
    YearTable t;
    t.nodal.resize(YearTable::nyears, ntidecon);
    t.eqarg.resize(YearTable::nyears, ntidecon);
    for (int k = 1; k <= YearTable::nyears; ++k) {
      const TideArguments a = tidal_arguments(tidecon_first_year + k - 1, 1, 0.0);
      for (int i = 1; i <= ntidecon; ++i) {
        t.nodal(k, i) = static_cast<float>(std::round(a.f(i) * 1000.0) / 1000.0);
        // Rounding may carry 359.9996 up to 360.000, which is 0.
        t.eqarg(k, i) = static_cast<float>(wrap360(std::round(a.v(i) * 1000.0) / 1000.0));
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

int tidecon_index(std::string_view name) {
  const auto last = name.find_last_not_of(' ');
  name = last == std::string_view::npos ? std::string_view{} : name.substr(0, last + 1);
  const auto same = [&](std::string_view entry) {
    return entry.size() == name.size() &&
           std::equal(entry.begin(), entry.end(), name.begin(), [](char a, char b) {
             return std::toupper(static_cast<unsigned char>(a)) ==
                    std::toupper(static_cast<unsigned char>(b));
           });
  };
  for (int i = 0; i < ntidecon; ++i) {
    if (same(kTable[i].name)) return i + 1;
  }
  return 0;
}

std::string_view tidecon_name(int index) { return kTable[index - 1].name; }

void tidecon_unknown_stop(std::string_view name, std::string_view where, const std::string& place) {
  std::string known;
  for (int i = 0; i < ntidecon; ++i) known += std::string(i ? " " : "") + kTable[i].name;
  fatal_stop({"ERROR: Unknown tidal constituent " + std::string(name) + " " + std::string(where),
              place, "  The constituents the model knows (in any case): " + known},
             ToDiag::no);
}

namespace {

// Mean astronomical arguments (degrees), linear in time with 1900 as origin:
//   DYR = Y - 1900, DDAY = D - 1 + (leap days between 1 January 1900 and 1 January Y), H hours
//   N  = 259.15607 - 19.328186 DYR - 0.052953932 DDAY - 0.002206414 H   moon's ascending node
//   p  = 334.38373 + 40.662464 DYR + 0.11140402 DDAY + 0.0046418342 H   lunar perigee
//   h  = 280.18951 - 0.238725 DYR + 0.98564732 DDAY + 0.04106864 H      sun
//   p1 = 281.22086 + 0.01717836 DYR + 0.000047064 DDAY + 0.000001961 H  solar perigee
//   s  = 277.02563 + 129.38483 DYR + 13.176396 DDAY + 0.54901654 H      moon
//   T  = 180 + 15 H                                                     hour angle, mean sun
struct MeanLongitudes {
  double T, s, h, p, p1, N;
};

MeanLongitudes mean_longitudes(int year, int day, double H) {
  const double dyr = year - 1900;
  // Whole days from 1 January 1900 to 1 January of the year, less 365 per year: the leap days.
  const int leap_days = JULIAN_DAY(year, 1, 1) - JULIAN_DAY(1900, 1, 1) - 365 * (year - 1900);
  const double dday = day - 1 + leap_days;
  MeanLongitudes m;
  m.N = wrap360(259.15607 - 19.328186 * dyr - 0.052953932 * dday - 0.002206414 * H);
  m.p = wrap360(334.38373 + 40.662464 * dyr + 0.11140402 * dday + 0.0046418342 * H);
  m.h = wrap360(280.18951 - 0.238725 * dyr + 0.98564732 * dday + 0.04106864 * H);
  m.p1 = wrap360(281.22086 + 0.01717836 * dyr + 0.000047064 * dday + 0.000001961 * H);
  m.s = wrap360(277.02563 + 129.38483 * dyr + 13.176396 * dday + 0.54901654 * H);
  m.T = 180.0 + 15.0 * H;
  return m;
}

// Terms of the lunar orbit that depend on the node (Schureman 1958, Manual of Harmonic
// Analysis and Prediction of Tides):
//   I   = acos(0.9136949 - 0.0356926 cos N)   inclination of the moon's orbit to the equator
//   nu  = asin(0.0897056 sin N / sin I)
//   xi  = N - 2 atan(0.64412 tan(N/2)) - nu
//   nu' = atan(sin nu / (cos nu + 0.334766 / sin 2I))
//   nu''= atan(sin 2nu / (cos 2nu + 0.0726184 / sin^2 I)) / 2
//   P   = p - xi
//   Q   = angle of the point ((7 cos I + 1) cos P, (5 cos I - 1) sin P), 0..360
//   R   = atan(sin 2P / (cot^2(I/2)/6 - cos 2P)), principal value
struct LunarOrbit {
  double I, nu, xi, nu1, nu2, P, Q, R;
};

LunarOrbit lunar_orbit(const MeanLongitudes& m) {
  LunarOrbit o;
  o.I = acosd(0.9136949 - 0.0356926 * cosd(m.N));
  o.nu = asind(0.0897056 * sind(m.N) / sind(o.I));
  // tan(N/2) changes sign at N = 180, which shifts xi by 360 there: keep it near zero.
  o.xi = wrap180(m.N - 2.0 * atand(0.64412 * tand(m.N / 2.0)) - o.nu);
  o.nu1 = atand(sind(o.nu) / (cosd(o.nu) + 0.334766 / sind(2.0 * o.I)));
  o.nu2 = 0.5 * atand(sind(2.0 * o.nu) / (cosd(2.0 * o.nu) + 0.0726184 / std::pow(sind(o.I), 2)));
  o.P = m.p - o.xi;
  const double qx = (7.0 * cosd(o.I) + 1.0) * cosd(o.P);
  const double qy = (5.0 * cosd(o.I) - 1.0) * sind(o.P);
  if (qx == 0.0) {
    o.Q = qy > 0.0 ? 90.0 : (qy < 0.0 ? 270.0 : 0.0);
  } else {
    o.Q = wrap360(std::atan2(qy, qx) / kDegToRadD);
  }
  const double cot_half = 1.0 / tand(o.I / 2.0);
  o.R = atand(sind(2.0 * o.P) / (cot_half * cot_half / 6.0 - cosd(2.0 * o.P)));
  return o;
}

// Nodal factors (Schureman 1958):
//   f(M2) = cos^4(I/2) / 0.91544             f(O1) = sin I cos^2(I/2) / 0.37988
//   f(K1) = sqrt(0.8965 sin^2 2I + 0.6001 sin 2I cos nu + 0.1006)
//   f(K2) = sqrt(19.0444 sin^4 I + 2.7702 sin^2 I cos 2nu + 0.0981) + 0.001
//   f(OO1) = sin I sin^2(I/2) / 0.0164       f(J1) = sin 2I / 0.7214
//   f(MM) = (2/3 - sin^2 I) / 0.5021         f(MF) = sin^2 I / 0.1578
//   f(M3) = cos^6(I/2) / 0.8758
//   f(L2) = f(M2) / Ra,  1/Ra = sqrt(1 - 12 tan^2(I/2) cos 2P + 36 tan^4(I/2))
//   f(M1) = f(O1) / Qa,  1/Qa = sqrt(1/4 + 3/2 cos I cos 2P / cos^2(I/2)
//                                    + 9/4 cos^2 I / cos^4(I/2))
// Compound and overtide constituents take the products of their parts.
double nodal_factor(Nodal kind, const LunarOrbit& o) {
  const double sin_i = sind(o.I), cos_i = cosd(o.I), sin_2i = sind(2.0 * o.I);
  const double cos_half = cosd(o.I / 2.0), sin_half = sind(o.I / 2.0), tan_half = tand(o.I / 2.0);
  const double f_m2 = std::pow(cos_half, 4) / 0.91544;
  const double f_o1 = sin_i * cos_half * cos_half / 0.37988;
  const double f_k1 = std::sqrt(0.8965 * sin_2i * sin_2i + 0.6001 * sin_2i * cosd(o.nu) + 0.1006);
  switch (kind) {
    case Nodal::one:
      return 1.0;
    case Nodal::m2:
      return f_m2;
    case Nodal::o1:
      return f_o1;
    case Nodal::k1:
      return f_k1;
    case Nodal::m2_2:
      return f_m2 * f_m2;
    case Nodal::m2_3:
      return std::pow(f_m2, 3);
    case Nodal::m2_4:
      return std::pow(f_m2, 4);
    case Nodal::m2k1:
      return f_m2 * f_k1;
    case Nodal::m2_2k1:
      return f_m2 * f_m2 * f_k1;
    case Nodal::k2:
      return std::sqrt(19.0444 * std::pow(sin_i, 4) + 2.7702 * sin_i * sin_i * cosd(2.0 * o.nu) +
                       0.0981) +
             0.001;
    case Nodal::oo1:
      return sin_i * sin_half * sin_half / 0.0164;
    case Nodal::j1:
      return sin_2i / 0.7214;
    case Nodal::mm:
      return (2.0 / 3.0 - sin_i * sin_i) / 0.5021;
    case Nodal::mf:
      return sin_i * sin_i / 0.1578;
    case Nodal::m3:
      return std::pow(cos_half, 6) / 0.8758;
    case Nodal::l2:
      return f_m2 * std::sqrt(1.0 - 12.0 * tan_half * tan_half * cosd(2.0 * o.P) +
                              36.0 * std::pow(tan_half, 4));
    case Nodal::m1:
      return f_o1 * std::sqrt(0.25 + 1.5 * cos_i * cosd(2.0 * o.P) / (cos_half * cos_half) +
                              2.25 * cos_i * cos_i / std::pow(cos_half, 4));
  }
  return 1.0;
}

}  // namespace

TideArguments tidal_arguments(int year, int day, double hour) {
  check_year(year);
  const MeanLongitudes m = mean_longitudes(year, day, hour);
  const LunarOrbit o = lunar_orbit(m);
  const std::array<double, 6> mean = {m.T, m.s, m.h, m.p, m.p1, 1.0};
  const std::array<double, 6> node = {o.xi, o.nu, o.nu1, o.nu2, o.Q, o.R};

  TideArguments out;
  out.f.resize(ntidecon);
  out.v0.resize(ntidecon);
  out.u.resize(ntidecon);
  out.v.resize(ntidecon);
  for (int i = 1; i <= ntidecon; ++i) {
    const Constituent& c = kTable[i - 1];
    double v0 = 0.0, u = 0.0;
    for (int k = 0; k < 6; ++k) {
      v0 += c.v0[k] * mean[k];
      u += c.u[k] * node[k];
    }
    out.f(i) = nodal_factor(c.nodal, o);
    out.v0(i) = wrap360(v0);
    out.u(i) = wrap180(u);
    out.v(i) = wrap360(out.v0(i) + out.u(i));
  }
  return out;
}

void TIDAL_CONSTITUENTS(int year, Array1<std::string>& names, Array1<float>& speeds,
                        Array1<int>& species, Array1<float>& nodal, Array1<float>& eqarg) {
  check_year(year);
  const YearTable& table = year_table();
  const int k = year - tidecon_first_year + 1;
  names.resize(ntidecon);
  speeds.resize(ntidecon);
  species.resize(ntidecon);
  nodal.resize(ntidecon);
  eqarg.resize(ntidecon);
  for (int i = 1; i <= ntidecon; ++i) {
    names(i) = kTable[i - 1].name;
    speeds(i) = kTable[i - 1].speed;
    species(i) = kTable[i - 1].species;
    nodal(i) = table.nodal(k, i);
    eqarg(i) = table.eqarg(k, i);
  }
}

}  // namespace zor
