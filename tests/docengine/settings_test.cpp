/*
 * Checks that settings keep lengths in pixels and convert them to the unit of the engine that owns
 * them, and that shared settings pass changes on to the engines attached to them. An object
 * without an owner has no unit to convert to and nobody to ask, so it gives raw pixels and accepts
 * an image format unasked. Shared changes are judged value by value: an engine that has moved away
 * from one setting still follows the others.
 */
#include "docengine/settings.h"

#include <gtest/gtest.h>

#include "docengine/doc_settings.h"
#include "docengine/document_engine.h"
#include "platform/codecs/png_codec.h"

namespace de {
namespace {

// Lengths are converted to pixels and back in floating point, so they are compared with a small
// allowance.
constexpr double kTolerance = 1e-9;

TEST(TdePageSettings, WidthAndHeightFollowThePaperUnlessCustom) {
  TdeCustomDocumentEngine engine;
  TdePageSettings& page = engine.Page();
  EXPECT_NEAR(page.Width(), 8.2677, kTolerance);
  EXPECT_NEAR(page.Height(), 11.6929, kTolerance);
  // While a named paper size is chosen, a width of one's own has no effect.
  page.SetWidth(8.5);
  EXPECT_NEAR(page.Width(), 8.2677, kTolerance);
  page.SetPaperSize(TdePaperSize::Custom);
  EXPECT_NEAR(page.Width(), 8.2677, kTolerance);  // Custom keeps the size until it is set
  page.SetWidth(8.5);
  EXPECT_NEAR(page.Width(), 8.5, kTolerance);
}

TEST(TdePageSettings, OrientationExchangesWidthAndHeight) {
  TdeCustomDocumentEngine engine;
  TdePageSettings& page = engine.Page();
  page.SetOrientation(TPrinterOrientation::poLandscape);
  EXPECT_NEAR(page.Width(), 11.6929, kTolerance);
  EXPECT_NEAR(page.Height(), 8.2677, kTolerance);
  // Setting the same orientation again must not exchange the sides a second time.
  page.SetOrientation(TPrinterOrientation::poLandscape);
  EXPECT_NEAR(page.Width(), 11.6929, kTolerance);
  page.SetPaperSize(TdePaperSize::A5);
  // The new paper is laid out in the orientation already set, so the longer side of A5 is the
  // width.
  EXPECT_NEAR(page.Width(), 8.2677, kTolerance);
  EXPECT_NEAR(page.Height(), 5.8267, kTolerance);
}

TEST(TdePageSettings, CopiesWithoutOwnerReadPixels) {
  TdeCustomDocumentEngine engine;
  engine.Page().SetLeftMargin(0.5);
  TdePageSettings copy;
  copy.Assign(engine.Page());
  // The copy has no engine and reads what is stored, at 96 pixels to the inch: 8.2677 * 96 =
  // 793.6992, and the margin 0.5 * 96 = 48.
  EXPECT_NEAR(copy.Width(), 793.6992, kTolerance);
  EXPECT_NEAR(copy.LeftMargin(), 48.0, kTolerance);
  engine.SetMeasurementUnit(TdeUnitType::muMM);
  // A new unit leaves the stored pixels alone and changes just the reading: at 3.77952 pixels to
  // the millimetre the width is 210.
  EXPECT_NEAR(engine.Page().Width(), 793.6992 / 3.77952, kTolerance);
}

TEST(TdeFrame, InternalMarginInTheEngineUnit) {
  TdeCustomDocumentEngine engine;
  engine.Frame().SetInternalMargin(deRect(0.1, 0.1, 0.1, 0.1));
  // 0.1 inch is stored as 0.1 * 96 = 9.6 pixels, which the ownerless copy below returns
  // unconverted.
  EXPECT_NEAR(engine.Frame().StoredInternalMargin().Left, 9.6, kTolerance);
  EXPECT_NEAR(engine.Frame().InternalMargin().Bottom, 0.1, kTolerance);
  TdeFrame copy;
  copy.Assign(engine.Frame());
  EXPECT_NEAR(copy.InternalMargin().Top, 9.6, kTolerance);
}

TEST(TdeImageSettings, OutputFormatAskedOfTheOwningEngine) {
  struct NoPngEngine : TdeCustomDocumentEngine {
    // Refuses PNG and nothing else, so that the setter has a reason to throw.
    bool IsImageFormatSupported(TdeOutputImageFormat Format, std::u16string& Message) override {
      Message = u"not here";
      return Format != TdeOutputImageFormat::ifPNG;
    }
  } engine;
  try {
    engine.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifPNG);
    FAIL() << "no exception";
  } catch (const ExInvalidImageFormat& e) {
    EXPECT_STREQ(e.what(), "Invalid Image Format");
  }
  // The refusal comes before the value is stored, so the earlier format is still in place.
  EXPECT_EQ(engine.ImageSettings().OutputImageFormat(), TdeOutputImageFormat::ifJPEG);
  TdeImageSettings copy;  // no owner: nobody to ask
  copy.SetOutputImageFormat(TdeOutputImageFormat::ifPNG);
  EXPECT_EQ(copy.OutputImageFormat(), TdeOutputImageFormat::ifPNG);
}

TEST(TdeDocSettings, ChangesReachOnlyEnginesStillHoldingTheOldValue) {
  TdeDocSettings settings;
  TdeCustomDocumentEngine first;
  TdeCustomDocumentEngine second;
  settings.SetMeasurementUnit(TdeUnitType::muInches);
  first.SetSettings(&settings);
  second.SetSettings(&settings);
  // From here the second engine's margin differs from the shared one, so the next change to it
  // must pass this engine by.
  second.Page().SetLeftMargin(0.7);
  settings.Page().SetLeftMargin(0.3);
  EXPECT_NEAR(first.Page().LeftMargin(), 0.3, kTolerance);
  EXPECT_NEAR(second.Page().LeftMargin(), 0.7, kTolerance);

  // Changing one preference here must not stop the second engine from following OpenAfterCreate
  // below.
  second.Preferences().SetShowSetupDialog(false);
  settings.Preferences().SetShowSetupDialog(false);
  settings.Preferences().SetOpenAfterCreate(false);
  EXPECT_FALSE(first.Preferences().ShowSetupDialog());
  EXPECT_FALSE(first.Preferences().OpenAfterCreate());
  EXPECT_FALSE(second.Preferences().OpenAfterCreate());

  settings.DocInfo().SetTitle(u"T");
  EXPECT_EQ(first.DocInfo().Title(), u"T");

  // The background picture reaches every engine, and engines that join later.
  platform::Bitmap pixel;
  std::string bytes, error;
  // A one-pixel PNG made in memory gives a loadable picture without a file on disk.
  pixel.SetSize(1, 1, platform::TPixelFormat::pf24bit, error);
  platform::EncodePNG(pixel, bytes, error);
  platform::Graphic picture;
  ASSERT_TRUE(picture.LoadFromBytes(bytes, error));
  settings.SetBackgroundImage(picture);
  EXPECT_EQ(first.BackgroundImage().SharedBytes(), picture.SharedBytes());
  TdeCustomDocumentEngine third;
  third.SetSettings(&settings);
  EXPECT_EQ(third.BackgroundImage().SharedBytes(), picture.SharedBytes());

  // Custom has to be set first, or the width after it would have no effect.
  settings.Page().SetPaperSize(TdePaperSize::Custom);
  settings.Page().SetWidth(5.0);
  EXPECT_NEAR(first.Page().Width(), 5.0, kTolerance);
  second.SetSettings(nullptr);
  settings.Page().SetWidth(6.0);
  // A detached engine keeps the last value it was given, 5.0, and no longer sees the change to
  // 6.0.
  EXPECT_NEAR(second.Page().Width(), 5.0, kTolerance);
}

TEST(TdePreferences, Defaults) {
  TdePreferences preferences;
  EXPECT_TRUE(preferences.ShowSetupDialog());
  EXPECT_TRUE(preferences.OpenAfterCreate());
  EXPECT_TRUE(preferences.CalculateVariables());
  EXPECT_TRUE(preferences.UseImagesAsResources());
  EXPECT_FALSE(preferences.ProcessAfterEachPage());
  EXPECT_FALSE(preferences.OutputToUserStream());
  EXPECT_FALSE(preferences.EmailAfterCreate());
}

}  // namespace
}  // namespace de
