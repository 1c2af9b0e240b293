/*
 * Checks that BitmapToEMF turns a bitmap into one exact metafile. ExpectedFile rebuilds that file
 * independently from the bitmap's own BMP bytes, and the tests compare the two strings whole, so a
 * change in a header field, an offset or the padding shows up.
 */
#include "docengine/metafile_picture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/drawing/emf_format.h"
#include "platform/drawing/record_bytes.h"
#include "platform/runtime/byte_order.h"

namespace de {
namespace {

// The file every reader of our pictures has been given: the bare header on a
// device of 960 pixels in 254 millimetres, one record that draws the BMP's
// bits at their size, and the end of file.
std::string ExpectedFile(int32_t W, int32_t H, const std::string& Bmp) {
  // Offset 10 of a BMP holds where the pixels start; the 14 bytes before the info block are the
  // file header, which the record leaves out.
  const uint32_t offBits = platform::ReadLE32(Bmp, 10);
  const std::string info = Bmp.substr(14, offBits - 14), bits = Bmp.substr(offBits);
  // For 3 x 2 at 24 bits with a 40-byte info block, a row is 9 bytes padded to 12, so the record
  // is 80 + 40 + 24 = 144 bytes and the file 88 + 144 + 20 = 252.
  const auto recordSize = static_cast<uint32_t>(80 + info.size() + bits.size());
  platform::TRecordBytes f;
  f.U32(platform::EMR_HEADER).U32(88).I32(0).I32(0).I32(W - 1).I32(H - 1);
  f.I32(0).I32(0).I32(W * 2540 / 96).I32(H * 2540 / 96);
  f.U32(platform::ENHMETA_SIGNATURE).U32(platform::ENHMETA_VERSION).U32(88 + recordSize + 20).U32(3);
  f.U16(1).U16(0).U32(0).U32(0).U32(0).U32(960).U32(960).U32(254).U32(254);
  f.U32(platform::EMR_STRETCHDIBITS).U32(recordSize).I32(0).I32(0).I32(W - 1).I32(H - 1);
  f.I32(0).I32(0).I32(0).I32(0).I32(W).I32(H);
  f.U32(80).U32(static_cast<uint32_t>(info.size())).U32(static_cast<uint32_t>(80 + info.size()));
  f.U32(static_cast<uint32_t>(bits.size())).U32(0).U32(0x00CC0020).I32(W).I32(H).Bytes(info).Bytes(bits);
  f.U32(platform::EMR_EOF).U32(20).U32(0).U32(16).U32(20);
  return f.Take();
}

TEST(MetafilePicture, BitmapsOfEachDepthGiveTheFileLaidOutByteForByte) {
  struct TCase {
    int32_t W, H;
    platform::TPixelFormat Format;
  };
  const TCase kCases[] = {{3, 2, platform::TPixelFormat::pf24bit},
                          {37, 5, platform::TPixelFormat::pf1bit},
                          {5, 7, platform::TPixelFormat::pf8bit},
                          {101, 3, platform::TPixelFormat::pf32bit}};
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.W);
    platform::Bitmap b;
    std::string error;
    ASSERT_TRUE(b.SetSize(c.W, c.H, c.Format, error)) << error;
    // One odd pixel in the top right corner makes a flipped row order visible.
    b.SetPixel(c.W - 1, 0, platform::clRed);
    EXPECT_EQ(BitmapToEMF(b), ExpectedFile(c.W, c.H, b.SaveToBMP()));
  }
}

TEST(MetafilePicture, AnEmptyBitmapRaisesRatherThanReadingPastItsFile) {
  EXPECT_THROW(BitmapToEMF(platform::Bitmap()), std::out_of_range);
}

}  // namespace
}  // namespace de
