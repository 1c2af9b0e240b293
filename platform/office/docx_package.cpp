/*
 * Turns a stream of pictures and sections into a DOCX archive without holding the whole document
 * in memory. TDocxPackageWriter hands its calls to TImpl, which keeps the main document part open
 * from construction until Finish and appends the markup of one section after another to it. A
 * section is held back until the next one arrives, because only the last section's properties
 * stand in the body itself. Pictures, headers and footers become parts of their own in the same
 * spool, while TPackage keeps the order and the content types. Finish closes the main part, adds
 * the parts that depend on what came before, and writes the archive, so it must come last and only
 * once.
 */
#include "platform/office/docx_package.h"

#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string_view>
#include <utility>

#include "platform/codecs/zip_archive.h"
#include "platform/office/docx_part_writer.h"
#include "platform/office/docx_picture_parts.h"
#include "platform/office/docx_xml.h"
#include "platform/runtime/temp_file.h"

namespace platform {

namespace {

constexpr const char* kNamespaceW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kNamespaceR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kNamespaceWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char* kNamespaceWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
constexpr const char* kNamespaceRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
// Ends in a slash so that a relationship's short name can be appended: "styles" gives the full
// type of the styles relationship.
constexpr const char* kOfficeRelationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kMainContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
// Ends in a dot so that a part's kind can be appended: "header" and "+xml" complete the content
// type of a header part.
constexpr const char* kWordContentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// Raw format puts no indentation or line breaks between elements. The searches in TImpl's
// constructor and the match of the pictures' mark rely on markup printed this way throughout.
std::string Serialize(const pugi::xml_document& Xml) {
  std::ostringstream out;
  Xml.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(out).str();
}

// Lets pugixml print single nodes into a string, without the declaration that saving a whole
// document involves. Output is appended, so nodes printed one after another join up; the string
// must outlive the writer.
class TStringWriter : public pugi::xml_writer {
 public:
  explicit TStringWriter(std::string& Out) : FOut(Out) {}
  void write(const void* Data, size_t Size) override { FOut.append(static_cast<const char*>(Data), Size); }

 private:
  std::string& FOut;
};

// The declaration has to be appended before the root element, since it must open the XML text. The
// returned node belongs to Xml and is valid only as long as that document lives.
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

// Builds the content of a .rels part. The ids are written as they stand in List, so they must be
// the same ones the owning part's markup refers to.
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

// The package as it is put together: its parts, in the order they take in
// the archive, and their content types.
class TPackage {
 public:
  // A part whose bytes are kept until the archive is written; its number.
  size_t Spool(std::string Name, std::string_view Data) { return FSpool.Add(std::move(Name), Data); }
  // Gives the part numbered Entry the next place in the archive.
  void Place(size_t Entry, const std::string& Name, std::string ContentType = {}) {
    // Part names in the content types start at the package root, hence the added slash:
    // "word/styles.xml" is listed as "/word/styles.xml". A part placed without a type gets no
    // entry here and falls under the default for its extension.
    if (!ContentType.empty()) FOverrides.emplace_back("/" + Name, std::move(ContentType));
    FOrder.push_back(Entry);
  }
  void Add(std::string Name, std::string_view Data, std::string ContentType = {}) {
    // Spool takes the name by move, and Place still needs it for the content type entry, so a copy
    // is made first.
    const std::string name = Name;
    Place(Spool(std::move(Name), Data), name, std::move(ContentType));
  }
  // Where the one part written in pieces goes.
  TZipSpool& Zip() { return FSpool; }
  const TZipSpool& Zip() const { return FSpool; }
  // False once Stop is requested or the archive could not be written.
  bool Archive(TFileHandle Out, const std::stop_token& Stop) {
    pugi::xml_document xml;
    pugi::xml_node types = Root(xml, "Types");
    types.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/content-types";
    // Types by file extension. Relationship parts and pictures are placed without a type of their
    // own and depend on this table, so a new picture extension needs a line here.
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
    // The list of content types can only be built once every other part has been placed, yet it
    // takes the first place in the archive. The insertion changes FOrder, so a second call would
    // list the part twice.
    FOrder.insert(FOrder.begin(), FSpool.Add("[Content_Types].xml", Serialize(xml)));
    return FSpool.Write(FOrder, Out, Stop);
  }

