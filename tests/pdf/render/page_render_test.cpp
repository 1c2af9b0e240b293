// Rendering a page to a stream: surface size from the page box, rotation and
// resolution, and the bytes each output format writes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "pdf/document/document.h"
#include "pdf/render/page_drawing.h"
#include "pdf/render/page_render.h"
#include "pdf/render/renderer.h"
#include "platform/codecs/area_average.h"
#include "platform/codecs/bitmap.h"
#include "platform/codecs/tiff_codec.h"
#include "platform/drawing/printer.h"
#include "tests/pdf/render/allocation_counter.h"
#include "tests/support/pdf_builder.h"

namespace {

// One page whose dictionary holds PageEntries, showing Content.
std::unique_ptr<pdf::TPDFDocument> OnePage(const std::string& PageEntries, const std::string& Content = "") {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // The entries go into the page dictionary as written, so a case can add a box, a rotation or
  // nothing at all. No resources are given, so Content paints with paths and plain colours.
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + PageEntries + " >>");
  pdf.SetStream(4, "", Content);
  pdf.SetTrailer("/Root 1 0 R");
  auto doc = std::make_unique<pdf::TPDFDocument>();
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
  // compile in a function that returns one.
  EXPECT_EQ(doc->LoadFromString(pdf.Build(), u""), pdf::RADOLoadResult::lrOkay);
  return doc;
}

// Options picks the output format: the tests below get BMP from 0, JPEG from 1, PNG from 5, TIFF
// from 7 and 10, an HTML script from 9 and no bytes from 11. The rendering must report success in
// each of them; a test that also wants the message passes Error.
std::string Render(pdf::TPDFDocument& Doc, double DPI, int32_t Options, std::string* Error = nullptr,
                   int32_t CropType = 2, const pdf::TGDIPlusSettings& Settings = {}) {
  platform::TMemoryStream stream;
  std::string error;
  EXPECT_TRUE(pdf::RenderPageToStream(*Doc.PageTree(), DPI, 1, Options, 100, Settings, stream, error, CropType, {}));
  if (Error != nullptr) *Error = error;
  return stream.Data();
}

// Shifts in the most significant byte first, as PNG stores its numbers: 00 00 02 53 gives 595. The
// cast keeps a byte above 127 from being sign-extended over the others, and at() throws when the
// data is too short.
uint32_t BE32(const std::string& Data, size_t At) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(Data.at(At + i));
  return v;
}

// Starts at the last byte, as BMP stores the least significant one first: 12 0B 00 00 gives 2834.
uint32_t LE32(const std::string& Data, size_t At) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(Data.at(At + i));
  return v;
}

// CropType chooses the box that sizes the page: in the cases 1 takes the MediaBox, 2 the CropBox,
// and 4 the TrimBox, with the CropBox behind it when that is damaged. Width and Height are the
// pixels expected.
struct SizeCase {
  const char* Entries;
  double DPI;
  int32_t CropType;
  int32_t Width, Height;
};

