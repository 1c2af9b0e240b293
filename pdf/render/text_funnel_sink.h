// The text funnel's sink: shown text becomes positioned text runs, measured
// by the font's widths and Unicode mapping; paths and images are passed over.
#pragma once

#include <string>

#include "pdf/render/content_sink.h"
#include "pdf/text/text_funnel.h"

namespace pdf {

class TPDFTextFunnelSink : public TPDFContentSink {
 public:
  explicit TPDFTextFunnelSink(TPDFTextFunnel& Funnel) : FFunnel(Funnel) {}

  TPDFSinkNeeds Needs() const override {
    TPDFSinkNeeds needs;
    needs.Measure = TPDFGlyphMeasure::gmRead;
    return needs;
  }
  void ShowGlyphRun(const TPDFGlyphRun& Run) override;

 private:
  // The colour field of the run's lines: CMYK when the funnel asks for it and the fill has it.
  std::string ColorText(const TPDFGraphicsState& State) const;

  TPDFTextFunnel& FFunnel;
};

}  // namespace pdf
