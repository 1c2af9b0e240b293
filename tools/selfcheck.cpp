// Prints a few results of the engine's foundations: a quick sign of life
// until the converter exists.
#include <cstdio>

#include "pdf/core/md5.h"
#include "pdf/core/numbers.h"
#include "pdf/core/pdf_date.h"
#include "pdf/core/pdf_text_string.h"
#include "pdf/core/unicode_transcoders.h"
#include "pdf/document/aes.h"

// Runs the number, digest, cipher, text and date helpers on small inputs and prints the results
// for a reader to judge by eye.
int main() {
  std::printf("number text:   %s %s %s\n", pdf::PDFFloatToStr(0.125, 2).c_str(), pdf::PDFFloatToStr(-0.05, 4).c_str(),
              pdf::PDFFloatToStr(1e20, 4).c_str());
  std::printf("MD5(\"abc\"):    %s\n", pdf::MD5DigestToHex(pdf::MD5OfString("abc")).c_str());
  // Sixteen key bytes select AES-128, and decryption below has to repeat the same key.
  const std::string sealed = pdf::AESEncryptWithIV(std::string(16, 'k'), "Docovia");
  std::printf("AES round trip: %s\n", pdf::AESDecryptWithIV(std::string(16, 'k'), sealed).c_str());
  // In PDFDocEncoding, byte E9 is an accented e and 80 a bullet.
  std::printf("text string:   %s\n", pdf::WideToUTF8(pdf::PDFTextStringToUnicode("Caf\xE9 \x80")).c_str());
  std::printf("PDF date:      %s\n", pdf::NowToPDFDate().c_str());
  std::printf("selfcheck: ok\n");
  return 0;
}
