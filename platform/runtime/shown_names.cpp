#include "platform/runtime/shown_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <optional>

#include "platform/runtime/file.h"

namespace platform {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// Text with each run of U+FFFD made one: programs differ in how many they
// put for the same bytes.
std::u16string Squeezed(const std::u16string& Text) {
  std::u16string out;
  for (const char16_t c : Text)
    if (c != kReplacement || out.empty() || out.back() != kReplacement) out += c;
  return out;
}

// How Name's bytes are shown by such a program, squeezed.
std::u16string ShownAs(const std::string& Name) { return Squeezed(Utf8ToUtf16(Name)); }

bool Exists(const std::string& Path) {
  struct stat st {};
  return ::lstat(Path.c_str(), &st) == 0;
}

// The one entry of Folder shown as Part; none when no entry or several are.
std::optional<std::string> EntryShownAs(const std::string& Folder, const std::u16string& Part) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(Folder.empty() ? "." : Folder.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  const std::u16string wanted = Squeezed(Part);
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (ShownAs(entry->d_name) != wanted) continue;
    if (found) return std::nullopt;
    found = entry->d_name;
  }
  return found;
}

}  // namespace

std::u16string NameBehindShownName(const std::u16string& Shown) {
  if (Shown.find(kReplacement) == std::u16string::npos || Exists(PathOfName(Shown))) return Shown;
  std::string path;
  size_t start = 0;
  while (start <= Shown.size()) {
    size_t slash = Shown.find(u'/', start);
    if (slash == std::u16string::npos) slash = Shown.size();
    const std::u16string part = Shown.substr(start, slash - start);
    const std::string folder = path;
    path += PathOfName(part);
    if (part.find(kReplacement) != std::u16string::npos && !Exists(path)) {
      const std::optional<std::string> entry = EntryShownAs(folder, part);
      if (!entry) return Shown;
      path = folder + *entry;
    }
    if (slash < Shown.size()) path += '/';
    start = slash + 1;
  }
  return NameOfPath(path);
}

}  // namespace platform
