// Rendering a recorded page: the bands and the page's lists in their fixed
// order, each item handed to the encoder operation of its class, and the page
// selection of PagesToRender.
#include <charconv>
#include <string_view>

#include "docengine/document_engine.h"
#include "docengine/items.h"

namespace de {

namespace {

// Shapes without a fill are handed to the encoders with a clear brush.
const platform::TBrush kNoFill{platform::clWhite, platform::TBrushStyle::bsClear};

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

bool TdeCustomDocumentEngine::IsPageToRender(int32_t PageNo) const {
  // Entries are separated by commas and blanks alike.
  std::string_view Rest = FPagesToRender;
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

int32_t TdeCustomDocumentEngine::AddItem(std::unique_ptr<TdeDocumentItem> Item) {
  TdeItemList* List = FCurrentDocumentItemList;
  const TdeDocumentItem* Raw = Item.get();
  if (FSortTextItems && dynamic_cast<const TdeTextItem*>(Raw) && !dynamic_cast<const TdeTextBoxItem*>(Raw))
    List = FCurrentTextItemList;
  if (!List) return -1;
  List->push_back(std::move(Item));
  return static_cast<int32_t>(List->size()) - 1;
}

void TdeCustomDocumentEngine::RenderPage() {
  if (FCurrentPage < 1 || FCurrentPage > static_cast<int32_t>(FPages.size())) return;
  std::unique_ptr<TdePageItem>& Page = FPages[FCurrentPage - 1];
  if (!Page) return;
  if (IsPageToRender(FCurrentPage)) {
    EncodePage(*Page);
  } else if (FPreferences->ProcessAfterEachPage()) {
    // What was drawn on the canvas of a page left out is dropped with it.
    FCanvas.reset();
  }
  // Freeing the page item frees its items; nothing may go on pointing at its lists.
  if (FCurrentDocumentItemList == &Page->DocumentItems()) FCurrentDocumentItemList = nullptr;
  if (FCurrentTextItemList == &Page->TextItems()) FCurrentTextItemList = nullptr;
  Page.reset();
}

void TdeCustomDocumentEngine::EncodePage(TdePageItem& Page) {
  Notify(OnBeforeBeginPage);
  if (FPreferences->ProcessAfterEachPage()) TranslateCanvas();
  FBandType = TdeBandType::btContent;
  StartPage();
  Notify(OnAfterBeginPage);
  EncodePageBorder();
  if (FSortTextItems && FCurrentPage == 1) {
    if (FHeaderItem) SortTextItems(FHeaderItem->TextItems());
    if (FFooterItem) SortTextItems(FFooterItem->TextItems());
  }
  EncodeBand(TdeBandType::btHeader, FHeaderItem.get(), TdeCapabilityKind::ckHeader, false);
  EncodeBand(TdeBandType::btWatermark, FWatermarkItem.get(), TdeCapabilityKind::ckWatermark, true);
  EncodeBand(TdeBandType::btContent, &Page, std::nullopt, true);
  EncodeBand(TdeBandType::btFooter, FFooterItem.get(), TdeCapabilityKind::ckFooter, false);
  EncodeBand(TdeBandType::btStamp, FStampItem.get(), TdeCapabilityKind::ckStamp, true);
  FBandType = TdeBandType::btContent;
  Notify(OnBeforeEndPage);
  EndPage();
  Notify(OnAfterEndPage);
}

void TdeCustomDocumentEngine::EncodeBand(TdeBandType Type, TdeBandItem* Band,
                                         std::optional<TdeCapabilityKind> Capability, bool SortText) {
  if (!Band) return;
  // A format that places a band natively gets it once, with page 1.
  if (Capability && FCapabilities.Contains(*Capability) && FCurrentPage != 1) return;
  FBandType = Type;
  if (SortText) SortTextItems(Band->TextItems());
  EncodeItems(Band->DocumentItems());
  EncodeTextItems(Band->TextItems());
}

void TdeCustomDocumentEngine::EncodeItems(TdeItemList& List) {
  for (const std::unique_ptr<TdeDocumentItem>& Item : List)
    if (Item) EncodeItem(*Item);
}

// The first class that matches wins, so derived classes come before their bases.
void TdeCustomDocumentEngine::EncodeItem(TdeDocumentItem& Item) {
  if (auto* TextBox = dynamic_cast<TdeTextBoxItem*>(&Item)) {
    EncodeTextBox(*TextBox);
  } else if (auto* Text = dynamic_cast<TdeTextItem*>(&Item)) {
    EncodeText(*Text);
  } else if (auto* Stream = dynamic_cast<TdeImageStream*>(&Item)) {
    EncodeImageStream(*Stream);
  } else if (auto* Image = dynamic_cast<TdeImageItem*>(&Item)) {
    EncodeImage(*Image);
  } else if (auto* Shape = dynamic_cast<TdeShapeItem*>(&Item)) {
    FPenJoin = Shape->PenJoinStyle();
    FPenCap = Shape->PenCapStyle();
    EncodeShapeItem(*Shape);
  } else if (auto* PolyShape = dynamic_cast<TdePolyShapeItem*>(&Item)) {
    EncodePolyShapeItem(*PolyShape);
  } else if (auto* Clip = dynamic_cast<TdeClipItem*>(&Item)) {
    EncodeClip(*Clip);
  } else if (auto* Path = dynamic_cast<TdePathItem*>(&Item)) {
    EncodePath(*Path);
  } else if (auto* PolyPolygon = dynamic_cast<TdePolyPolygonItem*>(&Item)) {
    EncodePolyPolygon(*PolyPolygon);
  } else if (auto* EndOfFile = dynamic_cast<TdeEOFItem*>(&Item)) {
    EncodeEOF(*EndOfFile);
  } else if (auto* PolyDraw = dynamic_cast<TdePolyDrawItem*>(&Item)) {
    EncodePolyDraw(*PolyDraw);
  } else {
    EncodeCustomItem(Item);
  }
}

void TdeCustomDocumentEngine::EncodeShapeItem(TdeShapeItem& Item) {
  const TdePoints P = Item.GetPoints();
  const platform::TPen& Pen = Item.Pen();
  const platform::TBrush& Brush = Item.Brush() ? *Item.Brush() : kNoFill;
  // A shape with fewer points than its kind reads is encoded as nothing.
  auto Has = [&P](size_t Count) { return P.size() >= Count; };
  switch (Item.ShapeType()) {
    case TdeShapeType::stLine:
      if (Has(2)) EncodeLine(P[0].X, P[0].Y, P[1].X, P[1].Y, Pen);
      break;
    case TdeShapeType::stRectangle:
      if (Has(2)) EncodeRectangle(P[0].X, P[0].Y, P[1].X, P[1].Y, Pen, Brush);
      break;
    case TdeShapeType::stRoundRect:
      if (Has(3)) EncodeRoundRect(P[0].X, P[0].Y, P[1].X, P[1].Y, P[2].X, P[2].Y, Pen, Brush);
      break;
    case TdeShapeType::stEllipse:
      if (Has(2)) EncodeEllipse(P[0].X, P[0].Y, P[1].X, P[1].Y, Pen, Brush);
      break;
    case TdeShapeType::stPolygon:
      if (Has(1)) EncodePolygon(P, static_cast<int32_t>(P.size()), true, Pen, Brush);
      break;
    case TdeShapeType::stPolyLine:
      if (Has(1)) EncodePolygon(P, static_cast<int32_t>(P.size()), false, Pen, Brush);
      break;
    case TdeShapeType::stArc:
      if (Has(4)) EncodeArc(P[0], P[1], P[2], P[3], Pen);
      break;
    case TdeShapeType::stChord:
      if (Has(4)) EncodeChord(P[0], P[1], P[2], P[3], Pen, Brush);
      break;
    case TdeShapeType::stPie:
      if (Has(4)) EncodePie(P[0], P[1], P[2], P[3], Pen, Brush);
      break;
    case TdeShapeType::stPolyBezier:
      if (Has(1)) EncodePolyBezier(P, static_cast<int32_t>(P.size()), Pen);
      break;
  }
}

void TdeCustomDocumentEngine::EncodePolyShapeItem(TdePolyShapeItem& Item) {
  if (Item.Shapes().empty() || !Item.Shapes().front()) return;
  switch (Item.Shapes().front()->ShapeType()) {
    case TdeShapeType::stPolygon:
      EncodePolyShape(Item, true);
      break;
    case TdeShapeType::stPolyLine:
      EncodePolyShape(Item, false);
      break;
    default:
      break;
  }
}

void TdeCustomDocumentEngine::EncodePageBorder() {
  const TdeBorder& Border = FPageBorder;
  if (!(Border.DrawLeft || Border.DrawRight || Border.DrawTop || Border.DrawBottom)) return;
  const TdePageItem* Page = GetPageItem(FCurrentPage - 1);
  if (!Page) return;
  const platform::TPen Pen{Border.Color, Border.Width, Border.Style};
  const TdePageSettings& S = Page->Settings();
  const double Left = S.LeftMargin();
  const double Top = S.TopMargin();
  const double Right = S.Width() - S.RightMargin();
  const double Bottom = S.Height() - S.BottomMargin();
  if (Border.DrawLeft) EncodeLine(Left, Top, Left, Bottom, Pen);
  if (Border.DrawRight) EncodeLine(Right, Top, Right, Bottom, Pen);
  if (Border.DrawTop) EncodeLine(Left, Top, Right, Top, Pen);
  if (Border.DrawBottom) EncodeLine(Left, Bottom, Right, Bottom, Pen);
}

// The page canvas records no drawing yet, so a page metafile holds nothing to
// translate into items.
void TdeCustomDocumentEngine::EncodeMetafile(platform::TMetafile&, double, double) {}

void TdeCustomDocumentEngine::PlayMetafile(platform::TMetafile& Metafile) {
  if (!FIsDocumentStarted) return;
  FNoSorting = false;
  EncodeMetafile(Metafile, 0, 0);
}

void TdeCustomDocumentEngine::PlayMetafile(double X, double Y, platform::TMetafile& Metafile) {
  if (!FIsDocumentStarted) return;
  FNoSorting = false;
  EncodeMetafile(Metafile, ToPixelsX(X), ToPixelsY(Y));
}

// Stretched playback goes through the page canvas, which records nothing yet.
void TdeCustomDocumentEngine::PlayMetafile(const TdeRect&, platform::TMetafile&) {
  if (!FIsDocumentStarted) return;
  FNoSorting = false;
}

}  // namespace de
