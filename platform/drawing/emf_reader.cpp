/*
 * Walks the bytes of an enhanced metafile record by record and decodes the values, points,
 * rectangles and bitmaps inside a record. The reader's constructor checks the header and may
 * shorten the data; Next then steps forward by the size each record states. Offsets and counts
 * come from the file, so they are checked against the bytes at hand before use. The last two
 * functions build on this: one turns the header into a place in device pixels, the other scans for
 * a record that draws.
 */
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

// Builds the value from its highest byte down, so neither the host's byte order nor alignment
// matters: 58 02 00 00 gives 0x258, or 600. Value is left alone when the bytes do not reach.
template <typename T>
bool ReadLE(std::string_view Bytes, size_t At, T& Value) {
  // Testing At first keeps the subtraction from wrapping round.
  if (At > Bytes.size() || Bytes.size() - At < sizeof(T)) return false;
  uint64_t v = 0;
  for (size_t i = sizeof(T); i-- > 0;) v = (v << 8) | static_cast<uint8_t>(Bytes[At + i]);
  if constexpr (sizeof(T) == 4 && std::is_same_v<T, float>) {
    // A float's bits are copied, not converted: 0x3F800000 must become 1.0, not 1065353216.
    const auto bits = static_cast<uint32_t>(v);
    std::memcpy(&Value, &bits, sizeof(Value));
  } else {
    Value = static_cast<T>(v);
  }
  return true;
}

// Gives 0 when out of range, which looks like a real zero, so callers check the length first.
uint32_t LE32(std::string_view Bytes, size_t At) {
  uint32_t v = 0;
  ReadLE(Bytes, At, v);
  return v;
}

// Bytes of the colour table that follows the info header: the three masks of
// bit fields, else a table for every bitmap of up to 8 bits per pixel or that
// names its colour count.
uint64_t ColorTableSize(uint16_t BitCount, uint32_t Compression, uint32_t ColorsUsed) {
  if (Compression == 3) return 12;
  if (Compression == 0 && BitCount >= 9 && ColorsUsed == 0) return 0;
  // A count the header names wins over the bit depth: 8 bits with 16 colours take 64 bytes, with
  // none named 256 * 4 = 1024. The 64-bit product cannot overflow.
  if (ColorsUsed != 0) return uint64_t{ColorsUsed} * 4;
  return BitCount < 32 ? (uint64_t{1} << BitCount) * 4 : UINT64_MAX;
}

bool IsDibBitCount(uint16_t BitCount) {
  return BitCount == 1 || BitCount == 4 || BitCount == 8 || BitCount == 16 || BitCount == 24 || BitCount == 32;
}

}  // namespace

// Offsets count from the start of the record, including its 8 bytes of type and size.
bool TEmfRecord::U8(size_t At, uint8_t& Value) const { return ReadLE(FBytes, At, Value); }
bool TEmfRecord::U16(size_t At, uint16_t& Value) const { return ReadLE(FBytes, At, Value); }
bool TEmfRecord::I16(size_t At, int16_t& Value) const { return ReadLE(FBytes, At, Value); }
bool TEmfRecord::U32(size_t At, uint32_t& Value) const { return ReadLE(FBytes, At, Value); }
bool TEmfRecord::I32(size_t At, int32_t& Value) const { return ReadLE(FBytes, At, Value); }
bool TEmfRecord::F32(size_t At, float& Value) const { return ReadLE(FBytes, At, Value); }

// Out of range gives an empty view, as does a Size of 0; callers compare the length to tell them
// apart.
std::string_view TEmfRecord::Slice(size_t At, size_t Size) const {
  if (At > FBytes.size() || FBytes.size() - At < Size) return {};
  return FBytes.substr(At, Size);
}

// Divides instead of multiplying, so a huge Count cannot overflow. With 72 bytes left, 18 items of
// 4 bytes fit, or 9 of 8. ItemSize must not be 0.
bool TEmfRecord::Fits(size_t At, uint64_t Count, size_t ItemSize) const {
  if (At > FBytes.size()) return false;
  return Count <= (FBytes.size() - At) / ItemSize;
}

