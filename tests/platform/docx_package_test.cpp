// Our own DOCX: the RTF our writer makes, read into a word document and
// written as a package whose parts, content types, relationships and ids
// hold together.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "platform/codecs/zip_archive.h"
#include "platform/office/docx_package.h"
#include "platform/office/docx_part_writer.h"
#include "platform/office/rtf_document_reader.h"
#include "platform/runtime/temp_file.h"

namespace platform {
namespace {

std::string ReadTestFile(const std::string& Name) {
  std::ifstream in(std::string(DOCOVIA_TEST_DATA) + "/" + Name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The package's parts by name.
std::map<std::string, std::string> Parts(const TWordDocument& Document) {
  std::vector<TZipEntry> entries;
  EXPECT_TRUE(ReadZipArchive(WriteDocxPackage(Document), entries));
  std::map<std::string, std::string> out;
  for (TZipEntry& entry : entries) EXPECT_TRUE(out.emplace(entry.Name, std::move(entry.Data)).second) << entry.Name;
  return out;
}

TWordDocument ReadOrFail(const std::string& Rtf) {
  TWordDocument document;
  std::string why;
  EXPECT_TRUE(ReadRtfDocument(Rtf, document, why)) << why;
  return document;
}

// Every attribute of Node and below whose name ends in Suffix, with its value.
void Collect(pugi::xml_node Node, const std::string& Name, std::vector<std::string>& Out) {
  for (pugi::xml_attribute a : Node.attributes())
    if (Name == a.name()) Out.push_back(a.value());
  for (pugi::xml_node child : Node.children()) Collect(child, Name, Out);
}

std::vector<std::string> Values(const pugi::xml_document& Xml, const std::string& Element, const char* Attribute) {
  std::vector<std::string> out;
  for (pugi::xpath_node found : Xml.select_nodes(("//" + Element).c_str()))
    out.push_back(found.node().attribute(Attribute).value());
  return out;
}

TEST(DocxPackage, PartsTypesRelationshipsAndIdsOfOurWritersDemoHoldTogether) {
  const std::map<std::string, std::string> parts = platform::Parts(ReadOrFail(ReadTestFile("rtfdemo.rtf")));
  pugi::xml_document types;
  ASSERT_TRUE(types.load_string(parts.at("[Content_Types].xml").c_str()));
  std::set<std::string> defaults, overrides;
  for (const std::string& e : Values(types, "Default", "Extension")) defaults.insert(e);
  for (const std::string& p : Values(types, "Override", "PartName")) {
    EXPECT_TRUE(overrides.insert(p).second) << p;
    EXPECT_TRUE(parts.count(p.substr(1))) << "an override of no part: " << p;
  }
  std::set<std::string> drawingIds, bookmarkIds;
  size_t headers = 0, shapes = 0, tables = 0, bookmarks = 0;
  for (const auto& [name, data] : parts) {
    if (name == "[Content_Types].xml") continue;
    const std::string extension = name.substr(name.rfind('.') + 1);
    EXPECT_TRUE(overrides.count("/" + name) || defaults.count(extension)) << "no content type: " << name;
    if (extension != "xml" && extension != "rels") continue;
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(data.c_str())) << name;
    if (extension == "rels") {
      // The folder the targets are named against: that of the source part.
      const std::string base = name.substr(0, name.find("_rels/"));
      std::set<std::string> ids;
      for (pugi::xpath_node r : xml.select_nodes("//Relationship")) {
        EXPECT_TRUE(ids.insert(r.node().attribute("Id").value()).second) << name;
        EXPECT_TRUE(parts.count(base + r.node().attribute("Target").value()))
            << name << " -> " << r.node().attribute("Target").value();
      }
      continue;
    }
    // Every id a part names is one of its own relationships.
    const size_t slash = name.rfind('/');
    const std::string relsName = name.substr(0, slash + 1) + "_rels/" + name.substr(slash + 1) + ".rels";
    std::vector<std::string> used;
    Collect(xml, "r:id", used);
    Collect(xml, "r:embed", used);
    if (!used.empty()) {
      ASSERT_TRUE(parts.count(relsName)) << name;
      for (const std::string& id : used)
        EXPECT_NE(parts.at(relsName).find("Id=\"" + id + "\""), std::string::npos) << name << " " << id;
    }
    // Drawing ids are unique in the whole document; bookmarks pair up.
    for (const std::string& id : Values(xml, "wp:docPr", "id")) EXPECT_TRUE(drawingIds.insert(id).second) << id;
    const std::vector<std::string> starts = Values(xml, "w:bookmarkStart", "w:id");
    std::vector<std::string> ends = Values(xml, "w:bookmarkEnd", "w:id");
    for (const std::string& id : starts) EXPECT_TRUE(bookmarkIds.insert(id).second) << id;
    std::multiset<std::string> a(starts.begin(), starts.end()), b(ends.begin(), ends.end());
    EXPECT_EQ(a, b) << name;
    bookmarks += starts.size();
    headers += xml.child("w:hdr") ? 1 : 0;
    shapes += xml.select_nodes("//wps:wsp").size();
    tables += xml.select_nodes("//w:tbl").size();
  }
  EXPECT_TRUE(parts.count("word/document.xml") && parts.count("_rels/.rels") &&
              parts.count("word/_rels/document.xml.rels"));
  // The demo holds each kind of thing our writer makes.
  EXPECT_GT(headers, 0u);
  EXPECT_GT(shapes, 0u);
  EXPECT_GT(tables, 0u);
  EXPECT_GT(bookmarks, 0u);
  EXPECT_GT(drawingIds.size(), shapes);
}

TEST(DocxPackage, WhatOurReaderDoesNotUnderstandIsNamed) {
  const struct {
    const char* Rtf;
    const char* Why;
  } cases[] = {
      {"plain text", "not RTF"},
      {"{\\rtf1\\ansi{\\pard\\unknownword x\\par}}", "\\unknownword"},
      {"{\\rtf1{\\*\\generator someone;}}", "\\*\\generator"},
      {"{\\rtf1\\ansicpg932 x}", "\\ansicpg"},
      {"{\\rtf1{\\pict\\picw10\\pich10 00}}", "picture"},
  };
  for (const auto& c : cases) {
    TWordDocument document;
    std::string why;
    EXPECT_FALSE(ReadRtfDocument(c.Rtf, document, why)) << c.Rtf;
    EXPECT_NE(why.find(c.Why), std::string::npos) << c.Rtf << ": " << why;
  }
  // Nesting past any file our writer makes is refused, not followed.
  TWordDocument document;
  std::string why;
  EXPECT_FALSE(ReadRtfDocument("{\\rtf1" + std::string(100000, '{'), document, why));
}

// A right-to-left paragraph of the RTF is one of the package; \\ltrpar and
// \\pard end it.
TEST(DocxPackage, RightToLeftParagraphsKeepTheirDirection) {
  const TWordDocument document = ReadOrFail(
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Tahoma;}}\\paperw12240\\paperh15840 \\sectd"
      "{\\pard\\pvpg\\phpg\\posy720\\posx1440\\rtlpar\\overlay\\f0\\fs20 \\u1489?.\\par}"
      "{\\pard\\pvpg\\phpg\\posy1440\\posx1440\\rtlpar\\ltrpar\\overlay\\f0\\fs20 a.\\par}"
      "{\\pard\\pvpg\\phpg\\posy2160\\posx1440\\overlay\\f0\\fs20 b.\\par}\\sect}");
  ASSERT_EQ(document.Sections.size(), 1u);
  const std::vector<TWordBlock>& body = document.Sections[0].Body;
  ASSERT_EQ(body.size(), 3u);
  EXPECT_TRUE(body[0].Paragraph.RightToLeft);
  EXPECT_FALSE(body[1].Paragraph.RightToLeft);
  EXPECT_FALSE(body[2].Paragraph.RightToLeft);
  const std::string xml = Parts(document).at("word/document.xml");
  const size_t first = xml.find("<w:bidi/>");
  EXPECT_NE(first, std::string::npos) << xml;
  EXPECT_EQ(xml.find("<w:bidi/>", first + 1), std::string::npos) << xml;
}

TEST(DocxPackage, FramedRunsKeepTheirPlaceFormatAndText) {
  const TWordDocument document = ReadOrFail(
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red255\\green255\\blue255;}"
      "\\paperw12240\\paperh15840 \\sectd\\pgwsxn11906\\pghsxn16838\\marglsxn144\\margrsxn144\\margtsxn0\\margbsxn0"
      "{{\\*\\bkmkstart Mark}\\plain\\pvpg\\phpg\\posy100\\posx200\\absw0\\absh0{\\*\\bkmkend Mark}"
      "{\\pard\\pvpg\\phpg\\posy720\\posx1440\\absw2000\\charscalex90\\overlay\\f0\\cf1\\fs20 \\b A\\u8212?B \\{x\\}\\par}}"
      "\\sect}");
  ASSERT_EQ(document.Sections.size(), 1u);
  const TWordSection& section = document.Sections[0];
  EXPECT_EQ(section.PageWidth, 11906);
  EXPECT_EQ(section.MarginLeft, 144);
  ASSERT_EQ(section.Body.size(), 1u);
  const TWordParagraph& p = section.Body[0].Paragraph;
  EXPECT_EQ(p.Frame, (TWordFrame{1440, 720, 2000, std::nullopt}));
  // The bookmark goes with the paragraph that follows it.
  ASSERT_EQ(p.Content.size(), 3u);
  EXPECT_EQ(p.Content[0].Kind, TWordInline::TKind::ikBookmarkStart);
  EXPECT_EQ(p.Content[0].Text, u"Mark");
  EXPECT_EQ(p.Content[1].Kind, TWordInline::TKind::ikBookmarkEnd);
  EXPECT_EQ(p.Content[2].Text, u"A\u2014B {x}");
  const TWordRunFormat& f = p.Content[2].Format;
  EXPECT_TRUE(f.Bold);
  EXPECT_EQ(f.Font, "Tahoma");
  EXPECT_EQ(f.HalfPoints, 20);
  EXPECT_EQ(f.Scale, 90);
  EXPECT_EQ(f.Color, clWhite);
  const std::string xml = Parts(document).at("word/document.xml");
  // A page of lines that can flow is written so: the line at its indent
  // from the margin, below a paragraph as high as the room above it.
  EXPECT_NE(xml.find("<w:p><w:pPr><w:spacing w:line=\"720\" w:lineRule=\"exact\"/><w:rPr><w:sz w:val=\"2\"/>"
                     "</w:rPr></w:pPr></w:p><w:p><w:pPr><w:spacing w:line=\"200\" w:lineRule=\"exact\"/>"
                     "<w:ind w:left=\"1296\" w:right=\"-144\"/></w:pPr>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<w:w w:val=\"90\"/>"), std::string::npos);
  // Weight and size hold for text of complex scripts too.
  EXPECT_NE(xml.find("<w:b/><w:bCs/><w:color w:val=\"FFFFFF\"/><w:w w:val=\"90\"/><w:sz w:val=\"20\"/>"
                     "<w:szCs w:val=\"20\"/>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("A\xE2\x80\x94"
                     "B {x}"),
            std::string::npos);
  EXPECT_NE(xml.find("<w:bookmarkStart w:id=\"0\" w:name=\"Mark\"/><w:bookmarkEnd w:id=\"0\"/>"), std::string::npos);
}

