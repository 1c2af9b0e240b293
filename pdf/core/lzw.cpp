#include "pdf/core/lzw.h"

namespace pdf {

namespace {

constexpr int32_t kMinCodeSize = 2;
constexpr int32_t kMaxCodeSize = 12;
constexpr uint32_t kDictionarySize = 1u << kMaxCodeSize;
// Reading a code takes three bytes from the current one; the padding keeps
// the last reads inside the buffer.
constexpr size_t kInputPadding = 3;
// LZW output is usually a few times its input; reserving that much up front
// saves copying the output as it grows.
constexpr size_t kExpectedRatio = 4;

// TIFF predictor 2 on byte samples: each byte from the second pixel of a row
// on is the difference to the byte one pixel before it.
void UndoHorizontalDifferencing(std::string& Data, int32_t Columns, int32_t Colors) {
  if (Columns <= 0 || Colors <= 0) return;
  const uint64_t pixel = uint64_t(Colors);
  const uint64_t rowLen = uint64_t(Columns) * pixel;
  const uint64_t rows = Data.size() / rowLen;
  for (uint64_t r = 0; r < rows; ++r) {
    char* row = Data.data() + r * rowLen;
    for (uint64_t i = pixel; i < rowLen; ++i) row[i] = static_cast<char>(uint8_t(row[i]) + uint8_t(row[i - pixel]));
  }
}

}  // namespace

void TPDFLZWDecompressor::Start(const std::string& Input) {
  FInput.reserve(Input.size() + kInputPadding + 1);
  FInput.assign(Input);
  // One byte beyond the padding: the least-significant-first reader may look
  // one byte further than the most-significant-first one.
  FInput.append(kInputPadding + 1, '\0');
  FInputLen = Input.size() + kInputPadding;
  FInputPos = 0;
  FBitPos = 0;
  FOutput = platform::TDecodeBuffer(
      Input.size() > kMaxDecodedStreamSize / kExpectedRatio ? kMaxDecodedStreamSize : Input.size() * kExpectedRatio);
  FDictionary.assign(kDictionarySize, TEntry{});
  FGeneration = 1;
  ResetCodes();
  for (uint32_t i = 0; i < FNextCode; ++i) {
    const auto byte = static_cast<uint8_t>(i);
    FDictionary[i] = TEntry{0, byte, byte, 1, 0};
  }
}

void TPDFLZWDecompressor::ResetCodes() {
  FCodeSize = InitialCodeSize;
  FBitMask = (1u << FCodeSize) - 1;
  FChangeCode = EarlyChange ? FBitMask - 1 : FBitMask;
  FClearCode = 1u << (FCodeSize - 1);
  FEOICode = FClearCode + 1;
  FNextCode = FClearCode + 2;
  if (++FGeneration == 0) {
    for (uint32_t i = FNextCode; i < kDictionarySize; ++i) FDictionary[i].Generation = 0;
    FGeneration = 1;
  }
}

uint32_t TPDFLZWDecompressor::ReadCode() {
  const auto* p = reinterpret_cast<const uint8_t*>(FInput.data()) + FInputPos;
  uint32_t code;
  if (FillOrder == TPDFLZWFillOrder::foTop) {
    if (FInputPos + 2 >= FInputLen) return RanOut();
    const uint32_t window = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    code = (window >> (24 - FBitPos - FCodeSize)) & FBitMask;
  } else {
    if (FInputPos + 1 >= FInputLen) return RanOut();
    const uint32_t window = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    code = (window >> FBitPos) & FBitMask;
  }
  FBitPos += FCodeSize;
  FInputPos += static_cast<size_t>(FBitPos / 8);
  FBitPos %= 8;
  return code;
}

uint32_t TPDFLZWDecompressor::RanOut() {
  End = TPDFDecodeEnd::deTruncated;
  return FEOICode;
}

TPDFLZWDecompressor::TEntry TPDFLZWDecompressor::Lookup(uint32_t Code) const {
  if (Code < FClearCode + 2) return FDictionary[Code];
  const TEntry& entry = FDictionary[Code];
  return entry.Generation == FGeneration ? entry : TEntry{};
}

// Appends the string of Code; false once the output would pass the cap.
bool TPDFLZWDecompressor::Emit(uint32_t Code) {
  const TEntry entry = Lookup(Code);
  if (entry.Length == 0) return true;
  if (!FOutput.MakeRoom(entry.Length)) {
    End = TPDFDecodeEnd::deCapped;
    return false;
  }
  // A string's bytes come last to first along its prefixes, each of which
  // is one byte shorter, so the walk ends after Length steps.
  char* out = FOutput.Tail() + entry.Length;
  uint32_t code = Code;
  for (uint32_t k = 0; k < entry.Length; ++k) {
    const TEntry& e = FDictionary[code];
    *--out = static_cast<char>(e.Last);
    code = e.Prefix;
  }
  FOutput.Commit(entry.Length);
  return true;
}

void TPDFLZWDecompressor::AddEntry(uint32_t Prev, uint8_t Byte) {
  if (FNextCode >= kDictionarySize) return;
  const TEntry prefix = Lookup(Prev);
  const uint8_t first = prefix.Length > 0 ? prefix.First : Byte;
  FDictionary[FNextCode] = TEntry{static_cast<uint16_t>(Prev), Byte, first, prefix.Length + 1, FGeneration};
}

// One code after the first of a run; false once the output is at the cap.
bool TPDFLZWDecompressor::DecodeCode(uint32_t Prev, uint32_t Code) {
  if (FNextCode >= kDictionarySize) return Emit(Code);
  if (Code < FNextCode) {
    const TEntry entry = Lookup(Code);
    if (!Emit(Code)) return false;
    if (entry.Length > 0) AddEntry(Prev, entry.First);
  } else {
    // The code the encoder has just made: the previous string plus its own first byte.
    const TEntry prev = Lookup(Prev);
    if (prev.Length > 0) {
      AddEntry(Prev, prev.First);
      if (!Emit(FNextCode)) return false;
    }
  }
  if (FNextCode == FChangeCode && FCodeSize < kMaxCodeSize) {
    ++FCodeSize;
    FBitMask = (1u << FCodeSize) - 1;
    FChangeCode = EarlyChange ? FBitMask - 1 : FBitMask;
  }
  ++FNextCode;
  return true;
}

std::string TPDFLZWDecompressor::Decompress(const std::string& Input) {
  End = TPDFDecodeEnd::deComplete;
  if (InitialCodeSize < kMinCodeSize || InitialCodeSize > kMaxCodeSize) return {};
  Start(Input);
  uint32_t prev = ReadCode();
  while (prev == FClearCode) prev = ReadCode();
  if (prev != FEOICode && Emit(prev)) {
    for (;;) {
      uint32_t code = ReadCode();
      if (code == FClearCode) {
        ResetCodes();
        while (code == FClearCode) code = ReadCode();
        if (code == FEOICode || !Emit(code)) break;
      } else if (code == FEOICode || !DecodeCode(prev, code)) {
        break;
      }
      prev = code;
    }
  }
  FInput = std::string();
  FDictionary = std::vector<TEntry>();
  return FOutput.Take();
}

std::string TPDFLZWDecompressor::Decompress(const std::string& Input, const TPDFLZWParms& Parms) {
  std::string out = Decompress(Input);
  if (Parms.Predictor == 2) UndoHorizontalDifferencing(out, Parms.Columns, Parms.Colors);
  return out;
}

}  // namespace pdf
