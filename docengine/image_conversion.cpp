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
#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/gdi.h"
#include "platform/drawing/gdiplus.h"
#include "platform/drawing/gray_picture.h"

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
  platform::Bitmap result;
  std::string error;
  const platform::TPixelFormat writable = Format == platform::TPixelFormat::pf32bit ? platform::TPixelFormat::pf32bit
                                                                                    : platform::TPixelFormat::pf24bit;
  if (!result.SetSize(Width, Height, writable, error)) throw EUnsupportedGraphics(error);
  return result;
}

// The decoded picture of an encoded graphic.
ImagePtr LoadGraphic(const platform::Graphic& G) {
  platform::GdiPlusImage* image = nullptr;
  if (platform::GdipLoadImageFromGraphic(G, &image) != GdipStatus::Ok)
    throw EUnsupportedGraphics(kUnknownGraphicsFormat);
  return ImagePtr(image);
}

// Pictures are resampled smoothly when scaled; pixel edges lie on whole
// coordinates, so that a picture drawn unscaled at a whole position keeps its
// pixels exactly.
void SetPictureDrawing(platform::GdiPlusGraphics* Handle) {
  platform::GdipSetPixelOffsetMode(Handle, platform::GdipPixelOffsetMode::Half);
  platform::GdipSetInterpolationMode(Handle, platform::GdipInterpolationMode::HighQualityBicubic);
}

// A new bitmap of Width x Height in Background, with Draw's drawing on it.
// Transparent parts of a picture show the background.
template <class F>
std::unique_ptr<platform::Bitmap> PaintBitmap(int32_t Width, int32_t Height, platform::TPixelFormat Format,
                                              platform::TColor Background, F&& Draw) {
  // Drawn in the memory of the result itself: the drawing's pixels beside a
  // bitmap to copy them into would hold the picture twice.
  auto result = std::make_unique<platform::Bitmap>();
  std::string error;
  if (!result->SetSizeToOverwrite(Width, Height, platform::TPixelFormat::pf32bit, error))
    throw EUnsupportedGraphics(error);
  {
    const platform::SurfacePtr surface = platform::SurfaceOnBitmap(*result);
    if (!surface) throw EUnsupportedGraphics(kCannotDraw);
    platform::TCanvas canvas(surface.get());
    platform::GdiPlusGraphics* handle = nullptr;
    if (platform::GdipCreateFromHDC(canvas.Handle(), &handle) != GdipStatus::Ok)
      throw EUnsupportedGraphics(kCannotDraw);
    GraphicsPtr graphics(handle);
    SetPictureDrawing(handle);
    using platform::GdipARGB;
    const GdipARGB opaque = 0xFF000000u | static_cast<GdipARGB>(platform::GetRValue(Background)) << 16 |
                            static_cast<GdipARGB>(platform::GetGValue(Background)) << 8 |
                            platform::GetBValue(Background);
    // The clearing writes every pixel, opaque.
    if (platform::GdipGraphicsClear(handle, opaque) != GdipStatus::Ok || Draw(handle) != GdipStatus::Ok)
      throw EUnsupportedGraphics(kCannotDraw);
    // Deleting the graphics object completes its drawing.
    graphics.reset();
  }
  platform::SurfaceRowsToBitmap(*result, Format == platform::TPixelFormat::pf32bit ? platform::TPixelFormat::pf32bit
                                                                                   : platform::TPixelFormat::pf24bit);
  return result;
}

// PaintBitmap's bitmap of Draw(graphics, picture) for the picture Image()
// gives. A picture of grey indexes (a scanned page), when Gray holds one, is
// painted in its own depth instead: widened, a page scanned at 300 dpi would
// be a surface of 17 MB.
template <class I, class F>
std::unique_ptr<platform::Bitmap> PaintPicture(const platform::Bitmap* Gray, I&& Image, int32_t Width, int32_t Height,
                                               platform::TPixelFormat Format, platform::TColor Background,
                                               const platform::TGrayDrawExtent& Extent, F&& Draw) {
  if (Gray != nullptr && Format != platform::TPixelFormat::pf32bit) {
    auto result = std::make_unique<platform::Bitmap>();
    const auto drawGray = [&](platform::GdiPlusGraphics* To, platform::GdiPlusImage* Picture) {
      SetPictureDrawing(To);
      return Draw(To, Picture);
    };
    if (platform::PaintGrayPicture(*Gray, Width, Height, Background, drawGray, Extent, *result)) return result;
  }
  return PaintBitmap(Width, Height, Format, Background,
                     [&](platform::GdiPlusGraphics* To) { return Draw(To, Image()); });
}

