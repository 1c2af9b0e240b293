#include "pdf/core/png_bitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "pdf/core/flate.h"
#include "platform/codecs/png_file.h"
#include "platform/runtime/byte_order.h"

namespace pdf {

namespace {

// The colour components of a PNG colour type, 0 for an unknown type.
int32_t ColourComponents(uint8_t ColorType) {
  switch (ColorType) {
    case 0:
    case 3:
    case 4: return 1;
    case 2:
    case 6: return 3;
    default: return 0;
  }
}

// The reader's colour samples, unfiltered: its data is either the file's
// own (row filters included) or samples compressed again.
std::string ColourSamples(const platform::TPNGReader& Reader, int32_t Components) {
  if (!Reader.EmbeddedPredictor()) return FlateDecodeString(Reader.ImageData());
  TPDFFlateParms parms;
  parms.Predictor = 15;
  parms.Colors = Components;
  parms.BitsPerComponent = static_cast<int32_t>(Reader.ImageBitDepth());
  parms.Columns = static_cast<int32_t>(Reader.Width());
  return FlateDecodeWithPredictor(Reader.ImageData(), parms);
}

// Reads rows of packed samples; bytes past the data read as 0.
class TPackedRows {
 public:
  TPackedRows(std::string Data, int32_t Bits, size_t RowBytes)
      : FData(std::move(Data)), FBits(Bits), FRowBytes(RowBytes) {
    if (FBits >= 8) return;
    // Each byte's samples, spelled out once: scanned pages of one-bit
    // samples run to tens of millions of them.
    const int perByte = 8 / FBits;
    const int mask = (1 << FBits) - 1;
    for (int byte = 0; byte < 256; ++byte)
      for (int k = 0; k < perByte; ++k)
        FSpelled[size_t(byte) * 8 + size_t(k)] = static_cast<uint8_t>((byte >> (8 - FBits - k * FBits)) & mask);
  }
  // Count raw samples of row Y from sample First on, a byte each; First
  // starts a byte of the row.
  void Unpack(int32_t Y, size_t First, size_t Count, uint8_t* Out) const {
    const size_t rowStart = size_t(Y) * FRowBytes;
    const size_t start = rowStart + First * size_t(FBits) / 8;
    const size_t end = std::min(FData.size(), rowStart + FRowBytes);
    const size_t held = start < end ? end - start : 0;
    const auto* in = reinterpret_cast<const uint8_t*>(FData.data()) + (held > 0 ? start : 0);
    size_t k = 0;
    if (FBits == 8) {
      k = std::min(Count, held);
      std::memcpy(Out, in, k);
    } else {
      const size_t perByte = size_t(8 / FBits);
      for (size_t i = 0; i < held && k < Count; ++i, k += perByte)
        std::memcpy(Out + k, &FSpelled[size_t(in[i]) * 8], std::min(perByte, Count - k));
      k = std::min(k, Count);
    }
    std::fill(Out + k, Out + Count, uint8_t{0});
  }

