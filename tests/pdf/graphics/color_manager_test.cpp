/*
 * Checks the conversions of TPDFSimpleColorManager from CMYK and Lab to RGB, from Lab to XYZ, and
 * from RGB to a packed 32-bit colour. White point, Lab range and FixedGamma are settings on the
 * manager that steer later conversions, so each test builds its own. RGB2Color and Lab2RGB also
 * write the clamped components back into their argument, which is why the tests pass them named
 * variables.
 */
#include "pdf/graphics/color_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pdf;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A tolerance of 0 demands equal components. A NaN in a result fails at any tolerance, because
// comparing with it is false.
void ExpectRGB(const TPDFRGBColor& Expected, const TPDFRGBColor& Actual, double Tolerance) {
  EXPECT_NEAR(Expected.Red, Actual.Red, Tolerance);
  EXPECT_NEAR(Expected.Green, Actual.Green, Tolerance);
  EXPECT_NEAR(Expected.Blue, Actual.Blue, Tolerance);
}

}  // namespace

TEST(ColorManager, CMYK2RGBOfKnownValues) {
  struct Case {
    TPDFCMYKColor In;
    TPDFRGBColor Out;
  };
  // Black ink alone gives a dark grey, about 35, 31 and 32 of 255. In this table it takes all four
  // inks to reach (0, 0, 0).
  const Case cases[] = {
      {{0, 0, 0, 0}, {1, 1, 1}},           {{0, 0, 0, 1}, {0.1373, 0.1216, 0.1255}},
      {{1, 0, 0, 0}, {0, 0.6784, 0.9373}}, {{0, 1, 0, 0}, {0.9255, 0, 0.549}},
      {{0, 0, 1, 0}, {1, 0.949, 0}},       {{1, 1, 1, 1}, {0, 0, 0}},
  };
  TPDFSimpleColorManager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.In.Cyan << ' ' << c.In.Magenta << ' ' << c.In.Yellow << ' ' << c.In.Black);
    ExpectRGB(c.Out, manager.CMYK2RGB(c.In), 1e-4);
  }
}

TEST(ColorManager, CMYK2RGBWithoutFixedGammaTakesTheComplement) {
  TPDFSimpleColorManager manager;
  manager.FixedGamma = false;
  // Ink and black multiply: red is (1 - 0.5) * (1 - 0.2) = 0.4, where adding the inks first would
  // give 0.3.
  ExpectRGB({0.4, 0.8, 0.8}, manager.CMYK2RGB({0.5, 0, 0, 0.2}), 1e-12);
  ExpectRGB({0, 0, 0}, manager.CMYK2RGB({0, 0, 0, 1}), 1e-12);
}

TEST(ColorManager, RGB2ColorPutsRedInTheLowByteAndClamps) {
  struct Case {
    TPDFRGBColor In;
    uint32_t Color;
    TPDFRGBColor Clamped;
  };
  // The bytes are red + green * 256 + blue * 65536, so the first case is 255 + 128 * 256 = 33023.
  // NaN of either sign and values below 0 become 0, values above 1 become 1.
  const Case cases[] = {
      {{1, 0.5, 0}, 33023, {1, 0.5, 0}},  // 127.5 rounds to the even 128
      {{1.2, -0.1, 0.5}, 0x8000FF, {1, 0, 0.5}},
      {{0, 0, 1}, 0xFF0000, {0, 0, 1}},
      {{kNaN, 2, -kNaN}, 0x00FF00, {0, 1, 0}},
      {{-std::numeric_limits<double>::infinity(), 1e300, 0.5 / 255}, 0x00FF00, {0, 1, 0.5 / 255}},  // 0.5 to even 0
  };
  TPDFSimpleColorManager manager;
  // Each case is copied because RGB2Color overwrites c.In, and the clamped colour is compared
  // after the call.
  for (Case c : cases) {
    SCOPED_TRACE(c.Color);
    EXPECT_EQ(c.Color, manager.RGB2Color(c.In));
    ExpectRGB(c.Clamped, c.In, 0);
  }
}

