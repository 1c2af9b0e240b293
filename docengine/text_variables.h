// Variables written as a name between "<%" and "%>" in texts given to the
// document engine: the fixed ones (dates, document information, page number
// and count) and the caller's own, resolved through a callback.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace de {

// The replacements of the fixed variables other than the page variables.
struct TdeFixedVariables {
  std::u16string ShortDate;
  std::u16string ShortTime;
  std::u16string LongDate;
  std::u16string LongTime;
  std::u16string Author;
  std::u16string Creator;
  std::u16string Subject;
  std::u16string Title;
};

// Gives Value for the caller variable Name; leaving Value empty removes the
// variable from the text.
using TdeVariableResolver = std::function<void(const std::u16string& Name, std::u16string& Value)>;

// The four date and time variables of the moment Now, in the program's
// English formats: 3/7/2026, 9:05 PM, Saturday, March 7, 2026, 9:05:09 PM.
void FormatDateTimeVariables(const std::tm& Now, TdeFixedVariables& Values);

// Every "<%Pg#%>" becomes CurrentPage and then every "<%PgCnt%>" PageCount,
// in decimal, regardless of case.
std::u16string ReplacePageVariables(const std::u16string& Text, int32_t CurrentPage, int32_t PageCount);

// Replaces ShortDate, ShortTime, LongDate, LongTime, Author, Creator, Subject
// and Title in that order, every occurrence, regardless of case.
std::u16string ReplaceFixedVariables(const std::u16string& Text, const TdeFixedVariables& Values);

// Resolves the remaining variables through Resolve, once per name, replacing
// every occurrence of that name regardless of case. "<%Pg#%>" and
// "<%PgCnt%>" written exactly so are left for the page encoding. A value
// that brings its own variable back would feed the scan for ever, so after
// MaxCallerVariables resolutions the scan stops.
std::u16string ResolveCallerVariables(const std::u16string& Text, const TdeVariableResolver& Resolve);

inline constexpr int32_t MaxCallerVariables = 4096;

}  // namespace de
