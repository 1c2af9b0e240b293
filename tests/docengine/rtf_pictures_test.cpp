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
#include "rtf_test_engine.h"

namespace de {
namespace {

platform::Bitmap Filled(int32_t Width, int32_t Height, platform::TColor Color) {
  platform::Bitmap B;
  std::string Error;
  B.SetSize(Width, Height, platform::TPixelFormat::pf24bit, Error);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) B.SetPixel(X, Y, Color);
  return B;
}

platform::Graphic PNGGraphic(int32_t Width, int32_t Height) {
  std::string Bytes, Error;
  platform::EncodePNG(Filled(Width, Height, platform::clRed), Bytes, Error);
  platform::Graphic G;
  G.LoadFromBytes(Bytes, Error);
  return G;
}

std::string Hex(const std::string& Bytes) {
  std::string Out;
  char Buffer[3];
  for (const char C : Bytes) {
    std::snprintf(Buffer, sizeof Buffer, "%02X", static_cast<uint8_t>(C));
    Out += Buffer;
  }
  return Out;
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
  PictureEngine E;
  TdeImageItem& Item = E.Place(TdeRect{96, 96, 100, 98}, PNGGraphic(2, 1));
  Item.Settings().JPEGQuality = 80;
  std::string JPEG, PNG, Error;
  // A bitmap without a resolution of its own is written at the screen's.
  ASSERT_TRUE(platform::EncodeJPEG(Filled(4, 2, platform::clRed), 80, 96, JPEG, Error));
  EXPECT_EQ(E.WritePicture(Item),
            "\\jpegblip\\picw60\\pich30\\picscalex100\\picscaley100\\picbmp\\picbpp4 " + Hex(JPEG));

  Item.Settings().SetOutputImageFormat(TdeOutputImageFormat::ifPNG);
  const std::string Picture = E.WritePicture(Item);
  const std::string Head = "\\pngblip\\picw60\\pich30\\picscalex100\\picscaley100\\picbmp\\picbpp4 ";
  ASSERT_EQ(Picture.substr(0, Head.size()), Head);
  EXPECT_EQ(Picture.substr(Head.size()), Hex(E.BitmapToPNGStream(Filled(4, 2, platform::clRed), 0xFFFFFF)->Data()));

  // Twice the source resolution halves the described size and doubles the scale.
  Item.Settings().SetSourceDPI(192);
  EXPECT_EQ(E.WritePicture(Item).rfind("\\pngblip\\picw30\\pich15\\picscalex200\\picscaley200\\picbmp", 0), 0u);
}

TEST(RTFPictures, BinaryDataAndTheMetafileWrapping) {
  PictureEngine E;
  TdeImageItem& Item = E.Place(TdeRect{0, 0, 4, 2}, PNGGraphic(4, 2));
  E.Preferences().SetGraphicDataInBinary(true);
  std::string JPEG, Error;
  platform::EncodeJPEG(Filled(4, 2, platform::clRed), 100, 96, JPEG, Error);
  EXPECT_EQ(E.WritePicture(Item), "\\jpegblip\\picw60\\pich30\\picscalex100\\picscaley100\\picbmp\\picbpp4 \\bin" +
                                      std::to_string(JPEG.size()) + " " + JPEG);

  // The bitmap form stays hexadecimal and ends with the end record.
  Item.Settings().SetOutputImageFormat(TdeOutputImageFormat::ifBMP);
  const std::string WMF = E.WritePicture(Item);
  EXPECT_EQ(WMF.rfind("\\wmetafile8\\picw60\\pich30\\picscalex100\\picscaley100\\picbmp\\picbpp4 010009000003", 0), 0u);
  EXPECT_EQ(WMF.substr(WMF.size() - 12), "030000000000");

  // A 1078-byte BMP file: A = 546 words, total 582.
  platform::Bitmap Small;
  Small.SetSize(16, 16, platform::TPixelFormat::pf32bit, Error);
  ASSERT_EQ(Small.SaveToBMP().size(), 1078u);
  platform::TMemoryStream Stream;
  const std::u16string Header = E.BitmapToWMF(Stream, Small);
  EXPECT_EQ(Header.substr(0, 32), u"01000900000346020000000022020000");
  EXPECT_EQ(Stream.GetPosition(), 14);
  EXPECT_EQ(Header.substr(Header.size() - 2), u"\r\n");
}

TEST(RTFPictures, FrameShadingAndFormats) {
  PictureEngine E;
  TdeFrame Frame;
  Frame.IsTop = true;
  Frame.IsLeft = Frame.IsRight = Frame.IsBottom = false;
  platform::TPen Pen;
  Pen.Style = platform::TPenStyle::psDot;
  const std::u16string Border = E.FrameBorderToRTF(Pen, &Frame);
  EXPECT_EQ(Border.rfind(u"\\brdrt\\brdrdot\\brdrw15\\brdrcf", 0), 0u);
  Frame.IsTop = false;
  EXPECT_EQ(E.FrameBorderToRTF(Pen, &Frame), u"");
  Pen.Style = platform::TPenStyle::psClear;
  EXPECT_EQ(E.FrameBorderToRTF(Pen, nullptr), u"");
  platform::TBrush Brush;
  EXPECT_EQ(E.ParaShadingToRTF(Brush).rfind(u"\\shading10000\\cfpat", 0), 0u);
  Brush.Style = platform::TBrushStyle::bsClear;
  EXPECT_EQ(E.ParaShadingToRTF(Brush), u"");

  EXPECT_THROW(E.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifGIF), ExInvalidImageFormat);
  EXPECT_EQ(E.ImageSettings().OutputImageFormat(), TdeOutputImageFormat::ifJPEG);
  std::u16string Message;
  EXPECT_FALSE(E.IsImageFormatSupported(TdeOutputImageFormat::ifCCITT4, Message));
  EXPECT_EQ(Message, u"The RTF Engine does not support this format");
  EXPECT_TRUE(E.IsImageFormatSupported(TdeOutputImageFormat::ifPNG, Message));
}

