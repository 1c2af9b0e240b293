#include "pdf/graphics/picasso.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "pdf/core/structure.h"
#include "pdf/graphics/pattern.h"
#include "platform/codecs/png_codec.h"
#include "platform/codecs/tiff_codec.h"
#include "platform/drawing/gdi.h"

using namespace pdf;
using platform::TColor;

namespace {

constexpr TColor kWhite = platform::RGB(255, 255, 255);
constexpr TColor kRed = platform::RGB(255, 0, 0);
constexpr TColor kBlue = platform::RGB(0, 0, 255);
constexpr TColor kBlack = platform::RGB(0, 0, 0);

platform::Bitmap MakeBitmap(int32_t Width, int32_t Height, TColor Color, platform::TPixelFormat Format) {
  platform::Bitmap BM;
  std::string Error;
  EXPECT_TRUE(BM.SetSize(Width, Height, Format, Error)) << Error;
  for (int32_t Y = 0; Y < Height; ++Y) {
    for (int32_t X = 0; X < Width; ++X) BM.SetPixel(X, Y, Color);
  }
  return BM;
}

// A white 24-bit page and a canvas drawing on it in the chosen model.
class Page {
 public:
  Page(int32_t Width, int32_t Height, TPDFPicassoModel Model, TGDIPlusSettings Settings = {})
      : FBitmap(MakeBitmap(Width, Height, kWhite, platform::TPixelFormat::pf24bit)), FCanvas(FBitmap) {
    if (Model == TPDFPicassoModel::pmGDI) {
      Picasso.UseGDIModel(&FCanvas);
    } else {
      Picasso.UseGDIPlusModel(&FCanvas, Settings);
    }
  }
  TColor At(int32_t X, int32_t Y) {
    Picasso.Flush();
    return FBitmap.Pixel(X, Y);
  }
  // Every pixel as one string, to compare two drawings.
  std::string Pixels() {
    Picasso.Flush();
    std::string Result;
    for (int32_t Y = 0; Y < FBitmap.Height(); ++Y) {
      Result.append(reinterpret_cast<const char*>(FBitmap.ScanLine(Y)), FBitmap.Stride());
    }
    return Result;
  }
  void Rect(double Left, double Top, double Right, double Bottom) {
    Picasso.MoveTo(Left, Top);
    Picasso.AddLineToPath(Right, Top);
    Picasso.AddLineToPath(Right, Bottom);
    Picasso.AddLineToPath(Left, Bottom);
    Picasso.ClosePath();
  }
  void FillRect(double Left, double Top, double Right, double Bottom, TColor Color) {
    Picasso.SetFillColor(Color);
    Picasso.BeginPath();
    Rect(Left, Top, Right, Bottom);
    Picasso.FillPath();
  }

 private:
  platform::Bitmap FBitmap;
  platform::TCanvas FCanvas;

 public:
  TPDFPicasso Picasso;
};

std::string Png(const platform::Bitmap& BM) {
  std::string Data, Error;
  EXPECT_TRUE(platform::EncodePNG(BM, Data, Error)) << Error;
  return Data;
}

uint32_t Crc(const std::string& Bytes) {
  uint32_t C = 0xFFFFFFFFu;
  for (unsigned char B : Bytes) {
    C ^= B;
    for (int K = 0; K < 8; ++K) C = (C >> 1) ^ (0xEDB88320u & (0u - (C & 1)));
  }
  return ~C;
}

// A PNG chunk with its length and CRC.
std::string Chunk(const std::string& Type, const std::string& Data) {
  std::string Out;
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out += static_cast<char>(Data.size() >> Shift & 0xFF);
  const uint32_t Sum = Crc(Type + Data);
  Out += Type + Data;
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out += static_cast<char>(Sum >> Shift & 0xFF);
  return Out;
}

platform::TMemoryStream StreamOf(const std::string& Data) {
  platform::TMemoryStream S;
  S.LoadFromString(Data);
  return S;
}

}  // namespace

