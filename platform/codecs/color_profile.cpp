/*
 * Turns the bytes of an ICC profile into a LittleCMS transform to 8-bit sRGB and recolours samples
 * or whole bitmaps with it. Open does the steps that can fail, so an existing object holds a made
 * transform. Apply sends images of up to 8 bits per pixel through their palette and deeper ones
 * through their rows, and both paths convert with ToRGB. A separate scan takes the compressed
 * profile out of a PNG, as bytes in the form Open reads.
 */
#include "platform/codecs/color_profile.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/codecs/color_library.h"
#include "platform/codecs/zlib_codec.h"
#include "platform/runtime/byte_order.h"

namespace platform {

namespace {

// The closer carries the table because the library is reached through its pointers. unique_ptr
// does not call it on a null handle, so a failed open needs no check here.
struct ProfileCloser {
  const TColorLibrary* Library;
  void operator()(void* P) const { Library->CloseProfile(P); }
};
using ProfilePtr = std::unique_ptr<void, ProfileCloser>;

// The input format of a profile's data space, and its channels; 0 for a space
// no image sample of ours is in.
int ChannelsOf(cmsColorSpaceSignature Space, cmsUInt32Number& Format) {
  switch (Space) {
    case cmsSigGrayData: Format = TYPE_GRAY_8; return 1;
    case cmsSigRgbData: Format = TYPE_RGB_8; return 3;
    case cmsSigCmykData: Format = TYPE_CMYK_8; return 4;
    default: return 0;
  }
}

}  // namespace

// Fewer than four bytes tell no size, so the header length is asked for. Otherwise a declared 0
// gives 128, 3000 stays 3000, and 20,000,000 becomes 16,777,217, one byte more than Open accepts.
size_t ColorProfile::ReadSize(std::string_view Start) {
  constexpr size_t kHeaderBytes = 128;
  if (Start.size() < kSizeFieldBytes) return kHeaderBytes;
  const size_t declared = ReadBE32(Start, 0);
  return std::clamp(declared, kHeaderBytes, kMaxProfileBytes + 1);
}

std::unique_ptr<ColorProfile> ColorProfile::Open(std::string_view Profile, std::string& Error) {
  if (Profile.empty() || Profile.size() > kMaxProfileBytes) {
    Error = "ICC profile: empty or too large";
    return nullptr;
  }
  std::string libraryError;
  const TColorLibrary* lcms = ColorLibrary(libraryError);
  if (lcms == nullptr) {
    Error = "ICC profile: " + libraryError;
    return nullptr;
  }
  ProfilePtr input(lcms->OpenProfileFromMem(Profile.data(), static_cast<cmsUInt32Number>(Profile.size())),
                   ProfileCloser{lcms});
  if (!input) {
    Error = "ICC profile: does not parse";
    return nullptr;
  }
  cmsUInt32Number format = 0;
  const int components = ChannelsOf(lcms->GetColorSpace(input.get()), format);
  if (components == 0) {
    Error = "ICC profile: not a grey, RGB or CMYK space";
    return nullptr;
  }
  ProfilePtr output(lcms->CreateSRGBProfile(), ProfileCloser{lcms});
  // Relative colorimetric is PDF's intent when a page sets none; black point
  // compensation maps the profile's darkest ink onto the screen's black, as
  // other renderers do, instead of a washed-out grey.
  cmsHTRANSFORM transform = output
                                ? lcms->CreateTransform(input.get(), format, output.get(), TYPE_RGB_8,
                                                        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION)
                                : nullptr;
  if (transform == nullptr) {
    Error = "ICC profile: no transform to sRGB can be made from it";
    return nullptr;
  }
  // Both profiles are closed on return, as a LittleCMS transform does not need them once it is
  // made. The new object takes over the transform and deletes it in its destructor.
  return std::unique_ptr<ColorProfile>(new ColorProfile(*lcms, transform, components));
}

ColorProfile::~ColorProfile() { FLibrary.DeleteTransform(FTransform); }

void ColorProfile::ToRGB(const uint8_t* In, uint8_t* Out, size_t Count) const {
  if (Count > 0) FLibrary.DoTransform(FTransform, In, Out, static_cast<cmsUInt32Number>(Count));
}

bool ColorProfile::Apply(Bitmap& Image) const {
  if (FComponents == 4) return false;
  if (Image.BitsPerPixel() <= 8) {
    ApplyToPalette(Image);
  } else {
    ApplyToPixels(Image);
  }
  return true;
}

void ColorProfile::ApplyToPalette(Bitmap& Image) const {
  for (TColor& c : Image.Palette) {
    const std::array<uint8_t, 3> in{GetRValue(c), GetGValue(c), GetBValue(c)};
    std::array<uint8_t, 3> out{};
    // A grey profile reads the level, which a grey palette holds in every channel.
    ToRGB(FComponents == 1 ? &in[2] : in.data(), out.data(), 1);
    c = RGB(out[0], out[1], out[2]);
  }
}

void ColorProfile::ApplyToPixels(Bitmap& Image) const {
  const size_t step = Image.BitsPerPixel() / 8;
  const auto width = static_cast<size_t>(Image.Width());
  // Grey levels convert through a table of the 256 levels.
  std::array<uint8_t, 256 * 3> levels{};
  if (FComponents == 1) {
    std::array<uint8_t, 256> ramp{};
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i);
    ToRGB(ramp.data(), levels.data(), ramp.size());
  }
  std::vector<uint8_t> in(width * 3);
  std::vector<uint8_t> out(width * 3);
  for (int32_t y = 0; y < Image.Height(); ++y) {
    uint8_t* row = Image.ScanLine(y);
    for (size_t x = 0; x < width; ++x) {
      // Bitmap rows hold blue, green, red, while the transform was made for red, green, blue, so
      // the bytes are swapped here and back again below. A fourth byte is neither read nor
      // written.
      const uint8_t* p = row + x * step;
      in[3 * x] = p[2];
      in[3 * x + 1] = p[1];
      in[3 * x + 2] = p[0];
    }
    if (FComponents == 3) ToRGB(in.data(), out.data(), width);
    for (size_t x = 0; x < width; ++x) {
      // For a grey profile the blue byte picks the entry: level 200 reads levels[600] to
      // levels[602].
      const uint8_t* c = FComponents == 3 ? &out[3 * x] : &levels[3 * size_t(in[3 * x + 2])];
      uint8_t* p = row + x * step;
      p[0] = c[2];
      p[1] = c[1];
      p[2] = c[0];
    }
  }
}

