#include "platform/drawing/picture.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>

#include "platform/runtime/file_stream.h"

namespace platform {

namespace {

struct TRegisteredFormat {
  TPictureFileFormat Format;
  TPicture::TLoader Loader;
};

// Units register at static initialisation and unregister at exit, in any
// order: the registry is made on its first use, so it outlives them all.
struct TRegistry {
  std::mutex Lock;
  std::vector<TRegisteredFormat> Formats;
};

TRegistry& Registry() {
  static TRegistry Instance;
  return Instance;
}

char LowerAscii(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

std::string LowerAscii(const std::string& Text) {
  std::string Result = Text;
  std::transform(Result.begin(), Result.end(), Result.begin(), [](char C) { return LowerAscii(C); });
  return Result;
}

// The extension after the name's last dot, lower case; nothing when the name
// has none or its extension holds characters no registered one can.
std::optional<std::string> ExtensionOf(const std::u16string& FileName) {
  const size_t Slash = FileName.find_last_of(u'/');
  const size_t Dot = FileName.find_last_of(u'.');
  if (Dot == std::u16string::npos || (Slash != std::u16string::npos && Dot < Slash)) return std::nullopt;
  std::string Extension;
  for (const char16_t C : FileName.substr(Dot + 1)) {
    if (C >= 0x80) return std::nullopt;
    Extension += LowerAscii(static_cast<char>(C));
  }
  return Extension;
}

}  // namespace

void TPicture::Register(const std::string& Extension, const std::string& Description, std::type_index GraphicClass,
                        TLoader Loader) {
  TRegistry& R = Registry();
  const std::lock_guard Guard(R.Lock);
  const std::string Key = LowerAscii(Extension);
  std::erase_if(R.Formats, [&](const TRegisteredFormat& F) { return F.Format.Extension == Key; });
  R.Formats.push_back({{Key, Description, GraphicClass}, std::move(Loader)});
}

void TPicture::Unregister(std::type_index GraphicClass) {
  TRegistry& R = Registry();
  const std::lock_guard Guard(R.Lock);
  std::erase_if(R.Formats, [&](const TRegisteredFormat& F) { return F.Format.GraphicClass == GraphicClass; });
}

std::vector<TPictureFileFormat> TPicture::FileFormats() {
  TRegistry& R = Registry();
  const std::lock_guard Guard(R.Lock);
  std::vector<TPictureFileFormat> Result;
  for (const TRegisteredFormat& F : R.Formats) Result.push_back(F.Format);
  return Result;
}

bool TPicture::LoadFromFile(const std::u16string& FileName, std::string& Error) {
  FGraphic = Bitmap();
  FDescription.clear();
  const std::optional<std::string> Extension = ExtensionOf(FileName);
  std::optional<TRegisteredFormat> Found;
  {
    TRegistry& R = Registry();
    const std::lock_guard Guard(R.Lock);
    for (const TRegisteredFormat& F : R.Formats) {
      if (Extension && F.Format.Extension == *Extension) Found = F;
    }
  }
  if (!Found) {
    Error = "No picture format is registered for the extension \"" + Extension.value_or("") + "\"";
    return false;
  }
  try {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    Bitmap Loaded;
    Found->Loader(Stream, Loaded);
    FGraphic = std::move(Loaded);
  } catch (const std::exception& E) {
    Error = E.what();
    return false;
  }
  FDescription = Found->Format.Description;
  return true;
}

}  // namespace platform
