/*
 * Assembles a metafile from records kept as finished byte strings, with sizes counted in 16-bit
 * words. Add stores records in call order; Build joins them, appends the end record and derives
 * the header, and BuildPlaceable puts its own header in front.
 */
#include "tests/support/wmf_builder.h"

#include <algorithm>

#include "tests/support/emf_builder.h"

namespace testsupport {

namespace {

std::string Word(uint32_t V) { return Shorts({static_cast<int32_t>(V & 0xFFFF)}); }
std::string Dword(uint32_t V) { return Word(V & 0xFFFF) + Word(V >> 16); }

}  // namespace

WmfBuilder& WmfBuilder::Add(uint16_t Function, const std::string& Params) {
  std::string p = Params;
  if (p.size() % 2 != 0) p.push_back('\0');
  // The size includes the record's own 3 header words: 5 parameter bytes are padded to 6 and give
  // 6.
  FRecords.push_back(Dword(static_cast<uint32_t>(3 + p.size() / 2)) + Word(Function) + p);
  return *this;
}

std::string WmfBuilder::Build() const {
  std::string body;
  // The end record's 3 words are the minimum.
  size_t largest = 3;
  for (const std::string& r : FRecords) {
    body += r;
    largest = std::max(largest, r.size() / 2);
  }
  body += Dword(3) + Word(0);
  const auto words = static_cast<uint32_t>(9 + body.size() / 2);
  return Word(1) + Word(9) + Word(0x0300) + Dword(words) + Word(16) + Dword(static_cast<uint32_t>(largest)) + Word(0) +
         body;
}

std::string WmfBuilder::BuildPlaceable(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom, uint16_t Inch) const {
  std::string head = Dword(0x9AC6CDD7) + Word(0) + Shorts({Left, Top, Right, Bottom}) + Word(Inch) + Dword(0);
  // The checksum is the XOR of the ten words before it.
  uint16_t sum = 0;
  for (size_t i = 0; i < head.size(); i += 2)
    sum ^= static_cast<uint16_t>(static_cast<uint8_t>(head[i]) | static_cast<uint8_t>(head[i + 1]) << 8);
  return head + Word(sum) + Build();
}

}  // namespace testsupport
