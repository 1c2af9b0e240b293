#include "pdf/images/jpeg2000_bitmap.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/drawing/picture.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/processors.h"

namespace pdf {

namespace {

constexpr char kDecodeFailed[] = "JPEG 2000 image decoding failed";

// Decoding holds every sample as a 32-bit integer, and the codec its own
// working copy of a tile beside it. The samples an image may decode to are
// bounded twice: by a fixed cap (256 MiB of samples), and by its data, since
// a header alone can claim any size. Extremely compressed data holds little
// detail, so an image beyond either bound is decoded at a lower resolution
// instead (each halving quarters the samples), and refused only when its
// resolution levels do not reach down far enough.
constexpr uint64_t kMaxDecodedSamples = uint64_t{1} << 26;
constexpr uint64_t kFreeSamples = uint64_t{1} << 20;
constexpr uint64_t kSamplesPerDataByte = 1024;

// The codec keeps some kilobytes of state for every component of every tile
// from the moment it reads the main header, before any check of ours can
// run on what it read. Complete data holds at least a byte for each of them;
// a header that declares more than kMaxTileComponents of them and more than
// one for every kDataBytesPerTileComponent bytes of data is refused.
constexpr uint64_t kMaxTileComponents = 4096;
constexpr uint64_t kDataBytesPerTileComponent = 64;

// Code-blocks decode apart from one another, on as many threads as the
// codec is given, to the same samples. A picture of this much data (a photo
// of a fraction of a megapixel on) takes milliseconds to decode on one
// thread, far more than starting the threads; smaller ones decode on the
// caller's thread alone. More than kMaxThreads rarely find work enough.
constexpr size_t kThreadedDataBytes = size_t{64} << 10;
constexpr int32_t kMaxThreads = 4;

// The most bytes of codec messages kept for the error's detail.
constexpr size_t kMaxDetail = 512;

// The codec's messages are gathered here for the error path, never printed.
struct TCodecMessages {
  std::string Error;
};

void KeepError(const char* Message, void* ClientData) {
  auto* messages = static_cast<TCodecMessages*>(ClientData);
  if (Message != nullptr && messages->Error.size() < kMaxDetail) {
    messages->Error.append(Message, strnlen(Message, kMaxDetail - messages->Error.size()));
  }
}

void Ignore(const char*, void*) {}

void RouteMessages(opj_codec_t* Codec, TCodecMessages& Messages) {
  opj_set_error_handler(Codec, KeepError, &Messages);
  opj_set_warning_handler(Codec, Ignore, nullptr);
  opj_set_info_handler(Codec, Ignore, nullptr);
}

struct TCodecDeleter {
  void operator()(opj_codec_t* C) const { opj_destroy_codec(C); }
};
struct TStreamDeleter {
  void operator()(opj_stream_t* S) const { opj_stream_destroy(S); }
};
struct TImageDeleter {
  void operator()(opj_image_t* I) const { opj_image_destroy(I); }
};
struct TInfoDeleter {
  void operator()(opj_codestream_info_v2_t* I) const { opj_destroy_cstr_info(&I); }
};
using TCodec = std::unique_ptr<opj_codec_t, TCodecDeleter>;
using TCodecStream = std::unique_ptr<opj_stream_t, TStreamDeleter>;
using TCodecImage = std::unique_ptr<opj_image_t, TImageDeleter>;
using TCodecInfo = std::unique_ptr<opj_codestream_info_v2_t, TInfoDeleter>;

// Bytes in memory as the codec's input or output. Skips and seeks beyond the
// end behave as a file's do: later reads find nothing, later writes fill up.
struct TMemory {
  std::string_view Input;
  std::string* Output = nullptr;
  uint64_t Position = 0;
  uint64_t Size() const { return Output != nullptr ? Output->size() : Input.size(); }
};

OPJ_SIZE_T ReadMemory(void* Buffer, OPJ_SIZE_T Count, void* UserData) {
  auto* m = static_cast<TMemory*>(UserData);
  if (m->Position >= m->Input.size()) return static_cast<OPJ_SIZE_T>(-1);
  const uint64_t n = std::min<uint64_t>(Count, m->Input.size() - m->Position);
  std::memcpy(Buffer, m->Input.data() + m->Position, n);
  m->Position += n;
  return static_cast<OPJ_SIZE_T>(n);
}

OPJ_SIZE_T WriteMemory(void* Buffer, OPJ_SIZE_T Count, void* UserData) {
  auto* m = static_cast<TMemory*>(UserData);
  if (m->Output->size() < m->Position + Count) m->Output->resize(m->Position + Count);
  std::memcpy(m->Output->data() + m->Position, Buffer, Count);
  m->Position += Count;
  return Count;
}

OPJ_OFF_T SkipMemory(OPJ_OFF_T Count, void* UserData) {
  auto* m = static_cast<TMemory*>(UserData);
  if (Count < 0) {
    const uint64_t back = std::min<uint64_t>(static_cast<uint64_t>(-Count), m->Position);
    m->Position -= back;
    return -static_cast<OPJ_OFF_T>(back);
  }
  m->Position = m->Output != nullptr ? m->Position + static_cast<uint64_t>(Count)
                                     : std::min<uint64_t>(m->Size(), m->Position + static_cast<uint64_t>(Count));
  return Count;
}

OPJ_BOOL SeekMemory(OPJ_OFF_T Offset, void* UserData) {
  auto* m = static_cast<TMemory*>(UserData);
  if (Offset < 0) return OPJ_FALSE;
  m->Position = m->Output != nullptr ? static_cast<uint64_t>(Offset) : std::min<uint64_t>(m->Size(), uint64_t(Offset));
  return OPJ_TRUE;
}

TCodecStream MemoryStream(TMemory& Memory, bool Input) {
  TCodecStream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, Input ? OPJ_TRUE : OPJ_FALSE));
  if (!stream) return stream;
  opj_stream_set_user_data(stream.get(), &Memory, nullptr);
  if (Input) {
    opj_stream_set_user_data_length(stream.get(), Memory.Input.size());
    opj_stream_set_read_function(stream.get(), ReadMemory);
  } else {
    opj_stream_set_write_function(stream.get(), WriteMemory);
  }
  opj_stream_set_skip_function(stream.get(), SkipMemory);
  opj_stream_set_seek_function(stream.get(), SeekMemory);
  return stream;
}

