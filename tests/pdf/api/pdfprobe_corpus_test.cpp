// pdfprobe over every file of the shared corpus, with the passwords of its
// manifest: each file opens, reports the manifest's page count and its
// information entries, and the tool ends normally; the text command prints
// the lines or the raw text of a page; the images command lists every page.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/corpus.h"

namespace {

// Starts the pdfprobe executable as a child process and judges it by exit status and standard
// output alone. Each test builds an argument list, hands it to RunProgram and searches the
// captured text for line beginnings with HasLine. The tests expect status 0 for success, 2 when
// the page argument is left out and 1 for page 9 of the sample file. The checks for 2 stand before
// the corpus macro, so they run even where the corpus is absent.
struct ProgramRun {
  // The exit status, or -1 when the program ended by a signal.
  int Status = -1;
  // Standard output only; the child's error stream is not redirected.
  std::string Output;
};

// Runs a program without a shell, so that names and passwords need no quoting.
ProgramRun RunProgram(const std::vector<std::string>& Args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> argv;
    for (const std::string& arg : Args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // execv returns only on failure, and it takes argv[0] as a path without searching PATH.
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and buffered output copied from the test process; 127 then
    // arrives as Status.
    _exit(127);
  }
  // While the parent holds a write end, read would never report the end of the output.
  close(pipeFds[1]);
  ProgramRun run;
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) run.Output.append(buffer, static_cast<size_t>(got));
  close(pipeFds[0]);
  int status = 0;
  // Waiting comes after reading, because a child that fills the pipe blocks until someone drains
  // it.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Prefix may end in a newline to pin the whole line: "pages: 1\n" does not match "pages: 12".
bool HasLine(const std::string& Output, const std::string& Prefix) {
  return Output.rfind(Prefix, 0) == 0 || Output.find("\n" + Prefix) != std::string::npos;
}

TEST(PdfprobeCorpus, EveryFileReportsItsPagesAndInformation) {
  DOCOVIA_CORPUS_OR_SKIP();
  const std::vector<testsupport::ManifestEntry> rows = testsupport::CorpusManifest();
  ASSERT_FALSE(rows.empty());
  for (const testsupport::ManifestEntry& row : rows) {
    SCOPED_TRACE(row.File);
    std::vector<std::string> args = {DOCOVIA_PDFPROBE, "info", (testsupport::CorpusDir() / row.File).string()};
    // A "-" in the manifest means that no password option is passed.
    if (row.UserPassword != "-") args.insert(args.end(), {"--password", row.UserPassword});
    const ProgramRun run = RunProgram(args);
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_TRUE(HasLine(run.Output, "pages: " + std::to_string(row.Pages) + "\n")) << run.Output;
    for (const char* key : {"version:", "Author:", "Title:", "Subject:", "Keywords:", "Creator:", "Producer:",
                            "CreationDate:", "ModDate:", "outlines:"})
      EXPECT_TRUE(HasLine(run.Output, key)) << key << "\n" << run.Output;
  }
}

TEST(PdfprobeText, PrintsTextRunLinesOrRawText) {
  EXPECT_EQ(RunProgram({DOCOVIA_PDFPROBE, "text", "file.pdf"}).Status, 2);
  DOCOVIA_CORPUS_OR_SKIP();
  const std::string file = (testsupport::CorpusDir() / "002-trivial-libre-office-writer.pdf").string();
  const ProgramRun lines = RunProgram({DOCOVIA_PDFPROBE, "text", file, "1"});
  ASSERT_EQ(lines.Status, 0);
  EXPECT_TRUE(HasLine(lines.Output, "\"BAAAAA+DejaVuSans\",#000000,10,56.8,")) << lines.Output;
  const ProgramRun raw = RunProgram({DOCOVIA_PDFPROBE, "text", file, "1", "--raw"});
  ASSERT_EQ(raw.Status, 0);
  EXPECT_TRUE(HasLine(raw.Output, "Lorem ipsum dolor sit amet")) << raw.Output;
  EXPECT_EQ(RunProgram({DOCOVIA_PDFPROBE, "text", file, "9"}).Status, 1);
}

TEST(PdfprobeImages, ListsEveryPageOfEveryFile) {
  EXPECT_EQ(RunProgram({DOCOVIA_PDFPROBE, "images", "file.pdf"}).Status, 2);
  DOCOVIA_CORPUS_OR_SKIP();
  for (const testsupport::ManifestEntry& row : testsupport::CorpusManifest()) {
    if (!testsupport::IsKnownPassword(row.UserPassword) && row.UserPassword != "-") continue;
    SCOPED_TRACE(row.File);
    std::vector<std::string> args = {DOCOVIA_PDFPROBE, "images", (testsupport::CorpusDir() / row.File).string(), "all"};
    if (row.UserPassword != "-") args.insert(args.end(), {"--password", row.UserPassword});
    const ProgramRun run = RunProgram(args);
    ASSERT_EQ(run.Status, 0) << run.Output;
    // Only the last page's line is looked for: a file of 3 pages must print one starting "page 3:
    // ".
    EXPECT_TRUE(HasLine(run.Output, "page " + std::to_string(row.Pages) + ": ")) << run.Output;
  }
  const std::string file = (testsupport::CorpusDir() / "cmykjpeg.pdf").string();
  const ProgramRun one = RunProgram({DOCOVIA_PDFPROBE, "images", file, "1"});
  ASSERT_EQ(one.Status, 0);
  EXPECT_TRUE(HasLine(one.Output, "1 JPEG 200x150 bpp 32 cs 3 corners ")) << one.Output;
}

}  // namespace
