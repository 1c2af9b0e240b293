/*
 * Turns a recorded page into calls on the engine's encoder operations, and decides whether a
 * selection string includes a page number. EncodePage frames the work with page events and sends
 * the header, watermark, content, footer and stamp through EncodeBand in that order. Each band's
 * document items are dispatched by class, with shapes split further by kind, and its text items go
 * to the engine as one list. The caller's BandType is updated along the way, and the pen join and
 * cap are stored before a shape is encoded, so code called during encoding can consult them.
 */
#include "docengine/page_encoder.h"

#include <charconv>
#include <string_view>

#include "docengine/document_engine.h"
#include "docengine/item_recorder.h"
#include "docengine/items.h"

namespace de {

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and would pass as
// blanks.
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }

// The whole text must be the number: "12a" fails because parsing stops early, and a value too
// large for 64 bits fails through the error code.
bool ParsePageNumber(std::string_view Text, int64_t& Value) {
  if (Text.empty()) return false;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return error == std::errc() && end == Text.data() + Text.size();
}

// One entry of the page selection: a page number, or two joined by a hyphen.
// Anything else selects nothing: an entry with other characters, and one made
// of digits and hyphens that is neither form ("3-", "-3", "1-2-3").
bool EntrySelects(std::string_view Entry, int32_t PageNo) {
  if (Entry.find_first_not_of("0123456789-") != std::string_view::npos) return false;
  // The split is at the first hyphen. "2-5" selects page 3, "5-2" selects none because no page
  // meets both bounds, and "1-2-3" fails because "2-3" is not a number.
  const size_t hyphen = Entry.find('-');
  int64_t first = 0;
  if (hyphen == std::string_view::npos) return ParsePageNumber(Entry, first) && first == PageNo;
  int64_t last = 0;
  return ParsePageNumber(Entry.substr(0, hyphen), first) && ParsePageNumber(Entry.substr(hyphen + 1), last) &&
         first <= PageNo && PageNo <= last;
}

}  // namespace

// For "1, 3-5" and page 4, the entry "1" fails and "3-5" succeeds. Blanks also separate around a
// hyphen, so "3 - 5" is three entries and selects pages 3 and 5 but not 4.
bool TdePageEncoder::IsPageToRender(const std::string& PagesToRender, int32_t PageNo) {
  // Entries are separated by commas and blanks alike.
  std::string_view rest = PagesToRender;
  // Tells an empty selection from one that matches nothing: "" or "," selects every page, while
  // "x" selects none.
  bool anyEntry = false;
  while (!rest.empty()) {
    const size_t start = rest.find_first_not_of(", \t\r\n");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    size_t end = 0;
    while (end < rest.size() && rest[end] != ',' && !IsBlank(rest[end])) ++end;
    anyEntry = true;
    if (EntrySelects(rest.substr(0, end), PageNo)) return true;
    rest.remove_prefix(end);
  }
  return !anyEntry;
}

