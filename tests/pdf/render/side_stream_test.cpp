// Streams of which a page can use only a known part (an Indexed lookup, a
// glyph map, a colour profile, a function's samples) are decoded only that
// far: a few kilobytes of Flate data that inflate to tens of megabytes cost
// what their use reads, say so, and draw as the part they use says.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "pdf/core/pdf_warnings.h"
#include "pdf/fonts/font_collection.h"
#include "platform/codecs/color_profile.h"
#include "platform/codecs/zlib_codec.h"
#include "tests/pdf/render/allocation_counter.h"
#include "tests/pdf/render/render_fixture.h"
#include "tests/support/color_profiles.h"

using namespace std::string_literals;
using pdf::TPDFWarning;
using pdf::TPDFWarningKind;
using platform::TColor;
using rendertest::PageSpec;
using rendertest::RenderedPage;

namespace {

// What each attacking stream inflates to: far past any use, small enough to
// build quickly.
constexpr size_t kInflated = size_t{16} << 20;
// The memory a page may take while it reads such a stream; decoding it whole
// would take at least kInflated.
constexpr int64_t kMaxPeakBytes = 4 << 20;

constexpr uint8_t kInks[4] = {10, 200, 30, 40};

// Page 1 of the fixtures shows its colour in the square 50 points wide at
// the bottom left.
TColor SquareColour(const RenderedPage& Page) {
  const platform::Bitmap& bitmap = Page.Drawing.Bitmap();
  return bitmap.Pixel(25, bitmap.Height() - 25) & 0xFFFFFFu;
}

TColor Near(TColor Got, TColor Expected) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((Got >> shift) & 255) - int((Expected >> shift) & 255)) > 3) return Got;
  return Expected;
}

// Deflated at zlib's fastest level: the fixtures' megabytes of one byte
// again and again take seconds at the default one.
std::string Deflated(const std::string& Data) {
  return platform::ZlibDeflate(Data, platform::kDeflateFastest).value_or(std::string());
}

struct TCase {
  const char* Name;
  // The bytes the page uses of the stream.
  std::string Used;
  // The page with its stream's data.
  std::function<PageSpec(const std::string& Data)> Page;
  // What the page shows of the used bytes.
  std::function<void(RenderedPage& Page)> Check;
};

PageSpec IndexedPage(const std::string& Lookup) {
  // Entry 0 red, entry 1 blue: a fill, an image and an inline image.
  PageSpec spec;
  spec.Resources = "/ColorSpace << /CS0 10 0 R >> /XObject << /Im0 12 0 R >>";
  spec.Objects[10] = "[/Indexed /DeviceRGB 1 11 0 R]";
  spec.Streams[11] = {"/Filter /FlateDecode", Deflated(Lookup)};
  spec.Streams[12] = {"/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace 10 0 R",
                      "\x01"};
  spec.Content =
      "/CS0 cs 0 sc 0 0 50 50 re f q 50 0 0 50 100 0 cm /Im0 Do Q "
      "q 50 0 0 50 200 0 cm BI /W 1 /H 1 /BPC 8 /CS /CS0 ID \x01 EI Q";
  return spec;
}

void CheckIndexed(RenderedPage& Page) {
  const platform::Bitmap& bitmap = Page.Drawing.Bitmap();
  EXPECT_EQ(SquareColour(Page), platform::RGB(255, 0, 0));
  EXPECT_EQ(bitmap.Pixel(125, bitmap.Height() - 25) & 0xFFFFFFu, platform::RGB(0, 0, 255));
  EXPECT_EQ(bitmap.Pixel(225, bitmap.Height() - 25) & 0xFFFFFFu, platform::RGB(0, 0, 255));
}

PageSpec ProfilePage(const std::string& Profile) {
  PageSpec spec;
  spec.Resources = "/XObject << /Im0 12 0 R >>";
  spec.Streams[11] = {"/N 4 /Filter /FlateDecode", Deflated(Profile)};
  spec.Streams[12] = {
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 11 0 R]",
      std::string(reinterpret_cast<const char*>(kInks), 4)};
  spec.Content = "q 50 0 0 50 0 0 cm /Im0 Do Q";
  return spec;
}

