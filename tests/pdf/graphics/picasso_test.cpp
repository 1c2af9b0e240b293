/*
 * Checks a PDF drawing object by painting on small in-memory bitmaps and reading pixels back. Most
 * cases build a Page, set colours, alpha, clip or pattern on its Picasso member, add a path
 * between BeginPath and a paint call, and then read through At, which flushes first. Others use
 * the object with no model at all, compare the script it writes to a stream, or call the image
 * layout function directly. Images are made here and encoded to PNG or BMP in memory, so no case
 * needs a file on disk.
 */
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

// Expected pixels are compared with these exactly, which suits pixels that are fully painted or
// untouched. Blended or shaded pixels are checked with EXPECT_NEAR or a threshold instead.
constexpr TColor kWhite = platform::RGB(255, 255, 255);
constexpr TColor kRed = platform::RGB(255, 0, 0);
constexpr TColor kBlue = platform::RGB(0, 0, 255);
constexpr TColor kBlack = platform::RGB(0, 0, 0);

// A failed SetSize is recorded but does not stop the caller: gtest's ASSERT macros return without
// a value, so they cannot be used in a function that returns a bitmap.
platform::Bitmap MakeBitmap(int32_t Width, int32_t Height, TColor Color, platform::TPixelFormat Format) {
  platform::Bitmap bm;
  std::string error;
  EXPECT_TRUE(bm.SetSize(Width, Height, Format, error)) << error;
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) bm.SetPixel(x, y, Color);
  }
  return bm;
}

// A white 24-bit page and a canvas drawing on it in the chosen model.
class Page {
 public:
  // Settings matter in the GDI+ branch only; a Page in the integer model ignores them.
  Page(int32_t Width, int32_t Height, TPDFPicassoModel Model, TGDIPlusSettings Settings = {})
      : FBitmap(MakeBitmap(Width, Height, kWhite, platform::TPixelFormat::pf24bit)), FCanvas(FBitmap) {
    if (Model == TPDFPicassoModel::pmGDI) {
      Picasso.UseGDIModel(&FCanvas);
    } else {
      Picasso.UseGDIPlusModel(&FCanvas, Settings);
    }
  }
  // Reading is not passive: the flush comes first so that drawing still held by Picasso is in
  // FBitmap when the pixel is fetched. Cases may therefore go on drawing after a read, as the clip
  // tests do.
  TColor At(int32_t X, int32_t Y) {
    Picasso.Flush();
    return FBitmap.Pixel(X, Y);
  }
  // Every pixel as one string, to compare two drawings.
  std::string Pixels() {
    Picasso.Flush();
    std::string result;
    for (int32_t y = 0; y < FBitmap.Height(); ++y) {
      // Whole strides are copied, including any padding at the end of a row. Two drawings can thus
      // be compared only if their pages have the same size and format.
      result.append(reinterpret_cast<const char*>(FBitmap.ScanLine(y)), FBitmap.Stride());
    }
    return result;
  }
  // Adds one closed figure and neither starts nor paints the path. The caller does both, so
  // several rectangles can share one path, as the fill rule test needs. The corners run in the
  // same direction for every call with Left < Right and Top < Bottom.
  void Rect(double Left, double Top, double Right, double Bottom) {
    Picasso.MoveTo(Left, Top);
    Picasso.AddLineToPath(Right, Top);
    Picasso.AddLineToPath(Right, Bottom);
    Picasso.AddLineToPath(Left, Bottom);
    Picasso.ClosePath();
  }
  // Starts a path of its own and leaves Color as the current fill colour afterwards. Setting a
  // colour also drops a fill pattern, so this is not for use between SetFillPattern and the fill
  // it is meant for.
  void FillRect(double Left, double Top, double Right, double Bottom, TColor Color) {
    Picasso.SetFillColor(Color);
    Picasso.BeginPath();
    Rect(Left, Top, Right, Bottom);
    Picasso.FillPath();
  }

 private:
  // Members are built in the order declared: the bitmap exists before the canvas that draws on it,
  // and Picasso, declared last, is destroyed before both. Keep that order when adding members.
  platform::Bitmap FBitmap;
  platform::TCanvas FCanvas;

 public:
  TPDFPicasso Picasso;
};

