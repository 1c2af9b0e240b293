/*
 * Serialises metafile records into byte strings. Words, Shorts, Float32 and Utf16 turn values into
 * little-endian bytes that callers join into parameter blocks, and Add and AddWithDib store
 * finished records in call order. BuildWithoutEOF puts a header in front of them, and Build
 * appends the end record and then patches the total size into the header, since it is known only
 * at that point.
 */
#include "tests/support/emf_builder.h"

#include <cstring>

namespace testsupport {

namespace {

constexpr uint32_t kHeader = 1;
constexpr uint32_t kEOF = 14;

void Put32(std::string& S, uint32_t V) {
  for (int i = 0; i < 4; ++i) S += static_cast<char>((V >> (8 * i)) & 0xFF);
}

// Pads before the size is taken, so the size field covers the padding and the 8 bytes of type and
// size: 5 parameter bytes become 8 and the size reads 16.
std::string Record(uint32_t Type, std::string Params) {
  while (Params.size() % 4 != 0) Params += '\0';
  std::string r;
  Put32(r, Type);
  Put32(r, static_cast<uint32_t>(Params.size() + 8));
  return r + Params;
}

}  // namespace

std::string Words(std::initializer_list<int64_t> Values) {
  std::string s;
  // The 64-bit list lets negative and large unsigned values mix without narrowing; the cast keeps
  // the low 32 bits, so -1 becomes FF FF FF FF.
  for (const int64_t v : Values) Put32(s, static_cast<uint32_t>(v));
  return s;
}

std::string Shorts(std::initializer_list<int32_t> Values) {
  std::string s;
  for (const int32_t v : Values) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  }
  return s;
}

std::string Float32(float Value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &Value, sizeof(bits));
  std::string s;
  Put32(s, bits);
  return s;
}

std::string Utf16(const std::u16string& Text) {
  std::string s;
  // A surrogate pair goes out as its two units, and no terminator is added.
  for (const char16_t c : Text) {
    s += static_cast<char>(c & 0xFF);
    s += static_cast<char>(c >> 8);
  }
  return s;
}

Dib SolidDib(int32_t Width, int32_t Height, uint32_t Color) {
  Dib d;
  d.Info = Words({40, Width, Height}) + Shorts({1, 24}) + Words({0, 0, 0, 0, 0, 0});
  // Rows are rounded up to 4 bytes: a width of 3 needs 9 bytes and takes 12.
  const size_t stride = (static_cast<size_t>(Width) * 3 + 3) / 4 * 4;
  const size_t rows = static_cast<size_t>(Height < 0 ? -Height : Height);
  d.Bits.assign(stride * rows, '\0');
  for (size_t y = 0; y < rows; ++y) {
    for (size_t x = 0; x < static_cast<size_t>(Width); ++x) {
      // Pixels are stored blue first while Color has red in its low byte, so the outer bytes swap
      // places: 0x0000FF is written 00 00 FF.
      d.Bits[y * stride + 3 * x] = static_cast<char>((Color >> 16) & 0xFF);
      d.Bits[y * stride + 3 * x + 1] = static_cast<char>((Color >> 8) & 0xFF);
      d.Bits[y * stride + 3 * x + 2] = static_cast<char>(Color & 0xFF);
    }
  }
  return d;
}

EmfBuilder& EmfBuilder::Add(uint32_t Type, const std::string& Params) {
  FRecords.push_back(Record(Type, Params));
  return *this;
}

EmfBuilder& EmfBuilder::AddWithDib(uint32_t Type, const std::string& Prefix, const std::string& Suffix,
                                   const Dib& Bitmap) {
  // Prefix, four offset and size words, Suffix, then info and bits.
  const auto offBmi = static_cast<uint32_t>(8 + Prefix.size() + 16 + Suffix.size());
  // Offsets count from the start of the record, hence the 8 bytes of type and size in offBmi.
  // Record pads at the end, so padding does not shift them.
  const auto offBits = static_cast<uint32_t>(offBmi + Bitmap.Info.size());
  return Add(Type, Prefix +
                       Words({offBmi, static_cast<int64_t>(Bitmap.Info.size()), offBits,
                              static_cast<int64_t>(Bitmap.Bits.size())}) +
                       Suffix + Bitmap.Info + Bitmap.Bits);
}

std::string EmfBuilder::BuildWithoutEOF() const {
  std::string body;
  for (const std::string& r : FRecords) body += r;
  // The record count adds two, for the header and the end record; the byte count stays zero until
  // Build fills it in.
  const std::string headerParams = Words({0, 0, 100, 100, 0, 0, 2646, 2646, 0x464D4520, 0x10000}) +
                                   Words(
                                       {0, static_cast<int64_t>(FRecords.size() + 2), 1, 0, 0, 0, 1024, 768, 270, 203});
  std::string header = Record(kHeader, headerParams);
  return header + body;
}

std::string EmfBuilder::Build() const {
  std::string file = BuildWithoutEOF() + Record(kEOF, Words({0, 16, 20}));
  // The header's byte count covers the whole file.
  const auto size = static_cast<uint32_t>(file.size());
  // Offset 48 is the 8 bytes of type and size plus the first ten words.
  for (int i = 0; i < 4; ++i) file[48 + static_cast<size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return file;
}

// The 76 bytes stop just before the bitmap's offset and size words, so the result fits as the
// Prefix of AddWithDib.
std::string BitBltParams(int32_t X, int32_t Y, int32_t Cx, int32_t Cy, uint32_t Rop) {
  // Bounds, destination, operation, source origin, source transform,
  // background colour and colour usage.
  return Words({X, Y, X + Cx, Y + Cy, X, Y, Cx, Cy, Rop, 0, 0}) + Float32(1) + Float32(0) + Float32(0) + Float32(1) +
         Float32(0) + Float32(0) + Words({0xFFFFFF, 0});
}

}  // namespace testsupport
