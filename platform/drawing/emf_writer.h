// The record layer of enhanced metafiles: records appended in order, the
// object table's slots, the picture's bounds, and the finished file with its
// header in front and the end-of-file record behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing/record_bytes.h"

namespace platform {

// A metafile is kept in memory while it is recorded: beyond this size a
// record is refused rather than the memory grown.
inline constexpr uint64_t kMaxMetafileBytes = uint64_t{256} << 20;
// The object table holds this many slots at most (index 0 is never used).
inline constexpr uint32_t kMaxMetafileObjects = 0xFFFF;

// The reference device every recorded picture is measured on: a screen of
// this many pixels per inch.
inline constexpr double kMetafilePixelsPerInch = 96.0;

// What the header says of the picture's reference device.
enum class TEmfHeaderForm {
  // The header with its pixel-format and micrometre extensions, on a device
  // of whole five-inch steps at least as large as the picture.
  Extended,
  // The bare header on a fixed device of 960 pixels in 254 millimetres, its
  // frame cut down to whole hundredths of a millimetre: the form in which
  // the document engine has always handed its bitmaps over as metafiles.
  Plain,
};

class TEmfWriter {
 public:
  // A picture of Width x Height device pixels.
  TEmfWriter(int32_t Width, int32_t Height, TEmfHeaderForm Form = TEmfHeaderForm::Extended);

  // Appends a record of Type; Payload is what follows the type and size
  // fields, padded here to four bytes. False, nothing appended, when the
  // record or the file would exceed the format or kMaxMetafileBytes.
  bool Add(uint32_t Type, const TRecordBytes& Payload);
  // Widens the picture's bounds by a rectangle of device pixels (inclusive).
  void AddBounds(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);

  // The lowest free slot of the object table, 0 when the table is full.
  uint32_t NewObject();
  void FreeObject(uint32_t Index);
  // Takes the slots below Handles (the header's count, slot 0 included) for
  // records copied with the object indexes they had.
  void ReserveObjects(uint32_t Handles);

  uint32_t RecordCount() const { return FRecordCount + 2; }
  // The whole file: header, records, end of file. The writer is left empty.
  std::string Finish();

 private:
  void AppendExtendedDevice(TRecordBytes& Header) const;
  void AppendPlainDevice(TRecordBytes& Header) const;

  int32_t FWidth;
  int32_t FHeight;
  TEmfHeaderForm FForm;
  std::string FRecords;
  uint32_t FRecordCount = 0;
  std::vector<bool> FSlots{false};  // slot 0 is reserved
  uint32_t FMaxSlot = 0;
  bool FHasBounds = false;
  int32_t FLeft = 0, FTop = 0, FRight = -1, FBottom = -1;
};

}  // namespace platform
