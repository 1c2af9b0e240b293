/*
 * Keeps a bounds-checked list of UTF-16 strings and reads and writes big-endian numbers in a
 * memory stream. Text loaded from a file goes through the stream loader, which builds UTF-16 from
 * little-endian bytes, and then through the line splitter, which replaces the list. The number
 * methods share one reader and one writer that take a byte count, so the byte order is decided in
 * those two places. Reads and writes move the stream's single position, so their order matters.
 */
#include "docengine/base_component.h"

#include <algorithm>
#include <array>

#include "platform/runtime/file_stream.h"

namespace de {

int32_t TWideStrings::Add(const std::u16string& S) {
  FWideStringList.push_back(S);
  return Count() - 1;
}

void TWideStrings::Insert(int32_t Index, const std::u16string& S) {
  if (Index < 0 || Index > Count()) return;
  FWideStringList.insert(FWideStringList.begin() + Index, S);
}

void TWideStrings::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) return;
  FWideStringList.erase(FWideStringList.begin() + Index);
}

std::u16string TWideStrings::Strings(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return {};
  return FWideStringList[static_cast<size_t>(Index)];
}

void TWideStrings::SetStrings(int32_t Index, const std::u16string& S) {
  if (Index == Count()) {
    Add(S);
  } else if (Index >= 0 && Index < Count()) {
    FWideStringList[static_cast<size_t>(Index)] = S;
  }
}

int32_t TWideStrings::IndexOf(const std::u16string& S) const {
  const auto found = std::find(FWideStringList.begin(), FWideStringList.end(), S);
  return found == FWideStringList.end() ? -1 : static_cast<int32_t>(found - FWideStringList.begin());
}

namespace {

char16_t LowerAscii(char16_t C) { return (C >= u'A' && C <= u'Z') ? static_cast<char16_t>(C - u'A' + u'a') : C; }

bool SameIgnoringAsciiCase(const std::u16string& A, const std::u16string& B) {
  // The four-iterator form also compares lengths, so a string does not match a longer one that it
  // begins, and B is not read past its end.
  return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                    [](char16_t X, char16_t Y) { return LowerAscii(X) == LowerAscii(Y); });
}

}  // namespace

int32_t TWideStrings::IndexOfIgnoreCase(const std::u16string& S) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (SameIgnoringAsciiCase(FWideStringList[static_cast<size_t>(i)], S)) return i;
  }
  return -1;
}

// An empty line is kept, but a final line end adds none: "a", CR LF, LF, "b", LF gives "a", "" and
// "b".
void TWideStrings::SetTextStr(const std::u16string& Value) {
  Clear();
  size_t pos = 0;
  // Positions past the end read as NUL, so the end of the text and an embedded NUL stop the loops
  // alike.
  const auto at = [&](size_t i) { return i < Value.size() ? Value[i] : u'\0'; };
  while (at(pos) != u'\0') {
    const size_t start = pos;
    while (at(pos) != u'\0' && at(pos) != u'\r' && at(pos) != u'\n') ++pos;
    Add(Value.substr(start, pos - start));
    // CR is skipped before LF, so CR LF counts as one line end; in the other order it would
    // produce an extra empty line.
    if (at(pos) == u'\r') ++pos;
    if (at(pos) == u'\n') ++pos;
  }
}

