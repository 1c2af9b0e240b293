/*
 * Turns image items and turned text into bitmaps, and bitmaps into JPEG and PNG streams. An item's
 * graphic is decoded, then painted on a canvas filled with the brush colour; the item's settings
 * and the output format's capabilities decide the canvas size and whether the picture is
 * stretched, centred or cut. Pictures that cannot be decoded, sized or encoded as JPEG raise
 * EUnsupportedGraphics, while text that cannot be drawn gives an empty bitmap. Two methods change
 * their argument: the JPEG one may replace the bitmap, and the text one moves the item.
 */
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "docengine/document_engine.h"
#include "docengine/flate_filter.h"
#include "docengine/items.h"
#include "docengine/utilities.h"
#include "platform/gif_codec.h"
#include "platform/jpeg_codec.h"
#include "platform/png_codec.h"

namespace de {

namespace {

constexpr size_t kIDATChunkSize = 10240;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundEven(double Value) { return static_cast<int32_t>(std::nearbyint(Value)); }

uint8_t Clamp255(int Value) { return static_cast<uint8_t>(Value < 0 ? 0 : (Value > 255 ? 255 : Value)); }

// Makes an empty bitmap of Width x Height that every pixel can be written to.
platform::Bitmap NewBitmap(int32_t Width, int32_t Height, platform::TPixelFormat Format) {
  platform::Bitmap Result;
  std::string Error;
  // Any format but 32 bits becomes 24 bits, so the result may differ from the format asked for.
  const platform::TPixelFormat Writable =
      Format == platform::TPixelFormat::pf32bit ? platform::TPixelFormat::pf32bit : platform::TPixelFormat::pf24bit;
  if (!Result.SetSize(Width, Height, Writable, Error)) throw EUnsupportedGraphics(Error);
  return Result;
}

platform::Bitmap JPEGToBitmap(const platform::JPEGImage& Image) {
  platform::Bitmap Result = NewBitmap(Image.Width, Image.Height, platform::TPixelFormat::pf24bit);
  const auto* P = reinterpret_cast<const uint8_t*>(Image.Pixels.data());
  const size_t Components = static_cast<size_t>(Image.Components);
  for (int32_t Y = 0; Y < Image.Height; ++Y) {
    for (int32_t X = 0; X < Image.Width; ++X) {
      // Rows follow one another without padding. The index is computed in size_t so that large
      // pictures do not overflow 32 bits.
      const uint8_t* S = P + (static_cast<size_t>(Y) * static_cast<size_t>(Image.Width) + static_cast<size_t>(X)) *
                                 Components;
      platform::TColor Color = 0;
      if (Components == 1) {
        Color = platform::RGB(S[0], S[0], S[0]);
      } else if (Components == 3) {
        Color = platform::RGB(S[0], S[1], S[2]);
      } else {
        // Any component count other than 1 or 3 is read as four bytes of CMYK. Black is added to
        // each ink before subtracting: C 100 and K 50 give red 105, while C 200 and K 100 give
        // -45, which is clamped to 0.
        int C = S[0], M = S[1], Ye = S[2], K = S[3];
        // Inverted files store 255 for no ink, so the samples are turned round before the
        // conversion.
        if (Image.AdobeInverted) C = 255 - C, M = 255 - M, Ye = 255 - Ye, K = 255 - K;
        Color = platform::RGB(Clamp255(255 - C - K), Clamp255(255 - M - K), Clamp255(255 - Ye - K));
      }
      Result.SetPixel(X, Y, Color);
    }
  }
  return Result;
}

// The pixels of an encoded picture.
platform::Bitmap DecodeGraphic(const platform::Graphic& G) {
  platform::Bitmap Result;
  std::string Error;
  bool Ok = false;
  switch (G.Format()) {
    case platform::TGraphicFormat::gfBMP: Ok = Result.LoadFromBMP(G.Bytes(), Error); break;
    case platform::TGraphicFormat::gfPNG: Ok = platform::DecodePNG(G.Bytes(), Result, Error); break;
    case platform::TGraphicFormat::gfGIF: Ok = platform::DecodeGIF(G.Bytes(), Result, Error); break;
    case platform::TGraphicFormat::gfJPEG: {
      platform::JPEGImage Image;
      // Leaves the switch with Ok still false, so the decoder's error reaches the throw below.
      if (!platform::DecodeJPEG(G.Bytes(), Image, Error)) break;
      return JPEGToBitmap(Image);
    }
    default: Error = "Unknown Graphics format"; break;
  }
  if (!Ok) throw EUnsupportedGraphics(Error);
  return Result;
}

void Fill(platform::Bitmap& Target, platform::TColor Color) {
  for (int32_t Y = 0; Y < Target.Height(); ++Y)
    for (int32_t X = 0; X < Target.Width(); ++X) Target.SetPixel(X, Y, Color);
}

// Source unscaled with its top-left corner at (Left, Top), cut to Target.
void Draw(platform::Bitmap& Target, const platform::Bitmap& Source, int32_t Left, int32_t Top) {
  for (int32_t Y = 0; Y < Source.Height(); ++Y) {
    // Summed in 64 bits because the corner may lie far outside the target. A negative corner cuts
    // the picture's start: at Left -20, source column 20 lands in column 0.
    const int64_t TY = int64_t{Top} + Y;
    if (TY < 0 || TY >= Target.Height()) continue;
    for (int32_t X = 0; X < Source.Width(); ++X) {
      const int64_t TX = int64_t{Left} + X;
      if (TX >= 0 && TX < Target.Width())
        Target.SetPixel(static_cast<int32_t>(TX), static_cast<int32_t>(TY), Source.Pixel(X, Y));
    }
  }
}

// Source stretched over the whole of Target, nearest pixel.
void StretchDraw(platform::Bitmap& Target, const platform::Bitmap& Source) {
  for (int32_t Y = 0; Y < Target.Height(); ++Y) {
    // Rounding down keeps the index below the source height: 2 rows stretched to 5 are read as 0,
    // 0, 0, 1, 1. The 64-bit product avoids overflow.
    const auto SY = static_cast<int32_t>(int64_t{Y} * Source.Height() / Target.Height());
    for (int32_t X = 0; X < Target.Width(); ++X) {
      const auto SX = static_cast<int32_t>(int64_t{X} * Source.Width() / Target.Width());
      Target.SetPixel(X, Y, Source.Pixel(SX, SY));
    }
  }
}

// Holds the CRC-32 remainder of each byte value, so that WriteChunk can work a byte at a time
// instead of a bit at a time.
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
  // The length counts the data alone, whereas the checksum covers type and data but not the
  // length.
  Out.WriteULong(static_cast<uint32_t>(Data.size()));
  uint32_t CRC = 0xFFFFFFFFu;
  for (const std::string* Part : {&Type, &Data})
    for (const char Byte : *Part) CRC = Table[(CRC ^ static_cast<uint8_t>(Byte)) & 0xFF] ^ (CRC >> 8);
  Out.platform::TStream::WriteString(Type);
  Out.platform::TStream::WriteString(Data);
  Out.WriteULong(CRC ^ 0xFFFFFFFFu);
}

// Writes the lowest Bytes bytes of Value, highest first: 300 in 4 bytes becomes 00 00 01 2C.
void AppendBigEndian(std::string& Out, uint32_t Value, int Bytes) {
  for (int I = Bytes - 1; I >= 0; --I) Out += static_cast<char>((Value >> (8 * I)) & 0xFF);
}

}  // namespace

