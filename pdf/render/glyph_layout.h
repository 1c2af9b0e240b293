// Where the glyphs of a show stand before any consumer sees them: the
// interpreter lays out each run once, moves the text position by it, and
// hands the laid-out glyphs to its sink. Two measures of a line exist side
// by side, each what its consumers were built on: drawing paints the glyphs
// where the font program puts them, reading places the characters the text
// funnel joins into words. They differ in the cases the functions below name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

class TPDFFontCollection;
struct TPDFFontCollectionData;

// The measure a run is laid out with.
enum class TPDFGlyphMeasure {
  // As drawn: word spacing after code 32; a font program's widths and
  // spacing follow its font-matrix scaling.
  gmDrawn,
  // As read: word spacing after any glyph that reads as a space; widths as
  // the font gives them.
  // Under both, a Type 3 font's glyph space is its font matrix's: spacing
  // and TJ numbers, given in text space, are brought back through the
  // matrix, and the run moves the text position by its pen through it.
  gmRead,
  // As plain text reads it, in text space: widths in thousandths of the text
  // size (a Type 3 font's through its font matrix), word spacing after code
  // 32 of a simple font, every TJ number moving the pen; a vertical font's
  // glyphs advance by their vertical metrics alone. Each glyph's Advance is
  // its width and spacing, its Width the width alone.
  gmPlain,
};

// The text state numbers a run is measured with.
struct TPDFRunMetrics {
  // Glyph-space units per unit of text space: 1 for Type 3 fonts, else 1000.
  double Units = 1000;
  // The absolute text size, the horizontal scaling in percent, and the spacings.
  double Size = 1;
  // The text size with its sign, which the plain measure keeps.
  double SignedSize = 1;
  double Scaling = 100;
  double CharSpacing = 0;
  double WordSpacing = 0;
  // The font program's font-matrix scaling (1 without a program).
  double FMS = 1;
  // The font has a program that draws its glyphs.
  bool HasProgram = false;
  // A Type 3 font, and the x and y scales of its font matrix.
  bool Type3 = false;
  double Type3XScale = 1;
  double Type3YScale = 1;
};

// One item of a show as laid out: a glyph, or a TJ number between glyphs.
// Kept small: a shown string may hold thousands of glyphs.
struct TPDFLaidGlyph {
  // The glyph's origin in glyph space; for a TJ number, the pen before it.
  double X = 0;
  double Y = 0;
  // How far the pen moves past the item along the line, spacing included.
  double Advance = 0;
  // The character and word spacing within Advance (reading measure).
  double Spacing = 0;
  // The glyph's width along the line in horizontal writing (vertical fonts).
  double Width = 0;
  // The TJ number, in thousandths of the text size.
  double Adjustment = 0;
  // A composite font's glyph number (a simple font's glyph is named by its code).
  uint32_t GlyphId = 0;
  // What the glyph reads as, within the run's text (reading measure only).
  uint32_t TextAt = 0;
  uint32_t TextLength = 0;
  uint16_t Code = 0;
  bool IsGlyph = false;
  // The glyph reads as a space (reading measure).
  bool Blank = false;
  // A TJ number that moved the pen (reading measure: not with a zero font-matrix scaling).
  bool Moves = false;
};

// The text of Glyph within Text, the run's text.
inline std::u16string_view GlyphText(std::u16string_view Text, const TPDFLaidGlyph& Glyph) {
  return Text.substr(Glyph.TextAt, Glyph.TextLength);
}

// Whether the glyph takes the word spacing: by its code when drawn, by what
// it reads as when read.
bool DrawnTakesWordSpacing(uint16_t Code);
bool ReadTakesWordSpacing(std::u16string_view Unicode);

// The advance of a simple font's glyph of Width (glyph space), spacing included.
double DrawnSimpleAdvance(const TPDFRunMetrics& M, double Width, bool WordSpaced);
// The spacing a read glyph adds to its width.
double ReadSimpleSpacing(const TPDFRunMetrics& M, bool WordSpaced);
// The spacing of a composite font's glyph with a width; one without keeps a
// full unit and no spacing, under both measures.
double CompositeSpacing(const TPDFRunMetrics& M);
// The pen move of a TJ number; none when the measure leaves the pen.
std::optional<double> DrawnAdjustment(const TPDFRunMetrics& M, double Number);
std::optional<double> ReadAdjustment(const TPDFRunMetrics& M, double Number);
// The move along the line in text space of a pen at Pen (glyph space).
double DrawnRunMove(const TPDFRunMetrics& M, double Pen);
double ReadRunMove(const TPDFRunMetrics& M, double Pen);

// The text rise (text space) in glyph space.
double GlyphSpaceRise(const TPDFRunMetrics& M, double Rise);

// The name of Glyph for the rasterizers: its name in Names (a simple font's,
// by code), or "GID:n" without them.
const std::string& GlyphName(const std::string* Names, const TPDFLaidGlyph& Glyph, std::string& Scratch);

// Lays out Glyphs (codes and TJ numbers, in order) in the current font of
// Fonts, which is Font, by Measure; vertical fonts go down their column the
// same way when drawn and read. Rise is the text rise in glyph space. Under the
// reading and plain measures the glyphs' text goes to Text. The answer is
// how far the run moves the text position in text space: along x, or along
// y for a vertical font (negative down the column).
double LayOutGlyphs(const TPDFFontCollection& Fonts, const TPDFFontCollectionData& Font, const TPDFRunMetrics& M,
                    TPDFGlyphMeasure Measure, double Rise, std::vector<TPDFLaidGlyph>& Glyphs, std::u16string& Text);

// What LayOutGlyphs answers under the drawn measure for the glyphs that it
// laid out under the reading measure, moving the text position by ReadMove:
// found without a second layout, which a run drawn and read at once would
// otherwise cost.
double DrawnMoveOfReadRun(const TPDFFontCollectionData& Font, const TPDFRunMetrics& M,
                          std::span<const TPDFLaidGlyph> Glyphs, double ReadMove);

}  // namespace pdf
