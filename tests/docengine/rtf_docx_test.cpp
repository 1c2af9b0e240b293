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

// Reads the RTF, packs the result as a DOCX and returns its main part. A failed step is reported
// without stopping, and a package lacking that part gives an empty string, which the caller's
// first search then rejects.
std::string DocumentXml(const std::string& Rtf) {
  platform::TWordDocument document;
  std::string why;
  EXPECT_TRUE(platform::ReadRtfDocument(Rtf, document, why)) << why;
  std::vector<platform::TZipEntry> parts;
  EXPECT_TRUE(platform::ReadZipArchive(platform::WriteDocxPackage(document), parts));
  for (const platform::TZipEntry& part : parts)
    if (part.Name == "word/document.xml") return part.Data;
  return {};
}

TEST(RTFDocx, AFilledBandLiesBehindTheWhiteTextOnIt) {
  RTFTestEngine engine;
  engine.UseBareLetterPage();
  engine.BeginDoc();
  // The clear pen must come out as an outline without fill, not as a missing outline element.
  engine.SetPen({platform::clBlack, 1, TPenStyle::psClear});
  engine.SetBrush({platform::RGB(0x1F, 0x38, 0x64), TBrushStyle::bsSolid});
  engine.Rectangle(40, 100, 700, 140, true);
  engine.Font().Color = platform::clWhite;
  engine.TextOut(60, 110, u"White on the band");
  engine.EndDoc();
  const std::string xml = DocumentXml(engine.Out.Data());
  const size_t anchor = xml.find("<wp:anchor ");
  ASSERT_NE(anchor, std::string::npos) << xml;
  // Cut down to the one anchored shape, so that the checks below cannot be met by markup elsewhere
  // in the document.
  const std::string shape = xml.substr(anchor, xml.find("</wp:anchor>", anchor) - anchor);
  EXPECT_NE(shape.find("behindDoc=\"1\""), std::string::npos) << shape;
  EXPECT_NE(shape.find("<a:prstGeom prst=\"rect\">"), std::string::npos) << shape;
  EXPECT_NE(shape.find("<a:solidFill><a:srgbClr val=\"1F3864\"/></a:solidFill>"), std::string::npos) << shape;
  EXPECT_NE(shape.find("<a:ln><a:noFill/></a:ln>"), std::string::npos) << shape;
  // 40 pixels from the page's left edge: 600 twips, 381000 EMU.
  EXPECT_NE(shape.find("<wp:positionH relativeFrom=\"page\"><wp:posOffset>381000</wp:posOffset>"), std::string::npos)
      << shape;
  const size_t text = xml.find(">White on the band<");
  ASSERT_NE(text, std::string::npos);
  // Searching backwards from the text finds the properties written ahead of it; the frame
  // properties show that the run is still placed by position.
  EXPECT_NE(xml.rfind("<w:color w:val=\"FFFFFF\"/>", text), std::string::npos);
  EXPECT_NE(xml.rfind("<w:framePr ", text), std::string::npos);
}

TEST(RTFDocx, TheDemoInBothLayoutsIsReadWhole) {
  for (const char* name : {"/rtfdemo.rtf", "/rtfdemo_ease.rtf"}) {
    std::ifstream in(std::string(DOCOVIA_TEST_DATA) + name, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so the section count below also
    // catches missing test data.
    const std::string rtf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    platform::TWordDocument document;
    std::string why;
    EXPECT_TRUE(platform::ReadRtfDocument(rtf, document, why)) << name << ": " << why;
    // The count shows that reading did not stop early. Both checks let the loop go on, so the
    // second layout is tested even when the first fails.
    EXPECT_EQ(document.Sections.size(), 10u) << name;
  }
}

}  // namespace
}  // namespace de
