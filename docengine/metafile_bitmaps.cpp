// The metafile processor's bitmap records: block transfers with a bitmap
// become pictures in the engine's image resources (transfers onto the same
// place merged by their raster operation, scan bands joined into one
// picture), transfers without a bitmap become rectangles, and pattern
// brushes are tiled.
#include <algorithm>
#include <cmath>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "docengine/metafile_processor.h"
#include "platform/drawing/emf_format.h"
#include "platform/runtime/byte_order.h"

namespace de {

namespace {

using platform::Bitmap;
using platform::TColor;
using platform::TEmfDib;
using platform::TEmfRecord;
using platform::TEmfRect;

// A pattern laid over a huge destination in tiles of one pixel would make an
// item per pixel; past this many tiles per transfer (and FTilesLeft in all)
// the rest is left to the rectangle.
constexpr int32_t kMaxTiles = 1024;

constexpr uint32_t kSrcCopy = 0x00CC0020;
// A blend whose picture carries an alpha per pixel.
constexpr uint8_t kAcSrcAlpha = 1;

constexpr uint32_t kNamedBitBltRops[] = {0x00000042, 0x001100A6, 0x00330008, 0x00440328, 0x00550009,
                                         0x005A0049, 0x00660046, 0x008800C6, 0x00BB0226, 0x00C000CA,
                                         0x00CC0020, 0x00EE0086, 0x00F00021, 0x00FB0A09, 0x00FF0062};

// The BMP file of a record's bitmap: file header, a 40-byte info header,
// the colour table and the bits.
std::string BuildBitmapStream(const TEmfDib& Dib) {
  std::string info(Dib.InfoHeader);
  info[0] = 40;
  info[1] = info[2] = info[3] = 0;
  for (int i = 0; i < 4; ++i) info[8 + i] = static_cast<char>((static_cast<uint32_t>(Dib.Height) >> (8 * i)) & 0xFF);
  const auto head = static_cast<uint32_t>(14 + info.size() + Dib.ColorTable.size());
  std::string file = "BM";
  platform::AppendLE32(file, head + static_cast<uint32_t>(Dib.Bits.size()));
  platform::AppendLE32(file, 0);
  platform::AppendLE32(file, head);
  file += info;
  file.append(Dib.ColorTable);
  file.append(Dib.Bits);
  return file;
}

bool LoadDib(const TEmfDib& Dib, Bitmap& Result) {
  std::string error;
  return Result.LoadFromBMP(BuildBitmapStream(Dib), error);
}

// A 24-bit bitmap of Width x Height, white.
bool NewWhiteBitmap(int32_t Width, int32_t Height, Bitmap& Result) {
  std::string error;
  if (!Result.SetSize(Width, Height, platform::TPixelFormat::pf24bit, error)) return false;
  for (int32_t y = 0; y < Height; ++y) std::fill_n(Result.ScanLine(y), Result.Stride(), uint8_t{0xFF});
  return true;
}

// One colour channel through a ternary raster operation: each set bit i of
// the operation's index byte keeps the combination i = 4P + 2S + D.
uint8_t RasterChannel(uint8_t Op, uint8_t P, uint8_t S, uint8_t D) {
  uint8_t out = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((Op >> i) & 1)) continue;
    const uint8_t p = (i & 4) ? P : static_cast<uint8_t>(~P);
    const uint8_t s = (i & 2) ? S : static_cast<uint8_t>(~S);
    const uint8_t d = (i & 1) ? D : static_cast<uint8_t>(~D);
    out |= static_cast<uint8_t>(p & s & d);
  }
  return out;
}

// Source drawn onto Dest at (0, 0) with the raster operation Rop, the
// pattern being the colour Pattern.
void DrawWithRop(const Bitmap& Source, Bitmap& Dest, uint32_t Rop, TColor Pattern) {
  const auto op = static_cast<uint8_t>((Rop >> 16) & 0xFF);
  const int32_t w = std::min(Source.Width(), Dest.Width());
  const int32_t h = std::min(Source.Height(), Dest.Height());
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const TColor s = Source.Pixel(x, y);
      const TColor d = Dest.Pixel(x, y);
      Dest.SetPixel(
          x, y,
          platform::RGB(
              RasterChannel(op, platform::GetRValue(Pattern), platform::GetRValue(s), platform::GetRValue(d)),
              RasterChannel(op, platform::GetGValue(Pattern), platform::GetGValue(s), platform::GetGValue(d)),
              RasterChannel(op, platform::GetBValue(Pattern), platform::GetBValue(s), platform::GetBValue(d))));
    }
  }
}