std::string Png(const platform::Bitmap& BM) {
  std::string data, error;
  EXPECT_TRUE(platform::EncodePNG(BM, data, error)) << error;
  return data;
}

// The CRC-32 that PNG chunks carry, computed bit by bit. For a low bit of 1, 0u - 1 is all ones
// and lets the polynomial through; for 0 the mask is 0 and only the shift remains, so no branch is
// needed. Reading the bytes as unsigned char keeps values above 127 from being sign-extended into
// the upper bits.
uint32_t Crc(const std::string& Bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : Bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// A PNG chunk with its length and CRC.
std::string Chunk(const std::string& Type, const std::string& Data) {
  std::string out;
  // PNG numbers are written high byte first: two bytes of data give the length 00 00 00 02. The
  // shift binds tighter than the mask, so each pass takes one byte.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(Data.size() >> shift & 0xFF);
  // The checksum covers the type and the data but not the length, as PNG requires.
  const uint32_t sum = Crc(Type + Data);
  out += Type + Data;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(sum >> shift & 0xFF);
  return out;
}

platform::TMemoryStream StreamOf(const std::string& Data) {
  platform::TMemoryStream s;
  s.LoadFromString(Data);
  return s;
}

}  // namespace

// Without a model the path calls still move the current point. It follows the end point of a
// curve, which is the last pair of arguments, and not the control points. Painting calls and the
// clip query must also work in this state, the latter giving null.
TEST(PicassoModelLess, KeepsTheCurrentPointAndDrawsNothing) {
  TPDFPicasso p;
  EXPECT_EQ(TPDFPicassoModel::pmUnknown, p.Model());
  p.BeginPath();
  p.MoveTo(1, 2);
  EXPECT_EQ(1, p.CurrentX());
  EXPECT_EQ(2, p.CurrentY());
  p.AddLineToPath(3, 4);
  p.AddBezierToPath(0, 0, 0, 0, 5, 6);
  EXPECT_EQ(5, p.CurrentX());
  EXPECT_EQ(6, p.CurrentY());
  p.AddQBezierToPath(0, 0, 7, 8);
  EXPECT_EQ(7, p.CurrentX());
  EXPECT_EQ(8, p.CurrentY());
  // A point that is not a number is left out.
  p.AddLineToPath(std::numeric_limits<double>::quiet_NaN(), 1);
  // The call is refused as a whole: the valid 1 is not taken for Y either, so the point stays at
  // (7, 8).
  p.MoveTo(std::numeric_limits<double>::infinity(), 1);
  EXPECT_EQ(7, p.CurrentX());
  EXPECT_EQ(8, p.CurrentY());
  p.FillPath();
  p.NullPath();
  EXPECT_EQ(nullptr, p.GetCurrentClipRegion());
}

TEST(PicassoState, ColoursPatternsAndAlpha) {
  TPDFSimpleColorManager manager;
  RADOPattern pattern(manager);
  TPDFPicasso p;
  p.SetFillPattern(&pattern);
  p.SetFillColor(255, 0, 0);
  EXPECT_EQ(nullptr, p.FillPattern()) << "a colour replaces the pattern";
  p.SetFillPattern(&pattern);
  EXPECT_EQ(kRed, p.FillColor()) << "a pattern keeps the colour";
  p.SetFillAlpha(0.5);
  EXPECT_EQ(0x80FF0000u, p.FillARGB()) << "127.5 rounds to even";
  p.SetStrokeColor(platform::RGB(1, 2, 3));
  // An alpha that is not a number counts as opaque and gives FF, while -3 is held at the lower
  // limit and gives 00. The colour bytes 01 02 03 stay the same in both results.
  p.SetStrokeAlpha(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(0xFF010203u, p.StrokeARGB());
  p.SetStrokeAlpha(-3);
  EXPECT_EQ(0x00010203u, p.StrokeARGB());
}

TEST(PicassoHTML5, WritesTheScriptAroundItsStatements) {
  platform::TMemoryStream out;
  TPDFPicasso p;
  p.UseHTML5Model(&out);
  p.BeginPath();
  p.MoveTo(1, 2);
  // Coordinates are written with at most three decimals and without trailing zeros: 4.1256 becomes
  // 4.126, while 3.25 stays as it is.
  p.AddLineToPath(3.25, 4.1256);
  p.AddQBezierToPath(5, 6, 7, 8.5);
  p.AddBezierToPath(1, 2, 3, 4, 5, 6);
  p.ClosePath();
  p.SetFillColor(18, 52, 86);
  p.SetStrokeColor(kRed);
  p.StrokeAndFillPath();
  // The path was already painted by the line above, so this stroke adds nothing: the expected text
  // holds a single ctx.stroke(). It also shows that the fill is written before the stroke.
  p.StrokePath();
  p.FinishHTML5(300, 200);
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
      out.Data());
}

