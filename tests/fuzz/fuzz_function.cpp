// Builds a PDF function from arbitrary bytes and evaluates it at a few inputs.
// The first byte picks what the rest is:
//   0: sample data of a sampled function (width and inputs from the byte's high bits),
//   1: the program text of a calculator function,
//   2: a function dictionary as PDF text; every reference resolves to it,
//   3: a function stream as PDF text, the dictionary before "stream", the data after.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/graphics/pdf_function.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

void Evaluate(pdf::TPDFFunction* F) {
  if (F == nullptr) return;
  const pdf::TPDFDoubleArray inputs[] = {{}, {0}, {0.5, 0.25}, {1, 1, 1}, {-1e300, std::nan("")}, {1e300, kInf, -kInf}};
  pdf::TPDFDoubleArray y;
  for (const pdf::TPDFDoubleArray& x : inputs) F->RunFunction(x, y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const uint8_t selector = Data[0];
  const std::string rest(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  pdf::TPDFStructure s;
  pdf::TPDFObject* source = nullptr;
  switch (selector % 4) {
    case 0: {
      static const int kWidths[] = {1, 2, 4, 8, 12, 16, 24, 32};
      const std::string bits = std::to_string(kWidths[(selector >> 2) & 7]);
      const std::string dict = (selector & 0x20) != 0
                                   ? "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1] /Size [3 5] /BitsPerSample "
                                   : "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [7] /BitsPerSample ";
      source = s.NewStreamWithDict(rest, pdf::DictionaryOf(s.Decode(dict + bits + " >>")));
      break;
    }
    case 1:
      source = s.NewStreamWithDict(
          rest, pdf::DictionaryOf(s.Decode("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>")));
      break;
    case 2: source = s.Decode(rest); break;
    default: {
      const size_t split = rest.find("stream");
      pdf::TPDFDictionary* dict = pdf::DictionaryOf(s.Decode(rest.substr(0, split)));
      if (dict == nullptr) return 0;
      source = s.NewStreamWithDict(split == std::string::npos ? std::string() : rest.substr(split + 6), dict);
      break;
    }
  }
  Evaluate(pdf::TPDFFunction::FunctionFactory(source, [source](pdf::TPDFIndRef*) { return source; }).get());
  return 0;
}
