/*
 * Builds small PDFs in memory, loads them through the API object and checks what it reports about
 * their images and about the parsed objects it keeps. Image lists are read through an ID: a page
 * is selected, its list is made, items are read by a position counted from 1, and the list is
 * released. The release test reads each page's text first, because that parses the page's objects,
 * and then compares the counts page by page. A last test walks the corpus and opens the listed
 * images with the decoder their reported type calls for.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/api/engine_api.h"
#include "pdf/document/document.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/tiff_codec.h"
#include "platform/runtime/file.h"
#include "tests/support/corpus.h"
#include "tests/support/pdf_builder.h"

namespace {

// One 612 x 792 page with a 2 x 1 grey image whose top-left corner is at (72, 720).
std::string ImagePdf() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im 5 0 R >> >> "
                "/Contents 4 0 R >>");
  // The matrix scales the unit square to 144 x 72 points with its lower-left corner at (72, 648),
  // so the right edge is at 72 + 144 = 216 and the top at 648 + 72 = 720.
  pdf.SetStream(4, "", "q 144 0 0 72 72 648 cm /Im Do Q");
  pdf.SetStream(5, "/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x10\x20");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

// Pages of their own objects each: a font with its ToUnicode map and a form,
// which stay parsed, and a picture and the content, which are given back.
std::string PagesOfOwnFontsAndForms(int Count) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < Count; ++i) {
    // Six object numbers for each page: page 0 takes 10 to 15, page 1 takes 16 to 21. Starting at
    // 10 keeps clear of objects 1 and 2, the catalog and the page tree.
    const int page = 10 + 6 * i;
    const auto ref = [&](int Offset) { return std::to_string(page + Offset) + " 0 R"; };
    pdf.SetObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + ref(1) +
                            " /Resources << /Font << /F1 " + ref(2) + " >> /XObject << /Fm " + ref(4) + " /Im " +
                            ref(5) + " >> >> >>");
    pdf.SetStream(page + 1, "", "BT /F1 12 Tf 72 700 Td (A) Tj ET /Fm Do q 10 0 0 10 72 400 cm /Im Do Q");
    pdf.SetObject(page + 2, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode " + ref(3) + " >>");
    pdf.SetStream(page + 3, "",
                  "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
                  "endcodespacerange 1 beginbfchar <41> <0041> endbfchar endcmap end end");
    pdf.SetStream(page + 4, "/Subtype /Form /BBox [0 0 100 100]", "BT /F1 12 Tf 72 600 Td (A) Tj ET");
    // The single sample is the page's index, so no two pictures hold the same bytes.
    pdf.SetStream(page + 5, "/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  std::string(1, static_cast<char>(i)));
    kids += ref(0) + " ";
  }
  // The page tree can only be written after the loop, which collects the references for its Kids.
  pdf.SetObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Count) + " >>");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

// The release after a page looks at what that page parsed: objects that
// stay parsed are not looked at again after every later page.
TEST(EngineApiImages, ReleaseAfterAPageLooksAtThatPageAlone) {
  constexpr int kPages = 40;
  pdf::TZadevORE api;
  ASSERT_EQ(api.LoadFromString(PagesOfOwnFontsAndForms(kPages), u""), 1);
  const pdf::TPDFDocument* doc = api.DocumentFromID(api.SelectedDocument());
  ASSERT_NE(doc, nullptr);
  std::vector<int32_t> looked, released, held;
  for (int32_t page = 1; page <= kPages; ++page) {
    ASSERT_EQ(api.SelectPage(page), 1);
    // Reading the text is what parses the page's font, map and form; without it there would be
    // little to release.
    EXPECT_EQ(api.GetPageText(0).substr(0, 1), u"A") << page;
    // The candidates have to be counted before the release that goes through them, and the held
    // objects after it.
    looked.push_back(doc->ReleaseCandidateCount());
    released.push_back(api.ReleaseDonePages());
    held.push_back(api.HeldParsedObjCount());
  }
  // From the third page on every page parses and gives back alike.
  for (size_t i = 3; i < looked.size(); ++i) {
    // Index 2 is the third page, the first one in the steady state; i + 1 turns the index back
    // into a page number for the message.
    EXPECT_EQ(looked[i], looked[2]) << i + 1;
    EXPECT_EQ(released[i], released[2]) << i + 1;
  }
  // The picture of the page and the content of the page before.
  EXPECT_EQ(released[2], 2);
  // A font, its map and a form stay parsed for each page.
  EXPECT_EQ(held.back() - held[2], 3 * (kPages - 3));
}

TEST(EngineApiImages, ListPropertiesCornersAndData) {
  pdf::TZadevORE api;
  ASSERT_EQ(api.LoadFromString(ImagePdf(), u""), 1);
  const int32_t list = api.GetPageImageList(0);
  ASSERT_NE(list, 0);
  ASSERT_EQ(api.GetImageListCount(list), 1);
  // Property 400 is the type that OpensAsItsType switches on, here 2 for a bitmap. The next three
  // are the 2 x 1 size and the 8 bits of a sample.
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 1, 400), 2);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 1, 401), 2);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 1, 402), 1);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 1, 403), 8);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 1, 404), 1);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 1, 405), 0);
  // Positions run from 1 to the count, so 0 and 2 both lie outside this list of one and read as 0.
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 0, 401), 0);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 2, 401), 0);
  // 501 and 502 are the top-left corner, 505 and 506 the bottom-right one, in points from the
  // bottom left of the page.
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 1, 501), 72);
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 1, 502), 720);
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 1, 505), 216);
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 1, 506), 648);
  // The list was made before this change, so the corners are converted when they are read: 72
  // points are 1 inch, and 792 - 720 = 72 points below the top edge are 1 inch too.
  api.SetMeasurementUnits(2);
  api.SetOrigin(1);
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 1, 501), 1.0);
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 1, 502), 1.0);
  // Outside the list the corner reads 0 before the origin applies.
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 2, 502), api.PageHeight());
  // A document's ID is not taken for a list's.
  EXPECT_EQ(api.GetImageListCount(api.SelectedDocument()), 0);

  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::filesystem::path missing = dir / "docovia_images_missing.bmp";
  const std::filesystem::path saved = dir / "docovia_images_saved.bmp";
  // A file left by an earlier run would make the check below fail for no reason.
  std::filesystem::remove(missing);
  EXPECT_EQ(api.SaveImageListItemDataToFile(list, 2, 0, platform::Utf8ToUtf16(missing.string())), 0);
  EXPECT_FALSE(std::filesystem::exists(missing));
  ASSERT_EQ(api.SaveImageListItemDataToFile(list, 1, 0, platform::Utf8ToUtf16(saved.string())), 1);
  const std::string bytes = testsupport::ReadFileBytes(saved);
  std::filesystem::remove(saved);
  EXPECT_EQ(bytes, api.GetImageListItemDataToString(list, 1, 0));
  platform::Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(bitmap.LoadFromBMP(bytes, error)) << error;
  // The second sample, 0x20, comes back as the same value in all three channels.
  EXPECT_EQ(bitmap.Pixel(1, 0), platform::RGB(0x20, 0x20, 0x20));

  EXPECT_EQ(api.ReleaseImageList(list), 1);
  EXPECT_EQ(api.GetImageListCount(list), 0);
  // A list can be released once; after that its ID counts no images and a second release reports
  // 0.
  EXPECT_EQ(api.ReleaseImageList(list), 0);
}

// Every image listed on a corpus page opens with the library of its type.
bool OpensAsItsType(int32_t Type, const std::string& Data, std::string& Error) {
  switch (Type) {
    case 1: {
      platform::JPEGImage jpeg;
      return platform::DecodeJPEG(Data, jpeg, Error);
    }
    case 2: {
      platform::Bitmap bitmap;
      return bitmap.LoadFromBMP(Data, Error);
    }
    case 3: {
      platform::Bitmap bitmap;
      return platform::DecodeTIFF(Data, 0, bitmap, Error);
    }
    // A type without a decoder here fails with its number instead of passing unseen.
    default: Error = "unexpected type " + std::to_string(Type); return false;
  }
}

TEST(EngineApiImages, CorpusImagesOpenWithTheirLibraries) {
  DOCOVIA_CORPUS_OR_SKIP();
  int images = 0;
  for (const testsupport::ManifestEntry& row : testsupport::CorpusManifest()) {
    SCOPED_TRACE(row.File);
    pdf::TZadevORE api;
    if (api.LoadFromFile(platform::Utf8ToUtf16((testsupport::CorpusDir() / row.File).string()),
                         platform::Utf8ToUtf16(row.Password())) != 1) {
      continue;  // files without a known password
    }
    for (int32_t page = 1; page <= api.PageCount(); ++page) {
      api.SelectPage(page);
      const int32_t list = api.GetPageImageList(0);
      // The counter goes up with every image across all files, and the check at the end uses it so
      // that a corpus without images cannot pass.
      for (int32_t i = 1; i <= api.GetImageListCount(list); ++i, ++images) {
        std::string error;
        EXPECT_TRUE(OpensAsItsType(api.GetImageListItemIntProperty(list, i, 400),
                                   api.GetImageListItemDataToString(list, i, 0), error))
            << "page " << page << " image " << i << ": " << error;
      }
      api.ReleaseImageList(list);
    }
  }
  EXPECT_GT(images, 0);
}

}  // namespace
