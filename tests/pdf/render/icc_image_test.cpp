// Images in ICC-based colour spaces are drawn in their profile's colours:
// patches of grey, RGB and CMYK samples, raw and DCT-coded, against the
// pictures pdftoppm makes of the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "pdf/document/document.h"
#include "pdf/render/page_render.h"
#include "platform/codecs/bitmap.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/runtime/stream.h"
#include "tests/support/color_profiles.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/pdftoppm.h"

namespace {

constexpr int kPatches = 16;
constexpr int kPatchSize = 16;  // whole JPEG blocks, whatever the subsampling

// Sample C of patch P: extremes first, then values spread over the range.
uint8_t PatchSample(int P, int C) {
  if (P == 0) return 0;
  if (P <= 4) return C == P - 1 ? 255 : 0;
  return static_cast<uint8_t>((P * 53 + C * 97 + 11) % 256);
}

// kPatches square patches in a row, Components samples per pixel.
std::string PatchSamples(int Components) {
  std::string data;
  for (int y = 0; y < kPatchSize; ++y)
    for (int x = 0; x < kPatches * kPatchSize; ++x)
      for (int c = 0; c < Components; ++c) data.push_back(static_cast<char>(PatchSample(x / kPatchSize, c)));
  return data;
}

// The RGB patches as a JPEG file.
std::string PatchJPEG() {
  platform::Bitmap bitmap;
  std::string error;
  EXPECT_TRUE(bitmap.SetSize(kPatches * kPatchSize, kPatchSize, platform::TPixelFormat::pf24bit, error));
  const std::string samples = PatchSamples(3);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const size_t at = 3 * (size_t(y) * size_t(bitmap.Width()) + size_t(x));
      bitmap.SetPixel(x, y, platform::RGB(uint8_t(samples[at]), uint8_t(samples[at + 1]), uint8_t(samples[at + 2])));
    }
  std::string jpeg;
  EXPECT_TRUE(platform::EncodeJPEG(bitmap, 100, 72, jpeg, error)) << error;
  return jpeg;
}

// One page the size of the image, the image drawn over it at one point per
// pixel.
std::string PatchPage(const std::string& Profile, int Components, bool DCT) {
  const int width = kPatches * kPatchSize;
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                       std::to_string(kPatchSize) + "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>");
  pdf.SetStream(4, "", "q " + std::to_string(width) + " 0 0 " + std::to_string(kPatchSize) + " 0 0 cm /Im0 Do Q");
  pdf.SetStream(5,
                "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                    std::to_string(kPatchSize) + " /BitsPerComponent 8 /ColorSpace [/ICCBased 6 0 R]" +
                    (DCT ? " /Filter /DCTDecode" : ""),
                DCT ? PatchJPEG() : PatchSamples(Components));
  pdf.SetStream(6, "/N " + std::to_string(Components), Profile);
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

bool RenderOurs(const std::string& PDF, platform::Bitmap& Out) {
  pdf::TPDFDocument doc;
  if (doc.LoadFromString(PDF, u"") != pdf::RADOLoadResult::lrOkay) return false;
  platform::TMemoryStream stream;
  std::string error;
  return pdf::RenderPageToStream(*doc.PageTree(), 72, 1, 0, 100, {}, stream, error, 2, {}) &&
         Out.LoadFromBMP(stream.Data(), error);
}

int ChannelDifference(platform::TColor A, platform::TColor B) {
  return std::max({std::abs(platform::GetRValue(A) - platform::GetRValue(B)),
                   std::abs(platform::GetGValue(A) - platform::GetGValue(B)),
                   std::abs(platform::GetBValue(A) - platform::GetBValue(B))});
}

TEST(ICCImage, PatchesMatchTheReferenceRenderer) {
  if (!testsupport::HavePdftoppm()) GTEST_SKIP() << "pdftoppm is not installed";
  struct Case {
    const char* Space;  // as the profile's header spells it
    int Components;
    bool DCT;
  } cases[] = {{"CMYK", 4, false}, {"RGB ", 3, false}, {"GRAY", 1, false}, {"RGB ", 3, true}};
  int compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Space) + (c.DCT ? " DCT" : " samples"));
    const std::string profile = testsupport::InstalledProfile(c.Space);
    if (profile.empty()) continue;
    const std::string file = PatchPage(profile, c.Components, c.DCT);
    platform::Bitmap ours, reference;
    ASSERT_TRUE(RenderOurs(file, ours));
    ASSERT_TRUE(testsupport::RenderWithPdftoppm(file, 72, reference));
    ASSERT_EQ(ours.Width(), reference.Width());
    ASSERT_EQ(ours.Height(), reference.Height());
    for (int p = 0; p < kPatches; ++p) {
      const int x = p * kPatchSize + kPatchSize / 2, y = kPatchSize / 2;
      EXPECT_LE(ChannelDifference(ours.Pixel(x, y), reference.Pixel(x, y)), 3)
          << "patch " << p << ": ours " << std::hex << ours.Pixel(x, y) << ", reference " << reference.Pixel(x, y);
    }
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no grey, RGB or CMYK profile is installed";
}

}  // namespace
