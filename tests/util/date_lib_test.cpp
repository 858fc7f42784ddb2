/*
 * Pins the conversions between calendar dates and day numbers counted from 1899-12-30, with the
 * time of day as the fraction, and the reading of days of the year and packed date codes. Fixed
 * dates anchor the count, then a day-by-day walk and second-by-second round trips check the two
 * directions against each other.
 */
#include "util/date_lib.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/console.h"
#include "base/fatal.h"

namespace zor {
namespace {

using Ints = std::vector<int>;

TEST(DayNumber, KnownDates) {
  // Values from the definition (days since 1899-12-30) and the astronomical JDN minus 2415019:
  // 2000-01-01 is JDN 2451545; 1858-11-17 (MJD 0) is JDN 2400001; 1970-01-01 is JDN 2440588.
  struct Case {
    int y, m, d, n;
  } cases[] = {
      {1899, 12, 30, 0},    {1899, 12, 29, -1},     {1900, 1, 1, 2},     {1900, 2, 28, 60},
      {1900, 3, 1, 61},     {1970, 1, 1, 25569},    {2000, 1, 1, 36526}, {2000, 2, 29, 36585},
      {2013, 6, 17, 41442}, {1858, 11, 17, -15018}, {2100, 3, 1, 73110}, {1600, 3, 1, -109511},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JULIAN_DAY(c.y, c.m, c.d), c.n) << c.y << "-" << c.m << "-" << c.d;
    int y = 0, m = 0, d = 0;
    JULIAN_TO_DATE(c.n, y, m, d);
    EXPECT_EQ((Ints{y, m, d}), (Ints{c.y, c.m, c.d})) << c.n;
  }
}

TEST(DayNumber, EveryDayAgainstACalendarWalk) {
  // Walk the Gregorian calendar day by day from 1 March 1800 to the end of 2199.
  int y = 1800, m = 3, d = 1;
  // The start comes from the function under test, so the walk proves steps of one day and the
  // inverse, while the origin itself rests on KnownDates.
  int n = JULIAN_DAY(y, m, d);
  while (y < 2200) {
    ASSERT_EQ(JULIAN_DAY(y, m, d), n) << y << "-" << m << "-" << d;
    int yy = 0, mm = 0, dd = 0;
    JULIAN_TO_DATE(n, yy, mm, dd);
    ASSERT_EQ((Ints{yy, mm, dd}), (Ints{y, m, d})) << n;
    // Of the century years walked, 2000 has a 29 February, but 1900 and 2100 do not.
    const int len = m == 2 ? ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0 ? 29 : 28)
                           : (m == 4 || m == 6 || m == 9 || m == 11 ? 30 : 31);
    if (++d > len) d = 1, ++m;
    if (m > 12) m = 1, ++y;
    ++n;
  }
}

TEST(DayNumber, DateAndTimeRoundTripToTheSecond) {
  EXPECT_EQ(DATE_TIME_TO_JULIAN(2000, 1, 1, 12, 0, 0), 36526.5);
  EXPECT_NEAR(DATE_TIME_TO_JULIAN(2013, 6, 17, 6, 30, 0), 41442.0 + 6.5 / 24.0, 1e-10);
  int y, mo, d, h, mi, s;
  JULIAN_TO_DATE_TIME(36526.5, y, mo, d, h, mi, s);
  EXPECT_EQ((Ints{y, mo, d, h, mi, s}), (Ints{2000, 1, 1, 12, 0, 0}));
  JULIAN_TO_DATE_TIME(DATE_TIME_TO_JULIAN(2013, 6, 17, 6, 30, 0), y, mo, d, h, mi, s);
  EXPECT_EQ((Ints{y, mo, d, h, mi, s}), (Ints{2013, 6, 17, 6, 30, 0}));
  // Every second of two days, one of them far from the origin.
  for (const Ints& date : {Ints{2013, 6, 17}, Ints{2099, 12, 31}}) {
    // Here t = 3661 stands for 1:01:01. Many fractions of a day are inexact in binary, so a result
    // a hair under a whole second must not fall back to the one before.
    for (int t = 0; t < 86400; ++t) {
      JULIAN_TO_DATE_TIME(
          DATE_TIME_TO_JULIAN(date[0], date[1], date[2], t / 3600, t / 60 % 60, t % 60), y, mo, d,
          h, mi, s);
      ASSERT_EQ((Ints{y, mo, d, h, mi, s}),
                (Ints{date[0], date[1], date[2], t / 3600, t / 60 % 60, t % 60}))
          << t;
    }
  }
}

