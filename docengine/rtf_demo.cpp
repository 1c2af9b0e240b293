#include "docengine/rtf_demo.h"

#include <string>

#include "platform/jpeg_codec.h"
#include "platform/png_codec.h"

namespace de {

namespace {

// A PDF page of 612 x 792 points, in inches.
constexpr double kPageWidth = 612.0 / 72.0;
constexpr double kPageHeight = 792.0 / 72.0;

// A colour ramp, so that the pictures have content a reader can check.
platform::Bitmap RampBitmap(int32_t Width, int32_t Height, bool Warm) {
  platform::Bitmap Result;
  std::string Error;
  Result.SetSize(Width, Height, platform::TPixelFormat::pf24bit, Error);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) {
      const auto A = static_cast<uint8_t>(X * 255 / Width);
      const auto B = static_cast<uint8_t>(Y * 255 / Height);
      Result.SetPixel(X, Y, Warm ? platform::RGB(255, A, B) : platform::RGB(B, A, 255));
    }
  return Result;
}

platform::Graphic MakeGraphic(const std::string& Bytes) {
  platform::Graphic Result;
  std::string Error;
  Result.LoadFromBytes(Bytes, Error);
  return Result;
}

platform::Graphic DemoJPEG() {
  std::string Bytes;
  std::string Error;
  platform::EncodeJPEG(RampBitmap(32, 24, true), 90, 0, Bytes, Error);
  return MakeGraphic(Bytes);
}

platform::Graphic DemoPNG() {
  std::string Bytes;
  std::string Error;
  platform::EncodePNG(RampBitmap(16, 16, false), Bytes, Error);
  return MakeGraphic(Bytes);
}

void Run(TdeRTFEngine& Engine, double X, double Y, int32_t Size, platform::TColor Color, platform::TFontStyles Style,
         const std::u16string& Text) {
  platform::TFont& Font = Engine.Font();
  Font.Name = "Tahoma";
  Font.SetSize(Size);
  Font.Color = Color;
  Font.Style = Style;
  Engine.TextOut(X, Y, Text);
}

void SetUp(TdeRTFEngine& Engine) {
  Engine.Preferences().SetShowSetupDialog(false);
  Engine.Preferences().SetOpenAfterCreate(false);
  Engine.Preferences().SetActiveHyperLinks(true);
  Engine.SetMeasurementUnit(TdeUnitType::muInches);
  TdePageSettings& Page = Engine.Page();
  Page.SetPaperSize(TdePaperSize::Custom);
  Page.SetWidth(kPageWidth);
  Page.SetHeight(kPageHeight);
  Page.SetLeftMargin(0.1);
  Page.SetRightMargin(0.1);
  Page.SetTopMargin(0);
  Page.SetBottomMargin(0);
  TdeImageSettings& Images = Engine.ImageSettings();
  Images.Center = true;
  Images.Stretch = true;
  Images.JPEGQuality = 95;
}

}  // namespace

void WriteDemoDocument(TdeRTFEngine& Engine) {
  using platform::TFontStyle;
  SetUp(Engine);
  Engine.BeginDoc();
  Run(Engine, 0.5, 0.5, 24, platform::clNavy, {TFontStyle::fsBold}, u"Docovia demonstration");
  Run(Engine, 0.5, 1.0, 12, platform::clBlack, {}, u"Plain text in Tahoma, 12 points.");
  Run(Engine, 0.5, 1.3, 10, platform::clMaroon, {TFontStyle::fsItalic}, u"Italic maroon text, 10 points.");
  Run(Engine, 0.5, 1.6, 14, platform::clGreen, {TFontStyle::fsUnderline}, u"Underlined green text, 14 points.");
  Engine.DrawImage(TdeRect{0.5, 2.0, 3.5, 4.0}, DemoJPEG());
  Engine.NewPage();
  Run(Engine, 0.5, 0.5, 18, platform::clPurple, {TFontStyle::fsBold, TFontStyle::fsItalic}, u"Second page");
  Run(Engine, 0.5, 1.0, 9, platform::clGray, {TFontStyle::fsStrikeOut}, u"Struck out grey text, 9 points.");
  Engine.DrawImage(TdeRect{1.0, 1.5, 3.0, 3.5}, DemoPNG());
  Engine.NewPage();
  Run(Engine, 0.5, 0.5, 11, platform::clBlue, {}, u"Visit www.example.com/docovia for more.");
  Run(Engine, 0.5, 10.5, 8, platform::clBlack, {}, u"Page three ends here {with braces} and a \\ backslash.");
  Engine.EndDoc();
}

}  // namespace de
