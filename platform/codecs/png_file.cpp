/*
 * Turns PNG files into sample data for PDF images and writes pictures as PNG files. On reading,
 * the chunks are gathered first; the compressed image data is then either passed on as it is or
 * inflated, unfiltered and split into colour and alpha, which are compressed again. On writing,
 * rows go as R, G, B through a row filter that needs the unfiltered row above, then through
 * deflate into IDAT chunks. One writer takes a whole picture; the other takes bands from top to
 * bottom and must get all its rows before it can finish.
 */
#include "platform/codecs/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/codecs/png_row_filter.h"
#include "platform/codecs/whole_deflate.h"
#include "platform/codecs/zlib_codec.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/file_stream.h"

namespace platform {

namespace {

const std::string kSignature("\x89PNG\r\n\x1A\n", 8);
// Larger images are not decoded: their sample buffers would exhaust memory.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;
// The deflate level of written image data (see SaveToStream).
constexpr int kRowsDeflateLevel = 6;

// Image data is zlib data; output before damage or a cut is kept, because a
// reader here goes as far as the data allows.
std::string Inflated(const std::string& Data) {
  if (Data.empty()) return {};
  TInflateOptions options;
  // With the checksum left unchecked, data whose end is damaged still gives the rows before the
  // damage.
  options.VerifyChecksum = false;
  TInflateResult result = ZlibInflate(Data, options);
  return result.End == TInflateEnd::ieFailed ? std::string() : std::move(result.Data);
}

std::string Deflated(const std::string& Data) {
  // Empty samples stay empty instead of becoming a short zlib stream, so a picture without alpha
  // keeps an empty FAlphaData. A failed deflate gives an empty string too.
  if (Data.empty()) return {};
  return ZlibDeflate(Data).value_or(std::string());
}

// Reads Count bytes, or fewer (false) when the stream ends first; a count
// beyond the stream's end is refused before anything is allocated.
bool ReadBytes(TStream& S, uint64_t Count, std::string& Out) {
  // The stream can stand past its end after a seek, so what is left may be negative; that is
  // tested before the cast to unsigned, which would make it huge. A refused read moves nothing and
  // leaves Out as it was.
  const int64_t left = S.GetSize() - S.GetPosition();
  if (left < 0 || Count > static_cast<uint64_t>(left)) return false;
  Out.resize(static_cast<size_t>(Count));
  return Count == 0 || S.Read(Out.data(), static_cast<int64_t>(Count)) == static_cast<int64_t>(Count);
}

void AppendChunk(std::string& Out, const char* Type, const std::string& Data) {
  const size_t start = Out.size();
  AppendBE32(Out, static_cast<uint32_t>(Data.size()));
  Out.append(Type, 4);
  Out += Data;
  // The CRC covers the type and the data but not the length, hence the 4 bytes skipped. The
  // pointer is taken after the appends, because they may move the buffer. A chunk without data
  // takes 12 bytes: length, type and CRC.
  const auto* bytes = reinterpret_cast<const Bytef*>(Out.data() + start + 4);
  AppendBE32(Out, static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(Data.size() + 4))));
}

void WriteChunk(TStream& Stream, const char* Type, const std::string& Data) {
  std::string chunk;
  AppendChunk(chunk, Type, Data);
  Stream.WriteString(chunk);
}

// The signature, the header of an 8-bit RGB picture (RGBA with Alpha) and its
// resolution.
std::string Head(int32_t Width, int32_t Height, bool Alpha, int32_t DPI) {
  std::string head = kSignature;
  std::string header;
  AppendBE32(header, static_cast<uint32_t>(Width));
  AppendBE32(header, static_cast<uint32_t>(Height));
  // Depth 8, the colour type, then compression, filter and interlace methods 0. The list form
  // keeps the zero bytes, at which a plain C string would end.
  header += {'\x08', Alpha ? '\x06' : '\x02', '\0', '\0', '\0'};
  AppendChunk(head, "IHDR", header);
  // A negative resolution means none; the value is held to the format's range.
  const int64_t perMetre = std::min<int64_t>(std::max<int64_t>(DPI, 0) * 10000 / 254 + 1, INT32_MAX);
  // The 1 added above makes up for the division's truncation: 96 dpi gives 3779 + 1 = 3780 per
  // metre, which TPNGReader turns back into 96, while 3779 would come back as 95. A resolution of
  // 0 is written as 1.
  std::string phys;
  AppendBE32(phys, static_cast<uint32_t>(perMetre));
  AppendBE32(phys, static_cast<uint32_t>(perMetre));
  phys.push_back('\x01');
  AppendChunk(head, "pHYs", phys);
  return head;
}