// A paragraph of many-page text: one framed line at X, Y of the given size.
TWordBlock FramedLine(int64_t X, int64_t Y, int32_t HalfPoints, const std::u16string& Text, int64_t Width = 6000) {
  TWordBlock block;
  block.Paragraph.Frame = TWordFrame{X, Y, Width, std::nullopt};
  TWordInline run;
  run.Text = Text;
  run.Format.HalfPoints = HalfPoints;
  block.Paragraph.Content.push_back(run);
  return block;
}

// The office program converts each frame in a time that grows with the
// frames before it: a long document must not cost a frame per line.
TEST(DocxPackage, TheLinesOfABlockShareOneFrameEachWhereItStood) {
  constexpr int kPages = 60;
  constexpr int kLines = 45;
  TWordDocument document;
  std::vector<std::tuple<int64_t, int64_t, std::string>> expected;  // left edge, top, text of every line
  for (int page = 0; page < kPages; ++page) {
    TWordSection& section = document.Sections.emplace_back();
    section.Body.push_back(FramedLine(1440, 720, 28, u"Heading"));
    expected.emplace_back(1440, 720, "Heading");
    for (int line = 0; line < kLines; ++line) {
      // Paragraphs of fifteen lines, 12 points apart, each paragraph's first
      // line indented a quarter inch and a blank line between paragraphs.
      const int64_t x = line % 15 == 0 ? 1800 : 1440;
      const int64_t y = 1440 + 240 * line + 240 * (line / 15);
      const std::string text = "p" + std::to_string(page) + "l" + std::to_string(line);
      section.Body.push_back(FramedLine(x, y, 20, std::u16string(text.begin(), text.end())));
      expected.emplace_back(x, y, text);
    }
    // A note in a smaller size at the page's foot, far below the text.
    section.Body.push_back(FramedLine(1440, 14400, 16, u"note"));
    expected.emplace_back(1440, 14400, "note");
  }
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(Parts(document).at("word/document.xml").c_str()));
  size_t frames = 0, line = 0;
  std::string previousFrame;
  int64_t top = 0;  // of the line, within its frame
  for (pugi::xml_node p : xml.child("w:document").child("w:body").children("w:p")) {
    const pugi::xml_node properties = p.child("w:pPr");
    const pugi::xml_node frame = properties.child("w:framePr");
    if (!frame) {
      previousFrame.clear();
      continue;
    }
    std::ostringstream frameText;
    frame.print(frameText, "", pugi::format_raw);
    if (frameText.str() != previousFrame) {
      ++frames;
      top = 0;
    }
    previousFrame = frameText.str();
    const pugi::xml_node spacing = properties.child("w:spacing");
    top += spacing.attribute("w:before").as_llong();
    ASSERT_LT(line, expected.size());
    const auto& [x, y, text] = expected[line++];
    EXPECT_EQ(p.child("w:r").child_value("w:t"), text);
    EXPECT_EQ(frame.attribute("w:x").as_llong() + properties.child("w:ind").attribute("w:left").as_llong(), x) << text;
    EXPECT_EQ(frame.attribute("w:y").as_llong() + top, y) << text;
    if (spacing) {
      EXPECT_STREQ(spacing.attribute("w:lineRule").value(), "exact") << text;
    }
    top += spacing.attribute("w:line").as_llong();
  }
  EXPECT_EQ(line, expected.size());
  // The heading, the text and the note below it, each in a size of its own,
  // share the page's one frame.
  EXPECT_EQ(frames, 1u * kPages);
}

