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
// Lines one under the other, in the order of the document.
using TStack = std::vector<const TLine*>;

long long EmuToTwips(const char* Emu) {
  return std::llround(static_cast<double>(std::strtoll(Emu, nullptr, 10)) / kEmuPerTwip);
}

bool Named(pugi::xml_node Node, const char* Name) { return std::strcmp(Node.name(), Name) == 0; }

bool NamedOneOf(pugi::xml_node Node, std::initializer_list<const char*> Names) {
  return std::any_of(Names.begin(), Names.end(), [&](const char* Name) { return Named(Node, Name); });
}

// The offset of a position given against the page, or nothing.
std::optional<long long> PageOffset(pugi::xml_node Position) {
  if (std::strcmp(Position.attribute("relativeFrom").value(), "page") != 0) return std::nullopt;
  const pugi::xml_node offset = Position.child("wp:posOffset");
  if (!offset) return std::nullopt;
  return EmuToTwips(offset.child_value());
}

bool HoldsOnlyParagraphs(pugi::xml_node Content) {
  if (!Content.first_child()) return false;
  for (pugi::xml_node child : Content.children())
    if (!Named(child, "w:p")) return false;
  return true;
}

// The text box a run holds (the drawing choice of its alternate content),
// when it is one a paragraph frame can stand for.
std::optional<TBox> BoxOfRun(pugi::xml_node Run) {
  const pugi::xml_node anchor = Run.child("mc:AlternateContent")
                                    .find_child_by_attribute("mc:Choice", "Requires", "wps")
                                    .child("w:drawing")
                                    .child("wp:anchor");
  const pugi::xml_node shape = anchor.child("a:graphic").child("a:graphicData").child("wps:wsp");
  const pugi::xml_node extent = anchor.child("wp:extent");
  const std::optional<long long> x = PageOffset(anchor.child("wp:positionH"));
  const std::optional<long long> y = PageOffset(anchor.child("wp:positionV"));
  TBox box;
  box.Content = shape.child("wps:txbx").child("w:txbxContent");
  if (!x || !y || !extent || !HoldsOnlyParagraphs(box.Content)) return std::nullopt;
  if (shape.child("wps:spPr").child("a:xfrm").attribute("rot").as_llong() != 0) return std::nullopt;
  box.X = *x;
  box.Y = *y;
  box.Width = EmuToTwips(extent.attribute("cx").value());
  if (!shape.child("wps:bodyPr").child("a:spAutoFit")) box.Height = EmuToTwips(extent.attribute("cy").value());
  return box;
}

// Inserts a paragraph property where the schema's order puts it: before the
// first property present that does not come before it.
pugi::xml_node InsertProperty(pugi::xml_node Properties, const char* Name, std::initializer_list<const char*> Earlier) {
  pugi::xml_node before = Properties.first_child();
  while (before && std::any_of(Earlier.begin(), Earlier.end(), [&](const char* E) { return Named(before, E); }))
    before = before.next_sibling();
  return before ? Properties.insert_child_before(Name, before) : Properties.append_child(Name);
}

pugi::xml_node PropertiesOf(pugi::xml_node Paragraph) {
  pugi::xml_node properties = Paragraph.child("w:pPr");
  return properties ? properties : Paragraph.prepend_child("w:pPr");
}

}  // namespace

void SetParagraphFrame(pugi::xml_node Paragraph, long long X, long long Y, long long Width,
                       std::optional<long long> Height) {
  pugi::xml_node properties = PropertiesOf(Paragraph);
  properties.remove_child("w:framePr");
  pugi::xml_node frame = InsertProperty(properties, "w:framePr",
                                        {"w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore"});
  if (Width > 0) frame.append_attribute("w:w") = Width;
  if (Height) {
    frame.append_attribute("w:h") = *Height;
    frame.append_attribute("w:hRule") = "exact";
  }
  // Text boxes overlap freely; frames that let nothing run around them do
  // too, where frames that wrap push each other down and off the page.
  frame.append_attribute("w:wrap") = "none";
  frame.append_attribute("w:vAnchor") = "page";
  frame.append_attribute("w:hAnchor") = "page";
  frame.append_attribute("w:x") = X;
  frame.append_attribute("w:y") = Y;
  // The office program takes a place of 0 for one not given and centres the
  // frame there; the page's edge is said outright.
  if (X == 0) frame.append_attribute("w:xAlign") = "left";
  if (Y == 0) frame.append_attribute("w:yAlign") = "top";
}

