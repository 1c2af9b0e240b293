#include "docengine/tagged_text.h"

#include <array>
#include <memory>
#include <utility>

#include "docengine/document_engine.h"
#include "docengine/items.h"

namespace de {

namespace {

using platform::TFontStyle;

struct TTag {
  const char16_t* Name;
  TFontStyle Style;
  bool Opens;
};

constexpr std::array<TTag, 8> kTags{{{u"<B>", TFontStyle::fsBold, true},
                                     {u"<U>", TFontStyle::fsUnderline, true},
                                     {u"<I>", TFontStyle::fsItalic, true},
                                     {u"<S>", TFontStyle::fsStrikeOut, true},
                                     {u"</B>", TFontStyle::fsBold, false},
                                     {u"</U>", TFontStyle::fsUnderline, false},
                                     {u"</I>", TFontStyle::fsItalic, false},
                                     {u"</S>", TFontStyle::fsStrikeOut, false}}};

// The styles in the order they are removed at the end of a call.
constexpr std::array<TFontStyle, 4> kStyles{TFontStyle::fsBold, TFontStyle::fsUnderline, TFontStyle::fsItalic,
                                            TFontStyle::fsStrikeOut};

bool SameIgnoringCase(const std::u16string& Tag, const char16_t* Name) {
  size_t i = 0;
  for (; Name[i] != 0; ++i) {
    if (i >= Tag.size()) return false;
    char16_t c = Tag[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != Name[i]) return false;
  }
  return i == Tag.size();
}

// A length in the measurement unit Unit as points.
double ToPoints(double Value, TdeUnitType Unit) {
  switch (Unit) {
    case TdeUnitType::muInches: return Value * 72.0;
    case TdeUnitType::muMM: return Value * 2.83464;
    case TdeUnitType::muTwips: return Value * 0.05;
    case TdeUnitType::muPoints:
    case TdeUnitType::muPixels: break;
  }
  return Value;
}

// Where the tag that begins at From stops: its '>', a blank or the end of
// Text. LastStop is where the search before stopped; a bracket inside the
// stretch it searched stops there too, so a line of brackets is searched once.
size_t TagStop(const std::u16string& Text, size_t From, size_t& LastStop) {
  if (LastStop > From) return LastStop;
  LastStop = From;
  while (LastStop < Text.size() && Text[LastStop] != u'>' && Text[LastStop] != u' ') ++LastStop;
  return LastStop;
}

// Puts the engine's measurement unit back however the call ends.
class TUnitRestorer {
 public:
  explicit TUnitRestorer(TdeCustomDocumentEngine& Engine) : FEngine(Engine), FUnit(Engine.MeasurementUnit()) {}
  ~TUnitRestorer() { FEngine.SetMeasurementUnit(FUnit); }
  TUnitRestorer(const TUnitRestorer&) = delete;
  TUnitRestorer& operator=(const TUnitRestorer&) = delete;

 private:
  TdeCustomDocumentEngine& FEngine;
  TdeUnitType FUnit;
};

}  // namespace

void TdeTaggedText::HTMLTextOut(double X, double Y, const std::u16string& HTMLText) {
  FEngine.SetNoSorting(false);
  const TdeUnitType unit = FEngine.MeasurementUnit();
  X = ToPoints(X, unit);
  Y = ToPoints(Y, unit);
  if (unit != TdeUnitType::muPixels) {
    X = PointsToScreenPixels(X);
    Y = PointsToScreenPixels(Y);
  }
  const TUnitRestorer restorer(FEngine);
  FEngine.SetMeasurementUnit(TdeUnitType::muPixels);
  FX = FEngine.ToPixelsX(X) + FEngine.BandRect().Left;
  FY = FEngine.ToPixelsY(Y) + FEngine.BandRect().Top;
  FOpened = {};
  Scan(HTMLText);
  for (const TFontStyle style : kStyles)
    if (FOpened.Contains(style)) FEngine.Font().Style.Exclude(style);
}

void TdeTaggedText::Scan(const std::u16string& Text) {
  std::u16string run;
  bool escaped = false;
  size_t i = 0;
  const size_t n = Text.size();
  // Where the search for the end of a tag last stopped: a '>', a blank or the end.
  size_t stopAt = 0;
  // A slash right before a bracket, not itself escaped, makes it literal.
  auto slashBefore = [&](size_t At) { return At > 0 && Text[At - 1] == u'/' && !escaped; };
  while (i < n) {
    const char16_t c = Text[i];
    if (c == u'/') {
      if (i + 1 < n && Text[i + 1] == u'/') {
        run += u'/';
        escaped = true;
        i += 2;
      } else {
        escaped = false;
        ++i;
      }
    } else if (c == u'<') {
      if (slashBefore(i)) {
        run += u'<';
        ++i;
        continue;
      }
      OutputHTMLRun(run);
      run.clear();
      const size_t end = TagStop(Text, i, stopAt);
      if (end < n && Text[end] == u'>') {
        ApplyHTMLTag(Text.substr(i, end - i + 1));
        i = end + 1;
      } else {
        // Not a tag: its words stay text, without the bracket.
        ++i;
      }
    } else {
      if (c != u'>') {
        run += c;
      } else if (slashBefore(i)) {
        run += u'>';
      }
      ++i;
    }
  }
  OutputHTMLRun(run);
}

void TdeTaggedText::OutputHTMLRun(const std::u16string& Run) {
  if (!FEngine.CanRecordText() || !FEngine.IsInsideBand(FX, FY)) return;
  std::unique_ptr<TdeTextItem> item = FEngine.NewTextItem(FX, FY, Run);
  FEngine.AddItem(std::move(item));
  FX += FEngine.GetTextExtent(Run, FEngine.Font()).cx;
}

void TdeTaggedText::ApplyHTMLTag(const std::u16string& Tag) {
  for (const TTag& known : kTags) {
    if (!SameIgnoringCase(Tag, known.Name)) continue;
    if (known.Opens) {
      FEngine.Font().Style.Include(known.Style);
      FOpened.Include(known.Style);
    } else {
      FEngine.Font().Style.Exclude(known.Style);
      FOpened.Exclude(known.Style);
    }
    return;
  }
}

}  // namespace de
