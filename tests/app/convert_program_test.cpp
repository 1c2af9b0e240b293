// docovia-convert run as a user runs it: its options, its reasons for files
// it cannot convert, and what an interrupt leaves behind.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "app_fixtures.h"
#include "platform/word_processor.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/sample_pdfs.h"

extern char** environ;

namespace {

// The program running in Folder with Args, its environment changed by Env
// ("NAME=value"); its output collected as it comes.
class ConvertProcess {
 public:
  ConvertProcess(const std::filesystem::path& Folder, const std::vector<std::string>& Args,
                 const std::vector<std::string>& Env) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    std::vector<std::string> argStore{DOCOVIA_CONVERT_PROGRAM};
    argStore.insert(argStore.end(), Args.begin(), Args.end());
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& change : Env) replaced |= entry.substr(0, entry.find('=')) == change.substr(0, change.find('='));
      if (!replaced) envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), Env.begin(), Env.end());
    std::vector<char*> argv, envp;
    for (std::string& a : argStore) argv.push_back(a.data());
    for (std::string& e : envStore) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, Folder.c_str());
    // A shell starts it with the interrupt signals at their defaults, unblocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (posix_spawn(&FPid, argv[0], &actions, &attr, argv.data(), envp.data()) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(out[1]);
    close(err[1]);
    FOut = out[0];
    FErr = err[0];
  }
  ~ConvertProcess() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    close(FOut);
    close(FErr);
  }

  // Collects output until Done answers true; false when the program closed
  // its output first (it ended), or after a generous guard against a hang.
  bool WaitUntil(const std::function<bool()>& Done) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!Done()) {
      if (!Drain(50) || std::chrono::steady_clock::now() > guard) return Done();
    }
    return true;
  }
  void Signal(int Number) const { kill(FPid, Number); }
  // Waits for the end: the exit status, or 128 plus the signal that ended it.
  int Finish() {
    while (Drain(-1)) {
    }
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::string& Out() const { return FOutText; }
  const std::string& Err() const { return FErrText; }

 private:
  // Reads what is there within Timeout ms; false once both pipes are closed.
  bool Drain(int Timeout) {
    pollfd fds[2] = {{FOut, POLLIN, 0}, {FErr, POLLIN, 0}};
    if (FOutOpen + FErrOpen == 0) return false;
    if (poll(fds, 2, Timeout) <= 0) return true;
    ReadInto(fds[0], FOutText, FOutOpen);
    ReadInto(fds[1], FErrText, FErrOpen);
    return FOutOpen || FErrOpen;
  }
  static void ReadInto(const pollfd& Fd, std::string& Text, bool& Open) {
    if (!Open || !(Fd.revents & (POLLIN | POLLHUP))) return;
    char buffer[4096];
    const ssize_t n = read(Fd.fd, buffer, sizeof buffer);
    if (n <= 0) Open = false;
    else Text.append(buffer, static_cast<size_t>(n));
  }

  pid_t FPid = -1;
  int FOut = -1;
  int FErr = -1;
  bool FOutOpen = true;
  bool FErrOpen = true;
  std::string FOutText;
  std::string FErrText;
};

std::string ThirtyPages() {
  std::vector<apptest::TestPage> pages;
  for (int p = 1; p <= 30; ++p) pages.push_back({612, 792, "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(p) + ") Tj ET"});
  return apptest::BuildPdf(pages);
}

std::string LockedPdf() {
  return testsupport::BuildEncryptedPagePdf(testsupport::PdfCipher::AES128, "secret", "owner");
}

class ConvertProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Tmp());
    Dir.Write("thirty.pdf", ThirtyPages());
    Dir.Write("locked.pdf", LockedPdf());
    std::filesystem::create_directories(Dir.Path() / "adir");
  }
  std::filesystem::path Tmp() const { return Dir.Path() / "tmp"; }
  std::string At(const std::string& Name) const { return (Dir.Path() / Name).string(); }

  apptest::ScratchFolder Dir;
};

TEST_F(ConvertProgram, OptionsAndTheReasonsForFilesThatFail) {
  struct Case {
    std::vector<std::string> Args;
    std::vector<std::string> Env;  // in place of the private temporary folder
    int Status;
    std::string Expected;  // in the standard output for status 0, else in the error output
  };
  const std::string thirty = At("thirty.pdf"), locked = At("locked.pdf");
  const Case cases[] = {
      {{"--help"}, {}, 0, "--pages FIRST-LAST     convert only these pages"},
      {{"-h"}, {}, 0, "--password PW          the password of encrypted files"},
      {{"--version"}, {}, 0, "docovia-convert 1.0\n"},
      {{"--pages", "5-3", thirty}, {}, 2, "usage: docovia-convert"},
      {{"--pages", "0-3", thirty}, {}, 2, "usage: docovia-convert"},
      {{"-x", thirty}, {}, 2, "unknown or incomplete option \"-x\""},
      {{}, {}, 2, "no PDF file given"},
      {{"--pages", "40-50", thirty}, {}, 1, thirty + ": pages 40-50 lie past the last page (30)\n"},
      {{At("missing.pdf")}, {}, 1, At("missing.pdf") + ": no such file\n"},
      {{At("adir")}, {}, 1, At("adir") + ": is a folder\n"},
      {{locked}, {}, 1, locked + ": encrypted: give its password with --password\n"},
      {{"--password", "wrong", locked}, {}, 1, locked + ": the password was refused\n"},
      {{"--password", "secret", locked}, {}, 0, locked + " -> "},
      {{thirty}, {"TMPDIR=" + At("gone")}, 1,
       "cannot create a temporary file in " + At("gone") + "/: No such file or directory\n"},
      {{"--out", thirty + "/sub", thirty}, {}, 1, "cannot make the output folder " + thirty + "/sub: Not a directory\n"},
  };
  for (const Case& c : cases) {
    ConvertProcess run(Dir.Path(), c.Args, c.Env.empty() ? std::vector<std::string>{"TMPDIR=" + Tmp().string()} : c.Env);
    const int status = run.Finish();
    const std::string what = c.Args.empty() ? "(no arguments)" : c.Args.front() + " ...";
    EXPECT_EQ(status, c.Status) << what << "\n" << run.Err();
    EXPECT_NE((c.Status == 0 ? run.Out() : run.Err()).find(c.Expected), std::string::npos)
        << what << "\nout: " << run.Out() << "\nerr: " << run.Err();
  }
  EXPECT_TRUE(Dir.Files("tmp").empty());
}

