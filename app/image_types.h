// Shared constants of the application and the helpers around picture files:
// a file's picture format from its first bytes, loading a file as a graphic,
// and the texts of each format.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/codecs/packed_picture.h"
#include "platform/drawing/graphic.h"

namespace app {

enum class TImageType { ifUnknown, ifJPG, ifGIF, ifBMP, ifPNG, ifTIF };

// Answers true when running work is to stop.
using TCancelFunc = std::function<bool()>;

// The document formats of the main window, in the order of their item index.
struct TDocumentFormat {
  const char16_t* Text;
  const char16_t* Extension;
};
inline constexpr std::array<TDocumentFormat, 3> kDocumentFormats = {{
    {u"Rich Text Format (*.rtf)", u".rtf"},
    {u"Microsoft Word 97-2003 format (*.doc)", u".doc"},
    {u"Microsoft Word format (*.docx)", u".docx"},
}};
// The extension of format ItemIndex; empty for an index outside the list.
std::u16string DocumentFormatExtension(int32_t ItemIndex);

// The type named by the file's first five bytes; ifUnknown for a shorter or
// unreadable file.
TImageType GetImageTypeOfFile(const std::u16string& FileName);
// The file as a graphic of the type its content names, whatever its name;
// null for an unknown type or content that does not load.
std::unique_ptr<platform::Graphic> LoadGraphicOfFile(const std::u16string& FileName);
// The same for a file's bytes held in memory.
std::unique_ptr<platform::Graphic> LoadGraphicOfBytes(std::string Bytes);
// The graphic of a picture held as pixels, as LoadGraphicOfBytes would make
// it of its BMP file; null where that would be null.
std::unique_ptr<platform::Graphic> LoadGraphicOfPicture(std::shared_ptr<const platform::Bitmap> Picture);
// The same for a picture held packed, left packed until it is drawn.
std::unique_ptr<platform::Graphic> LoadGraphicOfPicture(std::shared_ptr<const platform::PackedPicture> Picture);
// Copies Source to DestBase plus the extension of its type; the new file's
// name without its folder, empty when the type is unknown or the copy failed.
std::u16string GetImageFileWithExt(const std::u16string& Source, const std::u16string& DestBase);
// ".jpg", ".gif", ".png", ".bmp", ".tif" in any case; ifUnknown otherwise.
TImageType ExtToImageType(const std::u16string& Ext);
std::u16string ImageTypeToExt(TImageType ImageType);
std::u16string ImageTypeToMime(TImageType ImageType);
// Value's decimal text, filled from the front with Mask's leading characters
// up to Mask's length.
std::u16string PadNumber(int32_t Value, const std::u16string& Mask);

}  // namespace app