TEST(ColorManager, Lab2RGBOfKnownValues) {
  struct Case {
    TPDFLabColor In;
    TPDFRGBColor Out;
    TPDFLabColor Clamped;
  };
  // L is clamped to 0..100, and a and b to the manager's default range of -128..127.
  const Case cases[] = {
      {{100, 0, 0}, {1, 1, 1}, {100, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {{150, 0, 0}, {1, 1, 1}, {100, 0, 0}},
      {{kNaN, 0, 0}, {0, 0, 0}, {0, 0, 0}},  // NaN L counts as below 0
      {{50, 0, 0}, {0.4663, 0.4663, 0.4663}, {50, 0, 0}},
      {{60, 40, -30}, {0.6772, 0.4675, 0.7667}, {60, 40, -30}},
      {{50, 300, -300}, {0.5963, 0, 1}, {50, 127, -128}},
  };
  TPDFSimpleColorManager manager;
  for (Case c : cases) {
    SCOPED_TRACE(testing::Message() << c.In.L << ' ' << c.In.a << ' ' << c.In.b);
    ExpectRGB(c.Out, manager.Lab2RGB(c.In), 2e-3);
    EXPECT_EQ(c.Clamped.a, c.In.a);
    EXPECT_EQ(c.Clamped.b, c.In.b);
    EXPECT_EQ(c.Clamped.L, c.In.L);
  }
}

TEST(ColorManager, Lab2RGBWithAOutsideTheRangeUsesTheRangeEnd) {
  TPDFSimpleColorManager manager;
  TPDFLabColor wide{60, 300, 20};
  TPDFLabColor edge{60, 127, 20};
  ExpectRGB(manager.Lab2RGB(edge), manager.Lab2RGB(wide), 0);
  manager.SetLabRange(-10, 10, -10, 10);
  TPDFLabColor narrow{60, 300, 20};
  // The new range cuts b as well, from 20 to 10, so both components of the edge colour are 10.
  TPDFLabColor narrowEdge{60, 10, 10};
  ExpectRGB(manager.Lab2RGB(narrowEdge), manager.Lab2RGB(narrow), 0);
}

TEST(ColorManager, Lab2XYZScalesByTheWhitePoint) {
  TPDFSimpleColorManager manager;
  TPDFLabColor white{100, 0, 0};
  // L = 100 gives fy = 116 / 116 = 1, so the result is the default white point itself.
  TPDFXYZColor xyz = manager.Lab2XYZ(white);
  EXPECT_NEAR(0.9505, xyz.X, 1e-12);
  EXPECT_NEAR(1.0, xyz.Y, 1e-12);
  EXPECT_NEAR(1.089, xyz.Z, 1e-12);
  // Below 6/29 the linear segment holds: L = 8 gives fy = 24/116 < 6/29.
  TPDFLabColor dark{8, 0, 0};
  EXPECT_NEAR((24.0 / 116 - 4.0 / 29) * 108.0 / 841, manager.Lab2XYZ(dark).Y, 1e-12);
}

TEST(ColorManager, SetWhitePointAcceptsOnlyAUnitY) {
  struct Case {
    double X, Y, Z;
    bool Accepted;
  };
  const Case cases[] = {
      {0.9642, 1, 0.8249, true},
      {0.9642, 0.9, 0.8249, false},
      {0, 1, 0.8249, false},
      {0.9642, 1, -1, false},
      {std::numeric_limits<double>::infinity(), 1, 1, false},
      {kNaN, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << ' ' << c.Y << ' ' << c.Z);
    TPDFSimpleColorManager manager;
    // Starting from a white that is neither the default nor a case's value shows that a refused
    // call restores the default instead of leaving the old white.
    manager.WhitePoint = {0.5, 1, 0.5};
    EXPECT_EQ(c.Accepted, manager.SetWhitePoint(c.X, c.Y, c.Z));
    const TPDFWhitePoint expected = c.Accepted ? TPDFWhitePoint{c.X, 1, c.Z} : TPDFWhitePoint{0.9505, 1, 1.089};
    EXPECT_EQ(expected.X, manager.WhitePoint.X);
    EXPECT_EQ(expected.Y, manager.WhitePoint.Y);
    EXPECT_EQ(expected.Z, manager.WhitePoint.Z);
  }
}

TEST(ColorManager, D50WhiteMakesNeutralLabWarmer) {
  TPDFSimpleColorManager manager;
  ASSERT_TRUE(manager.SetWhitePoint(0.9642, 1, 0.8249));
  TPDFLabColor white{100, 0, 0};
  const TPDFRGBColor rgb = manager.Lab2RGB(white);
  // The white is not adapted to the RGB space, so its smaller Z shows up as less blue, and red is
  // cut off at 1.
  ExpectRGB({1, 0.9893, 0.8714}, rgb, 1e-4);
}
