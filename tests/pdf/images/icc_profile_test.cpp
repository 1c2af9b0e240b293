// The image decoder's CMYK colours through an image's own ICC profile: raw
// samples, DCT data and Indexed palettes, and the fall-back to the alternate
// space, with a warning, for a profile that cannot be used.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "image_fixtures.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/core/structure.h"
#include "pdf/images/image_decoder.h"
#include "platform/codecs/color_profile.h"
#include "platform/codecs/jpeg_codec.h"
#include "tests/support/color_profiles.h"

namespace {

using pdf::TPDFImageDecodeMode;
using platform::TColor;

// Four different values, so that inks taken in the wrong order change the colour.
constexpr uint8_t kInks[4] = {10, 200, 30, 40};

std::string HexOf(const uint8_t (&Bytes)[4]) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  // High half first: 10 gives 0A and 200 gives C8, so kInks becomes 0AC81E28, one palette entry of
  // four bytes.
  for (uint8_t b : Bytes) hex += {digits[b >> 4], digits[b & 15]};
  return hex;
}

TColor ThroughProfile(const std::string& Profile, const uint8_t* Inks) {
  std::string error;
  const std::unique_ptr<platform::ColorProfile> profile = platform::ColorProfile::Open(Profile, error);
  // The expectation does not stop the function, so the null check below is needed; a profile that
  // fails to open is reported and gives black.
  EXPECT_NE(profile, nullptr) << error;
  uint8_t rgb[3] = {};
  if (profile != nullptr) profile->ToRGB(Inks, rgb, 1);
  return platform::RGB(rgb[0], rgb[1], rgb[2]);
}

TColor ThroughManager(const uint8_t* Inks) {
  pdf::TPDFSimpleColorManager manager;
  // Bytes are scaled to the 0 to 1 range CMYK2RGB takes. This is the colour expected when the
  // profile is set aside.
  pdf::TPDFRGBColor rgb = manager.CMYK2RGB({Inks[0] / 255.0, Inks[1] / 255.0, Inks[2] / 255.0, Inks[3] / 255.0});
  return manager.RGB2Color(rgb);
}

// The samples the JPEG decoder gives for the flat CMYK JPEG.
std::string DecodedInks(const std::string& JPEG) {
  platform::JPEGImage image;
  std::string error;
  EXPECT_TRUE(platform::DecodeJPEG(JPEG, image, error)) << error;
  // JPEG is lossy, so the expected colour must start from the samples that come out, not from
  // kInks; the first four bytes are the first pixel.
  return image.Pixels.substr(0, 4);
}

TEST(ICCProfileDecode, CMYKColoursComeFromTheProfile) {
  const std::string cmyk = testsupport::InstalledProfile("CMYK");
  if (cmyk.empty()) GTEST_SKIP() << "no CMYK profile is installed";
  // ICC names colour spaces by four characters, hence the blank after RGB. An empty result skips
  // the one case that needs this profile.
  const std::string rgb = testsupport::InstalledProfile("RGB ");
  const std::string jpeg = image_fixtures::FlatCMYKJPEG(8, 8, kInks);
  const std::string jpegInks = DecodedInks(jpeg);
  // This points into jpegInks, which has to stay alive while the cases are built.
  const auto* decoded = reinterpret_cast<const uint8_t*>(jpegInks.data());
  const std::string raw(reinterpret_cast<const char*>(kInks), 4);
  struct Case {
    const char* Name;
    // The broken case keeps the first 300 bytes: the 128-byte ICC header survives and still says
    // CMYK, but the data behind it is cut off.
    std::string Profile;
    std::string Dict;  // object 7 is the profile
    std::string Data;
    TPDFImageDecodeMode Mode;
    TColor Expected;
    bool Warns;
  } cases[] = {
      {"samples", cmyk, "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 7 0 R]", raw,
       TPDFImageDecodeMode::dmToNative, ThroughProfile(cmyk, kInks), false},
      {"DCT", cmyk, "/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace [/ICCBased 7 0 R] /Filter /DCTDecode", jpeg,
       TPDFImageDecodeMode::dmToBitmap, ThroughProfile(cmyk, decoded), false},
      {"Indexed", cmyk,
       "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed [/ICCBased 7 0 R] 0 <" + HexOf(kInks) + ">]",
       std::string(1, '\0'), TPDFImageDecodeMode::dmToNative, ThroughProfile(cmyk, kInks), false},
      {"broken profile", cmyk.substr(0, 300), "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 7 0 R]",
       raw, TPDFImageDecodeMode::dmToNative, ThroughManager(kInks), true},
      {"RGB profile for CMYK", rgb, "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 7 0 R]", raw,
       TPDFImageDecodeMode::dmToNative, ThroughManager(kInks), true},
  };
  // Otherwise the cases could not tell the profile from the formula.
  ASSERT_NE(ThroughProfile(cmyk, kInks), ThroughManager(kInks));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Profile.empty()) continue;  // no RGB profile installed
    pdf::TPDFStructure structure;
    pdf::TPDFWarningList warnings;
    // Set before loading, since the warnings are collected through the structure the streams
    // belong to.
    structure.Warnings = &warnings;
    pdf::TPDFObject* profile = structure.NewStreamWithDict(
        c.Profile, pdf::DictionaryOf(structure.Decode("<< /N 4 /Alternate /DeviceCMYK >>")));
    pdf::TPDFImageDecodeOptions options;
    // Any reference resolves to the profile, so object 7 needs no table.
    options.OnFindObject = [profile](pdf::TPDFIndRef*) { return profile; };
    options.DecodeMode = c.Mode;
    pdf::TPDFImageDecoder decoder;
    decoder.LoadFromPDFStream(
        structure.NewStreamWithDict(c.Data, pdf::DictionaryOf(structure.Decode("<< " + c.Dict + " >>"))), options);
    ASSERT_NE(decoder.Bitmap(), nullptr);
    EXPECT_EQ(decoder.Bitmap()->Pixel(0, 0), c.Expected);
    // Checked both ways: a usable profile must stay silent and a refused one must leave a warning.
    EXPECT_EQ(warnings.Items().empty(), !c.Warns);
  }
}

}  // namespace
