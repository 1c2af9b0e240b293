// JPEG 2000 image XObjects through the image decoder: colour spaces that
// convert the decoded bitmap, the opacity channel as soft mask, failures.
#include <gtest/gtest.h>

#include <map>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/images/image_decoder.h"
#include "tests/support/jpeg2000_samples.h"

namespace {

using namespace std::string_literals;
using pdf::TPDFImageDecodeMode;
using pdf::TPDFImageDecoder;
using pdf::TPDFMaskType;
using platform::RGB;
using platform::TColor;
using testsupport::J2KColour;
using testsupport::J2KComponent;
using testsupport::WriteJPEG2000;

// One component per call, one value per pixel from left to right. The vector is taken by value and
// moved in, and the fields not set here keep the defaults of J2KComponent.
J2KComponent Samples(std::vector<int32_t> Values, bool Opacity = false) {
  J2KComponent c;
  c.Samples = std::move(Values);
  c.Opacity = Opacity;
  return c;
}

// Gives the colour a CMYK quadruple in the range 0 to 1 should end as. It goes through the simple
// colour manager instead of fixed RGB numbers, so the expectations follow that conversion if it
// changes.
TColor ThroughManager(double C, double M, double Y, double K) {
  pdf::TPDFSimpleColorManager manager;
  pdf::TPDFRGBColor rgb = manager.CMYK2RGB({C, M, Y, K});
  return manager.RGB2Color(rgb);
}

// Two pixels: red at half opacity, then blue fully opaque.
const std::string& RGBAData() {
  // Components are planes, not pixels: the first pixel takes the first value of each list, giving
  // red 128 with opacity 128, and the second takes the last values, giving blue 255 with opacity
  // 255. The static is encoded once, so the returned reference stays valid for every test.
  static const std::string data = WriteJPEG2000(
      2, 1, {Samples({128, 0}), Samples({0, 0}), Samples({0, 255}), Samples({128, 255}, true)}, J2KColour::sRGB);
  return data;
}

class JPXDecodeTest : public ::testing::Test {
 protected:
  // Builds the image dictionary around the given entries and hands back the decoder even when
  // loading failed, so callers must check ValidImage or LoadException themselves. The options
  // carry a lambda that captures the fixture, and objects it should find have to be in FObjects
  // before the call.
  std::unique_ptr<TPDFImageDecoder> Load(const std::string& Entries, const std::string& Data,
                                         TPDFImageDecodeMode Mode = TPDFImageDecodeMode::dmToBitmap) {
    pdf::TPDFImageDecodeOptions options;
    options.OnFindObject = [this](pdf::TPDFIndRef* Ref) -> pdf::TPDFObject* {
      // A lookup with find answers null for an unknown object number and leaves the map unchanged,
      // where operator[] would add an entry.
      const auto it = FObjects.find(Ref->ObjNum);
      return it != FObjects.end() ? it->second : nullptr;
    };
    options.DecodeMode = Mode;
    auto decoder = std::make_unique<TPDFImageDecoder>();
    decoder->LoadFromPDFStream(Stream("<< /Filter /JPXDecode " + Entries + " >>", Data), options);
    return decoder;
  }
  pdf::TPDFStream* Stream(const std::string& Dict, const std::string& Data) {
    return FStructure.NewStreamWithDict(Data, pdf::DictionaryOf(FStructure.Decode(Dict)));
  }

  pdf::TPDFStructure FStructure;
  // Object number to object, standing in for the document's cross-reference table: "/SMask 9 0 R"
  // resolves to FObjects[9].
  std::map<int, pdf::TPDFObject*> FObjects;
};

TEST_F(JPXDecodeTest, ColourSpacesConvertTheDecodedPixels) {
  // A single component can serve as palette indexes; the value 7 is there to overrun a palette of
  // two entries.
  const std::string indexes = WriteJPEG2000(3, 1, {Samples({0, 1, 7})}, J2KColour::Grey);
  // Samples of 0 to 255 become 0 to 1, so 51 is 0.2 and the pixel is (0, 1, 0, 0.2). The data
  // leaves its colour space unspecified, and the dictionary entry supplies it.
  const std::string cmyk = WriteJPEG2000(1, 1, {Samples({0}), Samples({255}), Samples({0}), Samples({51})},
                                         J2KColour::Unspecified);
  // The tints 0 and 255 reach the two ends of the function below: 0 gives C0, white, and 255 gives
  // C1, red.
  const std::string tints = WriteJPEG2000(2, 1, {Samples({0, 255})}, J2KColour::Grey);
  const std::string rgbIndexed = "/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00FF00>]";
  const std::string separation =
      "/ColorSpace [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>]";
  // Each case pairs dictionary entries with coded data and the row of pixels expected. Where the
  // dictionary states 4 bits for these samples the palette is not applied, and the indexes come
  // out as the greys 0, 1 and 7. In the CMYK palette the byte 33 is hexadecimal, 51 of 255, hence
  // 0.2.
  struct Case {
    const char* Name;
    std::string Entries;
    std::string Data;
    std::vector<TColor> Pixels;
  } cases[] = {
      // Index 7 is beyond hival 1 and takes the last entry.
      {"indexed RGB", rgbIndexed + " /BitsPerComponent 8", indexes, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 255, 0)}},
      // The depth is optional for JPEG 2000 data; the palette still applies.
      {"indexed without depth", rgbIndexed, indexes, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 255, 0)}},
      {"indexed of another depth",
       rgbIndexed + " /BitsPerComponent 4",
       indexes,
       {RGB(0, 0, 0), RGB(1, 1, 1), RGB(7, 7, 7)}},
      {"indexed CMYK",
       "/ColorSpace [/Indexed /DeviceCMYK 1 <00FF0033 00000000>] /BitsPerComponent 8",
       indexes,
       {ThroughManager(0, 1, 0, 0.2), ThroughManager(0, 0, 0, 0), ThroughManager(0, 0, 0, 0)}},
      {"CMYK", "/ColorSpace /DeviceCMYK", cmyk, {ThroughManager(0, 1, 0, 0.2)}},
      {"separation", separation, tints, {RGB(255, 255, 255), RGB(255, 0, 0)}},
      {"as coded",
       "",
       WriteJPEG2000(1, 1, {Samples({9}), Samples({8}), Samples({7})}, J2KColour::sRGB),
       {RGB(9, 8, 7)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case states a width of 3, although the coded images are 1, 2 or 3 pixels wide. The row
    // is read to the bitmap's own width, so comparing the vectors also checks that the size comes
    // from the coded data.
    auto decoder = Load(c.Entries + " /Width 3 /Height 1", c.Data);
    ASSERT_TRUE(decoder->ValidImage());
    ASSERT_NE(decoder->Bitmap(), nullptr);
    std::vector<TColor> pixels;
    for (int32_t x = 0; x < decoder->Bitmap()->Width(); ++x) pixels.push_back(decoder->Bitmap()->Pixel(x, 0));
    EXPECT_EQ(pixels, c.Pixels);
  }
}

