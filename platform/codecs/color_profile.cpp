#include "platform/codecs/color_profile.h"

#include <array>
#include <vector>

#include <lcms2.h>

#include "platform/codecs/zlib_codec.h"
#include "platform/runtime/byte_order.h"

namespace platform {

namespace {

struct ProfileCloser {
  void operator()(void* P) const { cmsCloseProfile(P); }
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

std::unique_ptr<ColorProfile> ColorProfile::Open(std::string_view Profile, std::string& Error) {
  if (Profile.empty() || Profile.size() > kMaxProfileBytes) {
    Error = "ICC profile: empty or too large";
    return nullptr;
  }
  ProfilePtr Input(cmsOpenProfileFromMem(Profile.data(), static_cast<cmsUInt32Number>(Profile.size())));
  if (!Input) {
    Error = "ICC profile: does not parse";
    return nullptr;
  }
  cmsUInt32Number Format = 0;
  const int Components = ChannelsOf(cmsGetColorSpace(Input.get()), Format);
  if (Components == 0) {
    Error = "ICC profile: not a grey, RGB or CMYK space";
    return nullptr;
  }
  ProfilePtr Output(cmsCreate_sRGBProfile());
  // Relative colorimetric is PDF's intent when a page sets none; black point
  // compensation maps the profile's darkest ink onto the screen's black, as
  // other renderers do, instead of a washed-out grey.
  cmsHTRANSFORM Transform = Output ? cmsCreateTransform(Input.get(), Format, Output.get(), TYPE_RGB_8,
                                                        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION)
                                   : nullptr;
  if (Transform == nullptr) {
    Error = "ICC profile: no transform to sRGB can be made from it";
    return nullptr;
  }
  return std::unique_ptr<ColorProfile>(new ColorProfile(Transform, Components));
}

ColorProfile::~ColorProfile() { cmsDeleteTransform(FTransform); }

void ColorProfile::ToRGB(const uint8_t* In, uint8_t* Out, size_t Count) const {
  if (Count > 0) cmsDoTransform(FTransform, In, Out, static_cast<cmsUInt32Number>(Count));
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
  for (TColor& C : Image.Palette) {
    const std::array<uint8_t, 3> In{GetRValue(C), GetGValue(C), GetBValue(C)};
    std::array<uint8_t, 3> Out{};
    // A grey profile reads the level, which a grey palette holds in every channel.
    ToRGB(FComponents == 1 ? &In[2] : In.data(), Out.data(), 1);
    C = RGB(Out[0], Out[1], Out[2]);
  }
}

void ColorProfile::ApplyToPixels(Bitmap& Image) const {
  const size_t Step = Image.BitsPerPixel() / 8;
  const auto Width = static_cast<size_t>(Image.Width());
  // Grey levels convert through a table of the 256 levels.
  std::array<uint8_t, 256 * 3> Levels{};
  if (FComponents == 1) {
    std::array<uint8_t, 256> Ramp{};
    for (size_t I = 0; I < Ramp.size(); ++I) Ramp[I] = static_cast<uint8_t>(I);
    ToRGB(Ramp.data(), Levels.data(), Ramp.size());
  }
  std::vector<uint8_t> In(Width * 3);
  std::vector<uint8_t> Out(Width * 3);
  for (int32_t Y = 0; Y < Image.Height(); ++Y) {
    uint8_t* Row = Image.ScanLine(Y);
    for (size_t X = 0; X < Width; ++X) {
      const uint8_t* P = Row + X * Step;
      In[3 * X] = P[2];
      In[3 * X + 1] = P[1];
      In[3 * X + 2] = P[0];
    }
    if (FComponents == 3) ToRGB(In.data(), Out.data(), Width);
    for (size_t X = 0; X < Width; ++X) {
      const uint8_t* C = FComponents == 3 ? &Out[3 * X] : &Levels[3 * size_t(In[3 * X + 2])];
      uint8_t* P = Row + X * Step;
      P[0] = C[2];
      P[1] = C[1];
      P[2] = C[0];
    }
  }
}

std::shared_ptr<const ColorProfile> ColorProfileCache::Get(std::string_view Profile, std::string& Error) {
  auto found = FProfiles.find(Profile);
  if (found == FProfiles.end()) {
    if (FProfiles.size() >= kMaxProfiles) {
      Error = "ICC profile: more distinct profiles than a page may open";
      return nullptr;
    }
    Entry entry;
    entry.Transform = ColorProfile::Open(Profile, entry.Error);
    found = FProfiles.emplace(std::string(Profile), std::move(entry)).first;
  }
  Error = found->second.Error;
  return found->second.Transform;
}

std::string PNGColorProfile(std::string_view Data) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (Data.substr(0, kSignature.size()) != kSignature) return {};
  size_t At = kSignature.size();
  // Chunks: length, type, data, CRC. The profile comes before the image data.
  while (Data.size() - At >= 12) {
    const uint32_t Length = ReadBE32(Data, At);
    const std::string_view Type = Data.substr(At + 4, 4);
    if (Length > Data.size() - At - 12 || Type == "IDAT" || Type == "IEND") return {};
    if (Type == "iCCP") {
      // A name of 1 to 79 bytes, its zero, the compression method 0, then zlib data.
      const std::string_view Body = Data.substr(At + 8, Length);
      const size_t Zero = Body.find('\0');
      if (Zero == std::string_view::npos || Zero + 2 > Body.size() || Body[Zero + 1] != '\0') return {};
      TInflateOptions Options;
      Options.MaxSize = ColorProfile::kMaxProfileBytes;
      TInflateResult Profile = ZlibInflate(Body.substr(Zero + 2), Options);
      return Profile.End == TInflateEnd::ieComplete ? std::move(Profile.Data) : std::string();
    }
    At += size_t{12} + Length;
  }
  return {};
}

}  // namespace platform
