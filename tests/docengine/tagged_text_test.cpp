#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docengine/bidi_reorder.h"
#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "docengine/platform_rich_edit.h"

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
  const TFontStyles bold{TFontStyle::fsBold};
  const TFontStyles underline{TFontStyle::fsUnderline};
  const struct {
    std::u16string Tagged;
    std::vector<TaggedRun> Runs;
  } cases[] = {
      {u"a<B>b</B>c", {{u"a", {}}, {u"b", bold}, {u"c", {}}}},
      // A line that begins with a tag begins with an empty run.
      {u"<B>x", {{u"", {}}, {u"x", bold}}},
      {u"<u>low</U>", {{u"", {}}, {u"low", underline}, {u"", {}}}},
      {u"<B><I>bi</I></B>",
       {{u"", {}},
        {u"", bold},
        {u"bi", TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}},
        {u"", bold},
        {u"", {}}}},
      {u"<S>s", {{u"", {}}, {u"s", TFontStyles{TFontStyle::fsStrikeOut}}}},
      // A slash escapes a bracket or a slash and vanishes before anything else.
      {u"/<a/>", {{u"<a>", {}}}},
      {u"a/b", {{u"ab", {}}}},
      {u"a//b", {{u"a/b", {}}}},
      {u"a/", {{u"a", {}}}},
      // An escaped slash escapes nothing further: the tag after it counts.
      {u"//<B>x", {{u"/", {}}, {u"x", bold}}},
      // A bracket that meets a blank or the end is no tag: its words stay text.
      {u"a <b c> d", {{u"a ", {}}, {u"b c d", {}}}},
      {u"a<B", {{u"a", {}}, {u"B", {}}}},
      {u"a<", {{u"a", {}}, {u"", {}}}},
      {u"<x>y", {{u"", {}}, {u"y", {}}}},
      {u"", {{u"", {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Tagged.begin(), c.Tagged.end()));
    TaggedEngine e;
    e.BeginDoc();
    e.SetNoSorting(true);
    e.HTMLTextOut(10, 20, c.Tagged);
    EXPECT_FALSE(e.NoSorting());
    ASSERT_EQ(e.Items().size(), c.Runs.size());
    double x = 10;
    for (size_t i = 0; i < c.Runs.size(); ++i) {
      const TdeTextItem& item = e.Text(i);
      ASSERT_EQ(item.Lines().Count(), 1);
      EXPECT_EQ(item.Lines().Strings(0), c.Runs[i].Text) << i;
      EXPECT_EQ(item.Font().Style, c.Runs[i].Style) << i;
      EXPECT_DOUBLE_EQ(item.X(), x) << i;
      EXPECT_DOUBLE_EQ(item.Y(), 20) << i;
      // An empty run takes 1 pixel, as an empty text measures.
      const double width = e.GetTextExtent(item.Lines().Strings(0), item.Font()).cx;
      if (c.Runs[i].Text.empty()) {
        EXPECT_EQ(width, 1);
      }
      x += width;
    }
    EXPECT_TRUE(e.Font().Style.Empty());
    e.EndDoc();
  }
}

TEST(HTMLTextOut, LeavesTheStylesAsTheTagsSayAndTheUnitAsItWas) {
  TaggedEngine e;
  e.SetMeasurementUnit(TdeUnitType::muInches);
  e.Page().SetLeftMargin(0.5);
  e.SetReferencePoint(TdeReferencePoint::rpMargin);
  e.BeginDoc();
  // A style the caller set and a tag closed stays off; one a tag opened and
  // left open is off again; one no tag named stays.
  e.Font().Style = TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic};
  e.HTMLTextOut(1, 2, u"</B>plain<U>under");
  EXPECT_EQ(e.Font().Style, TFontStyles{TFontStyle::fsItalic});
  EXPECT_EQ(e.MeasurementUnit(), TdeUnitType::muInches);
  ASSERT_EQ(e.Items().size(), 3u);
  EXPECT_DOUBLE_EQ(e.Text(0).X(), 48 + 96);
  EXPECT_DOUBLE_EQ(e.Text(0).Y(), 192);
  EXPECT_EQ(e.Text(2).Font().Style, (TFontStyles{TFontStyle::fsItalic, TFontStyle::fsUnderline}));
  // Outside the band nothing is recorded, and the styles are still restored.
  e.HTMLTextOut(-1, 0, u"<B>out");
  EXPECT_EQ(e.Items().size(), 3u);
  EXPECT_EQ(e.Font().Style, TFontStyles{TFontStyle::fsItalic});
  e.EndDoc();
  // Without a document nothing is recorded, and no style stays switched on.
  e.Font().Style = TFontStyles{TFontStyle::fsItalic};
  e.HTMLTextOut(1, 1, u"<B>idle");
  EXPECT_EQ(e.Font().Style, TFontStyles{TFontStyle::fsItalic});
}

