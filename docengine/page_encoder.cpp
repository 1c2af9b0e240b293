#include "docengine/page_encoder.h"

#include <charconv>
#include <string_view>

#include "docengine/document_engine.h"
#include "docengine/item_recorder.h"
#include "docengine/items.h"

namespace de {

namespace {

bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }

bool ParsePageNumber(std::string_view Text, int64_t& Value) {
  if (Text.empty()) return false;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return Error == std::errc() && End == Text.data() + Text.size();
}

// One entry of the page selection: a page number, or two joined by a hyphen.
// Anything else selects nothing: an entry with other characters, and one made
// of digits and hyphens that is neither form ("3-", "-3", "1-2-3").
bool EntrySelects(std::string_view Entry, int32_t PageNo) {
  if (Entry.find_first_not_of("0123456789-") != std::string_view::npos) return false;
  const size_t Hyphen = Entry.find('-');
  int64_t First = 0;
  if (Hyphen == std::string_view::npos) return ParsePageNumber(Entry, First) && First == PageNo;
  int64_t Last = 0;
  return ParsePageNumber(Entry.substr(0, Hyphen), First) && ParsePageNumber(Entry.substr(Hyphen + 1), Last) &&
         First <= PageNo && PageNo <= Last;
}

}  // namespace

bool TdePageEncoder::IsPageToRender(const std::string& PagesToRender, int32_t PageNo) {
  // Entries are separated by commas and blanks alike.
  std::string_view Rest = PagesToRender;
  bool AnyEntry = false;
  while (!Rest.empty()) {
    const size_t Start = Rest.find_first_not_of(", \t\r\n");
    if (Start == std::string_view::npos) break;
    Rest.remove_prefix(Start);
    size_t End = 0;
    while (End < Rest.size() && Rest[End] != ',' && !IsBlank(Rest[End])) ++End;
    AnyEntry = true;
    if (EntrySelects(Rest.substr(0, End), PageNo)) return true;
    Rest.remove_prefix(End);
  }
  return !AnyEntry;
}

void TdePageEncoder::EncodePage(TdePageItem& Page, TdeBandType& BandType) {
  if (FEngine.OnBeforeBeginPage) FEngine.OnBeforeBeginPage(FEngine);
  if (FEngine.Preferences().ProcessAfterEachPage()) FEngine.TranslateCanvas();
  BandType = TdeBandType::btContent;
  FEngine.StartPage();
  if (FEngine.OnAfterBeginPage) FEngine.OnAfterBeginPage(FEngine);
  FEngine.EncodePageBorder();
  if (FEngine.SortsTextItems() && FEngine.CurrentPage() == 1) {
    if (FRecorder.HeaderItem()) FEngine.SortTextItems(FRecorder.HeaderItem()->TextItems());
    if (FRecorder.FooterItem()) FEngine.SortTextItems(FRecorder.FooterItem()->TextItems());
  }
  EncodeBand(TdeBandType::btHeader, FRecorder.HeaderItem(), TdeCapabilityKind::ckHeader, false, BandType);
  EncodeBand(TdeBandType::btWatermark, FRecorder.WatermarkItem(), TdeCapabilityKind::ckWatermark, true, BandType);
  EncodeBand(TdeBandType::btContent, &Page, std::nullopt, true, BandType);
  EncodeBand(TdeBandType::btFooter, FRecorder.FooterItem(), TdeCapabilityKind::ckFooter, false, BandType);
  EncodeBand(TdeBandType::btStamp, FRecorder.StampItem(), TdeCapabilityKind::ckStamp, true, BandType);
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
  BandType = Type;
  if (SortText) FEngine.SortTextItems(Band->TextItems());
  EncodeItems(Band->DocumentItems());
  FEngine.EncodeTextItems(Band->TextItems());
}

void TdePageEncoder::EncodeItems(TdeItemList& List) {
  for (const std::unique_ptr<TdeDocumentItem>& Item : List)
    if (Item) EncodeItem(*Item);
}

