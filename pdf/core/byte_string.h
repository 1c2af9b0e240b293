// Operations on 8-bit strings. Positions are 1-based byte positions and
// lengths are byte counts, as in all of the engine's string routines.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pdf/core/compare_text.h"

namespace pdf {

// Raised by the conversions that have no default (StrToIntA, StrToFloatA).
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

int PosA(const std::string& SubStr, const std::string& S);
std::string CopyA(const std::string& S, int Index, int Count);
std::string TrimA(const std::string& S);
bool StartsWithA(const std::string& S, const std::string& Prefix);
bool EndsWithA(const std::string& S, const std::string& Suffix);
std::string UpperCaseA(const std::string& S);
std::string LowerCaseA(const std::string& S);
std::string StringReplaceA(const std::string& S, const std::string& OldPattern, const std::string& NewPattern);

std::string IntToStrA(int32_t Value);
std::string IntToHexA(int32_t Value, int Digits);
std::string IntToZeroPaddedA(int32_t Value, int Width);
// Integer text: optional leading blanks, an optional sign and decimal digits
// only, within the range of the result type.
bool TryStrToInt64A(std::string_view S, int64_t& Value);
int32_t StrToIntA(const std::string& S);
int32_t StrToIntDefA(const std::string& S, int32_t Default);
int64_t StrToInt64DefA(const std::string& S, int64_t Default);

// The platform's float conversions, with "." as decimal separator under any
// process locale (float_text.cpp).
// 15 significant digits; fixed notation from 1E-4 up to 15 integer digits,
// otherwise scientific ("1.5E20", "1E-5"); "NAN", "INF", "-INF".
std::string FloatToStrA(double Value);
// Pictures of up to three sections (positive;negative;zero) built from "0"
// (a digit always shown), "#" (a digit shown when significant), "." (the
// decimal point), "," (thousands grouping), quoted text and other literal
// bytes. Decimals are rounded half away from zero; an empty picture gives
// FloatToStrA.
std::string FormatFloatA(const std::string& Format, double Value);
// Decimal text with optional sign, fraction and exponent, blanks around it
// allowed; anything else (or an overflow) raises EConvertError.
double StrToFloatA(const std::string& S);
// Date-time values count days since 1899-12-30, the fraction being the time of
// day (date_time.cpp). Fields, in either case: "yyyy" (or "yy"), "m"/"mm"
// month, or minutes directly after an hour field, "d"/"dd", "h"/"hh", "n"/"nn"
// minutes, "s"/"ss"; the doubled forms with leading zeros; quoted text and
// other bytes are copied.
std::string FormatDateTimeA(const std::string& Format, double DateTime);

std::string BoolToStrA(bool Value);
bool StrToBoolA(const std::string& S);

}  // namespace pdf
