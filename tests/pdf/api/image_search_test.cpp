#include "pdf/api/image_search.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pdf/api/engine_api.h"
#include "tests/support/pdf_builder.h"

namespace pdf {
namespace {

// A 2x2 RGB image XObject.
void SetImage(testsupport::PdfBuilder& Pdf, int Num) {
  Pdf.SetStream(Num, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                std::string(12, '\x80'));
}

// Images 20 (page 1 and page 2), 21 (only in form 30, which also names
// itself), 22 (in pattern 31), 23 (in the appearance of annotation 40),
// 24 (an image object nothing uses) and an inline image on page 2.
std::string ImagesPdf() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.SetObject(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Annots [40 0 R] "
                "/Resources << /XObject << /Im 20 0 R /Fm 30 0 R >> /Pattern << /P 31 0 R >> >> >>");
  pdf.SetObject(4,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R "
                "/Resources << /XObject << /Im 20 0 R >> >> >>");
  pdf.SetStream(5, "", "q 10 0 0 10 0 0 cm /Im Do Q /Fm Do");
  pdf.SetStream(6, "", "/Im Do BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI");
  SetImage(pdf, 20);
  SetImage(pdf, 21);
  SetImage(pdf, 22);
  SetImage(pdf, 23);
  SetImage(pdf, 24);
  pdf.SetStream(30,
                "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /A 21 0 R /Me 30 0 R >> >>",
                "/A Do");
  pdf.SetStream(31,
                "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 5 5] /XStep 5 /YStep 5 "
                "/Resources << /XObject << /B 22 0 R >> >>",
                "/B Do");
  pdf.SetObject(40, "<< /Type /Annot /Subtype /Stamp /Rect [0 0 50 50] /AP << /N 41 0 R >> >>");
  pdf.SetStream(41, "/BBox [0 0 50 50] /Resources << /XObject << /C 23 0 R >> >>", "/C Do");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

std::multiset<int32_t> FoundObjects(TPDFDocument& Doc) {
  std::multiset<int32_t> found;
  for (int32_t i = 0; i < ImageCount(Doc); ++i) found.insert(Image(Doc, i)->ObjNum());
  return found;
}

TEST(ImageSearch, Modes) {
  struct Case {
    int32_t Mode;
    std::multiset<int32_t> Objects;
  };
  // The first search finds each used image once, wherever it is drawn; the
  // second every image object, used or not. Neither finds inline images.
  const Case cases[] = {{1, {20, 21, 22, 23}}, {2, {20, 21, 22, 23, 24}}};
  for (const Case& c : cases) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(ImagesPdf(), u""), RADOLoadResult::lrOkay);
    const int32_t added = c.Mode == 1 ? FindImagesMode1(doc, false) : FindImagesMode2(doc, false);
    EXPECT_EQ(added, static_cast<int32_t>(c.Objects.size())) << c.Mode;
    EXPECT_EQ(FoundObjects(doc), c.Objects) << c.Mode;
    EXPECT_EQ(doc.IndexCount, added);
    const TPDFImage* first = Image(doc, 0);
    EXPECT_EQ(first->Width(), 2);
    EXPECT_EQ(first->Height(), 2);
    EXPECT_EQ(first->ImageType(), TPDFImageType::itBMP);
    EXPECT_EQ(first->Data().substr(0, 2), "BM");
    EXPECT_EQ(first->Name().rfind("ZadevOREIm", 0), 0u);
    EXPECT_NE(first->Name(), Image(doc, 1)->Name());
    EXPECT_EQ(Image(doc, added), nullptr);
    EXPECT_EQ(Image(doc, -1), nullptr);
  }
}

TEST(ImageSearch, ApiSelection) {
  TZadevORE api;
  const int32_t blank = api.SelectedDocument();
  EXPECT_EQ(api.SetFindImagesMode(0), 0);
  EXPECT_EQ(api.SetFindImagesMode(5), 0);
  ASSERT_EQ(api.LoadFromString(ImagesPdf(), u""), 1);
  const int32_t doc = api.SelectedDocument();
  ASSERT_EQ(api.SelectPage(2), 1);
  EXPECT_EQ(api.ImageCount(), 0);
  EXPECT_EQ(api.ImageWidth(), 0);
  EXPECT_EQ(api.SetFindImagesMode(4), 1);
  EXPECT_EQ(api.FindImages(), 5);
  EXPECT_EQ(api.SelectedPage(), 2);
  EXPECT_EQ(api.ImageCount(), 5);
  EXPECT_EQ(api.GetImageID(0), 0);
  EXPECT_EQ(api.GetImageID(6), 0);
  // Nothing is selected by the search; selecting the document selects its first image.
  EXPECT_EQ(api.SelectedImage(), 0);
  ASSERT_EQ(api.SelectDocument(blank), 1);
  EXPECT_EQ(api.SelectImage(api.GetImageID(1)), 0);
  ASSERT_EQ(api.SelectDocument(doc), 1);
  const int32_t first = api.GetImageID(1);
  EXPECT_EQ(api.SelectedImage(), first);
  EXPECT_EQ(api.ImageWidth(), 2);
  EXPECT_EQ(api.ImageHeight(), 2);
  // Fully decoded, an image without a mask is kept as PNG.
  EXPECT_EQ(api.ImageType(), 4);
  EXPECT_GT(api.ImageHorizontalResolution(), 0);
  EXPECT_EQ(api.ImageResolutionUnits(), 2);
  // The ID of a document is not an image's.
  EXPECT_EQ(api.SelectImage(doc), 0);
  EXPECT_EQ(api.SelectImage(api.GetImageID(3)), 1);
  // Releasing the selected image leaves none selected, and its ID dead.
  const int32_t third = api.GetImageID(3);
  EXPECT_EQ(api.ReleaseImage(third), 1);
  EXPECT_EQ(api.ReleaseImage(third), 0);
  EXPECT_EQ(api.SelectedImage(), 0);
  EXPECT_EQ(api.ImageWidth(), 0);
  EXPECT_EQ(api.ImageCount(), 4);
  EXPECT_EQ(api.SelectImage(first), 1);
}

}  // namespace
}  // namespace pdf
