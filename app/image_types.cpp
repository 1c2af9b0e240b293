/*
 * Recognises pictures by their leading bytes, loads them as platform::Graphic and maps types to
 * extensions and MIME names. A file is checked by its head, read whole and passed to
 * LoadGraphicOfBytes, which checks the bytes again and turns TIFF into BMP before loading.
 * Pictures already held as pixels skip the signatures and are only measured as the BMP file they
 * would make, so one size limit governs every loading route. Failure shows as null, an empty
 * string or ifUnknown; the codecs' error texts are dropped.
 */
#include "app/image_types.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/codecs/bitmap.h"
#include "platform/codecs/palette_widening.h"
#include "platform/codecs/tiff_codec.h"
#include "platform/runtime/file.h"

namespace app {

namespace {

std::filesystem::path PathOf(const std::u16string& Name) { return std::filesystem::path(platform::PathOfName(Name)); }

// Whole files only: picture files the engine writes stay far below this.
constexpr std::uintmax_t kMaxPictureFile = 256u << 20;

// The size is tested before anything is read, so an oversized file never fills memory. Bytes is
// left untouched when the answer is false.
bool ReadWholeFile(const std::u16string& FileName, std::string& Bytes) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(PathOf(FileName), ec);
  if (ec || size > kMaxPictureFile) return false;
  std::ifstream in(PathOf(FileName), std::ios::binary);
  if (!in) return false;
  Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

struct TSignature {
  TImageType Type;
  std::string_view Bytes;
};
// No signature is the beginning of another, so their order does not matter; a new entry should
// keep that true. Only the little-endian TIFF mark is listed, so a file starting with "MM" is
// ifUnknown.
constexpr TSignature kSignatures[] = {
    {TImageType::ifJPG, "\xFF\xD8\xFF"}, {TImageType::ifGIF, "GIF"}, {TImageType::ifPNG, "\x89PNG"},
    {TImageType::ifBMP, "BM"},           {TImageType::ifTIF, "II*"},
};

// The type named by the first five bytes; ifUnknown for fewer.
TImageType ImageTypeOfHead(std::string_view Bytes) {
  // The minimum holds even for "BM", which needs two bytes, so bytes in memory are judged just as
  // GetImageTypeOfFile judges a file.
  if (Bytes.size() < 5) return TImageType::ifUnknown;
  for (const TSignature& s : kSignatures)
    if (Bytes.starts_with(s.Bytes)) return s.Type;
  return TImageType::ifUnknown;
}

}  // namespace

std::u16string DocumentFormatExtension(int32_t ItemIndex) {
  // Both bounds are tested while the index is signed, since a negative one would become huge as
  // size_t. Index 2 gives ".docx", 3 gives an empty string.
  if (ItemIndex < 0 || ItemIndex >= static_cast<int32_t>(kDocumentFormats.size())) return {};
  return kDocumentFormats[static_cast<size_t>(ItemIndex)].Extension;
}

TImageType GetImageTypeOfFile(const std::u16string& FileName) {
  std::ifstream in(PathOf(FileName), std::ios::binary);
  char head[5];
  // A read that gets fewer than five bytes fails, as does one on a file that did not open, so head
  // is never used half filled.
  if (!in.read(head, sizeof head)) return TImageType::ifUnknown;
  return ImageTypeOfHead(std::string_view(head, sizeof head));
}

std::unique_ptr<platform::Graphic> LoadGraphicOfFile(const std::u16string& FileName) {
  // Reads just the head first, so a large file of an unknown type is refused without being loaded.
  if (GetImageTypeOfFile(FileName) == TImageType::ifUnknown) return nullptr;
  std::string bytes;
  if (!ReadWholeFile(FileName, bytes)) return nullptr;
  return LoadGraphicOfBytes(std::move(bytes));
}

std::unique_ptr<platform::Graphic> LoadGraphicOfBytes(std::string Bytes) {
  const TImageType type = ImageTypeOfHead(Bytes);
  // The limit is tested here too, for callers that bring bytes which did not come through
  // ReadWholeFile.
  if (type == TImageType::ifUnknown || Bytes.size() > kMaxPictureFile) return nullptr;
  std::string error;
  if (type == TImageType::ifTIF) {
    // TIFF is decoded here, as the system's imaging component would, and
    // handed on as a bitmap, which every consumer of graphics can draw.
    platform::Bitmap bitmap;
    if (!platform::DecodeTIFF(Bytes, 0, bitmap, error)) return nullptr;
    // From here on Bytes holds a BMP file and no longer matches type.
    Bytes = bitmap.SaveToBMP();
  }
  auto graphic = std::make_unique<platform::Graphic>();
  if (!graphic->LoadFromBytes(std::move(Bytes), error)) return nullptr;
  return graphic;
}

std::unique_ptr<platform::Graphic> LoadGraphicOfPicture(std::shared_ptr<const platform::Bitmap> Picture) {
  if (Picture == nullptr || Picture->Empty()) return nullptr;
  // The BMP file it stands for: headers, palette and rows; one of palette
  // indexes stands for its colours, three bytes a pixel.
  const bool indexes = platform::HoldsPaletteIndexes(*Picture);
  // Counts no more colours than the depth can address: a 4-bit picture with 20 palette entries
  // counts 16. Widened indexes need no palette, and neither do depths above 8.
  const size_t palette = !indexes && Picture->BitsPerPixel() <= 8
                             ? std::min<size_t>(Picture->Palette.size(), size_t{1} << Picture->BitsPerPixel())
                             : 0;
  // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of colour,
  // rounded up to 16.
  const size_t stride = indexes ? (static_cast<size_t>(Picture->Width()) * 3 + 3) / 4 * 4 : Picture->Stride();
  // 54 bytes of headers, four per palette entry, then the rows. An index picture of 5 by 2 pixels
  // comes to 54 + 0 + 32 = 86.
  const auto fileSize = static_cast<std::uintmax_t>(54 + 4 * palette + stride * static_cast<size_t>(Picture->Height()));
  if (fileSize > kMaxPictureFile) return nullptr;
  std::string error;
  auto graphic = std::make_unique<platform::Graphic>();
  // Picture is given away here, so everything measured from it has to be read before this call.
  if (!graphic->LoadFromBitmap(std::move(Picture), error)) return nullptr;
  return graphic;
}

std::unique_ptr<platform::Graphic> LoadGraphicOfPicture(std::shared_ptr<const platform::PackedPicture> Picture) {
  if (Picture == nullptr) return nullptr;
  // A picture that also has a plain bitmap goes to the other overload, which measures it by that
  // bitmap's own depth and palette.
  if (Picture->Kept() != nullptr) return LoadGraphicOfPicture(Picture->Kept());
  // Its BMP file: headers and rows of three bytes a pixel.
  const auto fileSize = static_cast<std::uintmax_t>(54 + platform::BMPStride(Picture->Width(), 24) *
                                                             static_cast<size_t>(Picture->Height()));
  if (fileSize > kMaxPictureFile) return nullptr;
  std::string error;
  auto graphic = std::make_unique<platform::Graphic>();
  if (!graphic->LoadFromPacked(std::move(Picture), error)) return nullptr;
  return graphic;
}

// The extension comes from the content, not from Source's name: a PNG named "a.jpg" is copied to
// DestBase plus ".png". A file already there is overwritten.
std::u16string GetImageFileWithExt(const std::u16string& Source, const std::u16string& DestBase) {
  const TImageType type = GetImageTypeOfFile(Source);
  if (type == TImageType::ifUnknown) return {};
  const std::filesystem::path dest = PathOf(DestBase + ImageTypeToExt(type));
  std::error_code ec;
  std::filesystem::copy_file(PathOf(Source), dest, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return {};
  return platform::NameOfPath(dest.filename().string());
}

// Lowers ASCII letters only, then compares with ImageTypeToExt, so the two directions cannot
// disagree. The dot is required, and longer spellings such as ".jpeg" or ".tiff" give ifUnknown.
TImageType ExtToImageType(const std::u16string& Ext) {
  std::u16string lower = Ext;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
  for (const TImageType t :
       {TImageType::ifJPG, TImageType::ifGIF, TImageType::ifPNG, TImageType::ifBMP, TImageType::ifTIF})
    if (lower == ImageTypeToExt(t)) return t;
  return TImageType::ifUnknown;
}

std::u16string ImageTypeToExt(TImageType ImageType) {
  switch (ImageType) {
    case TImageType::ifJPG: return u".jpg";
    case TImageType::ifGIF: return u".gif";
    case TImageType::ifBMP: return u".bmp";
    case TImageType::ifPNG: return u".png";
    case TImageType::ifTIF: return u".tif";
    // Listed instead of a default case, so a compiler can warn when a new type has no extension.
    case TImageType::ifUnknown: break;
  }
  return {};
}

std::u16string ImageTypeToMime(TImageType ImageType) {
  switch (ImageType) {
    case TImageType::ifJPG: return u"image/jpeg";
    case TImageType::ifGIF: return u"image/gif";
    case TImageType::ifBMP: return u"image/bmp";
    case TImageType::ifPNG: return u"image/png";
    case TImageType::ifTIF: return u"image/tiff";
    case TImageType::ifUnknown: break;
  }
  // Unlike the extension, this is not empty for an unknown type, so a caller cannot detect one by
  // testing for an empty string.
  return u"Unknown Type";
}

std::u16string PadNumber(int32_t Value, const std::u16string& Mask) {
  const std::u16string digits = platform::Utf8ToUtf16(std::to_string(Value));
  // Text as long as the mask or longer is never cut: with mask "000", 7 becomes "00" + "7" = "007"
  // and 1234 stays "1234". The test also keeps the subtraction below from wrapping.
  if (digits.size() >= Mask.size()) return digits;
  return Mask.substr(0, Mask.size() - digits.size()) + digits;
}

}  // namespace app