// Point (15, 15) lies inside both squares, so its winding number is 2. That is not zero, so the
// winding rule fills it, but it is even, so the even-odd rule leaves it white. Point (5, 5) lies
// in the outer square only and is filled under either rule.
TEST(PicassoPaint, FillRules) {
  struct Case {
    TPDFPicassoModel Model;
    TPDFFillMode Mode;
    TColor Centre;
  };
  // Two squares drawn the same way round: only the even-odd rule leaves a hole.
  // The integer model always fills even-odd.
  const Case cases[] = {{TPDFPicassoModel::pmGDIPlus, TPDFFillMode::pfWinding, kBlack},
                        {TPDFPicassoModel::pmGDIPlus, TPDFFillMode::pfAlternate, kWhite},
                        {TPDFPicassoModel::pmGDI, TPDFFillMode::pfWinding, kWhite}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Model) * 10 + static_cast<int>(c.Mode));
    Page g(30, 30, c.Model);
    g.Picasso.SetFillMode(c.Mode);
    g.Picasso.BeginPath();
    g.Rect(2, 2, 28, 28);
    g.Rect(10, 10, 20, 20);
    g.Picasso.FillPath();
    EXPECT_EQ(kBlack, g.At(5, 5));
    EXPECT_EQ(c.Centre, g.At(15, 15));
  }
}

TEST(PicassoPaint, FallsBackToTheIntegerModel) {
  // A context without pixels cannot take the drawing layer: the canvas then
  // draws without anti-aliasing or alpha on its own bitmap.
  platform::Bitmap bm = MakeBitmap(10, 10, kWhite, platform::TPixelFormat::pf24bit);
  {
    platform::TCanvas canvas(bm);
    platform::DeviceContext* memory = platform::CreateCompatibleDC(nullptr);
    TPDFPicasso p;
    // The context is handed over before the model is chosen, because UseGDIPlusModel is where the
    // fallback shows: Model() reports pmGDI straight after it.
    p.SetupDeviceContext(10, 10, memory);
    p.UseGDIPlusModel(&canvas, {});
    EXPECT_EQ(TPDFPicassoModel::pmGDI, p.Model());
    EXPECT_EQ(nullptr, p.GetCurrentClipRegion());
    p.SetFillAlpha(0.5);
    p.SetFillColor(kRed);
    p.BeginPath();
    p.MoveTo(0, 0);
    p.AddLineToPath(5, 0);
    p.AddLineToPath(5, 10);
    p.AddLineToPath(0, 10);
    // The figure has no ClosePath; filling joins its last point to the first. The result is pure
    // red although the alpha is one half, which shows that this model ignores alpha.
    p.FillPath();
    p.Flush();
    platform::DeleteDC(memory);
  }
  EXPECT_EQ(kRed, bm.Pixel(2, 5));
  EXPECT_EQ(kWhite, bm.Pixel(7, 5));
  // Without any canvas nothing is drawn and nothing fails.
  TPDFPicasso bare;
  bare.UseGDIPlusModel(nullptr, {});
  EXPECT_EQ(TPDFPicassoModel::pmGDI, bare.Model());
  bare.BeginPath();
  bare.MoveTo(1, 1);
  bare.AddLineToPath(2, 2);
  bare.StrokeAndFillPath();
  bare.DrawImage(0, 0, 1, 1, bm);
  EXPECT_EQ(2, bare.CurrentX());
}