// A 24-bit copy of Source.
bool CopyTo24(const Bitmap& Source, Bitmap& Result) {
  if (!NewWhiteBitmap(Source.Width(), Source.Height(), Result)) return false;
  for (int32_t y = 0; y < Source.Height(); ++y)
    for (int32_t x = 0; x < Source.Width(); ++x) Result.SetPixel(x, y, Source.Pixel(x, y));
  return true;
}

std::unique_ptr<platform::Graphic> ToGraphic(const Bitmap& Picture) {
  auto g = std::make_unique<platform::Graphic>();
  std::string error;
  if (!g->LoadFromBytes(Picture.SaveToBMP(), error)) return nullptr;
  return g;
}

bool FromGraphic(const platform::Graphic* G, Bitmap& Result) {
  std::string error;
  return G != nullptr && G->Format() == platform::TGraphicFormat::gfBMP && Result.LoadFromBMP(G->Bytes(), error);
}

using TTransfer = TdeBlockTransfer;

// A 32-bit picture whose colours are premultiplied by its alpha, as it shows
// on white.
bool AlphaPictureOnWhite(const TEmfDib& Dib, Bitmap& Result) {
  const int32_t w = Dib.Width, h = Dib.Height < 0 ? -Dib.Height : Dib.Height;
  if (Dib.BitCount != 32 || w <= 0 || h <= 0 || Dib.Bits.size() / 4 / static_cast<size_t>(w) < static_cast<size_t>(h))
    return false;
  std::string error;
  if (!platform::CheckBitmapSize(w, h, error) || !NewWhiteBitmap(w, h, Result)) return false;
  const auto on = [](char Channel, uint8_t Alpha) {
    return static_cast<uint8_t>(std::min(255, static_cast<uint8_t>(Channel) + 255 - Alpha));
  };
  for (int32_t row = 0; row < h; ++row) {
    const char* p = Dib.Bits.data() + static_cast<size_t>(row) * static_cast<size_t>(w) * 4;
    const int32_t y = Dib.Height < 0 ? row : h - 1 - row;
    for (int32_t x = 0; x < w; ++x, p += 4) {
      const auto a = static_cast<uint8_t>(p[3]);
      Result.SetPixel(x, y, platform::RGB(on(p[2], a), on(p[1], a), on(p[0], a)));
    }
  }
  return true;
}

// The fields of a block transfer record that the processor uses.
bool ReadTransfer(const TEmfRecord& R, TTransfer& T) {
  if (!ReadEmfRect(R, 8, T.Bounds)) return false;
  if (R.Type() == platform::EMR_STRETCHDIBITS) {
    return R.I32(24, T.X) && R.I32(28, T.Y) && R.I32(40, T.SrcCx) && R.I32(44, T.SrcCy) && R.U32(48, T.OffBmi) &&
           R.U32(52, T.CbBmi) && R.U32(56, T.OffBits) && R.U32(60, T.CbBits) && R.U32(68, T.Rop) && R.I32(72, T.Cx) &&
           R.I32(76, T.Cy);
  }
  if (!R.I32(24, T.X) || !R.I32(28, T.Y) || !R.I32(32, T.Cx) || !R.I32(36, T.Cy) || !R.U32(40, T.Rop) ||
      !R.U32(84, T.OffBmi) || !R.U32(88, T.CbBmi) || !R.U32(92, T.OffBits) || !R.U32(96, T.CbBits))
    return false;
  if (R.Type() == platform::EMR_STRETCHBLT || R.Type() == platform::EMR_ALPHABLEND)
    return R.I32(100, T.SrcCx) && R.I32(104, T.SrcCy);
  return true;
}

}  // namespace

