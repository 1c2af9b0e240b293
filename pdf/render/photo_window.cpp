#include "pdf/render/photo_window.h"

#include <algorithm>

#include "pdf/images/dct_decode.h"

namespace pdf {

// Decodes Row into Into, reading on from the last row read; a row already
// passed starts the data again.
bool TPDFPhotoWindow::ReadTo(int32_t Row, uint8_t* Into, std::string& Error) {
  if (!FOpened || Row < FReader.NextRow()) {
    if (!OpenDCTRows(FJpeg, FReader, Error)) return false;
    FOpened = true;
  }
  while (FReader.NextRow() < Row) {
    // Rows no band needs are decoded into the same memory and dropped.
    if (!FReader.ReadRow(Into, Error)) return false;
  }
  return FReader.ReadRow(Into, Error);
}

std::shared_ptr<const platform::Bitmap> TPDFPhotoWindow::Rows(int32_t First, int32_t Last, std::string& Error) {
  if (FFailed) {
    Error = "JPEG decoding failed before";
    return nullptr;
  }
  if (!FOpened) FOpened = OpenDCTRows(FJpeg, FReader, Error);
  auto rows = std::make_shared<platform::Bitmap>();
  if (!FOpened || Last <= First ||
      !rows->SetSizeToOverwrite(FReader.Width(), Last - First, platform::TPixelFormat::pf32bit, Error)) {
    if (Error.empty()) Error = "no rows asked for";
    FFailed = true;
    return nullptr;
  }
  const size_t rowBytes = static_cast<size_t>(rows->Width()) * 4;
  const int32_t heldLast = FHeld != nullptr ? FHeldFirst + FHeld->Height() : FHeldFirst;
  for (int32_t y = First; y < Last; ++y) {
    uint8_t* into = rows->ScanLine(y - First);
    if (y >= FHeldFirst && y < heldLast) {
      std::copy_n(FHeld->ScanLine(y - FHeldFirst), rowBytes, into);
    } else if (!ReadTo(y, into, Error)) {
      FFailed = true;
      FHeld.reset();
      return nullptr;
    }
  }
  FHeld = rows;
  FHeldFirst = First;
  return rows;
}

}  // namespace pdf
