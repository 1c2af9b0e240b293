// Decoding and drawing every glyph of the Type 1 (FontFile) and CFF
// (FontFile3) programs embedded in the corpus, in glyphs per second: once
// from the font program, and once more from the decoder's shape cache.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/fonts/type1_decoder.h"
#include "pdf/graphics/generic_canvas.h"
#include "tests/support/corpus.h"
#include "tests/support/pdf_object_reader.h"

namespace {

class CountingCanvas : public pdf::TPDFGenericCanvas {
 public:
  void BeginPath() override {}
  void MoveTo(double, double) override { ++Points; }
  void AddLineToPath(double, double) override { ++Points; }
  void AddBezierToPath(double, double, double, double, double, double) override { Points += 3; }
  void AddQBezierToPath(double, double, double, double) override { Points += 2; }
  void ClosePath() override {}
  void StrokePath() override {}
  void FillPath() override {}
  void StrokeAndFillPath() override {}
  void DrawBitmap(const platform::Bitmap&, double, double, double, double, double, double) override {}
  long Points = 0;
};

struct FontProgram {
  pdf::TPDFStream* Stream = nullptr;
  bool Type1 = false;
};

// The readers stay alive for the whole run: the streams belong to them.
struct Corpus {
  std::vector<std::unique_ptr<testsupport::PdfObjectReader>> Readers;
  std::vector<FontProgram> Fonts;
};

const Corpus& EmbeddedFonts() {
  static const Corpus corpus = [] {
    Corpus c;
    for (const auto& path : testsupport::CorpusPdfs()) {
      const std::string bytes = testsupport::ReadFileBytes(path);
      if (bytes.find("/Encrypt") != std::string::npos) continue;
      auto reader = std::make_unique<testsupport::PdfObjectReader>(bytes);
      for (const int num : reader->ObjectNumbers()) {
        pdf::TPDFObject* obj = reader->Object(num);
        if (obj == nullptr || obj->SpyType() != 'S') continue;
        auto* stream = static_cast<pdf::TPDFStream*>(obj);
        const std::string subtype = stream->Dictionary()->StringValue("Subtype");
        const bool type1 = stream->Dictionary()->FindValueByKeyName("Length2", false) != nullptr;
        if (type1 || subtype == "Type1C" || subtype == "CIDFontType0C" || subtype == "OpenType")
          c.Fonts.push_back({stream, type1});
      }
      c.Readers.push_back(std::move(reader));
    }
    return c;
  }();
  return corpus;
}

std::unique_ptr<pdf::TPDFType1Decoder> Load(const FontProgram& Font) {
  auto decoder = std::make_unique<pdf::TPDFType1Decoder>();
  if (Font.Type1) {
    decoder->LoadPFBFromPDFStream(*Font.Stream);
    decoder->DecodeFontDict();
    decoder->DecodeEncryptedPortion();
  } else {
    decoder->LoadCFFFromPDFStream(*Font.Stream);
  }
  return decoder;
}

long DrawAll(pdf::TPDFType1Decoder& Decoder, CountingCanvas& Canvas) {
  const pdf::TPDFXForm identity{1, 0, 0, 1, 0, 0};
  double x = 0, y = 0;
  for (int32_t i = 0; i < Decoder.CharStringCount(); ++i)
    Decoder.RenderToCanvas(x, y, Canvas, identity, Decoder.GetCharStringName(i));
  return Decoder.CharStringCount();
}

void BM_DecodeAndDrawEveryGlyph(benchmark::State& state) {
  const Corpus& corpus = EmbeddedFonts();
  if (corpus.Fonts.empty()) {
    state.SkipWithError("corpus not found or without embedded Type 1 and CFF programs");
    return;
  }
  long glyphs = 0;
  CountingCanvas canvas;
  for (auto _ : state) {
    for (const FontProgram& font : corpus.Fonts) {
      const auto decoder = Load(font);
      glyphs += DrawAll(*decoder, canvas);
    }
  }
  benchmark::DoNotOptimize(canvas.Points);
  state.counters["fonts"] = static_cast<double>(corpus.Fonts.size());
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}

void BM_RedrawCachedGlyphs(benchmark::State& state) {
  const Corpus& corpus = EmbeddedFonts();
  if (corpus.Fonts.empty()) {
    state.SkipWithError("corpus not found or without embedded Type 1 and CFF programs");
    return;
  }
  std::vector<std::unique_ptr<pdf::TPDFType1Decoder>> decoders;
  CountingCanvas canvas;
  for (const FontProgram& font : corpus.Fonts) {
    decoders.push_back(Load(font));
    DrawAll(*decoders.back(), canvas);
  }
  long glyphs = 0;
  for (auto _ : state)
    for (const auto& decoder : decoders) glyphs += DrawAll(*decoder, canvas);
  benchmark::DoNotOptimize(canvas.Points);
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_DecodeAndDrawEveryGlyph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawCachedGlyphs)->Unit(benchmark::kMillisecond);
