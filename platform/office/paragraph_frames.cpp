#include "platform/office/paragraph_frames.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/codecs/zip_archive.h"
#include "platform/runtime/file.h"
#include "platform/runtime/temp_file.h"

namespace platform {

namespace {

constexpr const char* kMainPart = "word/document.xml";
// English metric units per twip.
constexpr double kEmuPerTwip = 635.0;
// A document package larger than this is not one the office program wrote
// from a conversion.
constexpr std::uintmax_t kMaxPackageSize = 1u << 30;

using TBox = TFramedBox;

// Boxes side by side on one line, in the order of their places.
using TLine = std::vector<const TBox*>;

long long EmuToTwips(const char* Emu) {
  return std::llround(static_cast<double>(std::strtoll(Emu, nullptr, 10)) / kEmuPerTwip);
}

bool Named(pugi::xml_node Node, const char* Name) { return std::strcmp(Node.name(), Name) == 0; }

// The offset of a position given against the page, or nothing.
std::optional<long long> PageOffset(pugi::xml_node Position) {
  if (std::strcmp(Position.attribute("relativeFrom").value(), "page") != 0) return std::nullopt;
  const pugi::xml_node Offset = Position.child("wp:posOffset");
  if (!Offset) return std::nullopt;
  return EmuToTwips(Offset.child_value());
}

bool HoldsOnlyParagraphs(pugi::xml_node Content) {
  if (!Content.first_child()) return false;
  for (pugi::xml_node Child : Content.children())
    if (!Named(Child, "w:p")) return false;
  return true;
}

// The text box a run holds (the drawing choice of its alternate content),
// when it is one a paragraph frame can stand for.
std::optional<TBox> BoxOfRun(pugi::xml_node Run) {
  const pugi::xml_node Anchor =
      Run.child("mc:AlternateContent").find_child_by_attribute("mc:Choice", "Requires", "wps").child("w:drawing").child(
          "wp:anchor");
  const pugi::xml_node Shape = Anchor.child("a:graphic").child("a:graphicData").child("wps:wsp");
  const pugi::xml_node Extent = Anchor.child("wp:extent");
  const std::optional<long long> X = PageOffset(Anchor.child("wp:positionH"));
  const std::optional<long long> Y = PageOffset(Anchor.child("wp:positionV"));
  TBox Box;
  Box.Content = Shape.child("wps:txbx").child("w:txbxContent");
  if (!X || !Y || !Extent || !HoldsOnlyParagraphs(Box.Content)) return std::nullopt;
  if (Shape.child("wps:spPr").child("a:xfrm").attribute("rot").as_llong() != 0) return std::nullopt;
  Box.X = *X;
  Box.Y = *Y;
  Box.Width = EmuToTwips(Extent.attribute("cx").value());
  if (!Shape.child("wps:bodyPr").child("a:spAutoFit")) Box.Height = EmuToTwips(Extent.attribute("cy").value());
  return Box;
}

// Inserts a paragraph property where the schema's order puts it: before the
// first property present that does not come before it.
pugi::xml_node InsertProperty(pugi::xml_node Properties, const char* Name, std::initializer_list<const char*> Earlier) {
  pugi::xml_node Before = Properties.first_child();
  while (Before && std::any_of(Earlier.begin(), Earlier.end(), [&](const char* E) { return Named(Before, E); }))
    Before = Before.next_sibling();
  return Before ? Properties.insert_child_before(Name, Before) : Properties.append_child(Name);
}

pugi::xml_node PropertiesOf(pugi::xml_node Paragraph) {
  pugi::xml_node Properties = Paragraph.child("w:pPr");
  return Properties ? Properties : Paragraph.prepend_child("w:pPr");
}

}  // namespace

void SetParagraphFrame(pugi::xml_node Paragraph, long long X, long long Y, long long Width,
                       std::optional<long long> Height) {
  pugi::xml_node Properties = PropertiesOf(Paragraph);
  Properties.remove_child("w:framePr");
  pugi::xml_node Frame =
      InsertProperty(Properties, "w:framePr", {"w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore"});
  if (Width > 0) Frame.append_attribute("w:w") = Width;
  if (Height) {
    Frame.append_attribute("w:h") = *Height;
    Frame.append_attribute("w:hRule") = "exact";
  }
  // Text boxes overlap freely; frames that let nothing run around them do
  // too, where frames that wrap push each other down and off the page.
  Frame.append_attribute("w:wrap") = "none";
  Frame.append_attribute("w:vAnchor") = "page";
  Frame.append_attribute("w:hAnchor") = "page";
  Frame.append_attribute("w:x") = X;
  Frame.append_attribute("w:y") = Y;
  // The office program takes a place of 0 for one not given and centres the
  // frame there; the page's edge is said outright.
  if (X == 0) Frame.append_attribute("w:xAlign") = "left";
  if (Y == 0) Frame.append_attribute("w:yAlign") = "top";
}

namespace {

// The font size (half points) of every run of a box whose one paragraph a
// line may take in: plain runs of text, all of one size, left aligned and
// without tab stops of its own.
std::optional<long long> LineFontSize(const TBox& Box) {
  const pugi::xml_node Paragraph = Box.Content.first_child();
  if (Box.Height || Paragraph.next_sibling()) return std::nullopt;
  const pugi::xml_node Properties = Paragraph.child("w:pPr");
  const char* Align = Properties.child("w:jc").attribute("w:val").value();
  if (Properties.child("w:tabs") || (*Align && std::strcmp(Align, "left") != 0 && std::strcmp(Align, "start") != 0))
    return std::nullopt;
  std::optional<long long> Size;
  for (pugi::xml_node Child : Paragraph.children()) {
    if (Named(Child, "w:pPr")) continue;
    if (!Named(Child, "w:r")) return std::nullopt;
    for (pugi::xml_node Part : Child.children())
      if (!Named(Part, "w:rPr") && !Named(Part, "w:t")) return std::nullopt;
    const long long RunSize = Child.child("w:rPr").child("w:sz").attribute("w:val").as_llong();
    if (RunSize <= 0 || (Size && *Size != RunSize)) return std::nullopt;
    Size = RunSize;
  }
  return Size;
}

std::string PropertiesText(pugi::xml_node Paragraph) {
  std::ostringstream Out;
  Paragraph.child("w:pPr").print(Out, "", pugi::format_raw);
  return Out.str();
}

// Groups the boxes into lines. Boxes at the same height, in the same font
// size and paragraph properties, with at least half an em between one and
// the next, share a line: one frame with a tab stop where each box begins
// stands for them all. The office program takes a time that grows with the
// square of the frames in a document to open it, and a table of a few hundred
// cells a page has a few dozen lines. Boxes closer together keep frames of
// their own, so that a run a little wider in the office program's layout than
// its box can never push the next one to a later tab stop.
std::vector<TLine> Lines(const std::vector<TBox>& Boxes) {
  std::vector<std::pair<long long, size_t>> Order;
  for (size_t I = 0; I < Boxes.size(); ++I) Order.emplace_back(Boxes[I].X, I);
  std::stable_sort(Order.begin(), Order.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  // Lines are listed by their first box's place in the document.
  std::vector<std::pair<size_t, TLine>> Found;
  std::map<std::tuple<long long, long long, std::string>, size_t> Last;  // the line each key opened last
  for (const auto& [X, I] : Order) {
    const TBox& Box = Boxes[I];
    const std::optional<long long> Size = LineFontSize(Box);
    if (!Size) {
      Found.push_back({I, {&Box}});
      continue;
    }
    const auto Key = std::make_tuple(Box.Y, *Size, PropertiesText(Box.Content.first_child()));
    const auto At = Last.find(Key);
    const long long HalfEm = *Size * 5;  // twips: half points times 20, halved
    if (At != Last.end()) {
      const TBox& Previous = *Found[At->second].second.back();
      if (Previous.X + Previous.Width + HalfEm <= Box.X) {
        Found[At->second].first = std::min(Found[At->second].first, I);
        Found[At->second].second.push_back(&Box);
        continue;
      }
    }
    Last[Key] = Found.size();
    Found.push_back({I, {&Box}});
  }
  std::stable_sort(Found.begin(), Found.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  std::vector<TLine> Out;
  for (auto& [First, Line] : Found) Out.push_back(std::move(Line));
  return Out;
}

// One paragraph framed at the first box of Line, the others' runs each after
// a tab to a stop at its own box's place.
void InsertLine(const TLine& Line, pugi::xml_node Anchor) {
  pugi::xml_node Parent = Anchor.parent();
  const TBox& First = *Line.front();
  const TBox& Last = *Line.back();
  // A line of text gets a frame two ems wider than its boxes: the office
  // program lays some runs out a little wider than their box, and a frame as
  // narrow as the box puts the last word on a line of its own, across the
  // line below. The frame lets all around it run through, so the room costs
  // nothing.
  const long long Room = 2 * LineFontSize(First).value_or(0) * 10;
  if (Line.size() == 1) {
    for (pugi::xml_node Inner : First.Content.children())
      SetParagraphFrame(Parent.insert_copy_before(Inner, Anchor), First.X, First.Y, First.Width + Room, First.Height);
    return;
  }
  pugi::xml_node Paragraph = Parent.insert_copy_before(First.Content.first_child(), Anchor);
  SetParagraphFrame(Paragraph, First.X, First.Y, Last.X + Last.Width - First.X + Room, std::nullopt);
  pugi::xml_node Tabs = InsertProperty(PropertiesOf(Paragraph), "w:tabs",
                                       {"w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr",
                                        "w:widowControl", "w:numPr", "w:suppressLineNumbers", "w:pBdr", "w:shd"});
  for (size_t I = 1; I < Line.size(); ++I) {
    pugi::xml_node Stop = Tabs.append_child("w:tab");
    Stop.append_attribute("w:val") = "left";
    Stop.append_attribute("w:pos") = Line[I]->X - First.X;
    bool Tabbed = false;
    for (pugi::xml_node Run : Line[I]->Content.first_child().children("w:r")) {
      if (!Tabbed) {
        // The tab takes the run's own properties, so that the line's height
        // is the runs' and not the paragraph's.
        pugi::xml_node Tab = Paragraph.append_child("w:r");
        if (pugi::xml_node RunProperties = Run.child("w:rPr")) Tab.append_copy(RunProperties);
        Tab.append_child("w:tab");
        Tabbed = true;
      }
      Paragraph.append_copy(Run);
    }
  }
}

// Replaces the text boxes of Paragraph's own runs; returns how many.
size_t ReplaceBoxes(pugi::xml_node Paragraph) {
  std::vector<TBox> Boxes;
  std::vector<pugi::xml_node> Runs;
  for (pugi::xml_node Run : Paragraph.children("w:r")) {
    if (std::optional<TBox> Box = BoxOfRun(Run)) {
      Boxes.push_back(*Box);
      Runs.push_back(Run);
    }
  }
  InsertFramedParagraphs(Boxes, Paragraph);
  for (pugi::xml_node Run : Runs) Paragraph.remove_child(Run);
  return Boxes.size();
}

// The paragraphs of the body and of its tables and content controls, not
// those inside text boxes.
void CollectParagraphs(pugi::xml_node Node, std::vector<pugi::xml_node>& Out) {
  static constexpr const char* kContainers[] = {"w:tbl", "w:tr", "w:tc", "w:sdt", "w:sdtContent", "w:customXml"};
  for (pugi::xml_node Child : Node.children()) {
    if (std::strcmp(Child.name(), "w:p") == 0) {
      Out.push_back(Child);
      continue;
    }
    for (const char* Container : kContainers)
      if (std::strcmp(Child.name(), Container) == 0) CollectParagraphs(Child, Out);
  }
}

bool ReadWholeFile(const std::u16string& File, std::string& Bytes, std::string& Error) {
  std::ifstream In(Utf16ToUtf8(File), std::ios::binary);
  if (!In) {
    Error = "cannot open " + Utf16ToUtf8(File) + ": " + SystemErrorText(errno);
    return false;
  }
  In.seekg(0, std::ios::end);
  const std::streamoff Size = In.tellg();
  if (Size < 0 || static_cast<std::uintmax_t>(Size) > kMaxPackageSize) {
    Error = Utf16ToUtf8(File) + " is too large for a document package";
    return false;
  }
  Bytes.resize(static_cast<size_t>(Size));
  In.seekg(0);
  if (!In.read(Bytes.data(), Size)) {
    Error = "cannot read " + Utf16ToUtf8(File);
    return false;
  }
  return true;
}

}  // namespace

void InsertFramedParagraphs(const std::vector<TFramedBox>& Boxes, pugi::xml_node Anchor) {
  for (const TLine& Line : Lines(Boxes)) InsertLine(Line, Anchor);
}

bool TextBoxesToParagraphFrames(std::string& DocumentXml, size_t& Replaced) {
  Replaced = 0;
  pugi::xml_document Document;
  // Every blank of a text counts; the declaration is kept as it was.
  const unsigned Options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration;
  if (!Document.load_buffer(DocumentXml.data(), DocumentXml.size(), Options, pugi::encoding_utf8)) return false;
  std::vector<pugi::xml_node> Paragraphs;
  CollectParagraphs(Document.child("w:document").child("w:body"), Paragraphs);
  for (pugi::xml_node Paragraph : Paragraphs) Replaced += ReplaceBoxes(Paragraph);
  if (Replaced == 0) return true;
  std::ostringstream Out;
  Document.save(Out, "", pugi::format_raw, pugi::encoding_utf8);
  DocumentXml = std::move(Out).str();
  return true;
}

bool TextBoxesToParagraphFramesInPackage(const std::u16string& File, std::string& Error) {
  std::string Bytes;
  if (!ReadWholeFile(File, Bytes, Error)) return false;
  std::vector<TZipEntry> Entries;
  if (!ReadZipArchive(Bytes, Entries)) {
    Error = Utf16ToUtf8(File) + " is not a readable document package";
    return false;
  }
  for (TZipEntry& Entry : Entries) {
    if (Entry.Name != kMainPart) continue;
    size_t Replaced = 0;
    if (!TextBoxesToParagraphFrames(Entry.Data, Replaced)) {
      Error = "the main part of " + Utf16ToUtf8(File) + " is not well-formed XML";
      return false;
    }
    return Replaced == 0 || WriteFileInOneStep(File, WriteZipArchive(Entries), Error);
  }
  return true;
}

}  // namespace platform