// True when every group opens before it closes and all are closed.
bool BracesBalance(const std::string& Text) {
  int Depth = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\\') {
      ++I;
    } else if (Text[I] == '{') {
      ++Depth;
    } else if (Text[I] == '}' && --Depth < 0) {
      return false;
    }
  }
  return Depth == 0;
}

std::string Masked(std::string Text) {
  Text = std::regex_replace(Text, std::regex(R"(\{\\creatim[^}]*\})"), "{\\creatim}");
  return std::regex_replace(Text, std::regex(R"(\{\\doccomm Docovia [^}]*\})"), "{\\doccomm Docovia}");
}

TEST(RTFPictures, PictureThatCannotBeReadBackIsLeftOutWithAWarning) {
  RTFTestEngine E;
  E.BeginDoc();
  E.TextOut(10, 10, u"Kept");
  // Taller than any bitmap the drawing layer makes.
  E.DrawImage(TdeRect{10, 40, 30, 400}, PNGGraphic(1, 40000));
  E.DrawImage(TdeRect{40, 40, 44, 42}, PNGGraphic(2, 1));
  ASSERT_NO_THROW(E.EndDoc());
  const std::string& Rtf = E.Out.Data();
  EXPECT_NE(Rtf.find("Kept"), std::string::npos);
  EXPECT_EQ(Rtf.find("{\\pict"), Rtf.rfind("{\\pict"));
  EXPECT_NE(Rtf.find("\\absw60\\absh30"), std::string::npos);
  EXPECT_EQ(E.Warnings(), (std::vector<std::string>{"page 1: a picture was left out (Unknown Graphics format)"}));
  // A new document starts without them.
  E.BeginDoc();
  EXPECT_TRUE(E.Warnings().empty());
  E.EndDoc();
}