TEST(PicassoModelLess, KeepsTheCurrentPointAndDrawsNothing) {
  TPDFPicasso P;
  EXPECT_EQ(TPDFPicassoModel::pmUnknown, P.Model());
  P.BeginPath();
  P.MoveTo(1, 2);
  EXPECT_EQ(1, P.CurrentX());
  EXPECT_EQ(2, P.CurrentY());
  P.AddLineToPath(3, 4);
  P.AddBezierToPath(0, 0, 0, 0, 5, 6);
  EXPECT_EQ(5, P.CurrentX());
  EXPECT_EQ(6, P.CurrentY());
  P.AddQBezierToPath(0, 0, 7, 8);
  EXPECT_EQ(7, P.CurrentX());
  EXPECT_EQ(8, P.CurrentY());
  // A point that is not a number is left out.
  P.AddLineToPath(std::numeric_limits<double>::quiet_NaN(), 1);
  P.MoveTo(std::numeric_limits<double>::infinity(), 1);
  EXPECT_EQ(7, P.CurrentX());
  EXPECT_EQ(8, P.CurrentY());
  P.FillPath();
  P.NullPath();
  EXPECT_EQ(nullptr, P.GetCurrentClipRegion());
}

TEST(PicassoState, ColoursPatternsAndAlpha) {
  TPDFSimpleColorManager Manager;
  RADOPattern Pattern(Manager);
  TPDFPicasso P;
  P.SetFillPattern(&Pattern);
  P.SetFillColor(255, 0, 0);
  EXPECT_EQ(nullptr, P.FillPattern()) << "a colour replaces the pattern";
  P.SetFillPattern(&Pattern);
  EXPECT_EQ(kRed, P.FillColor()) << "a pattern keeps the colour";
  P.SetFillAlpha(0.5);
  EXPECT_EQ(0x80FF0000u, P.FillARGB()) << "127.5 rounds to even";
  P.SetStrokeColor(platform::RGB(1, 2, 3));
  P.SetStrokeAlpha(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(0xFF010203u, P.StrokeARGB());
  P.SetStrokeAlpha(-3);
  EXPECT_EQ(0x00010203u, P.StrokeARGB());
}

TEST(PicassoHTML5, WritesTheScriptAroundItsStatements) {
  platform::TMemoryStream Out;
  TPDFPicasso P;
  P.UseHTML5Model(&Out);
  P.BeginPath();
  P.MoveTo(1, 2);
  P.AddLineToPath(3.25, 4.1256);
  P.AddQBezierToPath(5, 6, 7, 8.5);
  P.AddBezierToPath(1, 2, 3, 4, 5, 6);
  P.ClosePath();
  P.SetFillColor(18, 52, 86);
  P.SetStrokeColor(kRed);
  P.StrokeAndFillPath();
  P.StrokePath();
  P.FinishHTML5(300, 200);
  EXPECT_EQ(
      "<!DOCTYPE html><html><head><script type=\"text/javascript\">\r\n"
      "function RaderiPDFLibraryDraw() {\r\n"
      "  var canvas = document.getElementById(\"VUZCanvas\");\r\n"
      "  if (canvas.getContext) {\r\n"
      "    var ctx = canvas.getContext(\"2d\");\r\n"
      "ctx.beginPath();ctx.moveTo(1,2);ctx.lineTo(3.25,4.126);ctx.quadraticCurveTo(5,6,7,8.5);"
      "ctx.bezierCurveTo(1,2,3,4,5,6);ctx.closePath();"
      "ctx.fillStyle = \"#123456\";ctx.fill();ctx.strokeStyle = \"#FF0000\";ctx.stroke();"
      "  }\r\n}\r\n</script>\r\n</head><body onload=\"RaderiPDFLibraryDraw()\">\r\n"
      "<canvas id=\"VUZCanvas\" width=\"300\" height=\"200\"></canvas>\r\n</body></html>",
      Out.Data());
}

TEST(PicassoPaint, FillRules) {
  struct Case {
    TPDFPicassoModel Model;
    TPDFFillMode Mode;
    TColor Centre;
  };
  // Two squares drawn the same way round: only the even-odd rule leaves a hole.
  // The integer model always fills even-odd.
  const Case Cases[] = {{TPDFPicassoModel::pmGDIPlus, TPDFFillMode::pfWinding, kBlack},
                        {TPDFPicassoModel::pmGDIPlus, TPDFFillMode::pfAlternate, kWhite},
                        {TPDFPicassoModel::pmGDI, TPDFFillMode::pfWinding, kWhite}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Model) * 10 + static_cast<int>(C.Mode));
    Page G(30, 30, C.Model);
    G.Picasso.SetFillMode(C.Mode);
    G.Picasso.BeginPath();
    G.Rect(2, 2, 28, 28);
    G.Rect(10, 10, 20, 20);
    G.Picasso.FillPath();
    EXPECT_EQ(kBlack, G.At(5, 5));
    EXPECT_EQ(C.Centre, G.At(15, 15));
  }
}

