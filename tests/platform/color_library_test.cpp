#include "platform/codecs/color_library.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace platform {
namespace {

TEST(ColorLibrary, LoadsEveryEntryPointOnceAndConverts) {
  std::string error;
  const TColorLibrary* lcms = ColorLibrary(error);
  ASSERT_NE(lcms, nullptr) << error;
  EXPECT_TRUE(error.empty());
  // The same table on every call: the library is opened once.
  EXPECT_EQ(ColorLibrary(error), lcms);
  // sRGB to sRGB through the bound entry points keeps pure colours.
  cmsHPROFILE in = lcms->CreateSRGBProfile();
  cmsHPROFILE out = lcms->CreateSRGBProfile();
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(lcms->GetColorSpace(in), cmsSigRgbData);
  cmsHTRANSFORM transform = lcms->CreateTransform(in, TYPE_RGB_8, out, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_NE(transform, nullptr);
  const std::array<uint8_t, 6> colours{255, 255, 255, 0, 0, 0};
  std::array<uint8_t, 6> converted{};
  lcms->DoTransform(transform, colours.data(), converted.data(), 2);
  EXPECT_EQ(converted, colours);
  lcms->DeleteTransform(transform);
  lcms->CloseProfile(in);
  lcms->CloseProfile(out);
}

}  // namespace
}  // namespace platform
