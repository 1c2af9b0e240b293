/*
 * Exercises date-time values, their calendar fields and the PDF date strings made from them. A
 * value counts days from 1899-12-30, with the time of day as its fraction; the checks build it
 * from a TSystemTime and read it back as fields or text. Tests that depend on the time zone use
 * the ZoneTest fixture, because TZ belongs to the whole process and a changed value would reach
 * later tests.
 */
#include "pdf/core/pdf_date.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <regex>
#include <string>

#include "pdf/core/byte_string.h"

using namespace pdf;

namespace {

// Sets TZ for one test and puts the old value back.
class ZoneTest : public ::testing::Test {
 protected:
  void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    // localtime_r need not reread TZ by itself, so tzset has to follow the change.
    tzset();
  }
  void SetUp() override {
    const char* old = getenv("TZ");
    // An unset TZ and an empty one are different states, so TearDown needs to know which it was.
    // The text is copied because setenv may invalidate what getenv returned.
    hadZone_ = old != nullptr;
    if (hadZone_) oldZone_ = old;
  }
  void TearDown() override {
    if (hadZone_)
      setenv("TZ", oldZone_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool hadZone_ = false;
  std::string oldZone_;
};

// 2024-01-15 15:30:45 as a date-time value.
double MidJanuary() { return SystemTimeToDateTime(TSystemTime{2024, 1, 0, 15, 15, 30, 45, 0}); }

}  // namespace

TEST(DateTime, ValuesAndFields) {
  EXPECT_DOUBLE_EQ(SystemTimeToDateTime(TSystemTime{1899, 12, 0, 30, 0, 0, 0, 0}), 0);
  EXPECT_DOUBLE_EQ(SystemTimeToDateTime(TSystemTime{1900, 1, 0, 1, 18, 0, 0, 0}), 2.75);
  // Before day zero the time still adds to the magnitude: 29 December is day -1 and 06:00 is 0.25,
  // which gives -1.25 and not -0.75.
  EXPECT_DOUBLE_EQ(SystemTimeToDateTime(TSystemTime{1899, 12, 0, 29, 6, 0, 0, 0}), -1.25);
  // The weekday passed in is 0, yet 1 comes back, so it is worked out from the date.
  const TSystemTime t = DateTimeToSystemTime(MidJanuary());
  EXPECT_EQ(t.wYear, 2024);
  EXPECT_EQ(t.wMonth, 1);
  EXPECT_EQ(t.wDay, 15);
  EXPECT_EQ(t.wDayOfWeek, 1);  // a Monday
  EXPECT_EQ(t.wHour, 15);
  EXPECT_EQ(t.wMinute, 30);
  EXPECT_EQ(t.wSecond, 45);
  // A time that rounds up to midnight belongs to the next day.
  EXPECT_EQ(FormatDateTimeA("yyyy-mm-dd hh:nn:ss", 1.9999999999), "1900-01-01 00:00:00");
  EXPECT_EQ(FormatDateTimeA("yyyy", std::nan("")), "1899");
}

TEST(DateTime, FormatFields) {
  struct Case {
    const char* format;
    const char* expected;
  };
  // An mm directly after the hours means minutes, so hhmmss has 30 in the middle, while in
  // yyyymmdd it is the month. Quoted text is copied as it stands.
  const Case cases[] = {
      {"yyyymmdd", "20240115"},     {"hhmmss", "153045"}, {"hh:mm", "15:30"},    {"d.m.yy", "15.1.24"},
      {"YYYY-MM-DD", "2024-01-15"}, {"'mm'dd", "mm15"},   {"h:n:s", "15:30:45"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTimeA(c.format, MidJanuary()), c.expected) << c.format;
  EXPECT_EQ(FormatDateTimeA("hh:mm:ss", SystemTimeToDateTime(TSystemTime{2024, 3, 0, 5, 7, 5, 9, 0})), "07:05:09");
}

TEST_F(ZoneTest, NowEndsWithTheZoneInForce) {
  struct Case {
    const char* zone;
    const char* suffix;
    const char* summerSuffix;
  };
  const Case cases[] = {
      {"UTC", "Z", "Z"}, {"Asia/Kolkata", "+05'30'", "+05'30'"}, {"America/New_York", "-05'00'", "-04'00'"}};
  for (const auto& c : cases) {
    SetZone(c.zone);
    // Read the clock around the call until both readings fall in one minute.
    std::string date;
    time_t before = 0, after = 0;
    do {
      before = time(nullptr);
      date = NowToPDFDate();
      after = time(nullptr);
    } while (before / 60 != after / 60);
    // Both readings share a minute, so the minute of before is also the one NowToPDFDate wrote.
    struct tm local {};
    localtime_r(&before, &local);
    EXPECT_TRUE(std::regex_match(date, std::regex("D:\\d{14}(Z|[+-]\\d\\d'\\d\\d')"))) << date;
    EXPECT_TRUE(EndsWithA(date, local.tm_isdst > 0 ? c.summerSuffix : c.suffix)) << c.zone << ": " << date;
    // The digits are the local wall-clock time.
    char expected[16];
    strftime(expected, sizeof expected, "%Y%m%d%H%M", &local);
    // Skips the D: and stops before the seconds, which may have moved on between the readings.
    EXPECT_EQ(date.substr(2, 12), expected) << c.zone;
  }
}

TEST_F(ZoneTest, DateTimeToPDFDateUsesTheCurrentOffset) {
  SetZone("Asia/Kolkata");
  EXPECT_EQ(DateTimeToPDFDate(false, MidJanuary()), "D:20240115153045+05'30'");
  // Adding the offset turns a UTC value into local time.
  EXPECT_EQ(DateTimeToPDFDate(true, MidJanuary()), "D:20240115210045+05'30'");
  SetZone("UTC");
  EXPECT_EQ(DateTimeToPDFDate(true, MidJanuary()), "D:20240115153045Z");
  // In a POSIX zone string a positive number lies west of Greenwich: EST5 is UTC minus five hours,
  // so 15:30 becomes 10:30.
  SetZone("EST5");  // a fixed zone, so the offset does not depend on today's date
  EXPECT_EQ(DateTimeToPDFDate(true, MidJanuary()), "D:20240115103045-05'00'");
}

TEST(PDFDate, ZoneText) {
  EXPECT_EQ(PDFZoneText(0), "Z");
  EXPECT_EQ(PDFZoneText(60), "+01'00'");
  EXPECT_EQ(PDFZoneText(-300), "-05'00'");
  EXPECT_EQ(PDFZoneText(345), "+05'45'");
  // The hour part is 0 here, so the sign has to come from the whole offset.
  EXPECT_EQ(PDFZoneText(-30), "-00'30'");
}

TEST_F(ZoneTest, MillisecondsSinceLocalAndUTC) {
  for (const char* zone : {"UTC", "Asia/Kolkata", "America/New_York"}) {
    SetZone(zone);
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t earlier = now.tv_sec - 10;
    struct tm local {};
    struct tm utc {};
    localtime_r(&earlier, &local);
    gmtime_r(&earlier, &utc);
    const auto toSystemTime = [](const struct tm& t) {
      return TSystemTime{static_cast<uint16_t>(t.tm_year + 1900),
                         static_cast<uint16_t>(t.tm_mon + 1),
                         0,
                         static_cast<uint16_t>(t.tm_mday),
                         static_cast<uint16_t>(t.tm_hour),
                         static_cast<uint16_t>(t.tm_min),
                         static_cast<uint16_t>(t.tm_sec),
                         0};
    };
    const int32_t sinceLocal = MillisecondsSince(toSystemTime(local), false);
    const int32_t sinceUTC = MillisecondsSince(toSystemTime(utc), true);
    // The start was cut to a full second, so at least ten seconds have passed; the upper bound
    // leaves almost five more for a slow run.
    EXPECT_GE(sinceLocal, 10000) << zone;
    EXPECT_LT(sinceLocal, 15000) << zone;
    EXPECT_GE(sinceUTC, 10000) << zone;
    EXPECT_LT(sinceUTC, 15000) << zone;
  }
  // Far in the past the count stops at the largest 32-bit value.
  EXPECT_EQ(MillisecondsSince(TSystemTime{1990, 1, 0, 1, 0, 0, 0, 0}, true), INT32_MAX);
}

TEST(DateTime, CalendarCarriesMonths) {
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  // 10957 days lead to 2000-01-01, then come 31 for January and 29 for February.
  EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
  EXPECT_EQ(DaysFromCivil(2020, 13, 1), DaysFromCivil(2021, 1, 1));
  EXPECT_EQ(DaysFromCivil(2020, 0, 1), DaysFromCivil(2019, 12, 1));
  EXPECT_EQ(DaysFromCivil(2024, 2, 30), DaysFromCivil(2024, 3, 1));  // leap year
  EXPECT_EQ(DaysFromCivil(1, 1, 1), -719162);
}