// The bit depths the PNG format allows for each colour type.
bool ValidDepth(uint8_t ColorType, uint32_t Depth) {
  // Colour types with several samples a pixel start at depth 8. DecodePass relies on this: its
  // branch for smaller depths handles one sample a pixel.
  switch (ColorType) {
    case 0: return Depth == 1 || Depth == 2 || Depth == 4 || Depth == 8 || Depth == 16;
    case 3: return Depth == 1 || Depth == 2 || Depth == 4 || Depth == 8;
    case 2:
    case 4:
    case 6: return Depth == 8 || Depth == 16;
    default: return false;
  }
}

// Restores Row in place from left to right, so the left neighbour read is already restored; Prev
// must be a restored row of the same length. Sums wrap at 256: 200 + 100 gives 44. Filter 0 and
// unknown filters leave the bytes alone.
void Unfilter(uint8_t Filter, std::string& Row, const std::string& Prev, size_t Bpp) {
  auto at = [](const std::string& S, size_t I) { return static_cast<uint8_t>(S[I]); };
  for (size_t i = 0; i < Row.size(); ++i) {
    const uint8_t left = i >= Bpp ? at(Row, i - Bpp) : 0;
    const uint8_t up = at(Prev, i);
    const uint8_t upLeft = i >= Bpp ? at(Prev, i - Bpp) : 0;
    uint8_t add = 0;
    switch (Filter) {
      case 1: add = left; break;
      case 2: add = up; break;
      case 3: add = static_cast<uint8_t>((left + up) / 2); break;
      case 4: add = PaethPredictor(left, up, upLeft); break;
      default: break;
    }
    Row[i] = static_cast<char>(at(Row, i) + add);
  }
}

// Keeps the high byte of every 16-bit sample.
std::string HighBytes(const std::string& S) {
  std::string out(S.size() / 2, '\0');
  // PNG samples have their high byte first, so the even positions are kept: 12 34 becomes 12.
  for (size_t i = 0; i < out.size(); ++i) out[i] = S[i * 2];
  return out;
}

}  // namespace

// ---- Reader ----

void TPNGReader::LoadFromStream(TStream& InStream) {
  if (ReadChunks(InStream) && FWidth != 0 && FHeight != 0 && FCompressionMethod == 0 && FFilterMethod == 0 &&
      !FSourceData.empty() && !FSkipImageData)
    Decode();
}

void TPNGReader::LoadFromFile(const std::u16string& FileName) {
  try {
    TFileStream file(FileName, fmOpenRead | fmShareExclusive);
    LoadFromStream(file);
  } catch (const std::exception&) {
  }
}

std::string TPNGReader::MakePDFPalette() const {
  // The first number is the highest index, not the count: the entries FF0000 and 0000FF give
  // "/DeviceRGB 1<FF00000000FF>". It needs a palette to have been read, since a size of 0 would
  // give -1.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "/DeviceRGB " + std::to_string(FPaletteSize - 1) + "<";
  for (char c : FPaletteData) {
    out.push_back(kHex[static_cast<uint8_t>(c) >> 4]);
    out.push_back(kHex[static_cast<uint8_t>(c) & 15]);
  }
  return out + ">";
}