TEST(PicassoPaint, QuadraticSegmentIsTheEquivalentCubic) {
  Page q(12, 8, TPDFPicassoModel::pmGDIPlus), c(12, 8, TPDFPicassoModel::pmGDIPlus);
  q.Picasso.BeginPath();
  q.Picasso.MoveTo(0, 0);
  // A quadratic curve equals the cubic whose control points lie two thirds of the way from each
  // end to its single control point. From (0, 0) towards (6, 12) that is (4, 8), and from (12, 0)
  // it is (8, 8). The curve peaks at y = 6, so pixel (6, 3) is well inside.
  q.Picasso.AddQBezierToPath(6, 12, 12, 0);
  q.Picasso.FillPath();
  c.Picasso.BeginPath();
  c.Picasso.MoveTo(0, 0);
  c.Picasso.AddBezierToPath(4, 8, 8, 8, 12, 0);
  c.Picasso.FillPath();
  EXPECT_EQ(c.Pixels(), q.Pixels());
  EXPECT_EQ(kBlack, q.At(6, 3));
}

TEST(PicassoPaint, IntegerModelRoundsHalvesToEven) {
  // (0.5, 0.5)-(4.5, 5.5) becomes (0, 0)-(4, 6).
  Page g(10, 10, TPDFPicassoModel::pmGDI);
  g.FillRect(0.5, 0.5, 4.5, 5.5, kRed);
  EXPECT_EQ(kRed, g.At(0, 0));
  EXPECT_EQ(kRed, g.At(3, 5));
  // The samples keep clear of column 4 and row 6, where the rounded right and bottom edges lie.
  EXPECT_EQ(kWhite, g.At(5, 3));
  EXPECT_EQ(kWhite, g.At(2, 7));
}

TEST(PicassoPaint, AlphaHalfMixesEvenly) {
  Page g(4, 4, TPDFPicassoModel::pmGDIPlus);
  g.Picasso.SetFillAlpha(0.5);
  g.FillRect(0, 0, 4, 4, kRed);
  const TColor c = g.At(2, 2);
  // Red stays at 255 because the paint and the page both have full red. Green and blue fall from
  // 255 to about 127, and the tolerance of 1 allows for rounding in the blend.
  EXPECT_EQ(255, platform::GetRValue(c));
  EXPECT_NEAR(127, platform::GetGValue(c), 1);
  EXPECT_NEAR(127, platform::GetBValue(c), 1);
}

TEST(PicassoPaint, DashedStroke) {
  Page g(40, 6, TPDFPicassoModel::pmGDIPlus);
  g.Picasso.SetLineWidth(2);
  // Dash lengths count in line widths, so 2 at width 2 is four pixels. Black covers x 0 to 4 and 8
  // to 12, with a gap from 4 to 8, hence the samples at 1, 5 and 9. The line itself fills rows 2
  // and 3.
  g.Picasso.SetLineDash({2, 2}, 0);  // four pixels on, four off
  g.Picasso.BeginPath();
  g.Picasso.MoveTo(0, 3);
  g.Picasso.AddLineToPath(40, 3);
  g.Picasso.StrokePath();
  EXPECT_EQ(kBlack, g.At(1, 2));
  EXPECT_EQ(kWhite, g.At(5, 2));
  EXPECT_EQ(kBlack, g.At(9, 2));
  EXPECT_EQ(kWhite, g.At(1, 0));
}

TEST(PicassoPaint, ThinRulesAndBoxesCoverWholePixels) {
  Page g(30, 20, TPDFPicassoModel::pmGDIPlus);
  // A rule a third of a pixel wide across the boundary of rows 3 and 4
  // (mostly in row 4), a hairline box inside row 10, and a slanted hairline.
  g.Picasso.SetLineWidth(0.3);
  g.Picasso.BeginPath();
  g.Picasso.MoveTo(2, 3.95);
  g.Picasso.AddLineToPath(28, 3.95);
  g.Picasso.StrokePath();
  // The edges move to whole pixels, 2.2 to 2 and 27.7 to 28, and a box only 0.2 high still keeps
  // one row. Columns 2 to 27 of row 10 are therefore solid, which the loop below checks.
  g.FillRect(2.2, 10.3, 27.7, 10.5, kBlack);
  g.Picasso.BeginPath();
  g.Picasso.MoveTo(2, 14);
  g.Picasso.AddLineToPath(28, 19);
  g.Picasso.StrokePath();
  for (int32_t x = 2; x < 28; ++x) {
    EXPECT_EQ(kWhite, g.At(x, 3)) << x;
    EXPECT_EQ(kBlack, g.At(x, 4)) << x;
    EXPECT_EQ(kBlack, g.At(x, 10)) << x;
    EXPECT_EQ(kWhite, g.At(x, 11)) << x;
  }
  // The slanted line is as dark across its rows as a one-pixel line.
  int32_t ink = 0;
  // Sums the darkness down one column; a fully black pixel adds 255. A line really 0.3 wide would
  // give about 78 here, so passing 220 needs a slanted hairline to be widened to nearly a full
  // pixel.
  for (int32_t y = 13; y < 20; ++y) ink += 255 - platform::GetGValue(g.At(15, y));
  EXPECT_GT(ink, 220);
}

