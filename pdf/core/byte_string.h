// Operations on 8-bit strings. Positions are 1-based byte positions and
// lengths are byte counts, as in all of the engine's string routines.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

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
int32_t StrToIntA(const std::string& S);
int32_t StrToIntDefA(const std::string& S, int32_t Default);
int64_t StrToInt64DefA(const std::string& S, int64_t Default);

std::string FloatToStrA(double Value);
std::string FormatFloatA(const std::string& Format, double Value);
double StrToFloatA(const std::string& S);
// Date-time values count days since 1899-12-30, the fraction being the time of day.
std::string FormatDateTimeA(const std::string& Format, double DateTime);

std::string BoolToStrA(bool Value);
bool StrToBoolA(const std::string& S);

}  // namespace pdf
