#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "docengine/doc_settings.h"
#include "docengine/items.h"
#include "docengine/rtf_demo.h"
#include "docengine/rtf_engine.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/png_codec.h"
#include "platform/drawing/emf_format.h"
#include "rtf_test_engine.h"
#include "tests/support/emf_builder.h"

namespace de {
namespace {

platform::Bitmap Filled(int32_t Width, int32_t Height, platform::TColor Color) {
  platform::Bitmap b;
  std::string error;
  b.SetSize(Width, Height, platform::TPixelFormat::pf24bit, error);
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) b.SetPixel(x, y, Color);
  return b;
}

platform::Graphic PNGGraphic(int32_t Width, int32_t Height) {
  std::string bytes, error;
  platform::EncodePNG(Filled(Width, Height, platform::clRed), bytes, error);
  platform::Graphic g;
  g.LoadFromBytes(bytes, error);
  return g;
}

std::string Hex(const std::string& Bytes) {
  std::string out;
  char buffer[3];
  for (const char c : Bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<uint8_t>(c));
    out += buffer;
  }
  return out;
}

// The test writer stretching pictures to their boxes, its document begun.
class PictureEngine : public RTFTestEngine {
 public:
  PictureEngine() {
    ImageSettings().Stretch = true;
    BeginDoc();
  }
  ~PictureEngine() override { FinishDocument(); }

  TdeImageItem& Place(const TdeRect& R, const platform::Graphic& G) {
    DrawImage(R, G);
    return dynamic_cast<TdeImageItem&>(*GetPageItem(0)->DocumentItems().back());
  }
};

TEST(RTFPictures, JPEGAndPNGHeadersAndHexData) {
  PictureEngine e;
  TdeImageItem& item = e.Place(TdeRect{96, 96, 100, 98}, PNGGraphic(2, 1));
  item.Settings().JPEGQuality = 80;
  std::string jpeg, png, error;
  // A bitmap without a resolution of its own is written at the screen's.
  ASSERT_TRUE(platform::EncodeJPEG(Filled(4, 2, platform::clRed), 80, 96, jpeg, error));
  EXPECT_EQ(e.WritePicture(item),
            "\\jpegblip\\picw60\\pich30\\picscalex100\\picscaley100\\picbmp\\picbpp4 " + Hex(jpeg));

  item.Settings().SetOutputImageFormat(TdeOutputImageFormat::ifPNG);
  const std::string picture = e.WritePicture(item);
  const std::string head = "\\pngblip\\picw60\\pich30\\picscalex100\\picscaley100\\picbmp\\picbpp4 ";
  ASSERT_EQ(picture.substr(0, head.size()), head);
  EXPECT_EQ(picture.substr(head.size()), Hex(e.BitmapToPNGStream(Filled(4, 2, platform::clRed), 0xFFFFFF)->Data()));

  // Twice the source resolution halves the described size and doubles the scale.
  item.Settings().SetSourceDPI(192);
  EXPECT_EQ(e.WritePicture(item).rfind("\\pngblip\\picw30\\pich15\\picscalex200\\picscaley200\\picbmp", 0), 0u);
}

TEST(RTFPictures, BinaryDataAndTheMetafileWrapping) {
  PictureEngine e;
  TdeImageItem& item = e.Place(TdeRect{0, 0, 4, 2}, PNGGraphic(4, 2));
  e.Preferences().SetGraphicDataInBinary(true);
  std::string jpeg, error;
  platform::EncodeJPEG(Filled(4, 2, platform::clRed), 100, 96, jpeg, error);
  EXPECT_EQ(e.WritePicture(item), "\\jpegblip\\picw60\\pich30\\picscalex100\\picscaley100\\picbmp\\picbpp4 \\bin" +
                                      std::to_string(jpeg.size()) + " " + jpeg);

  // The bitmap form stays hexadecimal and ends with the end record.
  item.Settings().SetOutputImageFormat(TdeOutputImageFormat::ifBMP);
  const std::string wmf = e.WritePicture(item);
  EXPECT_EQ(wmf.rfind("\\wmetafile8\\picw60\\pich30\\picscalex100\\picscaley100\\picbmp\\picbpp4 010009000003", 0), 0u);
  EXPECT_EQ(wmf.substr(wmf.size() - 12), "030000000000");

  // A 1078-byte BMP file: A = 546 words, total 582.
  platform::Bitmap small;
  small.SetSize(16, 16, platform::TPixelFormat::pf32bit, error);
  ASSERT_EQ(small.SaveToBMP().size(), 1078u);
  platform::TMemoryStream stream;
  const std::u16string header = e.BitmapToWMF(stream, small);
  EXPECT_EQ(header.substr(0, 32), u"01000900000346020000000022020000");
  EXPECT_EQ(stream.GetPosition(), 14);
  EXPECT_EQ(header.substr(header.size() - 2), u"\r\n");
}

