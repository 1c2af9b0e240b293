// A page's text runs and image list from one interpretation equal what the
// text extraction and the image listing give apart; pages where one reading
// could differ (an error, text in a glyph procedure) are read once for each.
#include <gtest/gtest.h>

#include "pdf/core/flate.h"
#include "pdf/core/object_cast.h"
#include "pdf/document/document.h"
#include "pdf/render/page_images.h"
#include "pdf/render/page_text.h"
#include "platform/runtime/unicode_transcoders.h"
#include "tests/pdf/render/render_fixture.h"
#include "tests/support/corpus.h"
#include "tests/support/sample_images.h"

namespace {

using namespace std::string_literals;

// Text around five pictures (a JPEG, a Flate RGB image, a one-bit image, the
// JPEG again in a form and an inline image) and an annotation with text.
rendertest::PageSpec PicturesPage() {
  rendertest::PageSpec spec;
  spec.Resources = "/XObject << /Im1 10 0 R /Im2 11 0 R /Im3 12 0 R /Fm1 13 0 R >>";
  spec.Streams[10] = {
      "/Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode",
      testsupport::WriteJPEG(4, 2, 1, std::string(8, '\x80'), 90, false)};
  spec.Streams[11] = {
      "/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
      pdf::FlateEncodeString("\xFF\x00\x00\x00\x00\xFF"s)};
  spec.Streams[12] = {"/Subtype /Image /Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1", "\x0F"};
  spec.Streams[13] = {"/Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << /Im1 10 0 R >> >>",
                      "q 60 0 0 30 400 100 cm /Im1 Do Q"};
  spec.Streams[14] = {"/Subtype /Form /BBox [0 0 100 20] /Resources << /Font << /F1 5 0 R >> >>",
                      "BT /F1 10 Tf 2 5 Td (Note) Tj ET"};
  spec.Objects[15] = "<< /Type /Annot /Subtype /FreeText /Rect [72 500 172 520] /AP << /N 14 0 R >> >>";
  spec.PageEntries = "/Annots [15 0 R]";
  spec.Content =
      "BT /F1 12 Tf 72 700 Td (Caption one) Tj ET q 200 0 0 100 50 560 cm /Im1 Do Q "
      "q 80 0 0 40 300 560 cm /Im2 Do Q BT /F1 9 Tf 72 400 Td (Caption two) Tj ET "
      "q 100 0 0 10 72 300 cm /Im3 Do Q /Fm1 Do q 20 0 0 20 500 300 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI Q";
  return spec;
}

// A Type 3 glyph that shows an image through its procedure, and an inline
// image that is part of the glyph's shape and no picture of the page.
rendertest::PageSpec Type3Page() {
  rendertest::PageSpec spec = PicturesPage();
  spec.Resources = "/XObject << /Im2 11 0 R >> /Font << /T3 16 0 R >>";
  spec.Objects[16] =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /a 17 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
      "/LastChar 97 /Widths [1000] /Resources << /XObject << /Im2 11 0 R >> >> >>";
  spec.Streams[17] = {"", "1000 0 d0 q 1000 0 0 1000 0 0 cm /Im2 Do Q BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI"};
  spec.Content =
      "BT /F1 12 Tf 72 700 Td (Before) Tj /T3 20 Tf (aa) Tj /F1 12 Tf (After) Tj ET "
      "q 80 0 0 40 300 560 cm /Im2 Do Q";
  return spec;
}

// Two Type 3 glyphs that each show a picture through their procedure, after
// Lead on the same line. Drawing and reading place glyphs apart in places:
// code 32 of the Type 3 font is its glyph "a", which drawing spaces as a word
// space and reading does not; code 66 of /F2 reads as a space, which reading
// spaces and drawing does not; /C1 and /V1 are composite fonts without a
// program, across and down.
rendertest::PageSpec Type3AfterRun(const std::string& Lead) {
  rendertest::PageSpec spec = Type3Page();
  spec.Resources = "/XObject << /Im2 11 0 R >> /Font << /F1 5 0 R /F2 18 0 R /C1 19 0 R /V1 20 0 R /T3 16 0 R >>";
  spec.Objects[16] =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /a 17 0 R >> /Encoding << /Type /Encoding /Differences [32 /a] >> /FirstChar 32 "
      "/LastChar 32 /Widths [1000] /Resources << /XObject << /Im2 11 0 R >> >> >>";
  spec.Objects[18] =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding "
      "/BaseEncoding /WinAnsiEncoding /Differences [66 /space] >> >>";
  spec.Objects[19] =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Comp /Encoding /Identity-H /DescendantFonts [21 0 R] >>";
  spec.Objects[20] =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Comp /Encoding /Identity-V /DescendantFonts [21 0 R] >>";
  spec.Objects[21] =
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Comp /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> /DW 600 /W [65 [500 700]] >>";
  spec.Content = "BT 72 700 Td " + Lead + " /T3 20 Tf 2000 Tw (  ) Tj ET";
  return spec;
}

// A Type 3 glyph whose procedure shows text of its own besides a picture.
rendertest::PageSpec Type3TextGlyphPage() {
  rendertest::PageSpec spec = Type3Page();
  spec.Objects[16] =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /a 17 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
      "/LastChar 97 /Widths [1000] /Resources << /XObject << /Im2 11 0 R >> /Font << /F1 5 0 R >> >> >>";
  spec.Streams[17] = {"", "1000 0 d0 BT /F1 500 Tf (x) Tj ET q 1000 0 0 1000 0 0 cm /Im2 Do Q"};
  return spec;
}

// An image that does not decode, then a Type 3 glyph, whose procedure's
// reading clears the error the text alone never meets.
rendertest::PageSpec Type3AfterBrokenImagePage() {
  rendertest::PageSpec spec = Type3Page();
  spec.Resources = "/XObject << /Im2 11 0 R /Im3 12 0 R >> /Font << /F1 5 0 R /T3 16 0 R >>";
  spec.Streams[12] = {
      "/Subtype /Image /Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /JPXDecode", "xxxx"};
  spec.Content = "q 100 0 0 10 72 200 cm /Im3 Do Q BT /F1 12 Tf 72 700 Td (Text) Tj /T3 20 Tf (a) Tj ET";
  return spec;
}

// An image that does not decode, last on the page: the error it leaves would
// keep the annotation undrawn, an error the text alone never meets.
rendertest::PageSpec BrokenImagePage() {
  rendertest::PageSpec spec = PicturesPage();
  spec.Streams[12] = {
      "/Subtype /Image /Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /JPXDecode", "xxxx"};
  spec.Content += " q 100 0 0 10 72 200 cm /Im3 Do Q";
  return spec;
}

// Text beside two bars filled with a tiling pattern whose cell is an image.
rendertest::PageSpec PatternBarsPage() {
  rendertest::PageSpec spec;
  spec.Resources = "/Pattern << /P0 11 0 R >>";
  spec.Streams[10] = {"/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                      "\xFF\x00\x00\x00\x00\xFF"s};
  spec.Streams[11] = {
      "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 "
      "/YStep 20 /Resources << /XObject << /Im1 10 0 R >> >>",
      "q 20 0 0 20 0 0 cm /Im1 Do Q"};
  spec.Content = "BT /F1 12 Tf 72 700 Td (Chart) Tj ET /Pattern cs /P0 scn 100 100 60 300 re f 200 100 60 200 re f";
  return spec;
}

// Whether the selected page's font resources hold a Type 3 font.
bool ShowsType3Font(pdf::TPDFPageTree& Tree) {
  const pdf::TPDFDictionary* fonts = pdf::DictionaryOf(Tree.Resources()->FindValueByKeyName("Font", true));
  if (fonts == nullptr) return false;
  for (int32_t i = 0; i < fonts->Count(); ++i) {
    pdf::TPDFObject* value = fonts->GetEntry(i).Value;
    if (pdf::TPDFIndRef* ref = pdf::IndRefOf(value)) value = ref->Obj();
    const pdf::TPDFDictionary* font = pdf::DictionaryOf(value);
    const pdf::TPDFName* subtype = font != nullptr ? pdf::NameOf(font->FindValueByKeyName("Subtype", true)) : nullptr;
    if (subtype != nullptr && subtype->Name() == "Type3") return true;
  }
  return false;
}

void ExpectSameList(const pdf::TPDFImageList& Expected, const pdf::TPDFImageList& Actual) {
  ASSERT_EQ(Actual.ImageCount(), Expected.ImageCount());
  using enum pdf::TPDFImageListItemCorner;
  for (int32_t i = 1; i <= Expected.ImageCount(); ++i) {
    EXPECT_EQ(Actual.ImageType(i), Expected.ImageType(i)) << i;
    EXPECT_EQ(Actual.ImageData(i), Expected.ImageData(i)) << i;
    for (auto corner : {icTopLeft, icTopRight, icBottomRight, icBottomLeft}) {
      for (bool horizontal : {true, false})
        EXPECT_EQ(Actual.ImageCorner(i, corner, horizontal), Expected.ImageCorner(i, corner, horizontal)) << i;
    }
  }
  ASSERT_EQ(Actual.FillCount(), Expected.FillCount());
  for (int32_t i = 1; i <= Expected.FillCount(); ++i) {
    EXPECT_EQ(Actual.FillColor(i), Expected.FillColor(i)) << i;
    for (auto corner : {icTopLeft, icBottomRight}) {
      for (bool horizontal : {true, false})
        EXPECT_EQ(Actual.FillCorner(i, corner, horizontal), Expected.FillCorner(i, corner, horizontal)) << i;
    }
  }
}

TEST(PageTextAndImages, OneReadingGivesWhatTextAndListingGiveApart) {
  struct Case {
    const char* Name;
    rendertest::PageSpec Spec;
    int32_t Interpretations;
    int32_t Images;
  };
  const Case cases[] = {
      {"pictures", PicturesPage(), 1, 5},
      {"Type 3 glyph with an image", Type3Page(), 1, 3},
      {"Type 3 glyphs spaced by drawing alone", Type3AfterRun(""), 1, 2},
      {"after a space that reading alone spaces", Type3AfterRun("/F2 12 Tf 10 Tw (ABA) Tj"), 1, 2},
      {"after TJ numbers and spacing",
       Type3AfterRun("/F1 12 Tf 1.5 Tc 3 Tw [(A) -250 (B ) 120 (C)] TJ 80 Tz (D E) Tj 100 Tz"), 1, 2},
      {"after a composite font", Type3AfterRun("/C1 12 Tf 2 Tc [<00410042> -300 <0043>] TJ"), 1, 2},
      {"after a vertical font", Type3AfterRun("/V1 12 Tf 2 Tc <00410042> Tj"), 1, 2},
      {"text in a glyph procedure", Type3TextGlyphPage(), 3, 3},
      {"error before a Type 3 glyph", Type3AfterBrokenImagePage(), 3, 1},
      {"image error", BrokenImagePage(), 3, 4},
      {"pattern bars", PatternBarsPage(), 1, 2},
  };
  for (const Case& c : cases) {
    for (int32_t option : {3, 8}) {
      SCOPED_TRACE(std::string(c.Name) + ", option " + std::to_string(option));
      auto apart = rendertest::LoadPage(c.Spec);
      pdf::TPDFTextFunnel textFunnel;
      const std::u16string text = pdf::ExtractText(*apart->PageTree(), option, &textFunnel);
      const pdf::TPDFImageList* list = pdf::GetImageList(*apart->PageTree());
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->ImageCount(), c.Images);

      auto together = rendertest::LoadPage(c.Spec);
      pdf::TPDFTextFunnel funnel;
      const pdf::TPDFPageTextAndImages page = pdf::ExtractTextAndImages(*together->PageTree(), option, &funnel);
      EXPECT_EQ(page.Interpretations, c.Interpretations);
      EXPECT_EQ(page.Text, text);
      ASSERT_NE(page.List, nullptr);
      ExpectSameList(*list, *page.List);
      // Only the list handed out is kept by the document.
      EXPECT_EQ(together->ImageLists().Count(), 1);
    }
  }
}

// Asked for a list only with text, a page that shows none decodes none of
// its images; one whose pictures come before its text still gets them all.
TEST(PageTextAndImages, PageWithoutTextDecodesNoImageWhenTheListIsForText) {
  rendertest::PageSpec picturesAlone = PicturesPage();
  picturesAlone.PageEntries.clear();
  picturesAlone
      .Content = "q 200 0 0 100 50 560 cm /Im1 Do Q q 20 0 0 20 500 300 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI Q";
  rendertest::PageSpec picturesFirst = PicturesPage();
  picturesFirst.Content =
      "q 200 0 0 100 50 560 cm /Im1 Do Q /Fm1 Do BT /F1 12 Tf 72 700 Td (Caption) Tj ET "
      "q 80 0 0 40 300 560 cm /Im2 Do Q";
  struct Case {
    const char* Name;
    rendertest::PageSpec Spec;
    int32_t Interpretations;
    int32_t Images;
  };
  const Case cases[] = {
      {"pictures alone", picturesAlone, 1, 0},
      {"pictures before the text", picturesFirst, 2, 3},
      {"text first", PicturesPage(), 1, 5},
      {"image error", BrokenImagePage(), 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto apart = rendertest::LoadPage(c.Spec);
    pdf::TPDFTextFunnel textFunnel;
    const std::u16string text = pdf::ExtractText(*apart->PageTree(), 3, &textFunnel);
    const pdf::TPDFImageList* list = pdf::GetImageList(*apart->PageTree());
    ASSERT_NE(list, nullptr);

    auto together = rendertest::LoadPage(c.Spec);
    pdf::TPDFTextFunnel funnel;
    const pdf::TPDFPageTextAndImages page = pdf::ExtractTextAndImages(*together->PageTree(), 3, &funnel, nullptr, {},
                                                                      nullptr, true);
    EXPECT_EQ(page.Text, text);
    EXPECT_EQ(page.Interpretations, c.Interpretations);
    if (c.Images == 0) {
      EXPECT_TRUE(text.empty());
      EXPECT_EQ(page.List, nullptr);
      EXPECT_EQ(page.ListedImages, 0);
      EXPECT_EQ(together->ImageLists().Count(), 0);
      continue;
    }
    ASSERT_NE(page.List, nullptr);
    EXPECT_EQ(page.List->ImageCount(), c.Images);
    ExpectSameList(*list, *page.List);
    EXPECT_EQ(together->ImageLists().Count(), 1);
  }
}

}  // namespace

namespace {

// Every corpus page with a Type 3 font gets its text and image list from one
// reading, and they are what the text extraction and the listing give apart.
TEST(PageTextAndImages, CorpusPagesWithType3FontsAreReadOnce) {
  DOCOVIA_CORPUS_OR_SKIP();
  int32_t pages = 0;
  for (const testsupport::ManifestEntry& entry : testsupport::CorpusManifest()) {
    const std::string bytes = testsupport::ReadFileBytes(testsupport::CorpusDir() / entry.File);
    const std::u16string password = platform::Utf8ToUtf16(entry.Password());
    pdf::TPDFDocument apart, together;
    if (apart.LoadFromString(bytes, password) != pdf::RADOLoadResult::lrOkay ||
        together.LoadFromString(bytes, password) != pdf::RADOLoadResult::lrOkay)
      continue;
    for (int32_t page = 1; page <= apart.PageTree()->PageCount(); ++page) {
      apart.PageTree()->SetPage(page);
      together.PageTree()->SetPage(page);
      if (!ShowsType3Font(*apart.PageTree())) continue;
      ++pages;
      for (const bool listOnlyWithText : {false, true}) {
        for (const int32_t option : {3, 8}) {
          SCOPED_TRACE(entry.File + " page " + std::to_string(page) + ", option " + std::to_string(option) +
                       (listOnlyWithText ? ", list only with text" : ""));
          pdf::TPDFTextFunnel textFunnel;
          const std::u16string text = pdf::ExtractText(*apart.PageTree(), option, &textFunnel);
          const pdf::TPDFImageList* list = pdf::GetImageList(*apart.PageTree());
          ASSERT_NE(list, nullptr);
          pdf::TPDFTextFunnel funnel;
          const pdf::TPDFPageTextAndImages read = pdf::ExtractTextAndImages(*together.PageTree(), option, &funnel,
                                                                            nullptr, {}, nullptr, listOnlyWithText);
          EXPECT_EQ(read.Interpretations, 1);
          EXPECT_EQ(read.Text, text);
          if (listOnlyWithText && text.empty()) {
            EXPECT_EQ(read.List, nullptr);
            continue;
          }
          ASSERT_NE(read.List, nullptr);
          ExpectSameList(*list, *read.List);
        }
      }
    }
  }
  if (pages == 0) GTEST_SKIP() << "no corpus page shows a Type 3 font";
}

}  // namespace
