#include "platform/drawing/emf_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/drawing/emf_format.h"
#include "platform/drawing/emf_reader.h"
#include "tests/support/emf_builder.h"

namespace platform {
namespace {

using testsupport::EmfBuilder;
using testsupport::Float32;
using testsupport::Words;

// Records on a device of 96 pixels per inch whose frame is 96 pixels square.
std::string OnAnInchSquare(const EmfBuilder& Records) {
  std::string data = Records.Build();
  for (const auto& [at, value] : {std::pair{32, 2539}, {36, 2539}, {72, 960}, {76, 960}, {80, 254}, {84, 254}})
    for (size_t i = 0; i < 4; ++i)
      data[static_cast<size_t>(at) + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return data;
}

struct TCorner {
  double X = 0, Y = 0;
};

// Where the copy draws the top-left corner of each rectangle: through the
// world transform it last set, the only mapping a copy holds; and the first
// corner of each clip region.
void ReadCopy(const std::string& Copy, std::vector<TCorner>& Rectangles, std::vector<TCorner>& Clips) {
  TEmfReader reader(Copy);
  ASSERT_TRUE(reader.Valid());
  float m[6] = {1, 0, 0, 1, 0, 0};
  TEmfRecord r;
  while (reader.Next(r)) {
    ASSERT_NE(r.Type(), uint32_t{EMR_SETMAPMODE});
    ASSERT_NE(r.Type(), uint32_t{EMR_SETWINDOWEXTEX});
    ASSERT_NE(r.Type(), uint32_t{EMR_SETVIEWPORTORGEX});
    if (r.Type() == EMR_SETWORLDTRANSFORM) {
      for (size_t i = 0; i < 6; ++i) ASSERT_TRUE(r.F32(8 + 4 * i, m[i]));
    }
    TEmfRect rect;
    if (r.Type() == EMR_RECTANGLE && ReadEmfRect(r, 8, rect))
      Rectangles.push_back({rect.Left * m[0] + rect.Top * m[2] + m[4], rect.Left * m[1] + rect.Top * m[3] + m[5]});
    if (r.Type() == EMR_EXTSELECTCLIPRGN && ReadEmfRect(r, 48, rect))
      Clips.push_back({double(rect.Left), double(rect.Top)});
  }
}

// The metafile's inch square is played onto 192 pixels: every place comes
// out twice as far from the corner, its own mapping applied first.
TEST(EmfReplay, TheCopyDrawsInPlainPixelsWhereThePlayedMetafileDrew) {
  const std::string region = Words({48, 5, 32, 1, 1, 16, 10, 10, 20, 20, 10, 10, 20, 20});
  const std::string source = OnAnInchSquare(
      EmfBuilder()
          .Add(EMR_RECTANGLE, Words({10, 20, 30, 40}))
          .Add(EMR_SAVEDC)
          // Tenths of a millimetre, upwards: 10 and 5 millimetres.
          .Add(EMR_SETMAPMODE, Words({MM_LOMETRIC}))
          .Add(EMR_RECTANGLE, Words({100, -50, 200, -100}))
          .Add(EMR_SETMAPMODE, Words({MM_ANISOTROPIC}))
          .Add(EMR_SETWINDOWORGEX, Words({100, 100}))
          .Add(EMR_SETWINDOWEXTEX, Words({10, 10}))
          .Add(EMR_SETVIEWPORTORGEX, Words({5, 5}))
          .Add(EMR_SETVIEWPORTEXTEX, Words({20, 20}))
          .Add(EMR_MODIFYWORLDTRANSFORM,
               Float32(1) + Float32(0) + Float32(0) + Float32(1) + Float32(3) + Float32(0) + Words({2}))
          .Add(EMR_RECTANGLE, Words({110, 110, 120, 120}))
          .Add(EMR_RESTOREDC, Words({-1}))
          .Add(EMR_RECTANGLE, Words({10, 20, 30, 40}))
          .Add(EMR_EXTSELECTCLIPRGN, region));
  const std::string copy = ReplayEnhMetafile(source, 800, 600, {0, 0, 192, 192});
  std::vector<TCorner> rectangles, clips;
  ReadCopy(copy, rectangles, clips);
  const double millimetre = 96 / 25.4 * 2;
  const std::vector<TCorner> expected = {
      {20, 40}, {10 * millimetre, 5 * millimetre}, {(113 - 100) * 2 * 2 + 10, (110 - 100) * 2 * 2 + 10}, {20, 40}};
  ASSERT_EQ(rectangles.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(rectangles[i].X, expected[i].X, 0.01) << i;
    EXPECT_NEAR(rectangles[i].Y, expected[i].Y, 0.01) << i;
  }
  // A clip region, in the device's pixels, is moved as the device is.
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].X, 20);
  EXPECT_EQ(clips[0].Y, 20);

  // The copy is the new picture's size; what is not a metafile plays nothing.
  TEmfReader reader(copy);
  EXPECT_EQ(reader.Header().Bounds.Right, 799);
  EXPECT_EQ(reader.Header().Bounds.Bottom, 599);
  EXPECT_TRUE(ReplayEnhMetafile("not a metafile", 800, 600, {0, 0, 192, 192}).empty());
  // Without a place of its own, the picture keeps its size.
  rectangles.clear();
  ReadCopy(ReplayEnhMetafile(source, 800, 600, {0, 0, 0, 0}), rectangles, clips);
  ASSERT_EQ(rectangles.size(), expected.size());
  EXPECT_NEAR(rectangles[0].X, 10, 0.01);
  EXPECT_NEAR(rectangles[0].Y, 20, 0.01);
}

}  // namespace
}  // namespace platform
