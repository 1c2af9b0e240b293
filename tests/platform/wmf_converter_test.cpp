// Windows metafiles converted to enhanced ones: what the Windows metafile
// recorder writes comes back as the records that draw the same, objects keep
// their indexes, and damaged files never read outside their data.
#include "platform/drawing/wmf_converter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing/emf_format.h"
#include "platform/drawing/emf_reader.h"
#include "platform/drawing/gdi_shapes.h"
#include "platform/drawing/metafile.h"
#include "platform/drawing/wmf_format.h"
#include "tests/support/emf_builder.h"
#include "tests/support/wmf_builder.h"

namespace {

using namespace platform;
using testsupport::Shorts;
using testsupport::WmfBuilder;

// Views into Emf, which must outlive them.
std::vector<TEmfRecord> Walk(const std::string& Emf) {
  std::vector<TEmfRecord> out;
  TEmfReader reader(Emf);
  TEmfRecord r;
  while (reader.Next(r)) out.push_back(r);
  return out;
}

std::vector<TEmfRecord> OfType(const std::vector<TEmfRecord>& All, uint32_t Type) {
  std::vector<TEmfRecord> out;
  for (const TEmfRecord& r : All)
    if (r.Type() == Type) out.push_back(r);
  return out;
}

int32_t I32(const TEmfRecord& R, size_t At) {
  int32_t v = 0;
  EXPECT_TRUE(R.I32(At, v));
  return v;
}

// Text, a shape and a picture on a Windows metafile canvas of 200 x 100 pixels.
std::string RecordedWmf() {
  TMetafile metafile;
  metafile.SetEnhanced(false);
  metafile.SetWidth(200);
  metafile.SetHeight(100);
  {
    TMetafileCanvas canvas(metafile);
    canvas.Font.Name = "Arial";
    canvas.TextOut(20, 10, u"Hi");
    canvas.Brush = {RGB(0, 128, 0), TBrushStyle::bsSolid};
    Rectangle(canvas.Handle(), 10, 40, 60, 90);
    Bitmap picture;
    std::string error;
    picture.SetSize(2, 2, TPixelFormat::pf24bit, error);
    canvas.StretchDraw({100, 20, 180, 60}, picture);
  }
  return metafile.Data();
}

TEST(WmfConverter, WhatTheRecorderWritesComesBack) {
  const std::string emf = WmfToEmf(RecordedWmf());
  const TEmfReader reader(emf);
  ASSERT_TRUE(reader.Valid());
  // 200 x 100 pixels on a device of 96 pixels per inch.
  EXPECT_EQ(reader.Header().Bounds.Right, 199);
  EXPECT_EQ(reader.Header().Bounds.Bottom, 99);
  EXPECT_EQ(int64_t{reader.Header().DeviceWidth} * 254, int64_t{reader.Header().DeviceMillimetresX} * 960);
  const std::vector<TEmfRecord> all = Walk(emf);
  // The placeable header's box in sixteenths of a pixel onto 200 x 100 pixels.
  const auto extents = OfType(all, EMR_SETWINDOWEXTEX);
  ASSERT_FALSE(extents.empty());
  EXPECT_EQ(I32(extents[0], 8), 3200);
  EXPECT_EQ(I32(extents[0], 12), 1600);
  const auto texts = OfType(all, EMR_EXTTEXTOUTW);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(I32(texts[0], 36), 20 * 16);
  EXPECT_EQ(texts[0].Slice(76, 4), testsupport::Utf16(u"Hi"));
  EXPECT_EQ(OfType(all, EMR_EXTCREATEFONTINDIRECTW).size(), 1u);
  EXPECT_EQ(OfType(all, EMR_POLYPOLYGON16).size(), 1u) << "the rectangle's inside";
  const auto pictures = OfType(all, EMR_STRETCHDIBITS);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(I32(pictures[0], 24), 100 * 16);
  EXPECT_EQ(I32(pictures[0], 72), 80 * 16);
  uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
  pictures[0].U32(48, offBmi), pictures[0].U32(52, cbBmi), pictures[0].U32(56, offBits), pictures[0].U32(60, cbBits);
  TEmfDib dib;
  EXPECT_TRUE(ReadEmfDib(pictures[0], offBmi, cbBmi, offBits, cbBits, dib));
  EXPECT_EQ(dib.Width, 2);
}

// A region has no enhanced record, yet it takes an index: the pen made after
// it is selected by the index that follows.
TEST(WmfConverter, ObjectsKeepTheirIndexes) {
  const std::string wmf = WmfBuilder()
                              .Add(META_CREATEREGION, std::string(22, '\0'))
                              .Add(META_CREATEPENINDIRECT, Shorts({0, 1, 0, 0xFF, 0}))
                              .Add(META_SELECTOBJECT, Shorts({0}))
                              .Add(META_SELECTOBJECT, Shorts({1}))
                              .Add(META_DELETEOBJECT, Shorts({0}))
                              .Add(META_CREATEBRUSHINDIRECT, Shorts({0, 0xFF, 0, 0}))
                              .Build();
  const std::string emf = WmfToEmf(wmf, 50, 50);
  const std::vector<TEmfRecord> all = Walk(emf);
  const auto pens = OfType(all, EMR_CREATEPEN);
  const auto selections = OfType(all, EMR_SELECTOBJECT);
  const auto brushes = OfType(all, EMR_CREATEBRUSHINDIRECT);
  ASSERT_EQ(pens.size(), 1u);
  EXPECT_EQ(I32(pens[0], 8), 2);
  ASSERT_EQ(selections.size(), 1u) << "selecting a region changes no drawing object";
  EXPECT_EQ(I32(selections[0], 8), 2);
  ASSERT_EQ(brushes.size(), 1u);
  EXPECT_EQ(I32(brushes[0], 8), 1) << "the freed index is taken again";
  EXPECT_EQ(OfType(all, EMR_CREATEPALETTE).size(), 1u);
}

// Truncated and damaged files, and records that claim more than they hold,
// convert to what fits, and what is made reads as a whole enhanced metafile.
TEST(WmfConverter, DamagedFilesStayInsideTheirData) {
  const std::string good = RecordedWmf();
  const auto check = [](const std::string& Wmf) {
    const std::string emf = WmfToEmf(Wmf);
    if (emf.empty()) return;
    const TEmfReader reader(emf);
    ASSERT_TRUE(reader.Valid());
    const std::vector<TEmfRecord> all = Walk(emf);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().Type(), EMR_EOF);
  };
  for (size_t size = 0; size < good.size(); size += 7) check(good.substr(0, size));
  uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    std::string bad = good;
    for (int flip = 0; flip < 4; ++flip) {
      seed = seed * 1103515245 + 12345;
      bad[(seed >> 8) % bad.size()] = static_cast<char>(seed >> 24);
    }
    check(bad);
  }
  const std::string claims = WmfBuilder()
                                 .Add(META_POLYGON, Shorts({0x7FFF, 1, 2}))
                                 .Add(META_POLYPOLYGON, Shorts({2, 0x7FFF, 0x7FFF}))
                                 .Add(META_EXTTEXTOUT, Shorts({0, 0, 0x7FFF, 0}) + "ab")
                                 .Add(META_STRETCHDIB, Shorts({0x20, 0xCC, 0, 1, 1, 0, 0, 1, 1, 0, 0}) + "short")
                                 .Build();
  const std::string emf = WmfToEmf(claims, 10, 10);
  const std::vector<TEmfRecord> all = Walk(emf);
  ASSERT_EQ(all.size(), 2u) << "header and end of file alone";
  EXPECT_TRUE(WmfToEmf("not a metafile at all").empty());
}

}  // namespace
