// The RTF our writer makes, turned into our own DOCX: every control word it
// writes is one the DOCX path reads, and a filled band comes out behind the
// text written over it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/codecs/zip_archive.h"
#include "platform/office/docx_package.h"
#include "platform/office/rtf_document_reader.h"
#include "rtf_test_engine.h"

namespace de {
namespace {

using platform::TBrushStyle;
using platform::TPenStyle;

std::string DocumentXml(const std::string& Rtf) {
  platform::TWordDocument Document;
  std::string Why;
  EXPECT_TRUE(platform::ReadRtfDocument(Rtf, Document, Why)) << Why;
  std::vector<platform::TZipEntry> Parts;
  EXPECT_TRUE(platform::ReadZipArchive(platform::WriteDocxPackage(Document), Parts));
  for (const platform::TZipEntry& Part : Parts)
    if (Part.Name == "word/document.xml") return Part.Data;
  return {};
}

TEST(RTFDocx, AFilledBandLiesBehindTheWhiteTextOnIt) {
  RTFTestEngine Engine;
  Engine.UseBareLetterPage();
  Engine.BeginDoc();
  Engine.SetPen({platform::clBlack, 1, TPenStyle::psClear});
  Engine.SetBrush({platform::RGB(0x1F, 0x38, 0x64), TBrushStyle::bsSolid});
  Engine.Rectangle(40, 100, 700, 140, true);
  Engine.Font().Color = platform::clWhite;
  Engine.TextOut(60, 110, u"White on the band");
  Engine.EndDoc();
  const std::string Xml = DocumentXml(Engine.Out.Data());
  const size_t Anchor = Xml.find("<wp:anchor ");
  ASSERT_NE(Anchor, std::string::npos) << Xml;
  const std::string Shape = Xml.substr(Anchor, Xml.find("</wp:anchor>", Anchor) - Anchor);
  EXPECT_NE(Shape.find("behindDoc=\"1\""), std::string::npos) << Shape;
  EXPECT_NE(Shape.find("<a:prstGeom prst=\"rect\">"), std::string::npos) << Shape;
  EXPECT_NE(Shape.find("<a:solidFill><a:srgbClr val=\"1F3864\"/></a:solidFill>"), std::string::npos) << Shape;
  EXPECT_NE(Shape.find("<a:ln><a:noFill/></a:ln>"), std::string::npos) << Shape;
  // 40 pixels from the page's left edge: 600 twips, 381000 EMU.
  EXPECT_NE(Shape.find("<wp:positionH relativeFrom=\"page\"><wp:posOffset>381000</wp:posOffset>"), std::string::npos)
      << Shape;
  const size_t Text = Xml.find(">White on the band<");
  ASSERT_NE(Text, std::string::npos);
  EXPECT_NE(Xml.rfind("<w:color w:val=\"FFFFFF\"/>", Text), std::string::npos);
  EXPECT_NE(Xml.rfind("<w:framePr ", Text), std::string::npos);
}

TEST(RTFDocx, TheDemoInBothLayoutsIsReadWhole) {
  for (const char* Name : {"/rtfdemo.rtf", "/rtfdemo_ease.rtf"}) {
    std::ifstream In(std::string(DOCOVIA_TEST_DATA) + Name, std::ios::binary);
    const std::string Rtf{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    platform::TWordDocument Document;
    std::string Why;
    EXPECT_TRUE(platform::ReadRtfDocument(Rtf, Document, Why)) << Name << ": " << Why;
    EXPECT_EQ(Document.Sections.size(), 10u) << Name;
  }
}

}  // namespace
}  // namespace de
