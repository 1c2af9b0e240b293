#include "platform/office/rich_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/device_context.h"
#include "platform/drawing/metafile_recorder.h"
#include "platform/runtime/stream.h"

namespace platform {
namespace {

struct TRecordedText {
  double X, Y;
  std::u16string Text;
  TFont Font;
};

// Keeps the text records of what is drawn.
class TTextRecorder : public TMetafileRecorder {
 public:
  TTextRecorder() : TMetafileRecorder(1000, 1000) {}
  bool TranslucentFills() const override { return true; }
  bool TranslucentStrokes() const override { return true; }
  bool FillPath(const PathData&, GdipFillMode, GdipARGB) override { return true; }
  bool StrokePath(const PathData&, const TRecordedPen&) override { return true; }
  bool SetClip(const RegionData&) override { return true; }
  bool DrawImage(cairo_surface_t*, const TPictureRect&) override { return true; }
  bool TextOut(double X, double Y, const std::u16string& Text, const TFont& Font) override {
    Texts.push_back({X, Y, Text, Font});
    return true;
  }
  std::string Finish() override { return {}; }

  std::vector<TRecordedText> Texts;
};

class RichEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    Control = TRichEdit::Create();
    ASSERT_NE(Control, nullptr);
    Device.Recorder = Recorder;
  }
  std::u16string Drawn() const {
    std::u16string all;
    for (const TRecordedText& t : Recorder->Texts) all += t.Text;
    return all;
  }

  std::unique_ptr<TRichEdit> Control;
  std::shared_ptr<TTextRecorder> Recorder = std::make_shared<TTextRecorder>();
  DeviceContext Device;
};

// Ten paragraphs "Line 0" to "Line 9" of 12 points (16 pixels, a line of
// about 19), in a rectangle one inch from the page's corner.
constexpr const char* kTenLines =
    "{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 Line 0\\par Line 1\\par Line 2\\par Line 3\\par Line 4\\par "
    "Line 5\\par Line 6\\par Line 7\\par Line 8\\par Line 9\\par}";

TEST_F(RichEdit, FormatsARangeIntoARectangleAndTellsWhereItStopped) {
  Control->Load(kTenLines);
  // Paragraph breaks count twice in the length, once in positions.
  EXPECT_EQ(Control->LineCount(), 10);
  EXPECT_EQ(Control->TextLength(), 10 * 6 + 9 * 2);
  // Three inches wide, one inch (96 pixels) high: four or five lines fit.
  const TRect rect{1440, 1440, 5760, 2880};
  const int32_t next = Control->FormatRange(&Device, rect, 0, -1);
  ASSERT_GT(next, 0);
  EXPECT_EQ(next % 7, 0) << "a page ends at the start of a paragraph";
  const size_t fitted = static_cast<size_t>(next / 7);
  ASSERT_EQ(Recorder->Texts.size(), fitted);
  for (size_t i = 0; i < fitted; ++i) {
    const TRecordedText& t = Recorder->Texts[i];
    EXPECT_EQ(t.Text, u"Line " + std::u16string(1, static_cast<char16_t>(u'0' + i)));
    EXPECT_DOUBLE_EQ(t.X, 96);
    EXPECT_GE(t.Y, 96);
    EXPECT_LE(t.Y + 16, 192);
    if (i > 0) {
      EXPECT_GT(t.Y, Recorder->Texts[i - 1].Y);
    }
  }
  // The rest starts at the rectangle's top again and ends the text.
  EXPECT_EQ(Control->FormatRange(&Device, rect, next, -1),
            2 * fitted >= 10 ? -1 : next + static_cast<int32_t>(fitted) * 7);
  EXPECT_DOUBLE_EQ(Recorder->Texts[fitted].Y, Recorder->Texts[0].Y);

  // A device that records nothing is measured alike.
  EXPECT_EQ(Control->FormatRange(nullptr, rect, 0, -1), next);
  // The end of a range ends the drawing, within a line too.
  Recorder->Texts.clear();
  EXPECT_EQ(Control->FormatRange(&Device, rect, 7, 17), -1);
  EXPECT_EQ(Drawn(), u"Line 1Lin");
  // A rectangle without area takes nothing; an empty range draws nothing.
  EXPECT_EQ(Control->FormatRange(&Device, TRect{1440, 1440, 1440, 2880}, 7, -1), 7);
  EXPECT_EQ(Control->FormatRange(&Device, rect, 9, 9), -1);
  EXPECT_EQ(Control->FormatRange(&Device, rect, 500, -1), -1);
  EXPECT_EQ(Drawn(), u"Line 1Lin");
}

