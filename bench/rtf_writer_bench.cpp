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

platform::Bitmap Ramp(int32_t Width, int32_t Height) {
  platform::Bitmap Result;
  std::string Error;
  Result.SetSize(Width, Height, platform::TPixelFormat::pf24bit, Error);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X)
      Result.SetPixel(X, Y, platform::RGB(static_cast<uint8_t>(X * 255 / Width), static_cast<uint8_t>(Y * 255 / Height),
                                          128));
  return Result;
}

platform::Graphic Picture(bool Jpeg) {
  std::string Bytes;
  std::string Error;
  if (Jpeg)
    platform::EncodeJPEG(Ramp(64, 48), 90, 0, Bytes, Error);
  else
    platform::EncodePNG(Ramp(48, 48), Bytes, Error);
  platform::Graphic Result;
  Result.LoadFromBytes(Bytes, Error);
  return Result;
}

void WriteDocument(de::TdeRTFEngine& Engine, const platform::Graphic& Jpeg, const platform::Graphic& Png) {
  Engine.Preferences().SetShowSetupDialog(false);
  Engine.Preferences().SetOpenAfterCreate(false);
  Engine.SetMeasurementUnit(de::TdeUnitType::muPixels);
  Engine.BeginDoc();
  for (int Page = 0; Page < kPages; ++Page) {
    if (Page > 0) Engine.NewPage();
    for (int Run = 0; Run < kRunsPerPage; ++Run) {
      Engine.Font().SetSize(8 + Run % 5);
      Engine.Font().Color = Run % 2 ? platform::clBlack : platform::clNavy;
      Engine.TextOut(20 + (Run % 4) * 180, 20 + (Run / 4) * 20,
                     u"Run " + std::u16string(1, static_cast<char16_t>(u'A' + Run % 26)) + u" of a page {x}");
    }
    Engine.DrawImage(de::TdeRect{100, 100, 300, 250}, Jpeg);
    Engine.DrawImage(de::TdeRect{400, 300, 550, 450}, Png);
  }
  Engine.EndDoc();
}

void BM_RTFWriter100Pages(benchmark::State& State) {
  const platform::Graphic Jpeg = Picture(true);
  const platform::Graphic Png = Picture(false);
  size_t Bytes = 0;
  for (auto _ : State) {
    platform::TMemoryStream Out;
    de::TdeRTFEngine Engine;
    Engine.Preferences().SetOutputToUserStream(true);
    Engine.SetUserStream(&Out);
    WriteDocument(Engine, Jpeg, Png);
    Bytes = Out.Data().size();
    benchmark::DoNotOptimize(Bytes);
  }
  const double Pages = static_cast<double>(kPages) * static_cast<double>(State.iterations());
  State.counters["pages_per_s"] = benchmark::Counter(Pages, benchmark::Counter::kIsRate);
  State.counters["rtf_MB"] = static_cast<double>(Bytes) / 1e6;
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  State.counters["peak_rss_MB"] = static_cast<double>(Usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_RTFWriter100Pages)->Unit(benchmark::kMillisecond);

}  // namespace
