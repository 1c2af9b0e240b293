// What is drawn on the page canvas, and metafiles played into rectangles,
// reach the RTF file at their places and sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docengine/items.h"
#include "docengine/rtf_engine.h"
#include "platform/drawing/emf_format.h"
#include "platform/drawing/gdi_shapes.h"
#include "platform/drawing/metafile.h"
#include "rtf_test_engine.h"
#include "tests/support/emf_builder.h"

namespace de {
namespace {

using testsupport::EmfBuilder;
using testsupport::Float32;
using testsupport::SolidDib;
using testsupport::Utf16;
using testsupport::Words;

// Twips of a pixel at 96 pixels per inch.
std::string Twips(double Pixels) { return std::to_string(static_cast<int64_t>(Pixels * 15)); }

platform::Bitmap Solid(int32_t W, int32_t H, platform::TColor Color, bool WithAlpha) {
  platform::Bitmap b;
  std::string error;
  b.SetSize(W, H, WithAlpha ? platform::TPixelFormat::pf32bit : platform::TPixelFormat::pf24bit, error);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) b.SetPixel(x, y, Color, WithAlpha && x < W / 2 ? 0 : 255);
  return b;
}

void Put32(std::string& Data, size_t At, int32_t Value) {
  for (int i = 0; i < 4; ++i) Data[At + i] = static_cast<char>((static_cast<uint32_t>(Value) >> (8 * i)) & 0xFF);
}

// A metafile of a 600 pixels-per-inch device, one inch by half an inch: a
// rectangle round it all, a 12-point text and a picture on its right half.
platform::TMetafile SixHundredDpiMetafile() {
  std::string chars = Utf16(u"Fine");
  const std::string textRecord = Words({0, 0, 0, 0, 1}) + Float32(1) + Float32(1) +
                                 Words({30, 30, 4, 76, 0, 0, 0, -1, -1, 84}) + chars + Words({60, 60, 60, 60});
  std::string face = Utf16(u"Arial");
  face.resize(64, '\0');
  std::string data = EmfBuilder()
                         .Add(platform::EMR_CREATEPEN, Words({1, 0, 6, 0, 0x0000FF}))
                         .Add(platform::EMR_SELECTOBJECT, Words({1}))
                         .Add(platform::EMR_CREATEBRUSHINDIRECT, Words({2, 1, 0, 0}))
                         .Add(platform::EMR_SELECTOBJECT, Words({2}))
                         .Add(platform::EMR_RECTANGLE, Words({0, 0, 600, 300}))
                         .Add(platform::EMR_EXTCREATEFONTINDIRECTW, Words({3, -100, 0, 0, 0, 400, 0, 0}) + face)
                         .Add(platform::EMR_SELECTOBJECT, Words({3}))
                         .Add(platform::EMR_EXTTEXTOUTW, textRecord)
                         .AddWithDib(platform::EMR_STRETCHDIBITS, Words({300, 0, 600, 300, 300, 0, 0, 0, 4, 4}),
                                     Words({0, 0x00CC0020, 300, 300}), SolidDib(4, 4, 0x00FF00))
                         .Build();
  // Frame 2540 x 1270 hundredths of a millimetre (its right and bottom edges
  // included); a device of 6000 x 6000 pixels in 254 millimetres is 600
  // pixels per inch.
  for (const auto& [at, value] :
       {std::pair{24, 0}, {28, 0}, {32, 2539}, {36, 1269}, {72, 6000}, {76, 6000}, {80, 254}, {84, 254}})
    Put32(data, static_cast<size_t>(at), value);
  platform::TMetafile m;
  m.SetData(data);
  return m;
}

// Text, a picture, a picture with transparent parts and every shape call on
// the page canvas, and a 600 pixels-per-inch metafile played into a
// rectangle: each arrives where it was drawn, at its size.
TEST(PageCanvas, DrawingsAndPlayedMetafilesKeepTheirPlaceAndSize) {
  RTFTestEngine e;
  e.UseBareLetterPage();
  e.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifPNG);
  e.BeginDoc();
  platform::TMetafileCanvas& canvas = *e.Canvas();
  canvas.Font.Name = "Arial";
  canvas.Font.SetSize(12);
  canvas.TextOut(40, 30, u"On the canvas");
  canvas.StretchDraw({100, 100, 200, 150}, Solid(4, 2, platform::clRed, false));
  canvas.StretchDraw({300, 100, 360, 130}, Solid(4, 2, platform::clBlue, true));
  platform::DeviceContext* dc = canvas.Handle();
  canvas.Pen = {platform::clNavy, 2, platform::TPenStyle::psSolid};
  canvas.Brush = {platform::clYellow, platform::TBrushStyle::bsSolid};
  platform::Rectangle(dc, 10, 200, 110, 260);
  platform::Ellipse(dc, 120, 200, 220, 260);
  platform::RoundRect(dc, 230, 200, 330, 260, 20, 20);
  platform::DrawLine(dc, 340, 200, 440, 260);
  const platform::TPoint tri[] = {{450, 260}, {500, 200}, {550, 260}};
  platform::Polygon(dc, tri, 3);
  const platform::TPoint zig[] = {{10, 300}, {40, 360}, {70, 300}, {110, 360}};
  platform::Polyline(dc, zig, 4);
  platform::Arc(dc, 120, 300, 220, 360, 220, 330, 120, 330);
  platform::Chord(dc, 230, 300, 330, 360, 330, 330, 230, 330);
  platform::Pie(dc, 340, 300, 440, 360, 440, 330, 390, 300);
  platform::PolyBezier(dc, zig, 4);
  const platform::TPoint two[] = {{450, 300}, {500, 300}, {500, 350}, {520, 300}, {560, 300}, {560, 360}};
  const int32_t counts[] = {3, 3};
  platform::PolyPolygon(dc, two, 6, counts, 2);
  platform::TMetafile fine = SixHundredDpiMetafile();
  e.PlayMetafile(TdeRect{100, 500, 300, 600}, fine);
  e.EndDoc();
  const std::string& rtf = e.Out.Data();
  const auto has = [&](const std::string& Text) { return rtf.find(Text) != std::string::npos; };
  EXPECT_TRUE(has("\\posy" + Twips(30) + "\\posx" + Twips(40) + "\\overlay\\f1\\cf1\\fs24 On the canvas"));
  // Pictures: the opaque one, the transparent one, and the one the metafile plays.
  for (const auto& [x, y, w, h] : {std::tuple{100, 100, 100, 50}, {300, 100, 60, 30}, {200, 500, 100, 100}})
    EXPECT_TRUE(has("\\absw" + Twips(w) + "\\absh" + Twips(h) + "\\posx" + Twips(x) + "\\posy" + Twips(y)))
        << x << "," << y << "\n"
        << rtf;
  EXPECT_TRUE(has("\\dprect\\dpx150\\dpy3000\\dpxsize1500\\dpysize900")) << rtf;
  EXPECT_TRUE(has("\\dpellipse\\dpx1800\\dpy3000\\dpxsize1500\\dpysize900"));
  EXPECT_TRUE(has("\\dprect\\dproundr\\dpx3450\\dpy3000\\dpxsize1500\\dpysize900"));
  EXPECT_TRUE(has("\\dpline\\dpx5100\\dpy3000\\dpxsize1500\\dpysize900"));
  EXPECT_TRUE(has("\\dppolygon\\dppolycount3"));
  EXPECT_TRUE(has("\\dppolyline\\dppolycount4"));
  EXPECT_TRUE(has("\\dplinew30 \\dpfillfgcr255")) << "the canvas's pen and brush";
  // The metafile's frame, with its pen 6 device pixels wide: 2 page pixels.
  EXPECT_TRUE(
      has("\\dprect\\dpx1500\\dpy7500\\dpxsize3000\\dpysize1500\\dplinesolid\\dplinecor255\\dplinecog0"
          "\\dplinecob0\\dplinew30"))
      << rtf;
  // 100 device pixels of a 600 pixels-per-inch letter are a third of them on
  // the page, 33 pixels: 25 points.
  EXPECT_TRUE(has("\\fs50 Fine"));
}

}  // namespace
}  // namespace de