TEST(RTFPictures, FrameShadingAndFormats) {
  PictureEngine e;
  TdeFrame frame;
  frame.IsTop = true;
  frame.IsLeft = frame.IsRight = frame.IsBottom = false;
  platform::TPen pen;
  pen.Style = platform::TPenStyle::psDot;
  const std::u16string border = e.FrameBorderToRTF(pen, &frame);
  EXPECT_EQ(border.rfind(u"\\brdrt\\brdrdot\\brdrw15\\brdrcf", 0), 0u);
  frame.IsTop = false;
  EXPECT_EQ(e.FrameBorderToRTF(pen, &frame), u"");
  pen.Style = platform::TPenStyle::psClear;
  EXPECT_EQ(e.FrameBorderToRTF(pen, nullptr), u"");
  platform::TBrush brush;
  EXPECT_EQ(e.ParaShadingToRTF(brush).rfind(u"\\shading10000\\cfpat", 0), 0u);
  brush.Style = platform::TBrushStyle::bsClear;
  EXPECT_EQ(e.ParaShadingToRTF(brush), u"");

  EXPECT_THROW(e.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifGIF), ExInvalidImageFormat);
  EXPECT_EQ(e.ImageSettings().OutputImageFormat(), TdeOutputImageFormat::ifJPEG);
  std::u16string message;
  EXPECT_FALSE(e.IsImageFormatSupported(TdeOutputImageFormat::ifCCITT4, message));
  EXPECT_EQ(message, u"The RTF Engine does not support this format");
  EXPECT_TRUE(e.IsImageFormatSupported(TdeOutputImageFormat::ifPNG, message));
}

// True when every group opens before it closes and all are closed.
bool BracesBalance(const std::string& Text) {
  int depth = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\\') {
      ++i;
    } else if (Text[i] == '{') {
      ++depth;
    } else if (Text[i] == '}' && --depth < 0) {
      return false;
    }
  }
  return depth == 0;
}

std::string Masked(std::string Text) {
  Text = std::regex_replace(Text, std::regex(R"(\{\\creatim[^}]*\})"), "{\\creatim}");
  return std::regex_replace(Text, std::regex(R"(\{\\doccomm Docovia [^}]*\})"), "{\\doccomm Docovia}");
}

TEST(RTFPictures, PictureThatCannotBeReadBackIsLeftOutWithAWarning) {
  RTFTestEngine e;
  e.BeginDoc();
  e.TextOut(10, 10, u"Kept");
  // Taller than any bitmap the drawing layer makes.
  e.DrawImage(TdeRect{10, 40, 30, 400}, PNGGraphic(1, 40000));
  e.DrawImage(TdeRect{40, 40, 44, 42}, PNGGraphic(2, 1));
  ASSERT_NO_THROW(e.EndDoc());
  const std::string& rtf = e.Out.Data();
  EXPECT_NE(rtf.find("Kept"), std::string::npos);
  EXPECT_EQ(rtf.find("{\\pict"), rtf.rfind("{\\pict"));
  EXPECT_NE(rtf.find("\\absw60\\absh30"), std::string::npos);
  EXPECT_EQ(e.Warnings(), (std::vector<std::string>{"page 1: a picture was left out (Unknown Graphics format)"}));
  // A new document starts without them.
  e.BeginDoc();
  EXPECT_TRUE(e.Warnings().empty());
  e.EndDoc();
}

