#include "pdf/core/ascii85.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace pdf {

namespace {

constexpr size_t kMaxLineLength = 70;
constexpr std::string_view kEndMarker = "~>";

// The characters that carry data, with "z" spelled out as five "!". Where
// the input holds "~>", the text is cut after the last one.
std::string FilterAscii85(const std::string& S) {
  std::string text;
  text.reserve(S.size());
  size_t end = std::string::npos;
  for (size_t i = 0; i < S.size(); ++i) {
    const char c = S[i];
    if ((c >= '!' && c <= 'u') || c == '~') {
      text += c;
      if (c == '>' && i > 0 && S[i - 1] == '~') end = text.size();
    } else if (c == 'z') {
      text.append(5, '!');
    }
  }
  if (end != std::string::npos) text.resize(end);
  return text;
}

// Five digits of a group; values past 32 bits (stray "~" or bad digits) give 0.
uint32_t GroupValue(const char* Digits) {
  uint64_t value = 0;
  for (int i = 0; i < 5; ++i) value = value * 85 + uint64_t(uint8_t(Digits[i]) - 33);
  return value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

void AppendBigEndian(std::string& Out, uint32_t Value, size_t Count) {
  for (size_t i = 0; i < Count; ++i) Out += static_cast<char>(Value >> (24 - 8 * i));
}

// Reads up to Count bytes, going on after partial reads.
int64_t ReadUpTo(platform::TStream& Source, uint8_t* Buffer, int64_t Count) {
  int64_t got = 0;
  while (got < Count) {
    const int64_t n = Source.Read(Buffer + got, Count - got);
    if (n <= 0) break;
    got += n;
  }
  return got;
}

}  // namespace

std::string ASCII85DecodeString(const std::string& S) {
  std::string text = FilterAscii85(S);
  // Text without its end marker is not trusted to be complete.
  if (text.size() < kEndMarker.size() || text.compare(text.size() - 2, 2, kEndMarker) != 0) return {};
  text.resize(text.size() - 2);
  std::string out;
  out.reserve(text.size() / 5 * 4 + 4);
  size_t i = 0;
  for (; i + 5 <= text.size(); i += 5) AppendBigEndian(out, GroupValue(text.data() + i), 4);
  const size_t rest = text.size() - i;
  if (rest > 1) {
    std::string last = text.substr(i);
    last.resize(5, 'u');
    AppendBigEndian(out, GroupValue(last.data()), rest - 1);
  }
  return out;
}

void ASCII85EncodeStream(platform::TStream& Source, platform::TStream& Dest) {
  Source.SetPosition(0);
  std::string line;
  for (;;) {
    uint8_t group[4] = {};
    const int64_t n = ReadUpTo(Source, group, 4);
    if (n == 0) break;
    uint32_t value = uint32_t(group[0]) << 24 | uint32_t(group[1]) << 16 | uint32_t(group[2]) << 8 | group[3];
    if (n == 4 && value == 0) {
      line += 'z';
    } else {
      char digits[5];
      for (int k = 4; k >= 0; --k) {
        digits[k] = static_cast<char>(value % 85 + 33);
        value /= 85;
      }
      line.append(digits, static_cast<size_t>(n) + 1);
    }
    if (line.size() > kMaxLineLength) {
      line += "\r\n";
      Dest.WriteString(line);
      line.clear();
    }
    if (n < 4) break;
  }
  line += kEndMarker;
  Dest.WriteString(line);
}

std::string ASCII85EncodeString(const std::string& S) {
  platform::TMemoryStream source;
  source.LoadFromString(S);
  platform::TMemoryStream dest;
  ASCII85EncodeStream(source, dest);
  return std::move(dest.Data());
}

}  // namespace pdf