// True when the header was read (the caller then decides on decoding).
bool TPNGReader::ReadChunks(TStream& S) {
  std::string bytes;
  // Once the signature matches, the result is true however the loop ends, and what was gathered
  // until then is kept. A missing or cut header shows as a zero FWidth, which stops LoadFromStream
  // from decoding.
  if (!ReadBytes(S, 8, bytes) || bytes != kSignature) return false;
  for (bool first = true;; first = false) {
    const int64_t chunkStart = S.GetPosition();
    std::string head;
    if (!ReadBytes(S, 8, head)) break;
    const uint32_t length = ReadBE32(head, 0);
    const std::string type = head.substr(4, 4);
    if ((first && type != "IHDR") || type == "IEND") break;
    std::string data;
    if (type == "IHDR") {
      // The header fields take 13 bytes; a longer chunk is accepted and its rest skipped.
      if (length < 13 || !ReadBytes(S, 13, data)) break;
      FWidth = ReadBE32(data, 0);
      FHeight = ReadBE32(data, 4);
      FSourceBitDepth = static_cast<uint8_t>(data[8]);
      FColorType = static_cast<uint8_t>(data[9]);
      FCompressionMethod = static_cast<uint8_t>(data[10]);
      FFilterMethod = static_cast<uint8_t>(data[11]);
      FInterlaceMethod = static_cast<uint8_t>(data[12]);
      if (S.Seek(length - 13, TSeekOrigin::soCurrent) > S.GetSize()) break;
    } else if (type == "PLTE" || type == "tRNS" || type == "IDAT" || type == "pHYs") {
      const int64_t dataStart = S.GetPosition();
      if (!ReadBytes(S, length, data)) break;
      if (type == "PLTE") {
        FPaletteData = data;
        // This position is that of the palette bytes themselves, whereas those of tRNS and IDAT
        // point to the chunk's length field, 8 bytes before its data.
        FPalettePosition = dataStart;
        FPaletteSize = static_cast<int32_t>(length / 3);
      } else if (type == "tRNS") {
        FTransparencyData = data;
        FTransparencyPosition = chunkStart;
      } else if (type == "IDAT") {
        // Zero can stand for "not seen yet" because the signature comes before every chunk. Later
        // IDAT chunks leave the position alone, and their data is joined, as together they form
        // one zlib stream.
        if (FFirstDataPosition == 0) FFirstDataPosition = chunkStart;
        if (!FSkipImageData) {
          if (FSourceData.size() + data.size() > kMaxDecodedSize) break;
          FSourceData += data;
        }
      } else if (data.size() >= 9) {
        const uint64_t x = ReadBE32(data, 0), y = ReadBE32(data, 4);
        // Zero in either direction gives the default for both, which also keeps the division below
        // from dividing by zero.
        if (x == 0 || y == 0) {
          FHorizontalDPI = FVerticalDPI = 96;
        } else if (static_cast<uint8_t>(data[8]) == 1) {
          FHorizontalDPI = static_cast<uint32_t>(x * 254 / 10000);
          FVerticalDPI = static_cast<uint32_t>(y * 254 / 10000);
        } else {
          // Without the metre as unit the two numbers give only the pixel's shape, so the
          // horizontal value is fixed at 96 and the vertical one scaled: 1 by 2 gives 96 by 192.
          // The cap keeps extreme ratios within 32 bits.
          FVerticalDPI = static_cast<uint32_t>(std::min<uint64_t>(y * 96 / x, UINT32_MAX));
          FHorizontalDPI = 96;
        }
      }
    } else if (S.GetSize() - S.GetPosition() < static_cast<int64_t>(length)) {
      break;
    } else {
      S.Seek(length, TSeekOrigin::soCurrent);
    }
    std::string crc;
    // The CRC is read to step over it and is not compared, so a chunk with a wrong one is still
    // used.
    if (!ReadBytes(S, 4, crc)) break;
  }
  return true;
}