TEST(RTFPictures, MadeWhenRecordedAndWrittenTheSameWhetherKeptOrNot) {
  // A bitmap picture of 150 x 100 pixels is some 45 kB of data: its
  // hexadecimal text is written in several pieces.
  std::string expected;
  for (const bool keepAsResource : {true, false}) {
    SCOPED_TRACE(keepAsResource);
    PictureEngine e;
    e.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifBMP);
    e.Preferences().SetUseImagesAsResources(keepAsResource);
    TdeImageItem& item = e.Place(TdeRect{10, 10, 160, 110}, PNGGraphic(150, 100));
    EXPECT_NE(item.Prepared(), nullptr);
    // A picture drawn for one item is not held once that item's picture is made.
    EXPECT_EQ(e.GetImageResource(item.IndexNo()) != nullptr, keepAsResource);
    if (keepAsResource) expected = "{\\pict" + e.WritePicture(item) + "}\\par}";
    e.EndDoc();
    ASSERT_GT(expected.size(), 90000u);
    EXPECT_NE(e.Out.Data().find(expected), std::string::npos);
  }
}

// Pages written one by one free the pictures drawn for them, yet the file is
// the one written while every picture is kept: the stamp's picture, made by
// metafile playback, is written with every page, and the cell pictures of a
// table with the page their row is on.
TEST(RTFPictures, PagesWrittenOneByOneWriteWhatKeptPicturesWrite) {
  platform::TMetafile transfer;
  transfer.SetData(testsupport::EmfBuilder()
                       .AddWithDib(platform::EMR_STRETCHBLT, testsupport::BitBltParams(10, 10, 20, 20, 0x00CC0020),
                                   testsupport::Words({2, 2}), testsupport::SolidDib(2, 2, 0x0000FF))
                       .Build());
  std::string kept;
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    RTFTestEngine e;
    e.UseBareLetterPage();
    e.Preferences().SetProcessAfterEachPage(true);
    e.Preferences().SetUseImagesAsResources(keep);
    e.TableSettings().SetColumnWidth(100);
    e.BeginDoc();
    e.BeginStamp();
    e.PlayMetafile(transfer);
    e.EndStamp();
    e.DrawImage(TdeRect{-1, 0, 1, 1}, PNGGraphic(2, 2));
    e.BeginTable(0, 0, 1);
    for (int row = 0; row < 2; ++row) {
      e.NewRow(600);
      e.DrawImage(0, 5.0, 4.0, PNGGraphic(5, 4));
    }
    e.EndTable();
    e.NewPage();
    e.EndDoc();
    EXPECT_TRUE(e.Warnings().empty());
    if (keep) {
      kept = Masked(e.Out.Data());
    } else {
      EXPECT_EQ(Masked(e.Out.Data()), kept);
    }
  }
  // The stamp on each of three pages, a cell picture on each of the table's two.
  EXPECT_EQ(Count(kept, "\\sectd\\pgwsxn"), 3u);
  EXPECT_EQ(Count(kept, "{\\pict"), 5u);
  EXPECT_EQ(Count(kept, "{\\pict\\jpegblip\\picw75\\pich60"), 2u);
}

TEST(RTFPictures, PicturesGivenAsStreamsAreWrittenLikeOthers) {
  PictureEngine e;
  e.DrawGraphicStream(TdeRect{96, 96, 100, 98}, PNGGraphic(2, 1));
  platform::TMemoryStream unknown;
  unknown.WriteString("not a picture");
  e.DrawImageStream(TdeRect{0, 0, 5, 5}, 1, 1, unknown);
  e.EndDoc();
  EXPECT_NE(e.Out.Data().find("{\\pard\\pvpg\\phpg\\absw60\\absh30\\posx1440\\posy1440\\overlay"), std::string::npos);
  EXPECT_NE(e.Out.Data().find("{\\pict\\jpegblip\\picw60\\pich30\\picscalex100\\picscaley100"), std::string::npos);
  // Bytes that hold no picture are left out with a warning, not the document.
  ASSERT_EQ(e.Warnings().size(), 1u);
  EXPECT_NE(e.Warnings()[0].find("a picture was left out"), std::string::npos);
}

