/*
 * Walks a run's items with a running pen, reports each drawn glyph's origin and name to a
 * callback, and returns how far the run moves the text position. Vertical fonts leave the
 * arithmetic to TPDFVerticalPen; other runs add up advances in glyph space and convert the sum at
 * the end. A glyph is reported before the pen moves past it, and the pen moves even when nothing
 * is drawn, so hidden text still shifts what follows.
 */
#include "pdf/render/glyph_walk.h"

#include <cmath>
#include <optional>

#include "pdf/fonts/font_collection.h"
#include "pdf/fonts/type3_rasterizer.h"
#include "pdf/render/vertical_pen.h"
#include "platform/byte_order.h"

namespace pdf {

namespace {

// The glyph number of a composite font's code through its CIDToGIDMap.
uint32_t GlyphOfCode(const std::string& Map, uint16_t Code) {
  const size_t at = size_t{2} * Code;
  // Each code takes two bytes, high byte first, so code 3 needs bytes 6 and 7. If the map is too
  // short or empty, the code serves as its own glyph number.
  if (Map.size() < at + 2) return Code;
  return platform::ReadBE16(Map, at);
}

}  // namespace

double WalkGlyphs(const TPDFGlyphRun& Run,
                  const std::function<void(double& X, double& Y, const std::string& Name)>& Glyph) {
  const TPDFFontCollectionData& font = Run.Font;
  const bool draw = Run.Visible && font.Rasterizer != nullptr;
  if (font.IsVertical()) {
    TPDFVerticalPen pen(Run);
    for (const TPDFShownItem& item : Run.Shown) {
      if (!item.IsCode) {
        pen.Adjust(item.Adjustment);
        continue;
      }
      if (draw) {
        TPDFVerticalPen::TGlyph at = pen.Place(item.Code);
        Glyph(at.X, at.Y, "GID:" + std::to_string(GlyphOfCode(font.CIDToGIDMap, item.Code)));
      }
      pen.Advance(item.Code);
    }
    return pen.Move();
  }
  const double fms = Run.FMS;
  const double e = Run.Type3 != nullptr ? 1.0 : 1000.0;
  const double tfs = std::fabs(Run.State.TextSize);
  const double th = Run.State.TextScaling;
  const double tc = Run.State.CharSpacing;
  const double tw = Run.State.WordSpacing;
  const double rise = Run.State.TextRise * e / tfs;
  double px = 0;
  for (const TPDFShownItem& item : Run.Shown) {
    if (item.IsCode && font.IsComposite) {
      const uint16_t code = item.Code;
      double advance = e;
      if (const std::optional<int32_t> width = Run.Fonts.GetCIDWidth(code)) advance = *width + tc * e / tfs;
      if (draw) {
        // The callback gets copies, so changes it makes to them do not reach the pen.
        double x = px;
        double y = rise;
        Glyph(x, y, "GID:" + std::to_string(GlyphOfCode(font.CIDToGIDMap, code)));
      }
      px += advance;
    } else if (item.IsCode) {
      const uint8_t c = static_cast<uint8_t>(item.Code);
      double advance = font.Widths[c];
      if (font.Rasterizer != nullptr && fms != 0 && fms != 1) advance = advance / fms * th / 100;
      // The return multiplies by FMS, so spacing is divided by it here; zero counts as 1, as in
      // the return's other branch.
      const double divisor = fms != 0 ? fms : 1;
      advance += tc * e / tfs / divisor;
      if (c == 32) advance += tw * e / tfs / divisor;
      if (draw) {
        double y = rise;
        Glyph(px, y, font.Encoding[c]);
      }
      px += advance;
    } else if (fms != 0) {
      double d = item.Adjustment * e / 1000 / fms * th / 100;
      if (Run.Type3 != nullptr && Run.Type3->FontMatrix.eM11 != 0) d /= Run.Type3->FontMatrix.eM11;
      px -= d;
    }
  }
  return fms != 0 ? th * fms * tfs * px / e / 100 : tfs * px / e * th / 100;
}

}  // namespace pdf