TEST_F(RichEdit, WrapsLongParagraphsAndKeepsTheirFormats) {
  Control->Load(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}{\\f1 Liberation Serif;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}\\fs20 plain {\\b bold} {\\i italic} {\\cf1 red} {\\f1\\fs40 big}\\tab "
      "after\\par\\qc centred\\par\\pard\\tab tabbed\\par}");
  ASSERT_EQ(Control->FormatRange(&Device, TRect{0, 0, 14400, 14400}, 0, -1), -1);
  std::vector<std::u16string> drawn;
  for (const TRecordedText& t : Recorder->Texts) drawn.push_back(t.Text);
  // Blanks alone on a stretch are not drawn.
  EXPECT_EQ(drawn, (std::vector<std::u16string>{u"plain ", u"bold", u"italic", u"red", u"big", u"after", u"centred",
                                                u"tabbed"}));
  const auto& r = Recorder->Texts;
  EXPECT_EQ(r[0].Font.Name, "Liberation Sans");
  EXPECT_EQ(r[0].Font.Height(), -13);
  EXPECT_EQ(r[1].Font.Style, TFontStyles{TFontStyle::fsBold});
  EXPECT_EQ(r[2].Font.Style, TFontStyles{TFontStyle::fsItalic});
  EXPECT_EQ(r[3].Font.Color, clRed);
  EXPECT_EQ(r[4].Font.Name, "Liberation Serif");
  EXPECT_EQ(r[4].Font.Height(), -27);
  // One baseline: the small runs sit lower than the big one's top.
  EXPECT_GT(r[0].Y, r[4].Y);
  // A tab moves the text after it to the next half-inch stop.
  EXPECT_DOUBLE_EQ(std::fmod(r[5].X, 48), 0);
  EXPECT_GT(r[5].X, r[4].X);
  EXPECT_LT(r[5].X, r[4].X + 96);
  EXPECT_DOUBLE_EQ(r[7].X, 48);
  // Centred in ten inches.
  EXPECT_GT(r[6].X, 400);
  EXPECT_LT(r[6].X, 480);

  // In a narrow rectangle the first paragraph wraps: more lines, each from
  // the left edge.
  Recorder->Texts.clear();
  ASSERT_EQ(Control->FormatRange(&Device, TRect{1440, 0, 2160, 14400}, 0, -1), -1);
  std::u16string all;
  int32_t linesAtLeft = 0;
  for (const TRecordedText& t : Recorder->Texts) {
    all += t.Text;
    linesAtLeft += t.X == 96;
  }
  EXPECT_GE(linesAtLeft, 4);
  EXPECT_EQ(all, u"plain bolditalicredbigaftercentredtabbed");
}

TEST_F(RichEdit, LoadsFromTheStartOfAStreamOrFromAFile) {
  TMemoryStream stream;
  stream.WriteString("{\\rtf1 one\\par two}");
  // Read from its beginning, wherever the stream stands.
  ASSERT_TRUE(Control->LoadFromStream(stream));
  EXPECT_EQ(Control->LineCount(), 2);
  ASSERT_EQ(Control->FormatRange(&Device, TRect{0, 0, 14400, 14400}, 0, -1), -1);
  EXPECT_EQ(Drawn(), u"onetwo");
  // A source that cannot be read leaves the text as it was.
  EXPECT_FALSE(Control->LoadFromFile(u"/nonexistent/rich.rtf"));
  EXPECT_FALSE(Control->LoadFromFile(u"/"));
  EXPECT_EQ(Control->LineCount(), 2);
  // Text that is not RTF is plain text.
  TMemoryStream plain;
  plain.WriteString("caf\xE9\r\n{\\b x}\nend");
  ASSERT_TRUE(Control->LoadFromStream(plain));
  Recorder->Texts.clear();
  ASSERT_EQ(Control->FormatRange(&Device, TRect{0, 0, 14400, 14400}, 0, -1), -1);
  EXPECT_EQ(Drawn(), u"caf\u00E9{\\b x}end");
}

}  // namespace
}  // namespace platform
