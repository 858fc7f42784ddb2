// Calendar dates and the model's day numbers.
//
// A day number counts days since 30 December 1899, 00:00 (that day is 0, 1 January 1900 is
// 2, 1 January 2000 is 36526). It equals the astronomical Julian Day Number minus 2415019 and
// follows the Gregorian calendar throughout. Fractional day numbers carry the time of day and
// are double: in single precision they resolve only about 5.6 minutes near the present.
#pragma once

namespace zor {

// Gregorian leap year (divisible by 4, centuries only when divisible by 400).
bool leap_year(int year);
// Days of a month (1-12) of a year.
int days_in_month(int year, int month);

// Day number of a date (Fliegel and Van Flandern's integer formula, shifted to the origin).
// Out-of-range months or days simply enter the formula.
int JULIAN_DAY(int year, int month, int day);

// Date of a day number (the inverse formula).
void JULIAN_TO_DATE(int n, int& year, int& month, int& day);

// Fractional day number of a date and time of day.
double DATE_TIME_TO_JULIAN(int year, int month, int day, int hour, int minute, int second);

// Date and time of day of a fractional day number. The time is truncated to the whole second
// (a time half a second before a full minute gives the lower minute and 59 seconds); a
// tolerance of 1e-4 s absorbs the rounding of the day number, so that every whole second
// returns as given.
void JULIAN_TO_DATE_TIME(double jd, int& year, int& month, int& day, int& hour, int& minute,
                         int& second);

// Month and day of month of a day of the year (1 .. 365, or 366 in a leap year). Any other
// day of the year stops the run with "ERROR: Invalid Julien Day" (console only).
void DAY_OF_YEAR_TO_DATE(int year, int doy, int& month, int& day);

// The date an integer date code names; its number of digits selects the layout:
//   1-4 year only (year_only set; month, day, hour 0), 5 M DD HH and 6 MM DD HH (year 2000),
//   7 Y MM DD HH (2000 + Y), 8 YY MM DD HH (2000 + YY, or 1900 + YY when that is after 2030),
//   9 or 10 YYYY MM DD HH (a nine-digit code has a one-digit hour). Minute and second are 0.
// A code below 0 is taken as a year-only code.
void DATE_CODE_TO_DATE_TIME(int code, int& year, int& month, int& day, int& hour, int& minute,
                            int& second, bool& year_only);

}  // namespace zor
