#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docengine/bidi_reorder.h"
#include "docengine/document_engine.h"
#include "docengine/platform_rich_edit.h"
#include "docengine/items.h"

namespace de {
namespace {

using platform::TFontStyle;
using platform::TFontStyles;

// An engine in pixels with the band at the page corner, one page recording.
class TaggedEngine : public TdeCustomDocumentEngine {
 public:
  TaggedEngine() {
    SetRichEditFactory(&CreatePlatformRichEdit);
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    SetMeasurementUnit(TdeUnitType::muPixels);
    SetReferencePoint(TdeReferencePoint::rpPage);
  }

  TdeItemList& Items() { return GetPageItem(FCurrentPage - 1)->DocumentItems(); }
  TdeTextItem& Text(size_t Index) { return dynamic_cast<TdeTextItem&>(*Items().at(Index)); }
  bool NoSorting() const { return FNoSorting; }
  void SetNoSorting(bool Value) { FNoSorting = Value; }
};

struct TaggedRun {
  std::u16string Text;
  TFontStyles Style;
};

TEST(HTMLTextOut, TagsSplitTheLineIntoRunsPlacedOneAfterTheOther) {
  const TFontStyles Bold{TFontStyle::fsBold};
  const TFontStyles Underline{TFontStyle::fsUnderline};
  const struct {
    std::u16string Tagged;
    std::vector<TaggedRun> Runs;
  } Cases[] = {
      {u"a<B>b</B>c", {{u"a", {}}, {u"b", Bold}, {u"c", {}}}},
      // A line that begins with a tag begins with an empty run.
      {u"<B>x", {{u"", {}}, {u"x", Bold}}},
      {u"<u>low</U>", {{u"", {}}, {u"low", Underline}, {u"", {}}}},
      {u"<B><I>bi</I></B>",
       {{u"", {}}, {u"", Bold}, {u"bi", TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}}, {u"", Bold}, {u"", {}}}},
      {u"<S>s", {{u"", {}}, {u"s", TFontStyles{TFontStyle::fsStrikeOut}}}},
      // A slash escapes a bracket or a slash and vanishes before anything else.
      {u"/<a/>", {{u"<a>", {}}}},
      {u"a/b", {{u"ab", {}}}},
      {u"a//b", {{u"a/b", {}}}},
      {u"a/", {{u"a", {}}}},
      // An escaped slash escapes nothing further: the tag after it counts.
      {u"//<B>x", {{u"/", {}}, {u"x", Bold}}},
      // A bracket that meets a blank or the end is no tag: its words stay text.
      {u"a <b c> d", {{u"a ", {}}, {u"b c d", {}}}},
      {u"a<B", {{u"a", {}}, {u"B", {}}}},
      {u"a<", {{u"a", {}}, {u"", {}}}},
      {u"<x>y", {{u"", {}}, {u"y", {}}}},
      {u"", {{u"", {}}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Tagged.begin(), C.Tagged.end()));
    TaggedEngine E;
    E.BeginDoc();
    E.SetNoSorting(true);
    E.HTMLTextOut(10, 20, C.Tagged);
    EXPECT_FALSE(E.NoSorting());
    ASSERT_EQ(E.Items().size(), C.Runs.size());
    double X = 10;
    for (size_t I = 0; I < C.Runs.size(); ++I) {
      const TdeTextItem& Item = E.Text(I);
      ASSERT_EQ(Item.Lines().Count(), 1);
      EXPECT_EQ(Item.Lines().Strings(0), C.Runs[I].Text) << I;
      EXPECT_EQ(Item.Font().Style, C.Runs[I].Style) << I;
      EXPECT_DOUBLE_EQ(Item.X(), X) << I;
      EXPECT_DOUBLE_EQ(Item.Y(), 20) << I;
      // An empty run takes 1 pixel, as an empty text measures.
      const double Width = E.GetTextExtent(Item.Lines().Strings(0), Item.Font()).cx;
      if (C.Runs[I].Text.empty()) {
        EXPECT_EQ(Width, 1);
      }
      X += Width;
    }
    EXPECT_TRUE(E.Font().Style.Empty());
    E.EndDoc();
  }
}

TEST(HTMLTextOut, LeavesTheStylesAsTheTagsSayAndTheUnitAsItWas) {
  TaggedEngine E;
  E.SetMeasurementUnit(TdeUnitType::muInches);
  E.Page().SetLeftMargin(0.5);
  E.SetReferencePoint(TdeReferencePoint::rpMargin);
  E.BeginDoc();
  // A style the caller set and a tag closed stays off; one a tag opened and
  // left open is off again; one no tag named stays.
  E.Font().Style = TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic};
  E.HTMLTextOut(1, 2, u"</B>plain<U>under");
  EXPECT_EQ(E.Font().Style, TFontStyles{TFontStyle::fsItalic});
  EXPECT_EQ(E.MeasurementUnit(), TdeUnitType::muInches);
  ASSERT_EQ(E.Items().size(), 3u);
  EXPECT_DOUBLE_EQ(E.Text(0).X(), 48 + 96);
  EXPECT_DOUBLE_EQ(E.Text(0).Y(), 192);
  EXPECT_EQ(E.Text(2).Font().Style, (TFontStyles{TFontStyle::fsItalic, TFontStyle::fsUnderline}));
  // Outside the band nothing is recorded, and the styles are still restored.
  E.HTMLTextOut(-1, 0, u"<B>out");
  EXPECT_EQ(E.Items().size(), 3u);
  EXPECT_EQ(E.Font().Style, TFontStyles{TFontStyle::fsItalic});
  E.EndDoc();
  // Without a document nothing is recorded, and no style stays switched on.
  E.Font().Style = TFontStyles{TFontStyle::fsItalic};
  E.HTMLTextOut(1, 1, u"<B>idle");
  EXPECT_EQ(E.Font().Style, TFontStyles{TFontStyle::fsItalic});
}

