// The RTF writer on a long document: 100 pages of 200 text runs and two
// pictures each, written to a memory stream. Reports pages per second and the
// process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "docengine/rtf_engine.h"
#include "platform/codecs/bitmap.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/png_codec.h"
#include "platform/drawing/graphic.h"
#include "platform/runtime/stream.h"

namespace {

constexpr int kPages = 100;
constexpr int kRunsPerPage = 200;

// Red grows with x and green with y while blue stays 128. The integer division keeps values below
// 255: at width 64, x = 63 gives 63 * 255 / 64 = 251.
platform::Bitmap Ramp(int32_t Width, int32_t Height) {
  platform::Bitmap result;
  std::string error;
  result.SetSize(Width, Height, platform::TPixelFormat::pf24bit, error);
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x)
      result.SetPixel(
          x, y, platform::RGB(static_cast<uint8_t>(x * 255 / Width), static_cast<uint8_t>(y * 255 / Height), 128));
  return result;
}

// The ramp is encoded first and loaded back from the bytes, so the graphic comes from real JPEG or
// PNG data.
platform::Graphic Picture(bool Jpeg) {
  std::string bytes;
  std::string error;
  if (Jpeg)
    platform::EncodeJPEG(Ramp(64, 48), 90, 0, bytes, error);
  else
    platform::EncodePNG(Ramp(48, 48), bytes, error);
  platform::Graphic result;
  result.LoadFromBytes(bytes, error);
  return result;
}

// The dialog and opening the result are switched off before BeginDoc so that a run needs no user.
void WriteDocument(de::TdeRTFEngine& Engine, const platform::Graphic& Jpeg, const platform::Graphic& Png) {
  Engine.Preferences().SetShowSetupDialog(false);
  Engine.Preferences().SetOpenAfterCreate(false);
  Engine.SetMeasurementUnit(de::TdeUnitType::muPixels);
  Engine.BeginDoc();
  for (int page = 0; page < kPages; ++page) {
    // The first page gets no NewPage call, so 100 pages take 99 calls.
    if (page > 0) Engine.NewPage();
    for (int run = 0; run < kRunsPerPage; ++run) {
      // Size cycles through 8 to 12 and colour alternates, so neighbouring runs always differ in
      // format.
      Engine.Font().SetSize(8 + run % 5);
      Engine.Font().Color = run % 2 ? platform::clBlack : platform::clNavy;
      // Four runs share a row: run 199 lands at x = 20 + 3 * 180 = 560, y = 20 + 49 * 20 = 1000.
      // The braces are RTF group marks, so the writer must escape them in text.
      Engine.TextOut(20 + (run % 4) * 180, 20 + (run / 4) * 20,
                     u"Run " + std::u16string(1, static_cast<char16_t>(u'A' + run % 26)) + u" of a page {x}");
    }
    Engine.DrawImage(de::TdeRect{100, 100, 300, 250}, Jpeg);
    Engine.DrawImage(de::TdeRect{400, 300, 550, 450}, Png);
  }
  Engine.EndDoc();
}

void BM_RTFWriter100Pages(benchmark::State& State) {
  const platform::Graphic jpeg = Picture(true);
  const platform::Graphic png = Picture(false);
  size_t bytes = 0;
  for (auto _ : State) {
    // Declared before the engine that holds its address, so it is destroyed after it.
    platform::TMemoryStream out;
    de::TdeRTFEngine engine;
    engine.Preferences().SetOutputToUserStream(true);
    engine.SetUserStream(&out);
    WriteDocument(engine, jpeg, png);
    bytes = out.Data().size();
    benchmark::DoNotOptimize(bytes);
  }
  // Pages of all iterations together; kIsRate divides them by the elapsed time.
  const double pages = static_cast<double>(kPages) * static_cast<double>(State.iterations());
  State.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
  State.counters["rtf_MB"] = static_cast<double>(bytes) / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes. It is the peak of the whole process so far, including the
  // preparation of the pictures.
  State.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_RTFWriter100Pages)->Unit(benchmark::kMillisecond);

}  // namespace