bool TdeMetafileProcessor::IsClipRectSet() const {
  return FClipRect.Left != 0 || FClipRect.Top != 0 || FClipRect.Right - FClipRect.Left != 0 ||
         FClipRect.Bottom - FClipRect.Top != 0;
}

bool TdeMetafileProcessor::PlayBitmapRecord(const TEmfRecord& R) {
  using namespace platform;
  switch (R.Type()) {
    case EMR_BITBLT: BlockTransfer(R); return true;
    case EMR_STRETCHBLT:
    case EMR_MASKBLT:
    case EMR_STRETCHDIBITS:
      if (FProcessText || FProcessImage || FProcessShape) BlockTransfer(R);
      return true;
    case EMR_ALPHABLEND: AlphaBlend(R); return true;
    case EMR_SETDIBITSTODEVICE: SetDIBitsToDevice(R); return true;
    default: return false;
  }
}

std::unique_ptr<TdeImageItem> TdeMetafileProcessor::NewImageItem() {
  auto item = std::make_unique<TdeImageItem>();
  item->Settings().Assign(FEngine.ImageSettings());
  if (!item->Settings().AutoSize) item->Settings().Stretch = true;
  FEngine.ImageResources().push_back(nullptr);
  item->SetIndexNo(static_cast<int32_t>(FEngine.ImageResources().size()) - 1);
  return item;
}

void TdeMetafileProcessor::CreatePatternBrush(const TEmfRecord& R) {
  uint32_t index = 0, offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
  if (!R.U32(8, index) || !R.U32(16, offBmi) || !R.U32(20, cbBmi) || !R.U32(24, offBits) || !R.U32(28, cbBits)) return;
  TEmfDib dib;
  auto pattern = std::make_shared<Bitmap>();
  if (cbBmi == 0 || cbBits == 0 || !ReadEmfDib(R, offBmi, cbBmi, offBits, cbBits, dib) || !LoadDib(dib, *pattern))
    return;
  PlaceObject(index, TdeGDIOBJType::goBrush).FBrush.Pattern = std::move(pattern);
}

// A picture with alpha of its own is laid on white and placed as a stretched
// transfer onto the same record fields; a blend of one constant alpha (a
// translucent fill) has no picture to show and is left out.
void TdeMetafileProcessor::AlphaBlend(const TEmfRecord& R) {
  uint8_t alphaFormat = 0;
  TTransfer t;
  if (!FProcessImage || !R.U8(43, alphaFormat) || alphaFormat != kAcSrcAlpha || !ReadTransfer(R, t)) return;
  TEmfDib dib;
  Bitmap picture;
  if (t.CbBmi == 0 || t.CbBits == 0 || !ReadEmfDib(R, t.OffBmi, t.CbBmi, t.OffBits, t.CbBits, dib) ||
      !AlphaPictureOnWhite(dib, picture))
    return;
  PlacePicture(R, t, picture);
}

void TdeMetafileProcessor::BlockTransfer(const TEmfRecord& R) {
  using namespace platform;
  TTransfer t;
  if (!ReadTransfer(R, t)) return;
  if (t.CbBmi == 0 || t.CbBits == 0) {
    if (R.Type() == EMR_BITBLT) return BitBltWithoutBitmap(R, t.Rop);
    return TransferWithoutBitmap(R);
  }
  if (R.Type() != EMR_BITBLT && !FProcessImage) return;
  TEmfDib dib;
  Bitmap picture;
  if (!ReadEmfDib(R, t.OffBmi, t.CbBmi, t.OffBits, t.CbBits, dib) || !LoadDib(dib, picture)) return;
  PlacePicture(R, t, picture);
}

