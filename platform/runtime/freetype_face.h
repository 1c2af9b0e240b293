// The FreeType face of an installed font, for the units of this layer that
// measure or draw glyphs. Internal to platform/.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/runtime/fonts.h"
#include "platform/runtime/graphics_types.h"

namespace platform {

// A face of the process's one FreeType library. Setting a library up costs
// more than opening a face, and a document opens many; FreeType lets
// threads share one as long as faces are created and dropped one at a time,
// which the library's lock sees to. Each face keeps the library alive.
class FreeTypeFace {
 public:
  // The face of the font that MatchFont() picks for F; none when no font
  // matches or FreeType cannot open it.
  static std::optional<FreeTypeFace> Open(const Font& F);

  FT_Face Get() const { return FFace.get(); }

 private:
  struct TSharedLibrary;
  struct TFaceDeleter {
    std::shared_ptr<TSharedLibrary> Library;
    void operator()(FT_Face F) const;
  };

  FreeTypeFace() = default;

  std::unique_ptr<std::remove_pointer_t<FT_Face>, TFaceDeleter> FFace;
};

// The face of a screen font request with its scale: the em is -Font.Height()
// pixels for a negative height, the cell (Windows ascent plus descent) is
// Font.Height() pixels for a positive one, and 0 stands for 12 points.
struct ScreenFace {
  FreeTypeFace Face;
  double Scale = 0.0;   // pixels per font unit
  double Ascent = 0.0;  // font units
  double Descent = 0.0;
};
std::optional<ScreenFace> OpenScreenFace(const TFont& Font);

// The next code point of Text from Pos, a lone surrogate standing for itself.
char32_t NextCodePoint(const std::u16string& Text, size_t& Pos);

}  // namespace platform
