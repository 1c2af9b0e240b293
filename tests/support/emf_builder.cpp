#include "tests/support/emf_builder.h"

#include <cstring>

namespace testsupport {

namespace {

constexpr uint32_t kHeader = 1;
constexpr uint32_t kEOF = 14;

void Put32(std::string& S, uint32_t V) {
  for (int I = 0; I < 4; ++I) S += static_cast<char>((V >> (8 * I)) & 0xFF);
}

std::string Record(uint32_t Type, std::string Params) {
  while (Params.size() % 4 != 0) Params += '\0';
  std::string R;
  Put32(R, Type);
  Put32(R, static_cast<uint32_t>(Params.size() + 8));
  return R + Params;
}

}  // namespace

std::string Words(std::initializer_list<int64_t> Values) {
  std::string S;
  for (const int64_t V : Values) Put32(S, static_cast<uint32_t>(V));
  return S;
}

std::string Shorts(std::initializer_list<int32_t> Values) {
  std::string S;
  for (const int32_t V : Values) {
    S += static_cast<char>(V & 0xFF);
    S += static_cast<char>((V >> 8) & 0xFF);
  }
  return S;
}

std::string Float32(float Value) {
  uint32_t Bits = 0;
  std::memcpy(&Bits, &Value, sizeof(Bits));
  std::string S;
  Put32(S, Bits);
  return S;
}

std::string Utf16(const std::u16string& Text) {
  std::string S;
  for (const char16_t C : Text) {
    S += static_cast<char>(C & 0xFF);
    S += static_cast<char>(C >> 8);
  }
  return S;
}

Dib SolidDib(int32_t Width, int32_t Height, uint32_t Color) {
  Dib D;
  D.Info = Words({40, Width, Height}) + Shorts({1, 24}) + Words({0, 0, 0, 0, 0, 0});
  const size_t Stride = (static_cast<size_t>(Width) * 3 + 3) / 4 * 4;
  const size_t Rows = static_cast<size_t>(Height < 0 ? -Height : Height);
  D.Bits.assign(Stride * Rows, '\0');
  for (size_t Y = 0; Y < Rows; ++Y) {
    for (size_t X = 0; X < static_cast<size_t>(Width); ++X) {
      D.Bits[Y * Stride + 3 * X] = static_cast<char>((Color >> 16) & 0xFF);
      D.Bits[Y * Stride + 3 * X + 1] = static_cast<char>((Color >> 8) & 0xFF);
      D.Bits[Y * Stride + 3 * X + 2] = static_cast<char>(Color & 0xFF);
    }
  }
  return D;
}

EmfBuilder& EmfBuilder::Add(uint32_t Type, const std::string& Params) {
  FRecords.push_back(Record(Type, Params));
  return *this;
}

EmfBuilder& EmfBuilder::AddWithDib(uint32_t Type, const std::string& Prefix, const std::string& Suffix,
                                   const Dib& Bitmap) {
  // Prefix, four offset and size words, Suffix, then info and bits.
  const auto OffBmi = static_cast<uint32_t>(8 + Prefix.size() + 16 + Suffix.size());
  const auto OffBits = static_cast<uint32_t>(OffBmi + Bitmap.Info.size());
  return Add(Type, Prefix +
                       Words({OffBmi, static_cast<int64_t>(Bitmap.Info.size()), OffBits,
                              static_cast<int64_t>(Bitmap.Bits.size())}) +
                       Suffix + Bitmap.Info + Bitmap.Bits);
}

std::string EmfBuilder::BuildWithoutEOF() const {
  std::string Body;
  for (const std::string& R : FRecords) Body += R;
  const std::string HeaderParams = Words({0, 0, 100, 100, 0, 0, 2646, 2646, 0x464D4520, 0x10000}) +
                                   Words(
                                       {0, static_cast<int64_t>(FRecords.size() + 2), 1, 0, 0, 0, 1024, 768, 270, 203});
  std::string Header = Record(kHeader, HeaderParams);
  return Header + Body;
}

std::string EmfBuilder::Build() const {
  std::string File = BuildWithoutEOF() + Record(kEOF, Words({0, 16, 20}));
  // The header's byte count covers the whole file.
  const auto Size = static_cast<uint32_t>(File.size());
  for (int I = 0; I < 4; ++I) File[48 + static_cast<size_t>(I)] = static_cast<char>((Size >> (8 * I)) & 0xFF);
  return File;
}

std::string BitBltParams(int32_t X, int32_t Y, int32_t Cx, int32_t Cy, uint32_t Rop) {
  // Bounds, destination, operation, source origin, source transform,
  // background colour and colour usage.
  return Words({X, Y, X + Cx, Y + Cy, X, Y, Cx, Cy, Rop, 0, 0}) + Float32(1) + Float32(0) + Float32(0) + Float32(1) +
         Float32(0) + Float32(0) + Words({0xFFFFFF, 0});
}

}  // namespace testsupport