std::unique_ptr<platform::TMemoryStream> TdeCustomDocumentEngine::BitmapToJPEGStream(platform::Bitmap& Bitmap,
                                                                                     int32_t Quality) {
  // A single row is doubled before encoding. The caller's own bitmap is replaced, so its height is
  // 2 afterwards.
  if (Bitmap.Height() == 1) {
    platform::Bitmap Taller = NewBitmap(Bitmap.Width(), 2, Bitmap.PixelFormat());
    Draw(Taller, Bitmap, 0, 0);
    Draw(Taller, Bitmap, 0, 1);
    Bitmap = std::move(Taller);
  }
  std::string Bytes;
  std::string Error;
  if (!platform::EncodeJPEG(Bitmap, Quality, 0, Bytes, Error)) throw EUnsupportedGraphics(Error);
  auto Result = std::make_unique<platform::TMemoryStream>();
  Result->WriteString(Bytes);
  return Result;
}

std::unique_ptr<TdeExtMemStream> TdeCustomDocumentEngine::BitmapToPNGStream(const platform::Bitmap& Bitmap,
                                                                           platform::TColor TransparentColor) {
  const std::array<uint32_t, 256> Table = MakeCRCTable();
  auto Out = std::make_unique<TdeExtMemStream>();
  Out->platform::TStream::WriteString(std::string("\x89PNG\r\n\x1a\n", 8));
  std::string Header;
  AppendBigEndian(Header, static_cast<uint32_t>(Bitmap.Width()), 4);
  AppendBigEndian(Header, static_cast<uint32_t>(Bitmap.Height()), 4);
  // The raw rows built below must match the layout declared here: three one-byte samples per
  // pixel.
  Header += std::string("\x08\x02\x00\x00\x00", 5);
  WriteChunk(*Out, Table, "IHDR", Header);
  std::string Transparent;
  // TColor keeps red in its low byte, so the shifts give red, green, blue. PNG wants two bytes per
  // sample here: 0xFF8040 becomes 00 40 00 80 00 FF. The chunk has to precede the image data.
  for (int Shift : {0, 8, 16}) AppendBigEndian(Transparent, (TransparentColor >> Shift) & 0xFF, 2);
  WriteChunk(*Out, Table, "tRNS", Transparent);
  std::string Raw;
  Raw.reserve(static_cast<size_t>(Bitmap.Height()) * (1 + 3 * static_cast<size_t>(Bitmap.Width())));
  for (int32_t Y = 0; Y < Bitmap.Height(); ++Y) {
    // PNG rows start with a filter byte; 0 means the samples follow unfiltered. It is the 1 in the
    // reserved size: 100 x 50 pixels take 50 * 301 = 15050 bytes.
    Raw += '\0';
    for (int32_t X = 0; X < Bitmap.Width(); ++X) {
      const platform::TColor C = Bitmap.Pixel(X, Y);
      Raw += static_cast<char>(C & 0xFF);
      Raw += static_cast<char>((C >> 8) & 0xFF);
      Raw += static_cast<char>((C >> 16) & 0xFF);
    }
  }
  const std::string Compressed = TdeFlateFilter().Encode(Raw, TCompressionLevel::clMax);
  // The chunks are consecutive pieces of one compressed stream. 25000 bytes go out as 10240, 10240
  // and 4520; an exact multiple ends with an empty chunk, which PNG allows. Stopping at the first
  // short piece keeps At from passing the end.
  for (size_t At = 0;; At += kIDATChunkSize) {
    const size_t Size = std::min(kIDATChunkSize, Compressed.size() - At);
    WriteChunk(*Out, Table, "IDAT", Compressed.substr(At, Size));
    if (Size < kIDATChunkSize) break;
  }
  WriteChunk(*Out, Table, "IEND", "");
  return Out;
}

