// The engine's own number text: what it writes into PDF syntax and text-run
// lines, and how it reads real numbers from PDF data. Independent of the locale.
#pragma once

#include <cstdint>
#include <string>

namespace pdf {

// At most Decimals decimals, halves rounded to even, trailing zeros removed, never "-0".
std::string PDFFloatToStr(double Value, int Decimals);
std::string PDFFloatToStrPadded(double Value, int Width, int Decimals);
double PDFStrToFloat(const std::string& S);
void PDFStrToFloat(const std::string& S, double& Value);
bool IsPDFNumber(const std::string& S);
bool SameDouble(double A, double B);
bool IsSingleNaN(uint32_t Bits);

}  // namespace pdf
