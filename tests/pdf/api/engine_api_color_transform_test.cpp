// The ICC transforms a document's pages draw with are made once for the
// document, however many pages, pattern cells and readings use them.
#include <gtest/gtest.h>

#include <string>

#include "pdf/api/engine_api.h"
#include "platform/codecs/color_transform_cache.h"
#include "platform/runtime/stream.h"
#include "tests/support/color_profiles.h"
#include "tests/support/pdf_builder.h"

using namespace pdf;

namespace {

// Profile with another creation date (bytes 24 to 35, which no transform
// reads): profiles no earlier test of this process has made transforms of.
std::string FreshVariant(const std::string& Profile) {
  static int made = 0;
  ++made;
  std::string other = Profile;
  other[24] = static_cast<char>(Profile[24] ^ 0x10);
  other[25] = static_cast<char>(made);
  other[26] = static_cast<char>(made >> 8);
  return other;
}

// Pages copied from one another as a merged file holds them: every page has
// its own objects, profiles of the same bytes among them. A page draws a
// grey and an RGB image in ICC-based spaces, and fills with a coloured
// tiling pattern whose cell draws the RGB image again.
std::string PagesWithProfiles(int Pages, const std::string& Grey, const std::string& RGB) {
  testsupport::PdfBuilder pdf;
  constexpr int kPerPage = 7;
  std::string kids;
  for (int p = 0; p < Pages; ++p) {
    const int page = 3 + p * kPerPage, content = page + 1, greyImage = page + 2, greyProfile = page + 3;
    const int rgbImage = page + 4, rgbProfile = page + 5, pattern = page + 6;
    const auto ref = [](int N) { return std::to_string(N) + " 0 R"; };
    kids += ref(page) + " ";
    pdf.SetObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 20] /Contents " + ref(content) +
                            " /Resources << /XObject << /G " + ref(greyImage) + " /C " + ref(rgbImage) +
                            " >> /Pattern << /P " + ref(pattern) + " >> >> >>");
    pdf.SetStream(content, "",
                  "q 10 0 0 10 0 0 cm /G Do Q q 10 0 0 10 10 0 cm /C Do Q /Pattern cs /P scn 20 0 20 20 re f");
    pdf.SetStream(greyImage,
                  "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased " +
                      ref(greyProfile) + "]",
                  "\x20\xC0");
    pdf.SetStream(greyProfile, "/N 1", Grey);
    pdf.SetStream(rgbImage,
                  "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased " +
                      ref(rgbProfile) + "]",
                  "\xC8\x78\x28\x28\x78\xC8");
    pdf.SetStream(rgbProfile, "/N 3", RGB);
    pdf.SetStream(pattern,
                  "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                  "/Resources << /XObject << /C " +
                      ref(rgbImage) + " >> >>",
                  "q 10 0 0 10 0 0 cm /C Do Q");
  }
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages) + " >>");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

TEST(EngineApiColorTransform, ADocumentMakesEachDistinctTransformOnce) {
  const std::string grey = testsupport::InstalledProfile("GRAY");
  const std::string rgb = testsupport::InstalledProfile("RGB ");
  if (grey.empty() || rgb.empty()) GTEST_SKIP() << "no grey or RGB profile is installed";
  const platform::ColorTransformCache& transforms = platform::SharedColorTransforms();
  // A paper's length, and a long merged file of such papers.
  for (const int pages : {14, 500}) {
    SCOPED_TRACE(std::to_string(pages) + " pages");
    TRaderiPDFLibrary0912 api;
    ASSERT_EQ(api.LoadFromString(PagesWithProfiles(pages, FreshVariant(grey), FreshVariant(rgb)), u""), 1);
    ASSERT_EQ(api.PageCount(), pages);
    const uint64_t before = transforms.TransformsBuilt();
    for (int32_t page = 1; page <= pages; ++page) {
      // What a conversion does with a page: its text with its image list,
      // then its picture.
      ASSERT_EQ(api.SelectPage(page), 1);
      int32_t list = 0;
      api.GetPageTextAndImageList(3, list);
      EXPECT_EQ(api.GetImageListCount(list), 3) << page;
      api.ReleaseImageList(list);
      platform::TMemoryStream picture;
      api.RenderPageToStream(36, page, 0, picture);
      EXPECT_EQ(api.LastRenderError(), u"") << page;
    }
    EXPECT_EQ(transforms.TransformsBuilt() - before, 2u);
  }
}

}  // namespace
