/*
 * Loads hand-made image streams through the image decoder and checks the pixels, masks, alpha and
 * stored forms that come out. The ImageDecoderTest fixture parses dictionary text, joins it with
 * sample data into a stream and loads it with the chosen options. References resolve through the
 * fixture's object map, so a mask or global stream has to be added before the image that names it
 * is loaded. Native mode serves to look at the decoded bitmap, drawing mode at what is handed out
 * for painting. Where a picture can be stored or drawn in two ways, both are run and must give
 * equal pixels.
 */
#include "pdf/images/image_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "pdf/core/ascii85.h"
#include "pdf/core/flate.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/images/run_length.h"
#include "platform/codecs/jpeg_codec.h"
#include "tests/pdf/images/jbig2_test_encoder.h"
#include "tests/support/sample_images.h"

namespace {

using namespace std::string_literals;
using pdf::TPDFImageDecodeMode;
using pdf::TPDFImageDecoder;
using pdf::TPDFMaskType;
using platform::RGB;
using platform::TColor;

constexpr TColor kBlack = RGB(0, 0, 0);
constexpr TColor kWhite = RGB(255, 255, 255);

// Image streams made from dictionary text and data; "N 0 R" in a dictionary
// names the stream added as object N.
class ImageDecoderTest : public ::testing::Test {
 protected:
  // Dict has to be a whole dictionary, << and >> included, because it is parsed as one object.
  pdf::TPDFStream* Stream(const std::string& Dict, const std::string& Data) {
    return FStructure.NewStreamWithDict(Data, pdf::DictionaryOf(FStructure.Decode(Dict)));
  }
  // A second object under the same number replaces the first, which the tests that change a mask
  // inside a loop rely on.
  void AddObject(int Number, pdf::TPDFObject* Obj) { FObjects[Number] = Obj; }
  // Images loaded for drawing keep their bitmaps rather than a PNG.
  bool KeepBitmapForDrawing = false;

  // The defaults give a plain native load. A drawn size of 0 stands for a size not given, and the
  // last four parameters matter to the photograph tests, which draw from JPEG data.
  std::unique_ptr<TPDFImageDecoder> Load(const std::string& Dict, const std::string& Data,
                                         TPDFImageDecodeMode Mode = TPDFImageDecodeMode::dmToNative,
                                         bool OpaqueFourBytes = false, bool PhotoRows = false, double DrawnWidth = 0,
                                         double DrawnHeight = 0) {
    pdf::TPDFImageDecodeOptions options;
    options.PhotoRows = PhotoRows;
    options.DrawnWidth = DrawnWidth;
    options.DrawnHeight = DrawnHeight;
    options.OnFindObject = [this](pdf::TPDFIndRef* Ref) -> pdf::TPDFObject* {
      // The object number alone is looked up, not the generation. A number that was never added
      // resolves to null, like a reference to a missing object.
      const auto it = FObjects.find(Ref->ObjNum);
      return it != FObjects.end() ? it->second : nullptr;
    };
    options.DecodeMode = Mode;
    options.OpaqueFourBytes = OpaqueFourBytes;
    // Taken from the fixture, not from a parameter, so a test that sets it changes all its later
    // loads until it sets it back.
    options.KeepBitmapForDrawing = KeepBitmapForDrawing;
    auto decoder = std::make_unique<TPDFImageDecoder>();
    decoder->LoadFromPDFStream(Stream(Dict, Data), options);
    return decoder;
  }

  // Gives the colours of one row without their alpha; tests that care about transparency compare
  // Alpha separately.
  static std::vector<TColor> Row(const platform::Bitmap& B, int32_t Y = 0) {
    std::vector<TColor> colours;
    for (int32_t x = 0; x < B.Width(); ++x) colours.push_back(B.Pixel(x, Y));
    return colours;
  }

