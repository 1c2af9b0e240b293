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

}  // namespace

struct TZlibInflateStream::TState {
  TState(TZlibFormat Format, bool VerifyChecksum) : Inflater(Format, VerifyChecksum) {}
  TInflater Inflater;
};

TZlibInflateStream::TZlibInflateStream(std::string_view In, TZlibFormat Format, bool VerifyChecksum)
    : FState(std::make_unique<TState>(Format, VerifyChecksum)), FIn(In) {
  if (!FState->Inflater.Ready()) Finish(TInflateEnd::ieFailed);
}

TZlibInflateStream::~TZlibInflateStream() = default;

void TZlibInflateStream::Finish(TInflateEnd End) {
  FEnded = true;
  FEnd = End;
}

size_t TZlibInflateStream::Read(char* Out, size_t Count) {
  z_stream& z = FState->Inflater.Z();
  size_t done = 0;
  while (done < Count && !FEnded) {
    FeedInput(z, FIn, FTaken);
    z.next_out = reinterpret_cast<Bytef*>(Out + done);
    z.avail_out = static_cast<uInt>(std::min<size_t>(Count - done, UINT_MAX));
    const uInt room = z.avail_out;
    const int ret = inflate(&z, Z_NO_FLUSH);
    done += room - z.avail_out;
    if (ret == Z_STREAM_END) {
      Finish(TInflateEnd::ieComplete);
    } else if (ret == Z_DATA_ERROR) {
      Finish(TInflateEnd::ieDataError);
    } else if (ret != Z_OK && ret != Z_BUF_ERROR) {
      Finish(TInflateEnd::ieFailed);
    } else if (z.avail_in == 0 && FTaken == FIn.size() && z.avail_out != 0) {
      // Output room left over with all input taken: the data ended early.
      Finish(TInflateEnd::ieTruncated);
    }
  }
  return done;
}

namespace {

// The output has filled the cap: inflating into one spare byte tells data
// that ends exactly there from data that goes on. What was produced up to
// the cap stands whatever zlib says then.
TInflateEnd EndAtCap(TZlibInflateStream& Stream) {
  char spare = 0;
  if (Stream.Read(&spare, 1) == 1 || Stream.End() == TInflateEnd::ieFailed) return TInflateEnd::ieCapReached;
  return Stream.End();
}

}  // namespace

TInflateResult ZlibInflate(std::string_view In, const TInflateOptions& Options) {
  TInflateResult result;
  TZlibInflateStream stream(In, Options.Format, Options.VerifyChecksum);
  if (stream.Ended()) return result;
  const size_t cap = std::min(Options.MaxSize, kMaxDecodedSize);
  size_t expected = Options.ExpectedSize;
  if (expected == 0) expected = In.size() > cap / kExpectedRatio ? cap : In.size() * kExpectedRatio;
  TDecodeBuffer out(expected, cap);
  bool capped = false;
  while (!stream.Ended() && !capped) {
    capped = !out.MakeRoom(1);
    if (!capped) out.Commit(stream.Read(out.Tail(), out.Room()));
  }
  result.End = capped ? EndAtCap(stream) : stream.End();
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