std::unique_ptr<platform::Bitmap> TdeCustomDocumentEngine::ImageItemToBitmap(const TdeImageItem& Item) {
  const platform::Graphic* G = ImageResource(Item.IndexNo());
  if (G == nullptr) throw EUnsupportedGraphics("Unknown Graphics format");
  const platform::Bitmap Picture = DecodeGraphic(*G);
  const TdeImageSettings& S = Item.Settings();
  const platform::TPixelFormat Format = S.ImagePixelFormat;
  const int32_t gw = Picture.Width();
  const int32_t gh = Picture.Height();
  // A picture is never smaller than one pixel, whatever its item says.
  const int32_t W = std::max(1, RoundEven(Item.Width()));
  const int32_t H = std::max(1, RoundEven(Item.Height()));
  // The display rectangle is compared with the picture unrounded, while the canvases take the
  // item's rounded size.
  const TdeRect& D = Item.DisplayRect();
  const double dw = D.Right - D.Left;
  const double dh = D.Bottom - D.Top;
  const bool FormatStretches = FCapabilities.Contains(TdeCapabilityKind::ckImageStretch);
  const bool FormatFrames = FCapabilities.Contains(TdeCapabilityKind::ckImageFrame);
  const platform::TColor Background = Item.Brush().Color;

  // The fill comes first because the picture may leave parts of the canvas uncovered.
  auto Canvas = [&](int32_t Width, int32_t Height) {
    auto Result = std::make_unique<platform::Bitmap>(NewBitmap(Width, Height, Format));
    Fill(*Result, Background);
    return Result;
  };
  // Negative when the picture is larger than the item, which cuts both sides evenly: a picture 100
  // wide in an item 60 wide gets -20 and shows columns 20 to 79.
  const int32_t OffsetX = RoundEven((Item.Width() - gw) / 2);
  const int32_t OffsetY = RoundEven((Item.Height() - gh) / 2);
  std::unique_ptr<platform::Bitmap> Result;
  // AutoSize wins over the other settings. The scaling is done here also when Stretch is set but
  // the output format cannot scale.
  if (S.AutoSize || (S.Stretch && !FormatStretches)) {
    Result = Canvas(W, H);
    StretchDraw(*Result, Picture);
  } else if (S.Stretch) {
    // The format scales by itself, so the picture goes out at its own size.
    Result = Canvas(gw, gh);
    Draw(*Result, Picture, 0, 0);
  } else if (S.Center && FormatFrames) {
    // Smaller than the display area both ways, the picture needs no cutting and no margin is
    // painted round it.
    if (dw > gw && dh > gh) {
      Result = Canvas(gw, gh);
      Draw(*Result, Picture, 0, 0);
    } else if (dw < gw && dh < gh) {
      Result = Canvas(W, H);
      Draw(*Result, Picture, OffsetX, OffsetY);
    } else if (dh < gh) {
      // Only the height is cut here; the picture's full width is kept.
      Result = Canvas(gw, H);
      Draw(*Result, Picture, 0, OffsetY);
    } else {
      // Also takes the cases where a side equals the display area. A picture of 100 x 50 in an
      // item and display area of 80 x 60 gives an 80 x 50 canvas with offset -10.
      Result = Canvas(W, gh);
      Draw(*Result, Picture, OffsetX, 0);
    }
  } else if (S.Center) {
    // Without frames the margin round the centred picture becomes part of the bitmap.
    Result = Canvas(W, H);
    Draw(*Result, Picture, OffsetX, OffsetY);
  } else {
    // With frames each side is cut only where the display area is smaller: 200 x 50 in an area and
    // item of 120 x 80 gives 120 x 50. Otherwise the canvas has the item's full size.
    if (FormatFrames)
      Result = Canvas(dw < gw ? W : gw, dh < gh ? H : gh);
    else
      Result = Canvas(W, H);
    Draw(*Result, Picture, 0, 0);
  }
  return Result;
}

std::unique_ptr<platform::Bitmap> TdeCustomDocumentEngine::RotatedTextToBitmap(TdeTextItem& Item) {
  auto Result = std::make_unique<platform::Bitmap>();
  // Only the first line is drawn; further lines are ignored.
  const std::u16string Text = Item.Lines().Count() > 0 ? Item.Lines().Strings(0) : std::u16string();
  const TdeRotatedTextLayout Layout = GetRotatedTextLayout(Item.Font(), Item.RotationAngle(), Text);
  if (Layout.BoundsWidth <= 0 || Layout.BoundsHeight <= 0) return Result;
  // Worked on as copies, so a failed drawing leaves the item where it was. The call below takes Y
  // before X.
  double X = Item.X();
  double Y = Item.Y();
  // A run too large to draw is left out rather than ending the whole document.
  if (!CreateRotatedTextBitmap(Text, Item.Font(), Item.RotationAngle(), *Result, Y, X))
    return std::make_unique<platform::Bitmap>();
  // The bitmap belongs at this new position, so callers must read the item's coordinates after the
  // call.
  Item.SetX(X);
  Item.SetY(Y);
  return Result;
}

}  // namespace de
