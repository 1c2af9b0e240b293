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
  std::string Info(Dib.InfoHeader);
  Info[0] = 40;
  Info[1] = Info[2] = Info[3] = 0;
  for (int I = 0; I < 4; ++I) Info[8 + I] = static_cast<char>((static_cast<uint32_t>(Dib.Height) >> (8 * I)) & 0xFF);
  const auto Head = static_cast<uint32_t>(14 + Info.size() + Dib.ColorTable.size());
  std::string File = "BM";
  platform::AppendLE32(File, Head + static_cast<uint32_t>(Dib.Bits.size()));
  platform::AppendLE32(File, 0);
  platform::AppendLE32(File, Head);
  File += Info;
  File.append(Dib.ColorTable);
  File.append(Dib.Bits);
  return File;
}

bool LoadDib(const TEmfDib& Dib, Bitmap& Result) {
  std::string Error;
  return Result.LoadFromBMP(BuildBitmapStream(Dib), Error);
}

// A 24-bit bitmap of Width x Height, white.
bool NewWhiteBitmap(int32_t Width, int32_t Height, Bitmap& Result) {
  std::string Error;
  if (!Result.SetSize(Width, Height, platform::TPixelFormat::pf24bit, Error)) return false;
  for (int32_t Y = 0; Y < Height; ++Y) std::fill_n(Result.ScanLine(Y), Result.Stride(), uint8_t{0xFF});
  return true;
}

// One colour channel through a ternary raster operation: each set bit i of
// the operation's index byte keeps the combination i = 4P + 2S + D.
uint8_t RasterChannel(uint8_t Op, uint8_t P, uint8_t S, uint8_t D) {
  uint8_t Out = 0;
  for (int I = 0; I < 8; ++I) {
    if (!((Op >> I) & 1)) continue;
    const uint8_t p = (I & 4) ? P : static_cast<uint8_t>(~P);
    const uint8_t s = (I & 2) ? S : static_cast<uint8_t>(~S);
    const uint8_t d = (I & 1) ? D : static_cast<uint8_t>(~D);
    Out |= static_cast<uint8_t>(p & s & d);
  }
  return Out;
}

// Source drawn onto Dest at (0, 0) with the raster operation Rop, the
// pattern being the colour Pattern.
void DrawWithRop(const Bitmap& Source, Bitmap& Dest, uint32_t Rop, TColor Pattern) {
  const auto Op = static_cast<uint8_t>((Rop >> 16) & 0xFF);
  const int32_t W = std::min(Source.Width(), Dest.Width());
  const int32_t H = std::min(Source.Height(), Dest.Height());
  for (int32_t Y = 0; Y < H; ++Y) {
    for (int32_t X = 0; X < W; ++X) {
      const TColor S = Source.Pixel(X, Y);
      const TColor D = Dest.Pixel(X, Y);
      Dest.SetPixel(
          X, Y,
          platform::RGB(
              RasterChannel(Op, platform::GetRValue(Pattern), platform::GetRValue(S), platform::GetRValue(D)),
              RasterChannel(Op, platform::GetGValue(Pattern), platform::GetGValue(S), platform::GetGValue(D)),
              RasterChannel(Op, platform::GetBValue(Pattern), platform::GetBValue(S), platform::GetBValue(D))));
    }
  }
}

// A 24-bit copy of Source.
bool CopyTo24(const Bitmap& Source, Bitmap& Result) {
  if (!NewWhiteBitmap(Source.Width(), Source.Height(), Result)) return false;
  for (int32_t Y = 0; Y < Source.Height(); ++Y)
    for (int32_t X = 0; X < Source.Width(); ++X) Result.SetPixel(X, Y, Source.Pixel(X, Y));
  return true;
}

std::unique_ptr<platform::Graphic> ToGraphic(const Bitmap& Picture) {
  auto G = std::make_unique<platform::Graphic>();
  std::string Error;
  if (!G->LoadFromBytes(Picture.SaveToBMP(), Error)) return nullptr;
  return G;
}

bool FromGraphic(const platform::Graphic* G, Bitmap& Result) {
  std::string Error;
  return G != nullptr && G->Format() == platform::TGraphicFormat::gfBMP && Result.LoadFromBMP(G->Bytes(), Error);
}

using TTransfer = TdeBlockTransfer;