uint64_t CeilShift(uint64_t V, int32_t Shift) { return (V + (uint64_t{1} << Shift) - 1) >> Shift; }

// The reference grid's extent at a reduction.
uint64_t ReducedExtent(OPJ_UINT32 Low, OPJ_UINT32 High, int32_t Reduction) {
  const uint64_t low = CeilShift(Low, Reduction), high = CeilShift(High, Reduction);
  return high > low ? high - low : 0;
}

uint64_t SamplesAt(const opj_image_t& Image, int32_t Reduction) {
  uint64_t samples = ReducedExtent(Image.x0, Image.x1, Reduction) * ReducedExtent(Image.y0, Image.y1, Reduction);
  for (OPJ_UINT32 c = 0; c < Image.numcomps; ++c) {
    samples += CeilShift(Image.comps[c].w, Reduction) * CeilShift(Image.comps[c].h, Reduction);
  }
  return samples;
}

// The fewest halvings that bring the image within its budget, or -1.
int32_t ChooseReduction(opj_codec_t* Codec, const opj_image_t& Image, size_t DataSize) {
  const uint64_t budget = std::clamp<uint64_t>(uint64_t(DataSize) * kSamplesPerDataByte, kFreeSamples,
                                               kMaxDecodedSamples);
  if (SamplesAt(Image, 0) <= budget) return 0;
  TCodecInfo info(opj_get_cstr_info(Codec));
  if (!info || info->m_default_tile_info.tccp_info == nullptr) return -1;
  uint32_t levels = 32;
  for (OPJ_UINT32 c = 0; c < info->nbcomps; ++c) {
    levels = std::min<uint32_t>(levels, info->m_default_tile_info.tccp_info[c].numresolutions);
  }
  for (int32_t r = 1; r < static_cast<int32_t>(levels); ++r) {
    if (SamplesAt(Image, r) <= budget) return r;
  }
  return -1;
}

