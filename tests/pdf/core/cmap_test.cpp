// The in-memory code map and its packed form.
#include "pdf/core/cmap.h"

#include <gtest/gtest.h>

#include "tests/support/bytes.h"

using namespace pdf;
using testsupport::Bytes;

namespace {

TRaderiPDFLibraryCMap Reload(const TRaderiPDFLibraryCMap& CMap) {
  platform::TMemoryStream stream;
  CMap.SaveToStream(stream);
  // Saving leaves the position at the end of the stream, so without this the load would find
  // nothing to read.
  stream.SetPosition(0);
  TRaderiPDFLibraryCMap loaded;
  loaded.LoadFromStream(stream);
  return loaded;
}

// Inside this function Bytes is the argument and hides the test helper of the same name.
TRaderiPDFLibraryCMap LoadPacked(const std::string& Bytes) {
  platform::TMemoryStream stream;
  stream.LoadFromString(Bytes);
  TRaderiPDFLibraryCMap cmap;
  cmap.LoadFromStream(stream);
  return cmap;
}

}  // namespace

// Mappings are grouped by input size and target size together, so six of them give four sections:
// 1 to 2 bytes, 2 to 2, 2 to 4 and 4 to 1.
TEST(CMapTest, PackedRoundTripKeepsSectionsForInputSizes124) {
  TRaderiPDFLibraryCMap cmap;
  cmap.AddMapping(1, 0x41, Bytes({0, 0x41}));
  cmap.AddMapping(1, 0x20, Bytes({0, 0x20}));
  cmap.AddMapping(2, 0x8140, Bytes({0x30, 0x00}));
  cmap.AddMapping(2, 0x0102, Bytes({0xD8, 0x35, 0xDC, 0x00}));
  // These codes need more than 16 bits, and the larger is added first, so a packed form with
  // narrower inputs would fail here.
  cmap.AddMapping(4, 0xFFFFFFF0, Bytes({1}));
  cmap.AddMapping(4, 0x00010000, Bytes({2}));
  ASSERT_EQ(cmap.Sections().size(), 4u);

  TRaderiPDFLibraryCMap loaded = Reload(cmap);
  ASSERT_EQ(loaded.Sections().size(), cmap.Sections().size());
  for (size_t i = 0; i < cmap.Sections().size(); ++i) {
    EXPECT_EQ(loaded.Sections()[i].InputSize, cmap.Sections()[i].InputSize);
    EXPECT_EQ(loaded.Sections()[i].TargetSize, cmap.Sections()[i].TargetSize);
    EXPECT_EQ(loaded.Sections()[i].Inputs, cmap.Sections()[i].Inputs);
    EXPECT_EQ(loaded.Sections()[i].Targets, cmap.Sections()[i].Targets);
  }
  // 0x41 was added before 0x20; inputs are kept in ascending order whatever the order of adding.
  EXPECT_EQ(loaded.Sections()[0].Inputs, (std::vector<uint32_t>{0x20, 0x41}));
  EXPECT_EQ(loaded.GetMappingToWideString(2, 0x0102), u"\U0001D400");
  EXPECT_EQ(loaded.GetMappingToWord(4, 0xFFFFFFF0), 1);
}

TEST(CMapTest, LookupsByTargetSize) {
  TRaderiPDFLibraryCMap cmap;
  cmap.AddMapping(1, 5, Bytes({0x41}));
  cmap.AddMapping(2, 5, Bytes({0x30, 0x42}));
  cmap.AddMapping(2, 6, Bytes({0x30, 0x42, 0x99}));
  // A one-byte target is taken as a code unit by itself, while longer targets are read as UTF-16
  // with the high byte first.
  EXPECT_EQ(cmap.GetMappingToWideString(1, 5), u"A");
  EXPECT_EQ(cmap.GetMappingToWideString(2, 5), u"\u3042");
  EXPECT_EQ(cmap.GetMappingToWideString(2, 6), u"\u3042\u9900");  // an odd last byte is a high byte
  EXPECT_EQ(cmap.GetMappingToWord(1, 5), 0x41);
  EXPECT_EQ(cmap.GetMappingToWord(2, 5), 0x3042);
  EXPECT_EQ(cmap.GetMappingToWord(2, 6), 0);     // neither 1 nor 2 bytes
  EXPECT_EQ(cmap.GetMappingToWord(0, 5), 0x41);  // any input size: the first section
  // A word lookup gives 0 for a missing code as well as for an unsuitable target, so ContainsCode
  // is what tells a miss apart.
  EXPECT_EQ(cmap.GetMappingToWord(2, 7), 0);
  EXPECT_TRUE(cmap.GetMappingToWideString(2, 7).empty());
  EXPECT_FALSE(cmap.ContainsCode(4, 5));
}

