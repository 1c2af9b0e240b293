/*
 * Checks how TPDFTrueTypeParser reads a font, using small fonts made in memory so that the
 * expected numbers follow from the test's own input. A TrueTypeBuilder holds glyphs, widths and
 * character maps, or raw bytes for a whole table; Build turns it into a font, and Load parses that
 * into a new parser whose accessors are then compared. A change to the builder therefore counts
 * only from the next Build. Damaged fonts are expected to give zeros, empty results or fixed
 * defaults.
 */
#include "pdf/fonts/truetype_parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bytes.h"
#include "tests/support/truetype_builder.h"

using namespace pdf;
using testsupport::Bytes;
using testsupport::Polygon;
using testsupport::TrueTypeBuilder;
using testsupport::TTCmap;
using testsupport::TTGlyph;

namespace {

// High byte first, as TrueType stores its numbers. Negative words are masked by the caller: -3 &
// 0xFFFF is 0xFFFD and gives the bytes FF FD.
std::string U16(int V) { return Bytes({V >> 8, V}); }

// The glyphs differ in point count (none, three, four) and in width, so a test can tell from
// either which one it was given. Many expectations below rest on these numbers.
TrueTypeBuilder ThreeSquares() {
  TrueTypeBuilder b;
  b.Glyphs = {TTGlyph{}, Polygon({{0, 0}, {0, 10}, {10, 10}}), Polygon({{5, 5}, {5, 50}, {50, 50}, {50, 5}})};
  b.AdvanceWidths = {500, 600, 700};
  return b;
}

TPDFTrueTypeParser Load(const std::string& Font) {
  TPDFTrueTypeParser p;
  p.LoadFromString(Font);
  return p;
}

// A post table header of the given version, without names.
std::string PostHeader(uint32_t Version) {
  // The version is a 16.16 number written as two words, so 0x00025000 becomes 0002 5000. With the
  // 28 zero bytes the header has its full 32 bytes, and names or indexes can follow directly.
  std::string s = U16(static_cast<int>(Version >> 16)) + U16(static_cast<int>(Version & 0xFFFF));
  return s + std::string(28, '\0');
}

}  // namespace

TEST(TrueTypeParser, ReadsDirectoryOutlinesAndMetrics) {
  TrueTypeBuilder b = ThreeSquares();
  b.UnitsPerEm = 2000;
  const TPDFTrueTypeParser p = Load(b.Build());
  EXPECT_DOUBLE_EQ(1.0, p.OffsetTable().snftVersion);
  EXPECT_EQ(3, p.GlyphCount());
  EXPECT_EQ(2000, p.GetHeadTable().unitsPerEm);
  EXPECT_EQ(400, p.hheaTable().Ascender);  // 800 * 1000 / 2000
  // Scaled to 1000 units per em like the ascender: -200 * 1000 / 2000.
  EXPECT_EQ(-100, p.hheaTable().Descender);

  const TPDFTTglyfTable g = p.GetGlyphData(2);
  ASSERT_EQ(1, g.numberOfContours);
  ASSERT_EQ(4u, g.Points.size());
  // Points hold absolute positions, although the font stores each as a distance from the one
  // before.
  EXPECT_EQ(50, g.Points[2].X);
  EXPECT_EQ(50, g.Points[2].Y);
  EXPECT_EQ(5, g.Points[3].Y);
  EXPECT_EQ(std::vector<uint16_t>{3}, g.endPtsOfContours);
  EXPECT_EQ(0, p.GetGlyphData(0).numberOfContours);
  // One past the last glyph, and below it a negative index: both answer like an empty glyph.
  EXPECT_EQ(0, p.GetGlyphData(3).numberOfContours);
  EXPECT_EQ(0, p.GetGlyphData(-1).numberOfContours);

  TPDFTTOutlineMetrics metrics;
  p.ReadMetrics(metrics);
  EXPECT_EQ(-100, metrics.otmrcFontBox.Left);
  EXPECT_EQ(-200, metrics.otmrcFontBox.Bottom);
  EXPECT_EQ(800, metrics.otmrcFontBox.Top);
  EXPECT_EQ(400, metrics.otmAscent);
}

