// Decodes a stream whose filters and decode parameters come from the first
// bytes of the input; the rest is the stream's content.
//
// Header (10 bytes): filter count - 1 (mod 3), three filter choices, a
// predictor choice, Colors, a BitsPerComponent choice, Columns (two bytes,
// big-endian), flags: 1 EarlyChange 0, 2 parameters under /DP, 4 parameters
// as an array, 8 Columns far beyond any row, 16 a second parameter dictionary
// for the second filter.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/core/flate.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/core/structure.h"

namespace {

constexpr size_t kHeaderSize = 10;
const char* const kFilters[] = {"FlateDecode",    "Fl",        "ASCII85Decode", "A85",
                                "ASCIIHexDecode", "LZWDecode", "DCTDecode",     "AHx"};
const int32_t kPredictors[] = {1, 2, 10, 11, 12, 13, 14, 15, 0, -1, 3, 255};
const int32_t kBits[] = {1, 2, 4, 8, 16, 3, 0, -8, 32, 12};

template <class T, size_t N>
T Pick(const T (&Table)[N], uint8_t Choice) {
  return Table[Choice % N];
}

pdf::TPDFDictionary* NewParms(pdf::TPDFStructure& S, const uint8_t* H) {
  pdf::TPDFDictionary* parms = S.NewDictionary();
  parms->Add("Predictor", S.NewNumeric(Pick(kPredictors, H[4])));
  parms->Add("Colors", S.NewNumeric(H[5]));
  parms->Add("BitsPerComponent", S.NewNumeric(Pick(kBits, H[6])));
  const double columns = (H[9] & 8) != 0 ? 2147483647.0 : double(H[7] << 8 | H[8]);
  parms->Add("Columns", S.NewNumeric(columns));
  parms->Add("EarlyChange", S.NewNumeric((H[9] & 1) != 0 ? 0 : 1));
  return parms;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < kHeaderSize) return 0;
  const uint8_t* h = Data;
  pdf::TPDFStructure s;
  pdf::TPDFDictionary* dict = s.NewDictionary();
  const int count = 1 + h[0] % 3;
  pdf::TPDFArray* filters = s.NewArray();
  for (int i = 0; i < count; ++i) filters->Add(s.NewName(Pick(kFilters, h[1 + i])));
  dict->Add("Filter", count == 1 ? filters->GetItem(0) : filters);

  pdf::TPDFDictionary* parms = NewParms(s, h);
  pdf::TPDFObject* parmsEntry = parms;
  if ((h[9] & 4) != 0) {
    pdf::TPDFArray* list = s.NewArray();
    list->Add(parms);
    if ((h[9] & 16) != 0) list->Add(NewParms(s, h));
    parmsEntry = list;
  }
  dict->Add((h[9] & 2) != 0 ? "DP" : "DecodeParms", parmsEntry);

  std::string content(reinterpret_cast<const char*>(Data + kHeaderSize), Size - kHeaderSize);
  pdf::TPDFStream* stream = s.NewStreamWithDict(std::move(content), dict);
  const std::string decoded = stream->GetDecodedStream();
  // Every decoder's output is capped.
  if (decoded.size() > pdf::kMaxDecodedStreamSize) __builtin_trap();
  // A caller's own bound keeps the start of the output and nothing past it.
  const size_t bound = Size - kHeaderSize;
  const std::string start = stream->GetDecodedStream(bound);
  if (start != decoded.substr(0, bound)) __builtin_trap();
  return 0;
}
