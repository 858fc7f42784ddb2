// Calendar dates and Julian days (days counted from noon of 1 January 4713 BC, Julian
// calendar; the Gregorian calendar from 15 October 1582), and the reference time "Reftime" of
// a group.
#include <cmath>

#include "plov/source/plov_private.h"

namespace plov {

// Julian day of a calendar date and time (the usual day-count formula with the Gregorian
// correction; Numerical Recipes "julday" extended by the time of day):
//   J = floor(365.25 jy) + floor(30.6001 jm) + day + 1720995   (jy, jm: year and month with
//       January and February counted as months 13 and 14 of the previous year)
//   from 15 October 1582 on: J += 2 - a + floor(a/4), a = floor(jy/100)
//   JD = J - 0.5 + (hour + (minute + second/60)/60)/24
int pvJulianFromCalendar(bool era, int year, int month, int day, int hour, int minute, int second,
                         double* julian) {
  if (year == 0) return -1;
  if (era && year == 1582 && month == 10 && day > 4 && day < 15) return -1;
  double y = era ? year : 1.0 - year;
  double jy, jm;
  if (month > 2) {
    jy = y;
    jm = month + 1.0;
  } else {
    jy = y - 1.0;
    jm = month + 13.0;
  }
  double j = std::floor(std::floor(365.25 * jy) + std::floor(30.6001 * jm) + day + 1720995.0);
  if (day + 31.0 * (month + 12.0 * y) >= 588829.0) {
    double a = std::floor(0.01 * jy);
    j = j + 2.0 - a + std::floor(0.25 * a);
  }
  double f = hour / 24.0 - 0.5;
  if (f < 0.0) {
    f += 1.0;
    j -= 1.0;
  }
  f += ((minute + second / 60.0) / 60.0) / 24.0;
  if (julian) *julian = j + f;
  return 1;
}

// Calendar date of a Julian day (the inverse, Numerical Recipes "caldat" with the time of
// day). The day number is taken after the half-day shift, so the Gregorian calendar starts
// exactly at 1582-10-15 00:00. The second is rounded; a rounding up to midnight carries into
// the next calendar day, month and year.
int pvCalendarFromJulian(bool* era, int* year, int* month, int* day, int* hour, int* minute,
                         int* second, double julian) {
  double z = std::floor(julian);
  double f = julian - z + 0.5;
  if (f >= 1.0) {
    f -= 1.0;
    z += 1.0;
  }
  double a = z;
  if (z >= 2299161.0) {
    double alpha = std::floor(((z - 1867216.0) - 0.25) / 36524.25);
    a = z + 1.0 + alpha - std::floor(0.25 * alpha);
  }
  double b = a + 1524.0;
  double c = std::floor(6680.0 + ((b - 2439870.0) - 122.1) / 365.25);
  double d = std::floor(c * 365.25);
  double e = std::floor((b - d) / 30.6001);
  int dd = static_cast<int>(std::floor((b - d) - std::floor(30.6001 * e)));
  int mm = static_cast<int>(std::floor(e - 1.0));
  if (mm > 12) mm -= 12;
  int yy = static_cast<int>(std::floor(c - 4715.0));
  if (mm > 2) --yy;
  if (yy <= 0) --yy;

  double h24 = 24.0 * f;
  int hh = static_cast<int>(std::floor(h24));
  int mi = static_cast<int>(std::floor((h24 - hh) * 60.0));
  double s = ((h24 - hh) * 60.0 - mi) * 60.0;
  int ss = static_cast<int>(std::floor(s));
  if (s - ss > 0.5) ++ss;
  if (ss >= 60) {
    ss = 0;
    ++mi;
  }
  if (mi >= 60) {
    mi = 0;
    ++hh;
  }
  if (hh >= 24) {
    // Midnight of the following day: convert that day's own Julian day, so month and year
    // roll over as the calendar says.
    double next = 0.0;
    pvJulianFromCalendar(yy > 0, yy > 0 ? yy : -yy, mm, dd, 0, 0, 0, &next);
    return pvCalendarFromJulian(era, year, month, day, hour, minute, second, next + 1.0);
  }
  if (era) *era = yy > 0;
  if (year) *year = yy > 0 ? yy : -yy;
  if (month) *month = mm;
  if (day) *day = dd;
  if (hour) *hour = hh;
  if (minute) *minute = mi;
  if (second) *second = ss;
  return 1;
}

int pvWriteGroupReftime(hid_t group, double julian) {
  return pvpWriteAttributeDouble(group, "Reftime", 1, &julian);
}

int pvGroupReftimeExists(hid_t group, bool* exists) {
  return pvpDoesAttributeExist(group, "Reftime", exists);
}

int pvReadGroupReftime(hid_t group, double* julian) {
  return pvpReadAttributeDouble(group, "Reftime", 1, julian);
}

}  // namespace plov