TEST(RenderPage, SurfaceSizeFollowsBoxRotationAndResolution) {
  // A side is points * DPI / 72, rounded up: 595 at 100 dpi is 826.4, so 827. A CropBox is cut to
  // the MediaBox, [-50 -50 100 900] leaving 100 x 842, and is ignored when the two do not meet. A
  // rotation of 450 counts as 90, while 45 is no quarter turn and changes nothing. A side of zero
  // still gets one pixel.
  const SizeCase cases[] = {
      {"/MediaBox [0 0 595 842]", 72, 2, 595, 842},
      {"/MediaBox [0 0 595 842]", 100, 2, 827, 1170},
      {"/MediaBox [0 0 595 842]", 336, 2, 2777, 3930},
      {"/MediaBox [595 842 0 0]", 72, 2, 595, 842},
      {"/MediaBox [0 0 595 842] /CropBox [10 10 300 400]", 72, 2, 290, 390},
      {"/MediaBox [0 0 595 842] /CropBox [10 10 300 400]", 72, 1, 595, 842},
      {"/MediaBox [0 0 595 842] /CropBox [-50 -50 100 900]", 72, 2, 100, 842},
      {"/MediaBox [0 0 595 842] /CropBox [700 700 800 800]", 72, 2, 595, 842},
      {"", 72, 2, 612, 792},
      {"/MediaBox [0 0 612 792] /Rotate 90", 72, 2, 792, 612},
      {"/MediaBox [0 0 612 792] /Rotate -90", 72, 2, 792, 612},
      {"/MediaBox [0 0 612 792] /Rotate 180", 72, 2, 612, 792},
      {"/MediaBox [0 0 612 792] /Rotate 45", 72, 2, 612, 792},
      {"/MediaBox [0 0 612 792] /Rotate 450", 72, 2, 792, 612},
      {"/MediaBox [0 0 100 0]", 72, 2, 100, 1},
      // A damaged box falls back as a missing one does.
      {"/MediaBox [0 0 595 842] /CropBox [0 0 /x 400]", 72, 2, 595, 842},
      {"/MediaBox [0 0 595 842] /CropBox [10 10 300]", 72, 2, 595, 842},
      {"/MediaBox [0 0 595 842] /CropBox [10 10 300 400] /TrimBox [0 0 (x) 1]", 72, 4, 290, 390},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::string(c.Entries) + " at " + std::to_string(c.DPI));
    auto doc = OnePage(c.Entries);
    const std::string bmp = Render(*doc, c.DPI, 0, nullptr, c.CropType);
    platform::Bitmap bitmap;
    std::string error;
    ASSERT_TRUE(bitmap.LoadFromBMP(bmp, error)) << error;
    EXPECT_EQ(bitmap.Width(), c.Width);
    EXPECT_EQ(bitmap.Height(), c.Height);
    // The page has no content, so its middle shows the paper, which must be opaque white and not
    // an unpainted surface.
    EXPECT_EQ(bitmap.Pixel(c.Width / 2, c.Height / 2), platform::clWhite);
  }
}

TEST(RenderPage, OversizedPageIsDrawnAtALowerResolution) {
  auto doc = OnePage("/MediaBox [0 0 14400 200]");
  // The renderer is given the address of the fonts and the drawing is given the renderer, so this
  // order of declaration destroys each user before what it uses.
  pdf::TPDFFontCollection fonts;
  pdf::TPDFRenderer renderer(&fonts);
  pdf::TPDFPageDrawing drawing(renderer, pdf::TPDFRenderDest::rdBitmap);
  renderer.SetPageDict(doc->PageTree()->ThisPage());
  renderer.SetDPI(600);
  drawing.Render();
  EXPECT_LE(drawing.Bitmap().Width(), pdf::kMaxSurfaceSide);
  EXPECT_GT(drawing.Bitmap().Width(), 32000);
  // At 600 dpi the page would be 14400 * 600 / 72 = 120000 pixels wide. Fitting it into about
  // 32766 leaves 163.8 dpi, and the renderer itself holds the lowered value after the drawing.
  EXPECT_LT(renderer.DPI(), 164);
  EXPECT_TRUE(drawing.ErrorDesc().empty());
}

// A page too large to hold whole as a picture is written to a PNG from
// bands, never holding its rows at once; one too large for any picture is
// drawn at a lower resolution, and that is told.
TEST(RenderPage, AHugePagesPNGIsWrittenFromBandsAndALoweredResolutionIsTold) {
  // 8200 x 8200 is 67,240,000 pixels, about 200 MB even at three bytes each, so holding it whole
  // would break the 64 MiB bound below. In the last case the scale that brings the width to 32766
  // shrinks the 10 points of height to a fraction of a pixel, which is kept as one row.
  struct Case {
    const char* Box;
    uint32_t Width, Height;
    bool Lowered;
  } cases[] = {
      {"[0 0 595 842]", 595, 842, false},
      // Just past the pixels a page picture is held whole with.
      {"[0 0 8200 8200]", 8200, 8200, false},
      {"[0 0 99999999 10]", 32766, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Box);
    auto doc = OnePage(std::string("/MediaBox ") + c.Box, "0 0 1 rg 0 0 100 10 re f");
    // Taken after the document is loaded, and the peak is reset next, so the difference measures
    // what the rendering adds and not what was already allocated.
    const int64_t before = rendertest::LiveBytes();
    rendertest::ResetPeakBytes();
    const std::string png = Render(*doc, 72, 5);
    EXPECT_LT(rendertest::PeakBytes() - before, int64_t{64} << 20);
    // The 8-byte signature, the chunk's length and its type come first, which puts the type at 12,
    // the width at 16 and the height at 20.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(BE32(png, 16), c.Width);
    EXPECT_EQ(BE32(png, 20), c.Height);
    // A PNG ends with a chunk without data: four bytes of length, four of type and four of
    // checksum, so the type starts 8 bytes before the end. Finding it shows that the bands were
    // written through to the last.
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
    bool told = false;
    for (const pdf::TPDFWarning& w : doc->Warnings().Items())
      told = told || w.Kind == pdf::TPDFWarningKind::wkResolutionLowered;
    EXPECT_EQ(told, c.Lowered);
  }
}