TEST(RTFPictures, EveryImageFormOfTheInterfaceReachesTheFile) {
  RTFTestEngine e;
  e.UseBareLetterPage();
  IdeDocumentEngine& d = e;  // a caller that knows no output format
  d.ImageSettings().Stretch = true;
  d.TableSettings().AutoAdjustColumnWidth = true;
  d.BeginDoc();
  d.DrawImage(96.0, 96.0, PNGGraphic(2, 1));
  d.DrawImage(TdeRect{192, 192, 196, 194}, PNGGraphic(2, 1));
  const int32_t resource = d.AddImageAsResource(PNGGraphic(3, 3));
  EXPECT_EQ(resource, e.ImageResourceCount() - 1);
  d.DrawImage(TdeRect{288, 288, 291, 291}, resource);
  d.BeginTable(0, 480, 2);
  d.NewRow(20);
  d.DrawImage(1, 5.0, 4.0, PNGGraphic(5, 4));
  d.EndTable();
  d.EndDoc();
  const std::string& out = e.Out.Data();
  // Each with the brush's shading, then its picture.
  EXPECT_NE(out.find("\\absw30\\absh15\\posx1440\\posy1440\\overlay\\shading10000\\cfpat2{\\pict"), std::string::npos)
      << "at a position";
  EXPECT_NE(out.find("\\absw60\\absh30\\posx2880\\posy2880\\overlay\\shading10000\\cfpat2{\\pict"), std::string::npos)
      << "in a rectangle";
  // A resource is written where it is drawn, and only there.
  EXPECT_NE(out.find("\\absw45\\absh45\\posx4320\\posy4320\\overlay\\shading10000\\cfpat2{\\pict"), std::string::npos);
  EXPECT_EQ(Count(out, "\\picw45\\pich45"), 1u);
  const size_t cell = out.find("\\intbl{\\pict\\jpegblip\\picw75\\pich60");
  ASSERT_NE(cell, std::string::npos) << "in a table cell";
  EXPECT_LT(out.find("}\\cell ", cell), out.find("\\row", cell));
  EXPECT_EQ(Count(out, "{\\pict"), 4u);
}

TEST(RTFPictures, PicturesHeldAsPixelsAreWrittenAsTheirBMPFilesAre) {
  // A picture handed over as its pixels writes the very bytes its BMP file
  // does: at its own size or not, stretched or placed, opaque or with alpha,
  // as JPEG and as PNG.
  for (const platform::TPixelFormat format : {platform::TPixelFormat::pf24bit, platform::TPixelFormat::pf32bit}) {
    platform::Bitmap picture;
    std::string error;
    ASSERT_TRUE(picture.SetSize(37, 23, format, error));
    for (int32_t y = 0; y < 23; ++y)
      for (int32_t x = 0; x < 37; ++x)
        picture.SetPixel(x, y, platform::RGB(static_cast<uint8_t>(7 * x), static_cast<uint8_t>(11 * y), 90),
                         static_cast<uint8_t>(255 - x));
    picture.XPelsPerMeter = picture.YPelsPerMeter = 5906;
    const auto shared = std::make_shared<const platform::Bitmap>(picture);
    for (const TdeRect& r : {TdeRect{10, 10, 47, 33}, TdeRect{10, 10, 30, 60}}) {
      for (const bool stretch : {true, false}) {
        for (const TdeOutputImageFormat out : {TdeOutputImageFormat::ifJPEG, TdeOutputImageFormat::ifPNG}) {
          std::string written[2];
          for (const bool held : {false, true}) {
            PictureEngine e;
            e.ImageSettings().Stretch = stretch;
            e.ImageSettings().SetOutputImageFormat(out);
            e.Preferences().SetUseImagesAsResources(true);
            platform::Graphic g;
            ASSERT_TRUE(held ? g.LoadFromBitmap(shared, error) : g.LoadFromBytes(picture.SaveToBMP(), error));
            written[held] = e.WritePicture(e.Place(r, g));
          }
          EXPECT_FALSE(written[0].empty());
          EXPECT_TRUE(written[0] == written[1]) << picture.BitsPerPixel() << " bits, " << r.Right - r.Left << " wide, "
                                                << stretch << " " << static_cast<int>(out);
        }
      }
    }
  }
}

