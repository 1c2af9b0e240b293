// Builds Windows metafile bytes for tests: the placeable header when asked
// for, the standard header, the records a test adds, and the end record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class WmfBuilder {
 public:
  // A record of Function with the given parameter bytes (padded to a word).
  WmfBuilder& Add(uint16_t Function, const std::string& Params = {});
  // The file with a placeable header of the box Left, Top, Right, Bottom in
  // logical units, Inch of them to the inch.
  std::string BuildPlaceable(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom, uint16_t Inch) const;
  // The file without a placeable header.
  std::string Build() const;

 private:
  std::vector<std::string> FRecords;
};

}  // namespace testsupport
