#include "platform/codecs/jpeg_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace platform {

namespace {

// The library reports a fatal error by calling error_exit, which must not
// return; it jumps back to the guarded call with the message kept. Every frame
// the jump skips belongs to the library, so no destructor is bypassed.
struct ErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ExitByJump(j_common_ptr Info) {
  auto* err = reinterpret_cast<ErrorManager*>(Info->err);
  err->Base.format_message(Info, err->Message);
  std::longjmp(err->Jump, 1);
}

// Warnings (corrupt data the library recovers from) would go to stderr.
void IgnoreMessage(j_common_ptr) {}

void InstallErrorManager(ErrorManager& Err, j_common_ptr Info) {
  Info->err = jpeg_std_error(&Err.Base);
  Err.Base.error_exit = ExitByJump;
  Err.Base.output_message = IgnoreMessage;
  Err.Message[0] = '\0';
}

// Progressive files may carry any number of scans, each a pass over the whole
// image; beyond this many the file is treated as malformed rather than decoded
// for ever. The library's own work arrays are capped likewise.
constexpr int kMaxScans = 500;
constexpr long kMaxLibraryMemory = 512L << 20;

void LimitScans(j_common_ptr Info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(Info);
  if (decompress->input_scan_number <= kMaxScans) return;
  auto* err = reinterpret_cast<ErrorManager*>(Info->err);
  std::snprintf(err->Message, sizeof err->Message, "more than %d scans", kMaxScans);
  err->Base.msg_code = 0;
  std::longjmp(err->Jump, 1);
}

struct DecodeState {
  jpeg_decompress_struct Info;
  ErrorManager Err;
  jpeg_progress_mgr Progress;
  // Every row was decoded: what the data holds after the scans (a stray
  // marker, say) no longer matters.
  bool RowsRead = false;
};

// The codec's own failures carry its message code; the caps above do not.
void TellFailure(const ErrorManager& Err, JPEGFailure* Failure) {
  if (Failure != nullptr) Failure->MessageCode = Err.Base.msg_code;
}

// The choices of Options that apply once the header is read.
void ApplyDecodeOptions(jpeg_decompress_struct& Info, const JPEGDecodeOptions& Options) {
  Info.scale_num = 1;
  Info.scale_denom = static_cast<unsigned int>(std::clamp(Options.ScaleDenominator, 1, 8));
  Info.do_block_smoothing = Options.Smoothing ? TRUE : FALSE;
  if (Options.Fast) Info.dct_method = JDCT_IFAST;
  if (Options.QuantizeColors > 0 && Info.out_color_space == JCS_RGB) {
    Info.quantize_colors = TRUE;
    Info.desired_number_of_colors = std::clamp(Options.QuantizeColors, 8, 256);
    Info.two_pass_quantize = Options.Fast ? FALSE : TRUE;
    Info.dither_mode = Options.Fast ? JDITHER_ORDERED : JDITHER_FS;
  }
  // The same conversion from YCbCr, the samples stored in a bitmap's order.
  // The four-byte form is the same conversion with the fourth byte set to 255.
  if (Options.IntoBitmap && Info.out_color_space == JCS_RGB && !Info.quantize_colors)
    Info.out_color_space = Options.OpaqueFourBytes ? JCS_EXT_BGRA : JCS_EXT_BGR;
}

void TakeColorMap(const jpeg_decompress_struct& Info, JPEGImage& Out) {
  if (!Info.quantize_colors || Info.colormap == nullptr) return;
  Out.Components = 1;
  for (int i = 0; i < Info.actual_number_of_colors; ++i)
    Out.ColorMap.push_back(RGB(Info.colormap[0][i], Info.colormap[1][i], Info.colormap[2][i]));
}

// Memory for the decoded samples: Out's Rows when the options ask for them
// and the output is grey or blue first, else its Pixels. A bitmap's rows are
// not cleared first, as the library writes every one (those of data that
// ends early too). False, with Error set, when the bitmap cannot be had.
bool StartRows(const jpeg_decompress_struct& Info, const JPEGDecodeOptions& Options, JPEGImage& Out,
               std::string& Error) {
  const bool grey = Info.out_color_space == JCS_GRAYSCALE;
  const bool wide = Info.out_color_space == JCS_EXT_BGRA;
  if (Options.IntoBitmap && (grey || wide || Info.out_color_space == JCS_EXT_BGR))
    return Out.Rows.SetSizeToOverwrite(Out.Width, Out.Height,
                                       grey   ? TPixelFormat::pf8bit
                                       : wide ? TPixelFormat::pf32bit
                                              : TPixelFormat::pf24bit,
                                       Error);
  const size_t rowBytes = static_cast<size_t>(Out.Width) * static_cast<size_t>(Out.Components);
  Out.Pixels.assign(rowBytes * static_cast<size_t>(Out.Height), '\0');
  return true;
}

// Decodes every row into the memory StartRows gave. Nothing here needs
// destroying: the library's error exit may jump over this frame.
void ReadRows(jpeg_decompress_struct& Info, JPEGImage& Out) {
  const size_t rowBytes = static_cast<size_t>(Out.Width) * static_cast<size_t>(Out.Components);
  while (Info.output_scanline < Info.output_height) {
    const JDIMENSION y = Info.output_scanline;
    JSAMPROW row = Out.Rows.Empty() ? reinterpret_cast<JSAMPROW>(Out.Pixels.data() + rowBytes * y)
                                    : Out.Rows.ScanLine(static_cast<int32_t>(y));
    jpeg_read_scanlines(&Info, &row, 1);
  }
}

// Starts the library on Data and reads the header into Out: size,
// components, colour space. Must run under the caller's setjmp; false, with
// the library let go, when the size is beyond what a bitmap may have.
bool StartHeader(DecodeState& S, std::string_view Data, JPEGImage& Out, std::string& Error) {
  jpeg_create_decompress(&S.Info);
  S.Info.mem->max_memory_to_use = kMaxLibraryMemory;
  S.Progress.progress_monitor = LimitScans;
  S.Info.progress = &S.Progress;
  jpeg_mem_src(&S.Info, reinterpret_cast<const unsigned char*>(Data.data()), static_cast<unsigned long>(Data.size()));
  jpeg_read_header(&S.Info, TRUE);
  if (!CheckBitmapSize(S.Info.image_width, S.Info.image_height, Error)) {
    jpeg_destroy_decompress(&S.Info);
    return false;
  }
  switch (S.Info.jpeg_color_space) {
    case JCS_GRAYSCALE:
      S.Info.out_color_space = JCS_GRAYSCALE;
      Out.ColorSpace = TJPEGColorSpace::jcGray;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      S.Info.out_color_space = JCS_CMYK;
      Out.ColorSpace = TJPEGColorSpace::jcCMYK;
      Out.AdobeInverted = S.Info.saw_Adobe_marker;
      break;
    default:
      S.Info.out_color_space = JCS_RGB;
      Out.ColorSpace = TJPEGColorSpace::jcRGB;
      break;
  }
  Out.Width = static_cast<int32_t>(S.Info.image_width);
  Out.Height = static_cast<int32_t>(S.Info.image_height);
  Out.Components = Out.ColorSpace == TJPEGColorSpace::jcGray ? 1 : Out.ColorSpace == TJPEGColorSpace::jcRGB ? 3 : 4;
  Out.Progressive = jpeg_has_multiple_scans(&S.Info);
  return true;
}

bool RunDecode(DecodeState& S, std::string_view Data, bool HeaderOnly, const JPEGDecodeOptions& Options, JPEGImage& Out,
               std::string& Error, JPEGFailure* Failure) {
  InstallErrorManager(S.Err, reinterpret_cast<j_common_ptr>(&S.Info));
  if (setjmp(S.Err.Jump)) {
    jpeg_destroy_decompress(&S.Info);
    if (S.RowsRead) return true;
    Error = std::string("JPEG decoding failed: ") + S.Err.Message;
    TellFailure(S.Err, Failure);
    return false;
  }
  if (!StartHeader(S, Data, Out, Error)) return false;
  if (!HeaderOnly) {
    ApplyDecodeOptions(S.Info, Options);
    jpeg_start_decompress(&S.Info);
    Out.Width = static_cast<int32_t>(S.Info.output_width);
    Out.Height = static_cast<int32_t>(S.Info.output_height);
    TakeColorMap(S.Info, Out);
    if (!StartRows(S.Info, Options, Out, Error)) {
      jpeg_destroy_decompress(&S.Info);
      return false;
    }
    ReadRows(S.Info, Out);
    S.RowsRead = true;
    jpeg_finish_decompress(&S.Info);
  }
  jpeg_destroy_decompress(&S.Info);
  return true;
}

bool Decode(std::string_view Data, bool HeaderOnly, const JPEGDecodeOptions& Options, JPEGImage& Out,
            std::string& Error, JPEGFailure* Failure) {
  Out = JPEGImage();
  DecodeState s{};
  if (RunDecode(s, Data, HeaderOnly, Options, Out, Error, Failure)) return true;
  Out = JPEGImage();
  return false;
}

bool IsGreyIndexed(const Bitmap& Source) {
  if (Source.BitsPerPixel() > 8) return false;
  return std::all_of(Source.Palette.begin(), Source.Palette.end(),
                     [](TColor C) { return GetRValue(C) == GetGValue(C) && GetGValue(C) == GetBValue(C); });
}

// One row of Source as grey or RGB samples.
void ConvertRow(const Bitmap& Source, int32_t Y, bool Grey, std::vector<uint8_t>& Row) {
  size_t at = 0;
  for (int32_t x = 0; x < Source.Width(); ++x) {
    const TColor c = Source.Pixel(x, Y);
    Row[at++] = GetRValue(c);
    if (!Grey) {
      Row[at++] = GetGValue(c);
      Row[at++] = GetBValue(c);
    }
  }
}

struct EncodeState {
  jpeg_compress_struct Info;
  ErrorManager Err;
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  std::vector<uint8_t> Row;
};

bool RunEncode(EncodeState& S, const Bitmap& Source, int Quality, int DotsPerInch, std::string& Error,
               JPEGFailure* Failure) {
  InstallErrorManager(S.Err, reinterpret_cast<j_common_ptr>(&S.Info));
  if (setjmp(S.Err.Jump)) {
    jpeg_destroy_compress(&S.Info);
    Error = std::string("JPEG encoding failed: ") + S.Err.Message;
    TellFailure(S.Err, Failure);
    return false;
  }
  jpeg_create_compress(&S.Info);
  jpeg_mem_dest(&S.Info, &S.Buffer, &S.Size);
  const bool grey = IsGreyIndexed(Source);
  // 24-bit rows (every rendered page) go to the encoder as they lie: it reads
  // blue, green, red itself, with the same colour conversion as for RGB.
  const bool rows24 = Source.BitsPerPixel() == 24;
  S.Info.image_width = static_cast<JDIMENSION>(Source.Width());
  S.Info.image_height = static_cast<JDIMENSION>(Source.Height());
  S.Info.input_components = grey ? 1 : 3;
  S.Info.in_color_space = grey ? JCS_GRAYSCALE : rows24 ? JCS_EXT_BGR : JCS_RGB;
  jpeg_set_defaults(&S.Info);
  jpeg_set_quality(&S.Info, std::clamp(Quality, 1, 100), TRUE);
  if (DotsPerInch > 0) {
    S.Info.density_unit = 1;
    S.Info.X_density = S.Info.Y_density = static_cast<UINT16>(std::min(DotsPerInch, 65535));
  }
  jpeg_start_compress(&S.Info, TRUE);
  while (S.Info.next_scanline < S.Info.image_height) {
    const auto y = static_cast<int32_t>(S.Info.next_scanline);
    // The encoder only reads its input rows.
    JSAMPROW row = rows24 ? const_cast<uint8_t*>(Source.ScanLine(y)) : S.Row.data();
    if (!rows24) ConvertRow(Source, y, grey, S.Row);
    jpeg_write_scanlines(&S.Info, &row, 1);
  }
  jpeg_finish_compress(&S.Info);
  jpeg_destroy_compress(&S.Info);
  return true;
}

}  // namespace

