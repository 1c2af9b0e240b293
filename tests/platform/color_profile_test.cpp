// Embedded ICC profiles: which profiles open, and the colour-managed image
// load applying a PNG's own profile.
#include "platform/codecs/color_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codecs/png_file.h"
#include "platform/drawing/gdiplus.h"
#include "platform/runtime/stream.h"
#include "tests/support/color_profiles.h"

using namespace platform;

namespace {

// A refused profile must give both null and a reason. Lab is refused although it is a real
// profile; the accepted ones report one component for grey, three for RGB and four for CMYK.
TEST(ColorProfile, OpensOnlyDeviceSpacesItCanConvert) {
  struct Case {
    const char* Name;
    std::string Profile;
    int Components;  // 0: refused
  } cases[] = {
      {"empty", "", 0},
      {"not a profile", std::string(200, 'x'), 0},
      {"cut short", testsupport::InstalledProfile("RGB ").substr(0, 200), 0},
      {"Lab", testsupport::InstalledProfile("Lab "), 0},
      {"grey", testsupport::InstalledProfile("GRAY"), 1},
      {"RGB", testsupport::InstalledProfile("RGB "), 3},
      {"CMYK", testsupport::InstalledProfile("CMYK"), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only the accepted rows need this. When nothing is installed, the cut short and Lab rows hold
    // an empty string, which must be refused as well.
    if (c.Components != 0 && c.Profile.empty()) continue;  // none installed
    std::string error;
    const std::unique_ptr<ColorProfile> profile = ColorProfile::Open(c.Profile, error);
    if (c.Components == 0) {
      EXPECT_EQ(profile, nullptr);
      EXPECT_FALSE(error.empty());
    } else {
      ASSERT_NE(profile, nullptr) << error;
      EXPECT_EQ(profile->Components(), c.Components);
    }
  }
}

// The first pixel of Encoded loaded with or without colour management.
TColor LoadedPixel(const std::string& Encoded, bool UseICM) {
  TMemoryStream stream;
  stream.LoadFromString(Encoded);
  GdiPlusImage* image = nullptr;
  const GdipStatus status = UseICM ? GdipLoadImageFromStreamICM(&stream, &image)
                                   : GdipLoadImageFromStream(&stream, &image);
  EXPECT_EQ(status, GdipStatus::Ok);
  Bitmap pixels;
  EXPECT_TRUE(OpaqueImagePixels(image, pixels));
  GdipDisposeImage(image);
  // The EXPECT checks above record a failure but do not leave the function, so a failed load can
  // arrive here with an empty bitmap, which has no pixel to read.
  return pixels.Empty() ? 0 : pixels.Pixel(0, 0);
}

// Writes a PNG with the profile embedded, then loads it twice. The plain load must ignore the
// profile and return the stored colour; the managed load must match what the same profile gives
// when applied directly to a copy of the source.
TEST(ColorProfile, ColourManagedLoadAppliesThePNGsProfile) {
  const std::string rgb = testsupport::InstalledProfile("RGB ");
  const std::string grey = testsupport::InstalledProfile("GRAY");
  if (rgb.empty() || grey.empty()) GTEST_SKIP() << "no grey or RGB profile is installed";
  const TColor colour = RGB(200, 120, 40);
  struct Case {
    const char* Name;
    std::string Profile;
    TColor Pixel;
  } cases[] = {{"RGB", rgb, colour}, {"grey", grey, RGB(90, 90, 90)}, {"none", "", colour}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Bitmap source;
    std::string error;
    ASSERT_TRUE(source.SetSize(2, 1, TPixelFormat::pf24bit, error));
    source.SetPixel(0, 0, c.Pixel);
    platform::TPNGWriter writer(source);
    writer.AddColorProfile(c.Profile);
    TMemoryStream png;
    writer.SaveToStream(png);
    EXPECT_EQ(PNGColorProfile(png.Data()), c.Profile);
    EXPECT_EQ(LoadedPixel(png.Data(), false), c.Pixel);
    // Without a profile this copy stays as it is, so the managed load has to return the same
    // colour as the plain one.
    Bitmap expected = source;
    if (!c.Profile.empty()) {
      const std::unique_ptr<ColorProfile> profile = ColorProfile::Open(c.Profile, error);
      ASSERT_NE(profile, nullptr) << error;
      ASSERT_TRUE(profile->Apply(expected));
      // If the profile left this colour alone, the last comparison could not tell a load that
      // applied it from one that ignored it.
      EXPECT_NE(expected.Pixel(0, 0), c.Pixel) << "the profile should change the colour";
    }
    EXPECT_EQ(LoadedPixel(png.Data(), true), expected.Pixel(0, 0));
  }
}

}  // namespace
