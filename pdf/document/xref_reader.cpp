// Reading the cross-reference sections of a PDF file.
#include "pdf/document/xref_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "pdf/core/byte_string.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/core/structure.h"

namespace pdf {

namespace {

constexpr int64_t kEndWindow = 1024;
// The end marker and "startxref" may straddle two windows of the backward search.
constexpr int64_t kMarkerOverlap = 4;
constexpr int64_t kStartXRefOverlap = 8;
constexpr int64_t kSectionWindowBefore = 10;
constexpr int64_t kSectionWindow = 40;
constexpr int64_t kEntrySize = 20;
constexpr int64_t kTrailerWindow = 2048;
constexpr int64_t kSkipStep = 4096;
constexpr int64_t kStreamWindow = 20480;
// Bytes that may lie between a stream dictionary and its "stream" keyword.
constexpr size_t kStreamKeywordSlack = 64;
constexpr int kMaxFieldWidth = 8;
constexpr int64_t kMaxObjNum = std::numeric_limits<int32_t>::max();

const std::string kTrailer = "trailer";

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// A PDF number as a 64-bit integer (truncated); values beyond +-2^62 take that bound.
int64_t ToInt64(double Value) {
  constexpr double kBound = 4611686018427387904.0;
  if (std::isnan(Value)) return 0;
  return static_cast<int64_t>(std::clamp(Value, -kBound, kBound));
}

bool NumberValue(const TPDFObject* Obj, int64_t& Value) {
  const TPDFNumeric* number = NumericOf(Obj);
  if (number == nullptr) return false;
  Value = ToInt64(number->AsDouble());
  return true;
}

int64_t NumberOrZero(const TPDFObject* Obj) {
  int64_t value = 0;
  NumberValue(Obj, value);
  return value;
}

// The next Width bytes from Pos as a big-endian number; its low 32 bits are
// the result, read as signed. Bytes past the end of Data count as 0.
int32_t ReadField(std::string_view Data, size_t& Pos, int Width) {
  uint64_t value = 0;
  for (int k = 0; k < Width; ++k, ++Pos) {
    const uint8_t byte = Pos < Data.size() ? static_cast<uint8_t>(Data[Pos]) : 0;
    value = (value << 8) | byte;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The first "xref" that is not the end of a "startxref".
size_t FindXRefKeyword(std::string_view Text) {
  for (size_t at = Text.find("xref"); at != std::string_view::npos; at = Text.find("xref", at + 1)) {
    if (at == 0 || Text[at - 1] != 't') return at;
  }
  return std::string_view::npos;
}

// The value of the startxref lines: each line trimmed, cut at its first "%"
// and trimmed again; the last non-blank one counts, 0 when it is no integer.
int64_t LastLineValue(const std::string& Text) {
  int64_t result = 0;
  size_t start = 0;
  while (start <= Text.size()) {
    size_t end = start;
    while (end < Text.size() && Text[end] != '\r' && Text[end] != '\n' && Text[end] != '\0') ++end;
    std::string line = TrimA(Text.substr(start, end - start));
    line = TrimA(line.substr(0, line.find('%')));
    if (!line.empty()) result = StrToInt64DefA(line, 0);
    if (end < Text.size() && Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return result;
}

}  // namespace

int64_t XRefEntryBudget(int64_t FileSize) { return std::max<int64_t>(8 * std::max<int64_t>(FileSize, 0), 1 << 20); }

int64_t XRefByteBudget(int64_t FileSize) { return 64 * std::max<int64_t>(FileSize, 0) + (int64_t{256} << 20); }

size_t FindStreamData(std::string_view Text, size_t From) {
  size_t k = Text.find("stream", From);
  if (k == std::string_view::npos) return k;
  k += 6;
  while (k < Text.size() && (Text[k] == '\0' || Text[k] == '\t' || Text[k] == '\f' || Text[k] == ' ')) ++k;
  if (k >= Text.size()) return std::string_view::npos;
  if (Text[k] == '\r') {
    ++k;
    if (k < Text.size() && Text[k] == '\n') ++k;
    return k;
  }
  return Text[k] == '\n' ? k + 1 : std::string_view::npos;
}

TPDFXRefReader::TPDFXRefReader(platform::TStream& Stream)
    : FStream(Stream),
      FSize(std::max<int64_t>(Stream.GetSize(), 0)),
      FEntriesLeft(XRefEntryBudget(FSize)),
      FBytesLeft(XRefByteBudget(FSize)) {}

std::string TPDFXRefReader::ReadChunk(int64_t Count, int64_t Pos) {
  Pos = std::max<int64_t>(Pos, 0);
  if (Pos >= FSize) return {};
  Count = std::min(Count, FSize - Pos);
  if (Count < 1) return {};
  if (Count > FBytesLeft) {
    FOverBudget = true;
    return {};
  }
  FBytesLeft -= Count;
  if (FStream.Seek(Pos, platform::TSeekOrigin::soBeginning) != Pos) return {};
  std::string result(static_cast<size_t>(Count), '\0');
  result.resize(static_cast<size_t>(std::max<int64_t>(FStream.Read(result.data(), Count), 0)));
  return result;
}

int64_t TPDFXRefReader::FindXRefPos() {
  // The end marker: a truncated "%%E" among the last bytes, else the last "%%EOF".
  int64_t marker = -1;
  const std::string tail = ReadChunk(10, FSize - 10);
  const size_t cut = tail.find("%%E");
  if (cut != std::string::npos && tail.compare(cut, 5, "%%EOF") != 0) {
    marker = FSize - static_cast<int64_t>(tail.size()) + static_cast<int64_t>(tail.rfind("%%E"));
  } else {
    for (int64_t start = std::max<int64_t>(FSize - kEndWindow, 0);;
         start = std::max<int64_t>(start - kEndWindow + kMarkerOverlap, 0)) {
      const std::string window = ReadChunk(kEndWindow, start);
      const size_t at = window.rfind("%%EOF");
      if (at != std::string::npos) {
        marker = start + static_cast<int64_t>(at);
        break;
      }
      if (start == 0) break;
    }
  }
  if (marker < 0) {
    Warn(-1, "no %%EOF marker");
    return 0;
  }

  int64_t startXRef = -1;
  for (int64_t end = marker;;) {
    const int64_t start = std::max<int64_t>(end - kEndWindow, 0);
    const std::string window = ReadChunk(end - start, start);
    const size_t at = window.rfind("startxref");
    if (at != std::string::npos) {
      startXRef = start + static_cast<int64_t>(at);
      break;
    }
    if (start == 0) break;
    end = start + kStartXRefOverlap;
  }
  if (startXRef < 0) {
    Warn(marker, "no startxref before the %%EOF marker");
    return 0;
  }
  const int64_t numberStart = startXRef + 9;
  return LastLineValue(ReadChunk(marker - numberStart, numberStart));
}

bool TPDFXRefReader::ReadXRef(int64_t Start) {
  FSections.clear();
  FSectionCount = 0;
  FLoopDetected = false;
  FOverBudget = false;
  FFailuresTold = 0;
  FEntriesLeft = XRefEntryBudget(FSize);
  FBytesLeft = XRefByteBudget(FSize);
  const bool ok = ReadSection(Start);
  if (FLoopDetected) Warn(-1, "the Prev or XRefStm chain of the cross-reference sections loops");
  if (FOverBudget) Warn(-1, "the cross-reference sections exceed what a file of this size can hold");
  return ok && !FLoopDetected && !FOverBudget;
}

void TPDFXRefReader::Warn(int64_t Offset, std::string Message) {
  if (Warnings != nullptr) Warnings->Add(TPDFWarningKind::wkXRef, 0, Offset, std::move(Message));
}

bool TPDFXRefReader::ReadSection(int64_t Start) {
  const int64_t windowPos = std::max<int64_t>(Start - kSectionWindowBefore, 0);
  const std::string window = ReadChunk(kSectionWindow, windowPos);
  const size_t xref = FindXRefKeyword(window);
  const size_t obj = window.find(" obj");
  const bool isTable = xref != std::string::npos && (obj == std::string::npos || xref < obj);
  const bool isStream = xref == std::string::npos && obj != std::string::npos;
  // Sections are known by their keyword, so that two positions of one section meet.
  const int64_t keyword = isTable || isStream ? windowPos + static_cast<int64_t>(isTable ? xref : obj) : -1;
  if (keyword >= 0) {
    // A section met again has been reported already: it gives its first result.
    const auto known = FSections.find(keyword);
    if (known != FSections.end()) {
      if (known->second == TSectionState::ssReading) FLoopDetected = true;
      // Its failure has been told (or the loop is): the sections that lead here need not be.
      if (known->second != TSectionState::ssRead) ++FFailuresTold;
      return known->second == TSectionState::ssRead;
    }
  }
  const int failuresTold = FFailuresTold;
  if (OnXRefRead) OnXRefRead(Start);
  bool result = false;
  if (keyword >= 0 && ++FSectionCount <= kMaxXRefSections) {
    FSections[keyword] = TSectionState::ssReading;
    result = isTable ? ReadXRefTable(keyword + 4) : ReadXRefStream(keyword + 4);
    FSections[keyword] = result ? TSectionState::ssRead : TSectionState::ssFailed;
  }
  // Only the section that failed is told of, not the newer ones its failure ends.
  if (!result && FFailuresTold == failuresTold) {
    Warn(Start, "cross-reference section unreadable");
    ++FFailuresTold;
  }
  if (!result && OnXRefRead) OnXRefRead(-Start);
  return result;
}

bool TPDFXRefReader::DeliverItem(int64_t O, int64_t N, int32_t G, char T) {
  if (O < 0 || O > kMaxObjNum) return true;
  if (FEntriesLeft <= 0) {
    FOverBudget = true;
    return false;
  }
  --FEntriesLeft;
  if (OnXRefItem) OnXRefItem(static_cast<int32_t>(O), N, G, T);
  return true;
}

bool TPDFXRefReader::ReadXRefTable(int64_t Pos) {
  int32_t first = 0;
  int32_t count = 0;
  while (ReadSubsectionHeader(Pos, first, count)) {
    const std::string data = ReadChunk(int64_t{count} * kEntrySize, Pos);
    if (FOverBudget) return false;
    // The appended keyword ends a table cut short by the end of the file.
    const std::string text = data + kTrailer;
    size_t i = 0;
    for (int64_t o = first; o < int64_t{first} + count && i + 18 <= text.size(); ++o) {
      const int64_t n = StrToInt64DefA(text.substr(i, 10), 0);
      const int32_t g = StrToIntDefA(text.substr(i + 11, 5), 0);
      if (!DeliverItem(o, n, g, text[i + 17])) return false;
      i += 18;
      while (i < text.size() && (text[i] == '\r' || text[i] == '\n' || text[i] == ' ')) ++i;
    }
    Pos += static_cast<int64_t>(std::min(i, data.size()));
  }
  return SkipToTrailer(Pos) && ReadTrailer(Pos);
}

bool TPDFXRefReader::ReadSubsectionHeader(int64_t& Pos, int32_t& First, int32_t& Count) {
  const std::string s = ReadChunk(kEntrySize, Pos);
  if (s.substr(0, 3).find('%') != std::string::npos || s.find(kTrailer) != std::string::npos) return false;
  size_t k = 0;
  while (k < s.size() && !IsDigit(s[k])) ++k;
  const size_t firstStart = k;
  while (k < s.size() && IsDigit(s[k])) ++k;
  const std::string firstText = s.substr(firstStart, k - firstStart);
  while (k < s.size() && !IsDigit(s[k])) ++k;
  if (k >= s.size()) return false;
  const size_t countStart = k;
  while (k < s.size() && IsDigit(s[k])) ++k;
  const std::string countText = s.substr(countStart, k - countStart);
  if (k < s.size()) ++k;
  while (k < s.size() && !IsDigit(s[k])) ++k;
  First = StrToIntDefA(firstText, -1);
  Count = StrToIntDefA(countText, 0);
  if (First < 0 || Count < 1) return false;
  Pos += static_cast<int64_t>(k);
  return true;
}

bool TPDFXRefReader::SkipToTrailer(int64_t& Pos) {
  // Chunks overlap by the keyword's length less one, so no "trailer" falls between two.
  const int64_t overlap = static_cast<int64_t>(kTrailer.size()) - 1;
  for (int64_t at = std::max<int64_t>(Pos, 0); at < FSize; at += kSkipStep) {
    const std::string chunk = ReadChunk(kSkipStep + overlap, at);
    if (chunk.empty()) return false;
    const size_t found = chunk.find(kTrailer);
    if (found != std::string::npos) {
      Pos = at + static_cast<int64_t>(found);
      return true;
    }
  }
  return false;
}

bool TPDFXRefReader::ReadTrailer(int64_t Pos) {
  const int64_t start = Pos + static_cast<int64_t>(kTrailer.size());
  TPDFStructure scratch;
  TPDFDictionary* dict = nullptr;
  // A trailer with large direct dictionaries may pass the first window: it grows
  // while the dictionary runs to the window's end.
  for (int64_t window = kTrailerWindow;; window *= 2) {
    const std::string text = ReadChunk(window, start);
    if (FOverBudget || text.find("<<") == std::string::npos || text.find(">>") == std::string::npos) return false;
    scratch.Clear();
    int32_t length = 0;
    TPDFDictionary* decoded = DictionaryOf(scratch.DecodeWithLength(text, length));
    if (decoded == nullptr) return false;
    if (static_cast<size_t>(length) < text.size() || start + window >= FSize) {
      dict = decoded;
      break;
    }
  }
  if (OnXRefTrailer) {
    std::string syntax;
    dict->Output(syntax);
    OnXRefTrailer(syntax);
  }
  int64_t xrefStm = 0;
  if (NumberValue(dict->FindValueByKeyName("XRefStm", false), xrefStm)) {
    FHybrid = true;
    // A damaged XRefStm section leaves the table's own entries usable.
    ReadSection(xrefStm);
  }
  int64_t prev = 0;
  if (NumberValue(dict->FindValueByKeyName("Prev", false), prev)) return ReadSection(prev);
  return true;
}

bool TPDFXRefReader::XRefStreamTextComplete(std::string_view Text, size_t DictLength) {
  return Text.find("stream", DictLength) != std::string_view::npos;
}

bool TPDFXRefReader::ReadXRefStream(int64_t Pos) {
  TPDFStructure scratch;
  scratch.Warnings = Warnings;
  std::string text;
  int32_t dictLength = 0;
  TPDFObject* obj = nullptr;
  // Windows double, so that a long dictionary costs linear time; reading stops
  // once the dictionary has ended in the text read.
  for (int64_t window = kStreamWindow;; window *= 2) {
    text = ReadChunk(window, Pos);
    if (FOverBudget) return false;
    scratch.Clear();
    obj = scratch.DecodeWithLength(text, dictLength);
    const size_t dictEnd = static_cast<size_t>(dictLength);
    if (XRefStreamTextComplete(text, dictEnd) || Pos + window >= FSize || dictEnd + kStreamKeywordSlack < text.size())
      break;
  }
  TPDFDictionary* dict = DictionaryOf(obj);
  if (dict == nullptr) return false;
  int64_t size = 0;
  if (dict->DictType() != "XRef" || !NumberValue(dict->FindValueByKeyName("Size", false), size)) return false;
  const int64_t prev = NumberOrZero(dict->FindValueByKeyName("Prev", false));

  const size_t dataStart = FindStreamData(text, static_cast<size_t>(dictLength));
  int64_t length = 0;
  // Only a Length written in the dictionary itself locates the data.
  if (dataStart != std::string::npos && NumberValue(dict->FindValueByKeyName("Length", false), length)) {
    std::string raw = ReadChunk(length, Pos + static_cast<int64_t>(dataStart));
    if (FOverBudget) return false;
    if (!raw.empty()) {
      const std::string decoded = scratch.NewStreamWithDict(std::move(raw), dict)->GetDecodedStream();
      const auto decodedSize = static_cast<int64_t>(decoded.size());
      if (decodedSize > FBytesLeft) {
        FOverBudget = true;
        return false;
      }
      FBytesLeft -= decodedSize;
      if (!ReadStreamEntries(decoded, *dict)) return false;
    }
  }
  if (OnXRefTrailer) {
    std::string syntax;
    dict->Output(syntax);
    OnXRefTrailer(syntax);
  }
  return prev < 1 || ReadSection(prev);
}

bool TPDFXRefReader::ReadStreamEntries(const std::string& Data, const TPDFDictionary& Dict) {
  const TPDFArray* wArray = ArrayOf(Dict.FindValueByKeyName("W", false));
  if (wArray == nullptr || wArray->Count() < 3) return true;
  int width[3];
  for (int k = 0; k < 3; ++k) {
    const int64_t w = NumberOrZero(wArray->GetItem(k));
    // Wider fields hold nothing a 32-bit entry can use; such a stream is unreadable.
    if (w < 0 || w > kMaxFieldWidth) return true;
    width[k] = static_cast<int>(w);
  }
  // Entries that take no bytes would repeat without end.
  if (width[0] + width[1] + width[2] == 0) return true;

  std::vector<std::pair<int64_t, int64_t>> subsections;
  if (const TPDFArray* pairs = ArrayOf(Dict.FindValueByKeyName("Index", false))) {
    for (int32_t k = 0; k + 1 < pairs->Count(); k += 2)
      subsections.emplace_back(NumberOrZero(pairs->GetItem(k)), NumberOrZero(pairs->GetItem(k + 1)));
  } else {
    subsections.emplace_back(0, NumberOrZero(Dict.FindValueByKeyName("Size", false)));
  }

  // Counts (Size included) are bounded by the data: reading stops where it ends.
  size_t pos = 0;
  for (const auto& [first, count] : subsections) {
    for (int64_t k = 0; k < count && pos < Data.size(); ++k) {
      const int32_t type = width[0] > 0 ? ReadField(Data, pos, width[0]) : 1;
      int64_t n = 0;
      int32_t g = 0;
      char t = ' ';
      if (type >= 0 && type <= 2) {
        n = ReadField(Data, pos, width[1]);
        g = ReadField(Data, pos, width[2]);
        t = type == 0 ? 'f' : (type == 1 ? 'n' : 'c');
      } else {
        pos += static_cast<size_t>(width[1] + width[2]);
      }
      if (!DeliverItem(first + k, n, g, t)) return false;
    }
  }
  return true;
}

}  // namespace pdf
