/*
 * Decodes PNG data from memory into a Bitmap and encodes a Bitmap into PNG bytes, both through
 * libpng. DecodePNG and EncodePNG create the libpng structs, hand them to RunRead or RunWrite, and
 * free them whether that worked or not. A Context carries the input position, the output string
 * and the error text between them and the callbacks. Errors raised while reading or writing jump
 * back to the setjmp in RunRead or RunWrite, so what needs destroying sits in a state struct the
 * caller owns.
 */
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
  auto* c = static_cast<Context*>(png_get_io_ptr(Png));
  // Position never passes the size, so the subtraction cannot wrap; png_error does not return, so
  // the copy runs only when Count bytes are there.
  if (c->Data.size() - c->Position < Count) png_error(Png, "PNG data ends early");
  std::memcpy(Buffer, c->Data.data() + c->Position, Count);
  c->Position += Count;
}

void WriteToString(png_structp Png, png_bytep Buffer, size_t Count) {
  static_cast<Context*>(png_get_io_ptr(Png))->Output->append(reinterpret_cast<const char*>(Buffer), Count);
}

void FlushNothing(png_structp) {}

// Sets the transformations to 8-bit gray, palette, BGR or BGRA and returns
// the bitmap format that matches.
TPixelFormat ChooseReadFormat(png_structp Png, png_infop Info) {
  // Must run between png_read_info and png_read_update_info. A 4-bit palette image comes out as
  // 8-bit indexes, but as 32-bit pixels when a tRNS chunk gives its palette entries alpha.
  const int colorType = png_get_color_type(Png, Info);
  const bool transparent = png_get_valid(Png, Info, PNG_INFO_tRNS) != 0;
  png_set_strip_16(Png);
  png_set_packing(Png);
  if (transparent || (colorType & PNG_COLOR_MASK_ALPHA)) {
    png_set_expand(Png);
    png_set_gray_to_rgb(Png);
    png_set_bgr(Png);
    png_set_add_alpha(Png, 0xFF, PNG_FILLER_AFTER);
    return TPixelFormat::pf32bit;
  }
  if (colorType == PNG_COLOR_TYPE_GRAY) {
    png_set_expand_gray_1_2_4_to_8(Png);
    return TPixelFormat::pf8bit;
  }
  if (colorType == PNG_COLOR_TYPE_PALETTE) return TPixelFormat::pf8bit;
  png_set_bgr(Png);
  return TPixelFormat::pf24bit;
}

// Declared in DecodePNG's frame, which an error jump does not leave, so Rows is still destroyed
// and the structs can still be freed.
struct ReadState {
  Context C;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::vector<png_bytep> Rows;
};

