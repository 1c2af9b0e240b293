#include "platform/codecs/zlib_codec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace platform {

namespace {

constexpr size_t kBufferStep = 256;
// Most streams inflate to less than this many times their size; reserving
// that much up front saves copying the output as it grows.
constexpr size_t kExpectedRatio = 8;
// Deflate never packs more than this many bytes into one: a guess the caller
// takes from elsewhere (an image's declared size) reserves no more than the
// input can give.
constexpr size_t kMaxDeflateRatio = 1032;
// zlib's default memory level, which deflateInit uses.
constexpr int kMemLevel = 8;

size_t RoundUpToStep(size_t n) { return (n + kBufferStep - 1) / kBufferStep * kBufferStep; }

int WindowBits(TZlibFormat Format) { return Format == TZlibFormat::zfRaw ? -MAX_WBITS : MAX_WBITS; }

// zlib counts bytes in uInt; longer inputs are fed in slices.
void FeedInput(z_stream& Z, std::string_view S, size_t& Taken) {
  if (Z.avail_in != 0 || Taken == S.size()) return;
  const size_t slice = std::min<size_t>(S.size() - Taken, UINT_MAX);
  Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(S.data() + Taken));
  Z.avail_in = static_cast<uInt>(slice);
  Taken += slice;
}

class TInflater {
 public:
  TInflater(TZlibFormat Format, bool VerifyChecksum) {
    FOpen = inflateInit2(&FZ, WindowBits(Format)) == Z_OK;
    FReady = FOpen && (VerifyChecksum || inflateValidate(&FZ, 0) == Z_OK);
  }
  ~TInflater() {
    if (FOpen) inflateEnd(&FZ);
  }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  bool Ready() const { return FReady; }
  z_stream& Z() { return FZ; }

 private:
  z_stream FZ{};
  bool FOpen = false;
  bool FReady = false;
};

