#include "pdf/core/ascii85.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/codecs/decode_buffer.h"

namespace pdf {

namespace {

constexpr size_t kMaxLineLength = 70;
constexpr std::string_view kEndMarker = "~>";

bool IsDataChar(char C) { return (C >= '!' && C <= 'u') || C == '~' || C == 'z'; }

// Where the data ends in S: at the "~" of the end marker "~>", after data
// cut at the last "~>" that S holds. The marker's two characters must be the
// last data characters, white space between them aside; npos when they are not.
size_t FindDataEnd(const std::string& S) {
  const size_t pair = S.rfind(kEndMarker);
  size_t i = pair == std::string::npos ? S.size() : pair + kEndMarker.size();
  for (const char expected : {'>', '~'}) {
    while (i > 0 && !IsDataChar(S[i - 1])) --i;
    if (i == 0 || S[i - 1] != expected) return std::string::npos;
    --i;
  }
  return i;
}

// Five digits of a group; values past 32 bits (stray "~" or bad digits) give 0.
uint32_t GroupValue(const char* Digits) {
  uint64_t value = 0;
  for (int i = 0; i < 5; ++i) value = value * 85 + uint64_t(uint8_t(Digits[i]) - 33);
  return value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

// Out has room for Count bytes.
void AppendBigEndian(platform::TDecodeBuffer& Out, uint32_t Value, size_t Count) {
  for (size_t i = 0; i < Count; ++i) Out.Tail()[i] = static_cast<char>(Value >> (24 - 8 * i));
  Out.Commit(Count);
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

std::string ASCII85DecodeString(const std::string& S, TPDFDecodeEnd* End) {
  TPDFDecodeEnd unused;
  TPDFDecodeEnd& how = End != nullptr ? *End : unused;
  how = TPDFDecodeEnd::deComplete;
  // Data without its end marker is not trusted to be complete.
  const size_t end = FindDataEnd(S);
  if (end == std::string::npos) {
    how = TPDFDecodeEnd::deTruncated;
    return {};
  }
  platform::TDecodeBuffer out(end);
  char group[5];
  size_t filled = 0;
  // "z" stands for five "!" wherever it is, even inside a group.
  auto addDigit = [&](char Digit) {
    group[filled++] = Digit;
    if (filled < 5) return true;
    filled = 0;
    if (!out.MakeRoom(4)) return false;
    AppendBigEndian(out, GroupValue(group), 4);
    return true;
  };
  for (size_t i = 0; i < end; ++i) {
    const char c = S[i];
    if (!IsDataChar(c)) continue;
    const bool more = c == 'z' ? addDigit('!') && addDigit('!') && addDigit('!') && addDigit('!') && addDigit('!')
                               : addDigit(c);
    if (!more) {
      how = TPDFDecodeEnd::deCapped;
      return out.Take();
    }
  }
  // A last group of two to four characters is padded with the highest digit
  // and gives one byte fewer than it has characters.
  if (filled > 1) {
    if (!out.MakeRoom(filled - 1)) {
      how = TPDFDecodeEnd::deCapped;
      return out.Take();
    }
    const size_t count = filled - 1;
    while (filled < 5) group[filled++] = 'u';
    AppendBigEndian(out, GroupValue(group), count);
  }
  return out.Take();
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