TEST(HTMLTextOut, ReachableWithTheOtherNewOperationsThroughTheEngineInterface) {
  TaggedEngine e;
  IdeDocumentEngine& engine = e;
  engine.BeginDoc();
  engine.HTMLTextOut(1, 1, u"a<B>b");
  platform::TMemoryStream stream;
  stream.WriteString("bytes");
  engine.DrawImageStream(TdeRect{0, 0, 2, 2}, 1, 1, stream);
  platform::TMemoryStream empty;
  EXPECT_TRUE(engine.ExportRichText(empty, 0, 0, 1, 1, 0, -1, platform::clWhite));
  EXPECT_EQ(e.Items().size(), 3u);
  EXPECT_TRUE(engine.BackgroundImage().Empty());
  engine.EndDoc();
}

TEST(ReorderBiDiText, GivesVisualOrder) {
  // Hebrew letters alef ... he stand for any right-to-left text.
  const struct {
    std::u16string Logical, Visual;
  } cases[] = {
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
  for (const auto& c : cases) {
    EXPECT_EQ(ReorderBiDiText(c.Logical), c.Visual) << std::string(c.Visual.begin(), c.Visual.end());
    TaggedEngine e;
    std::u16string result = u"old";
    e.ReorderBiDiText(c.Logical, result);
    EXPECT_EQ(result, c.Visual);
  }
}

TEST(ReorderBiDiText, CharacterClasses) {
  for (const char16_t c : {u'\u0590', u'\u05FF', u'\u0600', u'\u06FF', u'\uFB1E', u'\uFDFF', u'\uFE70', u'\uFEFF'})
    EXPECT_TRUE(IsRightToLeftChar(c)) << int{c};
  for (const char16_t c : {u'\u058F', u'\u0700', u'\uFB1D', u'\uFE00', u'\uFE6F', u'a'})
    EXPECT_FALSE(IsRightToLeftChar(c)) << int{c};
  EXPECT_TRUE(IsDigitChar(u'0') && IsDigitChar(u'9'));
  EXPECT_FALSE(IsDigitChar(u'/') || IsDigitChar(u':') || IsDigitChar(u'\u0660'));
  for (const char16_t c : {u' ', u'/', u':', u'@', u'[', u'`', u'{', u'~'}) EXPECT_TRUE(IsPunctuationChar(c)) << int{c};
  for (const char16_t c : {u'\x1F', u'0', u'A', u'z', u'\x7F'}) EXPECT_FALSE(IsPunctuationChar(c)) << int{c};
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
  } cases[] = {
      {100, 500, {0}},
      {100, 40, {0, 40, 80}},
      // A control that makes no progress ends the flow.
      {100, 0, {0}},
  };
  for (const auto& c : cases) {
    TaggedEngine e;
    e.SetMeasurementUnit(TdeUnitType::muInches);
    e.BeginDoc();
    FakeRichEdit control(c.Length, c.Capacity);
    e.DrawRichText(control, 1, 2, 3, 2.5, 0, -1, platform::clWhite);
    EXPECT_EQ(control.Calls, c.Calls);
    EXPECT_EQ(e.PageCount(), static_cast<int32_t>(c.Calls.size()));
    EXPECT_EQ(control.Releases, static_cast<int32_t>(c.Calls.size()));
    EXPECT_EQ(control.LastRect.Left, 1440);
    EXPECT_EQ(control.LastRect.Top, 2880);
    EXPECT_EQ(control.LastRect.Right, 4320);
    EXPECT_EQ(control.LastRect.Bottom, 3600);
    e.EndDoc();
  }
  // A background other than white is filled behind the text: the page's
  // drawing then holds a red shape over the rectangle.
  for (const platform::TColor background : {platform::clRed, platform::clWhite}) {
    TaggedEngine e;
    e.BeginDoc();
    FakeRichEdit control(100, 500);
    e.DrawRichText(control, 96, 96, 192, 144, 0, -1, background);
    e.NewPage();
    bool filled = false;
    for (const auto& item : e.GetPageItem(0)->DocumentItems()) {
      const auto* shape = dynamic_cast<const TdeShapeItem*>(item.get());
      if (shape == nullptr || shape->Brush() == nullptr || shape->Brush()->Color != platform::clRed) continue;
      const TdePoints& p = shape->GetPoints();
      filled = !p.empty() && p.front().X == 96 && p.front().Y == 96 && p[p.size() / 2].X == 192 &&
               p[p.size() / 2].Y == 144;
    }
    EXPECT_EQ(filled, background == platform::clRed);
    e.EndDoc();
  }

  TaggedEngine idle;
  FakeRichEdit idleControl(10, 5);
  idle.DrawRichText(idleControl, 0, 0, 1, 1, 0, -1, platform::clRed);
  EXPECT_TRUE(idleControl.Calls.empty());
}

}  // namespace
}  // namespace de