TEST(PicassoClip, ClipOfAnEndedPathDependsOnTheSetting) {
  struct Case {
    bool ProcessNullPath;
    bool Fill;  // W f in place of W n
    TColor Right;
  };
  const Case cases[] = {{true, false, kWhite}, {false, false, kRed}, {false, true, kWhite}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ProcessNullPath * 2 + c.Fill);
    TGDIPlusSettings settings;
    settings.ProcessNullPath = c.ProcessNullPath;
    Page g(20, 10, TPDFPicassoModel::pmGDIPlus, settings);
    // The region is fetched before any clip is set, so it stands for the whole page and can undo
    // the clip later.
    platform::GdiPlusRegion* saved = g.Picasso.GetCurrentClipRegion();  // q
    ASSERT_NE(nullptr, saved);
    g.Picasso.SetFillColor(kBlue);
    g.Picasso.BeginPath();
    g.Rect(0, 0, 10, 10);
    // The clip is requested while the path is still open and takes effect when the path ends. With
    // ProcessNullPath off, NullPath drops the request and the red fill reaches the right half;
    // FillPath applies it whatever the setting.
    g.Picasso.SetClippingPath(TPDFFillMode::pfWinding);
    if (c.Fill) {
      g.Picasso.FillPath();
    } else {
      g.Picasso.NullPath();
    }
    g.FillRect(0, 0, 20, 10, kRed);
    EXPECT_EQ(kRed, g.At(5, 5));
    EXPECT_EQ(c.Right, g.At(15, 5));
    g.Picasso.SetClippingRegion(saved);  // Q
    // This fill lies wholly outside the clip square, so black at (15, 2) proves that the saved
    // region was put back.
    g.FillRect(10, 0, 20, 5, kBlack);
    EXPECT_EQ(kBlack, g.At(15, 2));
    platform::GdiPlusRegion* again = g.Picasso.GetCurrentClipRegion();
    EXPECT_NE(nullptr, again);
  }
}

TEST(PicassoClip, EndedRegionIsReusedUntilTheClipChanges) {
  Page g(10, 10, TPDFPicassoModel::pmGDIPlus);
  platform::GdiPlusRegion* r = g.Picasso.GetCurrentClipRegion();
  EXPECT_EQ(r, g.Picasso.GetCurrentClipRegion());
  g.Picasso.BeginPath();
  g.Rect(0, 0, 5, 5);
  g.Picasso.SetClippingPath(TPDFFillMode::pfAlternate);
  g.Picasso.NullPath();
  platform::GdiPlusRegion* inner = g.Picasso.GetCurrentClipRegion();
  EXPECT_NE(r, inner);
  // Needs no path: it paints the current clip region in the fill colour, here the square from 0 to
  // 5.
  g.Picasso.FillClippingPath();
  EXPECT_EQ(kBlack, g.At(2, 2));
  EXPECT_EQ(kWhite, g.At(7, 7));
}