// A line on a coloured area has a ground of its box's width: sharing the
// frame of its block, or on a row of boxes set apart by tabs, it must not
// spread that ground across the frame, behind the other lines and the gaps.
TEST(DocxPackage, ALineWithAGroundKeepsItToItsOwnWidth) {
  const TWordDocument document = ReadOrFail(
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red192\\green192\\blue192;}"
      "\\paperw12240\\paperh15840 \\sectd"
      "{\\pard\\pvpg\\phpg\\posy720\\posx1440\\absw2334\\cbpat1\\overlay\\f0\\fs28 Heading\\par}"
      "{\\pard\\pvpg\\phpg\\posy1440\\posx1440\\absw9778\\overlay\\f0\\fs20 Body one\\par}"
      "{\\pard\\pvpg\\phpg\\posy1680\\posx1440\\absw1000\\cbpat1\\overlay\\f0\\fs20 Name\\par}"
      "{\\pard\\pvpg\\phpg\\posy1680\\posx5000\\absw1000\\cbpat1\\overlay\\f0\\fs20 Value\\par}"
      "{\\pard\\pvpg\\phpg\\posy1920\\posx1440\\absw9778\\overlay\\f0\\fs20 Body two\\par}"
      "{\\pard\\pvpg\\phpg\\posy4000\\posx1440\\absw3000\\absh-600\\cbpat1\\overlay\\f0\\fs20 Boxed\\par}"
      "\\sect}");
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(Parts(document).at("word/document.xml").c_str()));
  std::map<std::string, bool> shaded;  // each text, whether its ground is there
  for (pugi::xpath_node found : xml.select_nodes("//w:body/w:p")) {
    const pugi::xml_node p = found.node();
    const pugi::xml_node properties = p.child("w:pPr");
    const bool paragraphShaded = properties.child("w:shd");
    if (paragraphShaded) {
      // A paragraph's ground fills its frame: one as wide as the box.
      const long long width = properties.child("w:framePr").attribute("w:w").as_llong();
      EXPECT_EQ(width, 3000);
    }
    for (pugi::xml_node run : p.children("w:r")) {
      const bool runShaded = std::string(run.child("w:rPr").child("w:shd").attribute("w:fill").value()) == "C0C0C0";
      if (run.child("w:tab")) {
        EXPECT_FALSE(runShaded) << "the gap before a box on a row";
      }
      if (run.child("w:t")) shaded[run.child_value("w:t")] = paragraphShaded || runShaded;
    }
  }
  const std::map<std::string, bool> expected = {{"Heading", true}, {"Body one", false}, {"Name", true},
                                                {"Value", true},   {"Body two", false}, {"Boxed", true}};
  EXPECT_EQ(shaded, expected);
}

