/*
 * Turns FreeType outlines into the Outline form shared with the recording canvas and compares two
 * such outlines. A FreeTypeFace keeps the library and a face open over a font program in memory;
 * Points loads a glyph through LoadUnscaled and hands its outline to PointsOf.
 */
#include "tests/support/freetype_outline.h"

#include <cmath>

namespace testsupport {

Outline PointsOf(const FT_Outline& O, double Scale, double Dx) {
  Outline out;
  int first = 0;
  for (int c = 0; c < O.n_contours; ++c) {
    const int last = O.contours[c];
    auto point = [&](int I, bool Control) {
      return OutlinePoint{(O.points[I].x + Dx) * Scale, O.points[I].y * Scale, Control};
    };
    auto off = [&](int I) { return FT_CURVE_TAG(O.tags[I]) != FT_CURVE_TAG_ON; };
    auto conic = [&](int I) { return FT_CURVE_TAG(O.tags[I]) == FT_CURVE_TAG_CONIC; };
    Contour contour{point(first, false)};
    for (int i = first + 1; i <= last; ++i) {
      // Two neighbouring conic control points imply an on-curve point halfway: (0, 0) and (10, 20)
      // give (5, 10). Cubic control points carry another tag and imply none.
      if (conic(i) && conic(i - 1) && i - 1 > first) {
        const OutlinePoint a = point(i - 1, false), b = point(i, false);
        contour.push_back({(a.X + b.X) / 2, (a.Y + b.Y) / 2, false});
      }
      contour.push_back(point(i, off(i)));
    }
    // A curve still open at its last control point needs the first point as its end.
    if (off(last) && last > first) contour.push_back(point(first, false));
    if (last == first) contour.push_back(point(first, false));
    out.push_back(contour);
    // FreeType stores the index of each contour's last point, so the next contour starts one past
    // it.
    first = last + 1;
  }
  return out;
}

::testing::AssertionResult SameOutline(const Outline& Expected, const Outline& Got, double Tolerance,
                                       PointKinds Kinds) {
  // Counts are compared before points, which keeps the indexes below valid for both outlines.
  if (Expected.size() != Got.size())
    return ::testing::AssertionFailure() << Expected.size() << " contours expected, " << Got.size() << " drawn";
  for (size_t c = 0; c < Expected.size(); ++c) {
    if (Expected[c].size() != Got[c].size())
      return ::testing::AssertionFailure()
             << "contour " << c << ": " << Expected[c].size() << " points expected, " << Got[c].size() << " drawn";
    for (size_t i = 0; i < Expected[c].size(); ++i) {
      const OutlinePoint& e = Expected[c][i];
      const OutlinePoint& g = Got[c][i];
      if ((Kinds == PointKinds::Compared && e.Control != g.Control) || !Near(e, g, Tolerance))
        return ::testing::AssertionFailure() << "contour " << c << " point " << i << ": expected (" << e.X << ", "
                                             << e.Y << (e.Control ? ", control" : "") << "), drawn (" << g.X << ", "
                                             << g.Y << (g.Control ? ", control" : "") << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// The face reads straight from FProgram's buffer, so that string must stay unchanged while the
// face is open. After a failure FFace is null, and LoadUnscaled then returns null.
FreeTypeFace::FreeTypeFace(std::string Program) : FProgram(std::move(Program)) {
  if (FT_Init_FreeType(&FLibrary) != 0) return;
  if (FT_New_Memory_Face(FLibrary, reinterpret_cast<const FT_Byte*>(FProgram.data()),
                         static_cast<FT_Long>(FProgram.size()), 0, &FFace) != 0)
    FFace = nullptr;
}

FreeTypeFace::~FreeTypeFace() {
  // The face goes first, because closing the library also frees the faces it still owns.
  if (FFace != nullptr) FT_Done_Face(FFace);
  if (FLibrary != nullptr) FT_Done_FreeType(FLibrary);
}

FT_GlyphSlot FreeTypeFace::LoadUnscaled(FT_UInt Glyph) const {
  // The slot belongs to the face, and the next load overwrites it.
  if (FFace == nullptr || FT_Load_Glyph(FFace, Glyph, FT_LOAD_NO_SCALE) != 0) return nullptr;
  return FFace->glyph;
}

std::optional<Outline> FreeTypeFace::Points(FT_UInt Glyph) const {
  const FT_GlyphSlot slot = LoadUnscaled(Glyph);
  if (slot == nullptr) return std::nullopt;
  // With 2048 units per em, a coordinate of 1024 becomes 500.
  return PointsOf(slot->outline, 1000.0 / FFace->units_per_EM);
}

}  // namespace testsupport
