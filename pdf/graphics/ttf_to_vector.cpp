/*
 * Turns a character's glyph outline into parts built from straight lines and cubic curves.
 * GetCharacterGlyphs fetches the outline and AppendGlyphOutline opens one part per contour, then
 * passes its records in order to AddRecord. The current point is carried from record to record,
 * because a quadratic segment needs its start to be converted.
 */
#include "pdf/graphics/ttf_to_vector.h"

#include <optional>

namespace pdf {

namespace {

TDPoint Midpoint(const platform::OutlinePoint& A, const platform::OutlinePoint& B) {
  return {(A.X + B.X) / 2, (A.Y + B.Y) / 2};
}

TDPoint ToPoint(const platform::OutlinePoint& P) { return {P.X, P.Y}; }

// The cubic segment that draws the quadratic one from A through control B to E.
void AddQuadratic(TFontCurveCollection& Collection, const TDPoint& A, const TDPoint& B, const TDPoint& E) {
  // Each cubic control lies two thirds of the way from an end to B: A (0,0), B (3,3), E (6,0) give
  // controls (2,2) and (4,2).
  Collection.AddCurve((A.X + 2 * B.X) / 3, (A.Y + 2 * B.Y) / 3, (E.X + 2 * B.X) / 3, (E.Y + 2 * B.Y) / 3, E.X, E.Y);
}

// Adds one record of a contour and moves Current to where it ends.
void AddRecord(TFontCurveCollection& Collection, const platform::OutlineRecord& Record, TDPoint& Current) {
  const std::vector<platform::OutlinePoint>& p = Record.Points;
  switch (Record.Type) {
    case platform::OutlineRecordType::Line:
      for (const platform::OutlinePoint& point : p) {
        Collection.AddLine(point.X, point.Y);
        Current = ToPoint(point);
      }
      break;
    case platform::OutlineRecordType::QSpline:
      for (size_t j = 0; j + 1 < p.size(); ++j) {
        // Between two neighbouring controls the curve passes through their midpoint; only the last
        // point is a real end. Points P0, P1, P2 give two segments: control P0 to the midpoint of
        // P0 and P1, then control P1 to P2.
        const TDPoint end = j + 2 < p.size() ? Midpoint(p[j], p[j + 1]) : ToPoint(p[j + 1]);
        AddQuadratic(Collection, Current, ToPoint(p[j]), end);
        Current = end;
      }
      break;
    case platform::OutlineRecordType::CSpline:
      // Two controls and an end per curve; one or two leftover points are ignored.
      for (size_t j = 0; j + 3 <= p.size(); j += 3) {
        Collection.AddCurve(p[j].X, p[j].Y, p[j + 1].X, p[j + 1].Y, p[j + 2].X, p[j + 2].Y);
        Current = ToPoint(p[j + 2]);
      }
      break;
  }
}

}  // namespace

void TFontCurveCollection::Clear() {
  FStartPoints.clear();
  FParts.clear();
}

void TFontCurveCollection::NewPart(double StartX, double StartY) {
  // Both lists grow together, so a start point and its part share an index.
  FStartPoints.push_back({StartX, StartY});
  FParts.emplace_back();
}

void TFontCurveCollection::AddLine(double EndX, double EndY) {
  // Without a part, back() would be undefined, so the segment is dropped.
  if (FParts.empty()) return;
  FParts.back().push_back(TFontLine{{EndX, EndY}});
}

void TFontCurveCollection::AddCurve(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY) {
  if (FParts.empty()) return;
  FParts.back().push_back(TFontSpline{{CtAX, CtAY}, {CtBX, CtBY}, {EndX, EndY}});
}

void AppendGlyphOutline(TFontCurveCollection& Collection, const platform::GlyphOutline& Outline) {
  for (const platform::OutlineContour& contour : Outline.Contours) {
    Collection.NewPart(contour.Start.X, contour.Start.Y);
    TDPoint current = ToPoint(contour.Start);
    for (const platform::OutlineRecord& record : contour.Records) AddRecord(Collection, record, current);
  }
}

TTTFToVectorConverter::TTTFToVectorConverter() {
  FFont.Name = "Arial";
  FFont.Size = 28;
}

void TTTFToVectorConverter::GetCharacterGlyphs(int32_t CharCode) {
  if (CharCode < 0) return;
  const std::optional<platform::GlyphOutline> outline = platform::GetGlyphOutline(FFont,
                                                                                  static_cast<uint32_t>(CharCode));
  // On failure the previous width and curves stay as they were.
  if (!outline) return;
  FCharWidth = outline->AdvanceX;
  // Curves accumulate over calls until Clear, while the width is replaced each time.
  AppendGlyphOutline(FCurveCollection, *outline);
}

void TTTFToVectorConverter::Clear() { FCurveCollection.Clear(); }

}  // namespace pdf