TEST(PicassoPatterns, AxialShadingAndTile) {
  TPDFStructure s;
  TPDFSimpleColorManager manager;
  // The cast is unchecked, so the text passed in must decode to a dictionary.
  const auto dict = [&s](const std::string& Text) { return static_cast<TPDFDictionary*>(s.Decode(Text)); };

  RADOPattern axial(manager);
  axial.Populate(dict("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2 "
                      "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>"),
                 nullptr);
  ASSERT_EQ(RADOPatternType::ptAxial, axial.PatternType());
  Page g(100, 10, TPDFPicassoModel::pmGDIPlus);
  g.Picasso.SetFillPattern(&axial);
  g.Picasso.BeginPath();
  g.Rect(0, 0, 100, 10);
  g.Picasso.FillPath();
  const TColor left = g.At(1, 5), middle = g.At(50, 5), right = g.At(98, 5);
  EXPECT_GT(platform::GetRValue(left), 240);
  // The centre of pixel 50 is at 50.5 of 100 along the axis, so red is about 126 and blue about
  // 129, within the tolerance of 8.
  EXPECT_NEAR(128, platform::GetRValue(middle), 8);
  EXPECT_NEAR(128, platform::GetBValue(middle), 8);
  EXPECT_GT(platform::GetBValue(right), 240);

  // A 4 x 4 cell, red on the left and blue on the right.
  RADOPattern tile(manager);
  tile.Populate(dict("<< /PatternType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 >>"), nullptr);
  ASSERT_EQ(RADOPatternType::ptColorTile, tile.PatternType());
  platform::Bitmap cell = MakeBitmap(4, 4, kRed, platform::TPixelFormat::pf24bit);
  for (int32_t y = 0; y < 4; ++y) {
    cell.SetPixel(2, y, kBlue);
    cell.SetPixel(3, y, kBlue);
  }
  tile.TileImageData().LoadFromString(Png(cell));
  Page t(16, 8, TPDFPicassoModel::pmGDIPlus);
  t.Picasso.SetFillPattern(&tile);
  t.Picasso.BeginPath();
  t.Rect(0, 0, 16, 8);
  t.Picasso.FillPath();
  // The cell repeats every four pixels, so the column modulo 4 decides: 1 and 12 fall on red
  // columns 0 and 1, while 3 and 14 fall on blue columns 2 and 3.
  EXPECT_EQ(kRed, t.At(1, 1));
  EXPECT_EQ(kBlue, t.At(3, 5));
  EXPECT_EQ(kRed, t.At(12, 6));
  EXPECT_EQ(kBlue, t.At(14, 2));
}

TEST(PicassoPatterns, AxialShadingStopsOrHoldsItsColoursPastItsEnds) {
  TPDFStructure s;
  TPDFSimpleColorManager manager;
  struct Case {
    const char* Extend;
    TColor Before, After;
  };
  const Case cases[] = {{"", kWhite, kWhite},
                        {"/Extend [true true]", kRed, kBlue},
                        {"/Extend [false true]", kWhite, kBlue},
                        {"/Extend [true false]", kRed, kWhite}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Extend);
    RADOPattern axial(manager);
    axial.Populate(static_cast<TPDFDictionary*>(s.Decode(
                       std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 60 0] ") + c.Extend +
                       " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>")),
                   nullptr);
    ASSERT_EQ(RADOPatternType::ptAxial, axial.PatternType());
    Page g(100, 10, TPDFPicassoModel::pmGDIPlus);
    g.Picasso.SetFillPattern(&axial);
    // No clip has been set, so this covers the whole page, including the parts before x = 20 and
    // after x = 60 where Extend decides. The first Extend value governs the start and the second
    // the end; leaving it out acts as false for both.
    g.Picasso.FillClippingPath();
    EXPECT_EQ(c.Before, g.At(1, 5));
    EXPECT_EQ(c.Before, g.At(15, 5));
    EXPECT_NEAR(128, platform::GetRValue(g.At(40, 5)), 8);
    EXPECT_EQ(c.After, g.At(65, 5));
    EXPECT_EQ(c.After, g.At(98, 5));
  }
}

TEST(PicassoImages, BitmapIntoAParallelogram) {
  // Red top row, blue bottom row; a quarter turn puts the top on the right.
  platform::Bitmap bm = MakeBitmap(2, 2, kRed, platform::TPixelFormat::pf24bit);
  bm.SetPixel(0, 1, kBlue);
  bm.SetPixel(1, 1, kBlue);
  Page g(20, 20, TPDFPicassoModel::pmGDIPlus);
  // The corners are upper left, upper right and lower left. The image's top edge runs here from
  // (20, 0) down to (20, 20), the right side of the page, and its lower left corner goes to (0,
  // 0).
  g.Picasso.DrawBitmap(bm, 20, 0, 20, 20, 0, 0);
  EXPECT_EQ(kRed, g.At(15, 5));
  EXPECT_EQ(kBlue, g.At(5, 15));
  // A parallelogram of no area, or one with a corner that is not a number,
  // draws nothing.
  Page d(10, 10, TPDFPicassoModel::pmGDIPlus);
  d.Picasso.DrawBitmap(bm, 0, 0, 10, 10, 5, 5);
  d.Picasso.DrawBitmap(bm, 0, 0, std::numeric_limits<double>::infinity(), 0, 0, 10);
  d.Picasso.DrawImage(0, 0, std::numeric_limits<double>::quiet_NaN(), 10, bm);
  // The flat parallelogram above has its corners on the line x = y, so the check walks that
  // diagonal, where a stray line would show.
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(kWhite, d.At(i, i)) << i;
}

