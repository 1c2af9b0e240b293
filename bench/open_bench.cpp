// Opening documents and counting their pages, on a generated 10,000-page
// document and on every corpus file (DOCOVIA_CORPUS), three ways in one run:
//   docovia/FILE         the engine in this process: load, then PageCount;
//   docovia-process/FILE the same in a child process (this program run with
//                        --open-child), start-up included;
//   qpdf/FILE            qpdf --show-npages as a process (skipped when not installed).
// The process rows report the child's peak resident memory (maxrss_kb).
// bench/open_bench.sh installs qpdf when missing, builds and runs this.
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

#include "pdf/document/document.h"
#include "platform/runtime/file.h"
#include "tests/support/corpus.h"
#include "tests/support/sample_pdfs.h"

extern char** environ;

namespace {

constexpr const char* kChildFlag = "--open-child";

struct Sample {
  std::string Name;
  std::string Path;
  std::string Password;
};

// Runs Args with its output discarded; false when it cannot start or ends
// with another exit status than 0 or, when WarningsOk, qpdf's 3 (success with warnings).
// MaxRssKb is the child's peak resident memory as /usr/bin/time measures it:
// a child spawned straight from this program would inherit the peak of this
// process's own memory across its exec.
bool RunProcess(const std::vector<std::string>& Args, bool WarningsOk, long& MaxRssKb) {
  const std::string report = (std::filesystem::temp_directory_path() / "docovia-open-bench-rss").string();
  std::vector<std::string> command = {"/usr/bin/time", "-f", "%M", "-o", report};
  command.insert(command.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return false;
  // /usr/bin/time passes the child's exit status on.
  if (WEXITSTATUS(status) != 0 && !(WarningsOk && WEXITSTATUS(status) == 3)) return false;
  // The figure is the report's last line (a failing status is noted before it).
  std::ifstream in(report);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) MaxRssKb = std::atol(line.c_str());
  return true;
}

// qpdf's full path from PATH, empty when it is not installed.
std::string QpdfPath() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / "qpdf";
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

void OpenInProcess(benchmark::State& State, const Sample& S) {
  int32_t pages = 0;
  for (auto _ : State) {
    pdf::TPDFDocument document;
    if (document.LoadFromFile(platform::Utf8ToUtf16(S.Path), platform::Utf8ToUtf16(S.Password)) !=
        pdf::RADOLoadResult::lrOkay) {
      State.SkipWithError("does not open");
      return;
    }
    pages = document.PageCount();
    benchmark::DoNotOptimize(pages);
  }
  State.counters["pages"] = pages;
}

void RunTool(benchmark::State& State, const std::vector<std::string>& Args, bool WarningsOk) {
  long maxRss = 0;
  for (auto _ : State) {
    if (!RunProcess(Args, WarningsOk, maxRss)) {
      State.SkipWithError("the process failed");
      return;
    }
  }
  State.counters["maxrss_kb"] = static_cast<double>(maxRss);
}

std::vector<std::string> ChildArgs(const Sample& S) {
  return {std::filesystem::read_symlink("/proc/self/exe").string(), kChildFlag, S.Path, S.Password};
}

// The child's work: open, count, print the count.
int OpenChild(const std::string& Path, const std::string& Password) {
  pdf::TPDFDocument document;
  if (document.LoadFromFile(platform::Utf8ToUtf16(Path), platform::Utf8ToUtf16(Password)) !=
      pdf::RADOLoadResult::lrOkay) {
    return 1;
  }
  std::printf("%d\n", document.PageCount());
  return 0;
}

std::vector<std::string> QpdfArgs(const Sample& S) {
  std::vector<std::string> args = {QpdfPath(), "--show-npages", S.Path};
  if (!S.Password.empty()) args.insert(args.begin() + 1, "--password=" + S.Password);
  return args;
}

// The corpus files of the manifest with the password that opens each.
std::vector<Sample> CorpusSamples() {
  std::vector<Sample> samples;
  for (const testsupport::ManifestEntry& row : testsupport::CorpusManifest())
    samples.push_back({row.File, (testsupport::CorpusDir() / row.File).string(), row.Password()});
  return samples;
}

std::string WriteManyPages() {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "docovia-open-bench-10000.pdf";
  std::ofstream(path, std::ios::binary) << testsupport::BuildManyPagesPdf(10000);
  return path.string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == kChildFlag) return OpenChild(argv[2], argv[3]);
  std::vector<Sample> samples = {{"generated-10000-pages", WriteManyPages(), ""}};
  for (const Sample& s : CorpusSamples()) samples.push_back(s);
  const bool qpdf = !QpdfPath().empty();
  for (const Sample& s : samples) {
    benchmark::RegisterBenchmark(("docovia/" + s.Name).c_str(), OpenInProcess, s)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("docovia-process/" + s.Name).c_str(), RunTool, ChildArgs(s), false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    if (qpdf) {
      benchmark::RegisterBenchmark(("qpdf/" + s.Name).c_str(), RunTool, QpdfArgs(s), true)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(samples.front().Path);
  return 0;
}
