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
  const uint32_t OffBits = platform::ReadLE32(Bmp, 10);
  const std::string Info = Bmp.substr(14, OffBits - 14), Bits = Bmp.substr(OffBits);
  const auto RecordSize = static_cast<uint32_t>(80 + Info.size() + Bits.size());
  platform::TRecordBytes F;
  F.U32(platform::EMR_HEADER).U32(88).I32(0).I32(0).I32(W - 1).I32(H - 1);
  F.I32(0).I32(0).I32(W * 2540 / 96).I32(H * 2540 / 96);
  F.U32(platform::ENHMETA_SIGNATURE).U32(platform::ENHMETA_VERSION).U32(88 + RecordSize + 20).U32(3);
  F.U16(1).U16(0).U32(0).U32(0).U32(0).U32(960).U32(960).U32(254).U32(254);
  F.U32(platform::EMR_STRETCHDIBITS).U32(RecordSize).I32(0).I32(0).I32(W - 1).I32(H - 1);
  F.I32(0).I32(0).I32(0).I32(0).I32(W).I32(H);
  F.U32(80).U32(static_cast<uint32_t>(Info.size())).U32(static_cast<uint32_t>(80 + Info.size()));
  F.U32(static_cast<uint32_t>(Bits.size())).U32(0).U32(0x00CC0020).I32(W).I32(H).Bytes(Info).Bytes(Bits);
  F.U32(platform::EMR_EOF).U32(20).U32(0).U32(16).U32(20);
  return F.Take();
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
  for (const TCase& C : kCases) {
    SCOPED_TRACE(C.W);
    platform::Bitmap B;
    std::string Error;
    ASSERT_TRUE(B.SetSize(C.W, C.H, C.Format, Error)) << Error;
    B.SetPixel(C.W - 1, 0, platform::clRed);
    EXPECT_EQ(BitmapToEMF(B), ExpectedFile(C.W, C.H, B.SaveToBMP()));
  }
}

TEST(MetafilePicture, AnEmptyBitmapRaisesRatherThanReadingPastItsFile) {
  EXPECT_THROW(BitmapToEMF(platform::Bitmap()), std::out_of_range);
}

}  // namespace
}  // namespace de