// A paragraph as "before/line @indent", its tab stops, its runs (a tab as
// "|", a space as "_", a column break as "//", a raised run with "^" and its
// raise) and "#" where a section ends ("#~" where that section went on on
// the page of the one before), with the widths and gaps of its columns.
std::string Summary(pugi::xml_node Paragraph) {
  const pugi::xml_node properties = Paragraph.child("w:pPr");
  std::string out = properties.child("w:framePr") ? "frame " : "";
  const pugi::xml_node spacing = properties.child("w:spacing");
  out += std::string(spacing.attribute("w:before").value()) + "/" + spacing.attribute("w:line").value() + " @" +
         properties.child("w:ind").attribute("w:left").value();
  for (pugi::xml_node stop : properties.child("w:tabs").children())
    out += " tab" + std::string(stop.attribute("w:pos").value());
  for (pugi::xml_node run : Paragraph.children("w:r")) {
    const std::string text = run.child_value("w:t");
    out += run.child("w:tab") ? " |" : run.child("w:br") ? " //" : text == " " ? " _" : " " + text;
    if (pugi::xml_node raise = run.child("w:rPr").child("w:position"))
      out += "^" + std::string(raise.attribute("w:val").value());
  }
  const pugi::xml_node section = properties.child("w:sectPr");
  if (!section) return out;
  out += std::string(" #") +
         (section.child("w:type").attribute("w:val").value() == std::string("continuous") ? "~" : "");
  for (pugi::xml_node column : section.child("w:cols").children("w:col"))
    out += " " + std::string(column.attribute("w:w").value()) + "/" + column.attribute("w:space").value();
  return out;
}