// The writer keeps the picture it made last: a picture of other bytes, at
// another size or in another format must still be made anew, each written
// as a writer that never saw the others writes it.
TEST(RTFPictures, ARepeatedPictureIsWrittenAsAFreshWriterWritesIt) {
  const auto graphicOf = [](platform::TColor Color) {
    std::string bytes, error;
    platform::EncodePNG(Filled(4, 2, Color), bytes, error);
    platform::Graphic g;
    g.LoadFromBytes(bytes, error);
    return g;
  };
  const struct {
    platform::TColor Color;
    TdeRect Box;
    TdeOutputImageFormat Format;
  } cases[] = {
      {platform::clRed, {0, 0, 8, 4}, TdeOutputImageFormat::ifPNG},
      {platform::clRed, {20, 20, 28, 24}, TdeOutputImageFormat::ifPNG},
      {platform::clBlue, {0, 0, 8, 4}, TdeOutputImageFormat::ifPNG},
      {platform::clBlue, {0, 0, 12, 4}, TdeOutputImageFormat::ifPNG},
      {platform::clBlue, {0, 0, 12, 4}, TdeOutputImageFormat::ifJPEG},
      {platform::clRed, {0, 0, 8, 4}, TdeOutputImageFormat::ifPNG},
  };
  PictureEngine shared;
  std::vector<std::string> written;
  for (const auto& c : cases) {
    shared.ImageSettings().SetOutputImageFormat(c.Format);
    written.push_back(shared.WritePicture(shared.Place(c.Box, graphicOf(c.Color))));
    PictureEngine fresh;
    fresh.ImageSettings().SetOutputImageFormat(c.Format);
    EXPECT_EQ(written.back(), fresh.WritePicture(fresh.Place(c.Box, graphicOf(c.Color)))) << written.size();
  }
  // Equal bytes at the same size, loaded apart, give the same picture; the
  // colour, size and format each change it.
  EXPECT_EQ(written[0], written[1]);
  EXPECT_EQ(written[0], written[5]);
  EXPECT_NE(written[0], written[2]);
  EXPECT_NE(written[2], written[3]);
  EXPECT_NE(written[3], written[4]);
}

TEST(RTFBackground, PlacedByItsDisplayTypeInTheFirstPagesHeader) {
  using T = TdeBackgroundDisplayType;
  // An 800 x 1000 pixel page and a 100 x 50 pixel picture.
  const struct {
    T Type;
    const char* Position;
  } cases[] = {
      {T::dtTopLeft, "\\posx0\\posy0"},
      {T::dtTopCenter, "\\posx5250\\posy0"},
      {T::dtTopRight, "\\posx10500\\posy0"},
      {T::dtCenterLeft, "\\posx0\\posy7125"},
      {T::dtCenter, "\\posx5250\\posy7125"},
      {T::dtCenterRight, "\\posx10500\\posy7125"},
      {T::dtBottomLeft, "\\posx0\\posy14250"},
      {T::dtBottomCenter, "\\posx5250\\posy14250"},
      {T::dtBottomRight, "\\posx10500\\posy14250"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Position);
    RTFTestEngine e;
    e.Page().SetPaperSize(TdePaperSize::Custom);
    e.Page().SetWidth(800);
    e.Page().SetHeight(1000);
    e.SetBackgroundImage(PNGGraphic(100, 50));
    e.SetBackgroundImageDisplayType(c.Type);
    e.BeginDoc();
    e.NewPage();
    e.EndDoc();
    const std::string& out = e.Out.Data();
    const std::string expected = std::string("{\\header {\\pard\\pvpg\\phpg") + c.Position +
                                 "\\overlay{\\pict\\jpegblip\\picw1500\\pich750\\picbmp\\picbpp4 FFD8FF";
    const size_t at = out.find(expected);
    ASSERT_NE(at, std::string::npos);
    // In the first section only.
    EXPECT_LT(at, out.find("\\sect "));
    EXPECT_EQ(out.find("{\\header", at + 1), std::string::npos);
  }
  RTFTestEngine plain;
  plain.BeginDoc();
  plain.EndDoc();
  EXPECT_EQ(plain.Out.Data().find("{\\header"), std::string::npos);
}

