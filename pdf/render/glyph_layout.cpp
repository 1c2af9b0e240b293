/*
 * Places the items of one shown run and works out how far the run moves the text position.
 * LayOutGlyphs picks the path: the plain measure works directly in text space, vertical fonts
 * otherwise go through TPDFVerticalPen, and the remaining runs add up a pen in glyph space that is
 * turned into text space at the end. The caller's records are filled in order, since an origin
 * depends on the moves before it. The drawn run move multiplies back the FMS that drawn spacing
 * was divided by, so the helpers of the two measures belong in matching pairs.
 */
#include "pdf/render/glyph_layout.h"

#include <cstdint>

#include "pdf/fonts/font_collection.h"
#include "pdf/render/vertical_pen.h"

namespace pdf {

namespace {

// What the glyph of Code reads as, added to the run's Text.
void ReadGlyph(const TPDFFontCollection& Fonts, int32_t Code, TPDFLaidGlyph& Glyph, std::u16string& Text) {
  const std::u16string read = Fonts.GetShownText(Code);
  // The start is taken before the append: with 5 units in Text and a glyph that reads as two, this
  // stores 5 and 2, and the next glyph starts at 7.
  Glyph.TextAt = static_cast<uint32_t>(Text.size());
  Glyph.TextLength = static_cast<uint32_t>(read.size());
  Text += read;
  Glyph.Blank = ReadTakesWordSpacing(read);
}

// Down the column: each glyph at the pen's place for it.
double LayOutVertical(const TPDFFontCollection& Fonts, const TPDFFontCollectionData& Font, const TPDFRunMetrics& M,
                      std::vector<TPDFLaidGlyph>& Glyphs, std::u16string* Text) {
  TPDFVerticalPen pen(Fonts, Font, M.Size, M.CharSpacing);
  for (TPDFLaidGlyph& glyph : Glyphs) {
    if (!glyph.IsGlyph) {
      pen.Adjust(glyph.Adjustment);
      continue;
    }
    // Place comes before Advance, so the glyph stands where the pen was before its own move. The
    // record's Advance, Spacing and Moves are not set on this path.
    const TPDFVerticalPen::TGlyph at = pen.Place(glyph.Code);
    glyph.X = at.X;
    glyph.Y = at.Y;
    glyph.Width = at.Width;
    glyph.GlyphId = Font.GlyphOfCode(glyph.Code);
    if (Text != nullptr) ReadGlyph(Fonts, glyph.Code, glyph, *Text);
    pen.Advance(glyph.Code);
  }
  return pen.Move();
}

void LayOutSimpleGlyph(const TPDFFontCollection& Fonts, const TPDFFontCollectionData& Font, const TPDFRunMetrics& M,
                       TPDFLaidGlyph& Glyph, std::u16string* Text) {
  const auto c = static_cast<uint8_t>(Glyph.Code);
  if (Text == nullptr) {
    Glyph.Advance = DrawnSimpleAdvance(M, Font.Widths[c], DrawnTakesWordSpacing(c));
    return;
  }
  // This runs first because it sets the Blank that the spacing below depends on. A code other than
  // 32 that reads as a space gets word spacing here, but not when drawn.
  ReadGlyph(Fonts, c, Glyph, *Text);
  Glyph.Spacing = ReadSimpleSpacing(M, Glyph.Blank);
  Glyph.Advance = Font.Widths[c] + Glyph.Spacing;
}

void LayOutCompositeGlyph(const TPDFFontCollection& Fonts, const TPDFFontCollectionData& Font, const TPDFRunMetrics& M,
                          TPDFLaidGlyph& Glyph, std::u16string* Text) {
  Glyph.GlyphId = Font.GlyphOfCode(Glyph.Code);
  Glyph.Spacing = 0;
  // These defaults stand for a code without a width. No word spacing enters either way, and Text
  // has no influence, so DrawnMoveOfReadRun can reuse the Advance.
  Glyph.Advance = M.Units;
  if (const std::optional<int32_t> width = Fonts.GetCIDWidth(Glyph.Code)) {
    Glyph.Spacing = CompositeSpacing(M);
    Glyph.Advance = *width + Glyph.Spacing;
  }
  if (Text != nullptr) ReadGlyph(Fonts, Glyph.Code, Glyph, *Text);
}

// The plain measure: the pen in text space, each item moving it as the
// reading order of plain text was measured when it was laid out apart.
double LayOutPlain(const TPDFFontCollection& Fonts, const TPDFFontCollectionData& Font, const TPDFRunMetrics& M,
                   std::vector<TPDFLaidGlyph>& Glyphs, std::u16string& Text) {
  const bool vertical = Font.IsVertical();
  const double size = M.SignedSize;
  double pen = 0;
  for (TPDFLaidGlyph& glyph : Glyphs) {
    glyph.X = vertical ? 0 : pen;
    glyph.Y = vertical ? pen : 0;
    if (!glyph.IsGlyph) {
      const double move = glyph.Adjustment / 1000.0 * size;
      glyph.Moves = true;
      // Horizontal scaling applies only along a line. A number of 200 at size 10 is 2 units; at 50
      // percent scaling the pen goes back by 1 on a line but by 2 in a column.
      glyph.Advance = -(vertical ? move : move * M.Scaling / 100.0);
      pen -= vertical ? move : move * M.Scaling / 100.0;
      continue;
    }
    if (vertical) {
      const std::optional<TPDFCIDVerticalMetric> metric = Fonts.GetCIDVerticalMetric(glyph.Code);
      // A code without its own metric takes the font's DW2_w1. A W1 of -1000 at size 10 gives -10,
      // so the pen moves down.
      glyph.Width = (metric ? metric->W1 : Font.DW2_w1) / 1000.0 * size;
      glyph.Spacing = M.CharSpacing;
    } else {
      // A composite glyph without a listed width is one text size wide; unlike in
      // CompositeSpacing's callers, character spacing is still added to it.
      double width = 1.0;
      if (Font.IsComposite) {
        if (const std::optional<int32_t> w = Fonts.GetCIDWidth(glyph.Code)) width = *w / 1000.0;
      } else {
        width = Font.Widths[static_cast<uint8_t>(glyph.Code)] * (M.Type3 ? M.Type3XScale : 0.001);
      }
      const double word = !Font.IsComposite && glyph.Code == 32 ? M.WordSpacing : 0.0;
      glyph.Width = width * size * M.Scaling / 100.0;
      glyph.Spacing = (M.CharSpacing + word) * M.Scaling / 100.0;
    }
    glyph.Advance = glyph.Width + glyph.Spacing;
    if (Font.IsComposite) glyph.GlyphId = Font.GlyphOfCode(glyph.Code);
    ReadGlyph(Fonts, glyph.Code, glyph, Text);
    pen += glyph.Advance;
  }
  return pen;
}

// Text space (Tc, Tw, a TJ number's share of the text size) along the line
// in a Type 3 font's glyph space: the glyph matrix scales it by the font
// matrix's x scale and the text size. A font matrix without an x scale
// leaves the line no length to place it on.
double Type3GlyphUnits(const TPDFRunMetrics& M, double TextSpace) {
  const double scale = M.Type3XScale * M.Size;
  // A spacing of 0.5 at size 10 with an x scale of 0.001 is 0.5 / 0.01 = 50 glyph units. The test
  // also covers a zero size.
  return scale != 0 ? TextSpace / scale : 0.0;
}

// A positive number pulls the pen back, hence the minus. The size cancels out: 200 with an x scale
// of 0.001 gives -200 at any nonzero size.
double Type3Adjustment(const TPDFRunMetrics& M, double Number) { return -Type3GlyphUnits(M, Number / 1000 * M.Size); }

double Type3RunMove(const TPDFRunMetrics& M, double Pen) { return Pen * M.Type3XScale * M.Size * M.Scaling / 100; }

}  // namespace

bool DrawnTakesWordSpacing(uint16_t Code) { return Code == 32; }

bool ReadTakesWordSpacing(std::u16string_view Unicode) { return Unicode.size() == 1 && Unicode[0] == u' '; }

double DrawnSimpleAdvance(const TPDFRunMetrics& M, double Width, bool WordSpaced) {
  if (M.Type3) return Width + Type3GlyphUnits(M, M.CharSpacing + (WordSpaced ? M.WordSpacing : 0.0));
  const double fms = M.FMS;
  double advance = Width;
  // A program's widths are in its own units when its font matrix is not the usual one.
  if (M.HasProgram && fms != 0 && fms != 1) advance = advance / fms * M.Scaling / 100;
  // DrawnRunMove multiplies the whole pen by FMS, so spacing is divided by it first to keep its
  // text-space size. With 1000 units, size 10, FMS 2 and character spacing 0.5 this adds 0.5 *
  // 1000 / 10 / 2 = 25. A zero FMS counts as 1, matching DrawnRunMove's other branch.
  const double divisor = fms != 0 ? fms : 1;
  advance += M.CharSpacing * M.Units / M.Size / divisor;
  if (WordSpaced) advance += M.WordSpacing * M.Units / M.Size / divisor;
  return advance;
}

double ReadSimpleSpacing(const TPDFRunMetrics& M, bool WordSpaced) {
  if (M.Type3) return Type3GlyphUnits(M, M.CharSpacing + (WordSpaced ? M.WordSpacing : 0.0));
  return M.CharSpacing * M.Units / M.Size + (WordSpaced ? M.WordSpacing * M.Units / M.Size : 0.0);
}

double CompositeSpacing(const TPDFRunMetrics& M) { return M.CharSpacing * M.Units / M.Size; }

std::optional<double> DrawnAdjustment(const TPDFRunMetrics& M, double Number) {
  // Tested before the font kind, so a zero FMS drops the number for Type 3 fonts too, and the
  // division below never meets it.
  if (M.FMS == 0) return std::nullopt;
  if (M.Type3) return Type3Adjustment(M, Number);
  // The glyph matrix scales by Th already: the number is in glyph units.
  return -(Number * M.Units / 1000 / M.FMS);
}

std::optional<double> ReadAdjustment(const TPDFRunMetrics& M, double Number) {
  if (M.FMS == 0) return std::nullopt;
  if (M.Type3) return Type3Adjustment(M, Number);
  // No division by FMS here: 100 with 1000 units and FMS 2 gives -100, where the drawn measure
  // gives -50.
  return -(Number * M.Units / 1000);
}

double DrawnRunMove(const TPDFRunMetrics& M, double Pen) {
  if (M.Type3) return Type3RunMove(M, Pen);
  return M.FMS != 0 ? M.Scaling * M.FMS * M.Size * Pen / M.Units / 100 : M.Size * Pen / M.Units * M.Scaling / 100;
}

double ReadRunMove(const TPDFRunMetrics& M, double Pen) {
  if (M.Type3) return Type3RunMove(M, Pen);
  return M.FMS != 0 ? M.Size * Pen * M.FMS / M.Units * M.Scaling / 100 : M.Size * Pen / M.Units * M.Scaling / 100;
}

double GlyphSpaceRise(const TPDFRunMetrics& M, double Rise) {
  if (!M.Type3) return Rise * M.Units / M.Size;
  const double scale = M.Type3YScale * M.Size;
  return scale != 0 ? Rise / scale : 0.0;
}

const std::string& GlyphName(const std::string* Names, const TPDFLaidGlyph& Glyph, std::string& Scratch) {
  if (Names != nullptr) return Names[static_cast<uint8_t>(Glyph.Code)];
  Scratch = "GID:" + std::to_string(Glyph.GlyphId);
  // The reference is to Scratch, so the name lasts only until Scratch is next changed or
  // destroyed.
  return Scratch;
}

double LayOutGlyphs(const TPDFFontCollection& Fonts, const TPDFFontCollectionData& Font, const TPDFRunMetrics& M,
                    TPDFGlyphMeasure Measure, double Rise, std::vector<TPDFLaidGlyph>& Glyphs, std::u16string& Text) {
  // Neither the plain measure nor the vertical path below uses Rise.
  if (Measure == TPDFGlyphMeasure::gmPlain) return LayOutPlain(Fonts, Font, M, Glyphs, Text);
  const bool read = Measure == TPDFGlyphMeasure::gmRead;
  std::u16string* text = read ? &Text : nullptr;
  if (Font.IsVertical()) return LayOutVertical(Fonts, Font, M, Glyphs, text);
  double pen = 0;
  for (TPDFLaidGlyph& glyph : Glyphs) {
    glyph.X = pen;
    glyph.Y = Rise;
    if (glyph.IsGlyph) {
      if (Font.IsComposite) {
        LayOutCompositeGlyph(Fonts, Font, M, glyph, text);
      } else {
        LayOutSimpleGlyph(Fonts, Font, M, glyph, text);
      }
      pen += glyph.Advance;
      continue;
    }
    const std::optional<double> move = read ? ReadAdjustment(M, glyph.Adjustment)
                                            : DrawnAdjustment(M, glyph.Adjustment);
    // Moves tells a number that was left out from one that moved the pen by zero.
    glyph.Moves = move.has_value();
    glyph.Advance = move.value_or(0.0);
    if (move) pen += *move;
  }
  return read ? ReadRunMove(M, pen) : DrawnRunMove(M, pen);
}

double DrawnMoveOfReadRun(const TPDFFontCollectionData& Font, const TPDFRunMetrics& M,
                          std::span<const TPDFLaidGlyph> Glyphs, double ReadMove) {
  // Down a column, and along a line for a composite font's glyphs, the two
  // measures place alike; the rest is measured again as drawn.
  if (Font.IsVertical()) return ReadMove;
  double pen = 0;
  for (const TPDFLaidGlyph& glyph : Glyphs) {
    if (glyph.IsGlyph) {
      const auto c = static_cast<uint8_t>(glyph.Code);
      // Glyphs must come from the reading measure, whose composite Advance is in glyph space and
      // can be added as it stands. Simple glyphs are measured afresh, because their word spacing
      // and use of FMS can differ.
      pen += Font.IsComposite ? glyph.Advance : DrawnSimpleAdvance(M, Font.Widths[c], DrawnTakesWordSpacing(c));
    } else if (const std::optional<double> move = DrawnAdjustment(M, glyph.Adjustment)) {
      // Numbers are measured again even for composite fonts, since only the drawn move is divided
      // by FMS.
      pen += *move;
    }
  }
  return DrawnRunMove(M, pen);
}

}  // namespace pdf