TEST(PicassoPaint, FallsBackToTheIntegerModel) {
  // A context without pixels cannot take the drawing layer: the canvas then
  // draws without anti-aliasing or alpha on its own bitmap.
  platform::Bitmap BM = MakeBitmap(10, 10, kWhite, platform::TPixelFormat::pf24bit);
  {
    platform::TCanvas Canvas(BM);
    platform::DeviceContext* Memory = platform::CreateCompatibleDC(nullptr);
    TPDFPicasso P;
    P.SetupDeviceContext(10, 10, Memory);
    P.UseGDIPlusModel(&Canvas, {});
    EXPECT_EQ(TPDFPicassoModel::pmGDI, P.Model());
    EXPECT_EQ(nullptr, P.GetCurrentClipRegion());
    P.SetFillAlpha(0.5);
    P.SetFillColor(kRed);
    P.BeginPath();
    P.MoveTo(0, 0);
    P.AddLineToPath(5, 0);
    P.AddLineToPath(5, 10);
    P.AddLineToPath(0, 10);
    P.FillPath();
    P.Flush();
    platform::DeleteDC(Memory);
  }
  EXPECT_EQ(kRed, BM.Pixel(2, 5));
  EXPECT_EQ(kWhite, BM.Pixel(7, 5));
  // Without any canvas nothing is drawn and nothing fails.
  TPDFPicasso Bare;
  Bare.UseGDIPlusModel(nullptr, {});
  EXPECT_EQ(TPDFPicassoModel::pmGDI, Bare.Model());
  Bare.BeginPath();
  Bare.MoveTo(1, 1);
  Bare.AddLineToPath(2, 2);
  Bare.StrokeAndFillPath();
  Bare.DrawImage(0, 0, 1, 1, BM);
  EXPECT_EQ(2, Bare.CurrentX());
}

TEST(PicassoPaint, QuadraticSegmentIsTheEquivalentCubic) {
  Page Q(12, 8, TPDFPicassoModel::pmGDIPlus), C(12, 8, TPDFPicassoModel::pmGDIPlus);
  Q.Picasso.BeginPath();
  Q.Picasso.MoveTo(0, 0);
  Q.Picasso.AddQBezierToPath(6, 12, 12, 0);
  Q.Picasso.FillPath();
  C.Picasso.BeginPath();
  C.Picasso.MoveTo(0, 0);
  C.Picasso.AddBezierToPath(4, 8, 8, 8, 12, 0);
  C.Picasso.FillPath();
  EXPECT_EQ(C.Pixels(), Q.Pixels());
  EXPECT_EQ(kBlack, Q.At(6, 3));
}

TEST(PicassoPaint, IntegerModelRoundsHalvesToEven) {
  // (0.5, 0.5)-(4.5, 5.5) becomes (0, 0)-(4, 6).
  Page G(10, 10, TPDFPicassoModel::pmGDI);
  G.FillRect(0.5, 0.5, 4.5, 5.5, kRed);
  EXPECT_EQ(kRed, G.At(0, 0));
  EXPECT_EQ(kRed, G.At(3, 5));
  EXPECT_EQ(kWhite, G.At(5, 3));
  EXPECT_EQ(kWhite, G.At(2, 7));
}

TEST(PicassoPaint, AlphaHalfMixesEvenly) {
  Page G(4, 4, TPDFPicassoModel::pmGDIPlus);
  G.Picasso.SetFillAlpha(0.5);
  G.FillRect(0, 0, 4, 4, kRed);
  const TColor C = G.At(2, 2);
  EXPECT_EQ(255, platform::GetRValue(C));
  EXPECT_NEAR(127, platform::GetGValue(C), 1);
  EXPECT_NEAR(127, platform::GetBValue(C), 1);
}