// Where the codestream lies in a JP2 file: the contents of its codestream
// box, up to the box's end or the data's. Empty when there is none.
std::pair<size_t, size_t> JP2Codestream(std::string_view Data) {
  uint64_t at = 0;
  while (at + 8 <= Data.size()) {
    uint64_t length = platform::ReadBE32(Data, at), header = 8;
    if (length == 1 && at + 16 <= Data.size()) {
      length = uint64_t(platform::ReadBE32(Data, at + 8)) << 32 | platform::ReadBE32(Data, at + 12);
      header = 16;
    }
    if (length == 0) length = Data.size() - at;
    if (length < header) break;
    if (Data.substr(at + 4, 4) == "jp2c") {
      return {static_cast<size_t>(at + header), static_cast<size_t>(std::min<uint64_t>(at + length, Data.size()))};
    }
    at += length;
  }
  return {Data.size(), Data.size()};
}

// Walks a codestream's markers: the main header's segments, then tile-part
// after tile-part by their lengths, up to the end marker or to where the
// structure stops making sense. Returns where the walk ended.
size_t CodestreamLength(std::string_view Data) {
  uint64_t at = 2;
  while (at + 4 <= Data.size() && uint8_t(Data[at]) == 0xFF) {
    const uint8_t marker = uint8_t(Data[at + 1]);
    if (marker == 0xD9) return static_cast<size_t>(at + 2);
    if (marker == 0x90) {
      if (at + 10 > Data.size() || platform::ReadBE32(Data, at + 6) == 0) break;
      at += platform::ReadBE32(Data, at + 6);
    } else {
      at += 2 + (uint32_t(uint8_t(Data[at + 2])) << 8 | uint8_t(Data[at + 3]));
    }
  }
  return static_cast<size_t>(std::min<uint64_t>(at, Data.size()));
}

// The codec reads ahead in blocks, so what it consumed is told by the data's
// structure: a JP2 file ends with its codestream box, a codestream with its
// end marker or its last tile-part.
size_t DataLength(std::string_view Data, bool JP2) { return JP2 ? JP2Codestream(Data).second : CodestreamLength(Data); }

// A tile-part cut short claims more bytes than the data holds, and the codec
// would reserve all of them: such lengths are set to what is there, in Copy.
// Every start-of-tile marker segment is looked for, not only those a walk of
// the markers reaches, since the codec skips damaged segments to find them.
std::string_view FitTileParts(std::string_view Data, bool JP2, std::string& Copy) {
  const size_t end = JP2 ? JP2Codestream(Data).second : Data.size();
  constexpr std::string_view kSOT("\xFF\x90\x00\x0A", 4);
  for (size_t at = Data.find(kSOT); at != std::string_view::npos && at + 10 <= end; at = Data.find(kSOT, at + 1)) {
    const uint64_t fits = end - at;
    if (platform::ReadBE32(Data, at + 6) <= fits) continue;
    if (Copy.empty()) Copy = Data;
    for (int i = 0; i < 4; ++i) Copy[at + 6 + size_t(i)] = static_cast<char>(fits >> (24 - 8 * i));
  }
  return Copy.empty() ? Data : std::string_view(Copy);
}

// Whether the tiles and components the image size segment declares stay
// within what the data can justify; data without a readable segment is left
// to the codec to refuse.
bool TileComponentsFit(std::string_view Data, bool JP2) {
  const std::string_view code = Data.substr(JP2 ? JP2Codestream(Data).first : 0);
  if (code.size() < 42 || code.substr(0, 4) != "\xFF\x4F\xFF\x51") return true;
  const auto tilesAlong = [&](size_t Extent, size_t TileSize, size_t TileOffset) -> uint64_t {
    const uint64_t extent = platform::ReadBE32(code, Extent), size = platform::ReadBE32(code, TileSize),
                   offset = platform::ReadBE32(code, TileOffset);
    return size == 0 || extent <= offset ? 0 : (extent - offset + size - 1) / size;
  };
  const uint64_t components = uint32_t(uint8_t(code[40])) << 8 | uint8_t(code[41]);
  const uint64_t units = tilesAlong(8, 24, 32) * tilesAlong(12, 28, 36) * components;
  return units <= std::max<uint64_t>(kMaxTileComponents, Data.size() / kDataBytesPerTileComponent);
}

