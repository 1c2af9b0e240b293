#include "docengine/image_conversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "docengine/document_engine.h"
#include "docengine/flate_filter.h"
#include "docengine/items.h"
#include "docengine/metafile_picture.h"
#include "docengine/utilities.h"
#include "platform/drawing/gdi.h"
#include "platform/drawing/gdiplus.h"

namespace de {

namespace {

using platform::GdipStatus;

constexpr size_t kIDATChunkSize = 10240;
constexpr const char* kUnknownGraphicsFormat = "Unknown Graphics format";
constexpr const char* kCannotDraw = "The picture cannot be drawn";
constexpr const char* kCannotEncode = "The picture cannot be encoded";

int32_t RoundEven(double Value) { return static_cast<int32_t>(std::nearbyint(Value)); }

struct ImageDisposer {
  void operator()(platform::GdiPlusImage* Image) const { platform::GdipDisposeImage(Image); }
};
using ImagePtr = std::unique_ptr<platform::GdiPlusImage, ImageDisposer>;

struct GraphicsDeleter {
  void operator()(platform::GdiPlusGraphics* Graphics) const { platform::GdipDeleteGraphics(Graphics); }
};
using GraphicsPtr = std::unique_ptr<platform::GdiPlusGraphics, GraphicsDeleter>;

// Makes an empty bitmap of Width x Height that every pixel can be written to.
platform::Bitmap NewBitmap(int32_t Width, int32_t Height, platform::TPixelFormat Format) {
  platform::Bitmap Result;
  std::string Error;
  const platform::TPixelFormat Writable = Format == platform::TPixelFormat::pf32bit ? platform::TPixelFormat::pf32bit
                                                                                    : platform::TPixelFormat::pf24bit;
  if (!Result.SetSize(Width, Height, Writable, Error)) throw EUnsupportedGraphics(Error);
  return Result;
}

// The decoded picture of an encoded graphic.
ImagePtr LoadGraphic(const platform::Graphic& G) {
  platform::GdiPlusImage* Image = nullptr;
  if (platform::GdipLoadImageFromGraphic(G, &Image) != GdipStatus::Ok)
    throw EUnsupportedGraphics(kUnknownGraphicsFormat);
  return ImagePtr(Image);
}

// A new bitmap of Width x Height in Background, with Draw's drawing on it.
// Pictures are resampled smoothly when scaled; pixel edges lie on whole
// coordinates, so that a picture drawn unscaled at a whole position keeps its
// pixels exactly. Transparent parts of a picture show the background.
template <class F>
std::unique_ptr<platform::Bitmap> PaintBitmap(int32_t Width, int32_t Height, platform::TPixelFormat Format,
                                              platform::TColor Background, F&& Draw) {
  auto Result = std::make_unique<platform::Bitmap>(NewBitmap(Width, Height, Format));
  platform::TCanvas Canvas(*Result);
  platform::GdiPlusGraphics* Handle = nullptr;
  if (platform::GdipCreateFromHDC(Canvas.Handle(), &Handle) != GdipStatus::Ok) throw EUnsupportedGraphics(kCannotDraw);
  GraphicsPtr Graphics(Handle);
  platform::GdipSetPixelOffsetMode(Handle, platform::GdipPixelOffsetMode::Half);
  platform::GdipSetInterpolationMode(Handle, platform::GdipInterpolationMode::HighQualityBicubic);
  using platform::GdipARGB;
  const GdipARGB Opaque = 0xFF000000u | static_cast<GdipARGB>(platform::GetRValue(Background)) << 16 |
                          static_cast<GdipARGB>(platform::GetGValue(Background)) << 8 | platform::GetBValue(Background);
  if (platform::GdipGraphicsClear(Handle, Opaque) != GdipStatus::Ok || Draw(Handle) != GdipStatus::Ok)
    throw EUnsupportedGraphics(kCannotDraw);
  // Deleting the graphics object writes its drawing into the bitmap.
  Graphics.reset();
  return Result;
}

// The picture laid over a fill of Color as the source-AND copy mode combines
// them, every pixel ANDed with Color, and marked transparent in Color: with
// the usual white fill the picture stays as it is and its white parts let
// what lies below show.
void MakeTransparent(platform::Bitmap& Bitmap, platform::TColor Color) {
  Color &= 0xFFFFFFu;
  const int Bits = Bitmap.BitsPerPixel();
  if (Color == platform::clWhite) {
    // ANDing with white changes nothing.
  } else if (Bits == 24 || Bits == 32) {
    for (int32_t Y = 0; Y < Bitmap.Height(); ++Y)
      for (int32_t X = 0; X < Bitmap.Width(); ++X)
        Bitmap.SetPixel(X, Y, Bitmap.Pixel(X, Y) & Color, Bitmap.Alpha(X, Y));
  } else {
    for (platform::TColor& Entry : Bitmap.Palette) Entry &= Color;
  }
  Bitmap.Transparent = true;
  Bitmap.TransparentColor = Color;
}

std::array<uint32_t, 256> MakeCRCTable() {
  std::array<uint32_t, 256> Table{};
  for (uint32_t N = 0; N < 256; ++N) {
    uint32_t C = N;
    for (int K = 0; K < 8; ++K) C = (C & 1) ? 0xEDB88320u ^ (C >> 1) : C >> 1;
    Table[N] = C;
  }
  return Table;
}

void WriteChunk(TdeExtMemStream& Out, const std::array<uint32_t, 256>& Table, const std::string& Type,
                const std::string& Data) {
  Out.WriteULong(static_cast<uint32_t>(Data.size()));
  uint32_t CRC = 0xFFFFFFFFu;
  for (const std::string* Part : {&Type, &Data})
    for (const char Byte : *Part) CRC = Table[(CRC ^ static_cast<uint8_t>(Byte)) & 0xFF] ^ (CRC >> 8);
  Out.platform::TStream::WriteString(Type);
  Out.platform::TStream::WriteString(Data);
  Out.WriteULong(CRC ^ 0xFFFFFFFFu);
}

void AppendBigEndian(std::string& Out, uint32_t Value, int Bytes) {
  for (int I = Bytes - 1; I >= 0; --I) Out += static_cast<char>((Value >> (8 * I)) & 0xFF);
}

// Row Y of Bitmap as red, green, blue bytes; 24 and 32 bits are read from
// the row itself, other formats pixel by pixel through their palettes.
void AppendRGBRow(std::string& Out, const platform::Bitmap& Bitmap, int32_t Y) {
  const int Bits = Bitmap.BitsPerPixel();
  if (Bits == 24 || Bits == 32) {
    const uint8_t* In = Bitmap.ScanLine(Y);
    const size_t Step = static_cast<size_t>(Bits / 8);
    for (int32_t X = 0; X < Bitmap.Width(); ++X, In += Step) {
      const char Pixel[3] = {static_cast<char>(In[2]), static_cast<char>(In[1]), static_cast<char>(In[0])};
      Out.append(Pixel, 3);
    }
    return;
  }
  for (int32_t X = 0; X < Bitmap.Width(); ++X) {
    const platform::TColor C = Bitmap.Pixel(X, Y);
    const char Pixel[3] = {static_cast<char>(C & 0xFF), static_cast<char>((C >> 8) & 0xFF),
                           static_cast<char>((C >> 16) & 0xFF)};
    Out.append(Pixel, 3);
  }
}

}  // namespace

std::unique_ptr<platform::TMemoryStream> TdeImageConversion::BitmapToJPEGStream(platform::Bitmap& Bitmap,
                                                                                int32_t Quality) {
  if (Bitmap.Height() == 1) {
    platform::Bitmap Taller = NewBitmap(Bitmap.Width(), 2, Bitmap.PixelFormat());
    for (int32_t X = 0; X < Bitmap.Width(); ++X) {
      Taller.SetPixel(X, 0, Bitmap.Pixel(X, 0));
      Taller.SetPixel(X, 1, Bitmap.Pixel(X, 0));
    }
    Bitmap = std::move(Taller);
  }
  return JPEGStreamOf(Bitmap, Quality);
}

std::unique_ptr<platform::TMemoryStream> TdeImageConversion::JPEGStreamOf(const platform::Bitmap& Bitmap,
                                                                          int32_t Quality) {
  std::string Bytes;
  if (!platform::SaveBitmapAsJPEG(Bitmap, static_cast<uint32_t>(std::max(Quality, 0)), Bytes))
    throw EUnsupportedGraphics(kCannotEncode);
  auto Result = std::make_unique<platform::TMemoryStream>();
  Result->LoadFromString(std::move(Bytes));
  Result->Seek(0, platform::TSeekOrigin::soEnd);
  return Result;
}

std::unique_ptr<TdeExtMemStream> TdeImageConversion::BitmapToPNGStream(const platform::Bitmap& Bitmap,
                                                                       platform::TColor TransparentColor) {
  const std::array<uint32_t, 256> Table = MakeCRCTable();
  auto Out = std::make_unique<TdeExtMemStream>();
  Out->platform::TStream::WriteString(std::string("\x89PNG\r\n\x1a\n", 8));
  std::string Header;
  AppendBigEndian(Header, static_cast<uint32_t>(Bitmap.Width()), 4);
  AppendBigEndian(Header, static_cast<uint32_t>(Bitmap.Height()), 4);
  Header += std::string("\x08\x02\x00\x00\x00", 5);
  WriteChunk(*Out, Table, "IHDR", Header);
  std::string Transparent;
  for (int Shift : {0, 8, 16}) AppendBigEndian(Transparent, (TransparentColor >> Shift) & 0xFF, 2);
  WriteChunk(*Out, Table, "tRNS", Transparent);
  std::string Raw;
  Raw.reserve(static_cast<size_t>(Bitmap.Height()) * (1 + 3 * static_cast<size_t>(Bitmap.Width())));
  for (int32_t Y = 0; Y < Bitmap.Height(); ++Y) {
    Raw += '\0';
    AppendRGBRow(Raw, Bitmap, Y);
  }
  const std::string Compressed = TdeFlateFilter().Encode(Raw, TCompressionLevel::clMax);
  for (size_t At = 0;; At += kIDATChunkSize) {
    const size_t Size = std::min(kIDATChunkSize, Compressed.size() - At);
    WriteChunk(*Out, Table, "IDAT", Compressed.substr(At, Size));
    if (Size < kIDATChunkSize) break;
  }
  WriteChunk(*Out, Table, "IEND", "");
  return Out;
}

std::unique_ptr<platform::TMetafile> TdeImageConversion::ImageItemToMetafile(const TdeImageItem& Item) const {
  auto Result = std::make_unique<platform::TMetafile>();
  const platform::Graphic* G = FEngine.ImageResource(Item.IndexNo());
  // A metafile keeps its drawing; the picture keywords scale it to the item.
  if (G != nullptr && G->Format() == platform::TGraphicFormat::gfEMF) {
    Result->SetData(G->Bytes());
    Result->SetWidth(G->Width());
    Result->SetHeight(G->Height());
    return Result;
  }
  const std::unique_ptr<platform::Bitmap> Picture = ImageItemToBitmap(Item);
  Result->SetData(BitmapToEMF(*Picture));
  Result->SetWidth(Picture->Width());
  Result->SetHeight(Picture->Height());
  return Result;
}

std::unique_ptr<platform::Bitmap> TdeImageConversion::ImageItemToBitmap(const TdeImageItem& Item) const {
  std::unique_ptr<platform::Bitmap> Result = PlaceOnBitmap(Item);
  if (Item.Settings().Transparent) MakeTransparent(*Result, Item.Brush().Color);
  return Result;
}

std::shared_ptr<const platform::Bitmap> TdeImageConversion::ImageItemPixels(const TdeImageItem& Item) const {
  // A transparent item's bitmap is changed once placed: it is made anew.
  if (Item.Settings().Transparent) return ImageItemToBitmap(Item);
  std::shared_ptr<const platform::Bitmap> Held;
  std::unique_ptr<platform::Bitmap> Made = PlaceOnBitmap(Item, &Held);
  if (Held) return Held;
  return Made;
}

std::unique_ptr<platform::Bitmap> TdeImageConversion::GraphicToBitmap(const platform::Graphic& G) {
  const ImagePtr Picture = LoadGraphic(G);
  uint32_t Width = 0, Height = 0;
  platform::GdipGetImageWidth(Picture.get(), &Width);
  platform::GdipGetImageHeight(Picture.get(), &Height);
  auto Result = PaintBitmap(static_cast<int32_t>(Width), static_cast<int32_t>(Height), platform::TPixelFormat::pf24bit,
                            platform::clWhite, [&](platform::GdiPlusGraphics* To) {
                              return platform::GdipDrawImageI(To, Picture.get(), 0, 0);
                            });
  Result->Transparent = true;
  Result->TransparentColor = platform::clWhite;
  return Result;
}

std::unique_ptr<platform::Bitmap> TdeImageConversion::PlaceOnBitmap(
    const TdeImageItem& Item, std::shared_ptr<const platform::Bitmap>* Shared) const {
  const platform::Graphic* G = FEngine.ImageResource(Item.IndexNo());
  if (G == nullptr) throw EUnsupportedGraphics(kUnknownGraphicsFormat);
  // A picture held as opaque pixels is decoded only when it is to be drawn.
  const bool Held = platform::HoldsOpaquePicture(*G);
  ImagePtr Picture = Held ? nullptr : LoadGraphic(*G);
  int32_t gw = G->Width(), gh = G->Height();
  if (!Held) {
    uint32_t PictureWidth = 0, PictureHeight = 0;
    platform::GdipGetImageWidth(Picture.get(), &PictureWidth);
    platform::GdipGetImageHeight(Picture.get(), &PictureHeight);
    gw = static_cast<int32_t>(PictureWidth);
    gh = static_cast<int32_t>(PictureHeight);
  }
  auto Image = [&] {
    if (!Picture) Picture = LoadGraphic(*G);
    return Picture.get();
  };
  const TdeImageSettings& S = Item.Settings();
  // A picture is never smaller than one pixel, whatever its item says.
  const int32_t W = std::max(1, RoundEven(Item.Width()));
  const int32_t H = std::max(1, RoundEven(Item.Height()));
  const TdeRect& D = Item.DisplayRect();
  const double dw = D.Right - D.Left;
  const double dh = D.Bottom - D.Top;
  const bool FormatStretches = FEngine.Capabilities().Contains(TdeCapabilityKind::ckImageStretch);
  const bool FormatFrames = FEngine.Capabilities().Contains(TdeCapabilityKind::ckImageFrame);

  // A picture drawn on a bitmap of its own size, neither moved nor scaled,
  // with nothing of the background showing through, is its own bitmap:
  // painting it would only copy its pixels.
  auto AsItIs = [&](int32_t Width, int32_t Height, int32_t X, int32_t Y) {
    auto Same = std::make_unique<platform::Bitmap>();
    if (Width != gw || Height != gh || X != 0 || Y != 0 || S.ImagePixelFormat == platform::TPixelFormat::pf32bit) {
      Same.reset();
    } else if (Held && Shared != nullptr && (*Shared = platform::SharedOpaquePixels(*G)) != nullptr) {
      // The picture itself goes out; the empty bitmap only ends the placing.
    } else if (!(Held ? platform::OpaqueGraphicPixels(*G, *Same) : platform::OpaqueImagePixels(Image(), *Same))) {
      Same.reset();
    }
    return Same;
  };
  auto Stretched = [&](int32_t Width, int32_t Height) {
    if (auto Same = AsItIs(Width, Height, 0, 0)) return Same;
    return PaintBitmap(Width, Height, S.ImagePixelFormat, Item.Brush().Color, [&](platform::GdiPlusGraphics* To) {
      return platform::GdipDrawImageRectI(To, Image(), 0, 0, Width, Height);
    });
  };
  auto Unscaled = [&](int32_t Width, int32_t Height, int32_t X, int32_t Y) {
    if (auto Same = AsItIs(Width, Height, X, Y)) return Same;
    return PaintBitmap(Width, Height, S.ImagePixelFormat, Item.Brush().Color,
                       [&](platform::GdiPlusGraphics* To) { return platform::GdipDrawImageI(To, Image(), X, Y); });
  };
  const int32_t OffsetX = RoundEven((Item.Width() - gw) / 2);
  const int32_t OffsetY = RoundEven((Item.Height() - gh) / 2);
  if (S.AutoSize || (S.Stretch && !FormatStretches)) return Stretched(W, H);
  if (S.Stretch) return Unscaled(gw, gh, 0, 0);
  if (S.Center && FormatFrames) {
    if (dw > gw && dh > gh) return Unscaled(gw, gh, 0, 0);
    if (dw < gw && dh < gh) return Unscaled(W, H, OffsetX, OffsetY);
    if (dh < gh) return Unscaled(gw, H, 0, OffsetY);
    return Unscaled(W, gh, OffsetX, 0);
  }
  if (S.Center) return Unscaled(W, H, OffsetX, OffsetY);
  if (FormatFrames) return Unscaled(dw < gw ? W : gw, dh < gh ? H : gh, 0, 0);
  return Unscaled(W, H, 0, 0);
}

std::unique_ptr<platform::Bitmap> TdeImageConversion::RotatedTextToBitmap(TdeTextItem& Item) {
  auto Result = std::make_unique<platform::Bitmap>();
  const std::u16string Text = Item.Lines().Count() > 0 ? Item.Lines().Strings(0) : std::u16string();
  const TdeRotatedTextLayout Layout = GetRotatedTextLayout(Item.Font(), Item.RotationAngle(), Text);
  if (Layout.BoundsWidth <= 0 || Layout.BoundsHeight <= 0) return Result;
  double X = Item.X();
  double Y = Item.Y();
  // A run too large to draw is left out rather than ending the whole document.
  if (!CreateRotatedTextBitmap(Text, Item.Font(), Item.RotationAngle(), *Result, Y, X))
    return std::make_unique<platform::Bitmap>();
  Item.SetX(X);
  Item.SetY(Y);
  return Result;
}

}  // namespace de
