#include "pdf/render/photo_window.h"

#include "pdf/images/dct_decode.h"

namespace pdf {

bool TPDFPhotoWindow::Start(std::string& Error) {
  FOpened = OpenDCTRows(FJpeg, FReader, Error);
  return FOpened;
}

// Decodes Row into Into (32 bits), reading on from the last row read; a row
// already passed starts the data again.
bool TPDFPhotoWindow::ReadTo(int32_t Row, uint8_t* Into, std::string& Error) {
  if ((!FOpened || Row < FReader.NextRow()) && !Start(Error)) return false;
  // Grey rows are read into the row's last quarter and widened from the
  // front, every grey g becoming g, g, g, 255 as the drawing paints it.
  const bool grey = FReader.Format() == platform::TPixelFormat::pf8bit;
  const auto width = static_cast<size_t>(FReader.Width());
  uint8_t* read = grey ? Into + 3 * width : Into;
  // Rows no band needs are decoded into the same memory and dropped.
  while (FReader.NextRow() <= Row) {
    if (!FReader.ReadRow(read, Error)) return false;
  }
  if (!grey) return true;
  for (size_t x = 0; x < width; ++x) {
    const uint8_t g = read[x];
    Into[4 * x] = Into[4 * x + 1] = Into[4 * x + 2] = g;
    Into[4 * x + 3] = 255;
  }
  return true;
}

std::shared_ptr<const platform::Bitmap> TPDFPhotoWindow::Rows(int32_t First, int32_t Last, std::string& Error) {
  if (FFailed) {
    Error = "JPEG decoding failed before";
    return nullptr;
  }
  if (FPicture == nullptr) {
    auto picture = std::make_shared<platform::Bitmap>();
    if (!Start(Error) ||
        !picture->SetSizeToOverwrite(FReader.Width(), FReader.Height(), platform::TPixelFormat::pf32bit, Error)) {
      FFailed = true;
      return nullptr;
    }
    FPicture = std::move(picture);
  }
  if (First < 0 || Last > FPicture->Height() || Last <= First) {
    Error = "rows outside the picture";
    return nullptr;
  }
  // Rows already decoded are kept; the others, from the data.
  const bool kept = First >= FLiveFirst && First <= FLiveLast;
  if (!kept) FPicture->ReleaseRows(FLiveFirst, FLiveLast);
  for (int32_t y = kept ? FLiveLast : First; y < Last; ++y) {
    if (!ReadTo(y, FPicture->ScanLine(y), Error)) {
      FFailed = true;
      FPicture.reset();
      return nullptr;
    }
  }
  // Everything above the band goes back: only whole pages can, and a page
  // left by an earlier band may be whole now.
  if (kept) FPicture->ReleaseRows(0, First);
  FLiveFirst = First;
  FLiveLast = kept ? std::max(Last, FLiveLast) : Last;
  return FPicture;
}

}  // namespace pdf
