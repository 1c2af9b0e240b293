/*
 * Keeps a process-wide table from file extension to loader and loads pictures through it.
 * Registering, unregistering and listing take the registry's lock. LoadFromFile holds it just long
 * enough to copy the matching entry, then opens the file and runs the loader without it.
 * Extensions are stored and looked up in lower case, which makes the comparison ignore ASCII case.
 */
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
  static TRegistry instance;
  return instance;
}

char LowerAscii(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

std::string LowerAscii(const std::string& Text) {
  std::string result = Text;
  std::transform(result.begin(), result.end(), result.begin(), [](char C) { return LowerAscii(C); });
  return result;
}

// The extension after the name's last dot, lower case; nothing when the name
// has none or its extension holds characters no registered one can.
std::optional<std::string> ExtensionOf(const std::u16string& FileName) {
  const size_t slash = FileName.find_last_of(u'/');
  const size_t dot = FileName.find_last_of(u'.');
  // A dot before the last slash belongs to a directory: "a.b/file" has no extension, while
  // "a.b/file.PNG" gives "png".
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return std::nullopt;
  std::string extension;
  for (const char16_t c : FileName.substr(dot + 1)) {
    // The cast below would cut a wider character down to a byte that might match a registered
    // extension.
    if (c >= 0x80) return std::nullopt;
    extension += LowerAscii(static_cast<char>(c));
  }
  return extension;
}

}  // namespace

void TPicture::Register(const std::string& Extension, const std::string& Description, std::type_index GraphicClass,
                        TLoader Loader) {
  TRegistry& r = Registry();
  const std::lock_guard guard(r.Lock);
  const std::string key = LowerAscii(Extension);
  // Dropping the earlier entry keeps one entry per extension; the new one goes to the end of the
  // order.
  std::erase_if(r.Formats, [&](const TRegisteredFormat& F) { return F.Format.Extension == key; });
  r.Formats.push_back({{key, Description, GraphicClass}, std::move(Loader)});
}

void TPicture::Unregister(std::type_index GraphicClass) {
  TRegistry& r = Registry();
  const std::lock_guard guard(r.Lock);
  std::erase_if(r.Formats, [&](const TRegisteredFormat& F) { return F.Format.GraphicClass == GraphicClass; });
}

std::vector<TPictureFileFormat> TPicture::FileFormats() {
  TRegistry& r = Registry();
  const std::lock_guard guard(r.Lock);
  std::vector<TPictureFileFormat> result;
  for (const TRegisteredFormat& f : r.Formats) result.push_back(f.Format);
  return result;
}

bool TPicture::LoadFromFile(const std::u16string& FileName, std::string& Error) {
  // Cleared before anything can fail, so that each failing return leaves the picture empty.
  FGraphic = Bitmap();
  FDescription.clear();
  const std::optional<std::string> extension = ExtensionOf(FileName);
  std::optional<TRegisteredFormat> found;
  {
    TRegistry& r = Registry();
    const std::lock_guard guard(r.Lock);
    for (const TRegisteredFormat& f : r.Formats) {
      // Copies the entry, loader included, so it stays usable if the format is unregistered once
      // the lock is released. A loader may also use the registry itself, where a held std::mutex
      // would block it.
      if (extension && f.Format.Extension == *extension) found = f;
    }
  }
  if (!found) {
    Error = "No picture format is registered for the extension \"" + extension.value_or("") + "\"";
    return false;
  }
  try {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    // The loader fills a local bitmap, so a picture that fails halfway never reaches FGraphic.
    Bitmap loaded;
    found->Loader(stream, loaded);
    FGraphic = std::move(loaded);
  } catch (const std::exception& e) {
    // Error is written on failure only; after a success it still holds what the caller passed in.
    Error = e.what();
    return false;
  }
  FDescription = found->Format.Description;
  return true;
}

}  // namespace platform