bool ReadEmfPoints(const TEmfRecord& Record, size_t At, uint32_t Count, bool Short, std::vector<TEmfPoint>& Points) {
  const size_t item = Short ? 4 : 8;
  // Checked before the resize, so a false count allocates nothing and the reads below cannot fail.
  if (!Record.Fits(At, Count, item)) return false;
  Points.resize(Count);
  for (uint32_t i = 0; i < Count; ++i, At += item) {
    if (Short) {
      int16_t x = 0, y = 0;
      Record.I16(At, x);
      Record.I16(At + 2, y);
      Points[i] = {x, y};
    } else {
      Record.I32(At, Points[i].X);
      Record.I32(At + 4, Points[i].Y);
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

// Dib is written only after every check has passed, so a refused bitmap leaves it as it was.
bool ReadEmfDib(const TEmfRecord& Record, uint32_t OffBmi, uint32_t CbBmi, uint32_t OffBits, uint32_t CbBits,
                TEmfDib& Dib, int32_t HeightOverride) {
  const std::string_view info = Record.Slice(OffBmi, CbBmi);
  const std::string_view bits = Record.Slice(OffBits, CbBits);
  if (CbBmi < kInfoHeaderSize || info.size() != CbBmi || bits.size() != CbBits) return false;
  const uint32_t infoSize = LE32(info, 0);
  // Longer headers are accepted; the fields read here lie in the first 40 bytes.
  if (infoSize < kInfoHeaderSize || infoSize > CbBmi) return false;
  const auto width = static_cast<int32_t>(LE32(info, 4));
  auto height = static_cast<int32_t>(LE32(info, 8));
  uint16_t bitCount = 0;
  ReadLE(info, 14, bitCount);
  const uint32_t compression = LE32(info, 16);
  const uint32_t colorsUsed = LE32(info, 32);
  // The override replaces only a negative, top-down height.
  if (height < 0 && HeightOverride != 0) height = HeightOverride;
  if (compression != kBiRgb || !IsDibBitCount(bitCount) || height == 0 || height == INT32_MIN) return false;
  const int64_t rows = height < 0 ? -int64_t{height} : height;
  std::string error;
  if (!CheckBitmapSize(width, rows, error)) return false;
  // The colour table follows the header; it must end inside the info block.
  const uint64_t tableSize = ColorTableSize(bitCount, compression, colorsUsed);
  // infoSize is at most CbBmi by now, so the subtraction cannot wrap.
  if (tableSize > CbBmi - infoSize) return false;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31) / 32 * 4 = 32
  // bytes.
  const uint64_t stride = (uint64_t{static_cast<uint32_t>(width)} * bitCount + 31) / 32 * 4;
  if (stride == 0 || CbBits / stride < static_cast<uint64_t>(rows)) return false;
  Dib.InfoHeader = info.substr(0, kInfoHeaderSize);
  Dib.ColorTable = info.substr(infoSize, static_cast<size_t>(tableSize));
  Dib.Bits = bits.substr(0, static_cast<size_t>(stride * static_cast<uint64_t>(rows)));
  Dib.Width = width;
  Dib.Height = height;
  Dib.BitCount = bitCount;
  return true;
}

// FValid is set last, so a refused header makes Next return false. FAt does not move here: the
// header is also the first record Next delivers.
TEmfReader::TEmfReader(std::string_view Data) : FData(Data) {
  TEmfRecord first(0, Data.substr(0, std::min(Data.size(), kHeaderRecordMinSize)));
  uint32_t type = 0, size = 0, signature = 0;
  if (!first.U32(0, type) || !first.U32(4, size) || !first.U32(kSignatureOffset, signature)) return;
  if (type != EMR_HEADER || signature != ENHMETA_SIGNATURE || size < kHeaderRecordMinSize) return;
  ReadEmfRect(first, 8, FHeader.Bounds);
  ReadEmfRect(first, 24, FHeader.Frame);
  first.U32(48, FHeader.Bytes);
  first.U32(52, FHeader.Records);
  first.U16(56, FHeader.Handles);
  first.I32(72, FHeader.DeviceWidth);
  first.I32(76, FHeader.DeviceHeight);
  first.I32(80, FHeader.DeviceMillimetresX);
  first.I32(84, FHeader.DeviceMillimetresY);
  // The header's byte count may end the file early, never extend it.
  if (FHeader.Bytes >= kHeaderRecordMinSize && FHeader.Bytes < FData.size()) FData = FData.substr(0, FHeader.Bytes);
  FValid = true;
}

bool TEmfReader::Next(TEmfRecord& Record) {
  if (!FValid || FDone || FData.size() - FAt < kRecordHeaderSize) return false;
  const uint32_t type = LE32(FData, FAt);
  const uint32_t size = LE32(FData, FAt + 4);
  // A size below 8 could leave the walk standing still, and one past the end would break the rule
  // that FAt never exceeds the data. Either ends the walk for good.
  if (size < kRecordHeaderSize || size % 4 != 0 || size > FData.size() - FAt) {
    FDone = true;
    return false;
  }
  Record = TEmfRecord(type, FData.substr(FAt, size));
  FAt += size;
  // The end record is still handed out; bytes after it are not read.
  if (type == EMR_EOF) FDone = true;
  return true;
}

// The frame is in hundredths of a millimetre, 2540 to the inch. A device 1920 pixels and 508 mm
// wide has 96 pixels per inch, so a frame from 0 to 2539 becomes 96 pixels wide.
bool EmfPicturePlace(const TEmfHeader& Header, TEmfPlace& Place) {
  const TEmfRect& f = Header.Frame;
  const TEmfRect& b = Header.Bounds;
  const auto pixelsPerInch = [](int32_t Pixels, int32_t Millimetres) {
    return Pixels > 0 && Millimetres > 0 ? Pixels * 25.4 / Millimetres : 96.0;
  };
  const double scaleX = pixelsPerInch(Header.DeviceWidth, Header.DeviceMillimetresX) / 2540.0;
  const double scaleY = pixelsPerInch(Header.DeviceHeight, Header.DeviceMillimetresY) / 2540.0;
  if (f.Right > f.Left && f.Bottom > f.Top) {
    // Both edges belong to the picture, hence the + 1; widening to double first keeps extreme
    // edges from overflowing.
    Place = {f.Left * scaleX, f.Top * scaleY, (double(f.Right) - f.Left + 1) * scaleX,
             (double(f.Bottom) - f.Top + 1) * scaleY};
  } else {
    // Without a usable frame the bounds serve, unscaled because they are already in device units.
    Place = {double(b.Left), double(b.Top), double(b.Right) - b.Left + 1, double(b.Bottom) - b.Top + 1};
  }
  return Place.Width > 0 && Place.Height > 0;
}

bool EmfDrawsNothing(std::string_view Data) {
  // Records that only set up state: a canvas records its mapping and modes
  // before anything is drawn on it.
  // clang-format off
  static constexpr uint32_t kStateOnly[] = {
      EMR_HEADER,          EMR_EOF,           EMR_SETMAPMODE,          EMR_SETWINDOWEXTEX,   EMR_SETWINDOWORGEX,
      EMR_SETVIEWPORTEXTEX, EMR_SETVIEWPORTORGEX, EMR_SETBKMODE,         EMR_SETBKCOLOR,       EMR_SETTEXTCOLOR,
      EMR_SETTEXTALIGN,    EMR_SETPOLYFILLMODE, EMR_SETROP2,            EMR_SETSTRETCHBLTMODE, EMR_SETMITERLIMIT,
      EMR_SAVEDC,          EMR_RESTOREDC,     EMR_SELECTOBJECT,        EMR_DELETEOBJECT,     EMR_CREATEPEN,
      EMR_EXTCREATEPEN,    EMR_CREATEBRUSHINDIRECT, EMR_EXTCREATEFONTINDIRECTW, EMR_SETWORLDTRANSFORM,
      EMR_MODIFYWORLDTRANSFORM};
  // clang-format on
  TEmfReader reader(Data);
  // A type not in the list counts as drawing. Data whose header is refused yields no records and
  // so gives true.
  TEmfRecord record;
  while (reader.Next(record))
    if (std::find(std::begin(kStateOnly), std::end(kStateOnly), record.Type()) == std::end(kStateOnly)) return false;
  return true;
}

}  // namespace platform
