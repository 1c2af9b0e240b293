#include "pdf/document/ind_obj.h"

#include <cmath>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/document/document.h"

namespace pdf {

namespace {

// Objects whose parse needs other objects (a stream's Length, an object
// stream) nest; beyond this depth the inner object reads as null for now, so
// that a hostile chain cannot exhaust the stack.
constexpr int32_t kMaxDecodeDepth = 32;

bool IsWhite(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }
bool IsNumberChar(char C) { return (C >= '0' && C <= '9') || C == '.'; }
// The blanks that may follow the "stream" keyword before its end of line.
bool IsStreamPad(char C) { return C == 0 || C == 9 || C == 12 || C == 32; }

int32_t TokenToInt(const std::string& Token) {
  int64_t value = 0;
  for (const char c : Token) {
    if (c < '0' || c > '9' || value > INT32_MAX) return 0;
    value = value * 10 + (c - '0');
  }
  return Token.empty() || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

void SkipWhite(std::string_view& S) {
  while (S.size() > 1 && IsWhite(S.front())) S.remove_prefix(1);
}

}  // namespace

void StripToNumber(std::string_view& S) {
  while (S.size() > 1 && !IsNumberChar(S.front())) S.remove_prefix(1);
}

std::string ReadNumberToken(std::string_view& S) {
  StripToNumber(S);
  if (S.size() <= 1) return {};
  size_t n = 0;
  while (n + 1 < S.size() && IsNumberChar(S[n])) ++n;
  std::string token(S.substr(0, n));
  S.remove_prefix(n);
  return token;
}

std::string ReadKeywordToken(std::string_view& S) {
  if (S.size() <= 1) return {};
  SkipWhite(S);
  std::string token;
  if (S.starts_with("obj(") || S.starts_with("obj<<") || S.starts_with("obj[") || S.starts_with("obj/")) {
    token = "obj";
  } else {
    size_t n = 0;
    while (n < S.size() && !IsWhite(S[n])) ++n;
    if (n < S.size()) token = std::string(S.substr(0, n));
  }
  S.remove_prefix(token.size());
  SkipWhite(S);
  return token;
}

TPDFIndObj::TPDFIndObj(TPDFDocument* Parent, int32_t ObjNum, int32_t GenNum)
    : FParent(Parent), FObjNum(ObjNum), FGenNum(GenNum) {}

TPDFObject* TPDFIndObj::Obj() {
  if (!FDecoded) {
    if (FParent->FDecodeDepth >= kMaxDecodeDepth) return nullptr;
    ++FParent->FDecodeDepth;
    try {
      DecodeObject();
    } catch (...) {
      --FParent->FDecodeDepth;
      throw;
    }
    --FParent->FDecodeDepth;
  }
  if (!FDecrypted) Decrypt();
  return FObj;
}

void TPDFIndObj::Decrypt() {
  if (!FDecoded || FDecrypted || !FParent->FSecurity.CanDecrypt()) return;
  FDecrypted = true;
  if (FObj != nullptr) FParent->FSecurity.DecryptObject(FObjNum, FGenNum, FObj);
}

std::string TPDFIndObj::Source() const {
  if (!FRecoded) return FParent->ReadObjectSource(*this);
  return FSpooled ? FParent->GetData(FObjNum) : FNewSource;
}

void TPDFIndObj::DecodeObject() {
  FDecoded = true;
  ++FParent->FParsedObjCount;
  // Only an object the file holds as it was parsed can be parsed again.
  if (!FCompact && FPosition > 0) FParent->FReleaseCandidates.push_back(FObjNum);
  FObj = nullptr;
  // Members of object streams were decrypted with their stream.
  if (FCompact) FDecrypted = true;
  const std::string source = Source();
  std::string_view s(source);
  TPDFStructure& structure = FParent->FStructure;
  const int32_t n = TokenToInt(ReadNumberToken(s));
  const int32_t g = TokenToInt(ReadNumberToken(s));
  TPDFObject* obj = nullptr;
  if (n == FObjNum && g == FGenNum && ReadKeywordToken(s) == "obj") {
    obj = structure.Decode(s);
    int64_t start = 0;
    int64_t len = 0;
    TPDFDictionary* dict = DictionaryOf(obj);
    if (dict != nullptr && FindStreamData(s, start, len)) {
      std::string data(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(len)));
      const auto taken = static_cast<double>(data.size());
      obj = structure.NewStreamWithDict(std::move(data), dict);
      dict->Add("Length", structure.NewNumeric(taken));
    }
  } else {
    obj = structure.NewNull();
  }
  obj->Own(FObjNum, FGenNum);
  FObj = obj;
}

bool TPDFIndObj::FindStreamData(std::string_view S, int64_t& Start, int64_t& Len) {
  Start = 0;
  Len = 0;
  if (S.find("stream") == std::string_view::npos) return false;
  const int64_t size = static_cast<int64_t>(S.size());
  // Positions below are 1-based; At gives NUL outside the text.
  auto at = [&](int64_t Pos) { return Pos >= 1 && Pos <= size ? S[static_cast<size_t>(Pos - 1)] : '\0'; };
  auto endstreamAt = [&](int64_t Pos) { return Pos >= 1 && S.substr(static_cast<size_t>(Pos - 1), 9) == "endstream"; };

  TPDFStructure scratch;
  int32_t dictLength = 0;
  const TPDFDictionary* head = DictionaryOf(scratch.DecodeWithLength(S, dictLength));
  if (head == nullptr || size - dictLength < 14) return false;
  const size_t keyword = S.find("stream", static_cast<size_t>(dictLength));
  if (keyword == std::string_view::npos) return false;
  int64_t p = static_cast<int64_t>(keyword) + 1 + 6;
  while (p <= size && IsStreamPad(at(p))) ++p;
  if (at(p) == '\r') {
    ++p;
    if (at(p) == '\n') ++p;
  } else if (at(p) == '\n') {
    ++p;
  } else {
    return false;
  }

  TPDFObject* length = head->FindValueByKeyName("Length", false);
  if (const TPDFIndRef* ref = IndRefOf(length)) {
    TPDFIndObj* target = FParent->FindObj(ref->ObjNum, ref->GenNum);
    length = target != nullptr ? target->Obj() : nullptr;
  }
  // The data ends at "endstream", less the end of line before it, never
  // with the keyword itself.
  auto dataBefore = [&](int64_t EndstreamPos) {
    int64_t end = EndstreamPos;
    if (at(end - 1) == '\n') --end;
    if (at(end - 1) == '\r') --end;
    return end > p ? end - p : 0;
  };
  const TPDFNumeric* lengthNumber = NumericOf(length);
  if (lengthNumber == nullptr) {
    // Without a usable Length the data would be lost: the first "endstream"
    // ends it. The keyword must follow the dictionary, so that a dictionary
    // is never joined to the stream of an object after it.
    for (size_t i = static_cast<size_t>(dictLength); i < keyword; ++i) {
      if (!IsWhite(S[i])) return false;
    }
    const size_t found = S.find("endstream", static_cast<size_t>(p - 1));
    if (found == std::string_view::npos) return false;
    Start = p;
    Len = dataBefore(static_cast<int64_t>(found) + 1);
    return true;
  }
  const double declared = std::nearbyint(lengthNumber->AsDouble());
  // A negative or absurd Length is as good as a wrong one: "endstream" decides.
  Len = declared > 0 && declared < static_cast<double>(size) ? static_cast<int64_t>(declared) : 0;
  if (declared >= static_cast<double>(size)) Len = size;

  int64_t e = p + Len;
  const bool pastEnd = e > size;
  if (pastEnd) {
    e = size - 21;
    for (int64_t q = size; q >= 1 && q > size - 20; --q) {
      if (endstreamAt(q)) {
        e = q;
        break;
      }
    }
  }
  if (IsStreamPad(at(e))) ++e;
  if (at(e) == 'n') --e;
  if (at(e) == '\r') ++e;
  if (at(e) == '\n') ++e;

  int64_t k = 0;
  if (e >= 1 && e <= size) {
    const size_t found = S.find("endstream", static_cast<size_t>(e - 1));
    if (found != std::string_view::npos) k = static_cast<int64_t>(found) - (e - 1) + 1;
  }
  for (int step = 0; k == 0 && step < 11 && e > 1; ++step) {
    --e;
    if (endstreamAt(e)) k = 1;
  }
  if (k == 0) return false;
  Start = p;
  if (pastEnd) {
    Len = dataBefore(e + k - 1);
  } else if (k > 1) {
    Len += k - 1;
  }
  return true;
}

}  // namespace pdf
