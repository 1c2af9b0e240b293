/*
 * Turns fax-coded bits into run lengths and two-dimensional modes by table lookup instead of
 * testing bit after bit. The compiler expands the lists of code words into tables indexed by a
 * fixed number of upcoming bits, so one access gives both a code's meaning and its length.
 * Decoding peeks such a window from the bit reader, looks it up and moves the reader on by the
 * length found. The reader's bit position is the only state that changes, so a caller may mix run,
 * mode and raw bit reads on one reader as its row requires.
 */
#include "pdf/images/fax_codes.h"

#include <array>

namespace pdf {

namespace {

// One code word as the fax coding standard lists it.
struct TCodeWord {
  // Text of 0 and 1 digits, because leading zeros belong to the code word and a plain number would
  // lose them.
  const char* Bits;
  int32_t Run;
};

// clang-format off
constexpr TCodeWord kWhiteTerminating[] = {
    {"00110101", 0},  {"000111", 1},   {"0111", 2},     {"1000", 3},     {"1011", 4},     {"1100", 5},
    {"1110", 6},      {"1111", 7},     {"10011", 8},    {"10100", 9},    {"00111", 10},   {"01000", 11},
    {"001000", 12},   {"000011", 13},  {"110100", 14},  {"110101", 15},  {"101010", 16},  {"101011", 17},
    {"0100111", 18},  {"0001100", 19}, {"0001000", 20}, {"0010111", 21}, {"0000011", 22}, {"0000100", 23},
    {"0101000", 24},  {"0101011", 25}, {"0010011", 26}, {"0100100", 27}, {"0011000", 28}, {"00000010", 29},
    {"00000011", 30}, {"00011010", 31}, {"00011011", 32}, {"00010010", 33}, {"00010011", 34},
    {"00010100", 35}, {"00010101", 36}, {"00010110", 37}, {"00010111", 38}, {"00101000", 39},
    {"00101001", 40}, {"00101010", 41}, {"00101011", 42}, {"00101100", 43}, {"00101101", 44},
    {"00000100", 45}, {"00000101", 46}, {"00001010", 47}, {"00001011", 48}, {"01010010", 49},
    {"01010011", 50}, {"01010100", 51}, {"01010101", 52}, {"00100100", 53}, {"00100101", 54},
    {"01011000", 55}, {"01011001", 56}, {"01011010", 57}, {"01011011", 58}, {"01001010", 59},
    {"01001011", 60}, {"00110010", 61}, {"00110011", 62}, {"00110100", 63},
};

constexpr TCodeWord kWhiteMakeUp[] = {
    {"11011", 64},      {"10010", 128},     {"010111", 192},    {"0110111", 256},   {"00110110", 320},
    {"00110111", 384},  {"01100100", 448},  {"01100101", 512},  {"01101000", 576},  {"01100111", 640},
    {"011001100", 704}, {"011001101", 768}, {"011010010", 832}, {"011010011", 896}, {"011010100", 960},
    {"011010101", 1024}, {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216},
    {"011011001", 1280}, {"011011010", 1344}, {"011011011", 1408}, {"010011000", 1472},
    {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},    {"010011011", 1728},
};

// Black has its own words, so a run can only be read when its colour is known: the bits 1011 are
// one white run of 4, but a black run of 3 followed by one of 2.
constexpr TCodeWord kBlackTerminating[] = {
    {"0000110111", 0},   {"010", 1},          {"11", 2},           {"10", 3},           {"011", 4},
    {"0011", 5},         {"0010", 6},         {"00011", 7},        {"000101", 8},       {"000100", 9},
    {"0000100", 10},     {"0000101", 11},     {"0000111", 12},     {"00000100", 13},    {"00000111", 14},
    {"000011000", 15},   {"0000010111", 16},  {"0000011000", 17},  {"0000001000", 18},  {"00001100111", 19},
    {"00001101000", 20}, {"00001101100", 21}, {"00000110111", 22}, {"00000101000", 23}, {"00000010111", 24},
    {"00000011000", 25}, {"000011001010", 26}, {"000011001011", 27}, {"000011001100", 28},
    {"000011001101", 29}, {"000001101000", 30}, {"000001101001", 31}, {"000001101010", 32},
    {"000001101011", 33}, {"000011010010", 34}, {"000011010011", 35}, {"000011010100", 36},
    {"000011010101", 37}, {"000011010110", 38}, {"000011010111", 39}, {"000001101100", 40},
    {"000001101101", 41}, {"000011011010", 42}, {"000011011011", 43}, {"000001010100", 44},
    {"000001010101", 45}, {"000001010110", 46}, {"000001010111", 47}, {"000001100100", 48},
    {"000001100101", 49}, {"000001010010", 50}, {"000001010011", 51}, {"000000100100", 52},
    {"000000110111", 53}, {"000000111000", 54}, {"000000100111", 55}, {"000000101000", 56},
    {"000001011000", 57}, {"000001011001", 58}, {"000000101011", 59}, {"000000101100", 60},
    {"000001011010", 61}, {"000001100110", 62}, {"000001100111", 63},
};

constexpr TCodeWord kBlackMakeUp[] = {
    {"0000001111", 64},     {"000011001000", 128},  {"000011001001", 192},  {"000001011011", 256},
    {"000000110011", 320},  {"000000110100", 384},  {"000000110101", 448},  {"0000001101100", 512},
    {"0000001101101", 576}, {"0000001001010", 640}, {"0000001001011", 704}, {"0000001001100", 768},
    {"0000001001101", 832}, {"0000001110010", 896}, {"0000001110011", 960}, {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216}, {"0000001010010", 1280},
    {"0000001010011", 1344}, {"0000001010100", 1408}, {"0000001010101", 1472}, {"0000001011010", 1536},
    {"0000001011011", 1600}, {"0000001100100", 1664}, {"0000001100101", 1728},
};

// Make-up codes for runs of 1792 and more, the same for both colours.
constexpr TCodeWord kExtendedMakeUp[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};
// clang-format on

// Run codes are looked up with a window as wide as the colour's longest code:
// every window value that starts with a code word names it.
constexpr int kWhiteWindow = 12;
// One bit wider than white's, for the 13-bit black make-up words. A window shorter than a listed
// word would make the shifts in Enter negative.
constexpr int kBlackWindow = 13;
// No run code starts with eleven zero bits: those begin an end-of-line code
// word, possibly after fill bits.
constexpr int kEOLZeros = 11;

struct TTableEntry {
  // Sixteen bits are enough for one code word, the longest being 2560; DecodeFaxRun sums them in
  // 32 bits.
  int16_t Run = 0;
  uint8_t Length = 0;
  TFaxCodeKind Kind = TFaxCodeKind::fckInvalid;
};

template <int Window>
using TRunTable = std::array<TTableEntry, size_t{1} << Window>;

constexpr int CodeLength(const char* Bits) {
  int n = 0;
  while (Bits[n] != '\0') ++n;
  return n;
}

// Reads the digits as a binary number. Words of different lengths can share a value (0011 and
// 000011 are both 3), so callers pair it with CodeLength.
constexpr uint32_t CodeValue(const char* Bits) {
  uint32_t v = 0;
  for (int i = 0; Bits[i] != '\0'; ++i) v = (v << 1) | (Bits[i] == '1' ? 1u : 0u);
  return v;
}

// Fills every window that begins with a code word, whatever bits come after it. Black 11 (run 2)
// in the 13-bit window has length 2, so it takes 2048 entries from 3 << 11 = 6144 up to 8191.
template <int Window, size_t N>
constexpr void Enter(TRunTable<Window>& Table, const TCodeWord (&Codes)[N], TFaxCodeKind Kind) {
  for (const TCodeWord& c : Codes) {
    const int length = CodeLength(c.Bits);
    const uint32_t first = CodeValue(c.Bits) << (Window - length);
    const uint32_t count = uint32_t{1} << (Window - length);
    for (uint32_t i = first; i < first + count; ++i) {
      Table[i] = {static_cast<int16_t>(c.Run), static_cast<uint8_t>(length), Kind};
    }
  }
}

template <int Window, size_t T, size_t M>
constexpr TRunTable<Window> BuildRunTable(const TCodeWord (&Terminating)[T], const TCodeWord (&MakeUp)[M]) {
  // Entries that no word claims keep their defaults, fckInvalid with length 0.
  TRunTable<Window> table{};
  Enter<Window>(table, Terminating, TFaxCodeKind::fckTerminating);
  Enter<Window>(table, MakeUp, TFaxCodeKind::fckMakeUp);
  Enter<Window>(table, kExtendedMakeUp, TFaxCodeKind::fckMakeUp);
  // The windows whose first eleven bits are zero are the lowest ones: 0 and 1 for white, 0 to 3
  // for black.
  const uint32_t eolWindows = uint32_t{1} << (Window - kEOLZeros);
  for (uint32_t i = 0; i < eolWindows; ++i) table[i] = {0, kFaxEOLLength, TFaxCodeKind::fckEOL};
  return table;
}

constexpr TRunTable<kWhiteWindow> kWhiteTable = BuildRunTable<kWhiteWindow>(kWhiteTerminating, kWhiteMakeUp);
constexpr TRunTable<kBlackWindow> kBlackTable = BuildRunTable<kBlackWindow>(kBlackTerminating, kBlackMakeUp);

// Mode codes are at most seven bits long.
constexpr int kModeWindow = 7;

struct TModeEntry {
  TFaxMode Mode = TFaxMode::fmZeros;
  int8_t Offset = 0;
  uint8_t Length = 0;
};

struct TModeWord {
  const char* Bits;
  TFaxMode Mode;
  int8_t Offset;
};

// clang-format off
constexpr TModeWord kModeWords[] = {
    {"1", TFaxMode::fmVertical, 0},        {"011", TFaxMode::fmVertical, 1},
    {"010", TFaxMode::fmVertical, -1},     {"001", TFaxMode::fmHorizontal, 0},
    {"0001", TFaxMode::fmPass, 0},         {"000011", TFaxMode::fmVertical, 2},
    {"000010", TFaxMode::fmVertical, -2},  {"0000011", TFaxMode::fmVertical, 3},
    {"0000010", TFaxMode::fmVertical, -3}, {"0000001", TFaxMode::fmExtension, 0},
};
// clang-format on

constexpr std::array<TModeEntry, 1u << kModeWindow> BuildModeTable() {
  // The words cover windows 1 to 127. Only window 0, seven zero bits, keeps the default fmZeros
  // with length 0, which is why DecodeFaxMode consumes nothing for it.
  std::array<TModeEntry, 1u << kModeWindow> table{};
  for (const TModeWord& w : kModeWords) {
    const int length = CodeLength(w.Bits);
    const uint32_t first = CodeValue(w.Bits) << (kModeWindow - length);
    for (uint32_t i = first; i < first + (uint32_t{1} << (kModeWindow - length)); ++i) {
      table[i] = {w.Mode, w.Offset, static_cast<uint8_t>(length)};
    }
  }
  return table;
}

constexpr std::array<TModeEntry, 1u << kModeWindow> kModeTable = BuildModeTable();

constexpr std::array<uint8_t, 256> BuildReversal() {
  std::array<uint8_t, 256> table{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t r = 0;
    // Bit i moves to bit 7 - i, so 0x16 (00010110) becomes 0x68 (01101000).
    for (int i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
    table[b] = static_cast<uint8_t>(r);
  }
  return table;
}

constexpr std::array<uint8_t, 256> kReversed = BuildReversal();

}  // namespace

// Keeps a pointer to the bytes, not a copy, so Data's storage must outlive the reader. Unsigned
// bytes are needed for the shifts in Peek and as indexes into kReversed.
TFaxBitReader::TFaxBitReader(std::string_view Data, bool Reversed)
    : FData(reinterpret_cast<const uint8_t*>(Data.data())), FSize(Data.size()), FReversed(Reversed) {}

uint8_t TFaxBitReader::ByteAt(size_t I) const {
  // Lets Peek look beyond the last byte: a code near the end is looked up with zero bits behind
  // it.
  if (I >= FSize) return 0;
  return FReversed ? kReversed[FData[I]] : FData[I];
}

uint32_t TFaxBitReader::Peek(int N) const {
  // For N of 0 the final shift would be by 32, which is undefined for a 32-bit value.
  if (N <= 0) return 0;
  const size_t byte = FBitPos >> 3;
  uint32_t word;
  // Loads four bytes directly when they all exist and need no reversal. Testing byte < FSize first
  // keeps the subtraction from wrapping when the position is past the end.
  if (!FReversed && byte < FSize && FSize - byte >= 4) {
    const uint8_t* p = FData + byte;
    word = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  } else {
    word = (uint32_t{ByteAt(byte)} << 24) | (uint32_t{ByteAt(byte + 1)} << 16) | (uint32_t{ByteAt(byte + 2)} << 8) |
           ByteAt(byte + 3);
  }
  // The left shift drops the bits already read in the first byte, the right shift those after the
  // N wanted. At position 10 with N = 3, loading starts at byte 1, two bits are dropped and bits
  // 10 to 12 remain. Up to 7 dropped bits plus 24 wanted ones fit the 32 loaded.
  return (word << (FBitPos & 7)) >> (32 - N);
}

TFaxRunCode PeekFaxRunCode(const TFaxBitReader& Reader, bool Black) {
  const TTableEntry& e = Black ? kBlackTable[Reader.Peek(kBlackWindow)] : kWhiteTable[Reader.Peek(kWhiteWindow)];
  return {e.Kind, e.Run, e.Length};
}

// Adds make-up words until a terminating word closes the run: 100 white pixels are 11011 (64) and
// then 00010101 (36). A run of exactly 64 still needs the terminating word for 0. On a negative
// result the sum so far is lost.
int32_t DecodeFaxRun(TFaxBitReader& Reader, bool Black) {
  int32_t run = 0;
  for (;;) {
    // Checked before every word, since the zeros read past the end would otherwise look like an
    // end-of-line code.
    if (Reader.Exhausted()) return kFaxRunEnd;
    const TFaxRunCode code = PeekFaxRunCode(Reader, Black);
    switch (code.Kind) {
      case TFaxCodeKind::fckEOL: return kFaxRunEOL;
      case TFaxCodeKind::fckInvalid: return kFaxRunInvalid;
      case TFaxCodeKind::fckTerminating: Reader.Skip(code.Length); return run + code.Run;
      case TFaxCodeKind::fckMakeUp:
        Reader.Skip(code.Length);
        run += code.Run;
        // Checking after each addition keeps the sum far from overflow, as one word adds at most
        // 2560.
        if (run > kFaxMaxRun) return kFaxRunInvalid;
        break;
    }
  }
}

// The end is tested first because zeros past the data would read as fmZeros. For fmExtension only
// the seven bits of the word are consumed, leaving the three that follow to the caller.
TFaxModeCode DecodeFaxMode(TFaxBitReader& Reader) {
  if (Reader.Exhausted()) return {TFaxMode::fmEnd, 0};
  const TModeEntry& e = kModeTable[Reader.Peek(kModeWindow)];
  Reader.Skip(e.Length);
  return {e.Mode, e.Offset};
}

}  // namespace pdf