// The first class that matches wins, so derived classes come before their bases.
void TdePageEncoder::EncodeItem(TdeDocumentItem& Item) {
  if (auto* TextBox = dynamic_cast<TdeTextBoxItem*>(&Item)) {
    FEngine.EncodeTextBox(*TextBox);
  } else if (auto* Text = dynamic_cast<TdeTextItem*>(&Item)) {
    FEngine.EncodeText(*Text);
  } else if (auto* Stream = dynamic_cast<TdeImageStream*>(&Item)) {
    FEngine.EncodeImageStream(*Stream);
  } else if (auto* Image = dynamic_cast<TdeImageItem*>(&Item)) {
    FEngine.EncodeImage(*Image);
  } else if (auto* Shape = dynamic_cast<TdeShapeItem*>(&Item)) {
    FPenJoin = Shape->PenJoinStyle();
    FPenCap = Shape->PenCapStyle();
    EncodeShapeItem(*Shape);
  } else if (auto* PolyShape = dynamic_cast<TdePolyShapeItem*>(&Item)) {
    EncodePolyShapeItem(*PolyShape);
  } else if (auto* Clip = dynamic_cast<TdeClipItem*>(&Item)) {
    FEngine.EncodeClip(*Clip);
  } else if (auto* Path = dynamic_cast<TdePathItem*>(&Item)) {
    FEngine.EncodePath(*Path);
  } else if (auto* PolyPolygon = dynamic_cast<TdePolyPolygonItem*>(&Item)) {
    FEngine.EncodePolyPolygon(*PolyPolygon);
  } else if (auto* EndOfFile = dynamic_cast<TdeEOFItem*>(&Item)) {
    FEngine.EncodeEOF(*EndOfFile);
  } else if (auto* PolyDraw = dynamic_cast<TdePolyDrawItem*>(&Item)) {
    FEngine.EncodePolyDraw(*PolyDraw);
  } else if (auto* Listing = dynamic_cast<TdeTableListing*>(&Item)) {
    FEngine.EncodeTable(Listing->Table());
  } else if (auto* Table = dynamic_cast<TdeTableItem*>(&Item)) {
    FEngine.EncodeTable(*Table);
  } else if (auto* Paragraph = dynamic_cast<TdeParagraphItem*>(&Item)) {
    FEngine.EncodeParagraph(*Paragraph);
  } else {
    FEngine.EncodeCustomItem(Item);
  }
}

void TdePageEncoder::EncodeShapeItem(TdeShapeItem& Item) {
  const TdePoints P = Item.GetPoints();
  const platform::TPen& Pen = Item.Pen();
  // Null for a shape that is not filled.
  const platform::TBrush* Brush = Item.Brush();
  // A shape with fewer points than its kind reads is encoded as nothing.
  auto Has = [&P](size_t Count) { return P.size() >= Count; };
  switch (Item.ShapeType()) {
    case TdeShapeType::stLine:
      if (Has(2)) FEngine.EncodeLine(P[0].X, P[0].Y, P[1].X, P[1].Y, Pen);
      break;
    case TdeShapeType::stRectangle:
      if (Has(2)) FEngine.EncodeRectangle(P[0].X, P[0].Y, P[1].X, P[1].Y, Pen, Brush);
      break;
    case TdeShapeType::stRoundRect:
      if (Has(3)) FEngine.EncodeRoundRect(P[0].X, P[0].Y, P[1].X, P[1].Y, P[2].X, P[2].Y, Pen, Brush);
      break;
    case TdeShapeType::stEllipse:
      if (Has(2)) FEngine.EncodeEllipse(P[0].X, P[0].Y, P[1].X, P[1].Y, Pen, Brush);
      break;
    case TdeShapeType::stPolygon:
      if (Has(1)) FEngine.EncodePolygon(P, static_cast<int32_t>(P.size()), true, Pen, Brush);
      break;
    case TdeShapeType::stPolyLine:
      if (Has(1)) FEngine.EncodePolygon(P, static_cast<int32_t>(P.size()), false, Pen, Brush);
      break;
    case TdeShapeType::stArc:
      if (Has(4)) FEngine.EncodeArc(P[0], P[1], P[2], P[3], Pen);
      break;
    case TdeShapeType::stChord:
      if (Has(4)) FEngine.EncodeChord(P[0], P[1], P[2], P[3], Pen, Brush);
      break;
    case TdeShapeType::stPie:
      if (Has(4)) FEngine.EncodePie(P[0], P[1], P[2], P[3], Pen, Brush);
      break;
    case TdeShapeType::stPolyBezier:
      if (Has(1)) FEngine.EncodePolyBezier(P, static_cast<int32_t>(P.size()), Pen);
      break;
  }
}

void TdePageEncoder::EncodePolyShapeItem(TdePolyShapeItem& Item) {
  if (Item.Shapes().empty() || !Item.Shapes().front()) return;
  switch (Item.Shapes().front()->ShapeType()) {
    case TdeShapeType::stPolygon: FEngine.EncodePolyShape(Item, true); break;
    case TdeShapeType::stPolyLine: FEngine.EncodePolyShape(Item, false); break;
    default: break;
  }
}

}  // namespace de