TEST(PicassoPaint, DashedStroke) {
  Page G(40, 6, TPDFPicassoModel::pmGDIPlus);
  G.Picasso.SetLineWidth(2);
  G.Picasso.SetLineDash({2, 2}, 0);  // four pixels on, four off
  G.Picasso.BeginPath();
  G.Picasso.MoveTo(0, 3);
  G.Picasso.AddLineToPath(40, 3);
  G.Picasso.StrokePath();
  EXPECT_EQ(kBlack, G.At(1, 2));
  EXPECT_EQ(kWhite, G.At(5, 2));
  EXPECT_EQ(kBlack, G.At(9, 2));
  EXPECT_EQ(kWhite, G.At(1, 0));
}

TEST(PicassoPaint, ThinRulesAndBoxesCoverWholePixels) {
  Page G(30, 20, TPDFPicassoModel::pmGDIPlus);
  // A rule a third of a pixel wide across the boundary of rows 3 and 4
  // (mostly in row 4), a hairline box inside row 10, and a slanted hairline.
  G.Picasso.SetLineWidth(0.3);
  G.Picasso.BeginPath();
  G.Picasso.MoveTo(2, 3.95);
  G.Picasso.AddLineToPath(28, 3.95);
  G.Picasso.StrokePath();
  G.FillRect(2.2, 10.3, 27.7, 10.5, kBlack);
  G.Picasso.BeginPath();
  G.Picasso.MoveTo(2, 14);
  G.Picasso.AddLineToPath(28, 19);
  G.Picasso.StrokePath();
  for (int32_t X = 2; X < 28; ++X) {
    EXPECT_EQ(kWhite, G.At(X, 3)) << X;
    EXPECT_EQ(kBlack, G.At(X, 4)) << X;
    EXPECT_EQ(kBlack, G.At(X, 10)) << X;
    EXPECT_EQ(kWhite, G.At(X, 11)) << X;
  }
  // The slanted line is as dark across its rows as a one-pixel line.
  int32_t Ink = 0;
  for (int32_t Y = 13; Y < 20; ++Y) Ink += 255 - platform::GetGValue(G.At(15, Y));
  EXPECT_GT(Ink, 220);
}

TEST(PicassoClip, ClipOfAnEndedPathDependsOnTheSetting) {
  struct Case {
    bool ProcessNullPath;
    bool Fill;  // W f in place of W n
    TColor Right;
  };
  const Case Cases[] = {{true, false, kWhite}, {false, false, kRed}, {false, true, kWhite}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.ProcessNullPath * 2 + C.Fill);
    TGDIPlusSettings Settings;
    Settings.ProcessNullPath = C.ProcessNullPath;
    Page G(20, 10, TPDFPicassoModel::pmGDIPlus, Settings);
    platform::GdiPlusRegion* Saved = G.Picasso.GetCurrentClipRegion();  // q
    ASSERT_NE(nullptr, Saved);
    G.Picasso.SetFillColor(kBlue);
    G.Picasso.BeginPath();
    G.Rect(0, 0, 10, 10);
    G.Picasso.SetClippingPath(TPDFFillMode::pfWinding);
    if (C.Fill) {
      G.Picasso.FillPath();
    } else {
      G.Picasso.NullPath();
    }
    G.FillRect(0, 0, 20, 10, kRed);
    EXPECT_EQ(kRed, G.At(5, 5));
    EXPECT_EQ(C.Right, G.At(15, 5));
    G.Picasso.SetClippingRegion(Saved);  // Q
    G.FillRect(10, 0, 20, 5, kBlack);
    EXPECT_EQ(kBlack, G.At(15, 2));
    platform::GdiPlusRegion* Again = G.Picasso.GetCurrentClipRegion();
    EXPECT_NE(nullptr, Again);
  }
}

TEST(PicassoClip, EndedRegionIsReusedUntilTheClipChanges) {
  Page G(10, 10, TPDFPicassoModel::pmGDIPlus);
  platform::GdiPlusRegion* R = G.Picasso.GetCurrentClipRegion();
  EXPECT_EQ(R, G.Picasso.GetCurrentClipRegion());
  G.Picasso.BeginPath();
  G.Rect(0, 0, 5, 5);
  G.Picasso.SetClippingPath(TPDFFillMode::pfAlternate);
  G.Picasso.NullPath();
  platform::GdiPlusRegion* Inner = G.Picasso.GetCurrentClipRegion();
  EXPECT_NE(R, Inner);
  G.Picasso.FillClippingPath();
  EXPECT_EQ(kBlack, G.At(2, 2));
  EXPECT_EQ(kWhite, G.At(7, 7));
}

