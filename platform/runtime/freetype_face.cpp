/*
 * Opens installed fonts as FreeType faces and works out the scale that turns their font units into
 * screen pixels. OpenScreenFace builds a request from a TFont, has Open match and load it, then
 * derives the scale from the face's cell metrics and the requested height. One library, set up on
 * first use, serves every face; its lock is held while a face is created or dropped, but not while
 * metrics are read.
 */
#include "platform/runtime/freetype_face.h"

#include "platform/runtime/checked_number.h"

#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace platform {

// Owned jointly by the static in Open and by the deleter of each face, so FT_Done_FreeType runs
// only once the last of them is gone.
struct FreeTypeFace::TSharedLibrary {
  FT_Library Library = nullptr;
  std::mutex Lock;  // held while a face is created or dropped
  TSharedLibrary() = default;
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;
  ~TSharedLibrary() {
    if (Library != nullptr) FT_Done_FreeType(Library);
  }
};

void FreeTypeFace::TFaceDeleter::operator()(FT_Face F) const {
  const std::lock_guard<std::mutex> guard(Library->Lock);
  FT_Done_Face(F);
}

std::optional<FreeTypeFace> FreeTypeFace::Open(const Font& F) {
  // Set up on first use; null when FreeType cannot start.
  static const std::shared_ptr<TSharedLibrary> shared = [] {
    auto library = std::make_shared<TSharedLibrary>();
    return FT_Init_FreeType(&library->Library) == 0 ? library : nullptr;
  }();
  if (shared == nullptr) return std::nullopt;
  const std::optional<FontFile> file = MatchFont(F);
  if (!file) return std::nullopt;
  FT_Face rawFace = nullptr;
  {
    const std::lock_guard<std::mutex> guard(shared->Lock);
    if (FT_New_Face(shared->Library, file->Path.c_str(), static_cast<FT_Long>(file->Index), &rawFace) != 0)
      return std::nullopt;
  }
  FreeTypeFace face;
  face.FFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, TFaceDeleter>(rawFace, TFaceDeleter{shared});
  return face;
}

namespace {

// The font's Windows ascent and descent in font units; the horizontal header's
// values when the font has no OS/2 table.
std::pair<double, double> CellMetrics(FT_Face Face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
  // FreeType marks an absent table with version 0xFFFF. Two values adding up to 0 would give no
  // cell height, so they fall back as well.
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
    return {os2->usWinAscent, os2->usWinDescent};
  // The descender is negative below the baseline, whereas usWinDescent counts downwards as
  // positive; hence the sign change.
  return {static_cast<double>(Face->ascender), -static_cast<double>(Face->descender)};
}

double EmPixels(const TFont& Font, double CellUnits, double UnitsPerEm) {
  if (Font.Height() < 0) return -static_cast<double>(Font.Height());
  if (Font.Height() == 0) return FontPixelHeight(12);
  if (CellUnits <= 0) return Font.Height();
  // With 1000 units per em and a cell of 1200, a height of 24 gives an em of 20 pixels.
  return Font.Height() * UnitsPerEm / CellUnits;
}

}  // namespace

std::optional<ScreenFace> OpenScreenFace(const TFont& Font) {
  platform::Font request;
  request.Name = Font.Name;
  request.Bold = Font.Style.Contains(TFontStyle::fsBold);
  request.Italic = Font.Style.Contains(TFontStyle::fsItalic);
  request.Charset = Font.Charset;
  request.Size = Font.Size();
  std::optional<FreeTypeFace> face = FreeTypeFace::Open(request);
  if (!face) return std::nullopt;
  const double unitsPerEm = face->Get()->units_per_EM;
  if (unitsPerEm <= 0) return std::nullopt;
  const auto [ascent, descent] = CellMetrics(face->Get());
  const double scale = EmPixels(Font, ascent + descent, unitsPerEm) / unitsPerEm;
  return ScreenFace{std::move(*face), scale, ascent, descent};
}

char32_t NextCodePoint(const std::u16string& Text, size_t& Pos) {
  const char16_t unit = Text[Pos++];
  if (unit >= 0xD800 && unit < 0xDC00 && Pos < Text.size() && Text[Pos] >= 0xDC00 && Text[Pos] < 0xE000) {
    const char16_t low = Text[Pos++];
    // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
  }
  return unit;
}

}  // namespace platform
