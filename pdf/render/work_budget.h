// What the interpretation of one page may cost. Forms that draw each other
// several times, or glyph procedures that show their own font, make the work
// grow exponentially with a few kilobytes of input, which no depth limit
// bounds. Every operator run for the page counts (those of forms, pattern
// cells, annotation appearances and Type 3 glyph procedures included), as
// does every glyph shown (one shown as a clip many times over), and so does the area each paint covers, in areas
// of the page. The bounds lie far above the most any real page needs; past
// either, the page's content stops and what was drawn so far is kept.
// The content bytes a page decodes are counted too: past their bound the
// streams still to come are cut, and what was read is still run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <utility>

namespace pdf {

// Operators one page may run: some 500 times what the busiest page of the
// real files we know runs (about 8,000), and still quick to reach on the
// slowest destination when each operator is a form drawn within many clips.
inline constexpr int64_t kMaxPageOperators = int64_t{4} << 20;
// What a glyph shown as a clip costs besides its operator's share: its
// outline is kept as a path for as long as the clip stands, and every paint
// under the clip goes through it. A page may clip with 8192 glyphs at
// most; a page of text used as a clip holds a few thousand.
inline constexpr int64_t kClipGlyphCost = 512;
// Page areas one page may paint: real pages paint a few (4.4 at most in the
// files we know), each a full fill of the page's pixels at worst.
inline constexpr double kMaxPagePaintedAreas = 10000.0;

// Operators run between two looks at the stop request: a look costs an
// atomic load, and even the slowest operators (a form drawn within many
// clips) run this many in well under a second.
inline constexpr int64_t kOperatorsPerStopCheck = 256;

class TPDFWorkBudget {
 public:
  // Begins the account of a page of PageArea square points.
  void Start(double PageArea);
  // A run being interrupted ends the page's content as a spent budget does,
  // but without a warning: the page is abandoned, not cut.
  void SetStop(std::stop_token Stop) { FStop = std::move(Stop); }
  const std::stop_token& Stop() const { return FStop; }
  // Counts one operator; the budget is spent once they pass the bound.
  void ChargeOperator() {
    if (++FOperators > kMaxPageOperators) FSpent = true;
    if (FOperators % kOperatorsPerStopCheck == 0) CheckStop();
  }
  // Counts a paint covering Area square points; more than the page counts as the page.
  void ChargePaint(double Area);
  // Counts Count glyphs shown: each costs its destination about what an
  // operator does, and one string can show millions.
  void ChargeGlyphs(size_t Count);
  // Counts Count glyphs shown as a clip, at kClipGlyphCost each; the answer
  // is how many of them the budget holds. Past them the budget is spent.
  size_t ChargeClipGlyphs(size_t Count);
  // The bytes the next content stream may decode to: its own bound, or what
  // is left of the page's.
  size_t ContentBytesLeft() const;
  // Counts Bytes of decoded content; Cut tells that the stream held more
  // than it was allowed. The page goes on with what it has.
  void ChargeContent(size_t Bytes, bool Cut);
  // A shown string was cut to its bound.
  void NoteStringCut() { FStringCut = true; }
  bool ContentCut() const { return FContentCuts > 0; }
  // Content streams cut so far.
  size_t ContentCuts() const { return FContentCuts; }
  bool StringCut() const { return FStringCut; }
  size_t ContentBytes() const { return FContentBytes; }
  bool Spent() const { return FSpent; }
  // The page was ended by a stop request.
  bool Stopped() const { return FStopped; }
  int64_t Operators() const { return FOperators; }
  double PaintedAreas() const { return FPaintedAreas; }

 private:
  double FPageArea = 612.0 * 792.0;
  int64_t FOperators = 0;
  double FPaintedAreas = 0;
  size_t FContentBytes = 0;
  size_t FContentCuts = 0;
  bool FStringCut = false;
  bool FSpent = false;
  bool FStopped = false;
  std::stop_token FStop;

  void CheckStop();
};

}  // namespace pdf
