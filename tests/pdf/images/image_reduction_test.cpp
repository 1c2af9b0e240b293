// An image decoded for the size it is shown at holds a bitmap no larger than
// that, and is drawn with the very pixels the whole image drawn at that size
// gives: the decoder's blocks and the drawable part's are the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/images/image_decoder.h"
#include "pdf/images/image_reduction.h"
#include "tests/pdf/images/jbig2_test_encoder.h"
#include "tests/support/sample_images.h"

namespace {

std::string Samples(size_t Count) {
  std::string data(Count, '\0');
  uint32_t state = 12345;
  for (char& c : data) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return data;
}

std::vector<uint8_t> Pixels(const platform::Bitmap& B) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < B.Height(); ++y) {
    const uint8_t* row = B.ScanLine(y);
    out.insert(out.end(), row, row + static_cast<size_t>(B.Width()) * 4);
  }
  return out;
}

struct Case {
  const char* Name;
  std::string Entries;
  int32_t Width, Height;
  size_t DataBytes;
  double ShownWidth, ShownHeight;
  // Coded data in place of DataBytes of samples.
  std::string Coded = {};
  // The bits a pixel the smaller bitmap keeps; 0 for any.
  int HeldBits = 0;
};

// A fax picture's entries and Group 4 data, of samples made up.
Case Fax(const char* Name, const std::string& Space, int HeldBits) {
  constexpr int32_t kWidth = 125, kHeight = 93;
  const std::string raster = Samples(static_cast<size_t>((kWidth + 7) / 8 * kHeight));
  return {
      Name,    Space + " /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 125 /Rows 93 >>",
      kWidth,  kHeight,
      0,       10,
      9,       testsupport::EncodeFax(raster, kWidth, kHeight, {}),
      HeldBits};
}

Case JBIG2Grey() {
  using namespace jbig2_test;
  const Image img = Pattern(125, 93, 5);
  return {"JBIG2, grey",
          "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode",
          img.Width,
          img.Height,
          0,
          10,
          9,
          Segment(0, 48, {}, 1, PageInfo(125, 93)) + Segment(1, 38, {}, 1, GenericRegionData(img, 0, 0, 0)),
          8};
}

TEST(ImageReduction, DecodedForTheShownSizeDrawsAsTheWholeImageDoes) {
  const Case cases[] = {
      {"grey, partial blocks", "/ColorSpace /DeviceGray /BitsPerComponent 8", 37, 23, 37 * 23, 10, 7},
      {"RGB with a quarter of its rows", "/ColorSpace /DeviceRGB /BitsPerComponent 8", 50, 40, 50 * 3 * 10, 12, 9},
      {"CMYK", "/ColorSpace /DeviceCMYK /BitsPerComponent 8", 33, 17, 33 * 17 * 4, 8, 8},
      {"indexed, four bits", "/ColorSpace [/Indexed /DeviceRGB 15 <" + std::string(96, 'A') + ">] /BitsPerComponent 4",
       41, 29, 21 * 29, 9, 5},
      {"grey, sixteen bits", "/ColorSpace /DeviceGray /BitsPerComponent 16", 24, 30, 24 * 30 * 2, 5, 30},
      {"shown larger than it is", "/ColorSpace /DeviceRGB /BitsPerComponent 8", 10, 10, 300, 50, 50},
      // One-bit pictures are shrunk while they decode: blocks of two greys
      // stay greys of a byte, those of two colours take three.
      Fax("fax, grey", "/ColorSpace /DeviceGray", 8),
      Fax("fax, two colours", "/ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>]", 24),
      JBIG2Grey(),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    pdf::TPDFStructure structure;
    const std::string dict = "<< /Width " + std::to_string(c.Width) + " /Height " + std::to_string(c.Height) + " " +
                             c.Entries + " >>";
    pdf::TPDFStream* stream = structure.NewStreamWithDict(c.Coded.empty() ? Samples(c.DataBytes) : c.Coded,
                                                          pdf::DictionaryOf(structure.Decode(dict)));
    pdf::TPDFImageDecoder whole, shown;
    pdf::TPDFImageDecodeOptions options;
    options.DrawnWidth = c.ShownWidth;
    options.DrawnHeight = c.ShownHeight;
    whole.LoadFromPDFStream(stream);
    shown.LoadFromPDFStream(stream, options);
    platform::Bitmap scratch;
    const platform::Bitmap* held = shown.SourceBitmap(scratch);
    ASSERT_NE(held, nullptr);
    const int32_t fx = pdf::ReductionFactor(c.Width, c.ShownWidth);
    const int32_t fy = pdf::ReductionFactor(c.Height, c.ShownHeight);
    EXPECT_EQ(held->Width(), pdf::ReducedSide(c.Width, fx));
    EXPECT_EQ(held->Height(), pdf::ReducedSide(c.Height, fy));
    if (c.HeldBits != 0) {
      EXPECT_EQ(held->BitsPerPixel(), c.HeldBits);
    }
    platform::Bitmap a, b;
    ASSERT_TRUE(whole.DrawableBitmap(0, a, c.ShownWidth, c.ShownHeight));
    ASSERT_TRUE(shown.DrawableBitmap(0, b, c.ShownWidth, c.ShownHeight));
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    EXPECT_EQ(Pixels(a), Pixels(b));
  }
}

}  // namespace