bool ReadJPEGHeader(std::string_view Data, JPEGImage& Out, std::string& Error, JPEGFailure* Failure) {
  return Decode(Data, true, {}, Out, Error, Failure);
}

bool DecodeJPEG(std::string_view Data, JPEGImage& Out, std::string& Error, const JPEGDecodeOptions& Options,
                JPEGFailure* Failure) {
  return Decode(Data, false, Options, Out, Error, Failure);
}

bool EncodeJPEG(const Bitmap& Source, int Quality, int DotsPerInch, std::string& Out, std::string& Error,
                JPEGFailure* Failure) {
  Out.clear();
  if (Source.Empty()) {
    Error = "JPEG encoding failed: the bitmap is empty";
    return false;
  }
  EncodeState s{};
  s.Row.resize(static_cast<size_t>(Source.Width()) * 3);
  const bool done = RunEncode(s, Source, Quality, DotsPerInch, Error, Failure);
  if (done) Out.assign(reinterpret_cast<const char*>(s.Buffer), s.Size);
  std::free(s.Buffer);
  return done;
}

struct TJPEGRowReader::TState {
  DecodeState S{};
  JPEGImage Image;
  TPixelFormat Format = TPixelFormat::pf24bit;
  // The library holds a decompression to let go.
  bool Live = false;
};

