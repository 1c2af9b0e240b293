#include "pdf/render/plain_text_sink.h"

#include <cmath>

#include "pdf/graphics/matrix.h"

namespace pdf {

void TPDFPlainTextSink::ShowGlyphRun(const TPDFGlyphRun& Run) {
  const TPDFGraphicsState& s = Run.State;
  TPDFXForm m;
  MultiplyXForm(m, s.TM, Run.CTM);
  const bool vertical = Run.Vertical;
  // The writing direction and the height across it, per text space unit:
  // a text space unit is the text size, whatever the font's kind.
  double dx = vertical ? -m.eM21 : m.eM11;
  double dy = vertical ? -m.eM22 : m.eM12;
  const double length = std::hypot(dx, dy);
  const double across = vertical ? std::hypot(m.eM11, m.eM12) : std::hypot(m.eM21, m.eM22);
  const double size = std::fabs(s.TextSize) * across;
  if (length > 0) {
    dx /= length;
    dy /= length;
  }
  for (const TPDFLaidGlyph& glyph : Run.Glyphs) {
    if (!glyph.IsGlyph || glyph.TextLength == 0 || FGlyphs.size() >= kMaxPlainGlyphs) continue;
    const TPDFDoublePoint at = TransformPoint(
        m, vertical ? TPDFDoublePoint{0, glyph.Y} : TPDFDoublePoint{glyph.X, s.TextRise});
    // Down a column the pen moves by a negative advance.
    const double reach = (vertical ? -glyph.Width : glyph.Width) * length;
    FGlyphs.push_back({std::u16string(GlyphText(Run.Text, glyph)), at.X, at.Y, dx, dy, reach, size});
  }
}

}  // namespace pdf
