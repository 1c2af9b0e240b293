// JBIG2 streams made in the test decode to the bitmaps they were made from:
// generic and refinement regions, page composition and the stream's framing.
#include "pdf/images/jbig2_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stop_token>
#include <utility>
#include <vector>

#include "pdf/images/jbig2_bitmap.h"
#include "tests/pdf/images/jbig2_test_encoder.h"
#include "tests/support/sample_images.h"

namespace {

using namespace jbig2_test;
using pdf::TPDFJBIG2Decoder;

Image Decoded(const TPDFJBIG2Decoder& Decoder) {
  Image img(Decoder.FWidth, Decoder.FHeight);
  std::vector<uint8_t> row;
  for (int32_t y = 0; y < img.Height; ++y) {
    Decoder.GetScanline(y, row);
    for (int32_t x = 0; x < img.Width; ++x) img.Set(x, y, row[static_cast<size_t>(x)]);
  }
  return img;
}

std::string PageWith(const Image& Img, int Template, bool TPGDON) {
  return Segment(0, 48, {}, 1, PageInfo(Img.Width, Img.Height)) +
         Segment(1, 38, {}, 1, GenericRegionData(Img, 0, 0, 0, Template, TPGDON));
}

TEST(JBIG2DecoderTest, GenericRegionsOfEveryTemplateRoundTrip) {
  for (int t = 0; t < 4; ++t) {
    for (const bool tpgdon : {false, true}) {
      Image img = Pattern(37, 23, t);
      // Repeated rows exercise typical prediction, the first one white.
      for (int32_t x = 0; x < img.Width; ++x) {
        img.Set(x, 0, 0);
        img.Set(x, 10, img.At(x, 9));
      }
      TPDFJBIG2Decoder decoder;
      ASSERT_TRUE(decoder.LoadFromByteArray(PageWith(img, t, tpgdon))) << t;
      EXPECT_FALSE(decoder.FDamaged);
      EXPECT_EQ(Decoded(decoder).Pixels, img.Pixels) << "template " << t << " TPGDON " << tpgdon;
    }
  }
}

TEST(JBIG2DecoderTest, AdaptivePixelsAnywhereAbove) {
  const Image img = Pattern(40, 20, 3);
  const std::vector<int> atx = {-7, 5, -1, 0}, aty = {-1, -3, -4, -2};
  std::string data = RegionInfo(40, 20, 0, 0, 0) + '\0';
  for (size_t i = 0; i < 4; ++i) data += {static_cast<char>(atx[i]), static_cast<char>(aty[i])};
  MQEncoder encoder;
  std::vector<uint8_t> stats;
  EncodeGeneric(encoder, stats, img, 0, false, atx, aty);
  data += encoder.Finish();
  TPDFJBIG2Decoder decoder;
  ASSERT_TRUE(decoder.LoadFromByteArray(Segment(0, 48, {}, 1, PageInfo(40, 20)) + Segment(1, 38, {}, 1, data)));
  EXPECT_EQ(Decoded(decoder).Pixels, img.Pixels);
}

TEST(JBIG2DecoderTest, RefinementOfAnIntermediateRegionAndOfThePage) {
  const Image base = Pattern(30, 16, 1);
  Image refined = base;
  for (int32_t x = 3; x < 20; ++x) refined.Set(x, 7, 1 - refined.At(x, 7));
  for (const int tmpl : {0, 1}) {
    const std::vector<int> at = {-1, -1, -1, -1};
    MQEncoder encoder;
    std::vector<uint8_t> stats;
    EncodeRefinement(encoder, stats, refined, base, 0, 0, tmpl, at);
    std::string data = RegionInfo(30, 16, 0, 0, 4) + static_cast<char>(tmpl);
    if (tmpl == 0) data += std::string(4, '\xFF');
    data += encoder.Finish();
    // Against an intermediate region, and against the page area under it.
    const std::string viaIntermediate = Segment(0, 48, {}, 1, PageInfo(30, 16)) +
                                        Segment(1, 36, {}, 1, GenericRegionData(base, 0, 0, 0)) +
                                        Segment(2, 42, {1}, 1, data);
    const std::string viaPage = Segment(0, 48, {}, 1, PageInfo(30, 16)) +
                                Segment(1, 38, {}, 1, GenericRegionData(base, 0, 0, 0)) + Segment(2, 42, {}, 1, data);
    for (const std::string& stream : {viaIntermediate, viaPage}) {
      TPDFJBIG2Decoder decoder;
      ASSERT_TRUE(decoder.LoadFromByteArray(stream));
      EXPECT_FALSE(decoder.FDamaged);
      EXPECT_EQ(Decoded(decoder).Pixels, refined.Pixels) << "template " << tmpl;
    }
  }
}

TEST(JBIG2DecoderTest, EveryCombinationOperatorAndTheDefaultPixel) {
  // A 2 x 2 region with pixels 0 1 / 0 1 over a page row of 0 0 and 1 1.
  Image region(2, 2);
  region.Set(1, 0, 1);
  region.Set(1, 1, 1);
  struct Case {
    int Op;
    int DefaultPixel;
    std::vector<uint8_t> Expected;  // the page's four pixels
  } cases[] = {
      {0, 0, {0, 1, 0, 1}}, {1, 0, {0, 0, 0, 0}}, {2, 0, {0, 1, 0, 1}}, {3, 0, {1, 0, 1, 0}}, {4, 0, {0, 1, 0, 1}},
      {0, 1, {1, 1, 1, 1}}, {1, 1, {0, 1, 0, 1}}, {2, 1, {1, 0, 1, 0}}, {3, 1, {0, 1, 0, 1}}, {4, 1, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    const std::string stream = Segment(0, 48, {}, 1, PageInfo(2, 2, c.DefaultPixel << 2)) +
                               Segment(1, 38, {}, 1, GenericRegionData(region, 0, 0, c.Op));
    TPDFJBIG2Decoder decoder;
    ASSERT_TRUE(decoder.LoadFromByteArray(stream));
    EXPECT_EQ(Decoded(decoder).Pixels, c.Expected) << "operator " << c.Op << " default " << c.DefaultPixel;
  }
}

TEST(JBIG2DecoderTest, RegionsOutsideThePageAreClipped) {
  Image region(4, 4);
  for (int32_t i = 0; i < 4; ++i) region.Set(i, i, 1);
  const std::string stream = Segment(0, 48, {}, 1, PageInfo(6, 6)) +
                             Segment(1, 38, {}, 1, GenericRegionData(region, 0xFFFFFFFE, 0xFFFFFFFF, 0)) +
                             Segment(2, 38, {}, 1, GenericRegionData(region, 4, 4, 0));
  TPDFJBIG2Decoder decoder;
  ASSERT_TRUE(decoder.LoadFromByteArray(stream));
  const Image page = Decoded(decoder);
  Image expected(6, 6);
  expected.Set(0, 1, 1);  // (2, 2) and (3, 3) of the first region
  expected.Set(1, 2, 1);
  expected.Set(4, 4, 1);
  expected.Set(5, 5, 1);
  EXPECT_EQ(page.Pixels, expected.Pixels);
}

TEST(JBIG2DecoderTest, StripedPageOfUnknownHeightGrows) {
  const Image stripe = Pattern(16, 8, 2);
  // Default pixel 1: rows the page grows by start black.
  const std::string stream = Segment(0, 48, {}, 1, PageInfo(16, 0xFFFFFFFF, 4, 0x8000 | 8)) +
                             Segment(1, 38, {}, 1, GenericRegionData(stripe, 0, 0, 4)) + Segment(2, 50, {}, 1, U32(7)) +
                             Segment(3, 38, {}, 1, GenericRegionData(stripe, 0, 8, 4)) +
                             Segment(4, 50, {}, 1, U32(19)) + Segment(5, 49, {}, 1, "") + Segment(6, 51, {}, 0, "") +
                             "bytes after the end of the file are not read";
  TPDFJBIG2Decoder decoder;
  ASSERT_TRUE(decoder.LoadFromByteArray(stream));
  EXPECT_FALSE(decoder.FDamaged);
  ASSERT_EQ(decoder.FHeight, 20);
  const Image page = Decoded(decoder);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(page.At(x, y), stripe.At(x, y % 8)) << x << "," << y;
  }
  for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(page.At(x, 19), 1);
}

TEST(JBIG2DecoderTest, UnknownLengthRegionEndsAtItsMarkerAndRowCount) {
  // The region claims 0xFFFFFFFF rows; the row count after the marker says 9.
  const Image img = Pattern(12, 9, 4);
  std::string data = GenericRegionData(img, 0, 0, 0);
  data.replace(4, 4, U32(0xFFFFFFFF));
  const std::string stream = Segment(0, 48, {}, 1, PageInfo(12, 9)) + Segment(1, 38, {}, 1, data, true) + U32(9) +
                             Segment(2, 53, {}, 1, "a tables segment is passed over") +
                             Segment(3, 38, {}, 1, GenericRegionData(img, 0, 0, 2));
  TPDFJBIG2Decoder decoder;
  ASSERT_TRUE(decoder.LoadFromByteArray(stream));
  EXPECT_FALSE(decoder.FDamaged);
  // The same picture XORed onto itself: all white.
  EXPECT_EQ(Decoded(decoder).Pixels, std::vector<uint8_t>(12 * 9, 0));
}

TEST(JBIG2DecoderTest, StandAloneFilesInBothOrganisations) {
  const Image img = Pattern(10, 6, 5);
  const std::string page = Segment(0, 48, {}, 1, PageInfo(10, 6));
  const std::string region = Segment(1, 38, {}, 1, GenericRegionData(img, 0, 0, 0));
  const std::string id = "\x97JB2\r\n\x1A\n";
  const std::string sequential = id + '\x01' + U32(1) + page + region;
  // Random access: both headers (each cut before its data), then the data.
  const size_t pageHeader = page.size() - PageInfo(10, 6).size();
  const size_t regionHeader = region.size() - GenericRegionData(img, 0, 0, 0).size();
  const std::string randomAccess = id + '\x00' + U32(1) + page.substr(0, pageHeader) + region.substr(0, regionHeader) +
                                   Segment(2, 51, {}, 1, "") + page.substr(pageHeader) + region.substr(regionHeader);
  for (const std::string& file : {sequential, randomAccess}) {
    TPDFJBIG2Decoder decoder;
    // Global data is not used with a stand-alone file.
    ASSERT_TRUE(decoder.LoadFromByteArray(file, "not JBIG2 at all"));
    EXPECT_FALSE(decoder.FDamaged);
    EXPECT_EQ(Decoded(decoder).Pixels, img.Pixels);
  }
}

TEST(JBIG2DecoderTest, DamagedDataKeepsWhatWasComposed) {
  const Image img = Pattern(10, 6, 6);
  const std::string good = Segment(0, 48, {}, 1, PageInfo(10, 6)) +
                           Segment(1, 38, {}, 1, GenericRegionData(img, 0, 0, 0));
  struct Case {
    std::string Name;
    std::string Stream;
    bool Page;
    bool Unchanged = true;  // the page is the first region's alone
  } cases[] = {
      {"cut in a header", good + std::string("\0\0\0\x02\x26", 5), true},
      {"length past the end", good + Segment(2, 38, {}, 1, GenericRegionData(img, 0, 0, 2)).substr(0, 40), true, false},
      {"region too large", good + Segment(2, 38, {}, 1, RegionInfo(1 << 20, 1 << 20, 0, 0, 0) + std::string(9, '\0')),
       true},
      {"page too large", Segment(0, 48, {}, 1, PageInfo(1 << 16, 1 << 16)), false},
      {"decoding costlier than its data allows",
       Segment(0, 48, {}, 1, PageInfo(1 << 13, 1 << 13)) +
           Segment(1, 38, {}, 1, RegionInfo(1 << 13, 1 << 13, 0, 0, 0) + std::string(9, '\0') + "\xFF\xAC"),
       true, false},
      {"long referred-to count", good + U32(2) + '\x26' + "\xE0\xFF\xFF\xFF", true},
      {"unknown length without marker",
       good + Segment(2, 38, {}, 1, GenericRegionData(img, 0, 0, 2), true).substr(0, 60), true},
  };
  for (const Case& c : cases) {
    TPDFJBIG2Decoder decoder;
    EXPECT_EQ(decoder.LoadFromByteArray(c.Stream), c.Page) << c.Name;
    EXPECT_TRUE(decoder.FDamaged) << c.Name;
    if (c.Page && c.Unchanged) {
      EXPECT_EQ(Decoded(decoder).Pixels, img.Pixels) << c.Name;
    }
  }
}

TEST(JBIG2DecoderTest, AStopRequestEndsTheDecodingAsDamagedData) {
  // The page composed so far is kept; the region being decoded when the run
  // was stopped is not finished.
  const Image img = Pattern(10, 6, 6);
  const std::string stream = Segment(0, 48, {}, 1, PageInfo(10, 6)) +
                             Segment(1, 38, {}, 1, GenericRegionData(img, 0, 0, 0));
  std::stop_source stop;
  TPDFJBIG2Decoder decoder;
  ASSERT_TRUE(decoder.LoadFromByteArray(stream, {}, stop.get_token()));
  EXPECT_FALSE(decoder.FDamaged);
  EXPECT_EQ(Decoded(decoder).Pixels, img.Pixels);
  stop.request_stop();
  ASSERT_TRUE(decoder.LoadFromByteArray(stream, {}, stop.get_token()));
  EXPECT_TRUE(decoder.FDamaged);
  EXPECT_EQ(Decoded(decoder).Pixels, Image(10, 6).Pixels);
}

TEST(JBIG2DecoderTest, ScanlinesAndPagesThatAreNotThere) {
  TPDFJBIG2Decoder decoder;
  EXPECT_FALSE(decoder.LoadFromByteArray(""));
  // A page of another association, and a page of zero size, give nothing.
  EXPECT_FALSE(decoder.LoadFromByteArray(Segment(0, 48, {}, 2, PageInfo(4, 4))));
  EXPECT_FALSE(decoder.LoadFromByteArray(Segment(0, 48, {}, 1, PageInfo(4, 0))));
  ASSERT_TRUE(decoder.LoadFromByteArray(Segment(0, 48, {}, 1, PageInfo(3, 2, 4))));
  std::vector<uint8_t> row;
  EXPECT_TRUE(decoder.GetScanline(1, row));
  EXPECT_EQ(row, std::vector<uint8_t>(3, 1));
  for (const int32_t outside : {-1, 2, 50}) {
    EXPECT_FALSE(decoder.GetScanline(outside, row));
    EXPECT_EQ(row, std::vector<uint8_t>(3, 0));
  }
}

}  // namespace