TEST(PicassoImages, IntegerModelStretchesIntoTheRoundedRectangle) {
  platform::Bitmap bm = MakeBitmap(1, 1, kRed, platform::TPixelFormat::pf24bit);
  Page g(12, 4, TPDFPicassoModel::pmGDI);
  g.Picasso.DrawImage(0.5, 0, 10, 2, bm);  // columns 0 to 9
  EXPECT_EQ(kRed, g.At(0, 0));
  EXPECT_EQ(kRed, g.At(9, 1));
  EXPECT_EQ(kWhite, g.At(10, 0));
  EXPECT_EQ(kWhite, g.At(5, 2));
}

TEST(PicassoImages, SoftMaskStencilAndConstantAlpha) {
  // Soft mask: opaque red on the left half, transparent on the right.
  platform::Bitmap soft = MakeBitmap(2, 1, kRed, platform::TPixelFormat::pf32bit);
  soft.SetPixel(1, 0, kRed, 0);
  Page g(20, 10, TPDFPicassoModel::pmGDIPlus);
  platform::TMemoryStream softPng = StreamOf(Png(soft));
  g.Picasso.DrawAnyImagePoints({0, 0, 20, 0, 0, 10}, softPng);
  EXPECT_EQ(kRed, g.At(4, 5));
  EXPECT_EQ(kWhite, g.At(15, 5));

  // Stencil: a two-colour palette whose black entry is transparent and whose
  // other entry has become red.
  platform::Bitmap stencil;
  std::string error;
  ASSERT_TRUE(stencil.SetSize(2, 1, platform::TPixelFormat::pf8bit, error));
  stencil.Palette = {kBlack, kRed};
  // Pixel 1 is never set and relies on the fresh bitmap holding index 0, the transparent entry.
  stencil.SetIndex(0, 0, 1);
  std::string data = Png(stencil);
  const size_t idat = data.find("IDAT");
  ASSERT_NE(std::string::npos, idat);
  // The four length bytes come before the chunk type, so idat - 4 is where the IDAT chunk begins;
  // tRNS must stand before it and after the palette. Its bytes give entry 0 alpha 0 and entry 1
  // alpha 255. The explicit length 2 is needed because the literal starts with a zero byte and
  // would otherwise yield an empty string.
  data.insert(idat - 4, Chunk("tRNS", std::string("\x00\xFF", 2)));
  Page t(20, 10, TPDFPicassoModel::pmGDIPlus);
  platform::TMemoryStream stencilPng = StreamOf(data);
  t.Picasso.DrawAnyImagePoints({0, 0, 20, 0, 0, 10}, stencilPng);
  EXPECT_EQ(kRed, t.At(4, 5));
  EXPECT_EQ(kWhite, t.At(15, 5));

  // Constant alpha one half over white.
  platform::Bitmap large = MakeBitmap(600, 2, kRed, platform::TPixelFormat::pf24bit);
  Page a(20, 10, TPDFPicassoModel::pmGDIPlus);
  platform::TMemoryStream largePng = StreamOf(Png(large));
  a.Picasso.DrawTransparentImage({0, 0, 20, 0, 0, 10}, largePng, 0.5);
  for (int32_t x : {1, 18}) {
    const TColor c = a.At(x, 5);
    EXPECT_EQ(255, platform::GetRValue(c)) << x;
    EXPECT_NEAR(127, platform::GetGValue(c), 1) << x;
  }
}