TCodecImage Decode(std::string_view Data, bool JP2, uint64_t& Consumed, int32_t& Reduction) {
  if (!TileComponentsFit(Data, JP2)) throw EJpeg2000Error(kDecodeFailed, "more tiles than the data can hold");
  TCodecMessages messages;
  TCodec codec(opj_create_decompress(JP2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  if (!codec) throw EJpeg2000Error(kDecodeFailed);
  RouteMessages(codec.get(), messages);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  std::string fitted;
  TMemory memory{FitTileParts(Data, JP2, fitted)};
  TCodecStream stream = MemoryStream(memory, true);
  opj_image_t* header = nullptr;
  bool ok = stream && opj_setup_decoder(codec.get(), &parameters) &&
            // Data cut short still shows what arrived, as other readers do.
            opj_decoder_set_strict_mode(codec.get(), OPJ_FALSE);
  // A codec without threads decodes on this one.
  if (ok && Data.size() >= kThreadedDataBytes)
    opj_codec_set_threads(codec.get(), std::min(platform::UsableProcessors(), kMaxThreads));
  ok = ok && opj_read_header(stream.get(), codec.get(), &header);
  TCodecImage image(header);
  if (ok && image && image->numcomps > 0) {
    Reduction = ChooseReduction(codec.get(), *image, Data.size());
    if (Reduction < 0) throw EJpeg2000Error(kDecodeFailed, "image too large for its data");
    ok = opj_set_decoded_resolution_factor(codec.get(), static_cast<OPJ_UINT32>(Reduction)) &&
         opj_decode(codec.get(), stream.get(), image.get()) && opj_end_decompress(codec.get(), stream.get());
  }
  if (!ok || !image || image->numcomps == 0) throw EJpeg2000Error(kDecodeFailed, messages.Error);
  Consumed = std::min<uint64_t>(memory.Position, DataLength(Data, JP2));
  return image;
}

// Where one component's samples go: the bytes of each pixel they fill, and
// how a sample becomes a byte.
struct TChannel {
  const opj_image_comp_t* Comp;
  std::vector<int32_t> Bytes;
  int64_t Offset = 0;
  int64_t Maximum = 255;
  bool Eight = true;

  TChannel(const opj_image_comp_t& C, std::vector<int32_t> Targets) : Comp(&C), Bytes(std::move(Targets)) {
    uint32_t precision = std::clamp<uint32_t>(C.prec, 1, 31);
    Offset = C.sgnd ? int64_t{1} << (precision - 1) : 0;
    // Some writers declare palettes of fewer bits than their entries hold;
    // the samples then tell the real depth.
    const int64_t largest = C.sgnd ? 0 : Largest(C);
    while (precision < 31 && largest >> precision != 0) ++precision;
    Maximum = (int64_t{1} << precision) - 1;
    Eight = precision == 8;
  }
  static int64_t Largest(const opj_image_comp_t& C) {
    const size_t count = size_t{C.w} * size_t{C.h};
    return count == 0 ? 0 : *std::max_element(C.data, C.data + count);
  }
  uint8_t ToByte(int32_t Sample) const {
    const int64_t v = std::clamp<int64_t>(int64_t{Sample} + Offset, 0, Maximum);
    return static_cast<uint8_t>(Eight ? v : v * 255 / Maximum);
  }
};

// Writes a channel into every pixel its samples cover; a subsampled sample
// covers a block of Dx x Dy pixels.
void WriteChannel(const TChannel& Channel, platform::Bitmap& Bitmap) {
  const opj_image_comp_t& c = *Channel.Comp;
  const int64_t w = c.w, h = c.h;
  const int64_t dx = std::max<OPJ_UINT32>(c.dx, 1), dy = std::max<OPJ_UINT32>(c.dy, 1);
  const int64_t width = std::min<int64_t>(Bitmap.Width(), w * dx);
  const int64_t height = std::min<int64_t>(Bitmap.Height(), h * dy);
  const size_t bpp = static_cast<size_t>(Bitmap.BitsPerPixel() / 8);
  std::vector<uint8_t> row(static_cast<size_t>(width));
  for (int64_t y = 0; y < height; ++y) {
    const OPJ_INT32* samples = c.data + (y / dy) * w;
    for (int64_t x = 0; x < width; ++x) row[static_cast<size_t>(x)] = Channel.ToByte(samples[x / dx]);
    uint8_t* pixels = Bitmap.ScanLine(static_cast<int32_t>(y));
    for (int32_t b : Channel.Bytes) {
      for (int64_t x = 0; x < width; ++x) pixels[size_t(x) * bpp + size_t(b)] = row[size_t(x)];
    }
  }
}

uint8_t ClampByte(double V) { return static_cast<uint8_t>(std::clamp(std::nearbyint(V), 0.0, 255.0)); }

// Y in byte 2, Cb in byte 1, Cr in byte 0 become R, G, B in place.
void ConvertYCC(platform::Bitmap& Bitmap) {
  const size_t bpp = static_cast<size_t>(Bitmap.BitsPerPixel() / 8);
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    uint8_t* p = Bitmap.ScanLine(y);
    for (int32_t x = 0; x < Bitmap.Width(); ++x, p += bpp) {
      const double luma = p[2], cb = p[1] - 128.0, cr = p[0] - 128.0;
      p[2] = ClampByte(luma + 1.402 * cr);
      p[1] = ClampByte(luma - 0.34414 * cb - 0.71414 * cr);
      p[0] = ClampByte(luma + 1.772 * cb);
    }
  }
}

}  // namespace