void TWideStrings::LoadFromStream(platform::TStream& Stream) {
  const int64_t available = Stream.GetSize() - Stream.GetPosition();
  if (available <= 0) {
    Clear();
    return;
  }
  std::string bytes(static_cast<size_t>(available), '\0');
  bytes.resize(static_cast<size_t>(Stream.Read(bytes.data(), available)));
  // The division drops an odd last byte: 5 bytes give 2 code units.
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // Going through uint8_t prevents sign extension. Where char is signed, the bytes E9 00 would
    // otherwise become FFE9 instead of 00E9.
    text[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  SetTextStr(text);
}

void TWideStrings::LoadFromFile(const std::u16string& FileName) {
  platform::TFileStream stream(FileName, platform::fmOpenRead | platform::fmShareDenyWrite);
  LoadFromStream(stream);
}

// Puts the highest of the low Bytes bytes first: 0x0102 with Bytes 2 shifts by 8, then by 0, and
// writes 01 02. Bytes may not exceed 8, the size of the buffer.
void TdeExtMemStream::WriteBigEndian(uint64_t Value, int Bytes) {
  std::array<uint8_t, 8> buffer{};
  for (int i = 0; i < Bytes; ++i) buffer[static_cast<size_t>(i)] = static_cast<uint8_t>(Value >> (8 * (Bytes - 1 - i)));
  WriteBuffer(buffer.data(), Bytes);
}

uint64_t TdeExtMemStream::ReadBigEndian(int Bytes) {
  // The zeroed buffer supplies the bytes a short read leaves out. They are the low ones: a 2-byte
  // read with only 12 left gives 0x1200.
  std::array<uint8_t, 8> buffer{};
  Read(buffer.data(), Bytes);
  uint64_t value = 0;
  for (int i = 0; i < Bytes; ++i) value = (value << 8) | buffer[static_cast<size_t>(i)];
  return value;
}

void TdeExtMemStream::WriteByte(uint8_t AByte) { WriteBigEndian(AByte, 1); }
void TdeExtMemStream::WriteShort(int16_t AShort) { WriteBigEndian(static_cast<uint16_t>(AShort), 2); }
void TdeExtMemStream::WriteUShort(uint16_t AUShort) { WriteBigEndian(AUShort, 2); }
void TdeExtMemStream::WriteLong(int32_t ALong) { WriteBigEndian(static_cast<uint32_t>(ALong), 4); }
void TdeExtMemStream::WriteULong(uint32_t AULong) { WriteBigEndian(AULong, 4); }

void TdeExtMemStream::WriteByteArray(std::span<const uint8_t> Values) {
  if (!Values.empty()) WriteBuffer(Values.data(), static_cast<int64_t>(Values.size()));
}

void TdeExtMemStream::WriteUShortArray(std::span<const uint16_t> Values) {
  for (uint16_t value : Values) WriteUShort(value);
}

void TdeExtMemStream::WriteULongArray(std::span<const uint32_t> Values) {
  for (uint32_t value : Values) WriteULong(value);
}

void TdeExtMemStream::WriteString(const std::string& AString) { TStream::WriteString(AString); }

uint8_t TdeExtMemStream::ReadByte() { return static_cast<uint8_t>(ReadBigEndian(1)); }
// The cast restores the sign: the bytes FF FE are read as 0xFFFE and become -2, which WriteShort
// stores as the same two bytes.
int16_t TdeExtMemStream::ReadShort() { return static_cast<int16_t>(ReadBigEndian(2)); }
uint16_t TdeExtMemStream::ReadUShort() { return static_cast<uint16_t>(ReadBigEndian(2)); }
int32_t TdeExtMemStream::ReadLong() { return static_cast<int32_t>(ReadBigEndian(4)); }
uint32_t TdeExtMemStream::ReadULong() { return static_cast<uint32_t>(ReadBigEndian(4)); }

std::string TdeExtMemStream::ReadString(int32_t ALength) {
  if (ALength <= 0) return {};
  // The length is capped by what remains before memory is reserved, so a huge ALength allocates no
  // more than the stream holds.
  const int64_t available = std::max<int64_t>(GetSize() - GetPosition(), 0);
  std::string bytes(static_cast<size_t>(std::min<int64_t>(ALength, available)), '\0');
  bytes.resize(static_cast<size_t>(Read(bytes.data(), static_cast<int64_t>(bytes.size()))));
  return bytes;
}

int64_t TdeExtMemStream::ReadByteArray(std::vector<uint8_t>& Buffer, int32_t Offset, int32_t Count) {
  // Offset moves the stream position, not the place in Buffer, and does so even when Count is 0 or
  // less.
  Seek(Offset, platform::TSeekOrigin::soCurrent);
  if (Count <= 0) return 0;
  // Buffer grows when needed but never shrinks, so a longer one keeps its old bytes after the
  // first Count.
  if (Buffer.size() < static_cast<size_t>(Count)) Buffer.resize(static_cast<size_t>(Count));
  int64_t arrived = 0;
  int64_t last = 0;
  while (arrived < Count) {
    last = Read(Buffer.data() + arrived, Count - arrived);
    if (last <= 0) break;
    arrived += last;
  }
  return last;
}

int64_t TdeExtMemStream::SkipBytes(int64_t ANumBytes) {
  const int64_t from = GetPosition();
  // At position 10 of 12, skipping 5 stops at 12 and returns 2; skipping -15 stops at 0 and
  // returns -10.
  const int64_t to = std::clamp<int64_t>(from + ANumBytes, 0, GetSize());
  SetPosition(to);
  return to - from;
}

void TdeExtMemStream::PadTo4Bytes() {
  // The zeros must follow the last byte, wherever the position was before.
  Seek(0, platform::TSeekOrigin::soEnd);
  const int64_t remainder = GetSize() % 4;
  // A size of 10 leaves remainder 2 and needs 2 zeros; a size of 12 needs none. The largest
  // padding is 3, which is why three zeros suffice below.
  FPadSize = remainder == 0 ? 0 : 4 - remainder;
  const std::array<uint8_t, 3> zeros{};
  if (FPadSize > 0) WriteBuffer(zeros.data(), FPadSize);
}

}  // namespace de
