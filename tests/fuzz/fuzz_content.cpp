// Interprets arbitrary bytes as the content stream of a small fixed page in
// text-funnel mode. The page's resources hold Helvetica as /F1, a form /Fm1
// that invokes itself, an optional-content group, an ExtGState with a font
// and a colour space, so that the operators reach real resources.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "pdf/core/structure.h"
#include "pdf/document/object_cast.h"
#include "pdf/render/renderer.h"

namespace {

// The page's objects, resolved by number through the structure's lookup.
struct FixedPage {
  FixedPage() {
    S.OnIndObjLookup = [this](void*, int32_t ObjNum, int32_t GenNum, pdf::TPDFObject*& Obj) {
      const auto it = Objects.find(ObjNum);
      Obj = it != Objects.end() && GenNum == 0 ? it->second : nullptr;
    };
    Page = pdf::DictionaryOf(Put(3, S.Decode(
        "<< /Type /Page /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << "
        "/Font << /F1 5 0 R >> /XObject << /Fm1 6 0 R >> /Properties << /oc1 7 0 R >> "
        "/ExtGState << /GS1 << /Font [5 0 R 9] /LW 2 /ca 0.5 >> >> "
        "/ColorSpace << /CS0 [/ICCBased 8 0 R] >> >> >>")));
    Content = Stream(4, "<< >>", "");
    Put(5, S.Decode("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    Stream(6, "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [1 0 0 1 5 5] >>",
           "BT /F1 9 Tf (form) Tj ET /Fm1 Do");
    Put(7, S.Decode("<< /Type /OCG /Name (layer) >>"));
    Stream(8, "<< /N 3 >>", "");
  }
  pdf::TPDFObject* Put(int32_t Num, pdf::TPDFObject* Obj) {
    Obj->Own(Num, 0);
    Objects[Num] = Obj;
    return Obj;
  }
  pdf::TPDFStream* Stream(int32_t Num, const char* Dict, const std::string& Data) {
    pdf::TPDFStream* stream = S.NewStreamWithDict(Data, pdf::DictionaryOf(S.Decode(Dict)));
    Put(Num, stream);
    return stream;
  }

  pdf::TPDFStructure S;
  std::map<int32_t, pdf::TPDFObject*> Objects;
  pdf::TPDFDictionary* Page = nullptr;
  pdf::TPDFStream* Content = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static FixedPage page;
  page.Content->SetStream(std::string(reinterpret_cast<const char*>(Data), Size));
  pdf::TPDFFontCollection fonts;
  pdf::TPDFRenderer renderer(&fonts);
  renderer.SetDestination(pdf::TPDFRenderDest::rdTextFunnel);
  renderer.SetPageDict(page.Page);
  renderer.Render();
  renderer.TextFunnel().GetCSV();
  return 0;
}
