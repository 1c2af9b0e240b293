#include "pdf/core/flate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pdf/core/decode_buffer.h"

namespace pdf {

namespace {

constexpr size_t kBufferStep = 256;
// Most streams inflate to less than this many times their size; reserving
// that much up front saves copying the output as it grows.
constexpr size_t kExpectedRatio = 8;

size_t RoundUpToStep(size_t n) { return (n + kBufferStep - 1) / kBufferStep * kBufferStep; }

// zlib counts bytes in uInt; longer strings are fed in slices.
void FeedInput(z_stream& Z, const std::string& S, size_t& Taken) {
  if (Z.avail_in != 0 || Taken == S.size()) return;
  const size_t slice = std::min<size_t>(S.size() - Taken, UINT_MAX);
  Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(S.data() + Taken));
  Z.avail_in = static_cast<uInt>(slice);
  Taken += slice;
}

class TInflater {
 public:
  // The checksum comes after all the data: a mismatch could only turn a
  // complete result into a data error that keeps the same result, so it is
  // not computed.
  TInflater() { FReady = inflateInit(&FZ) == Z_OK && inflateValidate(&FZ, 0) == Z_OK; }
  ~TInflater() {
    if (FReady) inflateEnd(&FZ);
  }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  bool Ready() const { return FReady; }
  z_stream& Z() { return FZ; }

 private:
  z_stream FZ{};
  bool FReady = false;
};

class TDeflater {
 public:
  TDeflater() { FReady = deflateInit(&FZ, Z_DEFAULT_COMPRESSION) == Z_OK; }
  ~TDeflater() {
    if (FReady) deflateEnd(&FZ);
  }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  bool Ready() const { return FReady; }
  z_stream& Z() { return FZ; }

 private:
  z_stream FZ{};
  bool FReady = false;
};

// Points zlib at the unused tail of Out, which holds Used bytes of output.
void SetOutput(z_stream& Z, std::string& Out, size_t Used) {
  Z.next_out = reinterpret_cast<Bytef*>(Out.data() + Used);
  Z.avail_out = static_cast<uInt>(std::min<size_t>(Out.size() - Used, UINT_MAX));
}

}  // namespace

std::string FlateEncodeString(const std::string& S) {
  if (S.empty()) return {};
  TDeflater deflater;
  if (!deflater.Ready()) return {};
  z_stream& z = deflater.Z();
  std::string out(RoundUpToStep(deflateBound(&z, S.size())), '\0');
  size_t taken = 0;
  size_t used = 0;
  for (;;) {
    FeedInput(z, S, taken);
    if (used == out.size()) out.resize(out.size() + out.size() / 2 + kBufferStep);
    SetOutput(z, out, used);
    const uInt room = z.avail_out;
    const int flush = (taken == S.size()) ? Z_FINISH : Z_NO_FLUSH;
    const int ret = deflate(&z, flush);
    used += room - z.avail_out;
    if (ret == Z_STREAM_END) break;
    if (ret != Z_OK && ret != Z_BUF_ERROR) return {};
  }
  out.resize(used);
  return out;
}

std::string FlateDecodeString(const std::string& S, TPDFFlateEnd* End) {
  TPDFFlateEnd unused;
  TPDFFlateEnd& end = End != nullptr ? *End : unused;
  end = TPDFFlateEnd::feComplete;
  if (S.empty()) return {};
  TInflater inflater;
  if (!inflater.Ready()) {
    end = TPDFFlateEnd::feDataError;
    return {};
  }
  z_stream& z = inflater.Z();
  TDecodeBuffer out(S.size() > kMaxDecodedStreamSize / kExpectedRatio ? kMaxDecodedStreamSize
                                                                      : S.size() * kExpectedRatio);
  size_t taken = 0;
  for (;;) {
    FeedInput(z, S, taken);
    // No room left under the cap ends decoding with what was produced.
    if (!out.MakeRoom(1)) {
      end = TPDFFlateEnd::feCapped;
      break;
    }
    z.next_out = reinterpret_cast<Bytef*>(out.Tail());
    z.avail_out = static_cast<uInt>(std::min<size_t>(out.Room(), UINT_MAX));
    const uInt room = z.avail_out;
    const int ret = inflate(&z, Z_NO_FLUSH);
    out.Commit(room - z.avail_out);
    if (ret == Z_STREAM_END) break;
    if (ret != Z_OK && ret != Z_BUF_ERROR) {
      end = TPDFFlateEnd::feDataError;
      if (ret == Z_DATA_ERROR) break;
      return {};
    }
    // Output room left over with all input taken: the data ended early.
    if (z.avail_in == 0 && taken == S.size() && z.avail_out != 0) {
      end = TPDFFlateEnd::feTruncated;
      break;
    }
  }
  return out.Take();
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
  size_t RowBytes = 0;   // bytes of one row without its tag byte
  size_t Rows = 0;
  size_t PixelBytes = 1; // the PNG filters' distance to the left neighbour
  bool Tagged = false;   // PNG rows start with a filter tag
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
    default:
      std::memcpy(Cur, Src, RowBytes);
      return;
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

std::string FlateDecodeWithPredictor(const std::string& S, const TPDFFlateParms& Parms, TPDFFlateEnd* End) {
  const std::string data = FlateDecodeString(S, End);
  const TRowLayout layout = ComputeRowLayout(data.size(), Parms);
  if (layout.Rows == 0) return {};
  std::string out(layout.Rows * layout.RowBytes, '\0');
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  const auto* src = reinterpret_cast<const uint8_t*>(data.data());
  if (!layout.Tagged) {
    std::memcpy(dst, src, out.size());
    if (Parms.Predictor == 2) UndoTiffRows(dst, layout, Parms);
    return out;
  }
  for (size_t r = 0; r < layout.Rows; ++r) {
    const uint8_t* in = src + r * (layout.RowBytes + 1);
    uint8_t* cur = dst + r * layout.RowBytes;
    const uint8_t* up = r > 0 ? cur - layout.RowBytes : nullptr;
    UndoPngRow(in[0], in + 1, cur, up, layout.RowBytes, layout.PixelBytes);
  }
  return out;
}

}  // namespace pdf
