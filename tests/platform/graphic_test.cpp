/*
 * Exercises Graphic as a holder of encoded picture bytes or of a ready bitmap. Bytes are sniffed
 * for a format, then loaded and measured; a bitmap is instead presented as the BMP file it would
 * save to. A failed load leaves the object empty.
 */
#include "platform/drawing/graphic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "image_samples.h"
#include "platform/codecs/bitmap.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/png_codec.h"

using platform::Graphic;
using platform::TGraphicFormat;

TEST(Graphic, SniffsTheFormatFromTheFirstBytes) {
  // The TIFF entries pass an explicit length because a plain literal would end at its zero byte:
  // "II*\0" would become "II*", which is expected to be unknown.
  const struct {
    std::string Data;
    TGraphicFormat Format;
  } cases[] = {
      {"\xFF\xD8\xFF\xE0", TGraphicFormat::gfJPEG},
      {"\xFF\xD8\xFE", TGraphicFormat::gfUnknown},
      {"\x89PNG\r\n", TGraphicFormat::gfPNG},
      {"GIF89a", TGraphicFormat::gfGIF},
      {"BM", TGraphicFormat::gfBMP},
      {std::string("II*\0", 4), TGraphicFormat::gfTIFF},
      {std::string("MM\0*", 4), TGraphicFormat::gfTIFF},
      {"II*", TGraphicFormat::gfUnknown},
      {"", TGraphicFormat::gfUnknown},
      {"%PDF", TGraphicFormat::gfUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::SniffGraphicFormat(c.Data), c.Format) << c.Data;
}

TEST(Graphic, ReadsThePixelSizeOfEachFormat) {
  // At 21 pixels, a 24-bit BMP row takes 63 bytes and is padded to 64, so the width can't be taken
  // from the row length alone.
  const platform::Bitmap source = image_samples::Pattern(21, 9, platform::TPixelFormat::pf24bit);
  std::string jpeg, png, error;
  ASSERT_TRUE(platform::EncodeJPEG(source, 80, 96, jpeg, error));
  ASSERT_TRUE(platform::EncodePNG(source, png, error));
  const struct {
    std::string Data;
    TGraphicFormat Format;
    int32_t Width, Height;
  } cases[] = {
      {source.SaveToBMP(), TGraphicFormat::gfBMP, 21, 9},
      {jpeg, TGraphicFormat::gfJPEG, 21, 9},
      {png, TGraphicFormat::gfPNG, 21, 9},
      {image_samples::SmallGIF(false), TGraphicFormat::gfGIF, 10, 6},
      {image_samples::ThreePageTIFF(12, 7), TGraphicFormat::gfTIFF, 12, 7},
  };
  for (const auto& c : cases) {
    Graphic g;
    ASSERT_TRUE(g.LoadFromBytes(c.Data, error)) << error;
    EXPECT_EQ(g.Format(), c.Format);
    EXPECT_EQ(g.Width(), c.Width);
    EXPECT_EQ(g.Height(), c.Height);
    EXPECT_EQ(g.Bytes(), c.Data);
    // Eight bytes still hold the signature, so this load must fail beyond sniffing. It reuses the
    // loaded object to show that the earlier picture is dropped, not kept.
    EXPECT_FALSE(g.LoadFromBytes(c.Data.substr(0, 8), error)) << static_cast<int>(c.Format);
    EXPECT_TRUE(g.Empty());
  }
  Graphic g;
  EXPECT_FALSE(g.LoadFromBytes("%PDF-1.4", error));
  EXPECT_EQ(error, "Unknown picture format");
}

TEST(Graphic, HeldPixelsStandForTheirBMPFile) {
  platform::Bitmap source = image_samples::Pattern(21, 9, platform::TPixelFormat::pf24bit);
  source.XPelsPerMeter = 2835;
  source.YPelsPerMeter = 5670;
  std::string error;
  Graphic g;
  // The graphic gets its own shared copy of the pixels, leaving source as an independent reference
  // for the byte comparisons below.
  ASSERT_TRUE(g.LoadFromBitmap(std::make_shared<const platform::Bitmap>(source), error)) << error;
  EXPECT_FALSE(g.Empty());
  EXPECT_EQ(g.Format(), TGraphicFormat::gfBMP);
  EXPECT_EQ(g.Width(), 21);
  EXPECT_EQ(g.Height(), 9);
  // A copy made before the bytes were asked for gives them too.
  const Graphic copy = g;
  EXPECT_TRUE(g.Bytes() == source.SaveToBMP());
  EXPECT_TRUE(copy.Bytes() == source.SaveToBMP());
  // A bitmap without pixels is refused just like a null pointer, and the refusal also discards the
  // picture held until now.
  EXPECT_FALSE(g.LoadFromBitmap(std::make_shared<const platform::Bitmap>(), error));
  EXPECT_TRUE(g.Empty());
  EXPECT_FALSE(g.LoadFromBitmap(nullptr, error));
  EXPECT_TRUE(g.Bytes().empty());
}