// The office program positions each frame in a time that grows with the
// whole document: a page of framed lines is written as paragraphs that flow
// down the page, a row of lines at one height each, where every line keeps
// its place. A page whose lines cannot flow so keeps its frames.
TEST(DocxPackage, PagesOfFramedLinesFlowRowByRowOrKeepTheirFrames) {
  TWordDocument document;
  const std::vector<std::vector<TWordBlock>> pages = {
      // One column, its last line larger and indented.
      {FramedLine(1440, 1440, 20, u"one", 2000), FramedLine(1440, 1740, 20, u"two", 2000),
       FramedLine(1800, 2100, 24, u"three", 2000)},
      // Side by side: a cell, a run in another font touching it, a note mark
      // raised beside that, a cell far to the right and a word a narrow gap
      // after it.
      {FramedLine(1440, 3000, 20, u"left", 1000), FramedLine(2440, 3000, 20, u"bold", 500),
       FramedLine(2940, 2960, 12, u"1", 100), FramedLine(5000, 3000, 20, u"right", 1000),
       FramedLine(6030, 3000, 20, u"more", 500)},
      // Two columns, read one after the other: rows would read across them.
      {FramedLine(1440, 1440, 20, u"a1", 3000), FramedLine(1440, 1740, 20, u"a2", 3000),
       FramedLine(6000, 1440, 20, u"b1", 3000), FramedLine(6000, 1740, 20, u"b2", 3000)},
      // A head across two columns, a foot under the second.
      {FramedLine(1440, 1000, 24, u"head", 8000), FramedLine(1440, 1440, 20, u"a1", 3000),
       FramedLine(1440, 1740, 20, u"a2", 3000), FramedLine(6000, 1440, 20, u"b1", 3000),
       FramedLine(6000, 1740, 20, u"b2", 3000), FramedLine(1440, 2400, 20, u"foot", 3000)},
      // Side by side, the right one read first.
      {FramedLine(5000, 1440, 20, u"second", 1000), FramedLine(1440, 1440, 20, u"first", 1000)},
      // Lines that overlap on one row.
      {FramedLine(1440, 1440, 20, u"over", 3000), FramedLine(2000, 1440, 20, u"lap", 1000)}};
  for (const std::vector<TWordBlock>& body : pages) {
    TWordSection& section = document.Sections.emplace_back();
    section.MarginTop = section.MarginBottom = 0;
    section.MarginLeft = section.MarginRight = 144;
    section.Body = body;
  }
  pugi::xml_document xml;
  ASSERT_TRUE(
      xml.load_string(Parts(document).at("word/document.xml").c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  std::vector<std::string> written;
  for (pugi::xml_node p : xml.child("w:document").child("w:body").children("w:p")) written.push_back(Summary(p));
  const std::vector<std::string> expected = {
      "/1440 @",  // the room above the first line
      "/200 @1296 one", "100/200 @1296 two", "160/240 @1656 three #", "/3000 @",
      "/200 @1296 tab4856 left bold 1^10 | right _ more #",
      // Two columns, the second after a column break.
      "/1440 @", "/200 @1296 a1", "100/200 @1296 a2", "/1440 @ //", "/200 @0 b1", "100/200 @0 b2 # 4296/1560 6096/",
      // A band for the head, one for the columns, one for the foot.
      "/1000 @", "/240 @1296 head #", "/200 @", "/200 @1296 a1", "100/200 @1296 a2", "/200 @ //", "/200 @0 b1",
      "100/200 @0 b2 #~ 4296/1560 6096/", "/460 @", "/200 @1296 foot #~", "frame / @ second", "frame / @ first",
      "/ @ #", "frame / @ over", "frame / @ lap", "/ @"};  // where the page's drawing objects would be anchored
  EXPECT_EQ(written, expected);
}

// A table read down its columns keeps its frames, so its reading order,
// until the document has framed its budget of lines; later tables flow row
// by row, so that a long document of tables opens in good time.
TEST(DocxPackage, TablesPastTheFramedLinesBudgetFlowRowByRow) {
  constexpr size_t kRows = 200;
  const size_t framedPages = TDocxPartWriter::kFramedLinesBudget / (2 * kRows);
  TWordDocument document;
  for (size_t page = 0; page < framedPages + 2; ++page) {
    TWordSection& section = document.Sections.emplace_back();
    section.MarginTop = section.MarginBottom = 0;
    section.MarginLeft = section.MarginRight = 144;
    // Each row's right cell is read before its left one: neither rows nor
    // columns read the page in that order.
    for (size_t row = 0; row < kRows; ++row) {
      const int64_t y = 400 + 70 * static_cast<int64_t>(row);
      section.Body.push_back(FramedLine(5000, y, 4, u"right", 1000));
      section.Body.push_back(FramedLine(1440, y, 4, u"left", 1000));
    }
  }
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(Parts(document).at("word/document.xml").c_str()));
  std::vector<size_t> framed(1, 0);      // framed paragraphs of each page
  std::vector<std::string> firstRow(1);  // the first row of a flowing page
  for (pugi::xml_node p : xml.child("w:document").child("w:body").children("w:p")) {
    if (p.child("w:pPr").child("w:framePr")) ++framed.back();
    std::string row;
    for (pugi::xml_node run : p.children("w:r")) row += run.child("w:tab") ? "|" : run.child_value("w:t");
    if (firstRow.back().empty()) firstRow.back() = row;
    if (p.child("w:pPr").child("w:sectPr")) {
      framed.push_back(0);
      firstRow.emplace_back();
    }
  }
  ASSERT_EQ(framed.size(), framedPages + 2);
  for (size_t page = 0; page < framedPages; ++page) EXPECT_EQ(framed[page], 2 * kRows) << page;
  for (size_t page = framedPages; page < framedPages + 2; ++page) {
    EXPECT_EQ(framed[page], 0u) << page;
    EXPECT_EQ(firstRow[page], "left|right") << page;
  }
}

// Where each line stands (left edge and top, against the page), by its text,
// laid out as the office program lays out rows of exact height in sections
// of columns, and lines one under the other in frames; Framed counts the
// framed paragraphs of each page.
std::map<std::string, std::pair<int64_t, int64_t>> FlowPlaces(pugi::xml_node Body, std::vector<size_t>& Framed) {
  std::map<std::string, std::pair<int64_t, int64_t>> places;
  std::vector<pugi::xml_node> band;
  int64_t bandTop = 0;
  auto layOut = [&](pugi::xml_node Section) {
    const pugi::xml_node margins = Section.child("w:pgMar");
    if (Section.child("w:type").attribute("w:val").value() != std::string("continuous")) {
      bandTop = margins.attribute("w:top").as_llong();
      Framed.push_back(0);
    }
    std::vector<int64_t> lefts(1, margins.attribute("w:left").as_llong());
    for (pugi::xml_node column : Section.child("w:cols").children("w:col"))
      lefts.push_back(lefts.back() + column.attribute("w:w").as_llong() + column.attribute("w:space").as_llong());
    size_t column = 0;
    int64_t top = bandTop, bottom = bandTop;
    std::string previousFrame;
    int64_t frameTop = 0;
    for (pugi::xml_node p : band) {
      const pugi::xml_node properties = p.child("w:pPr");
      const pugi::xml_node frame = properties.child("w:framePr");
      const pugi::xml_node spacing = properties.child("w:spacing");
      const int64_t indent = properties.child("w:ind").attribute("w:left").as_llong();
      std::string text;
      for (pugi::xml_node run : p.children("w:r")) text += run.child_value("w:t");
      if (frame) {
        ++Framed.back();
        std::ostringstream frameText;
        frame.print(frameText, "", pugi::format_raw);
        if (frameText.str() != previousFrame) frameTop = frame.attribute("w:y").as_llong();
        previousFrame = frameText.str();
        frameTop += spacing.attribute("w:before").as_llong();
        if (!text.empty()) {
          EXPECT_TRUE(places.emplace(text, std::pair(frame.attribute("w:x").as_llong() + indent, frameTop)).second)
              << text;
        }
        frameTop += spacing.attribute("w:line").as_llong();
        continue;
      }
      for (pugi::xml_node run : p.children("w:r")) {
        if (std::string(run.child("w:br").attribute("w:type").value()) == "column") {
          ++column;
          top = bandTop;
        }
      }
      top += spacing.attribute("w:before").as_llong();
      if (!text.empty()) {
        EXPECT_TRUE(places.emplace(text, std::pair(lefts.at(column) + indent, top)).second) << text;
      }
      top += spacing.attribute("w:line").as_llong();
      bottom = std::max(bottom, top);
    }
    bandTop = bottom;
    band.clear();
  };
  for (pugi::xml_node p : Body.children("w:p")) {
    band.push_back(p);
    if (pugi::xml_node section = p.child("w:pPr").child("w:sectPr")) layOut(section);
  }
  layOut(Body.child("w:sectPr"));
  return places;
}

// Past the budget, a page of two columns under a heading across them, with a
// picture, a running head above the text area and a page number below it,
// whose boxes come in no order of bands and columns and which cannot flow row
// by row within its text area, flows in bands of columns all the same, each
// line where it stood.
TEST(DocxPackage, PapersPastTheFramedLinesBudgetFlowInBandsOfColumnsByTheirPlaces) {
  TWordDocument document;
  TWordPicture& picture = document.Pictures.emplace_back();
  picture.Bytes = "picture";
  picture.Width = 3000;
  picture.Height = 1500;
  std::map<std::string, std::pair<int64_t, int64_t>> expected;
  auto add = [&](std::vector<TWordBlock>& Body, int64_t X, int64_t Y, int32_t HalfPoints, const std::string& Text,
                 int64_t Width) {
    Body.push_back(FramedLine(X, Y, HalfPoints, std::u16string(Text.begin(), Text.end()), Width));
    expected.emplace(Text, std::pair(X, Y));
  };
  // Pages of tables whose rows are read right to left spend the budget.
  constexpr int kRows = 200;
  const int framedPages = static_cast<int>(TDocxPartWriter::kFramedLinesBudget / (2 * kRows));
  for (int page = 0; page < framedPages; ++page) {
    TWordSection& section = document.Sections.emplace_back();
    for (int row = 0; row < kRows; ++row) {
      const std::string name = std::to_string(page) + "." + std::to_string(row);
      add(section.Body, 5000, 400 + 70 * row, 4, "r" + name, 1000);
      add(section.Body, 1440, 400 + 70 * row, 4, "l" + name, 1000);
    }
  }
  for (int page = 0; page < 2; ++page) {
    TWordSection& section = document.Sections.emplace_back();
    section.MarginLeft = section.MarginRight = section.MarginTop = section.MarginBottom = 1440;
    const std::string name = "p" + std::to_string(page);
    add(section.Body, 1440, 300, 20, name + "head", 6000);
    // The right column comes first, then the heading, then the left column.
    for (int row = 0; row < 10; ++row)
      add(section.Body, 6200, 2400 + 240 * row, 20, name + "right" + std::to_string(row), 4400);
    TWordBlock figure;
    figure.Paragraph.Frame = TWordFrame{6200, 5200, 3000, -1500};
    figure.Paragraph.Content.emplace_back().Kind = TWordInline::TKind::ikPicture;
    section.Body.push_back(figure);
    if (page == 0) add(section.Body, 1440, 1500, 28, name + "heading", 8000);
    for (int row = 0; row < 12; ++row)
      add(section.Body, 1440, 2400 + 240 * row, 20, name + "left" + std::to_string(row), 4400);
    // A note mark raised just past a line's end belongs to its column.
    add(section.Body, 5850, 2400 + 240 * 5 - 60, 12, name + "mark", 100);
    // A line so near the page's top that no room above it would be kept, and
    // one over another on its row, keep frames of their own.
    if (page == 1) add(section.Body, 5800, 15000, 20, name + "number", 600);
    if (page == 1) add(section.Body, 3000, 10, 20, name + "edge", 2000);
    if (page == 1) add(section.Body, 2000, 2400 + 240 * 3, 20, name + "over", 1000);
  }
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(Parts(document).at("word/document.xml").c_str()));
  std::vector<size_t> framed;
  EXPECT_EQ(FlowPlaces(xml.child("w:document").child("w:body"), framed), expected);
  ASSERT_EQ(framed.size(), static_cast<size_t>(framedPages) + 2);
  EXPECT_EQ(framed[framedPages - 1], 2u * kRows);
  EXPECT_EQ(framed[framedPages], 0u);
  EXPECT_EQ(framed[framedPages + 1], 2u);
  // The columns of each band of the last two pages: the heads (and the
  // heading), the two columns and the page number.
  std::vector<std::string> columns;
  for (pugi::xpath_node found : xml.select_nodes("//w:sectPr"))
    columns.push_back(found.node().child("w:cols").attribute("w:num").as_string("1"));
  ASSERT_GE(columns.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(columns.end() - 5, columns.end()),
            (std::vector<std::string>{"1", "2", "1", "2", "1"}));
  // Each page's picture is anchored to the page where its frame stood.
  std::vector<std::string> anchored;
  for (pugi::xpath_node found : xml.select_nodes("//wp:anchor"))
    anchored.push_back(std::string(found.node().child("wp:positionH").child_value("wp:posOffset")) + "," +
                       found.node().child("wp:positionV").child_value("wp:posOffset"));
  EXPECT_EQ(anchored, std::vector<std::string>(2, "3937000,3302000"));
}

