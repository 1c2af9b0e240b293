// The image conversion part of the document engine: bitmaps to JPEG and PNG
// bytes, image items to the bitmaps of their output size and to metafiles, and turned text to
// bitmaps. Only the item conversion reads the engine (its image resources
// and capabilities); the engine's methods of the same names hand their calls
// to it.
#pragma once

#include <cstdint>
#include <memory>

#include "docengine/base_component.h"
#include "platform/bitmap.h"
#include "platform/graphic.h"
#include "platform/metafile.h"
#include "platform/stream.h"

namespace de {

class TdeCustomDocumentEngine;
class TdeImageItem;
class TdeTextItem;

class TdeImageConversion {
 public:
  explicit TdeImageConversion(const TdeCustomDocumentEngine& Engine) : FEngine(Engine) {}

  // See the engine's methods of these names.
  static std::unique_ptr<platform::TMemoryStream> BitmapToJPEGStream(platform::Bitmap& Bitmap, int32_t Quality);
  static std::unique_ptr<TdeExtMemStream> BitmapToPNGStream(const platform::Bitmap& Bitmap,
                                                            platform::TColor TransparentColor);
  std::unique_ptr<platform::Bitmap> ImageItemToBitmap(const TdeImageItem& Item) const;
  // The picture of G at its pixel size, its transparent parts white, on a
  // bitmap marked transparent with white.
  static std::unique_ptr<platform::Bitmap> GraphicToBitmap(const platform::Graphic& G);
  std::unique_ptr<platform::TMetafile> ImageItemToMetafile(const TdeImageItem& Item) const;
  static std::unique_ptr<platform::Bitmap> RotatedTextToBitmap(TdeTextItem& Item);

 private:
  // The item's picture placed on a bitmap of its output size.
  std::unique_ptr<platform::Bitmap> PlaceOnBitmap(const TdeImageItem& Item) const;

  const TdeCustomDocumentEngine& FEngine;
};

}  // namespace de
