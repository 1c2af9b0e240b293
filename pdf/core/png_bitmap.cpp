#include "pdf/core/png_bitmap.h"

#include <algorithm>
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

// Reads the samples of rows of packed samples; bytes past the data read as 0.
class TPackedRows {
 public:
  TPackedRows(std::string Data, int32_t Bits, size_t RowBytes)
      : FData(std::move(Data)), FBits(Bits), FRowBytes(RowBytes) {}
  // Sample K of row Y, raw.
  uint8_t Sample(int32_t Y, size_t K) const {
    const size_t bit = K * size_t(FBits);
    const size_t at = size_t(Y) * FRowBytes + bit / 8;
    if (at >= FData.size()) return 0;
    const auto byte = static_cast<uint8_t>(FData[at]);
    if (FBits == 8) return byte;
    return static_cast<uint8_t>((byte >> (8 - FBits - bit % 8)) & ((1 << FBits) - 1));
  }

 private:
  std::string FData;
  int32_t FBits;
  size_t FRowBytes;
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
};

// Writes pixel X of row Y of a 32-bit bitmap: colour, then alpha from the
// alpha channel, the palette's transparency or the transparent colour.
void PutTransparentPixel(const platform::TPNGReader& Reader, const TPNGLayout& L, const TPackedRows& Colours,
                         const TPackedRows* Alphas, const std::vector<platform::TColor>& Palette, int32_t X, int32_t Y,
                         uint8_t* Pixel) {
  const std::string& key = Reader.TransparencyData();
  uint8_t rgb[3];
  uint8_t alpha = 255;
  if (Reader.ColorType() == 3) {
    const uint8_t index = Colours.Sample(Y, size_t(X));
    const platform::TColor c = index < Palette.size() ? Palette[index] : platform::clBlack;
    rgb[0] = platform::GetRValue(c), rgb[1] = platform::GetGValue(c), rgb[2] = platform::GetBValue(c);
    if (index < key.size()) alpha = static_cast<uint8_t>(key[index]);
  } else {
    bool keyed = L.Keyed;
    for (int32_t c = 0; c < 3; ++c) {
      const uint8_t raw = Colours.Sample(Y, size_t(X) * size_t(L.Components) + size_t(L.Components == 3 ? c : 0));
      rgb[c] = L.Bits < 8 ? Scaled(raw, L.Bits) : raw;
      // The key is a 16-bit sample per component; 16-bit samples were cut to their high bytes.
      const uint16_t wanted = BigEndian16(key, size_t(L.Components == 3 ? 2 * c : 0));
      keyed = keyed && (Reader.SourceBitDepth() == 16 ? wanted >> 8 : wanted) == raw;
    }
    if (keyed) alpha = 0;
    if (Alphas != nullptr) alpha = Alphas->Sample(Y, size_t(X));
  }
  Pixel[0] = rgb[2], Pixel[1] = rgb[1], Pixel[2] = rgb[0], Pixel[3] = alpha;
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
  TPNGLayout layout;
  layout.Components = ColourComponents(reader.ColorType());
  layout.Bits = static_cast<int32_t>(reader.ImageBitDepth());
  if (layout.Components == 0 || reader.ImageData().empty() ||
      !(layout.Bits == 1 || layout.Bits == 2 || layout.Bits == 4 || layout.Bits == 8)) {
    Error = "PNG decoding failed: no image the reader can use";
    return false;
  }
  const auto width = static_cast<int32_t>(std::min<uint32_t>(reader.Width(), 0x7FFFFFFF));
  const auto height = static_cast<int32_t>(std::min<uint32_t>(reader.Height(), 0x7FFFFFFF));
  if (!platform::CheckBitmapSize(width, height, Error)) return false;
  layout.Alpha = reader.ColorType() == 4 || reader.ColorType() == 6;
  layout.Keyed = !layout.Alpha && !reader.TransparencyData().empty();
  const size_t rowBytes = (size_t(layout.Components) * size_t(width) * size_t(layout.Bits) + 7) / 8;
  const TPackedRows colours(ColourSamples(reader, layout.Components), layout.Bits, rowBytes);
  const std::vector<platform::TColor> palette = PaletteOf(reader);
  if (layout.Alpha || layout.Keyed) {
    std::optional<TPackedRows> alphas;
    if (layout.Alpha) alphas.emplace(FlateDecodeString(reader.AlphaData()), 8, size_t(width));
    if (!Out.SetSize(width, height, platform::TPixelFormat::pf32bit, Error)) return false;
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = Out.ScanLine(y);
      for (int32_t x = 0; x < width; ++x)
        PutTransparentPixel(reader, layout, colours, alphas ? &*alphas : nullptr, palette, x, y, row + 4 * x);
    }
    return true;
  }
  const bool rgb = layout.Components == 3;
  if (!Out.SetSize(width, height, rgb ? platform::TPixelFormat::pf24bit : platform::TPixelFormat::pf8bit, Error))
    return false;
  if (reader.ColorType() == 3) Out.Palette = palette;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = Out.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      if (rgb) {
        for (int32_t c = 0; c < 3; ++c) row[3 * x + 2 - c] = colours.Sample(y, size_t(3 * x + c));
      } else {
        const uint8_t raw = colours.Sample(y, size_t(x));
        row[x] = reader.ColorType() == 0 && layout.Bits < 8 ? Scaled(raw, layout.Bits) : raw;
      }
    }
  }
  return true;
}

}  // namespace pdf
