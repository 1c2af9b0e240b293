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

// A JBIG2 stream of one page information segment and nothing on the page.
std::string JBIG2PageOnly(uint32_t Width, uint32_t Height) {
  const auto be32 = [](std::string& Out, uint32_t V) {
    for (int shift = 24; shift >= 0; shift -= 8) Out += static_cast<char>((V >> shift) & 0xFF);
  };
  std::string out;
  be32(out, 0);   // segment number
  out += '\x30';  // page information
  out += '\x00';  // no referred segments
  out += '\x01';  // page 1
  be32(out, 19);  // data length
  be32(out, Width);
  be32(out, Height);
  be32(out, 0);  // resolution
  be32(out, 0);
  out += std::string(3, '\0');  // flags, striping
  return out;
}

constexpr const char* kGreyFax16384 =
    "/Width 16384 /Height 16384 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
    "/DecodeParms << /K -1 /Columns 16384 /Rows 16384 >>";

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
    // Listed smaller than declared, for the size it is written at.
    bool ListedSmall = false;
    // The bounds of the drawing where they differ from the listing's: Flate
    // samples are inflated as their rows are read, so a picture drawn small
    // never holds them whole.
    int64_t DrawnLeast = -1, DrawnMost = -1;
  } cases[] = {
      {"1 x 268,435,456 RGB with 16 bytes",
       ImagesPage(1, "/Width 1 /Height 268435456 /ColorSpace /DeviceRGB /BitsPerComponent 8", data16), 0, 0, 16 * kMiB},
      {"three 1 x 200,000,000 RGB with 16 bytes",
       ImagesPage(3, "/Width 1 /Height 200000000 /ColorSpace /DeviceRGB /BitsPerComponent 8", data16), 0, 0, 16 * kMiB},
      {"3 x 4,777,777 RGB with 16 bytes",
       ImagesPage(1, "/Width 3 /Height 4777777 /ColorSpace /DeviceRGB /BitsPerComponent 8", data16), 0, 0, 16 * kMiB},
      // A few bytes of Flate data for 805 MB of samples: looking ahead for
      // the data's share of them holds no more than the data inflates to.
      {"16384 x 16384 RGB, Flate of a few bytes",
       ImagesPage(1, "/Width 16384 /Height 16384 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                  pdf::FlateEncodeString(data16)),
       0, 0, 16 * kMiB},
      // Highly compressed but whole: a white 1000 x 1000 RGB page of 3 MB
      // decodes to its full bitmap, which the count must see.
      {"white 1000 x 1000 RGB page, Flate",
       ImagesPage(1, "/Width 1000 /Height 1000 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                  pdf::FlateEncodeString(std::string(3000000, '\xFF'))),
       1, 3000000, 64 * kMiB, false, 0, 3000000},
      // A one-bit 4000 x 4000 page of 2 MB drawn over 100 x 400 pixels:
      // its drawing is not made at its full size of 64 MB in 32 bits.
      {"one-bit 4000 x 4000 page drawn small",
       ImagesPage(1, "/Width 4000 /Height 4000 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode",
                  pdf::FlateEncodeString(std::string(2000000, '\x55'))),
       1, 2000000, 32 * kMiB, false, 0, 2000000},
      // Declared far larger than it is shown, with a sixteenth of its data:
      // decoded row by row into a bitmap of the size shown or listed, never
      // the 192 MB of its declared size.
      {"8192 x 8192 RGB with a sixteenth of its data, Flate",
       ImagesPage(1, "/Width 8192 /Height 8192 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                  pdf::FlateEncodeString(std::string(size_t{8192} * 3 * 512, '\x40'))),
       1, 12 * kMiB, 48 * kMiB, true},
      // Four whole images shown small: each is held at the size shown or
      // listed, not as four whole bitmaps and their copies.
      {"four 4000 x 4000 grey with all their data, Flate",
       ImagesPage(4, "/Width 4000 /Height 4000 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                  pdf::FlateEncodeString(std::string(size_t{4000} * 4000, '\x40'))),
       4, 16000000, 160 * kMiB, true, 0, 16000000},
      // A few bytes of fax data for an 8192 x 8192 stencil: its listed
      // picture is made for the size it is shown at, not 256 MB of 32 bits.
      {"8192 x 8192 fax stencil of 16 bytes",
       ImagesPage(1,
                  "/Width 8192 /Height 8192 /ImageMask true /BitsPerComponent 1 /Filter /CCITTFaxDecode "
                  "/DecodeParms << /K -1 /Columns 8192 /Rows 8192 >>",
                  std::string(16, '\xFF')),
       1, 0, 96 * kMiB, true},
      // Fax data of a few bytes for a grey picture of 2^28 pixels, ended at
      // once or cut short (which only the TIFF reader takes): decoded into
      // the size it is shown or listed at, not listed as the whole picture
      // for the converter to widen into a gigabyte.
      {"16384 x 16384 grey fax ended at once",
       ImagesPage(1, std::string(kGreyFax16384), std::string("\x00\x10\x01", 3)), 1, 0, 32 * kMiB, true},
      {"16384 x 16384 grey fax of 16 bytes cut short", ImagesPage(1, std::string(kGreyFax16384), data16), 1, 0,
       96 * kMiB, true},
      // A JBIG2 page of 2^28 pixels in 19 bytes: listed smaller, so that the
      // converter does not widen a gigabyte of colour from it. The JBIG2
      // decoder holds a bit a pixel (32 MB) while it composes the page.
      {"JBIG2 page of 16384 x 16384 and nothing else",
       ImagesPage(1, "/Width 16384 /Height 16384 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode",
                  JBIG2PageOnly(16384, 16384)),
       1, 0, 48 * kMiB, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto doc = rendertest::LoadPage(c.Spec);
    pdf::TPDFImageList* list = nullptr;
    const int64_t listing = PeakOf([&] { list = pdf::GetImageList(*doc->PageTree(), {}); });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ImageCount(), c.Listed);
    // No finer than 600 pixels an inch of the 100 x 400 points it is shown
    // over, short of a halving.
    for (int32_t i = 1; c.ListedSmall && i <= list->ImageCount(); ++i) {
      EXPECT_LT(list->ImagePixelWidth(i), 2 * 834);
      EXPECT_LT(list->ImagePixelHeight(i), 2 * 3334);
    }
    EXPECT_GE(listing, c.Least);
    EXPECT_LT(listing, c.Most);
    const int64_t drawing = PeakOf([&] {
      platform::TMemoryStream stream;
      std::string error;
      pdf::RenderPageToStream(*doc->PageTree(), 72, 1, 0, 100, {}, stream, error, 2, {});
    });
    EXPECT_GE(drawing, c.DrawnLeast < 0 ? c.Least : c.DrawnLeast);
    EXPECT_LT(drawing, c.DrawnMost < 0 ? c.Most : c.DrawnMost);
  }
}

// A picture of 2^28 pixels shown over the whole page has fewer than 24 of
// its pixels to each pixel listed, yet the converter would widen the whole
// of it into a gigabyte of colour: it is listed at the size written, and
// drawn from no more pixels than the device shows.
TEST(OversizedImage, HundredsOfMillionsOfPixelsOverThePageAreListedAtTheSizeWritten) {
  struct Case {
    const char* Name;
    std::string Dict, Data;
    int64_t Most;
  } cases[] = {
      // The listed bitmap of 45 MB, greys of a byte, and the BMP file made
      // of it; the JBIG2 page is held a bit a pixel before that.
      {"grey fax ended at once", kGreyFax16384, std::string("\x00\x10\x01", 3), 128 * kMiB},
      {"JBIG2 page and nothing else",
       "/Width 16384 /Height 16384 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode",
       JBIG2PageOnly(16384, 16384), 128 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    rendertest::PageSpec spec;
    spec.Resources = "/XObject << /Im0 10 0 R >>";
    spec.Streams[10] = {"/Subtype /Image " + c.Dict, c.Data};
    spec.Content = "q 612 0 0 792 0 0 cm /Im0 Do Q";
    auto doc = rendertest::LoadPage(spec);
    pdf::TPDFImageList* list = nullptr;
    const int64_t listing = PeakOf([&] { list = pdf::GetImageList(*doc->PageTree(), {}); });
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ImageCount(), 1);
    // 600 pixels an inch of 612 x 792 points, short of a halving.
    EXPECT_LT(list->ImagePixelWidth(1), 2 * 5100);
    EXPECT_LT(list->ImagePixelHeight(1), 2 * 6600);
    EXPECT_LT(listing, c.Most);
    const int64_t drawing = PeakOf([&] {
      platform::TMemoryStream stream;
      std::string error;
      pdf::RenderPageToStream(*doc->PageTree(), 72, 1, 0, 100, {}, stream, error, 2, {});
    });
    EXPECT_LT(drawing, c.Most);
  }
}

}  // namespace
