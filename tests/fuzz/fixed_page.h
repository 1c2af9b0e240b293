// A small fixed page whose content stream the fuzz targets replace. Its
// resources hold Helvetica as /F1, a form /Fm1 that invokes itself, an image
// /Im1 with a soft mask, a tiling pattern /P1 and an axial shading /Sh1, an
// optional-content group, an ExtGState with a font and a colour space, so
// that the operators reach real resources.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"

namespace fuzzing {

// The page's objects, resolved by number through the structure's lookup.
struct FixedPage {
  FixedPage() {
    S.OnIndObjLookup = [this](void*, int32_t ObjNum, int32_t GenNum, pdf::TPDFObject*& Obj) {
      const auto it = Objects.find(ObjNum);
      Obj = it != Objects.end() && GenNum == 0 ? it->second : nullptr;
    };
    Page = pdf::DictionaryOf(Put(
        3, S.Decode(
               "<< /Type /Page /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << "
               "/Font << /F1 5 0 R >> /XObject << /Fm1 6 0 R /Im1 11 0 R >> /Properties << /oc1 7 0 R >> "
               "/ExtGState << /GS1 << /Font [5 0 R 9] /LW 2 /ca 0.5 >> >> "
               "/ColorSpace << /CS0 [/ICCBased 8 0 R] >> /Pattern << /P1 10 0 R >> "
               "/Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
               "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true false] >> >> "
               ">> >>")));
    Content = Stream(4, "<< >>", "");
    Put(5, S.Decode("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    Stream(6, "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [1 0 0 1 5 5] >>",
           "BT /F1 9 Tf (form) Tj ET /Fm1 Do");
    Put(7, S.Decode("<< /Type /OCG /Name (layer) >>"));
    Stream(8, "<< /N 3 >>", "");
    Stream(10,
           "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
           "/Resources << >> >>",
           "1 0 0 rg 0 0 5 5 re f");
    Stream(11,
           "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
           "/BitsPerComponent 8 /SMask 12 0 R >>",
           std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12));
    Stream(12,
           "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
           "/BitsPerComponent 8 >>",
           std::string("\x00\x80\xFF\x40", 4));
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

}  // namespace fuzzing
