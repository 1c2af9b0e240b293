// Builds enhanced metafile bytes for tests: a header, the records a test
// adds, and the end-of-file record.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

// 32-bit little-endian words, as most record fields are.
std::string Words(std::initializer_list<int64_t> Values);
// 16-bit little-endian values.
std::string Shorts(std::initializer_list<int32_t> Values);
std::string Float32(float Value);
// UTF-16LE code units.
std::string Utf16(const std::u16string& Text);

// A bottom-up bitmap-info header and bits of Width x Height pixels in 24
// bits, every pixel Color (red in the low byte); Height may be negative for
// top-down rows.
struct Dib {
  std::string Info;
  std::string Bits;
};
Dib SolidDib(int32_t Width, int32_t Height, uint32_t Color);

class EmfBuilder {
 public:
  // A record of Type with the given parameter bytes (padded to 4 bytes).
  EmfBuilder& Add(uint32_t Type, const std::string& Params = {});
  // A record carrying a bitmap: the Prefix parameters, the bitmap's info
  // offset, info size, bits offset and bits size, the Suffix parameters,
  // then the info block and the bits.
  EmfBuilder& AddWithDib(uint32_t Type, const std::string& Prefix, const std::string& Suffix, const Dib& Bitmap);
  // The file: header, records, end of file.
  std::string Build() const;
  // The file without the end-of-file record.
  std::string BuildWithoutEOF() const;

 private:
  std::vector<std::string> FRecords;
};

// Parameter blocks of common records.
std::string BitBltParams(int32_t X, int32_t Y, int32_t Cx, int32_t Cy, uint32_t Rop);

}  // namespace testsupport
