// Glyph outlines and advances of installed fonts, read with FreeType from the
// file MatchFont chooses, in screen pixels of the font's em height.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/runtime/fonts.h"

namespace platform {

struct OutlinePoint {
  double X = 0.0;
  double Y = 0.0;
};

// How the points of one record continue a contour from its current point.
enum class OutlineRecordType {
  Line,     // a straight line to each point in turn
  QSpline,  // a quadratic B-spline: all points but the last are control
            // points, with an on-curve point implied halfway between two
            // consecutive ones; the last point lies on the curve
  CSpline,  // cubic Bézier segments of three points each: two controls, then the end
};

struct OutlineRecord {
  OutlineRecordType Type = OutlineRecordType::Line;
  std::vector<OutlinePoint> Points;
};

// A closed contour: from Start through the records in order. When the last
// record does not end at Start, the straight way back to it is implied.
struct OutlineContour {
  OutlinePoint Start;
  std::vector<OutlineRecord> Records;
};

struct GlyphOutline {
  int32_t AdvanceX = 0;                  // horizontal advance, whole pixels
  std::vector<OutlineContour> Contours;  // none for a blank
};

// The unhinted outline of the character CharCode (a Unicode value) in the
// font MatchFont chooses for F, scaled to an em of FontPixelHeight(F.Size)
// pixels, x from the glyph origin and y upwards from the baseline. Nothing
// when no font matches, the font's character map has no glyph for CharCode,
// or the glyph cannot be read.
std::optional<GlyphOutline> GetGlyphOutline(const Font& F, uint32_t CharCode);

}  // namespace platform
