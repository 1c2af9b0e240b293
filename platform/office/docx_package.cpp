#include "platform/office/docx_package.h"

#include <pugixml.hpp>

#include <sstream>

#include "platform/codecs/zip_archive.h"
#include "platform/office/docx_part_writer.h"
#include "platform/office/docx_xml.h"

namespace platform {

namespace {

constexpr const char* kNamespaceW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kNamespaceR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kNamespaceWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char* kNamespaceWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
constexpr const char* kNamespaceRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kOfficeRelationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kMainContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr const char* kWordContentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

std::string Serialize(const pugi::xml_document& Xml) {
  std::ostringstream Out;
  Xml.save(Out, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(Out).str();
}

pugi::xml_node Root(pugi::xml_document& Xml, const char* Name) {
  pugi::xml_node Declaration = Xml.append_child(pugi::node_declaration);
  Declaration.append_attribute("version") = "1.0";
  Declaration.append_attribute("encoding") = "UTF-8";
  Declaration.append_attribute("standalone") = "yes";
  return Xml.append_child(Name);
}

// The root of a part of WordprocessingML, with the prefixes its content uses.
pugi::xml_node WordRoot(pugi::xml_document& Xml, const char* Name) {
  pugi::xml_node Node = Root(Xml, Name);
  Node.append_attribute("xmlns:w") = kNamespaceW;
  Node.append_attribute("xmlns:r") = kNamespaceR;
  Node.append_attribute("xmlns:wp") = kNamespaceWp;
  Node.append_attribute("xmlns:wps") = kNamespaceWps;
  return Node;
}

std::string Relationships(const std::vector<TDocxRelationship>& List) {
  pugi::xml_document Xml;
  pugi::xml_node Node = Root(Xml, "Relationships");
  Node.append_attribute("xmlns") = kNamespaceRelationships;
  for (const TDocxRelationship& R : List) {
    pugi::xml_node Item = Node.append_child("Relationship");
    Item.append_attribute("Id") = R.Id.c_str();
    Item.append_attribute("Type") = R.Type.c_str();
    Item.append_attribute("Target") = R.Target.c_str();
  }
  return Serialize(Xml);
}

// The package as it is put together: its parts and their content types.
class TPackage {
 public:
  void Add(std::string Name, std::string Data, std::string ContentType = {}) {
    if (!ContentType.empty()) FOverrides.emplace_back("/" + Name, std::move(ContentType));
    FEntries.push_back({std::move(Name), std::move(Data)});
  }
  std::string Archive() {
    pugi::xml_document Xml;
    pugi::xml_node Types = Root(Xml, "Types");
    Types.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/content-types";
    static constexpr std::pair<const char*, const char*> kDefaults[] = {
        {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
        {"xml", "application/xml"},
        {"png", "image/png"},
        {"jpeg", "image/jpeg"},
        {"emf", "image/x-emf"},
        {"wmf", "image/x-wmf"}};
    for (const auto& [Extension, Type] : kDefaults) {
      pugi::xml_node Default = Types.append_child("Default");
      Default.append_attribute("Extension") = Extension;
      Default.append_attribute("ContentType") = Type;
    }
    for (const auto& [Name, Type] : FOverrides) {
      pugi::xml_node Override = Types.append_child("Override");
      Override.append_attribute("PartName") = Name.c_str();
      Override.append_attribute("ContentType") = Type.c_str();
    }
    FEntries.insert(FEntries.begin(), TZipEntry{"[Content_Types].xml", Serialize(Xml)});
    return WriteZipArchive(FEntries);
  }

 private:
  std::vector<TZipEntry> FEntries;
  std::vector<std::pair<std::string, std::string>> FOverrides;
};

void PageSetup(const TWordSection& Section, pugi::xml_node Properties) {
  SetValue(Properties.append_child("w:type"), "nextPage");
  pugi::xml_node Size = Properties.append_child("w:pgSz");
  Size.append_attribute("w:w") = static_cast<long long>(Section.PageWidth);
  Size.append_attribute("w:h") = static_cast<long long>(Section.PageHeight);
  if (Section.Landscape) Size.append_attribute("w:orient") = "landscape";
  pugi::xml_node Margins = Properties.append_child("w:pgMar");
  Margins.append_attribute("w:top") = static_cast<long long>(Section.MarginTop);
  Margins.append_attribute("w:right") = static_cast<long long>(Section.MarginRight);
  Margins.append_attribute("w:bottom") = static_cast<long long>(Section.MarginBottom);
  Margins.append_attribute("w:left") = static_cast<long long>(Section.MarginLeft);
  Margins.append_attribute("w:header") = static_cast<long long>(Section.HeaderDistance);
  Margins.append_attribute("w:footer") = static_cast<long long>(Section.FooterDistance);
  Margins.append_attribute("w:gutter") = 0;
  bool Borders = false;
  for (const TWordBorder& Border : Section.PageBorders) Borders = Borders || Border.Style != TWordLineStyle::lsNone;
  if (!Borders) return;
  pugi::xml_node Page = Properties.append_child("w:pgBorders");
  static constexpr const char* kSides[] = {"w:top", "w:left", "w:bottom", "w:right"};
  for (size_t I = 0; I < 4; ++I)
    if (Section.PageBorders[I].Style != TWordLineStyle::lsNone) WriteBorder(Section.PageBorders[I], Page.append_child(kSides[I]));
}

class TDocxWriter {
 public:
  explicit TDocxWriter(const TWordDocument& Document) : FDocument(Document) {}
  std::string Write();

 private:
  void WriteBody(pugi::xml_node Body);
  // The header or footer part of Blocks; its relationship from the main part.
  std::string BandPart(const char* Kind, const std::vector<TWordBlock>& Blocks);
  void WriteSettings();
  void WriteStyles();
  void WriteProperties();

  const TWordDocument& FDocument;
  TPackage FPackage;
  TDocxIds FIds;
  TDocxPartWriter FMain{FDocument, FIds};
  int FBands = 0;
};

std::string TDocxWriter::Write() {
  pugi::xml_document Xml;
  WriteBody(WordRoot(Xml, "w:document").append_child("w:body"));
  FMain.AddRelationship(std::string(kOfficeRelationship) + "styles", "styles.xml");
  FMain.AddRelationship(std::string(kOfficeRelationship) + "settings", "settings.xml");
  FPackage.Add("word/document.xml", Serialize(Xml), kMainContentType);
  FPackage.Add("word/_rels/document.xml.rels", Relationships(FMain.Relationships()));
  WriteStyles();
  WriteSettings();
  WriteProperties();
  for (size_t I = 0; I < FDocument.Pictures.size(); ++I)
    FPackage.Add("word/" + DocxPictureName(FDocument.Pictures[I], I), FDocument.Pictures[I].Bytes);
  return FPackage.Archive();
}

void TDocxWriter::WriteBody(pugi::xml_node Body) {
  for (size_t I = 0; I < FDocument.Sections.size(); ++I) {
    const TWordSection& Section = FDocument.Sections[I];
    pugi::xml_node Last = FMain.WriteBlocks(Section.Body, Body);
    // A section's properties close it: in its last paragraph, and for the
    // last section in the body itself.
    pugi::xml_node Properties;
    if (I + 1 == FDocument.Sections.size()) {
      Properties = Body.append_child("w:sectPr");
    } else {
      pugi::xml_node ParagraphProperties = Last.child("w:pPr");
      if (!ParagraphProperties) ParagraphProperties = Last.prepend_child("w:pPr");
      Properties = ParagraphProperties.append_child("w:sectPr");
    }
    // A section without a header of its own keeps the one before, in RTF as
    // in WordprocessingML.
    for (const auto& [Kind, Blocks] : {std::pair{"header", &Section.Header}, std::pair{"footer", &Section.Footer}}) {
      if (Blocks->empty()) continue;
      pugi::xml_node Reference = Properties.append_child(Kind[0] == 'h' ? "w:headerReference" : "w:footerReference");
      Reference.append_attribute("w:type") = "default";
      Reference.append_attribute("r:id") = BandPart(Kind, *Blocks).c_str();
    }
    PageSetup(Section, Properties);
  }
}

std::string TDocxWriter::BandPart(const char* Kind, const std::vector<TWordBlock>& Blocks) {
  const std::string Name = std::string(Kind) + std::to_string(++FBands) + ".xml";
  pugi::xml_document Xml;
  TDocxPartWriter Part(FDocument, FIds);
  Part.WriteBlocks(Blocks, WordRoot(Xml, Kind[0] == 'h' ? "w:hdr" : "w:ftr"));
  FPackage.Add("word/" + Name, Serialize(Xml), std::string(kWordContentType) + Kind + "+xml");
  if (!Part.Relationships().empty()) FPackage.Add("word/_rels/" + Name + ".rels", Relationships(Part.Relationships()));
  return FMain.AddRelationship(kOfficeRelationship + std::string(Kind), Name);
}

void TDocxWriter::WriteStyles() {
  pugi::xml_document Xml;
  pugi::xml_node Styles = Root(Xml, "w:styles");
  Styles.append_attribute("xmlns:w") = kNamespaceW;
  pugi::xml_node Defaults = Styles.append_child("w:docDefaults");
  TWordRunFormat Default;
  Default.Font = FDocument.DefaultFont;
  pugi::xml_node Run = Defaults.append_child("w:rPrDefault").append_child("w:rPr");
  WriteDocxRunProperties(Default, Run);
  SetValue(Run.append_child("w:lang"), "en-US");
  Defaults.append_child("w:pPrDefault").append_child("w:pPr");
  pugi::xml_node Normal = Styles.append_child("w:style");
  Normal.append_attribute("w:type") = "paragraph";
  Normal.append_attribute("w:default") = 1;
  Normal.append_attribute("w:styleId") = "Normal";
  SetValue(Normal.append_child("w:name"), "Normal");
  Normal.append_child("w:qFormat");
  SetValue(Normal.append_child("w:pPr").append_child("w:widowControl"), 0LL);
  pugi::xml_node Table = Styles.append_child("w:style");
  Table.append_attribute("w:type") = "table";
  Table.append_attribute("w:default") = 1;
  Table.append_attribute("w:styleId") = "TableNormal";
  SetValue(Table.append_child("w:name"), "Normal Table");
  FPackage.Add("word/styles.xml", Serialize(Xml), std::string(kWordContentType) + "styles+xml");
}

void TDocxWriter::WriteSettings() {
  pugi::xml_document Xml;
  pugi::xml_node Settings = Root(Xml, "w:settings");
  Settings.append_attribute("xmlns:w") = kNamespaceW;
  Settings.append_child("w:zoom").append_attribute("w:percent") = 100;
  SetValue(Settings.append_child("w:defaultTabStop"), static_cast<long long>(FDocument.DefaultTab));
  // The layout rules of the office program's first DOCX version, under
  // which the framed paragraphs were measured.
  pugi::xml_node Compat = Settings.append_child("w:compat").append_child("w:compatSetting");
  Compat.append_attribute("w:name") = "compatibilityMode";
  Compat.append_attribute("w:uri") = "http://schemas.microsoft.com/office/word";
  Compat.append_attribute("w:val") = "12";
  FPackage.Add("word/settings.xml", Serialize(Xml), std::string(kWordContentType) + "settings+xml");
}

void TDocxWriter::WriteProperties() {
  pugi::xml_document Core;
  pugi::xml_node Properties = Root(Core, "cp:coreProperties");
  Properties.append_attribute("xmlns:cp") = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
  Properties.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
  for (const auto& [Name, Text] : {std::pair{"dc:title", &FDocument.Title}, std::pair{"dc:subject", &FDocument.Subject},
                                   std::pair{"dc:creator", &FDocument.Author},
                                   std::pair{"cp:keywords", &FDocument.Keywords}})
    if (!Text->empty()) Properties.append_child(Name).text() = DocxText(*Text).c_str();
  FPackage.Add("docProps/core.xml", Serialize(Core),
               "application/vnd.openxmlformats-package.core-properties+xml");
  pugi::xml_document App;
  pugi::xml_node Extended = Root(App, "Properties");
  Extended.append_attribute("xmlns") = "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
  Extended.append_child("Application").text() = "Docovia";
  FPackage.Add("docProps/app.xml", Serialize(App),
               "application/vnd.openxmlformats-officedocument.extended-properties+xml");
  std::vector<TDocxRelationship> Package = {
      {"rId1", std::string(kOfficeRelationship) + "officeDocument", "word/document.xml"},
      {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
       "docProps/core.xml"},
      {"rId3", std::string(kOfficeRelationship) + "extended-properties", "docProps/app.xml"}};
  FPackage.Add("_rels/.rels", Relationships(Package));
}

}  // namespace

std::string WriteDocxPackage(const TWordDocument& Document) { return TDocxWriter(Document).Write(); }

}  // namespace platform