  pdf::TPDFStructure FStructure;
  std::map<int, pdf::TPDFObject*> FObjects;
};

// Expected colours for CMYK samples come from the manager's own conversion, so these tests do not
// pin down its formula.
TColor ThroughManager(double C, double M, double Y, double K) {
  pdf::TPDFSimpleColorManager manager;
  pdf::TPDFRGBColor rgb = manager.CMYK2RGB({C, M, Y, K});
  return manager.RGB2Color(rgb);
}

TEST_F(ImageDecoderTest, SamplesOfEveryDepthAndColourSpace) {
  // A 4-bit sample is scaled by 255 / 15 = 17, so the halves of 0x3C give 3 * 17 = 51 and 12 * 17
  // = 204. The inverted 8-bit case reaches the same greys as 255 - 0xCC and 255 - 0x33.
  const TColor grey51 = RGB(51, 51, 51), grey204 = RGB(204, 204, 204);
  const TColor red = RGB(255, 0, 0), green = RGB(0, 255, 0);
  struct Case {
    const char* Dict;
    // Data that holds zero bytes needs an explicit length or the s suffix, since a plain literal
    // would end at the first zero.
    std::string Data;
    // The first row's colours. At 2 bits, 0x6C starts with 01 and 10, giving 85 and 170, and its
    // last two samples belong to no pixel. At 16 bits the high byte decides: 0x1234 becomes 0x12.
    // Index 2 in a palette whose highest index is 1 is held to entry 1, while an index inside the
    // range but past the lookup data is black.
    std::vector<TColor> Pixels;
  } cases[] = {
      {"/Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1",
       "\x0F",
       {kBlack, kBlack, kBlack, kBlack, kWhite, kWhite, kWhite, kWhite}},
      {"/Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]",
       "\x0F",
       {kWhite, kWhite, kWhite, kWhite, kBlack, kBlack, kBlack, kBlack}},
      {"/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 4", "\x3C", {grey51, grey204}},
      {"/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Decode [1 0]", "\xCC\x33", {grey51, grey204}},
      {"/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8", "\xFF\x00\x00\x00\xFF\x00"s, {red, green}},
      {"/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 2", "\x6C", {RGB(85, 85, 85), RGB(170, 170, 170)}},
      {"/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 16",
       "\x12\x34\x56\x78\x9A\xBC",
       {RGB(0x12, 0x56, 0x9A)}},
      {"/Width 1 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8",
       std::string("\0\0\0\xFF", 4),
       {ThroughManager(0, 0, 0, 1)}},
      {"/Width 3 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 8",
       std::string("\0\1\2", 3),
       {red, green, green}},
      // A lookup too short for entry 2 gives black there.
      {"/Width 3 /Height 1 /ColorSpace [/Indexed /DeviceRGB 2 <FF000000FF00>] /BitsPerComponent 8",
       std::string("\0\1\2", 3),
       {red, green, kBlack}},
      {"/Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB /x <FF0000>] /BitsPerComponent 8",
       std::string("\0\0", 2),
       {kBlack, kBlack}},
      {"/Width 2 /Height 1 /ColorSpace [/Indexed /DeviceGray 255 <0080>] /BitsPerComponent 1",
       "\x40",
       {kBlack, RGB(128, 128, 128)}},
      {"/Width 2 /Height 1 /ColorSpace /Pattern /BitsPerComponent 8", "\xFF\xFF", {kBlack, kBlack}},
      // Short data reads as zero samples.
      {"/Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8", "\xFF", {kWhite, kBlack}},
      // A stencil without Decode paints its 0 samples, which come out white.
      {"/Width 2 /Height 1 /ImageMask true /BitsPerComponent 1", "\x40", {kWhite, kBlack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Dict);
    auto decoder = Load(std::string("<< ") + c.Dict + " >>", c.Data);
    ASSERT_FALSE(decoder->LoadException());
    ASSERT_NE(decoder->Bitmap(), nullptr);
    EXPECT_EQ(Row(*decoder->Bitmap()), c.Pixels);
    // The packed stream belongs to drawing mode; a native load holds the bitmap instead.
    EXPECT_FALSE(decoder->ImageStream().has_value());
  }
}

// A manager that makes every ink blue.
class TBlueInks : public pdf::TPDFSimpleColorManager {
 public:
  // The components run from 0 to 1. Blue cannot come from the black ink used below by the normal
  // conversion, so seeing it proves that this manager was asked.
  pdf::TPDFRGBColor CMYK2RGB(const pdf::TPDFCMYKColor& /*C*/) override { return {0, 0, 1}; }
};

TEST_F(ImageDecoderTest, ColoursConvertThroughTheColourManagerOfTheOptions) {
  TBlueInks blue;
  pdf::TPDFImageDecodeOptions options;
  // The options hold a plain pointer, so the manager is declared before the decoder and outlives
  // it.
  options.ColorManager = &blue;
  options.DecodeMode = TPDFImageDecodeMode::dmToNative;
  TPDFImageDecoder decoder;
  decoder.LoadFromPDFStream(
      Stream("<< /Width 1 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8 >>", "\0\0\0\xFF"s), options);
  ASSERT_NE(decoder.Bitmap(), nullptr);
  EXPECT_EQ(decoder.Bitmap()->Pixel(0, 0), RGB(0, 0, 255));
}

TEST_F(ImageDecoderTest, FilterChainPassesEachFilterItsOwnParameters) {
  // One RGB row of four pixels behind PNG predictor "None", deflated, then ASCII85.
  const std::string row = std::string("\0", 1) + "\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0";
  // The encodings are applied in the reverse of the /Filter order, because the filters are listed
  // in the order of decoding: ASCII85 comes off first, then Flate.
  const std::string coded = pdf::ASCII85EncodeString(pdf::FlateEncodeString(row));
  auto decoder = Load(
      "<< /Width 4 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter [/ASCII85Decode /FlateDecode] "
      "/DecodeParms [null << /Predictor 12 /Columns 4 /Colors 3 >>] >>",
      coded);
  ASSERT_NE(decoder->Bitmap(), nullptr);
  EXPECT_EQ(Row(*decoder->Bitmap()), (std::vector<TColor>{RGB(0x10, 0x20, 0x30), RGB(0x40, 0x50, 0x60),
                                                          RGB(0x70, 0x80, 0x90), RGB(0xA0, 0xB0, 0xC0)}));
  // A lone filter name works like a one-item array.
  const std::string flat = pdf::FlateEncodeString("\x11\x22");
  for (const char* filter : {"/FlateDecode", "[/FlateDecode]"}) {
    auto one = Load(
        std::string("<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter ") + filter + " >>",
        flat);
    EXPECT_EQ(Row(*one->Bitmap()), (std::vector<TColor>{RGB(0x11, 0x11, 0x11), RGB(0x22, 0x22, 0x22)}));
  }
  // A length byte of 2 copies the next three bytes, 0xFE repeats the next one 257 - 254 = 3 times,
  // and 0x80 ends the data, so the 0x45 after it is not read.
  EXPECT_EQ(pdf::RunLengthDecodeString("\x02\x41\x42\x43\xFE\x44\x80\x45"), "ABCDDD");
  // The repeat code at the end has no byte to repeat; what was decoded before it is kept.
  EXPECT_EQ(pdf::RunLengthDecodeString("\x00\x41\xFE"s), "A");
}

TEST_F(ImageDecoderTest, MasksFromColourKeysAndMaskStreams) {
  // An Indexed colour key becomes a mask bitmap hiding indexes 3 to 5.
  auto keyed = Load(
      "<< /Width 4 /Height 1 /ColorSpace [/Indexed /DeviceGray 255 <00112233445566>] "
      "/BitsPerComponent 8 /Mask [3 5] >>",
      std::string("\2\3\5\6", 4));
  EXPECT_EQ(keyed->MaskType(), TPDFMaskType::mtExplicit);
  ASSERT_NE(keyed->MaskBitmap(), nullptr);
  // White shows the image and black hides it: of the indexes 2, 3, 5 and 6, the middle two lie
  // within 3 to 5, both ends included.
  EXPECT_EQ(Row(*keyed->MaskBitmap()), (std::vector<TColor>{kWhite, kBlack, kBlack, kWhite}));

  auto rgbKey = Load("<< /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [0 /X 255 255 0 0] >>",
                     "abc");
  EXPECT_EQ(rgbKey->MaskType(), TPDFMaskType::mtColorKey);
  // The entry that is not a number counts as 0 and keeps its place. Dropping it would shift the
  // minimum and maximum pairs of the other components.
  EXPECT_EQ(rgbKey->MaskColor(), (std::vector<double>{0, 0, 255, 255, 0, 0}));

  // SMask wins over Mask; an SMask that yields no bitmap lets the Mask apply.
  AddObject(5, Stream("<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", "\x00\xFF"s));
  // With no pixels of its own, this mask cannot give a bitmap, which is what makes the fall-back
  // below happen.
  AddObject(6, Stream("<< /Width 0 /Height 0 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", ""));
  auto soft = Load(
      "<< /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 5 0 R /Mask [0 1 0 1 0 1] >>",
      std::string(24, '\x80'));
  EXPECT_EQ(soft->MaskType(), TPDFMaskType::mtSoft);
  ASSERT_NE(soft->MaskBitmap(), nullptr);
  // The mask stays at its own size of 2 x 1 although the image is 4 x 2; it is fitted to the image
  // when drawn.
  EXPECT_EQ(Row(*soft->MaskBitmap()), (std::vector<TColor>{kBlack, kWhite}));
  auto fallback = Load(
      "<< /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R /Mask [0 1 0 1 0 1] >>", "abc");
  EXPECT_EQ(fallback->MaskType(), TPDFMaskType::mtColorKey);
}

TEST_F(ImageDecoderTest, GreySoftMasksTakeOneByteAPixelAndGiveTheSameAlpha) {
  // Mask samples of any depth and Decode are held one byte a pixel; the
  // image drawn over them is as transparent as each sample says.
  const struct {
    const char* Dict;
    std::string Data;
    // The alpha of three pixels. At 4 bits, 0x0F and 0x80 hold the samples 0, 15 and 8 and a
    // padding half byte, and 8 * 17 = 136. With Decode inverted, 128 becomes 255 - 128 = 127.
    std::vector<uint8_t> Alpha;
  } cases[] = {
      {"/BitsPerComponent 8", "\x00\x80\xFF"s, {0, 128, 255}},
      {"/BitsPerComponent 8 /Decode [1 0]", "\x00\x80\xFF"s, {255, 127, 0}},
      {"/BitsPerComponent 4", "\x0F\x80"s, {0, 255, 136}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dict);
    // The same row is given twice for a mask of height 2, so both rows of the drawn image are held
    // to one list of alphas.
    AddObject(5,
              Stream(std::string("<< /Width 3 /Height 2 /ColorSpace /DeviceGray ") + c.Dict + " >>", c.Data + c.Data));
    auto soft = Load("<< /Width 3 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 5 0 R >>",
                     std::string(18, '\x80'), TPDFImageDecodeMode::dmToBitmap);
    ASSERT_NE(soft->MaskBitmap(), nullptr);
    // Checks the compact form itself. The alphas alone would also come out right from a colour
    // bitmap.
    EXPECT_EQ(soft->MaskBitmap()->BitsPerPixel(), 8);
    platform::Bitmap out;
    ASSERT_TRUE(soft->DrawableBitmap(0, out));
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(out.Alpha(x, y), c.Alpha[static_cast<size_t>(x)]) << x << "," << y;
  }
  // Grey images themselves keep their colour bitmaps.
  auto grey = Load("<< /Width 3 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", "\x00\x80\xFF"s);
  ASSERT_NE(grey->Bitmap(), nullptr);
  EXPECT_EQ(grey->Bitmap()->BitsPerPixel(), 24);
}

TEST_F(ImageDecoderTest, DrawableBitmapCarriesMaskColourKeyAndStencil) {
  AddObject(5, Stream("<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", "\x00\xFF"s));
  auto soft = Load("<< /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 5 0 R >>",
                   std::string(24, '\x80'), TPDFImageDecodeMode::dmToBitmap);
  platform::Bitmap out;
  ASSERT_TRUE(soft->DrawableBitmap(0, out));
  ASSERT_EQ(out.Width(), 4);
  // The 2 x 1 mask is stretched over 4 x 2 pixels: columns 0 and 1 take its first sample, columns
  // 2 and 3 its second, and its single row serves both image rows.
  EXPECT_EQ(out.Alpha(1, 1), 0);
  EXPECT_EQ(out.Alpha(2, 1), 255);
  EXPECT_EQ(out.Pixel(2, 1), RGB(0x80, 0x80, 0x80));

  auto keyed = Load(
      "<< /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
      "/Mask [250 255 250 255 250 255] >>",
      "\xFB\xFC\xFD\x10\x20\x30", TPDFImageDecodeMode::dmToBitmap);
  ASSERT_TRUE(keyed->DrawableBitmap(0, out));
  // The components 0xFB, 0xFC and 0xFD all lie in 250 to 255, so the first pixel is keyed out;
  // 0x10, 0x20 and 0x30 lie outside, so the second stays opaque.
  EXPECT_EQ(out.Alpha(0, 0), 0);
  EXPECT_EQ(out.Alpha(1, 0), 255);

  // Drawn twice, a stencil paints its 0 samples in each fill colour.
  auto stencil = Load("<< /Width 2 /Height 1 /ImageMask true /BitsPerComponent 1 >>", "\x40",
                      TPDFImageDecodeMode::dmToBitmap);
  EXPECT_EQ(stencil->NativeType(), pdf::TPDFImageListItemType::nitPNG);
  // No bitmap is left after packing, so both drawings below have to start from the PNG. A first
  // drawing that altered the stored stencil would spoil the second colour.
  EXPECT_EQ(stencil->Bitmap(), nullptr);
  for (const TColor fill : {RGB(255, 0, 0), RGB(0, 0, 255)}) {
    ASSERT_TRUE(stencil->DrawableBitmap(fill, out));
    // 0x40 starts with the bits 0 and 1: the first pixel is painted and the second stays clear.
    EXPECT_EQ(out.Pixel(0, 0), fill);
    EXPECT_EQ(out.Alpha(0, 0), 255);
    EXPECT_EQ(out.Alpha(1, 0), 0);
  }
}

TEST_F(ImageDecoderTest, SoftMaskMatteIsTakenOutOfTheColours) {
  // Red blended with the matte at alpha 0x80 (about a half), and at 0 and 255.
  AddObject(5, Stream("<< /Width 3 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Matte [1 1 1] >>",
                      "\x80\x00\xFF"s));
  AddObject(
      6, Stream("<< /Width 3 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Matte [0.5] >>", "\x80\x00\xFF"s));
  AddObject(
      7, Stream("<< /Width 3 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Matte [1 1] >>", "\x80\x00\xFF"s));
  struct Case {
    const char* Image;
    std::string Data;
    // The first pixel's colour once the matte is removed, matte + (sample - matte) / alpha. For
    // RGB with matte 255, the sample 127 gives 255 - 128 * 255 / 128 = 0. For grey with matte
    // 127.5, the sample 64 gives 127.5 - 63.5 * 255 / 128, about 1, which is why a difference of 2
    // is allowed.
    TColor Unmatted;
  };
  const Case cases[] = {
      {"/ColorSpace /DeviceRGB /SMask 5 0 R", "\xFF\x7F\x7F\xFF\xFF\xFF\xFF\x00\x00"s, RGB(255, 0, 0)},
      {"/ColorSpace /DeviceGray /SMask 6 0 R", "\x40\x80\x00"s, RGB(0, 0, 0)},
      // A matte of the wrong number of components is not applied.
      {"/ColorSpace /DeviceRGB /SMask 7 0 R", "\xFF\x7F\x7F\xFF\xFF\xFF\xFF\x00\x00"s, RGB(255, 127, 127)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Image);
    auto image = Load("<< /Width 3 /Height 1 /BitsPerComponent 8 " + std::string(c.Image) + " >>", c.Data,
                      TPDFImageDecodeMode::dmToBitmap);
    platform::Bitmap out;
    ASSERT_TRUE(image->DrawableBitmap(0, out));
    // The colour is one packed integer, so the shifts pick out its three channels and each gets
    // its own tolerance.
    for (const int shift : {0, 8, 16})
      EXPECT_NEAR(int(out.Pixel(0, 0) >> shift & 0xFF), int(c.Unmatted >> shift & 0xFF), 2)
          << std::hex << out.Pixel(0, 0);
    // Removing the matte changes the colour and must leave the alpha alone.
    EXPECT_EQ(out.Alpha(0, 0), 0x80);
    // Fully hidden and fully shown pixels keep their colours.
    EXPECT_EQ(out.Alpha(1, 0), 0);
    // At alpha 255 the matte has no share in the sample, so the stored colour is already the true
    // one. At alpha 0 the division has no answer, and for that pixel the test looks at the alpha
    // alone.
    EXPECT_EQ(out.Pixel(2, 0), image->ColorSpace() == "DeviceGray" ? RGB(0, 0, 0) : RGB(255, 0, 0));
  }
}

TEST_F(ImageDecoderTest, DrawnSmallEachPixelAveragesItsBlockWeightedByAlpha) {
  // Left block: red among greens, only the red shown; right block: black
  // and white columns, all shown.
  AddObject(5, Stream("<< /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
                      "\xFF\x00\xFF\xFF\x00\x00\xFF\xFF"s));
  // The pieces are joined below row by row: red, green, black, white, then green, green, black,
  // white. The mask shows just the red pixel of the left 2 x 2 block.
  const std::string red = "\xFF\x00\x00"s, green = "\x00\xFF\x00"s, black = "\x00\x00\x00"s, white = "\xFF\xFF\xFF"s;
  auto image = Load("<< /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 5 0 R >>",
                    red + green + black + white + green + green + black + white, TPDFImageDecodeMode::dmToBitmap);
  platform::Bitmap out;
  ASSERT_TRUE(image->DrawableBitmap(0, out, 2, 1));
  ASSERT_EQ(out.Width(), 2);
  ASSERT_EQ(out.Height(), 1);
  // Each colour counts by its alpha, so the three hidden greens add nothing. A plain average would
  // have given a mostly green pixel.
  EXPECT_EQ(out.Pixel(0, 0), RGB(255, 0, 0));
  // Alpha is averaged over all four pixels: 255 / 4 = 63.75, rounded to 64.
  EXPECT_EQ(out.Alpha(0, 0), 64);
  // Two black and two white pixels average 127.5, rounded to 128.
  EXPECT_EQ(out.Pixel(1, 0), RGB(128, 128, 128));
  EXPECT_EQ(out.Alpha(1, 0), 255);
  // Never fewer pixels than the drawing covers: three pixels wide keeps all four.
  ASSERT_TRUE(image->DrawableBitmap(0, out, 3, 1));
  EXPECT_EQ(out.Width(), 4);
  // The two directions shrink apart from each other: four pixels for a width of 3 cannot be
  // halved, but two rows for a height of 1 can.
  EXPECT_EQ(out.Height(), 1);
}

// Keeps each row handed to it, in the order they came.
class RowRecorder final : public pdf::TPDFDrawableRowSink {
 public:
  // Accept is the answer Start will give, so one class serves the drawing that runs and the one
  // that is refused.
  explicit RowRecorder(bool Accept) : FAccept(Accept) {}
  bool Start(int32_t Width, int32_t Height) override {
    Width_ = Width;
    Height_ = Height;
    // Four bytes a pixel. The 0xEE filling makes bytes the decoder fails to write stand out in the
    // comparison with the whole bitmap.
    FRow.assign(static_cast<size_t>(Width) * 4, 0xEE);
    return FAccept;
  }
  // All rows share this one buffer, so a row has to be finished with RowDone before the next is
  // asked for.
  uint8_t* Row(int32_t) override { return FRow.data(); }
  void RowDone(int32_t Y) override {
    Order.push_back(Y);
    // A copy is needed because the next row is written over the same buffer.
    Rows.push_back(FRow);
  }
  int32_t Width_ = 0, Height_ = 0;
  std::vector<int32_t> Order;
  std::vector<std::vector<uint8_t>> Rows;

 private:
  bool FAccept;
  std::vector<uint8_t> FRow;
};

TEST_F(ImageDecoderTest, DrawableRowsAreTheDrawableBitmapRowByRow) {
  AddObject(5, Stream("<< /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
                      "\xFF\x00\x80\xFF\x00\x40\xFF\xFF"s));
  auto image = Load("<< /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 5 0 R >>",
                    "\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0\xD0\xE0\xF0\x01\x02\x03"
                    "\x04\x05\x06\x07\x08\x09"s,
                    TPDFImageDecodeMode::dmToBitmap);
  // Whole, and made smaller (each pixel a block's average).
  for (const double drawnWidth : {0.0, 2.0}) {
    SCOPED_TRACE(drawnWidth);
    platform::Bitmap whole;
    ASSERT_TRUE(image->DrawableBitmap(0, whole, drawnWidth, drawnWidth / 2));
    RowRecorder rows(true);
    ASSERT_TRUE(image->DrawableRows(0, rows, drawnWidth, drawnWidth / 2));
    EXPECT_EQ(rows.Width_, whole.Width());
    EXPECT_EQ(rows.Height_, whole.Height());
    // The count is fatal because the loop below indexes Order and Rows by y.
    ASSERT_EQ(rows.Order.size(), static_cast<size_t>(whole.Height()));
    for (int32_t y = 0; y < whole.Height(); ++y) {
      EXPECT_EQ(rows.Order[static_cast<size_t>(y)], y);
      const uint8_t* expected = whole.ScanLine(y);
      // Whole rows of bytes are compared, so alpha and the order of the channels have to agree as
      // well as the colours.
      EXPECT_EQ(rows.Rows[static_cast<size_t>(y)],
                std::vector<uint8_t>(expected, expected + static_cast<size_t>(whole.Width()) * 4))
          << "row " << y;
    }
  }
  // A sink that refuses the size gets no rows, and the drawing fails.
  RowRecorder refused(false);
  EXPECT_FALSE(image->DrawableRows(0, refused));
  // Start was called and said no; after that neither Row nor RowDone may leave a trace.
  EXPECT_TRUE(refused.Order.empty());
}

TEST_F(ImageDecoderTest, DrawnAtFullSizeEachPixelIsTheSourcePixelItCovers) {
  // A soft mask twice the image's size stretches the image to it, whatever
  // the bitmap's pixel format (one bit, or colour from a palette or RGB);
  // without a mask each pixel is the image's own, opaque.
  std::string maskData;
  // The samples run from 0 to 230 in steps of 10. They fit a byte and are all different, so an
  // alpha taken from the wrong mask pixel shows.
  for (int i = 0; i < 6 * 4; ++i) maskData.push_back(static_cast<char>(i * 10));
  AddObject(5, Stream("<< /Width 6 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", maskData));
  struct Case {
    // In the one-bit case each row is padded to a byte: 0xA0 gives 1, 0, 1 and 0x40 gives 0, 1, 0.
    const char* Dict;
    std::string Data;
  };
  for (const Case& c :
       {Case{"/ColorSpace /DeviceGray /BitsPerComponent 1", "\xA0\x40"s},
        Case{"/ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 8", "\x00\x01\x01\x01\x00\x01"s},
        Case{"/ColorSpace /DeviceRGB /BitsPerComponent 8",
             "\x10\x20\x30\x40\x50\x60\x70\x80\x90"
             "\xA0\xB0\xC0\xD0\xE0\xF0\x01\x02\x03"s}}) {
    // The masked image keeps its decoded bitmap, the pixels both are drawn from.
    platform::Bitmap decoded;
    // The masked load must come first: it fills in the decoded bitmap that the unmasked pass
    // compares against, since an unmasked picture loaded for drawing need not keep one.
    for (const bool masked : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.Dict << (masked ? " masked" : " unmasked"));
      auto image = Load(std::string("<< /Width 3 /Height 2 ") + (masked ? "/SMask 5 0 R " : "") + c.Dict + " >>",
                        c.Data, TPDFImageDecodeMode::dmToBitmap);
      if (masked) {
        ASSERT_NE(image->Bitmap(), nullptr);
        decoded = *image->Bitmap();
      }
      platform::Bitmap out;
      ASSERT_TRUE(image->DrawableBitmap(0, out));
      const int32_t scale = masked ? 2 : 1;
      ASSERT_EQ(out.Width(), 3 * scale);
      ASSERT_EQ(out.Height(), 2 * scale);
      for (int32_t y = 0; y < out.Height(); ++y)
        for (int32_t x = 0; x < out.Width(); ++x) {
          // With scale 2, the columns 0 to 5 come from the source columns 0, 0, 1, 1, 2, 2.
          // Colours are repeated and not blended.
          EXPECT_EQ(out.Pixel(x, y), decoded.Pixel(x / scale, y / scale)) << x << "," << y;
          EXPECT_EQ(out.Alpha(x, y), masked ? (y * 6 + x) * 10 : 255) << x << "," << y;
        }
    }
  }
}

TEST_F(ImageDecoderTest, DrawingModeKeepsPngAndNativeModeKeepsBitmap) {
  const std::string dict = "<< /Width 3 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 8 >>";
  const std::string data = "\x00\x10\x20\x30\x40\x50\x60\x70\x80"s;
  auto drawn = Load(dict, data, TPDFImageDecodeMode::dmToBitmap);
  // An unmasked image for drawing is packed as PNG and its bitmap is dropped, unless the options
  // ask to keep it.
  EXPECT_EQ(drawn->Bitmap(), nullptr);
  ASSERT_TRUE(drawn->ImageStream().has_value());
  EXPECT_EQ(drawn->ImageStream()->compare(0, 4, "\x89PNG"), 0);
  EXPECT_EQ(drawn->ImageDataSize(), static_cast<int64_t>(drawn->ImageStream()->size()));
  // The centre colour is read from the bitmap; with none left the answer is 0, and the PNG is not
  // unpacked for it.
  EXPECT_EQ(drawn->GetCenterColor(), 0u);

  auto native = Load(dict, data);
  // The centre of the 3 x 3 image is its fifth sample, 0x40.
  EXPECT_EQ(native->GetCenterColor(), RGB(0x40, 0x40, 0x40));
  const std::string bmp = native->NativeImageData();
  platform::Bitmap back;
  std::string error;
  // The native form of plain samples is a BMP file, checked by reading it back.
  ASSERT_TRUE(back.LoadFromBMP(bmp, error)) << error;
  EXPECT_EQ(back.Pixel(2, 2), RGB(0x80, 0x80, 0x80));
}

TEST_F(ImageDecoderTest, DctDataIsKeptAsJpegBytes) {
  // Start and end markers with no picture between them: enough for keeping the bytes, useless for
  // drawing.
  const std::string jpeg = "\xFF\xD8\xFF\xD9";
  auto one = Load("<< /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>",
                  "\x0A" + jpeg);
  EXPECT_EQ(one->NativeType(), pdf::TPDFImageListItemType::nitJPEG);
  // The single line feed before the start marker is dropped.
  EXPECT_EQ(one->NativeImageData(), jpeg);
  auto kept = Load("<< /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCT >>",
                   "\x0D\x0A" + jpeg);
  // A carriage return and line feed pair is left in place, unlike the lone line feed above.
  EXPECT_EQ(kept->NativeImageData(), "\x0D\x0A" + jpeg);
  // Drawing needs the picture: undecodable data fails the load.
  auto broken = Load("<< /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>", jpeg,
                     TPDFImageDecodeMode::dmToBitmap);
  EXPECT_TRUE(broken->LoadException());
}

TEST_F(ImageDecoderTest, LargePhotographForBandsKeepsItsBytesToBeDecodedByRows) {
  std::string error, jpeg, small;
  // The lambda makes a test photograph in which each pixel depends on its position, so shifted or
  // swapped rows do not compare equal. Its ASSERTs leave the lambda alone, so after a failure the
  // test goes on with whatever Jpeg holds.
  const auto photo = [&](int32_t Width, int32_t Height, std::string& Jpeg) {
    platform::Bitmap picture;
    ASSERT_TRUE(picture.SetSize(Width, Height, platform::TPixelFormat::pf24bit, error));
    for (int32_t y = 0; y < Height; ++y)
      for (int32_t x = 0; x < Width; ++x)
        picture.SetPixel(x, y, RGB(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y)));
    ASSERT_TRUE(platform::EncodeJPEG(picture, 80, 0, Jpeg, error)) << error;
  };
  // 1024 x 1030: just over a megapixel.
  photo(1024, 1030, jpeg);
  const std::string rgb = "<< /Width 1024 /Height 1030 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCT >>";
  // This load asks for four-byte pixels but not for rows, and so serves as the reference for the
  // pixels and the memory of the other one.
  auto whole = Load(rgb, jpeg, TPDFImageDecodeMode::dmToBitmap, true);
  // The data gets a line feed in front, which must be gone from the bytes that PhotoRows hands
  // out.
  auto rows = Load(rgb, "\x0A" + jpeg, TPDFImageDecodeMode::dmToBitmap, true, true, 1100, 1100);
  ASSERT_NE(whole->Bitmap(), nullptr);
  EXPECT_EQ(whole->PhotoRows(0, 0), nullptr);
  EXPECT_EQ(rows->Bitmap(), nullptr);
  // An image that holds just its coded bytes still has to count as valid, or it would not be
  // drawn.
  EXPECT_TRUE(rows->ValidImage());
  ASSERT_NE(rows->PhotoRows(1100, 1100), nullptr);
  EXPECT_EQ(*rows->PhotoRows(1100, 1100), jpeg);
  // The kept JPEG is weighed against a decoded bitmap of 1024 * 1030 * 4 = 4,218,880 bytes.
  EXPECT_LT(rows->ImageDataSize(), whole->ImageDataSize());
  // Drawn whole after all, the picture is decoded whole, the same pixels.
  const auto decoded = rows->SharedOpaqueBitmap(1100, 1100);
  ASSERT_NE(decoded, nullptr);
  // Every seventh row is enough to catch a wrong decoding and keeps the test short. The comparison
  // covers all four bytes of each pixel.
  for (int32_t y = 0; y < 1030; y += 7)
    ASSERT_EQ(0, std::memcmp(decoded->ScanLine(y), whole->Bitmap()->ScanLine(y), 1024 * 4)) << y;
  // Drawn at a fraction of its size it is averaged from a whole decoding.
  EXPECT_EQ(rows->PhotoRows(100, 100), nullptr);
  // Decoded whole: a picture drawn small from the start, one under a
  // megapixel, a masked one, and one of another size than it declares.
  photo(700, 700, small);
  AddObject(9, Stream("<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", "\x80"));
  const struct {
    const char* Name;
    std::string Dict;
    // A reference to the strings above, which spares copies of the photographs; they have to
    // outlive the table.
    const std::string& Data;
    // Used for both width and height; 0 means that no drawn size is known.
    double Drawn;
  } wholeCases[] = {
      {"drawn small", rgb, jpeg, 300},
      {"small", "<< /Width 700 /Height 700 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCT >>", small, 0},
      {"masked", "<< /Width 1024 /Height 1030 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCT /SMask 9 0 R >>",
       jpeg, 0},
      {"declared larger", "<< /Width 1024 /Height 1031 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCT >>",
       jpeg, 0}};
  for (const auto& c : wholeCases) {
    SCOPED_TRACE(c.Name);
    auto loaded = Load(c.Dict, c.Data, TPDFImageDecodeMode::dmToBitmap, true, true, c.Drawn, c.Drawn);
    // A bitmap right after loading shows that the picture was decoded at once, and the missing
    // rows below that there is no second way to draw it.
    EXPECT_NE(loaded->Bitmap(), nullptr);
    EXPECT_EQ(loaded->PhotoRows(c.Drawn, c.Drawn), nullptr);
  }
}

