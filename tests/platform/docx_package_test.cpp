// Our own DOCX: the RTF our writer makes, read into a word document and
// written as a package whose parts, content types, relationships and ids
// hold together.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "platform/codecs/zip_archive.h"
#include "platform/office/docx_package.h"
#include "platform/office/rtf_document_reader.h"

namespace platform {
namespace {

std::string ReadTestFile(const std::string& Name) {
  std::ifstream In(std::string(DOCOVIA_TEST_DATA) + "/" + Name, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The package's parts by name.
std::map<std::string, std::string> Parts(const TWordDocument& Document) {
  std::vector<TZipEntry> Entries;
  EXPECT_TRUE(ReadZipArchive(WriteDocxPackage(Document), Entries));
  std::map<std::string, std::string> Out;
  for (TZipEntry& Entry : Entries) EXPECT_TRUE(Out.emplace(Entry.Name, std::move(Entry.Data)).second) << Entry.Name;
  return Out;
}

TWordDocument ReadOrFail(const std::string& Rtf) {
  TWordDocument Document;
  std::string Why;
  EXPECT_TRUE(ReadRtfDocument(Rtf, Document, Why)) << Why;
  return Document;
}

// Every attribute of Node and below whose name ends in Suffix, with its value.
void Collect(pugi::xml_node Node, const std::string& Name, std::vector<std::string>& Out) {
  for (pugi::xml_attribute A : Node.attributes())
    if (Name == A.name()) Out.push_back(A.value());
  for (pugi::xml_node Child : Node.children()) Collect(Child, Name, Out);
}

std::vector<std::string> Values(const pugi::xml_document& Xml, const std::string& Element, const char* Attribute) {
  std::vector<std::string> Out;
  for (pugi::xpath_node Found : Xml.select_nodes(("//" + Element).c_str()))
    Out.push_back(Found.node().attribute(Attribute).value());
  return Out;
}

TEST(DocxPackage, PartsTypesRelationshipsAndIdsOfOurWritersDemoHoldTogether) {
  const std::map<std::string, std::string> Parts = platform::Parts(ReadOrFail(ReadTestFile("rtfdemo.rtf")));
  pugi::xml_document Types;
  ASSERT_TRUE(Types.load_string(Parts.at("[Content_Types].xml").c_str()));
  std::set<std::string> Defaults, Overrides;
  for (const std::string& E : Values(Types, "Default", "Extension")) Defaults.insert(E);
  for (const std::string& P : Values(Types, "Override", "PartName")) {
    EXPECT_TRUE(Overrides.insert(P).second) << P;
    EXPECT_TRUE(Parts.count(P.substr(1))) << "an override of no part: " << P;
  }
  std::set<std::string> DrawingIds, BookmarkIds;
  size_t Headers = 0, Shapes = 0, Tables = 0, Bookmarks = 0;
  for (const auto& [Name, Data] : Parts) {
    if (Name == "[Content_Types].xml") continue;
    const std::string Extension = Name.substr(Name.rfind('.') + 1);
    EXPECT_TRUE(Overrides.count("/" + Name) || Defaults.count(Extension)) << "no content type: " << Name;
    if (Extension != "xml" && Extension != "rels") continue;
    pugi::xml_document Xml;
    ASSERT_TRUE(Xml.load_string(Data.c_str())) << Name;
    if (Extension == "rels") {
      // The folder the targets are named against: that of the source part.
      const std::string Base = Name.substr(0, Name.find("_rels/"));
      std::set<std::string> Ids;
      for (pugi::xpath_node R : Xml.select_nodes("//Relationship")) {
        EXPECT_TRUE(Ids.insert(R.node().attribute("Id").value()).second) << Name;
        EXPECT_TRUE(Parts.count(Base + R.node().attribute("Target").value())) << Name << " -> "
                                                                                << R.node().attribute("Target").value();
      }
      continue;
    }
    // Every id a part names is one of its own relationships.
    const size_t Slash = Name.rfind('/');
    const std::string RelsName = Name.substr(0, Slash + 1) + "_rels/" + Name.substr(Slash + 1) + ".rels";
    std::vector<std::string> Used;
    Collect(Xml, "r:id", Used);
    Collect(Xml, "r:embed", Used);
    if (!Used.empty()) {
      ASSERT_TRUE(Parts.count(RelsName)) << Name;
      for (const std::string& Id : Used)
        EXPECT_NE(Parts.at(RelsName).find("Id=\"" + Id + "\""), std::string::npos) << Name << " " << Id;
    }
    // Drawing ids are unique in the whole document; bookmarks pair up.
    for (const std::string& Id : Values(Xml, "wp:docPr", "id")) EXPECT_TRUE(DrawingIds.insert(Id).second) << Id;
    const std::vector<std::string> Starts = Values(Xml, "w:bookmarkStart", "w:id");
    std::vector<std::string> Ends = Values(Xml, "w:bookmarkEnd", "w:id");
    for (const std::string& Id : Starts) EXPECT_TRUE(BookmarkIds.insert(Id).second) << Id;
    std::multiset<std::string> A(Starts.begin(), Starts.end()), B(Ends.begin(), Ends.end());
    EXPECT_EQ(A, B) << Name;
    Bookmarks += Starts.size();
    Headers += Xml.child("w:hdr") ? 1 : 0;
    Shapes += Xml.select_nodes("//wps:wsp").size();
    Tables += Xml.select_nodes("//w:tbl").size();
  }
  EXPECT_TRUE(Parts.count("word/document.xml") && Parts.count("_rels/.rels") &&
              Parts.count("word/_rels/document.xml.rels"));
  // The demo holds each kind of thing our writer makes.
  EXPECT_GT(Headers, 0u);
  EXPECT_GT(Shapes, 0u);
  EXPECT_GT(Tables, 0u);
  EXPECT_GT(Bookmarks, 0u);
  EXPECT_GT(DrawingIds.size(), Shapes);
}

TEST(DocxPackage, WhatOurReaderDoesNotUnderstandIsNamed) {
  const struct {
    const char* Rtf;
    const char* Why;
  } Cases[] = {
      {"plain text", "not RTF"},
      {"{\\rtf1\\ansi{\\pard\\unknownword x\\par}}", "\\unknownword"},
      {"{\\rtf1{\\*\\generator someone;}}", "\\*\\generator"},
      {"{\\rtf1\\ansicpg932 x}", "\\ansicpg"},
      {"{\\rtf1{\\pict\\picw10\\pich10 00}}", "picture"},
  };
  for (const auto& C : Cases) {
    TWordDocument Document;
    std::string Why;
    EXPECT_FALSE(ReadRtfDocument(C.Rtf, Document, Why)) << C.Rtf;
    EXPECT_NE(Why.find(C.Why), std::string::npos) << C.Rtf << ": " << Why;
  }
  // Nesting past any file our writer makes is refused, not followed.
  TWordDocument Document;
  std::string Why;
  EXPECT_FALSE(ReadRtfDocument("{\\rtf1" + std::string(100000, '{'), Document, Why));
}

TEST(DocxPackage, FramedRunsKeepTheirPlaceFormatAndText) {
  const TWordDocument Document = ReadOrFail(
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red255\\green255\\blue255;}"
      "\\paperw12240\\paperh15840 \\sectd\\pgwsxn11906\\pghsxn16838\\marglsxn144\\margrsxn144\\margtsxn0\\margbsxn0"
      "{{\\*\\bkmkstart Mark}\\plain\\pvpg\\phpg\\posy100\\posx200\\absw0\\absh0{\\*\\bkmkend Mark}"
      "{\\pard\\pvpg\\phpg\\posy720\\posx1440\\absw2000\\charscalex90\\overlay\\f0\\cf1\\fs20 \\b A\\u8212?B \\{x\\}\\par}}"
      "\\sect}");
  ASSERT_EQ(Document.Sections.size(), 1u);
  const TWordSection& Section = Document.Sections[0];
  EXPECT_EQ(Section.PageWidth, 11906);
  EXPECT_EQ(Section.MarginLeft, 144);
  ASSERT_EQ(Section.Body.size(), 1u);
  const TWordParagraph& P = Section.Body[0].Paragraph;
  EXPECT_EQ(P.Frame, (TWordFrame{1440, 720, 2000, std::nullopt}));
  // The bookmark goes with the paragraph that follows it.
  ASSERT_EQ(P.Content.size(), 3u);
  EXPECT_EQ(P.Content[0].Kind, TWordInline::TKind::ikBookmarkStart);
  EXPECT_EQ(P.Content[0].Text, u"Mark");
  EXPECT_EQ(P.Content[1].Kind, TWordInline::TKind::ikBookmarkEnd);
  EXPECT_EQ(P.Content[2].Text, u"A\u2014B {x}");
  const TWordRunFormat& F = P.Content[2].Format;
  EXPECT_TRUE(F.Bold);
  EXPECT_EQ(F.Font, "Tahoma");
  EXPECT_EQ(F.HalfPoints, 20);
  EXPECT_EQ(F.Scale, 90);
  EXPECT_EQ(F.Color, clWhite);
  const std::string Xml = Parts(Document).at("word/document.xml");
  EXPECT_NE(Xml.find("<w:framePr w:w=\"2000\" w:wrap=\"none\" w:vAnchor=\"page\" w:hAnchor=\"page\" w:x=\"1440\" "
                     "w:y=\"720\"/>"),
            std::string::npos)
      << Xml;
  EXPECT_NE(Xml.find("<w:w w:val=\"90\"/>"), std::string::npos);
  EXPECT_NE(Xml.find("A\xE2\x80\x94" "B {x}"), std::string::npos);
  EXPECT_NE(Xml.find("<w:bookmarkStart w:id=\"0\" w:name=\"Mark\"/><w:bookmarkEnd w:id=\"0\"/>"), std::string::npos);
}

}  // namespace
}  // namespace platform
