/*
 * Converts between day-count doubles and calendar fields, and writes a date-time as text under a
 * format. Both directions meet in a day number counted from 1970-01-01, which kDateDelta shifts to
 * and from the 1899-12-30 base. FormatDateTimeA first splits its value into fields, so a value out
 * of range prints as 1899-12-30, then walks the format once from left to right.
 */
#include "pdf/core/date_time.h"

#include <cmath>
#include <string>

#include "pdf/core/byte_string.h"

namespace pdf {

namespace {

constexpr int64_t kMsPerDay = 86400000;
// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kDateDelta = -25569;
// 0001-01-01 and the day after 9999-12-31.
constexpr double kFirstDay = -693593;
constexpr double kEndDay = 2958466;

// Counts years from 1 March, so that a leap day comes last, in eras of 400 years or 146097 days;
// 719468 moves the origin to 0000-03-01. For z = 0, era is 4, doe 135080, yoe 369, doy 306 and mp
// 10, which gives 1 January 1970.
void CivilFromDays(int64_t z, int64_t& year, unsigned& month, unsigned& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// A single letter writes the bare number, a repeated one pads it: 7 becomes "7" or "07".
std::string Field(int value, size_t run, size_t padded) {
  return run >= 2 ? IntToZeroPaddedA(value, static_cast<int>(padded)) : IntToStrA(value);
}

}  // namespace

std::string FormatDateTimeA(const std::string& Format, double DateTime) {
  const TSystemTime t = DateTimeToSystemTime(DateTime);
  std::string out;
  bool afterHour = false;
  for (size_t i = 0; i < Format.size();) {
    const char c = Lower(Format[i]);
    if (c == '"' || c == '\'') {
      const size_t close = Format.find(Format[i], i + 1);
      const size_t end = close == std::string::npos ? Format.size() : close;
      out.append(Format, i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < Format.size() && Lower(Format[i + run]) == c) ++run;
    bool isHour = false;
    switch (c) {
      case 'y': out += run <= 2 ? IntToZeroPaddedA(t.wYear % 100, 2) : IntToZeroPaddedA(t.wYear, 4); break;
      // Minutes if the last field was an hour, else the month. Literals and quoted text leave
      // afterHour alone, so "hh:mm" shows minutes.
      case 'm': out += afterHour ? Field(t.wMinute, run, 2) : Field(t.wMonth, run, 2); break;
      case 'd': out += Field(t.wDay, run, 2); break;
      case 'h':
        out += Field(t.wHour, run, 2);
        isHour = true;
        break;
      case 'n': out += Field(t.wMinute, run, 2); break;
      case 's': out += Field(t.wSecond, run, 2); break;
      default:
        out.append(Format, i, run);
        i += run;
        continue;
    }
    afterHour = isHour;
    i += run;
  }
  return out;
}

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Months outside 1..12 move the year, so that 13/2020 is 1/2021.
  const int64_t m0 = month - 1;
  const int64_t carry = (m0 >= 0 ? m0 : m0 - 11) / 12;  // rounded down
  // Month 0 has m0 = -1 and carry -1: December of the year before.
  year += carry;
  month = m0 - carry * 12 + 1;
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

TSystemTime DateTimeToSystemTime(double DateTime) {
  // Written as a negated test so that NaN, which fails every comparison, also ends up as 0.
  if (!(DateTime >= kFirstDay && DateTime < kEndDay)) DateTime = 0;
  int64_t days = static_cast<int64_t>(std::trunc(DateTime));
  // The fraction counts forward even for negative values: -1.25 is 1899-12-29 06:00.
  int64_t ms = std::llround(std::fabs(DateTime - std::trunc(DateTime)) * kMsPerDay);
  // Rounding to milliseconds can reach a full day, which must move to the next date instead of
  // showing hour 24.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    ++days;
  }
  const int64_t unixDays = days + kDateDelta;
  int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(unixDays, year, month, day);
  TSystemTime t;
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  t.wDay = static_cast<uint16_t>(day);
  // 1970-01-01 was a Thursday.
  t.wDayOfWeek = static_cast<uint16_t>(((unixDays % 7) + 7 + 4) % 7);
  t.wHour = static_cast<uint16_t>(ms / 3600000);
  t.wMinute = static_cast<uint16_t>(ms / 60000 % 60);
  t.wSecond = static_cast<uint16_t>(ms / 1000 % 60);
  t.wMilliseconds = static_cast<uint16_t>(ms % 1000);
  return t;
}

double SystemTimeToDateTime(const TSystemTime& Time) {
  const double days = static_cast<double>(DaysFromCivil(Time.wYear, Time.wMonth, Time.wDay) - kDateDelta);
  const double ms = ((Time.wHour * 60.0 + Time.wMinute) * 60.0 + Time.wSecond) * 1000.0 + Time.wMilliseconds;
  // Before 1899-12-30 the time of day still runs forward from midnight.
  return days >= 0 ? days + ms / kMsPerDay : days - ms / kMsPerDay;
}

}  // namespace pdf