bool RunRead(ReadState& S, Bitmap& Out, std::string& Error) {
  // Gives 0 when first called; an error in a libpng call below returns here again, with its text
  // already in Message.
  if (setjmp(png_jmpbuf(S.Png))) {
    Error = "PNG decoding failed: " + S.C.Message;
    return false;
  }
  png_set_read_fn(S.Png, &S.C, ReadFromMemory);
  // Lifts libpng's own default limits on width and height, which leaves the decision to
  // CheckBitmapSize.
  png_set_user_limits(S.Png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(S.Png, S.Info);
  const png_uint_32 width = png_get_image_width(S.Png, S.Info);
  const png_uint_32 height = png_get_image_height(S.Png, S.Info);
  if (!CheckBitmapSize(width, height, Error)) return false;
  const TPixelFormat format = ChooseReadFormat(S.Png, S.Info);
  // Lets libpng merge the passes of an interlaced image; it has to come before
  // png_read_update_info.
  png_set_interlace_handling(S.Png);
  png_read_update_info(S.Png, S.Info);
  if (!Out.SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height), format, Error)) return false;
  png_colorp colors = nullptr;
  int count = 0;
  // The colour type is by now that of the output, so a palette already expanded to 32-bit pixels
  // is not copied.
  if (png_get_color_type(S.Png, S.Info) == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(S.Png, S.Info, &colors, &count)) {
    Out.Palette.clear();
    for (int i = 0; i < count; ++i) Out.Palette.push_back(RGB(colors[i].red, colors[i].green, colors[i].blue));
  }
  S.Rows.resize(height);
  // libpng writes straight into Out's rows, so Out must not be resized until reading is over.
  for (png_uint_32 y = 0; y < height; ++y) S.Rows[y] = Out.ScanLine(static_cast<int32_t>(y));
  png_read_image(S.Png, S.Rows.data());
  // Reads on to the closing chunk, so data cut off after the last pixel row still fails here.
  png_read_end(S.Png, nullptr);
  png_uint_32 resX = 0, resY = 0;
  int unit = 0;
  // Without the metre unit, pHYs gives only the shape of a pixel, not a resolution.
  if (png_get_pHYs(S.Png, S.Info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
    Out.XPelsPerMeter = static_cast<int32_t>(std::min<png_uint_32>(resX, 0x7FFFFFFF));
    Out.YPelsPerMeter = static_cast<int32_t>(std::min<png_uint_32>(resY, 0x7FFFFFFF));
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
  const int colorType = ColorTypeOf(Source);
  const int depth = Source.BitsPerPixel() == 1 ? 1 : 8;
  png_set_IHDR(S.Png, S.Info, static_cast<png_uint_32>(Source.Width()), static_cast<png_uint_32>(Source.Height()),
               depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    // Entries the depth cannot index are left out: 2 fit at depth 1, 256 at depth 8.
    for (size_t i = 0; i < std::min(Source.Palette.size(), size_t{1} << depth); ++i) {
      const TColor c = Source.Palette[i];
      S.Colors.push_back(png_color{GetRValue(c), GetGValue(c), GetBValue(c)});
    }
    // An index past a short palette reads as black, so the palette is filled
    // up with black to keep the file valid.
    S.Colors.resize(size_t{1} << depth, png_color{0, 0, 0});
    png_set_PLTE(S.Png, S.Info, S.Colors.data(), static_cast<int>(S.Colors.size()));
  }
  if (Source.XPelsPerMeter > 0 && Source.YPelsPerMeter > 0)
    png_set_pHYs(S.Png, S.Info, static_cast<png_uint_32>(Source.XPelsPerMeter),
                 static_cast<png_uint_32>(Source.YPelsPerMeter), PNG_RESOLUTION_METER);
  png_write_info(S.Png, S.Info);
  // Bitmap rows hold blue first, while PNG stores red first.
  if (colorType != PNG_COLOR_TYPE_PALETTE) png_set_bgr(S.Png);
  for (int32_t y = 0; y < Source.Height(); ++y) png_write_row(S.Png, Source.ScanLine(y));
  png_write_end(S.Png, S.Info);
  return true;
}

}  // namespace

bool DecodePNG(std::string_view Data, Bitmap& Out, std::string& Error) {
  Out = Bitmap();
  ReadState s;
  s.C.Data = Data;
  s.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.C, FailByJump, IgnoreWarning);
  if (s.Png) s.Info = png_create_info_struct(s.Png);
  bool done = false;
  // Info stays null when either struct could not be made, so this one test covers both.
  if (s.Info)
    done = RunRead(s, Out, Error);
  else
    Error = "PNG decoding failed: out of memory";
  png_destroy_read_struct(&s.Png, &s.Info, nullptr);
  // A failure part way can leave Out sized and partly filled, so it is emptied again.
  if (!done) Out = Bitmap();
  return done;
}

bool EncodePNG(const Bitmap& Source, std::string& Out, std::string& Error) {
  Out.clear();
  if (Source.Empty()) {
    Error = "PNG encoding failed: the bitmap is empty";
    return false;
  }
  WriteState s;
  s.C.Output = &Out;
  s.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.C, FailByJump, IgnoreWarning);
  if (s.Png) s.Info = png_create_info_struct(s.Png);
  bool done = false;
  if (s.Info)
    done = RunWrite(s, Source, Error);
  else
    Error = "PNG encoding failed: out of memory";
  png_destroy_write_struct(&s.Png, &s.Info);
  if (!done) Out.clear();
  return done;
}

}  // namespace platform
