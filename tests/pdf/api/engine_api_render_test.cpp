// Rendering services of the API object: page clamping, the kept selection,
// render scale, crop type, JPEG quality and the render error.
#include <gtest/gtest.h>

#include <string>

#include "pdf/api/engine_api.h"
#include "platform/codecs/bitmap.h"
#include "tests/support/pdf_builder.h"

using namespace pdf;

namespace {

// Page 1 Letter, page 2 A4 with a CropBox, both with a little content.
std::string TwoPagePdf() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>");
  // The CropBox keeps the lower-left 300 x 400 points of the A4 page. The square both pages draw
  // reaches from 10 to 60 and so lies inside it.
  pdf.SetObject(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /CropBox [0 0 300 400] /Contents 5 0 R >>");
  pdf.SetStream(5, "", "0 0 1 rg 10 10 50 50 re f");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

// The defaulted comparison is what lets EXPECT_EQ compare both sides at once.
struct Size {
  int32_t Width = 0, Height = 0;
  bool operator==(const Size&) const = default;
};

// Renders with option 0, a bitmap, and reads the size back from the written bytes, so the result
// is what a caller would find in the output.
Size RenderedSize(TZadevORE& Api, double DPI, int32_t Page) {
  platform::TMemoryStream stream;
  EXPECT_EQ(Api.RenderPageToStream(DPI, Page, 0, stream), 1);
  platform::Bitmap bitmap;
  std::string error;
  EXPECT_TRUE(bitmap.LoadFromBMP(stream.Data(), error)) << error;
  return {bitmap.Width(), bitmap.Height()};
}

// Option 1 writes JPEG. The bytes themselves are compared, as equal settings must give equal
// output.
std::string RenderedJPEG(TZadevORE& Api) {
  platform::TMemoryStream stream;
  Api.RenderPageToStream(20, 1, 1, stream);
  return stream.Data();
}

// Page 0 renders as the first page: 612 and 792 points at 96 DPI are 816 x 1056 pixels. A number
// past the end renders as the last page: 300 x 96 / 72 = 400, and 400 x 96 / 72 = 533.3, rounded
// up to 534. Neither call moves the selected page.
TEST(EngineApiRender, PagesAreClampedAndTheSelectionKept) {
  TRaderiPDFLibrary0912 api;
  ASSERT_EQ(api.LoadFromString(TwoPagePdf(), u""), 1);
  ASSERT_EQ(api.SelectPage(2), 1);
  EXPECT_EQ(RenderedSize(api, 96, 0), (Size{816, 1056}));
  EXPECT_EQ(api.SelectedPage(), 2);
  EXPECT_EQ(RenderedSize(api, 96, api.PageCount() + 5), (Size{400, 534}));
  EXPECT_EQ(api.SelectPage(1), 1);
  RenderedSize(api, 96, 2);
  EXPECT_EQ(api.SelectedPage(), 1);
  EXPECT_EQ(api.LastRenderError(), u"");
}

// Types 6 and 0 are refused and the CropBox stays in use, giving 300 x 400 at 72 DPI. Type 1 takes
// the MediaBox, and the scale multiplies the resolution: 595 x 96 / 72 x 3.5 = 2776.7 becomes
// 2777, and 842 gives 3929.3, which becomes 3930.
TEST(EngineApiRender, ScaleAndCropTypeShapeThePage) {
  TRaderiPDFLibrary0912 api;
  ASSERT_EQ(api.LoadFromString(TwoPagePdf(), u""), 1);
  EXPECT_EQ(api.SetRenderCropType(6), 0);
  EXPECT_EQ(api.SetRenderCropType(0), 0);
  EXPECT_EQ(RenderedSize(api, 72, 2), (Size{300, 400}));
  EXPECT_EQ(api.SetRenderCropType(1), 1);
  EXPECT_EQ(api.SetRenderScale(3.5), 1);
  EXPECT_EQ(api.GetRenderScale(), 3.5);
  EXPECT_EQ(RenderedSize(api, 96, 2), (Size{2777, 3930}));
}

// Quality 0 is accepted and works as 1, and 150 works as 100. The lowest and highest outputs must
// also differ, or the equal pairs would prove nothing.
TEST(EngineApiRender, JPEGQualityIsClamped) {
  TRaderiPDFLibrary0912 api;
  ASSERT_EQ(api.LoadFromString(TwoPagePdf(), u""), 1);
  EXPECT_EQ(api.SetJPEGQuality(1), 1);
  const std::string lowest = RenderedJPEG(api);
  EXPECT_EQ(api.SetJPEGQuality(0), 1);
  EXPECT_EQ(RenderedJPEG(api), lowest);
  api.SetJPEGQuality(100);
  const std::string highest = RenderedJPEG(api);
  EXPECT_NE(highest, lowest);
  api.SetJPEGQuality(150);
  EXPECT_EQ(RenderedJPEG(api), highest);
}

TEST(EngineApiRender, EveryOutputFormatIsWritten) {
  TRaderiPDFLibrary0912 api;
  ASSERT_EQ(api.LoadFromString(TwoPagePdf(), u""), 1);
  // Each option's file starts as its format says; the metafiles' signature
  // stands after their header's first fields.
  const struct {
    int32_t Option;
    size_t At;
    std::string Magic;
  } cases[] = {{0, 0, "BM"},    {1, 0, "\xFF\xD8"}, {2, 0, "\xD7\xCD\xC6\x9A"},
               {3, 40, " EMF"}, {4, 0, "%!PS"},     {5, 1, "PNG"},
               {6, 0, "GIF8"},  {7, 0, "II*"},      {8, 40, " EMF"},
               {10, 0, "II*"}};
  // PNG is matched from its second byte, since the first is not a letter. The TIFF magic stops at
  // three characters because a zero byte follows, which would end the string literal.
  for (const auto& c : cases) {
    platform::TMemoryStream stream;
    EXPECT_EQ(api.RenderPageToStream(72, 1, c.Option, stream), 1) << c.Option;
    EXPECT_EQ(api.LastRenderError(), u"") << c.Option;
    EXPECT_EQ(stream.Data().substr(c.At, c.Magic.size()), c.Magic) << c.Option;
  }
}

}  // namespace