void TdeMetafileProcessor::PlacePicture(const TEmfRecord& R, const TTransfer& T, const Bitmap& Picture) {
  using namespace platform;
  // A blend places its picture as a stretched copy does.
  const uint32_t type = R.Type() == EMR_ALPHABLEND ? EMR_STRETCHBLT : R.Type();
  const uint32_t rop = R.Type() == EMR_ALPHABLEND ? kSrcCopy : T.Rop;
  const TdeRect bounds = MapRect(T.Bounds);
  const TdePoint dest = MapPoint(T.X, T.Y);
  const TdePoint destExtent = MapExtent(T.Cx, T.Cy);
  double w = bounds.Right - bounds.Left;
  double h = bounds.Bottom - bounds.Top;
  if (type == EMR_STRETCHBLT) {
    w = destExtent.X;
    h = destExtent.Y;
  } else if (type == EMR_STRETCHDIBITS) {
    w = FStretchMode == 4 ? T.Cx : destExtent.X;
    h = FStretchMode == 4 ? T.Cy : destExtent.Y;
  }
  // Bounds that hold nothing (a record that gives none) neither size nor
  // clip the picture: its destination does.
  const bool hasBounds = T.Bounds.Right >= T.Bounds.Left && T.Bounds.Bottom >= T.Bounds.Top;
  if (!hasBounds) {
    w = destExtent.X;
    h = destExtent.Y;
  }
  auto item = NewImageItem();
  item->SetX(dest.X);
  item->SetY(dest.Y);
  item->SetDisplayRect({dest.X, dest.Y, dest.X + std::fabs(w), dest.Y + std::fabs(h)});
  const bool takeClip = type == EMR_STRETCHDIBITS || FIsClipRect || (type == EMR_STRETCHBLT && IsClipRectSet());
  if (takeClip && hasBounds)
    FClipRect = {double(T.Bounds.Left), double(T.Bounds.Top), double(T.Bounds.Right), double(T.Bounds.Bottom)};
  TdeImageSettings& s = item->Settings();
  if (IsClipRectSet() && hasBounds) {
    // The clip is in device units, which a stretched playback stretches too.
    const TdeRect clip{FClipRect.Left * DeviceX(), FClipRect.Top * DeviceY(), FClipRect.Right * DeviceX(),
                       FClipRect.Bottom * DeviceY()};
    if (clip.Left != dest.X || clip.Top != dest.Y) s.Center = true;
    if (bounds.Left == clip.Left && bounds.Top == clip.Top) {
      item->SetX(clip.Left);
      item->SetY(clip.Top);
    }
    const double clipW = clip.Right - clip.Left;
    const double clipH = clip.Bottom - clip.Top;
    switch (type) {
      case EMR_BITBLT: FClipRect = {}; break;
      case EMR_STRETCHBLT:
        w = int64_t{T.SrcCx} * T.Cx < 0 ? -clipW : clipW;
        h = int64_t{T.SrcCy} * T.Cy < 0 ? -clipH : clipH;
        break;
      case EMR_MASKBLT:
        w = clipW;
        h = clipH;
        FClipRect = {};
        break;
      default:
        w = (FClipRect.Right - FClipRect.Left) * ResolutionX();
        h = (FClipRect.Bottom - FClipRect.Top) * (FStretchX > 0 ? ResolutionY() : ResolutionX());
        break;
    }
  } else if (type == EMR_BITBLT || type == EMR_MASKBLT) {
    if (destExtent.X != w || destExtent.Y != h) s.Stretch = true;
    if (type == EMR_MASKBLT && hasBounds) {
      item->SetX(bounds.Left);
      item->SetY(bounds.Top);
    }
  } else {
    s.Stretch = true;
  }
  item->SetWidth(w);
  item->SetHeight(h);
  item->SetX(item->X() + FStartX);
  item->SetY(item->Y() + FStartY);
  if (type == EMR_BITBLT) return PlaceDirect(std::move(item), Picture);
  PlaceMerged(std::move(item), Picture, rop);
}

void TdeMetafileProcessor::PlaceDirect(std::unique_ptr<TdeImageItem> Item, const Bitmap& Picture) {
  FEngine.ImageResources()[static_cast<size_t>(Item->IndexNo())] = ToGraphic(Picture);
  AddDocumentItem(std::move(Item));
}

int32_t TdeMetafileProcessor::FindMatchingImage(double X, double Y, double Right, double Bottom) const {
  const TdeItemList* list = FEngine.CurrentDocumentItemList();
  if (list == nullptr || list->empty()) return -1;
  const auto* last = dynamic_cast<const TdeImageItem*>(list->back().get());
  if (last == nullptr || last->X() != X || last->Y() != Y || last->Width() != std::nearbyint(Right - X) ||
      last->Height() != std::nearbyint(Bottom - Y))
    return -1;
  return last->IndexNo();
}

