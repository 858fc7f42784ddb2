/*
 * Converts between calendar dates, day numbers and packed integer date codes. JULIAN_DAY and
 * JULIAN_TO_DATE are inverses on whole days, and the date-time pair adds the time to them as a
 * fraction of a day. The day-of-year and date-code conversions work on calendar fields alone.
 */
#include "util/date_lib.h"

#include <cmath>
#include <string>

#include "base/fatal.h"

namespace zor {

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

// With a = (month - 14) / 12 (-1 in January and February, else 0):
//   JDN = day + 1461 (year + 4800 + a) / 4 + 367 (month - 2 - 12 a) / 12
//         - 3 ((year + 4900 + a) / 100) / 4 - 32075,
// all divisions truncating; the day number is JDN - 2415019.
int JULIAN_DAY(int year, int month, int day) {
  const int a = (month - 14) / 12;
  const int t1 = 1461 * (year + 4800 + a) / 4;
  const int t2 = 367 * (month - 2 - 12 * a) / 12;
  const int t3 = 3 * ((year + 4900 + a) / 100) / 4;
  // The constant joins both offsets, 32075 + 2415019. For 1900-01-01 a is -1 and 1 + 2446809 + 336
  // - 50 - 2447094 gives 2.
  return day + t1 + t2 - t3 - 2447094;
}

void JULIAN_TO_DATE(int n, int& year, int& month, int& day) {
  int l = n + 2483588;  // JDN + 68569
  const int nn = 4 * l / 146097;
  l = l - (146097 * nn + 3) / 4;
  const int i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const int j = 80 * l / 2447;
  day = l - 2447 * j / 80;
  // j counts months from March as 1, so 11 and 12 are January and February of the next year: l
  // becomes 1, which takes 12 off the month and adds 1 to the year.
  l = j / 11;
  month = j + 2 - 12 * l;
  year = 100 * (nn - 49) + i + l;
}

double DATE_TIME_TO_JULIAN(int year, int month, int day, int hour, int minute, int second) {
  return hour / 24.0 + minute / 1440.0 + second / 86400.0 + JULIAN_DAY(year, month, day);
}

void JULIAN_TO_DATE_TIME(double jd, int& year, int& month, int& day, int& hour, int& minute,
                         int& second) {
  double n = std::floor(jd);
  // The small addition keeps a time whose fraction was rounded just under a whole second from
  // losing that second. It can also lift the sum to 86400, which then becomes midnight of the next
  // day.
  double s = std::floor((jd - n) * 86400.0 + 1e-4);
  if (s >= 86400.0) {
    n += 1.0;
    s -= 86400.0;
  }
  JULIAN_TO_DATE(static_cast<int>(n), year, month, day);
  const int secs = static_cast<int>(s);
  hour = secs / 3600;
  minute = secs / 60 % 60;
  second = secs % 60;
}

void DAY_OF_YEAR_TO_DATE(int year, int doy, int& month, int& day) {
  const int ndays = leap_year(year) ? 366 : 365;
  // This check also bounds the loop: past December days_in_month gives 0 and `day` would stop
  // shrinking.
  if (doy < 1 || doy > ndays)
    fatal_stop({"ERROR: Invalid Julien Day"}, ToDiag::no, "  Press any key to continue.");
  month = 1;
  day = doy;
  while (day > days_in_month(year, month)) {
    day -= days_in_month(year, month);
    ++month;
  }
}

void DATE_CODE_TO_DATE_TIME(int code, int& year, int& month, int& day, int& hour, int& minute,
                            int& second, bool& year_only) {
  const std::string t = std::to_string(code);
  // Field of width w at position p (0-based) of the code's digits.
  auto field = [&](std::size_t p, std::size_t w) { return std::stoi(t.substr(p, w)); };
  month = day = hour = minute = second = 0;
  year_only = false;
  // The digit count picks the layout, as leading zeros are lost in an integer: 10512 is month 1,
  // day 05, hour 12. A negative code is taken as a plain year.
  switch (code < 0 ? 0 : t.size()) {
    case 5:
      year = 2000, month = field(0, 1), day = field(1, 2), hour = field(3, 2);
      break;
    case 6:
      year = 2000, month = field(0, 2), day = field(2, 2), hour = field(4, 2);
      break;
    case 7:
      year = 2000 + field(0, 1), month = field(1, 2), day = field(3, 2), hour = field(5, 2);
      break;
    case 8:
      year = 2000 + field(0, 2), month = field(2, 2), day = field(4, 2), hour = field(6, 2);
      // Two-digit years run from 1931 to 2030: 30 stays 2030, 31 becomes 1931.
      if (year > 2030) year -= 100;
      break;
    // With 9 digits substr finds a single hour digit, so 201201056 is 2012-01-05, hour 6.
    case 9:
    case 10:
      year = field(0, 4), month = field(4, 2), day = field(6, 2), hour = field(8, 2);
      break;
    default:
      year = code;
      year_only = true;
  }
}

}  // namespace zor
