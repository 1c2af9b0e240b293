// Decodes every CCITT fax image XObject of the given files for drawing, the
// way the renderer loads them, and prints one line per image:
//   FILE OBJ WIDTH HEIGHT SECONDS
// SECONDS is the best of --repeat loads of that image. bench/fax_bench.py
// runs this beside pdfimages over the corpus.
//
// Usage: fax_bench [--repeat N] FILE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdf/core/object_cast.h"
#include "pdf/document/document.h"
#include "pdf/document/ind_obj.h"
#include "pdf/images/image_decoder.h"
#include "platform/runtime/file.h"

namespace {

bool IsFaxFilter(pdf::TPDFObject* Filter) {
  if (pdf::TPDFName* name = pdf::NameOf(Filter)) return name->Name() == "CCITTFaxDecode" || name->Name() == "CCF";
  if (pdf::TPDFArray* list = pdf::ArrayOf(Filter)) {
    for (int32_t i = 0; i < list->Count(); ++i)
      if (IsFaxFilter(list->GetItem(i))) return true;
  }
  return false;
}

pdf::TPDFStream* FaxImage(pdf::TPDFDocument& Doc, int32_t ObjNum) {
  pdf::TPDFIndObj* ind = Doc.FindObj(ObjNum);
  pdf::TPDFStream* stream = ind != nullptr ? pdf::StreamOf(ind->Obj()) : nullptr;
  if (stream == nullptr) return nullptr;
  pdf::TPDFName* subtype = pdf::NameOf(stream->Dictionary()->FindValueByKeyName("Subtype", true));
  if (subtype == nullptr || subtype->Name() != "Image") return nullptr;
  return IsFaxFilter(stream->Dictionary()->FindValueByKeyName("Filter", true)) ? stream : nullptr;
}

// The best time of Repeat loads; the decoder's size, and false when the
// load failed.
bool TimeLoad(pdf::TPDFStream* Image, int Repeat, double& Seconds, int32_t& Width, int32_t& Height) {
  Seconds = 1e30;
  for (int r = 0; r < Repeat; ++r) {
    const auto start = std::chrono::steady_clock::now();
    pdf::TPDFImageDecoder decoder;
    decoder.LoadFromPDFStream(Image);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    Seconds = std::min(Seconds, spent.count());
    if (decoder.LoadException() || !decoder.ValidImage()) return false;
    Width = decoder.Width();
    Height = decoder.Height();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 1;
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--repeat") {
    repeat = std::max(1, std::atoi(argv[2]));
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: fax_bench [--repeat N] FILE...\n");
    return 2;
  }
  int status = 0;
  for (int a = first; a < argc; ++a) {
    pdf::TPDFDocument doc;
    if (doc.LoadFromFile(platform::Utf8ToUtf16(argv[a]), u"") != pdf::RADOLoadResult::lrOkay) {
      std::fprintf(stderr, "%s: cannot open\n", argv[a]);
      status = 1;
      continue;
    }
    for (int32_t n = 1; n <= doc.MaxObjNum(); ++n) {
      pdf::TPDFStream* image = FaxImage(doc, n);
      if (image == nullptr) continue;
      double seconds = 0;
      int32_t width = 0, height = 0;
      if (!TimeLoad(image, repeat, seconds, width, height)) {
        std::fprintf(stderr, "%s: object %d does not decode\n", argv[a], n);
        status = 1;
        continue;
      }
      std::printf("%s %d %d %d %.6f\n", argv[a], n, width, height, seconds);
    }
  }
  return status;
}
