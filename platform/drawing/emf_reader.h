// Reads enhanced metafiles record by record. Every record's size is checked
// against the data before it is handed out, and every field a caller reads is
// checked against its record, so that a damaged or hostile file ends the
// enumeration or yields nothing rather than a read outside the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// One record: its type and all of its bytes, the 8-byte type and size
// included, so that offsets read as the format counts them, from the start
// of the record.
class TEmfRecord {
 public:
  TEmfRecord() = default;
  TEmfRecord(uint32_t Type, std::string_view Bytes) : FType(Type), FBytes(Bytes) {}

  uint32_t Type() const { return FType; }
  size_t Size() const { return FBytes.size(); }
  std::string_view Bytes() const { return FBytes; }

  // Each reads a little-endian value at byte At; false, Value untouched,
  // when the value does not lie wholly inside the record.
  bool U8(size_t At, uint8_t& Value) const;
  bool U16(size_t At, uint16_t& Value) const;
  bool I16(size_t At, int16_t& Value) const;
  bool U32(size_t At, uint32_t& Value) const;
  bool I32(size_t At, int32_t& Value) const;
  bool F32(size_t At, float& Value) const;
  // Size bytes at At; empty when they do not lie wholly inside the record.
  std::string_view Slice(size_t At, size_t Size) const;
  // True when Count items of ItemSize bytes from At lie inside the record.
  bool Fits(size_t At, uint64_t Count, size_t ItemSize) const;

 private:
  uint32_t FType = 0;
  std::string_view FBytes;
};

struct TEmfPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TEmfRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// Count points from At, pairs of 32-bit or (Short) 16-bit integers; false
// when they do not fit in the record.
bool ReadEmfPoints(const TEmfRecord& Record, size_t At, uint32_t Count, bool Short, std::vector<TEmfPoint>& Points);
bool ReadEmfRect(const TEmfRecord& Record, size_t At, TEmfRect& Rect);

// A device-independent bitmap carried by a record: its 40-byte info header,
// colour table and pixel bits, each a view into the record. Only uncompressed
// bitmaps whose bits hold every row are accepted.
struct TEmfDib {
  std::string_view InfoHeader;
  std::string_view ColorTable;
  std::string_view Bits;
  int32_t Width = 0;
  int32_t Height = 0;  // negative for rows stored top-down
  uint16_t BitCount = 0;
};

// The bitmap at the record's info and bits offsets and sizes, as they were
// read from the record. HeightOverride, when not 0, stands for a negative
// height in the header (a band of scan lines names its own row count).
// False for a bitmap that does not lie inside the record or cannot be read.
bool ReadEmfDib(const TEmfRecord& Record, uint32_t OffBmi, uint32_t CbBmi, uint32_t OffBits, uint32_t CbBits,
                TEmfDib& Dib, int32_t HeightOverride = 0);

// The header's frame and bounds, as far as the reader checks them.
struct TEmfHeader {
  TEmfRect Bounds;
  TEmfRect Frame;  // hundredths of a millimetre
  uint32_t Bytes = 0;
  uint32_t Records = 0;
  uint16_t Handles = 0;
  // The reference device: its size in pixels and in millimetres.
  int32_t DeviceWidth = 0;
  int32_t DeviceHeight = 0;
  int32_t DeviceMillimetresX = 0;
  int32_t DeviceMillimetresY = 0;
};

// Where the picture lies on its reference device, in device pixels: its
// frame (hundredths of a millimetre) measured on the device the header names
// (96 pixels per inch where it names none), or, without a frame, its bounds.
// Width and Height count the right and bottom edges in.
struct TEmfPlace {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
};
// False when neither frame nor bounds give the picture an area.
bool EmfPicturePlace(const TEmfHeader& Header, TEmfPlace& Place);

// Walks the records of Data in file order. The first record must be a header
// with the format's signature; the walk ends at the end-of-file record, at
// the size the header gives, at the end of the data, or at the first record
// whose size is below 8, not a multiple of 4 or beyond the data.
class TEmfReader {
 public:
  explicit TEmfReader(std::string_view Data);

  bool Valid() const { return FValid; }
  const TEmfHeader& Header() const { return FHeader; }
  // The next record, the header first; false at the end of the walk.
  bool Next(TEmfRecord& Record);

 private:
  std::string_view FData;
  size_t FAt = 0;
  bool FValid = false;
  bool FDone = false;
  TEmfHeader FHeader;
};

// True when Data holds no enhanced metafile or one whose records only set up
// state (mapping, modes, objects): a canvas nothing was drawn on.
bool EmfDrawsNothing(std::string_view Data);

}  // namespace platform