TEST(PicassoPatterns, AxialShadingAndTile) {
  TPDFStructure S;
  TPDFSimpleColorManager Manager;
  const auto Dict = [&S](const std::string& Text) { return static_cast<TPDFDictionary*>(S.Decode(Text)); };

  RADOPattern Axial(Manager);
  Axial.Populate(Dict("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2 "
                      "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>"),
                 nullptr);
  ASSERT_EQ(RADOPatternType::ptAxial, Axial.PatternType());
  Page G(100, 10, TPDFPicassoModel::pmGDIPlus);
  G.Picasso.SetFillPattern(&Axial);
  G.Picasso.BeginPath();
  G.Rect(0, 0, 100, 10);
  G.Picasso.FillPath();
  const TColor Left = G.At(1, 5), Middle = G.At(50, 5), Right = G.At(98, 5);
  EXPECT_GT(platform::GetRValue(Left), 240);
  EXPECT_NEAR(128, platform::GetRValue(Middle), 8);
  EXPECT_NEAR(128, platform::GetBValue(Middle), 8);
  EXPECT_GT(platform::GetBValue(Right), 240);

  // A 4 x 4 cell, red on the left and blue on the right.
  RADOPattern Tile(Manager);
  Tile.Populate(Dict("<< /PatternType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 >>"), nullptr);
  ASSERT_EQ(RADOPatternType::ptColorTile, Tile.PatternType());
  platform::Bitmap Cell = MakeBitmap(4, 4, kRed, platform::TPixelFormat::pf24bit);
  for (int32_t Y = 0; Y < 4; ++Y) {
    Cell.SetPixel(2, Y, kBlue);
    Cell.SetPixel(3, Y, kBlue);
  }
  Tile.TileImageData().LoadFromString(Png(Cell));
  Page T(16, 8, TPDFPicassoModel::pmGDIPlus);
  T.Picasso.SetFillPattern(&Tile);
  T.Picasso.BeginPath();
  T.Rect(0, 0, 16, 8);
  T.Picasso.FillPath();
  EXPECT_EQ(kRed, T.At(1, 1));
  EXPECT_EQ(kBlue, T.At(3, 5));
  EXPECT_EQ(kRed, T.At(12, 6));
  EXPECT_EQ(kBlue, T.At(14, 2));
}

TEST(PicassoPatterns, AxialShadingStopsOrHoldsItsColoursPastItsEnds) {
  TPDFStructure S;
  TPDFSimpleColorManager Manager;
  struct Case {
    const char* Extend;
    TColor Before, After;
  };
  const Case Cases[] = {{"", kWhite, kWhite}, {"/Extend [true true]", kRed, kBlue},
                        {"/Extend [false true]", kWhite, kBlue}, {"/Extend [true false]", kRed, kWhite}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Extend);
    RADOPattern Axial(Manager);
    Axial.Populate(static_cast<TPDFDictionary*>(S.Decode(
                       std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 60 0] ") + C.Extend +
                       " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>")),
                   nullptr);
    ASSERT_EQ(RADOPatternType::ptAxial, Axial.PatternType());
    Page G(100, 10, TPDFPicassoModel::pmGDIPlus);
    G.Picasso.SetFillPattern(&Axial);
    G.Picasso.FillClippingPath();
    EXPECT_EQ(C.Before, G.At(1, 5));
    EXPECT_EQ(C.Before, G.At(15, 5));
    EXPECT_NEAR(128, platform::GetRValue(G.At(40, 5)), 8);
    EXPECT_EQ(C.After, G.At(65, 5));
    EXPECT_EQ(C.After, G.At(98, 5));
  }
}