TEST(RenderPage, BMPCarriesItsResolution) {
  auto doc = OnePage("/MediaBox [0 0 595 842]");
  const std::string bmp = Render(*doc, 72, 0);
  ASSERT_GE(bmp.size(), 48u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // 72 dots per inch is 72 / 0.0254 = 2834.6 pixels per metre, stored without its fraction.
  // Offsets 38 and 42 hold the horizontal and the vertical value.
  EXPECT_EQ(LE32(bmp, 38), 2834u);
  EXPECT_EQ(LE32(bmp, 42), 2834u);
}

TEST(RenderPage, PagesFollowWhatTheStreamHoldsAndLeaveItAtTheEnd) {
  auto doc = OnePage("/MediaBox [0 0 40 30]");
  // Written to an empty stream, these bytes are the reference for both rounds below.
  const std::string page = Render(*doc, 72, 0);
  ASSERT_FALSE(page.empty());
  for (const std::string before : {"", "head"}) {
    platform::TMemoryStream stream;
    // With four bytes already in the stream the page must come out unchanged, so its inner offsets
    // count from the page's own start. The tail is written without seeking, which shows where the
    // position was left.
    stream.WriteString(before);
    std::string error;
    ASSERT_TRUE(pdf::RenderPageToStream(*doc->PageTree(), 72, 1, 0, 100, {}, stream, error, 2, {}));
    stream.WriteString("tail");
    EXPECT_EQ(stream.Data(), before + page + "tail");
  }
}

TEST(RenderPage, JPEGCarriesItsResolution) {
  auto doc = OnePage("/MediaBox [0 0 100 50]");
  const std::string jpeg = Render(*doc, 336, 1);
  ASSERT_GE(jpeg.size(), 20u);
  // The length is given because the identifier ends in a zero byte, at which a plain literal would
  // stop.
  EXPECT_EQ(jpeg.substr(6, 5), std::string("JFIF\0", 5));
  EXPECT_EQ(jpeg[13], 1);  // dots per inch
  // The density is two bytes, high one first. 336 is 0x0150, more than one byte holds, so a lost
  // or swapped byte would show.
  EXPECT_EQ(static_cast<uint8_t>(jpeg[14]) << 8 | static_cast<uint8_t>(jpeg[15]), 336);
  EXPECT_EQ(static_cast<uint8_t>(jpeg[16]) << 8 | static_cast<uint8_t>(jpeg[17]), 336);
}

TEST(RenderPage, PNGCarriesItsResolution) {
  auto doc = OnePage("/MediaBox [0 0 100 50]");
  const std::string png = Render(*doc, 254, 5);
  ASSERT_EQ(png.substr(1, 3), "PNG");
  // The search finds the chunk's type, whose four bytes are followed by the horizontal value at
  // +4, the vertical one at +8 and the unit at +12.
  const size_t phys = png.find("pHYs");
  ASSERT_NE(phys, std::string::npos);
  // 254 dpi is 10000 pixels per metre.
  EXPECT_NEAR(BE32(png, phys + 4), 10000u, 1);
  EXPECT_NEAR(BE32(png, phys + 8), 10000u, 1);
  EXPECT_EQ(png[phys + 12], 1);    // unit: metre
  EXPECT_EQ(BE32(png, 16), 353u);  // width at 254 dpi: 352.8 covered
}

TEST(RenderPage, TIFFInColourAndGroup4) {
  // Black, dark grey (100) and light grey (200) bands on white.
  auto doc = OnePage("/MediaBox [0 0 60 20]", "0 g 0 0 10 20 re f 0.392 g 20 0 10 20 re f 0.784 g 40 0 10 20 re f");
  pdf::TGDIPlusSettings settings;
  // The threshold lies between the two greys: 0.392 * 255 is about 100 and turns black, 0.784 *
  // 255 is about 200 and turns white. Option 7 keeps both greys as they are.
  settings.MonoThreshold = 128;
  struct Case {
    int32_t Options;
    platform::TColor Dark, Light;
  };
  for (const Case& c : {Case{7, platform::RGB(100, 100, 100), platform::RGB(200, 200, 200)},
                        Case{10, platform::clBlack, platform::clWhite}}) {
    SCOPED_TRACE(c.Options);
    const std::string tiff = Render(*doc, 72, c.Options, nullptr, 2, settings);
    platform::Bitmap bitmap;
    std::string error;
    ASSERT_TRUE(platform::DecodeTIFF(tiff, 0, bitmap, error)) << error;
    // The bands are 10 pixels wide with white gaps of 10 between them, so x 5, 25 and 45 are band
    // centres and x 55 lies past the last one.
    EXPECT_EQ(bitmap.Width(), 60);
    EXPECT_EQ(bitmap.Height(), 20);
    EXPECT_EQ(bitmap.Pixel(5, 10), platform::clBlack);
    EXPECT_EQ(bitmap.Pixel(25, 10), c.Dark);
    EXPECT_EQ(bitmap.Pixel(45, 10), c.Light);
    EXPECT_EQ(bitmap.Pixel(55, 10), platform::clWhite);
  }
}

TEST(RenderPage, HTML5PageIsAScript) {
  // A line that ends where it starts is drawn a hundredth of its width back.
  auto doc = OnePage("/MediaBox [0 0 100 50]", "1 0 0 rg 0 0 10 -10 re f 10 w 0 0 m 0 0 l S");
  const std::string html = Render(*doc, 72, 9);
  // The script's y runs down from the top of the 50-point page, so page y 0 becomes 50 and y -10
  // becomes 60. The rectangle lies below the page and is still written with its full coordinates.
  EXPECT_NE(html.find("ctx.moveTo(0,50);ctx.lineTo(10,50);ctx.lineTo(10,60);ctx.lineTo(0,60);"), std::string::npos);
  EXPECT_NE(html.find("fillStyle = \"#FF0000\""), std::string::npos);
  EXPECT_NE(html.find("ctx.moveTo(0,50);ctx.lineTo(-0.1,49.9);"), std::string::npos);
  EXPECT_NE(html.find("width=\"100\" height=\"50\""), std::string::npos);
}

TEST(RenderPage, FormatsWithoutWriterWriteNothing) {
  auto doc = OnePage("/MediaBox [0 0 100 50]");
  std::string error;
  // Render also expects success here: a format without a writer is no failure, it just leaves the
  // stream and the message empty.
  EXPECT_EQ(Render(*doc, 72, 11, &error), "");
  EXPECT_EQ(error, "");
}

// The printer destination places the page on the printer's paper as the
// print options say (at DPI device units per inch, from the printable
// area's corner), and then reports that no printer draws here.
TEST(RenderPage, PrinterDestinationPlacesThePageButIsNotAvailable) {
  using pdf::TPDFPageScaling;
  // Letter paper at 100 dpi with a printable area 25 and 20 units in.
  platform::Printer printer{850, 1100, 800, 1050, 25, 20};
  const double fit = 16 / 17.0;  // 800 / 850, below 1050 / 1100
  // Expected places count down from the printable corner. A 612 x 792 page is 850 x 1100 units at
  // 100 dpi, and 800 x 1035.3 once fitted. A 72 x 36 page is 100 x 50: shrinking leaves it alone,
  // while fitting enlarges it by 8, the smaller of 800 / 100 and 1050 / 50.
  const struct {
    double Right, Top;
    TPDFPageScaling Scaling;
    bool AutoRotateCenter;
    // Where the page's corners (0, 0) and (Right, Top) land.
    pdf::TPDFDoublePoint Origin, Corner;
  } cases[] = {
      {612, 792, TPDFPageScaling::psNone, false, {0, 1100}, {850, 0}},
      {612, 792, TPDFPageScaling::psFitToPaper, false, {0, 1100 * fit}, {800, 0}},
      {612, 792, TPDFPageScaling::psShrinkLargePages, false, {0, 1100 * fit}, {800, 0}},
      {72, 36, TPDFPageScaling::psShrinkLargePages, false, {0, 50}, {100, 0}},
      {72, 36, TPDFPageScaling::psFitToPaper, false, {0, 400}, {800, 0}},
      // Centred on the paper: 375 and 480 from the printable corner.
      {36, 72, TPDFPageScaling::psNone, true, {375, 580}, {425, 480}},
      // A landscape page turns a quarter onto the upright paper, fitted and centred.
      {792, 612, TPDFPageScaling::psFitToPaper, true, {800, 1100 - 20 - 550 * (1 - fit)}, {0, 550 * (1 - fit) - 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Right) + " x " + std::to_string(c.Top) + ", scaling " +
                 std::to_string(static_cast<int>(c.Scaling)) + ", centred " + std::to_string(c.AutoRotateCenter));
    auto doc = OnePage("/MediaBox [0 0 " + std::to_string(c.Right) + " " + std::to_string(c.Top) + "]");
    pdf::TPDFFontCollection fonts;
    pdf::TPDFRenderer renderer(&fonts);
    pdf::TPDFPageDrawing drawing(renderer, pdf::TPDFRenderDest::rdPrinter);
    renderer.SetPageDict(doc->PageTree()->ThisPage());
    renderer.SetDPI(100);
    // The defaults are checked before the setters run: no printer, no scaling and no centring.
    EXPECT_EQ(drawing.VUZPrinter(), nullptr);
    EXPECT_EQ(drawing.PrintOptions().PageScaling, TPDFPageScaling::psNone);
    EXPECT_FALSE(drawing.PrintOptions().AutoRotateCenter);
    // Printer and options are set before Render, which works out the placement from them.
    drawing.SetVUZPrinter(&printer);
    drawing.SetPrintOptions({c.Scaling, c.AutoRotateCenter});
    drawing.Render();
    EXPECT_EQ(drawing.ErrorDesc(), "This rendering destination is not available");
    EXPECT_EQ(drawing.CanvasCount(), 0);
    // The extent is that of the whole paper, not of the 800 x 1050 printable area, and it is set
    // although the drawing ends in an error and opens no canvas.
    EXPECT_EQ(drawing.MaxX(), 850);
    EXPECT_EQ(drawing.MaxY(), 1100);
    // For the landscape page, centring leaves (1100 - 1035.3) / 2 = 32.35 units above it on the
    // paper, 12.35 from the printable corner. Across, (850 - 800) / 2 equals the 25 units of
    // margin, so its edges land on 0 and 800.
    const pdf::TPDFDoublePoint origin = pdf::TransformPoint(drawing.Device(), {0, 0});
    const pdf::TPDFDoublePoint corner = pdf::TransformPoint(drawing.Device(), {c.Right, c.Top});
    EXPECT_NEAR(origin.X, c.Origin.X, 1e-9);
    EXPECT_NEAR(origin.Y, c.Origin.Y, 1e-9);
    EXPECT_NEAR(corner.X, c.Corner.X, 1e-9);
    EXPECT_NEAR(corner.Y, c.Corner.Y, 1e-9);
  }
  // Without a printer the destination reports the same and sets nothing up.
  auto doc = OnePage("/MediaBox [0 0 612 792]");
  pdf::TPDFFontCollection fonts;
  pdf::TPDFRenderer renderer(&fonts);
  pdf::TPDFPageDrawing drawing(renderer, pdf::TPDFRenderDest::rdPrinter);
  renderer.SetPageDict(doc->PageTree()->ThisPage());
  drawing.Render();
  EXPECT_EQ(drawing.ErrorDesc(), "This rendering destination is not available");
  EXPECT_EQ(drawing.MaxX(), 0);
}
}  // namespace

