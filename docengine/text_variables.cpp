/*
 * Replaces named marks in a text in separate passes, each of which returns a new string and keeps
 * no state between calls. FormatDateTimeVariables fills only the date and time fields of the value
 * set, so it has to run before ReplaceFixedVariables puts them into a text. ResolveCallerVariables
 * asks the callback about names it still finds, so the fixed ones must be replaced before it, or
 * the callback would be asked for them too. It passes over the exactly spelled page marks, which
 * ReplacePageVariables can then fill in separately for each page.
 */
#include "docengine/text_variables.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "docengine/utilities.h"

namespace de {

namespace {

// Each byte becomes one UTF-16 unit unchanged, which is right only for ASCII.
std::u16string Widen(std::string_view Ascii) { return std::u16string(Ascii.begin(), Ascii.end()); }

std::u16string Decimal(int64_t Value) { return Widen(std::to_string(Value)); }

constexpr std::array<std::string_view, 7> DayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> MonthNames = {"January",   "February", "March",    "April",
                                                         "May",       "June",     "July",     "August",
                                                         "September", "October",  "November", "December"};

// The clock in twelve-hour form: hour 0 reads 12 AM, hour 12 reads 12 PM.
std::u16string TimeText(const std::tm& Now, bool WithSeconds) {
  int hour = Now.tm_hour % 12 == 0 ? 12 : Now.tm_hour % 12;
  char buffer[32];
  if (WithSeconds) {
    std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", hour, Now.tm_min, Now.tm_sec,
                  Now.tm_hour < 12 ? "AM" : "PM");
  } else {
    std::snprintf(buffer, sizeof buffer, "%d:%02d %s", hour, Now.tm_min, Now.tm_hour < 12 ? "AM" : "PM");
  }
  return Widen(buffer);
}

// The 1-based position of the next "<%" or "%>" at or after From (1-based), 0 when none.
size_t FindMark(const std::u16string& Text, std::u16string_view Mark, size_t From) {
  // Position 0 is raised to 1, since subtracting 1 from an unsigned 0 would wrap round. A start
  // past the end of the text simply finds nothing.
  if (From == 0) From = 1;
  size_t at = Text.find(Mark, From - 1);
  return at == std::u16string::npos ? 0 : at + 1;
}

}  // namespace

void FormatDateTimeVariables(const std::tm& Now, TdeFixedVariables& Values) {
  int year = Now.tm_year + 1900;
  int month = Now.tm_mon + 1;
  Values.ShortDate = Decimal(month) + u"/" + Decimal(Now.tm_mday) + u"/" + Decimal(year);
  // The remainders keep both indexes inside the name tables, so at() cannot throw even when the
  // fields of Now are out of range.
  Values.LongDate = Widen(DayNames.at(static_cast<size_t>(Now.tm_wday) % 7)) + u", " +
                    Widen(MonthNames.at(static_cast<size_t>(Now.tm_mon) % 12)) + u" " + Decimal(Now.tm_mday) + u", " +
                    Decimal(year);
  Values.ShortTime = TimeText(Now, false);
  Values.LongTime = TimeText(Now, true);
}

std::u16string ReplacePageVariables(const std::u16string& Text, int32_t CurrentPage, int32_t PageCount) {
  std::u16string result = ReplaceAllIgnoreCase(Text, u"<%Pg#%>", Decimal(CurrentPage));
  return ReplaceAllIgnoreCase(result, u"<%PgCnt%>", Decimal(PageCount));
}

std::u16string ReplaceFixedVariables(const std::u16string& Text, const TdeFixedVariables& Values) {
  // The order shows when a value itself holds a mark: an Author of "<%Title%>" ends as the title,
  // while a Title of "<%Author%>" stays as written, because Author has already been done.
  const std::array<std::pair<std::u16string_view, const std::u16string*>, 8> fixed = {{
      {u"<%ShortDate%>", &Values.ShortDate},
      {u"<%ShortTime%>", &Values.ShortTime},
      {u"<%LongDate%>", &Values.LongDate},
      {u"<%LongTime%>", &Values.LongTime},
      {u"<%Author%>", &Values.Author},
      {u"<%Creator%>", &Values.Creator},
      {u"<%Subject%>", &Values.Subject},
      {u"<%Title%>", &Values.Title},
  }};
  std::u16string result = Text;
  for (const auto& [name, value] : fixed) result = ReplaceAllIgnoreCase(result, std::u16string(name), *value);
  return result;
}

std::u16string ResolveCallerVariables(const std::u16string& Text, const TdeVariableResolver& Resolve) {
  std::u16string result = Text;
  if (!Resolve) return result;
  // Positions are 1-based; P is the place the last mark was found.
  int64_t p = -1;
  // Counts callback calls only. Marks that are passed over move p forward and add no text, so they
  // need no limit.
  int32_t resolved = 0;
  while (p < static_cast<int64_t>(result.size()) && resolved < MaxCallerVariables) {
    size_t b = FindMark(result, u"<%", static_cast<size_t>(p + 2));
    if (b == 0) break;
    size_t e = FindMark(result, u"%>", b);
    if (e == 0) break;
    // In "<%>" the closing mark shares the percent sign and lies at b + 1; in "<%%>" it lies at b
    // + 2. Neither holds a name.
    if (e < b + 3) {  // nothing between the marks
      p = static_cast<int64_t>(e);
      continue;
    }
    size_t inner = FindMark(result, u"<%", b + 2);
    if (inner != 0 && inner < e) {  // a variable nested inside this one: retry from there
      p = static_cast<int64_t>(b) + 2;
      continue;
    }
    // Takes the name with both marks. In "a<%X%>b", b is 2 and e is 5, so this is the 5 characters
    // "<%X%>", and the name passed to Resolve is the single character "X".
    std::u16string variable = result.substr(b - 1, e - b + 2);
    if (variable == u"<%Pg#%>" || variable == u"<%PgCnt%>") {
      p = static_cast<int64_t>(e);
      continue;
    }
    std::u16string value;
    Resolve(result.substr(b + 1, e - b - 2), value);
    ++resolved;
    result = ReplaceAllIgnoreCase(result, variable, value);
    p = static_cast<int64_t>(b);
  }
  return result;
}

}  // namespace de