TEST(PicassoImages, BitmapIntoAParallelogram) {
  // Red top row, blue bottom row; a quarter turn puts the top on the right.
  platform::Bitmap BM = MakeBitmap(2, 2, kRed, platform::TPixelFormat::pf24bit);
  BM.SetPixel(0, 1, kBlue);
  BM.SetPixel(1, 1, kBlue);
  Page G(20, 20, TPDFPicassoModel::pmGDIPlus);
  G.Picasso.DrawBitmap(BM, 20, 0, 20, 20, 0, 0);
  EXPECT_EQ(kRed, G.At(15, 5));
  EXPECT_EQ(kBlue, G.At(5, 15));
  // A parallelogram of no area, or one with a corner that is not a number,
  // draws nothing.
  Page D(10, 10, TPDFPicassoModel::pmGDIPlus);
  D.Picasso.DrawBitmap(BM, 0, 0, 10, 10, 5, 5);
  D.Picasso.DrawBitmap(BM, 0, 0, std::numeric_limits<double>::infinity(), 0, 0, 10);
  D.Picasso.DrawImage(0, 0, std::numeric_limits<double>::quiet_NaN(), 10, BM);
  for (int32_t I = 0; I < 10; ++I) EXPECT_EQ(kWhite, D.At(I, I)) << I;
}

TEST(PicassoImages, IntegerModelStretchesIntoTheRoundedRectangle) {
  platform::Bitmap BM = MakeBitmap(1, 1, kRed, platform::TPixelFormat::pf24bit);
  Page G(12, 4, TPDFPicassoModel::pmGDI);
  G.Picasso.DrawImage(0.5, 0, 10, 2, BM);  // columns 0 to 9
  EXPECT_EQ(kRed, G.At(0, 0));
  EXPECT_EQ(kRed, G.At(9, 1));
  EXPECT_EQ(kWhite, G.At(10, 0));
  EXPECT_EQ(kWhite, G.At(5, 2));
}

TEST(PicassoImages, SoftMaskStencilAndConstantAlpha) {
  // Soft mask: opaque red on the left half, transparent on the right.
  platform::Bitmap Soft = MakeBitmap(2, 1, kRed, platform::TPixelFormat::pf32bit);
  Soft.SetPixel(1, 0, kRed, 0);
  Page G(20, 10, TPDFPicassoModel::pmGDIPlus);
  platform::TMemoryStream SoftPng = StreamOf(Png(Soft));
  G.Picasso.DrawAnyImagePoints({0, 0, 20, 0, 0, 10}, SoftPng);
  EXPECT_EQ(kRed, G.At(4, 5));
  EXPECT_EQ(kWhite, G.At(15, 5));

  // Stencil: a two-colour palette whose black entry is transparent and whose
  // other entry has become red.
  platform::Bitmap Stencil;
  std::string Error;
  ASSERT_TRUE(Stencil.SetSize(2, 1, platform::TPixelFormat::pf8bit, Error));
  Stencil.Palette = {kBlack, kRed};
  Stencil.SetIndex(0, 0, 1);
  std::string Data = Png(Stencil);
  const size_t Idat = Data.find("IDAT");
  ASSERT_NE(std::string::npos, Idat);
  Data.insert(Idat - 4, Chunk("tRNS", std::string("\x00\xFF", 2)));
  Page T(20, 10, TPDFPicassoModel::pmGDIPlus);
  platform::TMemoryStream StencilPng = StreamOf(Data);
  T.Picasso.DrawAnyImagePoints({0, 0, 20, 0, 0, 10}, StencilPng);
  EXPECT_EQ(kRed, T.At(4, 5));
  EXPECT_EQ(kWhite, T.At(15, 5));

  // Constant alpha one half over white.
  platform::Bitmap Large = MakeBitmap(600, 2, kRed, platform::TPixelFormat::pf24bit);
  Page A(20, 10, TPDFPicassoModel::pmGDIPlus);
  platform::TMemoryStream LargePng = StreamOf(Png(Large));
  A.Picasso.DrawTransparentImage({0, 0, 20, 0, 0, 10}, LargePng, 0.5);
  for (int32_t X : {1, 18}) {
    const TColor C = A.At(X, 5);
    EXPECT_EQ(255, platform::GetRValue(C)) << X;
    EXPECT_NEAR(127, platform::GetGValue(C), 1) << X;
  }
}

TEST(PicassoImages, ColourKeyHidesItsRange) {
  platform::Bitmap BM = MakeBitmap(2, 1, platform::RGB(252, 252, 252), platform::TPixelFormat::pf24bit);
  BM.SetPixel(1, 0, kBlue);
  Page G(20, 10, TPDFPicassoModel::pmGDIPlus);
  G.FillRect(0, 0, 20, 10, kRed);
  platform::TMemoryStream Stream = StreamOf(Png(BM));
  G.Picasso.DrawAnyImagePointsChroma({0, 0, 20, 0, 0, 10}, Stream, 2, 1, 0xFFFAFAFAu, 0xFFFFFFFFu);
  EXPECT_EQ(kRed, G.At(4, 5));
  EXPECT_EQ(kBlue, G.At(15, 5));
}

