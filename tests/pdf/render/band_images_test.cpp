// The images of a page drawn in bands: what each band does with each image
// draw of the content it runs again.
#include "pdf/render/band_images.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codecs/bitmap.h"
#include "platform/drawing/gdiplus.h"

namespace {

using TStep = pdf::TPDFBandImages::TStep;

// A prepared image as the drawing layer makes one.
pdf::TPDFPreparedImage MadeImage() {
  platform::Bitmap pixels;
  std::string error;
  EXPECT_TRUE(pixels.SetSize(2, 2, platform::TPixelFormat::pf32bit, error)) << error;
  platform::GdiPlusImage* image = nullptr;
  EXPECT_EQ(platform::GdipCreateBitmapTakingBitmap(std::move(pixels), &image), platform::GdipStatus::Ok);
  return pdf::TPDFPreparedImage(image, [](platform::GdiPlusImage* I) { platform::GdipDisposeImage(I); });
}

pdf::TPDFBandImages::TKey KeyOf(double Top, double Bottom) {
  pdf::TPDFBandImages::TKey key;
  key.Width = 10;
  key.Height = Bottom - Top;
  key.Corners = {0, Top, 10, Top, 0, Bottom};
  return key;
}

TEST(BandImages, AnImageIsMadeOnceInTheFirstBandItShowsInAndDrawnInTheOthers) {
  // A page of 100 rows in bands of 20; each band's content draws the same
  // images in the same order. The letters: s skip, m make to keep, o make
  // for this draw only, d draw the kept image.
  const struct {
    const char* Name;
    double Top, Bottom;
    const char* Steps;  // one a band
    int MovedFromBand = 5;
  } cases[] = {
      {"over three bands", 25, 65, "smdds"},         {"within one band", 44, 52, "ssoss"},
      {"to the page's end", 70, 100, "sssmd"},       {"above the page", -50, -10, "ooooo"},
      {"moved in a later band", 25, 65, "smmds", 2}, {"moved in its last band", 25, 65, "smdos", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    pdf::TPDFBandImages bands;
    std::string steps;
    for (int band = 0; band < 5; ++band) {
      bands.StartBand(band * 20, band * 20 + 20, 100);
      const double shift = band >= c.MovedFromBand ? 0.5 : 0;
      pdf::TPDFBandImages::TKept* kept = nullptr;
      const TStep step = bands.Meet(KeyOf(c.Top + shift, c.Bottom + shift), c.Top + shift, c.Bottom + shift, kept);
      switch (step) {
        case TStep::Skip:
          steps += 's';
          EXPECT_EQ(kept, nullptr);
          break;
        case TStep::Draw:
          steps += 'd';
          ASSERT_NE(kept, nullptr);
          EXPECT_NE(kept->Image, nullptr);
          break;
        case TStep::Make:
          steps += kept != nullptr ? 'm' : 'o';
          if (kept != nullptr) kept->Image = MadeImage();
          break;
      }
    }
    EXPECT_EQ(steps, c.Steps);
    // Nothing is kept for a band below every image.
    bands.StartBand(200, 220, 100);
    EXPECT_EQ(bands.KeptCount(), 0u);
  }
}

}  // namespace
