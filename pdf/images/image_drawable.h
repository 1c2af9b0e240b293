// The drawable part of the image decoder: the decoded image as the drawing
// code paints it, one 32-bit bitmap with the mask, colour key or stencil
// turned into alpha. It reads the state of the decoder it is made for.
#pragma once

#include <memory>
#include <string>

#include "pdf/images/drawable_rows.h"
#include "platform/codecs/bitmap.h"

namespace pdf {

class TPDFImageDecoder;

class TPDFImageDrawable {
 public:
  explicit TPDFImageDrawable(const TPDFImageDecoder& Image) : FImage(Image) {}

  // See TPDFImageDecoder::DrawableBitmap and SourceBitmap.
  bool DrawableBitmap(platform::TColor FillColor, platform::Bitmap& Out, double DrawnWidth, double DrawnHeight) const;
  bool DrawableRows(platform::TColor FillColor, TPDFDrawableRowSink& Sink, double DrawnWidth, double DrawnHeight) const;
  const platform::Bitmap* SourceBitmap(platform::Bitmap& Decoded) const;
  std::shared_ptr<const platform::Bitmap> SharedOpaqueBitmap(double DrawnWidth, double DrawnHeight) const;
  const std::string* PhotoRows(double DrawnWidth, double DrawnHeight) const;

 private:
  // Whether the image is drawn as its own opaque four-byte pixels at the
  // drawn size: no mask, key or stencil, and no reduction.
  bool OpaqueAsDrawn(double DrawnWidth, double DrawnHeight) const;
  void ColorKeyRange(platform::TColor& Low, platform::TColor& High) const;

  const TPDFImageDecoder& FImage;
};

}  // namespace pdf