TEST_F(JPXDecodeTest, OpacityChannelIsTheSoftMaskOnlyWhenAskedFor) {
  // Renders the decoder's result and returns colour and alpha of the first pixel, the half opaque
  // one, where the treatments of opacity differ.
  const auto drawn = [](const TPDFImageDecoder& D) {
    platform::Bitmap out;
    EXPECT_TRUE(D.DrawableBitmap(0, out));
    return std::pair{out.Pixel(0, 0), out.Alpha(0, 0)};
  };
  // Without SMaskInData the fourth channel has no effect: the colour stays at 128 and the alpha is
  // full.
  auto ignored = Load("/ColorSpace /DeviceRGB", RGBAData());
  EXPECT_EQ(ignored->MaskType(), TPDFMaskType::mtNone);
  EXPECT_EQ(drawn(*ignored), std::pair(RGB(128, 0, 0), uint8_t{255}));

  auto straight = Load("/SMaskInData 1", RGBAData());
  EXPECT_EQ(straight->MaskType(), TPDFMaskType::mtSoft);
  EXPECT_EQ(drawn(*straight), std::pair(RGB(128, 0, 0), uint8_t{128}));
  // The opacity is kept apart from the colours, so the decoded bitmap still has three channels and
  // no alpha.
  EXPECT_EQ(straight->Bitmap()->PixelFormat(), platform::TPixelFormat::pf24bit);

  // Colours stored multiplied by their opacity are divided back.
  auto premultiplied = Load("/SMaskInData 2", RGBAData());
  // 128 * 255 / 128 gives 255, while the alpha itself stays 128.
  EXPECT_EQ(drawn(*premultiplied), std::pair(RGB(255, 0, 0), uint8_t{128}));

  // A mask of the dictionary's own comes first.
  FObjects[9] = Stream("<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", "\x40");
  auto own = Load("/SMaskInData 1 /SMask 9 0 R", RGBAData());
  EXPECT_EQ(own->MaskType(), TPDFMaskType::mtSoft);
  // 0x40 is the value of the separate mask; the opacity channel would have given 128.
  EXPECT_EQ(drawn(*own).second, 0x40);

  // JPEG 2000 data as the soft mask of another image.
  FObjects[8] = Stream("<< /Width 1 /Height 1 /ColorSpace /DeviceGray /Filter /JPXDecode >>",
                       WriteJPEG2000(1, 1, {Samples({0x30})}, J2KColour::Grey));
  // Load always adds the JPXDecode filter, but here the outer image is one raw grey sample and
  // only its mask is JPEG 2000, so the decoder is set up by hand.
  pdf::TPDFImageDecodeOptions options;
  options.OnFindObject = [this](pdf::TPDFIndRef* Ref) { return FObjects[Ref->ObjNum]; };
  auto masked = std::make_unique<TPDFImageDecoder>();
  masked->LoadFromPDFStream(
      Stream("<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 8 0 R >>", "\x80"), options);
  EXPECT_EQ(masked->MaskType(), TPDFMaskType::mtSoft);
  EXPECT_EQ(drawn(*masked).second, 0x30);
}

TEST_F(JPXDecodeTest, NativeFormIsTheDecodedBitmapAndFailuresAreLoadErrors) {
  // Native mode reports no known file type for this data, yet the bytes it returns are a complete
  // BMP, which is read back to prove it.
  auto native = Load("/ColorSpace /DeviceRGB", RGBAData(), TPDFImageDecodeMode::dmToNative);
  EXPECT_EQ(native->NativeType(), pdf::TPDFImageListItemType::nitUnknown);
  platform::Bitmap bmp;
  std::string error;
  ASSERT_TRUE(bmp.LoadFromBMP(native->NativeImageData(), error)) << error;
  EXPECT_EQ(bmp.Pixel(1, 0), RGB(0, 0, 255));

  // Garbage, a file cut after 60 bytes and no data at all. The failure is recorded in the decoder
  // and not thrown to the caller, and the dictionary's valid size does not make the image valid.
  // The data size in the message tells the cases apart.
  for (const std::string& data : {"xxxxxxxx"s, RGBAData().substr(0, 60), ""s}) {
    auto broken = Load("/ColorSpace /DeviceRGB /Width 2 /Height 1", data);
    EXPECT_TRUE(broken->LoadException()) << data.size();
    EXPECT_FALSE(broken->ValidImage());
  }
}

}  // namespace