// A framed picture on a page whose lines flow is anchored to the page where
// its frame stood, at its size, behind the text; on a page that keeps its
// frames it keeps its frame.
TEST(DocxPackage, FramedPicturesOfAFlowingPageAreAnchoredWhereTheyStood) {
  TWordDocument document;
  TWordPicture& picture = document.Pictures.emplace_back();
  picture.Bytes = "picture";
  picture.Width = 1500;
  picture.Height = 1000;
  TWordBlock framed;
  framed.Paragraph.Frame = TWordFrame{2000, 3000, 1500, -1000};
  framed.Paragraph.Shading = TWordShading{};
  TWordInline inlined;
  inlined.Kind = TWordInline::TKind::ikPicture;
  framed.Paragraph.Content.push_back(inlined);
  const std::vector<std::vector<TWordBlock>> pages = {
      {FramedLine(1440, 1440, 20, u"above", 2000), framed, FramedLine(1440, 4400, 20, u"below", 2000)},
      {framed, FramedLine(1440, 1440, 20, u"over", 3000), FramedLine(2000, 1440, 20, u"lap", 1000)},
      {framed}};
  for (const std::vector<TWordBlock>& body : pages) {
    TWordSection& section = document.Sections.emplace_back();
    section.MarginTop = section.MarginBottom = 0;
    section.Body = body;
  }
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(Parts(document).at("word/document.xml").c_str()));
  std::vector<std::string> written;
  for (pugi::xml_node p : xml.child("w:document").child("w:body").children("w:p")) {
    std::string line = p.child("w:pPr").child("w:framePr") ? "frame" : "flow";
    for (pugi::xml_node run : p.children("w:r")) {
      line += std::string(" ") + run.child_value("w:t");
      const pugi::xml_node drawing = run.child("w:drawing");
      if (pugi::xml_node anchor = drawing.child("wp:anchor")) {
        line += "anchor behind" + std::string(anchor.attribute("behindDoc").value()) + " at " +
                anchor.child("wp:positionH").child_value("wp:posOffset") + "," +
                anchor.child("wp:positionV").child_value("wp:posOffset") + " of " +
                anchor.child("wp:extent").attribute("cx").value() + "x" +
                anchor.child("wp:extent").attribute("cy").value() + (anchor.child("wp:wrapNone") ? " unwrapped" : "");
      }
      if (drawing.child("wp:inline")) line += "inline";
    }
    written.push_back(line);
  }
  const std::vector<std::string> expected = {
      "flow anchor behind1 at 1270000,1905000 of 952500x635000 unwrapped",  // the room above the first line
      "flow above",
      "flow below",
      "frame inline",
      "frame over",
      "frame lap",
      "flow",
      "flow anchor behind1 at 1270000,1905000 of 952500x635000 unwrapped"};  // a page of a picture alone
  EXPECT_EQ(written, expected);
}