bool TJpeg2000Bitmap::IsJP2(std::string_view Data) {
  return Data.size() >= 8 && Data.substr(0, 8) == std::string_view("\x00\x00\x00\x0C\x6A\x50\x20\x20", 8);
}

bool TJpeg2000Bitmap::IsCodestream(std::string_view Data) {
  return Data.size() >= 8 && Data.substr(0, 4) == "\xFF\x4F\xFF\x51";
}

size_t TJpeg2000Bitmap::LoadFromBytes(std::string_view Data) {
  const bool jp2 = IsJP2(Data);
  if (!jp2 && !IsCodestream(Data)) throw EJpeg2000Error("Unknown JPEG 2000 file type");
  uint64_t consumed = 0;
  FReduction = 0;
  TCodecImage image = Decode(Data, jp2, consumed, FReduction);
  const opj_image_t& img = *image;
  std::vector<const opj_image_comp_t*> colour, opacity;
  for (OPJ_UINT32 c = 0; c < img.numcomps; ++c) {
    if (img.comps[c].data == nullptr) throw EJpeg2000Error(kDecodeFailed, "component without samples");
    (img.comps[c].alpha != 0 ? opacity : colour).push_back(&img.comps[c]);
  }
  if (colour.empty()) std::swap(colour, opacity);
  FCMYK = colour.size() == 4 && (FUseCMYK || img.color_space == OPJ_CLRSPC_CMYK);
  // Components without a type land in reverse order: R, G, B in bytes 2, 1, 0
  // and C, M, Y, K in bytes 3, 2, 1, 0.
  std::vector<TChannel> channels;
  platform::TPixelFormat format = platform::TPixelFormat::pf8bit;
  const size_t n = colour.size();
  if (n == 3 || n == 4) {
    for (size_t k = 0; k < n; ++k) channels.emplace_back(*colour[k], std::vector<int32_t>{int32_t(n - k - 1)});
    format = n == 4 ? platform::TPixelFormat::pf32bit : platform::TPixelFormat::pf24bit;
  } else {
    channels.emplace_back(*colour[0], opacity.empty() ? std::vector<int32_t>{0} : std::vector<int32_t>{0, 1, 2});
  }
  FOpacity = n != 4 && !opacity.empty();
  if (FOpacity) {
    channels.emplace_back(*opacity[0], std::vector<int32_t>{3});
    format = platform::TPixelFormat::pf32bit;
  }
  FGreyPrecision = format == platform::TPixelFormat::pf8bit
                       ? static_cast<int32_t>(std::clamp<OPJ_UINT32>(colour[0]->prec, 1, 31))
                       : 8;
  std::string error;
  const uint64_t width = ReducedExtent(img.x0, img.x1, FReduction), height = ReducedExtent(img.y0, img.y1, FReduction);
  if (!platform::CheckBitmapSize(int64_t(width), int64_t(height), error) ||
      !SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height), format, error)) {
    throw EJpeg2000Error(kDecodeFailed, error);
  }
  for (const TChannel& channel : channels) WriteChannel(channel, *this);
  if (img.color_space == OPJ_CLRSPC_SYCC && n >= 3 && !FCMYK) ConvertYCC(*this);
  return static_cast<size_t>(consumed);
}

void TJpeg2000Bitmap::LoadFromStream(platform::TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  std::string data(static_cast<size_t>(std::max<int64_t>(Stream.GetSize() - start, 0)), '\0');
  data.resize(static_cast<size_t>(Stream.Read(data.data(), static_cast<int64_t>(data.size()))));
  const size_t consumed = LoadFromBytes(data);
  Stream.SetPosition(start + static_cast<int64_t>(std::min(consumed, data.size())));
}