 private:
  std::string FData;
  int32_t FBits;
  size_t FRowBytes;
  std::array<uint8_t, 256 * 8> FSpelled{};
};

uint8_t Scaled(uint8_t Sample, int32_t Bits) { return static_cast<uint8_t>(Sample * 255 / ((1 << Bits) - 1)); }

uint16_t BigEndian16(const std::string& Data, size_t At) {
  return At + 1 < Data.size() ? platform::ReadBE16(Data, At) : 0xFFFF;
}

// The palette colours of a PNG's PLTE data.
std::vector<platform::TColor> PaletteOf(const platform::TPNGReader& Reader) {
  std::vector<platform::TColor> palette;
  const std::string& data = Reader.PaletteData();
  for (size_t i = 0; i + 2 < data.size(); i += 3)
    palette.push_back(platform::RGB(uint8_t(data[i]), uint8_t(data[i + 1]), uint8_t(data[i + 2])));
  return palette;
}

struct TPNGLayout {
  int32_t Components = 0;
  int32_t Bits = 8;
  bool Alpha = false;  // a channel of its own
  bool Keyed = false;  // a transparency chunk
  // The transparent colour's raw samples, per component; 16-bit samples
  // were cut to their high bytes, and so is the key.
  uint16_t Key[3] = {0, 0, 0};
};

TPNGLayout LayoutOf(const platform::TPNGReader& Reader) {
  TPNGLayout layout;
  layout.Components = ColourComponents(Reader.ColorType());
  layout.Bits = static_cast<int32_t>(Reader.ImageBitDepth());
  layout.Alpha = Reader.ColorType() == 4 || Reader.ColorType() == 6;
  layout.Keyed = !layout.Alpha && !Reader.TransparencyData().empty();
  for (size_t c = 0; c < 3; ++c) {
    const uint16_t key = BigEndian16(Reader.TransparencyData(), layout.Components == 3 ? 2 * c : 0);
    layout.Key[c] = Reader.SourceBitDepth() == 16 ? key >> 8 : key;
  }
  return layout;
}

// Writes one pixel of a 32-bit bitmap from its raw samples: colour, then
// alpha from the alpha channel (Alpha, when there is one), the palette's
// transparency or the transparent colour.
void PutTransparentPixel(const platform::TPNGReader& Reader, const TPNGLayout& L, const uint8_t* Raw,
                         std::optional<uint8_t> Alpha, const std::vector<platform::TColor>& Palette, uint8_t* Pixel) {
  uint8_t rgb[3];
  uint8_t alpha = 255;
  if (Reader.ColorType() == 3) {
    const std::string& key = Reader.TransparencyData();
    const uint8_t index = Raw[0];
    const platform::TColor c = index < Palette.size() ? Palette[index] : platform::clBlack;
    rgb[0] = platform::GetRValue(c), rgb[1] = platform::GetGValue(c), rgb[2] = platform::GetBValue(c);
    if (index < key.size()) alpha = static_cast<uint8_t>(key[index]);
  } else {
    bool keyed = L.Keyed;
    for (int32_t c = 0; c < 3; ++c) {
      const uint8_t raw = Raw[L.Components == 3 ? c : 0];
      rgb[c] = L.Bits < 8 ? Scaled(raw, L.Bits) : raw;
      keyed = keyed && L.Key[c] == raw;
    }
    if (keyed) alpha = 0;
    if (Alpha) alpha = *Alpha;
  }
  Pixel[0] = rgb[2], Pixel[1] = rgb[1], Pixel[2] = rgb[0], Pixel[3] = alpha;
}

// Writes Width pixels of a row of an opaque image from their raw samples: BGR from RGB,
// palette indices as they are, greys of fewer bits widened to 8.
void PutOpaqueRow(const TPNGLayout& L, bool Grey, const uint8_t* Raw, size_t Width, uint8_t* Row) {
  const size_t width = Width;
  if (L.Components == 3) {
    for (size_t x = 0; x < width; ++x) {
      Row[3 * x] = Raw[3 * x + 2];
      Row[3 * x + 1] = Raw[3 * x + 1];
      Row[3 * x + 2] = Raw[3 * x];
    }
  } else if (Grey && L.Bits < 8) {
    for (size_t x = 0; x < width; ++x) Row[x] = Scaled(Raw[x], L.Bits);
  } else {
    std::memcpy(Row, Raw, width);
  }
}

}  // namespace

bool ReadPNGBitmap(std::string_view Data, platform::Bitmap& Out, std::string& Error) {
  Out = platform::Bitmap();
  platform::TPNGReader reader;
  reader.SetDownSampleImage(true);
  reader.SetDownSampleAlpha(true);
  platform::TMemoryStream stream;
  stream.LoadFromString(std::string(Data));
  reader.LoadFromStream(stream);
  const TPNGLayout layout = LayoutOf(reader);
  if (layout.Components == 0 || reader.ImageData().empty() ||
      !(layout.Bits == 1 || layout.Bits == 2 || layout.Bits == 4 || layout.Bits == 8)) {
    Error = "PNG decoding failed: no image the reader can use";
    return false;
  }
  const auto width = static_cast<int32_t>(std::min<uint32_t>(reader.Width(), 0x7FFFFFFF));
  const auto height = static_cast<int32_t>(std::min<uint32_t>(reader.Height(), 0x7FFFFFFF));
  if (!platform::CheckBitmapSize(width, height, Error)) return false;
  const size_t rowBytes = (size_t(layout.Components) * size_t(width) * size_t(layout.Bits) + 7) / 8;
  const TPackedRows colours(ColourSamples(reader, layout.Components), layout.Bits, rowBytes);
  const std::vector<platform::TColor> palette = PaletteOf(reader);
  // Rows are unpacked a piece at a time, a byte a sample: an image can hold
  // hundreds of millions of pixels, and a row of them would take as much
  // memory again as the bitmap.
  constexpr size_t kPiece = 4096;
  std::vector<uint8_t> raw(size_t(layout.Components) * kPiece);
  const auto pieces = [&](auto Put) {
    for (int32_t y = 0; y < height; ++y)
      for (size_t x = 0; x < size_t(width); x += kPiece) {
        const size_t count = std::min(kPiece, size_t(width) - x);
        colours.Unpack(y, x * size_t(layout.Components), count * size_t(layout.Components), raw.data());
        Put(y, x, count);
      }
  };
  if (layout.Alpha || layout.Keyed) {
    std::optional<TPackedRows> alphas;
    std::vector<uint8_t> alphaRow;
    if (layout.Alpha) {
      alphas.emplace(FlateDecodeString(reader.AlphaData()), 8, size_t(width));
      alphaRow.resize(kPiece);
    }
    if (!Out.SetSize(width, height, platform::TPixelFormat::pf32bit, Error)) return false;
    pieces([&](int32_t Y, size_t X, size_t Count) {
      if (alphas) alphas->Unpack(Y, X, Count, alphaRow.data());
      uint8_t* row = Out.ScanLine(Y) + 4 * X;
      for (size_t x = 0; x < Count; ++x) {
        const std::optional<uint8_t> alpha = alphas ? std::optional<uint8_t>(alphaRow[x]) : std::nullopt;
        PutTransparentPixel(reader, layout, &raw[x * size_t(layout.Components)], alpha, palette, row + 4 * x);
      }
    });
    return true;
  }
  const bool rgb = layout.Components == 3;
  if (!Out.SetSize(width, height, rgb ? platform::TPixelFormat::pf24bit : platform::TPixelFormat::pf8bit, Error))
    return false;
  if (reader.ColorType() == 3) Out.Palette = palette;
  pieces([&](int32_t Y, size_t X, size_t Count) {
    PutOpaqueRow(layout, reader.ColorType() == 0, raw.data(), Count, Out.ScanLine(Y) + X * (rgb ? 3 : 1));
  });
  return true;
}

}  // namespace pdf