TJPEGRowReader::TJPEGRowReader() = default;

TJPEGRowReader::~TJPEGRowReader() { Close(); }

// Starts the decompression of the kept data in a bitmap's row form. Nothing
// here needs destroying: the library's error exit may jump over this frame.
bool TJPEGRowReader::Start(std::string_view Data, const JPEGDecodeOptions& Options, std::string& Error) {
  TState& s = *FState;
  // Letting go of a decompression the library never made is harmless.
  s.Live = true;
  if (!StartHeader(s.S, Data, s.Image, Error)) return false;
  if (s.Image.ColorSpace == TJPEGColorSpace::jcCMYK) {
    Error = "JPEG decoding failed: CMYK data is not read by rows";
    return false;
  }
  JPEGDecodeOptions rowForm = Options;
  rowForm.IntoBitmap = true;
  rowForm.QuantizeColors = 0;
  ApplyDecodeOptions(s.S.Info, rowForm);
  jpeg_start_decompress(&s.S.Info);
  s.Image.Width = static_cast<int32_t>(s.S.Info.output_width);
  s.Image.Height = static_cast<int32_t>(s.S.Info.output_height);
  s.Format = s.S.Info.out_color_space == JCS_GRAYSCALE  ? TPixelFormat::pf8bit
             : s.S.Info.out_color_space == JCS_EXT_BGRA ? TPixelFormat::pf32bit
                                                        : TPixelFormat::pf24bit;
  return true;
}

