#include "platform/office/docx_package.h"

#include <pugixml.hpp>

#include <sstream>
#include <stop_token>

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
  std::ostringstream out;
  Xml.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(out).str();
}

pugi::xml_node Root(pugi::xml_document& Xml, const char* Name) {
  pugi::xml_node declaration = Xml.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  declaration.append_attribute("standalone") = "yes";
  return Xml.append_child(Name);
}

// The root of a part of WordprocessingML, with the prefixes its content uses.
pugi::xml_node WordRoot(pugi::xml_document& Xml, const char* Name) {
  pugi::xml_node node = Root(Xml, Name);
  node.append_attribute("xmlns:w") = kNamespaceW;
  node.append_attribute("xmlns:r") = kNamespaceR;
  node.append_attribute("xmlns:wp") = kNamespaceWp;
  node.append_attribute("xmlns:wps") = kNamespaceWps;
  return node;
}

std::string Relationships(const std::vector<TDocxRelationship>& List) {
  pugi::xml_document xml;
  pugi::xml_node node = Root(xml, "Relationships");
  node.append_attribute("xmlns") = kNamespaceRelationships;
  for (const TDocxRelationship& r : List) {
    pugi::xml_node item = node.append_child("Relationship");
    item.append_attribute("Id") = r.Id.c_str();
    item.append_attribute("Type") = r.Type.c_str();
    item.append_attribute("Target") = r.Target.c_str();
  }
  return Serialize(xml);
}

// The package as it is put together: its parts and their content types.
class TPackage {
 public:
  void Add(std::string Name, std::string Data, std::string ContentType = {}) {
    if (!ContentType.empty()) FOverrides.emplace_back("/" + Name, std::move(ContentType));
    FEntries.push_back({std::move(Name), std::move(Data)});
  }
  // Empty once Stop is requested.
  std::string Archive(const std::stop_token& Stop) {
    pugi::xml_document xml;
    pugi::xml_node types = Root(xml, "Types");
    types.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/content-types";
    static constexpr std::pair<const char*, const char*> kDefaults[] = {
        {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
        {"xml", "application/xml"},
        {"png", "image/png"},
        {"jpeg", "image/jpeg"},
        {"emf", "image/x-emf"},
        {"wmf", "image/x-wmf"}};
    for (const auto& [extension, type] : kDefaults) {
      pugi::xml_node defaults = types.append_child("Default");
      defaults.append_attribute("Extension") = extension;
      defaults.append_attribute("ContentType") = type;
    }
    for (const auto& [name, type] : FOverrides) {
      pugi::xml_node overrides = types.append_child("Override");
      overrides.append_attribute("PartName") = name.c_str();
      overrides.append_attribute("ContentType") = type.c_str();
    }
    FEntries.insert(FEntries.begin(), TZipEntry{"[Content_Types].xml", Serialize(xml)});
    return WriteZipArchive(FEntries, Stop);
  }

 private:
  std::vector<TZipEntry> FEntries;
  std::vector<std::pair<std::string, std::string>> FOverrides;
};

void PageSetup(const TWordSection& Section, pugi::xml_node Properties) {
  SetValue(Properties.append_child("w:type"), "nextPage");
  pugi::xml_node size = Properties.append_child("w:pgSz");
  size.append_attribute("w:w") = static_cast<long long>(Section.PageWidth);
  size.append_attribute("w:h") = static_cast<long long>(Section.PageHeight);
  if (Section.Landscape) size.append_attribute("w:orient") = "landscape";
  pugi::xml_node margins = Properties.append_child("w:pgMar");
  margins.append_attribute("w:top") = static_cast<long long>(Section.MarginTop);
  margins.append_attribute("w:right") = static_cast<long long>(Section.MarginRight);
  margins.append_attribute("w:bottom") = static_cast<long long>(Section.MarginBottom);
  margins.append_attribute("w:left") = static_cast<long long>(Section.MarginLeft);
  margins.append_attribute("w:header") = static_cast<long long>(Section.HeaderDistance);
  margins.append_attribute("w:footer") = static_cast<long long>(Section.FooterDistance);
  margins.append_attribute("w:gutter") = 0;
  bool borders = false;
  for (const TWordBorder& border : Section.PageBorders) borders = borders || border.Style != TWordLineStyle::lsNone;
  if (!borders) return;
  pugi::xml_node page = Properties.append_child("w:pgBorders");
  static constexpr const char* kSides[] = {"w:top", "w:left", "w:bottom", "w:right"};
  for (size_t i = 0; i < 4; ++i)
    if (Section.PageBorders[i].Style != TWordLineStyle::lsNone)
      WriteBorder(Section.PageBorders[i], page.append_child(kSides[i]));
}

class TDocxWriter {
 public:
  TDocxWriter(const TWordDocument& Document, std::stop_token Stop) : FDocument(Document), FStop(std::move(Stop)) {}
  std::string Write();

