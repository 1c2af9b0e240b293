// The rasterizer of a Type 3 font: every glyph is a small content stream (its
// glyph procedure) in the glyph space that the font's FontMatrix maps to text
// space.
//
// The page renderer runs a glyph's procedure (GetCharProc) with its own
// interpreter over the font dictionary's resources, after multiplying its text
// matrix by FontMatrix. RenderToCanvas is a second, stand-alone way to draw a
// glyph: it reads only the path operators m, l, c, h, f, the matrix operator
// cm and inline images of the procedure, and draws straight onto a canvas.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/core/pdf_objects.h"
#include "pdf/fonts/font_rasterizer.h"
#include "pdf/graphics/matrix.h"
#include "pdf/images/image_decoder.h"
#include "platform/runtime/graphics_types.h"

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

  // FontMatrix is not applied: the procedure is drawn through translate(RX,
  // RY) x Mat. False, with nothing drawn, when the font has no such glyph.
  bool RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                      const std::string& CharName) override;
  double FontMatrixScaling() override { return 1.0; }

  TPDFDictionary* Type3FontDict() const { return FDict; }
  // The colour stencil-mask inline images are painted in (red in the low
  // byte); the renderer sets it before each show.
  platform::TColor FillColor() const { return FFillColor; }
  void SetFillColor(platform::TColor Value) { FFillColor = Value; }
  // The inline-image decoders kept so far.
  size_t InlineImageCount() const { return InlineImages.size(); }

  // Glyph space to text space; the identity until loaded.
  TPDFXForm FontMatrix{1, 0, 0, 1, 0, 0};

 private:
  TPDFObject* Resolve(TPDFObject* Obj) const;
  // Budget: the bytes the font's procedures may still take.
  std::string ReadCharProc(TPDFObject* Value, size_t& Budget) const;

  // The inline image whose keys start at Pos in glyph CharName's procedure
  // Text: drawn through M, decoded the first time and kept. False when it
  // does not parse; else End is the position after it.
  bool DrawInlineImage(const std::string& CharName, const std::string& Text, size_t Pos, TPDFGenericCanvas& Canvas,
                       const TPDFXForm& M, size_t& End);
  // Decoder's image on the unit square through M; nothing for a null decoder.
  void PaintImage(const TPDFImageDecoder* Decoder, TPDFGenericCanvas& Canvas, const TPDFXForm& M) const;

  TPDFDictionary* FDict = nullptr;
  std::vector<std::string> CharNames;  // in CharProcs order
  std::vector<std::string> CharProcs;  // the decoded procedures, parallel to CharNames
  platform::TColor FFillColor = 0;
  // The decoded inline images of the procedures, by glyph name and the
  // position of the image's keys in the procedure (so that a procedure with
  // two images never jumps back to the first), with the position after the
  // image. A null decoder stands for an image that failed to load.
  struct TInlineImage {
    std::unique_ptr<TPDFImageDecoder> Decoder;
    size_t End = 0;
  };
  std::map<std::pair<std::string, size_t>, TInlineImage> InlineImages;
};

}  // namespace pdf