TEST(RTFBackground, TiledIsRefusedOnEveryPath) {
  using T = TdeBackgroundDisplayType;
  using Path = std::function<void(RTFTestEngine&, TdeDocSettings&)>;
  const std::vector<std::pair<const char*, Path>> paths = {
      {"the writer's own setter",
       [](RTFTestEngine& E, TdeDocSettings&) { E.SetBackgroundImageDisplayType(T::dtTile); }},
      {"the interface",
       [](RTFTestEngine& E, TdeDocSettings&) {
         static_cast<IdeDocumentEngine&>(E).SetBackgroundDisplayType(T::dtTile);
       }},
      {"the settings component", [](RTFTestEngine&, TdeDocSettings& S) { S.SetBackgroundImageDisplayType(T::dtTile); }},
      {"joining a settings component that tiles",
       [](RTFTestEngine& E, TdeDocSettings& S) {
         E.SetSettings(nullptr);
         S.SetBackgroundImageDisplayType(T::dtTile);
         E.SetSettings(&S);
       }},
  };
  for (const auto& [name, refused] : paths) {
    SCOPED_TRACE(name);
    // The component holds what the test writer needs, so that joining it
    // changes nothing but the display type.
    TdeDocSettings s;
    s.SetMeasurementUnit(TdeUnitType::muPixels);
    s.Preferences().SetShowSetupDialog(false);
    s.Preferences().SetOpenAfterCreate(false);
    s.Preferences().SetOutputToUserStream(true);
    s.Page().SetPaperSize(TdePaperSize::Custom);
    s.Page().SetWidth(800);
    s.Page().SetHeight(1000);
    TdeCustomDocumentEngine plain;  // a format that can tile
    plain.SetSettings(&s);
    RTFTestEngine e;
    e.SetSettings(&s);
    e.SetBackgroundImage(PNGGraphic(100, 50));
    s.SetBackgroundImageDisplayType(T::dtBottomRight);
    ASSERT_EQ(e.BackgroundDisplayType(), T::dtBottomRight);

    try {
      refused(e, s);
      ADD_FAILURE() << "dtTile was taken";
    } catch (const ExUnsupportedBackgroundDisplayType& why) {
      EXPECT_STREQ(why.what(), "Unsupported Background Display Type ");
    }
    EXPECT_EQ(e.BackgroundDisplayType(), T::dtBottomRight);
    // A refusal changes nothing else: the engine that can tile still follows
    // the component, and the writer is registered exactly when it says so.
    EXPECT_EQ(plain.BackgroundDisplayType(), s.BackgroundImageDisplayType());
    EXPECT_EQ(e.Settings() == &s, std::count(s.Engines().begin(), s.Engines().end(), &e) == 1);
    e.BeginDoc();
    e.EndDoc();
    EXPECT_NE(e.Out.Data().find("{\\header {\\pard\\pvpg\\phpg\\posx10500\\posy14250\\overlay{\\pict"),
              std::string::npos);
  }
}

TEST(RTFDemo, MatchesTheGoldenFiles) {
  EXPECT_FALSE(BracesBalance("{\\rtf1}}{"));
  for (const auto& [layout, name] : {std::pair{TdeRTFEncodingType::etPositionalAccuracy, "/rtfdemo.rtf"},
                                     std::pair{TdeRTFEncodingType::etEaseOfEditing, "/rtfdemo_ease.rtf"}}) {
    platform::TMemoryStream out;
    TdeRTFEngine engine;
    engine.Preferences().SetOutputToUserStream(true);
    engine.SetUserStream(&out);
    engine.SetDocumentEncodingType(layout);
    WriteDemoDocument(engine);
    const std::string actual = Masked(out.Data());
    EXPECT_TRUE(BracesBalance(actual)) << name;
    std::ifstream file(std::string(DOCOVIA_TEST_DATA) + name, std::ios::binary);
    ASSERT_TRUE(file) << "missing golden file " << name;
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(actual, golden.str()) << name;
  }
}

}  // namespace
}  // namespace de
