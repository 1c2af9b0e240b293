// Date-time values: days since 1899-12-30 as a double, the fraction being the
// time of day (negative values count whole days back, the fraction still
// running forward from midnight).
#pragma once

#include <cstdint>

namespace pdf {

// The calendar fields of a moment, laid out like the system-time record of
// the platform the engine came from.
struct TSystemTime {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;  // 0 Sunday
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar
// (months and days outside their ranges carry over).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);

// Values that are not finite or lie outside the years 1 to 9999 give the
// fields of 1899-12-30 00:00:00.
TSystemTime DateTimeToSystemTime(double DateTime);
double SystemTimeToDateTime(const TSystemTime& Time);

}  // namespace pdf