// Transfers onto the same place combine on the picture kept decoded in
// FMerged, written to its resource once the transfers end (FlushMergedPicture),
// so that many small transfers onto a large picture cost what they carry.
void TdeMetafileProcessor::PlaceMerged(std::unique_ptr<TdeImageItem> Item, const Bitmap& Picture, uint32_t Rop) {
  auto& resources = FEngine.ImageResources();
  const int32_t match = FindMatchingImage(Item->X(), Item->Y(), Item->X() + Item->Width(), Item->Y() + Item->Height());
  const int32_t target = match >= 0 ? match : Item->IndexNo();
  const auto giveBack = [&] {
    if (Item->IndexNo() == static_cast<int32_t>(resources.size()) - 1) resources.pop_back();
  };
  if (target != FMerged.Index) {
    FlushMergedPicture();
    Bitmap existing;
    const bool exists = static_cast<size_t>(target) < resources.size() &&
                        FromGraphic(resources[static_cast<size_t>(target)].get(), existing);
    if (!(exists ? CopyTo24(existing, FMerged.Picture)
                 : NewWhiteBitmap(Picture.Width(), Picture.Height(), FMerged.Picture))) {
      FMerged = TdeMergedPicture();
      return giveBack();
    }
    FMerged.Index = target;
    // A picture made new here belongs to the new item, which is listed.
    if (!exists) {
      DrawWithRop(Picture, FMerged.Picture, Rop, FCurrentBrush.Brush.Color);
      return AddDocumentItem(std::move(Item));
    }
  }
  DrawWithRop(Picture, FMerged.Picture, Rop, FCurrentBrush.Brush.Color);
  // The item merged into the earlier picture gives back the entry it reserved.
  giveBack();
}

void TdeMetafileProcessor::FlushMergedPicture() {
  auto& resources = FEngine.ImageResources();
  if (FMerged.Index >= 0 && static_cast<size_t>(FMerged.Index) < resources.size())
    resources[static_cast<size_t>(FMerged.Index)] = ToGraphic(FMerged.Picture);
  FMerged = TdeMergedPicture();
}

void TdeMetafileProcessor::SetDIBitsToDevice(const TEmfRecord& R) {
  TEmfRect b;
  uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0, startScan = 0;
  int32_t srcCy = 0;
  if (!ReadEmfRect(R, 8, b) || !R.I32(44, srcCy) || !R.U32(48, offBmi) || !R.U32(52, cbBmi) || !R.U32(56, offBits) ||
      !R.U32(60, cbBits) || !R.U32(68, startScan))
    return;
  if (cbBmi == 0 || cbBits == 0) return TransferWithoutBitmap(R);
  if (!FProcessImage) return;
  TEmfDib dib;
  Bitmap band;
  if (!ReadEmfDib(R, offBmi, cbBmi, offBits, cbBits, dib, srcCy) || !LoadDib(dib, band)) return;
  if (startScan == 0) {
    const TdeRect m = MapRect(b);
    auto item = NewImageItem();
    item->SetX(m.Left + FStartX);
    item->SetY(m.Top + FStartY);
    item->SetWidth(m.Right - m.Left);
    item->SetHeight(m.Bottom - m.Top);
    item->SetDisplayRect({item->X(), item->Y(), item->X() + item->Width(), item->Y() + item->Height()});
    AddDocumentItem(std::move(item));
  }
  AppendScanBand(band);
}

