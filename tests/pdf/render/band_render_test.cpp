// A page drawn band by band: every band's pixels are the whole page's, the
// shrunk picture is the one the whole page gives, a damaged image is told
// once, and a stop request ends the drawing.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "pdf/core/pdf_warnings.h"
#include "pdf/document/document.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/render/page_drawing.h"
#include "pdf/render/page_render.h"
#include "pdf/render/renderer.h"
#include "platform/codecs/area_average.h"
#include "platform/codecs/bitmap.h"
#include "platform/codecs/jpeg_codec.h"
#include "tests/support/pdf_builder.h"

namespace {

// A 300 x 300 page whose content crosses any band seam: turned strokes, a
// clip of curves, glyphs as a clip and as fills, an axial shading, an image
// with a soft mask placed by ImageMatrix and an inline image (neither when
// it is empty), and an image whose data cannot be decoded.
std::unique_ptr<pdf::TPDFDocument> SeamPage(const std::string& ImageMatrix) {
  std::string pixels, alpha;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      pixels += static_cast<char>(x * 16);
      pixels += static_cast<char>(y * 16);
      pixels += static_cast<char>((x ^ y) * 16);
      alpha += static_cast<char>((x + y) * 8);
    }
  }
  // The inline image is shown at 8 by 64 points a sample.
  const std::string image = ImageMatrix.empty()
                                ? ""
                                : "q " + ImageMatrix +
                                      " cm /Im1 Do Q q 16 0 0 128 260 70 cm BI /W 2 /H 2 /CS /RGB /BPC 8 "
                                      "/F /AHx ID ff000000ff000000ffffffff> EI Q ";
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Resources << /Font << /F1 5 0 "
                "R >> /XObject << /Im1 6 0 R /Bad 8 0 R >> /Shading << /Sh1 9 0 R >> >> >>");
  pdf.SetStream(4, "",
                "q 0.2 0.4 0.8 RG 3.3 w 1 0 0 1 150 150 cm 0.8 0.6 -0.6 0.8 0 0 cm -140 -3.7 m 140 3.7 l S Q "
                "q 40 40 m 300 20 280 280 40 260 c h W n /Sh1 sh Q "
                "q BT 7 Tr /F1 70 Tf 20 120 Td (BAND) Tj ET 1 0 0 rg 0 0 300 300 re f Q "
                "0 0.5 0 rg BT /F1 33.3 Tf 0.95 0.31 -0.31 0.95 30 40 Tm (seams and rows) Tj ET " +
                    image + "q 100 0 0 120 10 150 cm /Bad Do Q");
  pdf.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.SetStream(6,
                "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                "/SMask 7 0 R",
                pixels);
  pdf.SetStream(7, "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8",
                alpha);
  pdf.SetStream(8,
                "/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                "/Filter /DCTDecode",
                "not a picture at all");
  pdf.SetObject(9,
                "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 300 300] /Function << /FunctionType 2 "
                "/Domain [0 1] /C0 [1 1 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >>");
  pdf.SetTrailer("/Root 1 0 R");
  auto doc = std::make_unique<pdf::TPDFDocument>();
  EXPECT_EQ(doc->LoadFromString(pdf.Build(), u""), pdf::RADOLoadResult::lrOkay);
  return doc;
}

// The rows of an image surface, as words.
std::vector<uint32_t> Pixels(cairo_surface_t* Surface) {
  cairo_surface_flush(Surface);
  const int32_t width = cairo_image_surface_get_width(Surface);
  const int32_t height = cairo_image_surface_get_height(Surface);
  std::vector<uint32_t> words(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(
        &words[static_cast<size_t>(y) * static_cast<size_t>(width)],
        cairo_image_surface_get_data(Surface) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(Surface),
        static_cast<size_t>(width) * 4);
  }
  return words;
}

size_t PictureWarnings(const pdf::TPDFDocument& Doc) {
  size_t count = 0;
  for (const pdf::TPDFWarning& w : Doc.Warnings().Items()) count += w.Kind == pdf::TPDFWarningKind::wkPictureLeftOut;
  return count;
}

// A JPEG of the given pixels, each from F(x, y): grey for an 8-bit bitmap.
template <class F>
std::string PhotoData(int32_t Width, int32_t Height, platform::TPixelFormat Format, F&& Pixel) {
  platform::Bitmap picture;
  std::string error, jpeg;
  EXPECT_TRUE(picture.SetSize(Width, Height, Format, error));
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) Pixel(picture, x, y);
  EXPECT_TRUE(platform::EncodeJPEG(picture, 85, 0, jpeg, error)) << error;
  return jpeg;
}