TEST(PicassoImages, ColourKeyHidesItsRange) {
  platform::Bitmap bm = MakeBitmap(2, 1, platform::RGB(252, 252, 252), platform::TPixelFormat::pf24bit);
  bm.SetPixel(1, 0, kBlue);
  Page g(20, 10, TPDFPicassoModel::pmGDIPlus);
  g.FillRect(0, 0, 20, 10, kRed);
  platform::TMemoryStream stream = StreamOf(Png(bm));
  // A pixel is hidden when its channels lie within the range FA to FF: 252 does, so the red page
  // shows through. Blue has one channel at 255 but red and green at 0, so it stays visible.
  g.Picasso.DrawAnyImagePointsChroma({0, 0, 20, 0, 0, 10}, stream, 2, 1, 0xFFFAFAFAu, 0xFFFFFFFFu);
  EXPECT_EQ(kRed, g.At(4, 5));
  EXPECT_EQ(kBlue, g.At(15, 5));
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
  const Case cases[] = {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // In the first case the box spans 100 to 500 both ways: centring gives 100 + (400 - 200) / 2 =
    // 200 and the bottom gives 500 - 100 = 400. Expanding doubles the image to 400 x 200 and uses
    // the first alignment pair, so it starts at y = 200. Turned clockwise, the image covers 100 x
    // 200 and its upper left corner lands at the top right, (200, 100).
    const TPDFImageCorners got = LayoutAlignedImage(200, 100, 100, 100, 100, 100, c.BoxWidth, 400, 100, 100, c.Align);
    EXPECT_DOUBLE_EQ(c.Expected.ULX, got.ULX);
    EXPECT_DOUBLE_EQ(c.Expected.ULY, got.ULY);
    EXPECT_DOUBLE_EQ(c.Expected.URX, got.URX);
    EXPECT_DOUBLE_EQ(c.Expected.URY, got.URY);
    EXPECT_DOUBLE_EQ(c.Expected.LLX, got.LLX);
    EXPECT_DOUBLE_EQ(c.Expected.LLY, got.LLY);
  }
  // Shrinking: a 8 x 2 inch image into the 4 x 4 box is halved.
  TPDFPicassoImageAlign shrink;
  shrink.ShrinkLargeImages = true;
  // The width 800 must fit 400, so both sides are halved to 400 x 100. The right edge is then at
  // 100 + 400 = 500 and, with the default top alignment, the lower edge at 100 + 100 = 200.
  const TPDFImageCorners got = LayoutAlignedImage(800, 200, 100, 100, 100, 100, 400, 400, 100, 100, shrink);
  EXPECT_DOUBLE_EQ(500, got.URX);
  EXPECT_DOUBLE_EQ(200, got.LLY);
}

TEST(PicassoImages, ReEncodesAStream) {
  Page g(2, 2, TPDFPicassoModel::pmGDIPlus);
  ASSERT_EQ(TPDFPicassoModel::pmGDIPlus, g.Picasso.Model());
  platform::Bitmap bm = MakeBitmap(3, 2, kBlue, platform::TPixelFormat::pf24bit);
  platform::TMemoryStream in = StreamOf(bm.SaveToBMP()), out;
  // The argument names the output encoder only; that the input is a BMP has to be found from the
  // stream itself.
  ASSERT_TRUE(g.Picasso.ConvertStream(in, out, g.Picasso.PNGEncoderGUID()));
  platform::Bitmap back;
  std::string error;
  ASSERT_TRUE(platform::DecodePNG(out.Data(), back, error)) << error;
  EXPECT_EQ(3, back.Width());
  EXPECT_EQ(kBlue, back.Pixel(2, 1));

  // Group 4 output is one bit deep: blue is dark enough to become black.
  platform::TMemoryStream colour = StreamOf(bm.SaveToBMP()), fax;
  ASSERT_TRUE(g.Picasso.ConvertStreamToG4(colour, fax));
  ASSERT_TRUE(platform::DecodeTIFF(fax.Data(), 0, back, error)) << error;
  EXPECT_EQ(platform::TPixelFormat::pf1bit, back.PixelFormat());
  EXPECT_EQ(kBlack, back.Pixel(1, 1));

  // Input that cannot be read as an image must be reported through the return value.
  platform::TMemoryStream bad = StreamOf("not an image"), nothing;
  EXPECT_FALSE(g.Picasso.ConvertStream(bad, nothing, g.Picasso.PNGEncoderGUID()));
}
