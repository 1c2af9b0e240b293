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
  size_t I = 0;
  for (; Name[I] != 0; ++I) {
    if (I >= Tag.size()) return false;
    char16_t C = Tag[I];
    if (C >= u'a' && C <= u'z') C = static_cast<char16_t>(C - u'a' + u'A');
    if (C != Name[I]) return false;
  }
  return I == Tag.size();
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
  const TdeUnitType Unit = FEngine.MeasurementUnit();
  X = ToPoints(X, Unit);
  Y = ToPoints(Y, Unit);
  if (Unit != TdeUnitType::muPixels) {
    X = PointsToScreenPixels(X);
    Y = PointsToScreenPixels(Y);
  }
  const TUnitRestorer Restorer(FEngine);
  FEngine.SetMeasurementUnit(TdeUnitType::muPixels);
  FX = FEngine.ToPixelsX(X) + FEngine.BandRect().Left;
  FY = FEngine.ToPixelsY(Y) + FEngine.BandRect().Top;
  FOpened = {};
  Scan(HTMLText);
  for (const TFontStyle Style : kStyles)
    if (FOpened.Contains(Style)) FEngine.Font().Style.Exclude(Style);
}

void TdeTaggedText::Scan(const std::u16string& Text) {
  std::u16string Run;
  bool Escaped = false;
  size_t I = 0;
  const size_t N = Text.size();
  // Where the search for the end of a tag last stopped: a '>', a blank or the end.
  size_t StopAt = 0;
  // A slash right before a bracket, not itself escaped, makes it literal.
  auto SlashBefore = [&](size_t At) { return At > 0 && Text[At - 1] == u'/' && !Escaped; };
  while (I < N) {
    const char16_t C = Text[I];
    if (C == u'/') {
      if (I + 1 < N && Text[I + 1] == u'/') {
        Run += u'/';
        Escaped = true;
        I += 2;
      } else {
        Escaped = false;
        ++I;
      }
    } else if (C == u'<') {
      if (SlashBefore(I)) {
        Run += u'<';
        ++I;
        continue;
      }
      OutputHTMLRun(Run);
      Run.clear();
      const size_t End = TagStop(Text, I, StopAt);
      if (End < N && Text[End] == u'>') {
        ApplyHTMLTag(Text.substr(I, End - I + 1));
        I = End + 1;
      } else {
        // Not a tag: its words stay text, without the bracket.
        ++I;
      }
    } else {
      if (C != u'>') {
        Run += C;
      } else if (SlashBefore(I)) {
        Run += u'>';
      }
      ++I;
    }
  }
  OutputHTMLRun(Run);
}

void TdeTaggedText::OutputHTMLRun(const std::u16string& Run) {
  if (!FEngine.CanRecordText() || !FEngine.IsInsideBand(FX, FY)) return;
  std::unique_ptr<TdeTextItem> Item = FEngine.NewTextItem(FX, FY, Run);
  FEngine.AddItem(std::move(Item));
  FX += FEngine.GetTextExtent(Run, FEngine.Font()).cx;
}

void TdeTaggedText::ApplyHTMLTag(const std::u16string& Tag) {
  for (const TTag& Known : kTags) {
    if (!SameIgnoringCase(Tag, Known.Name)) continue;
    if (Known.Opens) {
      FEngine.Font().Style.Include(Known.Style);
      FOpened.Include(Known.Style);
    } else {
      FEngine.Font().Style.Exclude(Known.Style);
      FOpened.Exclude(Known.Style);
    }
    return;
  }
}

}  // namespace de
