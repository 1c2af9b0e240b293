/*
 * Turns a set of font-matching answers into a line-based text and back, and keeps that text in one
 * file per user. Serialize and TMatchReader are two sides of one grammar, so a change to the
 * fields or their order in one needs the same change in the other. Reading is all or nothing: a
 * header, records of three kinds and an end marker must fill the file exactly. A set that parses
 * still has to pass FontMatchesCurrent, which stamps the recorded paths again and compares.
 */
#include "platform/runtime/font_match_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

// The first bytes of the file; Parse refuses a text that starts otherwise, so changing this string
// makes files already stored unreadable.
constexpr std::string_view kMagic = "docovia-font-matches 1\n";
constexpr std::string_view kEnd = "end\n";
// A stored file larger than this is not ours.
constexpr std::streamoff kMaxFileSize = std::streamoff{16} << 20;

// Strings go out with their length first, so that any byte may stand in a
// path or family name.
void PutString(std::string& Out, std::string_view Text) {
  Out += std::to_string(Text.size());
  Out += ':';
  Out += Text;
}

// The space in front belongs to the number, which is why callers add one themselves only before a
// string that follows another field.
void PutNumber(std::string& Out, int64_t Value) {
  Out += ' ';
  Out += std::to_string(Value);
}

std::string Serialize(const TFontMatches& Matches) {
  std::string out(kMagic);
  out += "setup ";
  PutString(out, Matches.Setup);
  out += '\n';
  for (const TFileStamp& stamp : Matches.Stamps) {
    out += "stamp ";
    PutString(out, stamp.Path);
    PutNumber(out, stamp.Exists ? 1 : 0);
    PutNumber(out, stamp.ModifiedNs);
    PutNumber(out, stamp.Size);
    out += '\n';
  }
  for (const auto& [request, answer] : Matches.Answers) {
    // An answer found reads, for example, "match 5:arial 1 0 1 1 6:/a.ttf 0 5:Arial": name, bold,
    // italic, character set, found flag, path, index, family. Without an answer the line ends
    // after a found flag of 0, so a request known to have no font is kept too.
    out += "match ";
    PutString(out, request.Name);
    PutNumber(out, request.Bold ? 1 : 0);
    PutNumber(out, request.Italic ? 1 : 0);
    PutNumber(out, request.Charset);
    PutNumber(out, answer ? 1 : 0);
    if (answer) {
      out += ' ';
      PutString(out, answer->Path);
      PutNumber(out, answer->Index);
      out += ' ';
      PutString(out, answer->Family);
    }
    out += '\n';
  }
  for (const auto& [charset, families] : Matches.Families) {
    out += "families";
    PutNumber(out, charset);
    // The count tells the reader how many strings follow, as in "families 0 2 5:Arial 5:Times".
    PutNumber(out, static_cast<int64_t>(families.size()));
    for (const std::string& family : families) {
      out += ' ';
      PutString(out, family);
    }
    out += '\n';
  }
  out += kEnd;
  return out;
}

// Reads the form Serialize writes, failing on the first thing out of place.
class TMatchReader {
 public:
  explicit TMatchReader(std::string_view Text) : FText(Text) {}

  // Consumes Word only when it matches, so a failed try leaves the text untouched for the next
  // one; the loop in Parse relies on this when it looks for the end marker.
  bool Literal(std::string_view Word) {
    if (!FText.starts_with(Word)) return false;
    FText.remove_prefix(Word.size());
    return true;
  }
  bool AtEnd() const { return FText.empty(); }
  // A word up to the next space or line end, without consuming that.
  std::string_view Word() {
    // With no space or line end left, the search gives npos, which the minimum turns into the rest
    // of the text.
    const size_t end = std::min(FText.find_first_of(" \n"), FText.size());
    const std::string_view word = FText.substr(0, end);
    FText.remove_prefix(end);
    return word;
  }
  bool Number(int64_t Min, int64_t Max, int64_t& Value) {
    if (!Literal(" ")) return false;
    const std::string_view word = Word();
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), Value);
    // The whole word must be digits with an optional minus: "12x" stops early at the x, and an
    // empty word is an error. Value may already be changed when the range test fails.
    return error == std::errc() && end == word.data() + word.size() && Value >= Min && Value <= Max;
  }
  bool Flag(bool& Value) {
    int64_t number = 0;
    if (!Number(0, 1, number)) return false;
    Value = number == 1;
    return true;
  }
  bool String(std::string& Value) {
    const size_t colon = FText.find(':');
    if (colon == std::string_view::npos) return false;
    size_t length = 0;
    const auto [end, error] = std::from_chars(FText.data(), FText.data() + colon, length);
    // The length must be followed directly by the colon and fit in what remains. The subtraction
    // cannot wrap, since the colon lies inside the text.
    if (error != std::errc() || end != FText.data() + colon || length > FText.size() - colon - 1) return false;
    Value.assign(FText.substr(colon + 1, length));
    FText.remove_prefix(colon + 1 + length);
    return true;
  }
  bool SpacedString(std::string& Value) { return Literal(" ") && String(Value); }

 private:
  std::string_view FText;
};

bool ReadStamp(TMatchReader& Reader, TFontMatches& Matches) {
  TFileStamp stamp;
  if (!Reader.String(stamp.Path) || !Reader.Flag(stamp.Exists)) return false;
  if (!Reader.Number(INT64_MIN, INT64_MAX, stamp.ModifiedNs) || !Reader.Number(INT64_MIN, INT64_MAX, stamp.Size))
    return false;
  Matches.Stamps.push_back(std::move(stamp));
  return true;
}