// The band goes below the picture of the last item. Bands are gathered as
// pixels and the picture written once they end (FlushScanBands), so that a
// picture sent in many bands costs what its pixels cost, not that times the
// band count.
void TdeMetafileProcessor::AppendScanBand(const Bitmap& Band) {
  TdeItemList* list = FEngine.CurrentDocumentItemList();
  if (list == nullptr || list->empty()) return;
  auto* last = dynamic_cast<TdeImageItem*>(list->back().get());
  auto& resources = FEngine.ImageResources();
  if (last == nullptr || last->IndexNo() < 0 || static_cast<size_t>(last->IndexNo()) >= resources.size()) return;
  if (FBands.Index != last->IndexNo() || FBands.Width != Band.Width()) {
    FlushScanBands();
    Bitmap previous;
    FBands.Index = last->IndexNo();
    FBands.Width = Band.Width();
    if (FromGraphic(resources[static_cast<size_t>(FBands.Index)].get(), previous) && previous.Height() != 0) {
      FBands.Pixels.assign(static_cast<size_t>(Band.Width()) * static_cast<size_t>(previous.Height()),
                           platform::clWhite);
      for (int32_t y = 0; y < previous.Height(); ++y)
        for (int32_t x = 0; x < std::min(previous.Width(), Band.Width()); ++x)
          FBands.Pixels[static_cast<size_t>(y) * static_cast<size_t>(Band.Width()) + static_cast<size_t>(x)] =
              previous.Pixel(x, y);
      FBands.Rows = previous.Height();
    }
  }
  const int32_t h0 = FBands.Rows;
  std::string error;
  if (!platform::CheckBitmapSize(Band.Width(), int64_t{h0} + Band.Height(), error)) return;
  FBands.Pixels.reserve(FBands.Pixels.size() + static_cast<size_t>(Band.Width()) * static_cast<size_t>(Band.Height()));
  for (int32_t y = 0; y < Band.Height(); ++y)
    for (int32_t x = 0; x < Band.Width(); ++x) FBands.Pixels.push_back(Band.Pixel(x, y));
  FBands.Rows += Band.Height();
  if (h0 != 0) last->SetHeight(FBands.Rows);
}

void TdeMetafileProcessor::FlushScanBands() {
  if (FBands.Index < 0) return;
  Bitmap joined;
  if (NewWhiteBitmap(FBands.Width, FBands.Rows, joined)) {
    size_t at = 0;
    for (int32_t y = 0; y < FBands.Rows; ++y)
      for (int32_t x = 0; x < FBands.Width; ++x) joined.SetPixel(x, y, FBands.Pixels[at++]);
    auto& resources = FEngine.ImageResources();
    if (static_cast<size_t>(FBands.Index) < resources.size())
      resources[static_cast<size_t>(FBands.Index)] = ToGraphic(joined);
  }
  FBands = TdeScanBands();
}

void TdeMetafileProcessor::BitBltWithoutBitmap(const TEmfRecord& R, uint32_t Rop) {
  if (!FProcessShape ||
      std::find(std::begin(kNamedBitBltRops), std::end(kNamedBitBltRops), Rop) == std::end(kNamedBitBltRops))
    return;
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  if (!R.I32(24, x) || !R.I32(28, y) || !R.I32(32, cx) || !R.I32(36, cy)) return;
  TdePoint p1 = MapPoint(x, y);
  TdePoint p2 = MapPoint(double(x) + cx, double(y) + cy);
  p1 = {p1.X + FStartX, p1.Y + FStartY};
  p2 = {p2.X + FStartX, p2.Y + FStartY};
  auto item = NewShape(TdeShapeType::stRectangle);
  platform::TPen pen = item->Pen();
  pen.Style = platform::TPenStyle::psClear;
  item->SetPen(pen);
  if (FBKMode == 1 && FCurrentBrush.Pattern) {
    platform::TBrush brush = FCurrentBrush.Brush;
    brush.Color = FTextColor;
    item->SetBrush(brush);
  }
  item->SetPoints({p1, p2});
  AddDocumentItem(std::move(item));
  if (FCurrentBrush.Pattern) TileRectangle(p1, p2, FCurrentBrush.Pattern);
}

