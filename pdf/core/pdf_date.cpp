/*
 * Turns clock readings, date-time values and broken-down times into PDF date strings and elapsed
 * milliseconds. ReadLocalNow takes the local time and the zone offset from a single clock reading,
 * so the two agree even when the zone changes between calls. DateTimeToPDFDate gets its value from
 * the caller and looks up only the offset. Both string paths end in FormatPDFDate, and no state is
 * kept between calls.
 */
#include "pdf/core/pdf_date.h"

#include <time.h>

#include <algorithm>
#include <cstdlib>

#include "pdf/core/byte_string.h"

namespace pdf {

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Minutes east of UTC in force at the given moment; 0 when the system cannot tell.
int ZoneOffsetAt(time_t moment) {
  struct tm local {};
  if (localtime_r(&moment, &local) == nullptr) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

TSystemTime ToSystemTime(const struct tm& t, int milliseconds) {
  TSystemTime s;
  // The C fields count years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  s.wYear = static_cast<uint16_t>(t.tm_year + 1900);
  s.wMonth = static_cast<uint16_t>(t.tm_mon + 1);
  s.wDayOfWeek = static_cast<uint16_t>(t.tm_wday);
  s.wDay = static_cast<uint16_t>(t.tm_mday);
  s.wHour = static_cast<uint16_t>(t.tm_hour);
  s.wMinute = static_cast<uint16_t>(t.tm_min);
  s.wSecond = static_cast<uint16_t>(t.tm_sec);
  s.wMilliseconds = static_cast<uint16_t>(milliseconds);
  return s;
}

std::string FormatPDFDate(double DateTime, int OffsetMinutes) {
  return "D:" + FormatDateTimeA("yyyymmdd", DateTime) + FormatDateTimeA("hhmmss", DateTime) +
         PDFZoneText(OffsetMinutes);
}

struct timespec Now() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// One reading of the clock: the local date-time value and the zone offset in
// force. False when the system cannot convert the moment.
bool ReadLocalNow(double& Value, int& OffsetMinutes) {
  const struct timespec now = Now();
  struct tm local {};
  if (localtime_r(&now.tv_sec, &local) == nullptr) return false;
  Value = SystemTimeToDateTime(ToSystemTime(local, static_cast<int>(now.tv_nsec / 1000000)));
  OffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  return true;
}

}  // namespace

double NowDateTime() {
  double value = 0;
  int offset = 0;
  // A failed reading gives 0, which a caller cannot tell from a real date-time value of 0.
  return ReadLocalNow(value, offset) ? value : 0;
}

std::string PDFZoneText(int OffsetMinutes) {
  if (OffsetMinutes == 0) return "Z";
  const int magnitude = std::abs(OffsetMinutes);
  // The sign is written apart because dividing a negative offset would give negative parts: -210
  // becomes 3 and 30, written "-03'30'".
  return std::string(OffsetMinutes > 0 ? "+" : "-") + IntToZeroPaddedA(magnitude / 60, 2) + "'" +
         IntToZeroPaddedA(magnitude % 60, 2) + "'";
}

std::string NowToPDFDate() {
  double value = 0;
  int offset = 0;
  if (!ReadLocalNow(value, offset)) return FormatPDFDate(0, 0);
  return FormatPDFDate(value, offset);
}

std::string DateTimeToPDFDate(bool AddZoneOffset, double DateTime) {
  const int offset = ZoneOffsetAt(time(nullptr));
  // The value is in days of 1440 minutes, so an offset of 120 adds 1/12. The same offset goes into
  // the text, which keeps time and zone consistent.
  if (AddZoneOffset) DateTime += offset / 1440.0;
  return FormatPDFDate(DateTime, offset);
}

int32_t MillisecondsSince(const TSystemTime& Time, bool IsUTC) {
  const int64_t dayMs = ((Time.wHour * int64_t{60} + Time.wMinute) * 60 + Time.wSecond) * 1000 + Time.wMilliseconds;
  int64_t since = 0;
  if (IsUTC) {
    since = DaysFromCivil(Time.wYear, Time.wMonth, Time.wDay) * kMsPerDay + dayMs;
  } else {
    struct tm local {};
    local.tm_year = Time.wYear - 1900;
    local.tm_mon = Time.wMonth - 1;
    local.tm_mday = Time.wDay;
    local.tm_hour = Time.wHour;
    local.tm_min = Time.wMinute;
    local.tm_sec = Time.wSecond;
    // A negative value lets mktime work out whether summer time applies on that date; 0 would
    // declare standard time and shift summer dates.
    local.tm_isdst = -1;
    since = static_cast<int64_t>(mktime(&local)) * 1000 + Time.wMilliseconds;
  }
  const struct timespec now = Now();
  const int64_t elapsed = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 - since;
  // A Time in the future gives a negative result. The limit is reached after about 24.8 days, so
  // longer spans all read as INT32_MAX.
  return static_cast<int32_t>(std::clamp<int64_t>(elapsed, INT32_MIN, INT32_MAX));
}

}  // namespace pdf
