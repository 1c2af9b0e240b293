/*
 * Checks TIFF files built around already coded image data, at two levels: the raw bytes and the
 * decoded pixels. The byte tests read the directory into a map with small little-endian readers
 * and compare tags and offsets, so they depend on the exact layout with the strip at byte 128. The
 * pixel tests pass the wrapped fax data to the TIFF decoder and compare it with a reference file
 * or with plain white. The last test covers sizes that must be refused.
 */
#include "pdf/images/tiff_maker.h"

#include <gtest/gtest.h>

#include <map>

#include "image_fixtures.h"
#include "platform/codecs/tiff_codec.h"

namespace {

// Starts at the highest byte and shifts down to the lowest. The cast to an unsigned byte prevents
// sign extension of values from 0x80 up, and at() throws on a file that is too short instead of
// reading past its end.
uint32_t Little32(const std::string& S, size_t At) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(S.at(At + static_cast<size_t>(i)));
  return v;
}

uint16_t Little16(const std::string& S, size_t At) {
  return static_cast<uint16_t>(static_cast<uint8_t>(S.at(At)) | static_cast<uint8_t>(S.at(At + 1)) << 8);
}

// Tag -> value field of the first directory.
std::map<uint16_t, uint32_t> ReadTags(const std::string& File, uint32_t* IFDOffset = nullptr) {
  // Bytes 4 to 7 of the header hold the offset of the first directory.
  const uint32_t at = Little32(File, 4);
  if (IFDOffset) *IFDOffset = at;
  std::map<uint16_t, uint32_t> tags;
  const uint16_t count = Little16(File, at);
  for (uint16_t i = 0; i < count; ++i) {
    // An entry takes 12 bytes after the two-byte entry count: tag at 0, type at 2, value count at
    // 4, value at 8. Each entry is expected to hold one value.
    const size_t entry = at + 2 + 12u * i;
    EXPECT_EQ(Little32(File, entry + 4), 1u);
    tags[Little16(File, entry)] = Little32(File, entry + 8);
  }
  // A zero link after the last entry means no further directory follows.
  EXPECT_EQ(Little32(File, at + 2 + 12u * count), 0u);
  return tags;
}

TEST(TPDFTIFFMaker, LayoutOfStripResolutionAndDirectory) {
  pdf::TPDFTIFFMaker maker;
  maker.Source = std::string(100, '\x5A');
  maker.Width = 20;
  maker.Height = 30;
  maker.Compression = pdf::TTIFFCompression::ttComp;
  // A zero horizontal resolution leaves out the resolution tags 282 and 296.
  maker.HorizontalDPI = 0;
  std::string file;
  ASSERT_TRUE(maker.WriteTIFFToStream(file));
  EXPECT_EQ(file.substr(0, 4), std::string("II\x2A\x00", 4));
  EXPECT_EQ(file.substr(128, 100), maker.Source);
  uint32_t ifd = 0;
  auto tags = ReadTags(file, &ifd);
  // The strip fills bytes 128 to 227, and the directory follows at 288.
  EXPECT_EQ(ifd, 288u);
  EXPECT_EQ(tags.count(282), 0u);
  EXPECT_EQ(tags.count(296), 0u);
  EXPECT_EQ(tags[259], 5u);
  EXPECT_EQ(tags[273], 128u);
  EXPECT_EQ(tags[279], 100u);
  EXPECT_EQ(tags[256], 20u);
  EXPECT_EQ(tags[278], 30u);

  maker.HorizontalDPI = 96;
  maker.VerticalDPI = 150;
  // Writing into the same string replaces the earlier file, as the new directory offset shows.
  ASSERT_TRUE(maker.WriteTIFFToStream(file));
  tags = ReadTags(file, &ifd);
  EXPECT_EQ(ifd, 320u);
  // A resolution is a fraction of two 32-bit numbers, too large for the value field, so the tag
  // holds an offset: 96/1 lies at 256 and 150/1 at 264. These 16 bytes come before the directory,
  // which moves to 320.
  EXPECT_EQ(tags[282], 256u);
  EXPECT_EQ(tags[283], 264u);
  EXPECT_EQ(tags[296], 2u);
  EXPECT_EQ(Little32(file, 256), 96u);
  EXPECT_EQ(Little32(file, 260), 1u);
  EXPECT_EQ(Little32(file, 264), 150u);
  // Nothing but the four coded compressions gets a Compression tag.
  maker.Compression = pdf::TTIFFCompression::ttPackbits;
  ASSERT_TRUE(maker.WriteTIFFToStream(file));
  EXPECT_EQ(ReadTags(file).count(259), 0u);
}