void CheckProfile(RenderedPage& Page) {
  std::string error;
  const auto profile = platform::ColorProfile::Open(testsupport::InstalledProfile("CMYK"), error);
  ASSERT_NE(profile, nullptr) << error;
  uint8_t rgb[3] = {};
  profile->ToRGB(kInks, rgb, 1);
  const TColor expected = platform::RGB(rgb[0], rgb[1], rgb[2]);
  EXPECT_EQ(Near(SquareColour(Page), expected), expected);
}

PageSpec GlyphMapPage(const std::string& Map) {
  PageSpec spec;
  spec.Resources = "/Font << /F1 5 0 R /C1 12 0 R >>";
  spec.Objects[12] =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Comp /Encoding /Identity-H /DescendantFonts [13 0 R] >>";
  spec.Objects[13] =
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Comp /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> /CIDToGIDMap 11 0 R >>";
  spec.Streams[11] = {"/Filter /FlateDecode", Deflated(Map)};
  spec.Content = "BT /C1 12 Tf 72 700 Td <00010002> Tj ET";
  return spec;
}

void CheckGlyphMap(RenderedPage& Page) {
  Page.Fonts.FastGetFontData(12);
  const pdf::TPDFFontCollectionData* font = Page.Fonts.FoundFontData();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GlyphOfCode(1), 7u);
  EXPECT_EQ(font->GlyphOfCode(2), 0u);
}

PageSpec FunctionPage(const std::string& Samples) {
  // Tint 0 white, tint 1 green.
  PageSpec spec;
  spec.Resources = "/ColorSpace << /CS0 [/Separation /Spot /DeviceRGB 11 0 R] >>";
  spec.Streams[11] = {
      "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8 /Filter /FlateDecode",
      Deflated(Samples)};
  spec.Content = "/CS0 cs 1 sc 0 0 50 50 re f";
  return spec;
}

// The messages of the page's filter warnings.
std::string FilterWarnings(const pdf::TPDFDocument& Doc) {
  std::string text;
  for (const TPDFWarning& w : Doc.Warnings().Items())
    if (w.Kind == TPDFWarningKind::wkFilter) text += w.Message + "\n";
  return text;
}

}  // namespace

TEST(SideStream, AStreamThatInflatesPastItsUseIsDecodedOnlyThatFarAndSaysSo) {
  const std::string profile = testsupport::InstalledProfile("CMYK");
  const TCase cases[] = {
      {"Indexed lookup", "\xFF\0\0\0\0\xFF"s, IndexedPage, CheckIndexed},
      {"ICC profile", profile, ProfilePage, CheckProfile},
      {"CIDToGIDMap", "\0\0\0\x07"s + std::string(2 * 65536 - 4, '\0'), GlyphMapPage, CheckGlyphMap},
      {"Function sample table", "\xFF\xFF\xFF\0\xFF\0"s, FunctionPage,
       [](RenderedPage& Page) { EXPECT_EQ(SquareColour(Page), platform::RGB(0, 255, 0)); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Used.empty()) continue;  // no CMYK profile is installed
    // The stream as the page needs it draws what it says, without a word.
    {
      RenderedPage page(c.Page(c.Used), pdf::TPDFRenderDest::rdBitmap);
      c.Check(page);
      EXPECT_EQ(FilterWarnings(*page.Doc), "");
    }
    PageSpec spec = c.Page(c.Used + std::string(kInflated - c.Used.size(), '\x55'));
    std::unique_ptr<RenderedPage> page;
    const int64_t before = rendertest::LiveBytes();
    rendertest::ResetPeakBytes();
    page = std::make_unique<RenderedPage>(spec, pdf::TPDFRenderDest::rdBitmap);
    EXPECT_LT(rendertest::PeakBytes() - before, kMaxPeakBytes);
    c.Check(*page);
    const std::string warnings = FilterWarnings(*page->Doc);
    EXPECT_NE(warnings.find(std::string(c.Name) + " goes on past the " + std::to_string(c.Used.size()) + " bytes"),
              std::string::npos)
        << warnings;
  }
}
