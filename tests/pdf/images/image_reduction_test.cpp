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
};

TEST(ImageReduction, DecodedForTheShownSizeDrawsAsTheWholeImageDoes) {
  const Case cases[] = {
      {"grey, partial blocks", "/ColorSpace /DeviceGray /BitsPerComponent 8", 37, 23, 37 * 23, 10, 7},
      {"RGB with a quarter of its rows", "/ColorSpace /DeviceRGB /BitsPerComponent 8", 50, 40, 50 * 3 * 10, 12, 9},
      {"CMYK", "/ColorSpace /DeviceCMYK /BitsPerComponent 8", 33, 17, 33 * 17 * 4, 8, 8},
      {"indexed, four bits", "/ColorSpace [/Indexed /DeviceRGB 15 <" + std::string(96, 'A') + ">] /BitsPerComponent 4",
       41, 29, 21 * 29, 9, 5},
      {"grey, sixteen bits", "/ColorSpace /DeviceGray /BitsPerComponent 16", 24, 30, 24 * 30 * 2, 5, 30},
      {"shown larger than it is", "/ColorSpace /DeviceRGB /BitsPerComponent 8", 10, 10, 300, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    pdf::TPDFStructure structure;
    const std::string dict = "<< /Width " + std::to_string(c.Width) + " /Height " + std::to_string(c.Height) + " " +
                             c.Entries + " >>";
    pdf::TPDFStream* stream = structure.NewStreamWithDict(Samples(c.DataBytes),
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
    platform::Bitmap a, b;
    ASSERT_TRUE(whole.DrawableBitmap(0, a, c.ShownWidth, c.ShownHeight));
    ASSERT_TRUE(shown.DrawableBitmap(0, b, c.ShownWidth, c.ShownHeight));
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    EXPECT_EQ(Pixels(a), Pixels(b));
  }
}

}  // namespace
