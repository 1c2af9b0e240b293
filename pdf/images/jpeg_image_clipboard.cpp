// The JPEG picture on the clipboard. A unit of its own: the clipboard brings
// in the display libraries, which a program that never copies or pastes a
// picture (the command-line tools) need not load.
#include "pdf/images/jpeg_image.h"
#include "platform/drawing/clipboard.h"

namespace pdf {

bool TPDFJPEGImage::LoadFromClipboardFormat(std::string& Error) {
  platform::Bitmap picture;
  if (!platform::GetClipboardBitmap(picture, Error)) return false;
  Assign(picture);
  return true;
}

bool TPDFJPEGImage::SaveToClipboardFormat(std::string& Error) {
  const platform::Bitmap* decoded = Bitmap(Error);
  return decoded != nullptr && platform::SetClipboardBitmap(*decoded, Error);
}

}  // namespace pdf
