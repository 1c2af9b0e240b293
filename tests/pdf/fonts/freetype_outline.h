// Glyph outlines as FreeType reads them, and as the rasterizer drew them on a
// recording canvas, in one form that can be compared point for point.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/pdf/fonts/recording_canvas.h"

namespace fonttest {

struct OutlinePoint {
  double X = 0, Y = 0;
  bool Control = false;
};
using Outline = std::vector<std::vector<OutlinePoint>>;

// The points the rasterizer wrote: segment ends, and control points of the
// quadratic segments, per contour.
inline Outline FromCalls(const RecordingCanvas& C) {
  Outline out;
  for (const fonttest::Call& call : C.Calls) {
    switch (call.Op) {
      case 'M':
        out.emplace_back();
        out.back().push_back({call.Args[0], call.Args[1], false});
        break;
      case 'L':
        out.back().push_back({call.Args[0], call.Args[1], false});
        break;
      case 'Q':
        out.back().push_back({call.Args[0], call.Args[1], true});
        out.back().push_back({call.Args[2], call.Args[3], false});
        break;
      default:
        break;
    }
  }
  return out;
}

// FreeType's unscaled outline at 1000 units per em, with the on-curve
// points that two successive off-curve points imply made explicit; a contour
// whose last point is off the curve ends back at its first point. Dx (font
// units) is added to every x: FreeType moves a glyph whose left side bearing
// differs from its xMin so that the bearing holds, while the rasterizer keeps
// the stored coordinates.
inline Outline FromFreeType(const FT_Outline& O, double Scale, double Dx = 0) {
  Outline out;
  int first = 0;
  for (int c = 0; c < O.n_contours; ++c) {
    const int last = O.contours[c];
    auto point = [&](int I, bool Control) { return OutlinePoint{(O.points[I].x + Dx) * Scale, O.points[I].y * Scale, Control}; };
    auto off = [&](int I) { return FT_CURVE_TAG(O.tags[I]) != FT_CURVE_TAG_ON; };
    std::vector<OutlinePoint> contour{point(first, false)};
    for (int i = first + 1; i <= last; ++i) {
      if (off(i) && off(i - 1) && i - 1 > first) {
        const OutlinePoint a = point(i - 1, false), b = point(i, false);
        contour.push_back({(a.X + b.X) / 2, (a.Y + b.Y) / 2, false});
      }
      contour.push_back(point(i, off(i)));
    }
    if (off(last) && last > first) contour.push_back(point(first, false));
    if (last == first) contour.push_back(point(first, false));
    out.push_back(contour);
    first = last + 1;
  }
  return out;
}

inline ::testing::AssertionResult SameOutline(const Outline& Expected, const Outline& Got) {
  if (Expected.size() != Got.size())
    return ::testing::AssertionFailure() << Expected.size() << " contours expected, " << Got.size() << " drawn";
  for (size_t c = 0; c < Expected.size(); ++c) {
    if (Expected[c].size() != Got[c].size())
      return ::testing::AssertionFailure() << "contour " << c << ": " << Expected[c].size() << " points expected, "
                                           << Got[c].size() << " drawn";
    for (size_t i = 0; i < Expected[c].size(); ++i) {
      const OutlinePoint& e = Expected[c][i];
      const OutlinePoint& g = Got[c][i];
      if (e.Control != g.Control || std::fabs(e.X - g.X) > 1 || std::fabs(e.Y - g.Y) > 1)
        return ::testing::AssertionFailure() << "contour " << c << " point " << i << ": expected (" << e.X << ", "
                                             << e.Y << (e.Control ? ", control" : "") << "), drawn (" << g.X << ", "
                                             << g.Y << (g.Control ? ", control" : "") << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

class FreeTypeFace {
 public:
  explicit FreeTypeFace(const char* Path) {
    if (FT_Init_FreeType(&FLibrary) == 0 && FT_New_Face(FLibrary, Path, 0, &FFace) != 0) FFace = nullptr;
  }
  // A font in memory; Data must outlive the face.
  FreeTypeFace(const std::string& Data, int) {
    if (FT_Init_FreeType(&FLibrary) == 0 &&
        FT_New_Memory_Face(FLibrary, reinterpret_cast<const FT_Byte*>(Data.data()), static_cast<FT_Long>(Data.size()),
                           0, &FFace) != 0)
      FFace = nullptr;
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  ~FreeTypeFace() {
    if (FFace != nullptr) FT_Done_Face(FFace);
    if (FLibrary != nullptr) FT_Done_FreeType(FLibrary);
  }
  FT_Face Face() const { return FFace; }

 private:
  FT_Library FLibrary = nullptr;
  FT_Face FFace = nullptr;
};

}  // namespace fonttest
