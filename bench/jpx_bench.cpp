// Decoding JPEG 2000 images (the files given on the command line: JP2 files
// or bare codestreams), three rows per image in one run, one after another:
//   docovia/FILE          the engine's decode in this process;
//   docovia-process/FILE  the same in a child process (this program run with
//                         --decode-child), start-up included;
//   opj_decompress/FILE   the codec's own tool as a process, writing raw
//                         samples to a temporary file; its counter codec_MP/s
//                         is over the decode time the tool reports itself
//                         (given for decodes of 5 ms and more).
// Each row counts megapixels per second (MP/s). bench/jpx_bench.py extracts
// the corpus's JPEG 2000 images, runs this and prints the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/images/jpeg2000_bitmap.h"

extern char** environ;

namespace {

constexpr const char* kChildFlag = "--decode-child";

std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs Args with stdout and stderr into Output; false unless it exits with 0.
bool RunProcess(const std::vector<std::string>& Args, const std::string& Output) {
  std::vector<char*> argv;
  for (const std::string& arg : Args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The decode time in seconds the codec's tool reports ("decode time: N ms").
double ReportedSeconds(const std::string& Output) {
  const std::string text = ReadFile(Output);
  const size_t at = text.find("decode time: ");
  return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 13) / 1000;
}

void InProcess(benchmark::State& State, const std::string& Data, double Pixels) {
  for (auto _ : State) {
    pdf::TJpeg2000Bitmap bitmap;
    try {
      bitmap.LoadFromBytes(Data);
    } catch (const pdf::EJpeg2000Error& e) {
      State.SkipWithError(e.what());
      return;
    }
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  State.counters["MP/s"] = benchmark::Counter(Pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void Process(benchmark::State& State, const std::vector<std::string>& Args, double Pixels, bool Reports) {
  const std::string output = (std::filesystem::temp_directory_path() / "docovia-jpx-bench.log").string();
  double reported = 0;
  for (auto _ : State) {
    if (!RunProcess(Args, output)) {
      State.SkipWithError("the process failed");
      return;
    }
    if (Reports) reported += ReportedSeconds(output);
  }
  State.counters["MP/s"] = benchmark::Counter(Pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  // The tool reports whole milliseconds: shorter decodes give no figure.
  const double iterations = static_cast<double>(State.iterations());
  if (reported / iterations >= 0.005) State.counters["codec_MP/s"] = Pixels / 1e6 * iterations / reported;
}

int DecodeChild(const std::string& Path) {
  pdf::TJpeg2000Bitmap bitmap;
  try {
    bitmap.LoadFromBytes(ReadFile(Path));
  } catch (const pdf::EJpeg2000Error&) {
    return 1;
  }
  return 0;
}

void Register(const std::string& Path) {
  const std::string data = ReadFile(Path);
  pdf::TJpeg2000Bitmap probe;
  try {
    probe.LoadFromBytes(data);
  } catch (const pdf::EJpeg2000Error& e) {
    std::fprintf(stderr, "%s: %s\n", Path.c_str(), e.what());
    return;
  }
  // Pixels of the image as coded, whatever resolution the budget allowed.
  const double pixels = double(probe.Width()) * probe.Height() * double(1 << (2 * probe.Reduction()));
  const std::string name = std::filesystem::path(Path).filename().string();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string raw = (std::filesystem::temp_directory_path() / "docovia-jpx-bench.raw").string();
  benchmark::RegisterBenchmark(("docovia/" + name).c_str(), InProcess, data, pixels)->UseRealTime();
  benchmark::RegisterBenchmark(("docovia-process/" + name).c_str(), Process,
                               std::vector<std::string>{self, kChildFlag, Path}, pixels, false)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("opj_decompress/" + name).c_str(), Process,
                               std::vector<std::string>{"opj_decompress", "-i", Path, "-o", raw}, pixels, true)
      ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == kChildFlag) return DecodeChild(argv[2]);
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) Register(argv[i]);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