class TDeflater {
 public:
  TDeflater(int Level, TZlibFormat Format) {
    FReady = deflateInit2(&FZ, Level, Z_DEFLATED, WindowBits(Format), kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  }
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

// The output has filled the cap: inflating into one spare byte tells data
// that ends exactly there from data that goes on.
TInflateEnd EndAtCap(z_stream& Z, std::string_view In, size_t& Taken) {
  for (;;) {
    FeedInput(Z, In, Taken);
    Bytef spare = 0;
    Z.next_out = &spare;
    Z.avail_out = 1;
    const int ret = inflate(&Z, Z_NO_FLUSH);
    if (Z.avail_out == 0) return TInflateEnd::ieCapReached;
    if (ret == Z_STREAM_END) return TInflateEnd::ieComplete;
    if (ret == Z_DATA_ERROR) return TInflateEnd::ieDataError;
    // What was produced up to the cap stands whatever zlib says now.
    if (ret != Z_OK && ret != Z_BUF_ERROR) return TInflateEnd::ieCapReached;
    if (Z.avail_in == 0 && Taken == In.size()) return TInflateEnd::ieTruncated;
  }
}

TInflateEnd InflateInto(z_stream& Z, std::string_view In, TDecodeBuffer& Out) {
  size_t taken = 0;
  for (;;) {
    FeedInput(Z, In, taken);
    if (!Out.MakeRoom(1)) return EndAtCap(Z, In, taken);
    Z.next_out = reinterpret_cast<Bytef*>(Out.Tail());
    Z.avail_out = static_cast<uInt>(std::min<size_t>(Out.Room(), UINT_MAX));
    const uInt room = Z.avail_out;
    const int ret = inflate(&Z, Z_NO_FLUSH);
    Out.Commit(room - Z.avail_out);
    if (ret == Z_STREAM_END) return TInflateEnd::ieComplete;
    if (ret == Z_DATA_ERROR) return TInflateEnd::ieDataError;
    if (ret != Z_OK && ret != Z_BUF_ERROR) return TInflateEnd::ieFailed;
    // Output room left over with all input taken: the data ended early.
    if (Z.avail_in == 0 && taken == In.size() && Z.avail_out != 0) return TInflateEnd::ieTruncated;
  }
}

}  // namespace

TInflateResult ZlibInflate(std::string_view In, const TInflateOptions& Options) {
  TInflateResult result;
  TInflater inflater(Options.Format, Options.VerifyChecksum);
  if (!inflater.Ready()) return result;
  const size_t cap = std::min(Options.MaxSize, kMaxDecodedSize);
  size_t expected = Options.ExpectedSize;
  if (expected == 0) expected = In.size() > cap / kExpectedRatio ? cap : In.size() * kExpectedRatio;
  if (In.size() < cap / kMaxDeflateRatio) expected = std::min(expected, In.size() * kMaxDeflateRatio);
  TDecodeBuffer out(expected, cap);
  result.End = InflateInto(inflater.Z(), In, out);
  result.Data = out.Take();
  return result;
}

std::optional<std::string> ZlibDeflate(std::string_view In, int Level, TZlibFormat Format) {
  TDeflater deflater(Level, Format);
  if (!deflater.Ready()) return std::nullopt;
  z_stream& z = deflater.Z();
  std::string out(RoundUpToStep(deflateBound(&z, In.size())), '\0');
  size_t taken = 0;
  size_t used = 0;
  for (;;) {
    FeedInput(z, In, taken);
    if (used == out.size()) out.resize(out.size() + out.size() / 2 + kBufferStep);
    SetOutput(z, out, used);
    const uInt room = z.avail_out;
    const int flush = (taken == In.size()) ? Z_FINISH : Z_NO_FLUSH;
    const int ret = deflate(&z, flush);
    used += room - z.avail_out;
    if (ret == Z_STREAM_END) break;
    if (ret != Z_OK && ret != Z_BUF_ERROR) return std::nullopt;
  }
  out.resize(used);
  return out;
}

struct TZlibDeflateStream::TState {
  TState(int Level, TZlibFormat Format) : Deflater(Level, Format), Ready(Deflater.Ready()) {}
  TDeflater Deflater;
  bool Ready;
};

TZlibDeflateStream::TZlibDeflateStream(int Level, TZlibFormat Format)
    : FState(std::make_unique<TState>(Level, Format)) {}

TZlibDeflateStream::~TZlibDeflateStream() = default;

bool TZlibDeflateStream::Append(std::string_view In, std::string& Out) { return Run(In, Z_NO_FLUSH, Out); }

bool TZlibDeflateStream::Finish(std::string& Out) { return Run({}, Z_FINISH, Out); }

bool TZlibDeflateStream::Run(std::string_view In, int Flush, std::string& Out) {
  if (!FState->Ready) return false;
  z_stream& z = FState->Deflater.Z();
  size_t taken = 0;
  size_t used = Out.size();
  bool ok = true;
  for (;;) {
    FeedInput(z, In, taken);
    const bool allIn = taken == In.size() && z.avail_in == 0;
    if (used == Out.size()) Out.resize(Out.size() + std::max<size_t>(In.size() / 4, kBufferStep));
    SetOutput(z, Out, used);
    const uInt room = z.avail_out;
    const int ret = deflate(&z, allIn ? Flush : Z_NO_FLUSH);
    used += room - z.avail_out;
    if (ret == Z_STREAM_END) break;
    if (ret != Z_OK && ret != Z_BUF_ERROR) {
      ok = false;
      break;
    }
    // Without a finish, zlib is done with the input once it leaves output room unused.
    if (allIn && Flush == Z_NO_FLUSH && z.avail_out != 0) break;
  }
  Out.resize(used);
  // A finished or failed stream takes nothing more.
  if (!ok || Flush == Z_FINISH) FState->Ready = false;
  return ok;
}

}  // namespace platform