void TPNGReader::Decode() {
  // A PDF PNG predictor can undo row filters, but it cannot part alpha from colour, reorder
  // interlaced passes or cut samples to 8 bits. Those cases are decoded here; the others keep
  // their compressed data and depth unchanged.
  FEmbeddedPredictor = !(FColorType == 4 || FColorType == 6 || FInterlaceMethod == 1 ||
                         (FDownSampleImage && FSourceBitDepth == 16));
  if (FEmbeddedPredictor) {
    FImageBitDepth = FSourceBitDepth;
    FImageData = FSourceData;
    return;
  }
  // The pixel limit also keeps the 32-bit products below from wrapping, as 3 * 2^28 is under 2^32.
  // LoadFromStream has ruled out a zero width or height. A refused picture leaves its image data
  // empty.
  if (!ValidDepth(FColorType, FSourceBitDepth) ||
      static_cast<uint64_t>(FWidth) * static_cast<uint64_t>(FHeight) > kMaxPixels)
    return;
  const bool alpha = FColorType == 4 || FColorType == 6;
  // Components counts the colour samples kept for a pixel, channels also the alpha stored beside
  // them. Palette pictures have one of each, since their indices are not looked up.
  const int components = FColorType == 2 || FColorType == 6 ? 3 : 1;
  const int channels = FColorType == 2 ? 3 : (FColorType == 4 ? 2 : (FColorType == 6 ? 4 : 1));
  const uint64_t depth = FSourceBitDepth;
  // Rows are padded to whole bytes: 10 pixels of 1 bit take 2 bytes. Alpha needs no rounding,
  // because it occurs only at depths 8 and 16.
  const uint64_t rowBytes = (components * FWidth * depth + 7) / 8;
  const uint64_t alphaRowBytes = alpha ? FWidth * depth / 8 : 0;
  if ((rowBytes + alphaRowBytes) * FHeight > kMaxDecodedSize) return;
  FSourceData = Inflated(FSourceData);
  FImageBitDepth = FAlphaBitDepth = FSourceBitDepth;
  // The zero fill is needed, not just tidy: DecodePass ORs samples below 8 bits into these bytes.
  FImageData.assign(static_cast<size_t>(rowBytes * FHeight), '\0');
  FAlphaData.assign(static_cast<size_t>(alphaRowBytes * FHeight), '\0');
  size_t readAt = 0;
  if (FInterlaceMethod == 1) {
    // The seven interlace passes, each as first row, first column, row step and column step. They
    // lie one after the other in the data, so readAt runs on from pass to pass.
    static constexpr std::array<std::array<int, 4>, 7> kPasses = {
        {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4}, {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}}};
    for (const auto& p : kPasses) DecodePass(p[0], p[1], p[2], p[3], channels, components, readAt);
  } else {
    DecodePass(0, 0, 1, 1, channels, components, readAt);
  }
  FSourceData.clear();
  if (FDownSampleImage && FImageBitDepth == 16) {
    FImageData = HighBytes(FImageData);
    FImageBitDepth = 8;
  }
  FImageData = Deflated(FImageData);
  // Colour and alpha are cut separately, so their depths can differ afterwards. Both cuts must
  // come before deflating, as HighBytes needs the raw samples.
  if (FDownSampleAlpha && FAlphaBitDepth == 16) {
    FAlphaData = HighBytes(FAlphaData);
    FAlphaBitDepth = 8;
  }
  FAlphaData = Deflated(FAlphaData);
}