std::string PNGColorProfile(std::string_view Data) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (Data.substr(0, kSignature.size()) != kSignature) return {};
  size_t at = kSignature.size();
  // Chunks: length, type, data, CRC. The profile comes before the image data.
  while (Data.size() - at >= 12) {
    const uint32_t length = ReadBE32(Data, at);
    const std::string_view type = Data.substr(at + 4, 4);
    // A chunk must fit in what remains after its 12 bytes of length, type and CRC. This keeps at
    // within Data, so the subtraction in the loop condition cannot wrap.
    if (length > Data.size() - at - 12 || type == "IDAT" || type == "IEND") return {};
    if (type == "iCCP") {
      // A name of 1 to 79 bytes, its zero, the compression method 0, then zlib data.
      const std::string_view body = Data.substr(at + 8, length);
      const size_t zero = body.find('\0');
      // The bound is tested before body[zero + 1] is read, since the zero may be the last byte of
      // the chunk.
      if (zero == std::string_view::npos || zero + 2 > body.size() || body[zero + 1] != '\0') return {};
      TInflateOptions options;
      options.MaxSize = ColorProfile::kMaxProfileBytes;
      TInflateResult profile = ZlibInflate(body.substr(zero + 2), options);
      // Only a stream inflated to its end counts; a partial profile is dropped rather than
      // returned.
      return profile.End == TInflateEnd::ieComplete ? std::move(profile.Data) : std::string();
    }
    at += size_t{12} + length;
  }
  return {};
}

}  // namespace platform