// The picture laid over a fill of Color as the source-AND copy mode combines
// them, every pixel ANDed with Color, and marked transparent in Color: with
// the usual white fill the picture stays as it is and its white parts let
// what lies below show.
void MakeTransparent(platform::Bitmap& Bitmap, platform::TColor Color) {
  Color &= 0xFFFFFFu;
  const int bits = Bitmap.BitsPerPixel();
  if (Color == platform::clWhite) {
    // ANDing with white changes nothing.
  } else if (bits == 24 || bits == 32) {
    for (int32_t y = 0; y < Bitmap.Height(); ++y)
      for (int32_t x = 0; x < Bitmap.Width(); ++x)
        Bitmap.SetPixel(x, y, Bitmap.Pixel(x, y) & Color, Bitmap.Alpha(x, y));
  } else {
    for (platform::TColor& entry : Bitmap.Palette) entry &= Color;
  }
  Bitmap.Transparent = true;
  Bitmap.TransparentColor = Color;
}

std::array<uint32_t, 256> MakeCRCTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

void WriteChunk(TdeExtMemStream& Out, const std::array<uint32_t, 256>& Table, const std::string& Type,
                const std::string& Data) {
  Out.WriteULong(static_cast<uint32_t>(Data.size()));
  uint32_t crc = 0xFFFFFFFFu;
  for (const std::string* part : {&Type, &Data})
    for (const char byte : *part) crc = Table[(crc ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
  Out.platform::TStream::WriteString(Type);
  Out.platform::TStream::WriteString(Data);
  Out.WriteULong(crc ^ 0xFFFFFFFFu);
}

void AppendBigEndian(std::string& Out, uint32_t Value, int Bytes) {
  for (int i = Bytes - 1; i >= 0; --i) Out += static_cast<char>((Value >> (8 * i)) & 0xFF);
}

// Row Y of Bitmap as red, green, blue bytes; 24 and 32 bits are read from
// the row itself, other formats pixel by pixel through their palettes.
void AppendRGBRow(std::string& Out, const platform::Bitmap& Bitmap, int32_t Y) {
  const int bits = Bitmap.BitsPerPixel();
  if (bits == 24 || bits == 32) {
    const uint8_t* in = Bitmap.ScanLine(Y);
    const size_t step = static_cast<size_t>(bits / 8);
    for (int32_t x = 0; x < Bitmap.Width(); ++x, in += step) {
      const char pixel[3] = {static_cast<char>(in[2]), static_cast<char>(in[1]), static_cast<char>(in[0])};
      Out.append(pixel, 3);
    }
    return;
  }
  for (int32_t x = 0; x < Bitmap.Width(); ++x) {
    const platform::TColor c = Bitmap.Pixel(x, Y);
    const char pixel[3] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                           static_cast<char>((c >> 16) & 0xFF)};
    Out.append(pixel, 3);
  }
}

}  // namespace

std::unique_ptr<platform::TMemoryStream> TdeImageConversion::BitmapToJPEGStream(platform::Bitmap& Bitmap,
                                                                                int32_t Quality) {
  if (Bitmap.Height() == 1) {
    platform::Bitmap taller = NewBitmap(Bitmap.Width(), 2, Bitmap.PixelFormat());
    for (int32_t x = 0; x < Bitmap.Width(); ++x) {
      taller.SetPixel(x, 0, Bitmap.Pixel(x, 0));
      taller.SetPixel(x, 1, Bitmap.Pixel(x, 0));
    }
    Bitmap = std::move(taller);
  }
  return JPEGStreamOf(Bitmap, Quality);
}

std::unique_ptr<platform::TMemoryStream> TdeImageConversion::JPEGStreamOf(const platform::Bitmap& Bitmap,
                                                                          int32_t Quality) {
  std::string bytes;
  if (!platform::SaveBitmapAsJPEG(Bitmap, static_cast<uint32_t>(std::max(Quality, 0)), bytes))
    throw EUnsupportedGraphics(kCannotEncode);
  auto result = std::make_unique<platform::TMemoryStream>();
  result->LoadFromString(std::move(bytes));
  result->Seek(0, platform::TSeekOrigin::soEnd);
  return result;
}