void TPNGReader::DecodePass(int R0, int C0, int DR, int DC, int Channels, int Components, size_t& ReadAt) {
  // Counts the pixels of the pass in a row, rounding up: from column 4 in steps of 8, a width of
  // 10 has (10 - 4 - 1) / 8 + 1 = 1. The test first keeps the unsigned subtraction from wrapping.
  // A pass without pixels has no bytes in the data, not even filter bytes, so ReadAt stays put.
  const uint64_t cols = FWidth < static_cast<uint32_t>(C0) + 1 ? 0 : (FWidth - C0 - 1) / DC + 1;
  const uint64_t rows = FHeight < static_cast<uint32_t>(R0) + 1 ? 0 : (FHeight - R0 - 1) / DR + 1;
  if (cols == 0 || rows == 0) return;
  const uint64_t depth = FSourceBitDepth;
  const size_t passRowBytes = static_cast<size_t>((Channels * cols * depth + 7) / 8);
  // Filters work on whole bytes, so pixels smaller than a byte count as one.
  const size_t bpp = static_cast<size_t>(std::max<uint64_t>(1, Channels * depth / 8));
  const size_t outRowBytes = static_cast<size_t>((Components * FWidth * depth + 7) / 8);
  const size_t alphaRowBytes = FAlphaData.empty() ? 0 : static_cast<size_t>(FWidth * depth / 8);
  const size_t colourBytes = static_cast<size_t>(Components * depth / 8), sampleBytes = depth / 8;
  // Each pass is filtered as a picture of its own, so its first row has zeros above it.
  std::string prev(passRowBytes, '\0'), row;
  for (uint64_t r = 0; r < rows; ++r) {
    uint8_t filter = 0;
    if (FSourceData.size() < ReadAt || FSourceData.size() - ReadAt < passRowBytes + 1) {
      // A row that is missing or cut becomes all ones under filter 0: white in grey and RGB,
      // opaque in alpha. ReadAt still moves on, so the rows after it are filled the same way.
      row.assign(passRowBytes, '\xFF');
    } else {
      filter = static_cast<uint8_t>(FSourceData[ReadAt]);
      row = FSourceData.substr(ReadAt + 1, passRowBytes);
    }
    ReadAt += passRowBytes + 1;
    Unfilter(filter, row, prev, bpp);
    const size_t outRow = static_cast<size_t>(R0 + r * DR);
    char* out = FImageData.data() + outRow * outRowBytes;
    for (uint64_t c = 0; c < cols; ++c) {
      const size_t outCol = static_cast<size_t>(C0 + c * DC);
      if (depth >= 8) {
        const size_t in = static_cast<size_t>(c) * static_cast<size_t>(Channels) * sampleBytes;
        std::copy_n(row.data() + in, colourBytes, out + outCol * colourBytes);
        if (alphaRowBytes != 0)
          std::copy_n(row.data() + in + colourBytes, sampleBytes,
                      FAlphaData.data() + outRow * alphaRowBytes + outCol * sampleBytes);
        continue;
      }
      const size_t bit = static_cast<size_t>(c * depth), outBit = outCol * depth;
      // Samples are packed from the high bits down. At depth 2, input pixel 1 starts at bit 2 and
      // is shifted right by 8 - 2 - 2 = 4; for output column 5, bit 10, it goes into byte 1,
      // shifted left by 4.
      const uint8_t mask = static_cast<uint8_t>((1u << depth) - 1);
      const uint8_t v = (static_cast<uint8_t>(row[bit / 8]) >> (8 - depth - bit % 8)) & mask;
      out[outBit / 8] = static_cast<char>(static_cast<uint8_t>(out[outBit / 8]) | v << (8 - depth - outBit % 8));
    }
    prev = row;
  }
}

// ---- Writer ----

TPNGWriter::TPNGWriter(cairo_surface_t* FromSurface) : FSurface(cairo_surface_reference(FromSurface)) {
  // Without a surface the size stays 0 by 0.
  if (FSurface == nullptr) return;
  FWidth = cairo_image_surface_get_width(FSurface.get());
  FHeight = cairo_image_surface_get_height(FSurface.get());
}

TPNGWriter::TPNGWriter(const Bitmap& FromBitmap) {
  if (FromBitmap.PixelFormat() == TPixelFormat::pf24bit) {
    FBitmap = FromBitmap;
    FWidth = FBitmap.Width();
    FHeight = FBitmap.Height();
    return;
  }
  std::string error;
  // If the copy cannot be set up, the size stays 0 by 0, so no row is read from it.
  if (!FBitmap.SetSize(FromBitmap.Width(), FromBitmap.Height(), TPixelFormat::pf24bit, error)) return;
  FWidth = FBitmap.Width();
  FHeight = FBitmap.Height();
  const size_t w = static_cast<size_t>(FromBitmap.Width());
  for (int32_t y = 0; y < FromBitmap.Height(); ++y) {
    const uint8_t* from = FromBitmap.ScanLine(y);
    uint8_t* to = FBitmap.ScanLine(y);
    if (FromBitmap.BitsPerPixel() == 32) {
      // The fourth byte of each pixel is dropped; the order of the other three stays, and RGBRow
      // swaps it when saving.
      for (size_t x = 0; x < w; ++x, from += 4, to += 3) std::copy_n(from, 3, to);
    } else {
      // Palette formats: each index is looked up.
      for (int32_t x = 0; x < FromBitmap.Width(); ++x) FBitmap.SetPixel(x, y, FromBitmap.Pixel(x, y));
    }
  }
}