// A 32-bit picture whose colours are premultiplied by its alpha, as it shows
// on white.
bool AlphaPictureOnWhite(const TEmfDib& Dib, Bitmap& Result) {
  const int32_t W = Dib.Width, H = Dib.Height < 0 ? -Dib.Height : Dib.Height;
  if (Dib.BitCount != 32 || W <= 0 || H <= 0 || Dib.Bits.size() / 4 / static_cast<size_t>(W) < static_cast<size_t>(H))
    return false;
  std::string Error;
  if (!platform::CheckBitmapSize(W, H, Error) || !NewWhiteBitmap(W, H, Result)) return false;
  const auto On = [](char Channel, uint8_t Alpha) {
    return static_cast<uint8_t>(std::min(255, static_cast<uint8_t>(Channel) + 255 - Alpha));
  };
  for (int32_t Row = 0; Row < H; ++Row) {
    const char* P = Dib.Bits.data() + static_cast<size_t>(Row) * static_cast<size_t>(W) * 4;
    const int32_t Y = Dib.Height < 0 ? Row : H - 1 - Row;
    for (int32_t X = 0; X < W; ++X, P += 4) {
      const auto A = static_cast<uint8_t>(P[3]);
      Result.SetPixel(X, Y, platform::RGB(On(P[2], A), On(P[1], A), On(P[0], A)));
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
  auto Item = std::make_unique<TdeImageItem>();
  Item->Settings().Assign(FEngine.ImageSettings());
  if (!Item->Settings().AutoSize) Item->Settings().Stretch = true;
  FEngine.ImageResources().push_back(nullptr);
  Item->SetIndexNo(static_cast<int32_t>(FEngine.ImageResources().size()) - 1);
  return Item;
}

void TdeMetafileProcessor::CreatePatternBrush(const TEmfRecord& R) {
  uint32_t Index = 0, OffBmi = 0, CbBmi = 0, OffBits = 0, CbBits = 0;
  if (!R.U32(8, Index) || !R.U32(16, OffBmi) || !R.U32(20, CbBmi) || !R.U32(24, OffBits) || !R.U32(28, CbBits)) return;
  TEmfDib Dib;
  auto Pattern = std::make_shared<Bitmap>();
  if (CbBmi == 0 || CbBits == 0 || !ReadEmfDib(R, OffBmi, CbBmi, OffBits, CbBits, Dib) || !LoadDib(Dib, *Pattern))
    return;
  PlaceObject(Index, TdeGDIOBJType::goBrush).FBrush.Pattern = std::move(Pattern);
}

// A picture with alpha of its own is laid on white and placed as a stretched
// transfer onto the same record fields; a blend of one constant alpha (a
// translucent fill) has no picture to show and is left out.
void TdeMetafileProcessor::AlphaBlend(const TEmfRecord& R) {
  uint8_t AlphaFormat = 0;
  TTransfer T;
  if (!FProcessImage || !R.U8(43, AlphaFormat) || AlphaFormat != kAcSrcAlpha || !ReadTransfer(R, T)) return;
  TEmfDib Dib;
  Bitmap Picture;
  if (T.CbBmi == 0 || T.CbBits == 0 || !ReadEmfDib(R, T.OffBmi, T.CbBmi, T.OffBits, T.CbBits, Dib) ||
      !AlphaPictureOnWhite(Dib, Picture))
    return;
  PlacePicture(R, T, Picture);
}

void TdeMetafileProcessor::BlockTransfer(const TEmfRecord& R) {
  using namespace platform;
  TTransfer T;
  if (!ReadTransfer(R, T)) return;
  if (T.CbBmi == 0 || T.CbBits == 0) {
    if (R.Type() == EMR_BITBLT) return BitBltWithoutBitmap(R, T.Rop);
    return TransferWithoutBitmap(R);
  }
  if (R.Type() != EMR_BITBLT && !FProcessImage) return;
  TEmfDib Dib;
  Bitmap Picture;
  if (!ReadEmfDib(R, T.OffBmi, T.CbBmi, T.OffBits, T.CbBits, Dib) || !LoadDib(Dib, Picture)) return;
  PlacePicture(R, T, Picture);
}

void TdeMetafileProcessor::PlacePicture(const TEmfRecord& R, const TTransfer& T, const Bitmap& Picture) {
  using namespace platform;
  // A blend places its picture as a stretched copy does.
  const uint32_t Type = R.Type() == EMR_ALPHABLEND ? EMR_STRETCHBLT : R.Type();
  const uint32_t Rop = R.Type() == EMR_ALPHABLEND ? kSrcCopy : T.Rop;
  const TdeRect Bounds = MapRect(T.Bounds);
  const TdePoint Dest = MapPoint(T.X, T.Y);
  const TdePoint DestExtent = MapExtent(T.Cx, T.Cy);
  double W = Bounds.Right - Bounds.Left;
  double H = Bounds.Bottom - Bounds.Top;
  if (Type == EMR_STRETCHBLT) {
    W = DestExtent.X;
    H = DestExtent.Y;
  } else if (Type == EMR_STRETCHDIBITS) {
    W = FStretchMode == 4 ? T.Cx : DestExtent.X;
    H = FStretchMode == 4 ? T.Cy : DestExtent.Y;
  }
  // Bounds that hold nothing (a record that gives none) neither size nor
  // clip the picture: its destination does.
  const bool HasBounds = T.Bounds.Right >= T.Bounds.Left && T.Bounds.Bottom >= T.Bounds.Top;
  if (!HasBounds) {
    W = DestExtent.X;
    H = DestExtent.Y;
  }
  auto Item = NewImageItem();
  Item->SetX(Dest.X);
  Item->SetY(Dest.Y);
  Item->SetDisplayRect({Dest.X, Dest.Y, Dest.X + std::fabs(W), Dest.Y + std::fabs(H)});
  const bool TakeClip = Type == EMR_STRETCHDIBITS || FIsClipRect || (Type == EMR_STRETCHBLT && IsClipRectSet());
  if (TakeClip && HasBounds)
    FClipRect = {double(T.Bounds.Left), double(T.Bounds.Top), double(T.Bounds.Right), double(T.Bounds.Bottom)};
  TdeImageSettings& S = Item->Settings();
  if (IsClipRectSet() && HasBounds) {
    // The clip is in device units, which a stretched playback stretches too.
    const TdeRect Clip{FClipRect.Left * DeviceX(), FClipRect.Top * DeviceY(), FClipRect.Right * DeviceX(),
                       FClipRect.Bottom * DeviceY()};
    if (Clip.Left != Dest.X || Clip.Top != Dest.Y) S.Center = true;
    if (Bounds.Left == Clip.Left && Bounds.Top == Clip.Top) {
      Item->SetX(Clip.Left);
      Item->SetY(Clip.Top);
    }
    const double ClipW = Clip.Right - Clip.Left;
    const double ClipH = Clip.Bottom - Clip.Top;
    switch (Type) {
      case EMR_BITBLT: FClipRect = {}; break;
      case EMR_STRETCHBLT:
        W = int64_t{T.SrcCx} * T.Cx < 0 ? -ClipW : ClipW;
        H = int64_t{T.SrcCy} * T.Cy < 0 ? -ClipH : ClipH;
        break;
      case EMR_MASKBLT:
        W = ClipW;
        H = ClipH;
        FClipRect = {};
        break;
      default:
        W = (FClipRect.Right - FClipRect.Left) * ResolutionX();
        H = (FClipRect.Bottom - FClipRect.Top) * (FStretchX > 0 ? ResolutionY() : ResolutionX());
        break;
    }
  } else if (Type == EMR_BITBLT || Type == EMR_MASKBLT) {
    if (DestExtent.X != W || DestExtent.Y != H) S.Stretch = true;
    if (Type == EMR_MASKBLT && HasBounds) {
      Item->SetX(Bounds.Left);
      Item->SetY(Bounds.Top);
    }
  } else {
    S.Stretch = true;
  }
  Item->SetWidth(W);
  Item->SetHeight(H);
  Item->SetX(Item->X() + FStartX);
  Item->SetY(Item->Y() + FStartY);
  if (Type == EMR_BITBLT) return PlaceDirect(std::move(Item), Picture);
  PlaceMerged(std::move(Item), Picture, Rop);
}

void TdeMetafileProcessor::PlaceDirect(std::unique_ptr<TdeImageItem> Item, const Bitmap& Picture) {
  FEngine.ImageResources()[static_cast<size_t>(Item->IndexNo())] = ToGraphic(Picture);
  AddDocumentItem(std::move(Item));
}

int32_t TdeMetafileProcessor::FindMatchingImage(double X, double Y, double Right, double Bottom) const {
  const TdeItemList* List = FEngine.CurrentDocumentItemList();
  if (List == nullptr || List->empty()) return -1;
  const auto* Last = dynamic_cast<const TdeImageItem*>(List->back().get());
  if (Last == nullptr || Last->X() != X || Last->Y() != Y || Last->Width() != std::nearbyint(Right - X) ||
      Last->Height() != std::nearbyint(Bottom - Y))
    return -1;
  return Last->IndexNo();
}

// Transfers onto the same place combine on the picture kept decoded in
// FMerged, written to its resource once the transfers end (FlushMergedPicture),
// so that many small transfers onto a large picture cost what they carry.
void TdeMetafileProcessor::PlaceMerged(std::unique_ptr<TdeImageItem> Item, const Bitmap& Picture, uint32_t Rop) {
  auto& Resources = FEngine.ImageResources();
  const int32_t Match = FindMatchingImage(Item->X(), Item->Y(), Item->X() + Item->Width(), Item->Y() + Item->Height());
  const int32_t Target = Match >= 0 ? Match : Item->IndexNo();
  const auto GiveBack = [&] {
    if (Item->IndexNo() == static_cast<int32_t>(Resources.size()) - 1) Resources.pop_back();
  };
  if (Target != FMerged.Index) {
    FlushMergedPicture();
    Bitmap Existing;
    const bool Exists = static_cast<size_t>(Target) < Resources.size() &&
                        FromGraphic(Resources[static_cast<size_t>(Target)].get(), Existing);
    if (!(Exists ? CopyTo24(Existing, FMerged.Picture)
                 : NewWhiteBitmap(Picture.Width(), Picture.Height(), FMerged.Picture))) {
      FMerged = TdeMergedPicture();
      return GiveBack();
    }
    FMerged.Index = Target;
    // A picture made new here belongs to the new item, which is listed.
    if (!Exists) {
      DrawWithRop(Picture, FMerged.Picture, Rop, FCurrentBrush.Brush.Color);
      return AddDocumentItem(std::move(Item));
    }
  }
  DrawWithRop(Picture, FMerged.Picture, Rop, FCurrentBrush.Brush.Color);
  // The item merged into the earlier picture gives back the entry it reserved.
  GiveBack();
}

void TdeMetafileProcessor::FlushMergedPicture() {
  auto& Resources = FEngine.ImageResources();
  if (FMerged.Index >= 0 && static_cast<size_t>(FMerged.Index) < Resources.size())
    Resources[static_cast<size_t>(FMerged.Index)] = ToGraphic(FMerged.Picture);
  FMerged = TdeMergedPicture();
}

void TdeMetafileProcessor::SetDIBitsToDevice(const TEmfRecord& R) {
  TEmfRect B;
  uint32_t OffBmi = 0, CbBmi = 0, OffBits = 0, CbBits = 0, StartScan = 0;
  int32_t SrcCy = 0;
  if (!ReadEmfRect(R, 8, B) || !R.I32(44, SrcCy) || !R.U32(48, OffBmi) || !R.U32(52, CbBmi) || !R.U32(56, OffBits) ||
      !R.U32(60, CbBits) || !R.U32(68, StartScan))
    return;
  if (CbBmi == 0 || CbBits == 0) return TransferWithoutBitmap(R);
  if (!FProcessImage) return;
  TEmfDib Dib;
  Bitmap Band;
  if (!ReadEmfDib(R, OffBmi, CbBmi, OffBits, CbBits, Dib, SrcCy) || !LoadDib(Dib, Band)) return;
  if (StartScan == 0) {
    const TdeRect M = MapRect(B);
    auto Item = NewImageItem();
    Item->SetX(M.Left + FStartX);
    Item->SetY(M.Top + FStartY);
    Item->SetWidth(M.Right - M.Left);
    Item->SetHeight(M.Bottom - M.Top);
    Item->SetDisplayRect({Item->X(), Item->Y(), Item->X() + Item->Width(), Item->Y() + Item->Height()});
    AddDocumentItem(std::move(Item));
  }
  AppendScanBand(Band);
}

// The band goes below the picture of the last item. Bands are gathered as
// pixels and the picture written once they end (FlushScanBands), so that a
// picture sent in many bands costs what its pixels cost, not that times the
// band count.
void TdeMetafileProcessor::AppendScanBand(const Bitmap& Band) {
  TdeItemList* List = FEngine.CurrentDocumentItemList();
  if (List == nullptr || List->empty()) return;
  auto* Last = dynamic_cast<TdeImageItem*>(List->back().get());
  auto& Resources = FEngine.ImageResources();
  if (Last == nullptr || Last->IndexNo() < 0 || static_cast<size_t>(Last->IndexNo()) >= Resources.size()) return;
  if (FBands.Index != Last->IndexNo() || FBands.Width != Band.Width()) {
    FlushScanBands();
    Bitmap Previous;
    FBands.Index = Last->IndexNo();
    FBands.Width = Band.Width();
    if (FromGraphic(Resources[static_cast<size_t>(FBands.Index)].get(), Previous) && Previous.Height() != 0) {
      FBands.Pixels.assign(static_cast<size_t>(Band.Width()) * static_cast<size_t>(Previous.Height()),
                           platform::clWhite);
      for (int32_t Y = 0; Y < Previous.Height(); ++Y)
        for (int32_t X = 0; X < std::min(Previous.Width(), Band.Width()); ++X)
          FBands.Pixels[static_cast<size_t>(Y) * static_cast<size_t>(Band.Width()) + static_cast<size_t>(X)] =
              Previous.Pixel(X, Y);
      FBands.Rows = Previous.Height();
    }
  }
  const int32_t H0 = FBands.Rows;
  std::string Error;
  if (!platform::CheckBitmapSize(Band.Width(), int64_t{H0} + Band.Height(), Error)) return;
  FBands.Pixels.reserve(FBands.Pixels.size() + static_cast<size_t>(Band.Width()) * static_cast<size_t>(Band.Height()));
  for (int32_t Y = 0; Y < Band.Height(); ++Y)
    for (int32_t X = 0; X < Band.Width(); ++X) FBands.Pixels.push_back(Band.Pixel(X, Y));
  FBands.Rows += Band.Height();
  if (H0 != 0) Last->SetHeight(FBands.Rows);
}

void TdeMetafileProcessor::FlushScanBands() {
  if (FBands.Index < 0) return;
  Bitmap Joined;
  if (NewWhiteBitmap(FBands.Width, FBands.Rows, Joined)) {
    size_t At = 0;
    for (int32_t Y = 0; Y < FBands.Rows; ++Y)
      for (int32_t X = 0; X < FBands.Width; ++X) Joined.SetPixel(X, Y, FBands.Pixels[At++]);
    auto& Resources = FEngine.ImageResources();
    if (static_cast<size_t>(FBands.Index) < Resources.size())
      Resources[static_cast<size_t>(FBands.Index)] = ToGraphic(Joined);
  }
  FBands = TdeScanBands();
}

void TdeMetafileProcessor::BitBltWithoutBitmap(const TEmfRecord& R, uint32_t Rop) {
  if (!FProcessShape ||
      std::find(std::begin(kNamedBitBltRops), std::end(kNamedBitBltRops), Rop) == std::end(kNamedBitBltRops))
    return;
  int32_t X = 0, Y = 0, Cx = 0, Cy = 0;
  if (!R.I32(24, X) || !R.I32(28, Y) || !R.I32(32, Cx) || !R.I32(36, Cy)) return;
  TdePoint P1 = MapPoint(X, Y);
  TdePoint P2 = MapPoint(double(X) + Cx, double(Y) + Cy);
  P1 = {P1.X + FStartX, P1.Y + FStartY};
  P2 = {P2.X + FStartX, P2.Y + FStartY};
  auto Item = NewShape(TdeShapeType::stRectangle);
  platform::TPen Pen = Item->Pen();
  Pen.Style = platform::TPenStyle::psClear;
  Item->SetPen(Pen);
  if (FBKMode == 1 && FCurrentBrush.Pattern) {
    platform::TBrush Brush = FCurrentBrush.Brush;
    Brush.Color = FTextColor;
    Item->SetBrush(Brush);
  }
  Item->SetPoints({P1, P2});
  AddDocumentItem(std::move(Item));
  if (FCurrentBrush.Pattern) TileRectangle(P1, P2, FCurrentBrush.Pattern);
}

void TdeMetafileProcessor::TileRectangle(const TdePoint& P1, const TdePoint& P2,
                                         const std::shared_ptr<const Bitmap>& Pattern) {
  const auto Round = [](double V) {
    const double R = std::nearbyint(V);
    return std::isfinite(R) && std::fabs(R) < 2147483647.0 ? static_cast<int32_t>(R) : 0;
  };
  auto Clip = std::make_unique<TdeClipItem>();
  Clip->SetRects(1);
  Clip->ClipRects()[0] = TRect{Round(P1.X), Round(P1.Y), Round(P2.X), Round(P2.Y)};
  Clip->SetMode(1);
  AddDocumentItem(std::move(Clip));
  auto& Resources = FEngine.ImageResources();
  const auto Known = FPatternResources.find(Pattern);
  int32_t g = Known != FPatternResources.end() ? Known->second : -1;
  if (g < 0) {
    Resources.push_back(ToGraphic(*Pattern));
    g = static_cast<int32_t>(Resources.size()) - 1;
    FPatternResources.emplace(Pattern, g);
  }
  const double w = Pattern->Width() * DeviceX();
  const double h = Pattern->Height() * DeviceY();
  double x = P1.X;
  double y = P1.Y;
  for (int32_t Tiles = 0; P2.X > x && P2.Y > y && Tiles < kMaxTiles && FTilesLeft > 0; ++Tiles, --FTilesLeft) {
    auto Tile = NewImageItem();
    Tile->SetIndexNo(g);
    Tile->SetWidth(w);
    Tile->SetHeight(h);
    Tile->Settings().Stretch = true;
    if (FBKMode == 1) Tile->Settings().Transparent = true;
    Tile->SetX(x);
    Tile->SetY(y);
    Tile->SetDisplayRect({x, y, x + w, y + h});
    AddDocumentItem(std::move(Tile));
    if (P2.X - x >= w) {
      x += w;
    } else {
      const bool LastColumn = P2.Y - y < h;
      y += h;
      if (LastColumn) x += w;
    }
  }
  AddRestoreClip();
}

void TdeMetafileProcessor::TransferWithoutBitmap(const TEmfRecord& R) {
  TEmfRect B;
  if (!ReadEmfRect(R, 8, B)) return;
  FStretchBltRect = R.Type() == platform::EMR_STRETCHBLT
                        ? TdeRect{double(B.Left), double(B.Top), double(B.Right), double(B.Bottom)}
                        : MapRect(B);
  // A stretched playback takes the rectangle to the page once, here.
  if (FStretchX > 0 && R.Type() == platform::EMR_STRETCHBLT)
    FStretchBltRect = {B.Left * FStretchX, B.Top * FStretchY, B.Right * FStretchX, B.Bottom * FStretchY};
  const TdeItemList* Texts = *FPTextList;
  if (FProcessText && Texts != nullptr && !Texts->empty()) {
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
  const TdeRect& S = FStretchBltRect;
  std::unique_ptr<TdeShapeItem> Item;
  if (S.Left != S.Right && S.Top != S.Bottom) {
    Item = NewShape(TdeShapeType::stRectangle);
    platform::TPen Pen = Item->Pen();
    if (FBKMode == 2) {
      Pen.Color = FBKColor;
    } else {
      Item->SetBrush(FCurrentBrush.Brush);
      Pen.Style = platform::TPenStyle::psClear;
    }
    if (FROP2 == 13) Pen.Color = Item->Brush()->Color;
    Item->SetPen(Pen);
  } else {
    Item = NewShape(TdeShapeType::stLine);
    platform::TPen Pen = Item->Pen();
    Pen.Color = FCurrentBrush.Brush.Color;
    Item->SetPen(Pen);
  }
  const double XScale = FStretchX > 0 ? 1.0 : ResolutionX();
  const double YScale = FStretchY > 0 ? 1.0 : ResolutionY();
  Item->SetPoints({{S.Left * XScale + FStartX, S.Top * YScale + FStartY},
                   {S.Right * XScale + FStartX, S.Bottom * YScale + FStartY}});
  AddDocumentItem(std::move(Item));
  FJustProcessedStretchBltShape = false;
}

}  // namespace de