std::unique_ptr<TdeExtMemStream> TdeImageConversion::BitmapToPNGStream(const platform::Bitmap& Bitmap,
                                                                       platform::TColor TransparentColor) {
  const std::array<uint32_t, 256> table = MakeCRCTable();
  auto out = std::make_unique<TdeExtMemStream>();
  out->platform::TStream::WriteString(std::string("\x89PNG\r\n\x1a\n", 8));
  std::string header;
  AppendBigEndian(header, static_cast<uint32_t>(Bitmap.Width()), 4);
  AppendBigEndian(header, static_cast<uint32_t>(Bitmap.Height()), 4);
  header += std::string("\x08\x02\x00\x00\x00", 5);
  WriteChunk(*out, table, "IHDR", header);
  std::string transparent;
  for (int shift : {0, 8, 16}) AppendBigEndian(transparent, (TransparentColor >> shift) & 0xFF, 2);
  WriteChunk(*out, table, "tRNS", transparent);
  std::string raw;
  raw.reserve(static_cast<size_t>(Bitmap.Height()) * (1 + 3 * static_cast<size_t>(Bitmap.Width())));
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    raw += '\0';
    AppendRGBRow(raw, Bitmap, y);
  }
  const std::string compressed = TdeFlateFilter().Encode(raw, TCompressionLevel::clMax);
  for (size_t at = 0;; at += kIDATChunkSize) {
    const size_t size = std::min(kIDATChunkSize, compressed.size() - at);
    WriteChunk(*out, table, "IDAT", compressed.substr(at, size));
    if (size < kIDATChunkSize) break;
  }
  WriteChunk(*out, table, "IEND", "");
  return out;
}

std::unique_ptr<platform::TMetafile> TdeImageConversion::ImageItemToMetafile(const TdeImageItem& Item) const {
  auto result = std::make_unique<platform::TMetafile>();
  const platform::Graphic* g = FEngine.GetImageResource(Item.IndexNo());
  // A metafile keeps its drawing; the picture keywords scale it to the item.
  if (g != nullptr && g->Format() == platform::TGraphicFormat::gfEMF) {
    result->SetData(g->Bytes());
    result->SetWidth(g->Width());
    result->SetHeight(g->Height());
    return result;
  }
  const std::unique_ptr<platform::Bitmap> picture = ImageItemToBitmap(Item);
  result->SetData(BitmapToEMF(*picture));
  result->SetWidth(picture->Width());
  result->SetHeight(picture->Height());
  return result;
}

std::unique_ptr<platform::Bitmap> TdeImageConversion::ImageItemToBitmap(const TdeImageItem& Item) const {
  std::unique_ptr<platform::Bitmap> result = PlaceOnBitmap(Item);
  if (Item.Settings().Transparent) MakeTransparent(*result, Item.Brush().Color);
  return result;
}

std::shared_ptr<const platform::Bitmap> TdeImageConversion::ImageItemPixels(const TdeImageItem& Item) const {
  // A transparent item's bitmap is changed once placed: it is made anew.
  if (Item.Settings().Transparent) return ImageItemToBitmap(Item);
  std::shared_ptr<const platform::Bitmap> held;
  std::unique_ptr<platform::Bitmap> made = PlaceOnBitmap(Item, &held);
  if (held) return held;
  return made;
}

std::unique_ptr<platform::Bitmap> TdeImageConversion::GraphicToBitmap(const platform::Graphic& G) {
  const ImagePtr picture = LoadGraphic(G);
  uint32_t width = 0, height = 0;
  platform::GdipGetImageWidth(picture.get(), &width);
  platform::GdipGetImageHeight(picture.get(), &height);
  auto result = PaintBitmap(
      static_cast<int32_t>(width), static_cast<int32_t>(height), platform::TPixelFormat::pf24bit, platform::clWhite,
      [&](platform::GdiPlusGraphics* To) { return platform::GdipDrawImageI(To, picture.get(), 0, 0); });
  result->Transparent = true;
  result->TransparentColor = platform::clWhite;
  return result;
}