// A picture shown in several places is one part of the package, which
// every drawing of it names, in the body and in a header alike; pictures of
// other bytes, or of the same bytes in another format, keep parts of their own.
TEST(DocxPackage, PicturesOfTheSameBytesShareOnePart) {
  const auto picture = [](const char* Format, const char* Hex, int Twips) {
    const std::string size = std::to_string(Twips);
    return std::string("{\\pict\\") + Format + "\\picw" + size + "\\pich" + size + " " + Hex + "}";
  };
  const std::string logo = picture("pngblip", "89504e470d0a1a0a01", 200);
  // The same bytes shown at another size are the same picture.
  const std::string bigLogo = picture("pngblip", "89504E47 0D0A1A0A 01", 900);
  const std::string other = picture("pngblip", "89504e470d0a1a0a02", 200);
  const std::string logoAsJpeg = picture("jpegblip", "89504e470d0a1a0a01", 200);
  const std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Tahoma;}}{\\header\\pard " + logo +
                          "\\par}\\pard " + logo + "\\par\\pard\\pvpg\\phpg\\posx1440\\posy2880\\absw900 " + bigLogo +
                          "\\par\\pard " + other + logo + logoAsJpeg + "\\par}";
  const std::map<std::string, std::string> parts = platform::Parts(ReadOrFail(rtf));
  std::vector<std::string> media;
  for (const auto& [name, data] : parts)
    if (name.starts_with("word/media/")) media.push_back(name + " " + std::to_string(data.size()));
  EXPECT_EQ(media, (std::vector<std::string>{"word/media/image1.png 9", "word/media/image4.png 9",
                                             "word/media/image6.jpeg 9"}));
  // Each part's drawings, by the media part their relationship names.
  for (const char* part : {"word/document.xml", "word/header1.xml"}) {
    pugi::xml_document xml, rels;
    ASSERT_TRUE(xml.load_string(parts.at(part).c_str())) << part;
    const std::string relsName = "word/_rels/" + std::string(part).substr(5) + ".rels";
    ASSERT_TRUE(rels.load_string(parts.at(relsName).c_str())) << relsName;
    std::map<std::string, std::string> targets;
    for (pugi::xpath_node r : rels.select_nodes("//Relationship[contains(@Type, '/image')]"))
      EXPECT_TRUE(targets.emplace(r.node().attribute("Id").value(), r.node().attribute("Target").value()).second);
    std::vector<std::string> shown;
    for (const std::string& id : Values(xml, "a:blip", "r:embed")) shown.push_back(targets[id]);
    const std::vector<std::string> expected = std::string(part) == "word/document.xml"
                                                  ? std::vector<std::string>{"media/image1.png", "media/image1.png",
                                                                             "media/image4.png", "media/image1.png",
                                                                             "media/image6.jpeg"}
                                                  : std::vector<std::string>{"media/image1.png"};
    EXPECT_EQ(shown, expected) << part;
    EXPECT_EQ(targets.size(), std::set<std::string>(expected.begin(), expected.end()).size()) << part;
  }
}