void TPNGWriter::SetTransparencyColor(TColor Color) {
  FHasTransparencyColor = true;
  FTransparencyColor = Color;
}

void TPNGWriter::SetAlphaChannel(const Bitmap* Mask, bool Reverse) {
  // Since empty masks are turned away, Rows can take the mask's width from its first row. The
  // values are copied, so the mask is not needed after this call.
  if (Mask == nullptr || Mask->Width() <= 0 || Mask->Height() <= 0) return;
  FMask.assign(static_cast<size_t>(Mask->Height()), std::string(static_cast<size_t>(Mask->Width()), '\0'));
  for (int32_t y = 0; y < Mask->Height(); ++y)
    for (int32_t x = 0; x < Mask->Width(); ++x) {
      const uint8_t blue = GetBValue(Mask->Pixel(x, y));
      FMask[static_cast<size_t>(y)][static_cast<size_t>(x)] = static_cast<char>(Reverse ? 255 - blue : blue);
    }
  FHasMask = true;
}

void TPNGWriter::AddColorProfile(const std::string& ProfileData) {
  FCompressedColorProfileData = ProfileData.empty() ? std::string() : Deflated(ProfileData);
}

void TPNGWriter::RGBRow(int32_t Y, uint8_t* Out) const {
  if (FSurface != nullptr) {
    SurfaceRowToRGB(FSurface.get(), Y, Out);
    return;
  }
  const uint8_t* p = FBitmap.ScanLine(Y);
  for (int32_t x = 0; x < FWidth; ++x, p += 3, Out += 3) Out[0] = p[2], Out[1] = p[1], Out[2] = p[0];
}

std::string TPNGWriter::Rows() const {
  const size_t w = static_cast<size_t>(std::max(FWidth, 0));
  const int64_t h = FHeight;
  const size_t bpp = FHasMask ? 4 : 3;
  const size_t rowBytes = w * bpp;
  std::string out;
  // Every row is preceded by one byte that names its filter.
  out.reserve(static_cast<size_t>(h) * (1 + rowBytes));
  const int64_t maskRows = FHasMask ? static_cast<int64_t>(FMask.size()) : 0;
  const int64_t maskCols = FHasMask ? static_cast<int64_t>(FMask[0].size()) : 0;
  std::vector<uint8_t> row(rowBytes), prev(rowBytes, 0), colour(FHasMask ? w * 3 : 0);
  TPNGRowFilter filter(rowBytes, bpp);
  for (int64_t y = 0; y < h; ++y) {
    if (FHasMask) {
      RGBRow(static_cast<int32_t>(y), colour.data());
      const uint8_t* p = colour.data();
      uint8_t* q = row.data();
      // The first and last rows of mask and picture meet, and those between round down: 3 mask
      // rows over 5 picture rows give 0, 0, 1, 1, 2. A picture of one row takes mask row 0, which
      // avoids a division by zero. Columns work the same way.
      const std::string& mask = FMask[static_cast<size_t>(h > 1 ? (maskRows - 1) * y / (h - 1) : 0)];
      for (size_t x = 0; x < w; ++x, p += 3, q += 4) {
        const int64_t maskCol = w > 1 ? (maskCols - 1) * static_cast<int64_t>(x) / static_cast<int64_t>(w - 1) : 0;
        q[0] = p[0], q[1] = p[1], q[2] = p[2];
        q[3] = static_cast<uint8_t>(mask[static_cast<size_t>(maskCol)]);
      }
    } else {
      RGBRow(static_cast<int32_t>(y), row.data());
    }
    filter.Append(row.data(), prev.data(), out);
    // The filter writes to out and leaves the row as it was, so after the swap it serves as the
    // row above the next one.
    row.swap(prev);
  }
  return out;
}

