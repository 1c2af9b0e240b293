#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "pdf/api/engine_api.h"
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
  pdf.SetStream(4, "", "q 144 0 0 72 72 648 cm /Im Do Q");
  pdf.SetStream(5, "/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x10\x20");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

TEST(EngineApiImages, ListPropertiesCornersAndData) {
  pdf::TZadevORE api;
  ASSERT_EQ(api.LoadFromString(ImagePdf(), u""), 1);
  const int32_t list = api.GetPageImageList(0);
  ASSERT_NE(list, 0);
  ASSERT_EQ(api.GetImageListCount(list), 1);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 1, 400), 2);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 1, 401), 2);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 1, 402), 1);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 1, 403), 8);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 1, 404), 1);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 1, 405), 0);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 0, 401), 0);
  EXPECT_EQ(api.GetImageListItemIntProperty(list, 2, 401), 0);
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 1, 501), 72);
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 1, 502), 720);
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 1, 505), 216);
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 1, 506), 648);
  api.SetMeasurementUnits(2);
  api.SetOrigin(1);
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 1, 501), 1.0);
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 1, 502), 1.0);
  // Outside the list the corner reads 0 before the origin applies.
  EXPECT_DOUBLE_EQ(api.GetImageListItemDblProperty(list, 2, 502), api.PageHeight());
  EXPECT_EQ(api.GetImageListCount(api.SelectedDocument()), 0);

  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::filesystem::path missing = dir / "docovia_images_missing.bmp";
  const std::filesystem::path saved = dir / "docovia_images_saved.bmp";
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
  EXPECT_EQ(bitmap.Pixel(1, 0), platform::RGB(0x20, 0x20, 0x20));

  EXPECT_EQ(api.ReleaseImageList(list), 1);
  EXPECT_EQ(api.GetImageListCount(list), 0);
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