TEST(TrueTypeParser, EqualLocaEntriesMakeAnEmptyGlyph) {
  TrueTypeBuilder b = ThreeSquares();
  // Glyph 1 starts where glyph 2 starts.
  std::string loca;
  // Four-byte offsets, high word first, one more than there are glyphs. A glyph's length is the
  // next offset minus its own: glyph 1 has 40 - 40 = 0 bytes, glyph 2 has 80 - 40.
  for (uint32_t v : {0u, 40u, 40u, 80u}) loca += U16(static_cast<int>(v >> 16)) + U16(static_cast<int>(v));
  b.ReplaceTables["loca"] = loca;
  const TPDFTrueTypeParser p = Load(b.Build());
  const TPDFTTglyfTable g = p.GetGlyphData(1);
  EXPECT_EQ(0, g.numberOfContours);
  EXPECT_TRUE(g.Points.empty());
}

TEST(TrueTypeParser, RepeatedFlagsAndShortCoordinates) {
  TrueTypeBuilder b;
  // One contour of three points: one flag byte (on curve, x and y short and
  // positive, repeat) with repeat count 2; deltas x 1, 2, 3 and y 4, 5, 6.
  const int flag = 1 | 2 | 4 | 8 | 16 | 32;
  TTGlyph g;
  // One contour, eight bytes of bounding box, 2 as the index of the last point (so three points),
  // no instructions, then the flags, the x distances and the y distances.
  g.Raw = U16(1) + std::string(8, '\0') + U16(2) + U16(0) + Bytes({flag, 2, 1, 2, 3, 4, 5, 6});
  b.Glyphs = {TTGlyph{}, g};
  const TPDFTTglyfTable got = Load(b.Build()).GetGlyphData(1);
  ASSERT_EQ(3u, got.Points.size());
  // The repeated flag is unpacked to one for each point.
  EXPECT_EQ((std::vector<uint8_t>(3, flag)), got.Flags);
  // 1 + 2 + 3; y below is 4 + 5 + 6.
  EXPECT_EQ(6, got.Points[2].X);
  EXPECT_EQ(15, got.Points[2].Y);

  // Short deltas without the positive bit go down; a word delta may be negative.
  g.Raw = U16(1) + std::string(8, '\0') + U16(1) + U16(0) + Bytes({1 | 2, 1 | 16 | 32}) + Bytes({7}) + U16(-3 & 0xFFFF);
  b.Glyphs[1] = g;
  // Bits 16 and 32 mean "positive" beside a short distance, but "same as before" without one. The
  // second point therefore takes no coordinate bytes, and the first reads the byte 7 as -7 and the
  // word 0xFFFD as -3.
  const TPDFTTglyfTable down = Load(b.Build()).GetGlyphData(1);
  ASSERT_EQ(2u, down.Points.size());
  EXPECT_EQ(-7, down.Points[0].X);
  EXPECT_EQ(-7, down.Points[1].X);  // x repeats
  EXPECT_EQ(-3, down.Points[0].Y);
  EXPECT_EQ(-3, down.Points[1].Y);  // y repeats
}

TEST(TrueTypeParser, CompositeComponentsAndScales) {
  TrueTypeBuilder b = ThreeSquares();
  TTGlyph c;
  // Each component gives its glyph, two offsets, flags and scales. Flag 8 announces one scale for
  // both axes, 64 one for each axis, and 128 a full two-by-two matrix.
  c.Components = {{1, 10, -20, 8, {0.5}}, {2, 0, 0, 64, {1.5, -1.0}}, {1, 3, 4, 128, {0.5, 0.25, -0.25, 1.5}}};
  b.Glyphs.push_back(c);
  const TPDFTTglyfTable g = Load(b.Build()).GetGlyphData(3);
  // A composite reports no contours, so callers must look at Composites to tell it from an empty
  // glyph.
  EXPECT_EQ(0, g.numberOfContours);
  ASSERT_EQ(3u, g.Composites.size());
  EXPECT_EQ(1, g.Composites[0].glyphIndex);
  EXPECT_EQ(10, g.Composites[0].argument1);
  EXPECT_EQ(-20, g.Composites[0].argument2);
  EXPECT_DOUBLE_EQ(0.5, g.Composites[0].xscale);
  EXPECT_DOUBLE_EQ(0.5, g.Composites[0].yscale);
  EXPECT_DOUBLE_EQ(1.5, g.Composites[1].xscale);
  EXPECT_DOUBLE_EQ(-1.0, g.Composites[1].yscale);
  EXPECT_DOUBLE_EQ(0.25, g.Composites[2].scale01);
  EXPECT_DOUBLE_EQ(-0.25, g.Composites[2].scale10);
  EXPECT_DOUBLE_EQ(1.5, g.Composites[2].yscale);
}