// A 300 x 300 page showing photographs of over a megapixel (decoded by rows
// when drawn in bands): one in colour upright, the same turned upside down,
// and one in grey.
std::unique_ptr<pdf::TPDFDocument> PhotoPage() {
  const std::string colour = PhotoData(1100, 1000, platform::TPixelFormat::pf24bit, [](auto& P, int32_t X, int32_t Y) {
    P.SetPixel(X, Y,
               platform::RGB(static_cast<uint8_t>(X ^ Y), static_cast<uint8_t>(Y / 4), static_cast<uint8_t>(X * 7)));
  });
  const std::string grey = PhotoData(1200, 880, platform::TPixelFormat::pf8bit, [](auto& P, int32_t X, int32_t Y) {
    P.SetIndex(X, Y, static_cast<uint8_t>((X / 3) ^ Y));
  });
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Resources << /XObject << "
                "/Up 5 0 R /Down 6 0 R /Grey 7 0 R >> >> >>");
  pdf.SetStream(4, "",
                "q 250.3 0 0 150.7 20.3 140.1 cm /Up Do Q q 120 0 0 -90 30.5 100.2 cm /Down Do Q "
                "q 135.1 0 0 130.3 160.7 5.2 cm /Grey Do Q");
  const std::string dict =
      "/Type /XObject /Subtype /Image /Width 1100 /Height 1000 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /DCTDecode";
  pdf.SetStream(5, dict, colour);
  pdf.SetStream(6, dict, colour);
  pdf.SetStream(7,
                "/Type /XObject /Subtype /Image /Width 1200 /Height 880 /ColorSpace /DeviceGray "
                "/BitsPerComponent 8 /Filter /DCTDecode",
                grey);
  pdf.SetTrailer("/Root 1 0 R");
  auto doc = std::make_unique<pdf::TPDFDocument>();
  EXPECT_EQ(doc->LoadFromString(pdf.Build(), u""), pdf::RADOLoadResult::lrOkay);
  return doc;
}

// Pixels of each band of the given rows that differ from the whole page's.
int32_t DifferingInBands(std::unique_ptr<pdf::TPDFDocument> Doc, double DPI, int32_t Rows) {
  pdf::TPDFFontCollection fonts;
  fonts.InstallFonts = true;
  // The whole page from a renderer of its own: the bands' renderer decodes
  // its images for drawing in bands.
  std::vector<uint32_t> whole;
  int32_t width = 0, height = 0;
  {
    pdf::TPDFRenderer renderer(&fonts);
    pdf::TPDFPageDrawing drawing(renderer, pdf::TPDFRenderDest::rdBitmap);
    renderer.SetPageDict(Doc->PageTree()->ThisPage());
    renderer.SetDPI(DPI);
    drawing.Render();
    EXPECT_NE(drawing.Surface(), nullptr);
    if (drawing.Surface() == nullptr) return -1;
    width = cairo_image_surface_get_width(drawing.Surface());
    height = cairo_image_surface_get_height(drawing.Surface());
    EXPECT_EQ(drawing.BitmapSize(), (std::pair{width, height}));
    whole = Pixels(drawing.Surface());
  }
  pdf::TPDFRenderer renderer(&fonts);
  pdf::TPDFPageDrawing drawing(renderer, pdf::TPDFRenderDest::rdBitmap);
  renderer.SetPageDict(Doc->PageTree()->ThisPage());
  int32_t differing = 0;
  for (int32_t top = 0; top < height; top += Rows) {
    renderer.SetDPI(DPI);
    drawing.SetBand(top, Rows);
    drawing.Render();
    EXPECT_NE(drawing.Surface(), nullptr);
    if (drawing.Surface() == nullptr) return -1;
    EXPECT_EQ(cairo_image_surface_get_width(drawing.Surface()), width);
    EXPECT_EQ(cairo_image_surface_get_height(drawing.Surface()), std::min(Rows, height - top));
    const std::vector<uint32_t> band = Pixels(drawing.Surface());
    for (size_t i = 0; i < band.size(); ++i) differing += band[i] != whole[static_cast<size_t>(top) * width + i];
  }
  return differing;
}

int32_t DifferingInBands(const std::string& ImageMatrix, double DPI, int32_t Rows) {
  return DifferingInBands(SeamPage(ImageMatrix), DPI, Rows);
}