 private:
  void WriteBody(pugi::xml_node Body);
  // The header or footer part of Blocks; its relationship from the main part.
  std::string BandPart(const char* Kind, const std::vector<TWordBlock>& Blocks);
  void WriteSettings();
  void WriteStyles();
  void WriteProperties();

  const TWordDocument& FDocument;
  std::stop_token FStop;
  TPackage FPackage;
  TDocxIds FIds;
  TDocxPartWriter FMain{FDocument, FIds, FStop};
  int FBands = 0;
};

std::string TDocxWriter::Write() {
  pugi::xml_document xml;
  WriteBody(WordRoot(xml, "w:document").append_child("w:body"));
  if (FStop.stop_requested()) return {};
  FMain.AddRelationship(std::string(kOfficeRelationship) + "styles", "styles.xml");
  FMain.AddRelationship(std::string(kOfficeRelationship) + "settings", "settings.xml");
  FPackage.Add("word/document.xml", Serialize(xml), kMainContentType);
  FPackage.Add("word/_rels/document.xml.rels", Relationships(FMain.Relationships()));
  WriteStyles();
  WriteSettings();
  WriteProperties();
  for (size_t i = 0; i < FDocument.Pictures.size(); ++i)
    FPackage.Add("word/" + DocxPictureName(FDocument.Pictures[i], i), FDocument.Pictures[i].Bytes);
  return FPackage.Archive(FStop);
}

void TDocxWriter::WriteBody(pugi::xml_node Body) {
  for (size_t i = 0; i < FDocument.Sections.size() && !FStop.stop_requested(); ++i) {
    const TWordSection& section = FDocument.Sections[i];
    pugi::xml_node last = FMain.WriteBlocks(section.Body, Body);
    // A section's properties close it: in its last paragraph, and for the
    // last section in the body itself.
    pugi::xml_node properties;
    if (i + 1 == FDocument.Sections.size()) {
      properties = Body.append_child("w:sectPr");
    } else {
      pugi::xml_node paragraphProperties = last.child("w:pPr");
      if (!paragraphProperties) paragraphProperties = last.prepend_child("w:pPr");
      properties = paragraphProperties.append_child("w:sectPr");
    }
    // A section without a header of its own keeps the one before, in RTF as
    // in WordprocessingML.
    for (const auto& [kind, blocks] : {std::pair{"header", &section.Header}, std::pair{"footer", &section.Footer}}) {
      if (blocks->empty()) continue;
      pugi::xml_node reference = properties.append_child(kind[0] == 'h' ? "w:headerReference" : "w:footerReference");
      reference.append_attribute("w:type") = "default";
      reference.append_attribute("r:id") = BandPart(kind, *blocks).c_str();
    }
    PageSetup(section, properties);
  }
}

std::string TDocxWriter::BandPart(const char* Kind, const std::vector<TWordBlock>& Blocks) {
  const std::string name = std::string(Kind) + std::to_string(++FBands) + ".xml";
  pugi::xml_document xml;
  TDocxPartWriter part(FDocument, FIds, FStop);
  part.WriteBlocks(Blocks, WordRoot(xml, Kind[0] == 'h' ? "w:hdr" : "w:ftr"));
  FPackage.Add("word/" + name, Serialize(xml), std::string(kWordContentType) + Kind + "+xml");
  if (!part.Relationships().empty()) FPackage.Add("word/_rels/" + name + ".rels", Relationships(part.Relationships()));
  return FMain.AddRelationship(kOfficeRelationship + std::string(Kind), name);
}

void TDocxWriter::WriteStyles() {
  pugi::xml_document xml;
  pugi::xml_node styles = Root(xml, "w:styles");
  styles.append_attribute("xmlns:w") = kNamespaceW;
  pugi::xml_node defaults = styles.append_child("w:docDefaults");
  TWordRunFormat defaultFormat;
  defaultFormat.Font = FDocument.DefaultFont;
  pugi::xml_node run = defaults.append_child("w:rPrDefault").append_child("w:rPr");
  WriteDocxRunProperties(defaultFormat, run);
  SetValue(run.append_child("w:lang"), "en-US");
  defaults.append_child("w:pPrDefault").append_child("w:pPr");
  pugi::xml_node normal = styles.append_child("w:style");
  normal.append_attribute("w:type") = "paragraph";
  normal.append_attribute("w:default") = 1;
  normal.append_attribute("w:styleId") = "Normal";
  SetValue(normal.append_child("w:name"), "Normal");
  normal.append_child("w:qFormat");
  SetValue(normal.append_child("w:pPr").append_child("w:widowControl"), 0LL);
  pugi::xml_node table = styles.append_child("w:style");
  table.append_attribute("w:type") = "table";
  table.append_attribute("w:default") = 1;
  table.append_attribute("w:styleId") = "TableNormal";
  SetValue(table.append_child("w:name"), "Normal Table");
  FPackage.Add("word/styles.xml", Serialize(xml), std::string(kWordContentType) + "styles+xml");
}

void TDocxWriter::WriteSettings() {
  pugi::xml_document xml;
  pugi::xml_node settings = Root(xml, "w:settings");
  settings.append_attribute("xmlns:w") = kNamespaceW;
  settings.append_child("w:zoom").append_attribute("w:percent") = 100;
  SetValue(settings.append_child("w:defaultTabStop"), static_cast<long long>(FDocument.DefaultTab));
  // The layout rules of the office program's first DOCX version, under
  // which the framed paragraphs were measured.
  pugi::xml_node compat = settings.append_child("w:compat").append_child("w:compatSetting");
  compat.append_attribute("w:name") = "compatibilityMode";
  compat.append_attribute("w:uri") = "http://schemas.microsoft.com/office/word";
  compat.append_attribute("w:val") = "12";
  FPackage.Add("word/settings.xml", Serialize(xml), std::string(kWordContentType) + "settings+xml");
}

void TDocxWriter::WriteProperties() {
  pugi::xml_document core;
  pugi::xml_node properties = Root(core, "cp:coreProperties");
  properties.append_attribute("xmlns:cp") = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
  properties.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
  for (const auto& [name, text] :
       {std::pair{"dc:title", &FDocument.Title}, std::pair{"dc:subject", &FDocument.Subject},
        std::pair{"dc:creator", &FDocument.Author}, std::pair{"cp:keywords", &FDocument.Keywords}})
    if (!text->empty()) properties.append_child(name).text() = DocxText(*text).c_str();
  FPackage.Add("docProps/core.xml", Serialize(core), "application/vnd.openxmlformats-package.core-properties+xml");
  pugi::xml_document app;
  pugi::xml_node extended = Root(app, "Properties");
  extended.append_attribute("xmlns") = "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
  extended.append_child("Application").text() = "Docovia";
  FPackage.Add("docProps/app.xml", Serialize(app),
               "application/vnd.openxmlformats-officedocument.extended-properties+xml");
  std::vector<TDocxRelationship> package = {
      {"rId1", std::string(kOfficeRelationship) + "officeDocument", "word/document.xml"},
      {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
       "docProps/core.xml"},
      {"rId3", std::string(kOfficeRelationship) + "extended-properties", "docProps/app.xml"}};
  FPackage.Add("_rels/.rels", Relationships(package));
}

}  // namespace

std::string WriteDocxPackage(const TWordDocument& Document, std::stop_token Stop) {
  return TDocxWriter(Document, std::move(Stop)).Write();
}

}  // namespace platform