TEST(DayNumber, TimeIsTruncatedNotRounded) {
  int y, mo, d, h, mi, s;
  JULIAN_TO_DATE_TIME(36526.0 + 59.5 / 86400.0, y, mo, d, h, mi, s);
  EXPECT_EQ((Ints{y, mo, d, h, mi, s}), (Ints{2000, 1, 1, 0, 0, 59}));
  // A tenth of a second before midnight still belongs to the old day, so any allowance for
  // rounding error must stay below that.
  JULIAN_TO_DATE_TIME(36527.0 - 0.1 / 86400.0, y, mo, d, h, mi, s);
  EXPECT_EQ((Ints{y, mo, d, h, mi, s}), (Ints{2000, 1, 1, 23, 59, 59}));
  // The day is the floor: -0.25 is day -1 plus 0.75, hence 18:00 on 29 December.
  JULIAN_TO_DATE_TIME(-0.25, y, mo, d, h, mi, s);  // before the origin
  EXPECT_EQ((Ints{y, mo, d, h, mi, s}), (Ints{1899, 12, 29, 18, 0, 0}));
}

TEST(DayOfYear, MonthAndDayUnderTheGregorianRule) {
  struct Case {
    int year, doy, month, day;
  } cases[] = {
      {2013, 1, 1, 1},     {2013, 59, 2, 28}, {2013, 60, 3, 1},   {2012, 60, 2, 29},
      {2000, 60, 2, 29},   {1900, 60, 3, 1},  {2100, 60, 3, 1},   {2013, 365, 12, 31},
      {2012, 366, 12, 31}, {2013, 182, 7, 1}, {2012, 182, 6, 30},
  };
  for (const auto& c : cases) {
    int m = 0, d = 0;
    DAY_OF_YEAR_TO_DATE(c.year, c.doy, m, d);
    EXPECT_EQ((Ints{m, d}), (Ints{c.month, c.day})) << c.year << " " << c.doy;
  }
}

TEST(DayOfYear, DayOutsideTheYearStops) {
  // Day 366 is refused for 1900, no leap year, and 367 even for the leap year 2012.
  for (const Ints& c :
       {Ints{2013, 0}, Ints{2013, -5}, Ints{2013, 366}, Ints{1900, 366}, Ints{2012, 367}}) {
    ConsoleCapture cap("\n");
    int m = 0, d = 0;
    EXPECT_THROW(DAY_OF_YEAR_TO_DATE(c[0], c[1], m, d), FatalStop) << c[0] << " " << c[1];
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"ERROR: Invalid Julien Day",
                                                     "  Press any key to continue."}));
  }
}

TEST(DateCode, LayoutByNumberOfDigits) {
  struct Case {
    // Five to eight digits read as yymmddhh without leading zeros: 10506 is 00 01 05 06, hour 6 of
    // 5 January 2000. Year 30 gives 2030 but 45 gives 1945. Nine or ten digits begin with a
    // four-digit year, and what follows the day is the hour, so 201201051 ends in hour 1.
    int code;
    int y, m, d, h;
    bool year_only;
  } cases[] = {
      {2012, 2012, 0, 0, 0, true},         {7, 7, 0, 0, 0, true},
      {10506, 2000, 1, 5, 6, false},       {120106, 2000, 12, 1, 6, false},
      {2010512, 2002, 1, 5, 12, false},    {12010500, 2012, 1, 5, 0, false},
      {30123123, 2030, 12, 31, 23, false}, {45010500, 1945, 1, 5, 0, false},
      {201201051, 2012, 1, 5, 1, false},   {2012010518, 2012, 1, 5, 18, false},
  };
  for (const auto& c : cases) {
    int y = -1, m = -1, d = -1, h = -1, mi = -1, s = -1;
    // Starts opposite to the expected flag, so the call has to write it either way.
    bool yo = !c.year_only;
    DATE_CODE_TO_DATE_TIME(c.code, y, m, d, h, mi, s, yo);
    EXPECT_EQ((Ints{y, m, d, h, mi, s}), (Ints{c.y, c.m, c.d, c.h, 0, 0})) << c.code;
    EXPECT_EQ(yo, c.year_only) << c.code;
  }
}

}  // namespace
}  // namespace zor
