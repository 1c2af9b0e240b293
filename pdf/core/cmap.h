// Character-code maps in memory and their packed binary form.
//
// A map is a list of sections; every mapping of one section has the same
// input size (bytes of a code, 1 to 4) and the same target size (bytes of a
// target). Targets are byte strings: read as text they are big-endian UTF-16
// units, a 2-byte target read as a number is a big-endian CID or Unicode value.
//
// Packed form (little-endian): a 32-bit section count, then per section its
// input size, target size and mapping count (32 bits each), the input deltas
// (1 byte each for input size 1, 2 bytes for size 2, 4 bytes for sizes 3 and
// 4; input i is the sum of deltas 0..i) and count x target size target bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/stream.h"

namespace pdf {

using RADOByteArray = std::string;
// The codes of one shown string.
using TZadevORECodeList = std::vector<uint16_t>;

// A packed section holds at most this many mappings and targets of at most 64 bytes.
inline constexpr uint32_t kMaxCMapSectionCount = 65535;
inline constexpr uint32_t kMaxCMapTargetSize = 64;

class TRaderiPDFLibraryCMapSection {
 public:
  std::vector<uint32_t> Inputs;  // ascending; equal codes may follow each other
  RADOByteArray Targets;         // TargetSize bytes per input, in the same order
  uint32_t InputSize = 0;
  uint32_t TargetSize = 0;

  // Inserts after any equal inputs; a short Target is padded with zero bytes.
  void AddMapping(uint32_t Code, const RADOByteArray& Target);
  bool ContainsCode(uint32_t Code) const;
  // Empty when Code is absent.
  void GetMappingToByteArray(uint32_t Code, RADOByteArray& Target) const;
  // TargetSize 1: one unit of the byte; otherwise the big-endian units, an odd
  // last byte forming the high byte of a last unit.
  std::u16string GetMappingToWideString(uint32_t Code) const;
  // The byte (TargetSize 1) or the big-endian value (TargetSize 2); 0 otherwise.
  uint16_t GetMappingToWord(uint32_t Code) const;
  void SaveToStream(platform::TStream& OutputStream) const;
  // A header outside the packed limits, or data cut short, leaves the section
  // empty (keeping the sizes as read).
  void LoadFromStream(platform::TStream& InputStream);

 private:
  static constexpr size_t npos = static_cast<size_t>(-1);
  // The index of the first input equal to Code, or npos.
  size_t Find(uint32_t Code) const;
};

struct TRaderiPDFLibraryCMapCodespaceRange {
  uint32_t StartCode = 0;
  uint32_t EndCode = 0;
  uint32_t CodeSize = 0;
};

class TRaderiPDFLibraryCMap {
 public:
  void AddMapping(uint32_t InputSize, uint32_t Code, const RADOByteArray& Target);
  void AddCodespaceRange(uint32_t StartCode, uint32_t EndCode, uint32_t CodeSize);
  // The identity for 2-byte codes (see GetMappingToByteArray and ContainsCode).
  void SetIdentityMapping() { FIdentityMapping = true; }

  bool ContainsCode(uint32_t InputSize, uint32_t Code) const;
  // The first section of that input size holding Code, or failing that the
  // code 32, gives the target.
  bool GetMappingToByteArray(uint32_t InputSize, uint32_t Code, RADOByteArray& Target) const;
  // Neither of the two below consults the identity flag; an InputSize of 0
  // makes GetMappingToWord search sections of every input size.
  std::u16string GetMappingToWideString(uint32_t InputSize, uint32_t Code) const;
  uint16_t GetMappingToWord(uint32_t InputSize, uint32_t Code) const;

  void SaveToStream(platform::TStream& OutputStream) const;
  // Replaces the sections and codespace ranges with those read.
  void LoadFromStream(platform::TStream& InputStream);
  // Drops every section and range, the name and the identity flag.
  void Clear();

  const std::vector<TRaderiPDFLibraryCMapSection>& Sections() const { return FSections; }
  std::vector<TRaderiPDFLibraryCMapSection>& Sections() { return FSections; }
  const std::vector<TRaderiPDFLibraryCMapCodespaceRange>& CodespaceRanges() const { return FCodespaceRanges; }
  const std::string& CMapName() const { return FCMapName; }
  void SetCMapName(const std::string& Name) { FCMapName = Name; }
  bool IdentityMapping() const { return FIdentityMapping; }

 private:
  // The first section of that input size (0: any) that holds Code.
  const TRaderiPDFLibraryCMapSection* FindSection(uint32_t InputSize, uint32_t Code) const;

  std::vector<TRaderiPDFLibraryCMapSection> FSections;
  std::vector<TRaderiPDFLibraryCMapCodespaceRange> FCodespaceRanges;
  std::string FCMapName;
  bool FIdentityMapping = false;
};

}  // namespace pdf
