/*
 * Opens the installed font file that matches a font description as a FreeType face, and rounds
 * measurements to whole pixels.
 */
#include "platform/freetype_face.h"

#include <cmath>
#include <limits>

namespace platform {

std::optional<FreeTypeFace> FreeTypeFace::Open(const Font& F) {
  const std::optional<FontFile> file = MatchFont(F);
  if (!file) return std::nullopt;
  FreeTypeFace face;
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) return std::nullopt;
  // Owned from here on, so a later failure releases the library.
  face.FLibrary.reset(raw_library);
  FT_Face raw_face = nullptr;
  if (FT_New_Face(raw_library, file->Path.c_str(), static_cast<FT_Long>(file->Index), &raw_face) != 0)
    return std::nullopt;
  face.FFace.reset(raw_face);
  return face;
}

int32_t RoundedPixels(double Value) {
  const double rounded = std::nearbyint(Value);
  // Negated so that NaN, which fails any comparison, gives 0 as infinity does.
  if (!(std::fabs(rounded) < std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(rounded);
}

}  // namespace platform
