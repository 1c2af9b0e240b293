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
  const struct {
    std::string Data;
    TGraphicFormat Format;
  } Cases[] = {
      {"\xFF\xD8\xFF\xE0", TGraphicFormat::gfJPEG}, {"\xFF\xD8\xFE", TGraphicFormat::gfUnknown},
      {"\x89PNG\r\n", TGraphicFormat::gfPNG},       {"GIF89a", TGraphicFormat::gfGIF},
      {"BM", TGraphicFormat::gfBMP},                {std::string("II*\0", 4), TGraphicFormat::gfTIFF},
      {std::string("MM\0*", 4), TGraphicFormat::gfTIFF}, {"II*", TGraphicFormat::gfUnknown},
      {"", TGraphicFormat::gfUnknown},             {"%PDF", TGraphicFormat::gfUnknown},
  };
  for (const auto& C : Cases) EXPECT_EQ(platform::SniffGraphicFormat(C.Data), C.Format) << C.Data;
}

TEST(Graphic, ReadsThePixelSizeOfEachFormat) {
  const platform::Bitmap Source = image_samples::Pattern(21, 9, platform::TPixelFormat::pf24bit);
  std::string Jpeg, Png, Error;
  ASSERT_TRUE(platform::EncodeJPEG(Source, 80, 96, Jpeg, Error));
  ASSERT_TRUE(platform::EncodePNG(Source, Png, Error));
  const struct {
    std::string Data;
    TGraphicFormat Format;
    int32_t Width, Height;
  } Cases[] = {
      {Source.SaveToBMP(), TGraphicFormat::gfBMP, 21, 9},
      {Jpeg, TGraphicFormat::gfJPEG, 21, 9},
      {Png, TGraphicFormat::gfPNG, 21, 9},
      {image_samples::SmallGIF(false), TGraphicFormat::gfGIF, 10, 6},
      {image_samples::ThreePageTIFF(12, 7), TGraphicFormat::gfTIFF, 12, 7},
  };
  for (const auto& C : Cases) {
    Graphic G;
    ASSERT_TRUE(G.LoadFromBytes(C.Data, Error)) << Error;
    EXPECT_EQ(G.Format(), C.Format);
    EXPECT_EQ(G.Width(), C.Width);
    EXPECT_EQ(G.Height(), C.Height);
    EXPECT_EQ(G.Bytes(), C.Data);
    EXPECT_FALSE(G.LoadFromBytes(C.Data.substr(0, 8), Error)) << static_cast<int>(C.Format);
    EXPECT_TRUE(G.Empty());
  }
  Graphic G;
  EXPECT_FALSE(G.LoadFromBytes("%PDF-1.4", Error));
  EXPECT_EQ(Error, "Unknown picture format");
}

TEST(Graphic, HeldPixelsStandForTheirBMPFile) {
  platform::Bitmap Source = image_samples::Pattern(21, 9, platform::TPixelFormat::pf24bit);
  Source.XPelsPerMeter = 2835;
  Source.YPelsPerMeter = 5670;
  std::string Error;
  Graphic G;
  ASSERT_TRUE(G.LoadFromBitmap(std::make_shared<const platform::Bitmap>(Source), Error)) << Error;
  EXPECT_FALSE(G.Empty());
  EXPECT_EQ(G.Format(), TGraphicFormat::gfBMP);
  EXPECT_EQ(G.Width(), 21);
  EXPECT_EQ(G.Height(), 9);
  // A copy made before the bytes were asked for gives them too.
  const Graphic Copy = G;
  EXPECT_TRUE(G.Bytes() == Source.SaveToBMP());
  EXPECT_TRUE(Copy.Bytes() == Source.SaveToBMP());
  EXPECT_FALSE(G.LoadFromBitmap(std::make_shared<const platform::Bitmap>(), Error));
  EXPECT_TRUE(G.Empty());
  EXPECT_FALSE(G.LoadFromBitmap(nullptr, Error));
  EXPECT_TRUE(G.Bytes().empty());
}