TEST_F(ConvertProgram, AnOutputFolderItMadeGoesWhenNothingWasWrittenIntoIt) {
  ConvertProcess failed(Dir.Path(), {"--out", "new/deeper", At("missing.pdf")}, {});
  EXPECT_EQ(failed.Finish(), 1);
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "new"));

  ConvertProcess converted(Dir.Path(), {"--out", "new/deeper", "--pages", "2-2", At("thirty.pdf"), At("missing.pdf")}, {});
  EXPECT_EQ(converted.Finish(), 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(Dir.Path() / "new/deeper/thirty.rtf"));
}

TEST_F(ConvertProgram, AnInterruptLeavesNoOfficeProgramNoTemporaryFileAndNoPartialOutput) {
  enum class Moment { AfterFirstPage, WhileTheOfficeRuns };
  struct Case {
    bool RealOffice;
    int Signal;
    Moment When;
  };
  const Case cases[] = {
      {false, SIGINT, Moment::AfterFirstPage},
      {false, SIGTERM, Moment::WhileTheOfficeRuns},
      {false, SIGHUP, Moment::WhileTheOfficeRuns},
      {true, SIGINT, Moment::AfterFirstPage},
      {true, SIGINT, Moment::WhileTheOfficeRuns},
  };
  const std::filesystem::path office = Dir.Write("office", apptest::SlowOffice(Dir.Path() / "pids"));
  chmod(office.c_str(), 0755);
  const bool haveOffice = platform::WordProcessor().Available();
  for (const Case& c : cases) {
    if (c.RealOffice && !haveOffice) continue;
    SCOPED_TRACE(std::string(c.RealOffice ? "office" : "stand-in") + ", signal " + std::to_string(c.Signal) +
                 (c.When == Moment::AfterFirstPage ? ", after the first page" : ", while the office runs"));
    std::filesystem::remove_all(Dir.Path() / "out");
    std::filesystem::remove(Dir.Path() / "pids");
    std::vector<std::string> env = {"TMPDIR=" + Tmp().string()};
    if (!c.RealOffice) env.push_back("DOCOVIA_SOFFICE=" + office.string());
    ConvertProcess run(Dir.Path(), {"--format", "docx", "--out", "out", At("thirty.pdf")}, env);
    const bool reached = c.When == Moment::AfterFirstPage
                             ? run.WaitUntil([&] { return run.Err().find(": page 1 (1 of 30)\n") != std::string::npos; })
                             : run.WaitUntil([&] { return apptest::OfficeStarted(Tmp()); });
    ASSERT_TRUE(reached) << run.Err();
    run.Signal(c.Signal);
    EXPECT_EQ(run.Finish(), 128 + c.Signal) << run.Err();
    EXPECT_NE(run.Err().find("docovia-convert: interrupted\n"), std::string::npos) << run.Err();
    EXPECT_EQ(run.Out(), "");
    EXPECT_EQ(apptest::ProcessesMentioning(Tmp().string()), std::vector<std::string>{});
    std::ifstream pids(Dir.Path() / "pids");
    for (pid_t pid; pids >> pid;) EXPECT_TRUE(apptest::ProcessGone(pid)) << pid;
    EXPECT_EQ(Dir.Files("tmp"), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "out"));
  }
  if (!haveOffice) GTEST_SKIP() << "no office program: only the stand-in was interrupted";
}

TEST_F(ConvertProgram, EpubBooksAndAnInterruptedOne) {
  const std::vector<std::string> tmp = {"TMPDIR=" + Tmp().string()};
  ConvertProcess books(Dir.Path(), {"--format", "epub", "--out", "books", At("thirty.pdf"), At("missing.pdf")}, tmp);
  EXPECT_EQ(books.Finish(), 1);
  EXPECT_NE(books.Out().find(At("thirty.pdf") + " -> books/thirty.epub\n"), std::string::npos) << books.Out();
  EXPECT_NE(books.Err().find(": page 30 (30 of 30)\n"), std::string::npos) << books.Err();
  EXPECT_NE(books.Err().find(At("missing.pdf") + ": no such file\n"), std::string::npos) << books.Err();
  EXPECT_EQ(Dir.Files("books"), std::vector<std::string>{"thirty.epub"});

  // More progress than a pipe holds: the book cannot be finished before the
  // signal, as the program waits for its progress lines to be read.
  Dir.Write("long.pdf", testsupport::BuildManyPagesPdf(1500));
  ConvertProcess run(Dir.Path(), {"--format", "epub", "--out", "out", At("long.pdf")}, tmp);
  ASSERT_TRUE(run.WaitUntil([&] { return run.Err().find(": page 1 (1 of 1500)\n") != std::string::npos; }));
  run.Signal(SIGINT);
  EXPECT_EQ(run.Finish(), 128 + SIGINT) << run.Err();
  EXPECT_NE(run.Err().find("docovia-convert: interrupted\n"), std::string::npos);
  EXPECT_EQ(Dir.Files("tmp"), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "out"));
}

}  // namespace