void TJPEGRowReader::Close() {
  if (FState != nullptr && FState->Live) jpeg_destroy_decompress(&FState->S.Info);
  FState.reset();
}

bool TJPEGRowReader::Open(std::string_view Data, const JPEGDecodeOptions& Options, std::string& Error) {
  Close();
  FState = std::make_unique<TState>();
  InstallErrorManager(FState->S.Err, reinterpret_cast<j_common_ptr>(&FState->S.Info));
  if (setjmp(FState->S.Err.Jump)) {
    Error = std::string("JPEG decoding failed: ") + FState->S.Err.Message;
    Close();
    return false;
  }
  if (Start(Data, Options, Error)) return true;
  Close();
  return false;
}

int32_t TJPEGRowReader::Width() const { return FState != nullptr ? FState->Image.Width : 0; }

int32_t TJPEGRowReader::Height() const { return FState != nullptr ? FState->Image.Height : 0; }

TPixelFormat TJPEGRowReader::Format() const { return FState != nullptr ? FState->Format : TPixelFormat::pf24bit; }

int32_t TJPEGRowReader::NextRow() const {
  return FState != nullptr ? static_cast<int32_t>(FState->S.Info.output_scanline) : 0;
}

bool TJPEGRowReader::ReadRow(uint8_t* Row, std::string& Error) {
  if (FState == nullptr || FState->S.Info.output_scanline >= FState->S.Info.output_height) {
    Error = "JPEG decoding failed: no more rows";
    return false;
  }
  if (setjmp(FState->S.Err.Jump)) {
    Error = std::string("JPEG decoding failed: ") + FState->S.Err.Message;
    Close();
    return false;
  }
  JSAMPROW row = Row;
  jpeg_read_scanlines(&FState->S.Info, &row, 1);
  return true;
}

}  // namespace platform