namespace {

// A drawing's own set-up failure is its error while the interpreter has
// none; the next page drawn starts clean.
TEST(RenderPage, ADrawingTellsItsSetUpErrorOnceBesideTheInterpreters) {
  auto tooWide = OnePage("/MediaBox [0 0 5000000 100]", "0 0 10 10 re f");
  auto fine = OnePage("/MediaBox [0 0 200 100]", "0 0 10 10 re f");
  pdf::TPDFFontCollection fonts;
  pdf::TPDFRenderer renderer(&fonts);
  pdf::TPDFPageDrawing drawing(renderer, pdf::TPDFRenderDest::rdEPS);
  renderer.SetDPI(72);
  renderer.SetPageDict(tooWide->PageTree()->ThisPage());
  drawing.Render();
  EXPECT_FALSE(drawing.ErrorDesc().empty());
  // The failure comes from setting up the drawing, so it must not appear as an error of the
  // interpreter.
  EXPECT_TRUE(renderer.ErrorDesc().empty());
  EXPECT_EQ(drawing.CanvasCount(), 0);
  // The same renderer and drawing go on to a page that fits; new ones could not show that the old
  // error is dropped.
  renderer.SetPageDict(fine->PageTree()->ThisPage());
  drawing.Render();
  EXPECT_EQ(drawing.ErrorDesc(), "");
  EXPECT_EQ(drawing.CanvasCount(), 1);
  EXPECT_NE(drawing.EPS().Document().find("%%BoundingBox: 0 0 200 100"), std::string::npos);
}

TEST(RenderPage, ShrunkPictureIsTheAreaAverageOfTheRenderingAndNeverGrows) {
  // Black and grey bars on white: shrinking by a fraction must give the area
  // average of exactly the pixels a full rendering shows.
  auto doc = OnePage("/MediaBox [0 0 70 40]", "0 g 10 0 3 40 re f 0.5 g 0 20 70 7 re f 1 0 0 rg 40 5 20 9 re f");
  platform::Bitmap full;
  std::string error;
  ASSERT_TRUE(full.LoadFromBMP(Render(*doc, 144, 0), error)) << error;
  ASSERT_EQ(full.Width(), 140);
  ASSERT_EQ(full.Height(), 80);
  // Shrinks is false when either side asked for exceeds the rendering's 140 x 80. For 30 x 81 the
  // smaller width does not count either, and the picture keeps its full size.
  const struct {
    int32_t Width, Height;
    bool Shrinks;
  } cases[] = {{40, 23, true}, {140, 80, true}, {1, 1, true}, {141, 80, false}, {30, 81, false}};
  // One buffer serves every rendering, after a black page: each starts
  // from white again.
  platform::TSurfaceBuffer buffer;
  auto dark = OnePage("/MediaBox [0 0 80 50]", "0 g 0 0 80 50 re f");
  platform::Bitmap black;
  // Returning the size unchanged keeps the full 160 x 100 picture. It is larger than the 140 x 80
  // renderings that follow, so black left in the shared buffer would show up in them.
  pdf::RenderPageToBitmap(*dark->PageTree(), 144, 1,
                          [](int32_t W, int32_t H) {
                            return std::pair{W, H};
                          },
                          {}, &buffer, black, error, 2, {});
  ASSERT_EQ(black.Width(), 160);
  ASSERT_EQ(black.Pixel(80, 50), platform::clBlack);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    std::pair<int32_t, int32_t> asked;
    const pdf::TPictureFit fit = [&](int32_t W, int32_t H) {
      asked = {W, H};
      return std::pair{c.Width, c.Height};
    };
    platform::Bitmap picture;
    pdf::RenderPageToBitmap(*doc->PageTree(), 144, 1, fit, {}, &buffer, picture, error, 2, {});
    EXPECT_EQ(asked, (std::pair<int32_t, int32_t>{140, 80})) << "the fit sees the rendering's size";
    // Stays the full rendering when the fit asks for more than there is.
    platform::Bitmap expected = full;
    if (c.Shrinks) {
      ASSERT_TRUE(platform::ShrinkByAreaAverage(full, c.Width, c.Height, expected));
    }
    ASSERT_EQ(picture.Width(), expected.Width());
    ASSERT_EQ(picture.Height(), expected.Height());
    // Differences are counted so that a mismatch gives one failure with a number, not one for each
    // pixel.
    int differing = 0;
    for (int32_t y = 0; y < picture.Height(); ++y)
      for (int32_t x = 0; x < picture.Width(); ++x) differing += picture.Pixel(x, y) != expected.Pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
