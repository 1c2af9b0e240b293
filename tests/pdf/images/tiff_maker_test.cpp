#include "pdf/images/tiff_maker.h"

#include <gtest/gtest.h>

#include <map>

#include "image_fixtures.h"
#include "platform/codecs/tiff_codec.h"

namespace {

uint32_t Little32(const std::string& S, size_t At) {
  uint32_t V = 0;
  for (int I = 3; I >= 0; --I) V = V << 8 | static_cast<uint8_t>(S.at(At + static_cast<size_t>(I)));
  return V;
}

uint16_t Little16(const std::string& S, size_t At) {
  return static_cast<uint16_t>(static_cast<uint8_t>(S.at(At)) | static_cast<uint8_t>(S.at(At + 1)) << 8);
}

// Tag -> value field of the first directory.
std::map<uint16_t, uint32_t> ReadTags(const std::string& File, uint32_t* IFDOffset = nullptr) {
  const uint32_t At = Little32(File, 4);
  if (IFDOffset) *IFDOffset = At;
  std::map<uint16_t, uint32_t> Tags;
  const uint16_t Count = Little16(File, At);
  for (uint16_t I = 0; I < Count; ++I) {
    const size_t Entry = At + 2 + 12u * I;
    EXPECT_EQ(Little32(File, Entry + 4), 1u);
    Tags[Little16(File, Entry)] = Little32(File, Entry + 8);
  }
  EXPECT_EQ(Little32(File, At + 2 + 12u * Count), 0u);
  return Tags;
}

TEST(TPDFTIFFMaker, LayoutOfStripResolutionAndDirectory) {
  pdf::TPDFTIFFMaker Maker;
  Maker.Source = std::string(100, '\x5A');
  Maker.Width = 20;
  Maker.Height = 30;
  Maker.Compression = pdf::TTIFFCompression::ttComp;
  Maker.HorizontalDPI = 0;
  std::string File;
  ASSERT_TRUE(Maker.WriteTIFFToStream(File));
  EXPECT_EQ(File.substr(0, 4), std::string("II\x2A\x00", 4));
  EXPECT_EQ(File.substr(128, 100), Maker.Source);
  uint32_t IFD = 0;
  auto Tags = ReadTags(File, &IFD);
  EXPECT_EQ(IFD, 288u);
  EXPECT_EQ(Tags.count(282), 0u);
  EXPECT_EQ(Tags.count(296), 0u);
  EXPECT_EQ(Tags[259], 5u);
  EXPECT_EQ(Tags[273], 128u);
  EXPECT_EQ(Tags[279], 100u);
  EXPECT_EQ(Tags[256], 20u);
  EXPECT_EQ(Tags[278], 30u);

  Maker.HorizontalDPI = 96;
  Maker.VerticalDPI = 150;
  ASSERT_TRUE(Maker.WriteTIFFToStream(File));
  Tags = ReadTags(File, &IFD);
  EXPECT_EQ(IFD, 320u);
  EXPECT_EQ(Tags[282], 256u);
  EXPECT_EQ(Tags[283], 264u);
  EXPECT_EQ(Tags[296], 2u);
  EXPECT_EQ(Little32(File, 256), 96u);
  EXPECT_EQ(Little32(File, 260), 1u);
  EXPECT_EQ(Little32(File, 264), 150u);
  // Nothing but the four coded compressions gets a Compression tag.
  Maker.Compression = pdf::TTIFFCompression::ttPackbits;
  ASSERT_TRUE(Maker.WriteTIFFToStream(File));
  EXPECT_EQ(ReadTags(File).count(259), 0u);
}

TEST(WrapFaxAsTIFF, OptionTagsAndPhotometric) {
  struct Case {
    const char* Name;
    int K;
    bool ByteAlign, BlackIs1, DecodeInverted, Stencil;
    uint32_t Compression, Photometric;
    int OptionTag;
    uint32_t Options;
  } Cases[] = {
      {"g4", -1, false, false, false, false, 4, 0, 293, 0},
      {"g4 black is 1", -1, false, true, false, false, 4, 1, 293, 0},
      {"g4 decode inverted", -1, false, false, true, false, 4, 1, 293, 0},
      {"g4 stencil inverted", -1, false, false, true, true, 4, 0, 293, 0},
      {"g3 1d aligned", 0, true, false, false, false, 3, 0, 292, 4},
      {"g3 2d aligned", 1, true, false, false, false, 3, 0, 292, 5},
      {"g3 2d", 1, false, false, false, false, 3, 0, 292, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string File, Error;
    ASSERT_TRUE(pdf::WrapFaxAsTIFF("coded", {C.K, C.ByteAlign, C.BlackIs1, 1728}, 2, C.DecodeInverted, C.Stencil, File,
                                   Error));
    auto Tags = ReadTags(File);
    EXPECT_EQ(Tags[259], C.Compression);
    EXPECT_EQ(Tags[262], C.Photometric);
    EXPECT_EQ(Tags[C.OptionTag], C.Options);
    EXPECT_EQ(Tags.count(C.OptionTag == 292 ? 293 : 292), 0u);
    EXPECT_EQ(Tags[273], 128u);
    EXPECT_EQ(Tags.count(282), 0u);
    EXPECT_EQ(File.substr(128, 5), "coded");
  }
}

TEST(WrapFaxAsTIFF, ByteAlignedGroup4BecomesABlankPage) {
  std::string File, Error;
  ASSERT_TRUE(pdf::WrapFaxAsTIFF("coded", {-1, true, false, 40}, 2, false, false, File, Error));
  auto Tags = ReadTags(File);
  EXPECT_EQ(Tags[279], 1u);
  EXPECT_EQ(File[128], '\xFF');
  EXPECT_EQ(pdf::MakeBlankG4Data(17), std::string(3, '\xFF'));

  ASSERT_TRUE(pdf::WrapFaxAsTIFF("coded", {-1, true, false, 40}, 21, false, false, File, Error));
  platform::Bitmap Page;
  ASSERT_TRUE(platform::DecodeTIFF(File, 0, Page, Error)) << Error;
  ASSERT_EQ(Page.Height(), 21);
  for (int32_t Y = 0; Y < 21; ++Y)
    for (int32_t X = 0; X < 40; ++X) ASSERT_EQ(Page.Pixel(X, Y), platform::RGB(255, 255, 255)) << X << "," << Y;
}

TEST(WrapFaxAsTIFF, WrappedStripsDecodeToTheSamePixels) {
  using image_fixtures::FaxCoding;
  struct Case {
    const char* Name;
    FaxCoding Coding;
    pdf::TPDFFaxParms Parms;
  } Cases[] = {
      {"g4", FaxCoding::G4, {-1, false, false, 45}},
      {"g4 black is 1", FaxCoding::G4, {-1, false, true, 45}},
      {"g3 1d", FaxCoding::G3OneD, {0, false, false, 45}},
      {"g3 1d byte aligned", FaxCoding::G3OneDFillBits, {0, true, false, 45}},
      {"g3 2d", FaxCoding::G3TwoD, {1, false, false, 45}},
  };
  const int32_t Height = 13;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Sample = image_fixtures::MakeFax(C.Parms.Columns, Height, C.Coding, C.Parms.BlackIs1);
    std::string File, Error;
    ASSERT_TRUE(pdf::WrapFaxAsTIFF(Sample.Strip, C.Parms, Height, false, false, File, Error));
    platform::Bitmap Original, Wrapped;
    ASSERT_TRUE(platform::DecodeTIFF(Sample.TIFF, 0, Original, Error)) << Error;
    ASSERT_TRUE(platform::DecodeTIFF(File, 0, Wrapped, Error)) << Error;
    ASSERT_EQ(Wrapped.Width(), C.Parms.Columns);
    ASSERT_EQ(Wrapped.Height(), Height);
    for (int32_t Y = 0; Y < Height; ++Y)
      for (int32_t X = 0; X < C.Parms.Columns; ++X) {
        ASSERT_EQ(Wrapped.Pixel(X, Y), Original.Pixel(X, Y)) << X << "," << Y;
        // Coded black runs show black unless BlackIs1 turns them white.
        const bool Dark = image_fixtures::FaxBlack(X, Y) != C.Parms.BlackIs1;
        ASSERT_EQ(Wrapped.Pixel(X, Y), Dark ? platform::clBlack : platform::RGB(255, 255, 255)) << X << "," << Y;
      }
  }
}

TEST(WrapFaxAsTIFF, RefusesSizesOutsideTheImageLimits) {
  struct Case {
    int32_t Columns, Height;
  } Cases[] = {{0, 10}, {10, 0}, {-5, 10}, {1 << 16, 1 << 13}};
  for (const Case& C : Cases) {
    std::string File = "stale", Error;
    EXPECT_FALSE(pdf::WrapFaxAsTIFF("x", {-1, true, false, C.Columns}, C.Height, false, false, File, Error));
    EXPECT_TRUE(File.empty());
    EXPECT_FALSE(Error.empty());
  }
}

}  // namespace