// The order matters to encoders and event handlers: canvas translation comes before any list is
// encoded, and border and bands fall between StartPage and EndPage.
void TdePageEncoder::EncodePage(TdePageItem& Page, TdeBandType& BandType) {
  if (FEngine.OnBeforeBeginPage) FEngine.OnBeforeBeginPage(FEngine);
  if (FEngine.Preferences().ProcessAfterEachPage()) FEngine.TranslateCanvas();
  BandType = TdeBandType::btContent;
  FEngine.StartPage();
  if (FEngine.OnAfterBeginPage) FEngine.OnAfterBeginPage(FEngine);
  FEngine.EncodePageBorder();
  // Header and footer are the same items on each page, so they are sorted with page 1 and passed
  // below with SortText false. The other bands are sorted whenever they are encoded.
  if (FEngine.SortsTextItems() && FEngine.CurrentPage() == 1) {
    if (FRecorder.HeaderItem()) FEngine.SortTextItems(FRecorder.HeaderItem()->TextItems());
    if (FRecorder.FooterItem()) FEngine.SortTextItems(FRecorder.FooterItem()->TextItems());
  }
  EncodeBand(TdeBandType::btHeader, FRecorder.HeaderItem(), TdeCapabilityKind::ckHeader, false, BandType);
  EncodeBand(TdeBandType::btWatermark, FRecorder.WatermarkItem(), TdeCapabilityKind::ckWatermark, true, BandType);
  // Content names no capability, so the page 1 restriction in EncodeBand does not apply to it.
  EncodeBand(TdeBandType::btContent, &Page, std::nullopt, true, BandType);
  EncodeBand(TdeBandType::btFooter, FRecorder.FooterItem(), TdeCapabilityKind::ckFooter, false, BandType);
  EncodeBand(TdeBandType::btStamp, FRecorder.StampItem(), TdeCapabilityKind::ckStamp, true, BandType);
  // EncodeBand leaves the last encoded band's type behind; the end-of-page calls are to see
  // content again.
  BandType = TdeBandType::btContent;
  if (FEngine.OnBeforeEndPage) FEngine.OnBeforeEndPage(FEngine);
  FEngine.EndPage();
  if (FEngine.OnAfterEndPage) FEngine.OnAfterEndPage(FEngine);
}

void TdePageEncoder::EncodeBand(TdeBandType Type, TdeBandItem* Band, std::optional<TdeCapabilityKind> Capability,
                                bool SortText, TdeBandType& BandType) {
  if (!Band) return;
  // A format that places a band natively gets it once, with page 1.
  if (Capability && FEngine.Capabilities().Contains(*Capability) && FEngine.CurrentPage() != 1) return;
  // Set only once the band is sure to be encoded, so a missing or skipped band leaves the previous
  // type in place. Sorting must precede EncodeTextItems, which takes the list as it stands.
  BandType = Type;
  if (SortText) FEngine.SortTextItems(Band->TextItems());
  EncodeItems(Band->DocumentItems());
  FEngine.EncodeTextItems(Band->TextItems());
}

void TdePageEncoder::EncodeItems(TdeItemList& List) {
  for (const std::unique_ptr<TdeDocumentItem>& item : List)
    if (item) EncodeItem(*item);
}

// The first class that matches wins, so derived classes come before their bases.
void TdePageEncoder::EncodeItem(TdeDocumentItem& Item) {
  if (auto* textBox = dynamic_cast<TdeTextBoxItem*>(&Item)) {
    FEngine.EncodeTextBox(*textBox);
  } else if (auto* text = dynamic_cast<TdeTextItem*>(&Item)) {
    FEngine.EncodeText(*text);
  } else if (auto* stream = dynamic_cast<TdeImageStream*>(&Item)) {
    FEngine.EncodeImageStream(*stream);
  } else if (auto* image = dynamic_cast<TdeImageItem*>(&Item)) {
    FEngine.EncodeImage(*image);
  } else if (auto* shape = dynamic_cast<TdeShapeItem*>(&Item)) {
    // Stored before the call because the encoder operations receive only the pen; they can get
    // these through PenJoin and PenCap. The values stay until the next shape item, and poly shapes
    // do not change them.
    FPenJoin = shape->PenJoinStyle();
    FPenCap = shape->PenCapStyle();
    EncodeShapeItem(*shape);
  } else if (auto* polyShape = dynamic_cast<TdePolyShapeItem*>(&Item)) {
    EncodePolyShapeItem(*polyShape);
  } else if (auto* clip = dynamic_cast<TdeClipItem*>(&Item)) {
    FEngine.EncodeClip(*clip);
  } else if (auto* path = dynamic_cast<TdePathItem*>(&Item)) {
    FEngine.EncodePath(*path);
  } else if (auto* polyPolygon = dynamic_cast<TdePolyPolygonItem*>(&Item)) {
    FEngine.EncodePolyPolygon(*polyPolygon);
  } else if (auto* endOfFile = dynamic_cast<TdeEOFItem*>(&Item)) {
    FEngine.EncodeEOF(*endOfFile);
  } else if (auto* polyDraw = dynamic_cast<TdePolyDrawItem*>(&Item)) {
    FEngine.EncodePolyDraw(*polyDraw);
  } else if (auto* listing = dynamic_cast<TdeTableListing*>(&Item)) {
    // A listing is encoded through the table it holds, by the same operation as a plain table
    // item.
    FEngine.EncodeTable(listing->Table());
  } else if (auto* table = dynamic_cast<TdeTableItem*>(&Item)) {
    FEngine.EncodeTable(*table);
  } else if (auto* paragraph = dynamic_cast<TdeParagraphItem*>(&Item)) {
    FEngine.EncodeParagraph(*paragraph);
  } else {
    // Classes not named above still reach the engine here instead of being dropped.
    FEngine.EncodeCustomItem(Item);
  }
}