// A negative K selects Group 4 with option tag 293, and zero or above selects Group 3 with tag
// 292. In the Group 3 options, 1 stands for two-dimensional coding and 4 for byte alignment, so
// both give 5. Photometric turns to 1 for BlackIs1 or an inverted Decode, but a stencil leaves it
// 0 despite the inversion.
TEST(WrapFaxAsTIFF, OptionTagsAndPhotometric) {
  struct Case {
    const char* Name;
    int K;
    bool ByteAlign, BlackIs1, DecodeInverted, Stencil;
    uint32_t Compression, Photometric;
    int OptionTag;
    uint32_t Options;
  } cases[] = {
      {"g4", -1, false, false, false, false, 4, 0, 293, 0},
      {"g4 black is 1", -1, false, true, false, false, 4, 1, 293, 0},
      {"g4 decode inverted", -1, false, false, true, false, 4, 1, 293, 0},
      {"g4 stencil inverted", -1, false, false, true, true, 4, 0, 293, 0},
      {"g3 1d aligned", 0, true, false, false, false, 3, 0, 292, 4},
      {"g3 2d aligned", 1, true, false, false, false, 3, 0, 292, 5},
      {"g3 2d", 1, false, false, false, false, 3, 0, 292, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string file, error;
    ASSERT_TRUE(
        pdf::WrapFaxAsTIFF("coded", {c.K, c.ByteAlign, c.BlackIs1, 1728}, 2, c.DecodeInverted, c.Stencil, file, error));
    auto tags = ReadTags(file);
    EXPECT_EQ(tags[259], c.Compression);
    EXPECT_EQ(tags[262], c.Photometric);
    EXPECT_EQ(tags[c.OptionTag], c.Options);
    // The option tag of the other fax group must be absent.
    EXPECT_EQ(tags.count(c.OptionTag == 292 ? 293 : 292), 0u);
    EXPECT_EQ(tags[273], 128u);
    EXPECT_EQ(tags.count(282), 0u);
    EXPECT_EQ(file.substr(128, 5), "coded");
  }
}

// In Group 4 a row equal to the one above costs a single 1 bit, and the first row is compared with
// an imaginary white one. A blank page is therefore one set bit a row, rounded up to bytes: 2 rows
// take 1 byte and 17 rows take 3.
TEST(WrapFaxAsTIFF, ByteAlignedGroup4BecomesABlankPage) {
  std::string file, error;
  ASSERT_TRUE(pdf::WrapFaxAsTIFF("coded", {-1, true, false, 40}, 2, false, false, file, error));
  auto tags = ReadTags(file);
  EXPECT_EQ(tags[279], 1u);
  EXPECT_EQ(file[128], '\xFF');
  EXPECT_EQ(pdf::MakeBlankG4Data(17), std::string(3, '\xFF'));

  // 21 rows need 21 bits in 3 bytes, so the decoder must stop at the stated height and ignore the
  // 3 bits left over.
  ASSERT_TRUE(pdf::WrapFaxAsTIFF("coded", {-1, true, false, 40}, 21, false, false, file, error));
  platform::Bitmap page;
  ASSERT_TRUE(platform::DecodeTIFF(file, 0, page, error)) << error;
  ASSERT_EQ(page.Height(), 21);
  for (int32_t y = 0; y < 21; ++y)
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(page.Pixel(x, y), platform::RGB(255, 255, 255)) << x << "," << y;
}

TEST(WrapFaxAsTIFF, WrappedStripsDecodeToTheSamePixels) {
  using image_fixtures::FaxCoding;
  struct Case {
    const char* Name;
    FaxCoding Coding;
    pdf::TPDFFaxParms Parms;
  } cases[] = {
      {"g4", FaxCoding::G4, {-1, false, false, 45}},
      {"g4 black is 1", FaxCoding::G4, {-1, false, true, 45}},
      {"g3 1d", FaxCoding::G3OneD, {0, false, false, 45}},
      {"g3 1d byte aligned", FaxCoding::G3OneDFillBits, {0, true, false, 45}},
      {"g3 2d", FaxCoding::G3TwoD, {1, false, false, 45}},
  };
  const int32_t height = 13;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The fixture supplies the same coding twice, as a bare strip to wrap and as a finished TIFF
    // for reference. A width of 45 is no multiple of 8, so rows end inside a byte.
    const auto sample = image_fixtures::MakeFax(c.Parms.Columns, height, c.Coding, c.Parms.BlackIs1);
    std::string file, error;
    ASSERT_TRUE(pdf::WrapFaxAsTIFF(sample.Strip, c.Parms, height, false, false, file, error));
    platform::Bitmap original, wrapped;
    ASSERT_TRUE(platform::DecodeTIFF(sample.TIFF, 0, original, error)) << error;
    ASSERT_TRUE(platform::DecodeTIFF(file, 0, wrapped, error)) << error;
    ASSERT_EQ(wrapped.Width(), c.Parms.Columns);
    ASSERT_EQ(wrapped.Height(), height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < c.Parms.Columns; ++x) {
        ASSERT_EQ(wrapped.Pixel(x, y), original.Pixel(x, y)) << x << "," << y;
        // Coded black runs show black unless BlackIs1 turns them white.
        const bool dark = image_fixtures::FaxBlack(x, y) != c.Parms.BlackIs1;
        // Checking against the pattern itself catches an error that both decoded files would
        // share.
        ASSERT_EQ(wrapped.Pixel(x, y), dark ? platform::clBlack : platform::RGB(255, 255, 255)) << x << "," << y;
      }
  }
}

// Zero and negative sides are refused, and so is 65536 by 8192, where each side is positive but
// the product is 2^29 pixels.
TEST(WrapFaxAsTIFF, RefusesSizesOutsideTheImageLimits) {
  struct Case {
    int32_t Columns, Height;
  } cases[] = {{0, 10}, {10, 0}, {-5, 10}, {1 << 16, 1 << 13}};
  for (const Case& c : cases) {
    // The old content shows that a refusal also empties the output.
    std::string file = "stale", error;
    EXPECT_FALSE(pdf::WrapFaxAsTIFF("x", {-1, true, false, c.Columns}, c.Height, false, false, file, error));
    EXPECT_TRUE(file.empty());
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