TEST(RTFPictures, MadeWhenRecordedAndWrittenTheSameWhetherKeptOrNot) {
  // A bitmap picture of 150 x 100 pixels is some 45 kB of data: its
  // hexadecimal text is written in several pieces.
  std::string Expected;
  for (const bool KeepAsResource : {true, false}) {
    SCOPED_TRACE(KeepAsResource);
    PictureEngine E;
    E.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifBMP);
    E.Preferences().SetUseImagesAsResources(KeepAsResource);
    TdeImageItem& Item = E.Place(TdeRect{10, 10, 160, 110}, PNGGraphic(150, 100));
    EXPECT_NE(Item.Prepared(), nullptr);
    // A picture drawn for one item is not held once that item's picture is made.
    EXPECT_EQ(E.ImageResource(Item.IndexNo()) != nullptr, KeepAsResource);
    if (KeepAsResource) Expected = "{\\pict" + E.WritePicture(Item) + "}\\par}";
    E.EndDoc();
    ASSERT_GT(Expected.size(), 90000u);
    EXPECT_NE(E.Out.Data().find(Expected), std::string::npos);
  }
}

TEST(RTFPictures, PicturesGivenAsStreamsAreWrittenLikeOthers) {
  PictureEngine E;
  E.DrawGraphicStream(TdeRect{96, 96, 100, 98}, PNGGraphic(2, 1));
  platform::TMemoryStream Unknown;
  Unknown.WriteString("not a picture");
  E.DrawImageStream(TdeRect{0, 0, 5, 5}, 1, 1, Unknown);
  E.EndDoc();
  EXPECT_NE(E.Out.Data().find("{\\pard\\pvpg\\phpg\\absw60\\absh30\\posx1440\\posy1440\\overlay"), std::string::npos);
  EXPECT_NE(E.Out.Data().find("{\\pict\\jpegblip\\picw60\\pich30\\picscalex100\\picscaley100"), std::string::npos);
  // Bytes that hold no picture are left out with a warning, not the document.
  ASSERT_EQ(E.Warnings().size(), 1u);
  EXPECT_NE(E.Warnings()[0].find("a picture was left out"), std::string::npos);
}

TEST(RTFPictures, EveryImageFormOfTheInterfaceReachesTheFile) {
  RTFTestEngine E;
  E.UseBareLetterPage();
  IdeDocumentEngine& D = E;  // a caller that knows no output format
  D.ImageSettings().Stretch = true;
  D.TableSettings().AutoAdjustColumnWidth = true;
  D.BeginDoc();
  D.DrawImage(96.0, 96.0, PNGGraphic(2, 1));
  D.DrawImage(TdeRect{192, 192, 196, 194}, PNGGraphic(2, 1));
  const int32_t Resource = D.AddImageAsResource(PNGGraphic(3, 3));
  EXPECT_EQ(Resource, E.ImageResourceCount() - 1);
  D.DrawImage(TdeRect{288, 288, 291, 291}, Resource);
  D.BeginTable(0, 480, 2);
  D.NewRow(20);
  D.DrawImage(1, 5.0, 4.0, PNGGraphic(5, 4));
  D.EndTable();
  D.EndDoc();
  const std::string& Out = E.Out.Data();
  // Each with the brush's shading, then its picture.
  EXPECT_NE(Out.find("\\absw30\\absh15\\posx1440\\posy1440\\overlay\\shading10000\\cfpat2{\\pict"), std::string::npos)
      << "at a position";
  EXPECT_NE(Out.find("\\absw60\\absh30\\posx2880\\posy2880\\overlay\\shading10000\\cfpat2{\\pict"), std::string::npos)
      << "in a rectangle";
  // A resource is written where it is drawn, and only there.
  EXPECT_NE(Out.find("\\absw45\\absh45\\posx4320\\posy4320\\overlay\\shading10000\\cfpat2{\\pict"), std::string::npos);
  EXPECT_EQ(Count(Out, "\\picw45\\pich45"), 1u);
  const size_t Cell = Out.find("\\intbl{\\pict\\jpegblip\\picw75\\pich60");
  ASSERT_NE(Cell, std::string::npos) << "in a table cell";
  EXPECT_LT(Out.find("}\\cell ", Cell), Out.find("\\row", Cell));
  EXPECT_EQ(Count(Out, "{\\pict"), 4u);
}

