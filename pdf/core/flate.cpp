#include "pdf/core/flate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/codecs/zlib_codec.h"

namespace pdf {

namespace {

// What a built-in resource inflates to, at most, against its compressed size.
constexpr size_t kResourceRatio = 3;
// Deflate codes at most 258 bytes in a bit or two: no stream inflates to more
// than about 1,032 times its size.
constexpr size_t kMaxInflateRatio = 1032;

TPDFDecodeEnd DecodeEnd(platform::TInflateEnd End) {
  switch (End) {
    case platform::TInflateEnd::ieComplete: return TPDFDecodeEnd::deComplete;
    case platform::TInflateEnd::ieTruncated: return TPDFDecodeEnd::deTruncated;
    case platform::TInflateEnd::ieCapReached: return TPDFDecodeEnd::deCapped;
    case platform::TInflateEnd::ieDataError:
    case platform::TInflateEnd::ieFailed: break;
  }
  return TPDFDecodeEnd::deDataError;
}

}  // namespace

std::string InflateResource(std::string_view Compressed) {
  platform::TInflateOptions options;
  options.VerifyChecksum = false;
  options.ExpectedSize = Compressed.size() * kResourceRatio;
  platform::TInflateResult result = platform::ZlibInflate(Compressed, options);
  return result.End == platform::TInflateEnd::ieFailed ? std::string() : std::move(result.Data);
}

std::string FlateEncodeString(const std::string& S) {
  if (S.empty()) return {};
  return platform::ZlibDeflate(S).value_or(std::string());
}

std::string FlateDecodeString(const std::string& S, TPDFDecodeEnd* End, size_t MaxSize, size_t ExpectedSize) {
  TPDFDecodeEnd unused;
  TPDFDecodeEnd& end = End != nullptr ? *End : unused;
  end = TPDFDecodeEnd::deComplete;
  if (S.empty()) return {};
  // The checksum comes after all the data: a mismatch could only turn a
  // complete result into a data error that keeps the same result, so it is
  // not computed.
  platform::TInflateOptions options;
  options.VerifyChecksum = false;
  options.MaxSize = MaxSize;
  // A size the data cannot reach is not trusted: a small stream that
  // declares a huge image would hold memory it never fills.
  options.ExpectedSize = std::min(ExpectedSize, S.size() * kMaxInflateRatio);
  platform::TInflateResult result = platform::ZlibInflate(S, options);
  end = DecodeEnd(result.End);
  // Whatever came before a data error, a truncated end or the cap is kept.
  return result.End == platform::TInflateEnd::ieFailed ? std::string() : std::move(result.Data);
}

std::unique_ptr<platform::TZlibInflateStream> OpenFlateStream(std::string_view S) {
  // Unchecked as in FlateDecodeString.
  return std::make_unique<platform::TZlibInflateStream>(S, platform::TZlibFormat::zfZlib, false);
}

uint8_t PaethPredictor(uint8_t A, uint8_t B, uint8_t C) {
  const int p = A + B - C;
  const int pa = std::abs(p - A);
  const int pb = std::abs(p - B);
  const int pc = std::abs(p - C);
  if (pa <= pb && pa <= pc) return A;
  return pb <= pc ? B : C;
}

namespace {

// How the predicted data is cut into rows.
struct TRowLayout {
  size_t RowBytes = 0;  // bytes of one row without its tag byte
  size_t Rows = 0;
  size_t PixelBytes = 1;  // the PNG filters' distance to the left neighbour
  bool Tagged = false;    // PNG rows start with a filter tag
};

TRowLayout ComputeRowLayout(size_t DataLen, const TPDFFlateParms& Parms) {
  TRowLayout layout;
  if (Parms.BitsPerComponent <= 0 || Parms.Colors <= 0 || Parms.Columns <= 0) return layout;
  const uint64_t pixelBits = uint64_t(Parms.BitsPerComponent) * uint64_t(Parms.Colors);
  // A row longer than the data holds no whole row; this also keeps the
  // products below from overflowing.
  if (pixelBits > (uint64_t(DataLen) * 8 + 7) / uint64_t(Parms.Columns)) return layout;
  layout.RowBytes = static_cast<size_t>((pixelBits * uint64_t(Parms.Columns) + 7) / 8);
  layout.Tagged = Parms.Predictor >= 10;
  layout.PixelBytes = static_cast<size_t>(std::max<uint64_t>(1, (pixelBits + 7) / 8));
  layout.Rows = DataLen / (layout.RowBytes + (layout.Tagged ? 1 : 0));
  return layout;
}

void UndoPngRow(uint8_t Tag, const uint8_t* Src, uint8_t* Cur, const uint8_t* Up, size_t RowBytes, size_t Bpp) {
  const size_t lead = std::min(Bpp, RowBytes);
  switch (Tag) {
    case 1:
      std::memcpy(Cur, Src, lead);
      for (size_t j = lead; j < RowBytes; ++j) Cur[j] = uint8_t(Src[j] + Cur[j - Bpp]);
      return;
    case 2:
      for (size_t j = 0; j < RowBytes; ++j) Cur[j] = uint8_t(Src[j] + (Up ? Up[j] : 0));
      return;
    case 3:
      for (size_t j = 0; j < RowBytes; ++j) {
        const int left = j >= Bpp ? Cur[j - Bpp] : 0;
        const int up = Up ? Up[j] : 0;
        Cur[j] = uint8_t(Src[j] + (left + up) / 2);
      }
      return;
    case 4:
      for (size_t j = 0; j < RowBytes; ++j) {
        const uint8_t left = j >= Bpp ? Cur[j - Bpp] : 0;
        const uint8_t up = Up ? Up[j] : 0;
        const uint8_t upLeft = (Up && j >= Bpp) ? Up[j - Bpp] : 0;
        Cur[j] = uint8_t(Src[j] + PaethPredictor(left, up, upLeft));
      }
      return;
    default: std::memcpy(Cur, Src, RowBytes); return;
  }
}

// Samples are packed most significant bit first. The row buffers carry two
// bytes of slack so that a sample of up to 16 bits is always inside a
// three-byte window.
uint32_t GetSample(const uint8_t* Row, uint64_t BitPos, int Depth) {
  const uint8_t* p = Row + BitPos / 8;
  const uint32_t window = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  return (window >> (24 - BitPos % 8 - Depth)) & ((1u << Depth) - 1);
}

void PutSample(uint8_t* Row, uint64_t BitPos, int Depth, uint32_t Value) {
  uint8_t* p = Row + BitPos / 8;
  const uint32_t window = Value << (24 - BitPos % 8 - Depth);
  p[0] |= uint8_t(window >> 16);
  p[1] |= uint8_t(window >> 8);
  p[2] |= uint8_t(window);
}

// TIFF predictor 2: each sample is the difference to the same component of
// the pixel on its left. That pixel is already rebuilt in the output row, so
// any number of components works without a table of previous values.
void UndoTiffRows(uint8_t* Data, const TRowLayout& Layout, const TPDFFlateParms& Parms) {
  const int depth = Parms.BitsPerComponent;
  const uint64_t samples = uint64_t(Parms.Columns) * uint64_t(Parms.Colors);
  const uint64_t colors = uint64_t(Parms.Colors);
  if (depth == 8) {
    for (size_t r = 0; r < Layout.Rows; ++r) {
      uint8_t* row = Data + r * Layout.RowBytes;
      for (uint64_t s = colors; s < samples; ++s) row[s] = uint8_t(row[s] + row[s - colors]);
    }
    return;
  }
  // Other depths the row cannot carry leave the data as it is.
  if (depth > 16) return;
  const uint32_t mask = (1u << depth) - 1;
  std::vector<uint8_t> src(Layout.RowBytes + 2);
  std::vector<uint8_t> dst(Layout.RowBytes + 2);
  for (size_t r = 0; r < Layout.Rows; ++r) {
    uint8_t* row = Data + r * Layout.RowBytes;
    std::memcpy(src.data(), row, Layout.RowBytes);
    std::fill(dst.begin(), dst.end(), 0);
    for (uint64_t s = 0; s < samples; ++s) {
      const uint32_t left = s >= colors ? GetSample(dst.data(), (s - colors) * depth, depth) : 0;
      PutSample(dst.data(), s * depth, depth, (GetSample(src.data(), s * depth, depth) + left) & mask);
    }
    std::memcpy(row, dst.data(), Layout.RowBytes);
  }
}

}  // namespace

std::string FlateDecodeWithPredictor(const std::string& S, const TPDFFlateParms& Parms, TPDFDecodeEnd* End,
                                     size_t MaxSize, size_t ExpectedSize) {
  // Enough whole rows to give MaxSize bytes: a row cut short would be
  // dropped, and a tagged row is one byte longer in the data.
  const TRowLayout whole = ComputeRowLayout(kMaxDecodedStreamSize, Parms);
  size_t limit = std::min(MaxSize, kMaxDecodedStreamSize);
  if (whole.RowBytes > 0 && MaxSize < kMaxDecodedStreamSize) {
    const size_t stride = whole.RowBytes + (whole.Tagged ? 1 : 0);
    limit = std::min(kMaxDecodedStreamSize, (MaxSize / whole.RowBytes + 1) * stride);
  }
  size_t expected = 0;
  if (whole.RowBytes > 0) {
    const size_t stride = whole.RowBytes + (whole.Tagged ? 1 : 0);
    const size_t rows = (std::min(ExpectedSize, kMaxDecodedStreamSize) + whole.RowBytes - 1) / whole.RowBytes;
    expected = std::min(kMaxDecodedStreamSize, rows * stride);
  }
  const std::string data = FlateDecodeString(S, End, limit, expected);
  const TRowLayout layout = ComputeRowLayout(data.size(), Parms);
  if (layout.Rows == 0) return {};
  std::string out(layout.Rows * layout.RowBytes, '\0');
  // The rows that reach past MaxSize are undone whole, then cut.
  const auto cut = [&] {
    if (out.size() > MaxSize) out.resize(MaxSize);
    return std::move(out);
  };
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  const auto* src = reinterpret_cast<const uint8_t*>(data.data());
  if (!layout.Tagged) {
    std::memcpy(dst, src, out.size());
    if (Parms.Predictor == 2) UndoTiffRows(dst, layout, Parms);
    return cut();
  }
  for (size_t r = 0; r < layout.Rows; ++r) {
    const uint8_t* in = src + r * (layout.RowBytes + 1);
    uint8_t* cur = dst + r * layout.RowBytes;
    const uint8_t* up = r > 0 ? cur - layout.RowBytes : nullptr;
    UndoPngRow(in[0], in + 1, cur, up, layout.RowBytes, layout.PixelBytes);
  }
  return cut();
}

}  // namespace pdf