TEST(BandRender, EveryBandHoldsTheWholePagesPixels) {
  // Resolutions that put the content off the pixel grid, and bands whose
  // seams fall anywhere. At 72 dpi the images' samples are whole powers of
  // two of device pixels.
  const struct {
    const char* Image;
    double DPI;
    int32_t Rows;
  } cases[] = {
      {"", 97.3, 37}, {"", 97.3, 100}, {"", 61.7, 1}, {"128 0 0 128 60 40", 72, 37}, {"128 0 0 128 60 40", 72, 1},
      {"", 336, 748}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Image) + " at " + std::to_string(c.DPI) + ", rows " + std::to_string(c.Rows));
    EXPECT_EQ(DifferingInBands(c.Image, c.DPI, c.Rows), 0);
  }
}

TEST(BandRender, PhotographsDecodedByRowsHoldTheWholePagesPixels) {
  // Shown larger than its pixels, and smaller (the smoothing filter then
  // reaches over several rows); bands of one row and of many. As for any
  // scaled image, the drawing layer's fixed point, anchored in the area a
  // band draws, may weigh two samples a step apart where the page drawn
  // whole does not: some 500 pixels of the pictures' 1.3 million, the same
  // whether a band draws from the whole decoded picture or from the rows
  // decoded for it. Rows missing or misplaced at a band's seam would differ
  // over whole rows of every band (hundreds of thousands of pixels).
  const struct {
    double DPI;
    int32_t Rows;
  } cases[] = {{336, 37}, {336, 300}, {201.7, 1}, {201.7, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.DPI) + ", rows " + std::to_string(c.Rows));
    const int32_t differing = DifferingInBands(PhotoPage(), c.DPI, c.Rows);
    EXPECT_GE(differing, 0);
    EXPECT_LE(differing, 600);
  }
}

TEST(BandRender, ATurnedImageMovesOnlyAFewSamplesAcrossTheirEdges) {
  // The drawing layer maps a scaled image's pixels in fixed point anchored
  // at the middle of the area drawn, which a band cuts: a device pixel that
  // falls within a hair of a sample's edge may take the neighbouring sample.
  // A misplaced band would differ over the whole image (some 60,000 pixels).
  const int32_t differing = DifferingInBands("173.3 40.7 -60.1 163.9 90.2 55.1", 97.3, 37);
  EXPECT_GE(differing, 0);
  EXPECT_LT(differing, 200);
}

TEST(BandRender, PictureOfAPageDrawnInBandsIsTheShrunkWholePage) {
  auto doc = SeamPage("");
  // 1400 x 1400 pixels: more than one band.
  const double dpi = 336;
  platform::TMemoryStream bmp;
  std::string error;
  ASSERT_TRUE(pdf::RenderPageToStream(*doc->PageTree(), dpi, 1, 0, 100, {}, bmp, error, 2, {}));
  platform::Bitmap whole;
  ASSERT_TRUE(whole.LoadFromBMP(bmp.Data(), error)) << error;
  ASSERT_EQ(whole.Width(), 1400);
  platform::Bitmap expected;
  ASSERT_TRUE(platform::ShrinkByAreaAverage(whole, 401, 399, expected));
  ASSERT_EQ(PictureWarnings(*doc), 1u);

  platform::TSurfaceBuffer buffer;
  platform::Bitmap picture;
  std::string renderError;
  pdf::RenderPageToBitmap(*doc->PageTree(), dpi, 1,
                          [](int32_t, int32_t) {
                            return std::pair{401, 399};
                          },
                          {}, &buffer, picture, renderError, 2, {});
  ASSERT_EQ(picture.Width(), 401);
  ASSERT_EQ(picture.Height(), 399);
  int32_t differing = 0;
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) differing += picture.Pixel(x, y) != expected.Pixel(x, y);
  EXPECT_EQ(differing, 0);
  // The damaged image is told once, as the whole page tells it.
  EXPECT_EQ(PictureWarnings(*doc), 1u);
  EXPECT_EQ(renderError, error);
}

TEST(BandRender, AStopRequestEndsThePageWithoutAPicture) {
  auto doc = SeamPage("");
  std::stop_source stop;
  stop.request_stop();
  doc->PageTree()->SetStop(stop.get_token());
  platform::Bitmap picture;
  std::string error;
  pdf::RenderPageToBitmap(*doc->PageTree(), 336, 1,
                          [](int32_t, int32_t) {
                            return std::pair{400, 400};
                          },
                          {}, nullptr, picture, error, 2, {});
  EXPECT_TRUE(picture.Empty());
}

}  // namespace