TEST_F(ImageDecoderTest, OpaqueJpegPhotographIsSharedAsDrawnWithoutACopy) {
  platform::Bitmap picture;
  std::string error, jpeg;
  ASSERT_TRUE(picture.SetSize(7, 3, platform::TPixelFormat::pf24bit, error));
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 7; ++x)
      picture.SetPixel(x, y, RGB(static_cast<uint8_t>(x * 36), static_cast<uint8_t>(y * 90), 77));
  ASSERT_TRUE(platform::EncodeJPEG(picture, 90, 0, jpeg, error)) << error;
  const std::string rgb = "<< /Width 7 /Height 3 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>";
  auto plain = Load(rgb, jpeg, TPDFImageDecodeMode::dmToBitmap);
  // The fifth argument asks for opaque pictures in four bytes a pixel, the layout that drawing
  // uses. Without it the decoded bitmap has another layout and there is nothing to share.
  auto wide = Load(rgb, jpeg, TPDFImageDecodeMode::dmToBitmap, true);
  EXPECT_EQ(plain->SharedOpaqueBitmap(0, 0), nullptr);
  const auto shared = wide->SharedOpaqueBitmap(0, 0);
  ASSERT_NE(shared, nullptr);
  // The pointers are compared, not the pixels: the caller gets the decoder's own bitmap.
  EXPECT_EQ(shared.get(), wide->Bitmap());
  // The shared picture is, byte for byte, what the drawing would have made.
  platform::Bitmap drawn, wideDrawn;
  ASSERT_TRUE(plain->DrawableBitmap(kWhite, drawn));
  ASSERT_TRUE(wide->DrawableBitmap(kWhite, wideDrawn));
  for (int32_t y = 0; y < 3; ++y) {
    EXPECT_EQ(0, std::memcmp(drawn.ScanLine(y), shared->ScanLine(y), 7 * 4)) << y;
    // Asking for a drawn copy must still work for the shareable picture and give the same bytes,
    // alpha included.
    EXPECT_EQ(0, std::memcmp(drawn.ScanLine(y), wideDrawn.ScanLine(y), 7 * 4)) << y;
  }
  // Drawn at a fraction of its size, the picture is averaged into a new bitmap.
  EXPECT_EQ(wide->SharedOpaqueBitmap(1, 1), nullptr);
  // A masked picture needs its alpha made.
  AddObject(9, Stream("<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", "\x80"));
  auto masked = Load(
      "<< /Width 7 /Height 3 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /SMask 9 0 R >>", jpeg,
      TPDFImageDecodeMode::dmToBitmap, true);
  EXPECT_EQ(masked->SharedOpaqueBitmap(0, 0), nullptr);
  platform::Bitmap maskedDrawn;
  ASSERT_TRUE(masked->DrawableBitmap(kWhite, maskedDrawn));
  // The fourth byte of a pixel is its alpha. The 1 x 1 mask is stretched over the picture, so its
  // 0x80 appears at the first pixel.
  EXPECT_EQ(maskedDrawn.ScanLine(0)[3], 0x80);
}