TEST(TrueTypeParser, PostNamesOfEachVersion) {
  TrueTypeBuilder b = ThreeSquares();
  b.Glyphs.push_back(TTGlyph{});  // four glyphs
  // Version 2.0: indexes 0, 3, 258, 259 and two strings.
  b.ReplaceTables["post"] = PostHeader(0x00020000) + U16(4) + U16(0) + U16(3) + U16(258) + U16(259) + Bytes({3}) +
                            "foo" + Bytes({6}) + "barbaz";
  // Indexes below 258 are standard Macintosh names, so 3 is "space". From 258 on they count the
  // font's own strings: 258 is "foo" and 259 "barbaz".
  TPDFTrueTypeParser p = Load(b.Build());
  EXPECT_EQ((std::vector<std::string_view>{".notdef", "space", "foo", "barbaz"}), p.postTable().GlyphNames);
  EXPECT_EQ(3, p.HasPostName("barbaz"));
  // Names must match whole: "bar" is only the start of "barbaz".
  EXPECT_EQ(-1, p.HasPostName("bar"));
  EXPECT_EQ(-1, p.HasPostName(""));
  // The names are views of the parser's bytes: a parser moved out of one
  // that is then freed still has them.
  auto source = std::make_unique<TPDFTrueTypeParser>(Load(b.Build()));
  const TPDFTrueTypeParser moved = std::move(*source);
  source.reset();
  EXPECT_EQ("barbaz", moved.postTable().GlyphNames[3]);
  EXPECT_EQ(2, moved.HasPostName("foo"));

  // Version 1.0 stores no names: glyph i takes standard name i, and the list ends with the font's
  // four glyphs.
  b.ReplaceTables["post"] = PostHeader(0x00010000);
  p = Load(b.Build());
  EXPECT_EQ((std::vector<std::string_view>{".notdef", ".null", "nonmarkingreturn", "space"}), p.postTable().GlyphNames);

  // Version 2.5: glyph i takes standard name i + offset when that is 1..257.
  b.ReplaceTables["post"] = PostHeader(0x00025000) + U16(4) + Bytes({0, 35, -1, -3});
  // Glyph 1 takes name 1 + 35 = 36, "A", and glyph 2 takes 2 - 1 = 1, ".null". Glyphs 0 and 3 both
  // come to 0, outside the range, and stay unnamed.
  p = Load(b.Build());
  EXPECT_EQ((std::vector<std::string_view>{"", "A", ".null", ""}), p.postTable().GlyphNames);

  b.ReplaceTables["post"] = PostHeader(0x00030000);
  // Version 3.0 says that the font carries no glyph names.
  EXPECT_EQ(0, Load(b.Build()).PostCount());
  // The last of the 258 standard names; the index after it answers with an empty name.
  EXPECT_EQ("dcroat", StandardMacGlyphName(257));
  EXPECT_EQ("", StandardMacGlyphName(258));
}

TEST(TrueTypeParser, CharacterMapsOfFormats046) {
  TrueTypeBuilder b = ThreeSquares();
  b.Cmaps = {TTCmap{1, 0, 0, {{65, 1}, {66, 2}}}, TTCmap{3, 1, 4, {{0x41, 1}, {0x42, 2}, {0x20AC, 2}}},
             TTCmap{3, 0, 6, {{0xF041, 2}, {0xF043, 1}}}, TTCmap{3, 1, 4, {{0x43, 2}}}};
  const TPDFTrueTypeParser p = Load(b.Build());
  ASSERT_EQ(4u, p.cmapTable().encodingRecords.size());
  // Findcmap gives the position of the record, for use with Getcmap, and -1 when there is none.
  EXPECT_EQ(3, p.Findcmap(3, 1));  // the last of the two
  EXPECT_EQ(0, p.Findcmap(1, 0));
  EXPECT_EQ(-1, p.Findcmap(3, 10));

  const TPDFTTEncodingRecord& mac = p.Getcmap(0);
  EXPECT_EQ(0, mac.format);
  // Format 0 covers all 256 byte values, so codes without a glyph are listed too, with glyph 0.
  ASSERT_EQ(256u, mac.Codes.size());
  EXPECT_EQ(2, mac.GlyfID[66]);
  EXPECT_EQ(0, mac.GlyfID[67]);

  const TPDFTTEncodingRecord& unicode = p.Getcmap(1);
  // Format 4 lists just the codes inside its segments.
  EXPECT_EQ((std::vector<uint16_t>{0x41, 0x42, 0x20AC}), unicode.Codes);
  EXPECT_EQ((std::vector<uint16_t>{1, 2, 2}), unicode.GlyfID);

  const TPDFTTEncodingRecord& symbol = p.Getcmap(2);
  // Format 6 is one unbroken run from its first code, so the gap at 0xF042 is filled with glyph 0.
  EXPECT_EQ((std::vector<uint16_t>{0xF041, 0xF042, 0xF043}), symbol.Codes);
  EXPECT_EQ((std::vector<uint16_t>{2, 0, 1}), symbol.GlyfID);

  // A position beyond the records gives an empty record that can still be read.
  const TPDFTTEncodingRecord& none = p.Getcmap(9);
  EXPECT_EQ(0, none.platformID);
  EXPECT_TRUE(none.Codes.empty());
  // A font with a cmap gets one (possibly empty) name per glyph.
  EXPECT_EQ(3, p.PostCount());
}