namespace {

// The font size (half points) of every run of a box whose one paragraph a
// line may take in: plain runs of text, all of one size, left aligned and
// without tab stops of its own.
std::optional<long long> LineFontSize(const TBox& Box) {
  const pugi::xml_node paragraph = Box.Content.first_child();
  if (Box.Height || paragraph.next_sibling()) return std::nullopt;
  const pugi::xml_node properties = paragraph.child("w:pPr");
  const char* align = properties.child("w:jc").attribute("w:val").value();
  if (properties.child("w:tabs") || (*align && std::strcmp(align, "left") != 0 && std::strcmp(align, "start") != 0))
    return std::nullopt;
  std::optional<long long> size;
  for (pugi::xml_node child : paragraph.children()) {
    if (Named(child, "w:pPr")) continue;
    if (!Named(child, "w:r")) return std::nullopt;
    for (pugi::xml_node part : child.children())
      if (!Named(part, "w:rPr") && !Named(part, "w:t")) return std::nullopt;
    const long long runSize = child.child("w:rPr").child("w:sz").attribute("w:val").as_llong();
    if (runSize <= 0 || (size && *size != runSize)) return std::nullopt;
    size = runSize;
  }
  return size;
}

std::string PropertiesText(pugi::xml_node Paragraph) {
  std::ostringstream out;
  Paragraph.child("w:pPr").print(out, "", pugi::format_raw);
  return out.str();
}

// Groups the boxes into lines. Boxes at the same height, in the same font
// size and paragraph properties, with at least half an em between one and
// the next, that follow one another in the document from left to right,
// share a line: one frame with a tab stop where each box begins stands for
// them all. The office program takes a time that grows with the square of
// the frames in a document to open it, and a table of a few hundred cells a
// page has a few dozen lines. Boxes the document gives in another order (the
// lines of two columns side by side, read one column after the other, a
// line read from the right) keep frames of their own, so that the document
// reads as it did; so do boxes closer together, so that a run a little
// wider in the office program's layout than its box can never push the next
// one to a later tab stop.
std::vector<TLine> Lines(const std::vector<TBox>& Boxes) {
  std::vector<std::pair<long long, size_t>> order;
  for (size_t i = 0; i < Boxes.size(); ++i) order.emplace_back(Boxes[i].X, i);
  std::stable_sort(order.begin(), order.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  // Lines are listed by their first box's place in the document.
  std::vector<std::pair<size_t, TLine>> found;
  std::map<std::tuple<long long, long long, std::string>, size_t> last;  // the line each key opened last
  for (const auto& [x, i] : order) {
    const TBox& box = Boxes[i];
    const std::optional<long long> size = LineFontSize(box);
    if (!size) {
      found.push_back({i, {&box}});
      continue;
    }
    const auto key = std::make_tuple(box.Y, *size, PropertiesText(box.Content.first_child()));
    const auto at = last.find(key);
    const long long halfEm = *size * 5;  // twips: half points times 20, halved
    if (at != last.end()) {
      const TBox& previous = *found[at->second].second.back();
      if (previous.X + previous.Width + halfEm <= box.X && &previous + 1 == &box) {
        found[at->second].first = std::min(found[at->second].first, i);
        found[at->second].second.push_back(&box);
        continue;
      }
    }
    last[key] = found.size();
    found.push_back({i, {&box}});
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  std::vector<TLine> out;
  for (auto& [first, line] : found) out.push_back(std::move(line));
  return out;
}

// A line of text gets a frame two ems wider than its boxes: the office
// program lays some runs out a little wider than their box, and a frame as
// narrow as the box puts the last word on a line of its own, across the
// line below. The frame lets all around it run through, so the room costs
// nothing.
long long LineFrameWidth(const TLine& Line) {
  const TBox& first = *Line.front();
  const TBox& last = *Line.back();
  return last.X + last.Width - first.X + 2 * LineFontSize(first).value_or(0) * 10;
}

// A paragraph's shading fills the width of its frame, and a line's frame is
// wider than its box: two ems, or the whole block of lines it shares a frame
// with. The line's runs of text take the shading instead, each keeping a
// shading of its own, so that the ground stays behind the line as its box
// had it rather than spreading across the page behind other text.
void ShadeRunsInstead(pugi::xml_node Paragraph) {
  pugi::xml_node properties = Paragraph.child("w:pPr");
  const pugi::xml_node shading = properties.child("w:shd");
  if (!shading) return;
  for (pugi::xml_node run : Paragraph.children("w:r")) {
    if (!run.child("w:t")) continue;
    pugi::xml_node runProperties = run.child("w:rPr");
    if (!runProperties) runProperties = run.prepend_child("w:rPr");
    if (runProperties.child("w:shd")) continue;
    // Where the schema's order puts it: after the underline, before the
    // properties that follow it.
    pugi::xml_node before = runProperties.first_child();
    while (before && !NamedOneOf(before, {"w:fitText", "w:vertAlign", "w:rtl", "w:cs", "w:em", "w:lang",
                                          "w:eastAsianLayout", "w:specVanish", "w:oMath"}))
      before = before.next_sibling();
    if (before)
      runProperties.insert_copy_before(shading, before);
    else
      runProperties.append_copy(shading);
  }
  properties.remove_child(shading);
}

// One paragraph framed at the first box of Line, the others' runs each after
// a tab to a stop at its own box's place, against a frame whose left edge is
// at Left; returns the (last) paragraph.
pugi::xml_node InsertLine(const TLine& Line, long long Left, pugi::xml_node Anchor) {
  pugi::xml_node parent = Anchor.parent();
  const TBox& first = *Line.front();
  if (Line.size() == 1) {
    pugi::xml_node paragraph;
    for (pugi::xml_node inner : first.Content.children()) {
      paragraph = parent.insert_copy_before(inner, Anchor);
      SetParagraphFrame(paragraph, first.X, first.Y, LineFrameWidth(Line), first.Height);
    }
    // A box that is not one line keeps a frame of its own width.
    if (LineFontSize(first)) ShadeRunsInstead(paragraph);
    return paragraph;
  }
  pugi::xml_node paragraph = parent.insert_copy_before(first.Content.first_child(), Anchor);
  SetParagraphFrame(paragraph, first.X, first.Y, LineFrameWidth(Line), std::nullopt);
  pugi::xml_node tabs = InsertProperty(PropertiesOf(paragraph), "w:tabs",
                                       {"w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr",
                                        "w:widowControl", "w:numPr", "w:suppressLineNumbers", "w:pBdr", "w:shd"});
  for (size_t i = 1; i < Line.size(); ++i) {
    pugi::xml_node stop = tabs.append_child("w:tab");
    stop.append_attribute("w:val") = "left";
    stop.append_attribute("w:pos") = Line[i]->X - Left;
    bool tabbed = false;
    for (pugi::xml_node run : Line[i]->Content.first_child().children("w:r")) {
      if (!tabbed) {
        // The tab takes the run's own properties, so that the line's height
        // is the runs' and not the paragraph's.
        pugi::xml_node tab = paragraph.append_child("w:r");
        if (pugi::xml_node runProperties = run.child("w:rPr")) tab.append_copy(runProperties);
        tab.append_child("w:tab");
        tabbed = true;
      }
      paragraph.append_copy(run);
    }
  }
  ShadeRunsInstead(paragraph);
  return paragraph;
}

// The font size (half points) of a line that can stand in a stack: one of
// plain text, in a size a word processor takes, whose paragraph sets no
// spacing or indent of its own.
std::optional<long long> StackFontSize(const TLine& Line) {
  constexpr long long kLargestSize = 3276;
  const pugi::xml_node properties = Line.front()->Content.first_child().child("w:pPr");
  if (properties.child("w:spacing") || properties.child("w:ind")) return std::nullopt;
  const std::optional<long long> size = LineFontSize(*Line.front());
  return size && *size <= kLargestSize ? size : std::nullopt;
}

// Groups the lines into stacks. A line that the document gives right after
// another, more than an em and a tenth of the line above lower, joins its
// stack, whatever its own size and however far below: the paragraphs of a
// stack share one frame, each a line of exact height below the one before,
// indented to its own left edge. The office program converts each frame of a
// document in a time that grows with the frames already there, so a document
// of a few hundred pages of framed lines takes it minutes to hours to open
// where one of framed stacks takes seconds; a table's rows, its notes in a
// smaller size and the paragraphs of a page, a blank line or more apart, all
// belong in one. Lines that follow in another order keep frames of their own,
// so that the document reads as it did.
std::vector<TStack> Stacks(const std::vector<TLine>& Lines) {
  std::vector<TStack> out;
  for (const TLine& line : Lines) {
    if (!out.empty()) {
      const TLine& above = *out.back().back();
      const std::optional<long long> aboveSize = StackFontSize(above);
      const long long drop = line.front()->Y - above.front()->Y;
      // Lines closer than an em and a tenth of the one above touch it: a note
      // raised or lowered beside a line rather than the next line of a block.
      if (aboveSize && StackFontSize(line) && drop * 10 >= *aboveSize * 110) {
        out.back().push_back(&line);
        continue;
      }
    }
    out.push_back({&line});
  }
  return out;
}

// The exact height of a line of a stack: an em of its font size, less than
// the drop to any line below it. The office program sets the text of a line of
// exact height lower the taller the line, by four fifths of the height beyond
// the one at which, in the font the converter writes, the text stands where it
// stood in a frame of its own: an em. (Lines an em and three twentieths high
// stood a point and a half lower at 12 points.)
long long StackLineHeight(const TLine& Line) { return StackFontSize(Line).value_or(0) * 10; }

// The paragraphs of Stack, in one frame from its first line's top and its
// leftmost line's left edge, each line of its own exact height and the rest of
// its drop from the line above given as space before.
void InsertStack(const TStack& Stack, pugi::xml_node Anchor) {
  const TBox& top = *Stack.front()->front();
  if (Stack.size() == 1) {
    InsertLine(*Stack.front(), top.X, Anchor);
    return;
  }
  long long left = top.X;
  long long right = 0;
  for (const TLine* line : Stack) {
    left = std::min(left, line->front()->X);
    right = std::max(right, line->front()->X + LineFrameWidth(*line));
  }
  for (size_t i = 0; i < Stack.size(); ++i) {
    const long long indent = Stack[i]->front()->X - left;
    pugi::xml_node paragraph = InsertLine(*Stack[i], left, Anchor);
    SetParagraphFrame(paragraph, left, top.Y, right - left, std::nullopt);
    pugi::xml_node spacing = InsertProperty(
        PropertiesOf(paragraph), "w:spacing",
        {"w:pStyle",      "w:keepNext",     "w:keepLines",     "w:pageBreakBefore",
         "w:framePr",     "w:widowControl", "w:numPr",         "w:suppressLineNumbers",
         "w:pBdr",        "w:shd",          "w:tabs",          "w:suppressAutoHyphens",
         "w:kinsoku",     "w:wordWrap",     "w:overflowPunct", "w:topLinePunct",
         "w:autoSpaceDE", "w:autoSpaceDN",  "w:bidi",          "w:adjustRightInd",
         "w:snapToGrid"});
    if (i > 0)
      spacing.append_attribute("w:before") = Stack[i]->front()->Y - Stack[i - 1]->front()->Y -
                                             StackLineHeight(*Stack[i - 1]);
    spacing.append_attribute("w:line") = StackLineHeight(*Stack[i]);
    spacing.append_attribute("w:lineRule") = "exact";
    if (indent > 0) {
      pugi::xml_node ind = paragraph.child("w:pPr").insert_child_after("w:ind", spacing);
      ind.append_attribute("w:left") = indent;
    }
  }
}

// Replaces the text boxes of Paragraph's own runs; returns how many.
size_t ReplaceBoxes(pugi::xml_node Paragraph) {
  std::vector<TBox> boxes;
  std::vector<pugi::xml_node> runs;
  for (pugi::xml_node run : Paragraph.children("w:r")) {
    if (std::optional<TBox> box = BoxOfRun(run)) {
      boxes.push_back(*box);
      runs.push_back(run);
    }
  }
  InsertFramedParagraphs(boxes, Paragraph);
  for (pugi::xml_node run : runs) Paragraph.remove_child(run);
  return boxes.size();
}

// The paragraphs of the body and of its tables and content controls, not
// those inside text boxes.
void CollectParagraphs(pugi::xml_node Node, std::vector<pugi::xml_node>& Out) {
  static constexpr const char* kContainers[] = {"w:tbl", "w:tr", "w:tc", "w:sdt", "w:sdtContent", "w:customXml"};
  for (pugi::xml_node child : Node.children()) {
    if (std::strcmp(child.name(), "w:p") == 0) {
      Out.push_back(child);
      continue;
    }
    for (const char* container : kContainers)
      if (std::strcmp(child.name(), container) == 0) CollectParagraphs(child, Out);
  }
}

bool ReadWholeFile(const std::u16string& File, std::string& Bytes, std::string& Error) {
  std::ifstream in(Utf16ToUtf8(File), std::ios::binary);
  if (!in) {
    Error = "cannot open " + Utf16ToUtf8(File) + ": " + SystemErrorText(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::uintmax_t>(size) > kMaxPackageSize) {
    Error = Utf16ToUtf8(File) + " is too large for a document package";
    return false;
  }
  Bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(Bytes.data(), size)) {
    Error = "cannot read " + Utf16ToUtf8(File);
    return false;
  }
  return true;
}

}  // namespace

void InsertFramedParagraphs(const std::vector<TFramedBox>& Boxes, pugi::xml_node Anchor) {
  const std::vector<TLine> lines = Lines(Boxes);
  for (const TStack& stack : Stacks(lines)) InsertStack(stack, Anchor);
}

bool TextBoxesToParagraphFrames(std::string& DocumentXml, size_t& Replaced) {
  Replaced = 0;
  pugi::xml_document document;
  // Every blank of a text counts; the declaration is kept as it was.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration;
  if (!document.load_buffer(DocumentXml.data(), DocumentXml.size(), options, pugi::encoding_utf8)) return false;
  std::vector<pugi::xml_node> paragraphs;
  CollectParagraphs(document.child("w:document").child("w:body"), paragraphs);
  for (pugi::xml_node paragraph : paragraphs) Replaced += ReplaceBoxes(paragraph);
  if (Replaced == 0) return true;
  std::ostringstream out;
  document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  DocumentXml = std::move(out).str();
  return true;
}

bool TextBoxesToParagraphFramesInPackage(const std::u16string& File, std::string& Error) {
  std::string bytes;
  if (!ReadWholeFile(File, bytes, Error)) return false;
  std::vector<TZipEntry> entries;
  if (!ReadZipArchive(bytes, entries)) {
    Error = Utf16ToUtf8(File) + " is not a readable document package";
    return false;
  }
  for (TZipEntry& entry : entries) {
    if (entry.Name != kMainPart) continue;
    size_t replaced = 0;
    if (!TextBoxesToParagraphFrames(entry.Data, replaced)) {
      Error = "the main part of " + Utf16ToUtf8(File) + " is not well-formed XML";
      return false;
    }
    return replaced == 0 || WriteFileInOneStep(File, WriteZipArchive(entries), Error);
  }
  return true;
}

}  // namespace platform