TEST_F(ImageDecoderTest, UnusableImagesFailOrStayInvalid) {
  // Ten thousand million pixels are refused from the declared size; the data is empty and plays no
  // part.
  auto huge = Load("<< /Width 100000 /Height 100000 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", "");
  EXPECT_TRUE(huge->LoadException());
  // A JPEG stream is held to the same limit, judged by the dictionary.
  auto hugeJpeg = Load(
      "<< /Width 100000 /Height 100000 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode >>", "\xFF\xD8");
  EXPECT_TRUE(hugeJpeg->LoadException());
  const std::string bilevel = "<< /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter ";
  // A JBIG2 stream without a page is nothing to draw; one cut inside a
  // segment header is damaged data.
  auto noPage = Load(bilevel + "/JBIG2Decode >>", "\0\0\0\0\x33\0\x01\0\0\0\0"s);
  EXPECT_FALSE(noPage->LoadException());
  EXPECT_FALSE(noPage->ValidImage());
  // Two bytes cannot hold a segment header, so this counts as an error and not as an empty image.
  auto cut = Load(bilevel + "/JBIG2Decode >>", "xx");
  EXPECT_TRUE(cut->LoadException());
  EXPECT_FALSE(cut->ValidImage());
}

TEST_F(ImageDecoderTest, DeclaredSizeMustBeWithinReachOfTheData) {
  // These samples take 1000 * 1000 * 3 = 3,000,000 bytes.
  const std::string rgb1000 = "/Width 1000 /Height 1000 /ColorSpace /DeviceRGB /BitsPerComponent 8";
  // One bit a pixel makes 8192 / 8 * 2048 = 2,097,152 bytes, of which the 131,072 given below are
  // exactly a sixteenth.
  const std::string bits8192 = "/Width 8192 /Height 2048 /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]";
  struct Case {
    std::string Dict;
    std::string Data;
    bool Loads;
    // First and last row's first pixel when the image loads.
    TColor Top, Bottom;
  } cases[] = {
      {"/Width 1 /Height 268435456 /ColorSpace /DeviceRGB /BitsPerComponent 8", std::string(16, '\x7F'), false, kBlack,
       kBlack},
      {"/Width 3 /Height 4777777 /ColorSpace /DeviceRGB /BitsPerComponent 8", std::string(16, '\x7F'), false, kBlack,
       kBlack},
      {"/Width 8 /Height 268435456 /ColorSpace /DeviceGray /BitsPerComponent 1", std::string(16, '\xFF'), false, kBlack,
       kBlack},
      // A sixteenth of 3,000,000 bytes is enough; a byte less is not. The
      // rows past the data are zero samples.
      {rgb1000, std::string(187500, '\xFF'), true, kWhite, kBlack},
      {rgb1000, std::string(187499, '\xFF'), false, kBlack, kBlack},
      // Inverted one-bit rows: the data's 1 bits black, the missing 0 bits white.
      {bits8192, std::string(131072, '\xFF'), true, kBlack, kWhite},
      // Small images may lack any amount of data.
      {"/Width 100 /Height 100 /ColorSpace /DeviceRGB /BitsPerComponent 8", "", true, kBlack, kBlack},
      // Data longer than the image is cut.
      {"/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\xFF\x00", true, kWhite, kWhite},
      // Flate data cut short keeps the rows it holds.
      {rgb1000 + " /Filter /FlateDecode",
       pdf::FlateEncodeString(std::string(1500000, '\xFF') + std::string(1500000, '\x01')).substr(0, 1000), true,
       kWhite, kBlack},
  };
  // Samples read the same whether they are held or inflated as their rows
  // are read.
  for (const bool deflate : {false, true}) {
    for (const Case& c : cases) {
      // This case brings its own Flate data, already covered in the first pass; a second /Filter
      // entry would make the dictionary ambiguous.
      if (deflate && c.Dict.find("/Filter") != std::string::npos) continue;
      const std::string dict = deflate ? c.Dict + " /Filter /FlateDecode" : c.Dict;
      const std::string data = deflate ? pdf::FlateEncodeString(c.Data) : c.Data;
      SCOPED_TRACE(dict + " with " + std::to_string(data.size()) + " bytes");
      auto decoder = Load("<< " + dict + " >>", data);
      // An image too large for its data fails the load. Missing data within the limit is not an
      // error.
      EXPECT_EQ(decoder->LoadException(), !c.Loads);
      // A refused image has no bitmap to look at.
      if (!c.Loads) continue;
      ASSERT_NE(decoder->Bitmap(), nullptr);
      EXPECT_EQ(decoder->Bitmap()->Pixel(0, 0), c.Top);
      EXPECT_EQ(decoder->Bitmap()->Pixel(0, decoder->Height() - 1), c.Bottom);
    }
  }
}

