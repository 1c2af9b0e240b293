// Plain text: the sink that gathers the glyphs a page's content shows where
// the page shows them, for the reading-order layout of plain text
// (plain_text_layout.h). It asks the interpreter for text alone: what only
// paints is read over, and hidden layers are read as shown ones.
#pragma once

#include <string>
#include <vector>

#include "pdf/render/content_sink.h"
#include "pdf/text/plain_text_layout.h"

namespace pdf {

// Glyphs gathered at most: the rest are left out, and the text found so far
// is the result. A page of small print shows some ten thousand glyphs.
inline constexpr size_t kMaxPlainGlyphs = size_t{1} << 20;

class TPDFPlainTextSink : public TPDFContentSink {
 public:
  TPDFSinkNeeds Needs() const override {
    TPDFSinkNeeds needs;
    needs.TextOnly = true;
    needs.Measure = TPDFGlyphMeasure::gmPlain;
    return needs;
  }
  void ShowGlyphRun(const TPDFGlyphRun& Run) override;

  std::vector<TPDFPlainGlyph>& Glyphs() { return FGlyphs; }

 private:
  std::vector<TPDFPlainGlyph> FGlyphs;
};

}  // namespace pdf