 private:
  TZipSpool FSpool;
  std::vector<size_t> FOrder;
  std::vector<std::pair<std::string, std::string>> FOverrides;
};

// Type says where the section begins: "nextPage" or "continuous"; Area is
// its text area, whose top and foot give its top and bottom margins.
void PageSetup(const TWordSection& Section, const TFlowPage& Area, const char* Type, pugi::xml_node Properties) {
  SetValue(Properties.append_child("w:type"), Type);
  pugi::xml_node size = Properties.append_child("w:pgSz");
  size.append_attribute("w:w") = static_cast<long long>(Section.PageWidth);
  size.append_attribute("w:h") = static_cast<long long>(Section.PageHeight);
  if (Section.Landscape) size.append_attribute("w:orient") = "landscape";
  pugi::xml_node margins = Properties.append_child("w:pgMar");
  margins.append_attribute("w:top") = Area.Top;
  margins.append_attribute("w:right") = static_cast<long long>(Section.MarginRight);
  // Area.Bottom is measured from the top of the page, while the margin counts from its lower edge.
  // With a page height of 16838 and a bottom at 15398 the margin is 1440.
  margins.append_attribute("w:bottom") = static_cast<long long>(Section.PageHeight) - Area.Bottom;
  margins.append_attribute("w:left") = static_cast<long long>(Section.MarginLeft);
  margins.append_attribute("w:header") = static_cast<long long>(Section.HeaderDistance);
  margins.append_attribute("w:footer") = static_cast<long long>(Section.FooterDistance);
  margins.append_attribute("w:gutter") = 0;
  bool borders = false;
  for (const TWordBorder& border : Section.PageBorders) borders = borders || border.Style != TWordLineStyle::lsNone;
  // A page with no visible border gets no w:pgBorders element at all, rather than an empty one.
  if (!borders) return;
  pugi::xml_node page = Properties.append_child("w:pgBorders");
  // The names stand in the order of the indexes of PageBorders, so entry 0 is the top border and
  // entry 3 the right one.
  static constexpr const char* kSides[] = {"w:top", "w:left", "w:bottom", "w:right"};
  for (size_t i = 0; i < 4; ++i)
    if (Section.PageBorders[i].Style != TWordLineStyle::lsNone)
      WriteBorder(Section.PageBorders[i], page.append_child(kSides[i]));
}

// Writes nothing for an empty list, which leaves the page with a single column. Otherwise the
// widths are given column by column, and equalWidth must be 0 for them to count.
void SectionColumns(const std::vector<TFlowColumn>& Columns, pugi::xml_node Properties) {
  if (Columns.empty()) return;
  pugi::xml_node columns = Properties.append_child("w:cols");
  columns.append_attribute("w:num") = Columns.size();
  columns.append_attribute("w:equalWidth") = 0;
  for (const TFlowColumn& column : Columns) {
    pugi::xml_node one = columns.append_child("w:col");
    one.append_attribute("w:w") = column.Width;
    if (column.Space > 0) one.append_attribute("w:space") = column.Space;
  }
}

}  // namespace

class TDocxPackageWriter::TImpl {
 public:
  explicit TImpl(std::stop_token Stop);
  TWordDocument& Document() { return FDocument; }
  void AddPicture(TWordPicture Picture);
  void AddSection(TWordSection Section);
  uint64_t SpooledBytes() const { return FPackage.Zip().SpooledBytes(); }
  bool Finish(TFileHandle Out);

 private:
  // Last tells where the section's properties go: a section's properties
  // close it, in its last paragraph, and for the last section in the body
  // itself.
  void WriteSection(const TWordSection& Section, bool Last);
  // The header or footer part of Blocks; its relationship from the main part.
  std::string BandPart(const char* Kind, const std::vector<TWordBlock>& Blocks);
  void WriteSettings();
  void WriteStyles();
  void WriteProperties();