TEST_F(ImageDecoderTest, ColourSpacesResolve) {
  // Without an Alternate, the number of components picks the space: 3 gives DeviceRGB. The profile
  // data here is just a word and no real profile.
  AddObject(7, Stream("<< /N 3 >>", "profile"));
  // The Alternate wins over the component count, although grey does not fit an N of 3.
  AddObject(8, Stream("<< /N 3 /Alternate /DeviceGray >>", "profile"));
  struct Case {
    const char* Space;
    const char* Expected;
  } cases[] = {{"[/ICCBased 7 0 R]", "DeviceRGB"},
               {"[/ICCBased 8 0 R]", "DeviceGray"},
               {"[/CalRGB << >>]", "DeviceRGB"},
               {"/Pattern", "Pattern"},
               {"[/CalCMYK << >>]", ""}};
  for (const Case& c : cases) {
    auto decoder = Load(std::string("<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace ") + c.Space + " >>", "x");
    // A space the decoder does not know gives an empty name, while Pattern is passed on as it is.
    EXPECT_EQ(decoder->ColorSpace(), c.Expected) << c.Space;
  }
}

TEST(InlineImageDecoderTest, IndexedArrayTextGivesBaseHivalAndLookup) {
  const std::string content = "BI /W 2 /H 1 /BPC 8 /CS [/I /RGB 1 <FF000000FF00>] ID \x01\x00 EI Q"s;
  // The parser starts behind the BI operator, whose two characters are already read.
  size_t pos = 2;
  pdf::TPDFInlineImage image;
  // The two null arguments leave out a way to look things up and the resources; the colour space
  // here is spelled out in the image itself and needs neither.
  ASSERT_TRUE(pdf::ParseInlineImage(content, pos, image, nullptr, nullptr));
  pdf::TPDFImageDecodeOptions options;
  options.DecodeMode = TPDFImageDecodeMode::dmToNative;
  TPDFImageDecoder decoder;
  decoder.LoadFromInlineImage(image, nullptr, options);
  EXPECT_EQ(decoder.ColorSpace(), "Indexed");
  EXPECT_EQ(decoder.IndexedBaseColorSpace(), "DeviceRGB");
  EXPECT_EQ(decoder.IndexedHival(), 1);
  EXPECT_EQ(decoder.IndexedData(), std::string("\xFF\0\0\0\xFF\0", 6));
  ASSERT_NE(decoder.Bitmap(), nullptr);
  // The first data byte is index 1, the green entry, and the second is index 0, the red one.
  EXPECT_EQ(decoder.Bitmap()->Pixel(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(decoder.Bitmap()->Pixel(1, 0), RGB(255, 0, 0));
}

TEST(InlineImageDecoderTest, ResourceIndexedSpaceKeepsBaseHivalAndLookup) {
  pdf::TPDFStructure structure;
  // The lookup holds a slash byte (2F); the CMYK one is short of its table.
  auto* resources = pdf::DictionaryOf(structure.Decode(
      "<< /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <FF2F0000FF00>] /CS1 [/Indexed /DeviceCMYK 1 <00000000>] >> >>"));
  struct Case {
    const char* Name;
    std::string Text;
    // The bytes expected back. The RGB table has its slash byte whole although the text spells it
    // as an octal escape. The CMYK table needs (1 + 1) * 4 = 8 bytes and has 4, so zeros make up
    // the rest.
    std::string Lookup;
  } cases[] = {{"CS0", "[ /Indexed /DeviceRGB 1 (\xFF\\057\0\0\xFF\0) ]"s, "\xFF/\0\0\xFF\0"s},
               {"CS1", "[ /Indexed /DeviceCMYK 1 (\0\0\0\0\0\0\0\0) ]"s, std::string(8, '\0')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string content = "BI /W 2 /H 1 /BPC 8 /CS /"s + c.Name + " ID \x01\x00 EI Q"s;
    size_t pos = 2;
    pdf::TPDFInlineImage image;
    ASSERT_TRUE(pdf::ParseInlineImage(content, pos, image, nullptr, resources));
    // The resource's array is turned into text with the lookup as a literal string, so the decoder
    // can treat it like an array written in the image.
    EXPECT_EQ(image.ColorSpace, c.Text);
    EXPECT_EQ(image.ColorSpaceResource, c.Name);
    pdf::TPDFImageDecodeOptions options;
    options.DecodeMode = TPDFImageDecodeMode::dmToNative;
    TPDFImageDecoder decoder;
    // Here the text has to be taken apart again: zero bytes, the escape and the padding must
    // survive the way there and back.
    decoder.LoadFromInlineImage(image, &structure, options);
    EXPECT_EQ(decoder.ColorSpace(), "Indexed");
    EXPECT_EQ(decoder.IndexedHival(), 1);
    EXPECT_EQ(decoder.IndexedData(), c.Lookup);
  }
}

}  // namespace

namespace {

// A JBIG2 page of 4 x 1 pixels, black at x = 1 and 2, from a text region
// whose symbol dictionary lives in the global stream.
struct JBIG2Sample {
  // Globals holds segment 1, the symbol dictionary. Page holds segments 2 and 3, the page
  // information and the text region, and cannot be drawn in full without the first.
  std::string Globals, Page;
};

JBIG2Sample MakeJBIG2Sample() {
  using namespace jbig2_test;
  // The one symbol is two black pixels side by side.
  Image symbol(2, 1);
  symbol.Pixels = {1, 1};
  // The values share one arithmetic coder, so they must be written in the order a decoder reads
  // them: height 1, width 2, the symbol's bitmap, then the out-of-band mark that ends the height
  // class. Each kind of value has its own statistics, which must start empty as they do in the
  // decoder.
  MQEncoder dictionary;
  std::vector<uint8_t> dh, dw, ex, gb;
  dictionary.EncodeInt(1, dh);
  dictionary.EncodeInt(2, dw);
  EncodeGeneric(dictionary, gb, symbol, 0, false, {3, -3, 2, -2}, {-1, -1, -2, -2});
  dictionary.EncodeInt(0, dw, true);
  // The export flags are run lengths: no symbols left out, then one exported.
  dictionary.EncodeInt(0, ex);
  dictionary.EncodeInt(1, ex);
  // The positions of the adaptive template pixels as signed bytes, x before y: (3, -1), (-3, -1),
  // (2, -2), (-2, -2). They must match the lists given to EncodeGeneric above, or the bitmap
  // decodes to other pixels.
  const std::string at = "\x03\xFF\xFD\xFF\x02\xFE\xFE\xFE";
  MQEncoder text;
  std::vector<uint8_t> dt, fs, ds, id;
  text.EncodeInt(0, dt);
  text.EncodeInt(0, dt);
  // The first symbol is placed at 1, which puts its two pixels at x = 1 and 2. The strip positions
  // before it are 0.
  text.EncodeInt(1, fs);
  // With a single symbol its number takes no bits, hence the code length of 0.
  text.EncodeIAID(0, 0, id);
  text.EncodeInt(0, ds, true);
  // Segment 3 refers to segment 1 by number, so the number given to the dictionary here has to
  // stay the same.
  return {Segment(1, 0, {}, 1, U16(0) + at + U32(1) + U32(1) + dictionary.Finish()),
          Segment(2, 48, {}, 1, PageInfo(4, 1)) +
              Segment(3, 6, {1}, 1, RegionInfo(4, 1, 0, 0, 0) + U16(0x10) + U32(1) + text.Finish())};
}

}  // namespace

TEST_F(ImageDecoderTest, JBIG2ImagesWithGlobalSegmentsDecode) {
  const JBIG2Sample sample = MakeJBIG2Sample();
  // An empty dictionary is enough: the stream is reached through /JBIG2Globals and needs no
  // filter.
  AddObject(9, Stream("<< >>", sample.Globals));
  const std::string dict =
      "/Width 4 /Height 1 /BitsPerComponent 1 /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 9 0 R >>";
  const TColor red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  struct Case {
    // Black JBIG2 pixels reach the colour space as sample 0, so they take the first palette entry,
    // red, and an inverted Decode turns them white.
    std::string Extra;
    TColor Set, Clear;  // the colours of black and white JBIG2 pixels
  } cases[] = {
      {"/ColorSpace /DeviceGray", kBlack, kWhite},
      {"/ColorSpace /DeviceGray /Decode [1 0]", kWhite, kBlack},
      {"/ColorSpace [/Indexed /DeviceRGB 1 <FF00000000FF>]", red, blue},
  };
  platform::Bitmap out;
  for (const Case& c : cases) {
    auto image = Load("<< " + dict + " " + c.Extra + " >>", sample.Page, TPDFImageDecodeMode::dmToBitmap);
    ASSERT_TRUE(image->ValidImage()) << c.Extra;
    EXPECT_FALSE(image->DamagedData());
    ASSERT_TRUE(image->DrawableBitmap(0, out));
    EXPECT_EQ(Row(out), (std::vector<TColor>{c.Clear, c.Set, c.Set, c.Clear})) << c.Extra;
  }
  // A stencil paints its black pixels in the fill colour; the image list
  // gets the page as a BMP.
  auto stencil = Load("<< " + dict + " /ImageMask true >>", sample.Page, TPDFImageDecodeMode::dmToBitmap);
  ASSERT_TRUE(stencil->DrawableBitmap(red, out));
  EXPECT_EQ(out.Pixel(1, 0), red);
  // The clear pixel at x = 0 stays transparent and does not become white.
  EXPECT_EQ(out.Alpha(0, 0), 0);
  auto listed = Load("<< " + dict + " /ColorSpace /DeviceGray >>", sample.Page);
  EXPECT_EQ(listed->NativeImageData().substr(0, 2), "BM");
  // Without its global segments the text region has no symbols: a white page.
  auto alone = Load("<< /Width 4 /Height 1 /BitsPerComponent 1 /Filter /JBIG2Decode /ColorSpace /DeviceGray >>",
                    sample.Page, TPDFImageDecodeMode::dmToBitmap);
  ASSERT_TRUE(alone->DrawableBitmap(0, out));
  // A missing symbol dictionary is no failure here: the page still has its size and its
  // background.
  EXPECT_EQ(Row(out), std::vector<TColor>(4, kWhite));
  // Damaged data after the page: drawn as decoded, and marked.
  auto damaged = Load("<< " + dict + " /ColorSpace /DeviceGray >>", sample.Page + "\x00\x00\x00\x09\x26"s,
                      TPDFImageDecodeMode::dmToBitmap);
  EXPECT_TRUE(damaged->ValidImage());
  // The five extra bytes break off inside a segment header. The page before them is already
  // complete, so the damage is reported apart from LoadException and the image stays usable.
  EXPECT_TRUE(damaged->DamagedData());
  EXPECT_FALSE(damaged->LoadException());
}

// An image kept for drawing draws as the PNG it would otherwise be packed
// into: pictures of samples, stencils of samples, fax and JBIG2 stencils
// (fax data our decoder refuses goes through the TIFF reader), whole and
// drawn smaller.
TEST_F(ImageDecoderTest, BitmapKeptForDrawingDrawsAsItsPng) {
  const int32_t width = 16, height = 8;
  std::string raster(static_cast<size_t>(2 * height), '\0');
  // Each row has four black pixels that move right by one: 0xF0, 0x78, 0x3C, 0x1E, then from the
  // start. The second byte of each row stays 0.
  for (int32_t y = 0; y < height; ++y) raster[static_cast<size_t>(2 * y)] = static_cast<char>(0xF0 >> (y % 4));
  const std::string fax = testsupport::EncodeFax(raster, width, height, {});
  std::string damagedFax = fax;
  // One overwritten byte makes the fax decoder refuse the data, which sends this case through the
  // TIFF reader.
  damagedFax[4] = '\x55';
  const JBIG2Sample jbig2 = MakeJBIG2Sample();
  AddObject(9, Stream("<< >>", jbig2.Globals));
  std::string rgb, grey;
  // The values wrap at 256; they just have to vary from byte to byte so that misplaced pixels
  // show.
  for (int i = 0; i < 3 * width * height; ++i) rgb += static_cast<char>(i * 7);
  // Two pixels share a byte at 4 bits, so 16 * 8 / 2 = 64 bytes are enough.
  for (int i = 0; i < width * height / 2; ++i) grey += static_cast<char>(i * 37);
  const std::string faxDict =
      "/Width 16 /Height 8 /ImageMask true /BitsPerComponent 1 /Filter /CCITTFaxDecode "
      "/DecodeParms << /K -1 /Columns 16 >>";
  const struct {
    std::string Dict, Data;
  } cases[] = {
      {"/Width 16 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8", rgb},
      {"/Width 16 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 4", grey},
      {"/Width 16 /Height 8 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 1", raster},
      {"/Width 16 /Height 8 /ImageMask true /BitsPerComponent 1", raster},
      {"/Width 16 /Height 8 /ImageMask true /BitsPerComponent 1 /Decode [1 0]", raster},
      {faxDict, fax},
      {faxDict, damagedFax},
      {"/Width 4 /Height 1 /BitsPerComponent 1 /ImageMask true /Filter /JBIG2Decode /DecodeParms "
       "<< /JBIG2Globals 9 0 R >>",
       jbig2.Page},
  };
  const TColor fill = RGB(200, 30, 60);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dict + " (" + std::to_string(c.Data.size()) + " bytes)");
    // The flag has to be set before each of the two loads, because the previous case left it on.
    KeepBitmapForDrawing = false;
    auto packed = Load("<< " + c.Dict + " >>", c.Data, TPDFImageDecodeMode::dmToBitmap);
    KeepBitmapForDrawing = true;
    auto kept = Load("<< " + c.Dict + " >>", c.Data, TPDFImageDecodeMode::dmToBitmap);
    ASSERT_TRUE(packed->ImageStream().has_value());
    // These checks make sure that the two images really are held in different forms; otherwise the
    // comparison below would prove nothing.
    EXPECT_FALSE(kept->ImageStream().has_value());
    ASSERT_NE(kept->Bitmap(), nullptr);
    // 0 asks for full size, and 0.3 for a drawing small enough that blocks of pixels are averaged,
    // for example 4.8 x 2.4 for the 16 x 8 images.
    for (const double shown : {0.0, 0.3}) {
      platform::Bitmap fromPng, fromBitmap;
      ASSERT_TRUE(packed->DrawableBitmap(fill, fromPng, shown * packed->Width(), shown * packed->Height()));
      ASSERT_TRUE(kept->DrawableBitmap(fill, fromBitmap, shown * kept->Width(), shown * kept->Height()));
      ASSERT_EQ(fromBitmap.Width(), fromPng.Width());
      ASSERT_EQ(fromBitmap.Height(), fromPng.Height());
      for (int32_t y = 0; y < fromPng.Height(); ++y) {
        EXPECT_EQ(Row(fromBitmap, y), Row(fromPng, y)) << shown << " row " << y;
        // Row leaves alpha out, and for the stencils alpha is what tells painted pixels from clear
        // ones.
        for (int32_t x = 0; x < fromPng.Width(); ++x) EXPECT_EQ(fromBitmap.Alpha(x, y), fromPng.Alpha(x, y));
      }
    }
  }
}