TEST(TrueTypeParser, Format4DeltaSegmentsAndGlyphArrayOutOfRange) {
  TrueTypeBuilder b = ThreeSquares();
  // Two segments: 0x30..0x31 by delta (-0x2F), 0x40..0x42 through the glyph
  // array, whose last code points past it.
  std::string sub = U16(0x31) + U16(0x42) + U16(0xFFFF) + U16(0) + U16(0x30) + U16(0x40) + U16(0xFFFF) +
                    U16(-0x2F & 0xFFFF) + U16(0) + U16(1) + U16(0) + U16(4) + U16(0) + U16(2);
  // The 6 is twice the number of segments, the third being the closing 0xFFFF one, which adds no
  // code. The three search fields after it are 0, so the parser must manage without them.
  std::string table = U16(4) + U16(static_cast<int>(14 + sub.size())) + U16(0) + U16(6) + U16(0) + U16(0) + U16(0) +
                      sub;
  // One (3,1) record, whose subtable starts at 12: four bytes of header and eight of record.
  b.ReplaceTables["cmap"] = U16(0) + U16(1) + U16(3) + U16(1) + U16(0) + U16(12) + table;
  const TPDFTrueTypeParser p = Load(b.Build());
  const TPDFTTEncodingRecord& r = p.Getcmap(0);
  EXPECT_EQ((std::vector<uint16_t>{0x30, 0x31, 0x40, 0x41, 0x42}), r.Codes);
  // 0x30 - 0x2F = 1 and 0x31 - 0x2F = 2. The offset 4 counts from its own place and lands on the
  // glyph array's single entry, 2, for 0x40; 0x41 and 0x42 lie beyond it and get glyph 0.
  EXPECT_EQ((std::vector<uint16_t>{1, 2, 2, 0, 0}), r.GlyfID);
}

TEST(TrueTypeParser, WidthsFallBackToTheLastAndTo750) {
  TrueTypeBuilder b = ThreeSquares();
  b.Glyphs.resize(5);
  b.AdvanceWidths = {100, 200, 300};
  const TPDFTrueTypeParser p = Load(b.Build());
  EXPECT_EQ(200, p.GetWidth(1));
  // Five glyphs but three widths: glyphs after the last width share it, as in monospaced fonts.
  EXPECT_EQ(300, p.GetWidth(4));
  EXPECT_EQ(750, p.GetWidth(-1));
  b.AdvanceWidths.clear();
  EXPECT_EQ(750, Load(b.Build()).GetWidth(0));
}

TEST(TrueTypeParser, NameTableAndCFFTable) {
  TrueTypeBuilder b = ThreeSquares();
  // The strings start at 30, after 6 bytes of header and two records of 12. The Macintosh string
  // is the 6 bytes at offset 4, behind the "xxxx" of the Windows record.
  const std::string name = U16(0) + U16(2) + U16(30) +                                //
                           U16(3) + U16(1) + U16(0x409) + U16(4) + U16(4) + U16(0) +  // Windows: skipped
                           U16(1) + U16(0) + U16(0) + U16(4) + U16(6) + U16(4) +      // Macintosh Roman
                           "xxxx" + "Test\xE9X";
  b.ExtraTables["name"] = name;
  // Table tags have four characters, so this one ends in a space.
  b.ExtraTables["CFF "] = "cff-bytes";
  TPDFTrueTypeParser p = Load(b.Build());
  p.ReadNameTable();
  EXPECT_EQ(u"Test\u00E9X", p.FontName());
  EXPECT_EQ("cff-bytes", p.GetCFFData());
  EXPECT_GT(p.GetCFFDataPosition(), 0);
  // Position 0 stands for "no CFF table"; a real table can't start there, where the font's header
  // is.
  EXPECT_EQ(0, Load(ThreeSquares().Build()).GetCFFDataPosition());
  EXPECT_EQ("", Load(ThreeSquares().Build()).GetCFFData());
}

