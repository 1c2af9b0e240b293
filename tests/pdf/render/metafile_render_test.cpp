// Rendering a page into metafiles and onto a device context: the size each
// destination takes, where the page lands, and the paint it records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "pdf/document/document.h"
#include "pdf/render/page_drawing.h"
#include "pdf/render/page_render.h"
#include "pdf/render/renderer.h"
#include "platform/drawing/emf_format.h"
#include "platform/drawing/gdi.h"
#include "tests/support/bytes.h"
#include "tests/support/pdf_builder.h"

namespace {

std::unique_ptr<pdf::TPDFDocument> OnePage(const std::string& Content) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Contents 4 0 R >>");
  pdf.SetStream(4, "", Content);
  pdf.SetTrailer("/Root 1 0 R");
  auto doc = std::make_unique<pdf::TPDFDocument>();
  EXPECT_EQ(doc->LoadFromString(pdf.Build(), u""), pdf::RADOLoadResult::lrOkay);
  return doc;
}

std::string Render(pdf::TPDFDocument& Doc, double DPI, int32_t Options, const pdf::TGDIPlusSettings& Settings = {}) {
  platform::TMemoryStream stream;
  std::string error;
  EXPECT_TRUE(pdf::RenderPageToStream(*Doc.PageTree(), DPI, 1, Options, 100, Settings, stream, error, 2, {}));
  EXPECT_EQ(error, "");
  return stream.Data();
}

uint32_t U32(const std::string& D, size_t At) { return testsupport::LittleU32(D, At); }
uint16_t U16(const std::string& D, size_t At) { return testsupport::LittleU16(D, At); }

// The device box, in pixels, of the path filled with the brush of Color
// (a COLORREF), from the EMF records between that brush and the fill.
struct Box {
  double X0 = 1e9, Y0 = 1e9, X1 = -1e9, Y1 = -1e9;
  void Add(double X, double Y) {
    X0 = std::min(X0, X), Y0 = std::min(Y0, Y), X1 = std::max(X1, X), Y1 = std::max(Y1, Y);
  }
};

Box FilledBox(const std::string& Emf, uint32_t Color) {
  Box b;
  bool inFill = false;
  for (size_t at = 0; at + 8 <= Emf.size(); at += U32(Emf, at + 4)) {
    const uint32_t type = U32(Emf, at), size = U32(Emf, at + 4);
    if (size < 8) break;
    if (type == platform::EMR_CREATEBRUSHINDIRECT) inFill = U32(Emf, at + 16) == Color;
    if (!inFill) continue;
    if (type == platform::EMR_MOVETOEX)
      b.Add(static_cast<int32_t>(U32(Emf, at + 8)) / 16.0, static_cast<int32_t>(U32(Emf, at + 12)) / 16.0);
    if (type == platform::EMR_POLYLINETO16) {
      for (uint32_t i = 0; i < U32(Emf, at + 24); ++i)
        b.Add(static_cast<int16_t>(U16(Emf, at + 28 + i * 4)) / 16.0,
              static_cast<int16_t>(U16(Emf, at + 30 + i * 4)) / 16.0);
    }
    if (type == platform::EMR_FILLPATH) break;
  }
  return b;
}