  std::stop_token FStop;
  // The settings, and the pictures without their bytes, which wait in the
  // package.
  TWordDocument FDocument;
  TPackage FPackage;
  std::vector<std::pair<size_t, std::string>> FPictures;  // part number and name
  TDocxPictureParts FPictureParts;
  // The section read last: whether it is the last of all is known only when
  // the next one comes or the document ends.
  std::optional<TWordSection> FPending;
  // The main part's text after its body's content.
  std::string FBodyEnd;
  // The mark of a page's placed pictures as it is printed.
  std::string FPlacedPicturesMark;
  // The same ids are handed to the main part's writer and to those of the headers and footers, so
  // that bookmarks are numbered from one source.
  TDocxIds FIds;
  // Built from FDocument, FIds and FStop, so it has to stay declared after them: members are
  // initialised in the order of their declaration.
  TDocxPartWriter FMain{FDocument, FIds, FStop};
  // Counts headers and footers together: a first section with both gives header1.xml and
  // footer2.xml.
  int FBands = 0;
};

TDocxPackageWriter::TImpl::TImpl(std::stop_token Stop) : FStop(std::move(Stop)) {
  // The main part's text before and after its body's content, as the part
  // held whole is written: around a stand-in child of the body.
  pugi::xml_document xml;
  WordRoot(xml, "w:document").append_child("w:body").append_child("x");
  const std::string whole = Serialize(xml);
  // Keeps the closing tags of the body and of the document, which Finish appends after the last
  // section.
  FBodyEnd = whole.substr(whole.rfind("</w:body>"));
  TStringWriter markWriter(FPlacedPicturesMark);
  // Printed with the same flags as a section's content, so that WriteSection can find the mark by
  // comparing text. The same letters in the document's own text cannot match, as pugixml escapes
  // their angle bracket.
  xml.append_child(kPlacedPicturesMark).print(markWriter, "", pugi::format_raw, pugi::encoding_utf8);
  FPackage.Zip().Open("word/document.xml");
  FPackage.Zip().Append(std::string_view(whole).substr(0, whole.find("<x")));
}

// The index is the picture's place in FDocument.Pictures, and PartOf tells which picture's part it
// uses. If PartOf gives 1 for picture 3, SameAs becomes 1 and nothing is spooled; if it gives 3,
// the picture gets a part of its own. PartOf and Spool must both run before the bytes are dropped.
void TDocxPackageWriter::TImpl::AddPicture(TWordPicture Picture) {
  const size_t index = FDocument.Pictures.size();
  const size_t part = FPictureParts.PartOf(Picture, index);
  Picture.SameAs = part != index ? std::optional<size_t>(part) : std::nullopt;
  if (part == index) {
    std::string name = "word/" + DocxPictureName(Picture, index);
    // Spool receives its own copy of the name. The move takes effect only inside emplace_back,
    // after Spool has returned.
    FPictures.emplace_back(FPackage.Spool(name, Picture.Bytes), std::move(name));
  }
  // Its bytes are in the package: only its size is held. Assigning an empty
  // string would keep the buffer of one that had been moved in.
  std::string().swap(Picture.Bytes);
  FDocument.Pictures.push_back(std::move(Picture));
}

void TDocxPackageWriter::TImpl::AddSection(TWordSection Section) {
  // Once a stop is requested further sections are dropped, since Finish will return false anyway.
  if (FStop.stop_requested()) return;
  if (FPending) WriteSection(*FPending, false);
  FPending = std::move(Section);
}

// The order of steps matters. Writing the held section may still add headers, footers and
// relationships to the main part, so that part's relationships are serialized only after it and
// after the styles and settings have been added. With no section at all the body stays empty.
bool TDocxPackageWriter::TImpl::Finish(TFileHandle Out) {
  if (FPending) WriteSection(*FPending, true);
  FPending.reset();
  // Checked after the last section is written, because a stop cuts a section's markup short. A
  // request once made stays in force, so such markup never reaches an archive.
  if (FStop.stop_requested()) return false;
  FPackage.Zip().Append(FBodyEnd);
  // Close gives the number of the main part, without which it cannot be placed. Headers and
  // footers were placed while it was still open, so they precede it in the archive.
  const size_t main = FPackage.Zip().Close();
  FMain.AddRelationship(std::string(kOfficeRelationship) + "styles", "styles.xml");
  FMain.AddRelationship(std::string(kOfficeRelationship) + "settings", "settings.xml");
  FPackage.Place(main, "word/document.xml", kMainContentType);
  FPackage.Add("word/_rels/document.xml.rels", Relationships(FMain.Relationships()));
  WriteStyles();
  WriteSettings();
  WriteProperties();
  // Pictures were spooled as they came but take their places only now, at the end of the archive.
  // Those sharing another picture's part have no entry in FPictures.
  for (const auto& [entry, name] : FPictures) FPackage.Place(entry, name);
  return FPackage.Archive(Out, FStop);
}

// Builds one section's blocks under a temporary body, attaches the section properties, and appends
// the printed children to the open main part. The relationships and bookmarks it creates stay in
// FMain for the sections that follow.
void TDocxPackageWriter::TImpl::WriteSection(const TWordSection& Section, bool Last) {
  pugi::xml_document xml;
  pugi::xml_node body = xml.append_child("w:body");
  // A page whose header or footer could push its text down or up keeps its
  // frames.
  const bool bands = !Section.Header.empty() || !Section.Footer.empty();
  // Top and bottom are positions from the upper edge of the page, while left and right are passed
  // as margin widths. A height of 16838 with a bottom margin of 1440 gives a bottom of 15398.
  const TFlowPage page{Section.MarginTop,  Section.PageHeight - Section.MarginBottom,
                       Section.MarginLeft, Section.MarginRight,
                       Section.PageWidth,  Section.PageHeight};
  std::vector<TFlowBand> flowBands;
  TFlowPage area = page;
  std::vector<TDocxPartWriter::TPlacedPicture> placed;
  // Both calls return a paragraph that can carry the section's properties; WriteBlocks appends one
  // of its own for this, so a body ending in a table is covered. With a header or footer,
  // flowBands stays empty and area stays the full page.
  pugi::xml_node last = bands ? FMain.WriteBlocks(Section.Body, body)
                              : FMain.WritePage(Section.Body, page, body, flowBands, area, placed);
  // The bands of a flowing page are sections of their own on that page,
  // each with its own columns.
  for (size_t i = 0; i + 1 < flowBands.size(); ++i) {
    pugi::xml_node paragraphProperties = flowBands[i].Last.child("w:pPr");
    pugi::xml_node bandProperties = paragraphProperties.append_child("w:sectPr");
    PageSetup(Section, area, i == 0 ? "nextPage" : "continuous", bandProperties);
    SectionColumns(flowBands[i].Columns, bandProperties);
  }
  pugi::xml_node properties;
  if (Last) {
    properties = body.append_child("w:sectPr");
  } else {
    pugi::xml_node paragraphProperties = last.child("w:pPr");
    // Paragraph properties must be the first child of their paragraph, so missing ones are put in
    // front of its runs.
    if (!paragraphProperties) paragraphProperties = last.prepend_child("w:pPr");
    properties = paragraphProperties.append_child("w:sectPr");
  }
  // A section without a header of its own keeps the one before, in RTF as
  // in WordprocessingML.
  for (const auto& [kind, blocks] : {std::pair{"header", &Section.Header}, std::pair{"footer", &Section.Footer}}) {
    if (blocks->empty()) continue;
    pugi::xml_node reference = properties.append_child(kind[0] == 'h' ? "w:headerReference" : "w:footerReference");
    reference.append_attribute("w:type") = "default";
    reference.append_attribute("r:id") = BandPart(kind, *blocks).c_str();
  }
  // More than one band means the page was already begun by the first band's properties; a
  // next-page break here would tear the last band off onto another page.
  PageSetup(Section, area, flowBands.size() > 1 ? "continuous" : "nextPage", properties);
  if (!flowBands.empty()) SectionColumns(flowBands.back().Columns, properties);
  std::string text;
  TStringWriter writer(text);
  // Only the children are printed, because the body's opening tag is already in the part and its
  // closing tag comes from FBodyEnd.
  for (pugi::xml_node child : body.children()) child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  const size_t mark = placed.empty() ? std::string::npos : text.find(FPlacedPicturesMark);
  if (mark == std::string::npos) {
    FPackage.Zip().Append(text);
    return;
  }
  // The text is split at the mark: what precedes it goes out first, then the pictures batch by
  // batch, then the rest after the mark, which itself is never written. This keeps a page with
  // thousands of pictures from being held as one piece of markup.
  FPackage.Zip().Append(std::string_view(text).substr(0, mark));
  FMain.WritePlacedPictures(placed, [this](pugi::xml_node Runs) {
    std::string batch;
    TStringWriter batchWriter(batch);
    for (pugi::xml_node run : Runs.children()) run.print(batchWriter, "", pugi::format_raw, pugi::encoding_utf8);
    FPackage.Zip().Append(batch);
  });
  FPackage.Zip().Append(std::string_view(text).substr(mark + FPlacedPicturesMark.size()));
}

// Writes a header or footer with a part writer of its own, because relationship ids count from
// rId1 within each part. Pictures in a header therefore need a separate .rels part beside it,
// which is added only if there is something to list. The id returned belongs to the main part,
// where the reference stands.
std::string TDocxPackageWriter::TImpl::BandPart(const char* Kind, const std::vector<TWordBlock>& Blocks) {
  const std::string name = std::string(Kind) + std::to_string(++FBands) + ".xml";
  pugi::xml_document xml;
  TDocxPartWriter part(FDocument, FIds, FStop);
  // Only the first letter of Kind is looked at, so it must be "header" or "footer". WriteBlocks
  // closes with a paragraph, so the root is not left empty.
  part.WriteBlocks(Blocks, WordRoot(xml, Kind[0] == 'h' ? "w:hdr" : "w:ftr"));
  FPackage.Add("word/" + name, Serialize(xml), std::string(kWordContentType) + Kind + "+xml");
  if (!part.Relationships().empty()) FPackage.Add("word/_rels/" + name + ".rels", Relationships(part.Relationships()));
  return FMain.AddRelationship(kOfficeRelationship + std::string(Kind), name);
}

// Runs at the end, so the default font is taken as it stands in the settings when Finish is
// called.
void TDocxPackageWriter::TImpl::WriteStyles() {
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
  // Widow control is on in WordprocessingML unless it is switched off, and would move lines to the
  // next page that were laid out on this one.
  SetValue(normal.append_child("w:pPr").append_child("w:widowControl"), 0LL);
  pugi::xml_node table = styles.append_child("w:style");
  table.append_attribute("w:type") = "table";
  table.append_attribute("w:default") = 1;
  table.append_attribute("w:styleId") = "TableNormal";
  SetValue(table.append_child("w:name"), "Normal Table");
  FPackage.Add("word/styles.xml", Serialize(xml), std::string(kWordContentType) + "styles+xml");
}

void TDocxPackageWriter::TImpl::WriteSettings() {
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

void TDocxPackageWriter::TImpl::WriteProperties() {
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
  // These targets start from the package root, unlike those of the main part, which start from the
  // word folder. That is why the document appears here with its folder and the styles do not.
  std::vector<TDocxRelationship> package = {
      {"rId1", std::string(kOfficeRelationship) + "officeDocument", "word/document.xml"},
      {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
       "docProps/core.xml"},
      {"rId3", std::string(kOfficeRelationship) + "extended-properties", "docProps/app.xml"}};
  FPackage.Add("_rels/.rels", Relationships(package));
}

TDocxPackageWriter::TDocxPackageWriter(std::stop_token Stop) : FImpl(std::make_unique<TImpl>(std::move(Stop))) {}

// Defined here, where TImpl is a complete type, as the unique_ptr in the header needs that to
// delete it.
TDocxPackageWriter::~TDocxPackageWriter() = default;

TWordDocument& TDocxPackageWriter::Document() { return FImpl->Document(); }

void TDocxPackageWriter::AddPicture(TWordPicture Picture) { FImpl->AddPicture(std::move(Picture)); }

void TDocxPackageWriter::AddSection(TWordSection Section) { FImpl->AddSection(std::move(Section)); }

uint64_t TDocxPackageWriter::SpooledBytes() const { return FImpl->SpooledBytes(); }

bool TDocxPackageWriter::Finish(TFileHandle Out) { return FImpl->Finish(Out); }

// Runs a document already in memory through the streaming writer and reads the archive back from a
// temporary file. A failed file, a stop or a short read all end in an empty string.
std::string WriteDocxPackage(const TWordDocument& Document, std::stop_token Stop) {
  TDocxPackageWriter writer(std::move(Stop));
  TWordDocument& settings = writer.Document();
  settings = Document;
  // The assignment is meant to bring over the settings. Pictures left in the list would shift the
  // indexes AddPicture gives out; with the list empty, each picture gets the index it has in
  // Document, which the sections refer to.
  settings.Pictures.clear();
  settings.Sections.clear();
  for (const TWordPicture& picture : Document.Pictures) writer.AddPicture(picture);
  for (const TWordSection& section : Document.Sections) writer.AddSection(section);
  const TFileHandle file = CreateUnnamedTempFile();
  std::string package;
  if (file != kInvalidFileHandle && writer.Finish(file)) {
    package.resize(static_cast<size_t>(std::max<int64_t>(FileSeek(file, 0, TSeekOrigin::soCurrent), 0)));
    // The position Finish leaves is taken as the length, and a failed seek counts as zero. Unless
    // all of those bytes can be read back the result is cleared, so a caller never gets part of a
    // package.
    const bool read = FileSeek(file, 0, TSeekOrigin::soBeginning) == 0 &&
                      FileRead(file, package.data(), static_cast<int64_t>(package.size())) ==
                          static_cast<int64_t>(package.size());
    if (!read) package.clear();
  }
  if (file != kInvalidFileHandle) FileClose(file);
  return package;
}

}  // namespace platform