TEST_F(ImageDecoderTest, ExplicitFaxMaskKeepsItsPolarityWhateverReadsIt) {
  // A Group 4 mask whose left half is black: black fax pixels are the
  // mask's 0 samples, which show the image. With a damaged byte the data
  // is refused by our fax decoder and read by the TIFF reader instead.
  const int32_t width = 16, height = 8;
  std::string raster(static_cast<size_t>(2 * height), '\0');
  // 0xFF in the first byte of each row makes x = 0 to 7 black; the second byte leaves the right
  // half white.
  for (int32_t y = 0; y < height; ++y) raster[static_cast<size_t>(2 * y)] = '\xFF';
  const std::string coded = testsupport::EncodeFax(raster, width, height, {});
  std::string damaged = coded;
  damaged[4] = '\x55';
  for (const std::string& data : {coded, damaged}) {
    // The second pass puts the damaged mask in place of the good one under the same number.
    AddObject(9, Stream("<< /Width 16 /Height 8 /ImageMask true /BitsPerComponent 1 /Filter /CCITTFaxDecode "
                        "/DecodeParms << /K -1 /Columns 16 >> >>",
                        data));
    auto image = Load("<< /Width 16 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask 9 0 R >>",
                      std::string(128, '\0'), TPDFImageDecodeMode::dmToBitmap);
    platform::Bitmap out;
    ASSERT_TRUE(image->DrawableBitmap(0, out)) << data.size();
    // Column 2 lies in the black half and shows the image; column 12 lies in the white half and
    // hides it. If the TIFF reader's result were taken with the opposite polarity, the second pass
    // would have these two swapped.
    EXPECT_EQ(out.Alpha(2, 0), 255) << data.size();
    EXPECT_EQ(out.Alpha(12, 0), 0) << data.size();
  }
}