TEST(MetafileRender, EachMetafileTakesThePageAtItsResolution) {
  // A red rectangle at (10, 10) to (40, 30) points, drawn at 100 dpi.
  auto doc = OnePage("1 0 0 rg 10 10 30 20 re f");
  struct Case {
    int32_t Options;
    int32_t Width, Height;  // pixels of the picture
  };
  // Metafiles round their sides (138.9, 69.4); EMF+ covers the page as a bitmap does.
  for (const Case& c : {Case{3, 139, 69}, Case{8, 139, 70}}) {
    SCOPED_TRACE(c.Options);
    const std::string emf = Render(*doc, 100, c.Options);
    ASSERT_GT(emf.size(), 108u);
    EXPECT_EQ(U32(emf, 0), platform::EMR_HEADER);
    EXPECT_EQ(U32(emf, 40), platform::ENHMETA_SIGNATURE);
    EXPECT_EQ(U32(emf, 48), emf.size());
    // The frame, inclusive, in hundredths of a millimetre at 96 pixels per inch.
    EXPECT_EQ(static_cast<int32_t>(U32(emf, 32)), static_cast<int32_t>(std::nearbyint(c.Width * 2540.0 / 96)) - 1);
    EXPECT_EQ(static_cast<int32_t>(U32(emf, 36)), static_cast<int32_t>(std::nearbyint(c.Height * 2540.0 / 96)) - 1);
  }
  // The rectangle lands where the page puts it, y turned downwards, in
  // either drawing model.
  for (bool gdiPlus : {true, false}) {
    SCOPED_TRACE(gdiPlus);
    pdf::TGDIPlusSettings settings;
    settings.UseGDIPlus = gdiPlus;
    const Box red = FilledBox(Render(*doc, 100, 3, settings), platform::RGB(255, 0, 0));
    EXPECT_NEAR(red.X0, 10 * 100 / 72.0, 1);
    EXPECT_NEAR(red.X1, 40 * 100 / 72.0, 1);
    EXPECT_NEAR(red.Y0, 69 - 30 * 100 / 72.0, 1);
    EXPECT_NEAR(red.Y1, 69 - 10 * 100 / 72.0, 1);
  }
  // The Windows metafile: 139 x 69 pixels in sixteenths, 96 pixels per inch.
  const std::string wmf = Render(*doc, 100, 2);
  ASSERT_GT(wmf.size(), 40u);
  EXPECT_EQ(U32(wmf, 0), 0x9AC6CDD7u);
  EXPECT_EQ(U16(wmf, 10), 139 * 16);
  EXPECT_EQ(U16(wmf, 12), 69 * 16);
  EXPECT_EQ(U16(wmf, 14), 96 * 16);
  EXPECT_NE(wmf.find(std::string("\xFC\x02\x00\x00\xFF\x00\x00\x00", 8)), std::string::npos);  // red brush
}

TEST(MetafileRender, EmfPlusIsRecordedWhateverTheModelSettings) {
  auto doc = OnePage("0 0 1 rg 10 10 30 20 re f");
  for (bool gdiPlus : {true, false}) {
    SCOPED_TRACE(gdiPlus);
    pdf::TGDIPlusSettings settings;
    settings.UseGDIPlus = gdiPlus;
    const std::string emf = Render(*doc, 72, 8, settings);
    ASSERT_GT(emf.size(), 108u);
    EXPECT_EQ(U32(emf, 40), platform::ENHMETA_SIGNATURE);
    // An EMF+ fill of the blue itself: record 0x4014 with a colour, then ARGB.
    EXPECT_NE(emf.find(std::string("\x14\x40", 2)), std::string::npos);
    EXPECT_NE(emf.find(std::string("\xFF\x00\x00\xFF", 4)), std::string::npos);
  }
}

TEST(MetafileRender, DeviceContextTakesThePageAtItsOffset) {
  auto doc = OnePage("1 0 0 rg 10 10 30 20 re f");
  platform::Bitmap target;
  std::string error;
  ASSERT_TRUE(target.SetSize(200, 100, platform::TPixelFormat::pf24bit, error));  // black
  {
    platform::TCanvas canvas(target);
    pdf::TPDFFontCollection fonts;
    pdf::TPDFRenderer renderer(&fonts);
    renderer.SetDPI(72);
    pdf::TPDFPageDrawing drawing(renderer, pdf::TPDFRenderDest::rdDeviceContext);
    drawing.SetDeviceContextTarget(canvas.Handle(), true, 50, 20);
    renderer.SetPageDict(doc->PageTree()->GetPage(1));
    drawing.Render();
    EXPECT_EQ(drawing.ErrorDesc(), "");
  }
  struct Probe {
    int32_t X, Y;
    platform::TColor Color;
  };
  const Probe probes[] = {
      {10, 10, platform::clBlack},         // outside the page
      {55, 25, platform::clWhite},         // the page, erased
      {75, 50, platform::RGB(255, 0, 0)},  // the rectangle: 60..90, 40..60
      {160, 90, platform::clBlack},
  };
  for (const Probe& p : probes) EXPECT_EQ(target.Pixel(p.X, p.Y), p.Color) << p.X << "," << p.Y;
}

}  // namespace
