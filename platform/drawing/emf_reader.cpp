#include "platform/drawing/emf_reader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "platform/codecs/bitmap.h"
#include "platform/drawing/emf_format.h"

namespace platform {

namespace {

constexpr size_t kRecordHeaderSize = 8;
constexpr size_t kHeaderRecordMinSize = 88;
constexpr size_t kSignatureOffset = 40;
constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0;

template <typename T>
bool ReadLE(std::string_view Bytes, size_t At, T& Value) {
  if (At > Bytes.size() || Bytes.size() - At < sizeof(T)) return false;
  uint64_t V = 0;
  for (size_t I = sizeof(T); I-- > 0;) V = (V << 8) | static_cast<uint8_t>(Bytes[At + I]);
  if constexpr (sizeof(T) == 4 && std::is_same_v<T, float>) {
    const auto Bits = static_cast<uint32_t>(V);
    std::memcpy(&Value, &Bits, sizeof(Value));
  } else {
    Value = static_cast<T>(V);
  }
  return true;
}

uint32_t LE32(std::string_view Bytes, size_t At) {
  uint32_t V = 0;
  ReadLE(Bytes, At, V);
  return V;
}

// Bytes of the colour table that follows the info header: the three masks of
// bit fields, else a table for every bitmap of up to 8 bits per pixel or that
// names its colour count.
uint64_t ColorTableSize(uint16_t BitCount, uint32_t Compression, uint32_t ColorsUsed) {
  if (Compression == 3) return 12;
  if (Compression == 0 && BitCount >= 9 && ColorsUsed == 0) return 0;
  if (ColorsUsed != 0) return uint64_t{ColorsUsed} * 4;
  return BitCount < 32 ? (uint64_t{1} << BitCount) * 4 : UINT64_MAX;
}

bool IsDibBitCount(uint16_t BitCount) {
  return BitCount == 1 || BitCount == 4 || BitCount == 8 || BitCount == 16 || BitCount == 24 || BitCount == 32;
}

}  // namespace

bool TEmfRecord::U8(size_t At, uint8_t& Value) const { return ReadLE(FBytes, At, Value); }
bool TEmfRecord::U16(size_t At, uint16_t& Value) const { return ReadLE(FBytes, At, Value); }
bool TEmfRecord::I16(size_t At, int16_t& Value) const { return ReadLE(FBytes, At, Value); }
bool TEmfRecord::U32(size_t At, uint32_t& Value) const { return ReadLE(FBytes, At, Value); }
bool TEmfRecord::I32(size_t At, int32_t& Value) const { return ReadLE(FBytes, At, Value); }
bool TEmfRecord::F32(size_t At, float& Value) const { return ReadLE(FBytes, At, Value); }

std::string_view TEmfRecord::Slice(size_t At, size_t Size) const {
  if (At > FBytes.size() || FBytes.size() - At < Size) return {};
  return FBytes.substr(At, Size);
}

bool TEmfRecord::Fits(size_t At, uint64_t Count, size_t ItemSize) const {
  if (At > FBytes.size()) return false;
  return Count <= (FBytes.size() - At) / ItemSize;
}

bool ReadEmfPoints(const TEmfRecord& Record, size_t At, uint32_t Count, bool Short, std::vector<TEmfPoint>& Points) {
  const size_t Item = Short ? 4 : 8;
  if (!Record.Fits(At, Count, Item)) return false;
  Points.resize(Count);
  for (uint32_t I = 0; I < Count; ++I, At += Item) {
    if (Short) {
      int16_t X = 0, Y = 0;
      Record.I16(At, X);
      Record.I16(At + 2, Y);
      Points[I] = {X, Y};
    } else {
      Record.I32(At, Points[I].X);
      Record.I32(At + 4, Points[I].Y);
    }
  }
  return true;
}

bool ReadEmfRect(const TEmfRecord& Record, size_t At, TEmfRect& Rect) {
  if (!Record.Fits(At, 1, 16)) return false;
  Record.I32(At, Rect.Left);
  Record.I32(At + 4, Rect.Top);
  Record.I32(At + 8, Rect.Right);
  Record.I32(At + 12, Rect.Bottom);
  return true;
}

bool ReadEmfDib(const TEmfRecord& Record, uint32_t OffBmi, uint32_t CbBmi, uint32_t OffBits, uint32_t CbBits,
                TEmfDib& Dib, int32_t HeightOverride) {
  const std::string_view Info = Record.Slice(OffBmi, CbBmi);
  const std::string_view Bits = Record.Slice(OffBits, CbBits);
  if (CbBmi < kInfoHeaderSize || Info.size() != CbBmi || Bits.size() != CbBits) return false;
  const uint32_t InfoSize = LE32(Info, 0);
  if (InfoSize < kInfoHeaderSize || InfoSize > CbBmi) return false;
  const auto Width = static_cast<int32_t>(LE32(Info, 4));
  auto Height = static_cast<int32_t>(LE32(Info, 8));
  uint16_t BitCount = 0;
  ReadLE(Info, 14, BitCount);
  const uint32_t Compression = LE32(Info, 16);
  const uint32_t ColorsUsed = LE32(Info, 32);
  if (Height < 0 && HeightOverride != 0) Height = HeightOverride;
  if (Compression != kBiRgb || !IsDibBitCount(BitCount) || Height == 0 || Height == INT32_MIN) return false;
  const int64_t Rows = Height < 0 ? -int64_t{Height} : Height;
  std::string Error;
  if (!CheckBitmapSize(Width, Rows, Error)) return false;
  // The colour table follows the header; it must end inside the info block.
  const uint64_t TableSize = ColorTableSize(BitCount, Compression, ColorsUsed);
  if (TableSize > CbBmi - InfoSize) return false;
  const uint64_t Stride = (uint64_t{static_cast<uint32_t>(Width)} * BitCount + 31) / 32 * 4;
  if (Stride == 0 || CbBits / Stride < static_cast<uint64_t>(Rows)) return false;
  Dib.InfoHeader = Info.substr(0, kInfoHeaderSize);
  Dib.ColorTable = Info.substr(InfoSize, static_cast<size_t>(TableSize));
  Dib.Bits = Bits.substr(0, static_cast<size_t>(Stride * static_cast<uint64_t>(Rows)));
  Dib.Width = Width;
  Dib.Height = Height;
  Dib.BitCount = BitCount;
  return true;
}

TEmfReader::TEmfReader(std::string_view Data) : FData(Data) {
  TEmfRecord First(0, Data.substr(0, std::min(Data.size(), kHeaderRecordMinSize)));
  uint32_t Type = 0, Size = 0, Signature = 0;
  if (!First.U32(0, Type) || !First.U32(4, Size) || !First.U32(kSignatureOffset, Signature)) return;
  if (Type != EMR_HEADER || Signature != ENHMETA_SIGNATURE || Size < kHeaderRecordMinSize) return;
  ReadEmfRect(First, 8, FHeader.Bounds);
  ReadEmfRect(First, 24, FHeader.Frame);
  First.U32(48, FHeader.Bytes);
  First.U32(52, FHeader.Records);
  First.U16(56, FHeader.Handles);
  First.I32(72, FHeader.DeviceWidth);
  First.I32(76, FHeader.DeviceHeight);
  First.I32(80, FHeader.DeviceMillimetresX);
  First.I32(84, FHeader.DeviceMillimetresY);
  // The header's byte count may end the file early, never extend it.
  if (FHeader.Bytes >= kHeaderRecordMinSize && FHeader.Bytes < FData.size()) FData = FData.substr(0, FHeader.Bytes);
  FValid = true;
}

bool TEmfReader::Next(TEmfRecord& Record) {
  if (!FValid || FDone || FData.size() - FAt < kRecordHeaderSize) return false;
  const uint32_t Type = LE32(FData, FAt);
  const uint32_t Size = LE32(FData, FAt + 4);
  if (Size < kRecordHeaderSize || Size % 4 != 0 || Size > FData.size() - FAt) {
    FDone = true;
    return false;
  }
  Record = TEmfRecord(Type, FData.substr(FAt, Size));
  FAt += Size;
  if (Type == EMR_EOF) FDone = true;
  return true;
}

bool EmfDrawsNothing(std::string_view Data) {
  // Records that only set up state: a canvas records its mapping and modes
  // before anything is drawn on it.
  static constexpr uint32_t kStateOnly[] = {
      EMR_HEADER,          EMR_EOF,           EMR_SETMAPMODE,          EMR_SETWINDOWEXTEX,   EMR_SETWINDOWORGEX,
      EMR_SETVIEWPORTEXTEX, EMR_SETVIEWPORTORGEX, EMR_SETBKMODE,         EMR_SETBKCOLOR,       EMR_SETTEXTCOLOR,
      EMR_SETTEXTALIGN,    EMR_SETPOLYFILLMODE, EMR_SETROP2,            EMR_SETSTRETCHBLTMODE, EMR_SETMITERLIMIT,
      EMR_SAVEDC,          EMR_RESTOREDC,     EMR_SELECTOBJECT,        EMR_DELETEOBJECT,     EMR_CREATEPEN,
      EMR_EXTCREATEPEN,    EMR_CREATEBRUSHINDIRECT, EMR_EXTCREATEFONTINDIRECTW, EMR_SETWORLDTRANSFORM,
      EMR_MODIFYWORLDTRANSFORM};
  TEmfReader Reader(Data);
  TEmfRecord Record;
  while (Reader.Next(Record))
    if (std::find(std::begin(kStateOnly), std::end(kStateOnly), Record.Type()) == std::end(kStateOnly)) return false;
  return true;
}

}  // namespace platform