TEST(PicassoImages, AlignedLayout) {
  struct Case {
    const char* Name;
    double BoxWidth;
    TPDFPicassoImageAlign Align;
    TPDFImageCorners Expected;
  };
  using H = TPDFPicassoHorzAlign;
  using V = TPDFPicassoVertAlign;
  using R = TPDFPicassoRotateAspect;
  // A 200 x 100 pixel image at 100 dpi (2 x 1 inches) in a box 4 inches
  // high at (1, 1) on a 100 dpi device.
  const Case Cases[] = {
      {"small image at its small alignment",
       400,
       {false, false, H::haLeft, V::vaTop, H::haCenter, V::vaBottom, R::raNone},
       {200, 400, 400, 400, 200, 500}},
      {"expanded to the width",
       400,
       {false, true, H::haLeft, V::vaCenter, H::haRight, V::vaBottom, R::raNone},
       {100, 200, 500, 200, 100, 400}},
      {"turned clockwise into a portrait box",
       200,
       {false, false, H::haLeft, V::vaTop, H::haLeft, V::vaTop, R::raClockwise},
       {200, 100, 200, 300, 100, 100}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TPDFImageCorners Got = LayoutAlignedImage(200, 100, 100, 100, 100, 100, C.BoxWidth, 400, 100, 100, C.Align);
    EXPECT_DOUBLE_EQ(C.Expected.ULX, Got.ULX);
    EXPECT_DOUBLE_EQ(C.Expected.ULY, Got.ULY);
    EXPECT_DOUBLE_EQ(C.Expected.URX, Got.URX);
    EXPECT_DOUBLE_EQ(C.Expected.URY, Got.URY);
    EXPECT_DOUBLE_EQ(C.Expected.LLX, Got.LLX);
    EXPECT_DOUBLE_EQ(C.Expected.LLY, Got.LLY);
  }
  // Shrinking: a 8 x 2 inch image into the 4 x 4 box is halved.
  TPDFPicassoImageAlign Shrink;
  Shrink.ShrinkLargeImages = true;
  const TPDFImageCorners Got = LayoutAlignedImage(800, 200, 100, 100, 100, 100, 400, 400, 100, 100, Shrink);
  EXPECT_DOUBLE_EQ(500, Got.URX);
  EXPECT_DOUBLE_EQ(200, Got.LLY);
}

TEST(PicassoImages, ReEncodesAStream) {
  Page G(2, 2, TPDFPicassoModel::pmGDIPlus);
  ASSERT_EQ(TPDFPicassoModel::pmGDIPlus, G.Picasso.Model());
  platform::Bitmap BM = MakeBitmap(3, 2, kBlue, platform::TPixelFormat::pf24bit);
  platform::TMemoryStream In = StreamOf(BM.SaveToBMP()), Out;
  ASSERT_TRUE(G.Picasso.ConvertStream(In, Out, G.Picasso.PNGEncoderGUID()));
  platform::Bitmap Back;
  std::string Error;
  ASSERT_TRUE(platform::DecodePNG(Out.Data(), Back, Error)) << Error;
  EXPECT_EQ(3, Back.Width());
  EXPECT_EQ(kBlue, Back.Pixel(2, 1));

  // Group 4 output is one bit deep: blue is dark enough to become black.
  platform::TMemoryStream Colour = StreamOf(BM.SaveToBMP()), Fax;
  ASSERT_TRUE(G.Picasso.ConvertStreamToG4(Colour, Fax));
  ASSERT_TRUE(platform::DecodeTIFF(Fax.Data(), 0, Back, Error)) << Error;
  EXPECT_EQ(platform::TPixelFormat::pf1bit, Back.PixelFormat());
  EXPECT_EQ(kBlack, Back.Pixel(1, 1));

  platform::TMemoryStream Bad = StreamOf("not an image"), Nothing;
  EXPECT_FALSE(G.Picasso.ConvertStream(Bad, Nothing, G.Picasso.PNGEncoderGUID()));
}