bool ReadMatch(TMatchReader& Reader, TFontMatches& Matches) {
  TFontRequest request;
  int64_t charset = 0;
  bool found = false;
  if (!Reader.String(request.Name) || !Reader.Flag(request.Bold) || !Reader.Flag(request.Italic) ||
      !Reader.Number(0, 255, charset) || !Reader.Flag(found))
    return false;
  request.Charset = static_cast<uint8_t>(charset);
  std::optional<FontFile> answer;
  if (found) {
    int64_t index = 0;
    answer.emplace();
    if (!Reader.SpacedString(answer->Path) || !Reader.Number(0, UINT32_MAX, index) ||
        !Reader.SpacedString(answer->Family))
      return false;
    answer->Index = static_cast<uint32_t>(index);
  }
  // A second record for the same request fails the insertion and with it the whole parse.
  return Matches.Answers.emplace(std::move(request), std::move(answer)).second;
}

bool ReadFamilies(TMatchReader& Reader, TFontMatches& Matches) {
  int64_t charset = 0;
  int64_t count = 0;
  if (!Reader.Number(0, 255, charset) || !Reader.Number(0, INT32_MAX, count)) return false;
  std::vector<std::string> families;
  // Nothing is reserved from the count, so an inflated one ends at the first missing string
  // instead of allocating for it.
  for (int64_t i = 0; i < count; ++i) {
    std::string family;
    if (!Reader.SpacedString(family)) return false;
    families.push_back(std::move(family));
  }
  return Matches.Families.emplace(static_cast<uint8_t>(charset), std::move(families)).second;
}

bool ReadRecord(TMatchReader& Reader, TFontMatches& Matches) {
  const std::string_view kind = Reader.Word();
  if (kind == "stamp") return Reader.Literal(" ") && ReadStamp(Reader, Matches);
  if (kind == "match") return Reader.Literal(" ") && ReadMatch(Reader, Matches);
  // No space is consumed here, unlike the other two kinds, because Number takes the one before the
  // character set.
  if (kind == "families") return ReadFamilies(Reader, Matches);
  return false;
}

std::optional<TFontMatches> Parse(std::string_view Text) {
  TMatchReader reader(Text);
  TFontMatches matches;
  if (!reader.Literal(kMagic) || !reader.Literal("setup ") || !reader.String(matches.Setup) || !reader.Literal("\n"))
    return std::nullopt;
  // A text cut off before the marker ends the loop as well: ReadRecord then meets an empty or
  // incomplete record and fails.
  while (!reader.Literal(kEnd)) {
    if (!ReadRecord(reader, matches) || !reader.Literal("\n")) return std::nullopt;
  }
  if (!reader.AtEnd()) return std::nullopt;
  return matches;
}

std::string Environment(const char* Name) {
  const char* value = std::getenv(Name);
  return value != nullptr ? value : "";
}

}  // namespace

std::vector<TFileStamp> StampFiles(const std::vector<std::string>& Paths) {
  std::vector<TFileStamp> stamps;
  stamps.reserve(Paths.size());
  for (const std::string& path : Paths) {
    TFileStamp stamp{path};
    struct stat status {};
    // Whatever the reason stat fails, the stamp keeps its defaults, so a path that was absent and
    // still is compares equal.
    if (::stat(path.c_str(), &status) == 0) {
      stamp.Exists = true;
      // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
      stamp.ModifiedNs = int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
      stamp.Size = status.st_size;
    }
    stamps.push_back(std::move(stamp));
  }
  return stamps;
}

std::string FontMatchesPath() {
  const std::string cache = Environment("XDG_CACHE_HOME");
  // A relative cache folder is not trusted: the default stands then.
  if (cache.starts_with('/')) return cache + "/docovia/font-matches";
  const std::string home = Environment("HOME");
  if (home.empty()) return {};
  return home + "/.cache/docovia/font-matches";
}

std::optional<TFontMatches> ReadFontMatches(const std::string& Path) {
  // Opening at the end makes tellg give the size; the position must go back to the start before
  // reading.
  std::ifstream file(Path, std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  const std::streamoff size = file.tellg();
  if (size < 0 || size > kMaxFileSize) return std::nullopt;
  std::string text(static_cast<size_t>(size), '\0');
  file.seekg(0);
  // A file that another run replaced meanwhile reads short and fails to parse.
  if (!file.read(text.data(), size)) return std::nullopt;
  return Parse(text);
}

bool FontMatchesCurrent(const TFontMatches& Matches, const std::string& Setup) {
  // Without stamps there is nothing to check the answers against, and two empty lists would
  // compare equal forever.
  if (Matches.Setup != Setup || Matches.Stamps.empty()) return false;
  std::vector<std::string> paths;
  paths.reserve(Matches.Stamps.size());
  for (const TFileStamp& stamp : Matches.Stamps) paths.push_back(stamp.Path);
  // The comparison goes element by element, which works because StampFiles keeps the order of the
  // paths it is given.
  return StampFiles(paths) == Matches.Stamps;
}

bool WriteFontMatches(const std::string& Path, const TFontMatches& Matches) {
  const std::filesystem::path target(Path);
  std::error_code ec;
  // An error here is not looked at, since mkstemp fails in a folder that does not exist.
  std::filesystem::create_directories(target.parent_path(), ec);
  // The temporary file sits beside the target, so the rename stays within one folder and can
  // replace the old file in one step. mkstemp overwrites the six X with a unique ending.
  std::string temp = Path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  const std::string text = Serialize(Matches);
  size_t written = 0;
  // write may take only part of the text or be interrupted by a signal; the loop goes on from the
  // bytes already written.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // Closing can report a write error that came late, so its result counts before the rename puts
  // the new file in place.
  const bool closed = ::close(fd) == 0;
  if (written != text.size() || !closed || std::rename(temp.c_str(), Path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
