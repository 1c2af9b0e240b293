#include "docengine/text_variables.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "docengine/utilities.h"

namespace de {

namespace {

std::u16string Widen(std::string_view Ascii) { return std::u16string(Ascii.begin(), Ascii.end()); }

std::u16string Decimal(int64_t Value) { return Widen(std::to_string(Value)); }

constexpr std::array<std::string_view, 7> DayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> MonthNames = {"January", "February", "March",     "April",
                                                         "May",     "June",     "July",      "August",
                                                         "September", "October", "November", "December"};

// The clock in twelve-hour form: hour 0 reads 12 AM, hour 12 reads 12 PM.
std::u16string TimeText(const std::tm& Now, bool WithSeconds) {
  int Hour = Now.tm_hour % 12 == 0 ? 12 : Now.tm_hour % 12;
  char Buffer[32];
  if (WithSeconds) {
    std::snprintf(Buffer, sizeof Buffer, "%d:%02d:%02d %s", Hour, Now.tm_min, Now.tm_sec,
                  Now.tm_hour < 12 ? "AM" : "PM");
  } else {
    std::snprintf(Buffer, sizeof Buffer, "%d:%02d %s", Hour, Now.tm_min, Now.tm_hour < 12 ? "AM" : "PM");
  }
  return Widen(Buffer);
}

// The 1-based position of the next "<%" or "%>" at or after From (1-based), 0 when none.
size_t FindMark(const std::u16string& Text, std::u16string_view Mark, size_t From) {
  if (From == 0) From = 1;
  size_t At = Text.find(Mark, From - 1);
  return At == std::u16string::npos ? 0 : At + 1;
}

}  // namespace

void FormatDateTimeVariables(const std::tm& Now, TdeFixedVariables& Values) {
  int Year = Now.tm_year + 1900;
  int Month = Now.tm_mon + 1;
  Values.ShortDate = Decimal(Month) + u"/" + Decimal(Now.tm_mday) + u"/" + Decimal(Year);
  Values.LongDate = Widen(DayNames.at(static_cast<size_t>(Now.tm_wday) % 7)) + u", " +
                    Widen(MonthNames.at(static_cast<size_t>(Now.tm_mon) % 12)) + u" " +
                    Decimal(Now.tm_mday) + u", " + Decimal(Year);
  Values.ShortTime = TimeText(Now, false);
  Values.LongTime = TimeText(Now, true);
}

std::u16string ReplacePageVariables(const std::u16string& Text, int32_t CurrentPage, int32_t PageCount) {
  std::u16string Result = ReplaceAllIgnoreCase(Text, u"<%Pg#%>", Decimal(CurrentPage));
  return ReplaceAllIgnoreCase(Result, u"<%PgCnt%>", Decimal(PageCount));
}

std::u16string ReplaceFixedVariables(const std::u16string& Text, const TdeFixedVariables& Values) {
  const std::array<std::pair<std::u16string_view, const std::u16string*>, 8> Fixed = {{
      {u"<%ShortDate%>", &Values.ShortDate},
      {u"<%ShortTime%>", &Values.ShortTime},
      {u"<%LongDate%>", &Values.LongDate},
      {u"<%LongTime%>", &Values.LongTime},
      {u"<%Author%>", &Values.Author},
      {u"<%Creator%>", &Values.Creator},
      {u"<%Subject%>", &Values.Subject},
      {u"<%Title%>", &Values.Title},
  }};
  std::u16string Result = Text;
  for (const auto& [Name, Value] : Fixed) Result = ReplaceAllIgnoreCase(Result, std::u16string(Name), *Value);
  return Result;
}

std::u16string ResolveCallerVariables(const std::u16string& Text, const TdeVariableResolver& Resolve) {
  std::u16string Result = Text;
  if (!Resolve) return Result;
  // Positions are 1-based; P is the place the last mark was found.
  int64_t P = -1;
  int32_t Resolved = 0;
  while (P < static_cast<int64_t>(Result.size()) && Resolved < MaxCallerVariables) {
    size_t B = FindMark(Result, u"<%", static_cast<size_t>(P + 2));
    if (B == 0) break;
    size_t E = FindMark(Result, u"%>", B);
    if (E == 0) break;
    if (E < B + 3) {  // nothing between the marks
      P = static_cast<int64_t>(E);
      continue;
    }
    size_t Inner = FindMark(Result, u"<%", B + 2);
    if (Inner != 0 && Inner < E) {  // a variable nested inside this one: retry from there
      P = static_cast<int64_t>(B) + 2;
      continue;
    }
    std::u16string Variable = Result.substr(B - 1, E - B + 2);
    if (Variable == u"<%Pg#%>" || Variable == u"<%PgCnt%>") {
      P = static_cast<int64_t>(E);
      continue;
    }
    std::u16string Value;
    Resolve(Result.substr(B + 1, E - B - 2), Value);
    ++Resolved;
    Result = ReplaceAllIgnoreCase(Result, Variable, Value);
    P = static_cast<int64_t>(B);
  }
  return Result;
}

}  // namespace de
