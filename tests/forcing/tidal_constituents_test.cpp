#include "forcing/tidal_constituents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"

namespace zor {
namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// Signed difference a - b of two angles in degrees, in (-180, 180].
double angle_diff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

// Doodson-style description of each constituent (Schureman's tables): the argument is
//   V0 = aT T + as s + ah h + ap p + ap1 p1 + c,
// with T the hour angle of the mean sun (180 deg at 00:00), so that the speed is
//   aT 15 + as ds/dt + ah dh/dt + ap dp/dt + ap1 dp1/dt
// and the species is aT.
struct Doodson {
  const char* name;
  int aT, as, ah, ap, ap1, c;
};
const Doodson kDoodson[ntidecon] = {
    {"M2", 2, -2, 2, 0, 0, 0},     {"S2", 2, 0, 0, 0, 0, 0},     {"N2", 2, -3, 2, 1, 0, 0},
    {"K1", 1, 0, 1, 0, 0, -90},    {"M4", 4, -4, 4, 0, 0, 0},    {"O1", 1, -2, 1, 0, 0, 90},
    {"M6", 6, -6, 6, 0, 0, 0},     {"MK3", 3, -2, 3, 0, 0, -90}, {"S4", 4, 0, 0, 0, 0, 0},
    {"MN4", 4, -5, 4, 1, 0, 0},    {"NU2", 2, -3, 4, -1, 0, 0},  {"S6", 6, 0, 0, 0, 0, 0},
    {"MU2", 2, -4, 4, 0, 0, 0},    {"2N2", 2, -4, 2, 2, 0, 0},   {"OO1", 1, 2, 1, 0, 0, -90},
    {"LDA2", 2, -1, 0, 1, 0, 180}, {"S1", 1, 0, 0, 0, 0, 0},     {"M1", 1, -1, 1, 0, 0, -90},
    {"J1", 1, 1, 1, -1, 0, -90},   {"MM", 0, 1, 0, -1, 0, 0},    {"SSA", 0, 0, 2, 0, 0, 0},
    {"SA", 0, 0, 1, 0, 0, 0},      {"MSF", 0, 2, -2, 0, 0, 0},   {"MF", 0, 2, 0, 0, 0, 0},
    {"RHO1", 1, -3, 3, -1, 0, 90}, {"Q1", 1, -3, 1, 1, 0, 90},   {"T2", 2, 0, -1, 0, 1, 0},
    {"R2", 2, 0, 1, 0, -1, 180},   {"2Q1", 1, -4, 1, 2, 0, 90},  {"P1", 1, 0, -1, 0, 0, 90},
    {"2SM2", 2, 2, -2, 0, 0, 0},   {"M3", 3, -3, 3, 0, 0, 0},    {"L2", 2, -1, 2, -1, 0, 180},
    {"2MK3", 3, -4, 3, 0, 0, 90},  {"K2", 2, 0, 2, 0, 0, 0},     {"M8", 8, -8, 8, 0, 0, 0},
    {"MS4", 4, -2, 2, 0, 0, 0},
};

// Mean elements after Meeus, Astronomical Algorithms (2nd ed.), chapters 22, 25 and 47, in
// degrees, at a Julian Date (UT taken as dynamical time: the difference moves the moon by
// less than 0.03 deg over 1850-2100).
struct Elements {
  double s, h, p, p1, N;
};
Elements meeus(double jd) {
  const double t = (jd - 2451545.0) / 36525.0;
  const double s = 218.3164477 + 481267.88123421 * t - 0.0015786 * t * t + t * t * t / 538841.0;
  const double mp = 134.9633964 + 477198.8675055 * t + 0.0087414 * t * t + t * t * t / 69699.0;
  const double h = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
  const double m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t * t;
  const double N = 125.04452 - 1934.136261 * t + 0.0020708 * t * t + t * t * t / 450000.0;
  return {s, h, s - mp, h - m, N};
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Julian Date of 1 January 00:00 UT, counted in whole years from 2000 (JD 2451544.5).
double jd_new_year(int year) {
  double jd = 2451544.5;
  for (int y = 2000; y < year; ++y) jd += is_leap(y) ? 366 : 365;
  for (int y = year; y < 2000; ++y) jd -= is_leap(y) ? 366 : 365;
  return jd;
}

struct Table {
  Array1<std::string> names;
  Array1<float> speeds, nodal, eqarg;
  Array1<int> species;
};
Table table_of(int year) {
  Table t;
  TIDAL_CONSTITUENTS(year, t.names, t.speeds, t.species, t.nodal, t.eqarg);
  return t;
}

int idx(const char* name) {
  const int i = tidecon_index(name);
  EXPECT_GT(i, 0) << name;
  return i;
}

TEST(TideTable, NamesInFixedOrderAndLookUp) {
  const Table t = table_of(2000);
  ASSERT_EQ(t.names.size(), ntidecon);
  for (int i = 1; i <= ntidecon; ++i) {
    EXPECT_EQ(t.names(i), kDoodson[i - 1].name) << i;
    EXPECT_EQ(tidecon_index(t.names(i)), i);
    // Names read from a 6-character field keep their trailing blanks.
    EXPECT_EQ(tidecon_index(t.names(i) + std::string(6 - t.names(i).size(), ' ')), i);
  }
  EXPECT_EQ(tidecon_index("K1    "), 4);
  EXPECT_EQ(tidecon_index("2MK3"), 34);
  // A name is the table's whatever its case.
  EXPECT_EQ(tidecon_index("k1"), 4);
  EXPECT_EQ(tidecon_index("2mk3  "), 34);
  EXPECT_EQ(tidecon_name(34), "2MK3");
  for (const char* unknown : {"", "      ", " K1", "M2X", "MM2", "STEADY", "TPXO"}) {
    EXPECT_EQ(tidecon_index(unknown), 0) << "'" << unknown << "'";
  }
}

TEST(TideTable, SpeedsAndSpeciesFromTheAstronomicalArguments) {
  // Rates per mean solar hour (Schureman, Table 1): T 15, s 0.5490165320, h 0.0410686387,
  // p 0.0046418336, p1 0.0000019610. For example M2 = 2(T - s + h) = 28.9841042 deg/h.
  const double rate[5] = {15.0, 0.5490165320, 0.0410686387, 0.0046418336, 0.0000019610};
  const Table t1850 = table_of(1850), t2100 = table_of(2100);
  const int m1 = idx("M1");
  for (int i = 1; i <= ntidecon; ++i) {
    const Doodson& d = kDoodson[i - 1];
    // M1's argument carries the angle Q, which follows the lunar perigee on average: its
    // tabled speed is the mean one, T - s + h + p.
    const int ap = i == m1 ? 1 : d.ap;
    const double speed =
        d.aT * rate[0] + d.as * rate[1] + d.ah * rate[2] + ap * rate[3] + d.ap1 * rate[4];
    EXPECT_NEAR(t1850.speeds(i), speed, 2e-7 * speed + 2e-6) << d.name;
    EXPECT_EQ(t1850.species(i), d.aT) << d.name;
    EXPECT_EQ(t1850.speeds(i), t2100.speeds(i)) << d.name;
    EXPECT_EQ(t1850.species(i), t2100.species(i)) << d.name;
  }
  EXPECT_EQ(t1850.speeds(idx("S2")), 30.0f);
  EXPECT_EQ(t1850.speeds(idx("SA")), 0.0410686f);
  EXPECT_EQ(t1850.speeds(idx("M2")), 28.9841042f);

  // The arguments advance at the tabled speeds: V0 one hour later differs by the speed.
  const TideArguments a0 = tidal_arguments(2013, 100, 5.0), a1 = tidal_arguments(2013, 100, 6.0);
  for (int i = 1; i <= ntidecon; ++i) {
    if (i == m1) continue;  // its V0 leaves out the perigee term carried by Q
    EXPECT_NEAR(angle_diff(a1.v0(i), a0.v0(i)), angle_diff(t1850.speeds(i), 0.0), 2e-5)
        << kDoodson[i - 1].name;
  }
}

TEST(TideArgs, AstronomicalArgumentFromMeanLongitudesEveryYear) {
  // V0 at 1 January 00:00 UT from Meeus's mean longitudes, for every year of the range. The
  // elements of the model agree with them within 0.04 deg (moon, lunar perigee) and
  // 0.004 deg (sun, solar perigee), so each constituent is held to the sum of its parts.
  // A day's error in the calendar (a wrong leap-day count) moves V0(M2) by 24 deg.
  for (int year = tidecon_first_year; year <= tidecon_last_year; ++year) {
    const Elements e = meeus(jd_new_year(year));
    const TideArguments a = tidal_arguments(year, 1, 0.0);
    for (int i = 1; i <= ntidecon; ++i) {
      const Doodson& d = kDoodson[i - 1];
      const double v0 = d.aT * 180.0 + d.as * e.s + d.ah * e.h + d.ap * e.p + d.ap1 * e.p1 + d.c;
      const double tol = 0.04 * (std::abs(d.as) + std::abs(d.ap)) +
                         0.004 * (std::abs(d.ah) + std::abs(d.ap1)) + 1e-3;
      ASSERT_NEAR(angle_diff(a.v0(i), v0), 0.0, tol) << d.name << " in " << year;
    }
  }
}

TEST(TideArgs, ArgumentsAreContinuousOverDaysAndYears) {
  for (int year = tidecon_first_year; year <= tidecon_last_year; ++year) {
    const TideArguments a = tidal_arguments(year, 1, 0.0);
    for (int i = 1; i <= ntidecon; ++i) {
      ASSERT_NEAR(angle_diff(a.v(i), a.v0(i) + a.u(i)), 0.0, 1e-9);
      ASSERT_GE(a.v(i), 0.0);
      ASSERT_LT(a.v(i), 360.0);
      ASSERT_GE(a.v0(i), 0.0);
      ASSERT_LT(a.v0(i), 360.0);
      ASSERT_GT(a.u(i), -180.0);
      ASSERT_LE(a.u(i), 180.0);
    }
    if (year == tidecon_last_year) break;
    // The day after the last of the year is 1 January of the next year.
    const TideArguments b = tidal_arguments(year, is_leap(year) ? 367 : 366, 0.0);
    const TideArguments c = tidal_arguments(year + 1, 1, 0.0);
    for (int i = 1; i <= ntidecon; ++i) {
      ASSERT_NEAR(angle_diff(b.v(i), c.v(i)), 0.0, 5e-3) << kDoodson[i - 1].name << " " << year;
      ASSERT_NEAR(b.f(i), c.f(i), 1e-6) << kDoodson[i - 1].name << " " << year;
    }
  }
  // Hours run on into the following days.
  const TideArguments b = tidal_arguments(2024, 1, 48.0), c = tidal_arguments(2024, 3, 0.0);
  for (int i = 1; i <= ntidecon; ++i) {
    EXPECT_NEAR(angle_diff(b.v(i), c.v(i)), 0.0, 1e-4) << kDoodson[i - 1].name;
  }
}

TEST(TideTable, TheTableIsTheRuleAtDayOneHourZero) {
  for (int year : {1850, 1853, 1900, 1987, 2024, 2100}) {
    const Table t = table_of(year);
    const TideArguments a = tidal_arguments(year, 1, 0.0);
    const TideArguments next_day = tidal_arguments(year, 2, 0.0);
    for (int i = 1; i <= ntidecon; ++i) {
      EXPECT_NEAR(t.nodal(i), a.f(i), 5.1e-4) << t.names(i) << " " << year;
      EXPECT_NEAR(angle_diff(t.eqarg(i), a.v(i)), 0.0, 6e-4) << t.names(i) << " " << year;
      EXPECT_GE(t.eqarg(i), 0.0f);
      EXPECT_LT(t.eqarg(i), 360.0f);
      // Three decimals as stored.
      EXPECT_NEAR(t.nodal(i) * 1000.0, std::round(t.nodal(i) * 1000.0), 1e-3);
    }
    // One day later the solar annual argument has moved by the sun's daily motion.
    EXPECT_NEAR(angle_diff(next_day.v(idx("SA")), a.v(idx("SA"))), 0.9856473, 1e-5);
  }
}

TEST(TideTable, TellingRows) {
  // Nodal factor and equilibrium argument (deg) at 1 January 00:00 of six years; the rows are
  // held to 0.001 in f and 0.012 deg in V.
  struct Row {
    const char* name;
    double fv[6][2];
  };
  const int years[6] = {1850, 1900, 1950, 2000, 2013, 2050};
  const Row rows[] = {
      {"M2",
       {{1.031, 300.070},
        {1.007, 8.440},
        {0.964, 70.939},
        {1.022, 134.705},
        {1.022, 270.449},
        {1.020, 178.968}}},
      {"S2", {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
      {"K1",
       {{0.907, 4.660},
        {0.993, 19.087},
        {1.111, 8.465},
        {0.944, 2.060},
        {0.941, 18.618},
        {0.950, 18.982}}},
      {"O1",
       {{0.849, 298.422},
        {0.988, 345.227},
        {1.180, 63.118},
        {0.908, 136.610},
        {0.904, 247.903},
        {0.918, 155.952}}},
      {"N2",
       {{1.031, 270.326},
        {1.007, 65.798},
        {0.964, 215.399},
        {1.022, 6.267},
        {1.022, 16.360},
        {1.020, 124.568}}},
      {"K2",
       {{0.788, 190.159},
        {0.962, 218.108},
        {1.310, 196.734},
        {0.855, 184.777},
        {0.850, 216.554},
        {0.867, 217.369}}},
      {"OO1",
       {{0.573, 244.873},
        {0.949, 241.200},
        {1.763, 132.523},
        {0.716, 39.582},
        {0.705, 337.190},
        {0.741, 70.081}}},
      {"MF",
       {{0.698, 243.226},
        {0.969, 217.986},
        {1.443, 124.702},
        {0.807, 41.486},
        {0.798, 314.644},
        {0.825, 47.065}}},
      {"S1", {{1, 180}, {1, 180}, {1, 180}, {1, 180}, {1, 180}, {1, 180}}},
      {"SA", {{1, 280.298}, {1, 280.190}, {1, 280.081}, {1, 279.973}, {1, 280.812}, {1, 280.850}}},
  };
  // M1 and L2 keep these equilibrium arguments; their nodal factors are checked below.
  const Row v_only[] = {
      {"M1", {{0, 333.854}, {0, 87.518}, {0, 138.957}, {0, 214.117}, {0, 121.533}, {0, 343.267}}},
      {"L2", {{0, 150.370}, {0, 139.410}, {0, 84.456}, {0, 77.357}, {0, 342.276}, {0, 64.924}}},
  };
  for (int k = 0; k < 6; ++k) {
    const Table t = table_of(years[k]);
    for (const Row& r : rows) {
      const int i = idx(r.name);
      EXPECT_NEAR(t.nodal(i), r.fv[k][0], 1.0001e-3) << r.name << " " << years[k];
      EXPECT_NEAR(angle_diff(t.eqarg(i), r.fv[k][1]), 0.0, 0.012) << r.name << " " << years[k];
    }
    for (const Row& r : v_only) {
      EXPECT_NEAR(angle_diff(t.eqarg(idx(r.name)), r.fv[k][1]), 0.0, 0.012)
          << r.name << " " << years[k];
    }
  }
}

TEST(TideTable, SolarConstituentsInEveryYear) {
  for (int year = tidecon_first_year; year <= tidecon_last_year; ++year) {
    const Table t = table_of(year);
    for (const char* n : {"S2", "S4", "S6", "S1", "SSA", "SA", "T2", "R2", "P1"}) {
      ASSERT_EQ(t.nodal(idx(n)), 1.0f) << n << " " << year;
    }
    for (const char* n : {"S2", "S4", "S6"}) ASSERT_EQ(t.eqarg(idx(n)), 0.0f) << n << " " << year;
    ASSERT_EQ(t.eqarg(idx("S1")), 180.0f) << year;
    // The lunar constituents M1 and L2 take part with a nodal factor of their own.
    ASSERT_GT(t.nodal(idx("M1")), 0.5f) << year;
    ASSERT_GT(t.nodal(idx("L2")), 0.5f) << year;
  }
}

TEST(TideNodal, AgainstTextbookAstronomy) {
  // Schureman's formulas on Meeus's mean elements, 1 January 00:00 UT.
  struct Case {
    int year;
    const char* name;
    double f, v, u;
  } cases[] = {
      {2000, "M2", 1.0217, 134.75, -1.74}, {2000, "K1", 0.9436, 2.06, -7.91},
      {2000, "O1", 0.9082, 136.65, 10.13}, {2000, "S2", 1.0, 0.0, 0.0},
      {2024, "M2", 0.9656, 247.51, -0.77}, {2024, "K1", 1.1072, 7.40, -2.76},
      {2024, "O1", 1.1739, 241.21, 3.09},  {2024, "S2", 1.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const Table t = table_of(c.year);
    const TideArguments a = tidal_arguments(c.year, 1, 0.0);
    const int i = idx(c.name);
    EXPECT_NEAR(t.nodal(i), c.f, 1e-3) << c.name << " " << c.year;
    EXPECT_NEAR(angle_diff(t.eqarg(i), c.v), 0.0, 0.06) << c.name << " " << c.year;
    EXPECT_NEAR(a.u(i), c.u, 0.03) << c.name << " " << c.year;
  }
  // Schureman's factors of L2 (via 1/Ra) and M1 (via 1/Qa).
  const struct {
    int year;
    double l2, m1;
  } lm[] = {{2000, 1.198, 0.982}, {1950, 0.801, 2.061}};
  for (const auto& c : lm) {
    const Table t = table_of(c.year);
    EXPECT_NEAR(t.nodal(idx("L2")), c.l2, 2e-3) << c.year;
    EXPECT_NEAR(t.nodal(idx("M1")), c.m1, 2e-3) << c.year;
  }
}

// Nodal factors and equilibrium arguments from the textbook: Schureman's relations for the
// moon's orbit with his obliquity w = 23.452 deg and lunar inclination i = 5.145 deg,
//   cos I = cos i cos w - sin i sin w cos N,   sin nu = sin i sin N / sin I,
//   xi = N - 2 atan(sin((w - i)/2) / sin((w + i)/2) tan(N/2)) - nu,
//   tan nu' = sin 2I sin nu / (sin 2I cos nu + 0.3347),
//   f(M2) = cos^4(I/2) / 0.9154, f(O1) = sin I cos^2(I/2) / 0.3800,
//   f(K1) = sqrt(0.8965 sin^2 2I + 0.6001 sin 2I cos nu + 0.1006),
//   V(M2) = 2T - 2s + 2h + 2xi - 2nu, V(M4) = 2 V(M2), V(K1) = T + h - 90 - nu',
//   V(O1) = T - 2s + h + 90 + 2xi - nu,
// on Meeus's mean elements at 00:00 UT on 1 January (T = 180 deg).
struct Textbook {
  double f_m2, f_k1, f_o1, v_m2, v_m4, v_k1, v_o1;
};
Textbook textbook(int year) {
  const Elements e = meeus(jd_new_year(year));
  const double w = 23.452 * kRad, inc = 5.145 * kRad, n = e.N * kRad;
  const double big_i =
      std::acos(std::cos(inc) * std::cos(w) - std::sin(inc) * std::sin(w) * std::cos(n));
  const double nu = std::asin(std::sin(inc) * std::sin(n) / std::sin(big_i));
  const double ratio = std::sin((w - inc) / 2.0) / std::sin((w + inc) / 2.0);
  const double xi = n - 2.0 * std::atan(ratio * std::tan(n / 2.0)) - nu;
  const double s2i = std::sin(2.0 * big_i);
  const double nu1 = std::atan(s2i * std::sin(nu) / (s2i * std::cos(nu) + 0.3347));
  Textbook t;
  t.f_m2 = std::pow(std::cos(big_i / 2.0), 4) / 0.9154;
  t.f_o1 = std::sin(big_i) * std::pow(std::cos(big_i / 2.0), 2) / 0.3800;
  t.f_k1 = std::sqrt(0.8965 * s2i * s2i + 0.6001 * s2i * std::cos(nu) + 0.1006);
  t.v_m2 = 360.0 - 2.0 * e.s + 2.0 * e.h + (2.0 * xi - 2.0 * nu) / kRad;
  t.v_m4 = 2.0 * t.v_m2;
  t.v_k1 = 180.0 + e.h - 90.0 - nu1 / kRad;
  t.v_o1 = 180.0 - 2.0 * e.s + e.h + 90.0 + (2.0 * xi - nu) / kRad;
  return t;
}

TEST(TideNodal, HowCloselyTheWholeTableFollowsTextbookAstronomy) {
  // The model's mean elements are linear in time, Meeus's carry quadratic terms: the moon's
  // mean longitude s drifts apart by about 0.03 deg by 2100, which 2s in M2 and O1 doubles
  // and 4s in M4 quadruples; the node terms add up to 0.02 deg over the 18.6-year cycle.
  // Largest differences over 1850-2050 and over 2051-2100 (the README quotes them): V(M2)
  // 0.057 and 0.075 deg (0.057 in 2100), V(M4) 0.115 and 0.149 deg (0.114 in 2100), V(O1)
  // 0.052 and 0.068 deg, V(K1) 0.004 and 0.006 deg, the nodal factors of M2, K1 and O1 0.0004.
  struct Limits {
    double f, m2, m4, k1, o1;
  };
  const Limits early = {5e-4, 0.060, 0.120, 0.005, 0.055};
  const Limits late = {5e-4, 0.075, 0.150, 0.006, 0.070};
  double worst_m2 = 0.0, worst_m4 = 0.0;
  for (int year = tidecon_first_year; year <= tidecon_last_year; ++year) {
    const Textbook t = textbook(year);
    const TideArguments a = tidal_arguments(year, 1, 0.0);
    const Limits& lim = year <= 2050 ? early : late;
    for (const auto& [name, f] : {std::pair{"M2", t.f_m2}, {"K1", t.f_k1}, {"O1", t.f_o1}})
      EXPECT_NEAR(a.f(idx(name)), f, lim.f) << name << " " << year;
    const double m2 = std::abs(angle_diff(a.v(idx("M2")), t.v_m2));
    const double m4 = std::abs(angle_diff(a.v(idx("M4")), t.v_m4));
    EXPECT_LE(m2, lim.m2) << year;
    EXPECT_LE(m4, lim.m4) << year;
    EXPECT_LE(std::abs(angle_diff(a.v(idx("K1")), t.v_k1)), lim.k1) << year;
    EXPECT_LE(std::abs(angle_diff(a.v(idx("O1")), t.v_o1)), lim.o1) << year;
    if (year > 2050) worst_m2 = std::max(worst_m2, m2), worst_m4 = std::max(worst_m4, m4);
    if (year == 2100) {
      EXPECT_NEAR(m2, 0.057, 0.002);
      EXPECT_NEAR(m4, 0.114, 0.003);
    }
    // The IHO constituent list's polynomials in N hold over the whole table too.
    const double n = meeus(jd_new_year(year)).N * kRad;
    EXPECT_NEAR(a.f(idx("M2")), 1.0007 - 0.0373 * std::cos(n) + 0.0002 * std::cos(2 * n), 1e-3)
        << year;
    EXPECT_NEAR(a.f(idx("K1")),
                1.0060 + 0.1150 * std::cos(n) - 0.0088 * std::cos(2 * n) + 0.0006 * std::cos(3 * n),
                1e-3)
        << year;
  }
  // The quoted largest values are reached, not only bounded.
  EXPECT_GT(worst_m2, 0.072);
  EXPECT_GT(worst_m4, 0.145);
}

TEST(TideNodal, AgainstPublishedNodeFactors) {
  // Node factors published for 2022 (mid-year, 1 July = day 182) by Fisheries and Oceans
  // Canada: M2 0.975, K1 1.081, O1 1.140 (theirs adds satellite terms to O1).
  const TideArguments a = tidal_arguments(2022, 182, 0.0);
  EXPECT_NEAR(a.f(idx("M2")), 0.975, 2e-3);
  EXPECT_NEAR(a.f(idx("K1")), 1.081, 2e-3);
  EXPECT_NEAR(a.f(idx("O1")), 1.140, 1.2e-2);
}

TEST(TideNodal, IhoPolynomialsAndRangeOverTheNodalCycle) {
  // IHO constituent list: f(M2) = 1.0007 - 0.0373 cos N + 0.0002 cos 2N,
  // f(K1) = 1.0060 + 0.1150 cos N - 0.0088 cos 2N + 0.0006 cos 3N, N from Meeus.
  double lo[3] = {9, 9, 9}, hi[3] = {0, 0, 0};
  for (int year = 1850; year <= 2050; ++year) {
    const double N = meeus(jd_new_year(year)).N * kRad;
    const TideArguments a = tidal_arguments(year, 1, 0.0);
    const double f_m2 = 1.0007 - 0.0373 * std::cos(N) + 0.0002 * std::cos(2 * N);
    const double f_k1 =
        1.0060 + 0.1150 * std::cos(N) - 0.0088 * std::cos(2 * N) + 0.0006 * std::cos(3 * N);
    EXPECT_NEAR(a.f(idx("M2")), f_m2, 1e-3) << year;
    EXPECT_NEAR(a.f(idx("K1")), f_k1, 1e-3) << year;
    const double f[3] = {a.f(idx("M2")), a.f(idx("K1")), a.f(idx("O1"))};
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], f[k]), hi[k] = std::max(hi[k], f[k]);
  }
  // Schureman's extremes: M2 0.963-1.038, K1 0.882-1.113, O1 0.806-1.183.
  EXPECT_NEAR(lo[0], 0.963, 1e-3);
  EXPECT_NEAR(hi[0], 1.038, 1e-3);
  EXPECT_NEAR(lo[1], 0.882, 1e-3);
  EXPECT_NEAR(hi[1], 1.113, 1e-3);
  EXPECT_NEAR(lo[2], 0.806, 1e-3);
  EXPECT_NEAR(hi[2], 1.183, 1e-3);
}

TEST(TideNodal, NodeAtTheEquinoxes) {
  // When the moon's ascending node is at the vernal equinox (N = 0) the inclination of the
  // lunar orbit to the equator is largest, I = 23.452 + 5.145 deg; at N = 180 smallest,
  // I = 23.452 - 5.145 deg. In both, nu = xi = 0, so every nodal correction u built from
  // them vanishes, and f(M2) = cos^4(I/2)/0.91544, f(O1) = sin I cos^2(I/2)/0.37988.
  const double t0 = 125.04452 / 1934.136261;              // Julian centuries to N = 0
  const double t180 = (125.04452 + 180.0) / 1934.136261;  // to N = 180
  struct Case {
    double jd, I;
  } cases[] = {{2451545.0 + 36525.0 * t0, 23.452 + 5.145},
               {2451545.0 + 36525.0 * t180, 23.452 - 5.145}};
  for (const Case& c : cases) {
    int year = 2000;
    while (jd_new_year(year + 1) <= c.jd) ++year;
    const double days = c.jd - jd_new_year(year);
    const int day = static_cast<int>(days) + 1;
    const double hour = (days - (day - 1)) * 24.0;
    const TideArguments a = tidal_arguments(year, day, hour);
    const double I = c.I * kRad;
    const double f_m2 = std::pow(std::cos(I / 2), 4) / 0.91544;
    const double f_o1 = std::sin(I) * std::pow(std::cos(I / 2), 2) / 0.37988;
    EXPECT_NEAR(a.f(idx("M2")), f_m2, 5e-4) << year << " day " << day;
    EXPECT_NEAR(a.f(idx("M4")), f_m2 * f_m2, 1e-3) << year << " day " << day;
    EXPECT_NEAR(a.f(idx("O1")), f_o1, 5e-4) << year << " day " << day;
    for (const char* n : {"M2", "N2", "K1", "O1", "K2", "J1", "MF", "2SM2", "MK3", "M8"}) {
      EXPECT_NEAR(a.u(idx(n)), 0.0, 0.02) << n << " " << year << " day " << day;
    }
  }
}

TEST(TideTable, YearsOutsideTheRangeStop) {
  EXPECT_NO_THROW(table_of(tidecon_first_year));
  EXPECT_NO_THROW(table_of(tidecon_last_year));
  for (int year : {1849, 2101, 0, -5}) {
    for (int form = 0; form < 2; ++form) {
      ConsoleCapture cap("\n");
      if (form == 0) {
        EXPECT_THROW(table_of(year), FatalStop) << year;
      } else {
        EXPECT_THROW(tidal_arguments(year, 1, 0.0), FatalStop) << year;
      }
      EXPECT_EQ(cap.lines(),
                (std::vector<std::string>{
                    "ERROR: No tidal nodal factors or equilibrium arguments for year " +
                        std::to_string(year),
                    "The tidal constituent table covers the years 1850 to 2100",
                    "Press any key to continue."}))
          << year;
    }
  }
}

}  // namespace
}  // namespace zor
