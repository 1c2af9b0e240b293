#include "tests/support/wmf_builder.h"

#include <algorithm>

#include "tests/support/emf_builder.h"

namespace testsupport {

namespace {

std::string Word(uint32_t V) { return Shorts({static_cast<int32_t>(V & 0xFFFF)}); }
std::string Dword(uint32_t V) { return Word(V & 0xFFFF) + Word(V >> 16); }

}  // namespace

WmfBuilder& WmfBuilder::Add(uint16_t Function, const std::string& Params) {
  std::string P = Params;
  if (P.size() % 2 != 0) P.push_back('\0');
  FRecords.push_back(Dword(static_cast<uint32_t>(3 + P.size() / 2)) + Word(Function) + P);
  return *this;
}

std::string WmfBuilder::Build() const {
  std::string Body;
  size_t Largest = 3;
  for (const std::string& R : FRecords) {
    Body += R;
    Largest = std::max(Largest, R.size() / 2);
  }
  Body += Dword(3) + Word(0);
  const auto Words = static_cast<uint32_t>(9 + Body.size() / 2);
  return Word(1) + Word(9) + Word(0x0300) + Dword(Words) + Word(16) + Dword(static_cast<uint32_t>(Largest)) + Word(0) +
         Body;
}

std::string WmfBuilder::BuildPlaceable(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom, uint16_t Inch) const {
  std::string Head = Dword(0x9AC6CDD7) + Word(0) + Shorts({Left, Top, Right, Bottom}) + Word(Inch) + Dword(0);
  uint16_t Sum = 0;
  for (size_t I = 0; I < Head.size(); I += 2)
    Sum ^= static_cast<uint16_t>(static_cast<uint8_t>(Head[I]) | static_cast<uint8_t>(Head[I + 1]) << 8);
  return Head + Word(Sum) + Build();
}

}  // namespace testsupport
