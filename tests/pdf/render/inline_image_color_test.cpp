// Inline images whose colour space is a resource name are drawn in that
// space's colours, probed pixel by pixel on the rendered page.
#include <gtest/gtest.h>

#include <string>

#include "pdf/document/document.h"
#include "pdf/render/page_render.h"
#include "platform/codecs/bitmap.h"
#include "platform/runtime/stream.h"
#include "tests/support/pdf_builder.h"

namespace {

using namespace std::string_literals;
using platform::RGB;
using platform::TColor;

// A 20 x 10 page drawing a 2 x 1 inline image over it; object 5 is a
// three-component ICC profile without data, left to its alternate space.
platform::Bitmap RenderInline(const std::string& ColorSpaces, const std::string& Image) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // ColorSpaces is pasted between the dictionary's brackets, so callers pass whole entries, a name
  // followed by its space.
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] /Resources << /ColorSpace << " + ColorSpaces +
                       " >> >> /Contents 4 0 R >>");
  // The matrix stretches the image's unit square over the page, so each of the two samples covers
  // 10 x 10 points.
  pdf.SetStream(4, "", "q 20 0 0 10 0 0 cm BI " + Image + " EI Q");
  pdf.SetStream(5, "/N 3 /Alternate /DeviceRGB", "");
  pdf.SetTrailer("/Root 1 0 R");
  pdf::TPDFDocument doc;
  // A function that returns a value cannot use ASSERT, so a failed step is only recorded here and
  // the work goes on; the caller's width check then stops the case.
  EXPECT_EQ(doc.LoadFromString(pdf.Build(), u""), pdf::RADOLoadResult::lrOkay);
  platform::TMemoryStream stream;
  std::string error;
  platform::Bitmap page;
  EXPECT_TRUE(pdf::RenderPageToStream(*doc.PageTree(), 72, 1, 0, 100, {}, stream, error, 2, {}));
  EXPECT_TRUE(page.LoadFromBMP(stream.Data(), error)) << error;
  return page;
}

TEST(InlineImageColour, ResourceSpacesGiveTheirColours) {
  const TColor red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
  struct Case {
    const char* Name;
    std::string Spaces;
    // The literals end in s because the samples hold zero bytes, at which a plain C string would
    // end. In the 1-bit case \x40 is binary 01000000: the first pixel takes palette entry 0, red,
    // and the second entry 1, green.
    std::string Image;
    TColor Left, Right;
  } cases[] = {
      {"Indexed over RGB", "/CS0 [/Indexed /DeviceRGB 1 <FF000000FF00>]", "/W 2 /H 1 /BPC 8 /CS /CS0 ID \x00\x01"s, red,
       green},
      {"Indexed over a profile", "/CS0 [/Indexed [/ICCBased 5 0 R] 1 <0000FFFF0000>]",
       "/W 2 /H 1 /BPC 8 /CS /CS0 ID \x00\x01"s, blue, red},
      {"Indexed, 1 bit", "/CS0 [/Indexed /DeviceRGB 1 <FF000000FF00>]", "/W 2 /H 1 /BPC 1 /CS /CS0 ID \x40"s, red,
       green},
      {"profile", "/CS0 [/ICCBased 5 0 R]", "/W 2 /H 1 /BPC 8 /CS /CS0 ID \xFF\x00\x00\x00\x00\xFF"s, red, blue},
      {"Separation",
       "/CS0 [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 1 0] /N 1 >>]",
       "/W 2 /H 1 /BPC 8 /CS /CS0 ID \x00\xFF"s, RGB(255, 255, 255), green},
      {"device name beside resources", "/CS0 [/Indexed /DeviceRGB 1 <FF000000FF00>]",
       "/W 2 /H 1 /BPC 8 /CS /RGB ID \x00\x00\xFF\xFF\x00\x00"s, blue, red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const platform::Bitmap page = RenderInline(c.Spaces, c.Image);
    ASSERT_EQ(page.Width(), 20);
    // Both probes lie in the middle of their half, five pixels from the border at x = 10, where
    // smoothing could mix the colours.
    EXPECT_EQ(page.Pixel(5, 5), c.Left);
    EXPECT_EQ(page.Pixel(15, 5), c.Right);
  }
}

}  // namespace