namespace {

// Img as a packed raster, first pixel in the top bit, set bits black.
std::string Packed(const jbig2_test::Image& Img) {
  const int32_t rowBytes = (Img.Width + 7) / 8;
  std::string raster(static_cast<size_t>(rowBytes * Img.Height), '\0');
  for (int32_t y = 0; y < Img.Height; ++y) {
    for (int32_t x = 0; x < Img.Width; ++x) {
      if (Img.At(x, y)) raster[static_cast<size_t>(y * rowBytes + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
  }
  return raster;
}

TEST(JBIG2DecoderTest, MMRCodedRegions) {
  const Image img = Pattern(45, 19, 7);
  const std::string coded = testsupport::EncodeFax(Packed(img), img.Width, img.Height, {});
  ASSERT_FALSE(coded.empty());
  const std::string page = Segment(0, 48, {}, 1, PageInfo(45, 19));
  const std::string region = RegionInfo(45, 19, 0, 0, 0) + '\x01';
  // The data length bounds the MMR data; a region after it starts right there.
  const std::string stream = page + Segment(1, 38, {}, 1, region + coded) +
                             Segment(2, 38, {}, 1, GenericRegionData(img, 0, 0, 2));
  TPDFJBIG2Decoder decoder;
  ASSERT_TRUE(decoder.LoadFromByteArray(page + Segment(1, 38, {}, 1, region + coded)));
  EXPECT_FALSE(decoder.FDamaged);
  EXPECT_EQ(Decoded(decoder).Pixels, img.Pixels);
  ASSERT_TRUE(decoder.LoadFromByteArray(stream));
  EXPECT_EQ(Decoded(decoder).Pixels, std::vector<uint8_t>(img.Pixels.size(), 0));
  // Damaged codes end the region early without a hang.
  for (const std::string& junk : {std::string(40, '\xFF'), std::string(40, '\0'), std::string("\x10\x01\x23")}) {
    ASSERT_TRUE(decoder.LoadFromByteArray(page + Segment(1, 38, {}, 1, region + junk)));
    EXPECT_FALSE(decoder.FDamaged);
  }
}

}  // namespace

// A region of no width declaring the largest height (or no height and the
// largest width) adds nothing and costs nothing: the regions after it still
// decode, as no work budget was spent on its rows of nothing.
TEST(JBIG2DecoderTest, EmptyRegionsAreSkippedAtOnce) {
  const Image img = Pattern(12, 9, 3);
  // Generic region flags (template 0, typical prediction on or off) and the
  // four nominal adaptive pixels, then coded data that never ends a row.
  const auto empty = [](uint32_t Width, uint32_t Height, bool TPGDON) {
    return RegionInfo(Width, Height, 0, 0, 0) + std::string(1, TPGDON ? '\x08' : '\x00') +
           "\x03\xFF\xFD\xFF\x02\xFE\xFE\xFE" + std::string(16, '\0');
  };
  struct Case {
    const char* Name;
    uint32_t Width, Height;
    bool TPGDON;
    int Type;  // immediate (38) or intermediate (36) generic region
  } cases[] = {
      {"no width, every row", 0, 0x7FFFFFFF, false, 38},
      {"no width, rows predicted", 0, 0x7FFFFFFF, true, 38},
      {"no height", 0x7FFFFFFF, 0, false, 38},
      {"intermediate, no width", 0, 0x7FFFFFFF, true, 36},
  };
  for (const Case& c : cases) {
    const std::string stream = Segment(0, 48, {}, 1, PageInfo(12, 9)) +
                               Segment(1, c.Type, {}, 1, empty(c.Width, c.Height, c.TPGDON)) +
                               Segment(2, 38, {}, 1, GenericRegionData(img, 0, 0, 0));
    TPDFJBIG2Decoder decoder;
    ASSERT_TRUE(decoder.LoadFromByteArray(stream)) << c.Name;
    EXPECT_FALSE(decoder.FDamaged) << c.Name;
    EXPECT_EQ(Decoded(decoder).Pixels, img.Pixels) << c.Name;
  }
}

namespace {

using pdf::TJBIG2Bitmap;

// Pixels of Bitmap one byte each, rows top first; every packed row's bits
// past the width must be 0, as the image decoder takes the rows whole.
std::vector<uint8_t> PixelsOf(const TJBIG2Bitmap& Bitmap) {
  std::vector<uint8_t> pixels;
  for (int32_t y = 0; y < Bitmap.getHeight(); ++y) {
    const std::vector<uint8_t> row = Bitmap.getRow(y);
    pixels.insert(pixels.end(), row.begin(), row.end());
    const int32_t used = Bitmap.getWidth() % 8;
    if (used != 0) {
      EXPECT_EQ(Bitmap.Row(y)[Bitmap.RowBytes() - 1] & (0xFF >> used), 0) << "row " << y;
    }
  }
  return pixels;
}

uint8_t Combined(uint8_t Target, uint8_t Source, int Op) {
  switch (Op) {
    case 0: return Target | Source;
    case 1: return Target & Source;
    case 2: return Target ^ Source;
    case 3: return Target == Source ? 1 : 0;
    default: return Source;
  }
}

TEST(JBIG2BitmapTest, CombiningAWordAtATimeAgreesWithPixelByPixel) {
  // Sources narrower and wider than a word, placed across the page's words
  // and past each of its edges. The page is 197 pixels wide: four words, the
  // last one partly used.
  constexpr int32_t kWidth = 197, kHeight = 7;
  struct Case {
    int32_t Width, Height, X, Y;
  } cases[] = {
      {1, 1, 0, 0},   {7, 3, 60, 1},   {64, 2, 0, 0},   {65, 3, 64, 2},     {150, 4, -70, -1},
      {130, 5, 3, 4}, {200, 3, -1, 0}, {10, 2, 195, 6}, {300, 11, -40, -2}, {5, 2, -5, 0},
  };
  for (const Case& c : cases) {
    for (int op = 0; op <= 4; ++op) {
      for (const int defaultPixel : {0, 1}) {
        TJBIG2Bitmap page(kWidth, kHeight, defaultPixel);
        TJBIG2Bitmap source(c.Width, c.Height);
        std::vector<uint8_t> expected(static_cast<size_t>(kWidth * kHeight), static_cast<uint8_t>(defaultPixel));
        for (int32_t y = 0; y < kHeight; ++y) {
          for (int32_t x = 0; x < kWidth; x += 3 + y) {
            page.setPixel(x, y, 1 - defaultPixel);
            expected[static_cast<size_t>(y * kWidth + x)] = static_cast<uint8_t>(1 - defaultPixel);
          }
        }
        for (int32_t y = 0; y < c.Height; ++y) {
          for (int32_t x = 0; x < c.Width; ++x) {
            const auto s = static_cast<uint8_t>((x * x + 3 * y) % 3 == 0);
            source.setPixel(x, y, s);
            const int32_t tx = c.X + x, ty = c.Y + y;
            if (tx < 0 || ty < 0 || tx >= kWidth || ty >= kHeight) continue;
            uint8_t& t = expected[static_cast<size_t>(ty * kWidth + tx)];
            t = Combined(t, s, op);
          }
        }
        page.combine(source, c.X, c.Y, pdf::CombOpOf(op));
        EXPECT_EQ(PixelsOf(page), expected) << c.Width << "x" << c.Height << " at " << c.X << "," << c.Y << " operator "
                                            << op << " default " << defaultPixel;
      }
    }
  }
  // A slice is the same pixels, 0 where it reaches past the bitmap.
  TJBIG2Bitmap whole(130, 3, 1);
  const TJBIG2Bitmap slice = whole.getSlice(100, 1, 40, 3);
  for (int32_t x = 0; x < 40; ++x) {
    EXPECT_EQ(slice.getPixel(x, 0), x < 30 ? 1 : 0) << x;
    EXPECT_EQ(slice.getPixel(x, 2), 0) << x;
  }
}

TEST(JBIG2BitmapTest, RunsAndGrownRowsSetTheirPixelsOnly) {
  constexpr int32_t kWidth = 197;
  const std::pair<int32_t, int32_t> runs[] = {{0, 0},   {0, 1},    {3, 5},     {5, 13},  {7, 8},    {8, 16},
                                              {-4, 70}, {60, 197}, {100, 300}, {20, 10}, {196, 197}};
  for (const auto& [from, to] : runs) {
    TJBIG2Bitmap bitmap(kWidth, 2);
    bitmap.fillRun(1, from, to);
    bitmap.fillRun(5, from, to);
    std::vector<uint8_t> expected(2 * kWidth, 0);
    for (int32_t x = std::max(from, 0); x < std::min(to, kWidth); ++x) expected[static_cast<size_t>(kWidth + x)] = 1;
    EXPECT_EQ(PixelsOf(bitmap), expected) << from << ".." << to;
  }
  // Rows grown with the default pixel 1 are black up to the width alone.
  TJBIG2Bitmap page(kWidth, 1);
  page.expand(3, 1);
  std::vector<uint8_t> expected(3 * kWidth, 1);
  std::fill(expected.begin(), expected.begin() + kWidth, uint8_t{0});
  EXPECT_EQ(PixelsOf(page), expected);
}

// Blocks of black over a white ground sprinkled with noise, with runs of
// repeated rows: rows, blocks and single pixels that context windows must
// carry across word boundaries and that typical prediction can skip.
// The decoder's bitmap of Picture's pixels.
TJBIG2Bitmap BitmapOf(const Image& Picture) {
  TJBIG2Bitmap bitmap(Picture.Width, Picture.Height);
  for (int32_t y = 0; y < Picture.Height; ++y) {
    for (int32_t x = 0; x < Picture.Width; ++x) bitmap.setPixel(x, y, Picture.At(x, y));
  }
  return bitmap;
}

Image Blotched(int32_t Width, int32_t Height, uint32_t Seed) {
  std::mt19937 random(Seed);
  Image img(Width, Height);
  for (int b = 0; b < 6; ++b) {
    const int32_t x0 = static_cast<int32_t>(random() % static_cast<uint32_t>(Width));
    const int32_t y0 = static_cast<int32_t>(random() % static_cast<uint32_t>(Height));
    const int32_t w = 1 + static_cast<int32_t>(random() % 90), h = 1 + static_cast<int32_t>(random() % 12);
    for (int32_t y = y0; y < std::min(Height, y0 + h); ++y) {
      for (int32_t x = x0; x < std::min(Width, x0 + w); ++x) img.Set(x, y, 1);
    }
  }
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      if (random() % 23 == 0) img.Set(x, y, 1 - img.At(x, y));
    }
    if (y > 0 && random() % 4 == 0) {
      for (int32_t x = 0; x < Width; ++x) img.Set(x, y, img.At(x, y - 1));
    }
  }
  return img;
}

TEST(JBIG2BitmapTest, GenericRegionsOfAnyWidthAndAdaptivePixelsRoundTrip) {
  // Widths around the word size, adaptive pixels far to either side, on the
  // row being decoded and more than a word behind it, and skipped pixels.
  struct Case {
    int32_t Width, Height;
    int Template;
    bool TPGDON, Skip;
    std::vector<int> ATX, ATY;
  } cases[] = {
      {1, 9, 0, false, false, {3, -3, 2, -2}, {-1, -1, -2, -2}},
      {63, 20, 0, true, false, {3, -3, 2, -2}, {-1, -1, -2, -2}},
      {64, 20, 1, false, false, {3}, {-1}},
      {65, 20, 2, true, false, {2}, {-1}},
      {130, 24, 3, false, false, {2}, {-1}},
      {200, 30, 0, true, false, {-128, 127, -1, -70}, {-1, -3, 0, 0}},
      {197, 21, 0, false, false, {-64, -65, 5, 0}, {0, 0, -128, -1}},
      {150, 17, 1, true, true, {-5}, {0}},
      {140, 19, 2, false, true, {-128}, {0}},
      {129, 16, 3, true, false, {100}, {-2}},
  };
  uint32_t seed = 1;
  for (const Case& c : cases) {
    // Skipped pixels are 0.
    Image img = Blotched(c.Width, c.Height, seed++);
    Image skip(c.Width, c.Height);
    for (int32_t y = 0; y < c.Height && c.Skip; ++y) {
      for (int32_t x = (y * 7) % 5; x < c.Width; x += 3 + y % 4) {
        skip.Set(x, y, 1);
        img.Set(x, y, 0);
      }
    }
    MQEncoder encoder;
    std::vector<uint8_t> stats;
    EncodeGeneric(encoder, stats, img, c.Template, c.TPGDON, c.ATX, c.ATY, c.Skip ? &skip : nullptr);
    const std::string data = encoder.Finish();

    TJBIG2Bitmap skipBitmap = BitmapOf(skip);
    pdf::TStreamReader reader(data);
    pdf::TArithmeticDecoder arithmetic(reader);
    arithmetic.resetGenericStats(c.Template, nullptr);
    arithmetic.start();
    pdf::TGenericDecodeParams params;
    params.gbTemplate = c.Template;
    params.typicalPredictionGenericDecodingOn = c.TPGDON;
    params.skipBitmap = c.Skip ? &skipBitmap : nullptr;
    for (size_t i = 0; i < c.ATX.size(); ++i) {
      params.adaptiveTemplateX[i] = static_cast<int8_t>(c.ATX[i]);
      params.adaptiveTemplateY[i] = static_cast<int8_t>(c.ATY[i]);
    }
    TJBIG2Bitmap bitmap(c.Width, c.Height);
    bitmap.readBitmap(arithmetic, nullptr, params);
    EXPECT_EQ(PixelsOf(bitmap), img.Pixels) << c.Width << " wide, template " << c.Template;
  }
}

TEST(JBIG2BitmapTest, RefinementsOfAnyWidthOffsetAndTypicalPredictionRoundTrip) {
  // Offsets that move the reference across word boundaries, or wholly off;
  // adaptive pixels on the row being decoded, more than a word behind.
  struct Case {
    int32_t Width, Height, DX, DY;
    std::vector<int> AT;  // current X, Y, then reference X, Y (template 0)
  } cases[] = {
      {1, 5, 0, 0, {-1, -1, -1, -1}},   {64, 12, 0, 0, {-1, -1, -1, -1}},    {65, 14, 3, -2, {2, -1, 0, 2}},
      {150, 20, -70, 5, {-1, 0, 1, 1}}, {130, 9, 1000, 0, {-80, 0, -3, -1}}, {100, 15, 1, -1, {-64, 0, 2, 0}},
  };
  uint32_t seed = 40;
  for (const Case& c : cases) {
    for (const int tmpl : {0, 1}) {
      for (const bool tpgron : {false, true}) {
        // The reference is the picture moved by the offset and changed a
        // little, so that most neighbourhoods predict their pixel.
        const Image img = Blotched(c.Width, c.Height, seed++);
        Image ref(c.Width + 9, c.Height + 3);
        for (int32_t y = 0; y < ref.Height; ++y) {
          for (int32_t x = 0; x < ref.Width; ++x) ref.Set(x, y, img.At(x + c.DX, y + c.DY) ^ ((x * 7 + y) % 31 == 0));
        }
        MQEncoder encoder;
        std::vector<uint8_t> stats;
        EncodeRefinement(encoder, stats, img, ref, c.DX, c.DY, tmpl, c.AT, tpgron);
        const std::string data = encoder.Finish();

        TJBIG2Bitmap reference = BitmapOf(ref);
        pdf::TStreamReader reader(data);
        pdf::TArithmeticDecoder arithmetic(reader);
        arithmetic.resetRefinementStats(tmpl, nullptr);
        arithmetic.start();
        pdf::TRefinementDecodeParams params;
        params.grTemplate = tmpl;
        params.typicalPredictionGenericRefinementOn = tpgron;
        params.referredToBitmap = &reference;
        params.referenceDX = c.DX;
        params.referenceDY = c.DY;
        params.adaptiveTemplateX = {static_cast<int8_t>(c.AT[0]), static_cast<int8_t>(c.AT[2])};
        params.adaptiveTemplateY = {static_cast<int8_t>(c.AT[1]), static_cast<int8_t>(c.AT[3])};
        TJBIG2Bitmap bitmap(c.Width, c.Height);
        bitmap.readGenericRefinementRegion(arithmetic, params);
        EXPECT_EQ(PixelsOf(bitmap), img.Pixels)
            << c.Width << " wide, offset " << c.DX << "," << c.DY << " template " << tmpl << " TPGRON " << tpgron;
      }
    }
  }
}

}  // namespace