TEST(CMapTest, EqualInputsKeepTheFirstTarget) {
  TRaderiPDFLibraryCMapSection section;
  section.InputSize = 2;
  section.TargetSize = 2;
  section.AddMapping(9, Bytes({0, 1}));
  section.AddMapping(3, Bytes({0, 2}));
  section.AddMapping(9, Bytes({0, 3}));
  section.AddMapping(4, Bytes({7}));  // short: padded
  // The second 9 is placed behind the first one, and a lookup returns the earlier target, 1 rather
  // than 3.
  EXPECT_EQ(section.Inputs, (std::vector<uint32_t>{3, 4, 9, 9}));
  EXPECT_EQ(section.GetMappingToWord(9), 1);
  // Padding goes on the right, so the single byte 7 becomes the high byte: 0x0700, not 0x0007.
  EXPECT_EQ(section.GetMappingToWord(4), 0x0700);
  // The target starts out filled to show that a failed lookup clears it.
  RADOByteArray target = "x";
  section.GetMappingToByteArray(5, target);
  EXPECT_TRUE(target.empty());
}

TEST(CMapTest, ByteArrayFallsBackToCodeThirtyTwo) {
  TRaderiPDFLibraryCMap cmap;
  cmap.AddMapping(1, 32, Bytes({0, 0x20}));
  RADOByteArray target;
  // 0x99 is not mapped, so the answer is the target of code 32 with the same input size. With
  // two-byte codes there is no such entry and the call returns false.
  EXPECT_TRUE(cmap.GetMappingToByteArray(1, 0x99, target));
  EXPECT_EQ(target, Bytes({0, 0x20}));
  EXPECT_FALSE(cmap.GetMappingToByteArray(2, 0x99, target));
}

// An identity map returns the code's own two bytes, high byte first, without any mapping having
// been added. It yields no Unicode text, because the bytes say nothing about characters.
TEST(CMapTest, IdentityMapAnswersTwoByteCodes) {
  TRaderiPDFLibraryCMap cmap;
  cmap.SetIdentityMapping();
  RADOByteArray target;
  EXPECT_FALSE(cmap.GetMappingToByteArray(1, 0x41, target));
  EXPECT_TRUE(cmap.GetMappingToByteArray(2, 0x0102, target));
  EXPECT_EQ(target, Bytes({1, 2}));
  EXPECT_TRUE(cmap.ContainsCode(2, 0xFFFF));
  EXPECT_TRUE(cmap.GetMappingToWideString(2, 0x0102).empty());
}

TEST(CMapTest, MalformedPackedDataGivesEmptySections) {
  // Section count far beyond the data; one header with an input size of 5
  // (left empty, the next header follows it); one section cut short.
  std::string data = Bytes({0xFF, 0xFF, 0xFF, 0x7F});
  // A header is three 32-bit numbers, low byte first: input size, target size and count.
  data += Bytes({5, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0});
  // Two mappings of one input byte and two target bytes would take six bytes, but only four
  // follow. The whole section stays empty rather than keeping a first mapping.
  data += Bytes({1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0x20, 0x01, 0, 0x41});
  TRaderiPDFLibraryCMap cmap = LoadPacked(data);
  ASSERT_EQ(cmap.Sections().size(), 2u);
  EXPECT_EQ(cmap.Sections()[0].InputSize, 5u);
  EXPECT_TRUE(cmap.Sections()[0].Inputs.empty());
  EXPECT_TRUE(cmap.Sections()[1].Inputs.empty());
  EXPECT_TRUE(cmap.Sections()[1].Targets.empty());
  EXPECT_FALSE(cmap.ContainsCode(1, 0x20));

  // A count above the packed limit is not trusted either.
  TRaderiPDFLibraryCMap huge = LoadPacked(Bytes({1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0}));
  // The count bytes 0, 0, 1, 0 read low byte first make 65536.
  ASSERT_EQ(huge.Sections().size(), 1u);
  EXPECT_TRUE(huge.Sections()[0].Inputs.empty());
  EXPECT_TRUE(LoadPacked("").Sections().empty());
}
