// Images whose declared size is out of all proportion to their data cost
// memory in proportion to the data, whether the page is drawn or its images
// listed; an image whose data does fill it still decodes in full, and is
// drawn from no more pixels than the device shows of it.
#include <gtest/gtest.h>

#include <string>

#include "pdf/core/flate.h"
#include "pdf/render/page_images.h"
#include "pdf/render/page_render.h"
#include "tests/pdf/render/allocation_counter.h"
#include "tests/pdf/render/render_fixture.h"

namespace {

constexpr int64_t kMiB = int64_t{1} << 20;

// A page showing Count copies of one image, each its own object.
rendertest::PageSpec ImagesPage(int Count, const std::string& Dict, const std::string& Data) {
  rendertest::PageSpec spec;
  spec.Resources = "/XObject <<";
  for (int i = 0; i < Count; ++i) {
    const std::string name = "/Im" + std::to_string(i);
    spec.Resources += " " + name + " " + std::to_string(10 + i) + " 0 R";
    spec.Streams[10 + i] = {"/Subtype /Image " + Dict, Data};
    spec.Content += "q 100 0 0 400 " + std::to_string(10 + 150 * i) + " 100 cm " + name + " Do Q ";
  }
  spec.Resources += " >>";
  return spec;
}

// The most bytes Work held at once beyond what was live before it.
template <class Work>
int64_t PeakOf(Work&& W) {
  const int64_t before = rendertest::LiveBytes();
  rendertest::ResetPeakBytes();
  W();
  return rendertest::PeakBytes() - before;
}

TEST(OversizedImage, ListingAndDrawingFollowTheDataNotTheDeclaredSize) {
  const std::string data16(16, '\x7F');
  struct Case {
    const char* Name;
    rendertest::PageSpec Spec;
    int32_t Listed;
    int64_t Least, Most;
  } cases[] = {
      {"1 x 268,435,456 RGB with 16 bytes",
       ImagesPage(1, "/Width 1 /Height 268435456 /ColorSpace /DeviceRGB /BitsPerComponent 8", data16), 0, 0, 16 * kMiB},
      {"three 1 x 200,000,000 RGB with 16 bytes",
       ImagesPage(3, "/Width 1 /Height 200000000 /ColorSpace /DeviceRGB /BitsPerComponent 8", data16), 0, 0,
       16 * kMiB},
      {"3 x 4,777,777 RGB with 16 bytes",
       ImagesPage(1, "/Width 3 /Height 4777777 /ColorSpace /DeviceRGB /BitsPerComponent 8", data16), 0, 0, 16 * kMiB},
      // Highly compressed but whole: a white 1000 x 1000 RGB page of 3 MB
      // decodes to its full bitmap, which the count must see.
      {"white 1000 x 1000 RGB page, Flate",
       ImagesPage(1, "/Width 1000 /Height 1000 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                  pdf::FlateEncodeString(std::string(3000000, '\xFF'))),
       1, 3000000, 64 * kMiB},
      // A one-bit 4000 x 4000 page of 2 MB drawn over 100 x 400 pixels:
      // its drawing is not made at its full size of 64 MB in 32 bits.
      {"one-bit 4000 x 4000 page drawn small",
       ImagesPage(1, "/Width 4000 /Height 4000 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode",
                  pdf::FlateEncodeString(std::string(2000000, '\x55'))),
       1, 2000000, 32 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto doc = rendertest::LoadPage(c.Spec);
    pdf::TPDFImageList* list = nullptr;
    const int64_t listing = PeakOf([&] { list = pdf::GetImageList(*doc->PageTree(), {}); });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ImageCount(), c.Listed);
    EXPECT_GE(listing, c.Least);
    EXPECT_LT(listing, c.Most);
    const int64_t drawing = PeakOf([&] {
      platform::TMemoryStream stream;
      std::string error;
      pdf::RenderPageToStream(*doc->PageTree(), 72, 1, 0, 100, {}, stream, error, 2, {});
    });
    EXPECT_GE(drawing, c.Least);
    EXPECT_LT(drawing, c.Most);
  }
}

}  // namespace
