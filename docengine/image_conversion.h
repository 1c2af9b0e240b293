// The image conversion part of the document engine: bitmaps to JPEG and PNG
// bytes, image items to the bitmaps of their output size and to metafiles, and turned text to
// bitmaps. Only the item conversion reads the engine (its image resources
// and capabilities); the engine's methods of the same names hand their calls
// to it.
#pragma once

#include <cstdint>
#include <memory>

#include "docengine/base_component.h"
#include "platform/codecs/bitmap.h"
#include "platform/drawing/graphic.h"
#include "platform/drawing/metafile.h"
#include "platform/runtime/stream.h"

namespace de {

class TdeCustomDocumentEngine;
class TdeImageItem;
class TdeTextItem;

class TdeImageConversion {
 public:
  explicit TdeImageConversion(const TdeCustomDocumentEngine& Engine) : FEngine(Engine) {}

  // See the engine's methods of these names.
  static std::unique_ptr<platform::TMemoryStream> BitmapToJPEGStream(platform::Bitmap& Bitmap, int32_t Quality);
  // The JPEG bytes of a bitmap at least two pixels high, positioned at their end.
  static std::unique_ptr<platform::TMemoryStream> JPEGStreamOf(const platform::Bitmap& Bitmap, int32_t Quality);
  static std::unique_ptr<TdeExtMemStream> BitmapToPNGStream(const platform::Bitmap& Bitmap,
                                                            platform::TColor TransparentColor);
  std::unique_ptr<platform::Bitmap> ImageItemToBitmap(const TdeImageItem& Item) const;
  // The pixels ImageItemToBitmap makes, to be read only: a held picture
  // shown as it is comes itself rather than a copy of it.
  std::shared_ptr<const platform::Bitmap> ImageItemPixels(const TdeImageItem& Item) const;
  // The picture of G at its pixel size, its transparent parts white, on a
  // bitmap marked transparent with white.
  static std::unique_ptr<platform::Bitmap> GraphicToBitmap(const platform::Graphic& G);
  std::unique_ptr<platform::TMetafile> ImageItemToMetafile(const TdeImageItem& Item) const;
  static std::unique_ptr<platform::Bitmap> RotatedTextToBitmap(TdeTextItem& Item);

 private:
  // The item's picture placed on a bitmap of its output size. With Shared,
  // a held picture that is its own placing goes there instead, and the
  // bitmap returned is empty.
  std::unique_ptr<platform::Bitmap> PlaceOnBitmap(const TdeImageItem& Item,
                                                  std::shared_ptr<const platform::Bitmap>* Shared = nullptr) const;

  const TdeCustomDocumentEngine& FEngine;
};

}  // namespace de
