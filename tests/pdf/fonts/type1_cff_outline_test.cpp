// Outlines of real font programs against FreeType's reading of the same
// bytes: the installed URW Nimbus Sans as Type 1 and as OpenType CFF, and
// the embedded Type 1 and CFF programs of the corpus.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pdf/core/structure.h"
#include "pdf/fonts/type1_decoder.h"
#include "tests/support/corpus.h"
#include "tests/support/corpus_fonts.h"
#include "tests/support/freetype_outline.h"
#include "tests/support/glyph_drawing.h"
#include "tests/support/recording_canvas.h"

namespace {

using pdf::TPDFType1Decoder;
using testsupport::CorpusFont;
using testsupport::DrawGlyph;
using testsupport::FontFileKind;
using testsupport::FreeTypeFace;
using testsupport::Outline;

const char* const kNimbusType1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const char* const kNimbusOpenType = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

// FreeType's points of the glyph, normalized as the drawn contours are;
// nothing when the glyph does not load.
std::optional<Outline> Reference(const FreeTypeFace& Face, FT_UInt Glyph) {
  std::optional<Outline> points = Face.Points(Glyph);
  if (points.has_value()) *points = testsupport::Normalized(std::move(*points));
  return points;
}

// Point for point within a unit.
::testing::AssertionResult SamePoints(const Outline& Theirs, const Outline& Ours) {
  return testsupport::SameOutline(Theirs, Ours, 1.0, testsupport::PointKinds::Ignored);
}

// The glyph's contours, normalized.
Outline DrawnPoints(TPDFType1Decoder& Decoder, const std::string& Name, bool* Drawn = nullptr) {
  return testsupport::DrawGlyph(Decoder, Name, Drawn).Normalized();
}

// A raw Type 1 program cut into the three portions of a FontFile stream.
std::unique_ptr<TPDFType1Decoder> LoadType1Program(const std::string& Program) {
  const size_t eexec = Program.find("eexec");
  size_t clear = eexec + 5;
  while (clear < Program.size() && (Program[clear] == '\r' || Program[clear] == '\n')) ++clear;
  size_t fixed = Program.rfind("cleartomark");
  while (fixed > 0 && (Program[fixed - 1] == '0' || Program[fixed - 1] == '\r' || Program[fixed - 1] == '\n')) --fixed;
  pdf::TPDFStructure structure;
  pdf::TPDFStream* stream = structure.NewStream(Program, false);
  stream->Dictionary()->Add("Length1", structure.NewNumeric(static_cast<double>(clear)));
  stream->Dictionary()->Add("Length2", structure.NewNumeric(static_cast<double>(fixed - clear)));
  stream->Dictionary()->Add("Length3", structure.NewNumeric(static_cast<double>(Program.size() - fixed)));
  auto decoder = std::make_unique<TPDFType1Decoder>();
  EXPECT_TRUE(decoder->LoadPFBFromPDFStream(*stream));
  EXPECT_TRUE(decoder->DecodeFontDict());
  EXPECT_TRUE(decoder->DecodeEncryptedPortion());
  return decoder;
}

TEST(Type1Outline, NimbusSansMatchesFreeType) {
  if (!std::filesystem::exists(kNimbusType1)) GTEST_SKIP() << "fonts-urw-base35 not installed";
  const std::string program = testsupport::ReadFileBytes(kNimbusType1);
  const auto decoder = LoadType1Program(program);
  FreeTypeFace face(program);
  ASSERT_NE(face.Face(), nullptr);
  EXPECT_EQ(decoder->GetEncoding()[65], "A");
  EXPECT_EQ(DrawnPoints(*decoder, "A").size(), 2u);
  // Every glyph of the font.
  for (int32_t i = 0; i < decoder->CharStringCount(); ++i) {
    std::string name = decoder->GetCharStringName(i);
    const FT_UInt glyph = FT_Get_Name_Index(face.Face(), name.data());
    bool drawn = false;
    const auto ours = DrawnPoints(*decoder, name, &drawn);
    EXPECT_TRUE(drawn) << name;
    EXPECT_TRUE(SamePoints(*Reference(face, glyph), ours)) << name;
  }
  // Aacute is composed from the base and the accent.
  const auto aacute = DrawnPoints(*decoder, "Aacute");
  EXPECT_EQ(aacute.size(), DrawnPoints(*decoder, "A").size() + DrawnPoints(*decoder, "acute").size());
}

TEST(CFFOutline, NimbusSansOpenTypeMatchesFreeType) {
  if (!std::filesystem::exists(kNimbusOpenType)) GTEST_SKIP() << "fonts-urw-base35 not installed";
  const std::string program = testsupport::ReadFileBytes(kNimbusOpenType);
  TPDFType1Decoder decoder;
  platform::TMemoryStream stream;
  stream.LoadFromString(program);
  stream.SetPosition(0);
  ASSERT_TRUE(decoder.LoadCFFFromStream(stream));
  FreeTypeFace face(program);
  ASSERT_NE(face.Face(), nullptr);
  // Every glyph has FreeType's name, so the standard strings line up.
  ASSERT_EQ(decoder.CharStringCount(), face.Face()->num_glyphs);
  for (int32_t i = 0; i < decoder.CharStringCount(); ++i) {
    char name[128] = {};
    FT_Get_Glyph_Name(face.Face(), static_cast<FT_UInt>(i), name, sizeof name);
    ASSERT_EQ(decoder.GetCharStringName(i), name) << i;
  }
  EXPECT_EQ(DrawnPoints(decoder, "A").size(), 2u);
  // Every glyph but .notdef, which the predefined-charset rule leaves blank.
  for (int32_t i = 1; i < decoder.CharStringCount(); ++i) {
    const std::string name = decoder.GetCharStringName(i);
    bool drawn = false;
    const auto ours = DrawnPoints(decoder, name, &drawn);
    EXPECT_TRUE(drawn) << name;
    EXPECT_TRUE(SamePoints(*Reference(face, static_cast<FT_UInt>(i)), ours)) << name;
  }
  const auto aacute = DrawnPoints(decoder, "Aacute");
  EXPECT_EQ(aacute.size(), DrawnPoints(decoder, "A").size() + DrawnPoints(decoder, "acute").size());
}

TEST(CFFOutline, CorpusCIDFontMatchesFreeType) {
  DOCOVIA_CORPUS_OR_SKIP();
  int compared = 0;
  for (const char* file : {"bug1708041.pdf", "bug1771477.pdf"}) {
    const auto path = testsupport::CorpusDir() / file;
    if (!std::filesystem::exists(path)) continue;
    for (const CorpusFont& font : testsupport::FontPrograms(path, {FontFileKind::fkCFF})) {
      if (font.Stream->Dictionary()->StringValue("Subtype") != "CIDFontType0C") continue;
      const auto decoder = testsupport::LoadDecoder(font);
      ASSERT_TRUE(decoder->IsCIDFont()) << file;
      FreeTypeFace face(font.Program);
      ASSERT_NE(face.Face(), nullptr) << file;
      // FreeType loads a glyph of a CID-keyed font by its CID; "GID:" names
      // reach the glyph of that CID too.
      for (int32_t i = 0; i < decoder->CharStringCount(); ++i) {
        const std::string name = decoder->GetCharStringName(i);
        ASSERT_EQ(name.rfind("CID:", 0), 0u) << name;
        const auto cid = static_cast<FT_UInt>(std::stoul(name.substr(4)));
        const auto theirs = Reference(face, cid);
        ASSERT_TRUE(theirs.has_value()) << name;
        EXPECT_TRUE(SamePoints(*theirs, DrawnPoints(*decoder, "GID:" + std::to_string(cid)))) << file << " " << name;
        ++compared;
      }
    }
  }
  if (compared == 0) GTEST_SKIP() << "no CID-keyed CFF font found";
}

TEST(Type1CFFCorpus, EveryEmbeddedProgramDraws) {
  DOCOVIA_CORPUS_OR_SKIP();
  int programs = 0, type1 = 0, glyphs = 0;
  for (const CorpusFont& font : testsupport::CorpusFontPrograms({FontFileKind::fkType1, FontFileKind::fkCFF})) {
    const auto decoder = testsupport::LoadDecoder(font);
    ++programs;
    type1 += font.Kind == FontFileKind::fkType1 ? 1 : 0;
    EXPECT_GT(decoder->CharStringCount(), 0) << font.Source;
    for (int32_t i = 0; i < decoder->CharStringCount(); ++i) {
      const std::string name = decoder->GetCharStringName(i);
      bool drawn = false;
      DrawnPoints(*decoder, name, &drawn);
      // Glyph 0 of a CFF font with the predefined charset has no charstring.
      if (!drawn && name != ".notdef") ADD_FAILURE() << font.Source << " glyph " << i << " " << name;
      ++glyphs;
    }
  }
  if (programs == 0) GTEST_SKIP() << "no embedded Type 1 or CFF program in the corpus";
  std::cout << programs << " programs (" << type1 << " Type 1), " << glyphs << " glyphs\n";
}

}  // namespace