std::unique_ptr<platform::Bitmap> TdeImageConversion::PlaceOnBitmap(
    const TdeImageItem& Item, std::shared_ptr<const platform::Bitmap>* Shared) const {
  const platform::Graphic* g = FEngine.GetImageResource(Item.IndexNo());
  if (g == nullptr) throw EUnsupportedGraphics(kUnknownGraphicsFormat);
  // A picture held as opaque pixels is decoded only when it is to be drawn.
  const bool held = platform::HoldsOpaquePicture(*g);
  ImagePtr picture = held ? nullptr : LoadGraphic(*g);
  int32_t gw = g->Width(), gh = g->Height();
  if (!held) {
    uint32_t pictureWidth = 0, pictureHeight = 0;
    platform::GdipGetImageWidth(picture.get(), &pictureWidth);
    platform::GdipGetImageHeight(picture.get(), &pictureHeight);
    gw = static_cast<int32_t>(pictureWidth);
    gh = static_cast<int32_t>(pictureHeight);
  }
  auto image = [&] {
    if (!picture) picture = LoadGraphic(*g);
    return picture.get();
  };
  const TdeImageSettings& s = Item.Settings();
  // A picture is never smaller than one pixel, whatever its item says.
  const int32_t w = std::max(1, RoundEven(Item.Width()));
  const int32_t h = std::max(1, RoundEven(Item.Height()));
  const TdeRect& d = Item.DisplayRect();
  const double dw = d.Right - d.Left;
  const double dh = d.Bottom - d.Top;
  const bool formatStretches = FEngine.Capabilities().Contains(TdeCapabilityKind::ckImageStretch);
  const bool formatFrames = FEngine.Capabilities().Contains(TdeCapabilityKind::ckImageFrame);

  // A picture drawn on a bitmap of its own size, neither moved nor scaled,
  // with nothing of the background showing through, is its own bitmap:
  // painting it would only copy its pixels.
  auto asItIs = [&](int32_t Width, int32_t Height, int32_t X, int32_t Y) {
    auto same = std::make_unique<platform::Bitmap>();
    if (Width != gw || Height != gh || X != 0 || Y != 0 || s.ImagePixelFormat == platform::TPixelFormat::pf32bit) {
      same.reset();
    } else if (held && Shared != nullptr && (*Shared = platform::SharedOpaquePixels(*g)) != nullptr) {
      // The picture itself goes out; the empty bitmap only ends the placing.
    } else if (!(held ? platform::OpaqueGraphicPixels(*g, *same) : platform::OpaqueImagePixels(image(), *same))) {
      same.reset();
    }
    return same;
  };
  const platform::Bitmap* gray = held && g->Picture() != nullptr && platform::HoldsGrayIndexes(*g->Picture())
                                     ? g->Picture().get()
                                     : nullptr;
  auto stretched = [&](int32_t Width, int32_t Height) {
    if (auto same = asItIs(Width, Height, 0, 0)) return same;
    const double shrink = std::max({1.0, static_cast<double>(gw) / Width, static_cast<double>(gh) / Height});
    return PaintPicture(gray, image, Width, Height, s.ImagePixelFormat, Item.Brush().Color,
                        {0, 0, Width, Height, shrink, true},
                        [&](platform::GdiPlusGraphics* To, platform::GdiPlusImage* Picture) {
                          return platform::GdipDrawImageRectI(To, Picture, 0, 0, Width, Height);
                        });
  };
  auto unscaled = [&](int32_t Width, int32_t Height, int32_t X, int32_t Y) {
    if (auto same = asItIs(Width, Height, X, Y)) return same;
    return PaintPicture(gray, image, Width, Height, s.ImagePixelFormat, Item.Brush().Color, {X, Y, X + gw, Y + gh, 1.0},
                        [&](platform::GdiPlusGraphics* To, platform::GdiPlusImage* Picture) {
                          return platform::GdipDrawImageI(To, Picture, X, Y);
                        });
  };
  const int32_t offsetX = RoundEven((Item.Width() - gw) / 2);
  const int32_t offsetY = RoundEven((Item.Height() - gh) / 2);
  if (s.AutoSize || (s.Stretch && !formatStretches)) return stretched(w, h);
  if (s.Stretch) return unscaled(gw, gh, 0, 0);
  if (s.Center && formatFrames) {
    if (dw > gw && dh > gh) return unscaled(gw, gh, 0, 0);
    if (dw < gw && dh < gh) return unscaled(w, h, offsetX, offsetY);
    if (dh < gh) return unscaled(gw, h, 0, offsetY);
    return unscaled(w, gh, offsetX, 0);
  }
  if (s.Center) return unscaled(w, h, offsetX, offsetY);
  if (formatFrames) return unscaled(dw < gw ? w : gw, dh < gh ? h : gh, 0, 0);
  return unscaled(w, h, 0, 0);
}

std::unique_ptr<platform::Bitmap> TdeImageConversion::RotatedTextToBitmap(TdeTextItem& Item) {
  auto result = std::make_unique<platform::Bitmap>();
  const std::u16string text = Item.Lines().Count() > 0 ? Item.Lines().Strings(0) : std::u16string();
  const TdeRotatedTextLayout layout = GetRotatedTextLayout(Item.Font(), Item.RotationAngle(), text);
  if (layout.BoundsWidth <= 0 || layout.BoundsHeight <= 0) return result;
  double x = Item.X();
  double y = Item.Y();
  // A run too large to draw is left out rather than ending the whole document.
  if (!CreateRotatedTextBitmap(text, Item.Font(), Item.RotationAngle(), *result, y, x))
    return std::make_unique<platform::Bitmap>();
  Item.SetX(x);
  Item.SetY(y);
  return result;
}

}  // namespace de