// The pictures of a page that flows are written a batch at a time after the
// rest of the page: a page of more pictures than a batch still anchors each
// of them, with ids of their own, in the page's first paragraph, the text
// following as it would without them.
TEST(DocxPackage, APageOfManyPicturesAnchorsEachOfThem) {
  constexpr int kPictures = 700;
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Tahoma;}}"
      "{\\pard\\pvpg\\phpg\\posx2000\\posy2000\\absw3000\\f0\\fs20 Caption\\par}";
  for (int i = 0; i < kPictures; ++i)
    rtf += "{\\pard\\pvpg\\phpg\\posx" + std::to_string(1440 + i * 10) +
           "\\posy4000\\absw200{\\pict\\pngblip\\picw200\\pich200 89504e470d0a1a0a}\\par}";
  rtf += "}";
  const std::map<std::string, std::string> parts = platform::Parts(ReadOrFail(rtf));
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(parts.at("word/document.xml").c_str()));
  const pugi::xml_node body = xml.child("w:document").child("w:body");
  std::vector<std::string> offsets;
  for (pugi::xpath_node anchor : body.first_child().select_nodes("w:r/w:drawing/wp:anchor"))
    offsets.push_back(anchor.node().child("wp:positionH").child_value("wp:posOffset"));
  ASSERT_EQ(offsets.size(), static_cast<size_t>(kPictures));
  for (int i = 0; i < kPictures; ++i) EXPECT_EQ(offsets[i], std::to_string((1440 + i * 10) * 635)) << i;
  const std::vector<std::string> ids = Values(xml, "wp:docPr", "id");
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), static_cast<size_t>(kPictures));
  const std::vector<std::string> embeds = Values(xml, "a:blip", "r:embed");
  EXPECT_EQ(std::set<std::string>(embeds.begin(), embeds.end()).size(), 1u);
  EXPECT_EQ(xml.select_nodes("//w:t[text()='Caption']").size(), 1u);
  EXPECT_EQ(parts.count("word/media/image1.png"), 1u);
}

// Hands the reader's pictures and sections on to the package and notes, as
// each section comes, how far the RTF was read and what the package had
// already put away.
class TWatchedPackage : public TWordDocumentSink {
 public:
  TWatchedPackage(std::istream& In, TDocxPackageWriter& Package) : FIn(In), FPackage(Package) {}
  void AddPicture(TWordPicture Picture) override { FPackage.AddPicture(std::move(Picture)); }
  void AddSection(TWordSection Section) override {
    FPackage.AddSection(std::move(Section));
    Read.push_back(static_cast<int64_t>(FIn.tellg()));
    Spooled.push_back(FPackage.SpooledBytes());
  }
  std::vector<int64_t> Read;
  std::vector<uint64_t> Spooled;

 private:
  std::istream& FIn;
  TDocxPackageWriter& FPackage;
};

// A long document is never held whole: its RTF is read a block at a time and
// each page's part goes into the package as the next page comes, so that
// what is held does not grow with the pages. The package is the one the
// whole document gives.
TEST(DocxPackage, ALongDocumentIsWrittenAsItIsRead) {
  constexpr int kPages = 120;
  uint32_t seed = 1;
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Tahoma;}}";
  for (int page = 0; page < kPages; ++page) {
    rtf += "\\sectd\\pgwsxn12240\\pghsxn15840";
    if (page % 40 == 0) rtf += "{\\pard{\\pict\\pngblip\\picw20\\pich20 89504e470d0a1a0a}\\par}";
    for (int line = 0; line < 20; ++line) {
      rtf += "{\\pard\\pvpg\\phpg\\posy" + std::to_string(1440 + 300 * line) + "\\posx1440\\f0\\fs20 ";
      // Words of random letters, which packing cannot make much smaller.
      for (int letter = 0; letter < 1000; ++letter) {
        seed = seed * 1103515245u + 12345u;
        rtf += letter % 7 == 6 ? ' ' : static_cast<char>('a' + (seed >> 16) % 26);
      }
      rtf += "\\par}";
    }
    rtf += "\\sect ";
  }
  rtf += "}";
  ASSERT_GT(rtf.size(), 2u << 20);

  std::istringstream in(rtf);
  TDocxPackageWriter package;
  TWatchedPackage watched(in, package);
  std::string why;
  ASSERT_TRUE(ReadRtfDocument(in, package.Document(), watched, why)) << why;
  ASSERT_EQ(watched.Read.size(), static_cast<size_t>(kPages));
  EXPECT_GT(watched.Read.front(), 0);
  EXPECT_LT(watched.Read.front(), static_cast<int64_t>(rtf.size() / 2));
  const TFileHandle file = CreateUnnamedTempFile();
  ASSERT_NE(file, kInvalidFileHandle);
  ASSERT_TRUE(package.Finish(file));
  std::string written(static_cast<size_t>(FileSeek(file, 0, TSeekOrigin::soCurrent)), '\0');
  FileSeek(file, 0, TSeekOrigin::soBeginning);
  FileRead(file, written.data(), static_cast<int64_t>(written.size()));
  FileClose(file);
  // By the last page, all but what the last pages add was put away.
  EXPECT_GT(watched.Spooled[kPages / 2], 0u);
  EXPECT_GT(watched.Spooled.back(), written.size() * 3 / 4);
  EXPECT_EQ(written, WriteDocxPackage(ReadOrFail(rtf)));
}

}  // namespace
}  // namespace platform