TEST(TrueTypeParser, HeaderAcceptance) {
  std::string font = ThreeSquares().Build();
  for (const char* tag : {"true", "OTTO", "typ1"}) {
    // Only the first four bytes change, so the tag alone decides whether the font is read.
    std::string copy = font;
    copy.replace(0, 4, tag);
    EXPECT_EQ(3, Load(copy).GlyphCount()) << tag;
  }
  for (const char* tag : {"ttcf", "wOFF"}) {
    std::string copy = font;
    copy.replace(0, 4, tag);
    const TPDFTrueTypeParser p = Load(copy);
    EXPECT_EQ(0, p.GlyphCount()) << tag;
    EXPECT_TRUE(p.TableDirectory().empty());
  }
  EXPECT_EQ(0, Load("").GlyphCount());
}

TEST(TrueTypeParser, CollectionMemberFoundThroughTableOffset) {
  // A member whose directory offsets count from a collection start 20000
  // bytes before its own data.
  const std::string member = ThreeSquares().Build();
  std::string shifted = member;
  TPDFTrueTypeParser shifter;
  // The cast wraps to 2^32 - 20000, which in 32-bit arithmetic acts as -20000, so the shift by
  // 20000 at the end cancels it exactly. The string is changed in place, hence the copy above.
  shifter.ShiftTableOffsets(shifted, static_cast<uint32_t>(-20000));
  EXPECT_TRUE(shifter.OnlyTables);
  EXPECT_NE(member, shifted);

  TPDFTrueTypeParser p;
  // Must be set before loading, because the tables are located then.
  p.TableOffset = 20000;
  p.LoadFromString(shifted);
  EXPECT_EQ(3, p.GlyphCount());
  EXPECT_EQ(4u, p.GetGlyphData(2).Points.size());
  EXPECT_EQ(700, p.GetWidth(2));

  // Shifting back restores the member's own offsets.
  TPDFTrueTypeParser back;
  back.ShiftTableOffsets(shifted, 20000);
  EXPECT_EQ(member, shifted);
}

TEST(TrueTypeParser, HostileFontsReadAsZerosOrNothing) {
  const std::string font = ThreeSquares().Build();
  // Every truncation loads; tables past the cut read as zeros.
  for (size_t cut = 0; cut < font.size(); ++cut) {
    TPDFTrueTypeParser p;
    p.LoadFromString(font.substr(0, cut));
    // The results are not looked at: the loop only shows that reading a cut font comes to an end
    // without reaching past its data.
    for (int g = 0; g < p.GlyphCount(); ++g) p.GetGlyphData(g);
  }

  TrueTypeBuilder b = ThreeSquares();
  b.UnitsPerEm = 0;  // read as 2048
  EXPECT_EQ(2048, Load(b.Build()).GetHeadTable().unitsPerEm);
  // 800 * 1000 / 2048 is 390.6, cut to a whole number rather than rounded.
  EXPECT_EQ(390, Load(b.Build()).hheaTable().Ascender);

  // 65535 points declared with two bytes of data left: refused.
  TTGlyph absurd;
  absurd.Raw = U16(1) + std::string(8, '\0') + U16(65534) + U16(0) + Bytes({1, 0});
  b.Glyphs.push_back(absurd);
  const TPDFTTglyfTable g = Load(b.Build()).GetGlyphData(3);
  EXPECT_EQ(0, g.numberOfContours);
  EXPECT_TRUE(g.Points.empty());

  // A loca table of an unknown format gives no glyph data.
  b = ThreeSquares();
  b.IndexToLocFormat = 7;
  EXPECT_EQ(0, Load(b.Build()).GetGlyphData(2).numberOfContours);
  // Without loca every glyph is empty, but the count stays.
  b = ThreeSquares();
  std::string noLoca = b.Build();
  // The first "loca" in the file is the tag in the table directory. The new tag has the same
  // length, so the other tables stay where they are.
  noLoca.replace(noLoca.find("loca"), 4, "xxxx");
  const TPDFTrueTypeParser p = Load(noLoca);
  EXPECT_EQ(3, p.GlyphCount());
  EXPECT_EQ(0, p.GetGlyphData(2).numberOfContours);
}