TEST(HTMLTextOut, ReachableWithTheOtherNewOperationsThroughTheEngineInterface) {
  TaggedEngine E;
  IdeDocumentEngine& Engine = E;
  Engine.BeginDoc();
  Engine.HTMLTextOut(1, 1, u"a<B>b");
  platform::TMemoryStream Stream;
  Stream.WriteString("bytes");
  Engine.DrawImageStream(TdeRect{0, 0, 2, 2}, 1, 1, Stream);
  platform::TMemoryStream Empty;
  EXPECT_TRUE(Engine.ExportRichText(Empty, 0, 0, 1, 1, 0, -1, platform::clWhite));
  EXPECT_EQ(E.Items().size(), 3u);
  EXPECT_TRUE(Engine.BackgroundImage().Empty());
  Engine.EndDoc();
}

TEST(ReorderBiDiText, GivesVisualOrder) {
  // Hebrew letters alef ... he stand for any right-to-left text.
  const struct {
    std::u16string Logical, Visual;
  } Cases[] = {
      {u"", u""},
      {u"abc def", u"abc def"},
      {u"\u05E9\u05DC\u05D5\u05DD", u"\u05DD\u05D5\u05DC\u05E9"},
      {u"abc \u05D0\u05D1\u05D2 def", u"abc \u05D2\u05D1\u05D0 def"},
      {u"\u05D0\u05D1 \u05D2\u05D3", u"\u05D3\u05D2 \u05D1\u05D0"},
      // Numbers keep their reading order, separators and signs included.
      {u"\u05D0\u05D1 123 \u05D2\u05D3", u"\u05D3\u05D2 123 \u05D1\u05D0"},
      {u"\u05D0\u05D1 1,234.5 \u05D2\u05D3", u"\u05D3\u05D2 1,234.5 \u05D1\u05D0"},
      {u"\u05D0\u05D1 50% \u05D2\u05D3", u"\u05D3\u05D2 50% \u05D1\u05D0"},
      {u"\u05D0\u05D1 $100 \u05D2\u05D3", u"\u05D3\u05D2 $100 \u05D1\u05D0"},
      // Brackets inside right-to-left text are mirrored.
      {u"\u05D0\u05D1 (\u05D2\u05D3) \u05D4", u"\u05D4 (\u05D3\u05D2) \u05D1\u05D0"},
      {u"price 12:30 \u05D0\u05D1", u"price 12:30 \u05D1\u05D0"},
      {u"\u0627\u0644 x", u"\u0644\u0627 x"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(ReorderBiDiText(C.Logical), C.Visual) << std::string(C.Visual.begin(), C.Visual.end());
    TaggedEngine E;
    std::u16string Result = u"old";
    E.ReorderBiDiText(C.Logical, Result);
    EXPECT_EQ(Result, C.Visual);
  }
}

TEST(ReorderBiDiText, CharacterClasses) {
  for (const char16_t C : {u'\u0590', u'\u05FF', u'\u0600', u'\u06FF', u'\uFB1E', u'\uFDFF', u'\uFE70', u'\uFEFF'})
    EXPECT_TRUE(IsRightToLeftChar(C)) << int{C};
  for (const char16_t C : {u'\u058F', u'\u0700', u'\uFB1D', u'\uFE00', u'\uFE6F', u'a'})
    EXPECT_FALSE(IsRightToLeftChar(C)) << int{C};
  EXPECT_TRUE(IsDigitChar(u'0') && IsDigitChar(u'9'));
  EXPECT_FALSE(IsDigitChar(u'/') || IsDigitChar(u':') || IsDigitChar(u'\u0660'));
  for (const char16_t C : {u' ', u'/', u':', u'@', u'[', u'`', u'{', u'~'}) EXPECT_TRUE(IsPunctuationChar(C)) << int{C};
  for (const char16_t C : {u'\x1F', u'0', u'A', u'z', u'\x7F'}) EXPECT_FALSE(IsPunctuationChar(C)) << int{C};
}

// A rich-edit control that fits Capacity characters per page.
class FakeRichEdit : public TdeRichEditControl {
 public:
  FakeRichEdit(int32_t Length, int32_t Capacity) : FLength(Length), FCapacity(Capacity) {}

  int32_t TextLength() const override { return FLength; }
  int32_t LineCount() const override { return 0; }
  void SetBackgroundColor(platform::TColor) override {}
  int32_t FormatRange(platform::DeviceContext*, const platform::TRect& Rect, int32_t First, int32_t) override {
    Calls.push_back(First);
    LastRect = Rect;
    return First + FCapacity;
  }
  void ReleaseFormatting() override { ++Releases; }

  std::vector<int32_t> Calls;
  platform::TRect LastRect;
  int32_t Releases = 0;

 private:
  int32_t FLength;
  int32_t FCapacity;
};

TEST(DrawRichText, FlowsWhatDoesNotFitOntoNewPages) {
  const struct {
    int32_t Length, Capacity;
    std::vector<int32_t> Calls;
  } Cases[] = {
      {100, 500, {0}},
      {100, 40, {0, 40, 80}},
      // A control that makes no progress ends the flow.
      {100, 0, {0}},
  };
  for (const auto& C : Cases) {
    TaggedEngine E;
    E.SetMeasurementUnit(TdeUnitType::muInches);
    E.BeginDoc();
    FakeRichEdit Control(C.Length, C.Capacity);
    E.DrawRichText(Control, 1, 2, 3, 2.5, 0, -1, platform::clWhite);
    EXPECT_EQ(Control.Calls, C.Calls);
    EXPECT_EQ(E.PageCount(), static_cast<int32_t>(C.Calls.size()));
    EXPECT_EQ(Control.Releases, static_cast<int32_t>(C.Calls.size()));
    EXPECT_EQ(Control.LastRect.Left, 1440);
    EXPECT_EQ(Control.LastRect.Top, 2880);
    EXPECT_EQ(Control.LastRect.Right, 4320);
    EXPECT_EQ(Control.LastRect.Bottom, 3600);
    E.EndDoc();
  }
  // A background other than white is filled behind the text: the page's
  // drawing then holds a red shape over the rectangle.
  for (const platform::TColor Background : {platform::clRed, platform::clWhite}) {
    TaggedEngine E;
    E.BeginDoc();
    FakeRichEdit Control(100, 500);
    E.DrawRichText(Control, 96, 96, 192, 144, 0, -1, Background);
    E.NewPage();
    bool Filled = false;
    for (const auto& Item : E.GetPageItem(0)->DocumentItems()) {
      const auto* Shape = dynamic_cast<const TdeShapeItem*>(Item.get());
      if (Shape == nullptr || Shape->Brush() == nullptr || Shape->Brush()->Color != platform::clRed) continue;
      const TdePoints& P = Shape->GetPoints();
      Filled = !P.empty() && P.front().X == 96 && P.front().Y == 96 && P[P.size() / 2].X == 192 &&
               P[P.size() / 2].Y == 144;
    }
    EXPECT_EQ(Filled, Background == platform::clRed);
    E.EndDoc();
  }

  TaggedEngine Idle;
  FakeRichEdit IdleControl(10, 5);
  Idle.DrawRichText(IdleControl, 0, 0, 1, 1, 0, -1, platform::clRed);
  EXPECT_TRUE(IdleControl.Calls.empty());
}

}  // namespace
}  // namespace de