void TPNGWriter::SaveToStream(TStream& Stream) const {
  Stream.WriteString(Head(FWidth, FHeight, FHasMask, FDPI));
  // Each colour value takes two bytes, high byte first; for 8-bit samples the high one is 0.
  if (FHasTransparencyColor)
    WriteChunk(
        Stream, "tRNS",
        {'\0', static_cast<char>(GetRValue(FTransparencyColor)), '\0', static_cast<char>(GetGValue(FTransparencyColor)),
         '\0', static_cast<char>(GetBValue(FTransparencyColor))});
  // The explicit length of 12 keeps both zero bytes after the 10 letters: the end of the name and
  // the compression method.
  if (!FCompressedColorProfileData.empty())
    WriteChunk(Stream, "iCCP", std::string("VUZProfile\0\0", 12) + FCompressedColorProfileData);
  // At the default level filtered rows stay within about a tenth of the
  // size unfiltered rows had; faster levels grew small scanned pages by a
  // fifth. Deflated whole, in one call, the rows take half the time a zlib
  // stream takes and come out no larger.
  WriteChunk(Stream, "IDAT", WholeZlibDeflate(Rows(), kRowsDeflateLevel).value_or(std::string()));
  WriteChunk(Stream, "IEND", "");
}

void TPNGWriter::SaveToFile(const std::u16string& FileName) const {
  TFileStream file(FileName, fmCreate | fmShareExclusive);
  SaveToStream(file);
}

// Members are initialised in the order of their declaration, and later ones build on earlier ones:
// the filter and rows need FWidth, and FPrev needs the size of FRow. Negative sizes become 0.
TPNGBandWriter::TPNGBandWriter(int32_t Width, int32_t Height, int32_t DPI)
    : FWidth(std::max(Width, 0)),
      FHeight(std::max(Height, 0)),
      FFilter(static_cast<size_t>(FWidth) * 3, 3),
      FRow(static_cast<size_t>(FWidth) * 3),
      FPrev(FRow.size(), 0),
      FDeflate(kRowsDeflateLevel),
      FFile(Head(FWidth, FHeight, false, DPI)) {}

bool TPNGBandWriter::AddSurface(cairo_surface_t* Band) {
  const bool fits = Band != nullptr && cairo_image_surface_get_format(Band) == CAIRO_FORMAT_ARGB32 &&
                    cairo_image_surface_get_width(Band) == FWidth &&
                    cairo_image_surface_get_height(Band) <= FHeight - FRowsDone;
  // A failure is lasting: after one refused band, later ones are refused as well and Finish
  // returns nothing.
  if (FFailed || !fits) {
    FFailed = true;
    return false;
  }
  const int32_t rows = cairo_image_surface_get_height(Band);
  FFiltered.clear();
  for (int32_t y = 0; y < rows; ++y) {
    SurfaceRowToRGB(Band, y, FRow.data());
    FFilter.Append(FRow.data(), FPrev.data(), FFiltered);
    // FPrev outlives the call, so the first row of the next band is filtered against the last row
    // of this one, as in a picture filtered whole.
    FRow.swap(FPrev);
  }
  FRowsDone += rows;
  std::string data;
  FFailed = !FDeflate.Append(FFiltered, data);
  // Deflate may hold back its output, so a band can yield no bytes, and then no chunk is written.
  // The chunks of all bands together carry one zlib stream.
  if (!data.empty()) AppendChunk(FFile, "IDAT", data);
  return !FFailed;
}

std::string TPNGBandWriter::Finish() {
  std::string data;
  // The rows are counted before the deflate stream is ended. The file is then moved out rather
  // than copied, so it can be fetched once.
  if (FFailed || FRowsDone != FHeight || !FDeflate.Finish(data)) return {};
  AppendChunk(FFile, "IDAT", data);
  AppendChunk(FFile, "IEND", "");
  return std::move(FFile);
}

}  // namespace platform
