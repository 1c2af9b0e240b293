#include "pdf/fonts/installed_font_cache.h"

#include "platform/runtime/font_data.h"

namespace pdf {

namespace {

// Installed font files this large are not read.
constexpr uint64_t kMaxSystemFontSize = uint64_t{100} << 20;

std::string KeyOf(const platform::Font& Font) {
  return Font.Name + '\0' + (Font.Bold ? 'b' : '-') + (Font.Italic ? 'i' : '-') + static_cast<char>(Font.Charset);
}

}  // namespace

std::shared_ptr<const TPDFInstalledFont> ReadInstalledFont(const platform::Font& Font) {
  auto font = std::make_shared<TPDFInstalledFont>();
  font->Font = Font;
  // The platform hands out a collection member as a font of its own, with
  // offsets counted from its own start, so the parser's TableOffset stays 0.
  uint64_t size = 0;
  font->Data = platform::GetFontDataBelow(font->Font, kMaxSystemFontSize, size);
  if (size > kMaxSystemFontSize) {
    font->Font.Name = "Arial";
    font->Data = platform::GetFontDataBelow(font->Font, kMaxSystemFontSize, size);
  }
  font->FileBytes = font->Data.size();
  font->Parser.LoadFromString(font->Data);
  font->HasCFFTable = font->Parser.GetCFFDataPosition() > 0 && !font->Data.empty();
  if (!font->HasCFFTable) {
    font->Data.clear();
    font->Data.shrink_to_fit();
  }
  return font;
}

std::shared_ptr<const TPDFInstalledFont> TPDFInstalledFontCache::Get(const platform::Font& Font) {
  const std::string key = KeyOf(Font);
  if (auto it = FEntries.find(key); it != FEntries.end()) {
    FUses.splice(FUses.begin(), FUses, it->second.Use);
    return it->second.Font;
  }
  std::shared_ptr<const TPDFInstalledFont> font = ReadInstalledFont(Font);
  // The parser keeps its own copy of the file; CFF fonts keep a second one.
  const size_t bytes = static_cast<size_t>(font->FileBytes) + font->Data.size();
  if (bytes > FMaxBytes) return font;
  while (FBytes + bytes > FMaxBytes && !FUses.empty()) {
    auto oldest = FEntries.find(FUses.back());
    FBytes -= oldest->second.Bytes;
    FEntries.erase(oldest);
    FUses.pop_back();
  }
  FUses.push_front(key);
  FEntries[key] = TEntry{font, bytes, FUses.begin()};
  FBytes += bytes;
  return font;
}

}  // namespace pdf