namespace {

// The compression ratio of a lossy save: higher quality, lower ratio.
float LossyRatio(double Pixels, int32_t Components, int32_t Quality) {
  const double x = Pixels * Components;
  const double q = 115.0 - std::clamp(Quality, 0, 100);
  return static_cast<float>(x / (x * 100 / (q * q) + 550 + 142.0 * (Components - 1)));
}

// Resolution levels: six, or fewer when the image is too small for them.
int Levels(int32_t Width, int32_t Height) {
  int levels = 6;
  while (levels > 1 && (std::min(Width, Height) >> (levels - 1)) == 0) --levels;
  return levels;
}

}  // namespace

void TJpeg2000Bitmap::SaveToStream(platform::TStream& Stream) const {
  const bool alpha = PixelFormat() == platform::TPixelFormat::pf32bit;
  const bool direct = alpha || PixelFormat() == platform::TPixelFormat::pf24bit;
  const int32_t count = alpha ? 4 : 3;
  if (Empty()) throw EJpeg2000Error("Failed to create JPEG 2000 image struct for saving");
  std::vector<opj_image_cmptparm_t> parms(static_cast<size_t>(count));
  for (opj_image_cmptparm_t& p : parms) {
    p = {};
    p.dx = p.dy = 1;
    p.w = static_cast<OPJ_UINT32>(Width());
    p.h = static_cast<OPJ_UINT32>(Height());
    p.prec = 8;
  }
  TCodecImage image(opj_image_create(static_cast<OPJ_UINT32>(count), parms.data(), OPJ_CLRSPC_SRGB));
  if (!image) throw EJpeg2000Error("Failed to create JPEG 2000 image struct for saving");
  image->x1 = static_cast<OPJ_UINT32>(Width());
  image->y1 = static_cast<OPJ_UINT32>(Height());
  if (alpha) image->comps[3].alpha = 1;
  static constexpr int32_t kByteOf[4] = {2, 1, 0, 3};
  for (int32_t y = 0; y < Height(); ++y) {
    const uint8_t* row = ScanLine(y);
    for (int32_t x = 0; x < Width(); ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(Width()) + static_cast<size_t>(x);
      const platform::TColor c = direct ? 0 : Pixel(x, y);
      const uint8_t bgr[3] = {platform::GetBValue(c), platform::GetGValue(c), platform::GetRValue(c)};
      for (int32_t k = 0; k < count; ++k) {
        image->comps[k].data[at] = direct ? row[size_t(x * (alpha ? 4 : 3) + kByteOf[k])] : bgr[kByteOf[k]];
      }
    }
  }
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  parameters.cp_disto_alloc = 1;
  parameters.numresolution = Levels(Width(), Height());
  parameters.tcp_rates[0] = LosslessCompression ? 0 : LossyRatio(double(Width()) * Height(), count, CompressionQuality);
  if (LosslessCompression) parameters.irreversible = 0;
  TCodecMessages messages;
  TCodec codec(opj_create_compress(OPJ_CODEC_JP2));
  std::string out;
  TMemory memory;
  memory.Output = &out;
  TCodecStream stream = MemoryStream(memory, false);
  if (codec) RouteMessages(codec.get(), messages);
  const bool ok = codec && stream && opj_setup_encoder(codec.get(), &parameters, image.get()) &&
                  opj_start_compress(codec.get(), image.get(), stream.get()) && opj_encode(codec.get(), stream.get()) &&
                  opj_end_compress(codec.get(), stream.get());
  if (!ok) throw EJpeg2000Error("JPEG 2000 image encoding failed", messages.Error);
  Stream.WriteString(out);
}

namespace {

// The picture class loads JPEG 2000 files for as long as this unit is part
// of the program.
struct TPictureRegistration {
  TPictureRegistration() {
    for (const char* extension : {"jp2", "j2k", "jpc"}) {
      platform::TPicture::RegisterFileFormat<TJpeg2000Bitmap>(extension, "JPEG 2000 Image");
    }
  }
  ~TPictureRegistration() { platform::TPicture::UnregisterGraphicClass<TJpeg2000Bitmap>(); }
};

const TPictureRegistration kPictureRegistration;

}  // namespace

}  // namespace pdf