TEST(RTFPictures, PicturesHeldAsPixelsAreWrittenAsTheirBMPFilesAre) {
  // A picture handed over as its pixels writes the very bytes its BMP file
  // does: at its own size or not, stretched or placed, opaque or with alpha,
  // as JPEG and as PNG.
  for (const platform::TPixelFormat Format : {platform::TPixelFormat::pf24bit, platform::TPixelFormat::pf32bit}) {
    platform::Bitmap Picture;
    std::string Error;
    ASSERT_TRUE(Picture.SetSize(37, 23, Format, Error));
    for (int32_t Y = 0; Y < 23; ++Y)
      for (int32_t X = 0; X < 37; ++X)
        Picture.SetPixel(X, Y, platform::RGB(static_cast<uint8_t>(7 * X), static_cast<uint8_t>(11 * Y), 90),
                         static_cast<uint8_t>(255 - X));
    Picture.XPelsPerMeter = Picture.YPelsPerMeter = 5906;
    const auto Shared = std::make_shared<const platform::Bitmap>(Picture);
    for (const TdeRect& R : {TdeRect{10, 10, 47, 33}, TdeRect{10, 10, 30, 60}}) {
      for (const bool Stretch : {true, false}) {
        for (const TdeOutputImageFormat Out : {TdeOutputImageFormat::ifJPEG, TdeOutputImageFormat::ifPNG}) {
          std::string Written[2];
          for (const bool Held : {false, true}) {
            PictureEngine E;
            E.ImageSettings().Stretch = Stretch;
            E.ImageSettings().SetOutputImageFormat(Out);
            E.Preferences().SetUseImagesAsResources(true);
            platform::Graphic G;
            ASSERT_TRUE(Held ? G.LoadFromBitmap(Shared, Error) : G.LoadFromBytes(Picture.SaveToBMP(), Error));
            Written[Held] = E.WritePicture(E.Place(R, G));
          }
          EXPECT_FALSE(Written[0].empty());
          EXPECT_TRUE(Written[0] == Written[1]) << Picture.BitsPerPixel() << " bits, " << R.Right - R.Left << " wide, "
                                                << Stretch << " " << static_cast<int>(Out);
        }
      }
    }
  }
}

TEST(RTFBackground, PlacedByItsDisplayTypeInTheFirstPagesHeader) {
  using T = TdeBackgroundDisplayType;
  // An 800 x 1000 pixel page and a 100 x 50 pixel picture.
  const struct {
    T Type;
    const char* Position;
  } Cases[] = {
      {T::dtTopLeft, "\\posx0\\posy0"},           {T::dtTopCenter, "\\posx5250\\posy0"},
      {T::dtTopRight, "\\posx10500\\posy0"},      {T::dtCenterLeft, "\\posx0\\posy7125"},
      {T::dtCenter, "\\posx5250\\posy7125"},      {T::dtCenterRight, "\\posx10500\\posy7125"},
      {T::dtBottomLeft, "\\posx0\\posy14250"},    {T::dtBottomCenter, "\\posx5250\\posy14250"},
      {T::dtBottomRight, "\\posx10500\\posy14250"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Position);
    RTFTestEngine E;
    E.Page().SetPaperSize(TdePaperSize::Custom);
    E.Page().SetWidth(800);
    E.Page().SetHeight(1000);
    E.SetBackgroundImage(PNGGraphic(100, 50));
    E.SetBackgroundImageDisplayType(C.Type);
    E.BeginDoc();
    E.NewPage();
    E.EndDoc();
    const std::string& Out = E.Out.Data();
    const std::string Expected = std::string("{\\header {\\pard\\pvpg\\phpg") + C.Position +
                                 "\\overlay{\\pict\\jpegblip\\picw1500\\pich750\\picbmp\\picbpp4 FFD8FF";
    const size_t At = Out.find(Expected);
    ASSERT_NE(At, std::string::npos);
    // In the first section only.
    EXPECT_LT(At, Out.find("\\sect "));
    EXPECT_EQ(Out.find("{\\header", At + 1), std::string::npos);
  }
  RTFTestEngine Plain;
  Plain.BeginDoc();
  Plain.EndDoc();
  EXPECT_EQ(Plain.Out.Data().find("{\\header"), std::string::npos);
}

