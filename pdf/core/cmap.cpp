/*
 * Stores character-code mappings in sections and moves them to and from the packed binary form. A
 * map picks the section by input size and target size, and the section keeps its codes ascending
 * with the target bytes in a parallel string, so a lookup is a binary search followed by a
 * fixed-size slice. Loading rebuilds the codes from deltas and checks the sizes before reserving
 * memory. The identity flag affects only ContainsCode and GetMappingToByteArray; the other lookups
 * go straight to the sections.
 */
#include "pdf/core/cmap.h"

#include <algorithm>

namespace pdf {

namespace {

// Low byte first: 0x1234 in 2 bytes is written as 34 12. Bytes must not exceed 4, the size of the
// buffer.
void PutLE(platform::TStream& Stream, uint32_t Value, int Bytes) {
  unsigned char bytes[4];
  for (int i = 0; i < Bytes; ++i) bytes[i] = static_cast<unsigned char>((Value >> (8 * i)) & 0xFF);
  Stream.WriteBuffer(bytes, Bytes);
}

bool GetLE(platform::TStream& Stream, uint32_t& Value, int Bytes) {
  unsigned char bytes[4];
  // A short read leaves Value unchanged, so callers must test the result.
  if (Stream.Read(bytes, Bytes) != Bytes) return false;
  Value = 0;
  for (int i = Bytes - 1; i >= 0; --i) Value = (Value << 8) | bytes[i];
  return true;
}

int DeltaBytes(uint32_t InputSize) { return InputSize == 1 ? 1 : InputSize == 2 ? 2 : 4; }

}  // namespace

// ---- TRaderiPDFLibraryCMapSection ---------------------------------------------

size_t TRaderiPDFLibraryCMapSection::Find(uint32_t Code) const {
  // The binary search relies on Inputs being ascending. Among equal codes it lands on the first,
  // so with AddMapping's order the mapping added earliest is the one found.
  auto it = std::lower_bound(Inputs.begin(), Inputs.end(), Code);
  if (it == Inputs.end() || *it != Code) return npos;
  return static_cast<size_t>(it - Inputs.begin());
}

void TRaderiPDFLibraryCMapSection::AddMapping(uint32_t Code, const RADOByteArray& Target) {
  size_t index = static_cast<size_t>(std::upper_bound(Inputs.begin(), Inputs.end(), Code) - Inputs.begin());
  // A Target longer than TargetSize is cut and a shorter one padded, because every slot in Targets
  // must have the same width for index * TargetSize to locate it.
  RADOByteArray target = Target.substr(0, TargetSize);
  target.resize(TargetSize, '\0');
  // Both inserts use the same index; doing one without the other would shift every later code onto
  // a wrong target.
  Inputs.insert(Inputs.begin() + static_cast<ptrdiff_t>(index), Code);
  Targets.insert(index * TargetSize, target);
}

bool TRaderiPDFLibraryCMapSection::ContainsCode(uint32_t Code) const { return Find(Code) != npos; }

void TRaderiPDFLibraryCMapSection::GetMappingToByteArray(uint32_t Code, RADOByteArray& Target) const {
  size_t index = Find(Code);
  Target = index == npos ? RADOByteArray() : Targets.substr(index * TargetSize, TargetSize);
}

std::u16string TRaderiPDFLibraryCMapSection::GetMappingToWideString(uint32_t Code) const {
  size_t index = Find(Code);
  if (index == npos) return {};
  const auto* bytes = reinterpret_cast<const unsigned char*>(Targets.data()) + index * TargetSize;
  if (TargetSize == 1) return std::u16string(1, static_cast<char16_t>(bytes[0]));
  std::u16string text;
  for (uint32_t i = 0; i < TargetSize; i += 2) {
    // With three bytes 00 41 42 the units are 0041 and 4200. Units are copied without
    // interpretation, so a surrogate pair stays two units.
    uint32_t low = i + 1 < TargetSize ? bytes[i + 1] : 0;
    text += static_cast<char16_t>((bytes[i] << 8) | low);
  }
  return text;
}

uint16_t TRaderiPDFLibraryCMapSection::GetMappingToWord(uint32_t Code) const {
  if (TargetSize != 1 && TargetSize != 2) return 0;
  size_t index = Find(Code);
  // An absent code gives the same 0 as a code mapped to zero; ContainsCode tells them apart.
  if (index == npos) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(Targets.data()) + index * TargetSize;
  return TargetSize == 1 ? bytes[0] : static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

void TRaderiPDFLibraryCMapSection::SaveToStream(platform::TStream& OutputStream) const {
  PutLE(OutputStream, InputSize, 4);
  PutLE(OutputStream, TargetSize, 4);
  PutLE(OutputStream, static_cast<uint32_t>(Inputs.size()), 4);
  uint32_t previous = 0;
  for (uint32_t input : Inputs) {
    // Codes 5, 9, 9 are stored as deltas 5, 4, 0. Inputs must be ascending here, or a difference
    // would wrap and lose its high bits in the narrower delta sizes.
    PutLE(OutputStream, input - previous, DeltaBytes(InputSize));
    previous = input;
  }
  OutputStream.WriteString(Targets);
}

void TRaderiPDFLibraryCMapSection::LoadFromStream(platform::TStream& InputStream) {
  Inputs.clear();
  Targets.clear();
  uint32_t count = 0;
  if (!GetLE(InputStream, InputSize, 4) || !GetLE(InputStream, TargetSize, 4) || !GetLE(InputStream, count, 4)) return;
  // The limits are checked before anything is reserved, which bounds the target block at 65535 *
  // 64 bytes whatever the header says.
  if (InputSize < 1 || InputSize > 4 || TargetSize > kMaxCMapTargetSize || count > kMaxCMapSectionCount) return;
  uint32_t total = 0;
  Inputs.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t delta = 0;
    if (!GetLE(InputStream, delta, DeltaBytes(InputSize))) {
      // Codes read so far are dropped, since without their targets a lookup would slice past the
      // end of Targets.
      Inputs.clear();
      return;
    }
    // The running sum undoes the differences taken by SaveToStream: 5, 4, 0 becomes 5, 9, 9.
    total += delta;
    Inputs.push_back(total);
  }
  Targets.resize(size_t{count} * TargetSize);
  if (InputStream.Read(Targets.data(), static_cast<int64_t>(Targets.size())) != static_cast<int64_t>(Targets.size())) {
    Inputs.clear();
    Targets.clear();
  }
}

// ---- TRaderiPDFLibraryCMap ------------------------------------------------------

void TRaderiPDFLibraryCMap::AddMapping(uint32_t InputSize, uint32_t Code, const RADOByteArray& Target) {
  // A section is identified by both sizes, so targets of different lengths for one input size land
  // in separate sections.
  auto section = std::find_if(FSections.begin(), FSections.end(), [&](const TRaderiPDFLibraryCMapSection& S) {
    return S.InputSize == InputSize && S.TargetSize == Target.size();
  });
  if (section == FSections.end()) {
    section = FSections.emplace(FSections.end());
    // The sizes must be set before the section's AddMapping runs, because that call cuts or pads
    // the target to TargetSize.
    section->InputSize = InputSize;
    section->TargetSize = static_cast<uint32_t>(Target.size());
  }
  section->AddMapping(Code, Target);
}

void TRaderiPDFLibraryCMap::AddCodespaceRange(uint32_t StartCode, uint32_t EndCode, uint32_t CodeSize) {
  FCodespaceRanges.push_back({StartCode, EndCode, CodeSize});
}

const TRaderiPDFLibraryCMapSection* TRaderiPDFLibraryCMap::FindSection(uint32_t InputSize, uint32_t Code) const {
  // Earlier sections take precedence when several hold the code. The returned pointer points into
  // FSections and is valid only until that list changes.
  for (const TRaderiPDFLibraryCMapSection& section : FSections)
    if ((InputSize == 0 || section.InputSize == InputSize) && section.ContainsCode(Code)) return &section;
  return nullptr;
}

bool TRaderiPDFLibraryCMap::ContainsCode(uint32_t InputSize, uint32_t Code) const {
  // With the identity flag set, the answer is true for any code and any input size.
  return FIdentityMapping || FindSection(InputSize, Code) != nullptr;
}

bool TRaderiPDFLibraryCMap::GetMappingToByteArray(uint32_t InputSize, uint32_t Code, RADOByteArray& Target) const {
  if (FIdentityMapping) {
    // The identity gives the code's own two bytes, high byte first: 0x1234 becomes 12 34. Other
    // input sizes fail and leave Target as it was.
    if (InputSize != 2) return false;
    Target = {static_cast<char>((Code >> 8) & 0xFF), static_cast<char>(Code & 0xFF)};
    return true;
  }
  for (const TRaderiPDFLibraryCMapSection& section : FSections) {
    if (section.InputSize != InputSize) continue;
    if (section.ContainsCode(Code)) {
      section.GetMappingToByteArray(Code, Target);
      return true;
    }
    if (section.ContainsCode(32)) {
      section.GetMappingToByteArray(32, Target);
      return true;
    }
  }
  return false;
}

std::u16string TRaderiPDFLibraryCMap::GetMappingToWideString(uint32_t InputSize, uint32_t Code) const {
  // FindSection takes 0 as "any size", so that case is turned away here; GetMappingToWord lets it
  // through.
  if (InputSize == 0) return {};
  const TRaderiPDFLibraryCMapSection* section = FindSection(InputSize, Code);
  return section ? section->GetMappingToWideString(Code) : std::u16string();
}

uint16_t TRaderiPDFLibraryCMap::GetMappingToWord(uint32_t InputSize, uint32_t Code) const {
  const TRaderiPDFLibraryCMapSection* section = FindSection(InputSize, Code);
  return section ? section->GetMappingToWord(Code) : 0;
}

void TRaderiPDFLibraryCMap::SaveToStream(platform::TStream& OutputStream) const {
  // Only the sections are written; codespace ranges, the name and the identity flag are not part
  // of the packed form.
  PutLE(OutputStream, static_cast<uint32_t>(FSections.size()), 4);
  for (const TRaderiPDFLibraryCMapSection& section : FSections) section.SaveToStream(OutputStream);
}

void TRaderiPDFLibraryCMap::LoadFromStream(platform::TStream& InputStream) {
  // The name and the identity flag survive a load; Clear resets them as well.
  FSections.clear();
  FCodespaceRanges.clear();
  uint32_t count = 0;
  if (!GetLE(InputStream, count, 4)) return;
  // Every section needs at least its 12-byte header, so a count beyond what
  // the stream can hold stops at the stream's end.
  constexpr int64_t kHeaderSize = 12;
  for (uint32_t i = 0; i < count; ++i) {
    if (InputStream.GetSize() - InputStream.GetPosition() < kHeaderSize) break;
    FSections.emplace_back().LoadFromStream(InputStream);
  }
}

void TRaderiPDFLibraryCMap::Clear() {
  FSections.clear();
  FCodespaceRanges.clear();
  FCMapName.clear();
  FIdentityMapping = false;
}

}  // namespace pdf
