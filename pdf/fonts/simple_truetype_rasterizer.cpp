/*
 * Turns a character number into outlines through the system's converter and adds them to the
 * canvas path, contour by contour. The converter is set up anew for each glyph, and nothing is
 * filled or stroked here.
 */
#include "pdf/fonts/simple_truetype_rasterizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <variant>

#include "pdf/graphics/ttf_to_vector.h"

namespace pdf {

bool TPDFSimpleTrueTypeRasterizer::RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas,
                                                  const TPDFXForm& Mat, const std::string& CharName) {
  TPDFXForm m;
  // The shift to the origin comes before Mat because RX and RY are in glyph space.
  MultiplyXForm(m, TPDFXForm{1, 0, 0, 1, RX, RY}, Mat);
  TTTFToVectorConverter converter;
  // Being a reference, it passes the name, style and size on to the converter, which needs them
  // before it is asked for outlines. At 96 pixels per inch the size is 72000 / 96 = 750.
  platform::Font& font = converter.Font();
  font.Name = FFont.Name;
  font.Bold = FFont.Bold;
  font.Italic = FFont.Italic;
  font.Charset = FFont.Charset;
  // One em of 1000 pixels at the screen's resolution.
  font.Size = FScreenDPI < 1 ? 750 : static_cast<int32_t>(std::nearbyint(72000.0 / FScreenDPI));

  const TPDFGlyphName name = ParseGlyphName(CharName);
  const bool numbered = name.Kind == TPDFGlyphNameKind::gnCode || name.Kind == TPDFGlyphNameKind::gnGlyph;
  // Clamped because a number such as 4294967295 would turn negative as int32_t and make the result
  // false.
  const auto code = static_cast<int32_t>(numbered ? std::min<uint32_t>(name.Value, INT32_MAX) : 0);
  converter.GetCharacterGlyphs(code);

  const TFontCurveCollection& curves = converter.CurveCollection();
  for (size_t c = 0; c < curves.StartPoints().size(); ++c) {
    const TPDFDoublePoint start = TransformPoint(m, {curves.StartPoints()[c].X, curves.StartPoints()[c].Y});
    Canvas.MoveTo(start.X, start.Y);
    for (const TFontPart& part : curves.Parts()[c]) {
      if (const auto* line = std::get_if<TFontLine>(&part)) {
        const TPDFDoublePoint p = TransformPoint(m, {line->EndPoint.X, line->EndPoint.Y});
        Canvas.AddLineToPath(p.X, p.Y);
      } else {
        // A part that is not a line has to be a spline, since std::get throws on a mismatch.
        const auto& spline = std::get<TFontSpline>(part);
        const TPDFDoublePoint a = TransformPoint(m, {spline.ControlA.X, spline.ControlA.Y});
        const TPDFDoublePoint b = TransformPoint(m, {spline.ControlB.X, spline.ControlB.Y});
        const TPDFDoublePoint p = TransformPoint(m, {spline.EndPoint.X, spline.EndPoint.Y});
        Canvas.AddBezierToPath(a.X, a.Y, b.X, b.Y, p.X, p.Y);
      }
    }
    // Each contour is closed on its own, before the next MoveTo.
    Canvas.ClosePath();
  }
  return code > 0;
}

}  // namespace pdf