TEST(RTFBackground, TiledIsRefusedOnEveryPath) {
  using T = TdeBackgroundDisplayType;
  using Path = std::function<void(RTFTestEngine&, TdeDocSettings&)>;
  const std::vector<std::pair<const char*, Path>> Paths = {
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
  for (const auto& [Name, Refused] : Paths) {
    SCOPED_TRACE(Name);
    // The component holds what the test writer needs, so that joining it
    // changes nothing but the display type.
    TdeDocSettings S;
    S.SetMeasurementUnit(TdeUnitType::muPixels);
    S.Preferences().SetShowSetupDialog(false);
    S.Preferences().SetOpenAfterCreate(false);
    S.Preferences().SetOutputToUserStream(true);
    S.Page().SetPaperSize(TdePaperSize::Custom);
    S.Page().SetWidth(800);
    S.Page().SetHeight(1000);
    TdeCustomDocumentEngine Plain;  // a format that can tile
    Plain.SetSettings(&S);
    RTFTestEngine E;
    E.SetSettings(&S);
    E.SetBackgroundImage(PNGGraphic(100, 50));
    S.SetBackgroundImageDisplayType(T::dtBottomRight);
    ASSERT_EQ(E.BackgroundDisplayType(), T::dtBottomRight);

    try {
      Refused(E, S);
      ADD_FAILURE() << "dtTile was taken";
    } catch (const ExUnsupportedBackgroundDisplayType& Why) {
      EXPECT_STREQ(Why.what(), "Unsupported Background Display Type ");
    }
    EXPECT_EQ(E.BackgroundDisplayType(), T::dtBottomRight);
    // A refusal changes nothing else: the engine that can tile still follows
    // the component, and the writer is registered exactly when it says so.
    EXPECT_EQ(Plain.BackgroundDisplayType(), S.BackgroundImageDisplayType());
    EXPECT_EQ(E.Settings() == &S, std::count(S.Engines().begin(), S.Engines().end(), &E) == 1);
    E.BeginDoc();
    E.EndDoc();
    EXPECT_NE(E.Out.Data().find("{\\header {\\pard\\pvpg\\phpg\\posx10500\\posy14250\\overlay{\\pict"),
              std::string::npos);
  }
}

TEST(RTFDemo, MatchesTheGoldenFiles) {
  EXPECT_FALSE(BracesBalance("{\\rtf1}}{"));
  for (const auto& [Layout, Name] : {std::pair{TdeRTFEncodingType::etPositionalAccuracy, "/rtfdemo.rtf"},
                                     std::pair{TdeRTFEncodingType::etEaseOfEditing, "/rtfdemo_ease.rtf"}}) {
    platform::TMemoryStream Out;
    TdeRTFEngine Engine;
    Engine.Preferences().SetOutputToUserStream(true);
    Engine.SetUserStream(&Out);
    Engine.SetDocumentEncodingType(Layout);
    WriteDemoDocument(Engine);
    const std::string Actual = Masked(Out.Data());
    EXPECT_TRUE(BracesBalance(Actual)) << Name;
    std::ifstream File(std::string(DOCOVIA_TEST_DATA) + Name, std::ios::binary);
    ASSERT_TRUE(File) << "missing golden file " << Name;
    std::stringstream Golden;
    Golden << File.rdbuf();
    EXPECT_EQ(Actual, Golden.str()) << Name;
  }
}

}  // namespace
}  // namespace de