void TdePageEncoder::EncodeShapeItem(TdeShapeItem& Item) {
  const TdePoints p = Item.GetPoints();
  const platform::TPen& pen = Item.Pen();
  // Null for a shape that is not filled.
  const platform::TBrush* brush = Item.Brush();
  // A shape with fewer points than its kind reads is encoded as nothing.
  auto has = [&p](size_t Count) { return p.size() >= Count; };
  // The kinds differ in what they pass on: lines, arcs and Bezier curves get no brush, and the
  // third point of a rounded rectangle supplies its last two coordinates.
  switch (Item.ShapeType()) {
    case TdeShapeType::stLine:
      if (has(2)) FEngine.EncodeLine(p[0].X, p[0].Y, p[1].X, p[1].Y, pen);
      break;
    case TdeShapeType::stRectangle:
      if (has(2)) FEngine.EncodeRectangle(p[0].X, p[0].Y, p[1].X, p[1].Y, pen, brush);
      break;
    case TdeShapeType::stRoundRect:
      if (has(3)) FEngine.EncodeRoundRect(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y, pen, brush);
      break;
    case TdeShapeType::stEllipse:
      if (has(2)) FEngine.EncodeEllipse(p[0].X, p[0].Y, p[1].X, p[1].Y, pen, brush);
      break;
    case TdeShapeType::stPolygon:
      // Polygons and polylines share one operation, told apart by the flag. One point is enough to
      // pass the check here, so the operation must cope with so short a list.
      if (has(1)) FEngine.EncodePolygon(p, static_cast<int32_t>(p.size()), true, pen, brush);
      break;
    case TdeShapeType::stPolyLine:
      if (has(1)) FEngine.EncodePolygon(p, static_cast<int32_t>(p.size()), false, pen, brush);
      break;
    case TdeShapeType::stArc:
      if (has(4)) FEngine.EncodeArc(p[0], p[1], p[2], p[3], pen);
      break;
    case TdeShapeType::stChord:
      if (has(4)) FEngine.EncodeChord(p[0], p[1], p[2], p[3], pen, brush);
      break;
    case TdeShapeType::stPie:
      if (has(4)) FEngine.EncodePie(p[0], p[1], p[2], p[3], pen, brush);
      break;
    case TdeShapeType::stPolyBezier:
      if (has(1)) FEngine.EncodePolyBezier(p, static_cast<int32_t>(p.size()), pen);
      break;
  }
}

void TdePageEncoder::EncodePolyShapeItem(TdePolyShapeItem& Item) {
  // The first shape decides for the whole group, so an empty group or a null first entry encodes
  // nothing. Kinds other than polygon and polyline are passed over too.
  if (Item.Shapes().empty() || !Item.Shapes().front()) return;
  switch (Item.Shapes().front()->ShapeType()) {
    case TdeShapeType::stPolygon: FEngine.EncodePolyShape(Item, true); break;
    case TdeShapeType::stPolyLine: FEngine.EncodePolyShape(Item, false); break;
    default: break;
  }
}

}  // namespace de
