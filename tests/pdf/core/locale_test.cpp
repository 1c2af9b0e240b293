// The number routines and the string comparison give the same results under
// a locale whose decimal separator is a comma.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <string>
#include <vector>

#include "pdf/core/byte_string.h"
#include "pdf/core/numbers.h"

using namespace pdf;

namespace {

// Shortest round-trip text of a double, itself free of the locale.
std::string Exact(double v) {
  // to_chars writes no terminating zero, so the string is cut at the end pointer it returns. The
  // shortest form of a double needs at most 24 characters, which fits.
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// The caller picks entries by index, so their order matters: 0 to 4 come from the doubles, 5 to 8
// from the PDF texts, then two StrToFloatA values, the comma verdict and three comparison pairs.
std::vector<std::string> Results() {
  std::vector<std::string> out;
  for (const double v : {1234.5678, -0.05, 0.125, 1e20, 2.5})
    out.push_back(PDFFloatToStr(v, 4) + "|" + FloatToStrA(v) + "|" + FormatFloatA("#,##0.00", v));
  for (const char* text : {"3.25", "-.5", "1,5", "12"})
    out.push_back(Exact(PDFStrToFloat(text)) + "|" + (IsPDFNumber(text) ? "T" : "F"));
  for (const char* text : {"3.25", " -1.5e3 "}) out.push_back(Exact(StrToFloatA(text)));
  bool commaRejected = false;
  try {
    StrToFloatA("3,25");
  } catch (const EConvertError&) {
    commaRejected = true;
  }
  out.push_back(commaRejected ? "comma rejected" : "comma read");
  for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{{"a", "B"}, {"\xE4", "z"}, {"Ab", "aB"}})
    out.push_back(std::to_string(CompareTextA(a, b)) + std::to_string(CompareStrA(a, b)));
  return out;
}

}  // namespace

TEST(Locale, NumbersIgnoreTheProcessLocale) {
  // setlocale returns a pointer to storage that a later call may overwrite, so the name is copied
  // before the locale changes.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  const std::vector<std::string> underC = Results();
  EXPECT_EQ(underC[0], "1234.5678|1234.5678|1,234.57");
  EXPECT_EQ(underC[5], "3.25|T");
  const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
  if (german == nullptr) {
    // FAIL returns from the test, so the locale is restored first; otherwise later tests would
    // inherit the one set above.
    std::setlocale(LC_ALL, saved.c_str());
    FAIL() << "the locale de_DE.UTF-8 is not installed";
  }
  const std::vector<std::string> underGerman = Results();
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(underGerman, underC);
}
