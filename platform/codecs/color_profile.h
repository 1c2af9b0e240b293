// Colour management: the colours of an embedded ICC profile converted to
// sRGB, the display space of every bitmap the engine draws, through
// LittleCMS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/codecs/bitmap.h"

namespace platform {

struct TColorLibrary;

class ColorProfile {
 public:
  // Profiles beyond this size are refused unread: real ones are a few
  // hundred kilobytes at most.
  static constexpr size_t kMaxProfileBytes = size_t{16} << 20;
  // A profile opens with its own size, a big-endian 32-bit number.
  static constexpr size_t kSizeFieldBytes = 4;

  // How many bytes of a profile Open reads, from its first kSizeFieldBytes:
  // the size its header declares, the 128-byte header at least, and one
  // byte past kMaxProfileBytes at most, which Open refuses as too large, as
  // it would the whole. A stream holding a profile need not be decoded
  // further.
  static size_t ReadSize(std::string_view Start);

  // The transform of a grey, RGB or CMYK input profile to sRGB; null with
  // Error when the profile does not parse or describes another kind of space.
  static std::unique_ptr<ColorProfile> Open(std::string_view Profile, std::string& Error);
  ~ColorProfile();
  ColorProfile(const ColorProfile&) = delete;
  ColorProfile& operator=(const ColorProfile&) = delete;

  // 1 (grey), 3 (RGB) or 4 (CMYK).
  int Components() const { return FComponents; }
  // Count pixels of Components() 8-bit samples each (CMYK as ink amounts,
  // 255 = full ink) to R, G, B bytes. Several threads may convert with one
  // profile at once: the library works each call on its own copy of the
  // transform's cache.
  void ToRGB(const uint8_t* In, uint8_t* Out, size_t Count) const;
  // Applies a grey or RGB profile to the colours of Image in place: the
  // palette of 1- and 8-bit images, the pixels of 24- and 32-bit ones (alpha
  // kept); a grey profile reads the blue component. False for a CMYK profile,
  // whose samples no bitmap holds.
  bool Apply(Bitmap& Image) const;

 private:
  ColorProfile(const TColorLibrary& Library, void* Transform, int Components)
      : FLibrary(Library), FTransform(Transform), FComponents(Components) {}
  void ApplyToPixels(Bitmap& Image) const;
  void ApplyToPalette(Bitmap& Image) const;

  // The library the transform was made by, and its transform handle, kept
  // untyped so that the library's header stays out of this one.
  const TColorLibrary& FLibrary;
  void* FTransform;
  int FComponents;
};

// The ICC profile of a PNG's iCCP chunk, empty when it has none or cannot be
// read.
std::string PNGColorProfile(std::string_view Data);

}  // namespace platform
