// The rasterizer of a Type 3 font: every glyph is a small content stream (its
// glyph procedure) in the glyph space that the font's FontMatrix maps to text
// space.
//
// The page renderer runs a glyph's procedure (GetCharProc) with its own
// interpreter over the font dictionary's resources, after multiplying its text
// matrix by FontMatrix; this class only loads the font for it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pdf/core/pdf_objects.h"
#include "pdf/fonts/font_rasterizer.h"
#include "pdf/graphics/matrix.h"

namespace pdf {

// The decoded procedures of one font take at most this many bytes; a
// procedure beyond it is left empty, as malformed data.
inline constexpr size_t kMaxType3ProcedureBytes = size_t{64} << 20;

class TPDFType3Rasterizer : public TPDFFontRasterizer {
 public:
  // Reads FontMatrix (an array of 6 items: each number replaces its entry of
  // the identity) and, in dictionary order, the glyph names of CharProcs with
  // the decoded text of their procedures (a value that is not a reference to a
  // stream gives an empty procedure). Dict is borrowed from the document.
  void LoadFromPDFDict(TPDFDictionary* Dict);
  // The procedure of the first glyph named exactly CharName; empty when none.
  std::string GetCharProc(const std::string& CharName) const;

  // Draws nothing: a Type 3 glyph is content, which only the page
  // interpreter runs, with the graphics state of its show.
  bool RenderToCanvas(double& /*RX*/, double& /*RY*/, TPDFGenericCanvas& /*Canvas*/, const TPDFXForm& /*Mat*/,
                      const std::string& /*CharName*/) override {
    return false;
  }
  double FontMatrixScaling() override { return 1.0; }

  TPDFDictionary* Type3FontDict() const { return FDict; }

  // Glyph space to text space; the identity until loaded.
  TPDFXForm FontMatrix{1, 0, 0, 1, 0, 0};

 private:
  TPDFObject* Resolve(TPDFObject* Obj) const;
  // Budget: the bytes the font's procedures may still take.
  std::string ReadCharProc(TPDFObject* Value, size_t& Budget) const;

  TPDFDictionary* FDict = nullptr;
  std::vector<std::string> CharNames;  // in CharProcs order
  std::vector<std::string> CharProcs;  // the decoded procedures, parallel to CharNames
};

}  // namespace pdf