void TdeMetafileProcessor::TileRectangle(const TdePoint& P1, const TdePoint& P2,
                                         const std::shared_ptr<const Bitmap>& Pattern) {
  const auto round = [](double V) {
    const double r = std::nearbyint(V);
    return std::isfinite(r) && std::fabs(r) < 2147483647.0 ? static_cast<int32_t>(r) : 0;
  };
  auto clip = std::make_unique<TdeClipItem>();
  clip->SetRects(1);
  clip->ClipRects()[0] = TRect{round(P1.X), round(P1.Y), round(P2.X), round(P2.Y)};
  clip->SetMode(1);
  AddDocumentItem(std::move(clip));
  auto& resources = FEngine.ImageResources();
  const auto known = FPatternResources.find(Pattern);
  int32_t g = known != FPatternResources.end() ? known->second : -1;
  if (g < 0) {
    resources.push_back(ToGraphic(*Pattern));
    g = static_cast<int32_t>(resources.size()) - 1;
    FPatternResources.emplace(Pattern, g);
  }
  const double w = Pattern->Width() * DeviceX();
  const double h = Pattern->Height() * DeviceY();
  double x = P1.X;
  double y = P1.Y;
  for (int32_t tiles = 0; P2.X > x && P2.Y > y && tiles < kMaxTiles && FTilesLeft > 0; ++tiles, --FTilesLeft) {
    auto tile = NewImageItem();
    tile->SetIndexNo(g);
    tile->SetWidth(w);
    tile->SetHeight(h);
    tile->Settings().Stretch = true;
    if (FBKMode == 1) tile->Settings().Transparent = true;
    tile->SetX(x);
    tile->SetY(y);
    tile->SetDisplayRect({x, y, x + w, y + h});
    AddDocumentItem(std::move(tile));
    if (P2.X - x >= w) {
      x += w;
    } else {
      const bool lastColumn = P2.Y - y < h;
      y += h;
      if (lastColumn) x += w;
    }
  }
  AddRestoreClip();
}

void TdeMetafileProcessor::TransferWithoutBitmap(const TEmfRecord& R) {
  TEmfRect b;
  if (!ReadEmfRect(R, 8, b)) return;
  FStretchBltRect = R.Type() == platform::EMR_STRETCHBLT
                        ? TdeRect{double(b.Left), double(b.Top), double(b.Right), double(b.Bottom)}
                        : MapRect(b);
  // A stretched playback takes the rectangle to the page once, here.
  if (FStretchX > 0 && R.Type() == platform::EMR_STRETCHBLT)
    FStretchBltRect = {b.Left * FStretchX, b.Top * FStretchY, b.Right * FStretchX, b.Bottom * FStretchY};
  const TdeItemList* texts = *FPTextList;
  if (FProcessText && texts != nullptr && !texts->empty()) {
    if (FJustProcessedTextItem > 0) --FJustProcessedTextItem;
    FJustProcessedStretchBltShape = true;
  } else if (FProcessShape) {
    FJustProcessedStretchBltShape = true;
  }
  FlushPendingRectangle();
}

// A thin rectangle right after a text would be the text's underline or
// strike-out; with the countdown as it runs, that test is never reached, so
// every pending rectangle is drawn as one.
void TdeMetafileProcessor::FlushPendingRectangle() {
  if (FJustProcessedTextItem > 0) --FJustProcessedTextItem;
  if (!FJustProcessedStretchBltShape || !FProcessShape) return;
  const TdeRect& s = FStretchBltRect;
  std::unique_ptr<TdeShapeItem> item;
  if (s.Left != s.Right && s.Top != s.Bottom) {
    item = NewShape(TdeShapeType::stRectangle);
    platform::TPen pen = item->Pen();
    if (FBKMode == 2) {
      pen.Color = FBKColor;
    } else {
      item->SetBrush(FCurrentBrush.Brush);
      pen.Style = platform::TPenStyle::psClear;
    }
    if (FROP2 == 13) pen.Color = item->Brush()->Color;
    item->SetPen(pen);
  } else {
    item = NewShape(TdeShapeType::stLine);
    platform::TPen pen = item->Pen();
    pen.Color = FCurrentBrush.Brush.Color;
    item->SetPen(pen);
  }
  const double xScale = FStretchX > 0 ? 1.0 : ResolutionX();
  const double yScale = FStretchY > 0 ? 1.0 : ResolutionY();
  item->SetPoints({{s.Left * xScale + FStartX, s.Top * yScale + FStartY},
                   {s.Right * xScale + FStartX, s.Bottom * yScale + FStartY}});
  AddDocumentItem(std::move(item));
  FJustProcessedStretchBltShape = false;
}

}  // namespace de
