#include "platform/runtime/font_outline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <optional>
#include <utility>
#include <vector>

#include "platform/runtime/checked_number.h"
#include "platform/runtime/freetype_face.h"

namespace platform {

namespace {

enum class TPointKind { On, Conic, Cubic };

TPointKind KindOf(unsigned char Tag) {
  switch (FT_CURVE_TAG(Tag)) {
    case FT_CURVE_TAG_ON: return TPointKind::On;
    case FT_CURVE_TAG_CUBIC: return TPointKind::Cubic;
    default: return TPointKind::Conic;
  }
}

// Gathers the records of one contour from its points in order. Off-curve
// points wait until the on-curve point that ends their segment.
class TContourBuilder {
 public:
  explicit TContourBuilder(OutlinePoint Start) { FContour.Start = Start; }

  bool Add(OutlinePoint P, TPointKind Kind) {
    if (Kind == TPointKind::On) return AddOnCurve(P);
    if (!FPending.empty() && Kind != FPendingKind) return false;
    if (Kind == TPointKind::Cubic && FPending.size() == 2) return false;
    FPendingKind = Kind;
    FPending.push_back(P);
    return true;
  }

  // Off-curve points left at the end lead back to the start; a straight way
  // back stays implied.
  bool Finish() { return FPending.empty() || AddOnCurve(FContour.Start); }

  OutlineContour&& Contour() { return std::move(FContour); }

 private:
  bool AddOnCurve(OutlinePoint P) {
    if (FPending.empty()) {
      Record(OutlineRecordType::Line).push_back(P);
      return true;
    }
    if (FPendingKind == TPointKind::Cubic) {
      if (FPending.size() != 2) return false;
      std::vector<OutlinePoint>& points = Record(OutlineRecordType::CSpline);
      points.insert(points.end(), FPending.begin(), FPending.end());
      points.push_back(P);
    } else {
      // Each quadratic run is a record of its own: the midpoints it implies
      // hold only between its own control points.
      FContour.Records.push_back({OutlineRecordType::QSpline, std::move(FPending)});
      FContour.Records.back().Points.push_back(P);
    }
    FPending.clear();
    return true;
  }

  // The points of the last record when it is of Type, else of a new one.
  std::vector<OutlinePoint>& Record(OutlineRecordType Type) {
    if (FContour.Records.empty() || FContour.Records.back().Type != Type) FContour.Records.push_back({Type, {}});
    return FContour.Records.back().Points;
  }

  OutlineContour FContour;
  std::vector<OutlinePoint> FPending;
  TPointKind FPendingKind = TPointKind::Conic;
};

// The contour of points First to Last. It starts at its first on-curve point;
// a contour that begins off the curve starts at its last point when that one
// is on the curve, else halfway between the two.
bool AppendContour(const FT_Outline& O, int First, int Last, double Scale, std::vector<OutlineContour>& Out) {
  auto point = [&](int I) { return OutlinePoint{O.points[I].x * Scale, O.points[I].y * Scale}; };
  auto kind = [&](int I) { return KindOf(static_cast<unsigned char>(O.tags[I])); };
  if (kind(First) == TPointKind::Cubic) return false;
  int from = First;
  int to = Last;
  OutlinePoint start = point(First);
  if (kind(First) == TPointKind::On) {
    from = First + 1;
  } else if (kind(Last) == TPointKind::On) {
    start = point(Last);
    to = Last - 1;
  } else {
    const OutlinePoint last = point(Last);
    start = {(start.X + last.X) / 2, (start.Y + last.Y) / 2};
  }
  TContourBuilder builder(start);
  for (int i = from; i <= to; ++i) {
    if (!builder.Add(point(i), kind(i))) return false;
  }
  if (!builder.Finish()) return false;
  Out.push_back(builder.Contour());
  return true;
}

bool AppendContours(const FT_Outline& O, double Scale, std::vector<OutlineContour>& Out) {
  const int points = O.n_points;
  int first = 0;
  for (int c = 0; c < O.n_contours; ++c) {
    const int last = O.contours[c];
    if (last < first || last >= points) return false;
    if (!AppendContour(O, first, last, Scale, Out)) return false;
    first = last + 1;
  }
  return true;
}

}  // namespace

std::optional<GlyphOutline> GetGlyphOutline(const Font& F, uint32_t CharCode) {
  const std::optional<FreeTypeFace> fontFace = FreeTypeFace::Open(F);
  if (!fontFace) return std::nullopt;
  const FT_Face face = fontFace->Get();
  const FT_UInt glyph = FT_Get_Char_Index(face, CharCode);
  if (glyph == 0 || face->units_per_EM == 0) return std::nullopt;
  // Unscaled points keep the design's precision; the scale to pixels is ours.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) return std::nullopt;
  const FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
  const double scale = static_cast<double>(FontPixelHeight(F.Size)) / face->units_per_EM;
  GlyphOutline outline;
  outline.AdvanceX = RoundOrZero(static_cast<double>(slot->metrics.horiAdvance) * scale);
  if (!AppendContours(slot->outline, scale, outline.Contours)) return std::nullopt;
  return outline;
}

}  // namespace platform
