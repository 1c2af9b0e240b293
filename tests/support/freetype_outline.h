// FreeType's reading of a font program, the reference that the outline tests
// compare the engine's glyphs with.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/recording_canvas.h"

namespace testsupport {

// The outline's points per contour, each coordinate in font units plus Dx (x
// only) times Scale. The on-curve point that two successive quadratic
// control points imply is made explicit; a contour whose last point is a
// control point ends back at its first point, and a single point is doubled.
Outline PointsOf(const FT_Outline& O, double Scale, double Dx = 0);

enum class PointKinds { Compared, Ignored };

// Point for point within Tolerance; with PointKinds::Compared a control point
// must meet a control point.
::testing::AssertionResult SameOutline(const Outline& Expected, const Outline& Got, double Tolerance = 1,
                                       PointKinds Kinds = PointKinds::Compared);

class FreeTypeFace {
 public:
  // The font program; a face that FreeType cannot open is null.
  explicit FreeTypeFace(std::string Program);
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  ~FreeTypeFace();

  FT_Face Face() const { return FFace; }
  // Loads the glyph in font units; null when it does not load.
  FT_GlyphSlot LoadUnscaled(FT_UInt Glyph) const;
  // The glyph's points at 1000 units per em; nothing when it does not load.
  std::optional<Outline> Points(FT_UInt Glyph) const;

 private:
  std::string FProgram;  // FreeType reads from it for the face's lifetime
  FT_Library FLibrary = nullptr;
  FT_Face FFace = nullptr;
};

}  // namespace testsupport
