#include "platform/codecs/png_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace platform {

namespace {

// libpng reports a fatal error through this handler and then expects it not to
// return: the message is kept and control jumps back to the guarded call.
// Every frame the jump skips belongs to the library.
struct Context {
  std::string_view Data;
  size_t Position = 0;
  std::string* Output = nullptr;
  std::string Message;
};

[[noreturn]] void FailByJump(png_structp Png, png_const_charp Message) {
  static_cast<Context*>(png_get_error_ptr(Png))->Message = Message;
  png_longjmp(Png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp Png, png_bytep Buffer, size_t Count) {
  auto* C = static_cast<Context*>(png_get_io_ptr(Png));
  if (C->Data.size() - C->Position < Count) png_error(Png, "PNG data ends early");
  std::memcpy(Buffer, C->Data.data() + C->Position, Count);
  C->Position += Count;
}

void WriteToString(png_structp Png, png_bytep Buffer, size_t Count) {
  static_cast<Context*>(png_get_io_ptr(Png))->Output->append(reinterpret_cast<const char*>(Buffer), Count);
}

void FlushNothing(png_structp) {}

// Sets the transformations to 8-bit gray, palette, BGR or BGRA and returns
// the bitmap format that matches.
TPixelFormat ChooseReadFormat(png_structp Png, png_infop Info) {
  const int ColorType = png_get_color_type(Png, Info);
  const bool Transparent = png_get_valid(Png, Info, PNG_INFO_tRNS) != 0;
  png_set_strip_16(Png);
  png_set_packing(Png);
  if (Transparent || (ColorType & PNG_COLOR_MASK_ALPHA)) {
    png_set_expand(Png);
    png_set_gray_to_rgb(Png);
    png_set_bgr(Png);
    png_set_add_alpha(Png, 0xFF, PNG_FILLER_AFTER);
    return TPixelFormat::pf32bit;
  }
  if (ColorType == PNG_COLOR_TYPE_GRAY) {
    png_set_expand_gray_1_2_4_to_8(Png);
    return TPixelFormat::pf8bit;
  }
  if (ColorType == PNG_COLOR_TYPE_PALETTE) return TPixelFormat::pf8bit;
  png_set_bgr(Png);
  return TPixelFormat::pf24bit;
}

struct ReadState {
  Context C;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::vector<png_bytep> Rows;
};

bool RunRead(ReadState& S, Bitmap& Out, std::string& Error) {
  if (setjmp(png_jmpbuf(S.Png))) {
    Error = "PNG decoding failed: " + S.C.Message;
    return false;
  }
  png_set_read_fn(S.Png, &S.C, ReadFromMemory);
  png_set_user_limits(S.Png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(S.Png, S.Info);
  const png_uint_32 Width = png_get_image_width(S.Png, S.Info);
  const png_uint_32 Height = png_get_image_height(S.Png, S.Info);
  if (!CheckBitmapSize(Width, Height, Error)) return false;
  const TPixelFormat Format = ChooseReadFormat(S.Png, S.Info);
  png_set_interlace_handling(S.Png);
  png_read_update_info(S.Png, S.Info);
  if (!Out.SetSize(static_cast<int32_t>(Width), static_cast<int32_t>(Height), Format, Error)) return false;
  png_colorp Colors = nullptr;
  int Count = 0;
  if (png_get_color_type(S.Png, S.Info) == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(S.Png, S.Info, &Colors, &Count)) {
    Out.Palette.clear();
    for (int I = 0; I < Count; ++I) Out.Palette.push_back(RGB(Colors[I].red, Colors[I].green, Colors[I].blue));
  }
  S.Rows.resize(Height);
  for (png_uint_32 Y = 0; Y < Height; ++Y) S.Rows[Y] = Out.ScanLine(static_cast<int32_t>(Y));
  png_read_image(S.Png, S.Rows.data());
  png_read_end(S.Png, nullptr);
  png_uint_32 ResX = 0, ResY = 0;
  int Unit = 0;
  if (png_get_pHYs(S.Png, S.Info, &ResX, &ResY, &Unit) && Unit == PNG_RESOLUTION_METER) {
    Out.XPelsPerMeter = static_cast<int32_t>(std::min<png_uint_32>(ResX, 0x7FFFFFFF));
    Out.YPelsPerMeter = static_cast<int32_t>(std::min<png_uint_32>(ResY, 0x7FFFFFFF));
  }
  return true;
}

int ColorTypeOf(const Bitmap& Source) {
  switch (Source.PixelFormat()) {
    case TPixelFormat::pf24bit: return PNG_COLOR_TYPE_RGB;
    case TPixelFormat::pf32bit: return PNG_COLOR_TYPE_RGB_ALPHA;
    default: return PNG_COLOR_TYPE_PALETTE;
  }
}

struct WriteState {
  Context C;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::vector<png_color> Colors;
};

bool RunWrite(WriteState& S, const Bitmap& Source, std::string& Error) {
  if (setjmp(png_jmpbuf(S.Png))) {
    Error = "PNG encoding failed: " + S.C.Message;
    return false;
  }
  png_set_write_fn(S.Png, &S.C, WriteToString, FlushNothing);
  const int ColorType = ColorTypeOf(Source);
  const int Depth = Source.BitsPerPixel() == 1 ? 1 : 8;
  png_set_IHDR(S.Png, S.Info, static_cast<png_uint_32>(Source.Width()), static_cast<png_uint_32>(Source.Height()),
               Depth, ColorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (ColorType == PNG_COLOR_TYPE_PALETTE) {
    for (size_t I = 0; I < std::min(Source.Palette.size(), size_t{1} << Depth); ++I) {
      const TColor C = Source.Palette[I];
      S.Colors.push_back(png_color{GetRValue(C), GetGValue(C), GetBValue(C)});
    }
    // An index past a short palette reads as black, so the palette is filled
    // up with black to keep the file valid.
    S.Colors.resize(size_t{1} << Depth, png_color{0, 0, 0});
    png_set_PLTE(S.Png, S.Info, S.Colors.data(), static_cast<int>(S.Colors.size()));
  }
  if (Source.XPelsPerMeter > 0 && Source.YPelsPerMeter > 0)
    png_set_pHYs(S.Png, S.Info, static_cast<png_uint_32>(Source.XPelsPerMeter),
                 static_cast<png_uint_32>(Source.YPelsPerMeter), PNG_RESOLUTION_METER);
  png_write_info(S.Png, S.Info);
  if (ColorType != PNG_COLOR_TYPE_PALETTE) png_set_bgr(S.Png);
  for (int32_t Y = 0; Y < Source.Height(); ++Y) png_write_row(S.Png, Source.ScanLine(Y));
  png_write_end(S.Png, S.Info);
  return true;
}

}  // namespace

bool DecodePNG(std::string_view Data, Bitmap& Out, std::string& Error) {
  Out = Bitmap();
  ReadState S;
  S.C.Data = Data;
  S.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &S.C, FailByJump, IgnoreWarning);
  if (S.Png) S.Info = png_create_info_struct(S.Png);
  bool Done = false;
  if (S.Info)
    Done = RunRead(S, Out, Error);
  else
    Error = "PNG decoding failed: out of memory";
  png_destroy_read_struct(&S.Png, &S.Info, nullptr);
  if (!Done) Out = Bitmap();
  return Done;
}

bool EncodePNG(const Bitmap& Source, std::string& Out, std::string& Error) {
  Out.clear();
  if (Source.Empty()) {
    Error = "PNG encoding failed: the bitmap is empty";
    return false;
  }
  WriteState S;
  S.C.Output = &Out;
  S.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &S.C, FailByJump, IgnoreWarning);
  if (S.Png) S.Info = png_create_info_struct(S.Png);
  bool Done = false;
  if (S.Info)
    Done = RunWrite(S, Source, Error);
  else
    Error = "PNG encoding failed: out of memory";
  png_destroy_write_struct(&S.Png, &S.Info);
  if (!Done) Out.clear();
  return Done;
}

}  // namespace platform
