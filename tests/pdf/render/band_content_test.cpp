// A page drawn in bands decodes its content once: every band, and the page
// drawn whole after them, replays the streams the first band decoded, and
// the page's bound on content counts them in each as the first band did.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "pdf/core/content_limits.h"
#include "pdf/core/flate.h"
#include "pdf/render/kept_content.h"
#include "pdf/render/work_budget.h"
#include "tests/pdf/render/render_fixture.h"

using namespace pdf;
using rendertest::ContentCuts;
using rendertest::PageSpec;

namespace {

const char kContent[] = "q 1 0 0 1 0 600 cm /X Do Q q 1 0 0 1 300 600 cm /X Do Q 0 0 100 100 re f";
const char kForm[] = "0 0 50 50 re f";

// A black square in the bottom-left corner, the form's square twice, then a
// Flate stream of blanks past the bound ending in a blue fill of the page,
// which is cut off.
PageSpec BombPage() {
  PageSpec spec;
  spec.Content = kContent;
  spec.PageEntries = "/Contents [4 0 R 10 0 R]";
  spec.Resources = "/XObject << /X 11 0 R >>";
  const std::string bomb = std::string(kMaxContentStreamSize + 4096, ' ') + " 0 0 1 rg 0 0 612 792 re f";
  spec.Streams[10] = {"/Filter /FlateDecode", FlateEncodeString(bomb)};
  spec.Streams[11] = {"/Subtype /Form /BBox [0 0 612 792] /Filter /FlateDecode", FlateEncodeString(kForm)};
  return spec;
}

uint32_t PixelAt(cairo_surface_t* Surface, int32_t X, int32_t Y) {
  cairo_surface_flush(Surface);
  const unsigned char* row = cairo_image_surface_get_data(Surface) +
                             static_cast<ptrdiff_t>(Y) * cairo_image_surface_get_stride(Surface);
  return reinterpret_cast<const uint32_t*>(row)[X] & 0xFFFFFFu;
}

}  // namespace

TEST(BandContent, APageDrawnInBandsDecodesEachStreamOnceAndCountsItInEveryBand) {
  auto doc = rendertest::LoadPage(BombPage());
  TPDFFontCollection fonts;
  TPDFRenderer renderer(&fonts);
  // Every decode of a stream read through a reference passes the decryption hook.
  std::map<int32_t, int> decodes;
  renderer.OnDecrypt = [&](TPDFStream* Stream, TPDFIndRef*) { ++decodes[Stream->IndObjNum()]; };
  TPDFPageDrawing drawing(renderer, TPDFRenderDest::rdBitmap);
  renderer.SetPageDict(doc->PageTree()->ThisPage());
  const size_t pageBytes = std::string(kContent).size() + kMaxContentStreamSize + 2 * std::string(kForm).size();
  // Eight bands of 100 rows, then the page drawn whole (no rows).
  const int32_t rows = 100;
  for (int32_t top = 0; top <= 800; top += rows) {
    SCOPED_TRACE(top);
    const bool whole = top == 800;
    renderer.SetDPI(72);
    drawing.SetBand(whole ? 0 : top, whole ? 0 : rows);
    drawing.Render();
    const TPDFWorkBudget& budget = renderer.WorkBudget();
    EXPECT_EQ(budget.ContentBytes(), pageBytes);
    EXPECT_TRUE(budget.ContentCut());
    EXPECT_FALSE(budget.Spent());
    cairo_surface_t* surface = drawing.Surface();
    ASSERT_NE(surface, nullptr);
    // The blue fill past the bound is never drawn; the squares are, in
    // the bands they lie in.
    const int32_t first = whole ? 0 : top;
    const int32_t last = first + cairo_image_surface_get_height(surface);
    EXPECT_EQ(PixelAt(surface, 500, 0), 0xFFFFFFu);
    if (first <= 170 && 170 < last) {
      EXPECT_EQ(PixelAt(surface, 10, 170 - first), 0u);
      EXPECT_EQ(PixelAt(surface, 310, 170 - first), 0u);
    }
    if (first <= 750 && 750 < last) {
      EXPECT_EQ(PixelAt(surface, 10, 750 - first), 0u);
    }
  }
  // The page's streams and the form's, and any the document added to the page.
  for (const int32_t number : {4, 10, 11}) EXPECT_EQ(decodes[number], 1) << number;
  for (const auto& [number, count] : decodes) EXPECT_EQ(count, 1) << number;
  EXPECT_EQ(ContentCuts(*doc).size(), 1u);
}

TEST(BandContent, AKeptSourceIsReplayedOnlyWhereADecodeWouldGiveTheSameBytes) {
  const TPDFKeptContent::TObjectKey page{3, 0}, source{11, 0};
  const struct {
    const char* Name;
    size_t Before, Bytes;
    bool Cut;
    size_t FindBefore;
    bool Replayed;
  } cases[] = {
      {"same place", 100, 50, false, 100, true},
      {"whole, read later", 100, 50, false, 5000, true},
      {"whole, the bound just holds it", 0, 50, false, kMaxPageContentSize - 50, true},
      {"whole, past the bound", 0, 50, false, kMaxPageContentSize - 49, false},
      {"cut, same place", 100, 50, true, 100, true},
      {"cut, read earlier", 100, 50, true, 0, false},
      {"cut, read later", 100, 50, true, 200, false},
  };
  for (const auto& c : cases) {
    TPDFKeptContent kept;
    kept.KeepFor(page);
    kept.Keep(source, {std::make_shared<const std::string>(c.Bytes, ' '), c.Before, c.Bytes, c.Cut});
    const TPDFKeptContent::TEntry* found = kept.Find(source, c.FindBefore);
    EXPECT_EQ(found != nullptr, c.Replayed) << c.Name;
    // Another page forgets what was kept.
    kept.KeepFor({4, 0});
    EXPECT_EQ(kept.Find(source, c.Before), nullptr) << c.Name;
  }
}

// A parsed object may be freed and another parsed where it lay: what was
// kept is known by object number and generation, never by an address, so
// it is replayed for that object alone.
TEST(BandContent, AKeptSourceIsKnownByItsObjectNumberAndGeneration) {
  const struct {
    const char* Name;
    TPDFKeptContent::TObjectKey Page, Kept, Sought, Again;
    bool Replayed;
  } cases[] = {
      {"the same object", {3, 0}, {11, 0}, {11, 0}, {3, 0}, true},
      {"another number", {3, 0}, {11, 0}, {12, 0}, {3, 0}, false},
      {"another generation", {3, 0}, {11, 0}, {11, 1}, {3, 0}, false},
      {"a source without a number", {3, 0}, {0, 0}, {0, 0}, {3, 0}, false},
      {"a page without a number keeps nothing", {0, 0}, {11, 0}, {11, 0}, {0, 0}, false},
      {"the page's next generation is another page", {3, 0}, {11, 0}, {11, 0}, {3, 1}, false},
  };
  for (const auto& c : cases) {
    TPDFKeptContent kept;
    kept.KeepFor(c.Page);
    kept.Keep(c.Kept, {std::make_shared<const std::string>("0 0 1 1 re f"), 0, 12, false});
    kept.KeepFor(c.Again);
    const TPDFKeptContent::TEntry* found = kept.Find(c.Sought, 0);
    EXPECT_EQ(found != nullptr, c.Replayed) << c.Name;
    if (found != nullptr) {
      EXPECT_EQ(*found->Content, "0 0 1 1 re f") << c.Name;
    }
  }
}
