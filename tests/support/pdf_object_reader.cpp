/*
 * Reads a whole PDF held in memory by scanning it for object headers instead of using its
 * cross-reference table. The constructor indexes where each numbered body begins; bodies are
 * parsed on first request and kept, and references met by the structure come back through the same
 * lookup. Stream data is cut from the raw bytes after the dictionary, which can require another
 * object first when the length is a reference. The trailer is searched for separately, straight
 * from the end of the bytes.
 */
#include "tests/support/pdf_object_reader.h"

#include <cstdlib>

#include "pdf/core/object_cast.h"

namespace testsupport {

namespace {

bool IsSpace(char C) { return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f' || C == '\0'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Reads the digits that end just before Pos (after blanks); returns their
// start, or npos without digits.
size_t DigitsBefore(const std::string& S, size_t Pos, long& Value) {
  size_t p = Pos;
  while (p > 0 && IsSpace(S[p - 1])) --p;
  const size_t end = p;
  while (p > 0 && IsDigit(S[p - 1])) --p;
  // At most nine digits are taken, so the result (up to 999999999) fits the int that IndexObjects
  // casts it to.
  if (p == end || end - p > 9) return std::string::npos;
  Value = std::strtol(S.substr(p, end - p).c_str(), nullptr, 10);
  return p;
}

}  // namespace

PdfObjectReader::PdfObjectReader(std::string Bytes) : FBytes(std::move(Bytes)) {
  // The callback captures this, so it stays bound to the address of the reader that was
  // constructed. The generation asked for is ignored.
  FStructure.OnIndObjLookup = [this](void*, int32_t ObjNum, int32_t, pdf::TPDFObject*& Obj) { Obj = Object(ObjNum); };
  IndexObjects();
}

// The last definition of a number wins, as with incremental updates.
void PdfObjectReader::IndexObjects() {
  for (size_t pos = FBytes.find("obj"); pos != std::string::npos; pos = FBytes.find("obj", pos + 3)) {
    const size_t after = pos + 3;
    // Passes over longer words that start with the same letters, such as "object".
    if (after < FBytes.size() && !IsSpace(FBytes[after]) && FBytes[after] != '<' && FBytes[after] != '[') continue;
    // Rejects "endobj", where a letter stands before the match.
    if (pos == 0 || !IsSpace(FBytes[pos - 1])) continue;
    long gen = 0, num = 0;
    const size_t genStart = DigitsBefore(FBytes, pos, gen);
    // A start of 0 leaves no room for an object number. In "12 0 obj" the keyword is at 5, the
    // generation starts at 3 and the number at 0, so 12 is stored with its body at 8.
    if (genStart == std::string::npos || genStart == 0 || !IsSpace(FBytes[genStart - 1])) continue;
    const size_t numStart = DigitsBefore(FBytes, genStart, num);
    if (numStart == std::string::npos || (numStart > 0 && !IsSpace(FBytes[numStart - 1]))) continue;
    FLocations[static_cast<int>(num)] = {static_cast<int>(gen), after};
  }
}

pdf::TPDFObject* PdfObjectReader::Object(int Num) { return ObjectAtDepth(Num, 0); }

pdf::TPDFObject* PdfObjectReader::ObjectAtDepth(int Num, int Depth) {
  // Null results are kept too, so a body that failed to parse is not tried again.
  if (auto it = FParsed.find(Num); it != FParsed.end()) return it->second;
  const auto where = FLocations.find(Num);
  // An object enters FParsed only once it is parsed, so a stream whose /Length refers to itself
  // would recurse without end. Past depth 4 the lookup gives null and StreamData goes by
  // "endstream" instead.
  if (where == FLocations.end() || Depth > 4) return nullptr;
  pdf::TPDFObject* obj = ParseAt(where->second.Body, Depth);
  FParsed[Num] = obj;
  return obj;
}

int PdfObjectReader::Generation(int Num) const {
  const auto it = FLocations.find(Num);
  return it == FLocations.end() ? 0 : it->second.Gen;
}

std::vector<int> PdfObjectReader::ObjectNumbers() const {
  std::vector<int> numbers;
  for (const auto& entry : FLocations) numbers.push_back(entry.first);
  return numbers;
}

pdf::TPDFObject* PdfObjectReader::ParseAt(size_t Body, int Depth) {
  int32_t length = 0;
  const std::string_view rest = std::string_view(FBytes).substr(Body);
  pdf::TPDFObject* obj = FStructure.DecodeWithLength(rest, length);
  pdf::TPDFDictionary* dict = pdf::DictionaryOf(obj);
  if (dict == nullptr) return obj;
  // The decoder's length is counted from Body, so this is the first byte after the dictionary.
  size_t p = Body + static_cast<size_t>(length);
  while (p < FBytes.size() && IsSpace(FBytes[p])) ++p;
  if (FBytes.compare(p, 6, "stream") != 0) return obj;
  p += 6;
  // The pair is tested before the single characters; otherwise the line feed of a CR LF would
  // become the first data byte.
  if (FBytes.compare(p, 2, "\r\n") == 0) {
    p += 2;
  } else if (p < FBytes.size() && (FBytes[p] == '\n' || FBytes[p] == '\r')) {
    ++p;
  }
  return FStructure.NewStreamWithDict(StreamData(dict, p, Depth), dict);
}

// /Length bytes from Start, or up to "endstream" when /Length does not fit.
std::string PdfObjectReader::StreamData(const pdf::TPDFDictionary* Dict, size_t Start, int Depth) {
  // Stays -1 when /Length is missing or not a number, which leads to the search below.
  long length = -1;
  const pdf::TPDFObject* value = Dict->FindValueByKeyName("Length", false);
  if (const pdf::TPDFIndRef* ref = pdf::IndRefOf(value)) value = ObjectAtDepth(ref->ObjNum, Depth + 1);
  if (const pdf::TPDFNumeric* number = pdf::NumericOf(value)) length = number->AsInteger();
  if (length >= 0 && Start + static_cast<size_t>(length) <= FBytes.size())
    return FBytes.substr(Start, static_cast<size_t>(length));
  // Here a line break before "endstream" stays part of the data.
  const size_t end = FBytes.find("endstream", Start);
  return end == std::string::npos ? std::string() : FBytes.substr(Start, end - Start);
}

pdf::TPDFDictionary* PdfObjectReader::Trailer() {
  // A classic trailer: the last one holds what the file's last update says.
  const size_t trailer = FBytes.rfind("trailer");
  if (trailer != std::string::npos) {
    return pdf::DictionaryOf(FStructure.Decode(std::string_view(FBytes).substr(trailer + 7)));
  }
  // Else the cross-reference stream that the last startxref points at.
  const size_t startxref = FBytes.rfind("startxref");
  if (startxref == std::string::npos) return nullptr;
  // Nine is the length of "startxref"; strtol skips the line break before the offset.
  const long offset = std::strtol(FBytes.c_str() + startxref + 9, nullptr, 10);
  if (offset < 0 || static_cast<size_t>(offset) >= FBytes.size()) return nullptr;
  // The offset points at the "N G obj" header, so the body starts after the next keyword. ParseAt
  // is called directly, which leaves the cache untouched.
  const size_t keyword = FBytes.find("obj", static_cast<size_t>(offset));
  if (keyword == std::string::npos) return nullptr;
  pdf::TPDFStream* stream = pdf::StreamOf(ParseAt(keyword + 3, 0));
  return stream != nullptr ? stream->Dictionary() : nullptr;
}

}  // namespace testsupport
