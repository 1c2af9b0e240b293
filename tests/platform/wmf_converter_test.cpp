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
  std::vector<TEmfRecord> Out;
  TEmfReader Reader(Emf);
  TEmfRecord R;
  while (Reader.Next(R)) Out.push_back(R);
  return Out;
}

std::vector<TEmfRecord> OfType(const std::vector<TEmfRecord>& All, uint32_t Type) {
  std::vector<TEmfRecord> Out;
  for (const TEmfRecord& R : All)
    if (R.Type() == Type) Out.push_back(R);
  return Out;
}

int32_t I32(const TEmfRecord& R, size_t At) {
  int32_t V = 0;
  EXPECT_TRUE(R.I32(At, V));
  return V;
}

// Text, a shape and a picture on a Windows metafile canvas of 200 x 100 pixels.
std::string RecordedWmf() {
  TMetafile Metafile;
  Metafile.SetEnhanced(false);
  Metafile.SetWidth(200);
  Metafile.SetHeight(100);
  {
    TMetafileCanvas Canvas(Metafile);
    Canvas.Font.Name = "Arial";
    Canvas.TextOut(20, 10, u"Hi");
    Canvas.Brush = {RGB(0, 128, 0), TBrushStyle::bsSolid};
    Rectangle(Canvas.Handle(), 10, 40, 60, 90);
    Bitmap Picture;
    std::string Error;
    Picture.SetSize(2, 2, TPixelFormat::pf24bit, Error);
    Canvas.StretchDraw({100, 20, 180, 60}, Picture);
  }
  return Metafile.Data();
}

TEST(WmfConverter, WhatTheRecorderWritesComesBack) {
  const std::string Emf = WmfToEmf(RecordedWmf());
  const TEmfReader Reader(Emf);
  ASSERT_TRUE(Reader.Valid());
  // 200 x 100 pixels on a device of 96 pixels per inch.
  EXPECT_EQ(Reader.Header().Bounds.Right, 199);
  EXPECT_EQ(Reader.Header().Bounds.Bottom, 99);
  EXPECT_EQ(int64_t{Reader.Header().DeviceWidth} * 254, int64_t{Reader.Header().DeviceMillimetresX} * 960);
  const std::vector<TEmfRecord> All = Walk(Emf);
  // The placeable header's box in sixteenths of a pixel onto 200 x 100 pixels.
  const auto Extents = OfType(All, EMR_SETWINDOWEXTEX);
  ASSERT_FALSE(Extents.empty());
  EXPECT_EQ(I32(Extents[0], 8), 3200);
  EXPECT_EQ(I32(Extents[0], 12), 1600);
  const auto Texts = OfType(All, EMR_EXTTEXTOUTW);
  ASSERT_EQ(Texts.size(), 1u);
  EXPECT_EQ(I32(Texts[0], 36), 20 * 16);
  EXPECT_EQ(Texts[0].Slice(76, 4), testsupport::Utf16(u"Hi"));
  EXPECT_EQ(OfType(All, EMR_EXTCREATEFONTINDIRECTW).size(), 1u);
  EXPECT_EQ(OfType(All, EMR_POLYPOLYGON16).size(), 1u) << "the rectangle's inside";
  const auto Pictures = OfType(All, EMR_STRETCHDIBITS);
  ASSERT_EQ(Pictures.size(), 1u);
  EXPECT_EQ(I32(Pictures[0], 24), 100 * 16);
  EXPECT_EQ(I32(Pictures[0], 72), 80 * 16);
  uint32_t OffBmi = 0, CbBmi = 0, OffBits = 0, CbBits = 0;
  Pictures[0].U32(48, OffBmi), Pictures[0].U32(52, CbBmi), Pictures[0].U32(56, OffBits), Pictures[0].U32(60, CbBits);
  TEmfDib Dib;
  EXPECT_TRUE(ReadEmfDib(Pictures[0], OffBmi, CbBmi, OffBits, CbBits, Dib));
  EXPECT_EQ(Dib.Width, 2);
}

// A region has no enhanced record, yet it takes an index: the pen made after
// it is selected by the index that follows.
TEST(WmfConverter, ObjectsKeepTheirIndexes) {
  const std::string Wmf = WmfBuilder()
                              .Add(META_CREATEREGION, std::string(22, '\0'))
                              .Add(META_CREATEPENINDIRECT, Shorts({0, 1, 0, 0xFF, 0}))
                              .Add(META_SELECTOBJECT, Shorts({0}))
                              .Add(META_SELECTOBJECT, Shorts({1}))
                              .Add(META_DELETEOBJECT, Shorts({0}))
                              .Add(META_CREATEBRUSHINDIRECT, Shorts({0, 0xFF, 0, 0}))
                              .Build();
  const std::string Emf = WmfToEmf(Wmf, 50, 50);
  const std::vector<TEmfRecord> All = Walk(Emf);
  const auto Pens = OfType(All, EMR_CREATEPEN);
  const auto Selections = OfType(All, EMR_SELECTOBJECT);
  const auto Brushes = OfType(All, EMR_CREATEBRUSHINDIRECT);
  ASSERT_EQ(Pens.size(), 1u);
  EXPECT_EQ(I32(Pens[0], 8), 2);
  ASSERT_EQ(Selections.size(), 1u) << "selecting a region changes no drawing object";
  EXPECT_EQ(I32(Selections[0], 8), 2);
  ASSERT_EQ(Brushes.size(), 1u);
  EXPECT_EQ(I32(Brushes[0], 8), 1) << "the freed index is taken again";
  EXPECT_EQ(OfType(All, EMR_CREATEPALETTE).size(), 1u);
}

// Truncated and damaged files, and records that claim more than they hold,
// convert to what fits, and what is made reads as a whole enhanced metafile.
TEST(WmfConverter, DamagedFilesStayInsideTheirData) {
  const std::string Good = RecordedWmf();
  const auto Check = [](const std::string& Wmf) {
    const std::string Emf = WmfToEmf(Wmf);
    if (Emf.empty()) return;
    const TEmfReader Reader(Emf);
    ASSERT_TRUE(Reader.Valid());
    const std::vector<TEmfRecord> All = Walk(Emf);
    ASSERT_FALSE(All.empty());
    EXPECT_EQ(All.back().Type(), EMR_EOF);
  };
  for (size_t Size = 0; Size < Good.size(); Size += 7) Check(Good.substr(0, Size));
  uint32_t Seed = 12345;
  for (int Round = 0; Round < 300; ++Round) {
    std::string Bad = Good;
    for (int Flip = 0; Flip < 4; ++Flip) {
      Seed = Seed * 1103515245 + 12345;
      Bad[(Seed >> 8) % Bad.size()] = static_cast<char>(Seed >> 24);
    }
    Check(Bad);
  }
  const std::string Claims = WmfBuilder()
                                 .Add(META_POLYGON, Shorts({0x7FFF, 1, 2}))
                                 .Add(META_POLYPOLYGON, Shorts({2, 0x7FFF, 0x7FFF}))
                                 .Add(META_EXTTEXTOUT, Shorts({0, 0, 0x7FFF, 0}) + "ab")
                                 .Add(META_STRETCHDIB, Shorts({0x20, 0xCC, 0, 1, 1, 0, 0, 1, 1, 0, 0}) + "short")
                                 .Build();
  const std::string Emf = WmfToEmf(Claims, 10, 10);
  const std::vector<TEmfRecord> All = Walk(Emf);
  ASSERT_EQ(All.size(), 2u) << "header and end of file alone";
  EXPECT_TRUE(WmfToEmf("not a metafile at all").empty());
}

}  // namespace
